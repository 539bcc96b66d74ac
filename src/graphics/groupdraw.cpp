#include "graphics/groupdraw.h"
#include "core/standin.h"
#include "graphics/groupextras.h"
#include "graphics/groupweld.h"

#include "anim/lodinfo.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "core/earray.h"
#include "graphics/debugtext.h"
#include "graphics/frustum.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/lightentity.h"
#include "graphics/sky.h"
#include "graphics/viewport.h"
#include "renderer/cubemapviews.h"
#include "renderer/modelsetup.h"
#include "renderer/rendertree.h"
#include "world/group.h"
#include "world/maploader.h"
#include "world/tracker.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

struct Module {
    GroupDrawState state{};
    GroupDrawHooks hooks{};
    GroupShadowSettings shadow{};
    // The cached records of every def's children, by def.
    std::unordered_map<const GroupDef*, std::vector<GroupDrawRecord>> records;
    uint32_t recordsCleared = 0;  // grows each time the records above are thrown away
};

[[gnu::noinline]] Module makeModule() {
    Module n;
    n.state.pulseBrightness = 1.0f;
    n.state.nightGlow = 255;
    n.shadow.lowerThreshold = 1;
    n.shadow.upperThreshold = 255;
    n.shadow.opaqueThreshold = 128;
    return n;
}

// Asked many times for every def the walk visits: inlined, it is one test of the guard.
[[gnu::always_inline]] inline Module& md() {
    static Module m = makeModule();
    return m;
}

[[gnu::always_inline]] inline GroupDrawState& st() {
    return md().state;
}

enum Counter { kCountDefs, kCountEditorOnly, kCountDistance, kCountFrustum, kCountFog, kCountNearLod, kCountTray,
               kCountNearPlane, kCountOccluded, kCountBox, kCountDrawn, kCountShadow, kCountShadowEditorOnly };

// Called for every def the walk visits: inlined, it is one add.
[[gnu::always_inline]] inline void count(Counter c) {
    ++st().counters[c];
}

const TrickNode* modelTrick(const Model* m) {
    return m ? m->trick : nullptr;
}
uint32_t trickFlags(const Model* m) {
    const TrickNode* t = modelTrick(m);
    return t ? t->flags1 : 0;
}
uint32_t trickDerived(const Model* m) {
    const TrickNode* t = modelTrick(m);
    return t ? t->flags2 : 0;
}
uint32_t trickObjFlags(const Model* m) {
    const TrickNode* t = modelTrick(m);
    return t && t->info ? t->info->objFlags : 0;
}

bool editorObjectsShown() {
    return (st().flags & kGroupDrawEditorObjects) != 0;
}

bool isVisTray(const GroupDef* def) {
    return (def->contentFlags & kGroupContentVisTray) != 0;
}

bool noShadowCastDef(const GroupDef* def) {
    return (trickObjFlags(def->model) & kObjDontCastShadowMap) != 0;
}

int fadeKind(const GroupDrawCtx* ctx) {
    return int(ctx->mode & kCtxFadeKindMask);
}

// Distances are measured from the fade node above for a parent-fade def or under a FadeNode2.
bool fadeApplies(const GroupDrawCtx* ctx, bool parentFade) {
    return fadeKind(ctx) != 0 && (parentFade || fadeKind(ctx) == 2);
}

// The walk asks this of every def it visits (through groupVisDistSqr, which inlines it).
[[gnu::always_inline]] inline float visDistSqr(const GroupDrawCtx* ctx, const GroupDrawRecord* r, const Vec3 c) {
    const float* p = fadeApplies(ctx, r->flags & kDrawParentFade) ? ctx->focus : c;
    const float len2 = lengthVec3Squared(p);
    if (r->flags & kDrawNoDistCull) return len2;
    const float limit = r->visDist * g_gameVars.lodScale + r->radius;
    return len2 > limit * limit ? 0.0f : len2;
}

void addRequest() {
    if (md().hooks.addModel) {
        md().hooks.addModel();
    } else {
        rendertreeAddModel();
    }
}

const AutoLOD* lodEntry(const Model* m, int i) {
    if (!m || !m->lodInfo || i < 0 || i >= eaSize(&m->lodInfo->lods)) return nullptr;
    return m->lodInfo->lods[i];
}

struct Piece {
    const GroupDef* def;
    Model* model;
    Model* occluder;
    const AutoLOD* lod;
    const float* view;   // the def's model-view matrix (12 floats)
    const float* centre;
    DefTracker* tracker;
    float d2;
    int mode;
    int index;
    int piece;          // of the def's model pieces (its levels of detail in order)
    bool first;
    const GroupDrawCtx* ctx;
};

// Whether a piece may draw at all in this view.
bool pieceConsidered(const Model* m, int mode) {
    if (!m || m->loadState != kGeoStateLoaded) return false;
    const uint32_t tf = trickFlags(m);
    if (mode != kTrayModeNone && (tf & kTrickFancyWaterOffOnly) && g_gameVars.useWater >= 1) return false;
    return true;
}

