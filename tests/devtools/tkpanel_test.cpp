// The editor panel windows: slots and ids, layout and scrolling, branches, focus, and the
// element kinds' values, clamps and layout.
#include "devtools/devfixture.h"
#include "devtools/editstate.h"
#include "devtools/install.h"
#include "devtools/tkelem.h"
#include "devtools/tkinstall.h"
#include "devtools/tklist.h"
#include "devtools/tkpanel.h"
#include "renderer/twedit.h"
#include "ui/uitoolkit.h"
#include "ui/uiwindows.h"
#include "hud/statuswindow.h"
#include "widgets/install.h"
#include "app/services.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Draws panels without a screen: a test sets the mouse and keys_, calls draw() once per frame, and
// looks at the slots and elements afterwards. Handles count from 1 and slots from 0, hence the
// many h - 1.
class Panels : public devtest::DevFixture {
protected:
    void SetUp() override {
        DevFixture::SetUp();
        // Has to come before the two installs, which overwrite the table that TearDown restores.
        savedToolkit_ = uiToolkitServices();
        // The real installs of the widgets and the HUD fill the toolkit's table.
        widgetsInstallToolkit();
        statusWindowInstall();
        windowsResetForTests();
        windowInitAll(true);
        editorUIResetForTests();
        editToolkitSetHooks({});
        keys_ = EditorUIKeys{};
        // The panel code keeps this pointer into the fixture, so TearDown sets it to null before
        // the fixture object goes away.
        editorUISetKeysForTests(&keys_);
        rest();
    }
    void TearDown() override {
        editorUIResetForTests();
        editorUISetKeysForTests(nullptr);
        windowsResetForTests();
        uiSetToolkitServices(savedToolkit_);
        DevFixture::TearDown();
    }
    // A frame without mouse events, by default in a far corner away from the panels. Clearing
    // uiMouseCaptured starts the frame with the mouse unclaimed; a claim left from the last frame
    // would make the elements ignore it.
    static void rest(int x = 1010, int y = 760) {
        mouseSetFrameForTests(nullptr, 0, x, y);
        uiMouseCaptured = 0;
    }
    // A whole click in one event, leaving no button held for the next frame.
    static void click(int x, int y) {
        MouseEvent e{};
        e.x = x;
        e.y = y;
        e.left = kMouseClick;
        mouseSetFrameForTests(&e, 1, x, y);
        uiMouseCaptured = 0;
    }
    // Unlike click(), this also marks the button as held, so a drag goes on over later frames. The
    // test has to release it, because the held state is not part of the fixture.
    static void press(int x, int y) {
        MouseEvent e{};
        e.x = x;
        e.y = y;
        e.left = kMouseDown;
        mouseSetFrameForTests(&e, 1, x, y);
        mouseSetHeldForTests(kMouseButtonLeft, true);
        uiMouseCaptured = 0;
    }
    // One panel draw of the window, as the window manager runs it.
    int draw(int handle) {
        editorUISetKeysForTests(&keys_);
        // editorPanelWindow takes no argument and finds its slot through the current window, so
        // this must be set before each call.
        windowSetCurrent(editorUIWindowId(handle - 1));
        return editorPanelWindow();
    }
    static float height(int handle) {
        float w = 0, h = 0;
        editorUIWindowGetSize(handle, &w, &h);
        return h;
    }
    EditorUIKeys keys_;
    UiToolkitServices savedToolkit_;
};

