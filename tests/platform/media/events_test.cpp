// The desktop's keys, text, mouse and window changes reach the game's views with the game's
// key codes, driven through the X server's synthetic keyboard and mouse.
#include "platform/media/events.h"

#include "mediatest.h"
#include "platform/clock.h"
#include "platform/media/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mediatest::pumpUntil;

class DesktopEvents : public mediatest::DesktopVideo {
protected:
    void SetUp() override {
        VTR_SKIP_WITHOUT_XDOTOOL();
        DesktopVideo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        window_ = platWindowCreate("Roreduzaro", 100, 100, 320, 240, 0);
        ASSERT_NE(window_, nullptr) << platVideoError();
        platWindowFocus(window_);
        ASSERT_TRUE(pumpUntil([&] { return platWindowHasFocus(window_); }));
        platInputOpen(128, 256);
        drainWindowView();
    }
    void TearDown() override {
        platInputClose();
        platWindowDestroy(window_);
        DesktopVideo::TearDown();
    }
    void drainWindowView() {
        PlatEvent e;
        while (platWindowEventNext(&e))
            windowEvents_.push_back(e);
    }
    PlatWindow* window_ = nullptr;
    std::vector<PlatEvent> windowEvents_;
};

TEST_F(DesktopEvents, KeysReachBothViewsInTheGameKeySpace) {
    ASSERT_TRUE(vtrtest::xdotool({"key", "a", "Up", "KP_Enter", "Shift_L", "Delete", "F11"}));
    struct Expected {
        int key;
        int symbol;
    };
    const std::vector<Expected> keys = {{30, 'a'}, {200, 0}, {156, 0}, {42, 0}, {211, 0}, {87, 0}};
    std::vector<PlatKeyEvent> seen;
    ASSERT_TRUE(pumpUntil([&] {
        PlatKeyEvent buf[16];
        int n = platKeyboardRead(buf, 16);
        seen.insert(seen.end(), buf, buf + n);
        return seen.size() >= keys.size() * 2;
    }));
    ASSERT_EQ(seen.size(), keys.size() * 2);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(seen[2 * i].key, keys[i].key);
        EXPECT_TRUE(seen[2 * i].down);
        EXPECT_EQ(seen[2 * i + 1].key, keys[i].key);
        EXPECT_FALSE(seen[2 * i + 1].down);
        EXPECT_LE(seen[2 * i].time, seen[2 * i + 1].time);
    }

    drainWindowView();
    std::vector<Expected> downs;
    std::string text;
    for (const PlatEvent& e : windowEvents_) {
        if (e.kind == PlatEventKind::KeyDown) downs.push_back({e.key, e.symbol});
        if (e.kind == PlatEventKind::Text) text += e.text;
        if (e.kind == PlatEventKind::KeyDown || e.kind == PlatEventKind::Text) {
            EXPECT_EQ(e.window, platWindowId(window_));
        }
    }
    ASSERT_EQ(downs.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(downs[i].key, keys[i].key);
        EXPECT_EQ(downs[i].symbol, keys[i].symbol);
    }
    EXPECT_EQ(text, "a");
}

TEST_F(DesktopEvents, MouseButtonsMotionAndWheelInTheGameNumbering) {
    // The window's client area starts at 100, 100 of the screen.
    ASSERT_TRUE(vtrtest::xdotool({"mousemove", "150", "160"}));
    ASSERT_TRUE(pumpUntil([&] {
        int x = 0, y = 0;
        platMouseGetPosition(window_, &x, &y);
        return x == 50 && y == 60;
    }));
    PlatMouseEvent drop[64];
    platMouseRead(drop, 64);
    ASSERT_TRUE(vtrtest::xdotool({"mousemove", "170", "150", "click", "1", "click", "3", "click",
                                  "2", "click", "4", "click", "5"}));
    std::vector<PlatMouseEvent> seen;
    auto count = [&](PlatMouseEventKind kind) {
        int n = 0;
        for (const PlatMouseEvent& e : seen)
            n += e.kind == kind;
        return n;
    };
    ASSERT_TRUE(pumpUntil([&] {
        PlatMouseEvent buf[32];
        int n = platMouseRead(buf, 32);
        seen.insert(seen.end(), buf, buf + n);
        return count(PlatMouseEventKind::Button) >= 6 && count(PlatMouseEventKind::Wheel) >= 2;
    }));
    int dx = 0, dy = 0;
    std::vector<std::pair<int, bool>> buttons;
    std::vector<int> wheel;
    for (const PlatMouseEvent& e : seen) {
        if (e.kind == PlatMouseEventKind::Motion) {
            dx += e.dx;
            dy += e.dy;
        } else if (e.kind == PlatMouseEventKind::Button) {
            buttons.push_back({e.button, e.down});
        } else {
            wheel.push_back(e.wheel);
        }
    }
    EXPECT_EQ(dx, 20);
    EXPECT_EQ(dy, -10);
    // Left, right, middle are 0, 1, 2; the wheel counts 120 a notch, away from the user positive.
    const std::vector<std::pair<int, bool>> expected = {{0, true},  {0, false}, {1, true},
                                                        {1, false}, {2, true},  {2, false}};
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(wheel, (std::vector<int>{120, -120}));
    int x = 0, y = 0;
    platMouseGetPosition(window_, &x, &y);
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 50);
}

