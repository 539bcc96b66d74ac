// The scroll bar: tab length and range, no arrows without travel, the drag (and no drag
// without travel), arrow clicks and a hold that outlasts the arrow, the wheel by the option and
// the wheel-consumed flag, bars of a window that is not shown.
#include "widgetfixture.h"

#include "app/mainloop.h"
#include "app/services.h"
#include "ui/uiwindows.h"
#include "widgets/uiscrollbar.h"

namespace {

using namespace uitest;
using namespace widgettest;



int g_wheelUsed = 0;
int g_disableWheel = 0;

class ScrollBars : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        menu(MENU_GAME);
        scrollBarResetArtForTests();
        for (const char* n : {"scrollbar_top.tga", "scrollbar_mid_plain.tga", "scrollbar_btm.tga"}) art(n, 8, 4);
        art("scrollbar_mid_rib.tga", 8, 2);
        for (const char* n : {"map_zoom_uparrow.tga", "map_zoom_downarrow.tga"}) art(n, 10, 10);
        saved_options_ = svcOptions();
        saved_graphics_ = svcGraphics();
        g_wheelUsed = g_disableWheel = 0;
        OptionServices o = svcOptions();
        o.get = [](int id) { return id == 77 ? g_disableWheel : id == 81 ? 20 : 0; };
        o.getf = [](int id) { return float(svcOptions().get(id)); };
        svcSetOptions(o);
        GraphicsServices g = svcGraphics();
        g.consoleUsedWheel = [] { ++g_wheelUsed; };
        svcSetGraphics(g);
        TIMESTEP = 1;
        bar_ = ScrollBar{};
        bar_.windowId = -1;
    }
    void TearDown() override {
        svcSetOptions(saved_options_);
        svcSetGraphics(saved_graphics_);
        scrollBarResetArtForTests();
        ArtFixture::TearDown();
    }
    static void mouse(int x, int y, std::vector<MouseEvent> events = {}, bool held = false) {
        mouseFrame(x, y, std::move(events), held);
    }
    // A vertical bar on the line x 500 from y 100.
    void draw(int view, int content, const CBox* area = nullptr) {
        doScrollBar(&bar_, view, content, 500, 100, 10, area, nullptr, 1, 1);
    }
    OptionServices saved_options_;
    GraphicsServices saved_graphics_;
    ScrollBar bar_;
};

