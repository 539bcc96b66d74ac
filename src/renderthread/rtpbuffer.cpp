// Render targets on the render thread: frame-buffer objects or back-buffer copies.
#include "renderthread/rtpbuffer.h"
#include "renderthread/rtstats.h"

#include "platform/media/glapi.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcommands.h"
#include "renderthread/rtfilter.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtstate.h"
#include "renderthread/wcw.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The target being drawn into; null means the window.
PBuffer* g_current = nullptr;
int g_creations = 0;
// While the variable it points at is non-zero, rtPbufferCreate builds every target anew instead of
// reusing one.
const int32_t* g_thrash = nullptr;
// One frame buffer shared by all blits in rtCopyToTexture, made at the first one.
GLuint g_copyFrameBuffer = 0;
// Set on the first switch away from the window, so that going from target to target does not
// overwrite the window's size with a target's.
bool g_sizeSaved = false;
int g_savedWidth = 0, g_savedHeight = 0;
// The window's viewport while its render size is the viewport's (a saved size of 0).
int g_savedViewportWidth = 0, g_savedViewportHeight = 0;
WcwFog* g_windowFog = nullptr;
// Handed on by address, so it has to be static; pbufferMakeCurrent refills it on each switch.
RtReadTarget g_readTarget{};

const PlatGlApi& gl() {
    return platGl();
}

bool has(uint32_t cap) {
    return (rdr_caps.rdrCapsFlags & cap) != 0;
}

// Smallest power of two not below v: 640 gives 1024, 512 stays 512, 0 and negatives give 1, and
// anything above 2^30 is held at 2^30.
int pow2Up(int v) {
    for (int k = 0; k < 31; ++k)
        if ((1 << k) >= v) return 1 << k;
    return 1 << 30;
}

bool isFbo(const PBuffer* t) {
    return (t->flags & kPbFbo) != 0;
}

// How many entries of the per-copy arrays are in use, at least 1 even if creation stopped before
// copyCount was set.
int copyCountInUse(const PBuffer* t) {
    return isFbo(t) ? (t->copyCount > 0 ? t->copyCount : 1) : 1;
}

// Describes the target as a copy of the back buffer. No GL object is made here; the textures come
// into being when rtPbufferFinish copies into them.
void useBackBuffer(PBuffer* t, const PBufferRequest& r) {
    t->samples = 1;
    t->supersample = 1;
    t->requestedSamples = r.samples;
    t->requestedAaLevel = 1;
    const bool npot = has(kRdrCapsNonPow2);
    // The texture may be larger than the drawn area: without non-power-of-two support 640 x 480
    // lands in a 1024 x 512 texture, while width and height stay 640 and 480.
    t->textureWidth = npot ? r.width : pow2Up(r.width);
    t->textureHeight = npot ? r.height : pow2Up(r.height);
    t->width = r.width;
    t->height = r.height;
    t->state |= kPbStateNoContext;
    t->flags &= ~kPbFbo;
    // This state bit decides whether rtPbufferFinish copies colour back at all.
    if (r.flags & kPbRenderTexture) t->state |= kPbStateCopy;
    else t->state &= ~kPbStateCopy;
}

// Gives the target its own fog state once; the target owns the block and rtPbufferDelete frees it.
// The fog in force is applied again afterwards, so creating a target does not change it. If the
// allocation fails the target simply has none, and switchFog keeps the current one.
void ownFog(PBuffer* t) {
    if (t->fog) return;
    WcwFog* previous = wcwCurrentFog();
    t->fog = static_cast<WcwFog*>(std::calloc(1, sizeof(WcwFog)));
    if (!t->fog) return;
    WCW_InitFog(t->fog);
    WCW_ApplyFog(previous);
}

void setRenderTextureParams(GLenum target, bool linear, int highestLevel) {
    const PlatGlApi& api = gl();
    api.TexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    api.TexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The third coordinate matters for cube maps, not for 2D textures.
    if (target == GL_TEXTURE_CUBE_MAP) api.TexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    if (linear) {
        api.TexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // A mipmap filter on a texture with one level would need levels that do not exist.
        api.TexParameteri(target, GL_TEXTURE_MIN_FILTER, highestLevel > 0 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    } else {
        api.TexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        api.TexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
    // GL's default maximum level is far above what is stored here; limiting it keeps the texture
    // complete with just the levels it has.
    api.TexParameteri(target, GL_TEXTURE_MAX_LEVEL, highestLevel < 0 ? 0 : highestLevel);
}

// Storage for one renderbuffer; false on GL_OUT_OF_MEMORY.
bool renderbufferStorage(GLuint* name, int samples, GLenum format, int width, int height) {
    const PlatGlApi& api = gl();
    // Clears errors left by earlier calls, so that the check at the end speaks for this
    // allocation.
    while (api.GetError() != GL_NO_ERROR) {
    }
    api.GenRenderbuffersEXT(1, name);
    api.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, *name);
    if (samples > 1) api.RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples, format, width, height);
    else api.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, format, width, height);
    // Other errors pass here; they show up in the completeness check at the end of each copy in
    // createFbo.
    return api.GetError() != GL_OUT_OF_MEMORY;
}

