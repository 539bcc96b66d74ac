// Ambient occlusion's buffers, effect and passes (render commands 94 and 95), and the feature
// demonstration that command 95 keeps running.
#include "renderthread/rtssao.h"

#include "platform/fs.h"
#include "platform/media/cgeffect.h"
#include "platform/media/glapi.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcgfx.h"
#include "renderthread/rtfilter.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtpbuffer.h"
#include "renderthread/rtquads.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtstate.h"
#include "renderthread/rttweak.h"
#include "renderthread/wcw.h"
#include "system/image.h"
#include "system/mathutil.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The defaults for the postWeight parameter. The first setup with a strength loads them, and the
// power is then overwritten by the command's postPower in that same call, so in practice the scale
// and the fake irradiance factor are what last.
constexpr float kPostScale = 2.0f;
constexpr float kPostPower = 1.0f;
constexpr float kFakeIrradianceScale = 0.4f;
constexpr float kSigma[4] = {2.0f, 1.0f, 0.0003f, 0.0f};
constexpr float kNearFarLimit[4] = {4.0f, 10.0f, 0, 0};
constexpr float kPixelDepthSpread[4] = {1.0f, 0.005f, 0, 0};
constexpr float kPreWeight[4] = {0.05f, 0.5f, 1.0f, 0.0001f};
constexpr float kZeroBorder[4] = {0, 0, 0, 0};
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// glOrtho (-1, 1, -1, 1, 0, 1).
constexpr float kOrtho[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, 0, 0, 0, -1, 1};
constexpr const char* kProfileOptions =
    "MaxInstructions=2048,NumInstructionSlots=4096,NumMathInstructionSlots=4096,MaxLocalParams=1024,NumTemps=512";

// The values index both kTechniqueNames and SsaoState::techniques. The four ssao entries must stay
// adjacent and in rising quality, because occlusion() adds strength - 1 to kSsaoLow: strength 3
// gives kSsaoLow + 2, which is kSsaoHigh.
enum Technique {
    kColor2d, kDepth2d, kColorDepth2d, kColorDepthAverage2d, kColorDepthMin2d, kColorDepthMax2d, kColorFog2d,
    kColorBlendFog2d, kBlurFast2d, kGaussian1d, kGaussianDepth1d, kBilateral1d, kBilateralDepth1d, kTrilateral1d,
    kSsaoLow, kSsaoMedium, kSsaoHigh, kSsaoUltra, kTechniqueCount,
};
// Must keep the order of the enum above, since loadEffect() looks each technique up by its index
// here.
constexpr const char* kTechniqueNames[kTechniqueCount] = {
    "color2d",     "depth2d",        "colorDepth2d",    "colorDepthAverage2d", "colorDepthMin2d", "colorDepthMax2d",
    "colorFog2d",  "colorBlendFog2d", "blurFast2d",     "gaussian1d",          "gaussianDepth1d", "bilateral1d",
    "bilateralDepth1d", "trilateral1d", "ssaoLow",      "ssaoMedium",          "ssaoHigh",        "ssaoUltra",
};
// Used for a presence check after loading, not for setting values: the passes set parameters by
// name, so a new parameter belongs both there and in this list.
constexpr const char* kParameterNames[] = {
    "ModelViewProj", "screenstep", "depthTex", "depthTexNPOT", "colorTex", "colorTexNPOT", "color2Tex",
    "color2TexNPOT", "reducedDepthTex", "reducedDepthTexNPOT", "reducedColorTex", "reducedColorTexNPOT",
    "ssaoSize", "randomVectorSize", "randomVectors", "nearFar", "nearFarLimit", "pixelDepthSpread", "preWeight",
    "postWeight", "sampleCount", "sampleVectors", "sigma", "newFeature", "fogColor", "fogParam", "depthInvMatrix",
};
// The technique of each blur type (0: no blur).
constexpr int kBlurTechniques[7] = {-1, kBlurFast2d, kGaussian1d, kBilateral1d, kGaussianDepth1d, kBilateralDepth1d,
                                    kTrilateral1d};

// The null entry ends the list for the tweak menu; the values below pair with the names by
// position.
constexpr const char* kChoiceNames[] = {"Off", "On", nullptr};
constexpr int kChoiceValues[] = {0, 1};

// GL object names, with 0 for none. The per-GPU arrays hold one set per GPU so that a frame does
// not read what another GPU drew. One frame buffer object serves the off-screen passes, with its
// attachments swapped by setupFbo().
struct Buffers {
    GLuint fbo = 0, black = 0, white = 0;
    GLuint screenColor[kSsaoMaxGpus] = {}, screenDepth[kSsaoMaxGpus] = {};
    // The occlusion and its depth are ssaoWidth x ssaoHeight, the blurred pair is blurWidth x
    // blurHeight, and the intermediate pair is blurWidth x ssaoHeight because the first blur pass
    // changes only the width.
    GLuint ssaoDepth[kSsaoMaxGpus] = {}, occlusion[kSsaoMaxGpus] = {};
    GLuint blurDepth[kSsaoMaxGpus] = {}, blurred[kSsaoMaxGpus] = {};
    GLuint midDepth[kSsaoMaxGpus] = {}, intermediate[kSsaoMaxGpus] = {};
    // Filled in only when the depth factor is above 1; otherwise they stay 0 and the occlusion
    // reads the full-size screen textures.
    GLuint reducedColor[kSsaoMaxGpus] = {}, reducedDepth[kSsaoMaxGpus] = {};
};

