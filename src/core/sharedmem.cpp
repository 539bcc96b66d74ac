// Memory shared between the clients running on one machine: the manager block at a fixed address
// that lists every published block, named blocks guarded by named mutexes, and the acquire /
// allocate / unlock protocol by which the first caller publishes a block and later callers
// attach to it.
//
// The manager block is written by every client of this user, so it is read as outside input:
// its layout word is checked and every list walk stays inside the block, and a manager that
// does not pass is refused (shared memory is then off for the run) instead of being trusted.
#include "core/sharedmem.h"

#include "platform/console.h"
#include "platform/namedmutex.h"
#include "platform/shm.h"
#include "system/error.h"
#include "system/errordialog.h"
#include "system/strprintf.h"
#include "system/sysinfo.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr uint32_t kManagerMagic = 0x4D4D5356;  // "VSMM"
// The layout of the manager block changes with the record layout and the pointer size; a
// client of another layout must not read it.
constexpr uint32_t kManagerLayout = 0x0100 | uint32_t(sizeof(void*));
constexpr std::size_t kNodeAlign = 8;
constexpr char kPagePrefix[] = "sharedHeapAllocPage";  // the shared heap counts its own pages
constexpr char kDummyName[] = "Dummy";
constexpr char kTestName[] = "SMTEST";
constexpr std::size_t kTestSize = 0x3200001;
constexpr char kTestText[] = "This is our test string!";

// The manager block: this header, then the node records one after another.
struct ManagerHeader {
    uint32_t magic;
    uint32_t layout;
    uintptr_t firstNode;      // the newest node, 0 for none
    uintptr_t nextFreeNode;   // where the next node goes
    uintptr_t nextFreeBlock;  // where the next block goes, aligned up when it is used
};

// A node, followed by its name (with room for at least "freed") and padding to kNodeAlign.
struct ManagerNode {
    uintptr_t next;
    uintptr_t address;
    uint32_t size;  // the block's size as requested
    uint32_t refCount;
};

constexpr std::size_t alignNode(std::size_t n) {
    return (n + kNodeAlign - 1) & ~(kNodeAlign - 1);
}
constexpr std::size_t kNodesStart = alignNode(sizeof(ManagerHeader));
constexpr std::size_t kNodeNameMin = sizeof(kSharedMemoryFreedName);

std::atomic<int> g_mode{kSharedMemoryRequested};
std::atomic<bool> g_allowed{false};
uintptr_t g_desiredAddress = kSharedMemoryDefaultAddress;
std::size_t g_granularity = 4096;
SharedMemoryHandle* g_managerHandle = nullptr;
std::atomic<ManagerHeader*> g_manager{nullptr};
int g_managerLocks = 0;  // nested holds of the manager's mutex by this process
std::atomic<uintptr_t> g_recentBase{0};
std::atomic<std::size_t> g_recentSize{0};
std::atomic<int64_t> g_sharedBytes{0};
std::atomic<const SharedMemoryMonitorHooks*> g_monitor{nullptr};

// Reads a manager block image mapped at base without trusting any of it.
class ManagerReader {
public:
    struct Node {
        uintptr_t next;
        uintptr_t address;
        uint32_t size;
        uint32_t refCount;
        const char* name;
        std::size_t nameLength;
    };

    ManagerReader(const uint8_t* image, std::size_t size, uintptr_t base)
        : image_(image), size_(size), base_(base) {
        valid_ = readHeader();
    }

    bool valid() const { return valid_; }
    uintptr_t first() const { return header_.firstNode; }
    // The most nodes the used part can hold: a longer walk has met a cycle.
    std::size_t maxNodes() const {
        return (used_ - kNodesStart) / (sizeof(ManagerNode) + kNodeAlign) + 1;
    }

