// The inspiration tray (window 12) drawn: the cells from the bottom row up, greyed when the
// inspiration cannot be used now, clicks, drags and drops, the expansion arrow, the height that
// follows the mode, the border flash and the context menu with the merge sub-menus.
#include <algorithm>
#include "core/standin.h"
#include <cmath>
#include <string>

#include "app/cmdparse.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "character/character.h"
#include "character/chareval.h"
#include "character/powerbuy.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/auctioncat.h"
#include "economy/auctionhouse.h"
#include "economy/auctionui.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/infowin.h"
#include "economy/insptray.h"
#include "economy/salvagewin.h"
#include "economy/trade.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/grouprecords.h"
#include "entity/tray.h"
#include "protocol/clientcmds.h"
#include "protocol/playersettings.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"

namespace {

// Draws the tray each frame and turns mouse input on its cells into local changes and server
// requests. inspirationWindow advances the cell animation, draws every cell through inspDrawCell
// inside a clip, then moves the height toward what the mode asks for. A right click stores the
// cell's column and row in one shared context, and the menu callbacks look the inspiration up
// again from it whenever they run. That state, the menu and the tooltips live in a single static
// Tray, so the context has to be set before the menu is displayed.
constexpr int kFrameRadius = 10, kFramePx = 3;
constexpr int kAuctionHouseWindow = 113;
constexpr uint32_t kGrey = 0xA0A0A0FFu;
constexpr uint32_t kInspirationsDisabled = 1u << 7;  // challenge 8

// Everything here outlasts a frame. The menu callbacks get no cell of their own and rely on
// context, so a new right click redirects all of them at once.
struct Tray {
    ContextMenu* menu = nullptr;
    ContextMenu* tiers[3] = {};
    TrayObj context{};  // kind 2: column in iset, row in ipow
    ToolTip tips[kInspTrayCells] = {};
    float flash = 0;
    float height = 0;  // units
};
Tray& t() {
    static Tray s;
    return s;
}

// Reads the grid afresh on each call, because the slot can empty or change while the menu is open.
// The index is column x 4 + row, so column 2, row 1 reads entry 9. Null means no character, a slot
// outside the grid or an empty slot, and callers must handle it.
const BasePower* contextPower() {
    const Character* c = econCharacter();
    const int col = t().context.iset, row = t().context.ipow;
    if (!c || col < 0 || row < 0 || col >= c->inspirationCols || row >= c->inspirationRows) return nullptr;
    return c->inspirations[col * kInspTrayRows + row];
}

const char* contextTitle(void*) {
    const BasePower* p = contextPower();
    return p && p->pchDisplayName ? p->pchDisplayName : "";
}
const char* contextHelp(void*) {
    const BasePower* p = contextPower();
    return p && p->pchDisplayShortHelp ? p->pchDisplayShortHelp : "";
}

int always(void*) { return 3; }
void removeRun(void*) { inspDelete(t().context.iset, t().context.ipow); }
void infoRun(void*) {
    if (const BasePower* p = contextPower()) info_Power(p, false);
}
int auctionVisible(void*) { return windowIsOpen(kAuctionHouseWindow) ? 3 : 0; }
void auctionRun(void*) { inspMoveToAuction(t().context.iset, t().context.ipow); }
// The bin the base storage window shows, while that window is open; 0 for none.
int openBin() {
    // Bin 0 doubles as "nothing to store into": a closed window and a hook that is not installed
    // both end there.
    if (!windowIsOpen(kBaseStorageWindow)) return 0;
    const auto bin = VTR_HOOK_MEMBER(salvageBaseHooks(), openBin);
    return bin ? bin() : 0;
}
// Gives 0 while the storage window is closed, 3 when a bin is shown and its hook accepts this
// inspiration, and 1 when the window is open but the slot, the bin, the hook or its consent is
// lacking.
int storageVisible(void*) {
    if (!windowIsOpen(kBaseStorageWindow)) return 0;
    const BasePower* p = contextPower();
    const auto can = VTR_HOOK_MEMBER(economyHooks(), storageCanAddInsp);
    const int bin = openBin();
    return p && bin && can && can(bin, p) ? 3 : 1;
}
// The slot and the bin are looked up again, since either may have changed after the entry was
// shown. The last argument is 1 here and -1 where a stored inspiration is dropped on the tray.
void storageRun(void*) {
    const BasePower* p = contextPower();
    const int bin = openBin();
    if (!p || !bin) return;
    VTR_CALL_HOOK(economyHooks(), storageTransferInsp, bin, 0, p, t().context.iset, t().context.ipow, 1);
}
int tradeVisible(void*) { return windowIsOpen(kTradeWindow) ? 3 : 0; }
void tradeRun(void*) { tradeAddInspiration(t().context.iset, t().context.ipow, econPlayer()); }

// The tier sub-menu entry i of tier k is reached through one code per entry (the data packs both).
intptr_t packEntry(int tier, int i) { return tier * 8 + i; }
// Here data is the plain tier number, not a packed entry. A name belongs to one tier at most, so
// no more than one of the three sub-menus gives 3, and only while the grid holds at least three of
// the same definition.
int tierVisible(void* data) {
    const BasePower* p = contextPower();
    const int tier = int(reinterpret_cast<intptr_t>(data));
    return p && inspMergeTier(p->pchName) == tier && inspCountOf(econCharacter(), p) >= 3 ? 3 : 0;
}
// Undoes packEntry: tier 2, entry 5 is packed as 21, and 21 / 8 gives 2 while 21 % 8 gives 5. This
// works only while a tier has at most eight entries. The entry naming the inspiration itself gives
// 1, the others 3.
int entryVisible(void* data) {
    const BasePower* p = contextPower();
    const intptr_t v = reinterpret_cast<intptr_t>(data);
    return p && p->pchName && inspMergeName(int(v / 8), int(v % 8)) == std::string(p->pchName) ? 1 : 3;
}
void entryRun(void* data) {
    const BasePower* p = contextPower();
    const intptr_t v = reinterpret_cast<intptr_t>(data);
    if (p && p->pchName) cmdParsef("mergeInsp %s %s", p->pchName, inspMergeName(int(v / 8), int(v % 8)));
}

// The tier inspiration's own definition, for its icon.
const BasePower* tierPower(int tier, int i) {
    static constexpr const char* kTierSets[3] = {"Small", "Medium", "Large"};
    return powerdict_GetBasePowerByName(&g_PowerDictionary, "Inspirations", kTierSets[tier], inspMergeName(tier, i),
                                        false);
}

// Built once and kept, so the entries must not depend on the cell clicked: the titles and
// visibility are callbacks that read the context instead.
ContextMenu* menu() {
    if (t().menu) return t().menu;
    ContextMenu* m = contextMenu_Create(nullptr);
    contextMenu_addVariableTitle(m, &contextTitle);
    contextMenu_addVariableTitle(m, &contextHelp);
    contextMenu_addCode(m, &always, nullptr, &removeRun, nullptr, "CMRemoveInspiration", nullptr);
    contextMenu_addCode(m, &always, nullptr, &infoRun, nullptr, "CMInfoString", nullptr);
    contextMenu_addCode(m, &storageVisible, nullptr, &storageRun, nullptr, "CMMoveToStorage", nullptr);
    contextMenu_addCode(m, &tradeVisible, nullptr, &tradeRun, nullptr, "CMMoveToTrade", nullptr);
    contextMenu_addCode(m, &auctionVisible, nullptr, &auctionRun, nullptr, "CMMoveToAuction", nullptr);
    for (int tier = 0; tier < 3; ++tier) {
        ContextMenu* sub = contextMenu_Create(nullptr);
        for (int i = 0; i < 8; ++i) {
            void* data = reinterpret_cast<void*>(packEntry(tier, i));
            const BasePower* def = tierPower(tier, i);
            // A definition missing from the dictionary costs the entry its icon only; the entry
            // itself is still added.
            contextMenu_addCodeIcon(sub, &entryVisible, data, &entryRun, data, inspMergeName(tier, i),
                                    def ? economyArt(def->pchIconName) : nullptr);
        }
        t().tiers[tier] = sub;
        contextMenu_addCode(m, &tierVisible, reinterpret_cast<void*>(intptr_t(tier)), nullptr, nullptr, "CMMergeInsp",
                            sub);
    }
    // Runs inside the one-time build, so the hook adds its entry once, after all the others. A
    // hook installed after the first build adds nothing.
    VTR_CALL_HOOK(economyHooks(), menuAddGive, m);
    t().menu = m;
    return m;
}

bool keyboardCaptured() { return !uiFocusIsFree(); }
bool shiftHeld() { return inpLevel(INP_LSHIFT) > 0 || inpLevel(INP_RSHIFT) > 0; }

}  // namespace

