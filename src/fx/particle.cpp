// Particle systems: creation with the effect's power, emission, motion, fades and the end of a
// system; the per-frame pass; the sort, the distance and visibility fade and the vertices.
#include "fx/particle.h"
#include "core/standin.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/window.h"
#include "anim/gfxtree.h"
#include "core/stringutil.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "fx/fxgeo.h"
#include "fx/partheap.h"
#include "fx/partinfo.h"
#include "graphics/camera.h"
#include "graphics/frustum.h"
#include "graphics/gfxframe.h"
#include "graphics/warnlog.h"
#include "graphics/zocclusion.h"
#include "renderer/rdrparticles.h"
#include "system/error.h"
#include "system/rand.h"

namespace {

// Simulates pooled particle systems and turns their particles into textured quads.
// partCreateSystem takes a record from a fixed pool, blends the definition's values by power and
// gets the particle ring from the heap; partEngineInit must have run first. Each frame
// partDrawAllSystems sorts the live list and runs each system through update, fade, vertex
// building and draw, while partRunAllSystemsUndrawn does the updates alone. The systems share one
// set of vertex buffers, so a system is built and submitted before the next one is built.
// partStopSystem lets the particles live out, whereas partKillSystem returns the record at once.
constexpr int kAngles = 256;
// partCalculatePerformanceAlphaFade multiplies by 0.05, which is 1 / 20, so the two values have to
// change together.
constexpr float kFadeDistance = 20.f;
constexpr float kMinDrawFactor = 5.f / 255.f;
constexpr float kTerrainProbe = 10.f;
constexpr int kDebugNoUpdate = 0x40;
constexpr int kDebugNoBuild = 0x80;
constexpr int kDebugNoDraw = 0x100;
constexpr int kMoveScaleExtra = 200;
constexpr int kBurbleExtra = 200;
constexpr int kCapacitySlack = 10;
constexpr int kMaxFlipBookFrames = 32;

struct Module {
    ParticleSystem* systems = nullptr;  // kPartMaxSystems records
    ParticleSystem* freeList = nullptr;
    ParticleSystem* live = nullptr;
    int liveCount = 0;
    int nextId = 0;
    // The running total checked against the particle budget. Emission raises it during a pass, and
    // runAll replaces it at the end, which is when deaths and killed systems drop out of it.
    int globalCount = 0;
    Vec3 sphereLast = {0, 0, 0}, sphereBefore = {0, 0, 0};
    float cosTable[kAngles] = {}, sinTable[kAngles] = {};
    float* positions = nullptr;
    uint8_t* colors = nullptr;
    float* texCoords = nullptr;
    uint32_t* indices = nullptr;
};
Module g;
// Kept outside Module, so that the resets in partEngineInit and partEngineShutdown leave the
// installed hooks alone.
PartHooks g_hooks;

// ---- The shared random source ----

uint32_t nextState() { return qrandU32(); }
// Covers -1 to 1; the top is reachable because the largest int rounds up to 2^31 as a float.
float uniformSigned() { return float(int32_t(nextState())) * (1.f / 2147483648.f); }
// Uses 23 bits, which a float holds exactly, so the result stays below 1.
float uniform01() { return float(nextState() & 0x7fffff) * (1.f / 8388608.f); }

// ---- Small helpers ----

float lerpPower(const float* list, float c) { return (1 - c) * list[1] + c * list[0]; }
int lerpPowerRounded(const int* list, float c) {
    return int(std::lround((1 - c) * float(list[1]) + c * float(list[0])));
}
// A NaN fails both comparisons and becomes 0, so the conversion to a byte stays defined.
uint8_t clampByte(float v) { return v >= 255.f ? 255 : v > 0.f ? uint8_t(v) : 0; }
uint8_t roundByte(float v) { return clampByte(std::nearbyint(v)); }

// std::lround for the int range, inline: the library call cost as much as a particle's quad.
// x - int(x) is exact in float, so halves round away from zero as lround does.
int roundHalfAway(float x) {
    // For 2.5, i is 2 and f is 0.5, giving 3; for -2.5 the result is -3.
    int i = int(x);
    const float f = x - float(i);
    if (f >= 0.5f) ++i;
    else if (f <= -0.5f) --i;
    return i;
}

// The ring's slot k places after the oldest, without a division per particle.
int ringSlot(const ParticleSystem* s, int k) {
    // One subtraction is enough because oldest and k are each below the capacity. With capacity
    // 100 and oldest 98, k = 5 gives slot 3.
    const int i = s->oldest + k;
    return i >= s->capacity ? i - s->capacity : i;
}

void unlinkLive(ParticleSystem* s) {
    if (g.live == s) g.live = s->next;
    if (s->prev) s->prev->next = s->next;
    if (s->next) s->next->prev = s->prev;
    s->next = s->prev = nullptr;
}

void quarterTurnX(const Mat4 in, float angle, Mat4 out) {
    copyMat3(out, in);
    copyVec3(out[3], in[3]);
    pitchMat3(out, angle);
}

// Each direction is the normalized sum of the previous two with the sign of each axis chosen at
// random. The two stored directions are shared by the systems, so the sequence runs on across
// them.
void nextSphereDirection(Vec3 out) {
    Vec3 d;
    addVec3(g.sphereLast, g.sphereBefore, d);
    normalVec3(d);
    for (int i = 0; i < 3; ++i)
        if (uniformSigned() < 0) d[i] = -d[i];
    // The older direction takes over the last one before that is overwritten.
    copyVec3(g.sphereBefore, g.sphereLast);
    copyVec3(g.sphereLast, d);
    copyVec3(out, d);
}

// Starts the box inside out, so that the first point given to growBox becomes both its minimum and
// its maximum.
void resetBox(ParticleSystem* s) {
    setVec3(s->boxMin, 8e16f, 8e16f, 8e16f);
    setVec3(s->boxMax, -8e16f, -8e16f, -8e16f);
}
void growBox(ParticleSystem* s, const Vec3 p) {
    for (int i = 0; i < 3; ++i) {
        s->boxMin[i] = std::min(s->boxMin[i], p[i]);
        s->boxMax[i] = std::max(s->boxMax[i], p[i]);
    }
}

void animateLayers(ParticleSystem* s, float a) {
    const ParticleSystemInfo* d = s->info;
    for (int l = 0; l < 2; ++l) {
        const float frames = std::min(d->animFrames[l], float(kMaxFlipBookFrames));
        if (frames > 1) {
            float& clock = s->animClock[l];
            clock += d->animPace[l] * a;
            if (clock >= frames) {
                // Type 1 holds the last frame. Other types wrap around, and type 2 also reverses
                // the playing direction at each wrap.
                if (d->animType[l] == 1) {
                    clock = frames - 1;
                } else {
                    clock = std::fmod(clock, frames);
                    if (d->animType[l] == 2) s->animBackwards = !s->animBackwards;
                }
            }
            if (clock < 0) clock = 0;
            const int frame = std::max(0, int(s->animBackwards ? frames - clock : clock));
            const int columns = std::max(1, d->layers[l].columns);
            // Frames lie in rows: with 4 columns, frame 5 is column 1 of row 1. This sets the
            // offset anew on each step, so scrolling builds up just on layers without several
            // frames.
            s->texOffset[l][0] = float(frame % columns) * d->layers[l].uScale;
            s->texOffset[l][1] = float(frame / columns) * d->layers[l].vScale;
        }
    }
    for (int l = 0; l < 2; ++l)
        for (int c = 0; c < 2; ++c)
            s->texOffset[l][c] += (d->texScroll[l][c] + uniformSigned() * d->texScrollJitter[l][c]) * a;
}

// Writes one particle at nextIndex. The caller must have made sure that the ring has room,
// otherwise a live particle would be overwritten. k of m is the particle's place in this step's
// batch, used to spread the batch along a path.
void emitParticle(ParticleSystem* s, const Vec3 velocity0, const Vec3 movement, int k, int m) {
    const ParticleSystemInfo* d = s->info;
    Particle& p = s->particles[s->nextIndex];
    s->nextIndex = (s->nextIndex + 1) % s->capacity;
    p.age = 0;
    // Bit 0 says that an oscillating size is growing. The upper seven bits hold the fraction of
    // the orientation, which partBuildVertices maintains.
    p.flags = 1;
    p.size = s->startSize + (d->startSizeJitter != 0 ? uniformSigned() * d->startSizeJitter : 0.f);
    const int spin = d->spin + (d->spinJitter != 0 ? partRandomUpTo(d->spinJitter) : 0);
    p.spin = int8_t(std::clamp(spin, -128, 127));
    // A turn is 256 units, so a negative value wraps to the matching angle: -1 is stored as 255.
    p.orientation = d->orientationJitter != 0 ? uint8_t(partRandomUpTo(d->orientationJitter)) : 0;
    for (int i = 0; i < 3; ++i) p.velocity[i] = velocity0[i] + uniformSigned() * s->initialVelocityJitter[i];
    Vec3 pos = {0, 0, 0};
    switch (d->emissionType) {
        case 0: copyVec3(pos, s->emissionPos); break;
        case 1: {
            const float t = uniform01();
            for (int i = 0; i < 3; ++i) pos[i] = s->emissionPos[i] + t * (s->otherPos[i] - s->emissionPos[i]);
            break;
        }
        case 2: {
            const int index = int((nextState() >> 16) & 0xff);
            pos[0] = s->emissionPos[0] + g.cosTable[index] * d->emissionRadius;
            pos[2] = s->emissionPos[2] + g.sinTable[index] * d->emissionRadius;
            pos[1] = s->emissionPos[1] + uniform01() * d->emissionHeight;
            break;
        }
        case 3: {
            // Spreads the batch along the way the emitter has come since the last step. With m = 4
            // the particles lie 1, 0.75, 0.5 and 0.25 of the movement behind the emitter, which
            // closes the gaps behind a fast one.
            const float f = 1.f - float(k) / float(m);
            for (int i = 0; i < 3; ++i) pos[i] = s->emissionPos[i] - movement[i] * f;
            break;
        }
        case 4: {
            Vec3 dir;
            nextSphereDirection(dir);
            for (int i = 0; i < 3; ++i) pos[i] = s->emissionPos[i] + d->emissionRadius * dir[i];
            break;
        }
        case 5: {
            // Even spacing from the emission point towards the other point, which itself is not
            // reached: four particles sit at 0, 0.25, 0.5 and 0.75.
            const float f = float(k) / float(m);
            for (int i = 0; i < 3; ++i) pos[i] = s->emissionPos[i] + (s->otherPos[i] - s->emissionPos[i]) * f;
            break;
        }
        default: break;  // an unknown type stays at the origin of the system's space
    }
    for (int i = 0; i < 3; ++i) pos[i] += uniformSigned() * s->startJitter[i];
    copyVec3(p.position, pos);
}

// One particle's motion and fade; false once it has died.
bool moveParticle(ParticleSystem* s, Particle& p, float a) {
    const ParticleSystemInfo* d = s->info;
    float f;
    // With fadeInBy 10, fadeOutStart 30 and fadeOutBy 50, the factor is 0.5 at age 5, 1 at age 20
    // and 0.5 again at age 40. The branch order keeps the last division away from a fade of zero
    // length.
    if (p.age < d->fadeOutStart) f = (d->fadeInBy > 0 && p.age < d->fadeInBy) ? p.age / d->fadeInBy : 1.f;
    else if (d->fadeOutBy > d->fadeOutStart) f = 1.f - (p.age - d->fadeOutStart) / (d->fadeOutBy - d->fadeOutStart);
    else f = 0.f;
    const float alpha = f * float(s->alpha);
    // Alpha does not go below 1 here, even at the very start or end of a fade.
    p.alpha = uint8_t(alpha >= 1.f ? roundHalfAway(std::min(alpha, 255.f)) : 1);
    if (d->internalFlags & kPartInfoVelocityJitter)
        for (int i = 0; i < 3; ++i) p.velocity[i] += uniformSigned() * d->velocityJitter[i];
    // Velocity changes before the position, so gravity and drag already act on this step's
    // movement, while the magnet's pull below first shows in the next step.
    p.velocity[1] -= d->gravity * a;
    if (d->drag != 0)
        for (int i = 0; i < 3; ++i) p.velocity[i] -= p.velocity[i] * d->drag * a;
    for (int i = 0; i < 3; ++i) p.position[i] += p.velocity[i] * a;
    if (d->magnetism != 0) {
        for (int i = 0; i < 3; ++i)
            p.velocity[i] += (p.position[i] >= s->magnetPos[i] ? -1.f : 1.f) * d->magnetism * a;
    }
    // Probes a vertical line from 10 above to 10 below the particle and puts it on the hit point.
    // Without a hit the particle keeps its position.
    if (d->terrain == 1 && VTR_HOOK_INSTALLED(fxGeoHooks(), lineHit)) {
        Vec3 top, bottom, hit;
        copyVec3(top, p.position);
        copyVec3(bottom, p.position);
        top[1] += kTerrainProbe;
        bottom[1] -= kTerrainProbe;
        if (fxGeoHooks().lineHit(top, bottom, hit)) copyVec3(p.position, hit);
    }
    // Carries older particles along with the emitter. Those of age 0 were placed from the current
    // emission point in this step and would otherwise be shifted twice.
    if (d->stickiness != 0 && p.age != 0) addVec3(p.position, s->stickinessOffset, p.position);
    if (d->expandRate != 0) {
        const float r = d->expandRate * a;
        switch (d->expandType) {
            case 0: p.size += r; break;
            case 1:
                p.size += r;
                p.size = d->expandRate < 0 ? std::max(p.size, s->endSize) : std::min(p.size, s->endSize);
                break;
            // Swings between the start and end size. With limits 1 and 3 and a step of 0.2, a size
            // of 2.9 would reach 3.1, so it stays at 2.9 for this step and the direction bit
            // flips.
            case 2: {
                const float dir = (p.flags & 1) ? 1.f : -1.f;
                const float next = p.size + r * dir;
                const float lo = std::min(s->startSize, s->endSize), hi = std::max(s->startSize, s->endSize);
                if ((dir > 0 && next > hi) || (dir < 0 && next < lo)) p.flags ^= 1;
                else p.size = next;
                break;
            }
            default: break;
        }
    }
    // The box and the sums serve drawing and the visibility fade, so simulation without display
    // skips them.
    if (s->updateMode == kPartModeFull) {
        growBox(s, p.position);
        const float sq = p.size * p.size;
        s->largestSizeSquared = std::max(s->largestSizeSquared, sq);
        s->sizeSquaredSum += sq;
        s->alphaSum += float(p.alpha);
    }
    // The age moves on after the fade has been worked out, so a new particle's first fade uses age
    // 0. partBuildVertices allows for this when it picks a colour.
    p.age += a;
    return p.age < d->fadeOutBy;
}

void drawSystem(ParticleSystem* s, float factor, const float* facing) {
    // Vertices go into the buffers shared by the systems and must be submitted before another
    // system is built. With the no-build bit set, the draw uses whatever those buffers hold.
    if (!(g_gameVars.fxdebug & kDebugNoBuild)) partBuildVertices(s, s->positions, s->colors, factor, frameTimeStep);
    if (g_gameVars.fxdebug & kDebugNoDraw) return;
    const ParticleSystemInfo* d = s->info;
    RdrParticleDraw draw{};
    draw.facing = facing;
    draw.fade = factor;
    draw.count = s->count;
    draw.blendMode = d->blendMode;
    draw.indices = s->indices;
    for (int l = 0; l < 2; ++l) {
        draw.textures[l] = d->layers[l].texture;
        draw.offsets[l][0] = s->texOffset[l][0];
        draw.offsets[l][1] = s->texOffset[l][1];
        // A scale of 0 would collapse the texture to a single point, so it is replaced by 1.
        draw.scales[l][0] = d->layers[l].uScale != 0 ? d->layers[l].uScale : 1.f;
        draw.scales[l][1] = d->layers[l].vScale != 0 ? d->layers[l].vScale : 1.f;
    }
    draw.positions = s->positions;
    draw.colors = s->colors;
    modelDrawParticleSys(draw);
}

// Steps 1 to 7 of the pass for one system; false when it ended and was killed.
bool runOne(ParticleSystem* s, float emissionStep, int* liveSum, bool draw) {
    // A system with a node of its own is not simulated here. Its model is drawn by a hook, with
    // the particle render state closed before and set up again after, so that the following
    // systems find it in place.
    if (s->gfxNode) {
        if (draw) {
            rdrCleanUpAfterRenderingParticleSystems();
            if (s->gfxNode->model && VTR_HOOK_INSTALLED(g_hooks, drawNode)) g_hooks.drawNode(s->gfxNode, s->emitterMat);
            rdrPrepareToRenderParticleSystems(g.texCoords);
        }
        return true;
    }
    // Kick-starting comes before the count is added to the sum, so the particles it creates are
    // included.
    if (s->kickStart) partKickStartSystem(s);
    const ParticleSystemInfo* d = s->info;
    // A hidden system is simulated until its age reaches timeToFull, so that it looks established
    // when shown. From then on it just runs a clock and its particles stand still.
    if (!s->hidden || (d->flags & kPartAlwaysDraw)) s->updateMode = kPartModeFull;
    else s->updateMode = s->age < d->timeToFull ? kPartModeSimulate : kPartModeClock;
    *liveSum += s->count;
    if (!(g_gameVars.fxdebug & kDebugNoUpdate)) {
        const int alive = s->updateMode == kPartModeClock ? partUpdateClock(s, frameTimeStep)
                                                          : partUpdateSystem(s, frameTimeStep, emissionStep);
        if (!alive) {
            partKillSystem(s);
            return false;
        }
    }
    if (draw && s->updateMode == kPartModeFull && s->count > 0) {
        Mat4 facing;
        const bool local = d->frontOrLocalFacing == 1;
        if (local) {
            Mat4 turned;
            quarterTurnX(s->emitterMat, kPi / 2, turned);
            // Locally facing quads are built in the plane of the turned emitter, and this matrix
            // takes them from there into view space at draw time.
            mulMat4(turned, cam_info.viewMat, facing);
        }
        const float factor = std::min(float(s->effectAlpha) / 255.f, partCalculatePerformanceAlphaFade(s));
        // "stopinactivedisplay" with the window inactive: still simulated, but nothing is queued.
        const bool displayStopped = g_stopInactiveDisplay && g_gameWindow.inactive;
        if (factor > kMinDrawFactor && !displayStopped) drawSystem(s, factor, local ? &facing[0][0] : nullptr);
    }
    // Saved after the update, which needs the old position to find the movement; forgetPrevPos has
    // done its work by then.
    copyVec3(s->prevEmissionPos, s->emissionPos);
    copyMat4(s->prevEmitterMat, s->emitterMat);
    s->forgetPrevPos = 0;
    return true;
}

// Every live system in list order; the global count becomes what they held.
void runAll(bool draw) {
    // Emission is limited to two steps' worth after a long frame, while motion and ageing still
    // use the whole frame time.
    const float e = std::min(frameTimeStep, 2.f);
    int liveSum = 0;
    for (ParticleSystem* s = g.live; s;) {
        // Read before the run, because a killed system's record goes to the free list and its next
        // pointer then leads there.
        ParticleSystem* next = s->next;
        runOne(s, e, &liveSum, draw);
        s = next;
    }
    // The sum holds each system's count from before its update, so it replaces a total that
    // emission has raised and deaths have not lowered.
    g.globalCount = liveSum;
}

}  // namespace

