// The passes of one view: its switches, render target, view and projection, draw lists, clear,
// and the opaque, underwater, alpha, stencil-shadow and particle passes in their fixed order.
#include "app/cmdcontrol.h"
#include "core/standin.h"
#include "app/cmdgamevars.h"
#include "app/idleframe.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "graphics/mainbuffer.h"
#include "graphics/rdrviewinstall.h"
#include "graphics/debugtext.h"
#include "graphics/fog.h"
#include "graphics/sky.h"
#include "graphics/gfxframe.h"
#include "system/framesplit.h"
#include "renderthread/rtqueue.h"
#include "graphics/gfxview.h"
#include "graphics/groupdraw.h"
#include "renderer/debugprim.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "renderer/rdroverlay.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtframe.h"
#include "world/scene.h"

#include <algorithm>

namespace {

// Draws one view from start to finish. gfxRenderViewport settles the view's switches in gfx_state
// first, because the target choice, the lighting facts and the pass conditions read them, then
// gathers and sorts the draw lists, clears, and runs the passes. Much of the work is reached
// through the step table from gfxFrameSteps, so the code here mainly decides which steps run and
// in what order. PassState keeps what must outlive a single view: the record of the off-screen
// buffer, the stencil state and the water plane. The water plane counts only while
// kGfxWaterThisFrame is set, and gfxNoteWaterPlane writes both together.
constexpr int kCmdWaterDepthBegin = 61;
constexpr int kCmdWaterDepthEnd = 62;
constexpr int kCmdCardStats = 109;

constexpr int kPassOpaque = 0;
constexpr int kPassUnderwaterAlpha = 1;
constexpr int kPassAlpha = 2;
constexpr int kPassStencilShadows = 3;

// Off-screen buffer flags (the render target's own bits).
constexpr int kBufferBaseFlags = 0x51;
constexpr int kBufferSecondColor = 0x20;
constexpr int kBufferStencil = 0x8;
constexpr int kBufferFloat = 0x2;
constexpr int kBufferNoTargetFlag = 0x80;
constexpr uint32_t kCapsStencilTargets = 0x2000;  // off-screen targets may carry stencil
constexpr uint32_t kCapsTargetFlag = 0x800;
constexpr int kMinBufferSize = 16;
constexpr float kWaterClipLift = 0.01f;

struct PassState {
    GfxMainBuffer buffer{};
    // False makes the next gfxClearViewport of a stencil-shadow view run stencilShadowInit again.
    // It drops back to false when such views switch between having a target and having none.
    bool stencilStateInitialised = false;
    bool lastStencilTarget = false;
    Vec4 waterPlane{0, 0, 1, 0};
};

PassState& ps() {
    static PassState state;
    return state;
}


// The card's capability alone is enough, so a target without its own stencil still counts when the
// card sets kCapsStencilTargets.
bool stencilFor(bool targetHasStencil) {
    return targetHasStencil || (rdr_caps.rdrCapsFlags & kCapsStencilTargets) != 0;
}

bool isMainKind(const Viewport* viewport) {
    return viewport->kind == kViewportKindMain || viewport->kind == kViewportKindSpecialMain;
}

// Pushes a plane on the end of the viewport's list. A full list is left unchanged and answers
// false, and the caller must then not call removeClipPlane, or it would switch off somebody else's
// plane.
bool addClipPlane(Viewport* viewport, const Vec4 plane) {
    if (viewport->clipPlaneCount >= kViewportMaxClipPlanes) return false;
    const int i = viewport->clipPlaneCount++;
    for (int k = 0; k < 4; ++k) viewport->clipPlanes[i][k] = plane[k];
    viewport->clipPlaneEnabled[i] = true;
    return true;
}

// Pops the plane added last, so additions and removals must nest. Only the count and the enabled
// mark change; the old coefficients stay in the array.
void removeClipPlane(Viewport* viewport) {
    if (viewport->clipPlaneCount > 0) viewport->clipPlaneEnabled[--viewport->clipPlaneCount] = false;
}

// Input bytes are in the order red, green, blue, alpha: {0x10, 0x20, 0x30, 0xFF} gives 0xFF102030.
// The cast comes before the shift so that a high alpha does not run into the sign bit of an int.
uint32_t argb(const uint8_t rgba[4]) {
    return uint32_t(rgba[3]) << 24 | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
}

bool shadowMapKind(int kind) {
    return kind >= kViewportKindShadowFirst && kind <= kViewportKindShadowLast;
}

}  // namespace

