// Growable arrays: growth, the edge cases of every operation family, the sorted-int set passes
// and the string helpers.
#include "core/earray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The arrays hold pointers, so most checks compare addresses and the id only tells which element a
// slot points at. eaDestroy gives back the slots and leaves the Items alone, which is why stack
// Items can be used; they must outlive the array that points at them.
struct Item {
    int id;
};

// Copies an int array into a vector so that size and values are checked in one comparison. A NULL
// array gives an empty vector, because eaSize answers 0 for it and the range has no elements.
std::vector<int> contents(int* array) {
    return std::vector<int>(array, array + eaSize(&array));
}

// Reserves room for the whole list first, so the pushes need no growth. The caller owns the result
// and must pass it to eaiDestroy.
int* makeInts(std::initializer_list<int> values) {
    int* a = nullptr;
    eaiCreateWithCapacity(&a, int(values.size()));
    for (int v : values) eaiPush(&a, v);
    return a;
}

TEST(EArrayLayout, HeaderAndSlotsScaleWithThePointerSize) {
    // Pointer slots keep their natural alignment behind a padded header; ints stay 32-bit.
    EXPECT_EQ(sizeof(EArrayHeader), 12u);
    // With 8-byte pointers the 12-byte header is padded to 16, the next multiple of 8. Without the
    // padding the first slot would start at offset 12 and be misaligned.
    EXPECT_EQ(kEArrayHeaderBytes<void*>, sizeof(void*) == 8 ? 16u : 12u);
    EXPECT_EQ(kEArrayHeaderBytes<int>, 12u);
    EXPECT_EQ(kEArrayHeaderBytes<float>, 12u);

    Item** items = nullptr;
    Item a{1};
    eaPush(&items, &a);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(items) % alignof(void*), 0u);
    // The usage counts the header and the reserved slots. One push reserves one slot, so a 64-bit
    // build reports 8 + 16 = 24 bytes.
    EXPECT_EQ(eaMemUsage(&items), sizeof(void*) + kEArrayHeaderBytes<void*>);
    eaDestroy(&items);
    EXPECT_EQ(items, nullptr);

    int* ints = nullptr;
    eaiPush(&ints, 7);
    eaiPush(&ints, 8);
    EXPECT_EQ(eaiMemUsage(&ints), 2 * sizeof(int) + 12u);
    eaiDestroy(&ints);
    // Destroying resets the handle to NULL, and a NULL handle uses no memory at all, not even a
    // header.
    EXPECT_EQ(eaMemUsage(&ints), 0u);
}

TEST(EArrayGrowth, PushDoublesFromOneSlot) {
    Item** items = nullptr;
    Item e[5] = {{0}, {1}, {2}, {3}, {4}};
    // A push grows the array only when it is full: the fourth push fills capacity 4 without
    // growing, and the fifth doubles it to 8.
    const int expectedCapacity[] = {1, 2, 4, 4, 8};
    for (int i = 0; i < 5; ++i) {
        // A push returns the index of the new element, which equals the size before the push.
        EXPECT_EQ(eaPush(&items, &e[i]), i);
        EXPECT_EQ(eaCapacity(&items), expectedCapacity[i]) << "after push " << i;
    }
    EXPECT_EQ(eaSize(&items), 5);
    EXPECT_EQ(items[3], &e[3]);
    eaDestroy(&items);

    void** made = nullptr;
    // A requested capacity of 0 is raised to one slot, so the handle is non-NULL while the size is
    // still 0.
    eaCreateWithCapacity(&made, 0);
    EXPECT_EQ(eaCapacity(&made), 1);
    EXPECT_EQ(eaSize(&made), 0);
    eaDestroy(&made);
}

