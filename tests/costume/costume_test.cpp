// The costume record: life cycle, "none" interning, name comparison, part differences, NPC
// colour overrides, byte-coded scales, the old physique table and body types.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/earray.h"
#include "core/estring.h"
#include "core/stringcache.h"
#include "costume/costume.h"
#include "costumefixture.h"
#include "support/errorcapture.h"
#include "textparser/structops.h"

namespace {

using costumetest::CostumeData;

TEST_F(CostumeData, CreateAlwaysMakesThirtyPartsAndCloneTakesTheSourcesCount) {
    // The count given to costume_Create sets numParts alone. The parts array holds 30 entries
    // whatever the count, so a slot past the count can be addressed but is not in use.
    Costume* c = costume_Create(5);
    EXPECT_EQ(c->numParts, 5);
    EXPECT_EQ(eaSize(&c->parts), 30);
    EXPECT_EQ(c->scalesConverted, 1);
    // Init fills slots 0 to numParts - 1, here 0 to 4, with the interned "none"; the next slot
    // keeps its null name.
    costume_Init(c);
    EXPECT_STREQ(c->parts[4]->texture1, "none");
    EXPECT_EQ(c->parts[5]->texture1, nullptr);  // beyond the part count: untouched

    c->bodyType = 4;
    c->scales[kCostumeChestScale] = 0.5f;
    costume_SetPart("GEO_Chest_Tights", "Veraviri_01", nullptr, c, 1, costumeColor(1, 2, 3),
                    costumeColor(4, 5, 6));
    // costume_SetPart has no argument for words, so one is written directly to show that the clone
    // carries it over too.
    c->parts[1]->words[2] = 77;
    Costume* copy = costume_Clone(c);
    EXPECT_EQ(copy->numParts, 5);
    EXPECT_EQ(copy->bodyType, 4);
    EXPECT_FLOAT_EQ(copy->scales[kCostumeChestScale], 0.5f);
    // The copy needs a parts array of its own: both costumes are destroyed below, and a shared
    // array would be freed twice.
    EXPECT_NE(copy->parts, c->parts);
    EXPECT_STREQ(copy->parts[1]->geometry, "GEO_Chest_Tights");
    EXPECT_EQ(copy->parts[1]->color[1], costumeColor(4, 5, 6));
    EXPECT_EQ(copy->parts[1]->words[2], 77u);
    EXPECT_FALSE(costume_PartsDiffer(c->parts[1], copy->parts[1]));
    costume_Destroy(copy);
    costume_Destroy(c);
}

TEST(CostumeNames, NoneIsInternedOnceAndComparesAsNothing) {
    Costume* c = costume_Create(3);
    const char* none = stringCacheAdd("none");
    // The comparison is between pointers, not text: whichever spelling comes in, the stored name
    // must be the very string the cache returns for "none". The cast gives the null entry the same
    // type as the literals, which the braced list needs.
    for (const char* name : {"", static_cast<const char*>(nullptr), "NONE", "none", "None"}) {
        costume_SetPartTex1(name, c, 0);
        EXPECT_EQ(c->parts[0]->texture1, none) << (name ? name : "(null)");
    }
    costume_SetPartTex2("Veraviri_02", c, 0);
    EXPECT_STREQ(c->parts[0]->texture2, "Veraviri_02");
    costume_Destroy(c);

    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {nullptr, "None", true},        {"", "none", true},
        {"None", "Veraviri", false},    {"Veraviri", nullptr, false},
        {"VERAVIRI", "veraviri", true}, {"Ab", "Ac", false},
    };
    // The result is checked for zero or non-zero alone, so the sign for unequal names is not
    // pinned here.
    for (const Case& c2 : cases)
        EXPECT_EQ(costume_CompareNames(c2.a, c2.b) == 0, c2.equal)
            << (c2.a ? c2.a : "(null)") << " / " << (c2.b ? c2.b : "(null)");
    EXPECT_TRUE(costume_IsNone(nullptr));
    // The whole name has to match; beginning with "None" is not enough.
    EXPECT_FALSE(costume_IsNone("Nonesuch"));
}

