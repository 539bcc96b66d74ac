// Material tricks from their data: the set comes from "tricks.bin" alone (written here from
// text fixtures with the parser's writer), every keyword lands in its field with the file
// format's defaults, and a changed text file reloads into the set by record name.
#include "anim/trickload.h"

#include "anim/lodinfo.h"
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

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// LodFar appears at two levels: 120 belongs to the trick and 80 to its AutoLOD block. Ovelmar sets
// a single keyword, which leaves the rest to the defaults.
constexpr const char kObjects[] =
    "Trick Brickwork\n"
    "\tLodFar 120\n"
    "\tTrickFlags DoubleSided NoColl\n"
    "\tGroupFlags VisTray\n"
    "\tRotate 0.5\n"
    "\tSwayPitch 0.25 2\n"
    "\tTintColor0 10 20 30\n"
    "\tStAnim 1.5 2 Ripple PINGPONG\n"
    "\tAutoLOD\n"
    "\t\tAllowedError 0.3\n"
    "\t\tLodFar 80\n"
    "\t\tLodFlags ErrorTriCount\n"
    "\t\tModelName Brickwork_low\n"
    "\tEnd\n"
    "End\n"
    "\n"
    "Trick Ovelmar\n"
    "\tWaterReflectionStrength 75\n"
    "End\n";

// Tivorak gives the bare minimum and has to be completed by defaults and post-load rules. Quenzel
// mixes the scalar form, AmbientScale, with the vector form, DiffuseScaleVec, to check that both
// end in three values.
constexpr const char kTextures[] =
    "Texture /Tivorak.tga\n"
    "\tDualColor1 Tivorak_dual\n"
    "End\n"
    "\n"
    "Texture Quenzel\n"
    "\tBlend Quenzel_blend\n"
    "\tBase1 Quenzel_base\n"
    "\tBase1Scroll 0.1 0\n"
    "\tMultiply1 Quenzel_mult\n"
    "\tMultiply1Scale 2 3\n"
    "\tAmbientScale 0.5\n"
    "\tDiffuseScaleVec 0.75 1 1\n"
    "\tColor3 0 0 9\n"
    "\tMaxAddGlow 40\n"
    "\tFlags RepeatS\n"
    "\tFallback\n"
    "\t\tBase Quenzel_cheap\n"
    "\t\tBlendType ColorBlendDual\n"
    "\t\tDiffuseScale 0.25\n"
    "\tEnd\n"
    "End\n";

// Uses the real data loader. The bin is not written during set-up: each test calls writeBin and
// then load, and may change files between the two.
class TrickData : public ::testing::Test {
protected:
    TrickData() : cwd(dir.path()) {}
    void SetUp() override {
        fileResetForTests();
        trickResetForTests();
        trickSetLoader(trickDataLoader());
        dir.write("data/tricks/objects.txt", kObjects);
        dir.write("data/tricks/textures.txt", kTextures);
        // The mode and the text files are in place before the data folder is initialised, so the
        // start-up below already sees both.
        FolderCacheSetMode(kPigModeSemiProduction);
        fileDataDirInit();
    }
    // The set is reset while its loader is still attached, and only then is the loader removed.
    void TearDown() override {
        trickResetForTests();
        trickSetLoader(nullptr);
        fileResetForTests();
    }
    // The bin as the data build makes it: the text files parsed and the fix-up applied.
    void writeBin() {
        // Starts zeroed, because the parser appends its records to these lists. The asserts below
        // leave only this helper when they fail; the calling test carries on.
        TrickLists lists{};
        ASSERT_TRUE(ParserLoadFiles(kTrickFolder, kTrickFileEnding, nullptr, 0, kTrickListsTable, &lists, nullptr,
                                    nullptr, nullptr));
        trickLoadFixup(&lists);
        // Set-up creates only the folder for the text files, so the one for the bin has to be made
        // first.
        std::filesystem::create_directories(dir.file("data/bin"));
        ASSERT_TRUE(ParserWriteBinaryFile(nullptr, ("/" + dir.file("data/bin/tricks.bin")).c_str(), kTrickListsTable,
                                          &lists, nullptr, 0));
        // The parsed records are cleared once written, so what a test sees can only have come back
        // through the bin.
        StructClearFields(kTrickListsTable, &lists);
    }
    void load() {
        // The output is captured just to keep it out of the test log. Captures cannot be nested,
        // so a test that reads the output itself must not do so around this call.
        testing::internal::CaptureStdout();
        trickLoad();
        testing::internal::GetCapturedStdout();
    }
    TextureTrick* texture(const char* name) { return trickFromTextureName(name, nullptr); }

    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd;
    vtrtest::ErrorCapture errors;
};

