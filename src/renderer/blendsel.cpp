/*
 * Chooses the blend word a sub-object is drawn with, keeps tree nodes' tricks, colours and modes,
 * and finds the water surface that fills the most of the view. A blend word holds the mode in its
 * low 16 bits and the variant bits above them. The two selection functions start from a stored
 * word and adjust it to the enabled features and the state in rdrTreeView(). The geometry half
 * clips a quad in view space, scores what is left by size, facing and distance, and keeps the best
 * water plane in that same shared view state.
 */
#include "renderer/blendsel.h"

#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "renderer/modelsetup.h"
#include "renderer/rdrfeatures.h"
#include "renderer/reflectionviews.h"
#include "renderer/rendertree.h"
#include "renderer/rtreeview.h"
#include "renderer/texbind.h"
#include "renderer/texture.h"
#include "renderthread/rtblend.h"

#include <cmath>
#include <cstring>

namespace {

// Variant bits as they stand after bitsOf(); make() shifts them into the upper half, so mode 5
// with kHq | kShadow becomes 0x00030005.
constexpr uint32_t kHq = 0x1, kShadow = 0x2, kCube = 0x4, kSingle = 0x10;

bool enabled(uint32_t feature) { return (rdrFeaturesEnabled & feature) != 0; }
uint32_t modeOf(uint32_t w) { return w & 0xFFFF; }
uint32_t bitsOf(uint32_t w) { return w >> 16; }
uint32_t make(uint32_t mode, uint32_t bits) { return bits << 16 | mode; }

float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float len3(const float a[3]) { return std::sqrt(dot3(a, a)); }

}  // namespace

bool shadowMapsApply() {
    const RdrTreeView& v = rdrTreeView();
    return v.shadowMode >= 2 && v.viewType == kViewMain && !v.baseLoaded;
}

// One positive multiply scale is enough; a null bind or one without scales does not reflect.
bool texBindReflects(const TexBind* b) {
    const ScrollsScales* s = b ? b->scrolls_scales : nullptr;
    return s && (s->multiply1Reflect > 0 || s->multiply2Reflect > 0);
}

// Starts from the stored word, then rebuilds the variant bits from features, distance and
// reflection. A negative i means sub-object 0, and an index past info->count gives a zero word and
// a null bind.
uint32_t modelBlendModeForNode(const GfxNode* node, int i, const NodeDrawInfo* info, float distance, TexBind** outBind) {
    const int sub = i < 0 ? 0 : i;
    // A non-zero node word overrides the sub-object's own; zero counts as not set and falls
    // through to info->blends.
    const uint32_t nodeWord = node ? gfxNodeBlendWord(node) : 0;
    uint32_t w = nodeWord;
    if (info && !nodeWord) w = sub < info->count && info->blends ? info->blends[sub] : 0;
    TexBind* bind = nullptr;
    if (info && sub < info->count && info->binds) bind = info->binds[sub];
    if (outBind) *outBind = bind;
    const uint32_t state = rdrTreeView().renderState;
    const bool reflect = (state & kSceneCubemaps) && texBindReflects(bind);
    bool nearby = std::fabs(distance) < 25;
    uint32_t out;
    if (modeOf(w) == kBlendModeMultiTexture) {
        uint32_t h = bitsOf(w);
        if (!enabled(kGfxFeatureMultitexDual)) h |= kSingle;
        const bool hq = (state & kSceneHighQuality) && enabled(kGfxFeatureMultitexHqBump);
        nearby = nearby && hq;
        // The stored kHq and kCube are dropped and earned again: bits 0x15 become 0x10 at distance
        // 30, and 0x11 at distance 10 when high quality is on.
        uint32_t variant = (h & ~(kHq | kCube)) | (nearby ? kHq : 0);
        if (reflect) variant = (hq || nearby) ? (h | kHq | kCube) : ((h | kCube) & ~kHq);
        out = make(kBlendModeMultiTexture, variant);
    } else {
        const uint32_t m = modeOf(w);
        if (enabled(kGfxFeatureBumpmaps) && (m == 5 || m == 6 || m == 7)) {
            const bool hq = enabled(kGfxFeatureHqBump) && (state & kSceneHighQuality);
            uint32_t variant = (nearby && hq) ? kHq : 0;
            if (reflect) variant = (hq || nearby) ? (kHq | kCube) : kCube;
            out = make(kBlendModeBumpColorBlend, variant);
        } else {
            // Other modes collapse to the plain dual blend, and their stored variant bits are
            // discarded.
            out = make(kBlendModeColorBlendDual, 0);
        }
    }
    // Set after the branches, because they rebuild the variant and would lose an earlier shadow
    // bit.
    if (shadowMapsApply() && !rdrTreeView().cameraIndoors && !(info && (info->flags & kDrawInfoNoShadow)))
        out |= make(0, kShadow);
    return out;
}

