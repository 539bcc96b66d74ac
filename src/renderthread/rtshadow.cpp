// The render thread's half of cascaded shadow maps. One GPU: every cascade's atlas is its first
// depth texture.
#include "renderthread/rtshadow.h"

#include "platform/media/glapi.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcasters.h"
#include "renderthread/rtlighting.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtshadersets.h"
#include "renderthread/rtvbo.h"
#include "renderthread/rttweak.h"
#include "renderthread/wcw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Units count from 0, so the view binding asks for at least 12 texture units before it uses this
// one.
constexpr int kShadowUnit = 11;

// One setting a scene may override. The pointer is untyped because slots hold either an int or a
// float; both are 4 bytes and are moved as raw bytes.
struct OverrideEntry {
    void* variable;
    int32_t saved;  // the default's 4 bytes
};

// What the shadow commands share between calls. The set-state command fills the maps, the view
// binding fills the last two fields, and the ambient-only and restore calls read those back.
struct RtShadowState {
    ShadowMapSet maps{};
    GLuint noShadowTexture = 0;
    bool overridesRegistered = false;
    // Slot order follows the scene's consecutive 4-byte fields. A slot's pointer is null until
    // registration, and snapshot, restore and apply skip such a slot.
    OverrideEntry overrides[kShadowOverrideCount] = {};
    int32_t sceneMapsOff = 0;
    float ambientOnly = 0;  // the night-blended clamp of ambient-only objects
    float params[4] = {};   // the last g_ShadowParamsFP uploaded with shadows on
};

RtShadowState& st() {
    static RtShadowState s;
    return s;
}

const PlatGlApi& gl() {
    return platGl();
}

// In shader mode 0 the view commands and the parameter swaps return without touching any program
// parameter.
bool effectLayerActive() {
    return rtShaderMode() != 0;
}

// The count is in vectors of four floats, so a matrix passes 4. A name without a row in the
// parameter table is skipped silently.
void setParam(const char* name, const float* values, int count) {
    if (const ShaderParam* row = wcwFindParam(name)) WCW_SetProgramParam(values, count, row);
}

// Moves a clamp toward 1 as b goes from 0 to 1, which weakens the shadow at night. With v = 0.85,
// b = 1 and a reduction of 0.5 the result is 0.85 + 0.15 * 0.5 = 0.925; with b = 0 it is v
// unchanged.
float nightBlend(float v, float b) {
    return v * (1 - b) + b * (v + (1 - v) * shadowMapTweaks().nightReduction);
}

// Shadow mode, shader choice, cascade count and map size are not set here, so a reset from the
// menu leaves them as they are.
void installDefaults() {
    ShadowMapTweaks& t = shadowMapTweaks();
    t.pcfOnFetch = 1;
    t.culling = 0;
    t.slopeBias = 8.0f;
    t.constantBias = 1.0f;
    t.ambientClamp = 0.85f;
    t.diffuseClamp = 0.15f;
    t.specularClamp = 0.25f;
    t.vertexLitClamp = 0.65f;
    t.rolloffClamp = 0.75f;
    t.ambientOnlyClamp = 0.35f;
    t.nightReduction = 0.5f;
    t.debugAlpha = 0.1f;
    t.showSplitStrength = 0;
    t.pcfShader = 3;
    t.debugScale = 100.0f;
    t.showViewFrustInMap = 0;
    t.showMapSize = 256;
    t.showMapOffsetX = 129;
    t.showMapOffsetY = 129;
    t.fadeOverLastCascade = 1.0f;

    ShadowMapSettings& s = shadowMapSettings();
    s.debugFlags = 0;
    s.lightDirMode = 0;
    s.lightAltitude = 45.0f;
    s.sunAngleClamp = 50.0f;
    s.splitMode = 0;
    s.bindTexture = 0;
    s.maxShadowVisZ = 2000.0f;
    s.lightSizeXY = 1024.0f;
    s.viewBound = 1;
    s.freeze = 0;
    s.lightZRange = 5000.0f;
    s.splitLambda = 0.9f;
    s.splitZ[0] = 55;
    s.splitZ[1] = 135;
    s.splitZ[2] = 400;
    for (float& b : s.biasScale) b = 1.0f;
    s.opaqueLodFadeMode = 0;
    s.alphaLodFadeMode = 2;
    // Default bits are added with OR, so flags already switched on stay on through a reset.
    s.flags |= kShadowDefaultFlags;
    s.deflickerMode = 3;
    s.scaleQuantLevels = 64.0f;
    s.debugPercent1 = 0.01f;
    s.debugPercent2 = 0.05f;
    s.lodAlphaSnapEntities = 210;
    s.lodAlphaSnap = 210;
    s.lodFadeBegin = 25;
    s.lodFadeEnd = 175;
    s.capsuleCullExtraFov = 0;
    const float blend[4] = {0, 4, 8, 16};
    std::memcpy(s.splitBlend, blend, sizeof blend);
}

// The menu calls take int pointers while the flag words are unsigned. Accessing an object through
// the signed form of its own type is allowed by the aliasing rules.
int* asInt(uint32_t* v) {
    return reinterpret_cast<int*>(v);
}

