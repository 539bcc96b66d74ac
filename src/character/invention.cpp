/*
 * Drives a character's single invention through its states, sends the requests that change it and
 * writes its wire form. Everything hangs on c->invention and its state: invention_HasTarget feeds
 * invention_Active, which feeds invention_Editable, and each editing request starts from that last
 * test. A request that is sent moves the state to one that is no longer editable, so a second one
 * is ignored until other code moves the state on. Records come from one shared pool and own the
 * concept lists in their slots. invention_Install connects the update reader and the developers'
 * commands through hook tables.
 */
#include "character/invention.h"
#include "core/standin.h"

#include <algorithm>

#include "app/cmddebug.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/concept.h"
#include "character/itemdict.h"
#include "character/powerdefs.h"
#include "character/rewardtoken.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "entity/entity.h"
#include "entity/entparts.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/gamecmdservices.h"

namespace {

constexpr const char* kStateNames[kInventionState_Count] = {"None",     "Starting",   "Invent",
                                                            "Updating", "Finalizing", "Finished"};
constexpr const char* kSlotStateNames[kInventionSlot_Count] = {"Empty", "Slotted", "HardenSuccess",
                                                               "HardenFailure"};

// The lambda runs on the first call only, so the pool is created once and creation and destruction
// share it. A record must go back to this same pool.
MemoryPool* pool() {
    static MemoryPool* s_pool = [] {
        MemoryPool* p = createMemoryPool("Invention", __FILE__, __LINE__);
        initMemoryPool(p, sizeof(Invention), kInventionPoolChunk);
        return p;
    }();
    return s_pool;
}

// The items go before the array, because the array holds the only pointers this code has to them.
void freeConcepts(InventionSlot* slot) {
    for (int i = 0; i < eaSize(&slot->ppConcepts); ++i) conceptItem_Destroy(slot->ppConcepts[i]);
    eaDestroy(&slot->ppConcepts);
}

// Returns null for a bad index as well as for an empty slot, so the -1 that a new invention
// carries simply means no enhancement.
const Boost* inventoryBoost(const Character* c, int slot) {
    return c && slot >= 0 && slot < kCharacterBoostSlots ? c->boosts[slot] : nullptr;
}

// A negative value travels as its 32-bit unsigned pattern: inventory slot -1 is sent as
// 0xFFFFFFFF, and a reader has to cast it back to a signed int.
void pack(Packet* packet, int value) { pktSendBitsPack(packet, 1, uint32_t(value)); }

// Sums the first concept's value of each slot in the state for the variable's group.
float slotTotal(const Invention* invention, int state, const char* name) {
    float total = 0.0f;
    for (const InventionSlot& slot : invention->slots) {
        // Only the first concept of a slot counts towards the total, so a slot with an empty list
        // adds nothing whatever its state.
        if (slot.state != state || !eaSize(&slot.ppConcepts)) continue;
        const ConceptItem* item = slot.ppConcepts[0];
        const int group = item ? concept_FindAttribModGroup(item->def, name) : -1;
        // The group indexes afVars, so both ends are tested; -1 stands for a null item here.
        if (group >= 0 && group < kConceptAttribModGroupsMax) total += item->afVars[group];
    }
    return total;
}

}  // namespace

Invention* invention_Create() {
    auto* invention = static_cast<Invention*>(mpAlloc(pool()));
    if (!invention) return nullptr;
    *invention = Invention{};
    // Value-initialisation leaves 0 here, which is a valid inventory index, so -1 has to be
    // written afterwards to mean that no slot is chosen.
    invention->inventorySlot = -1;
    return invention;
}

void invention_Destroy(Invention* invention) {
    if (!invention) return;
    // The lists must go while the record is still held, since their pointers live inside it.
    for (InventionSlot& slot : invention->slots) freeConcepts(&slot);
    mpFree(pool(), invention);
}

// Resets the state and the slots only: inventorySlot and recipe keep their values, so a caller
// that reuses the record for another enhancement has to set them itself.
void invention_Init(Invention* invention) {
    if (!invention) return;
    invention->state = kInventionState_None;
    for (InventionSlot& slot : invention->slots) {
        freeConcepts(&slot);
        slot.state = kInventionSlot_Empty;
    }
}

