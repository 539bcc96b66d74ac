// Storage kinds of parse-table rows, emptying string fields, struct-history entries and the
// script-variable routines.
#include "core/tpsupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "core/earray.h"

namespace {

TEST(TokenStore, StorageKindFromTheTypeWord) {
    struct Case {
        uint32_t type;
        StorageKind kind;
    };
    const uint32_t token = 0x15;  // the low byte is the token type and changes nothing here
    // FIXED_ARRAY wins when EARRAY is set as well, INDIRECT turns a kind into its STORE_PTR_
    // counterpart, and POOL_STRING makes no difference.
    for (Case c : {Case{token, STORE_SINGLE},
                   {token | FIXED_ARRAY, STORE_FIXED},
                   {token | EARRAY, STORE_EARRAY},
                   {token | INDIRECT, STORE_PTR_SINGLE},
                   {FIXED_ARRAY | INDIRECT, STORE_PTR_FIXED},
                   {EARRAY | INDIRECT, STORE_PTR_EARRAY},
                   {FIXED_ARRAY | EARRAY, STORE_FIXED},
                   {FIXED_ARRAY | EARRAY | INDIRECT | POOL_STRING, STORE_PTR_FIXED}}) {
        EXPECT_EQ(tokenStoreGetStorageKind(c.type), c.kind) << std::hex << c.type;
    }
}

// A field for each way of storing a string, plus one number. The routines reach them through the
// offsets in kRows, never by name.
struct Record {
    char inlineName[16];
    char* heapName;
    char* pooledName;
    char** names;
    int number;
};

// The tests name rows by their index, 0 to 4, so the order matters. The row with the null name
// ends the table.
const ParseTableRow kRows[] = {
    {"InlineName", 0x15, offsetof(Record, inlineName), sizeof(Record::inlineName), nullptr, 0},
    {"HeapName", 0x15 | INDIRECT, offsetof(Record, heapName), 0, nullptr, 0},
    {"PooledName", 0x15 | INDIRECT | POOL_STRING, offsetof(Record, pooledName), 0, nullptr, 0},
    {"Names", 0x15 | INDIRECT | EARRAY, offsetof(Record, names), 0, nullptr, 0},
    {"Numbers", 0x15 | FIXED_ARRAY, offsetof(Record, number), 1, nullptr, 0},
    {nullptr, 0, 0, 0, nullptr, 0},
};

TEST(TokenStore, FreeAndClearEmptyStringFieldsByKind) {
    // Not heap memory, so an attempt to free it through the pooled row would be an error.
    static char pooled[] = "pooled";
    Record r{};
    std::strcpy(r.inlineName, "abc");
    // Placed behind the terminator of "abc" to show whether the whole buffer gets wiped or just
    // its start.
    r.inlineName[5] = 'k';
    r.heapName = strdup("heap");
    r.pooledName = pooled;
    eaPush(&r.names, strdup("first"));
    eaPush(&r.names, strdup("second"));
    r.number = 9;

    tokenStoreFreeString(0, kRows, &r, 0);
    EXPECT_EQ(r.inlineName[0], '\0');
    EXPECT_EQ(std::memcmp(r.inlineName + 1, "bc\0\0k", 5), 0);  // only the first character
    tokenStoreFreeString(1, kRows, &r, 0);  // freed (a leak here would fail the sanitizer run)
    EXPECT_EQ(r.heapName, nullptr);
    tokenStoreFreeString(2, kRows, &r, 0);  // the cache's text is never freed
    EXPECT_EQ(r.pooledName, nullptr);
    EXPECT_STREQ(pooled, "pooled");
    // The last argument picks the element in an array field. The slot becomes null but is not
    // removed, so "first" keeps its index.
    tokenStoreFreeString(3, kRows, &r, 1);
    EXPECT_EQ(r.names[1], nullptr);
    EXPECT_STREQ(r.names[0], "first");
    tokenStoreFreeString(3, kRows, &r, 5);  // outside the array: nothing
    tokenStoreFreeString(4, kRows, &r, 0);  // not a string kind: left alone
    EXPECT_EQ(r.number, 9);

    // Clearing drops the pointer without freeing: the caller still holds the text.
    char* kept = r.names[0];
    tokenStoreClearString(3, kRows, &r, 0);
    EXPECT_EQ(r.names[0], nullptr);
    // Had clearing freed the old text, this allocation could land on the same memory and change
    // what kept reads.
    r.names[0] = strdup("replacement");
    EXPECT_STREQ(kept, "first");
    char* held = strdup("held");
    r.heapName = held;
    tokenStoreClearString(1, kRows, &r, 0);
    EXPECT_EQ(r.heapName, nullptr);
    EXPECT_STREQ(held, "held");
    // Clearing left both texts with the test, so it has to free them itself.
    std::free(held);
    std::free(kept);
    eaDestroyEx(&r.names, nullptr);
}

struct Sample {
    char* text;
};

int g_freedSamples = 0;
// Frees the text before the struct that points to it, then nulls sampleData so the entry holds no
// dead pointer. Entries without a sample return before the counter, so it counts only real frees.
void freeSample(const ParseTableRow* table, ShEntry* entry) {
    EXPECT_EQ(table, kRows);
    if (!entry->sampleData) return;
    std::free(static_cast<Sample*>(entry->sampleData)->text);
    std::free(entry->sampleData);
    entry->sampleData = nullptr;
    ++g_freedSamples;
}

TEST(StructHistory, EntriesShareCachedNamesAndFreeSamplesThroughTheHook) {
    ShEntry* a = shEntryCreate(kRows, "Power/Sampled");
    ShEntry* b = shEntryCreate(kRows, "POWER/sampled");
    ASSERT_NE(a, nullptr);
    // Compares addresses: names that differ only in case share one cached string.
    EXPECT_EQ(a->name, b->name);
    EXPECT_EQ(a->parseTable, kRows);
    EXPECT_EQ(a->sampleData, nullptr);
    EXPECT_EQ(a->flags, 0);
    EXPECT_EQ(a->samplerWords[0], 0);
    ShEntry* unnamed = shEntryCreate(kRows, nullptr);
    EXPECT_EQ(unnamed->name, nullptr);
    shEntryDestroy(unnamed);

    // The shared name must survive this, because a still uses it.
    shEntryDestroy(b);  // no hook and no sample: only the entry
    shSetFreeSampleData(freeSample);
    // Allocated with calloc because freeSample releases it with free.
    auto* sample = static_cast<Sample*>(std::calloc(1, sizeof(Sample)));
    sample->text = strdup("owned");
    a->sampleData = sample;
    shEntryDestroy(a);
    EXPECT_EQ(g_freedSamples, 1);
    // The hook is global, so it is taken out again to keep it from running in later tests.
    shSetFreeSampleData(nullptr);
    shEntryDestroy(nullptr);
}

TEST(ScriptVars, NameAndRandomStep) {
    ScriptVar none{nullptr};
    EXPECT_EQ(scriptVarName(&none), nullptr);
    EXPECT_EQ(scriptVarName(nullptr), nullptr);
    ScriptVar var{nullptr};
    // The tokens are literals, so they must not be written to or freed; the array is released
    // below with eaDestroy rather than eaDestroyEx.
    eaPush(&var.tokens, const_cast<char*>("Level"));
    eaPush(&var.tokens, const_cast<char*>("5"));
    EXPECT_STREQ(scriptVarName(&var), "Level");
    // An array that exists but is empty gives no name, just like the null array at the top.
    eaSetSize(&var.tokens, 0);
    EXPECT_EQ(scriptVarName(&var), nullptr);
    eaDestroy(&var.tokens);

    struct Case {
        unsigned state, n, result;
    };
    // (1, 7): 0x80000000 ^ (2 | 1) = 0x80000003, and that mod 7 is 5.
    for (Case c : {Case{1, 7, 5},
                   {1, 1, 0},
                   {0, 5, 0},
                   {0x80000000u, 0xFFFFFFFFu, 0x40000000u ^ 0x80000001u},
                   {0xFFFFFFFFu, 10, 0},
                   {3, 0, 0}}) {
        EXPECT_EQ(scriptVarRandom(c.state, c.n), c.result) << c.state << " " << c.n;
    }
}

}  // namespace
