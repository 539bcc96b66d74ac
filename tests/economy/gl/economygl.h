// What the economy windows' pictures share: every interface face swapped for the test's invented
// monospaced one (and back), the screen with the window frame and tab art they draw with, and a
// window opened at scale 1 with the test's colours.
#pragma once

#include <cstdint>
#include <string>

#include "../../ui/gl/uigl.h"
#include "font/smffixture.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uifont.h"
#include "ui/uiwindows.h"

namespace economygl {

class MonoFaces {
public:
    void use(const TTDrawContext& mono) {
        body_ = bodyFont;
        default_ = defaultFont;
        title_ = titleFont;
        seam_ = uiTextSeam();
        bodyFont = defaultFont = titleFont = mono;
        used_ = true;
    }
    void restore() {
        if (!used_) return;
        uiTextSetSeam(seam_);
        bodyFont = body_;
        defaultFont = default_;
        titleFont = title_;
        used_ = false;
    }

private:
    TTDrawContext body_{}, default_{}, title_{};
    UiTextSeam seam_{};
    bool used_ = false;
};

// A picture's fixture: useChrome starts the menu's screen with the monospaced faces, the default
// face's text seam, the window frame art and the tab strip art; the faces come back at the end.
class ChromeGl : public uigl::GlUi<smftest::SmfFixture> {
protected:
    void useChrome(int menuId) {
        startScreen(menuId);
        faces_.use(mono_);
        uiTextSetSeam(uigl::defaultFaceTextSeam());
        frameArt(kFrameModeNormal, 3, 10, 10);
        for (const char* side : {"L", "MID", "R"}) {
            art(std::string("map_tab_active_") + side + ".tga", 8, 16);
            art(std::string("map_tab_inactive_") + side + ".tga", 8, 16);
        }
    }
    // The level-up and respecification screens' arrows, check bar bulb and slot rings.
    void levelScreenArt() {
        for (const char* a : {"next_button_L.tga", "next_button_R.tga", "next_locked_button_R.tga"}) art(a, 40, 40);
        for (const char* a : {"next_fade_tail_L.tga", "next_fade_tail_R.tga", "next_locked_fade_tail_R.tga"})
            art(a, 60, 12);
        art("checkbar_frame_lg_L_bulb.tga", 20, 20);
        art("EnhncTray_Ring.tga", 36, 36);
        art("EnhncTray_Ring_highlight.tga", 36, 36);
        art("EnhncTray_RingHole.tga", 30, 30);
        art("EnhncTray_RingHole_highlight.tga", 30, 30);
    }
    void TearDown() override {
        if (ready()) faces_.restore();
        GlUi::TearDown();
    }
    MonoFaces faces_;
};

inline void openWindow(int id, uint32_t colour, uint32_t back, float x, float y, float width, float height) {
    windowSetMode(id, kWdwOpen);
    WindowState* w = windowState(id);
    w->base.scale = 1;
    w->base.colour = colour;
    w->base.backColour = back;
    w->saved = w->ownColour = 1;
    windowSetDims(id, x, y, width, height);
}

}  // namespace economygl
