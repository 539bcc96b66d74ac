// Growable arrays addressed by a pointer to element 0, with their bookkeeping just in front.
#include "core/earray.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "core/nocase.h"
#include "system/error.h"

namespace {

// One implementation serves the pointer, int and float families: only the slot type differs.
template <class S>
EArrayHeader* header(S* array) {
    // Handles point at slot 0, not at the start of the allocation, so free and realloc have to be
    // given this address. The array must not be NULL; callers test that first or create the block.
    return reinterpret_cast<EArrayHeader*>(reinterpret_cast<char*>(array) -
                                           kEArrayHeaderBytes<S>);
}

template <class S>
S* slots(EArrayHeader* h) {
    return reinterpret_cast<S*>(reinterpret_cast<char*>(h) + kEArrayHeaderBytes<S>);
}

template <class S>
size_t blockBytes(int capacity) {
    return kEArrayHeaderBytes<S> + size_t(capacity) * sizeof(S);
}

// Nobody tests an array operation for failure, so running out of memory stops the program
// instead of handing back a block the caller would write past.
[[noreturn]] void outOfMemory(size_t bytes) {
    FatalErrorf("Out of memory: a growable array could not get %zu bytes", bytes);
}

// The slots are left uninitialized, which is harmless because size starts at 0. At least one slot
// is allocated even when 0 is asked for, so NULL always means "not created" and an empty array is
// a real block.
template <class S>
void create(S** handle, int capacity) {
    if (capacity < 1) capacity = 1;
    size_t bytes = blockBytes<S>(capacity);
    auto* h = static_cast<EArrayHeader*>(std::malloc(bytes));
    if (!h) outOfMemory(bytes);
    h->size = 0;
    h->capacity = capacity;
    h->flags = 0;
    *handle = slots<S>(h);
}

// Exactly capacity slots (at least 1); creates when NULL; size lowered when it was larger.
template <class S>
void resize(S** handle, int capacity) {
    if (!*handle) {
        create(handle, capacity);
        return;
    }
    // The slot count and the size are clamped separately. A capacity of 0 still allocates one slot
    // but leaves size at 0, so shrinking to 0 empties the array without freeing it.
    int slotsWanted = capacity < 1 ? 1 : capacity;
    size_t bytes = blockBytes<S>(slotsWanted);
    auto* h = static_cast<EArrayHeader*>(std::realloc(header(*handle), bytes));
    if (!h) outOfMemory(bytes);
    h->capacity = slotsWanted;
    int newSize = capacity < 0 ? 0 : capacity;
    // Elements past the new end are dropped. An array of 5 resized to 3 keeps its first three and
    // reports size 3; growing leaves size alone, and the added slots hold no defined value until
    // they are written.
    if (h->size > newSize) h->size = newSize;
    *handle = slots<S>(h);
}

template <class S>
void destroy(S** handle) {
    if (*handle) std::free(header(*handle));
    *handle = nullptr;
}

template <class S>
int sizeOf(S* array) {
    return array ? header(array)->size : 0;
}

// Grows to exactly n slots, without spare room, and never gives capacity back when n is smaller.
template <class S>
void setSize(S** handle, int n) {
    if (n < 0) n = 0;
    if (!*handle) create(handle, n);
    EArrayHeader* h = header(*handle);
    if (h->capacity < n) {
        resize(handle, n);
        // The resize may have moved the block, so the header has to be fetched again from the
        // updated handle before it is used.
        h = header(*handle);
    }
    // This runs while h->size still holds the old size, so just the newly exposed slots are
    // cleared. It also wipes values left behind by an earlier shrink: going from 5 to 2 and back
    // to 5 gives zeros in slots 2 to 4.
    if (n > h->size) std::memset(*handle + h->size, 0, size_t(n - h->size) * sizeof(S));
    h->size = n;
}

// Returns the index of the new element. Doubling a full array keeps repeated pushes cheap:
// starting from one slot, the capacity goes 1, 2, 4, 8.
template <class S>
int pushValue(S** handle, S value) {
    if (!*handle) create(handle, 1);
    EArrayHeader* h = header(*handle);
    if (h->size == h->capacity) {
        resize(handle, h->capacity * 2);
        h = header(*handle);
    }
    (*handle)[h->size] = value;
    return h->size++;
}

// A linear scan that returns the first match, or -1. For the pointer family this compares
// addresses, not what they point to. A NULL array has size 0 and so finds nothing.
template <class S>
int find(S* array, S value) {
    int n = sizeOf(array);
    for (int i = 0; i < n; ++i)
        if (array[i] == value) return i;
    return -1;
}

template <class S>
int pushUnique(S** handle, S value) {
    int i = find(*handle, value);
    return i >= 0 ? i : pushValue(handle, value);
}

// An empty or NULL array gives a zero value, which cannot be told apart from a stored zero. Only
// size changes, so the next push reuses the slot.
template <class S>
S pop(S** handle) {
    if (!*handle || header(*handle)->size == 0) return S();
    EArrayHeader* h = header(*handle);
    return (*handle)[--h->size];
}

template <class S>
S get(S** handle, int index) {
    if (!handle || !*handle || index < 0 || index >= header(*handle)->size) return S();
    return (*handle)[index];
}

template <class S>
S tail(S** handle) {
    int n = handle ? sizeOf(*handle) : 0;
    return n ? (*handle)[n - 1] : S();
}

// An index equal to size appends; a negative or larger one is ignored, though a NULL handle has
// been given an empty array by then.
template <class S>
void insert(S** handle, S value, int index) {
    if (!*handle) create(handle, 1);
    EArrayHeader* h = header(*handle);
    if (index < 0 || index > h->size) return;
    if (h->size == h->capacity) {
        resize(handle, h->capacity * 2);
        h = header(*handle);
    }
    S* a = *handle;
    // Opens the gap from the old end. With size 5 and index 2, the three elements at 2 to 4 move
    // to 3 to 5. The ranges overlap, so memcpy would not do.
    std::memmove(a + index + 1, a + index, size_t(h->size - index) * sizeof(S));
    a[index] = value;
    ++h->size;
}

// Closes the gap and so keeps the order of the rest. The block never moves or shrinks, which is
// why this takes the array itself and not its handle.
template <class S>
S remove(S* array, int index) {
    int n = sizeOf(array);
    if (index < 0 || index >= n) return S();
    S value = array[index];
    std::memmove(array + index, array + index + 1, size_t(n - index - 1) * sizeof(S));
    header(array)->size = n - 1;
    return value;
}

template <class S>
int findAndRemove(S** handle, S value) {
    int i = find(*handle, value);
    if (i >= 0) remove(*handle, i);
    return i;
}

template <class S>
int findAndRemoveFast(S** handle, S value) {
    int i = find(*handle, value);
    if (i >= 0) earray_detail::removeFast(*handle, i);
    return i;
}

template <class S>
void reverse(S* array) {
    int n = sizeOf(array);
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        S t = array[i];
        array[i] = array[j];
        array[j] = t;
    }
}

