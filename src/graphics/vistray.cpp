/*
 * Decides which trays, the defs carrying the vis-tray flag, are drawn from a camera position by
 * walking from tray to tray through portals. Trays are first entered in a grid; detailing then
 * uses it to hang other trackers on the tray they stand in, and portals are linked on demand by
 * searching it, so the grid has to be filled before either. A draw walk starts at the camera's
 * tray and follows links that pass the culling tests, with traversal stamps keeping it from going
 * round in circles. Outdoor trays noted meanwhile are drawn afterwards, and the list of drawn
 * trays has to be sorted before it is queried. The sound test searches the same portal links.
 */
#include "graphics/vistray.h"

#include "anim/model.h"
#include "anim/modelcoll.h"
#include "app/cmdgamevars.h"
#include "core/mempool.h"
#include "file/conprint.h"
#include "graphics/camera.h"
#include "graphics/debugtext.h"
#include "graphics/frustum.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/groupdraw.h"
#include "graphics/loadscreen.h"
#include "graphics/zocclusion.h"
#include "world/collgrid.h"
#include "world/grid.h"
#include "world/group.h"
#include "world/groupbounds.h"
#include "world/groupprops.h"
#include "world/tracker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

namespace {

// The grid is asked for trays within the search radius of a portal point; two points are then
// joined only when they lie less than the match distance apart.
constexpr float kPortalSearch = 10.0f;
constexpr float kPortalMatch = 0.2f;
constexpr int kPortalCandidates = 1000;

// trays and table list the same records: vistrayGet adds to both and destroyTray removes from
// both. The memory belongs to the pool, so a VisTray keeps its address while the vector grows, and
// portals can point at it.
struct Module {
    MemoryPool* pool = nullptr;
    std::vector<VisTray*> trays;
    std::unordered_map<const DefTracker*, VisTray*> table;
    Grid* grid = nullptr;
    std::unordered_map<const DefTracker*, GridIdxList*> gridEntries;
    // In draw order, possibly with duplicates, until vistraySortDrawn has run.
    std::vector<const DefTracker*> drawn;   // of the last walk with trays
    std::vector<DefTracker*> outside;       // VisOutside trays the outdoor walk saw
    DefTracker* cameraVolume = nullptr;
    VisTrayCounts counts{};
};

Module& md() {
    static Module m;
    return m;
}

// Number of the current walk. A tray or portal whose stamp equals it has been handled already, so
// nothing needs clearing between walks.
int traversal() {
    return groupDrawState().traversal;
}

bool isTrayDef(const GroupDef* def) {
    return def && (def->contentFlags & kGroupContentVisTray);
}

bool isVolumeDef(const GroupDef* def) {
    return def && ((def->contentFlags & kGroupContentVolume) || (def->stateFlags & kGroupStateVolumeTrigger));
}

bool outdoorMissionTray(const GroupDef* def) {
    return def && def->model && def->model->name && std::strstr(def->model->name, "_outdoor_mission_tray");
}

Grid* trayGrid() {
    Module& m = md();
    if (!m.grid) m.grid = gridCreate(1024);
    return m.grid;
}

// The portal points of a tray's model: a count from the model file, checked against the array.
const ModelPortals* portalPoints(const DefTracker* t) {
    Model* model = t && t->def ? t->def->model : nullptr;
    if (!model) return nullptr;
    // A model with neither portals nor collision triangles gets one try at building them, unless
    // it was refused before; the portals are then read again and may still be null.
    if (!model->portals && !model->ctris && !model->collisionRefused) modelCreateCtris(model);
    return model->portals;
}

int portalPointCount(const ModelPortals* p) {
    return p ? std::clamp(int(p->count), 0, kModelPortalsMax) : 0;
}

// Makes the slots once, zeroed, so a null target means "not linked yet". It is called for both
// ends of a link, because a neighbour may be reached before its own portals are built.
void allocSlots(VisTray* tray) {
    if (tray->portals) return;
    const int n = portalPointCount(portalPoints(tray->tracker));
    tray->portalCount = n;
    tray->portals = n ? static_cast<Portal*>(std::calloc(size_t(n), sizeof(Portal))) : nullptr;
}

void worldBox(const Mat4 mat, const Vec3 lo, const Vec3 hi, Vec3 outMin, Vec3 outMax) {
    Vec3 corners[8];
    frustumBoxCorners(mat, lo, hi, corners);
    copyVec3(outMin, corners[0]);
    copyVec3(outMax, corners[0]);
    for (const Vec3& w : corners)
        for (int k = 0; k < 3; ++k) {
            outMin[k] = std::min(outMin[k], w[k]);
            outMax[k] = std::max(outMax[k], w[k]);
        }
}

// Neighbours are unlinked first, while the portal array still names them. The record was built by
// placement new in pool memory, so its destructor is called by hand before the memory goes back.
void destroyTray(VisTray* tray) {
    Module& m = md();
    vistrayFree(tray);
    for (DefTracker* d : tray->details)
        if (d && d->visTray == tray) d->visTray = nullptr;
    m.table.erase(tray->tracker);
    m.trays.erase(std::remove(m.trays.begin(), m.trays.end(), tray), m.trays.end());
    tray->~VisTray();
    mpFree(m.pool, tray);
}

void detailTracker(DefTracker* t, int depth);

// details and detailIndex run in parallel, so both grow together, with -1 for an id not yet
// fetched. Attaching the same tracker again does not list it twice.
void attachDetail(DefTracker* t, DefTracker* trayTracker) {
    VisTray* tray = vistrayGet(trayTracker);
    t->visTray = tray;
    if (std::find(tray->details.begin(), tray->details.end(), t) == tray->details.end()) {
        tray->details.push_back(t);
        tray->detailIndex.push_back(-1);
    }
    // A detail that brings light makes the tray's render data out of date, and with it the nearest
    // light grid on the way up from the tray; grids further up are kept.
    if (t->def && (t->def->contentFlags & (kGroupContentOmni | kGroupContentLightBelow))) {
        trackerFreeRenderData(trayTracker);
        for (DefTracker* a = trayTracker; a; a = a->parent) {
            if (!a->lightGrid) continue;
            gridClear(a->lightGrid);
            gridFree(a->lightGrid);
            a->lightGrid = nullptr;
            break;
        }
    }
}

// A volume may wrap a tray as its first entry, so it is opened and that entry is taken. Null is
// returned when neither the hit nor that entry is a tray.
DefTracker* trayFromHit(DefTracker* hit) {
    if (!hit || !hit->def) return nullptr;
    if (isTrayDef(hit->def)) return hit;
    if (isVolumeDef(hit->def)) {
        trackerOpen(hit);
        if (hit->count > 0 && isTrayDef(hit->entries[0].def)) return &hit->entries[0];
    }
    return nullptr;
}

// Attaches the tracker to the tray it stands in or else tries its children, but only on depths 0
// and 1. Once attached, its children are left alone, since they come with it.
void detailTracker(DefTracker* t, int depth) {
    loadUpdate("Tray Detailing", 100);
    GroupDef* def = t ? t->def : nullptr;
    if (!def || isTrayDef(def)) return;
    void* near[1];
    // Asks for a single neighbour only: with no tray near the radius, the costlier volume probe is
    // skipped for the whole subtree.
    if (gridFindNear(trayGrid(), t->mid, def->radius, near, 1) == 0) return;
    if (def->name && strncasecmp(def->name, "grpa", 4) == 0) {
        trackerOpen(t);
        // These groups do not count as a level, so their children keep the same depth.
        for (int i = 0; i < t->count; ++i) detailTracker(&t->entries[i], depth);
        return;
    }
    loadUpdate("Tray Detailing", 1000);
    bool attached = false;
    if (!(def->contentFlags & kGroupContentVisTrayBelow)) {
        DefTracker* hit = groupFindVolumes(t->mid, nullptr, kCollProbeInside, nullptr);
        if (!hit) {
            // A tracker placed exactly on a tray's floor can miss the probe, so it is repeated
            // 0.001 higher.
            Vec3 up = {t->mid[0], t->mid[1] + 0.001f, t->mid[2]};
            hit = groupFindVolumes(up, nullptr, kCollProbeInside, nullptr);
        }
        DefTracker* tray = trayFromHit(hit);
        // Trays directly inside a volume and outdoor mission trays take no details; the tracker
        // then goes on to its children.
        if (tray && !(tray->parent && isVolumeDef(tray->parent->def)) && !outdoorMissionTray(tray->def)) {
            attachDetail(t, tray);
            attached = true;
        }
    }
    if (!attached && def->count > 0 && depth + 1 < 2) {
        trackerOpen(t);
        for (int i = 0; i < t->count; ++i) detailTracker(&t->entries[i], depth + 1);
    }
}

// Goes down by the same depth rule as the detailing, with a layer root not counted as a level. It
// visits only entries that exist and opens nothing.
void undetail(DefTracker* t, int depth, bool layerRoot) {
    GroupDef* def = t ? t->def : nullptr;
    if (!def) return;
    const bool container = layerRoot || (def->name && strncasecmp(def->name, "grpa", 4) == 0);
    if (VisTray* tray = t->visTray) {
        t->visTray = nullptr;
        vistrayRemoveListedTracker(t, tray);
    }
    if (t->entries && (container || depth + 1 < 2))
        for (int i = 0; i < t->count; ++i) undetail(&t->entries[i], container ? depth : depth + 1, false);
}

void drawPortalBox(const Portal& p) {
    Mat4 identity;
    identityMat4(identity);
    Vec3 c[8];
    frustumBoxCorners(identity, p.boxMin, p.boxMax, c);
    // Corners whose numbers differ in one bit share an edge. Corner 0 is joined to 1, 2 and 4, and
    // taking only unset bits draws each of the 12 edges once.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) debugLineAdd(c[i], c[i | bit], 0xff, 0xff, 0x00, 0xff, 1.0f);
}

void noteDrawn(const DefTracker* t) {
    md().drawn.push_back(t);
}

}  // namespace

