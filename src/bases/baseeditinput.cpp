// The base editor frame by frame: the selection (room, block, item) kept by id across rebuilds,
// clicks in the 3-D view turned into selections or drags, the active drag's update, the editing
// camera, and the requests that move the player (the editor's point of view) to a spot.
#include <algorithm>
#include "core/standin.h"
#include <chrono>
#include <cmath>
#include <cstring>

#include "app/input.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseedit.h"
#include "bases/baseextents.h"
#include "core/earray.h"
#include "entity/entity.h"
#include "entity/entclient.h"
#include "graphics/camera.h"
#include "graphics/gfxview.h"
#include "protocol/clientcmds.h"
#include "world/collgrid.h"
#include "world/collinfo.h"
#include "world/group.h"
#include "world/tracker.h"

namespace {

constexpr float kEditPi = float(M_PI);
constexpr float kDefaultPitch = 1.0471976f;
constexpr float kDefaultDistance = 200;

// Rooms and items are held here by id and looked up again at each use, so a rebuild that replaces
// the objects leaves no stale pointer behind these ids. An id of 0 means nothing is chosen.
BaseEditState g_state;
BaseEditEnv g_env;
// The kind of the cast in progress. castFilter is handed only a tracker, so defaultCast leaves the
// kind here just before it calls collGrid.
int g_castKind = kCastPick;

bool contains(const char* name, const char* part) { return name && std::strstr(name, part); }
bool containsNoCase(const char* name, const char* part) { return name && strcasestr(name, part); }
bool beginsGrp(const char* name) { return name && std::strncmp(name, "grp", 3) == 0; }

// A piece is cast against unless it sits inside an editor-only group or is cut away this frame.
int castFilter(DefTracker* tracker, uint8_t) {
    const GroupDef* piece = tracker ? tracker->def : nullptr;
    // The editor-only mark may sit on an ancestor rather than on the piece, so the whole parent
    // chain is searched.
    for (const DefTracker* t = tracker; t; t = t->parent)
        if (t->def && contains(t->def->name, "_editoronly")) return 0;
    const char* name = piece ? piece->name : nullptr;
    const BaseEditState& s = g_state;
    // The second argument is the camera's height: the focus height plus the rise given by distance
    // and pitch. With the focus at 10, a distance of 200 and a pitch of 30 degrees it is 110.
    const int level = baseCutAwayLevel(name, s.focus[1] + s.distance * std::sin(s.pitch));
    // Only a piece that has faded out completely lets the ray through. One that is still fading
    // has an alpha above 0 and goes on blocking.
    if (level >= 0 && baseCutAwayAlpha(level, baseEditEnv().seconds()) == 0) return 0;
    switch (g_castKind) {
        case kCastFloor: return containsNoCase(name, "floor") ? 1 : 0;
        case kCastWall: return containsNoCase(name, "wall") ? 1 : 0;
        case kCastCeiling: return containsNoCase(name, "ceiling") ? 1 : 0;
        case kCastGoTo:
            // Walls and ceilings count here so that they stop the ray. Without them the ray would
            // go on to a floor behind, and baseEditGoToSurface could not turn the click down.
            return contains(name, "_Wall_") || contains(name, "_Ceiling_") || contains(name, "_Floor_") ||
                   beginsGrp(name);
        default: return 1;
    }
}

bool defaultCast(const Vec3 start, const Vec3 end, int kind, BaseWorldHit* hit) {
    CollInfo ci{};
    ci.filter = &castFilter;
    g_castKind = kind;
    if (!collGrid(nullptr, start, end, &ci, 0, kCollDistFromStart | kCollTrackerFilter)) return false;
    copyVec3(hit->pos, ci.mat[3]);
    // The heading of the hit matrix's second row, taken from its x and z parts: x 1 with z 0 gives
    // a quarter turn, x 0 with z 1 gives zero.
    hit->yaw = std::atan2(ci.mat[1][0], ci.mat[1][2]);
    hit->piece = ci.tracker ? ci.tracker->def : nullptr;
    hit->group = nullptr;
    identityMat4(hit->groupMat);
    // Walks outwards from the piece that was hit and stops at the innermost "grp" group, so nested
    // groups resolve to the closest one. With no such group, the null group and identity matrix
    // set above stand.
    for (const DefTracker* t = ci.tracker; t; t = t->parent)
        if (t->def && beginsGrp(t->def->name)) {
            hit->group = t->def;
            std::memcpy(hit->groupMat, t->mat, sizeof(Mat4));
            break;
        }
    return true;
}

double defaultSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool defaultPlayerPos(Vec3 out) {
    Entity* e = entPlayerPtr();
    if (!e) return false;
    copyVec3(out, e->mat[3]);
    return true;
}

// Reads a user option through the installed service, or gives the fallback when none is installed,
// so the camera code runs without an options system.
float option(int id, float fallback) {
    const OptionServices& o = svcOptions();
    return VTR_HOOK_INSTALLED(o, getf) ? o.getf(id) : fallback;
}

// Item visibility: the footprint centre on screen, and one of nine lines from the camera to it
// (centre, 3 and 6 feet above, each at three positions across the view) clear of the world.
bool defaultItemVisible(const RoomDetail* item, const BaseRoom* room) {
    Vec3 mn, mx;
    RoomDetail copy = *item;
    if (!detailGetExtents(&copy, item->info, mn, mx)) return false;
    Vec3 centre;
    // Item extents are relative to the room, so the room's position is added to bring the centre
    // into world space.
    for (int i = 0; i < 3; ++i) centre[i] = (mn[i] + mx[i]) * 0.5f + room->pos[i];
    Vec3 view;
    mulVecMat4(cam_info.viewMat, centre, view);
    // The view looks down negative z, so a centre at zero or above is not in front of the camera,
    // and the nine casts can be skipped.
    if (view[2] >= 0) return false;
    const float* eye = cam_info.mat[3];
    const float* side = cam_info.mat[0];
    for (float up : {0.f, 3.f, 6.f})
        for (float across : {-1.f, 0.f, 1.f}) {
            Vec3 p = {centre[0] + side[0] * across, centre[1] + up, centre[2] + side[2] * across};
            CollInfo ci{};
            // Each line ends at its own target point, so geometry behind the item does not count.
            // The first clear line settles the matter.
            if (!collGrid(nullptr, eye, p, &ci, 0, kCollDistFromStart)) return true;
        }
    return false;
}

BaseRoom* roomById(int id) { return id ? baseFindRoomById(&g_base, id) : nullptr; }

void clampBlock(const BaseRoom* room, int block[2]) {
    // The inner max keeps the upper bound from dropping below 0, since std::clamp needs its low
    // bound to be no greater than its high one. A room size of 0 therefore gives block 0.
    block[0] = std::clamp(block[0], 0, std::max(room->size[0] - 1, 0));
    block[1] = std::clamp(block[1], 0, std::max(room->size[1] - 1, 0));
}

void setpos(const Vec3 p) { uiNet_sendBaseSetpos(p[0], p[1], p[2]); }

float blockFloor(const BaseRoom* room, const int block[2]) {
    float h[2] = {0, 48};
    roomHeightsAt(block[0], block[1], room, h);
    return h[0];
}

}  // namespace

