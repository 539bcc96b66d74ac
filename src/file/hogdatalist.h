// The hog archive's name list: byte strings under stable indexes with reusable free slots, its
// serial form (the "?DataList" file) and the add/remove records of its journal.
//
// Serial form, little-endian: u32 version 0, u32 slot count, then per slot u32 length and that
// many bytes (length 0: a free slot, no bytes). Journal records: add {u8 1, i32 index, u32
// length, bytes}, remove {u8 2, i32 index}.
#pragma once

#include <cstdint>

inline constexpr uint32_t kDataListVersion = 0;
inline constexpr int kDataListHeaderBytes = 8;
inline constexpr uint8_t kDataListDiffAdd = 1;
inline constexpr uint8_t kDataListDiffRemove = 2;
inline constexpr int kDataListDiffAddBytes = 9;     // plus the entry's bytes
inline constexpr int kDataListDiffRemoveBytes = 5;
inline constexpr int kDataListFlagPooled = 1;       // the bytes are the string cache's copy
inline constexpr int kDataListStringCacheSize = 4096;
// An add record may name a slot past the end (the gap becomes free slots), but no further past
// it than this: a damaged journal must not make the list reserve gigabytes.
inline constexpr int kDataListMaxGap = 65536;

struct DataList {
    uint32_t total;       // sum over present entries of length + 4
    uint8_t** entries;    // one per slot, null for a free slot
    int* lengths;         // 0 for a free slot
    int* flags;
    int* freeSlots;       // a stack: the slot freed last is reused first
};

// A growing buffer of journal records.
struct DataListDiff {
    int length;
    uint8_t* bytes;
    int capacity;
};
void dataListDiffFree(DataListDiff* diff);

// Stores the bytes in the top free slot or a new one; pooled bytes are a string interned in the
// string cache instead of copied. With diff, appends an add record. Returns the index.
int dataListAdd(DataList* list, const void* bytes, int length, bool pooled, DataListDiff* diff);
// Nothing for an index out of range or a free slot.
void dataListRemove(DataList* list, int index, DataListDiff* diff);
// Puts a private copy of the bytes at index, growing the list with free slots to reach it; -1
// for a negative index or one more than kDataListMaxGap past the end.
int dataListSetAt(DataList* list, int index, const void* bytes, int length);
// Empties the slot (no diff) and adds an empty entry; returns its index.
int dataListReplace(int index, DataList* list);
// Applies add and remove records in order; unknown bytes are skipped, a record cut short ends
// the run. Returns 0.
int dataListApplyDiff(const DataListDiff* diff, DataList* list);

// The bytes and their length; null for an index out of range or a free slot.
const uint8_t* dataListGetData(int index, const DataList* list, int* length);
// The string-cache copy of a slot's string (interned on first request); null for an index out
// of range or a free slot.
const char* dataListGetString(DataList* list, int index);
// The highest index whose string equals name without regard to case, or -1.
int dataListFind(const DataList* list, const char* name);

int dataListCount(const DataList* list);
int dataListNumUsed(const DataList* list);
int dataListWriteSize(const DataList* list);

// A new buffer (free()) with the serial form; size set to its length.
uint8_t* dataListWrite(const DataList* list, int* size);
// Rebuilds the list from the serial form: the length on success; -1 for a short or damaged
// buffer or a version other than 0, leaving the list empty.
int dataListRead(DataList* list, const void* buffer, int length);
void dataListDestroy(DataList* list);