// ---- Records ----

VisTray* vistrayFind(const DefTracker* tracker) {
    const auto it = md().table.find(tracker);
    return it == md().table.end() ? nullptr : it->second;
}

// Finds or creates, so callers that must not create a record use vistrayFind instead. The -1
// values mean that no id was fetched and no walk has drawn the tray.
VisTray* vistrayGet(DefTracker* tracker) {
    if (VisTray* t = vistrayFind(tracker)) return t;
    Module& m = md();
    if (!m.pool) {
        m.pool = createMemoryPool("VisTray", __FILE__, __LINE__);
        initMemoryPool(m.pool, sizeof(VisTray), 32);
    }
    auto* tray = new (mpAlloc(m.pool)) VisTray{};
    tray->tracker = tracker;
    tray->instance = -1;
    tray->stamp = -1;
    m.trays.push_back(tray);
    m.table[tracker] = tray;
    return tray;
}

// This is the live list itself; creating or destroying a tray while looping over it invalidates
// the loop.
const std::vector<VisTray*>& vistrayAll() {
    return md().trays;
}

// ---- The vis-tray grid ----

void vistrayAddTracker(DefTracker* t) {
    if (!t || !t->def) return;
    trackerUpdateMidRadius(t);
    GroupDef* def = t->def;
    // An outdoor mission tray goes into the grid only when its parent is a volume; other trays
    // always do.
    if (isTrayDef(def) && !(outdoorMissionTray(def) && !(t->parent && isVolumeDef(t->parent->def)))) {
        Module& m = md();
        GridIdxList*& entry = m.gridEntries[t];
        // Adding a tracker again replaces its old grid entry, so a moved tray is not found at its
        // former place.
        if (entry) gridRemoveObject(trayGrid(), &entry);
        Vec3 lo, hi;
        trackerGetBounds(t->mat, hi, lo, def);
        gridAdd(hi, lo, trayGrid(), t, 0, &entry);
    }
    if (def->contentFlags & kGroupContentVisTrayBelow) {
        trackerOpen(t);
        for (int i = 0; i < t->count; ++i) vistrayAddTracker(&t->entries[i]);
    }
}

