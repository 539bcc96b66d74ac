// Recipe presentation over invented recipes: the need/have table (coupon, influence, powers,
// salvage, supergroup currencies, unsafe names), the rarity title row with its details and room
// warnings, the rows kept by name, the workshop order, the icon's tooltip and hover record, and
// where the schematic pictures sit.
#include "economy/recipetext.h"

#include "../widgets/widgetfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/boostsetfixture.h"
#include "character/chareval.h"
#include "character/genericinv.h"
#include "character/powerdefs.h"
#include "character/salvage.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "economy/econhooks.h"
#include "economy/recipedef.h"
#include "economy/uienhancement.h"
#include "entity/entclient.h"

namespace {

using chartest::SetWorld;

// What the hooks answer. The lambdas in SetUp capture nothing and read these values at call time,
// so a test can change a flag between two table() calls without installing the hooks again.
struct Flags {
    bool coupon = false;
    bool craftable = true;
    bool permission = false;
    int raidPoints = 0;
    const GenericInvItem* held0 = nullptr;
};
Flags& flags() {
    static Flags f;
    return f;
}

// Holds one recipe and the arrays it points to. Tests alter the recipe, the hero or flags(), then
// read the produced markup through table() or title() and search it for fragments.
class RecipeText : public SetWorld {
protected:
    static void SetUpTestSuite() { chareval_Init(); }
    void SetUp() override {
        SetWorld::SetUp();
        entSetOwnPlayer(heroEnt);
        flags() = Flags{};
        // Only two messages are loaded. Other keys come out as themselves, so the expected texts
        // contain "NeedString", "InfluenceString" or the recipe's own "VoraRecipe".
        store = msCreate(false);
        initMessageStore(store, 0, nullptr);
        msLoadFromMemory(store, "\"InfluenceWithCommas\", \"#{Amount}\"\r\n\"RaidPointsString\", \"Raid {Need}/{Have}\"\r\n");
        // The parameter types are loaded apart from the texts and must name the same parameters.
        // An Amount of 1001 then fills "#{Amount}" as "#1001".
        msReadTypesFromMemory(store, "\"InfluenceWithCommas\" {Amount, %d}\n\"RaidPointsString\" {Need, %d}{Have, %d}\n");
        localizedSetMainStore(store);
        EconomyHooks h;
        h.couponInUse = [] { return flags().coupon; };
        // Only the first held entry is filled, so a recipe in these tests can report a held stack
        // for its first salvage alone.
        h.canCraft = [](const Character*, const DetailRecipe*, const GenericInvItem** held, bool, bool, int) {
            held[0] = flags().held0;
            return flags().craftable;
        };
        h.supergroupPermission = [](const char* p) {
            return flags().permission && std::string(p) == "SgPermissionAllowedToSpendRaidPoints";
        };
        h.supergroupTokenCount = [](const char* t) { return std::string(t) == "raidpoints" ? flags().raidPoints : 0; };
        economySetHooks(h);
        // 900 lies between the coupon price of 750 and the full price of 1001, so the coupon alone
        // decides whether the cost row shows enough or a lack.
        hero.c.influence = 900;
        recipe.pchName = "Var_Damage";
        recipe.pchDisplayName = "VoraRecipe";
        recipe.level = 25;
        recipe.rarity = kRecipeRarity_Rare;
        // The array starts as null and is created by this push; the recipe takes the pointer
        // afterwards, as it would otherwise keep the null.
        eaPush(&cost, const_cast<char*>("1001"));
        recipe.ppchCreationCost = const_cast<const char**>(cost);
    }
    void TearDown() override {
        // Only the arrays are given back here. Their elements are string literals or locals of the
        // test body, which are already out of scope when TearDown runs.
        eaDestroy(&cost);
        eaDestroy(&powers);
        eaDestroy(&salvages);
        eaDestroy(&extras);
        economySetHooks(EconomyHooks{});
        // The store is detached from the localisation before it is destroyed, so no lookup can
        // reach freed memory.
        localizedSetMainStore(nullptr);
        destroyMessageStore(store);
        entSetOwnPlayer(nullptr);
        SetWorld::TearDown();
    }
    // "White" is handed in as the colour for a row that is covered and "Red" for one that is
    // lacking; the expected fragments rely on that order. A buffer without text yields an empty
    // string.
    std::string table() {
        StuffBuff b{};
        recipeAppendComponents(&recipe, &hero.c, &b, "White", "Red");
        std::string out = b.text ? b.text : "";
        growBufFree(&b);
        return out;
    }
    // Builds a fresh row marked dirty and checks that building clears the mark, the sign by which
    // a kept row is known to be up to date.
    std::string title(bool details) {
        RecipeRowText row{};
        row.recipe = &recipe;
        row.dirty = true;
        recipeBuildRowText(&row, &hero.c, details, 1.0f);
        EXPECT_FALSE(row.dirty);
        std::string out = row.title.text ? row.title.text : "";
        growBufFree(&row.title);
        return out;
    }
    static bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

