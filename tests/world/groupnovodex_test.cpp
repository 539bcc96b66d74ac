// World physics shapes and actor spores against doubles of the physics wrapper: which defs get
// shapes and with which triangles, seeding and lazy expansion, growing and releasing around the
// controlled entity, and the spore counter.
#include "world/groupnovodex.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "support/world/kitfloor.h"
#include "support/world/worldkit.h"
#include "world/group.h"
#include "world/groupbounds.h"
#include "world/worldservices.h"

namespace {

using vtrtest::KitFloor;
using vtrtest::kitCube;
using vtrtest::kitFinish;
using vtrtest::kitPlace;
using vtrtest::kitRoot;

// What the wrapper double saw.
struct Wrapper {
    std::vector<int> cookedTriangles;       // triangle count of each cooking
    // Each cooking overwrites this, so after a load it holds the indices of the last mesh cooked,
    // three per triangle.
    std::vector<uint32_t> lastIndices;
    int freedShapes = 0;
    int buffersFreed = 0;
    std::set<void*> live;                   // static actors in the scene
    std::vector<const GroupDef*> uploadedDefs;
    int released = 0;
    bool hasEntity = true;
    Vec3 entityPos = {0, 0, 0};
    // Raised before each use, so the first actor handle is 1 * 16 = 16 and no handle is null.
    int token = 0;
};
// The service hooks are lambdas without captures, so they reach the running test's wrapper through
// this pointer. It must be set before a hook can run and stay set until teardown has made its last
// call.
Wrapper* g_wrapper = nullptr;
int g_entity;

class SporeTest : public ::testing::Test {
protected:
    SporeTest() {
        g_wrapper = &w;
        WorldPhysicsServices physics;
        // The cooked shape is a heap int holding the triangle count. Whatever releases it must
        // delete it as an int, as releaseDefShape does.
        physics.cookTriangleMesh = [](const Vec3*, int, const uint32_t* tris, int count) -> void* {
            g_wrapper->cookedTriangles.push_back(count);
            g_wrapper->lastIndices.assign(tris, tris + count * 3);
            return new int(count);
        };
        // Nulling the field matters because groupFreePhysicsShapes can run twice in a test, once
        // in the body and once in the destructor; a second pass must not find the deleted pointer.
        physics.releaseDefShape = [](GroupDef* def) {
            delete static_cast<int*>(def->physicsShape);
            def->physicsShape = nullptr;
            ++g_wrapper->freedShapes;
        };
        // Actors are made-up addresses (16, 32, 48 and so on) that serve as keys of the live set
        // and are never dereferenced.
        physics.uploadShape = [](const Mat4, const GroupDef* def, void*) -> void* {
            void* actor = reinterpret_cast<void*>(uintptr_t(++g_wrapper->token) * 16);
            g_wrapper->live.insert(actor);
            g_wrapper->uploadedDefs.push_back(def);
            return actor;
        };
        physics.queueActorRelease = [](void* actor) {
            g_wrapper->live.erase(actor);
            ++g_wrapper->released;
        };
        physics.freeCookingBuffer = [] { ++g_wrapper->buffersFreed; };
        // With no entity, pos is left unwritten, so a caller may read it after a non-null answer
        // only. The address of g_entity is just a non-null identity.
        physics.controlledEntity = [](Vec3 pos) -> const void* {
            if (!g_wrapper->hasEntity) return nullptr;
            copyVec3(pos, g_wrapper->entityPos);
            return &g_entity;
        };
        worldSvcSetPhysics(physics);
    }
    // Actors go first, then the grid, then the shapes on the defs. All three steps come before
    // g_wrapper is cleared, because the release hooks write through it, and they run while the
    // floors and the world scope still exist.
    ~SporeTest() override {
        groupReleaseGrownSpores(0);
        deinitActorSporeGrid();
        groupFreePhysicsShapes();
        g_wrapper = nullptr;
    }
    void moveTo(float x, float y, float z) { setVec3(w.entityPos, x, y, z); }

