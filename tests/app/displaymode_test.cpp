// Display modes from a driver of the test's own: which modes are listed, exact and nearest
// sizes, refresh checks, and what a refused change leaves behind.
#include "app/displaymode.h"

#include "appfixture.h"
#include "core/earray.h"
#include "platform/media/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for the graphics driver, so that mode changes can be tested without touching a real
// screen. The callbacks in kDriver answer from g_driver and note there what was asked of them,
// while settings passed on for storing land in g_stored. A test adjusts g_driver, calls
// winSetDisplayMode for start up or winChangeDisplayMode for run time, and checks the width,
// height and refresh written back, the recorded calls and the alerts. The mode list is kept after
// its first use, so changes to g_driver.modes must come before that or after the driver is set
// anew.
struct Driver {
    PlatDisplayMode desktop = {1280, 1024, 32, 60};
    PlatDisplayMode current = {1280, 1024, 32, 60};
    std::vector<PlatDisplayMode> modes;
    PlatModeChange answer = PlatModeChange::Done;
    bool canFullScreen = true;
    std::vector<PlatDisplayMode> entered;  // refresh as asked
    int left = 0;
};
Driver g_driver;
std::vector<ScreenSettings> g_stored;

// The callbacks capture nothing, so whatever they answer or record has to live in globals.
const DisplayDriver kDriver = {
    .desktopMode =
        [](PlatDisplayMode* m) {
            *m = g_driver.desktop;
            return true;
        },
    .currentMode =
        [](PlatDisplayMode* m) {
            *m = g_driver.current;
            return true;
        },
    .mode =
        [](int i, PlatDisplayMode* m) {
            // False for an index past the end is what bounds the walk through the modes.
            if (i >= int(g_driver.modes.size())) return false;
            *m = g_driver.modes[std::size_t(i)];
            return true;
        },
    .enterFullScreen =
        [](int w, int h, int refresh) {
            // The request carries no colour depth, so the 32 is filled in here and proves nothing
            // about the caller. A request is noted even when the answer is a refusal.
            g_driver.entered.push_back({w, h, 32, refresh});
            return g_driver.answer;
        },
    .leaveFullScreen = [] { ++g_driver.left; },
    .canFullScreen = [] { return g_driver.canFullScreen; },
};

class DisplayModes : public apptest::HeadlessGameWindow {
protected:
    void SetUp() override {
        HeadlessGameWindow::SetUp();
        // The globals outlive a test, so the previous test's answers and records are dropped here.
        g_driver = Driver{};
        // 779 x 600 and 800 x 579 each miss the lower limit by one pixel, 800 x 600 also comes
        // with 16 bits, and its 60 Hz mode appears twice, the second time after 75 Hz.
        g_driver.modes = {
            {640, 480, 32, 60},  {780, 580, 32, 60},  {779, 600, 32, 60},   {800, 579, 32, 60},
            {800, 600, 16, 60},  {800, 600, 32, 60},  {800, 600, 32, 75},   {800, 600, 32, 60},
            {1024, 768, 32, 60}, {1280, 960, 32, 85}, {1280, 1024, 32, 60}, {1280, 1024, 32, 75},
        };
        g_stored.clear();
        svcSetGraphics(
            {.storeScreenSettings = [](const ScreenSettings* s) { g_stored.push_back(*s); }});
        winSetDisplayDriver(&kDriver);
        testing::internal::CaptureStderr();  // the alerts' console lines
    }
    void TearDown() override {
        alerts_ = testing::internal::GetCapturedStderr();
        winSetDisplayDriver(nullptr);
        HeadlessGameWindow::TearDown();
    }
    // Ends the running capture. TearDown collects once more, so a test that calls this must start
    // a new capture afterwards.
    std::string alerts() { return testing::internal::GetCapturedStderr(); }
    std::string alerts_;
};

