// Body parts: bone ids from the geometry stems, the list's limit and look-ups by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "entity/bones.h"
#include "core/earray.h"
#include "core/stringcache.h"
#include "costumefixture.h"

namespace {

using costumetest::CostumeData;

TEST_F(CostumeData, BodyPartsTakeTheirBonesFromTheirGeometryStems) {
    ASSERT_EQ(bodyPartCount(), 6);
    struct Case {
        const char* name;
        int first;
        int second;
    };
    // A second bone of -1 means the part has only one. "gloves" is in lower case to show that the
    // look-up ignores case.
    const Case cases[] = {
        {"Pants", boneIdLookup("HIPS"), -1},
        {"gloves", boneIdLookup("HANDR"), boneIdLookup("HANDL")},
        {"Boots", boneIdLookup("BOOTR"), boneIdLookup("BOOTL")},
        // "HAIR" exists, "HAIL" does not: the second bone stays -1.
        {"Hair", boneIdLookup("HAIR"), -1},
    };
    for (const Case& c : cases) {
        const BodyPart* bp = bodyPartFromName(c.name);
        ASSERT_NE(bp, nullptr) << c.name;
        EXPECT_EQ(bp->boneNum[0], c.first) << c.name;
        EXPECT_EQ(bp->boneNum[1], c.second) << c.name;
        // num repeats the part's position in the list, so the two must agree.
        EXPECT_EQ(bp->num, bodyPartIndexFromName(c.name));
    }
    // Without this, a skeleton lacking HAIR would give -1 on both sides of the comparison above
    // and pass unnoticed.
    EXPECT_GE(boneIdLookup("HAIR"), 0);
    EXPECT_EQ(bodyPartFromName("Wings"), nullptr);
    EXPECT_EQ(bodyPartIndexFromName(nullptr), -1);
    EXPECT_EQ(bodyPartFromName("Boots")->dontClear, 1);
}

// Names are remembered by address between look-ups; a renamed record, a text reused at the
// same address and a list replaced in place are all answered afresh.
TEST_F(CostumeData, RememberedNamesFollowTheListAndTheTexts) {
    // The cached string keeps one address, so the repeated look-up below can be answered from the
    // remembered entry.
    const char* pants = stringCacheAdd("Pants");
    const int at = bodyPartIndexFromName(pants);
    ASSERT_GE(at, 0);
    EXPECT_EQ(bodyPartIndexFromName(pants), at);
    char text[16] = "Hair";
    const int hair = bodyPartIndexFromName(text);
    // Same address, new characters: an answer chosen by address alone would still be the one for
    // Hair.
    std::snprintf(text, sizeof text, "%s", "Boots");
    EXPECT_EQ(bodyPartIndexFromName(text), bodyPartIndexFromName("Boots"));
    EXPECT_NE(bodyPartIndexFromName(text), hair);
    // Changes the record behind the remembered answer, so the old name must now miss and the new
    // one must find the same index.
    g_BodyPartList.bodyParts[at]->name = stringCacheAdd("Sash");
    EXPECT_EQ(bodyPartIndexFromName(pants), -1);
    EXPECT_EQ(bodyPartIndexFromName("sash"), at);
    // Puts the shared global record back before the whole list is loaded again.
    g_BodyPartList.bodyParts[at]->name = pants;
    costumetest::loadBodyParts();
    EXPECT_EQ(bodyPartIndexFromName(pants), at);
}

// Builds records with zeroed fields and leaves num and the bone ids for bodyParts_FixUp to fill.
// All parts share one name, as only the counts matter here.
BodyPartList listOf(int count, int boneCount) {
    BodyPartList list{};
    for (int i = 0; i < count; ++i) {
        auto* bp = static_cast<BodyPart*>(std::calloc(1, sizeof(BodyPart)));
        bp->name = stringCacheAdd("Part");
        bp->boneCount = boneCount;
        bp->geoName = stringCacheAdd("CHEST");
        eaPush(&list.bodyParts, bp);
    }
    return list;
}

// Frees the records and the array but not the names, which belong to the string cache.
void freeList(BodyPartList* list) {
    for (int i = 0; i < eaSize(&list->bodyParts); ++i)
        std::free(list->bodyParts[i]);
    eaDestroy(&list->bodyParts);
}

TEST(BodyPartLimits, TwentyNineLoadAndThirtyOrABadBoneCountStopTheProgram) {
    // 29 is the largest list accepted; the last part gets number 28.
    BodyPartList list = listOf(29, 1);
    bodyParts_FixUp(&list);
    EXPECT_EQ(list.bodyParts[28]->num, 28);
    EXPECT_EQ(list.bodyParts[28]->boneNum[0], boneIdLookup("CHEST"));
    freeList(&list);

    // In this style the child process runs the test binary afresh instead of carrying on from a
    // bare fork. The statements below run only in that child, so their lists need no freeing here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            BodyPartList many = listOf(30, 1);
            bodyParts_FixUp(&many);
        },
        "Too many body parts!");
    EXPECT_DEATH(
        {
            BodyPartList three = listOf(1, 3);
            bodyParts_FixUp(&three);
        },
        "Part has an invalid number of bones 3!");
}

}  // namespace
