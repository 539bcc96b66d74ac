// The client's side of base editing on the wire: each request is a base-edit sub-command in the
// client input packet, after which the editor waits for the server's next world update. New
// rooms and items take the base's next id here; the developer console commands send directly.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/cmdgamevars.h"
#include "file/conprint.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseedit.h"
#include "bases/baseextents.h"
#include "bases/baseimage.h"
#include "bases/baselegal.h"
#include "bases/recipe.h"
#include "bases/recipeinstall.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/recipedef.h"
#include "entity/entclient.h"
#include "protocol/clientcomm.h"

// Called after each request is written; while it is null, requests go out without any waiting.
void (*baseEditWaitHook)() = nullptr;

namespace {

Packet* out() { return commInputPacket(); }

// Each request function must finish with this after writing its data, and must skip it when it
// returns early, or the editor would wait for an answer to nothing.
void sent() {
    if (baseEditWaitHook) baseEditWaitHook();
}

// A null room becomes id 0. The three room-to-base requests rely on this, as they do not return
// early without a room.
int idOf(const BaseRoom* room) { return room ? room->id : 0; }

// A positive game variable wins, then the base's own block size, then kBaseSnap.
int blockSizeForNewRooms() {
    return g_gameVars.baseblocksize > 0 ? g_gameVars.baseblocksize
                                        : (g_base.roomBlockSize > 0 ? g_base.roomBlockSize : kBaseSnap);
}

}  // namespace

// Advances the counter and returns the new value: after 41 it stores and returns 42. Id 0 stays
// free to mean not yet numbered.
int baseNewId(Base* base) { return ++base->lastId; }

// A room id of 0 asks for a new one, which is used up here, before the server has answered.
void baseMakeRoomCommand(int roomId, const int size[2], const Vec3 pos, const float heights[2],
                         const char* templateName, int doorCount, BaseDoor* const* doors) {
    if (roomId == 0) roomId = baseNewId(&g_base);
    baseSendRoomAdd(out(), roomId, size[0], size[1], pos, heights[0], heights[1], templateName,
                    blockSizeForNewRooms(), doors, doorCount);
    sent();
}

// The inner call is the overload that takes a packet, not a recursion; the same pattern repeats in
// the senders below.
void baseSendRoomMove(const BaseRoom* room, int rotation, const Vec3 pos, int doorCount, BaseDoor* const* doors) {
    if (!room) return;
    baseSendRoomMove(out(), room->id, rotation, pos, doors, doorCount);
    sent();
}

void baseSendRoomDelete(int roomId) {
    baseSendRoomDelete(out(), roomId);
    sent();
}

// blockIndex counts along x first, then by rows, as baseSetBlockHeights computes it.
void baseSendBlockHeights(const BaseRoom* room, int blockIndex, float floor, float ceiling) {
    if (!room) return;
    baseSendHeights(out(), 0, room->id, blockIndex, floor, ceiling);
    sent();
}

void baseSendDecorTexture(const BaseRoom* room, int kind, const char* texture) {
    // A kind past the last piece kind is dropped silently, with no request and no wait.
    if (!room || kind >= kPieceKindCount) return;
    baseSendDecorTex(out(), room->id, kind, texture);
    sent();
}

void baseSendDecorTint(const BaseRoom* room, int kind, uint32_t tint1, uint32_t tint2) {
    if (!room || kind >= kPieceKindCount) return;
    baseSendDecorTints(out(), room->id, kind, tint1, tint2);
    sent();
}

// Packs a colour with red in the lowest byte, scaling 1.0 to 63. The colour {1, 0, 2} gives 63, 0
// and 126, packed as 0x7E003F.
uint32_t baseRoomLightColor(const Vec3 colour) {
    uint32_t rgb = 0;
    for (int i = 0; i < 3; ++i) {
        // Clamped to one byte before the shift, so a large or negative component cannot spill into
        // its neighbours.
        const int v = std::clamp(baseTruncToInt(colour[i] * 63.0f), 0, 255);
        rgb |= uint32_t(v) << (8 * i);
    }
    return rgb;
}

void baseRoomLightCommand(const Vec3 colour, const BaseRoom* room, int light) {
    if (!room) return;
    baseSendLight(out(), room->id, light, baseRoomLightColor(colour));
    sent();
}

// Serves both new and placed items: an item that already has an id is sent again under it, which
// is how moves and turns within a room are made. The matrix must be relative to the room.
void baseSendDetailPlace(const BaseRoom* room, RoomDetail* item) {
    if (!room || !item) return;
    // The new id is written into the caller's item, so sending the same struct again refers to the
    // same item.
    if (item->id == 0) item->id = baseNewId(&g_base);
    item->parentRoom = room->id;
    baseSendPlaceItem(out(), room->id, item->id, item->invId, item->permissions, item->mat,
                      item->info ? item->info->pchName : "");
    sent();
}

