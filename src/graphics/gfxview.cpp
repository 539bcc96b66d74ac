// Views and projection.
#include "graphics/gfxview.h"
#include "core/standin.h"

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/window.h"
#include "graphics/gfxframe.h"
#include "renderer/rdrframe.h"
#include "system/rand.h"

#include <cmath>
#include <cstring>

namespace {

// Turns the camera and the main viewport into the rectangle, projection and culling data that
// drawing uses. The camera, cull values, frustum planes, main viewport and capture size live in
// one shared state, and the accessors hand out references into it. gfxSetViewMat stores the
// camera, gfxSetupMainView copies it into the main viewport and picks the frame's field of view,
// and gfxSetViewport3D sends rectangle and projection while recording the cull values.
// gfxSetupFrustumPlanes, gfxPointOutsideCode and gfxWorldToScreen read those cull values, so they
// answer for whichever projection was set last.
constexpr float kPi = 3.14159265358979f;
constexpr float kFourThirds = 1.3333334f;
constexpr float kOrthoCullFov = 160.0f;
constexpr int kRefWidth = 1024;
constexpr int kRefHeight = 768;
// The remainder runs from 0 to 30, so the largest shake step is 30.
constexpr int kShakeModulus = 31;

struct ViewState {
    GfxCullValues cull{};
    GfxFrameCamera camera{};
    Vec4 frustum[6]{};
    Viewport main{};
    int captureWidth = 0, captureHeight = 0;
};

// Built on first use and never deleted, so references handed out by the accessors stay valid for
// the life of the program, even during static destruction.
ViewState& vs() {
    static ViewState* state = [] {
        auto* s = new ViewState;
        identityMat4(s->camera.cameraMatrix);
        identityMat4(s->camera.viewMatrix);
        identityMat4(s->camera.inverseViewMatrix);
        return s;
    }();
    return *state;
}

float radians(float degrees) {
    return degrees * kPi / 180.0f;
}

void sub3(const Vec3 a, const Vec3 b, Vec3 out) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

// The plane through p, q and r: normal (q - r) x (p - r), normalised; distance normal . r.
void planeFrom3(Vec4 plane, const Vec3 p, const Vec3 q, const Vec3 r) {
    // Swapping p and q flips the normal, so each caller's corner order decides which side counts
    // as positive. The three points must not lie on one line, or the cross product is zero and
    // there is no normal to scale.
    Vec3 a, b, n;
    sub3(q, r, a);
    sub3(p, r, b);
    crossVec3(a, b, n);
    normalVec3(n);
    plane[0] = n[0];
    plane[1] = n[1];
    plane[2] = n[2];
    plane[3] = n[0] * r[0] + n[1] * r[1] + n[2] * r[2];
}

void setPlane(Vec4 plane, float x, float y, float z, float d) {
    plane[0] = x;
    plane[1] = y;
    plane[2] = z;
    plane[3] = d;
}

// Subtracts the fourth component, matching planeFrom3. Planes from gfxFrustumPlanesFromFov carry
// the opposite sign there and must not be passed in.
float planeDistance(const Vec4 plane, const Vec3 p) {
    return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] - plane[3];
}

// Wider than 4:3 in the game view or under the letterbox: the field of view narrows so the
// vertical angle shows what a 4:3 display would.
bool narrowsWideFov() {
    if (gfxEditorActive()) return false;
    if (gfx_state.letterboxWanted) return true;
    const GfxUpperHooks& ui = gfxUpperHooks();
    // With no interfaceShown hook installed the interface counts as shown, so the game view alone
    // is enough to narrow.
    return svcUi().gameViewActive() && (!VTR_HOOK_INSTALLED(ui, interfaceShown) || ui.interfaceShown());
}

float fallbackFov(float fov) {
    if (fov != 0) return fov;
    if (g_gameVars.fov3rd != 0) return g_gameVars.fov3rd;
    return kDefaultFov;
}

// Both sizes are kept at 1 or more because callers divide by the height; a window reporting 0 x 0
// gives an aspect of 1.
void clientSize(int* width, int* height) {
    windowGetSize(width, height);
    if (*width <= 0) *width = 1;
    if (*height <= 0) *height = 1;
}

