// Picking, the lasso, visibility and freezing, the view target, the pivot and ground snap.
#include "devtools/editpick.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "anim/gfxtree.h"
#include "devtools/editgizmo.h"
#include "devtools/editmsg.h"
#include "devtools/editsel.h"
#include "devtools/editstate.h"
#include "devtools/edittransform.h"
#include "graphics/camera.h"
#include "world/collgrid.h"
#include "world/group.h"
#include "world/tracker.h"

namespace {

DefTracker* g_lastClicked = nullptr;
EditViewTarget g_view;
int g_lassoStart[2] = {-1, -1};
bool g_lassoStarted = false;   // a start point is held (screen points may be negative)

// Works from the last entry down, so taking one out cannot move an entry that is still to be
// visited.
void clearSelection() {
    EditSel& sel = editSel();
    for (int i = sel.count - 1; i >= 0; --i) editSelRemoveAt(i);
}

// A piece counts as a group here only when its def has children and a name starting with "grp".
// The test reads the def, so it also works on a piece whose children are not open yet.
bool isGrpGroup(const DefTracker* t) {
    return t->def && t->def->name && std::strncmp(t->def->name, "grp", 3) == 0 && t->def->count > 0;
}

// The roots the lasso and inversion walk: the active layer's, or all.
template <typename F>
void forEachRoot(F f) {
    // Climbs from the active layer to the root that holds it, then passes over every other root.
    // With no active layer layerRoot stays null and the filter lets all roots through. Roots
    // without a def are skipped, so callers may read r->def freely.
    GroupInfo* g = groupInfo();
    const DefTracker* layer = editGroupTargets().activeLayer;
    const DefTracker* layerRoot = layer;
    while (layerRoot && layerRoot->parent) layerRoot = layerRoot->parent;
    for (int i = 0; i < g->refCount; ++i) {
        DefTracker* r = g->refs[i];
        if (!r || !r->def) continue;
        if (layerRoot && r != layerRoot) continue;
        f(r, i);
    }
}

template <typename F>
void walkExisting(DefTracker* t, F f) {
    // Visits parents before children and opens nothing, so pieces inside closed groups are not
    // reached. The loop trusts count alone, which means a piece without entries must have a count
    // of 0.
    f(t);
    for (int i = 0; i < t->count; ++i) walkExisting(&t->entries[i], f);
}

void setFlag(DefTracker* t, bool frozen, bool on) {
    if (frozen)
        editSetFrozen(t, on);
    else
        editSetHidden(t, on);
}

bool hasFlag(const DefTracker* t, bool frozen) {
    // Missing edit info means no flag was ever set, so a plain query does not have to create it.
    if (!t->editInfo) return false;
    return (t->editInfo->editFlags & (frozen ? kTrackerEditFrozen : kTrackerEditHidden)) != 0;
}

// Everything neither selected nor above a selected piece gets the flag, as high up as possible.
void flagOthers(bool frozen) {
    // The flag serves first as a marker. After old flags are wiped, the selected pieces and their
    // ancestors are marked, and the walk then reverses the meaning: unmarked pieces get the flag,
    // marked ones lose it.
    GroupInfo* g = groupInfo();
    for (int i = 0; i < g->refCount; ++i)
        if (DefTracker* r = g->refs[i]) walkExisting(r, [frozen](DefTracker* t) { setFlag(t, frozen, false); });
    const EditSel& sel = editSel();
    for (int i = 0; i < sel.count; ++i)
        for (DefTracker* t = sel.entries[i].tracker; t; t = t->parent) setFlag(t, frozen, true);
    struct Walk {
        bool frozen;
        void operator()(DefTracker* t) const {
            // An unmarked piece holds nothing selected, so flagging it alone covers its whole
            // subtree and the walk stops there.
            if (!hasFlag(t, frozen)) {
                setFlag(t, frozen, true);
                return;
            }
            setFlag(t, frozen, false);
            bool childFlagged = false;
            // The children must be examined before the recursion, because it rewrites their marks.
            // With children A, B and C and only B selected, the parent finds B marked and
            // descends: A and C get the flag, B loses it. B has no marked child, so its contents
            // stay as they are.
            for (int c = 0; c < t->count; ++c) childFlagged = childFlagged || hasFlag(&t->entries[c], frozen);
            if (childFlagged)
                for (int c = 0; c < t->count; ++c) (*this)(&t->entries[c]);
        }
    } walk{frozen};
    for (int i = 0; i < g->refCount; ++i)
        if (DefTracker* r = g->refs[i]) {
            if (r->def) walk(r);
        }
}

}  // namespace

