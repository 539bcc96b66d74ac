// The inspiration tray and the salvage window as the player uses them in the running client:
// the mouse read by the input layer, the game menu's window pass drawing the windows, their
// cells and context menus, and what reaches the map server: an inspiration's use cancels the
// queued power first, and with a base storage bin shown inspirations and salvage move into it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/window.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/storage.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/powerdefs.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/insptray.h"
#include "economy/salvagewin.h"
#include "entity/tray.h"
#include "hud/traywindow.h"
#include "program.h"
#include "protocol/groups.h"
#include "protocol/mapcmds.h"
#include "social/friendwindow.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiwindows.h"
#include "widgets/uicontextmenu.h"

namespace {

using namespace clienttest;

// The program's devices with a pointer that stands where the test's mouse moved it: the frame
// takes the pointer's place from the device.
int g_cursorX = 0, g_cursorY = 0;
const InputDevices kPointerDevices = [] {
    InputDevices d = kDevices;
    d.cursorPosition = [](int* x, int* y) {
        *x = g_cursorX;
        *y = g_cursorY;
    };
    return d;
}();

// The tray, one row of two cells 36 units wide; the window manager places it.
constexpr float kTrayX = 100, kTrayY = 300, kTrayW = 88, kTrayH = 52;
constexpr int kBinId = 7;
char g_crate[] = "Veraviri Crate";
char g_everyInspiration[] = "Inspirations.*";
char g_largeOnly[] = "Inspirations.Large.*";
char g_salvageCrate[] = "Veraviri Salvage Crate";
char g_veraviriSalvage[] = "Veraviri_*";

class InspTrayClicks : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        inpShutdown();
        inpSetDevices(&kPointerDevices);
        ASSERT_EQ(inpInit(), 0);
        windowSetForcedSize(1024, 768);
        uiArtSetLookup(&flatWhiteArt);
        inspTrayResetForTests();
        inspTrayDrawResetForTests();
        luck_.pchName = "Luck";
        luck_.pchFullName = "Inspirations.Small.Luck";
        luck_.pchDisplayName = "Luck";
        luck_.pchDisplayShortHelp = "Veraviri fortune";
        luck_.pchIconName = "white";
        luck_.bBoostTradeable = true;
        me_ = enterGameWithCharacter(server, 2, 1);
        ASSERT_NE(me_, nullptr);
        c_ = charEntCharacter(me_);
        ASSERT_NE(c_, nullptr);
        c_->inspirations[0] = &luck_;
        windowSetMode(kInspTrayWindow, kWdwOpen);
        windowSetDims(kInspTrayWindow, kTrayX, kTrayY, kTrayW, kTrayH);
        uiFrame();  // the cells take the grid
        float x = 0, y = 0, z = 0, w = 0, h = 0, scale = 0;
        uint32_t colour = 0, back = 0;
        windowGetDims(kInspTrayWindow, &x, &y, &z, &w, &h, &scale, &colour, &back);
        // Cell (0, 0): 36 x 32 units from 8 units right of the window's left edge, its bottom
        // 10 units above the window's.
        cellX_ = int(x + 26 * scale);
        cellY_ = int(y + h - 26 * scale);
        commandsSince(server, seen_);
    }
    void TearDown() override {
        contextMenuResetForTests();
        trayObjClearDrag();
        if (c_) c_->inspirations[0] = nullptr;
        windowSetMode(kInspTrayWindow, kWdwClosed);
        windowSetMode(kBaseStorageWindow, kWdwClosed);
        eaDestroy(&g_base.rooms);
        eaDestroy(&room_.details);
        eaDestroy(&bin_.ppchFunctionParams);
        if (me_) {
            me_->supergroup = nullptr;
            me_->supergroupId = 0;
        }
        inspTrayResetForTests();
        inspTrayDrawResetForTests();
        friendWindowReset();  // the window pass drew the friends window's tabs
        leave();
        uiArtSetLookup(nullptr);
        spriteListReset();
        windowClearForcedSize();
        Mouse::get().events.clear();
        g_cursorX = g_cursorY = 0;
        Program::TearDown();
    }
    static void uiFrame() {
        maptest::TestClock::advanceMs(kFrameMs);
        inpUpdate();
        serve_menus();
    }
    // Moves the pointer to (x, y) and clicks the button there within one frame.
    static void clickAt(int x, int y, int button = 0) {
        int px = 0, py = 0;
        inpMousePosOfFrame(&px, &py);
        const uint32_t now = cmdControlClockMs();
        Mouse::get().events.push_back({PlatMouseEventKind::Motion, x - px, y - py, 0, false, 0, now});
        g_cursorX = x;
        g_cursorY = y;
        Mouse::get().events.push_back({PlatMouseEventKind::Button, 0, 0, button, true, 0, now});
        Mouse::get().events.push_back({PlatMouseEventKind::Button, 0, 0, button, false, 0, now});
        uiFrame();
    }
    // The open menu's row whose text is the key, its centre on the screen; false when it is not
    // shown.
    static bool rowOf(const char* key, int* x, int* y, int* state) {
        ContextMenu* m = contextMenu_openMenu();
        if (!m) return false;
        float top = m->box[1];
        for (ContextMenuElement* e : m->elements) {
            const int s = e->visible ? e->visible(e->visibleData ? e->visibleData : m->data) : CM_AVAILABLE;
            if (s <= CM_HIDDEN) continue;
            if (e->text == key) {
                *x = int(m->x + m->width / 2);
                *y = int(top + kContextMenuRowHeight / 2);
                *state = s;
                return true;
            }
            top += e->type == CME_DIVIDER ? kContextMenuDividerHeight : kContextMenuRowHeight;
        }
        return false;
    }
    std::vector<maptest::ClientCommand> received() {
        std::vector<maptest::ClientCommand> out;
        for (const maptest::ClientCommand& c : commandsSince(server, seen_))
            if (c.id == CLIENTINP_ACTIVATE_INSPIRATION || c.id == CLIENTINP_CANCEL_QUEUED_POWER ||
                c.id == CLIENTINP_BASESTORAGE_ADJ_INSPIRATION_FROM_INV || c.id == CLIENTINP_MOVE_INSPIRATION)
                out.push_back(c);
        return out;
    }
    // A base whose one item is an inspiration bin taking every inspiration, which the player's
    // supergroup may fill; the map server then shows it as the player's interaction.
    void showInspirationBin() {
        bin_.eFunction = kDetailFunc_StorageInspiration;
        bin_.bAccessPermissions = 1;
        bin_.pchDisplayName = g_crate;
        eaPush(&bin_.ppchFunctionParams, g_everyInspiration);
        item_.id = kBinId;
        item_.info = &bin_;
        item_.permissions = 1;
        eaPush(&room_.details, &item_);
        eaPush(&g_base.rooms, &room_);
        me_->supergroupId = 41;
        me_->supergroup = group_.get();
        me_->accessLevel = 1;
        ASSERT_TRUE(receive([](Packet* p) {
            pktSendBitsPack(p, 1, SERVER_UPDATE_BASE_INTERACT);
            pktSendBitsPack(p, 1, 1);  // active
            pktSendBitsPack(p, 5, kBinId);
            pktSendBitsPack(p, 3, 15);  // an inspiration bin
        }));
        for (int i = 0; i < 20 && !windowIsOpen(kBaseStorageWindow); ++i) frame(server);
        ASSERT_TRUE(windowIsOpen(kBaseStorageWindow));
    }

    maptest::MapServer server;
    Entity* me_ = nullptr;
    Character* c_ = nullptr;
    BasePower luck_{};
    size_t seen_ = 0;
    int cellX_ = 0, cellY_ = 0;  // the centre of cell (0, 0); the next cell is 36 to the right
    Detail bin_{};
    RoomDetail item_{};
    BaseRoom room_{};
    std::unique_ptr<Supergroup> group_ = std::make_unique<Supergroup>();
};

