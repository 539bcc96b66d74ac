// Pieces of the text parser that this library holds for it: how a parse-table row stores its
// field, emptying string fields, struct-history entries and two script-variable routines.
#pragma once

#include <cstdint>

#include "file/parsetable.h"

// How a field is stored, from the option bits of its row's type word.
// The values are the bits of a token type's storage mask.
enum StorageKind : int {
    STORE_SINGLE = 1,       // a value in the record
    STORE_FIXED = 2,        // param values in the record
    STORE_EARRAY = 4,       // a growable array of values
    STORE_PTR_SINGLE = 8,   // a pointer (a string field: a heap or cached text)
    STORE_PTR_FIXED = 16,   // param pointers in the record (no token type allows it)
    STORE_PTR_EARRAY = 32,  // a growable array of pointers
};

// FIXED_ARRAY wins over EARRAY; INDIRECT multiplies by 8. Every field access asks it, so it is
// inline.
inline StorageKind tokenStoreGetStorageKind(uint32_t type) {
    int kind = (type & FIXED_ARRAY) ? STORE_FIXED : (type & EARRAY) ? STORE_EARRAY : STORE_SINGLE;
    if (type & INDIRECT) kind *= 8;
    return StorageKind(kind);
}
// Empties a string field: a character array gets a 0 first character; a pointer (or element
// index of a pointer array) becomes null after its text is freed, unless it is a POOL_STRING.
void tokenStoreFreeString(int row, const ParseTableRow* table, void* record, int index);
// The same without freeing anything: the caller keeps the old text.
void tokenStoreClearString(int row, const ParseTableRow* table, void* record, int index);

// One struct-history entry, zeroed at creation.
struct ShEntry {
    void* sampleData;                 // owned by the entry; null until the first sample
    intptr_t samplerWords[2];         // kept by the sampler
    const ParseTableRow* parseTable;  // describes the sampled struct
    uint8_t flags;                    // kept by the sampler
    const char* name;                 // the string cache's copy, never freed
};

ShEntry* shEntryCreate(const ParseTableRow* table, const char* name);
// Frees what the sample data owns through the text parser's hook, then the entry.
void shEntryDestroy(ShEntry* entry);
// Frees the sample data by the parse table and nulls the entry's pointer. Until the text parser
// installs it, destroying an entry frees only the entry.
using ShFreeSampleDataFn = void (*)(const ParseTableRow* table, ShEntry* entry);
void shSetFreeSampleData(ShFreeSampleDataFn fn);

// The leading field of the text parser's script-variable record: its tokens, the name first.
struct ScriptVar {
    char** tokens;  // a growable array (core/earray.h)
};
const char* scriptVarName(const ScriptVar* variable);  // null with no tokens
// One step of the variable picker: (state ror 1) ^ ((state rol 1) | state), modulo n.
// n = 0 answers 0.
unsigned scriptVarRandom(unsigned state, unsigned n);
