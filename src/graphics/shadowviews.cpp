// Cascade views, the settings the shadow maps follow and the main loop's lighting step.
#include "graphics/shadowviews.h"
#include "core/standin.h"

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxsettings.h"
#include "graphics/debugtext.h"
#include "graphics/frustum.h"
#include "graphics/gfxview.h"
#include "graphics/loadscreen.h"
#include "graphics/groupdraw.h"
#include "graphics/sky.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "renderer/rdrrequests.h"
#include "renderer/rendertree.h"
#include "renderer/treewalk.h"
#include "system/strprintf.h"

#include <cmath>
#include <cstring>

namespace {

struct ShadowViews {
    Viewport views[kShadowMaxCascades] = {};
    uint32_t renderState = 0;
    Vec4 cullPlanes[6] = {};  // the fast pass's culling frustum, main-view space
    GfxState savedState{};    // the frame's view state from before the pass
    // The settings values last copied; a change made elsewhere (console, tweak menu) lasts until
    // the settings themselves change again.
    int lastMapSize = -1, lastShader = -1, lastShowAdvanced = -1;
};

ShadowViews& sv() {
    static ShadowViews s;
    return s;
}

ShadowMap* mapOf(Viewport* v) {
    return static_cast<ShadowMap*>(v->userData);
}

bool preRender(Viewport* v) {
    return shadowMapPreRender(mapOf(v), &sv().renderState);
}

// Fast map generation draws the casters alone; otherwise the cascade is drawn like any view.
void render(Viewport* v) {
    if ((shadowMapSettings().flags & kShadowFlagFastMapGen) && shadowMapDrawScene(mapOf(v))) return;
    gfxRenderViewport(v);
}

void postRender(Viewport* v) {
    shadowMapPostRender(mapOf(v), &sv().renderState);
}

Viewport* viewOf(const ShadowMap* map) {
    return map && map->index < kShadowMaxCascades ? &sv().views[map->index] : nullptr;
}

void release(ShadowMap* map, bool ownsTarget) {
    Viewport* v = viewOf(map);
    if (!v) return;
    viewportRemove(v);
    if (ownsTarget) viewportDeleteRenderTarget(v);
    v->target = nullptr;
}

void add(ShadowMap* map, const float lightCamera[12], const float boxMin[3], const float boxMax[3]) {
    Viewport* v = viewOf(map);
    if (!v) return;
    v->left_right_set = true;
    v->left = boxMin[0];
    v->right = boxMax[0];
    v->bottom = boxMin[1];
    v->top = boxMax[1];
    v->nearPlane = boxMin[2];
    v->farPlane = boxMax[2];
    v->fov = 0;
    std::memcpy(v->cameraMatrix, lightCamera, sizeof(Mat4));
    v->name = map->name;
    if (!map->inViewportList) viewportAdd(v);
}

// The width cascade 0's target was made with (the render thread fills the record's own later).
int targetWidth(const ShadowMap*) {
    const Viewport& v = sv().views[0];
    return v.target ? v.width : 0;
}

void debugLog(const char* text) {
    debugPrintfNop("%s", text);
}

const ShadowMapViewportServices kServices{&gfxShadowViewInit, &release, &add, &targetWidth, &debugLog};

// ---- The fast depth pass's frame steps

Viewport* viewOfMap(const ShadowMap* map) {
    return static_cast<Viewport*>(map->viewport);
}

void beginView(ShadowMap* map) {
    Viewport* v = viewOfMap(map);
    sv().savedState = gfx_state;
    gfx_state.current = v;
    gfx_state.viewKind = v->kind;
    gfx_state.target = v->target;
    gfx_state.farPlane = v->farPlane;
    gfx_state.flags &= ~(kGfxStencilAvailable | kGfxStencilShadowsThisView | kGfxCubemapsThisView |
                         kGfxReflectionsThisView | kGfxMainView);
    gfx_state.viewZocclusion = false;
    gfxSetViewMat(v->cameraMatrix);
    // The light box's planes cull the world walk.
    gfxSetViewport3D(v, -1);
    gfxTreeViewBegin(v);
}

void setCullFrustum(float fovX, float fovY, float nearZ, float farZ) {
    const float tanH = std::tan(0.5f * fovX * kPi / 180.0f), tanV = std::tan(0.5f * fovY * kPi / 180.0f);
    const float aspect = tanH > 0 ? tanV / tanH : 0.75f;
    gfxFrustumPlanesFromFov(sv().cullPlanes, fovX * kPi / 180.0f, aspect, -nearZ, -farZ);
}

bool inGame() {
    return g_frame.gameState == kGameModePlay;
}

void collectGroups() {
    const GfxFrameCamera& cam = gfxFrameCamera();
    groupDrawWorld(cam.cameraMatrix, cam.viewMatrix);
}

bool entitiesCast(const ShadowMap* map) {
    const Viewport* v = viewOfMap(map);
    const bool indoors = !gfx_state.walkOutdoors;
    return v->drawEntities && (!indoors || (shadowMapSettings().flags & kShadowFlagSkinnedInInterior));
}

void updateEntities() {
    gfxRunStep(gfxFrameSteps().entClientProcessVisibility);
}

void beginTarget(ShadowMap* map) {
    Viewport* v = viewOfMap(map);
    gfxDrawSetupDrawing(v);
    gfxSetViewport3D(v, -1);
}

// The frame's view state as it was: the views drawn after the pass set their own.
void endView() {
    gfx_state = sv().savedState;
}

bool capsuleVisible(const float start[3], const float direction[3], float radius) {
    return !gfxSegmentOutsidePlanes(sv().cullPlanes, start, direction, radius);
}

bool sphereVisible(const float centre[3], float radius) {
    return frustumPlanesSphereClip(sv().cullPlanes, centre, radius) != 0;
}

const ShadowMapSceneServices kScene{&beginView,   &setCullFrustum, &inGame,         &collectGroups, &entitiesCast,
                                    &updateEntities, &beginTarget, &endView,        &capsuleVisible, &sphereVisible};

// A world piece the shadow twin of the world walk offers: it joins the cascade's caster lists.
void worldCaster(Model* model, const Mat4 modelView, uint8_t alpha, int, bool) {
    RenderTreeAddParams& p = rdrAddParams();
    rendertreeClearAddParams();
    p.model = model;
    p.matrix = &modelView[0][0];
    p.position = modelView[3];
    p.alpha = alpha;
    rendertreeAddShadowGeometry();
}

// Full fields of view of the main view, from what its projection left for culling.
void mainFov(float* fovX, float* fovY) {
    const GfxCullValues& c = gfxCullValues();
    if (c.tanHalfH > 0 && c.tanHalfV > 0 && !c.ortho) {
        *fovX = 2.0f * std::atan(c.tanHalfH) * 180.0f / kPi;
        *fovY = 2.0f * std::atan(c.tanHalfV) * 180.0f / kPi;
        return;
    }
    *fovY = kDefaultFov;
    *fovX = 2.0f * std::atan(std::tan(0.5f * kDefaultFov * kPi / 180.0f) * 4.0f / 3.0f) * 180.0f / kPi;
}

}  // namespace

