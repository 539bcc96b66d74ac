// The respecification's slot step (the level schedule's slots placed again, one slot level a
// Next) and its placement step (every enhancement of the player offered in a pile and dragged
// into the working character's slots and inventory), with the two confirmations at the end.
#include <algorithm>
#include <cstdlib>

#include <strings.h>

#include "app/input.h"
#include "app/mainloop.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/charlevel.h"
#include "character/charlinks.h"
#include "character/powerbuy.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "character/schedules.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/uiutilmenu.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/enhicon.h"
#include "economy/enhmanage.h"
#include "economy/enhtables.h"
#include "economy/infowin.h"
#include "economy/levelspec.h"
#include "economy/respec.h"
#include "entity/tray.h"
#include "ui/screenscale.h"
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

namespace {

// Both steps draw with these three bars. Each frame loads the offset from the step's own scroll
// array and stores it back, so the bars hold no position that outlives a change of step.
ScrollBar g_bars[3]{};
ScrollBar g_pileBar{};
UITabControl* g_tabs = nullptr;

// Positions are in units of a 1024 by 768 style layout and are multiplied by sx or sy when drawn.
// The toggle centre is the column's left edge plus 160 and the bar is the left edge plus 320, so
// the three tables must be changed together.
constexpr float kColumnX[3] = {16, 352, 688};
constexpr float kToggleX[3] = {176, 512, 848};
constexpr float kBarX[3] = {336, 672, 1008};
constexpr float kRowStep = 65;
constexpr int kEnhancementsWindow = 35;
constexpr int kLastLevel = 49;

// The address of the array pointer is returned, not the array, so a schedule loaded later is still
// the one that gets counted.
int* const* powerSchedule() { return &g_Schedules.powers.piPower; }
int* const* slotSchedule() { return &g_Schedules.powers.piAssignableBoost; }

Character* working() { return respec().workingCharacter; }

int slotsLeft() { return levelSpec().slotsLeft; }

// Splits the open slots into those due at the character's present level and those that come later,
// up to the target level. With 2 due now and 10 due by the target, slotsLeft is 2 and
// slotsAfterLevel is 8. The first assignment must run first, because the second subtracts its
// result. It has to be called after each change of level that the counts should follow.
void countSlots(const Character* w) {
    RespecState& r = respec();
    levelSpec().slotsLeft = character_CountAssignableBoosts(w->level, w);
    r.slotsAfterLevel = character_CountAssignableBoosts(r.targetLevel, w) - levelSpec().slotsLeft;
}

// The level is held twice, on the character and in its current build, and both are written here so
// that they cannot drift apart.
void setLevel(Character* w, int level) {
    w->level = level;
    w->buildLevels[w->currentBuild] = level;
}

void panelLevel(const Character* w) {
    if (w && VTR_HOOK_INSTALLED(economyHooks(), powerInfoSetPanel)) economyHooks().powerInfoSetPanel(w->level, w->characterClass);
}

void clearEffects() {
    uiFx_UpdateAll();
    uiFx_ClearAll();
}

// numbersColumn is 0 when no column shows the combat numbers, otherwise the column index plus one.
// As it is a single value, opening one column closes another, and clicking the open column sets it
// back to 0.
void toggles(float y, float sx, float sy) {
    RespecState& r = respec();
    const float s = std::min(sx, sy);
    for (int col = 0; col < 3; ++col) {
        const char* label = r.numbersColumn == col + 1 ? "HidePowerNumbers" : "ShowCombatNumbersHere";
        if (drawStdButton(kToggleX[col] * sx, y * sy, 45, 120 * sx, 20 * sy,
                          econBySkin(0x2A77FFFFu, 0xFF2222FFu, 0x4E4E4EFFu), label, s, 0) == kStdButtonClicked)
            r.numbersColumn = r.numbersColumn == col + 1 ? 0 : col + 1;
    }
}

// The working character's power columns; each power row is drawn by row(). top is the frames'
// top, height their height.
template <typename Row>
void columns(Character* w, int* scroll, float top, float height, float sx, float sy, Row row) {
    const RespecState& r = respec();
    const float s = std::min(sx, sy);
    float y[3];
    // Each power set first moves down one row step, so with top 92 and no scroll the first row
    // lands at 92 - 15 + 65 = 142 and its set title 23 above that, at 119.
    for (int col = 0; col < 3; ++col) y[col] = top - 15 - float(scroll[col]);
    // The clip is 4 units inside the frames at the top and bottom, which keeps scrolled rows off
    // the frame borders.
    UIBox clip{0, (top + 4) * sy, 1024 * sx, (height - 8) * sy};
    clipperPush(&clip);
    // Counting starts at 1, so set 0 is never drawn in these columns.
    for (int set = 1; set < eaSize(&w->powerSets); ++set) {
        PowerSet* ps = w->powerSets[set];
        const int col = manageSetColumn(w, ps);
        if (col < 0) continue;
        // The numbers panel takes the whole column, so its sets are skipped here. That column's y
        // stays unadvanced, which does no harm because the scroll bar loop skips the same column.
        if (r.numbersColumn == col + 1) continue;
        const float x = kColumnX[col];
        y[col] += kRowStep;
        const bool third = econSkin() == 2;
        uiTextPrint(kUiFontDefault, kToggleX[col] * sx, (y[col] - 23) * sy, 20, s, s, kUiPrintCentre,
                    third ? 0x190909FFu : 0xFFFF00FFu, third ? 0x190909FFu : 0xFFA500FFu,
                    localizedPrintf(ps->pDefinition->pchDisplayName ? ps->pDefinition->pchDisplayName : ""));
        // Several sets can share a column: y carries on from one to the next, and first marks
        // where this set's rows begin so that the frame can be sized once they are drawn.
        const float first = y[col];
        for (int p = 0; p < eaSize(&ps->ppPowerList); ++p) {
            Power* power = ps->ppPowerList[p];
            if (!power || !power->pDefinition || !power->pDefinition->bShowInManage) continue;
            row(power, x, y[col], col);
            y[col] += kRowStep;
        }
        drawFrame(6, 2, (x + 50) * sx, (first - 30) * sy, 5, 230 * sx, (y[col] - first - 35) * sy, 1, 0xFFFFFFAAu,
                  econBySkin(0x0000FF44u, 0xFF000044u, 0x00000066u), kFrameModeNormal);
    }
    // The clip is for the rows alone and must be gone before the info panel and scroll bars are
    // drawn.
    clipperPop();
    for (int col = 0; col < 3; ++col) {
        if (r.numbersColumn == col + 1) {
            if (VTR_HOOK_INSTALLED(economyHooks(), powerInfoPanel))
                economyHooks().powerInfoPanel(levelSpec().infoPower, kColumnX[col] * sx, top * sy, 30, 320 * sx,
                                              height * sy);
            continue;
        }
        g_bars[col].offset = scroll[col];
        // The content height adds the scroll back to y, cancelling the subtraction made at the
        // start, so it stays the same at every scroll position. The offset read back afterwards
        // moves the rows in the next frame.
        doScrollBar(&g_bars[col], int(height), int(y[col] + float(scroll[col]) - top), kBarX[col], top, 20, nullptr,
                    nullptr, sx, sy);
        scroll[col] = g_bars[col].offset;
    }
}

// The frame and total are red while slots of this level are still to be placed and green once none
// are. The total adds the slots of later levels, so it can be above zero while the second line
// already invites the player to go on.
void drawSlotCount(float sx, float sy) {
    const float s = std::min(sx, sy);
    const int here = slotsLeft();
    const uint32_t colour = here > 0 ? 0xFF0000FFu : 0x00FF00FFu;
    drawFrame(10, 3, 412 * sx, 705 * sy, 50, 200 * sx, 45 * sy, 1, colour, 0x000000FFu, kFrameModeNormal);
    uiTextPrint(kUiFontDefault, 512 * sx, 740 * sy, 55, s, s, kUiPrintCentre, colour, colour,
                localizedPrintf("TotalSlotsRemaining", here + respec().slotsAfterLevel));
    if (here > 0)
        uiTextPrint(kUiFontDefault, 512 * sx, 725 * sy, 55, s, s, kUiPrintCentre, colour, colour,
                    localizedPrintf("EnhancmentsAllocated", here));
    else
        uiTextPrint(kUiFontDefault, 512 * sx, 725 * sy, 55, s, s, kUiPrintCentre, 0xFFFFFFFFu, 0xFFFFFFFFu,
                    localizedPrintf("ClickNextToContinue"));
}

// ---- Where an enhancement of the placement step sits

Boost** cellOf(int kind, int set, int pow, int index) {
    RespecState& r = respec();
    Character* w = working();
    if (!w) return nullptr;
    switch (kind) {
        case kRespecCellSlot: {
            Power* p = character_GetPowerAt(w, set, pow);
            return p && index >= 0 && index < eaSize(&p->ppSlots) ? &p->ppSlots[index] : nullptr;
        }
        case kRespecCellInventory:
            return index >= 0 && index < kCharacterBoostSlots ? &w->boosts[index] : nullptr;
        case kRespecCellPile:
            return index >= 0 && index < int(r.pile.size()) ? &r.pile[size_t(index)] : nullptr;
        default: return nullptr;
    }
}

// A null is ignored, so callers can pass whatever was displaced without testing it. The parent is
// cleared because an enhancement in the pile belongs to no power. Appending can move the vector's
// storage and invalidate addresses from cellOf.
void toPile(Boost* b) {
    if (!b) return;
    b->ppowParent = nullptr;
    respec().pile.push_back(b);
}

// The index must already have been checked, as respecMove does through cellOf. Every later
// enhancement moves down one place, so indexes taken before the call no longer match.
void takeFromPile(int index) {
    std::vector<Boost*>& pile = respec().pile;
    pile.erase(pile.begin() + index);
}

// Frees the display kept with an enhancement that has changed place. Null, a missing display and
// an absent hook are all accepted.
void redrawIcon(Boost* b) {
    if (b && b->pDisplay && VTR_HOOK_INSTALLED(charServices(), boostFreeDisplay)) charServices().boostFreeDisplay(b);
}

void finalQuestion(void*) { respecConfirmFinal(); }
void finish(void*) { respecFinish(); }

}  // namespace

