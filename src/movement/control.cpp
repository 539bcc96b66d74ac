// Movement prediction, the server movement block, acknowledgements and re-prediction,
// placements, future pushes and the catch-up. The step records are the shell's change records
// (cmdcontrol.h); what a physics step keeps beyond its wire fields hangs off each one as its
// ControlStepData, freed through the shell's free hook.
#include "movement/control.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/cmdcontrol.h"
#include "app/cmddebug.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "entity/entity.h"
#include "entity/entmotion.h"
#include "entity/entplayer.h"
#include "entity/entpos.h"
#include "entity/entrecv.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "movement/motionrec.h"
#include "movement/moveinput.h"
#include "movement/movestates.h"
#include "movement/player.h"
#include "movement/playerstate.h"
#include "movement/ragdoll.h"
#include "movement/badges.h"
#include "movement/floaters.h"
#include "movement/follow.h"
#include "movement/view.h"
#include "movement/volumes.h"
#include "entity/dooranim.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "entity/entlooksvc.h"
#include "world/collgrid.h"
#include "entity/entparts.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/controlencode.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "world/worldservices.h"

static_assert(kStepControlsIgnored == kControlStepFlagSent, "the writer sends bit 2 as controls ignored");

namespace {

// The prediction state shared by the functions here. A reset replaces it as a whole, while the
// hooks and the step pool outlive an ordinary control state reset.
MovementState g_move;
MovementHooks g_hooks;
MemoryPool* g_stepPool = nullptr;
// True just while replayStep runs the motion code. The entity code reads it through the replaying
// service to tell a repeated step from a live one.
bool g_replaying = false;

// Packet readers here parse a whole group of fields into locals, test this, and store afterwards,
// so a truncated packet leaves no half-written state.
bool failed(const Packet* p) { return p->stream.errorFlags != 0; }

// Creates the record's data on first use, zeroed, so callers need no null check. A record that was
// not simulated reads as zero position and velocity.
ControlStepData* stepData(ControlStateChange* c) {
    if (!c->stepData) {
        if (!g_stepPool) {
            g_stepPool = createMemoryPool("ControlStepData", __FILE__, __LINE__);
            initMemoryPool(g_stepPool, sizeof(ControlStepData), kControlPoolChunk);
        }
        c->stepData = static_cast<ControlStepData*>(mpAlloc(g_stepPool));
        std::memset(c->stepData, 0, sizeof(ControlStepData));
    }
    return c->stepData;
}

// Installed as the shell's free hook in movementInstall, so the data goes with its record.
// Clearing the pointer makes a second call harmless.
void freeStepData(ControlStateChange* c) {
    if (g_stepPool && c->stepData) mpFree(g_stepPool, c->stepData);
    c->stepData = nullptr;
}

bool isStep(const ControlStateChange* c) { return c && c->kind == kControlChangeStep; }

void entPos(const Entity* e, Vec3 out) { copyVec3(out, e->mat[3]); }

// Moves the body and the motion state's last position together, so both agree before a step runs.
// When entSetPos refuses the position, neither is changed here.
void placeEntity(Entity* e, const Vec3 pos) {
    if (!entSetPos(e, pos)) return;
    if (e->motion) copyVec3(e->motion->last_pos, pos);
}

// A step has scale 1 whatever the frame time was; stepLoop expresses longer frames as more steps.
void runMotion(Entity* e) {
    e->stepScale = 1.0f;
    if (VTR_HOOK_INSTALLED(g_hooks, motionStep)) g_hooks.motionStep(e);
    else entMotionUpdate(e);
}

// A replayed step: the other entities at the step's interpolation time, the replay flag on.
void replayStep(Entity* e, ControlStateChange* c, const char* label) {
    // The step stored the interpolation time as a signed value; the cast gives back the unsigned
    // clock.
    const uint32_t a = uint32_t(c->value);
    for (int i = 1; i < entitiesMax; ++i) {
        if (!entSlotInUse(i) || entities[i] == e) continue;
        Mat4 m;
        Quat q;
        entPosHistoryInterp(a, entities[i], m, q);
        entSetPos(entities[i], m[3]);
    }
    motionRecordBefore(e, label, c);
    g_replaying = true;
    runMotion(e);
    g_replaying = false;
    motionRecordAfter(e, label);
}

// Copies the inputs of a saved motion state into a live one.
void takeInputs(MotionState* to, const MotionState& from) {
    // Velocity and the contact flags are left out on purpose: a replay carries those on from the
    // step before and takes from the saved state what the player was asking for at that step.
    copyVec3(to->input_vel, from.input_vel);
    to->speed_scale = from.speed_scale;
    to->max_jump_height = from.max_jump_height;
    to->fly_flags = from.fly_flags;
}


void releaseHead(ControlChangeQueue* q) { cmdQueuePopFree(q); }

// ---- Keys and angles of a step

// Changes due by the step's time (or implausibly far ahead of it) are applied in order.
void applyPendingKeys(int time, MotionState* motion) {
    ControlState& cs = g_controlState;
    // Copied before the loop, so each change applied in this step is given the keys as they stood
    // at its start, not as an earlier change in the same step left them.
    const uint8_t atStart = moveKeys().keysThisStep;
    // The subtraction is done in 64 bits because two 32-bit times far apart would overflow. A
    // change too far ahead counts as due; otherwise it would block the queue's head and everything
    // behind it.
    while (cs.keyQueue.head &&
           (cs.keyQueue.head->time <= time || int64_t(cs.keyQueue.head->time) - time > kKeyFutureDueMs)) {
        ControlStateChange* c = cs.keyQueue.head;
        // Unlinked by hand because the record lives on: it passes to the send queue below, or is
        // freed when input is not allowed.
        cs.keyQueue.head = c->next;
        if (!cs.keyQueue.head) cs.keyQueue.tail = nullptr;
        --cs.keyQueue.count;
        moveKeyApply(c, atStart, motion);
        if (cs.inputAllowed) cmdQueueAppend(&cs.sendQueue, c, true);
        else cmdControlStateFree(c);
    }
}

// Queues an angle when its code differs from the last one. The code is remembered even while input
// is not allowed, so the same angle is not queued again once input is allowed.
void queueAngle(int kind, int code, int time) {
    ControlState& cs = g_controlState;
    const int i = kind - kControlChangePitch;
    if (cs.angleCodes[i] == code) return;
    cs.angleCodes[i] = code;
    if (!cs.inputAllowed) return;
    ControlStateChange* c = cmdControlStateQueue();
    c->kind = kind;
    c->value = code;
    c->time = time;
    cmdQueueAppend(&cs.sendQueue, c, true);
}

// Turns the view into the 11-bit codes that are sent, then decodes them into sentPyr, which the
// movement uses. Prediction thus runs on the rounded angles in the records and not on the finer
// camera angles. Without flight or disabled collisions the pitch goes out as angle 0, code 1024,
// while pyr[0] keeps the camera's pitch.
void quantiseAngles() {
    const int time = g_controlState.timeNow;
    ControlState& cs = g_controlState;
    cs.pyr[2] = 0;
    const bool pitchFree = (g_move.block.flags & kBlockFlying) || cs.settings.nocoll;
    const int pitch = pitchFree ? controlAngleCode(cs.pyr[0]) : controlAngleCode(0);
    const int yaw = controlAngleCode(cs.pyr[1]);
    queueAngle(kControlChangePitch, pitch, time);
    queueAngle(kControlChangeYaw, yaw, time);
    g_move.sentPyr[0] = pitchFree ? controlAngleFromCode(pitch) : 0.0f;
    g_move.sentPyr[1] = controlAngleFromCode(yaw);
    g_move.sentPyr[2] = 0;
}

// ---- Pushes

void attachPush(FuturePush* p, ControlStateChange* c) {
    // The push must not be attached to another step at this point, since its nextAttached link is
    // overwritten; callers detach it first or pass a new one. An attached push also pins the
    // step's record against release.
    p->step = c;
    p->nextAttached = c->pushes;
    c->pushes = p;
}

// Takes the push out of the list of all pushes and does not touch the step it hangs on. Before
// freeing a push, pushDetach must run as well, or the step would keep a dangling pointer.
void unlinkPush(FuturePush* push) {
    FuturePush** at = &g_controlState.futurePushes;
    while (*at && *at != push) at = &(*at)->next;
    if (*at) *at = push->next;
    push->next = nullptr;
}

void detachAllPushes() {
    for (FuturePush* p = g_controlState.futurePushes; p; p = p->next) pushDetach(p);
}

// Finishes a running catch-up at once: every record from the cursor up to (not including)
// stop is re-simulated in one go, and the live motion state keeps only its position.
void finishCatchupNow(Entity* e, ControlStateChange* stop) {
    CatchupState& cu = g_move.catchup;
    // The part of the correction already visible is moved into the prediction, so the body does
    // not jump back when the blend is dropped. The cursor must be set on entry.
    addVec3(g_move.prevPos, cu.pushOffset, g_move.prevPos);
    addVec3(g_move.predPos, cu.pushOffset, g_move.predPos);
    if (!e->motion) return;
    const MotionState live = *e->motion;
    MotionState running = stepData(cu.cursor)->motion;
    Vec3 pos;
    copyVec3(pos, stepData(cu.cursor)->posBefore);
    for (ControlStateChange* c = cu.cursor; c && c != stop; c = c->next) {
        if (!isStep(c)) continue;
        ControlStepData* d = stepData(c);
        // The step keeps its own inputs but gets the state left by the step before it, so a later
        // replay can start from this record.
        const MotionState inputs = d->motion;
        takeInputs(&running, inputs);
        d->motion = running;
        copyVec3(d->posBefore, pos);
        *e->motion = running;
        placeEntity(e, pos);
        replayStep(e, c, "pushClear");
        entPos(e, d->posAfter);
        copyVec3(d->velAfter, e->motion->vel);
        running = *e->motion;
        copyVec3(pos, d->posAfter);
    }
    *e->motion = live;
    // The simulation above moved the body along the old steps. Position and motion state are both
    // put back for the live step that is about to run.
    placeEntity(e, g_move.predPos);
}

// Applies the pushes whose time has come, once each, to the live motion. If a push belongs to a
// step already simulated, a catch-up is also set up that re-simulates from that step with the push
// in it.
void checkPushes(Entity* e) {
    forwardFuturePushes();
    // The times are compared by signed difference, which survives the clock's wrap: a push at
    // 0xfffffff0 with the clock at 0x10 gives -32 and is due. A difference of 0 is not due yet.
    const uint32_t a = entReceiveState()->interpTime;
    for (FuturePush* p = g_controlState.futurePushes; p;) {
        // Read first, because the push is freed at the end of the pass.
        FuturePush* next = p->next;
        if ((p->flags & kPushApplied) || int32_t(uint32_t(p->time) - a) >= 0) {
            p = next;
            continue;
        }
        p->flags |= kPushApplied;
        if (p->flags & kPushKnockback) {
            movementMarkState(e, kMoveStateHit);
            movementMarkState(e, kMoveStateKnockback);
        }
        if (e->motion) pushApply(p, e->motion);
        const int stepsAfter = p->stepsAfter;
        ControlStateChange* at = pushDetach(p);
        // With stepsAfter still above 0 the queue does not hold the intended step yet, so there is
        // nothing to re-simulate and the push acts on the live motion alone.
        if (at && stepsAfter == 0) {
            CatchupState& cu = g_move.catchup;
            // A catch-up in progress is completed up to the new step first, because that step's
            // saved state is where the new one begins.
            if (cu.cursor) finishCatchupNow(e, at);
            const int count = controlStateCountSteps(at);
            // A negative progress marks a catch-up that has not simulated its first step;
            // pushCatchup looks for it.
            cu.progress = -1;
            cu.cursor = at;
            zeroVec3(cu.pushOffset);
            // The blend lasts longer the further back the push lies: with 6 steps from the pushed
            // one to the end of the queue it is 6 times the per-step time.
            cu.blendDuration = kCatchupBlendPerStep * float(count);
            cu.blendElapsed = 0;
            // The push goes into the saved state the replay starts from, separately from the live
            // motion above.
            pushApply(p, &stepData(at)->motion);
        }
        unlinkPush(p);
        cmdFuturePushFree(p);
        p = next;
    }
}

// ---- Steps

void predictionStep(Entity* e, ControlStateChange* c, const Vec3 worldVel) {
    copyVec3(g_move.prevPos, g_move.predPos);
    // pushInterp left the body at the displayed position, somewhere between two steps. The
    // simulation has to go on from the predicted one.
    placeEntity(e, g_move.predPos);
    e->stepScale = 1.0f;
    MotionState* m = e->motion;
    copyVec3(m->input_vel, worldVel);
    m->speed_scale = g_move.inputSpeedScale;
    m->max_jump_height = 4.0f * g_move.block.jumpHeight;
    if (g_move.block.flags & kBlockSlowed) m->fly_flags |= kMotionCannotJump;
    else m->fly_flags &= ~kMotionCannotJump;
    if (g_move.controlCountdown > 0) --g_move.controlCountdown;
    ControlStepData* d = stepData(c);
    // Saved after the inputs are set and before the motion runs, together with the position. A
    // later replay loads this pair as its starting point.
    d->motion = *m;
    entPos(e, d->posBefore);
    checkPushes(e);
    motionRecordBefore(e, "client", c);
    runMotion(e);
    motionRecordAfter(e, "client");
    entPos(e, g_move.predPos);
}

// Takes ownership of the record and may free it at once, so the caller must not use it afterwards.
void appendStep(ControlStateChange* c) {
    ControlState& cs = g_controlState;
    if (!cs.inputAllowed) {
        cmdControlStateFree(c);
        return;
    }
    // Ids are 16 bits: past half their range the oldest record goes, and the server is asked
    // for fresh state.
    while (cs.sendQueue.count >= kControlSendQueueMax && cs.sendQueue.head) {
        // The cursor would otherwise point at a freed record.
        if (cs.sendQueue.head == g_move.catchup.cursor) g_move.catchup.cursor = nullptr;
        releaseHead(&cs.sendQueue);
        cs.settings.repredict = 1;
    }
    cmdQueueAppend(&cs.sendQueue, c, true);
}

void markMoveFlags(Entity* e, uint8_t bit, bool on) {
    if (on) e->moveFlags |= bit;
    else e->moveFlags &= uint8_t(~bit);
}

// Decided at each step: the editor always ignores them; collisions off or always mobile never
// do; otherwise the server, the countdown, an editor panel holding the keyboard, a move that
// keeps the player in place or a door exit.
bool controlsIgnored(Entity* e) {
    const ControlState& cs = g_controlState;
    const ViewHooks& vh = playerViewHooks();
    if (VTR_CALL_HOOK(vh, worldEditorActive)) return true;
    if (cs.settings.nocoll || g_alwaysMobile) return false;
    if ((g_move.block.flags & kBlockControlsIgnored) || g_move.controlCountdown > 0) return true;
    if (VTR_CALL_HOOK(vh, editorHasKeyboard)) return true;
    // The sequencer, its data and its current move can each be missing; a missing one does not
    // hold the player.
    if (const EntSeqData* d = e->seq ? entSeqData(e->seq) : nullptr) {
        const EntSeqMove* move = entSeqMove(e->seq, d->curMove);
        if (move && (move->flags & kSeqMoveCantMove)) return true;
    }
    return dooranim_ExitWaiting();
}

void stepLoop(Entity* e) {
    // Turns frame time into whole steps of one tick and leaves the rest in the accumulator, which
    // pushInterp uses as its fraction. With 0.4 left over and a frame of 2.1 ticks, 2.5 gives two
    // steps and leaves 0.5. Time beyond the per-frame maximum is dropped.
    ControlState& cs = g_controlState;
    const float ticks = std::clamp(TIMESTEP, 0.0f, float(kControlMaxTicksPerFrame));
    g_move.stepAccumulator += ticks;
    g_move.stepsThisFrame = 0;
    if (g_move.stepAccumulator < 1) return;
    const float n = g_move.stepAccumulator;
    const int32_t now = int32_t(cmdControlClockMs());
    if (!g_move.haveLastStepTime) {
        // The first time through there is no earlier step to measure from, so the elapsed time is
        // 0 and the steps of this frame carry the current time.
        g_move.lastStepTime = now;
        g_move.haveLastStepTime = true;
    }
    const int32_t elapsed = std::clamp(now - g_move.lastStepTime, 0, kControlMaxFrameSpreadMs);
    const EntReceiveState* rs = entReceiveState();
    for (int i = 0; g_move.stepAccumulator >= 1; ++i) {
        // Spreads the steps over the time since the last one, in proportion to the ticks used.
        // With 80 ms elapsed and n = 2.5, the steps fall at now - 48 and now - 16; the remaining
        // 16 ms belong to the half tick left over and count for the next frame.
        const int32_t time = now - elapsed + int32_t(std::floor(double(elapsed) * (i + 1) / n + 0.5));
        g_move.stepAccumulator -= 1;
        const bool last = g_move.stepAccumulator < 1;
        // Decided before the keys are processed, since the hold times and the input velocity below
        // depend on it.
        g_move.controlsIgnored = controlsIgnored(e);
        applyPendingKeys(time, e->motion);
        playerStickyUpdate();
        // Comes after the keys and the follow update, so whatever they do to the view is coded
        // into this step, and before the velocity, which is rotated by the coded angles.
        quantiseAngles();
        moveKeyHoldTimes(time, g_move.controlsIgnored, e->motion);
        cs.settings.velscale = std::clamp(cs.settings.velscale, 0.0f, 1.0f);
        // The scale is rounded to the byte the record carries, and the prediction uses the rounded
        // value: 0.5 becomes 127, and so 127/255, about 0.498.
        const int speedByte = int(cs.settings.velscale * 255);
        const float speed = float(speedByte) / 255.0f;
        Vec3 local = {0, 0, 0};
        // Set before the hook runs: the installed one reads this value as its speed and may write
        // a new scale back.
        g_move.inputSpeedScale = speed;
        markMoveFlags(e, kEntMoveNoCollision, cs.settings.nocoll);
        if (VTR_HOOK_INSTALLED(g_hooks, inputVelocity)) g_hooks.inputVelocity(e, local);
        else moveInputVelocity(g_move.block, speed, g_move.controlsIgnored, e->motion, local, &g_move.inputSpeedScale);
        if (g_move.controlsIgnored) zeroVec3(local);
        // A flyer's bit is the one the motion code reads as "no jump".
        markMoveFlags(e, kEntMoveNoJump, g_move.block.flags & kBlockFlying);
        markMoveFlags(e, kEntMoveJetPack, g_move.block.flags & kBlockJetpack);
        // Any movement of the player's own ends the away state.
        if ((local[0] != 0 || local[1] != 0 || local[2] != 0) && e->pl) e->pl->afk &= ~kPlayerAwayBit;
        // The frame's final step is what the next frame measures its time from, and its input is
        // what the camera's pitch spring reads.
        if (last) {
            g_move.lastStepTime = time;
            copyVec3(g_move.lastInputVel, local);
        }
        Vec3 right, up, forward, world;
        pyrToRight(g_move.sentPyr, right);
        pyrToUp(g_move.sentPyr, up);
        pyrToForward(g_move.sentPyr, forward);
        // Local x, y and z run along right, up and forward of the coded angles. Their pitch is 0
        // unless the player flies or has collisions off, so walking input stays level however the
        // camera looks.
        for (int k = 0; k < 3; ++k) world[k] = right[k] * local[0] + up[k] * local[1] + forward[k] * local[2];

        ControlStateChange* c = cmdControlStateQueue();
        ControlStepData* d = stepData(c);
        if (cs.settings.predict && !(g_move.block.flags & kBlockNoSimulation) && e->motion) {
            predictionStep(e, c, world);
        } else {
            if (!cs.settings.predict) {
                c->stepFlags |= kStepNotPredicted;
                // With prediction off both ends of the interpolation are the present position, so
                // pushInterp leaves the body where it is.
                entPos(e, g_move.prevPos);
                entPos(e, g_move.predPos);
                // Must come before the pushes are cleared: it empties the steps' attachment lists,
                // and pushDetach needs the push records to still be there.
                detachAllPushes();
                cmdFuturePushClear(&cs);
            }
            if (e->motion) d->motion = *e->motion;
            entPos(e, d->posBefore);
        }
        // Later compared with the server's answer for this step, so it is taken straight after the
        // simulation, before the display interpolation moves the body.
        entPos(e, d->posAfter);
        if (e->motion) copyVec3(d->velAfter, e->motion->vel);
        c->kind = kControlChangeStep;
        c->time = time;
        if (g_move.controlsIgnored) c->stepFlags |= kStepControlsIgnored;
        // Kept so that replayStep can put the other entities where they were at this step.
        c->value = int32_t(rs->interpTime);
        c->secondValue = int32_t(rs->oddInterpTime);
        c->optionalByte = uint8_t(speedByte);
        // While a catch-up runs, including one this very step started, the live result lacks the
        // replayed push. The mark keeps the step out of server comparison and re-prediction; the
        // catch-up simulates it anew.
        if (g_move.catchup.cursor) c->stepFlags |= kStepNotPredicted;
        appendStep(c);
        // Passes the time and not the record, which appendStep may have freed.
        moveKeyEndStep(time);
        ++g_move.stepsThisFrame;
    }
}

}  // namespace