// Everything the two render commands share: the settings in force, the key the buffers were built
// for, the GL objects, the effect and the demonstration.
struct SsaoState {
    bool started = false;  // the first command with a strength set the defaults
    int strength = 0, blurType = 0;
    float postPower = kPostPower, postScale = kPostScale, fakeScale = kFakeIrradianceScale;
    bool fakeIrradiance = false;
    int sampleCount = 0;
    std::vector<float> kernel;
    GLenum textureTarget = GL_TEXTURE_2D;
    // What the buffers were made for.
    bool made = false;
    // Together with madeFake, madeTarget and gpus this is the key that rtSsaoSetup() compares with
    // a new command. rtSsaoFree() clears made, which alone is enough to force a rebuild.
    int width = 0, height = 0, factors[3] = {};
    bool madeFake = false;
    GLenum madeTarget = 0;
    int gpus = 0;
    SsaoSizes sizes{};
    SsaoFormats formats{}, reducedFormats{};
    Buffers b;
    GLuint randomVectors = 0;
    CgEffect* effect = nullptr;
    CgTechnique* techniques[kTechniqueCount] = {};
    // A single slot, so setupFbo() and endFbo() must come in pairs and cannot be nested: an inner
    // call would overwrite the frame buffer the outer one has to restore.
    GLint savedFrameBuffer = 0;
    // Which per-GPU set this frame uses, chosen by rtSsaoSetup() and read by draw().
    int copy = 0;
    SsaoDemo demo;
    // Indexed like the three menu entries: occlusion, everything else, both. The first two double
    // as the side passed to rtSsaoDemoApply(); 1 is On.
    int choices[3] = {1, 1, 1};
    bool menuRegistered = false;
    std::string dumpFolder;
};

SsaoState& st() {
    static SsaoState s;
    return s;
}

const PlatGlApi& gl() {
    return platGl();
}

// Zeroing the name makes a second delete harmless, which the format search and the rebuild rely on
// when they delete before creating.
void deleteTexture(GLuint& name) {
    if (name) gl().DeleteTextures(1, &name);
    name = 0;
}

void deleteRenderbuffer(GLuint& name) {
    if (name && gl().DeleteRenderbuffersEXT) gl().DeleteRenderbuffersEXT(1, &name);
    name = 0;
}

// Walks the full array and not just the GPUs in use, so sets left over from a larger GPU count go
// too.
void deleteCandidate(Buffers& b) {
    for (int i = 0; i < kSsaoMaxGpus; ++i) {
        deleteRenderbuffer(b.ssaoDepth[i]);
        deleteRenderbuffer(b.blurDepth[i]);
        deleteRenderbuffer(b.midDepth[i]);
        deleteTexture(b.occlusion[i]);
        deleteTexture(b.blurred[i]);
        deleteTexture(b.intermediate[i]);
    }
}

void deleteReduced(Buffers& b) {
    for (int i = 0; i < kSsaoMaxGpus; ++i) {
        deleteTexture(b.reducedColor[i]);
        deleteTexture(b.reducedDepth[i]);
    }
}

void deleteBuffers(Buffers& b) {
    deleteCandidate(b);
    deleteReduced(b);
    for (int i = 0; i < kSsaoMaxGpus; ++i) {
        deleteTexture(b.screenColor[i]);
        deleteTexture(b.screenDepth[i]);
    }
    deleteTexture(b.black);
    deleteTexture(b.white);
    if (b.fbo && gl().DeleteFramebuffersEXT) gl().DeleteFramebuffersEXT(1, &b.fbo);
    b.fbo = 0;
}

// Attaches the depth (a texture, or else the renderbuffer) and the colour texture to the
// occlusion's frame buffer, remembering the one bound before; answers its status.
uint32_t setupFbo(GLuint depthTexture, GLenum textureTarget, GLuint colorTexture, GLenum depthTarget,
                  GLuint depthRenderbuffer, int width, int height) {
    SsaoState& s = st();
    const PlatGlApi& api = gl();
    // Saves the colour mask and the viewport, among other state, and endFbo() brings them back. A
    // colour mask set before this call is therefore still in force after endFbo(), while depth
    // state is not covered at all.
    api.PushAttrib(GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT);
    // If the query below leaves the variable untouched, endFbo() binds 0, the window's own frame
    // buffer.
    s.savedFrameBuffer = 0;
    api.GetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &s.savedFrameBuffer);
    api.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, s.b.fbo);
    // The frame buffer object keeps its attachments between passes, so both attachment points are
    // set again on each call. Attaching a texture replaces a renderbuffer left by an earlier pass,
    // and the other way round.
    if (depthTexture) {
        api.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, depthTarget, depthTexture, 0);
    } else {
        api.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                       depthRenderbuffer);
    }
    api.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, textureTarget, colorTexture, 0);
    api.Viewport(0, 0, width, height);
    return rtCheckFboStatus(__LINE__, "setupFbo");
}

void endFbo() {
    gl().BindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(st().savedFrameBuffer));
    gl().PopAttrib();
}

// The status is taken before the clear, and the previous frame buffer is restored whatever the
// outcome, so a failed candidate leaves the binding as it was.
bool complete(GLuint depthTexture, GLenum target, GLuint color, GLuint depthRenderbuffer, int width, int height) {
    const uint32_t status = setupFbo(depthTexture, target, color, target, depthRenderbuffer, width, height);
    gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    endFbo();
    return status == GL_FRAMEBUFFER_COMPLETE_EXT;
}

int gpuCount() {
    return rtSliFbos();
}

