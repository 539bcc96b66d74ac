// Texture upload and parameters on the render thread, and the main thread's checked sender of
// uploads.
#include "renderthread/rttexture.h"

#include "core/standin.h"
#include "platform/media/glapi.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcommands.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtmipmap.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtstate.h"
#include "renderthread/rtwin.h"
#include "renderthread/wcw.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Stored formats of the texture file (Part of the renderer's file format, mirrored here: the
// render thread reads them from the upload block).
constexpr uint32_t kFmt1555 = 3, kFmt565 = 4, kFmt4444 = 5, kFmt8888 = 7, kFmt888 = 8;

// Switched from outside the render commands and read during uploads, hence atomic. Relaxed order
// is enough because no other data is published with it.
std::atomic<bool> g_forceNoBgra{false};

const PlatGlApi& gl() { return platGl(); }

bool isDxt(uint32_t format) {
    return format == GL_COMPRESSED_RGBA_S3TC_DXT1_EXT || format == GL_COMPRESSED_RGBA_S3TC_DXT3_EXT ||
           format == GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
}

bool isCubeFace(uint32_t target) {
    return target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
}

// The GL's own version from its version string ("4.5 (Compatibility Profile) Mesa ...").
bool versionAtLeast12() {
    // Both numbers must be read, so an unreadable string counts as older than 1.2. "4.5 ..."
    // passes on its major number, "1.1" fails on its minor one.
    int major = 0, minor = 0;
    return std::sscanf(rtGlStrings().version, "%d.%d", &major, &minor) == 2 && (major > 1 || (major == 1 && minor >= 2));
}

// A missing lookup function counts as a missing extension, which leads to the converting paths.
bool has(const char* extension) {
    return gl().extensionSupported && gl().extensionSupported(extension);
}

struct Support {
    bool packed16;  // the 16-bit formats straight through
    bool bgra;      // the 24- and 32-bit formats straight through
};

Support support() {
    if (g_forceNoBgra.load(std::memory_order_relaxed)) return {false, false};
    const bool v12 = versionAtLeast12();
    const bool bgra = has("GL_EXT_bgra");
    // The packed path needs two things: the 16-bit pixel types, from GL 1.2 or their extension,
    // and GL_EXT_bgra by name. For the 24- and 32-bit formats either the version or the extension
    // will do.
    return {(v12 || has("GL_EXT_packed_pixels")) && bgra, v12 || bgra};
}

// The top bits are repeated in the low ones so that the full range is reached: 31 becomes 248 | 7
// = 255 and 0 stays 0. A plain shift would leave white at 248. The 6- and 4-bit versions do the
// same, so 63 and 15 also give 255.
uint8_t widen5(unsigned v) { return uint8_t((v << 3) | (v >> 2)); }
uint8_t widen6(unsigned v) { return uint8_t((v << 2) | (v >> 4)); }
uint8_t widen4(unsigned v) { return uint8_t((v << 4) | v); }
// Read byte by byte, low byte first, so neither the data's alignment nor the machine's byte order
// matters.
unsigned texel16(const uint8_t* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }

// The stride is the texel size, 3 or 4 bytes. Only bytes 0 and 2 trade places; green and any alpha
// stay.
void swapRedBlue(uint8_t* p, std::size_t texels, int stride) {
    for (std::size_t i = 0; i < texels; ++i, p += stride) std::swap(p[0], p[2]);
}

