// The cloth model: particle grids, their constraints, attachments and collision shapes, and the
// sets of resolutions that switch between them.
#include "fx/cloth.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fx/clothsample.h"
#include "system/error.h"

namespace {

// Process-wide defaults. ClothCreate copies gravity from here into the new cloth, so a later
// change reaches existing cloths only through ClothLodSetResetGravity.
ClothSettings g_settings;
int g_liveSets = 0;

// Zero-filled, and at least one element long, so a null result means that memory ran out and not
// that n was 0.
template <typename T>
T* allocArray(int n) {
    return static_cast<T*>(std::calloc(std::size_t(std::max(n, 1)), sizeof(T)));
}

void freeParticleArrays(Cloth* c) {
    // The list names owning pointers only. current and previous alias bufferA and bufferB, and
    // render.restNormalLength aliases the cloth's own array; freeing an alias as well would free
    // the same block twice.
    void* arrays[] = {c->initialPos, c->invMass, c->restNormalLength, c->collideAmount, c->bufferA, c->bufferB,
                      c->render.positions, c->render.texCoords, c->render.normals, c->render.binormals,
                      c->render.tangents, c->render.fold, c->render.hookNormals};
    for (void* p : arrays) std::free(p);
    c->initialPos = nullptr;
    c->invMass = c->restNormalLength = c->collideAmount = nullptr;
    c->bufferA = c->bufferB = c->current = c->previous = nullptr;
    c->render.positions = c->render.normals = c->render.binormals = c->render.tangents = c->render.hookNormals = nullptr;
    c->render.texCoords = nullptr;
    c->render.fold = nullptr;
    c->render.restNormalLength = nullptr;
    c->renderVertexCapacity = 0;
}

// Constraints and attachments name particles by index: a new grid leaves nothing of the old
// one's for the solver to follow past the new arrays.
void dropParticleLinks(Cloth* c) {
    std::free(c->constraintBuffer);
    // One block carries all three pointers, so it is freed once and the aliases are cleared with
    // it.
    c->constraintBuffer = c->constraints = c->render.constraints = nullptr;
    c->constraintLevels = 0;
    for (int& n : c->constraintCount) n = 0;
    std::free(c->attachments);
    c->attachments = c->render.attachments = nullptr;
    c->attachmentCount = c->render.attachmentCount = 0;
    c->hookCount = c->render.hookCount = 0;
}

// Writes the rest position and both simulation buffers, so current and previous agree and the
// particle starts without any displacement between them.
void storePosition(Cloth* c, int k, const Vec3 p) {
    copyVec3(c->initialPos[k], p);
    copyVec3(c->bufferA[k], p);
    copyVec3(c->bufferB[k], p);
}

// A mass of zero or less gives inverse mass 0, the same value ClothAddAttachment uses to pin a
// particle to its hooks.
float inverseOf(float mass) {
    return mass > 0 ? 1.0f / mass : 0.0f;
}

// Copies placement, forces and clock, but no particle data. Drag, wind and ripple go through the
// setters, so their limits apply to the copy too.
void copyMotion(Cloth* dst, const Cloth* src) {
    copyMat3(dst->rootMatrix, src->rootMatrix);
    copyVec3(dst->rootMatrix[3], src->rootMatrix[3]);
    std::memcpy(dst->rootRotation, src->rootRotation, sizeof(Quat));
    dst->gravity = src->gravity;
    ClothSetDrag(dst, src->drag);
    ClothSetWind(dst, src->windDir, src->windSpeed, src->windScale);
    ClothSetRipple(dst, src->rippleAmp, src->rippleFreq, src->ripplePeriod);
    dst->time = src->time;
}

// Both ends count: sub-levels 1 to 3 span 3 levels.
int subLevelSpan(const ClothObj* o) {
    return o->maxSubLod - o->cloth->minSubLod + 1;
}

// A maximum of 3 draws with the sub-level 2 mesh unless the object starts at 3.
int meshTop(const ClothObj* o) {
    const int lo = o->cloth->minSubLod;
    return (o->maxSubLod == 3 && lo != 3) ? 2 : o->maxSubLod;
}

}  // namespace

// Returns the live object, so callers change the defaults in place.
ClothSettings& clothSettings() {
    return g_settings;
}

int* clothLiveSets() {
    return &g_liveSets;
}