// The item's matrix must be relative to the target room, not to the one it leaves, as baseItemDrop
// prepares it.
void baseSendDetailMove(const RoomDetail* item, const BaseRoom* room, const BaseRoom* target) {
    if (!item || !room || !target) return;
    baseSendMoveItem(out(), room->id, target->id, item->id, item->mat);
    sent();
}

// Takes no arguments: deleteRoomId and deleteItemId must be set in the editor state before the
// call.
void baseSendDetailDelete() {
    BaseEditState& s = baseEditState();
    baseSendDeleteItem(out(), s.deleteRoomId, s.deleteItemId);
    sent();
}

// The block may lie outside the room's grid, so it is sent as two coordinates rather than as a
// block index.
void baseDoorwayCommand(const float heights[2], const BaseRoom* room, const int block[2]) {
    if (!room) return;
    baseSendSetDoor(out(), room->id, block[0], block[1], heights[0], heights[1]);
    sent();
}

void baseSendDoorwaySet(const float heights[2], const BaseRoom* room, const int block[2]) {
    baseDoorwayCommand(heights, room, block);
}

void baseSendDoorwayRemove(const BaseRoom* room, const int block[2]) {
    if (!room) return;
    baseSendRemoveDoor(out(), room->id, block[0], block[1]);
    sent();
}

void baseSendPlot() {
    const BaseEditState& s = baseEditState();
    if (!s.plot) return;
    // Only x and z of the plot position are sent, and only the lowest bit of the rotation: 3 goes
    // out as 1, 2 as 0.
    baseSendPlotSet(out(), s.plot->pchName, s.plotPos[0], s.plotPos[2], s.rotation & 1);
    sent();
}

void baseSendEditMode(int mode) {
    baseSendEditMode(out(), mode);
    sent();
}

void baseSendRoomStyleToBase(const BaseRoom* room) {
    baseSendRoomToBase(out(), kBaseEdit_RoomStyleToBase, idOf(room));
    sent();
}
void baseSendLightingToBase(const BaseRoom* room) {
    baseSendRoomToBase(out(), kBaseEdit_LightingToBase, idOf(room));
    sent();
}
void baseSendRoomTintToBase(const BaseRoom* room) {
    baseSendRoomToBase(out(), kBaseEdit_RoomTintToBase, idOf(room));
    sent();
}

void baseSendDetailPermissions(const RoomDetail* item, const BaseRoom* room) {
    if (!item || !room) return;
    baseSendItemPermissions(out(), room->id, item->id, item->permissions, item->info ? item->info->pchName : "");
    sent();
}

// ---- Operations ----

void baseSetBlockHeights(BaseRoom* room, const int block[2], float floor, float ceiling) {
    if (!room) return;
    // A ceiling below the floor sets both to 0, so a request for 8 and 4 goes out as 0 and 0.
    if (ceiling < floor) floor = ceiling = 0;
    float doorHeights[2];
    // Doorways are tested before the grid bounds because their blocks can lie outside the grid and
    // would be rejected below. The heights read here serve only to tell that a doorway exists.
    if (roomDoorHeights(block[0], block[1], room, doorHeights)) {
        const float h[2] = {floor, ceiling};
        baseDoorwayCommand(h, room, block);
        return;
    }
    if (block[0] < 0 || block[1] < 0 || block[0] >= room->size[0] || block[1] >= room->size[1]) return;
    const float h[2] = {floor, ceiling};
    RoomDetail* blockers[kBaseBlockerMax];
    // If even one item stands in the way of the new heights, nothing is sent.
    if (roomHeightChangeBlockers(block[0], block[1], room, h, blockers, kBaseBlockerMax) > 0) return;
    // In a room 6 blocks wide, block (2, 3) has index 3 * 6 + 2 = 20.
    baseSendBlockHeights(room, block[1] * room->size[0] + block[0], floor, ceiling);
}

void baseRemoveDoorwayAt(BaseRoom* room, const int block[2]) {
    if (!room) return;
    const bool inside = block[0] >= 0 && block[1] >= 0 && block[0] < room->size[0] && block[1] < room->size[1];
    // Blocks inside the grid are floor, not doorways, so they are left alone.
    if (inside) return;
    baseSendDoorwayRemove(room, block);
    BaseEditState& s = baseEditState();
    // If the removed doorway was the selected block, the selection falls back to block (0, 0), so
    // later commands do not act on a doorway that is going away.
    if (s.roomId == room->id && s.block[0] == block[0] && s.block[1] == block[1]) {
        s.block[0] = s.block[1] = 0;
        s.blockHasHeights = false;
    }
}

