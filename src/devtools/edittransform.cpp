// The transform tool: gizmo nodes and ghosts, moving and turning with snapping and nudges, the
// pick under the mouse with quick placement, radius editing and the toolbar.
#include "devtools/edittransform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "anim/ctri.h"
#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "app/input.h"
#include "app/window.h"
#include "core/mempool.h"
#include "devtools/editgizmo.h"
#include "devtools/editmsg.h"
#include "devtools/editselops.h"
#include "devtools/editsel.h"
#include "devtools/editstate.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "graphics/camera.h"
#include "graphics/debugtext.h"
#include "graphics/gfxview.h"
#include "graphics/groupdraw.h"
#include "graphics/minitracker.h"
#include "renderer/debugprim.h"
#include "world/collgrid.h"
#include "world/grid.h"
#include "world/group.h"
#include "world/tracker.h"

namespace {

// One instance of this struct holds the tool's state between frames. Pivot, offset and scale are
// nested in that order and exist together or not at all. The ghosts are stored relative to the
// product of the three, so a change to the pivot alone carries the whole group along.
struct Tool {
    MemoryPool* pool = nullptr;
    GfxNode* root = nullptr;
    GfxNode* tail = nullptr;
    GfxNode* pivot = nullptr;
    GfxNode* offset = nullptr;
    GfxNode* scale = nullptr;
    Vec3 scaleFactors = {1, 1, 1};
    // Owned here: addGhost allocates them with calloc, and freeGhosts takes them out of the grid
    // before it frees them.
    std::vector<DefTracker*> ghosts;
    // Made with the first ghost and then kept. Deleting the gizmo only empties it.
    Grid* grid = nullptr;
    DefTracker placement{};
    // Non-null while a new piece is being placed; null means the gizmo works on the selection.
    GroupDef* placementDef = nullptr;
    Mat3 placementRot;
    bool cut = false;
    // Radians. The raw angles add up every mouse movement, and the snapped ones are cut from them,
    // so movements smaller than one step are not lost.
    Vec3 raw = {0, 0, 0}, snapped = {0, 0, 0};
    Mat4 built = {};        // the gizmo's product when its ghosts were made
    // The offset's rotation when a local turn began. Each frame turns from here by the summed
    // angles, so rounding does not pile up over a drag.
    Mat3 localStart;
    Vec3 localAngles = {0, 0, 0};
    bool localDragging = false;
    int localPlane = -1;
    bool dragging = false;
    // While set, quickPlacementClick does not ask for another def.
    bool loading = false;
    char loadingName[kEditQuickObjectSize + 1] = "";
};

Tool g_tool;
EditHitInfo g_hit;
EditToolbar g_toolbar;
// Null means the desktop mouse.
EditPointerFn g_pointerSource = nullptr;
// The picking flags the world queries add: the not-selectable class while "select_notselectable"
// is on (those triangles carry no ordinary class a query would meet).
uint32_t g_pickFlags = 0;

void desktopPointer(EditPointer* p) {
    inpMousePosOfFrame(&p->x, &p->y);
    inpMouseDelta(&p->dx, &p->dy);
    p->leftHeld = inpLevel(INP_LBUTTON) > 0;
    p->captured = inpMouseCaptured();
    p->focused = !g_gameWindow.inactive;
    p->inWindow = !inpMousePos(nullptr, nullptr);
    editScreenRay(float(p->x), float(p->y), kEditPickLength, p->rayStart, p->rayEnd);
}

// Created on first use. The pool outlives the gizmo, and even the reset for tests carries it over.
MemoryPool* pool() {
    if (!g_tool.pool) {
        g_tool.pool = createMemoryPool("EditGizmoNode", __FILE__, __LINE__);
        initMemoryPool(g_tool.pool, sizeof(GfxNode), 16);
    }
    return g_tool.pool;
}

void setScaleNode() {
    if (!g_tool.scale) return;
    Mat4& m = g_tool.scale->mat;
    identityMat4(m);
    for (int a = 0; a < 3; ++a) scaleVec3(m[a], g_tool.scaleFactors[a], m[a]);
    // Scaling keeps the base in place.
    float diff = 0;
    if (g_tool.ghosts.size() == 1 && g_tool.ghosts[0]->def) {
        const GroupDef* d = g_tool.ghosts[0]->def;
        diff = d->max[1] - d->min[1];
    }
    // Half the growth in height is added as a lift. A box from -5 to 5 scaled by 1.5 has its base
    // at -7.5, and 10 * 0.5 * 0.5 = 2.5 brings it back to -5. With several ghosts diff is 0 and
    // there is no lift.
    m[3][1] = diff * (g_tool.scaleFactors[1] - 1) * 0.5f;
}

// Offset times pivot.
void offsetPivot(Mat4 out) { mulMat4(g_tool.offset->mat, g_tool.pivot->mat, out); }

void freeGhosts() {
    for (DefTracker* g : g_tool.ghosts) {
        // The grid refers to the ghost, so it has to let go before the tracker is closed and its
        // memory freed.
        if (g_tool.grid) trackerGridRemoveTree(g, g_tool.grid);
        if (g->entries) trackerClose(g);
        if (g->editInfo) std::free(g->editInfo);
        std::free(g);
    }
    g_tool.ghosts.clear();
    if (g_tool.grid) gridClear(g_tool.grid);
}

// Stores the piece's world matrix times the inverse of the gizmo. Multiplying by the gizmo again,
// as the drawing and the ghost query do, gives the world position back. A null def or a full list
// adds nothing.
void addGhost(GroupDef* def, const Mat4 world, const Mat4 inverse) {
    if (!def || int(g_tool.ghosts.size()) >= kEditGhostMax) return;
    // calloc leaves every other field zero, including the parent and entries that other code
    // tests.
    auto* g = static_cast<DefTracker*>(std::calloc(1, sizeof(DefTracker)));
    g->def = def;
    g->defVersion = def->version;
    g->id = -1;
    mulMat4(world, inverse, g->mat);
    trackerUpdateMidRadius(g);
    if (!g_tool.grid) g_tool.grid = gridCreate(64);
    trackerGridAdd(g, def, g_tool.grid, kTrackerGridUnopened);
    g_tool.ghosts.push_back(g);
}

// One ghost per selected tracker, relative to the inverse of the gizmo; each entry keeps its
// ghost's matrix for the paste.
void addSelectionGhosts(const Mat4 inverse) {
    EditSel& sel = editSel();
    for (int i = 0; i < sel.count; ++i) {
        EditSelEntry& e = sel.entries[i];
        if (!e.tracker) continue;
        addGhost(e.tracker->def, e.tracker->mat, inverse);
        if (!g_tool.ghosts.empty()) std::memcpy(e.mat, g_tool.ghosts.back()->mat, sizeof(Mat4));
    }
}

// The working frame: world or object axes, permuted by the plane.
void workingFrame(Mat3 out) {
    const EditState& s = editState();
    Mat3 base;
    if (s.useObjectAxes)
        copyMat3(base, s.objectAxes);
    else
        identityMat3(base);
    const int plane = std::clamp(int(s.plane), 0, 2);
    // Row 1 ends up as the plane's normal, and rows 0 and 2 span it. Plane 0 gives x, y, z; plane
    // 1 gives y, z, x; plane 2 gives z, x, y. Movement, nudges and the snapping grid rely on this
    // order.
    for (int i = 0; i < 3; ++i) copyVec3(out[i], base[(i + plane) % 3]);
}

// Treats the ray as a segment: a crossing before its start or past its end is a miss. A ray
// parallel to the plane, or one of no length, also misses. On a miss out is left untouched.
bool rayPlane(const Vec3 start, const Vec3 end, const Vec3 origin, const Vec3 normal, Vec3 out) {
    Vec3 dir, to;
    subVec3(end, start, dir);
    const float denom = dotVec3(dir, normal);
    if (std::fabs(denom) < 1e-9f) return false;
    subVec3(origin, start, to);
    const float t = dotVec3(to, normal) / denom;
    if (t < 0 || t > 1) return false;
    scaleAddVec3(start, t, dir, out);
    return true;
}

// The active world axes of a plane: x z, x y, y z; with one axis only z, x, y.
int activeAxes(int plane, bool single, int out[2]) {
    // These tables have to agree with workingFrame: a pair names the axes of rows 0 and 2, a
    // single one the axis of row 2. Plane 1 has rows y, z, x, hence the pair x y and the single
    // axis x.
    static const int kPairs[3][2] = {{0, 2}, {0, 1}, {1, 2}};
    static const int kSingle[3] = {2, 0, 1};
    plane = std::clamp(plane, 0, 2);
    if (single) {
        out[0] = kSingle[plane];
        return 1;
    }
    out[0] = kPairs[plane][0];
    out[1] = kPairs[plane][1];
    return 2;
}

// Snaps only the coordinates the current plane lets move, so the height above the plane keeps its
// exact value. With object axes the position is taken into their space, cut there and brought
// back.
void snapPosition(Vec3 pos) {
    const EditState& s = editState();
    int axes[2];
    const int n = activeAxes(s.plane, s.singleaxis != 0, axes);
    const float step = editGridStep();
    Vec3 p;
    if (s.useObjectAxes)
        mulVecMat4(s.objectAxesInverse, pos, p);
    else
        copyVec3(p, pos);
    for (int i = 0; i < n; ++i) p[axes[i]] = editSnapCut(p[axes[i]], step);
    if (s.useObjectAxes)
        mulVecMat4(s.objectAxes, p, pos);
    else
        copyVec3(pos, p);
}

float radiansStep() { return editRotStep() * kPi / 180; }

// Cuts toward zero: with a step of 15 degrees, 29 becomes 15 and -29 becomes -15.
void snapAngles(const Vec3 raw, Vec3 out) {
    const float step = radiansStep();
    for (int i = 0; i < 3; ++i) out[i] = editSnapCut(raw[i], step);
}

// Radius editing: the value a sizing mode edits on a def, or none.
float* radiusOf(GroupDef* def) {
    const EditState& s = editState();
    if (!def) return nullptr;
    // The first mode that is both switched on and present in the def wins, so with the light and
    // sound modes on, a def that has both edits its light.
    if (s.lightsize && (def->contentFlags & kGroupContentOmni)) return &def->lightRadius;
    if (s.soundsize && (def->stateFlags & kGroupStateSound)) return &def->soundRadius;
    if (s.fogsize && (def->contentFlags & kGroupContentFog)) return &def->fogRadius;
    if (s.beaconsize && (def->contentFlags & kGroupContentBeacon)) return &def->beaconRadius;
    return nullptr;
}

// Returns true only when a drag changed a radius this frame, which makes editTransformUpdate stop
// before it moves the gizmo. The value and the sphere are drawn whether or not the button is held.
bool radiusEditing(const EditPointer& p, bool toolbarHover) {
    EditState& s = editState();
    if (!s.lightsize && !s.soundsize && !s.fogsize && !s.beaconsize) return false;
    EditSel& sel = editSel();
    bool used = false;
    for (int i = 0; i < sel.count; ++i) {
        DefTracker* t = sel.entries[i].tracker;
        float* value = t ? radiusOf(t->def) : nullptr;
        if (!value) continue;
        // The new value is written straight into the def, not into the tracker, so it belongs to
        // whatever else uses that def.
        if (p.leftHeld && !p.captured && !toolbarHover) {
            *value = editRadiusStep(*value, float(p.dy));
            used = true;
        }
        int w = 0, h = 480;
        windowClientSizeCached(&w, &h);
        // Row 45 of a 480-line layout scaled to the window: a height of 960 gives 90.
        xyprintf(1, h * 45 / 480, "Radius %f", double(*value));
        Mat4 m;
        identityMat4(m);
        copyVec3(m[3], t->mid);
        const bool red = sel.count == 1 && (t->def->stateFlags & kGroupStateSoundExclude);
        editDrawSphere(red ? 0xFF0000u : 0xFFFF00u, m, *value, 20);
    }
    return used;
}

// Opens the ancestors but not the tracker itself, so editClimbClosed will afterwards stop at the
// tracker instead of climbing past it.
void climbOpen(DefTracker* t) {
    for (DefTracker* a = t ? t->parent : nullptr; a; a = a->parent) a->flags |= kTrackerEditorOpened;
}

// Turns the piece that was hit into the one to select. Beacon selection comes first, then opening
// on selection, and otherwise the climb to the closed group.
DefTracker* climbResult(DefTracker* hit) {
    const EditState& s = editState();
    if (!hit) return nullptr;
    if (s.beaconselect) {
        DefTracker* parent = hit->parent;
        DefTracker* beacon = parent && parent->def && (parent->def->contentFlags & kGroupContentBeacon) ? parent : hit;
        beacon->flags |= kTrackerEditorOpened;   // its children open for selecting
        return beacon;
    }
    if (s.openonselection) {
        climbOpen(hit);
        // The parent is returned although it has just been opened; a top-level piece returns
        // itself.
        return hit->parent ? hit->parent : hit;
    }
    return editClimbClosed(hit);
}

// Runs inside the grid query for each candidate, so an unselectable piece does not block the one
// behind it.
int selectFilter(DefTracker* tracker, uint8_t) { return editCanSelect(tracker) ? 1 : 0; }

// A world (or ghost grid) query along the ray; the hit in ci.
bool query(Grid* grid, const Vec3 start, const Vec3 end, CollInfo* ci, bool vertex, bool filter) {
    // Clears the record first, because the filter set below travels inside it. A miss therefore
    // wipes whatever the record held.
    std::memset(static_cast<void*>(ci), 0, sizeof *ci);
    uint32_t flags = kCollDistFromStart | g_pickFlags;
    if (vertex) flags |= kCollNearestVertex;
    if (filter) {
        flags |= kCollTrackerFilter;
        ci->filter = &selectFilter;
    }
    return collGrid(grid, start, end, ci, 0, flags) != 0;
}

// The ghost grid is in the gizmo's space, so the ray goes in through the inverse and the hit comes
// back out through the gizmo. That way the grid need not be rebuilt as the gizmo moves. Only
// ci->mat is brought back to the world.
bool queryGhosts(const Vec3 start, const Vec3 end, CollInfo* ci, bool vertex) {
    if (!g_tool.grid || g_tool.ghosts.empty()) return false;
    Mat4 t, inv;
    editGizmoTransform(t);
    invertMat4(t, inv);
    Vec3 s, e;
    mulVecMat4(inv, start, s);
    mulVecMat4(inv, end, e);
    if (!query(g_tool.grid, s, e, ci, vertex, false)) return false;
    Mat4 world;
    mulMat4(ci->mat, t, world);
    std::memcpy(ci->mat, world, sizeof(Mat4));
    return true;
}

void quickPlacementPoint(const Vec3 hit, const Vec3 normal, Vec3 out) {
    const EditState& s = editState();
    copyVec3(out, hit);
    if (!s.nosnap) {
        // Only x and z snap; the height stays that of the surface. With a step of 0.5, an x of 3.3
        // is 6.6 steps, rounds to 7 and becomes 3.5.
        const float step = editGridStep();
        out[0] = editSnapRound(out[0], step);
        out[2] = editSnapRound(out[2], step);
    }
    if (s.quickorient)
        scaleAddVec3(out, s.groundoffset, normal, out);
    else
        out[1] += s.groundoffset;
}

// Takes the click, so it clears the selection flag even when no object is chosen. Row 1 of the
// hit's matrix serves as the surface normal and row 3 as the point.
void quickPlacementClick(const CollInfo& ci) {
    EditState& s = editState();
    copyVec3(g_hit.normal, ci.mat[1]);
    s.sel = 0;
    if (!s.quickplacementobject[0]) return;
    Vec3 point;
    quickPlacementPoint(ci.mat[3], ci.mat[1], point);
    // An existing gizmo is only moved to the new point. Clearing the offset's translation puts the
    // piece's own origin there instead of a point grabbed earlier.
    if (editGizmoExists()) {
        zeroVec3(g_tool.offset->mat[3]);
        if (s.quickorient) copyMat3(g_tool.offset->mat, ci.mat);
        copyVec3(g_tool.pivot->mat[3], point);
        return;
    }
    GroupDef* def = groupDefFind(s.quickplacementobject);
    // The def is not there yet: it is asked for once, and this click places nothing. The loading
    // flag stays set until a later click finds its def.
    if (!def) {
        if (!g_tool.loading) {
            editLibrarySetLoading(s.quickplacementobject);
            editDefLoad(s.quickplacementobject);
        }
        return;
    }
    editLibrarySetLoading(nullptr);
    // The def has to be set before editTransform, which reads it to choose between placing and
    // moving the selection.
    editPlacementSet(def, s.quickorient ? ci.mat : s.quickRotation);
    editWaitForServer(1);
    editTransform(&point);
    // Mode 2 pastes in the same click; otherwise the ghost is left on the gizmo.
    if (s.quickplacement == 2) editPasteSelection();
}

}  // namespace

