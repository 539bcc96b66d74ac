// Start-up wiring of the graphics frame and the effects: what the lower subsystems ask of them.
#include "anim/gfxtree.h"
#include "core/standin.h"
#include "app/cmddebug.h"
#include "app/cmdgamevars.h"
#include "app/displaymode.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/subsystems.h"
#include "entity/dooranim.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "entity/entservices.h"
#include "entity/enttargetsvc.h"
#include "entity/initclient.h"
#include "fx/fxinstall.h"
#include "graphics/rdrviewinstall.h"
#include "graphics/portraits.h"
#include "graphics/shadowviews.h"
#include "graphics/debugtext.h"
#include "graphics/entgfx.h"
#include "graphics/groupextras.h"
#include "graphics/groupweld.h"
#include "graphics/gfxframe.h"
#include "graphics/camera.h"
#include "graphics/gfxsettings.h"
#include "graphics/sky.h"
#include "graphics/splat.h"
#include "graphics/gfxview.h"
#include "graphics/groupdraw.h"
#include "graphics/minitracker.h"
#include "graphics/netstatus.h"
#include "graphics/vistray.h"
#include "graphics/zocclusion.h"
#include "graphics/loadscreen.h"
#include "graphics/mainbuffer.h"
#include "graphics/periphinstall.h"
#include "graphics/warnlog.h"
#include "protocol/gamesettings.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "renderer/rdrpath.h"
#include "renderthread/rthooks.h"

#include <cstring>

