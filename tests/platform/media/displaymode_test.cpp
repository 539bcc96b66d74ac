// Display modes and full-screen changes on SDL's headless driver (one 1024 x 768 mode).
#include "platform/media/displaymode.h"

#include "mediatest.h"
#include "platform/media/window.h"

#include <gtest/gtest.h>

namespace {

using DisplayModes = mediatest::HeadlessVideo;

// Reads the mode list, the desktop mode and the current mode, then takes a hidden window into full
// screen and back, checking its status after each step. Mode indices start at 0, so the count
// itself is the first index refused.
TEST_F(DisplayModes, TheScreenOffersItsModesIn32Bits) {
    ASSERT_GE(platDisplayModeCount(), 1);
    PlatDisplayMode mode;
    ASSERT_TRUE(platDisplayModeGet(0, &mode));
    EXPECT_EQ(mode.width, 1024);
    EXPECT_EQ(mode.height, 768);
    EXPECT_EQ(mode.bitsPerPixel, 32);
    EXPECT_FALSE(platDisplayModeGet(platDisplayModeCount(), &mode));
    PlatDisplayMode desktop, current;
    ASSERT_TRUE(platDisplayDesktopMode(&desktop));
    ASSERT_TRUE(platDisplayCurrentMode(&current));
    EXPECT_EQ(desktop.width, 1024);
    EXPECT_EQ(current.bitsPerPixel, 32);
}

TEST_F(DisplayModes, FullScreenTakesOnlyAListedSize) {
    PlatWindow* window = platWindowCreate("Veraviri", 0, 0, 800, 600, kPlatWindowHidden);
    ASSERT_NE(window, nullptr);
    // 1280 x 1000 is not the driver's one mode, so the call reports BadMode and the window must
    // stay windowed.
    EXPECT_EQ(platWindowEnterFullScreen(window, 1280, 1000, 0), PlatModeChange::BadMode);
    EXPECT_FALSE(platWindowStatus(window).fullScreen);
    EXPECT_EQ(platWindowEnterFullScreen(window, 1024, 768, 0), PlatModeChange::Done);
    EXPECT_TRUE(platWindowStatus(window).fullScreen);
    platWindowLeaveFullScreen(window);
    EXPECT_FALSE(platWindowStatus(window).fullScreen);
    // A null window gives Failed and not BadMode, although the size is listed.
    EXPECT_EQ(platWindowEnterFullScreen(nullptr, 1024, 768, 0), PlatModeChange::Failed);
    platWindowDestroy(window);
}

}  // namespace
