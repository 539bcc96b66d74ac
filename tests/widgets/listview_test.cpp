// The list view: the header width, column minimums, the single-column width rule, sorting by
// header clicks, row selection and hover, and the saved column widths: a resized "FriendName"
// sends all eight as CLIENTINP_DIVIDERS (hand-computed bits), and the server's copy read through
// the protocol's receiver keeps ours on a first 0 and is clamped per column.
#include "widgetfixture.h"

#include "app/mainloop.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "protocol/playersettings.h"
#include "support/packetcopy.h"
#include "widgets/install.h"
#include "widgets/uicursor.h"
#include "widgets/uilistview.h"
#include "widgets/uiownerhooks.h"

#include <string>

namespace {

using namespace uitest;
using namespace widgettest;

// SetUp makes the header art in exactly these widths, so the expected sums below can be written
// with them.
constexpr float kL = 5, kR = 6, kDivider = 2;  // header end pieces and divider widths
// Each show or hide request to the cursor backend, in order; SetUp empties it.
std::vector<bool> g_cursorShown;

// Draws nothing and returns the box unchanged, so the rows keep the size the list gives them.
UIBox drawRow(UIBox box, UIListView*, float, float, float, uint32_t, void*, int) { return box; }
// The arguments are the items themselves, here pointers to int, and not pointers to the items as
// qsort would pass.
int byValue(const void* a, const void* b) {
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}
// Swapping the arguments reverses the order, which lets a test tell the compare function's effect
// from that of the direction flag.
int byValueReversed(const void* a, const void* b) { return byValue(b, a); }

// Gives each test header art of known sizes, an empty input packet and a recording cursor. The
// fixture owns the list from make(); a test that destroys it itself must set list_ to null, or
// TearDown destroys it again.
class ListViews : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        menu(MENU_GAME);
        listViewResetForTests();
        art("Headerbar_L.tga", int(kL), 20);
        art("Headerbar_Mid.tga", 8, 20);
        art("Headerbar_R.tga", int(kR), 20);
        // The selected end pieces are 3 and 4 wide, unlike the plain 5 and 6, so a sum shows which
        // pair was used.
        art("Headerbar_selected_L.tga", 3, 20);
        art("Headerbar_selected_Mid.tga", 8, 20);
        art("Headerbar_selected_R.tga", 4, 20);
        art("Headerbar_VertDivider_Mid.tga", int(kDivider), 8);
        art("Headerbar_VertDivider_Bottom.tga", int(kDivider), 4);
        art("Jelly_arrow_up.tga", 8, 6);
        art("Jelly_arrow_down.tga", 8, 7);
        // Put back in TearDown, so services installed by a test do not outlast it.
        savedGame_ = commGameCmdServices();
        commNewInputPacket();
        g_cursorShown.clear();
        CursorBackend b;
        b.show = [](bool shown) { g_cursorShown.push_back(shown); };
        cursorSetBackend(&b);
        TIMESTEP = 1;
    }
    void TearDown() override {
        // Destroyed while the cursor backend is still set, since destroying a list in the middle
        // of a resize shows the cursor again.
        if (list_) listViewDestroy(list_);
        commSetGameCmdServices(savedGame_);
        commFreeInputPacket();
        cursorSetBackend(nullptr);
        widgetSetOwnerHooks({});
        listViewResetForTests();
        ArtFixture::TearDown();
    }
    // Meant for one call per test: a second would overwrite list_ and the first list would not be
    // destroyed.
    UIListView* make() {
        list_ = listViewCreate();
        list_->rowCallback = &drawRow;
        return list_;
    }
    static ListViewColumn* column(UIListView* list, int i) { return list->header->columns[size_t(i)].get(); }

    GameCmdServices savedGame_;
    UIListView* list_ = nullptr;
};

