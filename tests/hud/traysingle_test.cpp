// The detached single trays: "showNewTray" through the command layer, the tray number's 4-bit
// fields and their cycling with the trays sent, the edge folds that keep all ten slots on
// screen, the context menu's sizes, the keypad tray tied to the layout switch, window 88
// closing itself, a control-click on a detached slot setting the default power, and the
// selector's number.
#include "hud/traysingle.h"

#include "app/cmdgame.h"
#include "app/cmdparse.h"
#include "app/subsystems.h"
#include "app/input.h"
#include "../ui/glyphtexts.h"
#include "hudfixture.h"
#include "protocol/mapcmds.h"
#include "protocol/playercmds.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"
#include "widgets/uitooltip.h"

#include <gmock/gmock.h>

using namespace hudtest;

namespace {

// Gives every test a fixed 1024 by 768 render target and a freshly laid out set of windows, since
// folding depends on the screen size.
class TraySingle : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // The old state is kept whole and only one hook is replaced in the copy, so the other
        // hooks work as before and TearDown can put everything back.
        saved = uiLowerState();
        UiLowerState lower = saved;
        lower.renderTargetSize = [](int* w, int* h) {
            *w = 1024;
            *h = 768;
            return true;
        };
        uiSetLowerState(lower);
        // Must follow uiSetLowerState so that the windows are laid out for the fixed screen size.
        windowInitAll(true);
        int w = 0, h = 0;
        // The size is read back from the window layer, so the tests use the same numbers as the
        // windows do.
        windowScreenSize(&w, &h);
        sw = w;
        sh = h;
    }
    void TearDown() override {
        // Mouse events and tool tips outlive a test, so they are reset here before the hooks and
        // the base fixture go.
        mouseResetForTests();
        toolTipsResetForTests();
        uiSetLowerState(saved);
        HudTest::TearDown();
    }
    // A window told to open may still be growing, so both modes count as open.
    static bool opening(int id) {
        const int m = windowGetMode(id);
        return m == kWdwOpen || m == kWdwGrowing;
    }
    int sw = 0, sh = 0;
    UiLowerState saved;
    // A member is built before SetUp and destroyed after TearDown, so it spans everything SetUp
    // changes.
    hudtest::KeptWindowLayout layout_;  // windowInitAll above lays every window out
};

TEST_F(TraySingle, ShowNewTrayThroughTheCommandOpensInIdOrder) {
    // The program, the game commands and the player handlers are set up before the first cmdParse,
    // which needs the command and its handler in place.
    appInstallProgram();
    cmdGameInit();
    playerCmdsInstallHandlers();
    EXPECT_EQ(windowState(kWdwTray1)->drawFunction, &traySingleWindow);
    EXPECT_EQ(windowState(kWdwRazerTray)->drawFunction, &traySingleWindowC);
    EXPECT_EQ(windowState(kWdwTraySingleB)->drawFunction, &traySingleWindowB);
    // All eight are closed first, because windowInitAll may have left some open and each command
    // opens the first closed one.
    for (int id = kWdwTray1; id <= kWdwTray8; ++id) windowSetMode(id, kWdwClosed);
    cmdParse("showNewTray", 0, 0);
    EXPECT_TRUE(opening(kWdwTray1));
    EXPECT_FALSE(opening(kWdwTray1 + 1));
    cmdParse("showNewTray", 0, 0);
    EXPECT_TRUE(opening(kWdwTray1 + 1));
    // Two are open already, so six more commands open the rest.
    for (int i = 0; i < 6; ++i) cmdParse("showNewTray", 0, 0);
    for (int id = kWdwTray1; id <= kWdwTray8; ++id) EXPECT_TRUE(opening(id)) << id;
    // The modes are compared one by one, since a ninth command must neither close a window nor
    // restart its growing.
    int modes[kTraySingleWindows];
    for (int i = 0; i < kTraySingleWindows; ++i) modes[i] = windowGetMode(kWdwTray1 + i);
    cmdParse("showNewTray", 0, 0);
    for (int i = 0; i < kTraySingleWindows; ++i) EXPECT_EQ(windowGetMode(kWdwTray1 + i), modes[i]) << "all eight open";
}

