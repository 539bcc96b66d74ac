// The post-processing chain, its thumbnails and the two-texture composites.
//
// The chain's targets are frame-buffer objects in the window's own context (or back-buffer
// copies), not window-system pbuffers with contexts of their own: every pass therefore sets the
// viewport and 2-D projection of its destination itself and runs with depth test, blending and
// alpha test off, which is the state a pbuffer's own fresh context had.
#include "renderthread/rtpostprocess.h"
#include "core/standin.h"

#include "platform/media/glapi.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcommands.h"
#include "renderthread/rtfilter.h"
#include "renderthread/rtframe.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtlighting.h"
#include "renderthread/rtpbuffer.h"
#include "renderthread/rtpostfx.h"
#include "renderthread/rtquads.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtshadersets.h"
#include "renderthread/rtstate.h"
#include "renderthread/rttexenv.h"
#include "renderthread/wcw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Effect program slots of the shader sets.
constexpr int kSlotHblur = 1;
constexpr int kSlotVblur = 2;
constexpr int kSlotShrink2x = 4;
constexpr int kSlotShrink4x = 6;
constexpr int kSlotShrink4xLum = 7;
constexpr int kSlotLightAdaptation = 9;
constexpr int kSlotTonemap2 = 12;
constexpr int kSlotDofFinal = 15;
constexpr int kSlotDofBloomFinal = 16;
constexpr int kSlotTonemap2Desaturate = 17;
constexpr int kSlotDofFinalDesaturate = 18;
constexpr int kSlotDofBloomFinalDesaturate = 19;
constexpr int kSlotSimpleDesaturate = 20;

constexpr uint32_t kTargetFlags = kPbRenderTexture | kPbColorTexture | kPbAlpha;  // 0x51
// Side lengths of the four luminance targets, in the order of their indices from
// kRtPostLuminance64 on. setupPBuffers and sampleLog reach the targets by adding to an index, so
// the order here and the order of those constants have to agree.
constexpr int kLuminanceSizes[4] = {64, 16, 4, 2};
constexpr float kBlack[4] = {0, 0, 0, 0};
constexpr float kMidGrey[4] = {0.5f, 0.5f, 0.5f, 0};
constexpr float kMaxTimeStep = 30.0f;

struct Thumbnail {
    GLuint texture;
    char name[16];
};

// What the chain keeps between frames. The state owns the targets and GL textures named here, so
// they have to be deleted before it is overwritten. The two adapted indices name different targets
// and trade places after each adaptation; thumbnails at or past thumbnailCount hold stale data.
struct PostState {
    PBuffer targets[kRtPostTargetCount] = {};
    int previousAdapted = kRtPostAdaptedA;
    int nextAdapted = kRtPostAdaptedB;
    RtDofTable dof;
    GLuint dofTexture = 0;
    Thumbnail thumbnails[kRtMaxThumbnails] = {};
    int thumbnailCount = 0;
};

PostState& ps() {
    static PostState s;
    return s;
}

const PlatGlApi& gl() {
    return platGl();
}

PBuffer* target(int which) {
    return &ps().targets[which];
}

bool thumbnailsOn() {
    return *rtSettings().hdrthumb != 0;
}

bool hasCap(uint32_t bit) {
    return (rdr_caps.rdrCapsFlags & bit) != 0;
}

// The share of the texture's width that the image fills: 640 pixels in a 1024 texture give 0.625.
// Sampling on to 1 would bring in texels outside the image. An unset size gives 1.
float sOf(const PBuffer* t) {
    return t->textureWidth ? float(t->width) / float(t->textureWidth) : 1.0f;
}

float tOf(const PBuffer* t) {
    return t->textureHeight ? float(t->height) / float(t->textureHeight) : 1.0f;
}

void uploadParam(const char* name, const float values[4]) {
    WCW_SetProgramParam(values, 1, wcwFindParam(name));
}

void bindEffect(int slot) {
    WCW_EnableFragmentProgram();
    WCW_BindFragmentProgram(rtShaderSlots().effect[slot]);
}