// Clears every slot up to capacity, including those past size, and leaves size as it was.
template <class S>
void clearMem(S* array) {
    if (array) std::memset(array, 0, size_t(header(array)->capacity) * sizeof(S));
}

// A NULL or empty source leaves dst as an existing array of size 0, not NULL. Copying an array
// onto itself skips the memcpy, whose ranges may not overlap.
template <class S>
void copy(S** dst, S** src) {
    S* from = src ? *src : nullptr;
    int n = sizeOf(from);
    setSize(dst, n);
    if (n && *dst != from) std::memcpy(*dst, *src, size_t(n) * sizeof(S));
}

// Appends count values read from values, which may lie in dst itself (pushing an array onto
// itself), so the source is re-read after the block has moved.
template <class S>
void appendExact(S** dst, S** srcHandle, const S* values, int count) {
    // The old size is taken before growing because it is where the new values go. Pushing {1, 2}
    // onto itself gives old 2 and count 2: size becomes 4, then slots 0 and 1 are copied to 2 and
    // 3.
    int old = sizeOf(*dst);
    bool fromDst = srcHandle && srcHandle == dst;
    setSize(dst, old + count);
    const S* from = fromDst ? *dst : (srcHandle ? *srcHandle : values);
    if (count) std::memcpy(*dst + old, from, size_t(count) * sizeof(S));
}