    // The node at an absolute address, when it lies whole in the used part with its name ended.
    bool node(uintptr_t at, Node* out) const {
        if (at < base_ || (at - base_) < kNodesStart || (at - base_) % kNodeAlign) return false;
        std::size_t offset = at - base_;
        if (offset >= used_ || used_ - offset <= sizeof(ManagerNode)) return false;
        ManagerNode n;
        const uint8_t* at8 = image_ + offset;
        // The live block is aligned; an image handed in from elsewhere may not be.
        if (uintptr_t(at8) % alignof(ManagerNode) == 0)
            n = *reinterpret_cast<const ManagerNode*>(at8);
        else
            std::memcpy(&n, at8, sizeof n);
        const char* name = reinterpret_cast<const char*>(image_ + offset + sizeof n);
        const void* end = std::memchr(name, 0, used_ - offset - sizeof n);
        if (!end) return false;
        if (n.address > UINTPTR_MAX - n.size) return false;
        *out = {n.next,     n.address, n.size,
                n.refCount, name,      std::size_t(static_cast<const char*>(end) - name)};
        return true;
    }

private:
    bool readHeader() {
        if (!image_ || size_ < kNodesStart || base_ > UINTPTR_MAX - size_) return false;
        std::memcpy(&header_, image_, sizeof header_);
        if (header_.magic != kManagerMagic || header_.layout != kManagerLayout) return false;
        if (header_.nextFreeNode < base_ + kNodesStart || header_.nextFreeNode > base_ + size_)
            return false;
        used_ = header_.nextFreeNode - base_;
        if (used_ % kNodeAlign) return false;
        // Blocks go after the manager, never over it.
        return header_.nextFreeBlock >= base_ + size_;
    }

    const uint8_t* image_;
    std::size_t size_;
    uintptr_t base_;
    ManagerHeader header_{};
    std::size_t used_ = 0;
    bool valid_ = false;
};

ManagerReader liveReader() {
    ManagerHeader* m = g_manager.load(std::memory_order_acquire);
    return ManagerReader(reinterpret_cast<const uint8_t*>(m), m ? kSharedMemoryManagerSize : 0,
                         uintptr_t(m));
}

bool wholeListReadable(const ManagerReader& reader) {
    if (!reader.valid()) return false;
    std::size_t steps = 0;
    ManagerReader::Node n;
    for (uintptr_t at = reader.first(); at; at = n.next) {
        if (++steps > reader.maxNodes() || !reader.node(at, &n)) return false;
    }
    return true;
}

// Calls fn(address of the node, node) for each listed node until fn answers true; the node's
// address, or 0. The list must have passed wholeListReadable, unless the caller accepts a walk
// that stops early at damage.
template <typename Fn>
uintptr_t findListed(Fn fn) {
    ManagerReader reader = liveReader();
    if (!reader.valid()) return 0;
    std::size_t steps = 0;
    ManagerReader::Node n;
    for (uintptr_t at = reader.first(); at; at = n.next) {
        if (++steps > reader.maxNodes() || !reader.node(at, &n)) return 0;
        if (fn(n)) return at;
    }
    return 0;
}

ManagerNode* nodeAt(uintptr_t at) {
    return reinterpret_cast<ManagerNode*>(at);
}
char* nodeName(ManagerNode* node) {
    return reinterpret_cast<char*>(node + 1);
}

ManagerNode* findNode(const char* name) {
    std::size_t length = std::strlen(name);
    return nodeAt(findListed([name, length](const ManagerReader::Node& n) {
        return n.nameLength == length && std::memcmp(n.name, name, length) == 0;
    }));
}

bool alignUp(uintptr_t value, uintptr_t* out) {
    uintptr_t mask = g_granularity - 1;
    if (value > UINTPTR_MAX - mask) return false;
    *out = (value + mask) & ~mask;
    return true;
}

std::size_t roundedSize(std::size_t size) {
    uintptr_t rounded = 0;
    return alignUp(size, &rounded) ? std::size_t(rounded) : size;
}

