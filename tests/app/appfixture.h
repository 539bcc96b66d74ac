// Stand-ins for what the window and the input layer reach above them, recording what they are
// asked, and the game window on SDL's headless driver.
#pragma once

#include "app/input.h"
#include "app/renderqueue.h"
#include "app/services.h"
#include "app/splash.h"
#include "app/window.h"
#include "platform/media/video.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace apptest {

// A render queue that keeps every command it is sent.
struct RenderCommand {
    int id;
    float value;  // the payload read as a float (0 without one)
};
inline std::vector<RenderCommand>& renderCommands() {
    static std::vector<RenderCommand> commands;
    return commands;
}
inline void installRenderQueue() {
    renderCommands().clear();
    svcSetRenderQueue({
        .exists = [] { return true; },
        .send =
            [](int id, const void* payload, int size) {
                float value = 0;
                if (size == int(sizeof value)) std::memcpy(&value, payload, sizeof value);
                renderCommands().push_back({id, value});
            },
    });
}
inline std::vector<int> renderIds() {
    std::vector<int> ids;
    for (const RenderCommand& c : renderCommands())
        ids.push_back(c.id);
    return ids;
}

// The window state as a fresh process has it.
inline void resetWindowState() {
    GameWindowState fresh = {};
    std::strcpy(fresh.title, "Vantara");
    fresh.pendingGamma = kGammaNonePending;
    g_gameWindow = fresh;
}

// The game window made by winCreate on the headless driver (no splash, no GL).
class HeadlessGameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        svcResetAll();
        resetWindowState();
        inpClear();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        winSetSplashEnabled(false);
        winRegisterClass();
        winCreate();
        ASSERT_NE(g_gameWindow.window, nullptr) << platVideoError();
    }
    void TearDown() override {
        winDestroyWindow();
        winUnregisterClass();
        unsetenv("SDL_VIDEODRIVER");
        winSetSplashEnabled(true);
        svcResetAll();
        resetWindowState();
    }
};

}  // namespace apptest
