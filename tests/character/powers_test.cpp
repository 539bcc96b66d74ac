// Owned powers: unique ids, placement in a set's slots, free enhancement slots by level,
// slotting under SlotRequires, destruction and the server tray, references by position.
#include "character/powers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "character/boost.h"
#include "character/schedules.h"
#include "charfixtures.h"
#include "core/stashtable.h"
#include "system/timing.h"
#include "textparser/eval.h"

namespace {

using chartest::HeldCharacter;
using chartest::LivePowers;
using chartest::TestWorld;

// The members are built in the order they are declared, so the world exists before its entities
// and each entity before the HeldCharacter that wraps it. Keep that order when adding members. The
// flame set has to wait for SetUp, because it is added to a finished owner.
class OwnedPowers : public ::testing::Test {
protected:
    void SetUp() override {
        // One entry per free slot, holding the level at which that slot opens. The slot counts
        // expected further down depend on these four values.
        eaiPush(&g_Schedules.powers.piFreeBoostSlotsOnPower, 0);
        eaiPush(&g_Schedules.powers.piFreeBoostSlotsOnPower, 3);
        eaiPush(&g_Schedules.powers.piFreeBoostSlotsOnPower, 5);
        eaiPush(&g_Schedules.powers.piFreeBoostSlotsOnPower, 7);
        flame = character_AddPowerSet(LivePowers::set("Arcane_Blast.Flame"), &owner.c);
    }
    // The schedule is global. Left in place, it would gain four more entries in the next SetUp and
    // the slot counts would no longer hold.
    void TearDown() override { eaiDestroy(&g_Schedules.powers.piFreeBoostSlotsOnPower); }

    // Reads the character's id table directly instead of searching the sets, so the tests notice a
    // table that has fallen out of step. The result starts as null, which is what a missing id
    // gives back.
    Power* indexed(const Character& c, uint32_t id) {
        Power* p = nullptr;
        stashIntFindPointer(c.powersById, int(id), &p);
        return p;
    }