void partSetHooks(const PartHooks& hooks) { g_hooks = hooks; }
const PartHooks& partHooks() { return g_hooks; }

ParticleSystem* partLiveList() { return g.live; }
int partLiveCount() { return g.liveCount; }
int partGlobalParticleCount() { return g.globalCount; }
void partSetGlobalParticleCount(int count) { g.globalCount = count; }
const float* partSharedTexCoords() { return g.texCoords; }
const uint32_t* partSharedIndices() { return g.indices; }
float* partSharedPositions() { return g.positions; }
uint8_t* partSharedColors() { return g.colors; }

int partRandomUpTo(int n) {
    // The signed state's remainder by |n| + 1: from -|n| to |n|, and no division by 0 at -1.
    const int64_t range = std::llabs(int64_t(n)) + 1;
    return int(int64_t(int32_t(nextState())) % range);
}

// Blends the hashed values of the two whole numbers around t. The same t gives the same result,
// from -1 to 1, and the curve has no jumps where t passes a whole number.
float partValueNoise(float t) {
    auto n = [](int32_t i) {
        // Wrapping 32-bit arithmetic, unsigned so that the overflow is defined.
        uint32_t x = uint32_t(i);
        x ^= x << 13;
        const uint32_t v = (x * (x * x * 15731u + 789221u) - 771171059u) & 0x7fffffffu;
        return 1.f - float(v) / 1073741824.f;
    };
    const float fl = std::floor(t);
    // Halving the int range keeps the conversion and the later i + 1 from overflowing for huge
    // inputs.
    const float clamped = std::clamp(fl, float(INT_MIN / 2), float(INT_MAX / 2));
    const int32_t i = int32_t(clamped);
    const float f = t - fl;
    return n(i) * (1 - f) + n(i + 1) * f;
}

