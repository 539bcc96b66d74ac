/*
 * Walks trees of GfxNodes, multiplying each local matrix by its parent's, and turns what is found
 * into render work. The visible walk feeds the render tree through the shared add-parameters,
 * while the caster walk fills the opaque and alpha lists that the shadow-map pass later packs into
 * one render command. Both walks also write the per-owner bone tables, so skinned nodes can be
 * drawn only after a walk has passed over their skeleton. The sky walk is separate and draws its
 * models directly. Matrices and entity lights come from pools that rendertreeResetPools empties
 * together.
 */
#include "renderer/treewalk.h"

#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "core/mempool.h"
#include "core/standin.h"
#include "core/stuffbuff.h"
#include "renderer/blendsel.h"
#include "renderer/clothdraw.h"
#include "renderer/modelcache.h"
#include "renderer/modelsetup.h"
#include "renderer/rendertree.h"
#include "renderer/rtreeview.h"
#include "renderer/stencilshadow.h"
#include "renderer/texbind.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcasters.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtvbo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

// All hooks are empty here. Because g_entity points at this table whenever no services are set, it
// is never null and callers need to test only the single hook they use.
const RenderTreeEntityServices kNeutral{};
const RenderTreeEntityServices* g_entity = &kNeutral;

float g_matrices[kTreeMatrixPool][12];
int g_matricesUsed = 0;
MemoryPool* g_lightPool = nullptr;
int g_lights = 0;

struct BoneTable {
    float m[kTreeBoneCount][12];
};
// The map is allocated once and never destroyed, so it stays usable during static destruction.
// Each table sits behind its own pointer, so a table's address survives a rehash when new owners
// are added.
std::unordered_map<uint32_t, std::unique_ptr<BoneTable>>& boneTables() {
    static auto* t = new std::unordered_map<uint32_t, std::unique_ptr<BoneTable>>;
    return *t;
}

// Owner 0 means the node belongs to no entity and always passes; without the hook every entity
// passes too.
bool entityDrawable(uint32_t owner) { return !owner || !VTR_HOOK_INSTALLED(*g_entity, drawable) || g_entity->drawable(owner); }

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool modelReady(const Model* m) { return m && (m->loadState & kGeoStateLoaded); }

// Plane normals point inwards: a sphere is rejected once its centre lies more than r behind a
// plane. With d = 0 and r = 5, a signed distance of -4 stays and -6 goes. A sphere near a corner
// can pass although it is outside, which costs a draw but never loses a visible node.
bool sphereInFrustum(const float c[3], float r) {
    const RdrTreeView& v = rdrTreeView();
    for (int i = 0; i < v.frustumCount; ++i)
        if (dot3(v.frustum[i].n, c) - v.frustum[i].d < -r) return false;
    return true;
}

// Skinned, cloth and stencil-shadow nodes are drawn from the node after the walk.
bool isNodeDraw(const GfxNode* n) {
    // A cloth object is enough by itself, whereas skinning needs both the model's boned flag and
    // the node's skinning flag.
    return (n->model && (n->model->flags & kModelFlagBoned) && (n->flags & kNodeSkinning)) || n->clothObject;
}

}  // namespace

// Keeps the pointer, not a copy, so the table must live as long as it is set. Null goes back to
// the empty hooks.
void rendertreeSetEntityServices(const RenderTreeEntityServices* s) { g_entity = s ? s : &kNeutral; }

namespace {
const RenderTreeSplatServices kNoSplats{};
const RenderTreeSplatServices* g_splats = &kNoSplats;
}  // namespace

void rendertreeSetSplatServices(const RenderTreeSplatServices* s) { g_splats = s ? s : &kNoSplats; }
const RenderTreeSplatServices* rendertreeSplatServices() { return g_splats; }
const RenderTreeEntityServices* rendertreeEntityServices() { return g_entity; }

// Everything handed out before this call may be handed out again afterwards, so no matrix or
// EntLight pointer may be kept across it. The light pool is created on first use.
void rendertreeResetPools() {
    g_matricesUsed = 0;
    if (!g_lightPool) {
        g_lightPool = createMemoryPool("EntLight", "renderer/rendertree", __LINE__);
        initMemoryPool(g_lightPool, sizeof(EntLight), 32);
    }
    mpFreeAll(g_lightPool);
    g_lights = 0;
}

