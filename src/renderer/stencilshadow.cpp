// Volumes travel with the model's record pointer; the render thread extrudes them.
#include "renderer/stencilshadow.h"

#include "anim/model.h"
#include "anim/trick.h"
#include "renderer/modelcache.h"
#include "renderer/modeldraw.h"
#include "renderer/rdrframe.h"
#include "renderer/rtreeview.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtstencil.h"
#include "system/mathutil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kModelCastsShadow = 0x4;
constexpr uint32_t kTrickShadowLength = 1u << 22;
constexpr uint32_t kTrickFaceLight = 1u << 23;
// Shared by stencilShadowQueueVolume and stencilShadowFinishIfOn, so a light too weak to queue
// volumes gets no finish command from the latter either.
constexpr float kMinStrength = 0.05f;

// A running total that nothing here resets; each splat's payload ends with its value.
uint32_t g_splatsQueued = 0;

// Packs one layer into a single queue allocation: header, triangles, positions, both texture
// coordinate sets, colours, the holder word and the running count. The bytes written must stay
// within what rtSplatPayloadSize gives for the two counts, so a new field has to be added there as
// well.
void queueOneSplat(uint32_t holderWord, const SplatDraw& splat) {
    ++g_splatsQueued;
    RtSplatCmd head{};
    head.texture0 = texBindGLName(splat.texture0);
    head.texture1 = texBindGLName(splat.texture1);
    head.flags = splat.flags;
    // Negative counts become zero before they are widened to size_t, where they would turn into
    // huge sizes.
    head.vertCount = std::max(splat.vertCount, 0);
    head.triCount = std::max(splat.triCount, 0);
    head.texAnim = splat.texAnim;
    const std::size_t v = std::size_t(head.vertCount), t = std::size_t(head.triCount);
    const std::size_t size = rtSplatPayloadSize(head.vertCount, head.triCount);
    auto* at = static_cast<unsigned char*>(rdrQueueAlloc(RDRCMD_DRAW_SPLAT, size));
    if (!at) return;
    auto put = [&at](const void* data, std::size_t bytes) {
        // An empty array is skipped, so its pointer may be null when the count is zero.
        if (bytes) std::memcpy(at, data, bytes);
        at += bytes;
    };
    put(&head, sizeof head);
    put(splat.tris, t * sizeof *splat.tris);
    put(splat.positions, v * sizeof *splat.positions);
    put(splat.texCoords0, v * sizeof *splat.texCoords0);
    put(splat.texCoords1, v * sizeof *splat.texCoords1);
    put(splat.colours, v * sizeof *splat.colours);
    put(&holderWord, sizeof holderWord);
    put(&g_splatsQueued, sizeof g_splatsQueued);
    rdrQueueSend();
}

bool volumesOff() {
    return rdrTreeOptions().shadowvol == 2 || rdrViewFacts().stippleFadeMode != 0;
}

// Rotation rows of a 4x3 times another's: a then b.
void mulRotation(const float a[12], const float b[12], float out[9]) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    }
}

}  // namespace

// The one light state all these functions share. Both directions are zero until shadowLightDir
// runs.
ShadowLight& shadowLight() {
    static ShadowLight s{{0, 0, 0}, {0, 0, 0}, 1.0f, 1.0f, 10000.0f, 90.0f, 90.0f};
    return s;
}

// Reverses s and flattens its slope: the vertical part keeps only its sign, and its size is the
// horizontal length capped at 0.7. The result is never steeper than 45 degrees, which bounds how
// sharply shadows drop. For s = (0.6, 0.8, 0), h is 0.6 and the direction becomes about (-0.71,
// -0.71, 0).
void shadowLightDir(const float s[3], const float view[12]) {
    ShadowLight& l = shadowLight();
    const float x = -s[0], z = -s[2];
    const float h = std::sqrt(x * x + z * z);
    float y = std::min(h, 0.7f);
    if (-s[1] < 0) y = -y;
    Vec3 d = {x, y, z};
    normalVec3(d);
    std::memcpy(l.dir, d, sizeof d);
    // Only the rotation rows of view are used, since a direction has no position.
    for (int k = 0; k < 3; ++k) l.dirView[k] = d[0] * view[k] + d[1] * view[3 + k] + d[2] * view[6 + k];
}

float planeDistance(const float n[3], float d, const float p[3]) {
    const float v = n[0] * p[0] + n[1] * p[1] + n[2] * p[2] - d;
    return std::fabs(v) < 0.00001f ? 0.0f : v;
}

