// Cascade layout, splits, light boxes and matrices; all GL work is the render thread's.
#include "renderer/shadowmap.h"

#include "anim/gfxtree.h"
#include "core/standin.h"
#include "renderer/rdrrequests.h"
#include "renderer/rdrtarget.h"
#include "renderer/rendertree.h"
#include "renderer/rtreeview.h"
#include "renderer/treewalk.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtfilter.h"
#include "renderthread/rtshadowdebug.h"
#include "renderthread/rtqueue.h"
#include "system/mathutil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr float kDegrees = kPi / 180.0f;
// Squared distance, so two points or directions count as the same when they lie within 1e-6 of
// each other.
constexpr float kSameSq = 1e-12f;

// State that outlives a call: shadowMapUpdate fills the frame, light and cascades,
// shadowMapDrawScene adds the values of its pass, and shadowCasterVisible reads those during the
// tree walk because its callback signature has no room for them.
struct ShadowMapState {
    ShadowMapSet set{};
    bool defaultsQueued = false;
    float lightDir[3] = {0, -1, 0};
    // |1 / lightDir y|: turns a height drop into a distance along the light. 0 for a horizontal
    // light, which makes the sweep of a caster zero long.
    float invLightY = 1;
    const ShadowMapViewportServices* services = nullptr;
    const ShadowMapSceneServices* scene = nullptr;
    void (*reloadShaders)() = nullptr;
    ShadowMapFrameInputs frame{};  // of the last update
    // The pass being drawn: light camera (view to world), main view (world to view), the light
    // in main-view space, the smallest caster and the lowest point of the main view.
    float passCamera[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    float mainView[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    float lightInMain[3] = {0, -1, 0};
    float smallest = 0;
    float lowest = 0;
};

ShadowMapState& sm() {
    static ShadowMapState s;
    return s;
}

const float kDebugColours[kShadowMaxCascades][4] = {
    {0.5f, 0, 0, 0.25f}, {0, 0.5f, 0, 0.25f}, {0, 0, 0.5f, 0.25f}, {0.5f, 0.5f, 0, 0.25f}};

void debugLog(const char* text) {
    const ShadowMapViewportServices* v = sm().services;
    if (v && VTR_HOOK_INSTALLED(*v, debugLog)) v->debugLog(text);
}

// Index 2 gives "shadowmap_2_csm"; a name too long for the field is cut off, still terminated.
void formatName(ShadowMap* map) {
    std::snprintf(map->name, sizeof map->name, "shadowmap_%d_%s", int(map->index), "csm");
}

// Point p through a 4x3 (rotation rows, translation row).
void transformPoint(const float m[12], const float p[3], float out[3]) {
    // Built in a temporary so that out may be the same array as p.
    float r[3];
    for (int k = 0; k < 3; ++k) r[k] = p[0] * m[k] + p[1] * m[3 + k] + p[2] * m[6 + k] + m[9 + k];
    std::memcpy(out, r, sizeof r);
}

// Rotation only.
void rotate(const float m[12], const float v[3], float out[3]) {
    float r[3];
    for (int k = 0; k < 3; ++k) r[k] = v[0] * m[k] + v[1] * m[3 + k] + v[2] * m[6 + k];
    std::memcpy(out, r, sizeof r);
}

// Inverse of a rigid 4x3: transposed rotation, translation -p R^T.
void invertRigid(const float m[12], float out[12]) {
    float r[12];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r[3 * i + j] = m[3 * j + i];
    }
    // Reads the transposed rotation in r, so it has to follow the loops above. Holds only for a
    // matrix without scale; with an identity rotation, a translation of (5, 0, 0) becomes (-5, 0,
    // 0).
    for (int k = 0; k < 3; ++k) r[9 + k] = -(m[9] * r[k] + m[10] * r[3 + k] + m[11] * r[6 + k]);
    std::memcpy(out, r, sizeof r);
}

// Seeded from the first corner, so no sentinel values are needed and all eight corners must be
// filled.
void boxOf(const float corners[8][3], float lo[3], float hi[3]) {
    for (int k = 0; k < 3; ++k) {
        lo[k] = hi[k] = corners[0][k];
    }
    for (int i = 1; i < 8; ++i) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], corners[i][k]);
            hi[k] = std::max(hi[k], corners[i][k]);
        }
    }
}

}  // namespace

