// Store data: the lookups the store window prices goods with (an item by name, an item by power
// and level, a store's best-markup department of an item) over 10,000 invented items in 40
// departments and 50 stores, beside Abseil's flat hash map holding the same keys.
#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>

#include <string>
#include <utility>
#include <vector>

#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "economy/storedata.h"
#include "file/parsetable.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

// Must stay a multiple of kLevels. Item i names power i / kLevels, and only kItems / kLevels
// powers are made: 2,000 here, numbered 0 to 1999. With 10,001 items the last would name power
// 2000, which is not defined.
constexpr int kItems = 10000;
constexpr int kDepartments = 40;
constexpr int kStores = 50;
constexpr int kLevels = 5;  // items share a power across levels

// The whole data set is written as definition text and loaded through the parsers, so the
// benchmarks run on loaded items and stores, not on hand-filled structs.
struct Data {
    std::vector<const StoreItem*> items;
    std::vector<std::string> names, mixedCase, misses;
    std::vector<StoreIter*> stores;

    // The order matters: the power dictionary is parsed, indexed and put in g_PowerDictionary
    // before the store text is loaded, because each item's Power line refers to a power in it. The
    // items and stores are looked up last, once they exist.
    Data() {
        // kItems / kLevels powers in one set, each sold at kLevels levels.
        std::string categories = "PowerCategory Veraviri\n{\n\tPowerSets Veraviri.Goods\n}\n";
        std::string sets = "PowerSet Veraviri.Goods\n{\n\tName Goods\n";
        std::string powers;
        for (int p = 0; p < kItems / kLevels; ++p) {
            const std::string name = "Quillan_Gadget_" + std::to_string(p);
            // Each power appears twice: as a member line in the set's block, which stays open
            // until the loop ends, and as a definition block of its own.
            sets += "\tPowers Veraviri.Goods." + name + "\n";
            powers += "Power Veraviri.Goods." + name + "\n{\n\tName " + name + "\n\tType kBoost\n}\n";
        }
        sets += "}\n";
        PowerDictionary dict{};
        ParserReadText(categories.c_str(), ParsePowerCategoryList, &dict);
        ParserReadText(sets.c_str(), ParseBasePowerSetList, &dict);
        ParserReadText(powers.c_str(), ParseBasePowerList, &dict);
        powerdict_BuildIndexes(&dict, false);
        g_PowerDictionary = dict;

        std::string deptText, itemText, storeText;
        for (int d = 0; d < kDepartments; ++d) deptText += "Department Aisle" + std::to_string(d) + "\n";
        for (int i = 0; i < kItems; ++i) {
            const std::string name = "Ovarendi_Ware_" + std::to_string(i);
            // Item 7, for example, is power 1 at level 2, sells at 107, buys at 17 and lies in
            // departments 7 and 9 (49 % 40). When i is a multiple of 20 both department names are
            // the same. The department names carry a "k" here that their declarations lack.
            itemText += "Item " + name + "\n{\n\tPower Veraviri Goods Quillan_Gadget_" + std::to_string(i / kLevels) + " " +
                     std::to_string(i % kLevels) + " 0 0\n\tSell " + std::to_string(100 + i) + "\n\tBuy " +
                     std::to_string(10 + i) + "\n\tDepartments kAisle" + std::to_string(i % kDepartments) +
                     " kAisle" + std::to_string((i * 7) % kDepartments) + "\n}\n";
            names.push_back(name);
            // 13 shares no factor with 10,000, so the probes name every item exactly once, out of
            // load order, and in a spelling that only a case-blind comparison matches.
            mixedCase.push_back("OVARENDI_ware_" + std::to_string((i * 13) % kItems));
            misses.push_back("Arvi_Ware_" + std::to_string(i));
        }
        for (int s = 0; s < kStores; ++s) {
            storeText += "Store Market" + std::to_string(s) + "\n{\n";
            for (int k = 0; k < 5; ++k) {
                // A store sells five departments spaced 8 apart, with markups from 1.0 to 1.4, and
                // buys from the five lying halfway between. Store 3 sells 3, 11, 19, 27 and 35,
                // and buys 7, 15, 23, 31 and 39.
                storeText += "\tSell kAisle" + std::to_string((s + k * 8) % kDepartments) + " " +
                          std::to_string(1.0 + 0.1 * k) + "\n";
                storeText += "\tBuy kAisle" + std::to_string((s + k * 8 + 4) % kDepartments) + " 0.5\n";
            }
            storeText += "}\n";
        }
        storeLoadFromText(deptText.c_str(), itemText.c_str(), storeText.c_str());
        // Keeps `items` parallel to `names`: items[i] is the result of looking up names[i].
        for (const std::string& n : names) items.push_back(item_FindByName(n.c_str()));
        for (int s = 0; s < kStores; ++s)
            this->stores.push_back(storeIter_CreateByName(("Market" + std::to_string(s)).c_str()));
    }
};

// Built on the first call. Each benchmark calls this ahead of its timed loop, so the loading is
// not measured.
Data& data() {
    static Data d;
    return d;
}