bool gfxShadowViewInit(ShadowMap* map, int index, int width, int height) {
    if (index < 0 || index >= kShadowMaxCascades) return false;
    Viewport* v = &sv().views[index];
    map->viewport = v;
    v->userData = map;
    viewportInitToDefault(v);
    v->kind = kViewportKindShadowFirst + index;
    v->width = 2 * width;
    v->height = 2 * height;
    v->subX = width * (index & 1);
    v->subY = height * (index / 2);
    v->subWidth = width;
    v->subHeight = height;
    v->fov = 0;
    v->left_right_set = true;
    v->left = v->bottom = -1;
    v->right = v->top = 1;
    v->nearPlane = -1;
    v->farPlane = 1;
    // Depth only: casters of the opaque pass; skinned entities when the settings ask for them.
    v->drawEntities = v->drawPlayer = (shadowMapSettings().flags & kShadowFlagDrawSkinned) != 0;
    v->drawWater = v->drawAlpha = false;
    v->drawSky = false;
    v->name = map->name;
    v->preRender = &preRender;
    v->render = &render;
    v->postRender = &postRender;
    v->userData = map;
    v->targetColorTexture = false;
    v->targetDepthTexture = true;
    v->sharedTarget = index == 0 ? nullptr : sv().views[0].target;
    if (index > 0 && !v->sharedTarget) return false;  // cascade 0 was never made
    if (!viewportInitRenderToTexture(v) || !v->target) {
        debugLog("The viewport failed to initialize\n");
        if (index == 0) viewportDeleteRenderTarget(v);
        return false;
    }
    for (int g = 0; g < 4; ++g) map->depthTexture[g] = g < kPbMaxCopies ? int32_t(v->target->depthTextures[g]) : 0;
    return true;
}

