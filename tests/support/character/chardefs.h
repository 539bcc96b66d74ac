// Invented power definitions shared by the character tests and the character fuzz programs.
#pragma once

namespace chartest {

// Invented definitions for the owned-power and character tests. The class categories are
// Arcane_Blast, Arcane_Guard, Pool and Epic; Pool.Leaping and Temporary_Powers are shared.
inline constexpr char kCategories[] = R"(
PowerCategory Arcane_Blast
{
	PowerSets Arcane_Blast.Flame
}
PowerCategory Arcane_Guard
{
	PowerSets Arcane_Guard.Ward
}
PowerCategory Pool
{
	PowerSets Pool.Leaping
}
PowerCategory Epic
{
	PowerSets Epic.Storm
}
PowerCategory Inherent
{
	PowerSets Inherent.Inherent Inherent.Fitness
}
PowerCategory Temporary_Powers
{
	PowerSets Temporary_Powers.Temporary_Powers
}
PowerCategory Incarnate
{
	PowerSets Incarnate.Alpha
}
PowerCategory Boosts
{
	PowerSets Boosts.Quenti_Set
}
PowerCategory Inspirations
{
	PowerSets Inspirations.Tier1
}
)";

// The second text loadPowerTexts reads into the dictionary, after kCategories and before kPowers.
// The ten full names here are the ten that the PowerSets lines of kCategories list, so a set added
// or renamed in one text must change in the other, and each name under Powers needs its definition
// in kPowers. Shared 1 marks just Pool.Leaping and Temporary_Powers.Temporary_Powers, and
// ForceLevelBought 4 just Arcane_Guard.Ward; the other sets leave both fields out. Inherent is the
// one category with two sets.
inline constexpr char kSets[] = R"(
PowerSet Arcane_Blast.Flame
{
	Name Flame
	Powers Arcane_Blast.Flame.Scorch Arcane_Blast.Flame.Sear
}
PowerSet Arcane_Guard.Ward
{
	Name Ward
	Powers Arcane_Guard.Ward.Ward_Shell
	ForceLevelBought 4
}
PowerSet Pool.Leaping
{
	Name Leaping
	Shared 1
	Powers Pool.Leaping.Bound Pool.Leaping.Combat_Jumping
}
PowerSet Epic.Storm
{
	Name Storm
	Powers Epic.Storm.Gale
}
PowerSet Inherent.Inherent
{
	Name Inherent
	Powers Inherent.Inherent.Rest Inherent.Inherent.Sprint
}
PowerSet Inherent.Fitness
{
	Name Fitness
	Powers Inherent.Fitness.Swift
}
PowerSet Temporary_Powers.Temporary_Powers
{
	Name Temporary_Powers
	Shared 1
	Powers Temporary_Powers.Temporary_Powers.Ruzo_Jetpack
}
PowerSet Incarnate.Alpha
{
	Name Alpha
	Powers Incarnate.Alpha.Alpha_Spark
}
PowerSet Boosts.Quenti_Set
{
	Name Quenti_Set
	Powers Boosts.Quenti_Set.Quenti_Acc Boosts.Quenti_Set.Quenti_Dmg Boosts.Quenti_Set.Quenti_Sole
}
PowerSet Inspirations.Tier1
{
	Name Tier1
	Powers Inspirations.Tier1.Cala_Luck
}
)";

// One definition for each of the fifteen powers the sets name. The boost numbers overlap in part:
// Scorch lists 7 and 8 and Sear 7 alone, so Quenti_Dmg (8) shares a number with Scorch but none
// with Sear, while Quenti_Acc and Quenti_Sole (7) share one with both. MaxBoosts differs too, 6
// against 2. Quenti_Sole alone carries a SlotRequires expression, which names the power itself.
// Frost is a CustomFX of both Flame powers, Ember of Scorch only.
inline constexpr char kPowers[] = R"(
Power Arcane_Blast.Flame.Scorch
{
	Name Scorch
	Type kClick
	EffectArea kCone
	Radius 60
	Arc 90
	BoostsAllowed 7 8
	MaxBoosts 6
	NumCharges 3
	UsageTime 12.5
	DontSetStance true
	ServerTrayPriority 2
	PrimaryTint 200 100 50
	SecondaryTint 10 20 30
	CustomFX Ember
		AttackFX fx/ember/attack.fx
	End
	CustomFX Frost
		AttackFX fx/frost/attack.fx
	End
}
Power Arcane_Blast.Flame.Sear
{
	Name Sear
	Type kClick
	EffectArea kSphere
	Radius 20
	BoostsAllowed 7
	MaxBoosts 2
	CustomFX Frost
		AttackFX fx/frost/sear.fx
	End
}
Power Arcane_Guard.Ward.Ward_Shell
{
	Name Ward_Shell
	Type kToggle
}
Power Pool.Leaping.Bound
{
	Name Bound
	Type kToggle
}
Power Pool.Leaping.Combat_Jumping
{
	Name Combat_Jumping
	Type kAuto
}
Power Epic.Storm.Gale
{
	Name Gale
	Type kClick
}
Power Inherent.Inherent.Rest
{
	Name Rest
	Type kToggle
}
Power Inherent.Inherent.Sprint
{
	Name Sprint
	Type kToggle
}
Power Inherent.Fitness.Swift
{
	Name Swift
	Type kAuto
}
Power Temporary_Powers.Temporary_Powers.Ruzo_Jetpack
{
	Name Ruzo_Jetpack
	Type kClick
}
Power Incarnate.Alpha.Alpha_Spark
{
	Name Alpha_Spark
	Type kClick
}
Power Boosts.Quenti_Set.Quenti_Acc
{
	Name Quenti_Acc
	Type kBoost
	BoostsAllowed 7
}
Power Boosts.Quenti_Set.Quenti_Dmg
{
	Name Quenti_Dmg
	Type kBoost
	BoostsAllowed 8
}
Power Boosts.Quenti_Set.Quenti_Sole
{
	Name Quenti_Sole
	Type kBoost
	BoostsAllowed 7
	SlotRequires Quenti_Sole PowerBoostsSlotted> 1 <
}
Power Inspirations.Tier1.Cala_Luck
{
	Name Cala_Luck
	Type kInspiration
}
)";

}  // namespace chartest
