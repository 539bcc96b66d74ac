// Costume sets, pending random sets, random costume and face, and undo over the invented
// "sets.ctm" (three body sets; usable, unknown-NPC and locked costume sets; masked parts in
// every region) with the NPCs of "setnpcs.nd".
#include <gtest/gtest.h>

#include "editorfixture.h"

#include <string>
#include <vector>

#include "app/mainloop.h"
#include "charcreate/bodyconfig.h"
#include "charcreate/costumecolors.h"
#include "charcreate/costumemodel.h"
#include "charcreate/costumesets.h"
#include "core/earray.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumedev.h"
#include "costume/costumekeys.h"
#include "costume/costumemenu.h"
#include "costume/npcdef.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "support/charcreate/editorkit.h"
#include "support/errorcapture.h"
#include "textparser/parserread.h"
#include "ui/uimenu.h"

namespace {

// The random functions take their seed from here through seedSource, so a draw can be repeated,
// and a test changes the value when it wants a different one.
uint32_t g_seed = 7;
uint32_t seedSource() { return g_seed; }

// Drives costume sets, random costumes, the random face and undo on menus and NPCs of its own,
// starting each test from the first valid choices and seed 7. Most checks take a worn() string,
// act on the costume through the editor's functions and compare the string again. A test that
// changes a selection by hand must call costumeMenuRefreshParts before it reads the costume, since
// the parts are made from the selection at that point.
class CostumeSets : public editortest::EditorFixture {
protected:
    bool loadMenus() override {
        if (!editorkit::loadMenus(editorkit::dataFile("setparts.bp"), editorkit::dataFile("sets.ctm"))) return false;
        // The NPC list is emptied before the file is read into it and finished afterwards. A read
        // that fails returns false before npc_FinishLoad runs.
        npc_Clear();
        if (!ParserReadText(editorkit::dataFile("setnpcs.nd").c_str(), ParseNPCDefList, &g_NPCDefList)) return false;
        npc_FinishLoad();
        return true;
    }
    void SetUp() override {
        EditorFixture::SetUp();
        costumeSetsResetForTests();
        costumeSetRandomSeedSource(&seedSource);
        // Tests leave other seeds behind in this global, so each one starts again from 7.
        g_seed = 7;
        menu(MENU_COSTUME);
        costumeMenuValidateAll(true, true);
        costumeMenuRefreshParts(true);
    }
    void TearDown() override {
        costumeSetsResetForTests();
        npc_Clear();
        EditorFixture::TearDown();
    }
    // What the costume wears, part by part, for comparing two moments.
    std::string worn() const {
        // A null name counts as an empty one. Colours and scales are not part of the string, so
        // tests that care about them compare them separately.
        std::string out;
        for (int k = 0; k < bodyPartCount(); ++k) {
            const CostumePart* p = costume->parts[k];
            out += std::string(p->name ? p->name : "") + "=" + (p->geometry ? p->geometry : "") + "/" +
                   (p->texture1 ? p->texture1 : "") + "/" + (p->texture2 ? p->texture2 : "") + ";";
        }
        return out;
    }
    bool saw(const std::string& text) const { return errors.saw(text); }

