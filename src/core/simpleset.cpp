// Simple sets (a lossy table of 32-bit words, one slot per hash) and byte counts printed with
// their unit.
#include "core/simpleset.h"

#include <cstdlib>

#include "core/mempool.h"
#include "system/strprintf.h"

namespace {

constexpr int kSimpleSetRecordsPerChunk = 4;
constexpr int kByteCountBufferSize = 128;

MemoryPool* simpleSetPool() {
    static MemoryPool* pool = [] {
        MemoryPool* p = createMemoryPool("SimpleSet", __FILE__, __LINE__);
        initMemoryPool(p, sizeof(SimpleSet), kSimpleSetRecordsPerChunk);
        return p;
    }();
    return pool;
}

// Packet ids are already spread evenly, so links hash them as they are.
uint32_t identityHash(uint32_t value) { return value; }

int smallestPowerOfTwoAtLeast(int n) {
    int size = 1;
    while (size < n) size <<= 1;
    return size;
}

uint32_t* slotOf(SimpleSet* set, uint32_t value) {
    if (set->size <= 0 || !set->slots) return nullptr;
    return &set->slots[set->hash(value) & uint32_t(set->size - 1)];
}

}  // namespace

SimpleSet* simpleSetCreate() { return static_cast<SimpleSet*>(mpAlloc(simpleSetPool())); }

void simpleSetInit(SimpleSet* set) {
    std::free(set->slots);
    int size = smallestPowerOfTwoAtLeast(kSimpleSetMinSlots);
    set->slots = static_cast<uint32_t*>(std::calloc(size_t(size), sizeof(uint32_t)));
    set->size = set->slots ? size : 0;
    set->hash = &identityHash;
}

void simpleSetDestroy(SimpleSet* set) {
    if (!set) return;
    std::free(set->slots);
    mpFree(simpleSetPool(), set);
}

int simpleSetInsert(SimpleSet* set, uint32_t value) {
    ++set->attempts;
    uint32_t* slot = slotOf(set, value);
    if (!slot || *slot) {
        ++set->refused;
        return 0;
    }
    *slot = value;
    ++set->stored;
    return 1;
}

uint32_t* simpleSetFind(SimpleSet* set, uint32_t value) {
    uint32_t* slot = slotOf(set, value);
    return slot && *slot ? slot : nullptr;
}

const UnitTableRow* unitTableLookup(const UnitTableRow* table, int64_t amount) {
    // Unsigned, so that the most negative amount has a magnitude too.
    uint64_t a = amount < 0 ? 0 - uint64_t(amount) : uint64_t(amount);
    const UnitTableRow* row = table;
    for (const UnitTableRow* r = table; r->unit; ++r) {
        if (uint64_t(r->threshold) > a) return r == table ? r : r - 1;
        row = r;
    }
    return row;
}

const char* formatByteCount(int64_t amount) {
    static char buffer[kByteCountBufferSize];
    const UnitTableRow* row = unitTableLookup(kByteUnits, amount);
    if (row->divisor == 1) bufPrintf(buffer, sizeof buffer, "%1.f %s", double(amount), row->unit);
    else bufPrintf(buffer, sizeof buffer, "%1.2f %s", double(amount) / double(row->divisor), row->unit);
    return buffer;
}
