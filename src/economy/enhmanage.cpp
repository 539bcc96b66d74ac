// What the management screen does with a drop and with the answer to its questions. A question
// remembers where the enhancement was and what it was (definition, level, combines); the answer
// acts only when that same enhancement is still there, since the server's updates may have moved
// or replaced it while the question was open.
#include "economy/enhmanage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "character/boost.h"
#include "character/boostinv.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/experience.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/econdraw.h"
#include "economy/enhcombine.h"
#include "economy/enhicon.h"
#include "economy/enhwindow.h"
#include "economy/uienhancement.h"
#include "entity/tray.h"
#include "protocol/clientcmds.h"
#include "widgets/uidialog.h"
#include "widgets/uifx.h"

namespace {

ManageState g_state;

// What a question named: where, and which enhancement it was.
struct Named {
    // The null base doubles as "nothing named": stillThere refuses it, so a cleared or never
    // filled record can't match an enhancement.
    const BasePower* base = nullptr;
    int level = -1, combines = -1;
};

Named nameOf(const Boost* b) { return b ? Named{b->ppowBase, b->iLevel, b->iNumCombines} : Named{}; }
// Compares by content and not by address, so an identical enhancement in the same place also
// passes. One named at level 24 with one combine no longer matches once it has two.
bool stillThere(const Boost* b, const Named& n) {
    return b && n.base && b->ppowBase == n.base && b->iLevel == n.level && b->iNumCombines == n.combines;
}

// Filled by the drop and consumed by combineSpecPlaceEnhancement. The position is only for the
// flash; the indexes of -1 fail the range checks, so an empty record places nothing.
struct PendingPlacement {
    float x = 0, y = 0, z = 0;
    int set = -1, power = -1, slot = -1, inventory = -1;
    Named named;
} g_place;

// Here obj says where the enhancement comes from, and target is the inventory slot it goes to.
struct PendingUnslot {
    TrayObj obj{};
    int target = -1;
    Named named;
} g_unslot;

struct PendingDelete {
    TrayObj obj{};
    Named named;
} g_delete;

// Returns null for a bad index at any depth as well as for an empty slot, so callers need only one
// test. The enhancement still belongs to the power.
Boost* slotted(const Character* c, int set, int power, int slot) {
    Power* p = managePower(c, set, power);
    return p && slot >= 0 && slot < eaSize(&p->ppSlots) ? p->ppSlots[slot] : nullptr;
}

// Bounded by the fixed slot limit and not by the character's usable size, so an enhancement lying
// past the usable slots can still be found, dragged away or deleted. Whether a slot may receive
// one is a matter for manageUsable.
Boost* inventory(const Character* c, int slot) {
    return c && slot >= 0 && slot < kCharacterBoostSlots ? c->boosts[slot] : nullptr;
}

bool isEnhancementDrag(const TrayObj* drag) {
    return drag && (drag->type == kTrayItemType_Enhancement || drag->type == kTrayItemType_EnhancementPower);
}

bool holdsUnslotter(const Character* c) { return combineSalvageHeld(c, kUnslotterSalvage) > 0; }

// The dialog's argument is unused because the pending records carry the data. The address of
// placeYes also serves to recognise placement questions in the queue.
void placeYes(void*) { combineSpecPlaceEnhancement(); }
void unslotYes(void*) { combineSpecUnslotEnhancement(); }
void deleteYes(void*) { combineSpecDeleteEnhancement(); }

// A yes/no question; a check box, when named, sets the option of that name.
void ask(const char* key, DialogCallback yes, const char* option) {
    // Static because the dialog is given pointers to the boxes, and they to the ticks, while the
    // question can stay open after ask has returned. A null option matches no box and gives a
    // plain yes/no question.
    static uint8_t ticked[3] = {0, 0, 0};
    static DialogCheckBox boxes[3] = {{"HidePlacePrompt", &ticked[0], "HidePlacePrompt"},
                                      {"HideDeletePrompt", &ticked[1], "HideDeletePrompt"},
                                      {"HideUnslotPrompt", &ticked[2], "HideUnslotPrompt"}};
    DialogCheckBox* box = nullptr;
    for (DialogCheckBox& b : boxes)
        if (option && std::strcmp(b.optionName, option) == 0) box = &b;
    dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, localizedPrintf(key), nullptr, yes, nullptr, nullptr, 0, nullptr,
              box, box ? 1 : 0, 0, 0, nullptr);
}

