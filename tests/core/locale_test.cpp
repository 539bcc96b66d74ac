// Locales: the table with only English enabled, the region, the remembered locale and its
// command-line setters, path localising, and message stores of several locales.
#include "core/language/locale.h"

#include <gtest/gtest.h>

#include <string>

#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "file/file.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/settingsfolder.h"
#include "support/testutil.h"
#include "system/registry.h"

namespace {

TEST(Locale, OnlyEnglishIsEnabled) {
    EXPECT_STREQ(locGetName(5), "English");
    EXPECT_STREQ(locGetCode(6), "en");
    EXPECT_STREQ(locGetName(-3), "English");
    EXPECT_EQ(locGetWindowsLocale(5), 1031);
    EXPECT_EQ(locGetWindowsLocale(9), 1033);
    EXPECT_EQ(locGetSupportedFlag(0), 1);
    EXPECT_EQ(locGetSupportedFlag(5), 0);
    EXPECT_EQ(locGetSelectableFlag(6), 0);
    EXPECT_TRUE(locIsSelectable(0));
    EXPECT_FALSE(locIsImplemented(7));
    EXPECT_EQ(locGetCount(), 8);
}

TEST(Locale, LookupsByNameNumberAndWindowsId) {
    EXPECT_EQ(locGetIDByName("german"), 5);
    EXPECT_EQ(locGetIDByName("Klingon"), 0);
    EXPECT_EQ(locGetIDByNameOrNumber("5"), 0);
    EXPECT_EQ(locGetIDByNameOrNumber("0"), 0);
    EXPECT_EQ(locGetIDByNameOrNumber("French"), 6);
    EXPECT_EQ(locGetIDByWindowsLocale(1036), 6);
    EXPECT_EQ(locGetIDByWindowsLocale(12345), 0);
}

TEST(Locale, EuropeanRegion) {
    EXPECT_FALSE(locIsEuropean(0));
    EXPECT_TRUE(locIsEuropean(7));
    locApplySetRegionOption("EU");
    EXPECT_EQ(locGetRegion(), LOCREGION_EU);
    EXPECT_TRUE(locIsEuropean(0));
    EXPECT_TRUE(locIsEuropeanEnabled(5));  // read as English, which the region makes European
    locApplySetRegionOption("US");
    EXPECT_EQ(locGetRegion(), LOCREGION_DEFAULT);
    EXPECT_FALSE(locIsEuropeanEnabled(5));
}

TEST(Locale, SetLocaleOptionWritesOnlySelectableLocales) {
    vtrtest::ScopedSettingsFolder settings;
    regSetAppInt(42, kLocaleRegistryValue);
    locApplySetLocaleOption("1031");
    EXPECT_EQ(locGetRegistryLocale(), 42);
    locApplySetLocaleOption("1033");
    EXPECT_EQ(locGetRegistryLocale(), 0);
    regSetAppInt(42, kLocaleRegistryValue);
    locApplySetLocaleOption("12345");
    EXPECT_EQ(locGetRegistryLocale(), 0);
    // Start-up rewrites a remembered locale that cannot be selected.
    regSetAppInt(6, kLocaleRegistryValue);
    locCheckRegistryLocale();
    EXPECT_EQ(locGetRegistryLocale(), 0);
}

TEST(Locale, ServerLocaleRefusesLocalesThatAreNotSelectable) {
    vtrtest::ErrorCapture errors;
    locSetServerLocale(5);
    EXPECT_TRUE(errors.saw("Unsupported locale '5' for servers!"));
    EXPECT_EQ(locGetServerLocale(), 0);
}

TEST(Locale, LocalizePathInsertsTheLanguageFolder) {
    vtrtest::ErrorCapture errors;
    EXPECT_STREQ(mmsLocalizePath("texts\\x.ms", 0), "texts\\English\\x.ms");
    EXPECT_STREQ(mmsLocalizePath("data/TEXTS/sub/x.ms", 0), "data/TEXTS/English\\sub/x.ms");
    EXPECT_EQ(mmsLocalizePath("texts\\x.ms", 5), nullptr);
    EXPECT_EQ(mmsLocalizePath("menu/x.ms", 0), nullptr);
    EXPECT_TRUE(errors.saw("holds no texts folder"));
}

class MultiStoreTest : public ::testing::Test {
protected:
    MultiStoreTest() : cwd(dir.path()) { fileResetForTests(); }
    ~MultiStoreTest() override { multiMessageStoreDestroy(store); }
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd;
    MultiMessageStore* store = nullptr;
    static int loads;
    static void countLoad(MessageStore*) { ++loads; }
};
int MultiStoreTest::loads = 0;

TEST_F(MultiStoreTest, LoadsFromLocalisedPathsAndFallsBackToEnglish) {
    dir.write("texts/English/a.ms", "\"Hello\", \"Hi {Who}\"\r\n");
    dir.write("texts/a.types", "\"Hello\" {Who, %s}\n");
    dir.write("texts/English/more/b.ms", "\"Extra\", \"more\"\r\n");
    const char* files[] = {"texts/a.ms", "texts/a.types", "TEXTS/A.MS", nullptr, nullptr, nullptr};
    const char* folders[] = {"texts/more", nullptr};
    loads = 0;
    multiMessageStoreCreate(&store, nullptr, nullptr, 0, nullptr, files, folders, countLoad, 0);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(mmsHasFile(store, "TEXTS/a.ms"));
    EXPECT_TRUE(mmsHasFile(store, "texts/more/b.ms"));
    EXPECT_EQ(eaSize(&store->files), 5);  // two pairs and the closing null

    EXPECT_STREQ(mmsFindMessage(0, store, "Hello"), "Hi {Who}");
    EXPECT_STREQ(mmsFindMessage(5, store, "Extra"), "more");
    char buffer[64];
    EXPECT_EQ(mmsPrintf(6, store, buffer, sizeof buffer, "Hello", nullptr, nullptr, 0, "you"), 6);
    EXPECT_STREQ(buffer, "Hi you");
    const char* key = "Absent";
    EXPECT_EQ(mmsFindMessage(3, store, key), key);
    EXPECT_EQ(loads, 1);

    // Re-creating in the same slot replaces the record and counts as a reload.
    multiMessageStoreCreate(&store, nullptr, nullptr, -1, nullptr, files, nullptr, nullptr, 0);
    EXPECT_STREQ(mmsFindMessage(0, store, "Hello"), "Hi {Who}");
    EXPECT_FALSE(mmsHasFile(store, "texts/more/b.ms"));
}

}  // namespace
