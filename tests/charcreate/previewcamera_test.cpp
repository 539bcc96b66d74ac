// The preview camera: the offset of each screen, the default and zoom views, the 15-tick
// straight moves (restarted from where the camera stands), the rotate buttons and their sound,
// the brightness limits, and the turn back to the front the shorter way.
#include <gtest/gtest.h>

#include "editorfixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/mainloop.h"
#include "entity/entservices.h"
#include "charcreate/previewcamera.h"
#include "graphics/gfxview.h"
#include "movement/player.h"
#include "ui/screenscale.h"

namespace {

// Log of the sound calls that the tests compare. It is a function-local static because the hooks
// in SetUp are lambdas without captures and cannot reach the fixture object. A play is logged as
// name@channel, a silence as stop@channel.
std::vector<std::string>& channels() {
    static std::vector<std::string> log;
    return log;
}

class PreviewCamera : public editortest::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        savedMovement_ = entSvcMovement();
        entSvcSetMovement(editortest::previewTable());
        previewCameraResetForTests();
        mainLoopReset();
        UiSoundHooks sound = uiSoundHooks();
        sound.play = [](const char* name, int channel) { channels().push_back(std::string(name) + "@" + std::to_string(channel)); };
        sound.silence = [](int channel) { channels().push_back("stop@" + std::to_string(channel)); };
        uiSetSoundHooks(sound);
        channels().clear();
        playerSetEnt(me);
        cam = playerGetCamEnt(true);
        // A turn of 0 sets the camera entity back to its starting yaw of 20 instead of adding
        // nothing; the expected yaws below are written as 20 plus the turns made.
        playerCamEntTurn(0);
    }
    void TearDown() override {
        // The entity is freed and the player module's pointer to it cleared, so the next SetUp
        // does not pick up the freed one.
        entFree(cam);
        playerClearCamEnt();
        playerSetEnt(nullptr);
        previewCameraResetForTests();
        mainLoopReset();
        entSvcSetMovement(savedMovement_);
        EditorFixture::TearDown();
    }
    static std::vector<float> offset() {
        Vec3 o;
        showcaseCameraOffset(o);
        return {o[0], o[1], o[2]};
    }
    // The rotate buttons under a held (or released) left button at the reference point.
    static bool rotateFrame(float x, float y, bool held) {
        // The button positions are reference coordinates while the pointer takes screen pixels, so
        // the point is scaled in place before it is cut to whole pixels.
        float px = x, py = y;
        scaleToScreen(&px, &py, true);
        pointer(int(px), int(py), false, held);
        return avatarRotateButtons(825, 660, true, false);
    }
    Entity* cam = nullptr;
    EntMovementServices savedMovement_;
};

TEST_F(PreviewCamera, EachMenuPlacesTheCameraAndEntersThePreviewScene) {
    struct Case {
        int menu;
        float x, height, distance;
    } cases[] = {
        {5, 1.3333334f * 3.2f, 3.5f, 20}, {8, 3.5f, 2.6f, 13.5f}, {9, 1.3333334f * -3.3814313f - 0.07720421f, 2.8f, 24.25f},
        {11, 1.3333334f * 1.3f, 3, 14},   {13, 1.3333334f * 2.25f, 2.8f, 15}, {15, 0, 2.6f, 13.5f},
        {16, 0, 2.8f, 13.5f},             {18, 0, 2.6f, 13},     {19, 0, 2.6f, 100},
    };
    for (const Case& c : cases) {
        setGameState(4);
        costumeCameraForMenu(c.menu);
        const std::vector<float> o = offset();
        EXPECT_NEAR(o[0], c.x, 1e-4) << c.menu;
        EXPECT_FLOAT_EQ(o[1], c.height) << c.menu;
        EXPECT_FLOAT_EQ(o[2], c.distance) << c.menu;
    }
    // Menus the table does not name keep the offset.
    costumeCameraForMenu(40);
    // The table's last row left a distance of 100, so finding 100 again shows that menu 40 changed
    // nothing.
    EXPECT_FLOAT_EQ(offset()[2], 100);
}

