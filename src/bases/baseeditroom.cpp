// The base editor's rule engine for the four block-grid drags: new and moved rooms, doorways,
// block heights and the plot. Each frame snaps the drag to the grid, decides whether the result
// would be legal, queues its preview and explains a refusal; a drop sends the request. Rooms are
// tried on the local base, which is put back from the image received with it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <utility>

#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseedit.h"
#include "bases/baseextents.h"
#include "bases/baseimage.h"
#include "bases/baselegal.h"
#include "core/earray.h"
#include "entity/entity.h"
#include "textparser/structops.h"

namespace {

// Goes with each message fail() sets, so the refusals raised here all rank alike.
constexpr int kMessagePriority = 3;
// Open floor heights a block can be dragged through, lowest first. Stepping past the last one
// closes the block instead.
constexpr float kFloorTable[3] = {0, 4, 8};
// Open ceiling heights, lowest first. Here it is the step below index 0 that closes the block.
constexpr float kCeilingTable[3] = {32, 40, 48};
// Floor and ceiling of a standard doorway. The legality checks and the requests share this pair,
// so what was tried is what gets sent.
constexpr float kDoorHeights[2] = {kBaseDoorFloor, kBaseDoorCeiling};

// Keyed by the snapped corner as a pair: the decimal x and z run together collide (1, 23 and
// 12, 3 are both "123").
struct RoomCache {
    // Legal or not for each corner tried. It holds the same keys as order, so both must be changed
    // together.
    std::map<std::pair<int, int>, bool> results;
    // Corners in the order they were first stored, which tells baseRoomCacheStore which one to
    // drop when the cache is full.
    std::deque<std::pair<int, int>> order;
};
// Function-local: the editor's state is reset (cache emptied) by a static initialiser elsewhere.
RoomCache& roomCache() {
    static RoomCache cache;
    return cache;
}
// Counts the trials that got as far as decoding the image. Cache hits and refusals for a missing
// image don't count.
int g_trials = 0;

BaseEditState& st() { return baseEditState(); }

// Falls back to kBaseSnap while the base has no block size, which keeps the divisions by it below
// away from zero.
int blockSize() { return g_base.roomBlockSize > 0 ? g_base.roomBlockSize : kBaseSnap; }

void fail(const char* key) { baseEditSetMessage(kMessagePriority, key); }

// Picks the block halfway along the stretch lo to hi, counted from origin. With blocks of 32,
// origin 0 and a stretch from 32 to 128, k is 1 and l is 4, giving 1 + 3 / 2 = 2, the middle of
// blocks 1, 2 and 3. A stretch of two blocks gives the upper one.
int middle(float lo, float hi, float origin, float b) {
    const int k = baseTruncToInt((lo - origin) / b);
    const int l = baseTruncToInt((hi - origin) / b);
    return k - (k - l) / 2;
}

bool hasCandidate(int side, int roomId) {
    const BaseEditState& s = st();
    for (int i = 0; i < s.candidateCount; ++i)
        if (s.candidates[i].side == side && s.candidates[i].roomId == roomId) return true;
    return false;
}

// Asks whether opening block x, z to these heights would run into an item. The limit passed must
// not be 0: with 0, roomHeightChangeBlockers returns a raw count that still includes pillars.
bool cutsItems(const BaseRoom* room, int x, int z, const float heights[2]) {
    RoomDetail* found[kBaseBlockerMax];
    return roomHeightChangeBlockers(x, z, room, heights, found, kBaseBlockerMax) > 0;
}

// The door record of a candidate in the new room's grid.
BaseDoor doorFor(const BaseDoorCandidate& c, const Vec3 corner) {
    BaseDoor d{};
    const BaseRoom* other = baseFindRoomById(&g_base, c.roomId);
    const float b = float(blockSize());
    if (other) {
        // Goes from the other room's grid to the world and back into the new room's grid. With
        // blocks of 32, a neighbour at 128, its block -1 and a corner at 0, this is (-32 + 128 -
        // 0) / 32 = 3, the block just past a room three blocks wide.
        d.pos[0] = baseTruncToInt((b * float(c.x) + other->pos[0] - corner[0]) / b);
        d.pos[1] = baseTruncToInt((b * float(c.z) + other->pos[2] - corner[2]) / b);
    }
    d.height[0] = kBaseDoorFloor;
    d.height[1] = kBaseDoorCeiling;
    return d;
}

// An odd number of quarter turns swaps the sides and an even number leaves them. out must be a
// separate array, because the first write would otherwise destroy the value the second one needs.
void rotatedSize(const int size[2], int rotation, int out[2]) {
    out[0] = (rotation & 1) ? size[1] : size[0];
    out[1] = (rotation & 1) ? size[0] : size[1];
}

// Finds the point under the mouse on the plane at height 0. On false the callers give up the frame
// before queueing anything.
bool groundAt(int x, int y, Vec3 out) {
    if (!baseEditGroundPoint(x, y, 0, out)) return false;
    out[1] = 0;
    return true;
}

void queueBox(int slot, const Vec3 mn, const Vec3 mx, int indicator) {
    Mat4 m;
    Vec3 size;
    baseBoxPlacement(mn, mx, m, size);
    baseEditQueuePreview(slot, m, size, indicator);
}

void queueDoorways(const Vec3 corner, bool roomValid) {
    const BaseEditState& s = st();
    const float b = float(blockSize());
    // Slot 0 belongs to the room's box, so doorway i goes to slot i + 1 and the loop stops when
    // the slots run out.
    for (int i = 0; i < s.candidateCount && i + 1 < kBasePreviewSlots; ++i) {
        const BaseDoorCandidate& c = s.candidates[i];
        const BaseRoom* other = baseFindRoomById(&g_base, c.roomId);
        if (!other) continue;
        Mat4 m;
        identityMat4(m);
        // The half block moves the marker from the block's corner to its middle.
        m[3][0] = other->pos[0] + (float(c.x) + 0.5f) * b - 0.001f;
        m[3][1] = other->pos[1];
        m[3][2] = other->pos[2] + (float(c.z) + 0.5f) * b - 0.001f;
        const Vec3 none = {0, 0, 0};
        // A free doorway still shows as invalid while the room itself is refused.
        baseEditQueuePreview(i + 1, m, none, !c.blocked && roomValid ? kIndicatorValid : kIndicatorInvalid);
    }
    (void)corner;
}

// The full legality of a room at a corner, tried on a copy of the base decoded from the image it
// was received with: the held base, its groups and the editor's pointers into it stay as they are.
bool fullRoomTest(const int size[2], const Vec3 corner, const BaseRoom* moving) {
    BaseEditState& s = st();
    bool cached = false;
    // The key is the corner alone, so an answer fits just the room and base it was worked out for.
    // That is why both drag starts empty the cache.
    if (baseRoomCacheFind(corner, &cached)) {
        // The refusal has to be explained on each frame, not just on the one that ran the trial.
        if (!cached) fail("BadRoomConnection");
        return cached;
    }
    // Without the image there is nothing to put the base back from: the trial would leave it
    // changed, so the spot is refused and the base left alone.
    if (!g_base.image || g_base.imageLength <= 0) {
        fail("BadRoomConnection");
        return false;
    }
    ++g_trials;
    auto* trial = static_cast<Base*>(std::calloc(1, sizeof(Base)));
    StructInitFields(0, trial, ParseBase);
    if (!baseFromBinary(trial, g_base.imageLength, g_base.image)) {
        // A failed decode may have filled some fields, so they are released before the struct. The
        // result is not cached, so the next frame on this corner tries again.
        baseClear(trial);
        std::free(trial);
        fail("BadRoomConnection");
        return false;
    }
    // Carries the id counter over, so that the id given to a new room below is the next one in the
    // trial as well.
    trial->lastId = g_base.lastId;
    BaseDoor doors[16];
    BaseDoor* list[16];
    for (int i = 0; i < s.candidateCount; ++i) {
        doors[i] = doorFor(s.candidates[i], corner);
        list[i] = &doors[i];
    }
    // A moved room keeps its id, while a new one takes the id after the last one used.
    const int id = moving ? moving->id : g_base.lastId + 1;
    const RoomTemplate* info = moving ? moving->info : s.roomTemplate;
    // A new room passes rotation 0 because its turn is already folded into size. The candidates
    // must come from baseRoomPlacementCheck for this same corner.
    const bool ok = baseRoomPlacementOk(kDoorHeights, info, trial, id, size, moving ? s.rotation : 0, corner, list,
                                        s.candidateCount);
    // baseClear releases what the fields hold and free then releases the struct. The other order
    // would read freed memory.
    baseClear(trial);
    std::free(trial);
    if (!ok) fail("BadRoomConnection");
    // Refusals are stored as well as successes, so resting the mouse on a bad spot does not decode
    // the image again on each frame.
    baseRoomCacheStore(corner, ok);
    return ok;
}

// The snapped corner of the room being dragged, and its rotated size.
bool roomSpot(int mouseX, int mouseY, const int baseSize[2], Vec3 corner, int size[2]) {
    Vec3 hit;
    if (!groundAt(mouseX, mouseY, hit)) return false;
    // The turn comes before the snap, because the snap depends on whether each side has an odd or
    // even number of blocks.
    rotatedSize(baseSize, st().rotation, size);
    Vec3 centre;
    baseRoomSnapCentre(hit, size, blockSize(), centre);
    const float b = float(blockSize());
    // Going back half the size from the snapped centre lands on a grid line. Three blocks of 32
    // centred on 48 start at 48 - 48 = 0.
    corner[0] = centre[0] - float(size[0]) * b * 0.5f;
    corner[1] = 0;
    corner[2] = centre[2] - float(size[1]) * b * 0.5f;
    return true;
}

// The common frame of new and moved rooms.
bool roomFrame(int mouseX, int mouseY, const int baseSize[2], BaseRoom* moving) {
    BaseEditState& s = st();
    int size[2];
    Vec3 corner;
    // Cleared before anything can fail, so a frame whose mouse ray misses the ground does not keep
    // the previous frame's approval.
    s.roomValid = false;
    if (!roomSpot(mouseX, mouseY, baseSize, corner, size)) return false;
    copyVec3(s.roomCorner, corner);
    const float b = float(blockSize());
    const Vec3 centre = {corner[0] + float(size[0]) * b * 0.5f, 0, corner[2] + float(size[1]) * b * 0.5f};
    int index = -1;
    if (moving) {
        // The moved room is taken out of the list for the check, so its old place does not count
        // as a neighbour.
        index = eaFind(&g_base.rooms, moving);
        if (index >= 0) eaRemove(&g_base.rooms, index);
    }
    // Has to run before the trial and the doorway previews, since both read the candidates it
    // gathers.
    bool ok = baseRoomPlacementCheck(centre, size, moving);
    // Goes back at the same index on success and failure alike, leaving the room order unchanged.
    // An index of -1 means it was not in the list, so nothing was removed.
    if (moving && index >= 0) eaInsert(&g_base.rooms, moving, index);
    // The costly trial is run just for spots that pass the plain geometry check.
    if (ok) {
        // The trial may replace the base: the moving room is found again by id afterwards.
        ok = fullRoomTest(size, corner, moving ? baseFindRoomById(&g_base, s.movingRoomId) : nullptr);
    }
    s.roomValid = ok;
    const Vec3 mx = {corner[0] + float(size[0]) * b, 48, corner[2] + float(size[1]) * b};
    queueBox(0, corner, mx, ok ? kIndicatorValid : kIndicatorInvalid);
    queueDoorways(corner, ok);
    return ok;
}

// Fills both arrays from the candidates and the corner of the last frame. The list points into
// doors, so the caller must keep both alive until the request has been sent.
void sendDoorRecords(BaseDoor* doors, BaseDoor** list) {
    const BaseEditState& s = st();
    for (int i = 0; i < s.candidateCount; ++i) {
        doors[i] = doorFor(s.candidates[i], s.roomCorner);
        list[i] = &doors[i];
    }
}

}  // namespace

