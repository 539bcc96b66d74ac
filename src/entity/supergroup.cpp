// Supergroup records, rank permissions, owned recipes and the two evaluator vocabularies.
#include "entity/supergroup.h"

#include <cstdlib>
#include <cstring>

#include "core/earray.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "entity/entity.h"
#include "entity/entlooksvc.h"
#include "entity/entplayer.h"
#include "textparser/eval.h"

namespace {

constexpr int kRecipePoolChunk = 64;
constexpr uint32_t kAllPermissions = 0xFFFFFFFFu;
constexpr int kStorageTakeBit = 16;

MemoryPool* g_recipePool = nullptr;

// Created on first use. Recipe items must come from and return to this pool, never malloc and
// free.
MemoryPool* recipePool() {
    if (!g_recipePool) {
        g_recipePool = createMemoryPool("RecipeInvItem", __FILE__, __LINE__);
        initMemoryPool(g_recipePool, sizeof(RecipeInvItem), kRecipePoolChunk);
    }
    return g_recipePool;
}

// Searches from the end, so if an id is listed twice the later entry decides. Null slots are
// skipped.
const SupergroupMemberInfo* findMember(const Supergroup* sg, int dbId) {
    for (int i = eaSize(&sg->roster) - 1; i >= 0; --i) {
        const SupergroupMemberInfo* m = sg->roster[i];
        if (m && m->dbId == dbId) return m;
    }
    return nullptr;
}

// The range check keeps the array index and the shift valid. It also turns bit -1 into false, so
// callers that accept -1 as "any" must handle it before calling.
bool rankBit(const Supergroup* sg, int rank, int bit) {
    if (rank < 0 || rank >= kSupergroupRanks || bit < 0 || bit >= 32) return false;
    return (sg->ranks[rank].permissions >> bit) & 1u;
}

// Releases everything the record owns except the roster, which sgroup_Destroy frees itself. It
// also serves as the callback installed by sgroup_InstallContentsFree.
void freeContents(Supergroup* sg) {
    const EntLookRuleServices& rules = entLookRules();
    for (int i = 0; i < eaSize(&sg->tokens); ++i) {
        if (!sg->tokens[i]) continue;
        // Tokens go back through the rules service when it offers a destroy call; otherwise they
        // are treated as malloc memory.
        if (VTR_HOOK_INSTALLED(rules, rewardTokenDestroy)) rules.rewardTokenDestroy(sg->tokens[i]);
        else std::free(sg->tokens[i]);
    }
    eaDestroy(&sg->tokens);
    for (int i = 0; i < eaSize(&sg->recipeItems); ++i) recipeInvItem_Free(sg->recipeItems[i]);
    eaDestroy(&sg->recipeItems);
    sgSpecialItems_Clear(sg);
    eaDestroy(&sg->specialItems);
    eaiDestroy(&sg->badges);
    if (sg->taskStatus && VTR_HOOK_INSTALLED(entLookUi(), taskStatusFree)) entLookUi().taskStatusFree(sg->taskStatus);
    // Cleared so that a second pass over the same record does not free the task status again.
    sg->taskStatus = nullptr;
}

// Leaves a null slot instead of closing the gap, so other entries keep their positions and
// addRecipe can reuse the hole. That is why loops over recipeItems must test for null. The scan
// goes on after a match and so removes duplicates too.
void removeRecipe(Supergroup* sg, const DetailRecipe* recipe) {
    for (int i = 0; i < eaSize(&sg->recipeItems); ++i) {
        RecipeInvItem* item = sg->recipeItems[i];
        if (item && item->recipe == recipe) {
            recipeInvItem_Free(item);
            sg->recipeItems[i] = nullptr;
        }
    }
}

// Takes the first slot that is null or holds an item without a recipe, and grows the list only
// when there is none: adding C to [A, null, B] gives [A, C, B]. It does not look for an existing
// entry, so callers check with sgroup_FindRecipe first.
void addRecipe(Supergroup* sg, const DetailRecipe* recipe, int count) {
    for (int i = 0; i < eaSize(&sg->recipeItems); ++i) {
        // A reference to the slot, so that a newly created item is stored in the list itself.
        RecipeInvItem*& item = sg->recipeItems[i];
        if (!item) item = recipeInvItem_Create();
        if (item && !item->recipe) {
            item->recipe = recipe;
            item->count = count;
            return;
        }
    }
    RecipeInvItem* item = recipeInvItem_Create();
    item->recipe = recipe;
    item->count = count;
    eaPush(&sg->recipeItems, item);
}

// ---- The evaluator words

Supergroup* boundSupergroup(EvalContext* context) {
    // A supergroup bound directly in the context wins over the one of the bound entity. The result
    // is null when neither is there, and each word must cope with that.
    void* sg = nullptr;
    if (evalGetPointerVar(context, "Supergroup", &sg) && sg) return static_cast<Supergroup*>(sg);
    void* e = nullptr;
    if (evalGetPointerVar(context, "Entity", &e) && e) return static_cast<Entity*>(e)->supergroup;
    return nullptr;
}

Entity* boundEntity(EvalContext* context) {
    void* e = nullptr;
    return evalGetPointerVar(context, "Entity", &e) ? static_cast<Entity*>(e) : nullptr;
}

// Each path pushes exactly one result, even with no supergroup or an unknown field, because the
// evaluator expects one value back. "type" pushes a string, the others a number.
void sgField(EvalContext* context) {
    const char* field = evalPopString(context);
    const Supergroup* sg = boundSupergroup(context);
    if (!sg || !field) {
        evalPushInt(context, 0);
    } else if (nocase::equal(field, "influence")) {
        evalPushInt(context, sg->influence);
    } else if (nocase::equal(field, "prestige")) {
        evalPushInt(context, sg->prestige);
    } else if (nocase::equal(field, "type")) {
        // Any type other than villain reads as "hero".
        evalPushString(context, sg->type == kSupergroupTypeVillain ? "villain" : "hero");
    } else {
        evalPushInt(context, 0);
    }
}

bool badgeInRange(const Supergroup* sg, int index) {
    const EntLookRuleServices& rules = entLookRules();
    // Without the service the maximum is -1, which no index can satisfy, so every badge counts as
    // out of range. The maximum is inclusive, while the size of the list is not.
    const int max = VTR_HOOK_INSTALLED(rules, badgeMaxIndex) ? rules.badgeMaxIndex() : -1;
    return index >= 0 && index <= max && index < eaSize(&sg->badges);
}

void sgBadgeOwned(EvalContext* context) {
    const char* name = evalPopString(context);
    const Supergroup* sg = boundSupergroup(context);
    const EntLookRuleServices& rules = entLookRules();
    int owned = 0;
    // A missing supergroup, name or service makes n 0, so the loop is skipped and the word answers
    // 0.
    const int n = sg && name && VTR_HOOK_INSTALLED(rules, badgeCount) && VTR_HOOK_INSTALLED(rules, badgeAt) ? rules.badgeCount() : 0;
    for (int i = 0; i < n; ++i) {
        int index = -1;
        bool counts = false;
        const char* badge = nullptr;
        if (!rules.badgeAt(i, &index, &counts, &badge) || !badge || !nocase::equal(badge, name)) continue;
        // The owned flag is the top bit of the stored value, so the test is made on the unsigned
        // form. The first badge with a matching name settles the answer, even if it is not owned.
        owned = badgeInRange(sg, index) && (uint32_t(sg->badges[index]) & kSgBadgeOwned) ? 1 : 0;
        break;
    }
    evalPushInt(context, owned);
}

void sgBadgeCount(EvalContext* context) {
    const Supergroup* sg = boundSupergroup(context);
    const EntLookRuleServices& rules = entLookRules();
    int count = 0;
    const int n = sg && VTR_HOOK_INSTALLED(rules, badgeCount) && VTR_HOOK_INSTALLED(rules, badgeAt) ? rules.badgeCount() : 0;
    for (int i = 0; i < n; ++i) {
        int index = -1;
        bool counts = false;
        const char* badge = nullptr;
        // Badges that the service marks as not counting are left out, although sg.BadgeOwned? can
        // still report them as owned.
        if (rules.badgeAt(i, &index, &counts, &badge) && counts && badgeInRange(sg, index) &&
            (uint32_t(sg->badges[index]) & kSgBadgeOwned))
            ++count;
    }
    evalPushInt(context, count);
}

RewardToken* sgToken(EvalContext* context, const char* name) {
    const Supergroup* sg = boundSupergroup(context);
    const EntLookRuleServices& rules = entLookRules();
    return sg && name && VTR_HOOK_INSTALLED(rules, rewardTokenFind) ? rules.rewardTokenFind(sg->tokens, name) : nullptr;
}

void sgTokenOwned(EvalContext* context) {
    const char* name = evalPopString(context);
    evalPushInt(context, sgToken(context, name) ? 1 : 0);
}

// A token with value 0 and a token that is absent both give 0; sg.TokenOwned? tells them apart.
void sgTokenVal(EvalContext* context) {
    const char* name = evalPopString(context);
    const RewardToken* token = sgToken(context, name);
    const EntLookRuleServices& rules = entLookRules();
    evalPushInt(context, token && VTR_HOOK_INSTALLED(rules, rewardTokenValue) ? rules.rewardTokenValue(token) : 0);
}

void sgRecipeOwned(EvalContext* context) {
    const char* name = evalPopString(context);
    Supergroup* sg = boundSupergroup(context);
    const DetailRecipe* recipe = sg && name && VTR_HOOK_INSTALLED(entLookRules(), recipeFind) ? entLookRules().recipeFind(name) : nullptr;
    const RecipeInvItem* item = recipe ? sgroup_FindRecipe(sg, recipe) : nullptr;
    // Pushes the count and not just 0 or 1. An unlimited recipe gives -1, so a test for "not 0"
    // sees it as owned while a test for "above 0" does not.
    evalPushInt(context, item ? item->count : 0);
}

// Needs the bound entity, since the answer depends on that member's rank. A context that binds
// only "Supergroup" gets 0.
void sgHasPermission(EvalContext* context) {
    const char* name = evalPopString(context);
    evalPushInt(context, name && sgroup_HasPermissionByName(boundEntity(context), name) ? 1 : 0);
}

// A null item or a missing service gives type 0, which differs from kSgItemOfPower, so such an
// item takes up no mount.
int itemType(const void* item) { return item && VTR_HOOK_INSTALLED(entLookRules(), itemType) ? entLookRules().itemType(item) : 0; }

void sgEmptyIoPMounts(EvalContext* context) {
    const Supergroup* sg = boundSupergroup(context);
    if (!sg) {
        evalPushInt(context, 0);
        return;
    }
    int used = 0;
    for (int i = 0; i < eaSize(&sg->specialItems); ++i) {
        const auto* special = static_cast<const SgSpecialItem*>(sg->specialItems[i]);
        if (special && itemType(special->item) == kSgItemOfPower) ++used;
    }
    // Each owned item of power takes one mount: with 6 mounts and 2 such items the word gives 4.
    evalPushInt(context, sg->itemOfPowerMounts - used);
}

void sgHasIoP(EvalContext* context) {
    const char* name = evalPopString(context);
    const Supergroup* sg = boundSupergroup(context);
    int found = 0;
    // The supergroup and name are tested in the loop condition, so without either the loop does
    // not run and 0 is pushed.
    for (int i = 0; sg && name && i < eaSize(&sg->specialItems) && !found; ++i) {
        const auto* special = static_cast<const SgSpecialItem*>(sg->specialItems[i]);
        const char* itemName = special && VTR_HOOK_INSTALLED(entLookRules(), itemName) ? entLookRules().itemName(special->item) : nullptr;
        if (itemName && nocase::equal(itemName, name)) found = 1;
    }
    evalPushInt(context, found);
}

// The challenge rules are the map server's: the words only parse here.
void tfWithArgument(EvalContext* context) {
    void* e = nullptr;
    evalGetPointerVar(context, "entity", &e);
    evalPopTruth(context);  // a word or a number: only dropped
    evalPushInt(context, 0);
}

// Pops nothing, because these words are registered without an argument; a pop here would take a
// value that belongs to the rest of the expression.
void tfWithoutArgument(EvalContext* context) {
    void* e = nullptr;
    evalGetPointerVar(context, "entity", &e);
    evalPushInt(context, 0);
}

}  // namespace