// Rows are given the addresses of the live settings, which are function statics and so stay valid.
// Each name list ends in null and runs parallel to its value list: the n-th name stores the n-th
// value, so the two must be edited together.
void buildMenu() {
    ShadowMapSettings& s = shadowMapSettings();
    ShadowMapTweaks& t = shadowMapTweaks();
    static const char* const modeNames[] = {"Off", "Low", "Medium", "High", "Highest", nullptr};
    // No entry stores 1: Off is 0 and Low is already 2.
    static const int modeValues[] = {0, 2, 3, 4, 5};
    static const char* const shaderNames[] = {"fast", "medium", "high quality", "tweakable (very slow)", "none", nullptr};
    static const int shaderValues[] = {1, 2, 3, 4, 0};
    static const char* const fadeNames[] = {"Off", "Always", "HQ Only", nullptr};
    static const int fadeValues[] = {0, 1, 2};
    static const char* const splitNames[] = {"Dynamic 4 splits", "Dynamic", "Static Assignment", nullptr};
    static const int splitValues[] = {0, 1, 2};
    static const char* const deflickerNames[] = {"none", "static", "always", nullptr};
    static const int deflickerValues[] = {1, 2, 3};
    static const char* const dirNames[] = {"Sun", "-Y", "30 deg", "45 deg", "60 deg", "-Z", "View", "deg tweak", nullptr};
    // The values follow the order of the names, not numeric order: "30 deg" is third and stores 4,
    // "-Z" is sixth and stores 2.
    static const int dirValues[] = {0, 1, 4, 5, 6, 2, 3, 7};
    static const char* const boundNames[] = {"Sphere", "Tight", "Approx", "Fixed", nullptr};
    static const int boundValues[] = {2, 1, 3, 0};
    static const char* const cullNames[] = {"None", "Back", "Front", nullptr};
    static const int cullValues[] = {0, 1, 2};
    static const char* const pcfNames[] = {"1x1", "2x2 dither", "4x4", nullptr};
    static const int pcfValues[] = {1, 2, 3};

    // These three groups of rows appear both in the main menu and under Debugging. Sharing a
    // lambda keeps the ranges and the bound variables the same in both places.
    auto cascadeItems = [&] {
        tweakAddInt("Number of Cascades", &s.numCascades, 1, 0, 4, nullptr);
        tweakAddChoice("Cascade Split Mode", splitNames, &s.splitMode, splitValues, nullptr);
    };
    auto rangeItems = [&] {
        tweakAddFloat("Max Shadow Vis Z", &s.maxShadowVisZ, 10, 10, 20000, nullptr);
        tweakAddFloat("Light Z Range", &s.lightZRange, 10, 10, 20000, nullptr);
    };
    // Element 0 of the blend array has no row; it keeps its default of 0.
    auto blendItems = [&] {
        tweakAddFloat("Split Blend 2", &s.splitBlend[1], 0.1f, 0, 50, nullptr);
        tweakAddFloat("Split Blend 3", &s.splitBlend[2], 0.1f, 0, 50, nullptr);
        tweakAddFloat("Split Blend 4", &s.splitBlend[3], 0.1f, 0, 50, nullptr);
    };

    tweakBeginSubmenu("ShadowMap");
    tweakAddChoice("Enable Shadow Maps", modeNames, &s.shadowMode, modeValues, nullptr);
    tweakAddChoice("Shader Select", shaderNames, &s.shaderSelect, shaderValues, nullptr);
    tweakAddToggle("Render w/ Maps", asInt(&s.flags), int(kShadowFlagRenderWithMaps));
    tweakAddFloat("Shadow Ambient Clamp", &t.ambientClamp, 0.005f, 0, 1, nullptr);
    tweakAddFloat("Shadow Diffuse Clamp", &t.diffuseClamp, 0.005f, 0, 1, nullptr);
    tweakAddFloat("Shadow Specular Clamp", &t.specularClamp, 0.005f, 0, 1, nullptr);
    tweakAddFloat("Shadow Diffuse Rolloff Clamp", &t.rolloffClamp, 0.005f, 0, 1, nullptr);
    tweakAddFloat("Shadow Vertex Lit Clamp", &t.vertexLitClamp, 0.005f, 0, 1, nullptr);
    tweakAddFloat("Shadow Ambient Only Obj Clamp", &t.ambientOnlyClamp, 0.005f, 0, 1, nullptr);
    tweakAddFloat("Shadow Strength Night Reduction", &t.nightReduction, 0.005f, 0, 1, nullptr);
    rangeItems();
    tweakAddChoice("Opaque LOD fade mode", fadeNames, &s.opaqueLodFadeMode, fadeValues, nullptr);
    tweakAddChoice("Alpha LOD fade mode", fadeNames, &s.alphaLodFadeMode, fadeValues, nullptr);
    tweakAddInt("LOD fade begin", &s.lodFadeBegin, 1, 0, 255, nullptr);
    tweakAddInt("LOD fade end", &s.lodFadeEnd, 1, 0, 255, nullptr);
    tweakAddInt("LOD alpha snap", &s.lodAlphaSnap, 1, 0, 255, nullptr);
    tweakAddInt("LOD alpha snap entities", &s.lodAlphaSnapEntities, 1, 0, 255, nullptr);
    cascadeItems();
    tweakAddInt("Map Texture Size", &s.mapSize, 512, 512, 4096, nullptr);
    tweakAddChoice("Deflicker Mode", deflickerNames, &s.deflickerMode, deflickerValues, nullptr);
    tweakAddFloat("Fade Over Last Cascade", &t.fadeOverLastCascade, 0.01f, 0.01f, 1, nullptr);
    blendItems();
    tweakAddChoice("Light Dir", dirNames, &s.lightDirMode, dirValues, nullptr);
    tweakAddFloat("Light Altitude", &s.lightAltitude, 1, 0, 89, nullptr);
    tweakAddFloat("Sun Angle Clamp", &s.sunAngleClamp, 1, 1, 90, nullptr);
    tweakAddToggle("Test Toggle", asInt(&s.flags), int(kShadowFlagTestToggle));
    tweakAddFloat("Split Lambda", &s.splitLambda, 0.01f, 0, 1, nullptr);
    tweakAddFloat("Slope Bias", &t.slopeBias, 0.1f, -100, 100, nullptr);
    tweakAddFloat("Constant Bias", &t.constantBias, 0.1f, -100, 100, nullptr);

    tweakBeginSubmenu("Debugging");
    tweakAddToggle("Test Toggle", asInt(&s.flags), int(kShadowFlagTestToggle));
    tweakAddToggle("Orient On View", asInt(&s.flags), int(kShadowFlagOrientOnView));
    tweakAddToggle("Cull via Capsule", asInt(&s.flags), int(kShadowFlagCapsuleCull));
    tweakAddFloat("Capsule Cull Extra FOV (degrees)", &s.capsuleCullExtraFov, 0.01f, 0, 90, nullptr);
    tweakAddToggle("Draw Skinned Into Map", asInt(&s.flags), 1 << 8);
    tweakAddToggle("Draw Skinned in Interior", asInt(&s.flags), 1 << 17);
    tweakAddToggle("Upgrade Shadowed Per Pixel", asInt(&s.flags), 1 << 18);
    tweakAddToggle("Upgrade Always Per Pixel", asInt(&s.flags), 1 << 19);
    tweakAddToggle("Use fallback materials", asInt(&s.flags), 1 << 20);
    tweakAddToggle("Freeze Shadows", &s.freeze, 1);
    tweakAddToggle("Show Maps", &s.debugFlags, 1 << 0);
    tweakAddInt("Show Map Size", &t.showMapSize, 32, 32, 2048, nullptr);
    tweakAddInt("Show Map Offset X", &t.showMapOffsetX, 1, -2048, 2048, nullptr);
    tweakAddInt("Show Map Offset Y", &t.showMapOffsetY, 1, -2048, 2048, nullptr);
    tweakAddToggle("Show Axis", &s.debugFlags, 1 << 2);
    tweakAddToggle("Show Frustum", &s.debugFlags, 1 << 3);
    tweakAddToggle("Show Splits", &s.debugFlags, 1 << 4);
    tweakAddToggle("Show Overview", &s.debugFlags, 1 << 5);
    tweakAddToggle("Show Volumes", &s.debugFlags, 1 << 1);
    tweakAddToggle("Show Extruded Casters", &s.debugFlags, 1 << 21);
    tweakAddToggle("Show View Frust In Map", asInt(&t.showViewFrustInMap), 1 << 1);
    tweakAddChoice("View Bound", boundNames, &s.viewBound, boundValues, nullptr);
    tweakAddFloat("Debug Alpha", &t.debugAlpha, 0.05f, 0, 1, nullptr);
    tweakAddFloat("Debug Scale", &t.debugScale, 2, 1, 4000, nullptr);
    tweakAddFloat("Debug Percent 1", &s.debugPercent1, 0.001f, 0, 2, nullptr);
    tweakAddFloat("Debug Percent 2", &s.debugPercent2, 0.001f, 0, 2, nullptr);
    tweakAddFloat("Scale Quant Levels", &s.scaleQuantLevels, 1, 0, 1024, nullptr);
    tweakAddChoice("Culling", cullNames, &t.culling, cullValues, nullptr);
    tweakAddChoice("PCF Shader", pcfNames, &t.pcfShader, pcfValues, nullptr);
    tweakAddToggle("PCF on Fetch", &t.pcfOnFetch, 1);
    tweakAddToggle("Local Quant", asInt(&s.flags), int(kShadowFlagLocalQuant));
    tweakAddFloat("Light Size XY", &s.lightSizeXY, 1, 10, 20000, nullptr);
    cascadeItems();
    tweakAddFloat("split 1 z", &s.splitZ[0], 1, 1, 2000, nullptr);
    tweakAddFloat("split 2 z", &s.splitZ[1], 1, 1, 2000, nullptr);
    tweakAddFloat("split 3 z", &s.splitZ[2], 1, 1, 2000, nullptr);
    rangeItems();
    blendItems();
    tweakAddFloat("Show Split Strength", &t.showSplitStrength, 0.05f, 0, 1, nullptr);
    tweakAddToggle("Fast map gen", asInt(&s.flags), int(kShadowFlagFastMapGen));
    tweakAddToggle("Single Drawcall Full Models", asInt(&s.flags), int(kShadowFlagSingleDrawCall));
    tweakAddFloat("Bias Scale 0", &s.biasScale[0], 0.1f, -100, 100, nullptr);
    tweakAddFloat("Bias Scale 1", &s.biasScale[1], 0.1f, -100, 100, nullptr);
    tweakAddFloat("Bias Scale 2", &s.biasScale[2], 0.1f, -100, 100, nullptr);
    tweakAddFloat("Bias Scale 3", &s.biasScale[3], 0.1f, -100, 100, nullptr);
    tweakEndSubmenu();
    // Added after the inner submenu is closed, so it sits in the outer one. It runs the whole init
    // command again: defaults, rows and the snapshot that scene overrides fall back to.
    tweakAddAction("Reset to Defaults", [] { rtShadowMapInitMenuCmd(nullptr); });
    tweakEndSubmenu();
}