// One candidate of the occlusion buffers: the three depth renderbuffers and the three textures
// of every GPU, each pair complete as a frame buffer.
bool probeOcclusion(void*, uint32_t color, uint32_t pixelFormat, uint32_t depth) {
    SsaoState& s = st();
    Buffers& b = s.b;
    const SsaoSizes& z = s.sizes;
    // Drops the candidate tried before. When this probe fails halfway, what it made stays in the
    // state until the next probe or initFbos() deletes it; when it succeeds, these same objects
    // are the ones the passes use.
    deleteCandidate(b);
    const int gpus = gpuCount();
    for (int i = 0; i < gpus; ++i) {
        b.ssaoDepth[i] = glTryCreateRenderbuffer(depth, z.ssaoWidth, z.ssaoHeight);
        b.blurDepth[i] = glTryCreateRenderbuffer(depth, z.blurWidth, z.blurHeight);
        // Width of the blurred image, height of the occlusion. With an occlusion of 640 x 360 and
        // a blur of 320 x 180 it is 320 x 360, the size between the horizontal and the vertical
        // pass.
        b.midDepth[i] = glTryCreateRenderbuffer(depth, z.blurWidth, z.ssaoHeight);
        if (!b.ssaoDepth[i] || !b.blurDepth[i] || !b.midDepth[i]) return false;
    }
    const GLenum target = s.textureTarget;
    for (int i = 0; i < gpus; ++i) {
        b.occlusion[i] = glTryCreateTexture(target, int(color), z.ssaoWidth, z.ssaoHeight, pixelFormat,
                                            GL_UNSIGNED_BYTE, nullptr);
        b.blurred[i] = glTryCreateTexture(target, int(color), z.blurWidth, z.blurHeight, pixelFormat,
                                          GL_UNSIGNED_BYTE, nullptr);
        b.intermediate[i] = glTryCreateTexture(target, int(color), z.blurWidth, z.ssaoHeight, pixelFormat,
                                               GL_UNSIGNED_BYTE, nullptr);
        if (!b.occlusion[i] || !b.blurred[i] || !b.intermediate[i]) return false;
    }
    // Frame buffers are checked only once the textures and renderbuffers of the GPUs in use exist,
    // so a format that cannot be allocated is rejected before anything is attached.
    for (int i = 0; i < gpus; ++i) {
        if (!complete(0, target, b.occlusion[i], b.ssaoDepth[i], z.ssaoWidth, z.ssaoHeight)) return false;
        if (!complete(0, target, b.blurred[i], b.blurDepth[i], z.blurWidth, z.blurHeight)) return false;
        if (!complete(0, target, b.intermediate[i], b.midDepth[i], z.blurWidth, z.ssaoHeight)) return false;
    }
    return true;
}

