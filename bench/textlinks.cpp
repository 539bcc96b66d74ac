// Chat text links: resolving bracketed keys against the link tables (10,000 invented powers and
// as many salvage items), beside Abseil's flat hash map holding the same keys.
#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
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

// Keys without regard to case, as the link tables take them; asked by view, so that a key's
// leading part is asked without a copy.
inline unsigned char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : static_cast<unsigned char>(c); }
struct NoCaseHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept {
        uint64_t h = 1469598103934665603ull;
        for (char c : s) h = (h ^ fold(c)) * 1099511628211ull;
        return size_t(h);
    }
};
struct NoCaseEq {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (fold(a[i]) != fold(b[i])) return false;
        return true;
    }
};

// The same keys in three flat hash maps, asked in the order textLinkExists asks (powers, recipes,
// salvage), a level suffix of digits cut and the rest asked again in the powers.
struct AbslTables {
    absl::flat_hash_map<std::string, const void*, NoCaseHash, NoCaseEq> powers, recipes, salvage;
    AbslTables() {
        Data& d = data();
        for (const BasePower& p : d.powers) powers.emplace(p.pchDisplayName, &p);
        for (const Salvage& s : d.salvage) salvage.emplace(s.pchDisplayName, &s);
    }
    bool exists(std::string_view key) const {
        if (powers.contains(key) || recipes.contains(key) || salvage.contains(key)) return true;
        const size_t dot = key.rfind('.');
        if (dot == std::string_view::npos || dot == 0 || dot + 1 >= key.size() || key.size() - dot - 1 > 6) return false;
        for (size_t i = dot + 1; i < key.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(key[i]))) return false;
        return powers.contains(key.substr(0, dot));
    }
};

bool theirs(const std::string& key) {
    static const AbslTables t;
    return t.exists(key);
}

// Both answer every key of the list alike (and a hit list all hits, a miss list all misses).
bool sameAnswers(benchmark::State& state, const std::vector<std::string>& keys, bool want) {
    for (const std::string& k : keys) {
        std::string upper = k;
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (ours(k) != want || theirs(k) != want || ours(upper) != want || theirs(upper) != want) {
            state.SkipWithError(("the answers differ for " + k).c_str());
            return false;
        }
    }
    return true;
}

void BM_TextLinkExistsHit(benchmark::State& state) {
    if (sameAnswers(state, data().hits, true)) askAll(state, data().hits, &ours);
}
void BM_TextLinkExistsMiss(benchmark::State& state) {
    if (sameAnswers(state, data().misses, false)) askAll(state, data().misses, &ours);
}
void BM_AbslExistsHit(benchmark::State& state) {
    if (sameAnswers(state, data().hits, true)) askAll(state, data().hits, &theirs);
}
void BM_AbslExistsMiss(benchmark::State& state) {
    if (sameAnswers(state, data().misses, false)) askAll(state, data().misses, &theirs);
}
BENCHMARK(BM_TextLinkExistsHit);
BENCHMARK(BM_TextLinkExistsMiss);
BENCHMARK(BM_AbslExistsHit);
BENCHMARK(BM_AbslExistsMiss);

}  // namespace

BENCHMARK_MAIN();
