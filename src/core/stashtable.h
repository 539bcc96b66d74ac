// Hash tables: open addressing with quadratic probing over {key, value} slots of one machine
// word each, keyed by strings, integers, addresses, fixed-length bytes or caller functions.
//
// A key word of 0 marks an empty slot and a value of -2 a removed one, so neither can be
// stored. The table never frees keys or values; keys copied on request live in its own string
// table. A table has no lock: its owner serialises access.
#pragma once

#include <cstddef>
#include <cstdint>

typedef struct StashTableImp* StashTable;
typedef struct StashElementImp* StashElement;
struct SharedRange;
struct StringTable;

enum StashKeyType : uint32_t {
    kStashKeyString = 0,
    kStashKeyInt = 1,        // the 32-bit value in the key word
    kStashKeyFixedSize = 2,  // a pointer to keyLength bytes
    kStashKeyCallbacks = 3,  // hashed and compared by the caller's functions
    kStashKeyAddress = 4,    // the pointer value itself
};

// Flags given at creation (stashTableCreate, stashTableSetFlags).
inline constexpr uint32_t kStashCreateCopyKeys = 0x1;  // string keys copied into the table
inline constexpr uint32_t kStashCreateCaseSensitive = 0x4;
inline constexpr uint32_t kStashCreateSharedMemory = 0x8;
inline constexpr uint32_t kStashCreateWideKeys = 0x10;  // char16_t string keys

inline constexpr uint32_t kStashMinSize = 8;
// The value word of a removed slot.
inline constexpr intptr_t kStashRemovedValue = -2;
// The value the string cache and stashAddKey store.
inline constexpr int kStashKeyPresentValue = 1;

// For kStashKeyCallbacks: hash(userData, key, seed) with seed 0xFACEFACE; compare answers 0
// when key equals the stored key.
using StashHashFunc = uint32_t (*)(void* userData, const void* key, uint32_t seed);
using StashCompareFunc = int (*)(void* userData, const void* key, const void* storedKey);
// Destructors of the ...Ex operations receive each live element's value.
using StashValueFunc = void (*)(void* value);
using StashElementFunc = void (*)(StashElement element);
using StashElementUntilFunc = int (*)(StashElement element);               // 0 stops
using StashElementExFunc = int (*)(void* userData, StashElement element);  // 0 stops
using StashBlockAllocator = void* (*)(void* userData, size_t bytes);

// ---- Creation (file and line name the creator; nothing reads them) ----

// The slot count is the smallest power of two not below max(initialSize, 8). keyLength is used
// for kStashKeyFixedSize only (4 for int keys, a pointer's size for address keys, else 0).
StashTable stashTableCreate(int initialSize, uint32_t createFlags, StashKeyType keyType,
                            uint32_t keyLength, const char* file, int line);
StashTable stashTableCreateWithStringKeys(int initialSize, uint32_t createFlags, const char* file,
                                          int line);
StashTable stashTableCreateInt(int initialSize, const char* file, int line);
StashTable stashTableCreateAddress(int initialSize, const char* file, int line);
StashTable stashTableCreateFixedSize(int initialSize, uint32_t keyLength, const char* file,
                                     int line);
void stashTableSetUserFunctions(StashTable table, StashHashFunc hash, StashCompareFunc compare,
                                void* userData);
// Takes the wide, case and shared bits from createFlags; kStashCreateCopyKeys turns copying on.
void stashTableSetFlags(StashTable table, uint32_t createFlags);

// Tables made with kStashCreateSharedMemory take their memory from this allocator once the
// shared heap installs it; until then they live on the ordinary heap.
struct StashSharedAllocator {
    void* (*allocate)(size_t bytes);
    void (*release)(void* block);
};
// A table's record remembers where its memory came from, but an allocator another client
// installed is an address of that process: blocks of a shared table made elsewhere go back
// through the allocator installed here.
void stashSetSharedAllocator(const StashSharedAllocator* allocator);

