// Player-made villain groups: the file text both ways, lookups over the group list and the name
// and duplicate checks. No message store is loaded, so localised texts are their keys.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/earray.h"
#include "costume/customvillaingroup.h"
#include "costume/pcccritter.h"
#include "support/errorcapture.h"
#include "system/sysinfo.h"

namespace {

// Group files are parsed from text, written out and parsed again, and the records in between are
// checked field by field, by lookup and by the name checks. This sample fills both kinds of member
// and both lists of members that do not spawn alone. Lookups search the global
// g_CustomVillainGroups, so a group has to be pushed there before it can be found. Pushing also
// hands it over: the fixture destroys what the list holds, while a group that stays local is
// destroyed by its test.
constexpr const char* kGroupText =
    "DisplayName \"Roreduzaro Pack\"\n"
    "ExistingVillains\n{\n LevelIdx 2\n CostumeIdx \"Quennel Lord\"\n Name Quennel_Boss\n Set 1\n"
    " DisplayName Vathrimor\n}\n"
    "ExistingVillains\n{\n CostumeIdx RandomMinion\n Name Ulnessa_Kin\n}\n"
    "DontAutoSpawnEV Quennel_Boss\n"
    "CustomVillains\n{\n ReferenceFile Zorvathi.critter\n Name \"Zorvathi Kel\"\n"
    " VillainGroup \"Roreduzaro Pack\"\n Designation Contact\n}\n"
    "DontAutoSpawnPCC Zorvathi.critter\n";

class Groups : public ::testing::Test {
protected:
    // The groups go before the array that holds their pointers; afterwards the global list is
    // empty for the next test.
    void TearDown() override {
        for (int i = 0; i < eaSize(&g_CustomVillainGroups); ++i) cvg_Destroy(g_CustomVillainGroups[i]);
        eaDestroy(&g_CustomVillainGroups);
    }
};

TEST_F(Groups, FileReadsWritesBackAndFindsByName) {
    CustomVillainGroup* group = cvg_ReadText(kGroupText);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(eaSize(&group->existingVillains), 2);
    EXPECT_EQ(group->existingVillains[0]->levelIdx, 2);
    EXPECT_EQ(group->existingVillains[0]->set, 1);
    // The second block gives no level index and names a random choice instead of a costume.
    EXPECT_STREQ(group->existingVillains[1]->costumeIdx, "RandomMinion");
    ASSERT_EQ(eaSize(&group->customVillains), 1);
    EXPECT_EQ(group->customVillains[0]->designation, kPccContact);
    ASSERT_EQ(eaSize(&group->dontAutoSpawnPCC), 1);
    EXPECT_STREQ(group->dontAutoSpawnPCC[0], "Zorvathi.critter");

    const std::string written = cvg_WriteText(group);
    CustomVillainGroup* again = cvg_ReadText(written.c_str());
    ASSERT_NE(again, nullptr) << written;
    // The second writing is compared with the first, not with the sample, because the writer need
    // not keep the sample's layout or field order.
    EXPECT_EQ(cvg_WriteText(again), written);
    cvg_Destroy(again);

    // From here the list owns the group, so there is no cvg_Destroy at the end of this test.
    eaPush(&g_CustomVillainGroups, group);
    // Group names match whatever their case, but only as a whole. "Ulnessa" begins a villain's
    // name in the sample, not a group's, and null finds nothing.
    EXPECT_EQ(cvg_FindIndex("roreduzaro PACK"), 0);
    EXPECT_EQ(cvg_FindIndex("Ulnessa"), -1);
    EXPECT_EQ(cvg_FindIndex(nullptr), -1);
    // The key is the critter's reference file, again in any case, and not its display name.
    EXPECT_EQ(cvg_FindCritterByName("ZORVATHI.critter"), group->customVillains[0]);
    EXPECT_EQ(cvg_FindCritterByName("Other.critter"), nullptr);
}

TEST_F(Groups, MalformedFileGivesNoGroup) {
    vtrtest::ErrorCapture errors;
    // In turn: a quote that is never closed, an unknown field inside a block, and an unknown field
    // at the top level. Each spoils the whole file, not just its own entry.
    for (const char* text : {"DisplayName \"open\n", "ExistingVillains\n{\n Bogus 1\n}\n", "Nothing 1\n"})
        EXPECT_EQ(cvg_ReadText(text), nullptr) << text;
}

// Two villains count as duplicates when name, costume choice and display name all agree; in the
// last case a display name on one of them is enough to tell them apart. "NoneString" is refused
// because, without a message store, it is the localised text for no name.
TEST_F(Groups, NameAndDuplicateChecks) {
    const struct {
        const char* text;
        uint32_t flags;
    } cases[] = {
        {"ExistingVillains\n{\n Name A\n}\n", kCvgNoName},
        {"DisplayName NoneString\nExistingVillains\n{\n Name A\n}\n", kCvgNoneName},
        {"DisplayName Ulnessa\nExistingVillains\n{\n Name A\n CostumeIdx B\n}\n"
         "ExistingVillains\n{\n Name A\n CostumeIdx B\n}\n",
         kCvgDuplicateVillain},
        {"DisplayName Ulnessa\nExistingVillains\n{\n Name A\n CostumeIdx B\n}\n"
         "ExistingVillains\n{\n Name A\n CostumeIdx B\n DisplayName C\n}\n",
         0},
    };
    for (const auto& c : cases) {
        CustomVillainGroup* group = cvg_ReadText(c.text);
        ASSERT_NE(group, nullptr) << c.text;
        // Compared as a whole, so a case also fails when an unexpected flag comes along.
        EXPECT_EQ(cvg_ValidateNames(group), c.flags) << c.text;
        cvg_Destroy(group);
    }
    // No group at all is treated like a group without a name.
    EXPECT_EQ(cvg_ValidateNames(nullptr), kCvgNoName);
}

// The fuzz seed is a whole group file with a recoloured costume; it reads and writes back the same.
TEST_F(Groups, FuzzSeedRoundTrips) {
    // Opened as binary so that line ends reach the parser unchanged.
    std::ifstream in(std::string(VTR_SOURCE_DIR) + "/fuzz/corpus/cvg_files/full_group", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    CustomVillainGroup* group = cvg_ReadText(text.str().c_str());
    ASSERT_NE(group, nullptr);
    // The seed must keep a villain with a costume as its first entry, or the costume fields would
    // drop out of the round trip.
    ASSERT_NE(group->existingVillains[0]->costume, nullptr);
    const std::string written = cvg_WriteText(group);
    CustomVillainGroup* again = cvg_ReadText(written.c_str());
    ASSERT_NE(again, nullptr) << written;
    EXPECT_EQ(cvg_WriteText(again), written);
    cvg_Destroy(again);
    cvg_Destroy(group);
}

TEST(CritterFolders, BesideTheProgram) {
    char exe[1024];
    getExecutableDir(exe, sizeof exe);
    EXPECT_EQ(std::string(cvg_GetDir()), std::string(exe) + "/CustomVillainGroup");
    EXPECT_EQ(std::string(pcc_GetDir()), std::string(exe) + "/Custom_Critter");
    EXPECT_EQ(cvg_GetDir(), cvg_GetDir());  // worked out once
}

}  // namespace
