// Effect geometry nodes as the engine sees them: records in the effect's node list, made by
// events, aged each update, killed (dying, then dead) and destroyed. The node's own drawing,
// behaviours, particles, capes and sounds hang on this record; until they are built a node
// carries only what the engine's rules read.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct FxEvent;
struct FxObject;
struct GfxNode;

inline constexpr int kFxGeoNameSize = 64;

enum FxGeoState : uint8_t {
    kFxGeoAlive = 0,
    kFxGeoDying = 1,  // fading out
    kFxGeoDead = 2,   // fully faded: destroyed by the node pass
};

struct FxGeo {
    uint32_t handle;
    FxGeo* next;  // older
    FxGeo* prev;  // newer
    FxObject* fx;
    const FxEvent* event;  // null for a root node
    int condition, eventIndex;
    char name[kFxGeoNameSize];
    GfxNode* parentNode;  // the graphics node it was attached at, when one was given
    Mat4 mat;             // world matrix
    float age;
    float lifeSpan;       // 0: unlimited
    uint8_t state;
    uint8_t root;
    uint8_t deathNode;    // made by a death-triggered event
    uint8_t alpha;
    uint8_t hidden;
    uint8_t splat;
    uint8_t tint[3];
    uint8_t primary[4], secondary[4];
    uint8_t tinted;       // primary and secondary set from the parameters
    uint32_t childFx;     // handle
    uint32_t physicsBody; // handle in the contact layer; 0 none
    Vec3 velocity, angVelocity;
};

// Pool "fxEngineInitialize" of 200 per chunk; fxGeoDestroyPool frees it (engine start).
void fxGeoInitPool();
void fxGeoDestroyPool();
int fxGeoLiveCount();

// A node at mat under the effect (newest first), with a handle; null when none can be had.
FxGeo* fxGeoCreate(FxObject* fx, const FxEvent* event, int condition, int eventIndex, const char* name,
                   GfxNode* parent, const Mat4 mat, bool root);
// Starts the fade out of a living node.
void fxGeoKill(FxGeo* node);
// Unlinks and frees the node; its child effect is deleted (hard with the flag).
void fxGeoDestroy(FxGeo* node, bool hard);
// One frame: ages the node by the step times the time scale; a dying node finishes fading.
// True while it lives (alive or dying).
bool fxGeoUpdate(FxGeo* node, uint32_t triggers, int alpha, float timeScale);
// The effect's node of that name (no case) that is not dead; null when none.
FxGeo* fxGeoFind(FxObject* fx, const char* name);
FxGeo* fxGeoFromHandle(uint32_t handle);
