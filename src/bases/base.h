// The supergroup base model: rooms of square blocks with doors on their outer ring, lights, decor
// swaps and placed items; its ".base" text form and binary image; ids, rooms by position, block
// rotations, door openings, the base log, the piece library of room styles, and the extent of
// the extra bases of a multi-base map.
#pragma once

#include <cstdint>
#include <string>

#include "file/parsetable.h"
#include "system/mathutil.h"

struct BasePower;
struct Detail;
struct GroupDef;
struct Entity;
struct Plot;
struct RoomTemplate;
struct Salvage;

inline constexpr int kBaseStringSize = 128;   // fixed strings: 127 characters and a terminator
inline constexpr int kBaseLogMax = 1024;
inline constexpr int kBaseSnap = 32;
inline constexpr int kRoomLightCount = 3;
inline constexpr float kBlockClosedFloor = 49;
inline constexpr float kBlockClosedCeiling = -1;
inline constexpr float kBlockDefaultFloor = 0;
inline constexpr float kBlockDefaultCeiling = 48;
inline constexpr int kExtraGridSize = 128;
inline constexpr char kDefaultRoomTemplate[] = "Studio_3x3";

// The sixteen kinds of room pieces (DecorSwap types and the geometry's pieces).
enum BasePieceKind : int {
    kPiece_Floor_0, kPiece_Floor_4, kPiece_Floor_8, kPiece_Ceiling_32, kPiece_Ceiling_40, kPiece_Ceiling_48,
    kPiece_Wall_Lower_4, kPiece_Wall_Lower_8, kPiece_Wall_16, kPiece_Wall_32, kPiece_Wall_48,
    kPiece_Wall_Upper_32, kPiece_Wall_Upper_40, kPiece_TrimLow, kPiece_TrimHi, kPiece_Doorway,
    kPieceKindCount,
};
extern const char* const kBasePieceNames[kPieceKindCount];

struct BaseBlock {
    float height[2];   // floor, ceiling
    int32_t runtime;   // the geometry builder's
};

struct BaseDoor {
    int32_t pos[2];    // BlockX, BlockZ: on the ring just outside the room
    float height[2];   // the opening's floor and ceiling; ceiling 0: no opening
};

struct BaseLight {
    int32_t color;     // red, green, blue in the first three bytes
};

struct DecorSwap {
    int32_t type;      // BasePieceKind
    char geo[kBaseStringSize];
    char tex[kBaseStringSize];
    int32_t tints[2];
};

struct DetailSwap {
    char geo[kBaseStringSize];
    char tex[kBaseStringSize];
};

struct StoredSalvage {
    const Salvage* salvage;
    int32_t amount;
    char nameEntFrom[kBaseStringSize];
};
struct StoredInspiration {
    const BasePower* ppow;
    int32_t amount;
    char nameEntFrom[kBaseStringSize];
};
struct StoredBoost {
    const BasePower* ppowBase;
    int32_t level;
    int32_t numCombines;
};
struct StoredEnhancement {
    StoredBoost** enhancement;   // one record
    int32_t amount;
    char nameEntFrom[kBaseStringSize];
};

struct RoomDetail {
    Mat4 mat;                      // rotation ("Pyr") and position relative to the room ("Pos")
    int32_t id;
    char creator[kBaseStringSize];
    int32_t creationTime;
    int32_t tints[2];
    DetailSwap** swaps;
    const Detail* info;
    Entity* e;                     // run-time: the item's client entity
    Entity* e2;                    // run-time: its second entity
    uint8_t noAux;                 // run-time: left out of auxiliary attachment
    int32_t auxAttachedId;         // the Id of the item this one is attached to, 0 none
    uint8_t powered, usingBattery, controlled;
    int32_t parentRoom;
    int32_t invId;                 // inventory source of a newly placed item (0 bought, id + 1 stored)
    int32_t permissions;
    StoredSalvage** storedSalvage;
    StoredInspiration** storedInspiration;
    StoredEnhancement** storedEnhancement;
};