// A renderbuffer of the target's size attached to the bound frame buffer; false on
// GL_OUT_OF_MEMORY.
bool attachRenderbuffer(const PBuffer* t, GLuint* name, int samples, uint32_t format, GLenum attachment) {
    if (!renderbufferStorage(name, samples, format, t->textureWidth, t->textureHeight)) return false;
    gl().FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachment, GL_RENDERBUFFER_EXT, *name);
    return true;
}

// A packed depth-stencil texture serves both attachment points, so the same name is attached
// twice.
void attachDepthTexture(GLuint name, bool stencil) {
    gl().FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, name, 0);
    if (stencil) gl().FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D, name, 0);
}

// Leaves the resolve frame buffer bound. The caller attaches its texture and must then bind the
// drawing frame buffer again.
void ensureResolve(PBuffer* t, int i) {
    const PlatGlApi& api = gl();
    if (!t->resolveFrameBuffers[i]) api.GenFramebuffersEXT(1, &t->resolveFrameBuffers[i]);
    api.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, t->resolveFrameBuffers[i]);
}

// Creates the texture and its storage from the formats already stored in the target, so those have
// to be chosen first. The null data pointers reserve storage without filling it.
void colorTexture(PBuffer* t, const PBufferRequest& r, GLuint* name, GLenum target, bool mipmapped, bool linear) {
    const PlatGlApi& api = gl();
    api.GenTextures(1, name);
    WCW_BindTexture(0, *name, target);
    const int level = mipmapped ? r.maxMipLevel : 0;
    setRenderTextureParams(target, linear, level);
    if (target == GL_TEXTURE_CUBE_MAP) {
        api.TexParameterf(target, GL_TEXTURE_MIN_LOD, 0.5f);
        for (int f = 0; f < 6; ++f) {
            api.TexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), 0, GLint(t->colorInternalFormat), t->textureWidth,
                           t->textureHeight, 0, t->colorFormat, t->colorType, nullptr);
            if (mipmapped) api.GenerateMipmapEXT(target);
        }
    } else {
        api.TexImage2D(target, 0, GLint(t->colorInternalFormat), t->textureWidth, t->textureHeight, 0, t->colorFormat,
                       t->colorType, nullptr);
        if (mipmapped) api.GenerateMipmapEXT(target);
    }
}

void depthTexture(PBuffer* t, GLuint* name) {
    const PlatGlApi& api = gl();
    api.GenTextures(1, name);
    WCW_BindTexture(0, *name, GL_TEXTURE_2D);
    setRenderTextureParams(GL_TEXTURE_2D, false, 0);
    api.TexImage2D(GL_TEXTURE_2D, 0, GLint(t->depthInternalFormat), t->textureWidth, t->textureHeight, 0,
                   t->depthFormat, t->depthType, nullptr);
}