void vistrayRemoveTracker(DefTracker* t) {
    // Needs the def and entries that were there when the tracker was added, so it has to run
    // before the tracker is closed; entries are not opened for it.
    if (!t || !t->def) return;
    Module& m = md();
    const auto it = m.gridEntries.find(t);
    if (it != m.gridEntries.end()) {
        if (it->second) gridRemoveObject(trayGrid(), &it->second);
        m.gridEntries.erase(it);
    }
    if ((t->def->contentFlags & kGroupContentVisTrayBelow) && t->entries)
        for (int i = 0; i < t->count; ++i) vistrayRemoveTracker(&t->entries[i]);
}

// ---- Portals ----

void vistrayEnsure(DefTracker* t) {
    if (!t || !isTrayDef(t->def)) return;
    const ModelPortals* points = portalPoints(t);
    if (!portalPointCount(points)) return;
    VisTray* tray = vistrayGet(t);
    // Built once until vistrayFree clears the mark. Points that found no partner are not searched
    // for again before that.
    if (tray->portalsBuilt) return;
    allocSlots(tray);
    tray->portalsBuilt = 1;
    for (int i = 0; i < tray->portalCount; ++i) {
        Portal& slot = tray->portals[i];
        // Already filled from the other side when that tray was built first.
        if (slot.target) continue;
        const ModelPortal& point = points->portals[i];
        Vec3 p;
        mulVecMat4(t->mat, point.pos, p);
        void* found[kPortalCandidates];
        const int n = gridFindNear(trayGrid(), p, kPortalSearch, found, kPortalCandidates);
        DefTracker* best = nullptr;
        int bestPoint = -1;
        // The comparison is strict and the nearest point wins: a point 0.1 away is taken, a nearer
        // one at 0.05 replaces it, and one at exactly 0.2 never matches.
        float bestDist = kPortalMatch;
        for (int c = 0; c < n; ++c) {
            auto* other = static_cast<DefTracker*>(found[c]);
            if (other == t || !other || !isTrayDef(other->def)) continue;
            const ModelPortals* theirs = portalPoints(other);
            for (int k = 0; k < portalPointCount(theirs); ++k) {
                Vec3 q;
                mulVecMat4(other->mat, theirs->portals[k].pos, q);
                const float d = distance3(p, q);
                if (d < bestDist) {
                    bestDist = d;
                    best = other;
                    bestPoint = k;
                }
            }
        }
        if (!best) continue;
        VisTray* other = vistrayGet(best);
        allocSlots(other);
        // A partner point that already has a link keeps it, and this slot stays empty.
        if (bestPoint >= other->portalCount || other->portals[bestPoint].target) continue;
        Portal filled{};
        worldBox(t->mat, point.min, point.max, filled.boxMin, filled.boxMax);
        copyVec3(filled.centre, p);
        // Half the box diagonal: a 3 x 4 x 0 opening gives 2.5.
        filled.radius = distance3(filled.boxMin, filled.boxMax) * 0.5f;
        filled.target = other;
        slot = filled;
        // Both ends get the same world box, centre and radius, taken from this tray's point, and
        // differ only in their target. vistrayFree relies on links being mutual.
        filled.target = tray;
        other->portals[bestPoint] = filled;
    }
}

