// Program parameters of the per-pixel materials, set by name for each drawn group; a parameter
// the bound program does not use is skipped by the shader manager.
#include "renderthread/rtmaterial.h"

#include "platform/media/glapi.h"
#include "renderthread/rtcaps.h"
#include "renderthread/wcw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// While this is null, rtMaterialParams answers false and the callers fall back to their defaults:
// exponent 8, no flags, no scrolling and unit scales.
RtMaterialParamsFn g_reader = nullptr;
// Holds what the latest rtSetMultiParams call sent, overwritten at every drawn group, so a reader
// sees the last group only.
RtMultiParamsSeen g_seen;

void setParam(const char* name, const float* values, int count = 1) {
    rtSetNamedParam(name, values, count);
}

// Either kind of program is enough. Callers branch on this to choose between named FP parameters
// and the constants of fixedFunctionConstants.
bool fragmentPrograms() {
    return (rdr_caps.chip & (kRdrChipArbFp | kRdrChipGlsl)) != 0;
}

// Ambient x 2 and diffuse x 4, with the binding's derived scales and ambient floor when asked.
void lightParams(const float diffuse[4], const float ambient[4], const RtTexEntry* e, bool useBindScales,
                 float ambientOut[4], float diffuseOut[4]) {
    // Alpha is doubled and quadrupled along with the colour, while the binding's scales below
    // change the first three channels only.
    for (int c = 0; c < 4; ++c) {
        ambientOut[c] = ambient[c] * 2;
        diffuseOut[c] = diffuse[c] * 4;
    }
    RtMaterialLight m{};
    if (!useBindScales || !e || !rtMaterialLight(e->material, &m)) return;
    for (int c = 0; c < 3; ++c) {
        // The floor applies after the doubling and the scale, so it is in the units of the
        // finished parameter: ambient 0.2 doubles to 0.4, a scale of 0.5 brings it to 0.2, and a
        // floor of 0.3 lifts it to 0.3.
        ambientOut[c] = std::max(ambientOut[c] * m.ambientScale[c], m.ambientMin[c]);
        diffuseOut[c] *= m.diffuseScale[c];
    }
}

// The light colour factor of the specular colours, by the specular-colour setting.
void specularFactor(const float diffuseParam[4], float out[3]) {
    // Mode 1 takes the light colour as it stands, mode 2 also divides by its largest channel so
    // only the hue remains, and other values give white. In mode 2 a light of (2, 1, 0.5) becomes
    // (1, 0.5, 0.25).
    const int mode = rtModelSettings().specularColorMode;
    for (int c = 0; c < 3; ++c) out[c] = mode == 1 || mode == 2 ? diffuseParam[c] : 1.0f;
    if (mode != 2) return;
    const float top = std::max({out[0], out[1], out[2]});
    // A black light would divide zero by zero; it stays black instead.
    if (top != 0)
        for (int c = 0; c < 3; ++c) out[c] /= top;
}

// The two specular colours with their exponents, set as program parameters and answered for the
// fixed-function constants.
void specularParams(const float diffuseParam[4], const RtMaterialParams* m, bool second, float p1[4], float p2[4]) {
    float f[3];
    specularFactor(diffuseParam, f);
    for (int c = 0; c < 3; ++c) {
        // Both colours are computed even when the second is not set as a parameter, because
        // rtSetMultiParams and rtSetBumpLightParams pass both on to fixedFunctionConstants.
        // Without material parameters the colour is the light factor itself.
        p1[c] = m ? f[c] * m->specularColor1[c] / 255.0f : f[c];
        p2[c] = m ? f[c] * m->specularColor2[c] / 255.0f : f[c];
    }
    p1[3] = m ? m->specularExponent1 : 8;
    p2[3] = m ? m->specularExponent2 : 8;
    setParam("g_Specular1ColorAndExponentFP", p1);
    if (second) setParam("g_Specular2ColorAndExponentFP", p2);
}

