// The geometry base rules need of placed items: an item's box in room coordinates from its
// definition's model bounds, rotation and mounting surface; which items a box touches or
// intersects; which items a block height change would cut; whether a box sits on the room's
// floors, ceilings or walls; and each room's one-unit cell grid that decides whether players can
// still walk from the doors to every door and to every item that must stay reachable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system/mathutil.h"

struct BaseRoom;
struct Base;
struct Detail;
struct GroupDef;
struct RoomDetail;

struct DetailBox {
    Vec3 min, max;
};

// A definition's model bounds: the main box, the second box (models of defs drawn only while
// editing bases), and the trigger-volume boxes.
struct DetailBounds {
    DetailBox main;
    DetailBox fine;
    bool hasFine;
    std::vector<DetailBox> volumes;
    // How far from an item's position its main box can reach across the floor under any turn,
    // with the snapping of the position and the box to whole feet (pillars to 16 ft).
    float reach;
};

// The cached bounds of a definition's group (loaded on demand); none when it has no group or the
// group has no geometry.
const DetailBounds* detailGetBounds(const Detail* def);
void detailBoundsClear();
bool groupGetExtents(GroupDef* def, DetailBounds* out);
bool detailGetExtents(RoomDetail* item, const Detail* def, Vec3 min, Vec3 max);
bool detailGetExtentsFine(const Detail* def, RoomDetail* item, Vec3 min, Vec3 max);
void flattenWall(Vec3 min, Vec3 max);
bool blockRangeFromCoords(int range[2], const int limits[2], int blockSize, const Vec3 point, bool shrink, bool clamp);
bool roomBoxOverBlocks(const BaseRoom* room, const Vec3 min, const Vec3 max);
bool roomBoxOnSurface(const BaseRoom* room, const Vec3 min, const Vec3 max, int surface);
int roomDetailsIntersecting(const Vec3 min, const BaseRoom* room, const Vec3 max, RoomDetail** out, int limit);
int roomDetailsTouching(const BaseRoom* room, const Vec3 min, const Vec3 max, RoomDetail** out, int limit);
int roomVolumeHits(const BaseRoom* room, int skippedId, const Vec3 min, const Vec3 max, int* id);
int detailTouchingItems(RoomDetail* item, const BaseRoom* room, RoomDetail** out, int limit);
int roomHeightChangeBlockers(int x, int z, const BaseRoom* room, const float newHeights[2], RoomDetail** out,
                             int limit);

// ---- Reachability ----

// Cell flags (byte 3).
inline constexpr uint8_t kCellReached = 0x01;
inline constexpr uint8_t kCellBlocked = 0x02;
inline constexpr uint8_t kCellNoStart = 0x04;
inline constexpr uint8_t kCellSquare = 0x08;      // the 8 x 8 cells from here (+x, +z) pass
inline constexpr uint8_t kCellExpandedZ = 0x10;
inline constexpr uint8_t kCellRun = 0x20;         // the 8 cells from here towards +x pass
inline constexpr int kFloodSpanMax = 10000;
inline constexpr int kPlacementCacheSize = 65536;
inline constexpr int64_t kReachGridMaxCells = 2048 * 2048;

struct ReachCell {
    int8_t floor;
    int8_t ceiling;
    int8_t blockFloor;
    uint8_t flags;
};
static_assert(sizeof(ReachCell) == 4, "a cell is four bytes");

struct ReachGrid {
    int width = 0, height = 0;
    std::vector<ReachCell> cells;   // row-major by z; reused and only grown
    ReachCell* at(int x, int z) { return x >= 0 && z >= 0 && x < width && z < height ? &cells[size_t(x + z * width)] : nullptr; }
};

// The working grid the queries below read.
ReachGrid& reachGrid();
void gridFromBlocks(ReachGrid* grid, const BaseRoom* room);
void gridStampItems(ReachGrid* grid, const BaseRoom* room, RoomDetail* const* items, int count, int skippedId);
void gridSetClearance(ReachGrid* grid, int x0, int z0, int x1, int z1, bool full);
void gridExpandReached(int z1, int x0, int z0, int x1);
void gridFloodFill(int x, int z);
bool doorReachable(const BaseRoom* room, int door);
bool roomDoorsReachable(const BaseRoom* room);
bool detailReachable(RoomDetail* item);
bool roomItemsReachable(RoomDetail* item, const BaseRoom* room);
void baseComputeReachability(Base* base);
// 1 when the item can stand there without cutting a door or an item off; else 0 with the error
// 7 (doors cut off) or 8 (an item cut off).
int detailPlacementReachable(const BaseRoom* room, RoomDetail* item, int* error);
std::string gridDumpText(const ReachGrid& grid);
void gridDump(const ReachGrid& grid);

struct PlacementCacheStats {
    uint64_t calls;
    uint64_t recomputed;
};
PlacementCacheStats placementCacheStats();
void placementCacheClear();