// Builds every copy of the target with its attachments. On false the objects made so far stay
// recorded in the target, and the caller must pass it to rtPbufferDelete; kPbFbo is set first so
// that the delete knows to release frame buffers.
bool createFbo(PBuffer* t, const PBufferRequest& r) {
    const PlatGlApi& api = gl();
    t->flags |= kPbFbo;
    t->extraCount = r.extraCount < 0 ? 0 : r.extraCount > kPbMaxExtra ? kPbMaxExtra : r.extraCount;
    t->state &= ~kPbStateStencil;
    int samples = r.samples;
    // A limit of 0 means none is known, and the request then stands.
    if (rdr_caps.fboSamples > 0 && samples > rdr_caps.fboSamples) samples = rdr_caps.fboSamples;
    const bool wantsDepthTexture = (r.flags & kPbDepthTexture) != 0;
    // Multisampled colour cannot be sampled as a plain texture, so it is drawn into a renderbuffer
    // and resolved later. Depth also uses a renderbuffer when no depth texture was asked for.
    const bool colorRb = samples > 1;
    const bool depthRb = samples > 1 || !wantsDepthTexture;
    t->width = r.width;
    t->height = r.height;
    t->textureWidth = has(kRdrCapsNonPow2) ? r.width : pow2Up(r.width);
    t->textureHeight = has(kRdrCapsNonPow2) ? r.height : pow2Up(r.height);
    // A side of 1 texel is raised to 2; the drawn width and height keep the requested value.
    if (t->textureWidth == 1) t->textureWidth = 2;
    if (t->textureHeight == 1) t->textureHeight = 2;
    t->samples = samples < 1 ? 1 : samples;
    // Keeps the request before the driver's limit, while samples holds what is really used.
    t->requestedSamples = r.samples < 1 ? 1 : r.samples;
    t->requestedAaLevel = r.aaLevel < 1 ? 1 : r.aaLevel;
    // Anti-aliasing that multisampling does not cover is made up by supersampling: level 8 with 4
    // samples gives 2, level 4 with 4 samples gives 1. The division is whole, so level 6 with 4
    // samples also gives 1.
    t->supersample = t->requestedAaLevel / t->samples >= 2 ? t->requestedAaLevel / t->samples : 1;

    // Each copy is a full frame buffer of its own; pbufferMakeCurrent picks one by frame number.
    t->copyCount = rtSliFbos();
    api.GenFramebuffersEXT(t->copyCount, t->frameBuffers);
    const bool cube = (r.flags & kPbCubeMap) != 0;
    const GLenum colorTarget = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const bool floating = (r.flags & kPbFloat) != 0;
    const bool alpha = (r.flags & kPbAlpha) != 0;
    for (int i = 0; i < t->copyCount; ++i) {
        api.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, t->frameBuffers[i]);
        if (r.flags & kPbColorTexture) {
            if (floating) {
                t->state |= kPbStateFloat;
                t->colorInternalFormat = alpha ? GL_RGBA16F_ARB : GL_RGB16F_ARB;
                t->colorFormat = alpha ? GL_RGBA : GL_RGB;
                t->colorType = GL_FLOAT;
            } else {
                t->state &= ~kPbStateFloat;
                t->colorInternalFormat = alpha ? GL_RGBA8 : GL_RGB8;
                t->colorFormat = alpha ? GL_RGBA : GL_RGB;
                t->colorType = GL_UNSIGNED_BYTE;
            }
            // Floating-point targets get mipmaps only where the shader texture-LOD capability is
            // present.
            const bool mipmapped = (r.flags & kPbMipmap) && (!floating || has(kRdrCapsShaderTexLod));
            // Floating-point textures without mipmaps are sampled with nearest filtering; all
            // others are linear.
            const bool linear = !(floating && !mipmapped);
            if (colorRb) {
                if (!attachRenderbuffer(t, &t->colorRenderbuffers[i], samples, t->colorInternalFormat,
                                        GL_COLOR_ATTACHMENT0_EXT))
                    return false;
                // The texture hangs on the resolve frame buffer, and rtPbufferFinish blits the
                // renderbuffer into it. blitMask collects which planes that blit must carry.
                colorTexture(t, r, &t->colorTextures[i], colorTarget, mipmapped, linear);
                ensureResolve(t, i);
                t->blitMask |= GL_COLOR_BUFFER_BIT;
                api.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                            cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X) : GL_TEXTURE_2D,
                                            t->colorTextures[i], 0);
                // ensureResolve left the resolve frame buffer bound; without this the depth
                // attachment below would land on it.
                api.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, t->frameBuffers[i]);
            } else {
                colorTexture(t, r, &t->colorTextures[i], colorTarget, mipmapped, linear);
                // A cube map starts with its positive X face attached; pbufferMakeCurrent attaches
                // the wanted face later.
                api.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                            cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X) : GL_TEXTURE_2D,
                                            t->colorTextures[i], 0);
                t->colorRenderbuffers[i] = 0;
                if ((r.flags & kPbSecondColor) && !cube) {
                    colorTexture(t, r, &t->secondColorTextures[i], GL_TEXTURE_2D, mipmapped, linear);
                    api.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT1_EXT, GL_TEXTURE_2D,
                                                t->secondColorTextures[i], 0);
                }
            }
        } else {
            // A frame buffer without colour is incomplete under this extension while its draw or
            // read buffer still names a colour attachment.
            api.DrawBuffer(GL_NONE);
            api.ReadBuffer(GL_NONE);
        }
        if (r.depthBits) {
            // Stencil comes only packed with 24-bit depth. Without that capability the target gets
            // depth alone, even though stencil was requested.
            if (r.stencilBits && has(kRdrCapsPackedDepthStencil)) {
                t->depthBits = 24;
                t->state |= kPbStateStencil;
                t->depthInternalFormat = GL_DEPTH24_STENCIL8_EXT;
                t->depthFormat = GL_DEPTH_STENCIL_EXT;
                t->depthType = GL_UNSIGNED_INT_24_8_EXT;
            } else {
                // 16 stays 16 and any other depth becomes 24, so a request for 32 gets 24.
                t->depthBits = r.depthBits == 16 ? 16 : 24;
                t->depthInternalFormat = r.depthBits == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24;
                t->depthFormat = GL_DEPTH_COMPONENT;
                t->depthType = GL_UNSIGNED_INT;
            }
            const bool stencil = (t->state & kPbStateStencil) != 0;
            if (depthRb) {
                if (!attachRenderbuffer(t, &t->depthRenderbuffers[i], samples, t->depthInternalFormat,
                                        GL_DEPTH_ATTACHMENT_EXT))
                    return false;
                // The packed renderbuffer is attached a second time for stencil; 0 leaves that
                // point empty.
                api.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                               stencil ? t->depthRenderbuffers[i] : 0);
                if (wantsDepthTexture) {
                    depthTexture(t, &t->depthTextures[i]);
                    ensureResolve(t, i);
                    attachDepthTexture(t->depthTextures[i], stencil);
                    t->blitMask |= GL_DEPTH_BUFFER_BIT | (stencil ? GL_STENCIL_BUFFER_BIT : 0u);
                    // Draw and read buffers belong to each frame buffer object, so the resolve one
                    // needs the same setting as the drawing one.
                    if (!(r.flags & kPbColorTexture)) {
                        api.DrawBuffer(GL_NONE);
                        api.ReadBuffer(GL_NONE);
                    }
                    api.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, t->frameBuffers[i]);
                }
            } else {
                depthTexture(t, &t->depthTextures[i]);
                // Single-sampled depth is drawn straight into the texture, so no resolve is
                // needed.
                attachDepthTexture(t->depthTextures[i], stencil);
            }
        }
        // Extra texture n sits at attachment n + 1, the order setDrawBuffers relies on.
        for (int n = 0; n < t->extraCount; ++n) {
            api.GenTextures(1, &t->extraColorTextures[n]);
            WCW_BindTexture(0, t->extraColorTextures[n], GL_TEXTURE_2D);
            setRenderTextureParams(GL_TEXTURE_2D, !floating, 0);
            api.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->textureWidth, t->textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                           nullptr);
            api.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GLenum(GL_COLOR_ATTACHMENT1_EXT + n), GL_TEXTURE_2D,
                                        t->extraColorTextures[n], 0);
        }
        // A frame buffer the driver cannot draw into fails the attempt like a lack of memory, so
        // the caller retries with fewer samples and finally copies the back buffer.
        if (rtCheckFboStatus(__LINE__, "rtPbufferCreate") != GL_FRAMEBUFFER_COMPLETE_EXT) {
            // Back to the window's frame buffer, so the failed one is not left bound while the
            // caller tears it down.
            api.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
            return false;
        }
    }
    api.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    WCW_BindTexture(0, 0, GL_TEXTURE_2D);
    WCW_BindTexture(0, 0, GL_TEXTURE_CUBE_MAP);
    return true;
}

