// Queues: growth, wrap-around through resizes, the cap, iteration both ways, searching and
// shuffling, and the printed layout.
#include "core/queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Entries are plain numbers stored in the pointer itself and are not dereferenced here, so nothing
// has to be allocated or freed for them.
void* word(intptr_t v) { return reinterpret_cast<void*>(v); }
intptr_t value(void* w) { return reinterpret_cast<intptr_t>(w); }

// Reads the queue through an iterator, which leaves the entries in place, so a test can check the
// order and go on using the same queue.
std::vector<intptr_t> forward(Queue* q) {
    std::vector<intptr_t> out;
    QueueIterator it;
    queueGetIterator(&it, q);
    void* v;
    while (queueGetNext(&it, &v)) out.push_back(value(v));
    return out;
}

// Empties the queue while reading it. The loop asks queueIsEmpty instead of waiting for a null
// from queuePop, so an entry whose value is 0 would not end it early.
std::vector<intptr_t> drain(Queue* q) {
    std::vector<intptr_t> out;
    while (!queueIsEmpty(q)) out.push_back(value(queuePop(q)));
    return out;
}

// Frees the queue at the end of a test, whatever it asserted.
struct QueueHolder {
    // A failed ASSERT leaves the test body by returning, and that still runs the destructor below.
    Queue* q = createQueue();
    ~QueueHolder() { destroyQueue(q); }
};

