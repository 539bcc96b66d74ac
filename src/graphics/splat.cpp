// Splats: world triangles under a box, clipped to it, with texture coordinates and colours.
#include "graphics/splat.h"

#include "anim/geo.h"
#include "anim/gfxtree.h"
#include "anim/model.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "graphics/gfxframe.h"
#include "renderer/texlib.h"
#include "system/error.h"
#include "world/collgrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr int kSplatPoolChunk = 100;
// Just above the square root of 2, so that a round query reaches the corners of a square box: a
// half width of 10 gives 14.15 against 14.14.
constexpr float kRoundRadius = 1.415f;
constexpr uint8_t kProjectedNodeAlpha = 254;
constexpr uint32_t kSplatNodeDrawFlag = 0x2;
constexpr float kScaleChange = 0.001f;

// newSplat counts on the zeroed memory for null arrays, zero counts and no lower layer.
MemoryPool* splatPool() {
    static MemoryPool* pool = [] {
        MemoryPool* p = createMemoryPool("Splat", __FILE__, __LINE__);
        initMemoryPool(p, sizeof(Splat), kSplatPoolChunk);
        mpSetMode(p, kMemoryPoolModeZero);
        return p;
    }();
    return pool;
}

// Capacity ends up above needed, not equal to it: 127 gives 128 and 128 gives 256. realloc keeps
// the old contents and allocates afresh for a null array.
template <class T>
void growTo(T** array, int* capacity, int needed) {
    if (needed < *capacity && *array) return;
    int c = std::max(*capacity, kSplatStartCapacity);
    while (c <= needed) c *= 2;
    *array = static_cast<T*>(std::realloc(*array, sizeof(T) * size_t(c)));
    *capacity = c;
}

// The four arrays share one capacity. Each grows from its own copy of the old number, because
// raising the shared one after the first would make the others look big enough already.
void ensureVerts(Splat* s, int needed) {
    int capacity = s->vertCapacity;
    growTo(&s->verts, &capacity, needed);
    int c2 = s->vertCapacity, c3 = s->vertCapacity, c4 = s->vertCapacity;
    growTo(&s->uv1, &c2, needed);
    growTo(&s->uv2, &c3, needed);
    growTo(&s->rgba, &c4, needed);
    s->vertCapacity = capacity;
}

bool startsWithWhite(const char* name) {
    return name && strncasecmp(name, "white", 5) == 0;
}

// A layer's texture by name; white (reported unless the name asks for white) when missing.
BasicTexture* layerTexture(const char* name) {
    BasicTexture* tex = name && *name ? texFind(name) : nullptr;
    if (tex) texLoad(tex, kTexLoadInBackground, kTexUseUi, 0);
    else tex = texWhite();
    if (tex == texWhite() && !startsWithWhite(name)) Errorf("FXSPLAT: Bad Texture Name %s", name ? name : "");
    return tex;
}

Splat* newSplat(BasicTexture* tex1, BasicTexture* tex2) {
    auto* s = static_cast<Splat*>(mpAlloc(splatPool()));
    s->tex1 = tex1;
    s->tex2 = tex2;
    ensureVerts(s, 0);
    growTo(&s->tris, &s->triCapacity, 0);
    return s;
}

void hide(GfxNode* node, Splat* s) {
    if (node) node->alpha = 0;
    if (s) s->drawFrame = 0;
}

// With n along x, centre 10 and extent 5, sign 1 keeps x >= 5 and sign -1 keeps x <= 15.
void makePlane(Vec4 out, const Vec3 n, float sign, const Vec3 centre, float extent) {
    // sign * n . (p - centre) + extent >= 0
    for (int i = 0; i < 3; ++i) out[i] = sign * n[i];
    out[3] = -sign * dotVec3(n, centre) + extent;
}

