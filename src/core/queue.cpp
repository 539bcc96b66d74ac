// Queues: first-in, first-out rings of pointer-sized words that grow by doubling and can be
// capped at a largest capacity.
#include "core/queue.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/mempool.h"
#include "system/rand.h"
#include "system/strprintf.h"

// Entries occupy head, head + 1, ... wrapping at the capacity. head equals tail both when the
// queue is empty and when it is full; count tells the two apart. Free slots always hold 0.
struct Queue {
    // Once set, a cap is at least the capacity: queueSetMaxSize refuses a smaller one, and
    // queueInitCapacity and queueResize cut their size to it.
    int maxSize;      // 0: no limit
    void** storage;
    int capacity;
    int count;
    int head;         // the oldest entry
    int tail;         // where the next entry goes
};

namespace {

constexpr int kQueueRecordsPerChunk = 4;

// Made on the first call and shared by all queues. initMemoryPool turns zeroing on, which
// createQueue relies on.
MemoryPool* queuePool() {
    static MemoryPool* pool = [] {
        MemoryPool* p = createMemoryPool("QueueImp", __FILE__, __LINE__);
        initMemoryPool(p, sizeof(Queue), kQueueRecordsPerChunk);
        return p;
    }();
    return pool;
}

// Needs a capacity above 0, since it divides by it. In C++ the remainder of a negative index is
// negative, hence the correction: with 4 slots, -1 stays -1 and then becomes 3.
int wrap(const Queue* q, int index) {
    int i = index % q->capacity;
    return i < 0 ? i + q->capacity : i;
}

// With 4 slots and head 3, position 2 gives 5 and wraps to slot 1.
int storageIndexOf(const Queue* q, int position) { return wrap(q, q->head + position); }

// The most the queue may hold: its cap, or its capacity when it has none.
int limitOf(const Queue* q) { return q->maxSize ? q->maxSize : q->capacity; }

}  // namespace

// The zeroed record is already a valid empty queue: no storage, no cap, head and tail 0.
Queue* createQueue() { return static_cast<Queue*>(mpAlloc(queuePool())); }

void queueInitCapacity(Queue* queue, int n) {
    if (!queue || queue->count > 0) return;
    if (queue->maxSize > 0 && n > queue->maxSize) n = queue->maxSize;
    if (n < 1) return;
    auto* storage = static_cast<void**>(std::calloc(size_t(n), sizeof(void*)));
    if (!storage) return;
    // The old storage goes once the new one exists, so a failed allocation leaves the queue as it
    // was.
    std::free(queue->storage);
    queue->storage = storage;
    queue->capacity = n;
    queue->head = queue->tail = 0;
}

void destroyQueue(Queue* queue) {
    if (!queue) return;
    std::free(queue->storage);
    mpFree(queuePool(), queue);
}

void destroyQueueEx(Queue* queue, void (*fn)(void* value)) {
    if (!queue) return;
    // Goes in storage order, which differs from queue order once the ring has wrapped. It depends
    // on queuePop zeroing its slot; otherwise fn would get values already handed out.
    for (int i = 0; i < queue->capacity; ++i)
        if (queue->storage[i]) fn(queue->storage[i]);
    destroyQueue(queue);
}

int queueResize(Queue* queue, int n) {
    if (!queue || n < queue->capacity || n < 1) return 0;
    if (queue->maxSize) {
        if (queue->capacity == queue->maxSize) return 0;
        if (n > queue->maxSize) n = queue->maxSize;
    }
    auto* storage = static_cast<void**>(std::calloc(size_t(n), sizeof(void*)));
    if (!storage) return 0;
    // Oldest first: from the head to the end of the old storage, then the wrapped part.
    int firstRun = queue->capacity - queue->head;
    if (queue->count > 0) {
        // With 4 slots, head 3 and 3 entries, the first run is slot 3 alone; slots 0 and 1 follow
        // it to indexes 1 and 2, and the tail becomes 3.
        if (firstRun > queue->count) firstRun = queue->count;
        std::memcpy(storage, queue->storage + queue->head, size_t(firstRun) * sizeof(void*));
        if (queue->count > firstRun)
            std::memcpy(storage + firstRun, queue->storage, size_t(queue->count - firstRun) * sizeof(void*));
    }
    std::free(queue->storage);
    queue->storage = storage;
    queue->capacity = n;
    queue->head = 0;
    // A full ring re-laid at its own size has no free slot after the last entry, so the tail wraps
    // to 0.
    queue->tail = queue->count == n ? 0 : queue->count;
    return 1;
}

