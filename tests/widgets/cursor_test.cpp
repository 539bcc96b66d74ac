// The cursor request and its apply, through a recording backend (a virtual display shows no
// hardware cursor): the per-frame reset, the cache key and caching switch, the scale option,
// software mode, the wait cursor, drag composition, basic cursors and targeting effects.
#include "../ui/artfixture.h"

#include "app/cmdgamevars.h"
#include "app/services.h"
#include "widgets/install.h"
#include "widgets/uicursor.h"

#include <algorithm>

namespace {

using namespace uitest;

// Collects what the fake backend is asked to do and holds the values it reports back. `ops` keeps
// the calls in order. A build adds no entry there; it shows up in `hotspots` and `built`. Tests
// change `size`, `seconds` and `option` between applies to act as the system and the player's
// setting.
struct Record {
    std::vector<std::string> ops;
    std::vector<std::pair<int, int>> hotspots;
    std::vector<float> composeScales;
    int built = 0, destroyed = 0, live = 0;
    int size = 64;
    uint32_t seconds = 1000;
    float option = 1.0f;
};
// The backend lambdas capture nothing, so they reach the running test's record through this
// pointer. It must be set before a backend call can happen and stay set until the backend is
// detached.
Record* g_rec = nullptr;

// Makes a distinct non-null handle from a running number, for example 1 gives 0x1010 and 2 gives
// 0x1020. It points at nothing, so it may be compared but not dereferenced.
PlatCursor* fakeCursor(int n) { return reinterpret_cast<PlatCursor*>(uintptr_t(0x1000 + 16 * n)); }

class Cursor : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        rec_ = Record{};
        g_rec = &rec_;
        CursorBackend b;
        b.clear = [] { g_rec->ops.push_back("clear"); };
        // The op text leaves out the scale, which goes into `composeScales`, so tests can match
        // exact op strings whatever the scale is. Height is not recorded at all.
        b.compose = [](AtlasTex* t, int w, int, int x, int y, float scale) {
            g_rec->ops.push_back("compose " + std::string(t->name) + " " + std::to_string(w) + " at " +
                                 std::to_string(x) + "," + std::to_string(y));
            g_rec->composeScales.push_back(scale);
        };
        // `live` rises here and in `system`, and falls in `destroy`, so it gives the number of
        // cursors still held at any point.
        b.build = [](int hx, int hy) {
            g_rec->hotspots.push_back({hx, hy});
            ++g_rec->live;
            return fakeCursor(++g_rec->built);
        };
        b.system = [](int kind) {
            g_rec->ops.push_back("system " + std::to_string(kind));
            ++g_rec->live;
            return fakeCursor(++g_rec->built);
        };
        // A null handle is logged as its own op, so dropping the cursor can be told apart from
        // setting one.
        b.set = [](PlatCursor* c) { g_rec->ops.push_back(c ? "set" : "set none"); };
        b.destroy = [](PlatCursor*) {
            ++g_rec->destroyed;
            --g_rec->live;
        };
        b.show = [](bool shown) { g_rec->ops.push_back(shown ? "show" : "hide"); };
        b.systemSize = [] { return g_rec->size; };
        // A fixed mouse place, which the software mode test expects as the drawing position.
        b.mousePos = [](int* x, int* y) {
            *x = 300;
            *y = 200;
            return true;
        };
        b.seconds = [] { return g_rec->seconds; };
        // Resets before the new backend goes in, so that leftovers from earlier use do not show up
        // in this test's counts.
        cursorResetForTests();
        cursorSetBackend(&b);
        // Takes the current hooks and replaces one entry, which keeps whatever the base fixture
        // installed in the others.
        UiFrontendHooks front = uiFrontendHooks();
        front.cursorScale = [] { return g_rec->option; };
        uiSetFrontendHooks(front);
        // Each test starts with caching and basic cursors off. Tests that need either switch turn
        // it on themselves.
        g_gameVars.cursorcache = 0;
        g_gameVars.compatibleCursors = 0;
        menu(MENU_GAME);
    }
    // The order matters: the reset comes while the recording backend and `g_rec` are still in
    // place, so a destroy it causes has somewhere to go. The backend is detached next, and the
    // pointer is cleared after that.
    void TearDown() override {
        cursorResetForTests();
        cursorSetBackend(nullptr);
        cursorSetEffects({});
        g_gameVars.cursorcache = 0;
        g_gameVars.compatibleCursors = 0;
        g_rec = nullptr;
        ArtFixture::TearDown();
    }
    Record rec_;
};

