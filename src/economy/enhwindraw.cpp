// The enhancement window (35) drawn: the frame with its border flash, the row tabs, one row of
// ten slots, drags between slots, the context menu, and the ways out to the trade, the store
// and the auction house.
#include <algorithm>
#include "core/standin.h"
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "character/boost.h"
#include "character/boostinv.h"
#include "character/character.h"
#include "character/powerdefs.h"
#include "core/language/msgformat.h"
#include "economy/auctioncat.h"
#include "economy/auctionhouse.h"
#include "economy/auctionui.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/enhwindow.h"
#include "economy/infowin.h"
#include "economy/insptray.h"
#include "economy/store.h"
#include "economy/trade.h"
#include "economy/uienhancement.h"
#include "entity/tray.h"
#include "protocol/clientcmds.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "ui/uiframe.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"
#include "widgets/uitabcontrol.h"

namespace {

constexpr int kFrameRadius = 10, kFramePx = 3;
constexpr int kAuctionHouseWindow = 113;
constexpr int kOptionHideDeletePrompt = 38;
constexpr float kSlotBox = 32;
constexpr int kChatTypeSystemError = 15;

// Tab data: the row numbers as text; the same pointers every frame, so that a selection
// survives the rebuild.
constexpr const char* kRowData[7] = {"1", "2", "3", "4", "5", "6", "7"};

struct Window {
    UITabControl* tabs = nullptr;
    ContextMenu* menu = nullptr;
    TrayObj context{};  // kind 5 and the slot
    // enhWindowFlash hands out this field's address, so code elsewhere can start the flash that
    // enhancementWindow passes to econFlashBorder.
    float flash = 0;
};
Window& w() {
    static Window s;
    return s;
}

bool usable(const Character* c, int slot) { return c && slot >= 0 && slot < std::min(c->boostInventorySize, kCharacterBoostSlots); }

Boost* slotBoost(const Character* c, int slot) {
    return c && slot >= 0 && slot < kCharacterBoostSlots ? c->boosts[slot] : nullptr;
}

// Looked up afresh on each call, so the menu's entries act on what the slot holds now. It is null
// once the slot is empty, and the callers test for that.
Boost* contextBoost() { return slotBoost(econCharacter(), w().context.itemIndex); }

const char* contextTitle(void*) {
    const Boost* b = contextBoost();
    return b && b->ppowBase && b->ppowBase->pchDisplayName ? b->ppowBase->pchDisplayName : "";
}

// The visibility callbacks answer 3 for an entry that can be used, 1 for one shown greyed and 0
// for one left out.
int infoVisible(void*) { return 3; }
void infoRun(void*) {
    if (const Boost* b = contextBoost()) info_Boost(b->ppowBase, b->iNumCombines, false, b->iLevel);
}

int auctionVisible(void*) {
    if (!windowIsOpen(kAuctionHouseWindow)) return 0;
    const Boost* b = contextBoost();
    // A combined enhancement keeps the entry but greyed, matching the refusal in enhMoveToAuction.
    return b && b->iNumCombines == 0 ? 3 : 1;
}
void auctionRun(void*) { enhMoveToAuction(econCharacter(), w().context.itemIndex); }

// The management screen opens this menu too: a front-end menu owns the screen there, and no
// trade runs under it.
int tradeVisible(void*) { return windowIsOpen(kTradeWindow) && !shellMenuActive() ? 3 : 0; }
void tradeRun(void*) { tradeOfferEnhancement(econPlayer(), w().context.itemIndex); }

// Only beside an open store window; a store that does not buy it shows 0, greyed.
int sellForVisible(void*) {
    if (!windowIsOpen(kStoreWindow)) return 0;
    return storeEnhancementSellPrice(w().context.itemIndex) > 0 ? 3 : 1;
}
const char* sellForText(void*) {
    // The price is 64 bits wide and the message takes an int, so it is clamped to 0..INT_MAX
    // before the cast.
    const int64_t price = std::clamp<int64_t>(storeEnhancementSellPrice(w().context.itemIndex), 0, INT_MAX);
    return localizedPrintf("CMSellFor", int(price));
}
void sellForRun(void*) { storeSellEnhancement(w().context.itemIndex); }

void removeRun(void*) {
    Character* c = econCharacter();
    enhRemove(c, w().context.itemIndex, econOption(kOptionHideDeletePrompt) != 0);
    econPlayInterfaceSound("Reject5");
}

// Built once and kept; the entries appear in the order they are added here. The callbacks ignore
// their argument and read the slot from w().context, so one menu serves all slots.
ContextMenu* menu() {
    if (w().menu) return w().menu;
    ContextMenu* m = contextMenu_Create(nullptr);
    contextMenu_addVariableTitle(m, &contextTitle);
    contextMenu_addCode(m, &infoVisible, nullptr, &infoRun, nullptr, "CMInfoString", nullptr);
    contextMenu_addCode(m, &auctionVisible, nullptr, &auctionRun, nullptr, "CMMoveToAuction", nullptr);
    contextMenu_addCode(m, &tradeVisible, nullptr, &tradeRun, nullptr, "CMMoveToTrade", nullptr);
    // The price is formatted already.
    contextMenu_addElement(m, CME_CODE, &sellForVisible, nullptr, &sellForRun, nullptr, &sellForText, nullptr,
                           nullptr, nullptr, [](void*) { return 0; }, nullptr);
    // Runs only while the menu is being built, so whatever the hook adds lands between the sell
    // entry and the divider.
    VTR_CALL_HOOK(economyHooks(), menuAddGive, m);
    contextMenu_addDivider(m);
    contextMenu_addCode(m, &contextMenu_alwaysAvailable, nullptr, &removeRun, nullptr, "CMRemoveEnhancement", nullptr);
    w().menu = m;
    return m;
}

// The tab's data is its row number as text, counted from 1, while rows are drawn from 0: "3" gives
// row 2. Without a selected tab the first row is shown.
int selectedRow() {
    const char* data = static_cast<const char*>(uiTabControlGetCurrentData(w().tabs));
    return data ? std::max(0, std::atoi(data) - 1) : 0;
}

void rebuildTabs(const Character* c) {
    if (!w().tabs) w().tabs = uiTabControlCreate(nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
    // The selection has to be read before the clear and put back after the tabs are added. If its
    // row is no longer offered, nothing is restored and the control's own choice stands.
    void* kept = uiTabControlGetCurrentData(w().tabs);
    uiTabControlClear(w().tabs);
    for (const EnhRowTab& t : enhRowTabs(c)) {
        // Keeps the index inside kRowData, which has seven entries: 70 slots in rows of 10.
        const int n = std::clamp(std::atoi(t.data.c_str()), 1, 7);
        uiTabControlAdd(w().tabs, t.text.c_str(), const_cast<char*>(kRowData[n - 1]));
    }
    if (kept && uiTabControlHasData(w().tabs, kept)) uiTabControlSelectByData(w().tabs, kept);
}

// The ring is drawn at z + 2 over its hole at z. While an enhancement is being dragged, usable
// slots are highlighted as possible targets; unusable ones stay grey.
void drawEmptySlot(const Character* c, int slot, float cx, float cy, float z, float iconScale, uint32_t colour) {
    const TrayObj* drag = econDragged();
    const bool dragging = drag && (drag->type == kTrayItemType_Enhancement || drag->type == kTrayItemType_StoredEnhancement);
    if (dragging && usable(c, slot)) {
        econSpriteCentred("EnhncTray_Ring_highlight.tga", cx, cy, z + 2, iconScale, 0xFFFFFFFFu);
        econSpriteCentred("EnhncTray_RingHole_highlight.tga", cx, cy, z, iconScale, 0xFFFFFFFFu);
    } else if (!usable(c, slot)) {
        econSpriteCentred("tray_ring_power.tga", cx, cy, z + 2, iconScale * 2, 0x888888FFu);
        econSpriteCentred("EnhncTray_RingHole.tga", cx, cy, z, iconScale, 0x88888800u);
    } else {
        // Colours hold alpha in the low byte, so this makes the slot fully opaque whatever the
        // window's own transparency.
        const uint32_t opaque = colour | 0xFFu;
        econSpriteCentred("tray_ring_power.tga", cx, cy, z + 2, iconScale * 2, opaque);
        econSpriteCentred("EnhncTray_RingHole.tga", cx, cy, z, iconScale, opaque);
    }
}

}  // namespace

float* enhWindowFlash() { return &w().flash; }

void enhMoveToAuction(Character* c, int slot) {
    const Boost* b = slotBoost(c, slot);
    if (!b || !b->ppowBase) return;
    if (b->iNumCombines) {
        if (const auto chat = VTR_HOOK_MEMBER(svcChat(), systemMessage)) chat(localizedPrintf("CantAuctionCombined"), kChatTypeSystemError);
        return;
    }
    // The id is built from the enhancement's full name and level. An item the catalog does not
    // know is sent with index -1.
    const std::string id = auctionItemIdOf(kTrayItemType_Enhancement, b->ppowBase->pchFullName, b->iLevel);
    const AuctionCatalogItem* item = auctionItemById(id.c_str());
    uiNet_sendAuctionAdditem(id.c_str(), slot, 1, 0, 1, item ? item->index : -1);
    // The entry is added to the player's own list at once, without waiting for an answer from the
    // server.
    auctionOwnAddEntry(id.c_str(), slot, 1, 0, 1, 0, 0, 0, 0, true);
}

// Draws one slot and handles its input, in an order that matters: a drop is settled first, so that
// the icon drawn is the one the slot holds afterwards, then come the icon, the start of a drag and
// the clicks.
void enhDrawSlot(Character* c, Boost* boost, float cx, float cy, float z, float scale, uint32_t colour, int slot) {
    CBox box;
    BuildCBox(&box, cx - kSlotBox / 2, cy - kSlotBox / 2, kSlotBox, kSlotBox);
    float size = scale;
    const TrayObj* drag = econDragged();
    if (drag && drag->type == kTrayItemType_Enhancement) {
        // The slot the drag came from shows its content at half size while the drag lasts.
        if (drag->itemIndex == slot) size *= 0.5f;
        if (econDropsOn(&box)) {
            const int from = drag->itemIndex;
            // A refused drop does not end the drag here. The boost is read again in either case,
            // because a successful swap has replaced the one passed in.
            if (enhDrop(c, from, slot)) econDragEnd();
            boost = slotBoost(c, slot);
        }
    }
    if (!boost) {
        drawEmptySlot(c, slot, cx, cy, z, size * 0.5f, colour);
        return;
    }
    // The display record is made on first drawing and stays attached to the boost; the draw call
    // below needs it.
    if (!boost->pDisplay) uiEnhancementCreateFromBoost(boost);
    if (mouseCollision(&box)) size *= 1.1f;
    // Clicks are read before the icon's own tooltip handling takes the right button.
    const bool left = mouseClickHit(&box, kMouseButtonLeft);
    const bool right = mouseClickHit(&box, kMouseButtonRight);
    auto* record = static_cast<uiEnhancement*>(boost->pDisplay);
    AtlasTex* frame = uiEnhancementDraw(record, cx, cy, z, size * 0.5f, size, kToolTipGameMenu, kEnhWindow, true,
                                        false, 0);
    // While the delete question is waiting, the slot is still drawn but takes no drags or clicks,
    // so its content cannot be moved from here before the answer.
    if (enhDeleteQueued()) return;
    if (econDragStarts(&box)) {
        TrayObj obj{};
        obj.type = kTrayItemType_Enhancement;
        obj.scale = 1;
        obj.trayKind = obj.trayNum = obj.slotNum = -1;
        obj.itemIndex = slot;
        const float cursor = econCursorScale();
        // Divided by the cursor's scale: size 1.1 with a cursor scale of 2 gives 0.55. The test
        // keeps a zero scale from being divided by.
        econStartDrag(&obj, frame ? frame : uiEnhancementGetIcon(record), cursor > 0 ? size / cursor : size);
        return;
    }
    if (left) {
        if (shellMenuActive()) return;
        // An open trade takes the click before an open auction house. With neither open a left
        // click does nothing.
        if (windowIsOpen(kTradeWindow)) tradeOfferEnhancement(econPlayer(), slot);
        else if (windowIsOpen(kAuctionHouseWindow)) enhMoveToAuction(c, slot);
    } else if (right) {
        enhOpenContextMenu(slot, cx, cy);
    }
}

void enhOpenContextMenu(int slot, float cx, float cy) {
    // The context must be filled before the menu is shown, since its title and entries read the
    // slot from it. It lives in the static window state, so the pointer given to the menu stays
    // valid after this function returns.
    w().context = TrayObj{};
    w().context.type = kTrayItemType_Enhancement;
    w().context.itemIndex = slot;
    // With cy = 300 the slot's top is 284, below 384, so the menu is placed at its lower edge,
    // 316. With cy = 500 the top is 484 and the menu is placed there.
    const float top = cy - kSlotBox / 2;
    // Below the slot in the upper half of the screen, above it in the lower half.
    contextMenu_display(&w().context, menu(), cx, top < 384 ? cy + kSlotBox / 2 : top);
}

void enhDrawRow(Character* c, int row, float x, float y, float z, float scale, float width, uint32_t colour) {
    // Ten columns of 41 take 410 units, and the rest is split between both sides. At width 500 and
    // scale 1 the margin is 45, so column 3 is centred at x + 45 + 123 + 16 = x + 184.
    const float margin = (width - std::floor(410 * scale)) / 2;
    for (int column = 0; column < kEnhRowSlots; ++column) {
        const int slot = row * kEnhRowSlots + column;
        if (slot >= kCharacterBoostSlots) break;
        const float cx = std::floor(x + margin + 41 * column * scale) + 16 * scale;
        enhDrawSlot(c, slotBoost(c, slot), cx, y, z, scale, colour, slot);
    }
}

int enhancementWindow() {
    EconWindowDims d;
    if (!econWindowDims(kEnhWindow, &d)) return 0;
    Character* c = econCharacter();
    menu();
    rebuildTabs(c);
    const uint32_t border = econFlashBorder(d.colour, &w().flash);
    drawFrame(kFrameRadius, kFramePx, d.x, d.y, d.z, d.w, d.h, d.s, border, d.back, kFrameModeNormal);
    drawTabControl(w().tabs, d.x + 10 * d.s, d.y, d.z, d.w - 20 * d.s, 18, d.s, d.colour, d.colour, 0);
    const float y = d.y + 9 * d.s;
    UIBox clip{std::floor(d.x), std::floor(y), std::floor(d.w), std::floor(d.h)};
    clipperPush(&clip);
    // The row is centred vertically in the clipped area, which starts 9 units below the window's
    // top so that the tabs stay clear of it.
    if (c) enhDrawRow(c, selectedRow(), d.x, y + d.h / 2, d.z, d.s, d.w, d.colour);
    clipperPop();
    return 0;
}

void enhWindowResetForTests() {
    if (w().tabs) uiTabControlDestroy(w().tabs);
    w() = Window{};
}