// The memory monitor counts each block once, under its name; the shared heap's pages are
// counted by the heap itself.
void reportBlock(const char* name, std::size_t size) {
    const SharedMemoryMonitorHooks* hooks = g_monitor.load(std::memory_order_acquire);
    if (!hooks || !hooks->active || !hooks->active() || !hooks->flagShared || !hooks->trackAlloc)
        return;
    if (std::strncmp(name, kPagePrefix, sizeof kPagePrefix - 1) == 0) return;
    if (hooks->flagShared(name)) return;
    std::size_t rounded = roundedSize(size);
    hooks->trackAlloc(name, rounded);
    g_sharedBytes.fetch_add(int64_t(rounded), std::memory_order_relaxed);
}

void reportFree(const char* name, std::size_t size) {
    const SharedMemoryMonitorHooks* hooks = g_monitor.load(std::memory_order_acquire);
    if (!hooks || !hooks->active || !hooks->active() || !hooks->flagShared || !hooks->trackFree)
        return;
    if (!hooks->flagShared(name)) return;
    std::size_t rounded = roundedSize(size);
    hooks->trackFree(name, rounded);
    g_sharedBytes.fetch_sub(int64_t(rounded), std::memory_order_relaxed);
}

void checkMode() {
    if (g_mode.load(std::memory_order_acquire) != kSharedMemoryRequested) return;
    // Off without a word where the platform does not allow it, as outside 64-bit Windows.
    if (!g_allowed.load(std::memory_order_acquire)) {
        g_mode.store(kSharedMemoryOff);
        return;
    }
    g_granularity = shmGranularity();
    uintptr_t lowest = 0, highest = 0;
    shmAddressSpace(&lowest, &highest);
    if (g_desiredAddress < lowest || g_desiredAddress >= highest) {
        consolePrintf(
            "Program address space does not include our desired address!  Running in "
            "non-SharedMemory mode.\n");
        g_mode.store(kSharedMemoryOff);
    } else if (shmAddressIsFree(g_desiredAddress, kSharedMemoryManagerSize)) {
        g_mode.store(kSharedMemoryOn);
    } else {
        consolePrintf(
            "Our desired address is not free in this process space!  Running in non-SharedMemory "
            "mode\n");
        g_mode.store(kSharedMemoryOff);
    }
}

SharedMemoryHandle* ensureHandle(SharedMemoryHandle** handle) {
    if (!handle) return nullptr;
    if (!*handle)
        *handle = static_cast<SharedMemoryHandle*>(std::calloc(1, sizeof(SharedMemoryHandle)));
    return *handle;
}

void mappingName(const char* name, char* out, int size) {
    bufPrintf(out, size, "%s%s", kSharedMemoryMappingPrefix, name);
}

// Lets go of a view and mapping that will not be used.
void detach(SharedMemoryHandle* h) {
    if (h->mapping) {
        if (h->base) shmUnmap(h->base);
        shmClose(h->mapping);
    }
    h->mapping = nullptr;
    h->mappedBytes = 0;
}

void applyProtection(SharedMemoryHandle* h) {
    if (h->savedProtection == kSharedProtectUnset || !h->base || !h->mappedBytes) return;
    shmProtect(h->base, h->mappedBytes, h->savedProtection == kSharedProtectReadWrite);
}

