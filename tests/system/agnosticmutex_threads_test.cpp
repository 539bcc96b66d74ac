// Cross-process mutexes between threads: released by another thread than the taker, and
// exclusion between the threads of one process.
#include "system/agnosticmutex.h"

#include "support/lockfolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(AgnosticMutexThreads, TakenOnOneThreadReleasedOnAnother) {
    (void)vtrtest::lockFolderPath();
    ThreadAgnosticMutex* m = nullptr;
    std::thread taker([&] { m = acquireThreadAgnosticMutex("Global\\Handover"); });
    taker.join();
    ASSERT_NE(m, nullptr);

    std::atomic<bool> released{false};
    std::atomic<bool> sawRelease{false};
    std::thread waiter([&] {
        ThreadAgnosticMutex* mine = acquireThreadAgnosticMutex("Global\\HANDOVER");
        sawRelease.store(released.load());
        releaseThreadAgnosticMutex(mine);
    });
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        released.store(true);
        releaseThreadAgnosticMutex(m);
    });
    releaser.join();
    waiter.join();
    EXPECT_TRUE(sawRelease.load());
}

TEST(AgnosticMutexThreads, ThreadsOfOneProcessExcludeEachOther) {
    constexpr int kThreads = 4, kRounds = 100;
    // Guarded by the mutex alone (no atomics that would order the threads otherwise), and
    // updated in two steps with a pause between, so that overlapping holders lose counts.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                ThreadAgnosticMutex* m = acquireThreadAgnosticMutex("Global\\Counter");
                long seen = counter;
                std::this_thread::yield();
                counter = seen + 1;
                releaseThreadAgnosticMutex(m);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, long(kThreads * kRounds));
}

}  // namespace
