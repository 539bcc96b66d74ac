/*
 * Collects the models of a view into sorted draw lists and then draws them in passes. Callers fill
 * the shared add parameters and call an add function, which consumes them and appends entries to
 * the opaque or alpha list of the building set. rendertreeDrawView swaps the building and drawing
 * sets, sorts, and runs the opaque, underwater, alpha and shadow-volume passes over the drawing
 * set. Entries come from a GfxNode or from a ModelInstance stored in the same set. The building
 * set has to be reset before the next view is collected, since a swap does not empty it.
 */
#include "renderer/rendertree.h"

#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "core/standin.h"
#include "core/stuffbuff.h"
#include "renderer/blendsel.h"
#include "renderer/modelcache.h"
#include "renderer/modelsetup.h"
#include "renderer/rdrrequests.h"
#include "renderer/reflectionviews.h"
#include "renderer/rtreeview.h"
#include "renderer/stencilshadow.h"
#include "renderer/texbind.h"
#include "renderer/treewalk.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtqueue.h"
#include "system/error.h"
#include "system/sort.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

RenderTreeLists g_sets[2];
RenderTreeLists* g_building = nullptr;
RenderTreeLists* g_drawing = nullptr;
RenderTreeAddParams g_params{};
RenderTreeStats g_stats{};
// Instances point straight into this pool, so their planes hold only until rendertreeResetBuilding
// starts handing out the same slots again.
float g_planes[kReflectionPlanePool][4];
int g_planesUsed = 0;
// Mirrors whether clip planes were last queued as on, so that setClipping can leave out switches
// that change nothing.
bool g_clipping = false;

// Adds one element and returns it. The array may move as it grows, so the pointer is good only
// until the next add to the same list; sort entries therefore name an instance by its index.
template <typename T>
T* grow(TreeArray<T>& a) {
    return static_cast<T*>(
        dynArrayAddStructs(&a.capacity, reinterpret_cast<void**>(&a.data), int(sizeof(T)), &a.count, 1));
}

template <typename T>
void release(TreeArray<T>& a) {
    std::free(a.data);
    a = TreeArray<T>{};
}

void ensureSets() {
    if (!g_building) {
        g_building = &g_sets[0];
        g_drawing = &g_sets[1];
    }
}

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

const TrickNode* modelTrick(const Model* m) { return m ? m->trick : nullptr; }
uint32_t trickFlags(const TrickNode* t) { return t ? t->flags1 : 0; }

// "ForceAlphaSort" (unless water) sorts by depth, "TreeDraw" and "ForceOpaque" never do, else
// any blending binding does.
bool needsAlphaSort(uint32_t flags, TexBind* const* binds, int n) {
    // Tested first, so a model that carries both kObjForceAlphaSort and kObjForceOpaque is still
    // sorted by depth.
    if ((flags & kObjForceAlphaSort) && !(flags & kObjFancyWater)) return true;
    if (flags & (kObjTreeDraw | kObjForceOpaque)) return false;
    for (int i = 0; binds && i < n; ++i)
        if (texBindNeedsBlend(binds[i])) return true;
    return false;
}

// A model counts at least one binding even when it lists no textures, so the add functions produce
// an entry for it.
int bindCount(const Model* m) {
    if (!m) return 0;
    if (m->render && m->render->count > 0) return m->render->count;
    return m->texCount > 0 ? m->texCount : 1;
}

// Step 1 of both adds: reflection views leave out what is too small to see.
bool tooSmallForReflection(const Model* m, const float* position) {
    const RdrTreeView& v = rdrTreeView();
    if (v.viewType != kViewReflection || !position) return false;
    // The view looks along negative z, so the distance in front of the camera is -z. A model of
    // radius 2 at z = -100 has a ratio of 0.02 and is dropped under a threshold of 0.05. Anything
    // level with or behind the camera's origin is kept, as the ratio has no meaning there.
    const float dist = -position[2];
    if (!(dist > 0)) return false;
    return m->radius / dist < v.reflectionSizeThreshold;
}

// The model matrix leads to view space and v.camera from there to world space, so the product
// gives world heights. The main view alone lowers the point; other views would mix in models seen
// from elsewhere.
void lowerLowestPoint(const Model* m, const float* matrix) {
    RdrTreeView& v = rdrTreeView();
    if (v.viewType != kViewMain || !matrix) return;
    float toWorld[12];
    mat4x3Mul(matrix, v.camera, toWorld);
    // The lowest world y of the box's corners: each axis contributes its smaller end.
    float y = toWorld[10];
    for (int k = 0; k < 3; ++k) {
        // Element 3k+1 is how far the box's axis k moves a point in world y. With min -1, max 2
        // and a factor of -0.5 the ends give 0.5 and -1, so -1 is added.
        const float a = m->min[k] * toWorld[3 * k + 1], b = m->max[k] * toWorld[3 * k + 1];
        y += a < b ? a : b;
    }
    if (y < v.lowestPoint) v.lowestPoint = y;
}

