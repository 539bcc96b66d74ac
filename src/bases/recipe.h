// Detail recipes: the ".recipe" set (every file under "defs", or its "baserecipes.bin" cache),
// its indexes by name, id, tab, enhancement and level, base name and salvage; the recipe
// evaluator; the recipes a workshop or a character offers; the crafting check; and whether an
// enhancement may be traded. The record itself is the economy's DetailRecipe.
#pragma once

#include <cstdint>

#include "economy/recipedef.h"
#include "file/parsetable.h"

struct BasePower;
struct Character;
struct Entity;
struct EvalContext;
struct GenericInvItem;
struct RoomDetail;

struct DetailRecipeSet {
    DetailRecipe** ppRecipes;
};

extern const ParseTableRow ParseDetailRecipe[];
extern const ParseTableRow ParseDetailRecipeSet[];
extern DetailRecipeSet g_DetailRecipeSet;

inline constexpr char kRecipeBin[] = "baserecipes.bin";
inline constexpr char kRecipeSharedName[] = "SM_BaseDetailRecipes";
inline constexpr char kRecipeCouponSalvage[] = "S_InventionDiscountCoupon";
inline constexpr double kRecipeCouponRate = 0.75;
// The workshop every character counts as standing at.
inline constexpr char kIncarnateWorktable[] = "Worktable_Incarnate";
// No permission of its own guards spending prestige: the raid-points permission does.
inline constexpr char kSpendRaidPointsPermission[] = "SgPermissionAllowedToSpendRaidPoints";

// Loads the set from its bin (fromText: from the ".recipe" text files) and builds the indexes.
// False on a failed load, a repeated name or a level that differs from its name's.
bool detailRecipesLoad(bool fromText = false);
void detailRecipesClear();
// The steps after a load, for the loader and for tests of parsed text.
bool detailRecipesIndex(DetailRecipeSet* set);

const DetailRecipe* detailRecipeFind(const char* name);
const DetailRecipe* detailRecipeFindById(int id);
const DetailRecipe* recipeFindByNameLevel(const char* enhancementName, int level);
const DetailRecipe* recipeFindByLinkLevel(const char* name, int level);
int recipeMinLevel(const char* baseName);  // -1 when none
int recipeMaxLevel(const char* baseName);
bool recipeHasBaseName(const char* baseName);
// The recipes of a tab (an EArray), or none.
const DetailRecipe* const* recipesForTab(const char* tabName);
// The Drop recipes using a salvage item of kind 1 (an EArray), or none.
const DetailRecipe* const* recipesForSalvage(const char* salvageName);

// The recipe evaluator (made on first use): the requires vocabulary, "auto>", "recipe>" and
// "detail>".
EvalContext* recipeEvaluator();
// True without words; otherwise the words run with the entity, the item and the recipe bound.
bool recipeEvalRequires(const DetailRecipe* recipe, Entity* e, const RoomDetail* item, const char* const* words);

// What the player record says of workshops and raids, which the map server sends.
struct RecipePlayerState {
    bool anyWorkshop;     // every item counts as a workshop
    int recipeOverride;   // non-zero: every recipe is offered
};
RecipePlayerState& recipePlayerState();

bool detailRecipeWorkshopMatches(const Entity* e, const RoomDetail* item);
// A new EArray, which the caller frees, of the recipes offered (from the last to the first).
const DetailRecipe** detailRecipesForWorkshop(Entity* e, const RoomDetail* item, const char* workshopName);

// mode 0 reports a recharging power component on chat; mode below 0 skips the room check.
// components (may be null) receives the salvage records of the components, none for a missing one.
bool detailRecipeCanCraft(const Character* c, const DetailRecipe* recipe, const GenericInvItem*** components,
                          bool ownedOnly, bool withCoupon, int mode);
// The influence the recipe costs now (with the coupon: three quarters, truncated); 0 without a cost.
int64_t detailRecipeCost(const Character* c, const DetailRecipe* recipe, bool withCoupon);

bool boostIsTradeable(const BasePower* power, int level);