// ---- Tables in memory that other clients write ----

// How a shared table is checked: the ranges of memory it may use, and, when given, a judge of
// each live key and value and of whether the record and the slots are memory in use (so that
// no allocation hands them out again).
struct StashSharedCheck {
    const SharedRange* ranges;
    size_t count;
    bool (*element)(const void* key, const void* value, const StashSharedCheck* check);
    bool (*inUse)(const void* p, size_t bytes, const StashSharedCheck* check);
    const void* userData;
};
// Whether a shared table of string keys that are neither copied nor wide can be read and
// changed here: its record, slots and tags inside the ranges and apart from each other, no
// caller functions, counts that agree with the slots, a tag that says what each slot holds, an
// empty slot for every probe to end at, and every key that a lookup, an add or a walk reads a
// text ending inside the ranges, under the tag of its hash.
bool stashTableCheckShared(StashTable table, const StashSharedCheck* check);
// What changes whenever an add, a removal or a rebuild changes a table, so that a reader sees
// that another client changed a table since it was checked. The record must have passed.
struct StashTableShape {
    const void* slots;
    uint32_t size;
    uint32_t occupied;
    uint32_t live;
};
StashTableShape stashTableShape(StashTable table);
inline bool operator==(const StashTableShape& a, const StashTableShape& b) {
    return a.slots == b.slots && a.size == b.size && a.occupied == b.occupied && a.live == b.live;
}

// ---- Destruction and bulk changes ----

void stashTableDestroy(StashTable table);
void stashTableDestroyEx(StashTable table, StashValueFunc destructor);
// Empties every slot; copied keys go too, the string table's blocks stay for reuse.
void stashTableClear(StashTable table);
void stashTableClearEx(StashTable table, StashValueFunc destructor);
// Rebuilds with max(8, next power of two >= n, current size) slots; never shrinks.
void stashTableResize(StashTable table, int n);
// Adds src's elements whose keys dst lacks, by dst's key rules; keys dst holds keep their
// values. intValues asks for the integer-value add, which stores the same word.
void stashTableMerge(StashTable dst, StashTable src, bool intValues);
// With an allocator: one block of stashGetCopySize(src) bytes holding record, slots and packed
// copied keys, which needs no frees of its own. Without: an ordinary heap table.
StashTable stashTableCopy(StashTable src, StashBlockAllocator allocator, void* userData);
// a's elements whose keys b holds, in a new table with a's options; null when there are none.
StashTable stashTableIntersection(StashTable a, StashTable b, const char* file, int line);
// Follows count string keys (const char*) through nested tables, creating each missing one
// (copied keys, 8 slots) under its key; answers the last table.
StashTable stashTableCreateNestedPath(StashTable table, int count, ...);
void stashTableDumpTracking();

// ---- Adding (false for a null table or key, or an existing key without replace) ----

bool stashAddWithLength(StashTable table, const void* key, size_t keyLength, void* value,
                        bool replace);
bool stashAddPointer(StashTable table, const void* key, void* value, bool replace);
bool stashAddInt(StashTable table, const void* key, int value, bool replace);
// Never replace; element is set only on success.
bool stashAddPointerAndGetElement(StashTable table, const void* key, void* value,
                                  StashElement* element);
bool stashAddIntAndGetElement(StashTable table, const void* key, int value, StashElement* element);
bool stashAddKey(StashTable table, const void* key, StashElement* element);  // value 1
// Integer keys.
bool stashIntAddPointer(StashTable table, int key, void* value, bool replace);
bool stashIntAddInt(StashTable table, int key, int value, bool replace);
bool stashIntAddPointerAndGetElement(StashTable table, int key, void* value, StashElement* element);

// ---- Finding (out values 0 or null when not found) ----