TEST_F(Cursor, RequestResetsEachFrameToTheDefaultPointer) {
    cursorApply();
    ASSERT_EQ(rec_.hotspots.size(), 1u);
    EXPECT_EQ(rec_.hotspots[0], std::make_pair(2, 2));
    EXPECT_EQ(rec_.ops, (std::vector<std::string>{"clear", "compose cursor_select.tga 8 at 0,0", "set"}));

    // The request can be read from the state until the apply, which uses it and then puts the
    // default pointer back. A caller that wants another cursor must therefore ask again every
    // frame.
    cursorSet(nullptr, "cursor_hand_open.tga", 0, 5, 6);
    EXPECT_STREQ(cursorState().image->name, "cursor_hand_open.tga");
    cursorApply();
    EXPECT_STREQ(cursorState().image->name, "cursor_select.tga") << "reset after the apply";
    EXPECT_EQ(cursorState().hotspotX, 2);
    cursorApply();  // nothing asked: the pointer again
    // The three builds are the pointer, the open hand and the pointer again. With caching off,
    // returning to an earlier image costs a new build.
    EXPECT_EQ(rec_.built, 3);
    EXPECT_EQ(rec_.hotspots.back(), std::make_pair(2, 2));
    cursorApply();
    EXPECT_EQ(rec_.built, 3) << "an unchanged request builds nothing";
    EXPECT_EQ(rec_.live, 1) << "each new uncached cursor destroys the one before";
}

// Two images alternate over four applies. Without the cache each change builds, giving 4; with it
// the third and fourth applies find their cursor again, giving 2. Overlay and hotspot stay the
// same, so the image alone tells the entries apart.
TEST_F(Cursor, CachingSwitch) {
    for (int caching : {0, 1}) {
        // Drops what the previous pass left, so the caching pass starts with nothing to find.
        cursorResetForTests();
        rec_.built = 0;
        g_gameVars.cursorcache = caching;
        for (const char* image : {"cursor_point.tga", "cursor_wait.tga", "cursor_point.tga", "cursor_wait.tga"}) {
            cursorSet("overlay_x.tga", image, 0, 3, 4);
            cursorApply();
        }
        EXPECT_EQ(rec_.built, caching ? 2 : 4) << caching;
    }
}

// The scale used depends on the option and the system cursor size together. An option of 1.5 is
// kept at size 64 but becomes 1 at size 32, while 0.9 at size 64 is raised to 1. The option itself
// must come out unchanged, since it is the player's setting.
TEST_F(Cursor, ScaleOptionIsReadNotWritten) {
    struct Case {
        float option;
        int size;
        float used;
    } cases[] = {{1.5f, 64, 1.5f}, {0.9f, 64, 1.0f}, {1.5f, 32, 1.0f}, {0.95f, 48, 0.95f}};
    for (const Case& c : cases) {
        cursorResetForTests();
        rec_.composeScales.clear();
        rec_.option = c.option;
        rec_.size = c.size;
        cursorApply();
        // The default pointer has no overlay, so one apply makes one compose call and index 0 is
        // the scale to check.
        ASSERT_EQ(rec_.composeScales.size(), 1u);
        EXPECT_FLOAT_EQ(rec_.composeScales[0], c.used) << c.option << " at " << c.size;
        EXPECT_FLOAT_EQ(rec_.option, c.option) << "the option keeps its value";
    }
    // A scale change rebuilds the same image.
    rec_.option = 1.5f;
    // The last case left 0.95 at size 48, so this moves the scale to 1.5 with the image unchanged.
    // The extra build shows that the scale is part of what the module compares.
    rec_.size = 64;
    const int before = rec_.built;
    cursorApply();
    EXPECT_EQ(rec_.built, before + 1);
}

// With the third argument of `cursorSet` at 1, the image and overlay are drawn by the UI and no
// cursor is built. Hiding and showing the hardware cursor happen on the change of mode, not on
// every frame.
TEST_F(Cursor, SoftwareModeHidesOnceAndShowsAgain) {
    for (int frame = 0; frame < 2; ++frame) {
        cursorSet("overlay_x.tga", "cursor_point.tga", 1, 2, 2);
        cursorApply();
    }
    EXPECT_EQ(std::count(rec_.ops.begin(), rec_.ops.end(), "hide"), 1);
    const auto list = drawn();
    ASSERT_EQ(list.size(), 4u) << "image and overlay each frame";
    EXPECT_EQ(list[0].name, "cursor_point.tga");
    // The image lands on the mouse position itself: the hotspot of 2,2 is not subtracted.
    EXPECT_FLOAT_EQ(list[0].x, 300);
    EXPECT_FLOAT_EQ(list[0].y, 200);
    EXPECT_EQ(rec_.built, 0);
    // No request was made for this frame, so the default pointer returns and brings the hardware
    // cursor back with it.
    cursorApply();
    EXPECT_EQ(rec_.ops.back(), "show");
    cursorApply();
    EXPECT_EQ(std::count(rec_.ops.begin(), rec_.ops.end(), "show"), 1);
}

// The wait is raised at second 1000. It still holds at 1010 and is over at 1011, so the tenth
// second is included. The hotspot 11,10 identifies the wait cursor; an unchanged cursor adds no
// entry, so `back()` still shows it on the second pass.
TEST_F(Cursor, WaitCursorLastsTenSeconds) {
    cursorRaiseWait();
    for (uint32_t after : {0u, 10u}) {
        rec_.seconds = 1000 + after;
        cursorStep();
        EXPECT_EQ(rec_.hotspots.back(), std::make_pair(11, 10)) << after;
    }
    rec_.seconds = 1011;
    cursorStep();
    EXPECT_EQ(rec_.hotspots.back(), std::make_pair(2, 2));
    EXPECT_FALSE(cursorWaitActive());
    // Turns the clock back inside the ten seconds. A plain time comparison would report the wait
    // as active again, so this proves that the expiry cleared it.
    rec_.seconds = 1005;
    EXPECT_FALSE(cursorWaitActive()) << "cleared, not raised again";
}