// The row position is the permission's bit: sgroup_HasPermissionByName passes the row index
// straight on as the bit. Moving or inserting a row would change what the stored rank bits, the
// default ranks and kSgOtherSideMask mean. The mask 0x4001 selects rows 0 and 14.
const SgPermission kSgPermissions[kSgPermissionCount] = {
    {"AllianceChatStr", 1, 1},
    {"DescriptStr", 1, 2},
    {"MottoStr", 1, 3},
    {"PromoteStr", 1, 4},
    {"DemoteStr", 1, 5},
    {"KickStr", 1, 6},
    {"InviteStr", 1, 7},
    {"TithingStr", 0, 8},
    {"RaidScheduleStr", 1, 9},
    {"MOTDStr", 1, 10},
    {"AllianceStr", 1, 11},
    {"AutoDemoteStr", 1, 12},
    {"BaseArchStr", 1, 13},
    {"RanksStr", 1, 14},
    {"PermissionPayRentStr", 1, 15},
    {"SGMissionStr", 0, 16},
    {"SGPermissionCanSetBaseEntryPermissions", 1, 17},
    {"SGPermArenaStr", 1, 18},
    {"SGEditCostume", 1, 19},
    {"SgPermissionBaseStorageCanTakeFrom", 0, 20},
    {"SgPermissionBaseStorageCanAddTo", 0, 21},
    {"SgPermissionAllowedToSpendRaidPoints", 1, 22},
};

