// Base legality: connectivity through doors (on working copies where a change is tried), plot
// fit and clamp, category limits, items inside their room.
#include "bases/baselegal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <vector>

#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseextents.h"
#include "core/earray.h"

namespace {

// Judges a base layout by block arithmetic: a door is matched to the room beyond it from positions
// and sizes, and a walk over those matches tells whether the rooms form one piece. Trial removals
// and changes edit a WorkingCopy of g_base and then walk it; the placement check edits the base it
// is given, lending it to g_base for one call. baseCheckLegal joins connectivity, plot size and
// plot limits into one code, and that code indexes this table, so its order must follow BaseErr.
// Walks leave their marks in the rooms' visited fields, which baseAllRoomsConnected clears first.
constexpr const char* kErrorKeys[] = {"",
                                      "kBaseErr_NotConnected",
                                      "kBaseErr_PlotTooSmall",
                                      "kBaseErr_PlotRestrictions",
                                      "kBaseErr_BlocksDoors",
                                      "kBaseErr_BlocksDetail"};
char g_errorKey[64];

// Floors before converting, so positions below zero fall in the right block: -8 with blocks of 16
// gives -1, where plain truncation would give 0. A divisor of zero or less counts as 1.
int floorDiv(float v, int d) { return baseTruncToInt(std::floor(v / float(d > 0 ? d : 1))); }

// A copy of a base's room list: each room record copied (its blocks, items and the rest shared),
// its door list its own, so doors can change without touching the real rooms.
struct WorkingCopy {
    Base base{};
    std::vector<BaseRoom*> rooms;
    explicit WorkingCopy(const Base* from) {
        base = *from;
        // The struct copy still points at the real room list; without this reset the pushes in add
        // would land in it.
        base.rooms = nullptr;
        for (int i = 0; i < eaSize(&from->rooms); ++i) add(from->rooms[i]);
    }
    // Appends a copy of the room with door records of its own. The copy belongs to this object, so
    // callers must not free it.
    BaseRoom* add(const BaseRoom* from) {
        auto* room = static_cast<BaseRoom*>(std::malloc(sizeof(BaseRoom)));
        *room = *from;
        // Cleared before the pushes below, which would otherwise grow the source room's door list.
        room->doors = nullptr;
        for (int d = 0; d < eaSize(&from->doors); ++d) {
            auto* door = static_cast<BaseDoor*>(std::malloc(sizeof(BaseDoor)));
            *door = *from->doors[d];
            eaPush(&room->doors, door);
        }
        eaPush(&base.rooms, room);
        // Ownership is kept apart from base.rooms: a trial may take a room out of that list, and
        // the destructor still frees it once.
        rooms.push_back(room);
        return room;
    }
    ~WorkingCopy() {
        for (BaseRoom* room : rooms) {
            for (int d = 0; d < eaSize(&room->doors); ++d) std::free(room->doors[d]);
            eaDestroy(&room->doors);
            std::free(room);
        }
        eaDestroy(&base.rooms);
    }
};

// Frees the records as well as the list, so a caller that still needs the doors must copy them by
// value first.
void freeDoors(BaseRoom* room) {
    for (int d = 0; d < eaSize(&room->doors); ++d) std::free(room->doors[d]);
    eaDestroy(&room->doors);
}

// Depth first from the room, on a stack of its own: a received base may hold many rooms.
void walk(BaseRoom* first, Base* base) {
    std::vector<BaseRoom*> stack{first};
    // Rooms are marked when stacked, not when taken off, so a room reached through two doors is
    // stacked only once.
    first->visited = 1;
    while (!stack.empty()) {
        BaseRoom* room = stack.back();
        stack.pop_back();
        for (int d = eaSize(&room->doors) - 1; d >= 0; --d) {
            int other[2];
            // The neighbour is computed from the layout each time, not stored. Only the doors of
            // the room in hand are followed, so a door held by the far room alone does not lead
            // there.
            BaseRoom* next = roomNeighbourAcrossDoor(room, base, room->doors[d]->pos, other);
            if (next && !next->visited) {
                next->visited = 1;
                stack.push_back(next);
            }
        }
    }
}

// The limit an entry of a template or plot sets for a category: false without an entry.
bool limitFor(DetailAllowed* const* list, const char* category, int* limit) {
    // Searched from the end, so of two entries for one category the later decides. Without a match
    // the caller's limit is left as it was.
    for (int i = eaSize(&list) - 1; i >= 0; --i) {
        const DetailAllowed* a = list[i];
        const char* name = a->pCat ? a->pCat->pchName : a->pchCategory;
        if (name && category && std::strcmp(name, category) == 0) {
            *limit = a->iLimit;
            return true;
        }
    }
    return false;
}

// A new item is not in the count yet and needs a free place; an existing one is already counted.
// With limit 3 and 3 present, a new item fails and an existing one passes.
bool countWithin(int count, int limit, bool asNew) { return asNew ? count < limit : count <= limit; }

}  // namespace

