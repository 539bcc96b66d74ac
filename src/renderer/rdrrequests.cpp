// Small render requests of the main thread.
#include "renderer/rdrrequests.h"

#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rttexture.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Set when the ramp is queued, not when it is drawn. It decides whether rdrClearScreen must spare
// the stencil.
bool g_rampWritten = false;
AmbientOcclusionRequest g_ao{};

int stippleFadeMode() {
    return rdrViewFacts().stippleFadeMode;
}

// The coordinates are cut toward zero. Only the pointer travels in the command, so the destination
// must stay alive until the render thread has written to it.
void readFrameBuffer(float x, float y, int width, int height, int32_t kind, void* destination) {
    const RtReadFrameBufferCmd c{int32_t(x), int32_t(y), width, height, destination, kind};
    rdrQueue(RDRCMD_READ_FRAME_BUFFER, &c, sizeof c);
}

}  // namespace

void rdrClear(int32_t mask) {
    rdrQueue4(RDRCMD_CLEAR, uint32_t(mask));
}

void rdrClearScreen() {
    int32_t mask = kRtClearColor | kRtClearDepth | kRtClearStencil;
    // With fading off the ramp is forgotten and the stencil is cleared again.
    if (stippleFadeMode() == 0) g_rampWritten = false;
    else if (g_rampWritten) mask = kRtClearColor | kRtClearDepth;
    rdrClear(mask);
}

void rdrSetClearColor(const float rgb[3]) {
    const RtClearColorCmd c{rgb[0], rgb[1], rgb[2]};
    rdrQueue(RDRCMD_SET_CLEAR_COLOR, &c, sizeof c);
}

void rdrGetFrameBuffer(float x, float y, int width, int height, int32_t kind, void* destination) {
    readFrameBuffer(x, y, width, height, kind, destination);
}

void rdrGetFrameBufferSync(float x, float y, int width, int height, int32_t kind, void* destination) {
    readFrameBuffer(x, y, width, height, kind, destination);
    rdrQueueFlush();
}

// The render thread writes through the caller's pointers, so the flush must come before the
// return. The null pixel pointer makes this a size query.
void texGetGLSize(uint32_t texture, int32_t* width, int32_t* height) {
    const RtTexReadBackCmd c{texture, width, height, 0, 0, nullptr};
    rdrQueue(RDRCMD_TEX_READ_BACK, &c, sizeof c);
    rdrQueueFlush();
}

// Makes two round trips, one for the size and one for the pixels. Width and height are stored even
// when the result is null. Without alpha the format is RGB, whatever color says.
uint8_t* texReadPixels(uint32_t texture, int* width, int* height, bool color, bool alpha) {
    int32_t w = 0, h = 0;
    texGetGLSize(texture, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
    if (w <= 0 || h <= 0) return nullptr;
    uint32_t format = GL_RGB;
    std::size_t bytes = 3;
    if (alpha && color) format = GL_RGBA, bytes = 4;
    else if (alpha) format = GL_ALPHA, bytes = 1;
    // A 256 x 128 RGBA texture takes 32768 x 4 = 131072 bytes.
    auto* pixels = static_cast<uint8_t*>(std::calloc(std::size_t(w) * std::size_t(h), bytes));
    if (!pixels) return nullptr;
    const RtTexReadBackCmd c{texture, nullptr, nullptr, GL_UNSIGNED_BYTE, format, pixels};
    rdrQueue(RDRCMD_TEX_READ_BACK, &c, sizeof c);
    rdrQueueFlush();
    return pixels;
}

void rdrDisableFog() {
    const RtFogCmd c{2000000.0f, 2000000.0f, 0, 0, 0, 0};
    rdrQueue(RDRCMD_SET_FOG, &c, sizeof c);
}

void rdrSetClipPlanes(const float (*planes)[4], int count) {
    // The command carries at most six planes.
    if (count < 0) count = 0;
    if (count > 6) count = 6;
    // Room for the 4-byte count and six planes of 16 bytes. With two planes, 32 bytes are filled
    // and the other 64 stay zero; the full size is sent either way.
    uint8_t payload[100] = {};
    const int32_t word = count & 7;
    std::memcpy(payload, &word, sizeof word);
    if (count && planes) std::memcpy(payload + 4, planes, sizeof(float) * 4 * std::size_t(count));
    rdrQueue(RDRCMD_SET_CLIP_PLANES, payload, sizeof payload);
}

// Only the lowest bit of enable is used, so pass 0 or 1.
void rdrSetStencil(int32_t reference, int32_t op, int32_t enable) {
    const RtStencilCmd c{enable & 1, op, reference};
    rdrQueue(RDRCMD_SET_STENCIL, &c, sizeof c);
}

void rdrSetParticleMode(int32_t value) {
    rdrQueue4(RDRCMD_SET_PRESERVE_ALPHA, uint32_t(value));
}

void rdrStippleRampReset() {
    g_rampWritten = false;
}

// The first call queues the ramp and later calls do nothing until the flag is cleared by the
// reset, the forget call or a screen clear with fading off.
void rdrQueueStippleRampOnce() {
    if (stippleFadeMode() == 0 || g_rampWritten) return;
    g_rampWritten = true;
    rdrQueueCmd(RDRCMD_STIPPLE_RAMP);
}

bool rdrStippleRampWritten() {
    return g_rampWritten;
}

void rdrStippleRampForget() {
    g_rampWritten = false;
}

void rdrSendAmbientOcclusion(int width, int height, int strength, int resolution, int blurType) {
    AmbientOcclusionRequest& r = g_ao;
    r.width = width;
    r.height = height;
    r.strength = (rdrFeaturesEnabled & kGfxFeatureAmbient) ? uint8_t(strength) : 0;
    r.blurType = uint8_t(blurType);
    static constexpr uint8_t kDownsample[5][3] = {{2, 2, 4}, {2, 2, 2}, {2, 1, 2}, {1, 1, 2}, {1, 1, 1}};
    // A setting outside 0..4 keeps the factors of the last valid one.
    if (resolution >= 0 && resolution < 5) {
        r.occlusionDownsample = kDownsample[resolution][0];
        r.blurDownsample = kDownsample[resolution][1];
        r.depthDownsample = kDownsample[resolution][2];
    }
    rdrQueue(RDRCMD_AMBIENT_OCCLUSION, &r, sizeof r);
}

// The factors, blur type and post power stay in the kept request.
void rdrStopAmbientOcclusion() {
    g_ao.width = g_ao.height = 0;
    g_ao.strength = 0;
    rdrQueue(RDRCMD_AMBIENT_OCCLUSION, &g_ao, sizeof g_ao);
}

// A call closes at most half the gap: from 0 toward 1, dt 30 gives 0.5 and dt 3 gives 0.05. Within
// 0.001, or from a non-finite value, it jumps to the weight; otherwise a dt of 0.001 or less
// changes nothing.
void rdrEaseAmbientOcclusion(float weight, float dt) {
    float& p = g_ao.postPower;
    if (std::fabs(weight - p) < 0.001f || !std::isfinite(p)) {
        p = weight;
        return;
    }
    if (dt > 0.001f) p += std::fmin(1.0f, dt / 30.0f) * (weight - p) * 0.5f;
}

AmbientOcclusionRequest& rdrAmbientOcclusionRequest() {
    return g_ao;
}

// Returns only after the flush, so the queued defaults have been handled by then.
void rdrQueueShadowDefaults() {
    rdrQueueCmd(RDRCMD_SHADOW_DEFAULTS);
    rdrQueueFlush();
}
