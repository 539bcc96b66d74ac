// The base editor: the edit requests sent to the map server, the room, door, block-height, plot
// and item drags with their legality, the preview boxes and highlights, the selection, picking,
// the editing camera and the per-frame step. The client never changes a base itself: every drop
// is a request, and the server's next world update shows the result.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct Base;
struct BaseDoor;
struct BaseRoom;
struct Detail;
struct DefTracker;
struct Entity;
struct GroupDef;
struct Packet;
struct Plot;
struct RoomDetail;
struct RoomTemplate;

// ---- Edit requests ----

// Raised after every request (the world editor's wait flag; the developer tools install it).
extern void (*baseEditWaitHook)();

// A fresh id for a room or item that has none: the base's lastId plus one.
int baseNewId(Base* base);

void baseMakeRoomCommand(int roomId, const int size[2], const Vec3 pos, const float heights[2],
                         const char* templateName, int doorCount, BaseDoor* const* doors);
void baseSendRoomMove(const BaseRoom* room, int rotation, const Vec3 pos, int doorCount, BaseDoor* const* doors);
void baseSendRoomDelete(int roomId);
void baseSendBlockHeights(const BaseRoom* room, int blockIndex, float floor, float ceiling);
void baseSendDecorTexture(const BaseRoom* room, int kind, const char* texture);
void baseSendDecorTint(const BaseRoom* room, int kind, uint32_t tint1, uint32_t tint2);
// Each component times 63, truncated and held to 0..255.
uint32_t baseRoomLightColor(const Vec3 colour);
void baseRoomLightCommand(const Vec3 colour, const BaseRoom* room, int light);
void baseSendDetailPlace(const BaseRoom* room, RoomDetail* item);
void baseSendDetailMove(const RoomDetail* item, const BaseRoom* room, const BaseRoom* target);
void baseSendDetailDelete();
void baseDoorwayCommand(const float heights[2], const BaseRoom* room, const int block[2]);
void baseSendDoorwaySet(const float heights[2], const BaseRoom* room, const int block[2]);
void baseSendDoorwayRemove(const BaseRoom* room, const int block[2]);
void baseSendPlot();
void baseSendEditMode(int mode);
void baseSendRoomStyleToBase(const BaseRoom* room);
void baseSendLightingToBase(const BaseRoom* room);
void baseSendRoomTintToBase(const BaseRoom* room);
void baseSendDetailPermissions(const RoomDetail* item, const BaseRoom* room);

void baseSetBlockHeights(BaseRoom* room, const int block[2], float floor, float ceiling);
void baseRemoveDoorwayAt(BaseRoom* room, const int block[2]);
void baseMoveDetailBy(const RoomDetail* item, const BaseRoom* room, const Mat4 mat);
void baseRotateDetail(RoomDetail* item, BaseRoom* room, bool clockwise);

// The developer base commands of the game table (ids 425-433), and the workshop recipe list.
void baseDevCommand(int id, const int* values, const float* vec);
void baseListRecipes();

// ---- Editor state ----

enum BaseDragKind : int {
    kBaseDragRoom = 0,   // a new room from the catalogue
    kBaseDragRoomMove,
    kBaseDragDoor,
    kBaseDragBlockHeight,
    kBaseDragPlot,
    kBaseDragItem,
    kBaseDragKinds,
};
// Drag states: idle; following the mouse with the button held; following it until a select click.
inline constexpr int kDragIdle = 0;
inline constexpr int kDragHeld = 1;
inline constexpr int kDragFree = 2;

inline constexpr int kBaseRoomCacheSize = 100;
inline constexpr int kBasePreviewSlots = 5;
inline constexpr int kBaseBlockerMax = 20;
inline constexpr int kBaseSubstitutes = 32;
inline constexpr int kBaseHeightStepPixels = 30;
inline constexpr float kBaseDoorFloor = 4;
inline constexpr float kBaseDoorCeiling = 40;
inline constexpr float kBaseClosedFloor = 90;
inline constexpr float kBaseClosedCeiling = -10;
inline constexpr float kBaseRayLength = 10000;
inline constexpr float kBaseCamPitchMax = 1.553343f;
inline constexpr int kBaseSetposCmd = 132;
inline constexpr int kBaseSpotGridMax = 51;

