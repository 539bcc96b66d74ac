// Def bounds and derived flags.
#include "world/groupbounds.h"

#include <algorithm>
#include <cstring>

#include "anim/model.h"
#include "anim/trick.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/groupwalk.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace {

constexpr float kHalf = 0.5f;
// A model flag that keeps the model out of the largest-child choice.
constexpr uint32_t kModelFlagNotLargest = 0x4;

// Content bits a recalculation derives afresh (the others are the def's own or stay set).
constexpr uint32_t kDerivedContent =
    kGroupContentDynamic | kGroupContentDynamicBelow | kGroupContentVisTrayBelow |
    kGroupContentAmbientBelow | kGroupContentLightBelow | kGroupContentFogBelow |
    kGroupContentVolumeBelow | kGroupContentBeaconBelow | kGroupContentPropertiesBelow |
    kGroupContentNoFogClipBelow | kGroupContentVolumeTriggerBelow | kGroupContentWelding;

// A child's content bits and the bits they set in the parent, in the order they are applied.
struct Propagation {
    uint32_t childBits;
    uint32_t parentBits;
};
// Each row is tested against the child alone and only adds bits to the parent, so a feature climbs
// one level per def in a bottom-up pass. A child with Dynamic gives its parent DynamicBelow and
// NeedsTracker, and DynamicBelow then does the same for the grandparent.
constexpr Propagation kPropagation[] = {
    {kGroupContentAmbient | kGroupContentAmbientBelow,
     kGroupContentAmbientBelow | kGroupContentNeedsTracker},
    {kGroupContentBeacon | kGroupContentBeaconBelow, kGroupContentBeaconBelow},
    {kGroupContentOmni | kGroupContentLightBelow, kGroupContentLightBelow},
    {kGroupContentCubemap | kGroupContentCubemapBelow, kGroupContentCubemapBelow},
    {kGroupContentVolume | kGroupContentVolumeBelow, kGroupContentVolumeBelow},
    {kGroupContentFog | kGroupContentFogBelow, kGroupContentFogBelow},
    {kGroupContentNoFogClip | kGroupContentNoFogClipBelow, kGroupContentNoFogClipBelow},
    {kGroupContentProperties | kGroupContentPropertiesBelow, kGroupContentPropertiesBelow},
    {kGroupContentVisTray, kGroupContentNeedsTracker},
    {kGroupContentNeedsTracker, kGroupContentNeedsTracker},
    {kGroupContentVisTray | kGroupContentVisTrayBelow, kGroupContentVisTrayBelow},
    {kGroupContentDynamic | kGroupContentDynamicBelow,
     kGroupContentDynamicBelow | kGroupContentNeedsTracker},
};

bool notLoaded(const GroupDef* def) {
    return def->stateFlags & kGroupStateNotLoaded;
}

// The box starts inside out, so the first point grown into it becomes both corners: after x = 5
// alone, min and max x are both 5.
void setUnset(Vec3 min, Vec3 max) {
    setVec3(min, kBoundsUnset, kBoundsUnset, kBoundsUnset);
    setVec3(max, -kBoundsUnset, -kBoundsUnset, -kBoundsUnset);
}

void growPoint(const Vec3 p, Vec3 min, Vec3 max) {
    for (int a = 0; a < 3; ++a) {
        min[a] = std::min(min[a], p[a]);
        max[a] = std::max(max[a], p[a]);
    }
}

// Grows min..max by the box bmin..bmax under mat.
void growBox(const Mat4 mat, const Vec3 bmin, const Vec3 bmax, Vec3 min, Vec3 max) {
    // Bits 0, 1 and 2 of corner pick max over min on x, y and z, so corner 5 is max x, min y, max
    // z. All eight are needed because a rotation can make any of them an extreme.
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p = {(corner & 1) ? bmax[0] : bmin[0], (corner & 2) ? bmax[1] : bmin[1],
                        (corner & 4) ? bmax[2] : bmin[2]};
        Vec3 w;
        mulVecMat4(mat, p, w);
        growPoint(w, min, max);
    }
}

// Radius of the sphere around the box centre that passes through its corners: a 2 by 4 by 4 box
// has a diagonal of 6 and gives 3.
float halfDiagonal(const Vec3 min, const Vec3 max) {
    Vec3 d;
    subVec3(max, min, d);
    return lengthVec3(d) * kHalf;
}

// Distance from p to child's mid placed by mat.
float placedMidDistance(const Vec3 p, const Mat4 mat, const GroupDef* child) {
    Vec3 mid;
    mulVecMat4(mat, child->mid, mid);
    return distance3(p, mid);
}

const char* modelName(const Model* m) {
    return m && m->name ? m->name : "";
}

