// One physics tick of an entity: jumps, sub-steps, integration and collision.
#include "entity/entmotion.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/nocase.h"
#include "entity/entclient.h"
#include "entity/entcoll.h"
#include "entity/entity.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "entity/motion.h"

namespace {

// Advances an entity by one tick of movement and keeps its collision group in step with its
// animation. entMotionUpdate handles the cases that need no simulation, lets jump settle the
// vertical input, splits the tick with entSubSteps and runs entWorldMoveMe for each part to blend
// input into velocity, move and collide. These steps share the entity's MotionState, whose flags,
// velocity and last position carry over between ticks. A full tick clears the input velocity, so
// it has to be set again before the next. The collision functions at the end work apart from the
// tick.
constexpr const char* kSentinelType = "Zezoroz_Summoned_Sentinel";
constexpr size_t kSentinelCompare = 23;
constexpr float kSlowFast = 0.04f, kSlowSlow = 0.001f, kSlowFastBelow = 0.9f;
constexpr float kSlopeNormal = 0.7f;
constexpr float kSlideTraction = 0.3f;
constexpr float kSlideSpeed = 0.1f;
constexpr float kJumpRequest = 0.001f;
constexpr float kJumpFloorNormal = 0.3f;
constexpr float kJumpReleaseLoss = 0.5f, kJumpReleaseCap = 1.5f;
constexpr float kApexSpeed = 0.3f;
constexpr float kLandingSpeed = -1.0f, kLandingHeight = 10.0f;
constexpr float kShakeSpeed = -2.0f;
constexpr float kRestingNormal = 0.5f;
constexpr float kJumpHoldTraction = 0.1f, kJumpHoldFriction = 0.3f;

EntMotionStats g_stats;

bool inAir(const MotionState* m) { return m->flags & kMotionInAir; }
bool flying(const MotionState* m) { return m->fly_flags & kMotionFlying; }

// Does nothing during a replay or for an entity without sequencer data.
void setState(Entity* e, int state, bool on) {
    if (VTR_CALL_HOOK(entSvcMovement(), replaying)) return;
    EntSeqData* d = entSeqData(e->seq);
    if (!d) return;
    if (on) entSeqStateSet(d->state, state);
    else entSeqStateClear(d->state, state);
}

// Zero counts as unset and gives 1, as does a scale that is negative, not finite or above the
// maximum.
float stepOf(const Entity* e) {
    const float s = e->stepScale;
    if (s == 0) return 1;
    return std::isfinite(s) && s > 0 && s <= kEntStepScaleMax ? s : 1;
}

// Starts, holds or ends a jump from the vertical input. It must run before the sub-steps, because
// entWorldMoveMe copies input_vel[1] into the velocity while the rising flag is set.
void jump(Entity* e, float s) {
    MotionState* m = e->motion;
    if (e->moveFlags & kEntMoveNoJump) return;
    const bool jetPack = e->moveFlags & kEntMoveJetPack;
    if (m->jump_cooldown > 0) --m->jump_cooldown;
    bool request = m->input_vel[1] > kJumpRequest;
    // A new jump needs a ground normal with y above 0.3; a jump already under way or a jet pack
    // does not.
    if (request && ((m->fly_flags & kMotionCannotJump) ||
                    (!(m->flags & kMotionJumping) && !(m->ground_normal[1] > kJumpFloorNormal) && !jetPack))) {
        m->input_vel[1] = 0;
        request = false;
    }
    // Letting go early cuts the climb: half the upward speed is lost, but at most 0.75. A speed of
    // 1 becomes 0.5, a speed of 2 becomes 1.25.
    if (m->vel[1] > 0 && !request && !jetPack && (m->flags & kMotionJumping)) {
        m->flags &= ~(kMotionJumping | kMotionSurface1);
        m->vel[1] -= kJumpReleaseLoss * std::min(kJumpReleaseCap, m->vel[1]);
    }
    bool started = false;
    if (request && !inAir(m) && !flying(m) && m->jump_cooldown == 0 && !jetPack && !(m->flags & kMotionJumpStart)) {
        m->flags |= kMotionRising | kMotionJumping | kMotionJumpStart | kMotionJumpStarted;
        m->jump_start_y = e->mat[3][1];
        m->jump_cooldown = kEntJumpCooldown;
        started = true;
    } else if (request && !(m->flags & kMotionJumping) && !jetPack) {
        m->input_vel[1] = 0;
        request = false;
    }
    // The tick that starts the jump is left out: the entity is not in the air yet, so the last
    // condition below would end the rise at once.
    if (!jetPack && !started && (m->flags & kMotionRising)) {
        const bool high = e->mat[3][1] - m->jump_start_y >= m->max_jump_height;
        if (m->wall != 0 || high || !request || !inAir(m)) m->flags &= ~kMotionRising;
    }
    if (jetPack) {
        if (request) {
            m->flags |= kMotionRising;
            m->highest_y = e->mat[3][1];
        } else {
            m->flags &= ~kMotionRising;
        }
        const auto lookup = entSvcAnimation().stateBitFromName;
        if (lookup) setState(e, lookup("PRESTIGEJUMPJETPACK"), (m->flags & kMotionRising) != 0);
    } else if (request && inAir(m) && !(m->flags & kMotionRising)) {
        float params[kSurfParams];
        entSurfaceParams(e, params);
        if (params[kSurfGravity] != 0) m->input_vel[1] = 0;
    }
    (void)s;
}

// The blend of a velocity with an input and the maximum-speed limit; vertical left alone
// unless all three axes take part.
void blendInput(Vec3 vel, const Vec3 input, float f, float t, float maxSpeed, bool allAxes) {
    const int axes[3] = {0, allAxes ? 1 : 2, 2};
    const int count = allAxes ? 3 : 2;
    Vec3 v = {vel[0], allAxes ? vel[1] : 0, vel[2]};
    Vec3 in = {input[0], allAxes ? input[1] : 0, input[2]};
    const float inLen = lengthVec3(in);
    if (inLen == 0) {
        for (int i = 0; i < count; ++i) vel[axes[i]] *= 1 - f;
        return;
    }
    Vec3 add;
    scaleVec3(in, t, add);
    // Input against the motion brakes: on top of friction, half the traction is taken off the old
    // velocity before the input is added. With t 0.4 and f 0.1, 0.7 of it is kept.
    if (dotVec3(v, in) < 0) {
        const float keep = 1 - std::min(1.0f, 0.5f * t + f);
        for (int i = 0; i < count; ++i) vel[axes[i]] = vel[axes[i]] * keep + add[axes[i]];
        return;
    }
    Vec3 dir;
    scaleVec3(in, 1 / inLen, dir);
    const float alongSpeed = dotVec3(v, dir);
    Vec3 across;
    scaleAddVec3(v, -alongSpeed, dir, across);
    scaleVec3(across, 1 - f, across);
    float along = alongSpeed + dotVec3(add, dir);
    // An entity already over the maximum is not cut down to it at once; only the excess decays by
    // friction. At speed 2 with maximum 1 and f 0.25 the limit is 1.75.
    const float limit = alongSpeed > maxSpeed ? alongSpeed - f * (alongSpeed - maxSpeed) : maxSpeed;
    along = std::min(along, limit);
    for (int i = 0; i < count; ++i) vel[axes[i]] = across[axes[i]] + dir[axes[i]] * along;
}

}  // namespace