void vistrayFree(VisTray* tray) {
    if (!tray) return;
    for (int i = 0; i < tray->portalCount; ++i) {
        VisTray* n = tray->portals[i].target;
        if (!n || n == tray) continue;
        // Since links go both ways, the tray's own targets lead to every slot that points back.
        // Clearing the neighbour's built mark makes it search again at its next vistrayEnsure,
        // reusing its slots and the links that are left.
        for (int k = 0; k < n->portalCount; ++k)
            if (n->portals[k].target == tray) {
                n->portals[k].target = nullptr;
                n->portalsBuilt = 0;
            }
    }
    std::free(tray->portals);
    tray->portals = nullptr;
    tray->portalCount = 0;
    tray->portalsBuilt = 0;
}

void vistrayFreeDetails(VisTray* tray) {
    if (!tray) return;
    // The list is taken over and emptied before any detail is closed, so closing them cannot
    // disturb the loop.
    const std::vector<DefTracker*> details = std::move(tray->details);
    tray->details.clear();
    tray->detailIndex.clear();
    for (DefTracker* d : details) {
        if (!d) continue;
        d->visTray = nullptr;
        trackerClose(d);
    }
}

void vistrayDestroyAll() {
    Module& m = md();
    // destroyTray removes the record from the vector, so the loop always takes the last one.
    // Details are closed first, while the tray still lists them.
    while (!m.trays.empty()) {
        VisTray* t = m.trays.back();
        vistrayFreeDetails(t);
        destroyTray(t);
    }
    m.table.clear();
    // Entries leave the grid before the grid itself is freed. The pool is kept for the next world.
    for (auto& [t, entry] : m.gridEntries)
        if (entry && m.grid) gridRemoveObject(m.grid, &entry);
    m.gridEntries.clear();
    if (m.grid) {
        gridFree(m.grid);
        m.grid = nullptr;
    }
    m.drawn.clear();
    m.outside.clear();
    m.cameraVolume = nullptr;
    cam_info.volume = nullptr;
}