int acquireAt(SharedMemoryHandle** handle, const char* name, uintptr_t address) {
    checkMode();
    SharedMemoryHandle* h = ensureHandle(handle);
    if (!h) return SMAR_Error;
    bufPrintf(h->name, sizeof h->name, "%s", name);
    // A handle used again (the "_1" retry) gives the old name's objects back first.
    if (h->mutex) namedMutexClose(h->mutex);
    h->mutex = nullptr;
    if (h->mapping) shmClose(h->mapping);
    h->mapping = nullptr;

    char objectName[kSharedMemoryNameSize + 32];
    bufPrintf(objectName, sizeof objectName, "%s%s", kSharedMemoryMutexPrefix, h->name);
    h->mutex = namedMutexOpen(objectName);
    if (!h->mutex || !namedMutexLock(h->mutex)) {
        sharedMemoryShowMutexError();
        h->lockState = kSharedLockError;
        return SMAR_Error;
    }
    mappingName(h->name, objectName, sizeof objectName);
    ShmObject* mapping = shmOpen(objectName, true);
    if (!mapping) {
        if (errno == ENOENT) {
            h->lockState = kSharedLockFirstCaller;
            h->base = reinterpret_cast<void*>(address);
            return SMAR_FirstCaller;
        }
        // Another user's object of this name, or one that cannot be read: never used.
        namedMutexUnlock(h->mutex);
        h->lockState = kSharedLockError;
        return SMAR_Error;
    }
    h->size = 0;
    void* view = mapViewOfFileRetry(mapping, objectName, address, false);
    if (!view) {
        shmClose(mapping);
        namedMutexUnlock(h->mutex);
        h->lockState = kSharedLockError;
        return SMAR_Error;
    }
    h->mapping = mapping;
    h->mappedBytes = shmObjectSize(mapping);
    h->base = view;
    h->lockState = kSharedLockNone;
    namedMutexUnlock(h->mutex);
    return SMAR_DataAcquired;
}

void dropManagerHold() {
    if (g_managerLocks > 0 && --g_managerLocks == 0 && g_managerHandle)
        namedMutexUnlock(g_managerHandle->mutex);
}

void refuseManager() {
    consolePrintf(
        "The shared memory manager is damaged or from another build!  Running in non-SharedMemory "
        "mode.\n");
    g_mode.store(kSharedMemoryOff);
}

// Takes one more hold of the manager's mutex and checks what the other clients left in it: the
// whole list once, the header every time. Every later walk checks each step as it goes, so
// damage that appears afterwards ends a walk early instead of leading outside the block.
bool holdManager() {
    static bool listChecked = false;
    if (!g_managerHandle || !g_manager.load(std::memory_order_acquire)) return false;
    if (g_managerLocks++ == 0) namedMutexLock(g_managerHandle->mutex);
    ManagerReader reader = liveReader();
    if (reader.valid() && (listChecked || wholeListReadable(reader))) {
        listChecked = true;
        return true;
    }
    dropManagerHold();
    refuseManager();
    return false;
}

// Records a node; when the manager block is full, shared memory is off for the rest of the run.
void addNode(const char* name, uintptr_t address, uint32_t size) {
    ManagerHeader* m = g_manager.load(std::memory_order_acquire);
    std::size_t length = std::strlen(name);
    std::size_t nameBytes = length + 1 > kNodeNameMin ? length + 1 : kNodeNameMin;
    std::size_t bytes = alignNode(sizeof(ManagerNode) + nameBytes);
    uintptr_t end = uintptr_t(m) + kSharedMemoryManagerSize;
    if (m->nextFreeNode + bytes >= end) {
        g_mode.store(kSharedMemoryOff);
        return;
    }
    ManagerNode* node = nodeAt(m->nextFreeNode);
    node->next = m->firstNode;
    node->address = address;
    node->size = size;
    node->refCount = 1;
    std::memset(nodeName(node), 0, bytes - sizeof(ManagerNode));
    std::memcpy(nodeName(node), name, length);
    m->firstNode = uintptr_t(node);
    m->nextFreeNode += bytes;
    m->nextFreeBlock = address + size;
    reportBlock(name, size);
}

// Takes the node out of the list; nodes are never reclaimed.
void unlinkNode(ManagerNode* node) {
    ManagerHeader* m = g_manager.load(std::memory_order_acquire);
    uintptr_t target = uintptr_t(node);
    if (m->firstNode == target) {
        m->firstNode = node->next;
    } else {
        uintptr_t before =
            findListed([target](const ManagerReader::Node& n) { return n.next == target; });
        if (!before) return;
        nodeAt(before)->next = node->next;
    }
    std::strcpy(nodeName(node), kSharedMemoryFreedName);
}