// Counts the schedule entries at or below a level. The schedule must be in ascending order,
// because counting stops at the first larger entry. For {0, 0, 1, 3}, level 1 gives 3, and a
// negative level is treated as 0 and gives 2. Two neighbouring levels with different counts mean
// that something is gained at the higher one, which is the test the functions below rely on.
int respecScheduleCount(int* const* schedule, int level) {
    const int x = std::max(level, 0);
    int n = 0;
    while (n < eaSize(schedule) && (*schedule)[n] <= x) ++n;
    return n;
}

// Moves to the next level that gives slots, then on to the last level before another power is
// gained. With slots at {2, 2, 4, 4}, powers at {0, 0, 1, 3, 5} and target 10, level 0 leads to 2
// and level 2 leads to 4.
void respecNextSlotLevel() {
    RespecState& r = respec();
    Character* w = working();
    if (!w) return;
    int l = w->level;
    while (l < r.targetLevel && respecScheduleCount(slotSchedule(), l) == respecScheduleCount(slotSchedule(), l + 1))
        ++l;
    // When no slot level remains the first loop stops at the target, so this step goes one past it
    // and the second loop does not run. respecChooseSlotsStep takes a level above the target as
    // the sign that the step is finished.
    ++l;
    while (l < r.targetLevel && respecScheduleCount(powerSchedule(), l) == respecScheduleCount(powerSchedule(), l + 1))
        ++l;
    setLevel(w, l);
    countSlots(w);
}

