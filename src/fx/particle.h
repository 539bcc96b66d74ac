// Live particle systems: a fixed array of records on a free list and a live list, each with a
// ring of particles in the particle heap. Emission, motion, fades and the end of a system; the
// per-frame pass that sorts, simulates and draws every live system in one bracket of the
// renderer's particle commands; the distance and visibility fade and the quads' vertices.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct GfxNode;
struct ParticleSystemInfo;

inline constexpr int kPartMaxSystems = 7500;
inline constexpr int kPartMaxParticles = 1500;  // per system
inline constexpr int kPartSharedVertices = kPartMaxParticles * 4;

enum PartUpdateMode : int {
    kPartModeFull = 0,
    kPartModeSimulate = 1,
    kPartModeClock = 2,
};

enum PartSystemFlag : int {
    kPartSysFadeAll = 1,  // every particle starts its fade out at the next update
    kPartSysShowWhenTouchedShift = 1,
};

struct Particle {
    float age;  // -1 when dead
    float size;
    Vec3 position, velocity;
    uint8_t alpha;
    uint8_t orientation;  // 256ths of a turn
    int8_t spin;
    uint8_t flags;  // bit 0 growing; bits 1-7 the orientation's fraction in 127ths
};

struct ParticleSystem {
    ParticleSystem* next;
    ParticleSystem* prev;
    uint8_t inUse;
    float sortKey;
    int id;  // -1 while free
    ParticleSystemInfo* info;
    Mat4 drawMat;
    Vec3 emissionPos, prevEmissionPos;
    Vec3 otherPos, magnetPos;
    Mat4 emitterMat, prevEmitterMat;
    int count;
    float age;
    int hidden;
    int updateMode;
    float emissionCarry;
    uint8_t kickStart;
    int dying;
    float newPerFrame, burbleAmplitude;
    int killWhenEmpty, burst;
    Vec3 startJitter, initialVelocityJitter, initialVelocity;
    uint8_t alpha;
    float startSize, endSize;
    uint8_t forgetPrevPos;
    int power;
    Vec3 stickinessOffset;
    float clock;
    float timeScale;
    float sortDistance;
    float emissionLifeSpan;
    Vec3 boxMax, boxMin;
    float largestSizeSquared, sizeSquaredSum, alphaSum;
    float texOffset[2][2];  // layer, u v
    float animClock[2];
    int animBackwards;
    float* positions;
    uint8_t* colors;
    const float* texCoords;
    const uint32_t* indices;
    int capacity, oldest, nextIndex;
    uint8_t effectAlpha;
    int flags;  // PartSystemFlag
    uint8_t* privateColors;
    int privateColorsLength;
    const uint8_t* colorTable;
    int colorTableLength;
    GfxNode* gfxNode;
    uint32_t owner;  // the geometry node's handle
    Particle* particles;  // in the particle heap; the heap rewrites this pointer on compaction
};

// What the particle pass asks of the graphics tree's nodes; each does nothing until installed.
struct PartHooks {
    // The squared view depth of the node's draw record; false without one.
    bool (*nodeViewDepthSquared)(GfxNode* node, float* out) = nullptr;
    // Draws the node's model at the matrix (the particle state is not in force).
    void (*drawNode)(GfxNode* node, const Mat4 mat) = nullptr;
};
void partSetHooks(const PartHooks& hooks);
const PartHooks& partHooks();

// Engine start: shared buffers, the free list of records, the angle tables.
void partEngineInit();
// Every live system killed and the heap's blocks freed (shutdown and tests).
void partEngineShutdown();

ParticleSystem* partCreateSystem(int* idOut, const char* name, int placement, int power, int showWhenTouched,
                                 float timeScale);
bool partSystemValid(const ParticleSystem* system, int id);
void partStopSystem(ParticleSystem* system, int id);
// The system draws its colours from its own copy of rgb (length entries of three bytes) instead
// of the table it had; nothing changes for an empty table.
void partSetOwnColors(ParticleSystem* system, const uint8_t* rgb, int length);
void partKillSystem(ParticleSystem* system);
int partUpdateSystem(ParticleSystem* system, float timeStep, float emissionStep);
void partKickStartSystem(ParticleSystem* system);
int partUpdateClock(ParticleSystem* system, float timeStep);
int partDrawAllSystems();
void partUpdateAndDrawSystem(ParticleSystem* system);
// The inactive frame's run: every system simulated, nothing drawn.
void partRunAllSystemsUndrawn();

ParticleSystem* partSortByDistance(ParticleSystem* live);
float partCalculatePerformanceAlphaFade(ParticleSystem* system);
void partBuildVertices(ParticleSystem* system, float* positions, uint8_t* colors, float drawFactor, float timeStep);

// Module state the tests and the debug display read.
ParticleSystem* partLiveList();
int partLiveCount();
int partGlobalParticleCount();
void partSetGlobalParticleCount(int count);
const float* partSharedTexCoords();
const uint32_t* partSharedIndices();
float* partSharedPositions();
uint8_t* partSharedColors();
// Helpers with their own cases.
float partValueNoise(float t);
uint8_t partByteAngle(float dx, float dy);
int partRandomUpTo(int n);
