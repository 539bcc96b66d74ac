// Start-up wiring of the sky, fog and lighting: what the shell, the world, the entities, the
// demo player and the frame ask of them.
#include "anim/gfxtree.h"
#include "app/cmddebug.h"
#include "app/launcher.h"
#include "app/services.h"
#include "entity/entclientsvc.h"
#include "entity/entservices.h"
#include "graphics/camera.h"
#include "graphics/fog.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/lightentity.h"
#include "graphics/lighting.h"
#include "graphics/sky.h"
#include "graphics/skyobjects.h"
#include "renderer/treewalk.h"
#include "world/group.h"
#include "world/worldreceive.h"
#include "world/worldservices.h"

#include <cmath>
#include <cstring>

#include "anim/seqinst.h"
#include "app/cmdgamevars.h"

namespace {

constexpr float kDefaultMaxEntAmbient = 0.2f;

void drawSkyTree() {
    const GfxFrameCamera& cam = gfxFrameCamera();
    float view[12];
    std::memcpy(view, &cam.viewMatrix[0][0], sizeof view);
    gfxTreeDrawNodeSky(gfxTreeSky()->root, view);
}

}  // namespace

void gfxSkyInstall() {
    // A cut scene's -1 depth of field takes the sky's current distances.
    CameraHooks camera = camHooks();
    camera.skyDof = [](float out[3]) {
        out[0] = sun_light.dof.focusDist;
        out[1] = sun_light.dof.nearDist;
        out[2] = sun_light.dof.farDist;
    };
    camSetHooks(camera);

    WorldGraphicsServices world = worldSvcGraphics();
    world.skyLoad = &skyLoadFiles;
    world.sceneReloaded = &lightRequestRelink;
    worldSvcSetGraphics(world);

    WorldReceiveServices receive = worldReceiveServices();
    receive.fogReset = &fogReset;
    receive.buildLightGrids = [] { lightBuildWorldGrids(groupInfo()); };
    worldSetReceiveServices(receive);

    GraphicsServices g = svcGraphics();
    g.skyUpdate = [] { skyUpdate(false); };
    svcSetGraphics(g);

    DemoServices demo = svcDemo();
    demo.timeOfDay = &skyTime;
    demo.setTimeOfDay = &skySetTime;
    demo.setSky = &skySetServerFade;
    svcSetDemo(demo);

    DevCmdServices dev = devCmdServices();
    // "dofTest <switchtype> <focusdist> <focusValue> <neardist> <fardist> <duration>".
    dev.dofTest = [](int switchType, const float v[5]) { dofOverrideSet(switchType, v[0], v[1], v[2], v[3], v[4]); };
    devCmdSetServices(dev);

    EntGraphicsServices ent = entSvcGraphics();
    ent.skyFade = [](float weight, int sky1, int sky2) { skySetServerFade(sky1, sky2, weight); };
    entSvcSetGraphics(ent);

    EntDrawServices draw = entSvcDraw();
    draw.lightEnt = [](SeqInst* seq, const Vec3 pos, float minimumAmbient, float maxAmbient) {
        if (seq) lightEnt(lightOfSeq(seq->handle), pos, minimumAmbient, maxAmbient);
    };
    draw.entityLightScale = [] { return g_gameVars.maxEntAmbient > 0 ? g_gameVars.maxEntAmbient : kDefaultMaxEntAmbient; };
    entSvcSetDraw(draw);

    EntSeqServices seq = entSvcSeq();
    seq.clearNodeLighting = &seqClearNodeLighting;
    seq.lookupStaticLights = [](SeqInst* inst) { seqLookupStaticLights(inst); };
    entSvcSetSeq(seq);

    // The sequencer frees the colour slots the way they were made.
    SeqInstServices inst = seqInstServices();
    inst.releaseVertexColors = &seqReleaseVertexColors;
    seqSetInstServices(&inst);

    static GfxTreeServices tree;
    if (const GfxTreeServices* current = gfxTreeServices()) tree = *current;
    tree.rebuildSkyObjects = &skyForgetObjects;
    gfxTreeSetServices(&tree);

    // The depth-of-field defaults ask the map's two kind flags (those the map window tests) and
    // its path, both from the world's record of the last map it received.
    SkyHooks& sky = skyHooks();
    sky.mapKindFlags = [] {
        const WorldMapState& map = worldMapState();
        return uint32_t(map.mapType ? 1 : 0) | uint32_t(map.secondMapSwitch ? 2 : 0);
    };
    sky.mapName = []() -> const char* { return worldMapState().mapPath; };
    // Indoors the camera's volume group lends the sky the average brightness of its lights; a
    // volume without lights has none (the sky then takes its indoor default).
    sky.volumeLuminance = [] { return cam_info.volume ? lightTrackerBrightness(cam_info.volume) : 0.0f; };
    // While the launcher's first stage downloads, the sky keeps its state.
    sky.lwcStage = [] {
        const LwcState* lwc = lwcState();
        return lwc && lwc->active ? lwc->stage : 0;
    };

    GfxFrameSteps& steps = gfxFrameSteps();
    steps.drawSky = &drawSkyTree;
    steps.lightingWorldRefresh = &lightRelinkWorld;
    steps.sunVisible = &sunVisible;
    steps.sunGlowApply = [](bool drawSky) {
        if (drawSky) sunGlowApply();
        else skyClearNodeAlpha();
    };
}
