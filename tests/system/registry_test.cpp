// The application's settings: its key path, values, versions, installation folder, patch values.
#include "system/registry.h"

#include "file/regreader.h"
#include "platform/settingsstore.h"
#include "support/settingsfolder.h"
#include "system/appname.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vtrtest::ScopedSettingsFolder;

// Writes a value past the regXxx functions, so a test can plant any type and any bytes. The key is
// created if needed, and exactly data.size() bytes are stored, without a terminator. A failed
// ASSERT leaves just this helper, not the calling test.
void storeRaw(const char* subkey, const char* name, uint32_t type, const std::string& data) {
    SettingsKey* key = nullptr;
    ASSERT_EQ(settingsCreateKey(SettingsRoot::CurrentUser, subkey, &key), kSettingsOk);
    ASSERT_EQ(settingsSetValue(key, name, type, data.data(), uint32_t(data.size())), kSettingsOk);
    settingsCloseKey(key);
}

// Gives kSettingsNone both when the key is missing and when the value is, so callers can use it as
// a test for absence. The null data and size arguments ask for the type alone.
uint32_t storedType(const char* subkey, const char* name) {
    SettingsKey* key = nullptr;
    uint32_t type = kSettingsNone;
    if (settingsOpenKey(SettingsRoot::CurrentUser, subkey, false, &key) != kSettingsOk) return type;
    if (settingsGetValue(key, name, &type, nullptr, nullptr) != kSettingsOk) type = kSettingsNone;
    settingsCloseKey(key);
    return type;
}

// Renames the application for one scope. The destructor sets the fixed name "VtR" and not the
// previous one, so nested use would not restore an outer name.
struct ShortName {
    explicit ShortName(const char* name) { appSetShortName(name); }
    ~ShortName() { appSetShortName("VtR"); }
};

TEST(Registry, AppValuesAreEmptyWithoutTheKeyAndRoundTrip) {
    ScopedSettingsFolder folder;
    // Filled beforehand so that an empty result cannot come from a buffer that happened to be
    // empty.
    char buf[kRegAppStringSize] = "unchanged";
    EXPECT_EQ(regGetAppInt("LoadintTip"), 0);
    EXPECT_STREQ(regGetAppString(buf, "Name"), "");

    regSetAppInt(12, "LoadintTip");
    regSetAppString("Veraviri", "Name");
    folder.reload();
    // Value names are matched without regard to case, here and for "NAME" below.
    EXPECT_EQ(regGetAppInt("loadinttip"), 12);
    EXPECT_STREQ(regGetAppString(buf, "NAME"), "Veraviri");
    EXPECT_EQ(storedType("SOFTWARE\\Quillan\\VtR", "LoadintTip"), kSettingsDword);

    // Each reads the other's type as absent.
    EXPECT_EQ(regGetAppInt("Name"), 0);
    EXPECT_STREQ(regGetAppString(buf, "LoadintTip"), "");
    storeRaw("SOFTWARE\\Quillan\\VtR", "Home", kSettingsExpandString, "%HOME%");
    // The text comes back as stored; the variable between the percent signs is not expanded.
    EXPECT_STREQ(regGetAppString(buf, "Home"), "%HOME%");
    regSetAppString("%TMP%", "Home");
    // Writing a text with percent signs over an expandable string leaves the value expandable.
    EXPECT_EQ(storedType("SOFTWARE\\Quillan\\VtR", "Home"), kSettingsExpandString);
}

TEST(Registry, FindTellsAbsentFromZeroAndDeleteRemovesAnyType) {
    ScopedSettingsFolder folder;
    // 7 is a marker: a failed find must leave the caller's variable as it was.
    int value = 7;
    EXPECT_FALSE(regFindAppInt("Verify", &value));
    regDeleteAppValue("Verify");   // absent: nothing happens
    EXPECT_EQ(value, 7);
    regSetAppInt(0, "Verify");
    // A stored 0 is found, which regGetAppInt cannot tell from a missing value because it gives 0
    // for both.
    EXPECT_TRUE(regFindAppInt("Verify", &value));
    EXPECT_EQ(value, 0);
    // A null output pointer is allowed and turns the call into a plain test for presence.
    EXPECT_TRUE(regFindAppInt("Verify", nullptr));
    storeRaw("SOFTWARE\\Quillan\\VtR", "Said", kSettingsString, "1");
    EXPECT_FALSE(regFindAppInt("Said", &value));   // a text is no number

    regDeleteAppValue("Verify");
    regDeleteAppValue("Said");
    folder.reload();
    EXPECT_EQ(storedType("SOFTWARE\\Quillan\\VtR", "Verify"), kSettingsNone);
    EXPECT_EQ(storedType("SOFTWARE\\Quillan\\VtR", "Said"), kSettingsNone);
}