    MessageStore* store = nullptr;
    DetailRecipe recipe{};
    char** cost = nullptr;
    RecipePowerComponent** powers = nullptr;
    RecipeSalvageComponent** salvages = nullptr;
    char** extras = nullptr;
};

TEST_F(RecipeText, CreationCostWithAndWithoutTheCoupon) {
    std::string t = table();
    EXPECT_TRUE(has(t, "<color Red><tr border=0><td>InfluenceString</td><td width=20% align=right>#1001</td>"
                       "<td width=20% align=right>#900</td>"))
        << t;
    flags().coupon = true;
    t = table();
    EXPECT_TRUE(has(t, ">#750</td>")) << t;  // 1001 x 0.75 truncated
    EXPECT_TRUE(has(t, "<color White><tr border=0><td>InfluenceString")) << t;  // 900 covers 750
    EXPECT_TRUE(has(t, "<td width=25% align=right><color White><b>NeedString</b></color></td>")) << t;
    EXPECT_TRUE(has(t, "</table>"));
}

TEST_F(RecipeText, PowerSalvageAndSupergroupRows) {
    // Scorch is added to the hero while Sear is not, giving one owned and one missing power. The
    // owned one is drawn in its own colour, Vestral, instead of the "White" passed by table().
    Power* scorch = powerset_AddPower(p("Arcane_Blast.Flame.Scorch"), flame, 0, nullptr);
    ASSERT_NE(scorch, nullptr);
    RecipePowerComponent owned{p("Arcane_Blast.Flame.Scorch"), 1};
    RecipePowerComponent missing{p("Arcane_Blast.Flame.Sear"), 1};
    eaPush(&powers, &owned);
    eaPush(&powers, &missing);
    recipe.ppPowersRequired = powers;
    Salvage dust{};
    dust.pchDisplayName = "VoraDust";
    RecipeSalvageComponent needDust{&dust, 3};
    eaPush(&salvages, &needDust);
    recipe.ppSalvagesRequired = salvages;
    // The list is read in pairs of a name and an amount: 40 raid points, then 5 of "gold".
    for (const char* w : {"raidpoints", "40", "gold", "5"}) eaPush(&extras, const_cast<char*>(w));
    recipe.ppchAdditionalComponents = const_cast<const char**>(extras);
    recipe.ppchCreationCost = nullptr;

    // Holding exactly the 3 needed counts as enough. The hook passes out a pointer to this local,
    // so lowering its amount to 2 later is seen by the next table() and turns the row to the lack
    // colour.
    GenericInvItem held{&dust, 3};
    flags().held0 = &held;
    flags().raidPoints = 50;
    std::string t = table();
    EXPECT_FALSE(has(t, "InfluenceString"));  // no cost, no row
    EXPECT_TRUE(has(t, "<color Vestral><tr border=0><td><a href='cmd:link_info ")) << t;
    EXPECT_TRUE(has(t, "align=right>1</td><td width=20% align=right>1</td>")) << t;
    EXPECT_TRUE(has(t, "<color Red><tr border=0><td><a href='cmd:link_info ")) << t;
    EXPECT_TRUE(has(t, "align=right>1</td><td width=20% align=right>0</td>")) << t;
    EXPECT_TRUE(has(t, "<color White><tr border=0><td>VoraDust</td><td width=20% align=right>3</td>")) << t;
    // Raid points held but no right to spend them: the lack colour. "gold" is no currency here.
    EXPECT_TRUE(has(t, "<color Red><tr border=0><td>Raid 40/50</td>")) << t;
    EXPECT_FALSE(has(t, "gold"));
    flags().permission = true;
    held.amount = 2;
    t = table();
    EXPECT_TRUE(has(t, "<color White><tr border=0><td>Raid 40/50</td>")) << t;
    EXPECT_TRUE(has(t, "<color Red><tr border=0><td>VoraDust</td><td width=20% align=right>3</td><td width=20% "
                       "align=right>2</td>"))
        << t;
    power_DestroyAllBoosts(scorch);
}

TEST_F(RecipeText, PowerNamesThatCouldBreakTheLinkAreShownWithoutOne) {
    BasePower odd{};
    // The link's href stands in single quotes, which the apostrophe in this name would end. The
    // name is therefore written as plain bracketed text, with its angle brackets turned into
    // entities and the other characters kept.
    odd.pchDisplayName = "Vel' onclick $$quit \"<b>";
    RecipePowerComponent comp{&odd, 1};
    eaPush(&powers, &comp);
    recipe.ppPowersRequired = powers;
    recipe.ppchCreationCost = nullptr;
    const std::string t = table();
    EXPECT_FALSE(has(t, "cmd:link_info")) << t;
    EXPECT_FALSE(has(t, "<b>\"")) << t;
    EXPECT_TRUE(has(t, "[Vel' onclick $$quit \"&lt;b&gt;]")) << t;
}

// Each rarity has a bright colour for a craftable recipe and a dull one otherwise. The scale of
// 1.0 passed by title() comes out as 1.1 in the tag, so titles are a tenth larger than the row.
TEST_F(RecipeText, TitleRowsByRarityLevelAndState) {
    struct Font {
        int rarity;
        bool craftable;
        const char* tag;
    } fonts[] = {
        {1, true, "<font color=White scale=1.100000>"},   {1, false, "<font color=Gray scale=1.100000>"},
        {2, true, "<font color=#FFFF00 scale=1.100000>"}, {2, false, "<font color=#909000 scale=1.100000>"},
        {3, true, "<font color=#FF5500 scale=1.100000>"}, {3, false, "<font color=#774400 scale=1.100000>"},
        {4, true, "<font color=#A082DC scale=1.100000>"}, {4, false, "<font color=#70429C scale=1.100000>"},
    };
    for (const Font& k : fonts) {
        recipe.rarity = k.rarity;
        flags().craftable = k.craftable;
        EXPECT_EQ(title(false), std::string(k.tag) + "VoraRecipe [PowerLevel 25]</font>") << k.rarity;
    }
    recipe.rarity = 7;
    EXPECT_EQ(title(false), "VoraRecipe [PowerLevel 25]</font>");
    // Level 0 drops the bracketed level. The flag set further down does the same while the level
    // is 25, which is why the level is restored in between.
    recipe.level = 0;
    EXPECT_EQ(title(false), "VoraRecipe</font>");
    recipe.level = 25;
    recipe.flags = kRecipeFlag_NoLevelDisplayed;
    EXPECT_EQ(title(false), "VoraRecipe</font>");
}

TEST_F(RecipeText, DetailsCarryPriceColoursAndRoomWarnings) {
    recipe.ppchCreationCost = nullptr;
    recipe.buyFromVendor = 1200;
    // A recipe that makes another recipe needs recipe room. With 4 of 4 used the warning appears;
    // at 0 used it goes away.
    recipe.createsRecipe = 1;
    hero.c.recipeCapacity = 4;
    hero.c.recipeUsed = 4;
    recipe.type = kRecipeType_Drop;  // not held: the not-craftable colours, components or not
    std::string t = title(true);
    EXPECT_TRUE(has(t, "<br><color red>PriceString #1200</color>")) << t;
    EXPECT_TRUE(has(t, "<color Gray><b>NeedString")) << t;
    EXPECT_TRUE(has(t, "<br><color #FF3030>UiInventoryNoInventorySpaceRecipe</color>")) << t;

    recipe.type = kRecipeType_Workshop;
    // 5000 covers the vendor price of 1200, where the 900 from SetUp did not, so the price loses
    // its red.
    hero.c.influence = 5000;
    hero.c.recipeUsed = 0;
    t = title(true);
    EXPECT_TRUE(has(t, "<br>PriceString #1200")) << t;
    EXPECT_FALSE(has(t, "<color red>PriceString"));
    EXPECT_TRUE(has(t, "<color White><b>NeedString")) << t;
    EXPECT_FALSE(has(t, "UiInventoryNoInventorySpace")) << t;

    // Now the type is a workshop recipe, so the grey heading can come from the craftable answer
    // alone.
    flags().craftable = false;
    EXPECT_TRUE(has(title(true), "<color Gray><b>NeedString"));
}

TEST_F(RecipeText, WorkshopOrderAndCachedNames) {
    // The ids work against the wanted order: memo and drop have the highest ids yet come first,
    // and tabbedB with id 2 precedes tabbedA with id 1. Type and tab name must therefore outrank
    // the id.
    DetailRecipe memo{}, drop{}, tabbedA{}, tabbedB{}, plain{};
    memo.type = kRecipeType_Memorized;
    memo.id = 9;
    drop.type = kRecipeType_Drop;
    drop.id = 8;
    tabbedA.pchDisplayTabName = "beta";
    tabbedA.id = 1;
    tabbedB.pchDisplayTabName = "Alpha";
    tabbedB.id = 2;
    plain.id = 3;
    std::vector<const DetailRecipe*> list = {&tabbedA, &plain, &drop, &tabbedB, &memo};
    std::sort(list.begin(), list.end(),
              [](const DetailRecipe* a, const DetailRecipe* b) { return recipeCompareForWorkshop(a, b) < 0; });
    const std::vector<const DetailRecipe*> want = {&memo, &drop, &plain, &tabbedB, &tabbedA};
    // Recipes without a tab come after the memorized and dropped ones but before the tabbed ones,
    // and the tabs follow by name, Alpha before beta.
    EXPECT_EQ(list, want);

    const char* first = recipeDisplayName(&recipe);
    EXPECT_STREQ(first, "VoraRecipe");
    EXPECT_EQ(recipeDisplayName(&recipe), first);  // the cached copy
    EXPECT_EQ(recipeTabName(&plain), nullptr);
}

TEST_F(RecipeText, IconOfAnEnhancementRecipeKeepsOnlyAHoveredRecord) {
    recipe.pchEnhancementReward = "Boosts.Plain.Plain_Acc";
    EXPECT_EQ(drawRecipeIcon(true, &recipe, 25, 10, 10, 1, 1, 3, false), nullptr);  // not hovered: freed
    // The returned record is the one kept for hovering and not the caller's to free; it lives
    // until another hovered draw replaces it or recipeHoverFree is called.
    uiEnhancement* kept = drawRecipeIcon(true, &recipe, 25, 10, 10, 1, 1, 3, true);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept, recipeHoverRecord());
    // The record's level counts from 0, so the recipe level 25 passed in is stored as 24.
    EXPECT_EQ(kept->level, 24);
    uiEnhancement* next = drawRecipeIcon(true, &recipe, 30, 10, 10, 1, 1, 3, true);  // replaces (frees) it
    EXPECT_EQ(recipeHoverRecord(), next);
    EXPECT_EQ(drawRecipeIcon(true, &recipe, 30, 10, 10, 1, 1, 3, false), nullptr);
    EXPECT_EQ(recipeHoverRecord(), next);  // an unhovered draw leaves the kept one
    recipeHoverFree();
    EXPECT_EQ(recipeHoverRecord(), nullptr);
}

