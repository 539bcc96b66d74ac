// The body step: the body-type and configuration choices, the sliders into the costume, the
// reset, a frame of the screen, and body-edit mode (the kept costume restored on leaving with
// the same body type and on Back, the edited one kept with another body type).
#include <gtest/gtest.h>

#include "editorfixture.h"

#include <string>

#include "app/mainloop.h"
#include "entity/entservices.h"
#include "charcreate/bodyconfig.h"
#include "charcreate/bodyscreen.h"
#include "charcreate/costumesets.h"
#include "charcreate/previewcamera.h"
#include "movement/player.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "ui/sprite.h"

namespace {

// Drives the body step through its public calls and reads the results back from creation(), the
// costume's scales, and the recorded sprites and sounds. SetUp parses these three configurations
// into bodyConfigs(); a choice then has bodySliderStep() carry the sliders to their values, and
// bodySliderWrite() turns a slider into a costume scale. The body-edit tests share one path:
// bodyEditStart() puts another costume in slot 0 and keeps the first, then bodyOnLeave() or
// bodyEditBack() settles which one stays. This state is global, so the tests rely on SetUp and
// TearDown to reset it.
const char kConfigs[] =
    "BodyConfig\n\tBuild athletic\n\tBodyType Male\n\tScales\n\t\tBone 0.5\n\t\tChest 0.25\n\tEnd\nEnd\n"
    "BodyConfig\n\tBuild athletic\n\tBodyType Female\n\tScales\n\t\tBone -0.5\n\tEnd\nEnd\n"
    "BodyConfig\n\tBuild slim\n\tBodyType Male\n\tScales\n\t\tBone -1\n\tEnd\nEnd\n";

class BodyScreen : public editortest::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        savedMovement_ = entSvcMovement();
        entSvcSetMovement(editortest::previewTable());
        bodyConfigResetForTests();
        bodyScreenResetForTests();
        costumeSetsResetForTests();
        previewCameraResetForTests();
        // Parsed after bodyConfigResetForTests(), so that the list holds these three entries and
        // none from an earlier test.
        ASSERT_TRUE(ParserReadText(kConfigs, ParseBodyConfigList, &bodyConfigs()));
        bodyScreenInstall();
        // Body edit puts another costume into slot 0, so the first pointer is kept here for
        // TearDown to put back.
        original = costume;
    }
    void TearDown() override {
        putBackSlotCostume(original);
        bodyScreenResetForTests();
        bodyConfigResetForTests();
        previewCameraResetForTests();
        costumeSetsResetForTests();
        entSvcSetMovement(savedMovement_);
        EditorFixture::TearDown();
    }
    // A chosen configuration reaches the sliders over several steps, so a test runs enough of them
    // before it reads a value. The values set by creationReset() are there at once.
    static void steps(int n) {
        for (int i = 0; i < n; ++i) bodySliderStep();
    }
    Costume* original = nullptr;
    EntMovementServices savedMovement_;
};

TEST_F(BodyScreen, TheResetChoosesTheAthleticBuildAndItsSlidersAndClearsTheToggles) {
    // Both start true, so that only the reset can account for the false below.
    costumeEditor().veraviriSoldier = costumeEditor().veraviriWidow = true;
    creation().bodyType = kBodyMale;
    creationReset();
    EXPECT_EQ(bodyConfigBuild(), kBodyBuildAthletic);
    EXPECT_EQ(creation().bodyConfig, nullptr);
    EXPECT_FLOAT_EQ(creation().bodySliders[kSliderPhysique], 0.5f);
    EXPECT_FLOAT_EQ(creation().bodySliders[kSliderChest], 0.25f);
    EXPECT_EQ(creation().bodySliders[kSliderHeight], 0);
    EXPECT_FALSE(costumeEditor().veraviriSoldier || costumeEditor().veraviriWidow);
}

TEST_F(BodyScreen, ChoosingTheChosenBodyTypeAgainEmptiesTheCostumeAndGoesBackToAthletic) {
    creation().bodyType = kBodyMale;
    // Index 0 gives the slim entry although it stands third in kConfigs, so the index is not a
    // position in that text.
    bodyChooseConfig(0);  // slim
    EXPECT_EQ(creation().bodyConfig, bodyConfigEntry(0));
    steps(20);
    EXPECT_FLOAT_EQ(creation().bodySliders[kSliderPhysique], -1);
    EXPECT_TRUE(played("N_Select"));
    costume_SetPartGeometry("GEO_Chest_Tights", costume, bodyPartIndexFromName("Chest"));
    playerSetEnt(me);
    Entity* cam = playerGetCamEnt(true);
    ASSERT_EQ(cam->costume, costume) << "the preview wears the edited costume";
    costumeUndoPush();
    bodyChooseType(kBodyMale);
    EXPECT_EQ(creation().bodyConfig, nullptr);
    EXPECT_EQ(bodyConfigBuild(), kBodyBuildAthletic);
    EXPECT_EQ(costumeUndoDepth(), 0) << "the undo history goes with the body";
    EXPECT_EQ(cam->costume->parts[bodyPartIndexFromName("Chest")]->geometry, nullptr);
    // The slider has to travel from slim's -1 back to the male athletic 0.5.
    steps(21);
    EXPECT_FLOAT_EQ(creation().bodySliders[kSliderPhysique], 0.5f);
    EXPECT_TRUE(played("N_GenderZoom")) << "its glow was 0";
    // The preview entity is freed first and the player's pointer to it cleared next; without the
    // clear that pointer would outlive the entity.
    entFree(cam);
    playerClearCamEnt();
    playerSetEnt(nullptr);
}