// Returns 0 when the sphere is outside, otherwise 64 plus one bit for each plane it straddles; the
// 64 keeps a fully enclosed sphere non-zero.
int frustumSphereTest(const float c[3], float r) {
    const RdrTreeView& v = rdrTreeView();
    int bits = 64;
    if (v.frustumCount >= 6) {
        static const int kBits[6] = {16, 32, 4, 8, 1, 2};
        for (int i = 0; i < 6; ++i) {
            const float dist = planeDistance(v.frustum[i].n, v.frustum[i].d, c);
            if (dist <= -r) return 0;
            if (dist < r) bits |= kBits[i];
        }
        return bits;
    }
    // With fewer than six planes, the frustum is derived from the light state's near, far and
    // fields of view, looking down negative z.
    const ShadowLight& l = shadowLight();
    const float d = -c[2];
    if (d + r <= l.nearZ || d - r >= l.farZ) return 0;
    if (d - r < l.nearZ) bits |= 16;
    if (d + r > l.farZ) bits |= 32;
    struct Axis {
        float coord, halfFov;
        int low, high;
    };
    for (const Axis& a : {Axis{c[0], 0.5f * l.fovX, 4, 8}, Axis{c[1], 0.5f * l.fovY, 2, 1}}) {
        const float k = std::tan(a.halfFov * kPi / 180.0f);
        const float q = 1.0f / std::sqrt(1 + k * k);
        // Signed distances to the two side planes, positive inside. With a 90 degree field, x = -9
        // and depth 10 give lo = 0.71 and hi = 13.4, so a sphere of radius 1 sets only bit 4 on
        // this axis.
        const float lo = (a.coord + d * k) * q, hi = (d * k - a.coord) * q;
        if (r <= -lo || r <= -hi) return 0;
        if (r > lo) bits |= a.low;
        if (r > hi) bits |= a.high;
    }
    return bits;
}

// Approximates the volume by spheres of radius r stepped r apart along the view-space light,
// starting one radius from c. With r = 2 and length 5 the centres lie 2, 4 and 6 away. The first
// one in view ends the search.
bool stencilShadowVolumeVisible(const float c[3], float r, float length) {
    if (volumesOff() || length <= 0) return false;
    const float* dv = shadowLight().dirView;
    float p[3] = {c[0] + r * dv[0], c[1] + r * dv[1], c[2] + r * dv[2]};
    for (float travelled = 0; travelled < length; travelled += r) {
        if (frustumSphereTest(p, r)) return true;
        // A zero radius would never advance the loop, so it gets a single test.
        if (r <= 0) break;
        for (int k = 0; k < 3; ++k) p[k] += r * dv[k];
    }
    return false;
}

// May rewrite the caller's modelView: a trick with the face-light flag turns its rotation in
// place, and the command carries the turned matrix.
void stencilShadowQueueVolume(Model* model, float modelView[12], int alpha, int stencilId) {
    const ShadowLight& l = shadowLight();
    if (!model || volumesOff() || l.strength < kMinStrength || !(model->flags & kModelCastsShadow)) return;
    modelCacheSetupVbo(model, kVboNeedMemory, 0);
    if (!model->vbo) return;
    const RdrTreeView& view = rdrTreeView();
    const TrickNode* trick = model->trick;
    const uint32_t trickFlags = trick ? trick->flags1 : 0;
    if (trickFlags & kTrickFaceLight) {
        // Turn the caster about its own up axis to face the light.
        float r[9];
        mulRotation(modelView, view.camera, r);
        const float angle = -std::atan2(r[6], r[8]) - std::atan2(l.dir[0], -l.dir[2]);
        Mat3 m;
        for (int i = 0; i < 3; ++i) std::memcpy(m[i], modelView + 3 * i, 3 * sizeof(float));
        yawMat3(m, angle);
        for (int i = 0; i < 3; ++i) std::memcpy(modelView + 3 * i, m[i], 3 * sizeof(float));
    }
    RtStencilVolumeCmd cmd{};
    cmd.vbo = model->vbo;
    std::memcpy(cmd.modelView, modelView, sizeof cmd.modelView);
    // A trick's own distance needs both the flag and its info; otherwise the length is the model's
    // diameter, so radius 3 gives 6.
    cmd.length = (trickFlags & kTrickShadowLength) && trick->info ? trick->info->shadowDist : 2 * model->radius;
    // The light into model space: the transpose of the caster's orthonormalised world rotation.
    float r[9];
    // Computed afresh because the turn above may have changed modelView.
    mulRotation(modelView, view.camera, r);
    Mat3 rot;
    for (int i = 0; i < 3; ++i) std::memcpy(rot[i], r + 3 * i, 3 * sizeof(float));
    // The transpose undoes the rotation only when the rows have unit length, so scale in the model
    // matrix must go first.
    normalizeMat3Rows(rot);
    const Vec3 world = {l.dir[0] * cmd.length, l.dir[1] * cmd.length, l.dir[2] * cmd.length};
    Vec3 local;
    mulVecMat3Transpose(rot, world, local);
    std::memcpy(cmd.light, local, sizeof cmd.light);
    cmd.alpha = alpha;
    cmd.stencilId = stencilId;
    rdrQueue(RDRCMD_STENCIL_SHADOW_VOLUME, &cmd, sizeof cmd);
}

void stencilShadowFinish() {
    rdrQueueCmd(RDRCMD_STENCIL_SHADOW_FINISH);
}

// Returns true only when the finish command was requested.
bool stencilShadowFinishIfOn(int shadowMode) {
    if (shadowMode != 1 || rdrViewFacts().stippleFadeMode || shadowLight().strength < kMinStrength) return false;
    stencilShadowFinish();
    return true;
}

// Every layer carries the same holder word and raises the count by one; a null splat queues
// nothing. The lower links must end in null, or the walk never stops.
void splatQueue(uint32_t holderWord, const SplatDraw* splat) {
    // The lowest layer first; walked without recursion.
    std::vector<const SplatDraw*> chain;
    for (const SplatDraw* s = splat; s; s = s->lower) chain.push_back(s);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) queueOneSplat(holderWord, **it);
}

uint32_t splatQueuedCount() {
    return g_splatsQueued;
}
