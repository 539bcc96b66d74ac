// One heap shared by all running clients: the manager block "sharedHeapMemoryManager" that
// every client maps, pages "sharedHeapAllocPage<n>" that hold the allocator's memory, and the
// mutex "Global\sharedHeapMemoryManagerMutex" that serialises every use.
//
// Lock order across processes: a shared-memory block's mutexes before the heap's. Whoever holds
// the heap's mutex lets go of it before acquiring a page and takes it again afterwards; the
// threads of this process stay excluded meanwhile by the process's own lock.
//
// Every client writes the heap, so what this process reads of it is checked before it is used:
// the allocator's state and the block table once the pages are first mapped and again after a
// client died holding the lock (it may have left a change half made), the block table whenever
// another client changed it, and each named block when it is acquired. A heap that fails is
// turned off here and left as it is: callers load their data into ordinary memory.
#include "core/sharedheap.h"

#include "core/nocase.h"
#include "core/sharedalloc.h"
#include "core/sharedmem.h"
#include "core/sharedrange.h"
#include "core/stashtable.h"
#include "platform/namedmutex.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "system/error.h"
#include "system/strprintf.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kManagerMagic = 0x50485356;  // "VSHP"
// Clients agree on the heap only when they agree on its records.
constexpr uint32_t kManagerLayout =
    0x0100 | uint32_t(sizeof(void*)) | uint32_t(sizeof(SharedHeapBlock) << 16);
constexpr std::size_t kRingTextSize = 256;
constexpr char kNoHandleGiven[] = "no handle given";
constexpr char kMutexShortName[] = "sharedHeapMemoryManagerMutex";
constexpr uint32_t kReadyPollMs = 10;
// A manager that is published but never becomes ready has lost its maker.
constexpr int kReadyPollsMax = 500;
constexpr char kReserveName[] = "reserveAlloc";
constexpr char kTestName[] = "testHeapAlloc";
constexpr std::size_t kTestSize = 0x8000000;
constexpr char kTestText[] = "Test String!";
constexpr char kDumpFile[] = "sheepdump.csv";
constexpr int kDumpOpenTries = 10;

struct SharedHeapLockRecord {
    char purpose[kRingTextSize];
    char file[kRingTextSize];
    int32_t line;
    uint32_t processId;
};

struct SharedHeapManager {
    uint32_t magic;
    uint32_t layout;
    StashTable table;        // name -> SharedHeapBlock, in the heap itself
    SharedHeapState* state;  // the allocator's, in page 0
    uint32_t pageCount;      // pages made so far by all clients
    uint8_t locked;          // 1 while some client holds the mutex
    SharedHeapLockRecord ring[kSharedHeapRingSize];
    uint32_t ringIndex;
    uint64_t allocatedBytes;  // sizes of the live named blocks
    uint8_t ready;            // 1 once its maker has set it up
};

std::atomic<bool> g_enabled{true};
// Set when the heap failed its checks: nothing here reads or changes it any more.
std::atomic<bool> g_damaged{false};
std::atomic<SharedHeapManager*> g_manager{nullptr};
SharedMemoryHandle* g_managerHandle = nullptr;
NamedMutex* g_mutex = nullptr;
std::atomic<int> g_setting{kSharedHeapSettingDefault};

// The process's own side of the lock.
std::recursive_mutex g_threadLock;
std::atomic<std::thread::id> g_owner{};
int g_depth = 0;
std::atomic<bool> g_processHolds{false};

// Pages mapped here, in page order, and their ranges; used only under the lock. Never
// destroyed: the pages stay mapped for the whole run.
std::vector<SharedMemoryHandle*>& g_pages = *new std::vector<SharedMemoryHandle*>;
std::vector<SharedRange>& g_pageRanges = *new std::vector<SharedRange>;

// What the checks found, under the lock: whether the allocator and the table passed since
// this process last had reason to doubt them, whether the last holder died holding the lock,
// the table that passed with its shape when this process last checked it or let go of the
// mutex after changing it, and whether another client changed it since.
bool g_heapChecked = false;
bool g_holderDied = false;
StashTable g_checkedTable = nullptr;
StashTableShape g_tableShape{};
bool g_tableStale = true;

SharedHeapManager* manager() {
    return g_manager.load(std::memory_order_acquire);
}

SharedHeapState* state() {
    SharedHeapManager* m = manager();
    return m && !g_damaged.load() ? m->state : nullptr;
}