// The model's reflection quads, unpacked on first use; none when it has none or they do not decode.
const float* reflectionQuadsOf(Model* m, int* count) {
    *count = 0;
    if (m->reflectionQuadCount <= 0 || !m->reflectionQuads.unpackedSize) return nullptr;
    if (!m->unpack.reflectionQuads) {
        auto* quads = static_cast<float*>(calloc(std::size_t(m->reflectionQuadCount) * 12, sizeof(float)));
        if (!quads) return nullptr;
        if (!geoUnpack(m->name, &m->reflectionQuads, quads, 3, m->reflectionQuadCount * 4, kGeoUnpackFloat, m->fileName)) {
            free(quads);
            return nullptr;
        }
        m->unpack.reflectionQuads = quads;
    }
    *count = m->reflectionQuadCount;
    return m->unpack.reflectionQuads;
}

// Secondary views draw the simplified materials, except the cube-map faces of the highest
// quality or of the static cube-map capture; the main, special and portrait views draw the full
// ones unless the level of detail or the developer asks for the fallback. (Before the frame's
// first view there is no kind yet: drawn as the main view.)
bool fallbackMaterial(const AutoLOD* lod) {
    const int kind = gfx_state.viewKind;
    const bool secondary = kind >= kViewportKindShadowFirst && kind <= kViewportKindPlanarReflection;
    const CubemapSettings& cube = cubemapSettings();
    const bool fullCube = kind == kViewportKindCubemap && (cube.mode == 5 || (cube.staticGenFlags & 1));
    if (secondary && !fullCube) return true;
    return (lod && (lod->lodFlags & kLodUseFallbackMaterial)) || g_gameVars.forceFallbackMaterial;
}

int drawModelPiece(const Piece& p) {
    Model* m = p.model;
    if (!pieceConsidered(m, p.mode)) return 0;
    const uint32_t tf = trickFlags(m);
    if ((tf & kTrickBaseEditVisible) && !editorObjectsShown()) return 0;
    bool fogged = false;
    uint8_t alphaByte = 255;
    int alpha = groupLodAlpha(p.lod, p.def, m, std::sqrt(p.d2), p.ctx, p.mode, &fogged, &alphaByte);
    if (st().ownerAlpha && *st().ownerAlpha < 255 && !p.tracker) alpha = int(float(*st().ownerAlpha) * float(alpha) * (1.0f / 255));
    if (alpha <= 0) return 0;
    if (p.ctx->renderData && p.ctx->renderData->hidden) return 0;
    const GroupDrawHooks& h = md().hooks;
    Mat4 mv;
    std::memcpy(mv, p.view, sizeof(Mat4));
    if (VTR_HOOK_INSTALLED(h, basePiece)) {
        int scale = 255;
        if (!h.basePiece(p.def, mv, p.tracker, &scale)) return 0;
        alpha = alpha * std::clamp(scale, 0, 255) / 255;
        if (alpha <= 0) return 0;
    }
    if (trickDerived(m) & kDerivedShadowCasterOnly) {
        // The sky's shadow darkness: below 0.05 the scene has no stencil shadows to cast.
        if (sun_light.shadowColor[3] >= 0.05f) rendertreeAddShadowVolume(&mv[0][0], uint8_t(std::min(alpha, int(alphaByte))), m);
        return 0;
    }
    int offered = 0;
    const bool blended = (m->flags & (kModelFlagAlpha | kModelAllAlpha)) != 0;
    if (p.mode != kTrayModeNone && (st().flags & kGroupDrawZOcclusion) && p.first && alpha == 255 && alphaByte == 255 &&
        !blended && !(tf & (kTrickAdditive | kTrickSubtractive | kTrickAlphaCutout)) && p.def->shadowDist == 0 &&
        !(p.def->loadFlags & kGroupLoadNoOcclusion) && VTR_HOOK_INSTALLED(h, zoAddOccluder)) {
        h.zoAddOccluder(p.occluder, mv, p.index);
        offered = 1;
    }
    RenderTreeAddParams& r = rdrAddParams();
    rendertreeClearAddParams();
    r.model = m;
    r.matrix = p.view;
    r.position = fadeApplies(p.ctx, p.def->editFlags & kGroupEditParentFade) ? p.ctx->focus : p.centre;
    r.alpha = uint8_t(alpha);
    r.alpha2 = alphaByte;
    r.tint = p.ctx->tint;
    r.light = st().lightSet;
    r.brightness = st().pulseBrightness;
    // The def's two colours are 4-byte words; the render tree takes the tints as two RGB triples.
    uint8_t tints[6];
    if (const uint8_t* t = p.ctx->tint) {
        std::memcpy(tints, t, 3);
        std::memcpy(tints + 3, t + 4, 3);
        r.colors = tints;
        r.flags |= kAddTwoTints;
    }
    // Under a FadeNode2 every piece sorts at the fade node's own point, without the push-back.
    if (fadeKind(p.ctx) == 2) r.flags |= kAddPlainDepth;
    if (fogged) r.flags |= kAddFlat;
    if (p.ctx->mode & kCtxNoShadowCast) r.flags |= kAddNoShadowMap;
    if (p.ctx->mode & kCtxCameraTray) r.flags |= kAddSkippable;
    if (fallbackMaterial(p.lod)) r.flags |= kAddFallbackMaterial;
    r.drawIndex = p.index;
    if (!(p.ctx->mode & kCtxNoReflection)) r.reflectionQuads = reflectionQuadsOf(m, &r.reflectionQuadCount);
    if (p.tracker) r.vertexColors = groupTrackerPieceColors(p.tracker, p.piece, m);
    if (VTR_HOOK_INSTALLED(h, pieceBinds) && p.index >= 0) r.binds = h.pieceBinds(p.index, p.piece, m);
    addRequest();
    count(kCountDrawn);
    if ((st().flags & kGroupDrawSearchVisible) && h.visibleObject) {
        TexBind* const* binds = r.binds ? r.binds : m->render ? m->render->binds : nullptr;
        h.visibleObject(p.tracker, m->triangleCount, m, binds, binds && m->render ? m->render->count : 0);
    }
    return offered;
}

