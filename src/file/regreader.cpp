// The registry reader: keys of the settings store named by full paths, their string and number
// values, most-recent lists and records stored one value per field.
#include "file/regreader.h"

#include "file/file.h"
#include "platform/settingsstore.h"
#include "system/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr const char* kDefaultValueName = "(default)";
constexpr const char* kVerifyValueName = "VerifyOnNextUpdate";
constexpr const char* kBlockedFilesKey = "HKEY_CURRENT_USER\\Software\\Quillan\\Perforce\\BlockedFiles";
constexpr int kBlockedFileTextSize = 1024;

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equalNoCase(const char* a, const char* b) {
    // The loop stops at the end of the shorter text, so the final comparison is true only when
    // both end together: "abc" and "abcd" differ at the terminator against 'd'.
    for (; *a && *b; ++a, ++b)
        if (lowerAscii(*a) != lowerAscii(*b)) return false;
    return *a == *b;
}

// prefix must have at least n characters; s may be shorter, since its terminator ends the
// comparison with false.
bool startsWithNoCase(const char* s, const char* prefix, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!s[i] || lowerAscii(s[i]) != lowerAscii(prefix[i])) return false;
    return true;
}

// The root whose name begins path, and the sub-key after the name and one separator.
bool findRoot(const char* path, SettingsRoot* root, const char** subkey) {
    // On false neither output is written, so callers must not use them. On success subkey points
    // into path and lives only as long as path does.
    if (!path) return false;
    // The first root that matches wins. For a root named HKEY_CURRENT_USER,
    // "hkey_current_user\Software" yields "Software", and the bare root name yields an empty
    // sub-key.
    for (int r = 0; r < kSettingsRootCount; ++r) {
        const char* name = settingsRootName(SettingsRoot(r));
        size_t n = std::strlen(name);
        if (startsWithNoCase(path, name, n)) {
            *root = SettingsRoot(r);
            *subkey = path[n] ? path + n + 1 : path + n;
            return true;
        }
    }
    return false;
}

// The store's own problems (a damaged file, a failed save) are reported like any error.
void reportStoreProblem(const char* text) { Errorf("%s", text); }

// Called before the store is used by createRegReader, regReaderOpen and regSetVerifyOnNextUpdate;
// the once flag makes repeated and concurrent calls install the callback a single time.
void installStoreReports() {
    static std::once_flag once;
    std::call_once(once, [] { settingsSetReportCallback(reportStoreProblem); });
}

// The copy belongs to the caller, who releases it with std::free; null when memory runs out.
char* copyText(const char* text) {
    size_t n = std::strlen(text) + 1;
    char* out = static_cast<char*>(std::malloc(n));
    if (out) std::memcpy(out, text, n);
    return out;
}

