// LOD-info files from their data: the set from "lods.bin" (written here from a text fixture),
// lookups of the loaded infos, writing one file's infos back, and reloading a changed file.
#include "anim/lodload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "anim/lodinfo.h"
#include "anim/lodtable.h"
#include "anim/trick.h"
#include "core/earray.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "textparser/parserbin.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

// Runs the LOD-info loader over a small text file in a temporary data folder. writeBin() parses
// the text and stores it as the binary set, load() reads that set into the global LOD table, and
// the tests then look up, write back or reload single entries. writeBin() has to come before
// load(), and both need the file system that SetUp prepares. The text gives Veraviri two bands
// that meet at 150, while Roreduzaro has none and only asks for the automatic rule.
constexpr const char kLods[] =
    "LODInfo Veraviri\n"
    "\tAutoLOD\n"
    "\t\tLodFar 150\n"
    "\t\tLodFarFade 20\n"
    "\tEnd\n"
    "\tAutoLOD\n"
    "\t\tAllowedError 40\n"
    "\t\tLodNear 150\n"
    "\t\tLodFar 900\n"
    "\t\tLodFlags ErrorTriCount UseFallbackMaterial\n"
    "\t\tModelName Veraviri_low\n"
    "\tEnd\n"
    "End\n"
    "\n"
    "LODInfo Roreduzaro\n"
    "\tForceAutomatic 1\n"
    "End\n";

class LodData : public ::testing::Test {
protected:
    LodData() : cwd(dir.path()) {}
    // The file, LOD and trick modules keep global state, so they are reset before the data folder
    // of this test is opened.
    void SetUp() override {
        fileResetForTests();
        lodtableResetForTests();
        trickResetForTests();
        dir.write("data/lods/city.txt", kLods);
        FolderCacheSetMode(kPigModeSemiProduction);
        fileDataDirInit();
    }
    void TearDown() override {
        lodtableResetForTests();
        trickResetForTests();
        fileResetForTests();
    }
    // The ASSERT checks leave only this helper, not the test that called it; a failure here shows
    // up again when the load fails.
    void writeBin() {
        LodInfoList list{};
        bool ok = ParserLoadFiles(kLodInfoFolder, kLodInfoFileEnding, nullptr, 0, kLodInfoListTable, &list,
                                    nullptr, nullptr, nullptr);
        ASSERT_TRUE(ok);
        // The folder has to exist before the binary file can be written into it.
        std::filesystem::create_directories(dir.file("data/bin"));
        ASSERT_TRUE(ParserWriteBinaryFile(nullptr, ("/" + dir.file("data/bin/lods.bin")).c_str(), kLodInfoListTable,
                                          &list, nullptr, 0));
        // The list is local, so what the parser allocated for it must be released here.
        StructClearFields(kLodInfoListTable, &list);
    }
    // Keeps the loader's output out of the test log. The check is an EXPECT so that the capture is
    // ended even when the load fails.
    void load() {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(lodinfoLoadAll());
        testing::internal::GetCapturedStdout();
    }
    // Declared before cwd, which is built from its path and destroyed first, so the working
    // directory is left before the folder goes.
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd;
    vtrtest::ErrorCapture errors;
};

TEST_F(LodData, LoadedInfosAnswerForTheirGeometryFile) {
    writeBin();
    load();
    // The name matches without its "__Glow" part, and the path is cut down to "city.geo", which
    // stands for "lods/city.txt".
    LODInfo* info = lodinfoGetForModel("Veraviri__Glow", "c:/game/data/city.geo", 10, 100, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->flags, kLodInfoFromFile);
    EXPECT_STRCASEEQ(info->fileName, "lods/city.txt");
    ASSERT_EQ(eaSize(&info->lods), 2);
    EXPECT_FLOAT_EQ(info->lods[0]->lodFar, 150);
    EXPECT_FLOAT_EQ(info->lods[1]->allowedError, 40);
    EXPECT_EQ(info->lods[1]->lodFlags, kLodErrorTriCount | kLodUseFallbackMaterial);
    EXPECT_STREQ(info->lods[1]->modelName, "Veraviri_low");

    // A forced-automatic entry without bands gets the automatic rule each time it is asked.
    LODInfo* forced = lodinfoGetForModel("Roreduzaro", "city.geo", 1000, 100000, nullptr);
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(forced->flags, kLodInfoAutomatic);
    // Even 100000 triangles give only one band here, because no distances are passed for further
    // ones.
    EXPECT_EQ(eaSize(&forced->lods), 1);
    // The same model in another file is derived afresh.
    LODInfo* other = lodinfoGetForModel("Veraviri", "town.geo", 10, 100, nullptr);
    EXPECT_NE(other, info);
}

