// Effect geometry nodes: pooled records with handles in the effect's node list, their creation
// from the event's behaviour, the per-frame update (fades, motion, spin, scaling, magnet,
// look-at, camera space, collisions), sounds, particle systems, kill and destruction.
#include "fx/fxgeo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/earray.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "fx/fxbhvr.h"
#include "fx/fxengine.h"
#include "fx/fxhandle.h"
#include "fx/fxinfo.h"
#include "graphics/gfxframe.h"
#include "graphics/warnlog.h"
#include "system/error.h"
#include "textparser/structops.h"

namespace {

MemoryPool* g_pool = nullptr;
int g_live = 0;
int g_nextSoundOwner = kFxSoundOwnerFirst;
FxGeoHooks g_hooks{};
FxGeoPhysicsHooks g_phys{};
// The recently played sound entries of each event ("SoundNoRepeat"), oldest first.
std::unordered_map<const FxEvent*, std::vector<int>> g_recentSounds;
constexpr size_t kNodesPerChunk = 200;
constexpr char kNullBhvr[] = "behaviors/null.bhvr";
constexpr Vec3 kCameraSpaceOffset = {0, 0, 4.01f};

// A node whose behaviour cannot be found, not even the null one, moves by the defaults.
Behavior* defaultBehavior() {
    static Behavior* b = [] {
        static Behavior record;
        StructInitFields(sizeof record, &record, ParseBehavior);
        fxInitBhvr(&record);
        return &record;
    }();
    return b;
}

float rand01() { return float(fxRand15()) / 32768.f; }

void jitter(const Vec3 base, const Vec3 spread, Vec3 out) {
    for (int i = 0; i < 3; ++i) out[i] = base[i] + fxRandSigned() * spread[i];
}

bool nonZero(const Vec3 v) { return v[0] != 0 || v[1] != 0 || v[2] != 0; }

// The scale of each axis of the matrix's rotation rows.
void rowLengths(const Mat4 m, Vec3 out) {
    for (int i = 0; i < 3; ++i) out[i] = lengthVec3(m[i]);
}

// Rows rescaled to the given lengths.
void setRowLengths(Mat4 m, const Vec3 lengths) {
    for (int i = 0; i < 3; ++i) {
        const float len = lengthVec3(m[i]);
        if (len > 0) scaleVec3(m[i], lengths[i] / len, m[i]);
    }
}

// The rotation that faces dir (+z forward), with the node's scale and accumulated rotation.
void faceTowards(FxGeo* node, const Vec3 dir, const Vec3 scale) {
    if (lengthVec3Squared(dir) <= 0) return;
    Mat3 r;
    mat3FromDirection(dir, r);
    rotateMat3(node->rotation, r);
    for (int i = 0; i < 3; ++i) {
        copyVec3(node->mat[i], r[i]);
        scaleVec3(node->mat[i], scale[i], node->mat[i]);
    }
}

bool nameIsRoot(const char* name) {
    const size_t n = std::strlen(name);
    return n >= 4 && nocase::equal(name + n - 4, "ROOT");
}

const Behavior* bhvrOf(const FxGeo* node) { return node->bhvr ? node->bhvr : defaultBehavior(); }

// Step 11 of creation: the event's behaviour, or the null one, with an override copy.
void takeBehavior(FxGeo* node, const FxEvent* ev) {
    Behavior* b = nullptr;
    if (ev && ev->bhvr && *ev->bhvr) b = fxGetBhvr(ev->bhvr);
    if (!b) b = fxGetBhvr(kNullBhvr);
    if (!b) b = defaultBehavior();
    node->bhvr = b;
    if (!ev || eaSize(&ev->bhvrOverride) < 1) return;
    Behavior* override = ev->bhvrOverride[0];
    if (override->initialised == 0) {
        // Prepared once: a failure is reported and the block counts as prepared anyway.
        if (!fxInitBhvr(override)) Errorf("Error in initializing bhvroverride for file %s\n", ev->name ? ev->name : "");
        override->initialised = 1;
    }
    if (Behavior* copy = fxBhvrMakeOverride(b, override)) {
        node->bhvr = copy;
        node->flags |= kFxGeoOwnsBhvr;
    }
}

bool physicsActive() { return g_phys.active && g_phys.active(); }

void setUpPhysics(FxGeo* node, const Behavior* b) {
    if (!b->physics || !node->event || !physicsActive() || !g_phys.createSphere) return;
    // Nodes carry no model of their own here: every body is the sphere of "PhysRadius".
    FxGeoBody body{};
    copyVec3(body.pos, node->mat[3]);
    copyVec3(body.velocity, node->velocity);
    copyVec3(body.angVelocity, node->spin);
    body.density = b->physDensity;
    body.radius = b->physRadius;
    body.group = 2;
    body.restitution = b->physRestitution;
    body.staticFriction = b->physSFriction;
    body.dynamicFriction = b->physDFriction;
    body.extraGravity = b->physGravity - 1;  // times the scene's gravity
    body.drag = b->drag;
    body.angularDrag = b->physJointDrag;
    const int id = g_phys.createSphere(&body);
    if (id > 0) node->physicsBody = uint32_t(id);
}

void releaseParticles(FxGeo* node, bool hard) {
    for (int i = 0; i < node->particleCount; ++i) {
        void* sys = node->particles[i];
        if (!sys || !g_hooks.partValid || !g_hooks.partValid(sys, node->particleIds[i])) continue;
        if (hard && g_hooks.partKill) g_hooks.partKill(sys);
        else if (g_hooks.partStop) g_hooks.partStop(sys);
    }
    node->particleCount = 0;
}

}  // namespace