TEST_F(InspTrayClicks, AClickedInspirationCancelsTheQueuedPowerAndIsUsed) {
    clickAt(cellX_, cellY_);
    const std::vector<maptest::ClientCommand> got = received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, CLIENTINP_CANCEL_QUEUED_POWER) << "the queued power goes before the inspiration";
    EXPECT_EQ(got[1].id, CLIENTINP_ACTIVATE_INSPIRATION);
    EXPECT_EQ(got[1].values, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(inspTrayCell(0, 0)->state, kInspPending);

    // An empty cell answers nothing.
    clickAt(cellX_ + 36, cellY_);
    EXPECT_TRUE(received().empty());
}

TEST_F(InspTrayClicks, TheMenuNamesTheInspirationAndOffersStorageOnlyWithABinShown) {
    clickAt(cellX_, cellY_, 1);
    ContextMenu* m = contextMenu_openMenu();
    ASSERT_NE(m, nullptr);
    ASSERT_GE(m->elements.size(), 3u);
    ASSERT_NE(m->elements[1]->textCallback, nullptr);
    EXPECT_STREQ(m->elements[0]->textCallback(m->data), "Luck");
    EXPECT_STREQ(m->elements[1]->textCallback(m->data), "Veraviri fortune") << "the second title is its short help";
    int x = 0, y = 0, state = 0;
    EXPECT_FALSE(rowOf("CMMoveToStorage", &x, &y, &state)) << "no base storage window open";
    contextMenuResetForTests();
    uiFrame();

    showInspirationBin();
    clickAt(cellX_, cellY_, 1);
    ASSERT_TRUE(rowOf("CMMoveToStorage", &x, &y, &state));
    EXPECT_EQ(state, CM_AVAILABLE);
    uiFrame();  // the menu is laid out where it opened
    ASSERT_TRUE(rowOf("CMMoveToStorage", &x, &y, &state));
    clickAt(x, y);
    const std::vector<maptest::ClientCommand> got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, CLIENTINP_BASESTORAGE_ADJ_INSPIRATION_FROM_INV);
    EXPECT_EQ(got[0].values, (std::vector<uint32_t>{uint32_t(kBinId), 0, 1, 0, 0})) << "bin, into it, one, from column 0 row 0";
}