// Returns null once the pool is used up. Single matrices cannot be given back; only the reset
// frees them.
float* rendertreeAllocMatrix() {
    if (g_matricesUsed >= kTreeMatrixPool) return nullptr;
    return g_matrices[g_matricesUsed++];
}

int rendertreeMatrixPoolUsed() { return g_matricesUsed; }

EntLight* entLightAlloc() {
    if (!g_lightPool) rendertreeResetPools();
    auto* l = static_cast<EntLight*>(mpAlloc(g_lightPool));
    if (l) {
        // Pool memory is reused, so the light is zeroed to keep an earlier entity's values out of
        // fields the caller leaves alone.
        std::memset(static_cast<void*>(l), 0, sizeof *l);
        ++g_lights;
    }
    return l;
}

int entLightPoolCount() { return g_lights; }

// Gives the longest transformed diagonal of the cube from -1 to 1. Four sign patterns do, since
// the other four are their negatives with the same length. That cube contains the unit sphere, so
// the result is never below the matrix's largest stretch, even with shear or uneven scale.
// Identity gives sqrt(3), about 1.73, so a radius of 10 is tested as about 17.3.
float mat3x4MaxDiagonal(const float m[12]) {
    float best = 0;
    for (int s = 0; s < 4; ++s) {
        const float s1 = (s & 1) ? -1.0f : 1.0f, s2 = (s & 2) ? -1.0f : 1.0f;
        float v[3];
        for (int k = 0; k < 3; ++k) v[k] = m[k] + s2 * m[3 + k] + s1 * m[6 + k];
        best = std::max(best, std::sqrt(dot3(v, v)));
    }
    return best;
}

// Null until a walk has stored at least one bone for this owner. Bones no walk has reached are
// still zero in the table.
const float (*rendertreeBoneTable(uint32_t owner))[12] {
    auto it = boneTables().find(owner);
    return it == boneTables().end() ? nullptr : it->second->m;
}

namespace {

// Stores the bone so that it takes vertices in the model's rest position: the base position is
// rotated by the bone and subtracted from the translation. With no rotation, a base of (0,5,0) and
// a bone at (0,7,0), the stored translation is (0,2,0), and a vertex at (0,6,0) lands at (0,8,0).
// A bone that is not visited again keeps the matrix of an earlier walk.
void storeBone(GfxNode* n, const float world[12]) {
    auto& slot = boneTables()[n->owner];
    if (!slot) slot = std::make_unique<BoneTable>();
    float* out = slot->m[n->boneId];
    std::memcpy(out, world, 12 * sizeof(float));
    const float neg[3] = {-n->basePos[0], -n->basePos[1], -n->basePos[2]};
    for (int k = 0; k < 3; ++k) out[9 + k] += neg[0] * world[k] + neg[1] * world[3 + k] + neg[2] * world[6 + k];
}

// A bone node of an entity keeps its bone transform and takes the entity's alpha.
void visitBone(GfxNode* n, const float* local, const float parent[12]) {
    // The id indexes the fixed-size table in storeBone, so it has to be checked before anything is
    // written.
    if (!n->owner || !boneIdValid(n->boneId)) return;
    float bone[12];
    mat4x3Mul(local, parent, bone);
    storeBone(n, bone);
    if (VTR_HOOK_INSTALLED(*g_entity, alpha)) {
        const int a = g_entity->alpha(n->owner);
        // A negative answer leaves the node's own alpha in place; larger values are capped at 255
        // so they cannot wrap in the byte.
        if (a >= 0) n->alpha = uint8_t(std::min(a, 255));
    }
}

// The node's local matrix (scaled by its linked node where asked), its bone transform kept; null
// when the node and everything below it is not drawn.
const float* nodeLocal(GfxNode* n, const float parent[12], Mat4 scaled) {
    // This test comes before the bone is stored, so a hidden subtree leaves its bones in the table
    // unchanged.
    if ((n->flags & kGfxNodeHidden) || !entityDrawable(n->owner)) return nullptr;
    const float* local = &n->mat[0][0];
    if (n->flags & kGfxNodeParentGeoScale) {
        gfxTreeDrawnLocalMat(n, scaled);
        // The returned pointer may refer to the caller's scaled buffer, which therefore has to
        // outlive its use.
        local = &scaled[0][0];
    }
    // Runs for nodes without a model or children as well, because a pure bone still moves the
    // skin. It may also change n->alpha, so callers must test alpha after this.
    visitBone(n, local, parent);
    return local;
}

// The screen-size fade; false when the node is dropped. alpha gets the faded value.
bool fadeBySize(const GfxNode* n, const float world[12], uint8_t* alpha) {
    const RdrTreeView& v = rdrTreeView();
    if (!v.current) return true;
    // The third translation component serves as depth, so world must be relative to the view.
    // Depth 0 would divide by zero and counts as huge instead, which keeps the node.
    const float depth = std::fabs(world[11]);
    const float size = depth > 0 ? n->model->radius / depth * float(std::max(v.width, v.height)) : 3.4e38f;
    const float F = v.fadeOutSize, N = v.fullSize;
    if (size > N) return true;
    // Between the two sizes alpha falls linearly. Radius 2 at depth 100 in a 1920 by 1080 view
    // gives size 38.4; with F = 20 and N = 60 an alpha of 200 becomes 92. If N is not above F
    // there is no fade, just a cut at N.
    if (size > F && N > F) {
        const float scaled = float(*alpha) * (size - F) / (N - F);
        *alpha = uint8_t(std::clamp(scaled, 0.0f, 255.0f));
        return *alpha >= kNodeMinAlpha;
    }
    return false;
}

void addPlainNode(GfxNode* n, const float world[12], uint8_t alpha) {
    // The parameters are one shared block, so they are cleared first; otherwise light, tints or
    // flags from the previous add would carry over.
    RenderTreeAddParams& p = rdrAddParams();
    rendertreeClearAddParams();
    p.node = n;
    p.model = n->model;
    p.matrix = world;
    p.position = world + 9;
    p.alpha = alpha;
    p.alpha2 = n->spareByte;
    p.colors = nullptr;
    p.brightness = 1.0f;
    p.trick = gfxNodeHasOwnTrick(n) ? n->trickNode : nullptr;
    p.binds = nullptr;
    if (isNodeDraw(n)) rendertreeAddNodeModel();
    else rendertreeAddModel();
}

}  // namespace