Supergroup* sgroup_Create() { return supergroupCreate(); }

SupergroupStats* sgroupStats_Create() { return sgStatsCreate(); }
void sgroupStats_Free(SupergroupStats* stats) { sgStatsDestroy(stats); }
SupergroupMemberInfo* sgroupMemberInfo_Create() { return sgMemberInfoCreate(); }
void sgroupMemberInfo_Free(SupergroupMemberInfo* member) { sgMemberInfoDestroy(member); }

// Copies the entity's group fields into a temporary, lets the reader update it and copies them
// back, so whatever the reader leaves alone keeps its old value. Without sgStats or pl the
// matching part of the result is dropped. e must not be null.
void sgroup_ReceiveStats(Packet* packet, Entity* e) {
    PlayerGroups g{};
    g.supergroupId = e->supergroupId;
    g.supergroup = e->supergroup;
    g.memberStats = e->sgMemberList;
    if (e->sgStats) g.ownStats = *e->sgStats;
    if (e->pl) g.supergroupMode = e->pl->sgMode;
    receiveSupergroup(packet, &g);
    e->supergroupId = g.supergroupId;
    e->supergroup = g.supergroup;
    e->sgMemberList = g.memberStats;
    if (e->sgStats) *e->sgStats = g.ownStats;
    if (e->pl) e->pl->sgMode = g.supergroupMode;
}