// Unlike the node version, this keeps the mode of the bind and mostly edits its variant bits.
// There is no count to test i against, so the caller must keep it within p->binds.
uint32_t modelBlendModeForInstance(const RenderTreeAddParams* p, int i, uint32_t flags, bool skip, TexBind** outBind) {
    const int sub = i < 0 ? 0 : i;
    TexBind* bind = p && p->binds ? p->binds[sub] : nullptr;
    // A fallback draw uses the bind's private copy, so its blend mode must be the copy's too: the
    // full material's mode would ask for layers the fallback form does not have.
    if (bind && (p->flags & kAddFallbackMaterial)) {
        // The clone has to exist before it is read; if none results, the full bind stays in use.
        texBindCloneOnce(bind);
        if (bind->clone) bind = bind->clone;
    }
    if (outBind) *outBind = bind;
    // Comes after outBind is filled, so a caller can fetch the resolved bind alone and ignore the
    // zero word.
    if (skip) return 0;
    const RdrTreeView& v = rdrTreeView();
    const bool tinted = p && (p->flags & (kAddTwoTints | kAddFirstTint)) && p->colors;
    uint32_t w = bind ? bind->blend : 0;
    // A tinted bump material changes mode here, before m is taken, so the later bump cases no
    // longer match it; its variant bits carry over.
    if (modeOf(w) == kBlendModeBumpColorBlend && tinted) w = make(kBlendModeColorBlendDual, bitsOf(w));
    uint32_t bits = bitsOf(w);
    const uint32_t m = modeOf(w);
    bool qualifies = false;
    // The no-shadow flags keep the shadow bit off whatever else asks for it.
    if (shadowMapsApply() && !(p && (p->flags & kAddNoShadowMap)) && !(flags & kDrawInfoNoShadow)) {
        bits |= kShadow;
        if (v.shadowFlags & (1u << 18)) qualifies = true;
    }
    if (v.shadowFlags & (1u << 19)) qualifies = true;
    // Qualifying adds kHq just for untinted draws whose mode number is 5 or lower.
    if (qualifies && !tinted && m <= 5) bits |= kHq;
    if ((v.renderState & kSceneCubemaps) && texBindReflects(bind)) {
        if (m == kBlendModeMultiply) bits |= kCube;
        else if (m == kBlendModeBumpColorBlend) bits |= enabled(kGfxFeatureHqBump) ? (kHq | kCube) : kCube;
        else if (m == kBlendModeMultiTexture)
            bits |= (enabled(kGfxFeatureMultitexHqBump) && v.reflectionQuality) ? (kHq | kCube) : kCube;
        else bits &= ~kCube;
    } else {
        // Without a reflection the cube bit must go, since the stored word may carry it from the
        // material.
        bits &= ~kCube;
        if (m == kBlendModeBumpColorBlend && enabled(kGfxFeatureHqBump) && v.viewType == kViewMain) bits |= kHq;
    }
    if (m == kBlendModeBumpColorBlend) {
        if ((v.renderState & kSceneHighQuality) && enabled(kGfxFeatureHqBump)) bits |= kHq;
    } else if (m == kBlendModeMultiTexture && enabled(kGfxFeatureMultitexHqBump) && (v.renderState & kSceneCubemaps) &&
               v.reflectionQuality) {
        bits |= kHq;
    }
    // Has to stay after the steps that add kHq, so that the forced low quality overrides them.
    if (v.forceLowQuality) bits &= ~kHq;
    return make(m, bits);
}