TEST(EArrayGrowth, SetGrowsToTwiceTheCapacityOrTheIndex) {
    // A startCapacity of 0 leaves the handle NULL. The expected capacity after growth is the
    // larger of twice the old one and index + 1: from 4, index 4 gives max(8, 5) = 8 and index 20
    // gives max(8, 21) = 21.
    struct Case { int startCapacity; int startSize; int index; int size; int capacity; };
    const Case cases[] = {
        {0, 0, 5, 6, 6},    // NULL handle: created, then grown to index + 1
        {0, 0, 0, 1, 1},
        {0, 0, 1, 2, 2},
        {4, 2, 4, 5, 8},    // doubling is enough
        {4, 2, 20, 21, 21}, // the index is larger
        {4, 3, 1, 3, 4},    // inside the size: no growth, size kept
    };
    // The slots in use get a non-NULL pointer, so a NULL found later can only come from eaSet
    // filling the gap.
    Item marker{42};
    for (const Case& c : cases) {
        Item** items = nullptr;
        if (c.startCapacity) {
            eaCreateWithCapacity(&items, c.startCapacity);
            for (int i = 0; i < c.startSize; ++i) eaPush(&items, &marker);
        }
        Item p{9};
        eaSet(&items, &p, c.index);
        EXPECT_EQ(eaSize(&items), c.size) << "index " << c.index;
        EXPECT_EQ(eaCapacity(&items), c.capacity) << "index " << c.index;
        EXPECT_EQ(items[c.index], &p);
        // Slots skipped between the old size and the index must read as NULL. With size 2 and
        // index 4 these are slots 2 and 3; for an index inside the size the loop does not run.
        for (int i = c.startSize; i < c.index; ++i) EXPECT_EQ(items[i], nullptr) << i;
        eaDestroy(&items);
    }
    Item** none = nullptr;
    // A negative index is ignored before anything is allocated, so the handle stays NULL.
    eaSet(&none, &marker, -1);
    EXPECT_EQ(none, nullptr);
}

TEST(EArrayGrowth, SetSizeGrowsExactlyAndNeverFrees) {
    Item** items = nullptr;
    eaSetSize(&items, 3);
    EXPECT_EQ(eaSize(&items), 3);
    EXPECT_EQ(eaCapacity(&items), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i], nullptr);

    Item a{1}, b{2};
    items[0] = &a;
    // Slot 2 is filled so that a stale pointer lies beyond the size after the shrink to 1. The
    // later growth has to wipe it, or &b would reappear as a live element.
    items[2] = &b;
    eaSetSize(&items, 1);   // smaller: capacity and the dropped pointers stay
    EXPECT_EQ(eaSize(&items), 1);
    EXPECT_EQ(eaCapacity(&items), 3);
    EXPECT_EQ(items[2], &b);
    eaSetSize(&items, 7);   // larger: the slots from the old size on are zeroed
    EXPECT_EQ(eaCapacity(&items), 7);
    EXPECT_EQ(items[0], &a);
    for (int i = 1; i < 7; ++i) EXPECT_EQ(items[i], nullptr) << i;

    // Unlike eaSetSize, eaRealloc sets the capacity itself, so going from 7 slots to 2 also cuts
    // the size to 2.
    eaRealloc(&items, 2);   // shrinks the block and the size
    EXPECT_EQ(eaCapacity(&items), 2);
    EXPECT_EQ(eaSize(&items), 2);
    // The capacity has a floor of one slot, but the size follows the request down to 0.
    eaRealloc(&items, 0);
    EXPECT_EQ(eaCapacity(&items), 1);
    EXPECT_EQ(eaSize(&items), 0);
    eaDestroy(&items);
}

