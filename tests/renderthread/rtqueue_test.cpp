// The render command ring as the renderer uses it: payload placement, the skip record at the
// ring's end, inline mode, the dispatch table and the name pools.
#include "rtfixture.h"

#include "renderthread/rdrcmd.h"
#include "renderthread/rtdispatch.h"
#include "system/workerthread.h"

#include <vector>

namespace {

using rttest::RecordingGl;

constexpr int kSlots = 1024;  // a small ring: half of it is 8192 bytes
constexpr int kNoCase = 11;

class Queue : public RecordingGl {};

bool insideRing(const void* p) {
    WtRingState s{};
    wtGetRingState(rdrQueueWorker(), &s);
    auto* base = static_cast<const unsigned char*>(s.base);
    auto* at = static_cast<const unsigned char*>(p);
    return at >= base && at < base + std::size_t(s.slots) * kWtSlotBytes;
}

TEST_F(Queue, HalfTheRingTravelsInlineOneByteMoreOnTheHeap) {
    rdrCreateQueue(kSlots);
    rdrSetThreaded(false);
    struct Row {
        std::size_t bytes;
        bool inline_;
    } rows[] = {{0, true}, {16, true}, {kSlots * 16 / 2, true}, {kSlots * 16 / 2 + 1, false}};
    for (const Row& row : rows) {
        std::vector<unsigned char> data(row.bytes, 0x5a);
        rdrQueue(kNoCase, data.data(), data.size());
        const void* payload = rdrRunningPayload();
        if (row.bytes == 0) {
            EXPECT_EQ(payload, nullptr);
            continue;
        }
        EXPECT_EQ(insideRing(payload), row.inline_) << row.bytes << " bytes";
    }
    // The heap block is freed after dispatch: the leak checker would name it.
}

TEST_F(Queue, ACommandThatDoesNotFitIsPrecededByASkipOfTheRemainingSlots) {
    rdrCreateQueue(64);
    rdrSetThreaded(true);
    rdrStartWorker();
    std::vector<unsigned char> data(16 * 9, 1);  // 10 slots each
    for (int i = 0; i < 5; ++i) rdrQueue(kNoCase, data.data(), data.size());
    rdrQueueFlush();
    WtRingState s{};
    wtGetRingState(rdrQueueWorker(), &s);
    ASSERT_EQ(s.write, 50);
    // 14 slots remain: an 11-slot command fits, a 15-slot one goes to slot 0 behind a skip.
    std::vector<unsigned char> big(16 * 14, 2);
    rdrQueue(kNoCase, big.data(), big.size());
    rdrQueueFlush();
    wtGetRingState(rdrQueueWorker(), &s);
    EXPECT_EQ(s.write, 15);
    const auto* skip = static_cast<const int32_t*>(s.base) + 50 * 4;
    EXPECT_EQ(skip[0], kWtCmdSkip);
    EXPECT_EQ(skip[1], 14);
    EXPECT_EQ(rdrRunningCommand(), kNoCase);
    EXPECT_TRUE(insideRing(rdrRunningPayload()));
    EXPECT_EQ(rdrRunningPayload(), static_cast<const unsigned char*>(s.base) + 16);
}

TEST_F(Queue, IdsWithoutACaseDoNothing) {
    const int gaps[] = {0, 1, 2, 11, 39, 40, 80, 97, 107, 108, 109, 110, 111, 112, 113, 114, 122, 500, -3};
    rdrCreateQueue(kSlots);
    rdrSetThreaded(false);
    for (int id : gaps) {
        EXPECT_FALSE(rtCommandHasCase(id)) << id;
        rtDispatchCommand(id, nullptr);
    }
    EXPECT_EQ(rec_.total, 0u);
    EXPECT_TRUE(rtCommandHasCase(RDRCMD_INIT));
    EXPECT_TRUE(rtCommandHasCase(RDRCMD_SET_VSYNC));
}

TEST_F(Queue, InlineACommandHasRunWhenItsQueueingReturns) {
    rdrCreateQueue(kSlots);
    rdrSetThreaded(false);
    rdrQueue4(RDRCMD_SET_PRESERVE_ALPHA, 7);
    EXPECT_EQ(rtState().preserveAlpha, 7);
    rdrQueueFlush();  // returns at once
    auto* block = static_cast<int*>(std::malloc(64));
    rdrQueueFree(block);  // freed by render command 20, or the leak checker says so
    // Without a queue nothing can still be reading a block: it goes at once.
    rdrDestroyQueue();
    rdrQueueFree(std::malloc(64));
}

TEST_F(Queue, The1025thTextureNameCostsOneRefill) {
    rdrCreateQueue(kSlots);
    rdrSetThreaded(false);
    uint32_t first = rdrAllocTexName();
    for (int i = 1; i < kRdrNamePoolSize; ++i) rdrAllocTexName();
    EXPECT_EQ(calls(kPlatGl_GenTextures), 1u);
    uint32_t refill = rdrAllocTexName();
    EXPECT_EQ(calls(kPlatGl_GenTextures), 2u);
    // Names come out in the order GL made them.
    EXPECT_EQ(refill, first + kRdrNamePoolSize);
    uint32_t b1 = rdrAllocBufferName();
    uint32_t b2 = rdrAllocBufferName();
    EXPECT_EQ(b1, b2 + 1);  // buffers: the last made first
}

TEST_F(Queue, AnEmptyCommandReachesItsHandlerWithoutPayload) {
    rdrCreateQueue(kSlots);
    rdrSetThreaded(false);
    rdrQueueCmd(RDRCMD_FORGET_GAMMA);
    EXPECT_EQ(rdrRunningPayload(), nullptr);
    EXPECT_EQ(rdrRunningCommand(), RDRCMD_FORGET_GAMMA);
}

}  // namespace