// A trick borrowed from the model does not count; trickFromModel tells the two apart.
bool gfxNodeHasOwnTrick(const GfxNode* n) { return n && n->trickNode && !n->trickFromModel; }

uint32_t gfxNodeBlendWord(const GfxNode* n) { return n ? n->blendMode : 0; }

// The model's own word is combined with its first material's word when the node has a trick of its
// own. The result is cut to 8 bits, so variant bits do not survive in it.
uint8_t gfxNodeComputeBlendMode(const GfxNode* n, const Model* model) {
    if (!n || !model) return 0;
    uint32_t w = 0;
    if (model->trick) w = modelBlendWord(model);
    // The node's own trick carries the mode of its model's first material.
    if (gfxNodeHasOwnTrick(n) && model->render && model->render->count > 0)
        w = blendModeCombineWith(w, modelGroupBlend(model, 0), enabled(kGfxFeatureBumpmaps));
    return uint8_t(modeOf(w));
}

// A node without a model keeps the mode it had.
void gfxNodeSetBlendMode(GfxNode* n) {
    if (n && n->model) n->blendMode = gfxNodeComputeBlendMode(n, n->model);
}

// Copies the trick into storage allocated for the node, so the caller's trick is not referenced
// afterwards. If the allocation fails, the copy and the flag change are skipped.
void gfxNodeSetTrick(GfxNode* n, const TrickNode* trick) {
    if (!n || !trick) return;
    TrickNode* own = gfxTreeAllocTrickNode(n);
    if (!own) return;
    *own = *trick;
    // From here gfxNodeHasOwnTrick() can hold, which changes what gfxNodeComputeBlendMode()
    // returns; the stored mode is not refreshed by this function.
    n->trickFromModel = 0;
}

// The walk covers the start node's following siblings too, not just its subtree. Recursion goes
// down one level per child, while siblings are handled by the loop.
void gfxNodeSetTrickTree(GfxNode* n, const TrickNode* trick) {
    for (; n; n = n->next) {
        gfxNodeSetTrick(n, trick);
        gfxNodeSetTrickTree(n->child, trick);
    }
}

void gfxNodeSetColors(GfxNode* n, const uint8_t rgb1[3], const uint8_t rgb2[3], uint16_t flags) {
    if (!n) return;
    // Flags are added to those present; passing 0 clears nothing.
    n->flags |= flags;
    std::memcpy(n->rgb1, rgb1, 3);
    std::memcpy(n->rgb2, rgb2, 3);
}

// Reaches the same nodes as gfxNodeSetTrickTree(): n, its later siblings and their descendants.
void gfxNodeSetColorsTree(GfxNode* n, const uint8_t rgb1[3], const uint8_t rgb2[3], uint16_t flags) {
    for (; n; n = n->next) {
        gfxNodeSetColors(n, rgb1, rgb2, flags);
        gfxNodeSetColorsTree(n->child, rgb1, rgb2, flags);
    }
}

bool gfxNodeHasAlphaFlag(const GfxNode* n) { return n && (n->flags & kNodeAlpha); }

bool texBindNeedsBlend(const TexBind* b) { return b && (b->state & kBindNeedsAlpha); }

