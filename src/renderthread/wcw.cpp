// The GL state cache: blend, depth, stencil, colour, lighting, texture units, client arrays,
// buffers, programs, lights, materials, matrices, clip planes and errors. Fog and the named
// shader parameters live in wcwfog.cpp and wcwparams.cpp.
#include "renderthread/wcw.h"
#include "core/standin.h"
#include "renderthread/rtshader.h"

#include "core/memmonitor.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcommands.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtstate.h"
#include "renderthread/wcwinternal.h"
#include "system/error.h"

#include <cstdio>
#include <cstring>

namespace {

// Keeps a shadow copy of GL state in one record, g, so that many setters can compare a request
// with it and skip a GL call that would change nothing. A setter sends the change and then records
// it, so state changed by direct GL calls leaves the record stale until WCW_ReadState, WCW_Resync
// or wcwResyncTextureState runs. Fields whose real state is unknown hold marker values outside the
// normal range, which lets the next request through. Programs go either to the ARB entry points or
// to the Cg set, as cgMode() decides. Matrices are kept in stores outside g and written together
// with GL. The functions take no lock and need the GL context current on the calling thread.
constexpr GLubyte kInvalidDepthMask = 255;
constexpr float kInvalidLight = 4.0f;
constexpr float kInvalidTexEnv = -2.0f;
// Null cannot mark an unknown pointer: with a vertex buffer bound, null is byte offset 0, the
// start of the buffer.
const void* const kInvalidPointer = reinterpret_cast<const void*>(intptr_t(-1));
// 0 is a real state, no buffer bound, so "unknown" needs a value of its own. The pointer functions
// test for both.
constexpr GLuint kInvalidBuffer = GLuint(-1);
// Program 0 can be bound as well, as wcwResyncTextureState does, so it cannot stand for "unknown".
constexpr GLuint kInvalidProgram = GLuint(-1);
// Counts the base entry 0, so at most 15 pairs can be pushed above it.
constexpr int kBlendStack = 16;

// Source comes first here, while the WCW blend functions take the destination first. Keep the
// order in mind when filling an entry from their parameters.
struct BlendPair {
    GLenum source, destination;
};

// In the int flags -1 means unknown; it equals neither 0 nor 1, so a comparing setter goes through
// to GL.
struct Cache {
    int blendEnabled = -1;
    GLenum blendSource = GLenum(-1), blendDestination = GLenum(-1);
    BlendPair blendStack[kBlendStack] = {};
    int blendTop = 0;
    // Nonzero makes push, duplicate and pop do nothing. WCW_BlendFunc and WCW_SetBlendBase do not
    // look at it.
    int blendLock = 0;
    GLubyte depthMask = kInvalidDepthMask;
    int stencilEnabled = -1;
    GLenum stencilFunction = GLenum(-1);
    GLint stencilReference = -1;
    GLuint stencilMask = GLuint(-1);
    GLenum stencilFail = GLenum(-1), stencilDepthFail = GLenum(-1), stencilPass = GLenum(-1);
    GLubyte color[4] = {0, 0, 0, 0};
    int lighting = -1;
    int lightingLock = 0;  // -1 locked
    // While lighting is locked, requests collect here and the last one is applied at the unlock.
    int lightingRequested = 0;
    int normalize = -1;
    GLenum activeUnit = GLenum(-1);
    GLenum unitTarget[kWcwTexUnits] = {};      // enabled target, 0 none
    // The last bind on a unit, as one target and one name. GL keeps a separate binding for each
    // target of a unit, so a bind may be skipped only when both match.
    GLenum boundTarget[kWcwTexUnits] = {};
    GLuint boundName[kWcwTexUnits] = {};
    GLenum clientUnit = GLenum(-1);
    int arrayEnabled[kWcwArraySlots] = {};
    GLuint arrayBuffer = kInvalidBuffer, elementBuffer = kInvalidBuffer;
    // Set once buffers have been bound through WCW_BindBuffer, so that it knows there may be
    // something to unbind if the capability is later switched off.
    bool buffersUsed = false;
    const void* vertexPointer = kInvalidPointer;
    const void* normalPointer = kInvalidPointer;
    const void* texCoordPointer[kWcwTexUnits] = {};
    float lodBias[kWcwTexUnits] = {};
    float texEnv[8][4] = {};
    bool texEnvChanged = false;
    int vertexProgramEnabled = -1, fragmentProgramEnabled = -1;
    GLuint vertexProgram = kInvalidProgram, fragmentProgram = kInvalidProgram;
    // The values as the caller gave them; lightSent holds what GL received, which can be scaled.
    // Repeated requests are recognised by this one.
    float lightRequested[16][4] = {};
    float lightSent[16][4] = {};
    // In view space: row 0 is the sun, row 1 the light opposite to it.
    float sunPosition[2][4] = {};
    bool defaultSun = false;
    float material[16][4] = {};
    float shininess = 0.0f;
    float colorMatrix[16] = {};
    // In view space, in the double precision that glClipPlane takes.
    double clipPlanes[kWcwMaxClipPlanes][4] = {};
    int clipCount = 0;
    float obliqueProjection[16] = {};
    int cgError = 0;
    char cgErrorText[256] = "";

