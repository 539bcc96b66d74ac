// Usable builds, pet tests and the power rating of player-made critters.
#include "character/petsbuilds.h"

#include <gtest/gtest.h>

#include <vector>

#include "character/character.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "entity/entity.h"
#include "entity/entservices.h"

namespace {

// At file scope because the lambda in SetUp captures nothing and so can't read a fixture member.
// TearDown resets it, or the badge would still be owned in the next test.
bool g_alphaOwned = false;

class UsableBuilds : public ::testing::Test {
protected:
    void SetUp() override {
        saved = entSvcMovement();
        // A copy of the installed services with one callback replaced, so the others keep working
        // as they were; TearDown puts the saved set back.
        EntMovementServices s = saved;
        s.badgeOwned = [](const char* name) {
            return g_alphaOwned && std::string(name) == "IncarnateAlphaSlot";
        };
        entSvcSetMovement(s);
        e.pchar = &c;
    }
    void TearDown() override {
        entSvcSetMovement(saved);
        g_alphaOwned = false;
    }
    EntMovementServices saved;
    Entity e{};
    Character c{};
};

TEST_F(UsableBuilds, LevelTenAndTheAlphaBadgeEachAddOneAndAccessTenGivesAll) {
    struct Case {
        int level, buildLevel, access;
        bool badge;
        int builds;
    } cases[] = {
        {0, 0, 0, false, 1},  {8, 0, 0, false, 1},  {9, 0, 0, false, 2},
        {44, 0, 0, false, 2}, {44, 0, 0, true, 3},  {3, 12, 0, false, 2},  // a build's level counts
        {3, 0, 9, false, 1},  {3, 0, 10, false, 8}, {0, 0, 0, true, 2},
    };
    for (const Case& k : cases) {
        // The same character and entity serve every row, so each row sets all four inputs and
        // nothing carries over. The level counts from 0, so 9 is level ten: {44, 0, 0, true} gives
        // 1 + 1 for the level + 1 for the badge = 3.
        c.level = k.level;
        c.buildLevels[5] = k.buildLevel;
        e.accessLevel = k.access;
        g_alphaOwned = k.badge;
        EXPECT_EQ(character_CountUsableBuilds(&e), k.builds)
            << "level " << k.level << " build " << k.buildLevel << " access " << k.access;
    }
}

TEST(PetTests, TheDisplayValueOverridesTheFlagAndTheCritterTest) {
    Character c{};
    Entity e{};
    EXPECT_FALSE(entity_IsPet(nullptr));
    EXPECT_FALSE(entity_IsPet(&e)) << "no character";
    e.pchar = &c;
    // -1 leaves the answer to the flag and the critter test. The other values used below decide
    // alone: 0x100 gives false with the flag still set, and 1 gives true with no flag.
    e.petDisplay = -1;
    EXPECT_FALSE(entity_IsPet(&e));
    e.entFlags = kEntFlagPet1;
    EXPECT_TRUE(entity_PetFlagA(&e));
    EXPECT_FALSE(entity_PetFlagB(&e));
    EXPECT_TRUE(entity_IsPet(&e));
    e.petDisplay = 0x100;  // low byte 0
    EXPECT_FALSE(entity_IsPet(&e));
    e.petDisplay = 1;
    e.entFlags = 0;
    EXPECT_TRUE(entity_IsPet(&e));

    // A critter with owner, creator and a pet value.
    e.petDisplay = -1;
    e.slot = kEntTableSize - 1;
    entTypes[e.slot].kind = kEntKindCritter;
    e.erOwner = 5;
    e.erCreator = 6;
    c.petValue = 2;
    EXPECT_TRUE(entity_IsPet(&e));
    // From here each check breaks one condition and restores the one before it, so a false result
    // has a single cause.
    c.petValue = 0;
    EXPECT_FALSE(entity_IsPet(&e));
    c.petValue = 2;
    e.erCreator = 0;
    EXPECT_FALSE(entity_IsPet(&e));
    entTypes[e.slot].kind = 1;
    e.erCreator = 6;
    EXPECT_FALSE(entity_IsPet(&e)) << "not a critter";
    // entTypes outlives this test, so the slot is cleared for whatever uses it next.
    entTypes[e.slot] = {};
}

// Invented powers: plain point values, or a multiplier, or a strong ranged attack.
struct Powers {
    // list and ppTemplates hold pointers into these vectors. The reserve of 64 keeps the elements
    // in place; a 65th power or modifier would move them and leave the pointers dangling.
    std::vector<BasePower> store;
    std::vector<AttribModTemplate> mods;
    std::vector<const BasePower*> list;
    Powers() { store.reserve(64), mods.reserve(64); }
    // Frees just the pointer arrays, as the templates they point to belong to mods.
    ~Powers() {
        for (BasePower& p : store) eaDestroy(&p.ppTemplates);
    }
    BasePower& add(float value, float multiplier = 0.0f) {
        BasePower& p = store.emplace_back();
        p.fPointValue = value;
        p.fPointMultiplier = multiplier;
        list.push_back(&p);
        return p;
    }
    // Gives the power everything a strong attack needs except its point value, which must come
    // from add() and be at least 65.
    void strong(BasePower& p, int attrib = 0, ModAspect aspect = kModAspect_Current) {
        p.fRange = 80.0f;
        p.eTargetType = kTargetType_Foe;
        AttribModTemplate& m = mods.emplace_back();
        m.offAttrib = attrib;
        m.offAspect = aspect;
        eaPush(&p.ppTemplates, &m);
    }
    float rate(int rank, int level) const {
        return critter_RatePowers(list.data(), int(list.size()), rank, level);
    }
};

TEST(CritterRating, AStrongRangedAttackNeedsRangeValueFoeAndADamagingModifier) {
    struct Case {
        float range, value;
        TargetType target;
        int attrib;
        ModAspect aspect;
        bool strong;
    } cases[] = {
        {39, 65, kTargetType_Foe, 0, kModAspect_Current, true},
        {80, 90, kTargetType_Foe, 84, kModAspect_Absolute, true},  // absorb
        {38.9f, 65, kTargetType_Foe, 0, kModAspect_Current, false},
        {39, 64.9f, kTargetType_Foe, 0, kModAspect_Current, false},
        {39, 65, kTargetType_Caster, 0, kModAspect_Current, false},
        {39, 65, kTargetType_Foe, 88, kModAspect_Current, false},  // past absorb
        {39, 65, kTargetType_Foe, 0, kModAspect_Strength, false},
    };
    for (const Case& k : cases) {
        Powers ps;
        BasePower& p = ps.add(k.value);
        ps.strong(p, k.attrib, k.aspect);
        // Must follow strong(), which sets a range of 80 and a foe target and would overwrite the
        // row's values.
        p.fRange = k.range;
        p.eTargetType = k.target;
        EXPECT_EQ(basepower_IsStrongRangedAttack(&p), k.strong)
            << k.range << " " << k.value << " " << k.attrib;
    }
    EXPECT_FALSE(basepower_IsStrongRangedAttack(nullptr));
}

TEST(CritterRating, TheFiveLargestValuesCountAgainstTheRanksExpectation) {
    Powers ps;
    // Added out of order, so the rating has to pick the largest itself: 10 is dropped, and 200 /
    // 125 = 1.6 then meets the cap.
    for (float v : {10.0f, 60.0f, 20.0f, 50.0f, 30.0f, 40.0f}) ps.add(v);
    // Level 0, rank 0: expected 250 x 0.5 = 125; the five largest sum to 200; capped at 0.4.
    EXPECT_FLOAT_EQ(ps.rate(0, 0), 0.4f);
    // Rank 3 at level 60: 450 x (1 + 40 x 0.0333333 x 0.2) = 570.
    EXPECT_NEAR(ps.rate(3, 60), 200.0f / (450.0f * (1.0f + 40 * 0.0333333f * 0.2f)), 1e-5f);
    EXPECT_EQ(ps.rate(5, 30), 0.0f) << "rank 5 prices nothing";
    EXPECT_EQ(ps.rate(9, 30), 0.0f);

    // With a strong attack the cap is 1.0: values 70, 60, 50, 40, 30 over 125.
    BasePower& attack = ps.add(70.0f);
    // The 70 pushes 20 out of the five, so 250 / 125 = 2 is cut to 1.0.
    ps.strong(attack);
    EXPECT_FLOAT_EQ(ps.rate(0, 0), 1.0f);
    // Rank 4 at level 19 (below 20): 450 x 1.95 x 0.5 = 438.75, above the 0.4 cap.
    EXPECT_NEAR(ps.rate(4, 19), 250.0f / 438.75f, 1e-5f);
}

TEST(CritterRating, AMultiplierRaisesAsManyOfTheLargestValuesAsItsValue) {
    Powers ps;
    ps.add(100.0f);
    ps.add(80.0f);
    ps.add(0.0f);          // skipped
    ps.add(1.5f, 0.5f);    // the largest at 0.5, the next at 0.5 x 0.5
    // Without a strong attack the 0.4 cap would hide the multiplier, since 320 / 507 is about
    // 0.63.
    BasePower& attack = ps.add(70.0f);
    ps.strong(attack);
    // Values 100, 80, 70 = 250; extra 100 x 0.5 + 80 x 0.5 x 0.5 = 70; expected at level 39 with
    // rank 3: 450 x (1 + 19 x 0.0333333 x 0.2).
    const float expected = 450.0f * (1.0f + 19 * 0.0333333f * 0.2f);
    EXPECT_NEAR(ps.rate(3, 39), 320.0f / expected, 1e-5f);
}

}  // namespace
