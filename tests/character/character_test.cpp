// The character record: a player's eight builds over one set of shared power sets, build
// switching, the set operations, filling empty builds, modes and flags, the tests up a chain of
// creators, and the move of a character into a new record with the trays rebuilt.
#include "character/character.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "character/classes.h"
#include "charfixtures.h"
#include "core/stashtable.h"

namespace {

using chartest::HeldCharacter;
using chartest::LivePowers;
using chartest::TestWorld;

// Gives the full names of a list's sets in list order. A null entry or a set without a definition
// becomes "-" instead of being skipped, so a name's index here is also the set's index in the
// list.
std::vector<std::string> setNames(PowerSet* const* list) {
    std::vector<std::string> names;
    for (int i = 0; i < eaSize(&list); ++i)
        names.push_back(list[i] && list[i]->pDefinition ? list[i]->pDefinition->pchFullName : "-");
    return names;
}

class Characters : public ::testing::Test {
protected:
    void SetUp() override {
        // These four categories are what the class owns. The copy test depends on them:
        // Arcane_Blast.Flame counts as a class set and stays behind, while Incarnate.Alpha lies in
        // none of the four and is carried over.
        cls.pcat[kClassCategory_Primary] = LivePowers::category("Arcane_Blast");
        cls.pcat[kClassCategory_Secondary] = LivePowers::category("Arcane_Guard");
        cls.pcat[kClassCategory_Pool] = LivePowers::category("Pool");
        cls.pcat[kClassCategory_Epic] = LivePowers::category("Epic");
    }
    // Every set on every list records its character and its place.
    static void expectOwnedInPlace(const Character& c) {
        // Only a player has the build lists; for any other character the first slot is null and
        // the single list in powerSets is checked instead.
        const int builds = c.buildPowerSets[0] ? kCharacterBuilds : 1;
        for (int b = 0; b < builds; ++b) {
            PowerSet* const* list = b == c.currentBuild || builds == 1 ? c.powerSets
                                                                       : c.buildPowerSets[b];
            for (int i = 0; i < eaSize(&list); ++i) {
                EXPECT_EQ(list[i]->pOwner, &c) << b << " " << i;
                // A shared set sits in all eight lists but has a single iIndex, so this can hold
                // only if each build keeps the shared sets at the same places, here 0 and 1.
                // Putting a set in front of them in one build would break the index in the others.
                EXPECT_EQ(list[i]->iIndex, i) << b << " " << i;
            }
        }
    }

