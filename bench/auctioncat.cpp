// The auction search field's completion: the first word of the catalogue's word index that a
// typed prefix starts, over a catalogue of 10,000 invented item names (every name and each of
// its words an entry), beside SQLite's full-text index (FTS5, trigram tokenizer) asked for the
// same entry with LIKE over the same texts. Then the result list's search without completion
// (every name holding the typed term, any case, with the lowest and highest index) beside the
// same trigram index asked for every name LIKE '%term%'.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "economy/auctioncat.h"
#include "economy/auctionhouse.h"

namespace {

constexpr int kNames = 10000;

const char* const kSyllables[] = {"vera", "viri", "quil", "lan",  "ova", "ren",  "di",  "ar",
                                  "vi",   "zel",  "var",  "oskun", "ix",  "atrel", "mor", "tek"};
constexpr int kSyllableCount = int(sizeof kSyllables / sizeof kSyllables[0]);

// Deterministic names of two or three capitalised words of two syllables each.
std::string inventedName(int i) {
    std::string out;
    unsigned v = unsigned(i) * 2654435761u + 12345u;
    const int words = 2 + int(v % 2);
    for (int w = 0; w < words; ++w) {
        std::string word;
        for (int s = 0; s < 2; ++s) {
            v = v * 1103515245u + 12345u;
            word += kSyllables[(v >> 16) % kSyllableCount];
        }
        word[0] = char(word[0] - 'a' + 'A');
        if (w) out += ' ';
        out += word;
    }
    return out + " " + std::to_string(i % 53);
}

std::vector<std::string>& names() {
    static std::vector<std::string> n = [] {
        std::vector<std::string> out;
        for (int i = 0; i < kNames; ++i) out.push_back(inventedName(i));
        return out;
    }();
    return n;
}

struct Catalog {
    std::vector<std::string> prefixes;
    Catalog() {
        AuctionHooks h;
        h.buildCatalog = [](std::vector<AuctionCatalogItem>* out) {
            for (int i = 0; i < kNames; ++i) {
                AuctionCatalogItem item;
                item.kind = kAuctionKindSalvage;
                item.displayName = item.nameKey = names()[size_t(i)];
                item.id = "11 " + names()[size_t(i)] + " 0";
                out->push_back(item);
            }
        };
        auctionSetHooks(h);
        auctionInitCatalog();
        auctionSortWords();
        // Prefixes of three to six letters of the names' words, and some that start nothing.
        for (int i = 0; i < 1000; ++i) {
            const std::string& name = names()[size_t(i * 7 % kNames)];
            prefixes.push_back(name.substr(0, size_t(3 + i % 4)));
            if (i % 5 == 0) prefixes.push_back("Zzq" + std::to_string(i));
        }
    }
};

Catalog& catalog() {
    static Catalog c;
    return c;
}

void BM_AuctionCompleteWord(benchmark::State& state) {
    const Catalog& c = catalog();
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const char* word = auctionCompleteWord(c.prefixes[i].c_str(), 0);
        found += word != nullptr;
        benchmark::DoNotOptimize(word);
        i = (i + 1) % c.prefixes.size();
    }
    state.counters["found"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_AuctionCompleteWord);

// The word index's entry texts in an FTS5 trigram table in memory; the first in case-blind
// order whose text starts with the prefix.
struct Fts {
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    bool ok = false;
    Fts() {
        catalog();
        if (sqlite3_open(":memory:", &db) != SQLITE_OK) return;
        if (sqlite3_exec(db, "CREATE VIRTUAL TABLE words USING fts5(text, tokenize='trigram')", nullptr, nullptr,
                         nullptr) != SQLITE_OK)
            return;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO words(text) VALUES (?1)", -1, &insert, nullptr);
        // The same entries as the word index: every name and each of its words, once.
        std::vector<std::string> seen;
        for (const std::string& name : names()) {
            std::vector<std::string> texts{name};
            size_t start = 0;
            while (start <= name.size()) {
                const size_t end = name.find(' ', start);
                texts.push_back(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
                if (end == std::string::npos) break;
                start = end + 1;
            }
            for (const std::string& t : texts) {
                if (!auctionWord(t.c_str())) continue;
                seen.push_back(t);
            }
        }
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        for (const std::string& t : seen) {
            sqlite3_bind_text(insert, 1, t.c_str(), -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        ok = sqlite3_prepare_v2(db, "SELECT text FROM words WHERE text LIKE ?1 ORDER BY text COLLATE NOCASE LIMIT 1",
                                -1, &query, nullptr) == SQLITE_OK;
    }
    ~Fts() {
        sqlite3_finalize(query);
        sqlite3_close(db);
    }
};

void BM_SqliteFts5Trigram(benchmark::State& state) {
    static Fts fts;
    if (!fts.ok) {
        state.SkipWithError("no FTS5 trigram tokenizer in this SQLite");
        return;
    }
    const Catalog& c = catalog();
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const std::string pattern = c.prefixes[i] + "%";
        sqlite3_bind_text(fts.query, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
        found += sqlite3_step(fts.query) == SQLITE_ROW;
        sqlite3_reset(fts.query);
        i = (i + 1) % c.prefixes.size();
    }
    state.counters["found"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_SqliteFts5Trigram);

// Terms of three to six letters from inside the names, and some that match nothing.
std::vector<std::string>& terms() {
    static std::vector<std::string> t = [] {
        std::vector<std::string> out;
        for (int i = 0; i < 200; ++i) {
            const std::string& name = names()[size_t(i * 37 % kNames)];
            const size_t at = size_t(i) % (name.size() > 6 ? name.size() - 6 : 1);
            out.push_back(name.substr(at, size_t(3 + i % 4)));
            if (i % 5 == 0) out.push_back("qzx" + std::to_string(i));
        }
        return out;
    }();
    return t;
}

void BM_AuctionSearchSubstring(benchmark::State& state) {
    catalog();
    AuctionSearch& s = auctionSearch();
    s.completion = false;
    size_t i = 0, found = 0;
    for (auto _ : state) {
        s.terms = {terms()[i]};
        s.kind = 0;
        auctionRunSearch();
        found += auctionResults().list.size();
        benchmark::DoNotOptimize(auctionResults().highest);
        i = (i + 1) % terms().size();
    }
    state.counters["rows"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_AuctionSearchSubstring);

// The names in an FTS5 trigram table; the rows whose name holds the term (LIKE is case-blind for
// ASCII, as our search is).
struct FtsNames {
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    bool ok = false;
    FtsNames() {
        if (sqlite3_open(":memory:", &db) != SQLITE_OK) return;
        if (sqlite3_exec(db, "CREATE VIRTUAL TABLE names USING fts5(text, tokenize='trigram')", nullptr, nullptr,
                         nullptr) != SQLITE_OK)
            return;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO names(rowid, text) VALUES (?1, ?2)", -1, &insert, nullptr);
        for (int i = 0; i < kNames; ++i) {
            sqlite3_bind_int(insert, 1, i);
            sqlite3_bind_text(insert, 2, names()[size_t(i)].c_str(), -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        ok = sqlite3_prepare_v2(db, "SELECT rowid FROM names WHERE text LIKE ?1", -1, &query, nullptr) == SQLITE_OK;
    }
    ~FtsNames() {
        sqlite3_finalize(query);
        sqlite3_close(db);
    }
};

void BM_SqliteFts5TrigramSubstring(benchmark::State& state) {
    static FtsNames fts;
    if (!fts.ok) {
        state.SkipWithError("no FTS5 trigram tokenizer in this SQLite");
        return;
    }
    size_t i = 0, found = 0;
    std::vector<int> rows;
    for (auto _ : state) {
        const std::string pattern = "%" + terms()[i] + "%";
        sqlite3_bind_text(fts.query, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
        rows.clear();
        while (sqlite3_step(fts.query) == SQLITE_ROW) rows.push_back(sqlite3_column_int(fts.query, 0));
        sqlite3_reset(fts.query);
        found += rows.size();
        i = (i + 1) % terms().size();
    }
    state.counters["rows"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_SqliteFts5TrigramSubstring);

}  // namespace

BENCHMARK_MAIN();