// Siblings are walked by the loop and children by recursion. A node that is itself not drawn,
// through low alpha, an unloaded model or a failed frustum test, still passes its matrix on; only
// a null from nodeLocal cuts off the subtree.
void gfxTreeAddVisibleNodes(GfxNode* first, const float parent[12]) {
    for (GfxNode* n = first; n; n = n->next) {
        ++rendertreeStats().gfxNodeCalls;
        Mat4 scaledLocal;
        const float* local = nodeLocal(n, parent, scaledLocal);
        if (!local) continue;
        // Splats count only on nodes without a model, and must be added before the next test,
        // which skips nodes having neither model nor child.
        if (n->splat && !n->model && !(n->flags & kNodeNoDraw) && n->alpha > 0) rendertreeAddSplatNode(n);
        if (!n->model && !n->child) continue;
        float stackMatrix[12];
        float* world = stackMatrix;
        // The stack matrix is gone after this iteration. A cloth node takes one from the pool
        // instead, which stays valid until the pools are reset.
        if (n->model && n->clothObject) {
            world = rendertreeAllocMatrix();
            if (!world) {
                // The pool bounds the view: further pooled nodes of this view are not drawn.
                ++rendertreeStats().matrixPoolDropped;
                world = stackMatrix;
                mat4x3Mul(local, parent, world);
                gfxTreeAddVisibleNodes(n->child, world);
                continue;
            }
        }
        mat4x3Mul(local, parent, world);
        const bool candidate = n->model && !(n->flags & kNodeNoDraw) && n->alpha >= kNodeMinAlpha && modelReady(n->model);
        if (candidate) {
            ++rendertreeStats().nodesConsidered;
            // Cloth goes in without the frustum test or the size fade.
            if (n->clothObject) {
                addPlainNode(n, world, n->alpha);
            } else {
                bool visible = true;
                if (n->flags & kNodeVisTest) visible = sphereInFrustum(world + 9, n->model->radius * mat3x4MaxDiagonal(world));
                if (visible) {
                    // Entity parts skip the size fade; their alpha comes from the node, which the
                    // entity's hook may have set earlier in this iteration.
                    if (n->owner) {
                        rendertreeAddEntityPart(n, world);
                    } else {
                        uint8_t alpha = n->alpha;
                        if (fadeBySize(n, world, &alpha)) addPlainNode(n, world, alpha);
                    }
                }
            }
        }
        gfxTreeAddVisibleNodes(n->child, world);
    }
}

