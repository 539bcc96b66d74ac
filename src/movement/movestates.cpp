// Movement's state bits on the entity's sequencer (set here, never cleared).
#include "movement/movestates.h"

#include "anim/seqstate.h"
#include "app/cmdcontrol.h"
#include "app/mainloop.h"
#include "entity/entity.h"
#include "entity/motion.h"
#include "movement/control.h"
#include "world/group.h"

void movementMarkLiquid(Entity* e, uint32_t volumeFlags, bool deep) {
    uint32_t* st = movementSeqStates(e);
    if (!st) return;
    if (volumeFlags & kGroupStateWaterVolume) seqSetState(st, kStateInWater);
    if (volumeFlags & kGroupStateSewerWaterVolume) seqSetState(st, kStateInSewerWater);
    if (volumeFlags & kGroupStateRedWaterVolume) seqSetState(st, kStateInRedWater);
    if (volumeFlags & kGroupStateLavaVolume) seqSetState(st, kStateInLava);
    if (deep) {
        seqSetState(st, kStateSwim);
        seqSetState(st, kStateInDeep);
    }
}

void movementMarkState(Entity* e, MoveState state) {
    uint32_t* st = movementSeqStates(e);
    if (!st) return;
    static constexpr int kNumbers[] = {kStateHit, kStateKnockback, kStateStumble};
    seqSetState(st, kNumbers[state]);
}

void movementSetStateBits(Entity* e) {
    uint32_t* st = movementSeqStates(e);
    if (!st) return;
    const MovementState& mv = movementState();
    const ControlState& cs = g_controlState;
    const uint32_t f = mv.block.flags;
    static constexpr struct {
        uint32_t flag;
        int state;
    } kFlagStates[] = {
        {kBlockFlying, kStateFly},           {kBlockSlowed, kStateStun},
        {kBlockIceSlide, kStateIceSlide},    {kBlockNinjaRun, kStateNinjaRun},
        {kBlockPlayerWalk, kStatePlayerWalk}, {kBlockBeastRun, kStateBeastRun},
        {kBlockSteamJump, kStateSteamJump},  {kBlockHoverboard, kStateHoverboard},
        {kBlockMagicCarpet, kStateMagicCarpet}, {kBlockMagicCarpet, kStateParkourRun},
    };
    for (const auto& fs : kFlagStates)
        if (f & fs.flag) seqSetState(st, fs.state);
    if (f & kBlockJetpack) {
        const int n = seqGetStateNumberFromName("PRESTIGEJUMPJETPACK");
        if (n >= 0) seqSetState(st, n);
    }
    // Motion flags: bit 2 jumping, bits 6-8 sliding, bit 9 bouncing, bit 0 airborne.
    if (const MotionState* m = e->motion) {
        if (m->flags & kMotionRising) seqSetState(st, kStateJump);
        if (m->flags & kMotionCounterMask) seqSetState(st, kStateSliding);
        if (m->flags & kMotionCollided) seqSetState(st, kStateBouncing);
        if (m->flags & kMotionInAir) {
            seqSetState(st, kStateAir);
            if (!(m->flags & kMotionCounterMask) && m->vel[1] < -0.6f && m->jump_start_y - e->mat[3][1] > 3.5f)
                seqSetState(st, kStateBigFall);
        } else if (mv.controlCountdown > 0) {
            seqSetState(st, kStateHeadPain);
        }
    }
    if (!cs.settings.nocoll && !g_alwaysMobile &&
        ((f & kBlockControlsIgnored) || mv.controlCountdown > 0 || mv.controlsIgnored))
        return;
    const float side = mv.lastInputVel[0], fwd = mv.lastInputVel[2];
    if (side != 0) {
        if (cs.settings.nostrafe) {
            if (fwd >= 0) seqSetState(st, kStateForward);
        } else {
            seqSetState(st, side > 0 ? kStateStepRight : kStateStepLeft);
        }
    }
    const uint8_t up = 1u << kControlKeyUp, down = 1u << kControlKeyDown;
    if ((f & kBlockFlying) && (cs.heldKeys & up) && !(cs.heldKeys & down)) seqSetState(st, kStateJump);
    if (fwd > 0) seqSetState(st, kStateForward);
    else if (fwd < 0) seqSetState(st, kStateBackward);
}
