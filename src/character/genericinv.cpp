// Generic inventories: the slot records, setting a slot with its used count and the windows'
// notices, finding and looking up slots, clearing and freeing the lists, the sizes and the
// room queries.
#include "character/genericinv.h"
#include "core/standin.h"

#include <algorithm>
#include <climits>

#include "character/character.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "file/memlog.h"

namespace {

// Keeps a character's inventories as lists of pooled slot records, each pairing a definition
// pointer with an amount. Changes go through genericinv_SetItem, which grows the list, adjusts the
// character's used count by the difference, releases a replaced concept item and then tells the
// windows through flags and optional hooks. The size and room queries read those running counts
// instead of walking the slots, so a slot written directly would leave them wrong. Hooks, flags,
// log and pool are shared by all characters.
MemoryPool* pool() {
    // Built on the first call and kept for the life of the process. Records must be returned to
    // this same pool, which is why creation and destruction both go through here.
    static MemoryPool* s_pool = [] {
        MemoryPool* p = createMemoryPool("GenericInvItem", __FILE__, __LINE__);
        initMemoryPool(p, sizeof(GenericInvItem), kGenericInvPoolChunk);
        return p;
    }();
    return s_pool;
}

// No hook is installed until genericinv_SetServices copies a set in, so uses test for the hook or
// go through VTR_CALL_HOOK.
GenericInvServices g_services;
// This code raises the flags and does not lower them. genericinv_Flags returns a mutable
// reference, through which a reader can reset what it has handled.
GenericInvFlags g_flags;
MemLog g_inventoryLog;

// Valid only for definitions that begin with an ItemDefHeader.
const ItemDefHeader* headerOf(const void* definition) {
    return static_cast<const ItemDefHeader*>(definition);
}

// Amounts come from the server unchecked: the 32-bit counts saturate instead of wrapping.
int32_t addSaturated(int32_t count, int64_t change) {
    return int32_t(std::clamp<int64_t>(int64_t(count) + change, INT32_MIN, INT32_MAX));
}

bool isConcept(int type) {
    return type == kInventoryType_Concept;
}

void destroyConcept(void* item) {
    if (item && VTR_HOOK_INSTALLED(g_services, conceptItemDestroy))
        g_services.conceptItemDestroy(static_cast<ConceptItem*>(item));
}

// Called after the slot and the used count are written, so a hook that reads the character sees
// the new state.
void tellWindows(Character* c, int type, int index, const void* definition, int amount) {
    switch (type) {
    case kInventoryType_Recipe:
        VTR_CALL_HOOK(g_services, incarnateTreeChanged);
        g_flags.incarnateRebuild = true;
        // The definition is tested because its id is read. It can be null when a slot that was
        // already empty is emptied again.
        if (VTR_HOOK_INSTALLED(g_services, tradeClampRecipe) && definition)
            g_services.tradeClampRecipe(headerOf(definition)->id, c->entity);
        break;
    case kInventoryType_StoredSalvage:
        g_flags.storageChanged = true;
        break;
    case kInventoryType_Salvage:
        // Only a slot that still holds something switches the option on; emptying one does not.
        if (amount > 0 && VTR_HOOK_INSTALLED(g_services, optionSet)) g_services.optionSet(kOptionShowSalvage, 1, 1);
        VTR_CALL_HOOK(g_services, incarnateTreeChanged);
        g_flags.salvageChanged = true;
        g_flags.incarnateRebuild = true;
        // Salvage is identified to the trade hook by its slot index, while recipes above are
        // identified by definition id.
        VTR_CALL_HOOK(g_services, tradeClampSalvage, c->entity, index);
        break;
    default:
        break;
    }
}

// Frees the slots of a list and the list; the number of slots that held something.
int freeList(GenericInvItem*** list, bool concepts) {
    int held = 0;
    for (int i = 0; i < eaSize(list); ++i) {
        GenericInvItem* item = (*list)[i];
        if (!item) continue;
        // Counted before the record is destroyed, since its fields cannot be read afterwards.
        if (genericinv_ItemValid(item)) ++held;
        // Concept items belong to their slot. For the other lists item points to a shared
        // definition, which must outlive the slot and is left alone.
        if (concepts) destroyConcept(item->item);
        genericinvitem_Destroy(item);
    }
    eaDestroy(list);
    return held;
}

}  // namespace

