// Emissaries on real actors: pushes and their scale, resting pieces, impacts from contact
// starts, force-field edges, joints that break.
#include "physics/nwwrapper.h"

#include <gtest/gtest.h>

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "physics/nwstream.h"
#include "playerat.h"
#include "support/world/kitfloor.h"
#include "support/world/worldkit.h"
#include "world/group.h"
#include "world/groupnovodex.h"

namespace {

using vtrtest::KitFloor;


// Puts emissaries on simulated bodies, steps the engine, and reads the outcome from the body or
// from the emissary's flags and pending fields. Creation merely queues a body, so the fixture's
// sphere helper runs a frame before looking the emissary up. Threading is off, so a frame's
// results can be read as soon as it returns. Several contact tests call the contact callback with
// hand-made pairs, which fixes the force, point and normal exactly. Velocities are read per
// thirtieth of a second, while gravity and pushes are in units per second squared.
float actorY(const PxBody* a) {
    Mat4 m;
    nwActorGetMat(a, m);
    return m[3][1];
}

class EmissaryTest : public ::testing::Test {
protected:
    // The floor with its physics triangles has to be in the world before nwCoreInit, which refuses
    // to start without any. Flags and services are global, so they are reset first.
    EmissaryTest() {
        nwInstall();
        g_gameVars.physics = 1;
        nwFlags() = NwFlags{};
        nwSetServices({});
        GroupDef* d = vtrtest::kitCube("grpFloor", 50);
        d->model = &floor.model;
        vtrtest::kitRoot(d, 0, 0, 0);
        EXPECT_TRUE(nwCoreInit());
        nwCmdThreaded(0);
    }
    // Stops the core before the physics switch is cleared and the shared buffer is freed, so that
    // no global state reaches the next test.
    ~EmissaryTest() override {
        nwCoreDeinit();
        nwSetServices({});
        g_gameVars.physics = 0;
        NwSharedStream::freeBuffer();
    }
    // Makes a sphere of radius 1; a negative density makes it kinematic. The guid is valid at
    // once, but the body appears with the step, hence the frame before the lookup.
    NwEmissary* sphereAt(float x, float y, float z, float density = 1) {
        const Vec3 pos = {x, y, z}, zero = {0, 0, 0};
        const int guid = nwCreateSphereActor(pos, zero, zero, density, 1, kNwShapeGroupLargeDebris, nullptr, false);
        frames(1);
        return nwEmissaryFind(guid);
    }
    // Advances the loop frame counter along with each step, so code that counts loop frames sees
    // them as separate frames.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ++g_frame.loopFrames;
            nwEngineUpdate(1.0 / 30);
        }
    }
    // Declared first, so the world scope is built before the player and the floor and destroyed
    // after them.
    vtrtest::WorldScope scope;
    physicstest::PlayerAt player{0, 0, 0};
    KitFloor floor{50, kCtriPhysicsFlag, kCtriPhysicsFlag};
};

TEST_F(EmissaryTest, PushesAreScaledUnlessTheScaleIsZero) {
    NwEmissary* em = sphereAt(0, 500, 0);
    ASSERT_NE(em, nullptr);
    // Bounds 2 x 2 x 2 (with the margin a little more) over the mass 4.19.
    EXPECT_NEAR(em->pushScale, 0.2f * 12 / (4.0f / 3 * 3.14159265f), 0.05f);
    // Zero switches scaling off instead of cancelling the push: the 300 is used in full, where the
    // scale of about 0.57 would leave some 172.
    em->pushScale = 0;
    const Vec3 push = {300, 0, 0};
    nwEmissaryAddVelocity(em, push);
    EXPECT_TRUE(em->flags & kNwEmVelocityPending);
    frames(2);
    // The flag and the stored vector are both cleared once applied; otherwise the same push would
    // act again at the next step.
    EXPECT_FALSE(em->flags & kNwEmVelocityPending);
    EXPECT_TRUE(em->pendingVelocity[0] == 0);
    Vec3 v;
    nwActorGetVelocity(em->actor, v);
    // 300 units/s^2 for one 1/30 s step, read per thirtieth: 300 / 30 / 30.
    EXPECT_NEAR(v[0], 300.0f / 900, 0.02f);
}

TEST_F(EmissaryTest, AConstantAccelerationDoesNotWakeARestingPiece) {
    NwEmissary* em = sphereAt(0, 1.2f, 0);
    ASSERT_NE(em, nullptr);
    // The sphere starts 0.2 above its resting height, and four seconds let it land and fall
    // asleep. The check after this is the precondition for the rest of the test.
    frames(120);
    ASSERT_TRUE(pxBodySleeping(em->actor));
    const Vec3 side = {50, 0, 0};
    nwEmissaryAddForce(side, em->actor, true);
    frames(5);
    EXPECT_TRUE(pxBodySleeping(em->actor));
    const Vec3 kick = {50, 0, 0};
    nwEmissaryAddVelocity(em, kick);
    frames(2);
    EXPECT_FALSE(pxBodySleeping(em->actor)) << "a velocity change does";
}

