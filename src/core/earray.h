// Growable arrays addressed by a pointer to element 0, with their bookkeeping just in front.
//
// A handle is a plain pointer (Entity** for pointer arrays, int* for int arrays), indexed like
// a C array; NULL is a valid empty array. Operations that may create, grow or free an array
// take the handle's address, because the block moves. The array owns its block, never its
// elements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

// Lies in the same heap block directly before element 0.
struct EArrayHeader {
    int32_t size;       // elements in use
    int32_t capacity;   // slots allocated
    uint32_t flags;     // 0 for heap arrays; kEArrayCompressed for a copy in a caller's memory
};

// Set on a copy made by eaCompress/eaiCompress in memory from the caller's allocator.
inline constexpr uint32_t kEArrayCompressed = 1u;

// The header is padded so that element 0 keeps its natural alignment: 16 bytes in front of
// pointer slots on a 64-bit build, 12 in front of int and float slots.
template <class Slot>
inline constexpr size_t kEArrayHeaderBytes =
    (sizeof(EArrayHeader) + alignof(Slot) - 1) / alignof(Slot) * alignof(Slot);

template <class Slot>
inline const EArrayHeader* eaHeaderOf(const Slot* array) {
    return reinterpret_cast<const EArrayHeader*>(reinterpret_cast<const char*>(array) -
                                                 kEArrayHeaderBytes<Slot>);
}

// Read-only queries of either family, through the handle's address; 0 for a NULL array.
template <class Slot>
inline int eaSize(Slot* const* handle) {
    return (handle && *handle) ? eaHeaderOf(*handle)->size : 0;
}
template <class Slot>
inline int eaCapacity(Slot* const* handle) {
    return (handle && *handle) ? eaHeaderOf(*handle)->capacity : 0;
}
// size x slot bytes + header bytes.
template <class Slot>
inline size_t eaMemUsage(Slot* const* handle) {
    return (handle && *handle) ? size_t(eaHeaderOf(*handle)->size) * sizeof(Slot) +
                                     kEArrayHeaderBytes<Slot>
                               : 0;
}
inline int eaiCapacity(int* const* handle) { return eaCapacity(handle); }
inline size_t eaiMemUsage(int* const* handle) { return eaMemUsage(handle); }

using EArrayItemDestructor = void (*)(void* element);
using EArrayItemConstructor = void* (*)(size_t structSize);
using EArrayAllocator = void* (*)(void* userData, size_t bytes);

// ---- Pointer family on untyped handles (void***). The templates further down forward typed
// handles (Entity***) to these. ----

void eaCreateWithCapacity(void*** handle, int n);   // capacity max(n, 1)
void eaDestroy(void*** handle);
// Exactly n slots (at least 1); size lowered to n when it was larger.
void eaRealloc(void*** handle, int n);
// Creates when NULL; grows to exactly n when needed; zeroes the slots from the old size to n.
void eaSetSize(void*** handle, int n);
int eaPushUnique(void*** handle, void* element);
int eaPushArray(void*** dst, void*** src);          // returns dst's old size
void* eaPop(void*** handle);
// Grows to max(2 x capacity, index + 1) when needed; new slots below index are NULL.
void eaSet(void*** handle, void* element, int index);
bool eaSetValue(void** array, int index, void* element);
void* eaGet(void*** handle, int index);
void* eaTail(void*** handle);
void eaInsert(void*** handle, void* element, int index);
void* eaRemove(void*** handle, int index);
int eaFind(void*** handle, const void* element);
int eaFindAndRemove(void*** handle, const void* element);
int eaFindAndRemoveFast(void*** handle, const void* element);
void eaReverse(void*** handle);
void eaClearMem(void*** handle);                    // zeroes every slot of the capacity
void eaCopy(void*** dst, void*** src);
// Copies structSize bytes of each src element into dst's element, making missing ones with
// constructor (or malloc).
void eaCopyEx(void*** src, void*** dst, size_t structSize, EArrayItemConstructor constructor);
// dst becomes a copy in one block from allocator (capacity = size, flag kEArrayCompressed),
// or an ordinary copy without an allocator.
void eaCompress(void*** dst, void*** src, EArrayAllocator allocator, void* userData);
// One process-wide one-element array (main thread only; each call overwrites it).
void** eaTemp(void* element);
void eaSwap(void*** handle, int i, int j);
void eaSwapRaw(void** array, int i, int j);
void eaMove(void*** handle, int to, int from);

// Texts, compared without regard to case.
int eaFindString(const char* const* array, const char* text);
int eaIntersectStrings(const char*** dst, const char* const* array, const char* const* filter);
// "(a, b, c)", cut so that the buffer always ends with a zero byte.
void eaJoinStrings(char* buffer, int bufferSize, const char* const* array);