// Routes shader outputs to attachment 0 and the extras after it: extraCount 2 enables attachments
// 0, 1 and 2. createFbo holds extraCount to kPbMaxExtra, which keeps the array large enough.
void setDrawBuffers(const PBuffer* t) {
    GLenum buffers[kPbMaxExtra + 1];
    for (int i = 0; i <= t->extraCount; ++i) buffers[i] = GLenum(GL_COLOR_ATTACHMENT0_EXT + i);
    if (gl().DrawBuffersARB) gl().DrawBuffersARB(t->extraCount + 1, buffers);
}

void switchFog(PBuffer* t) {
    // Only when leaving the window: between two targets the current fog belongs to a target and
    // must not be kept as the window's.
    if (!g_current) g_windowFog = wcwCurrentFog();
    ownFog(t);
    if (t->fog) WCW_ApplyFog(t->fog);
}

// The first copy defines the texture at its full size; later ones overwrite just the drawn
// rectangle. A 640 x 480 target in a 1024 x 512 texture copies 1024 x 512 once and 640 x 480 from
// then on.
void copyFramebufferToTexture(uint32_t* slot, GLenum readBuffer, int y, int width, int height, bool depth) {
    const PlatGlApi& api = gl();
    const bool fresh = *slot == 0;
    if (fresh) api.GenTextures(1, slot);
    WCW_BindTexture(0, *slot, GL_TEXTURE_2D);
    api.ReadBuffer(readBuffer);
    const PBuffer* t = g_current;
    if (fresh) {
        // Depth keeps GL's generic depth format; colour follows the current target's float state.
        const GLenum internal = depth ? GL_DEPTH_COMPONENT : (t && (t->state & kPbStateFloat)) ? GL_RGBA16F_ARB : GL_RGBA8;
        api.CopyTexImage2D(GL_TEXTURE_2D, 0, internal, 0, 0, t ? t->textureWidth : width, t ? t->textureHeight : height, 0);
        return;
    }
    api.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, 0, y, width, height);
}

// What a read-back needs while a multisampled target is current.
void readTargetCopy(int x, int y, int width, int height, bool depth) {
    const PBuffer* t = g_current;
    if (!t) return;
    GLint bound = 0;
    // The reader has bound its destination already, but rtCopyToTexture wants a name, so GL is
    // asked which texture is bound.
    gl().GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    rtCopyToTexture(GL_TEXTURE_2D, depth ? 0 : GLuint(bound), depth ? GLuint(bound) : 0, x, y, width, height, false);
}

}  // namespace

PBuffer* rtCurrentPbuffer() {
    return g_current;
}

int rtPbufferCreations() {
    return g_creations;
}

void rtPbufferSetThrash(const int32_t* variable) {
    g_thrash = variable;
}

// Only forgets what was tracked: no GL object is deleted and the window's size is not put back.
void rtPbufferReset() {
    g_current = nullptr;
    g_creations = 0;
    g_copyFrameBuffer = 0;
    g_sizeSaved = false;
    g_windowFog = nullptr;
    rtSetReadTarget(nullptr);
}

