// Old-style arrays, the int max-heap, the pair view, table end rows and file lists.
#include "core/arrayold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/mempool.h"
#include "file/file.h"
#include "platform/fs.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

namespace {

// Exercises pointer arrays and the structures built on them, using small integers stored directly
// in the pointer slots. word and value convert between the two, so 0 stands for a null slot, or
// hole. make builds an array by pushing and items reads it back as numbers, which lets a test
// compare whole contents at once. The heap and pair tests reuse the same array type, while the
// table and file list tests stand on their own. Arrays declared as locals release only their slots
// with arrayOldFreeItems; those from arrayOldCreate are destroyed instead.
void* word(intptr_t v) { return reinterpret_cast<void*>(v); }
intptr_t value(void* w) { return reinterpret_cast<intptr_t>(w); }

// By default reads exactly count slots, holes included, which come out as 0.
std::vector<intptr_t> items(const ArrayOld* a, int upTo = -1) {
    std::vector<intptr_t> out;
    for (int i = 0; i < (upTo < 0 ? a->count : upTo); ++i) out.push_back(value(a->items[i]));
    return out;
}

// Pushes the values one at a time, so a 0 is stored as a counted hole and three values leave a
// capacity of 4. The returned record owns its slots, and the caller must free them.
ArrayOld make(std::initializer_list<intptr_t> values) {
    ArrayOld a{};
    for (intptr_t v : values) arrayOldPush(&a, word(v));
    return a;
}

// No slots exist until the first push. Four pushes fill the first block, and the fifth doubles it
// to 8; slots 5 to 7 must then be null, not leftover heap contents.
TEST(ArrayOld, PushStartsAtFourSlotsAndDoublesWithZeroedSlots) {
    ArrayOld* a = arrayOldCreate();
    EXPECT_EQ(a->count, 0);
    EXPECT_EQ(a->items, nullptr);
    for (intptr_t v = 1; v <= 4; ++v) EXPECT_EQ(arrayOldPush(a, word(v)), word(v));
    EXPECT_EQ(a->capacity, 4);
    EXPECT_TRUE(arrayOldIsFull(a));
    arrayOldPush(a, word(5));
    EXPECT_EQ(a->capacity, 8);
    for (int i = 5; i < 8; ++i) EXPECT_EQ(a->items[i], nullptr) << i;
    EXPECT_EQ(arrayOldTail(a), word(5));
    EXPECT_EQ(arrayOldFind(a, word(3)), 2);
    EXPECT_EQ(arrayOldFind(a, word(9)), -1);

    // Records come from the pool "Array" and go back to it.
    struct Find { MemoryPool* pool; } find{nullptr};
    // The callback captures nothing, so the pool it finds is handed back through the data pointer.
    mpForEachMemoryPool(
        [](MemoryPool* p, void* d) {
            if (std::string(mpGetName(p)) == "Array") static_cast<Find*>(d)->pool = p;
        },
        &find);
    ASSERT_NE(find.pool, nullptr);
    int before = mpGetAllocatedCount(find.pool);
    arrayOldDestroy(a);
    EXPECT_EQ(mpGetAllocatedCount(find.pool), before - 1);
    arrayOldDestroy(nullptr);
}

TEST(ArrayOld, PopSetAndCapacity) {
    // A record of all zeros is a valid empty array, so no create call is needed and pop and tail
    // return null.
    ArrayOld a{};
    EXPECT_EQ(arrayOldPop(&a), nullptr);
    EXPECT_EQ(arrayOldTail(&a), nullptr);
    arrayOldInit(&a, 3);
    EXPECT_EQ(a.capacity, 3);
    // Setting a slot past count but within capacity raises count to index + 1: here from 0 to 3,
    // with slots 0 and 1 counted as holes.
    arrayOldSet(&a, 2, word(7));
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(items(&a), (std::vector<intptr_t>{0, 0, 7}));
    arrayOldSet(&a, 3, word(8));   // beyond the capacity: nothing
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(arrayOldPop(&a), word(7));
    EXPECT_EQ(a.items[2], nullptr);   // the popped slot is zeroed
    arrayOldSetCapacity(&a, 1);       // never below count
    // After the pop two items are left, so a request for 1 gives 2.
    EXPECT_EQ(a.capacity, 2);
    arrayOldSetCapacity(&a, 6);
    EXPECT_EQ(a.capacity, 6);
    for (int i = 2; i < 6; ++i) EXPECT_EQ(a.items[i], nullptr);
    arrayOldFreeItems(&a);
    EXPECT_EQ(a.items, nullptr);
    EXPECT_EQ(a.capacity, 0);
}

// Tracks one array through each edit. Insert shifts later items up and keeps their order, as does
// remove in the other direction.
TEST(ArrayOld, InsertRemoveAndHoles) {
    ArrayOld a = make({1, 2, 3});
    arrayOldInsert(&a, 0, word(9));
    EXPECT_EQ(items(&a), (std::vector<intptr_t>{9, 1, 2, 3}));
    arrayOldInsert(&a, 4, word(8));   // at the end: a plain push
    arrayOldInsert(&a, 2, word(7));
    EXPECT_EQ(items(&a), (std::vector<intptr_t>{9, 1, 7, 2, 3, 8}));
    arrayOldRemove(&a, 0);
    EXPECT_EQ(items(&a), (std::vector<intptr_t>{1, 7, 2, 3, 8}));
    EXPECT_EQ(a.items[5], word(8));   // the vacated slot keeps its word
    // The last item, 8, moves into slot 1 over the 7, and its old slot is zeroed. That avoids
    // shifting but changes the order, and unlike arrayOldRemove it leaves no stale word behind.
    arrayOldRemoveFast(&a, 1);
    EXPECT_EQ(items(&a), (std::vector<intptr_t>{1, 8, 2, 3}));
    EXPECT_EQ(a.items[4], nullptr);
    // Index 4 equals count and -1 is below the start; both calls must leave the array as it is.
    arrayOldRemove(&a, 4);
    arrayOldRemoveFast(&a, -1);
    EXPECT_EQ(a.count, 4);

    a.items[1] = nullptr;
    // The hole in slot 1 takes the 5 and count stays 4. The next call finds no hole, so 6 is
    // appended and count becomes 5.
    arrayOldPushIntoHole(&a, word(5));
    EXPECT_EQ(items(&a), (std::vector<intptr_t>{1, 5, 2, 3}));
    arrayOldPushIntoHole(&a, word(6));
    EXPECT_EQ(items(&a), (std::vector<intptr_t>{1, 5, 2, 3, 6}));
    arrayOldReverse(&a);
    EXPECT_EQ(items(&a), (std::vector<intptr_t>{6, 3, 2, 5, 1}));
    arrayOldFreeItems(&a);
}

// In {1, 0, 2, 0, 3} the fast version fills the hole in slot 1 with the 3 from the end and drops
// the other hole, giving {1, 3, 2}. The plain version closes the gaps in order. Arrays made only
// of holes end up empty.
TEST(ArrayOld, CompactKeepsOrderCompactFastFillsFromTheBack) {
    struct Case {
        std::initializer_list<intptr_t> start;
        std::vector<intptr_t> compact, compactFast;
    };
    const Case cases[] = {
        {{1, 0, 2, 0, 3}, {1, 2, 3}, {1, 3, 2}},
        {{0, 0, 4}, {4}, {4}},
        {{5, 6, 0, 0}, {5, 6}, {5, 6}},
        {{0, 0}, {}, {}},
        {{7}, {7}, {7}},
    };
    for (const Case& c : cases) {
        ArrayOld a = make(c.start);
        ArrayOld b = make(c.start);
        arrayOldCompact(&a);
        arrayOldCompactFast(&b);
        EXPECT_EQ(items(&a), c.compact);
        EXPECT_EQ(items(&b), c.compactFast);
        arrayOldFreeItems(&a);
        arrayOldFreeItems(&b);
    }
}

TEST(ArrayOld, CopySwapCursorsAndForEach) {
    ArrayOld src = make({1, 0, 3});
    ArrayOld dst{};
    arrayOldCopy(&dst, &src, nullptr);
    EXPECT_EQ(items(&dst), items(&src));
    // The copy is sized to the source's count of 3, not to its capacity of 4.
    EXPECT_EQ(dst.capacity, 3);
    // With a callback, each copied slot is written by it. The second copy also replaces what dst
    // already held instead of adding to it.
    arrayOldCopy(&dst, &src, [](void* const* from, void** to) {
        *to = word(value(*from) * 10);
    });
    EXPECT_EQ(items(&dst), (std::vector<intptr_t>{10, 0, 30}));

    std::vector<intptr_t> seen;
    // The call itself moves the cursor, so the loop has no step. Going forward starts at -1 and
    // going back starts at count, one place outside either end. Both directions skip the hole in
    // slot 1.
    for (int cursor = -1; void** at = arrayOldNextItem(&cursor, &src);) seen.push_back(value(*at));
    EXPECT_EQ(seen, (std::vector<intptr_t>{1, 3}));
    seen.clear();
    for (int cursor = src.count; void** at = arrayOldPrevItem(&cursor, &src);)
        seen.push_back(value(*at));
    EXPECT_EQ(seen, (std::vector<intptr_t>{3, 1}));
    int cursor = -1;
    ASSERT_NE(arrayOldNextEmpty(&cursor, &src), nullptr);
    EXPECT_EQ(cursor, 1);
    EXPECT_EQ(arrayOldNextEmpty(&cursor, &src), nullptr);
    // Without a cursor the calls give the first and the last item.
    EXPECT_EQ(*arrayOldNextItem(nullptr, &src), word(1));
    EXPECT_EQ(*arrayOldPrevItem(nullptr, &src), word(3));

    intptr_t sum = 0;
    arrayOldForEach(&src, [](void* item, void* d) { *static_cast<intptr_t*>(d) += value(item); },
                    &sum);
    EXPECT_EQ(sum, 4);

    // The two records exchange contents, so each still owns one block and freeing both afterwards
    // releases each block once.
    arrayOldSwap(&src, &dst);
    EXPECT_EQ(value(src.items[0]), 10);
    EXPECT_EQ(value(dst.items[0]), 1);
    arrayOldFreeItems(&src);
    arrayOldFreeItems(&dst);
}

// Kept outside the test because the destroyer is passed as a plain function and cannot capture a
// local counter.
int g_destroyed;

TEST(ArrayOld, ClearVariantsDestroyTheItems) {
    g_destroyed = 0;
    auto destroy = [](void* item) {
        ++g_destroyed;
        std::free(item);
    };
    ArrayOld a{};
    arrayOldPush(&a, std::malloc(4));
    arrayOldPush(&a, nullptr);
    arrayOldPush(&a, std::malloc(4));
    arrayOldClearEx(&a, destroy);
    // Three slots were in use but one was null, and the destroyer is not called for a null item.
    EXPECT_EQ(g_destroyed, 2);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.items[0], nullptr);
    arrayOldPush(&a, std::malloc(4));
    arrayOldClearAndFree(&a, nullptr);   // free() for the items
    EXPECT_EQ(a.items, nullptr);
    // A null array is accepted and does nothing. The counter therefore still stands at 2, and the
    // destroy below brings it to 3.
    arrayOldClearEx(nullptr, destroy);

