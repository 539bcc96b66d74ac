// Named pools of fixed-size records: chunked allocation with LIFO reuse, optional compaction,
// and the process-wide list of pools sorted by name.
#include "core/mempool.h"

#include <atomic>
#include <cstdarg>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "core/arrayold.h"
#include "core/earray.h"
#include "core/heaplock.h"
#include "core/nocase.h"
#include "system/error.h"
#include "system/osutil.h"
#include "system/sort.h"

namespace {

constexpr const char* kUnnamedPoolName = "*** UnnamedMemoryPool";
constexpr uintptr_t kChunkAlignment = 16;
constexpr uint32_t kFlagZero = 1u << 0;      // zero each record on allocation
constexpr uint32_t kFlagWaiting = 1u << 1;   // queued for mpCompactPools
constexpr int kPoolLockSpinCount = 4000;
constexpr int kVerifyRetries = 5;
constexpr int kVerifyMessageSize = 4096;
// mpForEachAllocated sorts a copy of the free list on the stack up to this many entries.
constexpr size_t kStackFreeListEntries = 256;

// What a free record holds. A record in use carries no tag.
struct FreeStruct {
    FreeStruct* self;
    FreeStruct* next;
};

}  // namespace

struct MemoryPool {
    MemoryPool* next = nullptr;
    MemoryPool* prev = nullptr;
    const char* name = nullptr;
    const char* file = nullptr;
    int line = 0;
    size_t structSize = 0;
    size_t structsPerChunk = 0;
    ArrayOld chunks{};              // raw heap blocks, in the order they were taken
    FreeStruct* freeList = nullptr;
    int allocatedCount = 0;
    size_t chunkBytes = 0;
    int compactFrequency = 0;       // net frees between compaction checks; 0 never
    int compactCounter = 0;
    float compactRatio = 0;
    // Atomic because the compaction pass clears kFlagWaiting on the main thread while the
    // owner reads it to decide whether to lock.
    std::atomic<uint32_t> flags{0};
};