TEST_F(ListViews, HeaderWidthAndColumnMinimums) {
    UIListView* list = make();
    ListViewHeader* h = list->header.get();
    for (const char* n : {"Alpha", "Beta", "Gamma"}) ASSERT_EQ(listViewAddColumn(h, n, nullptr, 0, 500, 0), 1);
    column(list, 0)->width = 50;
    column(list, 1)->width = 60;
    column(list, 2)->width = 70;
    // Three columns have two gaps, each a divider of 2 plus 20: 180 + 44 + 5 + 6 = 235.
    EXPECT_FLOAT_EQ(listViewHeaderWidth(h), 180 + 2 * (kDivider + 20) + kL + kR);
    listViewFitWidth(h);
    EXPECT_EQ(h->minWidth, uint32_t(180 + 2 * (kDivider + 20) + kL + kR));
    // Fitting has made the minimum 235, so 100 is refused and 300 accepted.
    EXPECT_EQ(listViewSetMinWidth(h, 100), 0);
    EXPECT_EQ(listViewSetMinWidth(h, 300), 1);
    listViewSetWidth(200, h);
    EXPECT_EQ(h->width, 300u) << "below the minimum of a header of several columns";

    struct Case {
        const char* caption;
        float given, wantMin, wantWidth;
    } cases[] = {
        {"Veraviri", 20, 48, 48},  // the caption's width (8 characters at 6) raises the minimum
        {nullptr, 5, 10, 0},       // never below 10
        {"Ox", 30, 30, 12},
    };
    // Each case appends a column, so back() is the one just added. For "Ox" the caption is 2 * 6 =
    // 12 wide: the given minimum of 30 stands while the width starts at 12.
    for (const Case& c : cases) {
        ASSERT_EQ(listViewAddColumn(h, "Extra", c.caption, c.given, 400, 0), 1);
        const ListViewColumn* col = h->columns.back().get();
        EXPECT_FLOAT_EQ(col->minWidth, c.wantMin) << (c.caption ? c.caption : "(none)");
        EXPECT_FLOAT_EQ(col->width, c.wantWidth);
    }
    // A missing name or a missing header is refused with 0.
    EXPECT_EQ(listViewAddColumn(h, nullptr, "Ox", 1, 2, 0), 0);
    EXPECT_EQ(listViewAddColumn(nullptr, "Ox", "Ox", 1, 2, 0), 0);
    // The caption measures 48, more than the 30 given, so the maximum becomes 2 * 48 = 96.
    listViewAddColumnAutoWidth("Veraviri", h, "Auto", 30);
    EXPECT_FLOAT_EQ(h->columns.back()->maxWidth, 96) << "twice the larger of the width and the caption";
    EXPECT_EQ(listViewFindColumn("AUTO", h), int(h->columns.size()) - 1) << "without case";
}

TEST_F(ListViews, ASingleColumnTakesTheHeaderWidthAndLowersItsMinimum) {
    UIListView* list = make();
    ListViewHeader* h = list->header.get();
    listViewAddColumn(h, "Only", nullptr, 40, 400, 0);
    column(list, 0)->width = 40;
    listViewFitWidth(h);
    ASSERT_EQ(h->minWidth, uint32_t(40 + kL + kR));
    // 20 is below the fitted minimum of 51. With several columns the width was raised to the
    // minimum; with a single one the minimum gives way instead.
    listViewSetWidth(20, h);
    EXPECT_EQ(h->minWidth, 20u);
    EXPECT_EQ(h->width, 20u);
    listViewSetWidth(150, h);
    ListViewHeaderIter it{};
    listViewHeaderIterBegin(h, &it);
    ASSERT_EQ(listViewHeaderIterNext(&it, 1), 1);
    // 150 - 7 = 143: the lone column fills the header, whatever width it was given before.
    EXPECT_FLOAT_EQ(it.columnWidth, 150 - (3 + 4)) << "less the selected end pieces";
    EXPECT_EQ(listViewHeaderIterNext(&it, 1), 0);
    // Sizes: a height below the minimum is refused.
    EXPECT_EQ(listViewSetHeight(list, 5), 0);
    EXPECT_EQ(listViewSetHeight(list, 200), 1);
    EXPECT_EQ(listViewGetViewHeight(list), 200u);
    EXPECT_EQ(listViewSetMinHeight(list, 10), 0);
    EXPECT_FLOAT_EQ(listViewGetHeight(list), 20) << "the header alone without items";
    int a = 1;
    listViewAddItem(list, &a);
    // A header of 20 and one row of 23 make 43.
    EXPECT_FLOAT_EQ(listViewGetHeight(list), 20 + 23);
}