    // Everything that has an invalid value starts with it: the first request reaches GL.
    Cache() {
        // An empty initialiser can only zero an array, and 0 is a legal value for these, so the
        // markers are written in loops.
        for (float& b : lodBias) b = kWcwInvalidLodBias;
        for (auto& c : texEnv) for (float& v : c) v = kInvalidTexEnv;
        for (auto& row : lightRequested) for (float& v : row) v = kInvalidLight;
        for (const void*& p : texCoordPointer) p = kInvalidPointer;
    }
};

Cache g;

const PlatGlApi& gl() {
    return platGl();
}

int texUnits() {
    // A count outside 1 to kWcwTexUnits gives 1, so loops over the units still reach unit 0 and
    // cannot index past the cache arrays.
    int n = rdr_caps.numTexUnits;
    return n > 0 && n <= kWcwTexUnits ? n : 1;
}

bool vertexProgramPath() {
    return (rdr_caps.chip & kRdrChipAnyVertexProgram) != 0;
}

bool fragmentProgramPath() {
    return (rdr_caps.chip & kRdrChipAnyFragmentProgram) != 0;
}

bool cgMode() {
    // With no hook installed the answer is false, and programs go straight to the ARB calls.
    return VTR_HOOK_INSTALLED(rtHooks(), shaderMode) && rtHooks().shaderMode() != 0;
}

// A light parameter's row of the caches: GL_AMBIENT 0x1200 ... GL_QUADRATIC_ATTENUATION 0x1209.
int lightRow(GLenum p) {
    // GL_POSITION, 0x1203, gives row 3. The mask keeps the index inside the 16 rows whatever is
    // passed.
    return int(p - GL_AMBIENT) & 15;
}

int materialRow(GLenum p) {
    // GL_AMBIENT to GL_SPOT_DIRECTION take rows 0 to 4. GL_AMBIENT_AND_DIFFUSE has its own row 7
    // and does not update rows 0 and 1; names not listed here share row 8.
    if (p >= GL_AMBIENT && p <= GL_SPOT_DIRECTION) return int(p - GL_AMBIENT);
    if (p == GL_EMISSION) return 6;
    if (p == GL_AMBIENT_AND_DIFFUSE) return 7;
    return 8;
}

// Generic attribute index of slots 0..3 and 15.
int genericAttribute(int slot) {
    switch (slot) {
    case 0: return 1;
    case 1: return 5;
    case 2: return 6;
    case 3: return 7;
    case 15: return 11;
    // -1 marks a slot that has only a conventional client array; setArray then uses the
    // client-state calls.
    default: return -1;
    }
}

GLenum slotArray(int slot) {
    switch (slot) {
    case 0: return GL_VERTEX_ATTRIB_ARRAY1_NV;
    case 1: return GL_VERTEX_ATTRIB_ARRAY5_NV;
    case 2: return GL_VERTEX_ATTRIB_ARRAY6_NV;
    case 3: return GL_VERTEX_ATTRIB_ARRAY7_NV;
    case kWcwArrayVertex: return GL_VERTEX_ARRAY;
    case kWcwArrayNormal: return GL_NORMAL_ARRAY;
    case kWcwArrayColor: return GL_COLOR_ARRAY;
    case 15: return GL_VERTEX_ATTRIB_ARRAY11_NV;
    // The texture coordinate slots share one name. Which unit is meant depends on the client unit
    // that setArray selects beforehand.
    default: return GL_TEXTURE_COORD_ARRAY;
    }
}

// Switches a slot without looking at the flag, then records the result. A slot with a generic
// attribute uses the ARB calls when the chip has ARB programs and is not NV1x: slot 2 then toggles
// attribute 6. On NV1x, and for slots without a generic attribute, the client-state calls are
// used.
void setArray(int slot, bool on) {
    if (slot < 0 || slot >= kWcwArraySlots) return;
    int generic = genericAttribute(slot);
    if (generic >= 0 && (rdr_caps.chip & kRdrChipArbVp) && !(rdr_caps.chip & kRdrChipNv1x)) {
        if (on) gl().EnableVertexAttribArrayARB(GLuint(generic));
        else gl().DisableVertexAttribArrayARB(GLuint(generic));
    } else if (generic >= 0 && !(rdr_caps.chip & kRdrChipNv1x)) {
        // Without a vertex-program path the attribute arrays do not exist: the NV names would
        // raise GL_INVALID_ENUM. Only the flag is kept.
    } else {
        // GL_TEXTURE_COORD_ARRAY acts on the selected client unit. Without this, slot
        // kWcwArrayTexCoord0 + 2 would toggle the array of whichever unit was used last.
        if (slot >= kWcwArrayTexCoord0 && slot < kWcwArrayTexCoord0 + 8) WCW_ClientActiveTexture(slot - kWcwArrayTexCoord0);
        if (on) gl().EnableClientState(slotArray(slot));
        else gl().DisableClientState(slotArray(slot));
    }
    g.arrayEnabled[slot] = on ? 1 : 0;
}

// GL ties an array pointer to the buffer bound when the pointer is specified. After a change of
// buffer the same offset means other data, so the recorded pointers must not match any more.
void invalidatePointers() {
    g.vertexPointer = kInvalidPointer;
    g.normalPointer = kInvalidPointer;
    for (const void*& p : g.texCoordPointer) p = kInvalidPointer;
}

// Ignores the lighting lock, since locking and unlocking themselves go through it. The flag must
// be 0 or 1, because it is compared with the recorded value directly.
void setLightingGl(int flag) {
    if (flag == g.lighting) return;
    if (flag) gl().Enable(GL_LIGHTING);
    else gl().Disable(GL_LIGHTING);
    g.lighting = flag;
}

void setBlendEnabled(int on) {
    if (g.blendEnabled == on) return;
    if (on) gl().Enable(GL_BLEND);
    else gl().Disable(GL_BLEND);
    g.blendEnabled = on;
}

// Leaves the matrix mode at the one passed. Callers that must hand back model-view mode switch it
// themselves.
void loadMatrix(GLenum mode, const float* m) {
    gl().MatrixMode(mode);
    gl().LoadMatrixf(m);
}

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// m (4x4 column-major) times the point (x, y, z, 1).
void transformPoint(const float* m, const double in[3], double out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r];
}

// Leaves out the translation column, which must not affect a plane's normal.
void rotateVector(const float* m, const double in[3], double out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2];
}

double sign(double v) {
    return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
}

// Lengyel's oblique near plane: the projection's third row replaced so that the near plane is
// the clip plane (view space).
void buildOblique(const double plane[4]) {
    // Starts from the saved projection, not the one last loaded, so repeated calls do not pile one
    // oblique plane on another.
    const float* p = rtState().savedProjection;
    double c[4] = {plane[0], plane[1], plane[2], plane[3]};
    // (0, 0, 1, -5) and (0, 0, -1, 5) describe the same plane, but the corner chosen below depends
    // on the signs. Both are brought to the second form, with the constant not negative.
    if (c[3] < 0.0) for (double& v : c) v = -v;
    // q: the corner of the view volume opposite the plane, in clip space mapped back.
    double q[4];
    // p[0] and p[5] are the projection's x and y scales, p[8] and p[9] its off-centre terms. They
    // and p[14] are used as divisors or offsets of a perspective matrix, so p[0], p[5] and p[14]
    // must not be zero.
    q[0] = (sign(c[0]) + p[8]) / p[0];
    q[1] = (sign(c[1]) + p[9]) / p[5];
    q[2] = -1.0;
    q[3] = (1.0 + p[10]) / p[14];
    double dot = c[0] * q[0] + c[1] * q[1] + c[2] * q[2] + c[3] * q[3];
    // A zero product gives scale 0, and the third row becomes (0, 0, 1, 0) instead of infinities.
    double scale = dot != 0.0 ? 2.0 / dot : 0.0;
    std::memcpy(g.obliqueProjection, p, sizeof g.obliqueProjection);
    // Elements 2, 6, 10 and 14 are the third row in column-major order; x, y and w stay as they
    // were. The 1 added to element 10 cancels a perspective matrix's w row of (0, 0, -1, 0). A
    // point on the plane at view z -10 gets clip z -10 and w 10, so z/w is -1: exactly the near
    // plane.
    g.obliqueProjection[2] = float(c[0] * scale);
    g.obliqueProjection[6] = float(c[1] * scale);
    g.obliqueProjection[10] = float(c[2] * scale + 1.0);
    g.obliqueProjection[14] = float(c[3] * scale);
}

}  // namespace

// ---- Reset and read-back

void WCW_UnbindTextures() {
    // Without the rectangle extension its target name would raise GL_INVALID_ENUM.
    const bool rect = (rdr_caps.rdrCapsFlags & kRdrCapsTexRect) != 0;
    for (int unit = 0; unit < texUnits(); ++unit) {
        WCW_BindTexture(unit, 0, GL_TEXTURE_1D);
        WCW_BindTexture(unit, 0, GL_TEXTURE_2D);
        if (rect) WCW_BindTexture(unit, 0, GL_TEXTURE_RECTANGLE_ARB);
        // With the cube map last, the record of the unit ends as cube map, name 0. A following 2D
        // bind therefore differs in target and reaches GL, even for name 0.
        WCW_BindTexture(unit, 0, GL_TEXTURE_CUBE_MAP_ARB);
    }
}

