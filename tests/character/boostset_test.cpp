// Enhancement sets: the indexes and their reports, set bonuses by distinct pieces, the bonus
// powers granted and revoked across powers, and conversion paid with converters.
#include "character/boostset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "boostsetfixture.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/salvage.h"
#include "core/stashtable.h"
#include "file/gamefolder.h"
#include "support/errorcapture.h"
#include "textparser/parserbin.h"

namespace {

using chartest::LivePowers;
using chartest::SetWorld;

// Takes enhancement sets from parsed text through to granted bonus powers and paid conversions.
// SetWorld reads the set text into g_BoostSets and g_ConversionSets, links it to the live powers
// with boostset_BuildIndexes and gives a hero at combatLevel 24 the Flame power set. The
// Conversion fixture puts a converter salvage on top of that, while BoostSetFiles goes without
// SetWorld and reaches the same indexes through binary caches and load_BoostSetFiles. The
// dictionaries are globals, so what a test adds to them has to be taken out again before the next
// one starts.
class BoostSets : public SetWorld {};

TEST_F(BoostSets, IndexesLinkSetsPowersAndGroups) {
    const BoostSet* veravi = set("VERAVI");  // names any case
    const BoostSet* zorani = set("Zorani");
    ASSERT_NE(veravi, nullptr);
    ASSERT_NE(zorani, nullptr);

    // Accepted sets on the powers the sets name; membership on every variant.
    const BasePower* scorch = p("Arcane_Blast.Flame.Scorch");
    const BasePower* sear = p("Arcane_Blast.Flame.Sear");
    EXPECT_EQ(eaSize(&scorch->ppBoostSets), 2);
    ASSERT_EQ(eaSize(&sear->ppBoostSets), 1);
    EXPECT_EQ(sear->ppBoostSets[0], zorani);
    // Veravi_Acc_B is the second variant of its piece and Zorani_Bound the second of Zorani's only
    // piece, so a link set just on the first variant would fail here.
    EXPECT_EQ(p("Boosts.Veravi.Veravi_Acc_B")->pBoostSetMember, veravi);
    EXPECT_EQ(p("Boosts.Zorani.Zorani_Bound")->pBoostSetMember, zorani);
    EXPECT_EQ(p("Boosts.Plain.Plain_Acc")->pBoostSetMember, nullptr);

    EXPECT_STREQ(boostset_GroupNameByPower("Boosts.Veravi.Veravi_Dmg"), "RangedGroup");
    EXPECT_STREQ(boostset_DisplayNameByPower("Boosts.Zorani.Zorani_Acc"), "ZoraniName");
    BoostSet* const* ranged = boostset_GroupSets("ranged");
    ASSERT_EQ(eaSize(&ranged), 2);
    EXPECT_EQ(ranged[0], veravi);
    EXPECT_EQ(ranged[1], zorani);

    // Level ranges: given, or 10..50; open is level + 1 inside.
    EXPECT_EQ(zorani->iMinLevel, 10);
    EXPECT_EQ(zorani->iMaxLevel, 50);
    // Veravi runs from 20 to 30. An argument of 18 tests level 19 and fails, 19 tests 20, 29 tests
    // 30, and 30 tests 31 and fails.
    EXPECT_FALSE(boostset_SetOpenAtLevel(veravi, nullptr, 18));
    EXPECT_TRUE(boostset_SetOpenAtLevel(veravi, nullptr, 19));
    EXPECT_TRUE(boostset_SetOpenAtLevel(veravi, nullptr, 29));
    EXPECT_FALSE(boostset_SetOpenAtLevel(veravi, nullptr, 30));
    EXPECT_TRUE(boostset_GroupHasChoice(nullptr, "Ranged", 24));
    // Level 36 is still inside Zorani's 10 to 50 but past Veravi's 30: one open set is not a
    // choice, two are.
    EXPECT_FALSE(boostset_GroupHasChoice(nullptr, "Ranged", 35));
    EXPECT_FALSE(boostset_GroupHasChoice(nullptr, "Melee", 24));

    EXPECT_EQ(boostset_FindPiece(veravi, p("Boosts.Veravi.Veravi_Acc_B")), veravi->ppBoostLists[0]);
    EXPECT_EQ(boostset_FindPiece(veravi, p("Boosts.Zorani.Zorani_Acc")), nullptr);
    ASSERT_NE(boostset_FindByName("RANGED"), nullptr);
    EXPECT_EQ(boostset_FindByName("RANGED")->iOutSet, 2);
    EXPECT_EQ(boostset_FindByName("Melee"), nullptr);
}

TEST_F(BoostSets, DefinitionFaultsAreReportedAndLoadingGoesOn) {
    chartest::Reports reports;
    // Only Veravi's accuracy piece has variants with different DisplayName values, VeraviAcc and
    // VeraviAccOther, which makes exactly one report.
    boostset_CheckDisplayNames(&g_PowerDictionary);
    EXPECT_TRUE(reports.saw("BoostList 0 of BoostSet Veravi has display name mismatch."));
    EXPECT_EQ(reports.count(), 1u);

    // A second Veravi which also claims a Zorani piece; its links that stop at a power set or a
    // category name no power: they count as powers that are gone.
    BoostSetList more{};
    ASSERT_TRUE(ParserReadText(R"(
BoostSet Veravi
{
	GroupName OtherGroup
	Powers Boosts.Plain
	BoostLists
	{
		Boosts Boosts.Zorani.Zorani_Acc Set_Bonus
	}
	Bonuses
	{
		AutoPowers Boosts.Zorani
	}
}
)",
                               ParseBoostSetList, &more));
    const BoostSet* first = set("Veravi");
    eaPush(&g_BoostSets.ppBoostSets, more.ppBoostSets[0]);
    // The push can move the array, so the dictionary's copy of the pointer has to be taken again
    // before the build reads it.
    g_PowerDictionary.ppBoostSets = g_BoostSets.ppBoostSets;
    reports.clear();
    EXPECT_FALSE(boostset_BuildIndexes(&g_PowerDictionary, false, kBoostSetsPath, true));
    EXPECT_TRUE(reports.saw("Boostset Veravi refers to a missing power."));
    EXPECT_TRUE(reports.saw("Duplicate Boostset Veravi found."));
    EXPECT_TRUE(reports.saw(
        "Boosts.Zorani.Zorani_Acc BoostSet membership changed from Zorani to Veravi"));
    EXPECT_EQ(set("Veravi"), first);  // the first of a repeated name stays indexed
    const BoostSet* second = more.ppBoostSets[0];
    // A name that finds no power leaves a null entry in place, so the array keeps its length and
    // code that walks it must expect null.
    EXPECT_EQ(second->ppPowers[0], nullptr);
    EXPECT_EQ(second->ppBoostLists[0]->ppBoosts[1], nullptr);
    EXPECT_EQ(second->ppBonuses[0]->ppAutoPowers[0], nullptr);
    EXPECT_EQ(eaSize(&p("Arcane_Blast.Flame.Scorch")->ppBoostSets), 2);  // not added twice
    // The second Veravi belongs to more. It has to leave g_BoostSets before more is cleared, or
    // TearDown would clear the same record again.
    eaPop(&g_BoostSets.ppBoostSets);
    g_PowerDictionary.ppBoostSets = g_BoostSets.ppBoostSets;
    StructClearFields(ParseBoostSetList, &more);
}

