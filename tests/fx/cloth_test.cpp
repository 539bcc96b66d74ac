// The cloth model: creation and its clamps, constraint levels and their count slots,
// attachments, collidables, and the resolution sets with their state copies.
#include <gtest/gtest.h>

#include <cmath>

#include "fx/cloth.h"
#include "support/errorcapture.h"
#include "support/vecliteral.h"

namespace {

// Lays the particles out with columns along +x and rows down -y, so neighbours in a row or a
// column are `step` apart. The mass of 1 gives each particle an inverse mass of 1, which the
// attachment test relies on.
Cloth* grid(int w, int h, int minSubLod = 0, float step = 1.0f) {
    return ClothCreateGrid(minSubLod, w, h, V3{step, -step, 0}, V3{0, 0, 0}, 1.0f, 0);
}

TEST(ClothModel, CreationClampsTheSubLevelsAndSetsTheDefaults) {
    // Sub-levels run from 0 to 3. An argument outside that range is clamped, not refused: 7 is
    // stored as 3 and -1 as 0, and the cloth starts at its minimum sub-level.
    const struct {
        int arg, stored;
    } cases[] = {{7, 3}, {-1, 0}, {2, 2}};
    for (const auto& c : cases) {
        Cloth* cloth = ClothCreate(c.arg);
        ASSERT_NE(cloth, nullptr);
        EXPECT_EQ(cloth->minSubLod, c.stored);
        EXPECT_EQ(cloth->subLod, c.stored);
        ClothDestroy(cloth);
    }
    Cloth* c = ClothCreate(0);
    EXPECT_FLOAT_EQ(c->gravity, -32.0f);
    EXPECT_FLOAT_EQ(c->drag, 0.1f);
    EXPECT_FLOAT_EQ(c->colRad, 1.0f);
    EXPECT_FLOAT_EQ(c->windScale, 64.0f);
    EXPECT_FLOAT_EQ(c->rippleFreq, 1.5f);
    EXPECT_FLOAT_EQ(c->ripplePeriod, 0.5f);
    for (int n : c->iterations) EXPECT_EQ(n, 2);
    EXPECT_EQ(c->rootMatrix[0][0], 1.0f);
    // Drag is held between 0 and 0.5, so 0.9 is stored as 0.5 and -1 as 0.
    ClothSetDrag(c, 0.9f);
    EXPECT_FLOAT_EQ(c->drag, 0.5f);
    ClothSetDrag(c, -1);
    EXPECT_FLOAT_EQ(c->drag, 0.0f);
    // The amplitude is taken as given, but a frequency or period of zero or less leaves the stored
    // value alone: 0 and -1 keep the defaults 1.5 and 0.5.
    ClothSetRipple(c, 0.3f, 0, -1);
    EXPECT_FLOAT_EQ(c->rippleAmp, 0.3f);
    EXPECT_FLOAT_EQ(c->rippleFreq, 1.5f);
    EXPECT_FLOAT_EQ(c->ripplePeriod, 0.5f);
    // A count of zero is never stored; the slots still read 2, which is also their starting value.
    ClothSetIterations(c, 0);
    for (int n : c->iterations) EXPECT_EQ(n, 2);
    ClothSetSubLod(c, 9);
    EXPECT_EQ(ClothGetSubLod(c), 3);
    ClothDestroy(c);

    // The maximum is limited to 3 and raised to the minimum when it lies below it, so (0, 2) gives
    // 2. A negative maximum means the finest limit, 3, rather than 0.
    const struct {
        int maxArg, minArg, maxStored;
    } objs[] = {{-1, 1, 3}, {0, 2, 2}, {9, 0, 3}, {1, 0, 1}};
    for (const auto& o : objs) {
        ClothObj* obj = ClothObjCreate(o.maxArg, o.minArg);
        EXPECT_EQ(obj->maxSubLod, o.maxStored) << o.maxArg << " " << o.minArg;
        ClothObjDestroy(obj);
    }
}

TEST(ClothModel, GridsBeyondSixteenBitIndicesAreRefused) {
    vtrtest::ErrorCapture errors;
    // 65,536 particles fit at sub-level 3 (no extra render vertices); not with the finer ones.
    Cloth* fits = ClothCreateWithParticles(3, 256, 256);
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(fits->count, 65536);
    ClothDestroy(fits);
    // One more column makes 257 * 256 = 65,792 particles, past the 65,536 that a 16-bit index can
    // name.
    EXPECT_EQ(ClothCreateWithParticles(3, 257, 256), nullptr);
    EXPECT_EQ(ClothCreateWithParticles(0, 256, 256), nullptr);
    EXPECT_EQ(ClothCreateWithParticles(0, 0, 4), nullptr);
    EXPECT_EQ(ClothCreateWithParticles(0, -3, 4), nullptr);
    // The product is 2^40, which would wrap to 0 in 32-bit arithmetic, so the size check must not
    // depend on a plain int multiplication.
    EXPECT_EQ(ClothCreateWithParticles(3, 1 << 20, 1 << 20), nullptr);
    EXPECT_TRUE(errors.saw("Unable to create cloth particles"));
}

// Slot 3 counts the nearest-neighbour pairs alone, and lower slots add further groups. For 4x4
// with all flags: 12 + 12 = 24 pairs at distance one, 16 more at distance two (40), 8 at distance
// three (48), then two diagonals in each of the 9 cells (66). A group that was not asked for adds
// nothing, so neighbouring slots repeat the same count.
TEST(ClothModel, ConstraintLevelsFillTheCountSlots) {
    const struct {
        int w, h, flags;
        int counts[4];
    } cases[] = {
        {3, 2, 1, {7, 7, 7, 7}},
        {4, 4, 3 | 4 | 8, {66, 48, 40, 24}},
        {4, 4, 2, {40, 40, 40, 24}},
        {4, 4, 1 | 4, {33, 33, 33, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " flags " << c.flags);
        Cloth* cloth = grid(c.w, c.h);
        ClothBuildConstraints(cloth, c.flags, 0, nullptr);
        for (int s = 0; s < 4; ++s) EXPECT_EQ(cloth->constraintCount[s], c.counts[s]) << s;
        // The low two bits of the flags are a number of distance levels, not two separate
        // switches: 15 & 3 gives 3 levels.
        EXPECT_EQ(cloth->constraintLevels, c.flags & 3);
        ClothDestroy(cloth);
    }
    // No distance level: nothing is built and the counts stay.
    Cloth* cloth = grid(3, 3);
    // Flag 4 asks for diagonals, but 4 & 3 is 0 levels, and diagonals are not built on their own.
    ClothBuildConstraints(cloth, 4, 0, nullptr);
    EXPECT_EQ(cloth->constraints, nullptr);
    EXPECT_EQ(cloth->constraintCount[0], 0);
    ClothDestroy(cloth);
}

TEST(ClothModel, RestLengthsCarryTheLevelFactorsAndTheMassFactor) {
    Cloth* c = grid(4, 1, 0, 2.0f);
    const float factors[] = {0.8f, 0.6f};
    ClothBuildConstraints(c, 3, 2, factors);
    // Level 0: 3 pairs at distance 2; level 1: 2 pairs at 4; level 2: 1 pair at 6.
    EXPECT_FLOAT_EQ(c->constraints[0].restLength, 2.0f);
    EXPECT_FLOAT_EQ(c->constraints[0].invDistance, 0.5f);
    EXPECT_FLOAT_EQ(c->constraints[0].massFactor, 1.0f);
    // Levels above 0 store a negative rest length, scaled by a factor: -0.6 * 4 = -2.4. Level 0
    // keeps its full distance and ignores the 0.8, and level 2, which has no entry of its own in
    // the two factors, also gets 0.6.
    EXPECT_FLOAT_EQ(c->constraints[3].restLength, -0.6f * 4);
    EXPECT_FLOAT_EQ(c->constraints[5].restLength, -0.6f * 6);
    // Building again replaces the earlier constraints, so index 3 is once more the first pair of
    // level 1. Without factors the scale is 0.5, giving -2.
    ClothBuildConstraints(c, 2, 0, nullptr);
    EXPECT_FLOAT_EQ(c->constraints[3].restLength, -0.5f * 4);
    ClothDestroy(c);

    // Two particles at one place: no inverse distance.
    Cloth* same = ClothCreateWithParticles(0, 2, 1);
    for (int k = 0; k < 2; ++k) ClothSetParticle(same, V3{1, 1, 1}, k, 1);
    ClothBuildConstraints(same, 1, 0, nullptr);
    // A distance of zero has no reciprocal, so 0 is stored in place of an infinity that would
    // spread into the positions.
    EXPECT_EQ(same->constraints[0].invDistance, 0.0f);
    ClothDestroy(same);
}

TEST(ClothModel, AttachmentsPinTheirParticlesAndNameTheirHooks) {
    vtrtest::ErrorCapture errors;
    Cloth* c = grid(3, 3);
    EXPECT_EQ(ClothAddAttachment(c, 1, 4, 4, 1.0f), 0);
    // An inverse mass of zero makes the particle immovable for the solver, so the hook alone
    // places it.
    EXPECT_EQ(c->invMass[1], 0.0f);
    // The hook count is the highest hook index plus one, not the number of attachments: hook 4
    // gives 5, and hook 7 then gives 8.
    EXPECT_EQ(c->hookCount, 5);
    EXPECT_EQ(ClothAddAttachment(c, 2, 1, 7, 0.25f), 1);
    EXPECT_EQ(c->hookCount, 8);
    EXPECT_EQ(ClothFindHook(c, 1), 4);
    EXPECT_EQ(ClothFindHook(c, 2), 7);  // weight below 0.5: hook B
    EXPECT_EQ(ClothFindHook(c, 5), -1);
    EXPECT_TRUE(errors.saw("Unable To Find Hook for 5"));
    // Particles outside the grid and negative hooks are refused, nothing changes.
    EXPECT_EQ(ClothAddAttachment(c, 9, 0, 0, 1), -1);
    EXPECT_EQ(ClothAddAttachment(c, -1, 0, 0, 1), -1);
    EXPECT_EQ(ClothAddAttachment(c, 0, -2, 0, 1), -1);
    EXPECT_EQ(ClothAddAttachment(c, 0, 0, -2, 0.5f), -1);
    EXPECT_EQ(c->attachmentCount, 2);
    // Particle 0 was named in two refused calls; its unchanged inverse mass shows that the hooks
    // are checked before the particle is pinned.
    EXPECT_EQ(c->invMass[0], 1.0f);
    ClothDestroy(c);
}

TEST(ClothModel, CollidablesStartAtTheirDefaults) {
    Cloth* c = ClothCreate(0);
    EXPECT_EQ(ClothAddCollidable(c), 0);
    EXPECT_EQ(ClothAddCollidable(c), 1);
    ClothCollidable* s = ClothGetCollidable(1, c);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, 0);
    EXPECT_EQ(s->minLod, 0);
    EXPECT_EQ(s->maxLod, -1);
    EXPECT_EQ(s->axis[1], 1.0f);
    EXPECT_EQ(s->radius, 1.0f);
    EXPECT_EQ(ClothGetCollidable(2, c), nullptr);
    EXPECT_EQ(ClothGetCollidable(-1, c), nullptr);
    // Radius 4 and a debug mesh move the collidable away from its defaults, so that the reset has
    // something to undo.
    ClothCollidableSetSphere(s, V3{1, 2, 3}, 4);
    ClothCollidableBuildMesh(s);
    ClothCollidableReset(s);
    EXPECT_EQ(s->type, 0);
    EXPECT_EQ(s->radius, 1.0f);
    EXPECT_EQ(s->debugMesh, nullptr);
    ClothDestroy(c);
}

// A set of two levels: sub-levels 0-2 and 2-3.
struct TwoLevels {
    ClothLodSet* set = ClothLodSetCreate();
    TwoLevels() {
        // The maximum sub-level comes before the minimum, as in ClothObjCreate.
        ClothLodSetAddLevel(set, 2, 0);
        ClothLodSetAddLevel(set, 3, 2);
        // Both grids cover the same 4 by 4 square, 5x5 at spacing 1 and 3x3 at spacing 2, so each
        // coarse particle lies on a fine one: coarse 4 on fine 12, coarse 8 on fine 24.
        ClothPlaceGrid(set->objects[0]->cloth, 5, 5, V3{1, -1, 0}, V3{0, 0, 0}, 1, 0);
        ClothPlaceGrid(set->objects[1]->cloth, 3, 3, V3{2, -2, 0}, V3{0, 0, 0}, 1, 0);
    }
    ~TwoLevels() { ClothLodSetDestroy(set); }
    Cloth* cloth(int i) const { return set->objects[i]->cloth; }
};

TEST(ClothSet, LevelsMapOntoObjectsAndSubLevels) {
    TwoLevels t;
    // Sub-levels 0-2 give three levels and 2-3 give two; sub-level 2 counts once for each object.
    EXPECT_EQ(ClothLodSetLevelCount(t.set), 5);
    const struct {
        // The first object uses up levels 0 to 2, so level 3 is the second object's minimum, 2.
        // Level 9 stops at the last level, and the closing case checks the way back from the
        // coarse object to the fine one.
        int level, object, subLod;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 1, 2}, {4, 1, 3}, {9, 1, 3}, {1, 0, 1}};
    for (const auto& c : cases) {
        ClothLodSetSelectLevel(t.set, c.level);
        EXPECT_EQ(t.set->current, c.object) << c.level;
        EXPECT_EQ(t.set->subLod, c.subLod) << c.level;
        EXPECT_EQ(ClothLodSetCurrent(t.set)->subLod, c.subLod) << c.level;
    }
}

