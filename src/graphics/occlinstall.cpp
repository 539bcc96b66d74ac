// Start-up wiring of the z-occlusion and the vis trays: the world walk's hooks, and what the
// geometry loader, the world model, the game start and the entity pass ask of them.
#include "anim/geoloader.h"
#include "entity/entclientsvc.h"
#include "entity/initclient.h"
#include "graphics/gfxframe.h"
#include "graphics/groupdraw.h"
#include "graphics/vistray.h"
#include "graphics/zocclusion.h"
#include "renderer/rdrframe.h"
#include "world/worldreceive.h"
#include "world/worldservices.h"

namespace {

// The context the walk's tray steps draw with: the world's own scale, no fade, no tint.
GroupDrawCtx trayContext() {
    GroupDrawCtx ctx{};
    ctx.scale = 1.0f;
    return ctx;
}

}  // namespace

void gfxOcclusionInstall() {
    GroupDrawHooks& walk = groupDrawHooks();
    // The walk passes only the camera, the view and the near plane. The projection is fetched here
    // on each call, so a changed projection is picked up without wiring again.
    walk.zoInitFrame = [](const Mat4 camera, const Mat4 view, float nearPlane) {
        zoInitFrame(camera, rdrProjectionMatrix(), view, nearPlane);
    };
    walk.zoTestBox = &zoTestBox;
    // The two sides take the model and the matrix in opposite order, so this cannot be a plain
    // function address like the line above.
    walk.zoAddOccluder = [](Model* model, const Mat4 modelView, int index) { return zoAddOccluder(modelView, model, index); };

    // The setter is given an address, so the table is static and outlives this call. Starting from
    // the installed table keeps the members that others have filled.
    static GeoFrameHooks geo{};
    if (const GeoFrameHooks* current = geoFrameHooks()) geo = *current;
    geo.occlusionClear = &zoClearCache;
    geo.occlusionDropModel = [](Model* model) { zoRemoveModel(model); };
    geoSetFrameHooks(&geo);

    // Fetched by value, changed and set again. gfxVisTrayInstall does the same for its own member,
    // so neither call loses the other's, whichever runs first.
    WorldReceiveServices receive = worldReceiveServices();
    receive.occlusionClear = &zoClearCache;
    worldSetReceiveServices(receive);

    GameStartServices start = gameStartServices();
    start.zoClearCache = &zoClearCache;
    gameStartSetServices(start);

    EntDrawServices draw = entSvcDraw();
    // The switch is read at each call, so toggling viewZocclusion works at once.
    draw.occlusionCulling = [] { return gfx_state.viewZocclusion; };
    draw.zoIsVisible = [](const Vec3 centre, float radius) { return zoIsVisible(centre, radius) != 0; };
    entSvcSetDraw(draw);
}

void gfxVisTrayInstall() {
    GroupDrawHooks& walk = groupDrawHooks();
    // The context is new for each call and the view matrix is read when the walk draws, not when
    // this is installed.
    walk.vistrayDrawCameraTray = [] {
        GroupDrawCtx ctx = trayContext();
        vistrayDrawCameraTray(&ctx, groupDrawState().viewMatrix);
    };
    // Before the outdoor walk notes the VisOutside trays it passes.
    walk.vistrayClearDrawn = &vistrayClearOutside;
    walk.vistrayNoteTracker = &vistrayNoteTracker;
    walk.vistrayNoteOutsideTray = &vistrayNoteOutsideTray;
    walk.vistraySetInstance = &vistraySetInstance;
    walk.vistrayDrawVisible = [] {
        GroupDrawCtx ctx = trayContext();
        vistrayDrawVisible(&ctx, groupDrawState().viewMatrix);
    };
    // The walk's matrix is ignored; the tray is drawn from its tracker, the context and the mode.
    walk.vistrayDrawTray = [](DefTracker* tracker, const Mat4, int mode) {
        GroupDrawCtx ctx = trayContext();
        vistrayDrawTray(tracker, &ctx, mode);
    };
    gfxFrameSteps().sortVisTrays = &vistraySortDrawn;

    // Members not named here keep what was installed before, because the whole set is copied,
    // changed and put back.
    WorldGraphicsServices world = worldSvcGraphics();
    world.vistrayAddTracker = &vistrayAddTracker;
    world.vistrayRemoveTracker = &vistrayRemoveTracker;
    world.vistrayRemoveListedTracker = &vistrayRemoveListedTracker;
    world.vistrayDestroyForTracker = &vistrayDestroyForTracker;
    world.vistrayResetAll = &vistrayResetAll;
    world.vistrayFree = &vistrayDestroyAll;
    world.freeTrayData = &vistrayDetailsFreeRenderData;
    worldSvcSetGraphics(world);

    WorldReceiveServices receive = worldReceiveServices();
    receive.visTraysDetail = [] { vistrayDetailAll(false); };
    worldSetReceiveServices(receive);
}
