// Effect definitions: the ".fx" records under "fx/", their load and cache ("fxinfo.bin"), the
// lookup by normalised name, and the checks and derived values of first use.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "entity/entseq.h"
#include "system/mathutil.h"

struct Behavior;
struct ParseTableRow;

// ---- Bits and names of the file format ----

enum FxFlag : uint32_t {
    kFxSoundOnly = 1,
    kFxInheritAlpha = 2,
    kFxIsArmor = 4,
    kFxInheritAnimScale = 8,
    kFxDontInheritBits = 16,
    kFxDontSuppress = 32,
    kFxDontInheritTexFromCostume = 64,
    kFxUseSkinTint = 128,
    kFxIsShield = 256,
    kFxIsWeapon = 512,
    kFxNotCompatibleWithAnimalHead = 1024,
    kFxInheritGeoScale = 2048,
    kFxUseTargetSeq = 4096,
};

// Trigger bits of a condition's "On".
enum FxTrigger : uint32_t {
    kFxTrigTime = 0x2,
    kFxTrigPrimeDied = 0x4,
    kFxTrigPrimeHit = 0x8,
    kFxTrigPrimeBeamHit = 0x10,
    kFxTrigCycle = 0x20,
    kFxTrigPrime1Hit = 0x40,
    kFxTrigPrime2Hit = 0x80,
    kFxTrigPrime3Hit = 0x100,
    kFxTrigPrime4Hit = 0x200,
    kFxTrigPrime5Hit = 0x400,
    kFxTrigTriggerBits = 0x800,
    kFxTrigDeath = 0x1000,
    kFxTrigDefaultSurface = 0x2000,
    kFxTrigPrime6Hit = 0x4000,
    kFxTrigPrime7Hit = 0x8000,
    kFxTrigPrime8Hit = 0x10000,
    kFxTrigPrime9Hit = 0x20000,
    kFxTrigPrime10Hit = 0x40000,
    kFxTrigCollision = 0x80000,
    kFxTrigForce = 0x100000,
    kFxTrigTimeOfDay = 0x200000,
};

enum FxEventType : int {
    kFxEventCreate = 1,
    kFxEventDestroy = 2,
    kFxEventLocal = 3,
    kFxEventStart = 4,
    kFxEventPosit = 5,
    kFxEventStartPositOnly = 6,
    kFxEventPositOnly = 7,
    kFxEventSetState = 8,
    kFxEventIncludeFx = 9,
    kFxEventSetLight = 10,
};

enum FxTransform : int {
    kFxTransformNone = 0,
    kFxTransformPosition = 1,
    kFxTransformRotation = 2,
    kFxTransformScale = 4,
    kFxTransformAll = 7,
    kFxTransformSuperRotation = 10,
};

enum FxEventFlag : int {
    kFxEventAdoptParentEntity = 1,
    kFxEventNoReticle = 2,
    kFxEventPowerLoopingSound = 4,
    kFxEventOneAtATime = 8,
};

inline constexpr int kFxMaxConditions = 100;
inline constexpr int kFxMaxInputs = 30;        // the keyframes an effect's parameters carry
inline constexpr int kFxMaxPartsPerEvent = 20;
inline constexpr int kFxMaxRayLength = 20;     // feet
inline constexpr int kFxNameLookupMax = 300;
inline constexpr int kFxNameLoadMax = 1024;

// ---- Records (parsed fields; derived ones live beside them, see FxInfoDerived) ----

struct FxLine {
    char** tokens;  // EArray
};
struct FxInput {
    char* name;
};
struct FxSplat {
    char* texture1;
    char* texture2;
};
struct FxSound {
    char* name;
    float radius, ramp, volume;
};

struct FxEvent {
    char* name;           // "EName"
    int type;
    int inherit, update;
    const char* at;       // interned
    char* bhvr;
    Behavior** bhvrOverride;  // at most one block is used
    char* jEvent;
    char* cEvent;
    float cThresh;        // as written; the squared form is derived
    uint8_t cDestroy, jDestroy;
    int cRotation;        // 1 = UseWorldUp
    float parentVelocityFraction;
    int hardwareOnly, softwareOnly, physicsOnly, cameraSpace;
    float rayLength;
    char* atRayFx;
    FxLine** geoms;
    FxLine** capes;
    int altPiv;
    char* animPiv;
    FxLine** parts;
    char* anim;
    const char* setState;  // interned
    char* childFx;
    char* magnet;
    char* lookAt;
    char* pMagnet;
    char* pOther;
    FxSplat** splats;
    FxSound** sounds;
    int soundNoRepeat;
    char* worldGroup;
    uint8_t power[2];
    float lifeSpan, lifeSpanJitter;
    FxLine** whiles;
    FxLine** untils;
    int flags;
};

