// Costume menus: the steps after reading, the check pass, and the shared tables whose slot
// numbers travel on the wire (same data in the same order: same slots).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/stashtable.h"
#include "costumefixture.h"
#include "support/errorcapture.h"
#include "system/mathutil.h"
#include "textparser/structops.h"

namespace {

using costumetest::CostumeData;
using vtrtest::ErrorCapture;

const CostumeOriginSet* originOf(int body) {
    return g_CostumeMenu.bodySets[body]->origins[0];
}
const CostumeGeoSet* geoSet(int body, int region, int boneSet, int geo) {
    return originOf(body)->regions[region]->boneSets[boneSet]->geo[geo];
}

int slotOf(StashTable table, const char* key) {
    int index = -1;
    return stashFindIndex(table, key, stashKeyLength(table, key), &index, nullptr) ? index : -1;
}
int colorSlot(uint32_t color) {
    const void* key = reinterpret_cast<const void*>(uintptr_t(color));
    return slotOf(costumeMenuTables().colors, static_cast<const char*>(key));
}

TEST_F(CostumeData, ReadingTurnsAnglesToRadiansSlashesForwardAndDropsTextureExtensions) {
    const CostumeGeoData* shield = originOf(0)->geoData[0];
    EXPECT_NEAR(shield->shieldPyr[0], kPi, 1e-5f);
    EXPECT_NEAR(shield->shieldPyr[2], kPi / 2, 1e-5f);
    EXPECT_FLOAT_EQ(shield->shieldPos[2], 3.0f);
    const CostumeGeoSet* chest = geoSet(0, 0, 0, 0);
    EXPECT_STREQ(chest->info[0]->geo, "object_library/chest.geo/GEO_Chest_Tights");
    EXPECT_STREQ(chest->info[0]->texName1, "Veraviri_01");
    EXPECT_STREQ(chest->info[0]->texName2, "none");  // "!none"
    EXPECT_STREQ(chest->info[2]->texName1, "Roreduzaro_02");
    EXPECT_STREQ(chest->info[2]->fxName, "fx/capes/glow.fx");
}

TEST_F(CostumeData, TheCheckPassPairsMaskedTexturesAndFlagsWhatCannotBeChosen) {
    ErrorCapture errors;
    costumetest::loadMenus();
    const CostumeGeoSet* chest = geoSet(0, 0, 0, 0);
    EXPECT_EQ(chest->infoCount, 3);
    EXPECT_EQ(chest->maskCount, 1);
    EXPECT_EQ(chest->boneSet, originOf(0)->regions[0]->boneSets[0]);
    EXPECT_EQ(chest->info[0]->hasMaskVariant, 1);
    EXPECT_EQ(chest->info[1]->legacy, 1);  // its Tex2 is "mask"
    EXPECT_EQ(chest->info[2]->legacy, 0);
    // Its one mask needs a key nobody has: the geo set, and so its bone set, cannot be used.
    EXPECT_EQ(chest->unusable, 1);
    EXPECT_EQ(originOf(0)->regions[0]->boneSets[0]->unusable, 1);
    // A geo set with neither a body part nor faces is always reported.
    EXPECT_EQ(geoSet(0, 0, 1, 0)->unusable, 1);
    EXPECT_TRUE(
        errors.saw("Costume Error, GeoSet Missing BodyPart Name :(Male -> All -> Upper -> "
                   "Armor -> Faceless)"));
    EXPECT_TRUE(errors.saw("Costume Region Set has no viable bonesets: Male -> All -> Upper"));
    EXPECT_FALSE(errors.saw("Male -> All -> Lower"));
    // A developers' choice is never offered.
    EXPECT_TRUE(errors.saw("no viable bonesets: Female -> All -> Upper"));

    // Once the mask's key is unlocked the bone set can be used again.
    errors.clear();
    costume_AddKey("Pelidune", 0);
    costumeMenu_Resolve(&g_CostumeMenu);
    EXPECT_EQ(chest->unusable, 0);
    EXPECT_FALSE(errors.saw("no viable bonesets: Male -> All -> Upper"));
    EXPECT_EQ(originOf(0)->regions[0]->boneSets[0]->unusable, 0);
}

TEST(CostumeMenuNames, ABoneSetNameRepeatsAcrossRegionsButNotWithinOne) {
    const char* text =
        "Costume\n Name Male\n Origin\n  Name All\n"
        "  Region\n   Name Upper\n   BoneSet\n    Name Tights\n   EndBoneSet\n"
        "   BoneSet\n    Name Tights\n   EndBoneSet\n  EndRegion\n"
        "  Region\n   Name Lower\n   BoneSet\n    Name Tights\n   EndBoneSet\n  EndRegion\n"
        "  Region\n   BoneSet\n   EndBoneSet\n  EndRegion\n"
        " End\nEnd\n";
    CostumeMenuList list{};
    ASSERT_TRUE(ParserReadText(text, ParseCostumeMenuList, &list));
    ErrorCapture errors;
    g_editNpc = 1;
    costumeMenu_Resolve(&list);
    g_editNpc = 0;
    int duplicates = 0;
    for (const std::string& t : errors.texts())
        if (t.find("Duplicate Bone Set Name") != std::string::npos) ++duplicates;
    EXPECT_EQ(duplicates, 1);
    EXPECT_TRUE(errors.saw("Duplicate Bone Set Name :(Male -> All -> Upper -> Tights)"));
    EXPECT_TRUE(errors.saw("Costume Error, Missing Region Set Name :(Male -> All -> )"));
    EXPECT_TRUE(errors.saw("Costume Error, Missing Bone Set Name :(Male -> All ->  -> )"));
    costumeMenu_FreeList(&list);
}

TEST_F(CostumeData, TheNameTablesHoldEveryNameOnceAndColoursByTheirTruncatedBytes) {
    const CostumeMenuTables& t = costumeMenuTables();
    EXPECT_EQ(stashGetValidElementCount(t.partNames), 12u);  // "mask" is a texture name too
    EXPECT_GE(slotOf(t.partNames, "veraviri_01"), 0);        // case ignored; entered once
    EXPECT_GE(slotOf(t.partNames, "Stripes"), 0);
    EXPECT_GE(slotOf(t.partNames, "Dots"), 0);  // a mask name the geo set lists
    EXPECT_EQ(slotOf(t.partNames, "Veraviri_01.tga"), -1);
    EXPECT_EQ(stashGetValidElementCount(t.setNames),
              6u);  // Male, Female, Upper, Lower, Tights, Armor
    // (255.9, 0, 0) is red 255; colours repeated across palettes count once.
    EXPECT_GE(colorSlot(costumeColor(255, 0, 0)), 0);
    EXPECT_EQ(stashGetValidElementCount(t.colors), 5u);
    EXPECT_TRUE(costumeMenu_KeyExists("Zamorek"));
    EXPECT_TRUE(costumeMenu_KeyExists("pelidune"));
    EXPECT_FALSE(costumeMenu_KeyExists("Tights"));
}

TEST_F(CostumeData, TaggedPresetsAreMadeFromTheirChoice) {
    const CostumePart* plain = costumeMenu_TaggedCostumePart(0, "Plain");
    ASSERT_NE(plain, nullptr);
    // Two "Plain" choices of the male set: the tables are built from the last region backwards,
    // so the first one in the file stays.
    EXPECT_STREQ(plain->name, "Chest");
    EXPECT_STREQ(plain->geometry, "object_library/chest.geo/GEO_Chest_Tights");
    EXPECT_STREQ(plain->texture2, "none");
    EXPECT_STREQ(plain->regionName, "Upper");
    EXPECT_STREQ(plain->bodySetName, "Tights");
    EXPECT_STREQ(plain->displayName, "Chest");
    for (uint32_t color : plain->color)
        EXPECT_EQ(color, 0xFFFFFFFFu);
    EXPECT_STREQ(costumeMenu_TaggedCostumePart(1, "Plain")->geometry, "GEO_Chest_Fem");
    const CostumeTaggedPart* striped = costumeMenu_TaggedPart("Striped", 0, false);
    ASSERT_NE(striped, nullptr);
    EXPECT_EQ(striped->maskIndex, 0);
    EXPECT_STREQ(striped->part.texture2, "Stripes");
    EXPECT_EQ(costumeMenu_TaggedCostumePart(2, "Plain"), nullptr);

    costumeMenu_Clear();
    ErrorCapture errors;
    EXPECT_EQ(costumeMenu_TaggedCostumePart(0, "Plain"), nullptr);
    EXPECT_TRUE(errors.saw("Unknown Costume Part Tag Plain"));
}

TEST_F(CostumeData, ShieldOffsetsAreFiledUnderTheirLeftGloveModel) {
    float pos[3], pyr[3];
    EXPECT_TRUE(costumeMenu_GeoData("male_Vrx_Gloves.GEO_HANDL_Shield_Round", pos, pyr));
    EXPECT_FLOAT_EQ(pos[1], 2.0f);
    EXPECT_TRUE(costumeMenu_GeoData("Vrx_Glove.GEO_LGlove_Spiked", pos, pyr));
    EXPECT_FLOAT_EQ(pos[1], 1.0f);
    EXPECT_FALSE(costumeMenu_GeoData("male_Vrx_Gloves.GEO_HANDL_Nothing", pos, pyr));  // no offset

    ErrorCapture errors;
    costumeMenu_BuildTables();  // the geo-data table is emptied and filled again
    EXPECT_TRUE(errors.saw("Invalid glove name Vrx_Boot.geo/GEO_*Shield for GeoData"));
    EXPECT_FALSE(errors.saw("duplicate GeoData"));
    EXPECT_TRUE(costumeMenu_GeoData("Vrx_Boot.GEO_LShield", pos, pyr));

    // Without a proper glove part nothing is filed, and that is said once.
    errors.clear();
    g_BodyPartList.bodyParts[2]->boneNum[1] = -1;
    costumeMenu_BuildTables();
    costumeMenu_BuildTables();
    EXPECT_FALSE(costumeMenu_GeoData("Vrx_Glove.GEO_LGlove_Spiked", pos, pyr));
    int reports = 0;
    for (const std::string& t : errors.texts())
        if (t.find("Could not find glove body part, or part is wrong.") != std::string::npos)
            ++reports;
    EXPECT_EQ(reports, 1);
}

// Every name and colour with its slot, in a fixed order.
std::vector<std::pair<std::string, int>> slotList() {
    const CostumeMenuTables& t = costumeMenuTables();
    std::vector<std::pair<std::string, int>> out;
    for (const char* name : {"object_library/chest.geo/GEO_Chest_Tights", "Veraviri_01", "none",
                             "GEO_Chest_Armor", "Roreduzaro_02", "fx/capes/glow.fx", "Stripes",
                             "Dots", "GEO_Broken", "GEO_Pants", "GEO_Chest_Fem"})
        out.emplace_back(name, slotOf(t.partNames, name));
    for (const char* name : {"Male", "Female", "Upper", "Lower", "Tights", "Armor"})
        out.emplace_back(name, slotOf(t.setNames, name));
    for (uint32_t color :
         {costumeColor(200, 100, 50), costumeColor(0, 0, 255), costumeColor(1, 2, 3),
          costumeColor(255, 0, 0), costumeColor(10, 20, 30)})
        out.emplace_back(std::to_string(color), colorSlot(color));
    return out;
}

TEST_F(CostumeData, TheSlotNumbersAreTheSameInEveryBuildAndMatchTheGoldenList) {
    const auto first = slotList();
    costumeMenu_Clear();
    costumetest::loadMenus();
    EXPECT_EQ(slotList(), first);
    const std::vector<std::pair<std::string, int>> golden = {
        {"object_library/chest.geo/GEO_Chest_Tights", 2556},
        {"Veraviri_01", 3909},
        {"none", 3970},
        {"GEO_Chest_Armor", 4074},
        {"Roreduzaro_02", 736},
        {"fx/capes/glow.fx", 2031},
        {"Stripes", 2717},
        {"Dots", 3916},
        {"GEO_Broken", 1861},
        {"GEO_Pants", 3699},
        {"GEO_Chest_Fem", 3249},
        {"Male", 220},
        {"Female", 78},
        {"Upper", 97},
        {"Lower", 119},
        {"Tights", 201},
        {"Armor", 139},
        {"4281492680", 22},
        {"4294901760", 9},
        {"4278387201", 123},
        {"4278190335", 28},
        {"4280161290", 118},
    };
    EXPECT_EQ(first, golden);
}

}  // namespace