// A press and a release read by one pump keep the moments they happened: a frame that reads a
// quick click late still sees a click, not a hold as long as the frame.
TEST_F(DesktopEvents, AButtonsEventsKeepTheTimesTheyHappenedAt) {
    ASSERT_TRUE(vtrtest::xdotool({"mousemove", "150", "160"}));
    ASSERT_TRUE(pumpUntil([&] {
        int x = 0, y = 0;
        platMouseGetPosition(window_, &x, &y);
        return x == 50 && y == 60;
    }));
    PlatMouseEvent drop[64];
    platMouseRead(drop, 64);
    // Nothing reads the events while the button is held.
    ASSERT_TRUE(vtrtest::xdotool({"mousedown", "1", "sleep", "0.3", "mouseup", "1"}));
    std::vector<PlatMouseEvent> buttons;
    ASSERT_TRUE(pumpUntil([&] {
        PlatMouseEvent buf[32];
        const int n = platMouseRead(buf, 32);
        for (int i = 0; i < n; ++i)
            if (buf[i].kind == PlatMouseEventKind::Button) buttons.push_back(buf[i]);
        return buttons.size() >= 2;
    }));
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(buttons[0].down);
    EXPECT_FALSE(buttons[1].down);
    const int32_t held = int32_t(buttons[1].time - buttons[0].time);
    EXPECT_GE(held, 250) << "the button was held 0.3 s";
    EXPECT_LE(int32_t(buttons[1].time - clockMilliseconds()), 0) << "no event is newer than its reading";
}

TEST_F(DesktopEvents, SizeAndFocusChangesReachTheWindowView) {
    EXPECT_TRUE(platWindowEventPeek() || !windowEvents_.empty());
    bool focused = false;
    for (const PlatEvent& e : windowEvents_)
        focused |= e.kind == PlatEventKind::FocusGained;
    EXPECT_TRUE(focused);

    platWindowSetClientSize(window_, 400, 300);
    PlatEvent size = {};
    ASSERT_TRUE(pumpUntil([&] {
        PlatEvent e;
        while (platWindowEventNext(&e))
            if (e.kind == PlatEventKind::Size) size = e;
        return size.x == 400;
    }));
    EXPECT_EQ(size.y, 300);
    EXPECT_EQ(size.sizeKind, PlatSizeKind::Restored);
    EXPECT_EQ(size.window, platWindowId(window_));
}

TEST_F(DesktopEvents, DeviceViewsKeepOnlyWhatTheirBuffersHold) {
    platInputOpen(2, 1);
    ASSERT_TRUE(vtrtest::xdotool({"key", "b", "c", "d"}));
    ASSERT_TRUE(pumpUntil([&] {
        drainWindowView();
        int ups = 0;
        for (const PlatEvent& e : windowEvents_)
            ups += e.kind == PlatEventKind::KeyUp;
        return ups == 3;
    }));
    PlatKeyEvent keys[8];
    ASSERT_EQ(platKeyboardRead(keys, 8), 2);
    EXPECT_EQ(keys[0].key, 48);  // b down
    EXPECT_EQ(keys[1].key, 48);  // b up; the rest was lost while the buffer was full
    platInputClose();
    ASSERT_TRUE(vtrtest::xdotool({"key", "e"}));
    // Once the window view has the key, so would the keyboard view, were it open.
    ASSERT_TRUE(pumpUntil([&] {
        drainWindowView();
        return !windowEvents_.empty() && windowEvents_.back().kind == PlatEventKind::KeyUp &&
               windowEvents_.back().key == 18;
    }));
    EXPECT_EQ(platKeyboardRead(keys, 8), 0);
}

class HeadlessEvents : public mediatest::HeadlessVideo {};

// SDL's count and the game's clock round to milliseconds at different instants: converted over
// several milliseconds and pumps, the times still keep SDL's order, each on the game's clock
// between a millisecond before it was queued and the time it was read.
TEST_F(HeadlessEvents, EventTimesKeepSdlsOrderOnTheGamesClock) {
    constexpr int kRounds = 20;
    constexpr int kEventsARound = 1000;
    int seen = 0;
    int backwards = 0;
    int outside = 0;
    uint32_t last = 0;
    for (int round = 0; round < kRounds; ++round) {
        const uint32_t before = clockMilliseconds();
        for (int i = 0; i < kEventsARound; ++i) {
            SDL_Event e = {};
            e.type = i % 2 ? SDL_KEYUP : SDL_KEYDOWN;
            e.key.keysym.scancode = SDL_SCANCODE_A;
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        platEventsPump();
        const uint32_t after = clockMilliseconds();
        PlatEvent e;
        while (platWindowEventNext(&e)) {
            if (seen > 0 && int32_t(e.time - last) < 0) ++backwards;
            if (int32_t(e.time - (before - 1)) < 0 || int32_t(after - e.time) < 0) ++outside;
            last = e.time;
            ++seen;
        }
    }
    EXPECT_EQ(seen, kRounds * kEventsARound);
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(outside, 0);
}

}  // namespace
