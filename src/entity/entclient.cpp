// Client entities: made and freed here for the update reader and the interface, and brought
// up to date once a frame.
#include "app/demo.h"
#include "core/standin.h"
#include "app/mainloop.h"
#include "entity/entdemo.h"
#include "entity/entclient.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/mainloop.h"
#include "core/nocase.h"
#include "entity/entclientsvc.h"
#include "entity/entcoll.h"
#include "entity/entmotion.h"
#include "entity/entity.h"
#include "entity/entnetfx.h"
#include "entity/entparts.h"
#include "entity/entplayer.h"
#include "entity/entrecv.h"
#include "entity/entseq.h"
#include "entity/entseqdrive.h"
#include "entity/entservices.h"
#include "entity/motion.h"

namespace {

constexpr int kMaxGroupDepth = 64;
constexpr int kBodyShapeColumn = 10;
constexpr int kBodyShapeRow = 20;

Entity* g_ownPlayer;
EntClientFrame g_walk;
EntClientDebug g_debug;

void copyMat4(Mat4 dst, const Mat4 src) { std::memcpy(dst, src, sizeof(Mat4)); }

bool inPreviewState() {
    return entGameState() == kGameStateShowcase;
}

Entity* camEnt() { return VTR_CALL_HOOK(entSvcMovement(), camEnt); }

// The entity compared with the player for e: the preview entity stands in for it in the
// preview state.
Entity* playerFor(const Entity* e) {
    Entity* cam = camEnt();
    if (inPreviewState() && cam && e == cam) return cam;
    return entPlayerPtr();
}

float horizontalDistance(const Vec3 a, const Vec3 b) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

void advanceFade(Entity* e, const EntSeqData* seq) {
    const int startState = e->fadeState;
    int a = e->fadeByte;
    if (e->fadeState == kEntFadeIn) {
        if (a == 255) {
            e->fadeState = kEntFadeSettled;
        } else {
            float step = std::ceil(TIMESTEP * kEntFadeInPerTick);
            if (g_walk.playerSpeed > 1) step *= 3 * g_walk.playerSpeed;
            a = int(std::min(255.0f, float(a) + step));
        }
    } else if (e->fadeState == kEntFadeOut) {
        const float ticks = seq && seq->type ? seq->type->ticksToFadeAwayAfterDeath : 0;
        if (ticks > 0) a = std::max(0, a - int(std::ceil(255.0f / ticks * TIMESTEP)));
        else a = 0;
    } else {
        a = 255;
    }
    e->fadeByte = uint8_t(a);
    if (startState == kEntFadeSettled) {
        const float step = TIMESTEP * kEntOpacityPerTick;
        const float d = e->alpha - e->currOpacity;
        if (std::fabs(d) < step) e->currOpacity = e->alpha;
        else e->currOpacity += d > 0 ? step : -step;
    } else {
        e->currOpacity = e->alpha;
    }
}

void placeRoot(Entity* e, EntSeqData* seq) {
    copyMat4(seq->prevRootMat, seq->rootMat);
    Mat4 m;
    copyMat4(m, e->mat);
    if (entKind(e) == kEntKindPlayer) {
        for (int c = 0; c < 3; ++c) m[3][c] -= kEntPlayerPivotHeight * m[1][c];
        m[3][1] += kEntPlayerPivotHeight;
    }
    for (int r = 0; r < 3; ++r) scaleVec3(m[r], seq->geomScale[r], m[r]);
    if (seq->legScale != 0) {
        const float ratio = seq->type ? seq->type->legScaleRatio : 0;
        scaleVec3(m[1], 1 + ratio * seq->legScale, m[1]);
    }
    const bool setBack = !seq->type || seq->type->placement == kEntTypePlacementSetBack;
    if (setBack && entInGameMenu())
        scaleAddVec3(m[3], -kEntSetBackDistance, m[2], m[3]);
    // Step smoothing: a rise is followed over a few frames, a fall at once.
    const float y = m[3][1];
    if (seq->smoothedValid && y > seq->smoothedPos[1]) {
        const float y0 = seq->smoothedPos[1];
        if (TIMESTEP > 0) {
            const float rise = y - y0;
            const float h = std::max(0.0f, 1 - horizontalDistance(m[3], seq->prevRootMat[3]) / (2 * TIMESTEP));
            const float s = std::max(std::min(rise * TIMESTEP * kEntStepLagPerTick, rise), rise - h);
            m[3][1] = y0 + s;
        } else {
            // A paused frame moves nothing.
            m[3][1] = y0;
        }
    }
    copyVec3(seq->smoothedPos, m[3]);
    seq->smoothedValid = true;
    copyMat4(seq->rootMat, m);
}

BasicTexture* groundTexture(BasicTexture* tex, const void* group) {
    const EntTextureServices& texs = entSvcTextures();
    if (VTR_HOOK_INSTALLED(texs, globalSwap)) tex = texs.globalSwap(tex);
    if (VTR_HOOK_INSTALLED(texs, compositeSwap)) tex = texs.compositeSwap(tex);
    const EntWorldServices& world = entSvcWorld();
    if (!VTR_HOOK_INSTALLED(world, groupSwapTexture)) return tex;
    const void* chain[kMaxGroupDepth];
    int n = 0;
    for (const void* g = group; g && n < kMaxGroupDepth; g = VTR_CALL_HOOK(world, groupParent, g))
        chain[n++] = g;
    while (n > 0) tex = world.groupSwapTexture(chain[--n], tex);
    return tex;
}

void findGround(Entity* e, EntSeqData* seq) {
    const int kind = entKind(e);
    if (kind == 1 || kind == kEntKindNoExtrapolate || !entPlayerPtr()) return;
    const float* pos = e->mat[3];
    if (distance3Squared(pos, e->lastPos) < kEntGroundMoveMin * kEntGroundMoveMin) {
        if (seq->surfaceState) entSeqStateSet(seq->state, seq->surfaceState);
        return;
    }
    Vec3 top, bottom;
    copyVec3(top, pos);
    copyVec3(bottom, pos);
    top[1] += 1;
    bottom[1] -= 1;
    BasicTexture* tex = nullptr;
    const void* group = nullptr;
    const EntWorldServices& world = entSvcWorld();
    if (!VTR_HOOK_INSTALLED(world, groundRay) || !world.groundRay(top, bottom, &tex, &group)) {
        seq->surfaceState = 0;
        return;
    }
    tex = groundTexture(tex, group);
    const EntTextureServices& texs = entSvcTextures();
    int state = tex && VTR_HOOK_INSTALLED(texs, baseSurfaceState) ? texs.baseSurfaceState(tex) : 0;
    if (!state && tex && VTR_HOOK_INSTALLED(texs, surfaceState)) state = texs.surfaceState(tex);
    if (!state) state = kSeqStateConcrete;
    seq->surfaceState = state;
    entSeqStateSet(seq->state, state);
    entSeqStateSet(seq->state, kSeqStateGround);
}

void releaseProxy(Entity* e) {
    if (e->physicsActor && VTR_HOOK_INSTALLED(entSvcPhysics(), releaseActor)) entSvcPhysics().releaseActor(e->physicsActor);
    e->physicsActor = 0;
}

void updateProxy(Entity* e, const EntSeqData* seq, float focusDistance) {
    const EntPhysicsServices& phys = entSvcPhysics();
    if (!VTR_HOOK_INSTALLED(phys, running) || !phys.running()) {
        e->physicsActor = 0;
        return;
    }
    const EntSeqMove* move = entSeqMove(e->seq, seq ? seq->curMove : -1);
    const bool proxiesOn = VTR_CALL_HOOK(phys, proxiesOn);
    if (!seq || e->ragdoll || (seq->type && seq->type->collisionType == kEntCollisionNone) ||
        (move && (move->flags & kSeqMoveNoProxy)) || focusDistance > kEntProxyRange || !proxiesOn) {
        releaseProxy(e);
        return;
    }
    const EntityCapsule* cap = entCapsule(e);
    if (!cap) return;
    Mat4 m;
    entCapsuleGetMat(m, e->mat, cap);
    const float radius = cap->radius, length = cap->length;
    scaleAddVec3(m[3], length * 0.5f, m[1], m[3]);
    if (e->physicsActor) {
        if (VTR_CALL_HOOK(phys, actorValid, e->physicsActor) && VTR_HOOK_INSTALLED(phys, moveActor)) phys.moveActor(e->physicsActor, m);
        return;
    }
    if (VTR_HOOK_INSTALLED(phys, createCapsule)) e->physicsActor = phys.createCapsule(m, radius, length > 0 ? length : kEntProxyMinLength);
}

float focusDistance(Entity* e, Entity* player) {
    Vec3 focus;
    Vec3 fixed;
    const EntGraphicsServices& gfx = entSvcGraphics();
    Entity* followed = VTR_HOOK_INSTALLED(gfx, cameraFollow) ? erGetEnt(gfx.cameraFollow()) : nullptr;
    Entity* f = followed ? followed : player;
    if (VTR_CALL_HOOK(gfx, detachedCameraPos, fixed)) copyVec3(focus, fixed);
    else if (f) copyVec3(focus, f->mat[3]);
    else return 0;
    return std::sqrt(distance3Squared(e->mat[3], focus));
}

float healthFraction(const Entity* e) {
    const EntCharacterServices& characters = entSvcCharacter();
    return VTR_HOOK_INSTALLED(characters, healthFraction) ? characters.healthFraction(e) : 1.0f;
}

void reapplyCostume(Entity* e, EntSeqData* seq) {
    int fx[kSeqPendingFx];
    std::memcpy(fx, seq->pendingFx, sizeof fx);
    void* record = seq->curMoveRecord;
    VTR_CALL_HOOK(entSvcCostume(), apply, e);
    // The costume may have replaced the sequencer: the kept values go to the one in use.
    if (EntSeqData* now = entSeqData(e->seq)) {
        std::memcpy(now->pendingFx, fx, sizeof fx);
        now->curMoveRecord = record;
    }
    entDemoRecordCostume(e);
}

void printBodyShape() {
    const auto print = VTR_HOOK_MEMBER(entSvcGraphics(), xyprintf);
    if (!print) return;
    char text[64];
    std::snprintf(text, sizeof text, "Shoulder Scale: %f", double(g_debug.shoulderScale));
    print(kBodyShapeColumn, kBodyShapeRow, text);
    std::snprintf(text, sizeof text, "Arm Fix %s", g_debug.armFix ? "On" : "OFF");
    print(kBodyShapeColumn, kBodyShapeRow + 1, text);
    std::snprintf(text, sizeof text, "Leg Fix %s", g_debug.legFix ? "On" : "OFF");
    print(kBodyShapeColumn, kBodyShapeRow + 2, text);
}

}  // namespace

