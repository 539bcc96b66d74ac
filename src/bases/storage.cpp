/*
 * Keeps the contents of base storage items, the links between main and auxiliary items, and the
 * rules for entering or editing a base. A positive amount puts something into a bin and a negative
 * one takes it out. The storageAdjust functions change the stacks without checking function,
 * accepted names or capacity, so a caller asks a storageCanAdjust function first; the
 * baseStorageCanAdd functions add permission, trading and inventory room to that question. An
 * auxiliary item carries its own link, in auxAttachedId: the id of its main item, or 0.
 */
#include "bases/storage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bases/basedefs.h"
#include "bases/recipe.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/boostinv.h"
#include "character/inspiration.h"
#include "character/itemdict.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/powerdisplay.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "entity/entity.h"
#include "entity/supergroup.h"
#include "system/error.h"
#include "system/textutil.h"
#include "textparser/structops.h"

namespace {

constexpr int kSgPermissionBaseEdit = 12;

const char* salvageName(const StoredSalvage* s) { return s && s->salvage ? s->salvage->pchName : nullptr; }
const char* powerFullName(const BasePower* p) { return p ? p->pchFullName : nullptr; }

// A null matches nothing, not even another null, so an empty stack is never found by a null name.
bool namesMatch(const char* a, const char* b) { return a && b && nocase::equal(a, b); }

int functionOf(const RoomDetail* item) { return item && item->info ? item->info->eFunction : kDetailFunc_None; }

// a: the change; s: what is stored of that item; the rest from the item.
bool adjustRule(const RoomDetail* item, const char* name, int s, int a) {
    // Only additions are tested against the accepted names and the capacity. Items can therefore
    // still be taken out of a bin that is overfull or no longer accepts them.
    if (a > 0 && !storageAccepts(item, name)) return false;
    // A stack can't go below zero: taking 5 from a stack of 3 gives -2 and is refused, while
    // taking 3 is allowed. The 64-bit sum keeps large amounts from overflowing.
    if (int64_t(a) + s < 0) return false;
    const int m = storageCapacity(item);
    // The capacity covers the whole bin, not one stack, and 0 means no limit. With a capacity of
    // 30 and 28 stored, adding 2 is allowed and adding 3 is refused.
    if (a > 0 && m != 0 && int64_t(m) < int64_t(a) + storageCount(item)) return false;
    return true;
}

const BasePower* canonicalPower(const char* fullName) {
    return fullName && *fullName ? powerdict_GetBasePowerByFullName(&g_PowerDictionary, fullName, false) : nullptr;
}

template <class T>
void removeAt(T*** list, int index, void (*destroy)(T*)) {
    // The record is read before eaRemove, since afterwards the index no longer refers to it. It
    // leaves the list before it is destroyed, so the list doesn't hold a freed pointer.
    T* record = (*list)[index];
    eaRemove(list, index);
    destroy(record);
}

}  // namespace

// Compares names without regard to case, from the last stack to the first, so the last of any
// duplicates wins. index may be null and is written only on a match.
StoredSalvage* storedSalvageFind(const RoomDetail* item, const char* name, int* index) {
    for (int i = item ? eaSize(&item->storedSalvage) - 1 : -1; i >= 0; --i)
        if (namesMatch(salvageName(item->storedSalvage[i]), name)) {
            if (index) *index = i;
            return item->storedSalvage[i];
        }
    return nullptr;
}

StoredInspiration* storedInspFind(const RoomDetail* item, const char* powerName, int* index) {
    for (int i = item ? eaSize(&item->storedInspiration) - 1 : -1; i >= 0; --i)
        if (item->storedInspiration[i] && namesMatch(powerFullName(item->storedInspiration[i]->ppow), powerName)) {
            if (index) *index = i;
            return item->storedInspiration[i];
        }
    return nullptr;
}

