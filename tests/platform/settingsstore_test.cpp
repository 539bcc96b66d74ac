// The settings store: typed round trips, keys and names, damaged files, torn and concurrent saves.
#include "platform/settingsstore.h"

#include "support/settingsfolder.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using vtrtest::ScopedSettingsFolder;
constexpr SettingsRoot kUser = SettingsRoot::CurrentUser;
constexpr const char* kAppKey = "SOFTWARE\\Quillan\\VtR";

// What one read gave. The result is that of the open if the key could not be opened, otherwise
// that of the read. The data stays empty unless the read succeeded.
struct Stored {
    int result = -1;
    uint32_t type = kSettingsNone;
    std::string data;
};

// Returns null after a failed expectation, which does not stop the test. The caller closes the
// key.
SettingsKey* create(const char* path, SettingsRoot root = kUser) {
    SettingsKey* key = nullptr;
    EXPECT_EQ(settingsCreateKey(root, path, &key), kSettingsOk) << path;
    return key;
}

// Stores exactly the bytes of the string, with no terminator added, so zero bytes inside the data
// count like any others.
int set(SettingsKey* key, const char* name, uint32_t type, const std::string& data) {
    return settingsSetValue(key, name, type, data.data(), uint32_t(data.size()));
}

// Opens the key read-only and closes it again on each call, so it needs no handle from the caller
// and shows what the store holds at that moment.
Stored get(SettingsRoot root, const char* path, const char* name) {
    Stored s;
    SettingsKey* key = nullptr;
    s.result = settingsOpenKey(root, path, false, &key);
    if (s.result != kSettingsOk) return s;
    char buf[4096];
    // Goes in as the room in the buffer and comes back as the length of the data. A value above
    // 4096 bytes would come back as a failed result with no data.
    uint32_t size = sizeof buf;
    s.result = settingsGetValue(key, name, &s.type, buf, &size);
    if (s.result == kSettingsOk) s.data.assign(buf, size);
    settingsCloseKey(key);
    return s;
}

// A global, since the report callback receives only the text and has no context to carry a
// pointer.
std::vector<std::string> g_reports;
void collectReport(const char* text) { g_reports.push_back(text); }

// Collects reports for the length of a scope. The list is emptied before the callback is set, and
// the destructor removes the callback even when an ASSERT leaves the test early.
struct ReportCapture {
    ReportCapture() {
        g_reports.clear();
        settingsSetReportCallback(collectReport);
    }
    ~ReportCapture() { settingsSetReportCallback(nullptr); }
};

TEST(SettingsStore, EveryTypeSurvivesASaveAndAFreshLoad) {
    ScopedSettingsFolder folder;
    struct Case { const char* name; uint32_t type; std::string data; };
    // Lengths are given where the data holds zero bytes, which would otherwise end the string. The
    // store must not tidy anything: a dword of two bytes comes back as two bytes, an unknown type
    // number is kept, and a value may have an empty name.
    const Case cases[] = {
        {"Plain", kSettingsString, "1.2.3"},
        {"Empty", kSettingsString, ""},
        {"Awkward", kSettingsString, std::string("q\"b\\s\nn\rr\tt\x01\x7f\xc3\xa9 ;#[]=", 20)},
        {"Expand", kSettingsExpandString, "%HOME%\\games"},
        {"Multi", kSettingsMultiString, std::string("one\0two\0\0", 9)},
        {"Dword", kSettingsDword, std::string("\x2a\x00\x00\x80", 4)},
        {"Qword", kSettingsQword, std::string("\x01\x02\x03\x04\x05\x06\x07\xf8", 8)},
        {"Binary", kSettingsBinary, std::string("\x00\xff\x10", 3)},
        {"ShortDword", kSettingsDword, std::string("\x01\x02", 2)},
        {"OddType", 0x12345678u, "xyz"},
        {"", kSettingsString, "unnamed value"},
    };
    SettingsKey* key = create(kAppKey);
    for (const Case& c : cases) ASSERT_EQ(set(key, c.name, c.type, c.data), kSettingsOk) << c.name;
    settingsCloseKey(key);

    // Drops what is held in memory, so the reads below come from the file.
    folder.reload();
    for (const Case& c : cases) {
        Stored s = get(kUser, kAppKey, c.name);
        EXPECT_EQ(s.result, kSettingsOk) << c.name;
        EXPECT_EQ(s.type, c.type) << c.name;
        EXPECT_EQ(s.data, c.data) << c.name;
    }
    // What was written parses back without a damaged line and is already canonical.
    std::string text = vtrtest::readFile(folder.file(kUser)), canonical;
    // The return value is the number of damaged lines. The comparison after it starts at the first
    // line break of each text, so the first line is left out.
    EXPECT_EQ(settingsParseText(text.data(), text.size(), &canonical), 0);
    EXPECT_EQ(canonical.substr(canonical.find('\n')), text.substr(text.find('\n')));
}

