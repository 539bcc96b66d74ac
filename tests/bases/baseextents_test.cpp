// Item extents from their definitions' models, fit queries, height-change blockers and the
// reachability grid with its placement cache, over small worlds of boxed models.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>

#include "anim/model.h"
#include "basekit.h"
#include "bases/base.h"
#include "bases/baseextents.h"
#include "support/world/worldkit.h"
#include "world/group.h"

namespace {

using basekit::addDoor;
using basekit::addItem;
using basekit::addRoom;
using basekit::ScopedBase;

// Boxed models and the item kinds that show them.
class Extents : public ::testing::Test {
protected:
    // The kept bounds and placement answers outlive a test, and another test's kinds could be
    // answered from them, so both are emptied before and after.
    void SetUp() override {
        detailBoundsClear();
        placementCacheClear();
        g_base.roomBlockSize = 32;
    }
    void TearDown() override {
        detailBoundsClear();
        placementCacheClear();
        baseClear(&g_base);
    }
    // A def named name holding a model of the box, and a detail showing it.
    Detail* kind(const std::string& name, const Vec3 min, const Vec3 max, int surface) {
        return kinds_.kind(name, min, max, surface);
    }
    // The kinds are not released in TearDown; a test that makes some calls this as its last step,
    // after its last query.
    void TearDownDefs() { kinds_.release(); }

