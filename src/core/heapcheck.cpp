// Heap checks and allocation tracing: validation of the heap and the pools' free lists, heap
// totals, compaction and dumps, the trace ring and the poison fill.
#include "core/heapcheck.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "core/memmonitor.h"
#include "core/mempool.h"
#include "file/file.h"
#include "platform/fs.h"
#include "platform/heapinfo.h"
#include "platform/threadid.h"
#include "system/crash.h"
#include "system/log.h"
#include "system/osutil.h"
#include "system/strprintf.h"

namespace {

// Only this title line ever reaches a dump file; the totals themselves go to the console.
constexpr const char kDumpHeader[] = "DataSize, OverHead,  Address,   Region,    Flags\n";

// One step of heapValidateAll. check answers non-zero for a pass, and name is the text that the
// failure message prints.
struct CheckStep {
    const char* name;
    int (*check)();
};

// The table holds functions without parameters, so these two wrappers bind the heap id;
// mpVerifyAllFreelists already has that shape and is listed directly.
int checkRuntimeHeap() { return heapValidate(kHeapRuntime); }
int checkProcessHeap() { return heapValidate(kHeapProcess); }

// The order is part of the report: the runtime heap, the pools, the process heap.
constexpr CheckStep kChecks[] = {
    {"heapValidate(_crtheap, 0, NULL)", checkRuntimeHeap},
    {"mpVerifyAllFreelists()", mpVerifyAllFreelists},
    {"heapValidate(GetProcessHeap(), 0, NULL)", checkProcessHeap},
};

// One walk's totals, as the dump prints them.
struct HeapTotals {
    uint64_t entries, dataBytes, overheadBytes;
    uintptr_t highestAddress;
    uint64_t largestUncommitted, regions, uncommittedBytes, busyBytes, otherEntries;
};

// Takes one snapshot from the runtime allocator and maps it onto the dump's columns. Both heap ids
// get these same figures, since no id is passed in.
HeapTotals readTotals() {
    HeapRuntimeTotals r;
    heapRuntimeTotals(&r);
    HeapTotals t{};
    t.entries = r.freeChunks + r.mappedBlocks;
    t.dataBytes = r.heapBytes + r.mappedBytes;
    uint64_t accounted = r.inUseBytes + r.freeBytes;
    // Overhead is what the heap holds beyond its used and free bytes: 1000 held, 600 in use and
    // 300 free give 100. The comparison comes first because the values are unsigned, and a sum
    // above heapBytes would wrap to a huge number.
    t.overheadBytes = r.heapBytes > accounted ? r.heapBytes - accounted : 0;
    t.highestAddress = r.topAddress;
    t.largestUncommitted = r.releasableBytes;
    t.regions = 1;
    t.uncommittedBytes = r.freeBytes;
    t.busyBytes = r.inUseBytes + r.mappedBytes;
    t.otherEntries = r.mappedBlocks;
    return t;
}

// The dumps and the memory log lie in the log folder (which ends in a separator).
void logPath(const char* name, char* out, size_t size) {
    bufPrintf(out, int(size), "%s%s", logGetDir(), name);
}

// Holds the slot claimed last, not the next free one. Starting from 0, the records fill slots 1 to
// 29, and the 30th wraps round to slot 0.
std::atomic<int> g_traceIndex{0};
char g_trace[kMemTraceSlots][kMemTraceSlotSize];

// Remembers a single block. Each memPoisonBlock call replaces the record, so a check covers just
// the block poisoned last.
struct PoisonRecord {
    unsigned char* block;
    size_t bytes;
    int remembered;
};
PoisonRecord g_poison;

}  // namespace

void memCheckInit() {
    static std::atomic<bool> done{false};
    // exchange returns the previous value, so of several callers exactly one sees false and goes
    // on to the start-up steps.
    if (done.exchange(true)) return;
    memMonitorInit();
    crashInitLocks();
    crashRegisterThread(nullptr, threadCurrentId());
    crashSetFreelistCheckHook(mpVerifyAllFreelistsQuiet);
}

int heapValidateAll() {
    int valid = 1;
    for (const CheckStep& step : kChecks) {
        // Any non-zero answer counts as a pass. A failure clears valid for good, but the loop
        // carries on so that later steps are reported too.
        if (step.check()) continue;
        valid = 0;
        OutputDebugStringf("Heap validation failed on %s\r\n", step.name);
        consolePrintf("Heap validation failed on %s\n", step.name);
    }
    return valid;
}

// Since this answers 1 for both heaps, the result of heapValidateAll rests on the pools' free
// lists.
int heapValidate(HeapId) { return 1; }

void heapCompact(HeapId) { heapRuntimeTrim(); }

void heapCompactAll() {
    heapRuntimeTrim();
    heapCompact(kHeapRuntime);
    heapCompact(kHeapProcess);
}

uint64_t heapGetTotalSize(HeapId) {
    HeapTotals t = readTotals();
    return t.dataBytes + t.overheadBytes;
}