TEST(ClothSet, SwitchingObjectsResamplesTheMotionAndCopiesTheSettings) {
    TwoLevels t;
    Cloth* fine = t.cloth(0);
    Cloth* coarse = t.cloth(1);
    ClothSetWind(fine, V3{1, 0, 0}, 3, 2);
    ClothSetGravity(fine, -5);
    ClothSetDrag(fine, 0.3f);
    ClothSetRipple(fine, 0.4f, 2, 0.25f);
    ClothSetColRad(fine, 0.2f);
    fine->time = 7;
    // Velocity is the difference between the current and previous positions, so a previous z of -1
    // against a current z of 0 is a motion of +1 per step.
    for (int k = 0; k < fine->count; ++k) fine->previous[k][2] = -1;  // moving along +z

    // The current object again: nothing is copied.
    EXPECT_EQ(ClothLodSetSelectObj(0, t.set), 0);
    EXPECT_EQ(coarse->time, 0);

    t.set->subLod = 1;
    EXPECT_EQ(ClothLodSetSelectObj(5, t.set), 1);  // clamped to the last object
    EXPECT_EQ(coarse->subLod, 2);                  // the set's sub-level raised to the object's
    EXPECT_EQ(coarse->time, 7);
    EXPECT_EQ(coarse->gravity, -5);
    EXPECT_FLOAT_EQ(coarse->drag, 0.3f);
    EXPECT_EQ(coarse->windSpeed, 3);
    EXPECT_EQ(coarse->windScale, 2);
    EXPECT_FLOAT_EQ(coarse->rippleAmp, 0.4f);
    EXPECT_FLOAT_EQ(coarse->rippleFreq, 2);
    // The collision radius is not among the copied settings: the fine cloth holds 0.2, and the
    // coarse one keeps its default of 1.
    EXPECT_FLOAT_EQ(coarse->colRad, 1.0f);
    // The coarse grid's corners sit on the fine grid's corners, velocity included.
    EXPECT_FLOAT_EQ(coarse->current[8][0], fine->current[24][0]);
    EXPECT_FLOAT_EQ(coarse->current[8][1], fine->current[24][1]);
    EXPECT_FLOAT_EQ(coarse->previous[4][2], -1);
    EXPECT_FLOAT_EQ(coarse->current[4][0], fine->current[12][0]);
}

