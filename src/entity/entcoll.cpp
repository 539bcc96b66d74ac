// Capsules, entity pushes and the world collision of a movement step.
#include "entity/entcoll.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/cmdcontrol.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entparts.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "entity/motion.h"

namespace {

// Settles where an entity ends up after a movement step, against other entities and against the
// world. checkEntColl gathers the entities that may touch, compares capsules as segments with a
// radius, and either pushes the entity out or gives it an impulse. entWorldCollide takes the step
// from last_pos to the matrix position through walls, floor and headroom, and goes back to
// last_pos when it is blocked. Both work on a copy of the position, store it through entSetPos,
// and leave flags and contact data in the MotionState.
constexpr float kWallSweepTop = 6.0f;
constexpr float kWallSweepBottom = 1.5f;
// Slightly more than the 1.0 radius of the wall sweep, so a pushed position no longer touches the
// same wall point when swept again.
constexpr float kWallClearance = 1.05f;
constexpr float kWallStraightBelow = 1e-6f;
constexpr int kWallTries = 3;
constexpr float kWallLineHeight = 3.5f;
constexpr float kWallLineRadius = 0.667f;
constexpr float kFloorProbeTop = 2.5f;
constexpr float kSteepFloor = 0.7f;
constexpr float kInAirDrop = 0.3f;
constexpr float kLandingNormal = 0.3f;
constexpr float kStepTooHigh = 1.5f;
constexpr float kStepClimbLimit = 40.0f;
constexpr float kHeightProbeTop = 0.1f;
constexpr float kHeightProbeDepth = 10.0f;
constexpr float kNoFloor = 10.1f;

const EntSeqType* typeOf(Entity* e) {
    const EntSeqData* d = entSeqData(e->seq);
    return d ? d->type : nullptr;
}

int collisionType(Entity* e) {
    const EntSeqType* t = typeOf(e);
    return t ? t->collisionType : kCollCapsule;
}

bool moveNoColl(Entity* e) {
    const EntSeqData* d = entSeqData(e->seq);
    const EntSeqMove* m = d ? entSeqMove(e->seq, d->curMove) : nullptr;
    return m && (m->flags & kSeqMoveNoProxy);
}

bool noCollisionMode(const Entity* e) {
    return (e->moveFlags & 0x4) || (e->motion && (e->motion->fly_flags & kMotionNoCollision));
}

bool finite3(const Vec3 v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// The long axis of a capsule on an entity matrix.
void capsuleAxis(const Mat4 m, const EntityCapsule* cap, Vec3 out) {
    copyVec3(out, m[cap->dir == 0 ? 0 : cap->dir == 2 ? 2 : 1]);
}

// Start and end of the capsule's straight part in the world.
void capsuleSegment(const Mat4 m, const EntityCapsule* cap, Vec3 start, Vec3 end) {
    Vec3 axis;
    capsuleAxis(m, cap, axis);
    copyVec3(start, m[3]);
    // A sideways capsule (dir 0) is centred on the entity; the others start one radius from its
    // origin. With length 4 and radius 1, an upright one runs from height 1 to 5, and its round
    // ends cover 0 to 6.
    scaleAddVec3(start, cap->dir == 0 ? cap->length * -0.5f : cap->radius, axis, start);
    if (cap->has_offset) {
        Vec3 turned;
        mulVecMat3(m, cap->offset, turned);
        addVec3(start, turned, start);
    }
    scaleAddVec3(start, cap->length, axis, end);
}

bool collide(const Vec3 a, const Vec3 b, float radius, uint32_t flags, EntCollHit* hit) {
    const EntWorldServices& w = entSvcWorld();
    return VTR_CALL_HOOK(w, collide, a, b, radius, flags, hit);
}

float lowestFloor() {
    const EntWorldServices& w = entSvcWorld();
    const float f = VTR_HOOK_INSTALLED(w, floorHeight) ? w.floorHeight() : kEntFloorLowest;
    return std::min(f, kEntFloorLowest);
}

// Walls: true when the move from L to P is clear (P possibly pushed).
bool wallsClear(Entity* e, const Vec3 L, Vec3 P) {
    MotionState* m = e->motion;
    for (int tries = 0; tries < kWallTries; ++tries) {
        Vec3 top = {P[0], P[1] + kWallSweepTop, P[2]}, bottom = {P[0], P[1] + kWallSweepBottom, P[2]};
        EntCollHit hit{};
        bool wall = collide(top, bottom, 1.0f, 0, &hit);
        // A floor-like or ceiling-like hit is the floor's or the ceiling's to deal with: no
        // horizontal push clears it.
        if (wall && std::fabs(hit.normal[1]) >= kSteepFloor) wall = false;
        if (!wall) {
            Vec3 d;
            subVec3(P, L, d);
            // A free column at P says nothing about a wall passed on the way. Moves of 1 unit or
            // more are therefore also swept from L to P; shorter ones are taken as clear.
            if (lengthVec3(d) < 1.0f) return true;
            const Vec3 a = {L[0], L[1] + kWallLineHeight, L[2]}, b = {P[0], P[1] + kWallLineHeight, P[2]};
            EntCollHit line{};
            return !collide(a, b, kWallLineRadius, 0, &line);
        }
        float dx = P[0] - hit.pos[0], dz = P[2] - hit.pos[2];
        float len = std::sqrt(dx * dx + dz * dz);
        if (len < kWallStraightBelow) {
            // In contact at the column itself: away along the wall's normal.
            dx = hit.normal[0];
            dz = hit.normal[2];
            len = std::sqrt(dx * dx + dz * dz);
            if (len < kWallStraightBelow) dx = 1, dz = 0, len = 1;
        }
        if (len < kWallClearance) {
            P[0] = hit.pos[0] + dx / len * kWallClearance;
            P[2] = hit.pos[2] + dz / len * kWallClearance;
        }
    }
    if (m->vel[1] > 0) m->vel[1] = 0;
    return false;
}

// The floor under P; answers whether the step landed. P may move back toward L.
bool floorStep(Entity* e, const Vec3 L, Vec3 P, float s, float gravity) {
    MotionState* m = e->motion;
    const bool flying = (m->fly_flags & kMotionFlying) != 0;
    bool landed = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The probe stretches with the speed: falling at 2 with s 1, gravity 0.1 and P at height
        // 10, it runs from 14.5 down to 7.95. The raised top catches a floor the step has already
        // passed through.
        const Vec3 top = {P[0], P[1] + kFloorProbeTop - m->vel[1] * s, P[2]};
        const Vec3 bottom = {P[0], P[1] + m->vel[1] * s - s * s * gravity * 0.5f, P[2]};
        EntCollHit hit{};
        bool found = collide(top, bottom, 1.0f, 0, &hit);
        // A steep hit does not count as floor by itself. The second sweep decides: its hit is
        // taken whatever its slope, and without one only the lowest floor remains.
        if (found && hit.normal[1] < kSteepFloor) {
            EntCollHit again{};
            found = collide(top, bottom, 1.0f, kEntCollSlopeRetry, &again);
            if (found) hit = again;
        }
        if (!found) {
            const float floor = lowestFloor();
            if (floor > bottom[1]) {
                found = true;
                setVec3(hit.pos, P[0], floor, P[2]);
                setVec3(hit.normal, 0, 1, 0);
                hit.surfFlags = 0;
            }
        }
        m->surf_flags = found ? hit.surfFlags : 0;
        // With s 1, a floor 0.2 below P still holds the entity, which is set down on it further
        // on, while one 0.4 below leaves it in the air.
        if (!found || hit.pos[1] < P[1] - kInAirDrop * s) {
            if (!flying) m->flags |= kMotionInAir;
            m->highest_y = std::max(m->highest_y, P[1]);
            zeroVec3(m->ground_normal);
            m->flags &= ~kMotionOnSurface;
            return landed;
        }
        copyVec3(m->ground_normal, hit.normal);
        copyVec3(m->surf_normal, hit.normal);
        m->flags |= kMotionOnSurface;
        if (!flying && (m->flags & kMotionInAir) && hit.normal[1] > kLandingNormal) {
            m->flags &= ~(kMotionInAir | kMotionJumpStart);
            landed = true;
        }
        if (flying) m->flags &= ~kMotionInAir;
        const float rise = hit.pos[1] - P[1];
        // A floor more than 1.5 above P is too high to step on. The first time, P goes halfway
        // back to L and is probed again: from L x 0 and P x 2 it tries x 1. If that is too high as
        // well, the step ends at L.
        if (rise > kStepTooHigh) {
            if (attempt == 1) {
                copyVec3(P, L);
                return landed;
            }
            P[0] = (P[0] + L[0]) * 0.5f;
            P[2] = (P[2] + L[2]) * 0.5f;
            if (rise <= kStepClimbLimit) P[1] = (P[1] + L[1]) * 0.5f;
            else P[1] = hit.pos[1];
            continue;
        }
        P[1] = flying ? std::max(P[1], hit.pos[1]) : hit.pos[1];
        m->floor_y = hit.pos[1];
        return landed;
    }
    return landed;
}

}  // namespace

