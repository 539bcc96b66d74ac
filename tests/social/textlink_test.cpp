// Chat text links over a small invented power dictionary, classes, salvage and recipes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/character.h"
#include "character/classes.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "movement/player.h"
#include "protocol/gamecmdutil.h"
#include "program/socialwiring.h"
#include "social/socialhooks.h"
#include "social/textlink.h"

namespace {

struct FakeRecipe {
    const char* name;
    const char* display;
    int level;
};
std::vector<FakeRecipe> g_recipeList;
const FakeRecipe* fake(const DetailRecipe* r) { return reinterpret_cast<const FakeRecipe*>(r); }
const DetailRecipe* asRecipe(const FakeRecipe* r) { return reinterpret_cast<const DetailRecipe*>(r); }

struct Shown {
    std::string what;
    const void* item = nullptr;
    int level = -100;
};
Shown g_shown;

class TextLinks : public ::testing::Test {
protected:
    PowerCategory category{};
    BasePowerSet fire{}, flame{}, boosts{};
    BasePower fireBlast{}, flameBlast{}, accuracy{}, devPower{}, quoted{};
    CharacterClass blaster{};
    Salvage steel{}, gear{}, gearTwin{};
    const char* devRequires[2] = {"AccessLevel 9 >=", nullptr};
    const char** devRequiresList = nullptr;
    Entity* player = nullptr;

    static void power(BasePower* p, BasePowerSet* set, const char* name, const char* display, PowerType type = kPowerType_Click) {
        p->pchName = name;
        p->pchDisplayName = display;
        p->psetParent = set;
        p->eType = type;
        eaPush(&set->ppPowers, p);
        eaPush(&g_PowerDictionary.ppPowers, p);
    }
    void set(BasePowerSet* s, const char* name, const char* display) {
        s->pchName = name;
        s->pchDisplayName = display;
        s->pcatParent = &category;
        eaPush(&category.ppPowerSets, s);
    }

