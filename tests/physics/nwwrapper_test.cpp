// The physics wrapper in small worlds: start and stop conditions, the scene, the per-frame step
// and its flushes, materials, actors of every kind with their guids and units, the reset after a
// fault, and the shared cooking stream.
#include "physics/nwwrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "entity/entclientsvc.h"
#include "physics/nwstream.h"
#include "playerat.h"
#include "file/conprint.h"
#include "support/testutil.h"
#include "support/world/kitfloor.h"
#include "support/world/worldkit.h"
#include "world/groupnovodex.h"
#include "world/group.h"

namespace {

using vtrtest::KitFloor;

// Exercises the physics wrapper in small worlds built afresh for each test, from start to stop. A
// test normally adds the floor, starts the core, queues creations, poses or releases, and runs
// frames to flush those queues. With threading on, a frame starts a step whose results arrive at
// the next frame; switching it off makes them readable at once, which is why frame counts differ
// between tests. Counters and guids show what exists, and the stream tests at the end need no
// running physics.
class PhysicsTest : public ::testing::Test {
protected:
    // Leaves the core stopped, because a start needs the world's shapes and the tests build those
    // first. Flags and services are global and may hold values from an earlier test.
    PhysicsTest() {
        nwInstall();
        g_gameVars.physics = 1;
        nwFlags() = NwFlags{};
        nwSetServices({});
    }
    // The stop returns false when a test has already stopped the core, which is harmless here.
    ~PhysicsTest() override {
        nwCoreDeinit();
        nwSetServices({});
        g_gameVars.physics = 0;
        NwSharedStream::freeBuffer();
    }
    // A floor 100 units wide at y = 0 whose triangles are all physics triangles.
    GroupDef* addFloor() {
        // Has to be called before the core starts, since the start looks for physics triangles in
        // the world.
        GroupDef* d = vtrtest::kitCube("grpFloor", 50);
        d->model = &floor.model;
        vtrtest::kitRoot(d, 0, 0, 0);
        return d;
    }
    // The default step of a thirtieth of a second is also the time unit in which velocities are
    // handed in and read back.
    void frames(int n, double seconds = 1.0 / 30) {
        for (int i = 0; i < n; ++i) nwEngineUpdate(seconds);
    }
    // First among the members, so the world outlasts the models that its groups point to.
    vtrtest::WorldScope scope;
    physicstest::PlayerAt player{0, 5, 0};
    KitFloor floor{50, kCtriPhysicsFlag, kCtriPhysicsFlag};
    // Its triangles lack the physics flag, which gives a world with geometry but nothing to start
    // physics from.
    KitFloor plain{50, 1, 1};
};

float actorY(const PxBody* a) {
    Mat4 m;
    nwActorGetMat(a, m);
    return m[3][1];
}

TEST_F(PhysicsTest, StartNeedsSwitchesAndWorldShapes) {
    GroupDef* d = vtrtest::kitCube("grpPlain", 50);
    d->model = &plain.model;
    vtrtest::kitRoot(d, 0, 0, 0);
    g_gameVars.physics = 0;
    EXPECT_FALSE(nwCoreInit()) << "disabled";
    g_gameVars.physics = 1;
    EXPECT_FALSE(nwCoreInit()) << "no physics triangles in the world";
    EXPECT_FALSE(nwIsStarted());
    // Fresh flags permit a start, as the tests that call nwCoreInit straight away show. The
    // refused starts above have withdrawn that permission, so supplying a proper floor is not
    // enough by itself.
    EXPECT_EQ(nwFlags().allowed, 0);

    d->model = &floor.model;
    EXPECT_FALSE(nwCoreInit()) << "not allowed until an explicit start";
    nwCmdInitWorld();
    ASSERT_TRUE(nwIsActive());
    // One shape for the one floor model; the stop has to bring the count back to 0.
    EXPECT_EQ(nwCounters().meshShapes, 1);
    EXPECT_FALSE(nwCoreInit()) << "already started";
    EXPECT_EQ(nwCreateScene(), -1) << "the one scene slot is taken";
    EXPECT_FLOAT_EQ(nwGetGravityY(), -80);
    EXPECT_TRUE(nwCoreDeinit());
    EXPECT_FALSE(nwCoreDeinit()) << "stopping twice";
    EXPECT_EQ(nwCounters().meshShapes, 0);
}

// "nx_hardware" keeps its choice for the next start when physics is stopped, and restarts a
// running scene whose mode the choice changes.
TEST_F(PhysicsTest, TheHardwareChoiceHoldsWhileStoppedAndRestartsARunningScene) {
    GroupDef* d = vtrtest::kitCube("grpFloor", 50);
    d->model = &floor.model;
    vtrtest::kitRoot(d, 0, 0, 0);
    g_gameVars.physics = 1;
    nwCmdHardware(0);
    EXPECT_FALSE(nwIsStarted());
    // The flag holds the opposite of the command's argument: hardware 0 stores 1, and hardware 1
    // stores 0.
    EXPECT_EQ(nwFlags().preferSoftware, 1);
    nwCmdHardware(1);
    EXPECT_EQ(nwFlags().preferSoftware, 0);
    EXPECT_FALSE(nwIsStarted()) << "the choice alone starts nothing";
    nwCmdInitWorld();
    ASSERT_TRUE(nwIsActive());
    // No hardware here: the running scene is software, which the choice of hardware changes.
    nwCmdHardware(1);
    EXPECT_TRUE(nwIsActive());
    EXPECT_EQ(nwFlags().allowed, 1);
    EXPECT_TRUE(nwCoreDeinit());
}

TEST_F(PhysicsTest, WorldActorsGrowAroundThePlayer) {
    addFloor();
    ASSERT_TRUE(nwCoreInit());
    frames(1);
    EXPECT_EQ(nwCounters().staticActors, 1);
    // Far outside the floor's half width of 50, so the floor's actor is no longer needed around
    // the player.
    player.moveTo(5000, 0, 0);
    // The first frame finds the actor out of range and queues it; the second flushes the release.
    frames(2);
    EXPECT_EQ(nwCounters().staticActors, 0) << "released through the queue at the next step";
}

TEST_F(PhysicsTest, StepOfZeroFlushesNothingAndCreationsWaitForTheStep) {
    addFloor();
    ASSERT_TRUE(nwCoreInit());
    const Vec3 pos = {0, 20, 0}, zero = {0, 0, 0};
    const int guid = nwCreateSphereActor(pos, zero, zero, 1, 1, kNwShapeGroupSmallDebris, nullptr, false);
    // The guid is handed out while the body is still queued, so callers have to expect a null
    // actor until a step has run.
    EXPECT_GT(guid, 0);
    EXPECT_EQ(nwEmissaryGetActor(guid), nullptr);
    EXPECT_EQ(nwPendingCreations(), 1);
    nwEngineUpdate(0);
    // A step this short counts as no time, just like 0, and leaves the queue alone.
    nwEngineUpdate(5e-8);
    EXPECT_EQ(nwPendingCreations(), 1);
    frames(1);
    EXPECT_EQ(nwPendingCreations(), 0);
    PxBody* actor = nwEmissaryGetActor(guid);
    ASSERT_NE(actor, nullptr);
    EXPECT_FLOAT_EQ(actorY(actor), 20) << "the step just started: results come at the next frame";
    EXPECT_TRUE(nwSceneSimulating(0));
    // Fetches the step started by the frame before, so the fall becomes visible one frame late.
    frames(1);
    EXPECT_LT(actorY(actor), 20);
}

TEST_F(PhysicsTest, ASphereFallsFortyTimesTimeSquared) {
    addFloor();
    ASSERT_TRUE(nwCoreInit());
    nwCmdThreaded(0);
    // Starts beside the floor and high above it, so nothing interrupts the fall.
    const Vec3 pos = {500, 1000, 0}, zero = {0, 0, 0};
    const int guid = nwCreateSphereActor(pos, zero, zero, 1, 1, kNwShapeGroupLargeDebris, nullptr, false);
    frames(30);   // one second in thirtieths; unthreaded, each frame creates, steps and fetches
    PxBody* actor = nwEmissaryGetActor(guid);
    ASSERT_NE(actor, nullptr);
    const float t = 1;
    // Half of 80 times one second squared is 40. Stepping adds a little: updating the speed before
    // the position in 30 steps gives about 41.3, which the tolerance covers.
    EXPECT_NEAR(1000 - actorY(actor), 40 * t * t, 1.5f);
    Vec3 v;
    nwActorGetVelocity(actor, v);
    EXPECT_NEAR(v[1], -80 * t / 30, 0.05f) << "velocities read back per thirtieth of a second";
}

TEST_F(PhysicsTest, ActorKindsCountsAndUnits) {
    addFloor();
    ASSERT_TRUE(nwCoreInit());
    const Vec3 zero = {0, 0, 0}, vel = {1, 0, 0};
    // The sign of the density chooses the kind: zero is static, positive dynamic, negative
    // kinematic with the absolute value used for the mass.
    const struct {
        float density;
        int kind;
    } spheres[] = {{0, kPxBodyStatic}, {2, kPxBodyDynamic}, {-3, kPxBodyKinematic}};
    int guids[3];
    for (int i = 0; i < 3; ++i) {
        const Vec3 pos = {float(i) * 10, 30, 0};
        guids[i] = nwCreateSphereActor(pos, vel, zero, spheres[i].density, 1, 2, nullptr, false);
    }
    Mat4 pose;
    identityMat4(pose);
    pose[3][1] = 40;
    const int capsule = nwCreateCapsuleActor(pose, 1, 4);
    EXPECT_EQ(nwCounters().staticActors, 1) << "counted when queued (the world has none grown yet)";
    // Kinematic bodies are counted as dynamic, so the three are the spheres of density 2 and -3
    // and the capsule.
    EXPECT_EQ(nwCounters().dynamicActors, 3);
    nwCmdThreaded(0);
    frames(1);
    const float volume = 4.0f / 3 * 3.14159265f;
    for (int i = 0; i < 3; ++i) {
        PxBody* a = nwEmissaryGetActor(guids[i]);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(pxBodyKind(a), spheres[i].kind);
        if (spheres[i].kind != kPxBodyStatic) {
            // For radius 1 the expected masses are about 8.38 for density 2 and 12.57 for density
            // -3.
            EXPECT_NEAR(pxBodyMass(a), std::fabs(spheres[i].density) * volume, 1e-3f);
        }
    }
    Vec3 v;
    nwActorGetVelocity(nwEmissaryGetActor(guids[1]), v);
    EXPECT_NEAR(v[0], 1, 1e-3f) << "handed in and read back per thirtieth of a second";
    PxBody* cap = nwEmissaryGetActor(capsule);
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(pxBodyKind(cap), kPxBodyKinematic);
    EXPECT_EQ(pxBodyShapeGroup(cap), kNwShapeGroupEntity);

    // Four corners not in one plane, the fewest that enclose a volume.
    const Vec3 hull[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    nwCacheConvexShape("rock", hull, 4, 1, nullptr);
    EXPECT_TRUE(nwConvexShapeExists("rock"));
    // A name without a cached shape gives 0, which is no guid, and queues nothing to wait for.
    EXPECT_EQ(nwCreateConvexActor("pebble", pose, zero, zero, 1, nullptr), 0) << "not cached";
    // One cached hull serves both actors; the density alone makes the first static and the second
    // dynamic.
    const int still = nwCreateConvexActor("rock", pose, zero, zero, 0, nullptr);
    const int moving = nwCreateConvexActor("rock", pose, zero, zero, 2, nullptr);
    frames(1);
    EXPECT_EQ(pxBodyKind(nwEmissaryGetActor(still)), kPxBodyStatic);
    EXPECT_EQ(pxBodyKind(nwEmissaryGetActor(moving)), kPxBodyDynamic);

    nwQueueActorRelease(nullptr);
    EXPECT_EQ(nwPendingReleases(), 0);
    // Taken after the hulls have joined the count, so the check below measures this one release.
    const int dynamicBefore = nwCounters().dynamicActors;
    nwQueueActorRelease(nwEmissaryGetActor(guids[1]));
    EXPECT_EQ(nwPendingReleases(), 1);
    frames(1);
    EXPECT_EQ(nwCounters().dynamicActors, dynamicBefore - 1);
    // The emissary goes together with its body, so the old guid finds nothing.
    EXPECT_EQ(nwEmissaryFind(guids[1]), nullptr);
}

// The entities' proxies go through their own table: the capsule exists from the step after it
// is asked for, follows its entity, and a proxy let go before its step never stays in the scene.
TEST_F(PhysicsTest, EntityProxiesThroughTheEntityTable) {
    addFloor();
    const EntPhysicsServices& ent = entSvcPhysics();
    // The table's entries are in place before physics starts, so callers ask running() and not
    // whether a pointer is set.
    ASSERT_TRUE(ent.running && ent.createCapsule && ent.moveActor && ent.actorValid && ent.releaseActor);
    EXPECT_FALSE(ent.running()) << "not started";
    ASSERT_TRUE(nwCoreInit());
    EXPECT_TRUE(ent.running());
    nwCmdThreaded(0);
    frames(1);
    // Measured before either proxy is asked for, as the baseline for both later comparisons.
    const int dynamicBefore = nwCounters().dynamicActors;
    Mat4 pose;
    identityMat4(pose);
    pose[3][1] = 10;
    const int kept = ent.createCapsule(pose, 1, 4);
    const int dropped = ent.createCapsule(pose, 1, 4);
    ASSERT_GT(kept, 0);
    EXPECT_FALSE(ent.actorValid(kept)) << "made at the next step";
    ent.moveActor(kept, pose);  // nothing to move yet
    // The proxy has no body yet, so the release has to be remembered until the queued creation is
    // dealt with.
    ent.releaseActor(dropped);
    frames(1);
    EXPECT_TRUE(ent.actorValid(kept));
    EXPECT_FALSE(ent.actorValid(dropped));
    // The dropped guid is already invalid after one frame, but the count is compared after a
    // second, when the release has gone through.
    frames(1);
    EXPECT_EQ(nwCounters().dynamicActors, dynamicBefore + 1) << "the dropped proxy went with its step";
    pose[3][0] = 7;
    ent.moveActor(kept, pose);
    frames(2);
    Mat4 now;
    nwActorGetMat(nwEmissaryGetActor(kept), now);
    EXPECT_FLOAT_EQ(now[3][0], 7);
    ent.releaseActor(kept);
    frames(1);
    EXPECT_FALSE(ent.actorValid(kept));
    EXPECT_EQ(nwCounters().dynamicActors, dynamicBefore);
    ent.releaseActor(kept);  // twice: nothing
    ent.moveActor(kept, pose);
}

TEST_F(PhysicsTest, MaterialsMatchQueueAndRunOut) {
    addFloor();
    ASSERT_TRUE(nwCoreInit());
    PxMaterialDesc near;
    near.restitution = 0.55f;
    near.staticFriction = 0.65f;
    near.dynamicFriction = 0.45f;
    EXPECT_EQ(nwFindOrQueueMaterial(near), 0) << "within 0.1 of the default";
    PxMaterialDesc ice;
    ice.restitution = 0.1f;
    // Requests of one frame are not matched against each other.
    for (int i = 1; i < 255; ++i) ASSERT_EQ(nwFindOrQueueMaterial(ice), i);
    EXPECT_EQ(nwFindOrQueueMaterial(ice), 0) << "the 255th material";
    frames(1);
    // The default material 0 and the 254 queued ones make 255.
    EXPECT_EQ(pxMaterialCount(nwScene(0)), 255);
    // The same request now finds the first equal material instead of the fallback 0.
    EXPECT_EQ(nwFindOrQueueMaterial(ice), 1);
    const NwFxPhysics fx = {0.1f, 0, 0};
    EXPECT_EQ(nwMaterialFromFxGeo(&fx), 1);
    EXPECT_EQ(nwMaterialFromFxGeo(nullptr), 0);
    nwCoreDeinit();
    PxMaterialDesc other;
    other.restitution = 0.9f;
    // The description is far from the default, yet 0 comes back: without a running scene, callers
    // still get a usable number.
    EXPECT_EQ(nwFindOrQueueMaterial(other), 0) << "no queue after the stop";
}

TEST_F(PhysicsTest, GuidsContinueAcrossRestarts) {
    addFloor();
    ASSERT_TRUE(nwCoreInit());
    const Vec3 pos = {0, 20, 0}, zero = {0, 0, 0};
    const int first = nwCreateSphereActor(pos, zero, zero, 1, 1, 2, nullptr, false);
    frames(1);
    // Emissaries and bodies are numbered separately. Both series go on rising over a restart, so a
    // guid kept from before cannot find a new object.
    const int firstActor = nwEmissaryFind(first)->actorGuid;
    ASSERT_TRUE(nwRestart());
    EXPECT_EQ(nwEmissaryFind(first), nullptr);
    const int second = nwCreateSphereActor(pos, zero, zero, 1, 1, 2, nullptr, false);
    frames(1);
    EXPECT_GT(second, first);
    EXPECT_GT(nwEmissaryFind(second)->actorGuid, firstActor);
    EXPECT_EQ(nwActorGuidFind(firstActor), nullptr);
}

TEST_F(PhysicsTest, NonFiniteResultsResetPhysics) {
    addFloor();
    ASSERT_TRUE(nwCoreInit());
    const Vec3 pos = {0, 20, 0}, zero = {0, 0, 0};
    const int guid = nwCreateSphereActor(pos, zero, zero, 1, 1, 2, nullptr, false);
    // Lets the body be created and its first step be fetched before its state is spoiled.
    frames(2);
    PxBody* a = nwEmissaryGetActor(guid);
    ASSERT_NE(a, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vec3 bad = {nan, nan, nan};
    nwSetLinearVelocity(a, bad);
    // Leaves time for the bad value to go through a step, be noticed in the results, and set off
    // the restart. The old emissary is lost with it, and the exception flag is cleared again.
    frames(3);
    EXPECT_TRUE(nwIsActive()) << "stopped and started again";
    EXPECT_EQ(nwEmissaryFind(guid), nullptr);
    EXPECT_EQ(nwFlags().exception, 0);
}

TEST_F(PhysicsTest, ThreadedPosesWaitForTheNextStep) {
    addFloor();
    ASSERT_TRUE(nwCoreInit());
    Mat4 pose;
    identityMat4(pose);
    pose[3][1] = 40;
    const int guid = nwCreateCapsuleActor(pose, 1, 2);
    frames(2);
    const int actorGuid = nwEmissaryFind(guid)->actorGuid;
    pose[3][1] = 60;
    nwSetActorPose(pose, actorGuid);
    // A step may still be running in threaded mode, so the pose waits in a queue instead of being
    // written into the body.
    EXPECT_EQ(nwPendingDeferred(), 1);
    frames(1);
    EXPECT_EQ(nwPendingDeferred(), 0);
    // The frame before applied the pose and started a step; this one fetches it, and then the body
    // reads 60.
    frames(1);
    EXPECT_NEAR(actorY(nwActorGuidFind(actorGuid)), 60, 1e-3f);
}

// At namespace scope because the line printer below is a lambda without captures, which cannot
// reach a local string.
std::string g_console;

TEST_F(PhysicsTest, StatusBannerAndCookedBuffers) {
    addFloor();
    ASSERT_TRUE(nwCoreInit());
    frames(1);
    g_console.clear();
    conSetLinePrinter([](const char* line) { g_console += std::string(line) + "\n"; });
    nwPrintInfo();
    // Taken out before the checks, so later console lines do not end up in the captured text.
    conSetLinePrinter(nullptr);
    EXPECT_NE(g_console.find("|  SOFTWARE MODE"), std::string::npos) << g_console;
    EXPECT_NE(g_console.find("|  Mesh Shapes: 1"), std::string::npos);
    EXPECT_NE(g_console.find("|  Static Actors:      1"), std::string::npos);
    // The single floor accounts for the one shape, the one static actor and the one spore.
    EXPECT_NE(g_console.find("|  Actor Spores:      1"), std::string::npos);

    const Vec3 verts[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const uint32_t tris[] = {0, 1, 2};
    uint32_t size = 0;
    uint8_t* bytes = nullptr;
    ASSERT_TRUE(nwCookTriangleMeshToBuffer(verts, 3, tris, 1, 0, &size, &bytes));
    NwTriMeshShape* shape = nwCreateTriangleMeshShape(bytes, size);
    ASSERT_NE(shape, nullptr);
    // The floor's shape and the new one.
    EXPECT_EQ(nwCounters().meshShapes, 2);
    // A buffer one byte short is refused and not counted, as the drop from 2 to 1 below confirms.
    EXPECT_EQ(nwCreateTriangleMeshShape(bytes, size - 1), nullptr) << "cut short";
    nwFreeTriangleMeshShape(shape);
    EXPECT_EQ(nwCounters().meshShapes, 1);
    // The caller owns the cooked bytes, which come from malloc and are released once the shape is
    // gone.
    std::free(bytes);
}

TEST(NwStream, FileStreamRoundTrip) {
    vtrtest::TempDir dir;
    const std::string path = dir.file("mesh.bin");
    {
        // The inner block destroys the writer, which closes the file before it is opened for
        // reading.
        NwStream out(path.c_str(), false);
        ASSERT_TRUE(out.valid());
        out.storeDword(7).storeFloat(2.5f).storeByte(9);
    }
    NwStream in(path.c_str(), true);
    EXPECT_EQ(in.readDword(), 7u);
    EXPECT_EQ(in.readFloat(), 2.5f);
    EXPECT_EQ(in.readByte(), 9);
    EXPECT_FALSE(in.readFailed());
    // Reading past the end gives 0, which could also be a stored value, so readFailed is what
    // tells them apart.
    EXPECT_EQ(in.readWord(), 0);
    EXPECT_TRUE(in.readFailed());
    EXPECT_FALSE(NwStream(dir.file("missing").c_str(), true).valid());
}

TEST(NwSharedStream, GrowsReadsBackAndStopsAtTheEnd) {
    // Drops whatever an earlier test left, so the capacity check below sees a first allocation.
    NwSharedStream::freeBuffer();
    {
        NwSharedStream s;
        EXPECT_EQ(nwSharedStreamBuffer().capacity, kNwSharedStreamInitial);
        // Leaves room for exactly four bytes, which puts the next dword right at the boundary.
        std::vector<uint8_t> fill(kNwSharedStreamInitial - 4, 7);
        s.storeBuffer(fill.data(), uint32_t(fill.size()));
        EXPECT_EQ(nwSharedStreamBuffer().capacity, kNwSharedStreamInitial);
        s.storeDword(0xA1B2C3D4);   // ends exactly at the end: grows all the same
        EXPECT_EQ(nwSharedStreamBuffer().capacity, kNwSharedStreamInitial + kNwSharedStreamInitial / 2);
        EXPECT_EQ(s.bytesWritten(), kNwSharedStreamInitial);
        // A second stream on the same shared buffer, so it reads back what the first one wrote,
        // including the bytes stored before the growth.
        NwSharedStream r;
        r.rewind();
        std::vector<uint8_t> back(fill.size());
        r.readBuffer(back.data(), uint32_t(back.size()));
        EXPECT_EQ(back, fill);
        EXPECT_EQ(r.readDword(), 0xA1B2C3D4u);
        EXPECT_FALSE(r.readFailed());
        // The limit is the number of bytes written: the grown buffer has half as much room again,
        // but nothing valid in it.
        EXPECT_EQ(r.readDword(), 0u) << "nothing was stored past here";
        EXPECT_TRUE(r.readFailed());
    }
    {
        const uint8_t bytes[] = {1, 2, 3};
        NwSharedStream s(3, bytes);
        // Words are read low byte first: 1 and 2 give 0x0201.
        EXPECT_EQ(s.readWord(), 0x0201);
        // A word that is half there gives 0, not the remaining 3, and sets the failure mark.
        EXPECT_EQ(s.readWord(), 0) << "one byte left";
        EXPECT_TRUE(s.readFailed());
    }
    NwSharedStream::freeBuffer();
    EXPECT_EQ(nwSharedStreamBuffer().data, nullptr);
}

}  // namespace
