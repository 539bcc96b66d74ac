// The registry reader: roots, typed values, key creation on first write, recent lists, records.
#include "file/regreader.h"
#include "file/file.h"

#include "platform/settingsstore.h"
#include "support/settingsfolder.h"
#include "support/testutil.h"
#include "system/error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vtrtest::ScopedSettingsFolder;
constexpr const char* kAppPath = "HKEY_CURRENT_USER\\SOFTWARE\\Quillan\\VtR";

struct Reader {
    RegReader* r = createRegReader();
    explicit Reader(const char* path, int expectOpen = 1) { EXPECT_EQ(regReaderOpen(r, path), expectOpen) << path; }
    ~Reader() { regReaderClose(r); }
    operator RegReader*() const { return r; }
};

// Writes a value of any type straight into the store, as another program could have.
void storeRaw(const char* subkey, const char* name, uint32_t type, const std::string& data) {
    SettingsKey* key = nullptr;
    ASSERT_EQ(settingsCreateKey(SettingsRoot::CurrentUser, subkey, &key), kSettingsOk);
    ASSERT_EQ(settingsSetValue(key, name, type, data.data(), uint32_t(data.size())), kSettingsOk);
    settingsCloseKey(key);
}

bool keyExists(const char* subkey) {
    SettingsKey* key = nullptr;
    if (settingsOpenKey(SettingsRoot::CurrentUser, subkey, false, &key) != kSettingsOk) return false;
    settingsCloseKey(key);
    return true;
}

TEST(RegReader, EveryRootNameOpensAndOthersLeaveTheReaderClosed) {
    ScopedSettingsFolder folder;
    for (const char* path : {"HKEY_CLASSES_ROOT\\.abc", "HKEY_CURRENT_CONFIG\\x", "hkey_current_user\\x",
                             "HKEY_LOCAL_MACHINE\\x", "HKEY_USERS\\x", "HKEY_CURRENT_USER"}) {
        Reader r(path);
    }
    for (const char* path : {"HKEY_BOGUS\\SOFTWARE", "SOFTWARE\\Quillan", ""}) {
        Reader r(path, 0);
        EXPECT_FALSE(r.r->keyOpen);
        EXPECT_EQ(regReaderSetString(r, "a", "b"), 0);
        EXPECT_EQ(regReaderCreateKey(r), 0);
    }
    Reader none(nullptr, 0);
}