// Without fragment programs the light reaches the fixed-function programs as constants: the
// register combiners' stage constants (gloss and ambient in stage 0, diffuse and the first
// specular colour in stage 1, the second in stage 2) with the texture-environment colours of
// units 0 and 1 as the global ones, or the constants of an ATI fragment shader: gloss, ambient
// and diffuse in 0 to 2 (where BumpColorBlend reads them), the specular colours in 5 and 6 (3 and
// 4 hold the texture-environment colours).
void fixedFunctionConstants(const float gloss[4], const float ambient[4], const float diffuse[4],
                            const float spec1[4], const float spec2[4]) {
    // With fragment programs the named parameters already carry these values, so callers may call
    // this unconditionally.
    if (fragmentPrograms()) return;
    const PlatGlApi& api = platGl();
    const float* values[5] = {gloss, ambient, diffuse, spec1, spec2};
    if (rdr_caps.chip & kRdrChipNv2x) {
        if (!api.CombinerStageParameterfvNV || !api.CombinerParameterfvNV) return;
        // Two constants fit in a combiner stage: k = 3, the first specular colour, lands in stage
        // 1 as constant 1, and k = 4 in stage 2 as constant 0. The order of the values array
        // therefore decides where each one goes.
        for (int k = 0; k < 5; ++k)
            api.CombinerStageParameterfvNV(GLenum(GL_COMBINER0_NV + k / 2), GLenum(GL_CONSTANT_COLOR0_NV + k % 2),
                                           values[k]);
        api.CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, wcwTexEnvColor(0));
        api.CombinerParameterfvNV(GL_CONSTANT_COLOR1_NV, wcwTexEnvColor(1));
    } else if (rdr_caps.chip & kRdrChipR200) {
        if (!api.SetFragmentShaderConstantATI) return;
        static constexpr GLuint kConstants[5] = {GL_CON_0_ATI, GL_CON_1_ATI, GL_CON_2_ATI, GL_CON_5_ATI, GL_CON_6_ATI};
        for (int k = 0; k < 5; ++k) api.SetFragmentShaderConstantATI(kConstants[k], values[k]);
    }
}

float nearestFraction(float x) {
    return x - std::nearbyint(x);
}

}  // namespace

void rtSetMaterialParamsReader(RtMaterialParamsFn fn) {
    g_reader = fn;
}

bool rtMaterialParams(const void* material, RtMaterialParams* out) {
    // With a null material or no reader installed, out is left untouched, so callers must look at
    // the answer before using it.
    return material && g_reader && g_reader(material, out);
}

// Three motions share this function: type 2 circles, type 1 runs back and forth between 0 and 1,
// and any other type moves steadily. A speed of zero gives an offset of exactly 0 on that axis in
// all of them.
void rtScrollOffset(int type, float speedS, float speedT, float t, float out[2]) {
    const float speeds[2] = {speedS, speedT};
    if (type == 2) {
        // The angle grows by 0.1 radian per unit of t, so a full circle takes about 63 units. The
        // speeds act as the radii of the two axes here, not as rates.
        const float angle = 0.1f * t;
        out[0] = speedS == 0 ? 0 : nearestFraction(speedS * std::cos(angle));
        out[1] = speedT == 0 ? 0 : nearestFraction(speedT * std::sin(angle));
        return;
    }
    for (int i = 0; i < 2; ++i) {
        const float v = speeds[i];
        if (v == 0) {
            out[i] = 0;
        } else if (type == 1) {
            const float x = t * v;
            // Subtracting the even part of the whole number leaves a value between -1 and 2, which
            // the next two lines fold into 0..1. For x = 3.25 the even part is 2, 1.25 remains and
            // folds to 0.75; for x = -3.25 the mask gives -4 and 0.75 remains directly, so both
            // directions trace the same wave.
            float y = x - float(int64_t(std::trunc(x)) & ~int64_t(1));
            if (y < 0) y = -y;
            if (y > 1) y = 2 - y;
            out[i] = y;
        } else {
            out[i] = nearestFraction(t * v);
        }
    }
}

