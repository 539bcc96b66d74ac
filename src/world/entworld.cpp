// The world's answers to the entity code: the collision of a movement step (walls, floors,
// ceilings and the map's limits), the ground under an entity and its texture swaps, the
// private collision groups of doors and library pieces, and the line, sight and pick queries of
// targeting.
#include "world/entworld.h"

#include <cstring>

#include "core/earray.h"
#include "world/gridcache.h"

#include "anim/ctri.h"
#include "anim/geoloader.h"
#include "anim/georeload.h"
#include "anim/model.h"
#include "anim/seqinst.h"
#include "entity/entcoll.h"
#include "entity/entity.h"
#include "entity/entmotion.h"
#include "entity/entservices.h"
#include "entity/enttargetsvc.h"
#include "world/collgrid.h"
#include "world/grid.h"
#include "world/group.h"
#include "world/scene.h"
#include "world/texswap.h"
#include "world/tracker.h"

namespace {

constexpr char kCollisionModel[] = "GEO_Collision";

// A scene that was never loaded holds no limits.
bool sceneLoaded() { return sceneFileName() && *sceneFileName(); }

bool query(const Vec3 start, const Vec3 end, float radius, uint32_t flags, CollInfo* ci) {
    *ci = CollInfo{};
    return collGrid(nullptr, start, end, ci, radius, flags) != 0;
}

// What a step's probe touches first from its start.
bool collide(const Vec3 start, const Vec3 end, float radius, uint32_t flags, EntCollHit* hit) {
    CollInfo ci;
    if (!query(start, end, radius, flags | kCollDistFromStart, &ci)) return false;
    copyVec3(hit->pos, ci.mat[3]);
    // The hit surface's frame has the triangle's normal as its y row; a box hit has none.
    if (ci.ctri) copyVec3(hit->normal, ci.mat[1]);
    else setVec3(hit->normal, 0, 1, 0);
    hit->surfFlags = ci.ctri ? ci.ctri->flags : 0;
    return true;
}

bool groundRay(const Vec3 start, const Vec3 end, BasicTexture** tex, const void** group) {
    CollInfo ci;
    if (!query(start, end, 0, kCollDistFromStart, &ci)) return false;
    if (tex) *tex = static_cast<BasicTexture*>(const_cast<void*>(ci.surface));
    if (group) *group = ci.tracker;
    return true;
}

// The def's plain texture swaps, applied to what the ground showed.
BasicTexture* groupSwapTexture(const void* group, BasicTexture* tex) {
    const DefTracker* t = static_cast<const DefTracker*>(group);
    if (!t || !t->def) return tex;
    for (int i = 0; i < eaSize(&t->def->texSwaps); ++i) {
        const TexSwap* swap = t->def->texSwaps[i];
        if (swap && !swap->composite && swap->sourceTex == tex && swap->destTex)
            return static_cast<BasicTexture*>(swap->destTex);
    }
    return tex;
}

void setEnabled(DefTracker* t, bool enabled) {
    if (!t) return;
    if (enabled) t->flags &= ~kTrackerNoCollide;
    else t->flags |= kTrackerNoCollide;
    for (int i = 0; t->entries && i < t->count; ++i) setEnabled(&t->entries[i], enabled);
}

void* createCollisionGroup(const char* geometry, const void* libraryPiece, const float mat[4][3], int) {
    GroupDef* prepared = static_cast<GroupDef*>(const_cast<void*>(libraryPiece));
    return groupCreateCollisionTracker(prepared ? nullptr : geometry, prepared, mat);
}

void freeCollisionGroup(void* group) {
    DefTracker* t = static_cast<DefTracker*>(group);
    if (!t) return;
    trackerGridRemoveTree(t, worldGrid());
    // Only a def made from a geometry file's collision model belongs to the group.
    const bool own = t->def && t->def->model && t->def->model->name &&
                     std::strcmp(t->def->model->name, kCollisionModel) == 0;
    groupFreeCollisionTracker(t, own);
    if (++worldGrid()->generation == 0) gridCacheClear();
}

}  // namespace

