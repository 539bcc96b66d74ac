// The controlled entity and the player accessors, derived from four slots and three switches on
// every call so that no caller ever holds a stale answer.
#include "movement/player.h"
#include "core/standin.h"

#include <cmath>

#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entmotion.h"
#include "entity/entparts.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "system/quat.h"

namespace {

constexpr int kSlotDisplayBits = 0x3;

struct PlayerGlobals {
    Entity* player = nullptr;
    Entity* override = nullptr;
    bool overrideTakesInput = false;
    Entity* camEnt = nullptr;
    Entity* alt = nullptr;
    int altMode = 0;
    bool inputSuspended = false;
    // Radians, kept apart from the camera entity, so a replacement continues from the last yaw at
    // its next turn.
    Vec3 camPyr = {0.0f, kPlayerCamEntStartYaw, 0.0f};
};

PlayerGlobals g_player;
PlayerHooks g_hooks;

// The entity the camera entity copies: the alternate one in alternate mode, else the player.
Entity* camSource() {
    return g_player.altMode > 0 ? g_player.alt : g_player.player;
}

// The entity currently in control other than by default: the override, or the alternate one.
Entity* currentlyControlled() {
    // Null means default control, which lets playerSetControlledEnt tell whether there is
    // something to release.
    if (g_player.override) return g_player.override;
    if (g_player.altMode > 0) return g_player.alt;
    return nullptr;
}

}  // namespace

Entity* playerPtr() {
    if (g_player.override) return g_player.override;
    if (g_player.altMode > 0) return g_player.alt;
    return g_player.player;
}

Entity* playerGetEntForInput() {
    if (g_player.inputSuspended) return nullptr;
    if (g_player.override) return g_player.overrideTakesInput ? g_player.override : nullptr;
    return g_player.player;
}

Entity* playerGetEnt() {
    return g_player.altMode > 0 ? g_player.alt : g_player.player;
}

void playerSetEnt(Entity* e) {
    if (g_player.altMode > 0)
        g_player.alt = e;
    else
        g_player.player = e;
}

Entity* playerGetOverrideEnt() {
    return g_player.override;
}

void playerSetControlledEnt(Entity* e, Packet* packet, bool takesInput) {
    if (!g_player.player) return;
    Entity* current = currentlyControlled();
    // An override that is the player entity itself does not count as releasable, so a null e
    // leaves it in place.
    const bool releasable = current && current != g_player.player;
    if (!e) {
        if (releasable) {
            g_player.override = nullptr;
            g_player.overrideTakesInput = false;
        }
        return;
    }
    // The nested call with null only clears the override and returns, so it goes one level deep.
    // The packet is read after that and before e takes control.
    if (releasable) playerSetControlledEnt(nullptr, packet, false);
    if (packet && VTR_HOOK_INSTALLED(entParts(), receivePlayerFull)) entParts().receivePlayerFull(packet, e);
    g_player.override = e;
    g_player.overrideTakesInput = takesInput;
}

void playerClearControlled() {
    g_player.override = nullptr;
    g_player.overrideTakesInput = false;
}

void playerSetInputSuspended(bool suspended) {
    g_player.inputSuspended = suspended;
}
bool playerIsInputSuspended() {
    return g_player.inputSuspended;
}
void playerSetAltMode(int mode) {
    g_player.altMode = mode;
}
int playerGetAltMode() {
    return g_player.altMode;
}
void playerSetAltEnt(Entity* e) {
    g_player.alt = e;
}

void playerGetPos(Vec3 out) {
    if (Entity* e = playerPtr()) copyVec3(out, e->mat[3]);
}

void playerSetPosInstantly(const Vec3 pos) {
    if (Entity* e = playerPtr()) entSetPosInstantly(e, pos);
}

void playerSetMat(const Mat4 mat) {
    if (Entity* e = playerPtr()) entUpdateMat(e, mat);
}

