// Binary cache files ("bin files"): one record image of a parse table behind a fixed header and
// the list of text files it was made from, the table-level binary writer and reader every
// nested record goes through, and the checksum of a table's layout.
//
// A bin file, all integers little-endian except the layout checksum:
//   "QuillanS" (8 bytes), the checksum (the Adler-32 digest, high byte first), "Parse6" as a
//   Pascal string, "Files1" as a Pascal string, the section size S, the count N and N entries
//   (a Pascal path and a u32 time), then the record: its data length D and D bytes of fields in
//   row order, each in its token type's binary form. The file ends with the record.
// The fields carry no type tags: a reader whose table differs from the writer's reads garbage
// or fails on the length checks; the checksum exists to detect that.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/arrayold.h"
#include "textparser/textparser.h"

struct DefineContext;
struct SimpleBuf;

inline constexpr char kBinFileMagic[] = "QuillanS";  // written without its terminator
inline constexpr size_t kBinFileMagicSize = 8;
inline constexpr char kBinFileVersion[] = "Parse6";
inline constexpr char kBinFileListSection[] = "Files1";
inline constexpr size_t kBinSectionNameSize = 20;  // section names up to 19 characters

// One source file of a bin file: a path relative to the data folder with forward slashes and
// the file layer's time stamp. The file lists of the tokenizer and the folder cache.
using BinFileEntry = FileListEntry;

// ---- Header and source-file section ----

// A write buffer (make-writable set) holding the magic, the checksum and "Parse6"; null with
// "SerializeWriteOpen: failed to open %s\n" or "... failed writing build to file\n".
SimpleBuf* SerializeWriteOpen(const char* path, uint32_t checksum);
// A read buffer positioned after the version text, or null (the buffer is closed). Requires the
// magic and "Parse6" and, unless trustLayout, the stored checksum equal to checksum.
SimpleBuf* SerializeReadOpen(const char* path, uint32_t checksum, bool trustLayout);
// Puts value at offset of a write buffer and returns the position to the end of the data.
void SerializePatchHeader(SimpleBuf* buffer, size_t offset, uint32_t value);
// A section's name (into name, size bytes) and its size word; false when either is missing
// (the size: "SerializeReadHeader: failed reading size\n" on the console).
bool SerializeReadHeader(SimpleBuf* buffer, char* name, size_t size, uint32_t* sectionSize);

// The "Files1" section: name, size (patched once known), count and entries. True.
bool ParserWriteFileList(SimpleBuf* buffer, FileList* list);
// Reads the "Files1" section into *list (created when absent), or skips it when list is null.
// True only when the name is "Files1", the size positive, and the count and all its entries
// took exactly the section's size.
bool ParserReadFileList(FileList* list, SimpleBuf* buffer);
// callback(path, time) for every entry.
void BinFileListForEach(FileList* list, void (*callback)(const char* path, int32_t time));
// Whether a bin file's list names exactly the files found on disk, with the same times; in
// verbose output "%s in bin file no longer exists on disk\n" or "%s in bin file has different
// date than one on disk\n" for the first that does not. The world model's object library keeps
// the list found on disk and hands it in.
bool binFileListMatchesDisk(FileList* fromBin, FileList* onDisk);

// ---- Records ----

// The record's image: a length word, then every row that is not REDUNDANTNAME and passes the
// masks (a non-zero include mask must share a bit with the row's type word, a non-zero exclude
// mask none) through its walker's writebin. Adds 4 + D to *bytes. False when a writebin failed.
bool ParserWriteBinaryTable(SimpleBuf* buffer, const ParseTableRow* table, const void* rec,
                            int* bytes, uint32_t includeMask, uint32_t excludeMask);
// The reverse into rec (initialised by the caller), every non-REDUNDANTNAME row's readbin. A
// failed readbin reports "ParserReadBinaryTable: unexpected end of file\n", a length that does
// not match the bytes the rows took "ParserReadBinaryTable: datasum length not correct\n"; both
// fail. Whatever was read stays in rec for the caller to clear.
bool ParserReadBinaryTable(SimpleBuf* buffer, const ParseTableRow* table, void* rec, int* bytes);

// A whole bin file: checksum of the table (and context), header, the source-file section and
// the record written with the exclude mask. A failed step reports "ParserWriteBinaryFile: could
// not write to %s\n" and the remaining steps still run; false then.
bool ParserWriteBinaryFile(const DefineContext* context, const char* path,
                           const ParseTableRow* table, const void* rec, FileList* files,
                           uint32_t excludeMask);
// Reads a bin file into rec: from the open buffer, or (buffer null) from path opened trusting
// the layout. The source-file section goes into *files, or is skipped when files is null. The
// record must end exactly at the end of the file ("ParserReadBinaryFile: unexpected end of
// file\n"). The buffer is always closed.
bool ParserReadBinaryFile(const DefineContext* context, SimpleBuf* buffer, const char* path,
                          const ParseTableRow* table, void* rec, FileList* files);

// The base editor's layout record through the table its owner registers (null until then, and
// the two calls below fail): the record image alone, read from memory or appended to an EString.
void parserBinSetBaseLayoutTable(const ParseTableRow* table);
bool ParserReadBinaryFromMemory(const void* bytes, size_t size, void* rec);
bool ParserWriteBinaryToMemory(char** string, const void* rec);

// ---- Layout checksum ----

// Feeds the calling thread's running Adler-32 (cryptAdler32Update) with the table's layout:
// for every row but REDUNDANTNAME ones its name, its type word, the param that its field meaning
// makes part of the layout, its nested table (unless that table encloses it) and its
// static-define list.
void ParserTableCrc(const ParseTableRow* table);
// The layout checksum of a table and a define context (fed after the table): the value whose
// little-endian bytes are the Adler-32 digest high byte first. Bin files and shared-memory
// copies of data sets carry it.
uint32_t ParserTableChecksum(const DefineContext* context, const ParseTableRow* table);
