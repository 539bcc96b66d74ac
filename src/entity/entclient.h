// Client entities: creation and freeing, the look-up by the map server's id, the player
// entity the update reader made, and the per-frame walk that brings every live entity's
// client state up to date (fading, root placement, ground surface, volume triggers, physics
// proxies, the sequencer, costume changes). Main thread only.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct Entity;

inline constexpr float kEntFadeInPerTick = 7.0f;
inline constexpr float kEntOpacityPerTick = 7.0f / 255.0f;
inline constexpr float kEntPlayerPivotHeight = 5.0f;
inline constexpr float kEntSetBackDistance = 0.8f;
inline constexpr float kEntStepLagPerTick = 0.33f;
inline constexpr float kEntGroundMoveMin = 0.01f;
inline constexpr float kEntProxyRange = 50.0f;
inline constexpr float kEntProxyMinLength = 0.0002f;
inline constexpr int kEntFreeCapsuleHandle = 0;

// A new entity with the identity matrix at the origin, physics on, opaque; null when full.
Entity* entCreate();
// Frees a client entity and everything it holds; null is ignored.
void entFree(Entity* e);
// Every entity freed and the server-id map cleared.
void entClientFreeAll();
void entClientFreeAllButPlayer();

// The entity of a map-server id 1 .. 10,239, or null; the Valid form only while it is live.
Entity* entFromId(int serverId);
Entity* entFromIdValid(int serverId);
// The player-data chat name of the first live player entity whose name matches (case
// ignored), or null.
const char* entFindByPlayerName(const char* name);
// The first live player entity of that name (case ignored), or null.
Entity* entFindPlayerByName(const char* name);

// The controlled entity: the movement code's answer when it has one installed, else the own
// player entity the update created.
Entity* entPlayerPtr();
// The own player entity of a create block (also handed to the movement code).
void entSetOwnPlayer(Entity* e);
Entity* entOwnPlayer();
// Called as an entity's record is cleared: it is no longer the own player entity.
void entForgetPlayer(Entity* e);

// The per-frame walk: every live entity's client update, then the frame-wide clean-up.
void entClientProcess();
// One entity's client update; may free it.
void entClientUpdate(Entity* e);

// The frame's figures.
struct EntClientFrame {
    float playerSpeed;  // units per tick
    int updated;        // entities updated by the last walk
};
const EntClientFrame& entClientFrame();

// Developer displays and switches of the walk.
struct EntClientDebug {
    bool bodyShape;  // the player's shoulder scale and the limb fixes on screen
    bool armFix, legFix;
    float shoulderScale;
    bool seqSeedFromSlot;  // every sequencer's random seed becomes its entity's slot + 1
    bool moveRate;         // the move-rate figures of the selected entity
};
EntClientDebug& entClientDebug();
