// What chat and social need of the subsystems above them: the recipe list of the bases and
// auction data, and the info window of the economy windows. Each member answers nothing (no
// recipes, nothing shown) until its owner installs it.
#pragma once

struct BasePower;
struct DetailRecipe;
struct Salvage;

struct SocialRecipeHooks {
    int (*recipeCount)() = nullptr;
    const DetailRecipe* (*recipeAt)(int index) = nullptr;
    const char* (*recipeName)(const DetailRecipe* recipe) = nullptr;
    const char* (*recipeDisplayName)(const DetailRecipe* recipe) = nullptr;  // a message key
    int (*recipeLevel)(const DetailRecipe* recipe) = nullptr;
};
void socialSetRecipeHooks(const SocialRecipeHooks& hooks);
const SocialRecipeHooks& socialRecipeHooks();

struct SocialInfoHooks {
    void (*showPower)(const BasePower* power) = nullptr;
    void (*showEnhancement)(const BasePower* power, int levelIndex) = nullptr;
    void (*showRecipe)(const DetailRecipe* recipe) = nullptr;
    void (*showSalvage)(const Salvage* salvage) = nullptr;
};
void socialSetInfoHooks(const SocialInfoHooks& hooks);
const SocialInfoHooks& socialInfoHooks();