// Null goes back to the desktop mouse.
void editSetPointerSource(EditPointerFn fn) { g_pointerSource = fn; }

EditPointer editPointer() {
    EditPointer p;
    (g_pointerSource ? g_pointerSource : &desktopPointer)(&p);
    return p;
}

// Each index doubles the step: 0 gives 0.5, 1 gives 1 and 3 gives 4. Indices out of range are
// clamped.
float editGridStepAt(int index) { return 0.5f * float(1 << std::clamp(index, 0, kEditGridMax)); }

// Cuts toward zero: with a step of 2, 7.9 becomes 6 and -7.9 becomes -6. A step that is zero,
// negative or not a number leaves the value as it is.
float editSnapCut(float value, float step) {
    if (!(step > 0)) return value;
    return std::trunc(value / step) * step;
}

float editSnapRound(float value, float step) {
    if (!(step > 0)) return value;
    const float q = value / step;
    const float whole = std::trunc(q);
    // An exact half goes toward zero, where std::round would go away from it: with a step of 1,
    // 2.5 gives 2 and -2.5 gives -2, while 2.6 gives 3.
    if (std::fabs(q - whole) == 0.5f) return whole * step;
    return std::round(q) * step;
}

float editRadiusStep(float value, float mouseDy) {
    // One percent of the value per unit of mouse movement, and at least 0.01 so that a radius of 0
    // can grow again. From 200, a movement of 3 gives 200 - 2 * 3 = 194. The result never goes
    // below 0.
    const float step = std::max(0.01f, value * 0.01f);
    return std::max(0.f, value - step * mouseDy);
}