// Formats into a fixed buffer, cutting messages off at 1024 characters. The result is always -1,
// so a function that returns an index can report and fail in a single return statement.
int clothErrorf(const char* format, ...) {
    char text[1025];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text is passed as an argument, not as the format, so a percent sign in it is
    // not interpreted again.
    Errorf("%s", text);
    return -1;
}

// ---- Creation ----

Cloth* ClothCreate(int minSubLod) {
    // Zeroed memory leaves every pointer null and every count 0, which lets ClothDestroy run on a
    // cloth that never got its particles.
    auto* c = static_cast<Cloth*>(std::calloc(1, sizeof(Cloth)));
    if (!c) {
        clothErrorf("Unable to create cloth");
        return nullptr;
    }
    c->minSubLod = c->subLod = std::clamp(minSubLod, 0, 3);
    c->colRad = 1.0f;
    for (int& n : c->iterations) n = 2;
    // The bounds start inside out, so the first position given to ClothSetParticle replaces both
    // ends.
    setVec3(c->boundsMax, -1e9f, -1e9f, -1e9f);
    setVec3(c->boundsMin, 1e9f, 1e9f, 1e9f);
    identityMat4(c->rootMatrix);
    c->gravity = g_settings.gravity;
    c->drag = 0.1f;
    c->windScale = 64.0f;
    c->rippleFreq = 1.5f;
    c->ripplePeriod = 0.5f;
    return c;
}

// Accepts null. The debug mesh of each collidable is freed before the array that holds the
// pointers to them.
void ClothDestroy(Cloth* c) {
    if (!c) return;
    freeParticleArrays(c);
    std::free(c->constraintBuffer);
    for (int i = 0; i < c->collidableCount; ++i) ClothMeshFree(c->collidables[i].debugMesh);
    std::free(c->collidables);
    std::free(c->attachments);
    std::free(c);
}

// Gives the cloth a new zeroed grid and returns the number of render vertices, or 0 on failure. A
// size refused by the checks leaves the old grid untouched; once the old arrays are freed, a
// failed allocation leaves the cloth empty. Constraints and attachments are dropped, so they must
// be added again afterwards.
int ClothAllocParticles(int width, int height, Cloth* c) {
    if (!c || width <= 0 || height <= 0) return 0;
    // Multiplied in 64 bits, because the product of two large ints could overflow before the limit
    // is tested.
    const long long count = static_cast<long long>(width) * height;
    // Particle and vertex indices are 16 bits: a larger grid cannot be addressed.
    if (count > kClothMaxVertices) return 0;
    const int n = int(count);
    // The render grid depends on minSubLod and can exceed the limit even where the particle grid
    // fits, so it is checked separately.
    const int verts = ClothRenderVertexCount(width, height, c->minSubLod);
    if (verts > kClothMaxVertices) return 0;
    freeParticleArrays(c);
    dropParticleLinks(c);
    c->width = width;
    c->height = height;
    c->count = n;
    c->initialPos = allocArray<Vec3>(n);
    c->invMass = allocArray<float>(n);
    c->restNormalLength = allocArray<float>(n);
    c->collideAmount = allocArray<float>(n);
    c->bufferA = allocArray<Vec3>(n);
    c->bufferB = allocArray<Vec3>(n);
    ClothRenderData& r = c->render;
    r.positions = allocArray<Vec3>(verts);
    r.texCoords = allocArray<Vec2>(verts);
    r.normals = allocArray<Vec3>(verts);
    r.binormals = allocArray<Vec3>(verts);
    r.tangents = allocArray<Vec3>(verts);
    r.fold = allocArray<float>(verts);
    if (!c->initialPos || !c->invMass || !c->restNormalLength || !c->collideAmount || !c->bufferA || !c->bufferB ||
        !r.positions || !r.texCoords || !r.normals || !r.binormals || !r.tangents || !r.fold) {
        freeParticleArrays(c);
        // With a count of 0 the particle loops and index checks treat the cloth as empty and do
        // not touch the null arrays.
        c->width = c->height = c->count = 0;
        return 0;
    }
    // Shared with the cloth, not copied: the renderer's data sees the same values, and the cloth
    // keeps ownership.
    r.restNormalLength = c->restNormalLength;
    c->current = c->bufferA;
    c->previous = c->bufferB;
    c->renderVertexCapacity = verts;
    return verts;
}