int queuePush(Queue* queue, void* value) {
    if (!queue) return 0;
    if (!queue->storage) queueInitCapacity(queue, kQueueFirstCapacity);
    if (!queue->storage) return 0;
    if (queue->count == queue->capacity) {
        // The first test keeps the doubling from overflowing int. With a cap of 6, 4 slots become
        // 6 rather than 8, and once those are full a push fails.
        if (queue->capacity > INT_MAX / 2 || !queueResize(queue, queue->capacity * 2)) return 0;
    }
    queue->storage[queue->tail] = value;
    queue->tail = wrap(queue, queue->tail + 1);
    ++queue->count;
    return 1;
}

void* queuePop(Queue* queue) {
    if (!queue || queue->count == 0) return nullptr;
    void* value = queue->storage[queue->head];
    // Free slots must read 0 for destroyQueueEx and queuePrint.
    queue->storage[queue->head] = nullptr;
    queue->head = wrap(queue, queue->head + 1);
    --queue->count;
    return value;
}

void* queuePeek(Queue* queue) {
    if (!queue || queue->count == 0) return nullptr;
    return queue->storage[queue->head];
}

int queueFind(Queue* queue, void* value) {
    if (!queue) return -1;
    for (int i = 0; i < queue->count; ++i) {
        // Going by position makes the oldest match win and leaves free slots out, so a search for
        // 0 finds stored zeros alone. The result is a storage index, for queueGetStorageSlot and
        // not for queueGetSlot.
        int index = storageIndexOf(queue, i);
        if (queue->storage[index] == value) return index;
    }
    return -1;
}

int queueContains(Queue* queue, void* value) { return queueFind(queue, value) >= 0 ? 1 : 0; }

void** queueGetSlot(Queue* queue, int n) {
    // wrap would divide by a capacity of 0. The pointer returned below goes stale when the storage
    // is replaced.
    if (!queue || queue->capacity == 0) return nullptr;
    return &queue->storage[storageIndexOf(queue, n)];
}

void** queueGetStorageSlot(Queue* queue, int index) {
    if (!queue || index < 0 || index >= queue->capacity) return nullptr;
    return &queue->storage[index];
}

int queueSetMaxSize(Queue* queue, int max) {
    // Compared with the capacity, not the count, because storage is not shrunk to fit a cap. A cap
    // equal to the capacity stops growth.
    if (!queue || (max != 0 && max < queue->capacity)) return 0;
    queue->maxSize = max;
    return 1;
}

int queueGetMaxSize(Queue* queue) { return queue ? queue->maxSize : 0; }
int queueGetCount(Queue* queue) { return queue ? queue->count : 0; }
int queueGetCapacity(Queue* queue) { return queue ? queue->capacity : 0; }
// With a cap of 16, 8 slots and 6 entries the answer is 10; without a cap it is 2, though a push
// could still grow the ring.
int queueGetFreeSlots(Queue* queue) { return queue ? limitOf(queue) - queue->count : 0; }
int queueIsFull(Queue* queue) { return queue && queue->count == queue->capacity ? 1 : 0; }
int queueIsAtMax(Queue* queue) {
    return queueIsFull(queue) && queue->capacity == queue->maxSize ? 1 : 0;
}
int queueIsEmpty(Queue* queue) { return !queue || queue->count == 0 ? 1 : 0; }