// Approximates the arc tangent of dy / dx in units of 256 to the turn. dx = 1, dy = 1 gives 31,
// close to the exact 32, and dx = -1, dy = 0 gives 128. Negative angles wrap, so dx = 1, dy = -1
// gives 225.
uint8_t partByteAngle(float dx, float dy) {
    if (dx == 0) return 64;
    const float c = dy / dx;
    float angle;
    if (std::fabs(c) <= 1) angle = c / (1 + 0.280872f * c * c);
    else angle = (c > 0 ? kPi / 2 : -kPi / 2) - c / (c * c + 0.280872f);
    float v = angle * 128.f / kPi;
    if (dx < 0) v += 128;
    return uint8_t(int(v));
}

void partEngineInit() {
    // Returning here leaves the free list empty.
    if (g_gameVars.noparticles) return;
    partEngineShutdown();
    g = Module{};
    g.positions = static_cast<float*>(std::calloc(size_t(kPartSharedVertices) * 3, sizeof(float)));
    g.colors = static_cast<uint8_t*>(std::calloc(size_t(kPartSharedVertices) * 4, 1));
    g.texCoords = static_cast<float*>(std::calloc(size_t(kPartSharedVertices) * 2, sizeof(float)));
    g.indices = static_cast<uint32_t*>(std::calloc(size_t(kPartMaxParticles) * 6, sizeof(uint32_t)));
    g.systems = static_cast<ParticleSystem*>(std::calloc(kPartMaxSystems, sizeof(ParticleSystem)));
    // Whichever allocation failed, the shutdown releases the others, since freeing a null pointer
    // does nothing.
    if (!g.positions || !g.colors || !g.texCoords || !g.indices || !g.systems) {
        Errorf("Particle engine: out of memory");
        partEngineShutdown();
        return;
    }
    static constexpr float kCorners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Texture corners and indices are the same for each quad, so they are filled once here. Quad 1
    // starts at vertex 4 and gets the triangles 6, 4, 5 and 5, 7, 6, which share the edge between
    // vertices 5 and 6.
    for (int q = 0; q < kPartMaxParticles; ++q) {
        for (int c = 0; c < 4; ++c) {
            g.texCoords[(q * 4 + c) * 2] = kCorners[c][0];
            g.texCoords[(q * 4 + c) * 2 + 1] = kCorners[c][1];
        }
        const uint32_t v = uint32_t(q) * 4;
        const uint32_t tri[6] = {v + 2, v, v + 1, v + 1, v + 3, v + 2};
        std::memcpy(g.indices + q * 6, tri, sizeof tri);
    }
    // Pushing from the last record to the first leaves record 0 at the head of the free list.
    for (int i = kPartMaxSystems - 1; i >= 0; --i) {
        ParticleSystem* s = &g.systems[i];
        s->id = -1;
        s->next = g.freeList;
        g.freeList = s;
    }
    for (int i = 0; i < kAngles; ++i) {
        const float a = float(i) * 2 * kPi / kAngles;
        g.cosTable[i] = std::cos(a);
        g.sinTable[i] = std::sin(a);
    }
    setVec3(g.sphereLast, 2, -3, 4);
    setVec3(g.sphereBefore, -2, 1, 5);
    normalVec3(g.sphereLast);
    normalVec3(g.sphereBefore);
    crtSrand(10);
}