// Pages that follow each other make one range: the allocator joins them into one segment.
void addPage(SharedMemoryHandle* h) {
    g_pages.push_back(h);
    std::vector<SharedRange>& r = g_pageRanges;
    r.push_back({uintptr_t(h->base), h->size});
    std::sort(r.begin(), r.end(),
              [](const SharedRange& a, const SharedRange& b) { return a.base < b.base; });
    std::size_t kept = 0;
    for (std::size_t i = 1; i < r.size(); ++i) {
        if (r[kept].base + r[kept].size == r[i].base)
            r[kept].size += r[i].size;
        else
            r[++kept] = r[i];
    }
    r.resize(kept + 1);
}

void pageName(std::size_t number, char* out, int size) {
    bufPrintf(out, size, "%s%d", kSharedHeapPagePrefix, int(number));
}

// Holders clear the lock flag before they let go, so a flag still set when the mutex is taken
// was left by a holder that died. The mutex is let go in the middle of a hold too (to map or
// make pages), so the table is compared with what this process left: a change another client
// made meanwhile is checked before it is used.
void markLocked() {
    if (SharedHeapManager* m = manager()) {
        if (m->locked) g_holderDied = true;
        m->locked = 1;
        if (!g_checkedTable || m->table != g_checkedTable ||
            !(stashTableShape(g_checkedTable) == g_tableShape))
            g_tableStale = true;
    }
    g_processHolds.store(true, std::memory_order_relaxed);
}

void takeOsMutex() {
    if (g_mutex) namedMutexLock(g_mutex);
    markLocked();
}

void releaseOsMutex() {
    if (SharedHeapManager* m = manager()) {
        // What this process changed since it last took the mutex needs no check.
        if (!g_tableStale && !g_damaged.load() && m->table == g_checkedTable)
            g_tableShape = stashTableShape(g_checkedTable);
        m->locked = 0;
    }
    g_processHolds.store(false, std::memory_order_relaxed);
    if (g_mutex) namedMutexUnlock(g_mutex);
}

void writeRing(const char* purpose, const char* file, int line) {
    SharedHeapManager* m = manager();
    if (!m) return;
    uint32_t index = m->ringIndex % kSharedHeapRingSize;
    SharedHeapLockRecord& r = m->ring[index];
    bufPrintf(r.purpose, sizeof r.purpose, "%s", purpose ? purpose : kNoHandleGiven);
    bufPrintf(r.file, sizeof r.file, "%s", file ? file : "");
    r.line = line;
    r.processId = processCurrentId();
    m->ringIndex = (index + 1) % kSharedHeapRingSize;
}

// A first caller that will not build its block lets its mutexes go without publishing it.
void abandonFirstCaller(SharedMemoryHandle* h) {
    h->lockState = kSharedLockError;
    sharedMemoryUnlock(h);
}

// Maps every page other clients added since this process last looked.
void catchUpPages() {
    char name[64];
    while (g_enabled.load() && manager() && g_pages.size() < manager()->pageCount) {
        pageName(g_pages.size(), name, sizeof name);
        releaseOsMutex();
        SharedMemoryHandle* h = nullptr;
        int result = sharedMemoryAcquire(&h, name);
        takeOsMutex();
        if (result != SMAR_DataAcquired) {
            // A counted page nobody holds any more: its memory is gone with its last user.
            if (result == SMAR_FirstCaller) abandonFirstCaller(h);
            sharedMemoryDestroy(h);
            sharedHeapDisable("Failed to acquire shared heap page handle");
            return;
        }
        addPage(h);
    }
}

// A live element of the block table: a record in the pages keyed by its own name, which ends
// inside it. Whether its data is sound is asked when it is acquired.
bool blockElementReadable(const void* key, const void* value, const StashSharedCheck* check) {
    auto* block = static_cast<const SharedHeapBlock*>(value);
    return sharedRangeHolds(check->ranges, check->count, block, sizeof *block) &&
           key == block->name && std::memchr(block->name, 0, sizeof block->name);
}

bool tablePartInUse(const void* p, std::size_t bytes, const StashSharedCheck* check) {
    return sharedCheckInUse(static_cast<const SharedHeapState*>(check->userData), p, bytes,
                            check->ranges, check->count);
}