MovementState& movementState() { return g_move; }
void movementSetHooks(const MovementHooks& hooks) { g_hooks = hooks; }
const MovementHooks& movementHooks() { return g_hooks; }

int controlAngleCode(float angle) {
    // Maps one turn, starting at -pi, onto 0 to 2047: 0 becomes 1024, half pi becomes 1536, and pi
    // wraps to 0, the same code as -pi. An infinite or NaN angle gives 0.
    if (!std::isfinite(angle)) return 0;
    // Wrapped before the conversion: a server angle may lie far outside one turn.
    const float single = (angle + kPi) * 2048.0f / kTwoPi;
    // A huge finite angle can overflow the float product; the calculation is then repeated in
    // double.
    const double wide = std::isfinite(single) ? double(single) : (double(angle) + kPi) * 2048.0 / kTwoPi;
    // Plus 0.5 and truncated, as the server codes it; only the low 11 bits count.
    double code = std::fmod(std::trunc(wide + 0.5), 2048.0);
    // fmod keeps the sign of its first argument, so a code of -1023 is moved up to 1025.
    if (code < 0) code += 2048.0;
    return int(code) & 2047;
}

// Yields angles from -pi up to one step short of pi. Higher bits of the code are ignored.
float controlAngleFromCode(int code) { return float(code & 2047) * kTwoPi / 2048.0f - kPi; }