struct BaseDoorCandidate {
    int side;        // 0: z = -1 of the existing room, 3: z = its Height, 2: x = -1, 1: x = its Width
    int roomId;
    int x, z;        // in the existing room's grid
    bool blocked;
};

enum BaseIndicator : int {
    kIndicatorInvalid = 0,
    kIndicatorValid,
    kIndicatorHighlight,
    kIndicatorSecondary,
    kIndicatorClosedInvalid,
    kIndicatorClosedValid,
    kIndicatorCount,
};
struct BaseIndicatorDef {
    char name[64];
    GroupDef* def;               // looked up once per base; none when the library lacks it
    uint8_t tint1[4], tint2[4];
};

struct BasePreviewSlot {
    Mat4 mat;
    Vec3 size;                   // x 0: the definition as it is
    int indicator;               // -1 empty
};

// What the editor asks of the frame around it: the mouse ray, a world cast, the player, the
// clock. Tests fill these; the defaults use the camera, the collision grid and the link.
struct BaseWorldHit {
    Vec3 pos;
    float yaw;                   // the hit surface's facing
    const GroupDef* piece;       // the hit piece's definition
    const GroupDef* group;       // its nearest ancestor whose name begins with "grp"
    Mat4 groupMat;
};
enum BaseCastKind : int {
    kCastPick = 0,               // anything pickable
    kCastFloor, kCastWall, kCastCeiling,   // an item's mounting surface
    kCastGoTo,                   // walls, ceilings, floors and "grp" groups
};
struct BaseEditEnv {
    void (*mouseRay)(int x, int y, Vec3 start, Vec3 end) = nullptr;
    bool (*castRay)(const Vec3 start, const Vec3 end, int kind, BaseWorldHit* hit) = nullptr;
    bool (*playerPos)(Vec3 out) = nullptr;
    double (*seconds)() = nullptr;
    float (*timeStep)() = nullptr;
    bool (*mouseOverWindow)() = nullptr;
    bool (*mouseIn3DView)() = nullptr;
    bool (*interfaceHoldsMouse)() = nullptr;
    bool (*buttonHeld)() = nullptr;
    void (*mouseDelta)(int* dx, int* dy) = nullptr;
    bool (*turnKey)(int which) = nullptr;      // 0 subtracts, 1 adds
    bool (*lookHeld)() = nullptr;
    bool (*itemVisible)(const RoomDetail* item, const BaseRoom* room) = nullptr;
    // The base windows: a selected item's properties window (edit mode 1), and the room
    // window's decor page, which follows a picked decor kind while it shows.
    void (*itemPropertiesOpen)() = nullptr;
    bool (*roomWindowShowsDecor)() = nullptr;
    void (*roomWindowSetDecorKind)(int kind) = nullptr;
};
BaseEditEnv& baseEditEnv();
// Where the mouse ray meets the horizontal plane at a height; false when it does not.
bool baseEditGroundPoint(int mouseX, int mouseY, float height, Vec3 out);
// A box's placement: identity rotation at its centre in X and Z and its bottom in Y, its size.
void baseBoxPlacement(const Vec3 min, const Vec3 max, Mat4 mat, Vec3 size);