TEST_F(PreviewCamera, TheCostumeScreensResetTheTurnAndTheSlowSpinMenusTurnALittle) {
    playerCamEntTurn(90);
    costumeCameraForMenu(5);
    EXPECT_NEAR(playerCamEntGetYaw(), 20 + 90, 1e-3) << "kept";
    costumeCameraForMenu(12);
    EXPECT_NEAR(playerCamEntGetYaw(), 20 + 90 + 0.4f, 1e-3);
    // The reset has to come last: 20 + 90 = 110 is kept by menu 5, becomes 110.4 with menu 12 and
    // goes back to 20 here.
    costumeCameraForMenu(8);
    EXPECT_NEAR(playerCamEntGetYaw(), 20, 1e-3) << "reset";
}

TEST_F(PreviewCamera, WithoutItsOwnViewAGeoSetFallsBackToTheDefaultAndTheZoomTable) {
    float v[3];
    costumeDefaultView(false, v);
    EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{0.7015f, 2.6f, 13.5f}));
    costumeDefaultView(true, v);
    EXPECT_EQ(v[0], 0);
    struct Case {
        int bodyType, row;
        float x, height, distance;
    } cases[] = {{0, 0, 0.6991f, 4.2f, 6}, {1, 0, 0.6777f, 4, 7}, {4, 0, 0.7312f, 4.3f, 5},
                 {0, 1, 0, 4.2f, 6},       {1, 1, 0, 4, 7},       {4, 1, 0, 4.3f, 5}, {2, 1, 0, 4.2f, 6}};
    // Row 0 shifts the view sideways by an amount that depends on the body type, row 1 has no
    // shift. In row 1, body type 2 gives the same numbers as type 0.
    for (const Case& c : cases) {
        costume->bodyType = c.bodyType;
        costumeZoomView(c.row, v);
        EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{c.x, c.height, c.distance})) << c.bodyType;
    }
    // An open geo set with its own views uses them.
    CostumeGeoSet* gloves = geoSet(editortest::kUpper, 0, 2);
    gloves->isOpen = 1;
    costumeEditor().openRegion = editortest::kUpper;
    gloves->defaultView[0] = 0.5f;
    gloves->defaultView[1] = 3;
    gloves->defaultView[2] = 8;
    // The body type is still 2 from the last row above, whose table distance is 6, so the 4 read
    // below must come from this geo set, just as the 8 differs from the default 13.5.
    gloves->zoomView[2] = 4;
    costumeDefaultView(false, v);
    EXPECT_EQ(v[2], 8);
    costumeZoomView(0, v);
    EXPECT_EQ(v[2], 4);
}

