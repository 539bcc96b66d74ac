// Memory monitor under concurrent use: lookups, updates and reports from several threads at
// once keep every figure exact.
#include "core/memmonitor.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/estring.h"

namespace {

// Six threads hammer one shared module and one module each, then the totals are compared after the
// joins. Each round puts 10 bytes into the shared module and takes them out, so its live count
// must end at 0, while the 3 bytes a thread adds to its own module stay, 6000 per thread.
TEST(MemMonitorThreads, ConcurrentUpdatesAddUp) {
    memMonitorInit();
    constexpr int kThreads = 6;
    constexpr int kRounds = 2000;
    static const char kShared[] = "T_threads_shared";
    // Other modules of the process may already hold bytes, so the total is checked as a growth
    // over this figure: 3 * 6 * 2000 = 36000.
    int64_t liveBefore = memMonitorLiveTotalBytes();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            std::string own = "T_threads_" + std::to_string(t);
            for (int i = 0; i < kRounds; ++i) {
                memMonitorTrackAndUpdate(true, kShared, kMemMonitorAlloc, 10);
                memMonitorTrackAndUpdate(false, own.c_str(), kMemMonitorAlloc, 3);
                memMonitorTrackAndUpdate(true, kShared, kMemMonitorFree, 10);
                // Rounds 0, 500, 1000 and 1500 report, so readers run against writers.
                if (i % 500 == 0) {
                    char* text = nullptr;
                    memMonitorReport(nullptr, 80, nullptr, memMonitorAppendToString, &text);
                    estrDestroy(&text);
                    memMonitorUpdateAverages();
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();

    MemMonitorModule* shared = memMonitorFindModule(kShared, true);
    EXPECT_EQ(shared->allocs.count, kThreads * kRounds);
    EXPECT_EQ(shared->frees.count, kThreads * kRounds);
    EXPECT_EQ(shared->live.count, 0);
    // Allocations and frees both add here: 10 + 10 bytes a round.
    EXPECT_EQ(shared->all.bytes, 20.0 * kThreads * kRounds);
    for (int t = 0; t < kThreads; ++t) {
        MemMonitorModule* own =
            memMonitorFindModule(("T_threads_" + std::to_string(t)).c_str(), false);
        EXPECT_EQ(own->live.bytes, 3.0 * kRounds);
    }
    EXPECT_EQ(memMonitorLiveTotalBytes(), liveBefore + int64_t(3) * kThreads * kRounds);
}

}  // namespace
