// Memory pools against the runtime heap: single alloc/free pairs and last-in-first-out bursts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "core/mempool.h"

namespace {

// Each pool benchmark builds its own pool through this helper, times only the allocations and
// releases inside the state loop, and destroys the pool after the loop, so setup and teardown stay
// out of the figures. The block size is the benchmark's argument, and each pool case has a heap
// twin registered with the same sizes, so results pair up by argument.
MemoryPool* benchPool(size_t size, bool zero) {
    MemoryPool* pool = createMemoryPool("bench", __FILE__, __LINE__);
    initMemoryPool(pool, size, 256);
    mpSetMode(pool, zero ? kMemoryPoolModeZero : 0);
    return pool;
}

void BM_PoolPair(benchmark::State& state) {
    MemoryPool* pool = benchPool(size_t(state.range(0)), false);
    for (auto _ : state) {
        void* p = mpAlloc(pool);
        benchmark::DoNotOptimize(p);
        mpFree(pool, p);
    }
    mpDestroy(pool);
}

void BM_MallocPair(benchmark::State& state) {
    size_t size = size_t(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(size);
        // Makes the pointer count as used; otherwise the compiler may remove the malloc and free
        // pair and leave an empty loop.
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}

void BM_PoolZeroedPair(benchmark::State& state) {
    // Zero mode makes calloc, not malloc, the matching heap call.
    MemoryPool* pool = benchPool(size_t(state.range(0)), true);
    for (auto _ : state) {
        void* p = mpAlloc(pool);
        benchmark::DoNotOptimize(p);
        mpFree(pool, p);
    }
    mpDestroy(pool);
}

void BM_CallocPair(benchmark::State& state) {
    size_t size = size_t(state.range(0));
    for (auto _ : state) {
        void* p = std::calloc(1, size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}

constexpr int kBurst = 1000;

void BM_PoolLifoBurst(benchmark::State& state) {
    MemoryPool* pool = benchPool(size_t(state.range(0)), false);
    // Sized before timing starts, so the vector never grows inside the loop.
    std::vector<void*> held(kBurst);
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) held[size_t(i)] = mpAlloc(pool);
        benchmark::ClobberMemory();
        // Releases from index 999 down to 0, the reverse of the allocation order.
        for (int i = kBurst - 1; i >= 0; --i) mpFree(pool, held[size_t(i)]);
    }
    // One item is an allocation plus its release: 10 iterations report 10,000 items.
    state.SetItemsProcessed(state.iterations() * kBurst);
    mpDestroy(pool);
}

void BM_MallocLifoBurst(benchmark::State& state) {
    size_t size = size_t(state.range(0));
    std::vector<void*> held(kBurst);
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) held[size_t(i)] = std::malloc(size);
        benchmark::ClobberMemory();
        for (int i = kBurst - 1; i >= 0; --i) std::free(held[size_t(i)]);
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}

}  // namespace

BENCHMARK(BM_PoolPair)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_MallocPair)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_PoolZeroedPair)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_CallocPair)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_PoolLifoBurst)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_MallocLifoBurst)->Arg(16)->Arg(64)->Arg(256);

BENCHMARK_MAIN();
