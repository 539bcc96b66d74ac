// Trackers: opening, closing, refreshing, grid filing, ids and paths.
#include "world/tracker.h"
#include "core/standin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "anim/geo.h"
#include "anim/modelcoll.h"
#include "core/earray.h"
#include "file/conprint.h"
#include "system/error.h"
#include "world/grid.h"
#include "world/gridcache.h"
#include "world/group.h"
#include "world/groupbounds.h"
#include "world/worldservices.h"

// Builds and tears down the tree of trackers that mirrors the placements of defs, and files it in
// the world grid. trackerOpen makes one child per placement on demand, and trackerClose undoes the
// filing, render data, effects and editor pointers before freeing the children. A reference starts
// as a single unopened grid entry, which trackerGridExpand replaces step by step with entries
// further down. trackerRefresh saves editor state by path, closes the tracker and reopens what was
// saved. Children live by value in the parent's array, so closing a parent ends every pointer to
// them.
int trackerOpenCount;

namespace {

// Applied to each matrix element. A difference within it leaves the reopened matrix alone and
// keeps the tracker off the moved list.
constexpr float kMovedTolerance = 1e-9f;
constexpr int kStatsCells = 100;
constexpr char kCollisionModel[] = "GEO_Collision";

// What a refresh keeps of one tracker's editor state.
struct TrackerSavedState {
    GroupDef* def;
    uint8_t hidden;
    uint8_t hasMat;
    uint8_t opened;
    uint8_t selected;
    uint8_t remembered[2];
    // Meaningful only when hasMat is set.
    Mat4 product;
    // Entry indexes from the root down. They identify the tracker after the close, when its old
    // address is gone.
    int path[kTrackerPathMax];
    int depth;
};

// Shared by save and restore within one refresh, and cleared at the start of the next.
std::vector<TrackerSavedState> g_saved;

// Starts at t itself, so a def placed directly inside itself is caught as well as a longer loop.
bool sameDefAbove(const DefTracker* t, const GroupDef* def) {
    for (const DefTracker* a = t; a; a = a->parent)
        if (a->def == def) return true;
    return false;
}

void loadIfNotLoaded(GroupDef* def) {
    if (!def || !(def->stateFlags & kGroupStateNotLoaded)) return;
    const WorldLoaderServices& loader = worldSvcLoader();
    if (VTR_HOOK_INSTALLED(loader, ensureLoaded))
        loader.ensureLoaded(def);
    else if (VTR_HOOK_INSTALLED(loader, loadFile) && def->file)
        loader.loadFile(def->file);
}

// Needs a parent. The index is the distance from the start of the parent's array, which has the
// same order as the def's entries.
int childIndex(const DefTracker* t) { return int(t - t->parent->entries); }

const DefTracker* rootOf(const DefTracker* t) {
    while (t->parent) t = t->parent;
    return t;
}

bool isHidden(const DefTracker* t) { return t->editInfo && (t->editInfo->editFlags & kTrackerEditHidden); }

bool isSelected(const DefTracker* t) {
    const EditTrackerState& s = editTrackerState();
    // A selection of several trackers counts as none here, so a refresh does not bring it back.
    return s.selectedCount == 1 && s.selected == t;
}

// The tracker's matrix followed by those of its ancestors, the root's applied last.
void chainProduct(const DefTracker* from, Mat4 inout) {
    // A null start leaves the matrix unchanged, which is what a root needs.
    for (const DefTracker* a = from; a; a = a->parent) mulMat4(inout, a->mat, inout);
}

// Children before the tracker; the chain of a tagged tracker is tagged up to t (the refreshed
// tracker), never above it: the tag lives only inside one refresh.
void tag(DefTracker* x, const DefTracker* top) {
    for (int i = 0; i < x->count; ++i) tag(&x->entries[i], top);
    // A tagged descendant has already tagged this tracker and the chain up to top, so there is
    // nothing left to mark.
    if (x->flags & kTrackerTagged) return;
    const EditTrackerState& s = editTrackerState();
    const bool wanted = isSelected(x) || x == s.remembered[0] || x == s.remembered[1] ||
                        (x->flags & kTrackerEditorOpened) || isHidden(x);
    if (!wanted) return;
    for (DefTracker* a = x; a && !(a->flags & kTrackerTagged); a = a->parent) {
        a->flags |= kTrackerTagged;
        if (a == top) break;
    }
}

void save(DefTracker* x) {
    // Stopping here loses nothing: tag marks the whole chain above a wanted tracker, so below an
    // untagged one there is none.
    if (!(x->flags & kTrackerTagged)) return;
    x->flags &= ~kTrackerTagged;
    TrackerSavedState s{};
    s.depth = trackerGetPath(x, s.path, nullptr, false);
    // A path deeper than a saved state holds is not kept; its subtree still loses its tags.
    if (s.depth >= 0) {
        const EditTrackerState& edit = editTrackerState();
        s.def = x->def;
        s.hidden = isHidden(x);
        s.hasMat = (x->flags & kTrackerMoved) != 0;
        s.opened = (x->flags & kTrackerEditorOpened) != 0;
        s.selected = isSelected(x);
        s.remembered[0] = x == edit.remembered[0];
        s.remembered[1] = x == edit.remembered[1];
        if (s.hasMat) {
            // The matrix is saved with its ancestors' matrices applied; restore takes the
            // ancestors out again, using their matrices as they are by then.
            std::memcpy(s.product, x->mat, sizeof(Mat4));
            chainProduct(x->parent, s.product);
        }
        g_saved.push_back(s);
    }
    for (int i = 0; i < x->count; ++i) save(&x->entries[i]);
}

const TrackerSavedState* findSaved(const DefTracker* t) {
    int path[kTrackerPathMax];
    const int depth = trackerGetPath(t, path, nullptr, false);
    if (depth < 0) return nullptr;
    for (const TrackerSavedState& s : g_saved)
        if (s.depth == depth && std::memcmp(s.path, path, sizeof(int) * size_t(depth)) == 0) return &s;
    return nullptr;
}

void restore(DefTracker* t) {
    const TrackerSavedState* found = findSaved(t);
    // A tracker without a record stays closed, and so does everything below it.
    if (!found) return;
    const TrackerSavedState s = *found;   // the list does not change below, but stay independent
    EditTrackerState& edit = editTrackerState();
    if (s.hasMat) {
        Mat4 ancestors, inverse, mat;
        identityMat4(ancestors);
        chainProduct(t->parent, ancestors);
        // If the ancestors' product cannot be inverted, the matrix from the reopening stays, but
        // the tracker is still flagged as moved.
        if (invertMat4(ancestors, inverse)) {
            // The saved product is own matrix then ancestors, so following it with the inverse of
            // the ancestors leaves the tracker's own matrix.
            mulMat4(s.product, inverse, mat);
            const float* a = &mat[0][0];
            const float* b = &t->mat[0][0];
            bool differs = false;
            for (int i = 0; i < 12; ++i) differs |= std::fabs(a[i] - b[i]) > kMovedTolerance;
            if (differs) {
                std::memcpy(t->mat, mat, sizeof(Mat4));
                trackerUpdateMidRadius(t);
                eaPush(&edit.moved, t);
            }
        }
        t->flags |= kTrackerMoved;
    }
    if (s.selected && VTR_HOOK_INSTALLED(worldSvcEditor(), layerList)) worldSvcEditor().layerList(t, trackerGetRootId(t), 0, 0);
    for (int k = 0; k < 2; ++k) {
        if (!s.remembered[k]) continue;
        edit.remembered[k] = t;
        edit.rememberedRootId[k] = trackerGetRootId(t);
    }
    // Needed even for a tracker that was saved only as an ancestor: the children must exist before
    // their states can be put back below.
    trackerOpen(t);
    t->flags |= kTrackerEditorOpened;
    // A tracker the editor had not opened is reset before its own hidden flags and its
    // children's states are put back: resetting after them would undo them again.
    if (!s.opened) trackerResetEditState(t);
    if (s.hidden) {
        TrackerEditInfo* info = trackerGetEditInfo(t);
        info->editFlags |= kTrackerEditHidden;
        info->drawFlags |= kTrackerDrawHidden;
    }
    // An entry without a def has no parent pointer either, so its path would have depth 0 and
    // match the root's record.
    for (int i = 0; i < t->count; ++i)
        if (t->entries[i].def) restore(&t->entries[i]);
}

void statsWalk(const DefTracker* t, int* trackers, int* cells) {
    ++*trackers;
    ++cells[1];   // every tracker is one entry
    for (int i = 0; i < t->count; ++i) statsWalk(&t->entries[i], trackers, cells);
}

// Frees memory only. Unlike closeChildren it calls no service hooks and does not touch the
// editor's pointers into the list.
void freeChildren(DefTracker* t) {
    for (int i = 0; i < t->count; ++i) {
        DefTracker* c = &t->entries[i];
        freeChildren(c);
        std::free(c->editInfo);
        eaDestroy(&c->renderData);
    }
    trackerOpenCount -= t->count;
    std::free(t->entries);
    t->entries = nullptr;
    t->count = 0;
}

bool filedUnopened(const DefTracker* t) {
    // The first slot speaks for the whole list, because trackerGridAdd files all entries of a
    // tracker with one type.
    return t->gridIdx && t->gridIdx->slots[0] && (*t->gridIdx->slots[0] & kGridUnopened);
}

bool anyChildFiled(const DefTracker* t) {
    for (int i = 0; i < t->count; ++i)
        if (t->entries[i].gridIdx || anyChildFiled(&t->entries[i])) return true;
    return false;
}

// Closes every child (forgetting the editor's pointers to them) and frees the list.
void closeChildren(DefTracker* t) {
    EditTrackerState& edit = editTrackerState();
    for (int i = 0; i < t->count; ++i) {
        DefTracker* c = &t->entries[i];
        for (int k = 0; k < 2; ++k) {
            // The editor's pointers aim into the array freed below, so they must be cleared first.
            if (edit.remembered[k] != c) continue;
            edit.remembered[k] = nullptr;
            edit.rememberedRootId[k] = 0;
        }
        if (edit.third == c) edit.third = nullptr;
        // Counts this child alone; trackerClose comes back here for the grandchildren and takes
        // off theirs.
        --trackerOpenCount;
        trackerClose(c);
    }
    std::free(t->entries);
    t->entries = nullptr;
    t->flags &= ~kTrackerEditorOpened;
    t->count = 0;
}

}  // namespace

