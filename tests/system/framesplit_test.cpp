// Frame split: steps sum the calling thread's processor time, an inner step is taken out of
// the outer one, and a take starts the sums again.
#include "system/framesplit.h"

#include "platform/thread.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kMs = 1000000;

void burn(int64_t ns) {
    int64_t until = threadCpuNanoseconds(nullptr) + ns;
    while (threadCpuNanoseconds(nullptr) < until) {
    }
}

TEST(FrameSplit, InnerStepsAreTakenOutOfTheOuterAndATakeStartsAgain) {
    FrameSplit split{};
    frameSplitTake(&split);
    {
        FrameStepScope outer(kFrameStepInterface);
        burn(10 * kMs);
        {
            FrameStepScope inner(kFrameStepEffects);
            burn(30 * kMs);
        }
        burn(10 * kMs);
    }
    burn(5 * kMs);
    frameSplitTake(&split);
    EXPECT_GE(split.steps[kFrameStepEffects], 30 * kMs);
    EXPECT_GE(split.steps[kFrameStepInterface], 20 * kMs);
    // Neither step holds the other's time (a little slack for the clock reads).
    EXPECT_LT(split.steps[kFrameStepInterface], 25 * kMs);
    EXPECT_EQ(split.steps[kFrameStepEntities], 0);
    EXPECT_GE(split.mainThread, 55 * kMs);
    EXPECT_EQ(split.renderThread, 0);  // no render thread was named

    frameSplitTake(&split);
    for (int64_t t : split.steps) EXPECT_EQ(t, 0);
    EXPECT_LT(split.mainThread, 5 * kMs);
}

}  // namespace