TEST(EArrayAccess, OutOfRangeAndEmptyAnswerNothing) {
    Item** items = nullptr;
    EXPECT_EQ(eaGet(&items, 0), nullptr);
    EXPECT_EQ(eaTail(&items), nullptr);
    EXPECT_EQ(eaPop(&items), nullptr);
    EXPECT_EQ(eaSize(&items), 0);
    EXPECT_EQ(eaCapacity(&items), 0);

    Item a{1}, b{2};
    eaPush(&items, &a);
    eaPush(&items, &b);
    EXPECT_EQ(eaGet(&items, -1), nullptr);
    EXPECT_EQ(eaGet(&items, 2), nullptr);
    EXPECT_EQ(eaGet(&items, 1), &b);
    EXPECT_EQ(eaTail(&items), &b);
    // The array is passed by itself and not through its handle, and only indices below the size
    // are accepted. Index 2 equals the size here, so nothing is written.
    EXPECT_FALSE(eaSetValue(items, 2, &a));
    EXPECT_TRUE(eaSetValue(items, 1, &a));
    // Slot 1 was just overwritten with &a, so both pops return &a. The third finds an array that
    // exists but is empty and answers the same as a NULL handle.
    EXPECT_EQ(eaPop(&items), &a);
    EXPECT_EQ(eaPop(&items), &a);
    EXPECT_EQ(eaPop(&items), nullptr);
    EXPECT_EQ(eaSize(&items), 0);
    eaDestroy(&items);

    // Int arrays answer 0 where pointer arrays answer NULL. A stored 0 looks the same, so a caller
    // who must tell them apart has to check the size.
    int* ints = nullptr;
    EXPECT_EQ(eaiPop(&ints), 0);
    EXPECT_EQ(eaiGet(&ints, 0), 0);
    EXPECT_EQ(eaiTail(&ints), 0);
    eaiClear(&ints);   // nothing to clear: stays NULL
    EXPECT_EQ(ints, nullptr);
}

TEST(EArrayEdit, InsertRemoveAndFind) {
    Item e[5] = {{0}, {1}, {2}, {3}, {4}};
    Item** items = nullptr;
    // By ids the array goes {1}, {1, 3}, unchanged, {0, 1, 3}, {0, 1, 2, 3}. The ignored insert
    // must not consume a slot, or the size check below would fail.
    eaInsert(&items, &e[1], 0);          // on NULL: created, then inserted
    eaInsert(&items, &e[3], 1);          // at the size: appends
    eaInsert(&items, &e[4], 3);          // past the size: nothing
    eaInsert(&items, &e[0], 0);
    eaInsert(&items, &e[2], 2);
    ASSERT_EQ(eaSize(&items), 4);
    EXPECT_EQ(eaCapacity(&items), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(items[i]->id, i);

    EXPECT_EQ(eaRemove(&items, 4), nullptr);
    // The removal returns the pointer and shifts the rest down, leaving ids {1, 2, 3}, so id 3 is
    // now found at index 2.
    EXPECT_EQ(eaRemove(&items, 0), &e[0]);      // order kept
    EXPECT_EQ(items[0], &e[1]);
    EXPECT_EQ(items[2], &e[3]);
    EXPECT_EQ(eaFind(&items, &e[3]), 2);
    EXPECT_EQ(eaFind(&items, &e[4]), -1);
    // eaPushUnique returns the index of the existing element, or of the appended one. The ids go
    // from {1, 2, 3} to {1, 2, 3, 4}, then to {1, 3, 4} once id 2 is removed.
    EXPECT_EQ(eaPushUnique(&items, &e[2]), 1);
    EXPECT_EQ(eaPushUnique(&items, &e[4]), 3);
    EXPECT_EQ(eaFindAndRemove(&items, &e[2]), 1);
    EXPECT_EQ(eaFindAndRemove(&items, &e[2]), -1);
    // Only the last pointer is moved, so the order is lost: {1, 3, 4} becomes {4, 3}.
    EXPECT_EQ(eaRemoveFast(&items, 0), &e[1]);  // the last takes its place
    EXPECT_EQ(items[0], &e[4]);
    eaDestroy(&items);

    // {A, B, C, D} without B is {A, D, C}.
    Item** abcd = nullptr;
    for (int i = 0; i < 4; ++i) eaPush(&abcd, &e[i]);
    EXPECT_EQ(eaFindAndRemoveFast(&abcd, &e[1]), 1);
    ASSERT_EQ(eaSize(&abcd), 3);
    EXPECT_EQ(abcd[0], &e[0]);
    EXPECT_EQ(abcd[1], &e[3]);
    EXPECT_EQ(abcd[2], &e[2]);
    EXPECT_EQ(eaFindAndRemoveFast(&abcd, &e[1]), -1);
    eaDestroy(&abcd);
}

TEST(EArrayEdit, MoveSwapReverseClearMem) {
    int* a = makeInts({0, 1, 2, 3, 4});
    // The destination comes before the source: the value at index 0 goes to index 3, and those
    // between shift down by one.
    eaiMove(&a, 3, 0);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 0, 4}));
    // Moving towards the front shifts the values between up by one: 4 leaves the end of {1, 2, 3,
    // 0, 4} and comes first.
    eaiMove(&a, 0, 4);
    EXPECT_EQ(contents(a), (std::vector<int>{4, 1, 2, 3, 0}));
    eaiMove(&a, 0, 5);   // out of range: nothing
    eaiReverse(&a);
    EXPECT_EQ(contents(a), (std::vector<int>{0, 3, 2, 1, 4}));
    // Zeroes the values but keeps the size at 5, whereas eaiClear would empty the array.
    eaiClearMem(&a);
    EXPECT_EQ(contents(a), (std::vector<int>{0, 0, 0, 0, 0}));
    eaiDestroy(&a);

    Item e[3] = {{0}, {1}, {2}};
    Item** items = nullptr;
    for (Item& i : e) eaPush(&items, &i);
    eaSwap(&items, 0, 2);
    EXPECT_EQ(items[0], &e[2]);
    EXPECT_EQ(items[2], &e[0]);
    // Index 3 equals the size, so neither slot is touched, even though index 0 is valid.
    eaSwapRaw(items, 0, 3);   // out of range: nothing
    EXPECT_EQ(items[0], &e[2]);
    // By ids the swap left {2, 1, 0}; moving index 0 to index 2 gives {1, 0, 2}.
    eaMove(&items, 2, 0);
    EXPECT_EQ(items[0], &e[1]);
    EXPECT_EQ(items[2], &e[2]);
    eaDestroy(&items);
}