// Level and combines must match exactly, so the same power at level 30 with 0 combines and with 1
// combine makes two separate stacks. Only the first enhancement of a record is looked at.
StoredEnhancement* storedBoostFind(const RoomDetail* item, const char* powerName, int level, int combines, int* index) {
    for (int i = item ? eaSize(&item->storedEnhancement) - 1 : -1; i >= 0; --i) {
        const StoredEnhancement* s = item->storedEnhancement[i];
        const StoredBoost* b = s && eaSize(&s->enhancement) ? s->enhancement[0] : nullptr;
        if (b && b->level == level && b->numCombines == combines && namesMatch(powerFullName(b->ppowBase), powerName)) {
            if (index) *index = i;
            return item->storedEnhancement[i];
        }
    }
    return nullptr;
}

bool storageAccepts(const RoomDetail* item, const char* name) {
    if (!item || !item->info || !name) return false;
    const char* const* params = item->info->ppchFunctionParams;
    for (int i = eaSize(&params) - 1; i >= 0; --i) {
        const char* p = params[i];
        if (!p || !*p) continue;
        const size_t len = std::strlen(p);
        // A parameter is a pattern only when it ends in '*'; a '*' elsewhere is compared as plain
        // text. Other parameters must equal the whole name, ignoring case.
        if (p[len - 1] == '*' ? fileSpecMatch(p, name) : nocase::equal(p, name)) return true;
    }
    return false;
}

// The capacity sits among the accepted names as a parameter starting with "_MAX". The first such
// parameter decides: "_MAX=30" gives 30, and one without '=' gives 0, as does a list with none.
// adjustRule reads 0 as unlimited.
int storageCapacityFromParams(const char* const* params) {
    for (int i = 0; i < eaSize(&params); ++i) {
        const char* p = params[i];
        if (!p || !nocase::startsWith(p, "_MAX")) continue;
        const char* eq = std::strchr(p, '=');
        const long v = eq ? std::strtol(eq + 1, nullptr, 10) : 0;
        // The sign is dropped, so "_MAX=-30" also gives 30. Raising the value to -2147483647
        // before labs matters because the most negative long has no positive counterpart; the
        // outer min then makes the result fit an int.
        return int(std::min<long>(std::labs(std::max<long>(v, -2147483647L)), 2147483647L));
    }
    return 0;
}

int storageCapacity(const RoomDetail* item) {
    return item && item->info ? storageCapacityFromParams(item->info->ppchFunctionParams) : 0;
}

int storageCount(const RoomDetail* item) {
    if (!item) return 0;
    int64_t total = 0;
    // A negative amount counts as 0, so a bad stack can't make room for others. The sum is 64-bit
    // and is capped only when returned.
    for (int i = 0; i < eaSize(&item->storedSalvage); ++i) total += std::max(0, item->storedSalvage[i]->amount);
    for (int i = 0; i < eaSize(&item->storedInspiration); ++i) total += std::max(0, item->storedInspiration[i]->amount);
    for (int i = 0; i < eaSize(&item->storedEnhancement); ++i) total += std::max(0, item->storedEnhancement[i]->amount);
    return int(std::min<int64_t>(total, 2147483647));
}

// Goes by whether a stack names an item, not by its amount, so a stack of 0 with a known salvage
// still makes the bin non-empty. Records without a definition are passed over.
bool storageEmpty(const RoomDetail* item) {
    if (!item) return true;
    for (int i = 0; i < eaSize(&item->storedSalvage); ++i)
        if (item->storedSalvage[i] && item->storedSalvage[i]->salvage) return false;
    for (int i = 0; i < eaSize(&item->storedInspiration); ++i)
        if (item->storedInspiration[i] && item->storedInspiration[i]->ppow) return false;
    for (int i = 0; i < eaSize(&item->storedEnhancement); ++i) {
        const StoredEnhancement* s = item->storedEnhancement[i];
        if (s && eaSize(&s->enhancement) && s->enhancement[0] && s->enhancement[0]->ppowBase) return false;
    }
    return true;
}

