/*
 * Runs the window onto a character's stored salvage and the moves between it and the carried
 * salvage. Nothing here changes an inventory: a drop or a call ends in a request sent over the
 * network, and the window shows the result once its list is marked dirty and rebuilt. The
 * per-frame function draws from one static window state, which the open, remember and dirty calls
 * write to between frames. A stack dropped on the window goes through the amount prompt, whose
 * answer comes back by callback to the same store function.
 */
#include "economy/storedsalvage.h"

#include <cstdio>
#include <string>

#include "app/services.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "entity/entity.h"
#include "entity/tray.h"
#include "protocol/clientcmds.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uiamountprompt.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"

namespace {

constexpr int kChatTypeNotice = 15;
constexpr int kFrameRadius = 10;
constexpr uint32_t kCountGrey = 0xA0A0A0FFu;
constexpr uint32_t kCountFull = 0xFF0000FFu;
constexpr uint32_t kHintColour = 0xFFFFFF22u;

// A null or empty key gives an empty string, and a key with no text comes back as itself.
std::string tr(const char* key) {
    if (!key || !*key) return {};
    const char* t = localizedPrintf(key);
    return t ? t : key;
}

void notice(const std::string& text) {
    // With no chat hook set the message is dropped silently.
    if (const auto chat = VTR_HOOK_MEMBER(svcChat(), systemMessage)) chat(text.c_str(), kChatTypeNotice);
}

// A player with an access level moves salvage past the capacity all the same.
bool privileged() {
    const Entity* e = econPlayer();
    return e && e->accessLevel > 0;
}

// The stack dropped from the salvage window, stored in the amount the prompt answers.
SalvageAmountOwner& storing() {
    // Static because the prompt keeps a pointer to it until the player answers, long after the
    // drop has returned.
    static SalvageAmountOwner s;
    return s;
}

void storeChosen(int amount, void* owner) {
    personalStorageStore(amount, static_cast<SalvageAmountOwner*>(owner)->name.c_str());
}

// A null character leaves the list empty and the flag cleared.
void rebuild(StoredSalvageWindow& w, const Character* c) {
    w.listDirty = false;
    w.grid.items.clear();
    if (!c) return;
    w.grid.items = salvageFilterByTab(c->storedSalvageInv, kLimitedSalvageTab);
    salvageSortItems(&w.grid.items, w.sortType);
}

void frameStyle(int style, float x, float y, float z, float w, float h, float s, uint32_t border, uint32_t back) {
    drawFrame(kFrameRadius, style, x, y, z, w, h, s, border, back, kFrameModeNormal);
}

// Acts only on the frame where carried salvage is still the drag and the left button is up. A
// release outside the window returns before the drag is ended, leaving it to others.
void dropFromInventory(const Character* c, const EconWindowDims& d) {
    const TrayObj* dragged = econDragged();
    if (!dragged || dragged->type != kSalvageDragInventory || mouseDown(kMouseButtonLeft)) return;
    CBox box;
    BuildCBox(&box, d.x, d.y, d.w, d.h);
    if (!mouseCollision(&box)) return;
    // Read before the drag ends, so nothing below depends on the drag object.
    const int index = dragged->invIndex;
    econDragEnd();  // in every case
    if (!c || index < 0 || index >= eaSize(&c->salvageInv)) return;
    const GenericInvItem* item = c->salvageInv[index];
    const Salvage* s = item ? static_cast<const Salvage*>(item->item) : nullptr;
    if (!s || !s->pchName || item->amount <= 0) return;
    // The name is copied, not the index, so the answer doesn't rely on the slot still holding the
    // same stack.
    storing().name = s->pchName;
    amountPromptOpen(&storing(), &storeChosen, item->amount, &personalStorageSliderIcon, 0);
}

}  // namespace

StoredSalvageWindow& storedSalvageWindow() {
    static StoredSalvageWindow w;
    return w;
}