// Adds a convex polygon as a fan round its first vertex, or nothing if it would pass the limit.
// Indices count from the old vertCount, so they are written before the vertices: 4 corners at
// vertCount 10 give (10, 11, 12) and (10, 12, 13).
void appendPolygon(Splat* s, const Vec3* poly, int n) {
    if (s->vertCount + n > kSplatMaxVerts) return;
    ensureVerts(s, s->vertCount + n);
    growTo(&s->tris, &s->triCapacity, s->triCount + n - 2);
    for (int i = 1; i + 1 < n; ++i) {
        int32_t* t = s->tris[s->triCount++];
        t[0] = s->vertCount;
        t[1] = s->vertCount + i;
        t[2] = s->vertCount + i + 1;
    }
    for (int i = 0; i < n; ++i) copyVec3(s->verts[s->vertCount++], poly[i]);
}

// Six planes of the box with the height range [lo, hi] along up.
void boxPlanes(const Splat* s, float lo, float hi, Vec4 planes[6]) {
    makePlane(planes[0], s->side, 1, s->centre, s->halfX);
    makePlane(planes[1], s->side, -1, s->centre, s->halfX);
    makePlane(planes[2], s->third, 1, s->centre, s->halfZ);
    makePlane(planes[3], s->third, -1, s->centre, s->halfZ);
    makePlane(planes[4], s->up, 1, s->centre, -lo);  // bottom: up . (p - c) >= lo
    makePlane(planes[5], s->up, -1, s->centre, hi);  // top: up . (p - c) <= hi
}

// Corners of the box met by two planes come out twice: one copy is enough.
int dropDoubles(Vec3* poly, int n) {
    constexpr float kSame = 1e-10f;
    int m = 0;
    for (int i = 0; i < n; ++i)
        if (m == 0 || distance3Squared(poly[i], poly[m - 1]) > kSame) copyVec3(poly[m++], poly[i]);
    while (m > 1 && distance3Squared(poly[m - 1], poly[0]) <= kSame) --m;
    return m;
}

void clipInto(Splat* s, const Vec4 planes[6], const Vec3 tri[3]) {
    Vec3 poly[kSplatClipMax];
    const int n = dropDoubles(poly, splatClipPolygon(planes, 6, tri, poly));
    if (n >= 3) appendPolygon(s, poly, n);
}

// Clipping only appends, so the counts must be zero on entry. With a lower layer the box is split
// at the centre, and a triangle that crosses the middle leaves a piece in both meshes.
void applySplat(Splat* s, const SplatParams* p, CollHit* const* hits, int count) {
    crossVec3(s->up, s->side, s->third);
    s->halfX = p->halfX;
    s->halfY = p->halfY;
    s->halfZ = p->halfZ;
    // halfY is the box's whole height, since splatUpdate puts the centre midway between pos and
    // start. With pos at 10 and halfY 8 the box spans 2 to 10 round 6, and half is 4.
    const float half = 0.5f * p->halfY;
    Vec4 upper[6], lower[6];
    if (s->lower) {
        boxPlanes(s, 0, half, upper);
        boxPlanes(s, -half, 0, lower);
        Splat* l = s->lower;
        copyVec3(l->centre, s->centre);
        copyVec3(l->up, s->up);
        copyVec3(l->side, s->side);
        copyVec3(l->third, s->third);
        l->halfX = s->halfX;
        l->halfY = s->halfY;
        l->halfZ = s->halfZ;
    } else {
        boxPlanes(s, -half, half, upper);
    }
    for (int i = 0; i < count; ++i) {
        clipInto(s, upper, hits[i]->corners);
        if (s->lower) clipInto(s->lower, lower, hits[i]->corners);
    }
}

// The height kinds give 1 at the centre and 0 at top and bottom: centre 6, pos 10 and y 8 give
// 0.5. The shadow kind is full 2 units below pos, drops to 0 up at pos and falls off by a square
// further down: pos 10, y 5 and halfY 8 give 0.7 squared, 0.49.
float fadeFactor(int type, const Splat* s, const SplatParams* p, float y) {
    switch (type) {
        case kSplatFalloffHeight1:
        case kSplatFalloffHeight2: {
            const float h = std::fabs(s->centre[1] - p->pos[1]);
            return h > 0 ? 1 - std::fabs(s->centre[1] - y) / h : 1.0f;
        }
        case kSplatFalloffShadow: {
            const float t = p->pos[1] - y - 2;
            if (t < 0) return 1 - 0.5f * -t;
            const float k = 1 - t / (s->halfY + 2);
            return k * k;
        }
        default: return 1.0f;
    }
}