namespace {

// The splits of the frame's view for the cascades made; their count (0: none).
int frameSplits(const ShadowMapFrameInputs& in, float splits[kShadowMaxCascades + 1]) {
    const ShadowMapSettings& s = shadowMapSettings();
    // Limited by the maps actually made, so a cascade whose creation failed is not laid out.
    const int n = std::min(std::min(s.numCascades, kShadowMaxCascades), sm().set.count);
    if (n <= 0) return 0;
    // The planes come in as positive distances, while the view looks down -z: near 1, far 1000 and
    // a shadow limit of 300 give -1 and -300.
    const float nearZ = -in.nearPlane, farZ = -std::min(s.maxShadowVisZ, in.farPlane);
    // The returned count is not used: split modes 0 and 2 write five values whatever n is, so the
    // array must have room for them, and the callers take the first n slices.
    shadowMapSplits(splits, n, s.splitLambda, nearZ, farZ);
    return n;
}

}  // namespace

void shadowMapDebugOverlay(char* splitsText, std::size_t size) {
    // Cleared first, so the caller gets an empty string when the splits are not shown.
    if (splitsText && size) splitsText[0] = 0;
    const ShadowMapSettings& s = shadowMapSettings();
    if (s.debugFlags & (kShadowDebugShowMaps | kShadowDebugShowOverview)) {
        rdrQueueCmd(RDRCMD_BEGIN_2D);
        rdrQueueCmd(RDRCMD_SHADOW_DEBUG_2D);
        rdrQueueCmd(RDRCMD_END_2D);
    }
    if ((s.debugFlags & kShadowDebugShowSplits) && splitsText && size) {
        // Zeroed because frameSplits leaves the array alone when no cascade exists; the text then
        // shows zeros.
        float sp[kShadowMaxCascades + 1] = {};
        // Worked out again from the inputs of the last update with the current settings, not read
        // from the cascades.
        frameSplits(sm().frame, sp);
        std::snprintf(splitsText, size, "splits: %f %f %f %f %f", double(sp[0]), double(sp[1]), double(sp[2]),
                      double(sp[3]), double(sp[4]));
    }
}

void shadowMapSetViewportServices(const ShadowMapViewportServices* services) {
    sm().services = services;
}

const ShadowMapViewportServices* shadowMapViewportServices() {
    return sm().services;
}

ShadowMapSet& shadowMapSet() {
    return sm().set;
}

// Returns everything to its defaults except the installed services and the reload callback. The
// defaultsQueued mark is cleared too, so the next update queues the render thread's defaults
// again.
void shadowMapReset() {
    const ShadowMapViewportServices* keep = sm().services;
    const ShadowMapSceneServices* scene = sm().scene;
    void (*reload)() = sm().reloadShaders;
    sm() = ShadowMapState{};
    sm().services = keep;
    sm().scene = scene;
    sm().reloadShaders = reload;
}

void shadowMapSetShaderReload(void (*reload)()) {
    sm().reloadShaders = reload;
}

void shadowMapSetSceneServices(const ShadowMapSceneServices* services) {
    sm().scene = services;
}

const ShadowMapSceneServices* shadowMapSceneServices() {
    return sm().scene;
}

// Direction the light travels from a source at this altitude: 30 degrees gives about (-0.87, -0.5,
// 0), 90 degrees points straight down.
void shadowDirFromAltitude(float out[3], float degrees) {
    const float a = degrees * kDegrees;
    out[0] = -std::cos(a);
    out[1] = -std::sin(a);
    out[2] = 0;
}

// Gives the direction in which the light travels, so the sun direction, which points at the sun,
// is negated. Modes 1 to 7 replace the sun with fixed, camera or altitude directions and skip the
// angle clamp.
void shadowMapLightDir(const ShadowMapFrameInputs& in, float out[3]) {
    const ShadowMapSettings& s = shadowMapSettings();
    switch (s.lightDirMode) {
    case 1: out[0] = -0.2f; out[1] = -0.98f; out[2] = 0; return;
    case 2: out[0] = 0; out[1] = 0; out[2] = -1; return;
    // Along the main camera's line of sight, since the camera looks down its own -z axis.
    case 3: for (int k = 0; k < 3; ++k) out[k] = -in.camera[6 + k]; return;
    case 4: shadowDirFromAltitude(out, 30); return;
    case 5: shadowDirFromAltitude(out, 45); return;
    case 6: shadowDirFromAltitude(out, 60); return;
    case 7: shadowDirFromAltitude(out, s.lightAltitude); return;
    default: break;
    }
    for (int k = 0; k < 3; ++k) out[k] = -in.sunDirection[k];
    const float c = s.sunAngleClamp * kDegrees;
    // For a unit vector, y is the cosine of the angle from the zenith, so a smaller value means a
    // lower sun. With a clamp of 60 degrees (cosine 0.5), a sun at y 0.3 is replaced by a
    // direction with y -0.5 and horizontal length 0.87.
    if (in.sunDirection[1] < std::cos(c)) {
        // Too far from the zenith: the same azimuth at exactly the clamp angle from straight down.
        const float d = std::atan2(out[2], out[0]);
        out[0] = std::sin(c) * std::cos(d);
        out[1] = -std::cos(c);
        out[2] = std::sin(c) * std::sin(d);
    }
}