uint32_t modelTrickFlags(const Model* m) {
    return m && m->trick ? m->trick->flags1 : 0;
}

bool isFxType(const GroupDef* def) {
    return def->type && nocase::endsWith(def->type, ".fx");
}

// Works in post-order, since a def's box, reaches and flags are built from the finished values of
// its children. The done mark lets a def placed many times be computed once. A child that
// groupWalkEnter refuses is not descended into, but its parent still uses the values it currently
// holds.
void recalc(GroupDef* def, uint32_t walk) {
    if (def->editFlags & kGroupEditRecalcDone) return;
    // Loading comes before the loop because the loop reads count and entries. A def that is still
    // not loaded afterwards keeps its old values, as both calls below return early for it.
    if (notLoaded(def) && VTR_HOOK_INSTALLED(worldSvcLoader(), ensureLoaded)) worldSvcLoader().ensureLoaded(def);
    for (int i = 0; i < def->count; ++i) {
        GroupEnt& ent = def->entries[i];
        ent.flags = 0;
        if (!ent.def) continue;
        uint32_t saved;
        if (!groupWalkEnter(ent.def, def, walk, &saved)) continue;
        recalc(ent.def, walk);
        groupWalkLeave(ent.def, saved);
    }
    // Bounds go first: groupDefRecalcFlags measures child distances from the new mid and subtracts
    // the new radius.
    groupSetBounds(def);
    groupDefRecalcFlags(def);
    def->editFlags |= kGroupEditRecalcDone;
}

void clearDoneMarks() {
    GroupInfo* g = groupInfo();
    for (int f = 0; f < g->fileCount; ++f) {
        GroupFile* file = g->files[f];
        for (int i = 0; i < file->count; ++i)
            if (GroupDef* def = file->defs[i]) def->editFlags &= ~kGroupEditRecalcDone;
    }
}

void recalcFileDefs(GroupFile* file) {
    for (int i = 0; file && i < file->count; ++i)
        if (GroupDef* def = file->defs[i]) groupRecalcDef(def);
}

}  // namespace

// Note the parameter order, max before min. The result replaces whatever the two held, unlike the
// growing functions here.
void trackerGetBounds(const Mat4 mat, Vec3 max, Vec3 min, const GroupDef* def) {
    setVec3(min, kBoundsWorldUnset, kBoundsWorldUnset, kBoundsWorldUnset);
    setVec3(max, -kBoundsWorldUnset, -kBoundsWorldUnset, -kBoundsWorldUnset);
    growBox(mat, def->min, def->max, min, max);
}

void groupChildBounds(const Mat4 mat, const GroupDef* child, Vec3 min, Vec3 max) {
    Vec3 bmin, bmax;
    trackerGetBounds(mat, bmax, bmin, child);
    const float span = 2 * child->radius;
    // With a radius of 5 the span is 10: a 12 by 11 by 10 box gives way to a 10 by 10 by 10 one
    // around the placed mid, while 12 by 11 by 9 is kept because one axis is already tighter.
    if (bmax[0] - bmin[0] >= span && bmax[1] - bmin[1] >= span && bmax[2] - bmin[2] >= span) {
        // The sphere is the tighter of the two.
        Vec3 mid;
        mulVecMat4(mat, child->mid, mid);
        for (int a = 0; a < 3; ++a) {
            bmin[a] = mid[a] - child->radius;
            bmax[a] = mid[a] + child->radius;
        }
    }
    // Two opposite corners are enough here, as the box is already aligned to the axes of min..max.
    growPoint(bmin, min, max);
    growPoint(bmax, min, max);
}

// The caller must initialise min and max, as this only grows them. It reads model boxes directly
// instead of the stored def boxes, so it does not depend on an earlier recalculation of the
// bounds.
void groupTreeBounds(const GroupDef* def, const Mat4 mat, Vec3 min, Vec3 max) {
    if (!def || (def->stateFlags & kGroupStateVolumeTrigger)) return;
    const uint32_t walk = groupWalkBegin();
    struct Step {
        static void run(const GroupDef* d, const Mat4 m, Vec3 lo, Vec3 hi, uint32_t walk) {
            if (d->stateFlags & kGroupStateVolumeTrigger) return;
            const Model* model = d->model;
            // An excluded model only loses its own box; the children below are still visited.
            if (model && !nocase::endsWith(modelName(model), "__PARTICLE") &&
                !(modelTrickFlags(model) & kTrickNoColl))
                growBox(m, model->min, model->max, lo, hi);
            for (int i = 0; i < d->count; ++i) {
                GroupDef* child = d->entries[i].def;
                if (!child) continue;
                uint32_t saved;
                if (!groupWalkEnter(child, d, walk, &saved)) continue;
                Mat4 placed;
                // Combines the child's placement with the matrix accumulated so far, so model
                // boxes at any depth land in the space of the starting matrix.
                mulMat4Swapped(m, *d->entries[i].mat, placed);
                run(child, placed, lo, hi, walk);
                groupWalkLeave(child, saved);
            }
        }
    };
    // The walk mark is stored in the def itself, so even this read-only query needs a writable
    // pointer.
    GroupDef* d = const_cast<GroupDef*>(def);
    uint32_t saved;
    if (!groupWalkEnter(d, nullptr, walk, &saved)) return;
    Step::run(def, mat, min, max, walk);
    groupWalkLeave(d, saved);
}

