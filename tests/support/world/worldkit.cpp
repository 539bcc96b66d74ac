// Small worlds for tests.
#include "support/world/worldkit.h"

#include "core/earray.h"

#include "world/grid.h"
#include "world/gridcache.h"
#include "world/groupdyn.h"
#include "world/worldreceive.h"
#include "world/group.h"
#include "world/groupbounds.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace vtrtest {

namespace {

// Each setter gets an empty table, so no hook from an earlier test stays installed; the defs table
// alone keeps a real entry, groupDynBuildList.
void clearServices() {
    worldSvcSetGraphics({});
    worldSvcSetEffects({});
    worldSvcSetBases({});
    worldSvcSetEditor({});
    worldSvcSetEntities({});
    worldSvcSetPhysics({});
    worldSvcSetLoader({});
    worldSvcSetDefs({&groupDynBuildList});
    worldReceiveResetForTests();
    EditTrackerState& edit = editTrackerState();
    // The array goes first, because the assignment below overwrites the pointer to it.
    eaDestroy(&edit.moved);
    edit = EditTrackerState{};
}

// The radius is half the box's diagonal: min (0,0,0) and max (2,4,4) give half (1,2,2), mid
// (1,2,2) and radius 3.
void setBox(GroupDef* def, const Vec3 min, const Vec3 max) {
    copyVec3(def->min, min);
    copyVec3(def->max, max);
    Vec3 half;
    subVec3(max, min, half);
    scaleVec3(half, 0.5f, half);
    addVec3(min, half, def->mid);
    def->radius = lengthVec3(half);
}

}  // namespace

WorldScope::WorldScope() {
    // Services are emptied before the world reset, here and in the destructor, so the reset runs
    // without a test's hooks.
    clearServices();
    groupResetWorld();
}

WorldScope::~WorldScope() {
    clearServices();
    groupResetWorld();
}

void kitEmptyWorld() {
    groupResetWorld();
    gridCacheInit();
    gridCacheClear();
}

void kitMat(Mat4 out, float x, float y, float z) {
    identityMat4(out);
    setVec3(out[3], x, y, z);
}

GroupDef* kitDef(const std::string& name, const Vec3 min, const Vec3 max, const char* file) {
    GroupDef* def = groupDefNew(nullptr);
    groupDefAddName(name.c_str(), file, def);
    setBox(def, min, max);
    return def;
}

GroupDef* kitCube(const std::string& name, float half, const char* file) {
    const Vec3 min = {-half, -half, -half};
    const Vec3 max = {half, half, half};
    return kitDef(name, min, max, file);
}

GroupEnt* kitPlace(GroupDef* parent, GroupDef* child, float x, float y, float z) {
    Mat4 m;
    kitMat(m, x, y, z);
    return groupDefAddChild(parent, child, m);
}

void kitFinish(GroupDef* def) {
    Vec3 min, max;
    copyVec3(min, def->min);
    copyVec3(max, def->max);
    // Counts placements, not distinct defs: two placements of a child that itself holds three give
    // 2 + 3 + 3 = 8. A placement without a def still counts as one.
    def->subtreeCount = def->count;
    for (int i = 0; i < def->count; ++i) {
        GroupDef* child = def->entries[i].def;
        if (!child) continue;
        // The child is finished first, since its box and count are read just below. A def placed
        // twice is finished twice, with the same result.
        kitFinish(child);
        def->subtreeCount += child->subtreeCount;
        Vec3 cmin, cmax;
        // This call takes the max before the min.
        trackerGetBounds(*def->entries[i].mat, cmax, cmin, child);
        for (int a = 0; a < 3; ++a) {
            if (cmin[a] < min[a]) min[a] = cmin[a];
            if (cmax[a] > max[a]) max[a] = cmax[a];
        }
    }
    setBox(def, min, max);
}

DefTracker* kitRoot(GroupDef* def, float x, float y, float z) {
    DefTracker* ref = groupRefNew();
    ref->def = def;
    ref->defVersion = def ? def->version : 0;
    kitMat(ref->mat, x, y, z);
    // Comes last, once the def and matrix it works from are set.
    trackerUpdateMidRadius(ref);
    return ref;
}

}  // namespace vtrtest
