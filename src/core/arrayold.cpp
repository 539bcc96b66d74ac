// The older growable array {count, capacity, items}, the int max-heap over it, a view joining
// two of them, and the sorted file lists behind parsed-data caches.
#include "core/arrayold.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/earray.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/pathutil.h"
#include "file/file.h"
#include "system/error.h"

namespace {

constexpr int kArrayPoolRecordsPerChunk = 20;

// The pool is built on the first call and lives for the rest of the run. arrayOldCreate and
// arrayOldDestroy both go through here, so a header is given back to the pool it came from.
MemoryPool* arrayPool() {
    static MemoryPool* pool = [] {
        MemoryPool* p = createMemoryPool("Array", __FILE__, __LINE__);
        initMemoryPool(p, sizeof(ArrayOld), kArrayPoolRecordsPerChunk);
        return p;
    }();
    return pool;
}

// Reallocates the item storage to n slots and zeroes the slots from `from` on.
void reallocItems(ArrayOld* array, int n, int from) {
    // Zero slots is handled apart from realloc, whose result for a size of zero depends on the C
    // library. The array ends up in the same state as a zeroed one, so the next push can start it
    // again.
    if (n <= 0) {
        std::free(array->items);
        array->items = nullptr;
        array->capacity = 0;
        return;
    }
    auto* items = static_cast<void**>(std::realloc(array->items, size_t(n) * sizeof(void*)));
    if (!items) FatalErrorf("Out of memory: an old-style array could not grow to %d slots", n);
    // realloc leaves added memory undefined, and the hole searches read a zero word as empty. When
    // shrinking to n at or below from, there is nothing to zero.
    if (n > from) std::memset(items + from, 0, size_t(n - from) * sizeof(void*));
    array->items = items;
    array->capacity = n;
}

bool validIndex(const ArrayOld* array, int index) { return index >= 0 && index < array->count; }

// The heap keeps ints in the array's words.
int heapAt(const ArrayOld* array, int i) { return int(reinterpret_cast<intptr_t>(array->items[i])); }
// The int is stored in the pointer word itself, so nothing is allocated or freed per element. The
// value 0 becomes a null word, which the hole-aware operations would take for an empty slot, so
// they don't suit a heap.
void heapPut(ArrayOld* array, int i, int value) {
    array->items[i] = reinterpret_cast<void*>(intptr_t(value));
}

void heapPrint(const char* label, const ArrayOld* array) {
    std::printf("%s", label);
    for (int i = 0; i < array->count; ++i) std::printf("%d ", heapAt(array, i));
    std::printf("\n");
}

}  // namespace

// ---- Old-style arrays ----

ArrayOld* arrayOldCreate() { return static_cast<ArrayOld*>(mpAlloc(arrayPool())); }

// The existing items pointer goes to realloc, so the array must be zeroed or already valid, not
// raw memory. Earlier items are dropped without being freed.
void arrayOldInit(ArrayOld* array, int n) {
    reallocItems(array, n, 0);
    array->count = 0;
}

void* arrayOldPush(ArrayOld* array, void* value) {
    // A zeroed array needs no init call: its first push allocates 4 slots, and later growth
    // doubles, giving 8, 16 and so on. Growth may move the storage, so slot addresses from the
    // cursor walks don't survive a push.
    if (!array->items || array->capacity == 0)
        reallocItems(array, kArrayOldFirstCapacity, 0);
    else if (array->count >= array->capacity)
        reallocItems(array, array->capacity * 2, array->capacity);
    array->items[array->count++] = value;
    return value;
}

// Takes the lowest empty slot below count and grows the array only when there is none, so the
// indices of the existing items stay the same.
void arrayOldPushIntoHole(ArrayOld* array, void* value) {
    for (int i = 0; i < array->count; ++i) {
        if (!array->items[i]) {
            array->items[i] = value;
            return;
        }
    }
    arrayOldPush(array, value);
}

void* arrayOldPop(ArrayOld* array) {
    if (array->count <= 0) return nullptr;
    void* value = array->items[--array->count];
    array->items[array->count] = nullptr;
    return value;
}

void* arrayOldTail(ArrayOld* array) {
    return array->count > 0 ? array->items[array->count - 1] : nullptr;
}

void arrayOldSet(ArrayOld* array, int index, void* value) {
    // The limit is capacity, not count, and this call never grows the storage. With count 2 and
    // capacity 8, setting index 5 raises count to 6, and slots 2 to 4 join the array with whatever
    // words they hold.
    if (index < 0 || index >= array->capacity) return;
    array->items[index] = value;
    if (array->count < index + 1) array->count = index + 1;
}