// The reverse walk: down to the level where the latest power was gained, one below that, then down
// to a level that gives slots. With slots at {2, 2, 4, 4} and powers at {0, 0, 1, 3, 5}, level 4
// falls to 3, starts looking at 2 and returns 2. From level 2 it returns 0, which means that there
// is no earlier slot level.
int respecPrevSlotLevel(int level) {
    if (level <= 0) return level;
    int p = level;
    while (p > 0 && respecScheduleCount(powerSchedule(), p) == respecScheduleCount(powerSchedule(), p - 1)) --p;
    if (p <= 0) return 0;
    if (p - 1 <= 0) return p - 1;
    for (int q = p - 1; q >= 1; --q)
        if (respecScheduleCount(slotSchedule(), q) != respecScheduleCount(slotSchedule(), q - 1)) return q;
    return 0;
}

// Goes back to an earlier slot level and takes away the slots that were placed there, so that they
// can be chosen again. The result is the number of slots the schedule gives between the two
// levels, and 0 tells the caller that there is nothing earlier.
int respecStepBackSlotLevel(bool stay) {
    RespecState& r = respec();
    Character* w = working();
    if (!w) return 0;
    // With stay set, a character still standing on the level where Next was last pressed remains
    // there, since that level's slots have been applied and are the ones to undo. Otherwise the
    // walk goes back one slot level.
    const int a = stay && w->level == r.lastSlotLevel ? w->level : respecPrevSlotLevel(w->level);
    const int b = respecPrevSlotLevel(a);
    int n = 0;
    if (a != b) {
        // Going back from level 4 to 2 in the example above gives a = 2 and b = 0, so the count is
        // 2 - 0 = 2 and the last two entries of slotPowers are undone, newest first.
        n = respecScheduleCount(slotSchedule(), a) - respecScheduleCount(slotSchedule(), b);
        for (int i = 0; i < n && !r.slotPowers.empty(); ++i) {
            Power* p = r.slotPowers.back();
            r.slotPowers.pop_back();
            if (p->iExtraSlots > 0) {
                // The enhancement in the last slot is destroyed and its cell cleared before the
                // slot is removed, so that no pointer to a destroyed enhancement stays behind in
                // the array.
                boost_Destroy(eaSize(&p->ppSlots) ? p->ppSlots[eaSize(&p->ppSlots) - 1] : nullptr);
                if (eaSize(&p->ppSlots)) p->ppSlots[eaSize(&p->ppSlots) - 1] = nullptr;
                power_RemoveBoostSlot(p);
            }
        }
    }
    setLevel(w, a);
    countSlots(w);
    return n;
}