// The probe itself: foundIndex is the matching slot, or the empty slot where the probe ended;
// firstRemoved the first removed slot passed, or -1.
bool stashFindIndex(StashTable table, const void* key, size_t keyLength, int* foundIndex,
                    int* firstRemoved);
bool stashFindPointer(StashTable table, const void* key, void** value);
// The hash a table gives a key (0 for none); tables of one key type made with the same flags
// give a key the same hash, so one key asked of several such tables is hashed once.
uint32_t stashKeyHash(StashTable table, const void* key);
// stashFindPointer given the key's stashKeyHash from this table or one made alike.
bool stashFindPointerHashed(StashTable table, const void* key, uint32_t hash, void** value);
bool stashFindInt(StashTable table, const void* key, int* value);
bool stashFindValue(StashTable table, const void* key, intptr_t* value);
void* stashFindPointerReturn(StashTable table, const void* key);
bool stashFindElement(StashTable table, const void* key, StashElement* element);
bool stashFindElementWithLength(StashTable table, const void* key, size_t keyLength,
                                StashElement* element);
// The key as stored: for copied keys, the table's copy.
bool stashGetKey(StashTable table, const void* key, const void** storedKey);
// Bytes hashed for the key: the text length (2 x characters for wide text) or the key length.
size_t stashKeyLength(StashTable table, const void* key);
bool stashIntFindPointer(StashTable table, int key, void** value);
bool stashIntFindInt(StashTable table, int key, int* value);
bool stashIntFindElement(StashTable table, int key, StashElement* element);
bool stashIntGetKey(StashTable table, int key, int* storedKey);

template <class T>
inline bool stashFindPointer(StashTable table, const void* key, T** value) {
    void* found;
    bool ok = stashFindPointer(table, key, &found);
    *value = static_cast<T*>(found);
    return ok;
}
template <class T>
inline bool stashIntFindPointer(StashTable table, int key, T** value) {
    void* found;
    bool ok = stashIntFindPointer(table, key, &found);
    *value = static_cast<T*>(found);
    return ok;
}

// ---- Removing: the slot keeps its key and takes the removed value ----

bool stashRemoveWithLength(StashTable table, const void* key, size_t keyLength, void** oldValue);
bool stashRemovePointer(StashTable table, const void* key, void** oldValue);
bool stashRemove(StashTable table, const void* key);
bool stashIntRemovePointer(StashTable table, int key, void** oldValue);

// ---- Iteration over live elements in slot order ----

struct StashTableIterator {
    StashTable table;
    uint32_t position;
};
void stashForEachElement(StashTable table, StashElementFunc fn);
// fn(value) for every stored value.
void stashForEachValue(StashTable table, StashValueFunc fn);
void stashForEachElementUntil(StashTable table, StashElementUntilFunc fn);
void stashForEachElementEx(StashTable table, StashElementExFunc fn, void* userData);
void stashGetIterator(StashTable table, StashTableIterator* iterator);
bool stashGetNextElement(StashTableIterator* iterator, StashElement* element);
bool stashGetKeyAtIndex(StashTable table, int index, const void** key);
const void* stashElementGetKey(StashElement element);
void* stashElementGetValue(StashElement element);
void stashElementSetValue(StashElement element, void* value);

// ---- Queries (0 for a null table) ----

uint32_t stashGetValidElementCount(StashTable table);
// Grows with every new key, removal and clear: a cache of the keys is current while it is unchanged.
uint32_t stashTableChangeCount(StashTable table);
uint32_t stashGetOccupiedSlots(StashTable table);
uint32_t stashGetMaxSize(StashTable table);
bool stashTableIsInitialised(StashTable table);
// The record, the slots with their tag bytes, and the string table of copied keys (its packed
// size for the copy).
size_t stashGetMemoryUsage(StashTable table);
size_t stashGetCopySize(StashTable table);
uint32_t stashGetCopyFlags(StashTable table);  // kStashCreateCopyKeys | kStashCreateCaseSensitive
