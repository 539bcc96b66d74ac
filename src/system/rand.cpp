// Random generators with their own process-wide states, and value noise with fractal sums.
#include "system/rand.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>

#include "system/error.h"

namespace {

// All states are relaxed atomics read and written separately, never read-modify-write: two
// threads stepping together may draw the same value, which the callers accept, but neither
// sees a torn state.
template <typename T>
T load(const std::atomic<T>& a) { return a.load(std::memory_order_relaxed); }
// T is deduced from both arguments, so the value must have exactly the state's type; hence the 1u
// in mtSeed and the casts in buildNoise.
template <typename T>
void store(std::atomic<T>& a, T v) { a.store(v, std::memory_order_relaxed); }

constexpr uint32_t kLcgMultiplier = 214013;
constexpr uint32_t kLcgIncrement = 2531011;
constexpr uint32_t kParkMillerMultiplier = 48271;
constexpr uint32_t kGeneralDefaultState = 0x8f8f8f8f;
constexpr uint32_t kRule30Start = 0xf244f343;
constexpr int kMtWords = 624;
constexpr int kMtShift = 397;
constexpr uint32_t kMtMatrix = 0x9908b0df;
constexpr uint32_t kMtInitMultiplier = 69069;
constexpr int kTableSize = 16384;
// Size minus one, which works as a wrap-around mask only while the table size is a power of two.
// The same holds for kNoiseMask.
constexpr uint32_t kTableMask = 0x3fff;
constexpr int kNoiseSize = 64;
constexpr int kNoiseMask = 63;

// The arithmetic wraps modulo 2^32, and any seed, 0 included, is usable. The lowest bit merely
// alternates from step to step, so the integer draws below take upper bits.
inline uint32_t lcgStep(uint32_t s) { return s * kLcgMultiplier + kLcgIncrement; }

// The low 23 bits of s as the mantissa of a float in [1, 2), minus 1.
inline float unitFromBits(uint32_t s) {
    // The exponent bits are those of 1.0. For s = 0x400000 the float is 1.5 and the result 0.5;
    // the largest result is 1 - 2^-23, so 1 is never returned.
    uint32_t bits = (s & 0x7fffff) | 0x3f800000;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f - 1.0f;
}

std::atomic<uint32_t> g_qrandState{1};

uint32_t qrandStep() {
    uint32_t s = lcgStep(load(g_qrandState));
    store(g_qrandState, s);
    return s;
}

// Holds x - 1, so that the zero state starts the sequence from x = 1.
std::atomic<uint32_t> g_parkMillerState{0};

std::atomic<uint32_t> g_rule30State{kRule30Start};

std::atomic<uint32_t> g_crtState{1};
std::atomic<bool> g_crtSeeded{false};

std::atomic<uint32_t> g_generalState{kGeneralDefaultState};

std::atomic<uint32_t> g_mtWords[kMtWords];
// The next word to hand out; 0 means that a new block must be generated first.
std::atomic<uint32_t> g_mtIndex{0};
std::atomic<uint32_t> g_mtSeed{kGeneralDefaultState};
std::atomic<bool> g_mtInitialised{false};

std::atomic<uint32_t> g_table[kTableSize];
std::atomic<uint32_t> g_tableIndex{kGeneralDefaultState};
std::atomic<bool> g_tableBuilt{false};

std::atomic<int> g_noiseHash[kNoiseSize];
std::atomic<float> g_noiseValue[kNoiseSize];
// Shared by buildNoise and the randomNoise functions. The lattice is the same in every run only if
// none of those functions draws before it is built.
std::atomic<uint32_t> g_noiseState{0};
std::atomic<bool> g_noiseReady{false};

// Two LCG steps; the upper halves of both states make one 32-bit value.
uint32_t generalLcg(std::atomic<uint32_t>& state) {
    uint32_t x1 = lcgStep(load(state));
    uint32_t x2 = lcgStep(x1);
    // The mixed value is both the result and the next state. From state 0, x1 is 0x00269ec3 and x2
    // >> 16 is 0x1e27, so r is 0x00261e27.
    uint32_t r = (x2 >> 16) | (x1 & 0xffff0000);
    store(state, r);
    return r;
}

void mtInit(uint32_t seed) {
    uint32_t w = seed;
    store(g_mtWords[0], w);
    for (int i = 1; i < kMtWords; i++) {
        w = w * kMtInitMultiplier + 1;
        store(g_mtWords[i], w);
    }
    store(g_mtInitialised, true);
}

void mtRegenerate() {
    if (!load(g_mtInitialised)) mtInit(load(g_mtSeed));
    // Works in place and in ascending order: from i = 227 on, the word kMtShift ahead wraps round
    // to one already renewed in this pass. Changing the order would change the sequence.
    for (int i = 0; i < kMtWords; i++) {
        uint32_t y = (load(g_mtWords[i]) & 0x80000000u) | (load(g_mtWords[(i + 1) % kMtWords]) & 0x7fffffffu);
        uint32_t w = load(g_mtWords[(i + kMtShift) % kMtWords]) ^ (y >> 1) ^ ((y & 1) ? kMtMatrix : 0);
        store(g_mtWords[i], w);
    }
}

// Mixes the bits of the output only; the stored word stays untempered, as mtRegenerate needs it.
uint32_t mtTemper(uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

uint32_t mtNext() {
    uint32_t index = load(g_mtIndex) % kMtWords;
    if (index == 0) mtRegenerate();
    uint32_t y = mtTemper(load(g_mtWords[index]));
    store(g_mtIndex, (index + 1) % kMtWords);
    return y;
}

void mtSeed(uint32_t seed) {
    store(g_mtSeed, seed);
    mtInit(seed);
    mtRegenerate();
    // The block is already generated, so drawing starts at word 1; an index of 0 would make mtNext
    // generate another block first.
    store(g_mtIndex, 1u);
}

void buildTable() {
    // Starts on a fresh block, dropping what was left of the current one. The table therefore
    // depends on the Mersenne seed in force when it is built, and building it moves that stream
    // on.
    mtRegenerate();
    int word = 0;
    auto next = [&word]() {
        if (word == kMtWords) {
            mtRegenerate();
            word = 0;
        }
        return mtTemper(load(g_mtWords[word++]));
    };
    for (int i = 0; i < kTableSize; i++) store(g_table[i], next());
    store(g_tableIndex, next());
    // The stream goes on after the words the table took.
    store(g_mtIndex, uint32_t(word % kMtWords));
    store(g_tableBuilt, true);
}

void buildNoise() {
    for (int i = 0; i < kNoiseSize; i++) {
        uint32_t u = generalLcg(g_noiseState);
        // Scales u to a cell number from 0 to 63, in effect its top six bits: 0x80000000 gives 32.
        // Numbers may repeat, as this is not a permutation.
        store(g_noiseHash[i], int(std::floor(double(u) * 0x1p-32 * kNoiseSize)));
        uint32_t v = generalLcg(g_noiseState);
        store(g_noiseValue[i], float(double(v) * 0x1p-31 - 1.0));
    }
    store(g_noiseReady, true);
}

inline void ensureNoise() {
    if (!load(g_noiseReady)) buildNoise();
}

// The mask wraps the neighbour of cell 63 round to cell 0, which gives the noise its period of 64
// cells.
inline int hashAt(int i) { return load(g_noiseHash[i & kNoiseMask]); }
inline float valueAt(int i) { return load(g_noiseValue[i & kNoiseMask]); }

// |v|/scale reduced to one period of the lattice (64 cells): fmod is exact, so the cell and
// the fraction are those of the full value, and no float reaches an int conversion it
// cannot fit. A value that is not a number counts as 0.
float latticeCoord(float v, float scale) {
    // The absolute value mirrors the noise about 0. A zero scale gives infinity or NaN here and so
    // ends as coordinate 0.
    float c = std::fabs(v) / scale;
    if (!std::isfinite(c)) return 0;
    if (c >= float(kNoiseSize)) c = std::fmod(c, float(kNoiseSize));
    return c;
}

template <typename Noise>
float fractalSum(float smallest, float scale, float exponent, Noise noise) {
    // Adds one octave per halving, weighted by (c / scale)^exponent. With scale 8, smallest 1 and
    // exponent 1, c is 8, 4 and 2 with weights 1, 1/2 and 1/4. The sum is not normalised, so it
    // can leave -1..1.
    float sum = 0;
    // Halving infinity leaves infinity, so the loop below would never end.
    if (!std::isfinite(scale)) return 0;
    // c > 0 ends the halving even when the smallest scale is negative.
    for (float c = scale; c > smallest && c > 0; c /= 2)
        sum += noise(c) / std::pow(scale / c, exponent);
    return sum;
}

}  // namespace

// ---- quick LCG ----

int qrand() { return int((qrandStep() >> 16) & 0x7fff); }
uint32_t qrandU32() { return qrandStep(); }
float qfrand() { return unitFromBits(qrandStep()); }

// Steps a state the caller owns, so its sequence is repeatable and unaffected by other users of
// qrand. From equal states both return the same number.
int qrandState15(uint32_t* state) {
    *state = lcgStep(*state);
    return int((*state >> 16) & 0x7fff);
}

int qrandState16(uint32_t* state) {
    *state = lcgStep(*state);
    return int((*state >> 16) & 0xffff);
}

void randomPointOnCylinder(Vec3 out, const Vec3 base, float radius, float height) {
    initSinCosTables();
    int i = int((qrandStep() >> 16) & 0xff);
    float f = qfrand();
    setVec3(out, base[0] + radius * mathCosTable[i], base[1] + f * height,
            base[2] + radius * mathSinTable[i]);
}

void randomPointOnSegment(const Vec3 a, const Vec3 b, Vec3 out) {
    // One draw serves all three coordinates; separate draws would scatter points through the box
    // spanned by a and b.
    float f = qfrand();
    for (int i = 0; i < 3; i++) out[i] = a[i] + f * (b[i] - a[i]);
}

void randomSphereAngles(float* theta, float* phi) {
    float u1 = qfrand();
    float u2 = qfrand();
    *theta = kTwoPi * u1;
    *phi = std::acos(2 * u2 - 1);
}

void randomConeAngles(float* theta, float* phi, float coneAngle) {
    float u1 = qfrand();
    float u2 = qfrand();
    *theta = kTwoPi * u1;
    *phi = std::acos(2 * (1 - (coneAngle / kPi) * u2) - 1);
}

void randomConeDir(Vec3 out, float coneAngle) {
    float theta, phi;
    randomConeAngles(&theta, &phi, coneAngle);
    sphericalToVec3(out, theta, phi, 1);
}

void sphericalToVec3(Vec3 out, float theta, float phi, float radius) {
    float sp = std::sin(phi);
    // Phi is measured from +z, and theta = 0 points towards +y, not +x.
    setVec3(out, radius * sp * std::sin(theta), radius * sp * std::cos(theta), radius * std::cos(phi));
}

// ---- Park-Miller ----

uint32_t randParkMillerNext() {
    uint64_t product = uint64_t(load(g_parkMillerState) + 1) * kParkMillerMultiplier;
    uint32_t lo = uint32_t(product), hi = uint32_t(product >> 32);
    // P mod (2^31 - 1) from 2^32 = 2 and 2^31 = 1, in 32-bit arithmetic.
    uint32_t r = (lo + (lo >> 31) + 2 * hi) & 0x7fffffff;
    // The sum wraps to 0 for exactly one x (the inverse of 48271), whose true residue is 1;
    // a 0 here would make the state wrap to x = 0 and stay there for good.
    if (r == 0) r = 1;
    store(g_parkMillerState, r - 1);
    // The result is x - 1, the same value as the stored state: the first call has x = 1 and
    // returns 48270.
    return r - 1;
}

int randInt(int n) {
    // No number is drawn for a range that is empty or negative, so the sequence does not advance.
    if (n <= 0) return 0;
    return int(randParkMillerNext() % uint32_t(n));
}

uint64_t randU64Mod(uint64_t n) {
    if (n == 0) return 0;
    uint64_t r1 = randParkMillerNext();
    uint64_t r2 = randParkMillerNext();
    uint64_t r3 = randParkMillerNext();
    // Each draw has 31 bits, so the shifts of 0, 22 and 44 overlap and together reach all 64 bits;
    // the top bits of r3 fall off.
    return ((r3 << 44) ^ (r2 << 22) ^ r1) % n;
}

// ---- rule 30 ----

void rule30Seed(uint32_t value) { store(g_rule30State, value); }

uint32_t rule30Step(uint32_t s) {
    uint32_t left = (s >> 1) | (s << 31);   // bit i takes bit i + 1
    uint32_t right = (s << 1) | (s >> 31);  // bit i takes bit i - 1
    // The word is a ring of 32 cells: s = 1 gives 0x80000000 ^ 3 = 0x80000003. Zero maps to itself
    // and all ones map to zero, so neither works as a seed.
    return left ^ (s | right);
}

uint32_t rule30Next() {
    uint32_t s = rule30Step(load(g_rule30State));
    store(g_rule30State, s);
    return s;
}

// ---- runtime generator ----

void crtSrand(uint32_t seed) { store(g_crtState, seed); }

int crtRand() {
    uint32_t s = lcgStep(load(g_crtState));
    store(g_crtState, s);
    return int((s >> 16) & 0x7fff);
}

int randCrt() {
    // Only this function sets the flag; crtSrand does not. The first call here therefore replaces
    // a seed given earlier, while crtRand used directly keeps to it.
    if (!load(g_crtSeeded)) {
        store(g_crtSeeded, true);
        crtSrand(uint32_t(std::time(nullptr)));
    }
    return crtRand();
}

int randIntCrt(int n) {
    if (n == 0) return 0;
    // Draws end at 32767, so a larger n never yields more than that. A negative n gives the same
    // results as its absolute value.
    return randCrt() % n;
}

// ---- general generator ----

uint32_t randomU32(uint32_t* state, RandType kind) {
    switch (kind) {
    case RandType_LCG: {
        if (!state) return generalLcg(g_generalState);
        uint32_t x1 = lcgStep(*state);
        uint32_t x2 = lcgStep(x1);
        *state = (x2 >> 16) | (x1 & 0xffff0000);
        return *state;
    }
    case RandType_Mersenne:
        if (state) {
            Errorf("Do not pass a seed to the mersenne random generator, instead use "
                   "seedMersenneGenerator(). Note that it is slow!");
            // Reseeds on every call that passes a state and leaves *state as it was, so an
            // unchanged value returns the same number each time.
            mtSeed(*state);
        }
        return mtNext();
    case RandType_Table: {
        if (!load(g_tableBuilt)) buildTable();
        uint32_t index;
        // The caller's state is just a position: consecutive values read consecutive entries,
        // repeating after 16384 draws.
        if (state) index = ++*state;
        else {
            index = load(g_tableIndex) + 1;
            store(g_tableIndex, index);
        }
        return load(g_table[index & kTableMask]);
    }
    }
    Errorf("Unsupported RandType: %d\n", int(kind));
    return 0;
}

void seedMersenneGenerator(uint32_t seed) { mtSeed(seed); }
uint32_t randomMersenneU32() { return randomU32(nullptr, RandType_Mersenne); }

float randomNoiseF32Signed() { return float(double(generalLcg(g_noiseState)) * 0x1p-31 - 1.0); }
// The factor is slightly below 2^-32. The largest draws round up to 2^32 as a float and still give
// about 0.999999, so the result stays below 1.
float randomNoiseF32() { return float(generalLcg(g_noiseState)) * 2.3283041e-10f; }

// Rebuilds both even if they exist. A second call continues both streams, and so changes the table
// and the noise lattice.
void randomInit() {
    buildTable();
    buildNoise();
}

// ---- value noise ----

float noiseFade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

int noiseHash2(int a, int b) {
    ensureNoise();
    return hashAt(hashAt(a) + b);
}

int noiseHash3(int a, int b, int c) {
    ensureNoise();
    // c is hashed before b. The lookup in noise3 for cell (i, j, k) corresponds to noiseHash3(k,
    // i, j), and that in noise2 to noiseHash2(j, i).
    return hashAt(hashAt(hashAt(a) + c) + b);
}

float lerp2d(const float c[4], float u, float v) {
    // Corners are ordered with u changing fastest: c[1] is at u = 1, v = 0 and c[2] at u = 0, v =
    // 1.
    return ((1 - u) * c[0] + u * c[1]) * (1 - v) + v * ((1 - u) * c[2] + u * c[3]);
}

float lerp3d(const float c[8], float u, float v, float w) {
    return lerp2d(c, u, v) * (1 - w) + w * lerp2d(c + 4, u, v);
}

float noise2(float x, float y, float scale) {
    ensureNoise();
    float X = latticeCoord(x, scale), Y = latticeCoord(y, scale);
    float fi = std::floor(X), fj = std::floor(Y);
    int i = int(fi), j = int(fj);
    // The fade is flat at 0 and 1, so neighbouring cells join without a crease.
    float fx = noiseFade(X - fi), fy = noiseFade(Y - fj);
    auto V = [](int a, int b) { return valueAt(hashAt(a + hashAt(b))); };
    const float c[4] = {V(i, j), V(i + 1, j), V(i, j + 1), V(i + 1, j + 1)};
    return lerp2d(c, fx, fy);
}

float noise3(float x, float y, float z, float scale) {
    ensureNoise();
    float X = latticeCoord(x, scale), Y = latticeCoord(y, scale), Z = latticeCoord(z, scale);
    float fi = std::floor(X), fj = std::floor(Y), fk = std::floor(Z);
    int i = int(fi), j = int(fj), k = int(fk);
    float c[8];
    for (int n = 0; n < 8; n++) {
        // Bit 0 of n steps x, bit 1 y and bit 2 z, the corner order lerp3d expects: n = 5 is (i +
        // 1, j, k + 1).
        int a = i + (n & 1), b = j + ((n >> 1) & 1), d = k + ((n >> 2) & 1);
        c[n] = valueAt(hashAt(a + hashAt(b + hashAt(d))));
    }
    return lerp3d(c, noiseFade(X - fi), noiseFade(Y - fj), noiseFade(Z - fk));
}

float fractalNoise2(float x, float y, float smallestScale, float scale, float exponent) {
    return fractalSum(smallestScale, scale, exponent, [&](float c) { return noise2(x, y, c); });
}

float fractalNoise3(float x, float y, float z, float smallestScale, float scale, float exponent) {
    // Each octave costs eight corner lookups. With a smallestScale of 0 or less, the halving runs
    // until c underflows to 0, well over a hundred octaves from a scale of 1.
    return fractalSum(smallestScale, scale, exponent, [&](float c) { return noise3(x, y, z, c); });
}
