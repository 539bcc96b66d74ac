// The combine panel's state: choosing, the chance, the request, the server's answer and the
// flights that play it. Every enhancement the panel holds is a copy (the result is found again
// by its slot each frame), so a server update that replaces the character's records leaves the
// panel nothing dangling.
#include "economy/enhcombine.h"

#include <algorithm>
#include <cstring>

#include "character/boost.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "economy/econdraw.h"
#include "economy/enhmanage.h"
#include "entity/entcharnet.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "system/rand.h"
#include "widgets/uifx.h"

namespace {

// Rates are per unit of dt. At dt 1 a flight in takes 7 steps, a booster's 14, and a full fade 12.
constexpr float kFlightRate = 0.15f;
constexpr float kBoosterInRate = 0.075f;
constexpr float kFadeRate = 20, kFadeMax = 240;
constexpr float kFallY = 800;

// The panel's single state. It owns the copies in first and second; booster is a borrowed pointer
// that is never freed here, and the result is kept only as a slot index.
CombineState g;

// Clearing the pointer matters as much as the destroy: ringHolds reads null as an empty ring, and
// a later call must not destroy the same copy twice.
void freeCopy(Boost** b) {
    boost_Destroy(*b);
    *b = nullptr;
}

Boost* copyOf(const Boost* b) {
    Boost* copy = boost_Clone(b);
    return copy;
}

void startMove(int ring, float x, float y, float scale) { g.moves[ring] = CombineMove{x, y, scale, 0, false}; }

// The kept enhancement's way back to a slot of the panel row.
void flyHome(int ring, int slot) {
    float x = 0, y = 0;
    combinePanelSlotPoint(slot, 1, &x, &y);
    CombineMove& m = g.moves[ring];
    m.x = x;
    m.y = y;
    m.scale = 0.75f;
    // Only the direction changes; progress is left alone, so the flight runs down from wherever it
    // stands.
    m.returning = true;
}

// A return flight whose far end is below the ring, so a lost piece ends in returnStep just like
// one that flies home.
void fall(int ring, float x) {
    CombineMove& m = g.moves[ring];
    m.x = x;
    m.y = kFallY;
    m.scale = 1;
    m.returning = true;
}

bool ringHolds(int ring) {
    switch (ring) {
        case kRingFirst: return g.first != nullptr;
        case kRingSecond: return g.second != nullptr;
        case kRingResult: return g.resultSlot >= 0;
        default: return g.booster != nullptr;
    }
}

void giveUp(int ring) {
    switch (ring) {
        case kRingFirst: freeCopy(&g.first); break;
        case kRingSecond: freeCopy(&g.second); break;
        case kRingResult: g.resultSlot = -1; break;
        // The salvage is not the panel's, so it is only let go, where the two enhancements are
        // destroyed.
        default: g.booster = nullptr; break;
    }
}

void failureText() {
    fadingText_AddSimple(localizedPrintf("FailureString"), 120, kRingX[kRingResult], 384, 160, 1, 0xFF0000FFu,
                         0xFF0000FFu);
}

// What a finished return means, by the state at that moment.
void returnStep(int ring) {
    // On success both source rings are on their way, and the first to finish handles the whole
    // step: it frees both copies, so the other ring no longer holds anything and is skipped, and
    // the state has moved on.
    switch (g.state) {
        case kCombineSuccess: {
            electricFlash_AddMany(3, nullptr, kRingX[kRingResult], kRingY, 300, 1, 0, 45);
            electricFlash_AddMany(20, nullptr, kRingX[kRingResult], kRingY, 120, 1, 1, 90);
            // The result starts again at progress 0, so the following steps make it grow in its
            // ring.
            g.moves[kRingResult] = CombineMove{kRingX[kRingResult], kRingY, 0, 0, false};
            fadingText_AddSimple(localizedPrintf("SuccessString"), 120, kRingX[kRingResult], 384, 160, 1,
                                 0xFFFFFFFFu, 0xFFFFFFFFu);
            econPlayInterfaceSound("happy4");
            freeCopy(&g.first);
            freeCopy(&g.second);
            g.booster = nullptr;
            g.state = kCombineShowResult;
            return;
        }
        // The piece that just fell is the lost one, and the kept one is sent home. A second from
        // the inventory has no ppowParent and takes the slot the lost first left: with the first
        // in slot 2, it flies to slot 2.
        case kCombineFailure:
            if (ring == kMoveBooster) {
                if (g.first) flyHome(kRingFirst, g.first->idx);
            } else if (ring == kRingFirst) {
                // The first was lost; the first chosen is always slotted in the chosen power.
                if (g.second) flyHome(kRingSecond, g.second->ppowParent ? g.second->idx : g.first ? g.first->idx : 0);
                // A booster left in its ring would hold the panel in the clean-up for good.
                else if (g.booster) combineSendBack(kMoveBooster);
            } else if (ring == kRingSecond) {
                if (g.first) flyHome(kRingFirst, g.first->idx);
            }
            g.state = kCombineFailureCleanup;
            failureText();
            break;
        case kCombineFailureCleanup: g.state = kCombineDone; break;
        default:
            // A second or booster sent back leaves the state alone; only losing the first or
            // finishing the result restarts the choice.
            if (ring == kRingFirst || ring == kRingResult) g.state = kCombineChooseFirst;
            break;
    }
    // Released last, because the failure case above still reads the slot of the piece being given
    // up.
    giveUp(ring);
}

bool ownedBySet(const Character* c, const Power* p) { return c && p && p->pOwnerSet; }

}  // namespace

