// The scene reset: the world emptied down to the login background and the default scene.
#include "anim/geoloader.h"
#include "core/standin.h"
#include "anim/gfxtree.h"
#include "app/services.h"
#include "entity/entclient.h"
#include "entity/entservices.h"
#include "file/conprint.h"
#include "graphics/gfxframe.h"
#include "graphics/loadscreen.h"
#include "renderer/rdrframe.h"
#include "world/group.h"
#include "world/scene.h"
#include "world/worldservices.h"

namespace {

constexpr int kGeoFreeEverything = 15;
constexpr int kGeoFreeWorld = 8;

GfxSceneValues g_scene = [] {
    GfxSceneValues v{};
    v.flag1 = 1;
    return v;
}();

void shutdownWorldPhysics() {
    const WorldPhysicsServices& physics = worldSvcPhysics();
    if (!VTR_HOOK_INSTALLED(physics, scenePresent) || !physics.scenePresent()) return;
    conPrintf("Shutting down novodex...");
    const bool ok = VTR_CALL_HOOK(physics, shutdownScene);
    conPrintf("%s\n", ok ? "success" : "failed");
}

}  // namespace

GfxSceneValues& gfxSceneValues() {
    return g_scene;
}

void gfxResetScene(int freeAllGeometry) {
    GfxFrameSteps& s = gfxFrameSteps();
    g_scene.state = GfxSceneState{};
    g_scene.counters[0] = g_scene.counters[1] = 0;
    gfxRunStep(s.fxDeleteAll);
    gfxRunStep(s.fxDebrisFreeAll);
    entClientFreeAll();
    VTR_CALL_HOOK(entSvcMovement(), clearControlled);
    gfxTreeInitCharacterAndFxTree();
    gfxTreeInitSkyTree();
    shutdownWorldPhysics();
    // The world goes before the geometry: its defs point at the models freed below, and the
    // release's rebuild of the world's references would read them.
    groupResetWorld();
    geoFreeAll(freeAllGeometry ? kGeoFreeEverything : kGeoFreeWorld);
    svcFx().preloadGeometry();
    rdrSetDefaultState();
    // Through the shell's table: what the program installed shows the picture.
    svcGraphics().loadScreenStart(loadScreenLoginName());
    g_scene.flag0 = 0;
    g_scene.flag1 = 1;
    g_scene.amount = 0.0f;
    sceneLoad(kSceneDefaultFile);
}