void recordBlock(SharedMemoryHandle* h) {
    ManagerNode* node = nodeAt(h->listedNode);
    uintptr_t base = uintptr_t(h->base);
    if (node && node->address == base && node->size == h->size) return;
    if (node) unlinkNode(node);
    addNode(h->name, base, h->size);
}

// The first caller of the manager makes it.
bool createManager() {
    SharedMemoryHandle* h = g_managerHandle;
    char name[kSharedMemoryNameSize + 32];
    mappingName(kSharedMemoryManagerName, name, sizeof name);
    ShmObject* mapping = createFileMappingRetry(kSharedMemoryManagerSize, name, false);
    void* view = mapping ? mapViewOfFileRetry(mapping, name, g_desiredAddress, false) : nullptr;
    if (!view) {
        if (mapping) shmClose(mapping);
        h->lockState = kSharedLockError;
        namedMutexUnlock(h->mutex);
        return false;
    }
    h->mapping = mapping;
    h->mappedBytes = shmObjectSize(mapping);
    h->base = view;
    h->size = kSharedMemoryManagerSize;
    h->lockState = kSharedLockNone;
    auto* m = static_cast<ManagerHeader*>(view);
    m->magic = kManagerMagic;
    m->layout = kManagerLayout;
    m->firstNode = 0;
    m->nextFreeNode = uintptr_t(view) + kNodesStart;
    m->nextFreeBlock = uintptr_t(view) + kSharedMemoryManagerSize;
    g_manager.store(m, std::memory_order_release);
    addNode(kSharedMemoryManagerName, uintptr_t(view), kSharedMemoryManagerSize);
    g_managerLocks = 1;  // the mutex is still held from the acquire
    return true;
}

// Attaches this process to the manager; false (shared memory off) when there is none to use.
bool attachManager(bool* held) {
    *held = false;
    int result = acquireAt(&g_managerHandle, kSharedMemoryManagerName, g_desiredAddress);
    if (result == SMAR_Error) {
        consolePrintf("Error acquiring shared memory for the memory manager!\n");
        return false;
    }
    if (result == SMAR_FirstCaller) {
        *held = createManager();
        return *held;
    }
    if (g_managerHandle->mappedBytes != kSharedMemoryManagerSize) {
        detach(g_managerHandle);
        refuseManager();
        return false;
    }
    g_manager.store(static_cast<ManagerHeader*>(g_managerHandle->base), std::memory_order_release);
    return true;
}

// Lets go of the mutexes a handle holds for writing, without publishing anything.
void releaseLocks(SharedMemoryHandle* h) {
    bool firstCaller = h->lockState == kSharedLockFirstCaller || h->lockState == kSharedLockCreated;
    if (firstCaller || h->lockState == kSharedLockRelocked) namedMutexUnlock(h->mutex);
    h->lockState = kSharedLockNone;
    if (firstCaller) dropManagerHold();
}

}  // namespace

