// The recipes' members of the costume requests' and the chat links' tables, which the bases do
// not build on: the recipe look-up, the craft check and the inventory counts the workshop and
// buy requests read, and the recipe list, names and levels the text links show. The start-up
// registrar of the arena wiring calls this beside the arena's own.
#pragma once

#include "bases/recipe.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "core/earray.h"
#include "costume/reciperequest.h"
#include "social/socialhooks.h"

inline void recipeWireUpperTables() {
    RecipeHooks requests = recipeHooks();
    requests.find = &detailRecipeFind;
    requests.canCraft = [](const DetailRecipe* r, const Character* c) {
        return detailRecipeCanCraft(c, r, nullptr, false, false, 1);
    };
    requests.inventoryCapacity = [](const Character* c) { return character_InventoryCapacity(c, kInventoryType_Recipe); };
    requests.inventoryCount = [](const Character* c) { return c ? c->recipeUsed : 0; };
    requests.heldCount = [](const Character* c, const DetailRecipe* r) { return character_RecipeCount(c, r); };
    requests.limit = [](const DetailRecipe* r) { return r ? r->maxInvAmount : 0; };
    recipeSetHooks(requests);

    SocialRecipeHooks social = socialRecipeHooks();
    social.recipeCount = [] { return eaSize(&g_DetailRecipeSet.ppRecipes); };
    social.recipeAt = [](int i) -> const DetailRecipe* {
        return i >= 0 && i < eaSize(&g_DetailRecipeSet.ppRecipes) ? g_DetailRecipeSet.ppRecipes[i] : nullptr;
    };
    social.recipeName = [](const DetailRecipe* r) { return r ? r->pchName : nullptr; };
    social.recipeDisplayName = [](const DetailRecipe* r) { return r ? r->pchDisplayName : nullptr; };
    social.recipeLevel = [](const DetailRecipe* r) { return r ? r->level : 0; };
    socialSetRecipeHooks(social);
}