Cloth* ClothCreateWithParticles(int minSubLod, int width, int height) {
    Cloth* c = ClothCreate(minSubLod);
    if (!c) return nullptr;
    if (!ClothAllocParticles(width, height, c)) {
        clothErrorf("Unable to create cloth particles");
        ClothDestroy(c);
        return nullptr;
    }
    return c;
}

// Both arrays are optional. Without positions the particles stay at the origin; without masses
// each gets inverse mass 1. Given arrays must hold width * height entries, row by row.
Cloth* ClothCreateFromPoints(int minSubLod, int width, int height, const Vec3* positions, const float* masses) {
    Cloth* c = ClothCreateWithParticles(minSubLod, width, height);
    if (!c) return nullptr;
    for (int k = 0; k < c->count; ++k) {
        if (positions) storePosition(c, k, positions[k]);
        c->invMass[k] = masses ? inverseOf(masses[k]) : 1.0f;
    }
    return c;
}

Cloth* ClothCreateGrid(int minSubLod, int width, int height, const Vec3 step, const Vec3 origin, float xScale,
                       int circle) {
    Cloth* c = ClothCreate(minSubLod);
    if (c) ClothPlaceGrid(c, width, height, step, origin, xScale, circle);
    return c;
}

// Changes position, mass or both: a null position keeps the old one, a negative mass keeps the old
// mass, and a mass of 0 pins the particle. The bounds only ever grow here, so moving a particle
// inwards does not shrink them.
void ClothSetParticle(Cloth* c, const float* position, int index, float mass) {
    if (!c || index < 0 || index >= c->count) return;
    if (position) {
        storePosition(c, index, position);
        for (int i = 0; i < 3; ++i) {
            c->boundsMin[i] = std::min(c->boundsMin[i], position[i]);
            c->boundsMax[i] = std::max(c->boundsMax[i], position[i]);
        }
    }
    if (mass >= 0) c->invMass[index] = inverseOf(mass);
}

// Ties a particle to one hook or to a blend of two, and returns the attachment's index or -1. At a
// weight of exactly 1 hookB plays no part and may be negative.
int ClothAddAttachment(Cloth* c, int particle, int hookA, int hookB, float weight) {
    if (!c) return -1;
    if (particle < 0 || particle >= c->count)
        return clothErrorf("Cloth attachment to particle %d outside 0..%d", particle, c->count - 1);
    if (hookA < 0 || (weight != 1.0f && hookB < 0))
        return clothErrorf("Cloth attachment with hook %d, %d", hookA, hookB);
    // The result goes into a separate pointer first, so when realloc fails the existing array is
    // still owned by the cloth and stays valid.
    auto* grown = static_cast<ClothAttachment*>(
        std::realloc(c->attachments, sizeof(ClothAttachment) * std::size_t(c->attachmentCount + 1)));
    if (!grown) return clothErrorf("Unable to add cloth attachment");
    c->attachments = grown;
    grown[c->attachmentCount] = {particle, weight, hookA, hookB};
    // The hooks now decide where the particle is, so it is pinned. Its former mass is not kept.
    c->invMass[particle] = 0;
    // hookCount is one more than the highest hook index in use: hooks 4 and 6 at weight 0.5 raise
    // it to at least 7.
    c->hookCount = std::max(c->hookCount, hookA + 1);
    if (weight != 1.0f) c->hookCount = std::max(c->hookCount, hookB + 1);
    return c->attachmentCount++;
}

// Returns the hook with the larger share in the particle's first attachment; an even 0.5 goes to
// hookA. A particle without an attachment, or a null cloth, is reported as an error and gives -1.
int ClothFindHook(Cloth* c, int particle) {
    for (int i = 0; c && i < c->attachmentCount; ++i) {
        const ClothAttachment& a = c->attachments[i];
        if (a.particle == particle) return a.weight >= 0.5f ? a.hookA : a.hookB;
    }
    clothErrorf("Unable To Find Hook for %d", particle);
    return -1;
}

// ---- Setters ----

void ClothSetColRad(Cloth* c, float radius) { c->colRad = radius; }
void ClothSetGravity(Cloth* c, float gravity) { c->gravity = gravity; }
void ClothSetDrag(Cloth* c, float drag) { c->drag = std::clamp(drag, 0.0f, 0.5f); }

