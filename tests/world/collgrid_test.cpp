// World collision queries: ranking, stopping, caller lists and the caches, trigger boxes, the
// walk's child order, and the volume probes.
#include "world/collgrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "anim/model.h"
#include "anim/modelcoll.h"
#include "support/world/worldkit.h"
#include "kitmesh.h"
#include "anim/ctri.h"
#include "world/grid.h"
#include "world/gridcache.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace {

using vtrtest::kitCube;
using vtrtest::kitRoot;
using worldtest::KitMesh;
using worldtest::floorMesh;
using worldtest::meshDef;
using worldtest::wallMesh;

// Queries leave columns and results in caches outside the fixture, so both SetUp and TearDown
// empty them. Without that, a segment used by one test could be answered from what an earlier test
// stored.
class CollGrid : public ::testing::Test {
protected:
    vtrtest::WorldScope scope;
    void SetUp() override {
        gridCacheInit();
        gridCacheClear();
    }
    void TearDown() override { gridCacheClear(); }

    // An empty list leaves the tracker pointer null and adds no flag, so the query goes through
    // the world grid. With a list, kCollCallerList is added and ci->trackers points into this
    // function's own copy of the vector. That pointer holds only until the return, so later
    // queries on the same ci must come through here again or drop the flag.
    int query(const Vec3 a, const Vec3 b, CollInfo* ci, uint32_t flags, std::vector<DefTracker*> list = {}) {
        ci->trackers = list.empty() ? nullptr : list.data();
        ci->trackerCount = int(list.size());
        return collGrid(nullptr, a, b, ci, 0, flags | (list.empty() ? 0 : kCollCallerList));
    }
};

TEST_F(CollGrid, RankingFromTheStartBiasesWallsBehindFloors) {
    auto floor = floorMesh();
    auto wall = wallMesh();
    DefTracker* f = kitRoot(meshDef("Veraviri_floor", floor.get()), 0, 0, 0);
    DefTracker* w = kitRoot(meshDef("Veraviri_wall", wall.get()), 0, 0, 0);
    trackerGridAddRef(f);
    trackerGridAddRef(w);
    // The wanted values are squared distances from the start. The floor lies at y 0, 3 below the
    // start, giving 3 * 3 = 9. The wall is 4 ahead, and its bias is added to the distance before
    // squaring, not to the square.
    const struct {
        const char* what;
        Vec3 start, end;
        float want;
        DefTracker* tracker;
    } cases[] = {
        {"floor 3 below", {2.5f, 3, 1}, {2.5f, -3, 1}, 9.0f, f},
        {"wall 4 ahead", {4, 5, 1}, {-4, 5, 1}, (4 + kCollWallBias) * (4 + kCollWallBias), w},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CollInfo ci{};
        ASSERT_EQ(collGrid(nullptr, c.start, c.end, &ci, 0, kCollDistFromStart), 1);
        EXPECT_FLOAT_EQ(ci.dist, c.want);
        EXPECT_EQ(ci.tracker, c.tracker);
        EXPECT_EQ(ci.backSide, 0) << "met from the side the normal faces";
        EXPECT_NE(ci.ctri, nullptr);
    }
    // Without the flag: the squared distance between segment and triangle (0 through it).
    CollInfo ci{};
    // This is the floor case's segment again. It passes through the triangle, so the unflagged
    // ranking gives exactly 0 where the ranking from the start gave 9. Row 3 of the matrix holds
    // the hit point, here at y 0.
    const Vec3 a = {2.5f, 3, 1}, b = {2.5f, -3, 1};
    ASSERT_EQ(collGrid(nullptr, a, b, &ci, 0, 0), 1);
    EXPECT_EQ(ci.dist, 0);
    EXPECT_NEAR(ci.mat[3][1], 0, 1e-5f);
    EXPECT_NEAR(ci.mat[1][1], 1, 1e-5f) << "the hit surface's normal row";
}