// Reads the main-view and cubemap bits of gfx_state.flags, so these must already belong to this
// viewport.
void gfxFillViewFacts(const Viewport* viewport) {
    RdrViewFacts& f = rdrViewFacts();
    const GameCmdVars& v = g_gameVars;
    f.viewType = viewport->kind;
    f.mainView = (gfx_state.flags & kGfxMainView) != 0;
    f.usesCubemaps = (gfx_state.flags & kGfxCubemapsThisView) != 0;
    f.cubemapMode = v.useCubemap;
    f.shadowMapView = shadowMapKind(viewport->kind);
    f.cameraIndoors = !gfx_state.walkOutdoors;
    f.timeOfDay = g_serverTimeValues.time;
    f.frameTime = uint32_t(g_frame.renderClock);
    if (fogGlobals().haveFog && !v.noFog) {
        // The sky's fog once a sky has run.
        f.fogStart = sun_light.fogDist[0];
        f.fogEnd = sun_light.fogDist[1];
        for (int i = 0; i < 3; ++i) f.fogColor[i] = sun_light.fogColor[i];
    } else {
        // The console's fog until then.
        const bool fog = !v.noFog && v.fogdist[1] > v.fogdist[0];
        // The console's range counts only when its end lies beyond its start: 200 to 100 sends
        // zeros for both distances and the colour.
        f.fogStart = fog ? v.fogdist[0] : 0.0f;
        f.fogEnd = fog ? v.fogdist[1] : 0.0f;
        for (int i = 0; i < 3; ++i) f.fogColor[i] = fog ? v.fogcolor[i] : 0.0f;
    }
    // The scene's stipple fade and ambient-occlusion weight, which the renderer cannot read.
    if (const SceneSettings* scene = sceneSettings()) {
        // Without scene settings both fields are left as they were.
        f.stippleFadeMode = scene->stippleFadeMode;
        f.ambientOcclusionWeight = scene->ambientOcclusionWeight;
    }
    // Until a sky sets the background, the window keeps the shell's plain colour.
    if (skyHasLight()) {
        for (int i = 0; i < 3; ++i) f.background[i] = sun_light.backgroundColor[i];
    } else {
        f.background[0] = kIdleFrameRed;
        f.background[1] = kIdleFrameGreen;
        f.background[2] = kIdleFrameBlue;
    }
}

// Uses the frame camera's matrices both to turn the sun and as the payload, so the camera must be
// set to this view before the call.
void gfxSendViewLighting(const Viewport* viewport) {
    gfxFillViewFacts(viewport);
    const GfxFrameCamera& cam = gfxFrameCamera();
    // The sun's direction as the view sees it (rotation only).
    RdrSceneLight& light = rdrSceneLight();
    Vec3 direction = {light.direction[0], light.direction[1], light.direction[2]}, viewDirection;
    mulVecMat3(cam.viewMatrix, direction, viewDirection);
    for (int i = 0; i < 3; ++i) light.directionView[i] = viewDirection[i];
    // The fourth component takes no part in the rotation and is carried over as it is.
    light.directionView[3] = light.direction[3];
    rdrSendLightingState(&cam.cameraMatrix[0][0], &cam.viewMatrix[0][0]);
}

// Drops the buffer record, the stencil state and the water plane together, so nothing from before
// the reset is compared with what comes after.
void gfxPassesReset() {
    ps() = PassState{};
    gfxMainBufferReset();
}

const GfxMainBuffer& gfxMainBuffer() {
    return ps().buffer;
}