// Climbs until the parent is opened or there is none. For a leaf in a closed group B inside an
// opened group A the result is B; once B is opened too, it is the leaf.
DefTracker* editClimbClosed(DefTracker* hit) {
    DefTracker* t = hit;
    while (t && t->parent && !(t->parent->flags & kTrackerEditorOpened)) t = t->parent;
    return t;
}

void editSetPickNotSelectable(bool on) {
    if (on)
        g_pickFlags |= kCtriNotSelectable;
    else
        g_pickFlags &= ~kCtriNotSelectable;
}

// The pivot stands for all three nodes, since they are made and deleted together.
bool editGizmoExists() { return g_tool.pivot != nullptr; }
GfxNode* editGizmoPivot() { return g_tool.pivot; }
GfxNode* editGizmoOffset() { return g_tool.offset; }
GfxNode* editGizmoScale() { return g_tool.scale; }
int editGhostCount() { return int(g_tool.ghosts.size()); }
DefTracker* editGhostAt(int i) { return i >= 0 && i < editGhostCount() ? g_tool.ghosts[size_t(i)] : nullptr; }
Grid* editGhostGrid() { return g_tool.grid; }
EditHitInfo& editHitInfo() { return g_hit; }
EditToolbar& editToolbar() { return g_toolbar; }
bool editTransformDragging() { return g_tool.dragging; }

