// Particle system definitions: ".part" files under "fx/", cached in "particles.bin", kept in
// one list sorted by name and prepared in place on first lookup.
#pragma once

#include <cstdint>

#include "fx/fxbhvr.h"
#include "system/mathutil.h"

struct BasicTexture;
struct ParseTableRow;

enum PartBlendMode : int {
    kPartBlendNormal = 0,
    kPartBlendAdditive = 1,
    kPartBlendSubtractive = 2,
    kPartBlendPremultipliedAlpha = 3,
    kPartBlendMultiply = 4,
    kPartBlendSubtractiveInverse = 5,
};

enum PartFlag : int {
    kPartAlwaysDraw = 1,
    kPartFadeImmediatelyOnDeath = 2,
    kPartRibbon = 4,
    kPartIgnoreFxTint = 8,
};

inline constexpr int kPartInfoVelocityJitter = 1;  // internal flag word: "VelocityJitter" is set

// In-place texts hold at most size - 1 characters; the parser reports a longer one and keeps
// its start.
inline constexpr int kPartDieLikeThisSize = 128;
inline constexpr int kPartTextureNameSize = 64;

struct PartTexLayer {
    BasicTexture* texture;
    int columns;  // 0: the flip-book grid is unset
    float uScale, vScale;
};
// Flip-book frames of a texture layer to its grid: columns and the u and v scales of a frame
// (up to 32 frames; more take the 32-frame grid). Particle systems and fluids share it.
void partFlipBookGrid(float frames, PartTexLayer* layer);
// A layer's texture (its load asked for at once; white when the name finds none) and grid.
void partTexLayerPrepare(const char* textureName, float frames, PartTexLayer* layer);

struct ParticleSystemInfo {
    char* name;
    int frontOrLocalFacing, worldOrLocalPosition;
    float timeToFull;
    int kickStart;
    float* newPerFrame;      // power lists: full power first, then power 0
    int* burst;
    float* burbleAmplitude;
    int burbleType;
    float burbleFrequency, burbleThreshold;
    float moveScale;
    int emissionType;
    float* emissionStartJitter;  // 6 after preparation
    float emissionRadius, emissionHeight, emissionLifeSpan, emissionLifeSpanJitter;
    int spin, spinJitter, orientationJitter;
    float magnetism, gravity;
    int killOnZero, terrain;
    float* initialVelocity;
    float* initialVelocityJitter;
    Vec3 velocityJitter;
    float tightenUp, sortBias, drag, stickiness;
    Vec3 colorOffset, colorOffsetJitter;
    int* alpha;
    int colorChangeType;
    FxColorPath colors;
    float fadeInBy, fadeOutStart, fadeOutBy;
    char dieLikeThis[kPartDieLikeThisSize];
    uint8_t deathAgeToZero;
    float* startSize;
    float startSizeJitter;
    int blendMode;
    char textureName[2][kPartTextureNameSize];
    Vec3 texScroll[2], texScrollJitter[2];
    float animFrames[2], animPace[2];
    int animType[2];
    float* endSize;
    float expandRate;
    int expandType;
    int streakType;
    float streakScale;
    int streakOrient, streakDirection;
    float visRadius, visDist;
    int flags;

    // Not parsed, not cached.
    int internalFlags;  // kPartInfoVelocityJitter
    int prepared;
    PartTexLayer layers[2];
    uint8_t* colorTable;  // RGB per time unit
    int colorTableLength;
};

struct ParticleSystemInfoList {
    ParticleSystemInfo** systems;
};

extern const ParseTableRow ParseParticleSystemInfo[];
extern const ParseTableRow ParseParticleSystemInfoList[];

// Loads every ".part" under "fx" (only "fx/Generic/Generic_pow.part" under "nofx", uncached),
// from "bin/particles.bin" when it holds them. True when all parsed.
bool partPreloadSystems();
// The definition of that name (case folded, path below "fx"), prepared on first lookup; null
// with a warning when there is none.
ParticleSystemInfo* partGetSystemInfo(const char* name);
// Brings a definition to its drawn form once (lists, defaults, textures, colour table).
void partPrepareSystemInfo(ParticleSystemInfo* info);
// The list as loaded (sorted), for the fuzz target and the tests.
int partSystemInfoCount();
ParticleSystemInfo* partSystemInfoAt(int index);
void partFreeSystemInfos();