const char* invention_StateName(int state) {
    return invention_StateValid(state) ? kStateNames[state] : "<invalid inventionstate>";
}
const char* invention_SlotStateName(int state) {
    return invention_SlotStateValid(state) ? kSlotStateNames[state] : "<invalid slotstate>";
}
bool invention_StateValid(int state) { return state >= 0 && state < kInventionState_Count; }
bool invention_SlotStateValid(int state) { return state >= 0 && state < kInventionSlot_Count; }

bool invention_HasTarget(const Character* c, const Invention* invention) {
    if (!c || !invention) return false;
    // This looks at the character's own invention, not the argument. While that one is starting or
    // updating, the answer is true even if the argument's inventory slot is -1 or empty.
    if (c->invention && (c->invention->state == kInventionState_Updating ||
                         c->invention->state == kInventionState_Starting))
        return true;
    return inventoryBoost(c, invention->inventorySlot) != nullptr;
}

bool invention_Active(const Character* c) {
    const Invention* invention = c ? c->invention : nullptr;
    // The range test relies on the order of the enum. In the Invent and Finalizing states the
    // enhancement must still be in its inventory slot; if it is gone, the invention stops being
    // active.
    return invention && invention->state >= kInventionState_Starting &&
           invention->state <= kInventionState_Finalizing && invention_HasTarget(c, invention);
}

bool invention_IsInventing(const Invention* invention) {
    return invention && (invention->state == kInventionState_Invent ||
                         invention->state == kInventionState_Updating);
}

bool invention_Editable(const Character* c) {
    // invention_Active has already ruled out a null character and a null invention, so the state
    // can be read directly after it.
    return invention_Active(c) && (c->invention->state == kInventionState_Starting ||
                                   c->invention->state == kInventionState_Invent);
}

void invention_SlotConcept(Character* c, int conceptIndex, int slot) {
    // The editable test has to come first, because it is what makes reading c->conceptInv valid
    // for a null character.
    if (!invention_Editable(c) || slot < 0 || slot >= kInventionSlots || conceptIndex < 0 ||
        conceptIndex >= eaSize(&c->conceptInv))
        return;
    uiNet_sendInventSlotconcept(slot, conceptIndex);
    // Updating is still active but not editable, which holds back further slot, harden, unslot and
    // cancel requests.
    c->invention->state = kInventionState_Updating;
}

void invention_HardenSlot(Character* c, int slot) {
    if (!invention_Editable(c)) return;
    uiNet_sendInventHardenslot(slot);
    c->invention->state = kInventionState_Updating;
}

void invention_UnslotSlot(Character* c, int slot) {
    if (!invention_Editable(c)) return;
    uiNet_sendInventUnslot(slot);
    c->invention->state = kInventionState_Updating;
}

void invention_Cancel(Character* c) {
    if (!invention_Editable(c)) return;
    if (c->invention->state == kInventionState_Starting) {
        invention_Destroy(c->invention);
        // The record has gone back to the pool, so the pointer must be cleared or later state
        // tests would read a released record.
        c->invention = nullptr;
        return;
    }
    uiNet_sendInventCancel();
    c->invention->state = kInventionState_Finalizing;
}

// The lower bound is clamped before the slotted values are added to it. With Min 5, Max 10,
// nothing hardened and 3 slotted, lower is 5 and upper is 8; with 8 hardened and 5 slotted, they
// are 8 and 10.
void invention_VarRange(const Invention* invention, const PowerVar* var, float* lower,
                        float* upper) {
    float lo = 0.0f, hi = 0.0f;
    if (invention && var) {
        const auto clamp = [var](float v) { return std::min(std::max(v, var->fMin), var->fMax); };
        lo = clamp(slotTotal(invention, kInventionSlot_HardenSuccess, var->pchName));
        hi = clamp(lo + slotTotal(invention, kInventionSlot_Slotted, var->pchName));
    }
    // Either output may be null when the caller wants just one bound.
    if (lower) *lower = lo;
    if (upper) *upper = hi;
}

