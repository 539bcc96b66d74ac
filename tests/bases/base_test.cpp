// The base model: ids, the room snap, rooms by position and their ring, block rotation, door
// openings, new rooms, items and their removal, the base log, the piece library, the extent of
// the extra bases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "basekit.h"
#include "bases/base.h"
#include "bases/basedefs.h"

namespace {

using basekit::addDoor;
using basekit::addItem;
using basekit::addRoom;
using basekit::ScopedBase;

// The rooms start with ids 40 and 41, so the 1 and 2 expected below can come only from the
// numbering.
TEST(BaseIds, RoomsFirstThenItemsInListOrder) {
    ScopedBase b;
    for (int r = 0; r < 2; ++r) {
        BaseRoom* room = addRoom(&b.base, 40 + r, 2, 2, float(r * 64), 0);
        for (int i = 0; i < 3; ++i) addItem(room, nullptr, float(i), 0, 0);
    }
    // Rooms are numbered before items: 1 and 2 for the rooms, 3 to 5 for the first room's items, 6
    // to 8 for the second's. lastId ends as the highest id given out.
    baseAssignIds(&b.base);
    EXPECT_EQ(b.base.rooms[0]->id, 1);
    EXPECT_EQ(b.base.rooms[1]->id, 2);
    int expected = 3;
    for (BaseRoom* room : {b.base.rooms[0], b.base.rooms[1]})
        for (int i = 0; i < 3; ++i) EXPECT_EQ(room->details[i]->id, expected++);
    EXPECT_EQ(b.base.lastId, 8);
    // The argument is the last id taken, not the first to give: from 100 the rooms get 101 and 102
    // and the items 103 to 108. Id 107 is therefore the middle item of the second room, and the
    // search also reports the room that holds it.
    baseAssignIdsFrom(&b.base, 100);
    EXPECT_EQ(b.base.rooms[0]->id, 101);
    EXPECT_EQ(b.base.lastId, 108);
    BaseRoom* found = nullptr;
    EXPECT_EQ(baseFindDetailById(&b.base, 107, &found), b.base.rooms[1]->details[1]);
    EXPECT_EQ(found, b.base.rooms[1]);
    EXPECT_EQ(baseFindRoomById(&b.base, 102), b.base.rooms[1]);
    // Before the renumbering 7 was an item's id; now nothing has it, and a room search that finds
    // nothing returns null.
    EXPECT_EQ(baseFindRoomById(&b.base, 7), nullptr);
}

// Snapping goes towards minus infinity, not towards zero: -5 becomes -32 and -33 becomes -64,
// while -32 is already on the grid and stays. Height is not snapped but set to 0, whether it was
// 3, -8 or 100.
TEST(BaseRooms, PositionsSnapDownToThirtyTwo) {
    // In each row the first three numbers are the position given and the last three the position
    // expected.
    const float cases[][6] = {
        {-5, 3, 70, -32, 0, 64}, {0, 0, 0, 0, 0, 0}, {31.9f, -8, 32, 0, 0, 32}, {-32, 100, -33, -32, 0, -64},
    };
    for (const auto& c : cases) {
        Vec3 out;
        baseSnapRoomPos(c, out);
        EXPECT_EQ(out[0], c[3]) << c[0];
        EXPECT_EQ(out[1], c[4]);
        EXPECT_EQ(out[2], c[5]) << c[2];
    }
}

// baseRoomCreateOrUpdate takes no base and works on g_base, so the test empties that shared base
// before and after and sets its block size before the first room is made.
TEST(BaseRooms, NewRoomsTakeTheBaseBlockSizeLightsAndHeights) {
    baseClear(&g_base);
    g_base.roomBlockSize = 32;
    const int size[2] = {2, 3};
    const Vec3 pos = {-5, 3, 70};
    BaseRoom* room = baseRoomCreateOrUpdate(9, size, 0, pos, nullptr, nullptr);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->blockSize, 32);
    EXPECT_EQ(room->pos[0], -32);
    EXPECT_EQ(room->pos[2], 64);
    ASSERT_EQ(eaSize(&room->blocks), 6);
    // With no heights passed, every block gets 0 and 48; the last of the 2 x 3 blocks is checked
    // to show that the filling reaches the end.
    EXPECT_EQ(room->blocks[5]->height[0], 0);
    EXPECT_EQ(room->blocks[5]->height[1], 48);
    ASSERT_EQ(eaSize(&room->lights), 3);
    EXPECT_EQ(room->lights[0]->color, 60 | 60 << 8 | 60 << 16);
    EXPECT_EQ(room->lights[2]->color, 40 | 40 << 8 | 40 << 16);
    // An empty list and a null one both have size 0, so the pointer is checked separately: a new
    // room has a doors array from the start.
    EXPECT_NE(room->doors, nullptr);
    EXPECT_EQ(eaSize(&room->doors), 0);
    const float low[2] = {4, 40};
    BaseRoom* second = baseRoomCreateOrUpdate(10, size, 0, pos, low, nullptr);
    EXPECT_EQ(second->blocks[0]->height[0], 4);
    EXPECT_EQ(second->blocks[0]->height[1], 40);
    EXPECT_EQ(eaSize(&g_base.rooms), 2);
    // A known id updates the room in place and returns the same pointer, so pointers to a room
    // outlive an update.
    EXPECT_EQ(baseRoomCreateOrUpdate(9, size, 0, pos, nullptr, nullptr), room);
    baseClear(&g_base);
}