// The alpha sort runs from the smallest key up, and view z grows more negative with distance, so a
// smaller key is drawn earlier. Taking off twice the radius pushes a model back: z = -50 with
// radius 5 becomes -60 and is drawn before an entry at -55. Entries that are no alpha candidates
// keep their plain z.
float depthKey(const Model* m, const float* position, bool candidate, uint32_t addFlags) {
    float depth = position ? position[2] : 0;
    if (!candidate || (addFlags & kAddPlainDepth)) return depth;
    const TrickNode* t = modelTrick(m);
    if (t) {
        if (t->info) depth += t->info->sortBias;
        const bool parentFade = t->info && (t->info->groupFlags & kGroupParentFade);
        if (!(t->flags1 & kTrickSimpleAlphaSort) && !parentFade) depth -= 2 * m->radius;
    } else {
        depth -= 2 * m->radius;
    }
    return depth;
}

void fogTint(uint8_t out[4]) {
    const RdrTreeView& v = rdrTreeView();
    for (int k = 0; k < 3; ++k) {
        const float c = v.fogColor[k] * 255;
        // Clamped before the cast, because converting a float outside the byte's range is
        // undefined. A component of 0.5 gives 127, and 1.2 gives 306, held at 255.
        out[k] = uint8_t(c < 0 ? 0 : c > 255 ? 255 : c);
    }
    out[3] = 255;
}

// One entry into the building set's opaque or alpha list, counted in the statistics.
void addEntry(bool alpha, const float* matrix, uintptr_t owner, float depth, Model* model, TexBind* bind, uint32_t key,
              int sub, uint8_t alphaByte, uint8_t flags) {
    RenderTreeLists* b = rendertreeBuilding();
    SortEntry* e = alpha ? grow(b->alpha) : grow(b->opaque);
    if (alpha) ++g_stats.alphaAdded;
    else ++g_stats.opaqueAdded;
    if (matrix) std::memcpy(e->matrix, matrix, sizeof e->matrix);
    // Holds an index into the instance list when flags has kEntryInstance, and otherwise a GfxNode
    // pointer. A wrong flag would make the draw pass treat an index as an address.
    e->owner = owner;
    e->depth = depth;
    e->model = model;
    e->texBind = bind;
    e->renderKey = key;
    e->subObject = int16_t(sub);
    e->alpha = alphaByte;
    e->flags = flags;
}

}  // namespace

RenderTreeAddParams& rdrAddParams() { return g_params; }

void rendertreeClearAddParams() {
    // Copied from a cleared block: every model the walk hands on clears it, and a fill of the
    // block compiles to a string store that costs more than the copy (not const, so that the
    // copy is not folded back into the fill).
    static RenderTreeAddParams cleared = [] {
        RenderTreeAddParams p{};
        p.drawIndex = -1;
        return p;
    }();
    g_params = cleared;
}

RenderTreeStats& rendertreeStats() { return g_stats; }

RenderTreeLists* rendertreeBuilding() {
    ensureSets();
    return g_building;
}

RenderTreeLists* rendertreeDrawing() {
    ensureSets();
    return g_drawing;
}

// Only the counts are cleared; the arrays keep their memory for the next view. The plane pool is
// handed out from the start again as well.
void rendertreeResetBuilding() {
    RenderTreeLists* b = rendertreeBuilding();
    b->opaque.count = b->alpha.count = b->instances.count = b->shadowVolumes.count = b->splats.count = 0;
    b->extraEntries = 0;
    g_planesUsed = 0;
}

// The set that becomes the building one still holds its old opaque and alpha entries until it is
// reset.
void rendertreeSwapLists() {
    ensureSets();
    RenderTreeLists* t = g_building;
    g_building = g_drawing;
    g_drawing = t;
}

// Looks in the drawing set, so an index stored while building can be resolved only after the swap.
// An index out of range gives null.
ModelInstance* rendertreeInstance(int i) {
    RenderTreeLists* d = rendertreeDrawing();
    return i >= 0 && i < d->instances.count ? &d->instances.data[i] : nullptr;
}

// The set pointers go back to null, and ensureSets assigns them again on the next use, so the tree
// can be filled anew afterwards.
void rendertreeFreeAll() {
    for (RenderTreeLists& s : g_sets) {
        release(s.opaque);
        release(s.alpha);
        release(s.instances);
        release(s.shadowVolumes);
        release(s.splats);
        s.extraEntries = 0;
    }
    g_building = g_drawing = nullptr;
    g_planesUsed = 0;
    g_clipping = false;
    g_stats = RenderTreeStats{};
    rendertreeClearAddParams();
}