// Empties a power slot as the unslot and the delete do; the removed enhancement is handed back.
Boost* emptySlot(Power* p, int slot) {
    // The display is marked dirty before the slot changes. The caller owns what is returned and
    // has to destroy it, as both callers do.
    uiEnhancementSetPowerDirty(p);
    Boost* b = power_TakeBoost(slot, p);
    p->bSlotsCurrent = 0;
    return b;
}

}  // namespace

ManageState& manageState() { return g_state; }

// Moves y towards its target at a speed scaled by dt and stops on it: with a target of 100 and a
// step of 7, 96 becomes 100 and not 103. The result is cut to a whole number.
float manageStripStep(float y, bool combine, float dt) {
    const float target = combine ? kStripCombine : kStripRest;
    const float step = kStripSpeed * dt;
    if (y < target) y = std::min(target, y + step);
    else if (y > target) y = std::max(target, y - step);
    return std::trunc(y);
}

int managePageCount(const Character* c) { return enhRowCount(c); }

int manageLevel(const Character* c) { return c ? character_CalcExperienceLevel(c) : 0; }

// Gives -1 for a set that isn't to be shown, 0 for the class's primary category, 1 for its
// secondary and 2 for the others. Without a character or class, a shown set goes to column 2.
int manageSetColumn(const Character* c, const PowerSet* set) {
    if (!set || !set->pDefinition || !set->pDefinition->bShowInManage) return -1;
    const CharacterClass* cls = c ? c->characterClass : nullptr;
    const PowerCategory* cat = set->pDefinition->pcatParent;
    if (cls && cat == cls->pcat[kClassCategory_Primary]) return 0;
    if (cls && cat == cls->pcat[kClassCategory_Secondary]) return 1;
    return 2;
}

bool manageUsable(const Character* c, int slot) {
    // The smaller of the two sizes is the limit, so a reported inventory size above the fixed slot
    // count can't lead to an index past it.
    return c && slot >= 0 && slot < std::min(c->boostInventorySize, kCharacterBoostSlots);
}

// Checks the indexes in turn and gives null on the first bad one. The slot lookups and the pending
// actions rely on this, since sets and powers may have changed while a question was open.
Power* managePower(const Character* c, int set, int power) {
    if (!c || set < 0 || set >= eaSize(&c->powerSets) || !c->powerSets[set]) return nullptr;
    PowerSet* s = c->powerSets[set];
    return power >= 0 && power < eaSize(&s->ppPowerList) ? s->ppPowerList[power] : nullptr;
}

int manageInventoryRing(const Character* c, int slot, const TrayObj* drag) {
    const CombineState& g = combineState();
    const bool usable = manageUsable(c, slot);
    const Boost* b = inventory(c, slot);
    if (g.mode) {
        // While combining, an empty slot can't supply anything, so it is greyed or locked whether
        // or not something is being dragged.
        if (!b) return usable ? kEnhRingUnavailable : kEnhRingLocked;
        // An inventory enhancement is offered only as the second of the pair, and only if it fits
        // the first one already chosen. While the first is still being chosen, the inventory stays
        // grey.
        if (g.state == kCombineChooseSecond && !combineSameBoost(b, g.first) && !combineSameBoost(b, g.second) &&
            combineBelowLevel(c, b) && boost_CanCombine(g.first, b))
            return kEnhRingNormal;
        if (combineSameBoost(b, g.second)) return kEnhRingShownElsewhere;
        return kEnhRingUnavailable;
    }
    if (!usable) return kEnhRingLocked;
    // Every usable slot lights up during a drag, occupied ones included; the drop itself decides
    // whether the move is possible.
    return isEnhancementDrag(drag) ? kEnhRingHighlighted : kEnhRingNormal;
}