// Welded models stand in for their children: welding on, the def allows it, and a light tracker.
[[gnu::always_inline]] inline bool weldingApplies(const GroupDrawCtx* ctx) {
    return (st().flags & kGroupDrawWelding) && (ctx->mode & kCtxWeldOk) && ctx->lightTracker;
}

// The shadow-map caster form of a piece.
void shadowModelPiece(const Piece& p) {
    Model* m = p.model;
    if (!pieceConsidered(m, p.mode)) return;
    const uint32_t tf = trickFlags(m), derived = trickDerived(m);
    if (derived & kDerivedShadowCasterOnly) return;
    if (tf & (kTrickBaseEditVisible | kTrickAdditive | kTrickSubtractive)) return;
    if ((tf & kTrickNightLight) && !(derived & kDerivedNightExempt)) return;
    int alpha = groupShadowLodAlpha(p.lod, p.def, m, std::sqrt(p.d2), p.ctx, p.mode);
    const GroupShadowSettings& s = md().shadow;
    const bool blended = (m->flags & (kModelFlagAlpha | kModelAllAlpha)) != 0;
    const bool cutout = (tf & kTrickAlphaCutout) || (derived & kTrickDerivedAlphaRef) || (m->flags & kModelFlagAlpha);
    const int casterMode = cutout ? s.cutoutMode : s.opaqueMode;
    const bool alphaTested = casterMode == 1 || (casterMode == 2 && s.shaderLevel == 3);
    if (alphaTested) {
        if (alpha < s.lowerThreshold) return;
        if (alpha >= s.upperThreshold) alpha = 255;
    } else {
        if (alpha < s.opaqueThreshold) return;
        alpha = 255;
    }
    const bool opaque = alpha == 255 && p.mode != kTrayModeNone && !blended &&
                        !(tf & (kTrickAdditive | kTrickSubtractive | kTrickAlphaCutout)) && p.def->shadowDist == 0;
    Mat4 mv;
    std::memcpy(mv, p.view, sizeof(Mat4));
    if (VTR_HOOK_INSTALLED(md().hooks, shadowMapCaster)) md().hooks.shadowMapCaster(m, mv, uint8_t(alpha), casterMode, opaque);
    count(kCountShadow);
}

// The def's model as one piece or its chain of levels of detail; the caller's piece is filled in
// (a copy made by value would be read back before the stores that built it land).
void drawModel(Piece& p, bool shadow) {
    const GroupDef* def = p.def;
    const int lods = eaSize(&def->lodModels);
    if (lods == 0) {
        p.occluder = p.model = def->model;
        p.lod = nullptr;
        p.first = true;
        if (shadow) shadowModelPiece(p);
        else drawModelPiece(p);
        return;
    }
    Model* last = def->lodModels[lods - 1];
    // The LOD editor's level of its tracker comes before the view's.
    const Viewport* vp = gfx_state.current;
    const int forced = p.tracker && p.tracker->lodForced > 0 ? p.tracker->lodForced : vp ? vp->forcedWorldLod : 0;
    const int from = forced > 0 ? std::min(forced, lods) - 1 : 0;
    const int to = forced > 0 ? from + 1 : lods;
    bool first = true;
    for (int i = from; i < to; ++i) {
        p.model = def->lodModels[i];
        p.piece = i;
        p.occluder = last;
        p.lod = lodEntry(def->model, i);
        p.first = first;
        if (shadow) {
            shadowModelPiece(p);
        } else if (drawModelPiece(p)) {
            first = false;  // one offer per chain
        }
    }
}

// The cached records of a def's children, one for each child. Nodes of the map never move, so
// the list stays where it is while the walk below adds the lists of other defs; only a clear of
// the cache (a world reset while a def loads) takes it away.
std::vector<GroupDrawRecord>& childRecords(const GroupDef* def) {
    std::vector<GroupDrawRecord>& list = md().records[def];
    if (int(list.size()) != def->count) list.assign(size_t(def->count), GroupDrawRecord{});
    return list;
}

GroupDrawRecord* childRecord(std::vector<GroupDrawRecord>& list, const GroupDef* def, int i) {
    GroupDrawRecord& r = list[size_t(i)];
    // A child replaced in place is a different record.
    if (r.def != def->entries[i].def || r.mat != def->entries[i].mat) r.flags &= ~kDrawParamsValid;
    return &r;
}

// The walk shared by the colour views and the shadow-map twin.
struct Walk {
    bool shadow;
};

// A sphere of the view wholly inside the frustum and nearer than the far plane, less room for
// the rounding of the planes' distances: a def's sphere inside it is inside the frustum too, and
// its own frustum test would say so (the distance to a plane changes no faster than the centre
// moves).
struct InsideView {
    Vec3 c;
    float reach;
};