TEST_F(Panels, TenSlotsOnTheirWindowIdsAndTheEleventhIsRefused) {
    std::vector<int> handles;
    for (int i = 0; i < kEditorUIWindowCount; ++i) handles.push_back(editorUIWindowCreate(i ? "" : "Veraviri"));
    EXPECT_EQ(handles.front(), 1);
    EXPECT_EQ(handles.back(), 10);
    EXPECT_EQ(editorUIWindowCreate("one more"), 0);
    // The ids come in two runs, 65 to 69 and 73 to 77, so an id cannot be had by adding the index
    // to 65: slot 5 is window 73.
    const int ids[] = {65, 66, 67, 68, 69, 73, 74, 75, 76, 77};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(editorUIWindowId(i), ids[i]);
        EXPECT_EQ(windowGetMode(ids[i]), kWdwOpen);
    }
    EXPECT_EQ(editorUIWindowId(10), 0);
    EXPECT_EQ(editorUIWindowIndex(74), 6);
    EXPECT_EQ(editorUIWindowIndex(65), 0);
    // Window 70 lies in the gap between the runs and gives 0, the same answer as window 65. A 0
    // therefore does not prove that the id belongs to a panel.
    EXPECT_EQ(editorUIWindowIndex(70), 0);
    EXPECT_STREQ(windowState(65)->title, "Veraviri");

    // Handle 4 is slot 3, whose window is 68.
    const int a = editorUIAddSpacer(4, 1);
    editorUIWindowDestroy(4);
    EXPECT_EQ(windowGetMode(68), kWdwClosed);
    EXPECT_EQ(editorUIElementFromId(a), nullptr) << "a destroyed element's id finds nothing";
    EXPECT_EQ(editorUIAddSpacer(4, 1), -1) << "a free slot's handle";
    EXPECT_EQ(editorUIWindowCreate(""), 4) << "the lowest free slot";
    // The new window sits in the same slot as the destroyed one. Were element ids reused, an id
    // kept from the old window would now find an element of the new one.
    const int b = editorUIAddSpacer(4, 1);
    EXPECT_GT(b, a) << "ids are never reused";
    EXPECT_EQ(editorUIAddSpacer(0, 1), -1);
    EXPECT_EQ(editorUIAddSpacer(11, 1), -1);
    EXPECT_EQ(editorUIBeginBranch(11, nullptr, false, nullptr), -1);
}

TEST_F(Panels, AScrollBarOnlyAbove600) {
    // A row is 20 pixels and the window adds 20 more. No extra row gives 580 + 20 = 600, which
    // still fits; one row less gives 580; a sixteenth of a row gives 601.25, which brings the bar
    // and holds the height at 600.
    struct Case {
        double extraRows;  // beside 29 rows, 580 pixels
        bool bar;
        float height;
    } cases[] = {{0, false, 600}, {-1, false, 580}, {0.0625, true, 600}};
    for (const Case& c : cases) {
        const int h = editorUIWindowCreate("");
        editorUIAddSpacer(h, 29);
        // A negative spacer takes height away again, so -1 leaves 28 rows.
        editorUIAddSpacer(h, c.extraRows);
        draw(h);
        EXPECT_EQ(editorUISlot(h - 1)->scrolled, c.bar) << c.extraRows;
        EXPECT_FLOAT_EQ(height(h), c.height) << c.extraRows;
        editorUIWindowDestroy(h);
    }
}

// Count how often each page's hook has run. They are globals because the hooks capture nothing.
int g_drawnA = 0, g_drawnB = 0;

TEST_F(Panels, ACheckBoxWithTwoBranchesSwitchesPagesAndHeightInOneFrame) {
    const int h = editorUIWindowCreate("");
    static int value = 0;
    // The initialiser of a static runs only once per program, so the value is set again for a
    // repeated run. It is static because the check box keeps its address.
    value = 0;
    const int box = editorUIAddCheckbox(h, &value, nullptr, "Veraviri");
    // The first branch belongs to value 0 and the second to value 1, so the order in which the
    // branches are begun matters. Whatever is added before editorUIEndBranch goes into the open
    // branch.
    editorUIBeginBranch(h, &editorUIBranchSelected, false, nullptr);
    editorUIAddFrameHook(h, [](int) { ++g_drawnA; });
    editorUIAddSpacer(h, 1);
    editorUIEndBranch(h);
    editorUIBeginBranch(h, &editorUIBranchSelected, true, nullptr);
    editorUIAddFrameHook(h, [](int) { ++g_drawnB; });
    editorUIAddSpacer(h, 5);
    editorUIEndBranch(h);
    ASSERT_EQ(editorUIElementFromId(box)->branches.size(), 2u);
    g_drawnA = g_drawnB = 0;
    draw(h);
    EXPECT_EQ(g_drawnA, 1);
    EXPECT_EQ(g_drawnB, 0);
    // The check box's row, the one-row page and the window's own 20: 60 pixels. The hidden page
    // adds nothing.
    EXPECT_FLOAT_EQ(height(h), 20 + 20 + 20);
    value = 1;
    draw(h);
    // Still 1: the page left behind was not drawn again in the frame that switched.
    EXPECT_EQ(g_drawnA, 1);
    EXPECT_EQ(g_drawnB, 1);
    EXPECT_FLOAT_EQ(height(h), 20 + 19 + 100 + 20) << "the framed page and its 19 pixels, this frame";
}

