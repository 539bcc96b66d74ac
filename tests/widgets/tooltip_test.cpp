// Tooltips: the delay, hiding on keys and held buttons, the last registered of two overlapping
// areas, placement above or below the area inside the screen, the 400-unit width, closing
// windows; and the help bubble: opening and closing clicks, sides near the edges, bounds, and
// the message-window frame's gradient.
#include "../font/smffixture.h"
#include "widgetfixture.h"

#include "app/input.h"
#include "app/mainloop.h"
#include "ui/uifont.h"
#include "ui/uiwindows.h"
#include "widgets/uihelpbubble.h"
#include "widgets/uitooltip.h"

#include <algorithm>
#include <string>

namespace {

using namespace uitest;

// Each test runs with both text faces set to the fixture's mono font, fresh windows, and empty
// tooltip and bubble state. Tests register areas through tip(), let time pass with frame(), and
// read the result from the tooltip getters or from the sprites filed in that frame.
class ToolTips : public smftest::SmfFixture {
protected:
    void SetUp() override {
        SmfFixture::SetUp();
        // Both fonts are program-wide variables, so their old values are kept here and put back in
        // TearDown; otherwise later tests would lay out text with this fixture's font.
        savedFont_ = fontDemi10;
        savedBody_ = bodyFont;
        fontDemi10 = mono_;  // the tooltips' text preset face
        bodyFont = mono_;
        windowsResetForTests();
        windowInitAll(true);
        toolTipsResetForTests();
        helpBubbleResetForTests();
        inpClear();
        savedStep_ = TIMESTEP;
        // One unit per update, so a loop count in these tests is also the number of units that
        // pass.
        TIMESTEP = 1;
    }
    void TearDown() override {
        // The registry is emptied before the tips are freed, so it is not left holding pointers to
        // freed ones.
        toolTipsResetForTests();
        for (ToolTip* t : made_) toolTipFree(t);
        helpBubbleStateFree(bubble_);
        helpBubbleResetForTests();
        inpClear();
        TIMESTEP = savedStep_;
        windowsResetForTests();
        fontDemi10 = savedFont_;
        bodyFont = savedBody_;
        SmfFixture::TearDown();
    }
    // Registers the tip before giving it its area, and keeps the pointer in made_ for TearDown to
    // free. A test that frees a tip itself must also take it out of made_, or it would be freed
    // twice.
    ToolTip* tip(float x0, float y0, float x1, float y1, const char* key, int window = 0) {
        ToolTip* t = toolTipCreate();
        made_.push_back(t);
        addToolTip(t);
        const float area[4] = {x0, y0, x1, y1};
        setToolTipEx(t, area, key, nullptr, MENU_GAME, window, 0, 0);
        return t;
    }
    // mouseFrame empties the sprite list before the update, so the sprites found afterwards come
    // from this update alone.
    static void frame(int x, int y, bool held = false) {
        widgettest::mouseFrame(x, y, {}, held);
        updateToolTips();
    }
    // The tooltip's frame as drawn this frame: the plain frame's corner pieces span it.
    static bool frameBox(float* x, float* y, float* w, float* h) {
        // The extremes start inverted, so the first matching piece sets all four. Without a match
        // the box is meaningless and only the false result counts.
        float lx = 1e9f, ly = 1e9f, hx = -1e9f, hy = -1e9f;
        bool any = false;
        for (const Drawn& d : drawn())
            if (d.name.rfind("Frame_2px_4r_", 0) == 0) {
                any = true;
                lx = std::min(lx, d.x);
                ly = std::min(ly, d.y);
                hx = std::max(hx, d.x + d.w);
                hy = std::max(hy, d.y + d.h);
            }
        *x = lx, *y = ly, *w = hx - lx, *h = hy - ly;
        return any;
    }
    std::vector<ToolTip*> made_;
    TTDrawContext savedFont_, savedBody_;
    float savedStep_ = 0;
    HelpBubbleState* bubble_ = nullptr;
};

TEST_F(ToolTips, ShownAfterTwoSecondsAndHiddenByAKeyOrAHeldButton) {
    tip(100, 300, 300, 340, "Veraviri");
    // At one unit a frame, 60 frames stop just short of the delay; the two after them carry the
    // wait past its end.
    for (int i = 0; i < 60; ++i) frame(150, 320);
    EXPECT_FALSE(toolTipShowing()) << "60 thirtieths: not yet";
    frame(150, 320);
    frame(150, 320);
    EXPECT_TRUE(toolTipShowing());
    spriteListReset();
    frame(150, 320);
    EXPECT_GT(spriteListCount(), 0) << "drawn";
    inpAddText(kInpTextChar, 'a', 0);
    frame(150, 320);
    EXPECT_FALSE(toolTipShowing()) << "a key hides it";
    inpClear();
    for (int i = 0; i < 62; ++i) frame(150, 320);
    EXPECT_TRUE(toolTipShowing());
    frame(150, 320, true);
    EXPECT_FALSE(toolTipShowing()) << "a held button hides it";
    frame(900, 700);
    EXPECT_FALSE(toolTipShowing());
}

TEST_F(ToolTips, TheLastRegisteredOfTwoOverlappingAreasWins) {
    tip(100, 300, 300, 340, "First");
    ToolTip* second = tip(200, 300, 400, 340, "Second");
    // x 250 lies in both areas, 100 to 300 and 200 to 400. One frame is enough, because the
    // current tip is picked before its delay has run out.
    frame(250, 320);
    EXPECT_EQ(toolTipCurrent(), second);
    EXPECT_STREQ(second->text, "Second");
}

TEST_F(ToolTips, PlacedAboveTheAreaOrBelowItAtTheTopAndInsideTheScreen) {
    struct Case {
        float x0, y0, x1, y1;
        int mx, my;
        bool above;
    } cases[] = {
        {100, 300, 300, 340, 150, 320, true},
        {100, 0, 300, 20, 150, 10, false},     // at the top: below the area
        {1000, 300, 1024, 340, 1010, 320, true},  // the right edge: kept 4 inside
        {0, 300, 10, 340, 5, 320, true},
    };
    for (const Case& c : cases) {
        // Drops the previous case's tip from the registry, so that only this case's area can be
        // hit; made_ still holds the old one for TearDown.
        toolTipsResetForTests();
        ToolTip* t = tip(c.x0, c.y0, c.x1, c.y1, "Veraviri Veraviri");
        t->delay = 1;
        frame(c.mx, c.my);
        frame(c.mx, c.my);
        frame(c.mx, c.my);
        ASSERT_TRUE(toolTipShowing());
        spriteListReset();
        frame(c.mx, c.my);
        float x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(frameBox(&x, &y, &w, &h));
        // The frame is 2 left of and above the text box and 6 taller.
        const float wantBottom = c.above ? c.y0 - 2 + 4 : c.y1 + (h - 2);
        // In the first case the text box ends at 298, 2 above the area, and the frame reaches 4
        // further, to 302. In the case at the top the text box starts at the area's lower edge,
        // 20, so the frame starts at 18.
        EXPECT_FLOAT_EQ(y + h, wantBottom) << c.x0 << "," << c.y0;
        // Adding 2 turns the frame's left edge back into the text box's: it is the text box, not
        // the frame, that keeps 4 units from the screen's sides.
        EXPECT_GE(x + 2, 4) << c.x0;
        EXPECT_LE(x + w - 2, 1024 - 4) << c.x0;
    }
}

TEST_F(ToolTips, AWideTextWrapsAt392) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "Veraviri ";
    ToolTip* t = tip(100, 300, 300, 340, text.c_str());
    t->delay = 1;
    for (int i = 0; i < 4; ++i) frame(150, 320);
    ASSERT_TRUE(toolTipShowing());
    ASSERT_NE(t->block, nullptr);
    EXPECT_EQ(t->block->layoutWidth, 392);
}

