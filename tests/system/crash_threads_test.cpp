// Shared state under several threads: the crash thread registry, slot-timer allocation and
// error reports.
#include "platform/threadid.h"
#include "system/crash.h"
#include "system/error.h"
#include "system/timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Threads that stay alive until released.
class ParkedThreads {
public:
    // Starts the threads and returns only once each has registered itself and stored its id, so
    // id() is valid for every index straight after construction.
    explicit ParkedThreads(int count) {
        // Both vectors get their full size before the first thread starts, since the threads index
        // into them and a later resize could move the storage.
        ids_.resize(std::size_t(count));
        release_.assign(std::size_t(count), false);
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this, i] {
                uint32_t id = threadCurrentId();
                crashRegisterThread(nullptr, id);
                std::unique_lock<std::mutex> lock(mutex_);
                ids_[std::size_t(i)] = id;
                ++started_;
                cv_.notify_all();
                // Waiting releases the mutex, which lets the other threads start. They all share
                // one condition variable with the constructor, so notify_all is needed: a single
                // wake-up could reach a waiter whose own condition is still false.
                cv_.wait(lock, [&] { return release_[std::size_t(i)]; });
            });
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [&] { return started_ == count; });
    }
    // The threads must be joined before the members go away, because destroying a joinable
    // std::thread terminates the program.
    ~ParkedThreads() {
        for (std::size_t i = 0; i < threads_.size(); ++i) end(int(i));
    }
    uint32_t id(int i) {
        std::lock_guard<std::mutex> lock(mutex_);
        return ids_[std::size_t(i)];
    }
    // Ends thread i and waits until the system no longer lists it.
    void end(int i) {
        {
            // The lock is held only for this block. The woken thread has to take the mutex again
            // to leave its wait, so joining while holding it would deadlock.
            std::lock_guard<std::mutex> lock(mutex_);
            release_[std::size_t(i)] = true;
            cv_.notify_all();
        }
        // Thread i may have been ended before, as the registry test does with thread 40 ahead of
        // the destructor; the second call then skips the join.
        if (threads_[std::size_t(i)].joinable()) threads_[std::size_t(i)].join();
        // The system may list the id for a moment after the join. The wait gives up silently after
        // five seconds, so a caller that depends on the result checks it itself.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (threadIdRunning(id(i)) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::thread> threads_;
    std::vector<uint32_t> ids_;
    std::vector<bool> release_;
    int started_ = 0;
};

TEST(CrashThreads, RegistryHolds128AndReusesEndedThreads) {
    crashDisableThreadRegistry(true);
    {
        // Lives in its own scope, so this thread has ended before the registry is switched on
        // again.
        ParkedThreads ignored(1);
        EXPECT_FALSE(crashThreadRegistered(ignored.id(0)));
    }
    crashDisableThreadRegistry(false);

    ParkedThreads threads(kCrashMaxThreads);
    for (int i = 0; i < kCrashMaxThreads; ++i) EXPECT_TRUE(crashThreadRegistered(threads.id(i))) << i;

    // Full, and every recorded thread still runs: a newcomer is not recorded.
    ParkedThreads late(1);
    EXPECT_FALSE(crashThreadRegistered(late.id(0)));

    // Once one has ended, the newcomer takes its record.
    uint32_t ended = threads.id(40);
    threads.end(40);
    ASSERT_FALSE(threadIdRunning(ended));
    // Called from the test's thread on behalf of the parked one: the id passed in decides what is
    // recorded, not the caller.
    crashRegisterThread(nullptr, late.id(0));
    EXPECT_TRUE(crashThreadRegistered(late.id(0)));
    EXPECT_FALSE(crashThreadRegistered(ended));
    crashRegisterThread(nullptr, late.id(0));   // already recorded: nothing changes
    // Only thread 40 has lost its record, so the newcomer took that place and the repeated call
    // displaced nobody.
    for (int i = 0; i < kCrashMaxThreads; ++i) EXPECT_EQ(crashThreadRegistered(threads.id(i)), i != 40) << i;
}

TEST(CrashThreads, TimersAllocatedFromManyThreadsAreDistinct) {
    constexpr int kThreads = 8;
    std::vector<std::vector<int>> ids(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&ids, t] {
            // Each worker takes an equal share. The totals below reach kMaxTimers only if it
            // divides evenly by kThreads and no timer is in use beforehand.
            for (int i = 0; i < kMaxTimers / kThreads; ++i) ids[std::size_t(t)].push_back(timerAlloc(__FILE__, __LINE__));
            // Reads the worker's own timers while other workers may still be allocating theirs.
            for (int id : ids[std::size_t(t)]) timerElapsed(id);
        });
    for (auto& w : workers) w.join();
    std::set<int> slots, all;
    for (auto& list : ids)
        for (int id : list) {
            ASSERT_NE(id, kTimerIdNone);
            // The low 16 bits of an id are its slot. Counting distinct slots shows that no slot
            // was handed out twice, even if the full ids differed.
            slots.insert(id & 0xFFFF);
            all.insert(id);
        }
    EXPECT_EQ(slots.size(), std::size_t(kMaxTimers));
    EXPECT_EQ(all.size(), std::size_t(kMaxTimers));
    // With every slot taken, one more request must be refused.
    EXPECT_EQ(timerAlloc(__FILE__, __LINE__), kTimerIdNone);
    // Gives the slots back, so that later tests in the same process can allocate timers.
    for (int id : all) timerFree(id);
}

// Global because the callback captures nothing, and atomic because reports arrive from several
// threads at once.
std::atomic<int> g_reported{0};

TEST(CrashThreads, ErrorsFromManyThreads) {
    errorResetCallSites();
    errorSetCallback([](const char* text) {
        // Both messages sent below begin with "worker"; texts starting with another letter are not
        // counted.
        if (text[0] == 'w') g_reported.fetch_add(1);
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < 6; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                // The thread number serves as the line, so the six threads track six different
                // call sites at the same time.
                errorTrackCallSite("worker.cpp", t);
                errorPrintf("worker %d report %d", t, i);
                errorFilenamef("", "worker file %d", i);
            }
        });
    for (auto& w : workers) w.join();
    // Removed only after all workers have been joined, so none of their reports can miss the
    // counter.
    errorSetCallback(nullptr);
    // Six workers, 50 rounds and two messages a round make 600 reports; a lost or doubled one
    // would change the sum.
    EXPECT_EQ(g_reported.load(), 6 * 50 * 2);
    errorResetCallSites();
}

}  // namespace