CombineState& combineState() { return g; }

// Looked up by definition on each call, as the Power records themselves may have been replaced
// since the panel opened.
Power* combineChosenPower(const Character* c) {
    if (!c || !g.power) return nullptr;
    for (int s = 0; s < eaSize(&c->powerSets); ++s) {
        PowerSet* set = c->powerSets[s];
        for (int p = 0; set && p < eaSize(&set->ppPowerList); ++p)
            if (set->ppPowerList[p] && set->ppPowerList[p]->pDefinition == g.power) return set->ppPowerList[p];
    }
    return nullptr;
}

Boost* combineResult(const Character* c) {
    Power* p = combineChosenPower(c);
    return p && g.resultSlot >= 0 && g.resultSlot < eaSize(&p->ppSlots) ? p->ppSlots[g.resultSlot] : nullptr;
}

// The panel holds copies, so comparing addresses would never match the original. The base power,
// index and parent identify the place instead.
bool combineSameBoost(const Boost* a, const Boost* b) {
    return a && b && a->ppowBase == b->ppowBase && a->idx == b->idx && a->ppowParent == b->ppowParent;
}

bool combineBoostable(const Boost* b) { return boost_CanBeBoosted(nullptr, b); }
bool combineCatalysable(Boost* b) { return boost_CanCatalyze(b); }

// Combines count as levels: level 20 with 2 combines is looked up as 22, and the slot level found
// must be strictly below the character's.
bool combineBelowLevel(const Character* c, const Boost* b) {
    return c && b && b->ppowBase &&
           boost_GetMinSlotLevel(b->iLevel + b->iNumCombines, b->ppowBase) < manageLevel(c);
}

int combineSalvageHeld(const Character* c, const char* name) {
    const GenericInvItem* item = c ? character_FindInventoryItemByName(c, kInventoryType_Salvage, name) : nullptr;
    return item ? item->amount : 0;
}

bool combineFirstCandidate(const Character*, Boost* b) {
    // Testing the enhancement against itself asks whether it can combine at all, before there is a
    // partner to test.
    return b && (boost_CanCombine(b, b) || combineBoostable(b) || combineCatalysable(b));
}

bool combineSecondCandidate(const Character* c, const Boost* b) {
    return b && g.first && !combineSameBoost(b, g.first) && !combineSameBoost(b, g.second) &&
           combineBelowLevel(c, b) && boost_CanCombine(g.first, b);
}

// Any one source is enough, tried in turn: the chosen power's other slots, the enhancement
// inventory, then salvage of the kind that suits the first.
bool combineSpecFirstHasPartner(const Character* c) {
    if (!g.first || !c) return false;
    if (Power* p = combineChosenPower(c))
        for (int i = 0; i < eaSize(&p->ppSlots); ++i) {
            const Boost* b = p->ppSlots[i];
            if (b && !combineSameBoost(b, g.first) && boost_CanCombine(g.first, b)) return true;
        }
    // Bounded by the array's capacity as well as by the size the character reports.
    for (int i = 0; i < std::min(c->boostInventorySize, kCharacterBoostSlots); ++i)
        if (c->boosts[i] && boost_CanCombine(g.first, c->boosts[i])) return true;
    if (combineBoostable(g.first) && combineSalvageHeld(c, kBoosterSalvage) > 0) return true;
    return combineCatalysable(g.first) && combineSalvageHeld(c, kCatalystSalvage) > 0;
}

// Accepted only while a first is being chosen; the state then moves on in combineEvaluate, not
// here.
bool combineChooseFirst(const Character* c, Boost* b, float x, float y, float scale) {
    if (g.state != kCombineChooseFirst || !combineFirstCandidate(c, b)) return false;
    freeCopy(&g.first);
    g.first = copyOf(b);
    startMove(kRingFirst, x, y, scale);
    econPlayInterfaceSound("Select5");
    return true;
}

