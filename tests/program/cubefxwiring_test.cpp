// What the developers' cube-map commands and the graphics tree ask of the renderer and the
// effects, answered by the program's own installs.
#include <gtest/gtest.h>

#include <string>

#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/gfxtree.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/services.h"
#include "app/startup.h"
#include "file/file.h"
#include "program.h"
#include "renderer/cubemapviews.h"
#include "renderer/rdrfeatures.h"
#include "support/scopedcwd.h"
#include "support/world/geowriter.h"

namespace {

using namespace clienttest;

// Runs developer console commands and start-up steps against the installed program and checks what
// reaches the renderer and the geometry loader. The fixture keeps copies of four process-wide
// settings, so a test may overwrite them and the next one still starts from the same values. One
// test drives the cube-map flags through the command parser; the other loads one geometry file by
// two separate routes.
class CubeFxWiring : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        // Saved after the base set-up, so the copies include whatever that step installs; TearDown
        // restores them before the base tears down.
        savedAccess_ = g_startupAccessLevel;
        savedVars_ = g_gameVars;
        savedAllowed_ = rdrFeaturesAllowed;
        savedCube_ = cubemapSettings();
        g_startupAccessLevel = 9;
    }
    void TearDown() override {
        cubemapSettings() = savedCube_;
        rdrFeaturesAllowed = savedAllowed_;
        g_gameVars = savedVars_;
        g_startupAccessLevel = savedAccess_;
        Program::TearDown();
    }
    int savedAccess_ = 0;
    GameCmdVars savedVars_{};
    uint32_t savedAllowed_ = 0;
    CubemapSettings savedCube_{};
};

TEST_F(CubeFxWiring, CubeMapCommandsSetTheRenderersFlagsOnlyWhereTheCardAllowsThem) {
    struct Step {
        bool allowed;
        const char* command;
        int before, after;
    };
    const Step steps[] = {
        {true, "useCubemap 1", 0, 1},  {true, "useCubemap 2", 0, 3}, {true, "useCubemap 3", 0, 5},
        {true, "useCubemap 4", 7, 0},  {true, "cubemaps", 2, 7},     {false, "useCubemap 2", 4, 4},
        {false, "cubemaps", 2, 7},
    };
    // With the feature bit missing, "useCubemap 2" leaves flags 4 at 4, while "cubemaps" turns 2
    // into 7 with or without the bit.
    for (const Step& s : steps) {
        rdrFeaturesAllowed = s.allowed ? (savedAllowed_ | kGfxFeatureCubemap) : (savedAllowed_ & ~kGfxFeatureCubemap);
        cubemapSettings().flags = s.before;
        cmdParse(s.command, 0, 0);
        EXPECT_EQ(cubemapSettings().flags, s.after) << s.command << (s.allowed ? "" : " (not allowed)");
    }
}

TEST_F(CubeFxWiring, RemakingTheEffectTreeAndTheGameDataStepPreloadEffectGeometry) {
    vtrtest::ScopedCwd cwd(game.path());
    game.write("data/player_library/capes/veraviri_cape.geo", vtrtest::geoWriteOneTriangle("Veraviri_cape", "Veraviri_cloth"));
    fileResetForTests();
    fileDataDirInit();
    const char* path = "player_library/capes/veraviri_cape.geo";

    gfxTreeInitCharacterAndFxTree();
    ASSERT_NE(geoFindLoaded(path), nullptr) << "through the graphics tree's table";
    // The loads must finish before the geometry is freed, and the null check after it proves that
    // the second route cannot succeed on what the first one left behind.
    geoWaitForLoads();
    geoFreeAll(kGeoUseCharacters);
    ASSERT_EQ(geoFindLoaded(path), nullptr);

    svcFx().preloadGeometry();
    EXPECT_NE(geoFindLoaded(path), nullptr) << "through the shell's effect table";
    geoWaitForLoads();
    geoFreeAll(kGeoUseCharacters);
    fileResetForTests();
}

}  // namespace
