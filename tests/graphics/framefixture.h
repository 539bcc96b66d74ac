// The graphics frame's tests: a recorder behind the render thread's queue that keeps every
// command's id and payload in order, the frame's steps recording their names into the same log,
// a clock the test moves, and a forced window size.
#pragma once

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/window.h"
#include "graphics/debugtext.h"
#include "graphics/gfxframe.h"
#include "queuerecorder.h"
#include "graphics/gfxview.h"
#include "graphics/warnlog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace gfxtest {

struct Command {
    int id;
    std::vector<unsigned char> payload;
};

struct Log {
    std::vector<Command> commands;
    std::vector<std::string> events;  // "cmd 4", "step groupDrawWorld", in order
    int64_t ticks = 1000000;
    uint32_t speed = 1000000;  // ticks per second
    std::vector<uint32_t> sleeps;
    bool editor = false;
    bool gameView = false;
    bool uniform = false;
};

// The log with every command queued so far taken in, so that steps and commands keep their order.
inline Log& log() {
    static Log l;
    queueRecorderTake([](int id, const unsigned char* payload, std::size_t size) {
        Command c{id, {}};
        if (payload && size) c.payload.assign(payload, payload + size);
        l.commands.push_back(std::move(c));
        l.events.push_back("cmd " + std::to_string(id));
    });
    return l;
}

inline void event(const char* name) {
    log().events.push_back(std::string("step ") + name);
}

// The scene target the fixture's main buffer stands for.
inline PBuffer& sceneTarget() {
    static PBuffer target{};
    return target;
}

// Every step of the frame that later parts fill, recording its name.
inline void recordSteps() {
    GfxFrameSteps& s = gfxFrameSteps();
    s = GfxFrameSteps{};
#define GFX_STEP0(m) s.m = [] { event(#m); }
    GFX_STEP0(cubemapUpdate);
    GFX_STEP0(updateReflections);
    GFX_STEP0(renderSecondaryViewports);
    GFX_STEP0(sunVisible);
    GFX_STEP0(texUnloadUnused);
    GFX_STEP0(groupDrawWorld);
    GFX_STEP0(entClientProcessVisibility);
    GFX_STEP0(fxRunEngine);
    GFX_STEP0(fxUpdateDebris);
    GFX_STEP0(gfxTreeTraverse);
    GFX_STEP0(drawSky);
    GFX_STEP0(partDrawAllSystems);
    GFX_STEP0(mainBufferMakeCurrent);
#undef GFX_STEP0
    s.drawSortedModels = [](int pass, Viewport*, int, bool) { event(("pass " + std::to_string(pass)).c_str()); };
    s.mainBufferInit = [](int, int, int, int, int, int, bool) { event("mainBufferInit"); };
    s.mainBufferTarget = [] { return &sceneTarget(); };
}

class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        log() = Log{};
        svcResetAll();
        UiServices ui = svcUi();
        ui.gameViewActive = [] { return log().gameView; };
        ui.usesUniformScale = [] { return log().uniform; };
        svcSetUi(ui);
        DevToolsServices dev = svcDevTools();
        dev.editorActive = [] { return log().editor; };
        svcSetDevTools(dev);
        gfxFrameReset();
        gfxViewReset();
        debugTextReset();
        gfxWarningReset();
        queueRecorderStart();
        recordSteps();
        GfxUpperHooks& upper = gfxUpperHooks();
        upper = GfxUpperHooks{};
        GfxClock& clock = gfxClock();
        saved_ = clock;
        clock.ticks = [] { return log().ticks; };
        clock.ticksPerSecond = [] { return log().speed; };
        clock.sleepMs = [](uint32_t ms) {
            log().sleeps.push_back(ms);
            log().ticks += int64_t(ms) * log().speed / 1000;
        };
        clock.wallMs = [] { return uint32_t(log().ticks / 1000); };
        savedVars_ = g_gameVars;
        savedFrame_ = g_frame;
        // The shell's start values: a projection needs a near plane in front of the eye.
        g_gameVars.nearz = 0.73f;
        g_gameVars.farz = 20000;
        windowSetForcedSize(1024, 768);
        g_frame.gameState = kGameModePlay;
        g_frame.frameCount = 1;
    }
    void TearDown() override {
        queueRecorderStop();
        gfxClock() = saved_;
        gfxFrameSteps() = GfxFrameSteps{};
        gfxUpperHooks() = GfxUpperHooks{};
        g_gameVars = savedVars_;
        g_frame = savedFrame_;
        windowClearForcedSize();
        gfxWarningReset();
        svcResetAll();
    }
    static std::vector<int> ids() {
        std::vector<int> out;
        for (const Command& c : log().commands) out.push_back(c.id);
        return out;
    }
    static int count(int id) {
        int n = 0;
        for (const Command& c : log().commands) n += c.id == id;
        return n;
    }
    static bool has(const char* name) {
        for (const std::string& e : log().events)
            if (e == name) return true;
        return false;
    }
    // The position of an event in the log, -1 when it is not there.
    static int at(const std::string& name) {
        for (std::size_t i = 0; i < log().events.size(); ++i)
            if (log().events[i] == name) return int(i);
        return -1;
    }

private:
    GfxClock saved_{};
    GameCmdVars savedVars_{};
    FrameValues savedFrame_{};
};

}  // namespace gfxtest