// Only some elements are stops for TAB. The check box between the two texts is not, so it is
// passed over in both directions.
TEST_F(Panels, TabWrapsBothWaysAndEscapeDropsTheFocus) {
    const int h = editorUIWindowCreate("");
    const int first = editorUIAddStaticText(h, "one");
    static int box = 0;
    editorUIAddCheckbox(h, &box, nullptr, "not a stop");
    const int last = editorUIAddStaticText(h, "two");
    // Starts on the last stop, so the first TAB already has to wrap round.
    editorUIElementFromId(last)->focused = true;
    keys_.tabPressed = true;
    draw(h);
    EXPECT_TRUE(editorUIElementFromId(first)->focused);
    EXPECT_FALSE(editorUIElementFromId(last)->focused);
    // tabPressed is still set from before, so this draw is Shift+TAB.
    keys_.shiftHeld = true;
    draw(h);
    EXPECT_TRUE(editorUIElementFromId(last)->focused) << "Shift+TAB from the first to the last";
    keys_ = EditorUIKeys{};
    keys_.escapeHeld = true;
    draw(h);
    EXPECT_FALSE(editorUIElementFromId(last)->focused);
    EXPECT_FALSE(editorUIElementFromId(first)->focused);
}

TEST_F(Panels, ClosingThroughTheWindowManagerDestroysOnTheNextDraw) {
    static int closed = 0;
    closed = 0;
    const int a = editorUIWindowCreate("");
    const int b = editorUIWindowCreate("");
    editorUIWindowSetCloseCallback(a, [] { ++closed; });
    // Closes the window without telling the panel code, which notices on a later draw of any
    // panel; here that is b's.
    windowSetMode(editorUIWindowId(a - 1), kWdwClosed);
    draw(b);
    // The second draw shows that the callback runs once and not on every frame after the closing.
    draw(b);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(editorUISlot(a - 1)->inUse);
    editorUIWindowSetHidden(b, true);
    // The return value 1 is how the window procedure ends early for a hidden slot.
    EXPECT_EQ(draw(b), 1) << "a hidden slot";
    // Closing only marks the slot. It is freed by the next draw that is not skipped, so b is shown
    // again first.
    editorUIWindowClose(b);
    editorUIWindowSetHidden(b, false);
    draw(b);
    EXPECT_FALSE(editorUISlot(b - 1)->inUse) << "closed at the end of its draw";
}

TEST_F(Panels, SlidersKeepARangeAndTicksBelowTen) {
    const int h = editorUIWindowCreate("");
    static float v = 5, w = 0, x = 0;
    const int flat = editorUIAddSlider(h, &v, 5, 5, false, nullptr, "flat");
    const int nine = editorUIAddSlider(h, &w, 0, 9, true, nullptr, "nine");
    const int ten = editorUIAddSlider(h, &x, 0, 10, true, nullptr, "ten");
    float lo = 0, hi = 0;
    ASSERT_TRUE(editorUISliderRange(flat, &lo, &hi));
    EXPECT_FLOAT_EQ(lo, 5);
    // A range whose ends are equal is widened by 0.001, so it keeps a length on which a position
    // can be worked out.
    EXPECT_FLOAT_EQ(hi, 5.001f);
    draw(h);
    EXPECT_FLOAT_EQ(v, 5) << "drawn and still in range";
    // An integer range from 0 to 9 has ten values and so ten ticks. From a span of 10 upwards
    // there are none.
    EXPECT_EQ(editorUISliderTicks(nine), 10) << "one per integer 0..9";
    EXPECT_EQ(editorUISliderTicks(ten), 0);
}

