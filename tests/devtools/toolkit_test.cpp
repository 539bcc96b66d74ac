// The editor's text lists, the open-groups tree and the menu trees over them.
#include "devtools/devfixture.h"
#include "devtools/tklist.h"
#include "devtools/tkmenu.h"

#include <string>
#include <vector>

namespace {

// Drives the lists with a made-up clock and mouse. The input is handed over by address, so in_ has
// to stay alive while the lists read it.
class Toolkit : public devtest::DevFixture {
protected:
    void SetUp() override {
        DevFixture::SetUp();
        editListResetForTests();
        editToolkitSetHooks({});
        in_ = EditListInput{};
        in_.nowMs = 10000;
        // Parks the mouse outside every list, since the tests place lists at zero or positive
        // coordinates.
        in_.mouseX = in_.mouseY = -100;
        apply();
    }
    void TearDown() override {
        editListResetForTests();
        editToolkitSetHooks({});
        DevFixture::TearDown();
    }
    void apply() { editListSetInputForTests(&in_); }
    // One frame of the list with the mouse at (x, y), the left button held or clicked.
    void frame(EditTextList* l, int x, int y, bool held, bool click, int advanceMs = 16) {
        // The clock moves before the update, so advanceMs is the time since the previous frame. A
        // press passes held and click together, a drag held alone, a release neither.
        in_.nowMs += advanceMs;
        in_.mouseX = x;
        in_.mouseY = y;
        in_.leftHeld = held;
        in_.click = click;
        apply();
        editListUpdate(l);
        editListDraw(l);
    }
    EditListInput in_;
};

// A provider of n rows "row k", recording what it was asked.
struct Rows {
    int n = 40;
    int first = 0, last = 0, slots = 0;
    bool overrun = false;  // writes outside the slots as well
};
// The range is inclusive and slot 0 holds row first, not row 0. The count handed back is the total
// number of rows, not the number written; the list needs it to limit scrolling.
void rowsProvider(EditTextList*, int first, int last, EditListSlots* slots, int* count, void* user) {
    Rows* r = static_cast<Rows*>(user);
    r->first = first;
    r->last = last;
    r->slots = slots->size();
    for (int k = 0; k <= last - first; ++k) slots->set(k, "row " + std::to_string(first + k), 0xffffffffu);
    if (r->overrun) {
        // Indices below zero, one past the end and far beyond it: set has to drop all three for
        // the test to pass.
        slots->set(-1, "before", 0);
        slots->set(slots->size(), "after", 0);
        slots->set(1000000, "far", 0);
    }
    *count = r->n;
}

TEST_F(Toolkit, TitleClicksCollapseOnlyWithin500Ms) {
    struct Case {
        int apartMs;
        bool collapsed;
    } cases[] = {{400, true}, {499, true}, {600, false}};
    for (const Case& c : cases) {
        editListResetForTests();
        apply();
        EditTextList* l = editListCreate(100, 100, 200, 120);
        frame(l, 150, 92, true, true);  // the title row lies above the rows
        frame(l, 150, 92, false, false);
        // The release frame has already used 16 ms, so the 400 case advances 384 here and the two
        // presses lie exactly 400 ms apart.
        frame(l, 150, 92, true, true, c.apartMs - 16);
        EXPECT_EQ(l->collapsed, c.collapsed) << c.apartMs << " ms apart";
    }
}

TEST_F(Toolkit, ResizeStopsAt50AndDragStopsInsideTheLeftEdge) {
    Rows rows;
    EditTextList* l = editListCreate(100, 100, 200, 120);
    l->provider = &rowsProvider;
    l->user = &rows;
    frame(l, 0, 0, false, false);  // learns the row count
    // The bottom-right 10 x 10 corner starts a resize.
    frame(l, 100 + 195, 100 + 115, true, true);
    EXPECT_TRUE(l->resizing);
    // The mouse is now above and left of the list's own corner, which would give a negative size,
    // so both sides stop at the minimum.
    frame(l, 0, 0, true, false);
    EXPECT_EQ(l->width, kEditListMinSize);
    EXPECT_EQ(l->height, kEditListMinSize);
    frame(l, 0, 0, false, false);

    // The press lands 20 pixels right of the left edge and 8 above the top, in the title row.
    // Moving to -400 would put the left edge at -420 without the limit.
    frame(l, 120, 92, true, true);
    EXPECT_TRUE(l->titleDrag);
    frame(l, -400, 92, true, false);
    EXPECT_EQ(l->left, 5) << "kept 5 pixels inside the left edge";
}

TEST_F(Toolkit, ABottomRightAnchorKeepsItsDistanceToTheCorner) {
    EditTextList* l = editListCreate(300, 200, 200, 100);
    l->anchor = l->listCorner = kListBottomRight;
    frame(l, -100, -100, false, false);
    // Measured after a frame has laid the list out, and with shownHeight, because the visible
    // height can differ from the height asked for.
    const int right = in_.screenWidth - (l->left + l->width), bottom = in_.screenHeight - (l->top + l->shownHeight);
    in_.screenWidth = 1600;
    in_.screenHeight = 1000;
    frame(l, -100, -100, false, false);
    EXPECT_EQ(in_.screenWidth - (l->left + l->width), right);
    EXPECT_EQ(in_.screenHeight - (l->top + l->shownHeight), bottom);
}

TEST_F(Toolkit, TheProviderFillsOnlyTheSlotsAskedFor) {
    Rows rows;
    rows.overrun = true;
    EditTextList* l = editListCreate(100, 100, 200, 120);
    l->provider = &rowsProvider;
    l->user = &rows;
    frame(l, 0, 0, false, false);
    // Five rows are 60 pixels, so row 5 is the first visible and the request starts at row 4.
    l->scroll = 5 * kEditListRowHeight;
    frame(l, 0, 0, false, false);
    EXPECT_EQ(rows.first, 4) << "one row above the first visible";
    // The division rounds up: 131 / 12 gives 10 rows for 120 pixels, so last is 14 and 11 slots
    // are handed out.
    EXPECT_EQ(rows.last, 4 + (120 + 11) / 12);
    EXPECT_EQ(rows.slots, rows.last - rows.first + 1);
    EXPECT_EQ(l->rowCount, 40);
    // The scroll offset stays within the rows.
    l->scroll = 100000;
    frame(l, 0, 0, false, false);
    // 40 rows take 480 pixels and 120 are visible, so the furthest offset is 360.
    EXPECT_EQ(l->scroll, 40 * 12 - 120);
}

TEST_F(Toolkit, TabCodesSplitColumnsAndTheHoveredSegmentStaysBright) {
    // The digit after ^ becomes the column and leaves the text; a segment without a code gets
    // column -1.
    const std::vector<EditListSegment> segs = editListSegments("Name^3Value^6Remove");
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_EQ(segs[0].column, -1);
    EXPECT_EQ(segs[1].column, 3);
    EXPECT_EQ(segs[1].text, "Value");
    EXPECT_EQ(segs[2].column, 6);
    EXPECT_EQ(segs[2].text, "Remove");
    // Alpha is the lowest byte: ff, 80 and 40 become 7f, 40 and 20, while 7f stays.
    EXPECT_EQ(editListDim(0xff80407fu), 0x7f40207fu) << "colour halved, alpha kept";
}

TEST_F(Toolkit, HidingSlidesForHalfASecondThenDrawsNothing) {
    EditTextList* l = editListCreate(100, 100, 200, 120);
    frame(l, 0, 0, false, false);
    editListToggleHidden();
    EXPECT_TRUE(editListBusy(l));
    frame(l, 0, 0, false, false, 250);
    EXPECT_LT(l->slide, 0) << "toward the nearer (left) edge";
    // 250 + 300 ms overshoots the half second, so the slide stops at its end value: -(100 + 200 +
    // 50) = -350.
    frame(l, 0, 0, false, false, 300);
    EXPECT_EQ(l->slide, float(-(l->left + l->width + 50)));
    // Empties the sprite list so that the count covers only the next frame.
    spriteListReset();
    frame(l, 0, 0, false, false);
    EXPECT_EQ(spriteListCount(), 0);
    editListToggleHidden();
    frame(l, 0, 0, false, false, 600);
    EXPECT_EQ(l->slide, 0);
    EXPECT_FALSE(editListBusy(l));
}

TEST_F(Toolkit, SixteenListsAtMost) {
    std::vector<EditTextList*> made;
    for (int i = 0; i < kEditListMax; ++i) made.push_back(editListCreate(0, 0, 100, 100));
    EXPECT_EQ(editListCreate(0, 0, 100, 100), nullptr);
    // Slot 3 lies 600 below 9800, which fits a step of 200 per slot.
    EXPECT_FLOAT_EQ(made[3]->depth, 9800 - 600);
    // Unregistering frees the slot, and the next list takes slot 3 where creation had just failed
    // on a full table.
    editListUnregister(made[3]);
    EditTextList* again = editListCreate(0, 0, 100, 100);
    EXPECT_EQ(again->slot, 3);
}

TEST_F(Toolkit, TheOpenGroupsTreeOpensClosesAndColoursItsRows) {
    EditTreeList tree;
    tree.title = "open groups";
    tree.rows = 10;
    editTreeListFill(&tree, {"City", "City/Veraviri LAYER", "City/Veraviri LAYER/lamp*", "City/old~", "Quillo",
                             "Dock ACTIVE LAYER"});
    // Row 0 is the title; City, Quillo and Dock follow. Nested paths get rows only once their
    // parent is opened.
    ASSERT_EQ(tree.items.size(), 4u);
    EXPECT_EQ(editTreeRowText(&tree, 1), "+City");
    static int cleared = 0;
    // A static is initialised once per process, so it is set back here in case the test is
    // repeated.
    cleared = 0;
    EditToolkitHooks h;
    h.clearActiveLayer = [] { ++cleared; };
    editToolkitSetHooks(h);
    editTreeListClick(&tree, 1);
    EXPECT_EQ(cleared, 1) << "the active layer is cleared first";
    // Opening City adds its two direct children. The lamp one level deeper stays out until its own
    // parent opens.
    ASSERT_EQ(tree.items.size(), 6u);
    EXPECT_EQ(editTreeRowText(&tree, 1), "-City");
    EXPECT_EQ(editTreeRowText(&tree, 2), " +Veraviri LAYER");
    struct Row {
        int row;
        uint32_t colour;
    } colours[] = {{1, 0xFFFF00FFu}, {2, 0xAFAFFFFFu}, {3, 0x808080FFu}, {4, 0x00FF00FFu}, {5, 0xFF7000FFu}};
    for (const Row& r : colours) EXPECT_EQ(editTreeRowColour(&tree, r.row, false), r.colour) << r.row;
    // Hovering overrides the row's own colour, here green, with red.
    EXPECT_EQ(editTreeRowColour(&tree, 4, true), 0xFF0000FFu);
    // The lamp becomes row 3 and pushes old~ down to row 4.
    editTreeListOpen(&tree, 2);
    EXPECT_EQ(editTreeRowColour(&tree, 3, false), 0xFFFFFFFFu) << "a row ending in *";
    // Closing City drops three rows, including the lamp under the still open layer, so seven rows
    // become four.
    editTreeListClose(&tree, 1);
    EXPECT_EQ(tree.items.size(), 4u) << "everything under the path goes";
    static std::string leaf;
    tree.onRow = [](const char* path, int) { leaf = path; };
    editTreeListClick(&tree, 2);
    EXPECT_EQ(leaf, "Quillo");
    // 20 + 0.15 * (20 - 10) = 21.5, cut to 21.
    EXPECT_EQ(editTreeListVisibleRows(&tree, 960), 21) << "10 rows are 20 on 960 lines, plus 15 % of the 10 between";
}

// ---- Menus

int g_calls = 0;
int g_lastData = 0;
void onEntry(MenuEntry* e, const MenuClick*) {
    ++g_calls;
    g_lastData = e->data;
}
// Negates the data and leaves the call count alone, so its effect can be told from onEntry's.
void onEntry2(MenuEntry* e, const MenuClick*) { g_lastData = -e->data; }

// Fills the rows directly, without drawing a list. The slots are sized first because the menu
// writes into them, and the returned count is capped at 64 since it is a total. A pending click on
// the list is handled by this call too.
std::vector<std::string> rowsOf(Menu* m, std::vector<uint32_t>* colours = nullptr) {
    EditListSlots slots;
    slots.texts.assign(64, "");
    slots.colours.assign(64, 0);
    const int n = menuGetRows(0, 63, &slots, m);
    slots.texts.resize(size_t(std::min(n, 64)));
    if (colours) *colours = std::vector<uint32_t>(slots.colours.begin(), slots.colours.begin() + std::min(n, 64));
    return slots.texts;
}

TEST_F(Toolkit, PathsDifferingInCaseShareTheirEntries) {
    Menu* m = menuCreate(10, 10, 200, 200, "Veraviri");
    MenuEntry* b = menuAddItem(m, "a/b", &onEntry, 1);
    MenuEntry* c = menuAddItem(m, "A/c", &onEntry, 2);
    ASSERT_NE(b, nullptr);
    MenuEntry* a = m->root->firstChild;
    EXPECT_EQ(a->name, "a");
    EXPECT_EQ(a->nextSibling, nullptr) << "one entry a";
    EXPECT_EQ(a->firstChild, b);
    EXPECT_EQ(b->nextSibling, c);
    EXPECT_EQ(c->depth, 2);
    // Lookup ignores case, so adding a known path updates the entry in place and keeps its first
    // spelling.
    EXPECT_EQ(menuAddItem(m, "a/B", &onEntry2, 7), b) << "the same entry, latest callback and data";
    EXPECT_EQ(b->data, 7);
    EXPECT_EQ(b->callback, &onEntry2);
    EXPECT_EQ(menuFindByName(m->root, "C"), c);
    menuFree(m);
    // The count spans all menus, so zero here depends on each menu test freeing its own.
    EXPECT_EQ(menuEntriesLive(), 0);
}

TEST_F(Toolkit, RowsShowOpenEntriesOnlyWithSignsAndColours) {
    Menu* m = menuCreate(10, 10, 200, 200, "Tools");
    menuAddItem(m, "Group/leaf", &onEntry, 1);
    menuAddItem(m, "Other", nullptr, 2);
    std::vector<uint32_t> colours;
    EXPECT_EQ(rowsOf(m), std::vector<std::string>({"+Tools"})) << "closed: children neither shown nor counted";
    m->root->isOpen = true;
    // One space of indent per depth, then a sign: + closed, - open, blank for an entry without
    // children.
    EXPECT_EQ(rowsOf(m, &colours), std::vector<std::string>({"-Tools", " +Group", "  Other"}));
    // Entries with children are yellow and the leaf is green.
    EXPECT_EQ(colours, std::vector<uint32_t>({kMenuYellow, kMenuYellow, kMenuGreen}));
    m->root->firstChild->isOpen = true;
    EXPECT_EQ(rowsOf(m).size(), 4u);
    // A click the list reports opens or closes the row's entry and runs its callback once.
    g_calls = 0;
    // With Tools and Group open the rows are Tools, Group, leaf and Other, so row 2 is the leaf.
    // It toggles isOpen although it has no children.
    m->list->clickedRow = 2;
    rowsOf(m);
    EXPECT_TRUE(m->root->firstChild->firstChild->isOpen);
    EXPECT_EQ(g_calls, 1);
    // The click is used up, so the next fill does not run the callback again.
    EXPECT_EQ(m->list->clickedRow, -1);
    m->list->highlight = true;
    m->list->hoverRow = 3;
    rowsOf(m, &colours);
    EXPECT_EQ(colours[3], kMenuRed);
    menuFree(m);
}

TEST_F(Toolkit, TheLibraryHidesUnderscoreNamesUnlessShowAll) {
    static bool showAll = false;
    EditToolkitHooks h;
    h.showAll = [] { return showAll; };
    editToolkitSetHooks(h);
    Menu* m = menuCreate(10, 10, 200, 200, "Library");
    m->root->isOpen = true;
    menuAddItem(m, "_hidden/inner", nullptr, 0);
    menuAddItem(m, "shown", nullptr, 0);
    // Only Library and shown are counted.
    EXPECT_EQ(rowsOf(m).size(), 2u);
    showAll = true;
    // _hidden now has a row, but it is closed, so inner still has none.
    EXPECT_EQ(rowsOf(m).size(), 3u);
    menuFree(m);
}

TEST_F(Toolkit, RemovingFreesTheEntryAndItsDescendantsOnly) {
    Menu* m = menuCreate(10, 10, 200, 200, "Tools");
    menuAddItem(m, "x/y/z", nullptr, 0);
    menuAddItem(m, "x/w", nullptr, 0);
    menuAddItem(m, "v", nullptr, 0);
    const int live = menuEntriesLive();
    menuRemoveItem("nosuch/y", m);
    EXPECT_EQ(menuEntriesLive(), live) << "a missing first component changes nothing";
    menuRemoveItem("x/y", m);
    // Removing y takes z with it, while its sibling w stays and becomes the first child of x.
    EXPECT_EQ(menuEntriesLive(), live - 2);
    EXPECT_EQ(m->root->firstChild->firstChild->name, "w");
    std::vector<std::string> seen;
    static std::vector<std::string>* out = nullptr;
    // The visiting callback captures nothing, so it reaches the local vector through this static
    // pointer, set again on each run.
    out = &seen;
    menuVisit(m->root, false, false, nullptr, [](MenuEntry* e, void*) { out->push_back(e->name); });
    // From x the walk goes to its child w, then to its sibling v, and only then calls back for x;
    // the root comes last.
    EXPECT_EQ(seen, std::vector<std::string>({"w", "v", "x", "Tools"})) << "after descendants and following siblings";
    menuFree(m);
}

TEST_F(Toolkit, TheMenuListTakesClicksThroughItsRows) {
    Menu* m = menuCreate(100, 100, 200, 120, "Tools");
    menuAddItem(m, "One", &onEntry, 11);
    m->root->isOpen = true;
    g_calls = 0;
    // The first frame fills the rows, so the list knows its row count before the click arrives.
    frame(m->list, 0, 0, false, false);
    // Row 1 (slot 2: the slots start one row above the first visible) lies 12 pixels down.
    frame(m->list, 150, 100 + 14, true, true);
    frame(m->list, 150, 100 + 14, false, false);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_lastData, 11);
    menuFree(m);
}

}  // namespace
