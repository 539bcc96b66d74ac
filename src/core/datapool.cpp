// Data pools: the file form, the item arrays and the name index.
#include "core/datapool.h"

#include <cstdlib>
#include <cstring>
#include <mutex>


namespace {

// Guards the lazy build of name indexes, which loader threads may ask for at the same time.
std::mutex g_nameIndexLock;

inline uint32_t getLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void putLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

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

int dataPoolAdd(DataPool* pool, const void* bytes, uint32_t length) {
    size_t old = static_cast<size_t>(pool->byteSize);
    size_t grown = old + 4 + length;
    pool->data = static_cast<uint8_t*>(std::realloc(pool->data, grown + 1));
    putLe32(pool->data + old, length);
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
        uint32_t length = getLe32(pool->data + at);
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
