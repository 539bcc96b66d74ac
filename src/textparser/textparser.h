// The token-type table: per token type, the storage kinds it allows, its names in schemas and
// its operations; the three element walkers every structure-level operation dispatches through;
// row counts and type names of parse tables.
//
// Who fills which slots of the table (an empty slot does nothing and gives its neutral result:
// parse, compare and memsize 0, writebin and readbin true, tostring and fromstring false):
//   fieldmeaning: every type (tokentable.cpp).
//   numbers, booleans, flags, angles, colours, TIMESTAMP, LINENUM (tpnumeric.cpp), and strings,
//     file names, CURRENTFILE, FIXEDCHAR, RAW, POINTER, USEDFIELD, STASHTABLE and the types
//     that store nothing (tptext.cpp): every slot of the type's row in the operation matrix.
//     Their text forms go through the value readers and writers (parserread.h, parserwrite.h).
//   LINK, REFERENCE, FUNCTIONCALL, UNPARSED (tplink.cpp): every slot of their rows; links go
//     through the link paths of parserlink.h, references through the field storage accessors
//     of tokenstore.h, function-call trees through structops.h.
//   EMBEDDEDSTRUCT (tpstruct.cpp): its handlers delegate to the structure-level operations of
//     the nested table (structops.h, the text reader and writer, the bin-file record reader and
//     writer of parserbin.h, the struct differences of structnet.h). The
//     growing-array walker hands it, FUNCTIONCALL and UNPARSED whole fields where they read or
//     write their elements themselves (and FUNCTIONCALL and UNPARSED their packet forms).
// The walkers (tokenwalk.cpp) implement every operation but fieldmeaning and preread for all
// three storage families, so the structure-level code never looks at element indices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/tpsupport.h"
#include "file/parsetable.h"

struct FileWrapper;
struct Packet;
struct SimpleBuf;
struct StaticDefine;
struct Tokenizer;

// allocator(context, size): fresh memory for deep copies made into one block (shared memory,
// compacted copies). Same shape as the growable-array and hash-table block allocators.
using StructAllocator = void* (*)(void* context, size_t size);

// A receive-id slot: the id of the packet that last set a field, or, for nested records and
// arrays, a pointer to the nested slots. Pointer-sized so that it can hold either.
using ParseRecvSlot = uintptr_t;

// Called by the text reader for a keyword no row matches; it consumes or skips the token and
// answers 0 to stop reading the record.
using ParserUnknownTokenFn = int (*)(Tokenizer* tokenizer, const char* token, void* rec);

// ---- Operation signatures (table and row index first; elem is the element index) ----

// What the row's param (which 0) or subtable (which 1) holds: a FieldMeaning.
using TokenFieldMeaningFn = int (*)(const ParseTableRow* table, int row, int which);
using TokenSetDefaultFn = void (*)(const ParseTableRow* table, int row, void* rec, int elem);
using TokenDestroyFn = void (*)(const ParseTableRow* table, int row, void* rec, int elem);
// Fills an automatic field before a record is read from text.
using TokenPreReadFn = void (*)(const ParseTableRow* table, int row, void* rec,
                                Tokenizer* tokenizer);
// Reads the value after the keyword; non-zero ends the record being read.
using TokenParseFn = int (*)(Tokenizer* tokenizer, const ParseTableRow* table, int row, void* rec,
                             int elem, ParserUnknownTokenFn callback);
using TokenWriteTextFn = void (*)(FileWrapper* out, const ParseTableRow* table, int row,
                                  const void* rec, int elem, int showName, int indent,
                                  uint32_t includeMask, uint32_t excludeMask);
// The binary forms add the bytes they wrote or read to *bytes.
using TokenWriteBinFn = bool (*)(SimpleBuf* out, const ParseTableRow* table, int row,
                                 const void* rec, int elem, int* bytes, uint32_t includeMask,
                                 uint32_t excludeMask);
using TokenReadBinFn = bool (*)(SimpleBuf* in, const ParseTableRow* table, int row, void* rec,
                                int elem, int* bytes);
using TokenSendDiffFn = void (*)(Packet* pkt, const ParseTableRow* table, int row,
                                 const void* oldRec, const void* newRec, int elem, bool absolute,
                                 bool sendAll, bool allowDelta, uint32_t includeMask,
                                 uint32_t excludeMask);
// rec null: the value is read and dropped; slot null: no packet-age check.
using TokenRecvDiffFn = void (*)(Packet* pkt, const ParseTableRow* table, int row, void* rec,
                                 int elem, bool absolute, ParseRecvSlot* slot);
using TokenFreeRecvIdsFn = void (*)(const ParseTableRow* table, int row, ParseRecvSlot* slot);
using TokenCompareFn = int (*)(const ParseTableRow* table, int row, const void* a, const void* b,
                               int elem);
