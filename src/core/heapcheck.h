// Heap checks and allocation tracing: the start-up of the memory diagnostics, validation of the
// heap and every pool's free list, heap totals and compaction, a ring of traced allocation
// calls and a poison fill for freed blocks.
#pragma once

#include <cstddef>
#include <cstdint>

struct FsInfo;

inline constexpr int kMemTraceSlots = 30;
inline constexpr int kMemTraceSlotSize = 128;
inline constexpr uint8_t kMemPoisonByte = 0xF7;
// Dumps and the memory log go to the log folder under these names.
inline constexpr const char kHeapDumpFile[] = "heap.log";
inline constexpr const char kHeapDumpCrtFile[] = "heap_crt.log";
inline constexpr const char kHeapDumpProcessFile[] = "heap_process.log";
inline constexpr const char kMemCheckLogFile[] = "memlog.txt";

// The two heaps the checks name. Both are the C runtime's allocator here: the process has no
// heap of its own beside it.
enum HeapId { kHeapRuntime = 0, kHeapProcess = 1 };

// Starts the memory monitor and the crash reporter's locks, registers the calling thread for
// crash dumps and gives the crash reporter its free-list check. Runs once.
void memCheckInit();

// 1 when the runtime heap, every pool's free list and the process heap all pass (each is
// checked even after a failure), else 0 with a message for each failure.
int heapValidateAll();
// 1 when the heap is sound. The allocator checks its blocks itself as it works and stops the
// program on damage, so a running program's heap answers 1.
int heapValidate(HeapId heap);
void heapCompact(HeapId heap);
void heapCompactAll();
uint64_t heapGetTotalSize(HeapId heap);   // bytes held, overhead included
// Prints the heap's totals; with a file name, writes the dump's header there too (the
// allocator lists no entries one by one). Answers the highest heap address.
uintptr_t heapDump(const char* fileName, HeapId heap);
void heapDumpCrtSummary();
void heapDumpToFile(HeapId heap);
void heapDumpAll();
// Creates the memory log, or empties it.
void memCheckClearLog();

// Traced runtime calls: each performs the call and records "name(block:size) @ file:line" in
// the next slot of the ring (the first record lands in slot 1).
void* memTraceMalloc(size_t size, const char* file, int line);
void* memTraceCalloc(size_t count, size_t size, const char* file, int line);
void* memTraceRealloc(void* block, size_t size, const char* file, int line);
void memTraceFree(void* block, const char* file, int line);
void memTraceOp(const char* operation, const void* block, size_t size, const char* file, int line);
// The ring, for debuggers and tests.
const char* memTraceSlot(int slot);
int memTraceLastSlot();

// Fills a runtime-heap block with the poison byte over its size and remembers it; the check
// stops the program at the first byte that changed since.
void memPoisonBlock(void* block);
void memCheckPoisonedBlocks();
[[noreturn]] void memForceCrash();

// Small runtime wrappers that sit here for the path code.
char* fileGetcwd(char* buffer, size_t size);   // buffer, or null when it is too small
int fileStat(const char* path, FsInfo* info);  // 0, or -1 when there is nothing there
int charToUpper(int c);                        // 'a' to 'z' only
