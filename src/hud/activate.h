// Power activation from the trays: the checks before anything is sent (level, trade,
// confusion, taunt, target choice), the activation, location activation, default power, stance
// and cancel commands, macros, and the one pending location pick that the 3-D cursor runs.
// The pick's state and range are the cursor's own (CursorState targetMode and targetRange).
// Main thread only.
#pragma once

#include <cstdint>

#include "entity/tray.h"
#include "system/mathutil.h"

struct BasePower;
struct Power;
struct Entity;

inline constexpr int kChatTypeActivation = 23;
inline constexpr int kFloaterConfused = 5;
inline constexpr float kPetCommandPickRange = 100;
inline constexpr int kStanceIdleSeconds = 25;

// Pick states.
inline constexpr int kPickNone = 0;
inline constexpr int kPickOutOfRange = 1;
inline constexpr int kPickInRange = 2;
inline constexpr int kPickUnusable = 3;
inline constexpr int kPickNoPoint = 4;
inline constexpr int kPickAlongRay = 5;

int trayPickState();
void traySetPickState(int state);
float trayPickRange();
// The object waiting for a location (a copy), or null when no pick is pending.
const TrayObj* trayPendingObj();
bool trayPickPending();
// Starts a location pick for the object (a copy is kept); the cursor draws it out of range first.
void trayLocationPickStart(const TrayObj* obj);
void trayPendingClear();
// The pending object is forgotten; the state stays until the next frame clears the pick.
void trayPendingDrop();
void activateResetForTests();

void trayPowerActivate(Entity* player, const TrayObj* obj);
void trayExecSlot(Entity* e, int kind, int trayNum, int slot);
void traySendActivate(const TrayObj* obj, Entity* e, Entity* target);
void traySendActivateAtLocation(Entity* e, Entity* target, const Vec3 location);
void traySetStance(Entity* e, const TrayObj* obj, bool send);
void trayClearStance(Entity* e);
void traySetDefaultPower(const TrayObj* obj, Entity* e);
bool trayIsDefaultPower(const TrayObj* obj);
bool trayTargetSuitsPower(const BasePower* power);
// Whether the tray may fire the power now: its modes, the trade, its requirements (players
// without access) and the level it was bought at.
bool trayPowerUsable(Entity* e, const Power* power);
void traySendCancelQueued();
void trayCancelWindup();
void trayAbortQueuedPower();
void trayTogglePower(const char* name, Entity* e, int direction);
void traySetAutoPower(const char* name, Entity* e);
// slot -1: the first empty main slot; 0..89 a flat slot of the current build; else nothing.
void trayMacro(int slot, const char* name, const char* command);
void trayLocationPickRange();
void trayLocationPickUpdate(Entity* player, Mat4 cursor);
// Seconds since 2000 of the last activation or stance request.
uint32_t trayLastActivateTime();
// The 15-bit draw of the confusion switch; tests put a fixed sequence in.
void activateSetRandom(int (*draw)());