// Sets the running angles in radians. Either argument may be null to leave that set alone.
void editTransformAngles(Vec3 raw, Vec3 snapped) {
    if (raw) copyVec3(raw, g_tool.raw);
    if (snapped) copyVec3(snapped, g_tool.snapped);
}

// Scale is applied first, then offset, then pivot. Without a gizmo the result is the identity.
void editGizmoTransform(Mat4 out) {
    if (!editGizmoExists()) {
        identityMat4(out);
        return;
    }
    Mat4 so;
    mulMat4(g_tool.scale->mat, g_tool.offset->mat, so);
    mulMat4(so, g_tool.pivot->mat, out);
}

GroupDef* editPlacementDef() { return g_tool.placementDef; }
// Only records what to place; the gizmo and ghost appear with the next editTransform. A null
// rotation means unrotated.
void editPlacementSet(GroupDef* def, const Mat3 rotation) {
    g_tool.placementDef = def;
    if (rotation)
        copyMat3(g_tool.placementRot, rotation);
    else
        identityMat3(g_tool.placementRot);
}
void editPlacementClear() { g_tool.placementDef = nullptr; }
bool editPlacementCut() { return g_tool.cut; }
void editPlacementSetCut(bool cut) { g_tool.cut = cut; }
bool editLibraryLoading() { return g_tool.loading; }
const char* editLibraryLoadingName() { return g_tool.loadingName; }
// Null ends the loading state and empties the name. A name too long for the buffer is cut.
void editLibrarySetLoading(const char* name) {
    g_tool.loading = name != nullptr;
    std::snprintf(g_tool.loadingName, sizeof g_tool.loadingName, "%s", name ? name : "");
}

// Leaves the placement def, the cut flag and the running angles alone, because editTransform calls
// this first and still needs the def to build the new gizmo.
void editTransformDelete() {
    freeGhosts();
    if (g_tool.pivot) {
        gfxTreeUnlinkNode(g_tool.pivot, &g_tool.root, &g_tool.tail);
        gfxTreeDeleteNodeList(g_tool.pivot, pool());
    }
    g_tool.pivot = g_tool.offset = g_tool.scale = nullptr;
    if (g_tool.placement.entries) trackerClose(&g_tool.placement);
    g_tool.placement = DefTracker{};
    g_tool.dragging = false;
}

// Builds the gizmo and its ghosts afresh, for the placement def if there is one and otherwise for
// the selection. With neither, the old gizmo is removed and none is made. A placement with several
// pieces selected is refused before anything is deleted, so the old gizmo stays.
void editTransform(const Vec3* point) {
    EditSel& sel = editSel();
    if (g_tool.placementDef && sel.count > 1) {
        editAlert(kEditOneItemOnly);
        g_tool.placementDef = nullptr;
        return;
    }
    editTransformDelete();
    editRotationCircleForget();
    if (sel.count == 0 && !g_tool.placementDef) return;
    g_tool.pivot = gfxTreeAllocNode(pool());
    g_tool.offset = gfxTreeAllocNode(pool());
    g_tool.scale = gfxTreeAllocNode(pool());
    // Parents go in before their children, as each insertion names its parent.
    gfxTreeInsertNode(g_tool.pivot, &g_tool.root, &g_tool.tail, nullptr);
    gfxTreeInsertNode(g_tool.offset, &g_tool.root, &g_tool.tail, g_tool.pivot);
    gfxTreeInsertNode(g_tool.scale, &g_tool.root, &g_tool.tail, g_tool.offset);
    identityMat4(g_tool.pivot->mat);
    identityMat4(g_tool.offset->mat);
    Mat4 placementWorld;
    identityMat4(placementWorld);
    if (g_tool.placementDef) {
        copyMat3(placementWorld, g_tool.placementRot);
        if (point) {
            copyVec3(placementWorld[3], *point);
        } else {
            // Straight ahead of the camera, as far as the piece is across.
            Vec3 eye;
            editCameraPosition(eye);
            const GroupDef* d = g_tool.placementDef;
            const float across = distance3(d->min, d->max);
            scaleAddVec3(eye, -across, cam_info.mat[2], placementWorld[3]);
        }
        std::memcpy(g_tool.pivot->mat, placementWorld, sizeof(Mat4));
        g_tool.placement.def = g_tool.placementDef;
        std::memcpy(g_tool.placement.mat, placementWorld, sizeof(Mat4));
    } else {
        // For a selection of several pieces the first one supplies the frame.
        std::memcpy(g_tool.pivot->mat, sel.entries[0].tracker->mat, sizeof(Mat4));
    }
    if (g_hit.known) {
        // Turn and move about the grabbed point, the selection staying where it is.
        Mat4 before, moved, inverse;
        offsetPivot(before);
        // The pivot moves to the grabbed point and the offset takes up the difference, so offset
        // times pivot stays what it was. An unrotated piece at x 10 grabbed at x 12 gets a pivot
        // at 12 and an offset of -2.
        copyVec3(g_tool.pivot->mat[3], g_hit.point);
        invertMat4(g_tool.pivot->mat, inverse);
        mulMat4(before, inverse, moved);
        std::memcpy(g_tool.offset->mat, moved, sizeof(Mat4));
        // The point is used once; a later rebuild needs a new hit.
        g_hit.known = false;
    }
    normalizeMat3Rows(g_tool.offset->mat);
    setVec3(g_tool.scaleFactors, 1, 1, 1);
    g_tool.ghosts.reserve(size_t(std::max(sel.count, 1)));
    setScaleNode();
    Mat4 inverse;
    // Taken only now that all three nodes are settled, because the ghosts are made with its
    // inverse. editTransformFollowSelection needs the same matrix later.
    editGizmoTransform(g_tool.built);
    invertMat4(g_tool.built, inverse);
    if (g_tool.placementDef)
        addGhost(g_tool.placementDef, placementWorld, inverse);
    else
        addSelectionGhosts(inverse);
    zeroVec3(g_tool.raw);
    zeroVec3(g_tool.snapped);
}