// Stores bones through nodeLocal just as the visible walk does, so the table holds whichever walk
// ran last. Both need a parent matrix in the same space, or skinned models would be placed wrongly
// in one of the passes.
void gfxTreeAddShadowCasters(GfxNode* first, const float parent[12], int minAlpha,
                             bool (*visible)(const float centre[3], float radius)) {
    for (GfxNode* n = first; n; n = n->next) {
        Mat4 scaledLocal;
        const float* local = nodeLocal(n, parent, scaledLocal);
        if (!local) continue;
        if (!n->model && !n->child) continue;
        float world[12];
        mat4x3Mul(local, parent, world);
        // The callback is tried last, so it sees only loaded, drawable models; a null callback
        // accepts them all.
        if (n->model && !(n->flags & kNodeNoDraw) && n->alpha >= minAlpha && modelReady(n->model) &&
            (!visible || visible(world + 9, n->model->radius * mat3x4MaxDiagonal(world))))
            rendertreeAddShadowNode(n, world);
        gfxTreeAddShadowCasters(n->child, world, minAlpha, visible);
    }
}

void rendertreeAddEntityPart(GfxNode* n, const float world[12]) {
    // No light or tint is worked out for these nodes here; rendertreeDrawNodeModel asks for the
    // stored light when it draws.
    if (isNodeDraw(n)) {
        RenderTreeAddParams& p = rdrAddParams();
        rendertreeClearAddParams();
        p.node = n;
        p.model = n->model;
        p.matrix = world;
        p.position = world + 9;
        p.alpha = n->alpha;
        p.alpha2 = n->spareByte;
        p.flags = kAddEntity;
        rendertreeAddNodeModel();
        return;
    }
    rendertreeAddEntityModel(n, world);
}

void rendertreeAddEntityModel(GfxNode* n, const float world[12]) {
    const NodeLight* stored = (n->owner && VTR_HOOK_INSTALLED(*g_entity, storedLight)) ? g_entity->storedLight(n->owner) : nullptr;
    const uint32_t L = stored ? stored->flags : 0;
    EntLight* light = nullptr;
    BonedNodeDraw relight{};
    relight.node = n;
    relight.light = stored;
    // Picks the light by the stored flags. With none, a lit model gets a light marked only as
    // copied. With scale bits alone, the entity's ambient and diffuse factors are taken over.
    // Otherwise an own direction gets a light with that flag alone, and any remaining combination
    // leaves light null. A failed allocation also leaves it null and the model is still added.
    if (!n->owner || L == 0) {
        if (n->model && (n->model->flags & kModelLit)) {
            light = entLightAlloc();
            if (light) light->flags = kEntLightCopied;
        }
    } else if ((L & ~uint32_t(kEntLightScales)) == 0) {
        light = entLightAlloc();
        if (light) {
            light->ambientScale = stored->ambientFactor;
            light->diffuseScale = stored->diffuseFactor;
            light->flags = uint8_t(L | kEntLightCopied);
        }
    } else if (L & kEntLightOwnDirection) {
        light = entLightAlloc();
        if (light) light->flags = kEntLightOwnDirection;
    }
    // A light marked only as copied skips the computation, so its direction and colours stay at
    // the zeros from entLightAlloc.
    if (light && light->flags != kEntLightCopied) gfxNodeComputeLight(&relight, light->direction, light->ambient, light->diffuse);

    RenderTreeAddParams& p = rdrAddParams();
    rendertreeClearAddParams();
    p.node = n;
    p.model = n->model;
    p.matrix = world;
    p.position = world + 9;
    p.alpha = n->alpha;
    p.alpha2 = n->spareByte;
    // The parameters carry a pointer to this buffer, and the next call overwrites it, so the
    // colours must be used or copied before another entity model is added.
    static uint8_t colors[6];
    std::memcpy(colors, n->rgb1, 3);
    std::memcpy(colors + 3, n->rgb2, 3);
    p.colors = colors;
    if (n->flags & kNodeTwoTint) p.flags |= kAddTwoTints;
    // A first tint of 255, 255, 255 leaves the flag clear; 255, 255, 254 still sets it.
    if ((n->flags & kNodeFirstTint) && !(n->rgb1[0] == 255 && n->rgb1[1] == 255 && n->rgb1[2] == 255))
        p.flags |= kAddFirstTint;
    p.light = light;
    p.brightness = 1.0f;
    p.trick = gfxNodeHasOwnTrick(n) ? n->trickNode : nullptr;
    p.binds = nullptr;
    p.flags |= kAddEntity;
    const RdrTreeView& v = rdrTreeView();
    // All four conditions must hold for the model to receive the shadow map: mode 2 or higher, the
    // main view, maps not suppressed and the camera outdoors.
    if (!(v.shadowMode >= 2 && v.viewType == kViewMain && !v.shadowMapsSuppressed && !v.cameraIndoors))
        p.flags |= kAddNoShadowMap;
    rendertreeAddModel();
}