// Push and unordered removal are on every hot path: the common case runs inline and only
// growth leaves the caller.
namespace earray_detail {
int pushGrowing(void*** handle, void* element);
int pushGrowing(int** handle, int value);

template <class Slot>
inline EArrayHeader* mutableHeader(Slot* array) {
    return const_cast<EArrayHeader*>(eaHeaderOf(array));
}

template <class Slot>
inline int push(Slot** handle, Slot value) {
    if (Slot* a = *handle) {
        EArrayHeader* h = mutableHeader(a);
        if (h->size < h->capacity) {
            a[h->size] = value;
            return h->size++;
        }
    }
    return pushGrowing(handle, value);
}

template <class Slot>
inline Slot removeFast(Slot* a, int index) {
    if (!a) return Slot();
    EArrayHeader* h = mutableHeader(a);
    if (index < 0 || index >= h->size) return Slot();
    Slot value = a[index];
    a[index] = a[--h->size];
    return value;
}
}  // namespace earray_detail

// Creates with capacity 1 when NULL, doubles when full; returns the new element's index.
inline int eaPush(void*** handle, void* element) { return earray_detail::push(handle, element); }
// The last element takes the removed one's place; NULL when out of range.
inline void* eaRemoveFast(void*** handle, int index) {
    return earray_detail::removeFast(*handle, index);
}

// ---- Typed pointer arrays: Entity** list; eaPush(&list, ent). ----

template <class T>
inline void*** eaUntyped(T*** handle) {
    return reinterpret_cast<void***>(const_cast<std::remove_const_t<T>***>(handle));
}
template <class T>
inline void eaCreateWithCapacity(T*** h, int n) { eaCreateWithCapacity(eaUntyped(h), n); }
template <class T>
inline void eaDestroy(T*** h) { eaDestroy(eaUntyped(h)); }
template <class T>
inline void eaRealloc(T*** h, int n) { eaRealloc(eaUntyped(h), n); }
template <class T>
inline void eaSetSize(T*** h, int n) { eaSetSize(eaUntyped(h), n); }
template <class T>
inline int eaPush(T*** h, std::type_identity_t<T*> e) { return eaPush(eaUntyped(h), (void*)e); }
template <class T>
inline int eaPushUnique(T*** h, std::type_identity_t<T*> e) {
    return eaPushUnique(eaUntyped(h), (void*)e);
}
template <class T>
inline int eaPushArray(T*** dst, std::type_identity_t<T***> src) {
    return eaPushArray(eaUntyped(dst), eaUntyped(src));
}
template <class T>
inline T* eaPop(T*** h) { return static_cast<T*>(eaPop(eaUntyped(h))); }
template <class T>
inline void eaSet(T*** h, std::type_identity_t<T*> e, int index) {
    eaSet(eaUntyped(h), (void*)e, index);
}
template <class T>
inline bool eaSetValue(T** array, int index, std::type_identity_t<T*> e) {
    return eaSetValue(reinterpret_cast<void**>(const_cast<std::remove_const_t<T>**>(array)),
                      index, (void*)e);
}
template <class T>
inline T* eaGet(T*** h, int index) { return static_cast<T*>(eaGet(eaUntyped(h), index)); }
template <class T>
inline T* eaTail(T*** h) { return static_cast<T*>(eaTail(eaUntyped(h))); }
template <class T>
inline void eaInsert(T*** h, std::type_identity_t<T*> e, int index) {
    eaInsert(eaUntyped(h), (void*)e, index);
}
template <class T>
inline T* eaRemove(T*** h, int index) { return static_cast<T*>(eaRemove(eaUntyped(h), index)); }
template <class T>
inline T* eaRemoveFast(T*** h, int index) {
    return static_cast<T*>(eaRemoveFast(eaUntyped(h), index));
}
template <class T>
inline int eaFind(T*** h, const void* e) { return eaFind(eaUntyped(h), e); }
template <class T>
inline int eaFindAndRemove(T*** h, const void* e) { return eaFindAndRemove(eaUntyped(h), e); }
template <class T>
inline int eaFindAndRemoveFast(T*** h, const void* e) {
    return eaFindAndRemoveFast(eaUntyped(h), e);
}
template <class T>
inline void eaReverse(T*** h) { eaReverse(eaUntyped(h)); }
template <class T>
inline void eaClearMem(T*** h) { eaClearMem(eaUntyped(h)); }
template <class T>
inline void eaCopy(T*** dst, std::type_identity_t<T***> src) {
    eaCopy(eaUntyped(dst), eaUntyped(src));
}
template <class T>
inline void eaCopyEx(T*** src, std::type_identity_t<T***> dst, size_t structSize,
                     EArrayItemConstructor constructor) {
    eaCopyEx(eaUntyped(src), eaUntyped(dst), structSize, constructor);
}
template <class T>
inline void eaCompress(T*** dst, std::type_identity_t<T***> src, EArrayAllocator allocator,
                       void* userData) {
    eaCompress(eaUntyped(dst), eaUntyped(src), allocator, userData);
}
template <class T>
inline T** eaTemp(T* e) { return reinterpret_cast<T**>(eaTemp((void*)e)); }
template <class T>
inline void eaSwap(T*** h, int i, int j) { eaSwap(eaUntyped(h), i, j); }
template <class T>
inline void eaSwapRaw(T** array, int i, int j) {
    eaSwapRaw(reinterpret_cast<void**>(const_cast<std::remove_const_t<T>**>(array)), i, j);
}
template <class T>
inline void eaMove(T*** h, int to, int from) { eaMove(eaUntyped(h), to, from); }
inline int eaIntersectStrings(char*** dst, const char* const* array, const char* const* filter) {
    return eaIntersectStrings(const_cast<const char***>(dst), array, filter);
}