TEST_F(DisplayModes, Only32BitModesOf780By580AndLargerAreListed) {
    DisplayMode desktop;
    const DisplayMode* modes = nullptr;
    int count = winEnumDisplayModes(&desktop, &modes);
    EXPECT_EQ(desktop.width, 1280);
    EXPECT_EQ(desktop.height, 1024);
    std::vector<std::string> listed;
    for (int i = 0; i < count; ++i) {
        std::string entry = std::to_string(modes[i].width) + "x" + std::to_string(modes[i].height);
        // Equal sizes share one entry: the three 32-bit modes of 800 x 600 (60, 75, 60) become
        // "800x600 60 75", with the repeated rate dropped.
        for (int r = 0; r < eaSize(&modes[i].refreshRates); ++r)
            entry += " " + std::to_string(modes[i].refreshRates[r]);
        listed.push_back(entry);
    }
    const std::vector<std::string> expected = {"780x580 60", "800x600 60 75", "1024x768 60",
                                               "1280x960 85", "1280x1024 60 75"};
    EXPECT_EQ(listed, expected);
    // The list is made once.
    g_driver.modes.clear();
    // Still 5 although the driver now has no modes. Both outputs may be null when just the count
    // is wanted.
    EXPECT_EQ(winEnumDisplayModes(nullptr, nullptr), 5);
}

TEST_F(DisplayModes, ADisplayWithoutA32BitModeOffersTheFallbackSizes) {
    g_driver.modes = {{1024, 768, 16, 60}};
    g_driver.desktop.bitsPerPixel = 16;
    DisplayMode desktop;
    const DisplayMode* modes = nullptr;
    ASSERT_EQ(winEnumDisplayModes(&desktop, &modes), 4);
    // A width of 0 tells the caller that there is no usable desktop mode.
    EXPECT_EQ(desktop.width, 0);
    const int sizes[4][2] = {{800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(modes[i].width, sizes[i][0]);
        EXPECT_EQ(modes[i].height, sizes[i][1]);
        // The fallback sizes come without a rate list, so a reader of refreshRates has to expect
        // null.
        EXPECT_EQ(modes[i].refreshRates, nullptr);
    }
}

TEST_F(DisplayModes, StartUpNeedsTheExactSizeAndRunTimeTakesTheNearest) {
    // 1280 x 1000 is not in the list. Start up therefore replaces it with the desktop's size,
    // stores the new settings and shows an alert.
    int w = 1280, h = 1000, refresh = 60;
    winSetDisplayMode(&w, &h, &refresh, 10, 10, true);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);  // the desktop's size
    EXPECT_EQ(refresh, 0);
    ASSERT_EQ(g_stored.size(), 1u);
    EXPECT_EQ(g_stored[0].width, 1280);
    EXPECT_EQ(g_stored[0].height, 1024);
    ASSERT_EQ(g_driver.entered.size(), 1u);
    EXPECT_EQ(g_driver.entered[0].refresh, 0);
    EXPECT_TRUE(g_gameWindow.fullScreen);

    EXPECT_NE(alerts().find("The screen cannot show 1280 x 1000 in full screen"), std::string::npos);
    testing::internal::CaptureStderr();

    // At run time the nearest listed size is taken; of two as near, the later.
    struct Case {
        int width, height, expectedWidth, expectedHeight;
    };
    // 1280 x 1000 is 40 lines from 1280 x 960 but 24 from 1280 x 1024, so the latter wins. 790 x
    // 590 is 10 away in both directions from 780 x 580 and from 800 x 600: a tie, which goes to
    // the later entry.
    for (const Case& c : std::vector<Case>{
             {1100, 800, 1024, 768}, {1280, 1000, 1280, 1024}, {790, 590, 800, 600}}) {
        w = c.width, h = c.height, refresh = 0;
        winChangeDisplayMode(&w, &h, &refresh, 10, 10, true, false);
        EXPECT_EQ(w, c.expectedWidth);
        EXPECT_EQ(h, c.expectedHeight);
        EXPECT_EQ(g_driver.entered.back().width, c.expectedWidth);
    }
    // Still the one entry from start up: taking a nearest size at run time stores nothing and
    // raises no alert.
    EXPECT_EQ(g_stored.size(), 1u);
    EXPECT_EQ(alerts().find("ResolutionNotSupported"), std::string::npos);
    testing::internal::CaptureStderr();
}

