// Hash tables beside std::unordered_map and absl::flat_hash_map: case-insensitive lookups of
// path-like keys (hits and misses), inserts through rebuilds, and string-cache interning.
#include "core/stashtable.h"

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/nocase.h"
#include "core/stringcache.h"
#include "system/hash.h"

namespace {

// The comparison tables hash and compare exactly as the hash table does.
struct FoldHash {
    // Both maps rely on keys that FoldEqual calls equal having the same hash, so this and
    // FoldEqual must be changed together.
    size_t operator()(const char* s) const { return hashJenkins(s, std::strlen(s)); }
};
struct FoldEqual {
    // The default equality for const char* compares addresses. The probes lie in other buffers
    // than the stored keys, so with it no lookup would hit.
    bool operator()(const char* a, const char* b) const { return nocase::equal(a, b); }
};
using StdMap = std::unordered_map<const char*, void*, FoldHash, FoldEqual>;
using AbslMap = absl::flat_hash_map<const char*, void*, FoldHash, FoldEqual>;

// Paths as the data folders hold them: long shared prefixes, a few folder levels.
std::string pathKey(size_t i, bool miss) {
    static const char* const roots[] = {"data/texture_library/", "data/maps/City_Zones/",
                                        "data/sound/Ambient/", "data/menus/Powers/"};
    static const char* const exts[] = {".texture", ".bin", ".ogg", ".ms"};
    // The number i makes each key unique. With i = 5 the key is
    // "data/maps/City_Zones/Zone0/Item_5.bin", and its miss form ends in "Item_5_unused.bin". A
    // stored key has a dot after its number where a miss has an underscore, so the two sets cannot
    // overlap. The extension goes by i / 4 because i % 4 would tie each root to a single
    // extension.
    return std::string(roots[i % 4]) + "Zone" + std::to_string(i / 97 % 50) + "/Item_" +
           std::to_string(i) + (miss ? "_unused" : "") + exts[i / 4 % 4];
}

// Probe texts lie back to back in the order they are looked up, as a caller's freshly built
// name would be in cache: the figures measure the tables, not fetching the probes.
struct Probes {
    std::string text;
    std::vector<const char*> at;
    // Offsets are gathered first and turned into pointers only once `text` is complete, since
    // appending may move its buffer. The pointers in `at` lead into this object's own `text`, so a
    // copy would still point at the original's.
    explicit Probes(const std::vector<std::string>& texts) {
        std::vector<size_t> offsets;
        for (const std::string& t : texts) {
            offsets.push_back(text.size());
            text += t;
            // Appending a string adds its characters only, so the terminator each probe needs as a
            // C string is added here.
            text += '\0';
        }
        for (size_t o : offsets)
            at.push_back(text.data() + o);
    }
};

struct KeySet {
    // The maps keep bare pointers into these strings, so the vector must not grow or change while
    // a map filled from it is in use.
    std::vector<std::string> stored;  // the keys the tables hold
    Probes hits;                      // the same texts in shuffled order
    Probes misses;
    explicit KeySet(size_t n) : hits(make(n, false)), misses(make(n, true)) {
        for (size_t i = 0; i < n; ++i)
            stored.push_back(pathKey(i, false));
    }
    static std::vector<std::string> make(size_t n, bool miss) {
        std::vector<std::string> texts;
        for (size_t i = 0; i < n; ++i)
            texts.push_back(pathKey(i, miss));
        // Fixed seeds give the same probe order on every run with the same library, one order for
        // hits and another for misses.
        std::shuffle(texts.begin(), texts.end(), std::mt19937(miss ? 43 : 42));
        return texts;
    }
};

// Builds the set for a size on first request and keeps it for the life of the process, so later
// benchmarks of that size share it. The map is changed without a lock; the threaded
// BM_StringCacheAdd uses its own static set instead.
const KeySet& keys(size_t n) {
    static std::unordered_map<size_t, KeySet*> sets;
    KeySet*& set = sets[n];
    if (!set) set = new KeySet(n);
    return *set;
}

// One iteration is one lookup, and the probes start over when the list ends, so the list must not
// be empty. The sum of the results is kept alive after the loop so that the lookups cannot be
// dropped as unused.
template <class Find>
void runFinds(benchmark::State& state, const Probes& probes, Find find) {
    size_t i = 0, found = 0;
    for (auto _ : state) {
        found += find(probes.at[i]);
        if (++i == probes.at.size()) i = 0;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
}

// The table is filled before runFinds starts the timed loop, so only lookups are measured.
void BM_StashFind(benchmark::State& state, bool hit) {
    const KeySet& k = keys(size_t(state.range(0)));
    StashTable t = stashTableCreateWithStringKeys(0, 0, __FILE__, __LINE__);
    for (const std::string& s : k.stored)
        stashAddPointer(t, s.c_str(), (void*)s.c_str(), false);
    runFinds(state, hit ? k.hits : k.misses, [t](const char* key) {
        void* v;
        return stashFindPointer(t, key, &v);
    });
    stashTableDestroy(t);
}

template <class Map>
void BM_MapFind(benchmark::State& state, bool hit) {
    const KeySet& k = keys(size_t(state.range(0)));
    Map m;
    for (const std::string& s : k.stored)
        m.emplace(s.c_str(), (void*)s.c_str());
    runFinds(state, hit ? k.hits : k.misses,
             [&m](const char* key) { return m.find(key) != m.end(); });
}

void BM_StdFind(benchmark::State& state, bool hit) {
    BM_MapFind<StdMap>(state, hit);
}
void BM_AbslFind(benchmark::State& state, bool hit) {
    BM_MapFind<AbslMap>(state, hit);
}

void BM_StashInsert(benchmark::State& state) {
    const KeySet& k = keys(size_t(state.range(0)));
    // Creating, filling and destroying the table are all timed. The items count is one per key,
    // not one per table.
    for (auto _ : state) {
        StashTable t = stashTableCreateWithStringKeys(0, 0, __FILE__, __LINE__);
        for (const std::string& s : k.stored)
            stashAddPointer(t, s.c_str(), (void*)s.c_str(), false);
        benchmark::DoNotOptimize(t);
        stashTableDestroy(t);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class Map>
void BM_MapInsert(benchmark::State& state) {
    const KeySet& k = keys(size_t(state.range(0)));
    for (auto _ : state) {
        // No space is reserved, so the rehashes on the way to full size are part of the time, as
        // is the map's destruction at the end of each pass.
        Map m;
        for (const std::string& s : k.stored)
            m.emplace(s.c_str(), (void*)s.c_str());
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every thread interns the same 20,000 names (mostly already cached) in its own order.
void BM_StringCacheAdd(benchmark::State& state) {
    static const KeySet* names = new KeySet(20000);  // built once, whichever thread comes first
    const KeySet& k = *names;
    // Each thread shuffles a private copy of the pointers, seeded by its index; the texts
    // themselves are shared and only read.
    std::vector<const char*> order = k.hits.at;
    std::shuffle(order.begin(), order.end(), std::mt19937(unsigned(state.thread_index())));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stringCacheAdd(order[i]));
        if (++i == order.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->Arg(1000000);
}

BENCHMARK_CAPTURE(BM_StashFind, hit, true)->Apply(sizes);
BENCHMARK_CAPTURE(BM_StdFind, hit, true)->Apply(sizes);
BENCHMARK_CAPTURE(BM_AbslFind, hit, true)->Apply(sizes);
BENCHMARK_CAPTURE(BM_StashFind, miss, false)->Apply(sizes);
BENCHMARK_CAPTURE(BM_StdFind, miss, false)->Apply(sizes);
BENCHMARK_CAPTURE(BM_AbslFind, miss, false)->Apply(sizes);
BENCHMARK(BM_StashInsert)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapInsert<StdMap>)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapInsert<AbslMap>)->Apply(sizes)->Unit(benchmark::kMillisecond);
// UseRealTime bases the rates on wall-clock time, which is what shows how the threads together get
// on.
BENCHMARK(BM_StringCacheAdd)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