// Turns the type's box into a capsule along its longest side. A 2 x 6 x 3 box gives dir 1, length
// 6 - 3 = 3 and radius 1.5, so straight part and round ends make 6 again. A cube gives dir 2 and
// length 0, a sphere. Without type data the capsule stays zeroed.
int entCapsuleInit(SeqInst* seq, EntityCapsule* cap) {
    *cap = {};
    const EntSeqData* d = entSeqData(seq);
    if (!d || !d->type) return 0;
    const float x = d->type->capsuleSize[0], y = d->type->capsuleSize[1], z = d->type->capsuleSize[2];
    float longest, second;
    if (x > y && x > z) {
        cap->dir = 0;
        longest = x;
        second = std::max(y, z);
    } else if (y >= x && y > z) {
        cap->dir = 1;
        longest = y;
        second = std::max(x, z);
    } else {
        cap->dir = 2;
        longest = z;
        second = std::max(x, y);
    }
    cap->length = longest - second;
    cap->radius = second * 0.5f;
    copyVec3(cap->offset, d->type->capsuleOffset);
    cap->has_offset = cap->offset[0] != 0 || cap->offset[1] != 0 || cap->offset[2] != 0;
    cap->range = cap->length + cap->radius + lengthVec3(cap->offset) + (cap->dir != 0 ? cap->radius : 0);
    return cap->has_offset;
}