TEST_F(TrickData, ObjectTricksReadEveryKeywordWithTheFormatsDefaults) {
    writeBin();
    load();
    // Looked up as a model would be, through the suffix after the double underscore.
    TrickInfo* brick = trickFromObjectName("wall__Brickwork", nullptr);
    ASSERT_NE(brick, nullptr);
    EXPECT_FLOAT_EQ(brick->lodFar, 120);
    EXPECT_EQ(brick->node.flags1, kTrickDoubleSided | kTrickNoColl);
    EXPECT_EQ(brick->objFlags & kObjVisTrayBits, kObjVisTrayBits);  // the post-load rules ran
    EXPECT_FLOAT_EQ(brick->sway[0], 0.5f);                          // Rotate
    EXPECT_FLOAT_EQ(brick->swayPitch[1], 2);
    EXPECT_EQ(brick->node.tintColor0[2], 30);
    // The text does not mention the skew. Ovelmar below gets the same 30 although it does set the
    // strength, so each field has its default independently.
    EXPECT_FLOAT_EQ(brick->waterReflectionSkew, 30);
    EXPECT_STRCASEEQ(brick->fileName, "tricks/objects.txt");
    ASSERT_EQ(eaSize(&brick->stAnims), 1);
    EXPECT_FLOAT_EQ(brick->stAnims[0]->speedScale, 1.5f);
    EXPECT_STREQ(brick->stAnims[0]->name, "Ripple");
    EXPECT_EQ(brick->stAnims[0]->flags, kStAnimPingPong);
    ASSERT_EQ(eaSize(&brick->autoLods), 1);
    EXPECT_FLOAT_EQ(brick->autoLods[0]->allowedError, 0.3f);
    EXPECT_EQ(brick->autoLods[0]->lodFlags, 2u);
    EXPECT_STREQ(brick->autoLods[0]->modelName, "Brickwork_low");

    TrickInfo* other = trickFromObjectName("Ovelmar", nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_FLOAT_EQ(other->waterReflectionStrength, 75);
    EXPECT_FLOAT_EQ(other->waterReflectionSkew, 30);
}

TEST_F(TrickData, TextureTricksTakeVectorAndLayerDefaultsForWhatTheFileLeavesOut) {
    writeBin();
    load();
    // Named with a leading slash and an extension; only DualColor1, no Blend.
    TextureTrick* dual = texture("Tivorak");
    ASSERT_NE(dual, nullptr);
    // The lone DualColor1 texture has been moved to the Blend layer, which leaves its own slot
    // empty.
    EXPECT_STREQ(dual->layers[kTexSlotBlend].name, "Tivorak_dual");
    EXPECT_EQ(dual->layers[kTexSlotDualColor1].name, nullptr);
    EXPECT_EQ(dual->blendType, kBlendColorBlendDual);
    EXPECT_FLOAT_EQ(dual->gloss, 1);
    EXPECT_FLOAT_EQ(dual->ambientScaleVec[2], 0.25f);  // (1, 1, 1) x 0.25 without a bump map
    EXPECT_FLOAT_EQ(dual->diffuseScaleVec[0], 0.5f);
    EXPECT_FLOAT_EQ(dual->reflectivityPower, -1);

    TextureTrick* q = texture("Quenzel");
    ASSERT_NE(q, nullptr);
    // Stays at 0.5: the factor of 0.25 that lowers Tivorak's ambient light is not applied to this
    // record.
    for (float v : q->ambientScaleVec) EXPECT_FLOAT_EQ(v, 0.5f);   // AmbientScale spread
    // The file gives 0.75, 1, 1. The first component is copied over the other two.
    for (float v : q->diffuseScaleVec) EXPECT_FLOAT_EQ(v, 0.75f);
    // The default is 1 and not 0, so a layer that is only named, or has only a scroll, is drawn at
    // its normal size.
    EXPECT_FLOAT_EQ(q->layers[kTexSlotBase1].scale[0], 1);        // named without a scale
    EXPECT_FLOAT_EQ(q->layers[kTexSlotBase1].scroll[0], 0.1f);
    EXPECT_FLOAT_EQ(q->layers[kTexSlotMultiply1].scale[1], 3);
    // The bytes 0 0 9 count as a colour because one of them is not zero; Tivorak names no Color3
    // and stays off.
    EXPECT_TRUE(q->color3On);
    EXPECT_FALSE(dual->color3On);
    EXPECT_EQ(q->maxAddGlow, 40);
    EXPECT_EQ(q->flags & kTexRepeatS, kTexRepeatS);
    EXPECT_FLOAT_EQ(q->specularExponent1, 8);
    EXPECT_STREQ(q->fallback.base, "Quenzel_cheap");
    EXPECT_EQ(q->fallback.blendType, kBlendColorBlendDual);
    // The single DiffuseScale spreads over the fallback's own vector, and the ambient vector
    // beside it defaults to 1.
    for (float v : q->fallback.diffuseScaleVec) EXPECT_FLOAT_EQ(v, 0.25f);
    for (float v : q->fallback.ambientScaleVec) EXPECT_FLOAT_EQ(v, 1);
}

TEST_F(TrickData, TheSetComesFromTheBinAloneAndAMissingBinLeavesItEmpty) {
    writeBin();
    // Changed after the bin was written, so the two sources disagree and the value found tells
    // which one was read.
    dir.write("data/tricks/objects.txt", "Trick Brickwork\n\tLodFar 5\nEnd\n");
    load();
    ASSERT_NE(trickFromObjectName("Brickwork", nullptr), nullptr);
    EXPECT_FLOAT_EQ(trickFromObjectName("Brickwork", nullptr)->lodFar, 120);  // the bin's, not the text's

    trickResetForTests();
    std::filesystem::remove(dir.file("data/bin/tricks.bin"));
    TrickLists lists{};
    // Called directly to see the failure itself; the full load further down must get through the
    // same failure and simply find no tricks.
    EXPECT_FALSE(trickLoadAllFromData(&lists));
    EXPECT_EQ(eaSize(&lists.tricks), 0);
    EXPECT_EQ(eaSize(&lists.texTricks), 0);
    load();
    EXPECT_EQ(trickFromObjectName("Brickwork", nullptr), nullptr);
}

TEST_F(TrickData, AChangedFileReloadsIntoTheSetByName) {
    writeBin();
    load();
    TrickInfo* brick = trickFromObjectName("Brickwork", nullptr);
    ASSERT_NE(brick, nullptr);
    dir.write("data/tricks/objects.txt",
              "Trick Brickwork\n\tLodFar 64\nEnd\n\nTrick Sarvolen\n\tTrickFlags NoDraw\nEnd\n");
    testing::internal::CaptureStdout();
    trickQueueReload("tricks/objects.txt");
    trickCheckReloads();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Tricks reloaded"), std::string::npos) << out;
    // The same address as before the reload, so pointers held elsewhere stay valid and see the new
    // values.
    EXPECT_EQ(trickFromObjectName("Brickwork", nullptr), brick);  // updated in place
    EXPECT_FLOAT_EQ(brick->lodFar, 64);
    // The new text has no StAnim line. The old animation is gone, so the record is replaced in
    // full and not merged with its earlier contents.
    EXPECT_EQ(eaSize(&brick->stAnims), 0);
    ASSERT_NE(trickFromObjectName("Sarvolen", nullptr), nullptr);
    EXPECT_EQ(trickFromObjectName("Sarvolen", nullptr)->node.flags1, kTrickNoDraw);
    EXPECT_EQ(trickFromObjectName("Ovelmar", nullptr), nullptr);  // gone from the file
    EXPECT_NE(texture("Quenzel"), nullptr);                     // another file's records stay

    // A file that does not parse changes nothing.
    dir.write("data/tricks/objects.txt", "Trick Brickwork\n\tLodFar\n\tNoSuchKeyword 3\nEnd\n");
    testing::internal::CaptureStdout();
    trickQueueReload("tricks/objects.txt");
    trickCheckReloads();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(errors.saw("Error reloading trick file"));
    // Still the 64 from the reload before: the broken file neither clears the record nor brings
    // back the bin's 120.
    EXPECT_FLOAT_EQ(brick->lodFar, 64);
}

}  // namespace
