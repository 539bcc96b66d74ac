// The options window's test ground: a fresh options table, window state and graphics settings,
// the game menu with its windows laid out; tooltips made by the rows are freed afterwards.
#pragma once

#include "../ui/artfixture.h"

#include "frontend/optionswindow.h"
#include "frontend/useroptions.h"
#include "graphics/gfxsettings.h"
#include "ui/uiwindows.h"
#include "widgets/uitooltip.h"

class OptionsFixture : public uitest::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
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
        ArtFixture::TearDown();
    }
};