// Lowest byte first on any machine: 1 in four bytes becomes 01 00 00 00.
void storeLittleEndian(uint64_t v, unsigned char* out, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Runs from the highest byte down: for the bytes 10 02 (hex), v is first 2 and then 2 * 256 + 16 =
// 528.
uint64_t loadLittleEndian(const unsigned char* in, int bytes) {
    uint64_t v = 0;
    for (int i = bytes; i-- > 0;) v = (v << 8) | in[i];
    return v;
}

// Reads a number value of exactly bytes bytes and the given type.
bool getNumber(RegReader* reader, const char* name, uint32_t wantType, int bytes, uint64_t* out) {
    // Holds the widest number, so bytes must not exceed 8; the callers use 4 and 8.
    unsigned char data[8];
    uint32_t type = kSettingsNone;
    uint32_t size = uint32_t(bytes);
    if (settingsGetValue(reader->key, name, &type, data, &size) != kSettingsOk) return false;
    // The store reports the real type and length. A value of another type or width counts as not
    // read, rather than being converted.
    if (type != wantType || size != uint32_t(bytes)) return false;
    *out = loadLittleEndian(data, bytes);
    return true;
}

int setNumber(RegReader* reader, const char* name, uint32_t type, int bytes, uint64_t v) {
    if (!reader || !name) return 0;
    // The first write to a missing key creates it. The result is not needed, because keyOpen tells
    // whether there is a key to write to.
    regReaderCreateKey(reader);
    if (!reader->keyOpen) return 0;
    unsigned char data[8];
    storeLittleEndian(v, data, bytes);
    return settingsSetValue(reader->key, name, type, data, uint32_t(bytes)) == kSettingsOk;
}

// A number read into *value; a closed key reads as 0, a failed read leaves *value alone.
template <typename T>
int getNumberValue(RegReader* reader, const char* name, uint32_t type, T* value) {
    if (!reader || !value) return 0;
    if (!reader->keyOpen) {
        *value = 0;
        return 0;
    }
    uint64_t v;
    // The width comes from T and must fit the type asked for: int with a dword, int64_t with a
    // qword. The stored FF FF FF FF turns back into -1 in the cast.
    if (!getNumber(reader, name, type, int(sizeof(T)), &v)) return 0;
    *value = T(v);
    return 1;
}

// A text value of one of the two types, zero-ended after its length; the store is asked for
// one byte less than the buffer so that the terminator always fits.
int getText(RegReader* reader, const char* name, char* buffer, int size, uint32_t type1,
            uint32_t type2) {
    if (!reader || !reader->keyOpen || !buffer || size <= 0) return 0;
    uint32_t type = kSettingsNone;
    // In the call, length goes in as the room available and comes back as the length of the text,
    // which places the terminator below.
    uint32_t length = uint32_t(size - 1);
    if (settingsGetValue(reader->key, name, &type, buffer, &length) != kSettingsOk) return 0;
    if (type != type1 && type != type2) return 0;
    buffer[length] = '\0';
    return 1;
}

// Writes of a record or a list reach the disk once, when the guard ends.
class SettingsBatch {
public:
    SettingsBatch() { settingsBeginBatch(); }
    ~SettingsBatch() { settingsEndBatch(); }
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;
};

void copyEntry(char* dest, const char* text, int entrySize) {
    // strncpy fills the rest with zeros, so nothing of a longer former entry remains. It leaves no
    // terminator when the text is too long, hence the next line. entrySize must be at least 1,
    // which recentListCreate ensures.
    std::strncpy(dest, text, size_t(entrySize - 1));
    dest[entrySize - 1] = '\0';
}

// Prefix "File" and index 2 give the value name "File2".
std::string entryName(const RecentList* list, int i) { return list->prefix + std::to_string(i); }

void recentListLoad(RecentList* list) {
    list->count = 0;
    // Every number up to the capacity is tried and gaps are closed: with values stored under 0 and
    // 2, the list gets two entries at 0 and 1.
    for (int i = 0; i < list->capacity; ++i) {
        const char* text = regReaderGetStringOrBad(list->reader, entryName(list, i).c_str());
        // A missing value and a stored text equal to kRegBadValue look the same here, and both are
        // passed over.
        if (std::strcmp(text, kRegBadValue) == 0) continue;
        copyEntry(list->entries[list->count++], text, list->entrySize);
    }
}

// Stores the loaded entries under 0, 1, 2, ... and removes the numbers above them: the stored
// numbering may have gaps, and a value left under a number the list now uses would be lost or
// read twice.
void recentListSave(RecentList* list) {
    for (int i = 0; i < list->count; ++i)
        regReaderSetString(list->reader, entryName(list, i).c_str(), list->entries[i]);
    for (int i = list->count; i < list->capacity; ++i) {
        std::string name = entryName(list, i);
        uint32_t type;
        // Null data and size pointers ask just whether the value exists, so a delete is issued
        // only for values that are there.
        if (list->reader->keyOpen &&
            settingsGetValue(list->reader->key, name.c_str(), &type, nullptr, nullptr) == kSettingsOk)
            regReaderDeleteValue(list->reader, name.c_str());
    }
}

// The reader of a record's key, or null with a report when the text parser is not installed.
RegReader* openRecordKey(const char* caller, const char* key, const ParseTableRow* table,
                         const void* structure, TokenTextOpsLookup* lookup) {
    if (!key || !table || !structure) return nullptr;
    *lookup = parseTableTextOps();
    // Looked up before the reader is created, so this failure has nothing to release. On success
    // the caller owns the reader and must close it.
    if (!*lookup) {
        Errorf("%s: the text parser is not installed, so the fields of %s cannot be converted", caller,
               key);
        return nullptr;
    }
    RegReader* reader = createRegReader();
    // A key that starts with "HKEY" in any case is taken as a full path; anything else is placed
    // under kRegQuillanKey.
    if (startsWithNoCase(key, "HKEY", 4)) {
        regReaderOpen(reader, key);
    } else {
        char path[kParserRegistryKeySize];
        std::snprintf(path, sizeof path, "%s%s", kRegQuillanKey, key);
        regReaderOpen(reader, path);
    }
    return reader;
}

// The text operations for a row that is stored, or null.
const TokenTextOps* rowOps(TokenTextOpsLookup lookup, const ParseTableRow& row) {
    // The row's name becomes the value's name, so a row without one cannot be stored.
    if ((row.type & REDUNDANTNAME) || !row.name || !row.name[0]) return nullptr;
    return lookup(tokenHandlerFamily(row.type), int(row.type & kTokenTypeMask));
}

// The error code is the index, so the order is part of the meaning. Entry 0 is null and also
// serves codes outside the table.
const char* const kPerforceErrorTexts[] = {
    nullptr,
    "Perforce command failed.",
    "PES02",
    "PES03",
    "PES04",
    "PES05",
    "PES06",
    "File is locked by someone else.",
    "PES08",
    "File is already checked out.",
    "File does not exist in source control.",
    "Local file does not exist.",
    "Perforce.cpp failed to connect to Perforce.",
    "File already deleted.",
    "PES14",
    "PES15",
    "PES16",
    "PES17",
    "PES18",
    "Failed to merge local changes with new revision of file.",
    "P4V installation was not found.",
};

}  // namespace