namespace {

// The pool lock: a recursive lock that spins a while before sleeping, like the critical
// section it stands for (the compaction pass re-enters it through the free paths).
class PoolLock {
public:
    void lock() {
        for (int i = 0; i < kPoolLockSpinCount; ++i)
            if (mutex_.try_lock()) return;
        mutex_.lock();
    }
    void unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// Built on first use: pools are created from static initialisers of other files.
PoolLock& poolLock() {
    static PoolLock lock;
    return lock;
}

// The heap lock first, then the pool lock: the memory monitor takes them in the same order.
struct BothLocks {
    HeapLockScope heap;
    std::lock_guard<PoolLock> pool{poolLock()};
};

// Guarded by the pool lock (the list is walked without it by mpForEachMemoryPool, as the
// debug commands do).
MemoryPool* g_poolHead = nullptr;
MemoryPool** g_compactList = nullptr;
void* g_deferredChunks = nullptr;   // chunks waiting to be freed, linked through their first word
std::atomic<bool> g_deferredCompaction{false};
std::atomic<MemPoolMonitorHook> g_monitorHook{nullptr};

const char* orEmpty(const char* text) { return text ? text : ""; }

void reportChunk(MemoryPool* pool, int operation) {
    if (MemPoolMonitorHook hook = g_monitorHook.load(std::memory_order_acquire))
        hook(pool, operation, pool->chunkBytes);
}

char* chunkStart(void* block) {
    auto at = reinterpret_cast<uintptr_t>(block);
    return reinterpret_cast<char*>((at + kChunkAlignment - 1) & ~(kChunkAlignment - 1));
}

bool inBlock(const MemoryPool* pool, const void* block, const void* address) {
    auto a = reinterpret_cast<uintptr_t>(address);
    auto b = reinterpret_cast<uintptr_t>(block);
    return a >= b && a < b + pool->chunkBytes;
}

int chunkIndexOf(const MemoryPool* pool, const void* address) {
    for (int i = 0; i < pool->chunks.count; ++i)
        if (inBlock(pool, pool->chunks.items[i], address)) return i;
    return -1;
}

size_t totalSlots(const MemoryPool* pool) {
    return pool->structsPerChunk * size_t(pool->chunks.count);
}

// Tags every record of the chunk and links them in ascending order in front of oldHead.
FreeStruct* linkChunk(const MemoryPool* pool, void* block, FreeStruct* oldHead) {
    char* first = chunkStart(block);
    for (size_t i = 0; i < pool->structsPerChunk; ++i) {
        auto* s = reinterpret_cast<FreeStruct*>(first + i * pool->structSize);
        s->self = s;
        s->next = i + 1 < pool->structsPerChunk
                      ? reinterpret_cast<FreeStruct*>(first + (i + 1) * pool->structSize)
                      : oldHead;
    }
    return reinterpret_cast<FreeStruct*>(first);
}

void addChunk(MemoryPool* pool, const char* file, int line) {
    // A pool without sizes would link records it does not have.
    if (pool->structsPerChunk == 0)
        FatalErrorf("(%s:%d) memory pool %s used before initMemoryPool", orEmpty(file), line,
                    orEmpty(pool->name));
    bool zero = pool->flags.load(std::memory_order_relaxed) & kFlagZero;
    void* block = zero ? std::calloc(1, pool->chunkBytes) : std::malloc(pool->chunkBytes);
    // Nobody checks an allocation for NULL, so a pool that cannot grow stops the program.
    if (!block) {
        if (file) FatalErrorf("(%s:%d) memory pool could not grow by %zu bytes", file, line,
                              pool->chunkBytes);
        FatalErrorf("memory pool could not grow by %zu bytes", pool->chunkBytes);
    }
    pool->freeList = linkChunk(pool, block, pool->freeList);
    arrayOldPush(&pool->chunks, block);
    reportChunk(pool, kMemPoolChunkAllocated);
}

void* allocStruct(MemoryPool* pool, const char* file, int line) {
    if (!pool->freeList) addChunk(pool, file, line);
    FreeStruct* s = pool->freeList;
    pool->freeList = s->next;
    uint32_t flags = pool->flags.load(std::memory_order_relaxed);
    if (flags & kFlagZero) {
        std::memset(static_cast<void*>(s), 0, pool->structSize);
    } else {
        s->self = nullptr;
        s->next = nullptr;
    }
    ++pool->allocatedCount;
    if (pool->compactFrequency && !(flags & kFlagWaiting) && pool->compactCounter > 0)
        --pool->compactCounter;
    return s;
}

void linkFree(MemoryPool* pool, void* record) {
    auto* s = static_cast<FreeStruct*>(record);
    s->self = s;
    s->next = pool->freeList;
    pool->freeList = s;
    --pool->allocatedCount;
}

// Walks at most one more entry than the pool has records, so a looped list ends too.
bool onFreeList(const MemoryPool* pool, const void* record) {
    size_t limit = totalSlots(pool) + 1;
    for (const FreeStruct* s = pool->freeList; s && limit; s = s->next, --limit)
        if (s == record) return true;
    return false;
}

// A second free would make the record its own successor and hand it out twice; the tag alone
// could be a live record's first field, so the free list has the last word.
void checkNotFreed(MemoryPool* pool, void* record, const char* file) {
#ifndef NDEBUG
    if (mpIsFreed(record) && onFreeList(pool, record))
        FatalErrorf("MemoryPool %s: record at %p freed twice (%s)", orEmpty(pool->name), record,
                    orEmpty(file));
#else
    (void)pool, (void)record, (void)file;
#endif
}

void removeFromCompactList(MemoryPool* pool) {
    eaFindAndRemoveFast(&g_compactList, pool);
    pool->flags.fetch_and(~kFlagWaiting, std::memory_order_release);
}

void maybeCompact(MemoryPool* pool, float ratio) {
    if (pool->chunks.count < 3) return;
    double used = double(uint32_t(pool->allocatedCount)) / double(uint32_t(totalSlots(pool)));
    if (!(used < ratio)) return;
    if (!g_deferredCompaction.load(std::memory_order_acquire)) {
        compactMemoryPool(pool);
        return;
    }
    BothLocks locks;
    pool->flags.fetch_or(kFlagWaiting, std::memory_order_relaxed);
    eaPush(&g_compactList, pool);
}

void freeStruct(MemoryPool* pool, void* record, const char* file) {
    checkNotFreed(pool, record, file);
    linkFree(pool, record);
    if (pool->compactFrequency &&
        !(pool->flags.load(std::memory_order_relaxed) & kFlagWaiting) &&
        ++pool->compactCounter >= pool->compactFrequency) {
        maybeCompact(pool, pool->compactRatio);
        pool->compactCounter = 0;
    }
}

void freeChunkBlock(MemoryPool* pool, void* block) {
    reportChunk(pool, kMemPoolChunkFreed);
    std::free(block);
}

void freeAllChunks(MemoryPool* pool) {
    for (int i = 0; i < pool->chunks.count; ++i) freeChunkBlock(pool, pool->chunks.items[i]);
    arrayOldFreeItems(&pool->chunks);
    pool->freeList = nullptr;
}

void unlinkPool(MemoryPool* pool) {
    if (g_deferredCompaction.load(std::memory_order_acquire)) {
        std::lock_guard<PoolLock> lock(poolLock());
        if (pool->flags.load(std::memory_order_relaxed) & kFlagWaiting) removeFromCompactList(pool);
    }
    std::lock_guard<PoolLock> lock(poolLock());
    if (pool->prev) pool->prev->next = pool->next;
    else if (g_poolHead == pool) g_poolHead = pool->next;
    if (pool->next) pool->next->prev = pool->prev;
    pool->next = pool->prev = nullptr;
}

int compareAddresses(const void* a, const void* b) {
    uintptr_t x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return (x > y) - (x < y);
}

// The check's message, when there is a buffer for one.
void note(char* message, size_t messageSize, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void note(char* message, size_t messageSize, const char* format, ...) {
    if (!message) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, messageSize, format, args);
    va_end(args);
}

// One walk of the free-list check; false with the message when the list is unsound (no
// message is made for a null buffer, which keeps the walk free of the C library).
bool verifyWalk(const MemoryPool* pool, char* message, size_t messageSize) {
    long long expected = (long long)totalSlots(pool) - pool->allocatedCount;
    long long count = 0;
    for (const FreeStruct* s = pool->freeList; s; s = s->next) {
        ++count;
        if (s->self != s) {
            note(message, messageSize, "%s:%s Freelist has a corrupt entry at 0x%llx.\n",
                 orEmpty(pool->name), orEmpty(pool->file),
                 (unsigned long long)reinterpret_cast<uintptr_t>(s));
            return false;
        }
        if (s->next && chunkIndexOf(pool, s->next) < 0) {
            note(message, messageSize,
                 "%s:%sFreelist has a corrupt entry (bad next pointer) at 0x%08llX.\n",
                 orEmpty(pool->name), orEmpty(pool->file),
                 (unsigned long long)reinterpret_cast<uintptr_t>(s));
            return false;
        }
        if (count > expected) {
            note(message, messageSize, "%s:%sFreelist has either a loop or too many entries.\n",
                 orEmpty(pool->name), orEmpty(pool->file));
            return false;
        }
    }
    if (count != expected) {
        note(message, messageSize, "%s:%sPool has too many elements in its freelist. %i\n",
             orEmpty(pool->name), orEmpty(pool->file), int(count));
        return false;
    }
    return true;
}

void printVerdict(MemoryPool* pool) {
    std::printf("Validating memory pool\n");
    std::printf(mpVerifyFreelist(pool) ? "The memory pool is valid\n"
                                       : "The memory pool has been corrupted\n");
}

}  // namespace

// ---- Creation and setup ----

MemoryPool* createMemoryPool(const char* name, const char* file, int line) {
    auto* pool = new MemoryPool;
    pool->name = name ? name : kUnnamedPoolName;
    pool->file = file;
    pool->line = line;
    memPoolRegister(pool);
    return pool;
}

size_t initMemoryPool(MemoryPool* pool, size_t structSize, size_t structsPerChunk) {
    if (structSize < kMemoryPoolMinStructSize) structSize = kMemoryPoolMinStructSize;
    structSize = (structSize + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*);
    pool->structSize = structSize;
    pool->structsPerChunk = structsPerChunk ? structsPerChunk : 1;
    pool->chunkBytes = pool->structSize * pool->structsPerChunk + kMemoryPoolChunkSlack;
    pool->flags.fetch_or(kFlagZero, std::memory_order_relaxed);
    return pool->chunkBytes;
}

MemoryPool* initMemoryPoolLazy_dbg(MemoryPool* pool, size_t structSize, size_t structsPerChunk,
                                   const char* file, int line) {
    if (pool) {
        mpFreeAll(pool);
        return pool;
    }
    pool = createMemoryPool(nullptr, file, line);
    initMemoryPool(pool, structSize, structsPerChunk);
    return pool;
}

void memPoolRegister(MemoryPool* pool) {
    std::lock_guard<PoolLock> lock(poolLock());
    MemoryPool* prev = nullptr;
    MemoryPool* at = g_poolHead;
    for (; at; prev = at, at = at->next)
        if (at->name && pool->name && nocase::compare(at->name, pool->name) > 0) break;
    pool->prev = prev;
    pool->next = at;
    if (prev) prev->next = pool;
    else g_poolHead = pool;
    if (at) at->prev = pool;
}

void mpSetMode(MemoryPool* pool, int mode) {
    if (mode & kMemoryPoolModeZero) pool->flags.fetch_or(kFlagZero, std::memory_order_relaxed);
    else pool->flags.fetch_and(~kFlagZero, std::memory_order_relaxed);
}

int mpGetMode(MemoryPool* pool) {
    return (pool->flags.load(std::memory_order_relaxed) & kFlagZero) ? kMemoryPoolModeZero : 0;
}

void mpSetDefaultCompactParams(MemoryPool* pool) {
    pool->compactFrequency = kMemoryPoolDefaultCompactFrequency;
    pool->compactRatio = kMemoryPoolDefaultCompactRatio;
}

void mpGetCompactParams(MemoryPool* pool, int* frequency, float* ratio) {
    if (frequency) *frequency = pool->compactFrequency;
    if (ratio) *ratio = pool->compactRatio;
}

// ---- Use ----

void* mpAlloc_dbg(MemoryPool* pool, const char* file, int line) {
    // Only a pool queued for compaction is shared with the main loop's compaction pass.
    if (pool->flags.load(std::memory_order_acquire) & kFlagWaiting) {
        BothLocks locks;
        return allocStruct(pool, file, line);
    }
    return allocStruct(pool, file, line);
}

void (mpFree)(MemoryPool* pool, void* record, const char* file) {
    if (!record) return;
    if (pool->flags.load(std::memory_order_acquire) & kFlagWaiting) {
        BothLocks locks;
        freeStruct(pool, record, file);
        return;
    }
    freeStruct(pool, record, file);
}

void mpFreeQuick(MemoryPool* pool, void* record) {
    if (!record) return;
    checkNotFreed(pool, record, nullptr);
    linkFree(pool, record);
}

void mpFreeAll(MemoryPool* pool) {
    if (pool->flags.load(std::memory_order_acquire) & kFlagWaiting) {
        std::lock_guard<PoolLock> lock(poolLock());
        removeFromCompactList(pool);
    }
    FreeStruct* head = nullptr;
    for (int i = pool->chunks.count - 1; i >= 0; --i)
        head = linkChunk(pool, pool->chunks.items[i], head);
    pool->freeList = head;
    pool->allocatedCount = 0;
}

void mpFreeAllocatedMemory(MemoryPool* pool) {
    // A queued pool stays queued; the compaction pass then finds no chunks.
    if (pool->flags.load(std::memory_order_acquire) & kFlagWaiting) {
        BothLocks locks;
        freeAllChunks(pool);
        pool->allocatedCount = 0;
        return;
    }
    freeAllChunks(pool);
    pool->allocatedCount = 0;
}

void mpDestroy(MemoryPool* pool) {
    if (!pool) return;
    unlinkPool(pool);
    freeAllChunks(pool);
    delete pool;
}

void destroyMemoryPool(MemoryPool* pool) {
    for (int i = 0; i < pool->chunks.count; ++i)
        std::memset(chunkStart(pool->chunks.items[i]), 0xFF,
                    pool->structSize * pool->structsPerChunk);
    mpDestroy(pool);
}

void mpForEachAllocated(MemoryPool* pool, void (*visit)(void* record)) {
    if (pool->chunks.count == 0) return;
    // Bounded by the number of records, so a looped list cannot run away.
    size_t slots = totalSlots(pool);
    size_t freeCount = 0;
    for (FreeStruct* s = pool->freeList; s && freeCount < slots; s = s->next) ++freeCount;
    void* stackCopy[kStackFreeListEntries];
    std::vector<void*> heapCopy;
    void** freeCopy = stackCopy;
    if (freeCount > kStackFreeListEntries) {
        heapCopy.resize(freeCount);
        freeCopy = heapCopy.data();
    }
    FreeStruct* s = pool->freeList;
    for (size_t i = 0; i < freeCount; ++i, s = s->next) freeCopy[i] = s;
    qsortG(freeCopy, freeCount, sizeof(void*), compareAddresses);
    qsortG(pool->chunks.items, size_t(pool->chunks.count), sizeof(void*), compareAddresses);
    size_t next = 0;
    for (int c = 0; c < pool->chunks.count; ++c) {
        char* first = chunkStart(pool->chunks.items[c]);
        for (size_t i = 0; i < pool->structsPerChunk; ++i) {
            void* slot = first + i * pool->structSize;
            // Entries below the slot lie in no chunk (a foreign pointer freed into the pool);
            // stepping past them keeps the free records after them from being visited.
            while (next < freeCount && compareAddresses(&freeCopy[next], &slot) < 0) ++next;
            if (next < freeCount && freeCopy[next] == slot) {
                ++next;
                continue;
            }
            visit(slot);
        }
    }
}

void compactMemoryPool(MemoryPool* pool) {
    struct Entry {
        FreeStruct* record;
        int chunk;
    };
    // Reused between calls; one per thread because pools compact on their owners' threads
    // until the main loop starts deferring compaction.
    thread_local std::vector<Entry> scratch;
    thread_local std::vector<size_t> freeInChunk;
    scratch.clear();
    freeInChunk.assign(size_t(pool->chunks.count), 0);

    // 1. Count each chunk's free records, keeping those that lie in some chunk.
    bool someChunkFree = false;
    size_t limit = totalSlots(pool);
    for (FreeStruct* s = pool->freeList; s; s = s->next) {
        if (scratch.size() >= limit) {   // more entries than records: a looped list
            pool->flags.fetch_and(~kFlagWaiting, std::memory_order_release);
            return;
        }
        int c = chunkIndexOf(pool, s);
        if (c < 0) continue;
        scratch.push_back({s, c});
        if (++freeInChunk[size_t(c)] == pool->structsPerChunk) someChunkFree = true;
    }
    // 2. Nothing to give back: the free list stays as it was.
    if (!someChunkFree) {
        pool->flags.fetch_and(~kFlagWaiting, std::memory_order_release);
        return;
    }
    // 3. Drop the records of wholly free chunks (the last entry fills the gap).
    for (size_t i = 0; i < scratch.size();) {
        if (freeInChunk[size_t(scratch[i].chunk)] == pool->structsPerChunk) {
            scratch[i] = scratch.back();
            scratch.pop_back();
        } else {
            ++i;
        }
    }
    // 4. Give those chunks up, keeping the order of the others.
    bool deferred = g_deferredCompaction.load(std::memory_order_acquire);
    int kept = 0;
    for (int c = 0; c < pool->chunks.count; ++c) {
        void* block = pool->chunks.items[c];
        if (freeInChunk[size_t(c)] != pool->structsPerChunk) {
            pool->chunks.items[kept++] = block;
            continue;
        }
        if (deferred) {
            reportChunk(pool, kMemPoolChunkFreed);
            std::lock_guard<PoolLock> lock(poolLock());
            *static_cast<void**>(block) = g_deferredChunks;
            g_deferredChunks = block;
        } else {
            freeChunkBlock(pool, block);
        }
    }
    pool->chunks.count = kept;
    // 5. The rest, in scratch order, is the new free list (tags are still in place).
    FreeStruct* head = nullptr;
    for (size_t i = scratch.size(); i-- > 0;) {
        scratch[i].record->next = head;
        head = scratch[i].record;
    }
    pool->freeList = head;
    pool->flags.fetch_and(~kFlagWaiting, std::memory_order_release);
}

void mpCompactPools() {
    g_deferredCompaction.store(true, std::memory_order_release);
    void* toFree;
    {
        BothLocks locks;
        for (int i = 0; i < eaSize(&g_compactList); ++i) compactMemoryPool(g_compactList[i]);
        if (g_compactList) eaSetSize(&g_compactList, 0);
        toFree = g_deferredChunks;
        g_deferredChunks = nullptr;
    }
    // Heap frees of the given-up chunks happen outside both locks.
    while (toFree) {
        void* next = *static_cast<void**>(toFree);
        std::free(toFree);
        toFree = next;
    }
}

// ---- Queries ----

size_t mpStructSize(MemoryPool* pool) { return pool ? pool->structSize : 0; }
int mpGetAllocatedCount(MemoryPool* pool) { return pool ? pool->allocatedCount : 0; }
size_t mpGetAllocatedChunkMemory(MemoryPool* pool) {
    return pool ? totalSlots(pool) * pool->structSize : 0;
}
const char* mpGetName(MemoryPool* pool) { return pool ? pool->name : nullptr; }
const char* mpGetFilename(MemoryPool* pool) { return pool ? pool->file : nullptr; }
int mpGetFileLine(MemoryPool* pool) { return pool ? pool->line : 0; }

int mpIsFreed(const void* record) {
    void* first;
    std::memcpy(&first, record, sizeof first);
    return first == record;
}

int mpIsFromPool(MemoryPool* pool, const void* address) {
    return chunkIndexOf(pool, address) >= 0;
}

int mpIsInChunk(MemoryPool* pool, int chunkIndex, const void* address) {
    if (chunkIndex < 0 || chunkIndex >= pool->chunks.count) return 0;
    return inBlock(pool, pool->chunks.items[chunkIndex], address);
}

int mpIsInFreelist(MemoryPool* pool, const void* record) {
    return pool && onFreeList(pool, record);
}

// ---- Registry and checks ----

void mpForEachMemoryPool(void (*visit)(MemoryPool* pool, void* userData), void* userData) {
    for (MemoryPool* pool = g_poolHead; pool;) {
        MemoryPool* next = pool->next;   // the visitor may destroy the pool
        visit(pool, userData);
        pool = next;
    }
}

void memPoolLockGlobal() { poolLock().lock(); }
void memPoolUnlockGlobal() { poolLock().unlock(); }

int mpVerifyFreelist(MemoryPool* pool) {
    if (!pool) return 1;
    char message[kVerifyMessageSize];
    // Unlocked, so another thread may be mid-change: look again before calling it corrupt.
    for (int attempt = 0;; ++attempt) {
        if (verifyWalk(pool, message, sizeof message)) return 1;
        if (attempt == kVerifyRetries) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    OutputDebugStringf("%s", message);
    return 0;
}

void mpVerifyFreelistCallback(MemoryPool* pool, void* validFlag) {
    if (!mpVerifyFreelist(pool)) {
        OutputDebugStringf("MemPool %s has corrupt freelist.\n", orEmpty(pool->name));
        *static_cast<int*>(validFlag) = 0;
    }
}

int mpVerifyAllFreelists() {
    int valid = 1;
    mpForEachMemoryPool(mpVerifyFreelistCallback, &valid);
    return valid;
}

int mpVerifyAllFreelistsQuiet() {
    int valid = 1;
    for (const MemoryPool* pool = g_poolHead; pool; pool = pool->next)
        if (!verifyWalk(pool, nullptr, 0)) valid = 0;
    return valid;
}

void testMemoryPool() {
    MemoryPool* pool = createMemoryPool("testMemoryPool", __FILE__, __LINE__);
    initMemoryPool(pool, 16, 16);
    std::printf("MemoryPool created\n");
    printVerdict(pool);
    void* record = mpAlloc(pool);
    std::printf("\nMemory allocated\n");
    printVerdict(pool);
    mpFree(pool, record);
    std::printf("\nMemory freed\n");
    printVerdict(pool);
    // The second free goes around the double-free check on purpose: the point of the test is
    // that the free-list check sees the record linked to itself.
    linkFree(pool, record);
    std::printf("\nMemory freed again\n");
    printVerdict(pool);
    mpDestroy(pool);
}

void mpSetMonitorHook(MemPoolMonitorHook hook) {
    g_monitorHook.store(hook, std::memory_order_release);
}