void ClothSetWind(Cloth* c, const Vec3 dir, float speed, float scale) {
    copyVec3(c->windDir, dir);
    c->windSpeed = speed;
    c->windScale = scale;
}

// Frequency and period keep their earlier values when given as zero or less, so the amplitude can
// be changed alone. The amplitude is stored as it is.
void ClothSetRipple(Cloth* c, float amplitude, float frequency, float period) {
    c->rippleAmp = amplitude;
    if (frequency > 0) c->rippleFreq = frequency;
    if (period > 0) c->ripplePeriod = period;
}

void ClothSetIterations(Cloth* c, int n) {
    for (int& i : c->iterations) i = n > 0 ? n : 2;
}

void ClothSetMinSubLod(Cloth* c, int value) { c->minSubLod = std::clamp(value, 0, 3); }
// The lower limit is the current minSubLod, so set the minimum first when changing both.
void ClothSetSubLod(Cloth* c, int value) { c->subLod = std::clamp(value, c->minSubLod, 3); }
int ClothGetSubLod(const Cloth* c) { return c->subLod; }

// Takes over the three axes and the translation row, and derives the quaternion from the same
// matrix so that the two forms of the rotation agree. Writing rootMatrix directly would leave
// rootRotation behind.
void ClothSetRootMatrix(Cloth* c, const Mat4 m) {
    copyMat3(c->rootMatrix, m);
    copyVec3(c->rootMatrix[3], m[3]);
    mat3ToQuat(m, c->rootRotation);
}

// ---- Collidables ----

int ClothAddCollidable(Cloth* c) {
    auto* grown = static_cast<ClothCollidable*>(
        std::realloc(c->collidables, sizeof(ClothCollidable) * std::size_t(c->collidableCount + 1)));
    if (!grown) return clothErrorf("Unable to add cloth collidable");
    c->collidables = grown;
    ClothCollidable& r = grown[c->collidableCount];
    // The grown memory is uninitialised, and ClothCollidableReset frees debugMesh; without this
    // clearing it would free a garbage pointer.
    std::memset(&r, 0, sizeof r);
    ClothCollidableReset(&r);
    return c->collidableCount++;
}

ClothCollidable* ClothGetCollidable(int index, Cloth* c) {
    if (!c || index < 0 || index >= c->collidableCount) return nullptr;
    return &c->collidables[index];
}

void ClothCollidableSetLods(ClothCollidable* r, int minLod, int maxLod) {
    r->minLod = int16_t(minLod);
    r->maxLod = int16_t(maxLod);
}

// Restores the defaults and releases the debug mesh, so the shape must already hold a valid or
// null debugMesh. The three axes become an orthogonal unit frame.
void ClothCollidableReset(ClothCollidable* r) {
    ClothMeshFree(r->debugMesh);
    std::memset(r, 0, sizeof *r);
    r->maxLod = -1;
    setVec3(r->axis, 0, 1, 0);
    setVec3(r->axis2, 1, 0, 0);
    setVec3(r->axis3, 0, 0, 1);
    r->radius = 1.0f;
}

// ---- Constraints ----