void fxGeoSetHooks(const FxGeoHooks& hooks) { g_hooks = hooks; }
void fxGeoSetPhysicsHooks(const FxGeoPhysicsHooks& hooks) { g_phys = hooks; }
const FxGeoPhysicsHooks& fxGeoPhysicsHooks() { return g_phys; }
const FxGeoHooks& fxGeoHooks() { return g_hooks; }

void fxGeoInitPool() {
    fxGeoDestroyPool();
    g_pool = createMemoryPool("fxEngineInitialize", __FILE__, __LINE__);
    initMemoryPool(g_pool, sizeof(FxGeo), kNodesPerChunk);
}

void fxGeoDestroyPool() {
    if (g_pool) destroyMemoryPool(g_pool);
    g_pool = nullptr;
    g_live = 0;
    g_recentSounds.clear();
}

int fxGeoLiveCount() { return g_live; }

int fxGeoNextSoundOwner() {
    const int id = g_nextSoundOwner;
    if (++g_nextSoundOwner >= kFxSoundOwnerEnd) g_nextSoundOwner = kFxSoundOwnerFirst;
    return id;
}

void fxGeoSetSoundOwnerCounter(int next) {
    g_nextSoundOwner = next >= kFxSoundOwnerFirst && next < kFxSoundOwnerEnd ? next : kFxSoundOwnerFirst;
}

float fxGeoLifeSpan(float lifeSpan, float jitter) {
    float span = lifeSpan;
    if (jitter > 0) span += fxRandSigned() * jitter;
    return span <= 0 ? 0.001f : span;
}