TEST(SettingsStore, KeysAndNamesIgnoreCaseAndKeepTheirFirstSpelling) {
    ScopedSettingsFolder folder;
    SettingsKey* key = create("Software\\Quillan");
    ASSERT_EQ(set(key, "LoadintTip", kSettingsString, "first"), kSettingsOk);
    settingsCloseKey(key);
    // The parent was first made as Quillan, so this key is saved under that spelling, and only the
    // new part VtR takes its spelling from here. One backslash at the end is allowed.
    key = create("SOFTWARE\\QUILLAN\\VtR\\");
    ASSERT_EQ(set(key, "loadinttip", kSettingsString, "other key"), kSettingsOk);
    settingsCloseKey(key);
    key = create("software\\quillan");
    // Matches the value written first, so it replaces the data but not the name.
    ASSERT_EQ(set(key, "LOADINTTIP", kSettingsString, "second"), kSettingsOk);
    settingsCloseKey(key);

    folder.reload();
    EXPECT_EQ(get(kUser, "SOFTWARE\\quillan", "loadintTIP").data, "second");
    EXPECT_EQ(get(kUser, "software\\Quillan\\vtr", "LoadintTip").data, "other key");
    std::string text = vtrtest::readFile(folder.file(kUser));
    EXPECT_NE(text.find("[\"Software\\\\Quillan\\\\VtR\"]"), std::string::npos) << text;
    // The name is as first written and the data is from the last write. The value of the same name
    // under VtR is a separate one and keeps its own spelling.
    EXPECT_NE(text.find("\"LoadintTip\"=sz:\"second\""), std::string::npos) << text;
}

TEST(SettingsStore, OpeningFindsOnlyKeysThatExistAndRefusesBadPaths) {
    ScopedSettingsFolder folder;
    SettingsKey* key = nullptr;
    // Asking for write access does not make a missing key; only settingsCreateKey does that.
    EXPECT_EQ(settingsOpenKey(kUser, kAppKey, true, &key), kSettingsNotFound);
    EXPECT_EQ(key, nullptr);
    // The root itself always exists.
    ASSERT_EQ(settingsOpenKey(kUser, "", false, &key), kSettingsOk);
    settingsCloseKey(key);

    // Creating the deepest key also creates A and A\B, which the loop below opens on their own.
    settingsCloseKey(create("A\\B\\C"));
    for (const char* path : {"A", "a\\b", "A\\B\\C", "A\\B\\C\\"}) {
        ASSERT_EQ(settingsOpenKey(kUser, path, false, &key), kSettingsOk) << path;
        settingsCloseKey(key);
    }
    // One character over the limit for a single part of a path.
    const std::string longPart(kSettingsMaxKeyPart + 1, 'x');
    // An empty part is refused wherever it stands: before a leading backslash, between two, or
    // before a second one at the end. Creating and opening apply the same rule.
    for (const char* path : {"\\A", "A\\\\B", "A\\B\\\\", longPart.c_str()}) {
        EXPECT_EQ(settingsCreateKey(kUser, path, &key), kSettingsBadName) << path;
        EXPECT_EQ(settingsOpenKey(kUser, path, false, &key), kSettingsBadName) << path;
    }

    ASSERT_EQ(settingsOpenKey(kUser, "A", false, &key), kSettingsOk);
    // The key was opened without write access, so the write is refused, and the read that follows
    // shows that nothing was stored.
    EXPECT_EQ(set(key, "x", kSettingsString, "no"), kSettingsAccessDenied);
    uint32_t type, size = 0;
    EXPECT_EQ(settingsGetValue(key, "x", &type, nullptr, &size), kSettingsNotFound);
    settingsCloseKey(key);
}

