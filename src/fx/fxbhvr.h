// Behaviours: how an effect node moves, spins, scales, fades, colours, shakes the camera, lays
// a splat and acts as a physics body. ".bhvr" records under "fx/", cached in "behaviors.bin",
// looked up by normalised name and finished on first use. Also the colour paths that behaviours
// and particle systems share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "system/mathutil.h"

struct ParseTableRow;
struct StAnim;

// ---- Colour paths: a start colour and four further stops, each reached at its time ----

inline constexpr int kFxColorStops = 5;

struct FxColorStop {
    uint8_t rgb[3];
    int time;
    float primaryTint, secondaryTint;  // percent of the effect's tint colours in this stop
};
struct FxColorPath {
    FxColorStop stops[kFxColorStops];
};

// The parse rows of a colour path at byte offset path of the record: "StartColor" and
// "BeColor1".."BeColor4" (also "Rgb0".."Rgb4"), their times, and the tint weights of each stop.
// Behaviours and particle systems read their colours with the same keywords.
#define FX_COLOR_STOP(path, i, field) \
    ((path) + offsetof(FxColorPath, stops) + (i) * sizeof(FxColorStop) + offsetof(FxColorStop, field))
#define FX_COLOR_PATH_ROWS(path) \
    {"StartColor", (TOK_U8 | FIXED_ARRAY), FX_COLOR_STOP(path, 0, rgb), 3, nullptr, 0}, \
    {"Rgb0", (TOK_U8 | FIXED_ARRAY) | REDUNDANTNAME, FX_COLOR_STOP(path, 0, rgb), 3, nullptr, 0}, \
    {"BeColor1", (TOK_U8 | FIXED_ARRAY), FX_COLOR_STOP(path, 1, rgb), 3, nullptr, 0}, \
    {"Rgb1", (TOK_U8 | FIXED_ARRAY) | REDUNDANTNAME, FX_COLOR_STOP(path, 1, rgb), 3, nullptr, 0}, \
    {"BeColor2", (TOK_U8 | FIXED_ARRAY), FX_COLOR_STOP(path, 2, rgb), 3, nullptr, 0}, \
    {"Rgb2", (TOK_U8 | FIXED_ARRAY) | REDUNDANTNAME, FX_COLOR_STOP(path, 2, rgb), 3, nullptr, 0}, \
    {"BeColor3", (TOK_U8 | FIXED_ARRAY), FX_COLOR_STOP(path, 3, rgb), 3, nullptr, 0}, \
    {"Rgb3", (TOK_U8 | FIXED_ARRAY) | REDUNDANTNAME, FX_COLOR_STOP(path, 3, rgb), 3, nullptr, 0}, \
    {"BeColor4", (TOK_U8 | FIXED_ARRAY), FX_COLOR_STOP(path, 4, rgb), 3, nullptr, 0}, \
    {"Rgb4", (TOK_U8 | FIXED_ARRAY) | REDUNDANTNAME, FX_COLOR_STOP(path, 4, rgb), 3, nullptr, 0}, \
    {"ByTime1", TOK_INT, FX_COLOR_STOP(path, 1, time), 0, nullptr, 0}, \
    {"Rgb0Time", TOK_INT | REDUNDANTNAME, FX_COLOR_STOP(path, 1, time), 0, nullptr, 0}, \
    {"ByTime2", TOK_INT, FX_COLOR_STOP(path, 2, time), 0, nullptr, 0}, \
    {"Rgb1Time", TOK_INT | REDUNDANTNAME, FX_COLOR_STOP(path, 2, time), 0, nullptr, 0}, \
    {"ByTime3", TOK_INT, FX_COLOR_STOP(path, 3, time), 0, nullptr, 0}, \
    {"Rgb2Time", TOK_INT | REDUNDANTNAME, FX_COLOR_STOP(path, 3, time), 0, nullptr, 0}, \
    {"ByTime4", TOK_INT, FX_COLOR_STOP(path, 4, time), 0, nullptr, 0}, \
    {"Rgb3Time", TOK_INT | REDUNDANTNAME, FX_COLOR_STOP(path, 4, time), 0, nullptr, 0}, \
    {"Rgb4Time", TOK_INT, FX_COLOR_STOP(path, 0, time), 0, nullptr, 0}, \
    {"PrimaryTint", TOK_F32, FX_COLOR_STOP(path, 0, primaryTint), 0, nullptr, 0}, \
    {"PrimaryTint1", TOK_F32, FX_COLOR_STOP(path, 1, primaryTint), 0, nullptr, 0}, \
    {"PrimaryTint2", TOK_F32, FX_COLOR_STOP(path, 2, primaryTint), 0, nullptr, 0}, \
    {"PrimaryTint3", TOK_F32, FX_COLOR_STOP(path, 3, primaryTint), 0, nullptr, 0}, \
    {"PrimaryTint4", TOK_F32, FX_COLOR_STOP(path, 4, primaryTint), 0, nullptr, 0}, \
    {"SecondaryTint", TOK_F32, FX_COLOR_STOP(path, 0, secondaryTint), 0, nullptr, 0}, \
    {"SecondaryTint1", TOK_F32, FX_COLOR_STOP(path, 1, secondaryTint), 0, nullptr, 0}, \
    {"SecondaryTint2", TOK_F32, FX_COLOR_STOP(path, 2, secondaryTint), 0, nullptr, 0}, \
    {"SecondaryTint3", TOK_F32, FX_COLOR_STOP(path, 3, secondaryTint), 0, nullptr, 0}, \
    {"SecondaryTint4", TOK_F32, FX_COLOR_STOP(path, 4, secondaryTint), 0, nullptr, 0}

