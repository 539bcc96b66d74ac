// Generated textures.
#include "renderer/texgen.h"

#include "core/memmonitor.h"
#include "core/stringcache.h"
#include "renderer/texfile.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rttexture.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kGlRgb8 = 0x8051;
constexpr uint32_t kGlLuminance8Alpha8 = 0x8045;
constexpr const char* kCategory = "tex_gen";

// Holds the sum of memory[0] over the generated textures. It stays right because charge and
// texGenFree move it by the same amounts they report to the memory monitor.
std::atomic<int64_t> g_charged{0};

bool isPow2(int v) { return v > 0 && (v & (v - 1)) == 0; }
// Smallest power of two not below v: 300 gives 512, 256 stays 256, zero and negative values give
// 1. The bound on p ends the doubling at 1 << 30, before the shift could overflow an int.
int nextPow2(int v) {
    int p = 1;
    while (p < v && p < (1 << 30)) p <<= 1;
    return p;
}

// Reports the change against what the texture already carries. A first upload of 64 x 64 RGBA is
// an allocation of 16384 bytes; going on to 128 x 128 is a resize by 49152, and a smaller image
// gives a negative resize. memory[0] is written last because the lines before it measure from the
// old value.
void charge(BasicTexture* t, int64_t bytes) {
    if (bytes == t->memory[0]) return;
    if (t->memory[0] == 0) memMonitorTrackAndUpdate(true, kCategory, kMemMonitorAlloc, bytes);
    else memMonitorTrackAndUpdate(true, kCategory, kMemMonitorResize, bytes - t->memory[0]);
    g_charged += bytes - t->memory[0];
    t->memory[0] = int32_t(bytes);
}

uint32_t internalFor(uint32_t format) {
    switch (format) {
        case kGlRgb: return kGlRgb8;
        case kGlRgba: return kGlRgba8;
        case kGlLuminanceAlpha: return kGlLuminance8Alpha8;
        default: return format;
    }
}

}  // namespace

BasicTexture* texGenNew(const char* name, int width, int height) {
    // The zeroed record matters: charge reads memory[0] == 0 as nothing charged yet. calloc pairs
    // with the free in texGenFree.
    auto* t = static_cast<BasicTexture*>(std::calloc(1, sizeof(BasicTexture)));
    char label[256];
    std::snprintf(label, sizeof label, "AUTOGEN_TEX - %s", name ? name : "");
    t->name = stringCacheAdd(label);
    t->id = int32_t(rdrAllocTexName());
    t->target = kGlTexture2D;
    t->actual = t;
    // Stays in this state until the first full upload or screen copy, which is how
    // texGenUpdateBrowser knows that no image has been sent yet.
    t->load_state[0] = kTexLoading;
    t->load_state[1] = kTexNotLoaded;
    t->gloss = 1.0f;
    t->dirname = "";
    t->width = width;
    t->height = height;
    // Without the non-power-of-two capability a 300 x 200 request gets a real size of 512 x 256,
    // while width and height keep 300 and 200.
    const bool keep = (rdr_caps.rdrCapsFlags & kRdrCapsNonPow2) || (isPow2(width) && isPow2(height));
    t->real_width = keep ? width : nextPow2(width);
    t->real_height = keep ? height : nextPow2(height);
    return t;
}

// The pixels must cover real_width x real_height, not the requested size, because the byte count
// comes from the real sides: an RGBA texture asked for at 300 x 200 and padded to 512 x 256 takes
// 524288 bytes.
void texGenUpdate(uint32_t format, BasicTexture* t, const void* pixels) {
    if (!t) return;
    t->load_state[0] = kTexLoaded;
    const int bytes = texBytesForFormat(t->real_width, t->real_height, format);
    RtTexImageParams p{};
    p.width = uint16_t(t->real_width);
    p.height = uint16_t(t->real_height);
    p.flags = format == kGlDxt1 ? (kTexUpChain | kTexUpClampS | kTexUpClampT) : (kTexUpClampS | kTexUpClampT);
    p.texture = uint32_t(t->id);
    p.target = t->target;
    p.format = format;
    p.internalFormat = internalFor(format);
    rdrQueueTexImage(p, pixels, size_t(bytes));
    charge(t, bytes);
}