// Sum of the destroyed ids. The ids 1, 10 and 100 each own a decimal digit, so the sum shows which
// elements were destroyed and how often. It is a global and must be reset before use.
int g_destroyed;
// Reads the id before the delete, and dereferences the item without a check, so the array
// functions must not call it for a NULL slot.
void countDestroy(Item* item) {
    g_destroyed += item->id;
    delete item;
}

TEST(EArrayOwnership, DestructorVariantsFreeTheElements) {
    g_destroyed = 0;
    Item** items = nullptr;
    eaPush(&items, new Item{1});
    eaPush(&items, nullptr);
    eaPush(&items, new Item{10});
    eaPush(&items, new Item{100});
    eaRemoveAndDestroy(&items, 2, countDestroy);
    EXPECT_EQ(g_destroyed, 10);
    // Adds 1 and 100 to the earlier 10, giving 111. The NULL pushed above is still in the array
    // and has to be skipped.
    eaClearEx(&items, countDestroy);
    EXPECT_EQ(g_destroyed, 111);
    EXPECT_EQ(eaSize(&items), 0);
    EXPECT_EQ(eaCapacity(&items), 4);   // the block stays

    // Without a destructor the elements go back to the runtime heap.
    char** texts = nullptr;
    // The texts must come from malloc, because a null destructor makes eaDestroyEx release each
    // element to that heap; memory from new would not match.
    eaPush(&texts, static_cast<char*>(std::malloc(8)));
    eaPush(&texts, static_cast<char*>(std::malloc(8)));
    eaDestroyEx(&texts, nullptr);
    EXPECT_EQ(texts, nullptr);
    eaDestroyEx(&items, countDestroy);
}

