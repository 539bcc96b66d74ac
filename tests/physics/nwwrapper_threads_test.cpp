// Threaded client physics as the frame uses it: effects-like reads, pushes, pose changes,
// creations and releases on the main thread while the engine steps (run under the thread
// sanitizer too).
#include "physics/nwwrapper.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "physics/nwstream.h"
#include "playerat.h"
#include "support/world/kitfloor.h"
#include "support/world/worldkit.h"
#include "world/group.h"
#include "world/groupnovodex.h"

namespace {


// Runs forty frames in which the main thread reads, pushes, moves and releases physics objects
// while a step is still in progress. Setup turns physics on and places a floor and a player before
// the core starts, and the threaded flag must then be 1. The spheres and the capsule are held by
// guid and looked up again in each frame.
TEST(NwThreads, FramesOverlapTheStep) {
    vtrtest::WorldScope scope;
    vtrtest::KitFloor floor(50, kCtriPhysicsFlag, kCtriPhysicsFlag);
    nwInstall();
    g_gameVars.physics = 1;
    nwFlags() = NwFlags{};
    physicstest::PlayerAt player(0, 0, 0);
    nwSetServices({});
    GroupDef* d = vtrtest::kitCube("grpFloor", 50);
    d->model = &floor.model;
    vtrtest::kitRoot(d, 0, 0, 0);
    ASSERT_TRUE(nwCoreInit());
    ASSERT_EQ(nwFlags().threaded, 1);

    std::vector<int> guids;
    const Vec3 zero = {0, 0, 0};
    for (int i = 0; i < 100; ++i) {
        // Ten columns three units apart and ten rows upward, by integer division: i = 37 gives x =
        // 7 * 3 - 15 = 6 and y = 5 + 3 * 3 = 14.
        const Vec3 pos = {float(i % 10) * 3 - 15, 5 + float(i / 10) * 3, 0};
        guids.push_back(nwCreateSphereActor(pos, zero, zero, 1, 1, kNwShapeGroupLargeDebris, nullptr, false));
    }
    Mat4 pose;
    identityMat4(pose);
    pose[3][1] = 3;
    const int capsule = nwCreateCapsuleActor(pose, 1, 2);
    float seen = 0;
    for (int frame = 0; frame < 40; ++frame) {
        ++g_frame.loopFrames;
        nwEngineUpdate(1.0 / 30);
        // Proves the overlap: the update has returned with the step unfinished, so the calls below
        // run against a simulating scene.
        ASSERT_TRUE(nwSceneSimulating(0));
        for (int guid : guids) {
            PxBody* a = nwEmissaryGetActor(guid);
            if (!a) continue;
            Mat4 m;
            Vec3 v;
            nwActorGetMat(a, m);
            nwActorGetVelocity(a, v);
            seen += m[3][1] + v[1];
            const Vec3 push = {0.1f, 0, 0};
            nwEmissaryAddVelocity(nwEmissaryFind(guid), push);
        }
        pose[3][0] = float(frame) * 0.1f;
        if (NwEmissary* em = nwEmissaryFind(capsule)) nwSetActorPose(pose, em->actorGuid);
        // From the next frame on, the null check above may skip this guid.
        if (frame == 20) nwQueueActorRelease(nwEmissaryGetActor(guids[0]));
    }
    EXPECT_NE(seen, 0);
    EXPECT_EQ(nwEmissaryFind(guids[0]), nullptr);
    EXPECT_TRUE(nwCoreDeinit());
    nwSetServices({});
    g_gameVars.physics = 0;
    NwSharedStream::freeBuffer();
}

}  // namespace
