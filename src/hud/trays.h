// The power-tray model behind the tray windows: which tray each row shows, reading and filling
// slots of the current build, copying objects with the whole-set message to the map server,
// the shown and held rows, tray paging, tidying, and the server-controlled tray filled from the
// powers that carry a tray priority. The records and the set's wire form are the entity code's
// (entity/tray.h). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "entity/tray.h"

struct Character;
struct Entity;
struct Power;

inline constexpr int kTrayRows = 4;  // rows 0..2 of the tray window, row 3 the extra tray
inline constexpr int kTrayRowExtra = 3;
inline constexpr float kTrayRechargeFloor = 0.1f;

// The tray windows' display state kept in a slot's object (the fields are theirs).
inline constexpr int32_t kTrayObjGrown = 1;  // displayState bit: the icon reached full size
inline constexpr int32_t kTrayObjAuto = 2;   // displayState bit: draws the auto overlay
float trayObjSparkle(const TrayObj* obj);
void trayObjSetSparkle(TrayObj* obj, float t);

struct ServerTrayEntry {
    int priority;
    int iset;
    int ipow;
};

struct TrayModel {
    int stickyFlags = 1;  // bit r: row r shown for good (bit 0 always)
    int heldFlags = 0;    // bit r: row r shown while its key is held
    std::vector<ServerTrayEntry> serverList;  // highest priority first
    bool serverHasPowers = false;
    bool runningMacro = false;
};
TrayModel& trayModel();
void trayModelResetForTests();

// The player's entity, its character and its trays (null when any is missing).
Entity* trayPlayer();
Tray* trayPlayerTrays();
// The power of the character's current build at (iset, ipow), or null.
Power* trayCharPower(const Character* c, int iset, int ipow);

// ---- Copying and the set message
// Copies and, when asked and either object is a tray kind, sends the whole set.
void trayObjCopy(TrayObj* dest, const TrayObj* src, bool update);
// CLIENTINP_RECEIVE_TRAYS with the player's set; nothing before a clean receive of the set.
void traySendUpdate();

// ---- Slots
TrayObj* traySlotGet(Entity* e, int kind, int trayNum, int slot);
bool traySlotHasType(Entity* e, int trayNum, int slot, int type);
bool trayContainsPower(const TrayObj* power, int trayNum);
TrayObj* trayFindPowerByName(Entity* e, const char* name);
bool trayObjPowerIsOn(const TrayObj* obj, Entity* e);
void trayObjRechargeFraction(const TrayObj* obj, Entity* e, float* fraction);

// ---- Adding
void trayAddToFirstEmptySlot(const TrayObj* obj);
void trayAddPreferLastSlot(const TrayObj* obj);
void trayAddToShownTray(const TrayObj* obj);

// ---- Rows
bool trayRowShown(int row);
int trayRowsShownCount();
int trayTopShownTray(Entity* e);
int trayNextStickyFlags();
bool trayLayoutSwitched();
// The tray number a row shows, or -1.
int trayRowTray(int row);
void trayCycle(int row, bool forward);
void trayGotoVariant(int trayNum, int row);
// "alttraysticky": the next sticky step, told to the server (CLIENTINP_TRAY_MODE).
void trayStickyStep();

// ---- Tidying
void trayClear();
void trayPruneInvalid();

// ---- The server tray
void serverTrayListRebuild();
void serverTrayListAdd(const Power* power);
void serverTrayListUpdatePower(const Power* power);
void serverTrayListRemove(int iset, int ipow);
void serverTrayListClear();
void serverTrayUpdate(Entity* e);