bool combineChooseSecond(const Character* c, const Boost* b, float x, float y, float scale, bool fromInventory) {
    if (g.state != kCombineChooseSecond || !combineSecondCandidate(c, b)) return false;
    freeCopy(&g.second);
    g.second = copyOf(b);
    startMove(kRingSecond, x, y, scale);
    g.countdown = kChanceCountdown;
    // A second and a booster exclude each other. The booster stays held until its flight back
    // ends, which is why combineCanSubmit also looks at the returning flags.
    if (g.booster) combineSendBack(kMoveBooster);
    econPlayInterfaceSound(fromInventory ? "Tally" : "Select5");
    return true;
}

void combineChooseBooster(const Salvage* s, float x, float y) {
    if (!s) return;
    // Kept as a pointer, not a copy, so the salvage record must outlive its stay in the ring.
    g.booster = s;
    if (g.second) combineSendBack(kRingSecond);
    g.moves[kMoveBooster] = CombineMove{x, y, 1.2f, 0, false};
    g.countdown = kChanceCountdown;
    econPlayInterfaceSound("Tally");
}

// Only marks the flight. The ring is emptied by returnStep once combineStepMoves has run the
// progress below 0; an empty ring or an index out of range is ignored.
void combineSendBack(int ring) {
    if (ring >= 0 && ring <= kMoveBooster && ringHolds(ring)) g.moves[ring].returning = true;
}

float combineChance() {
    if (g.first && g.second) return boost_SameSetCombineChance(g.first, g.second);
    if (g.first && g.booster) return boost_BoosterCombineChance(g.first);
    return 0;
}

// Needs the flash and countdown run out, no request under way, and a partner that is not already
// flying back.
bool combineCanSubmit() {
    return g.failFlash <= 0 && g.countdown <= 0 && g.state < kCombineWaiting && g.first &&
           ((g.second && !g.moves[kRingSecond].returning) || (g.booster && !g.moves[kMoveBooster].returning));
}

bool combineSubmit(const Character* c) {
    if (!combineCanSubmit()) return false;
    Power* p = combineChosenPower(c);
    if (!ownedBySet(c, p)) return false;
    const int set = p->pOwnerSet->iIndex, power = p->iIndex, slot = g.first->idx;
    // Set before sending: combineSpecReceiveResult drops an answer in any other state, and
    // combineCanSubmit now refuses a second request.
    g.state = kCombineWaiting;
    if (g.second) {
        // The references are of the records as they stand now, not the copies.
        Boost first = *g.first;
        // The copy's parent pointer may be out of date, so it is replaced by the power just looked
        // up.
        first.ppowParent = p;
        Boost second = *g.second;
        // Null marks a second from the inventory and has to stay null; a slotted one gets the
        // current power.
        if (second.ppowParent) second.ppowParent = p;
        const Boost* pair[2] = {&first, &second};
        // The pair and both records are locals, so the packet has to be filled before this call
        // returns.
        uiNet_sendCombineBoosts(
            [](Packet* packet, const void* data) {
                const Boost* const* both = static_cast<const Boost* const*>(data);
                boostRef_SendPair(packet, both[0], both[1]);
            },
            pair);
    } else if (g.booster->pchName && nocase::compare(g.booster->pchName, kBoosterSalvage) == 0) {
        uiNet_sendBoosterBoost(set, power, slot);
    } else {
        // Any salvage whose name is not the booster's goes out as a catalyst.
        uiNet_sendCatalystBoost(set, power, slot);
    }
    return true;
}

void combineSpecReceiveResult(int which, int success) {
    if (g.state != kCombineWaiting) return;
    if (success) {
        const Character* c = econCharacter();
        Power* p = combineChosenPower(c);
        // Checks the character's current records, so a slot the server has already emptied is not
        // taken for the result.
        const auto holds = [p](int slot) { return p && slot >= 0 && slot < eaSize(&p->ppSlots) && p->ppSlots[slot]; };
        const bool secondSlotted = g.second && g.second->ppowParent;
        g.resultSlot = -1;
        // A non-zero which with a slotted second puts the result in the second's slot. Otherwise
        // the first's slot is used if it still holds something, and the second's is the last
        // resort.
        if (which && secondSlotted) g.resultSlot = g.second->idx;
        else if (g.first && holds(g.first->idx)) g.resultSlot = g.first->idx;
        else if (secondSlotted) g.resultSlot = g.second->idx;
        // Both sources are placed over the result ring at full progress and returning. At dt 1
        // they run out on the seventh step, and returnStep then shows the success.
        for (int ring : {kRingFirst, kRingSecond})
            g.moves[ring] = CombineMove{kRingX[kRingResult], kRingY, 1, 1, true};
        g.moves[kRingResult].progress = 1;
        g.state = kCombineSuccess;
        return;
    }
    g.failFlash = kFailFlash;
    g.state = kCombineFailure;
    econPlayInterfaceSound("reject3");
    // A which of 1 means the first was lost; otherwise its partner falls. A booster falls from the
    // second ring's place.
    if (which == 1) fall(kRingFirst, kRingX[kRingFirst]);
    else if (g.second) fall(kRingSecond, kRingX[kRingSecond]);
    else if (g.booster) fall(kMoveBooster, kRingX[kRingSecond]);
}