// The item must be a salvage bin, whatever its parameters accept. A salvage not stored yet counts
// as a stack of 0, so it can be added but not taken out.
bool storageCanAdjustSalvage(const RoomDetail* item, const char* name, int amount) {
    if (functionOf(item) != kDetailFunc_StorageSalvage) return false;
    const StoredSalvage* s = storedSalvageFind(item, name, nullptr);
    return adjustRule(item, name, s ? s->amount : 0, amount);
}

bool storageCanAdjustInsp(const RoomDetail* item, const char* powerName, int amount) {
    if (functionOf(item) != kDetailFunc_StorageInspiration) return false;
    const StoredInspiration* s = storedInspFind(item, powerName, nullptr);
    return adjustRule(item, powerName, s ? s->amount : 0, amount);
}

bool storageCanAdjustBoost(const RoomDetail* item, const char* powerName, int level, int combines, int amount) {
    if (functionOf(item) != kDetailFunc_StorageEnhancement) return false;
    const StoredEnhancement* s = storedBoostFind(item, powerName, level, combines, nullptr);
    return adjustRule(item, powerName, s ? s->amount : 0, amount);
}

void storageAdjustSalvage(RoomDetail* item, const char* name, int amount) {
    if (!item) return;
    int index = 0;
    if (StoredSalvage* s = storedSalvageFind(item, name, &index)) {
        const int64_t now = int64_t(s->amount) + amount;
        // A stack that falls below 1 is removed instead of staying at 0, and a growing one stops
        // at the int maximum. Adding -5 to a stack of 3 removes it.
        if (now < 1) removeAt(&item->storedSalvage, index, &storedSalvageDestroy);
        else s->amount = int(std::min<int64_t>(now, 2147483647));
        return;
    }
    const Salvage* def = name ? reinterpret_cast<const Salvage*>(itemDict_Find(&g_SalvageDict, name)) : nullptr;
    // A new stack needs a known salvage and a positive amount. Anything else is ignored without a
    // message, so taking out salvage that isn't stored does nothing.
    if (!def || amount < 1) return;
    StoredSalvage* s = storedSalvageCreate();
    s->salvage = def;
    s->amount = amount;
    eaPush(&item->storedSalvage, s);
}

// Takes the name before the item, the other way round from its salvage and enhancement
// counterparts.
void storageAdjustInsp(const char* powerName, RoomDetail* item, int amount) {
    if (!item) return;
    int index = 0;
    if (StoredInspiration* s = storedInspFind(item, powerName, &index)) {
        const int64_t now = int64_t(s->amount) + amount;
        if (now < 1) removeAt(&item->storedInspiration, index, &storedInspirationDestroy);
        else s->amount = int(std::min<int64_t>(now, 2147483647));
        return;
    }
    const BasePower* power = canonicalPower(powerName);
    // The power is looked up before the amount is tested, so an unknown name is reported even when
    // the amount would store nothing.
    if (!power) {
        Errorf("couldn't find power %s for adding inspiration to base storage", powerName ? powerName : "(null)");
        return;
    }
    if (amount < 1) return;
    StoredInspiration* s = storedInspirationCreate();
    s->ppow = power;
    s->amount = amount;
    eaPush(&item->storedInspiration, s);
}

void storageAdjustBoost(RoomDetail* item, const char* powerName, int level, int combines, int amount) {
    if (!item) return;
    int index = 0;
    if (StoredEnhancement* s = storedBoostFind(item, powerName, level, combines, &index)) {
        const int64_t now = int64_t(s->amount) + amount;
        if (now < 1) removeAt(&item->storedEnhancement, index, &storedEnhancementDestroy);
        else s->amount = int(std::min<int64_t>(now, 2147483647));
        return;
    }
    const BasePower* power = canonicalPower(powerName);
    if (!power) {
        Errorf("couldn't find power %s for adding enhancement to base storage", powerName ? powerName : "(null)");
        return;
    }
    if (amount < 1) return;
    // Reached only when no stack has this power, level and combines, so a new stack doesn't
    // duplicate an existing one.
    eaPush(&item->storedEnhancement, storedEnhancementCreate(power, level, combines, amount));
}

