// The shared heap's allocator over memory of the test's own: chunk sizes and alignment, a
// random workload checked against what it wrote, growth by whole granules, the integrity
// aborts, the realloc, memalign, independent and settings entry points, and the checks of a
// state other clients wrote.
#include "core/sharedalloc.h"

#include "core/sharedrange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Hands out consecutive pieces of one buffer, so that pages can follow each other or not.
class Arena {
public:
    explicit Arena(std::size_t bytes) : size_(bytes) {
        base_ = static_cast<char*>(std::aligned_alloc(kSharedAllocGranularity, bytes));
    }
    ~Arena() { std::free(base_); }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    void* take(std::size_t n) {
        if (gaps_) used_ += kSharedAllocGranularity;
        if (n > size_ || used_ > size_ - n) return nullptr;
        void* p = base_ + used_;
        used_ += n;
        requests_.push_back(n);
        return p;
    }
    void leaveGaps(bool on) { gaps_ = on; }
    const std::vector<std::size_t>& requests() const { return requests_; }
    char* base() const { return base_; }

private:
    char* base_;
    std::size_t size_;
    std::size_t used_ = 0;
    bool gaps_ = false;
    std::vector<std::size_t> requests_;
};

Arena* g_arena = nullptr;
void* fromArena(std::size_t n) {
    return g_arena->take(n);
}

class SharedAlloc : public testing::Test {
protected:
    void SetUp() override {
        g_arena = &arena_;
        sharedAllocSetSystemHook(fromArena);
        state_ = sharedCreateSpace();
        ASSERT_NE(state_, nullptr);
    }
    void TearDown() override {
        sharedAllocSetSystemHook(nullptr);
        g_arena = nullptr;
    }

    bool sound() const { return sharedCheckSpace(state_, ranges_, 1); }
    bool inUse(const void* p, std::size_t bytes) const {
        return sharedCheckInUse(state_, p, bytes, ranges_, 1);
    }

    Arena arena_{10 * kSharedAllocGranularity};
    SharedRange ranges_[1] = {{uintptr_t(arena_.base()), 10 * kSharedAllocGranularity}};
    SharedHeapState* state_ = nullptr;
};

TEST_F(SharedAlloc, RequestsBecomeChunksOfWholeAlignmentUnits) {
    constexpr std::size_t kWord = sizeof(std::size_t);
    struct Case {
        std::size_t request;
        std::size_t usable;  // the chunk less its one word
    };
    const Case cases[] = {
        {0, 4 * kWord - kWord},
        {1, 4 * kWord - kWord},
        {3 * kWord, 4 * kWord - kWord},
        {3 * kWord + 1, 40},
        {232, 232},  // the largest request of the small bins
        {233, 248},  // the first of the trees: a 256-byte chunk
        {1000, 1000},
        {1001, 1016},
    };
    for (const Case& c : cases) {
        void* p = sharedMalloc(c.request, state_);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(uintptr_t(p) % (2 * sizeof(void*)), 0u);
        EXPECT_EQ(sharedUsableSize(p), c.usable) << c.request;
        sharedFree(state_, p);
        EXPECT_EQ(sharedUsableSize(p), 0u);
    }
    EXPECT_EQ(sharedUsableSize(nullptr), 0u);
    sharedFree(state_, nullptr);
}

TEST_F(SharedAlloc, FreedChunksAreFoundAgainBySize) {
    // Neighbours in use keep each freed chunk apart.
    std::vector<void*> keep, freed;
    const std::size_t sizes[] = {24, 100, 200, 232, 300, 1000, 5000, 70000};
    for (std::size_t s : sizes) {
        freed.push_back(sharedMalloc(s, state_));
        keep.push_back(sharedMalloc(16, state_));
    }
    for (void* p : freed)
        sharedFree(state_, p);
    // The same sizes again take the same chunks, whichever bins they went to.
    std::vector<void*> again;
    for (std::size_t s : sizes)
        again.push_back(sharedMalloc(s, state_));
    std::sort(freed.begin(), freed.end());
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, freed);
}