void sgroup_Destroy(Supergroup* sg) {
    if (!sg) return;
    freeContents(sg);
    for (int i = 0; i < eaSize(&sg->roster); ++i) sgroupMemberInfo_Free(sg->roster[i]);
    eaDestroy(&sg->roster);
    // Runs last, since it wipes the pointers the steps above need. It also clears the rank
    // permissions and every other plain field.
    std::memset(sg, 0, sizeof *sg);
}

// The contents go first, because nothing could reach them once the record has been handed to
// supergroupDestroy.
void sgroup_Free(Supergroup* sg) {
    if (!sg) return;
    freeContents(sg);
    supergroupDestroy(sg);
}

void sgroup_InstallContentsFree() { supergroupSetContentsFree(&freeContents); }

// addRecipe relies on a new item having a null recipe, so the record must come back cleared from
// the pool.
RecipeInvItem* recipeInvItem_Create() { return static_cast<RecipeInvItem*>(mpAlloc(recipePool())); }

void recipeInvItem_Free(RecipeInvItem* item) {
    if (item) mpFree(recipePool(), item);
}

// Frees the entries but not the item definitions they point to, and keeps the emptied list for
// reuse. Entries must therefore come from malloc or its relatives.
void sgSpecialItems_Clear(Supergroup* sg) {
    for (int i = 0; i < eaSize(&sg->specialItems); ++i) std::free(sg->specialItems[i]);
    eaSetSize(&sg->specialItems, 0);
}