// Drops only the cached ids, which are fetched again at the next draw; records, portal links and
// details stay.
void vistrayResetAll() {
    for (VisTray* t : md().trays) {
        t->instance = -1;
        std::fill(t->detailIndex.begin(), t->detailIndex.end(), -1);
    }
    // The world changed: the camera's volume may be gone until the next walk finds it again.
    md().cameraVolume = nullptr;
    cam_info.volume = nullptr;
}

void vistrayDetailsFreeRenderData(DefTracker* tracker) {
    VisTray* tray = tracker && isTrayDef(tracker->def) ? vistrayFind(tracker) : nullptr;
    if (!tray) return;
    for (DefTracker* d : tray->details) trackerFreeRenderData(d);
}

// Erases the same index from both parallel vectors. The tracker's own visTray pointer is not
// touched; undetail clears it before calling.
void vistrayRemoveListedTracker(DefTracker* tracker, VisTray* tray) {
    if (!tray) return;
    for (size_t i = 0; i < tray->details.size(); ++i)
        if (tray->details[i] == tracker) {
            tray->details.erase(tray->details.begin() + long(i));
            tray->detailIndex.erase(tray->detailIndex.begin() + long(i));
            return;
        }
}

void vistrayDestroyForTracker(DefTracker* tracker) {
    if (VisTray* tray = vistrayFind(tracker)) destroyTray(tray);
}

// ---- Detailing ----

void vistrayDetailAll(bool layers) {
    conPrintf("Detailing trays.. ");
    const GroupInfo* info = groupInfo();
    for (int i = 0; info && i < info->refCount; ++i) {
        DefTracker* root = info->refs[i];
        if (!root || !root->def) continue;
        // A layer root stands for its children: each of them starts at depth 0, as if it were a
        // root of its own.
        if (layers && groupDefFindPropertyValue(root->def, "Layer")) {
            trackerOpen(root);
            for (int k = 0; k < root->count; ++k) detailTracker(&root->entries[k], 0);
        } else {
            detailTracker(root, 0);
        }
    }
    conPrintf("done\n");
}

void vistrayUndetail(DefTracker* tracker, int depth) {
    if (!tracker || !tracker->def) return;
    const bool layer = groupDefFindPropertyValue(tracker->def, "Layer") != nullptr;
    undetail(tracker, depth, layer);
}

// ---- Drawing ----

DefTracker* vistrayTrayAt(const Vec3 pos) {
    return trayFromHit(groupFindVolumes(pos, nullptr, kCollProbeInside, nullptr));
}

void vistrayDrawCameraTray(GroupDrawCtx* ctx, const Mat4 view) {
    Module& m = md();
    // Starts a new walk, so this has to run before the outdoor walk notes its trays and before
    // vistrayDrawVisible uses them.
    m.drawn.clear();
    m.outside.clear();
    GroupDrawState& s = groupDrawState();
    const float* camPos = s.cameraMatrix[3];
    DefTracker* t = vistrayTrayAt(camPos);
    m.cameraVolume = groupFindInside(camPos);
    // The main view's is the camera's volume, which the next frame's sky and fog read.
    if (gfx_state.flags & kGfxMainView) cam_info.volume = m.cameraVolume;
    if (!t) return;
    VisTray* tray = vistrayGet(t);
    if (tray->stamp == traversal()) return;
    // From inside a tray the outdoors counts as unseen until the walk reaches a tray that opens to
    // it, which sets the flag again. With the camera in no tray the flag is left alone.
    s.flags &= ~kGroupDrawOutdoors;
    ctx->mode |= kCtxCameraTray;
    vistrayDrawTrayPortals(tray, kTrayModeCameraTray, ctx, view, true);
    ctx->mode &= ~kCtxCameraTray;
}