void storageSetSalvage(RoomDetail* item, const char* name, int amount) {
    const StoredSalvage* s = storedSalvageFind(item, name, nullptr);
    // Sets an absolute amount by passing on the difference: with 4 stored, asking for 10 adds 6
    // and asking for 0 adds -4, which removes the stack.
    storageAdjustSalvage(item, name, int(int64_t(amount) - (s ? s->amount : 0)));
}
void storageSetInsp(RoomDetail* item, const char* powerName, int amount) {
    const StoredInspiration* s = storedInspFind(item, powerName, nullptr);
    storageAdjustInsp(powerName, item, int(int64_t(amount) - (s ? s->amount : 0)));
}
void storageSetBoost(RoomDetail* item, const char* powerName, int level, int combines, int amount) {
    const StoredEnhancement* s = storedBoostFind(item, powerName, level, combines, nullptr);
    storageAdjustBoost(item, powerName, level, combines, int(int64_t(amount) - (s ? s->amount : 0)));
}

namespace {
// An item whose definition has no access permissions is refused for everyone. The caller must have
// ruled out a null item; the amount goes along so the permission check knows which way the goods
// move.
bool permitted(const RoomDetail* item, const Entity* e, int amount) {
    return item->info && item->info->bAccessPermissions &&
           sgroup_HasStoragePermission(uint32_t(item->permissions), e, amount);
}
}  // namespace

bool baseStorageCanAddSalvage(const RoomDetail* item, const Salvage* salvage, const Entity* e, int amount) {
    if (!item || !e || !salvage || !permitted(item, e, amount)) return false;
    if (!storageCanAdjustSalvage(item, salvage->pchName, amount)) return false;
    if (salvage->flags & kSalvageFlag_NoTrade) return false;
    // A negative amount moves salvage to the character, who must exist and have room for it. The
    // NoTrade test above applies in both directions.
    if (amount < 0 && (!e->pchar || !character_CanAddSalvage(e->pchar, salvage, 1))) return false;
    return true;
}

bool baseStorageCanAddInsp(const RoomDetail* item, const Entity* e, const BasePower* power, const char* powerName,
                           int amount) {
    if (!item || !e || !powerName || !permitted(item, e, amount)) return false;
    if (!storageCanAdjustInsp(item, powerName, amount)) return false;
    // Only taking out needs a free inspiration slot; putting in skips this test.
    if (amount < 0 && (!e->pchar || character_HasFullInspirationRow(e->pchar))) return false;
    return basePower_IsBoostTradeable(power);
}

bool baseStorageCanAddBoost(const RoomDetail* item, const Entity* e, const BasePower* power, const char* powerName,
                            int level, int combines, int amount) {
    if (!item || !e || !powerName || !permitted(item, e, amount)) return false;
    if (!storageCanAdjustBoost(item, powerName, level, combines, amount)) return false;
    if (amount < 0 && (!e->pchar || character_BoostInventoryFull(e->pchar))) return false;
    if (!boostIsTradeable(power, level)) return false;
    // A power marked bBoostBoostable is accepted only while uncombined: 0 combines passes, 1 or
    // more is refused. This holds for taking out as well as for putting in.
    return !(combines >= 1 && power && power->bBoostBoostable);
}