float* inspTrayFlash() { return &t().flash; }

bool inspUsableNow(const Entity* player, const Character* c, const BasePower* power) {
    if (!power) return false;
    // A task force counts only while the player's task force mode is set; a record without the
    // mode restricts nothing.
    const TaskForce* tf = player && player->pl && player->pl->taskforceMode ? player->taskforce : nullptr;
    if (tf && (tf->challengeMask & kInspirationsDisabled)) return false;
    if (c && !character_ModesAllowPower(c, power)) return false;
    // The requirement is evaluated last, and only for access level 0; with no player at all it is
    // skipped.
    if (player && player->accessLevel == 0 && power->ppchActivateRequires &&
        !chareval_Eval(power->pchName, power->ppchActivateRequires, c))
        return false;
    return true;
}

void inspMoveToAuction(int column, int row) {
    const Character* c = econCharacter();
    if (!c || column < 0 || row < 0 || column >= c->inspirationCols || row >= c->inspirationRows) return;
    const BasePower* p = c->inspirations[column * kInspTrayRows + row];
    if (!p || !p->pchFullName) return;
    const std::string id = auctionItemIdOf(kTrayItemType_Inspiration, p->pchFullName, 0);
    const AuctionCatalogItem* item = auctionItemById(id.c_str());
    // The column sits above the low 16 bits and the row within them: column 2, row 3 gives 131075.
    const int position = column * 65536 + row;
    // The index is -1 when the catalogue has no such item. The same id and position go into the
    // local list right after, so the two calls must stay in step.
    uiNet_sendAuctionAdditem(id.c_str(), position, 1, 0, 1, item ? item->index : -1);
    auctionOwnAddEntry(id.c_str(), position, 1, 0, 1, 0, 0, 0, 0, true);
}

