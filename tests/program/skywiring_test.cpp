// The sky through the program's own installs: a scene names a sky file, the world's scene load
// reads it, the shell's per-frame update lights the renderer from it, and the demo player and
// the sound host share its clock.
#include <gtest/gtest.h>

#include "app/services.h"
#include "file/file.h"
#include "graphics/fog.h"
#include "graphics/gfxframe.h"
#include "graphics/sky.h"
#include "renderer/rdrframe.h"
#include "sound/sndhost.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "app/subsystems.h"
#include "world/scene.h"

namespace {

constexpr const char* kSky =
    "suntime\n\tTime 12\n\tAmbient 512 512 512\n\tDiffuse 256 256 256\n\tFogColor 128 128 128\n\tFogDist 50 300\nEnd\n"
    "suntime\n\tTime 0\n\tAmbient 0 0 256\n\tFogDist 10 100\nEnd\n";

TEST(Wiring, TheSceneSkyLightsTheRendererAndSetsTheClockTheSoundsRunBy) {
    appInstallProgram();
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    dir.write("data/scenes/veraviri_square.txt", "Sky veraviri_square_sky.txt\n");
    dir.write("data/scenes/skies/veraviri_square_sky.txt", kSky);
    fileResetForTests();
    fileDataDirInit();
    skyResetForTests();
    const float savedStep = frameTimeStep;
    frameTimeStep = 1;

    svcDemo().setTimeOfDay(12);
    sceneLoad("scenes/veraviri_square.txt");
    ASSERT_EQ(skyGlobals().skies.size(), 1u);
    svcGraphics().skyUpdate();
    // Noon: 512 / 256 x 63 / 255 ambient, 256 / 256 x 63 / 255 diffuse, taken at once after the load.
    EXPECT_NEAR(rdrSceneLight().ambient[0], 2 * kSkyLightScale, 1e-4f);
    EXPECT_NEAR(rdrSceneLight().diffuse[0], kSkyLightScale, 1e-4f);
    EXPECT_NEAR(sun_light.fogDist[1], 300, 1e-3f);
    EXPECT_FLOAT_EQ(sndHost().timeOfDay(), svcDemo().timeOfDay());
    svcDemo().setTimeOfDay(23.5f);
    EXPECT_FLOAT_EQ(sndHost().timeOfDay(), 23.5f);

    frameTimeStep = savedStep;
    skyResetForTests();
    sceneResetForTests();
    fileResetForTests();
}

}  // namespace