// Copies pivot, offset and scale in the order editTransformFollowSelection expects. While placing,
// or without a gizmo, it returns false and leaves out untouched.
bool editTransformSave(Mat4 out[3]) {
    if (!editGizmoExists() || g_tool.placementDef) return false;
    std::memcpy(out[0], g_tool.pivot->mat, sizeof(Mat4));
    std::memcpy(out[1], g_tool.offset->mat, sizeof(Mat4));
    std::memcpy(out[2], g_tool.scale->mat, sizeof(Mat4));
    return true;
}

// Rebuilds the gizmo after the selected trackers have changed. With saved matrices a drag in
// progress goes on from where it was; without them the gizmo starts anew on the selection.
void editTransformFollowSelection(const Mat4* saved) {
    if (g_tool.placementDef) return;
    Mat4 built;
    // Copied before the rebuild, which overwrites the product and zeroes the angles.
    std::memcpy(built, g_tool.built, sizeof(Mat4));
    Vec3 raw, snapped;
    copyVec3(raw, g_tool.raw);
    copyVec3(snapped, g_tool.snapped);
    // The pivot is the selection's (or the saved one), not whatever lies under the mouse.
    const bool known = g_hit.known;
    g_hit.known = false;
    editTransform(nullptr);
    g_hit.known = known;
    if (!saved || !editGizmoExists()) return;
    std::memcpy(g_tool.pivot->mat, saved[0], sizeof(Mat4));
    std::memcpy(g_tool.offset->mat, saved[1], sizeof(Mat4));
    std::memcpy(g_tool.scale->mat, saved[2], sizeof(Mat4));
    // The ghosts keep their place relative to the gizmo as it was built, over the trackers as
    // the update left them: what the drag had done so far still applies.
    freeGhosts();
    Mat4 inverse;
    // The old product is used, not the new one, so the drag still shows. Built at x 10 and dragged
    // to 14, with the tracker now at 11: the ghost gets 1 and is drawn at 15.
    invertMat4(built, inverse);
    addSelectionGhosts(inverse);
    // Put back so that another update during the same drag starts from the same base.
    std::memcpy(g_tool.built, built, sizeof(Mat4));
    copyVec3(g_tool.raw, raw);
    copyVec3(g_tool.snapped, snapped);
}