// Draws the tray once per walk, then follows its portals recursively. With visible false the tray
// itself is still drawn, but the walk does not go on through it.
void vistrayDrawTrayPortals(VisTray* tray, int mode, GroupDrawCtx* ctx, const Mat4 view, bool visible) {
    DefTracker* t = tray ? tray->tracker : nullptr;
    GroupDef* def = t ? t->def : nullptr;
    if (!def) return;
    GroupDrawState& s = groupDrawState();
    if (tray->instance < 0) tray->instance = trackerGetUid(t);
    if (def->stateFlags & (kGroupStateVisOutside | kGroupStateVisOutsideOnly)) s.flags |= kGroupDrawOutdoors;
    if (tray->stamp != traversal()) {
        GroupDrawRecord r{};
        groupDrawParamsInit(def, &r, &t->mat, ctx->scale, false);
        const int kind = gfx_state.viewKind;
        // Kinds 2 to 5, the shadow cascades, use the shadow drawing.
        const bool shadow = kind >= kViewportKindShadowFirst && kind <= kViewportKindShadowLast;
        const int drew = shadow ? groupDrawDefShadow(&r, view, t, mode, ctx, tray->instance)
                                : groupDrawDef(&r, view, t, mode, ctx, tray->instance);
        // A tray that drew nothing ends this branch unstamped, so another portal may still try it.
        // The camera's tray goes on regardless, since the viewer stands inside it.
        if (!drew && mode != kTrayModeCameraTray) return;
        noteDrawn(t);
        tray->stamp = traversal();
    }
    vistrayEnsure(t);
    if (!visible || !tray->portalCount) return;
    // A blocker hides what lies behind it, unless the camera is in it.
    if (mode != kTrayModeCameraTray && (def->stateFlags & kGroupStateVisBlocker)) return;
    for (int i = 0; i < tray->portalCount; ++i) {
        Portal& p = tray->portals[i];
        if (!p.target || p.stamp == traversal()) continue;
        // Stamped before the tests, so a portal that fails them is not tried again in this walk;
        // this also ends the recursion where trays form a ring.
        p.stamp = traversal();
        Vec3 c;
        mulVecMat4(view, p.centre, c);
        // The cheap sphere test comes first and its 0 skips the target altogether. A failed box
        // test below still draws the target but stops there.
        const int code = frustumSphereClip(c, p.radius);
        if (code == 0) continue;
        int pass = 1;
        // Portals of the camera's own tray skip the box test and pass on the sphere alone.
        if (mode != kTrayModeCameraTray) {
            const DefTracker* target = p.target->tracker;
            if (s.flags & kGroupDrawZOcclusion) {
                if (p.target->instance < 0) p.target->instance = trackerGetUid(target);
                pass = zoTestBoxMatrix(view, p.boxMin, p.boxMax, p.target->instance,
                                       target && target->def ? target->def->subtreeCount : 0);
            } else {
                pass = frustumBoxCull(view, p.boxMin, p.boxMax, code);
            }
        }
        if (g_gameVars.showportals) drawPortalBox(p);
        vistrayDrawTrayPortals(p.target, kTrayModeThroughPortal, ctx, view, pass != 0);
    }
}

void vistrayDrawVisible(GroupDrawCtx* ctx, const Mat4 view) {
    Module& m = md();
    ctx->mode |= kCtxCameraTray;
    // A copy, because drawing may note further trays and so move the vector's storage.
    const std::vector<DefTracker*> outside = m.outside;
    for (DefTracker* t : outside) {
        VisTray* tray = vistrayGet(t);
        if (tray->stamp != traversal()) vistrayDrawTrayPortals(tray, kTrayModeThroughPortal, ctx, view, true);
    }
    ctx->mode &= ~kCtxCameraTray;
}