TEST_F(PreviewCamera, AMoveTakesFifteenTicksAndANewPointRestartsFromWhereTheCameraIs) {
    gfxCullValues().tanHalfH = 0.5f;
    const float start[3] = {0, 2, 10}, first[3] = {0, 5, 10}, second[3] = {0.5f, 5, 4};
    costumeCameraMove(start, true);
    // The move advances a fifteenth of the way per call, with the same target passed again: after
    // tick 14 the height is 2 + 3 * 14 / 15 = 4.8, still below 5.
    for (int tick = 1; tick <= 15; ++tick) {
        costumeCameraMove(first, false);
        if (tick == 14) {
            EXPECT_LT(previewCamera().current[1], 5);
        }
    }
    EXPECT_NEAR(previewCamera().current[1], 5, 1e-4);
    EXPECT_EQ(g_frame.gameState, kGameStateShowcase);
    // Halfway to another point the open part changes: the move starts again from there.
    const float third[3] = {0, 2, 10};
    for (int tick = 0; tick < 7; ++tick) costumeCameraMove(second, false);
    // Copied before the target changes, because the next steps overwrite current. Seven of fifteen
    // ticks from 10 towards 4 give 10 - 6 * 7 / 15 = 7.2; the new line starts there, so its tick 5
    // is at 7.2 + 2.8 * 5 / 15 = 8.13.
    const float mid[3] = {previewCamera().current[0], previewCamera().current[1], previewCamera().current[2]};
    for (int tick = 1; tick <= 15; ++tick) {
        costumeCameraMove(third, false);
        const float t = float(tick) / 15;
        if (tick < 15) {
            EXPECT_NEAR(previewCamera().current[2], mid[2] + (third[2] - mid[2]) * t, 1e-3) << "a straight line";
        }
    }
    EXPECT_NEAR(previewCamera().current[2], 10, 1e-4);
    // The offset: sideways in half-widths at the distance.
    costumeCameraMove(second, true);
    EXPECT_NEAR(offset()[0], 0.5f * 4 * 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(offset()[2], 4);
}

TEST_F(PreviewCamera, TheRotateButtonsTurnWhileHeldAndTheirSoundStopsOnRelease) {
    EXPECT_TRUE(rotateFrame(825 + 130, 660, true));
    EXPECT_TRUE(rotateFrame(825 + 130, 660, true));
    EXPECT_NEAR(playerCamEntGetYaw(), 20 + 10, 1e-3);
    // Two held frames turn 5 degrees each but start the loop once; a restart per frame would show
    // as a second N_Rotate_Loop entry.
    EXPECT_EQ(channels(), (std::vector<std::string>{"stop@100001", "N_Rotate_Loop@100069", "stop@100001"}));
    channels().clear();
    EXPECT_FALSE(rotateFrame(825 + 130, 660, false));
    EXPECT_EQ(channels(), std::vector<std::string>{"stop@100069"});
    EXPECT_TRUE(rotateFrame(825 - 130, 660, true));
    // The release frame did not turn, so the yaw was still 30 and this button takes 5 off.
    EXPECT_NEAR(playerCamEntGetYaw(), 20 + 5, 1e-3);
}

TEST_F(PreviewCamera, BrightnessStaysWithinFourAndZoomFlips) {
    float bx = 825 + 60, by = 660, dx = 825 - 60, dy = 660, zx = 825, zy = 660;
    scaleToScreen(&bx, &by, true);
    scaleToScreen(&dx, &dy, true);
    scaleToScreen(&zx, &zy, true);
    for (int i = 0; i < 6; ++i) {
        pointer(int(bx), int(by), true);
        avatarRotateButtons(825, 660, true, false);
    }
    EXPECT_EQ(previewCamera().bgBrightness, 4);
    // From 4 down to -4 is a span of 8, and the value must then stay at the limit for the
    // remaining clicks.
    for (int i = 0; i < 10; ++i) {
        pointer(int(dx), int(dy), true);
        avatarRotateButtons(825, 660, true, false);
    }
    EXPECT_EQ(previewCamera().bgBrightness, -4);
    pointer(int(zx), int(zy), true);
    avatarRotateButtons(825, 660, true, false);
    EXPECT_TRUE(previewCamera().zoomedIn);
    EXPECT_EQ(channels().back(), "N_ZoomIn@100001");
}

TEST_F(PreviewCamera, TheTurnToFrontTakesTheShorterWayAndStopsOncePastTenDegrees) {
    struct Case {
        float turn;  // from the reset yaw of 20
        float direction;
    } cases[] = {{-60, 1}, {100, -1}, {150, -1}, {-150, 1}};
    for (const Case& c : cases) {
        playerCamEntTurn(0);
        playerCamEntTurn(c.turn);
        const float before = playerCamEntGetYaw();
        ASSERT_TRUE(costumeTurnToFront(true));
        float moved = playerCamEntGetYaw() - before;
        // The yaw may wrap between the two readings, so the difference is brought back into -180
        // to 180: from 359 to 4 it is -355, which becomes 5.
        if (moved > 180) moved -= 360;
        if (moved < -180) moved += 360;
        EXPECT_NEAR(moved, 5 * c.direction, 1e-3) << c.turn;
        int steps = 0;
        while (costumeTurnToFront(true) && steps < 200) ++steps;
        float yaw = std::fmod(playerCamEntGetYaw() + 360, 360);
        EXPECT_NEAR(yaw, 10, 5) << c.turn;
        // This bound tells the two ways apart. From a yaw of 170, going down to 10 is 160 degrees
        // or 32 steps of 5, while going up is 200 degrees or 40 steps. The cap of 200 in the loop
        // just keeps a turn that never ends from hanging the test.
        EXPECT_LT(steps, 40) << c.turn;
    }
    EXPECT_FALSE(costumeTurnToFront(false));
}

}  // namespace