void personalStorageOpen(bool atObject, const Vec3 position) {
    StoredSalvageWindow& w = storedSalvageWindow();
    w.openedAt = atObject;
    if (atObject && position) copyVec3(w.openPosition, position);
    windowSetMode(kStoredSalvageWindow, kWdwGrowing);
}

// Sets the place the distance check uses without touching the window's mode.
void personalStorageRemember(const Vec3 position) {
    StoredSalvageWindow& w = storedSalvageWindow();
    w.openedAt = true;
    if (position) copyVec3(w.openPosition, position);
}

void personalStorageSetDirty() { storedSalvageWindow().listDirty = true; }

void personalStorageStore(int amount, const char* name) {
    const Character* c = econCharacter();
    if (!c || !name || amount <= 0) return;
    // A negative capacity skips the test and so means no limit, while 0 counts as full even when
    // empty.
    if (c->storedSalvageCapacity >= 0 && character_InventorySize(c, kInventoryType_StoredSalvage) >= c->storedSalvageCapacity) {
        notice(localizedPrintf("BaseStorageFull", tr("PersonalInventionStorage").c_str()));
        storedSalvageWindow().flash = 0.0001f;
        // Privileged players still get the notice and the flash, but their request goes on.
        if (!privileged()) return;
    }
    uiNet_sendMoveSalvageToPersonalstorage(amount, name);
}

void personalStorageRetrieve(int amount, const char* name) {
    const Character* c = econCharacter();
    if (!c || !name || amount <= 0) return;
    if (c->salvageCapacity >= 0 && character_InventorySize(c, kInventoryType_Salvage) >= c->salvageCapacity) {
        notice(tr("InventionSalvageFull"));
        salvageWindowFlash();
        if (!privileged()) return;
    }
    uiNet_sendMoveSalvageFromPersonalstorage(amount, name);
}

void personalStorageStartDrag(const GenericInvItem* item, AtlasTex* icon, float scale) {
    const Character* c = econCharacter();
    const Salvage* s = item ? static_cast<const Salvage*>(item->item) : nullptr;
    // The drag carries the place in the stored inventory, not in the grid, whose order differs
    // after filtering and sorting. Any null input ends as -1 and starts no drag.
    const int index = c && s ? character_InventoryIndex(c, kInventoryType_StoredSalvage, s) : -1;
    if (index < 0) return;
    TrayObj obj{};
    obj.type = kSalvageDragStored;
    obj.invIndex = index;
    obj.scale = 1;
    econStartDrag(&obj, icon, scale);
}

void personalStorageSliderIcon(void* owner, float x, float y, float z, float scale, uint32_t colour) {
    if (!owner) return;
    const char* name = static_cast<const SalvageAmountOwner*>(owner)->name.c_str();
    const Character* c = econCharacter();
    const GenericInvItem* item = c ? character_FindInventoryItemByName(c, kInventoryType_Salvage, name) : nullptr;
    // Carried salvage is searched first and stored salvage second, so the icon is found whichever
    // side the name is on.
    if (!item) item = c ? character_FindStoredSalvageByName(c, name) : nullptr;
    const Salvage* s = item ? static_cast<const Salvage*>(item->item) : nullptr;
    if (AtlasTex* icon = s && s->pchIcon ? economyArt(s->pchIcon) : nullptr)
        displaySpriteClipped(icon, x, y, z, scale, scale, colour);
}

