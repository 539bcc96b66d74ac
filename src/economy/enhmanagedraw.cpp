// The management screen drawn each frame: the three power columns with their buttons, frames and
// scroll bars, each power's row and slots, the inventory strip with its page tabs and ten
// slots, the trash can and the exit button; the combine panel draws over them.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/mainloop.h"
#include "character/boost.h"
#include "character/characcrual.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "charcreate/uiutilmenu.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/enhcombine.h"
#include "economy/enhicon.h"
#include "economy/enhmanage.h"
#include "economy/enhtables.h"
#include "economy/enhwindow.h"
#include "economy/infowin.h"
#include "economy/respec.h"
#include "entity/entity.h"
#include "entity/tray.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicursor.h"
#include "widgets/uidialog.h"
#include "widgets/uifx.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uistdbutton.h"
#include "widgets/uitabcontrol.h"
#include "widgets/uitooltip.h"

namespace {

// Positions here are in reference units, multiplied by xs and ys where things are drawn. Columns
// are 320 wide, and each scroll bar stands on its column's right edge: 16 + 320 = 336.
constexpr float kColumnX[3] = {16, 352, 688};
constexpr float kScrollX[3] = {336, 672, 1008};
constexpr float kScrollY[3] = {38, 38, 50};
// Used for each power row and once more as the gap between two sets, so the scroll height in
// drawColumns depends on it as well.
constexpr float kRowStep = 65;
constexpr float kTrashX = 46, kTrashY = 689;
constexpr int kEnhancementsWindow = 35;
// The tabs carry these pointers as their data. They stay the same from one rebuild to the next,
// which lets the selected page be found again after the tabs are cleared.
constexpr const char* kPageData[7] = {"1", "2", "3", "4", "5", "6", "7"};

// Widget state that must outlive a frame. The tab control is created on first use, and the tooltip
// is registered by address, so this object has to stay in place.
struct Draw {
    UITabControl* tabs = nullptr;
    ScrollBar bars[3]{};
    ToolTip tip{};
} g_draw;

// Drags of any other type count as no drag for the inventory slots.
const TrayObj* dragged() {
    const TrayObj* d = econDragged();
    return d && (d->type == kTrayItemType_Enhancement || d->type == kTrayItemType_EnhancementPower) ? d : nullptr;
}

// A dragged inventory enhancement whose slot the server emptied ends its drag.
void dropVanishedDrag(const Character* c) {
    const TrayObj* d = econDragged();
    // The index is tested before the array is read. Since this runs ahead of the drawing,
    // drawPowerSlot can read c->boosts at the dragged index without testing it again.
    if (d && d->type == kTrayItemType_Enhancement &&
        (!c || d->itemIndex < 0 || d->itemIndex >= kCharacterBoostSlots || !c->boosts[d->itemIndex]))
        econDragEnd();
}

// A missing base power or icon name gives a null icon; the drag starts all the same.
void startDrag(const TrayObj& obj, const Boost* b, float scale) {
    AtlasTex* icon = b && b->ppowBase && b->ppowBase->pchIconName ? economyArt(b->ppowBase->pchIconName) : nullptr;
    econStartDrag(&obj, icon, scale);
    econPlayInterfaceSound("Grab4");
}

// The mouse area of a slot is the ring art's size around the slot's centre. Without the art 36
// stands in, so scale 0.5 gives a box of 18 by 18.
CBox ringBox(float cx, float cy, float scale) {
    AtlasTex* ring = economyArt("EnhncTray_Ring.tga");
    const float w = (ring ? artWidth(ring) : 36) * scale, h = (ring ? artHeight(ring) : 36) * scale;
    CBox box;
    BuildCBox(&box, cx - w / 2, cy - h / 2, w, h);
    return box;
}

// Draws one slot, then handles hover, drop, click and drag start in that order, leaving at the
// first that applies. A slot chosen in combine mode is handed back through selectable, and the row
// acts on it after its loop.
void drawPowerSlot(Character* c, Power* power, int set, int index, int slot, float cx, float cy, float z, float scale,
                   int rowCombine, int* selectable) {
    CombineState& cs = combineState();
    Boost* b = power->ppSlots[slot];
    const TrayObj* drag = econDragged();
    const int ring = managePowerSlotRing(c, power, slot, drag, rowCombine);
    // A row reacts only in the mode it was drawn for. The columns pass 0, so their slots stop
    // answering the mouse once combine mode is on.
    const bool ownRow = rowCombine == cs.mode;
    // The panel's copies restart their flight from this slot when it moved.
    if (cs.mode && cs.state < kCombineSuccess && ownRow && b) {
        for (int r : {kRingFirst, kRingSecond}) {
            Boost* copy = r == kRingFirst ? cs.first : cs.second;
            CombineMove& m = cs.moves[r];
            // Exact comparison works because a slot that stays put computes the same position each
            // frame. A copy that is already returning is left alone.
            if (combineSameBoost(b, copy) && (m.x != cx || m.y != cy) && !m.returning) m = CombineMove{cx, cy, 1, 0, false};
        }
    }
    drawEnhancementRing(b, cx, cy, z, scale, ring, menuCurrent(), true);
    const CBox box = ringBox(cx, cy, scale);
    // While an inventory enhancement is dragged, a slot without the highlighted ring stops here,
    // so it gets neither the comparison text nor the drop.
    if (drag && drag->type == kTrayItemType_Enhancement && ring != kEnhRingHighlighted) return;
    if (cs.mode && power->pDefinition != cs.power) return;
    if (!ownRow || !mouseCollision(&box)) return;
    // Over a filled slot the text compares what is slotted (b) with what is dragged (e); an empty
    // slot has nothing to compare and shows no table.
    if (drag && drag->type == kTrayItemType_Enhancement && b && g_boostDiminishOn != 0) {
        const float area[4] = {box.lx, box.ly, box.hx, box.hy};
        Boost* e = c->boosts[drag->itemIndex];
        manageShowToolTip(area, enhancementInfoTable(power, b, e, slot), kManageMenu);
    }
    if (b) info_Boost(b->ppowBase, b->iNumCombines, false, b->iLevel);
    // Returning after the drop keeps the same frame from also reading the mouse as a click or as
    // the start of a new drag.
    if (drag && drag->type == kTrayItemType_Enhancement && econDropsOn(&box)) {
        manageDropOnPowerSlot(c, set, index, slot, drag, cx, cy, z);
        return;
    }
    if (mouseClickHit(&box, kMouseButtonLeft)) {
        // Outside combine mode a click on a slot, filled or empty, opens the panel for its power.
        // Inside it, just a slot with the normal ring can be chosen.
        if (!cs.mode) combineSpecEnterCombineMode(power, cx, cy);
        else if (ring == kEnhRingNormal) *selectable = slot;
        return;
    }
    // The drag names its source by set, power and slot index instead of by pointer, so whoever
    // receives the drop has to look the enhancement up again.
    if (!cs.mode && b && !managePlacementAsked() && econDragStarts(&box)) {
        TrayObj obj{};
        obj.type = kTrayItemType_EnhancementPower;
        obj.scale = 1;
        obj.iset = set;
        obj.ipow = index;
        obj.itemIndex = slot;
        startDrag(obj, b, 1);
    }
}

void drawInventorySlot(Character* c, int k, float cx, float cy, float s) {
    CombineState& cs = combineState();
    // A slot number past the end of the array is drawn as an empty slot instead of being read.
    Boost* b = k < kCharacterBoostSlots ? c->boosts[k] : nullptr;
    const TrayObj* drag = dragged();
    const int ring = manageInventoryRing(c, k, drag);
    // The inventory supplies the second enhancement of a combination, so just that copy is tied to
    // a slot here. Its flight restarts when the slot moves, as it does while the strip slides.
    if (cs.mode && b && combineSameBoost(b, cs.second) && (cs.moves[kRingSecond].x != cx || cs.moves[kRingSecond].y != cy))
        cs.moves[kRingSecond] = CombineMove{cx, cy, 1, 0, false};
    const float scale = 0.7f * s;
    drawEnhancementRing(b, cx, cy, 150, scale, ring, menuCurrent(), true);
    const CBox box = ringBox(cx, cy, scale);
    if (!mouseCollision(&box)) return;
    if (b) {
        if (!drag && !cs.mode) cursorSet(nullptr, "cursor_hand_open.tga", 0, 0, 0);
        info_Boost(b->ppowBase, b->iNumCombines, false, b->iLevel);
        if (!cs.mode && mouseClickHit(&box, kMouseButtonRight)) {
            enhOpenContextMenu(k, cx, cy);
        }
        // This reacts to the press, not to a full click, and a locked ring can be picked up too.
        // In combine mode the press is a choice, and it counts just while the second enhancement
        // is being asked for.
        if ((ring == kEnhRingNormal || ring == kEnhRingLocked) && mouseDownHit(&box, kMouseButtonLeft)) {
            if (cs.mode) {
                if (cs.state == kCombineChooseSecond) combineChooseSecond(c, b, cx, cy, 1, true);
            } else if (!managePlacementAsked()) {
                TrayObj obj{};
                obj.type = kTrayItemType_Enhancement;
                obj.scale = 1;
                obj.itemIndex = k;
                startDrag(obj, b, 1);
            }
        }
    }
    // This stands outside the test for b so that empty slots take drops as well. The drag was read
    // at the top, so one started just above cannot be dropped in the same call.
    if (drag && econDropsOn(&box)) manageDropOnInventory(c, drag, k);
}

// Runs each frame, so the tabs follow a change in the number of pages at once.
void rebuildTabs(const Character* c) {
    if (!g_draw.tabs) g_draw.tabs = uiTabControlCreate(nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
    manageRebuildPageTabs(g_draw.tabs, managePageCount(c), "AllString");
}

void drawInventoryStrip(Character* c, float xs, float ys) {
    ManageState& m = manageState();
    const float s = std::min(xs, ys);
    // The strip moves first, and everything below is placed from the new y. From 714 to 490 is 224
    // units, which at 30 a tick takes eight steps of one tick.
    m.stripY = manageStripStep(m.stripY, combineState().mode != 0, float(TIMESTEP));
    rebuildTabs(c);
    const float y = m.stripY;
    uiTextPrint(kUiFontDefault, 512 * xs, (y - 37.5f) * ys, 155, s, s, kUiPrintCentre, 0xFFFFFFFFu,
                econBySkin(0x88B6FFFFu, 0xAAAAAAFFu, 0xFFFFFFFFu), localizedPrintf("SpecializationsInventory"));
    drawEnhancementTray(512 * xs, y * ys, 543 * s, s);
    uint32_t colour = 0x3399FFFFu;
    // The low byte of a colour is its opacity; setting it to 255 shows the window's colour in
    // full. Without window state the blue above is used.
    if (WindowState* w = windowState(kEnhancementsWindow)) colour = w->base.colour | 0xFFu;
    // The strip is 543 wide and centred on 512, so its left edge lies half of that, 271.5, to the
    // left.
    const float left = 512 * xs - 271.5f * s;
    drawTabControl(g_draw.tabs, left + 55 * s, y * ys - 42 * s, 150, 543 * s - 20 * s, 18, s, colour, colour, 0);
    // The selected tab's data is its page number as text. With nothing selected, page 1 is shown.
    const char* data = static_cast<const char*>(uiTabControlGetCurrentData(g_draw.tabs));
    m.page = data ? std::max(1, std::atoi(data)) : 1;
    // Page 3 shows slots 20 to 29. The centres run from 35.25 to 35.25 + 9 * 52.5 = 507.75, which
    // leaves the same 35.25 at the right end of the 543.
    for (int i = 0; i < 10; ++i)
        drawInventorySlot(c, 10 * (m.page - 1) + i, left + (35.25f + 52.5f * float(i)) * s, (y + 6) * ys, s);
}

// Sets of different columns come mixed in the build's list, so each column keeps its own y and
// moves it down as rows are drawn. The scroll bars come last because they need the final heights.
void drawColumns(Character* c, float xs, float ys) {
    ManageState& m = manageState();
    CombineState& cs = combineState();
    const float s = std::min(xs, ys);
    for (int col = 0; col < 3; ++col) {
        drawBlueFrame(kBlueFrame12, kColumnX[col], 38, 10, 320, 617, 0xFFFFFFFFu, 0x00000088u);
        // One number holds the choice, so showing the power numbers in one column brings back the
        // powers of the column that showed them before.
        const char* label = m.numbersColumn == col + 1 ? "HidePowerNumbers" : "ShowCombatNumbersHere";
        if (drawStdButton(kColumnX[col] + 160, 19, 45, 120, 20, econBySkin(0x2A77FFFFu, 0xFF2222FFu, 0x4E4E4EFFu), label,
                          s, 0) == kStdButtonClicked)
            m.numbersColumn = m.numbersColumn == col + 1 ? 0 : col + 1;
    }
    // The strip must be drawn before the clip box is pushed: the box covers 42 to 650, and the
    // strip rests at 714.
    drawInventoryStrip(c, xs, ys);
    UIBox clip{0, 42 * ys, 1024 * xs, 608 * ys};
    clipperPush(&clip);
    float y[3];
    bool panelDrawn[3] = {false, false, false};
    for (int col = 0; col < 3; ++col) y[col] = 85 - m.scroll[col];
    for (int set = 1; set < eaSize(&c->powerSets); ++set) {
        PowerSet* ps = c->powerSets[set];
        const int col = manageSetColumn(c, ps);
        if (col < 0) continue;
        const float x = kColumnX[col];
        // Several sets can fall in this column, and panelDrawn keeps the panel to one drawing. The
        // column's y is not moved, so its scroll bar gets a height of 85 - 65 = 20.
        if (m.numbersColumn == col + 1) {
            if (!panelDrawn[col] && VTR_HOOK_INSTALLED(economyHooks(), powerInfoPanel))
                economyHooks().powerInfoPanel(m.infoPower, x * xs, 38 * ys, 30, 320 * xs, 617 * ys);
            panelDrawn[col] = true;
            continue;
        }
        uiTextPrint(kUiFontDefault, (x + 160) * xs, (y[col] - 23) * ys, 20, s, s, kUiPrintCentre,
                    econBySkin(0xFFFF00FFu, 0xFFFF00FFu, 0xFFFFFFFFu), econBySkin(0xFFA500FFu, 0xFFA500FFu, 0xFFFFFFFFu),
                    localizedPrintf(ps->pDefinition->pchDisplayName ? ps->pDefinition->pchDisplayName : ""));
        const float first = y[col];
        for (int p = 0; p < eaSize(&ps->ppPowerList); ++p) {
            Power* power = ps->ppPowerList[p];
            if (!power || !power->pDefinition || !power->pDefinition->bShowInManage) continue;
            // The row reports a click even when one of its slots has already opened the panel in
            // this frame; the test of cs.power avoids entering a second time.
            if (combineSpecPowerRow(c, power, x, y[col], 20, 1, false, 0, xs, ys) == 1 && !cs.power)
                combineSpecEnterCombineMode(power, x, y[col]);
            y[col] += kRowStep;
        }
        // Drawn after the rows because its height depends on how many were shown: three powers
        // give 3 * 65 - 35 = 160.
        drawFrame(6, 2, (x + 50) * xs, (first - 30) * ys, 5, 230 * xs, (y[col] - first - 35) * ys, 1, 0xFFFFFFAAu,
                  econBySkin(0x0000FF44u, 0xFF000044u, 0x00000066u), kFrameModeNormal);
        y[col] += kRowStep;
    }
    clipperPop();
    for (int col = 0; col < 3; ++col) {
        // Adding the scroll back makes the height independent of the scroll position. One set of
        // three powers ends at 85 + 195 + 65 = 345, so the bar gets 280 against a view of 608. Its
        // offset is then read back and applies from the next frame.
        g_draw.bars[col].offset = int(m.scroll[col]);
        doScrollBar(&g_draw.bars[col], 608, int(y[col] + m.scroll[col] - 65), kScrollX[col], kScrollY[col], 50,
                    nullptr, nullptr, xs, ys);
        m.scroll[col] = float(g_draw.bars[col].offset);
        if (g_draw.bars[col].dragging) uiFx_UpdateAll();
    }
}

void drawTrash(Character* c, float xs, float ys) {
    ManageState& m = manageState();
    const float s = std::min(xs, ys);
    const float cx = kTrashX * xs, cy = kTrashY * ys;
    if (menuIsCurrent(MENU_GAME)) {
        econSpriteCentred("tray_ring_power.tga", cx, cy, 52, s, 0xFFFFFFFFu);
    } else {
        econSpriteCentred("EnhncTray_Ring.tga", cx, cy, 52, 0.5f * s, 0xFFFFFFFFu);
        econSpriteCentred("EnhncTray_Ring_highlight.tga", cx, cy, 51, 0.5f * s, 0xFFFFFFFFu);
    }
    econSpriteCentred("EnhncTray_RingHole.tga", cx, cy, 50, 0.5f * s, 0xFFFFFFFFu);
    AtlasTex* rest = economyArt("trade_TrashIcon_rest.tga");
    const float restTop = cy - 16 * s - (rest ? artHeight(rest) : 0) * s / 2;
    if (rest) displaySpriteClipped(rest, cx - artWidth(rest) * s / 2, restTop, 60, s, s, 0xFFFFFFFFu);
    CBox box;
    BuildCBox(&box, cx - 16 * s, cy - 16 * s, 32 * s, 32 * s);
    const TrayObj* drag = econDragged();
    const bool over = mouseCollision(&box);
    // Something dragged out of a power slot sets the can moving wherever the mouse is; other drags
    // do so just over the can.
    if ((drag && over) || (drag && drag->type == kTrayItemType_EnhancementPower)) {
        if (AtlasTex* bob = economyArt("trade_TrashIcon_mouseover.tga")) {
            // The phase advances just while the moving can is shown. The sine swings it up to 5
            // units either way.
            m.trashPhase += float(TIMESTEP);
            displaySpriteClipped(bob, cx - artWidth(bob) * s / 2, restTop + 5 * s * std::sin(m.trashPhase), 61, s, s,
                                 0xFFFFFFFFu);
        }
    }
    if (drag && over && econDropsOn(&box)) manageDropOnTrash(c, drag);
}

}  // namespace

// One row for the columns, the combine panel and the respecification screen. It returns 1 when the
// bar is clicked outside combine mode, -1 for a panel row and 0 otherwise; the caller decides what
// a click does.
int combineSpecPowerRow(Character* c, Power* power, float x, float y, float z, float rowScale, bool panel,
                        int rowCombine, float xs, float ys) {
    CombineState& cs = combineState();
    ManageState& m = manageState();
    const float s = std::min(xs, ys);
    const BasePower* def = power->pDefinition;
    const bool powers = power->pOwnerSet && power->pOwnerSet->pDefinition &&
                        power->pOwnerSet->pDefinition->eSystem == kPowerSystem_Powers;
    const float indent = powers ? 50 : 25;
    // At row scale 1 the bar is 240 wide for a set of the Powers system and 186 for the others.
    const float width = powers ? 240 * rowScale : 236 - 50 * rowScale;
    AtlasTex* icon = def->pchIconName ? economyArt(def->pchIconName) : nullptr;
    // The plain white art is treated like a missing icon and replaced.
    if (!icon || icon == uiArtWhite()) icon = economyArt("Power_Missing.tga");
    const bool clickable = rowCombine == cs.mode;
    const int bar = drawCheckBar((x + indent) * xs, y * ys, z, rowScale * s, width * xs,
                                 localizedPrintf(def->pchDisplayName ? def->pchDisplayName : ""), false, clickable, false,
                                 false, true, icon);
    int result = 0;
    // Nothing is updated during a drag, so the info window keeps its content while the mouse
    // crosses other rows.
    if (bar != kUtilNothing && !econDragged()) {
        if (clickable && g_boostDiminishOn != 0) {
            CBox box;
            BuildCBox(&box, (x + indent) * xs, y * ys - 10 * s, width * xs, 20 * s);
            const float area[4] = {box.lx, box.ly, box.hx, box.hy};
            manageShowToolTip(area, combineSpecPowerTooltip(power).c_str(), menuCurrent());
        }
        // In combine mode just the chosen power may change the info window.
        if (!cs.mode || def == cs.power) {
            m.infoPower = def;
            info_Power(def, false);
        }
    }
    if (bar == kUtilClicked && clickable && !cs.mode) result = 1;
    // The choice waits until the whole row is drawn, because choosing can change the combine state
    // and the slots should all be drawn under the same one.
    int selectable = -1;
    int set = power->pOwnerSet ? power->pOwnerSet->iIndex : 0;
    for (int i = eaSize(&power->ppSlots) - 1; i >= 0; --i) {
        // With all scales at 1, a Powers row in the first column has slot 0 centred at 16 + 50 - 2
        // + 36 = 100 and slot 1 at 136.
        const float cx = (x + indent - 2) * xs + 36 * float(i + 1) * rowScale * s;
        const float cy = y * ys + 20 * rowScale * s;
        // The respecification draws and moves its own slots.
        if (menuIsCurrent(MENU_RESPEC))
            respecBoostCell(power->ppSlots[i], power, cx, cy, z + 10, c, kRespecCellSlot, set, power->iIndex, i, xs, ys);
        else
            drawPowerSlot(c, power, set, power->iIndex, i, cx, cy, z + 40, 0.5f * rowScale * s, rowCombine, &selectable);
    }
    if (selectable >= 0 && cs.mode) {
        Boost* b = power->ppSlots[selectable];
        const float cx = (x + indent - 2) * xs + 36 * float(selectable + 1) * rowScale * s;
        const float cy = y * ys + 20 * rowScale * s;
        // The position is divided back into reference units. The else keeps one click from
        // choosing both the first and the second enhancement.
        if (cs.state == kCombineChooseFirst) combineChooseFirst(c, b, cx / xs, cy / ys, 0.5f * rowScale);
        else if (cs.state == kCombineChooseSecond) combineChooseSecond(c, b, cx / xs, cy / ys, 0.5f * rowScale, false);
    }
    if (panel) {
        // The frame stays centred whatever x is: its middle is (x - 200) + (712 - x) = 512.
        drawFrame(27, 2, (x - 200) * xs, y * ys, 101, 2 * (712 - x) * xs, 352 * ys, 1, 0xFFFFFF60u,
                  econBySkin(0x0000FF0Fu, 0xFF00000Fu, 0x1111550Fu), kFrameModeNormal);
        return -1;
    }
    return result;
}

ToolTip* manageToolTip() { return &g_draw.tip; }

void manageRebuildPageTabs(UITabControl* tabs, int pages, const char* allLabel) {
    // The selection has to be read before the tabs are cleared. If its page no longer exists,
    // nothing is selected here and the control's own choice stands.
    void* kept = uiTabControlGetCurrentData(tabs);
    uiTabControlClear(tabs);
    pages = std::clamp(pages, 1, 7);
    if (pages < 2) {
        // The single tab still carries "1", so the strip reads page 1 from it as usual.
        uiTabControlAdd(tabs, allLabel, const_cast<char*>(kPageData[0]));
    } else {
        for (int p = 0; p < pages; ++p) uiTabControlAdd(tabs, kPageData[p], const_cast<char*>(kPageData[p]));
    }
    if (kept && uiTabControlHasData(tabs, kept)) uiTabControlSelectByData(tabs, kept);
}

// The respecification screen draws power rows without entering this one: registering is kept
// here too (it adds a tooltip once).
void manageShowToolTip(const float area[4], const char* text, int menu) {
    addToolTip(&g_draw.tip);
    showToolTipNow(&g_draw.tip, area, text, menu, 0);
}

void manageLeave() {
    ManageState& m = manageState();
    info_Clear();
    uiFx_UpdateAll();
    uiFx_ClearAll();
    // Questions still waiting are dropped, since they concern slots of the screen being left.
    dialogClearQueue(0);
    // Makes the next visit run the entry steps in combineSpecMenu again.
    m.entered = false;
    if (const auto close = VTR_HOOK_MEMBER(uiStepSlots(), windowCloseForSwitch)) close(kInfoWindow, true);
    start_menu(MENU_GAME);
    m.infoPower = nullptr;
    m.numbersColumn = 0;
}

// Runs once a frame: entry steps on the first one, then the panel, columns, combine result and
// trash, and the exit button last.
void combineSpecMenu() {
    ManageState& m = manageState();
    float xs = 1, ys = 1;
    calcScreenScale(&xs, &ys);
    // All positions here are multiplied by xs and ys by hand, so the sprite scaling is turned off
    // to avoid scaling twice. The last line puts it back.
    const bool wasNone = getSpriteScaleMode() == kScaleModeNone;
    setSpriteScaleMode(kScaleModeNone);
    setGameState(4);
    drawMenuBackground(nullptr);
    Character* c = econCharacter();
    Entity* e = econPlayer();
    if (!m.entered) {
        m.entered = true;
        info_Clear();
        addToolTip(&g_draw.tip);
        combineState().cellZoom = SalvageHoverZoom{};
        if (c && VTR_HOOK_INSTALLED(economyHooks(), powerInfoSetPanel)) economyHooks().powerInfoSetPanel(c->combatLevel, c->characterClass);
    }
    // Logging out leaves the screen without waiting for the exit button. The rest of the frame is
    // still drawn, so the scale mode is restored at the end.
    if (e && (e->entFlags & kEntFlagLoggingOut)) {
        info_Clear();
        uiFx_UpdateAll();
        uiFx_ClearAll();
        m.entered = false;
        if (const auto close = VTR_HOOK_MEMBER(uiStepSlots(), windowCloseForSwitch)) close(kInfoWindow, true);
        start_menu(MENU_GAME);
    }
    if (c) {
        // Must come before anything that reads the drag, since the slots use its index.
        dropVanishedDrag(c);
        combineSpecCombinePanel(xs, ys);
        drawColumns(c, xs, ys);
        combineSpecFinishResult(c, float(TIMESTEP));
        drawTrash(c, xs, ys);
    }
    // Read after the drawing, so a panel opened in this frame already changes the button. One
    // button serves both: it closes the panel first, and the screen on a later click.
    const bool combine = combineState().mode != 0;
    if (drawStdButton(948, 739, combine ? 120 : 20, 100, 40, combine ? 0xFF0000FFu : 0x00FF00FFu, "ExitString",
                      2 * std::min(xs, ys), 0) == kStdButtonClicked) {
        if (combine) combineSpecLeaveCombineMode();
        else manageLeave();
    }
    setSpriteScaleMode(wasNone ? kScaleModeNone : kScaleModeStretch);
}

void manageDrawResetForTests() {
    // The control and the tooltip are released before the struct is overwritten, because the
    // assignment would lose the pointer.
    if (g_draw.tabs) uiTabControlDestroy(g_draw.tabs);
    freeToolTip(&g_draw.tip);
    g_draw = Draw{};
}