// Mixes two kinds of reset. Textures, programs and client arrays are switched off in GL; stencil,
// depth mask, lights, LOD bias, environment colours and buffers are only marked unknown, so the
// next request is sent. Blending and its stack, normalising, materials, matrices and clip planes
// are left as they are.
void WCW_ResetState() {
    WCW_UnbindTextures();
    g.stencilFunction = GLenum(-1);
    g.stencilReference = -1;
    g.stencilMask = GLuint(-1);
    g.stencilFail = g.stencilDepthFail = g.stencilPass = GLenum(-1);
    g.stencilEnabled = -1;
    for (auto& row : g.lightRequested) for (float& v : row) v = kInvalidLight;
    for (auto& row : g.lightSent) for (float& v : row) v = kInvalidLight;
    std::memset(g.color, 0, sizeof g.color);
    g.depthMask = kInvalidDepthMask;
    for (float& b : g.lodBias) b = kWcwInvalidLodBias;
    g.vertexProgram = g.fragmentProgram = kInvalidProgram;
    g.vertexProgramEnabled = -1;
    if (vertexProgramPath()) {
        if (!cgMode()) gl().Disable(GL_VERTEX_PROGRAM_ARB);
        // In Cg mode the flag alone is cleared, with no GL call here.
        g.vertexProgramEnabled = 0;
        // Only a fragment program recorded as on is switched off; an unknown flag stays unknown,
        // so a later enable or disable still goes through.
        if (g.fragmentProgramEnabled == 1) {
            if (rdr_caps.chip & kRdrChipR200) gl().Disable(GL_FRAGMENT_SHADER_ATI);
            else if (!cgMode()) gl().Disable(GL_FRAGMENT_PROGRAM_ARB);
            g.fragmentProgramEnabled = 0;
        }
    }
    WcwFog* fog = wcwCurrentFog();
    fog->enabled = -1;
    fog->glOnOnce = 0;
    fog->savedStart = fog->savedEnd = -1.0f;
    g.lighting = -1;
    for (int slot = 0; slot < kWcwArraySlots; ++slot) {
        // For these slots setArray would make no GL call on such a chip.
        if (genericAttribute(slot) >= 0 && !(rdr_caps.chip & kRdrChipNv1x) && !(rdr_caps.chip & kRdrChipArbVp)) continue;
        // Selecting a client unit the driver does not have would raise an error, so only the flag
        // is cleared.
        if (slot >= kWcwArrayTexCoord0 && slot < kWcwArrayTexCoord0 + 8 && slot - kWcwArrayTexCoord0 >= texUnits()) {
            g.arrayEnabled[slot] = 0;
            continue;
        }
        // The uncached call is used on purpose: the array is switched off in GL even if the flag
        // already says it is off.
        setArray(slot, false);
    }
    invalidatePointers();
    for (auto& c : g.texEnv) for (float& v : c) v = kInvalidTexEnv;
    g.arrayBuffer = g.elementBuffer = kInvalidBuffer;
    g.defaultSun = false;
    wcwClearParamStores();
}

// Takes texture targets, texture names, blending and the selected units from GL itself. Other
// cached state is not read, so this alone does not repair a stale depth mask, program or array
// flag.
void WCW_ReadState() {
    const PlatGlApi& api = gl();
    GLint active = GL_TEXTURE0_ARB, client = GL_TEXTURE0_ARB;
    api.GetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    api.GetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &client);
    const bool rect = (rdr_caps.rdrCapsFlags & kRdrCapsTexRect) != 0;
    for (int unit = 0; unit < texUnits(); ++unit) {
        api.ActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
        GLenum target = 0;
        // Several targets can be enabled on one unit at once. Fixed-function texturing uses them
        // in this order of precedence, cube map first, so the first hit is the one in effect.
        if (api.IsEnabled(GL_TEXTURE_CUBE_MAP_ARB)) target = GL_TEXTURE_CUBE_MAP_ARB;
        else if (rect && api.IsEnabled(GL_TEXTURE_RECTANGLE_ARB)) target = GL_TEXTURE_RECTANGLE_ARB;
        else if (api.IsEnabled(GL_TEXTURE_2D)) target = GL_TEXTURE_2D;
        else if (api.IsEnabled(GL_TEXTURE_1D)) target = GL_TEXTURE_1D;
        g.unitTarget[unit] = target;
        // A unit with no recorded bind has target 0, which has no binding to query; it takes the
        // enabled target, or 2D. A target already recorded is kept, and the name is read for that
        // one even if another target is enabled.
        if (!g.boundTarget[unit]) g.boundTarget[unit] = target ? target : GLenum(GL_TEXTURE_2D);
        GLenum binding = GL_TEXTURE_BINDING_2D;
        switch (g.boundTarget[unit]) {
        case GL_TEXTURE_1D: binding = GL_TEXTURE_BINDING_1D; break;
        case GL_TEXTURE_CUBE_MAP_ARB: binding = GL_TEXTURE_BINDING_CUBE_MAP_ARB; break;
        case GL_TEXTURE_RECTANGLE_ARB: binding = GL_TEXTURE_BINDING_RECTANGLE_ARB; break;
        default: break;
        }
        GLint name = 0;
        api.GetIntegerv(binding, &name);
        g.boundName[unit] = GLuint(name);
    }
    GLint src = GL_ONE, dst = GL_ZERO;
    g.blendEnabled = api.IsEnabled(GL_BLEND) ? 1 : 0;
    api.GetIntegerv(GL_BLEND_SRC, &src);
    api.GetIntegerv(GL_BLEND_DST, &dst);
    g.blendSource = GLenum(src);
    g.blendDestination = GLenum(dst);
    // The loop has moved the active unit, so the selection found at entry is put back before it is
    // recorded.
    api.ActiveTextureARB(GLenum(active));
    api.ClientActiveTextureARB(GLenum(client));
    g.activeUnit = GLenum(active);
    g.clientUnit = GLenum(client);
}

// Reading comes first so that the unbinding compares with what GL really holds; a stale record of
// name 0 would make it skip a texture that is still bound. rtCreateContext calls this after making
// a new context current.
void WCW_Resync() {
    WCW_ReadState();
    WCW_UnbindTextures();
    g.vertexProgram = g.fragmentProgram = kInvalidProgram;
    wcwClearParamStores();
}

// Called by rtMakeCurrent once a context is current. The units are first put on the default
// texture, then WCW_ResetState unbinds them and clears the rest.
void wcwResyncTextureState() {
    WCW_ReadState();
    const GLuint white = rtState().defaultTexture;
    WCW_BindTexture(1, white, GL_TEXTURE_2D);
    WCW_BindTexture(0, white, GL_TEXTURE_2D);
    WCW_ReadState();
    WCW_ResetState();
    // These must follow WCW_ResetState, which marks both programs unknown. Before it, a record
    // already at 0 would make the bind return without telling GL.
    WCW_BindVertexProgram(0);
    WCW_BindFragmentProgram(0);
    WCW_DisableVertexProgram();
    WCW_DisableFragmentProgram();
}