DefTracker* editLastClicked() { return g_lastClicked; }
void editSetLastClicked(DefTracker* tracker) { g_lastClicked = tracker; }
EditViewTarget& editViewTarget() { return g_view; }

// Reads the piece's own flag only; a piece below a hidden parent still answers false.
bool editIsHidden(const DefTracker* t) { return t && t->editInfo && (t->editInfo->editFlags & kTrackerEditHidden); }

void editSetHidden(DefTracker* t, bool hidden) {
    if (!t) return;
    TrackerEditInfo* info = trackerGetEditInfo(t);
    if (hidden)
        info->editFlags |= kTrackerEditHidden;
    else
        info->editFlags &= ~kTrackerEditHidden;
}

void editClickSelect(DefTracker* underMouse) {
    EditState& s = editState();
    // The request is dropped before the tests, so a click that is refused is not tried again on
    // the next frame.
    s.sel = 0;
    const EditPointer p = editPointer();
    if (!p.focused || !p.inWindow || !underMouse || editGizmoExists()) return;
    // While a sizing mode is on and something is selected, the mouse belongs to that mode and a
    // click must not change the selection. With nothing selected the click still picks the piece
    // to size.
    const bool sizing = s.lightsize || s.soundsize || s.fogsize || s.beaconsize || s.showAsString;
    if (sizing && editSel().count > 0) return;
    // Prefers the tracker from the hit record to the piece handed in, so this may differ from the
    // piece that gets selected below.
    g_lastClicked = editHitInfo().tracker ? editHitInfo().tracker : underMouse;
    const DefTracker* root = underMouse;
    while (root->parent) root = root->parent;
    editSelectTracker(underMouse, root->id, kEditSelToggle, 1);
}

// ---- Lasso

bool editLassoVolume(int x1, int y1, int x2, int y2, EditLassoVolume* out) {
    if (x1 == x2 || y1 == y2) return false;
    // Corners in order round the rectangle, so that corner i and corner i + 1 share an edge. Each
    // side plane below is built from such a pair.
    const int xs[4] = {x1, x2, x2, x1};
    const int ys[4] = {y1, y1, y2, y2};
    Vec3 start[4], end[4];
    for (int i = 0; i < 4; ++i) editScreenRay(float(xs[i]), float(ys[i]), kEditPickLength, start[i], end[i]);
    Vec3 mid, ms, me;
    editScreenRay(float(x1 + x2) * 0.5f, float(y1 + y2) * 0.5f, kEditPickLength, ms, me);
    scaleVec3(me, 0.5f, mid);
    scaleAddVec3(mid, 0.5f, ms, mid);
    // Each side plane goes through the near and far ends of one corner ray and the far end of the
    // next. The drag may run in any direction, which reverses the cross product, so the sign at
    // mid decides whether the plane is turned to face inward. Normal and distance must be negated
    // together.
    for (int i = 0; i < 4; ++i) {
        Vec3 a, b, n;
        subVec3(end[i], start[i], a);
        subVec3(end[(i + 1) % 4], start[i], b);
        crossVec3(a, b, n);
        normalVec3(n);
        float d = -dotVec3(n, start[i]);
        if (dotVec3(n, mid) + d < 0) {
            scaleVec3(n, -1, n);
            d = -d;
        }
        setVec3(out->planes[i], n[0], n[1], n[2]);
        out->planes[i][3] = d;
    }
    // Across the four: nothing behind the camera.
    Vec3 dir;
    subVec3(me, ms, dir);
    normalVec3(dir);
    setVec3(out->planes[4], dir[0], dir[1], dir[2]);
    out->planes[4][3] = -dotVec3(dir, ms);
    return true;
}

bool editLassoContains(const EditLassoVolume& v, const Vec3 p) {
    // Points lying exactly on a plane count as inside.
    for (const Vec4& pl : v.planes)
        if (pl[0] * p[0] + pl[1] * p[1] + pl[2] * p[2] + pl[3] < 0) return false;
    return true;
}

