// Start-up wiring of the renderer's secondary views: the cube-map faces and the planar
// reflections it describes become viewports of the frame's list, the frame tells the renderer
// its camera and settings each frame, and the frame's steps run the cube map, the reflections,
// the water grab rings and the frame grab.
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/window.h"
#include "graphics/debugtext.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/rdrviewinstall.h"
#include "renderer/cubemapviews.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "renderer/rdrsprite.h"
#include "renderer/rdrtarget.h"
#include "renderer/reflectionviews.h"
#include "renderer/texwords.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtqueue.h"

#include <cfloat>
#include <cstring>

namespace {

// Six cube faces and two reflections; room to spare.
constexpr int kSlots = 12;

struct Slot {
    RdrView* view;
    Viewport vp;
};

Slot g_slots[kSlots];

// The reflection debug draw's sprites of the frame (four at most) and the score line's place.
constexpr int kDebugSprites = 4;
RdrSprite g_debugSprites[kDebugSprites];
int g_debugCount = 0;
constexpr float kScoreLineX = 10, kScoreLineY = 120;

Slot* slotOf(const RdrView* view) {
    for (Slot& s : g_slots)
        if (s.view == view) return &s;
    return nullptr;
}

RdrView* viewOf(const Viewport* vp) {
    for (Slot& s : g_slots)
        if (s.view && &s.vp == vp) return s.view;
    return nullptr;
}

// A reflection's camera is a mirror: the face commands turn the winding round around it.
bool mirroredReflection(const RdrView* v) {
    return v->clipPlaneCount > 0 && !v->beforeDraw;
}

// The view's current description copied into its viewport before it draws.
void applyView(const RdrView* v, Viewport* vp) {
    vp->kind = v->sortPriority;
    vp->width = vp->height = v->size;
    vp->fov = v->fov;
    vp->aspect = 1;
    vp->lodScale = v->lodScale;
    vp->farPlane = g_gameVars.farz * (v->farFactor > 0 ? v->farFactor : 1.0f);
    vp->forcedWorldLod = v->modelLodOverride;
    vp->drawDistance = v->entityDistance > 0 ? v->entityDistance : FLT_MAX;
    vp->drawSky = v->drawSky;
    vp->drawWorld = v->drawWorld;
    vp->drawEntities = v->drawCharacters;
    vp->drawOpaque = v->drawOpaque;
    vp->drawAlpha = v->drawAlpha;
    vp->drawWater = v->drawWater;
    vp->clearMask = v->clearMask;
    for (int r = 0; r < 3; ++r) std::memcpy(vp->cameraMatrix[r], v->rotation + 3 * r, sizeof(Vec3));
    std::memcpy(vp->cameraMatrix[3], v->position, sizeof(Vec3));
    vp->clipPlaneCount = v->clipPlaneCount > 0 ? 1 : 0;
    if (vp->clipPlaneCount) std::memcpy(vp->clipPlanes[0], v->clipPlane, sizeof(Vec4));
    vp->clipPlaneEnabled[0] = vp->clipPlaneCount > 0;
}

// The renderer's period and phase are against the frame number; the list's own interval stays 1.
bool preRender(Viewport* vp) {
    RdrView* v = viewOf(vp);
    if (!v) return false;
    const int period = v->period > 0 ? v->period : 1;
    if (g_frame.frameCount % uint32_t(period) != uint32_t(v->phase % period)) return false;
    if (v->beforeDraw && !v->beforeDraw(v)) return false;
    applyView(v, vp);
    if (mirroredReflection(v)) {
        v->face.mirror[0] = 0;
        v->face.mirror[1] = 1;
        RtCubeFace* record = &v->face;
        rdrQueue(RDRCMD_CUBEMAP_BEGIN_FACE, &record, sizeof record);
    }
    return true;
}

void postRender(Viewport* vp) {
    RdrView* v = viewOf(vp);
    if (!v) return;
    if (v->afterDraw) {
        v->afterDraw(v);
        return;
    }
    if (mirroredReflection(v)) {
        RtCubeFace* record = &v->face;
        rdrQueue(RDRCMD_CUBEMAP_END_FACE, &record, sizeof record);
    }
    viewportFilterTargetCallback(vp);
}

bool createView(RdrView* v) {
    Slot* s = slotOf(v);
    if (!s) s = slotOf(nullptr);
    if (!s) return false;
    s->view = v;
    Viewport* vp = &s->vp;
    *vp = Viewport{};
    viewportInitToDefault(vp);
    vp->name = v->name;
    vp->textureTarget = v->face.faceTarget ? v->face.faceTarget : v->glTarget;
    vp->targetAlpha = (v->targetFlags & kPbAlpha) != 0;
    vp->targetSecondColor = (v->targetFlags & kPbSecondColor) != 0;
    vp->preRender = &preRender;
    vp->postRender = &postRender;
    applyView(v, vp);
    // The view's own target lives in its face record, where the face commands and the draws
    // that sample it find it.
    vp->sharedTarget = v->shareTargetOf ? rdrViewTarget(v) : nullptr;
    return viewportInitRenderToTextureIn(vp, rdrViewTarget(v));
}

void destroyView(RdrView* v) {
    Slot* s = slotOf(v);
    if (!s) return;
    viewportRemove(&s->vp);
    if (!v->shareTargetOf) pbufferDelete(&v->face.target);
    s->view = nullptr;
    s->vp = Viewport{};
}

bool addView(RdrView* v) {
    Slot* s = slotOf(v);
    return s && viewportAdd(&s->vp);
}

void removeView(RdrView* v) {
    if (Slot* s = slotOf(v)) viewportRemove(&s->vp);
}

}  // namespace

