// Invented enhancement sets over a small live dictionary: two attack powers, three sets of
// enhancements (one piece with two variants, an account-bound variant, an attuned one), two
// automatic bonus powers, the conversion groups, and a character holding the powers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/boost.h"
#include "character/boostset.h"
#include "character/character.h"
#include "character/powers.h"
#include "charfixtures.h"
#include "chartestdata.h"
#include "core/earray.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace chartest {

inline constexpr char kSetCategories[] = R"(
PowerCategory Arcane_Blast
{
	PowerSets Arcane_Blast.Flame
}
PowerCategory Boosts
{
	PowerSets Boosts.Veravi Boosts.Zorani Boosts.Plain
}
PowerCategory Set_Bonus
{
	PowerSets Set_Bonus.Set_Bonus
}
)";

inline constexpr char kSetSets[] = R"(
PowerSet Arcane_Blast.Flame
{
	Name Flame
	Powers Arcane_Blast.Flame.Scorch Arcane_Blast.Flame.Sear
}
PowerSet Boosts.Veravi
{
	Name Veravi
	Powers Boosts.Veravi.Veravi_Acc_A Boosts.Veravi.Veravi_Acc_B Boosts.Veravi.Veravi_Dmg Boosts.Veravi.Veravi_End
}
PowerSet Boosts.Zorani
{
	Name Zorani
	Powers Boosts.Zorani.Zorani_Acc Boosts.Zorani.Zorani_Bound Boosts.Zorani.Zorani_Attuned
}
PowerSet Boosts.Plain
{
	Name Plain
	Powers Boosts.Plain.Plain_Acc Boosts.Plain.Plain_Acc_Two Boosts.Plain.Plain_Dmg Boosts.Plain.Catalyst_Acc Boosts.Plain.Fixed_Acc
}
PowerSet Set_Bonus.Set_Bonus
{
	Name Set_Bonus
	Powers Set_Bonus.Set_Bonus.Bonus_Regen Set_Bonus.Set_Bonus.Bonus_Run
}
)";

// Origins 0..4 are listed first in every BoostsAllowed; 7 is accuracy, 8 damage, 9 endurance.
inline constexpr char kSetPowers[] = R"(
Power Arcane_Blast.Flame.Scorch
{
	Name Scorch
	Type kClick
	BoostsAllowed 7 8 9
	MaxBoosts 6
}
Power Arcane_Blast.Flame.Sear
{
	Name Sear
	Type kClick
	BoostsAllowed 8
	MaxBoosts 6
}
Power Boosts.Veravi.Veravi_Acc_A
{
	Name Veravi_Acc_A
	DisplayName VeraviAcc
	Type kBoost
	BoostsAllowed 0 1 7
}
Power Boosts.Veravi.Veravi_Acc_B
{
	Name Veravi_Acc_B
	DisplayName VeraviAccOther
	Type kBoost
	BoostsAllowed 0 1 7
}
Power Boosts.Veravi.Veravi_Dmg
{
	Name Veravi_Dmg
	Type kBoost
	BoostsAllowed 0 1 8
}
Power Boosts.Veravi.Veravi_End
{
	Name Veravi_End
	Type kBoost
	BoostsAllowed 0 1 9
}
Power Boosts.Zorani.Zorani_Acc
{
	Name Zorani_Acc
	Type kBoost
	BoostsAllowed 0 1 7
}
Power Boosts.Zorani.Zorani_Bound
{
	Name Zorani_Bound
	Type kBoost
	BoostsAllowed 0 1 7
	BoostAccountBound 1
}
Power Boosts.Zorani.Zorani_Attuned
{
	Name Zorani_Attuned
	Type kBoost
	BoostsAllowed 0 1 7
	BoostUsePlayerLevel 1
}
Power Boosts.Plain.Plain_Acc
{
	Name Plain_Acc
	Type kBoost
	BoostsAllowed 0 1 7
}
Power Boosts.Plain.Plain_Acc_Two
{
	Name Plain_Acc_Two
	Type kBoost
	BoostsAllowed 1 0 7
}
Power Boosts.Plain.Plain_Dmg
{
	Name Plain_Dmg
	Type kBoost
	BoostsAllowed 2 8
}
Power Boosts.Plain.Catalyst_Acc
{
	Name Catalyst_Acc
	Type kBoost
	BoostsAllowed 0 1 7
	BoostCatalystConversion Boosts.Plain.Fixed_Acc
}
Power Boosts.Plain.Fixed_Acc
{
	Name Fixed_Acc
	DisplayHelp FixedAccHelp
	Type kBoost
	BoostsAllowed 0 1 7
	BoostCombinable 0
	SlotRequires Fixed_Acc PowerBoostsSlotted> 1 <
}
Power Set_Bonus.Set_Bonus.Bonus_Regen
{
	Name Bonus_Regen
	Type kAuto
	NumAllowed 5
}
Power Set_Bonus.Set_Bonus.Bonus_Run
{
	Name Bonus_Run
	Type kAuto
}
)";