float insideRoom(const Vec3 c, float r) {
    return 1e-4f * (std::max({std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2])}) + r) + 1e-3f;
}

// Whether the sphere, found wholly inside the frustum by the clip test, can stand for its defs.
bool insideViewOf(const Vec3 c, float r, InsideView* out) {
    const GfxCullValues& v = gfxCullValues();
    if (v.ortho || !std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2]) || !std::isfinite(r)) return false;
    const float room = insideRoom(c, r);
    if (!(-c[2] + r < -v.negFar - room) || !(r > room)) return false;
    copyVec3(out->c, c);
    out->reach = r - room;
    return true;
}

bool withinInsideView(const InsideView& in, const Vec3 c, float r) {
    const float left = in.reach - r - insideRoom(c, r);
    if (!(left >= 0)) return false;
    Vec3 d;
    subVec3(c, in.c, d);
    return dotVec3(d, d) <= left * left;
}

int drawDef(const Walk& w, GroupDrawRecord* record, const Mat4 view, DefTracker* tracker, int mode, const GroupDrawCtx* ctx,
            int index, const InsideView* inside = nullptr);

void drawChildren(const Walk& w, const GroupDrawCtx* ctx, GroupDef* def, DefTracker* tracker, float d2, int mode,
                  const Mat4 view, int index, bool welded, const InsideView* inside) {
    if (weldingApplies(ctx) && groupWeldFlagged(def) && groupWeldedCount(def) == 0 && index >= 0)
        groupWeldChildren(def, index, st().traversal);
    if ((gfx_state.flags & kGfxMainView) && (mode == kTrayModeCameraTray || mode == kTrayModeThroughPortal)) mode = kTrayModeOutdoor;
    if (w.shadow && mode != kTrayModeNone) mode = kTrayModeOutdoor;
    if (index >= 0) ++index;
    const float dist = std::sqrt(d2) - def->radius;
    const bool open = tracker && tracker->entries && tracker->count == def->count;
    if (def->count <= 0) return;
    // One lookup for all the children: the walk visits every child of every def it enters.
    std::vector<GroupDrawRecord>* records = &childRecords(def);
    uint32_t cleared = md().recordsCleared;
    for (int i = 0; i < def->count; ++i) {
        GroupEnt& ent = def->entries[i];
        DefTracker* child = open ? &tracker->entries[i] : nullptr;
        // The parent's welded models drew this child.
        if (welded && !groupWeldChildUnwelded(def, i)) {
            if (index >= 0) index += (ent.def ? ent.def->subtreeCount : 0) + 1;
            continue;
        }
        if (cleared != md().recordsCleared || int(records->size()) != def->count) {
            records = &childRecords(def);
            cleared = md().recordsCleared;
        }
        GroupDrawRecord* r = ent.def ? childRecord(*records, def, i) : nullptr;
        if (r && !(r->flags & kDrawParamsValid)) {
            groupDrawParamsInit(ent.def, r, ent.mat, ctx->scale, child && child->visTray);
        }
        // Read before the child is walked: the record may go with the cache while it is.
        const int subtree = r ? r->subtreeCount : ent.def ? ent.def->subtreeCount : 0;
        if (r && (r->visDist * g_gameVars.lodScale + r->radius > dist || (r->flags & kDrawNoDistCullFog))) {
            if ((r->flags & kDrawInTray) && index >= 0) {
                if (VTR_HOOK_INSTALLED(md().hooks, vistrayNoteTracker)) md().hooks.vistrayNoteTracker(child, index);
            } else {
                drawDef(w, r, view, child, mode, ctx, index, inside);
            }
        }
        if (index >= 0) index += subtree + 1;
    }
}

// A piece of the def under its model-view matrix; the caller names the model.
Piece defPiece(const GroupDef* def, const Mat4 m, const Vec3 c, DefTracker* tracker, float d2, int mode, int index,
               const GroupDrawCtx* ctx) {
    Piece p{};
    p.def = def;
    p.view = &m[0][0];
    p.centre = c;
    p.tracker = tracker;
    p.d2 = d2;
    p.mode = mode;
    p.index = index;
    p.ctx = ctx;
    return p;
}