void rendertreeDrawNodeModel(GfxNode* node, uint32_t key, int sub) {
    if (!node || !node->model) return;
    if (node->clothObject) {
        clothDrawRequest(node, key);
        return;
    }
    BonedNodeDraw d{};
    d.node = node;
    // Without a table there is nothing to skin with and the node is skipped, so a walk must have
    // come first.
    d.bones = rendertreeBoneTable(node->owner);
    if (!d.bones) return;
    if (boneIdValid(node->boneId)) {
        d.baseOffset[0] = node->basePos[0];
        d.baseOffset[1] = node->basePos[1];
        d.baseOffset[2] = node->basePos[2];
    }
    d.light = VTR_HOOK_INSTALLED(*g_entity, storedLight) ? g_entity->storedLight(node->owner) : nullptr;
    // A costume's own textures: its binding and its replacement texture.
    TexOverride own{};
    if (node->flags & kGfxNodeCustomTex) {
        own.bind = static_cast<TexBind*>(const_cast<void*>(node->customTex1));
        own.replacement = static_cast<BasicTexture*>(const_cast<void*>(node->customTex2));
        d.override = &own;
    }
    modelDrawBoned(&d, key, sub);
}

void rendertreeDrawShadowVolumes(const ShadowVolumeEntry* volumes, int count) {
    for (int i = 0; i < count; ++i) {
        ShadowVolumeEntry e = volumes[i];
        stencilShadowQueueVolume(e.model, e.matrix, e.alpha, e.mode);
    }
}

// With only set, the first node and its whole subtree change but its siblings do not. The
// recursion passes false because the children form a sibling list that must be covered in full.
void gfxTreeSetAlpha(GfxNode* n, uint8_t alpha, bool only) {
    for (; n; n = n->next) {
        n->alpha = alpha;
        gfxTreeSetAlpha(n->child, alpha, false);
        if (only) return;
    }
}

void gfxTreeSetAlphaAll(GfxNode* n, uint8_t alpha) { gfxTreeSetAlpha(n, alpha, false); }

// ---- Shadow-map caster lists ----

uint32_t texBindAlphaLayer(TexBind* b, uint32_t blend, bool secondSet, uint8_t* set) {
    if (set) *set = 0;
    if (!b) return 0;
    auto name = [&](int layer) -> uint32_t { return b->layers[layer] ? texBindGLName(b->layers[layer]) : 0; };
    auto alpha = [&](int layer) { return b->layers[layer] && (b->layers[layer]->flags & kTexAlpha); };
    // Only the low 16 bits select the case. The simple cases return their layer without looking at
    // its alpha flag; an empty slot gives 0.
    switch (blend & 0xFFFF) {
    case 0:
    case 5: return name(0);
    case 2:
    case 4:
    case 6:
        if (set && secondSet) *set = 1;
        return name(1);
    // The first layer flagged with alpha wins, tried in the order 3, 1, 8, 6 and then 0. A white
    // texture in layer 4 ends the search before 8. If layer 3 has no alpha and layer 1 has, layer
    // 1 is returned. The texture coordinate set stays 0 here.
    case 8: {
        for (int layer : {3, 1}) if (alpha(layer)) return name(layer);
        if (b->layers[4] == texWhite()) return 0;
        for (int layer : {8, 6}) if (alpha(layer)) return name(layer);
        const uint32_t own = b->blend & 0xFFFF;
        if ((own == 0 || own == 1) && alpha(0)) return name(0);
        return 0;
    }
    default: return 0;
    }
}