TEST_F(Panels, CombosResetABadIndexAndTypeAheadFindsTheFirstMatch) {
    const int h = editorUIWindowCreate("");
    // The list has five items, 0 to 4, so 12 is out of range and is reset in the caller's own
    // variable, not just in the display.
    static int stored = 12;
    stored = 12;
    const int id = editorUIAddCombo(h, &stored, "Wall", nullptr, {"Bridge", "Brick", "Stone", "Tile", "Wood"});
    EXPECT_EQ(stored, 0) << "written back";
    std::string buffer;
    // Neither an item nor the usual "none", so a call that leaves it unwritten shows.
    int index = -2;
    editorUIElementFromId(id)->focused = true;  // the list is open
    // Each draw takes the characters typed in that frame and adds them to the buffer. "br" and
    // "bri" fit both Bridge and Brick, and the first in the list wins; only "bric" leaves Brick
    // alone.
    keys_.typed = "b";
    draw(h);
    keys_.typed = "r";
    draw(h);
    editorUIComboTypeAhead(id, &buffer, &index);
    EXPECT_EQ(buffer, "br");
    EXPECT_EQ(index, 0) << "Bridge comes first";
    keys_.typed = "i";
    draw(h);
    editorUIComboTypeAhead(id, &buffer, &index);
    EXPECT_EQ(index, 0);
    keys_.typed = "c";
    draw(h);
    editorUIComboTypeAhead(id, &buffer, &index);
    EXPECT_EQ(buffer, "bric");
    EXPECT_EQ(index, 1) << "Brick";
    keys_.typed = "z";
    draw(h);
    editorUIComboTypeAhead(id, &buffer, &index);
    EXPECT_EQ(buffer, "") << "no match empties the buffer";
    keys_.typed.clear();
    // The buffer was emptied by the 'z', but the item last found is kept, so Enter still stores
    // Brick's index 1.
    keys_.enterHeld = true;
    draw(h);
    EXPECT_EQ(stored, 1) << "Enter takes the type-ahead item";
    EXPECT_FALSE(editorUIElementFromId(id)->focused);
}

TEST_F(Panels, TheOtherEntryShowsItsFieldOnlyWhileChosen) {
    const int h = editorUIWindowCreate("");
    static char text[32];
    const int id = editorUIAddComboWithOther(h, text, sizeof text, "Door", {"SpawnLocation", "OpenDoor"});
    // An empty text takes the first item, so the combo starts on a real choice.
    EXPECT_STREQ(text, "SpawnLocation");
    EditorUIElement* combo = editorUIElementFromId(id);
    ASSERT_EQ(combo->branches.size(), 1u);
    const int branch = combo->branches[0]->id;
    // The branch's test works from the text alone. There is no separate "other" flag that could
    // fall out of step when the text is changed elsewhere, as the direct strcpy calls below do.
    EXPECT_FALSE(combo->branches[0]->test(branch));
    std::strcpy(text, "Veraviri gate");  // typed elsewhere: no item matches
    EXPECT_TRUE(combo->branches[0]->test(branch)) << "Other... is picked";
    editorUIComboPick(id, 1);
    EXPECT_STREQ(text, "OpenDoor") << "a normal item's text replaces the field's";
    EXPECT_FALSE(combo->branches[0]->test(branch));
    std::strcpy(text, "SpawnLocation");
    EXPECT_FALSE(combo->branches[0]->test(branch)) << "the item equal to the text is picked";
    // Handle 0 belongs to no window, so nothing is added and -1 comes back.
    const int other = editorUIAddComboWithOther(0, text, sizeof text, "bad", {});
    EXPECT_EQ(other, -1);
}

TEST_F(Panels, FlagBoxesLayOutInColumnsAndWrapBitsAt32) {
    const int h = editorUIWindowCreate("");
    static int mask = 0;
    mask = 0;
    std::vector<std::string> seven = {"a", "b", "c", "d", "e", "f", "g"};
    const int id = editorUIAddFlagBoxes(h, &mask, nullptr, seven);
    // A cell is its widest label and the box before it.
    auto cell = [](const std::vector<std::string>& labels) {
        // 25 pixels go to the box and the space around it. The widest label sets the width of
        // every cell, so the columns line up.
        int widest = 0;
        for (const std::string& l : labels) widest = std::max(widest, tkTextWidth(l.c_str(), 1));
        return widest + 25;
    };
    EditorUIWindowSlot* s = editorUISlot(h - 1);
    // Room for three cells after the 10 pixels that the layout keeps back. Seven boxes in three
    // columns need three rows, the last with one box.
    s->contentWidth = 3 * cell(seven) + 10;
    draw(h);
    int columns = 0, rows = 0;
    ASSERT_TRUE(editorUIFlagLayout(id, &columns, &rows));
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(rows, 3);

    std::vector<std::string> many;
    for (int i = 0; i < 33; ++i) many.push_back("f" + std::to_string(i));
    const int h2 = editorUIWindowCreate("");
    static int mask2 = 0;
    const int id2 = editorUIAddFlagBoxes(h2, &mask2, nullptr, many);
    editorUIWindowSetPos(h2, 100, 100);
    // Four columns: the 33rd box starts a row, no neighbour's label reaches into it.
    editorUISlot(h2 - 1)->contentWidth = 4 * cell(many) + 10;
    draw(h2);
    ASSERT_TRUE(editorUIFlagLayout(id2, &columns, &rows));
    ASSERT_EQ(columns, 4);
    float x = 0, y = 0;
    editorUIWindowGetPos(h2, &x, &y);
    // The 33rd box: its bit wraps to bit 0, where a shift by 32 would be undefined.
    const int i = 32, col = i % columns, row = i / columns;
    const float cx = x + float(col) * float(editorUISlot(h2 - 1)->contentWidth - 10) / float(columns);
    // Twelve pixels in lies on the box itself, and rows are 20 high.
    click(int(cx + 12), int(y + float(row) * 20 + 15));
    draw(h2);
    EXPECT_EQ(mask2, 1);
}

