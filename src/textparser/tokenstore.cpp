// Field storage access under the six storage kinds.
#include "textparser/tokenstore.h"

#include <cstdlib>
#include <cstring>

#include "core/earray.h"
#include "core/estring.h"
#include "core/refdict.h"
#include "core/sharedmem.h"
#include "core/stringcache.h"
#include "core/stringutil.h"
#include "system/error.h"
#include "textparser/tokenizer.h"

namespace {

// Turns a table row, a record and an element index into an address, then reads, writes, grows or
// frees what lies there. Most element access goes through one of three slot finders: valueSlot for
// numbers, pointerSlot for text, records and plain pointers, and refSlot for storing references,
// whose handles must follow their slots. A store at an index outside a growing array appends one
// element, while a read leaves the array as it is. The code keeps no state of its own, since
// everything lives in the record and the table is just read. A slot address holds only until its
// array next grows, so fetch it again after any store.
constexpr const char kExtraInt[] = "extra integer parameter";
constexpr const char kExtraFloat[] = "extra float parameter";
constexpr const char kInternalError[] = "internal textparser error";

// Works in bytes because a row's offset is a byte count. The const of record is dropped on the
// way, so readers and writers share this helper and a reader must not write through the result.
char* fieldOf(int row, const ParseTableRow* table, const void* record) {
    return static_cast<char*>(tokenStoreField(row, table, record));
}

// The address of element index of a value stored in place or in a growing array of 4-byte
// slots; null (after the report) when the index is out of range. forWrite appends to a growing
// array at an index outside it.
template <class T>
T* valueSlot(int row, const ParseTableRow* table, const void* record, int index, bool forWrite,
             const char* error) {
    char* field = fieldOf(row, table, record);
    switch (tokenStoreKind(row, table)) {
        case STORE_SINGLE:
            return reinterpret_cast<T*>(field);
        case STORE_FIXED:
            // param is the element count of a fixed array: with param 3, indexes 0 to 2 pass,
            // while -1 and 3 report the caller's text and give null. Stores are held to this as
            // well, since storage in place cannot grow.
            if (index < 0 || index >= table[row].param) {
                errorPrintf("%s", error);
                return nullptr;
            }
            return reinterpret_cast<T*>(field) + index;
        case STORE_EARRAY:
            // Growing value arrays are made of int slots, so indexing them with a type of another
            // width would land between elements. For such types this branch is compiled out and
            // the result is null. Floats fit because they are as wide as an int.
            if constexpr (sizeof(T) == sizeof(int)) {
                int** array = reinterpret_cast<int**>(field);
                int size = eaSize(array);
                if (index < 0 || index >= size) {
                    if (!forWrite) {
                        errorPrintf("%s", error);
                        return nullptr;
                    }
                    // The requested index gives way to the one just pushed: a store at 7 into an
                    // array of 3 fills element 3 and leaves no gap. The push may create or move
                    // the array, so the address is taken from *array afterwards.
                    index = eaiPush(array, 0);
                }
                return reinterpret_cast<T*>(*array + index);
            }
            return nullptr;
        default:
            return nullptr;
    }
}

// A null slot means nothing is stored. An index error has been reported by then, but a storage
// kind that valueSlot does not serve passes silently.
template <class T>
void setValue(int row, const ParseTableRow* table, void* record, int index, T value,
              const char* error) {
    if (T* slot = valueSlot<T>(row, table, record, index, true, error))
        std::memcpy(slot, &value, sizeof value);
}

template <class T>
T getValue(int row, const ParseTableRow* table, const void* record, int index, const char* error) {
    // Starts as zero, so a read without a slot answers 0 and not leftover bytes.
    T value{};
    if (const T* slot = valueSlot<T>(row, table, record, index, false, error))
        std::memcpy(&value, slot, sizeof value);
    return value;
}

// Growing arrays of fixed-size values other than 4 bytes do not exist: only INT, F32 and
// DEGREES rows may be growing arrays.
template <class T>
void setNarrow(int row, const ParseTableRow* table, void* record, int index, T value) {
    if (tokenStoreKind(row, table) == STORE_EARRAY) return;
    setValue<T>(row, table, record, index, value, kExtraInt);
}
// Counterpart of setNarrow: a growing array reads as zero without a report.
template <class T>
T getNarrow(int row, const ParseTableRow* table, const void* record, int index) {
    if (tokenStoreKind(row, table) == STORE_EARRAY) return T{};
    return getValue<T>(row, table, record, index, kExtraInt);
}

// Gives the address of the field that holds the array's base pointer, not the base itself, so that
// the array calls can replace the base when they create, move or destroy the array.
void*** pointerArray(int row, const ParseTableRow* table, const void* record) {
    return reinterpret_cast<void***>(fieldOf(row, table, record));
}

// The slot of element index of a pointer field or pointer array; for a store, an index below 0
// or past the size appends. Null when there is no such slot.
void** pointerSlot(int row, const ParseTableRow* table, const void* record, int index,
                   bool forWrite) {
    // A single pointer ignores index. STORE_PTR_FIXED and the value kinds have no slot here, so
    // callers that can meet them must check for null.
    switch (tokenStoreKind(row, table)) {
        case STORE_PTR_SINGLE:
            return reinterpret_cast<void**>(fieldOf(row, table, record));
        case STORE_PTR_EARRAY: {
            void*** array = pointerArray(row, table, record);
            if (index >= 0 && index < eaSize(array)) return &(*array)[index];
            if (!forWrite) return nullptr;
            int added = eaPush(array, nullptr);  // may create or move the array
            return &(*array)[added];
        }
        default:
            return nullptr;
    }
}

// An allocator takes precedence over POOL_STRING, so a pooled row copied with an allocator gets
// its own text and not the cache's. text must not be null, and the result is null when the
// allocator gives nothing.
char* copyText(const ParseTableRow& row, const char* text, StructAllocator allocator,
               void* context) {
    if (allocator) {
        size_t n = std::strlen(text) + 1;
        auto* copy = static_cast<char*>(allocator(context, n));
        if (copy) std::memcpy(copy, text, n);
        return copy;
    }
    // The cast only makes the cached text fit the slot type. Text from the cache must not be freed
    // by the record, which is why the string setter tests POOL_STRING before freeing.
    if (row.type & POOL_STRING) return const_cast<char*>(stringCacheAdd(text));
    return strDupN(-1, text);
}

// Reads subtable as a dictionary name, which holds for reference rows alone; other rows may keep
// something else there.
RefDictionary* dictionaryOf(int row, const ParseTableRow* table) {
    return refGetDictionary(static_cast<const char*>(table[row].subtable));
}

// The slot of a reference element; a store past a growing array's end appends slots, telling the
// reference system where the registered ones moved.
void** refSlot(int row, const ParseTableRow* table, const void* record, int index, bool forWrite) {
    // Only a store into a growing array can move slots. A single pointer still gets its field from
    // pointerSlot, because that case does not depend on forWrite.
    if (tokenStoreKind(row, table) != STORE_PTR_EARRAY || !forWrite)
        return pointerSlot(row, table, record, index, false);
    void*** array = pointerArray(row, table, record);
    int size = eaSize(array);
    if (index >= 0 && index < size) return &(*array)[index];
    void** oldBase = *array;
    int added = eaPush(array, nullptr);
    // An array that was absent had no handles to carry over, and one that stayed in place keeps
    // its addresses. When an array of 2 moves, slots 0 and 1 are announced and the new slot 2 is
    // not, as it holds nothing yet. oldBase is used just to work out the old addresses.
    if (oldBase && *array != oldBase) {
        for (int i = 0; i < size; ++i)
            refMoveHandle(&(*array)[i], &oldBase[i]);
    }
    return &(*array)[added];
}

}  // namespace