TEST(SettingsStore, GetEnumAndDeleteValues) {
    ScopedSettingsFolder folder;
    SettingsKey* key = create(kAppKey);
    set(key, "one", kSettingsString, "1");
    set(key, "two", kSettingsString, "22");
    set(key, "three", kSettingsDword, std::string(4, '\0'));
    set(key, "ONE", kSettingsString, "111");  // replaces in place, keeps the order

    char data[8];
    uint32_t type, size = 2;
    // The value now holds the three bytes of 111 and the buffer is said to have two. The call
    // fails but sets the size to the room needed.
    EXPECT_EQ(settingsGetValue(key, "One", &type, data, &size), kSettingsMoreData);
    EXPECT_EQ(size, 3u);
    size = 0;
    // With no buffer the call only asks for the size, and that counts as success even though the
    // size given is 0.
    EXPECT_EQ(settingsGetValue(key, "one", &type, nullptr, &size), kSettingsOk);
    EXPECT_EQ(size, 3u);

    std::vector<std::string> names;
    for (uint32_t i = 0;; ++i) {
        char name[16];
        // Both sizes are overwritten by the call with the actual lengths, so they must be set
        // again on each round.
        uint32_t nameSize = sizeof name, dataSize = sizeof data;
        int r = settingsEnumValue(key, i, name, &nameSize, &type, data, &dataSize);
        if (r == kSettingsNoMoreItems) break;
        ASSERT_EQ(r, kSettingsOk);
        names.push_back(std::string(name, nameSize));
    }
    // The order is that of the first writes. Replacing ONE moved nothing and kept the name as one.
    EXPECT_EQ(names, (std::vector<std::string>{"one", "two", "three"}));
    char tiny[3];
    uint32_t tinySize = sizeof tiny, dataSize = sizeof data;
    // Index 1 is two, whose data fits. The name needs three characters and a terminator, which is
    // one more than the buffer has, although the length returned on success leaves the terminator
    // out.
    EXPECT_EQ(settingsEnumValue(key, 1, tiny, &tinySize, &type, data, &dataSize), kSettingsMoreData);

    EXPECT_EQ(settingsDeleteValue(key, "TWO"), kSettingsOk);
    // The name was already removed under its other spelling, so a second delete finds nothing.
    EXPECT_EQ(settingsDeleteValue(key, "two"), kSettingsNotFound);
    settingsCloseKey(key);
    folder.reload();
    EXPECT_EQ(get(kUser, kAppKey, "two").result, kSettingsNotFound);
    EXPECT_EQ(get(kUser, kAppKey, "one").data, "111");
}