EditLassoResult editLassoTest(DefTracker* t, const EditLassoVolume& v, int rootId) {
    if (!t || !t->def || editIsHidden(t)) return kLassoOutside;
    const bool grp = isGrpGroup(t);
    // An ordinary piece is judged by its midpoint alone, not its extent. A group's own midpoint is
    // ignored, since its children decide the result.
    if (!editLassoContains(v, t->mid) && !grp) return kLassoOutside;
    if (!grp) return kLassoInside;
    const bool wasOpen = t->entries != nullptr;
    trackerOpen(t);
    // Nothing is selected until all children have been tested, because the answer depends on the
    // total. With 3 of 3 inside, none is selected here and the caller takes the whole group; with
    // 2 of 3 inside, those two are selected and the result is partial.
    std::vector<int> inside;
    for (int i = 0; i < t->count; ++i)
        if (editLassoTest(&t->entries[i], v, rootId) == kLassoInside) inside.push_back(i);
    if (t->count > 0 && int(inside.size()) == t->count) {
        if (!wasOpen) trackerCloseChildren(t);
        return kLassoInside;
    }
    if (inside.empty()) return kLassoOutside;
    for (int i : inside) editSelectTracker(&t->entries[i], rootId, kEditSelToggleKeepOpen, 0);
    return kLassoPartial;
}

void editLassoUpdate() {
    EditState& s = editState();
    const EditPointer p = editPointer();
    auto end = [&s] {
        g_lassoStart[0] = g_lassoStart[1] = -1;
        g_lassoStarted = false;
        s.lassoActive = false;
        s.lassoAdd = s.lassoInvert = s.lassoExclusive = 0;
    };
    // The first frame with the button down stores the start point and later frames only draw the
    // rectangle. The selection itself happens on the first frame this test fails, which is a
    // release or the start of a look or pan.
    if (p.leftHeld && !s.look && !s.pan) {
        if (!g_lassoStarted) {
            g_lassoStart[0] = p.x;
            g_lassoStart[1] = p.y;
            g_lassoStarted = true;
        } else {
            editDrawLassoRect(g_lassoStart[0], g_lassoStart[1], p.x, p.y);
        }
        return;
    }
    if (!g_lassoStarted) return;
    // A click without a drag gives a rectangle of no width or height, so it ends the lasso and
    // leaves the selection alone, even in exclusive mode.
    EditLassoVolume v;
    if (!editLassoVolume(g_lassoStart[0], g_lassoStart[1], p.x, p.y, &v)) {
        end();
        return;
    }
    if (s.lassoExclusive) clearSelection();
    forEachRoot([&v](DefTracker* r, int) {
        if (editIsHidden(r)) return;
        // Remembers whether the lasso itself opened this root, so that only such roots are closed
        // again below.
        const bool opened = r->def->count > 0 && !r->entries;
        if (opened) trackerOpen(r);
        const bool inside = editLassoTest(r, v, r->id) == kLassoInside;
        if (inside) editSelectTracker(r, r->id, kEditSelToggleKeepOpen, 0);
        // Children the lasso made and selected none of go again (a root inside holds no selected
        // child); the root stays where the grid finds it.
        if (opened && (inside || editSel().count == 0)) trackerCloseChildren(r);
    });
    end();
}

// ---- Select all, instances, invert

void editSelectAll() {
    editState().selectall = 0;
    // Works as a switch: if anything is selected, the request clears the selection instead.
    if (editSel().count > 0) {
        clearSelection();
        return;
    }
    GroupInfo* g = groupInfo();
    for (int i = 0; i < g->refCount; ++i)
        if (DefTracker* r = g->refs[i])
            if (r->def) editSelectTracker(r, r->id, kEditSelAdd, 0);
}