// Dims the gloss under weak light. The sum of the three channels is compared, and the ramp joins
// both ends without a step: 0.28 gives 0.3, 0.33 gives 0.65 and 0.38 gives 1. The callers here
// pass the diffuse colour before its scaling by 4.
float rtAmbientBrightnessCurve(const float rgb[3]) {
    const float s = rgb[0] + rgb[1] + rgb[2];
    if (s < 0.28f) return 0.3f;
    if (s < 0.38f) return (s - 0.28f) * 7 + 0.3f;
    return 1.0f;
}

// Decides for the draw path and for rtSetMultiParams alike, so binding and parameters agree: a
// full layer is bound and scrolled, a bind-only layer is bound with neutral scroll and scale, and
// a skipped one is neither.
RtLayerUse rtMultiLayerUse(uint32_t blend, int layer) {
    // This test comes first, so with both flags set layer 6 is skipped although the switch below
    // would make it full.
    if ((blend & kBlendFlagSM) && layer >= 4 && layer <= 8) return kRtLayerSkip;
    if (!(blend & kBlendFlagBldg)) return kRtLayerFull;
    switch (layer) {
    case 1: case 6: case 9: return kRtLayerFull;
    case 5: case 7: case 8: return kRtLayerSkip;
    default: return kRtLayerBindOnly;
    }
}

float rtMaterialGlow(const RtMaterialParams* m, uint8_t nightByte, float night) {
    if (!m) return std::min(night / 255.0f, 0.9f);
    if (nightByte == 0) return float(m->baseAddGlow) / 255.0f;
    // This pair of values turns the glow into a switch: full from a night byte of 128 up, none
    // below.
    if (m->minAddGlow == 255 && m->baseAddGlow == 0) return nightByte > 127 ? 1.0f : 0.0f;
    // The night level is clamped to the material's range: with limits 20 and 200, a night of 230
    // gives 200 / 255, about 0.78. Should the minimum exceed the maximum, the minimum wins.
    return std::max(float(m->minAddGlow), std::min(float(m->maxAddGlow), night)) / 255.0f;
}

float rtMaterialGlowPhase(const RtMaterialParams* m) {
    // Only the low four bits of the serial count, giving steps of 1/128 from 0 to 15/128. Serial
    // 21 gives 5/128, the same as serial 5.
    return m ? float(m->serial & 15u) / 128.0f : 0.0f;
}

void rtSetBumpLightParams(const float diffuse[4], const float ambient[4], const RtTexEntry* e, const float lightDir[4],
                          uint32_t blend, bool skinned, bool useBindScales, float amount) {
    float ambientParam[4], diffuseParam[4];
    lightParams(diffuse, ambient, e, useBindScales, ambientParam, diffuseParam);
    // The brightness curve reads the incoming diffuse colour, not the one multiplied by 4, since
    // its thresholds would be passed far sooner otherwise. Without an entry the gloss is zero.
    const float g = rtAmbientBrightnessCurve(diffuse) * (e ? e->gloss1 : 0) * rtLighting().scale;
    const float gloss[4] = {g, g, g, g};
    if (fragmentPrograms()) {
        if (blend & (kBlendFlagCube | kBlendFlagPr)) rtSetFresnelParams(e ? e->material : nullptr, skinned, amount);
        if (blend & kBlendFlagHq) setParam("g_LightDirFP", lightDir);
        setParam("g_AmbientColorFP", ambientParam);
        setParam("g_DiffuseColorFP", diffuseParam);
        setParam("g_GlossParamFP", gloss);
    }
    RtMaterialParams m{};
    const bool have = e && rtMaterialParams(e->material, &m);
    // The second specular parameter goes out only for the multi-texture mode without the SM flag,
    // the same condition rtSetMultiParams applies through its single flag.
    const bool second = blendModeOf(blend) == kBlendModeMultiTexture && !(blend & kBlendFlagSM);
    float spec1[4], spec2[4];
    specularParams(diffuseParam, have ? &m : nullptr, second, spec1, spec2);
    fixedFunctionConstants(gloss, ambientParam, diffuseParam, spec1, spec2);
}

