// Free-space maps of different archives changed from different threads at once: their holes
// share one element pool.
#include "file/hogfreespace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr int kArchives = 3;
constexpr int kRounds = 300;
constexpr int kFilesPerRound = 40;

// Frees every other file of a round into holes and refills them, checking that each hole
// comes back where it was given.
void archiveThread(std::atomic<bool>* failed) {
    HogFreeSpaceTracker t{};
    hfstSetMinimum(&t, 1024);
    for (int round = 0; round < kRounds; ++round) {
        std::vector<uint64_t> at;
        for (int i = 0; i < kFilesPerRound; ++i) at.push_back(hfstAlloc(&t, 100, 100));
        for (int i = 0; i < kFilesPerRound; i += 2) hfstFree(&t, at[size_t(i)], 100);
        for (int i = 0; i < kFilesPerRound; i += 2) {
            uint64_t got = hfstAlloc(&t, 99, 99);
            if ((got - 1024) % 100 != 0 || got >= at.back()) failed->store(true);
        }
        hfstClear(&t);
        hfstSetMinimum(&t, 1024);
    }
    hfstClear(&t);
}

TEST(HogFreeSpaceThreads, ArchivesOnSeveralThreadsShareTheElementPool) {
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kArchives; ++i) threads.emplace_back(archiveThread, &failed);
    for (std::thread& th : threads) th.join();
    EXPECT_FALSE(failed.load());
}

}  // namespace
