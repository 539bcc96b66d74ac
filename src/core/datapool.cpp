// Data pools: the file form, the item arrays, the name index and the copies shared between
// clients.
#include "core/datapool.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/sharedmem.h"
#include "file/file.h"
#include "net/endian.h"
#include "system/strprintf.h"

namespace {

// Guards the lazy build of name indexes, which loader threads may ask for at the same time.
std::mutex g_nameIndexLock;

std::atomic<bool> g_sharedDebug{false};

// What lies in shared memory belongs to every client and is never freed here.
void freeOwned(void* p) {
    if (p && !sharedMemoryIsAddress(p)) std::free(p);
}

void freeArrays(DataPool* pool) {
    freeOwned(pool->items);
    freeOwned(pool->lengths);
    pool->items = nullptr;
    pool->lengths = nullptr;
}

void freeNameIndex(DataPool* pool) {
    if (pool->nameIndex) stashTableDestroy(pool->nameIndex);
    pool->nameIndex = nullptr;
}

// The largest buffer whose file form (12 bytes more) an int still counts.
constexpr int32_t kDataPoolMaxByteSize = INT32_MAX - kDataPoolFileHeaderBytes;

// The shared block: the pool record, the buffer and its closing zero padded to pointer
// alignment, the item pointers, the item lengths.
constexpr std::size_t kSharedAlign = alignof(uint8_t*);

std::size_t sharedBufferBytes(int32_t byteSize) {
    return (static_cast<std::size_t>(byteSize) + 1 + kSharedAlign - 1) & ~(kSharedAlign - 1);
}

std::size_t itemCount(const DataPool* pool) {
    return pool->count > 0 ? static_cast<std::size_t>(pool->count) : 0;
}

// Copies a pool read and checked in this process into a block just allocated for it, with the
// item arrays pointing inside the block; the pool then is that copy.
bool publishPool(SharedMemoryHandle* h, DataPool* pool) {
    std::size_t n = itemCount(pool);
    if (!sharedMemoryAlloc(h, dataPoolSharedSize(pool))) return false;
    void* header = sharedMemoryAllocFromBlock(h, sizeof(DataPool));
    auto* data = static_cast<uint8_t*>(sharedMemoryAllocFromBlock(h, sharedBufferBytes(pool->byteSize)));
    auto* items = static_cast<uint8_t**>(sharedMemoryAllocFromBlock(h, n * sizeof(uint8_t*)));
    auto* lengths = static_cast<uint32_t*>(sharedMemoryAllocFromBlock(h, n * sizeof(uint32_t)));
    if (!header || !data || !items || !lengths) return false;
    if (pool->byteSize > 0) std::memcpy(data, pool->data, static_cast<std::size_t>(pool->byteSize));
    data[pool->byteSize] = 0;
    DataPool shared{pool->id, pool->count, pool->byteSize, data, items, lengths, nullptr};
    if (dataPoolBuildIndex(&shared) < 0) return false;
    std::memcpy(header, &shared, sizeof shared);
    dataPoolDestroy(pool);
    *pool = shared;
    return true;
}

// The copy another client published, when the block holds one.
bool attachedPool(const SharedMemoryHandle* h, DataPool* out) {
    return h->base && dataPoolCheckShared(h->base, sharedMemoryGetSize(h), out);
}

// Moves the file past the pool when the pool it holds there is the published one (an archive
// replaced since it was published holds another); otherwise leaves the position alone.
bool skipPublishedPool(FileWrapper* file, const DataPool* shared) {
    int64_t at = x_ftell(file);
    uint8_t head[kDataPoolFileHeaderBytes];
    bool same = at >= 0 && x_fread(head, 1, sizeof head, file) == sizeof head &&
                endianReadLe32(head) == shared->id &&
                static_cast<int32_t>(endianReadLe32(head + 4)) == shared->count &&
                static_cast<int32_t>(endianReadLe32(head + 8)) == shared->byteSize &&
                x_fsize(file) - x_ftell(file) >= shared->byteSize;
    if (same) return x_fseek(file, shared->byteSize, SEEK_CUR) == 0;
    if (at >= 0) x_fseek(file, at, SEEK_SET);
    return false;
}

// Lets go of a first caller's hold without publishing anything.
void abandonBlock(SharedMemoryHandle* h) {
    h->lockState = kSharedLockError;
    sharedMemoryUnlock(h);
    sharedMemoryDestroy(h);
}

}  // namespace

