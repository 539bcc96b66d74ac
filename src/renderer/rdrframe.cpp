/*
 * Gathers the state of a view on the main thread and passes it to the render thread as queued
 * commands. The projection builders overwrite one shared matrix, which goes out when
 * rdrSetProjectionMatrix queues it. The scene light and the view facts are shared records that
 * callers fill through references; rdrSendLightingState merges them with the console variables
 * into one block, so they must be up to date before it runs. Screen reads go the other way: the
 * render thread writes into memory of the caller, which therefore has to outlive the queued read.
 */
#include "renderer/rdrframe.h"
#include "core/standin.h"

#include "app/cmdgamevars.h"
#include "app/services.h"
#include "app/window.h"
#include "file/conprint.h"
#include "file/file.h"
#include "renderer/rdrfeatures.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtlighting.h"
#include "renderthread/rtqueue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <strings.h>

namespace {

// The index of a name is the mode number sent to the render thread, so the order must not change
// and a new mode belongs at the end.
const char* const kNormalMapTestModes[] = {
    "off", "use bumpmap1", "use dxt5nm-multiply1", "use none", "view bumpmap1", "view dxt5nm-multiply1",
    "show test_materials",
};

}  // namespace

int rdrNormalMapTestMode(const char* name) {
    if (!name) return -1;
    constexpr int count = int(sizeof kNormalMapTestModes / sizeof kNormalMapTestModes[0]);
    for (int i = 0; i < count; ++i)
        if (strcasecmp(name, kNormalMapTestModes[i]) == 0) return i;
    // The upper limit follows the table: with seven names "0" to "6" pass, while "7" and "12" give
    // -1. Just one digit is read, so this form can reach ten modes at most.
    if (name[0] >= '0' && name[0] < char('0' + count) && name[1] == '\0') return name[0] - '0';
    return -1;
}

void rdrSetNormalMapTest(const char* name) {
    const int32_t mode = rdrNormalMapTestMode(name);
    if (mode < 0) {
        conPrintf("Invalid normal map test mode: '%s'\n", name ? name : "");
        return;
    }
    rdrQueue(RDRCMD_SET_NORMAL_MAP_TEST, &mode, sizeof mode);
}

void rdrSetShaderMode(int32_t mode) {
    rdrQueue(RDRCMD_SET_SHADER_MODE, &mode, sizeof mode);
}

namespace {
int32_t g_useCg = 0;
}  // namespace

void rdrSetUseCg(int32_t value) {
    if (value == g_useCg) return;
    g_useCg = value;
    rdrQueue(RDRCMD_RELOAD_SHADERS, &value, sizeof value);
}

int32_t rdrUseCg() {
    return g_useCg;
}

void rdrUseCgReset() {
    g_useCg = 0;
}

// ---- Projection ----

namespace {

// Identity until a builder runs. Element m[column * 4 + row] holds a row and column, so m[12] to
// m[14] are the translation.
float g_projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
RdrSceneLight g_sceneLight{};
RdrViewFacts g_viewFacts{};

void frameSize(int* width, int* height) {
    const GameCmdVars& v = g_gameVars;
    // The render size counts only when both of its sides are positive; otherwise the frame is as
    // large as the window's client area.
    if (v.useRenderScale && v.renderSize[0] > 0 && v.renderSize[1] > 0) {
        *width = v.renderSize[0];
        *height = v.renderSize[1];
    } else {
        windowClientSize(width, height);
    }
}

// The count is in floats, not bytes, and both arrays must hold that many.
void copy(float* to, const float* from, int count) {
    std::memcpy(to, from, sizeof(float) * std::size_t(count));
}

void setColor(float out[4], float r, float g, float b, float a) {
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}

// A built-in texture's GL name, demand-loaded and stamped as used; 0 when it does not exist.
uint32_t builtinName(const char* name) {
    BasicTexture* texture = texFind(name);
    return texture ? uint32_t(texDemandLoad(texture)) : 0;
}

// A depth-of-field option of 0 leaves the sky's value.
float orSky(float option, float sky) {
    return option != 0.0f ? option : sky;
}

}  // namespace

float* rdrProjectionMatrix() {
    return g_projection;
}

