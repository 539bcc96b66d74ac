/*
 * Brackets the drawing of one cube-map face and uploads the inverse view matrix for cube-map
 * lookups. The start handler tags the render target with its face and flips the front-face winding
 * for a mirrored view; the finish handler restores the winding, then optionally filters the image,
 * copies it to another face and returns to the window. The two must run as a pair on the same
 * record, since the winding is global GL state. The matrix handlers share one upload path, which
 * does nothing when the shader mode is 0.
 */
#include "renderthread/rtcubeface.h"

#include "core/standin.h"
#include "platform/media/glapi.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtfilter.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtlighting.h"
#include "renderthread/rtreflmenu.h"
#include "renderthread/wcw.h"
#include "system/mathutil.h"

#include <cstring>

namespace {

RtCubeFaceStats g_stats;
float g_fixed[9];
bool g_fixedBuilt = false;

const PlatGlApi& gl() {
    return platGl();
}

RtCubeFace* faceOf(void* payload) {
    return payload ? *static_cast<RtCubeFace**>(payload) : nullptr;
}

// Start and finish both pick the target here, so a separate target must not be set or cleared
// between them.
PBuffer* targetOf(RtCubeFace* f) {
    return f->separateTarget ? f->separateTarget : &f->target;
}

// Flips on both axes cancel out: {1, 0} reverses the winding, {1, 1} does not.
bool mirrored(const RtCubeFace* f) {
    return f->mirror[0] != f->mirror[1];
}

bool cgMode() {
    return VTR_HOOK_INSTALLED(rtHooks(), shaderMode) && rtHooks().shaderMode() != 0;
}

// The counter goes up once per pair of names, even when the loaded programs have neither
// parameter.
void uploadInverseView(const float m[9]) {
    if (!cgMode()) return;
    rtSetNamedParamRows("g_InverseCubemapViewMatrixVP", m);
    rtSetNamedParamRows("g_InverseCubemapViewMatrixFP", m);
    ++g_stats.matrixUploads;
}

// A copy index of kPbMaxCopies or more falls back to texture 0 instead of reading past the array.
uint32_t currentColorTexture(const PBuffer* t) {
    return t->colorTextures[t->currentCopy < kPbMaxCopies ? t->currentCopy : 0];
}

}  // namespace

void rtSetNamedParamRows(const char* name, const float m[9]) {
    if (const ShaderParam* row = wcwFindParam(name)) {
        // Each row is padded with a zero to fill a four-float register, so nine floats become
        // three registers.
        const float regs[12] = {m[0], m[1], m[2], 0, m[3], m[4], m[5], 0, m[6], m[7], m[8], 0};
        WCW_SetProgramParam(regs, 3, row);
    }
}

RtCubeFaceSettings& rtCubeFaceSettings() {
    static RtCubeFaceSettings s;
    return s;
}

RtCubeFaceStats& rtCubeFaceStats() {
    return g_stats;
}

void rtCubeFaceStartCmd(void* payload) {
    RtCubeFace* f = faceOf(payload);
    if (!f) return;
    targetOf(f)->cubeFace = f->faceTarget;
    if (mirrored(f)) gl().FrontFace(GL_CCW);
}

void rtCubeFaceFinishCmd(void* payload) {
    RtCubeFace* f = faceOf(payload);
    if (!f) return;
    PBuffer* t = targetOf(f);
    if (mirrored(f)) gl().FrontFace(GL_CW);
    const RtCubeFaceSettings& s = rtCubeFaceSettings();
    if (s.filterMode && *s.filterMode) {
        RtFilterRequest r{f->sourceRect[0], f->sourceRect[1], currentColorTexture(t), f->faceTarget, *s.filterMode};
        rtFilterSetup(r);
        drawFilter();
        ++g_stats.filterPasses;
    }
    // Runs after the filter pass and before the window is made current again.
    if (s.update3Faces && *s.update3Faces) {
        // The three-face mode draws +X and +Z only; their images stand in for -Z and -X.
        uint32_t extra = 0;
        if (f->faceTarget == GL_TEXTURE_CUBE_MAP_POSITIVE_X) extra = GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
        else if (f->faceTarget == GL_TEXTURE_CUBE_MAP_POSITIVE_Z) extra = GL_TEXTURE_CUBE_MAP_NEGATIVE_X;
        // Faces other than +X and +Z leave this at 0 and are not copied.
        if (extra) {
            rtCopyToTexture(extra, currentColorTexture(t), 0, 0, 0, t->width, t->height, false);
            ++g_stats.extraCopies;
            g_stats.lastCopyFace = extra;
        }
    }
    rtWindowMakeCurrent();
}

const float* rtCubemapFixedMatrix() {
    if (!g_fixedBuilt) {
        Mat3 m, inv;
        const Vec3 angles = {0.7853982f, -0.7853982f, 0};
        createMat3PYR(m, angles);
        // Negates the first column, which mirrors the basis, before the inverse is taken. The
        // angles above are 45 and -45 degrees in radians.
        for (int r = 0; r < 3; ++r) m[r][0] = -m[r][0];
        if (!invertMat3(m, inv)) copyMat3(inv, m);
        std::memcpy(g_fixed, inv, sizeof g_fixed);
        g_fixedBuilt = true;
    }
    return g_fixed;
}

bool rtCubemapFixedMatrixBuilt() {
    return g_fixedBuilt;
}

void rtCubemapCameraMatrixCmd(void*) {
    uploadInverseView(rtLighting().cameraMatrix);
}

// The matrix is built while the argument is evaluated, so the first call builds it even when the
// shader mode is 0 and nothing is uploaded.
void rtCubemapFixedMatrixCmd(void*) {
    uploadInverseView(rtCubemapFixedMatrix());
}
