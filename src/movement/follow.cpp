// Follow movement: starting and stopping, the per-step walk with its zones, the arrival actions
// and the server's walk to a point.
#include "movement/follow.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "app/cmdcontrol.h"
#include "app/services.h"
#include "core/standin.h"
#include "entity/entclient.h"
#include "entity/entcoll.h"
#include "entity/entity.h"
#include "entity/dooranim.h"
#include "entity/entparts.h"
#include "entity/entseq.h"
#include "entity/motion.h"
#include "movement/control.h"
#include "movement/player.h"
#include "movement/view.h"
#include "net/netlink.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapservices.h"

namespace {

FollowState g_follow;
FollowHooks g_hooks;
// Limits the report of a missing worldObjectAction hook to the first dropped action.
std::atomic<bool> g_actionReported{false};

// Server times count 1/3,000 s: a hundred of them to a tick.
constexpr float kServerTimePerTick = 100.0f;

// The handle is cleared even without a hook, so a second call has nothing to fade.
void indicatorFade() {
    if (g_follow.indicator && VTR_HOOK_INSTALLED(g_hooks, indicatorFade)) g_hooks.indicatorFade(g_follow.indicator);
    g_follow.indicator = 0;
}

void settle() {
    VTR_CALL_HOOK(playerViewHooks(), settle);
}

bool camFree() { return svcOptions().get(kOptionCamFree) != 0; }
bool flying() { return movementState().block.flags & kBlockFlying; }

// Forward is held under the autorun source, not as a key press of the player's.
void pressForward(bool on) {
    cmdSetBit(kControlSourceAutorun, kControlKeyForward, on ? 1 : 0, g_controlState.timeNow);
}

float capsuleRadius(Entity* e) {
    const EntityCapsule* c = entCapsule(e);
    return c ? c->radius : 0.0f;
}

// The target's speed in units per tick: its two newest positions over their time apart.
float targetSpeed(const Entity* t) {
    const EntPosSample& a = t->posHistory[t->posHistoryIdx];
    // Adding kEntPosHistory - 1 steps back one sample without a negative index when the newest is
    // at 0.
    const EntPosSample& b = t->posHistory[(t->posHistoryIdx + kEntPosHistory - 1) % kEntPosHistory];
    const uint32_t dt = a.time - b.time;
    // A time of 0 marks a missing sample. The unsigned difference wraps to a huge value when the
    // samples are out of order, which the last test catches.
    if (!a.time || !b.time || dt == 0 || dt > 0x7fffffffu) return 0;
    // Samples 3 units and 600 time units apart are 6 ticks apart, which gives 0.5 units per tick.
    return std::sqrt(distance3Squared(a.pos, b.pos)) / (float(dt) / kServerTimePerTick);
}

// On the ground height doesn't count, neither in the distance nor in the direction; in flight it
// does.
void flatten(Vec3 v) {
    if (!flying()) v[1] = 0;
}

// The player's top speed of the motion state's surface parameters.
float topSpeed(const Entity* e) {
    // Callers must test for 0 before dividing by the result.
    if (!e->motion) return 0;
    return flying() ? e->motion->air_scale[kSurfMaxSpeed] : e->motion->ground_scale[kSurfMaxSpeed];
}

// The format must take exactly one double.
void debug(int row, const char* format, double value) {
    if (!VTR_HOOK_INSTALLED(g_hooks, debugText)) return;
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    g_hooks.debugText(row, text);
}

void touchNpc(const Entity* target) {
    Packet* p = commInputPacket();
    // Without an input packet to write into, the touch is dropped.
    if (!p) return;
    pktSendBitsPack(p, 1, kClientInputTouchNpc);
    pktSendBits(p, kFollowTouchIdBits, uint32_t(target->serverId));
}

}  // namespace

FollowState& followState() { return g_follow; }
void followSetHooks(const FollowHooks& hooks) { g_hooks = hooks; }
const FollowHooks& followHooks() { return g_hooks; }

bool playerIsFollowingAnything() { return g_follow.following; }

bool playerIsFollowing(const Entity* e) {
    // Testing e keeps a null argument from matching a reference that no longer resolves.
    return g_follow.following && g_follow.target && e && erGetEnt(g_follow.target) == e;
}

bool playerCanFollowTarget(Entity* target) {
    if (!target) return false;
    const bool dead = VTR_CALL_HOOK(entParts(), isDead, target);
    // A dead player can still be followed; other dead entities can't.
    if (entKind(target) != kEntKindPlayer && dead) return false;
    // A move that may not be selected may not be followed either.
    const EntSeqData* d = entSeqData(target->seq);
    const EntSeqMove* move = d ? entSeqMove(target->seq, d->curMove) : nullptr;
    return !(move && (move->flags & kSeqMoveNotSelectable));
}

