// Pieces of the text parser that this library holds for it: how a parse-table row stores its
// field, emptying string fields, struct-history entries and two script-variable routines.
#include "core/tpsupport.h"

#include <atomic>
#include <cstdlib>

#include "core/earray.h"
#include "core/stringcache.h"
#include "system/rand.h"

namespace {

std::atomic<ShFreeSampleDataFn> g_freeSampleData{nullptr};

// The address of the row's string pointer: the field itself, or element index of its array;
// null when the index lies outside the array.
char** stringSlot(const ParseTableRow& row, void* record, int index, StorageKind kind) {
    char* field = static_cast<char*>(record) + row.offset;
    if (kind == STORE_PTR_SINGLE) return reinterpret_cast<char**>(field);
    char*** array = reinterpret_cast<char***>(field);
    if (index < 0 || index >= eaSize(array)) return nullptr;
    return &(*array)[index];
}

void emptyString(int row, const ParseTableRow* table, void* record, int index, bool freeText) {
    if (!table || !record || row < 0) return;
    const ParseTableRow& r = table[row];
    StorageKind kind = tokenStoreGetStorageKind(r.type);
    if (kind == STORE_SINGLE) {
        static_cast<char*>(record)[r.offset] = '\0';
        return;
    }
    if (kind != STORE_PTR_SINGLE && kind != STORE_PTR_EARRAY) return;
    char** slot = stringSlot(r, record, index, kind);
    if (!slot) return;
    // Pooled texts belong to the string cache.
    if (freeText && *slot && !(r.type & POOL_STRING)) std::free(*slot);
    *slot = nullptr;
}

}  // namespace

void tokenStoreFreeString(int row, const ParseTableRow* table, void* record, int index) {
    emptyString(row, table, record, index, true);
}

void tokenStoreClearString(int row, const ParseTableRow* table, void* record, int index) {
    emptyString(row, table, record, index, false);
}

ShEntry* shEntryCreate(const ParseTableRow* table, const char* name) {
    auto* entry = static_cast<ShEntry*>(std::calloc(1, sizeof(ShEntry)));
    if (!entry) return nullptr;
    entry->parseTable = table;
    entry->name = stringCacheAddOrNull(name);
    return entry;
}

void shEntryDestroy(ShEntry* entry) {
    if (!entry) return;
    if (ShFreeSampleDataFn freeSample = g_freeSampleData.load(std::memory_order_acquire))
        freeSample(entry->parseTable, entry);
    std::free(entry);
}

void shSetFreeSampleData(ShFreeSampleDataFn fn) {
    g_freeSampleData.store(fn, std::memory_order_release);
}

const char* scriptVarName(const ScriptVar* variable) {
    if (!variable || !eaSize(&variable->tokens)) return nullptr;
    return variable->tokens[0];
}

unsigned scriptVarRandom(unsigned state, unsigned n) { return n ? rule30Step(state) % n : 0; }