// The destructor variants take the element's own type (void (*)(Entity*)); a NULL destructor
// frees each element with free().
template <class T>
inline void eaClearEx(T*** h, void (*destructor)(std::type_identity_t<T>*)) {
    if (!h || !*h) return;
    int n = eaSize(h);
    for (int i = 0; i < n; ++i) {
        if (T* e = (*h)[i]) {
            if (destructor) destructor(e);
            else std::free(const_cast<std::remove_const_t<T>*>(e));
            (*h)[i] = nullptr;
        }
    }
    const_cast<EArrayHeader*>(eaHeaderOf(*h))->size = 0;
}
template <class T>
inline void eaDestroyEx(T*** h, void (*destructor)(std::type_identity_t<T>*)) {
    eaClearEx(h, destructor);
    eaDestroy(h);
}
template <class T>
inline void eaRemoveAndDestroy(T*** h, int index, void (*destructor)(std::type_identity_t<T>*)) {
    if (T* e = eaRemove(h, index)) {
        if (destructor) destructor(e);
        else std::free(const_cast<std::remove_const_t<T>*>(e));
    }
}

// ---- Int family: int* handles, 0 where the pointer family answers NULL. ----

void eaiCreateWithCapacity(int** handle, int n);
void eaiDestroy(int** handle);
void eaiRealloc(int** handle, int n);
void eaiSetSize(int** handle, int n);
inline int eaiPush(int** handle, int value) { return earray_detail::push(handle, value); }
int eaiPushUnique(int** handle, int value);
int eaiPop(int** handle);
int eaiGet(int** handle, int index);
int eaiTail(int** handle);
void eaiInsert(int** handle, int value, int index);
void eaiReverse(int** handle);
void eaiClearMem(int** handle);
void eaiCopy(int** dst, int** src);
void eaiMove(int** handle, int to, int from);
inline int eaiRemoveFast(int** handle, int index) {
    return earray_detail::removeFast(*handle, index);
}
int eaiFindAndRemove(int** handle, int value);
int eaiFindAndRemoveFast(int** handle, int value);
void eaiClear(int** handle);                         // size 0 when the array exists
void eaiSetValue(int** handle, int index, int value);  // only inside [0, size)
int eaiRemove(int* array, int index);
int eaiFind(const int* array, int value);
int eaiPushEArray(int** dst, int** src);             // returns dst's old size
// Appends count values from a plain buffer, growing to exactly size + count.
void eaiPushArray(int** dst, const int* values, int count);
void eaiCompress(int** dst, int** src, EArrayAllocator allocator, void* userData);

// Sorted (ascending) int arrays.
int eaiSortedFind(int** handle, int value);          // index of an equal value or -1
int eaiSortedFindAfter(int** handle, int value);
int eaiSortedFindAndRemove(int** handle, int value);
int eaiSortedPush(int** handle, int value);          // inserts even when an equal value exists
int eaiSortedPushUnique(int** handle, int value);
// Merge passes over two sorted arrays. dst may be a (not b) in eaiIntersect and eaiDifference;
// eaiUnion needs a dst of its own.
void eaiIntersect(int** dst, int** a, int** b);
void eaiDifference(int** dst, int** a, int** b);
void eaiUnion(int** dst, int** a, int** b);

// Size difference when the sizes differ, else the difference of the first differing elements
// (the last pair when the others are equal). eafCompare truncates toward zero.
int eaCompare(int** a, int** b);
int eafCompare(float** a, float** b);
int eafPush(float** handle, float value);