void partEngineShutdown() {
    while (g.live) partKillSystem(g.live);
    // The systems are killed before this point because that reads their records and returns their
    // chunks to the heap. The heap's blocks go last, when no record refers to them.
    std::free(g.systems);
    std::free(g.positions);
    std::free(g.colors);
    std::free(g.texCoords);
    std::free(g.indices);
    g = Module{};
    vhReset();
}

// Only records of the pool count: a stale or foreign pointer is refused before it is read.
bool partSystemValid(const ParticleSystem* s, int id) {
    // std::less orders pointers into unrelated memory, which the built-in comparison does not
    // guarantee.
    const std::less<const ParticleSystem*> before;
    if (!s || !g.systems || before(s, g.systems) || !before(s, g.systems + kPartMaxSystems)) return false;
    // A record is reused after its system ends, so the id has to match too; otherwise an old
    // pointer would pass for the new system.
    return s->inUse && s->id == id;
}

ParticleSystem* partCreateSystem(int* idOut, const char* name, int placement, int power, int showWhenTouched,
                                 float timeScale) {
    if (g_gameVars.noparticles || !g.freeList) return nullptr;
    ParticleSystem* s = g.freeList;
    g.freeList = s->next;
    // The free-list link was taken on the line before, since this clears it.
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    s->inUse = 1;
    // The record joins the live list before anything can fail, so the failure paths below can undo
    // everything through partKillSystem.
    s->next = g.live;
    if (g.live) g.live->prev = s;
    g.live = s;
    ++g.liveCount;
    // -1 is the id of records on the free list, so a live system must not receive it.
    if (g.nextId == -1) g.nextId = 0;
    s->id = g.nextId++;
    if (idOut) *idOut = s->id;
    // A power of 0 stands for 10, which is full power.
    s->power = power == 0 ? 10 : power;
    s->timeScale = timeScale;
    s->flags = (showWhenTouched & 3) << kPartSysShowWhenTouchedShift;
    s->effectAlpha = 255;
    ParticleSystemInfo* d = partGetSystemInfo(name);
    if (!d) {
        gfxWarningf(1, "PART: Can't find %s", name ? name : "");
        if (const Entity* player = entPlayerPtr(); player && player->accessLevel >= 1)
            Errorf("PART: Can't find %s", name ? name : "");
        partKillSystem(s);
        return nullptr;
    }
    s->info = d;
    // Power 5 gives 0.5, the midpoint between the two listed values. A power outside 0 to 10 is
    // reported and treated as 0.
    float c = float(s->power) * 0.1f;
    if (c < 0 || c > 1) {
        Errorf("Invalid Power Scale %f in particle system: %s", double(c), d->name ? d->name : "");
        c = 0;
    }
    s->newPerFrame = lerpPower(d->newPerFrame, c);
    s->burbleAmplitude = lerpPower(d->burbleAmplitude, c);
    s->startSize = lerpPower(d->startSize, c);
    s->endSize = lerpPower(d->endSize, c);
    for (int i = 0; i < 3; ++i) {
        // The vector lists hold three full-power components followed by three for power 0.
        s->initialVelocity[i] = (1 - c) * d->initialVelocity[3 + i] + c * d->initialVelocity[i];
        s->initialVelocityJitter[i] = (1 - c) * d->initialVelocityJitter[3 + i] + c * d->initialVelocityJitter[i];
        s->startJitter[i] = (1 - c) * d->emissionStartJitter[3 + i] + c * d->emissionStartJitter[i];
    }
    s->burst = lerpPowerRounded(d->burst, c);
    s->alpha = uint8_t(std::clamp(lerpPowerRounded(d->alpha, c), 0, 255));
    s->kickStart = d->kickStart ? 1 : 0;
    s->killWhenEmpty = d->killOnZero;
    if (placement) s->kickStart = 1;
    identityMat4(s->emitterMat);
    identityMat4(s->prevEmitterMat);
    s->positions = g.positions;
    s->colors = g.colors;
    s->texCoords = g.texCoords;
    s->indices = g.indices;
    // A negative "FadeOutBy" or "Burst" could leave no room at all: at least one particle.
    double cap = double(d->fadeOutBy) * double(s->newPerFrame) + double(s->burst) + kCapacitySlack;
    if (d->moveScale != 0) cap += kMoveScaleExtra;
    if (s->burbleAmplitude != 0) cap += kBurbleExtra;
    s->capacity = std::isfinite(cap) ? int(std::clamp(cap, 1.0, double(kPartMaxParticles))) : kPartMaxParticles;
    s->emissionLifeSpan = std::max(0.f, d->emissionLifeSpan + uniformSigned() * d->emissionLifeSpanJitter);
    // The heap keeps the address of s->particles and rewrites that field when it compacts. Pool
    // records do not move, so the address holds until the system is killed.
    if (!vhAlloc(size_t(s->capacity) * sizeof(Particle), reinterpret_cast<void**>(&s->particles))) {
        partKillSystem(s);
        return nullptr;
    }
    s->count = 0;
    const bool offset = d->colorOffset[0] != 0 || d->colorOffset[1] != 0 || d->colorOffset[2] != 0 ||
                        d->colorOffsetJitter[0] != 0 || d->colorOffsetJitter[1] != 0 || d->colorOffsetJitter[2] != 0;
    s->colorTable = d->colorTable;
    s->colorTableLength = d->colorTableLength;
    if (offset && d->colorTableLength > 0) {
        int add[3];
        for (int i = 0; i < 3; ++i) add[i] = int(std::lround(d->colorOffset[i] + uniformSigned() * d->colorOffsetJitter[i]));
        // The definition's table serves other systems too, so shifted colours go into a private
        // copy. If that allocation fails, the system keeps using the unshifted table.
        s->privateColors = static_cast<uint8_t*>(std::malloc(size_t(d->colorTableLength) * 3));
        if (s->privateColors) {
            for (int e = 0; e < d->colorTableLength * 3; ++e)
                s->privateColors[e] = uint8_t(std::clamp(int(d->colorTable[e]) + add[e % 3], 0, 255));
            s->privateColorsLength = d->colorTableLength;
            s->colorTable = s->privateColors;
        }
    }
    return s;
}