TEST(Registry, TheKeyPathFollowsTheNameButTheOpenedKeyStays) {
    ScopedSettingsFolder folder;
    EXPECT_STREQ(regGetAppKeyPath(), "HKEY_CURRENT_USER\\SOFTWARE\\Quillan\\VtR");
    regSetAppInt(1, "Opened");  // opens the application key
    // Declared after folder, so the name is put back before the settings folder goes away.
    ShortName rename("Tools");
    EXPECT_STREQ(regGetAppKeyPath(), "HKEY_CURRENT_USER\\SOFTWARE\\Quillan\\Tools");
    regSetAppInt(2, "AfterRename");
    // The write after the rename still lands under VtR: the path text is built from the current
    // name, while the key opened earlier stays in use.
    EXPECT_EQ(storedType("SOFTWARE\\Quillan\\VtR", "AfterRename"), kSettingsDword);
    EXPECT_EQ(storedType("SOFTWARE\\Quillan\\Tools", "AfterRename"), kSettingsNone);
}

TEST(Registry, VersionsAreStringsKeptPerApplicationUntilCleared) {
    ScopedSettingsFolder folder;
    // The version cache belongs to the program and not to the folder, so an entry from an earlier
    // test would hide this test's values.
    regClearCache();
    EXPECT_EQ(regGetCurrentVersion("VtR"), nullptr);
    // The length is given because the data contains zero bytes; built from the bare literal, the
    // string would end after its first byte.
    storeRaw("SOFTWARE\\Quillan\\VtR", "CurrentVersion", kSettingsDword, std::string("\x01\0\0\0", 4));
    EXPECT_EQ(regGetCurrentVersion("VtR"), nullptr);  // a number is not a version

    storeRaw("SOFTWARE\\Quillan\\VtR", "CurrentVersion", kSettingsString, "1.2.3");
    storeRaw("SOFTWARE\\Quillan\\VtR", "LastVersion", kSettingsString, "1.2.2");
    storeRaw("SOFTWARE\\Quillan\\Tools", "CurrentVersion", kSettingsString, "9.0");
    // The two null answers above were not remembered, since the version is found now without
    // clearing the cache.
    ASSERT_NE(regGetCurrentVersion("VtR"), nullptr);
    EXPECT_STREQ(regGetCurrentVersion("VtR"), "1.2.3");
    EXPECT_STREQ(regGetLastVersion("vtr"), "1.2.2");

    storeRaw("SOFTWARE\\Quillan\\VtR", "CurrentVersion", kSettingsString, "1.2.4");
    // Still 1.2.3 although the store says 1.2.4: a version that was found is served from the
    // cache.
    EXPECT_STREQ(regGetCurrentVersion("VtR"), "1.2.3");
    // The cache holds one application at a time, so asking for Tools pushes out the entry of VtR
    // and the next line reads the store again.
    EXPECT_STREQ(regGetCurrentVersion("Tools"), "9.0");
    EXPECT_STREQ(regGetCurrentVersion("VtR"), "1.2.4");  // another name was asked in between
    storeRaw("SOFTWARE\\Quillan\\VtR", "CurrentVersion", kSettingsString, "1.2.5");
    // Without this the next call would still give 1.2.4.
    regClearCache();
    EXPECT_STREQ(regGetCurrentVersion(nullptr), "1.2.5");  // null is the application's own name
    // Leaves no version behind for later tests.
    regClearCache();
}

TEST(Registry, InstallDirIsAPlainStringKeptOnceFound) {
    ScopedSettingsFolder folder;
    SettingsKey* key = nullptr;
    // The null checks must come before the first success, because a folder that was found is kept
    // from then on.
    EXPECT_EQ(regGetInstallDir(), nullptr);
    // The key can be opened although this test has stored nothing yet: the lookup above leaves it
    // in place.
    ASSERT_EQ(settingsOpenKey(SettingsRoot::CurrentUser, "SOFTWARE\\Quillan\\VtR", false, &key), kSettingsOk);
    settingsCloseKey(key);

    storeRaw("SOFTWARE\\Quillan\\VtR", "Installation Directory", kSettingsExpandString, "%ProgramFiles%");
    EXPECT_EQ(regGetInstallDir(), nullptr);
    // A value of the wrong type is not just ignored. The lookup deletes it from the store.
    EXPECT_EQ(storedType("SOFTWARE\\Quillan\\VtR", "Installation Directory"), kSettingsNone);

    regSetInstallDir("/games/vtr");
    EXPECT_EQ(storedType("SOFTWARE\\Quillan\\VtR", "Installation Directory"), kSettingsString);
    ASSERT_NE(regGetInstallDir(), nullptr);
    EXPECT_STREQ(regGetInstallDir(), "/games/vtr");
    regSetInstallDir("/elsewhere");
    // Setting a new folder does not touch the one already found, so the running program keeps
    // using /games/vtr.
    EXPECT_STREQ(regGetInstallDir(), "/games/vtr");
}

TEST(Registry, PatcherValuesAreReadOnce) {
    ScopedSettingsFolder folder;
    storeRaw("SOFTWARE\\Quillan\\VtR", "PatchValue", kSettingsString, "p1");
    EXPECT_STREQ(regGetPatchValue(), "p1");
    EXPECT_STREQ(regGetTransferRate(), "");
    storeRaw("SOFTWARE\\Quillan\\VtR", "PatchValue", kSettingsString, "p2");
    storeRaw("SOFTWARE\\Quillan\\VtR", "TransferRate", kSettingsString, "100");
    EXPECT_STREQ(regGetPatchValue(), "p1");
    // A missing value is remembered as well: the first read gave an empty string, and the 100
    // stored since then is not seen.
    EXPECT_STREQ(regGetTransferRate(), "");
}

}  // namespace