// Fills in only the hooks that are still null, on every call. A caller can replace any one of them
// and keep the defaults for the rest, and clearing a hook brings its default back at the next
// call. Code here should reach the hooks through this function and not through g_env, which may
// still hold nulls.
BaseEditEnv& baseEditEnv() {
    if (!g_env.mouseRay)
        g_env.mouseRay = [](int x, int y, Vec3 start, Vec3 end) {
            gfxScreenToWorldRay(float(x), float(y), kBaseRayLength, start, end);
        };
    if (!g_env.castRay) g_env.castRay = &defaultCast;
    if (!g_env.playerPos) g_env.playerPos = &defaultPlayerPos;
    if (!g_env.seconds) g_env.seconds = &defaultSeconds;
    if (!g_env.timeStep) g_env.timeStep = [] { return TIMESTEP; };
    if (!g_env.mouseOverWindow) g_env.mouseOverWindow = [] { return false; };
    if (!g_env.mouseIn3DView) g_env.mouseIn3DView = [] { return true; };
    if (!g_env.interfaceHoldsMouse)
        g_env.interfaceHoldsMouse = [] {
            const WidgetServices& w = svcWidgets();
            return VTR_CALL_HOOK(w, mouseCaptured);
        };
    // By default the button state is the one that command 11 records in baseEditCommand, not a
    // direct read of the device.
    if (!g_env.buttonHeld) g_env.buttonHeld = [] { return g_state.buttonHeld; };
    if (!g_env.mouseDelta) g_env.mouseDelta = [](int* dx, int* dy) { *dx = *dy = 0; };
    if (!g_env.turnKey) g_env.turnKey = [](int) { return false; };
    if (!g_env.lookHeld) g_env.lookHeld = [] { return false; };
    if (!g_env.itemVisible) g_env.itemVisible = &defaultItemVisible;
    return g_env;
}

BaseEditState& baseEditState() { return g_state; }

// Key bindings and drags are let go before the state is overwritten. The values that differ from a
// plain BaseEditState, such as -1 for no decor kind and no indicator, have to be set after that
// assignment or it would wipe them.
void baseEditResetForTests() {
    baseEditKeybindsRelease();
    baseClearAllDrags();
    g_state = BaseEditState{};
    g_state.decorKind = -1;
    g_state.yaw = kEditPi;
    g_state.pitch = kDefaultPitch;
    g_state.distance = kDefaultDistance;
    for (auto& slot : g_state.preview) slot.indicator = -1;
    g_env = BaseEditEnv{};
    baseRoomCacheClear();
}

