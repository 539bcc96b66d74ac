// Automatic grouping of placed geometry.
#include "world/autogroup.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/nocase.h"
#include "core/stringutil.h"
#include "file/conprint.h"
#include "system/loadprogress.h"
#include "world/grid.h"
#include "world/group.h"
#include "world/groupbounds.h"
#include "world/groupwalk.h"
#include "world/maploader.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace {

// Rebuilds the children of one placed def as a tree of generated groups, and can take a generated
// group apart again. groupAutoGroup flattens the children, opens the tracker to get a child
// tracker for each piece, and passes these to split. split recurses by octant and has
// groupMakeAutoGroup join each set of two or more; the root reference this gives back is a tracker
// like its inputs, so the level above can group it in turn. The steps share the list of root
// references, where a null def marks a slot that rootSlot may reuse.
struct Piece {
    GroupDef* def;
    Mat4 mat;
};

// The pieces a def's entry stands for: a flattenable group's children (themselves expanded),
// each under the product of the matrices, or the entry itself.
void expand(GroupDef* def, const Mat4 mat, std::vector<Piece>* out, uint32_t walk) {
    uint32_t saved;
    // groupWalkEnter is tested last, so a def rejected by the other tests was never entered and
    // this path can return without a groupWalkLeave.
    if (!def || !groupCanFlatten(def) || def->count == 0 ||
        !groupWalkEnter(def, nullptr, walk, &saved)) {
        Piece p{def, {}};
        copyMat4(p.mat, mat);
        out->push_back(p);
        return;
    }
    for (int i = 0; i < def->count; ++i) {
        // Each child gets its own product, so siblings all start from the same parent matrix. With
        // translations alone, a child at x 1 in a group at x 10 becomes a piece at x 11.
        Mat4 m;
        mulMat4Swapped(mat, *def->entries[i].mat, m);
        expand(def->entries[i].def, m, out, walk);
    }
    groupWalkLeave(def, saved);
}

// Leaves t->def set, because callers still read it; a caller that wants a root slot freed must
// null the def itself.
void closeTracker(DefTracker* t) {
    if (!t) return;
    if (t->def) groupDefStamp(t->def);
    trackerGridRemove(t, worldGrid());
    VTR_CALL_HOOK(worldSvcGraphics(), vistrayRemoveTracker, t);
    trackerClose(t);
}

// The caller must set def before asking for another slot: a reused slot comes back with a null
// def, so the next call would return it again.
DefTracker* rootSlot() {
    GroupInfo* g = groupInfo();
    for (int i = 0; i < g->refCount; ++i) {
        DefTracker* t = g->refs[i];
        if (!t || t->def) continue;
        // Closed before the reset, which would otherwise overwrite the tracker's hold on its
        // children. The reset also clears the id, so it is set again to the slot's index.
        trackerClose(t);
        *t = DefTracker{};
        t->id = i;
        groupRefStamp(t);
        return t;
    }
    DefTracker* t = groupRefNew();
    groupRefStamp(t);
    return t;
}

void worldMid(const DefTracker* t, Vec3 out) {
    mulVecMat4(t->mat, t->def->mid, out);
}

// Returns one tracker standing for the whole list, or null if nothing is left. Box and limit halve
// at each level: half extents of 256, 128, 256 start with limit 256, and the next level uses 128.
DefTracker* split(const Vec3 c, const Vec3 h, float limit, std::vector<DefTracker*> list,
                  int depth) {
    const bool small =
        h[0] <= kAutoGroupSmallHalf && h[1] <= kAutoGroupSmallHalf && h[2] <= kAutoGroupSmallHalf;
    const bool medium = h[0] <= kAutoGroupMediumHalf && h[1] <= kAutoGroupMediumHalf &&
                        h[2] <= kAutoGroupMediumHalf;
    const int n = int(list.size());
    // Twelve pieces in a box of half extents 60, 10, 60 stay together: the box is not small, but
    // it is medium and 12 is below 20. Twenty-five pieces there would be split.
    if (n < kAutoGroupFewPieces || small || (n < kAutoGroupMediumPieces && medium) ||
        depth >= kAutoGroupMaxDepth) {
        // A lone piece is returned unwrapped, so the result can be one of the caller's own child
        // trackers instead of a new root.
        if (n == 1) return list[0];
        return n ? groupMakeAutoGroup(list.data(), n) : nullptr;
    }
    std::vector<DefTracker*> octants[8], results;
    for (DefTracker* t : list) {
        if (!t->def) continue;
        // Measured along the def's own axes, without the tracker's matrix. At limit 128 a piece
        // 300 wide (half 150) stays on this level beside the octants' results.
        bool fits = true;
        for (int a = 0; a < 3; ++a)
            fits = fits && (t->def->max[a] - t->def->min[a]) * 0.5f < limit;
        if (!fits) {
            results.push_back(t);
            continue;
        }
        Vec3 mid;
        worldMid(t, mid);
        // Bit 0 is x, bit 1 y, bit 2 z; a mid exactly on the centre goes to the lower side. With
        // centre 0, 0, 0 a mid of 5, -3, 2 gives 1 + 4 = 5.
        const int o = (mid[0] > c[0] ? 1 : 0) | (mid[1] > c[1] ? 2 : 0) | (mid[2] > c[2] ? 4 : 0);
        octants[o].push_back(t);
    }
    for (int o = 0; o < 8; ++o) {
        if (octants[o].empty()) continue;
        Vec3 hc, hh;
        for (int a = 0; a < 3; ++a) {
            hh[a] = h[a] * 0.5f;
            // Decodes the same bits: octant 5 of a box at 0 with half extents 64 is centred on 32,
            // -32, 32.
            hc[a] = c[a] + ((o >> a) & 1 ? hh[a] : -hh[a]);
        }
        if (DefTracker* r = split(hc, hh, limit * 0.5f, octants[o], depth + 1))
            results.push_back(r);
    }
    if (results.size() == 1) return results[0];
    return results.empty() ? nullptr : groupMakeAutoGroup(results.data(), int(results.size()));
}

}  // namespace

