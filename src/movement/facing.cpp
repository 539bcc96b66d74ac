// The body's orientation once a frame: its pitch blended in and out with the view, the facing of
// a target the server named, and otherwise its yaw following the view, with the no-strafe turn
// towards the movement direction and the delayed turn after a facing.
#include "movement/view.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>

#include "app/cmdcontrol.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "entity/entity.h"
#include "entity/entseq.h"
#include "entity/motion.h"
#include "movement/control.h"
#include "movement/moveinput.h"

namespace {

PlayerView g_view;
ViewHooks g_hooks;

bool flying() { return movementState().block.flags & kBlockFlying; }

// Compares how long two opposing keys have been held, in either direction.
bool holdsDiffer(int a, int b) {
    const MoveKeys& k = moveKeys();
    return std::abs(k.holds[a] - k.holds[b]) > kBodyPitchHoldDiffMs;
}

// Angles beyond 45 degrees lose 45 of them; smaller ones become level.
float foldPitch(float pitch) {
    if (pitch > kFacePitchFold) return pitch - kFacePitchFold;
    if (pitch < -kFacePitchFold) return pitch + kFacePitchFold;
    return 0;
}

void startFacing(const Vec3 pos) {
    copyVec3(g_view.faceLoc, pos);
    g_view.faceTime = kFaceTicks;
    // Whether the view turns along is decided once here and kept for the whole facing; with either
    // look flag set, face() turns the body alone.
    if (!g_canLook && !g_camRotate) {
        g_view.faceFlags |= kFaceTurnsView;
        VTR_CALL_HOOK(g_hooks, settle);
    } else {
        g_view.faceFlags &= ~kFaceTurnsView;
    }
}

// Step 7.1: whether the body pitches with the view, and the blend between the two choices.
void bodyPitch(float* pitch, float ticks) {
    ControlState& cs = g_controlState;
    PlayerView& v = g_view;
    // In normal flight the pitch follows the view only while the hold times of one opposing key
    // pair lie further apart than the limit; opposite keys held about equally long cancel out.
    const bool on = cs.settings.nocoll || (flying() && (holdsDiffer(kControlKeyForward, kControlKeyBackward) ||
                                                        holdsDiffer(kControlKeyUp, kControlKeyDown)));
    if (on != v.bodyPitchOn) {
        // Starts from the pitch already reached, so a switch doesn't jump. While off, the target
        // is 0 and the blend yields (1 - pitchBlend) * blendStart: a start of 0.8 at a blend of
        // 0.25 goes on from 0.6.
        v.blendStart = on ? (1 - v.pitchBlend) * v.blendStart : *pitch;
        v.pitchBlend = 0;
        v.bodyPitchOn = on;
    }
    // Closes a tenth of the remaining gap per tick: from 0, two steps of one tick give 0.1, then
    // 0.19. The cap matters for steps over 10 ticks, which would overshoot.
    v.pitchBlend = std::min(1.0f, v.pitchBlend + (1 - v.pitchBlend) * ticks * 0.1f);
    const float target = on ? cs.pyr[0] : 0.0f;
    const float shown = v.blendStart + (target - v.blendStart) * v.pitchBlend;
    if (flying()) *pitch += (shown - *pitch) * std::min(ticks, 2.0f) * 0.3f;
    else *pitch = shown;
}

// Step 7.2, while the face time runs.
void face(Entity* e, float* pitch, float* yaw, float ticks) {
    ControlState& cs = g_controlState;
    PlayerView& v = g_view;
    Entity* target = v.faceRef ? erGetEnt(v.faceRef) : nullptr;
    // Tracks a moving target; once the reference no longer resolves, the last copied position
    // stays in use.
    if (target) copyVec3(v.faceLoc, target->mat[3]);
    Vec3 dir;
    subVec3(v.faceLoc, e->mat[3], dir);
    float toYaw = *yaw, toPitch = 0;
    if (lengthVec3Squared(dir) > 0) dirToYawPitch(dir, &toYaw, &toPitch);
    // A share of the time left, not of the whole, which makes the turn even and ends it on the
    // target: with 10 ticks left and steps of 2, the first takes 2/10 of the gap and the next 2/8
    // of the remaining 8/10, again a fifth. The caller ensures that faceTime is above 0.
    const float f = std::min(ticks / v.faceTime, 1.0f);
    const float turn = subAngle(toYaw, *yaw) * f;
    *yaw = addAngle(*yaw, turn);
    if (flying()) *pitch += (foldPitch(toPitch) - *pitch) * f;
    if (v.faceFlags & kFaceTurnsView) {
        cs.pyr[1] = addAngle(cs.pyr[1], turn);
        // Takes the turn back out of the camera, so pyr[1] plus cameraYawOffset keeps its value.
        if (svcOptions().get(kOptionCamFree)) cs.cameraYawOffset = addAngle(cs.cameraYawOffset, -turn);
    }
    v.faceTime -= ticks;
    if (v.faceTime > 0) return;
    // Makes playerUpdateBody bring the body back to the view at a limited rate.
    v.turnDelay = kTurnDelayTicks;
    v.turnOffset = 0;
    v.faceTime = 0;
    // No move of the sequencer vocabulary asks to be faced longer: facing ends with its time.
}

// Step 7.3's turn offset towards the direction of the input.
void noStrafeOffset(const MotionState* m, float ticks) {
    PlayerView& v = g_view;
    const Vec3& in = movementState().lastInputVel;
    const float side = in[0], fwd = in[2];
    const bool input = side != 0 || fwd != 0;
    const bool back = fwd < 0;
    float dir = input ? std::atan2(side, fwd) : 0.0f;
    // Walking backwards keeps the body's front forward: straight back gives pi, and half a turn
    // more gives 0.
    if (back) dir = addAngle(dir, kPi);
    const float allowed =
        back || v.turnedAround || std::fabs(v.turnOffset) > kNoStrafeTurnedOffset ? kNoStrafeNarrow : kNoStrafeWide;
    if (std::fabs(subAngle(dir, v.turnOffset)) > allowed) {
        if (v.turnTimer <= 0) {
            v.turnTimer = back ? kTurnAroundBackTicks : kTurnAroundTicks;
            v.turnedAround = back;
        } else {
            // Stops at 1 rather than 0, so the timer can't start afresh while the offset is still
            // out of range; coming within the allowed angle clears it.
            v.turnTimer = std::max(1.0f, v.turnTimer - ticks);
        }
    } else {
        v.turnTimer = 0;
        v.turnedAround = false;
    }
    // Above 1 the offset heads for the opposite direction, and at 1 for the real one.
    if (v.turnTimer > 1) dir = addAngle(dir, kPi);
    float gain = input ? 0.4f : 0.2f;
    if (flying()) gain = 0.05f;
    else if (m && (m->flags & (kMotionInAir | kMotionRising))) gain = 0.02f;
    const float limit = kTurnOffsetPerTick * ticks;
    const float step = std::clamp(subAngle(dir, v.turnOffset) * gain, -limit, limit);
    v.turnOffset = addAngle(v.turnOffset, step);
}

}  // namespace

