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
    long counter = 0;   // guarded by the mutex alone
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                ThreadAgnosticMutex* m = acquireThreadAgnosticMutex("Global\\Counter");
                if (inside.fetch_add(1) != 0) overlapped.store(true);
                ++counter;
                inside.fetch_sub(1);
                releaseThreadAgnosticMutex(m);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(counter, long(kThreads * kRounds));
}

}  // namespace
