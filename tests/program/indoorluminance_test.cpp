// The sky's luminance indoors through the program's frames: the graphics frame's world walk
// finds the volume the camera stands in, and the shell's next sky update takes the scene's indoor
// luminance, else the average brightness of the volume's lights, else the indoor default, in
// place of the sky file's own; walking out gives the sky's back.
#include <gtest/gtest.h>

#include <string>

#include "../graphics/queuerecorder.h"
#include "app/services.h"
#include "file/file.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/lighting.h"
#include "graphics/sky.h"
#include "program.h"
#include "savedview.h"
#include "support/world/worldkit.h"
#include "world/gridcache.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/scene.h"
#include "world/tracker.h"

namespace {

using namespace clienttest;

// The sky file's own luminance: 51 / 255.
constexpr float kSkyLuminance = 0.2f;
constexpr float kIndoorDefault = 1.4f;
constexpr float kHallHalf = 10;

class IndoorLuminance : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        savedView_.save();
        vtrtest::kitEmptyWorld();
        skyResetForTests();
        game.write("data/scenes/skies/veraviri_hall_sky.txt", "suntime\n\tTime 12\n\tLuminance 51\nEnd\n");
        fileResetForTests();
        fileDataDirInit();
    }
    void TearDown() override {
        groupResetWorld();
        gridCacheClear();
        skyResetForTests();
        sceneResetForTests();
        fileResetForTests();
        savedView_.restore();
        Program::TearDown();
    }

    // A scene of the sky above, with the scene's own indoor luminance line (or none).
    void loadScene(const std::string& indoorLine) {
        game.write("data/scenes/veraviri_hall.txt", "Sky veraviri_hall_sky.txt\n" + indoorLine);
        sceneLoad("scenes/veraviri_hall.txt");
        ASSERT_EQ(skyGlobals().skies.size(), 1u);
    }
    // A hall volume at the origin that lights its inside, with a lamp of the grey level and radius
    // (none with radius 0); the world's load builds its light grid.
    static void buildHall(uint8_t grey, float radius) {
        GroupDef* hall = vtrtest::kitCube("grpVeraviriHall", kHallHalf);
        hall->contentFlags |= kGroupContentVolume | kGroupContentAmbient;
        groupDefSetProperty(hall, "IndoorLighting", "1");
        if (radius > 0) {
            GroupDef* lamp = vtrtest::kitCube("grpVeraviriLamp", 0.5f);
            lamp->contentFlags |= kGroupContentOmni;
            lamp->lightRadius = radius;
            lamp->color[0][0] = lamp->color[0][1] = lamp->color[0][2] = grey;
            vtrtest::kitPlace(hall, lamp, 0, 4, 0);
            hall->contentFlags |= kGroupContentAmbientBelow | kGroupContentLightBelow;
        }
        vtrtest::kitFinish(hall);
        trackerGridAddRef(vtrtest::kitRoot(hall, 0, 0, 0));
        gridCacheClear();
        lightBuildWorldGrids(groupInfo());
    }
    // Frames of the main loop with the camera at x, z (eye height 2), a second of game time each:
    // the sky update, then the graphics frame. The luminance the renderer is lit with after them.
    static float framesAt(float x, float z, int frames = 30) {
        g_frame.gameState = kGameModePlay;
        identityMat4(cam_info.mat);
        setVec3(cam_info.mat[3], x, 2, z);
        Mat4 inverse;
        gfxCameraToViewMat(cam_info.viewMat, cam_info.mat, inverse);
        gfxSetViewMat(cam_info.mat);
        gfxFrameCamera().fov = 60;
        for (int i = 0; i < frames; ++i) {
            maptest::TestClock::advanceMs(1000);
            svcGraphics().skyUpdate();
            gfxtest::queueRecorderStart();
            svcGraphics().updateFrame();
            gfxtest::queueRecorderStop();
        }
        return sun_light.luminance;
    }

private:
    SavedView savedView_;
};

// One lamp of grey 100 and radius 6: (100 x 6 / 255 - 2.3) x 0.07926829 + 0.85.
constexpr float kLampHallBrightness = (100.0f * 6 / 255 - 2.3f) * 0.07926829f + 0.85f;

TEST_F(IndoorLuminance, WalkingIntoALitVolumeTakesItsLightsBrightnessAndWalkingOutTheSkys) {
    loadScene("");
    buildHall(100, 6);
    EXPECT_NEAR(framesAt(100, 100), kSkyLuminance, 1e-3f) << "outdoors: the sky file's";
    EXPECT_EQ(cam_info.volume, nullptr);

    EXPECT_NEAR(framesAt(0, 0), kLampHallBrightness, 1e-3f) << "inside: the hall's lights";
    EXPECT_NE(cam_info.volume, nullptr);

    EXPECT_NEAR(framesAt(100, 100), kSkyLuminance, 1e-3f) << "out again";
    EXPECT_EQ(cam_info.volume, nullptr);
}

// The scene's own indoor value comes first; a volume without lights gives the indoor default.
TEST_F(IndoorLuminance, TheScenesIndoorValueComesFirstAndAVolumeWithoutLightsGivesTheDefault) {
    struct Case {
        const char* sceneLine;
        float lampRadius;
        float expected;
    } cases[] = {
        {"IndoorLuminance 102\n", 6, 0.4f},
        {"", 0, kIndoorDefault},
    };
    for (const Case& c : cases) {
        groupResetWorld();
        skyResetForTests();
        loadScene(c.sceneLine);
        buildHall(100, c.lampRadius);
        EXPECT_NEAR(framesAt(100, 100), kSkyLuminance, 1e-3f) << c.sceneLine;
        EXPECT_NEAR(framesAt(0, 0), c.expected, 1e-3f) << c.sceneLine;
    }
}

}  // namespace