TEST_F(CollGrid, TiesKeepTheFirstAndAnyHitStopsAtTheFirstRecorded) {
    auto floor = floorMesh();
    GroupDef* def = meshDef("Veraviri_floor", floor.get());
    // Both trackers share one definition and one place, so their distances are equal and only the
    // order of the list can decide between them. The third lies 2 lower: from y 5 the squared
    // distances are 25 and 49. None is filed in the grid, so the queries reach them through the
    // list alone.
    DefTracker* a = kitRoot(def, 0, 0, 0);
    DefTracker* b = kitRoot(def, 0, 0, 0);
    DefTracker* low = kitRoot(def, 0, -2, 0);
    const Vec3 s = {1, 5, 1}, e = {1, -5, 1};
    CollInfo ci{};
    ASSERT_EQ(query(s, e, &ci, kCollDistFromStart, {a, b}), 1);
    EXPECT_EQ(ci.tracker, a);
    ASSERT_EQ(query(s, e, &ci, kCollDistFromStart, {b, a}), 1);
    EXPECT_EQ(ci.tracker, b);

    // The farther floor comes first, so the hit at 49 is recorded and must then be replaced by the
    // one at 25. The any-hit query below takes the same list and ends with the first.
    ASSERT_EQ(query(s, e, &ci, kCollDistFromStart, {low, a}), 1);
    EXPECT_EQ(ci.tracker, a) << "the nearest";
    ASSERT_EQ(query(s, e, &ci, kCollDistFromStart | kCollAnyHit, {low, a}), 1);
    EXPECT_EQ(ci.tracker, low) << "the first recorded, not the nearest";
}

TEST_F(CollGrid, CallerListsNeverTouchTheCaches) {
    auto floor = floorMesh();
    DefTracker* loose = kitRoot(meshDef("Veraviri_floor", floor.get()), 0, 0, 0);   // not in the grid
    const Vec3 s = {1, 2, 1}, e = {1, -2, 1};
    CollInfo ci{};
    ASSERT_EQ(query(s, e, &ci, kCollDistFromStart, {loose}), 1);
    // The lookup adds kCollNormalTris to the flags the query was given. The same key does find a
    // column after the ordinary query further down, so a miss here means nothing was stored, not
    // that the key was wrong.
    EXPECT_FALSE(gridColumnFind(s, e, kCollDistFromStart | kCollNormalTris, worldGrid()->generation, nullptr, nullptr))
        << "no column stored";
    CollInfo plain{};
    // The tracker is not filed in the grid, so a hit here could come only from a result left
    // behind by the list query.
    EXPECT_EQ(collGrid(nullptr, s, e, &plain, 0, kCollDistFromStart), 0) << "no result stored";

    // An ordinary query stores both, and a repeat is answered from the result cache.
    trackerGridAddRef(loose);
    // The query just above found nothing for this same segment. Moving the generation on keeps
    // that empty answer from being reused now that the floor is filed.
    ++worldGrid()->generation;   // as every world change does
    ASSERT_EQ(collGrid(nullptr, s, e, &plain, 0, kCollDistFromStart), 1);
    EXPECT_TRUE(gridColumnFind(s, e, kCollDistFromStart | kCollNormalTris, worldGrid()->generation, nullptr, nullptr));
    floor->model.ctriAnyFlags = 0;   // a fresh test could no longer hit
    CollInfo again{};
    EXPECT_EQ(collGrid(nullptr, s, e, &again, 0, kCollDistFromStart), 1);
    EXPECT_EQ(again.tracker, loose);
    // The stored hit belongs to the old generation, and the cleared triangle flags keep a fresh
    // test from hitting. Only a query that ignores the stored result can therefore return 0.
    ++worldGrid()->generation;
    EXPECT_EQ(collGrid(nullptr, s, e, &again, 0, kCollDistFromStart), 0) << "an older generation is dropped";
}