    ArrayOld* owned = arrayOldCreate();
    arrayOldPush(owned, std::malloc(4));
    arrayOldDestroyEx(owned, destroy);
    EXPECT_EQ(g_destroyed, 3);
}

// Slot 0 holds the placeholder 999, and the heap proper starts at slot 1, with the children of
// slot i at 2i and 2i + 1. The inserted 11 enters at slot 11 and climbs past 5, 9 and 10 to the
// top. Extraction moves the last item, 5, to the top and lets it sink below 10 and 9, which
// restores the earlier layout.
TEST(ArrayOldHeap, SelfTestPrintsEachStep) {
    testing::internal::CaptureStdout();
    heapTest();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "Before heapifying, the array looks like: 999 1 2 3 4 5 6 7 8 9 10 \n"
              "After heapifying, the array looks like: 999 10 9 7 8 5 6 3 1 4 2 \n"
              "After insertion, the array looks like: 999 11 10 7 8 9 6 3 1 4 2 5 \n"
              "After extraction, the array looks like: 999 10 9 7 8 5 6 3 1 4 2 \n");
}

// The fixed seed gives the same run each time. An empty heap returns 0, which is also a possible
// value here, so a caller must tell the two apart by count.
TEST(ArrayOldHeap, ExtractsInDescendingOrder) {
    std::mt19937 random(7);
    ArrayOld heap{};
    EXPECT_EQ(heapExtractMax(&heap), 0);
    std::vector<int> values;
    for (int i = 0; i < 200; ++i) {
        int v = int(random() % 50) - 25;   // duplicates and negatives
        values.push_back(v);
        heapInsert(&heap, v);
    }
    std::sort(values.rbegin(), values.rend());
    for (int v : values) EXPECT_EQ(heapExtractMax(&heap), v);
    EXPECT_EQ(heapExtractMax(&heap), 0);
    EXPECT_EQ(heap.count, 1);   // only the placeholder is left

    // Subtracting these operands would overflow an int, so the sign has to come from comparing
    // them.
    EXPECT_EQ(intCompareSign(INT32_MIN, 1), -1);
    EXPECT_EQ(intCompareSign(3, 3), 0);
    EXPECT_EQ(intCompareSign(INT32_MAX, -1), 1);
    arrayOldFreeItems(&heap);
}