Entity* entCreate() {
    Entity* e = entAlloc();
    if (!e) return nullptr;
    // entAlloc left the identity matrix at the origin: the orientation of zero pitch, yaw and
    // roll.
    e->lastPos[1] = -10000.0f;
    e->moveFlags = 1;
    e->alpha = 1.0f;
    return e;
}

void entFree(Entity* e) {
    if (!e) return;
    VTR_CALL_HOOK(entSvcHud(), entityFreed, e);
    if (VTR_HOOK_INSTALLED(entSvcMovement(), playerPtr) && entSvcMovement().playerPtr() == e && VTR_HOOK_INSTALLED(entSvcMovement(), setControlledEnt))
        entSvcMovement().setControlledEnt(nullptr);
    VTR_CALL_HOOK(entSvcMovement(), previewFreed, e);
    entNetFxSoftDeleteAll(e);
    if (entSlotInUse(e->slot)) entInUse[e->slot] &= uint8_t(~1u);
    entFreePlayerVars(e);
    demoForgetEntity(e);
    if (VTR_CALL_HOOK(entSvcPhysics(), running)) releaseProxy(e);
    // A ragdoll still blending out goes with its entity.
    if (e->ragdoll) {
        VTR_CALL_HOOK(entSvcPhysics(), ragdollDestroy, e->ragdoll);
        e->ragdoll = nullptr;
    }
    entFreeCommon(e);
}

