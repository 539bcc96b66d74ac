// Fuzzes the detail recipe files read as text or from the binary image "baserecipes.bin" holds,
// the indexes built after the load, and the look-ups, offers, crafting checks and auction
// catalogue over what was read (no salvage, items or powers are defined, so every reference is
// left unresolved).
//
// The first byte picks the form (bit 0: the binary image, else text); the rest is the file.
#include <cstddef>
#include <cstdint>

#include "bases/auccatalog.h"
#include "bases/recipe.h"
#include "character/character.h"
#include "character/chareval.h"
#include "core/earray.h"
#include "fuzzrecord.h"
#include "fuzzutil.h"

namespace {
volatile int g_sink;
const bool kEvaluator = (chareval_Init(), true);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool binary = data[0] & 1;
    detailRecipesClear();
    fuzz::readRecord(ParseDetailRecipeSet, binary, data + 1, size - 1, &g_DetailRecipeSet);
    g_sink = detailRecipesIndex(&g_DetailRecipeSet);
    Character c{};
    for (int i = 0; i < eaSize(&g_DetailRecipeSet.ppRecipes); ++i) {
        const DetailRecipe* r = g_DetailRecipeSet.ppRecipes[i];
        if (!r) continue;
        const DetailRecipe* found = detailRecipeFind(r->pchName);
        fuzz::check(!r->pchName || !*r->pchName || found != nullptr);
        fuzz::check(detailRecipeFindById(r->id) != nullptr);
        g_sink = recipeMinLevel(r->pchName) + recipeMaxLevel(r->pchName) + recipeHasBaseName(r->pchName);
        g_sink = recipeFindByNameLevel(r->pchEnhancementReward, r->level) != nullptr;
        g_sink = recipesForTab(r->pchDisplayTabName) != nullptr;
        g_sink = detailRecipeCanCraft(&c, r, nullptr, true, true, 1);
    }
    const DetailRecipe** offered = detailRecipesForWorkshop(nullptr, nullptr, kIncarnateWorktable);
    eaDestroy(&offered);
    AuctionItem* const* catalogue = auctionCatalogGet();
    for (int i = 0; i < eaSize(&catalogue); ++i) {
        fuzz::check(catalogue[i]->index == i);
        g_sink = auctionItemIsAvailable(catalogue[i]);
    }
    auctionCatalogFree();
    detailRecipesClear();
    return 0;
}