// Takes a base-space matrix and makes it room-relative on a copy. The local item stays unchanged
// here; only the request carries the new position.
void baseMoveDetailBy(const RoomDetail* item, const BaseRoom* room, const Mat4 mat) {
    if (!item || !room) return;
    RoomDetail copy = *item;
    std::memcpy(copy.mat, mat, sizeof(Mat4));
    subVec3(copy.mat[3], room->pos, copy.mat[3]);
    baseSendDetailPlace(room, &copy);
}

void baseRotateDetail(RoomDetail* item, BaseRoom* room, bool clockwise) {
    const BaseEditState& s = baseEditState();
    // While the item is being dragged, the turn applies to the drag and nothing is sent until the
    // drop.
    if (s.drag[kBaseDragItem] != kDragIdle && s.dragItem && item && s.dragItem->id == item->id) {
        baseRotateDragItem(clockwise);
        return;
    }
    // An item with id 0 must not reach the send below, which would number it and place it as new.
    if (!item || !room || item->id == 0) return;
    RoomDetail copy = *item;
    yawMat3World(copy.mat, clockwise ? float(M_PI / 2) : float(-M_PI / 2));
    // A quarter turn swaps the item's width and depth, so one standing near a wall can end up
    // sticking out; the nearest fitting spot is then taken.
    if (!detailInsideRoom(&copy, room)) {
        Vec3 spot;
        if (baseFindItemSpot(room, &copy, copy.mat[3], spot, nullptr, 0)) copyVec3(copy.mat[3], spot);
    }
    baseSendDetailPlace(room, &copy);
}

// ---- Developer commands ----

void baseDevCommand(int id, const int* v, const float* vec) {
    BaseRoom* room = baseEditCurrentRoom();
    const BaseEditState& s = baseEditState();
    switch (id) {
        case 425:  // roomheight <floor> <ceiling>
            baseSetBlockHeights(room, s.block, float(v[0]), float(v[1]));
            break;
        case 426: {  // doorway <x> <z> <height>
            const int block[2] = {v[0], v[1]};
            // The lower height is fixed at 8; the command supplies only the upper one.
            const float h[2] = {8, float(v[2])};
            baseDoorwayCommand(h, room, block);
            break;
        }
        case 427: {  // makeroom <id> <width> <height> <position>
            const int size[2] = {v[1], v[2]};
            const float h[2] = {0, 48};
            // An id of 0 typed at the console makes baseMakeRoomCommand number the room itself.
            baseMakeRoomCommand(v[0], size, vec, h, nullptr, 0, nullptr);
            break;
        }
        case 429:  // roomlight <light> <colour>
            baseRoomLightCommand(vec, room, v[0]);
            break;
        case 430: {  // roomdetail <position>
            RoomDetail* item = baseEditCurrentItem();
            BaseRoom* itemRoom = baseFindRoomById(&g_base, s.itemRoomId);
            if (!item || !itemRoom) break;
            // Starts from identity, so the command also resets the item's rotation. The position
            // is in base space, since baseMoveDetailBy subtracts the room's.
            Mat4 m;
            identityMat4(m);
            copyVec3(m[3], vec);
            baseMoveDetailBy(item, itemRoom, m);
            break;
        }
        case 432:  // editbase <mode>
            // Switches the local editor and also tells the server, as setting the mode here is
            // separate from sending it.
            baseEditSetMode(v[0]);
            baseSendEditMode(v[0]);
            break;
        default: break;
    }
}

void baseListRecipes() {
    RoomDetail* item = nullptr;
    // With no interaction target the item stays null and the recipes are asked for without a
    // workshop.
    if (const int target = recipeInteractTarget()) item = baseFindDetailById(&g_base, target, nullptr);
    const DetailRecipe** list = detailRecipesForWorkshop(entPlayerPtr(), item, nullptr);
    conPrintf("recipes: --------------------");
    for (int i = 0; i < eaSize(&list); ++i) {
        const DetailRecipe* r = list[i];
        conPrintf("%i: %s", i, r->pchName ? r->pchName : "");
        for (int c = 0; c < eaSize(&r->ppSalvagesRequired); ++c) {
            const RecipeSalvageComponent* comp = r->ppSalvagesRequired[c];
            if (!comp) continue;
            conPrintf("\t\t%s, amount %d", comp->salvage && comp->salvage->pchName ? comp->salvage->pchName : "",
                      comp->amount);
        }
    }
    // The list array is released here; the recipes it points to are definitions and stay.
    eaDestroy(&list);
}
