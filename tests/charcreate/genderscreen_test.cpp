// The classic body step: choosing a body type (the current one does nothing; another keeps the
// build and applies its configuration), builds, the first frame's reset that keeps the chosen
// build, the leave action, Back and Next, the critter editor's take-over, and the tailor's
// body change whose Back puts the kept costume back.
#include <gtest/gtest.h>

#include "editorfixture.h"

#include <string>
#include <vector>

#include "anim/seqinst.h"
#include "app/mainloop.h"
#include "charcreate/bodyconfig.h"
#include "charcreate/bodyscreen.h"
#include "charcreate/costumescreen.h"
#include "charcreate/costumesets.h"
#include "charcreate/genderscreen.h"
#include "charcreate/previewcamera.h"
#include "costume/costumeapply.h"
#include "entity/entclientsvc.h"
#include "entity/entnetfx.h"
#include "movement/player.h"
#include "renderer/texlib.h"
#include "textparser/parserread.h"
#include "widgets/uifx.h"

namespace {

const char kConfigs[] =
    "BodyConfig\n\tBuild athletic\n\tBodyType Male\n\tScales\n\t\tBone 0.5\n\tEnd\nEnd\n"
    "BodyConfig\n\tBuild heavy\n\tBodyType Male\n\tScales\n\t\tBone 0.75\n\tEnd\nEnd\n"
    "BodyConfig\n\tBuild heavy\n\tBodyType Female\n\tScales\n\t\tBone -0.25\n\tEnd\nEnd\n"
    "BodyConfig\n\tBuild athletic\n\tBodyType Female\n\tScales\n\t\tBone -0.5\n\tEnd\nEnd\n";

std::vector<std::string>& effects() {
    static std::vector<std::string> started;
    return started;
}
const Costume*& handedOver() {
    static const Costume* c = nullptr;
    return c;
}

class GenderScreen : public editortest::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        savedMovement_ = entSvcMovement();
        entSvcSetMovement(editortest::previewTable());
        savedFx_ = entSvcFx();
        EntFxServices fx = savedFx_;
        fx.create = [](const EntFxParams*, const char* name) {
            effects().emplace_back(name);
            return int(effects().size());
        };
        fx.fxDelete = [](int, bool) {};
        entSvcSetFx(fx);
        effects().clear();
        // The edited entity keeps one sequencer through body changes.
        edited_ = costumeEditEntity();
        ASSERT_NE(edited_, nullptr);
        savedSeq_ = edited_->seq;
        edited_->seq = previewSeq();
        savedApply_ = costumeApplyHooks();
        CostumeApplyHooks apply = savedApply_;
        apply.newSeq = [](const char*, Entity*) { return previewSeq(); };
        costumeApplySetHooks(apply);
        bodyConfigResetForTests();
        bodyScreenResetForTests();
        genderScreenResetForTests();
        costumeSetsResetForTests();
        previewCameraResetForTests();
        ASSERT_TRUE(ParserReadText(kConfigs, ParseBodyConfigList, &bodyConfigs()));
        genderScreenInstall();
        original = costume;
        menu(MENU_GENDER);  // serves a frame of the screen
        genderScreen() = GenderScreenState{};
        effects().clear();
        creationtest::sounds().clear();
        creation().bodyType = kBodyMale;
    }
    void TearDown() override {
        putBackSlotCostume(original);
        uiFx_ClearAll();
        genderScreenResetForTests();
        bodyScreenResetForTests();
        bodyConfigResetForTests();
        previewCameraResetForTests();
        costumeSetsResetForTests();
        entSvcSetFx(savedFx_);
        entSvcSetMovement(savedMovement_);
        handedOver() = nullptr;
        costumeApplySetHooks(savedApply_);
        if (edited_) edited_->seq = savedSeq_;
        EditorFixture::TearDown();
    }
    static void animate() {
        for (int i = 0; i < 21; ++i) bodySliderStep();
    }
    Costume* original = nullptr;
    EntMovementServices savedMovement_;
    EntFxServices savedFx_;
    static SeqInst* previewSeq() {
        static SeqInst seq{};
        return &seq;
    }
    SeqInst* savedSeq_ = nullptr;
    CostumeApplyHooks savedApply_{};
    Entity* edited_ = nullptr;
};

TEST_F(GenderScreen, ReChoosingTheCurrentBodyTypeDoesNothing) {
    costume_SetPartGeometry("GEO_Head_Plain", costume, bodyPartIndexFromName("Head"));
    costumeUndoPush();
    EXPECT_FALSE(genderChooseType(kBodyMale));
    EXPECT_TRUE(effects().empty());
    EXPECT_FALSE(played("powerselect2"));
    EXPECT_EQ(costumeUndoDepth(), 1);
    EXPECT_STREQ(costume->parts[bodyPartIndexFromName("Head")]->geometry, "GEO_Head_Plain");
}