FxGeo* fxGeoCreate(FxObject* fx, const FxEvent* event, int condition, int eventIndex, const char* name,
                   GfxNode* parent, const Mat4 mat, bool root) {
    if (!fx) return nullptr;
    if (!g_pool) fxGeoInitPool();
    auto* node = static_cast<FxGeo*>(mpAlloc(g_pool));
    if (!node) {
        gfxWarningf(1, "FXGEO: !!Cant alloc fxgeo ");
        return nullptr;
    }
    std::memset(node, 0, sizeof *node);
    // Without a handle the record goes back at once: nothing half made stays in the list.
    node->handle = handleAlloc(node);
    if (!node->handle) {
        mpFree(g_pool, node);
        return nullptr;
    }
    node->fx = fx;
    node->event = event;
    node->condition = condition;
    node->eventIndex = eventIndex;
    std::snprintf(node->name, sizeof node->name, "%s", name ? name : "");
    if (nameIsRoot(node->name)) node->flags |= kFxGeoNameRoot;
    node->soundOwner = fxGeoNextSoundOwner();
    node->soundEntry = -1;
    node->parentNode = parent;
    fxCopyMat4(mat, node->mat);
    node->root = root ? 1 : 0;
    node->tint[0] = node->tint[1] = node->tint[2] = 255;
    if (fx->info) {
        copyVec3(node->minScale, fx->info->clampMinScale);
        copyVec3(node->maxScale, fx->info->clampMaxScale);
    }
    if (event && event->type >= kFxEventLocal && event->type <= kFxEventPositOnly)
        Errorf("Invalid fxevent->type in event %s.", event->name ? event->name : "");

    takeBehavior(node, event);
    const Behavior* b = bhvrOf(node);
    jitter(b->spin, b->spinJitter, node->spin);
    if (nonZero(b->pyrRotate) || nonZero(b->pyrRotateJitter)) {
        Vec3 pyr;
        jitter(b->pyrRotate, b->pyrRotateJitter, pyr);
        rotateMat3(pyr, node->mat);
    }
    if (b->initialVelocityAngle != 0) {
        copyVec3(node->velocity, b->initialVelocity);
        if (node->velocity[0] == 0 && node->velocity[2] == 0) {
            const float a = b->initialVelocityAngle * kPi / 180.f;
            const float phi = rand01() * 2 * kPi;
            const float cosT = std::clamp(1 - 2 * a * rand01() / kPi, -1.f, 1.f);
            const float sinT = std::sqrt(std::max(0.f, 1 - cosT * cosT));
            const float speed = b->initialVelocity[1];
            setVec3(node->velocity, speed * sinT * std::sin(phi), speed * sinT * std::cos(phi), speed * cosT);
        }
    } else {
        jitter(b->initialVelocity, b->initialVelocityJitter, node->velocity);
    }
    Vec3 offset;
    jitter(b->positionOffset, b->startJitter, offset);
    if (event && (event->inherit & kFxTransformRotation) && (event->inherit & 8)) {
        Mat3 rot;
        copyMat3(rot, mat);
        normalizeMat3Rows(rot);
        Vec3 v;
        mulVecMat3(rot, offset, v);
        copyVec3(offset, v);
        mulVecMat3(rot, node->velocity, v);
        copyVec3(node->velocity, v);
    }
    // The offset is in the node's own frame, as a child's position is.
    Vec3 moved;
    mulVecMat3(node->mat, offset, moved);
    addVec3(node->mat[3], moved, node->mat[3]);
    for (int i = 0; i < 3; ++i) {
        float s = b->scale[i];
        if (node->minScale[0] != 0) s = std::max(s, node->minScale[i]);
        if (node->maxScale[0] != 0) s = std::min(s, node->maxScale[i]);
        node->scale[i] = s;
        scaleVec3(node->mat[i], s, node->mat[i]);
    }
    node->scaling = nonZero(b->scaleTime) ? 1 : 0;
    setUpPhysics(node, b);
    if (event) {
        node->lifeSpan = event->lifeSpan != 0 ? fxGeoLifeSpan(event->lifeSpan, event->lifeSpanJitter) : 0;
        if (event->cameraSpace) node->mode |= kFxGeoCameraSpace;
    }
    node->next = fx->nodes;
    if (fx->nodes) fx->nodes->prev = node;
    fx->nodes = node;
    ++fx->nodeCount;
    ++g_live;
    return node;
}

int fxGeoCreateParticles(FxGeo* node, const FxParams* params, int power, float particleScale) {
    if (!node || !node->event) return 1;
    const FxEvent* ev = node->event;
    const int lines = eaSize(&ev->parts);
    if (lines > kFxGeoMaxParticles) {
        const std::string file = std::string("FX/") + (node->fx && node->fx->info && node->fx->info->name ? node->fx->info->name : "");
        ErrorFilenamef(file.c_str(), "Error: too many particle systems, can have at most %d, found %d",
                       kFxGeoMaxParticles, lines);
    }
    int ok = 1;
    for (int i = 0; i < std::min(lines, kFxGeoMaxParticles); ++i) {
        const FxLine* line = ev->parts[i];
        const int tokens = eaSize(&line->tokens);
        if (tokens < 1) continue;
        if (tokens >= 2) {
            const int lo = std::atoi(line->tokens[1]);
            const int hi = tokens >= 3 ? std::atoi(line->tokens[2]) : 10;
            if (power < lo || power > hi) continue;
        }
        int id = 0;
        void* sys = g_hooks.partCreate
                        ? g_hooks.partCreate(line->tokens[0], node->handle, params ? params->particlePlacement : 0, power,
                                             params ? params->showWhenTouched : 0, particleScale, &id)
                        : nullptr;
        if (!sys) {
            ok = 0;
            continue;
        }
        node->particles[node->particleCount] = sys;
        node->particleIds[node->particleCount] = id;
        ++node->particleCount;
    }
    return ok;
}