// Returns the given record itself if it is a step. To move on from a step, pass its next link.
ControlStateChange* controlStateNextStep(ControlStateChange* from) {
    while (from && !isStep(from)) from = from->next;
    return from;
}

int controlStateCountSteps(ControlStateChange* from) {
    int n = 0;
    for (; from; from = from->next) n += isStep(from);
    return n;
}

// The shell calls this through the hook set in movementInstall. The installed movement hooks stay
// in place.
void controlStateReset() {
    g_move = MovementState{};
    moveKeysReset();
    playerViewReset();
}

// ---- Frame

void playerGetInput() {
    ControlState& cs = g_controlState;
    cmdTimeLogSample(&cs);
    // Flying about with collisions off works even before the control state has started.
    if (!cs.settings.nocoll && !cs.started) return;
    Entity* controlled = playerPtr();
    if (controlled && VTR_CALL_HOOK(g_hooks, doorAnimating, controlled)) return;
    Entity* e = playerGetEntForInput();
    const bool detached = VTR_CALL_HOOK(svcGraphics(), detachedCamera);
    if (!e) {
        if (!detached) playerCameraInput(TIMESTEP);
        return;
    }
    // Runs before the steps, so that they are predicted from the server's position and not from
    // the one it replaces.
    serverPlacementApply(e);
    if (!detached) playerCameraInput(TIMESTEP);
    // Steps can run here with input not allowed, when collisions are off or the player is always
    // mobile. appendStep then frees their records and nothing is queued.
    if (!cs.inputAllowed && !cs.settings.nocoll && !g_alwaysMobile) return;
    // While following, the follow step owns the forward key of the autorun byte.
    if (!playerIsFollowingAnything())
        cmdSetBit(kControlSourceAutorun, kControlKeyForward, cs.settings.autorun, cs.timeNow);
    stepLoop(e);
    // Order matters: the catch-up replays the steps just queued, and pushInterp then sets the
    // displayed position, after which nothing in this frame simulates again.
    pushCatchup(e);
    if (svcUi().gameViewActive()) playerUpdateBody(e, TIMESTEP);
    pushInterp(e);
    movementSetStateBits(e);
}

