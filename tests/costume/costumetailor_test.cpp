// Tailor cost: rows by level and their interpolation, part and region change costs, and the
// price of a change against the player's saved costume.
#include <gtest/gtest.h>

#include "character/character.h"
#include "core/earray.h"
#include "costume/costume.h"
#include "costume/costumemenu.h"
#include "costume/costumetailor.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "textparser/parserread.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

int g_level;

class Tailor : public ::testing::Test {
protected:
    void SetUp() override {
        StructClearAndZero(ParseTailorCostList, &g_TailorCosts, sizeof g_TailorCosts);
        ASSERT_TRUE(ParserReadText(
            "TailorCostSet\n MinLevel 1\n MaxLevel 9\n EntryFee 100\n HeadCost 40\n HeadSubCost 10\n"
            " UpperCost 60\n UpperSubCost 20\n LowerCost 50\n LoserSubCost 15\nEnd\n"
            "TailorCostSet\n MinLevel 11\n MaxLevel 20\n EntryFee 201\n HeadCost 80\n HeadSubCost 30\n"
            " UpperCost 100\n UpperSubCost 40\n LowerCost 90\n LoserSubCost 25\nEnd\n",
            ParseTailorCostList, &g_TailorCosts));
        costume_TailorResetCache();
        TailorHooks hooks;
        hooks.experienceLevel = [](const Entity*) { return g_level; };
        costumeTailorSetHooks(hooks);
        entResetForTests();
        e = entCreate();
        entInitPlayerVars(kEntKindPlayer, e);
        e->pchar = &character;
        e->pl->numCostumes = 1;
        saved = e->pl->costumes[0] = costume_Create(4);
        costume_SetPart("GEO_Hat", "Felt", "none", saved, 0, costumeColor(1, 2, 3), costumeColor(4, 5, 6));
        costume_SetPartNames(nullptr, 0, saved, "Head", "Hats");
        costume_SetPart("GEO_Coat", "Wool", "none", saved, 1, costumeColor(1, 2, 3), costumeColor(4, 5, 6));
        costume_SetPartNames(nullptr, 1, saved, "Upper Body", "Coats");
        edited = costume_Clone(saved);
        g_level = 0;  // level 1
    }
    void TearDown() override {
        costume_Destroy(edited);
        costume_Destroy(saved);
        e->pl->costumes[0] = nullptr;
        e->pchar = nullptr;
        entResetForTests();
        costumeTailorSetHooks(TailorHooks());
        StructClearAndZero(ParseTailorCostList, &g_TailorCosts, sizeof g_TailorCosts);
        costume_TailorResetCache();
    }
    Entity* e = nullptr;
    Character character{};
    Costume* saved = nullptr;
    Costume* edited = nullptr;
};

TEST_F(Tailor, RowsAndInterpolation) {
    struct Case {
        int level;  // experience level + 1
        int fee, head;
    } cases[] = {
        {1, 100, 40},   // first row's minimum
        {6, 150, 60},   // halfway to the next row's minimum: the mean, truncated (150.5)
        {15, 201, 80},  // no higher row: exactly the row
        {10, 0, 0},     // between rows: none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        g_level = c.level - 1;
        EXPECT_EQ(costume_EntryFee(e), c.fee);
        EXPECT_EQ(costume_RegionTailorCost(e, "head"), c.head);
    }
    EXPECT_EQ(costume_RegionTailorCost(e, "Auras"), 0);
}

TEST_F(Tailor, ChangePrices) {
    EXPECT_EQ(costume_TailorCost(0, edited, e), 0);  // nothing changed
    edited->scales[kCostumeScale] = 10;
    EXPECT_EQ(costume_TailorCost(0, edited, e), 0);  // overall scale alone, mode 0
    EXPECT_EQ(costume_TailorCost(1, edited, e), 3 * 60 + 100);
    edited->scales[kCostumeScale] = 0;

    edited->parts[1]->color[0] = costumeColor(9, 9, 9);
    EXPECT_EQ(costume_TailorCost(0, edited, e), 100);  // colour only: the entry fee
    edited->parts[1]->color[0] = saved->parts[1]->color[0] | 0xFF000000u;  // alpha is not compared
    EXPECT_EQ(costume_TailorCost(0, edited, e), 0);

    costume_SetPartTex1("Silk", edited, 1);
    EXPECT_EQ(costume_TailorCost(0, edited, e), 20 + 100);  // one upper part
    costume_SetPartNames(nullptr, 0, edited, "Head", "Helmets");
    EXPECT_EQ(costume_TailorCost(0, edited, e), 40 + 20 + 100);  // a new head body set: whole region
    edited->scales[kCostumeHeadScale] = 0.5f;
    EXPECT_EQ(costume_TailorCost(0, edited, e), 40 + 20 + 2 * 60 + 100);
    EXPECT_EQ(costume_TailorCost(2, edited, e), 4 * 60);
}

TEST_F(Tailor, PartChangeRules) {
    CostumePart a = *saved->parts[1], b = a;
    EXPECT_EQ(costume_PartChangeCost(e, &a, &b), 0);
    a.texture2 = "Miniskirt_Long";
    b.texture2 = "miniskirt";
    EXPECT_EQ(costume_PartChangeCost(e, &a, &b), 0);  // compared over the shorter name
    a.texture2 = "Pleats";
    b.texture2 = "Pleated";
    EXPECT_EQ(costume_PartChangeCost(e, &a, &b), 20);
    b = a;
    b.geometry = nullptr;
    a.geometry = nullptr;
    EXPECT_EQ(costume_PartChangeCost(e, &a, &b), 20);  // both must name a geometry
    // Weapons from the old weapon set are the same region.
    CostumePart w = a, v = a;
    w.geometry = v.geometry = "GEO_Blade";
    w.bodySetName = "Weapons";
    v.bodySetName = "Veraviri Weapons";
    w.regionName = v.regionName = "Weapons";
    EXPECT_EQ(costume_PartChangeCost(e, &w, &v), 0);
}

}  // namespace