namespace {
// Runs the reset once at program start, so that the first use finds the default camera and the -1
// markers. g_state and g_env are defined earlier in this same source, so they are constructed
// before it runs.
struct StateInit {
    StateInit() { baseEditResetForTests(); }
} g_stateInit;
}  // namespace

void baseEditSetMessage(int priority, const char* key) {
    // A message already showing yields only to one of equal or higher priority. With priority 2
    // showing, a request at 1 is dropped while another at 2 replaces it. Once cleared, any
    // priority is accepted.
    if (g_state.message[0] && g_state.messagePriority > priority) return;
    std::snprintf(g_state.message, sizeof g_state.message, "%s", key ? key : "");
    g_state.messagePriority = priority;
}

void baseEditClearMessage() {
    g_state.message[0] = 0;
    g_state.messagePriority = 0;
}

bool baseEditModeOn() { return g_state.mode != 0; }

// Values outside 0 to 3 are clamped. Mode 0 ends editing and drops keys, drags and selection;
// modes 1 and 3 also set a starting camera, while mode 2 keeps the current one.
void baseEditSetMode(int mode) {
    mode = std::clamp(mode, 0, 3);
    const int old = g_state.mode;
    // Stored before the camera calls below, because baseEditSetCamera takes its distance limit
    // from the mode.
    g_state.mode = mode;
    if (mode == 0) {
        baseEditKeybindsRelease();
        baseClearAllDrags();
        g_state.roomId = g_state.itemId = g_state.itemRoomId = 0;
        g_state.block[0] = g_state.block[1] = 0;
        g_state.decorKind = -1;
        return;
    }
    if (mode == 1) baseEditSetCamera(400, -80 * kEditPi / 180);
    if (mode == 3) baseEditSetCamera(800, -90 * kEditPi / 180);
    (void)old;
}

// ---- Selection ----

BaseRoom* baseEditCurrentRoom() { return roomById(g_state.roomId); }

RoomDetail* baseEditCurrentItem() {
    BaseRoom* room = roomById(g_state.itemRoomId);
    return room && g_state.itemId ? roomFindDetailById(room, g_state.itemId) : nullptr;
}

// Makes a room and block current and leaves the block valid for that room. A null room keeps the
// current one and a null block keeps the current block, so passing two nulls just checks the
// stored block again.
void baseEditSetCurrentRoom(BaseRoom* room, const int* block) {
    BaseEditState& s = g_state;
    if (room) {
        s.roomId = room->id;
        // While an item is being dragged, the room it would land in follows the current room.
        if (s.drag[kBaseDragItem] != kDragIdle) s.targetRoomId = room->id;
    }
    room = baseEditCurrentRoom();
    if (block) {
        s.block[0] = block[0];
        s.block[1] = block[1];
    }
    if (!room) {
        s.blockHasHeights = false;
        return;
    }
    float h[2];
    if (roomGetBlock(room, s.block[0], s.block[1])) {
        s.blockHasHeights = true;
    } else if (roomDoorHeights(s.block[0], s.block[1], room, h)) {
        s.blockHasHeights = false;
    } else {
        // Neither a block nor a doorway, so the nearest block in the grid is taken. In a room 4 by
        // 4, block (4, 1) becomes (3, 1).
        clampBlock(room, s.block);
        s.blockHasHeights = roomGetBlock(room, s.block[0], s.block[1]) != nullptr;
    }
}

void baseEditSelect(BaseRoom* room, RoomDetail* item) {
    g_state.itemId = item ? item->id : 0;
    // The item's room is stored beside its id because baseEditCurrentItem searches only that room.
    // An item passed without a room therefore leaves nothing selected.
    g_state.itemRoomId = item && room ? room->id : 0;
    if (room) baseEditSetCurrentRoom(room, nullptr);
}

// Drops ids that no longer lead to anything. The room and the item are checked apart, since the
// item's room need not be the current one. A room that survives may have changed shape, so its
// block is checked again.
void baseEditRefreshSelection() {
    BaseEditState& s = g_state;
    BaseRoom* room = roomById(s.roomId);
    if (!room) {
        s.roomId = 0;
        s.block[0] = s.block[1] = 0;
        s.blockHasHeights = false;
    } else {
        baseEditSetCurrentRoom(nullptr, nullptr);
    }
    if (s.itemId) {
        BaseRoom* itemRoom = roomById(s.itemRoomId);
        if (!itemRoom || !roomFindDetailById(itemRoom, s.itemId)) s.itemId = s.itemRoomId = 0;
    }
}

// ---- Picking ----

