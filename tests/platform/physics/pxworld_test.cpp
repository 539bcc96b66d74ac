// The engine layer: free fall in fixed sub-steps, held writes and copied reads while stepping,
// group collision, contact reports, joints that break at their force, and cooked meshes (round
// trips and refused bytes).
#include "platform/physics/pxworld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "pxtest.h"

namespace {

using pxtest::makeWorld;
using pxtest::poseAt;
using pxtest::sphere;
using pxtest::VecStream;

// Gives the height from the last fetch, so between a simulate and its fetch it still returns the
// old value.
float bodyY(const PxBody* b) {
    PxPose p;
    pxBodyGetPose(b, &p);
    return p.pos[1];
}

// Each simulate is paired with its fetch, because the world takes one step at a time and held
// writes only take effect at the fetch. Both results are dropped, so a test that checks the fetch
// code has to call the functions itself. 60 frames make one second.
void step(PxWorld* w, int frames, bool threaded = false) {
    for (int i = 0; i < frames; ++i) {
        pxWorldSimulate(w, 1.0f / 60, threaded);
        pxWorldFetch(w);
    }
}

// A static floor of two triangles at y = 0 spanning -half .. half.
PxBody* floorBody(PxWorld* w, float half, int group, int actorGroup) {
    const float pts[] = {-half, 0, -half, half, 0, -half, half, 0, half, -half, 0, half};
    // Both triangles are wound so that their normals point up. For 0, 2, 1 the edges (2h, 0, 2h)
    // and (2h, 0, 0) cross to (0, 4h², 0). Swapping two indices would turn that half of the floor
    // face down.
    const uint32_t tris[] = {0, 2, 1, 0, 3, 2};
    VecStream s;
    EXPECT_TRUE(pxCookTriangleMesh(pts, 4, tris, 2, &s));
    PxMesh* mesh = pxMeshCreate(&s);
    EXPECT_NE(mesh, nullptr);
    PxBodyDesc d;
    d.pose = poseAt(0, 0, 0);
    d.kind = kPxBodyStatic;
    d.shape.type = kPxShapeMesh;
    d.shape.mesh = mesh;
    d.shape.group = group;
    d.shape.skinWidth = 0.1f;
    d.actorGroup = actorGroup;
    PxBody* b = pxBodyCreate(w, d);
    pxMeshRelease(mesh);   // the body keeps it
    return b;
}

TEST(PxWorld, SphereFallsFortyTimesTimeSquared) {
    PxWorld* w = makeWorld();
    PxBodyDesc d = sphere(kPxBodyDynamic, 0, 1000, 0);
    PxBody* b = pxBodyCreate(w, d);
    ASSERT_NE(b, nullptr);
    // This is the volume of a sphere of radius 1 at density 1, about 4.19. The joint test builds
    // its weight of 335 on the same figure.
    EXPECT_NEAR(pxBodyMass(b), 4.0f / 3 * 3.14159265f, 1e-4f);
    step(w, 60);
    // Sub-steps of 1/60 s: 80 x (1/60)^2 x (1 + 2 + ... + 60) = 40.67.
    EXPECT_NEAR(1000 - bodyY(b), 40.0f, 1.0f);
    float v[3];
    pxBodyGetLinearVelocity(b, v);
    // The speed carries no sub-step error, since sixty gains of 80/60 add up to 80. That is why
    // this tolerance is tight while the distance above needs a whole unit.
    EXPECT_NEAR(v[1], -80.0f, 0.01f);
    pxWorldDestroy(w);
}

TEST(PxWorld, KindsAndRefusedBodies) {
    PxWorld* w = makeWorld();
    PxBody* still = pxBodyCreate(w, sphere(kPxBodyKinematic, 0, 50, 0));
    PxBody* fixed = pxBodyCreate(w, sphere(kPxBodyStatic, 5, 50, 0));
    step(w, 10);
    EXPECT_FLOAT_EQ(bodyY(still), 50);
    EXPECT_FLOAT_EQ(bodyY(fixed), 50);
    // A kinematic body ignores gravity and moves only when told to. The target is reached by the
    // next step, not by this call.
    pxBodyMoveKinematic(still, poseAt(0, 40, 0));
    step(w, 1);
    EXPECT_NEAR(bodyY(still), 40, 1e-4f);

    // The last argument is the radius. The position and kind are valid, so only the zero radius
    // can be the cause of the refusal.
    PxBodyDesc bad = sphere(kPxBodyDynamic, 0, 0, 0, 0);
    EXPECT_EQ(pxBodyCreate(w, bad), nullptr) << "a sphere without a radius";
    bad = sphere(kPxBodyDynamic, 0, 0, 0);
    bad.density = 0;
    EXPECT_EQ(pxBodyCreate(w, bad), nullptr) << "a moving body without mass";
    // The count still holds just the two bodies made first, so a refused body leaves nothing
    // behind in the world.
    EXPECT_EQ(pxWorldBodyCount(w), 2);
    pxWorldDestroy(w);
}

TEST(PxWorld, ReadsUseTheCopyAndWritesWaitWhileStepping) {
    PxWorld* w = makeWorld();
    PxBody* b = pxBodyCreate(w, sphere(kPxBodyDynamic, 0, 100, 0));
    ASSERT_TRUE(pxWorldSimulate(w, 1.0f / 60, true));
    EXPECT_FALSE(pxWorldSimulate(w, 1.0f / 60, true)) << "one step at a time";
    EXPECT_FLOAT_EQ(bodyY(b), 100) << "the copy of the last fetch";
    const float up[3] = {0, 600, 0};
    // This write arrives while the step runs, so it is held. The running step still falls from
    // rest, which is why the height after the first fetch is below 100.
    pxBodySetLinearVelocity(b, up);
    PxBody* late = pxBodyCreate(w, sphere(kPxBodyDynamic, 10, 100, 0));
    EXPECT_EQ(pxWorldBodyCount(w), 1) << "a body made while stepping joins at the fetch";
    EXPECT_EQ(pxWorldFetch(w), kPxFetchOk);
    EXPECT_EQ(pxWorldBodyCount(w), 2);
    EXPECT_LT(bodyY(b), 100);
    // The first step with the held velocity: 600 less 80/60 of gravity, over 1/60 s, lifts the
    // ball by about 10. It is also the first step the late body takes part in.
    step(w, 1, true);
    EXPECT_GT(bodyY(b), 100) << "the held velocity was applied at the fetch";
    EXPECT_LT(bodyY(late), 100);
    // With no step started since the last fetch there is nothing to collect, and the earlier
    // result is not given again.
    EXPECT_EQ(pxWorldFetch(w), kPxFetchNone);
    pxWorldDestroy(w);
}

TEST(PxWorld, GroupCollisionDecidesWhoStandsOnTheFloor) {
    for (bool collide : {true, false}) {
        PxWorld* w = makeWorld();
        floorBody(w, 50, 0, 0);
        pxWorldSetGroupCollision(w, 0, 2, collide);
        PxBody* ball = pxBodyCreate(w, sphere(kPxBodyDynamic, 0, 3, 0, 1, 2));
        // 90 frames are 1.5 s. The ball drops the 2 units to the floor in about 0.22 s and then
        // rests with its centre one radius up, at y = 1. Without the floor it falls about 91
        // units, far below -20.
        step(w, 90);
        if (collide)
            EXPECT_NEAR(bodyY(ball), 1, 0.3f);
        else
            EXPECT_LT(bodyY(ball), -20);
        pxWorldDestroy(w);
    }
}

// Counters filled by the callbacks, which reach them through PxCallbacks::context. The object
// lives on the test's stack, so it must outlive the last step of the world that points at it.
struct Reports {
    int starts = 0, touches = 0, breaks = 0;
    float lastForce = 0;
    bool releaseJoint = true;
};

TEST(PxWorld, OneStartReportPerTouchAndTouchesWhileTouching) {
    PxWorld* w = makeWorld();
    Reports r;
    PxCallbacks cb;
    cb.context = &r;
    cb.contact = [](void* c, const PxContactPair& pair, uint32_t events) {
        Reports* rep = static_cast<Reports*>(c);
        // The events are bits that can arrive together in one call, so each is tested on its own
        // and not with an else.
        if (events & kPxNotifyStartTouch) {
            ++rep->starts;
            rep->lastForce = std::sqrt(pair.normalForce[0] * pair.normalForce[0] + pair.normalForce[1] * pair.normalForce[1] +
                                       pair.normalForce[2] * pair.normalForce[2]);
            EXPECT_TRUE(pair.hasPoint);
        }
        if (events & kPxNotifyTouch) ++rep->touches;
    };
    pxWorldSetCallbacks(w, cb);
    // The flags name pairs of actor groups. The ball is in group 1, where sphere() puts it when no
    // group is given, and the floor is in group 0.
    pxWorldSetActorGroupPairFlags(w, 1, 0, kPxNotifyStartTouch);
    floorBody(w, 50, 0, 0);
    PxBodyDesc d = sphere(kPxBodyDynamic, 0, 2, 0);
    PxBody* ball = pxBodyCreate(w, d);
    // The ball lands within the first frames and then lies still for the rest of the two seconds.
    // A second start would mean the contact was lost and found again.
    step(w, 120);
    EXPECT_EQ(r.starts, 1);
    EXPECT_GT(r.lastForce, 0);
    EXPECT_EQ(r.touches, 0) << "the pair reports starts only";

    // A kinematic no-response sphere of group 3 over the ball: touching, reported each frame.
    pxWorldSetActorGroupPairFlags(w, 3, 1, kPxNotifyTouch);
    // Radius 2 around y = 1 swallows the resting ball whole, so with a normal response the ball
    // would be thrown clear out of place.
    PxBodyDesc k = sphere(kPxBodyKinematic, 0, 1, 0, 2, 3);
    k.flags = kPxBodyNoResponse;
    pxBodyCreate(w, k);
    const float before = bodyY(ball);
    step(w, 10);
    // Ten steps give ten reports, the frame of the first touch included. The ball's contact with
    // the floor adds none, as that pair reports starts only.
    EXPECT_EQ(r.touches, 10);
    EXPECT_NEAR(bodyY(ball), before, 0.05f) << "no response: the ball is not pushed";
    pxWorldDestroy(w);
}

TEST(PxWorld, PairIgnoreLetsBodiesPass) {
    PxWorld* w = makeWorld();
    PxBody* floor = floorBody(w, 50, 0, 0);
    PxBody* ball = pxBodyCreate(w, sphere(kPxBodyDynamic, 0, 3, 0));
    pxWorldSetPairIgnore(w, floor, ball, true);
    // The pair was set as floor and ball and is asked for as ball and floor, so the order of the
    // two must not matter.
    EXPECT_TRUE(pxWorldPairIgnored(w, ball, floor));
    step(w, 60);
    EXPECT_LT(bodyY(ball), -10);
    pxWorldDestroy(w);
}

// Ties the body to a point of the world at y = 10, so it suits only a body that stands there. The
// caller gets null if the joint is refused.
PxJoint* hang(PxWorld* w, PxBody* b, float maxForce) {
    PxD6Desc d;
    d.body = b;
    d.worldAnchor[1] = 10;   // the piece's own origin pinned where it stands
    d.maxForce = maxForce;
    return pxJointCreateD6(w, d);
}

TEST(PxWorld, JointBreaksAtItsForce) {
    // The piece weighs mass x 80 = 335: a joint rated above holds, one rated below breaks.
    for (float rating : {2000.0f, 100.0f}) {
        PxWorld* w = makeWorld();
        Reports r;
        PxCallbacks cb;
        cb.context = &r;
        // The lambda captures nothing and finds its counter through the context. Returning true
        // accepts the break, and the world then releases the joint, so the pointer must not be
        // used afterwards.
        cb.jointBreak = [](void* c, float, PxJoint*) {
            ++static_cast<Reports*>(c)->breaks;
            return true;
        };
        pxWorldSetCallbacks(w, cb);
        PxBody* b = pxBodyCreate(w, sphere(kPxBodyDynamic, 0, 10, 0));
        PxJoint* j = hang(w, b, rating);
        ASSERT_NE(j, nullptr);
        step(w, 60);
        if (rating > 335) {
            EXPECT_EQ(r.breaks, 0);
            EXPECT_NEAR(bodyY(b), 10, 0.1f);
            float anchor[3];
            pxJointGlobalAnchor(j, anchor);
            EXPECT_NEAR(anchor[1], 10, 0.1f);
            EXPECT_EQ(pxWorldJointCount(w), 1);
        } else {
            EXPECT_EQ(r.breaks, 1);
            EXPECT_EQ(pxWorldJointCount(w), 0) << "a break the callback accepts releases the joint";
            // Falling 10 units takes half a second (80/2 x 0.5² = 10), so to be below 0 after 60
            // frames the joint must have broken in the first half.
            EXPECT_LT(bodyY(b), 0);
        }
        pxWorldDestroy(w);
    }
}

TEST(PxWorld, NonFinitePoseIsReportedByTheFetch) {
    PxWorld* w = makeWorld();
    PxBody* b = pxBodyCreate(w, sphere(kPxBodyDynamic, 0, 0, 0));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float v[3] = {nan, 0, 0};
    // The setter takes the value as it is; the trouble shows only once a step has carried it into
    // the pose.
    pxBodySetLinearVelocity(b, v);
    pxWorldSimulate(w, 1.0f / 60, false);
    EXPECT_EQ(pxWorldFetch(w), kPxFetchNonFinite);
    pxWorldDestroy(w);
}

TEST(PxMesh, CookedMeshesReadBack) {
    // Four corners of a tetrahedron and one point inside it: 0.2 + 0.2 + 0.2 = 0.6 stays below 1,
    // the plane of the slanted face. The triangle mesh below uses the first four only.
    const float pts[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.2f, 0.2f, 0.2f};
    VecStream hull;
    ASSERT_TRUE(pxCookConvexMesh(pts, 5, &hull));
    PxMesh* convex = pxMeshCreate(&hull);
    ASSERT_NE(convex, nullptr);
    EXPECT_EQ(pxMeshType(convex), kPxShapeConvex);
    EXPECT_EQ(pxMeshPointCount(convex), 4) << "the inner point is not on the hull";
    pxMeshRelease(convex);

    const uint32_t tris[] = {0, 1, 2, 0, 2, 3};
    VecStream tri;
    ASSERT_TRUE(pxCookTriangleMesh(pts, 4, tris, 2, &tri));
    PxMesh* mesh = pxMeshCreate(&tri);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(pxMeshTriangleCount(mesh), 2);
    pxMeshRelease(mesh);

    VecStream flat;
    // All four points have y = 0, so they span an area but no volume.
    const float plane[] = {0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1};
    EXPECT_FALSE(pxCookConvexMesh(plane, 4, &flat)) << "a hull needs volume";
    const uint32_t outside[] = {0, 1, 9};
    EXPECT_FALSE(pxCookTriangleMesh(pts, 4, outside, 1, &flat));
}

TEST(PxMesh, DamagedBytesMakeNoMesh) {
    const float pts[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint32_t tris[] = {0, 1, 2};
    VecStream good;
    ASSERT_TRUE(pxCookTriangleMesh(pts, 3, tris, 1, &good));
    // Each case starts from a fresh copy of the good bytes and changes a single 32-bit field, so a
    // refusal can be put down to that field.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> b = good.bytes;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    uint32_t nanBits;
    std::memcpy(&nanBits, &nan, 4);
    // The offsets follow the cooked layout: magic at 0, version at 4, kind at 8, point count at
    // 12, triangle count at 16, then the points from 20. Three points of 12 bytes take 36, so the
    // indices begin at 56. The one at 64 is the last index, and 3 is one past the highest valid
    // point.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"magic", patched(0, 0x12345678)},
        {"version", patched(4, 2)},
        {"kind", patched(8, 7)},
        {"no points", patched(12, 0)},
        {"too many points", patched(12, 0xFFFFFFFF)},
        {"more points than bytes", patched(12, 1000)},
        {"more triangles than bytes", patched(16, 50)},
        {"index out of range", patched(20 + 36 + 8, 3)},
        {"point not a number", patched(20, nanBits)},
        {"cut short", std::vector<uint8_t>(good.bytes.begin(), good.bytes.end() - 1)},
    };
    for (const auto& c : cases) {
        VecStream s;
        s.bytes = c.bytes;
        PxMesh* mesh = pxMeshCreate(&s);
        EXPECT_EQ(mesh, nullptr) << c.what;
        // The pointer is null when the case passes, so the release has to accept null. If a mesh
        // did come back, this frees it.
        pxMeshRelease(mesh);
    }
}

}  // namespace