// With no usable root reference the box stays inside out, min 8e8 and max -8e8, and callers must
// expect that.
void groupWorldBounds(Vec3 min, Vec3 max) {
    setUnset(min, max);
    GroupInfo* g = groupInfo();
    for (int i = 0; i < g->refCount; ++i) {
        const DefTracker* ref = g->refs[i];
        if (ref && ref->def) growBox(ref->mat, ref->def->min, ref->def->max, min, max);
    }
}

void groupSetBounds(GroupDef* def) {
    if (!def || notLoaded(def)) return;
    Vec3 min, max;
    setUnset(min, max);
    float modelRadius = 0;
    if (const Model* model = def->model) {
        copyVec3(min, model->min);
        copyVec3(max, model->max);
        modelRadius = halfDiagonal(model->min, model->max);
    }
    bool grown = def->model != nullptr;
    for (int i = 0; i < def->count; ++i) {
        const GroupEnt& ent = def->entries[i];
        if (!ent.def) continue;
        groupChildBounds(*ent.mat, ent.def, min, max);
        grown = true;
    }
    // A volume's size overrides the model and children. The box is centred on x and z but stands
    // on y = 0: size (10, 4, 6) gives (-5, 0, -3) to (5, 4, 3), with mid (0, 2, 0).
    if (def->contentFlags & kGroupContentVolume) {
        const float* s = def->volumeSize;
        setVec3(min, -kHalf * s[0], 0, -kHalf * s[2]);
        setVec3(max, kHalf * s[0], s[1], kHalf * s[2]);
    } else if (!grown) {
        // Also when every placement is empty: the unset box would give a radius of 1e9.
        zeroVec3(min);
        zeroVec3(max);
    }
    copyVec3(def->min, min);
    copyVec3(def->max, max);
    def->radius = halfDiagonal(min, max);
    for (int a = 0; a < 3; ++a)
        def->mid[a] = min[a] + kHalf * (max[a] - min[a]);

    // Replaces the half diagonal with the farthest extent of the child spheres, measured from the
    // mid just set: a child of radius 1 whose mid lies 4 away gives 5. This can come out smaller
    // or larger than the half diagonal.
    if (!(def->contentFlags & kGroupContentVolume) && def->count > 0) {
        float reach = 0;
        for (int i = 0; i < def->count; ++i) {
            const GroupEnt& ent = def->entries[i];
            if (ent.def)
                reach = std::max(reach,
                                 placedMidDistance(def->mid, *ent.mat, ent.def) + ent.def->radius);
        }
        if (reach != 0) def->radius = reach;
    }
    // The reach above counts children only, so the def's own model sets a lower limit.
    def->radius = std::max(def->radius, modelRadius);
}