// Writes the slice borders, one more than the count it returns, as negative view depths. nearZ
// must not be 0, because the logarithmic part divides by it.
int shadowMapSplits(float* s, int n, float lambda, float nearZ, float farZ) {
    const ShadowMapSettings& set = shadowMapSettings();
    if (set.splitMode == 2) {
        s[0] = nearZ;
        // The settings hold positive distances; this mode ignores both n and lambda.
        for (int i = 0; i < 3; ++i) s[i + 1] = -set.splitZ[i];
        s[4] = farZ;
        return 4;
    }
    if (set.splitMode == 0) n = 4;
    if (n <= 0) return 0;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n);
        // Blends logarithmic borders (lambda 1) with evenly spaced ones (lambda 0). From -1 to
        // -256 in four slices, the first inner border is -4 for lambda 1 and -64.75 for lambda 0.
        s[i] = lambda * (nearZ * std::pow(farZ / nearZ, t)) + (1 - lambda) * (nearZ + (farZ - nearZ) * t);
    }
    s[0] = nearZ;
    // The loop stops before s[n], so the far end is written here.
    s[n] = farZ;
    return n;
}

void frustumSliceCorners(const float camera[12], float out[8][3], float nearZ, float farZ, float fovX, float fovY) {
    shadowSliceCorners(camera, out, nearZ, farZ, fovX, fovY);
}

// Bounding sphere of a view slice. Its radius depends on the depths and fields of view but not on
// where the camera looks, which lets a cascade keep its size while the camera turns.
void frustumSliceSphere(const float camera[12], float centre[3], float* radius, float nearZ, float farZ, float fovX,
                        float fovY) {
    float corners[8][3];
    frustumSliceCorners(camera, corners, nearZ, farZ, fovX, fovY);
    // The centre on the view axis that balances the near and far corners, clamped into the slice.
    const float kx = std::tan(0.5f * fovX * kDegrees), ky = std::tan(0.5f * fovY * kDegrees);
    const float k2 = kx * kx + ky * ky;
    const float n = -nearZ, f = -farZ;
    // Solves for equal distance to near and far corners: (d - n)^2 + n^2 k2 = (f - d)^2 + f^2 k2.
    // With n 1, f 3 and k2 0.2 this gives d = 2.4.
    float d = 0.5f * (n + f) * (1 + k2);
    // With a wide view the balance point falls beyond the far end: k2 = 1 in the same slice gives
    // 4, held at 3. The clamp needs n <= f.
    d = std::clamp(d, n, f);
    const float axis[3] = {0, 0, -d};
    transformPoint(camera, axis, centre);
    float r2 = 0;
    // Measured over all corners, so the radius still covers the slice when the centre was clamped.
    for (const auto& c : corners) r2 = std::max(r2, distance3Squared(c, centre));
    *radius = std::sqrt(r2);
}

void orthoMatrix(float out[16], float l, float r, float b, float t, float n, float f) {
    rtOrthoMatrix(l, r, b, t, n, f, out);
}

// Light camera as a view-to-world 4x3: three axis rows, then the position. Its z axis points
// against the light, because a camera looks down -z.
void shadowLightMatrix(const float direction[3], const float position[3], const float mainCamera[12], float out[12]) {
    Vec3 z = {-direction[0], -direction[1], -direction[2]};
    normalVec3(z);
    Mat3 rot;
    Vec3 cross;
    const Vec3 camZ = {mainCamera[6], mainCamera[7], mainCamera[8]};
    crossVec3(z, camZ, cross);
    // The cross product vanishes as light and view become parallel and no longer fixes a second
    // axis. For unit vectors the limit means an angle of about 0.18 degrees; below it the basis
    // comes from z alone.
    if ((shadowMapSettings().flags & kShadowFlagOrientOnView) && lengthVec3Squared(cross) > 0.00001f) {
        mat3FromTwoVecs(z, camZ, rot);  // the map's rows follow the view across it
    } else {
        createMat3FromZAxis(z, rot);
    }
    for (int i = 0; i < 3; ++i) std::memcpy(out + 3 * i, rot[i], 3 * sizeof(float));
    std::memcpy(out + 9, position, 3 * sizeof(float));
}