EntMotionStats& entMotionStats() { return g_stats; }

// Picks the air or ground base values and scales them, a scale of 0 meaning unscaled. Surface
// flags then overwrite the scaled values, and the slope loss comes last so that it also applies to
// slippery ground. The caller's array must hold kSurfParams values.
void entSurfaceParams(Entity* e, float out[5]) {
    const MotionState* m = e->motion;
    const bool air = inAir(m) || flying(m);
    const float* base = air ? kEntAirSurface : kEntGroundSurface;
    const float* scale = air ? m->air_scale : m->ground_scale;
    for (int i = 0; i < kSurfParams; ++i) {
        float k = scale[i] != 0 ? scale[i] : 1.0f;
        if (i == kSurfGravity && ((m->flags & kMotionRising) || flying(m))) k = 0;
        else if (i == kSurfFriction && air) k = 1;
        out[i] = base[i] * k;
    }
    if (m->surf_flags & kSurfSlippery) {
        out[kSurfTraction] = 0.2f;
        out[kSurfFriction] = 0.01f;
    }
    if (m->surf_flags & kSurfBouncy) out[kSurfBounce] = 0.5f;
    if (m->surf_flags & kSurfVerySlippery) {
        out[kSurfTraction] = 0.05f;
        out[kSurfFriction] = 0;
    }
    if (!(m->fly_flags & kMotionKeepTraction) && !inAir(m) && m->ground_normal[1] <= kSlopeNormal) {
        // Grip fades out between normal heights 0.7 and 0.4: at 0.7 b is 0, at 0.55 it is 0.5, and
        // from 0.4 down it is 1, leaving traction and friction at 0.001.
        const float b = std::min(1.0f, (1 - m->ground_normal[1] - 0.3f) * 10.0f / 3.0f);
        out[kSurfTraction] = (1 - b) * out[kSurfTraction] + 0.001f * b;
        out[kSurfFriction] = (1 - b) * out[kSurfFriction] + 0.001f * b;
    }
}