// The records come zeroed from calloc and are released with free, so they must not be mixed with
// new and delete.
StoredSalvage* storedSalvageCreate() { return static_cast<StoredSalvage*>(std::calloc(1, sizeof(StoredSalvage))); }
StoredInspiration* storedInspirationCreate() {
    return static_cast<StoredInspiration*>(std::calloc(1, sizeof(StoredInspiration)));
}
// Builds a stack around a single StoredBoost, placed first in the list because storedBoostFind and
// storageEmpty read only that slot. The power is borrowed, not owned.
StoredEnhancement* storedEnhancementCreate(const BasePower* power, int level, int combines, int amount) {
    auto* s = static_cast<StoredEnhancement*>(std::calloc(1, sizeof(StoredEnhancement)));
    auto* b = static_cast<StoredBoost*>(std::calloc(1, sizeof(StoredBoost)));
    b->ppowBase = power;
    b->level = level;
    b->numCombines = combines;
    eaPush(&s->enhancement, b);
    s->amount = amount;
    return s;
}
void storedSalvageDestroy(StoredSalvage* s) { std::free(s); }
void storedInspirationDestroy(StoredInspiration* s) { std::free(s); }
// Frees the boosts, then their array, then the record, since each is reached through the next. The
// powers they point to are left alone.
void storedEnhancementDestroy(StoredEnhancement* s) {
    if (!s) return;
    for (int i = 0; i < eaSize(&s->enhancement); ++i) std::free(s->enhancement[i]);
    eaDestroy(&s->enhancement);
    std::free(s);
}

// ---- Auxiliary links ----

bool auxAllowed(const RoomDetail* main, const RoomDetail* aux) {
    if (!main || !aux || !main->info || !aux->info || !aux->info->pchName) return false;
    // Functions up to kDetailFuncLastMain are main items and those above it auxiliary ones, so the
    // order of that enumeration matters here.
    if (aux->info->eFunction <= kDetailFuncLastMain) return false;
    const char* const* allowed = main->info->ppchAuxAllowed;
    for (int i = 0; i < eaSize(&allowed); ++i)
        if (namesMatch(allowed[i], aux->info->pchName)) return true;
    return false;
}

// Finds a main item's auxiliaries by scanning the room for links to its id, as the main item keeps
// no list. The caller destroys the array but not the items in it.
RoomDetail** auxItemsOf(const RoomDetail* item, const BaseRoom* room) {
    RoomDetail** out = nullptr;
    for (int i = 0; item && room && i < eaSize(&room->details); ++i)
        if (room->details[i] && room->details[i]->auxAttachedId == item->id) eaPush(&out, room->details[i]);
    return out;
}

// Works from either end of a link. An attached item just loses its own link; any other item has
// the links of everything attached to it cleared.
void auxDetachAll(BaseRoom* room, RoomDetail* item) {
    if (!item) return;
    // A null room is looked up by the item's id. If none is found, an item's own link can still be
    // cleared, but not the links pointing to it.
    if (!room) baseFindDetailById(&g_base, item->id, &room);
    if (item->auxAttachedId) {
        item->auxAttachedId = 0;
        return;
    }
    if (!room) return;
    RoomDetail** attached = auxItemsOf(item, room);
    // Each item found here has a link of its own, so the recursive call clears it and returns.
    // Skipping the item itself prevents endless recursion.
    for (int i = 0; i < eaSize(&attached); ++i)
        if (attached[i] != item) auxDetachAll(room, attached[i]);
    eaDestroy(&attached);
}

// Only raises flags, according to what the definition can affect; nothing is recalculated here. An
// item that neither uses nor produces energy or control and has no auxiliary role raises none.
void baseDetailFlagDirty(const RoomDetail* item) {
    const Detail* d = item ? item->info : nullptr;
    if (!d) return;
    if (d->iEnergyConsume || d->iEnergyProduce) baseEnergyDirty = 1;
    if (d->iControlConsume || d->iControlProduce) baseControlDirty = 1;
    if (eaSize(&d->ppchAuxAllowed) || d->eFunction > kDetailFuncLastMain) baseAuxDirty = 1;
}