TEST_F(LodData, WritingReplacesTheEditedInfoAndKeepsTheRest) {
    writeBin();
    load();
    // The test keeps this record through both writes and destroys it at the end; the write does
    // not take it over.
    LODInfo* edited = lodinfoCreate();
    edited->modelName = strdup("Veraviri");
    AutoLOD* band = autoLodCreate();
    band->lodFar = 321;
    eaPush(&edited->lods, band);
    ASSERT_TRUE(lodinfoWrite("city.geo", edited));

    LODInfo** parsed = nullptr;
    ASSERT_TRUE(lodinfoParseFile("lods/city.txt", &parsed));
    // Still two entries: the edited one took the place of the old Veraviri entry and its two
    // bands, and Roreduzaro follows unchanged.
    ASSERT_EQ(eaSize(&parsed), 2);
    EXPECT_STREQ(parsed[0]->modelName, "Veraviri");
    ASSERT_EQ(eaSize(&parsed[0]->lods), 1);
    EXPECT_FLOAT_EQ(parsed[0]->lods[0]->lodFar, 321);
    EXPECT_STREQ(parsed[1]->modelName, "Roreduzaro");
    EXPECT_EQ(parsed[1]->forceAutomatic, 1);
    // The parsed records belong to the caller, so each is destroyed before the array, and the same
    // pointer then takes the next parse.
    for (int i = 0; i < eaSize(&parsed); ++i) lodinfoDestroy(parsed[i]);
    eaDestroy(&parsed);

    // A new model's info is appended; a geometry path without ".geo" is refused.
    trickSetString(&edited->modelName, "Zemivo");
    // No entry in the file has this name, so it becomes the third.
    ASSERT_TRUE(lodinfoWrite("city.geo", edited));
    ASSERT_TRUE(lodinfoParseFile("lods/city.txt", &parsed));
    EXPECT_EQ(eaSize(&parsed), 3);
    for (int i = 0; i < eaSize(&parsed); ++i) lodinfoDestroy(parsed[i]);
    eaDestroy(&parsed);
    EXPECT_FALSE(lodinfoWrite("city.anim", edited));
    EXPECT_TRUE(errors.saw("Unable to write LOD info for geo: city.anim"));
    lodinfoDestroy(edited);
}

TEST_F(LodData, AChangedFileReloadsIntoTheSameRecords) {
    writeBin();
    load();
    LODInfo* info = lodinfoGetForModel("Veraviri", "city.geo", 10, 100, nullptr);
    ASSERT_NE(info, nullptr);
    // Only the text changes; the binary set keeps the old bands, so the new value can only come
    // from the reload.
    dir.write("data/lods/city.txt",
              "LODInfo Veraviri\n\tAutoLOD\n\t\tLodFar 75\n\tEnd\nEnd\n");
    testing::internal::CaptureStdout();
    lodtableQueueReload("lods/city.txt");
    lodinfoCheckReload();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("LOD infos reloaded."), std::string::npos) << out;
    // Models hold on to the record's address, so the reload must change the bands inside it; the
    // two old ones give way to the single new one.
    EXPECT_EQ(lodinfoGetForModel("Veraviri", "city.geo", 10, 100, nullptr), info);
    ASSERT_EQ(eaSize(&info->lods), 1);
    EXPECT_FLOAT_EQ(info->lods[0]->lodFar, 75);

    // A broken file reports and leaves the loaded bands alone.
    dir.write("data/lods/city.txt", "LODInfo Veraviri\n\tAutoLOD\n\t\tLodFar\n");
    // LodFar has no value and both End lines are absent, so the parse fails.
    testing::internal::CaptureStdout();
    lodtableQueueReload("lods/city.txt");
    lodinfoCheckReload();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(errors.saw("Error reloading LOD info file: lods/city.txt"));
}

}  // namespace