// ---- Blending

void WCW_EnableBlend() {
    setBlendEnabled(1);
}

void WCW_DisableBlend() {
    setBlendEnabled(0);
}

// Takes the destination first, the reverse of glBlendFunc. One and zero mean plain replacement, so
// blending is switched off and the factors are neither sent nor recorded; the record thus still
// describes GL. Going from source-alpha blending to replacement and back costs one disable and one
// enable, with no second glBlendFunc.
void WCW_BlendFunc(GLenum destination, GLenum source) {
    if (source == GL_ONE && destination == GL_ZERO) {
        setBlendEnabled(0);
        return;
    }
    if (g.blendSource != source || g.blendDestination != destination) {
        gl().BlendFunc(source, destination);
        g.blendSource = source;
        g.blendDestination = destination;
    }
    setBlendEnabled(1);
}

// Works even while the blend stack is locked, and drops whatever was pushed above the base.
void WCW_SetBlendBase(GLenum destination, GLenum source) {
    WCW_BlendFunc(destination, source);
    g.blendStack[0] = {source, destination};
    g.blendTop = 0;
}

// When locked or full, neither the stack nor the blending in GL changes.
void WCW_PushBlendFunc(GLenum destination, GLenum source) {
    if (g.blendLock || g.blendTop + 1 >= kBlendStack) return;
    WCW_BlendFunc(destination, source);
    g.blendStack[++g.blendTop] = {source, destination};
}

// Needs no GL call, as the same pair stays in force. The caller can then change blending with
// WCW_BlendFunc and return to the saved pair with one pop after another push, or re-apply the pair
// below by popping.
void WCW_DupBlendFunc() {
    if (g.blendLock || g.blendTop + 1 >= kBlendStack) return;
    g.blendStack[g.blendTop + 1] = g.blendStack[g.blendTop];
    ++g.blendTop;
}

// The base entry is never removed. The pair below is sent through WCW_BlendFunc, which also
// switches blending off again if that pair is one and zero.
void WCW_PopBlendFunc() {
    if (g.blendLock || g.blendTop < 1) return;
    --g.blendTop;
    WCW_BlendFunc(g.blendStack[g.blendTop].destination, g.blendStack[g.blendTop].source);
}

// A plain value, not a counter: one call with 0 unlocks however many times it was locked.
void WCW_LockBlendFunc(int lock) {
    g.blendLock = lock;
}

int wcwBlendLocked() {
    return g.blendLock;
}

const GLubyte* wcwColor() {
    return g.color;
}

// ---- Depth, stencil, colour, lighting

void WCW_DepthMask(GLboolean flag) {
    // The marker 255 is neither GL_TRUE nor GL_FALSE, so the first request after a reset is sent.
    if (g.depthMask == flag) return;
    gl().DepthMask(flag);
    g.depthMask = flag;
}

void WCW_EnableStencil() {
    gl().Enable(GL_STENCIL_TEST);
    g.stencilEnabled = 1;
}

void WCW_DisableStencil() {
    gl().Disable(GL_STENCIL_TEST);
    g.stencilEnabled = 0;
}

// The stencil setters send every request and only record it; the recorded values are not used to
// skip calls.
void WCW_StencilFunc(GLenum function, GLint reference, GLuint mask) {
    gl().StencilFunc(function, reference, mask);
    g.stencilFunction = function;
    g.stencilReference = reference;
    g.stencilMask = mask;
}

void WCW_StencilOp(GLenum fail, GLenum depthFail, GLenum pass) {
    gl().StencilOp(fail, depthFail, pass);
    g.stencilFail = fail;
    g.stencilDepthFail = depthFail;
    g.stencilPass = pass;
}

void WCW_Color4ub(GLubyte r, GLubyte gr, GLubyte b, GLubyte a) {
    if (g.color[0] == r && g.color[1] == gr && g.color[2] == b && g.color[3] == a) return;
    WCW_Color4ubForce(r, gr, b, a);
}

// Sends without comparing, for when GL's current colour may differ from the record, for example
// after a draw with a colour array, which leaves the current colour undefined.
void WCW_Color4ubForce(GLubyte r, GLubyte gr, GLubyte b, GLubyte a) {
    gl().Color4ub(r, gr, b, a);
    g.color[0] = r;
    g.color[1] = gr;
    g.color[2] = b;
    g.color[3] = a;
}

void WCW_SetLighting(int flag) {
    // Reduced to 0 or 1 because the value is compared with the recorded flag, so 2 after 1 must
    // count as no change.
    flag = flag ? 1 : 0;
    if (g.lightingLock) {
        g.lightingRequested = flag;
        return;
    }
    setLightingGl(flag);
}

void WCW_LockLighting() {
    if (g.lightingLock) return;
    // The present state becomes the pending request, so an unlock with no request in between
    // restores it. An unknown state counts as off.
    g.lightingRequested = g.lighting > 0 ? 1 : 0;
    // Must reach GL before the lock is set down as taken; a second lock returns above, so the
    // saved request is not overwritten with "off".
    setLightingGl(0);
    g.lightingLock = -1;
}

void WCW_UnlockLighting() {
    if (!g.lightingLock) return;
    // Locks do not nest: one unlock ends them. Lock, WCW_SetLighting(1), unlock leaves lighting
    // on, though it was off in between.
    g.lightingLock = 0;
    setLightingGl(g.lightingRequested);
}

void WCW_SetNormalize(int flag) {
    flag = flag ? 1 : 0;
    if (g.normalize == flag) return;
    if (flag) gl().Enable(GL_NORMALIZE);
    else gl().Disable(GL_NORMALIZE);
    g.normalize = flag;
}

void WCW_EnableColorMaterial() {
    gl().Enable(GL_COLOR_MATERIAL);
}

void WCW_DisableColorMaterial() {
    gl().Disable(GL_COLOR_MATERIAL);
}

// ---- Texture units

void WCW_ActiveTexture(int unit) {
    // No range check here; callers such as WCW_BindTexture check the unit first.
    GLenum want = GLenum(GL_TEXTURE0_ARB + unit);
    if (g.activeUnit == want) return;
    gl().ActiveTextureARB(want);
    g.activeUnit = want;
}

void WCW_ClientActiveTexture(int unit) {
    // GL selects the client unit separately from the active unit: this one governs texture
    // coordinate arrays, the other binds, environment and matrices.
    GLenum want = GLenum(GL_TEXTURE0_ARB + unit);
    if (g.clientUnit == want) return;
    gl().ClientActiveTextureARB(want);
    g.clientUnit = want;
}

void WCW_BindTexture(int unit, GLuint name, GLenum target) {
    if (unit < 0 || unit >= kWcwTexUnits) return;
    // A skipped bind does not select the unit either. Code that needs the unit active afterwards
    // must call WCW_ActiveTexture itself.
    if (g.boundName[unit] == name && g.boundTarget[unit] == target) return;
    WCW_ActiveTexture(unit);
    gl().BindTexture(target, name);
    g.boundName[unit] = name;
    g.boundTarget[unit] = target;
}