TEST_F(RecipeText, TheIconTooltipNamesTheRewardPowerWhenItExists) {
    recipe.ppchCreationCost = nullptr;
    recipe.pchDisplayHelp = "VoraHelp";
    recipe.pchPowerReward = "Arcane_Blast.Flame.Scorch";
    StuffBuff b{};
    recipeIconTooltipText(&recipe, &hero.c, &b);
    std::string t = b.text;
    growBufFree(&b);
    // rfind with position 0 matches only at the very start, so this checks the opening of the
    // text: title first, then help.
    EXPECT_EQ(t.rfind("<color InfoBlue><b>VoraRecipe</b></color><p><color vestral>VoraHelp</color><p>", 0), 0u) << t;
    EXPECT_TRUE(has(t, "<color white>")) << t;
    EXPECT_TRUE(has(t, "</table><br>")) << t;
    recipe.pchPowerReward = "Arcane_Blast.Flame.Nothing";  // a missing power: no line
    recipeIconTooltipText(&recipe, &hero.c, &b);
    t = b.text;
    growBufFree(&b);
    EXPECT_FALSE(has(t, "<color white>")) << t;
}

// Two recipes never share a row: rows are kept by the whole name.
TEST_F(RecipeText, RowsAreKeptByRecipeName) {
    // The copy shares the display name, and "Var_Damage" is a prefix of its new name. Keeping rows
    // by display name or by a partial match would merge the two.
    DetailRecipe other = recipe;
    other.pchName = "Var_Damage_Other";
    // A separate object with an equal name, so finding row a again shows that the name and not the
    // address is the key.
    DetailRecipe same = recipe;
    RecipeRowTable* rows = recipeRowTableCreate();
    RecipeRowText* a = recipeRowGet(rows, &recipe);
    RecipeRowText* b = recipeRowGet(rows, &other);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->dirty);
    EXPECT_EQ(a->recipe, &recipe);
    recipeBuildRowText(a, &hero.c, false, 1.0f);
    EXPECT_EQ(recipeRowGet(rows, &same), a);  // the same name: the kept row and its text
    EXPECT_FALSE(a->dirty);
    EXPECT_EQ(recipeRowCount(rows), 2);
    // A recipe without a name has no key, so it gets null instead of a row; callers have to expect
    // that.
    DetailRecipe unnamed{};
    EXPECT_EQ(recipeRowGet(rows, &unnamed), nullptr);
    recipeRowTableDestroy(rows);  // frees the texts (ASan)
}

