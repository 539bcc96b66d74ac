// Loading data sets: one root record filled from its bin file or from the text files of a
// folder, optionally published in a named shared-memory block that every client on the machine
// attaches to, and the developers' reload of one changed text file into a loaded set.
//
// A load names either a bin file or text files, never both as sources: with a bin name the set
// comes from "bin/" (or "server/bin/") alone, and a missing or refused bin leaves it empty and
// the load false; the text files are not read and the bin is not rebuilt.
//
// Loads run on the main thread one at a time: their state (the endings, whether a file was
// found, whether the load is good, the source-file list the tokenizer fills) is process-wide
// for the length of one load, so loads do not nest.
#pragma once

#include <cstddef>
#include <cstdint>

#include "textparser/textparser.h"

struct DefineContext;
struct SharedMemoryHandle;

// Load flags.
inline constexpr int PARSER_SERVERBIN = 0x4;        // the bin lies under "server/bin/"
inline constexpr int PARSER_NOSHAREDMEMORY = 0x8;   // ParserLoadFilesShared loads privately
inline constexpr int PARSER_NOVARIANTS = 0x10;      // only the named file, no "v_"/"d_" files
inline constexpr int PARSER_KEEPPRIVATECOPY = 0x20;  // published sets keep the private copy
inline constexpr int PARSER_OPTIONALFILES = 0x40;   // succeed even when no file was found
inline constexpr int PARSER_QUIET = 0x80;           // a missing or empty file is no failure

inline constexpr int kParserLoadEndingsMax = 15;
inline constexpr char kParserBinFolder[] = "bin/";
inline constexpr char kParserServerBinFolder[] = "server/bin/";
// Most callers name a set's shared block with this from the set's name ("DEFS_%s").
inline constexpr char kParserSharedNameFormat[] = "DEFS_%s";

// Runs on a set once it is loaded (after the text files, or after every load for post-load
// steps); false fails the load.
using ParserLoadCallback = bool (*)(const ParseTableRow* table, void* root);
// Runs last on a set; inSharedMemory tells whether the root now points into a shared block.
// false fails the load.
using ParserSharedCallback = bool (*)(const ParseTableRow* table, void* root, bool inSharedMemory);

// Fills root (initialised by the caller) with the table's records.
//   folders: a game folder whose files below it, in every data folder and archive, are parsed;
//     files whose folder path holds "/_" or whose name starts with '_' are passed over. Null:
//     names is the one file to parse, with its "v_" and "d_" variants beside it when they exist
//     (unless PARSER_NOVARIANTS).
//   names: with folders, file-name endings separated by ';' (at most 15; one between double
//     quotes may hold a ';'), compared without regard to case; none parses every file.
//   binName: the set's bin file under "bin/" (PARSER_SERVERBIN: "server/bin/"), the only source
//     when given (see above). In "-createbins" mode such a load clears root and fails at once.
//   defines: the define context of every tokenizer of the load, also part of the checksum.
//   textLoaded: set to 1 for a text load, 0 when a bin name was given.
//   completion: called after the text files are parsed (never after a bin load).
// True when every file parsed without error, the callback agreed and a file was found (or
// PARSER_OPTIONALFILES). Files that fail still add what they hold to root.
bool ParserLoadFiles(const char* folders, const char* names, const char* binName, int flags,
                     const ParseTableRow* table, void* root, const DefineContext* defines,
                     int* textLoaded, ParserLoadCallback completion);

// ParserLoadFiles through the shared block sharedName (rootSize bytes of root): a block another
// client published with the same layout checksum is taken as it is (root gets its root bytes;
// no file is read and no callback runs); a block of another layout prints "WARNING: Detected
// data in shared memory (%s) from a different version.  Restarting the game/mapserver/tools
// should fix this.", turns shared memory off for the process and fails. Otherwise the set is
// loaded, postLoad runs, and the first client copies it into the block, runs fixup there under
// the shared heap's lock and publishes it, even after a failed load. Without a bin name, with
// PARSER_NOSHAREDMEMORY or while shared memory is unavailable the set loads privately and fixup
// runs with inSharedMemory false. The result is the AND of the load and the callbacks.
bool ParserLoadFilesShared(const char* binName, void* root, const char* sharedName,
                           const char* folders, const char* names, int flags,
                           const ParseTableRow* table, size_t rootSize,
                           const DefineContext* defines, ParserLoadCallback completion,
                           ParserLoadCallback postLoad, ParserSharedCallback fixup);

// Empties a loaded root, also one attached from shared memory (whose blocks this process then
// releases instead of freeing anything in them), and zeroes its size bytes.
void StructClearAndZero(const ParseTableRow* table, void* root, size_t size);

// Parses the text file at path alone and merges its records into the loaded root: for every
// growing array of records (whose table has a CURRENTFILE row) the records that came from that
// file are updated in place by name (their addresses stay), new names are added and the records
// no longer in the file are taken out. True when the file parsed and was merged.
bool ParserReloadFile(const char* path, const ParseTableRow* table, void* root, size_t rootSize,
                      ParserLoadCallback completion);

// "-createbins": every load that names a bin leaves its set empty and fails.
void parserSetCreateBins(bool on);
bool parserCreateBins();

// ---- The power dictionary's shared copy ----
// The characters subsystem registers its dictionary's table and root size; the checksum covers
// that table alone. Until then both calls fail.
void sharedPowersSetTable(const ParseTableRow* table, size_t rootSize);
// True when root now holds a copy published by another client with the same checksum (a
// different one prints the version warning of ParserLoadFilesShared and fails, leaving shared
// memory on). False for a block this client must fill (the handle then holds its lock; the
// caller loads the powers and calls sharedPowersPublish), and for shared memory unavailable
// (*handle is then null).
bool sharedPowersAttach(void* root, SharedMemoryHandle** handle, const char* sharedName);
// Copies root into the block (checksum first), frees the private copy's memory unless
// PARSER_KEEPPRIVATECOPY, and makes root the shared copy. Unlocking the block (which publishes
// it) is the caller's. True.
bool sharedPowersPublish(SharedMemoryHandle* handle, void* root, int flags);