// Returns false while a drag moves the gizmo or changes a radius, and true otherwise. The order of
// the steps matters: radius editing comes before the gizmo, and nudges and vertex snapping are
// applied after the drag and so have the last word.
bool editTransformUpdate(const Vec3 rayStart, const Vec3 rayEnd, bool toolbarHover) {
    EditState& s = editState();
    const EditPointer p = editPointer();
    const bool held = p.leftHeld && !s.look;
    // 1: local rotation's start.
    if (s.localrot && held && editGizmoExists()) {
        // Changing the plane in mid-drag starts a new turn from the rotation reached so far, so
        // angles about the old axis are not mixed into it.
        if (!g_tool.localDragging || g_tool.localPlane != s.plane) {
            copyMat3(g_tool.localStart, g_tool.offset->mat);
            zeroVec3(g_tool.localAngles);
            g_tool.localDragging = true;
            g_tool.localPlane = s.plane;
        }
    } else {
        g_tool.localDragging = false;
    }
    // 2: radius editing.
    if (radiusEditing(p, toolbarHover)) return false;
    g_tool.dragging = false;
    // 3.
    if (!editGizmoExists() || s.tintcolor1 || s.tintcolor2 || toolbarHover) return true;
    setScaleNode();   // 4
    Mat3 frame;
    workingFrame(frame);
    if (s.posrot) {   // 5: the handles
        Mat3 axes;
        if (s.useObjectAxes)
            copyMat3(axes, g_tool.pivot->mat);
        else
            identityMat3(axes);
        editDrawRotationCircle(g_tool.pivot->mat[3], axes, (std::clamp(int(s.plane), 0, 2) + 1) % 3);
    }
    bool moved = false;
    // Quick rotation follows the mouse without the button being held.
    const bool quickTurn = s.quickplacement && s.quickrotate;
    if (s.posrot && (held || quickTurn)) {   // 7: rotation
        // One unit of mouse movement is one degree.
        const float by = float(p.dy) * kPi / 180;
        const int plane = std::clamp(int(s.plane), 0, 2);
        // The axis is the plane's normal: y for plane 0, z for plane 1, x for plane 2. Quick
        // placement always turns about y. The rotation circle above is given the same axis for the
        // plane.
        const int which = (plane == 0 || s.quickplacement) ? 1 : plane == 1 ? 2 : 0;
        if (s.quickplacement && s.quickorient) {
            // Turns about the surface normal (the offset's up row) in whole steps: the pivot
            // becomes the offset's frame turned by the yaw, seen from the offset.
            g_tool.raw[1] += by;
            snapAngles(g_tool.raw, g_tool.snapped);
            Mat3 yaw, frame, inverse, turned;
            const Vec3 angles = {0, g_tool.snapped[1], 0};
            createMat3PYR(yaw, angles);
            copyMat3(frame, g_tool.offset->mat);
            // For a frame of unit, perpendicular rows the transpose is the inverse.
            transposeMat3Copy(inverse, frame);
            mulMat3(yaw, frame, turned);
            // Offset times pivot then comes to yaw times frame, because the frame and its inverse
            // cancel: the piece turns about its own up axis first and is laid on the surface
            // afterwards.
            mulMat3(inverse, turned, g_tool.pivot->mat);
        } else if (s.localrot) {
            g_tool.localAngles[which] += by;
            Vec3 a;
            if (s.nosnap)
                copyVec3(a, g_tool.localAngles);
            else
                snapAngles(g_tool.localAngles, a);
            Mat3 turn;
            createMat3PYR(turn, a);
            // The turn comes before the starting rotation, so it is about the piece's own axes.
            // Only the rotation part changes; the offset's translation stays.
            mulMat3(turn, g_tool.localStart, g_tool.offset->mat);
        } else {
            g_tool.raw[which] += by;
            snapAngles(g_tool.raw, g_tool.snapped);
            // With a step of 15 degrees and 4 degrees of movement a frame, the piece stands still
            // for three frames and jumps to 15 on the fourth, when the raw angle reaches 16.
            const float* use = s.nosnap ? g_tool.raw : g_tool.snapped;
            if (s.useObjectAxes) {
                Mat3 turn;
                createMat3PYR(turn, use);
                mulMat3(turn, s.objectAxes, g_tool.pivot->mat);
            } else {
                createMat3PYR(g_tool.pivot->mat, use);
            }
        }
        // A quick turn without the button is not a drag, so it does not hold back the caller's
        // other mouse handling.
        moved = held;
    }
    if (!s.posrot && held) {   // 8: movement
        Vec3 hit;
        // The plane runs through the pivot, so the movement has no part along its normal. If the
        // ray misses it, the pivot stays and this frame does not count as a drag.
        if (rayPlane(rayStart, rayEnd, g_tool.pivot->mat[3], frame[1], hit)) {
            Vec3 delta, next;
            subVec3(hit, g_tool.pivot->mat[3], delta);
            copyVec3(next, g_tool.pivot->mat[3]);
            // With a single axis only row 2 of the frame is left to move along, the axis
            // activeAxes snaps in that case.
            if (!s.singleaxis) scaleAddVec3(next, dotVec3(delta, frame[0]), frame[0], next);
            scaleAddVec3(next, dotVec3(delta, frame[2]), frame[2], next);
            if (!s.nosnap) {
                if (s.snaptype == 1) {
                    if (g_hit.haveVertexSnap) copyVec3(next, g_hit.vertexSnap);
                } else {
                    snapPosition(next);
                }
            }
            copyVec3(g_tool.pivot->mat[3], next);
            moved = true;
        }
    }
    // 9: nudges.
    const float step = editGridStep();
    int lr = (s.nudgeRight ? 1 : 0) - (s.nudgeLeft ? 1 : 0);
    int ud = (s.nudgeUp ? 1 : 0) - (s.nudgeDown ? 1 : 0);
    // In plane 1 row 0 is y and row 2 is x, the reverse of what left-right and up-down should move
    // along.
    if (s.plane == 1) std::swap(lr, ud);
    scaleAddVec3(g_tool.pivot->mat[3], step * float(lr), frame[0], g_tool.pivot->mat[3]);
    scaleAddVec3(g_tool.pivot->mat[3], step * float(ud), frame[2], g_tool.pivot->mat[3]);
    // A nudge request counts once, so it is cleared even if opposite ones cancelled out.
    s.nudgeLeft = s.nudgeRight = s.nudgeUp = s.nudgeDown = 0;
    // 10.
    if (s.snaptovert && !s.posrot && g_hit.haveVertexSnap) copyVec3(g_tool.pivot->mat[3], g_hit.vertexSnap);
    // The snapping grid in the working plane.
    Mat4 gridFrame;
    copyMat3(gridFrame, frame);
    copyVec3(gridFrame[3], s.snaptovert && g_hit.haveVertexSnap ? g_hit.vertexSnap : g_tool.pivot->mat[3]);
    if (!s.posrot) editGridSet(gridFrame, !s.singleaxis, true, held);
    g_tool.dragging = moved;
    return !moved;
}

// Moves the pivot to the hit point with no rotation and puts the rest into the offset, so the
// piece stays where it is. The angles have to go to zero with it, because the next turn rebuilds
// the pivot's rotation from them.
void editTransformBake() {
    const EditState& s = editState();
    if (s.scale || !editGizmoExists()) return;
    Mat4 product;
    offsetPivot(product);
    // With centre snapping the pivot goes to the piece's own origin, which leaves the offset
    // without translation.
    if (!s.nosnap && s.snaptype == 0) copyVec3(g_hit.point, product[3]);
    identityMat4(g_tool.pivot->mat);
    copyVec3(g_tool.pivot->mat[3], g_hit.point);
    Mat4 inverse, offset;
    invertMat4(g_tool.pivot->mat, inverse);
    mulMat4(product, inverse, offset);
    std::memcpy(g_tool.offset->mat, offset, sizeof(Mat4));
    zeroVec3(g_tool.raw);
    zeroVec3(g_tool.snapped);
    zeroVec3(g_tool.localAngles);
}