// Picks the centre a cascade is really drawn around and records it in the map for the next frame.
// Mode 3 always snaps, mode 2 only while the light direction stands still, and other modes use the
// given centre.
void shadowMapSnapCenter(const float direction[3], float out[3], ShadowMap* map, const float centre[3], float diameter,
                         const float mainCamera[12]) {
    const int mode = shadowMapSettings().deflickerMode;
    const bool snap = mode == 3 || (mode == 2 && distance3Squared(direction, map->lastLightDir) <= kSameSq);
    if (!snap) {
        std::memcpy(out, centre, 3 * sizeof(float));
    } else if (distance3Squared(centre, map->lastCenter) <= kSameSq) {
        // An unmoved centre returns the earlier result, so a still camera gives a still map.
        std::memcpy(out, map->lastSnappedCenter, 3 * sizeof(float));
    } else {
        // Move by whole texels across the light so that static casters keep their texels.
        float light[12], toLight[12];
        // Only the axes matter for turning a movement, so the light camera can sit at the origin.
        const float origin[3] = {0, 0, 0};
        shadowLightMatrix(direction, origin, mainCamera, light);
        invertRigid(light, toLight);
        // Measured from the last snapped centre, not the last requested one, so that steps smaller
        // than a texel add up. With texels of 0.5, two moves of 0.3 give no shift and then one of
        // 0.5.
        float move[3] = {centre[0] - map->lastSnappedCenter[0], centre[1] - map->lastSnappedCenter[1],
                         centre[2] - map->lastSnappedCenter[2]};
        float local[3];
        rotate(toLight, move, local);
        // Texels per world unit: a 1024 map across a diameter of 256 gives 4, so one texel is 0.25
        // units.
        const float perUnit = float(shadowMapSettings().mapSize) / diameter;
        local[0] = std::floor(local[0] * perUnit) / perUnit;
        // The z part stays unrounded: movement along the light does not shift the map's texels.
        local[1] = std::floor(local[1] * perUnit) / perUnit;
        rotate(light, local, move);
        for (int k = 0; k < 3; ++k) out[k] = map->lastSnappedCenter[k] + move[k];
    }
    // The history is written on the unsnapped path as well, so that when snapping resumes it
    // starts from the latest centre.
    std::memcpy(map->lastLightDir, direction, 3 * sizeof(float));
    std::memcpy(map->lastCenter, centre, 3 * sizeof(float));
    std::memcpy(map->lastSnappedCenter, out, 3 * sizeof(float));
    map->lastDiameter = diameter;
}

// Fills in the map's matrices and hands it to the viewport. The box is measured in the light
// camera's space, relative to centre.
void shadowMapSetupCascade(const float direction[3], const float centre[3], const float mainCamera[12], ShadowMap* map,
                           const float boxMin[3], const float boxMax[3]) {
    float camera[12];
    shadowLightMatrix(direction, centre, mainCamera, camera);
    float p[16];
    orthoMatrix(p, boxMin[0], boxMax[0], boxMin[1], boxMax[1], boxMin[2], boxMax[2]);
    formatName(map);
    std::memcpy(map->lightViewInverse, camera, sizeof camera);
    invertRigid(camera, map->lightView);
    float view[16];
    shadowMat4FromMat4x3(map->lightView, view);
    // The frame's views mirror the camera's x axis, and the cascade is drawn through such a view:
    // the lookup must map through the same mirror, or shadows land mirrored about the light axis.
    for (int c = 0; c < 4; ++c) view[4 * c] = -view[4 * c];
    // Projection after view; the view must already be mirrored here, since the lookup matrix below
    // is built from this product.
    shadowMat4Mul(p, view, map->lightViewProj);
    const int i = map->index;
    // Takes clip space -1..1 to one tile of a 2 x 2 atlas and depth to 0..1. Index 1 has offsets
    // 0.75 and 0.25, so x covers 0.5..1 and y covers 0..0.5.
    float bias[16] = {0.25f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.5f, 0, 0.25f + 0.5f * float(i & 1),
                      0.25f + 0.5f * float(i >> 1), 0.5f, 1};
    shadowMat4Mul(bias, map->lightViewProj, map->shadowTexMatrix);
    const ShadowMapViewportServices* v = sm().services;
    if (v && VTR_HOOK_INSTALLED(*v, add)) {
        // The viewport keeps whole-number side bounds.
        const float lo[3] = {std::trunc(boxMin[0]), std::trunc(boxMin[1]), boxMin[2]};
        const float hi[3] = {std::trunc(boxMax[0]), std::trunc(boxMax[1]), boxMax[2]};
        v->add(map, camera, lo, hi);
    }
    map->inViewportList = 1;
}