void arrayOldSetCapacity(ArrayOld* array, int n) {
    if (n < array->count) n = array->count;
    // Slots from count up to n are zeroed even if they were allocated before. An empty array asked
    // for 0 slots gives up its storage.
    reallocItems(array, n, array->count);
}

bool arrayOldIsFull(const ArrayOld* array) { return array->count == array->capacity; }

// Compares the words themselves, not what they point at. Searching for null gives the first hole.
int arrayOldFind(const ArrayOld* array, const void* value) {
    for (int i = 0; i < array->count; ++i)
        if (array->items[i] == value) return i;
    return -1;
}

void arrayOldInsert(ArrayOld* array, int index, void* value) {
    // Pushing first makes room, and an index outside the array simply leaves the value at the end.
    // Inserting X at 1 into A B C gives A B C X, then the move of two items gives A B B C, and the
    // store gives A X B C.
    arrayOldPush(array, value);
    if (index >= 0 && index < array->count - 1) {
        std::memmove(array->items + index + 1, array->items + index,
                     size_t(array->count - 1 - index) * sizeof(void*));
        array->items[index] = value;
    }
}

void arrayOldRemove(ArrayOld* array, int index) {
    if (!validIndex(array, index)) return;
    std::memmove(array->items + index, array->items + index + 1,
                 size_t(array->count - index - 1) * sizeof(void*));
    --array->count;
}

// Constant time, but the last item takes the removed place, so order is lost. The slot is cleared
// after the copy, which also makes removing the last item itself come out right.
void arrayOldRemoveFast(ArrayOld* array, int index) {
    if (!validIndex(array, index)) return;
    --array->count;
    array->items[index] = array->items[array->count];
    array->items[array->count] = nullptr;
}

void arrayOldCompact(ArrayOld* array) {
    int kept = 0;
    for (int i = 0; i < array->count; ++i)
        if (array->items[i]) array->items[kept++] = array->items[i];
    array->count = kept;
}

void arrayOldCompactFast(ArrayOld* array) {
    void** items = array->items;
    int front = 0, back = array->count - 1;
    // front stops at a hole and back at an item, and the item moves into the hole until the two
    // meet. For 0 B 0 D, D moves to slot 0, giving D B 0 0, and the count below becomes 2. Order
    // is not kept.
    for (;;) {
        while (front < back && items[front]) ++front;
        while (back > front && !items[back]) --back;
        if (front >= back) break;
        items[front] = items[back];
        items[back] = nullptr;
    }
    // The scan runs again from the end because the meeting point may be an item or a hole. An
    // array of holes, or an empty one, ends with last at -1 and count 0.
    int last = array->count - 1;
    while (last >= 0 && !items[last]) --last;
    array->count = last + 1;
}

void arrayOldReverse(ArrayOld* array) {
    for (int i = 0, j = array->count - 1; i < j; ++i, --j) {
        void* t = array->items[i];
        array->items[i] = array->items[j];
        array->items[j] = t;
    }
}

void arrayOldSwap(ArrayOld* a, ArrayOld* b) {
    // Only the headers trade contents, so each storage block changes owner and no item is moved.
    ArrayOld t = *a;
    *a = *b;
    *b = t;
}

void arrayOldCopy(ArrayOld* dst, const ArrayOld* src,
                  void (*copyFn)(void* const* from, void** to)) {
    if (dst->capacity < src->count) reallocItems(dst, src->count, dst->capacity);
    // Without copyFn both arrays hold the same pointers, so only one of them may free the items.
    // copyFn is also called for empty slots and must cope with a null item. Items already in dst
    // are overwritten, not freed.
    for (int i = 0; i < src->count; ++i) {
        if (copyFn) copyFn(&src->items[i], &dst->items[i]);
        else dst->items[i] = src->items[i];
    }
    dst->count = src->count;
}

void** arrayOldNextItem(int* cursor, ArrayOld* array) {
    // The search begins one past the cursor, which is why a walk starts at -1. When nothing is
    // left the cursor keeps its last value, so the null return is what ends the loop.
    for (int i = cursor ? *cursor + 1 : 0; i >= 0 && i < array->count; ++i) {
        if (array->items[i]) {
            if (cursor) *cursor = i;
            return &array->items[i];
        }
    }
    return nullptr;
}

void** arrayOldNextEmpty(int* cursor, ArrayOld* array) {
    for (int i = cursor ? *cursor + 1 : 0; i >= 0 && i < array->count; ++i) {
        if (!array->items[i]) {
            if (cursor) *cursor = i;
            return &array->items[i];
        }
    }
    return nullptr;
}