// View to world from the lighting block's view matrix: the eye space the receivers' positions
// are in. The view may be a mirror, so its inverse is not the camera matrix.
void viewToWorld(const float view[12], float out[12]) {
    // Transposes the 3x3 part, which inverts it for a rotation or a mirror but not for a matrix
    // with scale. The output must not overlap the input.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[c * 3 + r] = view[r * 3 + c];
    // The inverse translation is the old one turned by the transposed part and negated, so it
    // reads the nine values just written. With no rotation, a view translation of (0, 0, -10)
    // gives (0, 0, 10).
    for (int r = 0; r < 3; ++r)
        out[9 + r] = -(out[r] * view[9] + out[3 + r] * view[10] + out[6 + r] * view[11]);
}

// Shadow parameters of 1, 0, 0, 0 stand for no shadow. The far-depth texture replaces the atlas
// only when cascades are set, which also means the set-state command has run and created that
// texture.
void disableLookup() {
    static const float kNoShadow[4] = {1, 0, 0, 0};
    setParam("g_ShadowParamsFP", kNoShadow, 1);
    if (st().maps.count > 0) WCW_BindTexture(kShadowUnit, st().noShadowTexture, GL_TEXTURE_2D);
}

}  // namespace

// The source holds four columns of three floats; the result is column-major with a bottom row of
// 0, 0, 0, 1. It is built in a local array, so the output may overlap the input.
void shadowMat4FromMat4x3(const float m[12], float out[16]) {
    const float w[16] = {m[0], m[1], m[2], 0, m[3], m[4], m[5], 0, m[6], m[7], m[8], 0, m[9], m[10], m[11], 1};
    std::memcpy(out, w, sizeof w);
}