const char* baseErrorKey(int code) {
    if (code >= 0 && code <= kBaseErr_BlocksDetail)
        std::snprintf(g_errorKey, sizeof g_errorKey, "%s", kErrorKeys[code]);
    return g_errorKey;
}

bool baseCheckLegal(Base* base, int* code) {
    int c = kBaseErr_None;
    Vec3 centre = {0, 0, 0};
    // The first failure in this order is the one reported. A base without rooms passes the size
    // test and then fails as not connected.
    if (!basePlotLimitsOk(base, base->plot)) c = kBaseErr_PlotRestrictions;
    else if (!baseFitsPlot(base, base->plotWidth, base->plotHeight, centre, false)) c = kBaseErr_PlotTooSmall;
    else if (!baseAllRoomsConnected(base)) c = kBaseErr_NotConnected;
    if (code) *code = c;
    return c == kBaseErr_None;
}

// Compares the box around all rooms with the plot's size, not its position. With blocks of 16 and
// a plot 4 wide (64), rooms spanning x 0 to 80 fail. The centre is changed only when clamp is set
// and the rooms fit.
bool baseFitsPlot(const Base* base, int plotWidth, int plotHeight, Vec3 plotCentre, bool clamp) {
    const int n = eaSize(&base->rooms);
    if (!n) return true;
    const float s = float(base->roomBlockSize);
    float minX = base->rooms[0]->pos[0], maxX = minX, minZ = base->rooms[0]->pos[2], maxZ = minZ;
    for (int i = 0; i < n; ++i) {
        const BaseRoom* r = base->rooms[i];
        minX = std::min(minX, r->pos[0]);
        minZ = std::min(minZ, r->pos[2]);
        maxX = std::max({maxX, r->pos[0], r->pos[0] + float(r->size[0]) * s});
        maxZ = std::max({maxZ, r->pos[2], r->pos[2] + float(r->size[1]) * s});
        if (maxX - minX > float(plotWidth) * s || maxZ - minZ > float(plotHeight) * s) return false;
    }
    if (clamp && plotCentre) {
        const float hx = float(plotWidth) * s * 0.5f, hz = float(plotHeight) * s * 0.5f;
        // Moves the centre just enough for the plot to cover the box. For rooms from 0 to 48 and a
        // plot 64 wide, the centre may lie from 16 to 32, so 40 becomes 32. The fit test above
        // keeps that range from being empty.
        plotCentre[0] = std::min(std::max(plotCentre[0], maxX - hx), minX + hx);
        plotCentre[2] = std::min(std::max(plotCentre[2], maxZ - hz), minZ + hz);
    }
    return true;
}