TEST_F(GenderScreen, AnotherBodyTypeKeepsTheBuildAndAppliesItsConfigurationForTheNewType) {
    genderChooseBuild(3);  // heavy
    animate();
    EXPECT_FLOAT_EQ(creation().bodySliders[kSliderPhysique], 0.75f);
    effects().clear();
    costume_SetPartGeometry("GEO_Head_Plain", costume, bodyPartIndexFromName("Head"));
    costumeUndoPush();
    ASSERT_TRUE(genderChooseType(kBodyFemale));
    EXPECT_EQ(creation().bodyType, kBodyFemale);
    EXPECT_EQ(bodyConfigBuild(), 3) << "the build stays";
    EXPECT_EQ(effects(), std::vector<std::string>{kBodyChangeFx});
    EXPECT_TRUE(played("powerselect2"));
    EXPECT_EQ(costumeUndoDepth(), 0);
    EXPECT_EQ(costume->parts[bodyPartIndexFromName("Head")]->geometry, nullptr);
    EXPECT_FALSE(genderScreen().buildChosen);
    // Two thirds of a second: 20 ticks.
    for (int i = 0; i < 10; ++i) bodySliderStep();
    EXPECT_GT(creation().bodySliders[kSliderPhysique], -0.25f);
    for (int i = 0; i < 11; ++i) bodySliderStep();
    EXPECT_FLOAT_EQ(creation().bodySliders[kSliderPhysique], -0.25f);
}