void ClothBuildConstraints(Cloth* c, int flags, int valueCount, const float* values) {
    const int levels = flags & 3;
    if (!levels || !c || c->count == 0) return;
    const int w = c->width, h = c->height;
    int sizes[3] = {};
    // Counts row links plus column links. A grid 4 wide and 3 high gives 3*3 + 4*2 = 17 at
    // distance 1, then 3*2 + 4*1 = 10, then 3*1 + 4*0 = 3. The counts must match the loops below
    // exactly, as add does not check the buffer's end.
    for (int o = 0; o < levels; ++o) sizes[o] = h * std::max(0, w - 1 - o) + w * std::max(0, h - 1 - o);
    const int downRight = (flags & 4) ? std::max(0, h - 1) * std::max(0, w - 1) : 0;
    const int downLeft = (flags & 8) ? std::max(0, h - 1) * std::max(0, w - 1) : 0;
    const int total = sizes[0] + sizes[1] + sizes[2] + downRight + downLeft;
    auto* buffer = allocArray<ClothConstraint>(total);
    if (!buffer) {
        clothErrorf("Unable to create cloth constraints");
        return;
    }
    int n = 0;
    auto add = [&](int a, int b, float s) {
        Vec3 d;
        subVec3(c->current[b], c->current[a], d);
        const float dist = lengthVec3(d);
        const float wsum = c->invMass[a] + c->invMass[b];
        // The casts to 16 bits hold because ClothAllocParticles limits the grid size. Coinciding
        // particles and pairs that are both pinned get 0 in place of a division by zero.
        buffer[n++] = {uint16_t(a), uint16_t(b), dist * s, dist != 0 ? 1.0f / dist : 0.0f,
                       wsum != 0 ? 2.0f / wsum : 0.0f};
    };
    for (int o = 0; o < levels; ++o) {
        float s = 1.0f;
        if (o > 0) {
            // Longer links store a negated, scaled length, which sets them apart from the direct
            // ones by sign: a distance of 10 at the default 0.5 is stored as -5. The entry for
            // distance 1 in values is not read, and a short list repeats its last entry.
            float v = 0.5f;
            if (values && valueCount > 0) v = values[std::min(o, valueCount - 1)];
            s = -v;
        }
        const int step = o + 1;
        for (int r = 0; r < h; ++r)
            for (int k = 0; k + step < w; ++k) add(r * w + k, r * w + k + step, s);
        for (int r = 0; r + step < h; ++r)
            for (int k = 0; k < w; ++k) add(r * w + k, (r + step) * w + k, s);
    }
    if (flags & 4)
        for (int r = 0; r + 1 < h; ++r)
            for (int k = 0; k + 1 < w; ++k) add(r * w + k, r * w + k + w + 1, 1.0f);
    // These diagonals run down and to the left, so they start at column 1: in a grid 4 wide,
    // particle 1 links to particle 4.
    if (flags & 8)
        for (int r = 0; r + 1 < h; ++r)
            for (int k = 1; k < w; ++k) add(r * w + k, r * w + k + w - 1, 1.0f);
    // The old constraints are released only now, so a failed allocation above leaves them in use.
    std::free(c->constraintBuffer);
    c->constraintBuffer = c->constraints = buffer;
    c->render.constraints = buffer;
    c->constraintLevels = levels;
    // Each slot holds the length of a prefix of the buffer, shortest in slot 3. For the 4 by 3
    // grid with three levels and both diagonals, slots 3, 2 and 1 get 17, 27 and 30, and slot 0
    // gets all 42. Slots without a level of their own get the total. This relies on the order in
    // which the links were added.
    int slot = 3, running = 0;
    for (int o = 0; o < levels; ++o) {
        running += sizes[o];
        c->constraintCount[slot--] = running;
    }
    for (; slot >= 0; --slot) c->constraintCount[slot] = total;
}

// ---- State copies ----

void clothSampleAt(int i, int j, int dstW, int dstH, int srcW, int srcH, ClothSample* out) {
    const float u = dstW < 2 ? 0.0f : float(j) * float(srcW - 1) / float(dstW - 1);
    const float v = dstH < 2 ? 0.0f : float(i) * float(srcH - 1) / float(dstH - 1);
    int c0 = int(std::floor(u)), r0 = int(std::floor(v));
    c0 = std::clamp(c0, 0, srcW - 1);
    r0 = std::clamp(r0, 0, srcH - 1);
    int c1 = c0, r1 = r0;
    float fu = 0, fv = 0;
    // On the last column c1 stays equal to c0 with a fraction of 0, so no index runs past the row;
    // this also covers a source one particle wide.
    if (u < float(srcW - 1)) {
        c1 = c0 + 1;
        fu = u - float(c0);
    }
    if (v < float(srcH - 1)) {
        r1 = r0 + 1;
        fv = v - float(r0);
    }
    out->index[0] = r0 * srcW + c0;
    out->index[1] = r0 * srcW + c1;
    out->index[2] = r1 * srcW + c0;
    out->index[3] = r1 * srcW + c1;
    out->weight[0] = (1 - fv) * (1 - fu);
    out->weight[1] = (1 - fv) * fu;
    out->weight[2] = fv * (1 - fu);
    out->weight[3] = fv * fu;
}