TEST_F(CostumeData, PartDifferencesListEachChangedSlotOnce) {
    Costume* base = costume_Create(bodyPartCount());
    // The clone starts equal to the base, so the differences found later come from the setters
    // below.
    Costume* changed = costume_Clone(base);
    costume_SetPartGeometry("GEO_Pants", changed, 0);
    costume_SetPartColor(changed, 3, 2, costumeColor(9, 9, 9));
    // Slot 4 of the base still has the null left by costume_Create, while this call stores the
    // interned "none". The pointers differ but the names count as equal, so slot 4 must stay out
    // of the list.
    costume_SetPartTex1("NONE", changed, 4);  // null and "none" are the same name
    // This is the last of the 30 slots, so the comparison has to run to the end of the array.
    costume_SetPartFx("fx/glow.fx", changed, 29);
    // The list goes in already holding 3. Slot 3 differs as well and must not be added again,
    // while 0 and 29 are appended in slot order, which gives 3, 0, 29.
    int* slots = nullptr;
    eaiPush(&slots, 3);
    costume_DiffParts(base, changed, &slots);
    EXPECT_EQ(eaSize(&slots), 3);
    EXPECT_EQ(slots[0], 3);
    EXPECT_EQ(slots[1], 0);
    EXPECT_EQ(slots[2], 29);
    eaiDestroy(&slots);

    changed->skinColor = costumeColor(7, 8, 9);
    CostumeDiff diff{};
    costume_MakeDiff(base, changed, &diff);
    costume_MakeDiff(base, changed, &diff);  // emptied first
    // Without the emptying, the second call would leave six entries. The list starts empty here,
    // unlike the one above, so slot 0 comes first.
    ASSERT_EQ(eaSize(&diff.diffParts), 3);
    EXPECT_EQ(diff.diffParts[0]->index, 0);
    EXPECT_STREQ(diff.diffParts[0]->part->geometry, "GEO_Pants");
    EXPECT_EQ(diff.header.skinColor, costumeColor(7, 8, 9));
    // The header carries the costume-wide values such as the skin colour; the changed parts travel
    // in diffParts with their slot index.
    EXPECT_EQ(diff.header.parts, nullptr);
    StructClearFields(ParseCostumeDiff, &diff);
    costume_Destroy(base);
    costume_Destroy(changed);
}

TEST_F(CostumeData, NpcOverridesRecolourThePartsOfTheirRegion) {
    Costume* c = costume_Create(bodyPartCount());
    costume_SetPartName("Chest", c, 1);
    costume_SetPartName("chest", c, 5);  // matched without regard to case
    CustomNPCCostume overrides{};
    overrides.skinColor = costumeColor(3, 3, 3);
    // calloc leaves the fields not set below at zero. Once pushed, the entry belongs to the
    // overrides and is left to the StructClearFields call at the end.
    auto* entry = static_cast<CustomNPCCostumePart*>(calloc(1, sizeof(CustomNPCCostumePart)));
    entry->region = stringCacheAdd("Chest");
    entry->color1 = costumeColor(10, 0, 0);
    entry->color2 = costumeColor(0, 10, 0);
    eaPush(&overrides.parts, entry);
    // The capture has to exist before the overrides are applied, or the message about the unnamed
    // slot would be missed.
    vtrtest::ErrorCapture errors;
    costume_ApplyNpcOverrides(c, &overrides);
    EXPECT_EQ(c->skinColor, costumeColor(3, 3, 3));
    // One entry recolours both slots whose part name matches its region: color1 goes to colours 0
    // and 2, color2 to colour 3.
    for (int slot : {1, 5}) {
        EXPECT_EQ(c->parts[slot]->color[0], costumeColor(10, 0, 0));
        EXPECT_EQ(c->parts[slot]->color[2], costumeColor(10, 0, 0));
        EXPECT_EQ(c->parts[slot]->color[3], costumeColor(0, 10, 0));
    }
    EXPECT_EQ(c->parts[0]->color[0], 0u);
    // Slot 0 has no name: the body part's stands in, reported.
    EXPECT_TRUE(errors.saw("Part Name is missing. Is that right? Using bodyPart (0, Pants) "));
    StructClearFields(ParseCustomNPCCostume, &overrides);
    costume_Destroy(c);
}