    vtrtest::WorldScope world_;
    basekit::BoxKinds kinds_;
    // These references reach into kinds_, so they must be declared after it. Deques matter here:
    // adding an element leaves the others where they are, so a Detail's address and the c_str() of
    // a stored name stay valid while more kinds are added.
    std::deque<Model>& models_ = kinds_.models;
    std::deque<std::string>& names_ = kinds_.names;
    std::deque<Detail>& details_ = kinds_.details;
};

TEST(BaseExtentsWall, TheSmallestSideOfAWallBoxGoesFlat) {
    // The side nearest to 0 is the one set to 0. In the first row max z at 0.25 is nearest, in the
    // second min x at -0.1; in the third all four are 1 away and max z, the last one looked at,
    // wins. The height is left alone.
    const float cases[][8] = {
        // min x, min z, max x, max z -> flattened
        {-2, -0.5f, 2, 0.25f, -2, -0.5f, 2, 0},
        {-0.1f, -3, 4, 3, 0, -3, 4, 3},
        {-1, -1, 1, 1, -1, -1, 1, 0},   // a tie goes to the later side
    };
    for (const auto& c : cases) {
        Vec3 min = {c[0], 0, c[1]}, max = {c[2], 8, c[3]};
        flattenWall(min, max);
        EXPECT_EQ(min[0], c[4]);
        EXPECT_EQ(min[2], c[5]);
        EXPECT_EQ(max[0], c[6]);
        EXPECT_EQ(max[2], c[7]);
        EXPECT_EQ(max[1], 8);
    }
}

TEST_F(Extents, ItemBoxesFollowTheirSurfaceRotationAndSnap) {
    const Vec3 deskMin = {-4, 0, -3}, deskMax = {4, 6, 3};
    Detail* desk = kind("Desk_f_N_P", deskMin, deskMax, kSurfaceFloor);
    const Vec3 shelfMin = {-2, 0, -0.5f}, shelfMax = {2, 8, 0.25f};
    Detail* shelf = kind("Shelf_w_N_P", shelfMin, shelfMax, kSurfaceWall);
    const Vec3 lampMin = {-1, -5, -1}, lampMax = {1, 0, 1};
    Detail* lamp = kind("Lamp_c", lampMin, lampMax, kSurfaceCeiling);
    const Vec3 pillarMin = {-2, 0, -2}, pillarMax = {2, 48, 2};
    Detail* pillar = kind("Tech01_pillar", pillarMin, pillarMax, kSurfaceFloor);
    Detail* tile = kind("Tile_f_N_P", deskMin, deskMax, kSurfaceFloor);
    tile->iReplacer = 1;

    struct Case {
        Detail* def;
        float pos[3];
        float yaw;
        float min[3], max[3], at[3];
    };
    // The position snaps first and the box is built around it. Floor, wall and ceiling items go to
    // whole feet, with halves to the even number: 20.5 to 20 and 47.5 to 48. The pillar goes to
    // the middle of its 16 ft cell, 37.3 to 40, and down to the floor; the replacing tile goes to
    // the middle of its 32 ft block, 40 to 48. The shelf's back, at z 0.25, is flattened to 0, and
    // its front at -0.5 comes out as -1.
    const Case cases[] = {
        {desk, {10.05f, 0, 20.5f}, 0, {6, 0, 17}, {14, 6, 23}, {10, 0, 20}},
        {desk, {10, 0, 20}, 1.5707964f, {7, 0, 16}, {13, 6, 24}, {10, 0, 20}},
        {shelf, {30, 12, 0}, 0, {28, 12, -1}, {32, 20, 0}, {30, 12, 0}},
        {lamp, {16.5f, 47.5f, 16}, 0, {15, 43, 15}, {17, 48, 17}, {16, 48, 16}},
        {pillar, {37.3f, 4, 1}, 0, {38, 0, 6}, {42, 48, 10}, {40, 0, 8}},
        {tile, {40, 0, 5}, 0, {44, 0, 13}, {52, 6, 19}, {48, 0, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.def->pchGroupName);
        RoomDetail item{};
        identityMat3(item.mat);
        if (c.yaw) yawMat3(item.mat, c.yaw);
        // detailGetExtents writes the snapped position back into the item, so every case needs a
        // fresh item, and the last check in the loop reads mat[3] to see it.
        copyVec3(item.mat[3], c.pos);
        Vec3 min, max;
        ASSERT_TRUE(detailGetExtents(&item, c.def, min, max));
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(min[a], c.min[a], 1e-4) << a;
            EXPECT_NEAR(max[a], c.max[a], 1e-4) << a;
            EXPECT_NEAR(item.mat[3][a], c.at[a], 1e-4) << a;
        }
    }
    // Tenths from the same box.
    RoomDetail item{};
    identityMat3(item.mat);
    // The fine version keeps tenths: 10.27 - 4 = 6.27 comes out as 6.2, and 20.5 + 3 stays 23.5,
    // where whole feet would give 6 and 23.
    const Vec3 at = {10.27f, 0, 20.5f};
    copyVec3(item.mat[3], at);
    Vec3 min, max;
    ASSERT_TRUE(detailGetExtentsFine(desk, &item, min, max));
    EXPECT_NEAR(min[0], 6.2f, 1e-4);
    EXPECT_NEAR(max[2], 23.5f, 1e-4);
    TearDownDefs();
}

// Two ways to have no bounds: a def whose box is empty, and a name with no def at all. Each is
// asked twice because the second answer may come from what the first one left behind and must
// still be null.
TEST_F(Extents, AGroupWithoutGeometryHasNoBoundsEveryTime) {
    const Vec3 zero = {0, 0, 0};
    GroupDef* empty = vtrtest::kitDef("Empty_f", zero, zero);
    (void)empty;
    Detail& d = details_.emplace_back();
    d.pchGroupName = const_cast<char*>(names_.emplace_back("Empty_f").c_str());
    // Different indexes keep the two kinds apart, so one's result cannot pass for the other's.
    d.index = 0;
    Detail& missing = details_.emplace_back();
    missing.pchGroupName = const_cast<char*>(names_.emplace_back("Nowhere_f").c_str());
    missing.index = 1;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(detailGetBounds(&d), nullptr) << i;
        EXPECT_EQ(detailGetBounds(&missing), nullptr) << i;
        RoomDetail item{};
        Vec3 min, max;
        EXPECT_FALSE(detailGetExtents(&item, &missing, min, max));
    }
    TearDownDefs();
}

