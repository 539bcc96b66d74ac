// The costume editing model over the editor's invented menu: the parts a selection makes
// (compared with hand-written costumes), the hidden tests in their order, the cloth and claim
// rules, the shellback rules, validation, the reset and the choice of body and origin set.
#include "editorfixture.h"

#include "character/character.h"
#include "character/classes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace editortest;

class CostumeModel : public EditorFixture {
protected:
    // The first entries everywhere, then the parts made from them.
    void startFresh() {
        costumeMenuValidateAll(true, true);
        costumeMenuRefreshParts(true);
    }
};

struct ExpectedPart {
    const char* bodyPart;
    const char* region;
    const char* boneSet;
    const char* geometry;
    const char* texture1;
    const char* texture2;
};

TEST_F(CostumeModel, FirstChoicesMakeTheHandWrittenCostume) {
    startFresh();
    // Nine regions: only the first seven apply, so nothing of Extra7 and Extra8 reaches the Aura.
    // In Weapons the keyed Blades step aside for the Staves; the Shields keep their "None" piece.
    const ExpectedPart expected[] = {
        {"Head", "Head", "Faces", "GEO_Head_Plain", "Head_Plain", "none"},
        // The later geo set of the bone set (the trim) claims the chest.
        {"Chest", "Upper Body", "Tights", "GEO_Chest_Trim", "Chest_Trim", "none"},
        {"Pants", "Lower Body", "Tights", "GEO_Pants", "Pants_Plain", "none"},
        {"Gloves", "Upper Body", "Tights", "GEO_Gloves", "Gloves_Plain", "none"},
        {"Weapon", "Weapons", "Staves", "GEO_Staff", "Staff", "none"},
        {"Shield", "Shields", "None", "None", "none", "none"},
        {"Aura", "Special", "Nothing", "None", "none", "none"},
        {"Cape", "", "", "None", "none", "none"},
        {"Back", "", "", "None", "none", "none"},
        {"Collar", "", "", "None", "none", "none"},
    };
    for (const ExpectedPart& want : expected) {
        SCOPED_TRACE(want.bodyPart);
        const CostumePart* p = part(want.bodyPart);
        EXPECT_EQ(text(p->regionName), text(want.region));
        EXPECT_EQ(text(p->bodySetName), text(want.boneSet));
        EXPECT_EQ(text(p->geometry), text(want.geometry));
        EXPECT_EQ(text(p->texture1), text(want.texture1));
        EXPECT_EQ(text(p->texture2), text(want.texture2));
    }
    EXPECT_EQ(costumeEditor().curCostumeSet, -1);
}

TEST_F(CostumeModel, AnOpenEarlierGeoSetTakesTheSlotBack) {
    startFresh();
    struct Case {
        bool firstOpen;
        const char* geometry;
    } cases[] = {{false, "GEO_Chest_Trim"}, {true, "GEO_Chest_Tights"}};
    for (const Case& c : cases) {
        geoSet(kUpper, 0, 0)->isOpen = c.firstOpen;
        costumeMenuRefreshParts(false);
        EXPECT_EQ(text(part("Chest")->geometry), text(c.geometry)) << c.firstOpen;
    }
    // The open geo set is the one the colour panel edits.
    costumeEditor().openRegion = kUpper;
    EXPECT_EQ(costumeMenuGetCurrentPart(kCostumeModeScreen), geoSet(kUpper, 0, 0));
    costumeEditor().openRegion = kExtra7;  // past the shown regions
    EXPECT_EQ(costumeMenuGetCurrentPart(kCostumeModeScreen), nullptr);
}

TEST_F(CostumeModel, TheMaskedTwinTakesItsSecondTextureFromTheMasks) {
    startFresh();
    CostumeGeoSet* chest = geoSet(kUpper, 0, 0);
    chest->isOpen = 1;
    ASSERT_TRUE(chest->info[0]->hasMaskVariant);
    EXPECT_TRUE(texChoiceIsHidden(chest, 1, false));  // the "mask" twin retired at load
    struct Case {
        int mask;
        const char* texture2;
    } cases[] = {{0, "Stripes"}, {-1, "none"}, {7, "Stripes"}};  // 7 lies past the list: back to 0
    for (const Case& c : cases) {
        chest->currentMask = c.mask;
        costumeMenuRefreshParts(false);
        EXPECT_EQ(text(part("Chest")->texture2), text(c.texture2)) << c.mask;
    }
    EXPECT_EQ(chest->currentMask, 0);
}