TEST(CostumeScales, BytesTruncateClampAndCarryTheSign) {
    struct Case {
        float value;
        uint32_t byte;
        float back;
    };
    // A byte holds the size in hundredths in its low seven bits and the sign in the top bit. 0.999
    // becomes 99.9 and is cut to 99, so it reads back as 0.99. -2 is clamped to -1 and stored as
    // 0x80 | 100. -0.005 is cut to 0 and must not keep a sign bit.
    const Case cases[] = {
        {0.999f, 99, 0.99f}, {-2.0f, 0x80 | 100, -1.0f}, {0.0f, 0, 0.0f},
        {-0.005f, 0, 0.0f},  {1.0f, 100, 1.0f},          {-0.5f, 0x80 | 50, -0.5f},
    };
    for (const Case& c : cases) {
        // The value goes in as both x and z, so the same byte must appear in bits 0 to 7 and 16 to
        // 23.
        const uint32_t word = costume_PackScale(c.value, 0.0f, c.value);
        EXPECT_EQ(word & 0xFF, c.byte) << c.value;
        EXPECT_EQ((word >> 16) & 0xFF, c.byte) << c.value;
        float x, y, z;
        costume_UnpackScale(word, &x, &y, &z);
        EXPECT_NEAR(x, c.back, 1e-6f) << c.value;
    }
    float x, y, z;
    // Seven bits can hold up to 127, more than packing produces, so reading has to clamp as well.
    costume_UnpackScale(0x7F, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 1.0f);  // 1.27 clamped

    Costume* costume = costume_Create(1);
    // The 21 values run from -0.3 to 0.3 in steps of 0.1, three times over, so both signs and zero
    // are covered.
    for (int i = 0; i < 21; ++i)
        costume->scales[kCostumeFaceScales + i] = float(i % 7) * 0.1f - 0.3f;
    costume_PackFaceScales(costume);
    Costume* back = costume_Create(1);
    // The packed words are all that is carried across, so the scales of the second costume can
    // come from nothing but the unpacking.
    std::memcpy(back->packedFaceScales, costume->packedFaceScales, sizeof back->packedFaceScales);
    costume_UnpackFaceScales(back);
    // Truncation may lose up to a hundredth; the bound leaves a little more for float rounding.
    for (int i = 0; i < 21; ++i)
        EXPECT_NEAR(back->scales[kCostumeFaceScales + i], costume->scales[kCostumeFaceScales + i],
                    0.0101f);
    costume_Destroy(costume);
    costume_Destroy(back);
}

TEST(CostumeScales, TheOldPhysiqueSpreadsOverTheRegionScales) {
    struct Case {
        int bodyType;
        float v;
        float bone, shoulder, chest, waist;
    };
    // A positive value raises shoulder and chest and leaves bone and waist at 0; a negative one
    // lowers bone, chest and waist and leaves the shoulder at 0. The amounts depend on the body
    // type: -1 gives a bone scale of -0.85 for type 1 and -0.72 for type 7.
    const Case cases[] = {
        {0, 0.5f, 0.0f, 0.175f, 0.07f, 0.0f}, {0, -0.5f, -0.325f, 0.0f, -0.34f, -0.295f},
        {1, 1.0f, 0.0f, 0.41f, 0.22f, 0.0f},  {1, -1.0f, -0.85f, 0.0f, -0.53f, -0.78f},
        {4, 1.0f, 0.0f, 0.52f, 0.37f, 0.0f},  {7, -1.0f, -0.72f, 0.0f, -0.75f, -0.74f},
    };
    for (const Case& c : cases) {
        Costume* costume = costume_Create(1);
        // costume_Create marks a costume as converted, so the flag is cleared to get one in the
        // old form.
        costume->scalesConverted = 0;
        costume->bodyType = c.bodyType;
        costume->scales[kCostumeHeadScale] = 0.9f;  // overwritten with 0
        // The bone scale is both the old input and one of the results, so converting twice would
        // start from an already converted value; scalesConverted records that it has been done.
        costume->scales[kCostumeBoneScale] = c.v;
        costume_ConvertBoneScale(costume);
        EXPECT_EQ(costume->scalesConverted, 1);
        EXPECT_NEAR(costume->scales[kCostumeBoneScale], c.bone, 1e-6f) << c.bodyType << " " << c.v;
        EXPECT_NEAR(costume->scales[kCostumeShoulderScale], c.shoulder, 1e-6f);
        EXPECT_NEAR(costume->scales[kCostumeChestScale], c.chest, 1e-6f);
        EXPECT_NEAR(costume->scales[kCostumeWaistScale], c.waist, 1e-6f);
        EXPECT_FLOAT_EQ(costume->scales[kCostumeHeadScale], 0.0f);
        costume_Destroy(costume);
    }
    // The bone scale is not set here. The conversion then leaves the head scale alone instead of
    // zeroing it, yet still sets the flag.
    Costume* untouched = costume_Create(1);
    untouched->scalesConverted = 0;
    untouched->scales[kCostumeHeadScale] = 0.9f;
    costume_ConvertBoneScale(untouched);
    EXPECT_EQ(untouched->scalesConverted, 1);
    EXPECT_FLOAT_EQ(untouched->scales[kCostumeHeadScale], 0.9f);
    costume_Destroy(untouched);
}

