// The frame's list of secondary views and their drawing.
#include "app/cmdgamevars.h"
#include "core/standin.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "renderer/rdrtarget.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtfilter.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"

#include <cfloat>
#include <cstring>

namespace {

// The first count slots are in use. The views belong to their owners, which must remove them
// before they go away.
struct ViewportList {
    Viewport* views[kViewportListMax] = {};
    int count = 0;
    int playerDrawBits = 0;
};

ViewportList& vl() {
    static ViewportList list;
    return list;
}

// What a view changes of the frame and must give back.
struct SavedFrame {
    float fov, frameFov, specialViewFov, camFov;
    int32_t forcelod;
    float lodScale;
    Mat4 camera;
};

// The view matrix and its inverse are not stored, because restoreFrame computes them again from
// the camera matrix.
SavedFrame saveFrame() {
    SavedFrame s{};
    GfxFrameCamera& cam = gfxFrameCamera();
    s.fov = cam.fov;
    s.frameFov = cam.frameFov;
    s.specialViewFov = cam.specialViewFov;
    s.camFov = camVars().fovCurrent;
    s.forcelod = g_gameVars.forcelod;
    s.lodScale = g_gameVars.lodScale;
    std::memcpy(s.camera, cam.cameraMatrix, sizeof(Mat4));
    return s;
}

void restoreFrame(const SavedFrame& s) {
    GfxFrameCamera& cam = gfxFrameCamera();
    std::memcpy(cam.cameraMatrix, s.camera, sizeof(Mat4));
    gfxCameraToViewMat(cam.viewMatrix, cam.cameraMatrix, cam.inverseViewMatrix);
    g_gameVars.lodScale = s.lodScale;
    g_gameVars.forcelod = s.forcelod;
    cam.fov = s.fov;
    cam.frameFov = s.frameFov;
    cam.specialViewFov = s.specialViewFov;
    camVars().fovCurrent = s.camFov;
}

// The render and post-render callbacks of a view its pre-render accepted.
void drawOne(Viewport* v) {
    // Zero means the view has no wish and leaves "forcelod" as it is.
    if (v->forcedEntityLod) g_gameVars.forcelod = v->forcedEntityLod;
    if (v->render) {
        v->render(v);
    } else {
        gfxRenderViewport(v);
    }
    if (v->postRender) v->postRender(v);
}

}  // namespace

// Reads the record before clearing it, so it must already hold valid values; a zeroed one will do.
// What is not copied aside here is lost, the callbacks and sharedTarget included, so owners set
// those after this call.
Viewport* viewportInitToDefault(Viewport* v) {
    // Fields the owner may have set and the defaults leave alone.
    Mat4 camera;
    std::memcpy(camera, v->cameraMatrix, sizeof(Mat4));
    const float left = v->left, right = v->right, bottom = v->bottom, top = v->top;
    void* user = v->userData;
    Vec4 planes[kViewportMaxClipPlanes];
    std::memcpy(planes, v->clipPlanes, sizeof planes);
    bool enabled[kViewportMaxClipPlanes];
    std::memcpy(enabled, v->clipPlaneEnabled, sizeof enabled);
    PBuffer* target = v->target;
    // The own target may hold GL objects; only its deletion lets them go.
    const PBuffer own = v->ownTarget;
    *v = Viewport{};
    v->ownTarget = own;
    std::memcpy(v->cameraMatrix, camera, sizeof(Mat4));
    v->left = left, v->right = right, v->bottom = bottom, v->top = top;
    v->userData = user;
    std::memcpy(v->clipPlanes, planes, sizeof planes);
    std::memcpy(v->clipPlaneEnabled, enabled, sizeof enabled);
    v->target = target;

    v->renderInterval = 1;
    v->nearPlane = g_gameVars.nearz;
    v->farPlane = g_gameVars.farz;
    v->fov = 90.0f;
    v->aspect = 1.0f;
    v->width = v->height = 128;
    v->subWidth = v->subHeight = -1;
    v->lodScale = 1.0f;
    v->drawDistance = FLT_MAX;
    v->drawSky = v->drawWorld = v->drawEntities = v->drawPlayer = v->playerView = true;
    v->drawOpaque = v->drawAlpha = true;
    // 2 + 4 + 8 = 14, the three clear bits together.
    v->clearMask = kViewportClearDepth | kViewportClearStencil | kViewportClearColor;
    v->renderToTexture = true;
    v->targetColorTexture = true;
    v->targetParamA = v->targetParamB = 1;
    v->targetParamD = 24;
    v->textureTarget = kViewportTexture2D;
    return v;
}