struct BaseRoom {
    Vec3 pos;                      // the corner of smallest x and z; y is 0
    int32_t id;
    BaseBlock** blocks;            // width x height, row-major by z
    int32_t size[2];               // Width (x), Height (z) in blocks
    int32_t blockSize;
    BaseDoor** doors;
    DecorSwap** swaps;
    BaseLight** lights;
    RoomDetail** details;
    int32_t modTime;
    char name[kBaseStringSize];
    const RoomTemplate* info;
    uint8_t visited;               // run-time: the connectivity walk's
    // Run-time, the geometry builder's: the room's world group, its 32 piece groups (16 kinds,
    // then their editor-only halves) and one group per light.
    GroupDef* def;
    GroupDef* pieceDefs[2 * kPieceKindCount];
    GroupDef* lightDefs[kRoomLightCount];
};

struct Base {
    int32_t version;
    BaseRoom** rooms;
    void* def;                     // run-time: the base's world group and tracker
    void* ref;
    int32_t lastId;                // the last id handed out
    int32_t roomBlockSize;
    int32_t supergroupId;
    int32_t userId;
    int32_t energyProduced, energyConsumed, controlProduced, controlConsumed;
    char* image;                   // run-time: the last received image
    int32_t imageLength;
    uint32_t receivedAt;
    const Plot* plot;
    Vec3 plotPos;
    int32_t plotWidth, plotHeight;
    char** baselog;
    // Run-time, the geometry builder's: the ModTime last built into each child slot of the base
    // group (heap, roomModTimeCount entries), and the cached ground-mount and sound-sphere groups.
    int32_t* roomModTimes;
    int32_t roomModTimeCount;
    GroupDef* groundMountDef;
    GroupDef* soundSphereDef;
};

extern const ParseTableRow ParseBase[];
extern const ParseTableRow ParseBaseFile[];   // the ".base" file: a "Base" record
extern const ParseTableRow ParseBaseRoom[];
extern const ParseTableRow ParseRoomDetail[];

extern Base g_base;
extern Base** g_extraBases;                   // of a multi-base map, numbered from 1

// A float truncated toward zero to an int, held to the int range (NaN is 0): positions read
// from files and images may be anything.
inline int baseTruncToInt(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return 2147483520;
    if (v <= -2147483520.0f) return -2147483520;
    return int(v);
}

// ---- Whole base ----
void baseClear(Base* base);
void baseAssignIds(Base* base);
void baseAssignIdsFrom(Base* base, int start);
// The ".base" path for a path with or without an extension (a dot in a folder name is kept).
std::string baseFilePath(const char* path);
// Writes the ".base" file whole (old or new on disk, never a mix; the old one kept as
// "<file>.bak"): the bytes written, or -1 when it could not be written (reported).
int baseSaveFile(Base* base, const char* path);
// Reads a ".base" file into base (cleared first; ids handed out afresh, lastId one past them).
// False when the file is missing (base unchanged) or does not parse.
bool baseLoadFile(Base* base, const char* path);
bool baseToText(Base* base, char** text);           // EString appended
bool baseFromText(Base* base, const char* text);
bool baseToBinary(Base* base, char** image);        // EString appended
bool baseFromBinary(Base* base, int length, const char* image);
bool baseFromStoredImage(Base* base);
void roomDetailClear(RoomDetail* item);
void baseRoomClear(BaseRoom* room);
void baseLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Rooms ----
BaseRoom* baseRoomCreateOrUpdate(int id, const int size[2], int turns, const Vec3 pos, const float heights[2],
                                 const RoomTemplate* info);
