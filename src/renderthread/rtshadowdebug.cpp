// The shadow-map debug views, drawn in immediate mode with programs off.
#include "renderthread/rtshadowdebug.h"

#include "platform/media/glapi.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtlighting.h"
#include "renderthread/rtshadow.h"
#include "renderthread/rtstate.h"
#include "renderthread/wcw.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

const PlatGlApi& gl() {
    return platGl();
}

// m holds three rotation rows, then the translation. out must not overlap p, which is still read
// after out[0] is written.
void point(const float m[12], const float p[3], float out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = p[0] * m[k] + p[1] * m[3 + k] + p[2] * m[6 + k] + m[9 + k];
}

void quad(const float a[3], const float b[3], const float c[3], const float d[3]) {
    gl().Vertex3f(a[0], a[1], a[2]);
    gl().Vertex3f(b[0], b[1], b[2]);
    gl().Vertex3f(c[0], c[1], c[2]);
    gl().Vertex3f(d[0], d[1], d[2]);
}

// Clamped before the cast, since converting a float outside the byte's range is undefined; a tweak
// of 0.5 gives 127.
uint8_t debugAlpha() {
    const float a = shadowMapTweaks().debugAlpha * 255.0f;
    return uint8_t(a < 0 ? 0 : a > 255 ? 255 : a);
}

// Corners at -1 and 1 span the clip volume, so a clip-to-world matrix turns the cube into a light
// box. The faces' windings differ, so culling must stay off, as begin() leaves it.
void drawUnitCube() {
    static const float v[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    static const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
    gl().Begin(GL_QUADS);
    for (const auto& f : faces) quad(v[f[0]], v[f[1]], v[f[2]], v[f[3]]);
    gl().End();
}

// The indices rely on the corner order of shadowSliceCorners: 0..3 near, 4..7 far. Red and green
// share one value, so both end faces are yellow and the sides run from white to grey.
void drawFrustum(const ShadowDebugFrustum& f) {
    const float (*c)[3] = f.corners;
    const uint8_t a = debugAlpha();
    struct Face {
        int i[4];
        uint8_t grey, blue;
    } faces[6] = {{{0, 1, 2, 3}, 255, 0},   {{4, 5, 6, 7}, 192, 0},   {{0, 1, 5, 4}, 255, 255},
                  {{1, 2, 6, 5}, 216, 216}, {{2, 3, 7, 6}, 192, 192}, {{3, 0, 4, 7}, 165, 165}};
    gl().Begin(GL_QUADS);
    for (const Face& face : faces) {
        gl().Color4ub(face.grey, face.grey, face.blue, a);
        quad(c[face.i[0]], c[face.i[1]], c[face.i[2]], c[face.i[3]]);
    }
    gl().End();
}

void drawAxis(const float p[3], float length) {
    gl().Begin(GL_LINES);
    for (int k = 0; k < 3; ++k) {
        gl().Color4ub(k == 0 ? 255 : 0, k == 1 ? 255 : 0, k == 2 ? 255 : 0, 255);
        gl().Vertex3f(p[0], p[1], p[2]);
        gl().Vertex3f(p[0] + (k == 0 ? length : 0), p[1] + (k == 1 ? length : 0), p[2] + (k == 2 ? length : 0));
    }
    gl().End();
}

void drawAxes() {
    const ShadowDebugFrustum& f = rtShadowDebugFrustum();
    drawAxis(f.position, 3);
    static const float origin[3] = {0, 0, 0};
    drawAxis(origin, 1000);
}

void drawSplitPlanes() {
    const ShadowDebugFrustum& f = rtShadowDebugFrustum();
    const ShadowMapSet& set = rtShadowMaps();
    // These fields of view are already in radians. At 90 degrees and a split at -10, tx is 1 and
    // the plane spans x = -10..10 at z = -10 in the captured camera's space.
    const float tx = std::tan(0.5f * f.fovX), ty = std::tan(0.5f * f.fovY);
    gl().Begin(GL_QUADS);
    gl().Color4ub(0, 255, 255, debugAlpha());
    for (int i = 0; i < set.count && i < kShadowMaxCascades; ++i) {
        if (!set.maps[i].inViewportList) continue;
        const float d = std::fabs(set.maps[i].splitFar);
        const float local[4][3] = {{-tx * d, -ty * d, -d}, {tx * d, -ty * d, -d}, {tx * d, ty * d, -d}, {-tx * d, ty * d, -d}};
        float w[4][3];
        for (int k = 0; k < 4; ++k) point(f.camera, local[k], w[k]);
        quad(w[0], w[1], w[2], w[3]);
    }
    gl().End();
}

void drawVolumes() {
    const ShadowMapSet& set = rtShadowMaps();
    for (int i = 0; i < set.count && i < kShadowMaxCascades; ++i) {
        const ShadowMap& m = set.maps[i];
        if (!m.inViewportList) continue;
        float toWorld[16], view[16], mv[16];
        shadowDebugClipToWorld(m.lightViewProj, m.lightViewInverse, toWorld);
        shadowMat4FromMat4x3(rtLighting().viewMatrix, view);
        // The right factor acts first: clip space to world, then world to the current view. The
        // push below keeps the plain view matrix for the views drawn afterwards.
        shadowMat4Mul(view, toWorld, mv);
        gl().PushMatrix();
        gl().LoadMatrixf(mv);
        auto c = [](float v) { return uint8_t(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f); };
        gl().Color4ub(c(m.debugColour[0]), c(m.debugColour[1]), c(m.debugColour[2]), c(m.debugColour[3]));
        drawUnitCube();
        gl().PopMatrix();
    }
}

// State cache re-read, programs off, everything pushed.
void begin() {
    WCW_ReadState();
    WCW_ResetState();
    WCW_BindVertexProgram(0);
    WCW_DisableVertexProgram();
    WCW_BindFragmentProgram(0);
    WCW_DisableFragmentProgram();
    // Pushed after the programs are switched off, so the pop in end() does not turn them on again.
    // It does not cover the matrix stacks, hence the PushMatrix.
    gl().PushAttrib(GL_ALL_ATTRIB_BITS);
    gl().MatrixMode(GL_MODELVIEW);
    gl().PushMatrix();
    gl().ActiveTextureARB(GL_TEXTURE0_ARB);
    gl().Disable(GL_TEXTURE_2D);
    gl().Disable(GL_CULL_FACE);
    gl().Disable(GL_ALPHA_TEST);
}

// PopMatrix needs the modelview stack selected; PopAttrib then gives back the caller's matrix
// mode. The cache is read again last, because the direct GL calls went past it.
void end() {
    gl().MatrixMode(GL_MODELVIEW);
    gl().PopMatrix();
    gl().PopAttrib();
    WCW_ReadState();
    WCW_ResetState();
}

// The fields of view of the perspective the frame last set, from its projection.
void projectionFov(float* fovX, float* fovY) {
    // Entries 0 and 5 of a perspective matrix are 1 / tan of half the field of view, so 1 gives 2
    // * 45 = 90 degrees. An entry of zero or less falls back to 90.
    const float* p = rtState().savedProjection;
    *fovX = p[0] > 0 ? 2.0f * std::atan(1.0f / p[0]) / kDegrees : 90.0f;
    *fovY = p[5] > 0 ? 2.0f * std::atan(1.0f / p[5]) / kDegrees : 90.0f;
}

}  // namespace