int trackerOpen(DefTracker* t) {
    if (!t || !t->def) return 0;
    // Already open: a second call is cheap and keeps the existing children, with any edits to
    // their matrices.
    if (t->entries) return t->count;
    if (t->parent && VTR_HOOK_INSTALLED(worldSvcLoader(), ensureLoaded)) worldSvcLoader().ensureLoaded(t->parent->def);
    loadIfNotLoaded(t->def);
    GroupDef* def = t->def;
    // Read only after the loading above, which may be what fills in the def's entries.
    const int n = def->count;
    if (n <= 0) return 0;
    trackerOpenCount += n;
    t->entries = static_cast<DefTracker*>(std::calloc(size_t(n), sizeof(DefTracker)));
    t->count = n;
    // The second bound is tested on each turn because the loader runs inside the loop and could
    // leave the def with fewer entries.
    for (int i = 0; i < n && i < def->count; ++i) {
        DefTracker* c = &t->entries[i];
        GroupDef* childDef = def->entries[i].def;
        loadIfNotLoaded(childDef);
        // Only roots carry a real id; trackerGetRootId climbs to the root to find it.
        c->id = -1;
        // The empty entry keeps its place, so that tracker index i stays def entry i, on which
        // paths and uids depend.
        if (!childDef) continue;
        if (sameDefAbove(t, childDef)) {
            // A def placed inside itself would open without end: the child stays empty.
            Errorf("%s: placement of %s loops back to itself and is dropped", def->name ? def->name : "",
                   childDef->name ? childDef->name : "");
            continue;
        }
        c->def = childDef;
        if (childDef->contentFlags & kGroupContentVisTray) groupChangeFlags |= kGroupChangedVisTray;
        // trackerRefresh compares this with the def's version to decide whether the child must be
        // rebuilt.
        c->defVersion = childDef->version;
        // No-collision passes down: it comes from the containing def or from a tracker already
        // marked.
        c->flags = ((def->contentFlags & kGroupContentNoColl) || (t->flags & kTrackerNoColl)) ? kTrackerNoColl : 0;
        c->parent = t;
        const Mat4* placed = def->entries[i].mat;
        if (placed)
            mulMat4Swapped(t->mat, *placed, c->mat);
        else
            std::memcpy(c->mat, t->mat, sizeof(Mat4));
        // Has to follow the matrix, which places the mid point.
        trackerUpdateMidRadius(c);
    }
    return n;
}

