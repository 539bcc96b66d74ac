// The string cache and the indexed name list on one thread.
#include "core/stringcache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// EXPECT_EQ on these results compares pointers: texts that differ only in case must give the very
// same address, and the spelling added first is the one kept.
TEST(StringCache, EqualTextsWithoutRegardToCaseShareTheFirstCopy) {
    std::string first = "Cache/First/Name";
    const char* a = stringCacheAdd(first.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, first.c_str());
    first = "changed";  // the cache keeps its own copy
    EXPECT_STREQ(a, "Cache/First/Name");
    EXPECT_EQ(stringCacheAdd("CACHE/FIRST/NAME"), a);
    EXPECT_EQ(stringCacheFind("cache/first/name"), a);
    EXPECT_EQ(stringCacheFind("Cache/Never/Added"), nullptr);
    EXPECT_EQ(stringCacheFind("Cache/Never/Added"), nullptr);  // finding adds nothing
    EXPECT_EQ(stringCacheAdd(nullptr), nullptr);
    EXPECT_EQ(stringCacheAddOrNull(nullptr), nullptr);
    EXPECT_EQ(stringCacheAddOrNull("cache/First/NAME"), a);

    // Pointers handed out earlier must stay valid here, as callers hold them without telling the
    // cache.
    stringCacheInit(100000);  // growing the cache keeps every copy
    EXPECT_EQ(stringCacheFind("Cache/First/Name"), a);
}

TEST(StringIndex, NamesAreNumberedFromOneThenAlphabetically) {
    static const char* names[] = {"zeta", "Alpha", "mid"};
    // The list is shared by the whole process and may already hold names, so the expected numbers
    // are relative to this count.
    int base = stringIndexCount();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stringIndexAdd(names[i]), names[i]);
    EXPECT_EQ(stringIndexCount(), base + 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stringIndexFind(names[i]), base + i + 1);
        EXPECT_EQ(stringIndexGet(base + i + 1), names[i]);
    }
    // A different spelling at another address must not replace the registered pointer or use up a
    // new number.
    std::string again = "ZETA";
    EXPECT_EQ(stringIndexAdd(again.c_str()), names[0]);  // the first registered pointer
    EXPECT_EQ(stringIndexCount(), base + 3);
    EXPECT_EQ(stringIndexFind("unknown"), 0);
    EXPECT_EQ(stringIndexFind(nullptr), 0);
    EXPECT_EQ(stringIndexGet(0), nullptr);
    EXPECT_EQ(stringIndexGet(base + 4), nullptr);

    // Sorting renumbers the names, so an index taken before this call may now mean another name.
    stringIndexSort();
    // Exact positions are known only if the list was empty at the start. The loop further down
    // holds in either case: find and get must undo each other for every index.
    if (base == 0) {
        EXPECT_STREQ(stringIndexGet(1), "Alpha");
        EXPECT_EQ(stringIndexFind("alpha"), 1);
        EXPECT_STREQ(stringIndexGet(2), "mid");
        EXPECT_STREQ(stringIndexGet(3), "zeta");
        EXPECT_EQ(stringIndexFind("ZETA"), 3);
    }
    for (int i = 1; i <= stringIndexCount(); ++i)
        EXPECT_EQ(stringIndexFind(stringIndexGet(i)), i);
}

}  // namespace