void texGenUpdateRGBA(const void* pixels, BasicTexture* t) { texGenUpdate(kGlRgba, t, pixels); }

// Replaces a rectangle of an image already uploaded, so the charge stays as it is. The byte count
// is that of the rectangle alone, 1024 for 16 x 16 RGBA, and positions and sizes must fit 16 bits.
void texGenSubImage(int width, int height, BasicTexture* t, const void* pixels, int x, int y, uint32_t format) {
    if (!t) return;
    RtTexSubImageParams p{};
    p.x = uint16_t(x);
    p.y = uint16_t(y);
    p.width = uint16_t(width);
    p.height = uint16_t(height);
    p.flags = 0;
    p.texture = uint32_t(t->id);
    p.target = t->target;
    p.format = format;
    rdrQueueTexSubImage(p, pixels, size_t(texBytesForFormat(width, height, format)));
}

void texGenCopyFromScreen(BasicTexture* t, int x, int y, int width, int height) {
    if (!t) return;
    // Must be worked out before the assignments below, which would make every comparison true.
    const bool keep = width == t->width && height == t->height && t->load_state[0] == kTexLoaded;
    t->width = width;
    t->height = height;
    t->load_state[0] = kTexLoaded;
    RtTexImageParams p{};
    p.width = uint16_t(width);
    p.height = uint16_t(height);
    p.x = uint16_t(x);
    p.y = uint16_t(y);
    p.flags = kTexUpCopyFrameBuffer | kTexUpClampS | kTexUpClampT | (keep ? kTexUpKeepParams : 0);
    p.texture = uint32_t(t->id);
    p.target = t->target;
    p.format = 0;
    p.internalFormat = kGlRgba8;
    // No pixels travel with the command, since the frame buffer at x, y is the source; the charge
    // therefore counts 4 bytes a pixel for RGBA8 itself.
    rdrQueueTexImage(p, nullptr, 0);
    charge(t, int64_t(width) * height * 4);
}

void texGenUpdateBrowser(BasicTexture* t, int pageWidth, int pageHeight, const void* pixels) {
    if (!t || !pixels) return;
    if (t->real_width == pageWidth && t->real_height == pageHeight) {
        texGenUpdate(kGlRgba, t, pixels);
        return;
    }
    // The page's own rows are sent; a page larger than the GL image would not fit in it.
    if (pageWidth <= 0 || pageHeight <= 0 || pageWidth > t->real_width || pageHeight > t->real_height) return;
    // A sub-image needs an image to go into, so the first smaller page is preceded by a full
    // upload of zeros, which also gives the area outside the page a defined content. For an 800 x
    // 600 page in a 1024 x 1024 texture that is 4194304 zero bytes, then 1920000 page bytes.
    // texGenUpdate marks the texture loaded, so later pages skip this.
    if (t->load_state[0] == kTexLoading) {
        std::vector<uint8_t> zero(size_t(t->real_width) * size_t(t->real_height) * 4, 0);
        texGenUpdate(kGlRgba, t, zero.data());
    }
    texGenSubImage(pageWidth, pageHeight, t, pixels, 0, 0, kGlRgba);
}

// Takes back the charge, then queues the deletion by GL name. The command carries the number and
// not the record, so the record can be freed at once; the caller's pointer is dead afterwards.
void texGenFree(BasicTexture* t) {
    if (!t) return;
    if (t->memory[0]) {
        memMonitorTrackAndUpdate(true, kCategory, kMemMonitorFree, t->memory[0]);
        g_charged -= t->memory[0];
    }
    t->memory[0] = 0;
    rdrDeleteTexture(t->id);
    std::free(t);
}

void rdrDeleteTexture(int32_t glName) { rdrQueue4(RDRCMD_TEX_DELETE, uint32_t(glName)); }

int64_t texGenChargedBytes() { return g_charged; }
