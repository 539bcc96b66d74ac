// Movement's state bits on the entity's sequencer (set here, never cleared).
#include "movement/movestates.h"

#include "app/cmdcontrol.h"
#include "app/mainloop.h"
#include "entity/entity.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "entity/motion.h"
#include "movement/control.h"
#include "movement/moveinput.h"
#include "movement/view.h"
#include "world/group.h"

namespace {

// States by name through the sequencer's table: the built-in ones keep their fixed numbers, and
// a name the tables lack (or none installed) sets nothing.
void mark(uint32_t* st, const char* name) {
    if (const auto number = entSvcAnimation().stateBitFromName) entSeqStateSet(st, number(name));
}

}  // namespace

void movementMarkLiquid(Entity* e, uint32_t volumeFlags, bool deep) {
    uint32_t* st = movementSeqStates(e);
    if (!st) return;
    // The tests are independent, so a volume with several liquid flags sets several bits.
    if (volumeFlags & kGroupStateWaterVolume) mark(st, "INWATER");
    if (volumeFlags & kGroupStateSewerWaterVolume) mark(st, "INSEWERWATER");
    if (volumeFlags & kGroupStateRedWaterVolume) mark(st, "INREDWATER");
    if (volumeFlags & kGroupStateLavaVolume) mark(st, "INLAVA");
    if (deep) {
        mark(st, "SWIM");
        mark(st, "INDEEP");
    }
}

void movementMarkState(Entity* e, MoveState state) {
    uint32_t* st = movementSeqStates(e);
    if (!st) return;
    // Indexed by MoveState without a range check, so the names must follow the order of its
    // enumerators.
    static constexpr const char* kNames[] = {"HIT", "KNOCKBACK", "STUMBLE"};
    mark(st, kNames[state]);
}

void movementSetStateBits(Entity* e) {
    uint32_t* st = movementSeqStates(e);
    if (!st) return;
    const MovementState& mv = movementState();
    const ControlState& cs = g_controlState;
    const uint32_t f = mv.block.flags;
    static constexpr struct {
        uint32_t flag;
        const char* state;
    } kFlagStates[] = {
        {kBlockFlying, "FLY"},           {kBlockSlowed, "STUN"},
        {kBlockIceSlide, "ICESLIDE"},    {kBlockNinjaRun, "NINJARUN"},
        {kBlockPlayerWalk, "PLAYERWALK"}, {kBlockBeastRun, "BEASTRUN"},
        {kBlockSteamJump, "STEAMJUMP"},  {kBlockHoverboard, "HOVERBOARD"},
        {kBlockMagicCarpet, "MAGICCARPET"}, {kBlockMagicCarpet, "PARKOURRUN"},
        {kBlockJetpack, "PRESTIGEJUMPJETPACK"},
    };
    // Flags are not exclusive: each one set marks its state, and the magic carpet flag marks both
    // MAGICCARPET and PARKOURRUN.
    for (const auto& fs : kFlagStates)
        if (f & fs.flag) mark(st, fs.state);
    // Motion flags: bit 2 jumping, bits 6-8 sliding, bit 9 bouncing, bit 0 airborne.
    if (const MotionState* m = e->motion) {
        if (m->flags & kMotionRising) mark(st, "JUMP");
        if (m->flags & kMotionCounterMask) mark(st, "SLIDING");
        if (m->flags & kMotionCollided) mark(st, "BOUNCING");
        if (m->flags & kMotionInAir) {
            mark(st, "AIR");
            // BIGFALL needs a fast descent and a long drop while not sliding: with a jump start at
            // 20, a height of 16 and a vertical speed of -0.8, the drop of 4 passes 3.5.
            if (!(m->flags & kMotionCounterMask) && m->vel[1] < -0.6f && m->jump_start_y - e->mat[3][1] > 3.5f)
                mark(st, "BIGFALL");
        } else if (mv.controlCountdown > 0) {
            mark(st, "HEADPAIN");
        }
    }
    // The states from here on show the player's own input, so they are skipped while controls are
    // ignored, unless nocoll or g_alwaysMobile lets the input through. The block and motion states
    // above stay set.
    if (!cs.settings.nocoll && !g_alwaysMobile &&
        ((f & kBlockControlsIgnored) || mv.controlCountdown > 0 || mv.controlsIgnored))
        return;
    // While the no-strafe body is turned around, what the input calls forward is backward.
    const float side = mv.lastInputVel[0], fwd = mv.lastInputVel[2];
    const bool turned = playerView().turnTimer > 1;
    if (side != 0) {
        if (cs.settings.nostrafe || playerTypeNoStrafe(e)) {
            // Without strafing, a sideways move shows as a forward or backward one. With a
            // backward part nothing is marked here, as the last line of the function picks the
            // state from fwd.
            if (fwd >= 0) mark(st, turned ? "BACKWARD" : "FORWARD");
        } else {
            mark(st, side > 0 ? "STEPRIGHT" : "STEPLEFT");
        }
    }
    const MoveKeys& keys = moveKeys();
    // Compares hold times, not velocity, so up and down held equally long mark nothing.
    if ((f & kBlockFlying) && keys.holds[kControlKeyUp] > keys.holds[kControlKeyDown]) mark(st, "JUMP");
    // Turning flips the result: fwd 1 marks BACKWARD while turned, and fwd -1 marks FORWARD.
    if (fwd != 0) mark(st, (fwd > 0) != turned ? "FORWARD" : "BACKWARD");
}
