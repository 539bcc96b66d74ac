// Address texts and this host's address used from several threads at once: each thread keeps
// its own text buffers, and the shared address list is read and refreshed under its lock.
#include "net/sock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_reads{0};
int hostAddresses(uint32_t* out, int max, int*) {
    g_reads.fetch_add(1, std::memory_order_relaxed);
    if (max > 0) out[0] = 0x0100000A;   // 10.0.0.1
    return max > 0 ? 1 : 0;
}

TEST(SockThreads, TextBuffersBelongToTheirThreadAndTheHostListIsShared) {
    sockSetHostAddressReader(&hostAddresses);
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong] {
            char want[kIpTextSize];
            for (int i = 0; i < kRounds; ++i) {
                uint32_t ip = uint32_t(t + 1) | uint32_t(i & 0xFF) << 24;
                const char* text = ipToString(ip);
                std::snprintf(want, sizeof(want), "%d.0.0.%d", t + 1, i & 0xFF);
                if (getLocalIp() != 0x0100000A) wrong.fetch_add(1);
                if (std::strcmp(text, want) != 0) wrong.fetch_add(1);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    // Readings within a minute of each other share one read of the interfaces.
    EXPECT_LE(g_reads.load(), 2);
    sockSetHostAddressReader(nullptr);
}

}  // namespace
