// The main thread's plays against the sound thread's ticks: every accepted request is started
// once, in order, and the queue empties.
#include <vector>

#include <gtest/gtest.h>

#include "platform/thread.h"
#include "soundfixture.h"

namespace {

using soundtest::recorded;

class SoundThreads : public soundtest::SoundFolder {};

TEST_F(SoundThreads, TenThousandPlaysAgainstTicks) {
    writeOgg("sound/ogg/Click.ogg", 1000);
    start(true);
    clearRecorded();
    std::vector<int32_t> accepted;
    for (int32_t i = 0; i < 10000; ++i) {
        const Mat4 m = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, float(i % 7)}};
        if (i % 50 == 0) sndUpdateListener(m);
        if (i % 100 == 99) {
            sndStop(i, 0.1f);
            accepted.push_back(-1 - i);
        } else if (sndPlay("Click", i)) {
            accepted.push_back(i);
        }
        if (i % 500 == 0) sndStopAll();
    }
    // Taken off the queue is not yet started: wait for the starts themselves.
    for (int i = 0; i < 10000; ++i) {
        {
            std::lock_guard<std::mutex> g(recorded().lock);
            if (recorded().started.size() >= accepted.size()) break;
        }
        threadSleepMs(1);
    }
    EXPECT_EQ(sndQueuedCount(), 0);
    ASSERT_TRUE(sndStopThread());
    std::lock_guard<std::mutex> g(recorded().lock);
    EXPECT_EQ(recorded().started, accepted);
    EXPECT_GT(recorded().updates, 0);
}

}  // namespace