// Chooses the number of parts so that one part covers roughly one unit of distance at the given
// speed, and stores the length of a part in *each.
int entSubSteps(float s, float speed, float* each) {
    if (!std::isfinite(s) || s < 0 || s > kEntStepScaleMax) s = 1;
    const float reach = s * speed;
    if (reach < 1 && s < 5) {
        *each = s;
        return 1;
    }
    // A reach of 2.5 gives floor(3.49), so 3 parts. A step of 5 or more takes the maximum count
    // whatever the speed.
    const int n = s >= 5 ? kEntMaxSubSteps : std::min(kEntMaxSubSteps, int(std::floor(reach + 0.99f)));
    *each = s / float(n);
    return n;
}

// Runs one sub-step of length s: works out grip and gravity, updates the velocity, moves from
// last_pos and resolves collisions. It may be called several times per tick, so what it leaves in
// the flags and velocity feeds the next call.
void entWorldMoveMe(Entity* e, float s) {
    MotionState* m = e->motion;
    float p[kSurfParams];
    entSurfaceParams(e, p);
    if (m->jump_hold > 0) {
        p[kSurfTraction] = std::min(p[kSurfTraction], kJumpHoldTraction);
        p[kSurfFriction] = std::min(p[kSurfFriction], kJumpHoldFriction);
    }
    if (m->slow != 0) {
        p[kSurfTraction] *= std::clamp(1 - m->slow, 0.0f, 1.0f);
        // Rising and flying entities have no gravity of their own, so being slowed gives them a
        // little.
        if (p[kSurfGravity] == 0) p[kSurfGravity] = m->slow * 0.02f;
    }
    // Clearing the flag makes this braking happen once; in the air the flag waits until the entity
    // is down.
    if ((m->flags & kMotionSurface3) && !inAir(m)) {
        scaleVec3(m->vel, m->slow * 0.2f, m->vel);
        m->flags &= ~kMotionSurface3;
    }
    // Raising to the power s makes the loss independent of how the tick is split. With friction
    // 0.36, two half steps lose 0.2 each and keep 0.8 x 0.8 = 0.64, the same as one whole step.
    const float f = 1 - std::pow(1 - p[kSurfFriction], s);
    const float t = 1 - std::pow(1 - p[kSurfTraction], s);
    float maxSpeed = p[kSurfMaxSpeed] * (m->speed_scale != 0 ? m->speed_scale : 1.0f);
    // Gravity pulls one and a half times as hard once the entity is no longer moving up.
    const float gstep = -p[kSurfGravity] * s * (m->vel[1] <= 0 ? 1.5f : 1.0f);
    const bool fly = flying(m);
    const float ix = m->input_vel[0], iz = m->input_vel[2];
    const float inLen = std::sqrt(ix * ix + iz * iz);

    if (!(m->flags & kMotionOnSurface)) {
        blendInput(m->vel, m->input_vel, f, t, maxSpeed, fly);
        if (!fly) m->vel[1] += gstep;
    } else {
        Vec3 n;
        copyVec3(n, m->surf_normal);
        if (n[1] < m->ground_normal[1] && !(m->flags & kMotionRising)) copyVec3(n, m->ground_normal);
        if (lengthVec3Squared(n) == 0) setVec3(n, 0, 1, 0);
        Vec3 slide;
        scaleAddVec3(m->vel, -dotVec3(m->vel, n), n, slide);
        slide[1] += gstep;
        if (fly || n[1] <= 0) {
            blendInput(m->vel, m->input_vel, f, t, maxSpeed, fly);
        } else {
            // Tilts the horizontal input into the surface plane, at right angles to n. With n
            // (-0.6, 0.8, 0) and input (1, 0) it becomes (0.8, 0.6, 0), which points uphill.
            Vec3 in = {n[1] * ix, -(ix * n[0] + iz * n[2]), n[1] * iz};
            const float len = lengthVec3(in);
            if (len > 0) {
                if (in[1] < 0) scaleVec3(in, inLen / len, in);
                if (lengthVec3Squared(m->vel) > 0 && lengthVec3(slide) > 0) {
                    const float cosTheta = dotVec3(in, slide) / (lengthVec3(in) * lengthVec3(slide));
                    // Raises the limit downhill and lowers it uphill. With n[1] 0.8, input fully
                    // along the slide divides by 0.8 for 1.25 times the speed, fully against it by
                    // 1.2. The floor of 0.1 keeps the gain within ten times.
                    maxSpeed /= std::max(0.1f, 1 - (1 - n[1]) * cosTheta);
                }
                // A velocity against the input bounces off by the bounce parameter.
                const float forward = dotVec3(m->vel, in) / lengthVec3(in);
                // With forward -2 and bounce 0.5 this adds 3 along the input and leaves 1; with
                // bounce 0 it just removes the opposing part.
                if (forward < 0) scaleAddVec3(m->vel, -forward * (1 + p[kSurfBounce]) / lengthVec3(in), in, m->vel);
            }
            blendInput(m->vel, in, f, t, maxSpeed, true);
        }
        scaleAddVec3(m->vel, std::min(1.0f, 4 * (1 - t)) * 0.5f, slide, m->vel);
    }
    // Comes after the blending and gravity so that a rising entity climbs at exactly the input
    // speed.
    if (m->flags & kMotionRising) m->vel[1] = m->input_vel[1];

    Vec3 before, next;
    copyVec3(before, m->last_pos);
    scaleAddVec3(m->last_pos, s, m->vel, next);
    // A position that is not finite is dropped, so the entity stays where it was.
    if (std::isfinite(next[0]) && std::isfinite(next[1]) && std::isfinite(next[2])) entSetPos(e, next);
    checkEntColl(e, true);
    const bool wasOnSurface = m->flags & kMotionOnSurface;
    entWorldCollide(e, s, p[kSurfGravity]);
    const bool moved = distance3Squared(e->mat[3], before) > 1e-10f;
    if (!fly && m->vel[1] < 0 && !moved && wasOnSurface && m->ground_normal[1] < kRestingNormal) {
        // Wedged on a steep slope with nowhere to go: it stands.
        setVec3(m->ground_normal, 0, 1, 0);
        m->flags = (m->flags & ~kMotionInAir) | kMotionOnSurface;
        m->vel[1] = 0;
    }
    copyVec3(m->last_pos, e->mat[3]);
}