TEST_F(ToolTips, ATooltipOfAClosingWindowNeverQualifies) {
    windowSetMode(kWdwMap, kWdwOpen);
    ToolTip* t = tip(100, 300, 300, 340, "Veraviri", kWdwMap);
    WindowState* w = windowState(kWdwMap);
    w->displayRect[0] = -1, w->displayRect[1] = -1, w->displayRect[2] = -1, w->displayRect[3] = -1;
    // Shows first that the tip qualifies while its window is open, so that the later result is
    // down to the window's mode.
    frame(150, 320);
    EXPECT_EQ(toolTipCurrent(), t);
    windowSetMode(kWdwMap, kWdwShrinking);
    // Clears the tip picked above, so that the frames below have to choose again. The registry is
    // emptied too, hence the second addToolTip.
    toolTipsResetForTests();
    addToolTip(t);
    tip(0, 0, 10, 10, "Elsewhere");
    for (int i = 0; i < 70; ++i) frame(150, 320);
    EXPECT_FALSE(toolTipShowing());
    // This only unregisters: t stays in made_ and is freed in TearDown.
    removeToolTip(t);
    // The name is matched against the text without regard to case.
    freeToolTipsByName("elsewhere");
    made_.pop_back();  // freed by name
    EXPECT_EQ(toolTipCount(), 0);
}

TEST_F(ToolTips, AClippedAreaIsDeadAndShowNowSkipsTheWait) {
    UIBox clip{0, 0, 50, 50};
    clipperPush(&clip);
    // The clip matters while the area is being set, which happens inside tip(). Nothing of the
    // area lies within 0 to 50, so no live area is stored.
    ToolTip* t = tip(100, 300, 300, 340, "Veraviri");
    clipperPop();
    EXPECT_EQ(t->area[0] + t->area[1] + t->area[2] + t->area[3], 0);
    const float area[4] = {100, 300, 300, 340};
    showToolTipNow(t, area, "Veraviri", MENU_GAME, 0);
    EXPECT_TRUE(toolTipShowing());
    spriteListReset();
    frame(150, 320);
    EXPECT_GT(spriteListCount(), 0);
}

