// Size-class pools with a size header per block and byte accounting.
#include "sound/oggalloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "core/mempool.h"

namespace {

struct SizeClass {
    size_t size;
    size_t perChunk;
};
// Sizes must ascend, because oggSizeClass takes the first that fits, and the last must equal
// kOggLargestClass. The second number is passed to the pool as its blocks per chunk.
constexpr SizeClass kClasses[kOggClassCount] = {
    {128, 100},   {640, 100},   {1024, 50},   {10240, 10},  {51200, 10},   {102400, 5},
    {204800, 2},  {307200, 2},  {409600, 1},  {512000, 1},  {1024000, 1},
};

MemoryPool* g_pools[kOggClassCount] = {};
std::string g_poolNames[kOggClassCount];
OggAllocStats g_stats{};
OggAllocCharge* g_charge = nullptr;

// Creates the pool on first use. The class must be 1 to 11: class 0 means the C heap and would
// index before the array.
MemoryPool* poolOf(int sizeClass) {
    MemoryPool*& pool = g_pools[sizeClass - 1];
    if (!pool) {
        const size_t size = kClasses[sizeClass - 1].size;
        // The pool keeps the name's address: it lives for the run beside it.
        g_poolNames[sizeClass - 1] = "oggPool(" + std::to_string(size) + "b)";
        pool = createMemoryPool(g_poolNames[sizeClass - 1].c_str(), __FILE__, __LINE__);
        // The header is added to the class size, so a full 128-byte request still fits: its pool
        // element is 144 bytes.
        initMemoryPool(pool, size + kOggBlockHeader, kClasses[sizeClass - 1].perChunk);
        // The decoder's buffers are filled before use: zeroing them would only cost time.
        mpSetMode(pool, 0);
    }
    return pool;
}

// The amount may be negative, as when oggRealloc shrinks a block; the peak then stays where it
// was.
void raise(int64_t& counter, int64_t& peak, int64_t by) {
    counter += by;
    peak = std::max(peak, counter);
}

// Valid only for addresses handed out by oggMalloc, which lie kOggBlockHeader bytes past the start
// of the raw block.
size_t& storedSize(void* block) { return *reinterpret_cast<size_t*>(static_cast<char*>(block) - kOggBlockHeader); }

}  // namespace

// 128 gives class 1, 129 gives class 2 and 1024001 gives 0. A size of 0 also lands in class 1, so
// it still gets a real block.
int oggSizeClass(size_t size) {
    for (int i = 0; i < kOggClassCount; ++i)
        if (kClasses[i].size >= size) return i + 1;
    return 0;
}

size_t oggClassSize(int sizeClass) {
    return sizeClass >= 1 && sizeClass <= kOggClassCount ? kClasses[sizeClass - 1].size : 0;
}

size_t oggBlockSize(const void* block) { return block ? storedSize(const_cast<void*>(block)) : 0; }

void oggSetCharge(OggAllocCharge* charge) { g_charge = charge; }

OggAllocStats oggAllocStats() { return g_stats; }

// The pooled counter takes the whole class size and the total only the request: 700 bytes add 1024
// to pooledBytes but 700 to allBytes, so the total is not the sum of the other two.
void* oggMalloc(size_t size) {
    const int sizeClass = oggSizeClass(size);
    char* raw = nullptr;
    if (sizeClass) {
        raw = static_cast<char*>(mpAlloc(poolOf(sizeClass)));
        if (!raw) return nullptr;
        const auto bytes = int64_t(kClasses[sizeClass - 1].size);
        raise(g_stats.pooledBytes, g_stats.pooledPeak, bytes);
        if (g_charge) g_charge->pooledBytes += bytes;
    } else {
        if (size > std::numeric_limits<size_t>::max() - kOggBlockHeader) return nullptr;
        raw = static_cast<char*>(std::malloc(size + kOggBlockHeader));
        if (!raw) return nullptr;
        raise(g_stats.heapBytes, g_stats.heapPeak, int64_t(size));
        if (g_charge) g_charge->heapBytes += int64_t(size);
    }
    raise(g_stats.allBytes, g_stats.allPeak, int64_t(size));
    void* block = raw + kOggBlockHeader;
    // The requested size is stored rather than the class; oggFree and oggRealloc work the class
    // out from it again.
    storedSize(block) = size;
    return block;
}

void* oggCalloc(size_t count, size_t size) {
    // Rejects a product that would wrap and yield too small a block; a size of 0 is tested first
    // to avoid dividing by it.
    if (size && count > std::numeric_limits<size_t>::max() / size) return nullptr;
    void* block = oggMalloc(count * size);
    if (block) std::memset(block, 0, count * size);
    return block;
}

void* oggRealloc(void* block, size_t size) {
    if (!block) return oggMalloc(size);
    const size_t old = storedSize(block);
    const int oldClass = oggSizeClass(old);
    // Growing from 700 to 1000 stays in class 3, so only the stored size and allBytes change, by
    // 300. Heap blocks have class 0 and always move, even when shrinking.
    if (oldClass && oldClass == oggSizeClass(size)) {
        raise(g_stats.allBytes, g_stats.allPeak, int64_t(size) - int64_t(old));
        storedSize(block) = size;
        return block;
    }
    void* moved = oggMalloc(size);
    if (!moved) return nullptr;  // the old block stays valid, as realloc leaves it
    std::memcpy(moved, block, std::min(old, size));
    // Freed only after the copy, so both blocks are counted for a moment and the peaks include
    // them both.
    oggFree(block);
    return moved;
}

void oggFree(void* block) {
    if (!block) return;
    const size_t size = storedSize(block);
    const int sizeClass = oggSizeClass(size);
    char* raw = static_cast<char*>(block) - kOggBlockHeader;
    g_stats.allBytes -= int64_t(size);
    if (sizeClass) {
        const auto bytes = int64_t(kClasses[sizeClass - 1].size);
        g_stats.pooledBytes -= bytes;
        // The charge goes to whoever is current now, so a decoder's balance returns to 0 only if
        // its blocks are freed while it is current.
        if (g_charge) g_charge->pooledBytes -= bytes;
        mpFree(g_pools[sizeClass - 1], raw);
    } else {
        g_stats.heapBytes -= int64_t(size);
        if (g_charge) g_charge->heapBytes -= int64_t(size);
        std::free(raw);
    }
}
