// The auction catalogue's identifier look-up: the entry of a type, name and level (the
// identifier "%i %s %i" formatted, then one look-up in the 4000-slot index), over a catalogue
// of 10,000 invented salvage items and 40 enhancements at 53 levels, beside Abseil's flat hash
// map from the same identifiers to the same indexes, asked with the same formatting.
#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>
#include <absl/strings/string_view.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bases/auccatalog.h"
#include "character/powerdefs.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/estring.h"

namespace {

constexpr int kSalvage = 10000;
constexpr int kEnhancements = 40;

struct Query {
    int type;
    std::string name;
    int level;
};

// Owns the storage that g_SalvageDefs points into: its salvage elements and, through them, the
// strings in names. Neither vector may be resized or destroyed while the catalogue is in use.
struct Catalogue {
    std::vector<std::string> names;
    std::vector<Salvage> salvage;
    std::vector<BasePower> powers;
    std::vector<std::string> powerNames;
    BasePowerSet set{};
    std::vector<Query> queries;
    absl::flat_hash_map<std::string, int> peer;
    Catalogue() {
        names.reserve(kSalvage);
        // 100003 is prime and larger than kSalvage, so the numbers are distinct but out of order:
        // i = 13 gives 102947 % 100003 = 2944.
        for (int i = 0; i < kSalvage; ++i) names.push_back("Veraviri_Part_" + std::to_string(i * 7919 % 100003));
        // Sized in full before any address is taken, since later growth would move the elements
        // and leave the pushed pointers dangling.
        salvage.resize(kSalvage);
        for (int i = 0; i < kSalvage; ++i) {
            salvage[size_t(i)].pchName = salvage[size_t(i)].pchDisplayName = names[size_t(i)].c_str();
            eaPush(&g_SalvageDefs.ppSalvage, &salvage[size_t(i)]);
        }
        set.pchName = "Quillan";
        powers.resize(kEnhancements);
        for (int i = 0; i < kEnhancements; ++i) powerNames.push_back("Boosts.Quillan.Lens_" + std::to_string(i));
        // A second loop, because growing powerNames may move its strings and invalidate earlier
        // c_str() pointers.
        for (int i = 0; i < kEnhancements; ++i) {
            powers[size_t(i)].pchName = powers[size_t(i)].pchFullName = powerNames[size_t(i)].c_str();
            powers[size_t(i)].psetParent = &set;
            powers[size_t(i)].bBoostTradeable = 1;
        }
        auctionCatalogBuild();
        for (BasePower& p : powers) auctionCatalogAdd(&p, kAucItemEnhancement);
        AuctionItem* const* list = auctionCatalogGet();
        peer.reserve(size_t(kAucCatalogIndexSize));
        // The indexes come from the catalogue's own list, so a hit on either side means the same
        // entry.
        for (int i = 0; i < eaSize(&list); ++i) peer.emplace(list[i]->id, list[i]->index);
        // Every tenth a miss; the rest spread over salvage and enhancement levels.
        for (int i = 0; i < 4096; ++i) {
            // The product wraps modulo 2^32 and scatters the queries. i = 1 asks for names[5761];
            // i = 3 gives v = 3668339987, so Lens_27 at level 1.
            const unsigned v = unsigned(i) * 2654435761u;
            // Tested first, so multiples of 30 are misses too: 410 of the 4096 queries.
            if (i % 10 == 0) queries.push_back({kAucItemSalvage, "Veraviri_Missing_" + std::to_string(i), 0});
            else if (i % 3 == 0) queries.push_back({kAucItemEnhancement, powerNames[v % kEnhancements], int(v % 53)});
            else queries.push_back({kAucItemSalvage, names[v % kSalvage], 0});
        }
    }
};

// Built on the first call, outside the timed loops, and shared by both benchmarks; a second
// Catalogue would push the salvage into the global list again.
Catalogue& catalogue() {
    static Catalogue c;
    return c;
}

void BM_AuctionItemFind(benchmark::State& state) {
    const Catalogue& c = catalogue();
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const Query& q = c.queries[i];
        const int index = auctionItemFind(q.type, q.name.c_str(), q.level);
        // Index 0 is a hit; only a negative index is a miss.
        found += index >= 0;
        benchmark::DoNotOptimize(index);
        i = (i + 1) % c.queries.size();
    }
    // The share of look-ups that hit, about 0.9 over whole passes when every query but the
    // deliberate misses is found.
    state.counters["found"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_AuctionItemFind);

void BM_AbslFlatHashMapFind(benchmark::State& state) {
    const Catalogue& c = catalogue();
    char* id = nullptr;
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const Query& q = c.queries[i];
        estrPrintf(&id, "%i %s %i", q.type, q.name.c_str(), q.level);
        // The view lets the map be probed without building a std::string key for each query.
        const auto it = c.peer.find(absl::string_view(id, size_t(estrLength(&id))));
        const int index = it == c.peer.end() ? -1 : it->second;
        found += index >= 0;
        benchmark::DoNotOptimize(index);
        i = (i + 1) % c.queries.size();
    }
    estrDestroy(&id);
    state.counters["found"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_AbslFlatHashMapFind);

}  // namespace

BENCHMARK_MAIN();