void editSelectAllInstances() {
    editState().selectallinstancesoffthisobject = 0;
    const EditSel& sel = editSel();
    // Needs exactly one selected piece with a model. Without the model test, a null model would
    // match every plain group.
    if (sel.count != 1 || !sel.entries[0].tracker || !sel.entries[0].tracker->def ||
        !sel.entries[0].tracker->def->model)
        return;
    const Model* model = sel.entries[0].tracker->def->model;
    GroupInfo* g = groupInfo();
    for (int i = 0; i < g->refCount; ++i) {
        DefTracker* r = g->refs[i];
        if (!r || !r->def) continue;
        // Matches are gathered first and selected after, so the walk over the tree is finished
        // before the selection changes. Instances inside closed groups are not found.
        std::vector<DefTracker*> same;
        walkExisting(r, [&same, model](DefTracker* t) {
            if (t->def && t->def->model == model) same.push_back(t);
        });
        for (DefTracker* t : same) editSelectTracker(t, i, kEditSelAdd, 0);
    }
}

void editInvertSelection() {
    editState().invertSelection = 0;
    // The selection is copied into sets before it is cleared, because the walk still has to know
    // what was selected and what lies above it.
    std::unordered_set<const DefTracker*> selected, ancestors;
    selected.reserve(kEditInvertTableSlots);
    ancestors.reserve(kEditInvertTableSlots);
    const EditSel& sel = editSel();
    for (int i = 0; i < sel.count; ++i) {
        selected.insert(sel.entries[i].tracker);
        for (const DefTracker* a = sel.entries[i].tracker ? sel.entries[i].tracker->parent : nullptr; a; a = a->parent)
            ancestors.insert(a);
    }
    clearSelection();
    forEachRoot([&](DefTracker* r, int) {
        struct Walk {
            std::unordered_set<const DefTracker*>& selected;
            std::unordered_set<const DefTracker*>& ancestors;
            int rootId;
            void operator()(DefTracker* t) const {
                // With children A, B and C under a root and B selected, the root is an ancestor
                // and is descended into, B is skipped, and A and C become the new selection. A
                // subtree holding nothing selected is taken as one piece.
                if (selected.count(t)) return;
                if (ancestors.count(t)) {
                    for (int c = 0; c < t->count; ++c) (*this)(&t->entries[c]);
                    return;
                }
                editSelectTracker(t, rootId, kEditSelToggleKeepOpen, 0);
            }
        } walk{selected, ancestors, r->id};
        walk(r);
    });
}

// ---- Hide and freeze

void editHideSelection() {
    editState().hide = 0;
    const EditSel& sel = editSel();
    for (int i = 0; i < sel.count; ++i) {
        DefTracker* t = sel.entries[i].tracker;
        editSetHidden(t, true);
        // A hidden layer cannot stay active.
        if (t && t == editGroupTargets().activeLayer) editClearActiveLayer();
    }
    clearSelection();
}

void editUnhideAll() {
    editState().unhide = 0;
    GroupInfo* g = groupInfo();
    for (int i = 0; i < g->refCount; ++i)
        if (DefTracker* r = g->refs[i]) walkExisting(r, [](DefTracker* t) { editSetHidden(t, false); });
}

void editHideOthers() {
    editState().hideothers = 0;
    flagOthers(false);
}

void editFreezeSelection() {
    editState().freeze = 0;
    EditSel& sel = editSel();
    for (int i = sel.count - 1; i >= 0; --i) {
        // The tracker is read before its entry is removed, as the index no longer names it
        // afterwards.
        DefTracker* t = sel.entries[i].tracker;
        editSelRemoveAt(i);
        editSetFrozen(t, true);
    }
    editClearActiveLayer();
}

void editUnfreezeAll() {
    editState().unfreeze = 0;
    GroupInfo* g = groupInfo();
    for (int i = 0; i < g->refCount; ++i)
        if (DefTracker* r = g->refs[i]) walkExisting(r, [](DefTracker* t) { editSetFrozen(t, false); });
}

void editFreezeOthers() {
    editState().freezeothers = 0;
    flagOthers(true);
}

// ---- View, pivot, ground snap

void editSetView() {
    // The target comes from the carried selection if there is one, then from the middle of the
    // selection box, and finally from the camera's own position with radius 0. The result is also
    // copied into the editor camera's state.
    editState().setview = 0;
    const EditSel& sel = editSel();
    if (editGizmoExists()) {
        copyVec3(g_view.target, editGizmoPivot()->mat[3]);
        Mat4 gizmo;
        editGizmoTransform(gizmo);
        copyVec3(g_view.target, gizmo[3]);
        g_view.radius = editSelectionSize() > 0 ? editSelectionSize() : 0;
    } else if (sel.count > 0) {
        Vec3 lo, hi;
        editSelectionBox(lo, hi);
        for (int k = 0; k < 3; ++k) g_view.target[k] = (lo[k] + hi[k]) * 0.5f;
        // The radius is the full diagonal of the box: corners (0, 0, 0) and (2, 4, 4) give the
        // target (1, 2, 2) and radius 6.
        g_view.radius = distance3(lo, hi);
    } else {
        g_view.radius = 0;
        editCameraPosition(g_view.target);
    }
    camEditorState().distance = g_view.radius;
    copyVec3(camEditorState().focus, g_view.target);
}