// Leaves t itself allocated, with its def and version, so trackerRefresh can use it again. The
// caller frees a root.
void trackerClose(DefTracker* t) {
    if (!t) return;
    const WorldGraphicsServices& gfx = worldSvcGraphics();
    // Walks the children as well, so it must run while they still exist, as must freeing the
    // render data.
    trackerGridRemove(t, worldGrid());
    VTR_CALL_HOOK(gfx, vistrayRemoveTracker, t);
    if (VisTray* tray = t->visTray) {
        // Cleared before the hook runs, so the tracker no longer names the tray during the call.
        t->visTray = nullptr;
        VTR_CALL_HOOK(gfx, vistrayRemoveListedTracker, t, tray);
    }
    VTR_CALL_HOOK(worldSvcEditor(), onTrackerClose, t);
    trackerFreeRenderData(t);
    // Drops the nearest light grid, looking from t upwards; one further up stays.
    for (DefTracker* a = t; a; a = a->parent) {
        if (!a->lightGrid) continue;
        gridClear(a->lightGrid);
        gridFree(a->lightGrid);
        a->lightGrid = nullptr;
        break;
    }
    if (t->def && (t->def->contentFlags & kGroupContentVisTray) && VTR_HOOK_INSTALLED(gfx, vistrayDestroyForTracker)) gfx.vistrayDestroyForTracker(t);
    if (t->fx) {
        VTR_CALL_HOOK(worldSvcEffects(), deleteSoft, t->fx);
        t->fx = 0;
    }
    // The hidden and highlight flags go with it, which is why trackerRefresh saves them before
    // closing.
    std::free(t->editInfo);
    t->editInfo = nullptr;
    closeChildren(t);
}

