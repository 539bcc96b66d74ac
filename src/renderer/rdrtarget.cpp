// Render-target requests of the main thread.
#include "renderer/rdrtarget.h"

#include "renderer/rdrrequests.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtpbuffer.h"
#include "renderthread/rtqueue.h"

#include <cstdlib>
#include <cstring>

namespace {

// Both the flag and the size record what the main thread has queued, not what the render thread
// has already carried out, so callers get an answer without waiting.
bool g_current = false;
int g_width = 0, g_height = 0;

void queueTarget(int id, PBuffer* target) {
    // The payload is the pointer's value, not a copy of the target, so the struct has to outlive
    // the queued command.
    rdrQueue(id, &target, sizeof target);
}

}  // namespace

void rdrPbufferMakeCurrent(PBuffer* target) {
    if (target) {
        g_width = target->width;
        g_height = target->height;
    }
    g_current = true;
    queueTarget(RDRCMD_PBUFFER_MAKE_CURRENT, target);
}

void rdrWindowMakeCurrent() {
    g_current = false;
    rdrQueueCmd(RDRCMD_WINDOW_MAKE_CURRENT);
}

bool rdrPbufferCurrent() {
    return g_current;
}

void rdrPbufferCurrentSize(int* width, int* height) {
    if (width) *width = g_width;
    if (height) *height = g_height;
}

void pbufferInit(PBuffer* target, int stencilBits, int width, int height, uint32_t flags, int samples, int aaLevel,
                 int depthBits, int extraBuffers, int maxMipLevel) {
    if (!target) return;
    // Dropped before the comparison below: with frame-buffer objects off, a caller that keeps
    // asking for them could otherwise differ from the target's flags on each call and force a
    // re-creation.
    if (!(rdr_caps.rdrCapsFlags & kRdrOptionFbo)) flags &= ~kPbFbo;
    // Only the presence of a stencil counts: a target that has one matches a request for 1 bit as
    // well as for 8.
    const bool stencil = (target->state & kPbStateStencil) != 0;
    if (target->width == width && target->height == height && target->requestedSamples == samples &&
        target->extraCount == extraBuffers && target->flags == flags && stencil == (stencilBits != 0))
        return;
    const PBufferRequest request{target, width, height, flags, samples, aaLevel, stencilBits, depthBits,
                                 extraBuffers, maxMipLevel, 0};
    rdrQueue(RDRCMD_PBUFFER_INIT, &request, sizeof request);
    rdrQueueFlush();
    // The stencil no longer holds this frame's ramp.
    rdrStippleRampForget();
}

void pbufferDelete(PBuffer* target) {
    queueTarget(RDRCMD_PBUFFER_DELETE, target);
    rdrQueueFlush();
}

void pbufferDeleteAll() {
    rdrQueueCmd(RDRCMD_PBUFFER_DELETE_ALL);
    rdrQueueFlush();
}

void pbufferBindTexture(PBuffer* target) {
    queueTarget(RDRCMD_PBUFFER_BIND_TEXTURE, target);
}

void pbufferReleaseTexture(PBuffer* target) {
    queueTarget(RDRCMD_PBUFFER_RELEASE_TEXTURE, target);
}

void pbufferSetCopyTexture(PBuffer* target, uint32_t texture) {
    const PBufferCopyTextureCmd c{target, texture};
    rdrQueue(RDRCMD_PBUFFER_SET_COPY_TEXTURE, &c, sizeof c);
}

uint8_t* pbufFrameGrab(PBuffer* target, uint8_t* buffer, int bufferSize) {
    if (!target || target->width <= 0 || target->height <= 0) return nullptr;
    // Each exit from here on makes the window current, even if another target was current on
    // entry.
    rdrPbufferMakeCurrent(target);
    int width = target->width, height = target->height;
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    uint8_t* pixels = buffer;
    // The sign is tested first because a negative size cast to size_t would look huge. A 512 x 512
    // target needs 1048576 bytes; with less, the result is a new block, so the caller compares
    // pointers to learn whether to free it.
    if (!pixels || bufferSize < 0 || std::size_t(bufferSize) < bytes) pixels = static_cast<uint8_t*>(std::malloc(bytes));
    if (!pixels) {
        rdrWindowMakeCurrent();
        rdrQueueFlush();
        return nullptr;
    }
    rdrGetFrameBufferSync(0, 0, width, height, kRtReadRgba, pixels);
    // Each halving averages 2 x 2 blocks in place: output pixel i is written after every input
    // it reads, since the output runs ahead of no input row it still needs.
    for (int f = target->supersample; f > 1 && width >= 2 && height >= 2; f /= 2) {
        // An odd size loses its last column or row: 5 becomes 2. A factor of 4 halves twice, 1024
        // to 512 to 256; a factor of 3 halves once.
        const int w = width / 2, h = height / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    const uint8_t* a = pixels + (std::size_t(2 * y) * std::size_t(width) + std::size_t(2 * x)) * 4;
                    const uint8_t* b = a + std::size_t(width) * 4;
                    pixels[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + std::size_t(c)] =
                        uint8_t((a[c] + a[4 + c] + b[c] + b[4 + c]) >> 2);
                }
        width = w;
        height = h;
    }
    // Runs after the averaging, so a block holding a single 1 among zeros, 1 >> 2 = 0, counts as
    // black as well.
    if (!(rdr_caps.rdrCapsFlags & kRdrOptionKeepBlack))
        for (std::size_t p = 0; p < std::size_t(width) * std::size_t(height) * 4; p += 4)
            if (pixels[p] + pixels[p + 1] + pixels[p + 2] == 0) pixels[p + 3] = 0;
    rdrWindowMakeCurrent();
    rdrQueueFlush();
    return pixels;
}