// Heap bytes the element owns (not its bytes in the record).
using TokenMemSizeFn = size_t (*)(const ParseTableRow* table, int row, const void* rec, int elem);
// Gives the row its offset at *offset, aligned as its storage needs, and advances *offset.
using TokenLayoutFn = void (*)(ParseTableRow* table, int row, uint32_t* offset);
// Deep copy from the allocator; dest's old pointers are dropped, not freed.
using TokenCopyAllocFn = void (*)(const ParseTableRow* table, int row, void* dest, const void* src,
                                  int elem, StructAllocator allocator, void* context);
// Deep copy; dest's old owned memory is freed first.
using TokenCopyFn = void (*)(const ParseTableRow* table, int row, void* dest, const void* src,
                             int elem, StructAllocator allocator, void* context,
                             uint32_t includeMask, uint32_t excludeMask);
using TokenByteSwapFn = void (*)(const ParseTableRow* table, int row, void* rec, int elem);

// The element operations shared by the token types and the walkers.
struct TokenOps {
    TokenSetDefaultFn setdefault = nullptr;
    TokenDestroyFn destroy = nullptr;
    TokenParseFn parse = nullptr;
    TokenWriteTextFn writetext = nullptr;
    TokenWriteBinFn writebin = nullptr;
    TokenReadBinFn readbin = nullptr;
    TokenSendDiffFn senddiff = nullptr;
    TokenRecvDiffFn recvdiff = nullptr;
    TokenFreeRecvIdsFn freerecvids = nullptr;
    TokenToStringFn tostring = nullptr;
    TokenFromStringFn fromstring = nullptr;
    TokenCompareFn compare = nullptr;
    TokenMemSizeFn memsize = nullptr;
    TokenLayoutFn layout = nullptr;
    TokenCopyAllocFn copyalloc = nullptr;
    TokenCopyFn copy = nullptr;
    TokenByteSwapFn byteswap = nullptr;
};

inline constexpr int kStorageKindCount = 6;

struct TokenTypeInfo {
    int type = 0;          // equal to its index in the table
    uint32_t storage = 0;  // mask of StorageKind bits the type allows
    const char* names[kStorageKindCount] =
        {};  // per storage kind in mask-bit order; null: not allowed
    TokenFieldMeaningFn fieldmeaning = nullptr;
    TokenPreReadFn preread = nullptr;
    TokenOps ops = {};
};

// The entry of a token type, null outside 0..32.
const TokenTypeInfo* tokenTypeInfo(int type);
// The entry of the row's token type; an unknown type answers the IGNORE entry.
const TokenTypeInfo& tokenTypeOfRow(const ParseTableRow& row);
// The walker the row's storage flags choose (growing array, fixed array, single).
const TokenOps& tokenWalker(uint32_t type);
const TokenOps& tokenWalkerOfFamily(TokenHandlerFamily family);

// Mask bit of the storage kind (STORE_SINGLE ... STORE_PTR_EARRAY) and its index 0..5.
int storageKindIndex(StorageKind kind);

// fieldmeaning of the row's type; FIELD_NONE for a type without one and for which other than
// 0 and 1.
int tokenFieldMeaning(const ParseTableRow* table, int row, int which);
// The row's static-define list, when its subtable holds one; else null.
const StaticDefine* tokenDefineList(const ParseTableRow* table, int row);

// ---- Field access by keyword (editors of player-made content) ----

// For every row named name (without regard to case): FIXEDSTRING rows store text (a growing
// array appends it); INT rows take the value defines maps text to when it is not negative,
// else text as a decimal integer; F32 rows text as a decimal float; OPTIONALSTRUCT and STRUCT
// rows store text itself as the pointer of element 0. Other rows are left alone.
void ParserSetFieldByName(const ParseTableRow* table, const char* name, const char* text, void* rec,
                          const StaticDefine* defines);
// The first row named name: a FIXEDSTRING row's text (not for growing arrays); an INT row's
// define name or decimal value; an F32 row's shortest decimal form; an EMBEDDEDSTRUCT row's
// record. Numbers are formatted into one buffer that the next call overwrites. Null otherwise.
const void* ParserGetFieldByName(const char* name, const ParseTableRow* table, const void* rec,
                                 const StaticDefine* defines);

// ---- Parse tables as a whole ----

// The rows before the terminator. Counted once per table address, then answered from a cache
// (one thread at a time).
int ParserTableRowCount(const ParseTableRow* table);
// Drops a table's cached count; builders of tables at reusable addresses call it.
void ParserTableForgetRowCount(const ParseTableRow* table);

// The row's type name for its storage kind, and in *typeWord the type word without the storage
// flags that this name expresses. Without a name for that kind: the base name, flags kept.
// Null for a token type outside the table.
const char* TokenTypeName(const ParseTableRow* table, int row, uint32_t* typeWord);
// Token type plus the storage flags of the name's kind, for any name of any storage kind
// (compared without regard to case); false when no type has that name.
bool ParserTypeFromName(const char* name, uint32_t* typeWord);

// ---- The hooks the parser installs into the modules below it ----

// Registry text conversion, byte-order swapping, struct-history freeing and the command tables'
// text-block records. Idempotent.
void parserInstallHooks();