// Turns the pending choices into real slots. slotPowers gets one entry for each slot added, in
// order, and respecStepBackSlotLevel pops them from the end. The records are left in place, so the
// caller must clear them or a second call would add the slots again.
void respecApplySlotChoices() {
    RespecState& r = respec();
    for (LevelSlotRecord* choice : levelSpec().records) {
        Power* p = choice->power;
        for (int k = 0; p && k < choice->added; ++k)
            if (p->iExtraSlots < kPowerBoostSlotsBoughtMax && power_AddBoostSlot(p)) r.slotPowers.push_back(p);
    }
}

void respecClearAddedSlots() {
    Character* w = working();
    for (int i = 0; w && i < eaSize(&w->powerSets); ++i) {
        PowerSet* ps = w->powerSets[i];
        for (int k = 0; ps && k < eaSize(&ps->ppPowerList); ++k) {
            Power* p = ps->ppPowerList[k];
            while (p && p->iExtraSlots > 0) {
                const int last = eaSize(&p->ppSlots) - 1;
                if (last >= 0) {
                    boost_Destroy(p->ppSlots[last]);
                    p->ppSlots[last] = nullptr;
                }
                // If the removal is refused the count is forced to zero, since otherwise this loop
                // would never end.
                if (!power_RemoveBoostSlot(p)) p->iExtraSlots = 0;
            }
        }
    }
}

void respecChooseSlotsStep() {
    RespecState& r = respec();
    Character* w = working();
    if (!w) return;
    float sx = 1, sy = 1;
    const float s = respecStepTitle("RespecChooseEnhancements", !r.slotStepEntered, &sx, &sy);
    // The first entry starts from level 0 and advances to the first slot level. The flag is
    // cleared when the player goes back to the power step, but not on the way to placement, so
    // returning from there keeps the level that respecStepBackSlotLevel has set.
    if (!r.slotStepEntered) {
        setLevel(w, 0);
        panelLevel(w);
        respecNextSlotLevel();
        r.slotStepEntered = true;
    }
    uiTextPrint(kUiFontDefault, 880 * sx, 30 * sy, 55, s, s, 0, 0xFFFFFFFFu, 0xFFFFFFFFu,
                localizedPrintf("EquivilentLevel", w->level));
    for (float x : kColumnX) drawBlueFrame(kBlueFrame12, x, 92, 10, 320, 623, 0xFFFFFFFFu, 0x00000088u);
    toggles(72, sx, sy);
    drawSlotCount(sx, sy);
    if (!levelSpec().records.empty()) levelSpecUpdate(float(TIMESTEP));
    columns(w, r.scroll, 92, 623, sx, sy, [&](Power* power, float x, float y, int col) {
        CBox hit;
        BuildCBox(&hit, x * sx, (y - 20) * sy, 320 * sx, kRowStep * sy);
        // The comparison tells the row whether the power had already been taken at the level now
        // being replayed.
        levelSpecPowerRow(w, power, x, y, &r.scroll[col], w->level >= power->iLevelTaken, sx, sy, &hit);
    });
    infoDrawEmbedded(1);
    if (drawGlowArrowButton(40 * sx, 740 * sy, 10, s, 0, false, "BackString")) {
        creatorPlaySound("back");
        // Choices of the level being left are still pending and are dropped first; the slots
        // undone by the step back are those already applied at the earlier level.
        levelSpecClearSlotChoices();
        clearEffects();
        // Zero means this was the first slot level, so control returns to the power step: added
        // slots are stripped, the level goes back to the target, and the last power is undone to
        // be chosen again.
        if (respecStepBackSlotLevel(false) == 0) {
            respecApplySlotChoices();
            respecClearAddedSlots();
            setLevel(w, r.targetLevel);
            r.slotStepEntered = false;
            respecUndoLastPower();
            r.step = &respecChoosePowerStep;
            r.numbersColumn = 0;
        }
        panelLevel(w);
        return;
    }
    // Next stays locked until every slot of this level has been placed, and the same test guards
    // the Enter key.
    const bool locked = slotsLeft() > 0;
    const bool next = drawGlowArrowButton(980 * sx, 740 * sy, 10, s, 1, locked, "NextString") != 0;
    if (!locked && (next || inpEnterPressed())) {
        creatorPlaySound("next");
        respecApplySlotChoices();
        levelSpecClearSlotChoices();
        clearEffects();
        // Recorded before the level advances, because respecStepBackSlotLevel needs to know which
        // level was applied last when the player returns from placement.
        r.lastSlotLevel = w->level;
        respecNextSlotLevel();
        panelLevel(w);
        // Past the target there are no more slots to place. The level is brought back to the
        // target before the pile is built and placement begins.
        if (w->level > r.targetLevel) {
            setLevel(w, r.targetLevel);
            respecBuildPile();
            r.step = &respecPlaceStep;
        }
    }
}