bool sgroup_IsMember(const Entity* e) { return e && e->supergroupId != 0 && e->supergroup; }

// An entity without player data is never on the other side.
bool sgroup_IsOtherSide(const Entity* e) {
    return sgroup_IsMember(e) && e->pl && e->supergroup->type != e->pl->playerType;
}

// The order of the tests matters. A nonzero access level or bit -1 passes any member before the
// roster is consulted, and a rank of kSgRankAll or more passes before the side is compared, so the
// other-side limit touches lower ranks only.
bool sgroup_HasPermission(const Entity* e, int bit) {
    if (!sgroup_IsMember(e)) return false;
    if (e->accessLevel != 0 || bit == -1) return true;
    const Supergroup* sg = e->supergroup;
    const SupergroupMemberInfo* member = findMember(sg, e->dbId);
    if (!member) return false;
    if (member->rank >= kSgRankAll) return true;
    const bool granted = rankBit(sg, member->rank, bit);
    // On the other side a granted bit must also be in the mask: a rank holding bits 0 and 8 keeps
    // bit 0 but is refused bit 8.
    if (sgroup_IsOtherSide(e)) return granted && bit >= 0 && bit < 32 && ((kSgOtherSideMask >> bit) & 1u);
    return granted;
}

bool sgroup_HasPermissionByName(const Entity* e, const char* name) {
    if (!name) return false;
    for (int i = 0; i < kSgPermissionCount; ++i)
        if (nocase::equal(kSgPermissions[i].name, name)) return sgroup_HasPermission(e, i);
    return false;
}

// Reads the stored bits alone. Unlike sgroup_HasPermission it has no shortcut for high ranks, and
// bit -1 is true even for a null supergroup.
bool sgroup_RankHasPermission(const Supergroup* sg, int rank, int bit) {
    if (bit == -1) return true;
    return sg && rankBit(sg, rank, bit);
}

// The low half of rankBits holds one adding bit per rank and the high half one taking bit. For
// rank 2 the value is shifted by 2, so taking tests the original bit 18 and adding bit 2. An
// amount of 0 counts as adding, and ranks above 4 pass without looking at the bits.
bool sgroup_HasStoragePermission(uint32_t rankBits, const Entity* e, int amount) {
    if (!sgroup_IsMember(e)) return false;
    if (e->accessLevel != 0) return true;
    const SupergroupMemberInfo* member = findMember(e->supergroup, e->dbId);
    if (member && member->rank > 4) return true;
    if (member && member->rank >= 0) rankBits >>= member->rank;
    return amount < 0 ? (rankBits >> kStorageTakeBit) & 1u : rankBits & 1u;
}

// The first loop overwrites all earlier permissions, then each line adds bits from a higher rank
// upward. The results are 0x1 for rank 0, 0x7 for rank 1, 0x7F for rank 2 and 0x24037F for ranks 3
// and 4.
void sgroup_SetDefaultRankPermissions(Supergroup* sg) {
    if (!sg) return;
    for (int r = 0; r < kSupergroupRanks; ++r) sg->ranks[r].permissions = r >= kSgRankAll ? kAllPermissions : 0;
    for (int r = 0; r <= 4; ++r) sg->ranks[r].permissions |= 1u << 0;
    for (int r = 1; r <= 4; ++r) sg->ranks[r].permissions |= (1u << 1) | (1u << 2);
    for (int r = 2; r <= 4; ++r) sg->ranks[r].permissions |= (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6);
    for (int r = 3; r <= 4; ++r) sg->ranks[r].permissions |= (1u << 8) | (1u << 9) | (1u << 18) | (1u << 21);
}

// Recipes are matched by pointer, not by name. The returned item still belongs to the supergroup
// and becomes invalid once its entry is removed.
RecipeInvItem* sgroup_FindRecipe(Supergroup* sg, const DetailRecipe* recipe) {
    if (!sg || !recipe) return nullptr;
    for (int i = eaSize(&sg->recipeItems) - 1; i >= 0; --i)
        if (sg->recipeItems[i] && sg->recipeItems[i]->recipe == recipe) return sg->recipeItems[i];
    return nullptr;
}