TEST(ClothSet, SetWideSettersReachEveryLevelAndTheLiveCountFollowsTheSets) {
    // The count is compared with its value at entry, so sets still alive elsewhere in the process
    // do not matter. The inner block ends the set's life before the last check.
    const int before = *clothLiveSets();
    {
        TwoLevels t;
        EXPECT_EQ(*clothLiveSets(), before + 1);
        ClothLodSetSetDrag(t.set, 0.9f);
        ClothLodSetSetColRad(t.set, 0.25f);
        ClothLodSetSetWind(t.set, V3{0, 0, 1}, 2, 3);
        ClothLodSetSetRipple(t.set, 1, -1, 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(t.cloth(i)->drag, 0.5f);
            EXPECT_FLOAT_EQ(t.cloth(i)->colRad, 0.25f);
            EXPECT_FLOAT_EQ(t.cloth(i)->windDir[2], 1);
            EXPECT_FLOAT_EQ(t.cloth(i)->ripplePeriod, 2);
            EXPECT_FLOAT_EQ(t.cloth(i)->rippleFreq, 1.5f);
            // Gravity is moved off its default first; otherwise the reset could do nothing and
            // still pass.
            t.cloth(i)->gravity = 0;
        }
        ClothLodSetResetGravity(t.set);
        EXPECT_EQ(t.cloth(1)->gravity, -32.0f);
        ClothLodSetSetSubLod(0, t.set);
        EXPECT_EQ(t.set->subLod, 0);
    }
    EXPECT_EQ(*clothLiveSets(), before);
}

}  // namespace