// ---- Placement

bool respecSlotAccepts(const Character* c, Power* power, int slot, const Boost* b) {
    if (!c || !power || !b || !b->ppowBase) return false;
    const BasePower* base = b->ppowBase;
    // Combines count towards the tested level unless the enhancement is boostable: level 20 with 2
    // combines is tested as 22, but as 20 when it is boostable.
    const int level = base->bBoostBoostable ? b->iLevel : b->iLevel + b->iNumCombines;
    if (c->level < boost_GetMinSlotLevel(level, base) || c->level > boost_GetMaxSlotLevel(base, level)) return false;
    if (!boost_FitsPower(power, b)) return false;
    // A copy of the same set piece elsewhere in the power blocks the move. A copy in the target
    // slot itself does not, because it would be replaced.
    const int same = boost_SameSetPieceSlot(b, power);
    if (same != -1 && same != slot) return false;
    return !base->ppchSlottingRequires ||
           boost_CheckSlotRequires(&respec().workingEntity, power, b, base->ppchSlottingRequires);
}

// Moves an enhancement between slots, inventory and pile. Every check comes before the first
// write, so false means that nothing has changed. Something displaced by a pile enhancement goes
// to the pile, and something displaced by an inventory enhancement takes the inventory cell it
// came from.
bool respecMove(int fromKind, int fromSet, int fromPower, int fromIndex, int toKind, int toSet, int toPower,
                int toIndex) {
    Character* w = working();
    Boost** from = cellOf(fromKind, fromSet, fromPower, fromIndex);
    if (!w || !from || !*from) return false;
    Boost* moving = *from;
    if (toKind == kRespecCellPile) {
        if (fromKind == kRespecCellPile) return false;
        *from = nullptr;
        if (fromKind == kRespecCellSlot)
            if (Power* p = character_GetPowerAt(w, fromSet, fromPower)) p->bSlotsCurrent = 0;
        toPile(moving);
        return true;
    }
    Boost** to = cellOf(toKind, toSet, toPower, toIndex);
    if (!to || to == from) return false;
    Boost* there = *to;
    // An enhancement from a slot can go to an empty cell or to the pile, but never swaps: the
    // displaced one would land in the old slot without having been tested against that power.
    if (there && fromKind == kRespecCellSlot) return false;
    if (toKind == kRespecCellInventory) {
        // cellOf accepts any index in the fixed array, so cells beyond the character's real
        // inventory size are refused here.
        if (toIndex >= w->boostInventorySize) return false;
        if (fromKind == kRespecCellPile) {
            // From here on the from address must not be used, because erasing shifts the pile. The
            // enhancement was copied to moving beforehand for this reason.
            takeFromPile(fromIndex);
            *to = moving;
            toPile(there);
        } else {
            *from = there;
            *to = moving;
            if (fromKind == kRespecCellSlot)
                if (Power* p = character_GetPowerAt(w, fromSet, fromPower)) p->bSlotsCurrent = 0;
        }
        moving->ppowParent = nullptr;
        redrawIcon(moving);
        redrawIcon(there);
        return true;
    }
    Power* power = character_GetPowerAt(w, toSet, toPower);
    if (!respecSlotAccepts(w, power, toIndex, moving)) return false;
    if (fromKind == kRespecCellPile) {
        takeFromPile(fromIndex);
        toPile(there);
    } else {
        *from = there;
        // The displaced enhancement now lies in the inventory, where it has no parent power.
        if (there) there->ppowParent = nullptr;
        if (fromKind == kRespecCellSlot)
            if (Power* p = character_GetPowerAt(w, fromSet, fromPower)) p->bSlotsCurrent = 0;
    }
    // The pile may have grown above: the target slot is found again.
    Boost** slot = cellOf(kRespecCellSlot, toSet, toPower, toIndex);
    *slot = moving;
    moving->ppowParent = power;
    power->bSlotsCurrent = 0;
    redrawIcon(moving);
    redrawIcon(there);
    return true;
}