// Maps the near plane to depth -1 and the far plane to 1 after the divide by w, which m[11] makes
// equal to -z. With n = 1 and f = 3, m[10] is -2 and m[14] is -3: z = -1 gives -1 / 1, and z = -3
// gives 3 / 3. Opposite planes must differ, because their differences are divisors.
void rdrFrustumMatrix(float l, float r, float b, float t, float n, float f) {
    float* m = g_projection;
    std::fill(m, m + 16, 0.0f);
    m[0] = 2 * n / (r - l);
    m[5] = 2 * n / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    m[11] = -1;
    m[14] = -2 * f * n / (f - n);
}

// Here m[11] stays 0 and m[15] is 1, so w remains 1 and size does not shrink with distance.
// Opposite planes must differ here too.
void rdrSetOrthoMatrix(float l, float r, float b, float t, float n, float f) {
    float* m = g_projection;
    std::fill(m, m + 16, 0.0f);
    m[0] = 2 / (r - l);
    m[5] = 2 / (t - b);
    m[10] = -2 / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
    m[15] = 1;
}

void rdrPerspectiveMatrix(float fovY, float aspect, float n, float f, bool mirrorX, bool mirrorY) {
    // The angle is the full vertical one in degrees, and dividing by 360 instead of 180 takes its
    // half: 90 degrees gives tan(45) = 1, so h equals n.
    const float h = std::tan(fovY * float(M_PI) / 360.0f) * n;
    const float w = h * aspect;
    // Mirroring swaps two opposite planes, which negates m[0] or m[5]. Mirroring one axis alone
    // also reverses the winding of triangles on screen, whereas mirroring both keeps it.
    rdrFrustumMatrix(mirrorX ? w : -w, mirrorX ? -w : w, mirrorY ? h : -h, mirrorY ? -h : h, n, f);
}

void rdrOrthoViewMatrix(int width, int height, int zoom) {
    // The zoom is half the visible height in world units: zoom 100 in a 1600x800 frame shows -200
    // to 200 across and -100 to 100 up. A frame of height 0 is treated as square to avoid the
    // division.
    const float a = height ? float(width) / float(height) : 1.0f;
    const float z = float(zoom);
    rdrSetOrthoMatrix(-z * a, z * a, -z, z, 10.0f, 50000.0f);
}

void rdrSetProjection(float fovY, float aspect, float n, float f, bool mirrorX, bool mirrorY) {
    // In the orthographic case the angle, planes and mirror flags passed in have no effect; the
    // zoom comes from the view facts.
    if (g_gameVars.ortho) {
        int width = 0, height = 0;
        frameSize(&width, &height);
        rdrOrthoViewMatrix(width, height, g_viewFacts.orthoZoom);
    } else {
        rdrPerspectiveMatrix(fovY, aspect, n, f, mirrorX, mirrorY);
    }
    rdrSetProjectionMatrix();
}

void rdrSetProjectionMatrix() {
    rdrQueue(RDRCMD_SET_PROJECTION, g_projection, sizeof g_projection);
}

void rdrSetViewport(int x, int y, int width, int height, bool scissor) {
    const RtViewportCmd c{x, y, width, height, scissor ? 1 : 0};
    rdrQueue(RDRCMD_SET_VIEWPORT, &c, sizeof c);
}

void rdrSetDefaultState() {
    rdrQueueCmd(RDRCMD_SET_DEFAULT_STATE);
}

void rdrSendFrameSettings() {
    GameCmdVars& v = g_gameVars;
    v.sliFBOs = std::clamp(v.sliFBOs, 1, 4);
    v.sliLimit = std::min(v.sliLimit, 6);
    RtFrameSettingsCmd c{};
    c.frameNumber = VTR_CALL_HOOK(svcShell(), frameNumber);
    // One byte per setting: clear 1, FBOs 2 and limit 6 pack to 0x060201. The casts to uint8_t
    // keep a negative value, which the limit may have as it has no lower clamp, from spilling into
    // the neighbouring bytes.
    c.settings = uint32_t(uint8_t(v.sliClear)) | uint32_t(uint8_t(v.sliFBOs)) << 8 | uint32_t(uint8_t(v.sliLimit)) << 16;
    rdrQueue(RDRCMD_SET_FRAME_SETTINGS, &c, sizeof c);
}

// Negates elements 0, 3 and 6, which flips the handedness of the basis; a second call restores it.
void mat3MirrorX(float basis[9]) {
    for (int row = 0; row < 3; ++row) basis[row * 3] = -basis[row * 3];
}