void queueShuffle(Queue* queue) {
    if (!queue) return;
    for (int i = 0; i < queue->count; ++i) {
        // Entries trade places inside the ring, so head, tail and count stay as they are.
        void** a = &queue->storage[storageIndexOf(queue, i)];
        void** b = &queue->storage[storageIndexOf(queue, randInt(queue->count))];
        void* t = *a;
        *a = *b;
        *b = t;
    }
}

void queueGetIterator(QueueIterator* iterator, Queue* queue) {
    iterator->queue = queue;
    iterator->position = 0;
    iterator->step = 1;
}

void queueGetReverseIterator(QueueIterator* iterator, Queue* queue) {
    iterator->queue = queue;
    // An empty or NULL queue starts at -1, which queueGetNext takes as the end.
    iterator->position = queue ? queue->count - 1 : -1;
    iterator->step = -1;
}

bool queueGetNext(QueueIterator* iterator, void** value) {
    Queue* q = iterator->queue;
    if (!q || q->count == 0) return false;
    // One test ends both directions: a forward walk stops at count, a reverse walk at -1.
    if (iterator->position < 0 || iterator->position >= q->count) return false;
    *value = q->storage[storageIndexOf(q, iterator->position)];
    iterator->position += iterator->step;
    return true;
}

void queuePrint(Queue* queue) {
    consolePrintf("Queue begin\n");
    for (int i = 0; queue && i < queue->capacity; ++i) {
        void* v = queue->storage[i];
        if (v) consolePrintf("Index %i,\tValue %i", i, int(intptr_t(v)));
        else consolePrintf("Index %i,\tEmpty", i);
        if (i == queue->head) consolePrintf("\thead");
        if (i == queue->tail) consolePrintf("\ttail");
        consolePrintf("\n");
    }
    consolePrintf("Queue end\n");
}

void queuePrintFind(Queue* queue, void* value) {
    if (queueContains(queue, value)) consolePrintf("Found \"%i\"\n", int(intptr_t(value)));
    else consolePrintf("\"%i\" not found\n", int(intptr_t(value)));
}

void queueTest() {
    constexpr int kTestEntries = 6;
    constexpr int kTestCap = 8;
    Queue* queue = createQueue();

    consolePrintf("Enqueue test: pushing 1 to %i\n", kTestEntries);
    for (int i = 1; i <= kTestEntries; ++i) queuePush(queue, reinterpret_cast<void*>(intptr_t(i)));
    queuePrint(queue);

    consolePrintf("Dequeue test: popping 3 entries\n");
    for (int i = 0; i < 3; ++i) consolePrintf("Popped %i\n", int(intptr_t(queuePop(queue))));
    // The head is now 3; 7 and 8 take slots 6 and 7 and 9 wraps to slot 0, which gives the resize
    // below a wrapped ring to straighten.
    for (int i = kTestEntries + 1; i <= kTestEntries + 3; ++i)
        queuePush(queue, reinterpret_cast<void*>(intptr_t(i)));
    queuePrint(queue);

    consolePrintf("Resize test: growing to %i slots\n", queueGetCapacity(queue) * 2);
    queueResize(queue, queueGetCapacity(queue) * 2);
    queuePrint(queue);

    consolePrintf("Maximum size test: capping at %i\n", kTestCap * 2);
    // The ring already has 16 slots, so this cap stops growth; without it the loop below would
    // keep doubling the storage. With 6 entries held, 10 pushes succeed.
    queueSetMaxSize(queue, kTestCap * 2);
    int pushed = 0;
    while (queuePush(queue, reinterpret_cast<void*>(intptr_t(100 + pushed)))) ++pushed;
    consolePrintf("Pushed %i more before the queue was full\n", pushed);
    queuePrint(queue);

    consolePrintf("Search test\n");
    queuePrintFind(queue, reinterpret_cast<void*>(intptr_t(kTestEntries)));
    queuePrintFind(queue, reinterpret_cast<void*>(intptr_t(1)));

    consolePrintf("Shuffle test\n");
    queueShuffle(queue);
    queuePrint(queue);
    destroyQueue(queue);
}