GenericInvFlags& genericinv_Flags() {
    return g_flags;
}

MemLog* genericinv_MemLog() {
    return &g_inventoryLog;
}

void genericinv_SetServices(const GenericInvServices& services) {
    g_services = services;
}

const GenericInvServices& genericinv_Services() {
    return g_services;
}

// ---- Slots ----

GenericInvItem* genericinvitem_Create(const void* definition) {
    auto* item = static_cast<GenericInvItem*>(mpAlloc(pool()));
    if (item) *item = GenericInvItem{const_cast<void*>(definition), 0};
    return item;
}

void genericinvitem_Destroy(GenericInvItem* item) {
    if (item) mpFree(pool(), item);
}

// Returns the address of the character's list field, not the list, so that growing can replace the
// array in place. Callers must test for null, which a null character or an unlisted type gives.
GenericInvItem*** genericinv_ListOf(Character* c, int type) {
    if (!c) return nullptr;
    switch (type) {
    case kInventoryType_Salvage:
        return &c->salvageInv;
    case kInventoryType_Concept:
        return &c->conceptInv;
    case kInventoryType_Recipe:
        return &c->recipeInv;
    case kInventoryType_BaseDetail:
        return &c->baseDetailInv;
    case kInventoryType_StoredSalvage:
        return &c->storedSalvageInv;
    default:
        return nullptr;
    }
}

bool genericinv_EnsureSlot(GenericInvItem*** list, int type, int index) {
    // The index is the server's: growing to twice an unchecked one could ask for gigabytes.
    if (!list || !inventoryType_IsValid(type) || index < 0 || index >= kGenericInvSlotMax)
        return false;
    if (!*list) eaCreateWithCapacity(list, 1);
    if (index >= eaSize(list)) {
        // Doubling keeps repeated appends from reallocating each time: index 9 beyond the capacity
        // reserves 20 entries, while the size becomes 10. An index inside the list changes
        // nothing.
        if (eaCapacity(list) < index + 1) eaRealloc(list, 2 * index + 2);
        eaSetSize(list, index + 1);
    }
    return true;
}

// Sets a slot to an absolute amount; it does not add. The used counts therefore move by new minus
// old, and repeating a call with the same values leaves them unchanged. For concepts the slot
// takes over the item passed in.
void genericinv_SetItem(int index, GenericInvItem*** list, Character* c, int type,
                        const void* definition, int amount, const char* caller) {
    if (!list || !c || !genericinv_EnsureSlot(list, type, index)) return;
    GenericInvItem*& slot = (*list)[index];
    // A record made here already holds the definition with amount 0. So old equals definition
    // below, a concept just passed in is not taken for a replaced one, and the used count rises by
    // the full new amount.
    if (!slot) slot = genericinvitem_Create(definition);
    if (!slot) return;
    // Both old values are saved before the slot is overwritten, for the count difference and for
    // the windows.
    const void* old = slot->item;
    const int oldAmount = slot->amount;
    // Without a definition nothing can be held: the slot empties whatever the amount says.
    const int newAmount = definition ? std::max(amount, 0) : 0;

    switch (type) {
    case kInventoryType_Salvage: {
        // Each side counts by its own definition, so that emptying a slot through an unknown
        // (null) definition still takes its Invention amount off the used count.
        const auto* before = static_cast<const Salvage*>(old);
        const auto* after = static_cast<const Salvage*>(definition);
        // Going from 5 to 8 of an Invention salvage gives +3. Replacing those 5 with 3 of another
        // type gives 0 - 5 = -5.
        const int64_t change = (salvage_CountsTowardCapacity(after) ? newAmount : 0) -
                               int64_t(salvage_CountsTowardCapacity(before) ? oldAmount : 0);
        c->salvageUsed = addSaturated(c->salvageUsed, change);
        // The log gets the amount as passed, before negatives are raised to 0.
        if (salvage_CountsTowardCapacity(after))
            memlogPrintf(&g_inventoryLog, "%s->%s: setting %s to %i", caller ? caller : "",
                         "genericinv_SetItem", after->pchName ? after->pchName : "", amount);
        break;
    }
    case kInventoryType_Recipe:
        // Recipes have no type test, so each unit counts: going from 4 to 1 gives -3.
        c->recipeUsed = addSaturated(c->recipeUsed, int64_t(newAmount) - oldAmount);
        break;
    case kInventoryType_StoredSalvage:
        c->storedSalvageUsed = addSaturated(c->storedSalvageUsed, int64_t(newAmount) - oldAmount);
        break;
    default:
        break;
    }

    // A concept slot owns its item: one replaced or emptied here goes back to its pool.
    if (isConcept(type) && old && (old != definition || newAmount == 0)) destroyConcept(slot->item);
    // Item and amount are set or cleared together, so a slot with amount 0 has no stale definition
    // for genericinv_FindSlot to match. The record itself stays allocated for reuse.
    slot->item = newAmount > 0 ? const_cast<void*>(definition) : nullptr;
    slot->amount = newAmount;
    // When the slot is emptied with a null definition, the old one still tells the recipe hook
    // which id changed. An old concept may already be destroyed here, which is harmless only
    // because tellWindows does not handle that type.
    tellWindows(c, type, index, definition ? definition : old, newAmount);
}