// The same keys in flat hash maps: names under the same case-blind hash and equality (the store
// data ignores case), power and level as a pair, and per store the item's best markup.
struct Abseil {
    absl::flat_hash_map<std::string, const StoreItem*, nocase::Hash, nocase::Equal> byName;
    // Hashes and compares the power by its address, so a probe must carry the very pointer held by
    // the loaded item.
    absl::flat_hash_map<std::pair<const BasePower*, int>, const StoreItem*> byPower;
    std::vector<absl::flat_hash_map<const StoreItem*, float>> sell;
    Abseil() {
        Data& d = data();
        for (const StoreItem* item : d.items) {
            byName.emplace(item->name, item);
            byPower.emplace(std::make_pair(item->basePower, item->power.level), item);
        }
        // The tables are added in the order of d.stores, so sell[i] belongs to stores[i];
        // BM_AbslSellMarkup indexes by that.
        for (StoreIter* it : d.stores) {
            auto& table = sell.emplace_back();
            float m = 0;
            for (const StoreItem* item = storeIter_First(it, &m); item; item = storeIter_Next(it, &m))
                table.emplace(item, m);
        }
    }
};

// The constructor calls data(), so the store data is complete before these maps are filled from it
// and, being a static finished earlier, is destroyed after them.
Abseil& abseil() {
    static Abseil a;
    return a;
}

// Calls ask with 0 to count - 1, over and over, one question per iteration. A count of zero would
// divide by zero. The result goes through DoNotOptimize so that the lookup is not removed.
template <typename Ask>
void askAll(benchmark::State& state, size_t count, Ask ask) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ask(i));
        i = (i + 1) % count;
    }
}

void BM_StoreItemByName(benchmark::State& state) {
    const Data& d = data();
    askAll(state, d.mixedCase.size(), [&](size_t i) { return item_FindByName(d.mixedCase[i].c_str()); });
}
void BM_AbslItemByName(benchmark::State& state) {
    const Data& d = data();
    const Abseil& a = abseil();
    askAll(state, d.mixedCase.size(), [&](size_t i) {
        auto it = a.byName.find(d.mixedCase[i].c_str());
        return it == a.byName.end() ? nullptr : it->second;
    });
}
void BM_StoreItemByNameMiss(benchmark::State& state) {
    const Data& d = data();
    askAll(state, d.misses.size(), [&](size_t i) { return item_FindByName(d.misses[i].c_str()); });
}
void BM_AbslItemByNameMiss(benchmark::State& state) {
    const Data& d = data();
    const Abseil& a = abseil();
    askAll(state, d.misses.size(), [&](size_t i) {
        auto it = a.byName.find(d.misses[i].c_str());
        return it == a.byName.end() ? nullptr : it->second;
    });
}
void BM_StoreItemByPowerLevel(benchmark::State& state) {
    const Data& d = data();
    askAll(state, d.items.size(), [&](size_t i) {
        // The stride of 31 shares no factor with 10,000, so a pass still visits each item once but
        // jumps through them: 0, 31, 62 and so on. Reading the item's level and power is timed
        // here and in the Abseil version alike.
        const StoreItem* item = d.items[(i * 31) % d.items.size()];
        return item_FindByPowerLevel(item->power.level, item->basePower);
    });
}
void BM_AbslItemByPowerLevel(benchmark::State& state) {
    const Data& d = data();
    const Abseil& a = abseil();
    askAll(state, d.items.size(), [&](size_t i) {
        const StoreItem* item = d.items[(i * 31) % d.items.size()];
        auto it = a.byPower.find(std::make_pair(item->basePower, item->power.level));
        return it == a.byPower.end() ? nullptr : it->second;
    });
}
// Every store asked for items it sells and items it does not.
void BM_StoreSellMarkup(benchmark::State& state) {
    const Data& d = data();
    askAll(state, d.items.size() * 4, [&](size_t i) {
        float m = 0;
        // With i = 1, store 1 is asked for item 31, which lies in departments 31 and 17; the store
        // sells 17 at 1.2. With i = 51 the same store is asked for item 1581, in departments 21
        // and 27, neither of which it sells.
        return store_GetSellMarkup(d.stores[i % kStores], d.items[(i * 31) % d.items.size()], &m);
    });
}
void BM_AbslSellMarkup(benchmark::State& state) {
    const Data& d = data();
    const Abseil& a = abseil();
    askAll(state, d.items.size() * 4, [&](size_t i) -> const StoreItem* {
        const auto& table = a.sell[i % kStores];
        const StoreItem* item = d.items[(i * 31) % d.items.size()];
        auto it = table.find(item);
        return it == table.end() ? nullptr : item;
    });
}

BENCHMARK(BM_StoreItemByName);
BENCHMARK(BM_AbslItemByName);
BENCHMARK(BM_StoreItemByNameMiss);
BENCHMARK(BM_AbslItemByNameMiss);
BENCHMARK(BM_StoreItemByPowerLevel);
BENCHMARK(BM_AbslItemByPowerLevel);
BENCHMARK(BM_StoreSellMarkup);
BENCHMARK(BM_AbslSellMarkup);

}  // namespace

BENCHMARK_MAIN();