void trackerCloseChildren(DefTracker* t) {
    if (!t || !t->entries) return;
    // The grid had opened the tracker when its own entry is not the unopened one: a root is
    // always filed, a child only when its parent was opened there.
    const bool expanded = !filedUnopened(t) && (!t->parent || t->gridIdx || anyChildFiled(t));
    closeChildren(t);
    if (!expanded || !t->def) return;
    // The tracker goes back to one unopened entry that covers the whole subtree.
    trackerGridAdd(t, t->def, worldGrid(), kTrackerGridUnopened);
    // Cached query results may name the children just freed.
    if (++worldGrid()->generation == 0) gridCacheClear();
}

DefTracker* trackerRefresh(DefTracker* t, GroupDef* def, bool force) {
    if (!t || !def) return nullptr;
    if (force || def->version != t->defVersion) {
        g_saved.clear();
        // The order matters: tag and save read the children and edit info that trackerClose frees.
        // Closing also takes t out of the grid, and nothing in this function files it again.
        tag(t, t);
        save(t);
        const int32_t oldVersion = t->defVersion;
        trackerClose(t);
        t->def = def;
        t->defVersion = def->version;
        // A tracker whose version was still 0 gets no editor state back and stays closed.
        if (oldVersion != 0) {
            EditTrackerState& edit = editTrackerState();
            // Cleared before restore, which hands a saved single selection back to the editor.
            edit.selectedCount = 0;
            edit.selectionRestored = true;
            restore(t);
        }
        if (def->contentFlags & kGroupContentVisTray) groupChangeFlags |= kGroupChangedVisTray;
        return t;
    }
    t->def = def;
    // The version is unchanged, so only the branches that differ are rebuilt. With a parent at 5
    // on both sides and one child at 3 against a def at 4, just that child is closed and restored.
    for (int i = 0; i < t->count && i < def->count; ++i) {
        DefTracker* c = &t->entries[i];
        const GroupEnt& ent = def->entries[i];
        if (!c->def || !ent.def) continue;
        if (ent.mat) mulMat4Swapped(t->mat, *ent.mat, c->mat);
        trackerUpdateMidRadius(c);
        trackerRefresh(c, ent.def, false);
    }
    return t;
}

void trackerResetEditState(DefTracker* t) {
    if (!t) return;
    TrackerEditInfo* info = trackerGetEditInfo(t);
    t->flags &= ~(kTrackerEditorOpened | kTrackerEditorFlag2);
    info->drawFlags &= ~kTrackerDrawHidden;
    for (int i = 0; i < t->count; ++i) trackerResetEditState(&t->entries[i]);
}