TEST_F(SharedAlloc, ARandomWorkloadKeepsEveryBlockIntact) {
    struct Block {
        std::size_t size;
        uint8_t fill;
    };
    std::map<uint8_t*, Block> live;
    std::mt19937 rng(1234);
    auto pickSize = [&]() -> std::size_t {
        switch (rng() % 8) {
            case 0:
                return rng() % 16;
            case 1:
            case 2:
            case 3:
                return rng() % 256;
            case 4:
            case 5:
                return 256 + rng() % 4096;
            case 6:
                return rng() % 70000;
            default:
                return rng() % 2 ? rng() % 600000 : 16;
        }
    };
    auto check = [&](uint8_t* p, const Block& b) {
        for (std::size_t i = 0; i < b.size; i += 1 + i / 64)
            if (p[i] != uint8_t(b.fill + i)) return false;
        return b.size == 0 || p[b.size - 1] == uint8_t(b.fill + b.size - 1);
    };
    // Written and read at the same sparse places: enough to see one block written over another.
    auto fill = [](uint8_t* p, const Block& b) {
        for (std::size_t i = 0; i < b.size; i += 1 + i / 64)
            p[i] = uint8_t(b.fill + i);
        if (b.size) p[b.size - 1] = uint8_t(b.fill + b.size - 1);
    };
    for (int op = 0; op < 6000; ++op) {
        // Whatever the workload made, the check of a state others wrote takes it.
        if (op % 500 == 0) {
            ASSERT_TRUE(sound()) << op;
            for (const auto& [p, b] : live)
                ASSERT_TRUE(inUse(p, b.size)) << op;
        }
        unsigned what = rng() % 10;
        if (what < 5 || live.empty()) {
            Block b{pickSize(), uint8_t(rng())};
            auto* p =
                static_cast<uint8_t*>(what == 4 ? sharedMemalign(state_, 64 << (rng() % 4), b.size)
                                                : sharedMalloc(b.size, state_));
            ASSERT_NE(p, nullptr);
            ASSERT_GE(sharedUsableSize(p), b.size);
            fill(p, b);
            ASSERT_TRUE(live.emplace(p, b).second) << "handed out twice";
        } else {
            auto it = live.begin();
            std::advance(it, rng() % live.size());
            ASSERT_TRUE(check(it->first, it->second)) << "overwritten: " << op;
            if (what < 8) {
                sharedFree(state_, it->first);
                live.erase(it);
            } else {
                Block b{pickSize(), it->second.fill};
                std::size_t kept = std::min(b.size, it->second.size);
                auto* p = static_cast<uint8_t*>(sharedRealloc(state_, it->first, b.size));
                ASSERT_NE(p, nullptr);
                for (std::size_t i = 0; i < kept; i += 1 + i / 64)
                    ASSERT_EQ(p[i], uint8_t(b.fill + i)) << "lost in realloc";
                live.erase(it);
                fill(p, b);
                ASSERT_TRUE(live.emplace(p, b).second);
            }
        }
    }
    uint8_t* end = nullptr;
    for (const auto& [p, b] : live) {
        EXPECT_GE(p, end) << "blocks overlap";
        EXPECT_TRUE(check(p, b));
        end = p + b.size;
    }
    for (const auto& [p, b] : live)
        sharedFree(state_, p);
    EXPECT_TRUE(sound());
    // Everything freed comes together again into one top chunk over all the pages.
    std::size_t pages = arena_.requests().size();
    EXPECT_NE(sharedMalloc(sharedFootprint(state_) - 65536, state_), nullptr);
    EXPECT_EQ(arena_.requests().size(), pages);
}