void playerSetNoCollision(bool on) {
    Entity* e = playerPtr();
    if (!e) return;
    if (on)
        e->moveFlags |= kEntMoveNoCollision;
    else
        e->moveFlags &= uint8_t(~kEntMoveNoCollision);
}

void playerSetSlotDisplayBits(int value) {
    Entity* e = playerPtr();
    if (!e || e->slot <= 0 || e->slot >= kEntTableSize) return;
    int32_t& flags = entTypes[e->slot].slotFlags;
    // Only the two low bits change: flags 0x16 with value 1 become 0x15.
    flags = (flags & ~kSlotDisplayBits) | (value & kSlotDisplayBits);
}

Entity* playerGetCamEnt(bool create) {
    Entity* source = camSource();
    // If entCreate fails the slot stays null, so a later call with create tries again.
    if (!g_player.camEnt && create) {
        Entity* cam = entCreate();
        if (cam) {
            entTypes[cam->slot].kind = kEntKindPlayer;
            entInitPlayerVars(kEntKindPlayer, cam);
            VTR_CALL_HOOK(entSvcCostume(), changeBodyType, cam, "male");
            // Shared, never owned: freeing the camera entity leaves the player's costume alone.
            if (source && source->costume) entSetCostumeShared(cam, source->costume);
            g_player.camEnt = cam;
        }
    }
    Entity* cam = g_player.camEnt;
    // Refreshed on every call, also with create false, so the camera entity follows later
    // allegiance changes; the costume is taken only at creation.
    if (cam && source && VTR_HOOK_INSTALLED(entParts(), copyAllegiance)) entParts().copyAllegiance(cam, source);
    return cam;
}

void playerClearCamEnt() {
    // The pointer is dropped without freeing, so a caller that frees the entity must fetch it
    // first.
    g_player.camEnt = nullptr;
}

void playerCamEntTurn(float degrees) {
    if (degrees == 0.0f) setVec3(g_player.camPyr, 0.0f, kPlayerCamEntResetYaw, 0.0f);
    Entity* cam = g_player.camEnt;
    if (!cam) return;
    // fmod keeps the sign, so yaw stays between minus and plus one full turn: 200 degrees plus 200
    // gives 40, and 200 minus 300 stays -100.
    g_player.camPyr[1] = std::fmod(g_player.camPyr[1] + degrees * kPi / 180.0f, kTwoPi);
    Mat3 rotation;
    createMat3PYR(rotation, g_player.camPyr);
    // The quaternion and the matrix are set from the same rotation so that they agree.
    mat3ToQuat(rotation, cam->netQuat);
    entSetMat(cam, rotation);
}

float playerCamEntGetYaw() {
    return g_player.camPyr[1] * 180.0f / kPi;
}

float playerGetCameraHeight() {
    const Entity* e = playerPtr();
    float typeHeight = 0.0f, verticalScale = 1.0f;
    if (!e || !e->seq || !VTR_HOOK_INSTALLED(g_hooks, seqCameraHeight) ||
        !g_hooks.seqCameraHeight(e->seq, &typeHeight, &verticalScale))
        return kPlayerDefaultCameraHeight;
    // A type height of 0 becomes 6 but is still scaled, 9 at a scale of 1.5, while the early
    // return gives a plain 6.
    if (typeHeight == 0.0f) typeHeight = kPlayerDefaultCameraHeight;
    return typeHeight * verticalScale;
}

float playerDefaultCameraPitch(float zoomDistance) {
    // At distance 10 this is -5.6 degrees, about -0.098 radians.
    return -(2.0f + 0.36f * zoomDistance) * kPi / 180.0f;
}

const PlayerHooks& playerHooks() { return g_hooks; }

void playerSetHooks(const PlayerHooks& hooks) {
    g_hooks = hooks;
}

void playerResetForTests() {
    g_player = PlayerGlobals{};
    g_hooks = PlayerHooks{};
}