// Returns false only when a frame buffer object could not be built. A request without a target
// counts as done.
bool rtPbufferCreate(const PBufferRequest* request) {
    PBufferRequest r = *request;
    PBuffer* t = r.target;
    if (!t) return true;
    // Without frame-buffer support the request turns into a back-buffer copy instead of failing.
    if (!has(kRdrCapsFbo)) r.flags &= ~kPbFbo;
    // Linux has no window-system pbuffers: a target that is not a frame-buffer object is a
    // back-buffer copy, and that is what a small re-request may reuse.
    if (!(g_thrash && *g_thrash) && t->width != 0 && !(r.flags & kPbFbo) && !isFbo(t) && r.aaLevel <= 1 &&
        (r.samples < 1 ? 1 : r.samples) == (t->requestedSamples < 1 ? 1 : t->requestedSamples) &&
        r.extraCount <= t->extraCount) {
        // Compares texture sizes, not drawn sizes. With rounding, a target made for 640 x 480
        // holds 1024 x 512, so a request for 600 x 400 with the same flags reuses it and changes
        // just width and height.
        const bool round = (r.flags & kPbRenderTexture) && !has(kRdrCapsNonPow2);
        const int w = round ? pow2Up(r.width) : r.width, h = round ? pow2Up(r.height) : r.height;
        if (r.flags == t->flags && w == t->textureWidth && h == t->textureHeight) {
            t->width = r.width;
            t->height = r.height;
            return true;
        }
    }
    // Counts attempts, so each retry with fewer samples adds one; a reused target adds none.
    ++g_creations;
    // The current target is finished and the window restored before any GL object is replaced.
    rtWindowMakeCurrent();
    // A width of 0 marks a target that was never created or has been deleted.
    if (t->width != 0) rtPbufferDelete(t);
    t->flags = r.flags;
    t->cubeFace = 0;
    t->pendingCopyTexture = -1;
    t->secondColorTextures[0] = 0;
    ownFog(t);
    // Fills in sizes and defaults for both kinds and clears kPbFbo; createFbo overwrites them and
    // sets the flag again. The test below therefore reads the request's flags, not the target's.
    useBackBuffer(t, r);
    if (!(r.flags & kPbFbo)) {
        t->colorInternalFormat = GL_RGBA8;
        t->colorFormat = GL_RGBA;
        t->colorType = GL_UNSIGNED_BYTE;
        t->depthInternalFormat = GL_DEPTH_COMPONENT24;
        t->depthFormat = GL_DEPTH_COMPONENT;
        t->depthType = GL_UNSIGNED_INT;
        return true;
    }
    // A frame buffer object renders into its own textures, so the back-buffer colour copy is
    // switched off.
    t->state &= ~kPbStateCopy;
    return createFbo(t, r);
}

// Makes sure the target ends up usable: if creation fails it halves the samples and tries again,
// and at last settles for a back-buffer copy. A request for 8 samples tries 8, 4, 2 and 1.
void rtPbufferInit(const PBufferRequest* request) {
    if (!request || !request->target) return;
    ++rtFrameStats().pbufInitCalls;
    if (rtPbufferCreate(request)) return;
    PBufferRequest r = *request;
    for (;;) {
        // Each failed attempt leaves objects behind; they are released before the next try and
        // also before giving up.
        rtPbufferDelete(r.target);
        if (r.samples < 2) break;
        r.samples >>= 1;
        if (rtPbufferCreate(&r)) return;
    }
    std::printf("pbuffer creation error\n");
    PBuffer* t = r.target;
    *t = PBuffer{};
    // Taken from the first request, since the copy in r is the one the retries changed.
    t->flags = request->flags & ~kPbFbo;
    t->pendingCopyTexture = -1;
    t->colorInternalFormat = GL_RGBA8;
    t->colorFormat = GL_RGBA;
    t->colorType = GL_UNSIGNED_BYTE;
    t->depthInternalFormat = GL_DEPTH_COMPONENT24;
    t->depthFormat = GL_DEPTH_COMPONENT;
    t->depthType = GL_UNSIGNED_INT;
    // Sets the sizes and the copy state that the fresh record lacks.
    useBackBuffer(t, r);
}

void pbufferMakeCurrent(PBuffer* t) {
    if (!t) {
        rtWindowMakeCurrent();
        return;
    }
    // Staying on the same target must not resolve it or choose another copy in the middle of a
    // pass.
    if (t == g_current) return;
    // The previous target is resolved or copied while its frame buffer is still the bound one.
    if (g_current) rtPbufferFinish();
    else g_windowFog = wcwCurrentFog();
    // Replaces whatever units 0 and 1 held, so neither still samples a texture that is about to be
    // drawn into.
    const uint32_t white = rtState().defaultTexture;
    if (white) {
        WCW_BindTexture(1, white, GL_TEXTURE_2D);
        WCW_BindTexture(0, white, GL_TEXTURE_2D);
    }
    const PlatGlApi& api = gl();
    const int frame = int(rtState().frameNumber);
    if (isFbo(t)) {
        // Limited by both counts, since rtSliFbos() may have changed after the target was built.
        // With 2 copies frame 7 uses copy 1 and frame 8 copy 0.
        const int copies = t->copyCount < rtSliFbos() ? t->copyCount : rtSliFbos();
        t->currentCopy = uint8_t(copies > 0 ? frame % copies : 0);
        api.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, t->frameBuffers[t->currentCopy]);
        // One frame buffer serves all six faces: cubeFace must hold the GL face to draw, and it is
        // attached again on each switch.
        if (t->flags & kPbCubeMap)
            api.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, t->cubeFace,
                                        t->colorTextures[t->currentCopy], 0);
        // Cleared on the first bind of a frame only; binding the target again in the same frame
        // keeps what was drawn.
        if (rtSliClear() && t->lastBoundFrame != frame)
            api.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        switchFog(t);
        if (t->extraCount) setDrawBuffers(t);
    } else {
        switchFog(t);
    }
    if (!g_sizeSaved) {
        g_sizeSaved = true;
        g_savedWidth = rtState().renderWidth;
        g_savedHeight = rtState().renderHeight;
        g_savedViewportWidth = rtState().viewportWidth;
        g_savedViewportHeight = rtState().viewportHeight;
    }
    // From here on the render size is the target's drawn size, not its possibly larger texture
    // size.
    rtState().renderWidth = t->width;
    rtState().renderHeight = t->height;
    // Tells rtPbufferFinish that a back-buffer target really was drawn into and needs copying.
    t->state |= kPbStateBound;
    t->lastBoundFrame = frame;
    g_current = t;
    g_readTarget = RtReadTarget{t->samples, t->depthInternalFormat, t->depthFormat, t->depthType, &readTargetCopy};
    // Read-backs need the detour through readTargetCopy for frame buffer objects; a back-buffer
    // target is read directly.
    rtSetReadTarget(isFbo(t) ? &g_readTarget : nullptr);
}