// Lays out the cascades already made by shadowMapsEnsure; with none, only the light direction is
// updated.
void shadowMapSetupCascades(const ShadowMapFrameInputs& in) {
    ShadowMapSettings& s = shadowMapSettings();
    ShadowMapSet& set = sm().set;
    float dir[3];
    shadowMapLightDir(in, dir);
    // Kept for the caster tests, which run later in shadowMapDrawScene.
    std::memcpy(sm().lightDir, dir, sizeof dir);
    sm().invLightY = dir[1] != 0 ? std::fabs(1.0f / dir[1]) : 0.0f;
    float splits[kShadowMaxCascades + 1] = {};
    const int n = frameSplits(in, splits);
    if (n <= 0) return;
    // The box reaches equally far to both sides of the centre along the light: a range of 4000
    // gives -2000..2000 in every bounding mode.
    const float halfZ = 0.5f * s.lightZRange;
    for (int i = 0; i < n; ++i) {
        ShadowMap* map = &set.maps[i];
        // A positive blend moves the near border towards the camera and overlaps the previous
        // cascade: split -100 with blend 10 starts at -90. The first cascade has no predecessor to
        // blend with.
        const float nearI = splits[i] + (i >= 1 ? s.splitBlend[i] : 0.0f);
        const float farI = splits[i + 1];
        float sphere[3], radius;
        frustumSliceSphere(in.camera, sphere, &radius, nearI, farI, in.fovX, in.fovY);
        float corners[8][3];
        frustumSliceCorners(in.camera, corners, nearI, farI, in.fovX, in.fovY);
        float centre[3] = {0, 0, 0};
        for (const auto& c : corners) {
            for (int k = 0; k < 3; ++k) centre[k] += c[k] / 8.0f;
        }
        float lo[3], hi[3];
        boxOf(corners, lo, hi);
        // Longest side of the slice's world box over 2048: 1024 units give 0.5. shadowMapDrawScene
        // scales this by the cascade index before casters are tested.
        map->minCasterSize = std::max(hi[0] - lo[0], std::max(hi[1] - lo[1], hi[2] - lo[2])) / 2048.0f;
        float boxMin[3] = {0, 0, -halfZ}, boxMax[3] = {0, 0, halfZ};
        const bool quant = (s.flags & kShadowFlagLocalQuant) != 0;
        // Side bounds of the slice as seen by a light camera at the given point. With local
        // quantising they are rounded outwards, -10.3 to -11 and 10.3 to 11, so no part of the
        // slice is lost.
        auto lightBox = [&](const float at[3], float bmin[3], float bmax[3]) {
            float cam[12], inv[12], local[8][3];
            shadowLightMatrix(dir, at, in.camera, cam);
            invertRigid(cam, inv);
            for (int c = 0; c < 8; ++c) transformPoint(inv, corners[c], local[c]);
            boxOf(local, bmin, bmax);
            if (quant) {
                bmin[0] = std::floor(bmin[0]);
                bmin[1] = std::floor(bmin[1]);
                bmax[0] = std::ceil(bmax[0]);
                bmax[1] = std::ceil(bmax[1]);
            }
        };
        switch (s.viewBound) {
        case 1: {
            // The tightest fit, but its extent, and with it the texel size, changes as the camera
            // turns.
            float bmin[3], bmax[3];
            lightBox(centre, bmin, bmax);
            boxMin[0] = bmin[0];
            boxMin[1] = bmin[1];
            boxMax[0] = bmax[0];
            boxMax[1] = bmax[1];
            break;
        }
        case 2: {
            // Rounded up so that tiny differences in the computed radius do not change the
            // diameter, and with it the texel size the snapping relies on.
            const float r = std::ceil(radius);
            float snapped[3];
            shadowMapSnapCenter(dir, snapped, map, sphere, 2 * r, in.camera);
            std::memcpy(centre, snapped, sizeof centre);
            boxMin[0] = boxMin[1] = -r;
            boxMax[0] = boxMax[1] = r;
            break;
        }
        case 3: {
            const float r = std::ceil(radius);
            const float levels = s.scaleQuantLevels > 0 ? s.scaleQuantLevels : 1.0f;
            // Quantising steps per world unit, each step being "levels" texels of the bounding
            // sphere's scale. A 1024 map, r 128 and 4 levels give k = 1, so a width of 100.3
            // becomes 101.
            const float k = float(s.mapSize) / (2 * r) / levels;
            float bmin[3], bmax[3];
            lightBox(centre, bmin, bmax);
            const float w = std::ceil((bmax[0] - bmin[0]) * k) / k, h = std::ceil((bmax[1] - bmin[1]) * k) / k;
            const float local[3] = {std::ceil(0.5f * (bmin[0] + bmax[0]) * k) / k,
                                    std::ceil(0.5f * (bmin[1] + bmax[1]) * k) / k, 0};
            float cam[12];
            // The box above was measured from a light camera at the old centre, so the same camera
            // must take the new centre back to the world before centre is overwritten.
            shadowLightMatrix(dir, centre, in.camera, cam);
            float world[3];
            transformPoint(cam, local, world);
            std::memcpy(centre, world, sizeof centre);
            boxMin[0] = -0.5f * w;
            boxMax[0] = 0.5f * w;
            boxMin[1] = -0.5f * h;
            boxMax[1] = 0.5f * h;
            break;
        }
        default:
            // Fixed size around the average of the corners, whatever the slice's extent.
            boxMin[0] = boxMin[1] = -0.5f * s.lightSizeXY;
            boxMax[0] = boxMax[1] = 0.5f * s.lightSizeXY;
            break;
        }
        shadowMapSetupCascade(dir, centre, in.camera, map, boxMin, boxMax);
        // Stores the blended near border, so shadowMapCullSlice includes the overlap with the
        // previous cascade.
        map->splitNear = nearI;
        map->splitFar = farI;
    }
}