    vtrtest::ErrorCapture errors;
};

TEST_F(CostumeSets, OnlySetsWithAKnownNpcAndUnlockedKeysAreUsable) {
    // Set 1 names an unknown NPC and set 3 needs a locked key. The developers' switch below lets 3
    // in, while 1 stays out.
    EXPECT_EQ(costumeUsableSets(origin()), (std::vector<int>{0, 2}));
    EXPECT_TRUE(costumeUsableSets(origin(0, 1)).empty());
    g_editNpc = 1;  // the developers' switch ignores keys, never a missing NPC
    EXPECT_EQ(costumeUsableSets(origin()), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(std::string(costumeSetChooserText(origin())), "CustomString");
}

TEST_F(CostumeSets, ASetDressesTheCostumeInItsNpcsPartsAndTheChooserNamesIt) {
    costumeSetApply(origin(), 0);
    EXPECT_STREQ(part("Chest")->geometry, "GEO_Chest_Plate");
    EXPECT_STREQ(part("Pants")->texture2, "Stripes");
    EXPECT_EQ(costumeEditor().curCostumeSet, 0);
    EXPECT_EQ(std::string(costumeSetChooserText(origin())), "DuelistString");
    costumeSetStep(origin(), true);  // past the unknown NPC to the next usable set
    EXPECT_EQ(costumeEditor().curCostumeSet, 2);
    EXPECT_STREQ(part("Head")->geometry, "GEO_Hood");
    EXPECT_STREQ(part("Head")->texture2, "Dots");
    // From set 2 the step passes the locked set 3 and wraps round to 0.
    costumeSetStep(origin(), true);
    EXPECT_EQ(costumeEditor().curCostumeSet, 0);
}

TEST_F(CostumeSets, AnUnknownNpcIsLoggedAndStillBecomesTheAppliedSet) {
    const std::string before = worn();
    costumeSetApply(origin(), 1);
    // The index moves to 1 although no part changes, so curCostumeSet alone does not prove that a
    // set was put on.
    EXPECT_EQ(costumeEditor().curCostumeSet, 1);
    EXPECT_EQ(worn(), before);
    EXPECT_TRUE(saw("Unknown npc Vrx_Missing for costume set Ghost"));
}

TEST_F(CostumeSets, ThreeSetsInARowUndoAtOnce) {
    const std::string before = worn();
    costumeSetApply(origin(), 0);
    costumeSetApply(origin(), 2);
    costumeSetApply(origin(), 0);
    // The record holds the costume from before the first set, when curCostumeSet was -1. One undo
    // therefore goes back past all three sets, and a second finds nothing.
    EXPECT_EQ(costumeUndoDepth(), 1) << "only the first set records";
    ASSERT_TRUE(costumeUndoPop());
    EXPECT_EQ(worn(), before);
    EXPECT_EQ(costumeEditor().curCostumeSet, -1);
    EXPECT_FALSE(costumeUndoPop());
}

TEST_F(CostumeSets, RandomTwiceThenUndoTwiceRestoresTheFirstCostume) {
    const std::string first = worn();
    costumeRandomButton();
    // The new seed makes the second press draw anew; with the old one it could repeat the costume,
    // and the first undo would prove nothing.
    g_seed = 99;
    const std::string second = worn();
    costumeRandomButton();
    EXPECT_EQ(costumeUndoDepth(), 2);
    costumeUndoButton();
    EXPECT_EQ(worn(), second);
    costumeUndoButton();
    EXPECT_EQ(worn(), first);
    EXPECT_TRUE(played("N_RandomCostume"));
}

TEST_F(CostumeSets, UndoBringsBackTheRecordsColoursNotThoseOfTheRandomCostume) {
    CostumeColorState& colours = costumeColors();
    // Colours 3 and 4 of the palette become the linked pair before the random button records the
    // costume.
    colours.linkedColor1 = costumePaletteColor(3, 0);
    colours.linkedColor2 = costumePaletteColor(4, 0);
    costume->skinColor = costumePaletteColor(2, kCostumeColorSlotSkin);
    costumeRandomButton();
    costumeUndoPop();
    EXPECT_EQ(colours.linkedColor1, costumePaletteColor(3, 0));
    EXPECT_EQ(colours.linkedColor2, costumePaletteColor(4, 0));
    EXPECT_EQ(costume->skinColor, costumePaletteColor(2, kCostumeColorSlotSkin));
    // The part was never given this colour by hand: the undo writes the restored linked colour
    // into it.
    EXPECT_EQ(part("Chest")->color[0], costumePaletteColor(3, 0));
}

TEST_F(CostumeSets, WhileAnNpcCostumeIsEditedTheRecordLeavesRegionsThreeToSixEmpty) {
    const int regions = eaSize(&origin()->regions);
    // With three regions or fewer, both passes would expect the same result and the NPC rule would
    // go untested.
    ASSERT_GE(regions, 4);
    for (const bool npc : {false, true}) {
        npcCostume_SetEditing(npc);
        costumeUndoPush();
        const CostumeUndoRecord* r = costumeUndoTop();
        ASSERT_NE(r, nullptr);
        // The record has seven region slots. With four regions, slots 0 to 3 exist normally and 0
        // to 2 while an NPC costume is edited.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(r->regions[i].exists, i < regions && !(npc && i >= 3)) << "npc " << npc << " region " << i;
    }
    npcCostume_SetEditing(false);
}

TEST_F(CostumeSets, UndoIsSixtyFourDeepAndDropsTheOldest) {
    for (int i = 0; i < kCostumeUndoDepth + 6; ++i) costumeUndoPush();
    EXPECT_EQ(costumeUndoDepth(), kCostumeUndoDepth);
    costumeUndoClear();
    EXPECT_EQ(costumeUndoDepth(), 0);
    costumeUndoButton();  // disabled while empty: nothing, no sound
    EXPECT_FALSE(played("N_Undo"));
}

TEST_F(CostumeSets, UndoChecksTheHeightAgainstTheBodyTypeChoiceAndKeepsTodaysScales) {
    // The cases come in pairs around a limit: body type 0 accepts 36 and -27 but not 36.5 or -28,
    // type 1 stops at 33 and type 2 at -33.
    struct Case {
        float scale;
        int bodyType;
        bool restored;
    } cases[] = {
        {36, 0, true}, {-27, 0, true}, {36.5f, 0, false}, {-28, 0, false},
        {33, 1, true}, {34, 1, false}, {-33, 2, true},    {-34, 2, false},
    };
    for (const Case& c : cases) {
        costumeUndoClear();
        costumeMenuValidateAll(true, true);
        costumeMenuRefreshParts(true);
        const std::string saved = worn();
        costume->scales[kCostumeScale] = c.scale;
        costumeUndoPush();
        // The record keeps the scale under test while the costume goes on with 5, so the last
        // check can tell whether the undo wrote a scale back.
        costume->scales[kCostumeScale] = 5;
        creation().bodyType = c.bodyType;
        // Changing to the armour makes the costume differ from the record; otherwise a refused
        // undo would look the same as a restored one.
        origin()->regions[1]->currentBoneSet = 1;  // the armour
        costumeMenuRefreshParts(true);
        ASSERT_NE(worn(), saved);
        costumeUndoPop();
        EXPECT_EQ(worn() == saved, c.restored) << c.scale << " body " << c.bodyType;
        EXPECT_EQ(costume->scales[kCostumeScale], 5) << "the record's scales are not written back";
    }
}

TEST_F(CostumeSets, ARecordOfAnotherBodySetIsDropped) {
    costumeUndoPush();
    // The editor is not on body set 3, so the record no longer matches it. The top record is
    // handed out as const, hence the cast.
    const_cast<CostumeUndoRecord*>(costumeUndoTop())->bodySet = 3;
    origin()->regions[1]->currentBoneSet = 1;
    costumeMenuRefreshParts(true);
    const std::string armour = worn();
    // True means that a record was taken off, not that it was applied: the armour stays on.
    EXPECT_TRUE(costumeUndoPop());
    EXPECT_EQ(worn(), armour);
}

TEST_F(CostumeSets, ARandomCostumeGivesEveryMaskedPartTheFirstMasksName) {
    for (uint32_t s = 1; s <= 40; ++s) {
        g_seed = s;
        costumeRandomize();
        std::vector<std::string> masks;
        for (const char* name : {"Head", "Chest", "Pants"}) {
            const char* tex2 = part(name)->texture2;
            // Parts without a mask are left out, so the first name found sets the one that the
            // others must share. With none found there is nothing to compare.
            if (tex2 && (std::string(tex2) == "Stripes" || std::string(tex2) == "Dots")) masks.emplace_back(tex2);
        }
        for (const std::string& m : masks) EXPECT_EQ(m, masks.front()) << "seed " << s;
    }
}

TEST_F(CostumeSets, ARandomCostumeNeverWearsAHiddenPieceAndEndsWhenNothingShows) {
    for (uint32_t s = 1; s <= 40; ++s) {
        g_seed = s;
        costumeRandomize();
        EXPECT_STRNE(part("Weapon")->geometry, "GEO_Blade") << "the locked bone set, seed " << s;
    }
    // Every bone set of the upper body locked: the draw gives up on the region instead of
    // drawing for ever.
    for (int b = 0; b < 2; ++b) {
        CostumeBoneSet* bs = origin()->regions[1]->boneSets[b];
        // A key that nobody holds hides both bone sets and leaves the region without a choice to
        // draw. The test passes if the call below returns.
        eaPush(const_cast<const char***>(&bs->keys), "Nobody_Has");
    }
    costumeRandomize();
    SUCCEED();
}

TEST_F(CostumeSets, NecksAndEyeDetailsStayPlainNineTimesInTenAndShouldersThreeInFour) {
    int neck = 0, eyes = 0, shoulders = 0;
    constexpr int kRuns = 400;
    for (int s = 1; s <= kRuns; ++s) {
        g_seed = uint32_t(s) * 7919u;
        costumeRandomize();
        auto wears = [this](const char* bodyPart, const char* geometry) {
            const char* g = part(bodyPart)->geometry;
            return g && std::string(g) == geometry;
        };
        // Each line adds 1 for a run in which the piece is not worn; a part without geometry
        // counts as plain too.
        neck += !wears("Neck", "GEO_Scarf");
        shoulders += !wears("Shoulders", "GEO_Pads");
        eyes += !wears("EyeDetail", "GEO_Goggles");
    }
    // Plain by the rule, or by the even draw before it.
    EXPECT_NEAR(double(neck) / kRuns, 0.9 + 0.1 * 0.5, 0.06);
    EXPECT_NEAR(double(eyes) / kRuns, 0.9 + 0.1 * 0.5, 0.06);
    EXPECT_NEAR(double(shoulders) / kRuns, 0.75 + 0.25 * 0.5, 0.07);
}

TEST_F(CostumeSets, APendingSetDressesEachBodyAndOriginPairOnce) {
    creation().bodyType = 0;  // female: body set 0
    costumeMenuSelectForBody(true);
    const int pending = costumeEditor().curCostumeSet;
    // Sets 0 and 2 are the usable ones, and the seed decides between them.
    EXPECT_TRUE(pending == 0 || pending == 2) << pending;
    EXPECT_EQ(costumePendingSet(0, 0), -1) << "used up";
    EXPECT_EQ(costumePendingSet(0, 1), -1) << "no usable set, no pending set";
    const std::string dressed = worn();
    // The upper body is changed by hand first, and the second selection must then leave
    // curCostumeSet at -1 instead of dressing the costume again.
    origin()->regions[1]->currentBoneSet = 0;
    costumeMenuRefreshParts(true);
    costumeMenuSelectForBody(true);
    EXPECT_EQ(costumeEditor().curCostumeSet, -1) << "the second time dresses nothing";
    // Another body set has its own pending set; the creator's reset draws them again.
    const int male = costumePendingSet(1, 0);
    EXPECT_TRUE(male == 0 || male == 2);
    costumeCreationReset();
    EXPECT_EQ(costumePendingSet(1, 0), -1);
    EXPECT_EQ(costumeUndoDepth(), 0);
    (void)dressed;
}

TEST_F(CostumeSets, TheRandomFaceReachesItsTargetsInTwentyTicksWithTheSliderLoop) {
    for (int i = kCostumeFaceScales; i < kCostumeScaleCount; ++i) costume->scales[i] = 0.5f;
    costumeRandomFace();
    ASSERT_TRUE(costumeFaceAnimating());
    std::vector<float> seen;
    for (int tick = 0; tick < 20; ++tick) costumeFaceAnimate();
    for (int i = kCostumeFaceScales; i < kCostumeScaleCount; ++i) {
        EXPECT_GE(costume->scales[i], -1.0f);
        EXPECT_LT(costume->scales[i], 1.0f);
        seen.push_back(costume->scales[i]);
    }
    // The twentieth tick still moved the sliders, so the animation counts as running. It takes one
    // more tick, in which nothing moves, to end it, and that tick must leave the values alone.
    EXPECT_TRUE(costumeFaceAnimating());
    costumeFaceAnimate();  // nothing moved: the animation ends
    EXPECT_FALSE(costumeFaceAnimating());
    for (int i = kCostumeFaceScales; i < kCostumeScaleCount; ++i)
        EXPECT_EQ(costume->scales[i], seen[size_t(i - kCostumeFaceScales)]);
}

TEST_F(CostumeSets, TheQuickRandomCharactersCostumeFollowsItsBodyType) {
    creatorSetBodyType(me, 2);
    EXPECT_EQ(creation().bodyType, 2);
    creatorRandomizeCostume(me);
    // Body type 2 leads to body set 2 in this menu, and the random costume has to select that set
    // itself, since nothing else here does.
    EXPECT_EQ(costumeEditor().curBodySet, 2);
    EXPECT_STREQ(part("Chest")->regionName, "Upper Body");
}

}  // namespace