void roomAllocArrays(BaseRoom* room);
void roomReset(const float heights[2], BaseRoom* room);   // heights null: 0 and 48
void roomRotateBlocks(BaseRoom* room, const int newSize[2], int turns);
BaseRoom* baseFindRoomById(Base* base, int id);
BaseRoom* baseRoomAtPos(Base* base, const Vec3 worldPos, int block[2]);
int roomBlockIndexAtPos(const BaseRoom* room, const Vec3 roomPos, int* x, int* z);
bool roomBlockAtPoint(const BaseRoom* room, const Vec3 worldPos, int* x, int* z);
bool roomBlockPos(const BaseRoom* room, int index, Vec3 pos);
BaseBlock* roomGetBlock(const BaseRoom* room, int x, int z);
void roomBlockSetClosed(BaseRoom* room, int index);
bool blockHeightsValid(float floor, float ceiling);
bool roomDoorHeights(int x, int z, const BaseRoom* room, float heights[2]);
void roomHeightsAt(int x, int z, const BaseRoom* room, float heights[2]);
void rotateBlockCoords(const int size[2], int turns, int* x, int* z, bool inverse);
// Each room without a template takes the one of its name, else the default (the own base when
// none is given).
void baseResolveRoomTemplates(Base* base = &g_base);
bool baseRoomsMissingTemplate(const Base* base);
// The snap of a room position: each component down to a multiple of 32, y 0.
void baseSnapRoomPos(const Vec3 in, Vec3 out);

// ---- Items ----
RoomDetail* roomDetailCreate(const Detail* info);
void roomDetailRemoveAt(int index);
void roomDetailFree(RoomDetail* item);
int roomDetailCreatedCount();
void roomDetailDestroy(RoomDetail* item);
void roomRemoveDetail(RoomDetail* item, BaseRoom* room);
RoomDetail* roomFindDetailById(const BaseRoom* room, int id);
RoomDetail* baseFindDetailById(Base* base, int id, BaseRoom** room);
RoomDetail* roomFindDetailAtPos(const BaseRoom* room, const Vec3 roomPos);
RoomDetail* roomFindDetailAtWorldPos(const BaseRoom* room, const Vec3 worldPos);
RoomDetail* roomFindDetailByMatrix(const Mat4 mat, const BaseRoom* room);
int roomCountDetailsOfType(const BaseRoom* room, const char* category);
int baseCountDetailsOfType(const char* category, const Base* base);
DecorSwap* roomFindDecorSwap(const BaseRoom* room, int type);
DecorSwap* roomGetDecorSwap(BaseRoom* room, int type);
DetailSwap* detailFindSwap(const RoomDetail* item, const char* geo);
void detailSetSwap(const char* tex, RoomDetail* item, const char* geo);

// The recalculation requests an item's removal raises (the storage rules read and clear them).
extern uint8_t baseEnergyDirty, baseControlDirty, baseAuxDirty;
// Detaches other items from an item before it goes (the storage rules install it).
extern void (*baseAuxDetachAllHook)(RoomDetail* item);

// ---- Piece names and library ----
int baseBlockPieceIndex(const char* name);
bool basePieceIndexForName(const char* name, int level, int* index);
void basePieceLibraryAdd(const char* name);
void basePieceLibraryFinish();
void basePieceLibraryClear();
// The library names filed under a kind, and the styles that have every kind.
const char* const* basePieceNamesOfKind(int kind);
const char* const* basePieceStyles();
void basePreloadGroundMounts();

// ---- Multi-base ----
struct BaseExtraExtent {
    int minX, minZ, maxX, maxZ;             // blocks of 32 units; max is one past
    uint8_t grid[kExtraGridSize * kExtraGridSize];  // x-major: 128 x + z, 1-based base number
};
extern int g_multiBaseKind;
extern BaseExtraExtent g_extraExtent;
// The offset of a base in the world: its tracker's position, 0 until the geometry builder
// places it (basegroup.cpp).
void baseWorldOffset(const Base* base, Vec3 out);
void baseExtraExtentUpdate();
void baseExtraBasesDestroy();