TEST(EArrayCopy, CopyPushArrayAndCopyEx) {
    Item e[3] = {{0}, {1}, {2}};
    Item** src = nullptr;
    for (Item& i : e) eaPush(&src, &i);

    Item** dst = nullptr;
    // Returns the index where the appended block starts: 0 for the new array, then 3.
    EXPECT_EQ(eaPushArray(&dst, &src), 0);
    EXPECT_EQ(eaPushArray(&dst, &src), 3);
    EXPECT_EQ(eaSize(&dst), 6);
    EXPECT_EQ(eaCapacity(&dst), 6);   // exact growth
    EXPECT_EQ(dst[4], &e[1]);
    // All 6 slots are in use, so the array must grow while it is also the source. The size has to
    // be taken once beforehand and the source has to survive the move, ending with 12 elements.
    EXPECT_EQ(eaPushArray(&dst, &dst), 6);   // onto itself
    EXPECT_EQ(eaSize(&dst), 12);
    EXPECT_EQ(dst[11], &e[2]);

    Item** none = nullptr;
    Item** created = nullptr;
    // A NULL source appends nothing, yet the destination is still created.
    EXPECT_EQ(eaPushArray(&created, &none), 0);
    EXPECT_NE(created, nullptr);
    EXPECT_EQ(eaSize(&created), 0);

    eaCopy(&dst, &src);
    EXPECT_EQ(eaSize(&dst), 3);
    EXPECT_EQ(dst[0], &e[0]);
    // Copying from a NULL array empties the destination instead of leaving the old elements.
    eaCopy(&dst, &none);
    EXPECT_EQ(eaSize(&dst), 0);

    // Deep copy: missing elements are made, existing ones overwritten in place.
    Item** deep = nullptr;
    Item kept{99};
    eaPush(&deep, &kept);
    // The source comes first here, the reverse of eaCopy. Slot 0 already points at kept, so its
    // contents are overwritten, turning id 99 into 0, while slots 1 and 2 receive new elements.
    eaCopyEx(&src, &deep, sizeof(Item), nullptr);
    ASSERT_EQ(eaSize(&deep), 3);
    EXPECT_EQ(deep[0], &kept);
    EXPECT_EQ(kept.id, 0);
    EXPECT_NE(deep[2], &e[2]);
    EXPECT_EQ(deep[2]->id, 2);
    // Only the two made elements belong to the runtime heap. deep[0] is a stack Item and must not
    // be freed.
    std::free(deep[1]);
    std::free(deep[2]);
    eaDestroy(&deep);
    eaDestroy(&dst);
    eaDestroy(&created);
    eaDestroy(&src);
}

// An arena with a fixed 256 bytes. The vector is never resized, so the addresses handed out stay
// valid as long as the Bump lives.
struct Bump {
    std::vector<unsigned char> bytes = std::vector<unsigned char>(256);
    size_t used = 0;
    size_t lastRequest = 0;
};
// lastRequest keeps the exact size before rounding, so tests can check what was asked for. The
// offset then advances in steps of 16 to keep the blocks aligned: a request of 40 bytes takes 48.
// Callers must keep the total within the arena.
void* bumpAlloc(void* userData, size_t bytes) {
    auto* b = static_cast<Bump*>(userData);
    b->lastRequest = bytes;
    void* at = b->bytes.data() + b->used;
    b->used += (bytes + 15) / 16 * 16;
    return at;
}

TEST(EArrayCopy, CompressIntoCallersMemory) {
    Item e[3] = {{0}, {1}, {2}};
    Item** src = nullptr;
    // Reserves more than the three elements need, so the checks show that the packed copy is sized
    // by use: 16 + 3 * 8 = 40 bytes in a 64-bit build.
    eaCreateWithCapacity(&src, 8);
    for (Item& i : e) eaPush(&src, &i);

    Bump bump;
    Item** packed = reinterpret_cast<Item**>(1);   // overwritten first
    eaCompress(&packed, &src, bumpAlloc, &bump);
    EXPECT_EQ(bump.lastRequest, kEArrayHeaderBytes<void*> + 3 * sizeof(void*));
    ASSERT_EQ(eaSize(&packed), 3);
    EXPECT_EQ(eaCapacity(&packed), 3);
    // The flag marks an array that lives in the caller's memory. It goes away with the arena, so
    // it is not passed to eaDestroy.
    EXPECT_EQ(eaHeaderOf(packed)->flags, kEArrayCompressed);
    EXPECT_EQ(packed[2], &e[2]);

    Item** plain = nullptr;
    // Without an allocator the copy is an ordinary heap array with no flag set, and it needs
    // eaDestroy.
    eaCompress(&plain, &src, nullptr, nullptr);
    EXPECT_EQ(eaSize(&plain), 3);
    EXPECT_EQ(eaHeaderOf(plain)->flags, 0u);
    eaDestroy(&plain);
    Item** none = nullptr;
    eaCompress(&plain, &none, bumpAlloc, &bump);
    EXPECT_EQ(plain, nullptr);

    // The int twin behaves the same; the same handle on both sides keeps the array.
    int* ints = makeInts({5, 6});
    Bump intBump;
    // Compressing onto the same handle replaces it with the packed copy, so this second pointer is
    // the only way left to free the heap array.
    int* original = ints;
    eaiCompress(&ints, &ints, bumpAlloc, &intBump);
    EXPECT_EQ(intBump.lastRequest, 12u + 2 * sizeof(int));
    EXPECT_EQ(contents(ints), (std::vector<int>{5, 6}));
    eaiDestroy(&original);
    eaDestroy(&src);
}