// Accumulates into out, which therefore must not be one of the source vectors being sampled.
void clothSampleVec3(const ClothSample& s, const Vec3* src, Vec3 out) {
    zeroVec3(out);
    for (int q = 0; q < 4; ++q) scaleAddVec3(out, s.weight[q], src[s.index[q]], out);
}

// Carries the pose of one resolution over to another by resampling. Both the current and the
// previous positions are taken, so the motion between them survives the switch. If either grid is
// empty, only the motion settings are copied.
void ClothCopyState(Cloth* dst, const Cloth* src) {
    if (!dst || !src || dst == src) return;
    if (dst->count && src->count) {
        for (int i = 0; i < dst->height; ++i)
            for (int j = 0; j < dst->width; ++j) {
                ClothSample s;
                clothSampleAt(i, j, dst->width, dst->height, src->width, src->height, &s);
                const int k = i * dst->width + j;
                clothSampleVec3(s, src->current, dst->current[k]);
                clothSampleVec3(s, src->previous, dst->previous[k]);
                // Collision amounts belong to the old grid's particles and are started afresh, not
                // interpolated.
                dst->collideAmount[k] = 0;
            }
    }
    copyMotion(dst, src);
}

void clothCopySettings(Cloth* dst, const Cloth* src) {
    copyMotion(dst, src);
    dst->colRad = src->colRad;
}

// ---- Objects and sets ----

ClothObj* ClothObjCreate(int maxSubLod, int minSubLod) {
    auto* o = static_cast<ClothObj*>(std::calloc(1, sizeof(ClothObj)));
    if (!o) return nullptr;
    o->cloth = ClothCreate(minSubLod);
    if (!o->cloth) {
        std::free(o);
        return nullptr;
    }
    o->maxSubLod = std::max(maxSubLod < 0 ? 3 : std::min(maxSubLod, 3), o->cloth->minSubLod);
    return o;
}

void ClothObjDestroy(ClothObj* o) {
    if (!o) return;
    for (ClothMesh*& m : o->meshes) {
        ClothMeshFree(m);
        m = nullptr;
    }
    ClothDestroy(o->cloth);
    std::free(o);
}

// Can be called again after the grid changes, since each mesh is freed before its replacement is
// built.
void ClothObjBuildMeshes(ClothObj* o) {
    if (!o || !o->cloth) return;
    for (int s = o->cloth->minSubLod; s <= meshTop(o); ++s) {
        ClothMeshFree(o->meshes[s]);
        o->meshes[s] = ClothBuildMesh(o->cloth, s);
    }
}

ClothMesh* ClothObjGetMesh(ClothObj* o, int subLod) {
    if (!o || !o->cloth) return nullptr;
    // ClothSetMinSubLod can raise the minimum after creation, so the upper end is kept at or above
    // it; std::clamp needs ordered limits. Sub-level 3 normally resolves to the mesh of 2.
    const int lo = o->cloth->minSubLod, hi = std::max(lo, meshTop(o));
    return o->meshes[std::clamp(subLod, lo, hi)];
}

ClothLodSet* ClothLodSetCreate() {
    auto* s = static_cast<ClothLodSet*>(std::calloc(1, sizeof(ClothLodSet)));
    if (s) ++g_liveSets;
    return s;
}

// On success the set owns the object and destroys it with itself, so an object must be appended
// only once. On failure ownership stays with the caller, which is why ClothLodSetAddLevel destroys
// its object then.
int ClothLodSetAppend(ClothLodSet* set, ClothObj* obj) {
    if (!set || !obj) return -1;
    auto* grown = static_cast<ClothObj**>(std::realloc(set->objects, sizeof(ClothObj*) * std::size_t(set->count + 1)));
    if (!grown) return clothErrorf("Unable to add cloth level");
    set->objects = grown;
    grown[set->count] = obj;
    return set->count++;
}

int ClothLodSetAddLevel(ClothLodSet* set, int maxSubLod, int minSubLod) {
    ClothObj* o = ClothObjCreate(maxSubLod, minSubLod);
    if (!o) return -1;
    const int index = ClothLodSetAppend(set, o);
    if (index < 0) ClothObjDestroy(o);
    return index;
}

int ClothLodSetLevelCount(const ClothLodSet* set) {
    int n = 0;
    for (int i = 0; set && i < set->count; ++i) n += subLevelSpan(set->objects[i]);
    return n;
}