void drawDefContents(const Walk& w, GroupDrawCtx* ctx, float d2, const Vec3 c, GroupDef* def, DefTracker* tracker, int mode,
                     const Mat4 m, int index, const InsideView* inside) {
    const bool volume = (def->stateFlags & kGroupStateVolumeTrigger) || (def->contentFlags & kGroupContentVolume);
    if (volume && g_gameVars.hideCollisionVolumes) return;
    if (ctx->renderData && ctx->renderData->hidden) return;
    // A volume is drawn as its collision box, and nothing else.
    if (volume) {
        if (!w.shadow) groupDrawVolumeBox(ctx, c, def, m, d2, mode, index);
        return;
    }
    if (tracker && !w.shadow) groupDrawTrackerSetup(tracker, ctx, def);
    if (!tracker && !w.shadow && st().ownerFx && (def->stateFlags & kGroupStateFx))
        groupDrawOwnerFx(st().ownerFx, def, gfxFrameCamera().cameraMatrix, m, ctx->scale, ctx->lightTracker, ctx->tint);
    if (def->stateFlags & kGroupStateTint) ctx->tint = &def->color[0][0];
    if ((def->stateFlags & kGroupStateAlpha) && ctx->alpha != 0) ctx->alpha *= def->alpha;
    if (groupDefPulses(def)) st().pulseBrightness = groupPulseBrightness(gfxFrameNumber(), frameTimeStep);
    if (def->contentFlags & kGroupContentWelding) ctx->mode |= kCtxWeldOk;
    const bool welded = weldingApplies(ctx) && groupWeldedCount(def) > 0;
    if (!w.shadow && tracker && ctx->lightTracker && (def->model || welded)) {
        // Relit colours follow the pulse, so a pulsing def relights every frame.
        if (groupDefPulses(def)) groupTrackerDiscardColors(tracker);
        const Model* own = welded ? nullptr : def->model;
        // An entity standing at the light group (a door's world piece) takes its lights once.
        if (!tracker->vertexColors && !(own && (own->flags & kModelVertexLit)) &&
            groupRelightTracker(tracker, ctx->lightTracker, st().traversal, groupRelightForced(), st().pulseBrightness))
            lightWorldEntity(ctx->lightTracker);
    }
    if (welded && !(w.shadow && (ctx->mode & kCtxNoShadowCast))) {
        for (int i = 0; i < groupWeldedCount(def); ++i) {
            Piece p = defPiece(def, m, c, tracker, d2, mode, index >= 0 ? index + groupWeldedInstance(def, i) : index, ctx);
            p.occluder = p.model = groupWeldedModel(def, i);
            p.piece = i;
            p.first = true;
            if (w.shadow) shadowModelPiece(p);
            else drawModelPiece(p);
        }
    } else if (def->model && !(w.shadow && (ctx->mode & kCtxNoShadowCast))) {
        Piece p = defPiece(def, m, c, tracker, d2, mode, index, ctx);
        Mat4 swayed;
        if (def->model->trick && (def->model->trick->flags2 & kTrickDerivedSway)) {
            std::memcpy(swayed, m, sizeof(Mat4));
            groupApplySway(def->model->trick, index, swayed, gfx_state.swayTime);
            p.view = &swayed[0][0];
        }
        drawModel(p, w.shadow);
    }
    const uint32_t fade = (def->editFlags & kGroupEditFadeNodeMask) >> kGroupEditFadeNodeShift;
    if (fade == 1 || fade == 2) {
        copyVec3(ctx->focus, c);
        ctx->focusRadius = def->radius;
        ctx->mode = (ctx->mode & ~kCtxFadeKindMask) | fade;
    }
    drawChildren(w, ctx, def, tracker, d2, mode, m, index, welded, inside);
    st().pulseBrightness = 1.0f;
    if (!w.shadow && isVisTray(def) && tracker && mode != kTrayModeNone && VTR_HOOK_INSTALLED(md().hooks, vistrayDrawTray))
        md().hooks.vistrayDrawTray(tracker, m, mode);
}

bool shadowReachTest(const Walk& w, const GroupDrawRecord* r) { return !w.shadow && (r->flags & kDrawShadowReach); }

int frustumTest(const Walk& w, const GroupDrawRecord* r, const Vec3 c) {
    if (shadowReachTest(w, r)) {
        // Far shadows are drawn with stencil volumes; the volume test is the shadow code's.
        return frustumSphereClip(c, r->radius) ? kClipVisible : 0;
    }
    return frustumSphereClip(c, r->visRadius);
}