TEST_F(TraySingle, CyclingStoresTheWindowsFieldAndSendsTheTrays) {
    received();
    Tray* t = me->pl->tray;
    // Each window has 4 bits, the lowest for "tray1". In 0x12345678 the first window reads 8 and
    // the third, at bits 8 to 11, reads 6.
    t->singleTrays = 0x12345678u;
    EXPECT_EQ(traySingleTrayNumber(kWdwTray1), 8);
    EXPECT_EQ(traySingleTrayNumber(kWdwTray1 + 2), 6);
    t->singleTrays = 0x00000800u;  // "tray3" shows tray 8 (the ninth)
    traySingleCycle(traySingleTrayNumber(kWdwTray1 + 2), kWdwTray1 + 2, me, true);
    EXPECT_EQ(t->singleTrays, 0u) << "8 forward is 0, the other fields kept";
    // Only the command id is compared. It shows that the change of a detached tray sends the whole
    // tray set.
    EXPECT_EQ(takeSent().substr(0, cmdId(CLIENTINP_RECEIVE_TRAYS).size()), cmdId(CLIENTINP_RECEIVE_TRAYS));
    // The top field is set to F so that a carry or a wrong mask would show: stepping the second
    // window back from 0 writes 8 at bits 4 to 7 and must leave the F alone.
    t->singleTrays = 0xF0000000u;
    traySingleCycle(0, kWdwTray1 + 1, me, false);
    EXPECT_EQ(t->singleTrays, 0xF0000080u) << "0 backward is 8";
    // The keypad window has no field in the packed word. It takes its tray from an extra row of
    // curTray, so cycling it leaves singleTrays as it was.
    t->curTray[kTrayRowExtra] = 3;
    EXPECT_EQ(traySingleTrayNumber(kWdwRazerTray), 3);
    traySingleCycle(3, kWdwRazerTray, me, true);
    EXPECT_EQ(t->curTray[kTrayRowExtra], 4);
    EXPECT_EQ(t->singleTrays, 0xF0000080u);
    // The last two cycles' output was not taken with takeSent, so the input packet is dropped
    // here.
    commFreeInputPacket();
}

// Every cell of the layout lies inside its box and on the screen, and no two coincide.
void expectCellsShown(const TraySingleLayout& l, int count, int sw, int sh, const char* what) {
    float cx[11], cy[11];
    // Fills in cell centres at scale 1. A cell is 40 wide, so its edges lie 20 to each side of the
    // centre.
    traySingleCells(l, 1, count, cx, cy);
    for (int i = 0; i < count; ++i) {
        // The small tolerance absorbs float rounding against the box. The checks against the
        // screen edges are exact.
        EXPECT_GE(cx[i] - 20, l.x - 0.01f) << what << " cell " << i;
        EXPECT_LE(cx[i] + 20, l.x + l.w + 0.01f) << what << " cell " << i;
        EXPECT_GE(cy[i] - 20, l.y - 0.01f) << what << " cell " << i;
        EXPECT_LE(cy[i] + 20, l.y + l.h + 0.01f) << what << " cell " << i;
        EXPECT_GE(cx[i] - 20, 0) << what;
        EXPECT_LE(cx[i] + 20, sw) << what;
        EXPECT_GE(cy[i] - 20, 0) << what;
        EXPECT_LE(cy[i] + 20, sh) << what;
        // Comparing with the earlier cells covers every pair once. A folded cell placed on top of
        // another would hide a slot.
        for (int j = 0; j < i; ++j) EXPECT_FALSE(cx[i] == cx[j] && cy[i] == cy[j]) << what << " " << i << " " << j;
    }
}