// Column-major a * b: applied to a column vector, b acts first and a second. The product is
// gathered in a local array, so the output may be one of the operands.
void shadowMat4Mul(const float a[16], const float b[16], float out[16]) {
    float r[16];
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float v = 0;
            for (int k = 0; k < 4; ++k) v += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = v;
        }
    }
    std::memcpy(out, r, sizeof r);
}

// The useful defaults come from the init command, not from this construction.
ShadowMapSettings& shadowMapSettings() {
    static ShadowMapSettings s{};
    return s;
}

ShadowMapTweaks& shadowMapTweaks() {
    static ShadowMapTweaks t{};
    return t;
}

int32_t shadowSceneMapsOff() {
    return st().sceneMapsOff;
}

// Runs once until a reset clears the flag. The bytes saved here are whatever the variables hold at
// that moment; the init command replaces them with a snapshot taken after the defaults are in.
void shadowOverridesRegister() {
    RtShadowState& s = st();
    if (s.overridesRegistered) return;
    ShadowMapTweaks& t = shadowMapTweaks();
    ShadowMapSettings& m = shadowMapSettings();
    // The order is part of the scene data layout, as index i is read from the i-th field. The
    // integer must stay at index 0, because the apply step decodes just that slot as an int.
    void* const vars[kShadowOverrideCount] = {&s.sceneMapsOff, &t.ambientClamp, &t.diffuseClamp, &t.specularClamp,
                                              &t.vertexLitClamp, &t.rolloffClamp, &t.fadeOverLastCascade,
                                              &m.maxShadowVisZ, &m.splitLambda, &m.sunAngleClamp};
    for (int i = 0; i < kShadowOverrideCount; ++i) {
        s.overrides[i].variable = vars[i];
        std::memcpy(&s.overrides[i].saved, vars[i], 4);
    }
    s.overridesRegistered = true;
}

// Makes the current values the ones later scenes fall back to, so call it while no scene override
// is in force.
void shadowOverridesSnapshot() {
    for (OverrideEntry& e : st().overrides) {
        if (e.variable) std::memcpy(&e.saved, e.variable, 4);
    }
}

void shadowOverridesRestore() {
    for (OverrideEntry& e : st().overrides) {
        if (e.variable) std::memcpy(e.variable, &e.saved, 4);
    }
}