TEST_F(SharedAlloc, ARequestBeyondTheTopTakesOneMorePageOfWholeGranules) {
    ASSERT_EQ(arena_.requests().size(), 1u);
    EXPECT_EQ(arena_.requests()[0], kSharedAllocGranularity);
    EXPECT_EQ(sharedFootprint(state_), kSharedAllocGranularity);

    void* big = sharedMalloc(20 << 20, state_);
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(arena_.requests().size(), 2u);
    EXPECT_EQ(arena_.requests()[1] % kSharedAllocGranularity, 0u);
    EXPECT_GE(arena_.requests()[1], std::size_t(20 << 20));
    EXPECT_EQ(sharedFootprint(state_), kSharedAllocGranularity + arena_.requests()[1]);
    // The page followed the first, so the top grew across both: the block starts in page 0.
    EXPECT_LT(static_cast<char*>(big), arena_.base() + kSharedAllocGranularity);

    std::memset(big, 0xEE, 20 << 20);
    void* small = sharedMalloc(100, state_);
    EXPECT_NE(small, nullptr);
    EXPECT_EQ(arena_.requests().size(), 2u);

    // Freeing gives nothing back: trimming does nothing and the footprint stays.
    std::size_t footprint = sharedFootprint(state_);
    sharedFree(state_, big);
    sharedFree(state_, small);
    EXPECT_EQ(sharedTrim(state_, 0), 0);
    EXPECT_EQ(sharedFootprint(state_), footprint);
    EXPECT_EQ(sharedMaxFootprint(state_), footprint);
    EXPECT_EQ(sharedDestroySpace(state_), 0u);
}

TEST_F(SharedAlloc, APageElsewhereStartsANewSegmentAndTheOldTopStaysUsable) {
    void* first = sharedMalloc(1000, state_);
    arena_.leaveGaps(true);
    void* big = sharedMalloc(kSharedAllocGranularity, state_);  // more than page 0 has left
    ASSERT_NE(big, nullptr);
    EXPECT_GE(static_cast<char*>(big),
              arena_.base() + 2 * kSharedAllocGranularity);  // past the gap
    // The rest of page 0 serves requests that fit it.
    void* middle = sharedMalloc(1 << 20, state_);
    EXPECT_LT(static_cast<char*>(middle), arena_.base() + kSharedAllocGranularity);
    sharedFree(state_, middle);
    sharedFree(state_, first);
    sharedFree(state_, big);
    EXPECT_EQ(arena_.requests().size(), 2u);
}