void colour(Splat* s, const SplatParams* p, int type) {
    for (int i = 0; i < s->vertCount; ++i) {
        const float a = std::round(fadeFactor(type, s, p, s->verts[i][1]) * float(p->alpha));
        uint8_t* c = s->rgba[i];
        c[0] = p->rgb[0];
        c[1] = p->rgb[1];
        c[2] = p->rgb[2];
        // A negative or NaN value fails the test and becomes 0, which keeps the cast within a
        // byte.
        c[3] = a > 0 ? uint8_t(std::min(a, 255.0f)) : 0;
    }
}

// The centre maps to 0.5, and a scale is the texture's full width in world units: 5 along side at
// scaleU 10 gives u = 1.
void texCoords(Splat* s, float scaleU, float scaleV) {
    for (int i = 0; i < s->vertCount; ++i) {
        Vec3 d;
        subVec3(s->verts[i], s->centre, d);
        s->uv1[i][0] = s->uv2[i][0] = 0.5f + dotVec3(d, s->side) / scaleU;
        s->uv1[i][1] = s->uv2[i][1] = 0.5f + dotVec3(d, s->third) / scaleV;
    }
}

// drawFrame 0 means "not drawn", so a splat updated before the first frame counts as frame 1.
uint32_t currentFrame() {
    const uint32_t frame = uint32_t(gfxFrameNumber());
    return frame ? frame : 1;
}

Splat* splatOf(const GfxNode* node) {
    return node ? static_cast<Splat*>(node->splat) : nullptr;
}

}  // namespace

// Sutherland-Hodgman clipping: each pass keeps the part inside one plane and swaps the buffers, so
// src holds the latest polygon. A plane adds at most one vertex to a convex polygon, so a triangle
// and six planes give at most 9.
int splatClipPolygon(const Vec4* planes, int planeCount, const Vec3 tri[3], Vec3 out[kSplatClipMax]) {
    Vec3 a[kSplatClipMax + 1], b[kSplatClipMax + 1];
    int n = 3;
    for (int i = 0; i < 3; ++i) copyVec3(a[i], tri[i]);
    Vec3* src = a;
    Vec3* dst = b;
    for (int k = 0; k < planeCount && n > 0; ++k) {
        const float* pl = planes[k];
        auto dist = [pl](const Vec3 v) { return pl[0] * v[0] + pl[1] * v[1] + pl[2] * v[2] + pl[3]; };
        int m = 0;
        const float* prev = src[n - 1];
        float dPrev = dist(prev);
        for (int i = 0; i < n; ++i) {
            const float* cur = src[i];
            const float dCur = dist(cur);
            // A vertex on the plane is inside and no crossing: no doubled vertices.
            const bool inCur = dCur >= 0;
            if (((dPrev > 0 && dCur < 0) || (dPrev < 0 && dCur > 0)) && m < kSplatClipMax) {
                // p = prev + t (cur - prev), t = (n . prev + d) / (n . (prev - cur))
                const float t = dPrev / (dPrev - dCur);
                // Distances of 3 and -1 give t = 0.75, three quarters of the way from prev to cur.
                for (int c = 0; c < 3; ++c) dst[m][c] = prev[c] + t * (cur[c] - prev[c]);
                ++m;
            }
            if (inCur && m < kSplatClipMax) copyVec3(dst[m++], cur);
            prev = cur;
            dPrev = dCur;
        }
        n = m;
        std::swap(src, dst);
    }
    for (int i = 0; i < n; ++i) copyVec3(out[i], src[i]);
    return n;
}