TEST_F(TraySingle, WindowsPastAnEdgeFoldTheirHiddenCells) {
    const float W = float(sw), H = float(sh);
    // Cells are 40 wide after a margin of 5, and one that is not wholly on screen is folded. At x
    // = -225 cell i starts at -220 + 40 * i, so cells 0 to 5 are hidden and 6 fold. At W - 200
    // cell i ends at W - 155 + 40 * i, so four stay and 7 fold. The arrangement tells which screen
    // corner is nearer: 2 top left, 3 bottom left, 1 top right, 0 bottom right, and -1 when
    // nothing folds.
    const struct {
        const char* what;
        float x, y, w, h;
        int arrangement, folded;
    } cases[] = {
        {"on screen", 100, 100, 450, 50, -1, 0},
        {"half off the left, upper half", -225, 100, 450, 50, 2, 6},
        {"half off the left, lower half", -225, H - 100, 450, 50, 3, 6},
        {"off the right, upper half", W - 200, 100, 450, 50, 1, 7},
        {"off the right, lower half", W - 200, H - 100, 450, 50, 0, 7},
        {"column off the top, left half", 100, -200, 50, 450, 2, 5},
        {"column off the top, right half", W - 100, -200, 50, 450, 1, 5},
        {"column off the bottom, left half", 100, H - 300, 50, 450, 3, 4},
        {"column off the bottom, right half", W - 100, H - 300, 50, 450, 0, 4},
        {"far off: at most ten", -2000, 100, 450, 50, 2, 10},
    };
    for (const auto& c : cases) {
        const TraySingleLayout l = traySingleLayout(c.x, c.y, c.w, c.h, 1, sw, sh);
        EXPECT_EQ(l.arrangement, c.arrangement) << c.what;
        EXPECT_EQ(l.folded, c.folded) << c.what;
        // At -2000 all eleven cells are off screen, yet at most ten fold, so one cell remains
        // outside and the check would fail there.
        if (c.folded < 10) expectCellsShown(l, 11, sw, sh, c.what);
    }
}

TEST_F(TraySingle, PlainShapesWrapAtTheRightEdge) {
    // The eleven cells are the selector and ten slots. Size 0 is a single column and size 5 a
    // single row.
    const struct {
        int size;
        int columns;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 6}, {5, 11}};
    for (const auto& c : cases) {
        float w = 0, h = 0;
        traySingleSize(c.size, &w, &h);
        const TraySingleLayout l = traySingleLayout(100, 100, w, h, 1, sw, sh);
        // At (100, 100) every size fits the screen, so nothing may fold. A folded layout would
        // make the column count below meaningless.
        ASSERT_EQ(l.arrangement, -1) << c.size;
        float cx[11], cy[11];
        traySingleCells(l, 1, 11, cx, cy);
        // Counts the leading cells on the same line as the first, which is the width of the first
        // row before it wraps.
        int columns = 1;
        while (columns < 11 && cy[columns] == cy[0]) ++columns;
        EXPECT_EQ(columns, c.columns) << "size " << c.size;
        // The window's 100, the margin of 5 and half a cell of 20 make 125.
        EXPECT_FLOAT_EQ(cx[0], 125);
        EXPECT_FLOAT_EQ(cy[0], 125);
    }
}

TEST_F(TraySingle, MenuSizesKeepThePositionAndCloseToggles) {
    windowSetMode(kWdwTray1 + 4, kWdwOpen);
    WindowState* ws = windowState(kWdwTray1 + 4);
    const int x = ws->base.x, y = ws->base.y;
    traySingleMenuAction(kWdwTray1 + 4, 0);  // "CMTraySize1x12"
    EXPECT_EQ(ws->base.width, 50);
    EXPECT_EQ(ws->base.height, 450);
    EXPECT_EQ(ws->base.x, x);
    EXPECT_EQ(ws->base.y, y);
    // -1 is the close entry. It starts the shrinking and does not close the window at once, so
    // choosing it again meets a window still shrinking and turns it round.
    traySingleMenuAction(kWdwTray1 + 4, -1);
    EXPECT_EQ(windowGetMode(kWdwTray1 + 4), kWdwShrinking);
    traySingleMenuAction(kWdwTray1 + 4, -1);
    EXPECT_EQ(windowGetMode(kWdwTray1 + 4), kWdwGrowing) << "a shrinking window is opened again";
}