int drawDef(const Walk& w, GroupDrawRecord* record, const Mat4 view, DefTracker* tracker, int mode, const GroupDrawCtx* ctx,
            int index, const InsideView* inside) {
    GroupDef* def = record->def;
    if (!def) return 0;
    count(w.shadow ? kCountShadow : kCountDefs);
    if ((record->flags & kDrawEditorOnly) && (w.shadow || !editorObjectsShown())) {
        count(w.shadow ? kCountShadowEditorOnly : kCountEditorOnly);
        return 0;
    }
    Vec3 c;
    mulVecMat4(view, record->centre, c);
    const float d2 = groupVisDistSqr(ctx, record, c);
    if (d2 == 0) {
        count(kCountDistance);
        return 0;
    }
    // Inside a sphere wholly in view, the test's answer is known.
    const bool shadowReach = shadowReachTest(w, record);
    const int code = inside && withinInsideView(*inside, c, shadowReach ? record->radius : record->visRadius)
                         ? kClipVisible
                         : frustumTest(w, record, c);
    if (code == 0) {
        count(kCountFrustum);
        return 0;
    }
    if (def->stateFlags & kGroupStateNotLoaded) groupDefEnsureLoaded(def);
    if (def->stateFlags & kGroupStateNotLoaded) return 0;  // still a placeholder: nothing to draw
    const bool faded = fadeApplies(ctx, record->flags & kDrawParentFade);
    if (st().fogClipOn && mode != kTrayModeNone && !(ctx->mode & kCtxNoFogClip) && !(def->contentFlags & kGroupContentNoFogClip)) {
        const float r = (faded ? ctx->focusRadius : def->radius) + st().fogClipDistance + 100.0f;
        if (d2 > r * r) {
            count(kCountFog);
            return 0;
        }
    }
    const float s = def->lodScale * ctx->scale;
    // Only a near distance beyond its fade band cuts; a wider band would cull near defs.
    const float nearCut = (def->lodNear - def->lodNearFade) * g_gameVars.lodScale * s;
    if (nearCut > 0 && nearCut * nearCut > d2) {
        count(kCountNearLod);
        return 0;
    }
    GroupDrawCtx copy = *ctx;
    copy.scale = s;
    if (def->contentFlags & kGroupContentNoFogClip) copy.mode |= kCtxNoFogClip;
    if (noShadowCastDef(def)) copy.mode |= kCtxNoShadowCast;
    if (isVisTray(def) && !w.shadow) {
        if (mode == kTrayModeOutdoor) {
            if (tracker) {
                const GroupDrawHooks& h = md().hooks;
                if ((def->stateFlags & kGroupStateVisOutside) && VTR_HOOK_INSTALLED(h, vistrayNoteOutsideTray)) h.vistrayNoteOutsideTray(tracker);
                if (index >= 0 && VTR_HOOK_INSTALLED(h, vistraySetInstance)) h.vistraySetInstance(tracker, index);
            }
            count(kCountTray);
            return 0;
        }
        if (mode != kTrayModeNone) copy.lightTracker = nullptr;
    }
    Mat4 m;
    mulMat4(*record->mat, view, m);
    if (def->shadowDist == 0 && !w.shadow) {
        const bool occlusion = mode != kTrayModeNone && (st().flags & kGroupDrawZOcclusion) && (def->model || def->count > 1);
        if (occlusion) {
            Vec3 lo, hi, corners[8];
            for (int k = 0; k < 3; ++k) {
                lo[k] = def->min[k] - 0.9f;
                hi[k] = def->max[k] + 0.9f;
            }
            frustumBoxCorners(m, lo, hi, corners);
            const int near = frustumBoxNearCount(corners);
            if (near == 2) {
                count(kCountNearPlane);
                return 0;
            }
            const auto test = VTR_HOOK_MEMBER(md().hooks, zoTestBox);
            if ((def->model || near == 0) && test && !test(near, index, record->subtreeCount, corners)) {
                count(kCountOccluded);
                return 0;
            }
        } else if (code != kClipVisible && !frustumBoxCull(m, def->min, def->max, code)) {
            count(kCountBox);
            return 0;
        }
    }
    // A breakable object's state decides which of its pieces show.
    const GroupHealthInForce health = groupHealthInForce();
    if (tracker && tracker->dynIndex) groupHealthStateBegin(tracker, def);
    if (groupHealthInForce().on) {
        if (tracker && !tracker->entries && def->count > 0) trackerOpen(tracker);
        if (!groupHealthStateTest(tracker, def, &copy)) {
            groupHealthInForce() = health;
            return 0;
        }
    }
    InsideView mine;
    const bool whole = code == kClipVisible && !shadowReach && def->count > 0 && insideViewOf(c, record->visRadius, &mine);
    drawDefContents(w, &copy, d2, c, def, tracker, mode, m, index, whole ? &mine : nullptr);
    groupHealthInForce() = health;
    return 1;
}

void beginWalk(const Mat4 camera) {
    GroupDrawState& s = st();
    // The walk's counts are a developer's diagnostic: on a player's screen the line is noise.
    if (s.counters[0] && g_debugInfo) {
        const int* n = s.counters;
        xyprintf(0, 25, "%d %d %d %d %d %d %d %d %d %d %d", n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10]);
    }
    std::memset(s.counters, 0, sizeof s.counters);
    if (s.paramsDirty) {
        for (auto& [def, list] : md().records)
            for (GroupDrawRecord& r : list) r.flags &= ~kDrawParamsValid;
        s.paramsDirty = false;
    }
    ++s.traversal;
    std::memcpy(s.cameraMatrix, camera, sizeof(Mat4));
}

}  // namespace

GroupDrawState& groupDrawState() {
    return st();
}

GroupDrawHooks& groupDrawHooks() {
    return md().hooks;
}

GroupShadowSettings& groupShadowSettings() {
    return md().shadow;
}

GroupDrawRecord* groupDrawChildRecord(GroupDef* def, int i) {
    if (!def || i < 0 || i >= def->count) return nullptr;
    return childRecord(childRecords(def), def, i);
}

void groupInvalidateDrawParams() {
    st().paramsDirty = true;
}

void groupDrawClearCache() {
    md().records.clear();
    ++md().recordsCleared;
}

void groupDrawReset() {
    Module& m = md();
    m.records.clear();
    ++m.recordsCleared;
    m.hooks = GroupDrawHooks{};
    m.shadow = GroupShadowSettings{};
    m.shadow.lowerThreshold = 1;
    m.shadow.upperThreshold = 255;
    m.shadow.opaqueThreshold = 128;
    m.state = GroupDrawState{};
    m.state.pulseBrightness = 1.0f;
    m.state.nightGlow = 255;
}