PlayerView& playerView() { return g_view; }

bool playerTypeNoStrafe(Entity* e) {
    const EntSeqData* d = e && e->seq ? entSeqData(e->seq) : nullptr;
    return d && d->type && d->type->noStrafe;
}

void playerViewReset() {
    g_view = PlayerView{};
    g_view.mousePitch = 1;
}

void playerSetViewHooks(const ViewHooks& hooks) { g_hooks = hooks; }
const ViewHooks& playerViewHooks() { return g_hooks; }

void playerFaceEntity(Entity* target) {
    if (!target) {
        // Ends a facing at once, without the turn delay that face() sets when the time runs out.
        g_view.faceTime = 0;
        return;
    }
    g_view.faceId = target->serverId;
    g_view.faceRef = erGetRef(target);
    startFacing(target->mat[3]);
}

void playerFaceLocation(const Vec3 pos) {
    g_view.faceId = 0;
    // A reference left from an earlier target would make face() overwrite the given position.
    g_view.faceRef = 0;
    startFacing(pos);
}

void playerUpdateBody(Entity* e, float ticks) {
    if (!e) return;
    const ControlState& cs = g_controlState;
    const MovementState& mv = movementState();
    ticks = std::max(ticks, 0.0f);
    Vec3 body;
    getMat3PYR(e->mat, body);
    bodyPitch(&body[0], ticks);
    const bool editor = VTR_CALL_HOOK(g_hooks, worldEditorActive);
    // Holds back the yaw alone: pitch, roll and a running facing go on.
    const bool held = !cs.settings.nocoll && !g_alwaysMobile &&
                      ((mv.block.flags & kBlockControlsIgnored) || mv.controlCountdown > 0);
    PlayerView& v = g_view;
    if (v.faceTime > 0) {
        face(e, &body[0], &body[1], ticks);
    } else if (!editor && !held) {
        if (cs.settings.nostrafe || playerTypeNoStrafe(e)) noStrafeOffset(e->motion, ticks);
        else v.turnOffset = 0;
        const float diff = subAngle(addAngle(cs.pyr[1], v.turnOffset), body[1]);
        const float limit = kBodyTurnPerTick * ticks;
        // The delay ends early once the difference fits into one limited step; from then on 40% of
        // it is closed per tick, at most 60% a call.
        if (v.turnDelay > 0 && std::fabs(diff) > limit) {
            body[1] = addAngle(body[1], std::copysign(limit, diff));
            v.turnDelay = std::max(0.0f, v.turnDelay - ticks);
        } else {
            v.turnDelay = 0;
            body[1] = addAngle(body[1], diff * 0.4f * std::min(ticks, 1.5f));
        }
    }
    body[2] = cs.pyr[2];
    Mat3 m;
    createMat3PYR(m, body);
    entSetMat(e, m);
}
