// Debris pieces: adoption, the bounded queue, the grid, the per-frame pass and the fade-out.
#include "fx/fxdebris.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "anim/gfxtree.h"
#include "core/mempool.h"
#include "core/queue.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "fx/fxcapes.h"
#include "fx/fxengine.h"
#include "world/grid.h"

namespace {

// Keeps physics-driven graphics nodes in the world as debris after their effect gives them up.
// Adoption puts a piece into a queue bounded by the limit and into a grid that the force call
// searches. The per-frame pass copies body poses onto nodes, re-files pieces that changed cell and
// drops those too far away or without their owner. A piece pushed out by a newer one hands its
// node to a fading list. All of this shares one State, and physics is reached through the
// replaceable FxDebrisEnv table.
constexpr int kLimits[] = {0, 150, 350, 500, 750};
constexpr int kCellShift = 3;  // 8-unit cells
constexpr float kFarSquared = 12656.25f;  // 112.5 units
constexpr int kFindMax = 256;
constexpr int kFadeKeep = 1000;
constexpr uint8_t kFadeStep = 2;
constexpr uint8_t kFadeGone = 3;

struct Fading {
    Fading* next;
    GfxNode* node;
    uint32_t nodeId;
    SeqLight light;  // the piece's own, while the fading node is lit by it
};

struct State {
    int limit = 0;
    // Pieces that still hold a body. This can be lower than the queue's length, because a piece
    // released by the update pass stays queued with body 0 until it is popped.
    int count = 0;
    Queue* queue = nullptr;
    Grid* grid = nullptr;
    MemoryPool* pieces = nullptr;
    MemoryPool* fadePool = nullptr;
    Fading* fading = nullptr;
    int fadingCount = 0;
};
State g;

// A node whose id no longer matches the one kept beside the pointer counts as gone and is left
// alone.
bool nodeValid(const GfxNode* node, uint32_t id) { return node && node->id == id; }

// The node's position rounded to integers, then divided by 8 keeping the sign (an arithmetic
// shift rounds towards minus infinity).
int32_t cellOf(float v) { return int32_t(std::lround(v)) >> kCellShift; }

void place(FxDebris* d) {
    if (!g.grid || !nodeValid(d->node, d->nodeId)) return;
    gridRemoveObject(g.grid, &d->gridEntry);
    const float* p = d->node->mat[3];
    gridAdd(p, p, g.grid, d, kGridTypeSmall, &d->gridEntry);
}

// Takes the body, grid entry and node from a piece but leaves freeing the record to the caller.
// With bodyId cleared, a second call, as when a piece dropped by the update is popped later,
// leaves the count alone.
void release(FxDebris* d, bool now) {
    if (d->bodyId) {
        const FxDebrisEnv& env = fxDebrisEnv();
        if (VTR_CALL_HOOK(env, physicsActive)) env.releaseBody(d->bodyId);
        // The piece stops counting either way, so that the count never outgrows the queue.
        --g.count;
        d->bodyId = 0;
    }
    // The grid holds a bare pointer to the piece, so the entry has to go before the caller frees
    // the record.
    if (g.grid) gridRemoveObject(g.grid, &d->gridEntry);
    if (!nodeValid(d->node, d->nodeId)) return;
    if (now || !g.fadePool) {
        fxGfxNodeFree(d->node, d->nodeId);
    } else {
        auto* f = static_cast<Fading*>(mpAlloc(g.fadePool));
        f->node = d->node;
        f->nodeId = d->nodeId;
        // The piece's record goes with it: the fading node keeps a copy.
        f->light = d->light;
        // The node may point at the light inside the piece, which the caller frees next, so it is
        // re-aimed at the copy.
        if (f->node->light == &d->light) f->node->light = &f->light;
        f->next = g.fading;
        g.fading = f;
        ++g.fadingCount;
    }
    d->node = nullptr;
}

// Neutral until the program installs the physics wrapper's side: no physics, no player.
FxDebrisEnv g_env = {[] { return false; },
                     [](uint32_t) { return false; },
                     [](uint32_t) { return false; },
                     [](uint32_t, Mat4 out) { identityMat4(out); },
                     [](uint32_t) {},
                     [](uint32_t, const Vec3, float, float, float, float, int, const Mat4*) {},
                     [](uint32_t owner) { return fxFromHandle(owner) != nullptr; },
                     [](Vec3 out) {
                         const Entity* player = entPlayerPtr();
                         if (!player) return false;
                         copyVec3(out, player->mat[3]);
                         return true;
                     }};

}  // namespace

