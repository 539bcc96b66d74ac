// Base legality: rooms joined across doors, door and room removals on working copies, plot fit
// and clamp, category limits, items inside their room, and the error keys.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "anim/model.h"
#include "basekit.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseextents.h"
#include "bases/baselegal.h"
#include "support/world/worldkit.h"
#include "world/group.h"

namespace {

using basekit::addDoor;
using basekit::addItem;
using basekit::addRoom;
using basekit::ScopedBase;

// Joins rooms a and b with a door at a's (x, z) and the matching one in b.
void join(Base* base, BaseRoom* a, int x, int z) {
    const int door[2] = {x, z};
    int other[2];
    BaseRoom* b = roomNeighbourAcrossDoor(a, base, door, other);
    ASSERT_NE(b, nullptr);
    addDoor(a, x, z, 0, 48);
    addDoor(b, other[0], other[1], 0, 48);
}

class BaseLegal : public ::testing::Test {
protected:
    void SetUp() override { g_base.roomBlockSize = 32; }
    void TearDown() override {
        g_base.plot = nullptr;
        baseClear(&g_base);
        detailBoundsClear();
    }
    vtrtest::WorldScope world;
};

TEST_F(BaseLegal, RoomsOneBlockApartAreJoinedAcrossTheGap) {
    const struct {
        float secondX;
        int door[2];
        bool joined;
        int other[2];
    } cases[] = {
        {96, {2, 0}, true, {-1, 0}},
        {96, {2, 1}, true, {-1, 1}},
        {96, {2, 2}, false, {0, 0}},    // not on the ring
        {128, {2, 0}, false, {0, 0}},   // a two-block gap
        {96, {-1, 0}, false, {0, 0}},   // the other side
    };
    for (const auto& c : cases) {
        ScopedBase sb;
        BaseRoom* a = addRoom(&sb.base, 1, 2, 2, 0, 0);
        BaseRoom* b = addRoom(&sb.base, 2, 2, 2, c.secondX, 0);
        int other[2] = {0, 0};
        BaseRoom* got = roomNeighbourAcrossDoor(a, &sb.base, c.door, other);
        EXPECT_EQ(got, c.joined ? b : nullptr) << c.secondX << " " << c.door[0] << "," << c.door[1];
        if (c.joined) {
            EXPECT_EQ(other[0], c.other[0]);
            EXPECT_EQ(other[1], c.other[1]);
            // And back again.
            int back[2];
            EXPECT_EQ(roomNeighbourAcrossDoor(b, &sb.base, other, back), a);
            EXPECT_EQ(back[0], c.door[0]);
        }
    }
}

TEST_F(BaseLegal, RemovalsAreTriedOnWorkingCopies) {
    BaseRoom* a = addRoom(&g_base, 1, 2, 2, 0, 0);
    BaseRoom* b = addRoom(&g_base, 2, 2, 2, 96, 0);
    BaseRoom* c = addRoom(&g_base, 3, 2, 2, 192, 0);
    join(&g_base, a, 2, 0);
    join(&g_base, b, 2, 0);
    EXPECT_TRUE(baseAllRoomsConnected(&g_base));
    const int only[2] = {2, 0};
    EXPECT_FALSE(baseDoorRemovalOk(only, 1));
    // The real rooms keep their doors.
    EXPECT_EQ(eaSize(&a->doors), 1);
    EXPECT_EQ(eaSize(&b->doors), 2);
    join(&g_base, a, 2, 1);
    EXPECT_TRUE(baseDoorRemovalOk(only, 1));
    EXPECT_EQ(eaSize(&a->doors), 2);
    // Removing the middle room cuts the chain; removing an end keeps it.
    EXPECT_FALSE(baseRoomRemovalOk(2));
    EXPECT_TRUE(baseRoomRemovalOk(3));
    EXPECT_EQ(eaSize(&g_base.rooms), 3);
    // The last room moved away loses the door that led to it; where it was, the middle room's
    // door still reaches it; a new room is joined through the doors it brings.
    ScopedBase moved;
    BaseRoom* away = addRoom(&moved.base, 3, 2, 2, 480, 0);
    EXPECT_FALSE(baseRoomChangeOk(away));
    BaseRoom* same = addRoom(&moved.base, 3, 2, 2, 192, 0);
    EXPECT_TRUE(baseRoomChangeOk(same));
    BaseRoom* added = addRoom(&moved.base, 4, 2, 2, 288, 0);
    EXPECT_FALSE(baseRoomChangeOk(added));
    addDoor(added, -1, 1, 0, 48);
    EXPECT_TRUE(baseRoomChangeOk(added));
    EXPECT_EQ(eaSize(&c->doors), 1);   // the real rooms are untouched
    EXPECT_EQ(eaSize(&g_base.rooms), 3);
}

TEST_F(BaseLegal, PlotFitClampAndTheWholeBaseCheck) {
    ScopedBase sb;
    addRoom(&sb.base, 1, 2, 2, 0, 0);
    addRoom(&sb.base, 2, 2, 2, 192, 0);
    Vec3 centre = {-1000, 0, 0};
    EXPECT_TRUE(baseFitsPlot(&sb.base, 8, 2, centre, false));
    EXPECT_FALSE(baseFitsPlot(&sb.base, 4, 2, centre, false));
    EXPECT_TRUE(baseFitsPlot(&sb.base, 8, 4, centre, true));
    EXPECT_FLOAT_EQ(centre[0], 256 - 128);
    EXPECT_FLOAT_EQ(centre[2], 64 - 64);
    ScopedBase none;
    EXPECT_TRUE(baseFitsPlot(&none.base, 1, 1, centre, false));
    EXPECT_FALSE(baseAllRoomsConnected(&none.base));

    // The first failing test wins: limits, then fit, then connection.
    Detail decor{};
    char cat[] = "Decor";
    decor.pchCategory = cat;
    DetailAllowed allowed{cat, 1, nullptr};
    DetailAllowed* list[] = {&allowed};
    Plot plot{};
    eaPush(&plot.ppDetailAllowed, list[0]);
    sb.base.plot = &plot;
    sb.base.plotWidth = 8;
    sb.base.plotHeight = 8;
    int code = -1;
    EXPECT_FALSE(baseCheckLegal(&sb.base, &code));
    EXPECT_EQ(code, kBaseErr_NotConnected);
    sb.base.rooms[1]->pos[0] = 96;
    EXPECT_FALSE(baseCheckLegal(&sb.base, &code));   // next to each other, but no door yet
    EXPECT_EQ(code, kBaseErr_NotConnected);
    join(&sb.base, sb.base.rooms[0], 2, 0);
    EXPECT_TRUE(baseCheckLegal(&sb.base, &code));
    EXPECT_EQ(code, kBaseErr_None);
    sb.base.plotWidth = 2;
    EXPECT_FALSE(baseCheckLegal(&sb.base, &code));
    EXPECT_EQ(code, kBaseErr_PlotTooSmall);
    addItem(sb.base.rooms[0], &decor, 8, 0, 8);
    addItem(sb.base.rooms[1], &decor, 8, 0, 8);
    EXPECT_FALSE(baseCheckLegal(&sb.base, &code));
    EXPECT_EQ(code, kBaseErr_PlotRestrictions);
    sb.base.plot = nullptr;
    eaDestroy(&plot.ppDetailAllowed);
}

TEST_F(BaseLegal, AtALimitOfTwoAnExistingItemPassesAndANewOneFails) {
    char cat[] = "Decor", other[] = "Lighting", open[] = "Furniture";
    Detail decor{}, lamp{}, desk{};
    decor.pchCategory = cat;
    lamp.pchCategory = other;
    desk.pchCategory = open;
    DetailAllowed two{cat, 2, nullptr}, unlimited{open, 0, nullptr};
    Plot plot{};
    eaPush(&plot.ppDetailAllowed, &two);
    eaPush(&plot.ppDetailAllowed, &unlimited);
    g_base.plot = &plot;
    BaseRoom* room = addRoom(&g_base, 1, 2, 2, 0, 0);
    RoomDetail* first = addItem(room, &decor, 8, 0, 8);
    first->id = 4;
    addItem(room, &decor, 40, 0, 8)->id = 5;
    RoomDetail fresh{};
    fresh.info = &decor;
    RoomDetail freshLamp{};
    freshLamp.info = &lamp;
    RoomDetail freshDesk{};
    freshDesk.info = &desk;
    const struct {
        const RoomDetail* item;
        bool ok;
    } cases[] = {{first, true}, {&fresh, false}, {&freshLamp, false}, {&freshDesk, true}};
    for (const auto& c : cases) EXPECT_EQ(plotCategoryLimitOk(c.item), c.ok) << c.item->info->pchCategory;
    EXPECT_EQ(plotCategoryLimit("Decor"), 2);
    EXPECT_EQ(plotCategoryLimit("Furniture"), kPlotNoLimit);
    EXPECT_EQ(plotCategoryLimit("Lighting"), 0);
    // The room template's limit the same way, with adding counting an existing item as new.
    RoomTemplate t{};
    eaPush(&t.ppDetailAllowed, &two);
    room->info = &t;
    EXPECT_TRUE(roomCategoryLimitOk(room, first, false));
    EXPECT_FALSE(roomCategoryLimitOk(room, first, true));
    EXPECT_FALSE(roomCategoryLimitOk(room, &fresh, false));
    EXPECT_FALSE(roomCategoryLimitOk(room, &freshLamp, false));
    room->info = nullptr;
    eaDestroy(&t.ppDetailAllowed);
    g_base.plot = nullptr;
    eaDestroy(&plot.ppDetailAllowed);
}

TEST_F(BaseLegal, RoomPlacementChangesTheScratchBase) {
    ScopedBase scratch;
    addRoom(&scratch.base, 1, 2, 2, 0, 0);
    scratch.base.plotWidth = 8;
    scratch.base.plotHeight = 8;
    const float heights[2] = {0, 48};
    const int size[2] = {2, 2}, flat[2] = {2, 0};
    const Vec3 pos = {96, 0, 0};
    EXPECT_FALSE(baseRoomPlacementOk(heights, nullptr, &scratch.base, 2, flat, 0, pos, nullptr, 0));
    EXPECT_FALSE(baseRoomPlacementOk(heights, nullptr, &scratch.base, 2, size, 0, pos, nullptr, 0));
    BaseDoor door{{-1, 0}, {0, 48}};
    BaseDoor* doors[] = {&door};
    EXPECT_TRUE(baseRoomPlacementOk(heights, nullptr, &scratch.base, 2, size, 0, pos, doors, 1));
    EXPECT_EQ(eaSize(&scratch.base.rooms), 2);
    EXPECT_EQ(eaSize(&scratch.base.rooms[0]->doors), 1);   // linked on both sides
    EXPECT_EQ(eaSize(&g_base.rooms), 0);                     // the own base is untouched
    const Vec3 far = {96, 0, 512};
    EXPECT_FALSE(baseRoomPlacementOk(heights, nullptr, &scratch.base, 3, size, 0, far, nullptr, 0));
}

TEST_F(BaseLegal, ItemsInsideTheirRoom) {
    // A 4 x 4 x 6 box item on a 2 x 2 room.
    const Vec3 min = {-2, 0, -2}, max = {2, 6, 2};
    basekit::BoxKinds kinds;
    Detail& crate = *kinds.kind("Vorik_Crate", min, max, kSurfaceFloor);
    ScopedBase sb;
    BaseRoom* room = addRoom(&sb.base, 1, 2, 2, 0, 0);
    const struct {
        float x, y, z;
        bool inside;
    } cases[] = {{8, 0, 8, true}, {1, 0, 8, false}, {62, 0, 8, true}, {63, 0, 8, false}, {8, 44, 8, false}};
    for (const auto& c : cases) {
        RoomDetail* item = addItem(room, &crate, c.x, c.y, c.z);
        EXPECT_EQ(detailInsideRoom(item, room), c.inside) << c.x << " " << c.y;
    }
    // Without extents the item counts as inside.
    Detail nothing{};
    nothing.index = 901;   // bounds are cached by index
    RoomDetail* bare = addItem(room, &nothing, 500, 0, 500);
    EXPECT_TRUE(detailInsideRoom(bare, room));
}

TEST(BaseErrorKeys, KeysAndTheBufferAnOutOfRangeCodeLeaves) {
    const char* keys[] = {"", "kBaseErr_NotConnected", "kBaseErr_PlotTooSmall", "kBaseErr_PlotRestrictions",
                          "kBaseErr_BlocksDoors", "kBaseErr_BlocksDetail"};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(baseErrorKey(i), keys[i]);
    baseErrorKey(2);
    EXPECT_STREQ(baseErrorKey(7), "kBaseErr_PlotTooSmall");
}

}  // namespace