// Stops in use: stop 0 and the following ones while their times rise.
int fxColorPathStopsInUse(const FxColorPath* path);
// The stop's colour with the tint colours (two RGB triples, or null) mixed in by its weights.
void fxColorStopWithTints(const uint8_t (*tints)[3], const FxColorStop* stop, float out[3]);
// The colour at time t (negative counts as 0); RGBA, alpha 255.
void fxColorPathAt(const FxColorPath* path, const uint8_t (*tints)[3], float t, uint8_t out[4]);
// One RGB entry per time unit up to the last stop in use; inverted: 255 minus each channel.
std::vector<uint8_t> fxColorPathTable(const FxColorPath* path, const uint8_t (*tints)[3], bool invert);

// ---- The behaviour record ----

enum FxSplatFlag : int {
    kFxSplatAdditive = 1,
    kFxSplatAddBase = 4,
    kFxSplatRoundTexture = 8,
    kFxSplatSubtractive = 16,
};
enum FxPhysDebris : int {
    kFxPhysDebrisNone = 0,
    kFxPhysDebrisSmall = 1,
    kFxPhysDebrisLarge = 2,
    kFxPhysDebrisLargeIfHardware = 3,
};

struct Behavior {
    char* name;
    int32_t fileAge;
    uint32_t* usedFields;
    int32_t usedFieldsSize;
    Vec3 startJitter, positionOffset;
    int useShieldOffset;
    Vec3 initialVelocity, initialVelocityJitter;
    float initialVelocityAngle;
    float gravity, drag, trackRate;
    uint8_t trackMethod, collides, stretch;
    int lifeSpan;
    float animScale;
    Vec3 spin, spinJitter, pyrRotate, pyrRotateJitter;
    uint8_t alpha;
    float fadeInLength, fadeOutLength;
    Vec3 scale, endScale, scaleTime, scaleRate;
    float shake, shakeFallOff, shakeRadius;
    float blur, blurFallOff, blurRadius;
    float pulsePeakTime, pulseBrightness, pulseClamp;
    FxColorPath colors;  // as written
    int inheritGroupTint;
    int tintGeom;
    float hueShift, hueShiftJitter;
    int splatFlags, splatFalloffType;
    float splatNormalFade, splatFadeCenter, splatSetBack;
    StAnim** stAnims;
    uint8_t physics;
    float physRadius, physGravity, physRestitution, physSFriction, physDFriction, physKillBelowSpeed;
    float physDensity;
    Vec3 physScale;
    int physDebris, physForceType;
    float physForceRadius, physForcePower, physForcePowerJitter, physForceCentripetal, physForceSpeedScaleMax;
    int physJointDofs;
    Vec3 physJointAnchor;
    float physJointAngLimit, physJointLinLimit, physJointBreakTorque, physJointBreakForce;
    float physJointLinSpring, physJointLinSpringDamp, physJointAngSpring, physJointAngSpringDamp;
    float physJointDrag;
    int physJointCollidesWorld;

    // Derived on first use (not parsed, not cached).
    int initialised;  // 0 not yet, 1 done, -1 failed
    FxColorPath path;
    float fadeInRate, fadeOutRate;  // alpha per time unit
};

struct BehaviorList {
    Behavior** behaviors;
};

extern const ParseTableRow ParseBehavior[];
extern const ParseTableRow ParseBehaviorList[];

// Loads every ".bhvr" under "fx" (only "fx/behaviors/null.bhvr" under "nofx", uncached), from
// "bin/behaviors.bin" when it holds them; the table then owns the records. True when all parsed.
bool fxLoadBehaviors();
// The behaviour of that name, initialised on first lookup; null (reported) when missing or bad.
Behavior* fxGetBhvr(const char* name);
bool fxInitBhvr(Behavior* b);
// Parses one file into a fresh record kept on the reloaded list; null when it fails.
Behavior* fxBhvrReloadFile(const char* path);
// A private copy of the file behaviour with every field that the override's text set; the
// file behaviour's derived values stay. The caller frees it with fxBhvrFreeCopy.
Behavior* fxBhvrMakeOverride(const Behavior* file, Behavior* override);
void fxBhvrFreeCopy(Behavior* copy);
// Adds a parsed behaviour to the lookup table (the loader, tests and the fuzz target); the table
// takes it. Its name is normalised.
void fxBhvrAdd(Behavior* b);
int fxBhvrCount();
void fxBhvrForEachName(void (*fn)(const char* name, void* context), void* context);
void fxBhvrFreeAll();