bool baseEditGroundPoint(int x, int y, float height, Vec3 out) {
    Vec3 start, end;
    baseEditEnv().mouseRay(x, y, start, end);
    const float dy = end[1] - start[1];
    if (std::fabs(dy) < 1e-6f) return false;
    const float t = (height - start[1]) / dy;
    if (t < 0 || t > 1) return false;
    for (int i = 0; i < 3; ++i) out[i] = start[i] + (end[i] - start[i]) * t;
    return true;
}

// Turns a box given by its corners into an unrotated matrix at the centre of its base, plus a
// size. Corners (0, 0, 0) and (10, 8, 20) give position (5, 0, 10) and size (10, 8, 20).
void baseBoxPlacement(const Vec3 mn, const Vec3 mx, Mat4 m, Vec3 size) {
    identityMat4(m);
    m[3][0] = (mn[0] + mx[0]) * 0.5f;
    m[3][1] = mn[1];
    m[3][2] = (mn[2] + mx[2]) * 0.5f;
    subVec3(mx, mn, size);
}

namespace {

// The ray's entry distance into a box, or a negative value when it misses.
float rayBox(const Vec3 start, const Vec3 end, const Vec3 mn, const Vec3 mx) {
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        const float d = end[i] - start[i];
        // A ray that does not move along this axis cannot be divided by d. It misses if it starts
        // outside the two faces; otherwise the axis sets no limit.
        if (std::fabs(d) < 1e-9f) {
            if (start[i] < mn[i] || start[i] > mx[i]) return -1;
            continue;
        }
        float a = (mn[i] - start[i]) / d, b = (mx[i] - start[i]) / d;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return -1;
    }
    return t0;
}

int itemIdOfGroup(const BaseRoom* room, const GroupDef* group) {
    if (!room || !group || !room->def) return 0;
    for (int i = 0; i < room->def->count; ++i)
        if (room->def->entries[i].def == group) {
            // Items follow the room's piece and light groups, in list order.
            const int first = room->def->count - eaSize(&room->details);
            const int k = i - first;
            if (k >= 0 && k < eaSize(&room->details)) return room->details[k]->id;
        }
    return 0;
}

}  // namespace

// Tries the selected item's box, then the world hit, then the ground plane at height 0. The return
// value tells whether a room was found; out may be partly filled even when it is false, such as
// the position of a hit outside the rooms.
bool baseEditPick(int mouseX, int mouseY, BasePick* out) {
    *out = BasePick{};
    out->decorKind = -1;
    BaseEditEnv& env = baseEditEnv();
    Vec3 start, end;
    env.mouseRay(mouseX, mouseY, start, end);
    BaseWorldHit hit{};
    const bool worldHit = env.castRay(start, end, kCastPick, &hit);
    // The hit as a fraction of the ray, to compare with rayBox: 250 along a ray of 1000 gives
    // 0.25. A miss gives 2, beyond any box result, so the selected item then wins whenever its box
    // is hit.
    const float worldT = worldHit ? std::sqrt(distance3Squared(start, hit.pos) / std::max(distance3Squared(start, end), 1e-9f)) : 2.f;

    if (RoomDetail* item = baseEditCurrentItem()) {
        BaseRoom* room = roomById(g_state.itemRoomId);
        Vec3 mn, mx;
        if (room && detailGetExtents(item, item->info, mn, mx)) {
            addVec3(mn, room->pos, mn);
            addVec3(mx, room->pos, mx);
            const float t = rayBox(start, end, mn, mx);
            // The box must be entered before the world is hit, so an item behind a wall is not
            // picked through it.
            if (t >= 0 && t < worldT) {
                out->item = item;
                out->room = room;
                for (int i = 0; i < 3; ++i) out->pos[i] = start[i] + (end[i] - start[i]) * t;
                Vec3 itemWorld;
                addVec3(item->mat[3], room->pos, itemWorld);
                // The offset from the item's origin to the point under the mouse, which inputStep
                // stores as the grab when a drag starts.
                subVec3(out->pos, itemWorld, out->grab);
                roomBlockAtPoint(room, out->pos, &out->block[0], &out->block[1]);
                return true;
            }
        }
    }
    if (worldHit) {
        copyVec3(out->pos, hit.pos);
        int block[2] = {0, 0};
        BaseRoom* room = baseRoomAtPos(&g_base, hit.pos, block);
        out->room = room;
        out->block[0] = block[0];
        out->block[1] = block[1];
        const char* name = hit.piece ? hit.piece->name : nullptr;
        out->surface = contains(name, "ceiling") || contains(name, "Ceiling") ? 1 : 0;
        if (room) {
            const int id = itemIdOfGroup(room, hit.group);
            out->item = id ? roomFindDetailById(room, id) : nullptr;
            if (out->item) {
                Vec3 itemWorld;
                addVec3(out->item->mat[3], room->pos, itemWorld);
                subVec3(out->pos, itemWorld, out->grab);
            }
        }
        const int kind = name ? baseBlockPieceIndex(name) : -1;
        // Pieces with no name or an index out of range give -1, so callers can test for zero or
        // above before using the kind.
        out->decorKind = kind >= 0 && kind < kPieceKindCount ? kind : -1;
        return room != nullptr;
    }
    Vec3 ground;
    if (!baseEditGroundPoint(mouseX, mouseY, 0, ground)) return false;
    const float b = float(g_base.roomBlockSize > 0 ? g_base.roomBlockSize : kBaseSnap);
    // Moves the point to the centre of its block. With blocks of 32, x = 70 is in block 2 and
    // becomes 80. Using floor keeps this right below zero, where -5 becomes -16.
    ground[0] = (std::floor(ground[0] / b) + 0.5f) * b;
    ground[2] = (std::floor(ground[2] / b) + 0.5f) * b;
    copyVec3(out->pos, ground);
    int block[2] = {0, 0};
    out->room = baseRoomAtPos(&g_base, ground, block);
    out->block[0] = block[0];
    out->block[1] = block[1];
    return out->room != nullptr;
}