void orthoSetup(const Viewport* vp) {
    GfxCullValues& c = gfxCullValues();
    // Fills the angle-based cull values with a very wide square view without sending it to the
    // renderer. It also clears the ortho flag, so it has to come before the flag is set below.
    rdrSetPerspective(kOrthoCullFov, kOrthoCullFov, vp->nearPlane, vp->farPlane, false);
    const float l = vp->left, r = vp->right, b = vp->bottom, t = vp->top;
    // The view looks down negative z, so a near plane of 1 lies at z = -1.
    const float n = -vp->nearPlane, f = -vp->farPlane;
    const Vec3 nlb = {l, b, n}, nrb = {r, b, n}, nlt = {l, t, n}, nrt = {r, t, n};
    const Vec3 flb = {l, b, f}, frb = {r, b, f}, flt = {l, t, f}, frt = {r, t, f};
    // Inward normals, in the order of the perspective frustum: near, far, left, right, top, bottom.
    planeFrom3(c.orthoPlanes[0], nlt, nrb, nlb);
    planeFrom3(c.orthoPlanes[1], frb, flt, flb);
    planeFrom3(c.orthoPlanes[2], flb, nlt, nlb);
    planeFrom3(c.orthoPlanes[3], nrt, frb, nrb);
    planeFrom3(c.orthoPlanes[4], flt, nrt, nlt);
    planeFrom3(c.orthoPlanes[5], nrb, flb, nlb);
    (void)frt;
    // Taken in this order the corners give outward normals; the point test counts inward.
    for (Vec4& plane : c.orthoPlanes)
        for (float& v : plane) v = -v;
    // From here gfxPointOutsideCode tests against orthoPlanes; the next rdrSetPerspective call
    // switches it back.
    c.ortho = true;
    rdrSetOrthoMatrix(vp->left, vp->right, vp->bottom, vp->top, vp->nearPlane, vp->farPlane);
    rdrSetProjectionMatrix();
}

}  // namespace

GfxCullValues& gfxCullValues() {
    return vs().cull;
}

GfxFrameCamera& gfxFrameCamera() {
    return vs().camera;
}

const Vec4* gfxMainFrustumPlanes() {
    return vs().frustum;
}

Viewport* gfxMainViewport() {
    return &vs().main;
}

// The capture size replaces the window size while one is set. Code that must follow the real
// window calls clientSize instead.
void gfxScreenSize(int* width, int* height) {
    if (gfxCaptureSizeActive()) {
        *width = vs().captureWidth;
        *height = vs().captureHeight;
        return;
    }
    clientSize(width, height);
}

void gfxSetCaptureSize(int width, int height) {
    // Both sizes are stored or both become 0, so testing the width alone tells whether a capture
    // is active: 800 x 0 turns it off.
    vs().captureWidth = width > 0 && height > 0 ? width : 0;
    vs().captureHeight = width > 0 && height > 0 ? height : 0;
}

bool gfxCaptureSizeActive() {
    return vs().captureWidth > 0;
}

void viewportInit(Viewport* viewport, const char* name, int width, int height) {
    *viewport = Viewport{};
    viewport->name = name;
    viewport->kind = kViewportKindMain;
    identityMat4(viewport->cameraMatrix);
    viewport->nearPlane = g_gameVars.nearz;
    viewport->farPlane = g_gameVars.farz;
    viewport->lodScale = 1.0f;
    viewport->width = width;
    viewport->height = height;
    // A negative sub-size means the full width or height; gfxSetViewport3D makes that
    // substitution.
    viewport->subWidth = viewport->subHeight = -1;
    viewport->aspect = height > 0 ? float(width) / float(height) : 1.0f;
    viewport->clearMask = kViewportClearDepth;
}