void trackerUpdateMidRadius(DefTracker* t) {
    if (!t || !t->def) return;
    const GroupDef* def = t->def;
    Vec3 half, centre;
    // The radius is half the diagonal of the def's box. With min (0,0,0) and max (6,8,0), half is
    // (3,4,0), the radius 5 and the centre (3,4,0), which the matrix then moves into place.
    subVec3(def->max, def->min, half);
    scaleVec3(half, 0.5f, half);
    t->radius = lengthVec3(half);
    addVec3(def->min, half, centre);
    mulVecMat4(t->mat, centre, t->mid);
}

void trackerGetMat(Mat4 out, const DefTracker* t) {
    if (t) std::memcpy(out, t->mat, sizeof(Mat4));
}

int trackerGetPath(const DefTracker* t, int* indexes, char** names, bool copyNames) {
    if (!t) return -1;
    int depth = 0;
    for (const DefTracker* a = t; a->parent; a = a->parent) ++depth;
    // Checked before anything is written, since callers pass arrays of kTrackerPathMax entries.
    if (depth > kTrackerPathMax) return -1;
    int i = depth;
    // The walk goes from the tracker up, so the arrays are filled from the back. Entry 0 of the
    // root's entry 2 gives {2, 0} and depth 2; a root gives depth 0 and writes nothing.
    for (const DefTracker* a = t; a->parent; a = a->parent) {
        --i;
        if (indexes) indexes[i] = childIndex(a);
        if (names) {
            const char* name = a->def && a->def->name ? a->def->name : "";
            // Copied names belong to the caller. Borrowed ones are the def's own text and must be
            // neither changed nor freed.
            names[i] = copyNames ? strdup(name) : const_cast<char*>(name);
        }
    }
    return depth;
}

DefTracker* trackerFromPath(const int* indexes, DefTracker* root, int depth, char** names) {
    (void)names;
    if (depth < 0 || !root || !root->def || (depth > 0 && !indexes)) return nullptr;
    DefTracker* t = root;
    for (int i = 0; i < depth; ++i) {
        // Looking up a path can therefore load defs and allocate children.
        trackerOpen(t);
        if (indexes[i] < 0 || indexes[i] >= t->count) return nullptr;
        // The last step may land on an entry without a def. In the middle of a path such an entry
        // has no children, so the next index fails and the result is null.
        t = &t->entries[indexes[i]];
    }
    return t;
}

int trackerGetUid(const DefTracker* t) {
    if (!t) return -1;
    int uid = 0;
    // Numbers trackers depth first, each def taking 1 plus its subtreeCount. For entry 2 under a
    // root, with entries 0 and 1 having counts 3 and 0, the sum is 1 + 4 + 1 = 6; an earlier
    // reference with count 4 adds 5, giving 11.
    for (; t->parent; t = t->parent) {
        const int index = childIndex(t);
        uid += 1;
        for (int j = 0; j < index; ++j) {
            const GroupDef* d = t->parent->entries[j].def;
            uid += 1 + (d ? d->subtreeCount : 0);
        }
    }
    GroupInfo* g = groupInfo();
    for (int i = 0; i < g->refCount; ++i) {
        const DefTracker* ref = g->refs[i];
        if (ref == t) return uid;
        if (ref && ref->def) uid += ref->def->subtreeCount + 1;
    }
    // The root is not in the reference table, so the tracker has no number.
    return -1;
}

int trackerGetRootId(const DefTracker* t) { return t ? rootOf(t)->id : -1; }

TrackerEditInfo* trackerGetEditInfo(DefTracker* t) {
    if (!t) return nullptr;
    // Made on first use and zeroed, so no flags are set until someone sets them.
    if (!t->editInfo) t->editInfo = static_cast<TrackerEditInfo*>(std::calloc(1, sizeof(TrackerEditInfo)));
    return t->editInfo;
}