namespace {

// The shell's colours carry red in the high byte.
void unpackRgba(uint32_t rgba, uint8_t out[4]) {
    // Each cast keeps just the low eight bits, so the shifts need no masks: 0xFF8000C0 gives 255,
    // 128, 0, 192, the last being alpha.
    out[0] = uint8_t(rgba >> 24);
    out[1] = uint8_t(rgba >> 16);
    out[2] = uint8_t(rgba >> 8);
    out[3] = uint8_t(rgba);
}

// Each table is copied, changed and set back whole. Starting from the current table keeps the
// entries other installers have filled; starting from an empty one would wipe them.
// installSettings and installCamera add to the same graphics table in the same way.
void installShell() {
    GraphicsServices g = svcGraphics();
    g.updateFrame = [] { gfxUpdateFrame(0, 0); };
    g.waitFps = &waitFps;
    g.resetRenderLists = &gfxResetRenderLists;
    g.offscreenRenderActive = &gfxCaptureSizeActive;
    // The shell passes whole pixel positions and one packed colour; the text code takes floats and
    // four bytes, so both are converted here.
    g.debugTextAdd = [](const char* text, int x, int y, uint32_t rgba, float scaleX, float scaleY) {
        uint8_t c[4];
        unpackRgba(rgba, c);
        debugTextAddColored(text, float(x), float(y), c, scaleX, scaleY);
    };
    g.debugTextWidth = &debugTextWidth;
    // The text goes in as an argument, not as the format, so a percent sign in it is printed as it
    // stands; null becomes an empty line.
    g.warningLine = [](const char* text) { gfxWarningf(1, "%s", text ? text : ""); };
    // Column and row count character cells, unlike debugTextAdd's pixels, so each goes through
    // debugTextCellToPixels first.
    g.xyprint = [](int column, int row, uint32_t rgba, const char* text) {
        uint8_t c[4];
        unpackRgba(rgba, c);
        debugTextAddColored(text, debugTextCellToPixels(column), debugTextCellToPixels(row), c, 1.0f, 1.0f);
    };
    g.setup2DScreen = &gfxSetup2DScreen;
    // The main viewport is looked up at each call, not once at installation.
    g.setViewport3D = [] { gfxSetViewport3D(gfxMainViewport(), -1); };
    g.resetScene = [] { gfxResetScene(1); };
    svcSetGraphics(g);

    DevCmdServices dev = devCmdServices();
    // The two values are stored even when scaling is switched off. useRenderScale is 0 for off, 1
    // for values set here and 2 for the pixel sizes of setRenderSize.
    dev.setRenderScale = [](float x, float y, bool on) {
        g_gameVars.renderScaleX = x;
        g_gameVars.renderScaleY = y;
        if (!on) {
            g_gameVars.useRenderScale = 0;
        } else if (g_gameVars.useRenderScale == 0) {
            // Only mode 0 moves to 1; a mode that is already on stays as it is.
            g_gameVars.useRenderScale = 1;
        }
    };
    dev.setRenderSize = [](int width, int height) {
        // Sizes in pixels: the off-screen buffer takes them as they are (at least 16).
        g_gameVars.renderScaleX = float(width);
        g_gameVars.renderScaleY = float(height);
        // The mode has to change along with the values, as both setters share the same two fields:
        // 640 by 480 is stored as 640.0 and 480.0 with mode 2.
        g_gameVars.useRenderScale = 2;
    };
    dev.reloadGraphics = &gfxLoadFontTexture;
    devCmdSetServices(dev);

    DemoServices demo = svcDemo();
    demo.preloadTextures = &gfxLoadRelevantTextures;
    svcSetDemo(demo);
}

// The card is known once the renderer is up; before that the clamp leaves records alone.
void knowTheCard() {
    // Installation may run before the renderer is up, so the check is made at each settings call
    // instead. It does nothing while the renderer is down or once the capabilities are known.
    if (!gfxMachine().capsKnown && rdrRendererUp()) gfxMachineFromCaps();
}

void installSettings() {
    GraphicsServices g = svcGraphics();
    g.getSavedSettings = &gfxGetSavedSettings;
    g.getDefaultSettings = [](GfxSettings* out) {
        knowTheCard();
        gfxGetDefaultSettings(out);
    };
    // Only start-up's first application is not live.
    g.applySettings = [](const GfxSettings* settings) {
        knowTheCard();
        // The caller's record is const while gfxApplySettings takes a writable one; the copy keeps
        // any adjustment out of the caller's record.
        GfxSettings s = *settings;
        // With a count of 0 the second argument is false; from 1 on it is true.
        gfxApplySettings(&s, gfxLiveSettings().applications > 0, false);
    };
    g.settingsUpgrade = &gfxSettingsUpgrade;
    g.safeModeSettings = &gfxSettingsSafeMode;
    g.getSettings = [](GfxSettings* out) {
        knowTheCard();
        gfxGetSettings(out);
    };
    g.saveDefaultSettings = &gfxSaveDefaultSettings;
    // Each assignment runs right to left: the live screen state takes the value first and the
    // saved record then takes it from there, so the two agree.
    g.storeScreenSettings = [](const ScreenSettings* screen) {
        GfxSettings* saved = gameSettingsRecord();
        saved->screenX = g_screen.width = screen->width;
        saved->screenY = g_screen.height = screen->height;
        saved->refreshRate = g_screen.refresh = screen->refresh;
        saved->fullScreen = g_screen.fullScreen = screen->fullScreen;
        // kScreenKeepX stands for "leave the position alone" on both axes; each axis is tested by
        // itself, so one can move while the other stays.
        if (screen->x != kScreenKeepX) saved->screenXPos = g_screen.x = screen->x;
        if (screen->y != kScreenKeepX) saved->screenYPos = g_screen.y = screen->y;
        // Comes last, so that the record already holds every field set above.
        gameSettingsSave();
    };
    svcSetGraphics(g);

    DevCmdServices dev = devCmdServices();
    dev.setBloomKind = [](int kind) { g_gameVars.bloomScale = float(kind); };
    dev.applyShaderDetail = &gfxApplyShaderDetail;
    // This and the reflection values below go straight into the live record, without a pass
    // through gfxApplySettings.
    dev.setWaterMode = [](int mode) { gfxLiveSettings().waterLevel = mode; };
    dev.setReflectionValues = [](float distance, float strength) {
        gfxLiveSettings().reflectionDistance = distance;
        gfxLiveSettings().reflectionStrength = strength;
    };
    devCmdSetServices(dev);
}

void installEntities() {
    EntGraphicsServices graphics = entSvcGraphics();
    graphics.xyprintf = [](int column, int row, const char* text) { xyprintf(column, row, "%s", text ? text : ""); };
    entSvcSetGraphics(graphics);

    EntDrawServices draw = entSvcDraw();
    draw.frameNumber = &gfxFrameNumber;
    // The entity side holds the shadow as a bare void pointer. The update and free entries cast it
    // back to EntShadowSplat, so they may only be given what this entry returned.
    draw.splatCreate = [](const char* base, const char* texture) -> void* { return splatShadowCreate(base, texture); };
    draw.splatUpdate = [](void* shadow, const Vec3 centre, const Vec3 size, float alpha, float quality, bool rebuild) {
        splatShadowUpdate(static_cast<EntShadowSplat*>(shadow), centre, size, alpha, quality, rebuild);
    };
    draw.splatFree = [](void* shadow) { splatShadowFree(static_cast<EntShadowSplat*>(shadow)); };
    entSvcSetDraw(draw);

    DoorGfxServices doors = doorGfxServices();
    doors.preloadTextures = &gfxLoadRelevantTextures;
    doorSetGfxServices(doors);

    GameStartServices start = gameStartServices();
    start.clearToBlack = &gfxClearToBlack;
    start.resetScene = [] { gfxResetScene(1); };
    gameStartSetServices(start);
}

void installRenderThread() {
    RtHooks hooks = rtHooks();
    // The tweak menu's lines arrive on the render thread; the debug-text lock makes that safe,
    // and they are drawn with the next frame's text.
    hooks.tweakText = [](float x, float y, uint8_t r, uint8_t g, uint8_t b, const char* text) {
        debugTextAddEx(text, x, y, r, g, b);
    };
    hooks.debugText = [](int column, int row, const char* text) { xyprintf(column, row, "%s", text ? text : ""); };
    rtSetHooks(hooks);
    // The post-processing's eye adaptation and the demonstration's wipes read the frame's time
    // steps; a failed ambient-occlusion buffer search turns the setting off.
    RtSettings settings = rtSettings();
    settings.frameTimeStep = &frameTimeStep;
    settings.frameTime = &frameTimeStepUnscaled;
    // A pointer into the live record, not a copy: a change made on either side is seen by the
    // other, and the record must stay at this address.
    settings.ambientStrength = &gfxLiveSettings().ambientStrength;
    rtSetSettings(settings);
}

void installGraphicsTree() {
    // Static because the tree is handed the table's address: the table must outlive this call. It
    // also starts zeroed when there is no current table to copy.
    static GfxTreeServices tree;
    if (const GfxTreeServices* current = gfxTreeServices()) tree = *current;
    tree.freeSplat = &splatFree;
    gfxTreeSetServices(&tree);
}

// World to camera space through the frame camera's view matrix, so the answer follows whatever
// view is set there at the time of the call.
void toViewSpace(const Vec3 world, Vec3 out) {
    mulVecMat4(gfxFrameCamera().viewMatrix, world, out);
}

void installCamera() {
    GraphicsServices g = svcGraphics();
    // The order matters: camUpdate places the camera, and only then are its matrix and field of
    // view handed to the frame. The other way round the frame would get the previous placement.
    g.camUpdate = [] {
        camUpdate();
        gfxSetViewMat(cam_info.mat);
        gfxFrameCamera().fov = camVars().fovCurrent;
    };
    g.camSetPosition = &camSetPosition;
    g.camSetRotation = &camSetRotation;
    g.resized = &gfxWindowResized;
    g.clearConsoleWheel = &camClearConsoleWheel;
    g.consoleUsedWheel = &camConsoleUsedWheel;
    g.cameraFollowed = &camFollowed;
    g.clearCameraFollow = [] { camSetFollow(0); };
    g.cameraOverride = &camShowcase;
    // The size is taken from the type, because an array parameter is really a pointer and
    // sizeof(out) would give only the pointer's size.
    g.cameraMatrix = [](Mat4 out) { std::memcpy(out, cam_info.mat, sizeof(Mat4)); };
    svcSetGraphics(g);

    EntDrawServices draw = entSvcDraw();
    draw.toCameraSpace = &toViewSpace;
    entSvcSetDraw(draw);

    EntTargetServices target = entSvcTarget();
    target.cameraMat = [](Mat4 out) { std::memcpy(out, cam_info.mat, sizeof(Mat4)); };
    target.pointInView = [](const Vec3 p) {
        Vec3 v;
        toViewSpace(p, v);
        // The code is zero when the point lies outside none of the view's bounds.
        return gfxPointOutsideCode(v) == 0;
    };
    // False leaves x and y untouched: a view-space z of 0 or 2 is refused, -5 is projected. True
    // only means in front of the camera; the result is not checked against the screen's edges.
    target.worldToScreen = [](const Vec3 p, float* x, float* y) {
        Vec3 v;
        toViewSpace(p, v);
        if (v[2] >= 0) return false;  // the camera looks along -z
        Vec2 screen;
        gfxWorldToScreen(screen, v);
        *x = screen[0];
        *y = screen[1];
        return true;
    };
    target.screenToWorldRay = &gfxScreenToWorldRay;
    target.camCalcHeight = &camCalcHeight;
    entSvcSetTarget(target);

    EntGraphicsServices graphics = entSvcGraphics();
    graphics.cameraFollow = &camFollowRef;
    // A landing shakes the camera unless the player turned camera shake off.
    graphics.cameraShake = [](float amount, float falloff) {
        // The option is read at each landing, so a change counts from the next one; when it is
        // set, the shake values already there are left alone.
        if (svcOptions().get(kOptionDisableCameraShake)) return;
        g_cameraShake = amount;
        g_gameVars.cameraShakeFalloff = falloff;
    };
    graphics.trayDrawn = [](const Vec3 pos) { return vistrayWasDrawn(vistrayTrayAt(pos)); };
    entSvcSetGraphics(graphics);

    DemoServices demo = svcDemo();
    demo.cameraOverride = &camSetOverride;
    demo.setCameraTarget = [](const Mat4 target) {
        // While the camera is locked the target is dropped, not kept for later.
        if (!cam_info.locked) std::memcpy(cam_info.base, target, sizeof(Mat4));
    };
    demo.cutSceneCamera = &camCutSceneApply;
    svcSetDemo(demo);

    MapLinkServices map = commMapServices();
    map.cutsceneClear = &camCutSceneClear;
    commSetMapServices(map);

    PlayerCmdServices player = commPlayerCmdServices();
    player.cameraLocked = [] { return cam_info.locked != 0; };
    player.mouseWheelDelta = &camWheelDelta;
    // For one placement the camera does not stick to last frame's pushed-in distance.
    player.cameraLeftFirstPerson = [] { cam_info.leftFirstPerson = 1; };
    // The hook is looked up at the key press, so one installed after this code still counts.
    // Without a current target the toggle gets a null entity.
    player.cameraFollowSelected = [] {
        int id = 0;
        const MapLinkServices& links = commMapServices();
        camFollowToggle(VTR_CALL_HOOK(links, currentTarget, &id) ? entFromId(id) : nullptr);
    };
    commSetPlayerCmdServices(player);
}

// The installers of this file run first, then those of the other graphics parts, with the effects
// last.
void graphicsInstall() {
    installShell();
    installSettings();
    installGraphicsTree();
    installCamera();
    installEntities();
    installRenderThread();
    loadScreenInstall();
    gfxWorldInstall();
    gfxOcclusionInstall();
    gfxVisTrayInstall();
    gfxMiniTrackerInstall();
    gfxSkyInstall();
    gfxRdrViewInstall();
    gfxMainBufferInstall();
    gfxShadowViewsInstall();
    portraitInstall();
    entGfxInstall();
    netStatusInstall();
    groupExtrasInstall();
    groupWeldInstall();
    gfxPeripheryInstall();
    fxInstall();
}

}  // namespace

// The comma expression registers graphicsInstall while static objects are initialised, then yields
// true. A namespace-scope const is normally private to its file; extern gives it a name other
// files can refer to, which keeps a linker from dropping the object, and the registration with it,
// out of a static library.
extern "C" const bool vtrSubsystemGraphics = (appRegisterSubsystem("graphics", 16, &graphicsInstall), true);
