// The C runtime's heap: its totals, giving free memory back, block sizes, and a deliberate
// division fault for diagnostics that must stop the program where they stand.
#pragma once

#include <cstddef>
#include <cstdint>

// What the allocator reports about its memory, in bytes unless named a count.
struct HeapRuntimeTotals {
    uint64_t heapBytes;       // taken from the system for the ordinary heap
    uint64_t inUseBytes;      // in blocks handed out
    uint64_t freeBytes;       // held free inside the heap
    uint64_t freeChunks;      // free blocks, the quick-reuse ones included
    uint64_t mappedBlocks;    // large blocks mapped on their own
    uint64_t mappedBytes;
    uint64_t releasableBytes; // the free top of the heap that trimming would return
    uintptr_t topAddress;     // where the ordinary heap ends
};
// False (and all 0) when the allocator reports nothing.
bool heapRuntimeTotals(HeapRuntimeTotals* out);
// Gives the free memory the allocator can spare back to the system; true when some went.
bool heapRuntimeTrim();
// The usable bytes of a block from the runtime heap (0 for null).
size_t heapRuntimeBlockSize(const void* block);
// Stops the program with an integer division by zero (a SIGFPE), as a crash report expects.
[[noreturn]] void heapFaultDivideByZero();