TEST_F(BoostSets, RandomVariantsSkipTheExcludedAndAccountBoundOnes) {
    const BoostSet* zorani = set("Zorani");
    const BasePower* acc = p("Boosts.Zorani.Zorani_Acc");
    const BasePower* bound = p("Boosts.Zorani.Zorani_Bound");
    const BasePower* attuned = p("Boosts.Zorani.Zorani_Attuned");
    std::set<const BasePower*> drawn, drawnAttuned;
    // Sixty draws settle this by weight of chance: with two candidates at even odds, seeing only
    // one of them has a probability of 2 in 2^60.
    for (int i = 0; i < 60; ++i) {
        drawn.insert(boostset_RandomBoost(zorani, attuned, false));
        drawnAttuned.insert(boostset_RandomBoost(zorani, acc, true));
    }
    // Of Zorani's three variants the excluded attuned one and the account-bound one drop out,
    // which leaves acc. With true as the last argument the account-bound one is let in.
    EXPECT_EQ(drawn, (std::set<const BasePower*>{acc}));
    EXPECT_EQ(drawnAttuned, (std::set<const BasePower*>{bound, attuned}));
    EXPECT_EQ(boostset_RandomBoost(nullptr, nullptr, true), nullptr);
}

TEST_F(BoostSets, BonusesCountDistinctPiecesThatWorkAtTheCombatLevel) {
    const BasePower* accA = p("Boosts.Veravi.Veravi_Acc_A");
    const BasePower* accB = p("Boosts.Veravi.Veravi_Acc_B");
    const BasePower* dmg = p("Boosts.Veravi.Veravi_Dmg");
    const BasePower* end = p("Boosts.Veravi.Veravi_End");
    const BasePower* zacc = p("Boosts.Zorani.Zorani_Acc");
    Power* scorch = powerset_AddPower(p("Arcane_Blast.Flame.Scorch"), flame, 0, nullptr);
    struct Case {
        const char* what;
        std::vector<const BasePower*> slotted;
        int outOfRangeSlot;  // slotted 20 levels too high: counts only if always counted
        std::set<std::string> bonuses;
    } cases[] = {
        {"one piece", {accA}, -1, {}},
        {"two variants of one piece count once", {accA, accB}, -1, {}},
        {"two pieces", {accA, dmg}, -1, {"VeraviTwo"}},
        {"two variants and a piece", {accA, accB, dmg}, -1, {"VeraviTwo"}},
        {"three pieces: no upper bound and exactly three", {accA, dmg, end}, -1,
         {"VeraviTwo", "VeraviThree"}},
        {"a piece out of its range", {accA, dmg}, 1, {}},
        {"another set's piece", {accA, zacc}, -1, {}},
    };
    for (const Case& c : cases) {
        slot(scorch, c.slotted);
        // Combat level is 24 and the fixture's tables reach three levels up, so an enhancement at
        // 44 has no effect there and its piece is not counted.
        if (c.outOfRangeSlot >= 0) scorch->ppSlots[c.outOfRangeSlot]->iLevel = 44;
        const BasePower** out = nullptr;
        const BoostSetBonus** active = power_CalcSetBonuses(&hero.c, scorch, &out);
        std::set<std::string> names;
        for (int i = 0; i < eaSize(&active); ++i) names.insert(active[i]->pchDisplayText);
        // Traced for accA, accB and dmg: three slotted, two distinct pieces, so MinBoosts 2 is met
        // and MinBoosts 3 is not. With end in place of accB the count is 3, which meets both.
        EXPECT_EQ(names, c.bonuses) << c.what;
        EXPECT_EQ(eaSize(&out), eaSize(&active)) << c.what;  // one bonus power each
        eaDestroy(&active);
        eaDestroy(&out);
    }

    // Always counted: the out-of-range piece counts again.
    auto* always = const_cast<BasePower*>(dmg);
    always->bBoostAlwaysCountForSet = 1;
    slot(scorch, {accA, dmg});
    scorch->ppSlots[1]->iLevel = 44;
    const BoostSetBonus** active = power_CalcSetBonuses(&hero.c, scorch, nullptr);
    EXPECT_EQ(eaSize(&active), 1);
    eaDestroy(&active);
    // The flag sits on the definition, not on the slotted enhancement, so left set it would go on
    // counting for every Veravi_Dmg.
    always->bBoostAlwaysCountForSet = 0;
}