// ---- Reading

void playerReceiveControlState(Packet* packet) {
    // The pushes are read first and attached to their steps. The positions read next may release
    // acknowledged records, and an attached push is what holds them back.
    receiveFuturePushList(packet);
    forwardFuturePushes();
    receiveServerPhysicsPositions(packet);
    receiveServerControlState(packet);
}

void receiveFuturePushList(Packet* packet) {
    ControlState& cs = g_controlState;
    while (pktGetBits(packet, 1) == 1 && !failed(packet)) {
        // Read into a local first: a push enters the list after its last field has arrived and its
        // velocity proved finite.
        FuturePush scratch{};
        scratch.stepId = uint16_t(pktGetBits(packet, 16));
        scratch.stepsAfter = int16_t(pktGetBitsPack(packet, 5));
        scratch.time = int32_t(pktGetBits(packet, 32));
        for (float& v : scratch.velocity) v = pktGetF32(packet);
        if (pktGetBits(packet, 1)) scratch.flags |= kPushKnockback;
        if (failed(packet) || !std::isfinite(scratch.velocity[0]) || !std::isfinite(scratch.velocity[1]) ||
            !std::isfinite(scratch.velocity[2]))
            break;
        FuturePush* p = cmdFuturePushAppend(&cs);
        // The append has already linked the new push, and copying the scratch value over it would
        // wipe that link.
        FuturePush* link = p->next;
        *p = scratch;
        p->next = link;
        // The search covers the sent records at the head of the queue. If the step is gone, the
        // push stays unattached: it still acts on the live motion when due, but starts no
        // catch-up.
        for (ControlStateChange* c = cs.sendQueue.head; c && (c->sent & 1); c = c->next) {
            if (c->id != p->stepId) continue;
            if (isStep(c)) attachPush(p, c);
            break;
        }
    }
}

// Moves each attached push forward to the step it is meant for, as far as the queue reaches. With
// stepsAfter 3 and two later steps queued it moves two and keeps 1; the next call continues from
// there. It therefore runs both on receipt and before pushes are checked.
void forwardFuturePushes() {
    for (FuturePush* p = g_controlState.futurePushes; p; p = p->next) {
        ControlStateChange* at = pushDetach(p);
        if (!at) continue;
        while (p->stepsAfter > 0) {
            ControlStateChange* later = controlStateNextStep(at->next);
            if (!later) break;
            at = later;
            --p->stepsAfter;
        }
        attachPush(p, at);
    }
}

