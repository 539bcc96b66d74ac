// Supergroups as the entities hold them: the record's life, the rank permissions the windows
// consult, the recipes a supergroup owns, and the supergroup ("sg.") and task-force challenge
// ("TFChallenge.") words of the requires evaluator. The record itself is the one the map
// link's readers fill (protocol/groups.h).
#pragma once

#include <cstdint>

#include "protocol/groups.h"

struct DetailRecipe;
struct Packet;
struct Entity;
struct EvalContext;

inline constexpr int kSgPermissionCount = 22;
inline constexpr int kSgRankAll = 5;  // ranks from here up hold every permission
inline constexpr uint32_t kSgOtherSideMask = 0x4001;  // AllianceChatStr and PermissionPayRentStr
inline constexpr int kSgItemOfPower = 9;
inline constexpr uint32_t kSgBadgeOwned = 0x80000000u;

struct SgPermission {
    const char* name;  // the permission's message key
    int flag;
    int number;  // bit + 1
};
extern const SgPermission kSgPermissions[kSgPermissionCount];

// From the pool "RecipeInvItem".
struct RecipeInvItem {
    const DetailRecipe* recipe;
    int32_t count;  // -1: unlimited
};

// An owned special item: its base item definition and three values.
struct SgSpecialItem {
    const void* item;
    int32_t values[3];
};

Supergroup* sgroup_Create();
// The player's own statistics record and a roster entry, from their pools ("SupergroupStats",
// "SupergroupMemberInfo"), and their return.
SupergroupStats* sgroupStats_Create();
void sgroupStats_Free(SupergroupStats* stats);
SupergroupMemberInfo* sgroupMemberInfo_Create();
void sgroupMemberInfo_Free(SupergroupMemberInfo* member);
// The supergroup block of the own player's update (field 24) into the entity's records.
void sgroup_ReceiveStats(Packet* packet, Entity* e);
// Frees what the record holds (roster, tokens, recipes, special items, badges, task status) and
// zeroes it; the record stays.
void sgroup_Destroy(Supergroup* sg);
void sgroup_Free(Supergroup* sg);
RecipeInvItem* recipeInvItem_Create();
void recipeInvItem_Free(RecipeInvItem* item);
void sgSpecialItems_Clear(Supergroup* sg);

// The entity is a member: its supergroup id is not 0 and it has the record.
bool sgroup_IsMember(const Entity* e);
// bit -1: any permission.
bool sgroup_HasPermission(const Entity* e, int bit);
// The first row of that name (case ignored); a name not in the table: false.
bool sgroup_HasPermissionByName(const Entity* e, const char* name);
bool sgroup_RankHasPermission(const Supergroup* sg, int rank, int bit);
// Bit 16 (taking, amount below 0) or bit 0 (adding) of the rank bits shifted by the rank.
bool sgroup_HasStoragePermission(uint32_t rankBits, const Entity* e, int amount);
void sgroup_SetDefaultRankPermissions(Supergroup* sg);
// A member whose supergroup's side is not the player's own.
bool sgroup_IsOtherSide(const Entity* e);

RecipeInvItem* sgroup_FindRecipe(Supergroup* sg, const DetailRecipe* recipe);
void sgroup_SetRecipeCount(int count, const DetailRecipe* recipe, Supergroup* sg, bool unlimited);
void sgroup_AddRecipeCount(const DetailRecipe* recipe, int delta, Supergroup* sg, bool unlimited);

void sgeval_RegisterOperators(EvalContext* context);
void tfeval_RegisterOperators(EvalContext* context);

// The supergroup record's contents go with it wherever it is freed.
void sgroup_InstallContentsFree();
