// Memory log writers on several threads take slots of their own.
#include "file/memlog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(MemLogThreads, ConcurrentWritersUseDifferentSlots) {
    // Fewer lines than the ring holds, so that no two writers can share a slot.
    constexpr int kThreads = 4, kLines = 60;
    auto log = std::make_unique<MemLog>();
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&log, t] {
            for (int i = 0; i < kLines; ++i) memlogPrintf(log.get(), "t%d n%d", t, i);
        });
    for (std::thread& w : writers) w.join();
    EXPECT_EQ(log->count.load(), uint32_t(kThreads * kLines));
    std::set<std::string> seen;
    for (int i = 0; i < kThreads * kLines; ++i) seen.insert(log->lines[i]);
    EXPECT_EQ(seen.size(), std::size_t(kThreads * kLines));
    char expect[32];
    std::snprintf(expect, sizeof expect, "t%d n%d", kThreads - 1, kLines - 1);
    EXPECT_EQ(seen.count(expect), 1u);
}

}  // namespace