void entCapsuleMiddle(SeqInst* seq, const Mat4 entMat, Vec3 out) {
    EntityCapsule cap{};
    entCapsuleInit(seq, &cap);
    Mat4 mat;
    entCapsuleGetMat(mat, entMat, &cap);
    const Vec3 half = {0, cap.length * 0.5f, 0};
    mulVecMat4(mat, half, out);
}

int entCapsuleGetMat(Mat4 out, const Mat4 entMat, const EntityCapsule* cap) {
    copyMat3(out, entMat);
    copyVec3(out[3], entMat[3]);
    // Turn first, shift after: the shift runs along the turned row 1, the capsule's long axis. The
    // offset is in the entity's own axes, so it goes through entMat.
    if (cap->dir == 2) pitchMat3(out, -kHalfPi);
    else if (cap->dir == 0) rollMat3(out, kHalfPi);
    scaleAddVec3(out[3], cap->dir == 0 ? cap->length * -0.5f : cap->radius, out[1], out[3]);
    if (cap->has_offset) {
        Vec3 turned;
        mulVecMat3(entMat, cap->offset, turned);
        addVec3(out[3], turned, out[3]);
    }
    return cap->dir;
}

EntityCapsule* entCapsule(Entity* e) {
    if (!e || !e->motion) return nullptr;
    EntityCapsule* cap = &e->motion->capsule;
    // Range and radius both zero mean not yet computed. A later change of the sequencer's type
    // does not show here until the capsule is zeroed or initialised again.
    if (cap->range == 0 && cap->radius == 0 && e->seq) entCapsuleInit(e->seq, cap);
    return cap;
}