// ---- Shared ----

void baseClearAllDrags() {
    BaseEditState& s = st();
    for (int& d : s.drag) d = kDragIdle;
    s.selectionTimerStart = -1e9;
    // The state owns the dragged item. Its fields are released before the item itself, and the
    // null pointer makes a second call harmless.
    if (s.dragItem) {
        StructClearFields(ParseRoomDetail, s.dragItem);
        std::free(s.dragItem);
        s.dragItem = nullptr;
    }
    // Setting the counts to zero empties the arrays. The old entries stay in place and are
    // overwritten later.
    s.blockerCount = s.collisionCount = 0;
    s.candidateCount = s.removeCount = 0;
    s.haveLastMouse = s.lifted = false;
}

void baseRoomCacheClear() {
    roomCache().results.clear();
    roomCache().order.clear();
}
int baseRoomCacheSize() { return int(roomCache().results.size()); }

// Returns whether the corner was tried and writes the verdict to result. On a miss result is left
// alone. The key must be built exactly as in baseRoomCacheStore.
bool baseRoomCacheFind(const Vec3 corner, bool* result) {
    const auto it = roomCache().results.find({baseTruncToInt(corner[0]), baseTruncToInt(corner[2])});
    if (it == roomCache().results.end()) return false;
    *result = it->second;
    return true;
}