// The tracker and all its ancestors have to pass: a single hidden, unnamed or not-selectable group
// above it rules it out. The tray and editor-only tests look at the tracker alone.
bool editCanSelect(DefTracker* tracker) {
    const EditState& s = editState();
    if (!tracker || !tracker->def) return false;
    if (s.ignoretray && (tracker->def->contentFlags & kGroupContentVisTray)) return false;
    for (const DefTracker* t = tracker; t; t = t->parent) {
        const GroupDef* d = t->def;
        if (!d || !d->name || !d->name[0]) return false;
        const uint32_t trick = d->model && d->model->trick ? d->model->trick->flags1 : 0;
        if ((trick & kTrickNotSelectable) && !s.select_notselectable) return false;
        if (t->editInfo && (t->editInfo->editFlags & kTrackerEditHidden)) return false;
        if (s.hideCollisionVolumes && (d->contentFlags & kGroupContentVolume)) return false;
    }
    if (s.selecteditonly) {
        const GroupDef* d = tracker->def;
        const uint32_t trick = d->model && d->model->trick ? d->model->trick->flags1 : 0;
        if (!(trick & kTrickEditorVisible)) return false;
    }
    return true;
}

// Finds what is under the mouse and records it in the hit info. The ghosts are tried before the
// world, so the pieces being moved can be grabbed. The result is the tracker to hover or select,
// or null for a ghost, a miss or a quick placement click.
DefTracker* editMouseHitUpdate(const Vec3 rayStart, const Vec3 rayEnd) {
    EditState& s = editState();
    const EditPointer p = editPointer();
    std::snprintf(g_hit.snapText, sizeof g_hit.snapText, "%s",
                  s.nosnap ? "NoSnap" : s.snaptype == 1 ? "VertSnap" : "CenterSnap");
    CollInfo ci;
    bool hit = false, ghostHit = false;
    g_hit.tracker = nullptr;
    g_hit.subObject = -1;
    if (editGizmoExists()) {
        if (s.snaptovert && query(nullptr, rayStart, rayEnd, &ci, true, true)) {
            copyVec3(g_hit.vertexSnap, ci.mat[3]);
            g_hit.haveVertexSnap = true;
        }
        ghostHit = queryGhosts(rayStart, rayEnd, &ci, s.snaptype == 1);
        if (ghostHit && s.snaptype == 1) {
            // A vertex found on a ghost replaces the world vertex found above.
            copyVec3(g_hit.vertexSnap, ci.mat[3]);
            g_hit.haveVertexSnap = true;
        }
        hit = ghostHit;
    }
    // The world is asked when no ghost was hit, or when a ghost is being dragged with vertex
    // snapping, where a world hit then takes its place.
    if ((!ghostHit && !p.captured) || (ghostHit && s.snaptype == 1 && p.leftHeld)) {
        // A record of its own, because the query clears what it is given; a miss here must leave
        // the ghost's hit in ci.
        CollInfo world;
        if (query(nullptr, rayStart, rayEnd, &world, false, true)) {
            ci = world;
            hit = true;
            ghostHit = false;
        }
    }
    // On a miss the tracker is already null, but the point and frame of the last hit stay.
    if (!hit) return nullptr;
    copyVec3(g_hit.point, ci.mat[3]);
    copyMat3(g_hit.frame, ci.mat);
    // Lets the next editTransform put the pivot at this point.
    g_hit.known = true;
    g_hit.tracker = ghostHit ? nullptr : ci.tracker;
    g_hit.subObject = g_hit.tracker ? ci.triIndex : -1;
    DefTracker* t = g_hit.tracker;
    std::snprintf(g_hit.defName, sizeof g_hit.defName, "%s", t && t->def && t->def->name ? t->def->name : "");
    const DefTracker* top = t;
    while (top && top->parent) top = top->parent;
    std::snprintf(g_hit.topName, sizeof g_hit.topName, "%s",
                  top && top->def && top->def->name ? top->def->name : "");
    // Without a click this is only hovering; only a click can reach quick placement.
    if (!s.sel) return t ? climbResult(t) : nullptr;
    if (s.quickplacement) {
        quickPlacementClick(ci);
        return nullptr;
    }
    return t ? climbResult(t) : nullptr;
}

// The ghosts' texture swaps go in a preview set of their own, each ghost numbered after the one
// before, so the world's records stay untouched. The world's set is current again afterwards;
// the preview's records live until the frame's end, when what was drawn with them is rendered.
void editTransformDrawGhosts() {
    if (!editGizmoExists() || g_tool.ghosts.empty()) return;
    Mat4 gizmo;
    editGizmoTransform(gizmo);
    miniTrackerSetPush();
    int next = 0;
    for (DefTracker* g : g_tool.ghosts) {
        if (!g->def) continue;
        const int first = next;
        // Returns the number the next ghost starts from, while first stays with this ghost for its
        // drawing call.
        next = groupMiniTrackersUpdate(g->def, first);
        Mat4 world, view;
        mulMat4(g->mat, gizmo, world);
        mulMat4(world, cam_info.viewMat, view);
        groupDrawDefMat(nullptr, nullptr, g->def, view, nullptr, 1.0f, nullptr, first);
    }
    miniTrackerSetPop();
}

void editSelectContents() {
    // The box is measured once before the loop, so it does not grow as pieces are added to the
    // selection.
    Vec3 lo, hi;
    if (editSel().count == 0 || !editSelectionBox(lo, hi)) return;
    GroupInfo* g = groupInfo();
    for (int r = 0; r < g->refCount; ++r) {
        DefTracker* t = g->refs[r];
        if (!t || !t->def) continue;
        // Only the tracker's origin is tested, not its extent: a large piece counts when its
        // origin lies in the box, borders included.
        const float* pos = t->mat[3];
        bool inside = true;
        for (int k = 0; k < 3; ++k) inside = inside && pos[k] >= lo[k] && pos[k] <= hi[k];
        if (inside) editSelectTracker(t, t->id, kEditSelAdd, 0);
    }
}

// ---- Toolbar

void editToolbarFormat(float value, char* out, int size) {
    // Without this a tiny negative such as -0.000001 would print as -0.00.
    if (std::fabs(value) < 0.00001f) value = 0;
    std::snprintf(out, size_t(size), "%1.2f", double(value));
}

float editToolbarParse(const char* text, float old) {
    float v;
    // Empty or unreadable text keeps the old value, while 12abc is read as 12.
    if (!text || std::sscanf(text, "%f", &v) != 1) return old;
    return v;
}