Viewport* gfxShadowView(int index) {
    return index >= 0 && index < kShadowMaxCascades ? &sv().views[index] : nullptr;
}

uint32_t& gfxShadowRenderState() {
    return sv().renderState;
}

ShadowMapFrameInputs gfxShadowFrameInputs() {
    ShadowMapFrameInputs in{};
    for (int k = 0; k < 3; ++k) in.sunDirection[k] = sun_light.direction[k];
    std::memcpy(in.camera, gfxFrameCamera().cameraMatrix, sizeof in.camera);
    in.nearPlane = g_gameVars.nearz;
    in.farPlane = g_gameVars.farz;
    mainFov(&in.fovX, &in.fovY);
    const ShellServices& shell = svcShell();
    in.editorActive = VTR_CALL_HOOK(shell, editorRunning);
    in.baseLoaded = false;  // the bases tell the frame nothing of a loaded base yet
    return in;
}

void gfxShadowSettingsSync() {
    ShadowMapSettings& s = shadowMapSettings();
    ShadowViews& st = sv();
    const GfxLiveSettings& live = gfxLiveSettings();
    // The console's own values.
    s.shadowMode = g_gameVars.shadowMode;
    s.numCascades = g_gameVars.numShadowCascades;
    s.debugFlags = g_gameVars.shadowMapDebug;
    s.bindTexture = g_gameVars.shadowMapBind;
    if (live.shadowMapSize != st.lastMapSize) {
        st.lastMapSize = live.shadowMapSize;
        s.mapSize = live.shadowMapSize > 0 ? live.shadowMapSize : 512;
    }
    if (live.shadowMapShowAdvanced != st.lastShowAdvanced) {
        st.lastShowAdvanced = live.shadowMapShowAdvanced;
        s.showAdvanced = live.shadowMapShowAdvanced;
    }
    if (live.shadowMapShader != st.lastShader) {
        // The settings' own feature change rebuilds the shaders; the update must not again.
        st.lastShader = live.shadowMapShader;
        s.shaderSelect = s.shaderSelectApplied = live.shadowMapShader;
    }
}

void gfxUpdateLighting() {
    rdrEaseAmbientOcclusion(rdrViewFacts().ambientOcclusionWeight, frameTimeStep);
    gfxShadowSettingsSync();
    const bool allowed = (rdrFeaturesAllowed & kGfxFeatureShadowmap) != 0;
    shadowMapUpdate(gfxShadowFrameInputs(), allowed);
    // The lighting block sends the shadow mode only while maps are drawn this frame.
    rdrViewFacts().shadowMapsActive = allowed && shadowMapSettings().mapsActive != 0 && shadowMapSet().count > 0;
}

void gfxShadowViewsInstall() {
    shadowMapSetViewportServices(&kServices);
    shadowMapSetSceneServices(&kScene);
    shadowMapSetShaderReload(&loadScreenReloadShaders);
    groupDrawHooks().shadowMapCaster = &worldCaster;
    gfxFrameSteps().shadowMapDebug = [] {
        char splits[160];
        shadowMapDebugOverlay(splits, sizeof splits);
        if (splits[0]) xyprintf(1, 62, "%s", splits);
    };
    TextureServices t = svcTextures();
    t.updateLighting = &gfxUpdateLighting;
    svcSetTextures(t);
}

void gfxShadowViewsReset() {
    for (Viewport& v : sv().views) viewportRemove(&v);
    sv() = ShadowViews{};
}