// Only works out the wanted buffer and makes nothing; gfxWindowReshape compares the answer with
// the buffer it has.
void gfxMainBufferWanted(int windowWidth, int windowHeight, GfxMainBuffer* out) {
    *out = GfxMainBuffer{};
    int width = windowWidth, height = windowHeight;
    if (gfx_state.flags & kGfxRenderScale) {
        const float sx = g_gameVars.renderScaleX, sy = g_gameVars.renderScaleY;
        // Mode 2 reads the two scale values as pixels, other modes as factors. For a 1000 by 800
        // window, mode 2 with 1280 and 720 gives 1280 by 720, while factors of 0.5 give 500 by
        // 400. Each axis is checked by itself, and a value out of range leaves that axis at the
        // window's size.
        if (g_gameVars.useRenderScale == 2) {
            if (sx >= kMinBufferSize && sx < 4.0f * float(windowWidth)) width = int(sx);
            if (sy >= kMinBufferSize && sy < 4.0f * float(windowHeight)) height = int(sy);
        } else {
            if (sx > 0 && sx < 2) width = int(float(windowWidth) * sx);
            if (sy > 0 && sy < 2) height = int(float(windowHeight) * sy);
        }
    }
    // A window of size zero still gets a 16 by 16 buffer.
    out->width = std::max(width, kMinBufferSize);
    out->height = std::max(height, kMinBufferSize);
    out->samples = std::max(g_gameVars.antialiasing, 1);
    out->floatColor = (rdrFeaturesEnabled & kGfxFeatureFpRender) != 0;
    int flags = kBufferBaseFlags;
    if ((rdrFeaturesEnabled & kGfxFeatureDof) || g_gameVars.useWater > 1) flags |= kBufferSecondColor;
    if (rdr_caps.rdrCapsFlags & kCapsStencilTargets) flags |= kBufferStencil;
    if (out->floatColor) flags |= kBufferFloat;
    out->colorTargets = 1;
    // With multiple render targets the second colour becomes one more target on the same buffer,
    // so its flag is taken out again and colorTargets is 2.
    if (g_gameVars.useMRTs) {
        flags &= ~kBufferSecondColor;
        ++out->colorTargets;
    }
    if (!(rdr_caps.rdrCapsFlags & kCapsTargetFlag)) flags |= kBufferNoTargetFlag;
    out->flags = flags;
    // Depends on the view's stencil-shadow switch, so that switch must be settled before the
    // buffer is sized.
    out->stencilBits = (gfx_state.flags & kGfxStencilShadowsThisView) ? 8 : 0;
}

// Runs for each view that draws off screen, so it returns early when the buffer already fits and
// rebuilds only on a difference.
void gfxWindowReshape() {
    int width, height;
    gfxScreenSize(&width, &height);
    GfxMainBuffer wanted;
    gfxMainBufferWanted(width, height, &wanted);
    GfxFrameSteps& s = gfxFrameSteps();
    GfxMainBuffer& have = ps().buffer;
    // The test switch forces a rebuild on each call: with made cleared, the comparison below
    // cannot succeed.
    if (g_gameVars.pbuftest && have.made) {
        gfxRunStep(s.mainBufferDelete);
        have.made = false;
    }
    if (g_gameVars.antialiasing < 1) g_gameVars.antialiasing = 1;
    // Everything must match exactly except the colour targets, where a buffer with more than
    // wanted will do: 2 serves a wish for 1, but not the other way round.
    const bool same = have.made && have.width == wanted.width && have.height == wanted.height &&
                      have.floatColor == wanted.floatColor && have.flags == wanted.flags &&
                      have.samples == wanted.samples && have.stencilBits == wanted.stencilBits &&
                      have.colorTargets >= wanted.colorTargets;
    if (same) return;
    // Announced before the new buffer is made, and only when an earlier one existed; the first
    // buffer is no change.
    if (have.made && have.floatColor != wanted.floatColor) gfxRunStep(s.floatColorChanged);
    gfxRunStep(s.mainBufferInit, wanted.width, wanted.height, wanted.flags, wanted.samples, wanted.stencilBits,
         wanted.colorTargets, wanted.floatColor);
    have = wanted;
    // Must follow the copy, which overwrites the whole record.
    have.made = true;
}

// A view with its own target always draws there. Otherwise postprocessing or render scaling sends
// it to the shared off-screen buffer, and with neither, no target step is run here.
void gfxDrawSetupDrawing(Viewport* viewport) {
    GfxFrameSteps& s = gfxFrameSteps();
    const bool offscreen = (gfx_state.flags & (kGfxPostprocessing | kGfxRenderScale)) && !viewport->target;
    if (offscreen) {
        gfx_state.flags |= kGfxRenderToPBuffer;
    } else {
        // The flag outlives the view, so it has to be cleared as well as set, or a texture view
        // would inherit it from the view before.
        gfx_state.flags &= ~kGfxRenderToPBuffer;
    }
    if (viewport->target) {
        gfxRunStep(s.makeTargetCurrent, viewport->target);
    } else if (offscreen) {
        // The buffer is brought to size before it is made current, since a reshape may replace it.
        gfxWindowReshape();
        gfxRunStep(s.mainBufferMakeCurrent);
    }
    gfxRunStep(s.sunGlowApply, viewport->drawSky);
    gfxSendViewLighting(viewport);
}