template <class S>
void swap(S* array, int i, int j) {
    int n = sizeOf(array);
    if (i < 0 || j < 0 || i >= n || j >= n) return;
    S t = array[i];
    array[i] = array[j];
    array[j] = t;
}

// Takes one element out and shifts those in between by one place. On {a, b, c, d}, moving from 3
// to 1 gives {a, d, b, c}, and from 1 to 3 gives {a, c, d, b}. An index out of range changes
// nothing.
template <class S>
void move(S* array, int to, int from) {
    int n = sizeOf(array);
    if (to < 0 || from < 0 || to >= n || from >= n || to == from) return;
    S value = array[from];
    if (to < from) std::memmove(array + to + 1, array + to, size_t(from - to) * sizeof(S));
    else std::memmove(array + from, array + from + 1, size_t(to - from) * sizeof(S));
    array[to] = value;
}

// Makes a copy with no spare slots in a block from the allocator; without an allocator it is an
// ordinary copy.
template <class S>
void compress(S** dst, S** src, EArrayAllocator allocator, void* userData) {
    // With separate handles the old value of dst is never read, so it may come in uninitialized. A
    // NULL source then leaves dst NULL.
    if (dst != src) *dst = nullptr;
    if (!*src) return;
    if (!allocator) {
        copy(dst, src);
        return;
    }
    EArrayHeader* from = header(*src);
    // Sized by the elements in use, not by capacity, so the memcpy below takes the header and the
    // used slots and nothing after them.
    size_t bytes = blockBytes<S>(from->size);
    auto* to = static_cast<EArrayHeader*>(allocator(userData, bytes));
    if (!to) return;  // dst stays NULL (or, for the same handle, keeps the original)
    std::memcpy(to, from, bytes);
    // The copied header still carries the source's capacity, but the new block has room for size
    // elements only. Without this a later push would write past its end.
    to->capacity = to->size;
    to->flags |= kEArrayCompressed;
    *dst = slots<S>(to);
}

// Signed comparison that cannot overflow, for searches that only need the order.
int intOrder(int a, int b) { return (a > b) - (a < b); }

// The insertion position of value, or the index of an equal element found while halving.
int sortedSearch(int* array, int value, bool* found) {
    // A NULL or empty array starts with hi at -1, so the loop is skipped and the result is
    // position 0, not found.
    int lo = 0, hi = sizeOf(array) - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int c = intOrder(array[mid], value);
        if (c == 0) {
            *found = true;
            // Among duplicates this is whichever one the halving meets first, not necessarily the
            // first or last of them.
            return mid;
        }
        if (c < 0) lo = mid + 1;
        else hi = mid - 1;
    }
    *found = false;
    // Here everything before lo is smaller than value and everything from lo on is larger.
    // Searching {10, 20, 30} for 25 tries 20, then 30, and ends with lo at 2.
    return lo;
}

// Before the k-th append of a merge pass the array must hold at least k + 1 slots.
void reserveForAppend(int** dst, int k) {
    // Growth is by doubling: k of 4 on a full array of 4 asks for 8 slots. The test against 1
    // covers k of 0, where doubling would ask for none. Size is not touched; the merge sets it
    // once at the end.
    if (k >= header(*dst)->capacity) resize(dst, k * 2 > 1 ? k * 2 : 1);
}