TEST_F(CostumeModel, SelectionsPastTheirListsAreSteppedBackNotRead) {
    startFresh();
    region(kLower)->currentBoneSet = 40;
    geoSet(kLower, 0, 0)->currentInfo = 1000;
    region(kCapes)->currentBoneSet = -3;
    costumeMenuRefreshParts(false);
    EXPECT_EQ(region(kLower)->currentBoneSet, 0);
    EXPECT_EQ(geoSet(kLower, 0, 0)->currentInfo, 0);
    EXPECT_EQ(region(kCapes)->currentBoneSet, 0);
    EXPECT_EQ(text(part("Pants")->texture1), text("Pants_Plain"));
}

TEST_F(CostumeModel, NumColorTwoCopiesTheFirstPairAtEveryRefresh) {
    startFresh();
    costumeColors().colorsLinked = false;
    geoSet(kUpper, 0, 0)->isOpen = 1;
    for (const char* name : {"Chest", "Gloves"}) {
        CostumePart* p = part(name);
        p->color[0] = costumeColor(1, 2, 3);
        p->color[1] = costumeColor(4, 5, 6);
        p->color[2] = costumeColor(7, 8, 9);
        p->color[3] = costumeColor(10, 11, 12);
    }
    costumeMenuRefreshParts(false);
    EXPECT_EQ(part("Chest")->color[2], costumeColor(1, 2, 3));
    EXPECT_EQ(part("Chest")->color[3], costumeColor(4, 5, 6));
    EXPECT_EQ(part("Gloves")->color[2], costumeColor(7, 8, 9));  // four colours: its own
    EXPECT_EQ(part("Gloves")->color[3], costumeColor(10, 11, 12));
}

TEST_F(CostumeModel, AClothCapeHidesOtherClothSetsExceptInTheChooserList) {
    startFresh();
    CostumeBoneSet* longCape = boneSet(kCapes, 1);
    CostumeBoneSet* shortCape = boneSet(kCapes, 2);
    CostumeBoneSet* sash = boneSet(kSpecial, 1);
    EXPECT_FALSE(costumeChoiceIsHidden(shortCape, false));  // no cape worn yet
    EXPECT_FALSE(costumeChoiceIsHidden(sash, false));
    region(kCapes)->currentBoneSet = 1;
    struct Case {
        const CostumeBoneSet* set;
        bool skipOwnRegion;
        bool hidden;
    } cases[] = {
        {longCape, false, false},  // the one worn
        {shortCape, false, true},  // the arrows, validation and undo pass over it
        {shortCape, true, false},  // the drop-down list still offers it
        {sash, false, true},       // a cloth piece of another region
        {sash, true, true},
        {boneSet(kCapes, 4), false, false},  // not cloth
    };
    for (const Case& c : cases)
        EXPECT_EQ(costumeChoiceIsHidden(c.set, c.skipOwnRegion), c.hidden) << c.set->name << " " << c.skipOwnRegion;
    EXPECT_TRUE(geoSetIsHidden(geoSet(kSpecial, 1, 0)));
    EXPECT_TRUE(costumeClothConflict("Sash", nullptr));
    EXPECT_FALSE(costumeClothConflict("Long Cape", nullptr));
    // Both worn (the validation did not run): the second cloth piece is emptied.
    region(kSpecial)->currentBoneSet = 1;
    costumeMenuRefreshParts(false);
    EXPECT_EQ(text(part("Cape")->geometry), text("GEO_Cape_Long"));
    EXPECT_EQ(text(part("Collar")->geometry), text("None"));
    // The validation walks the regions in order: the capes come first and step off the cape
    // while the sash is worn, so the sash stays and the first shown set without cloth is taken.
    costumeMenuValidateAll(false, false);
    EXPECT_EQ(region(kCapes)->currentBoneSet, 4);
    EXPECT_EQ(region(kSpecial)->currentBoneSet, 1);
}

