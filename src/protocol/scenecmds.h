// The map server's floating numbers and texts over entities, attention texts, sounds, screen
// desaturation, visited-map fog, waypoints, cutscenes, facing and the client state.
//
// The visited-map records, the task visit-location list, the cutscene state and the client
// state are kept here until the map display, the missions, the graphics frame and player
// movement own them.
#pragma once

#include "system/mathutil.h"

#include <cstdint>

inline constexpr int kVisitedMapBits = 8192;
inline constexpr int kVisitedMapWords = kVisitedMapBits / 32;
inline constexpr int kClientStateCount = 6;
inline constexpr int kSoundOwnerMusic = 100000;
inline constexpr int kSoundOwnerInterface = 100001;
inline constexpr uint32_t kCombatNoticeColour = 0x90c8ea00;
inline constexpr uint32_t kFoundTextColour = 0xffff00ff;
inline constexpr int kFocusTime = 300000;
inline constexpr float kFocusNearFactor = 0.3f;
inline constexpr float kFocusFarFactor = 2.0f;
inline constexpr float kFocusDefault = -1;  // the graphics frame's own distance
inline constexpr int kFloaterKindPlain = 1;
inline constexpr int kFloaterKindPlainToo = 8;
inline constexpr int kFloaterKindCombat = 5;
inline constexpr int kFloaterKindFound = 6;
inline constexpr int kFloaterKindAlert = 10;
inline constexpr int kOptionHideInspirationsFull = 41;
inline constexpr int kOptionHideSalvageFull = 42;
inline constexpr int kOptionHideRecipesFull = 43;
inline constexpr int kOptionHideEnhancementsFull = 44;

// A player's fog of war on one map; the map display loads and saves them.
struct VisitedMap {
    int playerDbId;
    int mapId;
    int flag;
    uint32_t bits[kVisitedMapWords];
};

// The depth-of-field effect a cutscene asks for (state 0 none, 1 or 2 running).
struct CutsceneFocus {
    int state;
    float focus;     // as received
    float focusValue;
    float distance, nearDistance, farDistance;  // kFocusDefault: the graphics frame's own
    float nearWeight, farWeight;
    int time;
};

struct CutsceneState {
    bool active;
    Mat4 camera;     // rotation rows, then the position
    Mat4 start;      // the camera at the start of a move
    Mat4 target;
    float targetExtra;
    uint32_t startTime, endTime;  // seconds since 2000; 0 without a move
    char* music;     // waiting to be played (its sound definition has flag 1); owned
    CutsceneFocus focus;
};

void sceneCmdsInstallHandlers();

// floaterShow: the text over the entity by kind; nothing for an invalid entity.
void floaterShow(int entity, const char* text, float duration, uint32_t colour, int kind);
// The found texts (kind 6): colour, style and sound by the key.
void floaterShowFound(uint32_t colour, const char* key);

const CutsceneState* cutsceneState();
// The client state, its flag and the name of a state ("" outside 0 to 5).
int clientStateCurrent(int* flag);
const char* clientStateName(int state);
// The task visit-location list.
int taskVisitLocationCount();
const char* taskVisitLocation(int index);
// The player's visited-map record of a map; null when there is none.
VisitedMap* visitedMapFind(int playerDbId, int mapId);
int visitedMapCount();
// Appends a copy of a record read from the player's files; the store owns it.
VisitedMap* visitedMapAdd(const VisitedMap& record);

void sceneCmdsResetForTests();