void sgroup_SetRecipeCount(int count, const DetailRecipe* recipe, Supergroup* sg, bool unlimited) {
    if (!sg || !recipe) return;
    if (RecipeInvItem* item = sgroup_FindRecipe(sg, recipe)) {
        // unlimited is tested before the count, so an unlimited recipe sent with count 0 is kept
        // and not removed.
        if (unlimited) item->count = -1;
        else if (count == 0) removeRecipe(sg, recipe);
        else item->count = count;
        return;
    }
    // An unlimited recipe arrives with the count -1 and is owned all the same.
    if (count > 0 || unlimited) addRecipe(sg, recipe, unlimited ? -1 : count);
}

void sgroup_AddRecipeCount(const DetailRecipe* recipe, int delta, Supergroup* sg, bool unlimited) {
    if (!sg || !recipe) return;
    if (RecipeInvItem* item = sgroup_FindRecipe(sg, recipe)) {
        // Must come before the addition: -1 plus a delta of 1 would be 0 and would delete an
        // unlimited recipe.
        if (item->count == -1) return;
        if (unlimited) {
            item->count = -1;
            return;
        }
        // From a count of 3, a delta of -2 leaves 1, while -3 or -5 removes the entry. The item is
        // freed by the removal and must not be used after it.
        item->count += delta;
        // Below 0 would read as unlimited: a count that runs out removes the entry.
        if (item->count <= 0) removeRecipe(sg, recipe);
        return;
    }
    if (delta >= 1) addRecipe(sg, recipe, unlimited ? -1 : delta);
}

// The first number matches how many values the function pops and the second the one it pushes;
// both must change with the function. Three of the names share sgBadgeOwned and so give the same
// answer.
void sgeval_RegisterOperators(EvalContext* context) {
    evalAddFunction(context, "sgrp>", sgField, 1, 1, 0);
    evalAddFunction(context, "sg.Owns?", sgBadgeOwned, 1, 1, 0);
    evalAddFunction(context, "sg.Owned?", sgBadgeOwned, 1, 1, 0);
    evalAddFunction(context, "sg.BadgeOwned?", sgBadgeOwned, 1, 1, 0);
    evalAddFunction(context, "sg.BadgeCount", sgBadgeCount, 0, 1, 0);
    evalAddFunction(context, "sg.TokenOwned?", sgTokenOwned, 1, 1, 0);
    evalAddFunction(context, "sg.TokenVal", sgTokenVal, 1, 1, 0);
    evalAddFunction(context, "sg.RecipeOwned?", sgRecipeOwned, 1, 1, 0);
    evalAddFunction(context, "sg.HasPermission?", sgHasPermission, 1, 1, 0);
    evalAddFunction(context, "sg.EmptyIoPMounts", sgEmptyIoPMounts, 0, 1, 0);
    evalAddFunction(context, "sg.HasIoP?", sgHasIoP, 1, 1, 0);
}

// Words that take an argument use tfWithArgument and the rest tfWithoutArgument. A word moved
// between the two groups needs its first number changed as well.
void tfeval_RegisterOperators(EvalContext* context) {
    evalAddFunction(context, "TFChallenge.maxDefeats", tfWithArgument, 1, 1, 0);
    evalAddFunction(context, "TFChallenge.timeLimit", tfWithArgument, 1, 1, 0);
    evalAddFunction(context, "TFChallenge.disabledPowers", tfWithArgument, 1, 1, 0);
    evalAddFunction(context, "TFChallenge.noEnhancements", tfWithoutArgument, 0, 1, 0);
    evalAddFunction(context, "TFChallenge.buffedEnemies", tfWithoutArgument, 0, 1, 0);
    evalAddFunction(context, "TFChallenge.debuffedGroup", tfWithoutArgument, 0, 1, 0);
    evalAddFunction(context, "TFChallenge.noInspirations", tfWithoutArgument, 0, 1, 0);
}
