// How every window presents an invention recipe: the need/have table of its components, the
// rarity-coloured title row of the recipe window, the icon with its tooltip, the cached
// translated names, the workshop order and the recipe drag.
#pragma once

#include <cstdint>

#include "core/stuffbuff.h"

struct AtlasTex;
struct Character;
struct DetailRecipe;
struct GenericInvItem;
struct SMFBlock;
struct uiEnhancement;

inline constexpr int kTrayObjRecipe = 12;
inline constexpr float kRecipeIconSize = 60;

// One recipe row of the recipe window.
struct RecipeRowText {
    SMFBlock* block;
    int held;
    const DetailRecipe* recipe;
    StuffBuff title;
    float iconBox[4];
    AtlasTex* hoverIcon;
    bool dirty;
    bool craftable;
    uiEnhancement* enhancement;
    float height;
};

// The recipe window's rows, one per recipe name, kept between rebuilds of its tree.
struct RecipeRowTable;
RecipeRowTable* recipeRowTableCreate();
void recipeRowTableDestroy(RecipeRowTable* table);
// The recipe's row, made (dirty) on first use; none for a recipe without a name.
RecipeRowText* recipeRowGet(RecipeRowTable* table, const DetailRecipe* recipe);
int recipeRowCount(const RecipeRowTable* table);
void recipeRowFree(RecipeRowText* row);

// Appends the need/have table; held has one entry per salvage component (the character's
// slot of it, or null).
void recipeBuildTooltip(const DetailRecipe* recipe, const Character* c, const GenericInvItem* const* held,
                        StuffBuff* buffer, const char* have, const char* lack);
// The craft check's held items, then the table.
void recipeAppendComponents(const DetailRecipe* recipe, const Character* c, StuffBuff* buffer, const char* have,
                            const char* lack);
// The rarity's font tag at the scale, or null for a rarity without one.
const char* recipeRarityFont(int rarity, bool craftable);
// Rebuilds the row's title, its held count and craftable flag; clears dirty.
void recipeBuildRowText(RecipeRowText* row, const Character* c, bool showDetails, float scale);
// The tooltip text of a recipe icon.
void recipeIconTooltipText(const DetailRecipe* recipe, const Character* c, StuffBuff* buffer);
// Draws the icon, its top-left corner at x, y. An enhancement recipe's record is kept as the
// single hover record while hovered (keepHover: kept regardless) and answered; else freed.
uiEnhancement* drawRecipeIcon(bool showTooltip, const DetailRecipe* recipe, int level, float x, float y, float z,
                              float scale, int window, bool keepHover);
// The hover record, and its release when the window closes.
uiEnhancement* recipeHoverRecord();
void recipeHoverFree();
// Cached translations (kept for sorting).
const char* recipeDisplayName(const DetailRecipe* recipe);
const char* recipeTabName(const DetailRecipe* recipe);
// Memorized first, then Drop, then Workshop; untabbed first, tab names without case, then id.
int recipeCompareForWorkshop(const DetailRecipe* a, const DetailRecipe* b);
// Starts dragging the recipe as a tray object of kind 12 (trade, gift, auction, store drops).
void recipeStartDrag(AtlasTex* icon, const DetailRecipe* recipe, AtlasTex* hover, float scale);
