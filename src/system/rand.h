// Random numbers (quick LCG, Park-Miller, Mersenne twister, table, rule 30, runtime) and noise.
//
// Each generator keeps its own process-wide state and takes no lock: callers that share one
// across threads accept that a lost update only changes which value comes next.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

// ---- quick LCG (s = s*214013 + 2531011), starting at 1: the same sequence in every run ----

int qrand();  // 0..32767
uint32_t qrandU32();
float qfrand();  // [0, 1)
int qrandState15(uint32_t* state);  // the same step on a caller-held state
int qrandState16(uint32_t* state);
void randomPointOnCylinder(Vec3 out, const Vec3 base, float radius, float height);
void randomPointOnSegment(const Vec3 a, const Vec3 b, Vec3 out);
void randomSphereAngles(float* theta, float* phi);
void randomConeAngles(float* theta, float* phi, float coneAngle);
void randomConeDir(Vec3 out, float coneAngle);  // a unit vector within the cone around +Z
void sphericalToVec3(Vec3 out, float theta, float phi, float radius);

// ---- Park-Miller (multiplier 48271, modulus 2^31 - 1) ----

int randInt(int n);  // [0, n); 0 (without a step) for n <= 0
uint64_t randU64Mod(uint64_t n);  // 0 (without a step) for n == 0
// One step of the same generator, for callers that draw from it directly.
uint32_t randParkMillerNext();

// ---- rule-30 cellular automaton (loading screens) ----

void rule30Seed(uint32_t value);
uint32_t rule30Next();
// One step on a caller-held state: (rotate-left(s, 1) OR s) XOR rotate-right(s, 1).
uint32_t rule30Step(uint32_t state);

// ---- the runtime library's generator, reproduced: 0..32767 from its LCG ----

void crtSrand(uint32_t seed);
int crtRand();
int randCrt();  // seeds from the clock on its first call
int randIntCrt(int n);

// ---- general generator ----

enum RandType : int { RandType_LCG = 0, RandType_Mersenne = 1, RandType_Table = 2 };

// state: a caller-held state, or null for the kind's built-in one.
uint32_t randomU32(uint32_t* state, RandType kind);
void seedMersenneGenerator(uint32_t seed);
uint32_t randomMersenneU32();
float randomNoiseF32Signed();  // [-1, 1)
float randomNoiseF32();        // [0, 1)
// Rebuilds the random table and the noise tables (both are also built on first use).
void randomInit();

// ---- value noise ----

float noiseFade(float t);
int noiseHash2(int a, int b);
int noiseHash3(int a, int b, int c);
float lerp2d(const float corners[4], float u, float v);
float lerp3d(const float corners[8], float u, float v, float w);
float noise2(float x, float y, float scale);  // [-1, 1), symmetric in the signs of x and y
float noise3(float x, float y, float z, float scale);
float fractalNoise2(float x, float y, float smallestScale, float scale, float exponent);
float fractalNoise3(float x, float y, float z, float smallestScale, float scale, float exponent);
