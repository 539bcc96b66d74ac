// Data pools: the file form, the item arrays and the name index.
#include "core/datapool.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "file/file.h"
#include "net/endian.h"
#include "system/strprintf.h"

namespace {

// Guards the lazy build of name indexes, which loader threads may ask for at the same time.
std::mutex g_nameIndexLock;



void freeArrays(DataPool* pool) {
    std::free(pool->items);
    std::free(pool->lengths);
    pool->items = nullptr;
    pool->lengths = nullptr;
}

void freeNameIndex(DataPool* pool) {
    if (pool->nameIndex) stashTableDestroy(pool->nameIndex);
    pool->nameIndex = nullptr;
}

}  // namespace

void dataPoolInit(DataPool* pool) {
    *pool = {};
}

void dataPoolDestroy(DataPool* pool) {
    std::free(pool->data);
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
    std::free(pool->data);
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
    // The size comes from the file: never allocate beyond what the file can still hold.
    int64_t left = x_fsize(file) - x_ftell(file);
    if (pool->byteSize < 0 || pool->byteSize > left) return static_cast<int>(got);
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
    (void)sharedName;
    return dataPoolRead(file, pool);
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
