// The free-space map of a hog archive: the holes left in its data area, sorted into size
// buckets, so that new and rewritten files can be placed into them instead of at the end.
#include "file/hogfreespace.h"

#include <bit>
#include <cstring>
#include <mutex>

#include "core/mempool.h"

namespace {

constexpr int kElementsPerChunk = 1024;
constexpr int kLastBucket = kHfstBucketCount - 1;

// Every archive's map takes its elements from this one pool, while each map is guarded only
// by its own archive's data lock: requests on two archives from two threads would otherwise
// race on the pool.
std::mutex g_elementLock;

MemoryPool* elementPool() {
    static MemoryPool* pool = [] {
        MemoryPool* p = createMemoryPool("HFSTFreeElement", __FILE__, __LINE__);
        initMemoryPool(p, sizeof(HFSTFreeElement), kElementsPerChunk);
        return p;
    }();
    return pool;
}

HFSTFreeElement* takeElement() {
    std::lock_guard<std::mutex> lock(g_elementLock);
    return static_cast<HFSTFreeElement*>(mpAlloc(elementPool()));
}

void returnElement(HFSTFreeElement* element) {
    std::lock_guard<std::mutex> lock(g_elementLock);
    mpFree(elementPool(), element);
}

int bucketOf(uint64_t size) {
    int k = hfstSizeClass(size);
    return k > kLastBucket ? kLastBucket : k;
}

void unlink(HogFreeSpaceTracker* tracker, int bucket, HFSTFreeElement* element) {
    if (element->previous) element->previous->next = element->next;
    else tracker->buckets[bucket] = element->next;
    if (element->next) element->next->previous = element->previous;
}

void pushHole(HogFreeSpaceTracker* tracker, uint64_t offset, uint64_t size) {
    HFSTFreeElement* element = takeElement();
    int bucket = bucketOf(size);
    element->offset = offset;
    element->size = size;
    element->previous = nullptr;
    element->next = tracker->buckets[bucket];
    if (element->next) element->next->previous = element;
    tracker->buckets[bucket] = element;
}

uint64_t distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

}  // namespace

int hfstSizeClass(uint64_t size) {
    if (size <= kHfstSmallestBucketSize) return 0;
    // The doublings of 8 needed to reach size: ceil(log2(size)) - 3.
    return int(std::bit_width(size - 1)) - 3;
}

void hfstSetEnd(HogFreeSpaceTracker* tracker, uint64_t end) {
    elementPool();
    tracker->end = end;
}

void hfstSetMinimum(HogFreeSpaceTracker* tracker, uint64_t minimum) {
    elementPool();
    if (tracker->minimum == minimum) return;
    tracker->minimum = minimum;
    if (tracker->end < minimum) tracker->end = minimum;
    for (int b = 0; b < kHfstBucketCount; ++b) {
        HFSTFreeElement* element = tracker->buckets[b];
        while (element) {
            HFSTFreeElement* next = element->next;
            if (element->offset < minimum) {
                uint64_t offset = element->offset;
                uint64_t size = element->size;
                unlink(tracker, b, element);
                returnElement(element);
                // What stays begins at the minimum and is no larger, so it lands at the head
                // of this bucket or of one already walked, and is not visited again.
                hfstFree(tracker, offset, size);
            }
            element = next;
        }
    }
}

void hfstFree(HogFreeSpaceTracker* tracker, uint64_t offset, uint64_t size) {
    if (size == 0) return;
    // A block from a damaged list may claim to run past the last position; it ends there.
    uint64_t blockEnd = size > UINT64_MAX - offset ? UINT64_MAX : offset + size;
    if (blockEnd <= tracker->minimum) return;
    if (offset < tracker->minimum) offset = tracker->minimum;
    if (blockEnd > tracker->end) blockEnd = tracker->end;
    // Space at or beyond the end is free already.
    if (offset >= blockEnd) return;
    if (blockEnd == tracker->end) {
        tracker->end = offset;
        return;
    }
    pushHole(tracker, offset, blockEnd - offset);
}

uint64_t hfstAlloc(HogFreeSpaceTracker* tracker, uint64_t size, uint64_t preferredSize) {
    int first = hfstSizeClass(size);
    int preferred = hfstSizeClass(preferredSize);
    HFSTFreeElement* best = nullptr;
    int bestBucket = -1;
    for (int b = first; b < kHfstBucketCount; ++b) {
        for (HFSTFreeElement* e = tracker->buckets[b]; e; e = e->next) {
            // A hole of exactly the size would leave nothing behind; it is kept for later.
            if (e->size <= size) continue;
            if (!best) {
                best = e;
                bestBucket = b;
                continue;
            }
            uint64_t d = distance(e->size, preferredSize);
            uint64_t bestD = distance(best->size, preferredSize);
            if (d < bestD || (d == bestD && e->offset < best->offset)) {
                best = e;
                bestBucket = b;
            }
        }
        if (b >= preferred && best) break;
    }
    if (best) {
        uint64_t offset = best->offset;
        uint64_t holeSize = best->size;
        unlink(tracker, bestBucket, best);
        returnElement(best);
        hfstFree(tracker, offset + size, holeSize - size);
        return offset;
    }
    if (size > UINT64_MAX - tracker->end) return 0;
    uint64_t offset = tracker->end;
    tracker->end += size;
    return offset;
}

void hfstClear(HogFreeSpaceTracker* tracker) {
    for (int b = 0; b < kHfstBucketCount; ++b) {
        HFSTFreeElement* element = tracker->buckets[b];
        while (element) {
            HFSTFreeElement* next = element->next;
            returnElement(element);
            element = next;
        }
    }
    std::memset(tracker, 0, sizeof *tracker);
}