void groupDrawParamsInit(GroupDef* def, GroupDrawRecord* r, const Mat4* mat, float scale, bool inTray) {
    if (def->stateFlags & kGroupStateNotLoaded) groupDefEnsureLoaded(def);
    mulVecMat4(*mat, def->mid, r->centre);
    r->mat = mat;
    r->def = def;
    r->visDist = def->visDist * def->lodScale * scale;
    r->radius = def->radius;
    r->subtreeCount = def->subtreeCount;
    r->visRadius = def->shadowDist + def->radius;
    uint32_t f = kDrawParamsValid;
    const uint32_t tf = trickFlags(def->model);
    if (def->editFlags & kGroupEditParentFade) f |= kDrawParentFade;
    if (def->stateFlags & kGroupStateVisDoorFrame) f |= kDrawNoDistCullDoor;
    if (def->contentFlags & kGroupContentFog) f |= kDrawNoDistCullFog;
    if (def->model && def->shadowDist != 0) f |= kDrawShadowReach;
    if ((def->contentFlags & (kGroupContentOmni | kGroupContentCubemap | kGroupContentFog)) ||
        (def->stateFlags & kGroupStateSound) || (tf & (kTrickNoDraw | kTrickEditorVisible)))
        f |= kDrawEditorOnly;
    if (def->soundRadius != 0) f |= kDrawHasSound;
    if (inTray) f |= kDrawInTray;
    r->flags = f;
}

float groupVisDistSqr(const GroupDrawCtx* ctx, const GroupDrawRecord* r, const Vec3 c) { return visDistSqr(ctx, r, c); }

namespace {

// The level-of-detail and fog fade without the night glow; -1 when a band hides the piece.
[[gnu::always_inline]] inline float lodFade(const AutoLOD* lod, const GroupDef* def, Model* model, float distance,
                                            const GroupDrawCtx* ctx, int mode, bool* fogged, float* fog) {
    const float lodNear = lod ? lod->lodNear : def->lodNear, nearFade = lod ? lod->lodNearFade : def->lodNearFade;
    const float s = g_gameVars.lodScale * ctx->scale;
    const float far = (lod ? lod->lodFar : def->lodFar) * s, farFade = (lod ? lod->lodFarFade : def->lodFarFade) * s;
    const float fr = (fadeApplies(ctx, def->editFlags & kGroupEditParentFade) ? ctx->focusRadius : def->radius) + st().fogClipDistance;
    *fogged = !(trickFlags(model) & kTrickNoFog) && mode != kTrayModeNone && distance > fr;
    *fog = 1.0f;
    if (*fogged && !(ctx->mode & kCtxNoFogClip) && st().fogClipOn) *fog = std::clamp(1.0f - (distance - fr) * 0.01f, 0.0f, 1.0f);
    const bool window = (def->stateFlags & kGroupStateVisWindow) != 0;
    if (distance < lodNear * s) {
        const float e = lodNear * s - distance;
        if (e >= nearFade * s) return -1;
        return 1.0f - e / (nearFade * s);
    }
    if (distance > far) {
        if (window) return 2.0f;  // fully opaque beyond its range, fog aside
        const float e = distance - far;
        if (e >= farFade) return -1;
        return 1.0f - e / farFade;
    }
    return window ? std::max(distance / far, 0.31f) : 1.0f;
}

}  // namespace

int groupLodAlpha(const AutoLOD* lod, const GroupDef* def, Model* model, float distance, const GroupDrawCtx* ctx, int mode,
                  bool* fogged, uint8_t* alphaByte) {
    bool fg = false;
    float f = 1.0f;
    float a = lodFade(lod, def, model, distance, ctx, mode, &fg, &f);
    if (fogged) *fogged = fg;
    uint8_t byte = 255;
    if (alphaByte) *alphaByte = byte;
    if (a < 0) return 0;
    if (a > 1.5f) return 255;
    float w = 255.0f;
    if ((trickFlags(model) & kTrickNightLight) && !(trickDerived(model) & kDerivedNightExempt)) w = st().nightGlow;
    if (ctx->alpha != 0) {
        if (ctx->renderData && ctx->renderData->fading) {
            const int b = int(ctx->alpha * 255.0f);
            byte = uint8_t(std::clamp(b, 0, 254));
            if (ctx->alpha < 0.0001f) return 0;
        } else {
            a *= ctx->alpha;
        }
    }
    if (alphaByte) *alphaByte = byte;
    return int(w * f * a);
}

int groupShadowLodAlpha(const AutoLOD* lod, const GroupDef* def, Model* model, float distance, const GroupDrawCtx* ctx,
                        int mode) {
    bool fg = false;
    float f = 1.0f;
    const float a = lodFade(lod, def, model, distance, ctx, mode, &fg, &f);
    if (a < 0) return 0;
    if (a > 1.5f) return 255;
    return int(255.0f * f * a * (ctx->alpha != 0 ? ctx->alpha : 1.0f));
}

int groupDrawDef(GroupDrawRecord* record, const Mat4 view, DefTracker* tracker, int mode, const GroupDrawCtx* ctx, int index) {
    return drawDef(Walk{false}, record, view, tracker, mode, ctx, index);
}

int groupDrawDefShadow(GroupDrawRecord* record, const Mat4 view, DefTracker* tracker, int mode, const GroupDrawCtx* ctx,
                       int index) {
    return drawDef(Walk{true}, record, view, tracker, mode, ctx, index);
}