TEST_F(EmissaryTest, ImpactsKeepTheLargestMeasureAndTheLatestPoint) {
    NwEmissary* a = sphereAt(0, 300, 0);
    NwEmissary* b = sphereAt(10, 300, 0);
    ASSERT_TRUE(a && b);
    PxContactPair pair{};
    pair.bodies[0] = a->actor;
    pair.bodies[1] = b->actor;
    pair.normalForce[1] = 3;   // measure 9
    pair.hasPoint = true;
    setVec3(pair.point, 1, 2, 3);
    setVec3(pair.normal, 0, 1, 0);
    nwContactNotify(pair, kPxNotifyStartTouch);
    pair.normalForce[1] = 1;   // measure 1, later point
    setVec3(pair.point, 5, 5, 5);
    // The measure goes with the square of the force, so 1 cannot replace the 9 from a force of 3,
    // yet the contact point still moves to the later one.
    nwContactNotify(pair, kPxNotifyStartTouch);
    EXPECT_FLOAT_EQ(a->impact, 9);
    EXPECT_TRUE(a->flags & kNwEmImpactPoint);
    EXPECT_NEAR(a->contactPoint[1], 5.1f, 0.021f) << "moved 0.1 along the normal, jittered by 0.02 at most";
    EXPECT_NEAR(a->contactPoint[0], 5, 0.021f);
    pair.hasPoint = false;
    nwContactNotify(pair, kPxNotifyStartTouch);
    // The two flags exclude each other: a touch without a point takes back the earlier one, so an
    // old point is not read as current.
    EXPECT_TRUE(b->flags & kNwEmImpactNoPoint);
    EXPECT_FALSE(b->flags & kNwEmImpactPoint);

    Mat4 pose;
    identityMat4(pose);
    pose[3][1] = 200;
    const int capsule = nwCreateCapsuleActor(pose, 1, 2);
    frames(1);
    NwEmissary* c = sphereAt(30, 300, 0);
    pair.bodies[0] = nwEmissaryGetActor(capsule);
    pair.bodies[1] = c->actor;
    // This force would give a measure of 10000, so an impact of 0 shows that the pair was skipped
    // and not merely outweighed.
    pair.normalForce[1] = 100;
    nwContactNotify(pair, kPxNotifyStartTouch);
    EXPECT_EQ(c->impact, 0) << "pairs with an entity capsule record nothing";
}

TEST_F(EmissaryTest, TheFloorImpactOfAFallingPiece) {
    NwEmissary* em = sphereAt(0, 3, 0);
    // The sphere has 2 units to fall. With 40 t squared that takes about 0.22 seconds, or 7
    // frames, so 30 leave ample room for the contact.
    frames(30);
    EXPECT_GT(em->impact, 0);
    EXPECT_TRUE(em->flags & kNwEmImpactPoint);
    EXPECT_NEAR(em->contactNormal[1], 1, 0.01f) << "turned towards the moving piece";
}

TEST_F(EmissaryTest, ForceFieldEdges) {
    NwEmissary* em = sphereAt(0, 300, 0);
    ASSERT_NE(em, nullptr);
    float lo[3], hi[3];
    // The limits are read from the body because its box is a little larger than the bare sphere,
    // and the edge cases below depend on the exact distance.
    pxBodyShapeBounds(em->actor, lo, hi);
    // In: the piece's box starts d = lo.x - centre.x from the centre; radius d / 1.01 still pulls.
    const float d = 10;
    const Vec3 centre = {lo[0] - d, 300, 0};
    const struct {
        float radius;
        bool pulls;
    } cases[] = {{d / 1.01f * 1.0001f, true}, {d / 1.02f, false}};
    // The reach is 1.01 times the radius. The first radius, about 9.902, reaches 10.001 and
    // touches the box at distance 10; the second, about 9.804, reaches 9.902 and falls short.
    for (const auto& c : cases) {
        // No frame runs between the cases, so a push left pending by the first would otherwise
        // show up in the second.
        zeroVec3(em->pendingVelocity);
        em->flags = 0;
        nwApplyForceField(centre, em->actor, c.radius, 5, 0, 0, kPhysForceIn, nullptr);
        EXPECT_EQ(bool(em->flags & kNwEmVelocityPending), c.pulls) << c.radius;
        if (c.pulls) {
            EXPECT_LT(em->pendingVelocity[0], 0) << "In uses -d / radius: away from the centre's side";
        }
    }

    // A swirl whose axis runs through the piece only spins it.
    Mat4 axis;
    identityMat4(axis);
    // Lies 20 straight below the piece on the vertical axis, so the sideways distance to the axis
    // is zero and leaves no direction for a push.
    const Vec3 below = {0, 300 - 20, 0};
    zeroVec3(em->pendingVelocity);
    zeroVec3(em->pendingAngular);
    em->flags = 0;
    nwApplyForceField(below, em->actor, 100, 5, 0, 0, kPhysForceCCWSwirl, &axis);
    EXPECT_EQ(em->pendingVelocity[0], 0);
    EXPECT_EQ(em->pendingVelocity[2], 0);
    EXPECT_NE(em->pendingAngular[1], 0);
    // Without a pose the directional fields do nothing.
    em->flags = 0;
    nwApplyForceField(below, em->actor, 100, 5, 0, 0, kPhysForceUp, nullptr);
    EXPECT_EQ(em->flags, 0u);
}