TEST_F(Extents, ChildrenAddUpAndVolumesAreKept) {
    const Vec3 aMin = {-1, 0, -1}, aMax = {1, 2, 1};
    Detail* top = kind("Rack_f", aMin, aMax, kSurfaceFloor);
    GroupDef* parent = groupDefFind("Rack_f");
    const Vec3 bMin = {-0.5f, 0, -0.5f}, bMax = {0.5f, 1, 0.5f};
    kind("Rack_part", bMin, bMax, kSurfaceFloor);
    GroupDef* child = groupDefFind("Rack_part");
    // Flagged and placed before the first bounds query, since bounds are kept once they have been
    // worked out.
    child->stateFlags |= kGroupStateVolumeTrigger;
    vtrtest::kitPlace(parent, child, 5, 0, 0);
    const DetailBounds* b = detailGetBounds(top);
    ASSERT_NE(b, nullptr);
    // The child sits at x 5 and is half a foot wide each way, so it stretches the main box to 5.5
    // while min x stays the parent's -1.
    EXPECT_FLOAT_EQ(b->main.max[0], 5.5f);
    EXPECT_FLOAT_EQ(b->main.min[0], -1);
    ASSERT_EQ(b->volumes.size(), 1u);
    // The trigger child is also kept as a volume of its own, and that box is widened to whole
    // feet: 4.5..5.5 becomes 4..6.
    EXPECT_FLOAT_EQ(b->volumes[0].min[0], 4);
    EXPECT_FLOAT_EQ(b->volumes[0].max[0], 6);
    TearDownDefs();
}

TEST_F(Extents, FitsOnBlocksSurfacesAndBesideOtherItems) {
    ScopedBase b;
    BaseRoom* room = addRoom(&b.base, 1, 2, 2, 0, 0);
    // Raises the floor of one block, so that a box over blocks (0, 0) and (1, 0) has no common
    // floor to stand on.
    room->blocks[1]->height[0] = 4;   // block (1, 0)
    const Vec3 in = {2, 0, 2}, out = {30, 40, 30};
    EXPECT_TRUE(roomBoxOverBlocks(room, in, out));
    const Vec3 wide = {2, 0, 2}, wideMax = {40, 40, 10};
    EXPECT_FALSE(roomBoxOverBlocks(room, wide, wideMax));   // block (1, 0)'s floor is above 0
    // The room is 64 wide, so a box reaching x 70 hangs over no block and fails, whatever its
    // height.
    const Vec3 past = {2, 0, 2}, pastMax = {70, 4, 4};
    EXPECT_FALSE(roomBoxOverBlocks(room, past, pastMax));
    EXPECT_TRUE(roomBoxOnSurface(room, in, out, kSurfaceFloor));
    EXPECT_FALSE(roomBoxOnSurface(room, wide, wideMax, kSurfaceFloor));
    const Vec3 ceilMin = {2, 40, 2}, ceilMax = {10, 48, 10};
    EXPECT_TRUE(roomBoxOnSurface(room, ceilMin, ceilMax, kSurfaceCeiling));
    // A wall item lies in the wall's thickness: its box is outside the room, x -4..0, and touches
    // the room's side at 0.
    const Vec3 wallMin = {-4, 0, 2}, wallMax = {0, 8, 10};
    EXPECT_TRUE(roomBoxOnSurface(room, wallMin, wallMax, kSurfaceWall));     // in the wall outside
    EXPECT_FALSE(roomBoxOnSurface(room, in, out, kSurfaceWall));
    int range[2];
    const int limits[2] = {2, 2};
    // x 64 lies on the far edge of a room of two blocks, so plain division gives block 2, out of
    // range. The first flag counts an edge to the block before it and the second holds the result
    // within the limits; both then give 1. z 31 is in block 0 either way.
    const Vec3 p = {64, 0, 31};
    EXPECT_FALSE(blockRangeFromCoords(range, limits, 32, p, false, false));
    EXPECT_TRUE(blockRangeFromCoords(range, limits, 32, p, true, false));
    EXPECT_EQ(range[0], 1);
    EXPECT_EQ(range[1], 0);
    EXPECT_TRUE(blockRangeFromCoords(range, limits, 32, p, false, true));
    EXPECT_EQ(range[0], 1);

    const Vec3 boxMin = {-4, 0, -4}, boxMax = {4, 6, 4};
    Detail* desk = kind("Desk_f", boxMin, boxMax, kSurfaceFloor);
    RoomDetail* a = addItem(room, desk, 16, 0, 16);
    RoomDetail* c = addItem(room, desk, 48, 0, 48);
    RoomDetail* found[4];
    // The desks cover 12..20 and 44..52 on both axes, so this box meets just the first.
    const Vec3 qMin = {10, 0, 10}, qMax = {22, 2, 22};
    EXPECT_EQ(roomDetailsIntersecting(qMin, room, qMax, found, 4), 1);
    EXPECT_EQ(found[0], a);
    const Vec3 tMin = {12, 0, 0}, tMax = {60, 0, 60};   // the floor plane
    // The result is the number found and the limit is how many are stored, so it can exceed the
    // array: two touch here and one pointer is written. A caller must not read found up to the
    // returned count.
    EXPECT_EQ(roomDetailsTouching(room, tMin, tMax, found, 1), 2);   // counted past the limit
    EXPECT_EQ(found[0], a);
    const Vec3 sideMin = {20, 0, 0}, sideMax = {20, 10, 60};   // a's side is at x 20, not its position
    EXPECT_EQ(roomDetailsTouching(room, sideMin, sideMax, found, 4), 0);
    (void)c;
    TearDownDefs();
}