void rendertreeAddShadowGeometry() {
    // Taken as a copy, because the shared block is cleared at once so that every early return
    // leaves it clean for the next add.
    RenderTreeAddParams p = rdrAddParams();
    rendertreeClearAddParams();
    Model* m = p.model;
    if (!m || !p.matrix) return;
    if (m->flags & (kObjDontCastShadowMap | kModelAllAlpha | kObjFancyWater)) return;
    TexBind** binds = p.binds ? p.binds : const_cast<TexBind**>(modelGroupBinds(m));
    modelCacheSetupVbo(m, kVboAllowBuffers, binds && binds[0] ? binds[0]->blend : 0);
    // Leaving before the instance is added keeps the list free of instances that no entry refers
    // to.
    if (!m->vbo) return;
    RenderTreeLists* b = rendertreeBuilding();
    // Read before the array grows, so it is the index of the new element.
    const int index = b->instances.count;
    ModelInstance* inst = static_cast<ModelInstance*>(dynArrayAddStructs(
        &b->instances.capacity, reinterpret_cast<void**>(&b->instances.data), int(sizeof(ModelInstance)),
        &b->instances.count, 1));
    {
        // rendertreeFillInstance takes no parameters besides the instance, so the copy is put back
        // into the shared block for the call and the cleared state restored after it.
        RenderTreeAddParams& live = rdrAddParams();
        const RenderTreeAddParams saved = live;
        live = p;
        rendertreeFillInstance(inst);
        live = saved;
    }
    const uint32_t tf = m->trick ? m->trick->flags1 : 0;
    const uint32_t derived = m->trick ? m->trick->flags2 : 0;
    // Without one of these marks the groups with alpha cast no shadow at all; the opaque run is
    // still pushed.
    const bool castsAlpha = (tf & kTrickAlphaCutout) || (derived & kTrickDerivedAlphaRef) || (m->flags & kObjTreeDraw);
    const int groups = m->texCount;
    int first = 0;
    int tris = 0;
    int g = 0;
    // Joins the leading groups without alpha into one run. Triangle counts of 100 and 50, then 30
    // and 20 with alpha, give one opaque entry of 150 from 0 and alpha entries starting at 150 and
    // 180. g carries on into the second loop.
    for (; g < groups; ++g) {
        TexBind* bind = binds ? binds[g] : nullptr;
        if (bind && texBindHasAlpha(bind, bind->blend)) break;
        tris += m->texIdx[g].count;
    }
    auto push = [&](bool alpha, int firstTri, int count, uint32_t texture, uint8_t set) {
        SortEntry* e = static_cast<SortEntry*>(dynArrayAddStructs(
            alpha ? &b->alpha.capacity : &b->opaque.capacity,
            reinterpret_cast<void**>(alpha ? &b->alpha.data : &b->opaque.data), int(sizeof(SortEntry)),
            alpha ? &b->alpha.count : &b->opaque.count, 1));
        std::memcpy(e->matrix, p.matrix, sizeof e->matrix);
        // Holds an index rather than a pointer, since the instance array may move when it grows.
        // kEntryInstance tells readers which of the two meanings owner has.
        e->owner = uintptr_t(index);
        e->model = m;
        e->alpha = p.alpha;
        e->flags = uint8_t(kEntryInstance | (alpha ? 0 : kEntryOpaque));
        e->firstTri = uint16_t(std::min(firstTri, 0xFFFF));
        // Capped so that the 16-bit field cannot wrap: 70000 triangles are stored as 65535, not
        // 4464.
        e->triCount = uint16_t(std::min(count, 0xFFFF));
        e->glTexture = texture;
        e->texcoordSet = set;
    };
    if (tris > 0) push(false, first, tris, 0, 0);
    first = tris;
    if (!castsAlpha) return;
    for (; g < groups; ++g) {
        TexBind* bind = binds ? binds[g] : nullptr;
        const int count = m->texIdx[g].count;
        if (bind && texBindHasAlpha(bind, bind->blend)) {
            uint8_t set = 0;
            const uint32_t tex = texBindAlphaLayer(bind, bind->blend, m->vbo->texCoords1 != nullptr, &set);
            push(true, first, count, tex, set);
        }
        first += count;
    }
}