void rtWindowMakeCurrent() {
    // With the window already current nothing is touched, not even the viewport or the scissor.
    if (!g_current) return;
    // Must run while g_current still names the target, since that is what it finishes.
    rtPbufferFinish();
    if (g_windowFog) WCW_ApplyFog(g_windowFog);
    RtState& state = rtState();
    if (g_sizeSaved) {
        state.renderWidth = g_savedWidth;
        state.renderHeight = g_savedHeight;
        // The targets' own viewports replaced the window's: a window without a render size of
        // its own gets back the viewport it had, not 0 x 0.
        state.viewportWidth = g_savedWidth ? g_savedWidth : g_savedViewportWidth;
        state.viewportHeight = g_savedHeight ? g_savedHeight : g_savedViewportHeight;
        // The next switch away from the window saves its size afresh.
        g_sizeSaved = false;
    }
    g_current = nullptr;
    rtSetReadTarget(nullptr);
    const PlatGlApi& api = gl();
    api.Viewport(0, 0, rtRenderWidth(), rtRenderHeight());
    state.viewportWidth = rtRenderWidth();
    state.viewportHeight = rtRenderHeight();
    // A scissor rectangle set for a target would cut off the window's drawing.
    api.Disable(GL_SCISSOR_TEST);
}

// Moves the drawn picture to where it will be sampled, then resets bindings. The order matters:
// the pending copy reads the bound frame buffer, the resolve fills the textures, and mipmaps are
// built from the result. It leaves g_current as it is; the callers change that.
void rtPbufferFinish() {
    PBuffer* t = g_current;
    if (!t) return;
    const PlatGlApi& api = gl();
    const int c = t->currentCopy;
    if ((t->flags & kPbCopyPending) && t->pendingCopyTexture >= 0) {
        rtCopyToTexture(GL_TEXTURE_2D, GLuint(t->pendingCopyTexture), 0, 0, 0, t->width, t->height, false);
        // The copy is done once; another needs a new rtPbufferSetCopyTexture.
        t->flags &= ~kPbCopyPending;
        t->pendingCopyTexture = -1;
    }
    if (isFbo(t)) {
        // Resolve buffers exist for multisampled targets only. Binding just the draw side leaves
        // the target's own frame buffer as the source, and both rectangles have the same size
        // because a multisampled blit cannot scale.
        if ((t->flags & (kPbColorTexture | kPbDepthTexture)) && t->resolveFrameBuffers[c]) {
            api.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, t->resolveFrameBuffers[c]);
            api.BlitFramebufferEXT(0, 0, t->width, t->height, 0, 0, t->width, t->height, t->blitMask, GL_NEAREST);
        }
        api.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    } else if (t->state & kPbStateBound) {
        const GLenum read = (t->state & kPbStateNoContext) ? GL_BACK_LEFT : GL_FRONT_LEFT;
        // Depth depends on its own flag alone, while colour also needs kPbStateCopy.
        if (t->flags & kPbDepthTexture) copyFramebufferToTexture(&t->depthTextures[c], read, 0, t->width, t->height, true);
        if (t->state & kPbStateCopy) {
            if (t->flags & kPbColorTexture)
                copyFramebufferToTexture(&t->colorTextures[c], read, 0, t->width, t->height, false);
            for (int n = 0; n < t->extraCount; ++n)
                copyFramebufferToTexture(&t->extraColorTextures[n], GLenum(GL_AUX0 + n), 0, t->width, t->height, false);
        }
    }
    // A second finish without a new bind then copies nothing from the back buffer.
    t->state &= ~kPbStateBound;
    // Textures, programs and buffers used for the target are released, so the next target or the
    // window does not inherit them.
    WCW_BindTexture(0, 0, GL_TEXTURE_2D);
    WCW_BindTexture(1, 0, GL_TEXTURE_2D);
    WCW_BindTexture(0, 0, GL_TEXTURE_CUBE_MAP);
    WCW_BindFragmentProgram(0);
    WCW_DisableFragmentProgram();
    WCW_BindVertexProgram(0);
    WCW_DisableVertexProgram();
    if (rdr_caps.rdrCapsFlags & kRdrCapsVbo) {
        WCW_BindBuffer(0, GL_ARRAY_BUFFER_ARB);
        WCW_BindBuffer(0, GL_ELEMENT_ARRAY_BUFFER_ARB);
    }
    // Drawing changed level 0 alone; the smaller levels are rebuilt from it once the resolve has
    // filled it.
    if ((t->flags & kPbMipmap) && (t->flags & kPbColorTexture)) {
        const GLenum target = (t->flags & kPbCubeMap) ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        WCW_BindTexture(0, t->colorTextures[c], target);
        api.GenerateMipmapEXT(target);
        WCW_BindTexture(0, 0, target);
    }
}