// The second argument tells the hook that this is map 0. Both release loops run downwards, so map
// 0 goes last when the whole set is dropped.
void shadowMapRelease(ShadowMap* map) {
    const ShadowMapViewportServices* v = sm().services;
    if (v && VTR_HOOK_INSTALLED(*v, release)) v->release(map, map->index == 0);
    map->inViewportList = 0;
}

// Brings the number of maps to n, keeping those that exist. Only newly made maps are cleared, so
// the others keep their snapping history from frame to frame.
void shadowMapsEnsure(int n) {
    ShadowMapSettings& s = shadowMapSettings();
    ShadowMapSet& set = sm().set;
    const ShadowMapViewportServices* v = sm().services;
    n = std::clamp(n, 0, kShadowMaxCascades);
    // The shared target holds 2 x 2 tiles, so its width should be twice the map size. Any other
    // width means the size setting changed, and all maps are given up and made anew.
    if (set.count > 0 && v && VTR_HOOK_INSTALLED(*v, targetWidth) && v->targetWidth(&set.maps[0]) != 2 * s.mapSize) {
        for (int i = set.count - 1; i >= 0; --i) shadowMapRelease(&set.maps[i]);
        set.count = 0;
    }
    while (set.count > n) shadowMapRelease(&set.maps[--set.count]);
    const int size = std::max(s.mapSize, 512);
    for (int i = set.count; i < n; ++i) {
        ShadowMap* map = &set.maps[i];
        *map = ShadowMap{};
        map->index = uint8_t(i);
        formatName(map);
        // Without an installed hook no map can be made, and the loop ends at the first missing
        // one.
        bool made = v && VTR_HOOK_INSTALLED(*v, initViewport) && v->initViewport(map, i, size, size);
        // A viewport without a depth texture counts as a failure too, because lookups need that
        // texture.
        if (made && map->depthTexture[0] == 0) {
            debugLog("The pbuffer failed to return a depth texture\n");
            made = false;
        }
        if (!made) {
            char text[64];
            std::snprintf(text, sizeof text, "Failed to create shadowmap %d\n", i);
            debugLog(text);
            // Keeps the maps before the failed one usable. Later updates try again from this
            // index, since the count is still below n.
            set.count = i;
            return;
        }
        map->biasScale = s.biasScale[i];
        std::memcpy(map->debugColour, kDebugColours[i], sizeof map->debugColour);
        map->inViewportList = 0;
        // Raised only after the map is complete, so every map below count is ready for use.
        set.count = i + 1;
    }
}

