// The power customisation preview: the selected power laid out as a timeline of events (its
// animation bits, effects, the pets it summons) played by the creation screens' preview
// character against an invisible target standing at the power's range, cleared with every
// effect and entity it made. Times are frames (thirtieths of a second).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system/mathutil.h"

struct AttribModTemplate;
struct BasePower;
struct Costume;
struct Entity;
struct PowerFX;

inline constexpr int kPreviewSlots = 100;  // the end entry included
inline constexpr float kPreviewEndTime = 1000000.0f;
inline constexpr float kPreviewMaxGap = 150.0f;
inline constexpr float kPreviewRestartDelay = 90.0f;
inline constexpr int kPreviewMaxPets = 3;
inline constexpr float kPreviewMinDistance = 2.0f;
inline constexpr float kPreviewMaxDistance = 15.0f;
// State bits the preview sets by number.
inline constexpr int kPreviewBitIdle = 54;      // until the cycle's first event fires
inline constexpr int kPreviewBitRestA = 11;     // with 47: nothing to play
inline constexpr int kPreviewBitRestB = 47;
inline constexpr int kPreviewBitPetSpawn = 78;

enum PreviewEventKind : int {
    kPreviewEnd = 0,
    kPreviewFx = 1,
    kPreviewBits = 2,
    kPreviewTranslucency = 3,
    kPreviewRestart = 4,
    kPreviewPlace = 5,
    kPreviewHold = 6,
    kPreviewRelease = 7,
    kPreviewCostume = 8,
};

// An effect input: an entity's sequencer, or (no entity) a position taken relative to the
// event's entity.
struct PreviewInput {
    Entity* entity = nullptr;
    Vec3 position = {0, 0, 0};
};

struct PreviewEvent {
    int kind = kPreviewEnd;
    float time = kPreviewEndTime;
    const char* effect = nullptr;  // kPreviewFx; the definitions' text
    PreviewInput inputs[2];
    int inputCount = 0;
    const int* bits = nullptr;  // kPreviewBits, kPreviewHold, kPreviewRelease: a definition list
    int bitCount = 0;
    int singleBit = -1;  // in place of a list
    Entity* entity = nullptr;
    float value = 0;                   // kPreviewTranslucency
    const char* costumeName = nullptr;  // kPreviewCostume
};

struct PreviewHeld {
    Entity* entity;
    const int* bits;
    int bitCount;
    bool active;
};

struct PowerCustPreview {
    PreviewEvent events[kPreviewSlots];
    int count = 1;  // the end entry included
    int dropped = 0;  // events that found the timeline full
    int position = 0;
    float time = 0;
    bool restart = false;
    bool fired = false;  // an event of this cycle has fired
    std::vector<PreviewHeld> held;
    Entity* target = nullptr;
    Entity* caster = nullptr;  // the preview character the timeline was built for
    std::vector<Entity*> pets;
    std::vector<int> effects;  // handles of the entity code's effect services
    // Where each made entity stands, relative to the preview character.
    struct Placement {
        Entity* entity;
        Mat4 local;
    };
    std::vector<Placement> placements;
    // Costumes put aside by kind-8 events, one per entity.
    struct Aside {
        Entity* entity;
        Costume* costume;
        Costume* ownedCostume;
        int bits;
    };
    std::vector<Aside> aside;
    std::vector<std::string> stateHistory;  // "debugPowerCustAnim": newest last
    std::vector<float> stateAges;
};
const PowerCustPreview& powerCustPreview();

// The preview character: the detached camera entity the creation screens show.
Entity* powerCustPreviewCharacter();
// The invisible target, none before a build makes it.
Entity* powerCustPreviewTarget();

// Effects (the entity code's effect services) and pets destroyed, target freed, timeline emptied, the preview character visible
// again in its own costume.
void powerCustClearPreview();
// The selected power's timeline (an empty one without a selected power).
void powerCustBuildPreview();
// Cleared and built again: what a change of power, theme or colour runs.
void powerCustRebuildPreview();
// Plays the timeline; once a frame.
void powerCustPreviewTick();

// The effect block the selected power's token gives a power (Token or AltTheme; no token: the
// power's own), none when no theme matches.
const PowerFX* powerCustFxFor(const BasePower* power);
// Frames from activation to the hit at a distance.
float powerCustHitTime(const BasePower* power, float distance);
// The target distance of the selected power: its Range within 2 and 15; 15 without one.
float powerCustPreviewDistance();

// The timeline as text, one event a line, for the tests' goldens and the debug display.
std::string powerCustPreviewText();

void powerCustPreviewResetForTests();