// Reads the shared g_params rather than taking a parameter block, so a caller holding its own copy
// must put that in place first, as rendertreeAddModel does. The instance is zeroed beforehand, and
// fields with no parameter stay zero.
void rendertreeFillInstance(ModelInstance* inst) {
    const RenderTreeAddParams& p = g_params;
    std::memset(static_cast<void*>(inst), 0, sizeof *inst);
    if (p.matrix) std::memcpy(inst->matrix, p.matrix, sizeof inst->matrix);
    if (p.position) std::memcpy(inst->viewPos, p.position, sizeof inst->viewPos);
    inst->model = p.model;
    inst->light = p.light;
    inst->brightness = p.brightness;
    inst->binds = p.binds;
    inst->vertexColors = p.vertexColors;
    inst->alpha = p.alpha;
    inst->byte2 = p.alpha2;
    inst->drawParam = uint32_t(p.drawIndex);
    // The colour block packs two RGB triples in six bytes. The tints have a fourth byte, which is
    // not in the block and is set to 255.
    if (p.colors && (p.flags & kAddTwoTints)) {
        std::memcpy(inst->tint1, p.colors, 3);
        std::memcpy(inst->tint2, p.colors + 3, 3);
        inst->tint1[3] = inst->tint2[3] = 255;
        inst->flags |= kInstTint;
    } else if (p.colors && (p.flags & kAddFirstTint)) {
        std::memcpy(inst->tint1, p.colors, 3);
        std::memcpy(inst->tint2, p.colors + 3, 3);
        inst->tint1[3] = inst->tint2[3] = 255;
        inst->flags |= kInstTint;
        // A pure white second colour marks the instance as having default colours. This applies to
        // the first-tint case alone.
        if (p.colors[3] == 255 && p.colors[4] == 255 && p.colors[5] == 255) inst->flags |= kInstDefaultColors;
    }
    if (p.trick) {
        inst->trick = p.trick;
        inst->flags |= kInstOwnTrick;
    }
    if (p.flags & kAddFallbackMaterial) inst->flags |= kInstUseCopy;
    if (p.flags & kAddSkippable) inst->flags |= kInstSkippable;
    if (p.flags & kAddEntity) inst->flags |= kInstStaticReflection;
    if (p.flags & kAddNoShadowMap) inst->flags |= kInstNoShadowMap;
}

int rendertreeReflectionPlanesUsed() { return g_planesUsed; }

// Finds the model's visible quads, stores their world-space planes in the pool and links them to
// the instance. The best quad also competes to become the view's reflection plane. The model and
// matrix in p must not be null.
void rendertreeAddReflectionQuads(ModelInstance* inst, const RenderTreeAddParams* p) {
    const RdrTreeView& v = rdrTreeView();
    const RdrTreeOptions& o = rdrTreeOptions();
    Model* m = p->model;
    float fade = 1;
    if (v.gameMode == 1) {
        if (!o.staticCubemapTerrain && m->radius > 0) {
            const float* pos = p->position;
            const float dist = pos ? std::sqrt(dot3(pos, pos)) / m->radius : 0;
            const float span = o.cubemapAttenuationEnd - o.cubemapAttenuationStart;
            // Distance is measured in model radii. With a start of 10 and an end of 30, a model of
            // radius 5 at distance 100 lies at 20 radii, so t is 0.5. Equal start and end would
            // divide by zero and are treated as a hard step.
            float t = span != 0 ? (dist - o.cubemapAttenuationStart) / span : (dist > o.cubemapAttenuationStart ? 1 : 0);
            t = t < 0 ? 0 : t > 1 ? 1 : t;
            fade = 1 - t;
        }
        if (!v.cameraIndoors) fade *= 1 - o.buildingReflectionNightReduction * v.nightAmount / 255;
    }
    // Just the question whether any fade is left matters here; the amount is not stored. Written
    // as a negated test so that a NaN also leaves.
    if (!(fade > 0)) return;
    float toWorld[12];
    mat4x3Mul(p->matrix, v.camera, toWorld);
    int visible[kMaxReflectionQuadsPerModel];
    int count = 0;
    float best = -3.4e38f;
    int bestQuad = -1;
    for (int q = 0; q < p->reflectionQuadCount; ++q) {
        // A quad is twelve floats: four corners of three coordinates in model space.
        const float* c = p->reflectionQuads + q * 12;
        float vq[4][3];
        for (int k = 0; k < 4; ++k) mat4x3Transform(p->matrix, c + 3 * k, vq[k]);
        const float w = quadScreenWeight(vq[0], vq[1], vq[2], vq[3], false);
        if (!(w >= 1e-8f)) continue;
        // One visible quad too many drops them all: the function leaves before the instance is
        // linked, so it keeps no planes.
        if (count == kMaxReflectionQuadsPerModel) {
            ErrorFilenamef(m->fileName, "Too many visible reflection quads in model: %s. Maximum is %d.",
                           m->name ? m->name : "", kMaxReflectionQuadsPerModel);
            return;
        }
        visible[count++] = q;
        if (w > best) {
            best = w;
            bestQuad = q;
        }
    }
    // The pool is also all or nothing. When the model's planes do not fit, none are taken and no
    // plane is offered.
    if (!count || g_planesUsed + count > kReflectionPlanePool) return;
    float (*planes)[4] = &g_planes[g_planesUsed];
    for (int i = 0; i < count; ++i) {
        const float* c = p->reflectionQuads + visible[i] * 12;
        float w[4][3];
        for (int k = 0; k < 4; ++k) mat4x3Transform(toWorld, c + 3 * k, w[k]);
        const float e1[3] = {w[1][0] - w[0][0], w[1][1] - w[0][1], w[1][2] - w[0][2]};
        const float e2[3] = {w[2][0] - w[0][0], w[2][1] - w[0][1], w[2][2] - w[0][2]};
        // The cross product of two edges from corner 0, so the order of the corners decides which
        // way the plane faces. A quad with no area keeps a zero normal instead of being divided by
        // zero.
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float len = std::sqrt(dot3(n, n));
        if (len > 0)
            for (float& x : n) x /= len;
        planes[i][0] = n[0];
        planes[i][1] = n[1];
        planes[i][2] = n[2];
        // Chosen so that dot(n, x) + d is zero on the plane. A level quad at height 3 with normal
        // (0, 1, 0) gets d = -3.
        planes[i][3] = -dot3(n, w[0]);
        // Just the model's best quad may replace the view's plane, and only by beating the score
        // other models have set so far.
        if (visible[i] == bestQuad && best > v.reflectionScore) {
            RdrTreeView& mv = rdrTreeView();
            mv.reflectionScore = best;
            std::memcpy(mv.reflectionPlane, planes[i], sizeof mv.reflectionPlane);
            std::memcpy(mv.reflectionCorners, w, sizeof mv.reflectionCorners);
        }
        if (visible[i] == bestQuad) reflectionCandidateOffer(false, best, planes[i]);
    }
    g_planesUsed += count;
    inst->reflectionPlanes = planes;
    inst->reflectionPlaneCount = count;
}

