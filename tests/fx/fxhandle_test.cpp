// The effect handle table: first handles, reuse serials, the full table, wrap-around, stale
// handles never reaching a reused object.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "fx/fxhandle.h"
#include "fxfixture.h"

namespace {

class FxHandleTest : public fxtest::FxFixture {
protected:
    int objects[8] = {};
};

TEST_F(FxHandleTest, FreshTableIssuesSerialTwoInSlotOrder) {
    EXPECT_EQ(handleAlloc(&objects[0]), 2u);
    EXPECT_EQ(handleAlloc(&objects[1]), 65538u);
    EXPECT_EQ(handleAlloc(&objects[2]), (2u << 16) | 2u);
    EXPECT_EQ(handleResolve(65538u), &objects[1]);
    EXPECT_EQ(handleResolve(0), nullptr);  // slot 0 exists but never has serial 0
    EXPECT_EQ(fxHandleIsLive(0), 0);
    EXPECT_EQ(fxHandleIsLive(2), 1);
    EXPECT_EQ(handleResolve(0xFFFF0002u), nullptr);  // slot 65,535 is outside the table
}

TEST_F(FxHandleTest, ReusedSlotCarriesNextSerialAndOldHandleDies) {
    std::vector<uint32_t> h;
    for (int i = 0; i < 6; ++i) h.push_back(handleAlloc(&objects[i]));
    ASSERT_TRUE(handleFree(h[5], &objects[5]));
    // Next-fit: the cursor stands on slot 5 (the last taken), which is free again.
    const uint32_t again = handleAlloc(&objects[6]);
    EXPECT_EQ(again, (5u << 16) | 3u);
    EXPECT_EQ(handleResolve(h[5]), nullptr);
    EXPECT_EQ(handleResolve(again), &objects[6]);
    EXPECT_EQ(handleValidate(again, &objects[6]), again);
    EXPECT_EQ(handleValidate(again, &objects[5]), 0u);
    EXPECT_EQ(handleValidate(again, nullptr), 0u);
}

TEST_F(FxHandleTest, StaleOrForeignFreeLeavesTheLiveObjectAlone) {
    const uint32_t first = handleAlloc(&objects[0]);
    ASSERT_TRUE(handleFree(first, &objects[0]));
    const uint32_t second = handleAlloc(&objects[1]);
    ASSERT_EQ(second >> 16, first >> 16);
    EXPECT_FALSE(handleFree(first, &objects[0]));   // stale serial
    EXPECT_FALSE(handleFree(second, &objects[2]));  // right serial, other object
    EXPECT_FALSE(handleFree(0, nullptr));
    EXPECT_EQ(handleResolve(second), &objects[1]);
}

TEST_F(FxHandleTest, FullTableWarnsEachCallAndKeepsTheCursor) {
    for (int i = 0; i < kFxHandleSlots; ++i) ASSERT_NE(handleAlloc(&objects[0]), 0u) << i;
    EXPECT_EQ(fxHandleUsedCount(), kFxHandleSlots);
    const int cursor = fxHandleCursor();
    EXPECT_EQ(handleAlloc(&objects[1]), 0u);
    EXPECT_EQ(handleAlloc(&objects[1]), 0u);
    EXPECT_EQ(fxHandleCursor(), cursor);
    EXPECT_EQ(gfxWarningLineCount(), 2);
    EXPECT_NE(std::strstr(gfxWarningText(), "Too many things to keep track of!"), nullptr);
    // One release makes room again, found by wrapping past the last slot.
    ASSERT_TRUE(handleFree(uint32_t(10) << 16 | 2u, &objects[0]));
    EXPECT_EQ(handleAlloc(&objects[1]) >> 16, 10u);
}

TEST_F(FxHandleTest, SerialWrapsToOneOnThe32767thAllocation) {
    uint32_t h = handleAlloc(&objects[0]);
    ASSERT_EQ(h & 0xFFFF, 2u);
    for (int i = 0; i < 32765; ++i) {
        ASSERT_TRUE(handleFree(h, &objects[0]));
        h = handleAlloc(&objects[0]);
    }
    EXPECT_EQ(h & 0xFFFF, 32767u);
    ASSERT_TRUE(handleFree(h, &objects[0]));
    h = handleAlloc(&objects[0]);
    EXPECT_EQ(h, 1u);  // slot 0, serial 1: never 0 or negative
    EXPECT_EQ(handleResolve(h), &objects[0]);
}

TEST_F(FxHandleTest, RebindNamesTheSourceObjectUnderTheTargetSerial) {
    const uint32_t a = handleAlloc(&objects[0]);
    const uint32_t target = (7u << 16) | 9u;
    handleRebind(a, target);
    EXPECT_EQ(handleResolve(target), &objects[0]);
    handleRebind(a, 7u << 16);  // serial 0 is never a live serial
    EXPECT_EQ(handleResolve(7u << 16), nullptr);
}

// Random alloc/free sequences: no stale handle ever resolves.
TEST_F(FxHandleTest, NoStaleHandleResolvesUnderChurn) {
    std::vector<uint32_t> live, dead;
    uint32_t state = 12345;
    for (int step = 0; step < 20000; ++step) {
        state = state * 1103515245u + 12345u;
        if (live.empty() || (state >> 16) % 3) {
            live.push_back(handleAlloc(&objects[step & 7]));
        } else {
            const size_t i = (state >> 8) % live.size();
            ASSERT_TRUE(handleFree(live[i], handleResolve(live[i])));
            dead.push_back(live[i]);
            live.erase(live.begin() + long(i));
        }
    }
    for (uint32_t h : dead) {
        bool reissued = false;
        for (uint32_t l : live) reissued |= l == h;
        if (!reissued) {
            EXPECT_EQ(handleResolve(h), nullptr);
        }
    }
}

}  // namespace
