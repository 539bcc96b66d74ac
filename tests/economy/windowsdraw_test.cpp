// The enhancement, inspiration, converter, badge and costume slot windows drawn headless over
// the art fixture and driven by scripted mouse frames: what each draws for its state, drags and
// drops, clicks and the requests they send.
#include "../widgets/widgetfixture.h"
#include "ownplayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/keybind.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/powerdefs.h"
#include "economy/badgewin.h"
#include "economy/costumeselect.h"
#include "economy/econhooks.h"
#include "economy/enhconvert.h"
#include "economy/enhwindow.h"
#include "economy/insptray.h"
#include "economy/uienhancement.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/grouprecords.h"
#include "entity/tray.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"
#include "ui/uihooks.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uitooltip.h"

namespace {

using namespace uitest;
using widgettest::leftEvent;
using widgettest::mouseFrame;
using widgettest::rightEvent;

// The hooks installed in SetUp write what the windows did into this record and read their inputs
// from it. A test plays a drag by setting dragged and dragging itself, then checks whether the
// window ended it.
struct Record {
    std::vector<std::string> lines;  // console lines
    TrayObj dragged{};
    bool dragging = false;
    std::vector<TrayObj> started;
    int options[128] = {};
};
// The hooks are lambdas without captures, so they can't reach the fixture and go through this one
// static instead. SetUp assigns a fresh Record, which keeps one test's lines, options and drag out
// of the next.
Record& rec() {
    static Record r;
    return r;
}

// Each comparison adds 0 or 1, so a texture drawn in several places is counted once for each draw.
int count(const std::vector<Drawn>& list, const std::string& name) {
    int n = 0;
    for (const Drawn& d : list) n += d.name == name;
    return n;
}

class WindowsDraw : public widgettest::GameWindowsFixture {
protected:
    Entity* me = nullptr;
    Character c{};
    econtest::OwnPlayer player;
    CharServices savedServices{};
    BasePower base{};

