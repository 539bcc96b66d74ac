// Memory pools used by their owner threads while the main loop's compaction pass runs: the
// lock order (heap lock, then pool lock) and the hand-over of queued pools.
#include "core/mempool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <thread>
#include <vector>

#include "core/heaplock.h"

namespace {

constexpr int kWorkers = 3;
constexpr int kRounds = 12;
constexpr int kRecordsPerRound = 800;   // 25 chunks of 32
constexpr int kKeptPerRound = 20;

struct Record {
    uint32_t owner;
    uint32_t serial;
    uint64_t check;
};

std::atomic<int> g_chunksGivenUp{0};

void countChunks(MemoryPool*, int operation, size_t) {
    if (operation == kMemPoolChunkFreed) g_chunksGivenUp.fetch_add(1, std::memory_order_relaxed);
}

// Allocates a burst, frees all but the newest few oldest first, as a packet pool does (enough
// net frees to queue the pool for compaction with whole chunks free), and checks that no live
// record was touched by anyone else meanwhile.
void ownerThread(MemoryPool* pool, uint32_t owner, std::atomic<bool>* failed) {
    uint32_t serial = 0;
    std::deque<Record*> live;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kRecordsPerRound; ++i) {
            auto* r = static_cast<Record*>(mpAlloc(pool));
            if (r->owner || r->serial || r->check) failed->store(true);   // zeroing mode
            *r = Record{owner, ++serial, uint64_t(owner) << 32 | serial};
            live.push_back(r);
        }
        while (live.size() > size_t(kKeptPerRound)) {
            Record* r = live.front();
            live.pop_front();
            if (r->owner != owner || r->check != (uint64_t(owner) << 32 | r->serial))
                failed->store(true);
            mpFree(pool, r);
        }
    }
    for (Record* r : live) mpFree(pool, r);
}

TEST(MemoryPoolThreads, OwnersAndTheCompactionPassShareQueuedPools) {
    mpSetMonitorHook(countChunks);
    mpCompactPools();   // deferred mode: owners only queue their pools from now on
    std::vector<MemoryPool*> pools;
    for (int i = 0; i < kWorkers; ++i) {
        MemoryPool* pool = createMemoryPool("threadedPool", __FILE__, __LINE__);
        initMemoryPool(pool, sizeof(Record), 32);
        mpSetDefaultCompactParams(pool);
        pools.push_back(pool);
    }

    std::atomic<bool> failed{false};
    std::atomic<int> running{kWorkers};
    std::vector<std::thread> owners;
    for (int i = 0; i < kWorkers; ++i)
        owners.emplace_back([&, i] {
            ownerThread(pools[size_t(i)], uint32_t(i + 1), &failed);
            running.fetch_sub(1);
        });
    // Another service reading the pool list takes the locks in the same order.
    std::thread reader([&] {
        while (running.load() > 0) {
            HeapLockScope heap;
            memPoolLockGlobal();
            int named = 0;
            mpForEachMemoryPool([](MemoryPool*, void* n) { ++*static_cast<int*>(n); }, &named);
            memPoolUnlockGlobal();
            if (named < kWorkers) failed.store(true);
        }
    });
    while (running.load() > 0) {
        mpCompactPools();
        std::this_thread::yield();
    }
    for (std::thread& t : owners) t.join();
    reader.join();
    mpCompactPools();

    EXPECT_FALSE(failed.load());
    EXPECT_GT(g_chunksGivenUp.load(), 0);
    for (MemoryPool* pool : pools) {
        EXPECT_EQ(mpGetAllocatedCount(pool), 0);
        EXPECT_TRUE(mpVerifyFreelist(pool));
        mpDestroy(pool);
    }
    mpSetMonitorHook(nullptr);
}

}  // namespace
