// Start-up wiring of the world walk, the frustum tests and the viewport list: the frame's steps
// that walk the world and drive the render tree, and what the lower subsystems ask of the walk.
#include "anim/gfxtree.h"
#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "entity/entclientsvc.h"
#include "graphics/frustum.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/groupdraw.h"
#include "graphics/sky.h"
#include "renderer/rdrtarget.h"
#include "renderer/rendertree.h"
#include "renderer/rtreeview.h"
#include "renderer/stencilshadow.h"
#include "renderer/texlib.h"
#include "renderer/treewalk.h"
#include "renderthread/rtshadow.h"
#include "world/worldreceive.h"
#include "world/worldservices.h"

#include <cstring>

void gfxTreeViewBegin(const Viewport* viewport) {
    RdrTreeView& v = rdrTreeView();
    v.viewType = viewport->kind;
    v.current = true;
    v.width = viewport->width;
    v.height = viewport->height;
    const GfxFrameCamera& cam = gfxFrameCamera();
    std::memcpy(v.camera, cam.cameraMatrix, sizeof v.camera);
    std::memcpy(v.view, cam.viewMatrix, sizeof v.view);
    const Vec4* planes = gfxMainFrustumPlanes();
    for (int i = 0; i < 6; ++i) {
        std::memcpy(v.frustum[i].n, planes[i], sizeof v.frustum[i].n);
        v.frustum[i].d = planes[i][3];
    }
    v.frustumCount = 6;
    v.clipCount = 0;
    for (int i = 0; i < viewport->clipPlaneCount && i < kTreeMaxClipPlanes; ++i) {
        std::memcpy(v.clip[v.clipCount].plane, viewport->clipPlanes[i], sizeof v.clip[0].plane);
        v.clip[v.clipCount++].entityOnly = false;
    }
    v.drawOpaque = viewport->drawOpaque;
    v.drawAlpha = viewport->drawAlpha;
    v.drawWater = viewport->drawWater;
    // The scene bits of the view are the frame's own per-view bits; the walk finds the water anew.
    v.renderState = gfx_state.flags & (kSceneStencilShadows | kSceneCubemaps | kScenePlanarReflections | kSceneHighQuality);
    // Whether the view's draws look up the sun's shadow maps.
    v.shadowMode = shadowMapSettings().shadowMode;
    // Its per-pixel upgrades (shadowed models, or every model) follow the shadow settings.
    v.shadowFlags = shadowMapSettings().flags;
    v.cameraIndoors = !gfx_state.walkOutdoors;
    v.waterScore = -3.4e38f;
    rendertreeResetBuilding();
}

namespace {

// The world-space plane n . p + d = 0 in the frame camera's view space.
void planeInView(const float plane[4], float out[4]) {
    const GfxFrameCamera& cam = gfxFrameCamera();
    const float* n = plane;
    for (int i = 0; i < 3; ++i) out[i] = n[0] * cam.cameraMatrix[i][0] + n[1] * cam.cameraMatrix[i][1] + n[2] * cam.cameraMatrix[i][2];
    out[3] = plane[3] + n[0] * cam.cameraMatrix[3][0] + n[1] * cam.cameraMatrix[3][1] + n[2] * cam.cameraMatrix[3][2];
}

// The water planes the passes pushed on the viewport after the view began clip entities only.
void drawSortedPass(int pass, Viewport* viewport, int, bool) {
    RdrTreeView& v = rdrTreeView();
    const int own = v.clipCount;
    for (int i = own; viewport && i < viewport->clipPlaneCount && v.clipCount < kTreeMaxClipPlanes; ++i) {
        if (!viewport->clipPlaneEnabled[i]) continue;
        std::memcpy(v.clip[v.clipCount].plane, viewport->clipPlanes[i], sizeof v.clip[0].plane);
        v.clip[v.clipCount++].entityOnly = true;
    }
    rendertreeDrawPass(pass, v.skip, pass == 2 && viewport && viewport->drawWater);
    // Shadows and decals lie on what the opaque pass drew.
    if (pass == 0) rendertreeDrawSplats();
    v.clipCount = own;
}

}  // namespace

void gfxWorldInstall() {
    GfxFrameSteps& steps = gfxFrameSteps();
    steps.renderSecondaryViewports = &viewportRenderAll;
    // A view with its own render target draws into it.
    steps.makeTargetCurrent = &rdrPbufferMakeCurrent;
    steps.groupDrawWorld = [] {
        const GfxFrameCamera& cam = gfxFrameCamera();
        groupDrawWorld(cam.cameraMatrix, cam.viewMatrix);
    };
    steps.swapModelLists = &rendertreeSwapLists;
    // Every view starts with empty matrix and entity-light pools.
    steps.entLightReset = &rendertreeResetPools;
    steps.shadowLightDir = [] { shadowLightDir(sun_light.direction, &gfxFrameCamera().viewMatrix[0][0]); };
    // The darkening only follows volumes that were drawn: shadow mode 1, no stipple ramp in the
    // stencil buffer and a shadow strong enough to see.
    steps.stencilShadowFinish = [] { stencilShadowFinishIfOn(g_gameVars.shadowMode); };
    steps.texUnloadUnused = &texUnloadByBudget;
    steps.sortModels = [](bool opaque, bool alpha) {
        sortModels(opaque, alpha);
        const RdrTreeView& v = rdrTreeView();
        if (!(v.renderState & kSceneWaterPlane)) return;
        float plane[4];
        planeInView(v.waterPlane, plane);
        gfxNoteWaterPlane(plane);
    };
    steps.drawSortedModels = &drawSortedPass;

    static GfxTreeServices tree;
    if (const GfxTreeServices* current = gfxTreeServices()) tree = *current;
    tree.resetDrawCounters = [] { std::memset(groupDrawState().counters, 0, sizeof groupDrawState().counters); };
    gfxTreeSetServices(&tree);

    static TrickServices tricks;
    if (const TrickServices* current = trickServices()) tricks = *current;
    // Editor-only and level-of-detail values of the cached records come from the tricks.
    tricks.refreshWorldDrawTricks = &groupInvalidateDrawParams;
    trickSetServices(&tricks);

    WorldReceiveServices receive = worldReceiveServices();
    receive.lodScaleChanged = &groupInvalidateDrawParams;
    worldSetReceiveServices(receive);

    WorldGraphicsServices graphics = worldSvcGraphics();
    graphics.worldChanged = &groupInvalidateDrawParams;
    worldSvcSetGraphics(graphics);

    // A reset frees the defs the cached records were made for.
    WorldLoaderServices loader = worldSvcLoader();
    loader.clearCachedValues = &groupDrawClearCache;
    worldSvcSetLoader(loader);

    EntDrawServices draw = entSvcDraw();
    draw.sphereInView = [](const Vec3 centre, float radius) { return frustumSphereClip(centre, radius) & (kClipVisible | kClipNear); };
    entSvcSetDraw(draw);
}