TEST(EArrayTemp, OneSharedSingleElementArray) {
    Item a{1}, b{2};
    Item** first = eaTemp(&a);
    EXPECT_EQ(eaSize(&first), 1);
    EXPECT_EQ(first[0], &a);
    // The second call reuses the same storage, so the first result now shows &b. A result holds
    // only until the next eaTemp call and is not destroyed by its user.
    Item** second = eaTemp(&b);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first[0], &b);
}

TEST(EArrayStrings, FindAndIntersectIgnoreCase) {
    const char** names = nullptr;
    for (const char* n : {"Alpha", "beta", "Gamma", "BETA"}) eaPush(&names, n);
    // The first match wins even if a later one has the exact case: "beta" at index 1 is found
    // before "BETA" at index 3.
    EXPECT_EQ(eaFindString(names, "BETA"), 1);
    EXPECT_EQ(eaFindString(names, "delta"), -1);
    EXPECT_EQ(eaFindString(nullptr, "alpha"), -1);

    const char** filter = nullptr;
    for (const char* n : {"GAMMA", "beta", "zeta"}) eaPush(&filter, n);
    const char** both = nullptr;
    // Order and spelling come from the first list, hence "beta" then "Gamma", although the filter
    // has "GAMMA" first.
    EXPECT_EQ(eaIntersectStrings(&both, names, filter), 2);   // "BETA" is already in
    EXPECT_STREQ(both[0], "beta");
    EXPECT_STREQ(both[1], "Gamma");
    EXPECT_EQ(eaIntersectStrings(&both, names, nullptr), 0);
    eaDestroy(&both);
    eaDestroy(&filter);
    eaDestroy(&names);
}

TEST(EArrayStrings, JoinCutsToTheBuffer) {
    const char** ab = nullptr;
    eaPush(&ab, "a");
    eaPush(&ab, "b");
    // The size includes the terminator. The full text has 6 characters and needs 7 bytes; with 6
    // the closing bracket is dropped, and with 1 only the terminator fits.
    struct Case { int size; const char* expected; };
    const Case cases[] = {
        {16, "(a, b)"}, {7, "(a, b)"}, {6, "(a, b"}, {4, "(a,"}, {3, "(a"}, {2, "("}, {1, ""},
    };
    for (const Case& c : cases) {
        char buffer[32];
        // The fill turns the byte just after the allowed size into a guard. The sizes stay below
        // 32, so that byte is still inside the buffer.
        std::memset(buffer, 'x', sizeof buffer);
        eaJoinStrings(buffer, c.size, ab);
        EXPECT_STREQ(buffer, c.expected) << "buffer of " << c.size;
        EXPECT_EQ(buffer[c.size], 'x') << "wrote past " << c.size;
    }
    char empty[8];
    eaJoinStrings(empty, sizeof empty, nullptr);
    EXPECT_STREQ(empty, "()");
    eaDestroy(&ab);
}

