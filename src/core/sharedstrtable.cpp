// String tables placed in the shared heap, and the shared string table.
#include "core/sharedstrtable.h"

#include "core/sharedheap.h"
#include "core/stashtable.h"
#include "core/strtable.h"

#include <atomic>
#include <cstring>

namespace {

// The record in the block "sharedStringTable". Its table has string keys that are not copied
// (the texts themselves live in the heap) and compare without regard to case.
struct SharedStringTable {
    StashTable table;
    int expectedCount;
};

std::atomic<SharedStringTable*> g_shared{nullptr};

}  // namespace

StringTable* strTableCopyToShared(const StringTable* source, const char* name) {
    if (!source || !name) return nullptr;
    SharedHeapBlock* block = nullptr;
    int result = sharedHeapAcquireEx(&block, name, __FILE__, __LINE__);
    if (result == kSharedHeapFirstCaller) {
        std::size_t bytes = strTableGetPackedSize(source);
        StringTable* copy = nullptr;
        if (sharedHeapAllocMemory(block, bytes)) {
            copy = strTableCopyToBlock(bytes, block->data, source);
            if (copy)
                strTableSetReadOnly(copy);
            else
                sharedHeapReleaseMemory(block);
        }
        sharedHeapUnlock();
        return copy;
    }
    if (result != kSharedHeapAttached) return nullptr;
    auto* copy = static_cast<StringTable*>(block->data);
    if (copy && strTableCount(copy) == strTableCount(source) &&
        strTableGetUsedBytes(copy) == strTableGetUsedBytes(source))
        return copy;
    sharedHeapLock(name, __FILE__, __LINE__);
    sharedHeapReleaseMemory(block);
    sharedHeapUnlock();
    return nullptr;
}

StringTable* strTableAcquireShared(const char* name) {
    if (!name) return nullptr;
    SharedHeapBlock* block = nullptr;
    int result = sharedHeapAcquireEx(&block, name, __FILE__, __LINE__);
    if (result == kSharedHeapAttached) return static_cast<StringTable*>(block->data);
    if (result == kSharedHeapFirstCaller) {  // there is none: the empty record goes again
        sharedHeapReleaseMemory(block);
        sharedHeapUnlock();
    }
    return nullptr;
}

void sharedStringTableInit(int expectedCount) {
    if (g_shared.load(std::memory_order_acquire)) return;
    SharedHeapBlock* block = nullptr;
    int result = sharedHeapAcquireEx(&block, kSharedStringTableName, __FILE__, __LINE__);
    if (result == kSharedHeapAttached) {
        g_shared.store(static_cast<SharedStringTable*>(block->data), std::memory_order_release);
        return;
    }
    if (result != kSharedHeapFirstCaller) {
        sharedHeapDisable("disabled");
        return;
    }
    if (sharedHeapAllocMemory(block, sizeof(SharedStringTable))) {
        auto* shared = static_cast<SharedStringTable*>(block->data);
        shared->expectedCount = expectedCount;
        int slots = expectedCount > 0 ? (3 * expectedCount + 1) / 2 : 0;
        shared->table =
            stashTableCreateWithStringKeys(slots, kStashCreateSharedMemory, __FILE__, __LINE__);
        g_shared.store(shared, std::memory_order_release);
    }
    sharedHeapUnlock();
}

const char* sharedStringAdd(const char* text) {
    SharedStringTable* shared = g_shared.load(std::memory_order_acquire);
    if (!shared || !text) return nullptr;
    const void* stored = nullptr;
    if (stashGetKey(shared->table, text, &stored)) return static_cast<const char*>(stored);
    std::size_t bytes = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(sharedHeapMalloc(bytes));
    if (!copy) return nullptr;
    std::memcpy(copy, text, bytes);
    stashAddInt(shared->table, copy, kStashKeyPresentValue, false);
    return copy;
}