void combineStepMoves(float dt) {
    for (int ring = 0; ring <= kMoveBooster; ++ring) {
        // Tested again for each ring, because returnStep can empty a ring that this pass has yet
        // to reach.
        if (!ringHolds(ring)) continue;
        CombineMove& m = g.moves[ring];
        if (m.returning) {
            m.progress -= kFlightRate * dt;
            // The flight ends below 0, not at it; the progress is then put back to 0 so the move
            // is at rest before returnStep runs.
            if (m.progress < 0) {
                m.progress = 0;
                m.returning = false;
                returnStep(ring);
            }
        } else {
            m.progress = std::min(1.0f, m.progress + (ring == kMoveBooster ? kBoosterInRate : kFlightRate) * dt);
        }
    }
}

void combineEvaluate(const Character* c) {
    // Depends on the enum's order: the states from waiting to done belong to the request and its
    // animation, and recomputing them here would cut those short.
    if (g.state >= kCombineWaiting && g.state <= kCombineDone) return;
    Power* p = combineChosenPower(c);
    bool holds = false;
    for (int i = 0; p && i < eaSize(&p->ppSlots); ++i) holds = holds || p->ppSlots[i];
    if (!holds) g.state = kCombineNothing;
    else if (g.first && combineSpecFirstHasPartner(c)) g.state = kCombineChooseSecond;
    else g.state = kCombineChooseFirst;
}

// At s = 1 slot 0 lies at (402, 170) and slot 2 at (510, 170); s slides the points out from (348,
// 140).
void combinePanelSlotPoint(int slot, float s, float* x, float* y) {
    *x = 348 + 54 * float(slot + 1) * s;
    *y = 140 + 30 * s;
}

void combineSpecFinishResult(const Character* c, float) {
    const bool effects = electricFlashCount() > 0;
    // The result goes home only once the flashes are over and it has fully grown in. The end of
    // that flight clears resultSlot and reopens the choice.
    if (g.state == kCombineShowResult && !effects && g.resultSlot >= 0 && !g.moves[kRingResult].returning &&
        g.moves[kRingResult].progress >= 1) {
        if (combineResult(c)) flyHome(kRingResult, g.resultSlot);
        else g.state = kCombineChooseFirst;  // the server took it away meanwhile
    }
    if (g.state == kCombineShowResult && g.resultSlot < 0) g.state = kCombineChooseFirst;
    if (g.state == kCombineDone && !effects) g.state = kCombineChooseFirst;
}

void combineSpecStartWithPair(const Power* power, const Boost* first, const Boost* second, float x, float y) {
    // Called first because it sets the power that the pair is later looked up in.
    combineSpecEnterCombineMode(power, 0, 0);
    freeCopy(&g.first);
    freeCopy(&g.second);
    g.first = copyOf(first);
    g.second = copyOf(second);
    startMove(kRingFirst, x, y, 1);
    startMove(kRingSecond, x, y, 1);
    g.countdown = kChanceCountdown;
    g.state = kCombineChooseSecond;
}

void combineSpecEnterCombineMode(const Power* power, float x, float y) {
    g.mode = 1;
    // Only the definition is kept, so a replaced Power record does no harm.
    g.power = power ? power->pDefinition : nullptr;
    g.rowX = x;
    g.rowY = y;
    uiFx_UpdateAll();
    econPlayInterfaceSound("Changescreen");
}

// The chosen copies are left in place, so they remain while the panel fades; combineStepFade frees
// them at the end.
void combineSpecLeaveCombineMode() {
    g.mode = 0;
    g.power = nullptr;
    g.state = kCombineNothing;
    uiFx_UpdateAll();
    econPlayInterfaceSound("Changescreen");
}

void combineStepFade(float dt) {
    g.fade = g.mode ? std::min(kFadeMax, g.fade + kFadeRate * dt) : g.fade - kFadeRate * dt;
    // From 240 at dt 1, twelve steps reach 0 and the thirteenth goes below and clears everything.
    // The copies are freed before the state is overwritten, or their pointers would be lost.
    if (g.fade < 0) {
        freeCopy(&g.first);
        freeCopy(&g.second);
        g = CombineState{};
    }
}

void combineResetForTests() {
    freeCopy(&g.first);
    freeCopy(&g.second);
    g = CombineState{};
}
