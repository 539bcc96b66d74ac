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
    rendertreeResetBuilding();
}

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
    steps.sortModels = &sortModels;
    steps.drawSortedModels = [](int pass, Viewport* viewport, int, bool) {
        const RdrTreeView& v = rdrTreeView();
        rendertreeDrawPass(pass, v.skip, pass == 2 && viewport && viewport->drawWater);
    };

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