void baseRoomCacheStore(const Vec3 corner, bool result) {
    const std::pair<int, int> key{baseTruncToInt(corner[0]), baseTruncToInt(corner[2])};
    // A corner that is already known keeps its place in the queue and just gets the new verdict.
    // Queueing it twice would make order longer than results.
    if (roomCache().results.count(key) == 0) {
        // Full: the oldest spot goes.
        if (roomCache().order.size() >= size_t(kBaseRoomCacheSize)) {
            // The map entry goes first because its key is read from the front of the queue, which
            // the next line removes.
            roomCache().results.erase(roomCache().order.front());
            roomCache().order.pop_front();
        }
        roomCache().order.push_back(key);
    }
    roomCache().results[key] = result;
}
int baseRoomTrialCount() { return g_trials; }

// A side with an odd number of blocks is centred on a block and an even one on a grid line, so the
// edges always meet the grid. With blocks of 32 and a hit at 40, three blocks centre on 1.5 * 32 =
// 48 and cover 0 to 96, while two centre on 32 and cover 0 to 64.
void baseRoomSnapCentre(const Vec3 hit, const int size[2], int block, Vec3 centre) {
    const float b = float(block);
    centre[0] = (std::floor(hit[0] / b) + 0.5f * float(size[0] % 2)) * b;
    centre[1] = 0;
    centre[2] = (std::floor(hit[2] / b) + 0.5f * float(size[1] % 2)) * b;
}

