// Entity static lighting and the world's relink through the program's installs: the entity's
// sequencer table lights and clears a body, and a reloaded scene file relinks the world at the
// end of the frame.
#include <gtest/gtest.h>

#include <string>

#include "../graphics/litgroup.h"
#include "app/subsystems.h"
#include "entity/entseq.h"
#include "file/file.h"
#include "graphics/gfxframe.h"
#include "graphics/lightentity.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "world/group.h"
#include "world/scene.h"

namespace {

TEST(Wiring, TheEntitySequencerTableLightsAndClearsAStaticallyLitBody) {
    appInstallProgram();
    ASSERT_NE(entSvcSeq().lookupStaticLights, nullptr);
    ASSERT_NE(entSvcSeq().clearNodeLighting, nullptr);
    LitBody b;
    entSvcSeq().lookupStaticLights(b.seq.get());
    ASSERT_NE(b.body.vertexColors, nullptr);
    EXPECT_EQ(b.colour(), b.expected());
    entSvcSeq().clearNodeLighting(b.seq.get());
    EXPECT_EQ(b.body.vertexColors, nullptr);
    EXPECT_EQ(b.seq->boneBuffers[2], nullptr);
}

TEST(Wiring, AReloadedSceneFileRelinksTheWorldAtTheEndOfTheFrame) {
    appInstallProgram();
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    dir.write("data/scenes/veraviri_hall.txt", "FogColor 10 20 30\n");
    fileResetForTests();
    fileDataDirInit();
    sceneLoad("scenes/veraviri_hall.txt");
    ASSERT_NE(gfxFrameSteps().lightingWorldRefresh, nullptr);
    const int version = groupWorldVersion();
    gfxFrameSteps().lightingWorldRefresh();
    EXPECT_EQ(groupWorldVersion(), version) << "no reload, no relink";

    sceneReloadOnChange((std::string(dir.path()) + "/data/scenes/veraviri_hall.txt").c_str());
    EXPECT_TRUE(lightRelinkRequested());
    gfxFrameSteps().lightingWorldRefresh();
    EXPECT_FALSE(lightRelinkRequested());
    EXPECT_EQ(groupWorldVersion(), version + 1);
    sceneResetForTests();
}

}  // namespace