// The first array has two items, so index 2 is item 0 of the second. Count is 2 + 1 and capacity 4
// + 4. Indexes past the end or below zero give null.
TEST(ArrayOldPair, IndexesRunThroughBothArrays) {
    ArrayOld first = make({1, 2});
    ArrayOld second = make({3});
    ArrayPair pair;
    arrayPairInit(&pair);
    EXPECT_EQ(arrayPairGet(&pair, 0), nullptr);
    arrayPairAdd(&pair, &first);
    arrayPairAdd(&pair, &second);
    EXPECT_EQ(pair.count, 3);
    EXPECT_EQ(pair.capacity, 8);
    const intptr_t expected[] = {1, 2, 3, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(value(arrayPairGet(&pair, i)), expected[i]) << i;
    EXPECT_EQ(arrayPairGet(&pair, -1), nullptr);
    arrayOldFreeItems(&first);
    arrayOldFreeItems(&second);
}

TEST(ArrayOldTable, EndRowIsTheFirstWithoutNameAndNumber) {
    struct Row {
        const char* name;
        uintptr_t number;
        void* rest[kTableRowWords - 2];
    };
    // The search steps through the table in rows of kTableRowWords words, so a test row of another
    // size would be read from the wrong place.
    static_assert(sizeof(Row) == kTableRowWords * sizeof(void*));
    static const char kEnd[] = "";
    const Row table[] = {
        {"first", 1, {}},
        {nullptr, 5, {}},   // no name but a number: not the end
        {"", 0, {}},        // the end row, whose name is ""
        {nullptr, 0, {}},
    };
    // The result is the end row's name, not the row itself. It can be "" or null, so a null result
    // does not mean that no end was found.
    EXPECT_STREQ(tableFindEndRow(table), "");
    const Row other[] = {{"a", 0, {}}, {kEnd, 0, {}}};
    EXPECT_EQ(tableFindEndRow(other), kEnd);
    const Row nulls[] = {{nullptr, 0, {}}};
    EXPECT_EQ(tableFindEndRow(nulls), nullptr);
}

void addSorted(FileList* list, const char* path, int time) { fileListAddSorted(path, list, time); }

// Letters compare as lower case: '_' comes before 'a', so _base precedes Alpha, though it would
// follow a capital 'A'.
TEST(FileList, SortedWithoutRegardToCaseAndFoundWithEitherSlash) {
    FileList list = nullptr;
    EXPECT_EQ(fileListCreate(&list), list);
    EXPECT_EQ(eaCapacity(&list), 1);
    for (const char* p : {"defs/powers.def", "Defs/Alpha.def", "menu/main.txt", "defs/_base.def"})
        addSorted(&list, p, 100);
    // Adding a known path changes nothing: the size stays 4, and the lookups below still find time
    // 100.
    addSorted(&list, "DEFS/POWERS.DEF", 200);   // the same path in other letters
    ASSERT_EQ(fileListSize(&list), 4);
    EXPECT_STREQ(list[0]->path, "defs/_base.def");
    EXPECT_STREQ(list[1]->path, "Defs/Alpha.def");
    EXPECT_STREQ(list[3]->path, "menu/main.txt");

    int found = -1;
    // For a missing path the index is where it would be inserted: beta belongs after Alpha, at 2,
    // and zzz after everything, at 4. Only the found flag tells a match from a gap.
    EXPECT_EQ(fileListFindIndex(&list, "defs/beta.def", &found), 2);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(fileListFindIndex(&list, "zzz", &found), 4);
    EXPECT_EQ(found, 0);

    struct Case { const char* query; const char* path; };
    const Case cases[] = {
        {"Defs\\Powers.def", "defs/powers.def"},
        {"defs//alpha.DEF", "Defs/Alpha.def"},
        {"menu\\\\main.txt", "menu/main.txt"},
        {"defs/missing.def", nullptr},
        {"//defs/powers.def", nullptr},   // a leading double slash stays
    };
    for (const Case& c : cases) {
        FileListEntry* e = fileListFind(&list, c.query);
        if (!c.path) {
            EXPECT_EQ(e, nullptr) << c.query;
        } else {
            ASSERT_NE(e, nullptr) << c.query;
            EXPECT_STREQ(e->path, c.path);
            EXPECT_EQ(e->time, 100);
        }
    }
    std::string longPath(400, 'a');
    EXPECT_EQ(fileListFind(&list, longPath.c_str()), nullptr);   // cut to 260, not overrun
    fileListDestroy(&list);
    EXPECT_EQ(list, nullptr);
}

TEST(FileList, AddedPathsLoseTheDataFolderAndTakeTheFileTime) {
    vtrtest::TempDir game;
    game.write("data/defs/a.def", "a");
    fsSetTimes(game.file("data/defs/a.def").c_str(), 123456, 123456);
    vtrtest::ScopedCwd cwd(game.path());
    fileResetForTests();
    FileList list = nullptr;
    fileListCreate(&list);
    // A time of 0 means the file's own time is looked up. The leading "./", the data folder in any
    // case and the backslashes are normalised away, so the second call names the same entry and
    // its time of 5 is dropped.
    fileListAddSorted("./DATA\\defs\\a.def", &list, 0);
    fileListAddSorted("defs/A.def", &list, 5);
    ASSERT_EQ(fileListSize(&list), 1);
    EXPECT_STREQ(list[0]->path, "defs/a.def");
    EXPECT_EQ(list[0]->time, 123456);
    fileListDestroy(&list);
    fileResetForTests();
}

}  // namespace