TEST_F(BoostSets, BonusPowersFollowWhatEveryPowerStillEarns) {
    const BasePower* accA = p("Boosts.Veravi.Veravi_Acc_A");
    const BasePower* dmg = p("Boosts.Veravi.Veravi_Dmg");
    const BasePower* regen = p("Set_Bonus.Set_Bonus.Bonus_Regen");
    Power* first = powerset_AddPower(p("Arcane_Blast.Flame.Scorch"), flame, 0, nullptr);
    // The same power is held twice, so each copy earns Bonus_Regen on its own from the same two
    // pieces.
    Power* second = powerset_AddPower(p("Arcane_Blast.Flame.Scorch"), flame, 0, nullptr);
    auto owned = [&] { return character_CountOwnedPower(&hero.c, regen); };

    slot(first, {accA, dmg});
    // The recalculation is what grants and revokes bonus powers, so it has to follow each change
    // of slots.
    power_RecalcSetBonuses(&hero.c, first);
    EXPECT_EQ(owned(), 1);
    Power* granted = character_OwnsPower(&hero.c, regen);
    ASSERT_NE(granted, nullptr);
    EXPECT_EQ(granted->iLevelTaken, 0);
    power_RecalcSetBonuses(&hero.c, first);  // nothing changed: nothing more granted
    EXPECT_EQ(owned(), 1);

    slot(second, {accA, dmg});
    power_RecalcSetBonuses(&hero.c, second);
    EXPECT_EQ(owned(), 2);

    // The last piece out of one power: the other still earns its grant.
    slot(first, {accA});
    // One piece is below MinBoosts 2, so first loses its bonus and a single copy goes: 2 becomes
    // 1.
    power_RecalcSetBonuses(&hero.c, first);
    EXPECT_EQ(owned(), 1);
    EXPECT_EQ(eaSize(&first->ppBonuses), 0);
    slot(second, {});
    // A power with no enhancements left must be recalculated as well, or its earlier grant would
    // stay with the hero.
    power_RecalcSetBonuses(&hero.c, second);
    EXPECT_EQ(owned(), 0);
}

