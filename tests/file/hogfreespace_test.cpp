// The hog free-space map: size buckets, cutting to the minimum and the end, best-fit placement
// with its early stop, and a random run that checks no two claims on the data area overlap.
#include "file/hogfreespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

using Hole = std::pair<uint64_t, uint64_t>;   // offset, size

// Checks the free-space map by building one with make(), calling hfstAlloc, hfstFree or
// hfstSetMinimum, and comparing the remaining holes and the end with exact values. holes() gathers
// those from the bucket lists, and on the way checks each back link and that each hole sits in the
// bucket of its size, with larger classes clamped to the last bucket. It sorts by offset, so
// expectations do not depend on the order within a bucket. Every test that uses it therefore
// checks the list structure too.
std::vector<Hole> holes(const HogFreeSpaceTracker& t) {
    std::vector<Hole> out;
    for (int b = 0; b < kHfstBucketCount; ++b) {
        const HFSTFreeElement* previous = nullptr;
        for (const HFSTFreeElement* e = t.buckets[b]; e; e = e->next) {
            EXPECT_EQ(e->previous, previous) << "bucket " << b;
            int expected = std::min(hfstSizeClass(e->size), kHfstBucketCount - 1);
            EXPECT_EQ(expected, b) << "hole of " << e->size;
            out.emplace_back(e->offset, e->size);
            previous = e;
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

class HogFreeSpace : public ::testing::Test {
protected:
    // The holes are linked elements held by the map, so it is cleared after each test, including
    // one that stopped at a failed ASSERT.
    void TearDown() override { hfstClear(&t_); }
    // A map over [minimum, end) with the given holes.
    void make(uint64_t minimum, uint64_t end, std::initializer_list<Hole> given) {
        // The limits come before the holes because hfstFree cuts against them: on a zeroed map the
        // end is 0, and a range beyond the end is dropped.
        hfstSetMinimum(&t_, minimum);
        hfstSetEnd(&t_, end);
        for (const Hole& h : given) hfstFree(&t_, h.first, h.second);
    }
    HogFreeSpaceTracker t_{};
};

// Bucket b takes sizes up to 8 << b, so 100 falls in bucket 4 (65 to 128) and 129 in bucket 5. The
// class itself is not clamped: UINT64_MAX gives 61, and users of the bucket array must limit it.
TEST(HogFreeSpaceClass, SizesDoubleFromEight) {
    struct Case { uint64_t size; int bucket; };
    const Case cases[] = {
        {0, 0}, {1, 0}, {8, 0}, {9, 1}, {16, 1}, {17, 2}, {32, 2}, {33, 3},
        {100, 4}, {120, 4}, {128, 4}, {129, 5},
        {uint64_t(8) << 35, 35}, {(uint64_t(8) << 35) + 1, 36}, {UINT64_MAX, 61},
    };
    for (const Case& c : cases) EXPECT_EQ(hfstSizeClass(c.size), c.bucket) << c.size;
}

TEST_F(HogFreeSpace, FreeCutsToTheMinimumAndTheEnd) {
    struct Case { const char* what; uint64_t offset, size; std::vector<Hole> holes; uint64_t end; };
    // With the data area at [100, 1000), a freed range that touches or passes the end leaves no
    // hole but pulls the end back to its start: 950 + 200 gives end 950. Over the minimum, 60 to
    // 160 is cut to 100 to 160. Offset 500 plus UINT64_MAX would overflow to 499, and must still
    // count as reaching the end.
    const Case cases[] = {
        {"inside", 200, 50, {{200, 50}}, 1000},
        {"empty", 200, 0, {}, 1000},
        {"entirely below the minimum", 10, 50, {}, 1000},
        {"ending at the minimum", 50, 50, {}, 1000},
        {"reaching over the minimum", 60, 100, {{100, 60}}, 1000},
        {"ending exactly at the end", 900, 100, {}, 900},
        {"reaching beyond the end", 950, 200, {}, 950},
        {"beyond the end", 1200, 30, {}, 1000},
        {"wrapping past the last position", 500, UINT64_MAX, {}, 500},
        {"the whole data area", 100, 900, {}, 100},
    };
    for (const Case& c : cases) {
        make(100, 1000, {});
        hfstFree(&t_, c.offset, c.size);
        EXPECT_EQ(holes(t_), c.holes) << c.what;
        EXPECT_EQ(t_.end, c.end) << c.what;
        hfstClear(&t_);
    }
}

TEST_F(HogFreeSpace, ExactSizeHoleIsPassedOverForTheEnd) {
    make(0, 1000, {{200, 64}});
    // A hole must be strictly larger than the request, so 64 bytes go to the old end and the end
    // grows by 64.
    EXPECT_EQ(hfstAlloc(&t_, 64, 64), 1000u);
    EXPECT_EQ(t_.end, 1064u);
    EXPECT_EQ(holes(t_), (std::vector<Hole>{{200, 64}}));
    // One byte less fits, and leaves its one-byte tail.
    EXPECT_EQ(hfstAlloc(&t_, 63, 63), 200u);
    EXPECT_EQ(holes(t_), (std::vector<Hole>{{263, 1}}));
}

TEST_F(HogFreeSpace, NearestToThePreferredSizeWins) {
    make(0, 1000, {{100, 100}, {300, 120}});
    // Both holes are in bucket 4 and can hold 90 bytes. Their distances from 118 are 18 and 2, so
    // the 120-byte hole is cut, leaving 30 bytes at 390.
    EXPECT_EQ(hfstAlloc(&t_, 90, 118), 300u);
    EXPECT_EQ(holes(t_), (std::vector<Hole>{{100, 100}, {390, 30}}));
}

TEST_F(HogFreeSpace, ScanStopsAfterThePreferredBucketYieldsAHole) {
    make(0, 1000, {{100, 100}, {300, 130}});
    // The preferred 126 is in bucket 4, where the 100-byte hole is found at distance 26. Bucket 5
    // is then not looked at, although 130 is only 4 away.
    EXPECT_EQ(hfstAlloc(&t_, 90, 126), 100u);   // the 130-byte hole lay nearer, one bucket on
    EXPECT_EQ(holes(t_), (std::vector<Hole>{{190, 10}, {300, 130}}));
}

TEST_F(HogFreeSpace, BucketsBelowThePreferredOneAreAllScanned) {
    // Request in bucket 1, preferred in bucket 4: the 100-byte hole of bucket 4 beats the
    // 20-byte one of bucket 2 although that one is found first.
    make(0, 1000, {{100, 20}, {300, 100}});
    EXPECT_EQ(hfstAlloc(&t_, 10, 100), 300u);
    EXPECT_EQ(holes(t_), (std::vector<Hole>{{100, 20}, {310, 90}}));
}

TEST_F(HogFreeSpace, EqualDistanceTakesTheLowerOffset) {
    // The holes are freed out of offset order so that list position, first or last, cannot produce
    // the right answer.
    make(0, 1000, {{500, 60}, {200, 60}, {700, 60}});
    EXPECT_EQ(hfstAlloc(&t_, 40, 60), 200u);
    EXPECT_EQ(holes(t_), (std::vector<Hole>{{240, 20}, {500, 60}, {700, 60}}));
}

TEST_F(HogFreeSpace, TailThatEndsAtTheEndMovesTheEndBack) {
    make(0, 1000, {{900, 50}});
    EXPECT_EQ(holes(t_), (std::vector<Hole>{{900, 50}}));
    hfstFree(&t_, 950, 50);   // not merged with the hole below it
    EXPECT_EQ(t_.end, 950u);
    // The remaining hole now touches the end, yet it stays a hole: only the range being freed
    // moves the end back.
    EXPECT_EQ(holes(t_), (std::vector<Hole>{{900, 50}}));
}

TEST_F(HogFreeSpace, RaisingTheMinimumKeepsWhatLiesAboveIt) {
    make(100, 1000, {{150, 100}, {300, 50}, {120, 20}, {500, 10}});
    hfstSetMinimum(&t_, 200);
    // The hole from 150 to 250 is cut to its upper 50 bytes, and the one from 120 to 140
    // disappears.
    EXPECT_EQ(holes(t_), (std::vector<Hole>{{200, 50}, {300, 50}, {500, 10}}));
    EXPECT_EQ(t_.minimum, 200u);
    EXPECT_EQ(t_.end, 1000u);
    // Above the end: the end follows, and every hole goes.
    hfstSetMinimum(&t_, 2000);
    EXPECT_EQ(holes(t_), std::vector<Hole>{});
    EXPECT_EQ(t_.end, 2000u);
    EXPECT_EQ(hfstAlloc(&t_, 10, 10), 2000u);
}

TEST_F(HogFreeSpace, EndThatCannotGrowAnswersZero) {
    make(0, UINT64_MAX - 10, {});
    // Adding 20 would pass the largest 64-bit position, so the answer is 0 and the end stays put.
    // Ten bytes fit exactly, ending at UINT64_MAX.
    EXPECT_EQ(hfstAlloc(&t_, 20, 20), 0u);
    EXPECT_EQ(t_.end, UINT64_MAX - 10);
    EXPECT_EQ(hfstAlloc(&t_, 10, 10), UINT64_MAX - 10);
}

TEST_F(HogFreeSpace, HugeHolesLiveInTheLastBucket) {
    // 2^45 bytes is size class 42, which is clamped to the last bucket. The request for 2^30 is
    // class 27, so the search has to climb up to that bucket to find the hole.
    uint64_t huge = uint64_t(1) << 45;
    make(0, huge * 4, {{16, huge}});
    EXPECT_NE(t_.buckets[kHfstBucketCount - 1], nullptr);
    EXPECT_EQ(hfstAlloc(&t_, uint64_t(1) << 30, uint64_t(1) << 30), 16u);
    EXPECT_EQ(holes(t_), (std::vector<Hole>{{16 + (uint64_t(1) << 30), huge - (uint64_t(1) << 30)}}));
}

TEST_F(HogFreeSpace, ClearReturnsEveryHoleAndZeroesTheMap) {
    make(64, 5000, {{100, 10}, {200, 300}, {1000, 3000}});
    hfstClear(&t_);
    EXPECT_EQ(t_.end, 0u);
    EXPECT_EQ(t_.minimum, 0u);
    EXPECT_EQ(holes(t_), std::vector<Hole>{});
}

// Files come and go at random: a placed file never overlaps another file or a hole, and every
// hole lies inside [minimum, end).
TEST_F(HogFreeSpace, RandomTrafficNeverHandsOutSpaceTwice) {
    // The fixed seed makes a failing step repeatable. About two steps in three place a file, so
    // the map keeps filling while holes open up.
    std::mt19937 rng(7);
    std::vector<Hole> files;
    make(512, 512, {});
    for (int step = 0; step < 4000; ++step) {
        if (files.empty() || rng() % 3 != 0) {
            uint64_t size = 1 + rng() % 700;
            // Half of the requests prefer up to 5 percent more than they need; below 20 bytes this
            // rounds to no slack.
            uint64_t slack = rng() % 2 ? size / 20 : 0;
            uint64_t at = hfstAlloc(&t_, size, size + slack);
            // The minimum of 512 also makes a failed placement visible, since its answer of 0 lies
            // below it.
            ASSERT_GE(at, t_.minimum);
            ASSERT_LE(at + size, t_.end);
            files.emplace_back(at, size);
        } else {
            size_t i = rng() % files.size();
            hfstFree(&t_, files[i].first, files[i].second);
            files.erase(files.begin() + long(i));
        }
        if (step % 500 == 499) {
            std::vector<Hole> all = holes(t_);
            for (const Hole& h : all) {
                ASSERT_GE(h.first, t_.minimum);
                ASSERT_LE(h.first + h.second, t_.end);
            }
            // Files and holes are checked as one list. Once sorted by offset, comparing neighbours
            // is enough: if each range ends no later than the next begins, no two ranges can
            // overlap.
            all.insert(all.end(), files.begin(), files.end());
            std::sort(all.begin(), all.end());
            for (size_t k = 1; k < all.size(); ++k)
                ASSERT_LE(all[k - 1].first + all[k - 1].second, all[k].first) << "step " << step;
        }
    }
}

}  // namespace