TEST_F(CollGrid, StartInsideTriggerBoxReportsBackSide) {
    // The cube reaches 5 each way from x 100, so it spans 95 to 105 and the start at 101 is
    // inside.
    GroupDef* volume = kitCube("Veraviri_trigger", 5);
    volume->contentFlags |= kGroupContentVolume;
    DefTracker* t = kitRoot(volume, 100, 0, 0);
    trackerGridAddRef(t);
    const struct {
        uint32_t flags;
        // Either flag alone makes the volume hittable, and with neither it is passed over. The hit
        // is on the box itself, so no triangle is reported.
        int hit;
    } cases[] = {{kCollHitNoColl, 1}, {kCollVolumes, 1}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        CollInfo ci{};
        const Vec3 s = {101, 0, 0}, e = {110, 0, 0};
        ASSERT_EQ(collGrid(nullptr, s, e, &ci, 0, c.flags), c.hit);
        if (!c.hit) continue;
        EXPECT_EQ(ci.backSide, 1);
        EXPECT_EQ(ci.ctri, nullptr);
        EXPECT_EQ(ci.tracker, t);
    }
    // From outside, the same box is met on its front.
    CollInfo ci{};
    // The near face is at x 95, 5 from the start, so the distance is 25 with no wall bias added.
    const Vec3 s = {90, 0, 0}, e = {110, 0, 0};
    ASSERT_EQ(collGrid(nullptr, s, e, &ci, 0, kCollHitNoColl | kCollDistFromStart), 1);
    EXPECT_EQ(ci.backSide, 0);
    EXPECT_FLOAT_EQ(ci.dist, 25.0f);
}

TEST_F(CollGrid, WalkVisitsChildrenLowerYThenLowerXThenLowerZ) {
    // One small box in each octant around the grid's centre; index bit 0 upper x, 1 upper z, 2 upper y.
    std::vector<DefTracker*> byIndex(8);
    for (int i = 0; i < 8; ++i) {
        GroupDef* def = kitCube("Veraviri_oct" + std::to_string(i), 1);
        def->contentFlags |= kGroupContentVolume;
        // For example, index 5 has bits 0 and 2 set, which puts the box at x 50, y 50, z -50.
        byIndex[size_t(i)] = kitRoot(def, (i & 1) ? 50.f : -50.f, (i & 4) ? 50.f : -50.f, (i & 2) ? 50.f : -50.f);
        trackerGridAddRef(byIndex[size_t(i)]);
        trackerGridExpand(byIndex[size_t(i)], worldGrid());   // opened: shown as they are
    }
    // The filter captures nothing, so it can reach this list only because it is static. A static
    // also outlives the test body, hence the clear before use.
    static std::vector<DefTracker*> seen;
    seen.clear();
    CollInfo ci{};
    ci.filter = [](DefTracker* t, uint8_t) {
        // A tracker offered more than once is noted only the first time, which keeps the order of
        // first visits. Returning 0 turns each one down, so the walk goes on to the end and the
        // query reports no hit.
        if (std::find(seen.begin(), seen.end(), t) == seen.end()) seen.push_back(t);
        return 0;
    };
    const Vec3 s = {0, 0, 0}, e = {0, 0, 0};
    // The segment is a single point at the centre, and the radius of 200 takes in all eight boxes,
    // whose centres are about 87 away.
    EXPECT_EQ(collGrid(nullptr, s, e, &ci, 200, kCollTrackerFilter | kCollFilterOnly), 0);
    // Upper z is bit 1 and upper x is bit 0, so z changes fastest, then x, then y. That is why
    // index 2 comes before index 1.
    const int order[8] = {0, 2, 1, 3, 4, 6, 5, 7};
    ASSERT_EQ(seen.size(), 8u);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(seen[size_t(k)], byIndex[size_t(order[k])]) << k;
}