// One candidate of the reduced buffers: a colour and a depth texture at the reduced size.
bool probeReduced(void*, uint32_t color, uint32_t pixelFormat, uint32_t depth) {
    SsaoState& s = st();
    Buffers& b = s.b;
    const SsaoSizes& z = s.sizes;
    deleteReduced(b);
    const GLenum target = s.textureTarget;
    for (int i = 0; i < gpuCount(); ++i) {
        b.reducedColor[i] = glTryCreateTexture(target, int(color), z.reducedWidth, z.reducedHeight, pixelFormat,
                                               GL_UNSIGNED_BYTE, nullptr);
        // Depth is a texture here and not a renderbuffer, because the occlusion pass samples it
        // afterwards.
        b.reducedDepth[i] = glTryCreateTexture(target, int(depth), z.reducedWidth, z.reducedHeight,
                                               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        if (!b.reducedColor[i] || !b.reducedDepth[i]) return false;
        if (!complete(b.reducedDepth[i], target, b.reducedColor[i], 0, z.reducedWidth, z.reducedHeight))
            return false;
    }
    return true;
}

// A single byte, so the unpack alignment does not matter. The results feed samplers that have no
// image to read: 0 reads as black and 255 as white.
GLuint onePixel(uint8_t value) {
    return glTryCreateTexture(GL_TEXTURE_2D, GL_LUMINANCE8, 1, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, &value);
}

// The search's outcome on the console; answers whether a combination was found.
bool reportSearch(const SsaoFormats& f, const char* buffers) {
    if (!f.found) {
        std::printf("Could not find a valid rendertarget combination for the %s buffers\n", buffers);
        return false;
    }
    std::printf("Found a valid rendertarget combination for the %s buffers (color: %#04x / depth: %#04x)\n", buffers,
                f.color, f.depth);
    return true;
}

// Builds everything that depends on the screen size, the factors and the texture target. It
// deletes before it creates, so it can run again on a half-built state, as the rectangle retry
// does. After a failure the caller must retry or free, since some objects may remain.
bool initFbos() {
    SsaoState& s = st();
    Buffers& b = s.b;
    const PlatGlApi& api = gl();
    if (b.fbo) api.DeleteFramebuffersEXT(1, &b.fbo);
    b.fbo = 0;
    api.GenFramebuffersEXT(1, &b.fbo);
    deleteTexture(b.black);
    deleteTexture(b.white);
    b.black = onePixel(0);
    b.white = onePixel(255);
    if (!b.black || !b.white) return false;
    const int gpus = gpuCount();
    // Old copies are removed for the full array, but new ones are made just for the GPUs in use.
    for (int i = 0; i < kSsaoMaxGpus; ++i) {
        deleteTexture(b.screenColor[i]);
        deleteTexture(b.screenDepth[i]);
    }
    for (int i = 0; i < gpus; ++i) {
        // The copies of the view have the full screen size whatever the downsample factors are:
        // the composite needs them at full resolution.
        b.screenColor[i] = glTryCreateTexture(s.textureTarget, GL_RGBA8, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE,
                                              nullptr);
        b.screenDepth[i] = glTryCreateTexture(s.textureTarget, GL_DEPTH_COMPONENT24, s.width, s.height,
                                              GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        if (!b.screenColor[i] || !b.screenDepth[i]) return false;
    }
    // Must come before the searches, because both probes read their dimensions from s.sizes.
    s.sizes = rtSsaoSizes(s.width, s.height, s.factors[0], s.factors[1], s.factors[2]);
    s.formats = rtSsaoSearchFormats(s.fakeIrradiance, SsaoFormatProbe{&probeOcclusion, nullptr});
    if (!reportSearch(s.formats, "ssao")) {
        deleteCandidate(b);
        return false;
    }
    // A rebuild with a smaller depth factor must not leave the old reduced textures behind:
    // dumpDepth() would still find a name to write out.
    deleteReduced(b);
    s.reducedFormats = SsaoFormats{};
    if (s.sizes.depthFactor > 1) {
        s.reducedFormats = rtSsaoSearchReducedFormats(SsaoFormatProbe{&probeReduced, nullptr});
        if (!reportSearch(s.reducedFormats, "reduced")) {
            deleteReduced(b);
            return false;
        }
    }
    return true;
}

// Drops the pointers without destroying the effect. A null effect is what makes rtSsaoSetup() load
// it again.
void forgetEffect() {
    SsaoState& s = st();
    s.effect = nullptr;
    for (CgTechnique*& t : s.techniques) t = nullptr;
}

// On failure the effect stays null: rtSsaoViewDoneCmd() then skips the drawing, and the next setup
// with a strength tries the load again.
void loadEffect() {
    SsaoState& s = st();
    // The sampler type is compiled into the effect, so a change of texture target must be followed
    // by forgetEffect() and a new load.
    const char* rect = s.textureTarget == GL_TEXTURE_RECTANGLE_ARB ? "-DUSE_TEX_RECT=1" : "-DUSE_TEX_RECT=0";
    const char* options[] = {"-strict", "-profileopts", kProfileOptions, "-fastmath", rect, nullptr};
    // Done before loading, so that a failed load cannot leave techniques of the previous effect in
    // use.
    forgetEffect();
    if (cgfxLoadEffect("ssao", options) != 0) return;
    s.effect = cgfxGetEffect("ssao")->effect;
    if (!s.effect) return;
    // A technique that is not found stays null and drawTechnique() skips it, so its pass leaves
    // its target without a new image.
    for (int i = 0; i < kTechniqueCount; ++i) s.techniques[i] = cgGetNamedTechnique(s.effect, kTechniqueNames[i]);
    for (const char* name : kParameterNames)
        if (!cgGetNamedEffectParameter(s.effect, name) && *rtShaderOptions().shaderInitLogging)
            std::printf("ssao: the effect has no parameter %s\n", name);
}

void makeRandomVectors() {
    SsaoState& s = st();
    deleteTexture(s.randomVectors);
    const std::vector<uint8_t> rgb = rtSsaoMakeRandomVectors(kSsaoRandomSize);
    // The bytes are packed without row padding. At size 4 a row is 12 bytes and would fit the
    // default alignment of 4 as well, but a size of 5 gives 15 bytes, which GL would otherwise
    // read as 16.
    gl().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    s.randomVectors = glTryCreateTexture(GL_TEXTURE_2D, GL_RGBA8, kSsaoRandomSize, kSsaoRandomSize, GL_RGB,
                                         GL_UNSIGNED_BYTE, rgb.data());
    gl().PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (s.randomVectors)
        glSetTextureSampling(GL_TEXTURE_2D, s.randomVectors, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT);
}

// The last resort when no buffer combination works. It clears the setting and the feature bit as
// well as the local strength; rtSsaoFree() leaves the strength alone, so it is zeroed here to keep
// the end-of-view command from drawing.
void disableAmbientOcclusion() {
    SsaoState& s = st();
    std::printf("initFbos failed, disabling SSAO\n");
    *rtSettings().ambientStrength = 0;
    rtFeaturesAllowed() &= ~kRtFeatureAmbient;
    rtSsaoFree();
    s.strength = 0;
}

// ---- Passes

void sampler(const char* name, GLuint texture, GLenum target, GLint filter, GLint wrap) {
    SsaoState& s = st();
    // A zero name has no sampling state to set, but the parameter is still written below, so the
    // effect does not keep a texture from an earlier pass.
    if (texture) glSetTextureSampling(target, texture, filter, filter, wrap, wrap);
    cgSetEffectSampler(s.effect, name, texture, target);
}

void vec4(const char* name, float x, float y, float z = 0, float w = 0) {
    const float v[4] = {x, y, z, w};
    cgSetEffectParameter4fv(st().effect, name, v);
}

void vec4(const char* name, const float v[4]) {
    cgSetEffectParameter4fv(st().effect, name, v);
}

// out = a x b in column-major order, element (row r, column c) at c * 4 + r. For example out[12]
// is a[0]b[12] + a[4]b[13] + a[8]b[14] + a[12]b[15]. out must not overlap a or b, as they are read
// while it is being written.
void mul44(const float a[16], const float b[16], float out[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float v = 0;
            for (int k = 0; k < 4; ++k) v += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = v;
        }
}

// A 4 x 4 inverse (the storage order does not matter: the inverse of the transpose is the
// transpose of the inverse); the identity for a singular matrix.
void invert44(const float m[16], float out[16]) {
    Mat44 in, inverse;
    std::memcpy(in, m, sizeof in);
    if (!invertMat44(in, inverse)) {
        std::memcpy(out, kIdentity, sizeof kIdentity);
        return;
    }
    std::memcpy(out, inverse, sizeof inverse);
}

// Reads the matrices loaded at the time of the call. Inside draw() these are kOrtho and the
// identity, so a quad from -1 to 1 covers the whole viewport. It must be called before the
// technique is drawn.
void modelViewProjection(bool transpose) {
    float mvp[16];
    mul44(wcwProjection(), wcwModelView(), mvp);
    cgSetEffectMatrixParameter(st().effect, "ModelViewProj", mvp, transpose);
}

// The technique's first pass over (x0, y0)-(1, 1) at depth z with coordinates (s0, t0)-(1, 1).
void drawTechnique(int technique, float x0, float y0, float s0, float t0, float z) {
    // -1 is the entry for no blur in kBlurTechniques, so a negative index counts as nothing to
    // draw.
    CgTechnique* t = technique >= 0 ? st().techniques[technique] : nullptr;
    if (!t || !cgGetFirstPass(t)) return;  // a technique without a pass draws nothing
    cgfxBeginPass(nullptr, t);
    const PlatGlApi& api = gl();
    // Clockwise: the window's front faces are clockwise with back faces culled, and the passes
    // leave culling as they find it.
    api.Begin(GL_QUADS);
    api.TexCoord2f(s0, t0);
    api.Vertex3f(x0, y0, z);
    api.TexCoord2f(s0, 1);
    api.Vertex3f(x0, 1, z);
    api.TexCoord2f(1, 1);
    api.Vertex3f(1, 1, z);
    api.TexCoord2f(1, t0);
    api.Vertex3f(1, y0, z);
    api.End();
    cgfxEndPass(t, nullptr);
    wcwResyncTextureState();
}

// For the off-screen passes, where the old contents may go. composite() calls drawTechnique()
// directly, because this clear would wipe the view it is meant to darken.
void drawFullScreen(int technique) {
    if (rtSliClear()) gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    drawTechnique(technique, -1, -1, 0, 0, 0);
}

// Averages the screen depth, and the colour when fake irradiance is on, into the reduced buffers.
// The screen copies must already be filled.
void reduceDepth(int c) {
    SsaoState& s = st();
    const PlatGlApi& api = gl();
    const GLenum target = s.textureTarget;
    // One screen texel in texture coordinates: at 1280 x 720 that is 1/1280 and 1/720.
    vec4("screenstep", 1.0f / float(s.width), 1.0f / float(s.height));
    modelViewProjection(true);
    sampler("depthTex", s.b.screenDepth[c], target, GL_NEAREST, GL_CLAMP_TO_EDGE);
    vec4("depthTexNPOT", float(s.width), float(s.height));
    if (s.fakeIrradiance) {
        sampler("colorTex", s.b.screenColor[c], target, GL_LINEAR, GL_CLAMP_TO_EDGE);
        vec4("colorTexNPOT", float(s.width), float(s.height));
    } else {
        // Without fake irradiance the colour result is not used: a white pixel feeds the sampler,
        // and colour writes are masked so that the pass writes depth alone.
        sampler("colorTex", s.b.white, GL_TEXTURE_2D, GL_NEAREST, GL_CLAMP_TO_EDGE);
        api.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    }
    // GL writes depth only while the depth test is enabled. GL_ALWAYS lets each fragment through,
    // so whatever the target held before does not matter.
    api.Enable(GL_DEPTH_TEST);
    api.DepthFunc(GL_ALWAYS);
    api.DepthMask(GL_TRUE);
    setupFbo(s.b.reducedDepth[c], target, s.b.reducedColor[c], target, 0, s.sizes.reducedWidth,
             s.sizes.reducedHeight);
    drawFullScreen(kColorDepthAverage2d);
    endFbo();
    // Back to the state draw() set up for the remaining passes. The colour mask has to be undone
    // by hand, since it was changed before setupFbo() saved it.
    api.Disable(GL_DEPTH_TEST);
    api.DepthMask(GL_FALSE);
    api.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void occlusion(int c) {
    SsaoState& s = st();
    const GLenum target = s.textureTarget;
    const SsaoSizes& z = s.sizes;
    // The same condition as the depthFactor > 1 test in draw(), so the reduced textures are read
    // exactly when reduceDepth() has filled them for this frame.
    const bool reduced = z.depthFactor >= 2;
    const GLuint depthSource = reduced ? s.b.reducedDepth[c] : s.b.screenDepth[c];
    if (depthSource) {
        // The border colour belongs to the bound texture, so the bind comes first. With the border
        // wrap mode, samples that fall outside the screen read depth 0 instead of repeating the
        // edge.
        WCW_BindTexture(0, depthSource, target);
        gl().TexParameterfv(target, GL_TEXTURE_BORDER_COLOR, kZeroBorder);
    }
    modelViewProjection(false);
    sampler("depthTex", s.b.screenDepth[c], target, GL_NEAREST, GL_CLAMP_TO_BORDER);
    vec4("depthTexNPOT", float(s.width), float(s.height));
    sampler("reducedDepthTex", depthSource, target, GL_NEAREST, GL_CLAMP_TO_BORDER);
    vec4("reducedDepthTexNPOT", float(z.reducedWidth), float(z.reducedHeight));
    if (s.fakeIrradiance) {
        sampler("reducedColorTex", reduced ? s.b.reducedColor[c] : s.b.screenColor[c], target, GL_LINEAR,
                GL_CLAMP_TO_EDGE);
    } else {
        // With no irradiance to add, the effect gets a black pixel as its colour source.
        sampler("reducedColorTex", s.b.black, GL_TEXTURE_2D, GL_NEAREST, GL_CLAMP_TO_EDGE);
    }
    vec4("reducedColorTexNPOT", float(z.reducedWidth), float(z.reducedHeight));
    vec4("ssaoSize", float(z.ssaoWidth), float(z.ssaoHeight));
    vec4("randomVectorSize", float(kSsaoRandomSize), float(kSsaoRandomSize));
    cgSetEffectSampler(s.effect, "randomVectors", s.randomVectors, GL_TEXTURE_2D);
    vec4("nearFar", *rtSettings().nearz, *rtSettings().farz);
    vec4("nearFarLimit", kNearFarLimit);
    vec4("pixelDepthSpread", kPixelDepthSpread);
    vec4("preWeight", kPreWeight);
    // In order: scale, power, a constant 1, and the fake irradiance factor.
    vec4("postWeight", s.postScale, s.postPower, 1.0f, s.fakeScale);
    vec4("sampleCount", float(s.sampleCount), 0);
    // One row of three floats per sample, so sampleCount must match the kernel's length;
    // rtSsaoSetup() replaces the two together.
    if (!s.kernel.empty()) cgSetEffectParameterRows(s.effect, "sampleVectors", s.kernel.data(), s.sampleCount, 3);
    setupFbo(0, target, s.b.occlusion[c], target, s.b.ssaoDepth[c], z.ssaoWidth, z.ssaoHeight);
    // Strength 1 picks kSsaoLow and 4 picks kSsaoUltra. Strength 0 would land on the technique
    // before them, but the end-of-view command does not draw at 0.
    drawFullScreen(kSsaoLow + (s.strength - 1));
    endFbo();
}

// Answers the texture the composite reads: the blurred one, or the occlusion when no blur ran.
GLuint blur(int c, int* width, int* height) {
    SsaoState& s = st();
    const GLenum target = s.textureTarget;
    const SsaoSizes& z = s.sizes;
    *width = z.ssaoWidth;
    *height = z.ssaoHeight;
    // A type outside 1..6 counts as no blur, which also keeps the table lookup below in range. The
    // size already reported is then the occlusion's own.
    if (s.blurType <= 0 || s.blurType > 6) return s.b.occlusion[c];
    const int technique = kBlurTechniques[s.blurType];
    const float sw = 1.0f / float(z.ssaoWidth), sh = 1.0f / float(z.ssaoHeight);
    modelViewProjection(true);
    sampler("colorTex", s.b.occlusion[c], target, GL_LINEAR, GL_CLAMP_TO_EDGE);
    vec4("colorTexNPOT", float(z.ssaoWidth), float(z.ssaoHeight));
    // Types 4 to 6 also weigh by depth and need the screen's depth copy; the others read the
    // occlusion alone.
    if (s.blurType >= 4) {
        sampler("depthTex", s.b.screenDepth[c], target, GL_NEAREST, GL_CLAMP_TO_EDGE);
        vec4("depthTexNPOT", float(s.width), float(s.height));
    }
    vec4("sigma", kSigma);
    // blurFast2d does both directions in one pass. It gets a full and a half texel step of the
    // occlusion texture: for a width of 640, 1/640 and 1/1280.
    if (s.blurType == 1) {
        vec4("screenstep", sw, sh, 0.5f * sw, 0.5f * sh);
        setupFbo(0, target, s.b.blurred[c], target, s.b.blurDepth[c], z.blurWidth, z.blurHeight);
        drawFullScreen(technique);
        endFbo();
    } else {
        // The other types are separable: first along x into the intermediate image, then along y
        // into the final one.
        vec4("screenstep", sw, 0);
        setupFbo(0, target, s.b.intermediate[c], target, s.b.midDepth[c], z.blurWidth, z.ssaoHeight);
        drawFullScreen(technique);
        endFbo();
        sampler("colorTex", s.b.intermediate[c], target, GL_LINEAR, GL_CLAMP_TO_EDGE);
        vec4("colorTexNPOT", float(z.blurWidth), float(z.ssaoHeight));
        // The step is still one over ssaoHeight, because the intermediate image has kept the
        // occlusion's height.
        vec4("screenstep", 0, sh);
        setupFbo(0, target, s.b.blurred[c], target, s.b.blurDepth[c], z.blurWidth, z.blurHeight);
        drawFullScreen(technique);
        endFbo();
    }
    *width = z.blurWidth;
    *height = z.blurHeight;
    return s.b.blurred[c];
}

void composite(int c, GLuint term, int termWidth, int termHeight, const WcwFog& fog) {
    SsaoState& s = st();
    const PlatGlApi& api = gl();
    const GLenum target = s.textureTarget;
    // Turns the occlusion side's wipe from percent into pixels: 50 percent of a 1280 pixel width
    // is 640.
    vec4("newFeature", float(rtRenderWidth()) * s.demo.current[0][0] / 100.0f,
         float(rtRenderHeight()) * s.demo.current[0][1] / 100.0f);
    modelViewProjection(true);
    // Without a term the white pixel is used. It is a GL_TEXTURE_2D even when the other buffers
    // are rectangle textures, so the target changes with it.
    sampler("colorTex", term ? term : s.b.white, term ? target : GL_TEXTURE_2D, GL_LINEAR, GL_CLAMP_TO_EDGE);
    vec4("colorTexNPOT", float(termWidth), float(termHeight));
    const float fogColor[4] = {fog.color[0], fog.color[1], fog.color[2], 1};
    vec4("fogColor", fogColor);
    const float range = fog.end - fog.start;
    // The third value is the reciprocal of the fog range, to save the effect a division: a fog
    // from 100 to 600 gives 0.002. Equal start and end give 0 instead of a division by zero.
    vec4("fogParam", fog.start, fog.end, range != 0 ? 1.0f / range : 0.0f,
         (rdr_caps.chip & kRdrChipNv1x) ? 1.0f : 0.0f);
    // The view's projection (render command 5): the passes drew with their own.
    float inverse[16];
    invert44(rtState().savedProjection, inverse);
    cgSetEffectMatrixParameter(s.effect, "depthInvMatrix", inverse, false);
    sampler("depthTex", s.b.screenDepth[c], target, GL_NEAREST, GL_CLAMP_TO_EDGE);
    vec4("depthTexNPOT", float(s.width), float(s.height));
    sampler("color2Tex", s.b.screenColor[c], target, GL_NEAREST, GL_CLAMP_TO_EDGE);
    vec4("color2TexNPOT", float(s.width), float(s.height));
    // Alpha is masked so that the view's own alpha channel survives the composite.
    api.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    api.Enable(GL_DEPTH_TEST);
    // Under kOrtho a z of -1 becomes -2 x -1 - 1 = 1, the far plane. GL_GREATER then passes where
    // the stored depth is nearer than that, so pixels still at the far plane keep their colour.
    // Depth writes are off, so the view's depth stays as it is.
    api.DepthFunc(GL_GREATER);
    drawTechnique(kColorBlendFog2d, -1, -1, 0, 0, -1.0f);
    api.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// An empty result means that no folder could be found, and dumpDepth() then writes nothing.
std::string dumpPath(const char* name) {
    SsaoState& s = st();
    std::string folder = s.dumpFolder;
    if (folder.empty()) {
        char buffer[4096];
        if (!fsDataDir(buffer, sizeof buffer)) return {};
        folder = buffer;
    }
    return folder + "/" + name;
}

// One depth texture as a TIFF of 32-bit depth values.
void dumpDepth(GLuint texture, int width, int height, const char* name) {
    // The reduced depth has no texture while the depth factor is 0 or 1, so this also skips its
    // dump.
    if (!texture || width <= 0 || height <= 0) return;
    const std::string path = dumpPath(name);
    if (path.empty()) return;
    // The product is taken in size_t so that large sizes do not overflow an int. GL scales depth
    // to the full 32-bit range: 0.0 reads as 0 and 1.0 as 4294967295.
    std::vector<uint32_t> depth(std::size_t(width) * std::size_t(height));
    WCW_BindTexture(0, texture, st().textureTarget);
    gl().GetTexImage(st().textureTarget, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depth.data());
    tiffWriteFile(width, path.c_str(), depth.data(), height, 1, 4, false);
}

// Runs the passes in their order of dependence: copy the view, reduce its depth, compute the
// occlusion, blur it, composite it over the view. The caller has checked the strength, the buffers
// and the effect.
void draw() {
    SsaoState& s = st();
    const PlatGlApi& api = gl();
    const int c = s.copy;
    wcwResyncTextureState();
    // The view's fog stays reachable through this pointer: the composite takes its colour and
    // range from it, and it is applied again at the end.
    WcwFog* current = wcwCurrentFog();
    WcwFog copy = *current;
    WCW_ApplyFog(&copy);
    WCW_DisableVertexProgram();
    WCW_DisableFragmentProgram();
    // The attribute stack does not hold the matrices themselves, so both are pushed separately
    // below.
    api.PushAttrib(GL_ALL_ATTRIB_BITS);
    api.Viewport(0, 0, s.width, s.height);
    api.MatrixMode(GL_PROJECTION);
    api.PushMatrix();
    api.MatrixMode(GL_MODELVIEW);
    api.PushMatrix();
    WCW_LoadModelViewIdentity();
    WCW_LoadProjection(kOrtho);
    api.Disable(GL_DEPTH_TEST);
    api.DepthMask(GL_FALSE);
    WCW_DisableBlend();
    api.Disable(GL_ALPHA_TEST);

    // Must precede the passes: they sample these copies, and the composite then draws over the
    // very picture they were taken from.
    rtCopyToTexture(s.textureTarget, s.b.screenColor[c], s.b.screenDepth[c], 0, 0, s.width, s.height, false);
    if (s.sizes.depthFactor > 1) reduceDepth(c);
    occlusion(c);
    int termWidth = 0, termHeight = 0;
    const GLuint term = blur(c, &termWidth, &termHeight);
    composite(c, term, termWidth, termHeight, *current);

    // The pops select their own matrix modes, so PopAttrib comes last and restores the caller's
    // mode.
    api.MatrixMode(GL_PROJECTION);
    api.PopMatrix();
    api.MatrixMode(GL_MODELVIEW);
    api.PopMatrix();
    api.PopAttrib();
    // The pops above went straight to GL, while the wrapper still holds the matrices loaded for
    // the passes. Its records are read back before other code relies on them.
    WCW_ReadState();
    WCW_ResetState();
    WCW_ReadProjection();
    WCW_ReadModelView();
    WCW_ApplyFog(current);
    // Written after the state is restored. While the setting stays on, each drawn view writes to
    // the same names again.
    if (*rtSettings().renderdump) {
        dumpDepth(s.b.screenDepth[c], s.width, s.height, kTiffDumpSsaoScreenDepthName);
        dumpDepth(s.b.reducedDepth[c], s.sizes.reducedWidth, s.sizes.reducedHeight, kTiffDumpSsaoReducedDepthName);
    }
}

// ---- The demonstration

void applyChoice(int side) {
    SsaoState& s = st();
    rtSsaoDemoApply(s.demo, side, s.choices[side]);
}

void applySsao() {
    applyChoice(0);
}

void applyAllButSsao() {
    applyChoice(1);
}

// Copies the combined choice over both single ones first, so the menu shows the same values the
// two sides are given.
void applyAll() {
    SsaoState& s = st();
    s.choices[0] = s.choices[1] = s.choices[2];
    applyChoice(0);
    applyChoice(1);
}

void registerMenu() {
    SsaoState& s = st();
    if (s.menuRegistered) return;
    // The end-of-view command calls this each time; the flag keeps the entries from being added
    // again.
    s.menuRegistered = true;
    tweakBeginSubmenu("Demo");
    // The menu keeps working on the addresses in the shared state, and the callback applies the
    // new value to its side.
    tweakAddChoice("New Features - SSAO", kChoiceNames, &s.choices[0], kChoiceValues, &applySsao);
    tweakAddChoice("New Features - All but SSAO", kChoiceNames, &s.choices[1], kChoiceValues, &applyAllButSsao);
    tweakAddChoice("New Features - All", kChoiceNames, &s.choices[2], kChoiceValues, &applyAll);
    tweakEndSubmenu();
}

// Moves the wipes one step, then handles a toggle request. A request therefore changes the targets
// now and the wipes start to move at the next call.
void newFeatureDemo() {
    SsaoState& s = st();
    SsaoDemo& d = s.demo;
    const RtSettings& settings = rtSettings();
    const bool moved = rtSsaoDemoStep(d, *settings.frameTime);
    if (moved) {
        // The setting is saved only on the first moving frame. Later frames would save the 0
        // forced below, and the caller's value would be lost when the wipes stop.
        if (!d.moving) {
            d.savedCubeFace = *settings.forceCubeFace;
            d.moving = true;
        }
        *settings.forceCubeFace = 0;
    } else if (d.moving) {
        *settings.forceCubeFace = d.savedCubeFace;
        d.moving = false;
    }
    // Values 1 to 3 flip the matching choice between 0 and 1. The request is cleared afterwards so
    // that it acts once; other values are just cleared.
    switch (*settings.newFeatureToggle) {
    case 1:
        s.choices[0] = !s.choices[0];
        applySsao();
        break;
    case 2:
        s.choices[1] = !s.choices[1];
        applyAllButSsao();
        break;
    case 3:
        s.choices[2] = !s.choices[2];
        applyAll();
        break;
    default: break;
    }
    *settings.newFeatureToggle = 0;
    registerMenu();
}

}  // namespace

void rtSsaoSetup(const RtSsaoSettingsCmd& r) {
    SsaoState& s = st();
    if (!s.started) {
        // Nothing has been made yet, so there is nothing to free and the defaults can wait for a
        // command that turns the effect on.
        if (r.strength == 0) return;
        s.started = true;
        s.postScale = kPostScale;
        s.postPower = kPostPower;
        s.fakeScale = kFakeIrradianceScale;
        const uint32_t flags = rdr_caps.rdrCapsFlags;
        // Rectangle textures are chosen only where sizes that are not powers of two are
        // unsupported and rectangles are. The choice is made once; after that only the fallback
        // below changes it.
        s.textureTarget = (!(flags & kRdrCapsNonPow2) && (flags & kRdrCapsTexRect)) ? GLenum(GL_TEXTURE_RECTANGLE_ARB)
                                                                                   : GLenum(GL_TEXTURE_2D);
    }
    s.strength = r.strength;
    s.blurType = r.blurType;
    s.postPower = r.postPower;
    // Consecutive frames rotate through the GPU sets: with two GPUs, frame 7 uses set 1 and frame
    // 8 set 0. The GPU count must be at least 1 for the remainder to be defined.
    s.copy = int(rtState().frameNumber % uint32_t(gpuCount()));
    if (s.strength == 0) {
        rtSsaoFree();
        WCW_SetFogForcedOff(0);
        return;
    }
    s.fakeIrradiance = rtSsaoFakeIrradiance(s.strength);
    const int count = rtSsaoSampleCount(s.strength);
    // The kernel depends on the count alone, so it is kept across changes of size or blur and made
    // again only when the count differs.
    if (count != s.sampleCount || s.kernel.empty()) {
        s.sampleCount = count;
        s.kernel = rtSsaoMakeSampleKernel(count);
    }
    // Widened from bytes to ints so that memcmp can compare them with the stored factors.
    const int factors[3] = {r.occlusionDownsample, r.blurDownsample, r.depthDownsample};
    const int gpus = gpuCount();
    const bool changed = !s.made || s.width != r.width || s.height != r.height ||
                         std::memcmp(s.factors, factors, sizeof factors) != 0 || s.madeFake != s.fakeIrradiance ||
                         s.madeTarget != s.textureTarget || s.gpus != gpus;
    if (changed) {
        // Also true after rtSsaoFree(), which zeroes madeTarget, so switching the effect off and
        // on again loads it anew.
        if (s.madeTarget != s.textureTarget) forgetEffect();
        // initFbos() replaces the buffers in any case; a change of GPU count starts from an empty
        // set first.
        if (s.gpus != gpus) deleteBuffers(s.b);
        s.width = r.width;
        s.height = r.height;
        std::memcpy(s.factors, factors, sizeof factors);
        s.madeFake = s.fakeIrradiance;
        s.madeTarget = s.textureTarget;
        s.gpus = gpus;
        s.made = initFbos();
        // A driver may offer ordinary textures of this size and still reject them as render
        // targets, so rectangles get one try. Both target fields change together, so that the next
        // command does not see a difference and rebuild.
        if (!s.made && s.textureTarget == GL_TEXTURE_2D && (rdr_caps.rdrCapsFlags & kRdrCapsTexRect)) {
            std::printf("initFbos failed, trying ARB_texture_rectangle\n");
            s.textureTarget = s.madeTarget = GL_TEXTURE_RECTANGLE_ARB;
            forgetEffect();
            s.made = initFbos();
        }
        if (!s.made) {
            disableAmbientOcclusion();
            return;
        }
    }
    // Comes after the buffers, because the fallback above may have changed the target the effect
    // is compiled for. The random vectors are made alongside it.
    if (!s.effect) {
        rtCgContext();
        loadEffect();
        makeRandomVectors();
    }
    // The view is now drawn without fog, since the composite blends fog in after the darkening.
    // rtSsaoViewDoneCmd() lifts this again, so the two commands have to enclose the view.
    WCW_SetFogForcedOff(1);
}

// Releases the buffers and clears their key, so the next setup rebuilds them. Strength, kernel,
// random vectors and effect pointers are left alone, and calling it twice is harmless.
void rtSsaoFree() {
    SsaoState& s = st();
    deleteBuffers(s.b);
    s.made = false;
    s.width = s.height = 0;
    std::memset(s.factors, 0, sizeof s.factors);
    s.gpus = 0;
    s.madeTarget = 0;
    s.sizes = SsaoSizes{};
    s.formats = s.reducedFormats = SsaoFormats{};
}

void rtSsaoEffectReloaded() {
    // The buffers and the effect's techniques are made again for the recompiled effect.
    forgetEffect();
    // The strength stays as set, but with made cleared the end-of-view command draws nothing until
    // the next setup.
    rtSsaoFree();
}

void rtSsaoSetupCmd(void* payload) {
    if (!payload) return;
    RtSsaoSettingsCmd r;
    // Copied out because the payload pointer carries no promise of alignment for the struct.
    std::memcpy(&r, payload, sizeof r);
    rtSsaoSetup(r);
}

void rtSsaoViewDoneCmd(void*) {
    SsaoState& s = st();
    // Comes before the test below, so fog is released even when nothing is drawn.
    WCW_SetFogForcedOff(0);
    if (s.strength != 0 && s.made && s.effect) draw();
    // Runs with the effect off too, so wipes in motion still finish and toggle requests are still
    // answered.
    newFeatureDemo();
}

SsaoBufferFacts rtSsaoFacts() {
    const SsaoState& s = st();
    SsaoBufferFacts f{};
    f.made = s.made;
    f.strength = s.strength;
    f.sampleCount = s.sampleCount;
    f.gpus = s.gpus;
    f.fakeIrradiance = s.fakeIrradiance;
    f.textureTarget = s.textureTarget;
    f.sizes = s.sizes;
    f.colorFormat = s.formats.color;
    f.depthFormat = s.formats.depth;
    f.reducedColorFormat = s.reducedFormats.color;
    f.reducedDepthFormat = s.reducedFormats.depth;
    f.effectLoaded = s.effect != nullptr;
    return f;
}

// A reference into the live state: its contents change when a setup brings another sample count.
const std::vector<float>& rtSsaoKernel() {
    return st().kernel;
}

void rtSsaoSetDumpFolder(const char* folder) {
    // Null or an empty folder goes back to the per-user data folder.
    st().dumpFolder = folder ? folder : "";
}

SsaoDemo& rtSsaoDemo() {
    return st().demo;
}

const int* rtSsaoDemoChoices() {
    return st().choices;
}

void rtSsaoReset() {
    // Assigns in place, so references and pointers handed out earlier stay valid but see the
    // defaults. The GL names are simply dropped, which is right only when the context that owned
    // them is gone.
    st() = SsaoState{};
}
