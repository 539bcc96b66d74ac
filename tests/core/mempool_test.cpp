// Memory pools: record layout and reuse order, compaction rules, the registry order, the
// free-list check and its messages, and visiting allocated records.
#include "core/mempool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "core/arrayold.h"

namespace {

// The visitor gets its state only through the void pointer, so the vector's address travels there
// and the lambda captures nothing, which lets it convert to a plain function pointer. The names
// keep the visiting order, which the registry test compares.
std::vector<std::string> poolNamesInOrder() {
    std::vector<std::string> names;
    mpForEachMemoryPool(
        [](MemoryPool* pool, void* out) {
            static_cast<std::vector<std::string>*>(out)->push_back(mpGetName(pool));
        },
        &names);
    return names;
}

// Walks the whole registry, since the visitor has no way to stop it, and keeps the first match
// only: once found is set, later pools with the same name are passed over. The result is null when
// no pool has the name. The compare is exact, so case matters here even though the registry sorts
// without it.
MemoryPool* findPool(const char* name) {
    struct Search { const char* name; MemoryPool* found; } search{name, nullptr};
    mpForEachMemoryPool(
        [](MemoryPool* pool, void* data) {
            auto* s = static_cast<Search*>(data);
            if (!s->found && std::strcmp(mpGetName(pool), s->name) == 0) s->found = pool;
        },
        &search);
    return search.found;
}

// Creates and sizes a pool in one step. The caller owns it and has to destroy it, or it stays in
// the registry that other tests walk.
MemoryPool* makePool(const char* name, size_t structSize, size_t perChunk) {
    MemoryPool* pool = createMemoryPool(name, __FILE__, __LINE__);
    initMemoryPool(pool, structSize, perChunk);
    return pool;
}

// Derives the chunk count from the reported bytes, which leave out the per-chunk slack, so the
// division is exact. With 16-byte records and 8 to a chunk, 8960 / 128 gives 70. perChunk must be
// the number the pool was initialised with.
size_t chunksOf(MemoryPool* pool, size_t perChunk) {
    return mpGetAllocatedChunkMemory(pool) / (mpStructSize(pool) * perChunk);
}

// initMemoryPool returns the size of one chunk including its slack. On a 64-bit build a request
// for 12 bytes becomes a 16-byte record, so ten records need 16 * 10 + 24 = 184 bytes.
TEST(MemoryPoolLayout, RecordAndChunkSizes) {
    struct Case { size_t asked; size_t recordSize; };
    const Case cases[] = {
        {1, kMemoryPoolMinStructSize},
        {8, kMemoryPoolMinStructSize},
        {12, sizeof(void*) == 8 ? 16u : 12u},   // whole pointer words keep records aligned
        {2 * sizeof(void*), 2 * sizeof(void*)},
        {20, sizeof(void*) == 8 ? 24u : 20u},
        {40, 40},
    };
    for (const Case& c : cases) {
        MemoryPool* pool = createMemoryPool("layout", __FILE__, __LINE__);
        EXPECT_EQ(initMemoryPool(pool, c.asked, 10), c.recordSize * 10 + kMemoryPoolChunkSlack)
            << c.asked;
        EXPECT_EQ(mpStructSize(pool), c.recordSize);
        EXPECT_EQ(mpGetMode(pool), kMemoryPoolModeZero);
        mpDestroy(pool);
    }
    EXPECT_EQ(kMemoryPoolChunkSlack, 3 * sizeof(void*));

    // The old-style arrays' own pool: 20 records to a chunk.
    ArrayOld* array = arrayOldCreate();
    // The lookup comes after arrayOldCreate, so the pool is registered and holds at least the one
    // record made above.
    MemoryPool* arrays = findPool("Array");
    ASSERT_NE(arrays, nullptr);
    EXPECT_EQ(mpStructSize(arrays), sizeof(ArrayOld));
    // A lower bound, because other live arrays in the process may share this pool.
    EXPECT_GE(mpGetAllocatedCount(arrays), 1);
    // Whole chunks only: a remainder would mean a different record size or a count other than 20
    // to a chunk.
    EXPECT_EQ(mpGetAllocatedChunkMemory(arrays) % (20 * sizeof(ArrayOld)), 0u);
    arrayOldDestroy(array);
}

// Fixes the exact hand-out order. A fresh chunk gives its records at rising addresses, and a freed
// record goes to the head of the list, ahead of records never used. Six records are taken from two
// chunks of four, so two unused ones remain behind the freed pair.
TEST(MemoryPoolReuse, FreshChunksAscendThenFreedRecordsComeBackLastInFirstOut) {
    constexpr size_t kSize = 32, kPerChunk = 4;
    MemoryPool* pool = makePool("reuse", kSize, kPerChunk);
    char* first[kPerChunk];
    for (size_t i = 0; i < kPerChunk; ++i) first[i] = static_cast<char*>(mpAlloc(pool));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first[0]) % 16, 0u);
    for (size_t i = 1; i < kPerChunk; ++i) EXPECT_EQ(first[i], first[0] + i * kSize);
    EXPECT_TRUE(mpIsInChunk(pool, 0, first[3]));

    // Growth: the new chunk's first record.
    char* grown = static_cast<char*>(mpAlloc(pool));
    EXPECT_TRUE(mpIsInChunk(pool, 1, grown));
    EXPECT_FALSE(mpIsInChunk(pool, 0, grown));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % 16, 0u);
    // The second record of the new chunk follows the first by one record size, as in the first
    // chunk.
    EXPECT_EQ(static_cast<char*>(mpAlloc(pool)), grown + kSize);

    // Freeing 1 and then 2 puts 2 at the head, so the next two allocations return 2 and then 1.
    mpFree(pool, first[1]);
    mpFree(pool, first[2]);
    EXPECT_EQ(mpGetAllocatedCount(pool), 4);
    EXPECT_EQ(mpAlloc(pool), first[2]);
    EXPECT_EQ(mpAlloc(pool), first[1]);
    // With the freed pair used up, the list goes on where the second chunk was left, at its third
    // record.
    EXPECT_EQ(static_cast<char*>(mpAlloc(pool)), grown + 2 * kSize);
    mpDestroy(pool);
}