TEST_F(ListViews, HeaderClicksSortAndToggleTheDirection) {
    UIListView* list = make();
    ListViewHeader* h = list->header.get();
    listViewAddColumn(h, "Level", nullptr, 40, 40, 0);
    listViewAddColumn(h, "Zone", nullptr, 40, 40, 0);
    listViewSetWidth(300, h);
    int values[] = {3, 1, 2};
    // Taken by reference because the list keeps the address it is given; a copy in the loop would
    // be gone after its pass.
    for (int& v : values) listViewAddItem(list, &v);
    ASSERT_EQ(listViewSetColumnSort("Level", list, &byValue), 1);
    ASSERT_EQ(listViewSetColumnSort("Zone", list, &byValueReversed), 1);
    EXPECT_EQ(listViewSetColumnSort("Nowhere", list, &byValue), 0);
    EXPECT_EQ(h->sortColumn, 0) << "the first column given a compare function";
    // Reads the list's own item array, so the checks show that sorting reorders the items in
    // place.
    auto order = [&] {
        std::vector<int> o;
        for (void* p : list->items) o.push_back(*static_cast<int*>(p));
        return o;
    };
    const float x = 50, y = 50;
    // Points 10 units into each caption: 50 + 5 + 10 = 65 for Level, and 50 + 5 + 40 + 2 + 20 + 10
    // = 127 for Zone, past the first column and the gap.
    const int level = int(x + kL + 10), zone = int(x + kL + 40 + kDivider + 20 + 10);
    // The click is only queued by mouseFrame; listViewDisplay is what acts on it. 5 below the
    // list's top is inside the header, which is 20 high.
    auto click = [&](int at) {
        mouseFrame(at, int(y + 5), {leftEvent(at, int(y + 5), kMouseClick)});
        listViewDisplay(list, x, y);
    };
    click(level);
    EXPECT_EQ(list->sortDescending, 1) << "the sort column's header toggles";
    EXPECT_EQ(order(), (std::vector<int>{3, 2, 1}));
    // The header claims the mouse for the click it used.
    EXPECT_EQ(uiMouseCaptured, 1);
    click(level);
    EXPECT_EQ(list->sortDescending, 0) << "twice: back to the first direction";
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3}));
    // The direction flag stays 0, so 3, 2, 1 comes from byValueReversed alone.
    click(zone);
    EXPECT_EQ(h->sortColumn, 1);
    EXPECT_EQ(list->sortDescending, 0) << "another column keeps the direction";
    EXPECT_EQ(order(), (std::vector<int>{3, 2, 1}));
}