TEST(EArrayInts, PushArrayGrowsExactly) {
    int* a = nullptr;
    const int values[] = {1, 2, 3};
    eaiPushArray(&a, values, 0);
    EXPECT_EQ(a, nullptr);
    eaiPushArray(&a, values, 3);
    EXPECT_EQ(eaiCapacity(&a), 3);
    // Growth is exact: 3 + 2 = 5 slots, where doubling would give 6.
    eaiPushArray(&a, values, 2);
    EXPECT_EQ(eaiCapacity(&a), 5);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 1, 2}));

    int* b = nullptr;
    EXPECT_EQ(eaiPushEArray(&b, &a), 0);
    EXPECT_EQ(eaiCapacity(&b), 5);
    // The old size is returned even when a null source adds nothing.
    EXPECT_EQ(eaiPushEArray(&b, nullptr), 5);
    EXPECT_EQ(eaSize(&b), 5);
    EXPECT_EQ(eaiFind(b, 3), 2);
    // Returns the removed value, leaving {1, 2, 1, 2}. Index 9 is out of range and answers 0.
    EXPECT_EQ(eaiRemove(b, 2), 3);
    EXPECT_EQ(eaiRemove(b, 9), 0);
    eaiSetValue(&b, 0, 7);
    eaiSetValue(&b, 4, 7);   // past the size: nothing
    EXPECT_EQ(contents(b), (std::vector<int>{7, 2, 1, 2}));
    eaiDestroy(&a);
    eaiDestroy(&b);
}

TEST(EArrayInts, SortedSearchAndInsert) {
    int* a = nullptr;
    for (int v : {5, 1, 3, 3, 9}) eaiSortedPush(&a, v);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 3, 3, 5, 9}));
    // 5 is already at index 3, so that index is returned and nothing is added. 4 is missing and is
    // inserted at the same index, moving 5 up to index 4.
    EXPECT_EQ(eaiSortedPushUnique(&a, 5), 3);
    EXPECT_EQ(eaiSortedPushUnique(&a, 4), 3);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 3, 3, 4, 5, 9}));
    EXPECT_EQ(eaiSortedFind(&a, 9), 5);
    EXPECT_EQ(eaiSortedFind(&a, 2), -1);
    // Returns the index of the first value greater than the key. Nothing exceeds 9, so the answer
    // is the size, 6; for 6 it is the 9 at index 5.
    EXPECT_EQ(eaiSortedFindAfter(&a, 9), 6);
    EXPECT_EQ(eaiSortedFindAfter(&a, 6), 5);
    EXPECT_EQ(eaiSortedFindAndRemove(&a, 4), 3);
    EXPECT_EQ(eaiSortedFindAndRemove(&a, 4), -1);
    // Keys far apart must not overflow the comparison.
    eaiSortedPush(&a, INT32_MIN);
    eaiSortedPush(&a, INT32_MAX);
    EXPECT_EQ(a[0], INT32_MIN);
    EXPECT_EQ(eaiTail(&a), INT32_MAX);
    EXPECT_EQ(eaiSortedFind(&a, INT32_MAX), eaSize(&a) - 1);
    eaiDestroy(&a);

    int* none = nullptr;
    EXPECT_EQ(eaiSortedFind(&none, 1), -1);
    EXPECT_EQ(eaiSortedPush(&none, 1), 0);
    eaiDestroy(&none);
}

