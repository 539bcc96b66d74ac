// Costume validation: scale bounds, palette repair, legal menu choices, locked choices, the old
// chest name and the part-count checks, on the fixture menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/earray.h"
#include "core/stringcache.h"
#include "costume/costume.h"
#include "costume/costumekeys.h"
#include "costume/costumevalidate.h"
#include "costumefixture.h"
#include "entity/entclient.h"
#include "entity/entity.h"

namespace {

// Costume validation is exercised by breaking one legal costume in one way at a time. SetUp loads
// the menus through the base class, creates a costume with one part per body part and dresses it
// from the first menu choices. validate() then runs the check, hands back the reported slots in
// order and writes the flags through its pointer. Slots 2 and 3 have no menu choice, so they turn
// up in nearly each expected list. Some checks change the costume or the shared menus, so a test
// that edits the menus has to put them back.
class CostumeValidate : public costumetest::CostumeData {
protected:
    void SetUp() override {
        // The base goes first because the part count and the menu lookups below read the data it
        // loads.
        CostumeData::SetUp();
        costume = costume_Create(bodyPartCount());
        // The indexing is unchecked and tied to the order of the fixture menus: region 0 holds the
        // chest, region 1 the pants. The costume has them the other way round, pants in slot 0 and
        // chest in slot 1.
        chestInfo = g_CostumeMenu.bodySets[0]->origins[0]->regions[0]->boneSets[0]->geo[0]->info[0];
        pantsInfo = g_CostumeMenu.bodySets[0]->origins[0]->regions[1]->boneSets[0]->geo[0]->info[0];
        makeLegal();
    }
    void TearDown() override {
        costume_Destroy(costume);
        CostumeData::TearDown();
    }
    // Legal pants and chest, palette colours everywhere; gloves and boots stay empty (the
    // fixture menus offer none, so those two slots are always reported).
    void makeLegal() {
        costume_SetPart(pantsInfo->geo, pantsInfo->texName1, nullptr, costume, 0, kPaletteColor, kPaletteColor);
        costume_SetPart(chestInfo->geo, chestInfo->texName1, nullptr, costume, 1, kPaletteColor, kPaletteColor);
        // costume_SetPart takes two colours, but a part has four and the palette check looks at
        // empty slots too, so the rest are filled here.
        for (int slot = 0; slot < kCostumePartSlots; ++slot)
            for (int c = 0; c < 4; ++c) costume->parts[slot]->color[c] = kPaletteColor;
        costume_SetSkinColor(costume, kPaletteColor);
    }
    std::vector<int> validate(int* flags, Entity* e = nullptr) {
        int* bad = nullptr;
        *flags = costume_Validate(e, costume, 0, &bad, nullptr, 0);
        // The slots are copied out before the array is freed; the caller owns nothing.
        std::vector<int> slots(bad, bad + eaSize(&bad));
        eaiDestroy(&bad);
        return slots;
    }

    const uint32_t kPaletteColor = costumeColor(10, 20, 30);
    Costume* costume = nullptr;
    // Both point into the loaded menus and are not freed here.
    const CostumeTexSet* chestInfo = nullptr;
    const CostumeTexSet* pantsInfo = nullptr;
};

TEST_F(CostumeValidate, LegalCostumeReportsOnlyTheSlotsTheMenusLack) {
    int flags = 0;
    EXPECT_EQ(validate(&flags), (std::vector<int>{2, 3}));
    // Equality, not a bit test: it also shows that neither the scale nor the part count was
    // flagged.
    EXPECT_EQ(flags, kCostumeBadPart);

    costume_SetPartTex1("Roreduzaro_09", costume, 1);  // not a choice of that geometry
    EXPECT_EQ(validate(&flags), (std::vector<int>{1, 2, 3}));
}

TEST_F(CostumeValidate, ScaleBounds) {
    struct Case {
        int index;
        float value;
        bool bad;
    } cases[] = {
        {kCostumeScale, 36, false},    {kCostumeScale, 36.5f, true},  {kCostumeScale, -36, false},
        {kCostumeFaceScales + 20, -1.0f, false}, {kCostumeFaceScales + 20, -1.01f, true},
        {kCostumeBoneScale, 1.0f, false},        {kCostumeArmScale, 1.2f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.value));
        costume->scales[c.index] = c.value;
        int flags = 0;
        validate(&flags);
        // Only the scale bit is compared, since the two empty slots set the bad part flag in each
        // case.
        EXPECT_EQ((flags & kCostumeBadScale) != 0, c.bad);
        // Back to zero, or a bad value would still be flagged in the next case.
        costume->scales[c.index] = 0;
    }
}