TEST_F(EmissaryTest, AJointHoldsThePieceUntilItsForce) {
    const Vec3 pos = {0, 100, 0}, zero = {0, 0, 0};
    // The piece weighs about 4.19 times 80, or 335. A rating of 5000 carries that and one of 50
    // does not; the 400 tested below just separates the two cases.
    for (float rating : {5000.0f, 50.0f}) {
        const int guid = nwCreateSphereActor(pos, zero, zero, 1, 1, kNwShapeGroupLargeDebris, nullptr, false);
        NwEmissary* em = nwEmissaryFind(guid);
        Mat4 pose;
        identityMat4(pose);
        pose[3][1] = 100;
        nwCreateD6JointDesc(pose, em, 0, zero, 0, 0, rating, 0, 0, 0, 0, 0);
        frames(30);
        if (rating > 400) {
            EXPECT_TRUE(em->flags & kNwEmHasJoint);
            EXPECT_EQ(pxBodyShapeGroup(em->actor), kNwShapeGroupNoWorld);
            EXPECT_NEAR(actorY(em->actor), 100, 0.1f);
        } else {
            EXPECT_FALSE(em->flags & kNwEmHasJoint);
            EXPECT_TRUE(em->flags & kNwEmJointBroke);
            EXPECT_EQ(em->joint, nullptr);
            // The tolerance is a whole unit because the piece may sag a little before the joint
            // gives way.
            EXPECT_NEAR(em->brokenJointPoint[1], 100, 1);
        }
    }
}

TEST_F(EmissaryTest, APieceBornInACapsuleIgnoresItForThirtyFrames) {
    Mat4 pose;
    identityMat4(pose);
    pose[3][1] = 200;
    const int capsule = nwCreateCapsuleActor(pose, 2, 4);
    frames(1);
    PxBody* cap = nwEmissaryGetActor(capsule);
    ASSERT_NE(cap, nullptr);
    // Shares its centre with the capsule, which already has its body from the frame before, so the
    // overlap exists at birth.
    NwEmissary* piece = sphereAt(0, 200, 0);
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(pxWorldPairIgnored(nwScene(0), cap, piece->actor));
    EXPECT_EQ(piece->ignorePartner, nwEmissaryFind(capsule)->actorGuid);
    // The ignored pair is released by frame count, whether or not the piece has left the capsule.
    frames(kNwIgnoreFrames);
    EXPECT_FALSE(pxWorldPairIgnored(nwScene(0), cap, piece->actor));
    EXPECT_EQ(piece->ignorePartner, 0);

    NwEmissary* found[4];
    const Vec3 centre = {0, 200, 0};
    EXPECT_GE(nwOverlapEmissaries(centre, 3, found, 4, 0), 1);
}

TEST_F(EmissaryTest, DragAndPushingPiecesSlowOthers) {
    NwEmissary* em = sphereAt(0, 500, 0);
    const Vec3 fast = {1, 0, 0};
    nwSetLinearVelocity(em->actor, fast);
    em->drag = 0.5f;
    // Gravity acts along y, so the x speed shows the drag alone: 1 times 0.5 after one frame.
    frames(1);
    Vec3 v;
    nwActorGetVelocity(em->actor, v);
    EXPECT_NEAR(v[0], 0.5f, 0.01f);

    // A pushing piece at x = 20 and one moving towards it: slowed by 0.9 each touch.
    em->drag = 0;
    NwEmissary* pusher = sphereAt(20, 500, 0, -1);
    pusher->flags |= kNwEmSlowsToucher;
    // Creating the pusher ran a frame, so the speed is set again to a known 1. The callback is
    // then called without a step, which makes the result exactly one slowing, 1 times 0.9.
    nwSetLinearVelocity(em->actor, fast);
    PxContactPair pair{};
    pair.bodies[0] = pusher->actor;
    pair.bodies[1] = em->actor;
    nwContactNotify(pair, kPxNotifyTouch);
    nwActorGetVelocity(em->actor, v);
    EXPECT_NEAR(v[0], 0.9f, 1e-3f);
    const Vec3 away = {-1, 0, 0};
    nwSetLinearVelocity(em->actor, away);
    nwContactNotify(pair, kPxNotifyTouch);
    nwActorGetVelocity(em->actor, v);
    EXPECT_NEAR(v[0], -1, 1e-3f) << "moving away is not slowed";
}

}  // namespace