TEST_F(ListViews, ARowReleaseSelectsAndTheMouseHovers) {
    UIListView* list = make();
    listViewAddColumn(list->header.get(), "Name", nullptr, 40, 400, 0);
    listViewSetWidth(200, list->header.get());
    listViewSetHeight(list, 200);
    int a = 1, b = 2;
    listViewAddItem(list, &a);
    listViewAddItem(list, &b);
    const float x = 10, y = 10;
    // The rows are drawn once with the mouse away from them. The later passes call only
    // listViewDisplay and still find the row under the mouse.
    mouseFrame(0, 0);
    listViewDisplay(list, x, y);
    listViewDisplayItems(list, x, y, 5);
    // Rows from y + header height (20) at 23 apart: the second row's middle.
    const int rowY = int(y + 20 + 23 + 10);
    // The second row covers 53 to 76, and the release falls at 10 + 20 + 23 + 10 = 63.
    mouseFrame(40, rowY, {leftEvent(40, rowY, kMouseUp)});
    listViewDisplay(list, x, y);
    EXPECT_EQ(list->selected, &b);
    EXPECT_EQ(list->hovered, &b);
    EXPECT_TRUE(list->flags & kListRowClicked);
    // Moving off the list clears the hovered row but leaves the selection.
    mouseFrame(600, 600);
    listViewDisplay(list, x, y);
    EXPECT_EQ(list->hovered, nullptr);
    EXPECT_EQ(list->selected, &b);
    // The list has two items: an index out of range returns 0 and also drops the current
    // selection.
    EXPECT_EQ(listViewSelectIndex(7, list), 0);
    EXPECT_EQ(list->selected, nullptr);
    // The friends window's list loses an item and its selection.
    listViewSelectIndex(0, list);
    static UIListView* s_friends = list;
    WidgetOwnerHooks hooks;
    hooks.friendsList = [] { return s_friends; };
    widgetSetOwnerHooks(hooks);
    // The item removed is the selected one, so the selection must go with it, and the row boxes
    // must stay as many as the items.
    friendListRemoveItem(&a);
    EXPECT_EQ(list->items.size(), 1u);
    EXPECT_EQ(list->itemBoxes.size(), 1u);
    EXPECT_EQ(list->selected, nullptr);
}

TEST_F(ListViews, ResizingFriendNameSendsAllEightWidths) {
    UIListView* list = make();
    ListViewHeader* h = list->header.get();
    listViewAddColumn(h, "FriendName", nullptr, 20, 300, 1);
    listViewAddColumn(h, "Map", nullptr, 20, 300, 1);
    listViewSetWidth(400, h);
    listViewSetHeight(list, 100);
    ASSERT_FLOAT_EQ(column(list, 0)->width, 100) << "bound: the saved width";
    const float x = 50, y = 50;
    // 50 + 5 + 100 is the column's right edge; 10 is half the gap's 20 and 1 half the divider's 2,
    // so the grip is at 166.
    const int grip = int(x + kL + 100 + 10 + 1);
    // The last argument keeps the button held, which is what carries the resize from one frame to
    // the next.
    mouseFrame(grip, int(y + 5), {leftEvent(grip, int(y + 5), kMouseDrag)}, true);
    listViewDisplayItems(list, x, y, 5);
    ASSERT_TRUE(listViewResizing());
    EXPECT_EQ(g_cursorShown, (std::vector<bool>{false}));
    mouseFrame(grip + 50, int(y + 5), {}, true);
    listViewDisplayItems(list, x, y, 5);
    // The mouse moved 50 to the right, so 100 becomes 150.
    EXPECT_FLOAT_EQ(column(list, 0)->width, 150);
    EXPECT_EQ(commInputPacket()->stream.bitLength, 0u) << "nothing sent while the button is held";
    // Letting the button go ends the resize, shows the cursor and sends the widths.
    mouseFrame(grip + 50, int(y + 5), {}, false);
    listViewDisplayItems(list, x, y, 5);
    EXPECT_FALSE(listViewResizing());
    EXPECT_EQ(g_cursorShown, (std::vector<bool>{false, true}));

    // Command 83 packed from start width 1: groups of 1, 2 and 4 ones (1 + 3 + 15 = 19 used),
    // then 83 - 19 = 64 in 8 bits; each width below 511 is its own 9 bits, least significant
    // first.
    auto bits9 = [](int v) { return vtrtest::fieldBits(uint64_t(v), 9); };
    std::string want = "1" "11" "1111" "00000010";
    // FriendName's width is the sixth of the eight; the other seven go out at their saved 100.
    for (int w : {100, 100, 100, 100, 100, 150, 100, 100}) want += bits9(w);
    const Packet* sent = commInputPacket();
    EXPECT_EQ(vtrtest::bitString(sent, sent->stream.bitLength), want);
    EXPECT_EQ(CLIENTINP_DIVIDERS, 83);
    // Read back through the same packer: command and eight widths.
    Packet* in = vtrtest::receivedCopy(sent);
    // The start widths must be those used for sending, 1 for the command and kDividerBits for each
    // width, or the fields are read at the wrong bits.
    EXPECT_EQ(pktGetBitsPack(in, 1), uint32_t(CLIENTINP_DIVIDERS));
    for (int w : {100, 100, 100, 100, 100, 150, 100, 100}) EXPECT_EQ(pktGetBitsPack(in, kDividerBits), uint32_t(w));
    pktFree(in);

    // A list destroyed in the middle of a resize gives the cursor back and lets others resize.
    mouseFrame(grip + 50, int(y + 5), {leftEvent(grip + 50, int(y + 5), kMouseDrag)}, true);
    // The column is now 150 wide, so its divider has moved 50 along with it, to 216.
    listViewDisplayItems(list, x, y, 5);
    ASSERT_TRUE(listViewResizing());
    listViewDestroy(list_);
    // Keeps TearDown from destroying the list a second time.
    list_ = nullptr;
    EXPECT_FALSE(listViewResizing());
    EXPECT_EQ(g_cursorShown, (std::vector<bool>{false, true, false, true}));
}