// The result is built in a local and copied at the end, so view may be the same matrix as camera.
// The inverse is optional and skipped when inverseOut is null.
void gfxCameraToViewMat(Mat4 view, const Mat4 camera, Mat4 inverseOut) {
    Mat3 rotation;
    transposeMat3Copy(rotation, camera);
    const Mat3 flip = {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Mat4 out;
    mulMat3(rotation, flip, out);
    const float* p = camera[3];
    // The translation uses the finished rotation, flip included, so that the camera's own position
    // maps to the origin.
    for (int k = 0; k < 3; ++k) out[3][k] = -(p[0] * out[0][k] + p[1] * out[1][k] + p[2] * out[2][k]);
    std::memcpy(view, out, sizeof(Mat4));
    if (inverseOut) invertMat4(out, inverseOut);
}

void gfxSetViewMat(const Mat4 camera) {
    GfxFrameCamera& cam = gfxFrameCamera();
    std::memcpy(cam.cameraMatrix, camera, sizeof(Mat4));
    gfxCameraToViewMat(cam.viewMatrix, cam.cameraMatrix, cam.inverseViewMatrix);
}

// fovProduct is the vertical angle in degrees times the aspect, not the true horizontal angle.
// With 60 and 80 the aspect is 80 / 60 = 1.333, and the half width is atan(1.333 x tan 30), about
// 37.6 degrees, so the view is about 75.2 degrees wide rather than 80. With send false only the
// cull values change and the renderer keeps its projection.
void rdrSetPerspective(float fovY, float fovProduct, float nearPlane, float farPlane, bool send) {
    const float aspect = fovY != 0 ? fovProduct / fovY : 1.0f;
    if (send) rdrSetProjection(fovY, aspect, nearPlane, farPlane, false, false);
    GfxCullValues& c = gfxCullValues();
    const float v = radians(fovY) * 0.5f;
    const float h = 0.5f * 2.0f * std::atan2(aspect * std::tan(v), 1.0f);
    c.tanHalfH = std::tan(h);
    c.cosHalfH = std::cos(h);
    c.tanHalfV = std::tan(v);
    c.cosHalfV = std::cos(v);
    c.negNear = -nearPlane;
    c.negFar = -farPlane;
    c.fovY = fovY;
    c.fovProduct = fovProduct;
    c.ortho = false;
}

// Picks the rectangle first, then the field of view: an override of 1 or more wins, then the
// viewport's own angle, then the frame's. The callers here pass -1 for no override.
void gfxSetViewport3D(Viewport* viewport, int fovOverride) {
    if (viewport && viewport->specialView) fovOverride = int(viewport->fov);
    int clientW, clientH;
    clientSize(&clientW, &clientH);
    struct {
        int x, y, width, height;
        bool scissor;
    } rect{};
    float nearPlane = g_gameVars.nearz, farPlane = g_gameVars.farz;
    const GfxMainBuffer& buffer = gfxMainBuffer();
    // Rendering to the off-screen buffer covers all of it and ignores the viewport's rectangle;
    // near and far then stay at the game variables' values.
    if ((gfx_state.flags & kGfxRenderToPBuffer) && !gfx_state.uniformScale && buffer.made) {
        rect.width = buffer.width;
        rect.height = buffer.height;
    } else if (viewport) {
        rect.width = viewport->subWidth >= 0 ? viewport->subWidth : viewport->width;
        rect.height = viewport->subHeight >= 0 ? viewport->subHeight : viewport->height;
        rect.x = viewport->subX;
        rect.y = viewport->subY;
        const bool offset = rect.x != 0 || rect.y != 0;
        const bool partial = rect.width != viewport->width || rect.height != viewport->height;
        // Scissoring is needed only when the rectangle is shifted or differs from the viewport's
        // full size, so that drawing stays inside the part.
        rect.scissor = offset || partial;
        nearPlane = viewport->nearPlane;
        farPlane = viewport->farPlane;
    } else {
        gfxScreenSize(&rect.width, &rect.height);
    }
    rdrSetViewport(rect.x, rect.y, rect.width, rect.height, rect.scissor);

    float fov, aspect;
    const float height = rect.height > 0 ? float(rect.height) : 1.0f;
    if (fovOverride >= 1) {
        fov = height / float(fovOverride);
        aspect = float(rect.width) / height;
    } else if (viewport && !viewport->useFrameFov) {
        fov = viewport->fov;
        aspect = viewport->aspect;
    } else {
        // The aspect follows the window even when the rectangle is a capture or buffer of another
        // shape.
        aspect = float(clientW) / float(clientH);
        fov = fallbackFov(gfxFrameCamera().frameFov);
        // At 1920 x 1080 the aspect is 1.778, so 60 degrees becomes 60 x 1.333 / 1.778 = 45. The
        // product 45 x 1.778 = 80 equals that of 60 degrees at 4:3.
        if (aspect > kFourThirds && narrowsWideFov()) fov = fov * kFourThirds / aspect;
    }
    // A viewport with its own angle of 0 asks for an orthographic view. While g_createBins is set,
    // or without a viewport, a zero angle leaves the previous projection and cull values in place.
    if (fov != 0) {
        rdrSetPerspective(fov, fov * aspect, nearPlane, farPlane, true);
    } else if (!g_createBins && viewport) {
        orthoSetup(viewport);
    }
}

void gfxSetup2DScreen() {
    int width, height;
    clientSize(&width, &height);
    float scaleX = float(width) / kRefWidth, scaleY = float(height) / kRefHeight, offsetX = 0, offsetY = 0;
    // The scale starts as a plain stretch from 1024 x 768, so 2048 x 1536 gives 2 and 2. The hook
    // may replace scale and offset before they become the main viewport's rectangle.
    VTR_CALL_HOOK(gfxUpperHooks(), calcScreenScaleOffset, &scaleX, &scaleY, &offsetX, &offsetY);
    Viewport& vp = vs().main;
    vp.subX = int(offsetX);
    vp.subY = int(offsetY);
    vp.width = vp.subWidth = int(scaleX * kRefWidth);
    vp.height = vp.subHeight = int(scaleY * kRefHeight);
    vp.aspect = 4.0f / 3.0f;
    vp.useFrameFov = false;
}

void gfxClearToBlack() {
    gfxBlankScreen();
    gfxSetup2DScreen();
    gfxSetViewport3D(gfxMainViewport(), -1);
}

void gfxWindowResized() {
    // The stored rectangle has to be recomputed before gfxSetViewport3D reads it, or the old
    // window's scale and offset would be sent.
    if (svcUi().usesUniformScale()) gfxSetup2DScreen();
    gfxSetViewport3D(gfxMainViewport(), -1);
}

// Builds view-space planes in the order near, far, left, right, top, bottom from the cull values,
// so the wanted perspective must already be set. Normals point inward and distances follow
// planeDistance: a point 10 ahead with near at 1 gives 10 - 1 = 9.
void gfxSetupFrustumPlanes() {
    const GfxCullValues& c = gfxCullValues();
    const float n = -c.negNear, f = -c.negFar;
    const float aspect = c.fovY != 0 ? c.fovProduct / c.fovY : 1.0f;
    const float Y = f * std::tan(radians(c.fovY) * 0.5f);
    const float X = aspect * Y;
    Vec4* planes = vs().frustum;
    const Vec3 eye = {0, 0, 0};
    const Vec3 lt = {-X, Y, -f}, lb = {-X, -Y, -f}, rt = {X, Y, -f}, rb = {X, -Y, -f};
    setPlane(planes[0], 0, 0, -1, n);
    setPlane(planes[1], 0, 0, 1, -f);
    // The side planes pass through the eye, so their distance is 0 and the two far corners fix
    // their direction.
    planeFrom3(planes[2], lt, lb, eye);
    planeFrom3(planes[3], rb, rt, eye);
    planeFrom3(planes[4], rt, lt, eye);
    planeFrom3(planes[5], lb, rb, eye);
}

float gfxShakeFovReduction(float cameraShake) {
    // With a shake of 0.5 and a draw of 30 this gives 30 x 0.5 x 0.2 = 3 degrees. A random number
    // is drawn even when the shake is 0.
    return float(crtRand() % kShakeModulus) * cameraShake * 0.2f;
}

// Rebuilds the main viewport from scratch, dropping any rectangle gfxSetup2DScreen left there. The
// camera matrix is copied here, so gfxSetViewMat has to run earlier for the viewport to hold the
// new camera.
void gfxSetupMainView(int loadOnly, int specialView, int clearFlags) {
    int width, height, clientW, clientH;
    gfxScreenSize(&width, &height);
    clientSize(&clientW, &clientH);
    Viewport& vp = vs().main;
    viewportInit(&vp, "main", width, height);
    GfxFrameCamera& cam = gfxFrameCamera();
    vp.kind = (loadOnly || specialView) ? kViewportKindSpecialMain : kViewportKindMain;
    float fov = specialView ? cam.specialViewFov : cam.fov;
    vp.aspect = float(clientW) / float(clientH);
    vp.lodScale = g_gameVars.lodScale;
    if (gfx_state.flags & kGfxMainView) fov -= gfxShakeFovReduction(g_cameraShake);
    // frameFov keeps the shaken angle because gfxSetViewport3D reads it for viewports with
    // useFrameFov set; cam.fov itself stays unshaken, so shakes do not add up.
    cam.frameFov = fov;
    vp.fov = fov;
    std::memcpy(vp.cameraMatrix, cam.cameraMatrix, sizeof(Mat4));
    // A nonzero clearFlags leaves the draw switches as viewportInit set them, and useFrameFov with
    // them.
    if (!clearFlags) {
        const int mode = g_frame.gameState;
        const bool worldMode = mode == kGameModePlay || mode == kGameModeShowcase || loadOnly;
        vp.drawSky = !specialView && !svcShell().editorRunning() && !g_gameVars.ortho && !g_gameVars.disablesky &&
                     gfx_state.walkOutdoors && (mode == kGameModePlay || loadOnly);
        vp.drawWorld = vp.drawEntities = worldMode;
        vp.drawOpaque = vp.drawAlpha = worldMode;
        vp.playerView = specialView == 0;
        vp.drawWater = vp.playerView && mode == kGameModePlay;
        vp.drawStencilShadows = vp.playerView && g_gameVars.shadowvol != 2 && g_gameVars.shadowMode == 1;
        vp.drawAmbient = true;
        vp.drawParticles = worldMode;
        vp.drawPre3DText = vp.playerView && !g_gameVars.disable2D;
        vp.specialView = specialView;
        vp.useFrameFov = true;
    }
    vp.name = "main";
}

// p is in view space, with negative z ahead. On a 1024-wide screen with tanHalfH = 1, the point
// (5, 0, -10) gives 512 - 512 x (-0.5) = 768. The vertical result grows upward from the bottom
// edge.
void gfxWorldToScreen(Vec2 out, const Vec3 p) {
    int width, height;
    gfxScreenSize(&width, &height);
    const float W = float(width >> 1), H = float(height >> 1);
    const GfxCullValues& c = gfxCullValues();
    // A depth of exactly 0 is nudged just in front of the eye to avoid dividing by zero.
    const float z = p[2] != 0 ? p[2] : -1e-6f;
    out[0] = W - W * (p[0] / z) / c.tanHalfH;
    out[1] = H - H * (p[1] / z) / c.tanHalfV;
}

// Turns a copy of the camera matrix towards the pixel and walks along its negative z axis. The
// start lies 1 unit from the camera and the end lies length units from it, so length is not
// measured from the start.
void gfxScreenToWorldRay(float x, float y, float length, Vec3 start, Vec3 end) {
    int width, height;
    gfxScreenSize(&width, &height);
    Mat4 m;
    std::memcpy(m, gfxFrameCamera().cameraMatrix, sizeof(Mat4));
    const float a = float(width) / float(height);
    // Uses the camera's own angle rather than frameFov, so the shake reduction does not move the
    // ray. The narrowing has to match gfxSetViewport3D, or rays would miss what is drawn on wide
    // screens.
    float fov = fallbackFov(gfxFrameCamera().fov);
    if (a > kFourThirds && narrowsWideFov()) fov = fov * kFourThirds / a;
    const float h = std::atan(a * std::tan(radians(fov) * 0.5f));
    const float c = 1.0f / std::tan(h);
    const float halfW = float(width) / 2, halfH = float(height) / 2;
    const float nx = (x - halfW) / halfW;
    // Dividing by the aspect puts ny in the same units as nx: at 1024 x 768 the top or bottom edge
    // is 0.75 where a side edge is 1.
    const float ny = (y - halfH) / (a * halfH);
    yawMat3(m, std::atan2(nx, c));
    // The pitch is measured against the length left after the yaw, not against c alone; otherwise
    // rays towards the corners would tilt too far.
    pitchMat3(m, std::atan2(ny, std::sqrt(nx * nx + c * c)));
    for (int i = 0; i < 3; ++i) {
        start[i] = m[3][i] - m[2][i];
        end[i] = m[3][i] - m[2][i] * length;
    }
}

// Here the angle is the full horizontal one and aspect is height over width, unlike
// rdrSetPerspective. At 90 degrees e is 1 and s is 0.707, so the left plane is (0.707, 0, -0.707,
// 0). Slot 4 holds the bottom plane and slot 5 the top, the reverse of gfxSetupFrustumPlanes.
void gfxFrustumPlanesFromFov(Vec4 planes[6], float fovRadians, float aspect, float nearPlane, float farPlane) {
    const float e = 1.0f / std::tan(fovRadians * 0.5f);
    const float s = 1.0f / std::sqrt(e * e + 1.0f);
    const float t = 1.0f / std::sqrt(e * e + aspect * aspect);
    setPlane(planes[0], 0, 0, -1, -nearPlane);
    setPlane(planes[1], 0, 0, 1, farPlane);
    setPlane(planes[2], e * s, 0, -s, 0);
    setPlane(planes[3], -e * s, 0, -s, 0);
    setPlane(planes[4], 0, e * t, -aspect * t, 0);
    setPlane(planes[5], 0, -e * t, -aspect * t, 0);
}

// Returns 0 for a view-space point inside, or a sum of bits: 1 top, 2 bottom, 4 left, 8 right, 16
// near, 32 far. With tanHalfH = 1 and depth 10 between near and far, (20, 0, -10) gives 10 - 20 <
// 0 on the right, so the code is 8.
int gfxPointOutsideCode(const Vec3 p) {
    const GfxCullValues& c = gfxCullValues();
    if (c.ortho) {
        // Maps the plane order near, far, left, right, top, bottom to the same bits the
        // perspective branch uses.
        static constexpr int kBits[6] = {16, 32, 4, 8, 1, 2};
        int code = 0;
        for (int i = 0; i < 6; ++i)
            if (planeDistance(c.orthoPlanes[i], p) < 0) code |= kBits[i];
        return code;
    }
    const float d = -p[2];
    int code = 0;
    // A point exactly on the near or far plane counts as outside here, while the orthographic
    // branch counts it as inside.
    if (!(d > -c.negNear)) code |= 16;
    if (d >= -c.negFar) code |= 32;
    if ((p[0] + d * c.tanHalfH) * c.cosHalfH < 0) code |= 4;
    if ((d * c.tanHalfH - p[0]) * c.cosHalfH < 0) code |= 8;
    if ((p[1] + d * c.tanHalfV) * c.cosHalfV < 0) code |= 2;
    if ((d * c.tanHalfV - p[1]) * c.cosHalfV < 0) code |= 1;
    return code;
}

void gfxBoundsExpand(Vec3 minimum, Vec3 maximum, const Vec3 p) {
    for (int i = 0; i < 3; ++i) {
        // The two tests are independent, so a box seeded with minimum above maximum takes both
        // bounds from its first point.
        if (p[i] < minimum[i]) minimum[i] = p[i];
        if (p[i] > maximum[i]) maximum[i] = p[i];
    }
}

// The planes' distances are the fourth component with the sign the plane builders give
// (gfxFrustumPlanesFromFov's): distance = n . p + w.
bool gfxSegmentOutsidePlanes(const Vec4 planes[6], const Vec3 start, const Vec3 direction, float radius) {
    // direction is the whole offset from start to end, so b is the end point's distance. Normals
    // must be unit length for radius to be in the same units. With radius 2, distances -3 and -2
    // reject the segment, but -3 and -1 do not.
    for (int i = 0; i < 6; ++i) {
        const float* pl = planes[i];
        const float a = pl[0] * start[0] + pl[1] * start[1] + pl[2] * start[2] + pl[3];
        const float b = a + pl[0] * direction[0] + pl[1] * direction[1] + pl[2] * direction[2];
        if (a <= -radius && b <= -radius) return true;
    }
    // False does not prove visibility: a segment passing a corner can have each end outside a
    // different plane.
    return false;
}

bool gfxSegmentOutsidePlanesFast(const Vec4 planes[6], const Vec3 start, const Vec3 direction, float radius) {
    // All six planes at once in plain arrays the compiler vectorises; the same answers.
    float a[6], b[6];
    for (int i = 0; i < 6; ++i) {
        a[i] = planes[i][0] * start[0] + planes[i][1] * start[1] + planes[i][2] * start[2] + planes[i][3];
        b[i] = a[i] + planes[i][0] * direction[0] + planes[i][1] * direction[1] + planes[i][2] * direction[2];
    }
    bool outside = false;
    for (int i = 0; i < 6; ++i) outside = outside || (a[i] <= -radius && b[i] <= -radius);
    return outside;
}

// Overwrites the state in place, so references and pointers taken earlier stay valid and see the
// cleared values.
void gfxViewReset() {
    ViewState& s = vs();
    s.cull = GfxCullValues{};
    s.camera = GfxFrameCamera{};
    identityMat4(s.camera.cameraMatrix);
    identityMat4(s.camera.viewMatrix);
    identityMat4(s.camera.inverseViewMatrix);
    std::memset(s.frustum, 0, sizeof s.frustum);
    s.main = Viewport{};
    s.captureWidth = s.captureHeight = 0;
}