RegReader* createRegReader() {
    installStoreReports();
    // Zeroed memory is the closed state the other functions test for: no open key, no path,
    // creation not settled. Null when memory runs out; regReaderClose releases it.
    return static_cast<RegReader*>(std::calloc(1, sizeof(RegReader)));
}

int regReaderOpen(RegReader* reader, const char* path) {
    if (!reader) return 0;
    installStoreReports();
    // A reader can be opened again: the old key and path are dropped first. If the new path names
    // no known root, the reader stays closed and later writes do nothing.
    regReaderCloseKey(reader);
    std::free(reader->keyPath);
    reader->keyPath = nullptr;
    reader->creationSettled = 0;
    SettingsRoot root;
    const char* subkey;
    if (!findRoot(path, &root, &subkey)) return 0;
    if (settingsOpenKey(root, subkey, true, &reader->key) == kSettingsOk ||
        settingsOpenKey(root, subkey, false, &reader->key) == kSettingsOk) {
        reader->keyOpen = 1;
        reader->creationSettled = 1;
    } else {
        // A key that does not open is no failure: its path is kept for regReaderCreateKey and the
        // result is still 1. That result means the root was recognised, not that the key exists.
        reader->keyPath = copyText(path);
    }
    return 1;
}

int regReaderOpenf(RegReader* reader, const char* format, ...) {
    char path[kRegFormattedPathSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(path, sizeof path, format, args);
    va_end(args);
    return regReaderOpen(reader, path);
}

int regReaderCreateKey(RegReader* reader) {
    if (!reader) return 0;
    // Settled means the key was opened or its creation was already tried; without a path there is
    // nothing to create.
    if (reader->creationSettled || !reader->keyPath) return reader->keyOpen;
    // Set before the attempt, so a failed creation is not repeated on every write. regReaderOpen
    // clears it.
    reader->creationSettled = 1;
    SettingsRoot root;
    const char* subkey;
    if (!findRoot(reader->keyPath, &root, &subkey) ||
        settingsCreateKey(root, subkey, &reader->key) != kSettingsOk)
        return 0;
    reader->keyOpen = 1;
    // subkey points into keyPath, so the path may be freed only after settingsCreateKey has used
    // it.
    std::free(reader->keyPath);
    reader->keyPath = nullptr;
    return 1;
}

int regReaderGetString(RegReader* reader, const char* name, char* buffer, int size) {
    return getText(reader, name, buffer, size, kSettingsString, kSettingsExpandString);
}

int regReaderGetMultiString(RegReader* reader, const char* name, char* buffer, int size) {
    // getText accepts a pair of types; giving the same one twice admits just that one.
    return getText(reader, name, buffer, size, kSettingsMultiString, kSettingsMultiString);
}

const char* regReaderGetStringOrBad(RegReader* reader, const char* name) {
    // One buffer per thread: the result is valid until the next call on the same thread, so copy
    // it before reading another value.
    thread_local char buffer[kRegValueTextSize];
    return regReaderGetString(reader, name, buffer, sizeof buffer) ? buffer : kRegBadValue;
}

int regReaderSetString(RegReader* reader, const char* name, const char* text) {
    if (!reader || !text) return 0;
    regReaderCreateKey(reader);
    if (!reader->keyOpen) return 0;
    uint32_t type = kSettingsNone;
    // An existing expandable string keeps its type when rewritten; a new value, or one of any
    // other type, becomes a plain string.
    bool expandable = settingsGetValue(reader->key, name, &type, nullptr, nullptr) == kSettingsOk &&
                      type == kSettingsExpandString;
    // The length leaves out the terminator, so "abc" is stored as 3 bytes; getText adds the zero
    // again when reading.
    return settingsSetValue(reader->key, name, expandable ? kSettingsExpandString : kSettingsString,
                            text, uint32_t(std::strlen(text))) == kSettingsOk;
}

int regReaderGetInt(RegReader* reader, const char* name, int* value) {
    return getNumberValue(reader, name, kSettingsDword, value);
}

int regReaderSetInt(RegReader* reader, const char* name, int value) {
    return setNumber(reader, name, kSettingsDword, 4, uint32_t(value));
}

int regReaderGetInt64(RegReader* reader, const char* name, int64_t* value) {
    return getNumberValue(reader, name, kSettingsQword, value);
}

int regReaderSetInt64(RegReader* reader, const char* name, int64_t value) {
    return setNumber(reader, name, kSettingsQword, 8, uint64_t(value));
}

int regReaderFlush(RegReader* reader) {
    return reader && reader->keyOpen && settingsFlushKey(reader->key) == kSettingsOk;
}

int regReaderDeleteValue(RegReader* reader, const char* name) {
    if (!reader || !reader->keyOpen) return 0;
    return settingsDeleteValue(reader->key, name);
}

int regReaderCloseKey(RegReader* reader) {
    // After an open key is closed, creation stays settled, so writes fail until regReaderOpen is
    // called. A reader still waiting to create its key is unaffected.
    if (reader && reader->keyOpen) {
        settingsCloseKey(reader->key);
        reader->key = nullptr;
        reader->keyOpen = 0;
    }
    return 1;
}

int regReaderEnumValue(RegReader* reader, int index, char* name, int* nameSize, char* data,
                       int* dataSize) {
    // The result steers a caller's loop: -1 means stop, 0 means this index gave no text but later
    // ones may, and 1 means name and data are filled.
    if (!reader || !reader->keyOpen || index < 0) return -1;
    if (!name || !nameSize || !data || !dataSize || *nameSize <= 0 || *dataSize <= 0) {
        if (nameSize) *nameSize = -1;
        return 0;
    }
    uint32_t nameCap = uint32_t(*nameSize);
    uint32_t dataCap = uint32_t(*dataSize - 1);  // room for the terminator
    uint32_t type = kSettingsNone;
    int r = settingsEnumValue(reader->key, uint32_t(index), name, &nameCap, &type, data, &dataCap);
    if (r == kSettingsNoMoreItems) return -1;
    if (r != kSettingsOk) {
        *nameSize = -1;
        return 0;
    }
    *nameSize = int(nameCap);
    *dataSize = int(dataCap);
    // Values of other types and the default value are passed over with 0. Both sizes are already
    // set by then, but data has no terminator.
    if ((type != kSettingsString && type != kSettingsExpandString) ||
        equalNoCase(name, kDefaultValueName))
        return 0;
    data[dataCap] = '\0';
    return 1;
}

void regReaderClose(RegReader* reader) {
    if (!reader) return;
    regReaderCloseKey(reader);
    std::free(reader->keyPath);
    std::free(reader);
}

int regSetVerifyOnNextUpdate(const char* keyPath) {
    SettingsRoot root;
    const char* subkey;
    SettingsKey* key = nullptr;
    if (!findRoot(keyPath, &root, &subkey)) return 0;
    installStoreReports();
    // Creates the key when it is missing, so the mark can be set for a path that has no settings
    // yet.
    if (settingsCreateKey(root, subkey, &key) != kSettingsOk) return 0;
    unsigned char one[4];
    storeLittleEndian(1, one, 4);
    int ok = settingsSetValue(key, kVerifyValueName, kSettingsDword, one, 4) == kSettingsOk;
    settingsCloseKey(key);
    return ok;
}

RecentList* recentListCreate(const char* keyName, const char* prefix, int capacity, int entrySize) {
    RecentList* list = static_cast<RecentList*>(std::calloc(1, sizeof(RecentList)));
    if (!list) return nullptr;
    // A list holds at least one entry of at least the terminator.
    list->capacity = capacity < 1 ? 1 : capacity;
    // Clamped to 1 through kRecentListMaxEntrySize, terminator included: 0 becomes 1, which leaves
    // room for empty texts only.
    list->entrySize = entrySize < 1 ? 1 : entrySize > kRecentListMaxEntrySize ? kRecentListMaxEntrySize
                                                                              : entrySize;
    list->prefix = copyText(prefix ? prefix : "");
    list->entries = static_cast<char**>(std::calloc(size_t(list->capacity), sizeof(char*)));
    for (int i = 0; list->entries && i < list->capacity; ++i)
        list->entries[i] = static_cast<char*>(std::calloc(size_t(list->entrySize), 1));
    list->reader = createRegReader();
    char path[kRecentListKeySize];
    std::snprintf(path, sizeof path, "%s%s", kRegQuillanKey, keyName ? keyName : "");
    // Loading does not create a missing key; the list starts empty and the first save creates it.
    regReaderOpen(list->reader, path);
    recentListLoad(list);
    return list;
}

void recentListAdd(RecentList* list, const char* text) {
    if (!list || !text) return;
    // Cut to the stored length before comparing, or a long text would never match its own entry:
    // with entrySize 4, "abcdef" becomes "abc".
    std::string entry(text, strnlen(text, size_t(list->entrySize - 1)));
    SettingsBatch batch;
    // Read again on each add, so that entries stored since the last load are kept instead of
    // overwritten.
    recentListLoad(list);
    int found = -1;
    for (int i = 0; i < list->count && found < 0; ++i)
        if (equalNoCase(list->entries[i], entry.c_str())) found = i;
    if (found >= 0) {
        // The newest entry is last. Adding "A" to a, b, c closes the gap and gives b, c, A: no
        // duplicate, and the new spelling replaces the old.
        for (int i = found; i + 1 < list->count; ++i)
            std::memcpy(list->entries[i], list->entries[i + 1], size_t(list->entrySize));
        copyEntry(list->entries[list->count - 1], entry.c_str(), list->entrySize);
    } else {
        // A full list gives up its oldest entry: with capacity 3, adding d to a, b, c leaves b, c,
        // d.
        if (list->count == list->capacity) {
            for (int i = 0; i + 1 < list->count; ++i)
                std::memcpy(list->entries[i], list->entries[i + 1], size_t(list->entrySize));
            --list->count;
        }
        copyEntry(list->entries[list->count++], entry.c_str(), list->entrySize);
    }
    recentListSave(list);
}

void recentListDestroy(RecentList* list) {
    if (!list) return;
    std::free(list->prefix);
    for (int i = 0; list->entries && i < list->capacity; ++i) std::free(list->entries[i]);
    std::free(list->entries);
    regReaderClose(list->reader);
    std::free(list);
}

int ParserWriteRegistry(const char* key, const ParseTableRow* table, void* structure) {
    TokenTextOpsLookup lookup = nullptr;
    RegReader* reader = openRecordKey("ParserWriteRegistry", key, table, structure, &lookup);
    if (!reader) return 0;
    {
        // The inner block ends the batch before the reader is closed, so the collected writes go
        // out while the key is still open.
        SettingsBatch batch;
        for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
            const TokenTextOps* ops = rowOps(lookup, table[i]);
            if (!ops || !ops->toString) continue;
            char text[kRegValueTextSize] = "";
            // A field that cannot be turned into text is skipped and its stored value stays. The
            // function still returns 1, which tells only that the key could be addressed.
            if (!ops->toString(table, i, structure, 0, text, sizeof text)) continue;
            text[sizeof text - 1] = '\0';
            regReaderSetString(reader, table[i].name, text);
        }
    }
    regReaderClose(reader);
    return 1;
}