GfxNode* splatCreateNode(const char* texture2, uint32_t* uid, const char* texture1, bool twoLayers) {
    GfxTree* tree = gfxTreeCharacters();
    GfxNode* node = gfxTreeAllocNode(tree->pool);
    gfxTreeInsertNode(node, &tree->root, &tree->tail, nullptr);
    BasicTexture* tex1 = layerTexture(texture1);
    BasicTexture* tex2 = texture2 && *texture2 ? layerTexture(texture2) : nullptr;  // optional
    Splat* s = newSplat(tex1, tex2);
    if (twoLayers) s->lower = newSplat(tex1, tex2);
    node->splat = s;
    node->model = modelFind("player_library/G_Object.geo", "GEO_HIPS", kGeoLoadNow, kGeoUseCharacters);
    if (node->model) node->model->flags |= 1;
    if (uid) *uid = node->id;
    return node;
}

// The null test ends the recursion through the lower layer. The arrays come from realloc and the
// record from the pool, so each goes back its own way.
void splatFree(void* record) {
    auto* s = static_cast<Splat*>(record);
    if (!s) return;
    splatFree(s->lower);
    std::free(s->verts);
    std::free(s->uv1);
    std::free(s->uv2);
    std::free(s->tris);
    std::free(s->rgba);
    mpFree(splatPool(), s);
}

// Rebuilds the mesh but not its coordinates or colours, so splatUpdateTexCoords must follow;
// zeroing the last scales makes that call recompute them. The counts are emptied first so that no
// old mesh is left when the splat ends up hidden.
void splatUpdate(const SplatParams* p) {
    GfxNode* node = p->node;
    Splat* s = splatOf(node);
    if (!s) return;
    s->lastScaleU = s->lastScaleV = 0;
    copyVec3(s->lastPos, p->pos);
    s->vertCount = s->triCount = 0;
    if (s->lower) s->lower->vertCount = s->lower->triCount = 0;
    s->drawFrame = currentFrame();
    node->alpha = kProjectedNodeAlpha;
    node->drawWord |= kSplatNodeDrawFlag;
    if (p->alpha <= kSplatHiddenAlpha) {
        hide(node, s);
        return;
    }
    std::memcpy(node->mat, p->mat, sizeof(Mat4));
    const Vec3 reversed = {-p->dir[0], -p->dir[1], -p->dir[2]};
    // For dir (0, -1, 0), reversed is (0, 1, 0) and turned is (1, 0, 0). The two are at right
    // angles as long as dir has no z part.
    const Vec3 turned = {reversed[1], -reversed[0], reversed[2]};
    mulVecMat3(p->mat, reversed, s->up);
    mulVecMat3(p->mat, turned, s->side);
    normalVec3(s->up);
    normalVec3(s->side);
    scaleAddVec3(p->pos, -p->halfY, s->up, s->start);

    const bool camera = (p->flags & kSplatCamera) != 0;
    float radius = std::max(p->halfX, p->halfZ);
    if (!(p->flags & kSplatRoundTexture)) radius *= kRoundRadius;
    CollInfo ci{};
    ci.maxDensity = p->collDetail;
    collGrid(nullptr, p->pos, s->start, &ci, radius, camera ? kSplatCameraQueryFlags : kSplatQueryFlags);
    for (int i = 0; i < 3; ++i) s->centre[i] = 0.5f * (p->pos[i] + s->start[i]);
    const int count = eaSize(&ci.hits);
    if (count >= 1 && count <= kSplatMaxTris) {
        s->flags = p->flags;
        s->stAnim = p->stAnim;
        s->falloff = p->falloff;
        s->normalFade = p->normalFade;
        s->fadeCenter = p->fadeCenter;
        applySplat(s, p, ci.hits, count);
    } else {
        hide(node, s);
    }
    // Both branches above end here, so the hits are freed whether the splat was built or hidden.
    collInfoFreeHits(&ci);
}