// Adds an instance for the pending parameters and one sort entry for each separately drawn piece
// of the model.
void rendertreeAddModel() {
    RenderTreeAddParams p = g_params;
    // Cleared before any early return, so a rejected model cannot pass its settings on to the next
    // add.
    rendertreeClearAddParams();
    Model* m = p.model;
    if (!m || !p.matrix) return;
    if (tooSmallForReflection(m, p.position)) return;
    const uint32_t mf = m->flags;
    if (mf & kObjFancyWater) waterPlaneCandidate(m, p.matrix);
    lowerLowestPoint(m, p.matrix);
    TexBind** binds = p.binds ? p.binds : const_cast<TexBind**>(modelGroupBinds(m));
    p.binds = binds;
    const int nb = bindCount(m);
    const bool needsAlpha = needsAlphaSort(mf, binds, nb);
    const bool candidate = p.alpha < 255 || (mf & kObjFancyWater) || needsAlpha;

    RenderTreeLists* b = rendertreeBuilding();
    modelCacheSetupVbo(m, kVboAllowBuffers, binds && binds[0] ? binds[0]->blend : 0);
    const int index = b->instances.count;
    ModelInstance* inst = grow(b->instances);
    // rendertreeFillInstance reads g_params, which was cleared above. The local copy, with its
    // bindings resolved, is put back for the call and the cleared block is restored after it.
    const RenderTreeAddParams saved = g_params;
    g_params = p;
    rendertreeFillInstance(inst);
    g_params = saved;
    const uint32_t tf = trickFlags(modelTrick(m));
    // A flat model is drawn in plain fog colour. Anything that needs blending or cut-out alpha is
    // excluded, since a single colour would lose its shape.
    const bool flat = (p.flags & kAddFlat) && !candidate && !(mf & kObjTreeDraw) &&
                      !(tf & (kTrickAdditive | kTrickSubtractive | kTrickAlphaCutout));
    if (flat) {
        fogTint(inst->tint1);
        fogTint(inst->tint2);
        inst->flags |= kInstTint | kInstColorOnly;
    }
    // A whole model gets one entry with sub-object -1. With four bindings that is one entry
    // instead of subs 0 to 3; with a single binding the sub-object stays 0.
    const bool whole = flat || ((mf & kObjForceOpaque) && !(mf & kModelFlag200));
    const int entries = (whole && nb != 1) ? 1 : nb;
    const float depth = depthKey(m, p.position, candidate, p.flags);
    for (int i = 0; i < entries; ++i) {
        const int sub = (whole && nb != 1) ? -1 : i;
        TexBind* bind = nullptr;
        const uint32_t key = flat ? 0 : modelBlendModeForInstance(&p, sub, 0, false, &bind);
        if (flat) bind = binds ? binds[sub < 0 ? 0 : sub] : nullptr;
        // Decided per piece. If a fully opaque model has three bindings and just the second
        // blends, piece 1 goes to the alpha list while 0 and 2 stay opaque, unless a model-wide
        // reason such as kModelAllAlpha forces them all.
        const bool toAlpha = candidate && (p.alpha < 255 || (mf & kObjFancyWater) || (mf & kModelAllAlpha) ||
                                           sub == -1 || !bind || texBindNeedsBlend(bind));
        const uint8_t flags = uint8_t(kEntryInstance | (flat ? kEntryFlat : 0) | ((p.flags & kAddEntity) ? kEntryEntity : 0) |
                                      (toAlpha ? 0 : kEntryOpaque) |
                                      (!toAlpha && (tf & kTrickAlphaCutout) ? kEntryCutout : 0) |
                                      ((mf & kObjTreeDraw) ? kEntryTreeDraw : 0));
        addEntry(toAlpha, b->instances.data[index].matrix, uintptr_t(index), depth, m, bind, key, sub, p.alpha, flags);
        if (i > 0) ++b->extraEntries;
    }
    // Done last, because the instance must exist before planes can be linked to it.
    if (p.reflectionQuadCount > 0 && p.reflectionQuads && (rdrTreeView().renderState & kScenePlanarReflections) &&
        !(p.flags & kAddFlat))
        rendertreeAddReflectionQuads(&b->instances.data[index], &p);
}