// Fills the model lists for this view. It must run after the view's switches and camera are set
// and before sortModels.
void gfxSetupStuffToDraw(Viewport* viewport) {
    GfxFrameSteps& s = gfxFrameSteps();
    gfxTreeViewBegin(viewport);
    const int mode = g_frame.gameState;
    if (gfx_state.flags & kGfxStencilShadowsThisView) {
        gfxRunStep(s.shadowLightDir);
        const bool stencilTarget = viewport->target != nullptr;
        // Changing between a target and none asks for a new stencil setup, which gfxClearViewport
        // carries out later in the same view.
        if (stencilTarget != ps().lastStencilTarget) ps().stencilStateInitialised = false;
        ps().lastStencilTarget = stencilTarget;
    }
    // The player's view starts without water, so the plane must be noted again after this point
    // for its water clipping to happen. Other views keep the flag as they find it.
    if (viewport->playerView) gfx_state.flags &= ~kGfxWaterThisFrame;
    const bool worldMode = mode == kGameModePlay || mode == kGameModeShowcase;
    if (worldMode) {
        FrameStepScope walk(kFrameStepWorldWalk);
        if (viewport->drawWorld && !viewport->specialView) gfxRunStep(s.groupDrawWorld);
        gfxRunStep(s.sortVisTrays);
        if (!viewport->specialView && viewport->drawEntities) gfxRunStep(s.entClientProcessVisibility);
    } else if (!viewport->specialView && svcEntities().playerExists()) {
        gfxRunStep(s.powerRechargeUpdate, frameTimeStep / 30.0f);
    }
    // When time stands still the effects and debris are not advanced, though the view is still
    // drawn.
    const bool stepping = frameTimeStep > 0.000001f;
    {
        FrameStepScope effects(kFrameStepEffects);
        // Limited to the main kinds because this code runs once per view; advancing effects for
        // others too would step them several times in one frame. Debris is advanced for the main
        // view alone.
        if (((gfx_state.flags & kGfxMainView) || viewport->kind == kViewportKindSpecialMain) && stepping) gfxRunStep(s.fxRunEngine);
        if ((gfx_state.flags & kGfxMainView) && stepping) gfxRunStep(s.fxUpdateDebris);
    }
    if (worldMode) {
        if (g_gameVars.debugcollision) gfxRunStep(s.entCollisionDebugDraw);
        if (viewport->drawEntities) gfxRunStep(s.gfxTreeTraverse);
    }
    // Comes after the world walk and the tree traversal, and before gfxRenderViewport sorts the
    // lists.
    gfxRunStep(s.swapModelLists);
}

// Copies the values, so the caller's array need not live on. There is room for one plane: a later
// call replaces the earlier one.
void gfxNoteWaterPlane(const float plane[4]) {
    for (int k = 0; k < 4; ++k) ps().waterPlane[k] = plane[k];
    gfx_state.flags |= kGfxWaterThisFrame;
}

// Points into the shared state, so the values change with the next noted plane. The last plane
// stays readable even after the water flag is cleared.
const float* gfxFrameWaterPlane() {
    return ps().waterPlane;
}

void gfxClearViewport(Viewport* viewport) {
    const bool stencil = (gfx_state.flags & kGfxStencilAvailable) != 0;
    if (gfx_state.flags & kGfxMainView) {
        // The main view ignores the viewport's own clear mask. The two masks differ by the bit 4,
        // which is added when stencil is available.
        rdrQueue4(RDRCMD_CLEAR, uint32_t(stencil ? 14 : 10));
    } else {
        rdrQueue4(RDRCMD_CLEAR, uint32_t(viewport->clearMask));
    }
    if ((gfx_state.flags & kGfxStencilShadowsThisView) && !ps().stencilStateInitialised) {
        gfxRunStep(gfxFrameSteps().stencilShadowInit);
        ps().stencilStateInitialised = true;
    }
    if (viewport->background && VTR_HOOK_INSTALLED(gfxUpperHooks(), drawBackground)) {
        const BasicTexture* image = viewport->background;
        (void)image;
        // The image goes in after the clear, which would wipe it, and before the 3-D passes, which
        // draw over it. The begin and end commands must stay paired.
        rdrQueueCmd(RDRCMD_BEGIN_2D);
        gfxUpperHooks().drawBackground(viewport->background, float(viewport->width), float(viewport->height));
        rdrQueueCmd(RDRCMD_END_2D);
    }
}