// Used both to light a slot during a drag and to decide the drop, so a highlighted slot is one the
// drop accepts. The tests run from level range to effectiveness, fit, slotting requirement and set
// piece.
bool manageSlotAccepts(const Character* c, Power* power, int slot, Boost* e) {
    if (!c || !power || !e || !e->ppowBase) return false;
    const BasePower* base = e->ppowBase;
    const int level = manageLevel(c);
    if (level < base->iMinSlotLevel || level > base->iMaxSlotLevel) return false;
    if (!(boost_GetEffectiveness(econPlayer(), e, level, false) > 0)) return false;
    if (!boost_FitsPower(power, e)) return false;
    if (base->ppchSlottingRequires && !boost_CheckSlotRequires(econPlayer(), power, e, base->ppchSlottingRequires))
        return false;
    // -1 means that the power has no copy of this set piece. A copy in the target slot is fine
    // because it would be replaced: with one in slot 2, a drop on slot 2 passes and a drop on slot
    // 3 is refused.
    const int unique = boost_SameSetPieceSlot(e, power);
    return unique == -1 || unique == slot;
}

int managePowerSlotRing(const Character* c, Power* power, int slot, const TrayObj* drag, int rowCombine) {
    const CombineState& g = combineState();
    Boost* b = power && slot >= 0 && slot < eaSize(&power->ppSlots) ? power->ppSlots[slot] : nullptr;
    // A drag from the inventory takes precedence over combine mode. A drag from another power slot
    // doesn't enter here, since a power slot accepts only inventory enhancements.
    if (drag && drag->type == kTrayItemType_Enhancement) {
        Boost* e = inventory(c, drag->itemIndex);
        return e && manageSlotAccepts(c, power, slot, e) ? kEnhRingHighlighted : kEnhRingUnavailable;
    }
    if (!g.mode) return kEnhRingNormal;
    // Covers the two chosen enhancements and also the finished result, which is recognised by its
    // slot, its power's definition and the enhancement itself.
    if (b && (combineSameBoost(b, g.first) || combineSameBoost(b, g.second) ||
              (g.resultSlot == slot && power && power->pDefinition == g.power && combineResult(c) == b)))
        return kEnhRingShownElsewhere;
    // Only rows belonging to the combine mode in use offer enhancements; empty slots are grey as
    // well.
    if (!b || rowCombine != g.mode) return kEnhRingUnavailable;
    // An enhancement that can't be combined may still be boosted or catalysed, and then the level
    // test is skipped. An ordinary combinable one has to pass combineBelowLevel.
    if (!b->ppowBase->bBoostCombinable) {
        if (!combineBoostable(b) && !combineCatalysable(b)) return kEnhRingUnavailable;
    } else if (!combineBelowLevel(c, b)) {
        return kEnhRingUnavailable;
    }
    if (g.state == kCombineChooseFirst && combineFirstCandidate(c, b)) return kEnhRingNormal;
    if (g.state == kCombineChooseSecond && combineSecondCandidate(c, b)) return kEnhRingNormal;
    return kEnhRingUnavailable;
}

int manageDropOnInventory(Character* c, const TrayObj* drag, int k) {
    if (!c || !drag) return kDropRefused;
    int result = kDropRefused;
    if (drag->type == kTrayItemType_Enhancement) {
        const int j = drag->itemIndex;
        // An empty target takes an enhancement even from a slot past the usable ones, but an
        // occupied target also needs a usable source. With 10 usable slots, a drag from index 12
        // may go to an empty slot 3 but not to an occupied one.
        if (manageUsable(c, k) && (!inventory(c, k) || manageUsable(c, j)) && enhDrop(c, j, k)) result = kDropSwapped;
    } else if (drag->type == kTrayItemType_EnhancementPower && manageUsable(c, k) && !inventory(c, k) &&
               holdsUnslotter(c)) {
        const Boost* b = slotted(c, drag->iset, drag->ipow, drag->itemIndex);
        if (b) {
            // Recorded before the choice between acting and asking, because
            // combineSpecUnslotEnhancement takes its data from this record alone, whether called
            // directly or by the answer.
            g_unslot = PendingUnslot{*drag, k, nameOf(b)};
            if (econOption(kOptionHideUnslotPrompt)) {
                combineSpecUnslotEnhancement();
                result = kDropUnslotted;
            } else {
                ask("ReallyUnslotEnhancement", &unslotYes, "HideUnslotPrompt");
                result = kDropUnslotAsked;
            }
        }
    }
    econDragEnd();
    return result;
}