// Demands a gap of exactly one block to the rooms it joins, as doorways sit in that gap. Edges are
// compared for equality, so centre must already be snapped. The candidates are left in the state
// even when the spot is refused.
bool baseRoomPlacementCheck(const Vec3 centre, const int size[2], const BaseRoom* moving) {
    BaseEditState& s = st();
    s.candidateCount = 0;
    const float b = float(blockSize());
    const float x0 = centre[0] - float(size[0]) * b * 0.5f, x1 = centre[0] + float(size[0]) * b * 0.5f;
    const float z0 = centre[2] - float(size[1]) * b * 0.5f, z1 = centre[2] + float(size[1]) * b * 0.5f;
    // A base without a plot has no outer limit. Touching the plot's edge is allowed.
    if (g_base.plot) {
        const float px0 = g_base.plotPos[0], px1 = px0 + float(g_base.plotWidth) * b;
        const float pz0 = g_base.plotPos[2], pz1 = pz0 + float(g_base.plotHeight) * b;
        if (x0 < px0 || x1 > px1 || z0 < pz0 || z1 > pz1) {
            fail("RoomOutsidePlot");
            return false;
        }
    }
    for (int r = 0; r < eaSize(&g_base.rooms); ++r) {
        const BaseRoom* room = g_base.rooms[r];
        // Skips the moved room by pointer too, which covers a caller that has left it in the list.
        if (room == moving) continue;
        const float rx0 = room->pos[0], rx1 = rx0 + float(room->size[0]) * b;
        const float rz0 = room->pos[2], rz1 = rz0 + float(room->size[1]) * b;
        BaseDoorCandidate c{};
        c.roomId = room->id;
        // The rooms face each other along z, one block apart, and share at least one block's width
        // along x. With blocks of 32, a room starting at z 128 matches a new one ending at 96.
        if (x1 >= rx0 + b && rx1 - b >= x0 && (rz0 - b == z1 || rz1 + b == z0)) {
            c.x = middle(std::max(rx0, x0), std::min(x1, rx1), rx0, b);
            const bool beyond = rz0 - b == z1;
            // The doorway lies just outside the neighbour, so in the neighbour's own grid its
            // index is -1 or the size, not a block inside.
            c.z = beyond ? -1 : room->size[1];
            c.side = beyond ? 0 : 3;
        } else if (z1 >= rz0 + b && rz1 - b >= z0 && (rx0 - b == x1 || rx1 + b == x0)) {
            c.z = middle(std::max(rz0, z0), std::min(z1, rz1), rz0, b);
            const bool beyond = rx0 - b == x1;
            c.x = beyond ? -1 : room->size[0];
            c.side = beyond ? 2 : 1;
        } else {
            // The neighbour's box is grown by one block on each side and anything inside it is too
            // close, including rooms that touch. A gap of exactly one block that offers no shared
            // width, as at a corner, passes without giving a doorway.
            if (x0 < rx1 + b && z0 < rz1 + b && x1 > rx0 - b && z1 > rz0 - b) {
                fail("NewRoomCoincident");
                return false;
            }
            continue;
        }
        if (hasCandidate(c.side, c.roomId) || s.candidateCount >= int(std::size(s.candidates))) continue;
        // An item in the neighbour that is in the way blocks this doorway but does not refuse the
        // room, since another connection may do.
        c.blocked = cutsItems(room, c.x, c.z, kDoorHeights);
        if (!c.blocked && moving) {
            // The door as the moving room sees it, back in its own (unturned) grid.
            const Vec3 corner = {x0, 0, z0};
            // doorFor gives the block in the grid of the room as turned, while its items are
            // stored unturned. rotateBlockCoords takes it back, so it needs the turned size.
            const BaseDoor d = doorFor(c, corner);
            int x = d.pos[0], z = d.pos[1];
            int turned[2];
            rotatedSize(moving->size, s.rotation, turned);
            rotateBlockCoords(turned, s.rotation, &x, &z, true);
            if (cutsItems(moving, x, z, kDoorHeights)) c.blocked = true;
            // The doorway is one step outside the room, so it is held to the nearest block inside:
            // with three blocks, -1 becomes 0 and 3 becomes 2. If that block is closed, its
            // ceiling no higher than its floor, the doorway would lead into a solid wall.
            const int cx = std::clamp(x, 0, moving->size[0] - 1), cz = std::clamp(z, 0, moving->size[1] - 1);
            if (const BaseBlock* blk = roomGetBlock(moving, cx, cz); blk && blk->height[1] <= blk->height[0])
                c.blocked = true;
        }
        s.candidates[s.candidateCount++] = c;
    }
    // One free doorway is enough. A room with no neighbours at all falls through to the refusal
    // too.
    for (int i = 0; i < s.candidateCount; ++i)
        if (!s.candidates[i].blocked) return true;
    fail("CantFindDoors");
    return false;
}