// A single pointer counts as 1 even while it is null, so a caller looping over the count must
// still check the element. Fixed arrays are answered from the table without reading the record.
int tokenStoreCount(int row, const ParseTableRow* table, const void* record) {
    switch (tokenStoreKind(row, table)) {
        case STORE_FIXED:
        case STORE_PTR_FIXED:
            return int(table[row].param);
        case STORE_EARRAY:
            // Value arrays keep a shorter header than pointer arrays: count them as values.
            return eaSize(reinterpret_cast<int* const*>(fieldOf(row, table, record)));
        case STORE_PTR_EARRAY:
            return eaSize(pointerArray(row, table, record));
        default:
            return 1;
    }
}

void tokenStoreSetInt(int row, const ParseTableRow* table, void* record, int index, int value) {
    setValue<int32_t>(row, table, record, index, value, kExtraInt);
}
int tokenStoreGetInt(int row, const ParseTableRow* table, const void* record, int index) {
    return getValue<int32_t>(row, table, record, index, kExtraInt);
}
// The bits are copied unconverted, also into the int slots of a growing array: 1.5 is stored as
// the word 0x3FC00000. Reading such a field through tokenStoreGetInt would give that word, not 1.
void tokenStoreSetFloat(int row, const ParseTableRow* table, void* record, int index, float value) {
    setValue<float>(row, table, record, index, value, kExtraFloat);
}
float tokenStoreGetFloat(int row, const ParseTableRow* table, const void* record, int index) {
    return getValue<float>(row, table, record, index, kExtraFloat);
}
// Fixed elements lie 8 bytes apart, so index 2 starts at byte 16 of the field. A growing array is
// left untouched without a report.
void tokenStoreSetInt64(int row, const ParseTableRow* table, void* record, int index,
                        int64_t value) {
    setNarrow<int64_t>(row, table, record, index, value);
}
int64_t tokenStoreGetInt64(int row, const ParseTableRow* table, const void* record, int index) {
    return getNarrow<int64_t>(row, table, record, index);
}
void tokenStoreSetInt16(int row, const ParseTableRow* table, void* record, int index,
                        int16_t value) {
    setNarrow<int16_t>(row, table, record, index, value);
}
int16_t tokenStoreGetInt16(int row, const ParseTableRow* table, const void* record, int index) {
    return getNarrow<int16_t>(row, table, record, index);
}
void tokenStoreSetU8(int row, const ParseTableRow* table, void* record, int index, uint8_t value) {
    setNarrow<uint8_t>(row, table, record, index, value);
}
uint8_t tokenStoreGetU8(int row, const ParseTableRow* table, const void* record, int index) {
    return getNarrow<uint8_t>(row, table, record, index);
}