void** arrayOldPrevItem(int* cursor, ArrayOld* array) {
    int start = cursor ? *cursor - 1 : array->count - 1;
    // A cursor beyond the end, for instance after the array has shrunk, is pulled back to the last
    // item.
    if (start >= array->count) start = array->count - 1;
    for (int i = start; i >= 0; --i) {
        if (array->items[i]) {
            if (cursor) *cursor = i;
            return &array->items[i];
        }
    }
    return nullptr;
}

void arrayOldForEach(ArrayOld* array, void (*fn)(void* item, void* userData), void* userData) {
    for (int i = 0; i < array->count; ++i)
        if (array->items[i]) fn(array->items[i], userData);
}

void arrayOldClear(ArrayOld* array) { array->count = 0; }

// Frees the items but keeps the storage for reuse. With a null destructor the items must have come
// from malloc or its relatives.
void arrayOldClearEx(ArrayOld* array, ArrayOldDestructor destructor) {
    if (!array) return;
    for (int i = 0; i < array->count; ++i) {
        if (void* item = array->items[i]) {
            if (destructor) destructor(item);
            else std::free(item);
            array->items[i] = nullptr;
        }
    }
    array->count = 0;
}

void arrayOldFreeItems(ArrayOld* array) {
    std::free(array->items);
    *array = ArrayOld{};
}

void arrayOldClearAndFree(ArrayOld* array, ArrayOldDestructor destructor) {
    if (!array) return;
    arrayOldClearEx(array, destructor);
    arrayOldFreeItems(array);
}

// Only for headers from arrayOldCreate, since the header goes back to the pool; an embedded array
// uses arrayOldClearAndFree or arrayOldFreeItems. The items themselves are not freed here.
void arrayOldDestroy(ArrayOld* array) {
    if (!array) return;
    arrayOldFreeItems(array);
    mpFree(arrayPool(), array);
}

void arrayOldDestroyEx(ArrayOld* array, ArrayOldDestructor destructor) {
    if (!array) return;
    arrayOldClearEx(array, destructor);
    arrayOldDestroy(array);
}

// ---- Heap ----

int intCompareSign(int a, int b) { return (a > b) - (a < b); }

// Expects both subtrees of i to be heaps already. The value is held in e while larger children
// move up, and it is written once at its final place. Children of i are at 2i and 2i+1, which
// works because elements start at index 1.
void heapSiftDown(ArrayOld* array, int i) {
    if (i < 1 || i >= array->count) return;
    int e = heapAt(array, i);
    while (2 * i < array->count) {
        int child = 2 * i;
        // The larger child has to rise, otherwise it would end up below its smaller sibling. The
        // bound check covers a last parent with a single child.
        if (child + 1 < array->count &&
            intCompareSign(heapAt(array, child + 1), heapAt(array, child)) > 0)
            ++child;
        if (intCompareSign(e, heapAt(array, child)) >= 0) break;
        heapPut(array, i, heapAt(array, child));
        i = child;
    }
    heapPut(array, i, e);
}

// Expects the rest of the heap to be in order. Parents smaller than e move down one level until a
// parent is at least as large or the root is reached.
void heapSiftUp(ArrayOld* array, int i) {
    if (i < 1 || i >= array->count) return;
    int e = heapAt(array, i);
    while (i > 1 && intCompareSign(heapAt(array, i / 2), e) < 0) {
        heapPut(array, i, heapAt(array, i / 2));
        i /= 2;
    }
    heapPut(array, i, e);
}

void heapify(ArrayOld* array) {
    // Going from the last parent back to the root means both subtrees are heaps when a node is
    // sifted. With ten values count is 11, so the loop starts at index 5, whose only child is
    // index 10.
    for (int i = array->count / 2; i >= 1; --i) heapSiftDown(array, i);
}

void heapInsert(ArrayOld* array, int value) {
    if (array->count == 0) arrayOldPush(array, nullptr);   // the placeholder at index 0
    arrayOldPush(array, reinterpret_cast<void*>(intptr_t(value)));
    heapSiftUp(array, array->count - 1);
}

int heapExtractMax(ArrayOld* array) {
    // A count of 1 is just the placeholder. A stored 0 returns the same value as an empty heap, so
    // callers that keep zeros must check count first.
    if (array->count <= 1) return 0;
    int max = heapAt(array, 1);
    --array->count;
    // The last element fills the root and sinks to its place. If it was the only element, it is
    // copied onto itself and the sift returns at once, because index 1 is no longer below count.
    array->items[1] = array->items[array->count];
    heapSiftDown(array, 1);
    return max;
}