    vtrtest::WorldScope scope;
    Wrapper w;
    // The last two arguments are the flags of the first and second triangle: solid has both marked
    // for physics, mixed just the first, none neither.
    KitFloor solid{4, kCtriPhysicsFlag, kCtriPhysicsFlag};
    KitFloor mixed{4, kCtriPhysicsFlag | 1, 1};
    KitFloor none{4, 1, 1};
};

TEST_F(SporeTest, ShapesGoToDefsWithPhysicsTrianglesOnly) {
    GroupDef* a = kitCube("grpSolid", 4);
    GroupDef* b = kitCube("grpMixed", 4);
    GroupDef* c = kitCube("grpNone", 4);
    GroupDef* parent = kitCube("grpParent", 10);
    a->model = &solid.model;
    b->model = &mixed.model;
    c->model = &none.model;
    // a twice (under the parent and as a root of its own), b and c once.
    kitPlace(parent, a, 0, 0, 0);
    kitPlace(parent, b, 5, 0, 0);
    kitPlace(parent, c, -5, 0, 0);
    kitFinish(parent);
    kitRoot(parent, 0, 0, 0);
    // The second placement of a must not cook again, since the shape is kept on the def and not on
    // the placement. Four placed cubes thus give a result of 2.
    kitRoot(a, 50, 0, 0);

    EXPECT_EQ(groupLoadPhysicsShapes(), 2);
    EXPECT_NE(a->physicsShape, nullptr);
    EXPECT_NE(b->physicsShape, nullptr);
    EXPECT_EQ(c->physicsShape, nullptr);
    // The all-physics model gives both triangles, the mixed one only its flagged first.
    ASSERT_EQ(w.cookedTriangles, (std::vector<int>{2, 1}));
    // This relies on a being cooked before b: the last cooking is the mixed model's single
    // triangle.
    EXPECT_EQ(w.lastIndices, (std::vector<uint32_t>{0, 1, 2}));
    // One release of the cooking buffer serves the whole load, not one per mesh.
    EXPECT_EQ(w.buffersFreed, 1);
    EXPECT_EQ(groupLoadPhysicsShapes(), 0) << "defs that have a shape count nothing";

    groupFreePhysicsShapes();
    EXPECT_EQ(w.freedShapes, 2);
    EXPECT_EQ(a->physicsShape, nullptr);
}

TEST_F(SporeTest, NoPhysicsTrianglesMeansNoShapes) {
    GroupDef* d = kitCube("grpPlain", 4);
    d->model = &none.model;
    kitRoot(d, 0, 0, 0);
    EXPECT_EQ(groupLoadPhysicsShapes(), 0);
    // A model without flagged triangles must not reach the cooker at all, not even with a count of
    // zero.
    EXPECT_TRUE(w.cookedTriangles.empty());
}

TEST_F(SporeTest, ShapelessSporeIsReplacedByItsChildrenWhenNear) {
    GroupDef* floor = kitCube("grpFloor", 4);
    floor->model = &solid.model;
    GroupDef* holder = kitCube("grpHolder", 20);
    kitPlace(holder, floor, 5, 0, 0);
    kitPlace(holder, floor, -5, 0, 0);
    GroupDef* nocoll = kitCube("grpNoColl", 4);
    nocoll->contentFlags |= kGroupContentNoColl;
    nocoll->model = &solid.model;
    kitPlace(holder, nocoll, 0, 0, 5);
    kitFinish(holder);
    // The root stands 1000 units out, so an entity at the origin starts well beyond reach.
    kitRoot(holder, 1000, 0, 0);
    ASSERT_EQ(groupLoadPhysicsShapes(), 2) << "shapes do not look at NoColl; seeding does";
    initActorSporeGrid();
    // The total takes in spores whose def has no shape; the count below takes in just those that
    // can become actors.
    EXPECT_EQ(groupActorSporeTotal(), 1);
    EXPECT_EQ(groupActorSporeCount(), 0) << "the holder has no shape";

    moveTo(0, 0, 0);
    groupUpdateActorSpores(0);
    EXPECT_EQ(groupActorSporeTotal(), 1) << "far away nothing expands";
    EXPECT_TRUE(w.live.empty());

    moveTo(1000, 0, 0);
    groupUpdateActorSpores(0);
    // One holder spore goes and two floor spores come: 1 - 1 + 2 = 2. The NoColl child has a shape
    // but adds no spore.
    EXPECT_EQ(groupActorSporeTotal(), 2) << "the holder's spore gave way to its two floors";
    EXPECT_EQ(groupActorSporeCount(), 2);
    EXPECT_EQ(w.live.size(), 2u);
    // The def counts the grown spores that share it, so two placements give 2.
    EXPECT_EQ(floor->physicsGrown, 2);
    EXPECT_EQ(groupGrownSporeCount(0), 2);
}

TEST_F(SporeTest, WalkingAwayReleasesAndWalkingBackGrowsAgain) {
    GroupDef* floor = kitCube("grpFloor", 4);
    floor->model = &solid.model;
    kitRoot(floor, 0, 0, 0);
    ASSERT_EQ(groupLoadPhysicsShapes(), 1);
    initActorSporeGrid();
    EXPECT_EQ(groupActorSporeCount(), 1);

    groupUpdateActorSpores(0);
    ASSERT_EQ(w.live.size(), 1u);
    groupUpdateActorSpores(0);
    EXPECT_EQ(w.live.size(), 1u) << "a grown spore that stays near is not grown twice";
    // uploadedDefs never shrinks, so a size of 1 also rules out a release followed by a fresh
    // upload, which the size of live could not show.
    EXPECT_EQ(w.uploadedDefs.size(), 1u);

    moveTo(500, 0, 0);
    groupUpdateActorSpores(0);
    EXPECT_TRUE(w.live.empty());
    EXPECT_EQ(w.released, 1);
    EXPECT_EQ(floor->physicsGrown, 0);

    moveTo(10, 0, 0);
    groupUpdateActorSpores(0);
    EXPECT_EQ(w.live.size(), 1u);
    EXPECT_EQ(floor->physicsGrown, 1);

    // An update without an entity keeps what has grown, so emptying the scene takes an explicit
    // groupReleaseGrownSpores.
    w.hasEntity = false;
    groupUpdateActorSpores(0);
    EXPECT_EQ(w.live.size(), 1u) << "without an entity nothing changes";
    groupReleaseGrownSpores(0);
    EXPECT_TRUE(w.live.empty());
    EXPECT_EQ(groupGrownSporeCount(0), 0);
}

TEST_F(SporeTest, OfTenThousandSporesOnlyTheNearOnesGrow) {
    GroupDef* floor = kitCube("grpTile", 1);
    floor->model = &solid.model;
    std::vector<std::array<float, 3>> places;
    for (int i = 0; i < 100; ++i) {
        for (int j = 0; j < 100; ++j) {
            // Both coordinates run from -500 to 490 in steps of 10.
            const float x = float(i - 50) * 10, z = float(j - 50) * 10;
            kitRoot(floor, x, 0, z);
            places.push_back({x, 0, z});
        }
    }
    ASSERT_EQ(groupLoadPhysicsShapes(), 1);
    initActorSporeGrid();
    EXPECT_EQ(groupActorSporeCount(), 10000);
    moveTo(3, 0, -2);
    groupUpdateActorSpores(0);

    // The tile's box reaches 1 unit around its place.
    int near = 0;
    // The expected number is worked out by brute force, measuring from the entity to the box's
    // edge and not to its centre. For the tile at (10, 0), dx is 7 - 1 = 6 and dz is 2 - 1 = 1,
    // giving 37 to compare with the squared reach.
    for (const auto& p : places) {
        const float dx = std::fmax(std::fabs(p[0] - 3) - 1, 0.0f), dz = std::fmax(std::fabs(p[2] + 2) - 1, 0.0f);
        if (dx * dx + dz * dz <= kSporeReach * kSporeReach) ++near;
    }
    EXPECT_EQ(int(w.live.size()), near);
    // Keeps the test meaningful: if the reach grew to cover much of the field, the equality above
    // could hold without showing any selection.
    EXPECT_LT(near, 400);
}

}  // namespace