// ---- Lighting ----

RdrSceneLight& rdrSceneLight() {
    return g_sceneLight;
}

RdrViewFacts& rdrViewFacts() {
    return g_viewFacts;
}

// Resets a part of the records only. The night value, shadow colour, flags, view-space direction
// and depth-of-field distances keep what they had, and of the view facts just the fog colour is
// cleared.
void lightingResetDefaults() {
    RdrSceneLight& s = g_sceneLight;
    setColor(s.diffuse, 0.19f, 0.19f, 0.19f, 0.19f);
    setColor(s.ambient, 0.15f, 0.15f, 0.15f, 1.0f);
    setColor(s.playerAmbient, 0.15f, 0.15f, 0.15f, 1.0f);
    setColor(s.playerDiffuse, 0.19f, 0.19f, 0.19f, 0.19f);
    s.luminance = 1.0f;
    s.bloomAmount = 1.0f;
    s.tonemapAmount = 0.4f;
    s.desaturation = 0.0f;
    s.direction[0] = s.direction[1] = s.direction[2] = 1.0f;
    s.scale = 1.0f;
    s.position[0] = s.position[1] = s.position[2] = 10000.0f;
    s.dofNearValue = s.dofFarValue = 0.0f;
    RdrViewFacts& f = g_viewFacts;
    f.fogColor[0] = f.fogColor[1] = f.fogColor[2] = 0.0f;
}