// Releases the malloc memory of the scratch buffer below; the default deleter would call delete on
// it.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// One level of a chain in its stored format; data is the payload's, converted in place where
// the table says so.
void uploadStoredLevel(GLenum target, int level, int width, int height, uint32_t format, uint8_t* data,
                       const Support& s) {
    const PlatGlApi& api = gl();
    const std::size_t texels = std::size_t(width) * std::size_t(height);
    std::unique_ptr<uint8_t, FreeDeleter> temp;
    // Returns null when the memory can't be had, and the branches that test it then upload nothing
    // for that level. Freeing the buffer on return is fine because TexImage2D has copied the
    // texels by then.
    auto scratch = [&](std::size_t bytes) {
        temp.reset(static_cast<uint8_t*>(std::malloc(bytes)));
        return temp.get();
    };
    switch (format) {
    case kFmt565:
        if (s.packed16) {
            // Moved down to 1-5-5-5 with the alpha bit set: red and green lose a bit's place,
            // green its lowest bit.
            for (std::size_t i = 0; i < texels; ++i) {
                const unsigned v = texel16(data + 2 * i);
                // Red moves from bits 11-15 to 10-14, the upper five green bits from 6-10 to 5-9,
                // and blue stays. Pure green 0x07E0 becomes 0x8000 | 0x03E0 = 0x83E0.
                const unsigned w = 0x8000u | ((v & 0xF800u) >> 1) | ((v & 0x07C0u) >> 1) | (v & 0x1Fu);
                data[2 * i] = uint8_t(w), data[2 * i + 1] = uint8_t(w >> 8);
            }
            api.TexImage2D(target, level, GL_RGB5_A1, width, height, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, data);
        } else if (uint8_t* rgb = scratch(texels * 3)) {
            for (std::size_t i = 0; i < texels; ++i) {
                const unsigned v = texel16(data + 2 * i);
                rgb[3 * i] = widen5(v >> 11), rgb[3 * i + 1] = widen6((v >> 5) & 63), rgb[3 * i + 2] = widen5(v & 31);
            }
            api.TexImage2D(target, level, GL_RGB5, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        }
        return;
    case kFmt1555:
        if (s.packed16) {
            api.TexImage2D(target, level, GL_RGB5_A1, width, height, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, data);
        } else if (uint8_t* rgba = scratch(texels * 4)) {
            for (std::size_t i = 0; i < texels; ++i) {
                const unsigned v = texel16(data + 2 * i);
                rgba[4 * i] = widen5((v >> 10) & 31), rgba[4 * i + 1] = widen5((v >> 5) & 31);
                // The single alpha bit becomes fully opaque or fully clear. 0x7C00 gives 255, 0, 0
                // with alpha 0.
                rgba[4 * i + 2] = widen5(v & 31), rgba[4 * i + 3] = (v & 0x8000u) ? 255 : 0;
            }
            api.TexImage2D(target, level, GL_RGB5_A1, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        }
        return;
    case kFmt4444:
        if (s.packed16) {
            api.TexImage2D(target, level, GL_RGBA4, width, height, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, data);
        } else if (uint8_t* rgba = scratch(texels * 4)) {
            for (std::size_t i = 0; i < texels; ++i) {
                const unsigned v = texel16(data + 2 * i);
                // From the top, the four-bit fields are alpha, red, green and blue: 0xF0A5 gives
                // red 0, green 170, blue 85 and alpha 255.
                rgba[4 * i] = widen4((v >> 8) & 15), rgba[4 * i + 1] = widen4((v >> 4) & 15);
                rgba[4 * i + 2] = widen4(v & 15), rgba[4 * i + 3] = widen4(v >> 12);
            }
            api.TexImage2D(target, level, GL_RGBA4, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        }
        return;
    case kFmt8888:
        if (s.bgra) {
            api.TexImage2D(target, level, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, data);
        } else {
            // The texels are stored blue first. Without BGRA support they are swapped in the
            // payload itself, so the same block must not be uploaded a second time.
            swapRedBlue(data, texels, 4);
            api.TexImage2D(target, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
        }
        return;
    case kFmt888:
        if (s.bgra) {
            api.TexImage2D(target, level, GL_RGB8, width, height, 0, GL_BGR, GL_UNSIGNED_BYTE, data);
        } else {
            swapRedBlue(data, texels, 3);
            api.TexImage2D(target, level, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, data);
        }
        return;
    default:
        // A format that is neither listed above nor DXT uploads nothing; rtTexLevelBytes also
        // gives it size 0.
        if (isDxt(format)) {
            api.CompressedTexImage2DARB(target, level, format, width, height, 0,
                                        GLsizei(rtTexLevelBytes(format, width, height)), data);
        }
        return;
    }
}

// The frame-buffer rectangle into level 0 of the bound texture, from the current read buffer
// (the window, or the render target that is bound).
void copyFrameBuffer(GLenum target, int x, int y, int width, int height) {
    // Copies into existing storage only, so callers allocate level 0 first unless the texture
    // already has it.
    gl().CopyTexSubImage2D(target, 0, 0, 0, x, y, width, height);
}

template <typename T>
T payloadAs(const void* payload) {
    // The payload is copied out, so it needs no particular alignment. A null payload yields a
    // zeroed value.
    T value{};
    if (payload) std::memcpy(&value, payload, sizeof value);
    return value;
}

// Bytes a texel of a plain GL pixel format.
int plainTexelBytes(uint32_t format) {
    // The two reversed orders are answered here; every other format is left to
    // rtComponentsForFormat. A result of 0 makes the size 0, which the senders refuse.
    if (format == GL_BGRA) return 4;
    if (format == GL_BGR) return 3;
    return rtComponentsForFormat(format);
}

bool anisotropy() { return (rdr_caps.rdrCapsFlags & kRdrCapsAnisotropy) != 0; }

void setAnisotropy(GLenum target) {
    // The GL rejects an anisotropy below 1, so a setting of 0 is sent as 1, which means none.
    gl().TexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(std::max(1, rtState().maxAnisotropy)));
}

// The frame's entry of a rotating list (0 when the list is empty).
uint32_t frameEntry(int32_t count, const uint32_t* names) {
    if (count <= 0) return 0;
    // The count comes from the payload and is limited to the array's size. With two names, frame 7
    // picks entry 1. Grabbing and drawing both come through here, so within one frame number they
    // agree on the texture.
    const int n = std::min(count, kGrabTextures);
    return names[rtState().frameNumber % uint32_t(n)];
}

// A plain 2-D pass over the viewport, set up and taken down around the grab's quad.
struct Pass2D {
    // The matrices are copied because the constructor replaces the current ones. The destructor
    // restores them when the object leaves its scope, so it must be a named local that lives until
    // the quad is drawn.
    float projection[16], modelView[16];
    Pass2D(int width, int height) {
        std::memcpy(projection, wcwProjection(), sizeof projection);
        std::memcpy(modelView, wcwModelView(), sizeof modelView);
        // A size of 0 would divide by zero in the matrix below.
        const float w = float(std::max(1, width)), h = float(std::max(1, height));
        // Column by column, as the GL expects. It maps pixels to clip space with the origin at the
        // lower left: for a width of 640, x = 0 goes to -1 and x = 640 to 2 - 1 = 1.
        const float ortho[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
        WCW_LoadProjection(ortho);
        WCW_LoadModelViewIdentity();
        gl().Disable(GL_DEPTH_TEST);
        gl().Disable(GL_CULL_FACE);
    }
    ~Pass2D() {
        gl().Enable(GL_CULL_FACE);
        gl().Enable(GL_DEPTH_TEST);
        WCW_LoadModelView(modelView);
        WCW_LoadProjection(projection);
    }
};

}  // namespace

// DXT data comes in blocks of 4x4 texels, so sizes round up to whole blocks: 5x5 in DXT1 is 2 * 2
// * 8 = 32 bytes, and even 1x1 takes a full block. Negative sizes count as 0, and an unknown
// format gives 0, which callers use as a refusal.
std::size_t rtTexLevelBytes(uint32_t format, int width, int height) {
    const std::size_t w = std::size_t(std::max(width, 0)), h = std::size_t(std::max(height, 0));
    switch (format) {
    case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT: return ((w + 3) / 4) * ((h + 3) / 4) * 8;
    case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
    case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT: return ((w + 3) / 4) * ((h + 3) / 4) * 16;
    case kFmt1555:
    case kFmt565:
    case kFmt4444: return w * h * 2;
    case kFmt888: return w * h * 3;
    case kFmt8888: return w * h * 4;
    default: return 0;
    }
}

// The count stops at the highest level named in the flags or once both sides have been halved to
// 0, whichever comes first. An 8x2 image has at most four levels: 8x2, 4x1, 2x0 and 1x0, where
// callers raise a 0 side to 1.
int rtTexChainLevels(const RtTexImageParams& p) {
    const int highest = int((p.flags & kTexUpHighestLevelMask) >> kTexUpHighestLevelShift);
    int levels = 0;
    for (int level = 0, w = p.width, h = p.height; level <= highest && (w || h); ++level, w /= 2, h /= 2) ++levels;
    return levels;
}

// A frame-buffer copy carries no pixels. A chain is the sum of its levels: a full DXT1 chain from
// 8x8 takes 32 + 8 + 8 + 8 = 56 bytes. Plain data is texels times components, so 4x4 BGRA is 64
// bytes, or 256 as floats.
std::size_t rtTexImageBytes(const RtTexImageParams& p) {
    if (p.flags & kTexUpCopyFrameBuffer) return 0;
    if (p.flags & kTexUpChain) {
        std::size_t total = 0;
        const int levels = rtTexChainLevels(p);
        for (int level = 0, w = p.width, h = p.height; level < levels; ++level, w /= 2, h /= 2)
            total += rtTexLevelBytes(p.format, std::max(w, 1), std::max(h, 1));
        return total;
    }
    if (isDxt(p.format)) return rtTexLevelBytes(p.format, p.width, p.height);
    const int components = plainTexelBytes(p.format);
    if (!components) return 0;
    return std::size_t(p.width) * p.height * std::size_t(components) * ((p.flags & kTexUpFloat) ? sizeof(float) : 1);
}

// Trims or refuses the data before it is queued, because the render thread walks the block by the
// parameters alone and has no byte count to check. False means that nothing was sent.
bool rdrQueueTexImage(const RtTexImageParams& params, const void* pixels, std::size_t bytes) {
    if (!params.texture) return false;
    RtTexImageParams p = params;
    if (p.flags & kTexUpChain) {
        // Only the levels the bytes hold go up: the highest level becomes the last whole one.
        int whole = 0;
        std::size_t used = 0;
        const int levels = rtTexChainLevels(p);
        for (int level = 0, w = p.width, h = p.height; level < levels; ++level, w /= 2, h /= 2) {
            const std::size_t size = rtTexLevelBytes(p.format, std::max(w, 1), std::max(h, 1));
            // Stops at the first level that doesn't fit whole. Given 44 bytes for the 8x8 DXT1
            // chain, 32 + 8 = 40 fit and the next 8 don't, so two levels and 40 bytes are sent.
            // Size 0 is an unknown format and would never use up the bytes.
            if (size == 0 || used + size > bytes) break;
            used += size;
            ++whole;
        }
        if (whole == 0) return false;
        // The level count in the flags must match the bytes copied, since rtTexImage derives its
        // loop from it.
        p.flags = (p.flags & ~kTexUpHighestLevelMask) | texUploadLevelFlags(whole);
        bytes = used;
    } else if (p.flags & kTexUpCopyFrameBuffer) {
        bytes = 0;
    } else {
        const std::size_t need = rtTexImageBytes(p);
        if (need == 0 || bytes < need) return false;
        // Surplus bytes from the caller are not copied.
        bytes = need;
    }
    // Parameters and pixels share one block, the pixels directly after the structure;
    // rtTexImageCmd relies on this layout. The pixels are copied, so the caller may release them
    // after the return.
    auto* slot = static_cast<uint8_t*>(rdrQueueAlloc(RDRCMD_TEX_IMAGE, sizeof p + bytes));
    if (!slot) return false;
    std::memcpy(slot, &p, sizeof p);
    if (bytes) std::memcpy(slot + sizeof p, pixels, bytes);
    rdrQueueSend();
    return true;
}

// Bit 0 of the flags marks data in stored form: DXT blocks, or otherwise four bytes a texel.
// Without it the size follows from the plain pixel format.
std::size_t rtTexSubImageBytes(const RtTexSubImageParams& p) {
    if ((p.flags & 1) && isDxt(p.format)) return rtTexLevelBytes(p.format, p.width, p.height);
    const int texel = (p.flags & 1) ? 4 : plainTexelBytes(p.format);
    return std::size_t(p.width) * p.height * std::size_t(texel);
}

bool rdrQueueTexSubImage(const RtTexSubImageParams& params, const void* pixels, std::size_t bytes) {
    const std::size_t need = rtTexSubImageBytes(params);
    // Unlike a chain, a rectangle can't be shortened, so too few bytes refuse the whole update.
    if (!params.texture || need == 0 || bytes < need) return false;
    auto* slot = static_cast<uint8_t*>(rdrQueueAlloc(RDRCMD_TEX_SUB_IMAGE, sizeof params + need));
    if (!slot) return false;
    std::memcpy(slot, &params, sizeof params);
    std::memcpy(slot + sizeof params, pixels, need);
    rdrQueueSend();
    return true;
}

void rtTexSetForcedNoBgraForTest(bool forced) { g_forceNoBgra.store(forced, std::memory_order_relaxed); }

// ---- Render commands ----

void rtTexReadBackCmd(void* payload) {
    const auto c = payloadAs<RtTexReadBackCmd>(payload);
    WCW_BindTexture(0, c.texture, GL_TEXTURE_2D);
    // One command serves two requests: with a buffer it returns level 0's pixels and leaves the
    // sizes unwritten, without one it returns the sizes. The buffer must be large enough for the
    // whole level in the given format and type.
    if (c.pixels) {
        // The caller's buffer holds rows without padding.
        gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl().GetTexImage(GL_TEXTURE_2D, 0, c.format, c.type, c.pixels);
        return;
    }
    GLint width = 0, height = 0;
    gl().GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    gl().GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (c.width) *c.width = width;
    if (c.height) *c.height = height;
}

void rtTexDeleteCmd(void* payload) {
    const GLuint name = payloadAs<uint32_t>(payload);
    // Unbound before deletion, so no unit goes on naming a texture whose number the GL may hand
    // out again.
    WCW_UnbindTextures();
    gl().DeleteTextures(1, &name);
}

void rtTexImage(RtTexImageParams* p, uint8_t* data) {
    const PlatGlApi& api = gl();
    GLenum target = p->target ? GLenum(p->target) : GL_TEXTURE_2D;
    // The cube map as a whole is no valid image target, so it is taken to mean its first face.
    // Binding and parameters still use the cube map target.
    if (target == GL_TEXTURE_CUBE_MAP) target = GL_TEXTURE_CUBE_MAP_POSITIVE_X;
    const GLenum bindTarget = (target == GL_TEXTURE_CUBE_MAP || isCubeFace(target)) ? GL_TEXTURE_CUBE_MAP : target;
    // Parameters belong to the whole cube texture, not to a face, so they are set with the first
    // face and skipped for the other five.
    const bool parameters = !(p->flags & kTexUpKeepParams) && !(isCubeFace(target) && target != GL_TEXTURE_CUBE_MAP_POSITIVE_X);

    WCW_BindTexture(0, p->texture, bindTarget);
    if (parameters) {
        if (p->flags & kTexUpBorder) {
            api.TexParameteri(bindTarget, GL_TEXTURE_WRAP_S, GL_CLAMP);
            api.TexParameteri(bindTarget, GL_TEXTURE_WRAP_T, GL_CLAMP);
            // Cleared once handled; rtTexImageCmd writes the changed flags back into the block.
            p->flags &= ~kTexUpBorder;
        } else {
            if (p->flags & kTexUpClampS) api.TexParameteri(bindTarget, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            if (p->flags & kTexUpClampT) api.TexParameteri(bindTarget, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        // Set after the clamp modes, so mirroring wins where both are asked for on the same axis.
        if (p->flags & kTexUpMirrorS) api.TexParameteri(bindTarget, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
        if (p->flags & kTexUpMirrorT) api.TexParameteri(bindTarget, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
        if (p->flags & kTexUpPointSample) {
            api.TexParameteri(bindTarget, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            api.TexParameteri(bindTarget, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        } else {
            api.TexParameteri(bindTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            api.TexParameteri(bindTarget, GL_TEXTURE_MIN_FILTER,
                              (p->flags & kTexUpMipmap) ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
            if (anisotropy()) setAnisotropy(bindTarget);
        }
    }
    // The payload's rows are never padded. The border argument is always 0: the border flag
    // marks clamped data that carries no border texels.
    api.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (p->flags & kTexUpCopyFrameBuffer) {
        // Only allocates the storage; the null pointer leaves the contents undefined until the
        // copy fills the same rectangle.
        api.TexImage2D(target, 0, GL_RGBA8, p->width, p->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        copyFrameBuffer(target, p->x, p->y, p->width, p->height);
        return;
    }
    if (p->flags & kTexUpChain) {
        const Support s = support();
        const int levels = rtTexChainLevels(*p);
        for (int level = 0, w = p->width, h = p->height; level < levels; ++level, w /= 2, h /= 2) {
            const int lw = std::max(w, 1), lh = std::max(h, 1);
            uploadStoredLevel(target, level, lw, lh, p->format, data, s);
            // The offset has to advance by the same rounded size that the sender counted, or every
            // later level would start at the wrong byte.
            data += rtTexLevelBytes(p->format, lw, lh);
        }
        // A chain that stops short of 1x1 (a file with fewer levels than its size allows) is
        // incomplete under mipmap filtering and samples black: the last level sent is the last
        // one used.
        if (parameters && levels > 0) api.TexParameteri(bindTarget, GL_TEXTURE_MAX_LEVEL, levels - 1);
        return;
    }
    if (p->flags & kTexUpMipmap) {
        // Only level 0 is in the payload here; the smaller levels are built from it.
        rtBuild2DMipmaps(target, GLint(p->internalFormat), p->width, p->height, p->format, data);
        return;
    }
    if (isDxt(p->format)) {
        api.CompressedTexImage2DARB(target, 0, p->format, p->width, p->height, 0,
                                    GLsizei(rtTexLevelBytes(p->format, p->width, p->height)), data);
        return;
    }
    api.TexImage2D(target, 0, GLint(p->internalFormat), p->width, p->height, 0, p->format,
                   (p->flags & kTexUpFloat) ? GL_FLOAT : GL_UNSIGNED_BYTE, data);
}

void rtTexImageCmd(void* payload) {
    if (!payload) return;
    auto* bytes = static_cast<uint8_t*>(payload);
    RtTexImageParams p;
    std::memcpy(&p, bytes, sizeof p);
    rtTexImage(&p, bytes + sizeof p);
    std::memcpy(bytes, &p, sizeof p);  // the cleared border flag, as the block is changed in place
}

void rtTexSubImageCmd(void* payload) {
    if (!payload) return;
    auto* bytes = static_cast<uint8_t*>(payload);
    RtTexSubImageParams p;
    std::memcpy(&p, bytes, sizeof p);
    uint8_t* data = bytes + sizeof p;
    const GLenum target = p.target ? GLenum(p.target) : GL_TEXTURE_2D;
    WCW_BindTexture(0, p.texture, GL_TEXTURE_2D);
    const PlatGlApi& api = gl();
    // Only level 0 is updated. A filter without mipmaps keeps older texels in the smaller levels
    // from being sampled.
    api.TexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    api.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!(p.flags & 1)) {
        api.TexSubImage2D(target, 0, p.x, p.y, p.width, p.height, p.format, GL_UNSIGNED_BYTE, data);
    } else if (isDxt(p.format)) {
        api.CompressedTexSubImage2DARB(target, 0, p.x, p.y, p.width, p.height, p.format,
                                       GLsizei(rtTexLevelBytes(p.format, p.width, p.height)), data);
    } else {
        // Stored 32-bit texels are blue first and are always swapped here, whatever support()
        // would say, so the upload can use plain RGBA.
        swapRedBlue(data, std::size_t(p.width) * p.height, 4);
        api.TexSubImage2D(target, 0, p.x, p.y, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, data);
    }
}

void rtTexSetAnisotropyCmd(void* payload) {
    // Without the capability the command ends before binding, so the current texture stays as it
    // was.
    if (!anisotropy()) return;
    WCW_BindTexture(0, payloadAs<uint32_t>(payload), GL_TEXTURE_2D);
    setAnisotropy(GL_TEXTURE_2D);
}

void rtTexSetAnisotropyCubeCmd(void* payload) {
    if (!anisotropy()) return;
    WCW_BindTexture(0, payloadAs<uint32_t>(payload), GL_TEXTURE_CUBE_MAP);
    setAnisotropy(GL_TEXTURE_CUBE_MAP);
}

void rtGrabScreenCmd(void* payload) {
    const auto g = payloadAs<RtScreenGrab>(payload);
    const PlatGlApi& api = gl();
    // Either list may be empty; its name is then 0 and that half of the grab is skipped.
    const GLuint color = frameEntry(g.colorCount, g.color);
    const GLuint depth = frameEntry(g.depthCount, g.depth);
    WCW_ActiveTexture(0);
    const bool floating = (g.flags & kGrabFloat) != 0;
    if (color) {
        WCW_BindTexture(0, color, GL_TEXTURE_2D);
        // Storage and filters are set up only while the flag is absent. With it set, the copy
        // relies on storage from an earlier grab.
        if (!(g.flags & kGrabAllocated)) {
            api.TexImage2D(GL_TEXTURE_2D, 0, floating ? GL_RGB16F_ARB : GL_RGB8, g.textureWidth, g.textureHeight, 0,
                           GL_RGB, floating ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
            api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, floating ? GL_NEAREST : GL_LINEAR);
            api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, floating ? GL_NEAREST : GL_LINEAR);
        }
        // Only the copied area is refreshed. The texture may be larger, which is why rtDrawGrabCmd
        // scales its coordinates by copy size over texture size.
        copyFrameBuffer(GL_TEXTURE_2D, 0, 0, g.copyWidth, g.copyHeight);
    }
    if (depth) {
        WCW_BindTexture(0, depth, GL_TEXTURE_2D);
        if (!(g.flags & kGrabAllocated)) {
            api.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, g.textureWidth, g.textureHeight, 0,
                           GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
            api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // Nearest filtering keeps the depths as they were copied; a blend of two depths would
            // lie on neither surface.
            api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        copyFrameBuffer(GL_TEXTURE_2D, 0, 0, g.copyWidth, g.copyHeight);
    }
}

void rtDrawGrabCmd(void* payload) {
    const auto g = payloadAs<RtScreenGrab>(payload);
    const GLuint texture = (g.flags & kGrabDrawDepth) ? frameEntry(g.depthCount, g.depth) : frameEntry(g.colorCount, g.color);
    // The texture sizes are divisors further down, so they must be positive.
    if (!texture || g.textureWidth <= 0 || g.textureHeight <= 0) return;
    const PlatGlApi& api = gl();
    const RtState& state = rtState();
    // A viewport side of 0 falls back to the copied size, which then fills the viewport along that
    // axis.
    Pass2D pass(state.viewportWidth ? state.viewportWidth : g.copyWidth,
                state.viewportHeight ? state.viewportHeight : g.copyHeight);
    const bool noBlend = (g.flags & kGrabNoBlend) != 0;
    if (noBlend) WCW_PushBlendFunc(GL_ZERO, GL_ONE);
    WCW_BindTexture(1, state.defaultTexture, GL_TEXTURE_2D);
    // Bound after unit 1, because the parameter calls below have to reach this texture.
    WCW_BindTexture(0, texture, GL_TEXTURE_2D);
    WCW_EnableTexTarget(0, GL_TEXTURE_2D);
    // Switches depth comparison off, so a depth texture returns its stored value instead of a test
    // result.
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, 0);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Clamped before the conversion, since a float outside the byte's range would not convert to a
    // defined value. An alpha of 0.5 gives 127.
    WCW_Color4ub(255, 255, 255, GLubyte(std::clamp(g.alpha, 0.0f, 1.0f) * 255.0f));
    if (rdr_caps.chip == kRdrChipTexEnvCombine && VTR_HOOK_INSTALLED(rtHooks(), applyTexEnv)) rtHooks().applyTexEnv();
    const float w = float(g.textureWidth), h = float(g.textureHeight);
    const float cw = float(g.copyWidth), ch = float(g.copyHeight);
    const float u0 = 0.5f / w, u1 = cw / w + 0.5f / w, v0 = 0.5f / h, v1 = ch / h - 0.5f / h;
    api.Begin(GL_QUADS);
    // The upper edge takes the larger v: the frame-buffer copy stored its bottom row first, so the
    // picture comes out upright.
    api.TexCoord2f(u0, v1);
    api.Vertex2f(0, ch);
    api.TexCoord2f(u1, v1);
    api.Vertex2f(cw, ch);
    api.TexCoord2f(u1, v0);
    api.Vertex2f(cw, 0);
    api.TexCoord2f(u0, v0);
    api.Vertex2f(0, 0);
    api.End();
    // Back to opaque white, so the grab's alpha doesn't tint later draws that use the current
    // colour.
    WCW_Color4ub(255, 255, 255, 255);
    WCW_BindTexture(1, 0, GL_TEXTURE_2D);
    if (noBlend) WCW_PopBlendFunc();
}
