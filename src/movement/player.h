// The controlled entity and the player accessors: which entity stands for the local player,
// which one the player's input drives, and the detached camera entity of the creation, tailor
// and game-state screens. Main thread only.
#pragma once

#include "system/mathutil.h"

struct Entity;
struct Packet;
struct SeqInst;

// The camera entity's angles before the first turn, and after a turn by exactly 0 degrees.
inline constexpr float kPlayerCamEntStartYaw = 3.4906585f;   // 200 degrees
inline constexpr float kPlayerCamEntResetYaw = 0.34906585f;  // 20 degrees
// The camera height of an entity without a sequencer or entity type, and of a type giving 0.
inline constexpr float kPlayerDefaultCameraHeight = 6.0f;

// The controlled entity: the override, else the alternate one in alternate mode (> 0), else the
// player entity. Null before login.
Entity* playerPtr();
// The entity that receives input: none while input is suspended; with an override, the override
// when it takes input and none when not; else the player entity (never the alternate one).
Entity* playerGetEntForInput();
// The player slot, or the alternate slot while the alternate mode is above 0.
Entity* playerGetEnt();
void playerSetEnt(Entity* e);
Entity* playerGetOverrideEnt();
// Hands control to e (reading the player's full update for it from packet), or back to the
// player with null. Nothing without a player entity. Another non-player entity in control is
// released first.
void playerSetControlledEnt(Entity* e, Packet* packet, bool takesInput);
// A full update: the override forgotten.
void playerClearControlled();

void playerSetInputSuspended(bool suspended);
bool playerIsInputSuspended();
// > 0: the alternate entity stands in for the player; 0: none; < 0: set up but parked. Screens
// park and resume by negating the value, so its magnitude survives.
void playerSetAltMode(int mode);
int playerGetAltMode();
void playerSetAltEnt(Entity* e);

// The controlled entity's position; out untouched when there is none.
void playerGetPos(Vec3 out);
void playerSetPosInstantly(const Vec3 pos);
void playerSetMat(const Mat4 mat);
void playerSetNoCollision(bool on);
// The two low bits of the controlled entity's slot flags become the value's.
void playerSetSlotDisplayBits(int value);

// The detached camera entity, made on the first call that allows it.
Entity* playerGetCamEnt(bool create);
// Forgets it (the entity code frees the entity itself).
void playerClearCamEnt();
// Turns it by degrees; exactly 0 resets its angles first, whether or not it exists.
void playerCamEntTurn(float degrees);
float playerCamEntGetYaw();  // degrees
// The controlled entity's entity-type camera height (6 when it gives 0) times the sequencer's
// vertical scale; 6 without one.
float playerGetCameraHeight();
// The default camera pitch for a zoom distance: -(2 + 0.36 d) degrees, in radians.
float playerDefaultCameraPitch(float zoomDistance);

// What the controlled-entity code needs of the subsystems above it: the costume body-type
// change of the camera entity, and the camera height an entity's sequencer gives. Members left
// null do nothing (no body-type change; the default height).
struct PlayerHooks {
    // The sequencer's entity-type camera height and its vertical scale; false without a type.
    bool (*seqCameraHeight)(const SeqInst* seq, float* typeHeight, float* verticalScale) = nullptr;
};
void playerSetHooks(const PlayerHooks& hooks);
const PlayerHooks& playerHooks();

// Installs the accessors into the entity, map-link and shell service tables.
void playerInstallServices();

// Every player global back to its start (tests).
void playerResetForTests();