void partSetOwnColors(ParticleSystem* s, const uint8_t* rgb, int length) {
    if (!s || !s->inUse || !rgb || length <= 0) return;
    auto* own = static_cast<uint8_t*>(std::malloc(size_t(length) * 3));
    if (!own) return;
    // Copied before the old table is freed, so rgb may point into that table. A failed allocation
    // above leaves the old colours in use.
    std::memcpy(own, rgb, size_t(length) * 3);
    std::free(s->privateColors);
    s->privateColors = own;
    s->privateColorsLength = length;
    s->colorTable = own;
    s->colorTableLength = length;
}

// Ends emission but keeps the system live until its last particle has died. Calling it again on a
// dying system changes nothing.
void partStopSystem(ParticleSystem* s, int id) {
    if (!partSystemValid(s, id) || s->dying) return;
    s->newPerFrame = 0;
    s->burbleAmplitude = 0;
    s->killWhenEmpty = 1;
    s->dying = 1;
    // The next partUpdateSystem consumes this flag and moves the particles into their fade-out.
    if (s->info && (s->info->flags & kPartFadeImmediatelyOnDeath)) s->flags |= kPartSysFadeAll;
}

void partKillSystem(ParticleSystem* s) {
    if (!s || !s->inUse) return;
    s->inUse = 0;
    std::free(s->privateColors);
    // The chunk goes back and the record leaves the live list before the memset, which wipes the
    // pointers both steps need.
    vhFree(reinterpret_cast<void**>(&s->particles));
    unlinkLive(s);
    --g.liveCount;
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    s->id = -1;
    s->next = g.freeList;
    g.freeList = s;
}