const char* tokenStoreSetString(int row, const ParseTableRow* table, void* record, int index,
                                const char* text, StructAllocator allocator, void* context) {
    const ParseTableRow& r = table[row];
    switch (tokenStoreKind(row, table)) {
        case STORE_SINGLE: {
            char* buffer = fieldOf(row, table, record);
            size_t size = size_t(r.param);
            // Without room even for the terminator, nothing may be written.
            if (size == 0) return buffer;
            if (!text) text = "";
            size_t length = std::strlen(text);
            // The terminator needs a byte of its own, so a text as long as the buffer is already
            // too long. With param 8, a text of 10 characters is reported and its first 7 are
            // kept, followed by the zero.
            if (length >= size) {
                errorPrintf("Parser: string parameter is too long %s (expected < %d, found %d)\n",
                            text, int(size), int(length));
                parserSetErrorFlag();
                length = size - 1;
            }
            std::memcpy(buffer, text, length);
            buffer[length] = '\0';
            return buffer;
        }
        case STORE_PTR_SINGLE: {
            char** slot = reinterpret_cast<char**>(fieldOf(row, table, record));
            // The old text is remembered and freed only after the copy is made, so text may point
            // into the text being replaced.
            char* old = *slot;
            *slot = (text && text[0]) ? copyText(r, text, allocator, context) : nullptr;
            // Text in the slot is taken to be a heap copy unless the row is pooled. With an
            // allocator the old pointer is simply overwritten, as it may not have come from the
            // heap.
            if (old && !allocator && !(r.type & POOL_STRING)) std::free(old);
            return *slot;
        }
        case STORE_PTR_EARRAY: {
            // Unlike a single pointer, an array stores "" for null, so the element holds a text
            // and keeps its place.
            if (!text) text = "";
            char** slot = reinterpret_cast<char**>(pointerSlot(row, table, record, index, true));
            char* old = *slot;
            *slot = copyText(r, text, allocator, context);
            if (old && !allocator && !(r.type & POOL_STRING)) std::free(old);
            return *slot;
        }
        default:
            return nullptr;
    }
}