// Sends the render thread a zeroed set; the main thread's own set and its maps stay as they are.
void shadowMapSendReset() {
    const ShadowMapSet zero{};
    rdrQueue(RDRCMD_SHADOW_SET_STATE, &zero, sizeof zero);
}

void shadowMapUpdate(const ShadowMapFrameInputs& in, bool featureShadowmap) {
    if (!featureShadowmap) return;
    ShadowMapState& st = sm();
    // Stored ahead of the early returns below, so the overlay and the caster culling follow the
    // current camera even while the cascades are frozen.
    st.frame = in;
    ShadowMapSettings& s = shadowMapSettings();
    // Queued once, ahead of the first set state this function sends.
    if (!st.defaultsQueued) {
        st.defaultsQueued = true;
        rdrQueueShadowDefaults();
    }
    const int n = std::min(s.numCascades, kShadowMaxCascades);
    if (s.shaderSelect != s.shaderSelectApplied) {
        // Marked as applied before the reload, so one change of the selection causes one reload.
        // This comes before the freeze test, so shaders can be switched while the cascades are
        // frozen.
        s.shaderSelectApplied = s.shaderSelect;
        if (st.reloadShaders) st.reloadShaders();
        else rdrQueueCmd(RDRCMD_RELOAD_SHADER_FILE);
    }
    if (s.freeze) return;  // the render thread keeps the frozen set
    if (s.shadowMode < 2 || in.editorActive || in.baseLoaded) {
        // Releases all maps and sends the emptied set, so the render thread does not go on using
        // old cascades.
        shadowMapsEnsure(0);
        rdrQueue(RDRCMD_SHADOW_SET_STATE, &st.set, sizeof st.set);
        s.mapsActive = 0;
        return;
    }
    s.mapsActive = 1;
    // Must precede the setup, which lays out only maps that exist; the set is sent last, when its
    // matrices are final.
    shadowMapsEnsure(n);
    shadowMapSetupCascades(in);
    rdrQueue(RDRCMD_SHADOW_SET_STATE, &st.set, sizeof st.set);
}

bool shadowMapPreRender(ShadowMap* map, uint32_t* renderState) {
    // Leaves before the state bit is set or a command is queued, so a refused pass needs no
    // undoing.
    if (shadowMapSettings().freeze) return false;
    if (renderState) *renderState |= kRenderStateShadowMap;
    rdrQueue(RDRCMD_SHADOW_BEGIN_CASCADE, &map->index, 1);
    return true;
}

// Does not look at the freeze setting, so the caller has to pair it with a successful
// shadowMapPreRender. renderState may be null in both.
bool shadowMapPostRender(ShadowMap* map, uint32_t* renderState) {
    if (renderState) *renderState &= ~kRenderStateShadowMap;
    rdrQueue(RDRCMD_SHADOW_END_CASCADE, &map->index, 1);
    return true;
}

float shadowMapSmallestCaster() {
    return sm().smallest;
}

// Widens the slice at both ends by fractions of its depth. From -100 to -300 with both fractions
// 0.1, the result is -80 to -320.
void shadowMapCullSlice(const ShadowMap* map, float* nearZ, float* farZ) {
    const ShadowMapSettings& s = shadowMapSettings();
    const float depth = map->splitFar - map->splitNear;  // negative: the far end is deeper
    // Can pass the eye: near -10, far -210 and 0.1 give +10, in which case the unwidened -10 is
    // kept.
    const float widened = map->splitNear - depth * s.debugPercent1;
    *nearZ = widened < 0 ? widened : map->splitNear;
    *farZ = map->splitFar + depth * s.debugPercent2;
}