// Advances a system by a for motion and ageing and by e for emission, and returns 0 once it has
// ended. The order is matrices, emission, then motion, so new particles are moved and faded in the
// same step they appear.
int partUpdateSystem(ParticleSystem* s, float a, float e) {
    const ParticleSystemInfo* d = s->info;
    if (s->timeScale != 1) {
        a *= s->timeScale;
        e *= s->timeScale;
    }
    s->sizeSquaredSum = s->alphaSum = s->largestSizeSquared = 0;
    resetBox(s);

    Vec3 velocity0;
    const int w = d->worldOrLocalPosition, f = d->frontOrLocalFacing;
    bool turnVelocity = true;
    // Particles live in the emitter's space here, so they are emitted around its origin with an
    // unturned velocity, and the emitter matrix enters through drawMat.
    if (w == 1 && f == 0) {
        mulMat4(s->emitterMat, cam_info.viewMat, s->drawMat);
        zeroVec3(s->emissionPos);
        turnVelocity = false;
    } else if (w == 0 && f == 1) {
        Mat4 turned;
        quarterTurnX(s->emitterMat, kPi / 2, turned);
        // Takes world positions into the turned emitter's space, from which runOne's facing matrix
        // leads to view space. A matrix without an inverse falls back to the identity.
        if (!invertMat4(turned, s->drawMat)) identityMat4(s->drawMat);
        copyVec3(s->emissionPos, s->emitterMat[3]);
    } else if (w == 1 && f == 1) {
        Mat4 m;
        identityMat4(m);
        pitchMat3(m, -kPi / 2);
        copyMat4(s->drawMat, m);
        zeroVec3(s->emissionPos);
        turnVelocity = false;
    } else {
        copyMat4(s->drawMat, cam_info.viewMat);
        copyVec3(s->emissionPos, s->emitterMat[3]);
        turnVelocity = w == 0 && f == 0;
    }
    if (turnVelocity) mulVecMat3(s->emitterMat, s->initialVelocity, velocity0);
    else copyVec3(velocity0, s->initialVelocity);

    // On the first step, or after a request to forget the old position, the movement is zero, so a
    // jump leaves no trail and drags no particles along.
    if (s->age == 0 || s->forgetPrevPos) copyVec3(s->prevEmissionPos, s->emissionPos);
    Vec3 movement;
    subVec3(s->emissionPos, s->prevEmissionPos, movement);
    scaleVec3(movement, d->stickiness, s->stickinessOffset);
    const float moved = lengthVec3(movement);

    float n;
    // A positive moveScale emits by distance: 0.5 with 4 units moved and 2 per frame gives 4. A
    // negative one takes away from the steady rate but not below zero: -0.5 with 3 units moved
    // gives 2 - 1.5 = 0.5 at e = 1. The first step uses the steady rate in each case.
    if (d->moveScale == 0 || s->age == 0) n = s->newPerFrame * e;
    else if (s->dying) n = 0;
    else if (d->moveScale > 0) n = d->moveScale * moved * s->newPerFrame;
    else n = s->newPerFrame * e + std::max(d->moveScale * moved, -s->newPerFrame * e);
    if (s->age == 0) n += float(s->burst);
    if (s->burbleAmplitude != 0) {
        float v;
        if (d->burbleType == 0) {
            v = partValueNoise(s->age / d->burbleFrequency / 64.f);
        } else {
            const float step = s->age / d->burbleFrequency;
            const int64_t i = std::isfinite(step) ? int64_t(std::clamp(step, -1e15f, 1e15f)) : 0;
            // The double remainder turns a negative step into a valid table index: -1 becomes 255.
            v = g.sinTable[((i % kAngles) + kAngles) % kAngles];
        }
        // v runs from -1 to 1, so the addition runs from nothing to twice the amplitude, and
        // nothing is added while v is below the threshold.
        if (d->burbleThreshold <= v) n += (v + 1) * e * s->burbleAmplitude;
    }
    const float total = n + s->emissionCarry;
    float whole = std::floor(total);
    if (!std::isfinite(whole)) whole = 0;
    whole = std::clamp(whole, -1e9f, 1e9f);
    int emit = int(whole);
    // The fraction is kept so that slow rates still emit. At 0.4 per step the totals are 0.4, 0.8
    // and 1.2, so the third step emits one and carries 0.2. A non-finite total clears the carry.
    s->emissionCarry = std::isfinite(total) ? total - whole : 0.f;

    animateLayers(s, a);

    // Whatever does not fit in the ring is dropped, not carried over.
    emit = std::min(emit, std::max(0, s->capacity - s->count));
    if (emit < 0) emit = 0;
    // A life span of 0 sets no limit.
    if (s->emissionLifeSpan > 0 && s->age > s->emissionLifeSpan) emit = 0;
    const int budget = g_gameVars.maxparticles;
    if (emit != 0 && int64_t(g.globalCount) + emit > budget) {
        const int keep = ((s->flags >> kPartSysShowWhenTouchedShift) & 3) == 2 ? 2 : 1;
        // Over budget, a system may use what is left, or fill itself up to keep particles so that
        // it does not vanish. With 10 places left, 30 wanted become 10; with none left, an empty
        // system still gets 1, or 2 when its two flag bits say 2.
        emit = std::max(std::max(budget - g.globalCount, 0), std::min(keep - s->count, emit));
    }
    // New particles join the ring after the live ones.
    s->nextIndex = (s->oldest + s->count) % s->capacity;
    for (int k = 0; k < emit; ++k) emitParticle(s, velocity0, movement, k, emit);
    s->count += emit;
    g.globalCount += emit;

    // Raises younger ages to the start of the fade-out, once. Taking the maximum keeps the ring
    // ordered from oldest to youngest.
    if (s->flags & kPartSysFadeAll) {
        s->flags &= ~kPartSysFadeAll;
        for (int k = 0; k < s->count; ++k) {
            Particle& p = s->particles[ringSlot(s, k)];
            p.age = std::max(p.age, d->fadeOutStart);
        }
    }

    // Both values are fixed before the loop, which changes oldest and count as particles die.
    const int live = s->count, first = s->oldest;
    for (int k = 0; k < live; ++k) {
        const int slot = first + k;
        Particle& p = s->particles[slot >= s->capacity ? slot - s->capacity : slot];
        // A particle is removed just when those before it have gone. With 5 live, k = 0 matches 5
        // - 5, and after its death k = 1 matches 5 - 4. If k = 0 survives, a later dead one stays
        // in the ring until its turn, which keeps the live slots contiguous.
        if (!moveParticle(s, p, a) && k == live - s->count) {
            // The oldest died: the ring's start moves on.
            p.age = -1;
            s->oldest = (s->oldest + 1) % s->capacity;
            --s->count;
        }
    }
    // These streaks end at a fixed point, which must lie inside the box or the visibility test
    // could drop a streak still in view.
    if (d->streakType == 4) growBox(s, s->magnetPos);
    if (d->streakType == 5) growBox(s, s->otherPos);
    // Without particles the box would still be inside out from resetBox.
    if (s->count == 0) {
        copyVec3(s->boxMin, s->emissionPos);
        copyVec3(s->boxMax, s->emissionPos);
    }
    s->age += a;
    // Burble or movement can emit again after a pause, so such an emitter outlives an empty moment
    // until it is stopped.
    const bool livingEmitter = !s->dying && (s->burbleAmplitude != 0 || d->moveScale != 0);
    if (s->count == 0 && s->killWhenEmpty && n <= 0 && !livingEmitter) return 0;
    return 1;
}