void receiveServerPhysicsPositions(Packet* packet) {
    ControlState& cs = g_controlState;
    const bool hasPos = pktGetBits(packet, 1);
    // The second bit is on the wire just when the first was 0, which the short circuit reproduces.
    // A position implies an id.
    const bool hasId = hasPos || pktGetBits(packet, 1);
    uint16_t id = 0;
    Vec3 pos = {0, 0, 0}, vel = {0, 0, 0};
    if (hasId) id = uint16_t(pktGetBits(packet, 16));
    if (hasPos) {
        for (float& v : pos) v = pktGetF32(packet);
        for (float& v : vel) v = pktGetOptionalF32(packet);
    }
    Entity* e = playerPtr();
    // Read before the early returns, since the control state that follows in the same packet must
    // start at the right bit.
    if (pktGetBits(packet, 1)) motionRecordReceive(packet, e);
    if (failed(packet) || !hasId) return;
    if (packet->id <= g_move.lastPhysicsPacket) return;
    // An id without a position means the last one still holds, so an earlier sample is needed to
    // take it from.
    if (!hasPos && !g_move.historyAny) return;
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(pos[k]) || !std::isfinite(vel[k])) return;
    g_move.lastPhysicsPacket = packet->id;

    ServerSample& s = g_move.history[g_move.historyIndex];
    if (hasPos) {
        copyVec3(s.pos, pos);
        copyVec3(s.vel, vel);
    } else {
        // The history is a ring; adding its size first keeps the index from going negative when
        // the current slot is 0.
        const ServerSample& prev =
            g_move.history[(g_move.historyIndex + kControlServerHistory - 1) % kControlServerHistory];
        copyVec3(s.pos, prev.pos);
        copyVec3(s.vel, prev.vel);
        copyVec3(pos, prev.pos);
        copyVec3(vel, prev.vel);
    }
    s.id = id;
    g_move.historyAny = true;
    // While the server is paused the slot is not advanced, so the next sample overwrites this one.
    if (!g_serverTimeValues.pause) g_move.historyIndex = (g_move.historyIndex + 1) % kControlServerHistory;

    // Release up to the acknowledged step, unless something at or before it is pinned.
    bool pinned = false;
    ControlStateChange* acked = nullptr;
    for (ControlStateChange* c = cs.sendQueue.head; c && (c->sent & 1); c = c->next) {
        // Tested before the id, so a pin on the acknowledged step itself counts too.
        if (c->pushes || c == g_move.catchup.cursor) pinned = true;
        if (isStep(c) && c->id == id) {
            acked = c;
            c->stepFlags |= kStepAcked;
            ControlStepData* d = stepData(c);
            copyVec3(d->serverPos, pos);
            copyVec3(d->serverVel, vel);
            // The following step now starts from the server's result. Should the prediction prove
            // wrong, repredict loads exactly this position and velocity.
            if (ControlStateChange* next = controlStateNextStep(c->next)) {
                ControlStepData* nd = stepData(next);
                copyVec3(nd->posBefore, pos);
                copyVec3(nd->motion.vel, vel);
            }
            break;
        }
    }
    // A pin (a step with pushes, the catch-up cursor) keeps every record for the re-simulation.
    if (acked && !pinned) {
        // The acknowledged step stays in the queue for the comparison below.
        while (cs.sendQueue.head && cs.sendQueue.head != acked && !cs.sendQueue.head->pushes &&
               cs.sendQueue.head != g_move.catchup.cursor)
            releaseHead(&cs.sendQueue);
    }
    if (pinned || !acked) return;
    if (!e || !e->motion || cs.settings.nosync) return;
    if (VTR_CALL_HOOK(g_hooks, doorAnimating, e)) return;
    if (acked->stepFlags & kStepNotPredicted) return;
    const ControlStepData* d = stepData(acked);
    // Compared exactly, without tolerance: the smallest difference triggers a re-prediction.
    if (d->serverPos[0] == d->posAfter[0] && d->serverPos[1] == d->posAfter[1] && d->serverPos[2] == d->posAfter[2])
        return;
    VTR_CALL_HOOK(g_hooks, missed, id, acked->value, d->serverPos, d->posAfter);
    // Read before the release, which frees the acknowledged record and its step data.
    ControlStateChange* from = acked->next;
    if (cs.sendQueue.head == acked) releaseHead(&cs.sendQueue);
    repredict(from, e);
}

void repredict(ControlStateChange* first, Entity* e) {
    if (!e || !e->motion) return;
    bool firstStep = true;
    for (ControlStateChange* c = first; c; c = c->next) {
        if (!isStep(c) || (c->stepFlags & kStepNotPredicted)) continue;
        ControlStepData* d = stepData(c);
        // The first step is loaded from its record, which holds the server's position and
        // velocity. Later steps continue from the simulated state and take their saved inputs
        // alone, so the correction carries through to the newest step.
        if (firstStep) {
            *e->motion = d->motion;
            placeEntity(e, d->posBefore);
            firstStep = false;
        } else {
            takeInputs(e->motion, d->motion);
        }
        copyVec3(g_move.prevPos, g_move.predPos);
        replayStep(e, c, "repredict");
        entPos(e, g_move.predPos);
    }
}

void receiveServerControlState(Packet* packet) {
    ControlState& cs = g_controlState;
    if (pktGetBits(packet, 1)) {
        ServerMoveBlock b{};
        const uint8_t id = uint8_t(pktGetBits(packet, 8));
        for (float& v : b.speed) v = pktGetF32(packet);
        b.back = pktGetF32(packet);
        pktGetBitsArray(packet, kControlMotionParamBytes * 8, b.params);
        b.jumpHeight = pktGetF32(packet);
        for (int bit : kBlockFlagWireOrder)
            if (pktGetBits(packet, 1)) b.flags |= 1u << bit;
        // The block is read to its end even when it is stale, so the placement after it is found.
        // It is applied if its packet is newer than the last one used.
        if (!failed(packet) && packet->id > g_move.lastBlockPacket) {
            g_move.lastBlockPacket = packet->id;
            g_move.blockId = id;
            g_move.block = b;
            Entity* e = playerPtr();
            MotionState* m = e ? e->motion : nullptr;
            if (m) {
                static_assert(sizeof m->ground_scale + sizeof m->air_scale == kControlMotionParamBytes);
                // The parameter bytes are the ground scales followed directly by the air scales.
                std::memcpy(m->ground_scale, b.params, sizeof m->ground_scale);
                std::memcpy(m->air_scale, b.params + sizeof m->ground_scale, sizeof m->air_scale);
                m->fly_flags = (m->fly_flags & ~kMotionNoCollision) | ((b.flags & kBlockNoEntCollision) ? kMotionNoCollision : 0);
                const bool fly = b.flags & kBlockFlying;
                // The air flags change when flying starts or stops, not with each block; a
                // repeated block would otherwise put a walking player in the air.
                if (fly != bool(m->fly_flags & kMotionFlying)) {
                    if (fly) {
                        m->fly_flags |= kMotionFlying;
                        m->flags &= ~(kMotionInAir | kMotionRising);
                    } else {
                        m->fly_flags &= ~kMotionFlying;
                        m->flags |= kMotionInAir;
                    }
                }
                if (b.flags & kBlockStumble) {
                    m->flags |= kMotionStumble;
                    m->slow = 1.0f;
                    movementMarkState(e, kMoveStateStumble);
                }
            }
            // Queued among the player's own records, so the acknowledgement keeps its place
            // between the steps simulated before and after the new block.
            if (cs.started) {
                ControlStateChange* c = cmdControlStateQueue();
                c->kind = kControlChangeServerAck;
                c->value = id;
                c->time = cs.timeNow;
                cmdQueueAppend(&cs.sendQueue, c, true);
            }
        }
    }

    if (!pktGetBits(packet, 1) || failed(packet)) return;
    PendingPlacement pl{};
    pl.id = int(pktGetBitsPack(packet, 1));
    for (float& v : pl.pos) v = pktGetF32(packet);
    for (float& v : pl.vel) v = pktGetOptionalF32(packet);
    (void)pktGetOptionalF32(packet);
    // The optional value just before is read to keep the stream in step and then dropped. A
    // missing yaw or roll counts as 0.
    const bool hasYaw = pktGetBits(packet, 1);
    const float yaw = hasYaw ? pktGetF32(packet) : 0.0f;
    const bool hasRoll = pktGetBits(packet, 1);
    const float roll = hasRoll ? pktGetF32(packet) : 0.0f;
    pl.flags = pktGetBitsPack(packet, 1);
    if (failed(packet)) return;
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(pl.pos[k]) || !std::isfinite(pl.vel[k])) return;
    if (!std::isfinite(yaw) || !std::isfinite(roll)) return;
    if (packet->id > g_move.lastPlacementPacket) {
        g_move.lastPlacementPacket = packet->id;
        // Kept until the next input frame, where serverPlacementApply moves the body. A newer
        // placement arriving earlier replaces it.
        pl.pending = true;
        g_move.placement = pl;
        if (!cs.settings.nosync) {
            cs.pyr[1] = yaw;
            cs.pyr[2] = roll;
            // The angles came from the server, so their codes are noted as current and sent. With
            // yaw code 1536 noted here, quantiseAngles finds no change and queues nothing back.
            for (int i = 0; i < 3; ++i) cs.angleCodes[i] = cs.sentAngleCodes[i] = controlAngleCode(cs.pyr[i]);
        }
    }
}