int personalStorageWindow() {
    StoredSalvageWindow& w = storedSalvageWindow();
    EconWindowDims d;
    if (!econWindowDims(kStoredSalvageWindow, &d)) {
        // The position is forgotten only after a frame in which the window was fully open.
        // Otherwise a position set just before opening would be lost before the window first
        // appears.
        if (w.shownLastFrame) w.openedAt = false;
        w.shownLastFrame = false;
        // Staying dirty while hidden forces a fresh list on the next showing.
        w.listDirty = true;
        return 0;
    }
    const Entity* player = econPlayer();
    // Both sides are squared distances, and the check applies only when the window was opened at a
    // place.
    if (w.openedAt && player && distance3Squared(player->mat[3], w.openPosition) > kStorageLeaveDistanceSquared) {
        windowSetMode(kStoredSalvageWindow, kWdwShrinking);
        return 0;
    }
    const Character* c = econCharacter();
    if (!w.initialised) {
        w.initialised = true;
        w.sortType = kSalvageSortNameAsc;
        comboboxInitTitle(&w.sortCombo, nullptr, 0, 0, 0, 158, 158, 200, kStoredSalvageWindow, 1, 0);
        for (int sort = 0; sort < kSalvageSortNone; ++sort)
            comboboxAddElement(&w.sortCombo, sort == 0, nullptr, salvageSortName(sort), nullptr, sort, 0xFFFFFFFFu,
                               0xFFFFFFFFu);
    }
    // The list was built from the previous character's inventory, so a new pointer makes it stale.
    if (c != w.character) {
        w.character = c;
        w.listDirty = true;
    }
    if (w.listDirty) rebuild(w, c);
    const uint32_t border = econFlashBorder(d.colour, &w.flash);
    const float s = d.s;
    frameStyle(2, d.x, d.y, d.z, d.w, 36 * s, s, border, d.back);
    // The three frames overlap by 2 units: at scale 1 and height 300 the header ends at 36 and the
    // body runs from 34 to 278, while the footer starts at 276.
    frameStyle(3, d.x, d.y + 34 * s, d.z, d.w, d.h - 56 * s, s, border, d.back);
    frameStyle(2, d.x, d.y + d.h - 24 * s, d.z, d.w, 24 * s, s, border, d.back);
    // While growing or shrinking only the frames are drawn, and no drop is taken.
    if (windowGetMode(kStoredSalvageWindow) != kWdwOpen) return 0;
    w.shownLastFrame = true;
    econPrintKey("PersonalInventionStorage", d.x + 12 * s, d.y + 26 * s - uiTextHeight(kUiFontDefault, s), d.z + 1, s,
                 0xFFFFFFFFu);
    const int stored = c ? character_InventorySize(c, kInventoryType_StoredSalvage) : 0;
    const int capacity = c ? c->storedSalvageCapacity : 0;
    char count[32];
    std::snprintf(count, sizeof count, "%d/%d", stored, capacity);
    econPrintRaw(count, d.x + d.w - 60 * s, d.y + 26 * s - uiTextHeight(kUiFontDefault, s), d.z + 1, s,
                 stored >= capacity ? kCountFull : kCountGrey);
    // The grid fills the gap between header and footer, from 36 down to 24 units above the bottom
    // edge.
    salvageGrid(kStoredSalvageWindow, d.x + 3 * s, d.y + 36 * s, d.z, d.w - 6 * s, d.h - 60 * s, s, &w.grid,
                &personalStorageStartDrag);
    if (w.grid.items.empty()) {
        const std::string hint = tr("DragSalvageHere");
        const float t = 1.5f * s;
        uiTextPrint(kUiFontDefault, d.x + d.w / 2, d.y + d.h / 2, d.z + 1, t, t, kUiPrintCentre, kHintColour,
                    kHintColour, hint.c_str());
    }
    // The combo box takes unscaled units, hence the division: width 600 at scale 1.5 gives 400 -
    // 164 = 236.
    comboboxSetPosition(&w.sortCombo, d.w / s - 164, d.h / s - 24, -1);
    comboboxDisplay(&w.sortCombo);
    if (w.sortCombo.changed) {
        // Cleared here so one choice is handled once. The grid is already drawn, so the new order
        // shows next frame.
        w.sortCombo.changed = 0;
        const int sort = comboboxGetSelectedId(&w.sortCombo);
        if (sort >= 0 && sort < kSalvageSortNone) {
            w.sortType = sort;
            rebuild(w, c);
        }
    }
    dropFromInventory(c, d);
    return 0;
}

void personalStorageResetForTests() {
    storedSalvageWindow() = StoredSalvageWindow{};
    storing() = SalvageAmountOwner{};
}