TEST_F(CostumeModel, HiddenTestsInTheirOrder) {
    startFresh();
    CostumeGeoSet* pants = geoSet(kLower, 0, 0);
    CostumeGeoSet* face = geoSet(kHead, 0, 0);
    CostumeGeoSet* chest = geoSet(kUpper, 0, 0);
    EXPECT_TRUE(costumeChoiceIsHidden(boneSet(kWeapons, 0), false));  // its key is locked
    EXPECT_TRUE(texChoiceIsHidden(pants, 2, false));                  // keyed choice
    EXPECT_TRUE(texChoiceIsHidden(pants, 1, false));                  // level 20 at level 0
    EXPECT_TRUE(maskIsHidden(chest, 1));                              // keyed mask
    EXPECT_FALSE(texChoiceIsHidden(face, 1, false));                  // glowing eyes without an animal head
    region(kHead)->currentBoneSet = 1;                                // the wolf head
    EXPECT_TRUE(costumeWearsAnimalHead());
    EXPECT_TRUE(texChoiceIsHidden(face, 1, false));
    me->pchar->level = 20;
    EXPECT_FALSE(texChoiceIsHidden(pants, 1, false));
    costume_AddKey("Zenkari_Blades", 0);
    costume_AddKey("Pelidune", 0);
    EXPECT_FALSE(costumeChoiceIsHidden(boneSet(kWeapons, 0), false));
    EXPECT_FALSE(texChoiceIsHidden(pants, 2, false));
    EXPECT_FALSE(maskIsHidden(chest, 1));
    // A legacy choice: hidden outside the tailor, shown in it only while it is the one worn at
    // the start, or while the tailor rebuilds the selection.
    struct Case {
        int menu;
        int tailorStart;
        bool override;
        bool hidden;
    } legacy[] = {{MENU_COSTUME, 1, false, true},
                  {MENU_TAILOR, 0, false, true},
                  {MENU_TAILOR, 1, false, false},
                  {MENU_COSTUME, 0, true, false}};
    for (const Case& c : legacy) {
        menu(c.menu);
        chest->tailorStartInfo = c.tailorStart;
        costumeEditor().legacyOverride = c.override;
        EXPECT_EQ(texChoiceIsHidden(chest, 1, false), c.hidden) << c.menu << " " << c.tailorStart;
    }
    costumeEditor().legacyOverride = false;
    // editnpc hides nothing.
    costume_ResetKeysForTests();
    g_editNpc = 1;
    EXPECT_FALSE(costumeChoiceIsHidden(boneSet(kWeapons, 0), false));
    EXPECT_FALSE(texChoiceIsHidden(chest, 1, false));
    int count = 0;
    EXPECT_FALSE(regionIsHidden(region(kWeapons), &count));
    EXPECT_EQ(count, 2);
}

TEST_F(CostumeModel, TheShellbackKeyHidesBackPiecesAndTheEmptyCape) {
    startFresh();
    int count = -1;
    EXPECT_FALSE(regionIsHidden(region(kCapes), &count));
    EXPECT_EQ(count, 4);  // None, both capes, the collar: the pack's key is locked
    costume_AddKey("ShellbackPack", 0);
    EXPECT_TRUE(costumeChoiceIsHidden(boneSet(kCapes, 0), false));   // "None" without geo sets
    EXPECT_TRUE(costumeChoiceIsHidden(boneSet(kCapes, 1), false));   // a Cape body part
    EXPECT_TRUE(costumeChoiceIsHidden(boneSet(kCapes, 4), false));   // a Collar body part
    EXPECT_FALSE(costumeChoiceIsHidden(boneSet(kCapes, 3), false));  // keyed for the pack
    EXPECT_FALSE(regionIsHidden(region(kCapes), &count));
    EXPECT_EQ(count, 1);
    costumeMenuValidateAll(false, true);
    EXPECT_EQ(region(kCapes)->currentBoneSet, 3);
    costumeMenuRefreshParts(false);
    EXPECT_EQ(text(part("Back")->geometry), text("GEO_Pack"));
}

TEST_F(CostumeModel, ALockedPieceResetsTheCostumeOnlyOnTheCostumeScreen) {
    startFresh();
    for (int screen : {MENU_BODY, MENU_COSTUME}) {
        menu(screen);
        region(kWeapons)->currentBoneSet = 0;  // Blades: locked
        costume->skinColor = costumeColor(1, 1, 1);
        costumeMenuRefreshParts(false);
        const bool reset = screen == MENU_COSTUME;
        EXPECT_EQ(region(kWeapons)->currentBoneSet, reset ? 1 : 0) << screen;
        EXPECT_EQ(costume->skinColor, reset ? costumeColor(130, 90, 60) : costumeColor(1, 1, 1)) << screen;
    }
    // A menu whose every choice is locked resets once and stops.
    menu(MENU_COSTUME);
    costume_ResetKeysForTests();
    region(kWeapons)->currentBoneSet = 0;
    boneSet(kWeapons, 1)->unusable = 1;
    costumeMenuRefreshParts(false);
    EXPECT_EQ(region(kWeapons)->currentBoneSet, 0);
}