// Handles a click. If a free drag is running, the click tries to drop it and does nothing else;
// otherwise it selects what is under the mouse.
void baseEditApply(int mouseX, int mouseY) {
    BaseEditState& s = g_state;
    struct Free {
        int kind;
        bool (*update)(int, int);
        void (*drop)();
    };
    static const Free kFree[] = {
        {kBaseDragRoom, &baseRoomDragUpdate, &baseRoomDrop},
        {kBaseDragRoomMove, &baseRoomMoveDragUpdate, &baseRoomMoveDrop},
        {kBaseDragDoor, &baseDoorDragUpdate, &baseDoorDrop},
        {kBaseDragBlockHeight, &baseBlockHeightDragUpdate, &baseBlockHeightDrop},
        {kBaseDragPlot, &basePlotDragUpdate, &basePlotDrop},
    };
    for (const Free& f : kFree)
        if (s.drag[f.kind] == kDragFree) {
            // The drop happens only when the update reports a valid spot. On an invalid one the
            // drag is left running, so the user can click again elsewhere.
            if (f.update(mouseX, mouseY)) f.drop();
            return;
        }
    if (s.drag[kBaseDragItem] == kDragFree) {
        Vec3 grab;
        if (baseItemDragUpdate(grab, mouseX, mouseY)) baseItemDrop();
        return;
    }
    BasePick pick;
    baseEditPick(mouseX, mouseY, &pick);
    BaseEditEnv& env = baseEditEnv();
    if (pick.item) {
        baseEditSelect(pick.room, pick.item);
        if (s.mode == 1) VTR_CALL_HOOK(env, itemPropertiesOpen);
        return;
    }
    if (pick.room) {
        baseEditSetCurrentRoom(pick.room, pick.block);
        if (pick.decorKind >= 0 && (!VTR_HOOK_INSTALLED(env, roomWindowShowsDecor) || env.roomWindowShowsDecor())) {
            s.decorKind = pick.decorKind;
            s.selectionTimerStart = env.seconds();
            VTR_CALL_HOOK(env, roomWindowSetDecorKind, pick.decorKind);
        }
    }
    // Reached only when no item was picked, so clicking a surface or empty space deselects the
    // item.
    s.itemId = s.itemRoomId = 0;
}

// ---- Go to ----

void baseEditGoToBlock() {
    const BaseRoom* room = baseEditCurrentRoom();
    if (!room) return;
    const int b = room->blockSize > 0 ? room->blockSize : kBaseSnap;
    // Aims at the middle of the block, at its floor height. In a room at x = 100 with blocks of
    // 32, block 2 gives 100 + 64 + 16 = 180.
    const Vec3 p = {room->pos[0] + float(b * g_state.block[0] + b / 2), blockFloor(room, g_state.block),
                    room->pos[2] + float(b * g_state.block[1] + b / 2)};
    setpos(p);
}

void baseEditGoToSelection() {
    RoomDetail* item = baseEditCurrentItem();
    const BaseRoom* room = roomById(g_state.itemRoomId);
    if (item && room) {
        Vec3 p;
        addVec3(item->mat[3], room->pos, p);
        setpos(p);
        return;
    }
    baseEditGoToBlock();
}

void baseEditGoToSurface(int mouseX, int mouseY) {
    BaseEditEnv& env = baseEditEnv();
    Vec3 start, end;
    env.mouseRay(mouseX, mouseY, start, end);
    BaseWorldHit hit{};
    if (!env.castRay(start, end, kCastGoTo, &hit)) return;
    const char* name = hit.piece ? hit.piece->name : nullptr;
    if (containsNoCase(name, "wall") || containsNoCase(name, "ceiling") || containsNoCase(name, "plot")) return;
    int block[2] = {0, 0};
    BaseRoom* room = baseRoomAtPos(&g_base, hit.pos, block);
    if (!room) return;
    float h[2] = {0, 48};
    // The spot has to be a real block or a doorway of the room.
    if (!roomGetBlock(room, block[0], block[1]) && !roomDoorHeights(block[0], block[1], room, h)) return;
    // The height comes from the block's floor and not from the hit, so a click on top of an item
    // still leads to the floor below it.
    const Vec3 p = {hit.pos[0], blockFloor(room, block), hit.pos[2]};
    setpos(p);
}