TEST_F(CostumeValidate, PalettesRepairedAndReported) {
    costume_SetSkinColor(costume, costumeColor(1, 2, 3));
    costume->parts[4]->color[1] = costumeColor(9, 9, 9);
    costume->parts[4]->color[3] = costumeColor(8, 8, 8);
    costume->parts[1]->color[0] = costumeColor(0, 0, 255);  // the palette's second colour
    int* bad = nullptr;
    EXPECT_EQ(costume_CheckPalettes(nullptr, costume, &bad), 0);
    // The skin is reported as 0 and a part as its slot plus one, once per bad colour. Slot 4 had
    // two bad colours, hence 5 twice; slot 1 kept a palette colour, so there is no 2.
    EXPECT_EQ(std::vector<int>(bad, bad + eaSize(&bad)), (std::vector<int>{0, 5, 5}));
    eaiDestroy(&bad);
    // The skin palette's first colour is 255.9, 0, 0: bytes truncate.
    EXPECT_EQ(costume->skinColor, costumeColor(255, 0, 0));
    EXPECT_EQ(costume->parts[4]->color[1], costumeColor(10, 20, 30));
    EXPECT_EQ(costume->parts[1]->color[0], costumeColor(0, 0, 255));
    // Repaired: the skin now matches only if it is a palette colour as floats (255 != 255.9).
    costume_SetSkinColor(costume, kPaletteColor);
    // A result of 1 means nothing needed repair, so the part colours mended by the first call have
    // stayed mended. The list pointer may be null.
    EXPECT_EQ(costume_CheckPalettes(nullptr, costume, nullptr), 1);
}

TEST_F(CostumeValidate, LegalPartRules) {
    CostumePart part{};
    // Empty parts: illegal for the four required body parts, legal elsewhere.
    EXPECT_EQ(costume_PartIsAllowed(0, 1, &part, nullptr, 0, 0), 0);
    EXPECT_EQ(costume_PartIsAllowed(0, 4, &part, nullptr, 0, 0), 1);
    // With no geometry, a texture named "base" still counts as an empty part.
    part.texture1 = stringCacheAdd("base");
    EXPECT_EQ(costume_PartIsAllowed(0, 5, &part, nullptr, 0, 0), 1);
    // Visible parts on body types without menus.
    part = *costume->parts[1];
    EXPECT_EQ(costume_PartIsAllowed(0, 1, &part, nullptr, 0, 0), 1);
    EXPECT_EQ(costume_PartIsAllowed(5, 1, &part, nullptr, 1, 0), 0);
    EXPECT_EQ(costume_PartIsAllowed(2, 1, &part, nullptr, 0, 0), 0);
    // A mask name is a legal second texture.
    part.texture2 = stringCacheAdd("Dots");
    EXPECT_EQ(costume_PartIsAllowed(0, 1, &part, nullptr, 0, 0), 1);
    part.texture2 = stringCacheAdd("Zigzag");
    EXPECT_EQ(costume_PartIsAllowed(0, 1, &part, nullptr, 0, 0), 0);
    EXPECT_EQ(costume_PartIsAllowed(0, 29, &part, nullptr, 0, 0), 0);  // no such body part
}

