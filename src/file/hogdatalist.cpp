// The hog archive's name list, its serial form and its journal records.
#include "file/hogdatalist.h"

#include <cstdlib>
#include <cstring>

#include "core/earray.h"
#include "core/nocase.h"
#include "core/stringcache.h"
#include "net/endian.h"

namespace {


// Private copies carry one zero byte past their length, so a slot read from a damaged file can
// be handed out as a string without reading beyond its block.
uint8_t* privateCopy(const void* bytes, int length) {
    auto* copy = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length) + 1));
    if (length > 0 && bytes) std::memcpy(copy, bytes, static_cast<size_t>(length));
    else if (length > 0) std::memset(copy, 0, static_cast<size_t>(length));
    copy[length] = 0;
    return copy;
}

// True when the bytes are one string whose terminator is the last byte, the only form that the
// string cache's copy reproduces byte for byte.
bool isExactString(const uint8_t* bytes, int length) {
    return length > 0 && bytes[length - 1] == 0 &&
           std::memchr(bytes, 0, static_cast<size_t>(length)) == bytes + length - 1;
}

const char* intern(const char* text) {
    static const bool ready = (stringCacheInit(kDataListStringCacheSize), true);
    (void)ready;
    return stringCacheAdd(text);
}

void diffAppend(DataListDiff* diff, const void* bytes, int length) {
    if (diff->length + length > diff->capacity) {
        int capacity = diff->capacity ? diff->capacity : 64;
        while (capacity < diff->length + length) capacity *= 2;
        diff->bytes = static_cast<uint8_t*>(std::realloc(diff->bytes, static_cast<size_t>(capacity)));
        diff->capacity = capacity;
    }
    std::memcpy(diff->bytes + diff->length, bytes, static_cast<size_t>(length));
    diff->length += length;
}

void diffRecord(DataListDiff* diff, uint8_t kind, int index, const void* bytes, int length) {
    uint8_t head[kDataListDiffAddBytes];
    head[0] = kind;
    endianWriteLe32(head + 1, static_cast<uint32_t>(index));
    if (kind == kDataListDiffRemove) {
        diffAppend(diff, head, kDataListDiffRemoveBytes);
        return;
    }
    endianWriteLe32(head + 5, static_cast<uint32_t>(length));
    diffAppend(diff, head, kDataListDiffAddBytes);
    if (length > 0) diffAppend(diff, bytes, length);
}

bool slotPresent(const DataList* list, int index) {
    return index >= 0 && index < eaSize(&list->entries) && list->entries[index];
}

void freeSlotBytes(DataList* list, int index) {
    if (!(list->flags[index] & kDataListFlagPooled)) std::free(list->entries[index]);
    list->entries[index] = nullptr;
    list->lengths[index] = 0;
    list->flags[index] = 0;
}

// A new slot at the end, free, with its index pushed on the free stack.
void appendFreeSlot(DataList* list) {
    int index = eaPush(&list->entries, nullptr);
    eaiPush(&list->lengths, 0);
    eaiPush(&list->flags, 0);
    eaiPush(&list->freeSlots, index);
}

void storeAt(DataList* list, int index, uint8_t* bytes, int length, int flags) {
    list->entries[index] = bytes;
    list->lengths[index] = length;
    list->flags[index] = flags;
    list->total += static_cast<uint32_t>(length) + 4;
}

}  // namespace

void dataListDiffFree(DataListDiff* diff) {
    std::free(diff->bytes);
    *diff = {};
}

int dataListAdd(DataList* list, const void* bytes, int length, bool pooled, DataListDiff* diff) {
    if (length < 0) length = 0;
    int index;
    if (eaSize(&list->freeSlots) > 0) {
        index = eaiPop(&list->freeSlots);
    } else {
        index = eaPush(&list->entries, nullptr);
        eaiPush(&list->lengths, 0);
        eaiPush(&list->flags, 0);
    }
    const auto* in = static_cast<const uint8_t*>(bytes);
    if (pooled && in && isExactString(in, length)) {
        const char* cached = intern(reinterpret_cast<const char*>(in));
        storeAt(list, index, reinterpret_cast<uint8_t*>(const_cast<char*>(cached)), length,
                kDataListFlagPooled);
    } else {
        storeAt(list, index, privateCopy(bytes, length), length, 0);
    }
    if (diff) diffRecord(diff, kDataListDiffAdd, index, list->entries[index], length);
    return index;
}

void dataListRemove(DataList* list, int index, DataListDiff* diff) {
    if (!slotPresent(list, index)) return;
    list->total -= static_cast<uint32_t>(list->lengths[index]) + 4;
    freeSlotBytes(list, index);
    eaiPush(&list->freeSlots, index);
    if (diff) diffRecord(diff, kDataListDiffRemove, index, nullptr, 0);
}

int dataListSetAt(DataList* list, int index, const void* bytes, int length) {
    if (index < 0 || index - eaSize(&list->entries) > kDataListMaxGap) return -1;
    if (length < 0) length = 0;
    while (eaSize(&list->entries) <= index) appendFreeSlot(list);
    dataListRemove(list, index, nullptr);
    eaiFindAndRemove(&list->freeSlots, index);
    storeAt(list, index, privateCopy(bytes, length), length, 0);
    return index;
}

int dataListReplace(int index, DataList* list) {
    dataListRemove(list, index, nullptr);
    return dataListAdd(list, nullptr, 0, false, nullptr);
}

