// String tables placed in the shared heap, and the shared string table.
//
// Other clients write both, so a packed copy is checked before it is read in place, and the
// shared string table's hash table whenever another client changed it; one that fails is not
// used, and callers keep their own copies.
#include "core/sharedstrtable.h"

#include "core/sharedheap.h"
#include "core/stashtable.h"
#include "core/strtable.h"
#include "system/error.h"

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
// The table's shape when this process last checked or changed it, under the heap lock.
StashTableShape g_sharedShape{};

// The packed copy in a block another client made, or null (said once) when it is damaged.
StringTable* packedCopyOf(const SharedHeapBlock* block, const char* name) {
    if (block->data && strTableCheckPacked(block->data, block->size))
        return static_cast<StringTable*>(block->data);
    Errorf("The shared string table \"%s\" is damaged; a private copy is used", name);
    return nullptr;
}

// The shared table, when it passes its check; a damaged one is given up for the run.
SharedStringTable* checkedShared() {
    SharedStringTable* shared = g_shared.load(std::memory_order_acquire);
    if (!shared || stashTableShape(shared->table) == g_sharedShape) return shared;
    if (!sharedHeapCheckTable(shared->table)) {
        Errorf("The shared string table \"%s\" is damaged; names are not shared",
               kSharedStringTableName);
        g_shared.store(nullptr, std::memory_order_release);
        return nullptr;
    }
    g_sharedShape = stashTableShape(shared->table);
    return shared;
}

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
    StringTable* copy = packedCopyOf(block, name);
    if (!copy) return nullptr;
    if (strTableCount(copy) == strTableCount(source) &&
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
    if (result == kSharedHeapAttached) return packedCopyOf(block, name);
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
        // Another client made it: its record and table are checked before they are used.
        auto* shared = static_cast<SharedStringTable*>(block->data);
        sharedHeapLock(kSharedStringTableName, __FILE__, __LINE__);
        if (shared && block->size >= sizeof *shared && sharedHeapCheckTable(shared->table)) {
            g_sharedShape = stashTableShape(shared->table);
            g_shared.store(shared, std::memory_order_release);
        } else if (sharedHeapIsEnabled()) {
            Errorf("The shared string table \"%s\" is damaged; names are not shared",
                   kSharedStringTableName);
        }
        sharedHeapUnlock();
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
        g_sharedShape = stashTableShape(shared->table);
        g_shared.store(shared, std::memory_order_release);
    }
    sharedHeapUnlock();
}

const char* sharedStringAdd(const char* text) {
    SharedStringTable* shared = text ? checkedShared() : nullptr;
    if (!shared) return nullptr;
    const void* stored = nullptr;
    if (stashGetKey(shared->table, text, &stored)) return static_cast<const char*>(stored);
    std::size_t bytes = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(sharedHeapMalloc(bytes));
    if (!copy) return nullptr;
    // Making a page lets go of the heap's mutex for a moment: another client may have changed
    // the table meanwhile.
    if (!checkedShared()) return nullptr;
    std::memcpy(copy, text, bytes);
    stashAddInt(shared->table, copy, kStashKeyPresentValue, false);
    g_sharedShape = stashTableShape(shared->table);
    return copy;
}