TEST(EArrayInts, SetPassesOverSortedArrays) {
    struct Case {
        std::vector<int> a, b, unionOf, intersection, difference;
    };
    const Case cases[] = {
        {{1, 3, 5}, {2, 3, 6}, {1, 2, 3, 5, 6}, {3}, {1, 5}},
        {{}, {2, 3}, {2, 3}, {}, {}},
        {{1, 2}, {}, {1, 2}, {}, {1, 2}},
        {{1, 1, 2}, {1, 2, 2}, {1, 1, 2, 2}, {1, 2}, {1}},   // equal values pair one to one
        {{4, 5, 6}, {1, 2}, {1, 2, 4, 5, 6}, {}, {4, 5, 6}},
    };
    for (const Case& c : cases) {
        int* a = nullptr;
        int* b = nullptr;
        // An empty side is left as a NULL handle, so these cases also cover arrays that were never
        // created.
        if (!c.a.empty()) eaiPushArray(&a, c.a.data(), int(c.a.size()));
        if (!c.b.empty()) eaiPushArray(&b, c.b.data(), int(c.b.size()));
        int* u = nullptr;
        int* i = nullptr;
        int* d = nullptr;
        eaiUnion(&u, &a, &b);
        eaiIntersect(&i, &a, &b);
        eaiDifference(&d, &a, &b);
        EXPECT_EQ(contents(u), c.unionOf);
        EXPECT_EQ(contents(i), c.intersection);
        EXPECT_EQ(contents(d), c.difference);
        // dst may be a itself.
        int* self = nullptr;
        eaiCopy(&self, &a);
        eaiDifference(&self, &self, &b);
        EXPECT_EQ(contents(self), c.difference);
        eaiCopy(&self, &a);
        eaiIntersect(&self, &self, &b);
        EXPECT_EQ(contents(self), c.intersection);
        for (int** p : {&a, &b, &u, &i, &d, &self}) eaiDestroy(p);
    }

    // Intersect grows its destination to twice the appends so far.
    int* a = makeInts({1, 2, 3, 4, 5});
    int* dst = nullptr;
    eaiIntersect(&dst, &a, &a);
    EXPECT_EQ(eaSize(&dst), 5);
    // Once four values fill four slots, the fifth append grows the array to 2 * 4 = 8.
    EXPECT_EQ(eaiCapacity(&dst), 8);
    int* none = nullptr;
    eaiIntersect(&dst, &a, &none);   // an empty side empties dst
    EXPECT_EQ(eaSize(&dst), 0);
    eaiUnion(&dst, &none, &none);
    EXPECT_EQ(eaSize(&dst), 0);
    eaiDestroy(&a);
    eaiDestroy(&dst);
}

// Builds both arrays with push, compares them, and frees them (float arrays share the int
// layout, so both go back through eaiDestroy).
template <class T, class Push, class Compare>
int compareBuilt(const std::vector<T>& x, const std::vector<T>& y, Push push, Compare compare) {
    // Empty inputs leave the handle NULL, so the compare functions must accept it. The result is
    // taken before the arrays are freed.
    T* a = nullptr;
    T* b = nullptr;
    for (T v : x) push(&a, v);
    for (T v : y) push(&b, v);
    int result = compare(&a, &b);
    eaiDestroy(reinterpret_cast<int**>(&a));
    eaiDestroy(reinterpret_cast<int**>(&b));
    return result;
}

TEST(EArrayInts, CompareArrays) {
    // The first unequal pair decides with a minus b: 2 - 5 = -3. If one array is the start of the
    // other, the sizes are subtracted: 3 - 1 = 2.
    struct IntCase { std::vector<int> a, b; int expected; };
    const IntCase ints[] = {
        {{1, 2}, {1, 5}, -3}, {{1, 2, 3}, {1}, 2}, {{}, {}, 0}, {{4, 1}, {2, 1}, 2},
        {{7}, {7}, 0}, {{1, 9}, {1, 9}, 0},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(compareBuilt(c.a, c.b, eaiPush, eaCompare), c.expected);

    // The difference is cut towards zero: 4.0 - 2.5 gives 1 and 0.5 - 3.0 gives -2. A difference
    // of 3e9 does not fit an int, and converting it unclamped would be undefined.
    struct FloatCase { std::vector<float> a, b; int expected; };
    const FloatCase floats[] = {
        {{1.0f, 2.0f}, {1.0f, 2.5f}, 0},   // below 1.0 truncates to equal
        {{1.0f, 4.0f}, {1.0f, 2.5f}, 1},
        {{0.5f, 9.0f}, {3.0f, 9.0f}, -2},
        {{1.0f}, {1.0f, 2.0f}, -1},
        {{3e9f}, {0.0f}, INT32_MAX},        // saturates instead of wrapping
    };
    for (const FloatCase& c : floats)
        EXPECT_EQ(compareBuilt(c.a, c.b, eafPush, eafCompare), c.expected);
}

}  // namespace