void serverPlacementApply(Entity* e) {
    PendingPlacement& pl = g_move.placement;
    if (!pl.pending) return;
    // Cleared first: with syncing off or no entity the placement is dropped, not retried.
    pl.pending = false;
    ControlState& cs = g_controlState;
    if (cs.settings.nosync || !e) return;
    // A running catch-up would replay from the old place and pull the body back there.
    g_move.catchup = CatchupState{};
    if (e->seq)
        if (EntSeqData* d = entSeqData(e->seq)) d->moveInstantly = true;
    placeEntity(e, pl.pos);
    if (e->motion) {
        copyVec3(e->motion->vel, pl.vel);
        e->motion->flags = (e->motion->flags & ~kMotionInAir) | (pl.flags & 1 ? kMotionInAir : 0);
    }
    // Setting both ends keeps the display from sliding from the old place to the new one.
    copyVec3(g_move.prevPos, pl.pos);
    copyVec3(g_move.predPos, pl.pos);
    // The body takes yaw and roll but no pitch, so it does not tilt with the camera.
    const Vec3 pyr = {0, cs.pyr[1], cs.pyr[2]};
    Mat3 m;
    createMat3PYR(m, pyr);
    for (int r = 0; r < 3; ++r) copyVec3(e->mat[r], m[r]);
    // A door exit waiting on black ends with this move.
    dooranim_OnForcedMove();
    VTR_CALL_HOOK(g_hooks, placed, e);
    VTR_CALL_HOOK(g_hooks, forcedMove);
}

// ---- Pushes

void pushApply(const FuturePush* push, MotionState* m) {
    // Replaces the velocity by the push, except that motion already faster along the push keeps
    // that speed. For push (0,0,2), velocity (1,0,3) gives (0,0,3) and (1,0,1) gives (0,0,2); the
    // sideways part is lost either way. A zero push fails the pp test, which avoids the division,
    // and stops the motion.
    m->flags &= ~(kMotionOnSurface | kMotionSurface1);
    m->flags |= kMotionInAir;
    m->jump_hold = kPushCounterTicks;
    const float vp = dotVec3(m->vel, push->velocity);
    const float pp = dotVec3(push->velocity, push->velocity);
    if (vp > 0 && pp > 0 && vp / std::sqrt(pp) >= std::sqrt(pp)) {
        scaleVec3(push->velocity, vp / pp, m->vel);
    } else {
        copyVec3(m->vel, push->velocity);
    }
}

// Returns the step the push hung on, or null if it was not attached. The push remains in the list
// of all pushes.
ControlStateChange* pushDetach(FuturePush* push) {
    ControlStateChange* c = push->step;
    if (!c) return nullptr;
    FuturePush** at = &c->pushes;
    while (*at && *at != push) at = &(*at)->nextAttached;
    if (*at) *at = push->nextAttached;
    push->step = nullptr;
    push->nextAttached = nullptr;
    return c;
}

void pushCatchup(Entity* e) {
    // Re-simulates the queued steps after a late push over several frames, beside the live
    // prediction, and takes over from it on reaching the end of the queue. Live play adds one step
    // per tick, so the replay gains ground if kCatchupRate is above 1.
    CatchupState& cu = g_move.catchup;
    if (!cu.cursor || !e || !e->motion) return;
    ControlStateChange* current = nullptr;
    // A progress of 1 lets the loop simulate the cursor's own step at once, with current still
    // null to mark it as the first.
    if (cu.progress < 0) {
        cu.progress = 1;
        cu.motion = stepData(cu.cursor)->motion;
    } else {
        current = cu.cursor;
    }
    cu.progress += kCatchupRate * std::max(TIMESTEP, 0.0f);
    // The catch-up never disturbs the live prediction until it ends.
    const MotionState live = *e->motion;
    Vec3 livePos;
    entPos(e, livePos);
    bool ended = false;
    while (cu.progress >= 1) {
        ControlStateChange* next = current ? controlStateNextStep(current->next) : cu.cursor;
        // There is progress for another step but none is queued: the replay has reached the live
        // prediction.
        if (!next) {
            ended = true;
            break;
        }
        cu.progress -= 1;
        ControlStepData* d = stepData(next);
        // The first step already holds its start position and the pushed motion. Later ones begin
        // where the previous replayed step ended, with their own inputs.
        if (current) {
            copyVec3(d->posBefore, stepData(current)->posAfter);
            takeInputs(&cu.motion, d->motion);
            d->motion = cu.motion;
        }
        // Moving the cursor also moves the pin, so records behind it can be released once they are
        // acknowledged.
        cu.cursor = next;
        next->stepFlags |= kStepNotPredicted;
        *e->motion = cu.motion;
        placeEntity(e, d->posBefore);
        replayStep(e, next, "pushCatchup");
        entPos(e, d->posAfter);
        copyVec3(d->velAfter, e->motion->vel);
        cu.motion = *e->motion;
        current = next;
    }
    *e->motion = live;
    placeEntity(e, livePos);
    if (!ended) return;
    const ControlStepData* d = stepData(cu.cursor);
    *e->motion = cu.motion;
    // The replayed velocity and flags win, but the newest inputs come from the live state.
    takeInputs(e->motion, live);
    copyVec3(g_move.prevPos, d->posBefore);
    copyVec3(g_move.predPos, d->posAfter);
    placeEntity(e, d->posAfter);
    copyVec3(e->motion->vel, d->velAfter);
    // Ends the blend in pushInterp and lets acknowledged records be released and compared again.
    cu.cursor = nullptr;
}