void fxGeoKill(FxGeo* node) {
    if (!node || node->state != kFxGeoAlive) return;
    if (node->childFx) fxDeleteSoft(node->childFx);
    node->childFx = 0;
    for (int i = 0; i < node->particleCount; ++i) {
        void* sys = node->particles[i];
        if (sys && g_hooks.partValid && g_hooks.partValid(sys, node->particleIds[i]) && g_hooks.partStop)
            g_hooks.partStop(sys);
    }
    node->state = kFxGeoDying;
}

void fxGeoDestroy(FxGeo* node, bool hard) {
    if (!node || !g_pool || fxGeoFromHandle(node->handle) != node) return;
    FxObject* fx = node->fx;
    if (g_phys.release && physicsActive()) {
        if (node->physicsBody) g_phys.release(int(node->physicsBody));
        if (node->forceBody) g_phys.release(int(node->forceBody));
    }
    if (fx && nocase::equal(node->name, "Prime")) fx->triggers |= kFxTrigPrimeDied;
    if (node->childFx) fxDelete(node->childFx, hard);
    releaseParticles(node, hard);
    if (node->flags & kFxGeoOwnsBhvr) fxBhvrFreeCopy(node->bhvr);
    node->bhvr = nullptr;
    if (node->prev) node->prev->next = node->next;
    else if (fx && fx->nodes == node) fx->nodes = node->next;
    if (node->next) node->next->prev = node->prev;
    if (fx) --fx->nodeCount;
    handleFree(node->handle, node);
    mpFree(g_pool, node);
    --g_live;
}

uint32_t fxGeoPrimeArrivalBit(const char* name) {
    struct Bit {
        const char* name;
        uint32_t bit;
    };
    static constexpr Bit kBits[] = {
        {"Prime", kFxTrigPrimeHit},    {"Prime1", kFxTrigPrime1Hit}, {"Prime2", kFxTrigPrime2Hit},
        {"Prime3", kFxTrigPrime3Hit},  {"Prime4", kFxTrigPrime4Hit}, {"Prime5", kFxTrigPrime5Hit},
        {"Prime6", kFxTrigPrime6Hit},  {"Prime7", kFxTrigPrime7Hit}, {"Prime8", kFxTrigPrime8Hit},
        {"Prime9", kFxTrigPrime9Hit},  {"Prime10", kFxTrigPrime10Hit},
    };
    if (!name) return 0;
    for (const Bit& b : kBits) {
        if (nocase::equal(name, b.name)) return b.bit;
    }
    return 0;
}

void fxGeoFirstFrame(FxGeo* node) {
    if (!node || !node->event || node->age != 0) return;
    const FxEvent* ev = node->event;
    const auto target = [&](const char* name) -> uint32_t {
        if (!name || !*name || std::strcmp(name, "0") == 0) return 0;
        const FxGeo* found = fxGeoFind(node->fx, name);
        return found ? found->handle : 0;
    };
    node->magnet = target(ev->magnet);
    if (ev->lookAt && nocase::equal(ev->lookAt, "Camera")) node->mode |= kFxGeoLookAtCamera;
    else node->lookAt = target(ev->lookAt);
    node->pMagnet = target(ev->pMagnet);
    node->pOther = target(ev->pOther);
}