TEST(CostumeBodyTypes, NamesMatchByTheTextBeforeTheirFirstUnderscore) {
    struct Case {
        const char* name;
        int bodyType;
    };
    // The text before the underscore must match as a whole: "enemy2_Roreduzaro" is looked up as
    // "enemy2" and gives 7, not the 5 of "enemy". A name without an underscore is compared in
    // full. "_x" has nothing before its underscore and "zorblax" matches no row, so both fall back
    // to 0.
    const Case cases[] = {
        {"enemy2_Roreduzaro", 7},
        {"fem", 1},
        {"FEM_tall", 1},
        {"huge", 4},
        {"enemy", 5},
        {"enemy3", 8},
        {"_x", 0},
        {"zorblax", 0},
        {"bf_x", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(costume_BodyTypeFromName(c.name), c.bodyType) << c.name;
    EXPECT_STREQ(costume_BodyTypeRow("enemy2_x").texturePrefix, "EY");

    Costume* c = costume_Create(1);
    // A body type may have no file prefix, in which case the result is null, so callers have to
    // allow for that.
    c->bodyType = 6;
    EXPECT_EQ(costume_FilePrefix(c), nullptr);
    c->bodyType = 1;
    EXPECT_STREQ(costume_FilePrefix(c), "fem");
    // A prefix set on the costume wins over the one its body type gives: the body type is still 1,
    // but "fem" is no longer returned.
    costume_SetFilePrefix(c, "enemy2");
    EXPECT_STREQ(costume_FilePrefix(c), "enemy2");
    costume_Destroy(c);
}

TEST_F(CostumeData, TheTextFormReadsBackAsItWasWrittenAndLookupsUseTheBodyParts) {
    Costume* c = costume_Create(bodyPartCount());
    c->entTypeFile = stringCacheAdd("fem");
    c->bodyType = 1;
    c->scales[kCostumeScale] = 12.5f;
    // Offset 20 is the last of the 21 face scales, so a text form that dropped the end of the
    // array would show up here.
    c->scales[kCostumeFaceScales + 20] = -0.25f;
    c->skinColor = costumeColor(90, 80, 70, 0);
    costume_SetPartName("Gloves", c, 2);
    costume_SetPart("GEO_Glove", "Veraviri_03", "none", c, 2, costumeColor(1, 2, 3, 0),
                    costumeColor(4, 5, 6, 0));
    costume_SetPartFx("fx/spark.fx", c, 2);
    c->parts[2]->costumeNum = 3;
    char* text = costume_WriteText(c);
    Costume* back = costume_ReadText(text);
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(eaSize(&back->parts), 30);
    EXPECT_STREQ(back->entTypeFile, "fem");
    EXPECT_FLOAT_EQ(back->scales[kCostumeScale], 12.5f);
    EXPECT_FLOAT_EQ(back->scales[kCostumeFaceScales + 20], -0.25f);
    EXPECT_EQ(back->skinColor, c->skinColor);
    EXPECT_FALSE(costume_PartsDiffer(back->parts[2], c->parts[2])) << text;
    // Checked on its own, so the test does not depend on costume_PartsDiffer looking at
    // costumeNum.
    EXPECT_EQ(back->parts[2]->costumeNum, 3);
    estrDestroy(&text);

    EXPECT_EQ(costume_PartIndexFromName("GLOVES"), 2);
    EXPECT_EQ(costume_PartIndexFromNameReverse("Cape"), 5);
    EXPECT_EQ(costume_PartIndexFromName("Wings"), -1);
    // Clearing removes the part's name and effect but leaves its geometry in place.
    EXPECT_TRUE(costume_ClearPartByName("Gloves", back));
    EXPECT_EQ(back->parts[2]->name, nullptr);
    EXPECT_EQ(back->parts[2]->fx, nullptr);
    EXPECT_STREQ(back->parts[2]->geometry, "GEO_Glove");
    EXPECT_FALSE(costume_ClearPartByName("Wings", back));
    // Gloves is slot 2, and with a count of 2 the last slot in use is 1, so the name is known but
    // the call is turned down.
    back->numParts = 2;
    EXPECT_FALSE(costume_ClearPartByName("Gloves", back));  // beyond the part count

    // The template gives no slot number; its name picks the slot, and "Boots" is body part 3.
    CostumePart preset{};
    preset.name = stringCacheAdd("Boots");
    preset.geometry = stringCacheAdd("GEO_Boot");
    costume_SetPartFromTemplate(c, &preset);
    EXPECT_STREQ(c->parts[3]->geometry, "GEO_Boot");
    costume_Destroy(back);
    costume_Destroy(c);
}

}  // namespace
