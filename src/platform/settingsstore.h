// The settings store: typed values under case-insensitive hierarchical keys, one text file per root.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The five roots, in the order the registry reader matches their names.
enum class SettingsRoot { ClassesRoot, CurrentConfig, CurrentUser, LocalMachine, Users };
inline constexpr int kSettingsRootCount = 5;

// Value types, numbered as the registry numbers them so that callers and stored files agree.
inline constexpr uint32_t kSettingsNone = 0;
inline constexpr uint32_t kSettingsString = 1;
inline constexpr uint32_t kSettingsExpandString = 2;
inline constexpr uint32_t kSettingsBinary = 3;
inline constexpr uint32_t kSettingsDword = 4;
inline constexpr uint32_t kSettingsMultiString = 7;
inline constexpr uint32_t kSettingsQword = 11;

// Result codes; 0 is success.
inline constexpr int kSettingsOk = 0;
inline constexpr int kSettingsNotFound = 2;
inline constexpr int kSettingsAccessDenied = 5;
inline constexpr int kSettingsBadName = 161;
inline constexpr int kSettingsMoreData = 234;
inline constexpr int kSettingsNoMoreItems = 259;
inline constexpr int kSettingsIoError = 1117;

// Limits that keep one file sane: a key name part, a value name, one value's data, one file.
inline constexpr size_t kSettingsMaxKeyPart = 255;
inline constexpr size_t kSettingsMaxValueName = 16383;
inline constexpr size_t kSettingsMaxValueBytes = 1 << 20;
inline constexpr size_t kSettingsMaxFileBytes = 64u << 20;

struct SettingsKey;

// "HKEY_CURRENT_USER" and so on; the file of a root is this name with ".reg".
const char* settingsRootName(SettingsRoot root);

// Opens an existing key ("" is the root itself; parts are separated by '\', a trailing one is
// allowed). writable asks for write access, which the machine root never grants.
int settingsOpenKey(SettingsRoot root, const char* subkey, bool writable, SettingsKey** out);
// Opens a key for writing, creating it and every missing parent.
int settingsCreateKey(SettingsRoot root, const char* subkey, SettingsKey** out);
void settingsCloseKey(SettingsKey* key);

// A value's type and data. *size holds the capacity of data on entry and the stored size on
// return; kSettingsMoreData (data untouched, *size the size needed) when it does not fit.
// data may be null to ask for the type and size only. A null name is the key's unnamed value.
int settingsGetValue(SettingsKey* key, const char* name, uint32_t* type, void* data,
                     uint32_t* size);
int settingsSetValue(SettingsKey* key, const char* name, uint32_t type, const void* data,
                     uint32_t size);
int settingsDeleteValue(SettingsKey* key, const char* name);
// The value at index, in the order the values were created: *nameSize holds the capacity of
// name (with its terminator) on entry and the name's length on return; *dataSize as above.
// kSettingsNoMoreItems past the last value.
int settingsEnumValue(SettingsKey* key, uint32_t index, char* name, uint32_t* nameSize,
                      uint32_t* type, void* data, uint32_t* dataSize);
// Every write is already on disk when it returns; this only reports whether the key is usable.
int settingsFlushKey(SettingsKey* key);

// Between begin and end, writes of the calling thread change the store in memory and are saved
// once at the end (other threads wait meanwhile). Pairs nest.
void settingsBeginBatch();
void settingsEndBatch();

// Problems with the files (damaged lines, failed saves) go to this callback; stderr without one.
using SettingsReportFn = void (*)(const char* text);
void settingsSetReportCallback(SettingsReportFn report);

// Where the files live. userFolder holds every root; null means $XDG_CONFIG_HOME/vtr (by default
// ~/.config/vtr). gameFolder is the installation folder searched first for the machine root;
// null means the working directory. Cached contents are dropped.
void settingsSetFolders(const char* userFolder, const char* gameFolder);
// The file a root is read from (for messages and tests).
std::string settingsFilePath(SettingsRoot root);
// The user's settings folder as settingsSetFolders left it; "" when there is none (no home).
std::string settingsUserFolder();

// Test hook: runs after the new contents are durable in the temporary file and before it
// replaces the old file.
using SettingsReplaceHook = void (*)(const char* tempPath);
void settingsSetBeforeReplaceHook(SettingsReplaceHook hook);

// Parses one file's text as a load would and writes the canonical text back into *canonical;
// answers the number of damaged lines. For the fuzz target and for checks of stored files.
int settingsParseText(const char* text, size_t size, std::string* canonical);