// ---- Select by distance ----

void baseEditSelectByDistance(bool nearer) {
    BaseEditEnv& env = baseEditEnv();
    Vec3 player;
    if (!env.playerPos(player)) return;
    float current = 0;
    // With nothing selected, distance 0 and id -1 come before every item. Stepping farther then
    // starts at the nearest, and stepping nearer finds nothing closer and wraps to the farthest.
    int currentId = -1;
    if (RoomDetail* item = baseEditCurrentItem()) {
        const BaseRoom* room = roomById(g_state.itemRoomId);
        Vec3 p;
        addVec3(item->mat[3], room->pos, p);
        current = distance3Squared(player, p);
        currentId = item->id;
    }
    RoomDetail* best = nullptr;
    BaseRoom* bestRoom = nullptr;
    float bestD = 0;
    RoomDetail* fallback = nullptr;
    BaseRoom* fallbackRoom = nullptr;
    float fallbackD = 0;
    for (int r = 0; r < eaSize(&g_base.rooms); ++r) {
        BaseRoom* room = g_base.rooms[r];
        for (int i = 0; i < eaSize(&room->details); ++i) {
            RoomDetail* item = room->details[i];
            if (!item || item->id == currentId || !env.itemVisible(item, room)) continue;
            Vec3 p;
            addVec3(item->mat[3], room->pos, p);
            const float d = distance3Squared(player, p);
            if (!nearer) {
                const bool farther = d > current || (d == current && item->id > currentId);
                if (farther && (!best || d < bestD || (d == bestD && item->id < best->id))) {
                    best = item, bestRoom = room, bestD = d;
                }
                // The fallback is the nearest item overall, used to wrap around when nothing lies
                // farther out. In the other direction it is the farthest.
                if (!fallback || d < fallbackD || (d == fallbackD && item->id < fallback->id)) {
                    fallback = item, fallbackRoom = room, fallbackD = d;
                }
            } else {
                const bool closer = d < current || (d == current && item->id < currentId);
                if (closer && (!best || d > bestD || (d == bestD && item->id > best->id))) {
                    best = item, bestRoom = room, bestD = d;
                }
                if (!fallback || d > fallbackD || (d == fallbackD && item->id > fallback->id)) {
                    fallback = item, fallbackRoom = room, fallbackD = d;
                }
            }
        }
    }
    if (!best) best = fallback, bestRoom = fallbackRoom;
    if (best) baseEditSelect(bestRoom, best);
}

// ---- Camera ----

void baseEditZoom(int wheel) {
    const float max = g_state.mode == 3 ? 2000.f : 820.f;
    // Each wheel step is 20 units and a positive one moves closer: 3 steps from 200 give 140. The
    // distance stays between 20 and the mode's limit.
    g_state.distance = std::clamp(g_state.distance - float(wheel) * 20.f, 20.f, max);
}

void baseEditSetCamera(float distance, float pitch) {
    const float max = g_state.mode == 3 ? 2000.f : 820.f;
    g_state.distance = std::clamp(distance, 20.f, max);
    // The pitch is passed in with the opposite sign to the stored one, so -80 degrees is kept as
    // +80, within the limit.
    g_state.pitch = std::clamp(-pitch, -kBaseCamPitchMax, kBaseCamPitchMax);
}

void baseEditRotate(int direction) {
    BaseEditState& s = g_state;
    if (s.drag[kBaseDragRoom] || s.drag[kBaseDragRoomMove]) {
        // Adding 3 modulo 4 steps back a quarter turn without going negative: 0, 3, 2, 1, 0. The
        // direction argument matters only for items.
        s.rotation = (s.rotation + 3) % 4;
        if (s.drag[kBaseDragRoomMove]) baseRoomCacheClear();
        return;
    }
    if (s.drag[kBaseDragPlot]) {
        // A plot has just two orientations that matter, so the lowest bit is flipped.
        s.rotation ^= 1;
        return;
    }
    RoomDetail* item = s.drag[kBaseDragItem] ? s.dragItem : baseEditCurrentItem();
    baseRotateDetail(item, roomById(s.itemRoomId), direction > 0);
}

// ---- Commands ----