// Despite its name, returns true for casters to keep. A missing service or hook keeps the caster.
// The capsule test follows the shadow along direction; the sphere test looks only at the caster
// itself.
bool shadowCasterCull(const float start[3], const float direction[3], float radius) {
    const ShadowMapSceneServices* v = sm().scene;
    if (!v) return true;
    if (shadowMapSettings().flags & kShadowFlagCapsuleCull) return !VTR_HOOK_INSTALLED(*v, capsuleVisible) || v->capsuleVisible(start, direction, radius);
    return !VTR_HOOK_INSTALLED(*v, sphereVisible) || v->sphereVisible(start, radius);
}

// Callback of the tree walk; centre is in the light's view space. It relies on the pass values set
// by shadowMapDrawScene.
bool shadowCasterVisible(const float centre[3], float radius) {
    ShadowMapState& st = sm();
    // The cheapest test comes first: small casters are dropped before any transform.
    if (radius < st.smallest) return false;
    float world[3], start[3];
    transformPoint(st.passCamera, centre, world);
    transformPoint(st.mainView, world, start);
    // Down the light to the lowest ground the main view shows, never past the light box.
    float length = std::min(shadowMapSettings().lightZRange, (world[1] - st.lowest) * st.invLightY);
    // A caster below the lowest ground gives a negative length; it is then tested where it stands,
    // without a sweep.
    if (!(length > 0)) length = 0;
    // Carries the sweep's length as well as its direction. A caster at height 50 over ground at
    // 10, with light y -0.5, sweeps 40 * 2 = 80 units.
    const float direction[3] = {st.lightInMain[0] * length, st.lightInMain[1] * length, st.lightInMain[2] * length};
    return shadowCasterCull(start, direction, radius);
}

// Builds, sorts and draws the casters of one cascade through the render tree's shared lists,
// replacing what they held. Fails before touching any state if there is no map or a required hook
// is missing.
bool shadowMapDrawScene(ShadowMap* map) {
    ShadowMapState& st = sm();
    const ShadowMapSceneServices* v = st.scene;
    if (!map || !v || !VTR_HOOK_INSTALLED(*v, beginView) || !VTR_HOOK_INSTALLED(*v, beginTarget)) return false;
    const ShadowMapSettings& s = shadowMapSettings();
    // Read before the light's view begins, so it is the main view's result. If nothing lowered it
    // from its huge default, every sweep length comes out negative and becomes 0.
    st.lowest = rdrTreeView().lowestPoint;
    v->beginView(map);
    std::memcpy(st.passCamera, map->lightViewInverse, sizeof st.passCamera);
    // Together with the next line this moves the caster tests into main-view space, where the cull
    // frustum lies; both must be set before the tree walk.
    invertRigid(st.frame.camera, st.mainView);
    rotate(st.mainView, st.lightDir, st.lightInMain);
    // Farther cascades drop larger casters: the factor is 2 for index 0 and 8 for index 3. With a
    // minCasterSize of 0.5, index 2 rejects radii below 3.
    st.smallest = float(2 * int(map->index) + 2) * map->minCasterSize;
    float nearZ, farZ;
    shadowMapCullSlice(map, &nearZ, &farZ);
    if (VTR_HOOK_INSTALLED(*v, setCullFrustum))
        v->setCullFrustum(st.frame.fovX + s.capsuleCullExtraFov, st.frame.fovY + s.capsuleCullExtraFov, nearZ, farZ);
    rendertreeResetBuilding();
    // Outside the game nothing is collected, yet the code below still clears the target, so no old
    // shadows remain in it.
    if (VTR_HOOK_INSTALLED(*v, inGame) && v->inGame()) {
        if (VTR_HOOK_INSTALLED(*v, collectGroups)) v->collectGroups();
        if (VTR_HOOK_INSTALLED(*v, entitiesCast) && v->entitiesCast(map)) {
            if (VTR_HOOK_INSTALLED(*v, updateEntities)) v->updateEntities();
            if (GfxTree* tree = gfxTreeCharacters())
                gfxTreeAddShadowCasters(tree->root, map->lightView, s.lodAlphaSnapEntities, &shadowCasterVisible);
        }
    }
    // The swap turns the list just filled into the drawing set, which is the one that gets sorted
    // and drawn.
    rendertreeSwapLists();
    sortModels(true, true);
    // The target must be current before the clear, or the clear would hit whatever was bound
    // before.
    v->beginTarget(map);
    rdrClearScreen();
    drawSortedModels_shadowmap_new(map->lightView);
    if (VTR_HOOK_INSTALLED(*v, endView)) v->endView();
    // Makes the window current again, so that later drawing does not land in the shadow map.
    rdrWindowMakeCurrent();
    return true;
}