// Handles input before drawing, so a drop or click shows in the same frame. The hit box stays on
// the slot, while the icon, rings and label are raised by the cell's offset and come down as it
// shrinks.
void inspDrawCell(Entity* player, Character* c, int column, int row, float left, float bottom, float z, float s,
                  bool open) {
    InspCell* cell = inspTrayCell(column, row);
    if (!cell) return;
    const float cx = left + 18 * s, cy = bottom - 16 * s - cell->offset * s;
    CBox box;
    BuildCBox(&box, left, bottom - 32 * s, 36 * s, 32 * s);
    const TrayObj* drag = econDragged();
    const bool over = mouseCollision(&box);
    float scale = cell->scale;
    // The icon being dragged shrinks to 0.45 while the pointer is still over the cell it came
    // from.
    if (drag && drag->type == kTrayItemType_Inspiration && drag->iset == column && drag->ipow == row && over)
        scale *= 0.45f;
    if (drag && econDropsOn(&box)) {
        if (drag->type == kTrayItemType_Inspiration) {
            // The source slot is copied out first because drag points at the drag that the next
            // call ends.
            const int fc = drag->iset, fr = drag->ipow;
            econDragEnd();
            inspDrop(c, fc, fr, column, row);
        } else if (drag->type == kTrayItemType_StoredInspiration && !cell->power) {
            // Reached only when the cell is empty, so a stored inspiration never lands on an
            // occupied one.
            const int bin = drag->invIndex, position = drag->itemIndex;
            econDragEnd();
            VTR_CALL_HOOK(economyHooks(), storageTransferInsp, bin, position, nullptr, column, row, -1);
        }
    }
    // Worked out after the drop handling, which may have changed what the cell holds.
    const bool usable = inspUsableNow(player, c, cell->power);
    // Only an idle cell in a fully open window reacts. A pending, used or falling one ignores the
    // mouse, which keeps a second click from using it again.
    if (cell->power && cell->state == kInspIdle && over && open) {
        scale *= mouseIsDown(kMouseButtonLeft) && !drag ? 0.9f : 1.1f;
        // The drag test comes before the click tests, so a press that becomes a drag does not also
        // use the inspiration.
        if (econDragStarts(&box)) {
            TrayObj obj{};
            obj.type = kTrayItemType_Inspiration;
            obj.scale = 1;
            // The drag is identified by iset and ipow alone; the tray fields are set to -1 so that
            // they do not read as slot 0.
            obj.trayKind = obj.trayNum = obj.slotNum = -1;
            obj.iset = column;
            obj.ipow = row;
            econStartDrag(&obj, economyArt(cell->power->pchIconName), 1);
        } else if (mouseClickHit(&box, kMouseButtonLeft)) {
            // An open trade window takes precedence over use, and the offer is made even when the
            // inspiration is greyed.
            if (windowIsOpen(kTradeWindow)) {
                tradeAddInspiration(column, row, player);  // offered, not used
            } else if (usable) {
                VTR_CALL_HOOK(economyHooks(), cancelQueuedPower, cell->power);
                inspUseClick(c, column, row);
                econDragEnd();
            }
        } else if (mouseClickHit(&box, kMouseButtonRight)) {
            // Cleared and refilled before the menu is displayed, since its titles and entries read
            // this context.
            t().context = TrayObj{};
            t().context.type = kTrayItemType_Inspiration;
            t().context.iset = column;
            t().context.ipow = row;
            // A cell whose centre is above 384 opens the menu at its lower edge, any other at its
            // upper edge.
            contextMenu_display(&t().context, menu(), cx, cy < 384 ? bottom : bottom - 32 * s);
        }
    }
    ToolTip& tip = t().tips[column * kInspTrayRows + row];
    if (cell->power) {
        const float area[4] = {box.lx, box.ly, box.hx, box.hy};
        addToolTip(&tip);
        setToolTipEx(&tip, area, cell->power->pchDisplayName, nullptr, kToolTipGameMenu, kInspTrayWindow, 0, 0);
        AtlasTex* icon = economyArt(cell->power->pchIconName);
        if (icon && scale > 0) {
            // Fits the art to 32 units wide whatever its size: a 64 pixel icon at s 1 and scale
            // 1.1 gets k = 0.55. The floor of 1 avoids dividing by a zero width.
            const float k = 32 * s * scale / std::max(1.0f, artWidth(icon));
            displaySpriteClipped(icon, cx - artWidth(icon) * k / 2, cy - artHeight(icon) * k / 2, z + 1, k, k,
                                 usable ? 0xFFFFFFFFu : kGrey);
        }
    } else {
        // Without this an emptied cell would keep showing the old name.
        freeToolTip(&tip);
    }
    AtlasTex* back = economyArt("Insp_ring_back.tga");
    AtlasTex* ring = economyArt("Insp_ring.tga");
    // The ring reuses the backing's factor so the two stay aligned. From back to front the order
    // is backing, icon, ring and column label, z to z + 3.
    const float k = back ? 32 * s / std::max(1.0f, artWidth(back)) : s;
    if (back) displaySpriteClipped(back, cx - artWidth(back) * k / 2, cy - artHeight(back) * k / 2, z, k, k, 0xFFFFFFFFu);
    if (ring)
        displaySpriteClipped(ring, cx - artWidth(ring) * k / 2, cy - artHeight(ring) * k / 2, z + 2, k, k,
                             cell->state == kInspPending ? 0x00FF00FFu : 0xFFFFFFFFu);
    if (row == 0) {
        const std::string label = "tray_ring_number_F" + std::to_string(column + 1) + ".tga";
        econSpriteCentred(label.c_str(), cx, cy + 12 * s, z + 3, s, 0xFFFFFFFFu);
    }
}