void pushInterp(Entity* e) {
    if (!e) return;
    Vec3 shown;
    // The unused part of a tick says how far to go from the previous to the predicted position:
    // from 10 to 12 with 0.25 left over, the body is shown at 10.5, so the display runs up to one
    // step behind.
    const float frac = std::clamp(g_move.stepAccumulator, 0.0f, 1.0f);
    for (int k = 0; k < 3; ++k) shown[k] = g_move.prevPos[k] + (g_move.predPos[k] - g_move.prevPos[k]) * frac;
    entSetPos(e, shown);
    CatchupState& cu = g_move.catchup;
    // During a catch-up the display slides from the live prediction towards the replayed position.
    // With the live one at 10, the replayed one at 20 and half the blend time gone, the offset is
    // 5 and the body is shown at 15. A catch-up that has not begun has negative progress and is
    // skipped.
    if (cu.cursor && cu.progress >= 0 && cu.progress <= 1 && cu.blendDuration > 0) {
        cu.blendElapsed = std::min(cu.blendElapsed + std::max(TIMESTEP, 0.0f), cu.blendDuration);
        const ControlStepData* d = stepData(cu.cursor);
        Vec3 target;
        for (int k = 0; k < 3; ++k) target[k] = d->posBefore[k] + cu.progress * (d->posAfter[k] - d->posBefore[k]);
        const float t = cu.blendElapsed / cu.blendDuration;
        for (int k = 0; k < 3; ++k) cu.pushOffset[k] = (target[k] - shown[k]) * t;
        Vec3 blended;
        addVec3(shown, cu.pushOffset, blended);
        motionRecordBefore(e, "pushInterp", nullptr);
        entSetPos(e, blended);
        motionRecordAfter(e, "pushInterp");
    }
    // Read back from the entity, so it reflects what entSetPos accepted.
    entPos(e, g_move.shownPos);
}

uint32_t* movementSeqStates(Entity* e) {
    if (!e || !e->seq) return nullptr;
    EntSeqData* d = entSeqData(e->seq);
    return d ? d->state : nullptr;
}

// ---- Wiring