    LivePowers powers;
    TestWorld world;
    CharacterClass cls{};
};

TEST_F(Characters, APlayersBuildsShareTheSharedSetsAndEachHasItsOwnInherentSets) {
    Entity* e = world.add(true);
    HeldCharacter held{e, &cls};
    Character& c = held.c;
    ASSERT_EQ(powerdict_SharedSetCount(), 2);
    EXPECT_EQ(c.powerSets, c.buildPowerSets[0]);
    EXPECT_EQ(c.currentBuild, 0);
    EXPECT_EQ(c.activeBuild, 0);
    std::set<PowerSet*> inherent;
    for (int b = 0; b < kCharacterBuilds; ++b) {
        PowerSet** list = c.buildPowerSets[b];
        // Appended from the last shared set to the first.
        EXPECT_EQ(setNames(list),
                  (std::vector<std::string>{"Temporary_Powers.Temporary_Powers", "Pool.Leaping",
                                            "Inherent.Inherent", "Inherent.Fitness"}))
            << b;
        // Compared as pointers: equal names would also pass if each build had its own copy, while
        // one object means a power put in a shared set is present in every build.
        EXPECT_EQ(list[0], c.buildPowerSets[0][0]);
        EXPECT_EQ(list[1], c.buildPowerSets[0][1]);
        inherent.insert(list[2]);
        inherent.insert(list[3]);
    }
    // The std::set drops repeated pointers, so 2 sets times 8 builds gives 16 only if no inherent
    // set is used by two builds.
    EXPECT_EQ(inherent.size(), 2u * kCharacterBuilds);
    expectOwnedInPlace(c);

    // Made again on the used record: the old contents go first (the sanitizer counts frees).
    character_Create(&c, e, nullptr, &cls);
    EXPECT_EQ(eaSize(&c.buildPowerSets[7]), 4);
}

TEST_F(Characters, AnyOtherCharacterHasOneListWithTheTemporaryPowers) {
    HeldCharacter critter{world.add(false)};
    EXPECT_EQ(setNames(critter.c.powerSets),
              std::vector<std::string>{"Temporary_Powers.Temporary_Powers"});
    for (PowerSet** list : critter.c.buildPowerSets) EXPECT_EQ(list, nullptr);
    EXPECT_EQ(character_CountPowerSets(&critter.c), 1);
    EXPECT_EQ(character_GetCurrentBuild(nullptr), 0);
    // Switching builds is a player's.
    entity_SwitchBuild(critter.c.entity, 3);
    EXPECT_EQ(critter.c.currentBuild, 0);
}

TEST_F(Characters, CreationRunsTheLevelStepAndTheGrantWhenAsked) {
    static std::vector<std::string> calls;
    calls.clear();
    CharRuleLinks rules;
    rules.levelFinalize = [](Character*, bool grant) {
        calls.push_back(grant ? "level+grant" : "level");
    };
    rules.grantAutoIssuePowers = [](Character*) { calls.push_back("grant"); };
    charSetRuleLinks(rules);
    Entity* e = world.add(true);
    Character c{};
    character_CreateAndGrant(&c, e, nullptr, &cls);
    // The level step runs first and is told not to grant; the grant then comes as a step of its
    // own. A first entry of "level+grant" would mean granting was asked for twice.
    EXPECT_EQ(calls, (std::vector<std::string>{"level", "grant"}));
    character_Destroy(&c);
    charSetRuleLinks(CharRuleLinks{});
}

TEST_F(Characters, SwitchingBuildsKeepsEachBuildsOwnSets) {
    Entity* e = world.add(true);
    HeldCharacter held{e, &cls};
    Character& c = held.c;
    character_SelectBuild(e, 2);
    // Enough sets for build 2's list to grow and move.
    for (const char* s : {"Arcane_Blast.Flame", "Arcane_Guard.Ward", "Epic.Storm", "Incarnate.Alpha"})
        character_AddPowerSet(LivePowers::set(s), &c);
    const std::vector<std::string> two = setNames(c.powerSets);
    // Growing may move the array to a new address. The build's slot must follow powerSets, or
    // switching back to build 2 would pick up the old address.
    EXPECT_EQ(c.buildPowerSets[2], c.powerSets);
    entity_SwitchBuild(e, 5);
    character_AddPowerSet(LivePowers::set("Boosts.Quenti_Set"), &c);
    EXPECT_EQ(setNames(c.buildPowerSets[2]), two);
    entity_SwitchBuild(e, 2);
    EXPECT_EQ(setNames(c.powerSets), two);
    EXPECT_EQ(character_GetCurrentBuild(e), 2);
    EXPECT_EQ(eaSize(&c.buildPowerSets[5]), 5);
    EXPECT_EQ(world.serverTrayRefreshes, 1);

    // Out-of-range builds change nothing.
    entity_SwitchBuild(e, 8);
    entity_SwitchBuild(e, -1);
    EXPECT_EQ(c.currentBuild, 2);

    // Build 2 is current and Quenti_Set was added to build 5: the plain search looks at the
    // current build only, so it misses, while the search through the builds finds it at index 4,
    // after the four starting sets.
    EXPECT_EQ(character_FindPowerSet(&c, LivePowers::set("Boosts.Quenti_Set")), nullptr);
    EXPECT_EQ(character_FindPowerSetInAnyBuild(LivePowers::set("Boosts.Quenti_Set"), &c),
              c.buildPowerSets[5][4]);
    // Index 6: the starting sets take 0 to 3, Flame 4, Ward 5 and Storm 6.
    EXPECT_EQ(character_FindPowerSetInAnyBuild(LivePowers::set("Epic.Storm"), &c), c.powerSets[6]);

    // Every power in every build, ending on the active build.
    powerset_AddPower(LivePowers::power("Epic.Storm.Gale"), c.powerSets[6], 0, nullptr);
    // The active build is set apart from the current one, 2, to show the side effect of the count:
    // it walks the builds and leaves the active one, 3, as the current build. A caller that goes
    // on working with powerSets afterwards must expect a different list.
    c.activeBuild = 3;
    EXPECT_EQ(character_CountPowersInAllBuilds(&c), 1);
    EXPECT_EQ(c.currentBuild, 3);
    expectOwnedInPlace(c);
}

TEST_F(Characters, OwningRemovingAndTheLevelASetWasTakenAt) {
    Entity* e = world.add(true);
    HeldCharacter held{e, &cls};
    Character& c = held.c;
    c.level = 11;
    PowerSet* flame = character_OwnPowerSet(LivePowers::set("Arcane_Blast.Flame"), &c);
    EXPECT_EQ(flame->iLevelTaken, 11);
    EXPECT_EQ(character_OwnPowerSet(LivePowers::set("Arcane_Blast.Flame"), &c), flame);
    PowerSet* ward = character_OwnPowerSet(LivePowers::set("Arcane_Guard.Ward"), &c);
    EXPECT_EQ(ward->iLevelTaken, 4);  // ForceLevelBought
    EXPECT_EQ(character_OwnPowerSet(nullptr, &c), nullptr);
    EXPECT_EQ(character_OwnPowerSet(LivePowers::set("Epic.Storm"), nullptr), nullptr);

    Power* scorch = powerset_AddPower(LivePowers::power("Arcane_Blast.Flame.Scorch"), flame, 0, nullptr);
    Power* shell = powerset_AddPower(LivePowers::power("Arcane_Guard.Ward.Ward_Shell"), ward, 0, nullptr);
    // All three pointers name a power inside the set about to go. Removal must clear them, or they
    // would outlive the power they point at.
    c.autoPower = scorch;
    c.stancePower = scorch;
    c.cuedPower = scorch;
    character_RemovePowerSet(LivePowers::set("Arcane_Blast.Flame"), &c);
    EXPECT_EQ(c.autoPower, nullptr);
    EXPECT_EQ(c.stancePower, nullptr);
    EXPECT_EQ(c.cuedPower, nullptr);
    EXPECT_EQ(setNames(c.powerSets).back(), "Arcane_Guard.Ward");
    // Ward moved down from 5 to 4 to close the gap left by Flame, and its stored index has to move
    // with it.
    EXPECT_EQ(ward->iIndex, 4);
    EXPECT_EQ(character_OwnsPower(&c, shell->pDefinition), shell);
    expectOwnedInPlace(c);
}

TEST_F(Characters, EmptyBuildsGetThePlayersPrimaryAndSecondarySetsOnlyAwayFromBuildZero) {
    Entity* e = world.add(true);
    world.at(e).primarySet = "Flame";
    world.at(e).secondarySet = "Ward";
    HeldCharacter held{e, &cls};
    Character& c = held.c;
    character_AddPowerSet(LivePowers::set("Arcane_Blast.Flame"), &c);
    character_AddPowerSet(LivePowers::set("Arcane_Guard.Ward"), &c);
    character_FillEmptyBuilds(&c);  // build 0 is current
    // Builds 1 to 7 have only their four starting sets and would qualify, but nothing is filled
    // while build 0 is current.
    for (int b = 1; b < kCharacterBuilds; ++b) EXPECT_EQ(eaSize(&c.buildPowerSets[b]), 4);

    entity_SwitchBuild(e, 3);
    character_AddPowerSet(LivePowers::set("Epic.Storm"), &c);  // build 3 is no longer empty
    entity_SwitchBuild(e, 4);
    character_FillEmptyBuilds(&c);
    EXPECT_EQ(c.currentBuild, 4);
    for (int b = 1; b < kCharacterBuilds; ++b) {
        const std::vector<std::string> names = setNames(b == 4 ? c.powerSets : c.buildPowerSets[b]);
        // Build 3 held more than its shared and inherent sets: left as it was.
        ASSERT_EQ(names.size(), b == 3 ? 5u : 6u) << b;
        EXPECT_EQ(names[4], b == 3 ? "Epic.Storm" : "Arcane_Blast.Flame") << b;
    }
    // Now the current build is full: nothing more.
    character_FillEmptyBuilds(&c);
    EXPECT_EQ(eaSize(&c.powerSets), 6);
    expectOwnedInPlace(c);
}

TEST_F(Characters, ModesAndFlags) {
    HeldCharacter held{world.add(false)};
    Character& c = held.c;
    character_AddMode(&c, 3);
    EXPECT_EQ(c.modesChanged, 1);
    c.modesChanged = 0;
    character_AddMode(&c, 3);
    EXPECT_EQ(c.modesChanged, 0);
    character_AddMode(&c, 5);
    EXPECT_TRUE(character_HasMode(&c, 5));
    character_RemoveMode(&c, -1);
    character_RemoveMode(&c, 3);
    EXPECT_FALSE(character_HasMode(&c, 3));
    EXPECT_TRUE(character_HasMode(&c, 5));
    EXPECT_FALSE(character_HasMode(nullptr, 5));

    // The set and clear calls return whether the flag really changed, and watchedFlagChanged is
    // raised only on such a change: setting it twice gives true, then false with the marker left
    // at 0.
    EXPECT_TRUE(character_SetWatchedFlag(&c));
    EXPECT_EQ(c.watchedFlagChanged, 1);
    c.watchedFlagChanged = 0;
    EXPECT_FALSE(character_SetWatchedFlag(&c));
    EXPECT_EQ(c.watchedFlagChanged, 0);
    EXPECT_TRUE(character_ClearWatchedFlag(&c));
    EXPECT_TRUE(character_SetPlainFlag(&c));
    EXPECT_FALSE(character_SetPlainFlag(&c));
    EXPECT_TRUE(character_ClearPlainFlag(&c));
    EXPECT_FALSE(character_SetPlainFlag(nullptr));
}

TEST_F(Characters, ConfusionAndPlayerFightsRunUpTheCreatorsEvenWhenTheyLoop) {
    Entity* masterEnt = world.add(true);
    Entity* petEnt = world.add();
    Entity* petOfPetEnt = world.add();
    HeldCharacter master{masterEnt}, pet{petEnt}, petOfPet{petOfPetEnt};
    world.at(petEnt).creator = world.ref(masterEnt);
    world.at(petOfPetEnt).creator = world.ref(petEnt);
    EXPECT_FALSE(character_IsConfused(&petOfPet.c));
    master.c.attrCur.fConfused = 0.5f;
    master.c.pvpActive = 1;
    EXPECT_TRUE(character_IsConfused(&pet.c));
    EXPECT_TRUE(character_IsConfused(&petOfPet.c));
    EXPECT_TRUE(character_IsPvPActive(&petOfPet.c));
    EXPECT_FALSE(character_IsConfused(nullptr));

    // A dead reference stops the walk.
    world.at(petEnt).gone = true;
    EXPECT_FALSE(character_IsConfused(&petOfPet.c));
    world.at(petEnt).gone = false;

    // A ring of creators ends, whatever it holds.
    world.at(masterEnt).creator = world.ref(petOfPetEnt);
    master.c.attrCur.fConfused = 0;
    master.c.pvpActive = 0;
    // Each member has a creator now, and both values are zero so that no early hit ends the walk.
    // Only a bound on the steps lets these calls return.
    EXPECT_FALSE(character_IsConfused(&petOfPet.c));
    EXPECT_FALSE(character_IsPvPActive(&pet.c));

    // A chain longer than the walk goes: the far end is not reached.
    std::vector<Entity*> chain{world.add()};
    // Held through unique_ptr because power sets store the address of their character; a character
    // moved when the vector grows would leave those pointers behind.
    std::vector<std::unique_ptr<HeldCharacter>> held;
    held.push_back(std::make_unique<HeldCharacter>(chain[0]));
    for (int i = 1; i < 40; ++i) {
        chain.push_back(world.add());
        held.push_back(std::make_unique<HeldCharacter>(chain[i]));
        world.at(chain[i]).creator = world.ref(chain[i - 1]);
    }
    held[0]->c.attrCur.fConfused = 1;
    // chain[i] is created by chain[i - 1], so an index equals the number of steps to chain[0]. The
    // walk still answers at exactly kCharChainMaxDepth steps, but not at 39.
    EXPECT_TRUE(character_IsConfused(&held[kCharChainMaxDepth]->c));
    EXPECT_FALSE(character_IsConfused(&held[39]->c));
}

TEST_F(Characters, ACopyCarriesTheValuesAndTheNonClassSetsAndRebuildsTheTrays) {
    Entity* e = world.add(true);
    // Created and destroyed by hand: two records take turns on one entity here, and the copy
    // itself switches the entity over to target.
    Character source{}, target{};
    character_Create(&source, e, nullptr, &cls);
    world.at(e).character = &source;
    source.level = 12;
    source.influence = 5000;
    source.experienceDebt = 77;
    source.salvageCapacity = 30;
    source.attrCur.fHitPoints = 321;
    source.attrCur.fEndurance = 9;  // not carried
    source.inspirationCols = 3;
    source.inspirations[5] = LivePowers::power("Inspirations.Tier1.Cala_Luck");

    // Build 0: a class set (not carried) and a set of another category (carried).
    PowerSet* flame = character_AddPowerSet(LivePowers::set("Arcane_Blast.Flame"), &source);
    Power* scorch = powerset_AddPower(LivePowers::power("Arcane_Blast.Flame.Scorch"), flame, 41, nullptr);
    PowerSet* alpha = character_AddPowerSet(LivePowers::set("Incarnate.Alpha"), &source);
    alpha->iLevelTaken = 9;
    Power* spark = powerset_AddPower(LivePowers::power("Incarnate.Alpha.Alpha_Spark"), alpha, 42, nullptr);
    Power* jetpack = powerset_AddPower(LivePowers::power("Temporary_Powers.Temporary_Powers.Ruzo_Jetpack"),
                                       source.powerSets[0], 43, nullptr);
    Power* jumping = powerset_AddPower(LivePowers::power("Pool.Leaping.Combat_Jumping"),
                                       source.powerSets[1], 44, nullptr);
    for (Power* p : {scorch, spark, jetpack, jumping}) p->bUsable = 1;
    // Build 3: moved whole.
    entity_SwitchBuild(e, 3);
    PowerSet* storm = character_AddPowerSet(LivePowers::set("Epic.Storm"), &source);
    Power* gale = powerset_AddPower(LivePowers::power("Epic.Storm.Gale"), storm, 45, nullptr);
    // Back to build 0 before the copy: the class filter applies to this build's sets, while build
    // 3 is moved whole, and the trays rebuilt are those of build 0.
    entity_SwitchBuild(e, 0);

    character_Create(&target, e, nullptr, &cls);
    character_CopyInto(e, &source, &target);

    EXPECT_EQ(world.at(e).character, &target);
    EXPECT_EQ(target.level, 12);
    EXPECT_EQ(target.influence, 5000);
    EXPECT_EQ(target.experienceDebt, 77);
    EXPECT_EQ(target.salvageCapacity, 30);
    EXPECT_FLOAT_EQ(target.attrCur.fHitPoints, 321.0f);
    EXPECT_FLOAT_EQ(target.attrCur.fEndurance, 0.0f);
    EXPECT_EQ(target.inspirationCols, 3);
    EXPECT_EQ(target.inspirations[5], source.inspirations[5]);

    // The carried sets' powers now belong to the target and are indexed by it.
    PowerSet* carried = character_FindPowerSet(&target, LivePowers::set("Incarnate.Alpha"));
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->iLevelTaken, 9);
    // The same Power object as before, moved rather than cloned, so exactly one of the records may
    // free it.
    EXPECT_EQ(carried->ppPowerList[0], spark);
    // Expected owner per power. spark and jetpack sit in sets outside the class categories and
    // move. jumping is in Pool and scorch in Arcane_Blast, both class categories, so they stay.
    // gale moves although Epic is a class category too, because build 3 is taken over without that
    // filter.
    const struct {
        Power* power;
        uint32_t id;
        Character* owner;
    } cases[] = {{spark, 42, &target}, {jetpack, 43, &target}, {jumping, 44, &source},
                 {gale, 45, &target}, {scorch, 41, &source}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.power->pOwnerSet->pOwner, c.owner) << c.id;
        // Each power points into its owner's strength values. Left unchanged after a move, the
        // pointer would lead into source, which is destroyed on its own.
        EXPECT_EQ(c.power->pStrengthValues, &c.owner->attrStrength) << c.id;
        Power* indexed = nullptr;
        EXPECT_TRUE(stashIntFindPointer(c.owner->powersById, int(c.id), &indexed)) << c.id;
        EXPECT_EQ(indexed, c.power) << c.id;
    }
    EXPECT_EQ(character_FindPowerSet(&target, LivePowers::set("Arcane_Blast.Flame")), nullptr);
    EXPECT_EQ(setNames(target.buildPowerSets[3]).back(), "Epic.Storm");
    // Moving build 3 must not bring source's shared sets along: each record's build 3 has to start
    // with that same record's shared set from its build 0.
    EXPECT_EQ(target.buildPowerSets[3][0], target.buildPowerSets[0][0]);
    EXPECT_EQ(source.buildPowerSets[3][0], source.buildPowerSets[0][0]);
    expectOwnedInPlace(target);
    expectOwnedInPlace(source);

    // The trays of the current build: the jet pack only (Combat_Jumping is kAuto, Alpha_Spark
    // is Incarnate).
    EXPECT_EQ(world.trayCleared, std::vector<int>{0});
    ASSERT_EQ(world.tray.size(), 1u);
    EXPECT_EQ(world.tray[0].powerName, "Ruzo_Jetpack");
    EXPECT_EQ(world.tray[0].setName, "Temporary_Powers");
    EXPECT_EQ(world.tray[0].categoryName, "Temporary_Powers");
    EXPECT_EQ(world.tray[0].set, 0);
    EXPECT_EQ(world.tray[0].power, 0);
    EXPECT_FLOAT_EQ(world.tray[0].scale, 1.0f);

    // Both records are destroyed as usual: every set and power is freed once.
    character_Destroy(&source);
    character_Destroy(&target);
}

}  // namespace