// A drop on an occupied slot has three outcomes: a pair that can combine opens the combine panel,
// a worse or identical enhancement gets a warning question, and otherwise it is an ordinary
// replacement. A refusal returns before econDragEnd, so the drag isn't ended here.
int manageDropOnPowerSlot(Character* c, int set, int power, int slot, const TrayObj* drag, float x, float y, float z) {
    if (!c || !drag || drag->type != kTrayItemType_Enhancement) return kDropRefused;
    Power* p = managePower(c, set, power);
    Boost* e = inventory(c, drag->itemIndex);
    if (!e || !manageSlotAccepts(c, p, slot, e)) return kDropRefused;
    g_place = PendingPlacement{x, y, z, set, power, slot, drag->itemIndex, nameOf(e)};
    Boost* f = p->ppSlots[slot];
    int result;
    if (f) {
        if (combineBelowLevel(c, f) && combineBelowLevel(c, e) && boost_CanCombine(f, e)) {
            combineSpecStartWithPair(p, f, e, x, y);
            econPlayInterfaceSound("Reject5");
            econDragEnd();
            return kDropCombine;
        }
        // Level and combines are added: 24 with one combine makes 25, which is worse than 25 with
        // one combine at 26. Enhancements that ignore effectiveness are never counted as worse,
        // though an identical one still gets the warning.
        const bool worse = !e->ppowBase->bBoostIgnoreEffectiveness &&
                           e->iLevel + e->iNumCombines < f->iLevel + f->iNumCombines;
        const bool same = e->ppowBase == f->ppowBase && e->iLevel == f->iLevel && e->iNumCombines == f->iNumCombines;
        if (worse || same) {
            // This question has no check box and doesn't consult the hide option, so it is asked
            // even when ordinary placement prompts are turned off.
            ask("ReallyBadReplaceEnhancement", &placeYes, nullptr);
            result = kDropBadReplaceAsked;
        } else if (econOption(kOptionHidePlacePrompt)) {
            combineSpecPlaceEnhancement();
            result = kDropPlaced;
        } else {
            ask("ReallyReplaceEnhancement", &placeYes, "HidePlacePrompt");
            result = kDropReplaceAsked;
        }
    } else if (econOption(kOptionHidePlacePrompt)) {
        combineSpecPlaceEnhancement();
        result = kDropPlaced;
    } else {
        ask("ReallyPlaceEnhancement", &placeYes, "HidePlacePrompt");
        result = kDropPlaceAsked;
    }
    econPlayInterfaceSound("Reject5");
    econDragEnd();
    return result;
}

// Accepts both inventory and slotted enhancements. Unlike a refused drop on a power slot, each
// path here ends the drag.
int manageDropOnTrash(Character* c, const TrayObj* drag) {
    if (!c || !isEnhancementDrag(drag)) {
        econDragEnd();
        return kDropRefused;
    }
    const Boost* b = drag->type == kTrayItemType_Enhancement ? inventory(c, drag->itemIndex)
                                                             : slotted(c, drag->iset, drag->ipow, drag->itemIndex);
    // For an empty source the record names nothing, which also overwrites any earlier pending
    // deletion.
    g_delete = PendingDelete{*drag, nameOf(b)};
    econDragEnd();
    econPlayInterfaceSound("Reject5");
    if (!b) return kDropRefused;
    if (econOption(kOptionHideDeletePrompt)) {
        combineSpecDeleteEnhancement();
        return kDropDeleted;
    }
    ask("ReallyDeleteEnhancement", &deleteYes, "HideDeletePrompt");
    return kDropDeleteAsked;
}

// A question counts only if both its text and its callback match, so the keys here must be the
// ones manageDropOnPowerSlot passes to ask.
bool managePlacementAsked() {
    for (const char* key : {"ReallyPlaceEnhancement", "ReallyReplaceEnhancement", "ReallyBadReplaceEnhancement"})
        if (dialogInQueue(localizedPrintf(key), &placeYes)) return true;
    return false;
}