void WCW_BindTextureIfUnit(int unit, GLenum target, GLuint name) {
    // Tests the driver's unit count, where WCW_BindTexture tests only the size of the cache. The
    // order of target and name also differs between the two.
    if (unit >= rdr_caps.numTexUnits) return;
    WCW_BindTexture(unit, name, target);
}

void WCW_BindDefaultTextures() {
    const GLuint white = rtState().defaultTexture;
    WCW_BindTexture(0, white, GL_TEXTURE_2D);
    WCW_BindTexture(1, white, GL_TEXTURE_2D);
    constexpr uint32_t kBumpMaps = 0x400;
    // The chip is compared for equality, not by bit, so a chip with further flags gets unit 2
    // bound only through the feature bit.
    if (rdr_caps.chip == kRdrChipTexEnvCombine || (rtState().featuresEnabled & kBumpMaps))
        WCW_BindTexture(2, white, GL_TEXTURE_2D);
}

void WCW_EnableTexTarget(int unit, GLenum target) {
    if (unit < 0 || unit >= rdr_caps.numTexUnits || unit >= kWcwTexUnits) return;
    if (g.unitTarget[unit] == target) return;
    WCW_ActiveTexture(unit);
    // The old target has to go first: a cube map left enabled would take precedence over a 2D
    // target enabled after it.
    if (g.unitTarget[unit]) gl().Disable(g.unitTarget[unit]);
    gl().Enable(target);
    g.unitTarget[unit] = target;
}

void WCW_DisableTexTarget(int unit) {
    if (unit < 0 || unit >= rdr_caps.numTexUnits || unit >= kWcwTexUnits) return;
    if (!g.unitTarget[unit]) return;
    WCW_ActiveTexture(unit);
    gl().Disable(g.unitTarget[unit]);
    g.unitTarget[unit] = 0;
}

void WCW_DisableAllTexTargets() {
    for (int unit = 0; unit < kWcwTexUnits; ++unit) WCW_DisableTexTarget(unit);
}

// ---- Client arrays and buffers

void WCW_EnableArray(int slot) {
    setArray(slot, true);
}

void WCW_DisableArray(int slot) {
    setArray(slot, false);
}

void WCW_EnableArrayCached(int slot) {
    // Trusts the recorded flag. After arrays were toggled by direct GL calls, WCW_EnableArray is
    // the one that is sure to reach GL.
    if (slot >= 0 && slot < kWcwArraySlots && !g.arrayEnabled[slot]) setArray(slot, true);
}

void WCW_DisableArrayCached(int slot) {
    if (slot >= 0 && slot < kWcwArraySlots && g.arrayEnabled[slot]) setArray(slot, false);
}

// Pointers into client memory are always re-specified: only a bound buffer makes them offsets
// that stay valid.
void WCW_VertexPointer(const void* pointer, int components, int stride) {
    // Only the pointer is compared, so within one buffer a given offset must keep its component
    // count and stride. Offset 0 set twice is sent once; after WCW_BindBuffer changes the array
    // buffer it is sent again.
    if (pointer == g.vertexPointer && g.arrayBuffer != kInvalidBuffer && g.arrayBuffer != 0) return;
    gl().VertexPointer(components, GL_FLOAT, stride, pointer);
    g.vertexPointer = pointer;
}

void WCW_NormalPointer(const void* pointer, int stride) {
    if (pointer == g.normalPointer && g.arrayBuffer != kInvalidBuffer && g.arrayBuffer != 0) return;
    gl().NormalPointer(GL_FLOAT, stride, pointer);
    g.normalPointer = pointer;
}

void WCW_TexCoordPointer(const void* pointer, int unit, int stride) {
    if (unit < 0 || unit >= kWcwTexUnits) return;
    if (pointer == g.texCoordPointer[unit] && g.arrayBuffer != kInvalidBuffer && g.arrayBuffer != 0) return;
    // glTexCoordPointer applies to the selected client unit, so the selection must come first.
    WCW_ClientActiveTexture(unit);
    gl().TexCoordPointer(2, GL_FLOAT, stride, pointer);
    g.texCoordPointer[unit] = pointer;
}

void WCW_BindBuffer(GLuint name, GLenum target) {
    if (rdr_caps.rdrCapsFlags & kRdrCapsVbo) {
        g.buffersUsed = true;
        if (target == GL_ELEMENT_ARRAY_BUFFER_ARB) {
            if (name == g.elementBuffer) return;
            g.elementBuffer = name;
        } else if (target == GL_ARRAY_BUFFER_ARB) {
            if (name == g.arrayBuffer) return;
            g.arrayBuffer = name;
            // The element buffer needs no such step, because the index offset is passed with the
            // draw call and not kept as an array pointer.
            invalidatePointers();
        }
        gl().BindBufferARB(target, name);
    } else if (g.buffersUsed && g.elementBuffer == kInvalidBuffer) {
        // Reached when buffers were used but the capability is now off and the element binding is
        // unknown. Both targets are unbound so that pointers mean client memory again; recording 0
        // keeps this from repeating on the next call.
        g.elementBuffer = 0;
        gl().BindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        gl().BindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
}

// Fills the buffer bound to the target at this moment, so WCW_BindBuffer must come first.
void WCW_BufferData(GLsizeiptr size, GLenum target, const void* data, const char* module) {
    // No translation layer here: static buffers always.
    gl().BufferDataARB(target, size, data, GL_STATIC_DRAW_ARB);
    if (memMonitorIsActive() && module)
        memMonitorUpdateStats(memMonitorFindModule(module, true), kMemMonitorAlloc, int64_t(size));
}

void WCW_DeleteBuffer(GLenum target, GLuint* name, const char* module) {
    if (!name || !*name) return;
    // The size can be queried only from a bound buffer, and it is needed for the statistics before
    // the buffer is deleted.
    WCW_BindBuffer(*name, target);
    GLint size = 0;
    gl().GetBufferParameterivARB(target, GL_BUFFER_SIZE_ARB, &size);
    if (memMonitorIsActive() && module) {
        memMonitorUpdateStats(memMonitorFindModule(module, true), kMemMonitorFree, int64_t(size));
        wcwVideoMemoryFreed(size);
    }
    gl().DeleteBuffersARB(1, name);
    // Deleting a bound buffer resets its binding in GL, and GL may hand out the same name again.
    // With both records unknown, a bind of a reused name is not skipped.
    g.arrayBuffer = g.elementBuffer = kInvalidBuffer;
    invalidatePointers();
}

void rtFreeBufferCmd(void* payload) {
    // The payload is the address of the buffer name followed directly by the module's
    // zero-terminated text. The name is read through that address when the command runs, so it
    // must still exist then.
    GLuint* name = nullptr;
    std::memcpy(&name, payload, sizeof name);
    const char* module = static_cast<const char*>(payload) + sizeof name;
    WCW_DeleteBuffer(GL_ARRAY_BUFFER_ARB, name, module);
}

// ---- Texture LOD bias and environment colours

void WCW_TexLodBias(int unit, float bias) {
    if (unit < 0 || unit >= kWcwTexUnits) return;
    float value = bias;
    // A bias above -8 gets the user's setting added, cut to a whole number, and is held at 0 or
    // below: bias -1 with setting 2 gives 1, sent as 0. A bias of -8 or less goes out unchanged.
    // The cache holds the adjusted value, so a changed setting takes effect at the next call with
    // the same bias.
    if (bias > -8.0f) {
        value = bias + float(int(*rtSettings().texLodBias));
        if (value > 0.0f) value = 0.0f;
    }
    if (g.lodBias[unit] == value) return;
    WCW_ActiveTexture(unit);
    gl().TexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, value);
    g.lodBias[unit] = value;
}