TEST_F(BodyScreen, AnotherBodyTypeTakesItsOwnAthleticConfiguration) {
    creation().bodyType = kBodyMale;
    bodyChooseType(kBodyFemale);
    EXPECT_EQ(creation().bodyType, kBodyFemale);
    steps(21);
    // The sign tells the two athletic entries apart: the male one would give 0.5.
    EXPECT_FLOAT_EQ(creation().bodySliders[kSliderPhysique], -0.5f);
}

TEST_F(BodyScreen, TheHeightSliderGivesAFemaleThirtySixPercentAtTheTopAndAMaleMinusThirtyThree) {
    struct Case {
        int bodyType;
        float slider, scale;
    } cases[] = {{kBodyFemale, 1, 36}, {kBodyMale, -1, -33}, {kBodyHuge, 1, 25}};
    for (const Case& c : cases) {
        creation().bodyType = c.bodyType;
        creation().bodySliders[kSliderHeight] = c.slider;
        bodySliderWrite(kSliderHeight);
        EXPECT_FLOAT_EQ(costume->scales[kCostumeScale], c.scale) << c.bodyType;
    }
    // The loop leaves the huge body chosen. Both sliders are set before either is written, because
    // the shoulder scale takes in the physique too: (0.5 + -0.5) / 2 = 0, while the bone scale is
    // the physique's 0.5 alone.
    creation().bodySliders[kSliderPhysique] = 0.5f;
    creation().bodySliders[kSliderShoulders] = -0.5f;
    bodySliderWrite(kSliderPhysique);
    bodySliderWrite(kSliderShoulders);
    EXPECT_FLOAT_EQ(costume->scales[kCostumeBoneScale], 0.5f);
    EXPECT_FLOAT_EQ(costume->scales[kCostumeShoulderScale], 0) << "the mean at weight 1";
}

TEST_F(BodyScreen, LeavingBodyEditWithTheSameBodyTypeRestoresTheKeptCostume) {
    // Scales tell the costumes apart: the editor's refresh on leaving rebuilds the parts.
    costume->bodyType = 1;  // female
    costume->scales[kCostumeScale] = 12;
    creation().bodyEditMode = kBodyEditOn;
    bodyEditStart();
    EXPECT_EQ(creation().bodyType, kBodyFemale);
    EXPECT_TRUE(creation().tailorActive);
    EXPECT_EQ(bodyKeptCostume(), original);
    Costume* worn = me->pl->costumes[0];
    // Slot 0 must hold a different object by now, or the edit to 30 below would also change the
    // kept costume.
    ASSERT_NE(worn, original);
    EXPECT_EQ(me->costume, worn);
    worn->scales[kCostumeScale] = 30;
    bodyOnLeave();
    EXPECT_EQ(creation().bodyEditMode, kBodyEditOn);
    // Read through the slot again and not through worn, which the restore may have replaced.
    EXPECT_EQ(me->pl->costumes[0]->scales[kCostumeScale], 12);
    EXPECT_EQ(g_frame.gameState, 4);
}

TEST_F(BodyScreen, LeavingBodyEditWithAnotherBodyTypeKeepsTheEditedCostume) {
    costume->bodyType = 1;
    costume->scales[kCostumeScale] = 12;
    creation().bodyEditMode = kBodyEditOn;
    bodyEditStart();
    me->pl->costumes[0]->scales[kCostumeScale] = 30;
    // The session began with a female costume, so huge is a real change: the edited 30 stays and
    // the kept 12 is not restored.
    creation().bodyType = kBodyHuge;
    bodyOnLeave();
    EXPECT_EQ(creation().bodyEditMode, kBodyEditBodyChanged);
    EXPECT_EQ(me->pl->costumes[0]->scales[kCostumeScale], 30);
}

TEST_F(BodyScreen, BackInBodyEditPutsTheKeptCostumeBackAndEndsTheSession) {
    costume_SetPartGeometry("GEO_Head_Plain", costume, bodyPartIndexFromName("Head"));
    creation().bodyEditMode = kBodyEditOn;
    bodyEditStart();
    costume_SetPartGeometry("GEO_Head_Wolf", me->pl->costumes[0], bodyPartIndexFromName("Head"));
    bodyEditBack();
    // The very same object returns to the slot, not a copy of it. Its head is still the plain one,
    // so the wolf head went into a costume with parts of its own.
    EXPECT_EQ(me->pl->costumes[0], original);
    EXPECT_EQ(me->costume, original);
    EXPECT_STREQ(original->parts[bodyPartIndexFromName("Head")]->geometry, "GEO_Head_Plain");
    EXPECT_FALSE(creation().tailorActive);
    EXPECT_EQ(bodyKeptCostume(), nullptr);
}

TEST_F(BodyScreen, AFrameDrawsTheGenderButtonsConfigurationsSlidersAndHeightLines) {
    ASSERT_EQ(menuHandler(MENU_BODY), &bodyMenu);
    spriteListReset();
    uitest::artBook().printed.clear();
    bodyMenu();
    bool gender = false, config = false, line = false;
    for (const std::string& name : uitest::artBook().asked) {
        // One match among the names asked for is enough, since |= never clears a flag again.
        gender |= name == "icon_body_huge_0";
        config |= name == "icon_body_heavy_0";
        line |= name == "bodytype_heightline_mid.tga";
    }
    EXPECT_TRUE(gender && config && line);
    bool label = false;
    for (const uitest::PrintedText& t : uitest::artBook().printed) label |= t.text == "8'";
    EXPECT_TRUE(label);
}

}  // namespace
