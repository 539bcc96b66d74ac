// Power trays: the player's numbered trays of ten slots per build holding powers, inspirations,
// macros and inventory items, the server tray, the flat index of a (build, tray, slot)
// position, the one cursor over the slots, the slot initialisers, and the tray set on the wire
// both ways. Every player entity owns one Tray through its player data. Main thread only.
#pragma once

#include <cstdint>

struct Entity;
struct Packet;

inline constexpr int kTrayBuilds = 8;
inline constexpr int kTrayTrays = 9;  // per build
inline constexpr int kTraySlots = 10;  // per tray
inline constexpr int kTrayBuildSlots = kTrayTrays * kTraySlots;  // 90
inline constexpr int kTrayMainSlots = kTrayBuilds * kTrayBuildSlots;  // 720
inline constexpr int kTrayServerSlots = 10;
inline constexpr int kTrayWindows = 4;  // curTray: three rows of the main window, then "razertray"
inline constexpr int kTrayCommandSize = 256;
inline constexpr int kTrayShortNameSize = 32;
inline constexpr int kTrayIconNameSize = 256;
inline constexpr int kTrayTypeBits = 5;

enum TrayKind : int {
    kTrayKind_Main = 1,
    kTrayKind_Server = 2,
};

enum TrayItemType : int {
    kTrayItemType_None = 0,
    kTrayItemType_Power = 1,
    kTrayItemType_Inspiration = 2,
    kTrayItemType_BodyItem = 3,
    kTrayItemType_EnhancementPower = 4,
    kTrayItemType_Enhancement = 5,
    kTrayItemType_Macro = 6,
    kTrayItemType_RespecPile = 7,
    kTrayItemType_Tab = 8,
    kTrayItemType_ConceptInvItem = 9,
    kTrayItemType_PetCommand = 10,
    kTrayItemType_Salvage = 11,
    kTrayItemType_Recipe = 12,
    kTrayItemType_StoredInspiration = 13,
    kTrayItemType_StoredEnhancement = 14,
    kTrayItemType_StoredSalvage = 15,  // also "PersonalStoredSalvage"
    kTrayItemType_StoredRecipe = 16,
    kTrayItemType_MacroHideName = 17,
    kTrayItemType_PlayerSlot = 19,
    kTrayItemType_PlayerCreatedMission = 20,
    kTrayItemType_PlayerCreatedDetail = 21,
    kTrayItemType_GroupMember = 22,
    kTrayItemType_Count = 23,
};

// No inventory: what tray_ItemTypeToInventoryType answers for every other item type.
inline constexpr int kTrayNoInventory = 5;

struct TrayObj {
    int32_t type;
    // Display state, the tray windows' own; the initialisers set the icon scale to 1.
    int32_t displayState;
    void* displayData;
    float scale;
    int32_t displayWords[4];
    int32_t trayKind;  // stamped by every positional lookup
    int32_t trayNum;
    int32_t slotNum;
    int32_t ipow;  // power index in its set; an inspiration's row
    int32_t iset;  // set index in the current build; an inspiration's column
    int32_t ipowThird;
    // Into the definitions; never freed.
    const char* pchPowerName;
    const char* pchPowerSetName;
    const char* pchCategory;
    char command[kTrayCommandSize];
    char shortName[kTrayShortNameSize];
    char iconName[kTrayIconNameSize];
    int32_t itemIndex;  // the power's enhancement slot, or the enhancement inventory index
    // Item state, the tray windows' own; a stored item's record lies in storedItem.
    int32_t itemState;
    void* itemData;
    void* storedItem;
    int32_t itemWords[2];
    int32_t invIndex;  // salvage inventory index; a player slot's number
};

struct TrayInternals {
    TrayObj** slot;        // EArray by flat index; missing or null entries are empty slots
    TrayObj** serverSlot;  // EArray of the server tray
};