void groupDrawWorld(const Mat4 camera, const Mat4 view) {
    beginWalk(camera);
    GroupDrawState& s = st();
    std::memcpy(s.viewMatrix, view, sizeof(Mat4));
    GroupDrawCtx ctx{};
    ctx.scale = 1.0f;
    const DevToolsServices& dev = svcDevTools();
    const bool editor = VTR_CALL_HOOK(dev, editorActive);
    // Only the editor's search flag outlives the frame.
    s.flags &= kGroupDrawSearchVisible;
    if (editor || (g_gameVars.seeEverything & 1)) s.flags |= kGroupDrawEditorObjects;
    const int kind = gfx_state.viewKind;
    const bool shadowView = kind >= kViewportKindShadowFirst && kind <= kViewportKindShadowLast;
    const int mode = (kind == kViewportKindWaterReflection || kind == kViewportKindPlanarReflection || editorObjectsShown())
                         ? kTrayModeNone
                         : kTrayModeOutdoor;
    s.flags |= kGroupDrawOutdoors;
    if (gfx_state.viewZocclusion && !shadowView) s.flags |= kGroupDrawZOcclusion;
    const GroupDrawHooks& h = md().hooks;
    if (mode != kTrayModeNone && (s.flags & kGroupDrawZOcclusion) && VTR_HOOK_INSTALLED(h, zoInitFrame)) h.zoInitFrame(camera, view, g_gameVars.nearz);
    if (!g_gameVars.nowelding && mode != kTrayModeNone) s.flags |= kGroupDrawWelding;
    if (mode != kTrayModeNone && VTR_HOOK_INSTALLED(h, vistrayDrawCameraTray)) h.vistrayDrawCameraTray();
    if (s.flags & kGroupDrawOutdoors) {
        if (mode != kTrayModeNone && VTR_HOOK_INSTALLED(h, vistrayClearDrawn)) h.vistrayClearDrawn();
        const GroupInfo* info = groupInfo();
        const Walk w{shadowView};
        int index = 0;
        for (int i = 0; i < info->refCount; ++i) {
            DefTracker* t = info->refs[i];
            if (!t || !t->def) continue;
            if (t->visTray && mode != kTrayModeNone && !shadowView) {
                VTR_CALL_HOOK(h, vistrayNoteTracker, t, index);
            } else {
                GroupDrawRecord r{};
                groupDrawParamsInit(t->def, &r, &t->mat, ctx.scale, t->visTray != nullptr);
                drawDef(w, &r, view, t, mode, &ctx, index);
            }
            index += 1 + t->def->subtreeCount;
        }
        if (mode != kTrayModeNone && VTR_HOOK_INSTALLED(h, vistrayDrawVisible)) h.vistrayDrawVisible();
    }
    // The editors' models go into the list this view is building, which the view draws once the
    // walk is done. The shadow twin draws casters only.
    if (editor && !shadowView && VTR_HOOK_INSTALLED(h, editorFloatingGroups)) h.editorFloatingGroups();
    if ((gfx_state.flags & kGfxMainView) && VTR_HOOK_INSTALLED(h, baseEditOverlay)) h.baseEditOverlay();
}

void groupDrawVolumeBox(GroupDrawCtx* ctx, const Vec3 c, GroupDef* def, const Mat4 modelView, float d2, int mode,
                        int index) {
    if (!ctx || !def) return;
    const GroupDef* first = def->count > 0 ? def->entries[0].def : nullptr;
    GroupDef* box = groupDefFindWithLoad(first && isVisTray(first) ? "tray_collision_box_16x16" : "collision_box_16x16");
    if (!box || !box->model) return;
    Mat4 m;
    std::memcpy(m, modelView, sizeof(Mat4));
    for (int k = 0; k < 3; ++k) {
        const float size = box->max[k] - box->min[k];
        const float f = size != 0 ? def->volumeSize[k] / size : 0.0f;
        for (int j = 0; j < 3; ++j) m[k][j] *= f;
    }
    GroupDrawCtx copy = *ctx;
    if (box->visDist != 0) copy.scale *= def->visDist / box->visDist;
    Piece p = defPiece(box, m, c, nullptr, d2, mode, index, &copy);
    drawModel(p, false);
}

void groupDrawDefMat(const EntLight* lightSet, const uint8_t* ownerAlpha, GroupDef* def, const Mat4 modelView,
                     DefTracker* tracker, float scale, DefTracker* lightTracker, int index, GroupOwnerFx* ownerFx) {
    if (!def) return;
    GroupDrawState& s = st();
    s.lightSet = lightSet;
    s.ownerAlpha = ownerAlpha;
    s.ownerFx = ownerFx;
    if (ownerFx) ownerFx->drawn = 0;
    s.flags &= ~kGroupDrawWelding;  // stays off until the next world walk
    GroupDrawCtx ctx{};
    ctx.scale = scale;
    ctx.lightTracker = lightTracker;
    Mat4 identity;
    identityMat4(identity);
    GroupDrawRecord r{};
    groupDrawParamsInit(def, &r, &identity, scale, false);
    drawDef(Walk{false}, &r, modelView, tracker, kTrayModeNone, &ctx, index);
    s.lightSet = nullptr;
    s.ownerAlpha = nullptr;
    s.ownerFx = nullptr;
}

int groupDrawRefByIndex(int index, const Mat4 view) {
    DefTracker* t = groupRefFromId(index - 1);
    if (!t || !t->def) return 0;
    Mat4 m;
    mulMat4(t->mat, view, m);
    groupDrawDefMat(nullptr, nullptr, t->def, m, t, 1.0f, nullptr, -1);
    return 1;
}