void trackerFreeRenderData(DefTracker* t) {
    if (!t) return;
    const WorldGraphicsServices& gfx = worldSvcGraphics();
    for (int i = 0; i < eaSize(&t->renderData); ++i)
        VTR_CALL_HOOK(gfx, releaseRenderData, t->renderData[i]);
    eaDestroy(&t->renderData);
    if (t->vertexColors && VTR_HOOK_INSTALLED(gfx, releaseVertexColors)) gfx.releaseVertexColors(t->vertexColors);
    t->vertexColors = nullptr;
    if (t->def && (t->def->contentFlags & kGroupContentVisTray) && VTR_HOOK_INSTALLED(gfx, freeTrayData)) gfx.freeTrayData(t);
    for (int i = 0; i < t->count; ++i) trackerFreeRenderData(&t->entries[i]);
}

// ---- Grid filing ----

void trackerGridAdd(DefTracker* t, GroupDef* def, Grid* grid, int type) {
    if (!t || !def || !grid) return;
    // A leaf whose model cannot collide is never met by a query; a leaf without a model (a
    // trigger volume) is.
    if (def->count == 0 && def->model && !modelHasCollisionData(def->model)) return;
    // Callers have to load the def first, as trackerGridAddRef does, or nothing is filed.
    if (def->stateFlags & kGroupStateNotLoaded) return;
    // One index list per object: filing again replaces the old entries.
    if (t->gridIdx) gridRemoveObject(grid, &t->gridIdx);
    Vec3 min, max;
    trackerGetBounds(t->mat, max, min, def);
    const float twice = 2 * def->radius;
    // A turned box can outgrow the bounding sphere. With radius 5 and a box of 12 by 11 by 10.5,
    // every side is at least 10, so a cube of side 10 around the centre is filed instead. If one
    // side is shorter, the box is kept.
    if (max[0] - min[0] >= twice && max[1] - min[1] >= twice && max[2] - min[2] >= twice) {
        Vec3 centre;
        mulVecMat4(t->mat, def->mid, centre);
        for (int a = 0; a < 3; ++a) {
            min[a] = centre[a] - def->radius;
            max[a] = centre[a] + def->radius;
        }
    }
    gridAdd(max, min, grid, t, type, &t->gridIdx);
}

void trackerGridAddRef(DefTracker* t) {
    // A tracker that already has grid entries is left as it is, so repeated calls do not file it
    // twice.
    if (!t || !t->def || t->gridIdx) return;
    VTR_CALL_HOOK(worldSvcLoader(), ensureLoaded, t->def);
    trackerUpdateMidRadius(t);
    trackerGridAdd(t, t->def, worldGrid(), kTrackerGridUnopened);
    VTR_CALL_HOOK(worldSvcGraphics(), vistrayAddTracker, t);
}

void trackerGridExpand(DefTracker* t, Grid* grid) {
    if (!t) return;
    trackerOpen(t);
    GroupDef* def = t->def;
    if (!def) return;
    const bool volume = (def->contentFlags & kGroupContentVolume) != 0;
    // Filing again replaces the tracker's unopened entry with an opened one.
    if (def->model || volume) trackerGridAdd(t, def, grid, kTrackerGridOpened);
    // A volume is filed as a whole; its children get no entries of their own.
    if (volume) return;
    for (int i = 0; i < t->count; ++i) {
        DefTracker* c = &t->entries[i];
        if (c->def) trackerGridAdd(c, c->def, grid, kTrackerGridUnopened);
    }
}

void trackerGridRemove(DefTracker* t, Grid* grid) {
    if (!t) return;
    if (t->gridIdx) gridRemoveObject(grid, &t->gridIdx);
    // Goes on below a tracker without entries, since its children may have been filed on their
    // own.
    for (int i = 0; i < t->count; ++i) trackerGridRemove(&t->entries[i], grid);
}

void trackerGridRemoveTree(DefTracker* t, Grid* grid) {
    if (!t) return;
    // Must come first, because the children's index lists are reached through the array freed
    // next.
    trackerGridRemove(t, grid);
    freeChildren(t);
}

void groupRefsRegrid() {
    GroupInfo* g = groupInfo();
    const WorldGraphicsServices& gfx = worldSvcGraphics();
    for (int i = 0; i < g->refMax; ++i) {
        DefTracker* t = g->refs[i];
        if (!t || !t->def) continue;
        // Children stay open but lose their entries; the second pass files each reference as one
        // unopened entry again.
        trackerGridRemove(t, worldGrid());
        VTR_CALL_HOOK(gfx, vistrayRemoveTracker, t);
    }
    for (int i = 0; i < g->refMax; ++i) {
        DefTracker* t = g->refs[i];
        if (!t || !t->def) continue;
        VTR_CALL_HOOK(worldSvcLoader(), ensureLoaded, t->def);
        trackerUpdateMidRadius(t);
        // The first pass emptied this, so a value here means the reference has been filed since.
        if (t->gridIdx) continue;
        trackerGridAdd(t, t->def, worldGrid(), kTrackerGridUnopened);
        VTR_CALL_HOOK(gfx, vistrayAddTracker, t);
    }
}