bool checkTable(StashTable table,
                bool (*element)(const void*, const void*, const StashSharedCheck*)) {
    const StashSharedCheck check = {g_pageRanges.data(), g_pageRanges.size(), element,
                                    tablePartInUse, state()};
    return stashTableCheckShared(table, &check);
}

// Refuses a heap that fails its checks, so that it is neither read nor changed here again.
void refuseHeap(const char* reason) {
    g_damaged.store(true);
    sharedHeapDisable(reason);
}

// The checks made under the lock before anything of the heap is used.
void checkHeap() {
    SharedHeapManager* m = manager();
    if (!m || !g_enabled.load() || g_damaged.load()) return;
    const SharedRange* ranges = g_pageRanges.data();
    std::size_t count = g_pageRanges.size();
    if (!g_heapChecked || g_holderDied) {
        if (g_holderDied)
            Errorf(
                "A process crashed while holding the shared memory mutex \"%s\", incorrect "
                "behavior may occur",
                kMutexShortName);
        // The state lies in the first page.
        SharedRange first = {};
        if (!g_pages.empty()) first = {uintptr_t(g_pages[0]->base), g_pages[0]->size};
        if (!sharedRangeHolds(&first, 1, m->state, 1) ||
            !sharedCheckSpace(m->state, ranges, count)) {
            refuseHeap("the shared heap's allocator is damaged");
            return;
        }
        g_heapChecked = true;
        g_holderDied = false;
        g_tableStale = true;
    }
    if (!g_tableStale && m->table == g_checkedTable) return;
    if (!checkTable(m->table, blockElementReadable)) {
        refuseHeap("the shared heap's block table is damaged");
        return;
    }
    g_checkedTable = m->table;
    g_tableShape = stashTableShape(m->table);
    g_tableStale = false;
}

// The block found under a name, checked before it is used.
bool blockIsSound(const SharedHeapBlock* block, const char* name) {
    return sharedHeapCheckBlock(block, name, state(), g_pageRanges.data(), g_pageRanges.size());
}

bool containsNoCase(const char* text, const char* piece) {
    std::size_t n = std::strlen(piece);
    for (const char* p = text; *p; ++p)
        if (nocase::compareN(p, piece, n) == 0) return true;
    return false;
}

// Shared hash tables take their memory from the heap while it is up; once it is off they fall
// back to ordinary memory, and each block goes back to where it came from.
void* tableAllocate(std::size_t bytes) {
    SharedHeapState* s = g_enabled.load() ? state() : nullptr;
    return s ? sharedMalloc(bytes, s) : std::calloc(1, bytes);
}

// A block of a refused heap stays where it is.
void tableRelease(void* block) {
    if (!sharedMemoryIsAddress(block))
        std::free(block);
    else if (SharedHeapState* s = state())
        sharedFree(s, block);
}

const StashSharedAllocator kTableAllocator = {tableAllocate, tableRelease};

// The maker of the manager sets it up while holding the heap's mutex, so the others wait for
// its ready flag.
void makeManager(SharedMemoryHandle* h) {
    auto* m = static_cast<SharedHeapManager*>(sharedMemoryAlloc(h, sizeof(SharedHeapManager)));
    if (!m) {
        abandonFirstCaller(h);
        sharedHeapDisable("Failed to set shared heap MM size\n");
        return;
    }
    consolePrintf("initSharedHeapMemoryManager: SMAR_FirstCaller\n");
    g_enabled.store(true);
    std::memset(m, 0, sizeof *m);
    m->magic = kManagerMagic;
    m->layout = kManagerLayout;
    g_threadLock.lock();
    g_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    g_depth = 1;
    takeOsMutex();
    sharedMemoryUnlock(h);
    sharedMemoryMakeWritable(h);
    m->pageCount = 0;
    m->table = nullptr;
    m->ready = 0;
    m->locked = 1;
    g_managerHandle = h;
    g_manager.store(m, std::memory_order_release);
    writeRing("initSharedHeapMemoryManager", __FILE__, __LINE__);
    stashSetSharedAllocator(&kTableAllocator);
    m->state = sharedCreateSpace();
    if (m->state)
        m->table = stashTableCreateWithStringKeys(kSharedHeapTableSize, kStashCreateSharedMemory,
                                                  __FILE__, __LINE__);
    // Made here, so it needs no check.
    g_heapChecked = true;
    g_checkedTable = m->table;
    g_tableShape = stashTableShape(m->table);
    g_tableStale = m->table == nullptr;
    if (m->state && m->table)
        m->ready = 1;
    else
        sharedHeapDisable("Failed to create the shared heap's allocator");
    sharedHeapUnlock();
}