// A null name skips the file part. A file that cannot be opened is passed over without a message,
// and the totals are still printed and the address returned.
uintptr_t heapDump(const char* fileName, HeapId) {
    if (fileName) {
        char path[1024];
        logPath(fileName, path, sizeof path);
        if (FileWrapper* f = x_fopen(path, "wt")) {
            // The size is reduced by one to keep the string's closing zero byte out of the text
            // file.
            x_fwrite(kDumpHeader, 1, sizeof kDumpHeader - 1, f);
            x_fclose(f);
        }
    }
    HeapTotals t = readTotals();
    consolePrintf("Total: %llu allocations, %llu bytes, %llu overhead, max address: %llu, max "
                  "uncommited: %llu\n",
                  (unsigned long long)t.entries, (unsigned long long)t.dataBytes,
                  (unsigned long long)t.overheadBytes, (unsigned long long)t.highestAddress,
                  (unsigned long long)t.largestUncommitted);
    consolePrintf("   Num regions: %llu, total uncommited: %llu, total busy (alloced): %llu, num "
                  "other: %llu\n",
                  (unsigned long long)t.regions, (unsigned long long)t.uncommittedBytes,
                  (unsigned long long)t.busyBytes, (unsigned long long)t.otherEntries);
    return t.highestAddress;
}

void heapDumpCrtSummary() { heapDump(nullptr, kHeapRuntime); }

void heapDumpToFile(HeapId heap) { heapDump(kHeapDumpFile, heap); }

void heapDumpAll() {
    heapDump(kHeapDumpCrtFile, kHeapRuntime);
    heapDump(kHeapDumpProcessFile, kHeapProcess);
}

void memCheckClearLog() {
    char path[1024];
    logPath(kMemCheckLogFile, path, sizeof path);
    // Opening for writing already creates or truncates the file, so there is nothing to write
    // before closing it.
    if (FileWrapper* f = x_fopen(path, "w")) x_fclose(f);
}

// ---- Trace ring ----

namespace {

// Blocks are recorded by address only: fresh ones hold nothing to read yet.
void traceRecord(const char* operation, uintptr_t block, size_t size, const char* file, int line) {
    int slot = g_traceIndex.load(std::memory_order_relaxed);
    int next;
    do {
        // Claims the next slot without a lock. When another thread moved the index first, the
        // exchange fails and reloads slot, and next is worked out again from the new value; 29 is
        // followed by 0.
        next = slot + 1 == kMemTraceSlots ? 0 : slot + 1;
    } while (!g_traceIndex.compare_exchange_weak(slot, next, std::memory_order_relaxed));
    // The address is padded to two hex digits per pointer byte, 16 digits where pointers have 8
    // bytes. Null texts become empty ones because %s needs a valid pointer.
    bufPrintf(g_trace[next], kMemTraceSlotSize, "%s(%0*llX:%lld) @ %s:%d",
              operation ? operation : "", int(2 * sizeof(void*)),
              (unsigned long long)block, (long long)size, file ? file : "", line);
}

}  // namespace

void memTraceOp(const char* operation, const void* block, size_t size, const char* file, int line) {
    traceRecord(operation, reinterpret_cast<uintptr_t>(block), size, file, line);
}

void* memTraceMalloc(size_t size, const char* file, int line) {
    void* block = std::malloc(size);
    // Recorded after the call because the address is known only then; a failed allocation shows up
    // as address zero.
    traceRecord("malloc", reinterpret_cast<uintptr_t>(block), size, file, line);
    return block;
}

void* memTraceCalloc(size_t count, size_t size, const char* file, int line) {
    void* block = std::calloc(count, size);
    // The record holds the whole request, so 4 elements of 16 bytes appear as 64.
    traceRecord("calloc", reinterpret_cast<uintptr_t>(block), count * size, file, line);
    return block;
}

void* memTraceRealloc(void* block, size_t size, const char* file, int line) {
    void* moved = std::realloc(block, size);
    // The record shows the address that realloc returned; the old address is not kept.
    traceRecord("realloc", reinterpret_cast<uintptr_t>(moved), size, file, line);
    return moved;
}

void memTraceFree(void* block, const char* file, int line) {
    // Recorded before the block is released. Afterwards another thread could be given the same
    // address, and its allocation could enter the ring ahead of this free. Size is logged as 0.
    traceRecord("free", reinterpret_cast<uintptr_t>(block), 0, file, line);
    std::free(block);
}

const char* memTraceSlot(int slot) {
    return slot >= 0 && slot < kMemTraceSlots ? g_trace[slot] : nullptr;
}

int memTraceLastSlot() { return g_traceIndex.load(std::memory_order_relaxed); }

// ---- Poison ----

void memPoisonBlock(void* block) {
    if (!block) return;
    // The block must still be allocated here: its size is asked from the allocator, and all of
    // those bytes are then overwritten.
    size_t bytes = heapRuntimeBlockSize(block);
    std::memset(block, kMemPoisonByte, bytes);
    g_poison = PoisonRecord{static_cast<unsigned char*>(block), bytes, 1};
}

void memCheckPoisonedBlocks() {
    // Before the first memPoisonBlock call the record is all zero, and there is nothing to
    // compare.
    if (!g_poison.remembered || !g_poison.block) return;
    for (size_t i = 0; i < g_poison.bytes; ++i)
        if (g_poison.block[i] != kMemPoisonByte) memForceCrash();
}

void memForceCrash() { heapFaultDivideByZero(); }

// ---- Runtime wrappers ----

char* fileGetcwd(char* buffer, size_t size) {
    return buffer && fsCurrentDir(buffer, size) ? buffer : nullptr;
}

int fileStat(const char* path, FsInfo* info) {
    // Stands in when the caller passes a null info and only wants to know whether the path exists.
    FsInfo scratch;
    return path && fsStat(path, info ? info : &scratch) ? 0 : -1;
}

// Works on the character codes alone, whatever the C locale: 'q' (113) becomes 'Q' (81), and
// everything outside 'a' to 'z' comes back unchanged.
int charToUpper(int c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }
