// The splash on a private X server: its thread shows the logo window while the client loads,
// and it is gone once hidden; the fade steps to opaque.
#include "app/splash.h"

#include "app/window.h"
#include "platform/media/video.h"
#include "platform/thread.h"
#include "support/testutil.h"
#include "support/xdisplay.h"

#include <gtest/gtest.h>

namespace {

// Whether a window of that title is on the screen, as another client of the server sees it.
bool windowNamed(const std::string& title) {
    return vtrtest::xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"});
}

TEST(Splash, ShownOnItsOwnThreadAndGoneWhenHidden) {
    vtrtest::VirtualDisplay display;
    VTR_SKIP_WITHOUT_DISPLAY(display);
    VTR_SKIP_WITHOUT_XDOTOOL();
    ASSERT_TRUE(platVideoStart()) << platVideoError();
    winSetProductVariant(1);
    winShowSplash();
    EXPECT_TRUE(winSplashShown());
    bool seen = false;
    for (int i = 0; i < 100 && !seen; ++i) {
        seen = windowNamed("Umbrath");
        if (!seen) threadSleepMs(20);
    }
    EXPECT_TRUE(seen);
    winShowSplash();  // already shown: nothing more
    winHideSplash();
    EXPECT_FALSE(winSplashShown());
    EXPECT_FALSE(windowNamed("Umbrath"));
    winHideSplash();
    winSetProductVariant(0);
    platVideoStop();
}

TEST(Splash, TheLogoFadesInOverNinetySteps) {
    EXPECT_EQ(splashAlpha(kSplashFadeStart), 28);
    EXPECT_EQ(splashAlpha(50), 130);
    EXPECT_EQ(splashAlpha(98), 252);
    EXPECT_EQ(splashAlpha(kSplashFadeEnd), 255);
    EXPECT_EQ(splashAlpha(120), 255);
}

}  // namespace
