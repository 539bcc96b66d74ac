// Asymmetric fences: a light and a heavy fence on two threads keep the store-buffering pattern
// from losing both stores, round after round with the two threads started together.
#include "platform/fence.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr int kRounds = 5000;
#else
constexpr int kRounds = 40000;
#endif

// Each side stores its flag, passes its fence and loads the other side's flag. Without the
// fences x86 lets both loads see 0 (each store still waits in its processor's store buffer).
// The flags on lines of their own: on one shared line the pattern is much rarer.
struct Litmus {
    alignas(64) std::atomic<int> go{0};     // the round now running, from 1
    alignas(64) std::atomic<int> acks{0};   // sides finished, over all rounds
    alignas(64) std::atomic<int> x{0};
    alignas(64) std::atomic<int> y{0};
    std::vector<int> lightSaw = std::vector<int>(kRounds);
    std::vector<int> heavySaw = std::vector<int>(kRounds);
};

// A delay of a few pauses, different every round, so that the two sides' stores and loads meet
// at every offset around the narrow window in which the pattern can fail.
void pauseFor(uint32_t seed) {
    for (uint32_t i = (seed * 2654435761u) >> 24; i > 0; --i) asm volatile("");
}

// Optimised in debug builds too: unoptimised code between the store and the load gives the
// store time to leave the buffer, and then the pattern never shows even without fences.
__attribute__((optimize("O2"))) void side(Litmus* t, bool heavy) {
    std::atomic<int>& mine = heavy ? t->y : t->x;
    std::atomic<int>& theirs = heavy ? t->x : t->y;
    for (int r = 0; r < kRounds; ++r) {
        // Yielding now and then: on a lone processor the other threads must get to run.
        for (int spin = 0; t->go.load(std::memory_order_acquire) != r + 1; ++spin) {
            if (spin % 64 == 63) std::this_thread::yield();
            else __builtin_ia32_pause();
        }
        pauseFor(uint32_t(r) * 2 + (heavy ? 1 : 0));
        mine.store(1, std::memory_order_relaxed);
        if (heavy) fenceHeavy();
        else fenceLight();
        (heavy ? t->heavySaw : t->lightSaw)[std::size_t(r)] = theirs.load(std::memory_order_relaxed);
        t->acks.fetch_add(1, std::memory_order_acq_rel);
    }
}

TEST(PlatformFence, ALightAndAHeavyFenceNeverBothMissTheOtherStore) {
    Litmus t;
    std::thread light(side, &t, false);
    std::thread heavy(side, &t, true);
    for (int r = 0; r < kRounds; ++r) {
        t.x.store(0, std::memory_order_relaxed);
        t.y.store(0, std::memory_order_relaxed);
        t.go.store(r + 1, std::memory_order_release);
        while (t.acks.load(std::memory_order_acquire) != 2 * (r + 1)) std::this_thread::yield();
    }
    light.join();
    heavy.join();
    int bothMissed = 0;
    for (int r = 0; r < kRounds; ++r)
        if (t.lightSaw[std::size_t(r)] == 0 && t.heavySaw[std::size_t(r)] == 0) ++bothMissed;
    EXPECT_EQ(bothMissed, 0) << "rounds in which neither side saw the other's store";
}

}  // namespace