TEST_F(CostumeModel, ResetGivesTheDefaults) {
    startFresh();
    costumeEditor().openRegion = 2;
    costumeEditor().curCostumeSet = 4;
    costumeColors().colorSlot = 3;
    costumeColors().colorsLinked = false;
    costume->scales[kCostumeFaceScales + 4] = 0.5f;
    costume->scales[kCostumeHeadScale] = 0.25f;
    costumeReset(false);
    EXPECT_EQ(costumeEditor().openRegion, kOpenRegionCostumeSets);
    EXPECT_EQ(costumeEditor().curCostumeSet, -1);
    EXPECT_EQ(costumeColors().colorSlot, 0);
    EXPECT_TRUE(costumeColors().colorsLinked);
    EXPECT_EQ(costume->skinColor, costumeColor(130, 90, 60));  // colour 7 of the skin palette
    EXPECT_FLOAT_EQ(costume->scales[kCostumeFaceScales + 4], 0);
    EXPECT_FLOAT_EQ(costume->scales[kCostumeHeadScale], 0.25f);  // body scales stay
    // Every slot, the padding past the body parts too (the palette check covers them all).
    ASSERT_GT(eaSize(&costume->parts), costume->numParts);
    for (int k = 0; k < eaSize(&costume->parts); ++k) {
        EXPECT_EQ(costume->parts[k]->color[0], costumeColor(31, 31, 31)) << k;
        EXPECT_EQ(costume->parts[k]->color[1], costumeColor(227, 227, 227)) << k;
        EXPECT_EQ(costume->parts[k]->color[2], costumeColor(31, 31, 31)) << k;
        EXPECT_EQ(costume->parts[k]->color[3], costumeColor(227, 227, 227)) << k;
    }
    // A skin palette without an eighth colour keeps the skin colour the costume has.
    costumeEditor().curBodySet = 1;
    costume->skinColor = costumeColor(4, 5, 6);
    costumeReset(false);
    EXPECT_EQ(costume->skinColor, costumeColor(4, 5, 6));
}

TEST_F(CostumeModel, ValidationCoversEveryRegionAndWeaponsStepCyclically) {
    startFresh();
    region(kExtra8)->currentBoneSet = 5;
    costumeMenuValidateAll(false, false);
    EXPECT_EQ(region(kExtra8)->currentBoneSet, 0);
    // The weapons of every origin set: the ordinary regions 3 and 4, the soldier's region 1.
    region(kWeapons)->currentBoneSet = 0;
    region(1, 0, 1)->currentBoneSet = 0;
    costumeMenuValidateWeapons();
    EXPECT_EQ(region(kWeapons)->currentBoneSet, 1);
    EXPECT_EQ(region(1, 0, 1)->currentBoneSet, 1);
    costume_AddKey("Zenkari_Rifle", 0);
    region(1, 0, 1)->currentBoneSet = 0;
    costumeMenuValidateWeapons();
    EXPECT_EQ(region(1, 0, 1)->currentBoneSet, 0);
}

TEST_F(CostumeModel, TheBodyChoiceAndTheClassPickTheSets) {
    CharacterClass soldier{};
    soldier.pchName = "Class_Veraviri_Soldier";
    eaPush(&soldier.ppchSpecialRestrictions, "VeraviriSoldier");
    struct Case {
        int bodyType;
        bool soldierClass;
        int costumeSlot;
        int body, origin;
    } cases[] = {
        {1, false, 0, 0, 0},  // male, "All"
        {0, false, 0, 1, 0},  // female
        {1, true, 0, 0, 1},   // the soldier's origin set
        {1, true, 2, 0, 0},   // only in the first costume slot
        {2, false, 0, 0, 0},  // no "Huge" body set: the sets stay
    };
    for (const Case& c : cases) {
        costumeEditor().curBodySet = 0;
        costumeEditor().curOriginSet = 0;
        creation().bodyType = c.bodyType;
        me->pchar->characterClass = c.soldierClass ? &soldier : nullptr;
        me->pl->curCostume = c.costumeSlot;
        costumeMenuSelectForBody(false);
        EXPECT_EQ(costumeEditor().curBodySet, c.body) << c.bodyType << c.soldierClass << c.costumeSlot;
        EXPECT_EQ(costumeEditor().curOriginSet, c.origin) << c.bodyType << c.soldierClass << c.costumeSlot;
    }
    me->pl->curCostume = 0;
    me->pchar->characterClass = nullptr;
    eaDestroy(&soldier.ppchSpecialRestrictions);
}

