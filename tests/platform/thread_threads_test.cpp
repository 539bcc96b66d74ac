// Operating-system threads: start with a known id, join, end without a join, kernel names,
// sleeps; auto-reset events and call queues between threads.
#include "platform/callqueue.h"
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "platform/threadid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Probe {
    std::atomic<uint32_t> id{0};
    std::atomic<bool> release{false};
    char systemName[32] = {};
};

void recordAndWait(void* arg) {
    auto* p = static_cast<Probe*>(arg);
    p->id.store(threadCurrentId());
    threadSetSystemName("a-thread-name-longer-than-fifteen");
    threadGetSystemName(p->systemName, sizeof(p->systemName));
    while (!p->release.load()) threadSleepMs(1);
}

TEST(PlatformThread, StartReportsTheIdAndJoinWaitsForTheEnd) {
    Probe probe;
    uint32_t id = 0;
    ThreadHandle t = threadStart(recordAndWait, &probe, &id);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, threadCurrentId());
    EXPECT_TRUE(threadIdRunning(id));
    EXPECT_FALSE(threadHasEnded(t));
    probe.release.store(true);
    threadJoin(t);
    EXPECT_TRUE(threadHasEnded(t));
    EXPECT_EQ(probe.id.load(), id);
    // The kernel lists an ended thread a moment longer than the join takes.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (threadIdRunning(id) && std::chrono::steady_clock::now() < deadline) threadSleepMs(1);
    EXPECT_FALSE(threadIdRunning(id));
    EXPECT_STREQ(probe.systemName, "a-thread-name-l");   // the kernel's 15 characters
    threadClose(t);

    EXPECT_EQ(threadStart(nullptr, nullptr, nullptr), nullptr);
}

TEST(PlatformThread, ClosedBeforeTheEndTheThreadFinishesOnItsOwn) {
    static std::atomic<bool> ran{false};
    static std::atomic<bool> go{false};
    ThreadHandle t = threadStart([](void*) {
        while (!go.load()) threadSleepMs(1);
        ran.store(true);
    }, nullptr, nullptr);
    ASSERT_NE(t, nullptr);
    threadClose(t);
    go.store(true);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ran.load() && std::chrono::steady_clock::now() < deadline) threadSleepMs(1);
    EXPECT_TRUE(ran.load());
}

// A thread's processor time grows while it works, not while it sleeps, and is unknown once
// the thread is joined.
TEST(PlatformThread, ProcessorTimeCountsWorkOfThatThreadOnly) {
    struct Spin {
        std::atomic<bool> release{false};
        std::atomic<bool> spinning{false};
        std::atomic<bool> spin{false};
    } spin;
    ThreadHandle t = threadStart(
        [](void* arg) {
            auto* s = static_cast<Spin*>(arg);
            while (!s->release.load()) {
                if (!s->spin.load()) {
                    threadSleepMs(1);
                    continue;
                }
                s->spinning.store(true);
            }
        },
        &spin, nullptr);
    ASSERT_NE(t, nullptr);
    int64_t idle = threadCpuNanoseconds(t);
    ASSERT_GE(idle, 0);
    int64_t mine = threadCpuNanoseconds(nullptr);
    ASSERT_GT(mine, 0);
    spin.spin.store(true);
    while (!spin.spinning.load()) std::this_thread::yield();
    // Wait until the worker has used 20 ms of processor time, however busy the machine is.
    while (threadCpuNanoseconds(t) - idle < 20000000) threadSleepMs(1);
    // This thread only slept and polled meanwhile.
    EXPECT_LT(threadCpuNanoseconds(nullptr) - mine, threadCpuNanoseconds(t) - idle);
    spin.release.store(true);
    threadJoin(t);
    EXPECT_EQ(threadCpuNanoseconds(t), -1);
    threadClose(t);
}

TEST(PlatformThread, SleepLastsAtLeastItsTime) {
    int64_t start = clockCounter();
    threadSleepMs(20);
    EXPECT_GE(clockCounter() - start, 20 * kClockCounterFrequency / 1000);
}

TEST(PlatformEvent, AutoResetKeepsOneSignalForOneWaiter) {
    Event* e = eventCreate();
    EXPECT_FALSE(eventWait(e, 0));
    eventSignal(e);
    eventSignal(e);   // signals do not add up
    EXPECT_TRUE(eventWait(e, 0));
    EXPECT_FALSE(eventWait(e, 0));
    eventSignal(e);
    eventReset(e);
    EXPECT_FALSE(eventWait(e, 10));
    eventDestroy(e);
}

TEST(PlatformEvent, SignalFromAnotherThreadReleasesTheWaiter) {
    Event* ping = eventCreate();
    Event* pong = eventCreate();
    std::thread other([&] {
        for (int i = 0; i < 1000; ++i) {
            ASSERT_TRUE(eventWait(ping, kEventWaitForever));
            eventSignal(pong);
        }
    });
    for (int i = 0; i < 1000; ++i) {
        eventSignal(ping);
        ASSERT_TRUE(eventWait(pong, 10000)) << i;
    }
    other.join();
    eventDestroy(ping);
    eventDestroy(pong);
}

struct Posted {
    std::vector<int>* log;
    int value;
};

TEST(PlatformCallQueue, CallsRunOnTheWaitingThreadInOrder) {
    CallQueue* q = callQueueCreate();
    EXPECT_EQ(callQueueWait(q, 0), 0);   // nothing queued: the wait times out

    constexpr int kPosters = 4, kEach = 200;
    std::vector<int> log;   // touched only by the waiting thread, inside the calls
    std::vector<Posted> posts(kPosters * kEach);
    std::vector<std::thread> posters;
    for (int t = 0; t < kPosters; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                Posted* p = &posts[std::size_t(t * kEach + i)];
                *p = {&log, t * 1000 + i};
                callQueuePost(q, [](void* arg) {
                    auto* posted = static_cast<Posted*>(arg);
                    posted->log->push_back(posted->value);
                }, p);
            }
        });
    int ran = 0;
    while (ran < kPosters * kEach) ran += callQueueWait(q, kCallQueueWaitForever);
    for (auto& t : posters) t.join();
    EXPECT_EQ(ran, kPosters * kEach);
    // Each poster's calls keep their order.
    std::vector<int> next(kPosters, 0);
    for (int v : log) {
        int t = v / 1000;
        EXPECT_EQ(v % 1000, next[std::size_t(t)]++);
    }

    // A call that queues another: both run in the same wait.
    static CallQueue* self;
    static int depth;
    self = q;
    depth = 0;
    callQueuePost(q, [](void*) {
        ++depth;
        callQueuePost(self, [](void*) { ++depth; }, nullptr);
    }, nullptr);
    EXPECT_EQ(callQueueWait(q, 0), 2);
    EXPECT_EQ(depth, 2);
    callQueueDestroy(q);
}

}  // namespace