const char* tokenStoreGetString(int row, const ParseTableRow* table, const void* record,
                                int index) {
    if (tokenStoreKind(row, table) == STORE_SINGLE) return fieldOf(row, table, record);
    void** slot = pointerSlot(row, table, record, index, false);
    return slot ? static_cast<const char*>(*slot) : nullptr;
}

// Measures text held outside the record: "abc" gives 4, while a buffer in place gives 0 because it
// takes no extra bytes. The range is checked first so that a bad index is reported and not
// mistaken for an absent text.
size_t tokenStoreStringSize(int row, const ParseTableRow* table, const void* record, int index) {
    StorageKind kind = tokenStoreKind(row, table);
    if (kind == STORE_PTR_EARRAY &&
        (index < 0 || index >= eaSize(pointerArray(row, table, record)))) {
        errorPrintf("%s", kInternalError);
        return 0;
    }
    if (kind != STORE_PTR_SINGLE && kind != STORE_PTR_EARRAY) return 0;
    const char* text = tokenStoreGetString(row, table, record, index);
    return text ? std::strlen(text) + 1 : 0;
}

void strSetAlloc(char** field, const char* text) {
    if (!field) return;
    if (!text) {
        std::free(*field);
        *field = nullptr;
        return;
    }
    size_t n = std::strlen(text) + 1;
    // text may lie inside the old block: copy it out before reallocating.
    char* copy = strDupN(-1, text);
    // realloc acts as malloc when *field is null. On failure it leaves the old block alone, so
    // *field keeps its old text and just the temporary copy is released.
    auto* block = static_cast<char*>(std::realloc(*field, n));
    if (!block) {
        std::free(copy);
        return;
    }
    std::memcpy(block, copy, n);
    std::free(copy);
    *field = block;
}

void* tokenStoreGetElement(int row, const ParseTableRow* table, const void* record, int index) {
    switch (tokenStoreKind(row, table)) {
        case STORE_SINGLE:
        // index is not applied to a fixed array: the caller gets its first element and must step
        // through it itself.
        case STORE_FIXED:
            return fieldOf(row, table, record);
        case STORE_PTR_SINGLE:
        case STORE_PTR_EARRAY: {
            void** slot = pointerSlot(row, table, record, index, false);
            return slot ? *slot : nullptr;
        }
        default:
            return nullptr;
    }
}

void* tokenStoreGetStruct(int row, const ParseTableRow* table, const void* record, int index) {
    switch (tokenStoreKind(row, table)) {
        case STORE_SINGLE:
            return fieldOf(row, table, record);
        case STORE_PTR_SINGLE:
            return *reinterpret_cast<void**>(fieldOf(row, table, record));
        case STORE_PTR_EARRAY: {
            void** slot = pointerSlot(row, table, record, index, false);
            // A missing slot is an error here, whereas tokenStoreGetElement answers null quietly.
            // An existing slot that holds null is returned as null without a report.
            if (!slot) {
                errorPrintf("%s", kInternalError);
                return nullptr;
            }
            return *slot;
        }
        default:
            return nullptr;
    }
}