// ---- The help bubble

TEST_F(ToolTips, TheBubbleOpensOnAClickAndClosesOnTheNext) {
    art("tooltip", 20, 20);
    // One frame with the icon at 200, 200. The result is 0 while the bubble is closed and above 0
    // while it is open.
    auto draw = [&](int mx, int my, bool click) {
        std::vector<MouseEvent> events;
        if (click) events.push_back(widgettest::leftEvent(mx, my, kMouseClick));
        widgettest::mouseFrame(mx, my, events);
        return drawTooltipFrameStd(&bubble_, 200, 200, 10, 1, "Veraviri", nullptr, 0);
    };
    EXPECT_EQ(draw(0, 0, false), 0);
    ASSERT_NE(bubble_, nullptr);
    EXPECT_GT(draw(200, 200, true), 0) << "the opening click does not close it";
    EXPECT_EQ(bubble_->open, 1);
    EXPECT_GT(draw(600, 600, false), 0);
    draw(600, 600, true);
    EXPECT_EQ(bubble_->open, 0) << "a click anywhere closes it";
    draw(200, 200, true);
    ASSERT_EQ(bubble_->open, 1);
    draw(200, 200, true);
    EXPECT_EQ(bubble_->open, 0) << "a click on the icon toggles it closed";
    EXPECT_EQ(drawTooltipFrameStd(&bubble_, 200, 200, 10, 1, nullptr, nullptr, 0), 0);
}

TEST_F(ToolTips, TheBubbleOpensLeftNearTheRightEdgeAndAboveNearTheBottom) {
    art("tooltip", 20, 20);
    art("MessageWindow_corner", 16, 16);
    art("MessageWindow_frame_corner", 16, 16);
    struct Case {
        float x, y;
        bool left, above;
    } cases[] = {{200, 200, false, false}, {1000, 200, true, false}, {200, 700, false, true}};
    for (const Case& c : cases) {
        // A fresh state starts closed, so the single click opens it in each case; a state left
        // open would be closed by that click.
        helpBubbleStateFree(bubble_);
        bubble_ = nullptr;
        widgettest::mouseFrame(int(c.x), int(c.y), {widgettest::leftEvent(int(c.x), int(c.y), kMouseClick)});
        drawTooltipFrameStd(&bubble_, c.x, c.y, 10, 1, "Veraviri", nullptr, 0);
        const std::vector<Drawn> list = drawn();
        const Drawn* corner = findDrawn(list, "MessageWindow_corner");
        ASSERT_NE(corner, nullptr);
        EXPECT_EQ(corner->x < c.x - 200, c.left) << c.x;
        EXPECT_EQ(corner->y < c.y - 30, c.above) << c.y;
        // The exact place is checked only on a side that is not flipped: for 200 the corner sits
        // at 180.
        if (!c.left) {
            EXPECT_FLOAT_EQ(corner->x, c.x - 10 - 10) << c.x;
        }
        if (!c.above) {
            EXPECT_FLOAT_EQ(corner->y, c.y - 10 - 10) << c.y;
        }
    }
    // An icon outside its bounds closes the bubble.
    const CBox bounds{0, 0, 100, 100};
    // The bubble is still open from the last case and this frame has no click, so only the bounds
    // can close it.
    widgettest::mouseFrame(0, 0);
    drawTooltipFrameStd(&bubble_, 200, 700, 10, 1, "Veraviri", &bounds, 0);
    EXPECT_EQ(bubble_->open, 0);
}

TEST_F(ToolTips, TheMessageFrameRunsFromTheOuterColourToTheCentre) {
    art("MessageWindow_corner", 16, 16);
    art("MessageWindow_frame_corner", 16, 16);
    widgettest::mouseFrame(0, 0);
    drawMessageWindowFrame(0x102030ffu, 0x405060ffu, 100, 100, 10, 200, 100, 1, 0xffffffffu);
    int halves = 0;
    for (const Drawn& d : drawn()) {
        if (d.name != "white" || d.w < 50) continue;
        const bool leftHalf = d.rgba[0] == 0x102030ffu && d.rgba[1] == 0x405060ffu;
        const bool rightHalf = d.rgba[0] == 0x405060ffu && d.rgba[1] == 0x102030ffu;
        EXPECT_TRUE(leftHalf || rightHalf) << d.x;
        // The frame starts at 100 and is 200 wide, so the right halves begin at 200; 199.9 leaves
        // room for rounding.
        EXPECT_EQ(leftHalf, d.x < 199.9f) << d.x;
        ++halves;
    }
    EXPECT_EQ(halves, 6) << "two halves on each of the three rows";
}

}  // namespace