TEST(Queue, FivePushesGrowFourSlotsToEightInOrder) {
    QueueHolder h;
    // A new queue has no storage. The first push makes four slots.
    EXPECT_EQ(queueGetCapacity(h.q), 0);
    for (intptr_t v = 1; v <= 4; ++v) ASSERT_EQ(queuePush(h.q, word(v)), 1);
    EXPECT_EQ(queueGetCapacity(h.q), 4);
    EXPECT_TRUE(queueIsFull(h.q));
    // Full only means that the present storage has no free slot. Without a cap the next push can
    // still grow it.
    EXPECT_FALSE(queueIsAtMax(h.q));
    ASSERT_EQ(queuePush(h.q, word(5)), 1);
    EXPECT_EQ(queueGetCapacity(h.q), 8);
    EXPECT_EQ(queueGetCount(h.q), 5);
    // Free slots are counted against the present capacity: 8 slots less 5 entries.
    EXPECT_EQ(queueGetFreeSlots(h.q), 3);
    EXPECT_EQ(value(queuePeek(h.q)), 1);
    EXPECT_EQ(drain(h.q), (std::vector<intptr_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(queuePop(h.q), nullptr);
    EXPECT_EQ(queuePeek(h.q), nullptr);
    // Taken entries leave their slots empty.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(*queueGetStorageSlot(h.q, i), nullptr) << i;
}

TEST(Queue, NullQueueIsEmptyAndRefusesEverything) {
    EXPECT_EQ(queuePush(nullptr, word(1)), 0);
    EXPECT_EQ(queuePop(nullptr), nullptr);
    EXPECT_EQ(queuePeek(nullptr), nullptr);
    EXPECT_EQ(queueFind(nullptr, word(1)), -1);
    EXPECT_TRUE(queueIsEmpty(nullptr));
    EXPECT_EQ(queueGetCount(nullptr), 0);
    EXPECT_EQ(queueGetSlot(nullptr, 0), nullptr);
    QueueIterator it;
    // The iterator is uninitialised until this call, so even for a null queue it has to be set up
    // as one that has already ended.
    queueGetIterator(&it, nullptr);
    void* v;
    EXPECT_FALSE(queueGetNext(&it, &v));
    destroyQueue(nullptr);
    destroyQueueEx(nullptr, nullptr);
}

TEST(Queue, CapRefusesGrowthAndLeavesTheQueueAsItWas) {
    QueueHolder h;
    // The cap equals the first storage size, so four pushes fill the queue without a growth being
    // needed.
    ASSERT_EQ(queueSetMaxSize(h.q, 4), 1);
    for (intptr_t v = 1; v <= 4; ++v) ASSERT_EQ(queuePush(h.q, word(v)), 1);
    EXPECT_TRUE(queueIsAtMax(h.q));
    EXPECT_EQ(queueGetFreeSlots(h.q), 0);
    EXPECT_EQ(queuePush(h.q, word(5)), 0);
    EXPECT_EQ(queueGetCapacity(h.q), 4);
    EXPECT_EQ(forward(h.q), (std::vector<intptr_t>{1, 2, 3, 4}));
    // An explicit resize obeys the cap just as a push does.
    EXPECT_EQ(queueResize(h.q, 16), 0);
    EXPECT_EQ(queueSetMaxSize(h.q, 2), 0);      // below the capacity
    EXPECT_EQ(queueGetMaxSize(h.q), 4);
    // Zero means no cap, so the push refused above now succeeds and doubles the storage from 4 to
    // 8.
    EXPECT_EQ(queueSetMaxSize(h.q, 0), 1);      // lifted
    EXPECT_EQ(queuePush(h.q, word(5)), 1);
    EXPECT_EQ(queueGetCapacity(h.q), 8);
}

TEST(Queue, GrowthIsCutToTheCap) {
    QueueHolder h;
    // From 3 slots, doubling on the fourth push would give 6. With a cap of 5 the storage becomes
    // 5 instead, and the fifth push still fits.
    queueInitCapacity(h.q, 3);
    ASSERT_EQ(queueSetMaxSize(h.q, 5), 1);
    for (intptr_t v = 1; v <= 5; ++v) ASSERT_EQ(queuePush(h.q, word(v)), 1) << v;
    EXPECT_EQ(queueGetCapacity(h.q), 5);
    EXPECT_TRUE(queueIsAtMax(h.q));
    EXPECT_EQ(queuePush(h.q, word(6)), 0);

    // A cap below the first storage size bounds the first storage too.
    QueueHolder small;
    ASSERT_EQ(queueSetMaxSize(small.q, 2), 1);
    EXPECT_EQ(queuePush(small.q, word(1)), 1);
    EXPECT_EQ(queuePush(small.q, word(2)), 1);
    EXPECT_EQ(queuePush(small.q, word(3)), 0);
    EXPECT_EQ(queueGetCapacity(small.q), 2);
    EXPECT_EQ(queueGetFreeSlots(small.q), 0);
    EXPECT_TRUE(queueIsAtMax(small.q));
}

TEST(Queue, ResizeOfAWrappedRingKeepsTheOrder) {
    // Every head position, with the ring part full and completely full.
    for (int shift = 0; shift < 4; ++shift) {
        // With 4 held, head and tail meet on the same slot; with 3 one slot stays free. For shift
        // 2 and 4 held the storage reads 3 4 1 2 with the head at slot 2, and the resize has to
        // lay it out as 1 2 3 4 from slot 0.
        for (int held : {3, 4}) {
            QueueHolder h;
            queueInitCapacity(h.q, 4);
            // Each push and pop moves head and tail on by one slot and leaves the queue empty.
            for (int i = 0; i < shift; ++i) {
                queuePush(h.q, word(100 + i));
                queuePop(h.q);
            }
            for (intptr_t v = 1; v <= held; ++v) queuePush(h.q, word(v));
            // Had a push already grown the storage, the ring would no longer be wrapped and the
            // resize below would test nothing.
            ASSERT_EQ(queueGetCapacity(h.q), 4) << shift;
            ASSERT_EQ(queueResize(h.q, 10), 1);
            EXPECT_EQ(value(*queueGetStorageSlot(h.q, 0)), 1) << shift;   // oldest first
            std::vector<intptr_t> expected;
            for (intptr_t v = 1; v <= held; ++v) expected.push_back(v);
            EXPECT_EQ(forward(h.q), expected) << shift << " " << held;
            // One more push shows that the tail was moved along with the entries: 9 must come out
            // last, after the held ones.
            queuePush(h.q, word(9));
            expected.push_back(9);
            EXPECT_EQ(drain(h.q), expected) << shift << " " << held;
        }
    }
    QueueHolder h;
    queueInitCapacity(h.q, 4);
    EXPECT_EQ(queueResize(h.q, 3), 0);   // below the capacity
    EXPECT_EQ(queueGetCapacity(h.q), 4);
}

TEST(Queue, IteratorsVisitEveryEntryOnceInEachDirection) {
    QueueHolder h;
    queueInitCapacity(h.q, 4);
    void* v;
    QueueIterator it;
    queueGetIterator(&it, h.q);
    EXPECT_FALSE(queueGetNext(&it, &v));   // empty
    // Two pushes and two pops put the head at slot 2, so 10 and 11 go to slots 2 and 3, and 12 and
    // 13 to slots 0 and 1.
    queuePush(h.q, word(1));
    queuePush(h.q, word(2));
    queuePop(h.q);
    queuePop(h.q);
    for (intptr_t x = 10; x <= 13; ++x) queuePush(h.q, word(x));   // full and wrapped
    ASSERT_TRUE(queueIsFull(h.q));
    EXPECT_EQ(forward(h.q), (std::vector<intptr_t>{10, 11, 12, 13}));
    std::vector<intptr_t> backward;
    // The iterator used earlier is set up afresh here. The direction is kept in it, so the same
    // queueGetNext now runs from the newest entry to the oldest.
    queueGetReverseIterator(&it, h.q);
    while (queueGetNext(&it, &v)) backward.push_back(value(v));
    EXPECT_EQ(backward, (std::vector<intptr_t>{13, 12, 11, 10}));
    EXPECT_FALSE(queueGetNext(&it, &v));   // stays ended
}

TEST(Queue, FindAndSlotsCountFromTheOldestEntry) {
    QueueHolder h;
    queueInitCapacity(h.q, 4);
    queuePush(h.q, word(7));
    queuePush(h.q, word(8));
    queuePop(h.q);
    queuePush(h.q, word(9));
    queuePush(h.q, word(8));
    queuePush(h.q, word(5));   // storage: 5 8 9 8, head 1
    // The result is an index into the storage: 5 is the newest entry but sits in slot 0. The value
    // 8 is held in slots 1 and 3, and the first of them is reported.
    EXPECT_EQ(queueFind(h.q, word(8)), 1);
    EXPECT_EQ(queueFind(h.q, word(5)), 0);
    EXPECT_EQ(queueFind(h.q, word(7)), -1);
    EXPECT_EQ(queueContains(h.q, word(9)), 1);
    EXPECT_EQ(queueContains(h.q, word(7)), 0);
    // queueGetSlot counts from the head and wraps: offset 3 is slot (1 + 3) % 4 = 0, and offset 5
    // is slot 2.
    EXPECT_EQ(value(*queueGetSlot(h.q, 0)), 8);
    EXPECT_EQ(value(*queueGetSlot(h.q, 3)), 5);
    EXPECT_EQ(value(*queueGetSlot(h.q, 5)), 9);   // wraps, unchecked against the count
    // Raw storage indexes do not wrap. Anything outside 0 to 3 gives null for this capacity.
    EXPECT_EQ(queueGetStorageSlot(h.q, -1), nullptr);
    EXPECT_EQ(queueGetStorageSlot(h.q, 4), nullptr);
}

TEST(Queue, DestroyExVisitsEveryHeldEntry) {
    // Static, because the callback is a plain function pointer and its lambda can capture nothing.
    // It outlives the test, hence the clear for repeated runs.
    static std::vector<intptr_t> seen;
    seen.clear();
    Queue* q = createQueue();
    for (intptr_t v = 1; v <= 6; ++v) queuePush(q, word(v));
    // The popped 1 has left the queue and must not reach the callback.
    queuePop(q);
    destroyQueueEx(q, [](void* v) { seen.push_back(value(v)); });
    // Sorting keeps the test independent of the order in which entries are visited.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<intptr_t>{2, 3, 4, 5, 6}));
}

TEST(Queue, ShuffleKeepsTheEntriesAndMixesThem) {
    QueueHolder h;
    queueInitCapacity(h.q, 8);
    for (int i = 0; i < 3; ++i) {
        queuePush(h.q, word(99));
        queuePop(h.q);   // a wrapped ring
    }
    for (intptr_t v = 1; v <= 8; ++v) queuePush(h.q, word(v));
    std::vector<intptr_t> sorted = forward(h.q);
    bool moved = false;
    // A shuffle may by chance give back the original order, so up to five rounds are tried, ending
    // at the first that changes something.
    for (int round = 0; round < 5 && !moved; ++round) {
        queueShuffle(h.q);
        std::vector<intptr_t> now = forward(h.q);
        moved = now != sorted;
        // The entries went in as 1 to 8, so the original order is ascending and sorting must
        // restore it exactly. A lost or doubled entry would show.
        std::sort(now.begin(), now.end());
        EXPECT_EQ(now, sorted);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(queueGetCount(h.q), 8);
    queueShuffle(nullptr);
}

TEST(Queue, PrintShowsSlotsHeadAndTail) {
    QueueHolder h;
    // Three pushes and a pop leave the head at slot 1 and the tail at slot 3, the slot the next
    // push would fill.
    queueInitCapacity(h.q, 4);
    queuePush(h.q, word(1));
    queuePush(h.q, word(2));
    queuePush(h.q, word(3));
    queuePop(h.q);
    testing::internal::CaptureStdout();
    queuePrint(h.q);
    queuePrintFind(h.q, word(3));
    queuePrintFind(h.q, word(1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Queue begin\n"
              "Index 0,\tEmpty\n"
              "Index 1,\tValue 2\thead\n"
              "Index 2,\tValue 3\n"
              "Index 3,\tEmpty\ttail\n"
              "Queue end\n"
              "Found \"3\"\n"
              "\"1\" not found\n");
}

TEST(Queue, SelfTestRunsEveryStep) {
    testing::internal::CaptureStdout();
    queueTest();
    std::string out = testing::internal::GetCapturedStdout();
    // Only these fragments are looked for, so the rest of the printed text may change freely.
    for (const char* step : {"Enqueue test", "Dequeue test", "Popped 3\n", "Resize test: growing to 16",
                             "Pushed 10 more before the queue was full", "Found \"6\"",
                             "\"1\" not found", "Shuffle test"})
        EXPECT_NE(out.find(step), std::string::npos) << step << "\n" << out;
}

}  // namespace