// Returns the index to give to genericinv_SetItem. A match anywhere wins over an earlier gap: in
// A, empty, B, looking for B gives 2 and for C gives 1. With no gap the result is the list size,
// which makes SetItem append. Definitions are compared by pointer.
int genericinv_FindSlot(GenericInvItem* const* list, const void* definition) {
    const int n = eaSize(&list);
    int empty = -1;
    for (int i = 0; i < n; ++i) {
        const GenericInvItem* item = list[i];
        if (item && item->item && item->item == definition) return i;
        if (empty < 0 && (!item || !item->item)) empty = i;
    }
    return empty >= 0 ? empty : n;
}

// Both outputs are optional and independent: the list depends on the character and type, the
// definition on the type and id. An unknown type or an id out of range writes null rather than
// leaving the old value.
void genericinv_Lookup(int type, int id, GenericInvItem**** list, const void** definition,
                       Character* c) {
    if (list) *list = genericinv_ListOf(c, type);
    if (!definition) return;
    ItemDefHeader* const* byId = itemDict_IdArray(type);
    *definition = byId && id >= 0 && id < eaSize(&byId) ? byId[id] : nullptr;
}

bool genericinv_ItemValid(const GenericInvItem* item) {
    return item && item->item && item->amount;
}

// Null gives false, which genericinv_SetItem relies on for empty slots and unknown definitions.
bool salvage_CountsTowardCapacity(const Salvage* salvage) {
    return salvage && salvage->type == kSalvageType_Invention;
}

// Empties slots through genericinv_SetItem so that used counts and windows follow. The list keeps
// its length and its records, so indexes stay the same. Concepts are left untouched.
void character_ClearInventory(Character* c, int type) {
    GenericInvItem*** list = genericinv_ListOf(c, type);
    if (!list || isConcept(type)) return;
    for (int i = 0; i < eaSize(list); ++i) {
        GenericInvItem* item = (*list)[i];
        if (genericinv_ItemValid(item))
            genericinv_SetItem(i, list, c, type, item->item, 0, "character_ReceiveInventories");
    }
}

void character_InventoryFree(Character* c) {
    if (!c) return;
    int items = freeList(&c->salvageInv, false);
    items += freeList(&c->recipeInv, false);
    items += freeList(&c->conceptInv, true);
    // Base details are freed too: the lists are the character's and nothing else frees them.
    items += freeList(&c->baseDetailInv, false);
    // Stored salvage is totalled apart from the carried lists so that the log shows both.
    const int stored = freeList(&c->storedSalvageInv, false);
    memlogPrintf(&g_inventoryLog, "%s: %i items", "character_InventoryFree", items);
    memlogPrintf(&g_inventoryLog, "%s: %i stored items", "character_InventoryFree", stored);
    // freeList bypasses genericinv_SetItem, so the counts have to be reset by hand. Capacities are
    // kept.
    c->salvageUsed = c->recipeUsed = c->storedSalvageUsed = 0;
}

// ---- Sizes ----

