// The world's answers to the entity code, through the entity's own tables as the start-up installs
// them: a movement step against a wall and a floor, what a probe reports of the surface, sight
// lines and picks, the private collision groups, and the map's limits.
#include "world/entworld.h"

#include <gtest/gtest.h>

#include <cstring>

#include "entity/entclient.h"
#include "entity/entcoll.h"
#include "entity/entity.h"
#include "entity/entpos.h"
#include "entity/entservices.h"
#include "entity/enttargetsvc.h"
#include "entity/motion.h"
#include "file/file.h"
#include "kitmesh.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "world/grid.h"
#include "world/gridcache.h"
#include "world/scene.h"
#include "world/tracker.h"

namespace {

using worldtest::KitMesh;
using worldtest::floorMesh;
using worldtest::meshDef;
using worldtest::wallMesh;

class EntWorld : public ::testing::Test {
protected:
    vtrtest::WorldScope scope;
    std::unique_ptr<KitMesh> floor = floorMesh(20);
    std::unique_ptr<KitMesh> wall = wallMesh(20);
    DefTracker* floorRef = nullptr;
    DefTracker* wallRef = nullptr;

    void SetUp() override {
        entResetForTests();
        entSvcResetAll();
        gridCacheInit();
        gridCacheClear();
        worldEntityInstall();
        floorRef = vtrtest::kitRoot(meshDef("Veraviri_floor", floor.get()), 0, 0, 0);
        wallRef = vtrtest::kitRoot(meshDef("Veraviri_wall", wall.get()), 0, 0, 0);
        trackerGridAddRef(floorRef);
        trackerGridAddRef(wallRef);
    }
    void TearDown() override {
        gridCacheClear();
        sceneResetForTests();
        entSvcResetAll();
        entResetForTests();
    }
};

TEST_F(EntWorld, AStepIntoTheWallStopsShortOfItAndStandsOnTheFloor) {
    Entity* e = entCreate();
    ASSERT_NE(e->motion, nullptr);
    const Vec3 from = {3, 0.2f, 0}, through = {-2, 0.1f, 0};
    entSetPos(e, from);
    copyVec3(e->motion->last_pos, from);
    e->motion->flags |= kMotionInAir;
    // A clear step first: the feet land on the floor.
    const Vec3 clear = {2.5f, 0.1f, 0};
    entSetPos(e, clear);
    EXPECT_TRUE(entWorldCollide(e, 1, 0.06f));
    EXPECT_FLOAT_EQ(e->mat[3][1], 0);
    EXPECT_FALSE(e->motion->flags & kMotionInAir);
    EXPECT_FLOAT_EQ(e->motion->ground_normal[1], 1);
    // Through the wall the step goes back where it started.
    copyVec3(e->motion->last_pos, e->mat[3]);
    entSetPos(e, through);
    entWorldCollide(e, 1, 0.06f);
    EXPECT_GE(e->mat[3][0], 1.0f) << "the body keeps its radius off the wall";
    EXPECT_EQ(e->motion->wall, 2);
    EXPECT_FLOAT_EQ(e->mat[3][1], 0);
    // The floor's height under a point.
    const Vec3 above = {5, 3, 0};
    EXPECT_NEAR(entHeightAboveFloor(above), 3.1f, 1e-4f);
}

TEST_F(EntWorld, AProbeReportsTheSurfaceItTouchesFirst) {
    auto ice = std::make_unique<KitMesh>(
        std::vector<std::array<Vec3, 3>>{{{{10, 5, -1}, {10, 5, 1}, {12, 5, 1}}}},
        kCtriNormal | kCtriSurfaceIcy);
    DefTracker* shelf = vtrtest::kitRoot(meshDef("Veraviri_shelf", ice.get()), 0, 0, 0);
    trackerGridAddRef(shelf);
    const EntWorldServices& w = entSvcWorld();
    ASSERT_NE(w.collide, nullptr);
    EntCollHit hit{};
    // Down through the icy shelf and the floor: the shelf is met first.
    const Vec3 top = {11, 8, 0.5f}, bottom = {11, -1, 0.5f};
    ASSERT_TRUE(w.collide(top, bottom, 0, 0, &hit));
    EXPECT_FLOAT_EQ(hit.pos[1], 5);
    EXPECT_NEAR(hit.normal[1], 1, 1e-5f);
    EXPECT_EQ(hit.surfFlags & kCtriSurfaceIcy, kCtriSurfaceIcy);
    // Sideways into the wall: its normal faces the mover.
    const Vec3 side = {4, 2, 0}, past = {-4, 2, 0};
    ASSERT_TRUE(w.collide(side, past, 0, 0, &hit));
    EXPECT_NEAR(hit.pos[0], 0, 1e-5f);
    EXPECT_NEAR(hit.normal[0], 1, 1e-5f);
    EXPECT_EQ(hit.surfFlags & kCtriSurfaceIcy, 0u);
    // The ground ray names the group hit, whose parent chain ends at the root.
    BasicTexture* tex = nullptr;
    const void* group = nullptr;
    ASSERT_TRUE(w.groundRay(top, bottom, &tex, &group));
    EXPECT_EQ(group, shelf);
    EXPECT_EQ(w.groupParent(group), nullptr);
    const Vec3 sky = {11, 100, 50}, higher = {11, 200, 50};
    EXPECT_FALSE(w.groundRay(sky, higher, &tex, &group));
}

TEST_F(EntWorld, SightLinesStopAtTheWallUnlessItIsTheOneLookedThrough) {
    const EntTargetServices& t = entSvcTarget();
    ASSERT_NE(t.lineBlocked, nullptr);
    const Vec3 eye = {5, 3, 0}, beyond = {-5, 3, 0}, sameSide = {8, 3, 4};
    EXPECT_TRUE(t.lineBlocked(eye, beyond, kTargetCollInView, nullptr));
    EXPECT_FALSE(t.lineBlocked(eye, sameSide, kTargetCollInView, nullptr));
    EXPECT_FALSE(t.lineBlocked(eye, beyond, kTargetCollInViewIgnoring, wallRef->def));
    EXPECT_TRUE(t.lineBlocked(eye, beyond, kTargetCollInViewIgnoring, floorRef->def)) << "only the one ignored";
    TargetWorldHit hit{};
    ASSERT_TRUE(t.collide(eye, beyond, 0, kTargetCollReach, &hit));
    EXPECT_NEAR(hit.pos[0], 0, 1e-5f);
    EXPECT_FLOAT_EQ(t.sceneMaxHeight(), kTargetSceneMaxHeight);
}

TEST_F(EntWorld, APickOnTheLineNamesTheWorldObjectAndItsPlace) {
    wallRef->def->contentFlags |= kGroupContentDynamic;  // a dynamic object may be picked
    const EntTargetServices& t = entSvcTarget();
    Vec3 end = {-5, 3, 0};
    const Vec3 eye = {5, 3, 0};
    bool hit = false;
    const void* object = t.findOnLine(eye, end, &hit);
    EXPECT_TRUE(hit);
    EXPECT_EQ(object, wallRef);
    EXPECT_NEAR(end[0], 0, 1e-5f) << "the end moves to the hit";
    EXPECT_EQ(t.objectDef(object), wallRef->def);
    float m[4][3];
    t.objectMat(object, m);
    EXPECT_EQ(std::memcmp(m, wallRef->mat, sizeof m), 0);
    // The floor is no object: hit, but nothing to name.
    Vec3 down = {5, -3, 0};
    EXPECT_EQ(t.findOnLine(eye, down, &hit), nullptr);
    EXPECT_TRUE(hit);
}

TEST_F(EntWorld, PrivateCollisionGroupsCollideWhileEnabledAndLeaveTheGridWhenFreed) {
    auto crate = wallMesh(2);
    GroupDef* piece = meshDef("Veraviri_crate", crate.get());
    const EntWorldServices& w = entSvcWorld();
    const float mat[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 30}};
    void* group = w.createCollisionGroup(nullptr, piece, mat, 42);
    ASSERT_NE(group, nullptr);
    const Vec3 a = {1, 1, 30}, b = {-1, 1, 30};  // beyond the big wall
    EntCollHit hit{};
    EXPECT_TRUE(w.collide(a, b, 0, 0, &hit));
    w.setGroupEnabled(group, false);
    gridCacheClear();
    EXPECT_FALSE(w.collide(a, b, 0, 0, &hit));
    w.setGroupEnabled(group, true);
    gridCacheClear();
    EXPECT_TRUE(w.collide(a, b, 0, 0, &hit));
    const int generation = worldGrid()->generation;
    w.freeCollisionGroup(group);
    EXPECT_EQ(worldGrid()->generation, generation + 1);
    EXPECT_FALSE(w.collide(a, b, 0, 0, &hit)) << "a newer generation drops the cached hit";
    EXPECT_STREQ(piece->name, "Veraviri_crate") << "a library piece's def is not the group's to free";
    // A geometry file without a collision model makes no group.
    EXPECT_EQ(w.createCollisionGroup("object_library/none.geo", nullptr, mat, 7), nullptr);
}

TEST_F(EntWorld, TheMapsLimitsComeFromItsScene) {
    EXPECT_GE(worldCeilingHeight(), kWorldNoCeiling) << "no scene: no ceiling";
    EXPECT_EQ(worldFloorHeight(), kEntFloorLowest);
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    vtrtest::ErrorCapture errors;
    fileResetForTests();
    dir.write("scenes/Veraviri.txt", "MaxHeight 300\nMinHeight -2500\n");
    sceneLoad("scenes/Veraviri.txt");
    const EntWorldServices& w = entSvcWorld();
    EXPECT_FLOAT_EQ(w.ceilingHeight(), 300);
    EXPECT_FLOAT_EQ(w.floorHeight(), -2500);
    EXPECT_FLOAT_EQ(entSvcTarget().sceneMaxHeight(), 300);
    fileResetForTests();
}

}  // namespace