void* tokenStoreNewStruct(int row, const ParseTableRow* table, void* record, int index, size_t size,
                          StructAllocator allocator, void* context) {
    StorageKind kind = tokenStoreKind(row, table);
    // The record is already there in place, and its bytes are handed back uncleared.
    if (kind == STORE_SINGLE) return fieldOf(row, table, record);
    if (kind != STORE_PTR_SINGLE && kind != STORE_PTR_EARRAY) return nullptr;
    // The block is obtained before the slot, so a failed allocation does not leave an empty
    // element appended. Heap blocks are zeroed; whether allocator memory is zeroed is up to the
    // allocator. A size of 0 is raised to 1 because calloc may answer null for 0, which would look
    // like a failure.
    void* block = allocator ? allocator(context, size) : std::calloc(1, size ? size : 1);
    if (!block) return nullptr;
    *pointerSlot(row, table, record, index, true) = block;
    return block;
}

// The previous pointer is overwritten and not freed; release it first with tokenStoreFreeElement
// if the record owned it.
void tokenStoreSetPointer(int row, const ParseTableRow* table, void* record, int index,
                          void* pointer) {
    if (void** slot = pointerSlot(row, table, record, index, true)) *slot = pointer;
}

// Frees the one block only. Anything a nested record owns must be released beforehand. The slot is
// looked up as a read, so a bad index cannot append.
void tokenStoreFreeElement(int row, const ParseTableRow* table, void* record, int index) {
    if (void** slot = pointerSlot(row, table, record, index, false)) {
        std::free(*slot);
        *slot = nullptr;
    }
}

void tokenStoreRemoveElement(int row, const ParseTableRow* table, void* record, int index) {
    StorageKind kind = tokenStoreKind(row, table);
    if (kind == STORE_PTR_EARRAY)
        eaRemove(pointerArray(row, table, record), index);
    else if (kind == STORE_EARRAY)
        eaiRemove(*reinterpret_cast<int**>(fieldOf(row, table, record)), index);
}

size_t tokenStoreArrayMemSize(int row, const ParseTableRow* table, const void* record) {
    switch (tokenStoreKind(row, table)) {
        case STORE_EARRAY:
            return eaiMemUsage(reinterpret_cast<int**>(fieldOf(row, table, record)));
        case STORE_PTR_EARRAY:
            return eaMemUsage(pointerArray(row, table, record));
        default:
            return 0;
    }
}

void tokenStoreReserveArray(int row, const ParseTableRow* table, void* record, int count) {
    if (count < 1) return;
    switch (tokenStoreKind(row, table)) {
        case STORE_EARRAY: {
            auto* array = reinterpret_cast<int**>(fieldOf(row, table, record));
            // Creating over a present array would lose its elements, so only an absent one is
            // created. The count is capacity and not size: the array still starts empty.
            if (!*array) eaiCreateWithCapacity(array, count);
            break;
        }
        case STORE_PTR_EARRAY: {
            void*** array = pointerArray(row, table, record);
            if (!*array) eaCreateWithCapacity(array, count);
            break;
        }
        default:
            break;
    }
}

void tokenStoreSetArraySize(int row, const ParseTableRow* table, void* record, int count) {
    switch (tokenStoreKind(row, table)) {
        case STORE_EARRAY:
            eaiSetSize(reinterpret_cast<int**>(fieldOf(row, table, record)), count);
            break;
        case STORE_PTR_EARRAY:
            eaSetSize(pointerArray(row, table, record), count);
            break;
        default:
            break;
    }
}

void tokenStoreSetPointerArraySize(int row, const ParseTableRow* table, void* record, int count) {
    if (tokenStoreKind(row, table) != STORE_PTR_EARRAY) return;
    void*** array = pointerArray(row, table, record);
    if (count < 0) count = 0;
    if (!*array) {
        eaCreateWithCapacity(array, count);
        return;
    }
    // Cuts but does not extend: an array of 5 becomes 3 for count 3 and stays at 5 for count 9.
    // The pointers cut off are not freed, so their targets must be dealt with before this call.
    if (count < eaSize(array)) eaSetSize(array, count);
}