void WCW_ForgetTexEnvColor(int unit) {
    if (unit < 0 || unit >= 8) return;
    for (float& v : g.texEnv[unit]) v = kInvalidTexEnv;
}

const float* wcwTexEnvColor(int unit) {
    // A unit out of range gets the row of unit 0, so the result is never null.
    return g.texEnv[unit < 0 || unit >= 8 ? 0 : unit];
}

namespace {

// The Cg set reads the constants of units 0 and 1 by name, as the rows of the material colours.
// A multi-texture material may have loaded its own colours into those rows since, so the row's
// value is compared as well as the cache.
void cgConstColor(int unit, const float color[4], bool cached) {
    if (unit > 1 || !(rdr_caps.chip & kRdrChipArbFp)) return;
    if (!VTR_HOOK_INSTALLED(rtHooks(), shaderMode) || rtHooks().shaderMode() == 0) return;
    // Looked up once, at the first call that gets this far, and kept for the rest of the process.
    static const ShaderParam* const rows[2] = {wcwFindParam("g_ConstColor0FP"), wcwFindParam("g_ConstColor1FP")};
    const ShaderParam* row = rows[unit];
    if (cached && std::memcmp(wcwParamStorage(row), color, 4 * sizeof(float)) == 0) return;
    WCW_SetProgramParam(color, 1, row);
}

}  // namespace

void WCW_TexEnvColor(int unit, const float color[4]) {
    if (unit < 0 || unit >= 8) return;
    const bool cached = std::memcmp(g.texEnv[unit], color, sizeof g.texEnv[unit]) == 0;
    // Has to run before the early return, because the Cg rows can be out of date even when the
    // cached colour matches.
    cgConstColor(unit, color, cached);
    if (cached) return;
    std::memcpy(g.texEnv[unit], color, sizeof g.texEnv[unit]);
    const uint32_t chip = rdr_caps.chip;
    if (chip & kRdrChipArbFp) {
        // Each unit's constant colour is an environment register of the fragment program.
        gl().ProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(kWcwTexEnvFirstRegister + unit), color);
    } else if (chip & kRdrChipNv1x) {
        // There are two combiner constants, so even units share the first and odd units the
        // second.
        gl().CombinerParameterfvNV(GLenum(GL_CONSTANT_COLOR0_NV + (unit & 1)), color);
    } else if (chip & kRdrChipR200) {
        // The shaders have eight constants.
        if (kWcwTexEnvFirstAtiConstant + unit < 8)
            gl().SetFragmentShaderConstantATI(GLuint(GL_CON_0_ATI + kWcwTexEnvFirstAtiConstant + unit), color);
    } else if (unit == 0) {
        // Without any of these program or combiner paths only the colour of unit 0 is sent; other
        // units' colours are just recorded.
        WCW_ActiveTexture(0);
        gl().TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
    }
    // Set for a changed colour even where the chip's path made no GL call.
    g.texEnvChanged = true;
}

bool wcwTakeTexEnvChanged() {
    // Reading clears the flag, so a change is reported to one caller only.
    bool changed = g.texEnvChanged;
    g.texEnvChanged = false;
    return changed;
}

// ---- Lights and materials

void WCW_Lightfv(GLenum parameter, const float values[4]) {
    const int row = lightRow(parameter);
    // Compared with the unscaled request: the sent values can be four times as large and would not
    // match a repeated call.
    if (std::memcmp(g.lightRequested[row], values, sizeof g.lightRequested[row]) == 0) return;
    std::memcpy(g.lightRequested[row], values, sizeof g.lightRequested[row]);
    // With chip 0, a colour of (0.5, 0.5, 0.5, 1) is sent as (2, 2, 2, 1); the fourth component is
    // not scaled.
    float sent[4] = {values[0], values[1], values[2], values[3]};
    // Pure fixed function lights four times as bright as the programs do.
    if (rdr_caps.chip == 0) for (int i = 0; i < 3; ++i) sent[i] *= 4.0f;
    gl().Lightfv(GL_LIGHT0, parameter, sent);
    std::memcpy(g.lightSent[row], sent, sizeof sent);
}

// GL transforms a light position by the model-view matrix current at the call. The view is
// therefore loaded inside a push and pop, which leaves both GL's matrix and the stored one
// untouched. A null view means the direction is already in view space.
void WCW_SetSunLight(const float direction[4], const float* view34) {
    float m[16];
    if (view34) wcwMat4ToGl(view34, m);
    else std::memcpy(m, kIdentity, sizeof m);
    const float opposite[4] = {-direction[0], -direction[1], -direction[2], direction[3]};
    gl().MatrixMode(GL_MODELVIEW);
    gl().PushMatrix();
    gl().LoadMatrixf(m);
    gl().Lightfv(GL_LIGHT0, GL_POSITION, direction);
    gl().Lightfv(GL_LIGHT1, GL_POSITION, opposite);
    gl().PopMatrix();
    for (int light = 0; light < 2; ++light) {
        const float* d = light == 0 ? direction : opposite;
        // Repeats GL's transformation on the CPU so that the view-space position is also available
        // here.
        if (view34) {
            // Directions (w 0) only rotate; points move too.
            for (int r = 0; r < 3; ++r)
                g.sunPosition[light][r] = m[r] * d[0] + m[4 + r] * d[1] + m[8 + r] * d[2] + m[12 + r] * d[3];
            g.sunPosition[light][3] = d[3];
        } else {
            std::memcpy(g.sunPosition[light], d, sizeof g.sunPosition[light]);
        }
    }
    g.defaultSun = false;
}

void WCW_ResetSunLight() {
    if (g.defaultSun) return;
    const float sun[4] = {kWcwDefaultSun[0], kWcwDefaultSun[1], kWcwDefaultSun[2], 0.0f};
    WCW_SetSunLight(sun, nullptr);
    // Must come after WCW_SetSunLight, which clears the flag. Later resets then return early until
    // another sun is set.
    g.defaultSun = true;
}

void WCW_Materialfv(GLenum parameter, const float values[4]) {
    if (parameter == GL_SHININESS) {
        // For the shininess only values[0] is read. GL receives it cut to a whole number, while
        // the record keeps the fraction: 20.7 is sent as 20.
        gl().Materiali(GL_FRONT, GL_SHININESS, GLint(values[0]));
        g.shininess = values[0];
        return;
    }
    gl().Materialfv(GL_FRONT, parameter, values);
    std::memcpy(g.material[materialRow(parameter)], values, sizeof g.material[0]);
}