// Colour, depth and stencil, with the clear colour given or (null) the one set last.
void clearTo(const float* color) {
    const PlatGlApi& api = gl();
    if (color) api.ClearColor(color[0], color[1], color[2], color[3]);
    // glClear leaves depth alone while depth writes are off, and drawTargetQuad turns them off, so
    // they are switched on first.
    WCW_DepthMask(GL_TRUE);
    api.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// The destination of a pass: current, with its own viewport, projection and pass state. The
// pending texture environment goes first: applying it binds the last drawn model's textures,
// which would replace the pass's sources.
void enterTarget(PBuffer* t) {
    pbufferMakeCurrent(t);
    rtApplyTexEnv();
    const PlatGlApi& api = gl();
    api.Viewport(0, 0, t->width, t->height);
    float m[16];
    // One unit is one pixel of this target, which lets the passes give their quads in the target's
    // own width and height.
    rtOrthoMatrix(0, float(t->width), 0, float(t->height), -1, 1, m);
    WCW_LoadProjection(m);
    WCW_LoadTextureMatrixIdentity(0);
    WCW_LoadModelViewIdentity();
    api.Disable(GL_DEPTH_TEST);
    api.Disable(GL_ALPHA_TEST);
    WCW_DisableBlend();
}

// A quad from (x0, y0) to (x1, y1) over unit 0's (s0, t0)-(s1, t1) and unit 1's (0, 0)-(1, 1).
void texturedQuad(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1) {
    // x, y, unit 0's s, t and unit 1's s, t of each corner, clockwise: the window's front faces
    // are clockwise with back faces culled, so the other winding draws nothing there.
    const float corners[4][6] = {
        {x0, y0, s0, t0, 0, 0}, {x0, y1, s0, t1, 0, 1}, {x1, y1, s1, t1, 1, 1}, {x1, y0, s1, t0, 1, 0}};
    const PlatGlApi& api = gl();
    api.Begin(GL_QUADS);
    for (const float* c : corners) {
        api.MultiTexCoord2fARB(GL_TEXTURE0_ARB, c[2], c[3]);
        api.MultiTexCoord2fARB(GL_TEXTURE1_ARB, c[4], c[5]);
        api.Vertex2f(c[0], c[1]);
    }
    api.End();
}

// One pass's quad (0, 0)-(width, height) over unit 0's (0, 0)-(s, t), depth writes off.
void drawTargetQuad(float width, float height, float s, float t) {
    WCW_DepthMask(GL_FALSE);
    // The pending texture environment may switch blending on: every pass overwrites.
    rtApplyTexEnv();
    WCW_DisableBlend();
    texturedQuad(0, 0, width, height, 0, 0, s, t);
}

const Thumbnail* thumbnailAt(int index) {
    return index >= 0 && index < ps().thumbnailCount ? &ps().thumbnails[index] : nullptr;
}

void dropThumbnails() {
    PostState& s = ps();
    for (int i = 0; i < s.thumbnailCount; ++i)
        if (s.thumbnails[i].texture) gl().DeleteTextures(1, &s.thumbnails[i].texture);
    s.thumbnailCount = 0;
}

// Without support for other sizes the next power of two is used: 640 becomes 1024, 512 stays, and
// 0 becomes 1. The image then fills part of the texture.
int roundedSize(int size) {
    if (hasCap(kRdrCapsNonPow2)) return size;
    int p = 1;
    while (p < size) p <<= 1;
    return p;
}

// A new texture in the next thumbnail slot (none when the list is full).
GLuint thumbnailTexture(const char* name, int width, int height, bool depth) {
    PostState& s = ps();
    if (s.thumbnailCount >= kRtMaxThumbnails) return 0;
    const GLuint texture = depth ? glTryCreateTexture(GL_TEXTURE_2D, GL_DEPTH_COMPONENT24, width, height,
                                                      GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr)
                                 : glTryCreateTexture(GL_TEXTURE_2D, GL_RGB8, width, height, GL_RGB,
                                                      GL_UNSIGNED_BYTE, nullptr);
    if (!texture) return 0;
    glSetTextureSampling(GL_TEXTURE_2D, texture, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    Thumbnail& t = s.thumbnails[s.thumbnailCount++];
    t.texture = texture;
    std::snprintf(t.name, sizeof t.name, "%s", name);
    return texture;
}

// The current target's colour into a thumbnail.
void saveThumbnail(const PBuffer* t, const char* name) {
    if (!thumbnailsOn()) return;
    const GLuint texture = thumbnailTexture(name, roundedSize(t->textureWidth), roundedSize(t->textureHeight), false);
    if (texture) rtCopyToTexture(GL_TEXTURE_2D, texture, 0, 0, 0, t->width, t->height, false);
}

// A pass from one target into another; the source is bound on unit 0 and released after.
void runPass(int destination, const float* clear, int slot, const char* transformName, const float transform[4],
             PBuffer* source, float width, float height, const char* thumbnail) {
    PBuffer* d = target(destination);
    enterTarget(d);
    // Null keeps the old contents, which is enough when the quad covers the whole target, as in
    // both blur passes.
    if (clear) clearTo(clear);
    bindEffect(slot);
    if (transformName) uploadParam(transformName, transform);
    rtPbufferBindTexture(source, 0);
    drawTargetQuad(width, height, sOf(source), tOf(source));
    rtPbufferReleaseTexture(source, 0);
    if (thumbnail) saveThumbnail(d, thumbnail);
}

// Half a texel each way, as {+s, +t, -s, -t} in texture coordinates: a 512 x 256 texture gives
// 1/1024, 1/512, -1/1024, -1/512. The texture's size counts, not the image's, because coordinates
// are fractions of the texture.
void halfTexelSteps(const PBuffer* source, float out[4]) {
    const float w = source->textureWidth ? 1.0f / float(source->textureWidth) : 0.0f;
    const float h = source->textureHeight ? 1.0f / float(source->textureHeight) : 0.0f;
    out[0] = 0.5f * w;
    out[1] = 0.5f * h;
    out[2] = -0.5f * w;
    out[3] = -0.5f * h;
}

// Creates or remakes one target and clears it to black. The target stays current afterwards, and
// the clear colour stays changed: setupPBuffers goes back to the window, and rtPostprocess
// restores the colour.
void makeTarget(int which, int width, int height, uint32_t flags) {
    PBufferRequest r{};
    r.target = target(which);
    r.width = width;
    r.height = height;
    r.flags = flags;
    r.samples = 1;
    r.aaLevel = 1;
    rtPbufferInit(&r);
    PBuffer* t = r.target;
    enterTarget(t);
    clearTo(kBlack);
}

bool floatState(const PBuffer& t) {
    return (t.state & kPbStateFloat) != 0;
}

// Makes the targets when the scene's reduced size or the float formats change, and otherwise
// leaves them alone. Sizes round up so that no edge pixel is lost: 1023 with a factor of 2 gives
// 512. GlowB stands for the three targets of that size, which are made together.
void setupPBuffers(const PBuffer* scene, int factor) {
    PostState& s = ps();
    const int width = (scene->width + factor - 1) / factor, height = (scene->height + factor - 1) / factor;
    const bool fbo = hasCap(kRdrCapsFbo);
    const bool fpRender = (rtFeaturesEnabled() & kRtFeatureFpRender) != 0;
    const bool floatTargets = hasCap(kRdrCapsFloatTargets);
    const PBuffer& glowB = s.targets[kRtPostGlowB];
    const PBuffer& lum2 = s.targets[kRtPostLuminance2];
    const bool floatChanged = floatState(glowB) != fpRender || floatState(lum2) != floatTargets;
    if (glowB.width != width || glowB.height != height || floatChanged) {
        const uint32_t base = kTargetFlags | (fbo ? kPbFbo : 0u);
        makeTarget(kRtPostGlowA, width, height, base | (fpRender ? kPbFloat : 0u));
        makeTarget(kRtPostGlowB, width, height, base | (fpRender ? kPbFloat : 0u));
        makeTarget(kRtPostBlurred, width, height, base);
        // The luminance and adapted targets have fixed sizes. A mere resize passes them by, so the
        // adapted brightness carries over instead of starting again from black.
        if (floatChanged || lum2.width == 0) {
            for (int i = 0; i < 4; ++i) {
                // Entry 3 is the 2 x 2 target, whose float state is compared above; flags that
                // disagreed with that test would have the targets remade frame after frame.
                const uint32_t flags = base | (i == 3 && floatTargets ? kPbFloat : 0u);
                makeTarget(kRtPostLuminance64 + i, kLuminanceSizes[i], kLuminanceSizes[i], flags);
            }
            const uint32_t adapted = base | (floatTargets ? kPbFloat : 0u);
            makeTarget(kRtPostAdaptedA, 2, 2, adapted);
            makeTarget(kRtPostAdaptedB, 2, 2, adapted);
        }
        rtWindowMakeCurrent();
    }
}

void shrink(PBuffer* scene) {
    const PBuffer* glowA = target(kRtPostGlowA);
    float steps[4];
    halfTexelSteps(scene, steps);
    runPass(kRtPostGlowA, kBlack, kSlotShrink2x, "g_Effects_TextTransformFP", steps, scene, float(glowA->width),
            float(glowA->height), "shrink");
}

// Reduces GlowA to one brightness in steps of 64, 16, 4 and 2 pixels a side, each pass reading the
// one before. The result in the 2 x 2 target is what lightAdaptation reads.
void sampleLog() {
    PBuffer* glowA = target(kRtPostGlowA);
    // An eighth of the source span behind one pixel of the 64 x 64 target, per axis: an image 320
    // wide in a 512 texture gives 320 / 64 / 512 / 8, about 0.00122.
    const float lum[4] = {
        glowA->textureWidth ? float(glowA->width) / 64.0f / float(glowA->textureWidth) * 0.125f : 0.0f,
        glowA->textureHeight ? float(glowA->height) / 64.0f / float(glowA->textureHeight) * 0.125f : 0.0f, 0, 0};
    runPass(kRtPostLuminance64, kBlack, kSlotShrink4xLum, "g_Effects_TextTransformFP", lum, glowA, 64, 64,
            "sampleLog1");
    const char* names[2] = {"sampleLog2", "sampleLog3"};
    for (int i = 0; i < 2; ++i) {
        PBuffer* source = target(kRtPostLuminance64 + i);
        const PBuffer* d = target(kRtPostLuminance16 + i);
        float steps[4];
        halfTexelSteps(source, steps);
        runPass(kRtPostLuminance16 + i, kBlack, kSlotShrink4x, "g_Effects_TextTransformFP", steps, source,
                float(d->width), float(d->height), names[i]);
    }
    // The last step reads the centre of the 4 x 4 image at every corner.
    PBuffer* source = target(kRtPostLuminance4);
    PBuffer* d = target(kRtPostLuminance2);
    enterTarget(d);
    clearTo(kMidGrey);
    bindEffect(kSlotShrink4x);
    float steps[4];
    halfTexelSteps(source, steps);
    uploadParam("g_Effects_TextTransformFP", steps);
    rtPbufferBindTexture(source, 0);
    // Half the image's share of the texture is its centre. With the same coordinate at the four
    // corners nothing is interpolated, and the target's four pixels get one value; runPass would
    // spread the source over them.
    const float cs = 0.5f * sOf(source), ct = 0.5f * tOf(source);
    WCW_DepthMask(GL_FALSE);
    rtApplyTexEnv();
    WCW_DisableBlend();
    const PlatGlApi& api = gl();
    const float w = float(d->width), h = float(d->height);
    const float corners[4][2] = {{0, 0}, {0, h}, {w, h}, {w, 0}};  // clockwise, as texturedQuad
    api.Begin(GL_QUADS);
    for (const auto& c : corners) {
        api.MultiTexCoord2fARB(GL_TEXTURE0_ARB, cs, ct);
        api.Vertex2f(c[0], c[1]);
    }
    api.End();
    rtPbufferReleaseTexture(source, 0);
    saveThumbnail(d, "sampleLog4");
}

// Feeds the effect the brightness just measured and the adapted one from before. The result goes
// into the second adapted target, because a texture cannot be reliably read while it is being
// drawn to.
void lightAdaptation() {
    PostState& s = ps();
    PBuffer* d = target(s.nextAdapted);
    PBuffer* current = target(kRtPostLuminance2);
    PBuffer* previous = target(s.previousAdapted);
    enterTarget(d);
    bindEffect(kSlotLightAdaptation);
    const float step[4] = {std::min(*rtSettings().frameTimeStep, kMaxTimeStep), 0, 0, 0};
    uploadParam("g_TimeStepFP", step);
    rtPbufferBindTexture(current, 0);
    rtPbufferBindTexture(previous, 1);
    drawTargetQuad(float(d->width), float(d->height), sOf(current), tOf(current));
    rtPbufferReleaseTexture(previous, 1);
    rtPbufferReleaseTexture(current, 0);
    // From here previousAdapted names the target just written: finalPass reads it this frame, and
    // the next adaptation starts from it. The pointer d still refers to it for the thumbnail.
    std::swap(s.previousAdapted, s.nextAdapted);
    saveThumbnail(d, "lightAdapt");
}

// Blurs GlowA horizontally into GlowB, then GlowB vertically into Blurred. The three share one
// size, so GlowA's steps and either width serve both passes. Unlike in the shrink passes, the
// steps are whole texels.
void doBlur() {
    PBuffer* glowA = target(kRtPostGlowA);
    PBuffer* glowB = target(kRtPostGlowB);
    const float steps[4] = {glowA->textureWidth ? 1.0f / float(glowA->textureWidth) : 0.0f,
                            glowA->textureHeight ? 1.0f / float(glowA->textureHeight) : 0.0f, 0, 0};
    const bool locked = wcwBlendLocked() != 0;
    if (!locked) WCW_PushBlendFunc(GL_ZERO, GL_ONE);
    runPass(kRtPostGlowB, nullptr, kSlotHblur, "g_Effects_TextTransformFP", steps, glowA, float(glowA->width),
            float(glowA->height), nullptr);
    runPass(kRtPostBlurred, nullptr, kSlotVblur, "g_Effects_TextTransformFP", steps, glowB, float(glowB->width),
            float(glowB->height), "doBlur1");
    if (!locked) WCW_PopBlendFunc();
}

RtDofValues dofValues(const RtLightingBlock& b) {
    return RtDofValues{b.dofFocusDistance, b.dofFocusBlur, b.dofNearDistance,
                       b.dofNearBlur,      b.dofFarDistance, b.dofFarBlur};
}

// Runs before the scene is bound, as an upload binds the table on unit 0 and would displace it. An
// unchanged table costs no upload.
void buildDofTable(const RtLightingBlock& b) {
    PostState& s = ps();
    // A missing texture has no contents, so the table is marked unbuilt; the update then reports a
    // change and the upload follows.
    if (!s.dofTexture) s.dof.built = false;
    if (!rtDofTableUpdate(s.dof, dofValues(b))) return;
    const PlatGlApi& api = gl();
    if (!s.dofTexture) api.GenTextures(1, &s.dofTexture);
    WCW_BindTexture(0, s.dofTexture, GL_TEXTURE_1D);
    api.TexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    api.TexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Distances beyond the table's ends keep the end texel; wrapping would give the far side the
    // near side's blur.
    api.TexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    // Texels are single bytes, and an alignment of 1 rules out row padding whatever the table
    // size; 4, GL's default, is put back for later uploads.
    api.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    api.TexImage1D(GL_TEXTURE_1D, 0, GL_LUMINANCE8, kDofTableSize, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, s.dof.texels);
    api.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Expects at least one effect, which rtPostprocess ensures: with bloom and depth of field off,
// desaturation is what remains. All three together give slot 19.
int finalSlot(bool bloom, bool dof, bool desaturate) {
    if (bloom && !dof) return desaturate ? kSlotTonemap2Desaturate : kSlotTonemap2;
    if (bloom) return desaturate ? kSlotDofBloomFinalDesaturate : kSlotDofBloomFinal;
    if (dof) return desaturate ? kSlotDofFinalDesaturate : kSlotDofFinal;
    return kSlotSimpleDesaturate;
}

// The filter belongs to the texture and not to the unit, so it is set after binding and again on
// each use: nonzero picks nearest, 0 linear.
void bindSceneColor(PBuffer* scene, int filterValue) {
    rtPbufferBindTexture(scene, 0);
    const GLint filter = filterValue ? GL_NEAREST : GL_LINEAR;
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// Draws the finished image into the window. Units are fixed per source: scene on 0, adapted
// brightness on 1, blurred image on 2, and depth of field adds its blur table on 4. Parameters are
// worked out first, and the sources are released at the end so that the targets can be drawn to
// again.
void finalPass(PBuffer* scene, bool bloom, bool dof, bool desaturate) {
    PostState& s = ps();
    const RtLightingBlock& b = rtLighting();
    const float* p = rtState().savedProjection;
    // In GL's column-major order, elements 10 and 14 make clip z and 11 and 15 clip w; together
    // they relate a stored depth to a distance from the eye.
    const float project[4] = {p[15], p[14], 2 * p[11], 2 * p[10]};
    const float desaturation[4] = {b.desaturation, 0, 0, 0};
    float range[4] = {};
    if (dof) {
        buildDofTable(b);
        range[0] = s.dof.start;
        range[1] = s.dof.end;
        // The reciprocal turns a distance past the start into a place in the table: with a start
        // of 10 and an end of 110 it is 0.01, so a distance of 60 lies at 0.5.
        range[2] = s.dof.range != 0 ? 1.0f / s.dof.range : 0.0f;
    }
    float expected[4] = {};
    if (bloom) rtToneMapParams(b.luminance, b.tonemapWeight, b.bloomWeight, expected);

    rtWindowMakeCurrent();
    clearTo(nullptr);
    rdrSetup2DRendering();
    rtApplyTexEnv();  // before the sources are bound, as in enterTarget

    bindSceneColor(scene, b.renderScaleFilter);
    PBuffer* adapted = target(s.previousAdapted);
    PBuffer* blurred = target(kRtPostBlurred);
    if (bloom) rtPbufferBindTexture(adapted, 1);
    rtPbufferBindTexture(blurred, 2);
    const bool extra = dof && *rtSettings().useMRTs && scene->extraCount > 0;
    if (dof) {
        if (extra) {
            WCW_BindTexture(3, scene->extraColorTextures[0], GL_TEXTURE_2D);
        } else {
            rtPbufferBindDepthTexture(scene);
        }
        if (rdr_caps.numTexUnits > 4) WCW_BindTexture(4, s.dofTexture, GL_TEXTURE_1D);
    }

    bindEffect(finalSlot(bloom, dof, desaturate));
    if (bloom) uploadParam("g_Effects_ExpectedLumFP", expected);
    if (dof) {
        uploadParam("g_Effects_DofParam2FP", range);
        uploadParam("g_Effects_DofProjectFP", project);
    }
    if (desaturate) uploadParam("g_Effects_DesaturateParamFP", desaturation);

    gl().Disable(GL_DEPTH_TEST);
    gl().Disable(GL_ALPHA_TEST);
    drawTargetQuad(float(rtRenderWidth()), float(rtRenderHeight()), sOf(scene), tOf(scene));

    if (dof) {
        // The 1-D table and the depth source are replaced by plain textures, or later draws with
        // those units enabled would sample them.
        if (rdr_caps.numTexUnits > 4) WCW_BindTexture(4, rtState().defaultTexture, GL_TEXTURE_2D);
        rtBindWhiteTextureUnit3();
    }
    rtPbufferReleaseTexture(blurred, 2);
    if (bloom) rtPbufferReleaseTexture(adapted, 1);
    rtPbufferReleaseTexture(scene, 0);
    WCW_DisableFragmentProgram();
    gl().Enable(GL_ALPHA_TEST);
    rdrFinish2DRendering();
}

// Fixed-function texturing from unit 0 (the white texture on unit 1 leaves it unchanged).
void plainTexturing() {
    WCW_DisableFragmentProgram();
    WCW_BindTexture(1, rtState().defaultTexture, GL_TEXTURE_2D);
    WCW_EnableTexTarget(0, GL_TEXTURE_2D);
    WCW_Color4ub(255, 255, 255, 255);
}

void bindNearest(GLuint texture) {
    WCW_BindTexture(0, texture, GL_TEXTURE_2D);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

float ratio(int a, int b) {
    return b ? float(a) / float(b) : 0.0f;
}

// Both composites start alike: the screen cleared to black, 2-D drawing, plain texturing.
bool beginComposite(const void* payload, RtCompositeCmd* c) {
    // Nothing has been changed yet at this point, so on false the caller just returns; on true it
    // has to end with rdrFinish2DRendering.
    if (!payload) return false;
    std::memcpy(c, payload, sizeof *c);
    int32_t mask = kRtClearSetBlack | kRtClearColor | kRtClearDepth | kRtClearStencil;
    rtClearCmd(&mask);
    rdrSetup2DRendering();
    rtApplyTexEnv();
    plainTexturing();
    return true;
}

}  // namespace

void rdrRenderScaledDirect(PBuffer* scene) {
    if (!scene) return;
    rdrSetup2DRendering();
    rtApplyTexEnv();  // first, so that the blending chosen below holds
    bindSceneColor(scene, rtLighting().renderScaleFilter);
    WCW_EnableTexTarget(0, GL_TEXTURE_2D);
    // Applying the environment left the last model's texture on unit 1, which would modulate
    // the scene; the white texture there leaves it unchanged.
    WCW_BindTexture(1, rtState().defaultTexture, GL_TEXTURE_2D);
    WCW_Color4ub(255, 255, 255, 255);
    if (!(VTR_HOOK_INSTALLED(rtHooks(), shaderMode) && rtHooks().shaderMode() != 0)) WCW_DisableFragmentProgram();
    const bool locked = wcwBlendLocked() != 0;
    if (!locked) WCW_PushBlendFunc(GL_ZERO, GL_ONE);
    gl().Disable(GL_ALPHA_TEST);
    texturedQuad(0, 0, float(rtRenderWidth()), float(rtRenderHeight()), 0, 0, sOf(scene), tOf(scene));
    gl().Enable(GL_ALPHA_TEST);
    if (!locked) WCW_PopBlendFunc();
    rtPbufferReleaseTexture(scene, 0);
    rdrFinish2DRendering();
}

// Runs the chain, or draws the scene directly when no effect is asked for. Bloom needs the
// brightness steps and the blur, depth of field just the blur, and desaturation neither, so the
// passes in between depend on which are on.
void rtPostprocess(PBuffer* scene) {
    if (!scene) return;
    const RtLightingBlock& b = rtLighting();
    const RtPostEffects effects = rtPostEffects(rtFeaturesEnabled(), b.bloomWeight, b.tonemapWeight, dofValues(b),
                                                b.desaturation);
    if (!effects.bloom && !effects.dof && !effects.desaturate) {
        rdrRenderScaledDirect(scene);
        return;
    }
    const int factor = rtPostShrinkFactor(b.bloomScale);
    // rtHdrThumbnailsCmd empties the list after showing it. If that did not run, the earlier
    // textures are freed here; the list would otherwise fill up and new thumbnails be refused.
    if (ps().thumbnailCount > 1) dropThumbnails();
    if (thumbnailsOn()) {
        const int width = roundedSize(scene->textureWidth), height = roundedSize(scene->textureHeight);
        const GLuint color = thumbnailTexture("Color", width, height, false);
        const GLuint depth = thumbnailTexture("Depth", width, height, true);
        pbufferMakeCurrent(scene);
        rtCopyToTexture(GL_TEXTURE_2D, color, depth, 0, 0, scene->width, scene->height, false);
    }
    float clearColor[4] = {};
    // clearTo changes GL's clear colour, so the caller's is fetched here and put back at the end.
    gl().GetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    rdrSetup2DRendering();
    setupPBuffers(scene, factor);
    if (effects.bloom || effects.dof) shrink(scene);
    if (effects.bloom) {
        sampleLog();
        lightAdaptation();
        doBlur();
    } else if (effects.dof) {
        doBlur();
    }
    finalPass(scene, effects.bloom, effects.dof, effects.desaturate);
    rdrFinish2DRendering();
    gl().ClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
}

// The payload holds the pointer itself, copied out bytewise because that needs no alignment. A
// null payload becomes a null scene, which draws nothing.
void rtPostprocessCmd(void* payload) {
    PBuffer* scene = nullptr;
    if (payload) std::memcpy(&scene, payload, sizeof scene);
    rtPostprocess(scene);
}

void rtRenderScaledDirectCmd(void* payload) {
    PBuffer* scene = nullptr;
    if (payload) std::memcpy(&scene, payload, sizeof scene);
    rdrRenderScaledDirect(scene);
}

void rtHdrThumbnailsCmd(void*) {
    PostState& s = ps();
    WCW_ReadState();
    WCW_ResetState();
    rdrSetup2DRendering();
    rtApplyTexEnv();
    const bool locked = wcwBlendLocked() != 0;
    if (!locked) WCW_PushBlendFunc(GL_ZERO, GL_ONE);
    gl().Disable(GL_ALPHA_TEST);
    plainTexturing();
    const int height = rtRenderHeight();
    const RtHooks& hooks = rtHooks();
    for (int i = 0; i < s.thumbnailCount; ++i) {
        const Thumbnail& t = s.thumbnails[i];
        if (!t.texture) continue;
        bindNearest(t.texture);
        const float x = float(8 + (kRtThumbnailSize + 8) * i);
        texturedQuad(x, 8, x + float(kRtThumbnailSize), float(8 + kRtThumbnailSize), 0, 0, 1, 1);
        VTR_CALL_HOOK(hooks, debugText, (8 + (kRtThumbnailSize + 8) * i) / 8, (height - 136) / 8 - 1, t.name);
    }
    WCW_Color4ub(255, 255, 255, 255);
    WCW_BindTexture(0, rtState().defaultTexture, GL_TEXTURE_2D);
    gl().Enable(GL_ALPHA_TEST);
    if (!locked) WCW_PopBlendFunc();
    rdrFinish2DRendering();
    dropThumbnails();
}

// Adds the two blocks over black, with sums limited to 1: 0.6 and 0.7 give 1. Here x and y place
// the block on the screen, and the texture is read from its corner.
void rtCompositeAddCmd(void* payload) {
    RtCompositeCmd c;
    if (!beginComposite(payload, &c)) return;
    const bool locked = wcwBlendLocked() != 0;
    if (!locked) WCW_PushBlendFunc(GL_ONE, GL_ONE);
    for (const RtCompositeBlock* k : {&c.a, &c.b}) {
        bindNearest(k->texture);
        texturedQuad(float(k->x), float(k->y), float(k->x + k->width), float(k->y + k->height), 0, 0,
                     ratio(k->width, k->textureWidth), ratio(k->height, k->textureHeight));
    }
    if (!locked) WCW_PopBlendFunc();
    rdrFinish2DRendering();
}

// Multiplies the two blocks. Unlike in rtCompositeAddCmd, x and y pick the part of the texture,
// and both blocks are drawn from the origin: an x of 64 and a width of 320 in a 512 texture read s
// from 0.125 to 0.75.
void rtCompositeMultiplyCmd(void* payload) {
    RtCompositeCmd c;
    if (!beginComposite(payload, &c)) return;
    const bool locked = wcwBlendLocked() != 0;
    int pushed = 0;
    for (const RtCompositeBlock* k : {&c.a, &c.b}) {
        if (!locked) {
            // The first block replaces, the second multiplies what is there.
            if (k == &c.a) WCW_PushBlendFunc(GL_ZERO, GL_ONE);
            else WCW_PushBlendFunc(GL_ZERO, GL_DST_COLOR);
            ++pushed;
        }
        bindNearest(k->texture);
        texturedQuad(0, 0, float(k->width), float(k->height), ratio(k->x, k->textureWidth),
                     ratio(k->y, k->textureHeight), ratio(k->x + k->width, k->textureWidth),
                     ratio(k->y + k->height, k->textureHeight));
    }
    while (pushed-- > 0) WCW_PopBlendFunc();
    rdrFinish2DRendering();
}

// An index out of range is clamped, so -1 answers the first target.
const PBuffer& rtPostTarget(int which) {
    return ps().targets[std::clamp(which, 0, kRtPostTargetCount - 1)];
}

int rtPostPreviousAdapted() {
    return ps().previousAdapted;
}

uint32_t rtPostDofTexture() {
    return ps().dofTexture;
}

int rtThumbnailCount() {
    return ps().thumbnailCount;
}

// Points into the list's own storage, so the text changes when the slot is refilled.
const char* rtThumbnailName(int index) {
    const Thumbnail* t = thumbnailAt(index);
    return t ? t->name : nullptr;
}

uint32_t rtThumbnailTexture(int index) {
    const Thumbnail* t = thumbnailAt(index);
    return t ? t->texture : 0;
}

void rtPostprocessReset() {
    PostState& s = ps();
    // Without loaded GL functions nothing can be deleted and the state is just forgotten.
    // Otherwise deletion comes before the assignment, which overwrites the names needed for it; a
    // nonzero width marks a target that was made.
    if (gl().DeleteTextures) {
        dropThumbnails();
        for (PBuffer& t : s.targets)
            if (t.width) rtPbufferDelete(&t);
        if (s.dofTexture) gl().DeleteTextures(1, &s.dofTexture);
    }
    s = PostState{};
}