void entClientFreeAll() {
    const EntScreenServices& screens = entSvcScreens();
    VTR_CALL_HOOK(screens, friendListsFree);
    VTR_CALL_HOOK(screens, sgWindowResetList);
    VTR_CALL_HOOK(screens, pictureBrowserFreeEntities);
    VTR_CALL_HOOK(screens, powerCustClearPreview);
    VTR_CALL_HOOK(screens, powerCustRefresh);
    std::memset(entFromServerId, 0, sizeof entFromServerId);
    for (int slot = 1; slot < entitiesMax; ++slot)
        if ((entInUse[slot] & 1) && entities[slot]) entFree(entities[slot]);
    std::memset(entInUse, 0, sizeof entInUse);
    entClearDbIds();
    entReceiveResetTables();
}

void entClientFreeAllButPlayer() {
    Entity* player = entPlayerPtr();
    for (int slot = 1; slot < entitiesMax; ++slot) {
        Entity* e = entities[slot];
        if (!(entInUse[slot] & 1) || !e || e == player) continue;
        if (entServerIdValid(e->serverId) && entFromServerId[e->serverId] == e) entFromServerId[e->serverId] = nullptr;
        entFree(e);
        entInUse[slot] &= uint8_t(~1u);
    }
    entClearDbIds();
    // The player stays: so does its entry.
    entTrackDbId(player);
}