void gfxDraw2DStuffPre3D() {
    const GfxUpperHooks& ui = gfxUpperHooks();
    const bool preview = VTR_CALL_HOOK(ui, effectPreview);
    if (g_frame.gameState == kGameModeShowcase && !preview) gfxFontRenderAndReset(2, g_gameVars.nearz);
}

// The list is emptied once drawn, so a line shows in one view and must be added again for the
// next. Only a main view calls this, and lines wait until then.
void gfxDrawDebugLines() {
    const int count = debugLineCount();
    const DebugLine* lines = debugLines();
    for (int i = 0; i < count; ++i) {
        RtDebugPrimitive p{};
        p.x1 = lines[i].start[0];
        p.y1 = lines[i].start[1];
        p.z1 = lines[i].start[2];
        p.x2 = lines[i].end[0];
        p.y2 = lines[i].end[1];
        p.z2 = lines[i].end[2];
        p.color1 = p.color2 = argb(lines[i].color);
        p.width = lines[i].width;
        rdrQueue(RDRCMD_DRAW_LINE_3D, &p, sizeof p);
    }
    debugLinesClear();
    debugPrimFlush();  // the batched 3-D primitives, drawn with this view's matrices
}

// The viewport must not be null. gfx_state.current points at it only while this runs.
void gfxRenderViewport(Viewport* viewport) {
    GfxFrameSteps& s = gfxFrameSteps();
    gfxRunStep(s.entLightReset);
    gfx_state.current = viewport;
    gfx_state.viewKind = viewport->kind;
    gfx_state.target = viewport->target;
    gfx_state.farPlane = viewport->farPlane;
    gfx_state.simpleShadows = true;
    gfx_state.waterPlane = false;

    // These bits outlive a view, so they are cleared together before being decided anew; otherwise
    // a texture view after the main view would still count as main.
    gfx_state.flags &= ~(kGfxStencilAvailable | kGfxStencilShadowsThisView | kGfxCubemapsThisView |
                         kGfxReflectionsThisView | kGfxMainView);
    if (viewport->kind != kViewportKindMain) {
        g_gameVars.lodScale = viewport->lodScale;
        // No target means the window, which is taken to have stencil.
        if (stencilFor(!viewport->target || viewport->targetHasStencil)) gfx_state.flags |= kGfxStencilAvailable;
    } else {
        gfx_state.flags |= kGfxMainView;
        // With postprocessing the main view goes to the off-screen buffer, so the window's stencil
        // does not count and the card's capability alone decides.
        const bool hasStencil = (gfx_state.flags & kGfxPostprocessing) ? false : (!viewport->target || viewport->targetHasStencil);
        if (stencilFor(hasStencil)) gfx_state.flags |= kGfxStencilAvailable;
        if (g_gameVars.shadowMode == 1) gfx_state.simpleShadows = false;
    }
    const bool mainView = (gfx_state.flags & kGfxMainView) != 0;
    // Cards with the stencil leak are not told apart here: the leak switch stays inert.
    if ((gfx_state.flags & kGfxStencilAvailable) && viewport->drawStencilShadows) gfx_state.flags |= kGfxStencilShadowsThisView;
    if (mainView && g_gameVars.useCubemap && !gfxEditorActive()) gfx_state.flags |= kGfxCubemapsThisView;
    if (mainView && (rdrFeaturesEnabled & kGfxFeatureCubemap) && g_gameVars.reflectionEnable >= 2 && !gfxEditorActive())
        gfx_state.flags |= kGfxReflectionsThisView;
    gfx_state.viewZocclusion = mainView && gfx_state.zocclusion;
    gfx_state.mirrored = viewport->mirrorX;
    gfxRdrViewFlags(viewport);

    // The camera comes before gfxDrawSetupDrawing, which sends lighting made from its matrices.
    gfxSetViewMat(viewport->cameraMatrix);
    gfxDrawSetupDrawing(viewport);
    gfxSetViewport3D(viewport, -1);
    if (viewport == gfxMainViewport()) gfxSetupFrustumPlanes();

    gfxSetupStuffToDraw(viewport);
    gfxRunStep(s.sortModels, viewport->drawOpaque, viewport->drawAlpha);

    // With uniform scaling the clear is done in black and without the view's own viewport; the
    // main viewport is set again before anything is drawn.
    const bool uniformMain = gfx_state.uniformScale && isMainKind(viewport);
    if (uniformMain) {
        const RtClearColorCmd black{0, 0, 0};
        rdrQueue(RDRCMD_SET_CLEAR_COLOR, &black, sizeof black);
        gfxSetViewport3D(nullptr, -1);
    }
    gfxClearViewport(viewport);
    if (uniformMain) {
        gfxSetup2DScreen();
        gfxSetViewport3D(gfxMainViewport(), -1);
    }
    if (viewport->drawPre3DText) gfxDraw2DStuffPre3D();

    const bool mainToWindow = !viewport->target && viewport->kind == kViewportKindMain;
    if (mainToWindow) gfxRunStep(s.mainViewSetup);
    if (viewport->drawSky) gfxRunStep(s.drawSky);

    // Opaque models go first because blended ones need the finished picture behind them.
    if (viewport->drawOpaque) gfxRunStep(s.drawSortedModels, kPassOpaque, viewport, viewport->specialView, false);
    if (mainView) {
        gfxRunStep(gfxUpperHooks().debugOverlay3D);
        gfxDrawDebugLines();
    }
    if (viewport->drawAmbient) {
        if (gfxEditorActive()) gfxRunStep(gfxUpperHooks().editorDraw3D);
        gfxRunStep(s.ambientOcclusion);
    }
    gfxDumpBuffers(viewport->name, "opaque");
    if (mainToWindow) rdrMainViewOpaqueDone();

    // Room for the clip plane is checked beforehand, so the push cannot fail and the pop below
    // removes exactly that plane.
    if (viewport->drawWater && (gfx_state.flags & kGfxWaterThisFrame) && viewport->clipPlaneCount < kViewportMaxClipPlanes) {
        const Vec4& w = ps().waterPlane;
        // Negating all four terms keeps the other side of the same plane: (0, 0, 1, -5) becomes
        // (0, 0, -1, 5).
        const Vec4 below = {-w[0], -w[1], -w[2], -w[3]};
        addClipPlane(viewport, below);
        gfxRunStep(s.drawSortedModels, kPassUnderwaterAlpha, viewport, viewport->specialView, false);
        removeClipPlane(viewport);
        // Tells the alpha pass that the part under water is already drawn, so it clips to the part
        // above and does not blend those models twice.
        gfx_state.waterPlane = true;
    }

    if (viewport->drawAlpha) {
        if (viewport->playerView && (g_gameVars.useWater > 0 || g_gameVars.reflectionEnable > 1))
            gfxRunStep(s.drawReflectionQuads, mainView);
        if (rdrFeaturesEnabled & kGfxFeatureShadowmap) rdrQueueCmd(kCmdWaterDepthBegin);
        bool clipped = false;
        if (gfx_state.waterPlane) {
            const Vec4& w = ps().waterPlane;
            // The small lift makes the two halves overlap slightly instead of meeting exactly at
            // the surface, where a gap could show.
            const Vec4 above = {w[0], w[1], w[2], w[3] + kWaterClipLift};
            clipped = addClipPlane(viewport, above);
        }
        gfxRunStep(s.drawSortedModels, kPassAlpha, viewport, viewport->specialView, viewport->playerView);
        // Pops only if the push succeeded; with a full list the pass ran unclipped and there is
        // nothing to take back.
        if (clipped) removeClipPlane(viewport);
    }

    if (gfx_state.flags & kGfxStencilShadowsThisView) {
        gfxRunStep(s.drawSortedModels, kPassStencilShadows, viewport, viewport->specialView, false);
        // gfxApplySettings sets shadowvol to 2 for shadow modes other than 1, and this step is
        // then left out.
        if (g_gameVars.shadowvol != 2) gfxRunStep(s.stencilShadowFinish);
    }

    rdrQueue4(kCmdCardStats, uint32_t(g_gameVars.cardstats));

    // A water debug value hides the particles unless it holds the bit 8: 4 hides them, 12 shows
    // them.
    const bool particles = viewport->drawParticles && (g_gameVars.waterDebug == 0 || (g_gameVars.waterDebug & 8));
    if (particles) {
        gfxRunStep(s.partDrawAllSystems);
        rdrQueueCmd(kCmdWaterDepthEnd);
    }
    gfxDumpBuffers(viewport->name, "alpha");

    gfx_state.current = nullptr;
    gfx_state.mirrored = false;
}