TEST_F(DisplayModes, RefreshRatesAreCheckedFrom60HzOn) {
    struct Case {
        int width, height, refresh;
        bool accepted;
        int asked;  // the refresh handed to the mode change
    };
    // 75 is listed for 800 x 600 and is passed on. 85 is listed just for 1280 x 960, so it is
    // refused here. 50 and 59 lie below 60 and are accepted unchecked, but the driver is handed 0
    // in their place.
    const std::vector<Case> cases = {
        {800, 600, 75, true, 75},
        {800, 600, 85, false, 0},
        {800, 600, 50, true, 0},
        {1280, 960, 59, true, 0},
    };
    for (const Case& c : cases) {
        g_stored.clear();
        g_driver.entered.clear();
        int w = c.width, h = c.height, refresh = c.refresh;
        winSetDisplayMode(&w, &h, &refresh, 0, 0, true);
        // In these cases settings are stored when the request had to be replaced, so an empty list
        // means it was accepted.
        EXPECT_EQ(g_stored.empty(), c.accepted) << c.width << "x" << c.height << "@" << c.refresh;
        // A refused rate still leads to one change to full screen, with refresh 0.
        ASSERT_EQ(g_driver.entered.size(), 1u);
        EXPECT_EQ(g_driver.entered[0].refresh, c.asked) << c.refresh;
    }
}

