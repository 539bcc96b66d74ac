// The interface's test ground: a window of a chosen size, a chosen menu, login state, loading
// depth, cut-scene and off-screen flags, flat atlas images of exact sizes, and the frame's sprite
// list dumped as text the way the 2-D pass would take it.
#pragma once

#include "app/services.h"
#include "app/window.h"
#include "graphics/atlas.h"
#include "protocol/clientcomm.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uifont.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "widgets/uiclipper.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace uitest {

struct Flags {
    int loginState = 0;
    bool cutscene = false;
    bool offscreen = false;
    bool charSelectLaunch = false;
};

inline Flags& flags() {
    static Flags f;
    return f;
}

// A flat image of an exact size, as the atlas hands it out.
struct FlatArt {
    AtlasTex tex{};
    FlatArt(const char* name, int width, int height) {
        tex.width = width;
        tex.height = height;
        tex.name = name;
    }
};

// The frame's sprites in drawing order, one line each.
inline std::string dumpSprites() {
    std::string out;
    char line[320];
    for (int i = 0; i < spriteListCount(); ++i) {
        const SpriteRecord* s = spriteListGet(spriteListNext(i));
        const char* name = s->atlasTexture && s->atlasTexture->name ? s->atlasTexture->name : "-";
        std::snprintf(line, sizeof line,
                      "%s depth=%.4f rect=%.3f,%.3f,%.3f,%.3f rgba=%08x,%08x,%08x,%08x uv=%.2f,%.2f,%.2f,%.2f "
                      "flags=%u scissor=%d,%d,%d,%d\n",
                      name, double(s->depth), double(s->x0), double(s->y0), double(s->x1), double(s->y1), s->rgba[0],
                      s->rgba[1], s->rgba[2], s->rgba[3], double(s->uMin), double(s->vMin), double(s->uMax),
                      double(s->vMax), s->flags, s->scissor[0], s->scissor[1], s->scissor[2], s->scissor[3]);
        out += line;
    }
    return out;
}

// Compares text against a golden file under tests/data (rewritten instead, answering true, with
// VTR_UPDATE_GOLDENS=1; a rewritten golden is looked at before it is committed).
inline bool matchGolden(const std::string& got, const char* relativePath) {
    const std::string path = std::string(VTR_TEST_DATA_DIR) + "/" + relativePath;
    if (const char* update = std::getenv("VTR_UPDATE_GOLDENS"); update && update[0] == '1') {
        std::ofstream(path) << got;
        return true;
    }
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got, want.str());
    return false;
}

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        saved_entities_ = svcEntities();
        saved_graphics_ = svcGraphics();
        saved_front_ = uiFrontendHooks();
        saved_font_ = fontGet();
        fontGetColors(saved_colours_);
        flags() = Flags{};
        EntityServices e = svcEntities();
        e.cutsceneRunning = [] { return flags().cutscene; };
        svcSetEntities(e);
        GraphicsServices g = svcGraphics();
        g.offscreenRenderActive = [] { return flags().offscreen; };
        svcSetGraphics(g);
        UiFrontendHooks front;
        front.loginState = [] { return flags().loginState; };
        front.charSelectLaunched = [] { return flags().charSelectLaunch; };
        uiSetFrontendHooks(front);
        resetInterface();
        setWindow(1024, 768);
        menu(MENU_LOGIN);
    }
    void TearDown() override {
        resetInterface();
        // The hooks the program installed, and the font its frames left current.
        uiSetFrontendHooks(saved_front_);
        fontSet(saved_font_);
        fontColor(saved_colours_[0], saved_colours_[3]);
        svcSetEntities(saved_entities_);
        svcSetGraphics(saved_graphics_);
        windowClearForcedSize();
        commAddLoadingDepth(-commLoadingDepth());
    }

    static void resetInterface() {
        spriteListReset();
        clipperResetForTests();
        mouseResetForTests();
        menuResetForTests();
        setSpriteScaleModes(kScaleModeStretch, kPosModeScaled);
        uiReleaseFocus();
        uiSetStepSlots({});
        uiSetLowerState({});
        uiSetHudHooks({});
        uiSetBaseHooks({});
        uiSetDevHooks({});
        uiSetSoundHooks({});
        uiSetEconomyHooks({});
        for (int id = 0; id < MENU_COUNT; ++id) menuSetHandler(id, nullptr);
    }
    static void setWindow(int width, int height) { windowSetForcedSize(width, height); }
    static void menu(int id) {
        menuResetForTests();
        if (id == MENU_GAME) menuSetGame();
        else if (id != MENU_LOGIN) {
            // Straight to the menu, as a finished switch leaves it.
            menuSetLogin();
            start_menu(id);
            serveSwitchOnly();
        }
    }
    // Takes a pending switch without running handlers.
    static void serveSwitchOnly() { serve_menus(); spriteListReset(); }
    static void loading(int depth) { commAddLoadingDepth(depth - commLoadingDepth()); }

    EntityServices saved_entities_;
    GraphicsServices saved_graphics_;
    UiFrontendHooks saved_front_{};
    TTDrawContext* saved_font_ = nullptr;
    uint32_t saved_colours_[4] = {};
};

}  // namespace uitest