void attachManager(SharedMemoryHandle* h) {
    auto* m = static_cast<SharedHeapManager*>(h->base);
    if (h->size < sizeof(SharedHeapManager) || m->magic != kManagerMagic ||
        m->layout != kManagerLayout) {
        sharedHeapDisable("sharedHeapMemoryManager is from a different version");
        return;
    }
    bool ready = false;
    for (int poll = 0; poll < kReadyPollsMax && !ready; ++poll) {
        if (g_mutex) namedMutexLock(g_mutex);
        ready = m->ready != 0;
        if (g_mutex) namedMutexUnlock(g_mutex);
        if (!ready) threadSleepMs(kReadyPollMs);
    }
    if (!ready) {
        sharedHeapDisable("sharedHeapMemoryManager never became ready");
        return;
    }
    g_managerHandle = h;
    g_manager.store(m, std::memory_order_release);
    stashSetSharedAllocator(&kTableAllocator);
}

}  // namespace

void initSharedHeapMemoryManager() {
    // Threads that all make their first acquire at once set the heap up once, one at a time.
    static std::mutex initLock;
    std::lock_guard<std::mutex> guard(initLock);
    if (manager() || !g_enabled.load()) return;
    if (!g_mutex) g_mutex = namedMutexOpen(kSharedHeapMutexName);
    if (!g_mutex) {
        sharedMemoryShowMutexError();
        sharedHeapDisable("Can't create mutex in initSharedHeapMemoryManager");
        return;
    }
    SharedMemoryHandle* h = nullptr;
    int result = sharedMemoryAcquire(&h, kSharedHeapManagerName);
    if (result == SMAR_FirstCaller) {
        makeManager(h);
    } else if (result == SMAR_DataAcquired) {
        attachManager(h);
    } else {
        sharedHeapDisable("Failed to acquire sharedHeapMemoryManager handle");
        sharedMemoryDestroy(h);
    }
}

int sharedHeapAcquireEx(SharedHeapBlock** block, const char* name, const char* file, int line) {
    if (!block || !name || !g_enabled.load()) return kSharedHeapUnavailable;
    if (!manager()) {
        initSharedHeapMemoryManager();
        if (!manager() || !g_enabled.load()) return kSharedHeapUnavailable;
    }
    sharedHeapLock(name, file, line);
    SharedHeapManager* m = manager();
    if (!g_enabled.load()) {
        sharedHeapUnlock();
        return kSharedHeapUnavailable;
    }
    if (m->table && !stashTableIsInitialised(m->table)) {
        sharedHeapDisable(
            "mmHashTable exists but has no memory for storage in sharedHeapAcquireEx");
        sharedHeapUnlock();
        return kSharedHeapUnavailable;
    }
    SharedHeapBlock* found = nullptr;
    if (stashFindPointer(m->table, name, &found)) {
        if (!blockIsSound(found, name)) {
            char reason[kSharedHeapNameSize + 64];
            bufPrintf(reason, sizeof reason, "the shared block \"%s\" is damaged", name);
            refuseHeap(reason);
            sharedHeapUnlock();
            return kSharedHeapUnavailable;
        }
        ++found->refCount;
        *block = found;
        sharedHeapUnlock();
        return kSharedHeapAttached;
    }
    auto* fresh = static_cast<SharedHeapBlock*>(sharedMalloc(sizeof(SharedHeapBlock), m->state));
    if (!fresh) {
        sharedHeapUnlock();
        return kSharedHeapUnavailable;
    }
    fresh->data = nullptr;
    bufPrintf(fresh->name, sizeof fresh->name, "%s", name);
    fresh->refCount = 0;
    fresh->size = 0;
    stashAddPointer(m->table, fresh->name, fresh, false);
    *block = fresh;
    return kSharedHeapFirstCaller;
}

bool sharedHeapAllocMemory(SharedHeapBlock* block, std::size_t size) {
    SharedHeapManager* m = manager();
    if (!block || !m) return false;
    void* data = size <= UINT32_MAX ? sharedMalloc(size, m->state) : nullptr;
    if (!data) {
        stashRemovePointer(m->table, block->name, nullptr);
        sharedFree(m->state, block);
        return false;
    }
    block->data = data;
    block->refCount = 1;
    block->size = uint32_t(size);
    m->allocatedBytes += size;
    return true;
}