TEST_F(ScrollBars, TabLengthFollowsViewOverContentAndNeverShrinksPastTwoMiddles) {
    struct Case {
        int view, content;
        float middle;  // the stretched middle's drawn length
        int range;
        bool arrows;
    } cases[] = {
        {100, 300, 100.0f / 3 - 8, 200, true},  // tab 33.3
        {100, 100, 92, 0, false},             // fills the view, no travel
        {100, 1000, 8, 900, true},            // two middles at least
        {100, 150, 100.0f / 1.5f - 8, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        bar_ = ScrollBar{};
        bar_.windowId = -1;
        mouse(0, 0);
        bar_.offset = 100000;
        draw(c.view, c.content);
        EXPECT_EQ(bar_.offset, c.range);
        auto list = drawn();
        const Drawn* mid = findDrawn(list, "scrollbar_mid_plain.tga");
        ASSERT_TRUE(mid);
        EXPECT_NEAR(mid->h, c.middle, 0.01);
        EXPECT_EQ(findDrawn(list, "map_zoom_downarrow.tga") != nullptr, c.arrows);
        EXPECT_EQ(findDrawn(list, "map_zoom_uparrow.tga") != nullptr, c.arrows);
    }
    // Equal sizes: the middle starts at the track start.
    bar_ = ScrollBar{};
    bar_.windowId = -1;
    mouse(0, 0);
    draw(100, 100);
    const auto list = drawn();
    ASSERT_TRUE(findDrawn(list, "scrollbar_mid_plain.tga"));
    EXPECT_NEAR(findDrawn(list, "scrollbar_mid_plain.tga")->y, 104, 0.01);
}

TEST_F(ScrollBars, ContentInsideTheViewDrawsNothingUnlessAnOffsetIsLeft) {
    mouse(0, 0);
    draw(100, 50);
    EXPECT_EQ(spriteListCount(), 0);
    bar_.offset = 30;
    draw(100, 50);
    EXPECT_EQ(bar_.offset, 0);
    EXPECT_GT(spriteListCount(), 0);
    // A view of no length is refused rather than divided by.
    bar_.offset = 5;
    mouse(0, 0);
    doScrollBar(&bar_, 0, 50, 500, 100, 10, nullptr, nullptr, 1, 1);
    EXPECT_EQ(spriteListCount(), 0);
    EXPECT_EQ(bar_.offset, 5);
}

TEST_F(ScrollBars, DraggingTheTabMapsTheTravelOntoTheRangeAndBlocksTheMouse) {
    // 300 / 100: travel 100 - (25.33 + 8) = 66.67 for a range of 200.
    mouse(500, 115, {leftEvent(500, 115, kMouseDown)}, true);
    draw(100, 300);
    EXPECT_EQ(bar_.dragging, 1);
    EXPECT_EQ(bar_.grab, -115);
    EXPECT_TRUE(uiMouseCaptured);
    mouse(500, 150, {}, true);
    draw(100, 300);
    EXPECT_EQ(bar_.offset, 104);  // 35 / 66.67 x 200, truncated
    EXPECT_TRUE(uiMouseBlock);
    EXPECT_EQ(bar_.ribs, 4);
    mouse(500, 400, {}, true);
    draw(100, 300);
    EXPECT_EQ(bar_.offset, 200);
    mouse(500, 400);
    draw(100, 300);
    EXPECT_EQ(bar_.dragging, 0);
    EXPECT_EQ(bar_.ribs, 4);
}

TEST_F(ScrollBars, NoTravelLeftForTheTabStartsNoDrag) {
    // View 10, content 100: the two-middle tab is longer than the view (travel -6, range 90).
    mouse(500, 108, {leftEvent(500, 108, kMouseDown)}, true);
    draw(10, 100);
    EXPECT_EQ(bar_.dragging, 0);
    mouse(500, 140, {}, true);
    draw(10, 100);
    EXPECT_EQ(bar_.offset, 0);
    EXPECT_FALSE(uiMouseBlock);
}

TEST_F(ScrollBars, ArrowsClickBy15AndAHoldKeepsScrollingOffTheArrowUntilRelease) {
    // The forward arrow's top-left corner: (500 - 8, 200), 11 x 11.
    mouse(497, 205, {leftEvent(497, 205, kMouseClick)});
    draw(100, 300);
    EXPECT_EQ(bar_.offset, 15);
    mouse(497, 205, {}, true);
    draw(100, 300);
    EXPECT_EQ(bar_.arrowHold, 2);
    EXPECT_EQ(bar_.offset, 65);
    EXPECT_TRUE(uiMouseBlock);
    mouse(10, 10, {}, true);  // left the arrow, button still down
    draw(100, 300);
    EXPECT_EQ(bar_.offset, 115);
    mouse(10, 10);
    draw(100, 300);
    EXPECT_EQ(bar_.arrowHold, 0);
    EXPECT_EQ(bar_.offset, 115);
    // The back arrow above the start: (492, 90).
    mouse(497, 95, {}, true);
    TIMESTEP = 0.5f;
    draw(100, 300);
    EXPECT_EQ(bar_.arrowHold, 1);
    EXPECT_EQ(bar_.offset, 90);
}

TEST_F(ScrollBars, TheWheelScrollsOverTheAreaByTheOptionAndIsConsumedUnlessDisabled) {
    const CBox area{0, 0, 300, 300};
    mouse(100, 100);
    mouseSetWheelForTests(-1);  // towards the user: forward
    draw(100, 300, &area);
    EXPECT_EQ(bar_.offset, 20);
    EXPECT_EQ(g_wheelUsed, 1);
    mouseSetWheelForTests(1);
    draw(100, 300, &area);
    EXPECT_EQ(bar_.offset, 0);
    EXPECT_EQ(g_wheelUsed, 2);
    // Outside both the area and the bar: neither.
    mouse(700, 700);
    mouseSetWheelForTests(-1);
    draw(100, 300, &area);
    EXPECT_EQ(bar_.offset, 0);
    EXPECT_EQ(g_wheelUsed, 2);
    // Disabled: neither scrolls nor is consumed, also over the bar itself.
    g_disableWheel = 1;
    mouse(500, 110);
    mouseSetWheelForTests(-1);
    draw(100, 300, &area);
    EXPECT_EQ(bar_.offset, 0);
    EXPECT_EQ(g_wheelUsed, 2);
}

// Until the options window stores them, options read as their defaults: the wheel still scrolls
// by the speed's 20, not by nothing.
TEST_F(ScrollBars, WithoutStoredOptionsTheWheelScrollsByTheDefaultSpeed) {
    svcSetOptions({});
    const CBox area{0, 0, 300, 300};
    mouse(100, 100);
    mouseSetWheelForTests(-1);
    draw(100, 300, &area);
    EXPECT_EQ(bar_.offset, 20);
    EXPECT_EQ(g_wheelUsed, 1);
}

TEST_F(ScrollBars, PageButtonsStepTheCharacterSelectPageBy500WithinItsRange) {
    static float page = 0;
    page = 0;
    UiFrontendHooks front = uiFrontendHooks();
    front.charSelectPagePos = [] { return &page; };
    uiSetFrontendHooks(front);
    bar_.horizontal = 1;
    bar_.pageButtons = 1;
    // Along x from 100 over 200; the page bar 16 below the bar's top (292): buttons at y 308,
    // 20 outside each end.
    auto click = [&](int x) {
        mouse(x, 308, {leftEvent(x, 308, kMouseClick)});
        doScrollBar(&bar_, 200, 600, 100, 300, 10, nullptr, nullptr, 1, 1);
    };
    click(320);
    EXPECT_FLOAT_EQ(page, 500);
    click(320);
    click(320);
    EXPECT_FLOAT_EQ(page, 1000);
    click(80);
    EXPECT_FLOAT_EQ(page, 500);
    const auto list = drawn();
    EXPECT_FALSE(findDrawn(list, "map_zoom_leftarrow.tga"));  // no arrows in this style
    EXPECT_EQ(bar_.offset, 0);  // the page buttons do not scroll the bar
}

TEST_F(ScrollBars, AWindowBarStandsAtTheWindowsRightEdgeBelowItsTop) {
    windowsResetForTests();
    windowInitAll(true);
    windowSetMode(kWdwMap, kWdwOpen);
    float wx = 0, wy = 0, ww = 0, sc = 1;
    windowGetDims(kWdwMap, &wx, &wy, nullptr, &ww, nullptr, &sc, nullptr, nullptr);
    bar_.windowId = kWdwMap;
    mouse(0, 0);
    doScrollBar(&bar_, 100, 300, 0, 20, 10, nullptr, nullptr, 1, 1);
    const auto list = drawn();
    const Drawn* mid = findDrawn(list, "scrollbar_mid_plain.tga");
    ASSERT_TRUE(mid);
    EXPECT_NEAR(mid->x + mid->w / 2, wx + ww - 2 * sc, 0.5);  // centred 2 before the line
    EXPECT_NEAR(mid->y, wy + 20 + 4 * sc, 0.5);
    windowsResetForTests();
}

}  // namespace