bool playerSetFollow(const Vec3 point, Entity* target, int value, bool start, int action) {
    ControlState& cs = g_controlState;
    PlayerView& view = playerView();
    FollowState& f = g_follow;
    if (!start) {
        // While the keys are locked by a walk the server ordered, a stop is refused, so code that
        // must end such a walk clears keyLock first.
        if (!f.following || cs.keyLock) return f.following;
        cs.pyr[0] = view.cameraPitch;
        if (!camFree()) {
            // Moves the camera's offset into the view yaw, so their sum stays the same as the
            // offset goes to 0.
            cs.pyr[1] = addAngle(cs.pyr[1], cs.cameraYawOffset);
            cs.cameraYawOffset = 0;
        }
        settle();
        f.following = false;
        pressForward(false);
        cs.settings.velscale = 1;
        indicatorFade();
        return false;
    }
    // A start is refused under the lock too, and it needs a point, a target or a value.
    if (cs.keyLock || (!point && !target && !value)) return f.following;
    f.prevTarget = f.target;
    f.prevValue = f.value;
    f.target = 0;
    f.value = 0;
    f.action = 0;
    // The view pitch is saved once, by the first start.
    if (!f.following) {
        view.cameraPitch = cs.pyr[0];
        cs.pyr[0] = 0;
    }
    if (!camFree()) cs.cameraYawOffset = 0;
    settle();
    if (target) {
        f.target = erGetRef(target);
        cs.settings.autorun = 0;
        indicatorFade();
    } else if (point) {
        copyVec3(f.point, point);
        f.closest = kFollowFar;
        f.stepsWithout = 0;
        // A plain point gets a click indicator in place of the previous one. A point with a value
        // gets none, and the value is stored only if an action comes with it.
        if (!value) {
            if (f.indicator && VTR_HOOK_INSTALLED(g_hooks, indicatorDelete)) g_hooks.indicatorDelete(f.indicator);
            f.indicator = VTR_CALL_HOOK(g_hooks, indicatorCreate, point);
        } else if (action) {
            f.value = value;
        }
    }
    f.following = true;
    f.action = action;
    // playerStickyUpdate compares against this count to notice a movement key pressed since the
    // start.
    f.startCount = cs.movementKeyPresses;
    return true;
}

void playerStopFollow() { playerSetFollow(nullptr, nullptr, 0, false, 0); }

void playerFollowToPoint(Packet* packet) {
    Vec3 point;
    for (float& v : point) v = pktGetF32(packet);
    // The whole point is read and checked before anything changes, so a broken message leaves the
    // current following alone.
    if (packet->stream.errorFlags) return;
    for (float v : point)
        if (!std::isfinite(v)) return;
    // A walk the server orders replaces whatever the player was following.
    g_controlState.keyLock = 0;
    playerStopFollow();
    playerSetFollow(point, nullptr, 0, true, 0);
    g_controlState.keyLock = 1;
}

// The keys are unlocked even when no message can go out. Following itself goes on until
// playerStopFollow, which works only after this unlock.
void playerFollowArrived() {
    NetLink* link = commMapLink();
    if (link && (link->flags & kLinkFlagConnected)) {
        Packet* p = pktCreateEx(link, kFollowArrivedCmd);
        pktSend(&p, link);
    }
    g_controlState.keyLock = 0;
}