// Clicks over every part of each drawn cell, on its box's left edge, its box and its label's
// last pixel, toggle that cell's bit and no other; the widest label sits before a short one, and
// the content width leaves the cells their own width or a few pixels less.
TEST_F(Panels, AClickOnAFlagBoxsCellTogglesThatBoxAlone) {
    // Labels as wide as a cell next to much shorter ones: a hit area reaching too far would take
    // its neighbour's click, and one cut too short would miss the label's end.
    const std::vector<std::string> labels = {"Veraviri Quillo", "ab", "Ember", "Veraviri Quillo", "c", "Rose"};
    int widest = 0;
    for (const std::string& l : labels) widest = std::max(widest, tkTextWidth(l.c_str(), 1));
    ASSERT_GT(widest, 40) << "the labels need a face with widths";
    const int cell = widest + 25;
    // With 10 to spare the three cells have exactly their own width. With 4, the width left after
    // the margin is 3 * cell - 6, so each cell is 2 pixels narrower, and there must still be three
    // columns.
    for (const int spare : {10, 4}) {
        const int h = editorUIWindowCreate("");
        static int mask = 0;
        const int id = editorUIAddFlagBoxes(h, &mask, nullptr, labels);
        const int cw = 3 * cell + spare;
        editorUISlot(h - 1)->contentWidth = cw;
        draw(h);
        int columns = 0, rows = 0;
        ASSERT_TRUE(editorUIFlagLayout(id, &columns, &rows));
        ASSERT_EQ(columns, 3);
        for (int i = 0; i < int(labels.size()); ++i) {
            const int lw = tkTextWidth(labels[size_t(i)].c_str(), 1);
            // The left edge of the box, a point inside it, and the last pixel of this cell's own
            // label, which begins 25 pixels in.
            for (const int at : {11, 15, 25 + lw - 1}) {
                rest();
                draw(h);  // the window placed for its size
                float x = 0, y = 0;
                editorUIWindowGetPos(h, &x, &y);
                // Must match how the panel divides its width, including the margin of 10; integer
                // cell widths would drift away from the drawn ones.
                const float cx = x + float(i % columns) * float(cw - 10) / float(columns);
                // Starting from 0, one toggle leaves exactly 1 << i, so a second box reacting to
                // the same click would show as an extra bit.
                mask = 0;
                click(int(cx) + at, int(y) + (i / columns) * 20 + 15);
                draw(h);
                EXPECT_EQ(mask, 1 << i) << "cell " << i << " clicked " << at << " right of its start (spare " << spare
                                        << ")";
            }
        }
        editorUIWindowDestroy(h);
    }
}

TEST_F(Panels, ButtonsShareTheWidthAndIconStripsAreCapped) {
    // Three buttons of 90 take 270 of the 300 pixels; the other 30 are spacing.
    EXPECT_FLOAT_EQ(editorUIButtonWidth(300, 3), 90);
    // An icon of 40 takes 50 with its gap. Two ask for 100 and get it; five would ask for 250 and
    // are held at 150.
    struct Case {
        int icons;
        int width;
    } cases[] = {{2, 100}, {5, 150}};
    for (const Case& c : cases) {
        const int h = editorUIWindowCreate("");
        // Emptied first, so that the width found afterwards comes from the strip alone.
        editorUISlot(h - 1)->contentWidth = 0;
        editorUIAddIconButtons(h, 40, 40, std::vector<EditorUIIconDef>(size_t(c.icons)));
        EXPECT_EQ(editorUISlot(h - 1)->contentWidth, c.width) << c.icons;
        editorUIWindowDestroy(h);
    }
}