void vistrayDrawTray(DefTracker* tracker, GroupDrawCtx* ctx, int mode) {
    VisTray* tray = vistrayFind(tracker);
    if (!tray) return;
    const int detailMode = mode == kTrayModeNone ? kTrayModeNone : kTrayModeOutdoor;
    // The details get their own context without the tray's render data, and the caller's context
    // stays unchanged.
    GroupDrawCtx copy = *ctx;
    copy.renderData = nullptr;
    const float(*view)[3] = groupDrawState().viewMatrix;
    for (size_t i = 0; i < tray->details.size(); ++i) {
        DefTracker* d = tray->details[i];
        if (!d || !d->def) continue;
        // The id is looked up once and kept beside the detail until vistrayResetAll.
        if (tray->detailIndex[i] < 0) tray->detailIndex[i] = trackerGetUid(d);
        GroupDrawRecord r{};
        groupDrawParamsInit(d->def, &r, &d->mat, copy.scale, true);
        groupDrawDef(&r, view, d, detailMode, &copy, tray->detailIndex[i]);
    }
}

void vistrayNoteTracker(DefTracker* tracker, int index) {
    VisTray* tray = tracker ? tracker->visTray : nullptr;
    if (!tray) return;
    for (size_t i = 0; i < tray->details.size(); ++i)
        if (tray->details[i] == tracker) tray->detailIndex[i] = index;
}

void vistrayNoteOutsideTray(DefTracker* tracker) {
    if (tracker) md().outside.push_back(tracker);
}

void vistrayClearOutside() {
    md().outside.clear();
}

void vistraySetInstance(DefTracker* tracker, int index) {
    vistrayGet(tracker)->instance = index;
}

// Has to run after the walk and before vistrayWasDrawn, whose binary search gives wrong answers on
// an unsorted list.
void vistraySortDrawn() {
    std::vector<const DefTracker*>& d = md().drawn;
    std::sort(d.begin(), d.end());
    d.erase(std::unique(d.begin(), d.end()), d.end());
}

bool vistrayWasDrawn(const DefTracker* trayTracker) {
    // Null stands for the outdoors, which counts as drawn when the walk left the outdoor flag set.
    if (!trayTracker) return (groupDrawState().flags & kGroupDrawOutdoors) != 0;
    const std::vector<const DefTracker*>& d = md().drawn;
    return std::binary_search(d.begin(), d.end(), trayTracker);
}

// ---- Sound ----

bool vistraySoundReaches(const Vec3 listener, const Vec3 sound) {
    DefTracker* a = vistrayTrayAt(listener);
    DefTracker* b = vistrayTrayAt(sound);
    // Also true when both points are outside all trays, as both are then null.
    if (a == b) return true;
    const auto occludes = [](const DefTracker* t) { return t && t->def && (t->def->stateFlags & kGroupStateSoundOccluder); };
    // Exactly one point is in a tray, and that tray alone decides.
    if (!a || !b) return !occludes(a ? a : b);
    // The search is needed only if an end tray occludes. It then asks whether the trays are
    // connected at all; occluders passed on the way do not stop it.
    if (!occludes(a) && !occludes(b)) return true;
    std::deque<VisTray*> queue;
    std::unordered_set<VisTray*> seen;
    VisTray* start = vistrayGet(a);
    VisTray* goal = vistrayGet(b);
    queue.push_back(start);
    seen.insert(start);
    while (!queue.empty()) {
        VisTray* t = queue.front();
        queue.pop_front();
        if (t == goal) return true;
        vistrayEnsure(t->tracker);
        for (int i = 0; i < t->portalCount; ++i) {
            VisTray* n = t->portals[i].target;
            // insert reports whether the tray is new, so each one is queued once and rings of
            // trays end.
            if (n && seen.insert(n).second) queue.push_back(n);
        }
    }
    return false;
}

// Null until the portals are built, which includes trays whose model has no portal points. The
// result is one shared record that the next successful call overwrites, so callers copy what they
// want to keep.
const VisTrayCounts* vistrayCounts(const DefTracker* tracker) {
    const VisTray* tray = vistrayFind(tracker);
    if (!tray || !tray->portalsBuilt) return nullptr;
    Module& m = md();
    m.counts = {tray->portalCount, int(tray->details.size())};
    return &m.counts;
}
