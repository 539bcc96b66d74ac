// A demo as playback holds it: one subject per entity id (and the camera, dynamic objects and
// sky), each a time-ordered list of keyframes filled from the lines of that subject and time.
#pragma once

#include "app/demo.h"
#include "app/services.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Keyframe flags; bits 5 to 12 hold the translucency 0..255.
inline constexpr uint32_t kDemoKeyCreated = 1;
inline constexpr uint32_t kDemoKeyRemoved = 2;
inline constexpr uint32_t kDemoKeyLook = 4;
inline constexpr uint32_t kDemoKeyPosition = 8;
inline constexpr uint32_t kDemoKeyOrientation = 16;
inline constexpr int kDemoKeyTranslucencyShift = 5;
inline constexpr uint32_t kDemoKeyTranslucencyMask = 0xffu << kDemoKeyTranslucencyShift;

struct DemoPartData {
    std::string geometry, texture1, texture2, effect;
    uint32_t colors[4] = {};
};

struct DemoLookData {
    int kind = kDemoLookNone;
    std::string sequencer;
    int npcIndex = -1;
    std::string npcName;
    int costumeNumber = 0;
    int bodyType = 0;
    uint32_t skinColor = 0;
    float scales[kDemoScales] = {};
    std::vector<DemoPartData> parts;
};

struct DemoTextEvent {
    std::string text;
    int kind = 0;    // the floater kind, or the chat channel
    int number = 0;  // chat only
    bool isFloat = false;
};

struct DemoDamageEvent {
    int entityId = 0;
    float amount = 0;
    std::string text;
};

struct DemoKeyframe {
    int64_t time = 0;
    uint32_t flags = 0;
    Vec3 position = {};
    Vec3 pyr = {};
    std::string move;
    int moveNumber = -1;
    std::string name;
    int generation = 0;
    // Its own look (flag kDemoKeyLook) or, after loading, the last one before it.
    std::shared_ptr<DemoLookData> look;
    std::vector<DemoFxEvent> fx;
    std::vector<DemoTextEvent> texts;
    std::vector<DemoDamageEvent> damage;
    bool hasRagdoll = false;
    std::vector<uint32_t> ragdollValues;
    int ragdollCount = 0, ragdollFirst = 0, ragdollSecond = 0, ragdollDelta = 0;
    float hitPoints = -1, maxHitPoints = -1;
    std::string dynLib;
    std::string dynArray;
    bool hasSky = false;
    int sky1 = 0, sky2 = 0;
    float skyFade = 0;
};

struct DemoSubject {
    int id = 0;
    std::vector<DemoKeyframe> keys;
    int lastApplied = -1;
    int lastFound = 0;  // where the next state search starts
    // While reading: the last position and orientation given, and the look the scale lines
    // after a "COSTUME" line fill.
    Vec3 lastPosition = {};
    Vec3 lastPyr = {};
};

struct DemoData {
    std::vector<std::unique_ptr<DemoSubject>> subjects;  // in the order first seen
    DemoSubject* byId[kDemoEntityIds] = {};              // entity subjects
    DemoSubject* camera = nullptr;
    DemoSubject* dynGroups = nullptr;
    DemoSubject* sky = nullptr;
    int playerId = 0;
    char map[kDemoMapNameMax + 1] = "";
    float timeOfDay = 0;
    int64_t firstTime = 0, lastTime = 0;
};

// The lines after a demo text's version-2 header as the reader takes them: each of at least
// three words with its running time (1 plus three times the steps so far) and its subject (a
// server id, or a kDemoSubject value for "CAM", "DYNGROUPS" and "SKYFILE"). The text is cut
// into words in place. False, with the file named in an error report, when the header is not
// "Version 2".
using DemoLineFn = void (*)(int64_t time, int subject, char* const* words, int count,
                            void* context);
bool demoForEachLine(char* text, int length, const char* name, DemoLineFn fn, void* context);
inline constexpr const char* kDemoBadHeader = "Don't know how to load this demo file.";
// Whether the last read failed on its first line (not a version-2 header), not for want of a
// file.
bool demoReadRefusedHeader();

// The demo read last (empty before any).
DemoData& demoData();
void demoDataClear();

// A subject's state at time t: the keyframe at or before it, with position and orientation
// moved towards the next one when they lie 1 to 3000 units apart; false before the subject's
// first keyframe. Searches on from the subject's last found keyframe.
struct DemoState {
    const DemoKeyframe* key;
    int index;
    bool present;  // the keyframe is not a removal
    Vec3 position;
    Vec3 pyr;
};
bool demoFindState(DemoSubject* subject, int64_t t, DemoState* out);