void movementInstall() {
    // Lets the shell free the step data with its records and reset the prediction along with its
    // own state.
    cmdControlSetMovementHooks(&freeStepData, &controlStateReset);
    // The player's door walk moves the body itself: prediction waits while its record lasts.
    MovementHooks hooks;
    hooks.doorAnimating = [](Entity* e) { return e->pl && e->pl->doorAnim; };
    // The entity code's motion tick and the held keys' velocity (tests put their own here).
    hooks.motionStep = &entMotionUpdate;
    hooks.inputVelocity = [](Entity* e, Vec3 out) {
        moveInputVelocity(g_move.block, g_move.inputSpeedScale, g_move.controlsIgnored, e->motion, out,
                          &g_move.inputSpeedScale);
    };
    movementSetHooks(hooks);
    // The present table is copied, changed and set again, so entries other code installed survive.
    // Most tables below are handled the same way.
    EntMovementServices s = entSvcMovement();
    s.receiveFuturePushList = &receiveFuturePushList;
    s.forwardFuturePushes = &forwardFuturePushes;
    s.receiveServerPhysicsPositions = &receiveServerPhysicsPositions;
    s.receiveServerControlState = &receiveServerControlState;
    s.replaying = [] { return g_replaying; };
    s.receiveBadgeUpdate = &badgeReceiveUpdate;
    s.receiveBadgeMonitorUpdate = &badgeReceiveMonitorUpdate;
    s.badgeOwned = &badgeOwnedByName;
    // Only the own player's badges are kept.
    s.badgeWords = [](const Entity* e, int* count) -> const uint32_t* {
        if (!e || e != entPlayerPtr()) return nullptr;
        if (count) *count = kBadgeMax;
        return badgeState().words;
    };
    s.badgeWord = [](const Entity* e, const char* name, uint32_t* word) {
        // An id of -1 stands for a missing name, an unknown badge or an entity other than the own
        // player; the word is then left untouched.
        const int id = e && e == entPlayerPtr() && name ? badgeGetIdxFromName(name) : -1;
        if (id < 0 || id >= kBadgeMax || !word) return false;
        *word = badgeState().words[id];
        return true;
    };
    s.badgeDefCount = [] { return eaSize(&badgeDefs().defs); };
    s.badgeDefAt = [](int position, const char** name, int* index, int* category, bool* doNotCount) {
        const BadgeDefSet& set = badgeDefs();
        // The position counts through the definitions and is not the badge's index, which is
        // returned separately. An empty place reports false.
        if (position < 0 || position >= eaSize(&set.defs) || !set.defs[position]) return false;
        const BadgeDef* d = set.defs[position];
        *name = d->name;
        *index = d->index;
        *category = d->category;
        *doNotCount = d->doNotCount != 0;
        return true;
    };
    s.badgeHighestIndex = [] { return badgeDefs().maxIndex; };
    s.netUpdateHook = &floaterQueueAge;
    s.entityUpdateHook = &floaterQueueDeliver;
    s.checkVolumeTrigger = &entUpdateVolumes;
    // The badge sets load in their place in the character definitions' sequence.
    s.loadBadgeSet = [](bool supergroup, const char* defFile, const char* attributeFile,
                        const char* fallbackFolder, int limit) {
        // The folder has to be set before the load that may need it for the attribute file.
        badgeSetAttributeFallbackFolder(fallbackFolder);
        badgeLoadDefFile(supergroup, defFile, attributeFile, limit);
    };
    s.addFloater = [](Entity* e, const char* text, float seconds) {
        static constexpr uint32_t kWhite[3] = {0xffffffffu, 0xffffffffu, 0xffffffffu};
        if (e) entAddFloater(e->serverId, text, kWhite, 1.0f, seconds * 30.0f, 0, 0, nullptr);
    };
    entSvcSetMovement(s);
    WorldEntityServices world = worldSvcEntities();
    world.clearVolumes = &entClearAllVolumes;
    worldSvcSetEntities(world);
    // Ragdoll poses: the entity code reads the component through the ragdoll operations below,
    // and releases a faded ragdoll.
    EntPhysicsServices phys = entSvcPhysics();
    phys.ragdollDestroy = &ragdollDestroy;
    phys.ragdollInterval = [](const Ragdoll* r, uint32_t* start, uint32_t* end) {
        // A newest sample time of 0 means that nothing has been recorded yet, so there is no
        // interval.
        if (!r || r->historyTimes[r->historyIndex] == 0) return false;
        *start = ragdollOldestTime(r);
        *end = r->historyTimes[r->historyIndex];
        return true;
    };
    // The skeleton follows the ragdoll while its oldest sample is before interpolation time A:
    // both times are given in seconds from A, so the comparison stays exact.
    phys.ragdollTime = [](const Ragdoll* r) {
        // 3000 clock units make a second: a sample 1500 units before A gives -0.5. The signed
        // difference also holds across the clock's wrap.
        return float(double(int32_t(ragdollOldestTime(r) - entReceiveState()->interpTime)) / 3000.0);
    };
    // Constant 0, because ragdollTime already counts from A.
    phys.clock = [] { return 0.0f; };
    // The root's rotation is the body's orientation in the world.
    phys.ragdollBaseQuat = [](const Ragdoll* r, Quat out) { copyVec4(out, r->rotation); };
    // Poses stand still while the developers' switch pauses the server's game logic.
    phys.paused = [] { return g_serverTimeValues.pause != 0; };
    phys.ragdollStepTo = [](Ragdoll* r, float) { ragdollInterpolate(r, entReceiveState()->interpTime); };
    phys.ragdollPose = &ragdollPoseSkeleton;
    phys.ragdollBlend = &ragdollBlend;
    entSvcSetPhysics(phys);
    // Facing and following: the server's commands and the player's camera and follow commands.
    GameCmdServices game{};
    game.faceEntity = [](int id) { playerFaceEntity(id ? entFromId(id) : nullptr); };
    game.faceLocation = [](const float pos[3]) { playerFaceLocation(pos); };
    commSetGameCmdServices(game);
    PlayerCmdServices player{};
    player.camYawOffset = [] { return g_controlState.cameraYawOffset; };
    player.camClearYawOffset = [] { g_controlState.cameraYawOffset = 0; };
    player.playerAddYaw = [](float radians) { g_controlState.pyr[1] = addAngle(g_controlState.pyr[1], radians); };
    player.followedEntity = [] {
        const Entity* t = playerIsFollowingAnything() ? erGetEnt(followState().target) : nullptr;
        return t ? t->serverId : 0;
    };
    player.playerSetFollow = [](int id) {
        Entity* t = id ? entFromId(id) : nullptr;
        // Id 0 or an unknown entity ends the following; a known one that cannot be followed leaves
        // it as it was.
        if (!t) playerStopFollow();
        else if (playerCanFollowTarget(t)) playerSetFollow(nullptr, t, 0, true, 0);
    };
    player.playerStickyUpdate = &playerStickyUpdate;
    commSetPlayerCmdServices(player);
    commSetGameCmdHandler(SERVER_START_FORCED_MOVEMENT, [](Packet* packet, int) { playerFollowToPoint(packet); });
    PlayerStateHooks state;
    state.windowSetMode = [](int window, int mode) {
        VTR_CALL_HOOK(commGameCmdServices(), windowSetMode, window, mode);
    };
    state.controlledDead = [] {
        Entity* e = playerPtr();
        return e && VTR_CALL_HOOK(entParts(), isDead, e);
    };
    playerStateSetHooks(state);

    // The floaters the server's commands show, and the client state it sets.
    game = GameCmdServices{};
    game.floatNumber = [](const FloatNumber* n) {
        Entity* target = entFromId(n->target);
        if (!target) return;
        entFloatNumber(target, entFromId(n->source), -n->amount, n->text, n->hasPosition ? n->position : nullptr,
                       n->flag != 0);
    };
    game.addFloater = [](const FloaterDesc* f) {
        const uint32_t colours[3] = {uint32_t(f->colours[0]), uint32_t(f->colours[1]), uint32_t(f->colours[2])};
        entAddFloater(f->entity, f->text, colours, f->scale * f->size, f->duration, 0, 0, nullptr);
    };
    // The command handler has announced the change already.
    game.clientStateChanged = [](int state, int flag) { playerStateReceive(state, flag); };
    commSetGameCmdServices(game);
    player = PlayerCmdServices{};
    player.playerDefeated = [] { return VTR_CALL_HOOK(playerStateHooks(), controlledDead); };
    commSetPlayerCmdServices(player);
    // The developers' position entry moves the controlled entity at once.
    DevCmdServices dev = devCmdServices();
    dev.moveControlled = [](const float position[3]) {
        if (Entity* e = playerPtr()) placeEntity(e, position);
    };
    devCmdSetServices(dev);
    // The entity update's ragdoll component (and its demo lines) build and drive the ragdoll.
    EntLookAnimServices look = entLookAnim();
    look.ragdollCreate = &ragdollCreateForEnt;
    look.ragdollRecord = [](Entity* e, uint32_t time) {
        if (!e->ragdoll) return;
        int32_t pose[3 * kRagdollMaxCodedBones];
        // The pose goes through the same coded form that ragdollApply receives, so samples from
        // both ways have the same precision.
        const int count = ragdollPackBoneRotations(e->ragdoll, pose, int(std::size(pose)));
        ragdollUnpackBoneRotations(e->ragdoll, pose, count, time ? time : 1);  // 0 marks an empty sample
    };
    look.ragdollApply = [](Entity* e, const int32_t* codes, int n, uint32_t time) {
        if (!e->ragdoll) return;
        // Three codes per bone: 5 bones make 15 values. The clamp keeps the copy within the coded
        // bone limit.
        const int count = 3 * std::clamp(n, 0, kRagdollMaxCodedBones);
        std::memcpy(e->ragdoll->lastCodes, codes, sizeof(int32_t) * size_t(count));
        e->ragdoll->lastCodeCount = count;
        ragdollUnpackBoneRotations(e->ragdoll, codes, count, time ? time : 1);
    };
    look.ragdollEnd = [](Entity* e) { ragdollRelaxHands(e->seq); };
    entLookSetAnim(look);
    // The supergroup badge words count the supergroup's badge definitions.
    EntLookRuleServices rules = entLookRules();
    rules.badgeCount = [] { return eaSize(&badgeSgDefs().defs); };
    // Reports whether the badge counts, the inverse of the definition's doNotCount.
    rules.badgeAt = [](int i, int* index, bool* counts, const char** name) {
        const BadgeDefSet& set = badgeSgDefs();
        if (i < 0 || i >= eaSize(&set.defs) || !set.defs[i]) return false;
        *index = set.defs[i]->index;
        *counts = !set.defs[i]->doNotCount;
        *name = set.defs[i]->name;
        return true;
    };
    rules.badgeMaxIndex = [] { return badgeSgDefs().maxIndex; };
    entLookSetRules(rules);
    // The badge texts of a villain.
    BadgeHooks badges = badgeHooks();
    badges.isVillain = [](const Entity* e) { return e && e->pl && e->pl->playerType == 1; };
    badgeSetHooks(badges);
    // The volumes are the world's.
    VolumeHooks volumes = volumeHooks();
    volumes.findVolumes = &groupFindVolumes;
    volumes.findInside = &groupFindInside;
    volumes.surfaceHit = &volumeWorldSurfaceHit;
    volumeSetHooks(volumes);

    MapLinkServices map{};
    map.noteSent = &motionRecordNoteSent;
    map.serverPositionId = [] { return g_move.placement.id; };
    map.serverPositionPending = [] { return g_move.placement.pending; };
    // Clears the id alone; a placement still waiting is applied as before.
    map.clearServerPositionId = [] { g_move.placement.id = 0; };
    commSetMapServices(map);
}

// Goes further than controlStateReset: hooks, following and motion records are cleared too, so a
// test must install the hooks it needs afterwards. The step pool is kept for reuse.
void movementResetForTests() {
    g_move = MovementState{};
    moveKeysReset();
    playerViewReset();
    playerSetViewHooks(ViewHooks{});
    followResetForTests();
    g_hooks = MovementHooks{};
    g_replaying = false;
    motionRecordClear();
}