TEST_F(DisplayModes, ARefusedChangeLeavesAWindowOf800By600AtTheCorner) {
    // Needed for renderIds() below, which shows the order of the commands sent to the render
    // thread.
    apptest::installRenderQueue();
    g_driver.answer = PlatModeChange::Failed;
    int w = 1024, h = 768, refresh = 60;
    winChangeDisplayMode(&w, &h, &refresh, 50, 40, true, false);
    EXPECT_FALSE(g_gameWindow.fullScreen);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(refresh, 0);
    ASSERT_EQ(g_stored.size(), 1u);
    EXPECT_FALSE(g_stored[0].fullScreen);
    EXPECT_EQ(g_stored[0].width, 800);
    // The stored refresh is 60 although the caller's own variable was set to 0.
    EXPECT_EQ(g_stored[0].refresh, 60);
    EXPECT_EQ(g_stored[0].x, 0);
    // Starting from -1 shows that the 0, 0 was really written by the call; the position asked for
    // was 50, 40.
    int x = -1, y = -1;
    winGetPosition(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    int cw = 0, ch = 0;
    platWindowGetClientSize(g_gameWindow.window, &cw, &ch);
    EXPECT_EQ(cw, 800);
    EXPECT_EQ(ch, 600);
    EXPECT_NE(alerts().find("The screen could not change to full screen (the graphics driver refused the change)"), std::string::npos);
    testing::internal::CaptureStderr();
    // The render thread heard of the change before it, and the window was shown after it.
    EXPECT_EQ(apptest::renderIds().front(), kRenderCmdModeChange);
    EXPECT_TRUE(platWindowStatus(g_gameWindow.window).shown);
    EXPECT_STREQ(winDisplayChangeFailureKey(PlatModeChange::Failed), "DriverFailed");
    EXPECT_STREQ(winDisplayChangeFailureKey(PlatModeChange::BadMode), "UnsupportedGraphics");
}

TEST_F(DisplayModes, LeavingFullScreenIgnoresTheSizeEventsMeanwhile) {
    // Static because a callback without captures cannot reach a local variable; it is reset by
    // hand since it would keep its value if the test were repeated.
    static bool resizingSeen = false;
    resizingSeen = false;
    DisplayDriver driver = kDriver;
    // Looks at the flag from inside the driver call, the one moment at which it has to be set;
    // after the change it must be clear again, or later size events would be ignored too.
    driver.leaveFullScreen = [] { resizingSeen = g_gameWindow.resizing; };
    winSetDisplayDriver(&driver);
    int w = 1024, h = 768, refresh = 0;
    winChangeDisplayMode(&w, &h, &refresh, 30, 20, false, true);
    EXPECT_TRUE(resizingSeen);
    EXPECT_FALSE(g_gameWindow.resizing);
    int x = 0, y = 0;
    winGetPosition(&x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 20);
}

// A desktop that cannot show full screen (an X display without a window manager) keeps the
// window where and as it is, silently, and the settings in force say so.
TEST_F(DisplayModes, ADesktopWithoutFullScreenKeepsTheWindowAsItIs) {
    // Size and position differ from those asked for below, so a window that was changed after all
    // would be noticed.
    platWindowSetClientSize(g_gameWindow.window, 800, 600);
    platWindowSetPosition(g_gameWindow.window, 100, 100);
    g_driver.canFullScreen = false;
    int w = 1024, h = 768, refresh = 60;
    winSetDisplayMode(&w, &h, &refresh, 0, 0, true);
    EXPECT_TRUE(g_driver.entered.empty());
    EXPECT_FALSE(g_gameWindow.fullScreen);
    // The caller's values are overwritten with the window's real size, and the same size and
    // position are stored.
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(refresh, 0);
    int x = -1, y = -1;
    platWindowGetPosition(g_gameWindow.window, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
    ASSERT_EQ(g_stored.size(), 1u);
    EXPECT_EQ(g_stored[0].width, 800);
    EXPECT_EQ(g_stored[0].height, 600);
    EXPECT_FALSE(g_stored[0].fullScreen);
    EXPECT_EQ(g_stored[0].x, 100);
    EXPECT_EQ(g_stored[0].y, 100);
    // Asked again at run time (Alt+Enter), the same.
    winChangeDisplayMode(&w, &h, &refresh, 100, 100, true, false);
    EXPECT_TRUE(g_driver.entered.empty());
    EXPECT_FALSE(g_gameWindow.fullScreen);
    EXPECT_EQ(alerts(), "");
    testing::internal::CaptureStderr();
}

// A first start asks for 1024 x 768 where the desktop offers it, else for the desktop's own size.
TEST_F(DisplayModes, TheFirstStartsSizeIsOneTheDesktopOffers) {
    int w = 1024, h = 768;
    winDefaultFullScreenSize(&w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    winSetDisplayDriver(&kDriver);  // a fresh list
    // The list is read again at the next call, so the modes can still be replaced after the driver
    // is set. w and h still hold 1024 x 768, which is now not offered.
    g_driver.modes = {{1280, 1024, 32, 0}};
    winDefaultFullScreenSize(&w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
    int refresh = 60;
    // The single mode gives its rate as 0, and asking for 60 must still succeed without an alert.
    winSetDisplayMode(&w, &h, &refresh, 0, 0, true);
    EXPECT_TRUE(g_gameWindow.fullScreen);
    EXPECT_EQ(alerts(), "");
    testing::internal::CaptureStderr();
}

TEST_F(DisplayModes, ADesktopBelow32BitsIsReportedForAWindow) {
    // For a window the depth of the current mode counts; the desktop mode stays at 32 bits here.
    g_driver.current.bitsPerPixel = 16;
    int w = 800, h = 600, refresh = 0;
    winSetDisplayMode(&w, &h, &refresh, 0, 0, false);
    EXPECT_NE(alerts().find("Set the desktop to 32-bit colour"), std::string::npos);
    testing::internal::CaptureStderr();
}

}  // namespace