// Wishes the card cannot meet are dropped quietly: without float support the target is an ordinary
// one, and without framebuffer objects the back buffer is preferred. A texture target from 0x8515
// to 0x851A, both included, makes it a cube map.
uint32_t viewportTargetFlags(const Viewport* v) {
    const uint32_t caps = rdr_caps.rdrCapsFlags;
    uint32_t flags = kPbRenderTexture;
    if (v->floatTarget && (caps & kRdrCapsFloatTargets)) flags |= kPbFloat;
    if (caps & kRdrCapsFbo) flags |= kPbFbo;
    else flags |= kPbPreferBackBuffer;
    if (v->targetColorTexture) flags |= kPbColorTexture;
    if (v->targetDepthTexture) flags |= kPbDepthTexture;
    if (v->targetAlpha) flags |= kPbAlpha;
    if (v->targetMipmap) flags |= kPbMipmap;
    if (v->targetSecondColor) flags |= kPbSecondColor;
    if (v->textureTarget >= kViewportCubeFaceFirst && v->textureTarget <= kViewportCubeFaceLast) flags |= kPbCubeMap;
    return flags;
}

bool viewportInitRenderToTexture(Viewport* v) {
    return viewportInitRenderToTextureIn(v, &v->ownTarget);
}

bool viewportInitRenderToTextureIn(Viewport* v, PBuffer* own) {
    v->renderToTexture = true;
    // A shared target must have been initialised by its owner, since its state is read here.
    // Nothing is created and own is left untouched.
    if (v->sharedTarget) {
        v->target = v->sharedTarget;
        v->targetHasStencil = (v->sharedTarget->state & kPbStateStencil) != 0;
        return true;
    }
    // Size, sample counts and options are read now, so they have to be set before this call; later
    // changes do not reach the target.
    pbufferInit(own, v->targetParamC, v->width, v->height, viewportTargetFlags(v), v->targetParamA, v->targetParamB,
                v->targetParamD, int(v->targetParamF), int(v->targetParamE));
    v->target = own;
    // Taken from the state of the finished target, not from the stencil bits that were asked for.
    v->targetHasStencil = (own->state & kPbStateStencil) != 0;
    return true;
}

// Only ownTarget is deleted. A target made in another record through viewportInitRenderToTextureIn
// is its holder's to delete.
void viewportDeleteRenderTarget(Viewport* v) {
    if (v->sharedTarget) return;
    pbufferDelete(&v->ownTarget);
}

void viewportFilterTargetCallback(Viewport* v) {
    PBuffer* t = v->target;
    if (!t) return;
    // A negative size stands for the whole view: width 128 with subWidth -1 filters 128 columns.
    const int width = v->subWidth >= 0 ? v->subWidth : v->width;
    const int height = v->subHeight >= 0 ? v->subHeight : v->height;
    // The command carries the target's address, so the target has to live until the render thread
    // has run it.
    const RtFilterTargetCmd c{t, v->subX, v->subY, width, height};
    rdrQueue(RDRCMD_FILTER_TARGET, &c, sizeof c);
}