// Draws one cell and handles picking up, comparing and dropping on it. The same code serves slots,
// inventory and pile, with kind, set, pow and index naming the cell.
void respecBoostCell(Boost* b, Power* power, float x, float y, float z, Character* c, int kind, int set, int pow,
                     int index, float sx, float sy) {
    const float s = std::min(sx, sy);
    const TrayObj* drag = econDragged();
    int fromKind = 0;
    Boost* dragged = nullptr;
    if (drag) {
        fromKind = drag->type == kTrayItemType_EnhancementPower ? kRespecCellSlot
                   : drag->type == kTrayItemType_Enhancement    ? kRespecCellInventory
                   : drag->type == kTrayItemType_RespecPile     ? kRespecCellPile
                                                                : 0;
        // The drag names a place, not an enhancement, so the cell is looked up again each frame.
        // Any other kind of tray object, or a cell that is now empty, leaves dragged null.
        Boost** cell = fromKind ? cellOf(fromKind, drag->iset, drag->ipow, drag->itemIndex) : nullptr;
        dragged = cell ? *cell : nullptr;
    }
    bool allowed = !dragged;
    if (dragged) {
        // These tests mirror the refusals in respecMove so that the ring shows beforehand whether
        // a drop would work. With nothing dragged, allowed simply means that the cell's content
        // may be picked up.
        if (b && fromKind == kRespecCellSlot && kind != kRespecCellPile) allowed = false;
        else if (kind == kRespecCellInventory) allowed = index < c->boostInventorySize;
        else if (kind == kRespecCellSlot) allowed = respecSlotAccepts(c, power, index, dragged);
        else allowed = fromKind != kRespecCellPile;
    }
    // Pile cells keep the normal ring even during a drag, as a drop on the pile has no particular
    // target cell.
    const int state = !dragged || kind == kRespecCellPile ? kEnhRingNormal
                      : allowed                           ? kEnhRingHighlighted
                                                          : kEnhRingUnavailable;
    const float scale = 0.5f * s;
    drawEnhancementRing(b, x, y, z, scale, state, menuCurrent(), true);
    CBox box;
    BuildCBox(&box, x - 18 * s, y - 18 * s, 36 * s, 36 * s);
    if (!mouseCollision(&box)) return;
    if (allowed && b && !dragged) {
        cursorSet(nullptr, "cursor_hand_open.tga", 0, 0, 0);
        info_Boost(b->ppowBase, b->iNumCombines, false, b->iLevel);
        if (econDragStarts(&box)) {
            TrayObj obj{};
            obj.type = kind == kRespecCellSlot        ? kTrayItemType_EnhancementPower
                       : kind == kRespecCellInventory ? kTrayItemType_Enhancement
                                                      : kTrayItemType_RespecPile;
            obj.scale = 1;
            obj.iset = set;
            obj.ipow = pow;
            obj.itemIndex = index;
            AtlasTex* icon = b->ppowBase->pchIconName ? economyArt(b->ppowBase->pchIconName) : nullptr;
            econStartDrag(&obj, icon, 1);
        }
    }
    // Holding an enhancement over a filled slot shows a table for the pair, even when the drop
    // itself would be refused.
    if (dragged && b && kind == kRespecCellSlot && power) {
        const char* table = enhancementInfoTable(power, b, dragged, index);
        if (table && *table) {
            const float area[4] = {box.lx, box.ly, box.hx, box.hy};
            manageShowToolTip(area, table, MENU_RESPEC);
        }
    }
    // The drag's fields are read by the move before the drag is ended. The cell's enhancement may
    // have changed place afterwards, so nothing more is done with it.
    if (dragged && allowed && econDropsOn(&box)) {
        respecMove(fromKind, drag->iset, drag->ipow, drag->itemIndex, kind, set, pow, index);
        econDragEnd();
    }
}

