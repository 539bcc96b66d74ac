// The registry reader: keys of the settings store named by full paths, their string and number
// values, most-recent lists and records stored one value per field.
#pragma once

#include "file/parsetable.h"

#include <cstdint>

struct SettingsKey;

// The program's own key; an application's key is this followed by its name.
inline constexpr const char* kRegQuillanKey = "HKEY_CURRENT_USER\\SOFTWARE\\Quillan\\";
inline constexpr int kRegFormattedPathSize = 1024;
inline constexpr int kRegValueTextSize = 1024;
inline constexpr int kRecentListKeySize = 256;
inline constexpr int kRecentListMaxEntrySize = 1024;
inline constexpr int kParserRegistryKeySize = 260;
inline constexpr const char* kRegBadValue = "BadValue";

struct RegReader {
    SettingsKey* key;     // the open key, or null
    int keyOpen;
    int creationSettled;  // the key was opened, or one creation was tried
    char* keyPath;        // kept only while the key did not exist, for the first write to create it
};

RegReader* createRegReader();
// Finds the root of path (answers 0 and stays closed without one), then opens the key for
// writing, else for reading; a missing key is created by the first write. 1 when a root matched.
int regReaderOpen(RegReader* reader, const char* path);
int regReaderOpenf(RegReader* reader, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Creates the kept key once; 1 when it was created (or is open).
int regReaderCreateKey(RegReader* reader);
// 1 and the zero-ended text when the value is a string (plain or expandable) that fits size.
int regReaderGetString(RegReader* reader, const char* name, char* buffer, int size);
// The value's text in a buffer of this thread that the next call reuses, or "BadValue".
const char* regReaderGetStringOrBad(RegReader* reader, const char* name);
// Writes text as a plain string, or as an expandable one when the value already is one.
int regReaderSetString(RegReader* reader, const char* name, const char* text);
// 1 when the value is a 32-bit number; *value is 0 when the key is not open, else unchanged
// on failure.
int regReaderGetInt(RegReader* reader, const char* name, int* value);
int regReaderSetInt(RegReader* reader, const char* name, int value);
int regReaderGetMultiString(RegReader* reader, const char* name, char* buffer, int size);
int regReaderGetInt64(RegReader* reader, const char* name, int64_t* value);
int regReaderSetInt64(RegReader* reader, const char* name, int64_t value);
int regReaderFlush(RegReader* reader);
// The store's result code (0 on success); 0 when the key is not open.
int regReaderDeleteValue(RegReader* reader, const char* name);
// Closes the key and keeps the reader; 1.
int regReaderCloseKey(RegReader* reader);
// The value at index: -1 past the last; 1 for a string value not named "(default)", with name
// and data zero-ended and their sizes set; else 0 (*nameSize -1 after a failure).
int regReaderEnumValue(RegReader* reader, int index, char* name, int* nameSize, char* data,
                       int* dataSize);
// Closes the key and frees the reader.
void regReaderClose(RegReader* reader);
// Creates the key of keyPath and sets its number "VerifyOnNextUpdate" to 1; 1 on success.
int regSetVerifyOnNextUpdate(const char* keyPath);

// A most-recent list of texts stored as the string values "<prefix><index>" under
// kRegQuillanKey + its key name. Entry 0 is the oldest, entry count - 1 the newest.
struct RecentList {
    char** entries;  // capacity buffers of entrySize bytes
    int count;
    int entrySize;
    char* prefix;
    int capacity;
    RegReader* reader;
};

RecentList* recentListCreate(const char* keyName, const char* prefix, int capacity, int entrySize);
// Makes text the newest entry: an equal entry (without case) moves there, else the oldest is
// dropped from a full list. The list is stored again.
void recentListAdd(RecentList* list, const char* text);
void recentListDestroy(RecentList* list);

// Store and load a record one string value per row under key (a full path when it begins with
// "HKEY", else a name under kRegQuillanKey). Rows flagged REDUNDANTNAME or without a name are
// skipped; the fields are converted by the text parser's operations, and without those nothing
// is done and 0 is answered. Otherwise 1.
int ParserWriteRegistry(const char* key, const ParseTableRow* table, void* structure);
int ParserReadRegistry(const char* key, const ParseTableRow* table, void* structure);

// The text of a source-control result code, 0 to 20; null for 0 and for any other code.
const char* perforceErrorText(int code);
// The text stored for a blocked file (its disk path, '/'-separated), in a buffer of this thread
// that the next call reuses; null when the file is not blocked.
const char* blockedFileGet(const char* diskPath);
// Whether the file a write of the game path would reach is blocked; storing and removing its
// text. Each call opens the key and closes it again.
bool blockedFileIsBlocked(const char* gamePath);
void blockedFileSet(const char* gamePath, const char* text);
void blockedFileRemove(const char* gamePath);