TEST(SettingsStore, MachineRootIsReadOnlyAndPrefersTheGameFolder) {
    ScopedSettingsFolder folder;
    const char* text = "[\"SOFTWARE\\\\Quillan\\\\VtR\\\\debug\"]\n\"Switch\"=dword:00000007\n";
    folder.write("HKEY_LOCAL_MACHINE.reg", text);
    folder.reload();
    Stored s = get(SettingsRoot::LocalMachine, "SOFTWARE\\Quillan\\VtR\\debug", "Switch");
    EXPECT_EQ(s.type, kSettingsDword);
    // The file writes a dword as hex digits, while the store gives its bytes with the lowest
    // first, so 00000007 becomes 07 00 00 00.
    EXPECT_EQ(s.data, std::string("\x07\0\0\0", 4));

    // The file in the game folder replaces the other one and is not merged with it, so Switch can
    // no longer be found below. The digits 0bb8 are 3000 and come back as b8 0b 00 00.
    folder.write("game/HKEY_LOCAL_MACHINE.reg", "[\"Hardware\"]\n\"~MHz\"=dword:00000bb8\n");
    folder.reload();
    EXPECT_EQ(settingsFilePath(SettingsRoot::LocalMachine), folder.gameFolder() + "/HKEY_LOCAL_MACHINE.reg");
    EXPECT_EQ(get(SettingsRoot::LocalMachine, "hardware", "~mhz").data, std::string("\xb8\x0b\0\0", 4));
    EXPECT_EQ(get(SettingsRoot::LocalMachine, "SOFTWARE\\Quillan\\VtR\\debug", "Switch").result,
              kSettingsNotFound);

    SettingsKey* key = nullptr;
    // The key exists and can be read, so it is the request for write access that is refused.
    EXPECT_EQ(settingsOpenKey(SettingsRoot::LocalMachine, "Hardware", true, &key), kSettingsAccessDenied);
    EXPECT_EQ(settingsCreateKey(SettingsRoot::LocalMachine, "New", &key), kSettingsAccessDenied);
    EXPECT_EQ(key, nullptr);
}

TEST(SettingsStore, DefaultFolderFollowsTheXdgRules) {
    vtrtest::TempDir home;
    std::string oldXdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const char* oldHomeEnv = std::getenv("HOME");
    std::string oldHome = oldHomeEnv ? oldHomeEnv : "";
    // The home folder is moved to a temporary one so that the default paths never point into the
    // real one.
    setenv("HOME", home.path().c_str(), 1);
    // Null for both folders brings back the default rules. It is called only once, so the changed
    // path further down shows that the environment is read again for each settingsFilePath.
    settingsSetFolders(nullptr, nullptr);

    setenv("XDG_CONFIG_HOME", (home.path() + "/cfg").c_str(), 1);
    EXPECT_EQ(settingsFilePath(kUser), home.path() + "/cfg/vtr/HKEY_CURRENT_USER.reg");
    // A relative value is ignored.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(settingsFilePath(kUser), home.path() + "/.config/vtr/HKEY_CURRENT_USER.reg");

    setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
    if (oldHomeEnv) setenv("HOME", oldHome.c_str(), 1);
    else unsetenv("HOME");
}