TEST_F(InspTrayClicks, ABinThatRefusesTheInspirationGreysTheEntry) {
    showInspirationBin();
    eaDestroy(&bin_.ppchFunctionParams);
    eaPush(&bin_.ppchFunctionParams, g_largeOnly);  // takes other inspirations only
    clickAt(cellX_, cellY_, 1);
    int x = 0, y = 0, state = 0;
    ASSERT_TRUE(rowOf("CMMoveToStorage", &x, &y, &state));
    EXPECT_EQ(state, CM_UNAVAILABLE);
}

// Dropped while the HUD drags it: the widgets refuse their up-hits during a drag, and the tray
// still takes the drop.
TEST_F(InspTrayClicks, AnInspirationDroppedOnTheOtherCellMovesThere) {
    TrayObj obj{};
    obj.type = kTrayItemType_Inspiration;
    obj.scale = 1;
    obj.iset = 0;
    obj.ipow = 0;
    trayObjStartDrag(&obj, uiArt("white"), 0, 1);
    clickAt(cellX_ + 36, cellY_);
    const std::vector<maptest::ClientCommand> got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, CLIENTINP_MOVE_INSPIRATION);
    EXPECT_EQ(got[0].values, (std::vector<uint32_t>{0, 0, 1, 0}));
    EXPECT_FALSE(trayDrag().dragging);
}

TEST_F(InspTrayClicks, AStoredInspirationDroppedOnAnEmptyCellComesOutOfTheBin) {
    showInspirationBin();
    StoredInspiration stored{};
    stored.ppow = &luck_;
    stored.amount = 2;
    eaPush(&item_.storedInspiration, &stored);
    // A stored inspiration lifted out of the bin's window rides the drag with its bin and place.
    TrayObj obj{};
    obj.type = kTrayItemType_StoredInspiration;
    obj.scale = 1;
    obj.invIndex = kBinId;
    obj.itemIndex = 0;
    trayObjStartDrag(&obj, uiArt("white"), 0, 1);
    clickAt(cellX_ + 36, cellY_);  // let go over the empty cell
    EXPECT_FALSE(trayDrag().dragging) << "the drop ends the drag";
    const std::vector<maptest::ClientCommand> got = received();
    eaDestroy(&item_.storedInspiration);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, CLIENTINP_BASESTORAGE_ADJ_INSPIRATION_FROM_INV);
    EXPECT_EQ(got[0].values, (std::vector<uint32_t>{uint32_t(kBinId), 1, 1, 1, 0})) << "bin, out of it, one, to column 1 row 0";
    EXPECT_EQ(got[0].text, "Inspirations.Small.Luck");
}

