// Completion handles: reuse as late as possible, generations that skip 0, stale handles that
// find nothing, and claiming a given handle out of the free list.
#include "net/refpool.h"

#include "core/earray.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

struct Pool {
    RefPool* p = refPoolCreate();
    ~Pool() { refPoolDestroy(p); }
};

int g_values[4];

TEST(RefPool, HandlesNameBlockSlotAndGeneration) {
    Pool pool;
    uint32_t first = refPoolAlloc(pool.p, &g_values[0]);
    uint32_t second = refPoolAlloc(pool.p, &g_values[1]);
    EXPECT_EQ(first, 0u | 0u << 16 | 1u << 24);
    EXPECT_EQ(second, 0u | 1u << 16 | 1u << 24);
    EXPECT_EQ(refPoolLookup(pool.p, first), &g_values[0]);
    EXPECT_EQ(refPoolLookup(pool.p, second), &g_values[1]);
    EXPECT_EQ(pool.p->used, 2);
    // A handle the pool never issued: another generation, a slot past the blocks.
    EXPECT_EQ(refPoolLookup(pool.p, first + (1u << 24)), nullptr);
    EXPECT_EQ(refPoolLookup(pool.p, 7), nullptr);
    EXPECT_EQ(refPoolLookup(pool.p, 2u << 16 | 1u << 24), nullptr);   // free, never issued
    EXPECT_EQ(refPoolLookup(pool.p, 0), nullptr);
}

TEST(RefPool, AFreedHandleIsStaleAndItsSlotIsReusedLast) {
    Pool pool;
    uint32_t handle = refPoolAlloc(pool.p, &g_values[0]);
    refPoolFree(pool.p, handle);
    EXPECT_EQ(refPoolLookup(pool.p, handle), nullptr);
    EXPECT_EQ(pool.p->used, 0);
    refPoolFree(pool.p, handle);   // twice: nothing
    EXPECT_EQ(pool.p->used, 0);

    // Every other free slot of the block comes first.
    std::set<uint32_t> slots;
    for (int i = 0; i < kRefPoolSlotsPerBlock - 1; ++i) {
        uint32_t h = refPoolAlloc(pool.p, &g_values[1]);
        EXPECT_NE(h & 0xFFFFFF, handle & 0xFFFFFF) << i;
        slots.insert(h & 0xFFFFFF);
    }
    EXPECT_EQ(slots.size(), size_t(kRefPoolSlotsPerBlock - 1));
    uint32_t reissued = refPoolAlloc(pool.p, &g_values[2]);
    EXPECT_EQ(reissued, (handle & 0xFFFFFF) | 2u << 24);
    EXPECT_EQ(refPoolLookup(pool.p, handle), nullptr);
    EXPECT_EQ(refPoolLookup(pool.p, reissued), &g_values[2]);
    EXPECT_EQ(eaSize(&pool.p->blocks), 1);
    // The pool is full now: the next handle comes from a second block.
    EXPECT_EQ(refPoolAlloc(pool.p, &g_values[3]) & 0xFFFF, 1u);
}

TEST(RefPool, GenerationWrapsFrom255ToOneNeverZero) {
    Pool pool;
    uint32_t handle = refPoolAlloc(pool.p, &g_values[0]);
    const uint32_t place = handle & 0xFFFFFF;
    std::vector<uint32_t> generations;
    for (int i = 0; i < 255; ++i) {
        refPoolFree(pool.p, handle);
        // Claiming the same slot straight back walks its generations one by one.
        uint32_t next = place | uint32_t(refPoolSlot(pool.p, handle)->generation) << 24;
        ASSERT_TRUE(refPoolClaim(pool.p, next, &g_values[0]));
        handle = next;
        generations.push_back(handle >> 24);
    }
    EXPECT_EQ(generations[0], 2u);
    EXPECT_EQ(generations[253], 255u);
    EXPECT_EQ(generations[254], 1u);
    EXPECT_EQ(refPoolLookup(pool.p, handle), &g_values[0]);
}

TEST(RefPool, ClaimTakesAGivenHandleFromAnywhereInTheFreeList) {
    Pool pool;
    // Block 2, slot 5, generation 9: the pool grows to three blocks.
    const uint32_t wanted = 2u | 5u << 16 | 9u << 24;
    ASSERT_TRUE(refPoolClaim(pool.p, wanted, &g_values[0]));
    EXPECT_EQ(eaSize(&pool.p->blocks), 3);
    EXPECT_EQ(refPoolLookup(pool.p, wanted), &g_values[0]);
    EXPECT_FALSE(refPoolClaim(pool.p, wanted, &g_values[1]));          // in use
    EXPECT_FALSE(refPoolClaim(pool.p, 2u | 5u << 16, &g_values[1]));   // generation 0
    // The rest of the free list is intact: every other slot is handed out once.
    std::set<uint32_t> seen;
    for (int i = 0; i < 3 * kRefPoolSlotsPerBlock - 1; ++i) {
        uint32_t h = refPoolAlloc(pool.p, &g_values[1]);
        ASSERT_NE(h & 0xFFFFFF, wanted & 0xFFFFFF);
        seen.insert(h & 0xFFFFFF);
    }
    EXPECT_EQ(seen.size(), size_t(3 * kRefPoolSlotsPerBlock - 1));
    EXPECT_EQ(pool.p->used, 3 * kRefPoolSlotsPerBlock);
}

}  // namespace
