// Named pools of fixed-size records: chunked allocation with LIFO reuse, optional compaction,
// and the process-wide list of pools sorted by name.
//
// A module keeps one static pool per record type, created on first use:
//     static MemoryPool* s_pool;
//     if (!s_pool) { s_pool = createMemoryPool("Entity", __FILE__, __LINE__);
//                    initMemoryPool(s_pool, sizeof(Entity), 64); }
//     Entity* e = (Entity*)mpAlloc(s_pool);  ...  mpFree(s_pool, e);
// A pool is used by one thread at a time; one that the compaction pass of the main loop may
// touch (see mpSetDefaultCompactParams) is locked only while it waits for that pass.
#pragma once

#include <cstddef>

struct MemoryPool;

// A free record holds its own address in its first word and the next free record in its
// second, so no record is smaller than two words.
inline constexpr size_t kMemoryPoolMinStructSize = 2 * sizeof(void*);
// Bookkeeping bytes added to every chunk: room to start the records on a 16-byte boundary.
inline constexpr size_t kMemoryPoolChunkSlack = 3 * sizeof(void*);
inline constexpr int kMemoryPoolDefaultCompactFrequency = 500;
inline constexpr float kMemoryPoolDefaultCompactRatio = 0.5f;
inline constexpr int kMemoryPoolModeZero = 1;   // zero each record on allocation

// ---- Creation and setup ----

// name is kept, not copied: a literal or something that outlives the pool (NULL: unnamed).
MemoryPool* createMemoryPool(const char* name, const char* file, int line);
// Record size max(structSize, kMemoryPoolMinStructSize), rounded up to whole pointer words so
// that every record in a chunk stays aligned; turns zeroing on. Returns the chunk bytes
// (record size x structsPerChunk + kMemoryPoolChunkSlack).
size_t initMemoryPool(MemoryPool* pool, size_t structSize, size_t structsPerChunk);
// NULL: a new unnamed pool for file and line, initialised; otherwise the pool, emptied.
MemoryPool* initMemoryPoolLazy_dbg(MemoryPool* pool, size_t structSize, size_t structsPerChunk,
                                   const char* file, int line);
#define initMemoryPoolLazy(pool, structSize, structsPerChunk) \
    initMemoryPoolLazy_dbg((pool), (structSize), (structsPerChunk), __FILE__, __LINE__)
void memPoolRegister(MemoryPool* pool);
void mpSetMode(MemoryPool* pool, int mode);
int mpGetMode(MemoryPool* pool);
// Check for compaction every 500 net frees, compacting below half use.
void mpSetDefaultCompactParams(MemoryPool* pool);
void mpGetCompactParams(MemoryPool* pool, int* frequency, float* ratio);

// ---- Use ----

// file and line name the caller if the pool cannot grow.
void* mpAlloc_dbg(MemoryPool* pool, const char* file, int line);
#define mpAlloc(pool) mpAlloc_dbg((pool), __FILE__, __LINE__)
// A NULL record does nothing. Debug builds stop with a fatal error on a record freed twice.
void mpFree(MemoryPool* pool, void* record, const char* file);
#define mpFree(pool, record) mpFree((pool), (record), __FILE__)
// Back onto the free list without compaction bookkeeping and without locks.
void mpFreeQuick(MemoryPool* pool, void* record);
void mpFreeAll(MemoryPool* pool);               // every record free, chunks kept
void mpFreeAllocatedMemory(MemoryPool* pool);   // chunks given back, settings kept
void mpDestroy(MemoryPool* pool);
void destroyMemoryPool(MemoryPool* pool);       // as mpDestroy, filling the chunks with 0xFF
// Visits every allocated record in address order (sorts the pool's chunk list by address).
void mpForEachAllocated(MemoryPool* pool, void (*visit)(void* record));
void compactMemoryPool(MemoryPool* pool);
// Once a frame: compacts the pools that asked for it, then frees their chunks outside the
// locks. From its first call on, compaction checks only queue pools for it.
void mpCompactPools();

// ---- Queries (0 for a NULL pool where it makes sense) ----

size_t mpStructSize(MemoryPool* pool);
int mpGetAllocatedCount(MemoryPool* pool);
size_t mpGetAllocatedChunkMemory(MemoryPool* pool);
const char* mpGetName(MemoryPool* pool);
const char* mpGetFilename(MemoryPool* pool);
int mpGetFileLine(MemoryPool* pool);
int mpIsFreed(const void* record);
int mpIsFromPool(MemoryPool* pool, const void* address);
int mpIsInChunk(MemoryPool* pool, int chunkIndex, const void* address);
int mpIsInFreelist(MemoryPool* pool, const void* record);

// ---- Registry and checks ----

// Every registered pool in name order; takes no lock.
void mpForEachMemoryPool(void (*visit)(MemoryPool* pool, void* userData), void* userData);
// The pool lock; always taken after the heap lock (core/heaplock.h), never before it.
void memPoolLockGlobal();
void memPoolUnlockGlobal();
// 1 when the free list is sound (NULL is sound). Takes no lock; retries before reporting.
int mpVerifyFreelist(MemoryPool* pool);
int mpVerifyAllFreelists();
// The same verdict in one walk, without messages or retries: it allocates, locks and waits
// for nothing, so a crash filter may call it.
int mpVerifyAllFreelistsQuiet();
void mpVerifyFreelistCallback(MemoryPool* pool, void* validFlag);   // validFlag: int*
void testMemoryPool();

// ---- Memory monitor ----

// The memory monitor installs this to account the pools' chunks: operation 1 when a chunk is
// taken from the heap, 3 when it leaves the pool. Nothing is reported while none is installed.
inline constexpr int kMemPoolChunkAllocated = 1;
inline constexpr int kMemPoolChunkFreed = 3;
using MemPoolMonitorHook = void (*)(MemoryPool* pool, int operation, size_t bytes);
void mpSetMonitorHook(MemPoolMonitorHook hook);