TEST_F(GenderScreen, NpcBodyTypesTakeTheirEntityTypesWithoutAConfiguration) {
    struct Case {
        int index;
        const char* type;
        const char* preview;
    } cases[] = {{kGenderFemaleNpc, "bf", "fem"}, {kGenderMaleNpc, "bm", "male"}, {kGenderEnemy, "enemy", "huge"},
                 {kGenderEnemy2, "enemy2", "huge"}, {kGenderEnemy3, "enemy3", "male"}, {kBodyHuge, "huge", "huge"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(genderEntityType(c.index), c.type);
        EXPECT_STREQ(genderPreviewBody(c.index), c.preview);
    }
    animate();
    const float before = creation().bodySliders[kSliderPhysique];
    ASSERT_TRUE(genderChooseType(kGenderMaleNpc));
    EXPECT_EQ(creation().bodyType, kGenderMaleNpc);
    EXPECT_FALSE(bodySlidersAnimating());
    EXPECT_FLOAT_EQ(creation().bodySliders[kSliderPhysique], before);
    EXPECT_TRUE(effects().empty());
}

TEST_F(GenderScreen, EnteringAgainResetsPartsAndHeightButKeepsTheChosenBuild) {
    genderMenu();
    EXPECT_TRUE(genderScreen().started);
    EXPECT_EQ(effects().size(), 1u) << "no build chosen yet: the effect and the configuration";
    genderChooseBuild(3);
    costume->scales[kCostumeScale] = 20;
    costume_SetPartGeometry("GEO_Head_Plain", costume, bodyPartIndexFromName("Head"));
    genderOnLeave();
    EXPECT_FALSE(genderScreen().started);
    EXPECT_TRUE(genderScreen().buildChosen);
    EXPECT_EQ(g_frame.gameState, 4);
    effects().clear();
    genderMenu();
    EXPECT_EQ(costume->scales[kCostumeScale], 0);
    EXPECT_EQ(costume->parts[bodyPartIndexFromName("Head")]->geometry, nullptr);
    EXPECT_EQ(bodyConfigBuild(), 3);
    EXPECT_TRUE(effects().empty()) << "a chosen build is not applied again";
}

TEST_F(GenderScreen, NextGoesToTheCostumeEditorAndBackToTheCrittersMenu) {
    genderNext();
    EXPECT_EQ(menuRequested(), MENU_COSTUME);
    EXPECT_TRUE(played("next"));
    menu(MENU_GENDER);
    genderBack();
    EXPECT_TRUE(played("back"));
    EXPECT_NE(menuRequested(), kCritterPowersMenu) << "no critter is dressed";
}

TEST_F(GenderScreen, TheFirstFrameRaisesTheTextureCounterAndLeavingLowersIt) {
    const int foreground = texForegroundCount();
    genderMenu();
    EXPECT_EQ(texForegroundCount(), foreground + 1) << "the preview's textures load at once";
    genderNext();
    EXPECT_EQ(texForegroundCount(), foreground);
    genderBack();
    EXPECT_GE(texForegroundCount(), 0) << "never below 0";
}

TEST_F(GenderScreen, AClickOnTheBackArrowLeavesAndEnterGoesOn) {
    genderMenu();
    pointer(40, 740, true);
    genderMenu();
    EXPECT_TRUE(played("back"));
    EXPECT_FALSE(genderScreen().started);
    pointer(500, 300);
    pressEnter();
    genderMenu();
    EXPECT_EQ(menuRequested(), MENU_COSTUME);
}

TEST_F(GenderScreen, TheCrittersCostumeIsTakenOverWithoutItsParts) {
    Costume* critter = costume_Clone(costume);
    critter->scales[kCostumeScale + 2] = 0.5f;
    critter->skinColor = 0x11223344u;
    costume_SetPartGeometry("GEO_Head_Wolf", critter, bodyPartIndexFromName("Head"));
    handedOver() = critter;
    GenderCritterHooks hooks;
    hooks.takeOverCostume = [] {
        const Costume* c = handedOver();
        handedOver() = nullptr;
        return c;
    };
    genderSetCritterHooks(hooks);
    genderMenu();
    ASSERT_EQ(costumeEditCostume(), costume);
    EXPECT_EQ(costume->skinColor, 0x11223344u);
    EXPECT_EQ(costume->parts[bodyPartIndexFromName("Head")]->geometry, nullptr) << "the parts stay the editor's";
    EXPECT_EQ(bodyConfigBuild(), kBodyBuildAthletic);
    const float physique = creation().bodySliders[kSliderPhysique];
    bodySliderStep();
    EXPECT_FALSE(bodySlidersAnimating()) << "the sliders stay where the costume puts them";
    EXPECT_FLOAT_EQ(creation().bodySliders[kSliderPhysique], physique);
    costume_Destroy(critter);
}

TEST_F(GenderScreen, BackInABodyChangePutsTheKeptCostumeBackAndReturnsToTheGame) {
    costume_SetPartGeometry("GEO_Head_Plain", costume, bodyPartIndexFromName("Head"));
    costume->bodyType = 1;
    creation().bodyEditMode = kBodyEditOn;
    genderMenu();  // the session starts and the frame ends
    EXPECT_EQ(bodyKeptCostume(), original);
    EXPECT_EQ(creation().bodyType, kBodyFemale);
    EXPECT_FALSE(genderScreen().started);
    Costume* worn = me->pl->costumes[0];
    ASSERT_NE(worn, original);
    costume_SetPartGeometry("GEO_Head_Wolf", worn, bodyPartIndexFromName("Head"));
    genderBack();
    EXPECT_EQ(me->pl->costumes[0], original);
    EXPECT_STREQ(original->parts[bodyPartIndexFromName("Head")]->geometry, "GEO_Head_Plain");
    EXPECT_EQ(menuRequested(), MENU_GAME);
    EXPECT_EQ(creation().bodyEditMode, kBodyEditOff);
}

TEST_F(GenderScreen, NextInABodyChangeGoesToTheTailor) {
    creation().bodyEditMode = kBodyEditOn;
    genderMenu();
    genderNext();
    EXPECT_EQ(menuRequested(), MENU_TAILOR);
    bodyEditBack();
}

TEST_F(GenderScreen, AFrameDrawsTheRulerTheBarsAndTheSliders) {
    ASSERT_EQ(menuHandler(MENU_GENDER), &genderMenu);
    uitest::artBook().printed.clear();
    uitest::artBook().asked.clear();
    genderMenu();
    std::vector<std::string> wanted = {"8'", "Short", "Tall", "Physique", "Legs"};
    for (const std::string& w : wanted) {
        bool found = false;
        for (const uitest::PrintedText& t : uitest::artBook().printed) found |= t.text == w;
        EXPECT_TRUE(found) << w;
    }
    bool line = false;
    for (const std::string& name : uitest::artBook().asked) line |= name == "bodytype_heightline_end_R.tga";
    EXPECT_TRUE(line);
}

// The classic spin buttons stand either side of the body view; holding one turns the preview.
TEST_F(GenderScreen, HoldingASpinButtonTurnsThePreview) {
    genderMenu();
    auto asked = [](const char* name) {
        for (const std::string& n : uitest::artBook().asked)
            if (n == name) return true;
        return false;
    };
    uitest::artBook().asked.clear();
    pointer(500, 300);
    genderMenu();
    EXPECT_TRUE(asked("costume_button_spin_L.tga"));
    EXPECT_TRUE(asked("costume_button_spin_R.tga"));
    EXPECT_FALSE(asked("costume_button_spin_activate_R.tga"));
    uitest::artBook().asked.clear();
    pointer(935, 645, false, true);  // held on the right button
    genderMenu();
    EXPECT_TRUE(asked("costume_button_spin_activate_R.tga"));
}

}  // namespace