void editSetPivot() {
    editState().setpivot = 0;
    EditSel& sel = editSel();
    if (sel.count != 1) {
        editAlert("Only works on first selection");
        return;
    }
    // Both values are taken out before the entry goes, then the same piece is selected again as
    // the pivot.
    DefTracker* t = sel.entries[0].tracker;
    const int rootId = sel.entries[0].rootId;
    editSelRemoveAt(0);
    editSelectTrackerAsPivot(t, rootId);
}

void editGroundSnap() {
    EditState& s = editState();
    // Read before both requests are cleared on the next line. If both are set, the slope form is
    // done.
    const bool slope = s.slopesnap != 0;
    s.groundsnap = s.slopesnap = 0;
    if (!editGizmoExists()) return;
    for (int i = 0; i < editGhostCount(); ++i) {
        Mat4 gizmo, world;
        // Read afresh for each preview, since an earlier pass may have moved or turned the pivot.
        editGizmoTransform(gizmo);
        mulMat4(editGhostAt(i)->mat, gizmo, world);
        Vec3 from, to;
        copyVec3(from, world[3]);
        copyVec3(to, world[3]);
        // Starting a little above the preview lets ground slightly higher than its origin be found
        // too. A preview with no ground along the ray is skipped.
        from[1] += kEditGroundRayUp;
        to[1] -= kEditGroundRayDown;
        CollInfo ci;
        std::memset(static_cast<void*>(&ci), 0, sizeof ci);
        if (!collGrid(nullptr, from, to, &ci, 0, kCollDistFromStart)) continue;
        const float target = ci.mat[3][1] + s.groundoffset;
        GfxNode* pivot = editGizmoPivot();
        if (slope) {
            // Lie on the surface keeping the preview's own yaw.
            Vec3 pyr, surface;
            getMat3PYR(pivot->mat, pyr);
            getMat3PYR(ci.mat, surface);
            const Vec3 turned = {surface[0], pyr[1], surface[2]};
            createMat3PYR(pivot->mat, turned);
            // Turning the pivot can move the preview, so its world position is worked out again
            // before the height is corrected.
            editGizmoTransform(gizmo);
            mulMat4(editGhostAt(i)->mat, gizmo, world);
        }
        // Moves the pivot by the preview's own error in height. Ground at 10 with an offset of 0.5
        // gives the target 10.5, so a preview at 12 lowers the pivot by 1.5.
        pivot->mat[3][1] += target - world[3][1];
    }
}

// Each handler clears its own variable. The order counts when several are set in one frame: hide
// runs before unhide, so both together leave the open pieces visible, and the "others" forms then
// work on what is selected at that point.
void editSelectionRequestsStep(DefTracker* underMouse) {
    EditState& s = editState();
    if (s.sel) editClickSelect(underMouse);
    if (s.selectall) editSelectAll();
    if (s.selectallinstancesoffthisobject) editSelectAllInstances();
    if (s.invertSelection) editInvertSelection();
    if (s.hide) editHideSelection();
    if (s.unhide) editUnhideAll();
    if (s.hideothers) editHideOthers();
    if (s.freeze) editFreezeSelection();
    if (s.unfreeze) editUnfreezeAll();
    if (s.freezeothers) editFreezeOthers();
    if (s.setview) editSetView();
    if (s.setpivot) editSetPivot();
    if (s.groundsnap || s.slopesnap) editGroundSnap();
    if (s.selcontents) {
        s.selcontents = 0;
        editSelectContents();
    }
}

void editPickResetForTests() {
    g_lastClicked = nullptr;
    g_view = EditViewTarget{};
    g_lassoStart[0] = g_lassoStart[1] = -1;
    g_lassoStarted = false;
}
