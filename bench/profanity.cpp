// Censoring chat text against a loaded word list (500 invented words, read the way the word
// list file is read), beside Hyperscan scanning the same text for the same words as caseless
// whole-word literals and masking what it finds.
#include <benchmark/benchmark.h>

#include <hs/hs.h>

#include <cstring>
#include <string>
#include <vector>

#include "font/smfutil.h"
#include "social/profanity.h"

namespace {

constexpr int kWords = 500;

std::string word(int i) {
    static const char* const syllables[] = {"zor", "bly", "qui", "bet", "fran", "dle", "sner", "kov"};
    std::string w;
    for (int n = i + 8; n > 0; n /= 8) w += syllables[n % 8];
    return w;
}

struct Data {
    std::vector<std::string> words;
    std::vector<std::string> lines;
    StashTable set = nullptr;
    hs_database_t* db = nullptr;
    hs_scratch_t* scratch = nullptr;

    Data() {
        std::string list;
        for (int i = 0; i < kWords; ++i) {
            words.push_back(word(i));
            list += words.back() + "\r\n";
        }
        set = stashTableCreateWithStringKeys(kProfanityInitialSize, kStashCreateCopyKeys | kStashCreateCaseSensitive,
                                             __FILE__, __LINE__);
        profanityReadWords(set, list.data());
        profanitySetWordSet(set);
        // 20 chat lines of ordinary words, one in four with a listed word, some in capitals.
        for (int i = 0; i < 20; ++i) {
            std::string line = "Veraviri says: the patrol meets at the north gate after sunset, bring";
            if (i % 4 == 0) line += " " + (i % 8 ? words[size_t(i * 37 % kWords)] : std::string("ZORBLY"));
            line += " supplies and keep the channel clear.";
            lines.push_back(line);
        }
        std::vector<std::string> patterns;
        std::vector<const char*> expressions;
        std::vector<unsigned> flags, ids;
        for (int i = 0; i < kWords; ++i) patterns.push_back("\\b" + words[size_t(i)] + "\\b");
        for (int i = 0; i < kWords; ++i) {
            expressions.push_back(patterns[size_t(i)].c_str());
            flags.push_back(HS_FLAG_CASELESS | HS_FLAG_SOM_LEFTMOST);
            ids.push_back(unsigned(i));
        }
        hs_compile_error_t* error = nullptr;
        if (hs_compile_multi(expressions.data(), flags.data(), ids.data(), unsigned(kWords), HS_MODE_BLOCK, nullptr,
                             &db, &error) != HS_SUCCESS) {
            hs_free_compile_error(error);
            db = nullptr;
        }
        if (db) hs_alloc_scratch(db, &scratch);
    }
};

Data& data() {
    static Data d;
    return d;
}

int maskMatch(unsigned, unsigned long long from, unsigned long long to, unsigned, void* context) {
    auto* line = static_cast<std::string*>(context);
    std::memset(line->data() + from, '*', size_t(to - from));
    return 0;
}

// Both censors on every line, the lines they mask counted: they must agree byte for byte, and
// some lines must be masked, or the two do not do the same work.
bool answersAgree(Data& d, benchmark::State& state) {
    if (!d.db || !d.scratch) {
        state.SkipWithError("the Hyperscan database did not compile");
        return false;
    }
    int masked = 0;
    for (const std::string& line : d.lines) {
        std::string a = line, b = line;
        profanityCensor(a.data());
        hs_scan(d.db, b.data(), unsigned(b.size()), 0, d.scratch, &maskMatch, &b);
        if (a != b) {
            state.SkipWithError(("the censors differ on: " + line).c_str());
            return false;
        }
        masked += a != line;
    }
    if (masked == 0) {
        state.SkipWithError("no line holds a listed word");
        return false;
    }
    return true;
}

void BM_ProfanityCensor20Lines(benchmark::State& state) {
    Data& d = data();
    if (!answersAgree(d, state)) return;
    std::vector<std::string> work = d.lines;
    for (auto _ : state) {
        for (size_t i = 0; i < work.size(); ++i) {
            work[i] = d.lines[i];
            profanityCensor(work[i].data());
        }
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(work.size()));
}
BENCHMARK(BM_ProfanityCensor20Lines);

void BM_HyperscanCensor20Lines(benchmark::State& state) {
    Data& d = data();
    if (!answersAgree(d, state)) return;
    std::vector<std::string> work = d.lines;
    for (auto _ : state) {
        for (size_t i = 0; i < work.size(); ++i) {
            work[i] = d.lines[i];
            hs_scan(d.db, work[i].data(), unsigned(work[i].size()), 0, d.scratch, &maskMatch, &work[i]);
        }
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(work.size()));
}
BENCHMARK(BM_HyperscanCensor20Lines);

}  // namespace

BENCHMARK_MAIN();