void shadowOverrideApply(int index, const void* source) {
    if (index < 0 || index >= kShadowOverrideCount) return;
    OverrideEntry& e = st().overrides[index];
    if (!e.variable) return;
    float value;
    if (index == 0) {
        int32_t i;
        std::memcpy(&i, source, 4);
        value = float(i);
    } else {
        std::memcpy(&value, source, 4);
    }
    if (std::fabs(value + 1.0f) < 0.01f) return;  // -1: the scene left it out
    std::memcpy(e.variable, source, 4);
}

// Registration comes before the defaults and the snapshot after them. A snapshot taken earlier
// would make scenes fall back to the values from before the defaults.
void rtShadowMapInitMenuCmd(void*) {
    shadowOverridesRegister();
    installDefaults();
    buildMenu();
    shadowOverridesSnapshot();
}

// Restoring first keeps the previous scene's overrides from leaking into fields this scene leaves
// at -1. A null payload therefore means defaults alone. Field 3, for example, is read 12 bytes
// past the first.
void rtShadowMapApplySceneOverridesCmd(void* payload) {
    const auto* scene = static_cast<const uint8_t*>(payload);
    shadowOverridesRestore();
    if (!scene) return;
    for (int i = 0; i < kShadowOverrideCount; ++i) shadowOverrideApply(i, scene + kShadowSceneFirstOffset + 4 * i);
}

// The cascade's bias scale comes from the last set-state command, so that one has to run first.
// With a scale of 1 and the default tweaks the polygon offset is 8 by slope and 1 constant.
void rtShadowMapBeginCascadeCmd(void* payload) {
    uint8_t index;
    std::memcpy(&index, payload, 1);
    // The mask keeps the index within 0 to 3; a 5 would select cascade 1.
    const float scale = st().maps.maps[index & 3].biasScale;
    const ShadowMapTweaks& t = shadowMapTweaks();
    gl().Enable(GL_POLYGON_OFFSET_FILL);
    gl().PolygonOffset(scale * t.slopeBias, scale * t.constantBias);
    WCW_Color4ubForce(255, 255, 255, 255);
}

// Ends the depth bias and prepares the atlas for sampling. The texture parameters are set again on
// each call, so a change of the fetch tweak takes effect with the next cascade.
void rtShadowMapEndCascadeCmd(void* payload) {
    uint8_t index;
    std::memcpy(&index, payload, 1);
    gl().Disable(GL_POLYGON_OFFSET_FILL);
    // The cascades share cascade 0's atlas.
    const GLuint texture = GLuint(st().maps.maps[0].depthTexture[0]);
    (void)index;
    const GLint filter = shadowMapTweaks().pcfOnFetch ? GL_LINEAR : GL_NEAREST;
    // A border of 1 is the farthest depth. With the less-or-equal comparison, a lookup outside the
    // atlas passes for receiver depths up to 1 and so counts as lit.
    static const float kBorder[4] = {1, 1, 1, 1};
    gl().ActiveTextureARB(GL_TEXTURE0_ARB);
    gl().BindTexture(GL_TEXTURE_2D, texture);
    // Lookups return the result of comparing the receiver's depth with the stored one instead of
    // the depth itself.
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_ARB, GL_LEQUAL);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl().TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, kBorder);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER_ARB);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER_ARB);
    gl().BindTexture(GL_TEXTURE_2D, 0);
    // The binds and the unit switch above went straight to GL, past the wrapper's own record of
    // the state, so that record is brought back in line here.
    WCW_ReadState();
    WCW_ResetState();
}

// The payload is a complete map set and is copied by value, so it must be at least that large. The
// fallback texture is made on the first call, which puts it in place before any cascade count can
// be nonzero.
void rtShadowMapSetStateCmd(void* payload) {
    RtShadowState& s = st();
    if (!s.noShadowTexture) {
        gl().GenTextures(1, &s.noShadowTexture);
        if (rdr_caps.numTexUnits > 0) gl().ActiveTextureARB(GL_TEXTURE0_ARB);
        gl().BindTexture(GL_TEXTURE_2D, s.noShadowTexture);
        static const uint32_t kFar = 0xFFFFFFFFu;
        // An unsigned integer depth with all bits set converts to 1.0, so this single texel lies
        // at the far end of the range.
        gl().TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &kFar);
        gl().BindTexture(GL_TEXTURE_2D, 0);
        WCW_ResetState();
    }
    std::memcpy(&s.maps, payload, sizeof s.maps);
    // Later loops use the count to index the maps, matrices, splits and parameter names, so it is
    // bounded here once: -1 becomes 0 and too large a count becomes the maximum.
    if (s.maps.count < 0) s.maps.count = 0;
    if (s.maps.count > kShadowMaxCascades) s.maps.count = kShadowMaxCascades;
}

const ShadowMapSet& rtShadowMaps() {
    return st().maps;
}

uint32_t rtNoShadowTexture() {
    return st().noShadowTexture;
}

// Falls back to the far-depth texture when there are no cascades or the first has no texture.
// Before the first set-state command that fallback is itself 0.
uint32_t rtShadowMapDepthTexture() {
    const RtShadowState& s = st();
    if (s.maps.count > 0 && s.maps.maps[0].depthTexture[0]) return uint32_t(s.maps.maps[0].depthTexture[0]);
    return s.noShadowTexture;
}