// Pointer arrays are copied shallowly, so afterwards both records refer to the same targets until
// the caller replaces dest's elements.
void tokenStoreCopyArray(int row, const ParseTableRow* table, void* dest, const void* src,
                         StructAllocator allocator, void* context) {
    switch (tokenStoreKind(row, table)) {
        case STORE_EARRAY:
            eaiCompress(reinterpret_cast<int**>(fieldOf(row, table, dest)),
                        reinterpret_cast<int**>(fieldOf(row, table, src)), allocator, context);
            break;
        case STORE_PTR_EARRAY:
            eaCompress(pointerArray(row, table, dest), pointerArray(row, table, src), allocator,
                       context);
            break;
        default:
            break;
    }
}

void tokenStoreFreeArray(int row, const ParseTableRow* table, void* record) {
    switch (tokenStoreKind(row, table)) {
        case STORE_EARRAY:
            // Value and pointer arrays have different headers, so each kind must be destroyed by
            // its own call.
            eaiDestroy(reinterpret_cast<int**>(fieldOf(row, table, record)));
            break;
        case STORE_PTR_EARRAY:
            eaDestroy(pointerArray(row, table, record));
            break;
        default:
            break;
    }
}

void tokenStoreMakeArrayPrivate(int row, const ParseTableRow* table, void* record) {
    StorageKind kind = tokenStoreKind(row, table);
    if (kind != STORE_EARRAY && kind != STORE_PTR_EARRAY) return;
    void*** array = pointerArray(row, table, record);
    // Only the base address is tested, so reading a value array's field as a pointer array does no
    // harm here. An array outside shared memory is already private and stays as it is.
    if (!*array || !sharedMemoryIsAddress(*array)) return;
    if (kind == STORE_EARRAY) {
        int* shared = *reinterpret_cast<int**>(array);
        int* copy = nullptr;
        eaiCopy(&copy, &shared);
        *reinterpret_cast<int**>(array) = copy;
    } else {
        // The copy starts from null so that a new array is made, and the shared one is neither
        // changed nor freed. Only the slots become private: the pointers still lead to the same
        // targets.
        void** shared = *array;
        void** copy = nullptr;
        eaCopy(&copy, &shared);
        *array = copy;
    }
}

bool tokenStoreSetRef(int row, const ParseTableRow* table, void* record, int index,
                      const char* name) {
    void** slot = refSlot(row, table, record, index, true);
    if (!slot) return false;
    // The old reference is released while the slot still holds it, and the slot is cleared before
    // the name is tried. When the name fails, an appended element still remains in the array.
    refClearHandle(slot);
    *slot = nullptr;
    return refSetHandleFromText(dictionaryOf(row, table), name, slot);
}

void tokenStoreClearRef(int row, const ParseTableRow* table, void* record, int index) {
    if (void** slot = pointerSlot(row, table, record, index, false)) {
        refClearHandle(slot);
        *slot = nullptr;
    }
}

void tokenStoreCopyRef(int row, const ParseTableRow* table, void* dest, const void* src,
                       int index) {
    // dest's element exists afterwards also when src's holds nothing, so that an array copied
    // element by element keeps every element's place.
    void** to = refSlot(row, table, dest, index, true);
    if (!to) return;
    refClearHandle(to);
    *to = nullptr;
    // Looked up after dest's slot was made and cleared, so dest and src must not be the same
    // element, or its reference would be gone before it is copied.
    void** from = pointerSlot(row, table, src, index, false);
    if (from && refHandleIsSet(from)) refCopyHandle(to, from);
}

bool tokenStoreGetRefString(int row, const ParseTableRow* table, const void* record, int index,
                            char* buffer, int size) {
    if (buffer && size > 0) buffer[0] = '\0';
    void** slot = pointerSlot(row, table, record, index, false);
    if (!slot || !buffer || size <= 0) return false;
    char* text = nullptr;
    bool ok = refHandleToText(&text, slot);
    // A size of 5 and the name "Goblin" give "Gobl" and the terminator. Cutting the name still
    // counts as success.
    if (ok && text) {
        size_t n = std::strlen(text);
        if (n > size_t(size - 1)) n = size_t(size - 1);
        std::memcpy(buffer, text, n);
        buffer[n] = '\0';
    }
    // The text is built for this call and released on success and failure alike.
    estrDestroy(&text);
    return ok;
}
