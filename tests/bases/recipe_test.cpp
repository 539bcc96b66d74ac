// The recipe set's indexes, the evaluator's item words, the offers at a workshop, the crafting
// check's components, coupon, supergroup currencies and room, and enhancement trading.
#include "recipekit.h"

#include <string>
#include <vector>

#include "character/powerdefs.h"
#include "support/errorcapture.h"
#include "textparser/eval.h"

using recipekit::CraftKit;

namespace {

// Exercises recipes from loading to crafting and trading, against the shared g_DetailRecipeSet.
// Most tests load the kit's recipes first; two parse a recipe of their own into the set and index
// it before looking it up. Tables of cases then vary what is held, who has permission or which
// item is bound, and repeat one check for each row.
class Recipes : public CraftKit {};

TEST_F(Recipes, BaseNameIndexTakesOnlyNamesEndingInTheirLevel) {
    ASSERT_TRUE(loadRecipes());
    // The range spans the recipes sharing a base name: Widget_25 and Widget_40 give 25 and 40.
    // Names match in either case, and a name without levelled recipes gives -1.
    EXPECT_EQ(recipeMinLevel("Widget"), 25);
    EXPECT_EQ(recipeMaxLevel("widget"), 40);
    EXPECT_TRUE(recipeHasBaseName("Widget"));
    EXPECT_FALSE(recipeHasBaseName("Widget_A"));
    EXPECT_EQ(recipeMinLevel("Veraviri"), -1);
    EXPECT_EQ(recipeMaxLevel("Veraviri"), -1);
    EXPECT_EQ(recipeFindByLinkLevel("Widget", 40), detailRecipeFind("Widget_40"));
    // A power's full name finds the recipe for it at that exact level: 25 gives Widget_25, while
    // 26 gives null rather than the nearest.
    EXPECT_EQ(recipeFindByNameLevel("Boosts.Crafted_Veraviri.Veraviri_Lens", 25), detailRecipeFind("Widget_25"));
    EXPECT_EQ(recipeFindByNameLevel("Boosts.Crafted_Veraviri.Veraviri_Lens", 26), nullptr);
    const DetailRecipe* const* tab = recipesForTab("Gadgets");
    ASSERT_EQ(eaSize(&tab), 2);
    const DetailRecipe* const* bySalvage = recipesForSalvage("Veraviri_Gear");
    ASSERT_EQ(eaSize(&bySalvage), 1);
    EXPECT_EQ(bySalvage[0], detailRecipeFind("Widget_25"));
    const DetailRecipe* w = detailRecipeFind("widget_25");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(detailRecipeFindById(w->id), w);
    EXPECT_EQ(w->rarity, kRecipeRarity_Common);
    EXPECT_EQ(w->maxInvAmount, kRecipeDefaultMaxInvAmount);
    EXPECT_EQ(w->numUses, 1);
    EXPECT_EQ(w->flags, kRecipeFlag_NoTrade);
    ASSERT_EQ(eaSize(&w->ppSalvagesRequired), 2);
    // Compared by address: loading has resolved the salvage name to the kit's own item.
    EXPECT_EQ(w->ppSalvagesRequired[0]->salvage, &recipekit::g_gear);
    EXPECT_EQ(w->ppSalvagesRequired[0]->amount, 2);
    EXPECT_EQ(detailRecipeFind(nullptr), nullptr);
}

TEST_F(Recipes, LoadProblemsAreReportedAndFail) {
    struct Case {
        const char* text;
        const char* report;
    } cases[] = {
        {"DetailRecipe Widget_30\n{\n\tLevel 25\n}\n", "recipe level 25 does not match the name Widget_30"},
        {"DetailRecipe Twin\n{\n}\nDetailRecipe Twin\n{\n}\n", "duplicate recipe name Twin"},
    };
    for (const Case& k : cases) {
        vtrtest::ErrorCapture errors;
        EXPECT_FALSE(loadRecipes(k.text)) << k.text;
        EXPECT_TRUE(errors.saw(k.report)) << k.report;
        detailRecipesClear();
    }
    vtrtest::ErrorCapture errors;
    EXPECT_TRUE(loadRecipes("DetailRecipe Widget_0\n{\n\tLevel 5\n}\n"));  // a name level of 0 is not checked
    EXPECT_EQ(errors.count(), 0u);
}

TEST_F(Recipes, DetailWordsReadTheBoundItem) {
    ASSERT_TRUE(loadRecipes());
    RoomDetail* bench = newItem("Bench_Vorik");
    const DetailRecipe* r = detailRecipeFind("Widget_25");
    struct Case {
        // Postfix order: the attribute name is pushed, detail> replaces it with the bound item's
        // value, and eq compares that with the literal. The colour row has no eq; an attribute
        // that is not known makes the requirement fail by itself.
        std::vector<const char*> words;
        const RoomDetail* item;
        bool result;
    } cases[] = {
        {{"name", "detail>", "Bench_Vorik", "eq"}, bench, true},
        {{"function", "detail>", "Workshop", "eq"}, bench, true},
        {{"params", "detail>", "Fine", "eq"}, bench, true},
        {{"tab", "detail>", "Benches", "eq"}, bench, true},
        {{"colour", "detail>"}, bench, false},
        {{"category", "recipe>", "Gadgets", "eq"}, bench, true},
    };
    for (const Case& k : cases) {
        std::vector<const char*> words = k.words;
        const char** list = nullptr;
        for (const char* w : words) eaPush(&list, w);
        EXPECT_EQ(recipeEvalRequires(r, me, k.item, list), k.result) << words[0] << " " << words[1];
        eaDestroy(&list);
    }
    EXPECT_TRUE(recipeEvalRequires(r, me, bench, nullptr));
    // Bound to nothing, the item words answer "*"; not bound at all, 0.
    EvalContext* context = recipeEvaluator();
    const char* words[] = {"name", "detail>"};
    evalSetPointerVar(context, "Detail", nullptr);
    // The context is used for both runs, so its stacks are cleared before each one and the pop
    // reads that run's result.
    evalClearStacks(context);
    evalExecute(context, words, 2);
    EXPECT_STREQ(evalPopString(context), "*");
    evalRemovePointerVar(context, "Detail");
    evalClearStacks(context);
    evalExecute(context, words, 2);
    EXPECT_EQ(evalPopInt(context), 0);
    std::free(bench);
}

TEST_F(Recipes, WorkshopOffersFollowTheItemAndTheRequirements) {
    ASSERT_TRUE(loadRecipes());
    RoomDetail* bench = newItem("Bench_Vorik");
    RoomDetail* chair = newItem("Chair_Vorik");
    RoomDetail* forge = newItem("Forge_Vorik");
    // Takes over the list: joins the recipe names, each followed by a space, then frees the array.
    // The comparisons below therefore check the order too.
    auto names = [](const DetailRecipe** list) {
        std::string out;
        for (int i = 0; i < eaSize(&list); ++i) out += std::string(list[i]->pchName) + " ";
        eaDestroy(&list);
        return out;
    };
    EXPECT_TRUE(detailRecipeWorkshopMatches(me, bench));
    EXPECT_TRUE(detailRecipeWorkshopMatches(me, forge));
    EXPECT_FALSE(detailRecipeWorkshopMatches(me, chair));
    EXPECT_FALSE(detailRecipeWorkshopMatches(me, nullptr));
    // The Drop recipe with no vendor price is never offered; the bench's own requirement reads it.
    EXPECT_EQ(names(detailRecipesForWorkshop(me, bench, nullptr)), "Gizmo_Bench Widget_A ");
    // Away from a workshop: the memorized recipe passes its requirement.
    EXPECT_EQ(names(detailRecipesForWorkshop(me, chair, nullptr)), "Gizmo_Memory ");
    recipePlayerState().recipeOverride = 1;
    // Seven is the size of the whole set, so the equal count below means the override offers
    // everything, even at the chair, which is no workshop.
    EXPECT_EQ(eaSize(&g_DetailRecipeSet.ppRecipes), 7);
    const DetailRecipe** all = detailRecipesForWorkshop(me, chair, nullptr);
    EXPECT_EQ(eaSize(&all), 7);
    eaDestroy(&all);
    recipePlayerState().anyWorkshop = true;
    EXPECT_TRUE(detailRecipeWorkshopMatches(me, chair));
    for (RoomDetail* d : {bench, chair, forge}) std::free(d);
}

TEST_F(Recipes, CraftingNeedsComponentsInfluenceAndTheCoupon) {
    ASSERT_TRUE(loadRecipes());
    const DetailRecipe* w = detailRecipeFind("Widget_25");
    // 800 lies between the two costs, 1001 without the coupon and 750 with it, so the coupon
    // decides whether the influence is enough.
    c->influence = 800;
    EXPECT_EQ(detailRecipeCost(c, w, false), 1001);
    EXPECT_EQ(detailRecipeCost(c, w, true), 750);
    struct Case {
        int gears, coils, coupons;
        bool withCoupon;
        bool craft;
    } cases[] = {
        {2, 1, 1, true, true},    // 750 of 800
        {2, 1, 0, true, false},   // no coupon held
        {2, 1, 1, false, false},  // 1001 is more than 800
        {1, 1, 1, true, false},   // one gear short
        {2, 0, 1, true, false},   // no coil at all
    };
    for (const Case& k : cases) {
        hold(&recipekit::g_gear, k.gears);
        hold(&recipekit::g_coil, k.coils);
        hold(&recipekit::g_coupon, k.coupons);
        // Receives one entry per required component, filled in even when the check fails, and the
        // caller frees the array. An entry is null when none is held; one gear of the two needed
        // still gives a non-null entry.
        const GenericInvItem** held = nullptr;
        EXPECT_EQ(detailRecipeCanCraft(c, w, &held, false, k.withCoupon, -1), k.craft)
            << k.gears << " " << k.coils << " " << k.coupons << " " << k.withCoupon;
        ASSERT_EQ(eaSize(&held), 2);
        EXPECT_EQ(held[0] != nullptr, k.gears > 0);
        EXPECT_EQ(held[1] != nullptr, k.coils > 0);
        eaDestroy(&held);
    }
    // A Drop recipe must be owned when only owned recipes count.
    hold(&recipekit::g_coil, 1);
    EXPECT_FALSE(detailRecipeCanCraft(c, w, nullptr, true, true, -1));
}

TEST_F(Recipes, PrestigeNeedsTheAmountAndThePermission) {
    ASSERT_TRUE(loadRecipes());
    const DetailRecipe* r = detailRecipeFind("Gizmo_Prestige");
    EXPECT_FALSE(detailRecipeCanCraft(c, r, nullptr, false, false, -1));  // no supergroup
    // The second case is short by amount and the third by permission: 900 would be plenty, as 500
    // passes. Both conditions must hold.
    struct Case {
        bool permitted;
        int prestige;
        bool craft;
    } cases[] = {{true, 500, true}, {true, 400, false}, {false, 900, false}};
    for (const Case& k : cases) {
        joinSupergroup(k.permitted, k.prestige);
        EXPECT_EQ(detailRecipeCanCraft(c, r, nullptr, false, false, -1), k.craft) << k.prestige;
        leaveSupergroup();
    }
}

TEST_F(Recipes, RaidPointsAndItemsOfPower) {
    ASSERT_TRUE(ParserReadText("DetailRecipe Pylon\n{\n\tAdditionalComponents raidpoints 3 iop Lamp_Vorik\n}\n",
                               ParseDetailRecipeSet, &g_DetailRecipeSet));
    // Parsing only fills the set; the name lookup below relies on the indexes built here.
    ASSERT_TRUE(detailRecipesIndex(&g_DetailRecipeSet));
    const DetailRecipe* r = detailRecipeFind("Pylon");
    Supergroup* group = joinSupergroup(true);
    RewardToken* points = rewardtoken_Create();
    points->reward = stringCacheAdd("raidpoints");
    points->val = 2;
    eaPush(&group->tokens, points);
    EXPECT_FALSE(detailRecipeCanCraft(c, r, nullptr, false, false, -1));  // 2 of 3 points
    points->val = 3;
    EXPECT_FALSE(detailRecipeCanCraft(c, r, nullptr, false, false, -1));  // no such item of power
    // A copy keeps the name the recipe asks for while its function is changed, leaving the
    // dictionary's Lamp_Vorik as it was.
    Detail iop = *detailFind("Lamp_Vorik");
    iop.eFunction = kDetailFunc_ItemOfPower;
    SgSpecialItem special{&iop, {0, 0, 0}};
    eaPush(&group->specialItems, static_cast<void*>(&special));
    EXPECT_TRUE(detailRecipeCanCraft(c, r, nullptr, false, false, -1));
    // The array holds the address of a local, so it is destroyed before special and iop go out of
    // scope.
    eaDestroy(&group->specialItems);
}

TEST_F(Recipes, RoomForWhatTheRecipeMakes) {
    ASSERT_TRUE(ParserReadText("DetailRecipe Kit\n{\n\tCreatesSalvage 2\n}\n", ParseDetailRecipeSet, &g_DetailRecipeSet));
    ASSERT_TRUE(detailRecipesIndex(&g_DetailRecipeSet));
    const DetailRecipe* r = detailRecipeFind("Kit");
    // The recipe makes 2. With one gear held, 1 + 2 = 3 just fits the capacity; adding a coil
    // makes it 2 + 2 = 4, which does not.
    c->salvageCapacity = 3;
    hold(&recipekit::g_gear, 1);
    EXPECT_TRUE(detailRecipeCanCraft(c, r, nullptr, false, false, 1));
    hold(&recipekit::g_coil, 1);
    EXPECT_FALSE(detailRecipeCanCraft(c, r, nullptr, false, false, 1));
    EXPECT_TRUE(detailRecipeCanCraft(c, r, nullptr, false, false, -1));  // below 0: no room check
}

TEST_F(Recipes, CraftedEnhancementsTradeOnlyWithATradeableRecipe) {
    ASSERT_TRUE(loadRecipes());
    BasePowerSet craftedSet{}, plainSet{};
    craftedSet.pchName = "Crafted_Veraviri";
    plainSet.pchName = "Veraviri";
    BasePower lens{}, plain{};
    lens.pchName = "Veraviri_Lens";
    lens.pchFullName = "Boosts.Crafted_Veraviri.Veraviri_Lens";
    lens.psetParent = &craftedSet;
    lens.bBoostTradeable = 1;
    // The copy keeps the full name and the tradeable flag and differs only in its parent set, so
    // the two level 10 rows show that the set decides whether a recipe is needed.
    plain = lens;
    plain.psetParent = &plainSet;
    struct Case {
        const BasePower* power;
        // Zero-based: level 24 is checked against Widget_25, and 10 against a recipe at 11.
        int level;
        bool tradeable;
    } cases[] = {
        {&lens, 24, false},  // Widget_25 is NoTrade
        {&lens, 39, true},   // Widget_40
        {&lens, 10, false},  // no recipe at 11
        {&plain, 10, true},
        {nullptr, 0, false},
    };
    for (const Case& k : cases) EXPECT_EQ(boostIsTradeable(k.power, k.level), k.tradeable) << k.level;
    // With its own flag cleared, the power that passed above at the same level is refused.
    plain.bBoostTradeable = 0;
    EXPECT_FALSE(boostIsTradeable(&plain, 10));
}

}  // namespace