void rdrBuildLightingBlock(const float camera[12], const float view[12], RtLightingBlock* out) {
    const GameCmdVars& v = g_gameVars;
    const RdrSceneLight& s = g_sceneLight;
    const RdrViewFacts& f = g_viewFacts;
    RtLightingBlock& b = *out;
    // The block may be raw queue memory, so it is cleared before any field is set.
    b = RtLightingBlock{};
    copy(b.ambient, s.ambient, 4);
    copy(b.diffuse, s.diffuse, 4);
    copy(b.playerAmbient, s.playerAmbient, 4);
    copy(b.playerDiffuse, s.playerDiffuse, 4);
    copy(b.lightDirection, s.direction, 4);
    copy(b.lightDirectionView, s.directionView, 4);
    copy(b.color4, s.color4, 4);
    copy(b.stencilLightDirection, s.stencilDirection, 3);
    copy(b.shadowLightDirection, f.shadowLightDirection, 3);
    copy(b.shadowProjectionStep, f.shadowProjectionStep, 3);
    b.invLightDirectionY = f.invLightDirectionY;
    b.shadowReferenceHeight = f.shadowReferenceHeight;
    copy(b.lightPosition, s.position, 3);
    copy(b.shadowColor, s.shadowColor, 4);
    copy(b.viewMatrix, view, 12);
    copy(b.cameraMatrix, camera, 12);
    b.nearZ = v.nearz;
    b.farZ = v.farz;
    b.scale = s.scale;
    // A non-zero "normals" takes precedence over "gfxdebug", and the same word supplies the 0x100
    // test below. Views other than the main one get no debug display.
    const int debugWord = v.normals ? v.normals : v.gfxdebug;
    b.debugDisplay = f.mainView ? uint32_t(debugWord) : 0;
    uint32_t bits = (f.mainView && v.wireframe) ? 1u : 0u;
    // Three bits are kept, so a larger value cannot reach the other flags: 9 is sent as 1.
    bits |= (uint32_t(v.shadowvol) & 0x7) << kRtLightShadowVolShift;
    if (f.mainView && (debugWord & 0x100)) bits |= kRtLightGfxDebug256;
    if (f.shadowMapView) bits |= kRtLightShadowMapView;
    if (s.flags & 1) bits |= kRtLightSceneFlag;
    b.bits = bits;
    frameSize(&b.frameWidth, &b.frameHeight);
    windowClientSize(&b.windowWidth, &b.windowHeight);
    b.renderSizeOverride = v.useRenderScale ? 1 : 0;
    // Wraps after 65536 ticks, about 36 minutes at 30 ticks a second, so users of the value must
    // cope with a jump back to 0.
    b.frameTime = f.frameTime & 0xffff;
    b.timeOfDay = f.timeOfDay;
    b.night = s.night;
    // The bloom weight variable scales the tonemap as well as the bloom; a disabled feature sends
    // 0.
    b.tonemapWeight = ((rdrFeaturesEnabled & kGfxFeatureTonemap) ? s.tonemapAmount : 0.0f) * v.bloomWeight;
    b.bloomWeight = ((rdrFeaturesEnabled & kGfxFeatureBloom) ? s.bloomAmount : 0.0f) * v.bloomWeight;
    b.luminance = s.luminance;
    // Multiplies the saturation each side leaves: 0.5 and 0.5 give 1 - 0.5 * 0.5 = 0.75. Either
    // one at 1 removes all colour, and two values within 0 to 1 never exceed 1.
    b.desaturation = 1.0f - (1.0f - s.desaturation) * (1.0f - f.serverDesaturation);
    // Clamped before the cast, because converting a float outside the range of uint8_t is
    // undefined.
    b.bloomScale = uint8_t(std::clamp(v.bloomScale, 0.0f, 255.0f));
    b.nightByte = uint8_t(std::clamp(s.night, 0.0f, 255.0f));
    b.texWhite = builtinName("white");
    b.texDummyBump = builtinName("dummy_bump");
    b.texGrey = builtinName("grey");
    b.texBlack = builtinName("black");
    b.texBuildingLight = builtinName("buildingLightPattern");
    b.anisotropy = v.texAniso < 1 ? 1 : std::min(v.texAniso, v.maxAniso);
    b.antialiasing = v.antialiasing;
    b.renderScaleFilter = v.renderScaleFilter;
    copy(b.fogColor, f.fogColor, 3);
    b.fogStart = f.fogStart;
    b.fogEnd = f.fogEnd;
    // The camera blur is the floor of all three blur amounts, while the depth-of-field weight
    // scales near and far but not the focus. With a near value of 0.5, weight 0.4 and camera blur
    // 0.3, the near blur is max(0.3, 0.2) = 0.3.
    const float blur = v.cameraBlur;
    b.dofFocusDistance = orSky(v.dofFocus, s.dofFocusDistance);
    b.dofFocusBlur = std::max(blur, orSky(v.dofFocusValue, s.dofFocusValue));
    b.dofNearDistance = orSky(v.dofNearDist, s.dofNearDistance);
    b.dofNearBlur = std::max(blur, orSky(v.dofNearValue, s.dofNearValue) * v.dofWeight);
    b.dofFarDistance = orSky(v.dofFarDist, s.dofFarDistance);
    b.dofFarBlur = std::max(blur, orSky(v.dofFarValue, s.dofFarValue) * v.dofWeight);
    b.viewType = f.viewType;
    b.cubemapLevel = f.usesCubemaps ? f.cubemapMode : 0;
    int shadowMode = f.mainView ? v.shadowMode : 0;
    // Modes from 2 up need shadow maps that are drawn this frame and not turned off by the scene.
    // Without them the mode drops to 0, not to 1; mode 1 passes untouched.
    if (shadowMode >= 2 && (!f.shadowMapsActive || f.sceneShadowMapsOff)) shadowMode = 0;
    b.shadowMode = shadowMode;
    b.waterRefractionSkewNormalScale = v.waterRefractionSkewNormalScale;
    b.waterRefractionSkewDepthScale = v.waterRefractionSkewDepthScale;
    b.waterRefractionSkewMinimum = v.waterRefractionSkewMinimum;
    b.waterReflectionOverride = v.waterReflectionOverride;
    b.waterReflectionSkewScale = v.waterReflectionSkewScale;
    b.waterReflectionStrength = v.waterReflectionStrength;
    b.waterFresnelBias = v.waterFresnelBias;
    b.waterFresnelScale = v.waterFresnelScale;
    b.waterFresnelPower = v.waterFresnelPower;
    // Reflections weaken in step with the night value: a reduction of 0.4 gives 0.6 at night 255
    // and 1 at night 0. Indoors the night has no influence.
    b.waterReflectionNightFactor =
        f.cameraIndoors ? 1.0f : 1.0f - v.waterReflectionNightReduction * s.night / 255.0f;
}