// Refuses null and a full list, but does not look for duplicates: a view added twice is listed
// twice. Adding kind 6 to kinds 2, 6, 8 puts it at index 1. As drawing runs from the end, views of
// equal kind are drawn in the order they were added.
bool viewportAdd(Viewport* viewport) {
    ViewportList& l = vl();
    if (!viewport || l.count >= kViewportListMax) return false;
    int at = 0;
    while (at < l.count && l.views[at]->kind < viewport->kind) ++at;
    std::memmove(&l.views[at + 1], &l.views[at], sizeof(Viewport*) * size_t(l.count - at));
    l.views[at] = viewport;
    ++l.count;
    return true;
}

// Takes out one occurrence, the one nearest the end, and closes the gap so the order by kind
// holds. False means the view was not listed.
bool viewportRemove(Viewport* viewport) {
    ViewportList& l = vl();
    for (int i = l.count - 1; i >= 0; --i) {
        if (l.views[i] != viewport) continue;
        std::memmove(&l.views[i], &l.views[i + 1], sizeof(Viewport*) * size_t(l.count - i - 1));
        l.views[--l.count] = nullptr;
        return true;
    }
    return false;
}

int viewportCount() {
    return vl().count;
}

Viewport* viewportAt(int index) {
    return index >= 0 && index < vl().count ? vl().views[index] : nullptr;
}

void viewportListReset() {
    vl() = ViewportList{};
}

int gfxPlayerViewDrawBits() {
    return vl().playerDrawBits;
}

void viewportRenderAll() {
    ViewportList& l = vl();
    // Saved before any pre-render callback runs, so what those change in these fields is undone as
    // well.
    const SavedFrame saved = saveFrame();
    const bool player = VTR_CALL_HOOK(svcEntities(), playerExists);
    const int savedBits = l.playerDrawBits;
    // With several buffer copies the phases advance only in every copies-th frame, so a view that
    // is due stays due for each copy. With 2 they move in even frames only.
    const int copies = g_gameVars.sliFBOs > 0 ? g_gameVars.sliFBOs : 1;
    const bool advance = g_frame.frameCount % copies == 0;
    for (int i = l.count - 1; i >= 0; --i) {
        Viewport* v = l.views[i];
        const int interval = v->renderInterval > 0 ? v->renderInterval : 1;
        // Advances before the test: a view with interval 3 and phase 0 goes 1, 2, 0 and is first
        // drawn on the third advancing frame. With interval 1 the phase is always 0.
        if (advance) v->phase = (v->phase + 1) % interval;
        if (v->phase != 0) continue;
        // The phase has already moved on, so a refused view waits for its next turn.
        if (v->preRender && !v->preRender(v)) continue;
        // Set before drawing because the entity pass asks gfxPlayerViewDrawBits while the view
        // draws; the earlier value returns after the loop.
        if (v->drawEntities && player) l.playerDrawBits = v->drawPlayer ? 0 : 1;
        drawOne(v);
    }
    l.playerDrawBits = savedBits;
    restoreFrame(saved);
    gfxSetCaptureSize(0, 0);
    // The window is the target again for the main thread too (the interface measures it).
    rdrWindowMakeCurrent();

    const GfxFrameSteps& s = gfxFrameSteps();
    const bool loading = VTR_CALL_HOOK(s, loadScreenUp);
    const bool gameView = VTR_CALL_HOOK(svcUi(), gameViewActive);
    if (loading || gameView || g_frame.gameState == kGameModePlay) {
        gfxSetup2DScreen();
        gfxSetViewport3D(gfxMainViewport(), -1);
    } else {
        gfxSetViewport3D(nullptr, -1);
    }
}

// Neither needs the view to be listed nor touches its phase. Unlike viewportRenderAll it does not
// set the player draw bits or make the window the target again.
bool viewportRender(Viewport* viewport) {
    if (!viewport) return false;
    const SavedFrame saved = saveFrame();
    const bool drawn = !viewport->preRender || viewport->preRender(viewport);
    if (drawn) drawOne(viewport);
    restoreFrame(saved);
    return drawn;
}