// One instance serves both debug commands. It is all zeros until the first capture, so a frustum
// drawn earlier collapses to the world origin.
ShadowDebugFrustum& rtShadowDebugFrustum() {
    static ShadowDebugFrustum f{};
    return f;
}

void shadowSliceCorners(const float camera[12], float out[8][3], float nearZ, float farZ, float fovX, float fovY) {
    // Half extents at distance 1: 90 degrees gives 1, so z = -10 gives w = 10. fabs keeps w and h
    // positive, while v keeps the negative depth.
    const float kx = std::tan(0.5f * fovX * kDegrees), ky = std::tan(0.5f * fovY * kDegrees);
    int i = 0;
    for (float z : {nearZ, farZ}) {
        const float w = std::fabs(z) * kx, h = std::fabs(z) * ky;
        const float xy[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
        for (const auto& p : xy) {
            const float v[3] = {p[0], p[1], z};
            point(camera, v, out[i++]);
        }
    }
}

void shadowDebugCaptureFrustum(const float camera[12], ShadowDebugFrustum* out, float nearZ, float farZ, float fovX,
                               float fovY) {
    out->fovX = fovX * kDegrees;
    out->fovY = fovY * kDegrees;
    out->nearZ = nearZ;
    out->farZ = farZ;
    std::memcpy(out->camera, camera, sizeof out->camera);
    std::memcpy(out->position, camera + 9, sizeof out->position);
    std::memcpy(out->zAxis, camera + 6, sizeof out->zAxis);
    // The struct holds positive distances, but the view looks along -Z, hence the signs. The
    // angles go on in degrees, as the callee converts them itself.
    shadowSliceCorners(camera, out->corners, -nearZ, -farZ, fovX, fovY);
}

void shadowDebugClipToWorld(const float lightViewProj[16], const float lightCamera[12], float out[16]) {
    // The projection alone is orthographic: view-projection times the light camera.
    float camera[16], p[16];
    shadowMat4FromMat4x3(lightCamera, camera);
    // lightViewProj is projection x view, and the light camera undoes the view. That leaves the
    // bare projection only if lightCamera is exactly the view's inverse.
    shadowMat4Mul(lightViewProj, camera, p);
    float inverse[16] = {};
    for (int k = 0; k < 3; ++k) {
        // Each orthographic axis is a scale and an offset and inverts alone: 0.1 and 0.5 become 10
        // and -5. A zero scale flattens the axis instead of dividing by zero.
        const float scale = p[5 * k];
        inverse[5 * k] = scale != 0 ? 1.0f / scale : 0.0f;
        inverse[12 + k] = scale != 0 ? -p[12 + k] / scale : 0.0f;
    }
    inverse[15] = 1;
    shadowMat4Mul(camera, inverse, out);
}

void rtShadowMapDebug3DCmd(void*) {
    const ShadowMapSettings& s = shadowMapSettings();
    const RtLightingBlock& light = rtLighting();
    begin();
    float view[16];
    shadowMat4FromMat4x3(light.viewMatrix, view);
    gl().LoadMatrixf(view);
    // Without depth writes the translucent faces cannot hide one another.
    gl().DepthMask(GL_FALSE);
    gl().Enable(GL_BLEND);
    gl().BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // While frozen, the old capture stays but the loaded view matrix still follows the camera, so
    // the frustum can be seen from outside.
    if (!s.freeze) {
        float fovX, fovY;
        projectionFov(&fovX, &fovY);
        shadowDebugCaptureFrustum(light.cameraMatrix, &rtShadowDebugFrustum(), -light.nearZ, -light.farZ, fovX, fovY);
    }
    if (s.debugFlags & 0x2) drawVolumes();
    if (s.debugFlags & 0x8) drawFrustum(rtShadowDebugFrustum());
    if (s.debugFlags & 0x4) drawAxes();
    if (s.debugFlags & 0x10) drawSplitPlanes();
    end();
}

void rtShadowMapDebug2DCmd(void*) {
    const ShadowMapSettings& s = shadowMapSettings();
    const ShadowMapTweaks& t = shadowMapTweaks();
    begin();
    gl().Disable(GL_DEPTH_TEST);
    gl().Disable(GL_BLEND);
    const ShadowMapSet& set = rtShadowMaps();
    if ((s.debugFlags & 0x1) && set.count > 0) {
        const GLuint texture = set.maps[0].inViewportList ? GLuint(set.maps[0].depthTexture[0]) : rtNoShadowTexture();
        gl().Enable(GL_TEXTURE_2D);
        gl().BindTexture(GL_TEXTURE_2D, texture);
        // With compare mode on, a fetch returns a depth test's result, not the depth. The mode
        // belongs to the texture object, so it is set back below for the shadow lookups.
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_NONE);
        const float size = float(t.showMapSize);
        const float cx = 0.5f * size + float(t.showMapOffsetX), cy = 0.5f * size + float(t.showMapOffsetY);
        gl().Color4ub(255, 255, 255, 255);
        gl().Begin(GL_QUADS);
        static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            gl().TexCoord2f(0.5f * (c[0] + 1), 0.5f * (c[1] + 1));
            gl().Vertex2f(cx + c[0] * size, cy + c[1] * size);
        }
        gl().End();
        gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB);
        gl().BindTexture(GL_TEXTURE_2D, 0);
        gl().Disable(GL_TEXTURE_2D);
    }
    if (s.debugFlags & 0x20) {
        // Seen from above: world (x, z) to screen (600 + x / scale, 300 - z / scale).
        const float k = t.debugScale != 0 ? 1.0f / t.debugScale : 1.0f;
        // Column-major: the zero second column drops the world height. With debugScale 10, the
        // point (100, 5, 200) lands at (610, 280). Nothing is captured here; the frustum is the
        // one the 3-D command last stored.
        const float top[16] = {k, 0, 0, 0, 0, 0, 0, 0, 0, -k, 0, 0, 600, 300, 0, 1};
        gl().LoadMatrixf(top);
        drawFrustum(rtShadowDebugFrustum());
        drawAxes();
        drawSplitPlanes();
    }
    end();
}