void dataPoolInit(DataPool* pool) {
    *pool = {};
}

void dataPoolDestroy(DataPool* pool) {
    freeOwned(pool->data);
    pool->data = nullptr;
    freeArrays(pool);
    freeNameIndex(pool);
    pool->count = 0;
    pool->byteSize = 0;
}

int dataPoolFileSize(const DataPool* pool) {
    return pool->byteSize + kDataPoolFileHeaderBytes;
}

int pigDataPoolRead(DataPool* pool, FileWrapper* file) {
    freeOwned(pool->data);
    pool->data = nullptr;
    uint8_t head[kDataPoolFileHeaderBytes];
    size_t got = x_fread(head, 1, sizeof head, file);
    if (got != sizeof head) {
        pool->count = pool->byteSize = 0;
        return static_cast<int>(got);
    }
    pool->id = endianReadLe32(head);
    pool->count = static_cast<int32_t>(endianReadLe32(head + 4));
    pool->byteSize = static_cast<int32_t>(endianReadLe32(head + 8));
    // The size comes from the file: never allocate beyond what the file can still hold, nor
    // take a pool whose file form cannot be counted. A refused size leaves the pool empty.
    int64_t left = x_fsize(file) - x_ftell(file);
    if (pool->byteSize < 0 || pool->byteSize > left || pool->byteSize > kDataPoolMaxByteSize) {
        pool->count = pool->byteSize = 0;
        return static_cast<int>(got);
    }
    pool->data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(pool->byteSize) + 1));
    if (!pool->data) return static_cast<int>(got);
    pool->data[pool->byteSize] = 0;
    got += x_fread(pool->data, 1, static_cast<size_t>(pool->byteSize), file);
    return static_cast<int>(got);
}

int dataPoolRead(FileWrapper* file, DataPool* pool) {
    int got = pigDataPoolRead(pool, file);
    freeArrays(pool);
    freeNameIndex(pool);
    if (got != dataPoolFileSize(pool) || !pool->data) return -1;
    if (dataPoolBuildIndex(pool) < 0) return -1;
    return got;
}

int dataPoolReadShared(const char* sharedName, FileWrapper* file, DataPool* pool) {
    dataPoolDestroy(pool);
    // The block of that name this process holds already: read again, a pool is taken from it,
    // since the block cannot be mapped a second time at its address.
    SharedMemoryHandle* held = sharedName ? sharedMemoryKeptHandle(sharedName) : nullptr;
    SharedMemoryHandle* h = held;
    int acquired = held ? SMAR_DataAcquired : sharedName ? sharedMemoryAcquire(&h, sharedName) : SMAR_Error;
    if (acquired == SMAR_Error) {
        sharedMemoryDestroy(h);
        return dataPoolRead(file, pool);
    }
    bool debug = g_sharedDebug.load(std::memory_order_relaxed);
    if (acquired == SMAR_FirstCaller) {
        if (debug) consolePrintf("Data pool %s not in shared memory, creating...\n", sharedName);
        // Read and checked here first: a malformed pool is never published.
        int got = dataPoolRead(file, pool);
        if (got < 0 || !publishPool(h, pool)) {
            abandonBlock(h);
            return got;
        }
        sharedMemoryUnlock(h);
        sharedMemoryKeepHandle(h);
        return got;
    }
    DataPool shared{};
    if (!attachedPool(h, &shared) || !skipPublishedPool(file, &shared)) {
        if (!held) sharedMemoryDestroy(h);
        return dataPoolRead(file, pool);
    }
    if (debug) consolePrintf("Acquired data pool %s from shared memory\n", sharedName);
    *pool = shared;
    if (!held) sharedMemoryKeepHandle(h);
    return dataPoolFileSize(pool);
}

std::size_t dataPoolSharedSize(const DataPool* pool) {
    return sizeof(DataPool) + sharedBufferBytes(pool->byteSize > 0 ? pool->byteSize : 0) +
           itemCount(pool) * (sizeof(uint8_t*) + sizeof(uint32_t));
}

void dataPoolSetSharedDebug(bool on) {
    g_sharedDebug.store(on, std::memory_order_relaxed);
}