void sharedHeapReleaseMemory(SharedHeapBlock* block) {
    SharedHeapManager* m = manager();
    if (!block || !m || g_damaged.load()) return;
    if (block->refCount > 0 && --block->refCount > 0) return;
    m->allocatedBytes -= block->size;
    stashRemovePointer(m->table, block->name, nullptr);
    sharedFree(m->state, block->data);
    sharedFree(m->state, block);
}

void sharedHeapLock(const char* purpose, const char* file, int line) {
    g_threadLock.lock();
    g_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    if (g_depth++ == 0) takeOsMutex();
    writeRing(purpose, file, line);
    catchUpPages();
    checkHeap();
}

bool sharedHeapTryLock(const char* purpose, const char* file, int line) {
    if (!g_threadLock.try_lock()) return false;
    if (g_depth == 0) {
        if (g_mutex && !namedMutexTryLock(g_mutex)) {
            g_threadLock.unlock();
            return false;
        }
        markLocked();
    }
    g_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++g_depth;
    writeRing(purpose, file, line);
    catchUpPages();
    checkHeap();
    return true;
}

void sharedHeapUnlock() {
    if (g_owner.load(std::memory_order_relaxed) != std::this_thread::get_id() || g_depth == 0)
        return;
    if (--g_depth == 0) {
        g_owner.store(std::thread::id(), std::memory_order_relaxed);
        releaseOsMutex();
    }
    g_threadLock.unlock();
}

void sharedHeapUnlockIfLocked() {
    if (g_owner.load(std::memory_order_relaxed) == std::this_thread::get_id()) sharedHeapUnlock();
}

bool sharedHeapIsLocked() {
    return g_processHolds.load(std::memory_order_relaxed);
}

bool sharedHeapIsEnabled() {
    return g_enabled.load();
}

void* sharedHeapMalloc(std::size_t size) {
    return sharedMalloc(size, state());
}

void* sharedHeapCalloc(std::size_t count, std::size_t size) {
    return sharedCalloc(count, size, state());
}

void sharedHeapFree(void* p) {
    sharedFree(state(), p);
}

bool sharedHeapCheckTable(StashTable table) {
    return manager() && !g_damaged.load() && checkTable(table, nullptr);
}

bool sharedHeapCheckBlock(const SharedHeapBlock* block, const char* name,
                          const SharedHeapState* heap, const SharedRange* ranges,
                          std::size_t count) {
    if (!sharedCheckInUse(heap, block, sizeof *block, ranges, count)) return false;
    if (!std::memchr(block->name, 0, sizeof block->name)) return false;
    if (name && !nocase::equal(block->name, name)) return false;
    // A reservation keeps its size without data. Data and record are freed one after the other.
    if (!block->data) return true;
    return block->data != block && sharedCheckInUse(heap, block->data, block->size, ranges, count);
}

void sharedHeapDisable(const char* reason) {
    if (!reason) reason = "";
    // Where shared memory is expected to work, losing the heap is worth a report.
    if (g_enabled.load() && !containsNoCase(reason, "reloading") && sharedMemoryIsAllowed())
        Errorf("Shared heap disabled: %s\n", reason);
    else
        consolePrintf("Shared heap disabled: %s\n", reason);
    g_enabled.store(false);
}

void* sharedHeapAllocPage(std::size_t size) {
    SharedHeapManager* m = manager();
    if (!m || size == 0 || size > UINT32_MAX) return nullptr;
    char name[64];
    SharedMemoryHandle* h = nullptr;
    for (;;) {
        std::size_t number = g_pages.size();
        pageName(number, name, sizeof name);
        releaseOsMutex();
        h = nullptr;
        int result = sharedMemoryAcquire(&h, name);
        takeOsMutex();
        if (result == SMAR_Error) {
            sharedMemoryDestroy(h);
            sharedHeapDisable("Failed to acquire shared heap page handle");
            return nullptr;
        }
        if (result == SMAR_FirstCaller) {
            // A page of this number that was counted but is gone: the heap cannot be trusted.
            if (m->pageCount > number) {
                abandonFirstCaller(h);
                sharedMemoryDestroy(h);
                sharedHeapDisable("Failed to acquire shared heap page handle");
                return nullptr;
            }
            break;
        }
        // Another client made the page meanwhile; mapped here already, it serves as this page,
        // since a second view of it could not take its place.
        addPage(h);
        if (m->pageCount <= number) {
            // Made by a client that died before counting it: counted now as an unused page, so
            // that the numbering stays without gaps and the loop moves on.
            m->pageCount = uint32_t(number + 1);
        }
        catchUpPages();
        if (!g_enabled.load()) return nullptr;
    }
    void* base = sharedMemoryAlloc(h, size);
    if (!base) {
        abandonFirstCaller(h);
        sharedMemoryDestroy(h);
        sharedHeapDisable("Failed to allocate shared heap page size");
        return nullptr;
    }
    ++m->pageCount;
    addPage(h);
    sharedMemoryUnlock(h);
    if (sharedMemoryGetMode() != kSharedMemoryOff) sharedMemoryMakeWritable(h);
    return base;
}

