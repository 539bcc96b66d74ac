// The C runtime's heap: its totals, giving free memory back, block sizes, and a deliberate
// division fault for diagnostics that must stop the program where they stand.
#include "platform/heapinfo.h"

#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace {

volatile int g_zero = 0;
volatile int g_dividend = 1;

// Both operands are read at run time, so the compiler emits a real division; the sanitizers
// would report it instead of letting the processor fault.
__attribute__((no_sanitize("undefined"))) int divideByZero() { return g_dividend / g_zero; }

}  // namespace

bool heapRuntimeTotals(HeapRuntimeTotals* out) {
    if (!out) return false;
    *out = HeapRuntimeTotals{};
    struct mallinfo2 info = mallinfo2();
    out->heapBytes = info.arena;
    out->inUseBytes = info.uordblks;
    out->freeBytes = info.fordblks;
    out->freeChunks = uint64_t(info.ordblks) + uint64_t(info.smblks);
    out->mappedBlocks = info.hblks;
    out->mappedBytes = info.hblkhd;
    out->releasableBytes = info.keepcost;
    out->topAddress = reinterpret_cast<uintptr_t>(sbrk(0));
    return info.arena || info.hblkhd || info.uordblks;
}

bool heapRuntimeTrim() { return malloc_trim(0) != 0; }

size_t heapRuntimeBlockSize(const void* block) {
    return block ? malloc_usable_size(const_cast<void*>(block)) : 0;
}

void heapFaultDivideByZero() {
    // Processors without a division trap go on with some value: raise the signal then.
    int result = divideByZero();
    (void)result;
    raise(SIGFPE);
    std::abort();
}
