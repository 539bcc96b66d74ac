// String tables: append-only storage of many small texts in blocks, optionally numbered in
// insertion order, with a packed copy and a serial form; and the plain ASCII string routines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/stashtable.h"

struct StringTable;
struct SimpleBuf;

// Mode bits.
inline constexpr int kStrTableIndexed = 1;
inline constexpr int kStrTableWide = 2;      // texts of char16_t
inline constexpr int kStrTableReadOnly = 4;  // a packed copy in shared memory

inline constexpr uint32_t kStrTableFirstBlockBytes = 128;
// Blocks double up to this size; a longer text gets a block of its own size.
inline constexpr uint32_t kStrTableMaxBlockBytes = 131072;

StringTable* strTableCreate(int mode);
// Sets the mode bits only while the table holds no text: 1, else 0.
int strTableSetMode(StringTable* table, int mode);
int strTableGetMode(const StringTable* table);
void strTableSetReadOnly(StringTable* table);

// The stored copy, which never moves; null when the text's width does not match the table's
// mode, for a null text, or when memory runs out.
const char* strTableAdd(StringTable* table, const char* text);
const char16_t* strTableAdd(StringTable* table, const char16_t* text);
// Adds as strTableAdd; the copy's index, or -1 when the table is not indexed (the text is
// stored all the same) or the text cannot be stored.
int strTableAddIndexed(StringTable* table, const char* text);
int strTableAddIndexed(StringTable* table, const char16_t* text);
// Null outside [0, count) or for a table that is not indexed. Wide texts come back as their
// bytes: cast to const char16_t*.
const char* strTableGetString(const StringTable* table, int index);
int strTableCount(const StringTable* table);
// fn(text) for each indexed text in order until fn answers 0 (a read-only table passes null).
void strTableForEach(const StringTable* table, int (*fn)(const char* text));
// Every block emptied for reuse and the index dropped.
void strTableClear(StringTable* table);
void strTableDestroy(StringTable* table);

size_t strTableGetMemoryUsage(const StringTable* table);
size_t strTableGetUsedBytes(const StringTable* table);
// Record, one block record, the index and every indexed text.
size_t strTableGetPackedSize(const StringTable* table);
// The packed copy of an indexed table, built in the caller's block of at least the packed size
// (zeroed first); null otherwise. It stays usable: growth goes to new heap blocks, and
// strTableDestroy frees only those.
StringTable* strTableCopyToBlock(size_t bytes, void* block, const StringTable* source);
// Whether bytes at image hold a read-only packed copy, as strTableCopyToBlock made it and
// strTableSetReadOnly marked it, that can be read in place: its record, block and index where
// the layout puts them inside the bytes, and its texts back to back in index order, each ending
// with its terminator inside the block. Such copies are placed where other clients write.
bool strTableCheckPacked(const void* image, size_t bytes);
// Each indexed text to its index, in a table of string keys that are not copied and compare
// without regard to case; null for a table that is not indexed.
StashTable strTableMakeIndexTable(const StringTable* table);

// Serial form: u32 count, u32 bytes of text (terminators included), then the texts in index
// order, each with its zero byte; both numbers little-endian.
size_t strTableWrite(SimpleBuf* buffer, const StringTable* table);  // bytes written
// A new indexed table, or null for data that is short, holds too few or too many bytes.
StringTable* strTableRead(SimpleBuf* buffer);
// One little-endian 32-bit value at the position; the byte count moved (a short read takes
// what is left).
size_t serWriteU32(SimpleBuf* buffer, uint32_t value);
size_t serReadU32(SimpleBuf* buffer, uint32_t* value);
void strTableDumpTracking();

// ---- ASCII routines: only A-Z and a-z are folded; other bytes compare as they are ----

// The difference of the first differing folded characters (first minus second), 0 when equal.
int asciiStricmp(const char* a, const char* b);
int asciiStrnicmp(const char* a, const char* b, size_t n);
void asciiStrupr(char* text);
// As asciiStricmp with every '_' of either text skipped.
int strCmpIgnoreUnderscore(const char* a, const char* b);
// A copy without '_' in a buffer of the calling thread that the next call overwrites.
inline constexpr size_t kStripUnderscoresBufferSize = 1024;
const char* strStripUnderscores(const char* text);
// Appends to a text held in a buffer of kStrCatLimitedBufferSize bytes, cutting the result at
// kStrCatLimitedMaxLength characters; the new length.
inline constexpr size_t kStrCatLimitedBufferSize = 287;
inline constexpr size_t kStrCatLimitedMaxLength = 286;
size_t strCatLimited(char* buffer, const char* text);
// Blanks (' ' only), one optional sign, decimal digits up to the first other character; the
// value wraps instead of being checked.
int strToIntSimple(const char* text);
int64_t strToInt64Simple(const char* text);
// [-]digits[.digits] converted directly; anything else, or a non-zero exponent after 'e', by
// the C library.
float strToFloatFast(const char* text);