int sharedMemoryAcquire(SharedMemoryHandle** handle, const char* name) {
    checkMode();
    if (g_mode.load() == kSharedMemoryOff || !name) return SMAR_Error;
    SharedMemoryHandle* h = ensureHandle(handle);
    if (!h) return SMAR_Error;

    bool held = false;
    if (!g_managerHandle || !g_manager.load(std::memory_order_acquire)) {
        if (g_managerHandle && !g_manager.load()) return SMAR_Error;  // refused before
        if (!attachManager(&held)) {
            g_mode.store(kSharedMemoryOff);
            return SMAR_Error;
        }
    }
    if (!held && !holdManager()) return SMAR_Error;

    char wanted[kSharedMemoryNameSize];
    bufPrintf(wanted, sizeof wanted, "%s", name);
    for (;;) {
        if (ManagerNode* node = findNode(wanted)) {
            int result = acquireAt(handle, wanted, node->address);
            if (result == SMAR_Error) {
                dropManagerHold();
                g_mode.store(kSharedMemoryOff);
                return SMAR_Error;
            }
            if (result == SMAR_FirstCaller) {  // every process that had it has exited
                node->refCount = 1;
                h->listedNode = uintptr_t(node);
                return SMAR_FirstCaller;
            }
            if (node->size > h->mappedBytes) {  // a record that does not fit the block it names
                detach(h);
                dropManagerHold();
                g_mode.store(kSharedMemoryOff);
                return SMAR_Error;
            }
            ++node->refCount;
            if (h->size == 0) h->size = node->size;
            applyProtection(h);
            dropManagerHold();
            reportBlock(h->name, h->size);
            return SMAR_DataAcquired;
        }

        uintptr_t address = 0;
        if (!alignUp(g_manager.load()->nextFreeBlock, &address)) {
            dropManagerHold();
            return SMAR_Error;
        }
        int result = acquireAt(handle, wanted, address);
        if (result != SMAR_DataAcquired) {
            if (result == SMAR_Error) dropManagerHold();
            h->listedNode = 0;
            return result;
        }
        // A mapping of that name exists that the manager does not list: its view is of no use
        // here and would sit where the block is to go, so it goes, and the name gets "_1".
        dropManagerHold();
        detach(h);
        char next[kSharedMemoryNameSize];
        bufPrintf(next, sizeof next, "%s_1", wanted);
        if (std::strcmp(next, wanted) == 0) return SMAR_Error;  // the name cannot grow further
        std::memcpy(wanted, next, sizeof wanted);
        if (!holdManager()) return SMAR_Error;
    }
}

void* sharedMemoryAlloc(SharedMemoryHandle* h, std::size_t size) {
    if (!h || h->lockState != kSharedLockFirstCaller || !g_manager.load()) return nullptr;
    bool ok = size > 0 && size <= UINT32_MAX;
    if (ok) {
        if (ManagerNode* node = nodeAt(h->listedNode)) {  // a block whose users have all exited
            uintptr_t room = 0;
            if (alignUp(node->size, &room) && size <= room) {
                h->base = reinterpret_cast<void*>(node->address);
                node->size = uint32_t(size);
            } else {
                uintptr_t address = 0;
                ok = alignUp(g_manager.load()->nextFreeBlock, &address);
                h->base = reinterpret_cast<void*>(address);
                unlinkNode(node);
                h->listedNode = 0;
            }
        }
    }
    char name[kSharedMemoryNameSize + 32];
    mappingName(h->name, name, sizeof name);
    ShmObject* mapping = ok ? createFileMappingRetry(size, name, false) : nullptr;
    void* view = mapping ? mapViewOfFileRetry(mapping, name, uintptr_t(h->base), false) : nullptr;
    if (!view) {
        if (mapping) shmClose(mapping);
        h->lockState = kSharedLockError;
        namedMutexUnlock(h->mutex);
        FatalErrorf("Failed to allocate shared memory, size %d.  Try running with -nosharedmemory.",
                    int(size));
    }
    h->mapping = mapping;
    h->mappedBytes = shmObjectSize(mapping);
    h->size = uint32_t(size);
    h->used = 0;
    h->lockState = kSharedLockCreated;
    h->savedProtection = kSharedProtectReadOnly;
    g_recentSize.store(0, std::memory_order_relaxed);
    g_recentBase.store(uintptr_t(view), std::memory_order_relaxed);
    g_recentSize.store(size, std::memory_order_relaxed);
    return view;
}

void* sharedMemoryAllocFromBlock(SharedMemoryHandle* h, std::size_t n) {
    if (!h || !h->base || n > h->size - h->used) return nullptr;
    void* p = static_cast<char*>(h->base) + h->used;
    h->used += uint32_t(n);
    return p;
}

void sharedMemoryUnlock(SharedMemoryHandle* h) {
    if (!h || h->lockState == kSharedLockNone) return;
    if (g_mode.load() == kSharedMemoryOff) {
        // Nothing is published any more, but other clients must not wait for these mutexes.
        releaseLocks(h);
        return;
    }
    if (h->lockState == kSharedLockRelocked) {
        namedMutexUnlock(h->mutex);
        h->lockState = kSharedLockNone;
        applyProtection(h);
        return;
    }
    if (h->lockState != kSharedLockError) recordBlock(h);
    namedMutexUnlock(h->mutex);
    h->lockState = kSharedLockNone;
    applyProtection(h);  // read-only after creation, so that stray writes fault
    dropManagerHold();
}