void rdrSendLightingState(const float camera[12], const float view[12]) {
    // The view is stored even if the block cannot be queued, so readers of the view facts see the
    // matrix of the latest call.
    std::memcpy(g_viewFacts.viewMatrix, view, sizeof g_viewFacts.viewMatrix);
    auto* block = static_cast<RtLightingBlock*>(rdrQueueAlloc(RDRCMD_SET_LIGHTING, sizeof(RtLightingBlock)));
    // Without queue memory the block is skipped, and the send with it, since a send belongs to a
    // successful allocation. The clear colour is still queued.
    if (block) {
        rdrBuildLightingBlock(camera, view, block);
        rdrQueueSend();
    }
    const RdrViewFacts& f = g_viewFacts;
    const RtClearColorCmd clear{f.background[0], f.background[1], f.background[2]};
    rdrQueue(RDRCMD_SET_CLEAR_COLOR, &clear, sizeof clear);
}

// ---- Screen reads ----

namespace {

// The command carries the bare destination pointer. Without the wait, the caller must keep that
// memory alive until the render thread has run the read.
void readFrame(int x, int y, int width, int height, void* destination, int32_t kind, bool wait) {
    RtReadFrameBufferCmd c{x, y, width, height, destination, kind};
    rdrQueue(RDRCMD_READ_FRAME_BUFFER, &c, sizeof c);
    // The destination is ours again only once the render thread has run the read.
    if (wait) rdrQueueFlush();
}

// Writes the low byte first whatever the byte order of the machine, as BMP requires: 0x0102
// becomes 02 01.
void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

}  // namespace

std::vector<uint8_t> rdrCaptureScreen(int* width, int* height) {
    int w = 0, h = 0;
    frameSize(&w, &h);
    if (width) *width = w;
    if (height) *height = h;
    std::vector<uint8_t> pixels;
    // The size has already been reported by now, so a caller may get a size together with an empty
    // result.
    if (w <= 0 || h <= 0) return pixels;
    pixels.assign(std::size_t(w) * std::size_t(h) * 4, 0);
    readFrame(0, 0, w, h, pixels.data(), kRtReadRgba, true);
    return pixels;
}

std::vector<uint8_t> rdrBmpEncode(int width, int height, const uint8_t* rgb) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0) return out;
    // BMP rows fill whole groups of four bytes: a width of 5 needs 15 bytes and is padded to 16.
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * uint32_t(height);
    out.reserve(54 + imageSize);
    out.push_back('B');
    out.push_back('M');
    put32(out, 54 + imageSize);
    put16(out, 0);
    put16(out, 0);
    // Pixels start after the 14-byte file header and the 40-byte info header.
    put32(out, 54);
    put32(out, 40);
    put32(out, uint32_t(width));
    // A positive height declares the bottom row first, which is the order of the rows passed in,
    // so no flip is needed.
    put32(out, uint32_t(height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, imageSize);
    // 2835 pixels per metre is about 72 per inch.
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int row = 0; row < height; ++row) {
        const uint8_t* p = rgb + std::size_t(row) * std::size_t(width) * 3;
        for (int x = 0; x < width; ++x, p += 3) {
            // BMP stores blue, green, red.
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
        }
        for (uint32_t pad = uint32_t(width) * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

bool rdrScreenshotBmp(const char* path) {
    int w = 0, h = 0;
    frameSize(&w, &h);
    if (w <= 0 || h <= 0) return false;
    std::vector<uint8_t> rgb(std::size_t(w) * std::size_t(h) * 3);
    readFrame(0, 0, w, h, rgb.data(), kRtReadRgb, true);
    const std::vector<uint8_t> bmp = rdrBmpEncode(w, h, rgb.data());
    FileWrapper* file = fileOpen(path, "wb");
    if (!file) return false;
    const bool written = x_fwrite(bmp.data(), 1, bmp.size(), file) == bmp.size();
    // The close stands first so that it runs even after a short write; a failed close also makes
    // the result false.
    return x_fclose(file) == 0 && written;
}

// Flushes the queue for a single pixel, so the main thread stalls on each call.
void rdrReadPixel(uint8_t rgb[3], int x, int y) {
    readFrame(x, y, 1, 1, rgb, kRtReadRgb, true);
}

void rdrGetPixelDepth(float* out, float x, float y) {
    // Coordinates are truncated toward zero: 10.9 reads column 10. As nothing waits here, the
    // target of the pointer must stay valid until the caller has flushed the queue.
    readFrame(int(x), int(y), 1, 1, out, kRtReadDepthFloat, false);
}