void baseEditCommand(int id, int value1, int value2, int mouseX, int mouseY) {
    BaseEditState& s = g_state;
    BaseEditEnv& env = baseEditEnv();
    switch (id) {
        case 0:
            baseClearAllDrags();
            s.itemId = s.itemRoomId = 0;
            break;
        case 11:
            // A press counts only over the 3-D view and outside mode 2, but a release is accepted
            // everywhere. Otherwise letting go over a window would leave the button held.
            if (value1 && !env.mouseOverWindow() && s.mode != 2) {
                s.buttonHeld = true;
                s.pressAt[0] = mouseX;
                s.pressAt[1] = mouseY;
            } else if (!value1) {
                s.buttonHeld = false;
            }
            break;
        case 12:
            if (!env.mouseOverWindow()) baseEditApply(mouseX, mouseY);
            break;
        case 13: baseRoomDragStart(value1, value2, nullptr); break;
        case 14: baseEditGoToSurface(mouseX, mouseY); break;
        case 15: baseEditRotate(value1); break;
        case 16: baseEditGoToSelection(); break;
        case 17: baseEditConfirmDelete(baseEditCurrentItem(), roomById(s.itemRoomId)); break;
        case 19: baseEditSelectByDistance(false); break;
        case 20: baseEditSelectByDistance(true); break;
        default: break;
    }
}

// ---- Per frame ----

namespace {

// One frame of input: follow the player, turn, then either look around or advance a drag. The
// early returns set the priority, so looking and interface capture come before any drag work.
void inputStep(int mouseX, int mouseY) {
    BaseEditState& s = g_state;
    BaseEditEnv& env = baseEditEnv();
    Vec3 player;
    if (env.playerPos(player)) copyVec3(s.focus, player);

    // The option is in degrees, scaled by the time step and turned into radians, so turning speed
    // does not depend on the frame rate.
    const float turn = option(kOptionSpeedTurn, 3.0f) * kEditPi / 180.f * env.timeStep();
    if (env.turnKey(0)) s.yaw -= turn;
    if (env.turnKey(1)) s.yaw += turn;
    while (s.yaw > kEditPi) s.yaw -= 2 * kEditPi;
    while (s.yaw <= -kEditPi) s.yaw += 2 * kEditPi;

    if (env.lookHeld()) {
        int dx = 0, dy = 0;
        env.mouseDelta(&dx, &dy);
        // The first frame of a look reads the mouse movement but does not apply it, so movement
        // from before the look began cannot jerk the view.
        if (s.lookStarted) {
            const float speed = option(kOptionMouseSpeed, 1.0f);
            const float sign = option(kOptionMouseInvert, 0) != 0 ? 1.f : -1.f;
            s.pitch = std::clamp(s.pitch + speed * float(-dy) * sign * 0.002f, -kBaseCamPitchMax, kBaseCamPitchMax);
            // This yaw is not wrapped here; the loops above bring it back into range on the next
            // frame.
            s.yaw += speed * float(dx) * 0.002f;
        }
        s.lookStarted = true;
        return;
    }
    s.lookStarted = false;
    if (env.interfaceHoldsMouse()) {
        baseClearAllDrags();
        return;
    }
    // A drag in progress is kept but does not move while the mouse is outside the view or over a
    // window.
    if (!env.mouseIn3DView() || env.mouseOverWindow()) return;

    struct Held {
        int kind;
        bool (*update)(int, int);
        void (*drop)();
    };
    static const Held kDrags[] = {
        {kBaseDragRoom, &baseRoomDragUpdate, &baseRoomDrop},
        {kBaseDragRoomMove, &baseRoomMoveDragUpdate, &baseRoomMoveDrop},
        {kBaseDragDoor, &baseDoorDragUpdate, &baseDoorDrop},
        {kBaseDragBlockHeight, &baseBlockHeightDragUpdate, &baseBlockHeightDrop},
        {kBaseDragPlot, &basePlotDragUpdate, &basePlotDrop},
    };
    const bool held = env.buttonHeld();
    for (const Held& d : kDrags)
        if (s.drag[d.kind] != kDragIdle) {
            const bool valid = d.update(mouseX, mouseY);
            // A held drag ends when the button is released: it drops if the spot is valid and is
            // cancelled if not. A free drag is only updated here and waits for a click in
            // baseEditApply.
            if (s.drag[d.kind] == kDragHeld && !held) {
                if (valid) d.drop();
                s.drag[d.kind] = kDragIdle;
            }
            return;
        }
    if (s.drag[kBaseDragItem] != kDragIdle) {
        Vec3 grab;
        const bool valid = baseItemDragUpdate(grab, mouseX, mouseY);
        if (s.drag[kBaseDragItem] == kDragHeld && !held) {
            if (valid) baseItemDrop();
            baseClearAllDrags();
        }
        return;
    }
    // No drag is active past this point, so a held button starts one: an item drag if an item is
    // under the mouse, otherwise a block height drag.
    if (!held) return;
    BasePick pick;
    baseEditPick(mouseX, mouseY, &pick);
    // Cleared only after the pick, because baseEditPick gives the selected item first claim on the
    // ray.
    s.itemId = s.itemRoomId = 0;
    if (pick.item) {
        baseItemDragStart(pick.item, pick.room);
        s.drag[kBaseDragItem] = kDragHeld;
        copyVec3(s.grab, pick.grab);
    } else if (pick.room) {
        baseEditSetCurrentRoom(pick.room, pick.block);
        baseBlockHeightDragStart(pick.surface, mouseY);
        s.drag[kBaseDragBlockHeight] = kDragHeld;
    }
}

void applyCamera() {
    BaseEditState& s = g_state;
    // Current and target values are written together, so the camera has no gap left to ease across
    // and shows the editor's angles at once.
    cam_info.targetPyr[0] = cam_info.pyr[0] = s.pitch;
    cam_info.targetPyr[1] = cam_info.pyr[1] = s.yaw;
    cam_info.targetPyr[2] = cam_info.pyr[2] = 0;
    cam_info.requestedDistance = cam_info.distance = s.distance;
}

}  // namespace