DefTracker* groupCreateCollisionTracker(const char* geoFile, GroupDef* prepared, const Mat4 mat) {
    GroupDef* def = prepared;
    if (!def) {
        Model* model = geoFile ? modelFind(geoFile, kCollisionModel, kGeoLoadNow, kGeoUseWorld) : nullptr;
        if (!model) return nullptr;
        def = static_cast<GroupDef*>(std::calloc(1, sizeof(GroupDef)));
        def->model = model;
        def->largestChild = -1;
    }
    // Bounds must be set before trackerGridAddRef, which takes the radius and the grid box from
    // the def.
    groupSetBounds(def);
    groupDefRecalcFlags(def);
    def->stateFlags |= kGroupStateEntCollision;
    auto* t = static_cast<DefTracker*>(std::calloc(1, sizeof(DefTracker)));
    t->def = def;
    t->id = -1;
    if (mat)
        std::memcpy(t->mat, mat, sizeof(Mat4));
    else
        identityMat4(t->mat);
    trackerGridAddRef(t);
    return t;
}

void groupFreeCollisionTracker(DefTracker* t, bool freeDef) {
    if (!t) return;
    // Read before t is freed. freeDef suits a def made by groupCreateCollisionTracker itself; a
    // prepared def is freed only if it came from the same allocator and nobody else uses it.
    GroupDef* def = t->def;
    trackerClose(t);
    std::free(t);
    if (freeDef) std::free(def);
}

void trackerFreeAllRenderData() {
    // References are filed by the server's ids: the table has holes.
    GroupInfo* g = groupInfo();
    for (int i = 0; i < g->refMax; ++i)
        if (g->refs[i]) trackerFreeRenderData(g->refs[i]);
    VTR_CALL_HOOK(worldSvcBases(), freeRenderCaches);
}

void trackerPrintStats() {
    GroupInfo* g = groupInfo();
    int trackers = 0;
    int cells[kStatsCells] = {};
    for (int i = 0; i < g->refCount; ++i)
        if (g->refs[i]) statsWalk(g->refs[i], &trackers, cells);
    const int entries = trackers;
    conPrintf("trackers %d, entries %d  avg %f\n", trackers, entries, trackers ? double(entries) / trackers : 0.0);
    char line[kStatsCells * 12];
    int used = 0;
    // A count here has at most 10 digits plus a space, within the 12 characters per cell, so used
    // stays below the size and the subtraction cannot wrap.
    for (int i = 0; i < kStatsCells; ++i)
        used += std::snprintf(line + used, sizeof line - size_t(used), "%d ", cells[i]);
    conPrintf("%s\n", line);
    conPrintf("ent bytes %d %d\n", entries * 4, cells[1] * 4);
    static constexpr struct {
        int size;
        const char* format;
    } kBlocks[] = {{1, "blocks1   %d\n"}, {3, "blocks3   %d\n"}, {7, "blocks7   %d\n"}, {15, "blocks15  %d\n"}, {31, "blocks31  %d\n"}};
    for (const auto& b : kBlocks) {
        int bytes = 0;
        // Each list is rounded up to whole blocks at 4 bytes an entry. With blocks of 3, a list of
        // 4 entries takes 6, or 24 bytes; with blocks of 7, ten lists of one entry take 280 bytes.
        for (int i = 1; i < kStatsCells; ++i) bytes += cells[i] * ((i + b.size - 1) / b.size) * b.size * 4;
        conPrintf(b.format, bytes);
    }
}

void trackerMarkUpdate(DefTracker* t) {
    if (!t) return;
    t->flags &= ~(kTrackerEditorSelected | kTrackerEditorOpened);
    trackerGetEditInfo(t)->editFlags &= ~kTrackerEditHighlight;
    for (int i = 0; i < t->count; ++i) trackerMarkUpdate(&t->entries[i]);
}