TEST_F(SharedAlloc, CallocZeroesAndRefusesProductsThatOverflow) {
    auto* dirty = static_cast<uint8_t*>(sharedMalloc(4000, state_));
    std::memset(dirty, 0xAB, 4000);
    sharedFree(state_, dirty);
    auto* clean = static_cast<uint8_t*>(sharedCalloc(1000, 4, state_));
    ASSERT_NE(clean, nullptr);
    EXPECT_TRUE(std::all_of(clean, clean + 4000, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(sharedCalloc(SIZE_MAX / 2, 3, state_), nullptr);
    EXPECT_EQ(sharedCalloc(std::size_t(1) << 33, std::size_t(1) << 33, state_), nullptr);
    // A product past 32 bits asks for more than any page can be.
    EXPECT_EQ(sharedCalloc(0x10000, 0x10001, state_), nullptr);
    EXPECT_EQ(sharedMalloc(SIZE_MAX - 8, state_), nullptr);
}

TEST_F(SharedAlloc, DamageAndBadFreesAbortAtOnce) {
    void* p = sharedMalloc(100, state_);
    EXPECT_DEATH(sharedFree(state_, reinterpret_cast<void*>(0x1000)), "");  // below the heap
    sharedFree(state_, p);
    EXPECT_DEATH(sharedFree(state_, p), "");  // not in use
}

TEST_F(SharedAlloc, ReallocGrowsInPlaceWhereItCanAndCopiesWhereItCannot) {
    EXPECT_NE(sharedRealloc(state_, nullptr, 50), nullptr);
    auto* p = static_cast<char*>(sharedMalloc(100, state_));
    std::strcpy(p, "kept across moves");
    EXPECT_EQ(sharedRealloc(state_, p, 5000), p);  // into the top
    EXPECT_EQ(sharedRealloc(state_, p, 20), p);    // shrinking
    void* blocker = sharedMalloc(100, state_);
    auto* moved = static_cast<char*>(sharedRealloc(state_, p, 3000));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, p);
    EXPECT_STREQ(moved, "kept across moves");
    EXPECT_EQ(sharedRealloc(state_, moved, SIZE_MAX - 64), nullptr);
    EXPECT_STREQ(moved, "kept across moves");  // a refused growth leaves it
    sharedFree(state_, moved);
    sharedFree(state_, blocker);
}

TEST_F(SharedAlloc, MemalignRoundsTheAlignmentUpToAPowerOfTwo) {
    struct Case {
        std::size_t alignment;
        std::size_t expected;
    };
    const Case cases[] = {{1, 16}, {16, 16}, {64, 64}, {100, 128}, {4096, 4096}, {65536, 65536}};
    for (const Case& c : cases) {
        void* pad = sharedMalloc(40, state_);  // so that not every chunk starts aligned
        void* p = sharedMemalign(state_, c.alignment, 300);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(uintptr_t(p) % c.expected, 0u) << c.alignment;
        EXPECT_GE(sharedUsableSize(p), 300u);
        std::memset(p, 1, 300);
        sharedFree(state_, p);
        sharedFree(state_, pad);
    }
}

TEST_F(SharedAlloc, IndependentChunksComeInOnePieceAndGoOneByOne) {
    void* chunks[5];
    ASSERT_EQ(sharedIndependentCalloc(state_, 5, 100, chunks), chunks);
    for (void* c : chunks) {
        EXPECT_GE(sharedUsableSize(c), 100u);
        EXPECT_TRUE(std::all_of(static_cast<uint8_t*>(c), static_cast<uint8_t*>(c) + 100,
                                [](uint8_t b) { return !b; }));
    }
    for (int i = 0; i + 1 < 5; ++i)
        EXPECT_LT(chunks[i], chunks[i + 1]);

    const std::size_t sizes[] = {10, 300, 4000};
    void** made = sharedIndependentComalloc(state_, 3, sizes, nullptr);  // with its own array
    ASSERT_NE(made, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(sharedUsableSize(made[i]), sizes[i]);
        std::memset(made[i], 0x5A, sizes[i]);
    }
    for (void* c : chunks)
        sharedFree(state_, c);
    for (int i = 0; i < 3; ++i)
        sharedFree(state_, made[i]);
    sharedFree(state_, made);
    EXPECT_EQ(sharedIndependentComalloc(state_, 2, nullptr, nullptr), nullptr);
    EXPECT_EQ(sharedIndependentCalloc(state_, 0, 8, chunks), chunks);
}

TEST_F(SharedAlloc, SettingsAreCheckedBeforeTheyAreTaken) {
    EXPECT_EQ(sharedMallopt(3 << 20, kSharedMalloptGranularity), 0);  // not a power of two
    EXPECT_EQ(sharedMallopt(512, kSharedMalloptGranularity), 0);      // below the page size
    EXPECT_EQ(sharedMallopt(-1, kSharedMalloptGranularity), 0);
    EXPECT_EQ(sharedMallopt(0, 99), 0);
    ASSERT_EQ(sharedMallopt(32 << 20, kSharedMalloptGranularity), 1);
    ASSERT_NE(sharedMalloc(20 << 20, state_), nullptr);
    EXPECT_EQ(arena_.requests().back(), std::size_t(32 << 20));
    EXPECT_EQ(sharedMallopt(int(kSharedAllocGranularity), kSharedMalloptGranularity), 1);
    EXPECT_EQ(sharedMallopt(int(kSharedAllocTrimThreshold), kSharedMalloptTrimThreshold), 1);
}

// A chunk's head: its size and flags, the word before its memory.
std::size_t& headOf(void* p) {
    return static_cast<std::size_t*>(p)[-1];
}
// A free chunk's first link, in its memory.
uintptr_t& linkOf(void* p) {
    return *static_cast<uintptr_t*>(p);
}

TEST_F(SharedAlloc, AStateOtherClientsDamagedIsRefused) {
    // Free chunks in a small bin, in a tree bin with a ring of two and as the designated
    // victim, over two segments. Freed chunks have chunks in use on both sides.
    void* used[12];
    for (int i = 0; i < 12; ++i)
        used[i] = sharedMalloc(i % 2 ? 100 : 2000, state_);
    arena_.leaveGaps(true);
    ASSERT_NE(sharedMalloc(kSharedAllocGranularity, state_), nullptr);
    for (int i : {1, 3, 6, 10})
        sharedFree(state_, used[i]);
    ASSERT_NE(sharedMalloc(40, state_), nullptr);  // splits used[3]: the rest is the victim
    void* small = used[1];
    void* large = used[6];
    void* ring = used[10];
    ASSERT_TRUE(sound());

    void* live = used[4];
    auto word = [](void* p, int n) { return &static_cast<uintptr_t*>(p)[n]; };
    struct Case {
        const char* damage;
        uintptr_t* word;
        uintptr_t value;
    };
    const Case cases[] = {
        {"a bin link leaving the heap", &linkOf(small), 0x1000},
        {"a bin link into the middle of a chunk", &linkOf(small), uintptr_t(live) + 48},
        {"a bin link to a chunk in use", &linkOf(small), uintptr_t(live) - 16},
        {"a trie child that is its parent", word(large, 2), uintptr_t(large) - 16},
        {"a ring link back that leads elsewhere", word(ring, 1), uintptr_t(small) - 16},
        {"a size past the segment", &headOf(live), (std::size_t(1) << 40) | 3},
        {"a size that misses the next chunk", &headOf(live), headOf(live) + 16},
        {"an unaligned size", &headOf(live), headOf(live) + 8},
        {"a chunk in use marked free and in no bin", &headOf(live), headOf(live) & ~2u},
        {"a free chunk marked in use", &headOf(large), headOf(large) | 2},
        {"a chunk with a system request of its own inside a segment", &headOf(live),
         headOf(live) | 4},
    };
    for (const Case& c : cases) {
        uintptr_t kept = *c.word;
        *c.word = c.value;
        EXPECT_FALSE(sound()) << c.damage;
        *c.word = kept;
    }
    EXPECT_TRUE(sound());

    // The ranges must hold everything: the far segment lies outside this one.
    const SharedRange pageZero = {uintptr_t(arena_.base()), kSharedAllocGranularity};
    EXPECT_FALSE(sharedCheckSpace(state_, &pageZero, 1));
    EXPECT_FALSE(sharedCheckSpace(nullptr, ranges_, 1));
    EXPECT_FALSE(sharedCheckSpace(
        reinterpret_cast<SharedHeapState*>(reinterpret_cast<char*>(state_) + 8), ranges_, 1));
}

TEST_F(SharedAlloc, OnlyMemoryInUseWithRoomPassesAsABlocksData) {
    void* a = sharedMalloc(100, state_);
    void* b = sharedMalloc(5000, state_);
    void* freed = sharedMalloc(300, state_);
    sharedFree(state_, freed);
    ASSERT_TRUE(sound());
    struct Case {
        const void* p;
        std::size_t bytes;
        bool passes;
    };
    const Case cases[] = {
        {a, 100, true},
        {a, sharedUsableSize(a), true},
        {a, sharedUsableSize(a) + 1, false},
        {b, 5000, true},
        {freed, 0, false},
        {static_cast<char*>(b) + 16, 16, false},  // inside a chunk
        {static_cast<char*>(a) + 1, 0, false},
        {nullptr, 0, false},
        {reinterpret_cast<void*>(0x1000), 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inUse(c.p, c.bytes), c.passes) << c.p << " " << c.bytes;
}

TEST_F(SharedAlloc, LargeRequestsGetRequestsOfTheirOwnUnlessTracked) {
    ASSERT_EQ(sharedMallopt(1 << 20, kSharedMalloptOwnMappingThreshold), 1);
    constexpr std::size_t kLarge = 20 << 20;  // more than the top holds
    void* own = sharedMalloc(kLarge, state_);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(arena_.requests().size(), 2u);
    EXPECT_GE(sharedUsableSize(own), kLarge);
    // Outside every segment, with its fence after it.
    EXPECT_TRUE(inUse(own, kLarge));
    EXPECT_FALSE(inUse(own, sharedUsableSize(own) + 1));
    EXPECT_TRUE(sound());
    std::size_t footprint = sharedFootprint(state_);
    sharedFree(state_, own);  // cannot be given back: the next one needs a request again
    EXPECT_EQ(sharedFootprint(state_), footprint);
    ASSERT_NE(sharedMalloc(kLarge, state_), nullptr);
    EXPECT_EQ(arena_.requests().size(), 3u);

    EXPECT_EQ(sharedTrackLargeChunks(state_, 1), 0);
    void* tracked = sharedMalloc(kLarge, state_);
    ASSERT_NE(tracked, nullptr);
    EXPECT_EQ(arena_.requests().size(), 4u);
    sharedFree(state_, tracked);  // back into the top, where the next one finds it
    EXPECT_EQ(sharedMalloc(kLarge, state_), tracked);
    EXPECT_EQ(arena_.requests().size(), 4u);
    EXPECT_EQ(sharedTrackLargeChunks(state_, 0), 1);
    EXPECT_EQ(sharedMallopt(-1, kSharedMalloptOwnMappingThreshold), 1);  // never again
}

TEST_F(SharedAlloc, SpacesInTheCallersMemoryNeedRoomForTheirState) {
    std::vector<char> small(kSharedSpaceMinCapacity);
    EXPECT_EQ(sharedCreateSpaceWithBase(small.data(), small.size()), nullptr);
    EXPECT_EQ(sharedCreateSpaceWithBase(nullptr, 1 << 20), nullptr);
    std::vector<char> room(64 * 1024 + 3);
    SharedHeapState* inRoom = sharedCreateSpaceWithBase(room.data() + 3, room.size() - 3);
    ASSERT_NE(inRoom, nullptr);
    void* p = sharedMalloc(1000, inRoom);
    EXPECT_GE(static_cast<char*>(p), room.data());
    EXPECT_LT(static_cast<char*>(p), room.data() + room.size());
    // Beyond the caller's memory it grows through the hook like any space.
    void* more = sharedMalloc(100000, inRoom);
    ASSERT_NE(more, nullptr);
    EXPECT_GE(static_cast<char*>(more), arena_.base());
    sharedFree(inRoom, more);
    sharedFree(inRoom, p);
}

TEST_F(SharedAlloc, StatisticsGoToTheErrorStream) {
    void* p = sharedMalloc(100000, state_);
    testing::internal::CaptureStderr();
    sharedMallocStats(state_);
    std::string out = testing::internal::GetCapturedStderr();
    unsigned long long maxSystem = 0, system = 0, inUse = 0;
    ASSERT_EQ(
        std::sscanf(out.c_str(),
                    "max system bytes = %llu\nsystem bytes     = %llu\nin use bytes     = %llu\n",
                    &maxSystem, &system, &inUse),
        3)
        << out;
    EXPECT_EQ(system, kSharedAllocGranularity);
    EXPECT_EQ(maxSystem, system);
    EXPECT_GE(inUse, 100000u);
    EXPECT_LT(inUse, 110000u);
    sharedFree(state_, p);
}

}  // namespace
