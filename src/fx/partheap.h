// The particle heap: 1 MiB blocks of chunks, first fit, merging on free, and a compaction that
// moves used chunks down and rewrites their owners' pointers. Each particle system takes one
// chunk for its particles; nothing here goes through the general allocator per particle.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kVhBlockSize = 1048576;

// Takes size bytes (rounded up to 4) for the owner, the address of the pointer through which
// its user reaches the data; the heap rewrites that pointer when it moves the data. 1, or 0
// with *owner null.
int vhAlloc(std::size_t size, void** owner);
// Frees the chunk *owner points at; *owner becomes null.
void vhFree(void** owner);
// Moves every block's used chunks together at its start; owners are rewritten.
void vhCompact();
// Frees every block (engine shutdown and tests); owners are not touched.
void vhReset();

struct VhStats {
    int blocks;
    int usedChunks, freeChunks;
    std::size_t usedBytes, freeBytes;
    std::size_t largestFree;  // over all blocks
};
VhStats vhStats();
// The bytes a chunk costs beyond its data (header and trailer).
std::size_t vhChunkOverhead();
// Total allocation size of the block holding the data (0 when not a heap chunk).
std::size_t vhBlockSizeOf(const void* data);
// Walks every block in address order and checks sizes, links and owners; true when sound.
bool vhCheck();
