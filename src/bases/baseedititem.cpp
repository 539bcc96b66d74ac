// Placed items dragged with the mouse: each frame decides where the item would go, in which room,
// whether that spot is legal and what to tell the player when it is not; the nearest legal spot
// is searched when it is not; the drop sends the item to the server.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseedit.h"
#include "bases/baseextents.h"
#include "bases/baselegal.h"
#include "core/earray.h"
#include "textparser/structops.h"
#include "world/group.h"

namespace {

// Priorities passed with the messages: the reason a spot was refused goes out at 2, the final
// outcome of a limit check or a failed search at 3.
constexpr int kErrorPriority = 2;
constexpr int kSearchPriority = 3;
// Height per pixel of mouse travel, so moving the mouse 20 pixels lifts the item by 1 unit.
constexpr float kLiftPerPixel = 0.05f;
// Radians per pixel: 10 pixels turn the item by 0.5, a little under 29 degrees.
constexpr float kTurnPerPixel = 0.05f;
// Heights tried for a floor item when the mouse ray hits no room surface. The caller passes a
// count of 3, so both tables must keep three entries.
constexpr float kFloorHeights[3] = {0, 4, 8};
constexpr float kUpperHeights[3] = {32, 40, 48};

// Indexed by the fit code, so the order is tied to the numbers fitCode returns: 1, 3, 6 and 7
// directly, others through detailPlacementReachable.
constexpr const char* kDetailErrors[] = {
    nullptr,
    "kDetErr_NoExtents",
    "kDetErr_BadPillarFit",
    "kDetErr_UsedBlock",
    "kDetErr_NoSteps",
    "kDetErr_NoStack",
    "kDetErr_Intersection",
    "kDetErr_BlocksDoors",
    "kDetErr_BlocksDetail",
};

// A candidate spot of the nearest-spot search, relative to the room corner.
struct PositionDist {
    Vec3 pos;
    // Squared distance to the wanted position; sorting needs only the order, so no root is taken.
    float distSq;
};

BaseEditState& st() { return baseEditState(); }

// Brings an angle into the range above -pi up to and including pi. A wall yaw of pi/2 plus half a
// turn is 3pi/2, which comes back as -pi/2.
float wrapPi(float a) {
    while (a > float(M_PI)) a -= float(2 * M_PI);
    while (a <= float(-M_PI)) a += float(2 * M_PI);
    return a;
}

// The fit of an item at its (room-relative) matrix: 0, or its error code.
int fitCode(RoomDetail* item, BaseRoom* room) {
    Vec3 mn, mx;
    // The tests run in a fixed order and the first failure decides the code, so an item that is
    // both outside the room and overlapping another reports 3, not 6.
    if (!detailGetExtents(item, item->info, mn, mx)) return 1;
    if (!detailInsideRoom(item, room)) return 3;
    // One slot more than the blocker limit, since the item's own placed original can be among the
    // hits.
    RoomDetail* hits[kBaseBlockerMax + 1];
    const int n = roomDetailsIntersecting(mn, room, mx, hits, kBaseBlockerMax + 1);
    // The item tested is usually a copy, so its placed original has another address and is
    // recognised by id. New items share id 0, which proves nothing, so for them every hit but the
    // item itself counts.
    for (int i = 0; i < n; ++i)
        if (hits[i] != item && (!item->id || hits[i]->id != item->id)) return 6;
    int error = 0;
    // A refusal that leaves no code of its own is reported as 7.
    if (!detailPlacementReachable(room, item, &error)) return error ? error : 7;
    return 0;
}

// Tests on a copy, so the search can try many positions without moving the caller's item.
bool fitsAt(RoomDetail* item, BaseRoom* room, const Vec3 pos) {
    RoomDetail probe = *item;
    copyVec3(probe.mat[3], pos);
    return fitCode(&probe, room) == 0;
}

// Records the ids of the items overlapped at the refused spot, leaving out the item's own
// original. The item's matrix must already be relative to the room.
void storeCollisions(RoomDetail* item, BaseRoom* room) {
    BaseEditState& s = st();
    s.collisionCount = 0;
    Vec3 mn, mx;
    if (!detailGetExtents(item, item->info, mn, mx)) return;
    RoomDetail* hits[kBaseBlockerMax];
    const int n = roomDetailsIntersecting(mn, room, mx, hits, kBaseBlockerMax);
    for (int i = 0; i < n && s.collisionCount < kBaseBlockerMax; ++i)
        if (hits[i]->id != item->id || !item->id) s.collisions[s.collisionCount++] = hits[i]->id;
}

// The drag item placed at a world matrix, relative to a room.
void relativeTo(const BaseRoom* room, const Mat4 world, RoomDetail* out) {
    std::memcpy(out->mat, world, sizeof(Mat4));
    subVec3(out->mat[3], room->pos, out->mat[3]);
}

// Combines the dragged orientation with a found position, turning that position from room-relative
// back to base space. It is the inverse of the subtraction in relativeTo.
void setValidAt(const BaseRoom* room, const Vec3 relative) {
    BaseEditState& s = st();
    std::memcpy(s.validMat, s.dragMat, sizeof(Mat4));
    addVec3(relative, room->pos, s.validMat[3]);
    s.itemValid = true;
}

// The spot test of a lifted or turned item: valid, else "ItemCantFindSpot".
bool testInPlace(BaseRoom* room) {
    // No nearby spot is searched here, so a lift or turn never makes the item jump sideways. On
    // failure validMat keeps what an earlier step left in it.
    BaseEditState& s = st();
    RoomDetail probe = *s.dragItem;
    relativeTo(room, s.dragMat, &probe);
    int code = 0;
    if (baseItemSpotCheck(&probe, room, &code) == 0) {
        std::memcpy(s.validMat, s.dragMat, sizeof(Mat4));
        s.itemValid = true;
        return true;
    }
    baseEditSetMessage(kSearchPriority, kItemCantFindSpot);
    return false;
}

}  // namespace