TEST_F(CostumeModel, FollowingTheWornCostumeSelectsItsChoices) {
    startFresh();
    // A hand-written worn costume: the long cape, the plain chest, the staff.
    Costume* worn = costume_Clone(costume);
    me->pl->costumes[0] = worn;
    auto set = [&](const char* bodyPart, const char* region, const char* boneSet, const char* geometry,
                   const char* tex1, const char* tex2) {
        const int k = bodyPartIndexFromName(bodyPart);
        costume_SetPart(geometry, tex1, tex2, worn, k, costumeColor(200, 0, 0), costumeColor(0, 0, 200));
        costume_SetPartNames(bodyPart, k, worn, region, boneSet);
    };
    set("Cape", "Capes", "Long Cape", "GEO_Cape_Long", "Cape_Long", "none");
    set("Chest", "Upper Body", "Tights", "GEO_Chest_Tights", "Chest_Plain", "none");
    set("Weapon", "Weapons", "Staves", "GEO_Staff", "Staff", "none");
    region(kCapes)->currentBoneSet = 0;
    costumeMenuFollowBodyType(me, true);
    EXPECT_EQ(region(kCapes)->currentBoneSet, 1);
    EXPECT_EQ(region(kWeapons)->currentBoneSet, 1);
    EXPECT_EQ(geoSet(kUpper, 0, 0)->currentInfo, 0);
    EXPECT_EQ(geoSet(kUpper, 0, 0)->currentMask, -1);  // "none" names no mask
    EXPECT_EQ(costumeEditor().openRegion, kOpenRegionCostumeSets);
    // The tailor-start colours come from the worn costume.
    EXPECT_EQ(part("Cape")->words[0], costumeColor(200, 0, 0));
    EXPECT_EQ(part("Cape")->words[1], costumeColor(0, 0, 200));
    me->pl->costumes[0] = costume;
    costume_Destroy(worn);
}

TEST_F(CostumeModel, ServicesForTheCustomCritter) {
    startFresh();
    EXPECT_FALSE(costumeHasSkinTexture(costume));
    costume_SetPartTex1("Chest_SKIN_Bare", costume, bodyPartIndexFromName("Chest"));
    EXPECT_TRUE(costumeHasSkinTexture(costume));
    // The mask reads each texture once: an alpha image with one byte below 255 is see-through.
    costumeSetTexturePixels([](const char* name, bool colour, int* w, int* h) -> uint8_t* {
        *w = 2;
        *h = 1;
        auto* pixels = static_cast<uint8_t*>(std::malloc(colour ? 6 : 2));
        std::memset(pixels, 255, colour ? 6 : 2);
        if (std::string(name) == "Pants_Pants_Plain") pixels[1] = 40;
        return pixels;
    });
    const uint32_t mask = costumeTransparentPartMask(costume);
    EXPECT_EQ(mask, 1u << bodyPartIndexFromName("Pants"));
    EXPECT_EQ(costumeLastTransparentPartMask(), mask);
    // The overrides name the see-through parts whose first two colours differ, and the skin.
    Costume* npc = costume_Clone(costume);
    part("Pants")->color[0] = costumeColor(9, 9, 9);
    costume->skinColor = costumeColor(5, 6, 7);
    CustomNPCCostume* record = costumeColorOverrides(npc, "Veraviri_Guard");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(text(record->originalNpcName), text("Veraviri_Guard"));
    EXPECT_EQ(record->skinColor, costumeColor(5, 6, 7));
    ASSERT_EQ(eaSize(&record->parts), 1);
    EXPECT_EQ(text(record->parts[0]->region), text("Pants"));
    EXPECT_EQ(record->parts[0]->color1, costumeColor(9, 9, 9));
    costumeColorOverridesFree(record);
    costume_Destroy(npc);
}

}  // namespace
