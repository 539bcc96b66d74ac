// One heap that all running clients share: named, reference-counted blocks of any size taken
// from pages of shared memory that every client maps at the same addresses, and one
// cross-process mutex that serialises every use by every process and thread.
//
// A named block is used like this: sharedHeapAcquireEx; on 1 (first caller, the heap is locked)
// sharedHeapAllocMemory with the size, fill the data, sharedHeapUnlock; on 0 use the block's
// data; on 2 sharedHeapDisable with a reason and use ordinary memory.
#pragma once

#include <cstddef>
#include <cstdint>

struct SharedHeapState;
struct SharedRange;
typedef struct StashTableImp* StashTable;

inline constexpr char kSharedHeapManagerName[] = "sharedHeapMemoryManager";
inline constexpr char kSharedHeapMutexName[] = "Global\\sharedHeapMemoryManagerMutex";
inline constexpr char kSharedHeapPagePrefix[] = "sharedHeapAllocPage";  // then the page number
inline constexpr int kSharedHeapTableSize = 131072;
inline constexpr int kSharedHeapRingSize = 128;
inline constexpr std::size_t kSharedHeapNameSize = 256;         // at most 255 characters
inline constexpr std::size_t kSharedHeapReserveMin = 0xFFFFFF;  // reserving this or less gives 0
inline constexpr int kSharedHeapSettingDefault = 0x40000000;

// Results of sharedHeapAcquireEx, the values of the shared-memory acquire results.
inline constexpr int kSharedHeapAttached = 0;
inline constexpr int kSharedHeapFirstCaller = 1;
inline constexpr int kSharedHeapUnavailable = 2;

// A named block, itself allocated from the heap.
struct SharedHeapBlock {
    void* data;  // null until memory is allocated
    char name[kSharedHeapNameSize];
    uint32_t refCount;
    uint32_t size;
};

// Attaches to the heap, or makes it when this client is the first; the first acquire calls it.
void initSharedHeapMemoryManager();
// 0 attached (the count went up), 1 first caller (a record without data; the heap stays locked),
// 2 unavailable.
int sharedHeapAcquireEx(SharedHeapBlock** block, const char* name, const char* file, int line);
// The first caller's data: true on success. On failure the record is removed and freed.
bool sharedHeapAllocMemory(SharedHeapBlock* block, std::size_t size);
// Lowers the count; at 0 the name, the data and the record go. The caller holds the heap lock.
void sharedHeapReleaseMemory(SharedHeapBlock* block);

// The heap lock, taken again by the thread that holds it. Taking it first maps every page that
// other clients added since. The purpose and call site go to a ring of the last 128 lockers.
void sharedHeapLock(const char* purpose, const char* file, int line);
void sharedHeapUnlock();
// The same without waiting: false when another process or thread holds it.
bool sharedHeapTryLock(const char* purpose, const char* file, int line);
void sharedHeapUnlockIfLocked();  // when the calling thread holds it
bool sharedHeapIsLocked();        // whether this process holds it
bool sharedHeapIsEnabled();

// The heap's allocator, for the shared hash tables and arrays; the caller holds the lock. Null
// while the heap is not set up.
void* sharedHeapMalloc(std::size_t size);
void* sharedHeapCalloc(std::size_t count, std::size_t size);
void sharedHeapFree(void* p);

// Whether a table of string keys made in the heap with kStashCreateSharedMemory, which other
// clients change too, can be read and changed here (stashTableCheckShared over the pages this
// process mapped). The caller holds the lock.
bool sharedHeapCheckTable(StashTable table);
// The check of a named block found under name (null: any name) before it is used: a record in
// use in the heap whose name ends inside it and matches, and data, when it has some, in use
// with room for its size. Every acquire makes it; a block that fails turns the heap off.
bool sharedHeapCheckBlock(const SharedHeapBlock* block, const char* name,
                          const SharedHeapState* heap, const SharedRange* ranges,
                          std::size_t count);

// Turns the heap off for the run; later acquires answer 2.
void sharedHeapDisable(const char* reason);

// Diagnostics: the walk of named blocks into "sheepdump.csv" of the working folder, a self
// test, and a reservation that grows the heap once so later blocks find room.
void sharedHeapDump();
void testHeapAlloc();
std::size_t sharedHeapReserve(std::size_t size);
// A value kept for callers outside this client; nothing here reads it.
int sharedHeapGetSetting();
int sharedHeapSetSetting(int value);

// The allocator's only source of memory: a new page of exactly size bytes, published for every
// client; null on failure. The caller holds the heap lock.
void* sharedHeapAllocPage(std::size_t size);
