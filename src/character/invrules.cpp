// The rules of the generic inventories' items: salvage and stored salvage (capacity, per-item
// maximum, adjusting and recounting), recipes, concepts and base details, and the look-ups by
// definition and name.
#include <algorithm>
#include "core/standin.h"
#include <climits>
#include <cstdio>

#include "character/character.h"
#include "character/genericinv.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/nocase.h"

namespace {

// One salvage list with the capacity and used count that govern it.
struct SalvageList {
    // Points at the character's own list field, so a list that moves when it grows is still found;
    // the two numbers below are copies.
    GenericInvItem** const* list;
    int capacity;
    // Read once when the view is made. Make a new view after a change to the character, or the
    // capacity tests run on an old count.
    int used;
};

// canAdd, room and clampDelta work on this view, so ordinary and stored salvage share one set of
// rules and differ only in the three fields picked here and in storedList.
SalvageList salvageList(const Character* c) {
    return {&c->salvageInv, c->salvageCapacity, c->salvageUsed};
}

SalvageList storedList(const Character* c) {
    return {&c->storedSalvageInv, c->storedSalvageCapacity, c->storedSalvageUsed};
}

// The const_cast only serves the look-up's signature; nothing is written through it here. A type
// without a list gives null.
GenericInvItem* const* listOf(const Character* c, int type) {
    GenericInvItem*** list = genericinv_ListOf(const_cast<Character*>(c), type);
    return list ? *list : nullptr;
}

// The slot holding the definition, searched from the last; -1 when none.
int heldIndex(GenericInvItem* const* list, const void* definition) {
    // An emptied slot keeps its record with a null definition, so a null argument would otherwise
    // match such a slot.
    if (!definition) return -1;
    // If a definition sits in two slots, the higher slot is the one found.
    for (int i = eaSize(&list) - 1; i >= 0; --i) {
        if (list[i] && list[i]->item == definition) return i;
    }
    return -1;
}

// The amount read from the result is that of one slot; a second slot with the same definition is
// not added in.
const GenericInvItem* heldItem(GenericInvItem* const* list, const void* definition) {
    const int i = heldIndex(list, definition);
    return i >= 0 ? list[i] : nullptr;
}

// n more Invention salvage would pass a capacity (a negative capacity is no limit).
bool passesCapacity(const SalvageList& l, const Salvage* s, int n) {
    // The sum is taken in 64 bits so a large n cannot wrap. With capacity 30 and 28 used, n = 2
    // gives 30 and fits, while n = 3 gives 31 and is refused. Removals and salvage that doesn't
    // count never pass a capacity.
    return n > 0 && salvage_CountsTowardCapacity(s) && l.capacity >= 0 &&
           int64_t(l.used) + n > l.capacity;
}

// Answers for the whole of n, never for a part of it. A maximum of 0 means none. With 8 held and a
// maximum of 10, n = 2 passes, n = 3 is refused, n = -8 passes (0 is left) and n = -9 is refused.
bool canAdd(const SalvageList& l, const Salvage* s, int n) {
    if (!s || passesCapacity(l, s, n)) return false;
    const int max = s->maxInventoryAmount;
    if (const GenericInvItem* held = heldItem(*l.list, s)) {
        const int64_t after = int64_t(held->amount) + n;
        return max == 0 || (after >= 0 && after <= max);
    }
    // Nothing is held, so there is nothing to take away.
    if (n < 0) return false;
    return max == 0 || n <= max;
}

int room(const SalvageList& l, const Salvage* s) {
    if (!s) return 0;
    // Salvage that doesn't count toward capacity starts from INT_MAX, leaving the item's own
    // maximum as its only bound.
    int64_t room = salvage_CountsTowardCapacity(s) ? int64_t(l.capacity) - l.used : INT_MAX;
    if (s->maxInventoryAmount) {
        const GenericInvItem* held = heldItem(*l.list, s);
        // The tighter bound wins: capacity 30 with 25 used leaves 5, a maximum of 10 with 7 held
        // leaves 3, so the room is 3.
        room = std::min<int64_t>(room, int64_t(s->maxInventoryAmount) - (held ? held->amount : 0));
    }
    // Holding more than a limit allows makes the difference negative; that reads as no room.
    return int(std::clamp<int64_t>(room, 0, INT_MAX));
}

// Walks one step at a time toward 0 until canAdd accepts. With 8 held, a maximum of 10 and
// capacity to spare, a change of 5 is tried as 5, 4 and 3 and comes back as 2. A null salvage is
// never accepted and gives 0.
int clampDelta(const SalvageList& l, const Salvage* s, int change) {
    while (change != 0 && !canAdd(l, s, change)) change += change > 0 ? -1 : 1;
    return change;
}

// The change cut so that the amount held stays within 0 and the item's maximum.
int cutChange(const Salvage* s, int held, int change) {
    // When more than the maximum is already held, the difference is negative and the clamp makes
    // the gain 0; a gain never turns into a loss.
    if (change > 0 && s->maxInventoryAmount)
        change = int(std::clamp<int64_t>(int64_t(s->maxInventoryAmount) - held, 0, change));
    // Keeps held + change within an int, which matters for items without a maximum.
    if (change > 0) change = int(std::min<int64_t>(change, int64_t(INT_MAX) - held));
    // Taking 5 from 3 held becomes taking 3.
    if (change < 0) change = std::max(change, -held);
    return change;
}

// A slot past the end counts as 0, as does an empty one, so a slot still to be made can be asked
// about. The slot must not be negative.
int heldAmountAt(GenericInvItem* const* list, int slot) {
    const GenericInvItem* item = slot < eaSize(&list) ? list[slot] : nullptr;
    return item && item->item ? item->amount : 0;
}

// Sums in 64 bits and clamps at the end, so a huge total stops at the int limit instead of
// wrapping.
int sumAmounts(GenericInvItem* const* list, bool inventionOnly) {
    int64_t sum = 0;
    for (int i = 0; i < eaSize(&list); ++i) {
        const GenericInvItem* item = list[i];
        if (!genericinv_ItemValid(item)) continue;
        // Must use the same test as passesCapacity, or the used count and the capacity would
        // measure different things. The cast holds for salvage lists only, so recipes pass false.
        if (inventionOnly && !salvage_CountsTowardCapacity(static_cast<const Salvage*>(item->item)))
            continue;
        sum += item->amount;
    }
    return int(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

int recipeMax(const DetailRecipe* recipe) {
    const GenericInvServices& s = genericinv_Services();
    // Without the hook, the default maximum applies. character_CanAddRecipe reads 0 as no maximum.
    return VTR_HOOK_INSTALLED(s, recipeMaxInvAmount) ? s.recipeMaxInvAmount(recipe) : kRecipeDefaultMaxInvAmount;
}

// A concept slot points to a ConceptItem made for it, not to a shared definition, so it is given
// back through the hook before the pointer is cleared. The amount is left to the caller.
void destroyConcept(GenericInvItem* item) {
    if (item->item && VTR_HOOK_INSTALLED(genericinv_Services(), conceptItemDestroy))
        genericinv_Services().conceptItemDestroy(static_cast<ConceptItem*>(item->item));
    item->item = nullptr;
}

}  // namespace

// ---- Items by definition and name ----

int character_InventoryCount(const Character* c, int type, const void* definition) {
    // Concept slots hold their own ConceptItem, so comparing pointers with a definition could not
    // find them.
    if (!c || type == kInventoryType_Concept) return 0;
    const GenericInvItem* held = heldItem(listOf(c, type), definition);
    return held ? held->amount : 0;
}

// Slot 0 is a valid answer; test the result against -1, not for zero.
int character_InventoryIndex(const Character* c, int type, const void* definition) {
    if (!c || type == kInventoryType_Concept) return -1;
    return heldIndex(listOf(c, type), definition);
}

// Ignores case and searches from the first slot, so the lowest match wins, unlike the search by
// definition.
GenericInvItem* character_FindInventoryItemByName(const Character* c, int type, const char* name) {
    if (!c || !name || type == kInventoryType_Concept) return nullptr;
    GenericInvItem* const* list = listOf(c, type);
    for (int i = 0; i < eaSize(&list); ++i) {
        GenericInvItem* item = list[i];
        if (!genericinv_ItemValid(item)) continue;
        // Relies on each definition beginning with the id and name of ItemDefHeader.
        const char* itemName = static_cast<const ItemDefHeader*>(item->item)->name;
        if (itemName && nocase::equal(itemName, name)) return item;
    }
    return nullptr;
}

// ---- Salvage ----

GenericInvItem* character_FindSalvageItem(const Character* c, const Salvage* salvage) {
    if (!c) return nullptr;
    return const_cast<GenericInvItem*>(heldItem(c->salvageInv, salvage));
}

bool character_CanAddSalvage(const Character* c, const Salvage* salvage, int n) {
    return c && canAdd(salvageList(c), salvage, n);
}

int character_SalvageRoom(const Character* c, const Salvage* salvage) {
    return c ? room(salvageList(c), salvage) : 0;
}

// Looser than character_CanAddSalvage about the item's maximum: it asks whether some of the change
// can take effect, since the adjusting cuts the rest. With 8 held and a maximum of 10, n = 5
// passes here and 2 would be added. The capacity must still take all of n.
bool character_CanAdjustSalvage(const Character* c, const Salvage* salvage, int n) {
    if (!c || !salvage || passesCapacity(salvageList(c), salvage, n)) return false;
    const GenericInvItem* held = heldItem(c->salvageInv, salvage);
    if (!held) return n >= 0;
    if (n > 0) return !salvage->maxInventoryAmount || held->amount < salvage->maxInventoryAmount;
    if (n < 0) return held->amount > 0;
    return false;
}

bool character_SalvageIsFull(const Character* c, const Salvage* salvage) {
    // Full is the answer that makes a caller add nothing.
    if (!c || !salvage) return true;
    if (salvage_CountsTowardCapacity(salvage) && c->salvageCapacity >= 0 &&
        int64_t(c->salvageCapacity) < int64_t(c->salvageUsed) + 1)
        return true;
    const GenericInvItem* held = heldItem(c->salvageInv, salvage);
    return held && salvage->maxInventoryAmount && held->amount >= salvage->maxInventoryAmount;
}

// Cuts the change to the item's maximum and to what is held, but doesn't look at the capacity;
// character_CanAddSalvage and character_ClampSalvageDelta do that. Returns the slot written, or -1
// when nothing was.
int character_AdjustSalvageEx(Character* c, const Salvage* salvage, int change, const char* caller) {
    if (!c || !salvage) return -1;
    const int slot = genericinv_FindSlot(c->salvageInv, salvage);
    if (slot >= kGenericInvSlotMax) return -1;
    const int held = heldAmountAt(c->salvageInv, slot);
    change = cutChange(salvage, held, change);
    char name[256];
    // Puts the caller in front, as in "reward->character_AdjustSalvageEx"; a long name is cut to
    // fit the buffer.
    std::snprintf(name, sizeof name, "%s->%s", caller ? caller : "", "character_AdjustSalvageEx");
    // Takes the new total, not the change.
    genericinv_SetItem(slot, &c->salvageInv, c, kInventoryType_Salvage, salvage, held + change, name);
    return slot;
}

// The result respects both the capacity and the item's maximum, so it can be handed to
// character_AdjustSalvageEx without being cut again.
int character_ClampSalvageDelta(const Salvage* salvage, const Character* c, int change) {
    return c ? clampDelta(salvageList(c), salvage, change) : 0;
}

// Rebuilds the count from the list, whatever the count held before.
void character_RecountSalvage(Character* c) {
    if (c) c->salvageUsed = sumAmounts(c->salvageInv, true);
}

// ---- Stored salvage ----

GenericInvItem* character_FindStoredSalvageByName(const Character* c, const char* name) {
    return character_FindInventoryItemByName(c, kInventoryType_StoredSalvage, name);
}

int character_StoredSalvageCount(const Character* c, const Salvage* salvage) {
    return character_InventoryCount(c, kInventoryType_StoredSalvage, salvage);
}

bool character_CanAddStoredSalvage(const Character* c, const Salvage* salvage, int n) {
    return c && canAdd(storedList(c), salvage, n);
}

int character_StoredSalvageRoom(const Character* c, const Salvage* salvage) {
    return c ? room(storedList(c), salvage) : 0;
}

// Writes the slot itself instead of going through genericinv_SetItem, and so keeps the used count
// and the changed flag itself.
int character_AdjustStoredSalvage(Character* c, const Salvage* salvage, int change) {
    if (!c || !salvage) return -1;
    GenericInvItem*** list = &c->storedSalvageInv;
    const int slot = genericinv_FindSlot(*list, salvage);
    if (!genericinv_EnsureSlot(list, kInventoryType_StoredSalvage, slot)) return -1;
    const int held = heldAmountAt(*list, slot);
    change = cutChange(salvage, held, change);
    // Bound only after genericinv_EnsureSlot, which may grow the list and move its array.
    GenericInvItem*& item = (*list)[slot];
    if (!item) item = genericinvitem_Create(nullptr);
    if (!item) return -1;
    // Changed only once slot and record both exist, so a failed call leaves the count as it was.
    // It adds the cut change, not the one asked for.
    c->storedSalvageUsed =
        int(std::clamp<int64_t>(int64_t(c->storedSalvageUsed) + change, INT_MIN, INT_MAX));
    const int amount = held + change;
    // At 0 the record stays with a null definition: the slot is empty and later slots keep their
    // numbers.
    item->item = amount >= 1 ? const_cast<Salvage*>(salvage) : nullptr;
    item->amount = amount >= 1 ? amount : 0;
    genericinv_Flags().storageChanged = true;
    return slot;
}

int character_ClampStoredSalvageDelta(const Salvage* salvage, const Character* c, int change) {
    return c ? clampDelta(storedList(c), salvage, change) : 0;
}

void character_RecountStoredSalvage(Character* c) {
    // Every stored item counts here, not just the salvage that counts toward the ordinary
    // capacity.
    if (c) c->storedSalvageUsed = sumAmounts(c->storedSalvageInv, false);
}

// ---- Recipes ----

bool character_CanAddRecipe(const Character* c, const DetailRecipe* recipe, int n) {
    if (!c || !recipe) return false;
    // Unlike salvage, every recipe counts toward the capacity; a negative capacity is no limit.
    if (n > 0 && c->recipeCapacity >= 0 && int64_t(c->recipeUsed) + n > c->recipeCapacity)
        return false;
    const GenericInvItem* held = heldItem(c->recipeInv, recipe);
    if (!held) return n >= 0;
    const int64_t after = int64_t(held->amount) + n;
    if (n > 0) {
        const int max = recipeMax(recipe);
        return max == 0 || after <= max;
    }
    if (n < 0) return after >= 0;
    return false;
}

int character_RecipeCount(const Character* c, const DetailRecipe* recipe) {
    return character_InventoryCount(c, kInventoryType_Recipe, recipe);
}

void character_RecountRecipes(Character* c) {
    if (c) c->recipeUsed = sumAmounts(c->recipeInv, false);
}

bool character_SalvageUsedByRecipe(Character* c, const Salvage* salvage,
                                   const DetailRecipe*** out) {
    const GenericInvServices& s = genericinv_Services();
    if (!c || !salvage || !VTR_HOOK_INSTALLED(s, recipesForWorkshop)) return false;
    // The array is destroyed below, so the loop leaves by break, not by return.
    const DetailRecipe** recipes = s.recipesForWorkshop(c->entity);
    bool any = false;
    for (int i = 0; i < eaSize(&recipes); ++i) {
        const DetailRecipe* recipe = recipes[i];
        const int n = recipe && VTR_HOOK_INSTALLED(s, recipeComponentCount) ? s.recipeComponentCount(recipe) : 0;
        bool uses = false;
        for (int k = 0; k < n && !uses && VTR_HOOK_INSTALLED(s, recipeComponentSalvage); ++k) {
            const Salvage* component = s.recipeComponentSalvage(recipe, k);
            // Compared by id, so two separate records of one salvage still match.
            uses = component && component->id == salvage->id;
        }
        if (!uses) continue;
        any = true;
        // Without a list to fill, the first match settles the answer.
        if (!out) break;
        // Entries already in the caller's list stay, and a recipe is not added twice.
        eaPushUnique(out, recipe);
    }
    eaDestroy(&recipes);
    return any;
}

// ---- Concepts ----

void character_SetConceptItem(Character* c, int slot, int conceptId, int amount,
                              const float* values) {
    if (!c) return;
    GenericInvItem*** list = &c->conceptInv;
    if (!genericinv_EnsureSlot(list, kInventoryType_Concept, slot)) return;
    GenericInvItem*& item = (*list)[slot];
    if (!item) item = genericinvitem_Create(nullptr);
    if (!item) return;
    if (amount <= 0) {
        // A slot at 0 holds no concept.
        destroyConcept(item);
        item->amount = 0;
        return;
    }
    const GenericInvServices& s = genericinv_Services();
    auto* old = static_cast<ConceptItem*>(item->item);
    // The hook is given the old concept and may refill it and return the same pointer.
    ConceptItem* made = VTR_CALL_HOOK(s, conceptItemInit, conceptId, old, values);
    // An unknown concept changes nothing: the slot keeps what it held.
    if (!made) return;
    // Destroys the old concept only when a different one replaces it; otherwise the one just
    // filled would be lost. It must run before the new pointer is stored, as destroyConcept works
    // on what the slot holds.
    if (old && made != old) destroyConcept(item);
    item->item = made;
    item->amount = amount;
}

int character_RemoveConcept(Character* c, int slot, int count) {
    if (!c || slot < 0 || slot >= eaSize(&c->conceptInv)) return 0;
    GenericInvItem* item = c->conceptInv[slot];
    if (!genericinv_ItemValid(item) || item->amount < 0) return 0;
    // A negative count takes all. From 5 held, 2 takes 2, while 9 and -1 both take 5 and empty the
    // slot.
    const int taken = count < 0 ? item->amount : std::min(count, item->amount);
    item->amount -= taken;
    if (item->amount == 0) destroyConcept(item);
    return taken;
}

// ---- Base details ----

int character_AddBaseDetail(int id, const char* name, Character* c, const char* caller) {
    if (!c) return -1;
    const void* detail = nullptr;
    // A name decides alone: when it isn't found, the id is not tried.
    if (name) detail = itemDict_Find(&g_BaseDetailDict, name);
    else genericinv_Lookup(kInventoryType_BaseDetail, id, nullptr, &detail, c);
    if (!detail) return -1;

    GenericInvItem*** list = &c->baseDetailInv;
    const int n = eaSize(list);
    int held = -1;
    int reusable = -1;  // the highest empty slot but slot 0
    // One pass downward finds both the slot already holding the detail and, failing that, the
    // highest empty slot.
    for (int i = n - 1; i >= 0; --i) {
        const GenericInvItem* item = (*list)[i];
        if (item && item->item == detail) {
            held = i;
            break;
        }
        if (reusable < 0 && i != 0 && (!item || !item->item)) reusable = i;
    }
    // In a list of 4 with slot 2 empty, a new detail goes to slot 2; with no empty slot it goes to
    // 4, the end. Slot 0 is taken only when the list has no slots yet or already holds the detail
    // there.
    const int slot = held >= 0 ? held : reusable >= 0 ? reusable : n;
    if (slot >= kGenericInvSlotMax) return -1;
    const int amount = held >= 0 ? (*list)[held]->amount + 1 : 1;
    genericinv_SetItem(slot, list, c, kInventoryType_BaseDetail, detail, amount, caller);
    return slot;
}

// Counts filled slots, not amounts: two slots holding 3 and 1 give 2.
int character_CountBaseDetails(const Character* c) {
    if (!c) return 0;
    int count = 0;
    for (int i = 0; i < eaSize(&c->baseDetailInv); ++i) {
        if (genericinv_ItemValid(c->baseDetailInv[i])) ++count;
    }
    return count;
}