// The salvage window beside an open salvage bin: a click on a cell puts one in the bin.
class SalvageBinClicks : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        inpShutdown();
        inpSetDevices(&kPointerDevices);
        ASSERT_EQ(inpInit(), 0);
        windowSetForcedSize(1024, 768);
        uiArtSetLookup(&flatWhiteArt);
        salvageWindowResetForTests();
        gear_.pchName = "Veraviri_Gear";
        gear_.pchDisplayName = "Veraviri Gear";
        eaPush(&g_SalvageDefs.ppSalvage, &gear_);
        me_ = enterGameWithCharacter(server, 1, 1);
        ASSERT_NE(me_, nullptr);
        ASSERT_NE(me_->pchar, nullptr);
        character_AdjustSalvageEx(me_->pchar, &gear_, 3, "test");
        bin_.eFunction = kDetailFunc_StorageSalvage;
        bin_.bAccessPermissions = 1;
        bin_.pchDisplayName = g_salvageCrate;
        eaPush(&bin_.ppchFunctionParams, g_veraviriSalvage);
        item_.id = kBinId;
        item_.info = &bin_;
        item_.permissions = 1;
        eaPush(&room_.details, &item_);
        eaPush(&g_base.rooms, &room_);
        me_->supergroupId = 41;
        me_->supergroup = group_.get();
        me_->accessLevel = 1;
        uiFrame();  // the game menu's first pass sets its windows up
        windowSetMode(kSalvageWindow, kWdwOpen);
        windowSetDims(kSalvageWindow, 200, 200, 320, 300);
    }
    void TearDown() override {
        contextMenuResetForTests();
        windowSetMode(kSalvageWindow, kWdwClosed);
        windowSetMode(kBaseStorageWindow, kWdwClosed);
        for (int i = eaSize(&item_.storedSalvage) - 1; i >= 0; --i) storedSalvageDestroy(item_.storedSalvage[i]);
        eaDestroy(&item_.storedSalvage);
        eaDestroy(&g_base.rooms);
        eaDestroy(&room_.details);
        eaDestroy(&bin_.ppchFunctionParams);
        if (me_) {
            me_->supergroup = nullptr;
            me_->supergroupId = 0;
        }
        salvageWindowResetForTests();
        friendWindowReset();  // the window pass drew the friends window's tabs
        leave();
        eaDestroy(&g_SalvageDefs.ppSalvage);
        uiArtSetLookup(nullptr);
        spriteListReset();
        windowClearForcedSize();
        Mouse::get().events.clear();
        g_cursorX = g_cursorY = 0;
        Program::TearDown();
    }
    static void uiFrame() {
        maptest::TestClock::advanceMs(kFrameMs);
        inpUpdate();
        serve_menus();
    }
    // The map server shows the bin as the player's interaction.
    void showBin() {
        ASSERT_TRUE(receive([](Packet* p) {
            pktSendBitsPack(p, 1, SERVER_UPDATE_BASE_INTERACT);
            pktSendBitsPack(p, 1, 1);
            pktSendBitsPack(p, 5, kBinId);
            pktSendBitsPack(p, 3, 14);  // a salvage bin
        }));
        for (int i = 0; i < 20 && !windowIsOpen(kBaseStorageWindow); ++i) frame(server);
        ASSERT_TRUE(windowIsOpen(kBaseStorageWindow));
    }
    // A click at the centre of the salvage window's first cell.
    void clickFirstCell() {
        uiFrame();  // the grid is listed
        float x = 0, y = 0, z = 0, w = 0, h = 0, scale = 0;
        uint32_t colour = 0, back = 0;
        windowGetDims(kSalvageWindow, &x, &y, &z, &w, &h, &scale, &colour, &back);
        const int cx = int(x + (3 + kSalvageCellSize / 2) * scale), cy = int(y + (23 + kSalvageCellSize / 2) * scale);
        int px = 0, py = 0;
        inpMousePosOfFrame(&px, &py);
        const uint32_t now = cmdControlClockMs();
        Mouse::get().events.push_back({PlatMouseEventKind::Motion, cx - px, cy - py, 0, false, 0, now});
        Mouse::get().events.push_back({PlatMouseEventKind::Button, 0, 0, 0, true, 0, now});
        Mouse::get().events.push_back({PlatMouseEventKind::Button, 0, 0, 0, false, 0, now});
        g_cursorX = cx;
        g_cursorY = cy;
        uiFrame();
    }
    std::vector<maptest::ClientCommand> received() {
        std::vector<maptest::ClientCommand> out;
        for (const maptest::ClientCommand& c : commandsSince(server, seen_))
            if (c.id == CLIENTINP_BASESTORE_ADJ_SALVAGE_FROM_INV) out.push_back(c);
        return out;
    }

    maptest::MapServer server;
    Entity* me_ = nullptr;
    Salvage gear_{};
    size_t seen_ = 0;
    Detail bin_{};
    RoomDetail item_{};
    BaseRoom room_{};
    std::unique_ptr<Supergroup> group_ = std::make_unique<Supergroup>();
};

TEST_F(SalvageBinClicks, AClickedCellPutsOneIntoTheShownBin) {
    showBin();
    commandsSince(server, seen_);
    clickFirstCell();
    const std::vector<maptest::ClientCommand> got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].values, (std::vector<uint32_t>{uint32_t(kBinId), 0, 1})) << "bin, into it, one";
    EXPECT_EQ(got[0].text, "Veraviri_Gear");
}

TEST_F(SalvageBinClicks, AFullBinSendsNothing) {
    eaDestroy(&bin_.ppchFunctionParams);
    char full[] = "_MAX=-1";
    eaPush(&bin_.ppchFunctionParams, g_veraviriSalvage);
    eaPush(&bin_.ppchFunctionParams, full);
    StoredSalvage* held = storedSalvageCreate();  // the one place is taken
    held->salvage = &gear_;
    held->amount = 1;
    eaPush(&item_.storedSalvage, held);
    showBin();
    commandsSince(server, seen_);
    clickFirstCell();
    EXPECT_TRUE(received().empty());
}

}  // namespace