void rtSetMultiReflect(const float lightDir[4], const RtTexEntry* e) {
    setParam("g_LightDirVP", lightDir);
    RtMaterialParams m{};
    float p[4] = {0, 0, 0, 0};
    if (e && rtMaterialParams(e->material, &m)) {
        // Each flag is sent with its complement, so a program can blend by multiplication instead
        // of branching: the first set and the second clear give (1, 0, 0, 1). Without material
        // parameters all four stay 0, complements included.
        const float r1 = m.multiply1Reflect ? 1.0f : 0.0f, r2 = m.multiply2Reflect ? 1.0f : 0.0f;
        p[0] = r1;
        p[1] = r2;
        p[2] = 1 - r1;
        p[3] = 1 - r2;
    }
    setParam("g_ReflectionParamVP", p);
}

void rtSetMultiParams(const float diffuse[4], const RtTexEntry* e, const float ambient[4], const float lightDir[4],
                      uint32_t blend, bool vertexLit, bool useBindScales, bool skinned, float amount) {
    const RtLightingBlock& lb = rtLighting();
    RtMaterialParams m{};
    const bool have = e && rtMaterialParams(e->material, &m);
    const RtMaterialParams* mp = have ? &m : nullptr;

    const float curve = rtAmbientBrightnessCurve(diffuse);
    float gloss1 = (e ? e->gloss1 : 0) * lb.scale, gloss2 = (e ? e->gloss2 : 0) * lb.scale;
    if (curve < 1) {
        gloss1 *= curve;
        gloss2 *= curve;
    }
    float ambientParam[4], diffuseParam[4];
    if (vertexLit) {
        // Vertex-lit geometry gets a constant ambient of 2 and no diffuse colour, and alpha passes
        // through unscaled, unlike in lightParams. The black diffuse also reaches specularFactor,
        // so specular-colour modes 1 and 2 give black specular colours here.
        const float a[4] = {2, 2, 2, ambient[3]}, d[4] = {0, 0, 0, diffuse[3]};
        std::memcpy(ambientParam, a, sizeof a);
        std::memcpy(diffuseParam, d, sizeof d);
    } else {
        lightParams(diffuse, ambient, e, useBindScales, ambientParam, diffuseParam);
    }
    if (blend & (kBlendFlagCube | kBlendFlagPr)) rtSetFresnelParams(e ? e->material : nullptr, skinned, amount);
    setParam("g_AmbientColorFP", ambientParam);
    setParam("g_DiffuseColorFP", diffuseParam);
    if (blend & kBlendFlagHq) setParam("g_LightDirFP", lightDir);

    // The seven switches travel as one number in a float, which holds values up to 127 exactly.
    // First multiply reflect (1) with alpha water (8) arrives as 9, so the bit values must match
    // what the program unpacks.
    const uint32_t flags = mp ? ((mp->multiply1Reflect ? 1u : 0u) | (mp->multiply2Reflect ? 2u : 0u) |
                                 (mp->addGlowMat2 ? 4u : 0u) | (mp->alphaWater ? 8u : 0u) |
                                 (mp->addGlowTint ? 16u : 0u) | (mp->reflectionTint ? 32u : 0u) |
                                 (mp->reflectionDesaturate ? 64u : 0u))
                              : 0u;
    const float multiFlags[4] = {float(flags), float((blend >> 30) & 1u), 0, 0};
    setParam("g_BumpMultiFlagsFP", multiFlags);
    const float glossParam[4] = {gloss1, gloss2, mp ? float(mp->alphaMask) : 0.0f, mp ? mp->maskWeight : 0.0f};
    setParam("g_GlossParamFP", glossParam);
    std::memcpy(g_seen.gloss, glossParam, sizeof glossParam);

    // Layers the rule leaves out keep the neutral (0, 0, 1, 1): nothing scrolls or scales them.
    float scrollScale[kRtScrollLayers][4];
    g_seen.filledLayers = 0;
    for (int layer = 0; layer < kRtScrollLayers; ++layer) {
        float* s = scrollScale[layer];
        s[0] = s[1] = 0;
        s[2] = s[3] = 1;
        if (rtMultiLayerUse(blend, layer) != kRtLayerFull) continue;
        // The bit is set before the material is checked: it records that the rule makes the layer
        // full, even if no parameters exist and it keeps the neutral values.
        g_seen.filledLayers |= 1u << layer;
        if (!mp) continue;
        // Writes the first two components of this layer's vector, the offset; the scale fills the
        // other two. Time comes from the block's frame ticks, so layers with equal type and speed
        // move together.
        rtScrollOffset(mp->scrollType[layer], mp->scroll[layer][0], mp->scroll[layer][1], float(lb.frameTime), s);
        s[2] = mp->scale[layer][0];
        s[3] = mp->scale[layer][1];
    }
    setParam("g_ScrollScaleArrFP", &scrollScale[0][0], kRtScrollLayers);
    std::memcpy(g_seen.scrollScale, scrollScale, sizeof scrollScale);

    const bool single = (blend & kBlendFlagSM) != 0;
    if (!single) {
        // A material with its own colours overrides the texture-environment colours; otherwise
        // units 0 and 1 supply them, as they do for the register combiners.
        if (mp && mp->ownColors) {
            const float c0[4] = {mp->color3[0] / 255.0f, mp->color3[1] / 255.0f, mp->color3[2] / 255.0f, 1};
            const float c1[4] = {mp->color4[0] / 255.0f, mp->color4[1] / 255.0f, mp->color4[2] / 255.0f, 1};
            setParam("g_ConstColor0FP", c0);
            setParam("g_ConstColor1FP", c1);
        } else {
            setParam("g_ConstColor0FP", wcwTexEnvColor(0));
            setParam("g_ConstColor1FP", wcwTexEnvColor(1));
        }
    }
    float spec1[4], spec2[4];
    specularParams(diffuseParam, mp, !single, spec1, spec2);
    fixedFunctionConstants(glossParam, ambientParam, diffuseParam, spec1, spec2);

    const float misc[4] = {rtMaterialGlow(mp, lb.nightByte, lb.night), rtMaterialGlowPhase(mp), 0, 1};
    setParam("g_MiscParamFP", misc);
    std::memcpy(g_seen.misc, misc, sizeof misc);
}

