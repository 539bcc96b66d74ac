// The older growable array {count, capacity, items}, the int max-heap over it, a view joining
// two of them, and the sorted file lists behind parsed-data caches.
#pragma once

#include <cstdint>

// Embedded zeroed, or taken from the pool "Array" with arrayOldCreate. A zero word in items is
// an empty slot for the operations that look for holes.
struct ArrayOld {
    int count;
    int capacity;
    void** items;
};

inline constexpr int kArrayOldFirstCapacity = 4;

ArrayOld* arrayOldCreate();
void arrayOldInit(ArrayOld* array, int n);            // n zeroed slots, count 0
void* arrayOldPush(ArrayOld* array, void* value);     // returns value
void arrayOldPushIntoHole(ArrayOld* array, void* value);
void* arrayOldPop(ArrayOld* array);                   // 0 when empty
void* arrayOldTail(ArrayOld* array);
void arrayOldSet(ArrayOld* array, int index, void* value);  // index below the capacity
void arrayOldSetCapacity(ArrayOld* array, int n);     // never below count
bool arrayOldIsFull(const ArrayOld* array);
int arrayOldFind(const ArrayOld* array, const void* value);
void arrayOldInsert(ArrayOld* array, int index, void* value);
void arrayOldRemove(ArrayOld* array, int index);
void arrayOldRemoveFast(ArrayOld* array, int index);
void arrayOldCompact(ArrayOld* array);                // non-zero items to the front, in order
void arrayOldCompactFast(ArrayOld* array);            // holes filled from the back
void arrayOldReverse(ArrayOld* array);
void arrayOldSwap(ArrayOld* a, ArrayOld* b);
// copyFn(address of src's item, address of dst's item), or a plain copy when NULL.
void arrayOldCopy(ArrayOld* dst, const ArrayOld* src, void (*copyFn)(void* const* from, void** to));

// Cursors are indices: start a forward walk at -1 and a backward walk at count (or pass NULL
// to begin at the first or last item without keeping a cursor).
void** arrayOldNextItem(int* cursor, ArrayOld* array);
void** arrayOldNextEmpty(int* cursor, ArrayOld* array);
void** arrayOldPrevItem(int* cursor, ArrayOld* array);
void arrayOldForEach(ArrayOld* array, void (*fn)(void* item, void* userData), void* userData);

using ArrayOldDestructor = void (*)(void* item);
void arrayOldClear(ArrayOld* array);
void arrayOldClearEx(ArrayOld* array, ArrayOldDestructor destructor);  // NULL: free()
void arrayOldFreeItems(ArrayOld* array);
void arrayOldClearAndFree(ArrayOld* array, ArrayOldDestructor destructor);
void arrayOldDestroy(ArrayOld* array);
void arrayOldDestroyEx(ArrayOld* array, ArrayOldDestructor destructor);

// Max-heap of ints: items[0] is a placeholder, the elements are items[1..count-1].
void heapInsert(ArrayOld* array, int value);
int heapExtractMax(ArrayOld* array);                   // 0 when the heap holds no element
void heapify(ArrayOld* array);
void heapSiftDown(ArrayOld* array, int i);
void heapSiftUp(ArrayOld* array, int i);
int intCompareSign(int a, int b);
void heapTest();

// Two old-style arrays seen as one: index i addresses first below its count, then second.
struct ArrayPair {
    int count;
    int capacity;
    ArrayOld* first;
    ArrayOld* second;
};
void arrayPairInit(ArrayPair* pair);
void arrayPairAdd(ArrayPair* pair, ArrayOld* array);
void* arrayPairGet(const ArrayPair* pair, int index);

// Static tables of six-word rows whose first word is a name and second a number (parse
// tables): the name of the end row, the first with no name (or "") and number 0.
inline constexpr int kTableRowWords = 6;
const char* tableFindEndRow(const void* table);

// The source files behind a cache file: sorted by path without regard to case, no duplicates,
// paths relative to the data folder with forward slashes.
inline constexpr int kFileListPathSize = 260;
struct FileListEntry {
    char path[kFileListPathSize];
    int32_t time;
};
using FileList = FileListEntry**;   // a growable array (core/earray.h)

FileList fileListCreate(FileList* list);
void fileListDestroy(FileList* list);
int fileListSize(FileList* list);
int fileListFindIndex(FileList* list, const char* path, int* found);
FileListEntry* fileListFind(FileList* list, const char* path);
// Adds a path unless the list holds it: a leading data folder (and the separator after it) is
// dropped and the slashes normalised; a time of 0 takes the file's last write.
void fileListAddSorted(const char* path, FileList* list, int32_t time);