// Six records fill two chunks of three. After mpFreeAll the list must run through both chunks from
// the start again, so the six allocations return the same addresses in the same order as the first
// time.
TEST(MemoryPoolReuse, FreeAllHandsOutChunksInTheirOrder) {
    constexpr size_t kPerChunk = 3;
    MemoryPool* pool = makePool("freeAll", 24, kPerChunk);
    std::vector<void*> taken;
    for (size_t i = 0; i < 2 * kPerChunk; ++i) taken.push_back(mpAlloc(pool));
    // These two frees put the list out of address order first; without a full rebuild the next
    // allocations would begin with taken[0] and taken[4].
    mpFree(pool, taken[4]);
    mpFree(pool, taken[0]);
    mpFreeAll(pool);
    EXPECT_EQ(mpGetAllocatedCount(pool), 0);
    EXPECT_TRUE(mpVerifyFreelist(pool));
    for (size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(mpAlloc(pool), taken[i]) << i;

    // Stripped of its chunks, the pool keeps its settings and grows again.
    mpFreeAllocatedMemory(pool);
    // The chunks are given back here, so the addresses in taken are dangling from this point on
    // and are not used again.
    EXPECT_EQ(mpGetAllocatedChunkMemory(pool), 0u);
    EXPECT_EQ(mpGetAllocatedCount(pool), 0);
    EXPECT_NE(mpAlloc(pool), nullptr);
    EXPECT_EQ(mpStructSize(pool), 24u);
    destroyMemoryPool(pool);
}

// A freed record carries a tag in its first two pointer words. Allocation always clears that tag,
// and clears the rest only in zeroing mode. On a 64-bit build mode 0 therefore returns bytes 0 to
// 15 as zero and bytes 16 to 47 still as 0xAB.
TEST(MemoryPoolReuse, ZeroingModeClearsWholeRecordsOrJustTheTag) {
    constexpr size_t kSize = 48;
    MemoryPool* pool = makePool("zeroing", kSize, 2);
    // Both modes run on the same pool, and the record is freed at the end of each turn, so the
    // second turn starts with it at the head of the list.
    for (int mode : {kMemoryPoolModeZero, 0}) {
        mpSetMode(pool, mode);
        EXPECT_EQ(mpGetMode(pool), mode);
        auto* record = static_cast<unsigned char*>(mpAlloc(pool));
        // The fill has to cover the whole record, so that each byte shows whether the next
        // allocation cleared it.
        std::memset(record, 0xAB, kSize);
        mpFree(pool, record);
        EXPECT_TRUE(mpIsFreed(record));
        EXPECT_TRUE(mpIsInFreelist(pool, record));
        // Fatal on purpose: the byte checks below mean something only if the very record that was
        // filled comes back.
        ASSERT_EQ(mpAlloc(pool), record);
        EXPECT_FALSE(mpIsFreed(record));
        for (size_t i = 0; i < kSize; ++i) {
            bool tagWord = i < 2 * sizeof(void*);
            unsigned char expected = (mode == kMemoryPoolModeZero || tagWord) ? 0 : 0xAB;
            ASSERT_EQ(record[i], expected) << "mode " << mode << " byte " << i;
        }
        mpFree(pool, record);
    }
    mpDestroy(pool);
}

// The queries accept addresses that belong to no pool, a chunk index past the last chunk and a
// null pool, and answer with false or zero. The exception is mpVerifyFreelist, which counts a null
// pool as valid.
TEST(MemoryPoolQueries, AnswerForForeignAddressesAndNullPools) {
    MemoryPool* pool = makePool("queries", 16, 4);
    void* record = mpAlloc(pool);
    long local = 0;
    EXPECT_TRUE(mpIsFromPool(pool, record));
    EXPECT_FALSE(mpIsFromPool(pool, &local));
    // Four records fit one chunk, so index 1 names a chunk that does not exist.
    EXPECT_FALSE(mpIsInChunk(pool, 1, record));
    EXPECT_FALSE(mpIsInFreelist(pool, record));
    // One record is in use, yet the figure covers the whole chunk of four, without the slack that
    // initMemoryPool includes in its result.
    EXPECT_EQ(mpGetAllocatedChunkMemory(pool), 4 * mpStructSize(pool));
    EXPECT_STREQ(mpGetFilename(pool), __FILE__);
    EXPECT_GT(mpGetFileLine(pool), 0);
    mpFree(pool, nullptr);   // nothing
    EXPECT_EQ(mpGetAllocatedCount(pool), 1);

    EXPECT_EQ(mpStructSize(nullptr), 0u);
    EXPECT_EQ(mpGetAllocatedCount(nullptr), 0);
    EXPECT_EQ(mpGetAllocatedChunkMemory(nullptr), 0u);
    EXPECT_FALSE(mpIsInFreelist(nullptr, record));
    EXPECT_TRUE(mpVerifyFreelist(nullptr));
    mpDestroy(nullptr);
    mpDestroy(pool);
}

// The order shows that names are compared as lower case: '_' is 95, below 'a' at 97 but above 'A'
// at 65, so an upper-case compare would put reg_ last. RegA and rega count as equal and keep the
// order in which they were created.
TEST(MemoryPoolRegistry, ListedByNameWithoutRegardToCase) {
    const char* names[] = {"regB", "RegA", "rega", "reg_", "REGc"};
    std::vector<MemoryPool*> pools;
    for (const char* n : names) pools.push_back(createMemoryPool(n, __FILE__, __LINE__));
    std::vector<std::string> ours;
    // Pools of other code may be registered too, so only four-character names with one of the
    // three spellings of the prefix are kept.
    for (const std::string& n : poolNamesInOrder())
        if (n.size() == 4 && (n.compare(0, 3, "reg") == 0 || n.compare(0, 3, "Reg") == 0 ||
                              n.compare(0, 3, "REG") == 0))
            ours.push_back(n);
    // '_' sorts before the letters; equal names keep their registration order.
    EXPECT_EQ(ours, (std::vector<std::string>{"reg_", "RegA", "rega", "regB", "REGc"}));
    for (MemoryPool* p : pools) mpDestroy(p);
    // This also needs every other live pool to have a name that does not begin with "reg".
    for (const std::string& n : poolNamesInOrder()) EXPECT_NE(n.compare(0, 3, "reg"), 0) << n;
}

// One entry point with two behaviours. Given null it creates and sizes a pool; given an existing
// pool it only empties it and returns the same pointer. The sizes passed the second time, 64 and
// 64, are ignored, so records stay 16 bytes.
TEST(MemoryPoolRegistry, LazyInitCreatesUnnamedOrEmpties) {
    MemoryPool* pool = initMemoryPoolLazy(nullptr, 16, 8);
    ASSERT_NE(pool, nullptr);
    EXPECT_STREQ(mpGetName(pool), "*** UnnamedMemoryPool");
    EXPECT_STREQ(mpGetFilename(pool), __FILE__);
    EXPECT_EQ(mpStructSize(pool), 16u);
    void* a = mpAlloc(pool);
    mpAlloc(pool);
    EXPECT_EQ(initMemoryPoolLazy(pool, 64, 64), pool);
    EXPECT_EQ(mpGetAllocatedCount(pool), 0);
    EXPECT_EQ(mpStructSize(pool), 16u);   // the settings stay
    // Emptying restores the chunk order, so the first record handed out before comes out first
    // again.
    EXPECT_EQ(mpAlloc(pool), a);
    mpDestroy(pool);
}

// ---- Compaction ----

// 8 records to a chunk and 70 chunks: 500 frees leave 62 chunks wholly free.
constexpr size_t kCompactPerChunk = 8;
// 70 chunks of 8 hold 560 records. Freeing the first 500 empties 62 chunks (496 records) and half
// of the next one, which leaves 60 records in use.
constexpr size_t kCompactChunks = 70;

// A pool with every chunk full, and its records in allocation order. Since chunks fill one after
// another, records[i] lies in chunk i / 8, so freeing a range from the front empties whole chunks.
struct CompactFixture {
    MemoryPool* pool = makePool("compaction", 16, kCompactPerChunk);
    std::vector<void*> records;

    CompactFixture() {
        // A new pool has a check frequency of 0 and would not compact at all without this call.
        mpSetDefaultCompactParams(pool);
        for (size_t i = 0; i < kCompactPerChunk * kCompactChunks; ++i)
            records.push_back(mpAlloc(pool));
    }
    ~CompactFixture() { mpDestroy(pool); }
    // The range is half open: freeFirst(499, 500) frees exactly one record, the one that brings
    // the count to 500.
    void freeFirst(size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) mpFree(pool, records[i]);
    }
};