void truncateTo(int** dst, int n) {
    if (*dst) header(*dst)->size = n;
}

// a[i] - b[i] as the 32-bit machine computes it, without overflowing in C++.
int wrappedDifference(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The single-precision difference truncated toward zero; out of range it saturates (and NaN
// counts as equal) instead of leaving the result to the conversion instruction.
int floatDifference(float a, float b) {
    // Gaps smaller than 1 vanish in the truncation: 2.75 against 2.5 gives 0.
    float d = a - b;
    if (std::isnan(d)) return 0;
    // The bound is 2 to the 31st, which a float holds exactly; INT_MAX itself is not representable
    // as a float, so comparing against it would round.
    if (d >= 2147483648.0f) return INT_MAX;
    if (d <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(d);
}

// Size decides first, so a shorter array comes before a longer one whatever they hold, and NULL
// equals empty. Otherwise the first unequal pair gives the result.
template <class S, class Diff>
int compareArrays(S* a, S* b, Diff difference) {
    int na = sizeOf(a), nb = sizeOf(b);
    if (na != nb) return na - nb;
    // Needed before the last line, which reads element na - 1.
    if (na == 0) return 0;
    for (int i = 0; i < na - 1; ++i)
        if (a[i] != b[i]) return difference(a[i], b[i]);
    // The last pair needs no equality test: equal values have a difference of 0, which is the
    // answer for equal arrays.
    return difference(a[na - 1], b[na - 1]);
}

// Room for a header and one pointer slot, laid out like a heap block so that eaTemp can hand out
// its slot 0 as an array.
alignas(void*) unsigned char g_tempBlock[kEArrayHeaderBytes<void*> + sizeof(void*)];

}  // namespace

// ---- Pointer family ----

void eaCreateWithCapacity(void*** handle, int n) { create(handle, n); }
void eaDestroy(void*** handle) { destroy(handle); }
void eaRealloc(void*** handle, int n) { resize(handle, n); }
void eaSetSize(void*** handle, int n) { setSize(handle, n); }
int earray_detail::pushGrowing(void*** handle, void* element) { return pushValue(handle, element); }
int eaPushUnique(void*** handle, void* element) { return pushUnique(handle, element); }

// Returns the index of the first appended element, which is the size dst had before.
int eaPushArray(void*** dst, void*** src) {
    int old = sizeOf(*dst);
    appendExact<void*>(dst, src, nullptr, src ? sizeOf(*src) : 0);
    return old;
}

void* eaPop(void*** handle) { return pop(handle); }

// Grows the array to reach index, unlike eaSetValue, which refuses an index at or past size.
void eaSet(void*** handle, void* element, int index) {
    if (index < 0) return;
    if (!*handle) create(handle, 1);
    EArrayHeader* h = header(*handle);
    if (h->capacity < index + 1) {
        // Takes the larger of double the capacity and what index needs. With capacity 4, index 4
        // gives 8 slots and index 20 gives 21.
        resize(handle, h->capacity * 2 > index + 1 ? h->capacity * 2 : index + 1);
        h = header(*handle);
    }
    if (h->size <= index) {
        // Clears the skipped slots between the old end and index, so that they read as NULL. Slot
        // index itself is written last.
        std::memset(*handle + h->size, 0, size_t(index - h->size) * sizeof(void*));
        h->size = index + 1;
    }
    (*handle)[index] = element;
}

bool eaSetValue(void** array, int index, void* element) {
    if (index < 0 || index >= sizeOf(array)) return false;
    array[index] = element;
    return true;
}

void* eaGet(void*** handle, int index) { return get(handle, index); }
void* eaTail(void*** handle) { return tail(handle); }
void eaInsert(void*** handle, void* element, int index) { insert(handle, element, index); }
void* eaRemove(void*** handle, int index) { return remove(*handle, index); }
int eaFind(void*** handle, const void* element) {
    return handle ? find(*handle, const_cast<void*>(element)) : -1;
}
int eaFindAndRemove(void*** handle, const void* element) {
    return findAndRemove(handle, const_cast<void*>(element));
}
int eaFindAndRemoveFast(void*** handle, const void* element) {
    return findAndRemoveFast(handle, const_cast<void*>(element));
}
void eaReverse(void*** handle) { reverse(*handle); }
void eaClearMem(void*** handle) { clearMem(*handle); }
void eaCopy(void*** dst, void*** src) { copy(dst, src); }

// Copies the structures and not just the pointers. The source comes first here, the reverse of
// eaCopy. The copy is bytewise, so pointers inside a structure end up shared by both copies.
void eaCopyEx(void*** src, void*** dst, size_t structSize, EArrayItemConstructor constructor) {
    if (!src || !*src) return;
    int n = sizeOf(*src);
    setSize(dst, n);
    for (int i = 0; i < n; ++i) {
        // Slots that setSize just added are NULL and get a new structure; those already filled are
        // reused and overwritten.
        if (!(*dst)[i]) {
            (*dst)[i] = constructor ? constructor(structSize) : std::malloc(structSize);
            if (!(*dst)[i]) outOfMemory(structSize);
        }
        if ((*dst)[i] != (*src)[i]) std::memcpy((*dst)[i], (*src)[i], structSize);
    }
}

void eaCompress(void*** dst, void*** src, EArrayAllocator allocator, void* userData) {
    compress(dst, src, allocator, userData);
}

// Wraps one element as an array without allocating. Each call reuses the same static block, so the
// result holds only until the next call, and it must not be destroyed or grown because it did not
// come from malloc.
void** eaTemp(void* element) {
    auto* h = reinterpret_cast<EArrayHeader*>(g_tempBlock);
    h->size = 1;
    h->capacity = 1;
    h->flags = 0;
    void** array = slots<void*>(h);
    array[0] = element;
    return array;
}

void eaSwap(void*** handle, int i, int j) { swap(*handle, i, j); }
void eaSwapRaw(void** array, int i, int j) { swap(array, i, j); }
void eaMove(void*** handle, int to, int from) { move(*handle, to, from); }

int eaFindString(const char* const* array, const char* text) {
    int n = eaSize(&array);
    if (!text) return -1;
    for (int i = 0; i < n; ++i)
        if (array[i] && nocase::compare(array[i], text) == 0) return i;
    return -1;
}

// Keeps the order of array and drops repeats as nocase::compare sees them. With {"Foo", "foo",
// "Bar"} filtered by {"FOO"}, the result is {"Foo"}.
int eaIntersectStrings(const char*** dst, const char* const* array, const char* const* filter) {
    if (!*dst) eaCreateWithCapacity(dst, 1);
    header(*dst)->size = 0;
    int n = eaSize(&array);
    for (int i = 0; i < n; ++i) {
        const char* text = array[i];
        if (text && eaFindString(filter, text) >= 0 && eaFindString(*dst, text) < 0)
            eaPush(dst, text);
    }
    return eaSize(dst);
}

// Writes the strings as "(a, b)", with NULL entries as empty text. The result is terminated even
// when cut short: "ab" and "cd" in 8 bytes give "(ab, cd", without the closing parenthesis.
void eaJoinStrings(char* buffer, int bufferSize, const char* const* array) {
    if (!buffer || bufferSize <= 0) return;
    int used = 0;
    buffer[0] = '\0';
    // Copies as much of piece as leaves room for the terminator; false once the buffer is full.
    auto append = [&](const char* piece) {
        if (bufferSize - used <= 1) return false;
        size_t len = std::strlen(piece);
        size_t room = size_t(bufferSize - used - 1);
        if (len > room) len = room;
        std::memcpy(buffer + used, piece, len);
        used += int(len);
        buffer[used] = '\0';
        // Filling the buffer exactly counts as full too, so the caller stops at once instead of
        // trying the next piece.
        return bufferSize - used > 1;
    };
    if (!append("(")) return;
    int n = eaSize(&array);
    for (int i = 0; i < n; ++i) {
        if (i > 0 && !append(", ")) return;
        if (!append(array[i] ? array[i] : "")) return;
    }
    append(")");
}

// ---- Int family ----

void eaiCreateWithCapacity(int** handle, int n) { create(handle, n); }
void eaiDestroy(int** handle) { destroy(handle); }
void eaiRealloc(int** handle, int n) { resize(handle, n); }
void eaiSetSize(int** handle, int n) { setSize(handle, n); }
int earray_detail::pushGrowing(int** handle, int value) { return pushValue(handle, value); }
int eaiPushUnique(int** handle, int value) { return pushUnique(handle, value); }
int eaiPop(int** handle) { return pop(handle); }
int eaiGet(int** handle, int index) { return get(handle, index); }
int eaiTail(int** handle) { return tail(handle); }
void eaiInsert(int** handle, int value, int index) { insert(handle, value, index); }
void eaiReverse(int** handle) { reverse(*handle); }
void eaiClearMem(int** handle) { clearMem(*handle); }
void eaiCopy(int** dst, int** src) { copy(dst, src); }
void eaiMove(int** handle, int to, int from) { move(*handle, to, from); }
int eaiFindAndRemove(int** handle, int value) { return findAndRemove(handle, value); }
int eaiFindAndRemoveFast(int** handle, int value) { return findAndRemoveFast(handle, value); }
void eaiClear(int** handle) { truncateTo(handle, 0); }

// Never creates or grows the array: a NULL array or an index outside the current size is ignored.
void eaiSetValue(int** handle, int index, int value) {
    if (*handle && index >= 0 && index < header(*handle)->size) (*handle)[index] = value;
}

int eaiRemove(int* array, int index) { return remove(array, index); }
int eaiFind(const int* array, int value) { return find(const_cast<int*>(array), value); }

int eaiPushEArray(int** dst, int** src) {
    int count = src ? sizeOf(*src) : 0;
    if (!*dst) create(dst, count);
    int old = sizeOf(*dst);
    appendExact<int>(dst, src, nullptr, count);
    return old;
}

// Appends from plain memory. The NULL source handle tells appendExact to read from values. A count
// of 0 or less does nothing, not even create dst.
void eaiPushArray(int** dst, const int* values, int count) {
    if (count <= 0) return;
    if (!*dst) create(dst, count);
    appendExact<int>(dst, nullptr, values, count);
}

void eaiCompress(int** dst, int** src, EArrayAllocator allocator, void* userData) {
    compress(dst, src, allocator, userData);
}

int eaiSortedFind(int** handle, int value) {
    bool found;
    int i = sortedSearch(*handle, value, &found);
    return found ? i : -1;
}

// For distinct values this is the index of the first element larger than value. In {10, 20, 30},
// both 20 and 25 give 2.
int eaiSortedFindAfter(int** handle, int value) {
    bool found;
    int i = sortedSearch(*handle, value, &found);
    return found ? i + 1 : i;
}

int eaiSortedFindAndRemove(int** handle, int value) {
    bool found;
    int i = sortedSearch(*handle, value, &found);
    if (!found) return -1;
    remove(*handle, i);
    return i;
}

// Keeps the array sorted and allows duplicates. A NULL handle works, since the search then gives
// position 0 and insert creates the array.
int eaiSortedPush(int** handle, int value) {
    bool found;
    int i = sortedSearch(*handle, value, &found);
    insert(handle, value, i);
    return i;
}

// Returns the index of value whether it was already there or has just been added.
int eaiSortedPushUnique(int** handle, int value) {
    bool found;
    int i = sortedSearch(*handle, value, &found);
    if (!found) insert(handle, value, i);
    return i;
}

// Walks two ascending arrays side by side, stepping past the smaller value. Equal values pair off
// one for one, so {2, 2} and {2} share a single 2. Since k never passes i or j, dst may be a or b.
void eaiIntersect(int** dst, int** a, int** b) {
    int na = sizeOf(*a), nb = sizeOf(*b);
    if (na == 0 || nb == 0) {
        truncateTo(dst, 0);
        return;
    }
    if (!*dst) create(dst, 1);
    int k = 0;
    for (int i = 0, j = 0; i < na && j < nb;) {
        int x = (*a)[i], y = (*b)[j];
        if (y > x) ++i;
        else if (y < x) ++j;
        else {
            reserveForAppend(dst, k);
            (*dst)[k++] = x;
            ++i, ++j;
        }
    }
    header(*dst)->size = k;
}

// Keeps the values of a that find no partner in b; both must be ascending. Each value in b cancels
// one equal value in a, so {2, 2, 5} less {2} leaves {2, 5}.
void eaiDifference(int** dst, int** a, int** b) {
    int na = sizeOf(*a), nb = sizeOf(*b);
    if (na == 0) {
        truncateTo(dst, 0);
        return;
    }
    if (nb == 0) {
        // With nothing to subtract the result is a itself, so there is no work when dst is a.
        if (dst != a) eaiCopy(dst, a);
        return;
    }
    if (!*dst) create(dst, 1);
    int k = 0, i = 0;
    for (int j = 0; i < na && j < nb;) {
        int x = (*a)[i], y = (*b)[j];
        if (y > x) {
            reserveForAppend(dst, k);
            (*dst)[k++] = x;
            ++i;
        } else if (y < x) {
            ++j;
        } else {
            ++i, ++j;
        }
    }
    // Once b runs out, whatever is left of a belongs to the result. If a ran out first, rest is 0
    // and the move does nothing.
    int rest = na - i;
    if (header(*dst)->capacity < k + rest) resize(dst, k + rest);
    // When dst is a, the rest moves down onto the results (k <= i), hence memmove.
    std::memmove(*dst + k, *a + i, size_t(rest) * sizeof(int));
    header(*dst)->size = k + rest;
}

void eaiUnion(int** dst, int** a, int** b) {
    int na = sizeOf(*a), nb = sizeOf(*b);
    if (na == 0 && nb == 0) {
        truncateTo(dst, 0);
        return;
    }
    if (!*dst) create(dst, na + nb);
    // Room for the case where the two share no value, such as 7 slots for sizes 3 and 4, so the
    // merge loop can write without checking capacity.
    if (header(*dst)->capacity < na + nb) resize(dst, na + nb);
    int k = 0, i = 0, j = 0;
    while (i < na && j < nb) {
        int x = (*a)[i], y = (*b)[j];
        if (y > x) {
            (*dst)[k++] = x;
            ++i;
        } else if (y < x) {
            (*dst)[k++] = y;
            ++j;
        } else {
            (*dst)[k++] = x;
            ++i, ++j;
        }
    }
    // Size must be set before the tail is pushed, because eaiPushArray appends at that size. For
    // {1, 3, 5} and {3}, the loop writes 1 and 3, size becomes 2, and then 5 is appended.
    header(*dst)->size = k;
    if (i < na) eaiPushArray(dst, *a + i, na - i);
    else if (j < nb) eaiPushArray(dst, *b + j, nb - j);
}

// A NULL handle counts as an empty array. For arrays of equal size the result is the wrapped
// difference of the first unequal pair, not just a sign.
int eaCompare(int** a, int** b) {
    return compareArrays(a ? *a : nullptr, b ? *b : nullptr, wrappedDifference);
}

int eafCompare(float** a, float** b) {
    return compareArrays(a ? *a : nullptr, b ? *b : nullptr, floatDifference);
}

int eafPush(float** handle, float value) { return pushValue(handle, value); }