TEST(SettingsStore, DamagedFileKeepsWhatCanBeReadAndIsCopiedAsideBeforeTheNextSave) {
    struct Case {
        const char* why;
        std::string text;
        // The number of lines that cannot be used, not the number of values lost.
        int problems;
        std::vector<std::string> kept;  // "key|value|data"
    };
    // Damage stays within its line: an open quote ends at the line break and the next line is read
    // as usual. In the third case the key name has an empty part, so that line is one problem and
    // the value under it another, since giving it to K would put it in the wrong place. A name
    // repeated in other case is one problem, and the later value wins.
    const Case cases[] = {
        {"unknown type and stray text", "[\"K\"]\n\"a\"=sz:\"1\"\n\"b\"=float:2\njunk\n\"c\"=sz:\"3\"\n", 2,
         {"K|a|1", "K|c|3"}},
        {"unclosed quote and bad escape", "[\"K\"]\n\"a\"=sz:\"open\n\"b\"=sz:\"\\q\"\n\"c\"=sz:\"ok\"\n",
         2, {"K|c|ok"}},
        {"values of a broken key are not given to the previous key",
         "[\"K\"]\n\"a\"=sz:\"1\"\n[\"K\\\\\\\\X\"]\n\"b\"=sz:\"2\"\n[\"L\"]\n\"c\"=sz:\"3\"\n", 2,
         {"K|a|1", "L|c|3"}},
        {"value before any key, too many digits", "\"a\"=sz:\"1\"\n[\"K\"]\n\"b\"=dword:123456789\n"
         "\"c\"=sz:\"ok\"\n", 2, {"K|c|ok"}},
        {"repeated value keeps the last", "[\"K\"]\n\"a\"=sz:\"1\"\n\"A\"=sz:\"2\"\n", 1, {"K|a|2"}},
        {"bad hex bytes and trailing text", "[\"K\"]\n\"a\"=hex(3):01,zz\n\"b\"=qword:1 2\n"
         "\"c\"=hex(3):01, 02\r\n", 2, {"K|c|\x01\x02"}},
        {"binary garbage", std::string("\x00\xff[\"K\"\n\x01\"=\n", 11), 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScopedSettingsFolder folder;
        ReportCapture reports;
        folder.write("HKEY_CURRENT_USER.reg", c.text);
        folder.reload();
        std::string canonical;
        EXPECT_EQ(settingsParseText(c.text.data(), c.text.size(), &canonical), c.problems);
        EXPECT_EQ(get(kUser, "", "none").result, kSettingsNotFound);  // loads the file
        for (const std::string& k : c.kept) {
            // The text is split at the first two bars, so whatever follows the second one is data.
            size_t a = k.find('|'), b = k.find('|', a + 1);
            Stored s = get(kUser, k.substr(0, a).c_str(), k.substr(a + 1, b - a - 1).c_str());
            EXPECT_EQ(s.data, k.substr(b + 1)) << k;
        }
        // One report for the whole file, however many lines are damaged, and the reads above have
        // not added more.
        ASSERT_EQ(g_reports.size(), 1u);
        EXPECT_NE(g_reports[0].find("is damaged"), std::string::npos) << g_reports[0];

        // This leads to the first save after the damaged load. The save writes only what was
        // understood, so the file has to be copied aside before it is replaced.
        SettingsKey* key = create("New");
        EXPECT_EQ(set(key, "v", kSettingsString, "x"), kSettingsOk);
        settingsCloseKey(key);
        // The copy holds the damaged file byte for byte, including the lines the store could not
        // read.
        EXPECT_EQ(vtrtest::readFile(folder.file(kUser) + ".bad"), c.text);
        for (const std::string& k : c.kept) {
            size_t a = k.find('|'), b = k.find('|', a + 1);
            EXPECT_EQ(get(kUser, k.substr(0, a).c_str(), k.substr(a + 1, b - a - 1).c_str()).data,
                      k.substr(b + 1));
        }
    }
}

TEST(SettingsStore, UnreadableFileIsNeverOverwritten) {
    ScopedSettingsFolder folder;
    ReportCapture reports;
    // A folder where the file should be cannot be read as a file.
    ASSERT_EQ(mkdir(folder.file(kUser).c_str(), 0700), 0);
    folder.reload();
    SettingsKey* key = nullptr;
    // A missing file would simply start an empty store. Here the call has to fail, since an empty
    // store saved later would wipe out settings that could not be read.
    EXPECT_EQ(settingsCreateKey(kUser, "K", &key), kSettingsIoError);
    EXPECT_FALSE(g_reports.empty());
}

// The child waits inside the save, between the durable temporary file and the rename.
int g_stopSignalFd = -1;
// The byte tells the parent that the save has come this far. pause() returns after a handled
// signal, so the loop keeps the child here until it is killed.
void stopBeforeReplace(const char*) {
    char c = 'x';
    (void)!write(g_stopSignalFd, &c, 1);
    for (;;) pause();
}

TEST(SettingsStoreCrash, KillDuringSaveLeavesTheOldFileAndTheNextSaveWorks) {
    ScopedSettingsFolder folder;
    SettingsKey* key = create(kAppKey);
    ASSERT_EQ(set(key, "Name", kSettingsString, "old"), kSettingsOk);
    settingsCloseKey(key);
    const std::string before = vtrtest::readFile(folder.file(kUser));

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        g_stopSignalFd = fds[1];
        settingsSetBeforeReplaceHook(stopBeforeReplace);
        SettingsKey* k = nullptr;
        // The child works on the store it inherited through the fork, but opens a handle of its
        // own.
        settingsOpenKey(kUser, kAppKey, true, &k);
        set(k, "Name", kSettingsString, "new");
        // Reached only if the save ran through without stopping at the hook. The parent would then
        // see a normal exit and fail at WIFSIGNALED.
        _exit(0);
    }
    char c;
    // Blocks until the child is inside the save, so the kill falls between the finished temporary
    // file and the rename, without relying on timing.
    ASSERT_EQ(read(fds[0], &c, 1), 1);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    close(fds[1]);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(vtrtest::readFile(folder.file(kUser)), before);
    // The new text is complete in the temporary file, while the real file is still the old one
    // byte for byte. The reload below must ignore the temporary file.
    EXPECT_NE(vtrtest::readFile(folder.file(kUser) + ".tmp").find("\"new\""), std::string::npos);
    folder.reload();
    EXPECT_EQ(get(kUser, kAppKey, "Name").data, "old");

    // The leftover temporary file and the dead writer's lock do not stand in the way.
    ASSERT_EQ(settingsOpenKey(kUser, kAppKey, true, &key), kSettingsOk);
    EXPECT_EQ(set(key, "Name", kSettingsString, "newer"), kSettingsOk);
    settingsCloseKey(key);
    folder.reload();
    EXPECT_EQ(get(kUser, kAppKey, "Name").data, "newer");
}