// Runs whole steps until the system has reached timeToFull, so it first appears already filled. At
// a time scale of 0.5, a timeToFull of 60 takes 120 updates. The simulate mode skips the box work
// in the meantime.
void partKickStartSystem(ParticleSystem* s) {
    const int mode = s->updateMode;
    s->updateMode = kPartModeSimulate;
    // A non-positive time scale would never advance the age.
    if (s->timeScale > 0)
        while (s->info->timeToFull > s->age) partUpdateSystem(s, 1, 1);
    s->kickStart = 0;
    s->updateMode = mode;
}

int partUpdateClock(ParticleSystem* s, float step) {
    s->clock += s->timeScale != 1 ? step * s->timeScale : step;
    const ParticleSystemInfo* d = s->info;
    // While it can still emit, a hidden system stays. Otherwise it ends once the clock reaches
    // fadeOutBy, the age at which a particle dies.
    if (!s->dying && (s->newPerFrame != 0 || d->moveScale != 0 || s->burbleAmplitude != 0)) return 1;
    return s->clock < d->fadeOutBy && s->count > 0;
}

// Puts the farthest system first, so blended systems are drawn from back to front. It relinks the
// records in place, so the caller's old head may end up anywhere in the list.
ParticleSystem* partSortByDistance(ParticleSystem* live) {
    ParticleSystem* sorted = nullptr;
    ParticleSystem* tail = nullptr;
    for (ParticleSystem* s = live; s;) {
        ParticleSystem* next = s->next;
        float depth = 0;
        if (s->gfxNode && VTR_CALL_HOOK(g_hooks, nodeViewDepthSquared, s->gfxNode, &depth)) {
            s->sortDistance = depth;
        } else {
            s->sortDistance = distance3Squared(cam_info.mat[3], s->emitterMat[3]) - (s->info ? s->info->tightenUp : 0);
        }
        s->sortKey = s->sortDistance - (s->info ? s->info->sortBias : 0);
        // Insertion, largest key first and the higher id first among equal keys. The walk starts
        // at the tail: last frame's order comes in nearly sorted, so each system goes near it.
        ParticleSystem* after = tail;
        while (after && !(after->sortKey > s->sortKey || (after->sortKey == s->sortKey && after->id > s->id)))
            after = after->prev;
        s->prev = after;
        s->next = after ? after->next : sorted;
        if (s->next) s->next->prev = s;
        else tail = s;
        if (after) after->next = s;
        else sorted = s;
        s = next;
    }
    if (live == g.live) g.live = sorted;  // the module's own list stays whole
    return sorted;
}

float partCalculatePerformanceAlphaFade(ParticleSystem* s) {
    const ParticleSystemInfo* d = s->info;
    Vec3 centre, half, view;
    for (int i = 0; i < 3; ++i) {
        centre[i] = (s->boxMin[i] + s->boxMax[i]) * 0.5f;
        half[i] = (s->boxMax[i] - s->boxMin[i]) * 0.5f;
    }
    // The box encloses particle centres, so the largest particle's size is added to cover quads at
    // its edge.
    const float radius = lengthVec3(half) + std::sqrt(std::max(0.f, s->largestSizeSquared));
    // Local particles have a local box; its centre goes to world space for the view and distance
    // tests.
    if (d->worldOrLocalPosition == 1) {
        Vec3 world;
        mulVecMat4(s->emitterMat, centre, world);
        copyVec3(centre, world);
    }
    mulVecMat4(cam_info.viewMat, centre, view);
    const int clip = frustumSphereClip(view, radius);
    if (!clip) return 0;
    // A sphere that touches the near plane skips the occlusion test and counts as visible.
    if (gfx_state.viewZocclusion && !(clip & kClipNear) && !zoIsVisible(view, radius)) return 0;
    const float distance = distance3(cam_info.mat[3], centre);
    // With a visDist of 100 the result is 1 up to a distance of 100, 0.5 at 110 and 0 at 120.
    // Beyond that it turns negative, which runOne's threshold rejects.
    return std::min(1.f, (d->visDist + kFadeDistance - distance) * 0.05f);
}