int inspirationWindow() {
    EconWindowDims d;
    if (!econWindowDims(kInspTrayWindow, &d)) return 0;
    Entity* player = econPlayer();
    Character* c = econCharacter();
    if (!c) return 0;
    // Builds the menu ahead of the first right click; on later frames this is just a pointer test.
    menu();
    const uint32_t border = econFlashBorder(d.colour, &t().flash);
    drawFrame(kFrameRadius, kFramePx, d.x, d.y, d.z, d.w, d.h, d.s, border, d.back, kFrameModeNormal);
    inspTrayStep(c, TIMESTEP);
    // The window is also drawn while it opens or shrinks, but then its cells take no clicks and
    // its size is left alone.
    const bool open = windowGetMode(kInspTrayWindow) == kWdwOpen;
    // The character's grid may be larger than the tray can show, so both counts are capped before
    // they index cells.
    const int columns = std::min(c->inspirationCols, kInspirationColsMax);
    const int rows = std::min(c->inspirationRows, kInspTrayRows);
    // Keeps falling icons inside the border. The floors at 0 matter while the window is too small
    // to hold two 3-unit margins.
    UIBox clip{d.x + 3 * d.s, d.y + 3 * d.s, std::max(0.0f, d.w - 6 * d.s), std::max(0.0f, d.h - 6 * d.s)};
    clipperPush(&clip);
    // Cells are placed from the bottom left corner: at scale 1, column 2 starts at x + 80 and row
    // 1 has its lower edge 42 above the window's.
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row)
            inspDrawCell(player, c, column, row, d.x + 10 * d.s + (column * 36 - 2) * d.s,
                         d.y - 10 * d.s + d.h - row * 32 * d.s, d.z, d.s, open);
    clipperPop();

    const int mode = inspTrayEffectiveMode(inspTrayMode(), shiftHeld(), keyboardCaptured());
    const float target = inspTrayTargetHeight(mode, rows);
    // The first frame takes the target at once, so the tray does not grow from nothing when it
    // first appears.
    if (t().height <= 0) t().height = target;
    const float step = 15 * TIMESTEP;
    // Moves by at most one step and stops exactly on the target: from 40 toward 42 with a step of
    // 15 it lands on 42, not 55.
    t().height = t().height < target ? std::min(target, t().height + step) : std::max(target, t().height - step);
    if (open) {
        const float width = inspTrayWidth(columns) * d.s, height = t().height * d.s;
        // The bottom edge stays put and the top moves: y 100 and height 50 with a new height of 80
        // gives y 70, and the bottom is still 150.
        windowSetDims(kInspTrayWindow, d.x, d.y + d.h - height, width, height);
        if (rows > 1) {
            // Uses the stored mode rather than the effective one, so holding Shift does not flip
            // the arrow.
            const char* arrow = inspTrayMode() == kInspTrayCollapsed ? "Jelly_arrow_up.tga" : "Jelly_arrow_down.tga";
            AtlasTex* tex = economyArt(arrow);
            // The arrow sits above the window's top edge, outside the cells' clip, so it has to be
            // drawn after the clip is popped.
            if (tex && drawSpriteButton(tex, d.x + d.w / 2 - artWidth(tex) * d.s / 2,
                                        d.y - artHeight(tex) * d.s, d.z, d.s, d.s, 0xFFFFFFFFu, 0xFFFFFFFFu, true) == 3)
                inspTrayToggleMode();
        }
    }
    return 0;
}

// From mode 0 the first click collapses the tray; after that the arrow swaps between 2 and 1, and
// mode 0 is not reached from here again.
void inspTrayToggleMode() {
    const int next = inspTrayMode() == kInspTrayCollapsed ? kInspTrayExpanded : kInspTrayCollapsed;
    inspTraySetModeLocal(next);
    uiNet_sendInsptrayMode(next);
}

// The built menu is kept; only the tooltips, flash, height and context go back to their starting
// values.
void inspTrayDrawResetForTests() {
    for (ToolTip& tip : t().tips) freeToolTip(&tip);
    t().flash = 0;
    t().height = 0;
    t().context = TrayObj{};
}