TEST_F(ListViews, TheServersWidthsArriveThroughTheProtocolClampedPerColumn) {
    // Connects the saved widths to the protocol, which receiveDividers and dividersGet below go
    // through.
    widgetsInstallLists();
    UIListView* list = make();
    ListViewHeader* h = list->header.get();
    listViewAddColumn(h, "friendname", nullptr, 30, 300, 1);  // names match without case
    listViewAddColumn(h, "Map", nullptr, 30, 300, 0);         // not resizable: never bound
    // Packs the widths as the server would, runs them through the receiver and tells whether they
    // were read without a stream error. Fewer than eight widths run past the end and give false.
    auto receive = [](std::initializer_list<uint32_t> widths) {
        Packet* out = pktCreate(__FILE__, __LINE__);
        for (uint32_t w : widths) pktSendBitsPack(out, kDividerBits, w);
        Packet* in = vtrtest::receivedCopy(out);
        receiveDividers(in);
        const bool clean = in->stream.errorFlags == 0;
        pktFree(in);
        pktFree(out);
        return clean;
    };
    // The other seven widths are ignored as well: entry 5 was sent as 5 and stays 100.
    EXPECT_TRUE(receive({0, 1, 2, 3, 4, 5, 6, 7}));
    int saved[kListSavedWidths];
    listViewGetSavedWidths(saved);
    EXPECT_EQ(saved[5], 100) << "a first 0: the client keeps its widths";
    struct Case {
        uint32_t sent;
        // The column allows 30 to 300, so 5 is raised and 1000000 lowered. 0xFFFFFFFF is -1 as a
        // signed int, so it ends at the minimum and not the maximum.
        float want;
    } cases[] = {{180, 180}, {5, 30}, {1000000, 300}, {0xFFFFFFFFu, 30}};
    for (const Case& c : cases) {
        // The first width is not 0, so the record is taken. The tested value is sixth, where
        // friendname's width is kept.
        EXPECT_TRUE(receive({120, 2, 3, 4, 5, c.sent, 7, 8}));
        EXPECT_FLOAT_EQ(column(list, 0)->width, c.want) << c.sent;
    }
    EXPECT_FLOAT_EQ(column(list, 1)->width, 0) << "an unbound column keeps its own width";
    EXPECT_FALSE(receive({250, 2, 3}));
    // 30 is left from the last case above.
    EXPECT_FLOAT_EQ(column(list, 0)->width, 30) << "a short record replaces nothing";
    int back[kListSavedWidths];
    commGameCmdServices().dividersGet(back);
    // Still 120 from the last full record; the short one's 250 was not stored.
    EXPECT_EQ(back[0], 120);
    // A destroyed list leaves no column bound behind.
    listViewDestroy(list_);
    list_ = nullptr;
    // A column still bound would be written to here after it was freed.
    EXPECT_TRUE(receive({120, 2, 3, 4, 5, 6, 7, 8}));
}

}  // namespace
