// What the mouse means in the 3-D world once the interface windows had it: the pick under the
// mouse, the cursor it deserves, and what a click does there (select, touch, use a door, read a
// plaque, open a kiosk or a base interaction, walk there, follow on a double click, drop a
// dragged tray object, place a location-targeted power). Requests go to the map server as
// client commands in the client input packet. Main thread only.
#pragma once

#include <cstdint>

#include "entity/entpick.h"
#include "system/mathutil.h"

struct Entity;
struct GroupDef;

inline constexpr float kWorldUseDistance = 15;  // touch and use: squared distance < 225
inline constexpr float kWorldPickDistance = 300;
inline constexpr float kWorldPickTargeting = 610;
inline constexpr float kWorldPickPlacing = 10000;
inline constexpr float kWorldPickClickToMove = 15000;
inline constexpr float kClickToMoveDefault = 150;
inline constexpr float kDoubleClickSeconds = 0.5f;
inline constexpr int kTouchNpcIdWidth = 12;
inline constexpr int kBaseItemIdWidth = 8;
inline constexpr int kWdwStoredSalvage = 83;
inline constexpr int kWdwBaseStorage = 71;
inline constexpr const char* kCursorHandOpen = "cursor_hand_open.tga";
inline constexpr const char* kCursorSelectEnemy = "cursor_select_enemy.tga";
inline constexpr const char* kCursorFriendly = "cursor_friendly.tga";
inline constexpr const char* kReallyTradeCombined = "ReallyTradeCombinedEnhancement";

// Tray object types a drop tells apart.
inline constexpr int kTrayPower = 1, kTrayInspiration = 2, kTrayEnhancement = 5, kTrayMacro = 6,
                     kTraySalvage = 11, kTrayItem = 17;
// Base item functions of the storage bins.
inline constexpr int kBinSalvage = 14, kBinInspiration = 15, kBinEnhancement = 16;

// A dragged tray object as the power tray describes it.
struct TrayDrag {
    int type;
    int slot[3];       // its source slot (tray, row, column or inventory indices)
    int amount;        // what the source holds
    int combineCount;  // of an enhancement: above 0 once combined
    void* object;      // the tray's own record
};

struct BaseItem {
    int id;
    int function;     // 14, 15 and 16 the storage bins
    int storageFlags; // the two storage-use flags
    bool interactive; // an interactive base item stands under an entity
};

// What the world clicks ask of the subsystems above the interface (HUD and power tray, chat's
// gifts, missions' visit locations, bases, the kiosk command). Null members: neutral (nothing
// done, false or 0).
struct WorldClickHooks {
    // HUD and the power tray.
    void (*targetSetEntity)(Entity* e) = nullptr;
    void (*contextMenuOpen)(Entity* e) = nullptr;
    void (*abortQueuedPower)() = nullptr;
    void (*targetingStep)() = nullptr;  // before the pick while placing a power
    void (*placementStep)(const Mat4 mat) = nullptr;  // validates, sets targetMode 2, fires on click
    bool (*dragging)(TrayDrag* out) = nullptr;  // a tray object is being dragged
    void (*dragEnd)() = nullptr;
    bool (*slotHolds)(const TrayDrag* drag) = nullptr;  // the source slot still holds it
    void (*putBack)(const TrayDrag* drag) = nullptr;    // into its tray slot, with the server's update
    bool (*mastermindPet)(Entity* pet) = nullptr;       // a pet of the player, who is a Mastermind
    bool (*noInteraction)() = nullptr;
    bool (*confused)() = nullptr;
    // Chat and social: the object given to the entity of that server id.
    void (*gift)(const TrayDrag* drag, int serverId) = nullptr;
    // Missions: one of the player's current visit locations (no case).
    bool (*visitLocation)(const char* name) = nullptr;
    // Bases and arena.
    bool (*baseItem)(int identifier, BaseItem* out) = nullptr;
    bool (*onInteractiveItem)(Entity* e) = nullptr;
    bool (*arenaForbidsGift)() = nullptr;
    void (*binStore)(const TrayDrag* drag, const BaseItem* bin, int amount) = nullptr;
    int (*storageWindowBin)() = nullptr;  // the bin the storage window shows; 0 none
    void (*setStorageWindowBin)(int id) = nullptr;
    void (*rememberStorage)(const Vec3 pos) = nullptr;
    // The kiosk command's function, with the kiosk's name as one argument.
    void (*kioskHome)(const char* name) = nullptr;
    bool (*zowie)(const Entity* player) = nullptr;  // the player's entity carries the Zowie flag
    bool (*isFoe)(Entity* critter) = nullptr;
    int (*objectIdentifier)(const void* tracker) = nullptr;  // a base item's identifier; 0 none
};
// What a report of a missing member says is lost.
inline const char* standInLost(const WorldClickHooks*) { return "the world click goes without it"; }
void worldClickSetHooks(const WorldClickHooks& hooks);
const WorldClickHooks& worldClickHooks();

// The world object of a pick: its definition and the identifier of base items.
struct WorldPick {
    PickResult result;
    bool hitWorld;
    Vec3 end;  // where the pick line ended
    int extra;
};

void handleCursor();
void cursorWorldUpdate(Entity* player);

bool clickToMoveEnabled();
float clickToMoveDistance();
bool objectIgnoredByPick(const GroupDef* def);
bool objectIsUsable(const GroupDef* def, const Entity* player);
// selectClick: a press on it selects it; hover: it shows a hover cursor.
void entityCursorFlags(Entity* e, Entity* player, bool* selectClick, bool* hover);
void cursorOnEntity(Entity* e, Entity* player);
void cursorOnObject(const GroupDef* def, Entity* player, int extra, const Mat4 hit);
void objectClick(Entity* player, const GroupDef* def, const Vec3 point, int extra);
void objectInteract(Entity* player, const GroupDef* def, const Vec3 point, int extra);
void clickToMove(Entity* player);
void targetPlacement(Entity* player, const WorldPick& pick);
void entityPlacement(const WorldPick& pick);
// Called in every frame in which a drag may drop: the first call arms, the next one acts.
void dragDrop(const WorldPick& pick, Entity* player);
bool dragDropArmed();
// The drop waiting for the answer to the combined-enhancement question, if any.
bool dragDropAsking();

// The point where the line from a through b leaves the sphere (the larger root); the centre
// and false when the line misses it.
bool segmentSphereExit(const Vec3 a, const Vec3 b, const Vec3 centre, float radius, Vec3 out);

// The follow layer's arrival action of a walk to a double-clicked object.
void worldObjectArrived(int action, const Vec3 pos);

// Seconds for the double-click timer (null: the tick clock); tests set their own.
void worldClickSetClock(double (*seconds)());
Entity* worldClickEntityUnderMouse();
void worldClickResetForTests();
