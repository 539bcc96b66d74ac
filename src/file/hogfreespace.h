// The free-space map of a hog archive: the holes left in its data area, sorted into size
// buckets, so that new and rewritten files can be placed into them instead of at the end.
#pragma once

#include <cstdint>

inline constexpr int kHfstBucketCount = 36;
inline constexpr uint64_t kHfstSmallestBucketSize = 8;   // bucket 0: blocks up to 8 bytes

// One hole, in a doubly linked bucket list; from the pool "HFSTFreeElement".
struct HFSTFreeElement {
    HFSTFreeElement* next;
    HFSTFreeElement* previous;
    uint64_t offset;
    uint64_t size;
};

// Embedded zeroed in each archive; the elements come from one pool shared by every map.
struct HogFreeSpaceTracker {
    uint64_t end;       // first position after the stored data; space at the end is taken here
    uint64_t minimum;   // nothing below it is handed out (the start of the data area)
    HFSTFreeElement* buckets[kHfstBucketCount];
};

// Bucket k > 0 holds blocks larger than 8 x 2^(k-1) and at most 8 x 2^k bytes. Sizes beyond
// the last bucket answer their true class; they are kept in the last bucket.
int hfstSizeClass(uint64_t size);

void hfstSetEnd(HogFreeSpaceTracker* tracker, uint64_t end);
// Raises the end to the minimum when it is lower; holes below the minimum are dropped, and a
// hole reaching above it keeps that part.
void hfstSetMinimum(HogFreeSpaceTracker* tracker, uint64_t minimum);
// Gives a block back, cut to [minimum, end). A block that then ends at the end moves the end
// back instead of becoming a hole. Adjacent holes are not merged.
void hfstFree(HogFreeSpaceTracker* tracker, uint64_t offset, uint64_t size);
// A position for size bytes: the best-fitting hole that is strictly larger than size (the
// one whose size is nearest preferredSize), its tail given back; else the end, which grows
// by size. 0 when the end cannot grow that far.
uint64_t hfstAlloc(HogFreeSpaceTracker* tracker, uint64_t size, uint64_t preferredSize);
// Every hole back to the pool and the map zeroed.
void hfstClear(HogFreeSpaceTracker* tracker);