// A tree of three folders of (count) children each; the middle folder's count can change.
int g_middle = 2;
// The tree asks here for each node by its path: no entries for the root, one for a folder, two for
// a leaf. The return value is the number of children, 0 for a leaf. The name is written for
// everything but the root, and the 1024 relies on the caller's buffer being that large.
int treeChildren(char* name, const std::vector<int>& path) {
    if (path.empty()) return 3;
    if (path.size() == 1) {
        std::snprintf(name, 1024, "folder%d", path[0]);
        return path[0] == 1 ? g_middle : 2;
    }
    std::snprintf(name, 1024, "leaf%d", path[1]);
    return 0;
}

TEST_F(Panels, TreeSelectionsSurviveCollapsingButNotARefreshThatChangesTheCount) {
    const int h = editorUIWindowCreate("");
    g_middle = 2;
    // Folder 1, first leaf. Handing it in as the selection also opens folder 1, so five rows show:
    // three folders and two leaves.
    const std::vector<int> leaf = {1, 0};
    const int id = editorUIAddTree(h, &treeChildren, &leaf);
    // Room for two, so that a second selection would be counted rather than cut off.
    std::vector<int> got[2];
    EXPECT_EQ(editorUITreeGetSelection(id, got, 2), 1);
    EXPECT_EQ(got[0], leaf);
    std::vector<std::pair<int, std::string>> rows;
    editorUITreeRows(id, &rows);
    ASSERT_EQ(rows.size(), 5u);
    // The '-' marks an open folder. The number beside a row's text is its depth, 1 for a leaf.
    EXPECT_EQ(rows[1].second, "- folder1");
    EXPECT_EQ(rows[2], (std::pair<int, std::string>{1, "leaf0"}));
    editorUITreeClickRow(id, 1);  // collapse
    EXPECT_EQ(editorUITreeRows(id, nullptr), 3);
    EXPECT_EQ(editorUITreeGetSelection(id, got, 2), 1) << "collapsing keeps the selection";
    // The selection is a path of indices, which stays meaningful while the counts along it are the
    // same. Once folder 1 has three children instead of two, index 0 may mean another leaf, so the
    // selection is dropped.
    editorUITreeRefresh(id);
    EXPECT_EQ(editorUITreeGetSelection(id, got, 2), 1) << "no count changed";
    g_middle = 3;
    editorUITreeRefresh(id);
    EXPECT_EQ(editorUITreeGetSelection(id, got, 2), 0) << "the count above it changed";
    // A leaf click replaces the selection.
    editorUITreeClickRow(id, 0);
    editorUITreeRows(id, &rows);
    editorUITreeClickRow(id, 1);
    editorUITreeClickRow(id, 2);
    EXPECT_EQ(editorUITreeGetSelection(id, got, 2), 1);
    EXPECT_EQ(got[0], (std::vector<int>{0, 1}));
}

TEST_F(Panels, ChildCountsFromTheCallbackAreBounded) {
    const int h = editorUIWindowCreate("");
    // The count comes from a callback, so it cannot be relied on as a size; -5 is treated as 0.
    const int negative = editorUIAddTree(h, [](char*, const std::vector<int>&) { return -5; }, nullptr);
    EXPECT_EQ(editorUITreeRows(negative, nullptr), 0) << "a negative count is a leaf";
    const int huge = editorUIAddTree(
        h, [](char*, const std::vector<int>& p) { return p.empty() ? 2000000000 : 0; }, nullptr);
    // Two billion children are held at 65536, which bounds the memory and the time that one node
    // can take.
    EXPECT_EQ(editorUITreeRows(huge, nullptr), 65536);
}