void rendertreeAddShadowNodeModel() {
    RenderTreeAddParams p = rdrAddParams();
    rendertreeClearAddParams();
    GfxNode* n = p.node;
    if (!n || !n->model || !p.matrix) return;
    RenderTreeLists* b = rendertreeBuilding();
    SortEntry* e = static_cast<SortEntry*>(dynArrayAddStructs(&b->opaque.capacity,
                                                              reinterpret_cast<void**>(&b->opaque.data),
                                                              int(sizeof(SortEntry)), &b->opaque.count, 1));
    // The matrix is copied into the entry, so the walk's stack matrix may go away. The node is
    // kept by pointer and must still exist when the list is drawn.
    std::memcpy(e->matrix, p.matrix, sizeof e->matrix);
    e->owner = reinterpret_cast<uintptr_t>(n);
    e->model = n->model;
    e->subObject = -1;
    e->alpha = p.alpha;
    e->flags = kEntryOpaque | ((p.flags & kAddEntity) ? kEntryEntity : 0);
}

void rendertreeAddShadowNode(GfxNode* n, const float world[12]) {
    if (!n || !n->model || (n->flags & kNodeNoDraw)) return;
    if (n->model->flags & (kModelAllAlpha | kObjDontCastShadowMap)) return;
    RenderTreeAddParams& p = rdrAddParams();
    rendertreeClearAddParams();
    p.node = n;
    p.model = n->model;
    p.matrix = world;
    p.position = world + 9;
    p.alpha = n->alpha;
    p.flags = n->owner ? kAddEntity : 0;
    // Any model with bone data goes in as a node, even without the skinning flag, because the
    // caster pass then poses it from its owner's bone table.
    if (n->model->boneInfo || isNodeDraw(n)) rendertreeAddShadowNodeModel();
    else rendertreeAddShadowGeometry();
}