std::size_t sharedHeapReserve(std::size_t size) {
    if (size <= kSharedHeapReserveMin) return 0;
    for (; size > kSharedHeapReserveMin; size /= 2) {
        SharedHeapBlock* block = nullptr;
        int result = sharedHeapAcquireEx(&block, kReserveName, __FILE__, __LINE__);
        if (result == kSharedHeapAttached) return block->size;
        if (result != kSharedHeapFirstCaller) break;
        if (sharedHeapAllocMemory(block, size)) {
            // The heap keeps the grown segment; the record keeps the size for later callers.
            SharedHeapManager* m = manager();
            sharedFree(m->state, block->data);
            m->allocatedBytes -= size;
            block->data = nullptr;
            sharedHeapUnlock();
            return size;
        }
        sharedHeapUnlock();
    }
    sharedHeapDisable("Failed to reserve any shared heap space");
    return 0;
}

void sharedHeapDump() {
    SharedHeapManager* m = manager();
    if (!m || !state()) {
        consolePrintf("No shared heap MSPACE, means no info!\n");
        return;
    }
    consolePrintf("Writing shared heap allocation walk to %s...\n", kDumpFile);
    FILE* f = nullptr;
    for (int tries = 0; !(f = std::fopen(kDumpFile, "w")) && tries < kDumpOpenTries; ++tries) {
        consolePrintf("Let go of %s, please!\n", kDumpFile);
        threadSleepMs(1000);
    }
    if (!f) return;
    sharedHeapLock("sharedHeapDump", __FILE__, __LINE__);
    std::fprintf(f, "Size,Address,Name\n");
    StashTableIterator it;
    StashElement element;
    stashGetIterator(m->table, &it);
    while (stashGetNextElement(&it, &element)) {
        auto* block = static_cast<const SharedHeapBlock*>(stashElementGetValue(element));
        std::fprintf(f, "%lu,0x%p,%s\n", (unsigned long)block->size, block->data, block->name);
    }
    consolePrintf("Shared Heap Memory Manager Info:\n");
    consolePrintf("--------------------------------\n");
    consolePrintf("Heap allocator's view (on disk):\n");
    sharedMallocStats(m->state);
    consolePrintf("--------------------------------\n");
    consolePrintf("Game heap manager's view (virtual):\n");
    consolePrintf("Allocated bytes  = %10lu\n", (unsigned long)m->allocatedBytes);
    consolePrintf("--------------------------------\n");
    sharedHeapUnlock();
    std::fclose(f);
}

void testHeapAlloc() {
    SharedHeapBlock* block = nullptr;
    int result = sharedHeapAcquireEx(&block, kTestName, __FILE__, __LINE__);
    if (result == kSharedHeapFirstCaller) {
        if (!sharedHeapAllocMemory(block, kTestSize)) {
            sharedHeapUnlock();
            return;
        }
        std::memcpy(block->data, kTestText, sizeof kTestText);
        sharedHeapUnlock();
        result = sharedHeapAcquireEx(&block, kTestName, __FILE__, __LINE__);
    }
    if (result != kSharedHeapAttached) return;
    consolePrintf("Test String! = %s\n", static_cast<const char*>(block->data));
    sharedHeapLock("testHeapAlloc", __FILE__, __LINE__);
    sharedHeapReleaseMemory(block);
    sharedHeapReleaseMemory(block);
    sharedHeapUnlock();
}

int sharedHeapGetSetting() {
    return g_setting.load();
}

int sharedHeapSetSetting(int value) {
    g_setting.store(value);
    return value;
}
