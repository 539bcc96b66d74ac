// The client's checks before it asks the map server to craft a supergroup-base detail recipe
// or to buy a recipe; the server decides.
#pragma once

struct Character;
struct DetailRecipe;

// Workshop requests made from the console craft this many.
inline constexpr int kRecipeConsoleCraftCount = 255;

// The recipe dictionary, the base rules and the character's recipe inventory (installed by their
// owners). Neutral: no recipe, nothing craftable, an unlimited empty inventory, no limit.
struct RecipeHooks {
    const DetailRecipe* (*find)(const char* name) = nullptr;
    bool (*canCraft)(const DetailRecipe* recipe, const Character* c) = nullptr;
    int (*inventoryCapacity)(const Character* c) = nullptr;  // negative: unlimited
    int (*inventoryCount)(const Character* c) = nullptr;
    int (*heldCount)(const Character* c, const DetailRecipe* recipe) = nullptr;
    int (*limit)(const DetailRecipe* recipe) = nullptr;  // 0: no limit
};
void recipeSetHooks(const RecipeHooks& hooks);
const RecipeHooks& recipeHooks();

// Sends CLIENTINP_WORKSHOP_CREATE (recipe name, count, option) when the recipe exists and the
// character may craft it.
bool workshopCraftRecipe(const char* name, const Character* c, int count, int option);
// Sends CLIENTINP_BUY_RECIPE (recipe name) unless the inventory is full or the recipe's limit
// is reached.
bool recipeBuy(const Character* c, const char* name);