// Code 0 and codes outside the table give null, meaning there is no message key.
const char* baseDetailErrorKey(int code) { return code >= 1 && code <= 8 ? kDetailErrors[code] : nullptr; }

// Returns 0 when the spot is legal, 1 for the room's category limit, 2 for the plot's and 3 for a
// bad fit. Only 3 fills code; the limits leave it at 0. The item's matrix must be relative to the
// room.
int baseItemSpotCheck(RoomDetail* item, BaseRoom* room, int* code) {
    *code = 0;
    if (!roomCategoryLimitOk(room, item, true)) return 1;
    if (g_base.plot && !plotCategoryLimitOk(item)) return 2;
    *code = fitCode(item, room);
    return *code ? 3 : 0;
}

// Picks up a placed item, or a new one with id 0, as a private copy. The room's own item stays
// where it is during the drag, and only the drop sends anything.
void baseItemDragStart(RoomDetail* item, BaseRoom* room) {
    if (!item || !room) return;
    baseClearAllDrags();
    baseEditSelect(room, item->id ? item : nullptr);
    BaseEditState& s = st();
    // Without a known geometry group the item is selected but no drag begins.
    if (!item->info || !item->info->pchGroupName || !groupDefFind(item->info->pchGroupName)) return;
    s.dragItem = static_cast<RoomDetail*>(std::calloc(1, sizeof(RoomDetail)));
    StructCopy(s.dragItem, ParseRoomDetail, item, sizeof(RoomDetail));
    // The definition is shared with the original, while the entity pointers are cleared so that
    // the copy does not refer to the placed item's entities.
    s.dragItem->info = item->info;
    s.dragItem->e = s.dragItem->e2 = nullptr;
    // A new item has no place yet, so it starts unrotated at the room's corner.
    if (!item->id) identityMat4(s.dragItem->mat);
    std::memcpy(s.dragMat, s.dragItem->mat, sizeof(Mat4));
    // dragMat and validMat hold base-space positions, while an item's own matrix is relative to
    // its room.
    addVec3(s.dragMat[3], room->pos, s.dragMat[3]);
    std::memcpy(s.validMat, s.dragMat, sizeof(Mat4));
    // The target room follows the mouse during the drag; itemRoomId is not changed by the drag
    // update.
    s.targetRoomId = room->id;
    s.itemRoomId = room->id;
    s.drag[kBaseDragItem] = kDragFree;
    s.haveLastMouse = s.lifted = false;
    s.itemValid = false;
    Vec3 grab;
    // Runs one update at the press position, so the drag has a tested spot before the mouse moves
    // again.
    baseItemDragUpdate(grab, s.pressAt[0], s.pressAt[1]);
}

