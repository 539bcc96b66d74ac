// What the desktop-layer tests share: the video system started on a private X server or on
// SDL's headless driver, and a pump that waits for the desktop to catch up.
#pragma once

#include "platform/media/events.h"
#include "platform/media/video.h"
#include "platform/thread.h"
#include "support/xdisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace mediatest {

// Pumps the desktop's events until done() holds or the time is up. The limit only ends a
// wait that would never end: the X server and xdotool are other processes, and on a busy
// machine they may take seconds to be scheduled.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        platEventsPump();
        if (done()) return true;
        threadSleepMs(5);
    }
    return done();
}

// The video system on SDL's headless driver, for what needs no pixels.
class HeadlessVideo : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(platVideoStart()) << platVideoError();
        ASSERT_STREQ(platVideoDriverName(), "dummy");
    }
    void TearDown() override {
        platVideoStop();
        unsetenv("SDL_VIDEODRIVER");
    }
};

// The video system on a private X server.
class DesktopVideo : public ::testing::Test {
protected:
    void SetUp() override {
        VTR_SKIP_WITHOUT_DISPLAY(display_);
        ASSERT_TRUE(platVideoStart()) << platVideoError();
        started_ = true;
    }
    void TearDown() override {
        if (started_) platVideoStop();
    }
    vtrtest::VirtualDisplay display_;
    bool started_ = false;
};

}  // namespace mediatest