// Works in two passes: the first counts what will be sent, the second writes it into a block of
// exactly that size. Both must accept the same entries, or the writes run past the payload.
// Returns false, with nothing sent, when the queue gives no room.
bool drawSortedModels_shadowmap_new(const float shadowView[12]) {
    RenderTreeLists* d = rendertreeDrawing();
    const float* camera = rdrTreeView().camera;
    float toShadow[12];
    // Entry matrices apply first, then the camera matrix, then shadowView. They must therefore be
    // in the space that the camera matrix converts from.
    mat4x3Mul(camera, shadowView, toShadow);
    std::size_t opaque = 0, alpha = 0, skinned = 0, bones = 0;
    int boneList[kRtMaxBonesVertexProgram];
    auto isInstance = [](const SortEntry& e) { return (e.flags & kEntryInstance) != 0; };
    auto nodeOf = [](const SortEntry& e) { return reinterpret_cast<GfxNode*>(e.owner); };
    // An entry that reads the second texture coordinate set is dropped when the buffer has none.
    auto alphaUsable = [&](const SortEntry& e) {
        return isInstance(e) && e.model && e.model->vbo && (e.texcoordSet != 1 || e.model->vbo->texCoords1);
    };
    auto skinUsable = [&](const SortEntry& e) {
        return !isInstance(e) && e.model && e.model->boneInfo && e.model->vbo && rendertreeBoneTable(nodeOf(e)->owner);
    };
    for (int i = 0; i < d->opaque.count; ++i) {
        const SortEntry& e = d->opaque.data[i];
        // The same condition is written out again in the opaque fill loop; change both together.
        if (isInstance(e) && e.model && e.model->vbo) ++opaque;
        else if (skinUsable(e)) {
            ++skinned;
            bones += std::size_t(modelBoneList(e.model, boneList));
        }
    }
    for (int i = 0; i < d->alpha.count; ++i)
        if (alphaUsable(d->alpha.data[i])) ++alpha;
    const std::size_t size = rtCasterPayloadSize(opaque, alpha, skinned, bones);
    auto* base = static_cast<unsigned char*>(rdrQueueAlloc(RDRCMD_SHADOW_DRAW_CASTERS, size));
    if (!base) return false;
    std::memset(base, 0, size);
    auto* h = reinterpret_cast<RtCasterHeader*>(base);
    h->opaqueCount = uint32_t(opaque);
    h->alphaCount = uint32_t(alpha);
    h->skinnedCount = uint32_t(skinned);
    // The payload follows in a fixed order: header, opaque records, alpha records, then each
    // skinned record directly followed by its bones. The counts in the header are what tells a
    // reader where each part ends.
    unsigned char* at = base + sizeof(RtCasterHeader);
    for (int i = 0; i < d->opaque.count; ++i) {
        const SortEntry& e = d->opaque.data[i];
        if (!(isInstance(e) && e.model && e.model->vbo)) continue;
        auto* r = reinterpret_cast<RtCasterOpaque*>(at);
        r->vbo = e.model->vbo;
        // No first triangle is sent, because an opaque run starts at triangle 0 of its model.
        r->triCount = e.triCount;
        r->alphaWord = e.alpha;
        mat4x3Mul(e.matrix, toShadow, r->matrix);
        at += sizeof *r;
    }
    for (int i = 0; i < d->alpha.count; ++i) {
        const SortEntry& e = d->alpha.data[i];
        if (!alphaUsable(e)) continue;
        auto* r = reinterpret_cast<RtCasterAlpha*>(at);
        r->vbo = e.model->vbo;
        r->texture = int32_t(e.glTexture);
        r->texcoordSet = e.texcoordSet;
        r->alpha = e.alpha;
        r->firstTri = e.firstTri;
        r->triCount = e.triCount;
        mat4x3Mul(e.matrix, toShadow, r->matrix);
        at += sizeof *r;
    }
    for (int i = 0; i < d->opaque.count; ++i) {
        const SortEntry& e = d->opaque.data[i];
        if (!skinUsable(e)) continue;
        auto* r = reinterpret_cast<RtCasterSkinned*>(at);
        const int n = modelBoneList(e.model, boneList);
        r->vbo = e.model->vbo;
        r->boneCount = n;
        at += sizeof *r;
        const float (*table)[12] = rendertreeBoneTable(nodeOf(e)->owner);
        for (int k = 0; k < n; ++k) {
            float m[12];
            // An invalid id falls back to bone 0, so the table is never read out of range and the
            // number of matrices still matches boneCount.
            const int bone = boneIdValid(boneList[k]) ? boneList[k] : 0;
            mat4x3Mul(table[bone], toShadow, m);
            std::memcpy(at, m, kRtCasterBoneBytes);
            at += kRtCasterBoneBytes;
        }
    }
    rdrQueueSend();
    return true;
}

// Uses the plain local matrix and tests only alpha, load state and the no-draw flag. The hidden
// flag, entity hooks, bones and frustum play no part, and children are walked even when their
// parent is not drawn.
void gfxTreeDrawNodeSky(GfxNode* first, const float parent[12]) {
    for (GfxNode* n = first; n; n = n->next) {
        float world[12];
        mat4x3Mul(&n->mat[0][0], parent, world);
        Model* m = n->model;
        if (m && n->alpha >= kNodeMinAlpha && modelReady(m) && !(n->flags & kNodeNoDraw)) {
            ModelInstance inst{};
            std::memcpy(inst.matrix, world, sizeof inst.matrix);
            std::memcpy(inst.viewPos, world + 9, sizeof inst.viewPos);
            inst.model = m;
            inst.alpha = n->alpha;
            inst.byte2 = n->spareByte;
            inst.brightness = 1.0f;
            inst.binds = const_cast<TexBind**>(modelGroupBinds(m));
            inst.drawParam = uint32_t(-1);
            if (gfxNodeHasOwnTrick(n)) {
                inst.trick = n->trickNode;
                inst.flags |= kInstOwnTrick;
            }
            const int groups = m->render ? m->render->count : 0;
            // Draws group by group with each bind's blend, using 0 where a group has no bind. A
            // model without render data has no groups and draws nothing.
            for (int g = 0; g < groups; ++g) modelDrawInstance(&inst, inst.binds && inst.binds[g] ? inst.binds[g]->blend : 0, g);
        }
        gfxTreeDrawNodeSky(n->child, world);
    }
}