void heapTest() {
    constexpr int kPlaceholder = 999;
    constexpr int kValues = 10;
    constexpr int kInserted = 11;
    ArrayOld array{};
    // Room for the placeholder and ten values, so the later insertion is what makes the array
    // grow, from 11 slots to 22. The printed lines include the placeholder 999 in front.
    arrayOldInit(&array, kValues + 1);
    arrayOldPush(&array, reinterpret_cast<void*>(intptr_t(kPlaceholder)));
    for (int v = 1; v <= kValues; ++v) arrayOldPush(&array, reinterpret_cast<void*>(intptr_t(v)));
    heapPrint("Before heapifying, the array looks like: ", &array);
    heapify(&array);
    heapPrint("After heapifying, the array looks like: ", &array);
    heapInsert(&array, kInserted);
    heapPrint("After insertion, the array looks like: ", &array);
    heapExtractMax(&array);
    heapPrint("After extraction, the array looks like: ", &array);
    arrayOldFreeItems(&array);
}

// ---- Pair view ----

void arrayPairInit(ArrayPair* pair) { *pair = ArrayPair{}; }

// A third array is ignored. The totals are sums taken at the time of the add, whereas arrayPairGet
// reads each array's own current count.
void arrayPairAdd(ArrayPair* pair, ArrayOld* array) {
    if (!pair->first) pair->first = array;
    else if (!pair->second) pair->second = array;
    else return;
    pair->count += array->count;
    pair->capacity += array->capacity;
}

void* arrayPairGet(const ArrayPair* pair, int index) {
    if (index < 0) return nullptr;
    if (pair->first) {
        if (index < pair->first->count) return pair->first->items[index];
        // The index is rebased for the second array: with 3 items in the first, index 4 becomes
        // item 1 of the second.
        index -= pair->first->count;
    }
    if (pair->second && index < pair->second->count) return pair->second->items[index];
    return nullptr;
}

// ---- Table rows ----

const char* tableFindEndRow(const void* table) {
    struct RowStart {
        const char* name;
        uintptr_t number;
    };
    auto* row = static_cast<const char*>(table);
    for (;; row += kTableRowWords * sizeof(void*)) {
        RowStart r;
        std::memcpy(&r, row, sizeof r);
        // Both conditions are needed, since a row with an empty name and a nonzero number is still
        // an ordinary row. There is no length limit, so the table must contain an end row. The
        // result may be null or an empty string.
        if ((!r.name || !r.name[0]) && r.number == 0) return r.name;
    }
}

// ---- File lists ----

FileList fileListCreate(FileList* list) {
    eaCreateWithCapacity(list, 1);
    return *list;
}

void fileListDestroy(FileList* list) {
    eaDestroyEx(list, nullptr);
}

int fileListSize(FileList* list) { return eaSize(list); }

// Binary search that expects a path already normalised the way stored ones are. On a miss it
// returns the insertion place: looking for d among a, c, e tries c, then e, and returns 2.
int fileListFindIndex(FileList* list, const char* path, int* found) {
    int lo = 0, hi = eaSize(list) - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int c = nocase::compare((*list)[mid]->path, path);
        if (c == 0) {
            *found = 1;
            return mid;
        }
        if (c < 0) lo = mid + 1;
        else hi = mid - 1;
    }
    *found = 0;
    return lo;
}

FileListEntry* fileListFind(FileList* list, const char* path) {
    char normalized[kFileListPathSize];
    // A null path is looked up as an empty string. The path is cut to 259 characters, as when
    // adding, but a leading data folder is not removed here, so callers pass the relative form.
    std::snprintf(normalized, sizeof normalized, "%s", path ? path : "");
    forwardSlashes(normalized);
    int found;
    int index = fileListFindIndex(list, normalized, &found);
    return found ? (*list)[index] : nullptr;
}

void fileListAddSorted(const char* path, FileList* list, int32_t time) {
    if (!path || !list) return;
    // Paths are kept relative to the data folder.
    const char* dataDir = fileDataDir();
    std::size_t n = std::strlen(dataDir);
    if (n && nocase::compareN(path, dataDir, n) == 0) {
        path += n;
        // One separator is dropped, so the stored path is relative whether or not the data
        // folder's name ends in a slash.
        if (*path == '/' || *path == '\\') ++path;
    }
    char normalized[kFileListPathSize];
    std::snprintf(normalized, sizeof normalized, "%s", path);
    forwardSlashes(normalized);
    int found;
    int index = fileListFindIndex(list, normalized, &found);
    // A path that is already listed keeps its entry and its first recorded time.
    if (found) return;
    auto* entry = static_cast<FileListEntry*>(std::calloc(1, sizeof(FileListEntry)));
    if (!entry) return;
    std::memcpy(entry->path, normalized, sizeof entry->path);
    entry->time = time ? time : int32_t(fileLastChanged(normalized));
    // The index from the search is still valid because the list hasn't changed since, and
    // inserting there keeps the order the binary search relies on.
    eaInsert(list, entry, index);
}
