// Field storage access: the one place that turns (table, row, record, element index) into an
// address under the six storage kinds, grows growing arrays on stores, allocates nested records
// and owns the rules for storing text. Token-type handlers never compute addresses themselves.
//
// Arguments are (row, table, record, index) throughout. Index errors are reported and change
// nothing; they do not set the parse error flag.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/tpsupport.h"
#include "textparser/textparser.h"

// The address of the row's storage in the record (the field itself, whatever its kind).
inline void* tokenStoreField(int row, const ParseTableRow* table, const void* record) {
    return const_cast<char*>(static_cast<const char*>(record)) + table[row].offset;
}
inline StorageKind tokenStoreKind(int row, const ParseTableRow* table) {
    return tokenStoreGetStorageKind(table[row].type);
}

// param for fixed arrays, the array's size for growing arrays (0 when absent), else 1.
int tokenStoreCount(int row, const ParseTableRow* table, const void* record);

// ---- Typed values ----
// Single, fixed and growing storage for 32-bit integers and floats; single and fixed for the
// others. A fixed-array index outside 0..param-1 reports "extra integer parameter" ("extra float
// parameter" for floats), stores nothing and reads 0. A growing-array store at an index below 0
// or at or past the size appends (creating the array); a read past the size reports and gives
// 0. Other storage kinds store nothing and read 0.
void tokenStoreSetInt(int row, const ParseTableRow* table, void* record, int index, int value);
int tokenStoreGetInt(int row, const ParseTableRow* table, const void* record, int index);
void tokenStoreSetFloat(int row, const ParseTableRow* table, void* record, int index, float value);
float tokenStoreGetFloat(int row, const ParseTableRow* table, const void* record, int index);
void tokenStoreSetInt64(int row, const ParseTableRow* table, void* record, int index,
                        int64_t value);
int64_t tokenStoreGetInt64(int row, const ParseTableRow* table, const void* record, int index);
void tokenStoreSetInt16(int row, const ParseTableRow* table, void* record, int index,
                        int16_t value);
int16_t tokenStoreGetInt16(int row, const ParseTableRow* table, const void* record, int index);
void tokenStoreSetU8(int row, const ParseTableRow* table, void* record, int index, uint8_t value);
uint8_t tokenStoreGetU8(int row, const ParseTableRow* table, const void* record, int index);

// ---- Text ----

// In place (STORE_SINGLE, a buffer of param bytes): a text of param characters or more reports
// "Parser: string parameter is too long ..." and sets the parse error flag, and the buffer gets
// the first param - 1 characters; null stores "". Pointer (STORE_PTR_SINGLE): null or "" stores
// none; otherwise a copy from the allocator, else the string cache's copy for POOL_STRING, else
// a heap copy; the old text is freed unless pooled. Pointer array (STORE_PTR_EARRAY): every text
// is stored, "" too; an index below 0 or past the size appends. Answers the stored text.
const char* tokenStoreSetString(int row, const ParseTableRow* table, void* record, int index,
                                const char* text, StructAllocator allocator, void* context);
// The stored text; null when absent or outside a growing array.
const char* tokenStoreGetString(int row, const ParseTableRow* table, const void* record, int index);
// Length + 1 of a pointer text, 0 when absent; past a growing array "internal textparser error".
size_t tokenStoreStringSize(int row, const ParseTableRow* table, const void* record, int index);
// Replaces the heap text of *field with a copy of text, reallocating the old block; null frees.
void strSetAlloc(char** field, const char* text);

// ---- Records and pointers ----

// Single and fixed storage: the field's address; STORE_PTR_SINGLE: the pointer;
// STORE_PTR_EARRAY: the index-th pointer (null past the size); else null.
void* tokenStoreGetElement(int row, const ParseTableRow* table, const void* record, int index);
// Single: the field's address; pointer: its pointer; pointer array: the index-th pointer
// ("internal textparser error" past the size); else null.
void* tokenStoreGetStruct(int row, const ParseTableRow* table, const void* record, int index);
// Single: the field itself. Otherwise size bytes from the allocator or zeroed heap, stored in
// the pointer field or the pointer array at index (below 0 or past the size: appended).
void* tokenStoreNewStruct(int row, const ParseTableRow* table, void* record, int index, size_t size,
                          StructAllocator allocator, void* context);
// Stores pointer into a pointer field or a pointer array (appending as above).
void tokenStoreSetPointer(int row, const ParseTableRow* table, void* record, int index,
                          void* pointer);
// Frees what the pointer field or pointer element refers to and clears it (the array keeps its
// size).
void tokenStoreFreeElement(int row, const ParseTableRow* table, void* record, int index);
// Removes element index of a growing array, moving the later ones down (nothing is freed).
void tokenStoreRemoveElement(int row, const ParseTableRow* table, void* record, int index);

// ---- Growing arrays as a whole ----

// The array's own bytes (header and slots) for growing storage, 0 otherwise or when absent.
size_t tokenStoreArrayMemSize(int row, const ParseTableRow* table, const void* record);
// An absent growing array (values or pointers) is created with room for count elements; a
// present one is left as it is.
void tokenStoreReserveArray(int row, const ParseTableRow* table, void* record, int count);
// Integer, float and pointer arrays take count elements (new ones zeroed).
void tokenStoreSetArraySize(int row, const ParseTableRow* table, void* record, int count);
// A pointer array is cut to count (never below 0); an absent one is created with that capacity.
void tokenStoreSetPointerArraySize(int row, const ParseTableRow* table, void* record, int count);
// dest's array becomes a copy of src's (values, or the pointers only) from the allocator, or
// from the heap without one. dest's old array is dropped, not freed.
void tokenStoreCopyArray(int row, const ParseTableRow* table, void* dest, const void* src,
                         StructAllocator allocator, void* context);
// Frees the array itself (not what its pointers refer to) and clears the field.
void tokenStoreFreeArray(int row, const ParseTableRow* table, void* record);
// An array lying in a shared-memory block is replaced by a private copy, so it can be changed.
void tokenStoreMakeArrayPrivate(int row, const ParseTableRow* table, void* record);

// ---- References (REFERENCE rows; subtable names the dictionary) ----

// Sets element index from a name through the row's dictionary, releasing the old reference
// first; a growing array is extended when index is past its size. False when not set.
bool tokenStoreSetRef(int row, const ParseTableRow* table, void* record, int index,
                      const char* name);
// Releases the element's reference and clears it.
void tokenStoreClearRef(int row, const ParseTableRow* table, void* record, int index);
// Releases dest's element, then copies src's when src holds a valid reference. A growing array's
// element past dest's size is appended, empty when src's holds none.
void tokenStoreCopyRef(int row, const ParseTableRow* table, void* dest, const void* src, int index);
// The referenced name cut to size - 1 characters; false and "" when there is none.
bool tokenStoreGetRefString(int row, const ParseTableRow* table, const void* record, int index,
                            char* buffer, int size);