float entSegmentClosest(const Vec3 p1, const Vec3 q1, const Vec3 p2, const Vec3 q2, Vec3 c1, Vec3 c2) {
    Vec3 d1, d2, r;
    subVec3(q1, p1, d1);
    subVec3(q2, p2, d2);
    subVec3(p1, p2, r);
    const float a = dotVec3(d1, d1), e = dotVec3(d2, d2), f = dotVec3(d2, r);
    constexpr float kEps = 1e-8f;
    float s = 0, t = 0;
    if (a <= kEps && e <= kEps) {
        s = t = 0;
    } else if (a <= kEps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = dotVec3(d1, r);
        if (e <= kEps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = dotVec3(d1, d2), denom = a * e - b * b;
            // Parallel segments have no single answer, so s starts at 0. For (0,0,0)-(0,4,0) and
            // (3,6,0)-(3,9,0) denom is 0 and t comes to -2; t is set to 0, s is worked out again
            // as 24/16 and clamped to 1, and the squared distance is 9 + 4 = 13.
            s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    scaleAddVec3(p1, s, d1, c1);
    scaleAddVec3(p2, t, d2, c2);
    return distance3Squared(c1, c2);
}

// n is the push-out vector, as long as the overlap is deep, so the bounce kinds grow with the
// depth and the steady kinds do not. The launch kinds use the speed that reaches height B under
// kEntLaunchGravity, the root of 2 B g.
void entCollisionResponse(Vec3 impulse, Entity* e, Entity* other, const Vec3 n) {
    zeroVec3(impulse);
    const EntSeqType* t = typeOf(other);
    const float B = t ? t->bounciness : 0;
    const float* forward = other->mat[2];
    const MotionState* m = e->motion;
    // True while the last recorded contact was with this same entity, fewer than the given steps
    // ago. checkEntColl renews the record while the two overlap, so staying on a launcher does not
    // launch again.
    const bool recent = [&](int steps) {
        return m && m->last_coll_ent == other->serverId && m->step_count - m->last_coll_step < steps;
    }(collisionType(other) == kCollLaunchUp ? kEntLaunchUpSteps : kEntLaunchFacingSteps);
    switch (collisionType(other)) {
    case kCollRepulsion: scaleVec3(n, -B, impulse); break;
    case kCollBounceUp: impulse[1] = B * lengthVec3(n); break;
    case kCollBounceFacing: scaleVec3(forward, B * lengthVec3(n), impulse); break;
    case kCollSteadyUp: impulse[1] = B; break;
    case kCollSteadyFacing: scaleVec3(forward, B, impulse); break;
    case kCollLaunchUp:
        if (!recent) impulse[1] = std::sqrt(2 * B * kEntLaunchGravity);
        break;
    case kCollLaunchFacing:
        if (!recent) scaleVec3(forward, std::sqrt(2 * B * kEntLaunchGravity), impulse);
        break;
    default: break;
    }
    // A result that is not finite, such as the root of a negative B, or is too large is dropped
    // whole, not cut to the limit.
    if (!finite3(impulse) || lengthVec3Squared(impulse) > kEntImpulseMaxSq) zeroVec3(impulse);
}

// With apply set, types that are not solid answer with an impulse; without it each kind just
// pushes. The answer is 1 even for an overlap too shallow to act on.
int checkEntColl(Entity* e, bool apply) {
    // The map server's "noentcollisions" turns entity collision off for everyone.
    if (g_serverTimeValues.noentcollisions || !e || !e->motion || !e->seq || noCollisionMode(e) || e->moveFlags == 8)
        return 0;
    const int kind = entKind(e);
    const int own = collisionType(e);
    if (moveNoColl(e) || kind == kEntKindNoCollide6 || kind == kEntKindNoCollide8 || own == kCollDoor ||
        own == kCollLibraryPiece || own == kCollNone)
        return 0;
    const EntSeqType* ownType = typeOf(e);
    const bool isPlayer = kind == kEntKindPlayer;
    EntityCapsule* cap = entCapsule(e);
    // Kept between calls: the test runs for every moving entity every tick.
    static std::vector<Entity*> candidates;
    candidates.clear();
    for (int slot = 1; slot < entitiesMax; ++slot) {
        Entity* c = entities[slot];
        if (!(entInUse[slot] & 1) || !c || c == e || !c->seq || !c->motion) continue;
        // Far apart whatever their capsules' placing: the segment starts lie within each
        // capsule's range of its entity.
        const float farAway = 2 * (cap->range + c->motion->capsule.range);
        // A range of 0 means the other capsule is not computed yet, so the distance test is left
        // out; entCapsule fills it in further down.
        if (c->motion->capsule.range > 0 && distance3Squared(e->mat[3], c->mat[3]) > farAway * farAway) continue;
        const int ck = entKind(c), ct = collisionType(c);
        if (ck == kEntKindNoCollide6 || ck == kEntKindNoCollide8 || ct == kCollDoor || ct == kCollLibraryPiece ||
            ct == kCollNone)
            continue;
        const EntSeqType* cType = typeOf(c);
        const bool bigAgree = (ownType ? ownType->bigMonster : false) == (cType ? cType->bigMonster : false);
        if (!(isPlayer || ck == kEntKindPlayer || bigAgree)) continue;
        if (moveNoColl(c) || noCollisionMode(c) || c->fadeState == kEntFadeOut || c->serverId <= 0) continue;
        if (VTR_HOOK_INSTALLED(entParts(), visionPhasesMatch) && !entParts().visionPhasesMatch(e, c)) continue;
        candidates.push_back(c);
    }
    // A push moves mat before the next candidate is tested, so order changes the result. Sorting
    // by server id frees the player's result from the slots the entities happen to have.
    if (isPlayer)
        std::sort(candidates.begin(), candidates.end(), [](const Entity* a, const Entity* b) { return a->serverId < b->serverId; });

    MotionState* m = e->motion;
    Mat4 mat;
    copyMat3(mat, e->mat);
    copyVec3(mat[3], e->mat[3]);
    int touched = 0;
    for (Entity* c : candidates) {
        EntityCapsule* ccap = entCapsule(c);
        if (!ccap) continue;
        Vec3 a0, a1, b0, b1, ca, cb;
        capsuleSegment(mat, cap, a0, a1);
        capsuleSegment(c->mat, ccap, b0, b1);
        const float reach = cap->range + ccap->range;
        if (distance3Squared(a0, b0) > reach * reach) continue;
        const float d2 = entSegmentClosest(a0, a1, b0, b1, ca, cb);
        const float radii = cap->radius + ccap->radius;
        // Written as a negation so that a NaN distance counts as no contact.
        if (!(d2 < radii * radii)) continue;
        touched = 1;
        float dist = std::floor(std::sqrt(d2) * kEntCollRound + 0.5f) / kEntCollRound;
        Vec3 dir;
        // Where the axes meet there is no direction to push along, and dist would be a divisor
        // near zero. A fixed diagonal in x and z stands in, with dist as its length.
        if (dist < kEntCollCoincident) {
            const float vertical = ca[1] - cb[1];
            setVec3(dir, kEntCollCoincident, vertical, kEntCollCoincident);
            dist = std::sqrt(vertical * vertical + 2 * kEntCollCoincident * kEntCollCoincident);
        } else {
            subVec3(ca, cb, dir);
        }
        const float penetration = radii - dist;
        if (penetration > kEntCollMinPenetration) {
            // The push becomes as long as the overlap: radii 3 and distance 2 give 1. Its downward
            // part is then dropped, so nothing is pressed into the ground.
            scaleVec3(dir, penetration / dist, dir);
            if (dir[1] < 0) dir[1] = 0;
            const int ct = collisionType(c);
            const EntSeqType* cType = typeOf(c);
            const bool solid = ct == kCollCapsule || ct == kCollDoor || ct == kCollLibraryPiece;
            if (!apply || solid) {
                const bool petKept = apply && cType && cType->pushable && c->moveFlags == 1 &&
                                     VTR_HOOK_INSTALLED(entSvcHud(), isPlayerPet) && entSvcHud().isPlayerPet(c) && e == entPlayerPtr();
                if (!petKept) addVec3(mat[3], dir, mat[3]);
            } else {
                m->flags |= kMotionCollided;
                entCollisionResponse(m->impulse, e, c, dir);
                const bool replaying = VTR_CALL_HOOK(entSvcMovement(), replaying);
                if (!replaying)
                    if (EntSeqData* d = entSeqData(e->seq)) entSeqStateSet(d->state, kSeqStateBouncing);
            }
            // Recorded after the response, which reads the previous contact; set earlier, a first
            // touch would already look recent and not launch.
            m->last_coll_ent = c->serverId;
            m->last_coll_step = m->step_count;
        }
    }
    if (finite3(mat[3])) entSetPos(e, mat[3]);
    return touched;
}

bool entWorldCollide(Entity* e, float s, float gravity) {
    MotionState* m = e ? e->motion : nullptr;
    if (!m) return false;
    Vec3 L, P;
    copyVec3(L, m->last_pos);
    copyVec3(P, e->mat[3]);
    if (!finite3(P)) {
        entSetPos(e, L);
        return false;
    }
    const EntWorldServices& w = entSvcWorld();
    if (VTR_HOOK_INSTALLED(w, ceilingHeight)) {
        const float ceiling = w.ceilingHeight();
        if (P[1] > ceiling) {
            P[1] = ceiling;
            if (m->vel[1] > 0) m->vel[1] = 0;
            m->flags &= ~(kMotionRising | kMotionJumping);
        }
    }
    bool landed = false;
    // The floor may change the height, and the body must then fit at the new height too, hence the
    // headroom sweep and a possible second pass. m->wall ends as 0 for clear, 1 for no headroom, 2
    // for a blocked wall.
    for (int pass = 0; pass < 2; ++pass) {
        if (!wallsClear(e, L, P)) {
            m->wall = 2;
            copyVec3(P, L);
        } else {
            m->wall = 0;
        }
        const float before = P[1];
        // floorStep stands first so that it still runs in the second pass when the first has
        // landed.
        landed = floorStep(e, L, P, s, gravity) || landed;
        if (std::fabs(P[1] - before) < 0.00001f) break;
        const Vec3 low = {P[0], P[1] + kWallSweepBottom, P[2]}, high = {P[0], P[1] + kWallSweepTop, P[2]};
        EntCollHit hit{};
        if (!collide(low, high, 1.0f, 0, &hit)) break;
        // With gravity, or on the second pass, missing headroom cancels the step. Otherwise only
        // the height goes back and the walls are tried again.
        if (gravity != 0 || pass == 1) {
            if (m->vel[1] > 0) m->vel[1] = 0;
            m->wall = 1;
            copyVec3(P, L);
            break;
        }
        P[1] = L[1];
    }
    entSetPos(e, finite3(P) ? P : L);
    return landed;
}

float entHeightAboveFloor(const Vec3 pos) {
    const Vec3 top = {pos[0], pos[1] + kHeightProbeTop, pos[2]}, bottom = {pos[0], pos[1] - kHeightProbeDepth, pos[2]};
    EntCollHit hit{};
    if (!collide(top, bottom, 0, 0, &hit)) return kNoFloor;
    // Measured from the raised probe top: a point on the floor answers 0.1, and one at 5 over a
    // floor at 3 answers 2.1.
    return top[1] - hit.pos[1];
}

bool entInInteractRange(Entity* e, Entity* target) {
    if (!e || !target) return false;
    const EntSeqType* t = typeOf(target);
    const bool capsuleTarget = t && (t->selection == kEntSelectionCapsule || t->collisionType == kCollCapsule);
    if (!capsuleTarget) {
        const float r = VTR_CALL_HOOK(entSvcWorld(), libraryPieceRadius, target);
        return distance3Squared(e->mat[3], target->mat[3]) < (r + kEntInteractReach) * (r + kEntInteractReach);
    }
    EntityCapsule* a = entCapsule(e);
    EntityCapsule* b = entCapsule(target);
    if (!a || !b) return false;
    Vec3 a0, a1, b0, b1, ca, cb;
    capsuleSegment(e->mat, a, a0, a1);
    capsuleSegment(target->mat, b, b0, b1);
    // Measured from the axis of e's capsule, so its own radius is not added. Both sides of the
    // comparison are squares.
    const float reach = b->radius + kEntInteractReach;
    return entSegmentClosest(a0, a1, b0, b1, ca, cb) < reach * reach;
}