TEST(BaseRooms, TurningARoomReordersItsBlocksAndMovesItsItems) {
    baseClear(&g_base);
    g_base.roomBlockSize = 32;
    const int size[2] = {2, 3};
    const Vec3 pos = {0, 0, 0};
    BaseRoom* room = baseRoomCreateOrUpdate(1, size, 0, pos, nullptr, nullptr);
    // Each block's floor height is set to its own index, which marks the block so that its new
    // place can be read after the turn.
    for (int i = 0; i < 6; ++i) room->blocks[i]->height[0] = float(i);   // block (x, z) = x + 2z
    RoomDetail* item = addItem(room, nullptr, 16, 2, 16);                   // centre of block (0, 0)
    const int turned[2] = {3, 2};
    // The same id with one quarter turn updates the room. The size passed is the one after the
    // turn, so 2 x 3 becomes 3 x 2 and the block index changes from x + 2z to x + 3z.
    baseRoomCreateOrUpdate(1, turned, 1, pos, nullptr, nullptr);
    ASSERT_EQ(eaSize(&room->blocks), 6);
    EXPECT_EQ(room->size[0], 3);
    EXPECT_EQ(room->size[1], 2);
    // Old block (0, 2) had index 0 + 2 * 2 = 4, which is the height that must now stand at the
    // front.
    EXPECT_EQ(room->blocks[0]->height[0], 4);   // new (0, 0) is old (0, 2)
    // Every new block against the rotation of the coordinates.
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 3; ++x) {
            int ox = x, oz = z;
            // The coordinates are changed in place, so copies go in and the loop's own x and z
            // stay usable for the new index.
            rotateBlockCoords(size, 1, &ox, &oz, true);   // the inverse takes the old size
            EXPECT_EQ(room->blocks[x + 3 * z]->height[0], float(ox + 2 * oz)) << x << "," << z;
        }
    // The item stays over the same block, a quarter turn on, at its height.
    EXPECT_NEAR(item->mat[3][1], 2, 1e-4);
    // The item's new block is found from its moved position and then turned back; landing on (0,
    // 0) shows that items and blocks were turned the same way.
    int bx = 0, bz = 0;
    roomBlockIndexAtPos(room, item->mat[3], &bx, &bz);
    int ox = bx, oz = bz;
    rotateBlockCoords(size, 1, &ox, &oz, true);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oz, 0);
    EXPECT_NEAR(std::fabs(item->mat[0][2]), 1, 1e-5);   // its x axis now runs along z
    baseClear(&g_base);
}