void sharedMemoryLock(SharedMemoryHandle* h) {
    if (!h || !h->mutex) return;
    namedMutexLock(h->mutex);
    h->lockState = kSharedLockRelocked;
}

void sharedMemoryMakeWritable(SharedMemoryHandle* h) {
    if (!h) return;
    h->savedProtection = kSharedProtectReadWrite;
    applyProtection(h);
}

uint32_t sharedMemoryGetSize(const SharedMemoryHandle* h) {
    return h ? h->size : 0;
}

void sharedMemoryDestroy(SharedMemoryHandle* h) {
    if (!h) return;
    if (g_mode.load() == kSharedMemoryOn && h->size) reportFree(h->name, h->size);
    if (h->mapping) shmClose(h->mapping);
    if (h->mutex) namedMutexClose(h->mutex);
    std::free(h);
}

namespace {

struct KeptHandle {
    SharedMemoryHandle* handle;
    int uses;
};
std::mutex g_keptLock;
std::vector<KeptHandle>& keptHandles() {
    static std::vector<KeptHandle> kept;
    return kept;
}

bool holds(const SharedMemoryHandle* h, uintptr_t a) {
    uintptr_t base = uintptr_t(h->base);
    return base && a >= base && a - base <= h->size;
}

}  // namespace

void sharedMemoryKeepHandle(SharedMemoryHandle* h) {
    if (!h) return;
    std::lock_guard<std::mutex> hold(g_keptLock);
    for (KeptHandle& k : keptHandles()) {
        if (k.handle == h) {
            ++k.uses;
            return;
        }
    }
    keptHandles().push_back({h, 1});
}

SharedMemoryHandle* sharedMemoryKeptHandle(const char* name) {
    if (!name) return nullptr;
    std::lock_guard<std::mutex> hold(g_keptLock);
    for (const KeptHandle& k : keptHandles())
        if (std::strcmp(k.handle->name, name) == 0) return k.handle;
    return nullptr;
}

SharedMemoryHandle* sharedMemoryKeptHandleAt(const void* address) {
    std::lock_guard<std::mutex> hold(g_keptLock);
    for (const KeptHandle& k : keptHandles())
        if (holds(k.handle, uintptr_t(address))) return k.handle;
    return nullptr;
}

void sharedMemoryReleaseAt(const void* address) {
    SharedMemoryHandle* last = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_keptLock);
        auto& kept = keptHandles();
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (!holds(it->handle, uintptr_t(address))) continue;
            if (--it->uses == 0) {
                last = it->handle;
                kept.erase(it);
            }
            break;
        }
    }
    if (!last) return;
    detach(last);
    sharedMemoryDestroy(last);
}

bool sharedMemoryIsAddress(const void* address) {
    uintptr_t a = uintptr_t(address);
    uintptr_t recent = g_recentBase.load(std::memory_order_relaxed);
    std::size_t recentSize = g_recentSize.load(std::memory_order_relaxed);
    if (recentSize && a >= recent && a - recent <= recentSize) return true;
    ManagerHeader* m = g_manager.load(std::memory_order_acquire);
    if (!m || a < uintptr_t(m)) return false;
    return findListed([a](const ManagerReader::Node& n) {
               return a >= n.address && a - n.address <= n.size;
           }) != 0;
}

void sharedMemoryForgetAddress(const void* address) {
    uintptr_t a = uintptr_t(address);
    ManagerHeader* m = g_manager.load(std::memory_order_acquire);
    if (!m || a < uintptr_t(m) || !holdManager()) return;
    uintptr_t at = findListed(
        [a](const ManagerReader::Node& n) { return a >= n.address && a - n.address <= n.size; });
    if (at) unlinkNode(nodeAt(at));
    dropManagerHold();
}