// Converters in the character's salvage inventory.
class Conversion : public BoostSets {
protected:
    void SetUp() override {
        BoostSets::SetUp();
        ASSERT_TRUE(ParserReadText("Salvage\n{\n\tName S_EnhancementConverter\n\tType Invention\n}\n",
                                   salvage_ParseTable(), &g_SalvageDefs));
        salvage_FinalizeDefs(&g_SalvageDefs, false);
        converter = salvage_IsEnhancementBooster(kEnhancementConverter);
        ASSERT_NE(converter, nullptr);
    }
    void TearDown() override {
        salvage_Clear(&g_SalvageDefs);
        BoostSets::TearDown();
    }
    // Replaces what is in the slot, destroying the old enhancement first. A pointer kept from an
    // earlier put into the same slot is dangling afterwards.
    Boost* put(const BasePower* base, int slot, int level, int combines = 0) {
        boost_Destroy(hero.c.boosts[slot]);
        hero.c.boosts[slot] = boost_Create(base, slot, nullptr, level, combines, nullptr, 0, nullptr, 0);
        return hero.c.boosts[slot];
    }
    // Brings the count to exactly n by adjusting with the difference: from 1 held to 9 it adds 8.
    // The ASSERT leaves just this helper, not the calling test.
    void hold(int n) {
        character_AdjustSalvageEx(&hero.c, converter, n - held(), "test");
        ASSERT_EQ(held(), n);
    }
    int held() { return character_InventoryCount(&hero.c, kInventoryType_Salvage, converter); }
    const Salvage* converter = nullptr;
};

TEST_F(Conversion, WithoutEnoughConvertersNothingChanges) {
    struct Case {
        const char* what;
        const char* group;
        const char* base;
        int level;
        int held;
    } cases[] = {
        {"In with fewer converters than InSet", "In", "Boosts.Veravi.Veravi_Acc_A", 24, 0},
        {"out with fewer than OutSet", "Ranged", "Boosts.Veravi.Veravi_Acc_A", 24, 1},
        {"a group the set is not in", "Melee", "Boosts.Veravi.Veravi_Acc_A", 24, 9},
        {"no other set of the group open", "Ranged", "Boosts.Zorani.Zorani_Acc", 5, 9},
        {"attuned without AllowAttuned", "In", "Boosts.Zorani.Zorani_Attuned", 24, 9},
        {"an enhancement in no set", "In", "Boosts.Plain.Plain_Acc", 24, 9},
    };
    // In costs InSet 1 and a group name costs OutSet 2, so 0 and 1 held are each one short. At
    // level 5 Veravi, which starts at 20, is not open, and that leaves Zorani without a target.
    for (const Case& c : cases) {
        Boost* before = put(p(c.base), 3, c.level, 1);
        hold(c.held);
        EXPECT_EQ(character_ConvertBoost(heroEnt, 3, c.group), -1) << c.what;
        EXPECT_EQ(hero.c.boosts[3], before) << c.what;
        EXPECT_EQ(before->ppowBase, p(c.base)) << c.what;
        EXPECT_EQ(held(), c.held) << c.what;
    }
    EXPECT_EQ(character_ConvertBoost(heroEnt, 70, "In"), -1);
    EXPECT_EQ(character_ConvertBoost(heroEnt, 4, "In"), -1);  // empty slot
    EXPECT_EQ(character_ConvertBoost(heroEnt, 3, nullptr), -1);
    EXPECT_EQ(character_ConvertBoost(nullptr, 3, "In"), -1);
}