const RtMultiParamsSeen& rtMultiParamsSeen() {
    return g_seen;
}

void rtWorldDirectionToView(const float w[3], float out[4]) {
    const float* v = rtLighting().viewMatrix;
    // Uses only the 3x3 part of the view matrix. The translation in elements 9 to 11 must stay
    // out, because a direction does not move with the camera.
    for (int r = 0; r < 3; ++r) out[r] = v[3 * r] * w[0] + v[3 * r + 1] * w[1] + v[3 * r + 2] * w[2];
    out[3] = 0;
}

void rtTintedLight(const RtDrawRecord* d, float ambient[4], float diffuse[4]) {
    std::memcpy(ambient, d->ambient, 4 * sizeof(float));
    std::memcpy(diffuse, d->diffuse, 4 * sizeof(float));
    // Only draws flagged for default colours are tinted, and their alpha is kept. A tint byte of
    // 255 leaves a channel as it is; 128 roughly halves it.
    if (!(d->flags & kRtDrawDefaultColors)) return;
    for (int c = 0; c < 3; ++c) {
        ambient[c] *= d->tint1[c] / 255.0f;
        diffuse[c] *= d->tint1[c] / 255.0f;
    }
}

// ---- The static-model paths of the bump-mapped and multi-layer modes

namespace {

bool vbosOn() {
    return rtVbosOn();
}

void attribPointer(GLuint index, int components, GLenum type, bool normalized, const void* pointer) {
    // Stride 0 means tightly packed data. The pointer is an offset while a buffer is bound and a
    // client address otherwise, so the right buffer must be bound before the call.
    if (platGl().VertexAttribPointerARB)
        platGl().VertexAttribPointerARB(index, components, type, normalized ? GL_TRUE : GL_FALSE, 0, pointer);
}

// p through the inverse of a 3x4 model-to-view matrix (3x3 rows, then the translation).
void intoModelSpace(const float m[12], const float p[3], float out[3]) {
    const float* a = m;
    const float det = a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
                      a[2] * (a[3] * a[7] - a[4] * a[6]);
    // The translation was added last on the way to view space, so it has to come off before the
    // inverse 3x3 is applied.
    const float q[3] = {p[0] - m[9], p[1] - m[10], p[2] - m[11]};
    // A singular matrix has no inverse; the point then keeps its view-space axes with just the
    // translation removed, which avoids a division by zero.
    if (det == 0) {
        std::memcpy(out, q, sizeof q);
        return;
    }
    const float inv[9] = {(a[4] * a[8] - a[5] * a[7]) / det, (a[2] * a[7] - a[1] * a[8]) / det,
                          (a[1] * a[5] - a[2] * a[4]) / det, (a[5] * a[6] - a[3] * a[8]) / det,
                          (a[0] * a[8] - a[2] * a[6]) / det, (a[2] * a[3] - a[0] * a[5]) / det,
                          (a[3] * a[7] - a[4] * a[6]) / det, (a[1] * a[6] - a[0] * a[7]) / det,
                          (a[0] * a[4] - a[1] * a[3]) / det};
    // The matrix maps x to x M (rows are axes): the inverse maps q to q M^-1.
    for (int c = 0; c < 3; ++c) out[c] = q[0] * inv[c] + q[1] * inv[3 + c] + q[2] * inv[6 + c];
}

// A world point through the lighting block's view matrix.
void worldToView(const float p[3], float out[3]) {
    const float* v = rtLighting().viewMatrix;
    // Here each output is a matrix row times the point, whereas intoModelSpace treats its matrix
    // as row vectors, the transposed convention. The two kinds of matrix cannot be exchanged.
    for (int r = 0; r < 3; ++r) out[r] = v[3 * r] * p[0] + v[3 * r + 1] * p[1] + v[3 * r + 2] * p[2] + v[9 + r];
}

void lightDirection(const RtDrawRecord* d, float out[4]) {
    // The record's own light wins over the other two cases and is copied without any
    // transformation.
    if (d->flags & kRtDrawOwnLight) {
        std::memcpy(out, d->lightDir, 4 * sizeof(float));
    } else if (d->vertexColors) {
        // Vertex-coloured models get a fixed world direction of unit length, halfway between +x
        // and +y, turned into view space so it stays put as the camera moves.
        const float w[3] = {0.7071f, 0.7071f, 0};
        rtWorldDirectionToView(w, out);
    } else {
        std::memcpy(out, rtLighting().lightDirectionView, 4 * sizeof(float));
    }
}

void bindBuffers(const VBO* v) {
    rtBindModelBuffers(v);
}

void vertexColorAttribute(const RtDrawRecord* d) {
    if (vbosOn()) {
        // With buffers on, vertexColors holds a buffer name; otherwise it is the address of the
        // colours in memory.
        WCW_BindBuffer(GLuint(d->vertexColors), GL_ARRAY_BUFFER_ARB);
        attribPointer(11, 4, GL_UNSIGNED_BYTE, true, nullptr);
        // The attribute keeps the buffer bound when its pointer was set, so the model's vertex
        // buffer can be bound again at once; later pointer calls expect their offsets to refer to
        // it.
        WCW_BindBuffer(d->vbo->vertexBuffer, GL_ARRAY_BUFFER_ARB);
    } else {
        attribPointer(11, 4, GL_UNSIGNED_BYTE, true, reinterpret_cast<const void*>(d->vertexColors));
    }
}

GLuint builtinOfLayer(int layer) {
    const RtLightingBlock& lb = rtLighting();
    if (layer == 2 || layer == 7) return lb.texDummyBump;
    if (layer == 9) return lb.texBlack;
    return lb.texWhite;
}

void bindOrBuiltin(const RtTexEntry* e, int layer, int unit) {
    const GLuint name = e && e->layers[layer] ? e->layers[layer] : builtinOfLayer(layer);
    // A built-in texture that does not exist yet has name 0; the unit then keeps whatever was
    // bound before.
    if (name) rtTexBindUnit(name, unit);
}

void bindCube(const RtTexEntry* e, uint32_t blend) {
    if (e && (blend & kBlendFlagCube) && e->layers[10]) rtTexBindCube(e->layers[10]);
}

uint32_t effectiveBlend(const RtDrawRecord* d) {
    // Clearing the flag once here keeps the blend mode, the Fresnel parameters and the cube
    // binding consistent when cube maps are unavailable.
    return rtModelSettings().cubemapsAvailable ? d->blend : (d->blend & ~kBlendFlagCube);
}

void viewerAndScroll(const RtDrawRecord* d) {
    const float origin[3] = {0, 0, 0};
    float eye[4] = {0, 0, 0, 1};
    // The eye is the origin of view space, so carrying the origin back through the model-to-view
    // matrix gives the viewer's position in model space.
    intoModelSpace(d->matrix, origin, eye);
    setParam("g_ViewerPositionVP", eye);
    for (int unit = 0; unit < 2; ++unit) {
        const float* m = wcwTextureMatrix(unit);
        // Only the translation of the texture matrix is handed over, from elements 12 and 13; a
        // rotation or scale in it does not reach the program.
        const float scroll[4] = {m[12], m[13], 0, 0};
        setParam(unit ? "g_TexScroll1VP" : "g_TexScroll0VP", scroll);
    }
}

}  // namespace