TEST_F(CollGrid, UnopenedRootsExpandAndNearestCentreVolumeMode) {
    auto floor = floorMesh(4);
    GroupDef* piece = meshDef("Roreduzaro_piece", floor.get());
    GroupDef* group = kitCube("grpRoreduzaro", 1);
    vtrtest::kitPlace(group, piece, 0, 0, 0);
    vtrtest::kitPlace(group, piece, 20, 0, 0);
    vtrtest::kitFinish(group);
    DefTracker* root = kitRoot(group, 0, 10, 0);
    trackerGridAddRef(root);
    EXPECT_EQ(root->entries, nullptr);
    CollInfo ci{};
    // The line runs down at x 21, over the second piece placed at x 20. The root stands at y 10,
    // so the floor is met 5 below the start, giving 25.
    const Vec3 s = {21, 15, 1}, e = {21, 5, 1};
    ASSERT_EQ(collGrid(nullptr, s, e, &ci, 0, kCollDistFromStart), 1);
    ASSERT_NE(root->entries, nullptr) << "the walk opened the root";
    EXPECT_EQ(ci.tracker, &root->entries[1]);
    EXPECT_FLOAT_EQ(ci.dist, 25.0f);

    GroupDef* v = kitCube("Veraviri_zone", 30);
    v->contentFlags |= kGroupContentVolume;
    // Both cubes hold the query point, so only their centres tell them apart: 8 * 8 = 64 against 2
    // * 2 = 4. The farther one is filed first, so keeping the first found would fail.
    DefTracker* far = kitRoot(v, 0, 0, 8);
    DefTracker* close = kitRoot(v, 0, 0, 2);
    trackerGridAddRef(far);
    trackerGridAddRef(close);
    const Vec3 p = {0, 0, 0}, up = {0, 1, 0};
    ASSERT_EQ(collGrid(nullptr, p, up, &ci, 0, kCollVolumes | kCollNearestCentre), 1);
    EXPECT_EQ(ci.tracker, close);
    EXPECT_FLOAT_EQ(ci.dist, 4.0f);
}

TEST_F(CollGrid, OnLineFindsTheNearestAncestorWithProperties) {
    auto floor = floorMesh(4);
    GroupDef* piece = meshDef("Roreduzaro_piece", floor.get());
    GroupDef* group = kitCube("grpZokinuvu", 1);
    vtrtest::kitPlace(group, piece, 0, 0, 0);
    vtrtest::kitFinish(group);
    // The property is set on the group while the line meets its piece, so the search has to climb
    // from the piece to the root.
    groupDefSetProperty(group, "Veraviri", "1");
    DefTracker* root = kitRoot(group, 0, 0, 0);
    trackerGridAddRef(root);
    Vec3 end = {1, -5, 1};
    const Vec3 start = {1, 5, 1};
    // 9 is neither answer, so the check for 1 proves the call wrote the flag. The missing line
    // below must likewise bring it back from 1 to 0.
    uint8_t hit = 9;
    EXPECT_EQ(groupFindOnLine(start, end, &hit, nullptr, false), root);
    EXPECT_EQ(hit, 1);
    EXPECT_NEAR(end[1], 0, 1e-5f) << "end moves to the hit point";
    Vec3 miss = {100, -5, 100};
    const Vec3 missStart = {100, 5, 100};
    EXPECT_EQ(groupFindOnLine(missStart, miss, &hit, nullptr, false), nullptr);
    EXPECT_EQ(hit, 0);
}