    void SetUp() override {
        g_shown = Shown{};
        category.pchName = "Blaster_Ranged";
        category.pchDisplayName = "Ranged";
        set(&fire, "Fire_Blast", "Fire");
        set(&flame, "Flame_Blast", "Flame");
        set(&boosts, "Training", "Training");
        power(&fireBlast, &fire, "Fire_Blast", "Fire Blast");
        power(&flameBlast, &flame, "Flame_Blast", "Fire Blast");  // the same shown name
        power(&accuracy, &boosts, "Accuracy", "Accuracy", kPowerType_Boost);
        power(&devPower, &boosts, "Dev_Power", "Dev Power");
        power(&quoted, &boosts, "Quoted", "Say \"hi\"");
        eaPush(&devRequiresList, devRequires[0]);
        devPower.ppchActivateRequires = devRequiresList;
        blaster.pchName = "Class_Blaster";
        blaster.pchDisplayName = "Blaster";
        blaster.pcat[kClassCategory_Primary] = &category;
        eaPush(&g_CharacterClasses.ppClasses, &blaster);

        steel = Salvage{};
        steel.pchName = "S_Steel";
        steel.pchDisplayName = "Steel";
        gear.pchName = "S_Gear";
        gear.pchDisplayName = "Gear";
        gearTwin.pchName = "S_Gear_Twin";
        gearTwin.pchDisplayName = "Gear";
        // Salvage is claimed from the last definition to the first.
        for (Salvage* s : {&gearTwin, &gear, &steel}) eaPush(&g_SalvageDefs.ppSalvage, s);

        g_recipeList = {{"R_Steel_10", "Steel", 10}, {"R_Steel_10b", "Steel", 10}, {"R_Blast", "Fire Blast", 5}};
        SocialRecipeHooks r;
        r.recipeCount = [] { return int(g_recipeList.size()); };
        r.recipeAt = [](int i) { return asRecipe(&g_recipeList[size_t(i)]); };
        r.recipeName = [](const DetailRecipe* d) { return fake(d)->name; };
        r.recipeDisplayName = [](const DetailRecipe* d) { return fake(d)->display; };
        r.recipeLevel = [](const DetailRecipe* d) { return fake(d)->level; };
        socialSetRecipeHooks(r);
        SocialInfoHooks info;
        info.showPower = [](const BasePower* p) { g_shown = {"power", p, -1}; };
        info.showEnhancement = [](const BasePower* p, int level) { g_shown = {"enhancement", p, level}; };
        info.showRecipe = [](const DetailRecipe* d) { g_shown = {"recipe", d, -1}; };
        info.showSalvage = [](const Salvage* s) { g_shown = {"salvage", s, -1}; };
        socialSetInfoHooks(info);

        entResetForTests();
        playerResetForTests();
        player = entCreate();
        entInitPlayerVars(kEntKindPlayer, player);
        player->pchar->characterClass = &blaster;
        entSetOwnPlayer(player);
        socialSetCharacterHooks(socialWiringCharacterHooks());
        textLinkInit();
    }
    void TearDown() override {
        textLinkFree();
        player->pchar->characterClass = nullptr;
        playerResetForTests();
        entResetForTests();
        socialSetRecipeHooks(SocialRecipeHooks{});
        socialSetInfoHooks(SocialInfoHooks{});
        socialSetCharacterHooks(SocialCharacterHooks{});
        eaDestroy(&g_PowerDictionary.ppPowers);
        eaDestroy(&g_CharacterClasses.ppClasses);
        eaDestroy(&g_SalvageDefs.ppSalvage);
        for (BasePowerSet* s : {&fire, &flame, &boosts}) eaDestroy(&s->ppPowers);
        eaDestroy(&category.ppPowerSets);
        eaDestroy(&devRequiresList);
    }
};

std::string tr(const char* key) { return gcmdTranslateKey(key); }

TEST_F(TextLinks, SameNamesGetQualifiedKeys) {
    EXPECT_EQ(textLinkFindPower("Fire Blast"), &fireBlast);
    EXPECT_EQ(textLinkFindPower("Flame.Fire Blast"), &flameBlast);
    EXPECT_EQ(textLinkFindPower("Blaster.Fire Blast"), &fireBlast);  // the class key, first come
    // "Fire Blast" is also a recipe's name: the link carries the power prefix.
    EXPECT_EQ(textLinkPowerText(&fireBlast, 0), "[" + tr("PowerColonEx") + "Fire Blast]");
    EXPECT_EQ(textLinkPowerText(&flameBlast, 0), "[" + tr("PowerColonEx") + "Flame.Fire Blast]");
    EXPECT_EQ(textLinkPowerText(&accuracy, 24), "[Accuracy.25]");
}

TEST_F(TextLinks, ResolvingKeys) {
    struct Case {
        std::string key;
        bool resolves;
    };
    const Case cases[] = {
        {"Fire Blast", true},
        {"Flame.Fire Blast", true},
        {"Accuracy.25", true},
        {tr("PowerColonEx") + "Accuracy", true},
        {"Steel.10", true},       // a recipe
        {"Gear", true},           // salvage
        {"S_Gear_Twin", true},    // salvage by its internal name: the display name was taken
        {"Dev Power", false},     // a developer power never becomes a link
        {"Veraviri", false},
        // Only a level after the last full stop lets the part before it resolve.
        {"Accuracy.evil", false},
        {"Accuracy.<b>x", false},
        {"Accuracy.", false},
        {".25", false},
        // Cases fold; a prefix and a level together; a head longer than any name.
        {"ACCURACY.25", true},
        {tr("PowerColonEx") + "Accuracy.25", true},
        {std::string(300, 'A') + ".25", false},
    };
    for (const Case& c : cases) EXPECT_EQ(textLinkExists(c.key.c_str()), c.resolves) << c.key;
    EXPECT_EQ(textLinkPowerText(&devPower, 0), "Dev Power");  // plain, no brackets
}

TEST_F(TextLinks, RecipesAndSalvageLinkTexts) {
    EXPECT_EQ(textLinkRecipeText(asRecipe(&g_recipeList[0])), "[Steel.10]");
    // Claimed from the last recipe to the first: the first one's level key was taken already.
    EXPECT_EQ(textLinkFindRecipe("Steel.10"), asRecipe(&g_recipeList[1]));
    EXPECT_EQ(textLinkFindRecipe("R_Steel_10"), asRecipe(&g_recipeList[0]));
    // The salvage's shown name is a recipe's as well: the link says it is salvage.
    const std::string steelLink = textLinkSalvageText(&steel);
    EXPECT_EQ(steelLink, "[" + tr("SalvageColon") + "Steel]");
    EXPECT_EQ(textLinkSalvageText(&gear), "[Gear]");
    EXPECT_EQ(textLinkSalvageText(&gearTwin), "[S_Gear_Twin]");
    // A click on the salvage link finds the salvage, not the recipe of the same name.
    textLinkOpenInfo(steelLink.substr(1, steelLink.size() - 2).c_str());
    EXPECT_EQ(g_shown.what, "salvage");
    EXPECT_EQ(g_shown.item, &steel);
}

TEST_F(TextLinks, OpeningKeys) {
    struct Case {
        std::string key;
        const char* what;
        const void* item;
        int level;
    };
    const Case cases[] = {
        {"Accuracy.25", "enhancement", &accuracy, 24},
        {"Accuracy", "enhancement", &accuracy, 49},
        {"Fire Blast", "recipe", &g_recipeList[2], -1},  // without a prefix a recipe comes first
        {tr("PowerColonEx") + "Fire Blast", "power", &fireBlast, -1},
        {"Flame.Fire Blast", "power", &flameBlast, -1},
        {tr("RecipeColon") + "Steel.10", "recipe", &g_recipeList[1], -1},
        {"S_Gear_Twin", "salvage", &gearTwin, -1},
    };
    for (const Case& c : cases) {
        g_shown = Shown{};
        textLinkOpenInfo(c.key.c_str());
        EXPECT_EQ(g_shown.what, c.what) << c.key;
        EXPECT_EQ(g_shown.item, c.item) << c.key;
        EXPECT_EQ(g_shown.level, c.level) << c.key;
    }
    g_shown = Shown{};
    textLinkOpenInfo((tr("PowerColonEx") + "Gear").c_str());  // power only: the salvage is not shown
    EXPECT_EQ(g_shown.what, "");
}

TEST_F(TextLinks, MarkupIsALinkOnlyForPlainResolvingKeys) {
    EXPECT_EQ(textLinkMarkup("Fire Blast"), "<a href=\"cmd:link_info Fire Blast\"><b>[Fire Blast]</b></a>");
    EXPECT_EQ(textLinkMarkup("Accuracy.25"), "<a href=\"cmd:link_info Accuracy.25\"><b>[Accuracy.25]</b></a>");
    // Nothing typed into brackets becomes markup of its own.
    EXPECT_EQ(textLinkMarkup("<b>Veraviri"), "[&lt;b&gt;Veraviri]");
    EXPECT_EQ(textLinkMarkup("Accuracy.\"><a href=\"cmd:quit"), "[Accuracy.\"&gt;&lt;a href=\"cmd:quit]");
    // A resolving key that could close the link's attribute stays text.
    ASSERT_TRUE(textLinkExists("Say \"hi\""));
    EXPECT_EQ(textLinkMarkup("Say \"hi\""), "[Say \"hi\"]");
}

}  // namespace