bool basePlotLimitsOk(const Base* base, const Plot* plot) {
    if (!plot) return true;
    for (int i = 0; i < eaSize(&plot->ppDetailAllowed); ++i) {
        const DetailAllowed* a = plot->ppDetailAllowed[i];
        // A limit of 0 means unlimited here, so such an entry is skipped.
        if (a->iLimit && baseCountDetailsOfType(a->pchCategory, base) > a->iLimit) return false;
    }
    return true;
}

// Finds the room on the far side of a door. A door's block lies just outside its room, at -1 or at
// the size on one axis, and the two rooms stand exactly one block apart with the door in the gap.
// Null for a block not on the border or with no room beyond; otherDoor is then left unwritten.
BaseRoom* roomNeighbourAcrossDoor(const BaseRoom* room, const Base* base, const int door[2], int otherDoor[2]) {
    // The axis the door crosses (0 x, 1 z) and whether it lies before the room on it.
    int axis, before;
    if (door[0] == -1) axis = 0, before = 1;
    else if (door[0] == room->size[0]) axis = 0, before = 0;
    else if (door[1] == -1) axis = 1, before = 1;
    else if (door[1] == room->size[1]) axis = 1, before = 0;
    else return nullptr;
    // In 64 bits: positions and sizes come from received images.
    const int64_t abs[2] = {int64_t(floorDiv(room->pos[0], room->blockSize)) + door[0],
                            int64_t(floorDiv(room->pos[2], room->blockSize)) + door[1]};
    const int other = 1 - axis;
    for (int i = 0; i < eaSize(&base->rooms); ++i) {
        BaseRoom* r = base->rooms[i];
        const int64_t origin[2] = {floorDiv(r->pos[0], r->blockSize), floorDiv(r->pos[2], r->blockSize)};
        // A room starting at block 4 with a door at -1 has its door in block 3, so the neighbour
        // must start at 0 with size 3, for example. On the far side, size 3 puts the door in block
        // 7 and the neighbour must start at 8.
        const bool meets = before ? origin[axis] + r->size[axis] == abs[axis] : origin[axis] == abs[axis] + 1;
        const int64_t along = abs[other] - origin[other];
        if (!meets || along < 0 || along >= r->size[other]) continue;
        if (otherDoor) {
            // The same gap block in the neighbour's coordinates: just past its end when it lies
            // before, -1 when it lies after.
            otherDoor[axis] = before ? r->size[axis] : -1;
            otherDoor[other] = int(along);
        }
        return r;
    }
    return nullptr;
}

BaseRoom* doorLinkable(const Base* base, const int door[2], const BaseRoom* room, const float heights[2],
                       int otherDoor[2]) {
    int other[2];
    BaseRoom* next = roomNeighbourAcrossDoor(room, base, door, other);
    if (!next) return nullptr;
    // The opening must suit both rooms: a blocker reported on either side refuses the link.
    if (roomHeightChangeBlockers(door[0], door[1], room, heights, nullptr, 0) ||
        roomHeightChangeBlockers(other[0], other[1], next, heights, nullptr, 0))
        return nullptr;
    if (otherDoor) {
        otherDoor[0] = other[0];
        otherDoor[1] = other[1];
    }
    return next;
}

BaseDoor* roomFindDoor(BaseRoom* room, const int door[2], bool create) {
    for (int i = 0; i < eaSize(&room->doors); ++i)
        if (room->doors[i]->pos[0] == door[0] && room->doors[i]->pos[1] == door[1]) return room->doors[i];
    if (!create) return nullptr;
    // Zeroed, so the heights stay 0 until baseLinkDoor fills them; from the C heap because doors
    // are released with std::free.
    auto* d = static_cast<BaseDoor*>(std::calloc(1, sizeof(BaseDoor)));
    d->pos[0] = door[0];
    d->pos[1] = door[1];
    eaPush(&room->doors, d);
    room->modTime++;
    return d;
}