void groupDefRecalcFlags(GroupDef* def) {
    if (!def || notLoaded(def)) return;
    // Derived bits are cleared first, or a bit would outlive the removal of the child that caused
    // it.
    def->editFlags &= ~kGroupEditParentFadeBelow;
    def->contentFlags &= ~kDerivedContent;
    if (groupDefHasProperty(def, "DoWelding")) def->contentFlags |= kGroupContentWelding;
    // Empty placements count too, and a child placed twice adds its subtree twice: two placements
    // of a def with a subtree count of 4 give 2 + 4 + 4 = 10.
    def->subtreeCount = def->count;
    def->largestChild = -1;

    constexpr uint32_t kNotDrawnContent =
        kGroupContentCubemap | kGroupContentFog | kGroupContentVolume | kGroupContentOmni;
    bool nothingDrawable = !def->model || (def->contentFlags & kNotDrawnContent) ||
                           (def->stateFlags & kGroupStateSound);
    if (!nothingDrawable)
        nothingDrawable = modelTrickFlags(def->model) & (kTrickNoDraw | kTrickEditorVisible);
    if (def->stateFlags & kGroupStateFx) nothingDrawable = false;
    if (nothingDrawable)
        def->contentFlags |= kGroupContentNothingDrawable;
    else
        def->contentFlags &= ~kGroupContentNothingDrawable;

    // Zero stands for unset. Parents multiply visDist by this scale, so leaving it at 0 would wipe
    // out the def's visibility distance in their sums.
    if (def->lodScale == 0) def->lodScale = 1.0f;
    float reach = 0, far = 0;
    if (const Model* model = def->model) {
        reach = halfDiagonal(model->min, model->max) + def->radiusExt;
        // The hook has to run before the next line, which reads the lod distances.
        if (def->lodFar == 0 && VTR_HOOK_INSTALLED(worldSvcLoader(), recalcLod)) worldSvcLoader().recalcLod(def);
        far = def->lodFar + def->lodFarFade;
    }
    float soundReach = def->soundRadius;
    float largestModel = -1.0f;
    if (groupDefHasProperty(def, "Health")) def->contentFlags |= kGroupContentDynamic;

    for (int i = 0; i < def->count; ++i) {
        const GroupEnt& ent = def->entries[i];
        const GroupDef* c = ent.def;
        if (!c) continue;
        const float d = placedMidDistance(def->mid, *ent.mat, c);
        if (const Model* m = c->model) {
            // The strict comparison keeps the first of equally large models, and the start value
            // of -1 lets a model of radius 0 qualify.
            if (!(m->flags & kModelFlagNotLargest) && !(modelTrickFlags(m) & kTrickAdditive) &&
                c->lodNear == 0 && m->radius > largestModel) {
                def->largestChild = i;
                largestModel = m->radius;
            }
        }
        reach = std::max(reach, d + c->radiusExt + c->radius);
        // A child 10 away with lodScale 2 and visDist 100 must be visible from 210, so the parent
        // has to be too.
        far = std::max(far, d + c->lodScale * c->visDist);
        // A silent child is skipped, because its distance alone would otherwise widen the sound
        // reach.
        if (c->soundRadius != 0) soundReach = std::max(soundReach, d + c->soundRadius);

        for (const Propagation& p : kPropagation)
            if (c->contentFlags & p.childBits) def->contentFlags |= p.parentBits;
        if ((c->stateFlags & kGroupStateVolumeTrigger) ||
            (c->contentFlags & kGroupContentVolumeTriggerBelow))
            def->contentFlags |= kGroupContentVolumeTriggerBelow;
        // One drawable child is enough to make the whole def count as drawable, whatever its own
        // model said above.
        if (!(c->contentFlags & kGroupContentNothingDrawable))
            def->contentFlags &= ~kGroupContentNothingDrawable;

        // Parent fade climbs until it meets a child with fade-node bits set, which stops it there.
        if ((c->editFlags & (kGroupEditParentFade | kGroupEditParentFadeBelow)) &&
            !(c->editFlags & kGroupEditFadeNodeMask))
            def->editFlags |= kGroupEditParentFadeBelow;
        if ((c->editFlags & kGroupEditKeyLight) && (def->contentFlags & kGroupContentOmni))
            def->editFlags |= kGroupEditKeyLight;
        def->subtreeCount += c->subtreeCount;
    }

    if (isFxType(def)) {
        def->contentFlags |= kGroupContentNeedsTracker;
        def->stateFlags |= kGroupStateFx;
    }
    def->visDist = far;
    // A nonzero radiusExt is kept; only 0 is filled in. A reach of 12 with radius 10 gives 2,
    // while a volume with no model or children has reach 0, goes negative and is raised to 0
    // below.
    if (def->radiusExt == 0) def->radiusExt = reach - def->radius;
    if (def->radiusExt < 0) def->radiusExt = 0;
    def->soundRadius = soundReach;
    // Comes after the general assignment so that a volume gets the fixed distance whatever its
    // children need.
    if (def->contentFlags & kGroupContentVolume) def->visDist = kVolumeVisDist;
}

// A def still marked done from an earlier pass is left as it is, so its mark must be cleared
// before a change shows. Only the def and its subtree are recomputed, not the defs that place it.
void groupRecalcDef(GroupDef* def) {
    if (!def || (def->editFlags & kGroupEditRecalcDone)) return;
    const uint32_t walk = groupWalkBegin();
    uint32_t saved;
    if (!groupWalkEnter(def, nullptr, walk, &saved)) return;
    recalc(def, walk);
    groupWalkLeave(def, saved);
}

// Marks are cleared once for the whole pass and then shared by all files, so a def reached first
// as a child is skipped when its own slot comes up.
void groupRecalcAll() {
    clearDoneMarks();
    GroupInfo* g = groupInfo();
    for (int f = 0; f < g->fileCount; ++f)
        recalcFileDefs(g->files[f]);
}

void groupRecalcFile(GroupFile* file) {
    // Clears the marks in every listed file, not just this one, since children may belong to other
    // files and would otherwise be skipped with stale values.
    clearDoneMarks();
    recalcFileDefs(file);
}