// Wider than texBindNeedsBlend(): one layer texture with alpha is enough even when the bind's own
// state does not ask for blending.
bool texBindOrLayersNeedBlend(const TexBind* b) {
    if (!b) return false;
    if (texBindNeedsBlend(b)) return true;
    for (const BasicTexture* t : b->layers)
        if (t && (t->flags & kTexAlpha)) return true;
    return false;
}

bool modelNeedsAlpha(const Model* m) {
    TexBind* const* binds = modelGroupBinds(m);
    const int n = m && m->render ? m->render->count : 0;
    for (int i = 0; binds && i < n; ++i)
        if (texBindNeedsBlend(binds[i])) return true;
    return false;
}

// ---- Geometry ----

void mat4x3Transform(const float m[12], const float p[3], float out[3]) {
    // The temporary lets out be the same array as p. Points are row vectors: three axis rows, then
    // the translation, so identity axes with translation (10, 0, 0) take (1, 2, 3) to (11, 2, 3).
    float r[3];
    for (int k = 0; k < 3; ++k) r[k] = p[0] * m[k] + p[1] * m[3 + k] + p[2] * m[6 + k] + m[9 + k];
    std::memcpy(out, r, sizeof r);
}

// The product applies a first and then b. The result is built in a local array, so out may be a or
// b.
void mat4x3Mul(const float a[12], const float b[12], float out[12]) {
    float r[12];
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k)
            r[row * 3 + k] = a[row * 3] * b[k] + a[row * 3 + 1] * b[3 + k] + a[row * 3 + 2] * b[6 + k];
    // The translation of a is a point, so it goes through the whole of b, including b's own
    // translation.
    mat4x3Transform(b, a + 9, r + 9);
    std::memcpy(out, r, sizeof r);
}

void boxCorners(const float m[12], const float min[3], const float max[3], float out[8][3]) {
    for (int k = 0; k < 8; ++k) {
        // Bits 0, 1 and 2 of k pick max over min for x, y and z: corner 5 is (max x, min y, max
        // z).
        const float p[3] = {(k & 1) ? max[0] : min[0], (k & 2) ? max[1] : min[1], (k & 4) ? max[2] : min[2]};
        mat4x3Transform(m, p, out[k]);
    }
}

// Transforming just min and max would be wrong under rotation, so the bounds are taken over the
// eight transformed corners.
void boxWorldBounds(const float min[3], const float max[3], float outMin[3], float outMax[3], const float m[12]) {
    float c[8][3];
    boxCorners(m, min, max, c);
    for (int k = 0; k < 3; ++k) {
        outMin[k] = 8e16f;
        outMax[k] = -8e16f;
    }
    for (const auto& p : c)
        for (int k = 0; k < 3; ++k) {
            if (p[k] < outMin[k]) outMin[k] = p[k];
            if (p[k] > outMax[k]) outMax[k] = p[k];
        }
}

namespace {

struct Tri {
    float p[3][3];
};

// Finds where edge p-q meets the plane from the two signed distances, which must lie on opposite
// sides: dp = 3 and dq = -1 give t = 0.75. Two zero distances return p instead of dividing by
// zero.
void crossing(const float p[3], float dp, const float q[3], float dq, float out[3]) {
    const float sum = std::fabs(dp) + std::fabs(dq);
    const float t = sum > 0 ? std::fabs(dp) / sum : 0;
    for (int k = 0; k < 3; ++k) out[k] = p[k] + (q[k] - p[k]) * t;
}

}  // namespace