// The pointer leads into the shared state, so the next set-state command changes what it shows. An
// index at or past the current count gives null.
const float* rtShadowMapTexMatrix(int index) {
    const RtShadowState& s = st();
    if (index < 0 || index >= s.maps.count) return nullptr;
    return s.maps.maps[index].shadowTexMatrix;
}

// The camera matrix must take eye space to world space. Entries past the cascade count stay zero,
// and the result is returned without uploading anything.
ShadowShadingConstants rtShadowMapConstants(const float cameraMatrix[12], float night, bool debugNoNight) {
    const ShadowMapSet& set = st().maps;
    const ShadowMapTweaks& t = shadowMapTweaks();
    ShadowShadingConstants c{};
    float v[16];
    shadowMat4FromMat4x3(cameraMatrix, v);
    // Eye to world acts first, then world to shadow texture, so a shader can pass an eye-space
    // position directly.
    for (int i = 0; i < set.count; ++i) shadowMat4Mul(set.maps[i].shadowTexMatrix, v, c.matrices[i]);
    // Split distances are used by magnitude, so a far plane stored as -400 counts as 400.
    for (int i = 0; i < set.count; ++i) c.splits[i] = std::fabs(set.maps[i].splitFar);
    const float last = set.count > 0 ? std::fabs(set.maps[set.count - 1].splitFar) : 0.0f;
    const float before = set.count > 1 ? std::fabs(set.maps[set.count - 2].splitFar) : 0.0f;
    // The inverse length of the fade zone, which is a fraction of the last cascade's depth. With
    // splits at 400 and 2000 and a fraction of 0.25 it is 1 / (0.25 * 1600) = 1/400. A fraction of
    // about zero gives a very steep fade, in effect a hard edge.
    const float fade = t.fadeOverLastCascade > 0.00001f ? 1.0f / (t.fadeOverLastCascade * (last - before)) : 100000.0f;
    // The atlas is taken as two maps wide: a map size of 1024 gives 2048, and the texel step below
    // becomes 1/2048. Without a size or cascades the step is 1.
    const int width = 2 * (shadowMapSettings().mapSize > 0 ? shadowMapSettings().mapSize : 0);
    c.params2[0] = last;
    c.params2[1] = fade;
    c.params2[2] = t.rolloffClamp;
    c.params2[3] = width > 0 && set.count > 0 ? 1.0f / float(width) : 1.0f;
    // Scales the night byte from 0..255 to 0..1; the debug switch forces full daytime strength.
    const float b = debugNoNight ? 0.0f : night / 255.0f;
    c.params[0] = nightBlend(t.ambientClamp, b);
    c.params[1] = nightBlend(t.diffuseClamp, b);
    c.params[2] = nightBlend(t.specularClamp, b);
    c.params[3] = nightBlend(t.vertexLitClamp, b);
    c.ambientOnly = nightBlend(t.ambientOnlyClamp, b);
    std::memcpy(c.params3, shadowMapSettings().splitBlend, sizeof c.params3);
    return c;
}

// Computes and uploads the shadow constants for one view, then binds the atlas. A lighting mode
// below 2 takes the same path as unbinding, so programs that still read the parameters see no
// shadow.
void rtShadowMapBindForViewCmd(void*) {
    if (!effectLayerActive()) return;
    const RtLightingBlock& l = rtLighting();
    if (l.shadowMode < 2) {
        disableLookup();
        return;
    }
    RtShadowState& s = st();
    float eyeToWorld[12];
    viewToWorld(l.viewMatrix, eyeToWorld);
    const ShadowShadingConstants c = rtShadowMapConstants(eyeToWorld, float(l.nightByte), (l.debugDisplay & 0x200) != 0);
    static const char* const kMatrixNames[kShadowMaxCascades] = {"g_ShadowMap1MatrixFP", "g_ShadowMap2MatrixFP",
                                                                 "g_ShadowMap3MatrixFP", "g_ShadowMap4MatrixFP"};
    // Matrices past the count are not uploaded and keep their old contents in the programs; their
    // split distances go up as 0.
    for (int i = 0; i < s.maps.count; ++i) setParam(kMatrixNames[i], c.matrices[i], 4);
    setParam("g_ShadowSplitsFP", c.splits, 1);
    setParam("g_ShadowParams2FP", c.params2, 1);
    setParam("g_ShadowParamsFP", c.params, 1);
    setParam("g_ShadowParams3FP", c.params3, 1);
    // Kept so that ambient-only objects can swap the first value and put it back without computing
    // the constants again.
    std::memcpy(s.params, c.params, sizeof s.params);
    s.ambientOnly = c.ambientOnly;
    if (s.maps.count > 0) {
        // When the first cascade is not in the viewport list, the far-depth texture stands in for
        // the atlas. The constants are uploaded even where the chip or unit test below skips the
        // bind.
        const GLuint texture = s.maps.maps[0].inViewportList ? rtShadowMapDepthTexture() : s.noShadowTexture;
        if (texture && rdr_caps.chip != 1 && rdr_caps.numTexUnits > kShadowUnit)
            WCW_BindTexture(kShadowUnit, texture, GL_TEXTURE_2D);
    }
}