int ParserReadRegistry(const char* key, const ParseTableRow* table, void* structure) {
    TokenTextOpsLookup lookup = nullptr;
    RegReader* reader = openRecordKey("ParserReadRegistry", key, table, structure, &lookup);
    if (!reader) return 0;
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        const TokenTextOps* ops = rowOps(lookup, table[i]);
        char text[kRegValueTextSize];
        // A field without a stored string keeps what the structure already holds, so callers can
        // fill in defaults beforehand.
        if (ops && ops->fromString && regReaderGetString(reader, table[i].name, text, sizeof text))
            ops->fromString(table, i, structure, 0, text);
    }
    regReaderClose(reader);
    return 1;
}

const char* perforceErrorText(int code) {
    constexpr int count = int(sizeof kPerforceErrorTexts / sizeof kPerforceErrorTexts[0]);
    return code >= 0 && code < count ? kPerforceErrorTexts[code] : kPerforceErrorTexts[0];
}

const char* blockedFileGet(const char* diskPath) {
    if (!diskPath) return nullptr;
    thread_local char text[kBlockedFileTextSize];
    // Works on a copy, so the caller's path is unchanged. Slashes must match the form
    // blockedFileName gives, or entries written by blockedFileSet would not be found.
    std::string name(diskPath);
    for (char& c : name)
        if (c == '\\') c = '/';
    RegReader* reader = createRegReader();
    regReaderOpen(reader, kBlockedFilesKey);
    int found = regReaderGetString(reader, name.c_str(), text, sizeof text);
    regReaderClose(reader);
    // The text lies in a per-thread buffer that the next call on this thread overwrites, including
    // one made through blockedFileIsBlocked.
    return found ? text : nullptr;
}

