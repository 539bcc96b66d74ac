// The salvage window's sorts over 500 invented stacks: ours (the name order, then the tab's sort
// kept stable, a merge sort) beside boost's stable sorts (spinsort and flat_stable_sort) and its
// insertion sort (the quadratic order the list would take sorted in place), each with the same
// comparison: by name, by amount, and by rarity.
#include <benchmark/benchmark.h>

#include <boost/sort/sort.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "character/genericinv.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/salvagewin.h"

namespace {

constexpr int kStacks = 500;

struct Pile {
    std::vector<Salvage> defs;
    std::vector<std::string> names;
    std::vector<GenericInvItem> stacks;
    std::vector<const GenericInvItem*> items;
    Pile() {
        defs.resize(kStacks);
        names.resize(kStacks);
        stacks.resize(kStacks);
        unsigned v = 12345u;
        for (int i = 0; i < kStacks; ++i) {
            v = v * 1103515245u + 12345u;
            names[size_t(i)] = "Veraviri_" + std::to_string((v >> 8) % 100000);
            Salvage& s = defs[size_t(i)];
            s.id = i + 1;
            s.pchName = s.pchDisplayName = names[size_t(i)].c_str();
            s.pchDisplayTabName = kLimitedSalvageTab;
            s.pchDisplayShortHelp = "PartHelp";
            s.rarity = int((v >> 4) % 6);
            eaPush(&g_SalvageDefs.ppSalvage, &s);
            stacks[size_t(i)] = GenericInvItem{&s, int((v >> 12) % 200) + 1};
            items.push_back(&stacks[size_t(i)]);
        }
        salvageDisplayCacheReset();
        salvageDisplayName(&defs[0]);  // builds the cache for all at once
    }
};
Pile& pile() {
    static Pile p;
    return p;
}

const Salvage* of(const GenericInvItem* i) { return static_cast<const Salvage*>(i->item); }

// The same orders as the window's: name ascending, then the sort's key.
bool byName(const GenericInvItem* a, const GenericInvItem* b) {
    return std::strcmp(salvageDisplayName(of(a)), salvageDisplayName(of(b))) < 0;
}
bool byAmount(const GenericInvItem* a, const GenericInvItem* b) { return a->amount < b->amount; }
bool byRarity(const GenericInvItem* a, const GenericInvItem* b) { return of(a)->rarity < of(b)->rarity; }

using Compare = bool (*)(const GenericInvItem*, const GenericInvItem*);
constexpr Compare kCompares[] = {&byName, &byAmount, &byRarity};
constexpr int kOurSorts[] = {kSalvageSortNameAsc, kSalvageSortAmountAsc, kSalvageSortRarityAsc};

void BM_Ours(benchmark::State& state) {
    const int sort = kOurSorts[state.range(0)];
    for (auto _ : state) {
        std::vector<const GenericInvItem*> items = pile().items;
        salvageSortItems(&items, kSalvageSortNameAsc);
        salvageSortItems(&items, sort);
        benchmark::DoNotOptimize(items.data());
    }
}

template <int Kind>
void BM_Boost(benchmark::State& state) {
    const Compare compare = kCompares[state.range(0)];
    for (auto _ : state) {
        std::vector<const GenericInvItem*> items = pile().items;
        if (Kind == 0) {
            boost::sort::spinsort(items.begin(), items.end(), &byName);
            boost::sort::spinsort(items.begin(), items.end(), compare);
        } else if (Kind == 1) {
            boost::sort::flat_stable_sort(items.begin(), items.end(), &byName);
            boost::sort::flat_stable_sort(items.begin(), items.end(), compare);
        } else {
            boost::sort::insert_sort(items.begin(), items.end(), &byName);
            boost::sort::insert_sort(items.begin(), items.end(), compare);
        }
        benchmark::DoNotOptimize(items.data());
    }
}

// Argument: 0 by name, 1 by amount, 2 by rarity.
BENCHMARK(BM_Ours)->DenseRange(0, 2);
BENCHMARK(BM_Boost<0>)->Name("BM_BoostSpinsort")->DenseRange(0, 2);
BENCHMARK(BM_Boost<1>)->Name("BM_BoostFlatStableSort")->DenseRange(0, 2);
BENCHMARK(BM_Boost<2>)->Name("BM_BoostInsertSort")->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