struct FxCondition {
    const char* on;       // interned
    float time, dayStart, dayEnd, dist, chance;
    uint8_t doMany, repeat, repeatJitter, random;
    FxLine** triggerBits;
    float forceThreshold;
    FxEvent** events;
};

struct FxInfoDerived;

struct FxInfo {
    char* name;
    int32_t fileAge;
    int lifeSpan;
    int lighting;
    FxInput** inputs;
    FxCondition** conditions;
    uint32_t flags;
    float performanceRadius;
    float onForceRadius;
    float animScale;
    Vec3 clampMinScale, clampMaxScale;
    FxInfoDerived* derived;  // not parsed: made at load, lives as long as the record
};

struct FxInfoList {
    FxInfo** infos;  // sorted by name once loaded
};

// ---- Values derived at load and at first use ----

struct FxEventDerived {
    float cThreshSquared = 0;  // (CThresh x 1000)^2; the written CThresh stays as read
    bool hasWhile = false, hasUntil = false;
    std::array<uint32_t, kSeqStateWords> whileBits{}, untilBits{};
    std::vector<uint8_t> soundLooping;  // per sound
};
struct FxConditionDerived {
    uint32_t trigger = 0;  // ORed trigger bits
    std::vector<std::array<uint32_t, kSeqStateWords>> lineBits;  // one set per "TriggerBits" line
    std::vector<FxEventDerived> events;
};
struct FxInfoDerived {
    bool initialised = false;
    bool hasDeath = false, hasForce = false;
    bool hueDone = false;
    int hue = 0;  // degrees, a multiple of 10
    std::vector<const char*> inputNames;  // interned: "Origin", "Target", bone names...
    float largestSoundRadius = 0;
    std::vector<FxConditionDerived> conditions;
};

const FxEventDerived* fxEventDerived(const FxInfo* info, int condition, int event);

// ---- Upward and sideways hooks (each does nothing until installed) ----

// One particle system's colour path for the dominant hue: colours per time step (RGB 0..255).
struct FxHuePath {
    const uint8_t (*colors)[3];
    int length;
    float fadeInBy, fadeOutStart, fadeOutBy;
    float newPerFrame, alpha;
};
struct FxInfoHooks {
    bool (*soundIsLooping)(const char* name) = nullptr;  // sound system; false while it is off
    bool (*particleHuePath)(const char* partName, FxHuePath* out) = nullptr;  // particle systems
};
void fxInfoSetHooks(const FxInfoHooks& hooks);
const FxInfoHooks& fxInfoHooks();

// ---- Interface ----

extern const ParseTableRow ParseFxInfoList[];

// Loads every ".fx" under "fx" (only "fx/generic/dummy.fx" under "nofx"), from "bin/fxinfo.bin"
// when it holds them, otherwise from the text files, then writes the cache. True when every
// definition validated.
bool fxLoadFxInfos();
// Names normalised, each definition validated, the list sorted; true when all validated.
bool fxInfoLoadCallback(FxInfoList* list);
FxInfo* fxGetFxInfo(const char* name);
bool fxInitFxInfo(FxInfo* info);
bool fxInfoValidate(FxInfo* info);
bool fxInfoHasFlags(const FxInfo* info, uint32_t mask);
void fxInfoComputeHue(FxInfo* info);
// Parses one file into a fresh record kept for the process; validated. Null when it fails.
FxInfo* fxInfoReloadFile(const char* path);
// A name made relative to the definition's folder when it begins with ':' (see the .cpp).
void fxFixRelativeName(char* name, int size, const char* fxName);
// The trigger bits of an "On" name, 0 for none.
uint32_t fxTriggerFromName(const char* name);

int fxInfoCount();
FxInfo* fxInfoAt(int index);  // in name order
void fxInfoForEachName(void (*fn)(const char* name, void* context), void* context);
// Effect geometry loaded ahead of use (in the background, held by the character-and-effect
// tree): every ".geo" under "player_library" whose path has "cape", then "door", then all under
// "object_library/FX/Flags", then the effect- and item-library files that "Geom" lines name.
void fxPreloadGeometry();
std::vector<std::string> fxPreloadGeometryFiles();  // the files, in load order
// The ".geo" files under folder whose path contains filter (any case; none takes all), appended.
void fxPreloadGeoFolder(const char* filter, const char* folder, std::vector<std::string>* out);
void fxInfoFreeAll();
