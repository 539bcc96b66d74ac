// Meta call contexts: every thread has its own stack, and the route header it writes comes from
// its own innermost call.
#include "textparser/meta.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "net/packet.h"
#include "support/packetcopy.h"

namespace {

// Thread t owns the packets from t * kRounds up to (t + 1) * kRounds - 1, so the vector needs no
// lock; thread 2 in round 7 writes packet 207.
TEST(MetaThreads, EachThreadHasItsOwnContextStack) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 100;
    // Packets come from a pool of the main thread: made before and read after the threads.
    std::vector<Packet*> packets(kThreads * kRounds);
    for (Packet*& p : packets) p = pktCreate(__FILE__, __LINE__);
    // The threads only count mismatches here; the expectation is made once, after the joins.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong, &packets] {
            if (metaContextCurrent()->kind != 0) ++wrong;
            MetaCallContext outer{};
            outer.kind = kMetaCallerConsole;
            metaContextPush(&outer);
            for (int round = 0; round < kRounds; ++round) {
                MetaCallContext context{};
                context.kind = kMetaCallerRemote;
                // The id is unique across threads because round stays below 1000: thread 2 in
                // round 7 writes 2007, and a header taken from another thread's call would carry
                // another id.
                context.callerId = t * 1000 + round;
                context.numSteps = 1;
                context.steps[0] = t;
                metaContextPush(&context);
                // Yielding between push and write lets the other threads push their own contexts
                // first, which would show up if the stack were shared.
                std::this_thread::yield();
                metaSendRouteList(packets[t * kRounds + round]);
                metaContextPop();
                if (metaContextCurrent()->kind != kMetaCallerConsole) ++wrong;
            }
            metaContextPop();
            if (metaContextCurrent()->kind != 0) ++wrong;
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        for (int round = 0; round < kRounds; ++round) {
            Packet* in = vtrtest::receivedCopy(packets[t * kRounds + round]);
            // The header is the caller id, the number of steps, then the steps; pktEnd shows that
            // nothing follows them.
            EXPECT_EQ(pktGetBitsAuto(in), uint32_t(t * 1000 + round));
            EXPECT_EQ(pktGetBitsAuto(in), 1u);
            EXPECT_EQ(pktGetBitsAuto(in), uint32_t(t));
            EXPECT_TRUE(pktEnd(in));
            pktFree(in);
        }
    }
    for (Packet* p : packets) pktFree(p);
}

}  // namespace