// ---- New and moved rooms ----

void baseRoomDragStart(int width, int length, const RoomTemplate* info) {
    // Must come first, because it sets each drag to idle, including the one started below.
    baseClearAllDrags();
    BaseEditState& s = st();
    s.drag[kBaseDragRoom] = kDragFree;
    s.roomSize[0] = width;
    s.roomSize[1] = length;
    // Only the pointer is kept, so the template has to outlive the drag.
    s.roomTemplate = info;
    s.rotation = 0;
    // Verdicts from an earlier drag belong to another size or another state of the base.
    baseRoomCacheClear();
}

void baseRoomMoveDragStart(BaseRoom* room) {
    if (!room) return;
    baseClearAllDrags();
    BaseEditState& s = st();
    s.drag[kBaseDragRoomMove] = kDragFree;
    // The id is kept, not the pointer, and the room is looked up again on each frame, so a room
    // that has disappeared is noticed.
    s.movingRoomId = room->id;
    s.roomSize[0] = room->size[0];
    s.roomSize[1] = room->size[1];
    s.roomTemplate = room->info;
    // Turns are counted from the way the room stands now, which matches the size copied above.
    s.rotation = 0;
    baseRoomCacheClear();
}

bool baseRoomDragUpdate(int mouseX, int mouseY) { return roomFrame(mouseX, mouseY, st().roomSize, nullptr); }

bool baseRoomMoveDragUpdate(int mouseX, int mouseY) {
    BaseRoom* room = baseFindRoomById(&g_base, st().movingRoomId);
    if (!room) {
        // The room no longer exists, so the drag ends here instead of continuing with nothing to
        // move.
        st().drag[kBaseDragRoomMove] = kDragIdle;
        return false;
    }
    return roomFrame(mouseX, mouseY, room->size, room);
}

void baseRoomDrop() {
    BaseEditState& s = st();
    int size[2];
    // The request carries the turned size and no rotation, and the corner is the one the last
    // frame stored.
    rotatedSize(s.roomSize, s.rotation, size);
    BaseDoor doors[16];
    BaseDoor* list[16];
    sendDoorRecords(doors, list);
    baseMakeRoomCommand(0, size, s.roomCorner, kDoorHeights, s.roomTemplate ? s.roomTemplate->pchName : nullptr,
                        s.candidateCount, list);
    s.drag[kBaseDragRoom] = kDragIdle;
}

void baseRoomMoveDrop() {
    BaseEditState& s = st();
    const BaseRoom* room = baseFindRoomById(&g_base, s.movingRoomId);
    BaseDoor doors[16];
    BaseDoor* list[16];
    sendDoorRecords(doors, list);
    // Unlike a new room, a moved one sends its turn as a separate value. If the room has gone,
    // nothing is sent but the drag still ends.
    if (room) baseSendRoomMove(room, s.rotation, s.roomCorner, s.candidateCount, list);
    s.drag[kBaseDragRoomMove] = kDragIdle;
}

// ---- Doors ----

