// The stepping thread against the main thread: reads, writes, creations and releases made while
// a step runs, frame after frame (run under the thread sanitizer too).
#include "platform/physics/pxworld.h"

#include <gtest/gtest.h>

#include <vector>

#include "pxtest.h"

namespace {

TEST(PxWorldThreads, MainThreadWorksWhileTheWorldSteps) {
    PxWorld* w = pxtest::makeWorld();
    std::vector<PxBody*> bodies;
    for (int i = 0; i < 50; ++i) bodies.push_back(pxBodyCreate(w, pxtest::sphere(kPxBodyDynamic, float(i) * 3, 0, 0)));
    int contacts = 0;
    PxCallbacks cb;
    cb.context = &contacts;
    cb.contact = [](void* c, const PxContactPair&, uint32_t) { ++*static_cast<int*>(c); };
    pxWorldSetCallbacks(w, cb);
    pxWorldSetActorGroupPairFlags(w, 1, 1, kPxNotifyStartTouch);
    float sum = 0;
    for (int frame = 0; frame < 60; ++frame) {
        ASSERT_TRUE(pxWorldSimulate(w, 1.0f / 60, true));
        for (PxBody* b : bodies) {
            PxPose p;
            pxBodyGetPose(b, &p);
            float v[3];
            pxBodyGetLinearVelocity(b, v);
            sum += p.pos[1] + v[1];
            const float push[3] = {1, 0, 0};
            pxBodyAddForce(b, push, kPxAcceleration, true);
        }
        PxBody* extra = pxBodyCreate(w, pxtest::sphere(kPxBodyDynamic, 0, 5, 0));
        pxBodyRelease(w, extra);
        ASSERT_EQ(pxWorldFetch(w), kPxFetchOk);
    }
    EXPECT_LT(sum, 0);
    EXPECT_EQ(pxWorldBodyCount(w), 50);
    pxWorldDestroy(w);
}

}  // namespace