struct BaseEditState {
    int mode;                        // 0 off, 1..3
    int drag[kBaseDragKinds];
    int rotation;
    char message[128];
    int messagePriority;
    // Room drags.
    int roomSize[2];
    const RoomTemplate* roomTemplate;
    int movingRoomId;
    Vec3 roomCorner;
    bool roomValid;
    BaseDoorCandidate candidates[16];
    int candidateCount;
    // Door drag.
    Vec3 doorSpot;
    int doorRoomId;
    int doorBlock[2];
    int removeCount;
    int removeRoomIds[16];
    int removeBlocks[16][2];
    // Block-height drag.
    int heightSurface;
    int heightStartY;
    float heightValue;
    bool heightIsDoor;
    int blockers[kBaseBlockerMax];
    int blockerCount;
    // Plot drag.
    const Plot* plot;
    Vec3 plotPos;
    // Item drag (a copy of the item).
    RoomDetail* dragItem;
    Mat4 dragMat;
    Mat4 validMat;
    bool itemValid;
    int targetRoomId;
    Vec3 grab;
    int lastMouse[2];
    bool haveLastMouse;
    bool lifted;
    bool liftHeld, turnHeld, keepHeight;
    int dragMode;                    // the last frame's: 0 pointing, 1 lift, 2 turn
    int collisions[kBaseBlockerMax];
    int collisionCount;
    // Selection.
    int roomId;
    int block[2];
    bool blockHasHeights;
    int itemId;
    int itemRoomId;
    int decorKind;                   // -1 none
    double selectionTimerStart;
    bool selectionTimerMade;
    bool buttonHeld;
    int pressAt[2];
    int deleteItemId, deleteRoomId;
    bool deleteQueued;
    // Camera.
    float yaw, pitch, distance;
    Vec3 focus;
    bool lookStarted;
    // Previews.
    BasePreviewSlot preview[kBasePreviewSlots];
    BaseIndicatorDef indicators[kIndicatorCount];
    const Base* indicatorsFor;
    // Cut-aways.
    double cutTimer[2];
    bool cutFlag[2];
};
BaseEditState& baseEditState();
void baseEditResetForTests();

void baseEditSetMessage(int priority, const char* key);
void baseEditClearMessage();
// The base-edit mode (0 off): camera and drags follow (mode 1: distance 400, pitch 80 degrees;
// mode 3: 800 and 90 degrees; leaving clears drags and selection).
void baseEditSetMode(int mode);
bool baseEditModeOn();

// ---- Room, door, block-height and plot drags ----

void baseClearAllDrags();
void baseRoomDragStart(int width, int length, const RoomTemplate* info);
void baseRoomMoveDragStart(BaseRoom* room);
void baseDoorDragStart();
void baseBlockHeightDragStart(int surface, int mouseY);
void basePlotDragStart(const Plot* plot);
bool baseRoomDragUpdate(int mouseX, int mouseY);
bool baseRoomMoveDragUpdate(int mouseX, int mouseY);
bool baseDoorDragUpdate(int mouseX, int mouseY);
bool baseBlockHeightDragUpdate(int mouseX, int mouseY);
bool basePlotDragUpdate(int mouseX, int mouseY);
void baseRoomDrop();
void baseRoomMoveDrop();
void baseDoorDrop();
void baseBlockHeightDrop();
void basePlotDrop();
// The room rule for a box centred at centre of size blocks; room is the moving room (its blocks
// known) or none for a new one.
bool baseRoomPlacementCheck(const Vec3 centre, const int size[2], const BaseRoom* room);
// The snapped centre of a room of size blocks under a ground point.
void baseRoomSnapCentre(const Vec3 hit, const int size[2], int blockSize, Vec3 centre);
// The room-position cache (keyed by the snapped corner as a pair).
void baseRoomCacheClear();
int baseRoomCacheSize();
bool baseRoomCacheFind(const Vec3 corner, bool* result);
void baseRoomCacheStore(const Vec3 corner, bool result);
int baseRoomTrialCount();          // full room tests run (tests)
void baseEditRotate(int direction);

// ---- Previews, highlights and texts ----

void baseEditLookUpIndicators(const Base* base);
void baseEditQueuePreview(int slot, const Mat4 mat, const Vec3 size, int indicator);
void baseBlockSurfaceMatrix(const BaseRoom* room, const int block[2], int surface, Mat4 out);
// The editor's models of a frame, drawn at the end of the main view's world walk.
void baseEditDrawFrame();
// Tests record the frame's definition draws instead of drawing them.
void baseEditSetDrawHookForTests(void (*hook)(const GroupDef* def, const Mat4 mat, const uint8_t* tint1,
                                              const uint8_t* tint2, float alpha));