// Where the pictures of a recipe icon sit, against the window layer's sprites.
class RecipeIcons : public widgettest::GameWindowsFixture {
protected:
    void SetUp() override {
        GameWindowsFixture::SetUp();
        EconomyHooks h;
        h.atlasTexture = &uitest::fakeArt;
        economySetHooks(h);
    }
    // The hover record is released while the hooks and the window layer still stand.
    void TearDown() override {
        recipeHoverFree();
        economySetHooks(EconomyHooks{});
        GameWindowsFixture::TearDown();
    }
};

TEST_F(RecipeIcons, GenericIconsSitOnTheSchematicOthersAtTheirOffset) {
    // With the origin at 10, the icon on the schematic starts at 10 + 22.5 x 0.75 = 26.875 and is
    // 8 x 0.75 = 6 wide. The pylon is a third larger, 6 x 4/3 = 8. An icon without the schematic
    // starts 8 units in, at 18.
    struct Case {
        const char* icon;
        bool schematic;
        float x, width;  // of the icon, drawn at (10, 10) at scale 1 with 8-unit art
    } cases[] = {
        {"e_icon_gen_inv_power.tga", true, 10 + 22.5f * 0.75f, 8 * 0.75f},
        {"e_icon_gen_inv_costume.tga", true, 10 + 22.5f * 0.75f, 8 * 0.75f},
        {"temporary_raiddeploypylon.tga", true, 10 + 22.5f * 0.75f, 8},  // a third larger
        {"Veravi_Blueprint.tga", false, 18, 8},
    };
    for (const Case& k : cases) {
        DetailRecipe r{};
        r.pchName = "Veravi_Kit";
        r.pchIcon = k.icon;
        // Starts a new frame, so drawn() holds the sprites of this case only; the empty list
        // expected at the end of the test depends on the same call.
        widgettest::mouseFrame(0, 0);
        drawRecipeIcon(true, &r, 0, 10, 10, 1, 1, 3, false);
        const auto list = uitest::drawn();
        const uitest::Drawn* back = uitest::findDrawn(list, "E_origin_recipe_schematic.tga");
        EXPECT_EQ(back != nullptr, k.schematic) << k.icon;
        if (back) {
            EXPECT_FLOAT_EQ(back->x, 10 + 14.5f * 0.75f) << k.icon;
            EXPECT_FLOAT_EQ(back->w, 6) << k.icon;
        }
        const uitest::Drawn* icon = uitest::findDrawn(list, k.icon);
        ASSERT_NE(icon, nullptr) << k.icon;
        EXPECT_FLOAT_EQ(icon->x, k.x) << k.icon;
        EXPECT_FLOAT_EQ(icon->w, k.width) << k.icon;
        if (back) {
            // Both sprites overlap, so the icon must have the greater depth or the schematic would
            // cover it.
            EXPECT_GT(icon->depth, back->depth) << "the icon lies over the schematic";
        }
    }
    DetailRecipe none{};
    widgettest::mouseFrame(0, 0);
    drawRecipeIcon(true, &none, 0, 10, 10, 1, 1, 3, false);
    EXPECT_TRUE(uitest::drawn().empty());  // no icon: nothing
}

}  // namespace
