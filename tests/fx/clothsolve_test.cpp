// The cloth solver: integration and its clamps, wind ripple, collision shapes, constraint
// relaxation, attachments, and the root moves that teleport or carry the cloth.
#include <gtest/gtest.h>

#include <cmath>

#include "fx/cloth.h"
#include "system/quat.h"
#include "system/rand.h"
#include "support/vecliteral.h"

namespace {

constexpr float kDt = 1.0f / 30.0f;

// A free-floating cloth of w x h particles one unit apart in the x-y plane.
Cloth* grid(int w, int h, int minSubLod = 0) {
    // Particles are numbered row by row from the top left: in a 3 x 3 cloth 0 to 2 are the top
    // row, 4 is the middle at (1, -1, 0) and 8 the far corner at (2, -2, 0).
    return ClothCreateGrid(minSubLod, w, h, V3{1, -1, 0}, V3{0, 0, 0}, 1.0f, 0);
}

float dist(const float* a, const float* b) {
    return distance3(a, b);
}

TEST(ClothSolver, PinnedParticlesNeverMoveAtAnySubLevel) {
    for (int lod = 0; lod < 4; ++lod) {
        SCOPED_TRACE(lod);
        Cloth* c = grid(3, 3);
        ClothBuildConstraints(c, 3 | 4 | 8, 0, nullptr);
        ClothSetSubLod(c, lod);
        ClothSetWind(c, V3{1, 0, 0}, 5, 64);
        ClothSetRipple(c, 1, 1.5f, 0.5f);
        // A null position keeps the particle where it is; the last argument 0 pins it and 1 frees
        // it.
        ClothSetParticle(c, nullptr, 4, 0);
        ClothCollidableSetSphere(ClothGetCollidable(ClothAddCollidable(c), c), V3{1, -1, 0}, 0.5f);
        const Vec3 start = {1, -1, 0};
        // 40 steps of 1/30 s are about 1.33 s, hence the bound of 1.3 on the cloth's time.
        // Positions are compared exactly, as no stage of the step may shift a pinned particle.
        for (int i = 0; i < 40; ++i) ClothUpdate(c, kDt);
        EXPECT_EQ(c->current[4][0], start[0]);
        EXPECT_EQ(c->current[4][1], start[1]);
        EXPECT_EQ(c->current[4][2], start[2]);
        EXPECT_GT(c->time, 1.3f);
        ClothDestroy(c);
    }
}

TEST(ClothSolver, GravityEntersAsASixtiethOfTheStepAndVelocityIsClampedBelowSubLevelThree) {
    const struct {
        int lod;
        float moved;
    } cases[] = {{0, 2.5f}, {1, 2.5f}, {2, 2.5f}, {3, 100.0f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.lod);
        Cloth* c = grid(2, 1);
        ClothSetSubLod(c, k.lod);
        ClothSetGravity(c, 0);
        ClothSetDrag(c, 0);
        // Velocity is not set directly: it is current minus previous, so putting previous 100 back
        // on each axis gives 100 units a step.
        for (int i = 0; i < 3; ++i) c->previous[0][i] = c->current[0][i] - 100;
        ClothIntegrate(c, kDt);
        if (k.lod == 3) {
            // Re-run with the simple integrator on a fresh copy of the motion.
            for (int i = 0; i < 3; ++i) c->previous[0][i] = c->current[0][i] - 100;
            ClothIntegrateSimple(c, kDt);
            EXPECT_NEAR(c->current[0][0] - c->previous[0][0], 100.0f, 1e-3f);
        } else {
            // Both x and z come out at 2.5, so the clamp works on each axis; a clamp on the length
            // would leave about 1.44 on each.
            EXPECT_NEAR(c->current[0][0] - c->previous[0][0], k.moved, 1e-4f);
            EXPECT_NEAR(c->current[0][2] - c->previous[0][2], k.moved, 1e-4f);
        }
        ClothDestroy(c);
    }
    Cloth* c = grid(2, 1);
    ClothIntegrate(c, kDt);
    // The fall is 32 / 30 / 60 = 0.0178 units, half of the 0.0356 that gravity times the step
    // squared would give. At a step of 1/60 s the two would agree.
    EXPECT_NEAR(c->current[0][1] - c->previous[0][1], -32.0f * kDt / 60.0f, 1e-7f);
    ClothDestroy(c);
}

TEST(ClothSolver, TheRippleFollowsTheWaveShapeAndSteadyWindIsTheSameEverywhere) {
    const struct {
        float x, y;
    } wave[] = {{0, 0}, {0.25f, 1}, {0.5f, 0}, {0.75f, -1}, {1, 0}, {1.25f, 1}, {0.125f, 0.875f}};
    // The wave repeats with period 1, so 1.25 gives the same as 0.25. The 0.875 at 0.125 pins down
    // the curve: a sine would give 0.707 and a triangle 0.5.
    for (const auto& w : wave) EXPECT_NEAR(ClothWaveShape(w.x), w.y, 1e-6f) << w.x;

    Cloth* steady = grid(5, 1);
    ClothSetGravity(steady, 0);
    ClothSetWind(steady, V3{0, 0, 1}, 2, 1);
    ClothIntegrate(steady, kDt);
    for (int k = 1; k < 5; ++k) EXPECT_FLOAT_EQ(steady->current[k][2], steady->current[0][2]);
    ClothDestroy(steady);

    // Ripple amplitude 1, no steady wind, scale 1: each column's push is its wave value.
    Cloth* c = grid(5, 1);
    ClothSetGravity(c, 0);
    ClothSetWind(c, V3{0, 0, 1}, 0, 1);
    ClothSetRipple(c, 1, 1, 1);
    ClothIntegrate(c, kDt);
    for (int k = 0; k < 5; ++k) {
        // The phase moves on a quarter wave per column, so the five columns get 0, 1, 0, -1 and 0
        // times the step squared; column 1 moves by 1/900. Unlike gravity, wind does use the
        // square.
        const float expected = ClothWaveShape(std::fmod(float(k) * 0.25f, 1.0f)) * kDt * kDt;
        EXPECT_NEAR(c->current[k][2], expected, 1e-7f) << k;
    }
    ClothDestroy(c);
}

TEST(ClothSolver, CompressionOnlyConstraintsPushOnlyWhenCloser) {
    const struct {
        float apart;
        bool pushed;
    } cases[] = {{0.9f, false}, {0.75f, false}, {0.5f, true}};
    for (int lod = 0; lod < 4; ++lod)
        for (const auto& k : cases) {
            SCOPED_TRACE(testing::Message() << "lod " << lod << " apart " << k.apart);
            Cloth* c = grid(2, 1);
            c->iterations[lod] = 1;
            const float factor = 0.7f;
            ClothBuildConstraints(c, 1, 0, nullptr);
            // A negative rest length marks a constraint that only pushes, with its size as the
            // least distance. At 0.7 the pairs 0.9 and 0.75 apart are left alone, and the pair 0.5
            // apart is pushed wider.
            c->constraints[0].restLength = -factor * 1.0f;
            ClothSetSubLod(c, lod);
            c->current[1][0] = k.apart;
            ClothRelaxConstraints(c);
            if (k.pushed) EXPECT_GT(c->current[1][0] - c->current[0][0], k.apart);
            else EXPECT_FLOAT_EQ(c->current[1][0] - c->current[0][0], k.apart);
            ClothDestroy(c);
        }
}

TEST(ClothSolver, APinnedEndLeavesTheWholeCorrectionToTheFreeOneExceptAtSubLevelThree) {
    const struct {
        int lod;
        float end;
    } cases[] = {{0, 1.0f}, {1, 1.0f}, {3, 1.5f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.lod);
        Cloth* c = grid(2, 1);
        ClothBuildConstraints(c, 1, 0, nullptr);
        ClothSetParticle(c, nullptr, 0, 0);
        ClothSetSubLod(c, k.lod);
        c->iterations[k.lod] = 1;
        // The pair has rest length 1 and is pulled to 2. With particle 0 pinned, the free one
        // takes the whole error of 1 and returns to x = 1 below sub-level 3.
        c->current[1][0] = 2;
        ClothRelaxConstraints(c);
        EXPECT_EQ(c->current[0][0], 0);
        if (k.lod < 3) EXPECT_NEAR(c->current[1][0], 1.0f, 1e-6f);
        else EXPECT_GT(c->current[1][0], 1.0f);  // the fast form: half of an approximate correction
        ClothDestroy(c);
    }
    // Both pinned: nothing moves.
    Cloth* c = grid(2, 1);
    ClothBuildConstraints(c, 1, 0, nullptr);
    ClothSetParticle(c, nullptr, 0, 0);
    ClothSetParticle(c, nullptr, 1, 0);
    c->current[1][0] = 3;
    ClothRelaxConstraints(c);
    EXPECT_EQ(c->current[1][0], 3);
    // Two free particles on one spot have no direction: they stay, finite.
    ClothSetParticle(c, nullptr, 0, 1);
    ClothSetParticle(c, nullptr, 1, 1);
    c->current[1][0] = 0;
    // Normalising a zero offset would divide by zero, and the resulting NaN would stay in the
    // positions.
    ClothRelaxConstraints(c);
    EXPECT_TRUE(std::isfinite(c->current[1][0]));
    EXPECT_EQ(c->current[1][0], 0);
    ClothDestroy(c);
}

TEST(ClothSolver, ShapesPushParticlesOut) {
    struct Case {
        const char* name;
        void (*set)(ClothCollidable*);
        Vec3 in;
        Vec3 out;
        float amount;  // collideAmount with colRad 0.5
    };
    // Each shape holds a particle at its surface plus the collision radius 0.5. The sphere of
    // radius 1 gives 1.5; the plane through height 1 gives 1.5 though its normal has length 2.
    // Past the end at z = 2 a cylinder is flat and gives 2.5, while a balloon has a round cap of
    // radius 1 and gives 3.5.
    const Case cases[] = {
        {"sphere", [](ClothCollidable* s) { ClothCollidableSetSphere(s, V3{0, 0, 0}, 1); }, {1.2f, 0, 0}, {1.5f, 0, 0}, 0.5f},
        {"plane", [](ClothCollidable* s) { ClothCollidableSetPlane(V3{0, 2, 0}, s, V3{0, 1, 0}); }, {3, 1.25f, 0}, {3, 1.5f, 0}, 0.5f},
        {"cylinder side", [](ClothCollidable* s) { ClothCollidableSetCylinder(V3{0, 0, 2}, V3{0, 0, -2}, s, 1, 0, 0); },
         {0, 1.3f, 0}, {0, 1.5f, 0}, 0.4f},
        {"cylinder end", [](ClothCollidable* s) { ClothCollidableSetCylinder(V3{0, 0, 2}, V3{0, 0, -2}, s, 1, 0, 0); },
         {0, 0.2f, 2.3f}, {0, 0.2f, 2.5f}, 0.4f},
        {"balloon cap", [](ClothCollidable* s) { ClothCollidableSetBalloon(V3{0, 0, 2}, V3{0, 0, -2}, s, 1, 0, 0); },
         {0, 0, 3.0f}, {0, 0, 3.5f}, 1.0f},
        {"box", [](ClothCollidable* s) {
             ClothCollidableSetBox(V3{1, 0, 0}, s, V3{0, 0, 0}, V3{0, 0, 1}, V3{0, 1, 0}, 4, 1, 1);
         }, {0.5f, 1.3f, 0}, {0.5f, 1.5f, 0}, 0.4f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Cloth* c = grid(1, 1);
        ClothSetColRad(c, 0.5f);
        ClothSetParticle(c, k.in, 0, 1);
        k.set(ClothGetCollidable(ClothAddCollidable(c), c));
        ClothCollideAll(c);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c->current[0][i], k.out[i], 1e-5f) << i;
        // For all rows but the sphere, the amount is the push divided by the collision radius:
        // cylinder side, 0.2 / 0.5 = 0.4. The sphere's push of 0.3 gives 0.5, not 0.6.
        EXPECT_NEAR(c->collideAmount[0], k.amount, 1e-5f);
        ClothDestroy(c);
    }
}

TEST(ClothSolver, ShapesOutOfTheirLevelsDisabledOrMissedLeaveParticlesAlone) {
    Cloth* c = grid(1, 1);
    ClothSetColRad(c, 0.5f);
    ClothSetParticle(c, V3{0, 0, 0}, 0, 1);  // on the sphere's centre: no direction to push
    ClothCollidable* s = ClothGetCollidable(ClothAddCollidable(c), c);
    ClothCollidableSetSphere(s, V3{0, 0, 0}, 1);
    ClothCollideAll(c);
    EXPECT_EQ(c->current[0][0], 0);
    EXPECT_TRUE(std::isfinite(c->current[0][1]));

    ClothSetParticle(c, V3{0.5f, 0, 0}, 0, 1);
    ClothCollidableSetLods(s, 1, 2);
    ClothCollideAll(c);  // sub-level 0 is below the shape's levels
    EXPECT_EQ(c->current[0][0], 0.5f);
    ClothCollidableSetLods(s, 0, -1);
    s->type |= kClothDisabled;
    ClothCollideAll(c);
    EXPECT_EQ(c->current[0][0], 0.5f);
    s->type = kClothSphere;
    ClothSetParticle(c, V3{5, 0, 0}, 0, 1);
    // -1 is the answer for a miss: at 5 units the particle is beyond the reach of 1 + 0.5.
    EXPECT_EQ(ClothCollideParticle(s, c->current[0], 0.5f), -1);
    ClothDestroy(c);
}

// A 3 x 3 cloth hanging from its top row, with its root set to the identity at the origin.
struct Hanging {
    Cloth* c = grid(3, 3);
    Hanging() {
        ClothBuildConstraints(c, 2, 0, nullptr);
        for (int k = 0; k < 3; ++k) ClothAddAttachment(c, k, k, k, 1);
        Mat4 m;
        identityMat4(m);
        // The root is set before a test moves it, because ClothMoveRoot judges the move against
        // the matrix it was last given.
        ClothSetRootMatrix(c, m);
    }
    ~Hanging() { ClothDestroy(c); }
};

TEST(ClothSolver, RootJumpsAndTurnsTeleportTheCloth) {
    struct Case {
        const char* name;
        Vec3 move;
        float yaw;
        int force;
        int teleported;
        float lastDelta;  // the root's move of the frame before, along x
    };
    // The first two rows set the last move equal to the new one, so distance alone decides, with
    // the limit between 29 and 31 units. The third moves only 3 units but from rest, and the
    // change of speed is enough.
    const Case cases[] = {
        {"31 units at a steady speed", {31, 0, 0}, 0, 0, 1, 31},
        {"29 units at a steady speed", {29, 0, 0}, 0, 0, 0, 29},
        {"sudden speed change", {3, 0, 0}, 0, 0, 1, 0},
        {"180 degree turn", {0, 0, 0}, 3.14159265f, 0, 1, 0},
        {"forced", {0, 0, 0}, 0, 1, 1, 0},
        {"still", {0, 0, 0}, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Hanging h;
        h.c->lastRootDelta[0] = k.lastDelta;
        const float before = dist(h.c->current[0], h.c->current[8]);
        Mat4 m;
        identityMat4(m);
        yawMat3(m, k.yaw);
        copyVec3(m[3], k.move);
        EXPECT_EQ(ClothMoveRoot(m, h.c, kDt, k.force), k.teleported);
        EXPECT_EQ(h.c->teleported, k.teleported);
        if (k.teleported) {
            EXPECT_NEAR(dist(h.c->current[0], h.c->current[8]), before, 1e-4f);  // rigid
            for (int p = 0; p < 9; ++p)
                for (int i = 0; i < 3; ++i) EXPECT_EQ(h.c->current[p][i], h.c->previous[p][i]);  // no velocity
            Vec3 moved;
            mulVecMat4(m, h.c->initialPos[8], moved);
            EXPECT_NEAR(h.c->current[8][0], moved[0], 1e-4f);
            EXPECT_NEAR(h.c->current[8][2], moved[2], 1e-4f);
        }
        // The step after a teleport leaves positions as the move put them.
        Vec3 at;
        copyVec3(at, h.c->current[7]);
        // An ordinary step would begin with a fall of about 0.0178, well over the tolerance of
        // 1e-4 below, so the check fails if the step after a teleport simulates as usual.
        ClothUpdate(h.c, kDt);
        if (k.teleported) {
            EXPECT_NEAR(h.c->current[7][1], at[1], 1e-4f);
        }
    }
}

TEST(ClothSolver, MotionFasterThanFifteenUnitsASecondIsCarriedRigidly) {
    Hanging h;
    Mat4 m;
    identityMat4(m);
    // 15 units a second allow 0.5 in a step of 1/30 s, so of the 0.6 moved the extra 0.1 is
    // carried. Current and previous both shift, which adds no velocity.
    setVec3(m[3], 0.6f, 0, 0);
    h.c->lastRootDelta[0] = 0.6f;  // already moving at that speed: no sudden change
    EXPECT_EQ(ClothMoveRoot(m, h.c, kDt, 0), 0);
    for (int p = 0; p < 9; ++p) {
        EXPECT_NEAR(h.c->current[p][0] - h.c->initialPos[p][0], 0.1f, 1e-5f) << p;
        EXPECT_NEAR(h.c->previous[p][0] - h.c->initialPos[p][0], 0.1f, 1e-5f) << p;
    }
    EXPECT_FLOAT_EQ(h.c->rootMatrix[3][0], 0.6f);
    EXPECT_FLOAT_EQ(h.c->lastRootDelta[0], 0.6f);
    // Slow motion is left to the simulation.
    setVec3(m[3], 0.9f, 0, 0);
    // This move is 0.3, below the 0.5, so the particles keep their earlier offset of 0.1.
    EXPECT_EQ(ClothMoveRoot(m, h.c, kDt, 0), 0);
    EXPECT_NEAR(h.c->current[4][0] - h.c->initialPos[4][0], 0.1f, 1e-5f);
}

TEST(ClothSolver, AttachmentsShareTheHookMotionOverTheSubstepsAndRecentreAfterATeleport) {
    Hanging h;
    const Vec3 hooks[3] = {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    const int n = 4;
    for (int j = 0; j < n; ++j) {
        // Each call covers a fraction of the way that is left, so 1/4, 1/3, 1/2 and 1 give equal
        // steps: 0.25, 0.5, 0.75 and 1.
        ClothUpdateAttachments(h.c, hooks, 1.0f / float(n - j), 0);
        if (j == 0) {
            EXPECT_NEAR(h.c->current[1][1], 0.25f, 1e-6f);
        }
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(h.c->current[k][1], 1.0f);
        EXPECT_FLOAT_EQ(h.c->previous[k][1], 1.0f);
    }
    // Recentring carries the free particles by the hooks' mean move and drops their velocity.
    Hanging t;
    t.c->previous[8][2] = -3;
    const Vec3 up[3] = {{0, 5, 0}, {1, 5, 0}, {2, 5, 0}};
    // The three hooks all lie 5 above their particles, so the mean move is (0, 5, 0) and the free
    // corner goes from y = -2 to 3.
    ClothUpdateAttachments(t.c, up, 1, 1);
    EXPECT_FLOAT_EQ(t.c->current[8][1], -2 + 5);
    EXPECT_FLOAT_EQ(t.c->previous[8][2], t.c->current[8][2]);
    EXPECT_FLOAT_EQ(t.c->current[1][1], 5);
}

TEST(ClothSolver, ShiftingTheOriginMovesParticlesAndTheRoot) {
    Hanging h;
    h.c->rootMatrix[3][0] = 10;
    ClothShiftOrigin(h.c, V3{4, 0, 0});
    EXPECT_FLOAT_EQ(h.c->current[2][0], 2 - 4);
    EXPECT_FLOAT_EQ(h.c->previous[2][0], 2 - 4);
    EXPECT_FLOAT_EQ(h.c->rootMatrix[3][0], 6);
    EXPECT_FLOAT_EQ(h.c->origin[0], 4);
    // The argument is the new origin itself and not an offset, so giving 4 again moves nothing.
    ClothShiftOrigin(h.c, V3{4, 0, 0});
    EXPECT_FLOAT_EQ(h.c->current[2][0], -2);
}

TEST(ClothSolver, StaysFiniteUnderRandomRootsAndWind) {
    crtSrand(10);
    // crtRand gives 0 to 32767, which this maps to -1 to 1; the fixed seed makes each run draw the
    // same numbers.
    auto r = [] { return float(crtRand()) / 32767.0f * 2 - 1; };
    for (int lod = 0; lod < 4; ++lod) {
        Hanging h;
        ClothSetSubLod(h.c, lod);
        ClothCollidableSetBalloon(V3{1, -1, 1}, V3{1, -1, -1}, ClothGetCollidable(ClothAddCollidable(h.c), h.c),
                                  0.5f, 0, 0);
        ClothSetRipple(h.c, 2, 1.5f, 0.5f);
        for (int frame = 0; frame < 200; ++frame) {
            Mat4 m;
            identityMat4(m);
            yawMat3(m, r() * 3);
            setVec3(m[3], r() * 40, r() * 40, r() * 40);
            ClothSetWind(h.c, V3{r(), r(), r()}, r() * 50, 64);
            // The added 1.01 keeps the step above zero: it runs from 0.0005 to 0.1005 s.
            const float dt = (r() + 1.01f) * 0.05f;
            ClothMoveRoot(m, h.c, dt, frame % 50 == 0);
            Vec3 hooks[3];
            for (int k = 0; k < 3; ++k) mulVecMat4(m, h.c->initialPos[k], hooks[k]);
            for (int j = 0; j < 3; ++j) {
                ClothUpdateAttachments(h.c, hooks, 1.0f / float(3 - j), h.c->teleported);
                ClothUpdate(h.c, dt / 3);
            }
            // Cleared only after the last substep, so that this loop does not hide a teleport from
            // any of the three attachment updates.
            h.c->teleported = 0;
        }
        for (int p = 0; p < 9; ++p)
            for (int i = 0; i < 3; ++i) ASSERT_TRUE(std::isfinite(h.c->current[p][i])) << lod << " " << p;
    }
}

}  // namespace