// The 32 substitute pieces and the piece hook's room cache, freed with the world's render data.
void baseEditFreeSubstitutes();
// The alpha a cut-away piece draws with this frame (255 full; 0 not drawn); level -1 for a
// piece that is not cut away.
int baseCutAwayLevel(const char* defName, float cameraHeight);
int baseCutAwayAlpha(int level, double now);
// The decor highlight's alpha at t seconds after the pick (-1 none after 1 second).
int baseDecorHighlightAlpha(double t);
// The room id of a room group name "grproom_<base>_<id>" (0 when it is none).
int baseRoomIdFromGroupName(const char* name);
// The end piece substitute for a trim at a cut wall ("90in" replaced by "Str_EndL"/"Str_EndR").
bool baseTrimEndName(const char* name, bool right, char* out, int size);
// The emblem texture of a supergroup's emblem name.
void baseEmblemTextureName(const char* emblem, char* out, int size);
bool baseApplyEmblemTint(GroupDef* def);
// The per-piece decision of the world drawing while base editing: false when the piece is not
// drawn; alpha 0..255 otherwise.
// pieceMat is the piece's world matrix; the room comes from the tracker's "grproom_" ancestor.
bool baseDrawPieceHook(const GroupDef* piece, const Mat4 pieceMat, DefTracker* tracker, float cameraHeight,
                       int* alpha);
void baseEditConfirmDelete(RoomDetail* item, BaseRoom* room);
void baseEditDeleteAccepted();
// The item attribute text; none without both help texts.
const char* detailInfoText(const Detail* def, bool longText);

// ---- Item placement ----

inline constexpr char kItemNotAllowed[] = "ItemNotAllowed";
inline constexpr char kItemNotAllowedPlot[] = "ItemNotAllowedPlot";
inline constexpr char kItemCantFindSpot[] = "ItemCantFindSpot";
inline constexpr char kOutsideRoomFindClose[] = "OutsideRoomFindClose";
const char* baseDetailErrorKey(int code);
void baseItemDragStart(RoomDetail* item, BaseRoom* room);
bool baseItemDragUpdate(Vec3 grab, int mouseX, int mouseY);
void baseItemDrop();
// The spot checks in reporting order: room, plot, fit; 0 valid, else 1 room, 2 plot, 3 fit with
// the fit's code in *code.
int baseItemSpotCheck(RoomDetail* item, BaseRoom* room, int* code);
bool baseFindItemSpot(BaseRoom* room, RoomDetail* item, const Vec3 wanted, Vec3 result, const float* heights,
                      int heightCount);
void baseRotateDragItem(bool clockwise);

// ---- Input, selection and camera ----

void baseEditDragUpdate();
// One frame at a mouse position (the per-frame entry reads the frame's mouse).
void baseEditFrame(int mouseX, int mouseY);
void baseEditSetCurrentRoom(BaseRoom* room, const int* block);
void baseEditSelect(BaseRoom* room, RoomDetail* item);
void baseEditRefreshSelection();
BaseRoom* baseEditCurrentRoom();
RoomDetail* baseEditCurrentItem();
struct BasePick {
    BaseRoom* room;
    int block[2];
    int surface;
    RoomDetail* item;
    int decorKind;
    Vec3 pos;
    Vec3 grab;
};
bool baseEditPick(int mouseX, int mouseY, BasePick* out);
void baseEditApply(int mouseX, int mouseY);
void baseEditGoToBlock();
void baseEditGoToSelection();
void baseEditGoToSurface(int mouseX, int mouseY);
void baseEditSelectByDistance(bool nearer);
void baseEditZoom(int wheel);
void baseEditSetCamera(float distance, float pitch);
// The base-edit command table's rows (quit 0, mousedrag 11 ... select_last 20).
void baseEditCommand(int id, int value1, int value2, int mouseX, int mouseY);
// A command line against the table, run at the mouse: 1 when it was a base-edit command.
int baseEditCmdHandle(const char* line, int mouseX, int mouseY);
// The key profile "Base Edit Commands" on the key-profile stack (every frame while editing),
// and off it again when editing ends.
void baseEditInitKeybinds();
void baseEditKeybindsRelease();

// Item queries for the game.
const RoomDetail* baseItemOfEntity(const Entity* e);   // the item whose entity it is
int baseItemIdAt(const DefTracker* tracker);
bool baseEntityAtUsableItem(const Entity* e);
bool baseEntityTargetable(const Entity* e);

// Installs the members of the lower tables the editor owns.
void baseEditInstall();