// Runs the whole tick. A null entity or one without motion state is ignored, and entities at rest,
// without collision or without physics leave early.
void entMotionUpdate(Entity* e) {
    MotionState* m = e ? e->motion : nullptr;
    if (!m) return;
    ++m->step_count;
    bool moving = false;
    if (m->step_count == 1) {
        const EntSeqData* d = entSeqData(e->seq);
        moving = d && d->type && d->type->name && nocase::compareN(d->type->name, kSentinelType, kSentinelCompare) == 0;
    }
    if (m->jump_hold > 0) --m->jump_hold;
    // Decays per tick, not per step scale: from 1 it takes about 100 ticks to get below 0.9, then
    // about 23 more to reach 0.
    m->slow = std::max(0.0f, m->slow - (m->slow < kSlowFastBelow ? kSlowFast : kSlowSlow));
    if (m->flags & kMotionSurface2) m->flags = (m->flags & ~(kMotionRising | kMotionSurface2)) | kMotionSurface3;
    const float s = stepOf(e);
    const bool atRest = !inAir(m) && lengthVec3Squared(m->vel) == 0 && lengthVec3Squared(m->input_vel) == 0;
    // The exact comparison with zero works because the end of the tick snaps tiny velocities to 0.
    // A resting player goes on only if checkEntColl returns true.
    if (atRest && (e->moveFlags & kEntMovePhysics) && !moving) {
        if (!(entKind(e) == kEntKindPlayer && checkEntColl(e, true))) return;
    }
    if (e->moveFlags & kEntMoveNoCollision) {
        m->flags |= kMotionInAir;
        zeroVec3(m->vel);
        m->nocoll_time += s;
        // Movement speeds up the longer input is held: at a nocoll_time of 6 it is doubled, at 30
        // it is six times, and it stops growing at 50 times.
        const float boost = std::min(50.0f, (m->nocoll_time + 6) / 6) * s;
        Vec3 next;
        scaleAddVec3(e->mat[3], boost, m->input_vel, next);
        entSetPos(e, next);
        copyVec3(m->last_pos, e->mat[3]);
        if (lengthVec3Squared(m->input_vel) == 0) m->nocoll_time = 0;
        return;
    }
    if (!(e->moveFlags & kEntMovePhysics)) {
        m->flags &= ~kMotionInAir;
        return;
    }

    float params[kSurfParams];
    entSurfaceParams(e, params);
    // Sampled before jump and the sub-steps, which can change the flags and ground normal it
    // depends on.
    const bool sliding = params[kSurfTraction] < kSlideTraction && !inAir(m) && !flying(m);
    m->flags &= ~kMotionCollided;
    m->fly_flags &= ~kMotionOneStep;
    const float vyBefore = m->vel[1];
    const bool wasInAir = inAir(m);
    jump(e, s);

    float each = s;
    const int n = entSubSteps(s, lengthVec3(m->vel), &each);
    g_stats.subSteps = n;
    g_stats.lastSubStep = each;
    for (int i = 0; i < n; ++i) {
        zeroVec3(m->impulse);
        entWorldMoveMe(e, each);
        // An oversized impulse is discarded whole rather than shortened.
        if (lengthVec3Squared(m->impulse) > kEntImpulseMaxSq) zeroVec3(m->impulse);
        if (lengthVec3Squared(m->impulse) > 0) {
            addVec3(m->vel, m->impulse, m->vel);
            m->flags = (m->flags | kMotionInAir) & ~kMotionOnSurface;
        }
        // Written as a negated comparison so that a NaN velocity, for which the comparison is
        // false, is zeroed as well.
        if (!(lengthVec3Squared(m->vel) <= kEntVelocityMaxSq)) zeroVec3(m->vel);
    }
    const bool jetPack = e->moveFlags & kEntMoveJetPack;
    if (inAir(m) && e->seq) {
        setState(e, kSeqStateAir, true);
        if (m->vel[1] > 0 && m->vel[1] < kApexSpeed) setState(e, kSeqStateApex, true);
        if (m->vel[1] < 0) {
            if (!jetPack) m->flags &= ~kMotionRising;
            setState(e, kSeqStateJump, false);
            if (m->vel[1] < kLandingSpeed && entHeightAboveFloor(e->mat[3]) < kLandingHeight)
                setState(e, kSeqStateLanding, true);
        }
    }
    // Once started, the counter goes up each tick until the mask wraps it to 0, where it stops.
    // Sliding sets it back to one below.
    if (m->flags & kMotionCounterMask)
        m->flags = (m->flags & ~kMotionCounterMask) | (((m->flags & kMotionCounterMask) + kMotionCounterOne) & kMotionCounterMask);
    if (sliding && lengthVec3(m->vel) > kSlideSpeed) {
        m->flags = (m->flags & ~kMotionCounterMask) | kMotionCounterOne;
        setState(e, kSeqStateSliding, true);
    }
    if (wasInAir && !inAir(m)) {
        if (vyBefore < kShakeSpeed && VTR_HOOK_INSTALLED(entSvcGraphics(), cameraShake)) {
            // Landing at -3 gives 0.2; at -4 or faster the amount stays at 0.4.
            const float amount = std::min(2.0f, -vyBefore - 2) * 0.2f;
            entSvcGraphics().cameraShake(amount, amount * 0.05f);
        }
        m->highest_y = e->mat[3][1];
    }
    for (float& v : m->vel)
        if (std::fabs(v) < kEntVelocityEpsilon) v = 0;
    copyVec3(m->last_pos, e->mat[3]);
    zeroVec3(m->input_vel);
}