TEST_F(Panels, DraggingTheHueBarPastEitherEndHoldsIt) {
    const int h = editorUIWindowCreate("");
    static float hue = 180;
    editorUIAddHueBar(h, &hue);
    float x = 0, y = 0;
    editorUIWindowGetPos(h, &x, &y);
    // Pressed inside the bar, which makes the bar the owner of the drag.
    press(int(x + 100), int(y + 20));
    draw(h);
    // No event, only a new position with the button still held. The mouse is now left of the bar,
    // so the bar must follow it outside its own area and stop at 0 instead of going negative.
    mouseSetFrameForTests(nullptr, 0, 0, int(y + 20));
    uiMouseCaptured = 0;
    draw(h);
    EXPECT_FLOAT_EQ(hue, 0);
    mouseSetFrameForTests(nullptr, 0, 1020, int(y + 20));
    uiMouseCaptured = 0;
    draw(h);
    EXPECT_FLOAT_EQ(hue, 360);
    // The held button is global and would turn the next test's mouse movements into drags.
    mouseSetHeldForTests(kMouseButtonLeft, false);
}

// The window pass draws the panels only while the world editor is on; a panel under the mouse
// keeps it from the editor's 3-D view.
TEST_F(Panels, TheStartUpInstallDrawsThePanelsWhileEditingAndTheTexturedTextDialogs) {
    const TwEditDialogs saved = twEditDialogs();
    devtoolsInstall();
    editResetForTests();
    const int h = editorUIWindowCreate("");
    editorUIAddSpacer(h, 2);
    // The install puts the draw function into the window table; without it windowsProcessAll would
    // have nothing to call for this window.
    ASSERT_NE(windowState(editorUIWindowId(h - 1))->drawFunction, nullptr);
    rest(150, 120);
    windowsProcessAll();
    // 200 is the height of a window that has not been drawn yet. A draw would have set it from the
    // content.
    EXPECT_FLOAT_EQ(height(h), 200) << "not drawn while the editor is off";
    EXPECT_FALSE(editState().panelHasMouse);

    editState().isEditing = true;
    // Set to something other than 0, so that the check further down can tell that editUpdate
    // cleared it.
    editState().zoom = 1;
    windowsProcessAll();
    // Two rows of 20 and the window's own 20.
    EXPECT_FLOAT_EQ(height(h), 60) << "drawn through the window table";
    EXPECT_FALSE(editState().panelHasMouse) << "the mouse is beside it";
    float x = 0, y = 0;
    editorUIWindowGetPos(h, &x, &y);
    rest(int(x) + 10, int(y) + 10);
    windowsProcessAll();
    EXPECT_TRUE(editState().panelHasMouse);
    // The window pass notes that a panel has the mouse, and editUpdate reads that afterwards. The
    // order matters: run the other way round, the editor would act on the state of the frame
    // before.
    svcDevTools().editUpdate();
    EXPECT_TRUE(editState().mouseOverMenu) << "the editor's later steps leave the mouse to the panel";
    EXPECT_EQ(editState().zoom, 0);
    // With the mouse moved away, another window pass has to clear the panel's claim before
    // editUpdate gives the view its mouse back.
    rest();
    windowsProcessAll();
    svcDevTools().editUpdate();
    EXPECT_FALSE(editState().mouseOverMenu) << "the mouse is the view's again";
    editResetForTests();
    ASSERT_NE(twEditDialogs().ask, nullptr);
    ASSERT_NE(twEditDialogs().openFile, nullptr);
    ASSERT_NE(twEditDialogs().saveFile, nullptr);
    twEditSetDialogs(saved);
}

TEST_F(Panels, ChosenFilesAnswerOnlyInsideADataFolder) {
    const char* dir = fileDataDirAt(0);
    ASSERT_NE(dir, nullptr);
    // Deliberately small, so that the last case does not fit.
    char out[64];
    const std::string inside = std::string(dir) + "/texture_library/a.texture";
    EXPECT_TRUE(editorDataRelativePath(inside.c_str(), out, sizeof out));
    EXPECT_STREQ(out, "texture_library/a.texture");
    EXPECT_FALSE(editorDataRelativePath("/etc/passwd", out, sizeof out));
    // Begins with the data folder's name but climbs out of it through "..", so comparing the start
    // of the path is not enough.
    const std::string climbing = std::string(dir) + "/../outside.texture";
    EXPECT_FALSE(editorDataRelativePath(climbing.c_str(), out, sizeof out));
    // The relative part is 80 characters against a buffer of 64. It is refused as a whole, since a
    // shortened path would name another file.
    const std::string longer = std::string(dir) + "/" + std::string(80, 'x');
    EXPECT_FALSE(editorDataRelativePath(longer.c_str(), out, sizeof out));
}

}  // namespace
