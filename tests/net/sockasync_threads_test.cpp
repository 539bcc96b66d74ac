// Operation contexts taken and given back by several threads at once, as the network pass and
// the threads that own links do: each thread holds its contexts alone.
#include "net/sockasync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(SockAsyncThreads, ContextsTakenOnSeveralThreadsStayTheirs) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    constexpr int kHeld = 8;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong] {
            AsyncOpContext* held[kHeld];
            for (int i = 0; i < kRounds; ++i) {
                for (int k = 0; k < kHeld; ++k) {
                    held[k] = createAsyncOpContext();
                    if (held[k]->busy != 0 || held[k]->packetId != 0) wrong.fetch_add(1);
                    held[k]->packetId = uint32_t(t * kHeld + k + 1);
                }
                for (int k = 0; k < kHeld; ++k) {
                    if (held[k]->packetId != uint32_t(t * kHeld + k + 1)) wrong.fetch_add(1);
                    asyncOpContextFree(held[k]);
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