TEST(SettingsStoreCrash, ASaveOfAnotherProcessIsNotLost) {
    ScopedSettingsFolder folder;
    SettingsKey* key = create(kAppKey);
    ASSERT_EQ(set(key, "Mine", kSettingsString, "1"), kSettingsOk);

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        SettingsKey* k = nullptr;
        int ok = settingsCreateKey(kUser, "Other", &k) == kSettingsOk &&
                 set(k, "Theirs", kSettingsString, "2") == kSettingsOk;
        // The outcome goes out as an exit code, because a failed expectation in the child would
        // not reach the parent. _exit ends the child without running the exit handlers inherited
        // from the parent.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // This process still holds the file as it was before the child's save.
    ASSERT_EQ(set(key, "Mine", kSettingsString, "3"), kSettingsOk);
    settingsCloseKey(key);
    folder.reload();
    // The save took in what was in the file by then and put its own change on top. Writing out the
    // parent's older copy would have lost this value.
    EXPECT_EQ(get(kUser, "Other", "Theirs").data, "2");
    EXPECT_EQ(get(kUser, kAppKey, "Mine").data, "3");
}

// Counts the file replacements, as the hook runs once in each save, just before the rename.
int g_replacements = 0;
void countReplace(const char*) { ++g_replacements; }

TEST(SettingsStore, BatchSavesOnceAtTheEnd) {
    ScopedSettingsFolder folder;
    SettingsKey* key = create(kAppKey);
    // Set to zero after the key is made, so that a save caused by the creation is not counted.
    g_replacements = 0;
    settingsSetBeforeReplaceHook(countReplace);
    settingsBeginBatch();
    // Batches nest: the first end only closes the inner one and saves nothing, and the second
    // writes all 20 values with a single replacement.
    settingsBeginBatch();
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(set(key, ("v" + std::to_string(i)).c_str(), kSettingsString, "x"), kSettingsOk);
    settingsEndBatch();
    EXPECT_EQ(g_replacements, 0);
    EXPECT_EQ(get(kUser, kAppKey, "v19").data, "x");  // seen before it is saved
    settingsEndBatch();
    EXPECT_EQ(g_replacements, 1);
    // The hook is shared by the whole process and would go on counting in later tests.
    settingsSetBeforeReplaceHook(nullptr);
    settingsCloseKey(key);
    folder.reload();
    EXPECT_EQ(get(kUser, kAppKey, "v0").data, "x");
    EXPECT_EQ(get(kUser, kAppKey, "v19").data, "x");
}

}  // namespace