bool dataPoolCheckShared(const void* image, std::size_t size, DataPool* out) {
    if (!image || uintptr_t(image) % alignof(DataPool) || size < sizeof(DataPool)) return false;
    DataPool shared;
    std::memcpy(&shared, image, sizeof shared);
    if (shared.count < 0 || shared.byteSize < 0 || shared.byteSize > kDataPoolMaxByteSize ||
        dataPoolSharedSize(&shared) != size)
        return false;
    auto* data = static_cast<uint8_t*>(const_cast<void*>(image)) + sizeof(DataPool);
    auto* items = reinterpret_cast<uint8_t**>(data + sharedBufferBytes(shared.byteSize));
    auto* lengths = reinterpret_cast<uint32_t*>(items + shared.count);
    if (shared.data != data || shared.items != items || shared.lengths != lengths || data[shared.byteSize] != 0)
        return false;
    int64_t at = 0, end = shared.byteSize;
    for (int32_t i = 0; i < shared.count; ++i) {
        if (at + 4 > end) return false;
        uint32_t length = endianReadLe32(data + at);
        if (length > end - at - 4 || items[i] != data + at + 4 || lengths[i] != length) return false;
        at += 4 + static_cast<int64_t>(length);
    }
    shared.nameIndex = nullptr;   // each process builds its own
    *out = shared;
    return true;
}

int dataPoolWrite(const DataPool* pool, FileWrapper* file) {
    uint8_t head[kDataPoolFileHeaderBytes];
    endianWriteLe32(head, pool->id);
    endianWriteLe32(head + 4, static_cast<uint32_t>(pool->count));
    endianWriteLe32(head + 8, static_cast<uint32_t>(pool->byteSize));
    int written = static_cast<int>(x_fwrite(head, 1, sizeof head, file));
    if (pool->byteSize > 0)
        written += static_cast<int>(x_fwrite(pool->data, 1, static_cast<size_t>(pool->byteSize), file));
    int expected = dataPoolFileSize(pool);
    if (written != expected) {
        consolePrintf("Error while writing!  Wrote %d bytes, expected %d!\n", written, expected);
        return -1;
    }
    return written;
}

int dataPoolAdd(DataPool* pool, const void* bytes, uint32_t length) {
    size_t old = static_cast<size_t>(pool->byteSize);
    size_t grown = old + 4 + length;
    pool->data = static_cast<uint8_t*>(std::realloc(pool->data, grown + 1));
    endianWriteLe32(pool->data + old, length);
    if (length) std::memcpy(pool->data + old + 4, bytes, length);
    pool->data[grown] = 0;
    pool->byteSize = static_cast<int32_t>(grown);
    return pool->count++;
}

int dataPoolBuildIndex(DataPool* pool) {
    // Every item takes at least its length word.
    if (pool->count < 0 || pool->byteSize < 0 || pool->count > pool->byteSize / 4) return -1;
    if (pool->count > 0 && !pool->data) return -1;
    size_t n = static_cast<size_t>(pool->count);
    if (!pool->items) pool->items = static_cast<uint8_t**>(std::calloc(n ? n : 1, sizeof(uint8_t*)));
    if (!pool->lengths) pool->lengths = static_cast<uint32_t*>(std::calloc(n ? n : 1, sizeof(uint32_t)));
    int64_t at = 0, end = pool->byteSize;
    for (size_t i = 0; i < n; ++i) {
        // Checked before the item is taken, so no item can reach past the buffer.
        if (at + 4 > end) return -1;
        uint32_t length = endianReadLe32(pool->data + at);
        if (length > end - at - 4) return -1;
        pool->lengths[i] = length;
        pool->items[i] = pool->data + at + 4;
        at += 4 + static_cast<int64_t>(length);
    }
    return 0;
}

const uint8_t* dataPoolGetItem(const DataPool* pool, int index) {
    if (index < 0 || index >= pool->count || !pool->items) return nullptr;
    return pool->items[index];
}

const uint8_t* dataPoolGetItemAndLength(const DataPool* pool, int index, uint32_t* length) {
    const uint8_t* item = dataPoolGetItem(pool, index);
    if (length) *length = item ? pool->lengths[index] : 0;
    return item;
}

int dataPoolFindIndex(DataPool* pool, const char* name) {
    if (!name || !pool->items) return -1;
    std::lock_guard<std::mutex> hold(g_nameIndexLock);
    if (!pool->nameIndex) {
        pool->nameIndex = stashTableCreateWithStringKeys(pool->count, 0, __FILE__, __LINE__);
        for (int i = 0; i < pool->count; ++i)
            if (pool->items[i]) stashAddInt(pool->nameIndex, pool->items[i], i + 1, false);
    }
    int value = 0;
    if (!stashFindInt(pool->nameIndex, name, &value)) return -1;
    return value - 1;
}