// A def may be dissolved only if it carries nothing of its own that its children would lose. The
// name test ignores case and also accepts the generated "grpa" names.
bool groupCanFlatten(const GroupDef* def) {
    if (!def || def->model || def->properties || def->texSwaps || !def->name ||
        !nocase::startsWith(def->name, "grp"))
        return false;
    constexpr uint32_t kStates = kGroupStateTint | kGroupStateReplaceTex0 | kGroupStateReplaceTex1 |
                                 kGroupStateAlpha | kGroupStateSound | kGroupStateFx |
                                 kGroupStateVisWindow | (0x7Fu << 5) | kGroupStateVisBlocker |
                                 kGroupStateVisAngleBlocker | kGroupStateVisDoorFrame |
                                 kGroupStateVisOutside;
    constexpr uint32_t kContent = kGroupContentDynamic | kGroupContentVisTray |
                                  kGroupContentAmbient | kGroupContentOmni | kGroupContentCubemap |
                                  kGroupContentFog | kGroupContentBeacon | kGroupContentNoFogClip |
                                  kGroupContentNoColl;
    if ((def->stateFlags & kStates) || (def->contentFlags & kContent)) return false;
    const uint32_t fade = (def->editFlags & kGroupEditFadeNodeMask) >> kGroupEditFadeNodeShift;
    if (fade == 2 || def->lodScale != 1.0f) return false;
    // Fade value 1 blocks flattening only when a direct child has the parent-fade flag, since that
    // child would lose this parent.
    if (fade == 1)
        for (int i = 0; i < def->count; ++i)
            if (def->entries[i].def && (def->entries[i].def->editFlags & kGroupEditParentFade))
                return false;
    return true;
}

DefTracker* groupMakeAutoGroup(DefTracker** trackers, int count) {
    GroupDef* def = groupDefNew(nullptr);
    char name[kGroupStringSize * 2];
    groupMakeUniqueName(name, sizeof name, "grpa", "");
    groupDefAddName(name, nullptr, def);
    def->contentFlags |= kGroupContentAutoGrouped;
    def->lodScale = 1;
    for (int i = 0; i < count; ++i) {
        // Must precede the close and the clearing of def below, as it reads the tracker's def and
        // matrix.
        groupDefAddChild(def, trackers[i]->def, trackers[i]->mat);
        closeTracker(trackers[i]);
        // A root made by an inner split lives on inside this group only.
        if (!trackers[i]->parent) trackers[i]->def = nullptr;
    }
    groupSetBounds(def);
    Vec3 mid;
    // A copy, because def->mid is zeroed below while the root reference still needs the old value.
    // Pieces at x 100 and 120 with mid 110 move to -10 and 10, and the reference goes to 110.
    copyVec3(mid, def->mid);
    for (int i = 0; i < def->count; ++i)
        subVec3((*def->entries[i].mat)[3], mid, (*def->entries[i].mat)[3]);
    subVec3(def->min, mid, def->min);
    subVec3(def->max, mid, def->max);
    zeroVec3(def->mid);
    groupDefRecalcFlags(def);
    groupDefStamp(def);
    // Taken only after the loop is done with its inputs, since rootSlot may wipe and return a slot
    // the loop has just freed.
    DefTracker* ref = rootSlot();
    ref->def = def;
    ref->defVersion = def->version;
    identityMat4(ref->mat);
    copyVec3(ref->mat[3], mid);
    trackerUpdateMidRadius(ref);
    return ref;
}