int dataListApplyDiff(const DataListDiff* diff, DataList* list) {
    const uint8_t* p = diff->bytes;
    int64_t left = diff->bytes ? diff->length : 0;
    while (left > 0) {
        if (p[0] == kDataListDiffAdd) {
            if (left < kDataListDiffAddBytes) break;
            auto index = static_cast<int32_t>(endianReadLe32(p + 1));
            uint32_t length = endianReadLe32(p + 5);
            if (length > left - kDataListDiffAddBytes) break;
            dataListSetAt(list, index, p + kDataListDiffAddBytes, static_cast<int>(length));
            p += kDataListDiffAddBytes + length;
            left -= kDataListDiffAddBytes + static_cast<int64_t>(length);
        } else if (p[0] == kDataListDiffRemove) {
            if (left < kDataListDiffRemoveBytes) break;
            dataListRemove(list, static_cast<int32_t>(endianReadLe32(p + 1)), nullptr);
            p += kDataListDiffRemoveBytes;
            left -= kDataListDiffRemoveBytes;
        } else {
            ++p;
            --left;
        }
    }
    return 0;
}

const uint8_t* dataListGetData(int index, const DataList* list, int* length) {
    if (index < 0 || index >= eaSize(&list->entries)) {
        if (length) *length = 0;
        return nullptr;
    }
    if (length) *length = list->lengths[index];
    return list->entries[index];
}

const char* dataListGetString(DataList* list, int index) {
    if (!slotPresent(list, index)) return nullptr;
    uint8_t* bytes = list->entries[index];
    if (list->flags[index] & kDataListFlagPooled) return reinterpret_cast<const char*>(bytes);
    // Only an exact string is swapped for the cache's copy: anything else would change the
    // bytes that the list writes back. The private copy is zero-terminated either way.
    if (!isExactString(bytes, list->lengths[index])) return reinterpret_cast<const char*>(bytes);
    const char* cached = intern(reinterpret_cast<const char*>(bytes));
    std::free(bytes);
    list->entries[index] = reinterpret_cast<uint8_t*>(const_cast<char*>(cached));
    list->flags[index] |= kDataListFlagPooled;
    return cached;
}

int dataListFind(const DataList* list, const char* name) {
    if (!name) return -1;
    for (int i = eaSize(&list->entries) - 1; i >= 0; --i)
        if (list->entries[i] && nocase::equal(reinterpret_cast<const char*>(list->entries[i]), name))
            return i;
    return -1;
}

int dataListCount(const DataList* list) {
    return eaSize(&list->entries);
}

int dataListNumUsed(const DataList* list) {
    return eaSize(&list->entries) - eaSize(&list->freeSlots);
}

int dataListWriteSize(const DataList* list) {
    return static_cast<int>(list->total + 4u * static_cast<uint32_t>(eaSize(&list->freeSlots)) +
                            kDataListHeaderBytes);
}

uint8_t* dataListWrite(const DataList* list, int* size) {
    int total = dataListWriteSize(list);
    auto* out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(total)));
    int count = eaSize(&list->entries);
    endianWriteLe32(out, kDataListVersion);
    endianWriteLe32(out + 4, static_cast<uint32_t>(count));
    uint8_t* p = out + kDataListHeaderBytes;
    for (int i = 0; i < count; ++i) {
        int length = list->entries[i] ? list->lengths[i] : 0;
        endianWriteLe32(p, static_cast<uint32_t>(length));
        if (length > 0) std::memcpy(p + 4, list->entries[i], static_cast<size_t>(length));
        p += 4 + length;
    }
    if (size) *size = static_cast<int>(p - out);
    return out;
}

int dataListRead(DataList* list, const void* buffer, int length) {
    dataListDestroy(list);
    const auto* in = static_cast<const uint8_t*>(buffer);
    if (!in || length < kDataListHeaderBytes) return -1;
    if (endianReadLe32(in) != kDataListVersion) return -1;
    uint32_t count = endianReadLe32(in + 4);
    // Every slot takes at least its length word, which bounds the count by the buffer.
    if (count > static_cast<uint32_t>(length - kDataListHeaderBytes) / 4) return -1;
    int64_t at = kDataListHeaderBytes;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 4 > length) {
            dataListDestroy(list);
            return -1;
        }
        uint32_t slotLength = endianReadLe32(in + at);
        at += 4;
        if (slotLength > static_cast<uint64_t>(length - at)) {
            dataListDestroy(list);
            return -1;
        }
        if (slotLength == 0) {
            appendFreeSlot(list);
            continue;
        }
        int index = eaPush(&list->entries, nullptr);
        eaiPush(&list->lengths, 0);
        eaiPush(&list->flags, 0);
        storeAt(list, index, privateCopy(in + at, static_cast<int>(slotLength)),
                static_cast<int>(slotLength), 0);
        at += slotLength;
    }
    return length;
}

void dataListDestroy(DataList* list) {
    for (int i = 0, n = eaSize(&list->entries); i < n; ++i)
        if (list->entries[i] && !(list->flags[i] & kDataListFlagPooled)) std::free(list->entries[i]);
    eaDestroy(&list->entries);
    eaiDestroy(&list->lengths);
    eaiDestroy(&list->flags);
    eaiDestroy(&list->freeSlots);
    *list = {};
}