TEST_F(Conversion, ConvertingKeepsLevelAndCombinesAndPaysTheCost) {
    // Within the own set: another Veravi variant for one converter.
    put(p("Boosts.Veravi.Veravi_Acc_A"), 3, 24, 2);
    hold(3);
    EXPECT_EQ(character_ConvertBoost(heroEnt, 3, "in"), 3);
    const Boost* now = hero.c.boosts[3];
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now->ppowBase, p("Boosts.Veravi.Veravi_Acc_A"));
    EXPECT_EQ(now->ppowBase->pBoostSetMember, set("Veravi"));
    EXPECT_EQ(now->iLevel, 24);
    EXPECT_EQ(now->iNumCombines, 2);
    EXPECT_EQ(held(), 2);

    // Out to the other set of the group for two each: account-bound variants are not produced.
    hold(2 * 12);
    // The draw is random, hence the repeats: were Zorani_Bound drawn at even odds, twelve misses
    // in a row would have a chance of 1 in 4096. Twelve times OutSet 2 uses up the 24 converters.
    for (int i = 0; i < 12; ++i) {
        put(p("Boosts.Veravi.Veravi_Dmg"), 5, 24);
        EXPECT_EQ(character_ConvertBoost(heroEnt, 5, "Ranged"), 5);
        ASSERT_NE(hero.c.boosts[5], nullptr);
        EXPECT_EQ(hero.c.boosts[5]->ppowBase->pBoostSetMember, set("Zorani"));
        EXPECT_NE(hero.c.boosts[5]->ppowBase, p("Boosts.Zorani.Zorani_Bound"));
    }
    EXPECT_EQ(held(), 0);
}

}  // namespace

namespace {

// The two set files from their caches in a scratch game folder, over the live powers, the way
// the power loader hands them over.
class BoostSetFiles : public vtrtest::GameFolder {
protected:
    // The indexes point at the set records, so they go first, then the dictionary's pointer to the
    // array, and the records last.
    void TearDown() override {
        boostset_Destroy(&g_PowerDictionary);
        g_PowerDictionary.ppBoostSets = nullptr;
        StructClearFields(ParseBoostSetList, &g_BoostSets);
        StructClearFields(ParseConversionSetList, &g_ConversionSets);
        GameFolder::TearDown();
    }
    // Turns text into a binary cache and then frees the parsed copy, so the load has to draw on
    // the file. The ASSERTs return from this helper and do not stop the test by themselves.
    template <class Root>
    void cache(const char* bin, const ParseTableRow* table, const char* text) {
        Root parsed{};
        ASSERT_TRUE(ParserReadText(text, table, &parsed)) << bin;
        std::filesystem::create_directories(dir.file("data/bin"));
        const std::string path = "/" + dir.file(std::string("data/bin/") + bin);
        ASSERT_TRUE(ParserWriteBinaryFile(nullptr, path.c_str(), table, &parsed, nullptr, 0)) << bin;
        StructClearFields(table, &parsed);
    }
    // The set text names powers, and these names are linked to the live dictionary, which
    // therefore has to stand before cache() parses. As a member it is built before the test body
    // and outlives TearDown.
    LivePowers powers{chartest::kSetCategories, chartest::kSetSets, chartest::kSetPowers};
};

TEST_F(BoostSetFiles, TheCachesLoadAndTheIndexesAreBuiltAtTheEnd) {
    cache<BoostSetList>("boostsets.bin", ParseBoostSetList, chartest::kBoostSets);
    cache<ConversionSetList>("conversionsets.bin", ParseConversionSetList, chartest::kConversionSets);
    boostset_Destroy(&g_PowerDictionary);  // the caches were written through the same links
    start();
    chartest::Reports reports;
    load_BoostSetFiles(&g_PowerDictionary, true);

    // The powers are linked again from their names in the cache.
    const BoostSet* veravi = boostset_FindByNameHashed("Veravi");
    ASSERT_NE(veravi, nullptr);
    EXPECT_EQ(LivePowers::power("Boosts.Veravi.Veravi_Dmg")->pBoostSetMember, veravi);
    EXPECT_EQ(eaSize(&LivePowers::power("Arcane_Blast.Flame.Scorch")->ppBoostSets), 2);
    BoostSet* const* ranged = boostset_GroupSets("Ranged");
    EXPECT_EQ(eaSize(&ranged), 2);
    ASSERT_NE(boostset_FindByName("Ranged"), nullptr);
    EXPECT_EQ(boostset_FindByName("Ranged")->iInSet, 1);
    // The display-name check ran after the load.
    EXPECT_TRUE(reports.saw("BoostList 0 of BoostSet Veravi has display name mismatch."));
}

}  // namespace