void baseDoorDragStart() {
    baseClearAllDrags();
    st().drag[kBaseDragDoor] = kDragFree;
}

namespace {

// A doorway fills the one-block gap between two rooms, so the spot needs a room touching it on
// both ends of one axis. The call also leaves the doorway's room and block in the state, plus the
// neighbouring doorways that would have to go.
bool doorCheck(const Vec3 spot) {
    BaseEditState& s = st();
    const float b = float(blockSize());
    const float x0 = spot[0] - b * 0.5f, x1 = spot[0] + b * 0.5f, z0 = spot[2] - b * 0.5f, z1 = spot[2] + b * 0.5f;
    bool zPlus = false, zMinus = false, xPlus = false, xMinus = false;
    BaseRoom* doorRoom = nullptr;
    s.removeCount = 0;
    for (int r = 0; r < eaSize(&g_base.rooms); ++r) {
        BaseRoom* room = g_base.rooms[r];
        const float rx0 = room->pos[0], rx1 = rx0 + float(room->size[0]) * b;
        const float rz0 = room->pos[2], rz1 = rz0 + float(room->size[1]) * b;
        // A room edge lies on the spot's edge and the room spans the spot's whole width.
        if ((rz0 == z1 || rz1 == z0) && x1 >= rx0 + b && rx1 - b >= x0) {
            doorRoom = room;
            // The block is written together with doorRoom, so when several rooms touch the spot
            // both describe the last one found.
            s.doorBlock[0] = middle(std::max(rx0, x0), std::min(x1, rx1), rx0, b);
            const bool beyond = rz0 == z1;
            s.doorBlock[1] = beyond ? -1 : room->size[1];
            (beyond ? zPlus : zMinus) = true;
        } else if ((rx0 == x1 || rx1 == x0) && z1 >= rz0 + b && rz1 - b >= z0) {
            doorRoom = room;
            s.doorBlock[1] = middle(std::max(rz0, z0), std::min(z1, rz1), rz0, b);
            const bool beyond = rx0 == x1;
            s.doorBlock[0] = beyond ? -1 : room->size[0];
            (beyond ? xPlus : xMinus) = true;
        } else if (x0 < rx1 && x1 > rx0 && z0 < rz1 && z1 > rz0) {
            fail("DoorInRoom");
            return false;
        }
    }
    s.doorRoomId = doorRoom ? doorRoom->id : 0;
    // Rooms on two adjoining sides, such as zPlus with xPlus, are not enough: the doorway has to
    // run straight through.
    if (!doorRoom || !((zPlus && zMinus) || (xPlus && xMinus))) {
        fail("DoorNotConnected");
        return false;
    }
    // Doorways one block beside the spot along either axis go when this one is set; a doorway on
    // the spot itself ends the search.
    bool occupied = false;
    for (int r = 0; r < eaSize(&g_base.rooms) && !occupied; ++r) {
        const BaseRoom* room = g_base.rooms[r];
        for (int d = 0; d < eaSize(&room->doors); ++d) {
            const BaseDoor* door = room->doors[d];
            // A record whose ceiling is 0 counts as no doorway.
            if (door->height[1] == 0) continue;
            // Compared by world position, since each room numbers blocks from its own corner.
            const float cx = room->pos[0] + (float(door->pos[0]) + 0.5f) * b;
            const float cz = room->pos[2] + (float(door->pos[1]) + 0.5f) * b;
            if (cx == spot[0] && cz == spot[2]) {
                occupied = true;
                break;
            }
            const bool beside = (std::fabs(cx - spot[0]) == b && cz == spot[2]) ||
                                (std::fabs(cz - spot[2]) == b && cx == spot[0]);
            if (!beside) continue;
            bool seen = false;
            // Two rooms may each hold a record of the same doorway. Comparing the centres keeps it
            // from being listed twice.
            for (int k = 0; k < s.removeCount; ++k) {
                const BaseRoom* other = baseFindRoomById(&g_base, s.removeRoomIds[k]);
                if (other && other->pos[0] + (float(s.removeBlocks[k][0]) + 0.5f) * b == cx &&
                    other->pos[2] + (float(s.removeBlocks[k][1]) + 0.5f) * b == cz)
                    seen = true;
            }
            if (seen || s.removeCount >= int(std::size(s.removeRoomIds))) continue;
            s.removeRoomIds[s.removeCount] = room->id;
            s.removeBlocks[s.removeCount][0] = door->pos[0];
            s.removeBlocks[s.removeCount][1] = door->pos[1];
            ++s.removeCount;
        }
    }
    if (occupied && s.removeCount == 0) {
        fail("DoorInRoom");
        return false;
    }
    int other[2];
    // Called for its verdict. What it writes to other is not used here.
    if (!doorLinkable(&g_base, s.doorBlock, doorRoom, kDoorHeights, other)) {
        fail("DoorBlocked");
        return false;
    }
    return true;
}

}  // namespace