// Releases all GL objects of the target and its fog, then zeroes the record but does not free it:
// the PBuffer itself belongs to the caller. It also cleans up half-built targets, because GL
// ignores name 0 in deletes.
void rtPbufferDelete(PBuffer* t) {
    if (!t) return;
    const PlatGlApi& api = gl();
    WCW_UnbindTextures();
    // Read before the record is zeroed at the end.
    const int copies = copyCountInUse(t);
    if (isFbo(t)) {
        api.DeleteRenderbuffersEXT(copies, t->colorRenderbuffers);
        api.DeleteRenderbuffersEXT(copies, t->depthRenderbuffers);
        api.DeleteFramebuffersEXT(copies, t->frameBuffers);
        if (t->resolveFrameBuffers[0]) api.DeleteFramebuffersEXT(copies, t->resolveFrameBuffers);
    }
    auto drop = [&api](uint32_t* names, int count) {
        for (int i = 0; i < count; ++i)
            if (names[i]) api.DeleteTextures(1, &names[i]);
    };
    drop(t->depthTextures, copies);
    drop(t->colorTextures, copies);
    drop(t->secondColorTextures, copies);
    drop(t->extraColorTextures, t->extraCount);
    if (t == g_current) rtWindowMakeCurrent();
    // The fog block is freed next, so the window's fog takes over if this one is in force.
    if (t->fog && wcwCurrentFog() == t->fog) WCW_ApplyFog(g_windowFog ? g_windowFog : wcwCurrentFog());
    std::free(t->fog);
    *t = PBuffer{};
}

void rtPbufferDeleteAll() {
    // Only window-system pbuffers are listed; Linux has none.
}

