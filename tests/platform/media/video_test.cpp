// The video system without a desktop: the drivers that show nothing are taken only when asked
// for, so that a program with no screen to show its windows on learns it.
#include "platform/media/video.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(Video, WithoutADesktopItSaysSoUnlessAnInvisibleOneIsAsked) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    if (platVideoStart()) {
        std::string name = platVideoDriverName();
        platVideoStop();
        GTEST_SKIP() << "this machine offers a desktop without a display server: " << name;
    }
    EXPECT_NE(std::string(platVideoError()).find("no desktop"), std::string::npos) << platVideoError();
    EXPECT_FALSE(platVideoStarted());

    for (const char* driver : {"offscreen", "dummy"}) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        EXPECT_TRUE(platVideoStart()) << driver << ": " << platVideoError();
        EXPECT_EQ(std::string(platVideoDriverName()), driver);
        platVideoStop();
    }
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
