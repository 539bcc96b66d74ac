// Queues: first-in, first-out rings of pointer-sized words that grow by doubling and can be
// capped at a largest capacity.
#pragma once

struct Queue;

// Walks a queue oldest to newest (queueGetIterator) or newest to oldest
// (queueGetReverseIterator). The queue must not change during the walk.
struct QueueIterator {
    Queue* queue;
    int position;   // logical position of the next entry, 0 = oldest
    int step;       // +1 or -1
};

inline constexpr int kQueueFirstCapacity = 4;

Queue* createQueue();                        // no storage until the first push
void queueInitCapacity(Queue* queue, int n); // n empty slots; ignored while entries are held
void destroyQueue(Queue* queue);             // NULL: nothing
// fn is first called on every non-zero slot.
void destroyQueueEx(Queue* queue, void (*fn)(void* value));

// 1 when stored; 0 for a NULL queue or a full queue that cannot grow. A 0 value can be
// stored, but it then looks like an empty slot to destroyQueueEx and queuePrint.
int queuePush(Queue* queue, void* value);
void* queuePop(Queue* queue);                // the oldest entry, or 0 when empty or NULL
void* queuePeek(Queue* queue);
int queueContains(Queue* queue, void* value);
int queueFind(Queue* queue, void* value);    // storage index of the first match, or -1
// The slot n places after the oldest entry, wrapping; not checked against the count.
void** queueGetSlot(Queue* queue, int n);
void** queueGetStorageSlot(Queue* queue, int index);   // NULL for a bad index
// Moves the entries into n slots, oldest at index 0. 0 (nothing changed) when n is below
// the capacity or the capacity already is the largest allowed; n is cut to that largest.
int queueResize(Queue* queue, int n);
// 0 when max is not 0 (no limit) and below the capacity.
int queueSetMaxSize(Queue* queue, int max);
int queueGetMaxSize(Queue* queue);
int queueGetCount(Queue* queue);
int queueGetCapacity(Queue* queue);
int queueGetFreeSlots(Queue* queue);         // (largest capacity, or capacity) - count
int queueIsFull(Queue* queue);
int queueIsAtMax(Queue* queue);
int queueIsEmpty(Queue* queue);
void queueShuffle(Queue* queue);

void queueGetIterator(QueueIterator* iterator, Queue* queue);
void queueGetReverseIterator(QueueIterator* iterator, Queue* queue);
bool queueGetNext(QueueIterator* iterator, void** value);

void queuePrint(Queue* queue);
void queuePrintFind(Queue* queue, void* value);
void queueTest();