// Binds the copy that was drawn last. A unit beyond the hardware's count binds nothing, yet the
// target is still marked as bound.
void rtPbufferBindTexture(PBuffer* t, int unit) {
    if (!t) return;
    uint32_t& name = t->colorTextures[t->currentCopy];
    if (!name) gl().GenTextures(1, &name);
    if (unit < rdr_caps.numTexUnits) {
        WCW_BindTexture(unit, name, GL_TEXTURE_2D);
        const PlatGlApi& api = gl();
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Floating-point textures are read unfiltered, matching how they were created without
        // mipmaps.
        const GLint filter = (t->state & kPbStateFloat) ? GL_NEAREST : GL_LINEAR;
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    t->state |= kPbStateBoundAsTexture;
}

void rtPbufferReleaseTexture(PBuffer* t, int unit) {
    if (!t) return;
    if (unit < rdr_caps.numTexUnits) WCW_BindTexture(unit, t->colorTextures[t->currentCopy], GL_TEXTURE_2D);
    t->state &= ~kPbStateBoundAsTexture;
}

void rtBindWhiteTextureUnit3() {
    WCW_BindTexture(3, rtState().defaultTexture, GL_TEXTURE_2D);
}

// A null target, or one without a depth texture, puts the default texture on unit 3, so a shader
// reading that unit does not meet a stale one.
void rtPbufferBindDepthTexture(PBuffer* t) {
    const uint32_t name = t ? t->depthTextures[t->currentCopy] : 0;
    if (!name) {
        rtBindWhiteTextureUnit3();
        return;
    }
    WCW_BindTexture(3, name, GL_TEXTURE_2D);
    const PlatGlApi& api = gl();
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Reserves the texture's storage now, in the target's format and texture size, and leaves the
// copying to rtPbufferFinish. The target must have been created already, since its formats are
// read here.
void rtPbufferSetCopyTexture(PBuffer* t, uint32_t texture) {
    if (!t) return;
    t->flags |= kPbCopyPending;
    t->pendingCopyTexture = texture;
    const PlatGlApi& api = gl();
    WCW_BindTexture(0, texture, GL_TEXTURE_2D);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLint filter = (t->flags & kPbFloat) ? GL_NEAREST : GL_LINEAR;
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Just level 0 is stored.
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    api.TexImage2D(GL_TEXTURE_2D, 0, GLint(t->colorInternalFormat), t->textureWidth, t->textureHeight, 0,
                   t->colorFormat, t->colorType, nullptr);
}

void rtCopyToTexture(uint32_t textureTarget, uint32_t colorTex, uint32_t depthTex, int x, int y, int width, int height,
                     bool mirror) {
    const PlatGlApi& api = gl();
    // The six face values are consecutive. A face can be a copy destination, but binding needs the
    // cube map as a whole.
    const bool face = textureTarget >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && textureTarget <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
    const GLenum bindTarget = face ? GL_TEXTURE_CUBE_MAP : textureTarget;
    const PBuffer* t = g_current;
    // Frame buffer objects are blitted where the driver can; everything else goes through
    // glCopyTexSubImage2D. The two place the result differently: the copy writes at 0, 0 of the
    // texture, the blit at x, y. mirror is honoured by the blit.
    const bool blit = t && isFbo(t) && has(kRdrCapsFboBlit);
    if (colorTex && !blit) {
        WCW_BindTexture(0, colorTex, bindTarget);
        api.CopyTexSubImage2D(textureTarget, 0, 0, 0, x, y, width, height);
    }
    if (depthTex && !blit) {
        WCW_BindTexture(0, depthTex, bindTarget);
        api.CopyTexSubImage2D(textureTarget, 0, 0, 0, x, y, width, height);
    }
    if (blit && (colorTex || depthTex)) {
        GLbitfield mask = 0;
        if (depthTex) {
            WCW_BindTexture(0, depthTex, GL_TEXTURE_2D);
            GLint internal = 0;
            api.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPONENTS, &internal);
            // A depth blit needs the same format on both sides, so a texture of another format
            // gets new storage. It must reach x + width, because the blit keeps the position: x
            // 100 and width 200 need 300 texels.
            if (uint32_t(internal) != t->depthInternalFormat) {
                setRenderTextureParams(GL_TEXTURE_2D, false, 0);
                api.TexImage2D(GL_TEXTURE_2D, 0, GLint(t->depthInternalFormat), x + width, y + height, 0, t->depthFormat,
                               t->depthType, nullptr);
            }
        }
        // Saves the draw buffer selection that the calls below change; it is popped after the
        // target is bound again.
        api.PushAttrib(GL_COLOR_BUFFER_BIT);
        if (!g_copyFrameBuffer) api.GenFramebuffersEXT(1, &g_copyFrameBuffer);
        // Just the draw side changes; the current target stays the read side.
        api.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, g_copyFrameBuffer);
        if (colorTex) {
            api.FramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, textureTarget, colorTex, 0);
            api.DrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
            api.ReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
            mask |= GL_COLOR_BUFFER_BIT;
        } else {
            // The shared frame buffer may still hold the colour texture of an earlier copy.
            api.FramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
            api.DrawBuffer(GL_NONE);
            api.ReadBuffer(GL_NONE);
        }
        if (depthTex) {
            api.FramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depthTex, 0);
            mask |= GL_DEPTH_BUFFER_BIT;
            // A packed format carries stencil in the same texture, so both planes are attached and
            // copied.
            if (t->depthFormat == GL_DEPTH_STENCIL_EXT) {
                mask |= GL_STENCIL_BUFFER_BIT;
                api.FramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D, depthTex, 0);
            }
        } else {
            api.FramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, 0, 0);
        }
        // Swapping the destination's ends flips the picture left to right: x 10 and width 100
        // write from 110 down to 10.
        const int x0 = mirror ? x + width : x, x1 = mirror ? x : x + width;
        api.BlitFramebufferEXT(x, y, x + width, y + height, x0, y, x1, y + height, mask, GL_NEAREST);
        // Drawing goes on in the target after the copy, so both sides return to its current frame
        // buffer.
        api.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, t->frameBuffers[t->currentCopy]);
        api.PopAttrib();
    }
    WCW_UnbindTextures();
}

// ---- Render commands 31 to 38 ----

template <typename T>
T firstWord(const void* payload) {
    // Copies a whole T, which may be larger than a word; memcpy avoids relying on the payload's
    // alignment. A null payload yields zero, that is a null target.
    T value{};
    if (payload) std::memcpy(&value, payload, sizeof value);
    return value;
}

void rtPbufferMakeCurrentCmd(void* payload) {
    // A null target makes the window current.
    pbufferMakeCurrent(firstWord<PBuffer*>(payload));
}

void rtWindowMakeCurrentCmd(void*) {
    rtWindowMakeCurrent();
}

void rtPbufferInitCmd(void* payload) {
    if (!payload) return;
    const auto r = firstWord<PBufferRequest>(payload);
    rtPbufferInit(&r);
}

void rtPbufferDeleteCmd(void* payload) {
    rtPbufferDelete(firstWord<PBuffer*>(payload));
}

void rtPbufferDeleteAllCmd(void*) {
    rtPbufferDeleteAll();
}

void rtPbufferBindTextureCmd(void* payload) {
    // The command carries no unit, so unit 0 is used here and in the release command.
    rtPbufferBindTexture(firstWord<PBuffer*>(payload), 0);
}

void rtPbufferReleaseTextureCmd(void* payload) {
    rtPbufferReleaseTexture(firstWord<PBuffer*>(payload), 0);
}

void rtPbufferSetCopyTextureCmd(void* payload) {
    const auto c = firstWord<PBufferCopyTextureCmd>(payload);
    rtPbufferSetCopyTexture(c.target, c.texture);
}