BaseRoom* baseLinkDoor(const int door[2], Base* base, BaseRoom* room, const float heights[2], bool create) {
    int other[2];
    BaseRoom* next = doorLinkable(base, door, room, heights, other);
    if (!next) return nullptr;
    BaseDoor* a = roomFindDoor(room, door, create);
    BaseDoor* b = roomFindDoor(next, other, create);
    // Without create either side may have no record and is skipped. The room returned therefore
    // says the link is possible, not that both records exist.
    for (BaseDoor* d : {a, b})
        if (d) {
            d->height[0] = heights[0];
            d->height[1] = heights[1];
        }
    return next;
}

void baseRelinkDoors(Base* base, bool create) {
    for (int r = 0; r < eaSize(&base->rooms); ++r) {
        BaseRoom* room = base->rooms[r];
        // Backwards, because a door that can no longer be linked is removed from the list during
        // the loop.
        for (int d = eaSize(&room->doors) - 1; d >= 0; --d) {
            BaseDoor* door = room->doors[d];
            // Linking writes these heights to both sides, so where two sides disagree, the room
            // that comes first in the list decides.
            const float heights[2] = {door->height[0], door->height[1]};
            const int at[2] = {door->pos[0], door->pos[1]};
            if (baseLinkDoor(at, base, room, heights, create)) continue;
            eaFindAndRemove(&room->doors, door);
            std::free(door);
            room->modTime++;
        }
    }
}

bool baseAllRoomsConnected(Base* base) {
    const int n = eaSize(&base->rooms);
    // A base with no rooms counts as not connected, so removing the last room is refused too.
    if (!n) return false;
    for (int i = 0; i < n; ++i) base->rooms[i]->visited = 0;
    walk(base->rooms[0], base);
    for (int i = 0; i < n; ++i)
        if (!base->rooms[i]->visited) return false;
    return true;
}

bool baseDoorRemovalOk(const int door[2], int roomId) {
    WorkingCopy copy(&g_base);
    if (BaseRoom* room = baseFindRoomById(&copy.base, roomId)) {
        // Repeats until no record is left at that block, in case the list holds duplicates. An
        // unknown room id removes nothing, and the base is judged as it stands.
        while (BaseDoor* d = roomFindDoor(room, door, false)) {
            eaFindAndRemove(&room->doors, d);
            std::free(d);
        }
    }
    baseRelinkDoors(&copy.base, false);
    return baseAllRoomsConnected(&copy.base);
}

bool baseRoomRemovalOk(int roomId) {
    WorkingCopy copy(&g_base);
    // No relinking is needed: doors that led to this room no longer find a neighbour in the walk.
    if (BaseRoom* room = baseFindRoomById(&copy.base, roomId)) eaFindAndRemove(&copy.base.rooms, room);
    return baseAllRoomsConnected(&copy.base);
}

bool baseRoomChangeOk(const BaseRoom* changedRoom) {
    if (!changedRoom) return false;
    WorkingCopy copy(&g_base);
    BaseRoom* changed = copy.add(changedRoom);
    // add appended the copy; it is taken out again so it can replace the old room in its own slot,
    // or be appended if the id is new.
    eaFindAndRemove(&copy.base.rooms, changed);
    if (BaseRoom* old = baseFindRoomById(&copy.base, changedRoom->id)) {
        const int at = eaFind(&copy.base.rooms, old);
        copy.base.rooms[at] = changed;
    } else {
        eaPush(&copy.base.rooms, changed);
    }
    // The changed room's doors are linked afresh from its own list.
    std::vector<BaseDoor> wanted;
    // Copied by value, since freeDoors releases the records. The relink then drops other rooms'
    // doors that no longer meet anything, before the wanted doors are made on both sides.
    for (int d = 0; d < eaSize(&changed->doors); ++d) wanted.push_back(*changed->doors[d]);
    freeDoors(changed);
    baseRelinkDoors(&copy.base, false);
    for (const BaseDoor& d : wanted) baseLinkDoor(d.pos, &copy.base, changed, d.height, true);
    return baseAllRoomsConnected(&copy.base);
}