Cloth* ClothLodSetCurrent(ClothLodSet* set) {
    if (!set || set->count <= 0) return nullptr;
    return set->objects[std::clamp(set->current, 0, set->count - 1)]->cloth;
}

// Switches to another resolution and returns the clamped index, or -1 for an empty set. The state
// is copied before current changes, because ClothLodSetCurrent must still return the cloth being
// left.
int ClothLodSetSelectObj(int index, ClothLodSet* set) {
    if (!set || set->count <= 0) return -1;
    index = std::clamp(index, 0, set->count - 1);
    if (index != set->current) {
        Cloth* from = ClothLodSetCurrent(set);
        Cloth* to = set->objects[index]->cloth;
        ClothCopyState(to, from);
        set->current = index;
        to->subLod = std::clamp(set->subLod, to->minSubLod, 3);
    }
    return index;
}

// Treats the sub-levels of the objects as one running list. With spans 0..3 and 2..3, level 5
// skips the first four and lands on the second object at 2 + 1 = 3. Negative levels pick the first
// entry; levels past the end pick the last object at its maximum.
void ClothLodSetSelectLevel(ClothLodSet* set, int level) {
    if (!set || set->count <= 0) return;
    int before = 0, index = set->count - 1;
    int sub = set->objects[index]->maxSubLod;
    for (int i = 0; i < set->count; ++i) {
        const ClothObj* o = set->objects[i];
        const int span = subLevelSpan(o);
        if (level < before + span) {
            index = i;
            sub = o->cloth->minSubLod + std::max(0, level - before);
            break;
        }
        before += span;
    }
    ClothLodSetSelectObj(index, set);
    Cloth* c = set->objects[index]->cloth;
    // Set here as well, because ClothLodSetSelectObj does nothing when the object stays the same
    // and otherwise applies the set's former sub-level.
    c->subLod = set->subLod = std::clamp(sub, c->minSubLod, 3);
}

void ClothLodSetSetSubLod(int subLod, ClothLodSet* set) {
    Cloth* c = ClothLodSetCurrent(set);
    if (!c) return;
    c->subLod = set->subLod = std::clamp(subLod, c->minSubLod, 3);
}

// Runs the expression on the cloth of each object, not just the current one, with c naming that
// cloth. A null set is skipped.
#define CLOTH_FOR_EACH(set, expr)                                                      \
    for (int i_ = 0; (set) && i_ < (set)->count; ++i_) {                                \
        Cloth* c = (set)->objects[i_]->cloth;                                          \
        expr;                                                                          \
    }

void ClothLodSetSetColRad(ClothLodSet* set, float radius) { CLOTH_FOR_EACH(set, ClothSetColRad(c, radius)) }
void ClothLodSetSetDrag(ClothLodSet* set, float drag) { CLOTH_FOR_EACH(set, ClothSetDrag(c, drag)) }
void ClothLodSetSetWind(ClothLodSet* set, const Vec3 dir, float speed, float scale) {
    CLOTH_FOR_EACH(set, ClothSetWind(c, dir, speed, scale))
}
void ClothLodSetSetRipple(ClothLodSet* set, float amplitude, float frequency, float period) {
    CLOTH_FOR_EACH(set, ClothSetRipple(c, amplitude, frequency, period))
}
void ClothLodSetResetGravity(ClothLodSet* set) { CLOTH_FOR_EACH(set, c->gravity = g_settings.gravity) }

#undef CLOTH_FOR_EACH

// Only the selected cloth is simulated; the others stay as they are until ClothLodSetSelectObj
// copies the state into them.
void ClothLodSetUpdate(ClothLodSet* set, float dt) {
    if (Cloth* c = ClothLodSetCurrent(set)) ClothUpdate(c, dt);
}

// Frees the set and the objects in it without touching the live count; ClothLodSetDestroy is the
// counterpart of ClothLodSetCreate that keeps the count balanced.
void clothLodSetFree(ClothLodSet* set) {
    if (!set) return;
    for (int i = 0; i < set->count; ++i) ClothObjDestroy(set->objects[i]);
    std::free(set->objects);
    std::free(set->hooks);
    std::free(set->hookNormals);
    std::free(set);
}

void ClothLodSetDestroy(ClothLodSet* set) {
    if (!set) return;
    --g_liveSets;
    clothLodSetFree(set);
}