// Like rendertreeAddModel, but the entries point at the node itself and no instance is made, so
// the node must stay alive until its view has been drawn. A node without a model still gets one
// entry.
void rendertreeAddNodeModel() {
    RenderTreeAddParams p = g_params;
    rendertreeClearAddParams();
    GfxNode* node = p.node;
    Model* m = p.model ? p.model : node ? node->model : nullptr;
    if (!node) return;
    if (m && tooSmallForReflection(m, p.position)) return;
    const uint32_t mf = m ? m->flags : 0;
    if (m && (mf & kObjFancyWater) && p.matrix) waterPlaneCandidate(m, p.matrix);
    TexBind* const* binds = p.binds ? p.binds : modelGroupBinds(m);
    const int nb = bindCount(m);
    const bool needsAlpha = needsAlphaSort(mf, binds, nb);
    const bool candidate = p.alpha < 255 || (mf & kObjFancyWater) || needsAlpha || gfxNodeHasAlphaFlag(node);
    // A custom texture replaces the binding of every piece below. On an alpha candidate it also
    // sends all pieces to the alpha list.
    const bool texOverride = (node->flags & kGfxNodeCustomTex) && node->customTex1;
    const bool forced = candidate && (p.alpha < 255 || (mf & kObjFancyWater) || (mf & kModelAllAlpha) || texOverride);
    const bool whole = !m || (!candidate && (mf & kObjForceOpaque) && !(mf & kModelFlag200));
    const int entries = whole ? 1 : (nb > 0 ? nb : 1);
    const float depth = m ? depthKey(m, p.position, candidate, p.flags) : (p.position ? p.position[2] : 0);
    const uint32_t ownTrick = gfxNodeHasOwnTrick(node) ? node->trickNode->flags1 : 0;
    RenderTreeLists* b = rendertreeBuilding();
    for (int i = 0; i < entries; ++i) {
        const int sub = whole ? -1 : i;
        TexBind* bind = nullptr;
        // The straight-line distance from the camera, unlike the sort depth, which uses view z.
        const float dist = p.position ? std::sqrt(dot3(p.position, p.position)) : 0;
        const uint32_t key = modelBlendModeForNode(node, sub, p.drawInfo, dist, &bind);
        if (!bind && binds && sub >= 0 && sub < nb) bind = binds[sub];
        if (texOverride) bind = static_cast<TexBind*>(const_cast<void*>(node->customTex1));
        const bool layerAlpha = bind && texBindHasAlpha(bind, key);
        // A candidate's piece with no binding, or a model drawn whole, goes to the alpha list,
        // since nothing shows that it could be drawn opaque.
        const bool toAlpha = forced || (candidate && (!bind || whole || layerAlpha));
        const uint8_t flags = uint8_t(((p.flags & kAddEntity) ? kEntryEntity : 0) | (toAlpha ? 0 : kEntryOpaque) |
                                      (!toAlpha && (ownTrick & kTrickAlphaCutout) ? kEntryCutout : 0) |
                                      (layerAlpha && !whole && !(ownTrick & kTrickAlphaCutout) ? kEntryLayerAlpha : 0));
        addEntry(toAlpha, p.matrix, reinterpret_cast<uintptr_t>(node), depth, m, bind, key, sub, p.alpha, flags);
        if (i > 0) ++b->extraEntries;
    }
}

void rendertreeAddSplatNode(GfxNode* node) {
    if (!node || !node->splat) return;
    *grow(rendertreeBuilding()->splats) = node;
}

