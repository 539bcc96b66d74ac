// Thread ids and whether a thread still runs.
#include "platform/threadid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Checks that the calling thread's id is nonzero and counts as running, while a joined thread's id
// stops counting.
TEST(PlatformThreads, IdsAndLiveness) {
    uint32_t self = threadCurrentId();
    EXPECT_NE(self, 0u);
    EXPECT_TRUE(threadIdRunning(self));
    EXPECT_FALSE(threadIdRunning(0));
    uint32_t other = 0;
    std::thread t([&] { other = threadCurrentId(); });
    t.join();
    EXPECT_NE(other, self);
    // The id may outlive join() briefly, so this polls for up to five seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (threadIdRunning(other) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_FALSE(threadIdRunning(other));
}

}  // namespace
