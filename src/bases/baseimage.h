// A base on the wire: the image the map server sends inside a world update (whole and
// compressed, or a byte difference against the image held), the refusal that follows a bad
// difference, the base-edit sub-commands the client sends, and the multi-base rules (picture
// frames that become doorways, items of power moved away, and the four-side foe table).
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct Base;
struct BaseDoor;
struct Entity;
struct Packet;

// What a decoded image or a rebuilt difference may grow to: the server's sizes are not trusted.
inline constexpr uint32_t kBaseImageMaxBytes = 16u << 20;
inline constexpr char kBaseFrameDetail[] = "Base_Deco_PictureFrame2";
inline constexpr float kBaseMovedAway = 8000;
inline constexpr int kBaseMovedItemsMax = 4;
inline constexpr int kMultiBaseKindSides = 3;

// Decodes one base image: index 0 into g_base, index >= 1 as a new extra base appended to
// g_extraBases. The held base changes only when the whole image decoded; false otherwise (a
// difference is refused while the refusal flag is up, against no image or a wrong checksum).
bool baseReceive(Packet* packet, int index);
// Set by a failed receive; only a whole image clears it.
bool baseImageRefused();
void baseSetImageRefused(bool on);

// ---- Multi-base ----
// The multi-base preparation of extra base index (1-based): picture frames that may become
// doorways, items of power moved away on map kinds 0 and 2.
void baseExtraPrepare(int index);
// The multi-base state of the last update: map kind, per side its supergroup and gang.
void baseSidesSet(int kind, const uint32_t* supergroups, const uint32_t* gangs, int count);
// Installs or removes the gang rule of character_TargetIsFoe / IsFriend (see baseimage.cpp).
void baseSidesInstall();
bool baseSidesAreFoes(int gangA, int gangB);
int baseSidesTeam(int slot);
bool baseEntityOnSecondSide(const Entity* e);
// The supergroup of side i of the last multi-base update (0 unknown).
uint32_t baseSideSupergroup(int side);

// ---- Base-edit sub-commands (CLIENTINP_BASE_EDIT, then the sub-command and its fields) ----
enum BaseEditCmd : int {
    kBaseEdit_RoomAdd = 0,
    kBaseEdit_RoomMove,
    kBaseEdit_RoomDelete,
    kBaseEdit_Heights,
    kBaseEdit_DecorGeo,
    kBaseEdit_DecorTex,
    kBaseEdit_DecorTints,
    kBaseEdit_Light,
    kBaseEdit_PlaceItem,
    kBaseEdit_DeleteItem,
    kBaseEdit_MoveItem,
    kBaseEdit_SetDoor,
    kBaseEdit_RemoveDoor,
    kBaseEdit_PlotSet,
    kBaseEdit_EditMode,
    kBaseEdit_RoomStyleToBase,
    kBaseEdit_LightingToBase,
    kBaseEdit_RoomTintToBase,
    kBaseEdit_ItemPermissions,
};
// The 128-bit door record: BlockX, BlockZ (int32), Floor, Ceiling (float), little-endian.
void baseSendDoor(Packet* packet, const BaseDoor* door);
void baseSendRoomAdd(Packet* packet, int roomId, int width, int height, const Vec3 pos, float floor, float ceiling,
                     const char* templateName, int blockSize, const BaseDoor* const* doors, int doorCount);
void baseSendRoomMove(Packet* packet, int roomId, int turns, const Vec3 pos, const BaseDoor* const* doors,
                      int doorCount);
void baseSendRoomDelete(Packet* packet, int roomId);
void baseSendHeights(Packet* packet, int scope, int roomId, int blockIndex, float floor, float ceiling);
void baseSendDecorGeo(Packet* packet, int roomId, int kind, const char* style);
void baseSendDecorTex(Packet* packet, int roomId, int kind, const char* texture);
void baseSendDecorTints(Packet* packet, int roomId, int kind, uint32_t tint1, uint32_t tint2);
void baseSendLight(Packet* packet, int roomId, int light, uint32_t color);
void baseSendPlaceItem(Packet* packet, int roomId, int itemId, int invSource, int permissions, const Mat4 mat,
                       const char* detailName);
void baseSendDeleteItem(Packet* packet, int roomId, int itemId);
void baseSendMoveItem(Packet* packet, int fromRoomId, int toRoomId, int itemId, const Mat4 mat);
void baseSendSetDoor(Packet* packet, int roomId, int x, int z, float floor, float ceiling);
void baseSendRemoveDoor(Packet* packet, int roomId, int x, int z);
void baseSendPlotSet(Packet* packet, const char* plotName, float x, float z, int rotation);
void baseSendEditMode(Packet* packet, int mode);
// Sub-commands 15, 16 and 17: this room's decor, lights or tints to every room.
void baseSendRoomToBase(Packet* packet, int cmd, int roomId);
void baseSendItemPermissions(Packet* packet, int roomId, int itemId, int permissions, const char* detailName);