// Splits the quad into triangles abc and cda, clips them by the planes in turn, then scores the
// remainder. The corners must be in a space with the eye at the origin, because distance and
// facing are measured from there.
float quadScreenWeightPlanes(const float a[3], const float b[3], const float c[3], const float d[3], bool noLimit,
                             const TreePlane* planes, int planeCount) {
    Tri tris[kQuadClipMaxTris];
    int count = 2;
    std::memcpy(tris[0].p[0], a, 12);
    std::memcpy(tris[0].p[1], b, 12);
    std::memcpy(tris[0].p[2], c, 12);
    std::memcpy(tris[1].p[0], c, 12);
    std::memcpy(tris[1].p[1], d, 12);
    std::memcpy(tris[1].p[2], a, 12);
    for (int pl = 0; pl < planeCount; ++pl) {
        const TreePlane& P = planes[pl];
        const int tested = count;
        int out = 0;
        Tri appended[kQuadClipMaxTris];
        // Second pieces wait in their own list: writing them into tris during the loop could
        // overwrite triangles not yet tested. In-place writes are fine because out cannot pass t.
        int added = 0;
        for (int t = 0; t < tested; ++t) {
            Tri tri = tris[t];
            float dist[3];
            int inside = 0;
            for (int k = 0; k < 3; ++k) {
                dist[k] = dot3(P.n, tri.p[k]) - P.d;
                if (dist[k] >= 0) ++inside;
            }
            // Non-finite corners compare as outside: such triangles are dropped.
            if (inside == 3) {
                tris[out++] = tri;
                continue;
            }
            if (inside == 0) continue;
            // Turn the corners (keeping the winding) until 0 is inside and 1 outside.
            for (int turn = 0; turn < 3 && !(dist[0] >= 0 && !(dist[1] >= 0)); ++turn) {
                // In, in, out needs one turn to become in, out, in; out, out, in needs two to
                // become in, out, out.
                Tri r;
                float rd[3];
                for (int k = 0; k < 3; ++k) {
                    std::memcpy(r.p[k], tri.p[(k + 1) % 3], 12);
                    rd[k] = dist[(k + 1) % 3];
                }
                tri = r;
                std::memcpy(dist, rd, sizeof rd);
            }
            float p01[3];
            crossing(tri.p[0], dist[0], tri.p[1], dist[1], p01);
            if (dist[2] >= 0) {
                // Cutting off one corner leaves a four-sided shape, which becomes two triangles
                // sharing the edge from p01 to corner 2.
                float p21[3];
                crossing(tri.p[2], dist[2], tri.p[1], dist[1], p21);
                Tri first = tri;
                std::memcpy(first.p[1], p01, 12);
                Tri second;
                std::memcpy(second.p[0], p01, 12);
                std::memcpy(second.p[1], p21, 12);
                std::memcpy(second.p[2], tri.p[2], 12);
                tris[out++] = first;
                if (added < kQuadClipMaxTris) appended[added++] = second;
            } else {
                float p02[3];
                crossing(tri.p[0], dist[0], tri.p[2], dist[2], p02);
                Tri first = tri;
                std::memcpy(first.p[1], p01, 12);
                std::memcpy(first.p[2], p02, 12);
                tris[out++] = first;
            }
        }
        // When the array is full, further second pieces are dropped, so the score then covers a
        // little less than the visible area.
        for (int k = 0; k < added && out < kQuadClipMaxTris; ++k) tris[out++] = appended[k];
        count = out;
        if (!count) break;
    }
    if (!count) return kQuadNotVisible;
    float N[3] = {}, C[3] = {};
    float W = 0;
    for (int t = 0; t < count; ++t) {
        const float(*p)[3] = tris[t].p;
        const float e1[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const float e2[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        // The cross product's length is twice the triangle's area; used as the weight w, it makes
        // the centre an area-weighted mean in which the factor of two cancels.
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float w = len3(n);
        for (int k = 0; k < 3; ++k) {
            N[k] += n[k];
            C[k] += w * (p[0][k] + p[1][k] + p[2][k]) / 3;
        }
        W += w;
    }
    // Degenerate or non-finite leftovers cover nothing.
    if (!(W > 0) || !std::isfinite(W)) return kQuadNotVisible;
    const float centre[3] = {C[0] / W, C[1] / W, C[2] / W};
    // With this edge order, a quad facing the eye has its summed normal pointing away from the
    // eye; a negative product means the back is seen.
    if (!(dot3(N, centre) >= 0)) return kQuadNotVisible;
    const float r = len3(centre);
    const float nl = len3(N);
    if (!(r > 0) || !(nl > 0) || !std::isfinite(r) || !std::isfinite(nl)) return kQuadNotVisible;
    // The limit applies to the centre of the clipped part, not of the whole quad.
    if (!noLimit && r > 400) return kQuadNotVisible;
    // Facing and nearness to the view axis are summed, then scaled by double area over squared
    // distance. For area 4 square on at z = -10, nl is 8 and the weight is (1 + 1) * 8 / 100 =
    // 0.16; at z = -20 it is 0.04.
    const float weight = (-(N[2] / nl) - centre[2] / r) * nl / (r * r);
    return std::isfinite(weight) ? weight : kQuadNotVisible;
}

float quadScreenWeight(const float a[3], const float b[3], const float c[3], const float d[3], bool noLimit) {
    const RdrTreeView& v = rdrTreeView();
    return quadScreenWeightPlanes(a, b, c, d, noLimit, v.frustum, v.frustumCount);
}

// Tests the model's box as a flat water surface: flatness and plane height are measured in world
// space, the score in view space.
void waterPlaneCandidate(Model* model, const float modelToView[12]) {
    if (!model) return;
    RdrTreeView& v = rdrTreeView();
    TexBind* const* binds = modelGroupBinds(model);
    TexBind* first = binds ? binds[0] : nullptr;
    if (first) {
        const bool isWater = modeOf(first->blend) == kBlendModeWater;
        // Reapplies the trick when the material's mode disagrees with the water setting. It
        // precedes the quality test so that scenes without high quality get it too.
        if ((v.waterSetting > 0) != isWater) texBindApplyTrick(first, false);
    }
    if (!(v.renderState & kSceneHighQuality)) return;
    float toWorld[12];
    mat4x3Mul(modelToView, v.camera, toWorld);
    const float* mn = model->min;
    const float* mx = model->max;
    float l[3], h[3];
    mat4x3Transform(toWorld, mn, l);
    mat4x3Transform(toWorld, mx, h);
    const float dy = h[1] - l[1];
    const float dx = h[0] - l[0], dz = h[2] - l[2];
    // The rise between the two box corners must be small against their horizontal spread: for dx =
    // 30 and dz = 40, dy may reach about 15.8. The negated test also rejects NaN.
    if (!(dy * dy <= 0.1f * (dx * dx + dz * dz))) return;
    // The top face in the order that faces a camera looking down on it through the frame's view
    // matrix, which mirrors x.
    const float top[4][3] = {{mx[0], mx[1], mx[2]}, {mn[0], mx[1], mx[2]}, {mn[0], mx[1], mn[2]}, {mx[0], mx[1], mn[2]}};
    float q[4][3];
    for (int k = 0; k < 4; ++k) mat4x3Transform(modelToView, top[k], q[k]);
    // Passing true lifts the 400-unit limit, so distant water still competes.
    const float score = quadScreenWeight(q[0], q[1], q[2], q[3], true);
    // A strict comparison, so on equal scores the earlier candidate keeps the plane.
    if (score > v.waterScore) {
        v.renderState |= kSceneWaterPlane;
        v.waterScore = score;
        v.waterPlane[0] = 0;
        v.waterPlane[1] = 1;
        v.waterPlane[2] = 0;
        // The plane is y = the mean of the two corner heights, stored negated: heights 2 and 4
        // give -3.
        v.waterPlane[3] = -(l[1] + h[1]) * 0.5f;
    }
    // Offered even when the score did not beat waterScore, so the reflection candidates are not
    // limited to the winning plane.
    const float plane[4] = {0, 1, 0, -(l[1] + h[1]) * 0.5f};
    reflectionCandidateOffer(true, score, plane);
}