// Returns true when validMat holds a legal spot for this frame. Holding lift or turn changes the
// item in place; otherwise it follows the mouse ray, with a search for a nearby spot when the
// pointed one does not fit.
bool baseItemDragUpdate(Vec3 grab, int mouseX, int mouseY) {
    BaseEditState& s = st();
    copyVec3(grab, s.grab);
    s.itemValid = false;
    s.collisionCount = 0;
    if (!s.dragItem || !s.dragItem->info) {
        s.drag[kBaseDragItem] = kDragIdle;
        return false;
    }
    BaseRoom* room = baseFindRoomById(&g_base, s.targetRoomId);
    const int surface = detailSurface(s.dragItem->info);
    // A lift or turn moves by the mouse from its own previous frame: nothing on its first.
    const int mode = s.liftHeld ? 1 : s.turnHeld ? 2 : 0;
    // Changing between lift, turn and plain dragging also breaks continuity, so travel made under
    // one key is not applied under another.
    const bool continued = s.haveLastMouse && mode == s.dragMode;
    s.dragMode = mode;
    // Previous minus current: moving from x 100 to 110 gives -10, a turn of -0.5 radians. For the
    // same reason a falling y raises the item.
    const int dx = continued ? s.lastMouse[0] - mouseX : 0;
    const int dy = continued ? s.lastMouse[1] - mouseY : 0;
    s.lastMouse[0] = mouseX;
    s.lastMouse[1] = mouseY;
    s.haveLastMouse = true;

    // Wall items skip both the lift and the turn, since their height and facing come from the wall
    // hit below.
    if (s.liftHeld && room && surface != kSurfaceWall) {
        s.dragMat[3][1] += float(dy) * kLiftPerPixel;
        // From now on plain dragging keeps this height instead of taking that of the surface under
        // the mouse.
        s.lifted = true;
        return testInPlace(room);
    }
    if (s.turnHeld && room && surface != kSurfaceWall) {
        yawMat3World(s.dragMat, float(dx) * kTurnPerPixel);
        return testInPlace(room);
    }

    BaseEditEnv& env = baseEditEnv();
    Vec3 start, end;
    env.mouseRay(mouseX, mouseY, start, end);
    const int kind = surface == kSurfaceWall ? kCastWall : surface == kSurfaceCeiling ? kCastCeiling : kCastFloor;
    BaseWorldHit hit{};
    if (env.castRay(start, end, kind, &hit)) {
        const float lastHeight = s.dragMat[3][1];
        copyVec3(s.dragMat[3], hit.pos);
        if (s.lifted || s.keepHeight) s.dragMat[3][1] = lastHeight;
        if (surface == kSurfaceWall) {
            // Half a turn is added to the yaw of the hit wall. Only the rotation is rebuilt; the
            // position set from the hit stays.
            const Vec3 pyr = {0, wrapPi(hit.yaw + float(M_PI)), 0};
            createMat3PYR(s.dragMat, pyr);
        }
        int block[2];
        BaseRoom* under = baseRoomAtPos(&g_base, s.dragMat[3], block);
        // The item changes rooms only if the new one accepts its category. Otherwise the previous
        // target stays and the spot is judged against that room.
        if (under && under != room) {
            RoomDetail probe = *s.dragItem;
            relativeTo(under, s.dragMat, &probe);
            if (roomCategoryLimitOk(under, &probe, true)) {
                room = under;
                s.targetRoomId = under->id;
            }
        }
        if (!room) return false;
        // Built again because the target may have just changed, and the matrix must be relative to
        // the room being tested.
        RoomDetail probe = *s.dragItem;
        relativeTo(room, s.dragMat, &probe);
        int code = 0;
        const int refused = baseItemSpotCheck(&probe, room, &code);
        if (refused == 0) {
            std::memcpy(s.validMat, s.dragMat, sizeof(Mat4));
            s.itemValid = true;
            return true;
        }
        // A refusal by a limit ends the frame without a search; only a bad fit goes on to look for
        // another spot.
        if (refused == 1) {
            baseEditSetMessage(kSearchPriority, kItemNotAllowed);
            return false;
        }
        if (refused == 2) {
            baseEditSetMessage(kSearchPriority, kItemNotAllowedPlot);
            return false;
        }
        baseEditSetMessage(kErrorPriority, baseDetailErrorKey(code));
        // Collisions are taken at the pointed spot, before the search, so they show what was in
        // the way even when another spot is found.
        storeCollisions(&probe, room);
        Vec3 spot;
        if (baseFindItemSpot(room, &probe, probe.mat[3], spot, nullptr, 0)) {
            setValidAt(room, spot);
            return true;
        }
        baseEditSetMessage(kSearchPriority, kItemCantFindSpot);
        return false;
    }
    // The ray met no suitable surface. Wall items give up here, while others are placed by the
    // mouse point at the item's current height.
    if (surface == kSurfaceWall || !room) return false;
    Vec3 p;
    if (!baseEditGroundPoint(mouseX, mouseY, s.dragMat[3][1], p)) return false;
    copyVec3(s.dragMat[3], p);
    baseEditSetMessage(kErrorPriority, kOutsideRoomFindClose);
    RoomDetail probe = *s.dragItem;
    relativeTo(room, s.dragMat, &probe);
    const float* heights = surface == kSurfaceFloor ? kFloorHeights : kUpperHeights;
    Vec3 spot;
    if (baseFindItemSpot(room, &probe, probe.mat[3], spot, heights, 3)) {
        copyVec3(probe.mat[3], spot);
        int code = 0;
        // The search tests only the fit, and this path has not yet checked the category limits, so
        // the full check runs on the spot found.
        if (baseItemSpotCheck(&probe, room, &code) == 0) {
            setValidAt(room, spot);
            return true;
        }
    }
    baseEditSetMessage(kSearchPriority, kItemCantFindSpot);
    return false;
}