void combineSpecPlaceEnhancement() {
    // Copied and cleared first, so a repeated answer finds an empty record and one placement can't
    // be carried out twice. The unslot and delete actions do the same.
    const PendingPlacement p = g_place;
    g_place = PendingPlacement{};
    econPlayInterfaceSound("lock2");
    electricFlash_AddMany(2, nullptr, p.x, p.y, p.z + 10, 0.8f, 0, 45);
    Character* c = econCharacter();
    Power* power = managePower(c, p.set, p.power);
    Boost* e = inventory(c, p.inventory);
    // The slot and enhancement are looked up again from their indexes, since pointers from the
    // time of the drop might be stale. The fit, set piece and requirement tests are repeated
    // because the power's contents may have changed too.
    if (!e || !stillThere(e, p.named) || !power || p.slot < 0 || p.slot >= eaSize(&power->ppSlots)) return;
    if (!boost_FitsPower(power, e)) return;
    const int unique = boost_SameSetPieceSlot(e, power);
    if (unique != -1 && unique != p.slot) return;
    if (e->ppowBase->ppchSlottingRequires &&
        !boost_CheckSlotRequires(econPlayer(), power, e, e->ppowBase->ppchSlottingRequires))
        return;
    uiEnhancementSetPowerDirty(power);
    // The slot is filled while e still points at a live inventory entry; destroying that entry
    // first would leave nothing to copy from. The server is told last, after the local change.
    power_SlotBoostCopy(power, p.slot, e);
    character_DestroyBoost(c, p.inventory);
    uiNet_sendSetPowerBoost(p.set, p.power, p.inventory, p.slot);
}

void combineSpecUnslotEnhancement() {
    const PendingUnslot u = g_unslot;
    g_unslot = PendingUnslot{};
    Character* c = econCharacter();
    Power* p = managePower(c, u.obj.iset, u.obj.ipow);
    const int slot = u.obj.itemIndex;
    Boost* b = p && slot >= 0 && slot < eaSize(&p->ppSlots) ? p->ppSlots[slot] : nullptr;
    // Everything the drop required is tested again: the same enhancement, a usable target that is
    // still empty, and the unslotter salvage. A match also proves that p isn't null, which
    // emptySlot needs.
    if (!stillThere(b, u.named) || !manageUsable(c, u.target) || c->boosts[u.target] || !holdsUnslotter(c)) return;
    Boost* removed = emptySlot(p, slot);
    // The server moves the enhancement into slot k; so does the local copy.
    character_SetBoostFromCopy(removed, c, u.target);
    // The inventory has its own copy by now, so the one taken from the power is released here.
    boost_Destroy(removed);
    uiNet_sendUnslotPowerBoost(u.obj.iset, u.obj.ipow, slot, u.target);
    econPlayInterfaceSound("Delete");
}

void combineSpecDeleteEnhancement() {
    const PendingDelete d = g_delete;
    g_delete = PendingDelete{};
    Character* c = econCharacter();
    // The drag type decides which place is searched and which message is sent. With a cleared
    // record neither branch passes stillThere, so nothing is removed or sent.
    if (d.obj.type == kTrayItemType_Enhancement) {
        if (!stillThere(inventory(c, d.obj.itemIndex), d.named)) return;
        character_DestroyBoost(c, d.obj.itemIndex);
        uiNet_sendRemoveInventoryBoost(d.obj.itemIndex);
    } else {
        Power* p = managePower(c, d.obj.iset, d.obj.ipow);
        const int slot = d.obj.itemIndex;
        if (!stillThere(slotted(c, d.obj.iset, d.obj.ipow, slot), d.named)) return;
        boost_Destroy(emptySlot(p, slot));
        uiNet_sendRemovePowerBoost(d.obj.iset, d.obj.ipow, slot);
    }
    econPlayInterfaceSound("Delete");
}

// Dropping the pending records means that an answer arriving after a reset acts on nothing.
void manageResetForTests() {
    g_state = ManageState{};
    g_place = PendingPlacement{};
    g_unslot = PendingUnslot{};
    g_delete = PendingDelete{};
    combineResetForTests();
    manageDrawResetForTests();
}