Entity* entFromId(int serverId) {
    return entServerIdValid(serverId) ? entFromServerId[serverId] : nullptr;
}

Entity* entFromIdValid(int serverId) {
    Entity* e = entFromId(serverId);
    return e && entSlotInUse(e->slot) ? e : nullptr;
}

Entity* entFindPlayerByName(const char* name) {
    if (!name) return nullptr;
    for (int slot = 1; slot < entitiesMax; ++slot) {
        Entity* e = entities[slot];
        if ((entInUse[slot] & 1) && e && e->pl && nocase::compare(e->name, name) == 0) return e;
    }
    return nullptr;
}

const char* entFindByPlayerName(const char* name) {
    const Entity* e = entFindPlayerByName(name);
    return e ? e->pl->chatHandle : nullptr;
}

Entity* entPlayerPtr() {
    if (VTR_HOOK_INSTALLED(entSvcMovement(), playerPtr)) return entSvcMovement().playerPtr();
    return g_ownPlayer;
}

void entSetOwnPlayer(Entity* e) {
    g_ownPlayer = e;
    VTR_CALL_HOOK(entSvcMovement(), setPlayerEntity, e);
}

Entity* entOwnPlayer() { return g_ownPlayer; }

void entForgetPlayer(Entity* e) {
    if (e && e == g_ownPlayer) entSetOwnPlayer(nullptr);
}

const EntClientFrame& entClientFrame() { return g_walk; }
EntClientDebug& entClientDebug() { return g_debug; }