// Orders by name without regard to case, then by level plus combines ascending, then by more
// combines first. Level 20 with 2 combines and level 22 with none both total 22, and the combined
// one comes first. A missing name sorts as an empty string.
bool respecPileCompare(const Boost* a, const Boost* b) {
    const char* an = a->ppowBase && a->ppowBase->pchName ? a->ppowBase->pchName : "";
    const char* bn = b->ppowBase && b->ppowBase->pchName ? b->ppowBase->pchName : "";
    if (const int byName = strcasecmp(an, bn)) return byName < 0;
    const int as = a->iLevel + a->iNumCombines, bs = b->iLevel + b->iNumCombines;
    if (as != bs) return as < bs;
    return a->iNumCombines > b->iNumCombines;
}

void respecSortPile() {
    // Every frame sorts it and it rarely changes: an ordered pile is left as it is, which is
    // what the stable sort would leave.
    std::vector<Boost*>& pile = respec().pile;
    if (!std::is_sorted(pile.begin(), pile.end(), &respecPileCompare))
        std::stable_sort(pile.begin(), pile.end(), &respecPileCompare);
}

void respecDrawPile(float sx, float sy) {
    RespecState& r = respec();
    Character* w = working();
    const float s = std::min(sx, sy);
    // Sorting must precede the cells, because each cell is given its index in the pile and a drag
    // remembers that index.
    respecSortPile();
    uiTextPrint(kUiFontDefault, 336 * sx, 583 * sy, 55, s, s, kUiPrintCentre, 0x88B6FFFFu, 0x88B6FFFFu,
                localizedPrintf("RespecPile", (long long)respecPileValue()));
    const TrayObj* drag = econDragged();
    CBox frame;
    BuildCBox(&frame, 36 * sx, 590 * sy, 600 * sx, 118 * sy);
    const bool over = mouseCollision(&frame);
    drawFrame(10, 3, 36 * sx, 590 * sy, 20, 600 * sx, 118 * sy, 1, drag ? 0x00FF00FFu : 0xFFFFFFAAu,
              over && drag ? 0x33333388u : 0x00000088u, kFrameModeNormal);
    UIBox clip{36 * sx, 590 * sy, 600 * sx, 118 * sy};
    clipperPush(&clip);
    float x = 36 + 34, y = 590 + 24 - float(r.pileScroll);
    // The size is read again on each pass, since a drop on a cell can append to the pile while it
    // is being drawn.
    for (size_t i = 0; w && i < r.pile.size(); ++i) {
        // Cells start at 70 and lie 48 apart, so the twelfth is at 598 and the next, at 646,
        // wraps. A row holds 12.
        if (x > 618) {
            x = 36 + 34;
            y += 40;
        }
        respecBoostCell(r.pile[i], nullptr, x * sx, y * sy, 30, w, kRespecCellPile, 0, 0, int(i), sx, sy);
        x += 48;
    }
    clipperPop();
    // Two rows need 104 units and three need 144, so the bar appears from the 25th enhancement on.
    const float content = y + 40 + float(r.pileScroll) - 590;
    if (content > 118) {
        g_pileBar.offset = r.pileScroll;
        doScrollBar(&g_pileBar, 118, int(content), 636, 590, 20, nullptr, nullptr, sx, sy);
        r.pileScroll = g_pileBar.offset;
    }
    drag = econDragged();  // a cell may have taken the drop already
    // This catches drops between the cells. A pile enhancement dropped back on the pile matches
    // neither case and just ends the drag.
    if (!drag || !over || !econDropsOn(&frame)) return;
    if (drag->type == kTrayItemType_Enhancement)
        respecMove(kRespecCellInventory, 0, 0, drag->itemIndex, kRespecCellPile, 0, 0, -1);
    else if (drag->type == kTrayItemType_EnhancementPower)
        respecMove(kRespecCellSlot, drag->iset, drag->ipow, drag->itemIndex, kRespecCellPile, 0, 0, -1);
    econDragEnd();
}

int respecInventoryRows() {
    const Character* w = working();
    const Character* player = econCharacter();
    if (!w) return 1;
    // Rounds up to full rows of ten, so a size of 25 gives 3. The loop below adds rows when the
    // player's own character holds enhancements beyond that size: one at index 47 makes it 5 rows.
    int rows = (w->boostInventorySize + 9) / 10;
    for (int k = std::max(0, w->boostInventorySize); player && k < kCharacterBoostSlots; ++k)
        if (player->boosts[k]) rows = std::max(rows, k / 10 + 1);
    return std::clamp(rows, 1, kCharacterBoostSlots / 10);
}