// Links each auxiliary to the nearest main item that allows it and has a place left. All allowed
// pairs are sorted by distance and then taken greedily, so close pairs are settled before distant
// ones. With one place and auxiliaries at squared distances 4 and 9, the first gets it and the
// second tries its next pair or stays unattached.
void baseAutoAttachAux(BaseRoom* room, RoomDetail** items) {
    struct Pair {
        float distSq;
        int main, aux;  // indexes into items
    };
    const int n = eaSize(&items);
    std::vector<Pair> pairs;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Items marked noAux form no pairs, so they end up unassigned and lose any link they
            // had in the last loop.
            if (i == j || !items[i] || !items[j] || items[i]->noAux || items[j]->noAux) continue;
            if (!auxAllowed(items[i], items[j])) continue;
            const float dx = items[i]->mat[3][0] - items[j]->mat[3][0];
            const float dy = items[i]->mat[3][1] - items[j]->mat[3][1];
            const float dz = items[i]->mat[3][2] - items[j]->mat[3][2];
            pairs.push_back({dx * dx + dy * dy + dz * dz, i, j});
        }
    // Squared distances sort in the same order as real ones, so no root is needed. Ties go to the
    // lower main id and then the lower auxiliary id, so the result doesn't depend on the order of
    // the list.
    std::stable_sort(pairs.begin(), pairs.end(), [&](const Pair& a, const Pair& b) {
        if (a.distSq != b.distSq) return a.distSq < b.distSq;
        if (items[a.main]->id != items[b.main]->id) return items[a.main]->id < items[b.main]->id;
        return items[a.aux]->id < items[b.aux]->id;
    });
    // assigned holds, for each auxiliary, the index of its main item in items, or -1; count holds
    // the places used on each main item. Both are indexed like items.
    std::vector<int> assigned(size_t(n), -1), count(size_t(n), 0);
    for (const Pair& p : pairs) {
        // auxAllowed has already dropped pairs without info, so the limit can be read directly.
        if (count[size_t(p.main)] >= items[p.main]->info->iMaxAuxAllowed || assigned[size_t(p.aux)] >= 0) continue;
        assigned[size_t(p.aux)] = p.main;
        ++count[size_t(p.main)];
    }
    for (int i = 0; i < n; ++i) {
        RoomDetail* item = items[i];
        if (!item) continue;
        if (assigned[size_t(i)] >= 0) {
            const int mainId = items[assigned[size_t(i)]]->id;
            // A link that is already right is left untouched. Otherwise the old one is cleared
            // before the new id is written, as auxDetachAll would wipe an id set earlier.
            if (item->auxAttachedId != mainId) {
                if (item->auxAttachedId) auxDetachAll(room, item);
                item->auxAttachedId = mainId;
            }
        } else if (item->auxAttachedId) {
            auxDetachAll(room, item);
        }
    }
}

// ---- Edit rights ----

BaseRaidState& baseRaidState() {
    // One shared state, zeroed on first use, so no raid is on until something sets it.
    static BaseRaidState s{};
    return s;
}

namespace {
// The order of the tests sets who passes. An access level or being the base's own user is enough
// by itself, even during a raid; supergroup members must also meet the conditions below.
bool mayEnter(const Entity* e, const Base* base, bool needPermission) {
    if (!e || !base) return false;
    if (e->accessLevel) return true;
    // The id must be above 0, otherwise an entity without one would match a base whose userId is
    // 0.
    if (e->dbId > 0 && e->dbId == base->userId) return true;
    // Both sides need a supergroup before the ids are compared, so two ids of 0 don't count as the
    // same group.
    if (!e->supergroup || !base->supergroupId || e->supergroupId != base->supergroupId) return false;
    if (needPermission && !sgroup_HasPermission(e, kSgPermissionBaseEdit)) return false;
    // Members are kept out of a base without rooms and while either raid field is set.
    return eaSize(&base->rooms) > 0 && !baseRaidState().raidState && !baseRaidState().raidFlag;
}
}  // namespace

// Editing differs from entering only in the supergroup permission asked of members.
bool baseCanEdit(const Entity* e, const Base* base) { return mayEnter(e, base, true); }
bool baseCanEnter(const Entity* e, const Base* base) { return mayEnter(e, base, false); }