void groupAutoGroup(DefTracker* tracker) {
    if (!tracker || !tracker->def) return;
    loadStartPrintf("AutoGroup.. ");
    GroupInfo* g = groupInfo();
    // Read before the first stamp, which closeTracker makes below, so the final loop can tell
    // which defs have a newer version.
    const int32_t before = g->modCounter;
    GroupDef* def = tracker->def;
    closeTracker(tracker);
    const uint32_t walk = groupWalkBegin();
    std::vector<Piece> pieces;
    // Children are loaded before flattening, which decides by their flags, model and entries.
    for (int i = 0; i < def->count; ++i) {
        uint32_t saved;
        GroupDef* c = def->entries[i].def;
        if (c && !groupWalkEnter(c, def, walk, &saved)) continue;
        groupDefEnsureLoaded(c);
        if (c) groupWalkLeave(c, saved);
    }
    groupRecalcAll();

    // Flatten: kept entries stay in order, expanded ones are appended.
    std::vector<Piece> kept, added;
    const uint32_t flat = groupWalkBegin();
    for (int i = 0; i < def->count; ++i) {
        GroupDef* c = def->entries[i].def;
        Piece p{c, {}};
        copyMat4(p.mat, *def->entries[i].mat);
        if (c && groupCanFlatten(c) && c->count)
            expand(c, p.mat, &added, flat);
        else
            kept.push_back(p);
    }
    // The pieces hold copies of the matrices, so the entries can go. Entries A, G (holding b and
    // c), D come back as A, D, b, c if G can be flattened.
    while (def->count)
        groupDefRemoveChild(def, def->count - 1);
    for (const Piece& p : kept)
        groupDefAddChild(def, p.def, p.mat);
    for (const Piece& p : added)
        groupDefAddChild(def, p.def, p.mat);
    groupDefStamp(def);
    groupRecalcAll();
    trackerGridAddRef(tracker);
    trackerOpen(tracker);
    conPrintf("ungrouped to %d groups.. ", tracker->count);

    std::vector<DefTracker*> children;
    // These point into tracker->entries, so the tracker must stay open until split has finished.
    for (int i = 0; i < tracker->count; ++i)
        children.push_back(&tracker->entries[i]);
    Vec3 c, h;
    for (int a = 0; a < 3; ++a) {
        // With min -100, max 300 and a translation of 50, the centre is 150 and the half extent
        // 200.
        c[a] = (def->min[a] + def->max[a]) * 0.5f + tracker->mat[3][a];
        h[a] = (def->max[a] - def->min[a]) * 0.5f;
    }
    const float limit = std::max(h[0], std::max(h[1], h[2]));
    DefTracker* result = split(c, h, limit, children, 0);
    if (result) {
        GroupDef* top = result->def;
        Mat4 at;
        // Def and matrix are saved before anything is closed, as result may itself be an element
        // of tracker->entries.
        copyMat4(at, result->mat);
        closeTracker(result);
        // A made group's own root slot goes: the tracker below stands for it.
        const bool madeRoot = !result->parent;
        if (madeRoot) result->def = nullptr;
        closeTracker(tracker);
        while (def->count)
            groupDefRemoveChild(def, def->count - 1);
        // No matrix is given here; the tracker takes over the placement on the next line.
        groupDefAddChild(def, top, nullptr);
        copyMat4(tracker->mat, at);
        groupDefStamp(def);
        groupSetBounds(def);
        tracker->defVersion = def->version;
        // Mid and radius depend on the new bounds and matrix, so they are refreshed before the
        // tracker returns to the grid.
        trackerUpdateMidRadius(tracker);
        trackerGridAddRef(tracker);
    }
    for (int f = 0; g->fileCount && f < g->files[0]->count; ++f) {
        GroupDef* d = g->files[0]->defs[f];
        if (d && d->version > before) d->stateFlags |= kGroupStateUnchanged;
    }
    loadEndPrintf("done");
}

// Undoes one level only: a piece that is itself a generated group stays whole.
void groupAutoGroupExpand(DefTracker* tracker) {
    if (!tracker || !tracker->def || !(tracker->def->contentFlags & kGroupContentAutoGrouped))
        return;
    GroupDef* def = tracker->def;
    Mat4 at;
    copyMat4(at, tracker->mat);
    closeTracker(tracker);
    // The root keeps its def until the pieces have slots of their own, so none takes its slot.
    for (int i = 0; i < def->count; ++i) {
        if (!def->entries[i].def) continue;
        DefTracker* ref = rootSlot();
        ref->def = def->entries[i].def;
        ref->defVersion = ref->def->version;
        // Reverses the re-centring: a group at x 110 puts its piece at -10 back at 100.
        mulMat4Swapped(at, *def->entries[i].mat, ref->mat);
        trackerUpdateMidRadius(ref);
        trackerGridAddRef(ref);
    }
    // Frees the slot for later rootSlot calls.
    tracker->def = nullptr;
}