    LivePowers powers;
    TestWorld world;
    Entity* ownerEnt = world.add();
    HeldCharacter owner{ownerEnt};
    Entity* otherEnt = world.add();
    HeldCharacter other{otherEnt};
    PowerSet* flame = nullptr;
    const BasePower* scorch = LivePowers::power("Arcane_Blast.Flame.Scorch");
    const BasePower* sear = LivePowers::power("Arcane_Blast.Flame.Sear");
};

TEST_F(OwnedPowers, ARequestedIdIsKeptOnlyWhenNoPowerOfEitherCharacterHasIt) {
    Power* taken = powerset_AddPower(scorch, flame, 77, nullptr);
    ASSERT_EQ(taken->idUnique, 77u);
    PowerSet* otherSet = character_AddPowerSet(LivePowers::set("Arcane_Blast.Flame"), &other.c);
    Power* elsewhere = powerset_AddPower(scorch, otherSet, 91, nullptr);
    ASSERT_EQ(elsewhere->idUnique, 91u);

    struct Case {
        uint32_t requested;
        Character* second;
        bool kept;
    };
    // The second character is only searched when it is passed in. That is why 91 is kept in the
    // fourth case and refused in the fifth, although the other character holds it both times.
    const Case cases[] = {
        {78, nullptr, true},   // free
        {77, nullptr, false},  // the owner's
        {0, nullptr, false},   // never an id
        {91, nullptr, true},   // the other character's, not asked about
        {91, &other.c, false},
    };
    // Each pass removes its power again, so the owner is back to holding only 77. Without that,
    // the last case would collide with the owner's own 91 from the case before and prove nothing
    // about the second character.
    for (const Case& c : cases) {
        Power* p = powerset_AddPower(sear, flame, c.requested, c.second);
        ASSERT_NE(p, nullptr);
        if (c.kept) EXPECT_EQ(p->idUnique, c.requested);
        else EXPECT_NE(p->idUnique, c.requested);
        EXPECT_NE(p->idUnique, 0u);
        EXPECT_LT(p->idUnique, kPowerIdModulus);
        EXPECT_EQ(indexed(owner.c, p->idUnique), p) << c.requested;
        // Copied first, since the power can't be read once it has been removed.
        const uint32_t id = p->idUnique;
        powerset_RemovePower(flame, p);
        EXPECT_EQ(indexed(owner.c, id), nullptr);
        EXPECT_EQ(indexed(owner.c, 77), taken);
    }
}

TEST_F(OwnedPowers, ANewPowerTakesItsDefinitionsValuesAndTheOwnersStrengths) {
    // The clock is read before and after the creation, so the check still holds if a second passes
    // in between.
    const uint32_t before = timerServerSecondsSince2000();
    Power* p = powerset_AddPower(scorch, flame, 0, nullptr);
    EXPECT_EQ(p->pDefinition, scorch);
    EXPECT_EQ(p->pCreatedFrom, scorch);
    EXPECT_EQ(p->pOwnerSet, flame);
    EXPECT_EQ(p->iChargesLeft, 3);
    EXPECT_FLOAT_EQ(p->fUsageLeft, 12.5f);
    EXPECT_EQ(p->bNoStance, 1);
    EXPECT_EQ(p->bRunning, 0);
    EXPECT_FLOAT_EQ(p->afOwnStrength.fHitPoints, 1.0f);
    EXPECT_FLOAT_EQ(p->afOwnStrength.fElusivityBase, 1.0f);
    // This is the address of the owner's strengths, not a copy, so the power sees later changes to
    // them and must not outlive the character.
    EXPECT_EQ(p->pStrengthValues, &owner.c.attrStrength);
    EXPECT_GE(uint32_t(p->iCreatedAt), before);
    EXPECT_LE(uint32_t(p->iCreatedAt), timerServerSecondsSince2000());
    // Adding a power opens no slots; that takes a call to power_SetFreeBoostSlots.
    EXPECT_EQ(eaSize(&p->ppSlots), 0);
}

TEST_F(OwnedPowers, PlacingFillsTheFirstEmptySlotAndAFixedIndexReplacesWhatIsThere) {
    Power* a = powerset_AddPower(scorch, flame, 0, nullptr);
    Power* b = powerset_AddPower(sear, flame, 0, nullptr);
    Power* c = powerset_AddPower(scorch, flame, 0, nullptr);
    powerset_RemovePower(flame, b);
    // Removal leaves a hole and doesn't shift the list, so c stays at index 2 and positions held
    // elsewhere remain valid.
    EXPECT_EQ(flame->ppPowerList[1], nullptr);
    Power* d = powerset_AddPower(sear, flame, 0, nullptr);
    EXPECT_EQ(d->iIndex, 1);
    EXPECT_EQ(flame->ppPowerList[1], d);
    EXPECT_EQ(eaSize(&flame->ppPowerList), 3);

    // Placing e at index 2 removes c, so its id has to be read beforehand.
    const uint32_t oldId = c->idUnique;
    Power* e = powerset_AddPowerAt(sear, flame, 2, 0);
    EXPECT_EQ(flame->ppPowerList[2], e);
    EXPECT_EQ(indexed(owner.c, oldId), nullptr);
    // The list grows from 3 entries to 7, with indexes 3 to 5 filled with null.
    Power* far = powerset_AddPowerAt(scorch, flame, 6, 0);
    EXPECT_EQ(eaSize(&flame->ppPowerList), 7);
    EXPECT_EQ(far->iIndex, 6);
    EXPECT_EQ(flame->ppPowerList[5], nullptr);
    EXPECT_EQ(powerset_AddPowerAt(scorch, flame, -1, 0), nullptr);
    EXPECT_EQ(powerset_AddPower(scorch, nullptr, 0, nullptr), nullptr);

    // By definition, the last one first.
    powerset_RemovePowerByBase(scorch, flame);
    // Two powers made from scorch are left, a at 0 and far at 6, because c was replaced. The
    // search from the end clears 6 and leaves a.
    EXPECT_EQ(flame->ppPowerList[6], nullptr);
    EXPECT_EQ(flame->ppPowerList[0], a);
    powerset_DestroyPowers(flame);
    EXPECT_EQ(eaSize(&flame->ppPowerList), 0);
    EXPECT_EQ(int(stashGetValidElementCount(owner.c.powersById)), 0);
}

TEST_F(OwnedPowers, FreeSlotsFollowTheScheduleSinceThePowerWasTakenUpToMaxBoosts) {
    struct Case {
        const char* power;
        int level, taken, extra;
        int slots;
    };
    // Schedule 0, 3, 5, 7.
    const Case cases[] = {
        {"Arcane_Blast.Flame.Scorch", 4, 0, 0, 2},
        {"Arcane_Blast.Flame.Scorch", 4, 0, 5, 6},  // MaxBoosts 6
        {"Arcane_Blast.Flame.Scorch", 20, 0, 0, 4},
        {"Arcane_Blast.Flame.Scorch", 2, 4, 0, 1},  // below the level taken: as at 0
        {"Arcane_Blast.Flame.Sear", 20, 0, 1, 2},   // MaxBoosts 2
        {"Arcane_Guard.Ward.Ward_Shell", 20, 0, 3, 0},  // takes no enhancements
    };
    // The count is the number of schedule entries at or below level minus level taken, plus the
    // extra slots, capped by the definition. At level 4, entries 0 and 3 give 2 slots; 5 extra
    // would make 7, cut to 6. At level 2 with level taken 4 the difference is negative and counts
    // as 0, which still opens the first slot.
    for (const Case& c : cases) {
        owner.c.level = c.level;
        Power* p = powerset_AddPower(LivePowers::power(c.power), flame, 0, nullptr);
        p->iLevelTaken = c.taken;
        p->iExtraSlots = c.extra;
        power_SetFreeBoostSlots(p);
        EXPECT_EQ(eaSize(&p->ppSlots), c.slots) << c.power << " " << c.level;
        // Never fewer after a lower level.
        owner.c.level = 0;
        // Worked out afresh, level 0 would give scorch 1 slot, but a power that had 4 keeps them.
        // Shrinking the list would drop slots that may be filled.
        power_SetFreeBoostSlots(p);
        EXPECT_EQ(eaSize(&p->ppSlots), c.slots);
        powerset_RemovePower(flame, p);
    }
}

class Slotting : public OwnedPowers {
protected:
    void SetUp() override {
        // Must come first, as it creates the schedule and the flame set used below.
        OwnedPowers::SetUp();
        owner.c.level = 20;
        power = powerset_AddPower(scorch, flame, 0, nullptr);
        power_SetFreeBoostSlots(power);
        // Valid slots are therefore 0 to 3, and the tests use 4 as the first one out of range.
        ASSERT_EQ(eaSize(&power->ppSlots), 4);
    }
    Power* power = nullptr;
    const BasePower* acc = LivePowers::power("Boosts.Quenti_Set.Quenti_Acc");
    const BasePower* dmg = LivePowers::power("Boosts.Quenti_Set.Quenti_Dmg");
    const BasePower* sole = LivePowers::power("Boosts.Quenti_Set.Quenti_Sole");
};

TEST_F(Slotting, ANewEnhancementReplacesTheSlotsAndOutOfRangeSlotsChangeNothing) {
    // Only the variables and components are taken from this record. Base, level and combines come
    // from the call's arguments, so they are left at zero here.
    Boost source{};
    source.afVars[2] = 4.5f;
    source.aComponents[1] = {3, "Thorn_Salt", 1};
    // Set by hand so that the reset to 0 made by slotting can be seen.
    power->bSlotsCurrent = 1;
    Boost* first = power_SlotBoost(&source, power, 1, acc, 9, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(power->ppSlots[1], first);
    EXPECT_EQ(power->bSlotsCurrent, 0);
    EXPECT_EQ(first->ppowParent, power);
    EXPECT_EQ(first->idx, 1);
    EXPECT_EQ(first->iLevel, 9);
    EXPECT_EQ(first->iNumCombines, 2);
    EXPECT_FLOAT_EQ(first->afVars[2], 4.5f);
    EXPECT_STREQ(first->aComponents[1].pchName, "Thorn_Salt");

    // The copy is a record of its own. It has to survive the next replacement in slot 1, which
    // frees first.
    Boost* copy = power_SlotBoostCopy(power, 2, first);
    EXPECT_EQ(copy->ppowBase, acc);
    EXPECT_EQ(copy->iLevel, 9);
    EXPECT_FLOAT_EQ(copy->afVars[2], 4.5f);
    EXPECT_EQ(power_SlotBoost(nullptr, power, 1, dmg, 0, 0)->ppowBase, dmg);  // the old one freed

    for (int slot : {-1, 4, 100}) {
        EXPECT_EQ(power_SlotBoost(nullptr, power, slot, acc, 0, 0), nullptr);
        EXPECT_EQ(power_TakeBoost(slot, power), nullptr);
    }
    // Taking empties the slot and hands the enhancement to the caller, who must destroy it.
    // power_DestroyBoost does both steps itself.
    Boost* taken = power_TakeBoost(2, power);
    EXPECT_EQ(taken, copy);
    EXPECT_EQ(power->ppSlots[2], nullptr);
    boost_Destroy(taken);
    power_DestroyBoost(power, 1);
    EXPECT_EQ(power->ppSlots[1], nullptr);
}

TEST_F(Slotting, AFailedSlotRequirementKeepsThePreviousEnhancement) {
    Boost* kept = power_SlotBoost(nullptr, power, 1, dmg, 0, 0);
    // At most one of these per power.
    Boost* one = power_SlotBoost(nullptr, power, 0, sole, 0, 0);
    ASSERT_NE(one, nullptr);
    // The requirement has to be checked before the old enhancement is freed, or a refusal would
    // leave slot 1 empty.
    EXPECT_EQ(power_SlotBoost(nullptr, power, 1, sole, 0, 0), nullptr);
    EXPECT_EQ(power->ppSlots[1], kept);
    EXPECT_EQ(power->ppSlots[0], one);
    // The enhancement already sits in slot 0, so it counts against its own limit.
    EXPECT_FALSE(boost_CanSlot(one, power));
    EXPECT_TRUE(boost_CanSlot(kept, power));  // no requirement

    // Without an owner the power has no character to count for: the count is 0.
    Power* loose = power_Create(scorch);
    // Two empty slots are pushed by hand so that indexes 0 and 1 are in range.
    eaPush(&loose->ppSlots, nullptr);
    eaPush(&loose->ppSlots, nullptr);
    EXPECT_NE(power_SlotBoost(nullptr, loose, 0, sole, 0, 0), nullptr);
    EXPECT_NE(power_SlotBoost(nullptr, loose, 1, sole, 0, 0), nullptr);
    // This power belongs to no set, so nothing else will destroy it.
    power_Destroy(loose);
}

TEST_F(Slotting, TheRequiresVocabularyJoinsTheSlotEvaluatorWhenInstalled) {
    // Static, so the lambda can count its calls without capturing anything.
    static int registered = 0;
    CharRuleLinks rules;
    rules.registerRequiresOperators = [](EvalContext* context) {
        ++registered;
        evalAddFunction(
            context, "always>", [](EvalContext* c) { evalPushInt(c, 1); }, 0, 1, 0);
    };
    charSetRuleLinks(rules);
    EvalContext* context = boost_SlotRequiresContext();
    EXPECT_EQ(registered, 1);
    EXPECT_NE(evalFunctionExists(context, "always>"), nullptr);
    EXPECT_NE(evalFunctionExists(context, "PowerBoostsSlotted>"), nullptr);
    const char* words[] = {"always>"};
    const char** expression = nullptr;
    eaPush(&expression, words[0]);
    EXPECT_TRUE(boost_CheckSlotRequires(ownerEnt, power, nullptr, expression));
    boost_SlotRequiresContext();
    // The second request reuses the existing context; the operators are registered once per
    // installed set of links.
    EXPECT_EQ(registered, 1);
    // Installing empty links drops the extended context, so the next request builds one without
    // the added word. It also keeps the word from reaching later tests.
    charSetRuleLinks(CharRuleLinks{});
    EXPECT_EQ(evalFunctionExists(boost_SlotRequiresContext(), "always>"), nullptr);
    eaDestroy(&expression);
    EXPECT_TRUE(boost_CheckSlotRequires(ownerEnt, power, nullptr, nullptr));
}

TEST_F(Slotting, DestroyingAnInspirationLeavesItsEnhancementsAlone) {
    Power* inspiration = powerset_AddPower(LivePowers::power("Inspirations.Tier1.Cala_Luck"), flame,
                                           0, nullptr);
    Boost* held = boost_Create(acc, 0, inspiration, 3, 0, nullptr, 0, nullptr, 0);
    eaPush(&inspiration->ppSlots, held);
    powerset_RemovePower(flame, inspiration);
    // Still a live record (the sanitizer would see a freed one).
    EXPECT_EQ(held->ppowBase, acc);
    EXPECT_EQ(held->iLevel, 3);
    // The removal did not free it, so the test still owns it.
    boost_Destroy(held);
}

TEST_F(OwnedPowers, TheControlledPlayersPowersWithATrayPriorityJoinAndLeaveTheServerTray) {
    world.controlled = ownerEnt;
    Power* listed = powerset_AddPower(scorch, flame, 0, nullptr);
    Power* unlisted = powerset_AddPower(sear, flame, 0, nullptr);
    EXPECT_EQ(world.serverTray, std::vector<Power*>{listed});
    powerset_RemovePower(flame, unlisted);
    powerset_RemovePower(flame, listed);
    // The record holds the set's index and the power's index. There is just one entry, because
    // sear has no tray priority and its removal is not reported.
    EXPECT_EQ(world.serverTrayRemoved, (std::vector<std::pair<int, int>>{{flame->iIndex, 0}}));

    // Another character's, and a borrowed power: no tray calls.
    world.serverTray.clear();
    world.serverTrayRemoved.clear();
    PowerSet* otherSet = character_AddPowerSet(LivePowers::set("Arcane_Blast.Flame"), &other.c);
    powerset_RemovePower(otherSet, powerset_AddPower(scorch, otherSet, 0, nullptr));
    Power* borrowed = powerset_AddPower(scorch, flame, 0, nullptr);
    world.serverTray.clear();
    // The flag is set only after the power was added, so the add itself still reached the tray;
    // the list is cleared above for that reason.
    borrowed->bBorrowed = 1;
    // Kept because the removal destroys the power but not a borrowed slot list, which the test
    // then frees itself.
    Boost** lent = borrowed->ppSlots;  // the lender's list in real use
    powerset_RemovePower(flame, borrowed);
    EXPECT_TRUE(world.serverTray.empty());
    EXPECT_TRUE(world.serverTrayRemoved.empty());
    eaDestroy(&lent);
}

TEST_F(OwnedPowers, AReferenceNamesThePowersPlaceInItsBuild) {
    character_AddPowerSet(LivePowers::set("Arcane_Guard.Ward"), &owner.c);
    PowerSet* ward = owner.c.powerSets[eaSize(&owner.c.powerSets) - 1];
    // Takes place 0, so that p lands at 1 and its index can't be mistaken for a zeroed field.
    powerset_AddPower(sear, ward, 0, nullptr);
    Power* p = powerset_AddPower(sear, ward, 0, nullptr);
    PowerRef* ref = power_RefFromPower(5, p);
    EXPECT_EQ(ref->buildNum, 5);
    EXPECT_EQ(ref->powerSet, ward->iIndex);
    EXPECT_EQ(ref->power, 1);
    PowerRef* zero = powerRef_Create();
    EXPECT_EQ(zero->buildNum + zero->powerSet + zero->power, 0);
    powerRef_Destroy(ref);
    powerRef_Destroy(zero);
    // Both null and the all-ones pointer must be accepted and left alone, not freed.
    powerRef_Destroy(nullptr);
    powerRef_Destroy(reinterpret_cast<PowerRef*>(intptr_t(-1)));
}

}  // namespace
