// The crafting windows through the program's installs: their draw functions, the inventory
// code's change hook reaching the recipe window and the incarnate tree, the recipe window's
// coupon and station answers, and its filters kept in the front end's options.
#include <gtest/gtest.h>

#include "character/character.h"
#include "character/charlinks.h"
#include "character/genericinv.h"
#include "character/invention.h"
#include "core/earray.h"
#include "economy/conceptinv.h"
#include "economy/econhooks.h"
#include "economy/incarnatewin.h"
#include "economy/inventwin.h"
#include "economy/invtypes.h"
#include "economy/recipedef.h"
#include "economy/recipewin.h"
#include "entity/entcharnet.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "frontend/useroptions.h"
#include "program.h"
#include "ui/uiwindows.h"

namespace {

using namespace clienttest;

class CraftWiring : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        me_ = enterGame(server);
        ASSERT_NE(me_, nullptr);
        recipeWindowResetForTests();
        incarnateWindowResetForTests();
    }
    void TearDown() override {
        recipeWindowResetForTests();
        incarnateWindowResetForTests();
        leave();
        Program::TearDown();
    }
    maptest::MapServer server;
    Entity* me_ = nullptr;
};

TEST_F(CraftWiring, TheWindowsDrawThroughTheirRoutinesAndHearOfInventoryChanges) {
    windowInitAll(true);
    const struct {
        int id;
        WindowDrawFn draw;
    } cases[] = {{kRecipeWindow, &recipesWindow},
                 {kIncarnateWindow, &incarnateWindow},
                 {kWindowConceptInv, &conceptInventoryWindow},
                 {kWindowInvent, &inventWindow}};
    for (const auto& c : cases)
        EXPECT_EQ(windowState(c.id)->drawFunction, c.draw) << c.id;

    // A recipe slot set by the inventory code: the recipe window rebuilds, the tree lays out.
    Character* c = charEntCharacter(me_);
    ASSERT_NE(c, nullptr);
    DetailRecipe recipe{};
    recipe.id = 7;
    recipe.pchName = "Veraviri_Recipe";
    recipeClearFirstFrame();
    ASSERT_FALSE(recipeWindowRefreshPending());
    ASSERT_FALSE(incarnateTreeIsStale());
    genericinv_SetItem(0, &c->recipeInv, c, kInventoryType_Recipe, &recipe, 1, "test");
    EXPECT_TRUE(recipeWindowRefreshPending());
    EXPECT_TRUE(incarnateTreeIsStale());
    genericinv_SetItem(0, &c->recipeInv, c, kInventoryType_Recipe, &recipe, 0, "test");
}

TEST_F(CraftWiring, TheRecipeWindowAnswersForItsCouponAndFiltersLandInTheOptions) {
    const EconomyHooks& h = economyHooks();
    ASSERT_NE(h.couponInUse, nullptr);
    ASSERT_NE(h.awayFromStation, nullptr);
    recipeSetCoupon(true);
    EXPECT_TRUE(h.couponInUse());
    recipeSetCoupon(false);
    EXPECT_FALSE(h.couponInUse());
    // Away from a station (the start): the filters are options 51 and 52.
    ASSERT_TRUE(recipeAwayFromStation());
    recipeFilterSave(true, false);
    EXPECT_EQ(optionGet(kOptionRecipeHideMissingParts), 1);
    EXPECT_EQ(optionGet(kOptionRecipeHideUnowned), 0);
    recipeFilterSave(false, true);
    EXPECT_EQ(optionGet(kOptionRecipeHideMissingParts), 0);
    EXPECT_EQ(optionGet(kOptionRecipeHideUnowned), 1);
    recipeFilterSave(false, false);
}

}  // namespace