void ReceiveInventionUpdate(Packet* packet, Entity* e) {
    // The flag is read before the entity is looked at, so the packet moves on by the same amount
    // with or without a character.
    const uint32_t open = pktGetBitsPack(packet, 1);
    // A flag read past the packet's end reads as set; a cut-short update opens nothing.
    if (packet->stream.errorFlags) return;
    const Character* c = e ? e->pchar : nullptr;
    if (!open || !invention_Active(c) || c->invention->state != kInventionState_Starting) return;
    VTR_CALL_HOOK(commGameCmdServices(), windowOpen, kWindowInvent);
}

void invention_Send(Packet* packet, const Character* c) {
    const Invention* invention = c ? c->invention : nullptr;
    pack(packet, invention ? invention->state : 0);
    // State 0 ends the message after one value; a reader has to stop there too.
    if (!invention || !invention->state) return;
    const ItemDefHeader* recipe = static_cast<const ItemDefHeader*>(invention->recipe);
    pack(packet, invention_Active(c) && recipe ? recipe->id : 0);
    pack(packet, invention->inventorySlot);
    const Boost* boost = inventoryBoost(c, invention->inventorySlot);
    // Without an enhancement the same number of zeros is written, here and for the components
    // below, so the layout doesn't depend on whether the slot is filled.
    for (int i = 0; i < kBoostVarCount; ++i) pktSendF32(packet, boost ? boost->afVars[i] : 0.0f);
    for (int i = 0; i < kBoostComponentCount; ++i) {
        const BoostComponent* part = boost ? &boost->aComponents[i] : nullptr;
        pack(packet, part ? part->type : 0);
        pack(packet, part && part->pchName ? rewardslot_GetItemId(part->pchName, part->type) : 0);
        pack(packet, part ? part->bFilled : 0);
    }
    for (const InventionSlot& slot : invention->slots) {
        pack(packet, slot.state);
        const int n = eaSize(&slot.ppConcepts);
        // The count goes ahead of the concepts so that a reader knows how many follow for this
        // slot.
        pack(packet, n);
        for (int i = 0; i < n; ++i) conceptItem_Send(packet, slot.ppConcepts[i]);
    }
}

float floatDifference(float a, float b) { return a - b; }

namespace {

Character* playerCharacter() {
    const CharEntityLinks& links = charEntityLinks();
    // Null when no controlledPlayer hook is installed, so the commands below test for it on each
    // call.
    return VTR_HOOK_INSTALLED(links, controlledPlayer) ? charEntCharacter(links.controlledPlayer()) : nullptr;
}

// The developers' invention commands send the server's requests as typed, without the
// editing checks of the requests above: the server is the one that refuses them.
void devSendInvent(int request, int a, int b) {
    switch (request) {
        case 412: uiNet_sendInventSlotconcept(b, a); break;  // concept index, slot
        case 413: uiNet_sendInventUnslot(a); break;
        case 414: uiNet_sendInventHardenslot(a); break;
        case 415: uiNet_sendInventFinalize(); break;
        case 416: uiNet_sendInventCancel(); break;
        default: break;
    }
}

}  // namespace

void invention_Install() {
    // The table is copied, changed in one member and written back whole, so the other hooks return
    // as they were read.
    EntPartHooks parts = entParts();
    parts.receiveInventionUpdate = &ReceiveInventionUpdate;
    entSetPartHooks(parts);

    DevCmdServices dev = devCmdServices();
    dev.hasCharacter = [] { return playerCharacter() != nullptr; };
    dev.inventing = [] {
        // The player is looked up again at each call instead of being kept, since the controlled
        // character can change between commands.
        const Character* c = playerCharacter();
        return c && invention_IsInventing(c->invention);
    };
    dev.inventSlot = [](int slot, DevInventSlot* out) {
        const Character* c = playerCharacter();
        // On false, out is left untouched.
        if (!c || !c->invention || slot < 0 || slot >= kInventionSlots || !out) return false;
        out->state = c->invention->slots[slot].state;
        out->stateName = invention_SlotStateName(out->state);
        return true;
    };
    dev.conceptCount = [] {
        Character* c = playerCharacter();
        return c ? eaSize(&c->conceptInv) : 0;
    };
    dev.sendInvent = &devSendInvent;
    devCmdSetServices(dev);
}