TEST_F(CollGrid, VolumeProbesNameVolumesAndPickTheMaterialByPriority) {
    auto volumeAt = [](const char* name, float half, std::vector<std::pair<const char*, const char*>> props) {
        GroupDef* def = kitCube(name, half);
        def->contentFlags |= kGroupContentVolume;
        for (auto& [k, v] : props) groupDefSetProperty(def, k, v);
        DefTracker* t = kitRoot(def, 0, 0, 0);
        trackerGridAddRef(t);
        return t;
    };
    DefTracker* hood = volumeAt("Veraviri_hood", 50, {{"NHoodName", "Veraviri"}});
    // All the volumes are centred on the origin. The point at 5, 5, 5 is inside the cubes of half
    // size 50, 20 and 10 but outside the one of 2, which leaves three. Mud's priority 5 beats
    // ice's 2.
    DefTracker* mud = volumeAt("Veraviri_mud", 20, {{"MaterialVolume", "Mud"}, {"MaterialPriority", "5"}});
    DefTracker* ice = volumeAt("Veraviri_ice", 10, {{"MaterialVolume", "Ice"}, {"MaterialPriority", "2"}});
    volumeAt("Veraviri_small", 2, {{"NamedVolume", "Elsewhere"}});   // the point lies outside it
    VolumeList list{};
    bool changed = false;
    const Vec3 pos = {5, 5, 5};
    EXPECT_NE(groupFindVolumes(pos, &changed, kCollProbeVolumes, &list), nullptr);
    EXPECT_TRUE(changed);
    ASSERT_EQ(list.count, 3) << "only the volumes around the point";
    ASSERT_NE(list.neighborhood, nullptr);
    EXPECT_EQ(list.neighborhood->volume, hood);
    EXPECT_EQ(list.neighborhood->named, hood);
    ASSERT_NE(list.material, nullptr);
    EXPECT_EQ(list.material->volume, mud) << "the lower priority does not replace the chosen one";
    EXPECT_EQ(list.indoorLighting, nullptr);
    (void)ice;

    // The list from the first probe is passed in again, since a change is judged against what it
    // holds. The changed flag is still true from that probe, so the call itself must set it to
    // false.
    EXPECT_NE(groupFindVolumes(pos, &changed, kCollProbeVolumes, &list), nullptr);
    EXPECT_FALSE(changed) << "the same set again";
    volumeListFree(&list);
}

TEST_F(CollGrid, InsideFallsBackToTheIndoorLightThenTheBaseRoom) {
    // No volume: the base room at the point, as the last matching child of the base's root.
    GroupDef* room = kitCube("grpBaseRoom_Veraviri", 4);
    GroupDef* base = kitCube("grpBase_Roreduzaro", 1);
    vtrtest::kitPlace(base, room, 0, 0, 0);
    vtrtest::kitPlace(base, kitCube("grpBaseRoom_Zokinuvu", 4), 10, 0, 0);
    // The same room definition is placed first and third with a different one between, so entries
    // 0 and 2 both match and the test can tell the last match from the first.
    vtrtest::kitPlace(base, room, 20, 0, 0);
    vtrtest::kitFinish(base);
    // The service callbacks capture nothing, so what they return has to be static.
    static DefTracker* baseRoot;
    static GroupDef* roomDef;
    baseRoot = kitRoot(base, 1000, 0, 0);
    roomDef = room;
    WorldBaseServices bases;
    bases.roomDefAt = [](const Vec3) -> const GroupDef* { return roomDef; };
    bases.rootTracker = [] { return baseRoot; };
    worldSvcSetBases(bases);
    // The point is about 1000 away from the base, so the room comes from what the services return,
    // not from a volume around the point.
    const Vec3 pos = {5, 5, 5};
    DefTracker* found = groupFindInside(pos);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, &baseRoot->entries[2]);

    // An indoor-lighting volume leads to the first tracker up from its named one with a light grid.
    GroupDef* light = kitCube("Veraviri_lit", 20);
    light->contentFlags |= kGroupContentVolume;
    groupDefSetProperty(light, "IndoorLighting", "1");
    DefTracker* lit = kitRoot(light, 0, 0, 0);
    trackerGridAddRef(lit);
    // The same point was just probed with no volume there, so the generation moves on before it is
    // asked about again.
    ++worldGrid()->generation;
    lit->lightGrid = worldGrid();   // any grid marks the owner
    EXPECT_EQ(groupFindInside(pos), lit);
    // The grid was only borrowed as a marker and still belongs to the world, so the tracker gives
    // it up before the scope ends.
    lit->lightGrid = nullptr;
    volumeListFree(worldVolumeList());
}

}  // namespace