void entWorldForgetModels(int mask) {
    for (int slot = 1; slot < entitiesMax; ++slot) {
        Entity* e = entities[slot];
        if (!(entInUse[slot] & 1) || !e || !e->collGroup) continue;
        const DefTracker* t = static_cast<const DefTracker*>(e->collGroup);
        if (t->def && geoFreeAllTakes(t->def->model, mask)) entFreeCollision(e);
    }
}

namespace {

float libraryPieceRadius(const Entity* e) {
    const GroupDef* def = e && e->seq ? static_cast<const GroupDef*>(e->seq->libraryPiece) : nullptr;
    return def ? def->radius : 0.0f;
}

// ---- Targeting

// The one world object a sight line looks through (the target's own library piece).
const void* g_ignored = nullptr;

int notIgnored(DefTracker* t, uint8_t) {
    for (const DefTracker* a = t; a; a = a->parent)
        if (a->def && a->def == g_ignored) return 0;
    return 1;
}

bool targetCollide(const Vec3 start, const Vec3 end, float radius, uint32_t flags, TargetWorldHit* hit) {
    CollInfo ci;
    if (!query(start, end, radius, flags, &ci)) return false;
    if (hit) {
        copyVec3(hit->pos, ci.mat[3]);
        hit->hasSurface = ci.surface != nullptr;
    }
    return true;
}

bool lineBlocked(const Vec3 start, const Vec3 end, uint32_t flags, const void* ignore) {
    CollInfo ci{};
    if (ignore) {
        g_ignored = ignore;
        ci.filter = &notIgnored;
        flags |= kCollTrackerFilter;
    }
    const bool hit = collGrid(nullptr, start, end, &ci, 0, flags) != 0;
    g_ignored = nullptr;
    return hit;
}

const void* findOnLine(const Vec3 start, Vec3 end, bool* hit) {
    uint8_t hitByte = 0;
    DefTracker* t = groupFindOnLine(start, end, &hitByte, nullptr, true);
    if (hit) *hit = hitByte != 0;
    return t;
}

}  // namespace

float worldCeilingHeight() {
    return sceneLoaded() ? sceneSettings()->maxHeight : kWorldNoCeiling;
}

float worldFloorHeight() {
    return sceneLoaded() ? sceneSettings()->minHeight : kEntFloorLowest;
}

void worldEntityInstall() {
    EntWorldServices ent = entSvcWorld();
    ent.collide = &collide;
    ent.groundRay = &groundRay;
    ent.groupParent = [](const void* group) -> const void* {
        return group ? static_cast<const DefTracker*>(group)->parent : nullptr;
    };
    ent.groupSwapTexture = &groupSwapTexture;
    ent.ceilingHeight = &worldCeilingHeight;
    ent.floorHeight = &worldFloorHeight;
    ent.libraryPieceRadius = &libraryPieceRadius;
    ent.createCollisionGroup = &createCollisionGroup;
    ent.setGroupEnabled = [](void* group, bool enabled) { setEnabled(static_cast<DefTracker*>(group), enabled); };
    ent.freeCollisionGroup = &freeCollisionGroup;
    // A geometry reload about to run replaces the collision models the groups were made from.
    ent.collisionReloading = &geoReloadPending;
    entSvcSetWorld(ent);

    EntTargetServices target = entSvcTarget();
    target.collide = &targetCollide;
    target.lineBlocked = &lineBlocked;
    target.findOnLine = &findOnLine;
    target.objectDef = [](const void* object) -> const void* {
        return object ? static_cast<const DefTracker*>(object)->def : nullptr;
    };
    target.objectMat = [](const void* object, float out[4][3]) {
        if (object) trackerGetMat(out, static_cast<const DefTracker*>(object));
    };
    target.sceneMaxHeight = [] { return sceneLoaded() ? sceneSettings()->maxHeight : kTargetSceneMaxHeight; };
    entSvcSetTarget(target);
}