struct Tray {
    int32_t curTray[kTrayWindows];
    int32_t displayFlags[2];  // the tray windows'; not transferred
    uint32_t singleTrays;     // "tray1".."tray8": window n's tray in bits 4(n-1)..4(n-1)+3
    TrayInternals* internals;
    // Set once a whole set came from the server: until then the local trays are not the
    // player's, and sending them would overwrite the server's copy.
    int32_t received;
};

// ---- Records
Tray* tray_Create();
void tray_Destroy(Tray* tray);  // null is ignored
TrayObj* trayobj_Create();
void trayobj_Destroy(TrayObj* obj);
// The object at index, grown to and created when missing.
TrayObj* tray_GetSlot(TrayObj*** array, int index);
void tray_FreeSlot(TrayObj*** array, int index);

// ---- Positions
// The flat index (main: slot + trayNum x 10 + build x 90; server: slot), or -1. With create the
// object is made; without, an empty position is -1. The object found is stamped with the kind,
// tray and slot.
int tray_SlotIndex(Tray* tray, int kind, int build, int trayNum, int slot, bool create);
TrayObj* tray_GetObj(Tray* tray, int kind, int build, int trayNum, int slot, bool create);
// The type of the main-tray object there, 0 for none.
int tray_GetObjType(Tray* tray, int build, int trayNum, int slot);
void tray_FreeObj(Tray* tray, int kind, int build, int trayNum, int slot);

// ---- Initialisers (all but the enhancement-power one clear the object first)
void trayobj_InitPower(TrayObj* obj, int iset, int ipow, int third);
void trayobj_InitInspiration(TrayObj* obj, int column, int row);
void trayobj_InitEnhancementPower(TrayObj* obj, int iset, int ipow, int enhancementSlot);
// A macro; each text only when given, cut to its field.
void trayobj_Init(bool hideName, TrayObj* obj, const char* command, const char* shortName, const char* iconName);
void trayobj_InitPlayerSlot(TrayObj* obj, int slotNumber, const char* name);
// The power's, its set's and its category's names from the entity's current build.
void trayobj_SetPowerNames(Entity* e, int iset, TrayObj* obj, int ipow);

// ---- The cursor: one for the whole program; a walk begun inside another replaces it.
// build -1 walks all 720 main slots, else that build's 90; onlyMain 1 stops after the main
// trays, -1 goes on through the server tray.
void tray_IterBegin(Tray* tray, int build, int onlyMain);
void tray_IterNext();
bool tray_IterValid();
// The entry at the cursor (may be null); false and null past the end.
bool tray_IterGet(TrayObj** out);
bool tray_IterNextGet(TrayObj** out);
bool tray_IterGetOrCreate(TrayObj** out);
void tray_IterFree();
void tray_IterPos(int* kind, int* trayNum, int* slot);

// ---- Transfer
void tray_Send(Packet* packet, Entity* e);
// Reads the whole set; it replaces the entity's trays (and its automatic power) only when the
// set was read without a stream error.
void tray_Receive(Packet* packet, Entity* e);
// Inspirations leave the build's main trays, and a power twice in one tray keeps its first slot.
void tray_verifyNoDoubles(Tray* tray, int build);

// ---- Small rules
int tray_NextTrayNum(int n, bool forward);
const char* trayobj_TypeName(int type);  // null for a value without a name
int tray_ItemTypeToInventoryType(int type);
uint32_t tray_InventoryTypeMask(int inventoryType);

// The entity's trays (null without player data).
Tray* tray_Of(const Entity* e);
// The build's trays emptied but for macros (main and server slots).
void tray_ClearKeepingMacros(Entity* e, int build);
// A power into the first empty main slot of the build.
void tray_AddPower(Entity* e, int build, int iset, int ipow, float scale, const char* powerName,
                   const char* setName, const char* categoryName);

// Item type names, for reading and printing types.
struct StaticDefine;
extern const StaticDefine ParseTrayItemType[];
