// Size-class pools for the decoder's memory: blocks of eleven fixed sizes from named pools,
// larger ones from the C heap, each with its requested size in a header before the address,
// and byte counters (all, pooled, heap, with peaks) charged to the decoder that is current.
// Sound thread only.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kOggClassCount = 11;
inline constexpr size_t kOggLargestClass = 1024000;
// Room for the stored size that keeps every block 16-byte aligned.
inline constexpr size_t kOggBlockHeader = 16;

// What one decoder was charged while it was current.
struct OggAllocCharge {
    int64_t pooledBytes = 0;
    int64_t heapBytes = 0;
};

struct OggAllocStats {
    int64_t allBytes, allPeak;
    int64_t pooledBytes, pooledPeak;
    int64_t heapBytes, heapPeak;
};

void* oggMalloc(size_t size);
void* oggCalloc(size_t count, size_t size);
void* oggRealloc(void* block, size_t size);
void oggFree(void* block);

// The class (1..11) that serves size, 0 for the heap.
int oggSizeClass(size_t size);
size_t oggClassSize(int sizeClass);
// The size stored for a block handed out.
size_t oggBlockSize(const void* block);
// null: nobody is charged.
void oggSetCharge(OggAllocCharge* charge);
OggAllocStats oggAllocStats();