// The scan passes over items far from the box before their exact extents: a long bench turned a
// quarter, a pillar snapped to its 16 ft cell and an item just short of whole feet still count
// where their boxes reach.
TEST_F(Extents, ItemsWhoseBoxesReachFarFromTheirPositionAreStillFound) {
    ScopedBase b;
    BaseRoom* room = addRoom(&b.base, 1, 4, 4, 0, 0);
    const Vec3 benchMin = {-2, 0, -30}, benchMax = {2, 4, 30};
    Detail* bench = kind("Bench_f", benchMin, benchMax, kSurfaceFloor);
    const Vec3 pMin = {-2, 0, -2}, pMax = {2, 48, 2};
    Detail* pillar = kind("Stone_pillar", pMin, pMax, kSurfaceFloor);
    const Vec3 cMin = {-2, 0, -2}, cMax = {2, 4, 2};
    Detail* crate = kind("Crate_f", cMin, cMax, kSurfaceFloor);
    RoomDetail* turned = addItem(room, bench, 40, 0, 100);
    yawMat3World(turned->mat, float(M_PI / 2));   // now 60 ft along x: 10..70
    RoomDetail* snapped = addItem(room, pillar, 100.5f, 0, 20);   // snapped to (104, 24): 102..106 by 22..26
    RoomDetail* edge = addItem(room, crate, 119.95f, 0, 60);   // rounds to 120: 118..122
    // The first two boxes bracket the turned bench, whose end is at x 70, 30 ft from its position.
    // The pillar's box begins at x 105, which the snapped pillar reaches with 106 but an unsnapped
    // one, ending at 102.5, would not.
    const struct {
        const char* name;
        Vec3 min, max;
        RoomDetail* want;
    } cases[] = {
        {"the turned bench's end", {66, 0, 96}, {69, 2, 104}, turned},
        {"past the turned bench", {72, 0, 96}, {80, 2, 104}, nullptr},
        {"the snapped pillar", {105, 0, 23}, {107, 2, 25}, snapped},
        {"the rounded crate", {121, 0, 58}, {124, 2, 62}, edge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroed, so that found[0] is null when nothing is stored and can be compared with the
        // expected null.
        RoomDetail* found[4] = {};
        EXPECT_EQ(roomDetailsIntersecting(c.min, room, c.max, found, 4), c.want ? 1 : 0);
        EXPECT_EQ(found[0], c.want);
    }
    TearDownDefs();
}

TEST_F(Extents, RaisingAFloorReportsWhatStandsOnItButNotAPillar) {
    ScopedBase b;
    BaseRoom* room = addRoom(&b.base, 1, 2, 1, 0, 0);
    const Vec3 boxMin = {-4, 0, -4}, boxMax = {4, 6, 4};
    Detail* desk = kind("Desk_f", boxMin, boxMax, kSurfaceFloor);
    const Vec3 pMin = {-2, 0, -2}, pMax = {2, 48, 2};
    Detail* pillar = kind("Stone_pillar", pMin, pMax, kSurfaceFloor);
    RoomDetail* onIt = addItem(room, desk, 16, 0, 16);
    addItem(room, pillar, 24, 0, 24);
    addItem(room, desk, 48, 0, 16);   // the next block
    RoomDetail* out[8];
    // The floor goes from 0 to 4 under an unchanged ceiling, which cuts into the desk standing at
    // 0..6 on this block.
    const float raised[2] = {4, 48};
    EXPECT_EQ(roomHeightChangeBlockers(0, 0, room, raised, out, 8), 1);
    EXPECT_EQ(out[0], onIt);
    // With nowhere to store the items, repeats cannot be recognised, so this count is not the
    // number of blockers. It only tells whether there are some.
    EXPECT_GE(roomHeightChangeBlockers(0, 0, room, raised, nullptr, 0), 3);   // pillars and repeats too
    // The heights the block already has: nothing changes, so nothing is in the way.
    const float same[2] = {0, 48};
    EXPECT_EQ(roomHeightChangeBlockers(0, 0, room, same, out, 8), 0);
    // The raised floor of a door's block: the door's opening is the current height.
    addDoor(room, -1, 0, 0, 48);
    // Block -1 covers x -32..0, so this desk stands in the doorway and not in the room.
    RoomDetail* inDoor = addItem(room, desk, -16, 0, 16);
    EXPECT_EQ(roomHeightChangeBlockers(-1, 0, room, raised, out, 8), 1);
    EXPECT_EQ(out[0], inDoor);
    TearDownDefs();
}

// ---- Reachability ----

class Reach : public Extents {
protected:
    // 32 long along z, so in a room one block deep it leaves no way past on either side.
    Detail* wall() {
        const Vec3 min = {-4, 0, -16}, max = {4, 48, 16};   // floor to ceiling across a block
        return kind("Barrier_f", min, max, kSurfaceFloor);
    }
    Detail* desk(bool mustReach) {
        const Vec3 min = {-4, 0, -4}, max = {4, 6, 4};
        // The two variants need different names, since kinds are found by their group's name.
        Detail* d = kind(mustReach ? "Terminal_f" : "Desk_f", min, max, kSurfaceFloor);
        d->bMustBeReachable = mustReach;
        return d;
    }
    // As high as the wall but 8 by 8, so it blocks its own spot and leaves a way around.
    Detail* tall() {
        const Vec3 min = {-4, 0, -4}, max = {4, 48, 4};
        return kind("Column_f", min, max, kSurfaceFloor);
    }
};

TEST_F(Reach, AOneBlockRoomsDoorTestsAColumnAtItsEdge) {
    ScopedBase b;
    BaseRoom* room = addRoom(&b.base, 1, 1, 1, 0, 0);
    addDoor(room, -1, 0, 0, 48);
    // One shared grid. roomDoorsReachable and doorReachable are not given it but read it, so the
    // grid has to be built from the room and its clearance set before either is asked.
    ReachGrid& g = reachGrid();
    gridFromBlocks(&g, room);
    // One cell per foot: a room of one 32 ft block makes 32 by 32 cells.
    EXPECT_EQ(g.width, 32);
    EXPECT_EQ(g.height, 32);
    gridSetClearance(&g, 0, 0, g.width, g.height, true);
    EXPECT_TRUE(roomDoorsReachable(room));
    // Only the door's column of eight cells counts: unreach one cell beside it, then one in it.
    g.at(1, 12)->flags &= uint8_t(~kCellReached);
    EXPECT_TRUE(doorReachable(room, 0));
    for (int z = 0; z < 32; ++z)
        for (int x = 0; x < 32; ++x) g.at(x, z)->flags &= uint8_t(~(kCellReached | kCellExpandedZ));
    EXPECT_FALSE(doorReachable(room, 0));
    const std::string dump = gridDumpText(g);
    // rfind with position 0 tests just the start of the text, so this checks that the dump begins
    // with three line breaks and an opening quote.
    EXPECT_EQ(dump.rfind("\n\n\n\"", 0), 0u);
    // With every reached mark taken away, a free row is 32 times the same letter, one per cell.
    EXPECT_NE(dump.find("\"oooooooooooooooooooooooooooooooo\"\n"), std::string::npos);
    EXPECT_EQ(dump.substr(dump.size() - 2), "0\n");
    TearDownDefs();
}

TEST_F(Reach, ItemsThatCutTheRoomOrCloseInAnItemAreRefused) {
    ScopedBase b;
    // One block deep with a door at each short end, so whatever blocks the full depth also parts
    // the doors from each other.
    BaseRoom* room = addRoom(&b.base, 5, 3, 1, 0, 0);   // 96 x 32
    addDoor(room, -1, 0, 0, 48);
    addDoor(room, 3, 0, 0, 48);
    Detail* barrier = wall();
    Detail* terminal = desk(true);
    Detail* column = tall();

    struct Case {
        const char* what;
        Detail* def;
        float x, z;
        int result, error;
    };
    // The item is tried without being added to the room. Error 0 goes with a result of 1, and 7
    // says that the doors can no longer reach each other.
    const Case cases[] = {
        {"a desk in the middle", desk(false), 48, 16, 1, 0},
        {"a wall across the room", barrier, 48, 16, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoomDetail item{};
        identityMat3(item.mat);
        item.mat[3][0] = c.x;
        item.mat[3][2] = c.z;
        item.info = c.def;
        item.id = 50;
        int error = -1;
        EXPECT_EQ(detailPlacementReachable(room, &item, &error), c.result);
        EXPECT_EQ(error, c.error);
    }

    // A terminal that must stay reachable, past a wall that also cuts the second door off: the
    // item's error replaces the door's.
    auto place = [&](BaseRoom* r, Detail* def, float x, float z, int id, int* error) {
        RoomDetail item{};
        identityMat3(item.mat);
        item.mat[3][0] = x;
        item.mat[3][2] = z;
        item.info = def;
        item.id = id;
        return detailPlacementReachable(r, &item, error);
    };
    // At x 86..94 the terminal is behind the barrier, which will cover 68..76, and on the same
    // side as the second door.
    addItem(room, terminal, 90, 0, 28)->id = 60;
    int error = -1;
    EXPECT_EQ(place(room, barrier, 72, 16, 61, &error), 0);
    EXPECT_EQ(error, 8);
    // One door: only the terminal is cut off; a column in the open is fine.
    BaseRoom* pocket = addRoom(&b.base, 6, 3, 1, 0, 64);
    addDoor(pocket, -1, 0, 0, 48);
    addItem(pocket, terminal, 90, 0, 28)->id = 70;
    EXPECT_EQ(place(pocket, barrier, 72, 16, 71, &error), 0);
    EXPECT_EQ(error, 8);
    // The column covers z 12..20 of 32, which leaves 12 ft on both sides to walk past.
    EXPECT_EQ(place(pocket, column, 30, 16, 72, &error), 1);
    EXPECT_EQ(error, 0);
    TearDownDefs();
}

TEST_F(Reach, ARepeatedKeyIsAnsweredFromTheCache) {
    ScopedBase b;
    BaseRoom* room = addRoom(&b.base, 5, 3, 1, 0, 0);
    addDoor(room, -1, 0, 0, 48);
    addDoor(room, 3, 0, 0, 48);
    Detail* barrier = wall();
    Detail* small = desk(false);
    RoomDetail item{};
    identityMat3(item.mat);
    item.mat[3][0] = 48;
    item.mat[3][2] = 16;
    item.info = small;
    int error = -1;
    EXPECT_EQ(detailPlacementReachable(room, &item, &error), 1);
    const PlacementCacheStats first = placementCacheStats();
    // Exactly 1, because clearing the cache in SetUp also sets its counters back.
    EXPECT_EQ(first.recomputed, 1u);
    EXPECT_EQ(detailPlacementReachable(room, &item, &error), 1);
    // A hit still counts as a call; just the recomputed counter tells whether the grid was worked
    // out again.
    EXPECT_EQ(placementCacheStats().calls, first.calls + 1);
    EXPECT_EQ(placementCacheStats().recomputed, first.recomputed);
    // Another new item (id 0 as well) at the same spot is another key: its own answer.
    item.info = barrier;
    EXPECT_EQ(detailPlacementReachable(room, &item, &error), 0);
    EXPECT_EQ(error, 7);
    EXPECT_EQ(placementCacheStats().recomputed, first.recomputed + 1);
    // A turn is another key too; a changed room rebuilds its grid.
    yawMat3(item.mat, 1.5707964f);
    // The answer itself is ignored: what matters is that the turned item was worked out anew.
    detailPlacementReachable(room, &item, &error);
    EXPECT_EQ(placementCacheStats().recomputed, first.recomputed + 2);
    // The room's time is part of what is compared, so code that changes a room has to change
    // modTime, or the old answer would be returned.
    room->modTime += 1;
    detailPlacementReachable(room, &item, &error);
    EXPECT_EQ(placementCacheStats().recomputed, first.recomputed + 3);
    TearDownDefs();
}

TEST_F(Reach, TheFloodStopsAtBlockedCellsAndWholeBasesCompute) {
    ScopedBase b;
    BaseRoom* room = addRoom(&b.base, 1, 2, 1, 0, 0);
    // Closes the block at x 32..64, so its cells are blocked. The room's one door is at the other
    // end, and the flood must stop at x 32.
    roomBlockSetClosed(room, 1);
    addDoor(room, -1, 0, 0, 48);
    ReachGrid& g = reachGrid();
    gridFromBlocks(&g, room);
    gridSetClearance(&g, 0, 0, g.width, g.height, true);
    EXPECT_TRUE(roomDoorsReachable(room));
    // The cells (40, 10) and (20, 10) lie on either side of that border, one in the closed block
    // and one in the open one.
    EXPECT_TRUE(g.at(40, 10)->flags & kCellBlocked);
    EXPECT_FALSE(g.at(40, 10)->flags & kCellReached);
    EXPECT_TRUE(g.at(20, 10)->flags & kCellReached);
    gridFloodFill(40, 10);   // a blocked start does nothing
    EXPECT_FALSE(g.at(40, 10)->flags & kCellReached);
    // A start outside the grid has no cell to read, so it must return before touching one; the
    // test passes by getting through the call.
    gridFloodFill(-1, 0);
    b.base.rooms[0]->modTime = 1;
    baseComputeReachability(&b.base);
    EXPECT_TRUE(g.at(20, 10)->flags & kCellReached);
    TearDownDefs();
}

}  // namespace