void rendertreeDrawSplats() {
    RenderTreeLists* d = rendertreeDrawing();
    const RenderTreeSplatServices* services = rendertreeSplatServices();
    for (int i = 0; i < d->splats.count; ++i) {
        SplatDraw layers[2];
        if (VTR_HOOK_INSTALLED(*services, describe) && services->describe(d->splats.data[i]->splat, layers)) splatQueue(0, &layers[0]);
    }
    // Emptied even when no describe service is installed, so the splats of this view cannot turn
    // up in a later one.
    d->splats.count = 0;
}

void rendertreeAddShadowVolume(const float matrix[12], uint8_t alpha, Model* model) {
    // Option value 2 turns shadow volumes off; modelDrawGfxNode leaves the stencil alone on the
    // same value.
    if (rdrTreeOptions().shadowvol == 2 || !model || !matrix) return;
    ShadowVolumeEntry* s = grow(rendertreeBuilding()->shadowVolumes);
    s->model = model;
    std::memcpy(s->matrix, matrix, sizeof s->matrix);
    s->alpha = alpha;
    s->mode = 64;
}

// ---- Sorts ----

namespace {

// Compares instead of subtracting, because the difference of two unsigned or pointer-sized values
// need not fit an int with the right sign.
template <typename T>
int cmp(T a, T b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

const GfxNode* nodeOf(const SortEntry* e) {
    return (e->flags & kEntryInstance) ? nullptr : reinterpret_cast<const GfxNode*>(e->owner);
}

}  // namespace

// Puts entries that share render state next to each other to reduce switches. Layer-alpha entries
// come last, and flat ones after the rest of their group. The pointer comparisons just bring equal
// bindings and models together; their order has no meaning.
int rendertreeCompareOpaque(const SortEntry* a, const SortEntry* b) {
    if (int c = cmp(a->flags & kEntryLayerAlpha, b->flags & kEntryLayerAlpha)) return c;
    if (int c = cmp(a->flags & kEntryFlat, b->flags & kEntryFlat)) return c;
    // The low half of the key is compared as a signed number, so 0xFFFF counts as -1 and comes
    // before 0.
    if (int c = cmp(int16_t(a->renderKey & 0xFFFF), int16_t(b->renderKey & 0xFFFF))) return c;
    if (int c = cmp(a->renderKey >> 16, b->renderKey >> 16)) return c;
    if (int c = cmp(reinterpret_cast<uintptr_t>(a->texBind), reinterpret_cast<uintptr_t>(b->texBind))) return c;
    return cmp(reinterpret_cast<uintptr_t>(a->model), reinterpret_cast<uintptr_t>(b->model));
}

int rendertreeCompareOpaqueByModel(const SortEntry* a, const SortEntry* b) {
    return cmp(reinterpret_cast<uintptr_t>(a->model), reinterpret_cast<uintptr_t>(b->model));
}

// Drawing rank of a body part among the alpha pieces of one owner, lowest first. Bones not listed
// share the last rank.
int rendertreeBoneRank(int bone) {
    switch (bone) {
    case 43: return 0;  // HAIR
    case 45: return 1;  // EMBLEM
    case 34: return 2;  // BELT
    case 70: return 3;  // TOP
    case 71: return 4;  // SKIRT
    case 72: return 5;  // SLEEVES
    case 25:
    case 26: return 6;  // LLEGR, LLEGL
    case 0: return 7;   // HIPS
    case 37:
    case 38: return 8;  // BOOTL, BOOTR
    default: return 9;
    }
}

int rendertreeCompareAlpha(const SortEntry* a, const SortEntry* b) {
    const GfxNode* na = nodeOf(a);
    const GfxNode* nb = nodeOf(b);
    // Two nodes of the same owner are ordered by bone rank before depth, so the layers of one
    // character keep a fixed order whichever way it faces.
    if (na && nb && na != nb && na->owner && na->owner == nb->owner) {
        if (int c = cmp(rendertreeBoneRank(na->boneId), rendertreeBoneRank(nb->boneId))) return c;
    }
    // Ascending view z draws the farthest first, as blending needs. At equal depth the higher
    // alpha goes first, hence the swapped arguments on the next comparison.
    if (int c = cmp(a->depth, b->depth)) return c;
    if (int c = cmp(b->alpha, a->alpha)) return c;
    return rendertreeCompareOpaque(a, b);
}

namespace {

int opaqueThunk(const void* a, const void* b) {
    return rendertreeCompareOpaque(static_cast<const SortEntry*>(a), static_cast<const SortEntry*>(b));
}
int byModelThunk(const void* a, const void* b) {
    return rendertreeCompareOpaqueByModel(static_cast<const SortEntry*>(a), static_cast<const SortEntry*>(b));
}
int alphaThunk(const void* a, const void* b) {
    return rendertreeCompareAlpha(static_cast<const SortEntry*>(a), static_cast<const SortEntry*>(b));
}

}  // namespace

void sortModels(bool sortOpaque, bool sortAlpha) {
    RenderTreeLists* d = rendertreeDrawing();
    const int vt = rdrTreeView().viewType;
    if (sortOpaque && d->opaque.count > 1) {
        g_stats.sortedByType += d->opaque.count;
        qsortG(d->opaque.data, std::size_t(d->opaque.count), sizeof(SortEntry),
               (vt >= 2 && vt <= 5) ? &byModelThunk : &opaqueThunk);
    }
    if (!sortAlpha || d->alpha.count < 2) return;
    // With this option bit the alpha list is shuffled in place of being sorted, and sortedByDist
    // does not count it.
    if (rdrTreeOptions().perf & 0x2000) {
        for (int i = d->alpha.count - 1; i > 0; --i) {
            const int j = std::rand() % (i + 1);
            const SortEntry t = d->alpha.data[i];
            d->alpha.data[i] = d->alpha.data[j];
            d->alpha.data[j] = t;
        }
        return;
    }
    g_stats.sortedByDist += d->alpha.count;
    qsortG(d->alpha.data, std::size_t(d->alpha.count), sizeof(SortEntry), &alphaThunk);
}

// ---- Passes ----

namespace {

void setClipping(const RtClipPlanesCmd* planes) {
    if (planes) {
        if (g_clipping) return;
        rdrQueue(RDRCMD_SET_CLIP_PLANES, planes, sizeof *planes);
        g_clipping = true;
    } else {
        if (!g_clipping) return;
        // A zeroed command has a plane count of 0, which is how clipping is switched off.
        RtClipPlanesCmd none{};
        rdrQueue(RDRCMD_SET_CLIP_PLANES, &none, sizeof none);
        g_clipping = false;
    }
}

// False: the entry is wholly behind a plane (or past the plane cut-off) and is not drawn.
bool applyClipPlanes(const SortEntry* e) {
    const RdrTreeView& v = rdrTreeView();
    // Planes marked entityOnly apply to entities and cloth. For other entries they are left out of
    // the command.
    const bool entityLike = (e->flags & kEntryEntity) || (nodeOf(e) && nodeOf(e)->clothObject);
    RtClipPlanesCmd cmd{};
    for (int i = 0; i < v.clipCount && i < kTreeMaxClipPlanes; ++i) {
        if (v.clip[i].entityOnly && !entityLike) continue;
        std::memcpy(cmd.planes[cmd.count++], v.clip[i].plane, sizeof cmd.planes[0]);
    }
    if (!cmd.count) {
        setClipping(nullptr);
        return true;
    }
    const Model* m = e->model;
    // A model with bones is not tested by its box. Its node is drawn with the planes on, while an
    // instance is drawn with them off.
    if (m && m->boneInfo) {
        setClipping(nodeOf(e) ? &cmd : nullptr);
        return true;
    }
    if (!m) return true;
    const float centre[3] = {(m->min[0] + m->max[0]) / 2, (m->min[1] + m->max[1]) / 2, (m->min[2] + m->max[2]) / 2};
    float c[3];
    mat4x3Transform(e->matrix, centre, c);
    bool crossed = false;
    for (int i = 0; i < cmd.count; ++i) {
        const float dist = dot3(cmd.planes[i], c) + cmd.planes[i][3];
        // Twice the radius is allowed as a margin around the box centre. With radius 5, a centre
        // at -11 is dropped, one at -9 is drawn with clipping, and one at 12 lies clear in front
        // and is drawn without it.
        if (dist + 2 * m->radius < 0) return false;
        if (v.viewType == kViewPlaneCut && dist > v.planeCutoff) return false;
        if (dist < 2 * m->radius) crossed = true;
    }
    setClipping(crossed ? &cmd : nullptr);
    return true;
}

void drawSortedList(const TreeArray<SortEntry>& list, int pass, bool skipFlag, bool force) {
    for (int i = 0; i < list.count; ++i) {
        const SortEntry* e = &list.data[i];
        // Water is passed over unless forced; in rendertreeDrawView that is up to the alpha pass
        // and v.drawWater.
        if (e->model && (e->model->flags & kObjFancyWater) && !force) continue;
        const GfxNode* node = nodeOf(e);
        // The underwater pass shares the alpha list with pass 2 and picks out just the entities
        // and cloth.
        if (pass == 1 && !(e->flags & kEntryEntity) && !(node && node->clothObject)) continue;
        if (!applyClipPlanes(e)) continue;
        if (node) {
            modelDrawGfxNode(const_cast<GfxNode*>(node), e->renderKey, e->subObject, e);
        } else {
            ModelInstance* inst = rendertreeInstance(int(e->owner));
            if (!inst) continue;
            if ((inst->flags & kInstSkippable) && skipFlag) continue;
            ++(pass == 0 ? g_stats.nonBoned : g_stats.nonBonedAlpha);
            modelDrawInstance(inst, e->renderKey, e->subObject);
        }
    }
    // Leaves clipping off and the stencil reset, so the last entry's state does not leak into the
    // next pass.
    setClipping(nullptr);
    rdrSetStencil(0, 0, 0);
}

}  // namespace

bool rendertreeClipping() { return g_clipping; }

void rendertreeDrawPass(int pass, bool skipFlag, bool force) {
    const RdrTreeOptions& o = rdrTreeOptions();
    // A value of 0 runs every pass not otherwise disabled; any other value is a mask. A value of 4
    // runs pass 2 and drops 0 and 1, while pass 3 runs regardless.
    const int w = o.waterDebug;
    bool run = false;
    switch (pass) {
    case 0: run = w == 0 || (w & 1); break;
    case 1: run = w == 0 || (w & 2); break;
    case 2: run = !o.disable2PassAlphaWater && (w == 0 || (w & 4)); break;
    case 3: run = true; break;
    default: return;
    }
    if (!run) return;
    rdrQueue4(RDRCMD_CARD_STATS, uint32_t(o.cardstats));
    RenderTreeLists* d = rendertreeDrawing();
    const int before = g_stats.nodesDrawn;
    switch (pass) {
    case 0: drawSortedList(d->opaque, 0, skipFlag, force); break;
    case 1: drawSortedList(d->alpha, 1, skipFlag, force); break;
    case 2: drawSortedList(d->alpha, 2, skipFlag, force); break;
    case 3: drawShadowVolumes(); break;
    }
    // Stores the node count before and after the pass, so the difference is the number of nodes it
    // drew. Instances are not part of it.
    g_stats.passCounters[pass][0] = before;
    g_stats.passCounters[pass][1] = g_stats.nodesDrawn;
    rdrQueue4(RDRCMD_CARD_STATS, uint32_t(o.cardstats));
}

void modelDrawGfxNode(GfxNode* node, uint32_t key, int sub, const SortEntry* entry) {
    ++g_stats.nodesDrawn;
    ++g_stats.boned;
    const RdrTreeView& v = rdrTreeView();
    // The stencil is set for each node because the value left by the previous one would otherwise
    // apply. A null entry is treated as not an entity.
    if (rdrTreeOptions().shadowvol != 2 && !v.stencilSuppressed) {
        const bool entity = entry && (entry->flags & kEntryEntity);
        if (entity)
            rdrSetStencil(128, 1, 1);
        else
            rdrSetStencil(0, 0, 0);
    }
    rendertreeDrawNodeModel(node, key, sub);
}

void drawShadowVolumes() {
    // The volumes themselves are the stencil-shadow code's; the list is emptied each view.
    RenderTreeLists* d = rendertreeDrawing();
    rendertreeDrawShadowVolumes(d->shadowVolumes.data, d->shadowVolumes.count);
    d->shadowVolumes.count = 0;
}

void rendertreeDrawView() {
    RdrTreeView& v = rdrTreeView();
    // What was collected since the last reset becomes the drawing set here, so all adds for the
    // view must be done before this call.
    rendertreeSwapLists();
    sortModels(v.drawOpaque && v.sortOpaque, v.drawAlpha && v.sortAlpha);
    if (v.drawOpaque) rendertreeDrawPass(0, v.skip, false);
    // Decals lie on what the opaque pass drew and write no depth.
    rendertreeDrawSplats();
    bool pass1 = false;
    if (v.drawUnderwater && (v.renderState & kSceneWaterPlane) && v.clipCount < kTreeMaxClipPlanes) {
        TreeClipPlane& c = v.clip[v.clipCount++];
        // Negating the plane keeps the side below the water. For a surface at height 3, (0, 1, 0,
        // -3) becomes (0, -1, 0, 3): a point at height 1 gives 2 and stays, one at 5 gives -2 and
        // is cut.
        for (int k = 0; k < 4; ++k) c.plane[k] = -v.waterPlane[k];
        c.entityOnly = true;
        rendertreeDrawPass(1, v.skip, false);
        // The extra plane is taken off again so that the view's own clip list is as it was.
        --v.clipCount;
        pass1 = true;
    }
    if (v.drawAlpha) {
        // Entities were drawn below the surface by pass 1, so pass 2 clips them to the part above
        // it. If pass 1 did not run, they are drawn here without that plane.
        const bool push = pass1 && v.clipCount < kTreeMaxClipPlanes;
        if (push) {
            TreeClipPlane& c = v.clip[v.clipCount++];
            std::memcpy(c.plane, v.waterPlane, sizeof c.plane);
            // Moves the cut slightly below the surface, to 2.99 for a surface at 3, so that the
            // two halves overlap and leave no gap at the waterline.
            c.plane[3] += 0.01f;
            c.entityOnly = true;
        }
        rendertreeDrawPass(2, v.skip, v.drawWater);
        if (push) --v.clipCount;
    }
    // Runs last, after the opaque, splat and alpha draws. drawShadowVolumes empties its list, so
    // skipping this pass leaves the volumes in the set.
    if (v.renderState & kSceneStencilShadows) rendertreeDrawPass(3, v.skip, false);
}
