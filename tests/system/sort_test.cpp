// In-place sorts: qsortG over every swap mode and size class, qsortContext's small-range and
// partition paths, directions and runs of equal keys.
#include "system/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The comparator has no parameter for the size, so this must be set before every sort that uses
// byteCompare.
size_t g_size;      // element size for byteCompare
long g_compares;

// Orders elements by their bytes: works for every element size.
int byteCompare(const void* a, const void* b) {
    // Counted so that a test can put a limit on the work of a sort; reset it before the call to be
    // measured.
    ++g_compares;
    return std::memcmp(a, b, g_size);
}

TEST(QsortG, EverySizeAlignmentAndCountSortsCorrectly) {
    // A fixed seed makes a failure repeat with the same data.
    std::mt19937 random(1);
    const size_t sizes[] = {1, 3, 4, 8, 12};
    const size_t counts[] = {0, 1, 2, 6, 7, 8, 40, 41, 300};
    for (size_t size : sizes) {
        for (size_t offset : {0, 1}) {   // aligned and unaligned bases
            for (size_t count : counts) {
                for (int keys : {3, 1000}) {   // many equal keys, and mostly distinct ones
                    // The 8 spare bytes make room for the shifted base, and they keep the storage
                    // from being empty when count is 0.
                    std::vector<unsigned char> storage(count * size + 8);
                    unsigned char* base = storage.data() + offset;
                    // The first byte of each element is its leading key and the others are random.
                    // With size 1 and keys 3, 300 elements share three values; larger elements
                    // often agree in the first byte and are decided by a later one.
                    for (size_t i = 0; i < count * size; ++i)
                        base[i] = (i % size == 0) ? (unsigned char)(random() % keys)
                                                  : (unsigned char)random();
                    // The expected order comes from copies taken before the sort. The comparison
                    // covers every byte, so elements that compare equal are identical, and an
                    // unstable sort still has just one right result.
                    std::vector<std::string> expected;
                    for (size_t i = 0; i < count; ++i)
                        expected.emplace_back(reinterpret_cast<char*>(base + i * size), size);
                    std::sort(expected.begin(), expected.end(),
                              [](const std::string& x, const std::string& y) {
                                  return std::memcmp(x.data(), y.data(), x.size()) < 0;
                              });
                    g_size = size;
                    qsortG(base, count, size, byteCompare);
                    for (size_t i = 0; i < count; ++i)
                        ASSERT_EQ(std::string(reinterpret_cast<char*>(base + i * size), size),
                                  expected[i])
                            << "size " << size << " offset " << offset << " count " << count
                            << " at " << i;
                }
            }
        }
    }
}

TEST(QsortG, AllEqualKeysTakeOnePass) {
    // For 100000 elements the limit is 100012 comparisons. Sorting the equal keys again in smaller
    // ranges would go far beyond it.
    for (size_t count : {50, 1000, 100000}) {
        std::vector<int> values(count, 7);
        g_size = sizeof(int);
        g_compares = 0;
        qsortG(values.data(), count, sizeof(int), byteCompare);
        // Pivot choice (at most 12 comparisons) and one partition pass over every element.
        EXPECT_LE(g_compares, long(count) + 12) << count;
    }
}

TEST(QsortG, SortedReversedAndOrganPipeInputs) {
    auto cmpInt = [](const void* a, const void* b) {
        int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
        // Gives -1, 0 or 1 without subtracting the values, which could overflow.
        return (x > y) - (x < y);
    };
    constexpr int n = 20000;
    std::vector<std::vector<int>> inputs(3, std::vector<int>(n));
    for (int i = 0; i < n; ++i) {
        inputs[0][size_t(i)] = i;
        inputs[1][size_t(i)] = n - i;
        // Rises from 0 to 9999, then falls from 10000 to 1, so most values occur twice, in
        // mirrored places.
        inputs[2][size_t(i)] = i < n / 2 ? i : n - i;
    }
    for (auto& v : inputs) {
        std::vector<int> expected = v;
        std::sort(expected.begin(), expected.end());
        qsortG(v.data(), v.size(), sizeof(int), cmpInt);
        EXPECT_EQ(v, expected);
    }
    // Record-sized elements (a key and a payload) keep key and payload together.
    struct Rec { int key; int payload[2]; };
    std::vector<Rec> recs;
    // The payload holds i and -i, from which the key can be worked out again. Keys repeat after
    // 101 records, so the 500 records also contain ties.
    for (int i = 0; i < 500; ++i) recs.push_back({(i * 37) % 101, {i, -i}});
    // cmpInt reads the first int of an element, so key has to stay the first member of Rec.
    qsortG(recs.data(), recs.size(), sizeof(Rec), cmpInt);
    for (size_t i = 0; i < recs.size(); ++i) {
        if (i) {
            ASSERT_LE(recs[i - 1].key, recs[i].key);
        }
        // The order among equal keys is not fixed, so each record is checked against its own
        // payload. A swap that moved only part of a record would break this relation.
        ASSERT_EQ(recs[i].key, (recs[i].payload[0] * 37) % 101);
        ASSERT_EQ(recs[i].payload[1], -recs[i].payload[0]);
    }
}

// ---- qsortContext ----

std::vector<std::pair<intptr_t, intptr_t>> g_pairs;