// Creates the group when first needed, then only enables or disables it. While the world's
// collision is reloading nothing is touched.
void entMotionUpdateCollGrid(Entity* e) {
    const EntWorldServices& w = entSvcWorld();
    if (VTR_CALL_HOOK(w, collisionReloading)) return;
    EntSeqData* d = entSeqData(e->seq);
    if (!d || !d->type) return;
    const EntSeqMove* move = entSeqMove(e->seq, d->curMove);
    if ((move && (move->flags & kSeqMoveNoCollision)) || e->ragdoll) {
        e->collActive = 0;
        const char* name = d->type->sequencer ? d->type->sequencer : "";
        // Train doors keep their group enabled here, although collActive is already 0.
        const bool train = nocase::compare(name, "door_train") == 0 || nocase::compare(name, "door_subwaytrain") == 0;
        if (e->collGroup && !train && VTR_HOOK_INSTALLED(w, setGroupEnabled)) w.setGroupEnabled(e->collGroup, false);
        return;
    }
    if (!e->collGroup && VTR_HOOK_INSTALLED(w, createCollisionGroup)) {
        if (d->type->collisionType == kCollDoor) {
            e->collGroup = w.createCollisionGroup(d->type->graphics, nullptr, e->mat, e->serverId);
        } else {
            const auto piece = VTR_HOOK_MEMBER(entSvcSeq(), libraryPiece);
            const void* lib = piece ? piece(e->seq, e, true) : nullptr;
            if (lib) e->collGroup = w.createCollisionGroup(nullptr, lib, e->mat, e->serverId);
        }
    }
    // If no group could be made, collActive keeps its value and the next call tries again.
    if (!e->collGroup) return;
    e->collActive = 1;
    VTR_CALL_HOOK(w, setGroupEnabled, e->collGroup, true);
}

// The pointer is cleared even when no free hook is installed, so a second call finds nothing to
// free.
void entFreeCollision(Entity* e) {
    if (!e) return;
    if (e->collGroup && VTR_HOOK_INSTALLED(entSvcWorld(), freeCollisionGroup)) entSvcWorld().freeCollisionGroup(e->collGroup);
    e->collGroup = nullptr;
    e->collActive = 0;
}

// Makes each used entity whose type collides through a library piece forget that piece. Slot 0 is
// skipped.
void entClearWorldLinks() {
    const auto forget = VTR_HOOK_MEMBER(entSvcSeq(), forgetLibraryPiece);
    for (int slot = 1; slot < entitiesMax; ++slot) {
        Entity* e = entities[slot];
        if (!(entInUse[slot] & 1) || !e) continue;
        const EntSeqData* d = entSeqData(e->seq);
        if (forget && d && d->type && d->type->collisionType == kCollLibraryPiece) forget(e->seq);
    }
}

void entFreeAllCollision() {
    for (int slot = 1; slot < entitiesMax; ++slot)
        if ((entInUse[slot] & 1) && entities[slot]) entFreeCollision(entities[slot]);
}
