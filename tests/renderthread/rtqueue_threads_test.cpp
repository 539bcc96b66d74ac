// The ring between the main thread and the render thread on a dispatcher that draws nothing:
// a full ring while the render thread waits for its alert to be shown ends without a deadlock.
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "platform/thread.h"
#include "system/framesplit.h"
#include "system/workerthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

constexpr int kNoCase = 11;
std::atomic<int> g_shown{0};
std::atomic<bool> g_resumed{false};

void postAlert(void*) {
    rdrPostMessage(4, nullptr);  // returns once the main thread has shown it
    g_resumed.store(true);
}

TEST(RenderRing, AFullRingStillShowsTheRenderThreadsAlert) {
    rtResetHooks();
    RtHooks hooks;
    hooks.showMessage = [](int type, void*) {
        if (type == 4) g_shown.fetch_add(1);
    };
    rtSetHooks(hooks);
    rdrCreateQueue(64);
    rdrSetThreaded(true);
    rdrStartWorker();
    wtQueueCall(rdrQueueWorker(), &postAlert, nullptr, 0);
    // Far more than the ring holds: the producer waits for room while the render thread waits
    // for the alert.
    std::vector<unsigned char> payload(16 * 5, 3);
    for (int i = 0; i < 200; ++i) rdrQueue(kNoCase, payload.data(), payload.size());
    rdrQueueFlush();
    EXPECT_EQ(g_shown.load(), 1);
    EXPECT_TRUE(g_resumed.load());
    rdrDestroyQueue();
    rtResetHooks();
}

TEST(RenderRing, CommandsRunInOrderAcrossTheWrap) {
    static std::atomic<int> last{-1};
    static std::atomic<bool> ordered{true};
    rdrCreateQueue(64);
    rdrSetThreaded(true);
    rdrStartWorker();
    for (int i = 0; i < 500; ++i) {
        struct Step {
            int n;
            unsigned char pad[40];
        } step{i, {}};
        wtQueueCall(
            rdrQueueWorker(),
            [](void* data) {
                int n = static_cast<Step*>(data)->n;
                if (n != last.load() + 1) ordered.store(false);
                last.store(n);
            },
            &step, sizeof(int) + std::size_t(i % 40));
    }
    rdrQueueFlush();
    EXPECT_EQ(last.load(), 499);
    EXPECT_TRUE(ordered.load());
    rdrDestroyQueue();
}

// The frame split reads the render thread's own processor time while the thread runs, and
// nothing once the queue is gone.
TEST(RenderRing, TheFrameSplitCountsTheRenderThreadsTime) {
    constexpr int64_t kWork = 20000000;  // 20 ms of the render thread's processor time
    FrameSplit split{};
    rdrCreateQueue(64);
    rdrSetThreaded(true);
    rdrStartWorker();
    frameSplitTake(&split);
    wtQueueCall(
        rdrQueueWorker(),
        [](void*) {
            int64_t until = threadCpuNanoseconds(nullptr) + kWork;
            while (threadCpuNanoseconds(nullptr) < until) {
            }
        },
        nullptr, 0);
    rdrQueueFlush();
    frameSplitTake(&split);
    EXPECT_GE(split.renderThread, kWork);
    EXPECT_LT(split.mainThread, split.renderThread);  // the main thread only waited
    rdrDestroyQueue();
    frameSplitTake(&split);
    EXPECT_EQ(split.renderThread, 0);
}

}  // namespace