void playerStickyUpdate() {
    FollowState& f = g_follow;
    ControlState& cs = g_controlState;
    if (!f.following) return;
    Entity* e = playerGetEntForInput();
    if (!e) return;
    if (cs.movementKeyPresses != f.startCount && !cs.keyLock) {
        playerStopFollow();
        return;
    }
    Entity* target = f.target ? erGetEnt(f.target) : nullptr;
    // Also catches a reference that no longer resolves, as a null target can't be followed. Past
    // this point a set f.target means a valid target.
    if (f.target && !playerCanFollowTarget(target)) {
        playerFollowArrived();
        playerStopFollow();
        return;
    }
    Vec3 to;
    if (target) copyVec3(to, target->mat[3]);
    else copyVec3(to, f.point);
    Vec3 dir;
    subVec3(to, e->mat[3], dir);
    flatten(dir);
    const float apart = lengthVec3(dir);
    // A point too far to measure has no direction; the stuck count ends the walk.
    if (apart > 0 && std::isfinite(apart)) scaleVec3(dir, 1 / apart, dir);
    else zeroVec3(dir);
    float approach = 0, speed = 0;
    if (target) {
        Vec3 vel;
        // Takes the target to be moving the way it faces, since targetSpeed gives only an amount.
        scaleVec3(target->mat[2], targetSpeed(target), vel);
        // The part of that velocity along the line from player to target: positive when the target
        // moves away, negative when it comes closer.
        approach = dotVec3(vel, dir);
        flatten(vel);
        speed = lengthVec3(vel);
    }
    // Measured between the capsule surfaces: origins 20 apart with radii 2 and 3 give 15.
    // Overlapping capsules give a negative distance.
    const float dist = apart - capsuleRadius(e) - (target ? capsuleRadius(target) : 0.0f);
    float& velscale = cs.settings.velscale;
    bool arrived = false;
    if (!target || approach < 0) {
        velscale = 1;
        f.zone = "catchup zone";
        if (!target) {
            // Only a new smallest distance resets the count, so sliding back and forth along an
            // obstacle still ends the walk, on the 41st step in a row without progress.
            if (dist < f.closest) {
                f.closest = dist;
                f.stepsWithout = 0;
            } else {
                ++f.stepsWithout;
            }
            if (f.stepsWithout > kFollowStuckSteps || dist < kFollowArrivedDistance) {
                arrived = true;
                // Drops the remaining speed so the player doesn't slide past the point.
                if (e->motion) zeroVec3(e->motion->vel);
            }
        }
    } else {
        const FollowZones z = entKind(target) != kEntKindCritter ? kFollowZonesEntity
                              : flying()                         ? kFollowZonesCritterFlying
                                                                 : kFollowZonesCritterWalking;
        const float top = topSpeed(e);
        // A standing target is approached at full speed up to the keep-out distance, with no
        // matching of speeds.
        if (speed <= kFollowStillSpeed) {
            arrived = dist <= z.keepOut;
            velscale = arrived ? 0.0f : 1.0f;
            f.zone = arrived ? "keepout zone" : "catchup zone";
        } else if (dist < z.keepOut) {
            arrived = true;
            f.zone = "keepout zone";
        } else if (dist < z.tow && !cs.keyLock && top > 0) {
            // Matches the target's speed away from the player, which keeps the gap steady.
            velscale = approach / top;
            f.zone = "in tow zone";
        } else if (dist < z.fallIn && !cs.keyLock && top > 0) {
            // Speeds up with the distance. With a top speed of 2, an approach of 1 and a distance
            // of 20, the speed is 1 + 1 * 10 * 0.05 = 1.5 and the scale 0.75. At 30 the full top
            // speed is reached, so kFollowZonesEntity passes into the catch-up zone without a
            // jump.
            velscale = std::clamp(
                (approach + (top - approach) * (dist - kFollowFallInStart) * kFollowFallInRamp) / top, 0.0f, 1.0f);
            f.zone = "fallin zone";
        } else {
            velscale = 1;
            f.zone = "catchup zone";
        }
        if (VTR_HOOK_INSTALLED(g_hooks, debugText)) {
            debug(0, "targetvel %.2f", speed);
            debug(1, "ptargetvel %.2f", approach);
            debug(2, "dist: %f", dist);
            char row[48];
            std::snprintf(row, sizeof row, "%i, %i, %i", int(z.keepOut), int(z.tow), int(z.fallIn));
            g_hooks.debugText(3, row);
            g_hooks.debugText(4, f.zone);
            debug(5, "vel scale %.2f", velscale);
            debug(6, "max speed %.2f", top);
            debug(7, "abs speed %.2f", e->motion ? lengthVec3(e->motion->vel) : 0.0f);
            debug(8, "cur vel %.2f", velscale * top);
            debug(9, "dist %.2f", dist);
        }
    }
    // Set anew on every step, so forward is pressed again when a target leaves the keep-out zone.
    pressForward(!arrived);

    // The view turns to the target, unless a point was reached.
    const ViewHooks& vh = playerViewHooks();
    const bool viewKept = (VTR_CALL_HOOK(vh, worldEditorActive)) || (VTR_CALL_HOOK(vh, followKeepsView));
    if (!(arrived && !target) && !viewKept && lengthVec3Squared(dir) > 0) {
        const float yaw = std::atan2(dir[0], dir[2]);
        // The camera offset takes the opposite turn, so a free camera keeps its direction while
        // the player turns.
        if (camFree()) cs.cameraYawOffset = addAngle(cs.cameraYawOffset, -subAngle(yaw, cs.pyr[1]));
        cs.pyr[1] = yaw;
        // Rounding can push a unit vector's component just past 1, for which asin gives NaN; hence
        // the clamp.
        cs.pyr[0] = flying() ? std::asin(std::clamp(dir[1], -1.0f, 1.0f)) : 0.0f;
    }

    const bool alive = !(VTR_CALL_HOOK(entParts(), isDead, e));
    if (f.action && alive) {
        if (!target && arrived) {
            if (f.value && VTR_HOOK_INSTALLED(g_hooks, worldObjectAction)) g_hooks.worldObjectAction(f.action, f.point);
            else if (f.value && !g_actionReported.exchange(true))
                standInReport("FollowHooks", "worldObjectAction", "the clicked object's action on arrival");
            // Clearing the action lets the last line of this function stop the walk.
            f.action = 0;
        } else if (target && distance3Squared(to, e->mat[3]) < kFollowTouchDistanceSq) {
            const int kind = entKind(target);
            if (kind == kEntKindNpc || kind == kEntKindByTypeName) {
                touchNpc(target);
                // The return skips the arrival message below; touching the character takes its
                // place.
                playerStopFollow();
                return;
            }
            if (kind == kEntKindDoor) {
                dooranim_SendEnterDoor(to, nullptr);
                playerStopFollow();
                return;
            }
        }
    }
    if (!arrived) return;
    // Must come before the stop, which would be refused while the keys are locked. A target goes
    // on being followed after arrival.
    playerFollowArrived();
    if (!target && !f.action) playerStopFollow();
}

// Only replaces the state and hooks: a held forward key, the view and the report flag stay as they
// are.
void followResetForTests() {
    g_follow = FollowState{};
    g_hooks = FollowHooks{};
}
