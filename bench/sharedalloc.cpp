// The shared heap's allocator against the runtime heap: single alloc/free pairs by size, and a
// mixed working set of small and large blocks freed in random order.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "core/sharedalloc.h"

namespace {

// Ordinary memory in place of the shared pages, so that only the allocator is measured.
constexpr std::size_t kArenaBytes = std::size_t(256) << 20;
char* g_arena = nullptr;
std::size_t g_used = 0;

void* fromArena(std::size_t size) {
    if (!g_arena)
        g_arena = static_cast<char*>(std::aligned_alloc(kSharedAllocGranularity, kArenaBytes));
    if (size > kArenaBytes - g_used) return nullptr;
    void* p = g_arena + g_used;
    g_used += size;
    return p;
}

SharedHeapState* space() {
    static SharedHeapState* state = [] {
        sharedAllocSetSystemHook(fromArena);
        return sharedCreateSpace();
    }();
    return state;
}

void BM_SharedPair(benchmark::State& state) {
    SharedHeapState* heap = space();
    std::size_t size = std::size_t(state.range(0));
    for (auto _ : state) {
        void* p = sharedMalloc(size, heap);
        benchmark::DoNotOptimize(p);
        sharedFree(heap, p);
    }
}

void BM_MallocPair(benchmark::State& state) {
    std::size_t size = std::size_t(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}

// 4096 live blocks, 90 % of them at most 256 bytes; each step replaces a random one.
struct Workload {
    std::vector<std::size_t> sizes;
    std::vector<unsigned> victims;
    Workload() {
        std::mt19937 rng(11);
        for (int i = 0; i < 1 << 16; ++i) {
            sizes.push_back(rng() % 10 ? 8 + rng() % 248 : 256 + rng() % 16384);
            victims.push_back(rng() % 4096);
        }
    }
};
const Workload& workload() {
    static Workload w;
    return w;
}

template <typename Alloc, typename Free>
void churn(benchmark::State& state, Alloc alloc, Free release) {
    const Workload& w = workload();
    std::vector<void*> live(4096);
    for (std::size_t i = 0; i < live.size(); ++i)
        live[i] = alloc(w.sizes[i]);
    std::size_t step = 0;
    for (auto _ : state) {
        std::size_t at = step++ & 0xFFFF;
        void*& slot = live[w.victims[at]];
        release(slot);
        slot = alloc(w.sizes[at]);
        benchmark::DoNotOptimize(slot);
    }
    for (void* p : live)
        release(p);
}

void BM_SharedChurn(benchmark::State& state) {
    SharedHeapState* heap = space();
    churn(
        state, [heap](std::size_t n) { return sharedMalloc(n, heap); },
        [heap](void* p) { sharedFree(heap, p); });
}

void BM_MallocChurn(benchmark::State& state) {
    churn(
        state, [](std::size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

}  // namespace

BENCHMARK(BM_SharedPair)->Arg(16)->Arg(200)->Arg(4096)->Arg(100000);
BENCHMARK(BM_MallocPair)->Arg(16)->Arg(200)->Arg(4096)->Arg(100000);
BENCHMARK(BM_SharedChurn);
BENCHMARK(BM_MallocChurn);
BENCHMARK_MAIN();