// The sorted elements are pointers whose value is itself the number, and the comparator receives
// the address of each slot. Every call is logged with its arguments in order, which lets the tests
// follow the steps of the algorithm.
int byValue(const void* a, const void* b) {
    intptr_t x = reinterpret_cast<intptr_t>(*static_cast<void* const*>(a));
    intptr_t y = reinterpret_cast<intptr_t>(*static_cast<void* const*>(b));
    g_pairs.emplace_back(x, y);
    return (x > y) - (x < y);
}

// Packs numbers into pointer-sized words for sorting; values() turns them back. The pointers are
// never followed.
std::vector<void*> words(std::initializer_list<intptr_t> values) {
    std::vector<void*> out;
    for (intptr_t v : values) out.push_back(reinterpret_cast<void*>(v));
    return out;
}

std::vector<intptr_t> values(const std::vector<void*>& w) {
    std::vector<intptr_t> out;
    for (void* p : w) out.push_back(reinterpret_cast<intptr_t>(p));
    return out;
}

TEST(QsortContext, SmallRangesAreSortedBySelection) {
    SortContext up{byValue, 0};
    // With no element or one there is nothing to compare, so the comparator must not be called at
    // all.
    for (int count : {0, 1}) {
        std::vector<void*> w = words({5});
        g_pairs.clear();
        qsortContext(count, &up, w.data());
        EXPECT_TRUE(g_pairs.empty()) << count;
    }
    std::vector<void*> eight = words({4, 8, 1, 7, 2, 6, 3, 5});
    g_pairs.clear();
    qsortContext(8, &up, eight.data());
    EXPECT_EQ(values(eight), (std::vector<intptr_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Every pass scans the rest of the range once, 28 comparisons in all, whatever the order of
    // the input.
    EXPECT_EQ(g_pairs.size(), 7u + 6 + 5 + 4 + 3 + 2 + 1);   // selection alone
    // The first pass of a selection compares each element with the largest so far.
    EXPECT_EQ(g_pairs[0], std::make_pair(intptr_t(8), intptr_t(4)));

    // Nine elements: the median of the first, middle and last starts a partition step.
    std::vector<void*> nine = words({9, 1, 8, 2, 5, 3, 7, 4, 6});
    g_pairs.clear();
    qsortContext(9, &up, nine.data());
    EXPECT_EQ(values(nine), (std::vector<intptr_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Stops the test here if there are too few pairs, since the next lines index the first three.
    ASSERT_GE(g_pairs.size(), 3u);
    EXPECT_EQ(g_pairs[0], std::make_pair(intptr_t(9), intptr_t(5)));   // lo with middle
    EXPECT_EQ(g_pairs[1], std::make_pair(intptr_t(5), intptr_t(6)));   // lo (now 5) with hi
    // 9 moved to the middle in the first swap. It is greater than 6, so they change places too and
    // 6 is the median in the middle.
    EXPECT_EQ(g_pairs[2], std::make_pair(intptr_t(9), intptr_t(6)));   // middle with hi
}

TEST(QsortContext, DirectionAndLargeInputs) {
    std::mt19937 random(3);
    // The expected order is reversed for kSortDescending alone, so the value 2 has to sort upward
    // like 0.
    for (int direction : {0, kSortDescending, 2}) {
        SortContext ctx{byValue, direction};
        // 9 is the first count above the selection limit of 8, and the larger ones need repeated
        // partitioning.
        for (int count : {9, 10, 33, 1000}) {
            // Two keys give long runs of equal elements, while 1 << 20 keys make repeats rare.
            for (int keys : {2, 1 << 20}) {
                std::vector<void*> w;
                for (int i = 0; i < count; ++i)
                    w.push_back(reinterpret_cast<void*>(intptr_t(random() % keys)));
                std::vector<intptr_t> expected = values(w);
                std::sort(expected.begin(), expected.end());
                if (direction == kSortDescending) std::reverse(expected.begin(), expected.end());
                g_pairs.clear();
                qsortContext(count, &ctx, w.data());
                EXPECT_EQ(values(w), expected) << direction << " " << count << " " << keys;
            }
        }
    }
}

TEST(QsortContext, ManyEqualKeysStayWithinTheRangeStack) {
    // Runs of equal keys are skipped after each partition, so neither the stack nor the time
    // grows with them.
    constexpr int n = 200000;
    std::vector<void*> w;
    for (int i = 0; i < n; ++i) w.push_back(reinterpret_cast<void*>(intptr_t(i % 3)));
    // Uses its own comparator, because byValue would store a pair for each comparison and g_pairs
    // would grow very large with 200000 elements.
    SortContext ctx{[](const void* a, const void* b) {
                        intptr_t x = reinterpret_cast<intptr_t>(*static_cast<void* const*>(a));
                        intptr_t y = reinterpret_cast<intptr_t>(*static_cast<void* const*>(b));
                        return (x > y) - (x < y);
                    },
                    0};
    qsortContext(n, &ctx, w.data());
    EXPECT_TRUE(std::is_sorted(w.begin(), w.end()));
    // The input has 66667 zeros, 66667 ones and 66666 twos, so the zeros end at index 66666. The
    // two checks look one place to either side of it, at 66665 and 66667.
    EXPECT_EQ(reinterpret_cast<intptr_t>(w[n / 3 - 1]), 0);
    EXPECT_EQ(reinterpret_cast<intptr_t>(w[n / 3 + 1]), 1);
}

}  // namespace