TEST_F(TraySingle, TheKeypadTrayFollowsTheSwitchAndWindow88ClosesItself) {
    windowSetMode(kWdwRazerTray, kWdwOpen);  // as a saved layout may leave it
    // The keypad tray may stay open only while the layout is switched. The test means nothing
    // unless the switch is off.
    ASSERT_FALSE(trayLayoutSwitched());
    // The window functions take no argument and act on the current window, so it has to be set
    // before each is called.
    windowSetCurrent(kWdwRazerTray);
    traySingleWindowC();
    EXPECT_EQ(windowGetMode(kWdwRazerTray), kWdwShrinking);
    windowSetMode(kWdwTraySingleB, kWdwOpen);
    windowSetCurrent(kWdwTraySingleB);
    traySingleWindowB();
    EXPECT_EQ(windowGetMode(kWdwTraySingleB), kWdwShrinking);
    // A second call in the same state shows that the function closes the window and does not
    // toggle it. A toggle would turn shrinking into growing, as the menu's close entry does.
    traySingleWindowB();
    EXPECT_EQ(windowGetMode(kWdwTraySingleB), kWdwShrinking) << "a shrinking window is left alone";
}

TEST_F(TraySingle, ControlClickOnADetachedSlotSetsTheDefaultPower) {
    received();
    addPower("Saroveth", kPowerType_Click, kTargetType_Foe);
    me->pl->tray->singleTrays = 1;  // "tray1" shows tray 1
    // Row 1 of the main window held but not sticky: were the tray number taken for a row, the
    // click would fire instead.
    trayModel().heldFlags = 2;
    trayModel().stickyFlags = 1;
    trayobj_InitPower(slotOf(1, 2, true), 0, 0, 0);
    windowSetMode(kWdwTray1, kWdwOpen);
    windowSetDims(kWdwTray1, 100, 100, 450, 50);
    float x = 0, y = 0, z = 0, w = 0, h = 0, s = 1;
    // The position and scale are read back, because the cells must be worked out from the same
    // numbers the window uses when it is drawn.
    ASSERT_TRUE(windowGetDims(kWdwTray1, &x, &y, &z, &w, &h, &s, nullptr, nullptr));
    float cx[11], cy[11];
    traySingleCells(traySingleLayout(x, y, w, h, s, sw, sh), s, 11, cx, cy);
    // Cell 0 is the selector, so slot n sits in cell n + 1 and slot 2 is cell 3.
    const int mx = int(cx[3]), my = int(cy[3]);  // slot 2 follows the selector
    const MouseEvent click = {mx, my, 0, kMouseClick, 0, 0};
    mouseSetFrameForTests(&click, 1, mx, my);
    // Control has to be down before the window function runs, since that one call both draws the
    // slots and handles the click.
    inpKeyEvent(INP_LCONTROL, 1, 0, 0, 0);
    windowSetCurrent(kWdwTray1);
    traySingleWindow();
    inpKeyEvent(INP_LCONTROL, 0, 0, 0, 0);
    // The key is released and the input cleared, so that control does not stay down for later
    // tests.
    inpClear();
    // The slot is looked up in tray 1, the number held in singleTrays, which shows that the click
    // acted on the tray and not on a row.
    EXPECT_TRUE(trayIsDefaultPower(traySlotGet(me, kTrayKind_Main, 1, 2)));
}

TEST_F(TraySingle, TheSelectorShowsTheTraysNumber) {
    me->pl->tray->singleTrays = 9;  // "tray1" shows the tenth tray
    windowSetMode(kWdwTray1, kWdwOpen);
    windowSetDims(kWdwTray1, 100, 100, 450, 50);
    // Has to exist before the window is drawn, as it collects the texts that are drawn from then
    // on.
    uitest::GlyphTexts glyphs;
    windowSetCurrent(kWdwTray1);
    traySingleWindow();
    const std::vector<std::string> drawn = glyphs.take();
    // Trays are stored from 0 and shown from 1, so 9 appears as "10".
    EXPECT_THAT(drawn, testing::Contains(std::string("10")));
    // A raw "%d" would mean that the number's format was drawn without being filled in.
    EXPECT_THAT(drawn, testing::Not(testing::Contains(std::string("%d"))));
}

}  // namespace
