// Chat text links: resolving bracketed keys against the link tables (10,000 invented powers and
// as many salvage items), beside Abseil's flat hash map holding the same keys.
#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>

#include <string>
#include <vector>

#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "program/socialwiring.h"
#include "social/textlink.h"

namespace {

constexpr int kItems = 10000;

struct Data {
    std::vector<std::string> names;
    std::vector<BasePower> powers;
    std::vector<Salvage> salvage;
    std::vector<std::string> hits, misses;
    PowerCategory category{};
    BasePowerSet set{};

    Data() : names(kItems), powers(kItems), salvage(kItems) {
        category.pchName = category.pchDisplayName = "Veraviri";
        set.pchName = set.pchDisplayName = "Olorin";
        set.pcatParent = &category;
        for (int i = 0; i < kItems; ++i) names[size_t(i)] = "Zelvar Strike " + std::to_string(i);
        for (int i = 0; i < kItems; ++i) {
            BasePower& p = powers[size_t(i)];
            p.pchName = p.pchDisplayName = names[size_t(i)].c_str();
            p.psetParent = &set;
            p.eType = (i % 4) ? kPowerType_Click : kPowerType_Boost;
            eaPush(&g_PowerDictionary.ppPowers, &p);
            Salvage& s = salvage[size_t(i)];
            s.pchName = s.pchDisplayName = names[size_t(kItems - 1 - i)].c_str();
            eaPush(&g_SalvageDefs.ppSalvage, &s);
        }
        socialSetCharacterHooks(socialWiringCharacterHooks());
        textLinkInit();
        for (int i = 0; i < 1000; ++i) {
            hits.push_back(names[size_t(i * 7 % kItems)]);
            hits.push_back(names[size_t(i * 13 % kItems)] + ".25");  // a level suffix
            misses.push_back("Quennel Ward " + std::to_string(i));
        }
    }
};

Data& data() {
    static Data d;
    return d;
}

// Asks each key of the list in turn.
template <typename Ask>
void askAll(benchmark::State& state, const std::vector<std::string>& keys, Ask ask) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ask(keys[i]));
        i = (i + 1) % keys.size();
    }
}

bool ours(const std::string& key) { return textLinkExists(key.c_str()); }

// The same keys in three flat hash maps, asked in the order textLinkExists asks (powers, recipes,
// salvage), a level suffix cut and asked again in the powers.
struct AbslTables {
    absl::flat_hash_map<std::string, const void*> powers, recipes, salvage;
    AbslTables() {
        Data& d = data();
        for (const BasePower& p : d.powers) powers.emplace(p.pchDisplayName, &p);
        for (const Salvage& s : d.salvage) salvage.emplace(s.pchDisplayName, &s);
    }
    bool exists(const std::string& key) const {
        if (powers.contains(key) || recipes.contains(key) || salvage.contains(key)) return true;
        const size_t dot = key.rfind('.');
        return dot != std::string::npos && dot > 0 && powers.contains(key.substr(0, dot));
    }
};

bool theirs(const std::string& key) {
    static const AbslTables t;
    return t.exists(key);
}

void BM_TextLinkExistsHit(benchmark::State& state) { askAll(state, data().hits, &ours); }
void BM_TextLinkExistsMiss(benchmark::State& state) { askAll(state, data().misses, &ours); }
void BM_AbslExistsHit(benchmark::State& state) { askAll(state, data().hits, &theirs); }
void BM_AbslExistsMiss(benchmark::State& state) { askAll(state, data().misses, &theirs); }
BENCHMARK(BM_TextLinkExistsHit);
BENCHMARK(BM_TextLinkExistsMiss);
BENCHMARK(BM_AbslExistsHit);
BENCHMARK(BM_AbslExistsMiss);

}  // namespace

BENCHMARK_MAIN();