// ---- Matrices

void WCW_LoadModelView(const float m[16]) {
    // The store and GL are written together; WCW_SetClipPlanes later takes the view from the store
    // without asking GL.
    std::memcpy(wcwMatrixStore(kWcwModelView), m, 16 * sizeof(float));
    loadMatrix(GL_MODELVIEW, m);
}

void WCW_LoadModelViewIdentity() {
    WCW_LoadModelView(kIdentity);
}

void WCW_ReadModelView() {
    // Brings the store up to date after the matrix was changed by direct GL calls.
    gl().MatrixMode(GL_MODELVIEW);
    gl().GetFloatv(GL_MODELVIEW_MATRIX, wcwMatrixStore(kWcwModelView));
}

void wcwMatrix34To44(const float m[12], float full[16]) {
    // Reads the 3x3 part row by row, so m[1] lands in full[4]. wcwMat4ToGl puts the same element
    // in full[1]: the two give transposed rotations and are not interchangeable. The translation,
    // m[9] to m[11], goes to full[12] to full[14] in both.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) full[c * 4 + r] = m[r * 3 + c];
    full[3] = full[7] = full[11] = 0.0f;
    for (int r = 0; r < 3; ++r) full[12 + r] = m[9 + r];
    full[15] = 1.0f;
}

void wcwMat4ToGl(const float m[12], float full[16]) {
    // Row i is where axis i goes: it becomes GL's column i.
    for (int axis = 0; axis < 4; ++axis) {
        for (int k = 0; k < 3; ++k) full[axis * 4 + k] = m[axis * 3 + k];
        full[axis * 4 + 3] = axis == 3 ? 1.0f : 0.0f;
    }
}

void WCW_LoadModelView34(const float m[12]) {
    float full[16];
    wcwMat4ToGl(m, full);
    WCW_LoadModelView(full);
}

void WCW_LoadProjection(const float m[16]) {
    std::memcpy(wcwMatrixStore(kWcwProjection), m, 16 * sizeof(float));
    loadMatrix(GL_PROJECTION, m);
}

void WCW_LoadProjectionIdentity() {
    WCW_LoadProjection(kIdentity);
}

void WCW_ReadProjection() {
    gl().MatrixMode(GL_PROJECTION);
    gl().GetFloatv(GL_PROJECTION_MATRIX, wcwMatrixStore(kWcwProjection));
}

void WCW_LoadTextureMatrix(const float m[16], int unit) {
    if (unit < 0 || unit >= kWcwTexUnits) return;
    std::memcpy(wcwMatrixStore(kWcwTexture0 + unit), m, 16 * sizeof(float));
    // GL keeps a texture matrix for each unit and loads into the active one's.
    WCW_ActiveTexture(unit);
    loadMatrix(GL_TEXTURE, m);
}

void WCW_LoadTextureMatrixIdentity(int unit) {
    WCW_LoadTextureMatrix(kIdentity, unit);
}

void WCW_ScaleTextureMatrix(float x, float y, float z, int unit) {
    if (unit < 0 || unit >= kWcwTexUnits) return;
    float m[16];
    std::memcpy(m, wcwMatrixStore(kWcwTexture0 + unit), sizeof m);
    const float s[3] = {x, y, z};
    // Scales whole rows, translation included, so the scale acts after the existing
    // transformation: an offset of 0.5 with x = 2 becomes 1.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) m[c * 4 + r] *= s[r];
    WCW_LoadTextureMatrix(m, unit);
}

void WCW_TranslateTextureMatrix(float x, float y, float z, int unit) {
    if (unit < 0 || unit >= kWcwTexUnits) return;
    float m[16];
    std::memcpy(m, wcwMatrixStore(kWcwTexture0 + unit), sizeof m);
    // Acts after the existing transformation. Scaling by 2 and then moving by 0.5 gives 2u + 0.5;
    // the other order gives 2u + 1.
    m[12] += x;
    m[13] += y;
    m[14] += z;
    WCW_LoadTextureMatrix(m, unit);
}

void WCW_LoadColorMatrix(const float m[16]) {
    std::memcpy(wcwMatrixStore(kWcwColor), m, 16 * sizeof(float));
    loadMatrix(GL_COLOR, m);
    // Later code may issue matrix calls that expect model-view mode, so the colour mode is not
    // left selected.
    gl().MatrixMode(GL_MODELVIEW);
}

void WCW_LoadColorMatrixIdentity() {
    // The store is updated even when GL has no colour matrix to load.
    std::memcpy(wcwMatrixStore(kWcwColor), kIdentity, sizeof kIdentity);
    // The colour matrix exists only with the imaging subset.
    if (gl().extensionSupported && gl().extensionSupported("GL_ARB_imaging")) {
        loadMatrix(GL_COLOR, kIdentity);
        gl().MatrixMode(GL_MODELVIEW);
    }
}

const float* wcwModelView() {
    return wcwMatrixStore(kWcwModelView);
}

const float* wcwProjection() {
    return wcwMatrixStore(kWcwProjection);
}

const float* wcwTextureMatrix(int unit) {
    return wcwMatrixStore(kWcwTexture0 + unit);
}

// ---- Clip planes

void WCW_SetClipPlanes(int count, const float (*planes)[4]) {
    // Moves the planes into view space with the stored model-view matrix, so that must hold the
    // view before this is called.
    if (count < 0) count = 0;
    if (count > kWcwMaxClipPlanes) count = kWcwMaxClipPlanes;
    const PlatGlApi& api = gl();
    if (count > 0) {
        const float* view = wcwModelView();
        api.MatrixMode(GL_MODELVIEW);
        api.PushMatrix();
        // GL transforms a plane by the inverse of the current model-view matrix. With the identity
        // loaded, the view-space planes are taken as they are.
        api.LoadIdentity();
        for (int i = 0; i < count; ++i) {
            const double n[3] = {planes[i][0], planes[i][1], planes[i][2]};
            const double d = planes[i][3];
            double rn[3], point[3], tp[3];
            rotateVector(view, n, rn);
            // A point on the plane, provided the normal has length 1. Normal (0, 1, 0) with d = -5
            // gives (0, 5, 0); a view that moves y by -2 makes it (0, 3, 0), and the new constant
            // is -3.
            for (int k = 0; k < 3; ++k) point[k] = -d * n[k];
            transformPoint(view, point, tp);
            double* out = g.clipPlanes[i];
            out[0] = rn[0];
            out[1] = rn[1];
            out[2] = rn[2];
            out[3] = -(rn[0] * tp[0] + rn[1] * tp[1] + rn[2] * tp[2]);
            api.ClipPlane(GLenum(GL_CLIP_PLANE0 + i), out);
            api.Enable(GLenum(GL_CLIP_PLANE0 + i));
        }
        api.PopMatrix();
    }
    static const double kZeroPlane[4] = {0, 0, 0, 0};
    // Switches off what the last call enabled beyond the new count: going from three planes to one
    // clears planes 1 and 2.
    for (int i = count; i < g.clipCount; ++i) {
        std::memset(g.clipPlanes[i], 0, sizeof g.clipPlanes[i]);
        api.ClipPlane(GLenum(GL_CLIP_PLANE0 + i), kZeroPlane);
        api.Disable(GLenum(GL_CLIP_PLANE0 + i));
    }
    g.clipCount = count;
    // The oblique matrix is built only in a reflection pass with at least one plane and no NV clip
    // planes; otherwise wcwObliqueProjection() keeps its earlier content.
    if ((rdr_caps.rdrCapsFlags & kRdrCapsNvClipPlanes) || count == 0 || rtState().passType != kRtPassReflection) return;
    buildOblique(g.clipPlanes[0]);
    if (rtState().projectionClipMode == 2) {
        WCW_LoadProjection(g.obliqueProjection);
        // WCW_LoadProjection leaves projection mode selected. In clip modes other than 2 the
        // matrix is computed but not loaded.
        api.MatrixMode(GL_MODELVIEW);
    }
}