// Veravi: three pieces (accuracy in two variants), two pieces earn Bonus_Regen (no upper bound),
// exactly three earn Bonus_Run; levels 20 to 30. Zorani: one piece, default levels. Both in the
// conversion group Ranged; Veravi is slotted in Scorch, Zorani in Scorch and Sear.
inline constexpr char kBoostSets[] = R"(
BoostSet Veravi
{
	DisplayName VeraviName
	GroupName RangedGroup
	ConversionGroups Ranged
	Powers Arcane_Blast.Flame.Scorch
	BoostLists
	{
		Boosts Boosts.Veravi.Veravi_Acc_A Boosts.Veravi.Veravi_Acc_B
	}
	BoostLists
	{
		Boosts Boosts.Veravi.Veravi_Dmg
	}
	BoostLists
	{
		Boosts Boosts.Veravi.Veravi_End
	}
	Bonuses
	{
		DisplayText VeraviTwo
		MinBoosts 2
		AutoPowers Set_Bonus.Set_Bonus.Bonus_Regen
	}
	Bonuses
	{
		DisplayText VeraviThree
		MinBoosts 3
		MaxBoosts 3
		AutoPowers Set_Bonus.Set_Bonus.Bonus_Run
	}
	MinLevel 20
	MaxLevel 30
}
BoostSet Zorani
{
	DisplayName ZoraniName
	GroupName RangedGroup
	ConversionGroups Ranged
	Powers Arcane_Blast.Flame.Scorch Arcane_Blast.Flame.Sear
	BoostLists
	{
		Boosts Boosts.Zorani.Zorani_Acc Boosts.Zorani.Zorani_Bound Boosts.Zorani.Zorani_Attuned
	}
}
)";

inline constexpr char kConversionSets[] = R"(
ConversionSet Ranged
{
	InSet 1
	OutSet 2
}
)";

// The live dictionary with the sets read and indexed, the five origins, and equal
// effectiveness at every level within three of the enhancement's.
class SetWorld : public ::testing::Test {
protected:
    SetWorld()
        : powers_(kSetCategories, kSetSets, kSetPowers),
          origins_(originLists()) {}

    static NamesAndOrigins::Lists originLists() {
        NamesAndOrigins::Lists lists;
        lists.origins = {"Vorali", "Quenti", "Marovi", "Tazzu", "Pelenor"};
        return lists;
    }

    void SetUp() override {
        boostTables().effectAbove = {1.f, 1.f, 1.f, 1.f};
        boostTables().effectBelow = {1.f, 1.f, 1.f, 1.f};
        boostset_Destroy(&g_PowerDictionary);  // no link cached from another test's powers
        EXPECT_TRUE(ParserReadText(kBoostSets, ParseBoostSetList, &g_BoostSets));
        EXPECT_TRUE(ParserReadText(kConversionSets, ParseConversionSetList, &g_ConversionSets));
        g_PowerDictionary.ppBoostSets = g_BoostSets.ppBoostSets;
        EXPECT_TRUE(boostset_BuildIndexes(&g_PowerDictionary, false, kBoostSetsPath, false));
        hero.c.origin = g_CharacterOrigins.ppOrigins[1];
        hero.c.combatLevel = 24;
        flame = character_AddPowerSet(LivePowers::set("Arcane_Blast.Flame"), &hero.c);
    }
    void TearDown() override {
        boostTables() = BoostTables{};
        boostset_Destroy(&g_PowerDictionary);
        g_PowerDictionary.ppBoostSets = nullptr;
        StructClearFields(ParseBoostSetList, &g_BoostSets);
        StructClearFields(ParseConversionSetList, &g_ConversionSets);
    }

    static const BasePower* p(const char* fullName) { return LivePowers::power(fullName); }
    static const BoostSet* set(const char* name) { return boostset_FindByNameHashed(name); }

    // Fills the power's slots with new enhancements of these definitions at the level.
    static void slot(Power* power, const std::vector<const BasePower*>& bases, int level = 24) {
        power_DestroyAllBoosts(power);
        eaSetSize(&power->ppSlots, 0);
        for (const BasePower* base : bases) {
            const int i = eaSize(&power->ppSlots);
            eaPush(&power->ppSlots, boost_Create(base, i, power, level, 0, nullptr, 0, nullptr, 0));
        }
    }

    LivePowers powers_;
    NamesAndOrigins origins_;
    TestWorld world;
    Entity* heroEnt = world.add();
    HeldCharacter hero{heroEnt};
    PowerSet* flame = nullptr;
};

}  // namespace chartest
