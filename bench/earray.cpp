// Growable arrays against std::vector: pushing, indexing and unordered removal.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/earray.h"

namespace {

// Distinct, non-null, 8-aligned values that are never dereferenced: 0 gives 8, 1 gives 16.
void* item(int64_t i) { return reinterpret_cast<void*>(uintptr_t(i) * 8 + 8); }

void BM_EaPush(benchmark::State& state) {
    int64_t n = state.range(0);
    for (auto _ : state) {
        // Starting from null in each pass puts the first allocation, every regrowth and the
        // release in the measured time; the vector version does the same by declaring its vector
        // inside the loop.
        void** a = nullptr;
        for (int64_t i = 0; i < n; ++i) eaPush(&a, item(i));
        benchmark::DoNotOptimize(a);
        eaDestroy(&a);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_VectorPush(benchmark::State& state) {
    int64_t n = state.range(0);
    for (auto _ : state) {
        std::vector<void*> v;
        for (int64_t i = 0; i < n; ++i) v.push_back(item(i));
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_EaIndex(benchmark::State& state) {
    int64_t n = state.range(0);
    void** a = nullptr;
    for (int64_t i = 0; i < n; ++i) eaPush(&a, item(i));
    for (auto _ : state) {
        uintptr_t sum = 0;
        // The size is read once a pass, so the inner loop measures plain indexing. The sum goes to
        // DoNotOptimize, without which the reads could be dropped.
        int size = eaSize(&a);
        for (int i = 0; i < size; ++i) sum += reinterpret_cast<uintptr_t>(a[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
    eaDestroy(&a);
}

void BM_VectorIndex(benchmark::State& state) {
    int64_t n = state.range(0);
    std::vector<void*> v;
    for (int64_t i = 0; i < n; ++i) v.push_back(item(i));
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (size_t i = 0; i < v.size(); ++i) sum += reinterpret_cast<uintptr_t>(v[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_EaRemoveFast(benchmark::State& state) {
    int64_t n = state.range(0);
    void** a = nullptr;
    // Allocated once before the loop. Each pass drains the array completely, so the next one
    // refills it from empty.
    eaCreateWithCapacity(&a, int(n));
    for (auto _ : state) {
        // The refill is timed along with the removals, here and in the vector version, so one item
        // stands for a push and a removal.
        for (int64_t i = 0; i < n; ++i) eaPush(&a, item(i));
        while (eaSize(&a)) benchmark::DoNotOptimize(eaRemoveFast(&a, 0));
    }
    state.SetItemsProcessed(state.iterations() * n);
    eaDestroy(&a);
}

void BM_VectorRemoveFast(benchmark::State& state) {
    int64_t n = state.range(0);
    std::vector<void*> v;
    v.reserve(size_t(n));
    for (auto _ : state) {
        for (int64_t i = 0; i < n; ++i) v.push_back(item(i));
        while (!v.empty()) {
            // Removal without keeping order: the last element fills the hole and the tail is
            // dropped, so nothing shifts. From 8, 16, 24 the first step leaves 24, 16 and the next
            // leaves 16. With one element left it is assigned to itself and then popped.
            void* removed = v[0];
            v[0] = v.back();
            v.pop_back();
            benchmark::DoNotOptimize(removed);
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_EaPush)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_VectorPush)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_EaIndex)->Arg(1024)->Arg(65536);
BENCHMARK(BM_VectorIndex)->Arg(1024)->Arg(65536);
BENCHMARK(BM_EaRemoveFast)->Arg(1024)->Arg(65536);
BENCHMARK(BM_VectorRemoveFast)->Arg(1024)->Arg(65536);

BENCHMARK_MAIN();