Viewport* gfxRdrViewViewport(const RdrView* view) {
    Slot* s = slotOf(view);
    return s ? &s->vp : nullptr;
}

void gfxRdrViewFlags(const Viewport* viewport) {
    RdrFrameInputs& in = rdrFrameInputs();
    in.viewFlags &= kRdrViewBuildingReflection;
    if (gfxMainBuffer().floatColor) in.viewFlags |= kRdrViewFloatingPoint;
    if ((gfx_state.flags & kGfxCubemapsThisView) && viewport) in.viewFlags |= kRdrViewCubemapMatrices;
}

void gfxRdrFrameSettingsFill() {
    RdrFrameInputs& in = rdrFrameInputs();
    in.gameMode = g_frame.gameState;
    in.frameNumber = g_frame.frameCount;
    in.editorCamera = gfxEditorActive();
    in.night = rdrSceneLight().night;
    in.indoors = rdrViewFacts().cameraIndoors;
    in.waterLevel = (rdrFeaturesEnabled & kGfxFeatureWater) ? g_gameVars.useWater : 0;
    const GfxMainBuffer& buffer = gfxMainBuffer();
    if ((gfx_state.flags & kGfxRenderScale) && buffer.made) {
        in.renderWidth = buffer.width;
        in.renderHeight = buffer.height;
    } else {
        windowGetSize(&in.renderWidth, &in.renderHeight);
    }
    in.nonPowerOfTwo = (rdr_caps.rdrCapsFlags & kRdrCapsNonPow2) != 0;
    in.fpRender = (rdrFeaturesEnabled & kGfxFeatureFpRender) != 0;
}

void gfxRdrFrameInputsFill() {
    gfxRdrFrameSettingsFill();
    RdrFrameInputs& in = rdrFrameInputs();
    const GfxFrameCamera& cam = gfxFrameCamera();
    for (int r = 0; r < 3; ++r) std::memcpy(in.cameraRotation + 3 * r, cam.cameraMatrix[r], sizeof(Vec3));
    std::memcpy(in.cameraPosition, cam.cameraMatrix[3], sizeof(Vec3));
    Vec3 pyr;
    getMat3PYR(cam.cameraMatrix, pyr);
    in.cameraPitch = pyr[0];
    in.cameraYaw = pyr[1];
    std::memcpy(in.viewMatrix, cam.viewMatrix, sizeof in.viewMatrix);
    in.globalLodScale = g_gameVars.lodScale;
}

void gfxRdrViewInstall() {
    RdrViewHooks& h = rdrViewHooks();
    h.create = &createView;
    h.destroy = &destroyView;
    h.add = &addView;
    h.remove = &removeView;

    ReflectionDebugHooks& d = reflectionDebugHooks();
    d.text = [](const char* line) { debugTextAdd(line, kScoreLineX, kScoreLineY); };
    // The reflections ask before the scene is drawn; the sprites wait for the 2-D stage.
    d.sprite = [](uint32_t texture, float x, float y, float width, float height, const char*) {
        if (g_debugCount >= kDebugSprites) return;
        RdrSprite& s = g_debugSprites[g_debugCount++];
        s = RdrSprite{};
        s.atlas = &g_debugSprites;
        s.atlasTexture = texture;
        s.x0 = x;
        s.y0 = y;
        s.x1 = x + width;
        s.y1 = y + height;
        s.uMin = 0, s.vMin = 1, s.uMax = 1, s.vMax = 0;  // render targets are stored bottom-up
        for (uint32_t& c : s.rgba) c = 0xffffffffu;
    };

    GfxFrameSteps& s = gfxFrameSteps();
    s.texWordsPixelsPerSecond = &texWordsGetPixelsPerSecond;
    s.cubemapUpdate = [] {
        gfxRdrFrameInputsFill();
        cubemapUpdate();
    };
    s.updateReflections = [] {
        gfxRdrFrameInputsFill();
        reflectionUpdate();
    };
    // The alpha pass of the player's view: water drawn in it samples this frame's grabs.
    s.drawReflectionQuads = [](bool mainView) {
        const Viewport* vp = gfx_state.current;
        if (vp && !vp->drawWater) return;
        gfxRdrFrameSettingsFill();
        gfxRdrViewFlags(vp);
        waterTexturesUpdate(mainView);
    };
    s.frameGrab = [] {
        gfxRdrFrameSettingsFill();
        screenGrab();
    };
    s.frameGrabShow = &screenGrabDraw;
}

void gfxRdrViewDebugFlush() {
    if (g_debugCount == 0) return;
    rdrQueueCmd(RDRCMD_BEGIN_2D);
    for (int i = 0; i < g_debugCount; ++i) spriteSubmitOne(g_debugSprites[i]);
    rdrQueueCmd(RDRCMD_END_2D);
    g_debugCount = 0;
}

void gfxRdrViewReset() {
    g_debugCount = 0;
    for (Slot& s : g_slots) {
        if (s.view) viewportRemove(&s.vp);
        s = Slot{};
    }
}