    void SetUp() override {
        GameWindowsFixture::SetUp();
        rec() = Record{};
        keybind_pushProfile(widgettest::consoleRecorder(&rec().lines));
        packetStartup(0);
        commNewInputPacket();
        entResetForTests();
        // The entity is taken after entResetForTests, and TearDown gives it back before the next
        // reset; keep the two in this mirrored order.
        me = player.take(&c);
        // As the economy's start-up does: a Boost's display record goes with it.
        savedServices = charServices();
        // Works on a copy of the current services, so only the boost display hook changes.
        // TearDown puts the saved set back, after the boosts are gone.
        CharServices services = charServices();
        services.boostFreeDisplay = &uiEnhancementFreeBoostDisplay;
        charSetServices(services);
        EconomyHooks h;
        h.atlasTexture = &fakeArt;
        h.trayDragged = []() -> const TrayObj* { return rec().dragging ? &rec().dragged : nullptr; };
        h.trayDragEnd = [] { rec().dragging = false; };
        // Copies the tray object by value, so the record doesn't depend on the window's object
        // outliving the call.
        h.trayObjStartDrag = [](int, const void* data, AtlasTex*, AtlasTex*, float) {
            rec().started.push_back(*static_cast<const TrayObj*>(data));
        };
        economySetHooks(h);
        UiFrontendHooks f = uiFrontendHooks();
        // Ids outside 0 to 127 read as 0, as does an option that no test has set. The tests below
        // use 38 and 111.
        f.optionGet = [](int id) { return id >= 0 && id < 128 ? rec().options[id] : 0; };
        uiSetFrontendHooks(f);
        base.pchName = base.pchDisplayName = base.pchFullName = "Veraviri_Spark";
        base.pchIconName = "Veraviri_Spark.tga";
        // With 23 usable slots, 0 to 22 are open and 23 is the first locked one. The row test
        // lowers this to 5 for itself.
        c.boostInventorySize = 23;
        c.inspirationCols = 3;
        c.inspirationRows = 1;
        inspTrayResetForTests();
        inspTrayDrawResetForTests();
        enhWindowResetForTests();
    }
    void TearDown() override {
        // The loop variable is a reference to the pointer, so the null lands in the character's
        // own array. The display record goes first because it is reached through the boost, which
        // boost_Destroy then releases.
        for (Boost*& b : c.boosts) {
            if (b) uiEnhancementFreeBoostDisplay(b);
            boost_Destroy(b);
            b = nullptr;
        }
        contextMenuResetForTests();
        toolTipsResetForTests();  // the check boxes' named tooltips
        dialogClearQueue(0);
        inspTrayResetForTests();
        inspTrayDrawResetForTests();
        enhWindowResetForTests();
        enhConverterReset();
        enhConverterDrawResetForTests();
        costumeSelectResetForTests();
        costumeSelectDrawResetForTests();
        uiSetFrontendHooks(UiFrontendHooks{});
        economySetHooks(EconomyHooks{});
        charSetServices(savedServices);
        player.giveBack();
        entResetForTests();
        commNewInputPacket();
        keybind_popProfile(widgettest::consoleRecorder(nullptr));
        GameWindowsFixture::TearDown();
    }
    // Use it on an empty slot only: the pointer is overwritten and an earlier boost there would
    // not be destroyed. The slot number serves both as the array index and as an argument of
    // boost_Create.
    void put(int slot, int level = 10) { c.boosts[slot] = boost_Create(&base, slot, nullptr, level, 0, nullptr, 0, nullptr, 0); }
    // Opened at scale 1; the window state the window manager sends on opening is dropped.
    static void open(int id, float x, float y, float w, float h) {
        windowSetMode(id, kWdwOpen);
        windowState(id)->base.scale = 1;
        windowSetDims(id, x, y, w, h);
        commNewInputPacket();
    }
    // The client commands sent since the last call: each id followed by its values.
    static std::vector<uint32_t> sent(int values, int width) {
        // Reads a copy of the outgoing packet and then starts a new one, so the next call sees
        // only later commands. The packet carries no lengths this loop could use: the commands in
        // it must all have the same number of values, and width must match the one they were
        // written with. For sent(2, 1) the result runs id, value, value, id and so on. The error
        // flag ends the loop if a read goes past the data.
        Packet* p = vtrtest::receivedCopy(commInputPacket());
        std::vector<uint32_t> out;
        while (!pktEnd(p) && p->stream.errorFlags == 0) {
            out.push_back(pktGetBitsPack(p, 1));
            for (int i = 0; i < values; ++i) out.push_back(pktGetBitsPack(p, width));
        }
        pktFree(p);
        commNewInputPacket();
        return out;
    }
    // The enhancement window at (100, 100), 440 x 73: slot column k's centre.
    static float slotX(int column) { return 100 + (440 - 410) / 2.0f + 41 * column + 16; }
    // This comes to 100 + 9 + 36.5 = 145.5, which the mouse events truncate to 145. Columns are 41
    // apart and start at 131, so column 5 is centred on 131 + 205 = 336.
    static constexpr float kSlotY = 100 + 9 + 73 / 2.0f;
};

TEST_F(WindowsDraw, TheEnhancementRowDrawsRingsGreyForLockedSlotsAndOneTabAStrip) {
    c.boostInventorySize = 5;
    open(kEnhWindow, 100, 100, 440, 73);
    // The mouse rests at (0, 0), outside the window whose corner is at (100, 100).
    mouseFrame(0, 0);
    enhancementWindow();
    const auto list = drawn();
    // Ten slots: five usable rings in the frame colour made opaque, five locked in grey.
    EXPECT_EQ(count(list, "tray_ring_power.tga"), 10);
    // Counting the grey rings apart from the total shows that the locked slots are drawn with the
    // same ring texture and differ by colour alone.
    int grey = 0;
    for (const Drawn& d : list)
        if (d.name == "tray_ring_power.tga" && d.rgba[0] == 0x888888FFu) ++grey;
    EXPECT_EQ(grey, 5);
    const Drawn* first = findDrawn(list, "EnhncTray_RingHole.tga");
    ASSERT_NE(first, nullptr);
    // Compares centres, not corners, so the size of the ring hole doesn't matter. Slot 0 is
    // centred on 100 + 15 + 16 = 131, within half a pixel.
    EXPECT_NEAR(first->x + first->w / 2, slotX(0), 0.5f);
}

TEST_F(WindowsDraw, ADropSwapsSlotsOnlyByTheRulesAndSendsTheMove) {
    put(23, 23);  // the first locked slot
    put(5, 5);
    open(kEnhWindow, 100, 100, 440, 73);
    // Plays one complete drop: the drag is set up as if it came from slot `from`, the left button
    // goes up over the given column, and one frame of the window handles it. In this row column k
    // is slot k, as the move to slot 6 below confirms.
    const auto dropOn = [&](int from, int column) {
        rec().dragging = true;
        rec().dragged = TrayObj{};
        rec().dragged.type = kTrayItemType_Enhancement;
        rec().dragged.itemIndex = from;
        mouseFrame(int(slotX(column)), int(kSlotY), {leftEvent(int(slotX(column)), int(kSlotY), kMouseUp)});
        enhancementWindow();
    };
    dropOn(23, 5);  // locked onto occupied: nothing, the drag goes on
    EXPECT_TRUE(rec().dragging);
    // Besides proving that nothing was sent, this call starts a new packet, so the check after the
    // second drop sees that drop alone.
    EXPECT_TRUE(sent(2, 1).empty());
    dropOn(23, 6);  // onto an empty usable slot: moved
    EXPECT_FALSE(rec().dragging);
    ASSERT_NE(c.boosts[6], nullptr);
    EXPECT_EQ(c.boosts[23], nullptr);
    // The command carries the source slot first and then the destination.
    EXPECT_EQ(sent(2, 1), (std::vector<uint32_t>{CLIENTINP_SET_INVENTORY_BOOST, 23, 6}));
}

TEST_F(WindowsDraw, ARightClickOpensTheMenuAndRemovingAsksUnlessThePlayerHidTheQuestion) {
    put(2);
    open(kEnhWindow, 100, 100, 440, 73);
    mouseFrame(int(slotX(2)), int(kSlotY), {rightEvent(int(slotX(2)), int(kSlotY), kMouseClick)});
    enhancementWindow();
    EXPECT_NE(contextMenu_openMenu(), nullptr);
    // Closes the menu before the removal is tried. The menu's entries are not clicked here;
    // enhRemove is called directly with the option as its last argument.
    contextMenuResetForTests();
    // The question first: nothing removed until "Yes".
    enhRemove(&c, 2, rec().options[38] != 0);
    // Option 38 is still 0, so the last argument is false: the call only queues a question and the
    // boost stays in its slot.
    EXPECT_TRUE(enhDeleteQueued());
    EXPECT_NE(c.boosts[2], nullptr);
    // Clearing the dialog queue withdraws the question too, which leaves the second removal with a
    // clean start.
    dialogClearQueue(0);
    EXPECT_FALSE(enhDeleteQueued());
    // With the option set the last argument is true, so the same call empties the slot at once and
    // sends the command with slot 2.
    rec().options[38] = 1;
    enhRemove(&c, 2, rec().options[38] != 0);
    EXPECT_EQ(c.boosts[2], nullptr);
    EXPECT_EQ(sent(1, 1), (std::vector<uint32_t>{CLIENTINP_REMOVE_INVENTORY_BOOST, 2}));
}

TEST_F(WindowsDraw, ACombinedEnhancementIsNotListedAtTheAuction) {
    put(1);
    // One combine is enough to keep the boost from being listed. The packet stays empty, so the
    // refusal happens on the client.
    c.boosts[1]->iNumCombines = 1;
    enhMoveToAuction(&c, 1);
    EXPECT_TRUE(sent(0, 1).empty());
    enhMoveToAuction(&c, 4);  // empty: nothing
    EXPECT_TRUE(sent(0, 1).empty());
}

// An angle of pi/2 is where a sine peaks, so b is 127, or 0x7F. It fills the low seven bits of the
// three lower bytes, and 2b shifted into the top byte is 0x7F << 25 = 0xFE000000, which gives
// 0xFE7F7F7F in all. The u suffix keeps that last shift from overflowing a signed int.
TEST_F(WindowsDraw, TheFlashStaysInsideItsBytes) {
    // b up to 127: 2b fills the red byte's low bits and never carries out of bit 31.
    EXPECT_EQ(inspFlashColour(0, 1.5707963f), 0x7F | 0x7F << 8 | 0x7F << 16 | 0x7Fu << 25);
    *enhWindowFlash() = 0.0001f;
    open(kEnhWindow, 100, 100, 440, 73);
    // The flash starts just above 0 because 0 is the value it rests at when over. Twenty frames
    // leave a margin over the thirteen or so it takes, and the frames after the end must leave it
    // at 0.
    for (int i = 0; i < 20; ++i) {
        mouseFrame(0, 0);
        enhancementWindow();
    }
    EXPECT_EQ(*enhWindowFlash(), 0.0f);  // past pi after about 13 frames
}

// Adds two powers with different icons, so that a draw can be traced to its cell by texture name.
class InspDraw : public WindowsDraw {
protected:
    BasePower luck{}, sturdy{};
    void SetUp() override {
        WindowsDraw::SetUp();
        luck.pchName = luck.pchDisplayName = luck.pchFullName = "Luck";
        luck.pchIconName = "Luck.tga";
        sturdy.pchName = sturdy.pchDisplayName = sturdy.pchFullName = "Sturdy";
        sturdy.pchIconName = "Sturdy.tga";
    }
    void TearDown() override {
        // The task force is a local of the test that sets it, so the entity must let go of it here
        // as well: a failed ASSERT leaves the test before its own last line. This has to come
        // before the base TearDown, which gives the entity back.
        me->taskforce = nullptr;
        if (me->pl) me->pl->taskforceMode = 0;
        WindowsDraw::TearDown();
    }
    // Window 12 at (100, 300), one row of three: cell k's centre.
    static int cellX(int column) { return int(100 + 10 + (column * 36 - 2) + 18); }
    // The row's centre is 300 - 10 + 52 - 16 = 326. Columns are 36 apart: column 0 is centred on
    // 126 and column 1 on 162.
    static int cellY() { return int(300 - 10 + 52 - 16); }
    // One scripted mouse frame followed by one draw of the tray. Called without arguments it is an
    // idle frame with the mouse outside the window.
    void frame(std::vector<MouseEvent> events = {}, int x = 0, int y = 0) {
        mouseFrame(x, y, events);
        inspirationWindow();
    }
};

TEST_F(InspDraw, CellsAreGreyAndDeafInATaskForceWithoutInspirations) {
    c.inspirations[0] = &luck;
    // Both icons are expected in a tray of three columns and one row, so a column takes four
    // entries of the array: 0, 4 and 8 are the first cells of columns 0, 1 and 2.
    c.inspirations[4] = &sturdy;
    open(kInspTrayWindow, 100, 300, 124, 52);
    // Draws the tray once while it is usable, so the next frame has to change cells that are
    // already in place.
    frame();
    TaskForce tf{};
    // Bit 7 of the mask shuts the cells while taskforceMode is 1. Further down only the mode goes
    // back to 0, with mask and pointer left alone, and that is enough to open them again.
    tf.challengeMask = 1u << 7;
    me->taskforce = &tf;
    me->pl->taskforceMode = 1;
    frame();
    const auto list = drawn();
    for (const char* icon : {"Luck.tga", "Sturdy.tga"}) {
        const Drawn* d = findDrawn(list, icon);
        ASSERT_NE(d, nullptr) << icon;
        EXPECT_EQ(d->rgba[0], 0xA0A0A0FFu) << icon;
    }
    frame({leftEvent(cellX(0), cellY(), kMouseClick)}, cellX(0), cellY());
    EXPECT_TRUE(sent(2, 3).empty());
    // The task force ends: usable again, the click asks the server.
    me->pl->taskforceMode = 0;
    frame({leftEvent(cellX(0), cellY(), kMouseClick)}, cellX(0), cellY());
    EXPECT_EQ(sent(2, 3), (std::vector<uint32_t>{CLIENTINP_ACTIVATE_INSPIRATION, 0, 0}));
    // The click doesn't use up the inspiration on the client. The cell is only marked as pending
    // once the request is sent.
    EXPECT_EQ(inspTrayCell(0, 0)->state, kInspPending);
    // The local task force is about to go out of scope, so the entity must not keep pointing at
    // it.
    me->taskforce = nullptr;
}

TEST_F(InspDraw, TheArrowShowsOnlyWithMoreThanOneRowAndTogglesTheMode) {
    open(kInspTrayWindow, 100, 300, 124, 52);
    frame();
    EXPECT_FALSE(asked("Jelly_arrow_down.tga"));
    EXPECT_FALSE(asked("Jelly_arrow_up.tga"));
    // A second row is what gives the tray something to fold away, so the arrow appears on the next
    // frame.
    c.inspirationRows = 2;
    frame();
    EXPECT_TRUE(asked("Jelly_arrow_down.tga"));
    inspTrayToggleMode();
    EXPECT_EQ(inspTrayMode(), kInspTrayCollapsed);
    // Read with no values per command, so anything after the id would come out as further ids.
    // That is why only the first entry is compared.
    EXPECT_EQ(sent(0, 3).front(), uint32_t(CLIENTINP_INSPTRAY_MODE));
    inspTrayToggleMode();
    EXPECT_EQ(inspTrayMode(), kInspTrayExpanded);
}

TEST_F(InspDraw, ADragStartsOnAFilledCellAndADropOnItsOwnCellSendsNothing) {
    c.inspirations[0] = &luck;
    open(kInspTrayWindow, 100, 300, 124, 52);
    frame();
    mouseFrame(cellX(0), cellY(), {leftEvent(cellX(0), cellY(), kMouseDrag)}, true);
    inspirationWindow();
    // A drag may be reported more than once, so the test asks for at least one report and looks at
    // the latest.
    ASSERT_FALSE(rec().started.empty());
    EXPECT_EQ(rec().started.back().type, kTrayItemType_Inspiration);
    EXPECT_EQ(rec().started.back().iset, 0);
    // The start-drag hook only records the object. The test therefore turns the drag on itself and
    // feeds the recorded object back as the one being dragged.
    rec().dragging = true;
    rec().dragged = rec().started.back();
    frame({leftEvent(cellX(0), cellY(), kMouseUp)}, cellX(0), cellY());
    EXPECT_TRUE(sent(4, 3).empty());
}

// No window is drawn here. The rule is checked through its helpers: inspCountOf looks through the
// whole tray for the same power, and the count reaches 3 once entries 0, 4 and 8 all hold it.
TEST_F(InspDraw, MergeShowsForThreeOfASmallInspiration) {
    c.inspirationCols = 3;
    c.inspirations[0] = &luck;
    c.inspirations[4] = &luck;
    EXPECT_EQ(inspCountOf(&c, &luck), 2);
    c.inspirations[8] = &luck;
    EXPECT_EQ(inspCountOf(&c, &luck), 3);
    EXPECT_EQ(inspMergeTier("Luck"), 0);
    EXPECT_STREQ(inspMergeName(2, 7), "Restoration");
    // A tier without a name gives an empty string and not null, so a caller can use the result as
    // text directly.
    EXPECT_STREQ(inspMergeName(3, 0), "");
}

TEST_F(WindowsDraw, TheConverterTakesAQualifyingDropAndConvertsAtExactlyTheCost) {
    put(3);
    open(kEnhConverterWindow, 100, 100, 440, 300);
    // An enhancement of no set is not taken.
    rec().dragging = true;
    rec().dragged = TrayObj{};
    rec().dragged.type = kTrayItemType_Enhancement;
    rec().dragged.itemIndex = 3;
    // The point (300, 200) lies well inside the window, which spans 100 to 540 across and 100 to
    // 400 down, so the drop is turned down for what it carries and not for where it lands.
    mouseFrame(300, 200, {leftEvent(300, 200, kMouseUp)});
    convertEnhancementWindow();
    EXPECT_EQ(enhConverterState()->input, nullptr);
    // A refused drop leaves the drag running, because the window doesn't call the end-of-drag
    // hook.
    EXPECT_TRUE(rec().dragging);
    // The input taken directly: the button follows the count against the cost.
    ASSERT_TRUE(enhConverterTake(&c, 3));
    // The first argument is what the player holds and the second the cost: two against two is
    // enough, one against two is not.
    EXPECT_TRUE(enhConverterCanConvert(2, 2));
    EXPECT_FALSE(enhConverterCanConvert(1, 2));
    // A nonzero option 111 skips the confirmation, so the press below writes its console line at
    // once with slot 3 in it and then waits for an answer.
    rec().options[111] = 1;  // never asked
    enhConverterPress(&c, "");
    EXPECT_EQ(rec().lines, (std::vector<std::string>{"boost_convert 3 In"}));
    EXPECT_TRUE(enhConverterState()->waiting);
    // Its enhancement moved out of the slot: the window clears.
    enhConverterReset();
    ASSERT_TRUE(enhConverterTake(&c, 3));
    boost_Destroy(c.boosts[3]);
    // The null matters twice: it is how the next frame finds the slot empty, and it keeps TearDown
    // from destroying the same boost again.
    c.boosts[3] = nullptr;
    rec().dragging = false;
    mouseFrame(0, 0);
    convertEnhancementWindow();
    EXPECT_EQ(enhConverterState()->input, nullptr);
    EXPECT_TRUE(asked("tray_ring_power.tga"));
}

TEST_F(WindowsDraw, ATerminatorOnlyEmoteListLeavesTheSlotsSendingCc) {
    me->pl->numCostumes = 2;
    costumeSelectResetForTests();
    Packet* out = pktCreate(__FILE__, __LINE__);
    // The list travels as pairs of strings and "@" in first place ends it, so this packet holds
    // the terminator pair and no emote.
    pktSendString(out, "@");
    pktSendString(out, "");
    Packet* in = vtrtest::receivedCopy(out);
    costumeSelectReceiveNames(in, 0);
    pktFree(in);
    pktFree(out);
    EXPECT_TRUE(costumeSelectState()->emotes.empty());
    open(kCostumeSelectWindow, 100, 100, 707, 600);
    mouseFrame(0, 0);
    costumeSelectWindow();
    EXPECT_EQ(count(drawn(), "League_Icon_Lock_Closed.tga"), 0);
    // The click handler is called directly with the slot index. With no emote to choose, it falls
    // back to the plain command.
    costumeSelectSlotClick(1);
    EXPECT_EQ(rec().lines, (std::vector<std::string>{"cc 1"}));
}

TEST_F(WindowsDraw, TwoEmotesOfferAChoiceAndTheSecondSendsCce) {
    me->pl->numCostumes = 2;
    Packet* out = pktCreate(__FILE__, __LINE__);
    for (const char* text : {"EmoteSpin", "", "EmoteBow", "", "@", ""}) pktSendString(out, text);
    Packet* in = vtrtest::receivedCopy(out);
    costumeSelectReceiveNames(in, 0);
    pktFree(in);
    pktFree(out);
    // Two emotes make three entries because entry 0 comes before the received ones. The emotes sit
    // at 1 and 2, which is why selecting 2 below sends EmoteBow.
    ASSERT_EQ(costumeSelectState()->emotes.size(), 3u);
    costumeSelectState()->needsRefresh = false;
    open(kCostumeSelectWindow, 100, 100, 707, 600);
    mouseFrame(0, 0);
    costumeSelectWindow();
    bool label = false;
    for (const PrintedText& t : artBook().printed) label = label || t.text == "CostumeSelectEmote";
    EXPECT_TRUE(label);
    // Entry 0 is still selected here, so the slot click sends cc. Only a selected emote turns it
    // into cce with the quoted name.
    costumeSelectSlotClick(1);
    costumeSelectState()->selected = 2;
    costumeSelectSlotClick(0);
    EXPECT_EQ(rec().lines, (std::vector<std::string>{"cc 1", "cce 0 \"EmoteBow\""}));
}

TEST_F(WindowsDraw, AnInvalidCostumeInTheTailorModeAsksFirst) {
    costumeSelectState()->mode = kCostumeSelectTailor;
    // The value 2 marks costume 0 as invalid. In this mode the click then queues one dialog and
    // writes no console line before it is answered.
    costumeSelectState()->validated[0] = 2;
    costumeSelectSlotClick(0);
    EXPECT_TRUE(rec().lines.empty());
    EXPECT_EQ(dialogQueueList().size(), 1u);
}

// The badge window over two invented badges, a tourism one (id 1) and a gladiator one (id 2).
struct Badges {
    // Indexed by badge id. A word of 0 stands for an unknown badge, and the tests set the others
    // to a progress value or the owned flag.
    uint32_t words[4] = {};
    int mode = 0;
};
Badges& badges() {
    static Badges b;
    return b;
}

class BadgeDraw : public WindowsDraw {
protected:
    void SetUp() override {
        WindowsDraw::SetUp();
        badges() = Badges{};
        badgeWindowResetForTests();
        badgeWindowDrawResetForTests();
        BadgeWindowHooks h;
        // Appends both badges whatever category is showing, so the window does the filtering. Id 1
        // goes to category 1 and id 2 to category 6, the numbers the tests pass to show.
        h.definitions = [](bool, std::vector<BadgeView>* out) {
            for (int id : {1, 2}) {
                BadgeView v;
                v.id = id;
                v.name = id == 1 ? "Veraviri_Walker" : "Veraviri_Arena";
                v.category = id == 1 ? 1 : 6;
                v.displayText = "BadgeShownName";
                v.icon = "Veraviri_Badge.tga";
                out->push_back(v);
            }
        };
        h.word = [](int id, bool) { return id >= 0 && id < 4 ? badges().words[id] : 0u; };
        h.displayMode = [] { return badges().mode; };
        badgeWindowSetHooks(h);
        open(kBadgeWindow, 100, 100, 400, 400);
    }
    void TearDown() override {
        // The hooks are taken out first, so the resets that follow run without the invented
        // badges.
        badgeWindowSetHooks(BadgeWindowHooks{});
        badgeWindowResetForTests();
        badgeWindowDrawResetForTests();
        WindowsDraw::TearDown();
    }
    // Chooses the category before the mouse frame, so a press in events lands on a row of that
    // category. The category number is first turned into the window's own value.
    static void show(int category, std::vector<MouseEvent> events = {}, int x = 0, int y = 0) {
        badgeSelectCategory(badgeCategoryValue(0, category));
        mouseFrame(x, y, events);
        badgeWindow();
    }
};

TEST_F(BadgeDraw, AQuarterProgressFillsAQuarterOfTheBar) {
    // Progress counts to 1,000,000, so 250,000 is a quarter. The inner bar is 400 - 26 - 40 - 2 =
    // 332 wide and the filled part should be 83.
    badges().words[1] = 250000;
    show(1);
    const auto list = drawn();
    const Drawn* bar = findDrawn(list, "healthbar_framemain_R.tga");
    ASSERT_NE(bar, nullptr);
    // The text column: the row (400 - 26) less the icon column (8) and 32; the inner bar 2 less.
    const float inner = 400 - 26 - (8 + 32) - 2;
    EXPECT_NEAR(bar->w, inner / 4, 0.5f);
    EXPECT_EQ(bar->rgba[0], 0x2B5CD2FFu);
}

TEST_F(BadgeDraw, DisplayModeOneListsAnUnknownBadgeInTheDarkWithARedFrame) {
    show(1);
    EXPECT_EQ(findDrawn(drawn(), "Veraviri_Badge.tga"), nullptr);  // mode 0: a word of 0 is not listed
    badges().mode = 1;
    show(1);
    const auto list = drawn();
    const Drawn* icon = findDrawn(list, "Veraviri_Badge.tga");
    ASSERT_NE(icon, nullptr);
    // Opaque black blacks out the icon but keeps its shape, and the question mark is drawn as
    // well.
    EXPECT_EQ(icon->rgba[0], 0x000000FFu);
    EXPECT_NE(findDrawn(list, "badge_question_mark.tga"), nullptr);
    bool red = false;
    // Looks for the red in every draw and not under one texture name, since the test doesn't care
    // which piece of the frame carries it.
    for (const Drawn& d : list) red = red || d.rgba[0] == 0x990000FFu;
    EXPECT_TRUE(red);
    bool internal = false;  // the internal name stands in for the display name
    for (const PrintedText& t : artBook().printed) internal = internal || t.text == "Veraviri_Walker";
    EXPECT_TRUE(internal);
}

TEST_F(BadgeDraw, APressOnAnOwnedTourismBadgeMakesItTheTitleButNotOnAGladiatorOne) {
    // Both badges are owned, so the category is the only thing that can make the two presses
    // differ.
    badges().words[1] = badges().words[2] = kBadgeWordIsOwned;
    // That is y = 128, a little below the top of the first row. Each category holds one badge, so
    // the same point hits it in both.
    const int rowY = 100 + 23 + 5;
    show(1, {leftEvent(200, rowY, kMouseDown)}, 200, rowY);
    show(6, {leftEvent(200, rowY, kMouseDown)}, 200, rowY);
    EXPECT_EQ(rec().lines, (std::vector<std::string>{"set_title_id 1"}));
    // The title changes on the client at once, and the press in category 6 leaves it as it was.
    EXPECT_EQ(me->pl->badgeTitle, 1u);
}

}  // namespace