void rtShadowMapUnbindForViewCmd(void*) {
    if (effectLayerActive()) disableLookup();
}

// Replaces just the first component with the night-blended ambient-only clamp. It relies on values
// saved by the view binding, so that must have run for this view; the restore call undoes it.
void rtShadowParamsAmbientOnly() {
    if (!effectLayerActive() || rtLighting().shadowMode < 2) return;
    const RtShadowState& s = st();
    const float p[4] = {s.ambientOnly, s.params[1], s.params[2], s.params[3]};
    setParam("g_ShadowParamsFP", p, 1);
}

void rtShadowParamsRestore() {
    if (!effectLayerActive() || rtLighting().shadowMode < 2) return;
    setParam("g_ShadowParamsFP", st().params, 1);
}

// Clears the override registration too, so the next init registers again. Settings and tweaks live
// in their own statics and keep their values.
void rtShadowReset() {
    RtShadowState& s = st();
    s = RtShadowState{};
}

namespace {

constexpr int kSkinShadowProgram = 18;     // "shadowmap_skin_"
constexpr int kBoneWeightAttrib = 1;
constexpr int kBoneIdAttrib = 5;
constexpr int kFirstBoneParam = 8;
// Each bone takes three vectors, so 64 bones fill 192 of them, numbers 8 to 199.
constexpr int kMaxCasterBones = 64;        // the program's local parameters past the first 8

// What command 57 last bound: consecutive records of one model bind nothing again.
struct CasterBinding {
    const VBO* vbo = nullptr;
    // Tells "nothing bound yet" apart from a remembered record, so the first record binds both of
    // its buffers.
    bool any = false;
};

// Skips work in steps: the same record binds nothing, and records sharing a buffer set just the
// new position pointer. Buffers go first because GL ties a vertex pointer to the array buffer
// bound at the time of the call.
void bindCasterBuffers(CasterBinding& last, const VBO* v) {
    if (last.any && last.vbo == v) return;
    if (!last.any || !last.vbo || last.vbo->indexBuffer != v->indexBuffer)
        WCW_BindBuffer(v->indexBuffer, GL_ELEMENT_ARRAY_BUFFER_ARB);
    if (!last.any || !last.vbo || last.vbo->vertexBuffer != v->vertexBuffer)
        WCW_BindBuffer(v->vertexBuffer, GL_ARRAY_BUFFER_ARB);
    // A new record: its positions (an address, or an offset in its buffer).
    WCW_VertexPointer(v->positions, 3, 0);
    last.vbo = v;
    last.any = true;
}

// Triangle indices from the first triangle on: an address in memory mode, an offset in the bound
// index buffer otherwise.
const void* casterIndices(const VBO* v, int firstTri) {
    const auto base = reinterpret_cast<uintptr_t>(v->triIndices);
    // Three 4-byte indices per triangle: starting at triangle 10 moves the address or offset by
    // 120 bytes.
    return reinterpret_cast<const void*>(base + std::size_t(firstTri) * 3 * sizeof(uint32_t));
}

void drawCasterTris(const VBO* v, int firstTri, int triCount) {
    if (triCount <= 0) return;
    gl().DrawElements(GL_TRIANGLES, GLsizei(triCount) * 3, GL_UNSIGNED_INT, casterIndices(v, firstTri));
}

// The entry points may be null where the driver lacks them; the call then does nothing.
void attribArray(GLuint index, bool on) {
    if (on && gl().EnableVertexAttribArrayARB) gl().EnableVertexAttribArrayARB(index);
    if (!on && gl().DisableVertexAttribArrayARB) gl().DisableVertexAttribArrayARB(index);
}

}  // namespace