TEST(RegReader, MissingKeyReadsEmptyUntilTheFirstWriteCreatesIt) {
    ScopedSettingsFolder folder;
    Reader r(kAppPath);
    EXPECT_FALSE(r.r->keyOpen);
    char buf[64] = "unchanged";
    int value = 7;
    EXPECT_EQ(regReaderGetString(r, "Name", buf, sizeof buf), 0);
    EXPECT_EQ(regReaderGetInt(r, "Number", &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_STREQ(regReaderGetStringOrBad(r, "Name"), "BadValue");
    EXPECT_EQ(regReaderEnumValue(r, 0, buf, &value, buf, &value), -1);
    EXPECT_FALSE(keyExists("SOFTWARE\\Quillan\\VtR"));

    EXPECT_EQ(regReaderSetString(r, "Name", "Kessavuna"), 1);
    EXPECT_TRUE(r.r->keyOpen);
    folder.reload();
    EXPECT_TRUE(keyExists("software\\quillan\\vtr"));
    EXPECT_EQ(regReaderGetString(r, "name", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "Kessavuna");
}

TEST(RegReader, ValuesRoundTripThroughTheStoreFile) {
    ScopedSettingsFolder folder;
    {
        Reader w(kAppPath);
        EXPECT_EQ(regReaderSetString(w, "Text", "C:\\Games\\\"VtR\""), 1);
        EXPECT_EQ(regReaderSetInt(w, "Int", -5), 1);
        EXPECT_EQ(regReaderSetInt64(w, "Big", -0x123456789ALL), 1);
        EXPECT_EQ(regReaderSetInt(w, nullptr, 1), 0);
        EXPECT_EQ(regReaderSetInt64(w, nullptr, 1), 0);
    }
    storeRaw("SOFTWARE\\Quillan\\VtR", "Expand", kSettingsExpandString, "%HOME%");
    storeRaw("SOFTWARE\\Quillan\\VtR", "Multi", kSettingsMultiString, std::string("a\0b\0", 4));
    folder.reload();

    Reader r(kAppPath);
    char buf[64];
    int value = 0;
    int64_t big = 0;
    EXPECT_EQ(regReaderGetString(r, "TEXT", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "C:\\Games\\\"VtR\"");
    EXPECT_EQ(regReaderGetInt(r, "int", &value), 1);
    EXPECT_EQ(value, -5);
    EXPECT_EQ(regReaderGetInt64(r, "big", &big), 1);
    EXPECT_EQ(big, -0x123456789ALL);
    EXPECT_EQ(regReaderGetInt64(r, "big", nullptr), 0);
    EXPECT_EQ(regReaderGetString(r, "Expand", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "%HOME%");
    EXPECT_EQ(regReaderGetMultiString(r, "Multi", buf, sizeof buf), 1);
    EXPECT_EQ(std::memcmp(buf, "a\0b\0\0", 5), 0);
    EXPECT_EQ(regReaderGetMultiString(r, "Text", buf, sizeof buf), 0);

    // Rewriting an expandable string keeps its type.
    EXPECT_EQ(regReaderSetString(r, "Expand", "%TEMP%"), 1);
    SettingsKey* key = nullptr;
    ASSERT_EQ(settingsOpenKey(SettingsRoot::CurrentUser, "SOFTWARE\\Quillan\\VtR", false, &key), kSettingsOk);
    uint32_t type = 0;
    EXPECT_EQ(settingsGetValue(key, "Expand", &type, nullptr, nullptr), kSettingsOk);
    EXPECT_EQ(type, kSettingsExpandString);
    settingsCloseKey(key);
}

TEST(RegReader, AValueOfAnotherTypeReadsAsMissing) {
    ScopedSettingsFolder folder;
    storeRaw("K", "Number", kSettingsDword, std::string("\x05\0\0\0", 4));
    storeRaw("K", "Word", kSettingsString, "abcd");  // four bytes, like a number
    storeRaw("K", "Half", kSettingsDword, std::string("\x05\0", 2));
    Reader r("HKEY_CURRENT_USER\\K");
    char buf[16] = "unchanged";
    EXPECT_EQ(regReaderGetString(r, "Number", buf, sizeof buf), 0);
    EXPECT_STREQ(regReaderGetStringOrBad(r, "Number"), "BadValue");
    int value = 42;
    EXPECT_EQ(regReaderGetInt(r, "Word", &value), 0);
    EXPECT_EQ(regReaderGetInt(r, "Half", &value), 0);
    EXPECT_EQ(value, 42);
    int64_t big = 42;
    EXPECT_EQ(regReaderGetInt64(r, "Number", &big), 0);
    EXPECT_EQ(big, 42);
}

TEST(RegReader, StringReadsAlwaysLeaveRoomForTheTerminator) {
    ScopedSettingsFolder folder;
    storeRaw("K", "Seven", kSettingsString, "1234567");
    storeRaw("K", "Eight", kSettingsString, "12345678");
    Reader r("HKEY_CURRENT_USER\\K");
    // Exactly sized heap buffers, so that a write past the end is caught.
    char* buf = static_cast<char*>(std::malloc(8));
    EXPECT_EQ(regReaderGetString(r, "Seven", buf, 8), 1);
    EXPECT_STREQ(buf, "1234567");
    EXPECT_EQ(regReaderGetString(r, "Eight", buf, 8), 0);
    EXPECT_EQ(regReaderGetString(r, "Seven", buf, 0), 0);

    char* name = static_cast<char*>(std::malloc(6));  // "Seven" and "Eight" just fit
    int nameSize = 6, dataSize = 8;
    EXPECT_EQ(regReaderEnumValue(r, 0, name, &nameSize, buf, &dataSize), 1);
    EXPECT_STREQ(name, "Seven");
    EXPECT_STREQ(buf, "1234567");
    nameSize = 6;
    dataSize = 8;
    EXPECT_EQ(regReaderEnumValue(r, 1, name, &nameSize, buf, &dataSize), 0);
    EXPECT_EQ(nameSize, -1);
    std::free(name);
    std::free(buf);
}

TEST(RegReader, EnumerationSkipsTheDefaultNameAndOtherTypes) {
    ScopedSettingsFolder folder;
    storeRaw("K", "First", kSettingsString, "1");
    storeRaw("K", "(Default)", kSettingsString, "d");
    storeRaw("K", "Count", kSettingsDword, std::string(4, '\0'));
    storeRaw("K", "Last", kSettingsExpandString, "%x%");
    Reader r("HKEY_CURRENT_USER\\K");
    struct Row { int result; std::string name, data; };
    std::vector<Row> rows;
    for (int i = 0; i < 10; ++i) {
        char name[32], data[32];
        int nameSize = sizeof name, dataSize = sizeof data;
        int result = regReaderEnumValue(r, i, name, &nameSize, data, &dataSize);
        if (result == -1) break;
        rows.push_back({result, name, result == 1 ? data : ""});
        EXPECT_EQ(nameSize, int(std::strlen(name)));
    }
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].result, 1);
    EXPECT_EQ(rows[0].data, "1");
    EXPECT_EQ(rows[1].result, 0);
    EXPECT_EQ(rows[2].result, 0);
    EXPECT_EQ(rows[3].result, 1);
    EXPECT_EQ(rows[3].data, "%x%");
}

TEST(RegReader, DeleteFlushAndCloseKey) {
    ScopedSettingsFolder folder;
    Reader r(kAppPath);
    EXPECT_EQ(regReaderDeleteValue(r, "x"), 0);  // the key is not open
    EXPECT_EQ(regReaderFlush(r), 0);
    regReaderSetInt(r, "x", 1);
    EXPECT_EQ(regReaderFlush(r), 1);
    EXPECT_EQ(regReaderDeleteValue(r, "X"), 0);
    EXPECT_EQ(regReaderDeleteValue(r, "x"), kSettingsNotFound);
    regReaderSetInt(r, "y", 2);
    EXPECT_EQ(regReaderCloseKey(r), 1);
    int value = 9;
    EXPECT_EQ(regReaderGetInt(r, "y", &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(regReaderSetInt(r, "y", 3), 0);  // opened once: a closed key is not created again
}

TEST(RegReader, MachineKeysAreReadButNeverWritten) {
    ScopedSettingsFolder folder;
    folder.write("game/HKEY_LOCAL_MACHINE.reg",
                 "[\"Hardware\\\\Description\\\\System\\\\CentralProcessor\\\\0\"]\n\"~MHz\"=dword:00000bb8\n");
    folder.reload();
    Reader r("HKEY_LOCAL_MACHINE\\Hardware\\Description\\System\\CentralProcessor\\0");
    int mhz = 0;
    EXPECT_EQ(regReaderGetInt(r, "~MHz", &mhz), 1);
    EXPECT_EQ(mhz, 3000);
    EXPECT_EQ(regReaderSetInt(r, "~MHz", 1), 0);
    Reader missing("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillan\\VtR");
    EXPECT_EQ(regReaderSetString(missing, "a", "b"), 0);
}

TEST(RegReader, VerifyOnNextUpdate) {
    ScopedSettingsFolder folder;
    EXPECT_EQ(regSetVerifyOnNextUpdate("HKEY_CURRENT_USER\\SOFTWARE\\Quillan\\VtR"), 1);
    Reader r(kAppPath);
    int value = 0;
    EXPECT_EQ(regReaderGetInt(r, "VerifyOnNextUpdate", &value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(regSetVerifyOnNextUpdate("HKEY_NOWHERE\\x"), 0);
    EXPECT_EQ(regSetVerifyOnNextUpdate("HKEY_LOCAL_MACHINE\\SOFTWARE\\x"), 0);
}

// ---- recent lists ----

std::vector<std::string> entries(const RecentList* list) {
    return std::vector<std::string>(list->entries, list->entries + list->count);
}

TEST(RecentList, AddMovesOrDropsAsTheListRequires) {
    using List = std::vector<std::string>;
    struct Case { const char* why; List before; int capacity; const char* add; List after; };
    const Case cases[] = {
        {"full list drops the oldest", {"a", "b", "c"}, 3, "d", {"b", "c", "d"}},
        {"an entry already there becomes the newest", {"a", "b", "c"}, 3, "b", {"a", "c", "b"}},
        {"the match ignores case and takes the new spelling", {"a", "b", "c"}, 3, "B", {"a", "c", "B"}},
        {"the newest again changes nothing", {"a", "b", "c"}, 3, "c", {"a", "b", "c"}},
        {"room left appends", {"a"}, 3, "b", {"a", "b"}},
        {"empty list", {}, 2, "x", {"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScopedSettingsFolder folder;
        RecentList* list = recentListCreate("Recent", "File", c.capacity, 64);
        for (const std::string& e : c.before) recentListAdd(list, e.c_str());
        ASSERT_EQ(entries(list), c.before);
        recentListAdd(list, c.add);
        EXPECT_EQ(entries(list), c.after);
        recentListDestroy(list);

        folder.reload();
        list = recentListCreate("Recent", "File", c.capacity, 64);
        EXPECT_EQ(entries(list), c.after);
        recentListDestroy(list);
    }
}

TEST(RecentList, GapsInTheStoredNumbersAreClosedWithoutLosingEntries) {
    ScopedSettingsFolder folder;
    storeRaw("SOFTWARE\\Quillan\\Recent", "File0", kSettingsString, "x");
    storeRaw("SOFTWARE\\Quillan\\Recent", "File2", kSettingsString, "y");
    storeRaw("SOFTWARE\\Quillan\\Recent", "File1", kSettingsDword, std::string(4, '\0'));
    RecentList* list = recentListCreate("Recent", "File", 3, 64);
    EXPECT_EQ(entries(list), (std::vector<std::string>{"x", "y"}));
    recentListAdd(list, "z");
    EXPECT_EQ(entries(list), (std::vector<std::string>{"x", "y", "z"}));
    recentListDestroy(list);
    list = recentListCreate("Recent", "File", 3, 64);
    EXPECT_EQ(entries(list), (std::vector<std::string>{"x", "y", "z"}));
    recentListAdd(list, "x");
    EXPECT_EQ(entries(list), (std::vector<std::string>{"y", "z", "x"}));
    recentListDestroy(list);

    storeRaw("SOFTWARE\\Quillan\\Recent", "File1", kSettingsDword, std::string(4, '\0'));
    list = recentListCreate("Recent", "File", 3, 64);
    recentListAdd(list, "y");  // (y, x) loaded; y moves up and File2 must not keep an old copy
    EXPECT_EQ(entries(list), (std::vector<std::string>{"x", "y"}));
    recentListDestroy(list);
    list = recentListCreate("Recent", "File", 3, 64);
    EXPECT_EQ(entries(list), (std::vector<std::string>{"x", "y"}));
    recentListDestroy(list);
}

TEST(RecentList, EntriesAreCutToTheEntrySize) {
    ScopedSettingsFolder folder;
    storeRaw("SOFTWARE\\Quillan\\Cut", "e0", kSettingsString, "abcdefgh");
    RecentList* list = recentListCreate("Cut", "e", 2, 4);
    EXPECT_EQ(entries(list), (std::vector<std::string>{"abc"}));
    recentListAdd(list, "abcxyz");  // cut to "abc": the same entry
    EXPECT_EQ(entries(list), (std::vector<std::string>{"abc"}));
    recentListDestroy(list);
    list = recentListCreate("Cut", "e", 2, 5000);
    EXPECT_EQ(list->entrySize, kRecentListMaxEntrySize);
    recentListDestroy(list);
}

// ---- records in the registry ----

struct Settings {
    int volume;
    char name[16];
    int hidden;
    int list[2];
};

constexpr uint32_t kTestInt = 1;
constexpr uint32_t kTestString = 2;

std::vector<TokenHandlerFamily> g_families;

bool intToText(const ParseTableRow* table, int row, void* s, int index, char* buf, int size) {
    EXPECT_EQ(index, 0);
    const int* field = reinterpret_cast<const int*>(static_cast<char*>(s) + table[row].offset);
    return std::snprintf(buf, size_t(size), "%d", *field) > 0;
}
bool intFromText(const ParseTableRow* table, int row, void* s, int, const char* text) {
    *reinterpret_cast<int*>(static_cast<char*>(s) + table[row].offset) = std::atoi(text);
    return true;
}
bool stringToText(const ParseTableRow* table, int row, void* s, int, char* buf, int size) {
    const char* field = static_cast<char*>(s) + table[row].offset;
    if (!field[0]) return false;  // nothing to write
    std::snprintf(buf, size_t(size), "%s", field);
    return true;
}
bool stringFromText(const ParseTableRow* table, int row, void* s, int, const char* text) {
    char* field = static_cast<char*>(s) + table[row].offset;
    std::snprintf(field, size_t(table[row].param), "%s", text);
    return true;
}

constexpr TokenTextOps kIntOps = {intToText, intFromText};
constexpr TokenTextOps kStringOps = {stringToText, stringFromText};

const TokenTextOps* testLookup(TokenHandlerFamily family, int type) {
    g_families.push_back(family);
    if (type == int(kTestInt)) return &kIntOps;
    if (type == int(kTestString)) return &kStringOps;
    return nullptr;
}

const ParseTableRow kSettingsTable[] = {
    {"Volume", kTestInt, offsetof(Settings, volume), 0, nullptr, 0},
    {"Name", kTestString, offsetof(Settings, name), sizeof(Settings::name), nullptr, 0},
    {"Loudness", kTestInt | REDUNDANTNAME, offsetof(Settings, volume), 0, nullptr, 0},
    {"", kTestInt, offsetof(Settings, hidden), 0, nullptr, 0},
    {"Unknown", 77, offsetof(Settings, hidden), 0, nullptr, 0},
    {"List", kTestInt | EARRAY, offsetof(Settings, list), 0, nullptr, 0},
    {"Fixed", kTestInt | FIXED_ARRAY, offsetof(Settings, list), 2, nullptr, 0},
    {nullptr, 0, 0, 0, nullptr, 0},
    {"AfterTheEnd", kTestInt, offsetof(Settings, hidden), 0, nullptr, 0},
};

std::vector<std::string> g_errors;
void collectError(const char* text) { g_errors.push_back(text); }

TEST(ParserRegistry, WithoutTheTextParserNothingIsDoneAndItIsReported) {
    ScopedSettingsFolder folder;
    g_errors.clear();
    errorSetCallback(collectError);
    parseTableSetTextOps(nullptr);
    Settings s = {3, "Ulvotheni", 0, {1, 2}};
    EXPECT_EQ(ParserWriteRegistry("Options", kSettingsTable, &s), 0);
    EXPECT_EQ(ParserReadRegistry("Options", kSettingsTable, &s), 0);
    errorSetCallback(nullptr);
    ASSERT_EQ(g_errors.size(), 2u);
    EXPECT_NE(g_errors[0].find("ParserWriteRegistry"), std::string::npos);
    EXPECT_FALSE(keyExists("SOFTWARE\\Quillan\\Options"));
}

TEST(ParserRegistry, RecordRoundTripsOneValuePerRow) {
    ScopedSettingsFolder folder;
    parseTableSetTextOps(testLookup);
    g_families.clear();
    Settings out = {11, "Marezhova", 99, {5, 6}};
    EXPECT_EQ(ParserWriteRegistry("Options", kSettingsTable, &out), 1);
    // Skipped rows ask for no handler; the others say how they store their elements.
    EXPECT_EQ(g_families, (std::vector<TokenHandlerFamily>{kTokenFamilySingle, kTokenFamilySingle,
                                                           kTokenFamilySingle, kTokenFamilyEArray,
                                                           kTokenFamilyFixedArray}));
    Reader r("HKEY_CURRENT_USER\\SOFTWARE\\Quillan\\Options");
    char buf[32];
    for (const char* skipped : {"Loudness", "", "Unknown", "AfterTheEnd"})
        EXPECT_EQ(regReaderGetString(r, skipped, buf, sizeof buf), 0) << skipped;
    EXPECT_EQ(regReaderGetString(r, "Volume", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "11");

    folder.reload();
    Settings in = {0, "", 0, {0, 0}};
    EXPECT_EQ(ParserReadRegistry("options", kSettingsTable, &in), 1);
    EXPECT_EQ(in.volume, 11);
    EXPECT_STREQ(in.name, "Marezhova");
    EXPECT_EQ(in.hidden, 0);
    EXPECT_EQ(in.list[0], 5);  // "List" and "Fixed" share the field in this table

    // A field with nothing to write keeps its stored value; missing values leave fields alone.
    Settings empty = {4, "", 0, {0, 0}};
    EXPECT_EQ(ParserWriteRegistry("HKEY_CURRENT_USER\\SOFTWARE\\Quillan\\Options", kSettingsTable, &empty), 1);
    Settings again = {0, "", 0, {0, 0}};
    EXPECT_EQ(ParserReadRegistry("hkey_current_user\\software\\quillan\\options", kSettingsTable, &again), 1);
    EXPECT_EQ(again.volume, 4);
    EXPECT_STREQ(again.name, "Marezhova");
    Settings untouched = {1, "keep", 2, {3, 4}};
    EXPECT_EQ(ParserReadRegistry("NoSuchRecord", kSettingsTable, &untouched), 1);
    EXPECT_EQ(untouched.volume, 1);
    EXPECT_STREQ(untouched.name, "keep");
    EXPECT_FALSE(keyExists("SOFTWARE\\Quillan\\NoSuchRecord"));
    parseTableSetTextOps(nullptr);
}

// ---- source control ----

TEST(SourceControl, ErrorTextsAndBlockedFiles) {
    EXPECT_EQ(perforceErrorText(0), nullptr);
    EXPECT_STREQ(perforceErrorText(1), "Perforce command failed.");
    EXPECT_STREQ(perforceErrorText(7), "File is locked by someone else.");
    EXPECT_STREQ(perforceErrorText(20), "P4V installation was not found.");
    EXPECT_EQ(perforceErrorText(21), nullptr);
    EXPECT_EQ(perforceErrorText(-1), nullptr);

    ScopedSettingsFolder folder;
    EXPECT_EQ(blockedFileGet("c:\\game\\data\\x.txt"), nullptr);
    storeRaw("Software\\Quillan\\Perforce\\BlockedFiles", "c:/game/data/x.txt", kSettingsString, "by someone");
    EXPECT_STREQ(blockedFileGet("C:\\game\\data\\X.txt"), "by someone");
    EXPECT_STREQ(blockedFileGet("c:/game/data/x.txt"), "by someone");

    // By game path: the entry is the file's write location.
    EXPECT_FALSE(blockedFileIsBlocked("/texts/menu.ms"));
    blockedFileSet("/texts/menu.ms", "held by art");
    EXPECT_TRUE(blockedFileIsBlocked("/texts/menu.ms"));
    char located[kFileDiskPathSize];
    ASSERT_NE(fileLocateWrite("/texts/menu.ms", located, sizeof located), nullptr);
    EXPECT_STREQ(blockedFileGet(located), "held by art");
    blockedFileRemove("/texts/menu.ms");
    EXPECT_FALSE(blockedFileIsBlocked("/texts/menu.ms"));
    EXPECT_STREQ(blockedFileGet("c:/game/data/x.txt"), "by someone");
    EXPECT_FALSE(blockedFileIsBlocked(""));
}

}  // namespace