bool fxGeoUpdate(FxGeo* node, uint32_t* triggers, int alpha, float timeScale) {
    if (!node) return false;
    const Behavior* b = bhvrOf(node);
    const float dt = frameTimeStep * timeScale;
    copyVec3(node->lastPos, node->mat[3]);
    fxCopyMat4(node->mat, node->prevMat);
    const bool firstFrame = node->age == 0;
    node->age += dt;

    // Fades: the clocks run at alpha per time unit, the alpha follows clock / length.
    const bool debrisBody = b->physDebris && node->physicsBody;
    if (node->state == kFxGeoDying && !debrisBody) {
        node->fadeOutClock += b->fadeOutRate * dt;
        const float a = (1 - node->fadeOutClock / b->fadeOutLength) * 255.f;
        node->alpha = uint8_t(std::clamp(a, 0.f, float(b->alpha)));
    } else if (node->state != kFxGeoDying && node->alpha < b->alpha) {
        node->fadeInClock += b->fadeInRate * dt;
        const float a = node->fadeInClock / b->fadeInLength * 255.f;
        node->alpha = uint8_t(std::clamp(a, 1.f, float(b->alpha)));
    }

    node->drawAlpha = uint8_t(std::min(int(node->alpha), std::clamp(alpha, 0, 255)));

    const bool stuck = node->mode == kFxGeoStuck;
    if (!stuck) {
        Mat4 pose;
        const bool body = node->physicsBody && g_phys.bodyState &&
                          g_phys.bodyState(int(node->physicsBody), pose, node->velocity, node->angVelocity);
        if (body) {
            Vec3 lengths;
            rowLengths(node->mat, lengths);
            fxCopyMat4(pose, node->mat);
            setRowLengths(node->mat, lengths);
        } else {
            // A body whose actor went is forgotten; without running physics nothing can be asked.
            if (physicsActive()) node->physicsBody = 0;
            node->velocity[1] -= b->gravity * dt;
            if (b->drag != 0) {
                for (int i = 0; i < 3; ++i) node->velocity[i] -= node->velocity[i] * b->drag * dt;
            }
            for (int i = 0; i < 3; ++i) node->mat[3][i] += node->velocity[i] * dt;
            copyVec3(node->angVelocity, node->spin);
            Vec3 step;
            scaleVec3(node->spin, dt, step);
            if (nonZero(step)) {
                Vec3 lengths;
                rowLengths(node->mat, lengths);
                rotateMat3(step, node->mat);
                setRowLengths(node->mat, lengths);
            }
            addVec3(node->rotation, step, node->rotation);
        }
    }

    if (node->scaling) {
        int finished = 0;
        Vec3 scale;
        for (int i = 0; i < 3; ++i) {
            float t = b->scaleTime[i] != 0 ? node->age / b->scaleTime[i] : 1.f;
            if (t > 1) {
                ++finished;
                t = 1;
            }
            scale[i] = b->scale[i] + t * (b->endScale[i] - b->scale[i]);
            // The behaviour's own scaling wins over the clamps: they give way to it.
            if (node->minScale[0] != 0 && node->minScale[i] > scale[i]) node->minScale[i] = scale[i];
            if (node->maxScale[0] != 0 && node->maxScale[i] < scale[i]) node->maxScale[i] = scale[i];
        }
        setRowLengths(node->mat, scale);
        copyVec3(node->scale, scale);
        if (finished == 3) node->scaling = 0;
    }

    const FxGeo* magnet = node->magnet ? fxGeoFromHandle(node->magnet) : nullptr;
    if (!magnet) node->magnet = 0;
    if (!firstFrame && !stuck && magnet) {
        if (node->flags & kFxGeoArrived) {
            copyVec3(node->mat[3], magnet->mat[3]);
        } else {
            Vec3 dir;
            subVec3(magnet->mat[3], node->mat[3], dir);
            faceTowards(node, dir, node->scale);
            Vec3 forward;
            copyVec3(forward, node->mat[2]);
            normalVec3(forward);
            for (int i = 0; i < 3; ++i) node->mat[3][i] += forward[i] * b->trackRate * dt;
            const float before = magnet->mat[3][0] - node->lastPos[0];
            const float after = magnet->mat[3][0] - node->mat[3][0];
            const bool passed = (before > 0 && after <= 0) || (before < 0 && after >= 0);
            if (distance3Squared(node->mat[3], magnet->mat[3]) <= 0.000001f || passed) {
                node->flags |= kFxGeoArrived;
                copyVec3(node->mat[3], magnet->mat[3]);
                if (triggers) *triggers |= fxGeoPrimeArrivalBit(node->name);
            }
        }
    }

    const FxGeo* lookAt = node->lookAt ? fxGeoFromHandle(node->lookAt) : nullptr;
    if (!lookAt) node->lookAt = 0;
    if (!(node->flags & kFxGeoArrived) && !stuck && (lookAt || (node->mode & kFxGeoLookAtCamera))) {
        Vec3 target;
        Mat4 cam;
        bool have = false;
        if (lookAt) {
            copyVec3(target, lookAt->mat[3]);
            have = true;
        } else if (g_hooks.cameraMat && g_hooks.cameraMat(cam)) {
            copyVec3(target, cam[3]);
            have = true;
        }
        if (have) {
            Vec3 dir, scale;
            subVec3(target, node->mat[3], dir);
            copyVec3(scale, node->scale);
            if (b->stretch >= 1) scale[2] *= lengthVec3(dir);
            faceTowards(node, dir, scale);
        }
    }

    if ((node->mode & kFxGeoCameraSpace) && !stuck) {
        Mat4 cam;
        if (g_hooks.cameraMat && g_hooks.cameraMat(cam)) {
            Vec3 lengths;
            rowLengths(node->mat, lengths);
            copyMat3(node->mat, cam);
            setRowLengths(node->mat, lengths);
            Vec3 back;
            mulVecMat3(cam, kCameraSpaceOffset, back);
            subVec3(cam[3], back, node->mat[3]);
        }
    }

    if (b->collides && !stuck && g_hooks.lineHit) {
        Vec3 hit;
        if (g_hooks.lineHit(node->lastPos, node->mat[3], hit)) {
            copyVec3(node->mat[3], hit);
            node->mat[3][1] += 0.01f;
            node->mode = kFxGeoStuck;
        }
    }

    if (triggers && nocase::equal(node->name, "Prime") && node->scale[2] >= b->endScale[2]) *triggers |= kFxTrigPrimeBeamHit;

    if (b->physDebris && node->physicsBody && node->state == kFxGeoDying) return false;
    if (node->alpha == 0 && node->state == kFxGeoDying) node->state = kFxGeoDead;
    return node->alpha != 0;
}