// Fills four corners and four colours per particle, oldest first, for the first count quads of the
// buffers. It also advances spin, so particles do not turn while their system is not being built.
void partBuildVertices(ParticleSystem* s, float* positions, uint8_t* colors, float drawFactor, float timeStep) {
    const ParticleSystemInfo* d = s->info;
    const bool cameraFacing = d->frontOrLocalFacing != 1;
    auto place = [&](const Vec3 p, Vec3 out) {
        mulVecMat4(s->drawMat, p, out);
        const float t = d->tightenUp;
        if (t == 0) return;
        if (cameraFacing) {
            if (out[2] == 0) return;
            const float rx = out[0] / out[2], ry = out[1] / out[2];
            // Dividing by the ray's length makes the shift exactly t units along the line from the
            // eye. For rx = 0.75, ry = 0 and t = 5 the step is 4, moving the point by 3 in x and 4
            // in z.
            const float step = t / std::sqrt(rx * rx + ry * ry + 1);
            out[0] += rx * step;
            out[1] += ry * step;
            out[2] += step;
        } else {
            out[2] += t;
        }
    };
    Vec3 nodeVelocity = {0, 0, 0};
    if (d->streakType == 8)
        if (const FxGeo* node = fxGeoFromHandle(s->owner)) copyVec3(nodeVelocity, node->velocity);
    // The tail trails behind the motion unless the direction is 1, which puts it ahead.
    const float sign = d->streakDirection == 1 ? 1.f : -1.f;
    for (int k = 0; k < s->count; ++k) {
        Particle& p = s->particles[ringSlot(s, k)];
        Vec3 head, tail, raw;
        place(p.position, head);
        switch (d->streakType) {
            case 0: copyVec3(tail, head); break;
            case 1:
            case 8: {
                for (int i = 0; i < 3; ++i) {
                    const float v = p.velocity[i] + (d->streakType == 8 ? nodeVelocity[i] : 0.f);
                    raw[i] = p.position[i] + sign * v * d->streakScale;
                }
                place(raw, tail);
                break;
            }
            case 2:
                copyVec3(raw, p.position);
                raw[1] += d->streakScale * d->gravity;
                place(raw, tail);
                break;
            case 3: place(s->emissionPos, tail); break;
            case 4: place(s->magnetPos, tail); break;
            case 5: place(s->otherPos, tail); break;
            case 7:
                // Links each particle to the next younger one, and the youngest to the emission
                // point, forming one chain.
                if (k + 1 < s->count) place(s->particles[ringSlot(s, k + 1)].position, tail);
                else place(s->emissionPos, tail);
                break;
            default: place(p.position, tail); break;
        }
        int a;
        if (d->streakType == 0 || d->streakOrient != 1) {
            if (p.spin == 0) {
                a = p.orientation;
            } else {
                // The orientation byte holds whole units, so the fraction is kept in the flags;
                // otherwise slow spin would be lost. Spin 5 at a step of 1 adds 0.5 per frame, and
                // the stored fraction lets the byte advance about every second frame.
                const float v = float(p.orientation) + float(p.flags >> 1) / 127.f +
                                float(std::abs(int(p.spin))) * frameTimeStep * 0.1f;
                const float whole = std::floor(v);
                p.orientation = uint8_t(int64_t(whole) & 0xff);
                const int frac = std::clamp(int((v - whole) * 127.f), 0, 127);
                p.flags = uint8_t((p.flags & 1) | (frac << 1));
                a = roundHalfAway(v);
                if (p.spin > 0) a = 255 - a;
            }
        } else {
            // Swapping the ends keeps the streak's angle measured the same way when its tail lies
            // ahead.
            if (d->streakDirection == 1) {
                Vec3 t;
                copyVec3(t, head);
                copyVec3(head, tail);
                copyVec3(tail, t);
            }
            a = int(partByteAngle(tail[0] - head[0], tail[1] - head[1])) - 64;
        }
        float* v = positions + size_t(k) * 12;
        const float sz = p.size;
        auto corner = [&](int index, const Vec3 at, int angle) {
            // The mask wraps negative angles too: -32 becomes 224. The four corner angles are 64
            // apart, so a particle without a streak becomes a square whose half diagonal is its
            // size.
            const int i = angle & 0xff;
            v[index * 3] = at[0] + g.cosTable[i] * sz;
            v[index * 3 + 1] = at[1] + g.sinTable[i] * sz;
            v[index * 3 + 2] = at[2];
        };
        corner(0, head, a + 96);
        corner(1, head, a + 32);
        if ((d->flags & kPartRibbon) && k > 0) {
            // Reuses the first two corners of the previous quad as this quad's last two, so
            // neighbouring quads share an edge without a gap.
            std::memcpy(v + 6, v - 12, 6 * sizeof(float));
        } else {
            corner(2, tail, a + 160);
            corner(3, tail, a - 32);
        }
    }
    for (int k = 0; k < s->count; ++k) {
        const Particle& p = s->particles[ringSlot(s, k)];
        uint8_t rgb[3] = {255, 255, 255};
        if (s->colorTableLength > 1) {
            // Takes back the step that moveParticle has already added, so at a time scale of 1 a
            // new particle starts with the first colour.
            int index = roundHalfAway(p.age - timeStep);
            // With 4 colours, an index of 6 stays at the last colour, 3, for type 0 and loops to 2
            // for other types.
            if (d->colorChangeType == 0) index = std::min(index, s->colorTableLength - 1);
            else index %= s->colorTableLength;
            if (index < 0) index = 0;
            std::memcpy(rgb, s->colorTable + index * 3, 3);
        } else if (s->colorTableLength == 1) {
            std::memcpy(rgb, s->colorTable, 3);
        }
        // One word stored to each corner: byte stores gathered into a 16-byte store through the
        // stack stalled on store forwarding.
        const uint8_t rgba[4] = {rgb[0], rgb[1], rgb[2], roundByte(float(p.alpha) * drawFactor)};
        uint32_t word;
        std::memcpy(&word, rgba, 4);
        for (int c = 0; c < 4; ++c) std::memcpy(colors + size_t(k) * 16 + size_t(c) * 4, &word, 4);
    }
}

int partDrawAllSystems() {
    if (g_gameVars.noparticles) return 0;
    if (!g.live) return 1;
    rdrPrepareToRenderParticleSystems(g.texCoords);
    // Sorting comes before the pass because runAll draws in list order.
    g.live = partSortByDistance(g.live);
    runAll(true);
    rdrCleanUpAfterRenderingParticleSystems();
    return 1;
}

// Runs a single system outside the frame pass. Its sum is discarded, so the global count changes
// just by what it emits, and its emission step is not limited as it is in runAll.
void partUpdateAndDrawSystem(ParticleSystem* s) {
    if (!s || !s->inUse || !rdrParticlesSetUp()) return;
    int liveSum = 0;
    runOne(s, frameTimeStep, &liveSum, true);
}

void partRunAllSystemsUndrawn() {
    if (!g_gameVars.noparticles) runAll(false);
}