bool baseDoorDragUpdate(int mouseX, int mouseY) {
    BaseEditState& s = st();
    Vec3 hit;
    if (!groundAt(mouseX, mouseY, hit)) return false;
    const float b = float(blockSize());
    // Floor also picks the right block on the negative side: with blocks of 32 and a hit at -10,
    // the block is -1 and its centre -16. Truncation would have chosen block 0.
    s.doorSpot[0] = (std::floor(hit[0] / b) + 0.5f) * b;
    s.doorSpot[1] = 0;
    s.doorSpot[2] = (std::floor(hit[2] / b) + 0.5f) * b;
    // Runs before the previews because it rebuilds the removal list that the loop below draws.
    const bool ok = doorCheck(s.doorSpot);
    Mat4 m;
    identityMat4(m);
    copyVec3(m[3], s.doorSpot);
    const Vec3 none = {0, 0, 0};
    baseEditQueuePreview(0, m, none, ok ? kIndicatorValid : kIndicatorInvalid);
    for (int k = 0; k < s.removeCount && k + 1 < kBasePreviewSlots; ++k) {
        const BaseRoom* room = baseFindRoomById(&g_base, s.removeRoomIds[k]);
        if (!room) continue;
        identityMat4(m);
        m[3][0] = room->pos[0] + (float(s.removeBlocks[k][0]) + 0.5f) * b;
        m[3][2] = room->pos[2] + (float(s.removeBlocks[k][1]) + 0.5f) * b;
        // Doorways that would be removed are shown as invalid whether or not the new one is legal.
        baseEditQueuePreview(k + 1, m, none, kIndicatorInvalid);
    }
    return ok;
}

void baseDoorDrop() {
    BaseEditState& s = st();
    const BaseRoom* room = baseFindRoomById(&g_base, s.doorRoomId);
    // The new doorway is requested before its neighbours are removed. Rooms are looked up by id,
    // and one that has gone is passed over.
    if (room) baseSendDoorwaySet(kDoorHeights, room, s.doorBlock);
    for (int k = 0; k < s.removeCount; ++k)
        if (const BaseRoom* other = baseFindRoomById(&g_base, s.removeRoomIds[k]))
            baseSendDoorwayRemove(other, s.removeBlocks[k]);
    s.drag[kBaseDragDoor] = kDragIdle;
}

// ---- Block heights ----

void baseBlockHeightDragStart(int surface, int mouseY) {
    baseClearAllDrags();
    BaseEditState& s = st();
    s.drag[kBaseDragBlockHeight] = kDragFree;
    s.heightSurface = surface ? 1 : 0;
    s.heightStartY = mouseY;
    // Without a current room the block is treated as a plain one and h keeps its defaults.
    const BaseRoom* room = baseEditCurrentRoom();
    float h[2] = {0, 48};
    s.heightIsDoor = room && roomDoorHeights(s.block[0], s.block[1], room, h);
    if (room) roomHeightsAt(s.block[0], s.block[1], room, h);
    // Starts at the present height, so a drop before any movement finds no change and sends
    // nothing.
    s.heightValue = h[s.heightSurface];
}