int character_InventorySize(const Character* c, int type) {
    if (!c) return 0;
    // Salvage, recipes and stored salvage report units held. Concepts and base details report list
    // length, in which emptied slots still count.
    switch (type) {
    case kInventoryType_Salvage:
        return c->salvageUsed;
    case kInventoryType_Concept:
        return eaSize(&c->conceptInv);
    case kInventoryType_Recipe:
        return c->recipeUsed;
    case kInventoryType_BaseDetail:
        return eaSize(&c->baseDetailInv);
    case kInventoryType_StoredSalvage:
        return c->storedSalvageUsed;
    default:
        return 0;
    }
}

// The result -1 means that no capacity is kept for the type, or that there is no character; it is
// not a size.
int character_InventoryCapacity(const Character* c, int type) {
    if (!c) return -1;
    switch (type) {
    case kInventoryType_Salvage:
        return c->salvageCapacity;
    case kInventoryType_Recipe:
        return c->recipeCapacity;
    case kInventoryType_StoredSalvage:
        return c->storedSalvageCapacity;
    default:
        return -1;
    }
}

// The contents are not trimmed, so a lowered capacity can end up below the used count.
void character_SetInventoryCapacity(Character* c, int type, int capacity) {
    if (!c) return;
    switch (type) {
    case kInventoryType_Salvage:
        c->salvageCapacity = capacity;
        break;
    case kInventoryType_Recipe:
        c->recipeCapacity = capacity;
        break;
    case kInventoryType_StoredSalvage:
        c->storedSalvageCapacity = capacity;
        break;
    default:
        break;
    }
}

void character_SetAuctionSlots(Character* c, int slots) {
    if (c) c->auctionSlots = slots;
}

void character_SetBoostInventorySize(Character* c, int size) {
    if (c) c->boostInventorySize = size;
}

// ---- Room ----

bool character_InventoryFull(const Character* c, int type) {
    if (!c) return false;
    switch (type) {
    case kInventoryType_Salvage:
        // At or above, because the used count can pass a capacity that was lowered later.
        return c->salvageUsed >= c->salvageCapacity;
    case kInventoryType_Concept:
        return eaSize(&c->conceptInv) >= kConceptInventoryRoom;
    case kInventoryType_Recipe:
        return c->recipeUsed >= c->recipeCapacity;
    case kInventoryType_StoredSalvage:
        return c->storedSalvageUsed >= c->storedSalvageCapacity;
    default:
        return false;
    }
}

int character_InventoryRoom(int type, const Character* c) {
    if (!c) return 0;
    // Negative when over capacity: 12 used of 10 gives -2. The subtraction is done in 64 bits and
    // clamped at the end. Types without a case keep 0.
    int64_t room = 0;
    switch (type) {
    case kInventoryType_Salvage:
        room = int64_t(c->salvageCapacity) - c->salvageUsed;
        break;
    case kInventoryType_Concept:
        room = kConceptInventoryRoom - eaSize(&c->conceptInv);
        break;
    case kInventoryType_Recipe:
        room = int64_t(c->recipeCapacity) - c->recipeUsed;
        break;
    case kInventoryType_StoredSalvage:
        room = int64_t(c->storedSalvageCapacity) - c->storedSalvageUsed;
        break;
    default:
        break;
    }
    return int(std::clamp<int64_t>(room, INT32_MIN, INT32_MAX));
}

bool character_CanAddInventory(int type, Character* c, int id, int n) {
    if (!c) return false;
    if (type == kInventoryType_Salvage || type == kInventoryType_StoredSalvage) {
        const void* definition = nullptr;
        // Both salvage types need the definition, since their own checks decide by it. An id
        // without one cannot be added.
        genericinv_Lookup(type, id, nullptr, &definition, c);
        if (!definition) return false;
        const auto* salvage = static_cast<const Salvage*>(definition);
        return type == kInventoryType_Salvage ? character_CanAddSalvage(c, salvage, n)
                                              : character_CanAddStoredSalvage(c, salvage, n);
    }
    // For the other types the id is not looked at, and only the room counts: with 3 left, n = 3
    // passes and n = 4 does not.
    return character_InventoryRoom(type, c) >= n;
}