// The payload is a header, then the opaque, alpha and skinned records in that order, each skinned
// one followed by its bones. No offsets are stored, so one cursor must step over each record,
// drawn or not. Records are copied out because they need not be aligned.
void rtShadowMapDrawCastersCmd(void* payload) {
    if (!payload) return;
    RtCasterHeader head;
    std::memcpy(&head, payload, sizeof head);
    if (!head.opaqueCount && !head.alphaCount && !head.skinnedCount) return;
    const auto* at = static_cast<const unsigned char*>(payload) + sizeof head;

    // Depth only: positions and nothing else.
    WCW_DisableArray(kWcwArrayColor);
    WCW_DisableArray(kWcwArrayNormal);
    for (int unit = 0; unit < 8; ++unit) rtTexCoordArray(unit, false);
    WCW_EnableArray(kWcwArrayVertex);
    attribArray(kBoneWeightAttrib, false);
    attribArray(kBoneIdAttrib, false);
    WCW_SetLighting(0);
    WCW_SetNormalize(0);
    WCW_DisableAllTexTargets();
    WCW_DisableVertexProgram();
    WCW_DisableFragmentProgram();
    CasterBinding last;

    gl().Disable(GL_ALPHA_TEST);
    // The cursor moves in the loop header, so a record skipped for lack of a buffer still advances
    // it.
    for (uint32_t i = 0; i < head.opaqueCount; ++i, at += sizeof(RtCasterOpaque)) {
        RtCasterOpaque r;
        std::memcpy(&r, at, sizeof r);
        if (!r.vbo) continue;
        bindCasterBuffers(last, r.vbo);
        WCW_LoadModelView34(r.matrix);
        drawCasterTris(r.vbo, 0, r.triCount);
    }
    // Alpha testing is on when the command returns; the skinned part turns it off for its own
    // draws and then on again.
    gl().Enable(GL_ALPHA_TEST);
    gl().Disable(GL_POLYGON_STIPPLE);

    if (head.alphaCount) {
        WCW_EnableTexTarget(0, GL_TEXTURE_2D);
        // Texels with an alpha of 0.6 or less write no depth, so the holes in cut-out textures let
        // light through.
        gl().AlphaFunc(GL_GREATER, 0.6f);
        for (uint32_t i = 0; i < head.alphaCount; ++i, at += sizeof(RtCasterAlpha)) {
            RtCasterAlpha r;
            std::memcpy(&r, at, sizeof r);
            // Without a texture there is nothing to test against, so the caster is left out
            // instead of being drawn solid.
            if (!r.vbo || !r.texture) continue;
            bindCasterBuffers(last, r.vbo);
            rtTexBindUnit(GLuint(r.texture), 0);
            rtTexCoordArray(0, true);
            // Set after the buffers are bound, as it refers to the current array buffer. It is
            // repeated for each record because two records of one model may use different
            // coordinate sets; any value but 1 means the first set.
            rtTexCoordPointer(r.texcoordSet == 1 ? r.vbo->texCoords1 : r.vbo->texCoords0, 0, 0);
            WCW_LoadModelView34(r.matrix);
            drawCasterTris(r.vbo, r.firstTri, r.triCount);
        }
        gl().AlphaFunc(GL_GREATER, 0.0f);
        gl().Disable(GL_POLYGON_STIPPLE);
        rtTexCoordArray(0, false);
    }

    if (head.skinnedCount) {
        WCW_DisableTexTarget(0);
        gl().Disable(GL_ALPHA_TEST);
        gl().AlphaFunc(GL_GREATER, 0.0f);
        WCW_EnableVertexProgram();
        WCW_BindVertexProgram(rtShaderSlots().vertex[kSkinShadowProgram]);
        // No model matrix is loaded per skinned record: the bone matrices carry the whole
        // placement.
        WCW_LoadModelViewIdentity();
        attribArray(kBoneWeightAttrib, true);
        attribArray(kBoneIdAttrib, true);
        float rows[3 * kMaxCasterBones][4];
        for (uint32_t i = 0; i < head.skinnedCount; ++i) {
            RtCasterSkinned r;
            std::memcpy(&r, at, sizeof r);
            at += sizeof r;
            // A negative count is treated as 0, so the cursor cannot move backwards.
            const int bones = std::max(r.boneCount, 0);
            const auto* matrices = at;
            // Steps over all the bones in the payload, even those beyond the upload limit. With 70
            // bones, 64 are uploaded and 70 are passed, which keeps the next record in place.
            at += std::size_t(bones) * kRtCasterBoneBytes;
            if (!r.vbo) continue;
            bindCasterBuffers(last, r.vbo);
            if (gl().VertexAttribPointerARB) {
                gl().VertexAttribPointerARB(kBoneWeightAttrib, 2, GL_FLOAT, GL_FALSE, 0, r.vbo->boneWeights);
                // Not normalised, so bone ids reach the program as their plain integer values.
                gl().VertexAttribPointerARB(kBoneIdAttrib, 2, GL_SHORT, GL_FALSE, 0, r.vbo->boneIds);
            }
            // Each bone as three rows for column vectors: the program's local vectors from 8 on.
            const int uploaded = std::min(bones, kMaxCasterBones);
            for (int b = 0; b < uploaded; ++b) {
                float m[12];
                std::memcpy(m, matrices + std::size_t(b) * kRtCasterBoneBytes, sizeof m);
                for (int row = 0; row < 3; ++row) {
                    // Turns four columns of three floats into rows with the translation in the
                    // fourth component. Bone 2, row 1 lands in rows[7], which becomes parameter 8
                    // + 7 = 15.
                    float* out = rows[3 * b + row];
                    out[0] = m[row], out[1] = m[3 + row], out[2] = m[6 + row], out[3] = m[9 + row];
                }
            }
            // Ten bones, for example, send 30 vectors to parameters 8 to 37. With no bones nothing
            // is sent and the program keeps the previous ones.
            if (uploaded) WCW_UploadLocalParams(GL_VERTEX_PROGRAM_ARB, &rows[0][0], kFirstBoneParam, 3 * uploaded);
            drawCasterTris(r.vbo, 0, r.vbo->triCount);
        }
        // Left enabled, these arrays would still be read by later draws that set no bone data.
        attribArray(kBoneWeightAttrib, false);
        attribArray(kBoneIdAttrib, false);
        WCW_DisableVertexProgram();
        gl().Enable(GL_ALPHA_TEST);
    }
}