void entClientUpdate(Entity* e) {
    VTR_CALL_HOOK(entParts(), applyVisibility, e);
    EntSeqData* seq = entSeqData(e->seq);
    advanceFade(e, seq);
    if ((e->deleteFlags & kEntDeletedByServer) && e->fadeByte == 0) {
        entFree(e);
        return;
    }
    ++g_walk.updated;
    if (!e->seq || !seq) return;
    Entity* player = playerFor(e);

    placeRoot(e, seq);
    findGround(e, seq);
    const int kind = entKind(e);
    if (kind != 1 && kind != kEntKindNoExtrapolate && kind != 8) {
        VTR_CALL_HOOK(entSvcMovement(), checkVolumeTrigger, e);
    }
    VTR_CALL_HOOK(entSvcSeq(), manageVolumeFx, e->mat[3], e->seq, e->lastPos);
    if (e->motion) copyVec3(e->lastVel, e->motion->vel);
    seq->animCountdown -= TIMESTEP;
    seq->prevAnimFrame = seq->animFrame;

    updateProxy(e, seq, focusDistance(e, player));

    if (seq->type)
        for (int w = 0; w < kSeqStateWords; ++w) seq->state[w] |= seq->type->constantState[w];
    for (int k = 0; k < 2; ++k)
        if (e->stickyPresent[k]) entSeqOrStates(seq->state, e->stickyState[k]);
    if (kind == kEntKindPlayer) entSeqStateSet(seq->state, kSeqStatePlayer);

    bool costumeChanged = false;
    const int setMove = entSeqUpdate(e, &costumeChanged);
    seq = entSeqData(e->seq);
    if (!seq) return;
    const EntSeqServices& svc = entSvcSeq();
    const bool loading = VTR_CALL_HOOK(svc, modelsLoading, e->seq);
    if (setMove >= 0 || (seq->loadingLastFrame && !loading) || seq->reattach) {
        VTR_CALL_HOOK(svc, attachAnimations, e->seq);
        seq->reattach = false;
    }
    seq->loadingLastFrame = loading;
    VTR_CALL_HOOK(svc, fireAnimFx, e->seq, setMove >= 0, e);
    VTR_CALL_HOOK(svc, updateHealthFx, e->seq, healthFraction(e));
    entProcessNetFx(e);
    entUpdateFxTrackers(e);
    entPrintFxTrackers(e);
    // The static lights, looked up once the models have loaded.
    if (seq->staticLightState == 0 && !loading && VTR_HOOK_INSTALLED(svc, lookupStaticLights)) svc.lookupStaticLights(e->seq);
    seq->fxAlpha = 255;
    setVec3(seq->fxColorScale, 1, 1, 1);
    if (seq->type &&
        (seq->type->collisionType == kEntCollisionDoor || seq->type->collisionType == kEntCollisionLibraryPiece) &&
        (!e->collActive || e->collGroup))
        entMotionUpdateCollGrid(e);
    copyVec3(e->lastPos, e->mat[3]);
    if (costumeChanged) reapplyCostume(e, seq);
    VTR_CALL_HOOK(entParts(), seqDebugOverlay, e);
}

void entClientProcess() {
    Entity* player = entPlayerPtr();
    if (!player) return;
    const float moved = std::sqrt(distance3Squared(player->mat[3], player->lastPos));
    g_walk.playerSpeed = TIMESTEP > 0 ? moved / TIMESTEP : moved;
    g_walk.updated = 0;
    const EntFxServices& fx = entSvcFx();
    VTR_CALL_HOOK(fx, clothWindUpdate);
    VTR_CALL_HOOK(fx, clothFrameFlagReset);
    if (g_debug.bodyShape) printBodyShape();

    for (int slot = 1; slot < entitiesMax; ++slot)
        if ((entInUse[slot] & 1) && entities[slot]) entClientUpdate(entities[slot]);

    const EntSeqServices& svc = entSvcSeq();
    const bool sequencers = VTR_HOOK_INSTALLED(svc, data);
    if (VTR_HOOK_INSTALLED(svc, forEachSeq) && VTR_HOOK_INSTALLED(fx, refreshSeqStates))
        svc.forEachSeq(
            [](SeqInst* s, void*) {
                const EntSeqData* d = entSeqData(s);
                if (d && d->hasAnimStateFx) entSvcFx().refreshSeqStates(s);
            },
            nullptr);
    VTR_CALL_HOOK(fx, triggerListClear);
    for (int slot = 1; sequencers && slot < entitiesMax; ++slot) {
        if (!(entInUse[slot] & 1) || !entities[slot]) continue;
        if (EntSeqData* d = entSeqData(entities[slot]->seq)) std::memset(d->requested, 0, sizeof d->requested);
    }
    player = entPlayerPtr();
    if (player && player->powerInfo && VTR_HOOK_INSTALLED(entParts(), powerInfoTick))
        entParts().powerInfoTick(player->powerInfo, TIMESTEP / kTimestepsPerSecond);
}

void entResetForTests() {
    entClientFreeAll();
    entReceiveResetForTests();
    g_ownPlayer = nullptr;
    g_walk = {};
    g_debug = {};
    // The records stay with their slots; the scans start from the bottom again.
    entitiesMax = 1;
    std::memset(entTypes, 0, sizeof entTypes);
}