void rtDrawBumpPath(RtDrawRecord* d, const RtTrick*) {
    const VBO* v = d->vbo;
    if (!v || !v->texCoords0) return;
    // With no entries every group draws with the built-in textures, and the material lookups are
    // skipped.
    const RtTexEntry* entries = d->texEntryCount > 0 ? rtDrawEntries(d) : nullptr;
    const uint32_t blend = effectiveBlend(d);
    const int mode = blendModeOf(blend);
    const bool hq = (blend & kBlendFlagHq) != 0;
    bindBuffers(v);
    rtTexCoordPointer(v->texCoords0, 0, 0);
    if (v->texCoords1) rtTexCoordPointer(v->texCoords1, 1, 0);
    WCW_NormalPointer(v->normals, 0);
    WCW_VertexPointer(v->positions, 3, 0);
    attribPointer(7, 4, GL_FLOAT, false, v->tangents);
    float ambient[4], diffuse[4], light[4];
    rtTintedLight(d, ambient, diffuse);
    lightDirection(d, light);

    if (mode == kBlendModeBumpColorBlend) {
        WCW_TexLodBias(0, -2.0f);
        WCW_TexLodBias(1, -2.0f);
        rtSetBlendState(11, hq ? kRtDrawHighQuality : 0);
        rtSetBlendMode(blend, false);
        setParam("g_LightDirVP", light);
        rtForEachDrawnGroup(v, d->group, [&](int entry, int first, int tris) {
            const RtTexEntry* e = entries ? &entries[entry] : nullptr;
            bindOrBuiltin(e, 0, 0);
            bindOrBuiltin(e, 1, 1);
            bindOrBuiltin(e, 2, 2);
            bindCube(e, blend);
            // Gloss and specular colours depend on the entry, so they are set again for each
            // group. The binding's light scales are left off here, whereas the multi-texture path
            // asks for them.
            rtSetBumpLightParams(diffuse, ambient, e, light, blend, false, false, d->reflectAmount);
            rtDrawTriangles(v, first, tris);
        });
        return;
    }

    // BumpMultiply: the light as a point in model space for the per-vertex programs.
    const bool colors = d->vertexColors != 0;
    // Vertex colours take precedence over high quality, and each of the three cases pairs its
    // blend state with the form of light its program gets: a model-space point for states 12 and
    // 9, a direction for state 10.
    if (colors) {
        rtSetBlendState(12, 0);
        viewerAndScroll(d);
        // A point 5000 units up the world's y axis stands in for light from above. It goes from
        // world to view to model space, so it stays overhead however the model is turned.
        const float sky[3] = {0, 5000, 0};
        float view[3], model[4] = {0, 0, 0, 1};
        worldToView(sky, view);
        intoModelSpace(d->matrix, view, model);
        setParam("g_LightDirVP", model);
        vertexColorAttribute(d);
    } else if (hq) {
        rtSetBlendState(10, kRtDrawHighQuality);
        setParam("g_LightDirVP", light);
        setParam("g_LightDirFP", light);
    } else {
        rtSetBlendState(9, 0);
        viewerAndScroll(d);
        float model[4] = {0, 0, 0, 1};
        // The light position goes straight through the inverse model-to-view matrix, so it is
        // taken to be in view space already.
        intoModelSpace(d->matrix, rtLighting().lightPosition, model);
        setParam("g_LightDirVP", model);
    }
    rtSetBlendMode(blend, false);
    const bool fp = fragmentPrograms();
    rtForEachDrawnGroup(v, d->group, [&](int entry, int first, int tris) {
        const RtTexEntry* e = entries ? &entries[entry] : nullptr;
        float a[4], df[4];
        for (int c = 0; c < 4; ++c) {
            // This path sends the light without the factors of 2 and 4 and caps it at 1, so 1.5
            // arrives as 1. The capped diffuse also feeds the specular colours.
            a[c] = std::min(ambient[c], 1.0f);
            df[c] = std::min(diffuse[c], 1.0f);
        }
        setParam("g_AmbientParameterVP", a);
        setParam("g_DiffuseParameterVP", df);
        if (fp && hq) {
            setParam("g_AmbientColorFP", a);
            setParam("g_DiffuseColorFP", df);
        }
        RtMaterialParams m{};
        const bool have = e && rtMaterialParams(e->material, &m);
        float spec1[4], spec2[4];
        specularParams(df, have ? &m : nullptr, false, spec1, spec2);
        bindOrBuiltin(e, 0, 0);
        bindOrBuiltin(e, 1, 1);
        bindOrBuiltin(e, 2, 2);
        rtDrawTriangles(v, first, tris);
    });
}