int wcwClipPlaneCount() {
    return g.clipCount;
}

const double* wcwClipPlane(int index) {
    // The index is not checked; it must be within 0 and kWcwMaxClipPlanes - 1.
    return g.clipPlanes[index];
}

const float* wcwObliqueProjection() {
    return g.obliqueProjection;
}

// ---- Programs

void WCW_EnableVertexProgram() {
    // In Cg mode enabling binds the recorded program, and a bind while disabled is only recorded.
    // Bind and enable therefore work in either order.
    if (!vertexProgramPath() || g.vertexProgramEnabled == 1) return;
    if (!cgMode()) gl().Enable(GL_VERTEX_PROGRAM_ARB);
    else if (g.vertexProgram != kInvalidProgram) cgBindSlot(kShaderKindVertex, int(g.vertexProgram));
    g.vertexProgramEnabled = 1;
}

void WCW_DisableVertexProgram() {
    if (!vertexProgramPath() || g.vertexProgramEnabled == 0) return;
    if (!cgMode()) gl().Disable(GL_VERTEX_PROGRAM_ARB);
    else cgSetWantedProfile(kShaderKindVertex, 0);
    g.vertexProgramEnabled = 0;
}

void WCW_BindVertexProgram(GLuint program) {
    // An unknown program differs from any real name, so after a reset even program 0 is passed on.
    if (!vertexProgramPath() || g.vertexProgram == program) return;
    if (!cgMode()) gl().BindProgramARB(GL_VERTEX_PROGRAM_ARB, program);
    else if (g.vertexProgramEnabled == 1) cgBindSlot(kShaderKindVertex, int(program));
    g.vertexProgram = program;
}

void WCW_EnableFragmentProgram() {
    if (g.fragmentProgramEnabled == 1) return;
    if (fragmentProgramPath()) {
        if (!cgMode()) gl().Enable(GL_FRAGMENT_PROGRAM_ARB);
        else if (g.fragmentProgram != kInvalidProgram) cgBindSlot(kShaderKindFragment, int(g.fragmentProgram));
    } else if (rdr_caps.chip & kRdrChipR200) {
        gl().Enable(GL_FRAGMENT_SHADER_ATI);
    } else {
        // With no fragment path the flag is left alone, since nothing was enabled.
        return;
    }
    g.fragmentProgramEnabled = 1;
}

void WCW_DisableFragmentProgram() {
    if (g.fragmentProgramEnabled == 0) return;
    if (fragmentProgramPath()) {
        if (!cgMode()) gl().Disable(GL_FRAGMENT_PROGRAM_ARB);
        else cgSetWantedProfile(kShaderKindFragment, 0);
    } else if (rdr_caps.chip & kRdrChipR200) {
        gl().Disable(GL_FRAGMENT_SHADER_ATI);
    } else {
        return;
    }
    g.fragmentProgramEnabled = 0;
}

// On chips with neither ARB fragment programs nor NV1x, the R200 among them unless it has such a
// path, nothing is bound and the program is not recorded.
void WCW_BindFragmentProgram(GLuint program) {
    if (g.fragmentProgram == program) return;
    if (fragmentProgramPath()) {
        if (!cgMode()) gl().BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
        else if (g.fragmentProgramEnabled == 1) cgBindSlot(kShaderKindFragment, int(program));
    } else if (rdr_caps.chip & kRdrChipNv1x) {
        gl().BindProgramNV(GL_FRAGMENT_PROGRAM_NV, program);
    } else {
        return;
    }
    g.fragmentProgram = program;
}

// ---- Errors

const char* wcwErrorName(GLenum code) {
    switch (code) {
    case 0: return "GL_NO_ERROR";
    case 0x500: return "GL_INVALID_ENUM";
    case 0x501: return "GL_INVALID_VALUE";
    case 0x502: return "GL_INVALID_OPERATION";
    case 0x503: return "GL_STACK_OVERFLOW";
    case 0x504: return "GL_STACK_UNDERFLOW";
    case 0x505: return "GL_OUT_OF_MEMORY";
    case 0x8CD5: return "GL_FRAMEBUFFER_COMPLETE_EXT";
    case 0x8CD6: return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT";
    case 0x8CD7: return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT";
    case 0x8CD9: return "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT";
    case 0x8CDA: return "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT";
    case 0x8CDB: return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT";
    case 0x8CDC: return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT";
    case 0x8CDD: return "GL_FRAMEBUFFER_UNSUPPORTED_EXT";
    case 0x506: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return "Unknown";
    }
}

void WCW_CheckErrors(const char* file, int line) {
    const PlatGlApi& api = gl();
    // Asking for an error without a current context is not valid, so the check is left out; a
    // pending Cg error then waits for a later call.
    if (!api.contextCurrent || !api.contextCurrent() || !api.GetError) return;
    char text[1000];
    if (GLenum code = api.GetError()) {
        std::snprintf(text, sizeof text, "GL! %s:%d (0x%x) %s", file, line, code, wcwErrorName(code));
        errorTrackCallSite(file, line);
        // The text is passed as an argument, not as the format, so a percent sign in an error
        // message is printed as it is.
        errorPrintf("%s", text);
    }
    if (g.cgError) {
        std::snprintf(text, sizeof text, "CG! %s:%d (0x%x) %s", file, line, unsigned(g.cgError), g.cgErrorText);
        errorTrackCallSite(file, line);
        errorPrintf("%s", text);
        // Cleared once printed, so a Cg error is reported a single time.
        g.cgError = 0;
    }
}

GLenum WCW_GetError() {
    // Reading an error also removes it from GL, so WCW_CheckErrors will not report it afterwards.
    return gl().GetError ? gl().GetError() : 0;
}

void wcwSetCgError(int code, const char* text) {
    // Holds one error: a second before the next check replaces the first. The text is copied, cut
    // to 255 characters, and null becomes an empty text.
    g.cgError = code;
    std::snprintf(g.cgErrorText, sizeof g.cgErrorText, "%s", text ? text : "");
}

void wcwResetAll() {
    // Only the records change; GL is not called. The fog state is kept outside g and needs its own
    // reset.
    g = Cache{};
    wcwFogReset();
}

namespace {
int64_t g_videoMemory = 0;
}  // namespace

void wcwVideoMemoryFreed(int64_t bytes) {
    g_videoMemory -= bytes;
}