FxDebrisEnv& fxDebrisEnv() { return g_env; }

int fxDebrisLimitFor(int quality, int fallback) {
    return quality >= 0 && quality < int(std::size(kLimits)) ? kLimits[quality] : fallback;
}

// A changed limit drops all present debris, since fxDebrisInit starts with fxDebrisFreeAll; an
// unchanged one keeps it.
void fxDebrisSetLimit(int quality, int fallback) {
    const int limit = fxDebrisLimitFor(quality, fallback);
    if (limit == g.limit) return;
    g.limit = limit;
    fxDebrisInit();
}

// Releasing a piece needs the grid and freeing it needs its pool, so the queue is drained before
// either goes. Pieces are released at once, so none joins the fading list emptied afterwards. The
// limit is kept for fxDebrisInit.
void fxDebrisFreeAll() {
    if (g.queue) {
        while (queueGetCount(g.queue) > 0) {
            auto* d = static_cast<FxDebris*>(queuePop(g.queue));
            if (!d) continue;
            release(d, true);
            mpFree(g.pieces, d);
        }
        destroyQueue(g.queue);
        g.queue = nullptr;
    }
    if (g.grid) gridFree(g.grid);
    g.grid = nullptr;
    if (g.pieces) destroyMemoryPool(g.pieces);
    g.pieces = nullptr;
    for (Fading* f = g.fading; f;) {
        Fading* next = f->next;
        fxGfxNodeFree(f->node, f->nodeId);
        mpFree(g.fadePool, f);
        f = next;
    }
    g.fading = nullptr;
    g.fadingCount = 0;
    if (g.fadePool) destroyMemoryPool(g.fadePool);
    g.fadePool = nullptr;
    g.count = 0;
}

void fxDebrisInit() {
    fxDebrisFreeAll();
    if (g.limit <= 0) return;
    g.count = 0;
    g.queue = createQueue();
    queueInitCapacity(g.queue, g.limit);
    queueSetMaxSize(g.queue, g.limit);
    g.pieces = createMemoryPool("FxDebris", __FILE__, __LINE__);
    // One record more than the limit, because adoption takes the new record before it pops the
    // oldest: at a limit of 150, 151 exist for a moment.
    initMemoryPool(g.pieces, sizeof(FxDebris), std::size_t(g.limit + 1));
    g.fadePool = createMemoryPool("FxFadeOutDebris", __FILE__, __LINE__);
    initMemoryPool(g.fadePool, sizeof(Fading), std::size_t(g.limit));
    g.grid = gridCreate(0);
}

bool fxDebrisAdopt(GfxNode* node, uint32_t nodeId, uint32_t bodyId, const Vec3 scale, uint32_t owner) {
    if (g.limit <= 0 || !g.queue || !nodeValid(node, nodeId)) return false;
    auto* d = static_cast<FxDebris*>(mpAlloc(g.pieces));
    std::memset(d, 0, sizeof *d);
    d->bodyId = bodyId;
    d->node = node;
    d->nodeId = nodeId;
    node->alpha = 255;
    d->owner = owner;
    // A lit node gets a light stored in the piece's record, so it no longer depends on the one it
    // came with.
    if (node->light) {
        lightEnt(&d->light, node->mat[3], 0, 1);
        node->light = &d->light;
    }
    copyVec3(d->scale, scale);
    // Room is made before the push, so the queue stays within its maximum size. A popped piece
    // that still has its node starts fading.
    if (queueGetCount(g.queue) >= g.limit) {
        if (auto* oldest = static_cast<FxDebris*>(queuePop(g.queue))) {
            release(oldest, false);
            mpFree(g.pieces, oldest);
        }
    }
    queuePush(g.queue, d);
    fxDebrisCell(node->mat[3], d->cell);
    place(d);
    ++g.count;
    return true;
}