bool baseBlockHeightDragUpdate(int mouseX, int mouseY) {
    (void)mouseX;
    BaseEditState& s = st();
    s.blockerCount = 0;
    BaseRoom* room = baseEditCurrentRoom();
    if (!room) return false;
    float current[2];
    roomHeightsAt(s.block[0], s.block[1], room, current);
    const bool door = s.heightIsDoor;
    const float* table = s.heightSurface ? kCeilingTable : kFloorTable;
    const float v = current[s.heightSurface];
    int index;
    if (v == table[0]) index = 0;
    else if (v == table[1]) index = 1;
    else if (v == table[2]) index = 2;
    else index = s.heightSurface ? -1 : 3;   // a closed block: below the ceilings, above the floors
    // Screen y grows downwards, so moving the mouse up raises the index. The division drops
    // fractions, so less than a full step in either direction changes nothing.
    index += (s.heightStartY - mouseY) / kBaseHeightStepPixels;
    bool closed = false;
    float value;
    // Below the lowest height a dragged ceiling closes the block, while a floor stays at its
    // lowest. A doorway is held at the end of its table, because it does not close through this
    // path.
    if (index < 0) {
        closed = !door && s.heightSurface == 1;
        value = closed ? kBaseClosedCeiling : table[0];
    } else if (index > 2) {
        closed = !door && s.heightSurface == 0;
        value = closed ? kBaseClosedFloor : table[2];
    } else {
        value = table[index];
    }
    s.heightValue = value;
    // Just the dragged surface changes, so the other one cannot add blockers of its own.
    float wanted[2] = {current[0], current[1]};
    wanted[s.heightSurface] = value;
    RoomDetail* found[kBaseBlockerMax];
    const int n = roomHeightChangeBlockers(s.block[0], s.block[1], room, wanted, found, kBaseBlockerMax);
    const bool ok = n == 0;
    // A blocked doorway shows the invalid preview but gives no message and lists no blockers.
    if (!ok && !door) {
        fail("SurfaceBlocked");
        for (int i = 0; i < n && i < kBaseBlockerMax; ++i) s.blockers[s.blockerCount++] = found[i]->id;
    }
    Mat4 m;
    baseBlockSurfaceMatrix(room, s.block, s.heightSurface, m);
    // A closed height lies outside the room's open range, so the preview is drawn on the opposite
    // surface: a closing ceiling at the floor's height and a closing floor at the ceiling's.
    m[3][1] = room->pos[1] + (closed ? (s.heightSurface ? current[0] : current[1]) : value);
    const Vec3 none = {0, 0, 0};
    const int indicator = closed ? (ok ? kIndicatorClosedValid : kIndicatorClosedInvalid)
                                 : (ok ? kIndicatorValid : kIndicatorInvalid);
    baseEditQueuePreview(0, m, none, indicator);
    return ok;
}

void baseBlockHeightDrop() {
    BaseEditState& s = st();
    s.drag[kBaseDragBlockHeight] = kDragIdle;
    BaseRoom* room = baseEditCurrentRoom();
    if (!room) return;
    float current[2];
    roomHeightsAt(s.block[0], s.block[1], room, current);
    // Back at the original height, so there is no request to send.
    if (current[s.heightSurface] == s.heightValue) return;
    float wanted[2] = {current[0], current[1]};
    wanted[s.heightSurface] = s.heightValue;
    if (s.heightIsDoor) {
        // A doorway with no opening left is sent as 0, 0, and doorCheck passes over records with a
        // ceiling of 0.
        if (wanted[1] <= wanted[0]) wanted[0] = wanted[1] = 0;
        baseSendDoorwaySet(wanted, room, s.block);
        return;
    }
    baseSetBlockHeights(room, s.block, wanted[0], wanted[1]);
}

// ---- Plot ----

void basePlotDragStart(const Plot* plot) {
    baseClearAllDrags();
    BaseEditState& s = st();
    s.drag[kBaseDragPlot] = kDragFree;
    // Just a pointer, so the plot definition must stay alive for as long as the drag does.
    s.plot = plot;
    s.rotation = 0;
}

bool basePlotDragUpdate(int mouseX, int mouseY) {
    BaseEditState& s = st();
    if (!s.plot) return false;
    Vec3 hit;
    if (!groundAt(mouseX, mouseY, hit)) return false;
    const float b = float(blockSize());
    // An odd number of quarter turns swaps width and length.
    const int w = (s.rotation & 1) ? s.plot->iLength : s.plot->iWidth;
    const int l = (s.rotation & 1) ? s.plot->iWidth : s.plot->iLength;
    Vec3 at = {std::floor(hit[0] / b) * b, 0, std::floor(hit[2] / b) * b};
    const Vec3 mx = {at[0] + float(w) * b, 9, at[2] + float(l) * b};
    bool ok = true;
    Vec3 centre;
    copyVec3(centre, at);
    // The fit is tested first, so a plot failing both tests is explained as too small.
    if (!baseFitsPlot(&g_base, w, l, centre, false)) {
        fail("PlotTooSmall");
        ok = false;
    } else if (!basePlotLimitsOk(&g_base, s.plot)) {
        fail("PlotRestrictions");
        ok = false;
    }
    queueBox(0, at, mx, ok ? kIndicatorValid : kIndicatorInvalid);
    // The position changes on legal frames alone, so over an illegal spot the state still holds
    // the last legal one.
    if (ok) {
        s.plotPos[0] = at[0] - float(w) * b * 0.5f;
        s.plotPos[1] = 0;
        s.plotPos[2] = at[2] - float(l) * b * 0.5f;
    }
    return ok;
}

void basePlotDrop() {
    baseSendPlot();
    st().drag[kBaseDragPlot] = kDragIdle;
}