FxGeo* fxGeoFind(FxObject* fx, const char* name) {
    if (!fx || !name) return nullptr;
    FxGeo* found = nullptr;
    for (FxGeo* n = fx->nodes; n; n = n->next) {
        if (n->state != kFxGeoDead && nocase::equal(n->name, name)) found = n;  // the oldest wins
    }
    return found;
}

FxGeo* fxGeoFromHandle(uint32_t handle) { return static_cast<FxGeo*>(handleResolve(handle)); }

int fxGeoPickSound(const FxEvent* event) {
    const int n = event ? eaSize(&event->sounds) : 0;
    if (n <= 0) return -1;
    std::vector<int>& recent = g_recentSounds[event];
    const int keep = std::clamp(event->soundNoRepeat, 0, n - 1);
    while (int(recent.size()) > keep) recent.erase(recent.begin());
    const int choices = n - int(recent.size());
    int pick = fxRand15() % choices;
    int index = 0;
    for (;; ++index) {
        if (std::find(recent.begin(), recent.end(), index) != recent.end()) continue;
        if (pick-- == 0) break;
    }
    if (keep > 0) {
        if (int(recent.size()) >= keep) recent.erase(recent.begin());
        recent.push_back(index);
    }
    return index;
}

void fxGeoPlaySound(FxGeo* node) {
    if (!node || !node->event || !g_hooks.playSound) return;
    const FxEvent* ev = node->event;
    const FxEventDerived* ed = node->fx ? fxEventDerived(node->fx->info, node->condition, node->eventIndex) : nullptr;
    const auto looping = [&](int i) { return ed && i >= 0 && size_t(i) < ed->soundLooping.size() && ed->soundLooping[size_t(i)]; };
    if (node->soundEntry >= 0 && !looping(node->soundEntry)) return;  // a one-shot plays once
    const int entry = node->soundEntry >= 0 ? node->soundEntry : fxGeoPickSound(ev);
    if (entry < 0 || entry >= eaSize(&ev->sounds)) return;
    const FxSound* s = ev->sounds[entry];
    float volume = s->volume;
    if (looping(entry) && node->alpha != 255) volume *= node->alpha / 255.f;
    const float rampStart = std::max(0.f, s->radius - s->ramp);
    const bool player = node->fx && (node->fx->params.flags & kFxParamPlayerOwned);
    g_hooks.playSound(s->name ? s->name : "", node->mat[3], node->soundOwner, s->radius, rampStart, volume,
                      player ? 5 : 1);
    node->soundEntry = entry;
}