void respecDrawInventory(float x, float sx, float sy) {
    RespecState& r = respec();
    Character* w = working();
    if (!w) return;
    const float s = std::min(sx, sy);
    const int rows = respecInventoryRows();
    if (!g_tabs) g_tabs = uiTabControlCreate(nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
    manageRebuildPageTabs(g_tabs, rows, "All");
    uiTextPrint(kUiFontDefault, x * sx, 486 * sy, 55, s, s, kUiPrintCentre, 0xFFFFFFFFu, 0x88B6FFFFu,
                localizedPrintf("SpecializationsInventory"));
    uint32_t colour = 0x3399FFFFu;
    if (WindowState* ws = windowState(kEnhancementsWindow)) colour = ws->base.colour | 0xFFu;
    drawTabControl(g_tabs, (x - 191) * sx, 488 * sy, 50, 382 * sx, 18, s, colour, colour, 0);
    const char* data = static_cast<const char*>(uiTabControlGetCurrentData(g_tabs));
    // The tab's data is its page number as text. Clamping it to the present row count keeps the
    // ten indexes below within the fixed array; page 3 covers 20 to 29.
    r.inventoryTab = data ? std::clamp(std::atoi(data), 1, rows) : 1;
    for (int i = 0; i < 10; ++i) {
        const int k = 10 * (r.inventoryTab - 1) + i;
        respecBoostCell(w->boosts[k], nullptr, (x - 162 + 36 * float(i)) * sx, 522 * sy, 30, w, kRespecCellInventory, 0,
                        0, k, sx, sy);
    }
}

void respecConfirmFinal() {
    dialogStd(DIALOG_TWO_BUTTONS, kDialogDefaultWidth, 0, localizedPrintf("RespecFinal"), "RespecWarningContinue",
              &finish, "RespecWarningCancel", nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}

// Enhancements left in the pile bring up a warning with their number and value, and continuing
// from it opens the final question. With an empty pile the final question comes at once.
// Cancelling either has no callback, so the step carries on.
void respecFinishPressed() {
    const RespecState& r = respec();
    if (r.pile.empty()) {
        respecConfirmFinal();
        return;
    }
    dialogStd(DIALOG_TWO_BUTTONS, kDialogDefaultWidth, 0,
              localizedPrintf("RespecEnhancementWarning", int(r.pile.size()), (long long)respecPileValue()),
              "RespecWarningContinue", &finalQuestion, "RespecWarningCancel", nullptr, 0, nullptr, nullptr, 0, 0, 0,
              nullptr);
}

void respecPlaceStep() {
    RespecState& r = respec();
    Character* w = working();
    if (!w) return;
    float sx = 1, sy = 1;
    const float s = respecStepTitle("RespecPlaceEnhancements", !r.placeStepEntered, &sx, &sy);
    if (!r.placeStepEntered) {
        r.placeStepEntered = true;
        for (int& offset : r.placeScroll) offset = 0;
    }
    for (float x : kColumnX) drawBlueFrame(kBlueFrame12, x, 70, 10, 320, 392, 0xFFFFFFFFu, 0x00000088u);
    drawBlueFrame(kBlueFrame12, 336 - 191, 486, 10, 382, 72, 0xFFFFFFFFu, 0x00000088u);
    toggles(60, sx, sy);
    columns(w, r.placeScroll, 70, 392, sx, sy, [&](Power* power, float x, float y, int) {
        combineSpecPowerRow(w, power, x, y, 20, 1, false, 0, sx, sy);
    });
    respecDrawInventory(336, sx, sy);
    infoDrawEmbedded(1);
    respecDrawPile(sx, sy);
    // Going back throws the placements away: the working enhancements and the pile are freed, and
    // respecBuildPile makes a new pile when the slot step ends again.
    if (drawGlowArrowButton(40 * sx, 740 * sy, 10, s, 0, false, "BackString")) {
        creatorPlaySound("back");
        r.placeStepEntered = false;
        respecFreeWorkingBoosts();
        respecFreePile();
        setLevel(w, std::min(w->level, kLastLevel));
        // Passing true allows the last slot level to be offered again instead of being skipped
        // when the character already stands on it.
        respecStepBackSlotLevel(true);
        r.step = &respecChooseSlotsStep;
        r.numbersColumn = 0;
        return;
    }
    if (drawGlowArrowButton(980 * sx, 740 * sy, 10, s, 1, false, "RespecFinish")) respecFinishPressed();
}

// Puts the file's static widgets back to their initial state. Clearing the tab pointer makes
// respecDrawInventory create a new control when it next draws.
void respecSlotsResetForTests() {
    for (ScrollBar& b : g_bars) b = ScrollBar{};
    g_pileBar = ScrollBar{};
    if (g_tabs) uiTabControlDestroy(g_tabs);
    g_tabs = nullptr;
}