TEST_F(CostumeValidate, LockedChoicesNeedTheirKeysWithAnEntity) {
    const CostumeTexSet* armor = g_CostumeMenu.bodySets[0]->origins[0]->regions[0]->boneSets[0]->geo[0]->info[2];
    CostumePart part{};
    // The part copies geometry, both textures and effect from one menu entry, so that it matches
    // this locked choice.
    part.geometry = armor->geo;
    part.texture1 = armor->texName1;
    part.texture2 = armor->texName2;
    part.fx = armor->fxName;
    entResetForTests();
    Entity* e = entCreate();
    EXPECT_EQ(costume_PartIsAllowed(0, 1, &part, nullptr, 0, 0), 1);  // no entity: all unlocked
    EXPECT_EQ(costume_PartIsAllowed(0, 1, &part, e, 0, 0), 0);
    // This choice is opened by both keys together in the test; the refusal above comes before
    // either is added.
    costume_AddKey("Zamorek", 0);
    costume_AddKey("Pelidune", 0);
    EXPECT_EQ(costume_PartIsAllowed(0, 1, &part, e, 0, 0), 1);
    EXPECT_EQ(costume_PartIsAllowed(0, 1, &part, e, 1, 0), 0);  // critters use the second table
    entResetForTests();
}

TEST_F(CostumeValidate, OldChestNameBecomesBaggy) {
    CostumeTexSet* pants = const_cast<CostumeTexSet*>(pantsInfo);
    const char* saved = pants->geo;
    // The menu entry itself is renamed for a while, so that "Baggy" is a legal geometry for slot 0
    // once the rename has happened.
    pants->geo = stringCacheAdd("Baggy");
    costume_SetPartGeometry("v_male_top.geo/GEO_Chest_Baggy", costume, 0);
    int flags = 0;
    EXPECT_EQ(validate(&flags), (std::vector<int>{0, 2, 3}));  // wrong case: no rename
    // The lower-case spelling has already gone through the setter, so the pointer is then
    // overwritten with a literal that surely has the capitals the rename looks for.
    costume_SetPartGeometry("V_MALE_TOP.GEO/GEO_Chest_Baggy", costume, 0);
    costume->parts[0]->geometry = "V_MALE_TOP.GEO/GEO_Chest_Baggy";  // exact case, not the cache's
    EXPECT_EQ(validate(&flags), (std::vector<int>{2, 3}));
    EXPECT_STRCASEEQ(costume->parts[0]->geometry, "Baggy");
    // The menu is shared data and must get its name back; the checks above are non-fatal, so this
    // line is reached even when one fails.
    pants->geo = saved;
}

TEST_F(CostumeValidate, PartCountChecks) {
    int flags = 0;
    costume->numParts = bodyPartCount() + 1;
    EXPECT_EQ(validate(&flags), std::vector<int>{});
    EXPECT_EQ(flags, kCostumeBadPartCount);  // at once
    // One part too few is flagged but the part checks still run, unlike one too many.
    costume->numParts = bodyPartCount() - 1;
    validate(&flags);
    EXPECT_TRUE(flags & kCostumeBadPartCount);
    EXPECT_TRUE(flags & kCostumeBadPart);
    costume->numParts = bodyPartCount();
    // Now the count is right and the array is one short, the reverse of the cases above.
    CostumePart* extra = static_cast<CostumePart*>(eaPop(&costume->parts));
    validate(&flags);
    EXPECT_EQ(flags, kCostumeBadPartCount);  // returned before the part checks
    // The part goes back so that TearDown destroys a whole costume.
    eaPush(&costume->parts, extra);
}

TEST_F(CostumeValidate, OriginSetsForRestrictedClasses) {
    EXPECT_TRUE(costumeMenu_OriginMatchesClass(nullptr, "ALL", 0));
    EXPECT_FALSE(costumeMenu_OriginMatchesClass(nullptr, "VeraviriSoldier", 0));
    // -2 is neither a valid index nor the -1 for "not found", so a result left unwritten would
    // show.
    int body = -2, origin = -2;
    costume->bodyType = 1;
    costume_GetBodyTypeSetIndex(costume, nullptr, &body, &origin);
    EXPECT_EQ(body, 1);
    EXPECT_EQ(origin, 0);
    costume->bodyType = 8;
    costume_GetBodyTypeSetIndex(costume, nullptr, &body, &origin);
    EXPECT_EQ(body, -1);
}

}  // namespace