// The icon is 40 wide and is composed 32 wide, with the hotspot at its middle: 0.4 of 40 is 16.
// The closed hand goes at 4,4 in its full width of 32. The order of the two compose calls is not
// checked.
TEST_F(Cursor, DragComposesHandAndIcon) {
    art("icon.tga", 40, 40);
    art("cursor_hand_closed.tga", 32, 32);
    cursorState().dragging = 1;
    cursorState().dragIcon = fakeArt("icon.tga");
    cursorState().dragIconScale = 1;
    cursorApply();
    EXPECT_EQ(rec_.hotspots.back(), std::make_pair(16, 16)) << "0.4 of the icon";
    EXPECT_NE(std::find(rec_.ops.begin(), rec_.ops.end(), "compose cursor_hand_closed.tga 32 at 4,4"), rec_.ops.end());
    EXPECT_NE(std::find(rec_.ops.begin(), rec_.ops.end(), "compose icon.tga 32 at 0,0"), rec_.ops.end());
    // The drag fields are not set again here, yet the second apply still finds the same drag and
    // has nothing to build.
    cursorApply();
    EXPECT_EQ(rec_.built, 1) << "the same hand and icon are not composed again";
}

// Both requests must come out as numbered system cursors. A composed cursor starts with `clear`,
// so its absence from the log shows that no image was put together.
TEST_F(Cursor, BasicCursorsWhenCompatible) {
    g_gameVars.compatibleCursors = 1;
    cursorSet(nullptr, "cursor_wait.tga", 0, 11, 10);
    cursorApply();
    cursorSet(nullptr, "cursor_win_horizresize.tga", 0, 2, 2);
    cursorApply();
    EXPECT_NE(std::find(rec_.ops.begin(), rec_.ops.end(), "system 2"), rec_.ops.end());
    EXPECT_NE(std::find(rec_.ops.begin(), rec_.ops.end(), "system 4"), rec_.ops.end());
    EXPECT_EQ(std::find(rec_.ops.begin(), rec_.ops.end(), "clear"), rec_.ops.end()) << "nothing composed";
}

// The modes run 2, 2, 4, 3, 0. The repeated 2 does nothing, each later change kills the effect
// before it, and 0 leaves none. That makes three created and three killed.
TEST_F(Cursor, TargetingEffectFollowsTheMode) {
    static std::vector<std::string> made;
    static int killed;
    // The lambdas capture nothing, so the log and counter are static and must be emptied by hand
    // at the start.
    made.clear();
    killed = 0;
    CursorEffects fx;
    fx.create = [](const char* name) {
        made.push_back(name);
        // The handle is the new count, so it starts at 1 and cannot be mistaken for the 0 that
        // means no effect.
        return int(made.size());
    };
    fx.kill = [](int) { ++killed; };
    cursorSetEffects(fx);
    for (int mode : {2, 2, 4, 3, 0}) {
        cursorState().targetMode = mode;
        cursorUpdateTargetFx();
    }
    EXPECT_EQ(made, (std::vector<std::string>{"GENERIC/TARGETINGFX.FX", "GENERIC/TARGETINGFXWAYOUT.FX",
                                              "GENERIC/TARGETINGFXOUTOFRANGE.FX"}));
    EXPECT_EQ(killed, 3);
    EXPECT_EQ(cursorState().targetFx, 0);
}

TEST_F(Cursor, FreeCacheDestroysEveryCursor) {
    g_gameVars.cursorcache = 1;
    for (const char* image : {"a.tga", "b.tga", "c.tga"}) {
        cursorSet(nullptr, image, 0, 2, 2);
        cursorApply();
    }
    // Three different images with caching on stay alive together; the free must take the one in
    // use as well as the other two.
    EXPECT_EQ(rec_.live, 3);
    cursorFreeCache();
    EXPECT_EQ(rec_.live, 0);
}

// Through the shell: its cursor request and the shut-down free reach this module.
TEST_F(Cursor, ShellServicesReachTheCursor) {
    widgetsInstall();
    // These asserts stop the test before a call through an empty slot.
    ASSERT_NE(svcWidgets().setCursor, nullptr);
    ASSERT_NE(svcWidgets().freeCursorCaches, nullptr);
    svcWidgets().setCursor("cursor_win_vertresize.tga", 10, 15);
    ASSERT_NE(uiStepSlots().handleCursor, nullptr);
    uiStepSlots().handleCursor();
    EXPECT_EQ(rec_.hotspots.back(), std::make_pair(10, 15));
    svcWidgets().freeCursorCaches();
    // Caching is off here, so the free also has to release the single uncached cursor.
    EXPECT_EQ(rec_.live, 0);
}

}  // namespace
