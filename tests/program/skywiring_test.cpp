// The sky through the program's own installs: a scene names a sky file, the world's scene load
// reads it, the shell's per-frame update lights the renderer from it, and the demo player and
// the sound host share its clock.
#include <gtest/gtest.h>

#include "app/cmddebug.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/launcher.h"
#include "app/services.h"
#include "file/file.h"
#include "graphics/fog.h"
#include "graphics/gfxframe.h"
#include "graphics/sky.h"
#include "renderer/rdrframe.h"
#include "sound/sndhost.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "protocol/mapcmds.h"
#include "support/gamecmdreceive.h"
#include "program.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "app/subsystems.h"
#include "movement/volumes.h"
#include "world/collgrid.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/scene.h"
#include "world/tracker.h"
#include "world/worldreceive.h"

#include <cstdio>
#include <cstring>

#include "core/earray.h"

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

// The depth of field a sky file leaves unset takes the indoor defaults on a map of either kind
// flag whose path does not say "outdoor", from the world's record of the map.
TEST(Wiring, UnsetDepthOfFieldFollowsTheMapsKindAndPath) {
    appInstallProgram();
    WorldMapState& map = worldMapState();
    const WorldMapState saved = map;
    struct Case {
        int mapType;
        bool second;
        const char* path;
        float focus;
    } cases[] = {
        {0, false, "maps/Veraviri/Plaza/Plaza.txt", 400},
        {1, false, "maps/Veraviri/Plaza/Plaza.txt", 200},
        {0, true, "maps/Veraviri/Hall/Hall.txt", 200},
        {1, false, "maps/Veraviri/Outdoor_Plaza/Plaza.txt", 400},
    };
    for (const Case& c : cases) {
        map.mapType = c.mapType;
        map.secondMapSwitch = c.second;
        std::snprintf(map.mapPath, sizeof map.mapPath, "%s", c.path);
        SkyFile sky{};
        ASSERT_TRUE(skyReadText(&sky, "suntime\n\tTime 12\nEnd\n"));
        ASSERT_EQ(eaSize(&sky.data.times), 1);
        EXPECT_FLOAT_EQ(sky.data.times[0]->dof.focusDist, c.focus) << c.path;
        skyClearFile(&sky);
    }
    map.mapType = saved.mapType;
    map.secondMapSwitch = saved.secondMapSwitch;
    std::memcpy(map.mapPath, saved.mapPath, sizeof map.mapPath);
}

// A "SkyFade" volume the player walks into pushes its skies over the server's through
// movement's hook; once the player has left every such volume the next update drops them.
TEST(Wiring, ASkyFadeVolumeOverridesTheServersSkiesWhileThePlayerIsInIt) {
    appInstallProgram();
    skyResetForTests();
    GroupDef def{};
    groupDefSetProperty(&def, "NamedVolume", "SkyFade");
    groupDefSetProperty(&def, "SkyFade1", "3");
    groupDefSetProperty(&def, "SkyFadeWeight", "0.25");
    DefTracker tracker{};
    tracker.def = &def;
    const VolumeEntry inside[] = {{&tracker, nullptr}};

    volumeNamedUpdate(nullptr, 0, inside, 1, true);
    const SkyGlobals& g = skyGlobals();
    EXPECT_EQ(g.volumeCount, 1);
    EXPECT_EQ(g.volume.sky1, 3);
    EXPECT_EQ(g.volume.sky2, 1);  // the property's default
    EXPECT_FLOAT_EQ(g.volume.weight, 0.25f);
    svcGraphics().skyUpdate();
    EXPECT_EQ(g.volumeCount, 1) << "still inside";

    volumeNamedUpdate(inside, 1, nullptr, 0, true);
    svcGraphics().skyUpdate();
    EXPECT_EQ(g.volumeCount, 0) << "left: the server's skies again";

    groupDefFreeProperties(&def);
    skyResetForTests();
}

// The launcher's stage reaches the sky, which holds its state during the first download stage.
TEST(Wiring, TheSkyReadsTheLaunchersStage) {
    appInstallProgram();
    ASSERT_NE(skyHooks().lwcStage, nullptr);
    EXPECT_EQ(skyHooks().lwcStage(), lwcState()->active ? lwcState()->stage : 0);
    EXPECT_EQ(skyHooks().lwcStage(), 0) << "no launcher here";
}

// The developers' depth-of-field override ends when the server ends a cut scene's focus (an
// update with focus 0), at the sky's next update; a cut scene that keeps its focus keeps it.
class SkyCutScene : public clienttest::Program {
protected:
    void SetUp() override {
        Program::SetUp();
        me = enterGame(server, {.accessLevel = kAccessLevelDeveloper});  // the developers' commands
    }
    void TearDown() override {
        leave();
        Program::TearDown();
    }
    maptest::MapServer server;
    Entity* me = nullptr;
};

TEST_F(SkyCutScene, ACutSceneWhoseFocusEndsEndsTheDepthOfFieldOverride) {
    ASSERT_NE(me, nullptr);
    auto cutscene = [](float focus) {
        return vtrtest::receiveGameCommands([focus](Packet* p) {
            pktSendBitsPack(p, 1, SERVER_CUTSCENE_UPDATE);
            pktSendBits(p, 1, 1);  // active
            pktSendBits(p, 1, 0);  // no camera
            pktSendBits(p, 1, 0);  // no music
            pktSendBits(p, 1, 0);  // no sound
            pktSendF32(p, focus);
        });
    };
    skyUpdate(false);
    ASSERT_NE(devCmdServices().dofTest, nullptr);
    cmdParseDefault("dofTest 1 10 1 5 50 1");
    ASSERT_EQ(skyGlobals().dof.mode, 1) << "the developers' override runs";
    ASSERT_TRUE(cutscene(30));
    svcGraphics().skyUpdate();
    EXPECT_EQ(skyGlobals().dof.mode, 1) << "a cut scene's own focus leaves it";
    ASSERT_TRUE(cutscene(0));
    svcGraphics().skyUpdate();
    EXPECT_EQ(skyGlobals().dof.mode, 0) << "its end ends it";
    ASSERT_TRUE(vtrtest::receiveGameCommands([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_CUTSCENE_UPDATE);
        pktSendBits(p, 1, 0);
        pktSendBits(p, 1, 0);
        pktSendBits(p, 1, 0);
        pktSendBits(p, 1, 0);
        pktSendF32(p, 0);
    }));
    g_gameVars.dofTest = 0;
}

}  // namespace