// Runs one editor frame, and needs both a player and at least one room. It makes sure a room is
// current before anything below uses it, then handles input before the camera so that this frame's
// turning shows at once.
void baseEditFrame(int mouseX, int mouseY) {
    BaseEditState& s = g_state;
    BaseEditEnv& env = baseEditEnv();
    Vec3 player;
    if (!env.playerPos(player) || eaSize(&g_base.rooms) == 0) return;
    // With no current room, as at the first frame or after its removal, the first room takes over
    // and the player is sent to its block.
    if (!baseEditCurrentRoom()) {
        BaseRoom* first = g_base.rooms[0];
        s.roomId = first->id;
        clampBlock(first, s.block);
        baseEditSetCurrentRoom(nullptr, nullptr);
        baseEditGoToBlock();
        if (!s.selectionTimerMade) {
            s.selectionTimerMade = true;
            // Starts the timer 10 seconds in the past, so it does not look as if a selection had
            // just been made.
            s.selectionTimerStart = env.seconds() - 10;
        }
    }
    // Indicators are looked up once for a base and again only when the base pointer changes.
    if (s.indicatorsFor != &g_base) baseEditLookUpIndicators(&g_base);
    if (!baseEditCurrentItem()) {
        Mat4 m;
        baseBlockSurfaceMatrix(baseEditCurrentRoom(), s.block, s.pitch > 0 ? 1 : 0, m);
        const Vec3 none = {0, 0, 0};
        baseEditQueuePreview(0, m, none, kIndicatorValid);
    }
    inputStep(mouseX, mouseY);
    applyCamera();
}

void baseEditDragUpdate() {
    if (!baseEditModeOn()) return;
    baseEditInitKeybinds();
    int x = 0, y = 0;
    inpMousePosOfFrame(&x, &y);
    // The wheel moves the editing camera in and out while the mouse is over the base.
    if (const int wheel = inpLevel(INP_MOUSEWHEEL); wheel && !baseEditEnv().mouseOverWindow()) baseEditZoom(wheel);
    baseEditFrame(x, y);
}

// ---- Item queries for the game ----

int baseItemIdAt(const DefTracker* tracker) {
    for (const DefTracker* t = tracker; t; t = t->parent) {
        if (!t->def || !beginsGrp(t->def->name)) continue;
        for (int r = 0; r < eaSize(&g_base.rooms); ++r)
            if (const int id = itemIdOfGroup(g_base.rooms[r], t->def)) return id;
        return 0;
    }
    return 0;
}

const RoomDetail* baseItemOfEntity(const Entity* e) {
    if (!e) return nullptr;
    for (int r = 0; r < eaSize(&g_base.rooms); ++r) {
        const BaseRoom* room = g_base.rooms[r];
        for (int i = 0; i < eaSize(&room->details); ++i) {
            const RoomDetail* item = room->details[i];
            // An item can own two entities, and either one identifies it.
            if (item && (item->e == e || item->e2 == e)) return item;
        }
    }
    return nullptr;
}

bool baseEntityAtUsableItem(const Entity* e) {
    const RoomDetail* item = baseItemOfEntity(e);
    if (!item || !item->info) return false;
    switch (item->info->eFunction) {
        case kDetailFunc_Workshop: case kDetailFunc_Contact: case kDetailFunc_Store:
        case kDetailFunc_StorageSalvage: case kDetailFunc_AuxContact: return true;
        default: return false;
    }
}

// An entity that belongs to no item gives false here too, so false does not by itself mean a
// turret or a field.
bool baseEntityTargetable(const Entity* e) {
    const RoomDetail* item = baseItemOfEntity(e);
    if (!item || !item->info) return false;
    return item->info->eFunction != kDetailFunc_Turret && item->info->eFunction != kDetailFunc_Field;
}
