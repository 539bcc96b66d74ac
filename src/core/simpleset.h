// Simple sets (a lossy table of 32-bit words, one slot per hash) and byte counts printed with
// their unit.
#pragma once

#include <cstdint>

using SimpleSetHashFunc = uint32_t (*)(uint32_t value);

inline constexpr int kSimpleSetMinSlots = 16384;

// Every value has exactly one slot: its hash masked by the slot count. A value whose slot is
// taken is refused, and a lookup only asks whether the slot is occupied, so the answer is a
// hint. A slot holding 0 is free (so 0 is never found).
struct SimpleSet {
    uint32_t stored;
    int size;              // slots, a power of two
    uint32_t* slots;
    uint32_t refused;      // insertions refused because the slot was taken
    uint32_t attempts;     // insertions tried
    SimpleSetHashFunc hash;
};

SimpleSet* simpleSetCreate();                  // a zeroed record from the pool "SimpleSet"
void simpleSetInit(SimpleSet* set);            // 16384 free slots and the identity hash
void simpleSetDestroy(SimpleSet* set);         // NULL: nothing
int simpleSetInsert(SimpleSet* set, uint32_t value);   // 1 stored, 0 refused
// The value's slot when that slot holds any value, else NULL.
uint32_t* simpleSetFind(SimpleSet* set, uint32_t value);

// Rows {unit, divisor, threshold}, ended by a row without a name.
struct UnitTableRow {
    const char* unit;
    int64_t divisor;
    int64_t threshold;
};

// The byte units of formatByteCount, which the memory monitor's reports use too.
inline constexpr UnitTableRow kByteUnits[] = {
    {"byte", 1, 1},
    {"KB", 1024, 1000},
    {"MB", 1048576, 1024000},
    {"GB", 1073741824, 1048576000},
    {nullptr, 0, 0},
};

// The row before the first row whose threshold exceeds |amount| (the first row when that is
// the first), or the last row when none does.
const UnitTableRow* unitTableLookup(const UnitTableRow* table, int64_t amount);
// "999 byte", "0.98 KB", "-2.00 KB": in one buffer that the next call overwrites.
const char* formatByteCount(int64_t amount);