// A turn followed by its inverse must give back the start for 0 to 3 quarter turns. The room is
// not square, so a mix-up of width and depth would show.
TEST(BaseRooms, RotatingCoordinatesAndBack) {
    const int size[2] = {2, 3};
    for (int turns = 0; turns < 4; ++turns)
        for (int x = 0; x < 2; ++x)
            for (int z = 0; z < 3; ++z) {
                int rx = x, rz = z;
                rotateBlockCoords(size, turns, &rx, &rz, false);
                rotateBlockCoords(size, turns, &rx, &rz, true);
                EXPECT_EQ(rx, x) << turns;
                EXPECT_EQ(rz, z) << turns;
            }
}

// A room also answers for the band of blocks one wide around it, with block numbers of -1 or the
// room's size. Where two bands overlap the earlier room wins: x 70, z 10 lies beside both rooms
// and gives room 1, block (2, 0).
TEST(BaseRooms, RoomsByPositionIncludeTheirRingButNotItsCorners) {
    ScopedBase b;
    addRoom(&b.base, 1, 2, 2, 0, 0);     // x, z 0..64
    addRoom(&b.base, 2, 2, 2, 96, 0);    // its ring's corner (-1, -1) covers 64..96 x, -32..0 z
    struct Case {
        float x, z;
        int room;   // 0 none
        int bx, bz;
    };
    const Case cases[] = {
        {10, 10, 1, 0, 0},  {64, 10, 1, 1, 0},   // the far x edge is the last column
        {0, 10, 1, 0, 0},   {70, 10, 1, 2, 0},   // the ring
        {-10, 40, 1, -1, 1}, {70, -10, 0, 0, 0}, // a ring corner is no room, though room 2's ring has it
        {100, 10, 2, 0, 0}, {500, 500, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The 99s are no valid block here, so a found room whose block numbers were not written
        // fails the checks below.
        int block[2] = {99, 99};
        const Vec3 p = {c.x, 0, c.z};
        BaseRoom* room = baseRoomAtPos(&b.base, p, block);
        EXPECT_EQ(room ? room->id : 0, c.room) << c.x << "," << c.z;
        if (room && c.room) {
            EXPECT_EQ(block[0], c.bx) << c.x;
            EXPECT_EQ(block[1], c.bz) << c.z;
        }
    }
}

TEST(BaseRooms, BlocksAtPositionsAndTheirHeights) {
    ScopedBase b;
    b.base.roomBlockSize = 32;
    BaseRoom* room = addRoom(&b.base, 1, 3, 2, 0, 0);
    int x = 0, z = 0;
    const Vec3 inside = {40, 0, 33};
    // x 40 is in column 1 and z 33 in row 1, so in a room three blocks wide the index is 1 + 3 * 1
    // = 4.
    EXPECT_EQ(roomBlockIndexAtPos(room, inside, &x, &z), 4);
    const Vec3 before = {-1, 0, 5};
    EXPECT_EQ(roomBlockIndexAtPos(room, before, &x, &z), -1);
    // Outside the room the index is -1, yet the block coordinates are still written and can be
    // negative.
    EXPECT_EQ(x, -1);
    Vec3 corner;
    EXPECT_TRUE(roomBlockPos(room, 4, corner));
    EXPECT_EQ(corner[0], 32);
    EXPECT_EQ(corner[2], 32);
    EXPECT_FALSE(roomBlockPos(room, 6, corner));
    // x 32 is shared by columns 0 and 1, and z 64 is the far edge of row 1, so both tests of an
    // included edge are in one point.
    const Vec3 edge = {32, 0, 64};
    EXPECT_TRUE(roomBlockAtPoint(room, edge, &x, &z));   // edges included: the first block wins
    EXPECT_EQ(x, 0);
    EXPECT_EQ(z, 1);
    // Index 1 is block (1, 0). A closed block reads as 49 and -1, a floor above its ceiling, and
    // so does a place outside the room that has no door.
    roomBlockSetClosed(room, 1);
    float h[2];
    roomHeightsAt(1, 0, room, h);
    EXPECT_EQ(h[0], 49);
    EXPECT_EQ(h[1], -1);
    roomHeightsAt(5, 0, room, h);
    EXPECT_EQ(h[0], 49);
    addDoor(room, -1, 1, 4, 40);
    // A door with equal heights of 0 counts as no opening, so the door search fails although the
    // entry is in the list.
    addDoor(room, 3, 0, 0, 0);   // no opening
    roomHeightsAt(-1, 1, room, h);
    EXPECT_EQ(h[0], 4);
    EXPECT_EQ(h[1], 40);
    EXPECT_FALSE(roomDoorHeights(3, 0, room, h));
    EXPECT_TRUE(blockHeightsValid(8, 32));
    EXPECT_FALSE(blockHeightsValid(2, 48));
    EXPECT_FALSE(blockHeightsValid(0, 36));
}

// Doors are placed in steps of the base's 32 units while this room's blocks are 16, so two blocks
// share one door step: block 3 falls to the door at 2, block 4 starts the next step. Depth -5
// still matches the door at -1.
TEST(BaseRooms, HalfSizeRoomsFindDoorsOnTheDoorGrid) {
    ScopedBase b;
    g_base.roomBlockSize = 32;   // the held base's block size decides
    BaseRoom* room = addRoom(&b.base, 1, 4, 4, 0, 0);
    room->blockSize = 16;
    addDoor(room, 2, -1, 0, 48);
    float h[2];
    EXPECT_TRUE(roomDoorHeights(3, -5, room, h));
    EXPECT_FALSE(roomDoorHeights(4, -1, room, h));
    // g_base is shared by the tests in this program, so the block size is put back to 0.
    g_base.roomBlockSize = 0;
}

// Taking an item out marks the systems its definition touches: an energy producer sets
// baseEnergyDirty, an auxiliary item baseAuxDirty. The created count follows the items through
// removal, room reset and base clear.
TEST(BaseItems, RemovedAndResetItemsAreFreedWithTheirRequests) {
    ScopedBase b;
    BaseRoom* room = addRoom(&b.base, 1, 2, 2, 0, 0);
    Detail power{};
    power.iEnergyProduce = 3;
    Detail aux{};
    aux.eFunction = kDetailFunc_AuxSpot;
    RoomDetail* a = roomDetailCreate(&power);
    RoomDetail* c = roomDetailCreate(&aux);
    EXPECT_EQ(roomDetailCreatedCount(), 2);
    eaPush(&room->details, a);
    eaPush(&room->details, c);
    detailSetSwap("Tex_A", a, "Geo_A");
    // A second swap for the same geometry replaces the first one's texture instead of adding an
    // entry, so the list stays at one.
    detailSetSwap("Tex_B", a, "Geo_A");
    ASSERT_EQ(eaSize(&a->swaps), 1);
    EXPECT_STREQ(detailFindSwap(a, "Geo_A")->tex, "Tex_B");
    EXPECT_EQ(detailFindSwap(a, "geo_a"), nullptr);   // case counts
    baseEnergyDirty = baseControlDirty = baseAuxDirty = 0;
    roomRemoveDetail(a, room);
    EXPECT_EQ(baseEnergyDirty, 1);
    EXPECT_EQ(baseAuxDirty, 0);
    EXPECT_EQ(eaSize(&room->details), 1);
    EXPECT_EQ(roomDetailCreatedCount(), 1);
    // The swap is asked for once beforehand because C++ leaves open which of the two calls in the
    // next check runs first, and the search must already have an entry to find.
    roomGetDecorSwap(room, kPiece_Wall_32);
    EXPECT_EQ(roomGetDecorSwap(room, kPiece_Wall_32), roomFindDecorSwap(room, kPiece_Wall_32));
    addDoor(room, -1, 0, 0, 48);
    roomReset(nullptr, room);   // the item goes with its memory (the sanitizer checks)
    EXPECT_EQ(baseAuxDirty, 1);
    EXPECT_EQ(eaSize(&room->details), 0);
    EXPECT_EQ(eaSize(&room->swaps), 0);
    EXPECT_EQ(eaSize(&room->doors), 0);
    EXPECT_EQ(roomDetailCreatedCount(), 0);
    // Items still in a room when the base is cleared leave the list with it.
    eaPush(&room->details, roomDetailCreate(&power));
    EXPECT_EQ(roomDetailCreatedCount(), 1);
    baseClear(&b.base);
    EXPECT_EQ(roomDetailCreatedCount(), 0);
}

// Both desks stand at the same place, 10, 0, 10 in the room; the room starts at 64, 32, so that is
// 74, 0, 42 in the world. Room and world searches must agree, and position searches allow small
// differences such as 0.2.
TEST(BaseItems, ItemsByPositionMatrixAndCategory) {
    ScopedBase b;
    BaseRoom* room = addRoom(&b.base, 1, 2, 2, 64, 32);
    Detail desk{};
    desk.pchCategory = const_cast<char*>("Furniture");
    RoomDetail* first = addItem(room, &desk, 10, 0, 10);
    RoomDetail* second = addItem(room, &desk, 10, 0, 10);
    addItem(room, nullptr, 30, 0, 30);
    const Vec3 near = {10.2f, 0, 10.1f};
    EXPECT_EQ(roomFindDetailAtPos(room, near), second);   // the last one
    const Vec3 world = {74, 0, 42};
    EXPECT_EQ(roomFindDetailAtWorldPos(room, world), second);
    Mat4 m;
    identityMat4(m);
    m[3][0] = 74;
    m[3][2] = 42;
    EXPECT_EQ(roomFindDetailByMatrix(m, room), second);
    // The matrix search compares rotation as well as position: once the later desk is turned, the
    // unturned matrix matches the first one.
    yawMat3(second->mat, 1.0f);
    EXPECT_EQ(roomFindDetailByMatrix(m, room), first);
    // Categories are compared without regard to case, and the item without a definition is passed
    // over in the count.
    EXPECT_EQ(roomCountDetailsOfType(room, "furniture"), 2);
    EXPECT_EQ(baseCountDetailsOfType("Furniture", &b.base), 2);
    EXPECT_EQ(roomFindDetailById(room, 77), nullptr);
    desk.pchCategory = nullptr;
}

// The log holds 1024 lines and drops the oldest: after 1100 lines the first 76, numbers 0 to 75,
// are gone.
TEST(BaseLog, KeepsTheNewestLines) {
    baseClear(&g_base);
    for (int i = 0; i < 1100; ++i) baseLogf("line %d", i);
    ASSERT_EQ(eaSize(&g_base.baselog), 1024);
    EXPECT_STREQ(g_base.baselog[0], "line 76");
    EXPECT_STREQ(g_base.baselog[1023], "line 1099");
    baseClear(&g_base);
    EXPECT_EQ(g_base.baselog, nullptr);
}

TEST(BasePieces, NamesKindsAndStyles) {
    // The kind is read from the end of the piece name, after the style, and case does not matter.
    EXPECT_EQ(baseBlockPieceIndex("_base_tech01_wall_lower_4"), kPiece_Wall_Lower_4);
    EXPECT_EQ(baseBlockPieceIndex("Veraviri"), -1);
    int k = -1;
    EXPECT_TRUE(basePieceIndexForName("Ceiling", 40, &k));
    EXPECT_EQ(k, kPiece_Ceiling_40);
    EXPECT_TRUE(basePieceIndexForName("Doorway", 3, &k));   // the bare name
    EXPECT_EQ(k, kPiece_Doorway);
    // A height that a kind does not offer fails, unlike Doorway, which has no height in its name
    // and ignores the 3.
    EXPECT_FALSE(basePieceIndexForName("Wall", 12, &k));

    // The library is global, so it is emptied first; names are then added and
    // basePieceLibraryFinish is called before the lists are read.
    basePieceLibraryClear();
    // tech01 has every kind; rust lacks the high trim; a trim without "str_con" is not filed.
    for (const std::string& style : {std::string("tech01"), std::string("rust")})
        for (int kind = 0; kind < kPieceKindCount; ++kind) {
            if (style == "rust" && kind == kPiece_TrimHi) continue;
            const bool trim = kind == kPiece_TrimLow || kind == kPiece_TrimHi;
            basePieceLibraryAdd(("_base_" + style + "_" + (trim ? "str_con_" : "") + kBasePieceNames[kind]).c_str());
        }
    basePieceLibraryAdd("_base_tech01_TrimHi_plain");
    basePieceLibraryFinish();
    // A style is listed when it has a piece of every kind, so rust is left out here though its
    // floors can still be found by kind below. The lists end with a null entry.
    const char* const* styles = basePieceStyles();
    ASSERT_NE(styles, nullptr);
    EXPECT_STREQ(styles[0], "tech01");
    EXPECT_EQ(styles[1], nullptr);
    const char* const* trims = basePieceNamesOfKind(kPiece_TrimHi);
    ASSERT_NE(trims, nullptr);
    EXPECT_STREQ(trims[0], "_base_tech01_str_con_TrimHi");
    EXPECT_EQ(trims[1], nullptr);
    const char* const* floors = basePieceNamesOfKind(kPiece_Floor_0);
    EXPECT_STREQ(floors[0], "_base_rust_Floor_0");   // sorted
    EXPECT_STREQ(floors[1], "_base_tech01_Floor_0");
    basePieceLibraryClear();
    // After clearing, the style list is an empty list with its null end, not a null pointer.
    EXPECT_EQ(basePieceStyles()[0], nullptr);
}

// Cells are world positions divided by the block size of 32. The least values are included and the
// greatest are one past the last cell: the door gives minX 1, and the room at cell 140 gives maxX
// 141.
TEST(BaseExtraBases, TheExtentAndGridCoverOpenBlocksAndDoors) {
    auto* one = static_cast<Base*>(std::calloc(1, sizeof(Base)));
    auto* two = static_cast<Base*>(std::calloc(1, sizeof(Base)));
    one->roomBlockSize = two->roomBlockSize = 32;
    BaseRoom* a = addRoom(one, 1, 2, 2, 64, 0);   // cells (2..3, 0..1)
    roomBlockSetClosed(a, 3);                     // (3, 1) closed
    addDoor(a, -1, 0, 0, 48);                      // (1, 0)
    addRoom(two, 1, 1, 1, 32 * 140, 0);            // cell (140, 0): past the 128-cell grid
    eaPush(&g_extraBases, one);
    eaPush(&g_extraBases, two);
    baseExtraExtentUpdate();
    EXPECT_EQ(g_extraExtent.minX, 1);
    EXPECT_EQ(g_extraExtent.maxX, 141);
    EXPECT_EQ(g_extraExtent.minZ, 0);
    EXPECT_EQ(g_extraExtent.maxZ, 2);
    // The grid starts at the extent's least corner, here (1, 0), hence x - 1 and a plain z. A cell
    // holds the base's place in the list counted from 1, and 0 where nothing is open.
    auto cell = [](int x, int z) { return int(g_extraExtent.grid[kExtraGridSize * (x - 1) + z]); };
    EXPECT_EQ(cell(1, 0), 1);
    EXPECT_EQ(cell(2, 1), 1);
    EXPECT_EQ(cell(3, 1), 0);
    EXPECT_EQ(cell(3, 0), 1);
    int second = 0;
    // The second base would write 2, but its cell is 140 - 1 = 139 columns in, beyond the grid's
    // 128. The extent still covers it.
    for (uint8_t v : g_extraExtent.grid) second += v == 2;
    EXPECT_EQ(second, 0);   // its cell lies past the grid and is skipped
    // The test does not free the two bases itself; the destroy call takes them down with the list
    // and leaves the list pointer null.
    baseExtraBasesDestroy();
    EXPECT_EQ(g_extraBases, nullptr);
}

}  // namespace
