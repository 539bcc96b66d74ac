// Effect nodes make, stop and end their particle systems through the program's installs, the
// frame's particle pass runs them, and the engine's passes compact the particle heap.
#include <gtest/gtest.h>

#include "anim/seqinst.h"
#include "app/cmddebug.h"
#include "app/cmdgamevars.h"
#include "app/services.h"
#include "app/subsystems.h"
#include "entity/entservices.h"
#include "file/file.h"
#include "fx/fxengine.h"
#include "fx/fxgeo.h"
#include "entity/clientload.h"
#include "fx/fxhandle.h"
#include "fx/fxinfo.h"
#include "fx/partheap.h"
#include "fx/partinfo.h"
#include "fx/particle.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

namespace {

TEST(ParticleWiring, EffectNodesRunTheirSystemsThroughTheInstalls) {
    appInstallProgram();
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    dir.write("data/fx/world/glow.fx",
              "FxInfo\nCondition\nOn Time\nEvent\nEName G\nGeom Parent\nPart :glow.part\nEnd\nEnd\nEnd\n");
    dir.write("data/fx/world/glow.part", "System\nNewPerFrame 2\nFadeOutBy 30\nStartSize 1\nEnd\n");
    fileResetForTests();
    fileDataDirInit();
    svcFx().initHandles();
    svcFx().engineInitialize();  // the effect engine and the particle engine
    entSvcLoad().fxLoadInfos();
    entSvcLoad().fxLoadBehaviors();
    svcFx().preloadParticles();
    ASSERT_NE(partGetSystemInfo("world/glow.part"), nullptr);
    ASSERT_NE(devCmdServices().fxResetParticleCounts, nullptr);

    const Vec3 at = {1, 2, 3};
    SeqFxParams sp{};
    sp.name = "world/glow.fx";
    sp.position = &at;
    sp.power = 10;
    const SeqInstServices& seq = seqInstServices();
    const float savedStep = frameTimeStep;
    frameTimeStep = 1;
    const int savedBudget = g_gameVars.maxparticles;
    g_gameVars.maxparticles = 1000;
    const int soft = seq.fxCreate(&sp);
    const int hard = seq.fxCreate(&sp);
    ASSERT_NE(soft, 0);
    gfxFrameSteps().fxRunEngine();
    ASSERT_EQ(partLiveCount(), 2);
    FxGeo* node = fxGeoFind(fxFromHandle(uint32_t(soft)), "G");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->particleCount, 1);
    auto* system = static_cast<ParticleSystem*>(node->particles[0]);
    EXPECT_TRUE(fxGeoHooks().partValid(system, node->particleIds[0]));
    EXPECT_EQ(system->owner, node->handle);

    // The frame's pass simulates both and counts their particles.
    ASSERT_NE(gfxFrameSteps().partDrawAllSystems, nullptr);
    gfxFrameSteps().partDrawAllSystems();
    gfxFrameSteps().partDrawAllSystems();
    EXPECT_EQ(partGlobalParticleCount(), 4);
    ASSERT_NE(gfxFrameSteps().particlesUpdate, nullptr);
    gfxFrameSteps().particlesUpdate();
    EXPECT_EQ(partGlobalParticleCount(), 8);

    // A hard delete ends the node's system at once; a soft one stops it emitting.
    seq.fxDelete(hard, true);
    EXPECT_EQ(partLiveCount(), 1);
    seq.fxDelete(soft, false);
    gfxFrameSteps().fxRunEngine();
    EXPECT_TRUE(system->dying);
    for (int i = 0; i < 40 && partLiveCount() > 0; ++i) gfxFrameSteps().partDrawAllSystems();
    EXPECT_EQ(partLiveCount(), 0);

    // Every 17th engine pass compacts the heap: what is left lies together.
    void* a = nullptr;
    void* b = nullptr;
    void* c = nullptr;
    ASSERT_TRUE(vhAlloc(32, &a) && vhAlloc(32, &b) && vhAlloc(32, &c));
    vhFree(&b);
    const int freeBefore = vhStats().freeChunks;
    for (int i = 0; i < 17; ++i) gfxFrameSteps().fxRunEngine();
    EXPECT_LT(vhStats().freeChunks, freeBefore);
    EXPECT_TRUE(vhCheck());
    vhFree(&a);
    vhFree(&c);

    frameTimeStep = savedStep;
    g_gameVars.maxparticles = savedBudget;
    fxDeleteAll();
    partEngineShutdown();
    partFreeSystemInfos();
    fxInfoFreeAll();
    fxHandlesClear();
    fileResetForTests();
}

}  // namespace