namespace {

// The value name of a game path's blocked-file entry: where a write of it would go.
bool blockedFileName(const char* gamePath, char (&located)[kFileDiskPathSize]) {
    if (!gamePath || !fileLocateWrite(gamePath, located, sizeof located)) return false;
    for (char* c = located; *c; ++c)
        if (*c == '\\') *c = '/';
    return true;
}

}  // namespace

bool blockedFileIsBlocked(const char* gamePath) {
    char located[kFileDiskPathSize];
    // The presence of a string value decides, not its content: an entry with empty text also
    // counts as blocked.
    return blockedFileName(gamePath, located) && blockedFileGet(located) != nullptr;
}

void blockedFileSet(const char* gamePath, const char* text) {
    char located[kFileDiskPathSize];
    // A null text changes nothing; removing an entry is the job of blockedFileRemove.
    if (!text || !blockedFileName(gamePath, located)) return;
    RegReader* reader = createRegReader();
    regReaderOpen(reader, kBlockedFilesKey);
    regReaderSetString(reader, located, text);
    regReaderClose(reader);
}

void blockedFileRemove(const char* gamePath) {
    char located[kFileDiskPathSize];
    if (!blockedFileName(gamePath, located)) return;
    RegReader* reader = createRegReader();
    regReaderOpen(reader, kBlockedFilesKey);
    // When the key does not exist this does nothing, and unlike a write it does not create the
    // key.
    regReaderDeleteValue(reader, located);
    regReaderClose(reader);
}