void splatUpdateTexCoords(const SplatParams* p, float scaleU, float scaleV) {
    GfxNode* node = p->node;
    Splat* s = splatOf(node);
    if (!s) return;
    if (s->triCount == 0 && (!s->lower || s->lower->triCount == 0)) {
        hide(node, s);
        return;
    }
    s->drawFrame = currentFrame();
    // Kinds 1 to 3 fade the upper layer by height. Kinds 0 and 4 have neither bit set, so the kind
    // stored by splatUpdate is used.
    const int upperFade = (p->falloff & 3) ? kSplatFalloffHeight1 : s->falloff;
    bool recomputed = false;
    if (std::fabs(scaleU - s->lastScaleU) > kScaleChange || std::fabs(scaleV - s->lastScaleV) > kScaleChange) {
        texCoords(s, scaleU, scaleV);
        if (s->lower) texCoords(s->lower, scaleU, scaleV);
        s->lastScaleU = scaleU;
        s->lastScaleV = scaleV;
        recomputed = true;
    }
    // The alpha is baked into the vertex colours, so they are written again for a new alpha and
    // for a new mesh, which shows up as changed scales.
    if (recomputed || node->alpha != p->alpha || s->lastAlpha != p->alpha) {
        colour(s, p, upperFade);
        if (s->lower) colour(s->lower, p, kSplatFalloffHeight2);
    }
    s->lastAlpha = p->alpha;
}

// The texture names are copied so that splatShadowUpdate can make the node again after it has
// gone.
struct EntShadowSplat {
    GfxNode* node;
    uint32_t uid;
    uint32_t tree;  // the character tree's generation
    char base[kTexNameMax];
    char texture[kTexNameMax];
};

// The new node has no mesh yet, so a shadow appears only after a splatShadowUpdate with rebuild
// set.
EntShadowSplat* splatShadowCreate(const char* baseTexture, const char* texture) {
    auto* shadow = new EntShadowSplat{};
    std::snprintf(shadow->base, sizeof shadow->base, "%s", baseTexture ? baseTexture : "");
    std::snprintf(shadow->texture, sizeof shadow->texture, "%s", texture ? texture : "");
    shadow->node = splatCreateNode(shadow->base, &shadow->uid, shadow->texture, false);
    shadow->tree = gfxTreeCharacterGeneration();
    return shadow;
}

// The generation is compared before the node is touched, because a node of an earlier tree may no
// longer be readable. The id then tells a reused node from the shadow's own.
GfxNode* splatShadowNode(const EntShadowSplat* shadow) {
    if (!shadow || !shadow->node || shadow->tree != gfxTreeCharacterGeneration()) return nullptr;
    return shadow->node->id == shadow->uid ? shadow->node : nullptr;
}

// A lost node is replaced by an empty one, which forces a rebuild. Otherwise, without rebuild, the
// old mesh stays and only its coordinates and colours are refreshed. centre is the top of the box.
void splatShadowUpdate(EntShadowSplat* shadow, const Vec3 centre, const Vec3 size, float alpha, float quality,
                       bool rebuild) {
    if (!shadow) return;
    if (!splatShadowNode(shadow)) {
        shadow->node = splatCreateNode(shadow->base, &shadow->uid, shadow->texture, false);
        shadow->tree = gfxTreeCharacterGeneration();
        rebuild = true;
    }
    SplatParams p{};
    copyVec3(p.pos, centre);
    setVec3(p.dir, 0, -1, 0);
    p.halfX = size[0];
    p.halfY = size[1];
    p.halfZ = size[2];
    p.collDetail = quality;
    p.alpha = uint8_t(std::clamp(alpha, 0.0f, 255.0f));
    identityMat4(p.mat);
    copyVec3(p.mat[3], centre);
    p.falloff = kSplatFalloffShadow;
    p.node = shadow->node;
    if (rebuild) splatUpdate(&p);
    // The scales are the box's full widths, so the texture runs from 0 to 1 across it.
    splatUpdateTexCoords(&p, 2 * p.halfX, 2 * p.halfZ);
}

// A stale handle deletes just its own record, as the node may by now belong to something else.
void splatShadowFree(EntShadowSplat* shadow) {
    if (!shadow) return;
    if (GfxNode* node = splatShadowNode(shadow)) gfxTreeDelete(node);
    delete shadow;
}