void rtDrawMultiTexturePath(RtDrawRecord* d, const RtTrick*) {
    const VBO* v = d->vbo;
    if (!v) return;
    const RtTexEntry* entries = d->texEntryCount > 0 ? rtDrawEntries(d) : nullptr;
    const uint32_t blend = effectiveBlend(d);
    const bool colors = d->vertexColors != 0;
    float ambient[4], diffuse[4], light[4];
    lightDirection(d, light);
    bindBuffers(v);
    rtSetBlendState(colors ? 14 : 13, (blend & kBlendFlagHq) ? kRtDrawHighQuality : 0);
    rtSetBlendMode(blend, false);
    rtTexCoordPointer(v->texCoords0, 0, 0);
    WCW_NormalPointer(v->normals, 0);
    WCW_VertexPointer(v->positions, 3, 0);
    attribPointer(7, 4, GL_FLOAT, false, v->tangents);
    if (colors) vertexColorAttribute(d);
    rtTintedLight(d, ambient, diffuse);
    WCW_TexLodBias(0, -2.0f);
    WCW_TexLodBias(1, -2.0f);
    rtForEachDrawnGroup(v, d->group, [&](int entry, int first, int tris) {
        const RtTexEntry* e = entries ? &entries[entry] : nullptr;
        for (int layer = 0; layer < kRtScrollLayers; ++layer) {
            // The skip test comes before the reflection case, so a layer 6 ruled out by the blend
            // flags is not bound to black either; a skipped unit keeps its earlier texture.
            if (rtMultiLayerUse(blend, layer) == kRtLayerSkip) continue;
            // A planar reflection takes the second multiply layer's place (black until the
            // reflection passes give their texture).
            if (layer == 6 && (blend & kBlendFlagPr)) {
                if (rtLighting().texBlack) rtTexBindUnit(rtLighting().texBlack, 6);
                continue;
            }
            // The layer number is also the texture unit, so the programs' samplers depend on this
            // numbering.
            bindOrBuiltin(e, layer, layer);
        }
        bindCube(e, blend);
        rtSetMultiReflect(light, e);
        // The presence of vertex colours selects the vertex-lit constants, and the binding's
        // scales take effect only without them.
        rtSetMultiParams(diffuse, e, ambient, light, blend, colors, true, false, d->reflectAmount);
        rtDrawTriangles(v, first, tris);
    });
}