TEST(MemoryPoolCompaction, DefaultParameters) {
    MemoryPool* pool = makePool("params", 16, 4);
    // The start values of -1 are none of the expected results, so the getter has to write both.
    int frequency = -1;
    float ratio = -1;
    mpGetCompactParams(pool, &frequency, &ratio);
    EXPECT_EQ(frequency, 0);   // never checks unless asked
    mpSetDefaultCompactParams(pool);
    mpGetCompactParams(pool, &frequency, &ratio);
    EXPECT_EQ(frequency, 500);
    EXPECT_FLOAT_EQ(ratio, 0.5f);
    mpDestroy(pool);
}

// Whether a check compacts or only queues depends on process-wide state that the other compaction
// tests change. The threadsafe style starts the test program anew for the child, which runs just
// this test and so begins with that state untouched.
TEST(MemoryPoolCompaction, BeforeTheFirstPassCompactsAtOnce) {
    // A fresh process: nothing has called mpCompactPools yet, so checks compact immediately.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expectations of a child process do not reach the parent, so the child folds its three
    // findings into its exit code, 0 when all hold. At 499 frees the 70 chunks must still be
    // there, and the 500th free must bring them down to 8.
    EXPECT_EXIT(
        {
            CompactFixture f;
            f.freeFirst(0, 499);
            bool untouched = chunksOf(f.pool, kCompactPerChunk) == kCompactChunks;
            f.freeFirst(499, 500);
            bool compacted = chunksOf(f.pool, kCompactPerChunk) == kCompactChunks - 62;
            bool sound = mpVerifyFreelist(f.pool) && mpGetAllocatedCount(f.pool) == 60;
            std::exit(untouched && compacted && sound ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// After a first pass, reaching the frequency puts the pool in a queue instead of compacting it.
// The 500 frees leave all 70 chunks in place until the next mpCompactPools, which reduces them to
// 8.
TEST(MemoryPoolCompaction, QueuedPoolsWaitForThePass) {
    mpCompactPools();   // from now on checks only queue
    CompactFixture f;
    f.freeFirst(0, 500);
    EXPECT_EQ(chunksOf(f.pool, kCompactPerChunk), kCompactChunks);
    // While queued, the pool still works (under the locks).
    void* again = mpAlloc(f.pool);
    mpFree(f.pool, again);
    mpCompactPools();
    EXPECT_EQ(chunksOf(f.pool, kCompactPerChunk), kCompactChunks - 62);
    EXPECT_TRUE(mpVerifyFreelist(f.pool));
    // 560 - 500 = 60. The extra allocation and free made while the pool was queued cancel out.
    EXPECT_EQ(mpGetAllocatedCount(f.pool), 60);
    // The remaining records are all still usable and the four free ones come back first.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(mpIsInChunk(f.pool, 0, mpAlloc(f.pool)));
}

// The check goes by frees net of allocations, not by frees alone. The fixture stops at 499; if
// only frees counted, the first pair in the loop would reach 500 and queue the pool for the pass
// below.
TEST(MemoryPoolCompaction, AlternatingUseNeverChecks) {
    mpCompactPools();
    CompactFixture f;
    f.freeFirst(0, 499);
    // Each allocation takes back one net free, so the counter never reaches 500.
    for (int i = 0; i < 5000; ++i) mpFree(f.pool, mpAlloc(f.pool));
    mpCompactPools();
    EXPECT_EQ(chunksOf(f.pool, kCompactPerChunk), kCompactChunks);
}

// All 600 records are freed, which is past the frequency of 500 and leaves both chunks wholly
// free, yet the pool keeps them: two chunks are too few to compact.
TEST(MemoryPoolCompaction, TwoChunksAreNeverCompacted) {
    mpCompactPools();
    MemoryPool* pool = makePool("twoChunks", 16, 300);
    mpSetDefaultCompactParams(pool);
    std::vector<void*> records;
    for (int i = 0; i < 600; ++i) records.push_back(mpAlloc(pool));
    for (void* r : records) mpFree(pool, r);
    mpCompactPools();
    EXPECT_EQ(chunksOf(pool, 300), 2u);
    mpDestroy(pool);
}

// Three ways a queued pool can change before the pass reaches it: emptied, destroyed, or stripped
// of its chunks. None may leave the pass working on stale data.
TEST(MemoryPoolCompaction, EmptiedOrDestroyedPoolsLeaveTheQueue) {
    mpCompactPools();
    {
        CompactFixture f;
        f.freeFirst(0, 500);
        mpFreeAll(f.pool);   // out of the queue: the pass leaves the chunks alone
        mpCompactPools();
        EXPECT_EQ(chunksOf(f.pool, kCompactPerChunk), kCompactChunks);
    }
    {
        // On the heap, so that the pool can be destroyed between queueing and the pass.
        auto* f = new CompactFixture;
        f->freeFirst(0, 500);
        delete f;            // destroyed while queued
        mpCompactPools();    // must not touch it (the sanitizer would see it)
    }
    {
        CompactFixture f;
        f.freeFirst(0, 500);
        mpFreeAllocatedMemory(f.pool);   // stays queued; the pass finds no chunks
        mpCompactPools();
        EXPECT_EQ(mpGetAllocatedChunkMemory(f.pool), 0u);
        // Going through the pass without chunks must leave the pool able to grow again.
        EXPECT_NE(mpAlloc(f.pool), nullptr);
    }
}

// ---- Free-list check ----

struct Corruption {
    const char* what;
    // A freed record is handled as an array of pointers: word 0 is the tag and word 1 the next
    // record in the list. Each case overwrites one of them.
    void (*damage)(void** head, void** second);   // the two most recently freed records
    const char* message;                           // after "name:file"
};

// Static storage, so its address can never lie in a pool chunk, which makes it a bad next pointer.
long g_outside[4];

// Each case breaks the list b, a, then the two unused records of the chunk in a different way. A
// head that points to itself never ends; a cut after a leaves only 2 of the 4 free records
// reachable. The check must return 0 and print a line that begins with the pool's name and file.
TEST(MemoryPoolCheck, CorruptFreeListsAreReportedAfterRetries) {
    const Corruption cases[] = {
        {"sound", [](void**, void**) {}, nullptr},
        {"freed twice", [](void** head, void**) { head[1] = head; },
         "Freelist has either a loop or too many entries.\n"},
        {"tag overwritten", [](void** head, void**) { head[0] = nullptr; },
         " Freelist has a corrupt entry at 0x"},
        {"next outside the pool", [](void** head, void**) { head[1] = g_outside; },
         "Freelist has a corrupt entry (bad next pointer) at 0x"},
        {"list cut short", [](void**, void** second) { second[1] = nullptr; },
         "Pool has too many elements in its freelist. 2\n"},
    };
    for (const Corruption& c : cases) {
        MemoryPool* pool = makePool("checked", 16, 4);
        void* a = mpAlloc(pool);
        void* b = mpAlloc(pool);
        mpFree(pool, a);
        // b is freed last and so becomes the head, which is why it is the first argument of damage
        // below.
        mpFree(pool, b);
        c.damage(static_cast<void**>(b), static_cast<void**>(a));
        // The capture wraps the check alone, so the sound case can demand that nothing is printed.
        testing::internal::CaptureStdout();
        int valid = mpVerifyFreelist(pool);
        std::string out = testing::internal::GetCapturedStdout();
        // A null message marks the case where the list is left intact.
        if (!c.message) {
            EXPECT_EQ(valid, 1) << c.what;
            EXPECT_EQ(out, "") << c.what;
        } else {
            EXPECT_EQ(valid, 0) << c.what;
            std::string prefix = std::string("checked:") + __FILE__;
            EXPECT_EQ(out.compare(0, prefix.size(), prefix), 0) << c.what << ": " << out;
            EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
        }
        mpDestroy(pool);
    }
}

// The check over all pools must both return 0 and name the pool at fault. Once that pool is
// destroyed the result must be 1 again, which also requires every other pool in the process to
// have a sound list at that moment.
TEST(MemoryPoolCheck, AllFreelistsNameTheCorruptPool) {
    MemoryPool* pool = makePool("corruptOne", 16, 4);
    void* a = mpAlloc(pool);
    mpFree(pool, a);
    // Clears the tag word, the same damage as in the "tag overwritten" case.
    static_cast<void**>(a)[0] = nullptr;
    testing::internal::CaptureStdout();
    int valid = mpVerifyAllFreelists();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(valid, 0);
    EXPECT_NE(out.find("MemPool corruptOne has corrupt freelist.\n"), std::string::npos) << out;
    mpDestroy(pool);
    EXPECT_EQ(mpVerifyAllFreelists(), 1);
}

TEST(MemoryPoolCheck, SelfTestPrintsItsSteps) {
    testing::internal::CaptureStdout();
    testMemoryPool();
    std::string out = testing::internal::GetCapturedStdout();
    // The check's own report of the loop comes between the last two lines.
    std::string loopReport = "Freelist has either a loop or too many entries.\n";
    // The check's report starts with the pool's name and source file. It is cut out from that
    // prefix up to the end of the loop message, so that the remaining steps can be compared word
    // for word.
    size_t report = out.find("testMemoryPool:");
    ASSERT_NE(report, std::string::npos) << out;
    size_t reportEnd = out.find(loopReport, report);
    ASSERT_NE(reportEnd, std::string::npos) << out;
    out.erase(report, reportEnd + loopReport.size() - report);
    EXPECT_EQ(out,
              "MemoryPool created\n"
              "Validating memory pool\n"
              "The memory pool is valid\n"
              "\nMemory allocated\n"
              "Validating memory pool\n"
              "The memory pool is valid\n"
              "\nMemory freed\n"
              "Validating memory pool\n"
              "The memory pool is valid\n"
              "\nMemory freed again\n"
              "Validating memory pool\n"
              "The memory pool has been corrupted\n");
    // The self-test has to remove its pool from the registry even though it ends with a corrupt
    // list.
    EXPECT_EQ(findPool("testMemoryPool"), nullptr);
}

// A pool that was created but not initialised has no record size, so mpAlloc ends the process with
// code 255 and names the pool. That happens in a child process, so the parent's pool is still
// there to be destroyed.
TEST(MemoryPoolCheck, AllocatingBeforeInitStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MemoryPool* pool = createMemoryPool("sizeless", __FILE__, __LINE__);
    EXPECT_EXIT(mpAlloc(pool), testing::ExitedWithCode(255), "sizeless used before initMemoryPool");
    mpDestroy(pool);
}

#ifndef NDEBUG
// Compiled only when NDEBUG is not defined. b was freed last and heads the list, so the first
// check covers a record further down and the second the head itself, through mpFreeQuick. Both
// stops occur in child processes and leave the parent's list as it was.
TEST(MemoryPoolCheck, DebugBuildsStopOnADoubleFree) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MemoryPool* pool = makePool("twice", 16, 4);
    void* a = mpAlloc(pool);
    void* b = mpAlloc(pool);
    mpFree(pool, a);
    mpFree(pool, b);
    EXPECT_EXIT(mpFree(pool, a), testing::ExitedWithCode(255), "twice: record at .* freed twice");
    EXPECT_EXIT(mpFreeQuick(pool, b), testing::ExitedWithCode(255), "freed twice");
    // A live record whose first field happens to hold its own address is not a double free.
    auto** live = static_cast<void**>(mpAlloc(pool));
    // Makes a live record look freed in its first word, so that word alone cannot decide whether a
    // free is a double one.
    live[0] = live;
    mpFree(pool, live);
    EXPECT_TRUE(mpVerifyFreelist(pool));
    mpDestroy(pool);
}
#endif

// ---- Visiting allocated records ----

// A stand-in for the world reset: holders own texture bindings from a pool of their own.
struct Binding {
    int id;
};
// bind is null for a holder without a binding; the pool's zeroing mode provides that null when the
// record is allocated.
struct Holder {
    Binding* bind;
    int id;
};
// The visiting callback receives nothing but the record, so the bindings' pool and the list of
// visited ids have to be globals.
MemoryPool* g_bindings;
std::vector<int> g_visited;
Holder g_outsider;

void destroyBinding(Binding* bind) {
    if (bind) mpFree(g_bindings, bind);
}

// Runs during the visit and frees into the bindings' pool, not into the pool being visited. The
// pointer is cleared after the free, so resetting the same holder again would not free its binding
// twice.
void resetHolder(void* record) {
    auto* holder = static_cast<Holder*>(record);
    g_visited.push_back(holder->id);
    if (holder->bind) {
        destroyBinding(holder->bind);
        holder->bind = nullptr;
    }
}

// The visit must skip free records wherever they lie. With 40 holders, 10 are freed and 30
// visited; two chunks of 32 leave 24 unused records, so the free list has 34 entries. With 600
// holders, 150 are freed and 19 chunks leave 8 unused, so it has 158.
TEST(MemoryPoolVisit, EveryAllocatedRecordOnceInAddressOrder) {
    // 40 records stay on the stack copy of the free list, 600 need the heap copy.
    for (int count : {40, 600}) {
        g_bindings = makePool("Binding", sizeof(Binding), 16);
        MemoryPool* holders = makePool("Holder", sizeof(Holder), 32);
        std::vector<Holder*> all;
        for (int i = 0; i < count; ++i) {
            auto* h = static_cast<Holder*>(mpAlloc(holders));
            h->id = i;
            // Holders whose index divides by 3 get no binding, so the callback meets both kinds.
            if (i % 3) h->bind = static_cast<Binding*>(mpAlloc(g_bindings));
            all.push_back(h);
        }
        std::vector<Holder*> kept;
        for (int i = 0; i < count; ++i) {
            if (i % 4 == 1) {
                // The binding goes first: freeing the holder overwrites its first words, where the
                // pointer is kept. The visit will not reach this holder, so nothing else would
                // return its binding.
                destroyBinding(all[size_t(i)]->bind);
                mpFree(holders, all[size_t(i)]);
            } else {
                kept.push_back(all[size_t(i)]);
            }
        }
        // std::less gives a total order over pointers even across separate chunks, which the plain
        // < operator does not promise.
        std::sort(kept.begin(), kept.end(), std::less<Holder*>());
        std::vector<int> expected;
        for (Holder* h : kept) expected.push_back(h->id);
        // A record that never came from the pool, freed into it, must not hide the free
        // records after it (static data lies below the heap, so it sorts first).
        g_outsider = Holder{nullptr, -1};
        mpFreeQuick(holders, &g_outsider);

        g_visited.clear();
        mpForEachAllocated(holders, resetHolder);
        EXPECT_EQ(g_visited, expected) << count;
        // Zero only if the visit released the bindings of all kept holders, the freed ones having
        // been dealt with above.
        EXPECT_EQ(mpGetAllocatedCount(g_bindings), 0) << count;
        // Rebuilds the list from the pool's own chunks, which drops the outsider and sets right
        // the count its free had changed.
        mpFreeAll(holders);
        EXPECT_EQ(mpGetAllocatedCount(holders), 0);
        EXPECT_TRUE(mpVerifyFreelist(holders));
        mpDestroy(holders);
        mpDestroy(g_bindings);
    }
    MemoryPool* empty = makePool("emptyVisit", 16, 4);
    mpForEachAllocated(empty, resetHolder);   // no chunks: nothing
    mpDestroy(empty);
}

// ---- Memory monitor hook ----

long long g_hookBytes;
int g_hookCalls;

// The hook hears of chunks, not of records. Nine allocations at four to a chunk take 3 chunks, and
// destroying the pool gives the same 3 back, so there are 6 calls and the bytes return to 0. The
// bytes include the slack: on a 64-bit build 4 * 16 + 24 = 88 a chunk.
TEST(MemoryPoolMonitor, ChunksAreReportedToTheInstalledHook) {
    g_hookCalls = 0;
    g_hookBytes = 0;
    mpSetMonitorHook([](MemoryPool*, int operation, size_t bytes) {
        ++g_hookCalls;
        g_hookBytes += operation == kMemPoolChunkAllocated ? (long long)bytes : -(long long)bytes;
    });
    MemoryPool* pool = makePool("monitored", 16, 4);
    size_t chunkBytes = 4 * mpStructSize(pool) + kMemoryPoolChunkSlack;
    for (int i = 0; i < 9; ++i) mpAlloc(pool);
    EXPECT_EQ(g_hookCalls, 3);
    EXPECT_EQ(g_hookBytes, (long long)(3 * chunkBytes));
    mpDestroy(pool);
    EXPECT_EQ(g_hookCalls, 6);
    EXPECT_EQ(g_hookBytes, 0);
    // The hook is shared by all pools, so it is removed here; the count staying at 6 proves that a
    // pool works without one.
    mpSetMonitorHook(nullptr);
    MemoryPool* quiet = makePool("unmonitored", 16, 4);
    mpAlloc(quiet);
    mpDestroy(quiet);
    EXPECT_EQ(g_hookCalls, 6);
}

}  // namespace