int sharedMemoryGetMode() {
    return g_mode.load(std::memory_order_acquire);
}

void sharedMemorySetMode(int mode) {
    g_mode.store(mode, std::memory_order_release);
}

void sharedMemorySetDesiredAddress(uintptr_t address) {
    g_desiredAddress = address;
    g_mode.store(kSharedMemoryRequested, std::memory_order_release);
}

void sharedMemorySetAllowed(bool allowed) {
    g_allowed.store(allowed, std::memory_order_release);
}

bool sharedMemoryIsAllowed() {
    return g_allowed.load(std::memory_order_acquire);
}

void sharedMemoryPrintUsage() {
    static SharedMemoryHandle* dummy = nullptr;
    int result = sharedMemoryAcquire(&dummy, kDummyName);
    if (result == SMAR_FirstCaller) {
        sharedMemoryAlloc(dummy, 1);
        sharedMemoryUnlock(dummy);
    }
    if (result == SMAR_Error || !holdManager()) {
        consolePrintf("Shared memory not accessible by this process or an error has occured\n");
        return;
    }
    consolePrintf("Shared memory usage:\n");
    long long total = 0, actual = 0;
    findListed([&](const ManagerReader::Node& n) {
        consolePrintf("  0x%zx:%8lld bytes, %2d refs, \"%s\"\n", std::size_t(n.address),
                      (long long)n.size, int(n.refCount), n.name);
        total += n.size;
        actual += (long long)roundedSize(n.size);
        return false;
    });
    dropManagerHold();
    consolePrintf("Total: %lld bytes, %lld actual\n", total, actual);
}

void sharedMemoryTest() {
    SharedMemoryHandle* handle = nullptr;
    consolePrintf("Acquiring memory...\n");
    int result = sharedMemoryAcquire(&handle, kTestName);
    if (result == SMAR_Error) {
        consolePrintf("Shared memory not accessible by this process or an error has occured\n");
        sharedMemoryDestroy(handle);
        return;
    }
    if (result == SMAR_FirstCaller) {
        consolePrintf("We got it first, fill it in...");
        auto* bytes = static_cast<uint8_t*>(sharedMemoryAlloc(handle, kTestSize));
        std::memcpy(bytes, kTestText, sizeof kTestText);
        for (std::size_t i = sizeof kTestText; i < kTestSize; ++i)
            bytes[i] = uint8_t(uintptr_t(bytes + i));
        consolePrintf("press any key to unlock.\n");
        consoleReadKey();
        sharedMemoryUnlock(handle);
    } else {
        consolePrintf("Somone else created it, let's just use it.\n");
        consoleReadKey();
    }
    consolePrintf("Shared memory is at 0x%zx and contains \"%s\"\n",
                  std::size_t(uintptr_t(handle->base)), static_cast<const char*>(handle->base));
    consolePrintf("Press any key to destroy.\n");
    consoleReadKey();
    sharedMemoryDestroy(handle);
}

void sharedMemorySetMonitorHooks(const SharedMemoryMonitorHooks* hooks) {
    g_monitor.store(hooks, std::memory_order_release);
}
const SharedMemoryMonitorHooks* sharedMemoryMonitorHooks() { return g_monitor.load(std::memory_order_acquire); }

void sharedMemoryShowMutexError() {
    static const DialogButton kOk = {kDialogIdOk, "OK", true, true};
    const DialogBoxRequest box = {
        "Error", "Error creating mutex", nullptr, false, DialogIcon::Error, &kOk, 1, nullptr};
    if (!dialogShowBox(&box, nullptr)) printfStderr("Error: Error creating mutex\n");
}

int64_t sharedMemorySharedBytes() {
    return g_sharedBytes.load(std::memory_order_relaxed);
}

bool smmCheckManager(const uint8_t* image, std::size_t size, uintptr_t base) {
    return wholeListReadable(ManagerReader(image, size, base));
}