// Looks for a legal spot in three stages: the wanted point clamped to the room, a grid around it
// sorted by distance, then steps from the clamped point towards the wanted one. Positions are
// room-relative. With null heights the wanted height is kept.
bool baseFindItemSpot(BaseRoom* room, RoomDetail* item, const Vec3 wanted, Vec3 result, const float* heights,
                      int heightCount) {
    if (!room || !item) return false;
    const float b = float(room->blockSize > 0 ? room->blockSize : kBaseSnap);
    // Only x and z are clamped. With blocks of 8 and a room 4 blocks wide, a wanted x of 40
    // becomes 32.
    Vec3 clamped = {std::clamp(wanted[0], 0.f, b * float(room->size[0])), wanted[1],
                    std::clamp(wanted[2], 0.f, b * float(room->size[1]))};
    if (fitsAt(item, room, clamped)) {
        copyVec3(result, clamped);
        return true;
    }
    RoomDetail probe = *item;
    copyVec3(probe.mat[3], clamped);
    Vec3 mn, mx;
    if (detailGetExtents(&probe, item->info, mn, mx)) {
        // The grid spans the item's own extents at the clamped point, cut off below the room's
        // corner.
        for (int i = 0; i < 3; ++i) mn[i] = std::max(mn[i], 0.f);
        const float sx = std::max(mx[0] - mn[0], 0.f), sz = std::max(mx[2] - mn[2], 0.f);
        // Steps are 2% of the span but at least 1: a span of 10 gives 1, a span of 100 gives 2.
        const float stepX = std::max(sx * 0.02f, 1.f), stepZ = std::max(sz * 0.02f, 1.f);
        std::vector<PositionDist> candidates;
        candidates.reserve(size_t(kBaseSpotGridMax) * kBaseSpotGridMax * size_t(std::max(heightCount, 1)));
        for (int gz = 0; gz < kBaseSpotGridMax; ++gz) {
            const float z = mn[2] + float(gz) * stepZ;
            if (z > mx[2]) break;
            for (int gx = 0; gx < kBaseSpotGridMax; ++gx) {
                const float x = mn[0] + float(gx) * stepX;
                if (x > mx[0]) break;
                const int n = heights ? heightCount : 1;
                for (int h = 0; h < n; ++h) {
                    PositionDist c{{x, heights ? heights[h] : wanted[1], z}, 0};
                    // Measured from the wanted point, not the clamped one, so the result leans
                    // towards the mouse.
                    c.distSq = distance3Squared(c.pos, wanted);
                    candidates.push_back(c);
                }
            }
        }
        // Sorted before testing, so the first fit is the nearest candidate and the costly fit test
        // can stop there. Equal distances keep their scan order.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const PositionDist& a, const PositionDist& c) { return a.distSq < c.distSq; });
        for (const PositionDist& c : candidates)
            if (fitsAt(item, room, c.pos)) {
                copyVec3(result, c.pos);
                return true;
            }
    }
    Vec3 dir;
    subVec3(wanted, clamped, dir);
    const float remaining = normalVec3(dir);
    // Distances double: with 10 left to go, it tries 1, 2, 4 and 8. When clamping changed nothing,
    // the remainder is 0 and the loop is skipped.
    for (float step = 1; step < remaining; step *= 2) {
        Vec3 p;
        for (int i = 0; i < 3; ++i) p[i] = clamped[i] + dir[i] * step;
        if (fitsAt(item, room, p)) {
            copyVec3(result, p);
            return true;
        }
    }
    // The result receives the wanted position even when this last test fails, so callers must go
    // by the return value.
    copyVec3(result, wanted);
    return fitsAt(item, room, wanted);
}