// Halves round away from zero before the shift: 7.4 gives 7 and cell 0, 7.5 gives 8 and cell 1,
// and -1 gives cell -1, not 0.
void fxDebrisCell(const Vec3 pos, int32_t out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = cellOf(pos[i]);
}

void fxUpdateDebris() {
    if (g.queue) {
        QueueIterator it;
        queueGetIterator(&it, g.queue);
        void* value = nullptr;
        while (queueGetNext(&it, &value)) {
            auto* d = static_cast<FxDebris*>(value);
            if (!d || !d->bodyId || !g_env.bodyKnown(d->bodyId) || g_env.bodyAsleep(d->bodyId)) continue;
            if (d->owner && !g_env.ownerAlive(d->owner)) {
                release(d, true);
                continue;
            }
            if (!nodeValid(d->node, d->nodeId)) continue;
            Mat4 pose;
            g_env.bodyPose(d->bodyId, pose);
            for (int r = 0; r < 3; ++r) scaleVec3(pose[r], d->scale[r], d->node->mat[r]);
            copyVec3(d->node->mat[3], pose[3]);
            int32_t cell[3];
            fxDebrisCell(d->node->mat[3], cell);
            // The distance test and the grid work run just when the cell changes, so a piece
            // resting in its cell stays however far the player walks away.
            if (std::memcmp(cell, d->cell, sizeof cell) == 0) continue;
            std::memcpy(d->cell, cell, sizeof cell);
            Vec3 player;
            if (g_env.playerPosition(player) && distance3Squared(player, d->node->mat[3]) > kFarSquared) {
                release(d, true);
                continue;
            }
            place(d);
        }
    }
    // Fade-out: a node below 3 alpha, and all past the first 1000, go; the rest lose 2.
    Fading** link = &g.fading;
    int walked = 0;
    while (Fading* f = *link) {
        ++walked;
        const bool valid = nodeValid(f->node, f->nodeId);
        // New entries join at the front, so those past the first 1000 are the oldest.
        if (!valid || f->node->alpha < kFadeGone || walked > kFadeKeep) {
            *link = f->next;
            if (valid) fxGfxNodeFree(f->node, f->nodeId);
            mpFree(g.fadePool, f);
            --g.fadingCount;
            continue;
        }
        // Alpha is at least 3 here, so it cannot wrap below zero. From 255 a node reaches 1 after
        // 127 passes and is freed on the next.
        f->node->alpha = uint8_t(f->node->alpha - kFadeStep);
        link = &f->next;
    }
}

void fxDebrisApplyForce(const Vec3 position, float radius, float power, float jitter, float centripetal, int kind,
                        const Mat4* pose) {
    if (g.limit > 0 && g.grid) {
        void* found[kFindMax];
        const int n = gridFindNear(g.grid, position, radius, found, kFindMax);
        for (int i = 0; i < n; ++i) {
            const auto* d = static_cast<const FxDebris*>(found[i]);
            if (d && d->bodyId) g_env.pushBody(d->bodyId, position, radius, power, jitter, centripetal, kind, pose);
        }
    }
    // Runs with debris switched off too, so effects still react to the force.
    fxActivateForceFxNodes(position, radius, power);
}

int fxDebrisCount() { return g.count; }
int fxDebrisLimit() { return g.limit; }
int fxDebrisFading() { return g.fadingCount; }
