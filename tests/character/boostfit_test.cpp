// Enhancements in powers: which powers a set or plain enhancement fits, which two may be
// combined, catalysts, the same set piece twice in a power, filling powerup components and the
// help text's level and combines.
#include "character/boost.h"

#include <gtest/gtest.h>

#include <string>

#include "boostsetfixture.h"
#include "character/itemdict.h"
#include "character/proficiency.h"
#include "character/rewardtoken.h"
#include "core/language/msgstore.h"
#include "core/language/scriptvars.h"
#include "core/stashtable.h"
#include "textparser/scriptvars.h"

namespace {

using chartest::SetWorld;

// Runs the fitting, combining, catalyst, component and help text rules on boosts placed in two
// powers, scorch and sear, or made loose with no power around them. The world and its definitions
// come from SetWorld; made lists the loose boosts, which TearDown destroys before that world goes.
// Some tests also fill global dictionaries, swap the message store or set flags on a shared
// definition, and they undo such changes themselves at their end.
class BoostFit : public SetWorld {
protected:
    void SetUp() override {
        // Must come first: the two powers are added to flame from definitions that the base
        // fixture provides.
        SetWorld::SetUp();
        scorch = powerset_AddPower(p("Arcane_Blast.Flame.Scorch"), flame, 0, nullptr);
        sear = powerset_AddPower(p("Arcane_Blast.Flame.Sear"), flame, 0, nullptr);
    }
    // The boost has a null parent power, as one lying in the inventory does. made takes charge of
    // it, so a test must not destroy it too.
    Boost* loose(const char* base, int level = 24, int combines = 0) {
        Boost* b = boost_Create(p(base), 0, nullptr, level, combines, nullptr, 0, nullptr, 0);
        made.push_back(b);
        return b;
    }
    void TearDown() override {
        for (Boost* b : made) boost_Destroy(b);
        SetWorld::TearDown();
    }
    Power* scorch = nullptr;
    Power* sear = nullptr;
    std::vector<Boost*> made;
};

TEST_F(BoostFit, AnEnhancementFitsByItsSetItsOriginAndItsType) {
    struct Case {
        const char* boost;
        bool inSear;
        int origin;  // of the character
        bool fits;
    } cases[] = {
        {"Boosts.Veravi.Veravi_Acc_A", false, 1, true},
        {"Boosts.Veravi.Veravi_Dmg", true, 1, false},   // Sear does not accept Veravi
        {"Boosts.Zorani.Zorani_Acc", true, 1, false},   // accepted, but Sear takes no accuracy
        {"Boosts.Plain.Plain_Dmg", true, 1, false},     // origin Marovi only
        {"Boosts.Plain.Plain_Dmg", true, 2, true},
        {"Boosts.Plain.Plain_Acc", false, 3, false},    // Tazzu is not among its origins
        {"Boosts.Plain.Plain_Acc", false, 0, true},
    };
    for (const Case& c : cases) {
        // boost_FitsPower is given no character, so the origin to judge by is put on the hero
        // first. The two Plain_Dmg cases in sear differ in nothing else and go from false to true
        // between origin 1 and origin 2.
        hero.c.origin = g_CharacterOrigins.ppOrigins[c.origin];
        EXPECT_EQ(boost_FitsPower(c.inSear ? sear : scorch, loose(c.boost)), c.fits)
            << c.boost << " origin " << c.origin;
    }
    EXPECT_FALSE(boost_FitsPower(nullptr, loose("Boosts.Plain.Plain_Acc")));
}

TEST_F(BoostFit, CombiningNeedsOneSlottedPowerAndMatchingEntries) {
    slot(scorch, {p("Boosts.Plain.Plain_Acc"), p("Boosts.Plain.Plain_Acc")});
    slot(sear, {p("Boosts.Plain.Plain_Dmg")});
    Boost* inScorch = scorch->ppSlots[0];
    Boost* alsoInScorch = scorch->ppSlots[1];
    Boost* inSear = sear->ppSlots[0];
    struct Case {
        const char* what;
        Boost* a;
        Boost* b;
        bool combine;
    } cases[] = {
        {"same power", inScorch, alsoInScorch, true},
        {"the same boost twice", inScorch, inScorch, true},
        {"different powers", inScorch, inSear, false},
        {"both in the inventory", loose("Boosts.Plain.Plain_Acc"), loose("Boosts.Plain.Plain_Acc"), false},
        {"inventory one fits the slotted one's power", loose("Boosts.Plain.Plain_Acc"), inScorch, true},
        {"origins in another order still match", loose("Boosts.Plain.Plain_Acc_Two"), inScorch, true},
        {"inventory one does not fit", loose("Boosts.Plain.Plain_Dmg"), inScorch, false},
        {"not combinable", loose("Boosts.Plain.Fixed_Acc"), inScorch, false},
        {"upper one combined twice", loose("Boosts.Plain.Plain_Acc", 22, 2), inScorch, false},
        {"lower one combined twice", loose("Boosts.Plain.Plain_Acc", 20, 2), inScorch, true},
        {"different types", loose("Boosts.Veravi.Veravi_Dmg"), inScorch, false},
    };
    // A boost paired with itself passes here; boost_Combine is what turns that pair down. The
    // limit on combines weighs only on the upper one: two combines at level 22 are refused, the
    // same two at level 20 pass.
    for (const Case& c : cases) EXPECT_EQ(boost_CanCombine(c.a, c.b), c.combine) << c.what;
}

TEST_F(BoostFit, ACatalystIsJudgedInPlaceOfTheBoostAndPutsItBack) {
    // The converted enhancement may only be slotted where no other of it is.
    slot(scorch, {p("Boosts.Plain.Catalyst_Acc"), p("Boosts.Plain.Catalyst_Acc")});
    Boost* first = scorch->ppSlots[0];
    EXPECT_TRUE(boost_CanCatalyze(first));
    EXPECT_EQ(scorch->ppSlots[0], first);
    // This replaces the whole contents of the power, so first must not be used from here on.
    slot(scorch, {p("Boosts.Plain.Catalyst_Acc"), p("Boosts.Plain.Fixed_Acc")});
    // Fixed_Acc in the other slot now blocks the conversion, where a second unconverted
    // Catalyst_Acc did not.
    EXPECT_FALSE(boost_CanCatalyze(scorch->ppSlots[0]));
    // A refusal has to undo the trial too: the slot count is unchanged and slot 0 is filled again.
    EXPECT_EQ(eaSize(&scorch->ppSlots), 2);
    EXPECT_NE(scorch->ppSlots[0], nullptr);
    EXPECT_FALSE(boost_CanCatalyze(loose("Boosts.Plain.Plain_Acc")));  // names no conversion
}

TEST_F(BoostFit, TheSamePieceOfASetIsFoundInAnotherSlot) {
    // The order fixes the answers: the two variants of one piece sit in slots 1 and 3, so each
    // finds the other.
    slot(scorch, {p("Boosts.Veravi.Veravi_Dmg"), p("Boosts.Veravi.Veravi_Acc_A"),
                  p("Boosts.Plain.Plain_Acc"), p("Boosts.Veravi.Veravi_Acc_B")});
    EXPECT_EQ(boost_SameSetPieceSlot(scorch->ppSlots[1], scorch), 3);  // another variant
    EXPECT_EQ(boost_SameSetPieceSlot(scorch->ppSlots[3], scorch), 1);
    EXPECT_EQ(boost_SameSetPieceSlot(scorch->ppSlots[0], scorch), -1);
    EXPECT_EQ(boost_SameSetPieceSlot(scorch->ppSlots[2], scorch), -1);  // in no set
}

TEST_F(BoostFit, ComponentsFillByNameOrBySameOriginProficiency) {
    // The last two numbers are origin and rarity: gear and cog share origin 1, rune has origin 3.
    Proficiency gear{0, "Gear_Kosa", nullptr, nullptr, nullptr, nullptr, 1, 2};
    Proficiency cog{0, "Cog_Kosa", nullptr, nullptr, nullptr, nullptr, 1, 3};
    Proficiency rune{0, "Rune_Kosa", nullptr, nullptr, nullptr, nullptr, 3, 2};
    g_ProficiencyDict.index.haByName = stashTableCreateWithStringKeys(8, 0, __FILE__, __LINE__);
    for (Proficiency* pr : {&gear, &cog, &rune})
        stashAddPointer(g_ProficiencyDict.index.haByName, pr->pchName, pr, false);
    ItemDefHeader recipe{0, "Plain_Acc"};
    // Filling looks for a recipe under the enhancement's own name, so Plain_Acc needs this entry
    // before the first call.
    g_RecipeDict.haByName = stashTableCreateWithStringKeys(8, 0, __FILE__, __LINE__);
    stashAddPointer(g_RecipeDict.haByName, recipe.name, &recipe, false);

    BoostComponent parts[3] = {{kRewardItemType_Salvage, "Tazu_Spring", 0},
                               {kRewardItemType_Proficiency, "Gear_Kosa", 0},
                               {kRewardItemType_Salvage, "Tazu_Spring", 0}};
    Boost* b = boost_Create(p("Boosts.Plain.Plain_Acc"), 0, nullptr, 24, 0, nullptr, 0, parts, 3);
    made.push_back(b);
    // Names match without regard to case. Two calls fill both Tazu_Spring slots, 0 and 2, one at a
    // time, and a third finds none open.
    EXPECT_TRUE(boost_FillComponent(b, kRewardItemType_Salvage, "TAZU_SPRING", 0));
    EXPECT_TRUE(boost_FillComponent(b, kRewardItemType_Salvage, "Tazu_Spring", 0));
    EXPECT_EQ(b->aComponents[2].bFilled, 1);
    EXPECT_FALSE(boost_FillComponent(b, kRewardItemType_Salvage, "Tazu_Spring", 0));  // all full
    // A proficiency of the same origin fills the slot only at that slot's rarity.
    EXPECT_FALSE(boost_FillComponent(b, kRewardItemType_Proficiency, "Rune_Kosa", 2));
    EXPECT_FALSE(boost_FillComponent(b, kRewardItemType_Proficiency, "Cog_Kosa", 3));
    // The rarity compared is the one passed in: Cog_Kosa's own is 3, yet with 2 it fits the
    // Gear_Kosa slot.
    EXPECT_TRUE(boost_FillComponent(b, kRewardItemType_Proficiency, "Cog_Kosa", 2));
    EXPECT_EQ(b->aComponents[1].bFilled, 1);
    // No recipe of the enhancement's name: nothing is filled.
    Boost* other = boost_Create(p("Boosts.Plain.Plain_Dmg"), 0, nullptr, 24, 0, nullptr, 0, parts, 3);
    made.push_back(other);
    EXPECT_FALSE(boost_FillComponent(other, kRewardItemType_Salvage, "Tazu_Spring", 0));

    // Both tables hold pointers to locals of this test, so they go before it returns. The globals
    // are cleared as well, or a later lookup would follow a freed table.
    stashTableDestroy(g_RecipeDict.haByName);
    g_RecipeDict.haByName = nullptr;
    stashTableDestroy(g_ProficiencyDict.index.haByName);
    g_ProficiencyDict.index.haByName = nullptr;
}

TEST_F(BoostFit, TheHelpTextShowsTheLevelTheRulesPick) {
    MessageStore* store = msCreate(false);
    initMessageStore(store, 0, nullptr);
    ASSERT_TRUE(msAddMessage(store, "FixedAccHelp", "L{Level} C{Combines}", nullptr));
    MessageStore* before = localizedGetMainStore();
    localizedSetMainStore(store);
    scriptVarsInstallHooks();
    hero.c.level = 31;  // not a player: the level its experience reaches is its own
    // The cast lets the cases switch two flags on the shared definition, which the boosts made
    // from it then follow.
    auto* fixed = const_cast<BasePower*>(p("Boosts.Plain.Fixed_Acc"));
    char text[64];
    struct Case {
        const char* what;
        bool boostable, attuned, withBoost;
        int level, combines;
        const char* expect;
    } cases[] = {
        {"plain: level + combines", false, false, true, 20, 3, "L23 C3"},
        {"boostable: the boost's own level", true, false, true, 20, 3, "L20 C3"},
        {"attuned: the owner's experience level", false, true, true, 20, 3, "L31 C3"},
        {"no boost: the level given", false, false, false, 140, 0, "L100 C0"},
        {"no boost, attuned", false, true, false, 12, 0, "L31 C0"},
        {"clamped below", false, false, true, -5, 1, "L0 C1"},
    };
    for (const Case& c : cases) {
        fixed->bBoostBoostable = c.boostable;
        fixed->bBoostUsePlayerLevel = c.attuned;
        // Without a boost the level passed to boost_InfoText counts, held to at most 100, so 140
        // shows as 100. With one, -5 + 1 = -4 shows as 0.
        Boost* b = c.withBoost ? loose("Boosts.Plain.Fixed_Acc", c.level, c.combines) : nullptr;
        boost_InfoText(text, sizeof text, heroEnt, b, fixed, c.level);
        EXPECT_STREQ(text, c.expect) << c.what;
    }
    // With both flags off the short text follows the plain rule: 20 + 3 = 23. The 5 passed in is
    // not used, since there is a boost.
    fixed->bBoostBoostable = 0;
    fixed->bBoostUsePlayerLevel = 0;
    boost_ShortInfoText(text, sizeof text, loose("Boosts.Plain.Fixed_Acc", 20, 3), fixed, 5);
    EXPECT_STREQ(text, "L23 CCombines");  // no Combines variable: the clause shows its name
    scriptVarsSetHooks(nullptr);
    // The old store goes back first, so the main store is not left pointing at a destroyed one.
    localizedSetMainStore(before);
    destroyMessageStore(store);
}

}  // namespace