bool baseRoomPlacementOk(const float heights[2], const RoomTemplate* info, Base* base, int roomId, const int size[2],
                         int turns, const Vec3 pos, BaseDoor* const* doors, int doorCount) {
    if (size[0] == 0 || size[1] == 0) return false;
    // The room helpers act on the own base: the scratch copy stands in for it meanwhile.
    Base saved = g_base;
    // Until the restore below, whatever reads g_base sees the scratch base. The result must be
    // copied back first, as the call may have changed the room list pointer.
    g_base = *base;
    BaseRoom* room = baseRoomCreateOrUpdate(roomId, size, turns, pos, heights, info);
    *base = g_base;
    g_base = saved;
    if (!room) return false;
    room->modTime++;
    // The room's doors are rebuilt from the caller's list alone; a door with no linkable neighbour
    // is skipped, and connectivity then decides.
    freeDoors(room);
    baseRelinkDoors(base, false);
    for (int i = 0; i < doorCount; ++i)
        if (doors && doors[i]) baseLinkDoor(doors[i]->pos, base, room, doors[i]->height, true);
    Vec3 centre = {0, 0, 0};
    return baseAllRoomsConnected(base) && baseFitsPlot(base, base->plotWidth, base->plotHeight, centre, false);
}

bool roomCategoryLimitOk(const BaseRoom* room, const RoomDetail* item, bool adding) {
    if (!room || !room->info || !item || !item->info) return false;
    int limit = 0;
    // A category the template does not list is refused, while a listed limit of 0 allows any
    // number.
    if (!limitFor(room->info->ppDetailAllowed, item->info->pchCategory, &limit)) return false;
    if (limit == 0) return true;
    // An item with an id can still be new to this room; adding says so, because the room's count
    // does not include it yet.
    return countWithin(roomCountDetailsOfType(room, item->info->pchCategory), limit, !item->id || adding);
}

int plotCategoryLimit(const char* category) {
    int limit = 0;
    if (!g_base.plot || !limitFor(g_base.plot->ppDetailAllowed, category, &limit)) return 0;
    // 0 is returned for a category that is not allowed, so an unlimited entry needs a different
    // value.
    return limit == 0 ? kPlotNoLimit : limit;
}

bool plotCategoryLimitOk(const RoomDetail* item) {
    if (!item || !item->info || !g_base.plot) return false;
    int limit = 0;
    if (!limitFor(g_base.plot->ppDetailAllowed, item->info->pchCategory, &limit)) return false;
    if (limit == 0) return true;
    return countWithin(baseCountDetailsOfType(item->info->pchCategory, &g_base), limit, !item->id);
}

bool detailInsideRoom(RoomDetail* item, const BaseRoom* room) {
    Vec3 min, max;
    // An item whose extents cannot be had is accepted, not refused.
    if (!item || !room || !detailGetExtents(item, item->info, min, max)) return true;
    const float w = float(room->size[0] * room->blockSize), h = float(room->size[1] * room->blockSize);
    if (min[0] < 0 || min[2] < 0 || max[0] > w || max[2] > h || min[1] < 0 || max[1] > 48) return false;
    const float bs = float(room->blockSize > 0 ? room->blockSize : 1);
    const float x = item->mat[3][0], z = item->mat[3][2];
    int bx = floorDiv(x, room->blockSize), bz = floorDiv(z, room->blockSize);
    // An item exactly on the far edge belongs to the last block: x 48 in a room of 3 blocks of 16
    // gives block 3, stepped back to 2.
    if (bx == room->size[0] && x - float(bx) * bs < 0.0001f) --bx;
    if (bz == room->size[1] && z - float(bz) * bs < 0.0001f) --bz;
    return roomGetBlock(room, bx, bz) != nullptr;
}