void baseItemDrop() {
    BaseEditState& s = st();
    BaseRoom* target = baseFindRoomById(&g_base, s.targetRoomId);
    if (!s.dragItem || !target) return;
    // A free drag released over a window sends nothing and goes on.
    if (s.drag[kBaseDragItem] == kDragFree && baseEditEnv().mouseOverWindow()) return;
    RoomDetail probe = *s.dragItem;
    // The drop uses validMat, not the matrix under the mouse, so an item shown at a searched spot
    // lands there.
    relativeTo(target, s.validMat, &probe);
    if (!roomCategoryLimitOk(target, &probe, true) || (g_base.plot && !plotCategoryLimitOk(&probe))) return;
    if (probe.id) {
        BaseRoom* from = nullptr;
        const RoomDetail* original = baseFindDetailById(&g_base, probe.id, &from);
        // Within one room the item is placed again under its own id; a change of room needs the
        // request that names both. If the id is no longer in the base, nothing is sent but the
        // drag still ends.
        if (original && from == target) baseMoveDetailBy(original, target, s.validMat);
        else if (original && from) baseSendDetailMove(&probe, from, target);
    } else {
        baseSendDetailPlace(target, &probe);
    }
    s.drag[kBaseDragItem] = kDragIdle;
    s.haveLastMouse = s.lifted = false;
    s.targetRoomId = 0;
}

// Both matrices turn, so a drop before the next update already has the new facing.
void baseRotateDragItem(bool clockwise) {
    BaseEditState& s = st();
    const float a = clockwise ? float(M_PI / 2) : float(-M_PI / 2);
    yawMat3World(s.dragMat, a);
    yawMat3World(s.validMat, a);
}
