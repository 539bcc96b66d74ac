// The options window's test ground: a fresh options table, window state and graphics settings,
// the game menu with its windows laid out; tooltips made by the rows are freed afterwards.
#pragma once

#include "../ui/artfixture.h"

#include "app/mainloop.h"
#include "frontend/optionswindow.h"
#include "frontend/useroptions.h"
#include "graphics/gfxsettings.h"
#include "ui/uiwindows.h"
#include "widgets/uitooltip.h"

class OptionsFixture : public uitest::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        savedStep_ = TIMESTEP;
        optionsResetForTests();
        optionsWindowResetForTests();
        gfxSettingsReset();
        windowsResetForTests();
        menu(MENU_GAME);
        windowInitAll(true);
    }
    void TearDown() override {
        optionsWindowResetForTests();
        optionsResetForTests();
        windowsResetForTests();
        toolTipsResetForTests();
        // Applying graphics settings reloads the textures behind a drawn frame, which times the
        // frame step from a clock that did not move.
        TIMESTEP = savedStep_;
        ArtFixture::TearDown();
    }
    float savedStep_ = 1;
};