void editToolbarApply() {
    if (!editGizmoExists()) return;
    // Baking first leaves the pivot without rotation and zeroes the running angles, so the typed
    // values are applied to a known starting point.
    editTransformBake();
    EditToolbar& tb = g_toolbar;
    for (int i = 0; i < 6; ++i) tb.values[i] = editToolbarParse(tb.text[i], tb.values[i]);
    const Vec3 pos = {tb.values[0], tb.values[1], tb.values[2]};
    Vec3 angles = {tb.values[3] * kPi / 180, tb.values[4] * kPi / 180, tb.values[5] * kPi / 180};
    // Mode 0 sets position and rotation outright; the other mode adds them to what the pivot has.
    if (tb.mode == 0) {
        createMat3PYR(g_tool.pivot->mat, angles);
        copyVec3(g_tool.pivot->mat[3], pos);
    } else {
        Vec3 now;
        getMat3PYR(g_tool.pivot->mat, now);
        addVec3(now, angles, angles);
        createMat3PYR(g_tool.pivot->mat, angles);
        addVec3(g_tool.pivot->mat[3], pos, g_tool.pivot->mat[3]);
        // The offsets have been used up; zeroing them keeps an empty field from adding its old
        // value on the next Enter.
        for (float& v : tb.values) v = 0;
    }
}

void editTransformToolbar(bool* hover) {
    if (hover) *hover = false;
    EditToolbar& tb = g_toolbar;
    int w = 1024, h = 768;
    windowClientSizeCached(&w, &h);
    // In a 1024 by 768 window the bar runs from 374 to 774 across and from 688 to 728 down.
    const float x0 = float(w - 650), y0 = float(h - 40 - 40);
    const float x1 = x0 + 400, y1 = y0 + 40;
    drawFilledBoxColor(x0, y0, x1, y1, 0x80000000u);
    const EditPointer p = editPointer();
    const bool over = p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
    if (over) {
        // The bar takes the click, so nothing behind it is selected.
        editState().sel = 0;
        if (hover) *hover = true;
    }
    // Absolute mode shows the pivot; offset mode starts at 0.
    float now[6] = {0, 0, 0, 0, 0, 0};
    if (tb.mode == 0 && editGizmoExists()) {
        Vec3 pyr;
        getMat3PYR(g_tool.pivot->mat, pyr);
        for (int i = 0; i < 3; ++i) now[i] = g_tool.pivot->mat[3][i], now[3 + i] = pyr[i] * 180 / kPi;
    }
    // A field's text is rewritten only when its value has changed or the text is empty, and never
    // while it is being typed into.
    for (int i = 0; i < 6; ++i)
        if (tb.focus != i && (now[i] != tb.shown[i] || !tb.text[i][0])) {
            tb.values[i] = tb.shown[i] = now[i];
            editToolbarFormat(now[i], tb.text[i], sizeof tb.text[i]);
        }
    const char* labels = tb.mode == 0 ? "Position" : "Move";
    const char* labels2 = tb.mode == 0 ? "Rotation" : "Rotate";
    debugTextPrintfAt(x0 + 30, y0 + 4, "%s %s %s %s", labels, tb.text[0], tb.text[1], tb.text[2]);
    debugTextPrintfAt(x0 + 30, y0 + 22, "%s %s %s %s", labels2, tb.text[3], tb.text[4], tb.text[5]);
    // The mode button: a click toggles absolute and offset.
    const bool overMode = over && p.x < x0 + 24;
    if (overMode && inpEdge(INP_LBUTTON)) tb.mode = !tb.mode;
    // Fields are 125 wide after the 24 of the mode button, and the lower row adds 3. A click at x0
    // + 300 in the lower row gives 276 / 125 = 2, plus 3 is field 5.
    if (over && inpEdge(INP_LBUTTON) && !overMode) {
        // A clicked field starts empty: what is typed replaces its value.
        tb.focus = std::clamp(int((float(p.x) - x0 - 24) / 125) + (float(p.y) >= y0 + 20 ? 3 : 0), 0, 5);
        // The number in values stays, so Enter without typing applies the old value.
        tb.text[tb.focus][0] = 0;
    }
    // A negative focus means that no field is being edited.
    if (tb.focus < 0) return;
    // The focused field takes the frame's typing: characters, Backspace, Enter to apply.
    for (const InpTextRecord* r = inpTextBuffer(); r && r->type != kInpTextEnd; r = inpTextNext(r)) {
        char* text = tb.text[tb.focus];
        const size_t n = std::strlen(text);
        // Printable ASCII only, and only while there is room for the character and the closing
        // zero.
        if (r->type == kInpTextChar && r->code >= 32 && r->code < 127 && n + 1 < sizeof tb.text[0]) {
            text[n] = char(r->code);
            text[n + 1] = 0;
        } else if (r->type == kInpTextKey && r->code == INP_BACKSPACE && n > 0) {
            text[n - 1] = 0;
        } else if (r->type == kInpTextKey && (r->code == INP_RETURN || r->code == INP_NUMPADENTER)) {
            editToolbarApply();
            tb.focus = -1;
            return;
        }
    }
}

// Places the quick object at the player's position and pastes it at once, but only when no gizmo
// exists and the def is already there; it asks for no loading. Without a player it goes to the
// world's origin.
void editQuickPlaceOnMe() {
    EditState& s = editState();
    if (editGizmoExists() || !s.quickplacementobject[0]) return;
    GroupDef* def = groupDefFind(s.quickplacementobject);
    if (!def) return;
    Entity* e = entPlayerPtr();
    Vec3 at = {0, 0, 0};
    if (e) copyVec3(at, e->mat[3]);
    editPlacementSet(def, s.quickRotation);
    editWaitForServer(1);
    editTransform(&at);
    editPasteSelection();
}

void editTransformResetForTests() {
    // The ghosts have to leave the grid before the grid is freed below.
    editTransformDelete();
    if (g_tool.grid) gridFree(g_tool.grid);
    g_tool.grid = nullptr;
    // The struct is replaced whole, so the pool pointer is carried across by hand; otherwise the
    // next gizmo would create a second pool.
    MemoryPool* keep = g_tool.pool;
    g_tool = Tool{};
    g_tool.pool = keep;
    g_hit = EditHitInfo{};
    g_toolbar = EditToolbar{};
    g_pointerSource = nullptr;
    g_pickFlags = 0;
}
