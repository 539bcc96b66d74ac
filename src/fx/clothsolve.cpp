// The cloth solver: Verlet integration with wind, collision shapes, constraint relaxation,
// attachments that follow their hooks, and large moves of the cloth's root.
#include <algorithm>
#include <cmath>

#include "fx/cloth.h"

namespace {

// Both the per-axis clamp in ClothIntegrate and the jump test in ClothMoveRoot scale this by dt,
// so at dt = 0.02 either limit is 1.5 units per step.
constexpr float kMaxMovePerSecond = 75.0f;  // per-axis velocity clamp, and the speed-change teleport
constexpr float kGravityStep = 0.016666668f;
constexpr float kTurnTeleportDot = 0.707f;
constexpr float kTeleportDistance = 30.0f;
constexpr float kCarrySpeed = 15.0f;  // root speed beyond which the motion is carried rigidly
constexpr float kHalfTurn = 3.14159265f;

float frac(float x) {
    return x - std::floor(x);
}

// Integration writes the new positions over the old previous ones, so this exchange is what makes
// them current. It must run once after a whole pass; the positions just read then become the
// history for the next step's velocity.
void swapBuffers(Cloth* c) {
    std::swap(c->current, c->previous);
}

// A negative maxLod means no upper bound. With minLod 1 and maxLod 2 the shape acts at sub-levels
// 1 and 2; with maxLod -1 it acts from 1 upwards.
bool shapeActive(const ClothCollidable& s, int subLod) {
    if (subLod < s.minLod) return false;
    return s.maxLod < 0 || subLod <= s.maxLod;
}

// Rigid transform of the change from the root `from` to `to`, applied to a point.
struct RootChange {
    // Row 3 holds the translation. The rotation of `from` is undone with its transpose, which
    // equals the inverse only while its rows are orthonormal; ClothMoveRoot normalizes the rows
    // before storing a root for this reason.
    Mat4 from, to;
    void apply(const Vec3 p, Vec3 out) const {
        Vec3 d, local;
        subVec3(p, from[3], d);
        mulVecMat3Transpose(from, d, local);
        mulVecMat4(to, local, out);
    }
};

// With `rigid` set, both buffers receive the moved current position, so the implied velocity
// becomes zero. Otherwise the previous position is moved too, and the velocity survives, turned
// along with the cloth.
void transformAll(Cloth* c, const RootChange& t, bool rigid) {
    for (int k = 0; k < c->count; ++k) {
        Vec3 p;
        t.apply(c->current[k], p);
        if (rigid) {
            copyVec3(c->previous[k], p);
        } else {
            Vec3 q;
            t.apply(c->previous[k], q);
            copyVec3(c->previous[k], q);
        }
        copyVec3(c->current[k], p);
    }
}

// Shifting both buffers by the same amount leaves current minus previous unchanged, so the move
// adds no velocity.
void translateAll(Cloth* c, const Vec3 d) {
    for (int k = 0; k < c->count; ++k) {
        addVec3(c->current[k], d, c->current[k]);
        addVec3(c->previous[k], d, c->previous[k]);
    }
}

// ext1 lengthens the segment beyond p1 and ext2 beyond p2, and the centre shifts to match. With
// length 10, ext1 1 and ext2 3, the centre lies 6 from p1 and halfLength is 7, so the shape runs
// from -1 to 13 along the axis.
void setSegmentShape(int type, const Vec3 p2, const Vec3 p1, ClothCollidable* c, float radius, float ext1, float ext2) {
    Vec3 axis;
    subVec3(p2, p1, axis);
    const float length = normalVec3(axis);
    c->type = type;
    copyVec3(c->axis, axis);
    scaleAddVec3(p1, (length + ext2 - ext1) * 0.5f, axis, c->centre);
    c->planeD = -dotVec3(c->axis, c->centre);
    c->radius = radius;
    c->halfLength = (length + ext1 + ext2) * 0.5f;
}

// Pushes p out of a sphere of radius R around `centre`; the relative push, or -1.
float pushFromPoint(float* p, const Vec3 centre, float R) {
    Vec3 v;
    subVec3(p, centre, v);
    const float d2 = lengthVec3Squared(v);
    // A point on the centre has no outward direction: it is left where it is.
    if (d2 >= R * R || d2 == 0) return -1;
    const float d = std::sqrt(d2);
    const float rel = (R - d) / d;
    scaleAddVec3(p, rel, v, p);
    return rel;
}

}  // namespace

// ---- Integration ----

float ClothWaveShape(float x) {
    // Callers add two fractions, each below 1, so one subtraction is enough to bring x back into a
    // single period.
    if (x > 1) x -= 1;
    if (x <= 0.25f) {
        const float a = 4 * x - 1;
        return a * a * a + 1;
    }
    if (x <= 0.5f) {
        const float a = 4 * (x - 0.25f);
        return 1 - a * a * a;
    }
    if (x <= 0.75f) {
        const float a = 4 * (x - 0.5f) - 1;
        return -1 - a * a * a;
    }
    const float a = 4 * (x - 0.75f);
    return a * a * a - 1;
}

// Verlet step: velocity is the difference between the two buffers, and the result overwrites the
// previous one before the swap. Wind is weighted by inverse mass and dt squared, while gravity is
// the same for each free particle and scales with dt times a fixed step.
void ClothIntegrate(Cloth* c, float dt) {
    const float dt2 = dt * dt;
    const float maxMove = kMaxMovePerSecond * dt;
    const float g = c->gravity * dt * kGravityStep;
    const bool ripple = c->rippleAmp > 0;
    const bool diagonal = (c->flags & kClothDiagonalRipple) != 0;
    const float t = ripple ? frac(c->time / c->ripplePeriod) : 0;
    // The largest index windAt receives, so that index times u runs from 0 to 1 across the cloth.
    // A grid 5 wide and 4 high has a span of 7 diagonally and 4 by columns.
    const int span = diagonal ? c->height + c->width - 2 : c->width - 1;
    const float u = span > 0 ? 1.0f / float(span) : 0.0f;  // a single column has no ripple to run along
    const float steady = c->windSpeed * c->windScale;
    auto windAt = [&](int k) {
        const float s = ClothWaveShape(frac(float(k) * u * c->rippleFreq) + t);
        return (s * c->rippleAmp + c->windSpeed) * c->windScale;
    };
    for (int i = 0; i < c->width; ++i) {
        float column = steady;
        if (ripple && !diagonal) column = windAt(i);
        for (int j = 0; j < c->height; ++j) {
            const int k = j * c->width + i;
            const float w = c->invMass[k];
            // A pinned particle is skipped but still takes part in the swap, so its two buffers
            // must hold the same position or it would flip between them. ClothUpdateAttachments
            // writes both for the particles it places.
            if (w == 0) continue;
            const float a = (ripple && diagonal) ? windAt(i + j) : column;
            const float ca = c->collideAmount[k];
            // Contact recorded by the last ClothCollideAll acts as friction here. Full contact (1)
            // with drag 0.1 keeps 0.4 of the step; no contact keeps 0.9.
            const float keep = (ca > 0 ? 1 - 0.5f * ca : 1.0f) - c->drag;
            const float* cur = c->current[k];
            float* out = c->previous[k];
            float step[3];
            // The clamp must read out[q] before the lines below overwrite it, because `out` is the
            // previous position until then.
            for (int q = 0; q < 3; ++q) step[q] = std::clamp(cur[q] - out[q], -maxMove, maxMove);
            out[0] = cur[0] + keep * step[0] + w * a * c->windDir[0] * dt2;
            out[1] = cur[1] + keep * step[1] + w * a * c->windDir[1] * dt2 + g;
            out[2] = cur[2] + keep * step[2] + w * a * c->windDir[2] * dt2;
        }
    }
    swapBuffers(c);
}

// Cheaper step for sub-level 3 and above: one acceleration shared by the free particles, with no
// ripple, contact friction, velocity clamp or mass weighting of the wind. Gravity scales with dt
// squared here.
void ClothIntegrateSimple(Cloth* c, float dt) {
    const float dt2 = dt * dt;
    const float b = c->windSpeed * c->windScale;
    const float keep = 1 - c->drag;
    const Vec3 accel = {b * c->windDir[0] * dt2, (b * c->windDir[1] + c->gravity) * dt2, b * c->windDir[2] * dt2};
    for (int k = 0; k < c->count; ++k) {
        if (c->invMass[k] == 0) continue;
        const float* cur = c->current[k];
        float* out = c->previous[k];
        for (int q = 0; q < 3; ++q) out[q] = cur[q] + keep * (cur[q] - out[q]) + accel[q];
    }
    swapBuffers(c);
}

void ClothUpdate(Cloth* c, float dt) {
    if (!c || c->count == 0) return;
    c->time += dt;
    // After a teleport the particles were already placed by the root move, so integration is
    // skipped. Time still advances, and collisions and constraints still run.
    if (!c->teleported) {
        if (c->subLod < 3) ClothIntegrate(c, dt);
        else ClothIntegrateSimple(c, dt);
    }
    // Collisions come first because solveExact reads the contact amounts they record. Constraints
    // therefore have the last word on the positions.
    ClothCollideAll(c);
    ClothRelaxConstraints(c);
}

// ---- Collision ----

float ClothCollideParticle(const ClothCollidable* s, float* p, float r) {
    switch (s->type & 0xfff) {
    case kClothPlane: {
        // The depth below the plane raised by r. With r = 2 and p at 0.5 above the plane, e is 1.5
        // and p ends exactly 2 above it.
        const float e = r - (dotVec3(s->axis, p) + s->planeD);
        if (e <= 0) return -1;
        scaleAddVec3(p, e, s->axis, p);
        return e;
    }
    case kClothCylinder: {
        const float f = dotVec3(s->axis, p) + s->planeD;
        // Overlap with the nearer end cap. It is compared below with the radial overlap, and the
        // particle leaves by the shorter way.
        const float ret = s->halfLength + r - std::fabs(f);
        if (ret <= 0) return -1;
        Vec3 q;
        scaleAddVec3(p, -f, s->axis, q);
        subVec3(q, s->centre, q);
        const float R = r + s->radius;
        const float q2 = lengthVec3Squared(q);
        if (q2 > R * R) return -1;
        const float ql = std::sqrt(q2);
        // A particle on the axis has no radial direction, so ql = 0 falls through to the push
        // along the axis, towards the cap on its own side.
        if (ql != 0 && R - ql <= ret) {
            scaleAddVec3(p, (R - ql) / ql, q, p);
            return R - ql;
        }
        scaleAddVec3(p, f >= 0 ? ret : -ret, s->axis, p);
        return ret;
    }
    case kClothBalloon: {
        const float R = s->radius + r;
        const float a = s->halfLength;
        Vec3 nearest;
        copyVec3(nearest, s->centre);
        if (a > 0) {
            Vec3 v;
            subVec3(p, s->centre, v);
            if (lengthVec3Squared(v) >= (a + R) * (a + R)) return -1;
            // Clamping the projection to the half length finds the nearest point on the segment,
            // which gives the shape round ends. With halfLength 0 the centre is used directly and
            // the shape is a sphere.
            const float t = std::clamp(dotVec3(s->axis, v), -a, a);
            scaleAddVec3(s->centre, t, s->axis, nearest);
        }
        return pushFromPoint(p, nearest, R);
    }
    case kClothBox: {
        const float f = dotVec3(s->axis, p) + s->planeD;
        const float h1 = s->halfLength + r;
        if (!(-h1 < f && f < h1)) return -1;
        Vec3 m;
        scaleAddVec3(p, -f, s->axis, m);
        subVec3(m, s->centre, m);
        const float t = dotVec3(s->axis2, m);
        // For a box, halfLength, radius and extent3 are the half extents along axis, axis2 and
        // axis3.
        const float h2 = s->radius + r;
        if (!(-h2 < t && t < h2)) return -1;
        const float cc = dotVec3(s->axis3, m);
        const float h3 = s->extent3 + r;
        if (!(-h3 < cc && cc < h3)) return -1;
        const float e1 = h1 - std::fabs(f), e2 = h2 - std::fabs(t), e3 = h3 - std::fabs(cc);
        const float* axis = s->axis;
        float depth = e1, coord = f;
        // Picks the face with the least overlap, so the particle moves the shortest distance out.
        // With e1 = 3, e2 = 1 and e3 = 2 the push is 1 along axis2, signed by the side the
        // particle is on.
        if (!(e1 <= e2 && e1 <= e3)) {
            if (e2 >= e3) {
                axis = s->axis3;
                depth = e3;
                coord = cc;
            } else {
                axis = s->axis2;
                depth = e2;
                coord = t;
            }
        }
        scaleAddVec3(p, coord < 0 ? -depth : depth, axis, p);
        return depth;
    }
    default:
        return pushFromPoint(p, s->centre, s->radius + r);
    }
}

void ClothCollideParticles(Cloth* c, const ClothCollidable* s) {
    if (!shapeActive(*s, c->subLod)) return;
    // A zero radius would divide every push by zero: the shapes still push, nothing is damped.
    const float inv = c->colRad != 0 ? 1.0f / c->colRad : 0.0f;
    for (int k = 0; k < c->count; ++k) {
        if (c->invMass[k] == 0) continue;
        const float h = ClothCollideParticle(s, c->current[k], c->colRad);
        if (h < 0) continue;
        const float amount = h * inv;
        // Keeps the strongest contact among the shapes, capped at 1. A plane push of 0.5 with a
        // collision radius of 2 records 0.25.
        if (amount > c->collideAmount[k]) c->collideAmount[k] = std::min(amount, 1.0f);
    }
}

void ClothCollideAll(Cloth* c) {
    // Cleared for each update, so friction reflects just the latest contacts. This must happen
    // before the loop, since the shapes only raise the amounts.
    std::fill(c->collideAmount, c->collideAmount + c->count, 0.0f);
    for (int i = 0; i < c->collidableCount; ++i) {
        const ClothCollidable& s = c->collidables[i];
        if ((s.type & 0xfff) == kClothNone || (s.type & kClothDisabled)) continue;
        ClothCollideParticles(c, &s);
    }
}

// ---- Constraints ----

namespace {

// Moves the two ends along their difference in proportion to their inverse masses. With L = 1, D =
// 2 and both masses 1, C = 1 / (2 x 2) = 0.25 and the ends move 0.5 each, restoring the length in
// one step.
void solveExact(Cloth* c, const ClothConstraint& k) {
    float wa = c->invMass[k.a], wb = c->invMass[k.b];
    if (wa + wb == 0) return;
    if (c->subLod <= 1) {
        const float ca = c->collideAmount[k.a], cb = c->collideAmount[k.b];
        // A particle in contact is made effectively heavier, up to twice as heavy at full contact,
        // so the constraint drags it less along the shape.
        if (ca > 0) wa /= ca * ca + 1;
        if (cb > 0) wb /= cb * cb + 1;
    }
    const float h = wa + wb;
    float* pa = c->current[k.a];
    float* pb = c->current[k.b];
    Vec3 d;
    subVec3(pb, pa, d);
    const float d2 = lengthVec3Squared(d);
    const float L = k.restLength;
    // A negative rest length marks a minimum distance: the pair is pushed apart when closer than
    // |L| and left alone otherwise.
    if (L < 0 && d2 >= L * L) return;
    float C;
    if (c->subLod <= 1) {
        const float D = std::sqrt(d2);
        // Coincident particles have no direction to be pushed apart along.
        if (D == 0 || h == 0) return;
        C = (L >= 0 ? D - L : D + L) / (D * h);
    } else {
        const float denom = d2 + L * L;
        if (denom == 0) return;
        // Avoids the square root. The term is zero at the rest length, positive when stretched and
        // negative when compressed: for L = 1 and d2 = 4 it is 0.5 - 1/5 = 0.3 before massFactor.
        C = k.massFactor * (0.5f - L * L / denom);
    }
    scaleAddVec3(pa, C * wa, d, pa);
    scaleAddVec3(pb, -C * wb, d, pb);
}

void solveFast(Cloth* c, const ClothConstraint& k) {
    const float wa = c->invMass[k.a], wb = c->invMass[k.b];
    if (wa + wb == 0) return;
    float* pa = c->current[k.a];
    float* pb = c->current[k.b];
    Vec3 d;
    subVec3(pb, pa, d);
    const float o = lengthVec3Squared(d);
    const float L2 = k.restLength * k.restLength;
    if (L2 + o == 0) return;
    const float q = L2 / (L2 + o);
    // Both free ends get the same share whatever their masses, and a pinned end simply stays. A
    // negative rest length again acts only when the pair is too close.
    const float s = (k.restLength >= 0 || L2 > o) ? 0.5f - q : 0.0f;
    if (wa != 0) scaleAddVec3(pa, s, d, pa);
    if (wb != 0) scaleAddVec3(pb, -s, d, pb);
}

}  // namespace

void ClothRelaxConstraints(Cloth* c) {
    if (!c->constraints) return;
    const int lod = std::clamp(c->subLod, 0, 3);
    // At least one pass runs even when the level's iteration count is zero. Later constraints see
    // the positions earlier ones changed within the same pass.
    const int passes = std::max(c->iterations[lod], 1);
    const int n = c->constraintCount[lod];
    for (int pass = 0; pass < passes; ++pass)
        for (int i = 0; i < n; ++i) {
            if (lod < 3) solveExact(c, c->constraints[i]);
            else solveFast(c, c->constraints[i]);
        }
}

// ---- Attachments and root motion ----

void ClothUpdateAttachments(Cloth* c, const Vec3* hooks, float x, int recentre) {
    if (!c || !hooks || c->attachmentCount == 0) return;
    Vec3 sum = {0, 0, 0};
    for (int i = 0; i < c->attachmentCount; ++i) {
        const ClothAttachment& a = c->attachments[i];
        Vec3 target;
        if (a.weight >= 1) {
            copyVec3(target, hooks[a.hookA]);
        } else {
            scaleVec3(hooks[a.hookA], a.weight, target);
            scaleAddVec3(target, 1 - a.weight, hooks[a.hookB], target);
        }
        if (x < 1) {
            scaleVec3(target, x, target);
            scaleAddVec3(target, 1 - x, c->current[a.particle], target);
        }
        // The offset must be taken before the target overwrites the previous position below.
        if (recentre) {
            Vec3 d;
            subVec3(target, c->previous[a.particle], d);
            addVec3(sum, d, sum);
        }
        copyVec3(c->current[a.particle], target);
        copyVec3(c->previous[a.particle], target);
    }
    if (!recentre) return;
    Vec3 mean;
    scaleVec3(sum, 1.0f / float(c->attachmentCount), mean);
    // Shifts the whole cloth by the mean hook movement so that it follows without stretching, and
    // drops its velocity by making both buffers equal.
    for (int k = 0; k < c->count; ++k) {
        addVec3(c->current[k], mean, c->current[k]);
        copyVec3(c->previous[k], c->current[k]);
    }
    // The loop above also moved the attached particles, which were already on target, so the mean
    // is taken off them again. This relies on a particle being listed in one attachment only.
    for (int i = 0; i < c->attachmentCount; ++i) {
        const int p = c->attachments[i].particle;
        subVec3(c->current[p], mean, c->current[p]);
        copyVec3(c->previous[p], c->current[p]);
    }
}

// Carries the particles from the stored root to the new one but leaves rootMatrix as it was;
// ClothMoveRoot stores the new root afterwards. Storing it first would make the change an
// identity.
void ClothApplyRootDelta(Cloth* c, const Mat4 root, int rigid) {
    RootChange t;
    copyMat3(t.from, c->rootMatrix);
    copyVec3(t.from[3], c->rootMatrix[3]);
    copyMat3(t.to, root);
    copyVec3(t.to[3], root[3]);
    transformAll(c, t, rigid != 0);
}

int ClothMoveRoot(const Mat4 root, Cloth* c, float dt, int force) {
    Mat4 m;
    copyMat3(m, root);
    copyVec3(m[3], root[3]);
    // Scale is removed from a copy of the root, so the quaternion and the stored matrix describe a
    // pure rotation.
    normalizeMat3Rows(m);
    Quat qn;
    mat3ToQuat(m, qn);
    Vec3 delta;
    subVec3(m[3], c->rootMatrix[3], delta);
    const Quat& qo = c->rootRotation;
    const float dot = qo[0] * qn[0] + qo[1] * qn[1] + qo[2] * qn[2] + qo[3] * qn[3];
    Vec3 change;
    // Compares this step's movement with the last one, so steady fast motion passes this test and
    // a sudden jump does not.
    subVec3(delta, c->lastRootDelta, change);
    const float maxMove = kMaxMovePerSecond * dt;
    int teleported = 0;
    // The absolute value treats q and -q as the same rotation. The dot product is the cosine of
    // half the turn, so 0.707 corresponds to a turn of about 90 degrees.
    if (force || lengthVec3Squared(change) > maxMove * maxMove || std::fabs(dot) < kTurnTeleportDot) {
        teleported = 1;
    } else {
        if (std::fabs(dot) < std::cos(dt * kHalfTurn)) {
            // Only the turn beyond dt x pi of half-angle is carried rigidly.
            const float f = (dt * kHalfTurn) / std::acos(std::min(std::fabs(dot), 1.0f));
            // Flips the old quaternion when the two lie in opposite hemispheres, so the blend
            // takes the shorter way round.
            const float sign = dot < 0 ? -1.0f : 1.0f;
            Quat qm;
            for (int i = 0; i < 4; ++i) qm[i] = f * sign * qo[i] + (1 - f) * qn[i];
            quatNormalize(qm);
            RootChange t;
            copyMat3(t.from, c->rootMatrix);
            copyVec3(t.from[3], c->rootMatrix[3]);
            quatToMat3(qm, t.to);
            copyVec3(t.to[3], c->rootMatrix[3]);
            transformAll(c, t, false);
        }
        const float K = lengthVec3(delta);
        if (K > kTeleportDistance) {
            teleported = 1;
        } else if (K > kCarrySpeed * dt) {
            Vec3 carry;
            // Carries just the distance beyond the allowed speed. At dt = 0.1 the allowance is
            // 1.5, so a move of 2 shifts the cloth by 0.5 and the hooks pull it through the rest.
            scaleVec3(delta, (K - kCarrySpeed * dt) / K, carry);
            translateAll(c, carry);
        }
    }
    if (teleported) ClothApplyRootDelta(c, m, 1);
    copyMat3(c->rootMatrix, m);
    copyVec3(c->rootMatrix[3], m[3]);
    // ClothUpdate reads this flag to decide whether to integrate, so the root move has to come
    // before the update it applies to.
    c->teleported = teleported;
    std::copy(qn, qn + 4, c->rootRotation);
    copyVec3(c->lastRootDelta, delta);
    return teleported;
}

// Re-expresses the cloth relative to a new origin: positions, root and previous entity matrix lose
// the same offset, so world positions and velocities stay as they were. An unchanged origin
// returns early.
void ClothShiftOrigin(Cloth* c, const Vec3 origin) {
    Vec3 d;
    subVec3(origin, c->origin, d);
    if (d[0] == 0 && d[1] == 0 && d[2] == 0) return;
    Vec3 back;
    scaleVec3(d, -1, back);
    translateAll(c, back);
    subVec3(c->rootMatrix[3], d, c->rootMatrix[3]);
    subVec3(c->prevEntityMatrix[3], d, c->prevEntityMatrix[3]);
    copyVec3(c->origin, origin);
}

// `flag` both forces the teleport and recentres the cloth on its hooks. The root goes first,
// because the recentring measures the hook offsets from the particles as the root move left them.
int ClothMoveRootAndHooks(const Mat4 root, Cloth* c, float dt, const Vec3* hooks, int flag) {
    const int teleported = ClothMoveRoot(root, c, dt, flag);
    ClothUpdateAttachments(c, hooks, 1, flag);
    return teleported;
}

int ClothLodSetMoveRoot(ClothLodSet* set, float dt, const Mat4 root, const Vec3* hooks, int flag) {
    Cloth* c = ClothLodSetCurrent(set);
    return c ? ClothMoveRootAndHooks(root, c, dt, hooks, flag) : 0;
}

// ---- Shape setters ----

void ClothCollidableSetSphere(ClothCollidable* c, const Vec3 centre, float radius) {
    // Assigning the type replaces its flag bits as well, so a disabled shape becomes enabled when
    // it is set again. The other setters do the same, and none of them touches minLod or maxLod.
    c->type = kClothSphere;
    copyVec3(c->centre, centre);
    setVec3(c->axis, 0, 1, 0);
    c->planeD = -dotVec3(c->axis, c->centre);
    c->radius = radius;
    c->halfLength = 0;
}

void ClothCollidableSetPlane(const Vec3 normal, ClothCollidable* c, const Vec3 point) {
    c->type = kClothPlane;
    copyVec3(c->centre, point);
    copyVec3(c->axis, normal);
    normalVec3(c->axis);
    c->planeD = -dotVec3(c->axis, c->centre);
    // The plane test does not read radius or halfLength; axis and planeD define it.
    c->radius = -1;
    c->halfLength = 0;
}

void ClothCollidableSetCylinder(const Vec3 p2, const Vec3 p1, ClothCollidable* c, float radius, float ext1,
                                float ext2) {
    setSegmentShape(kClothCylinder, p2, p1, c, radius, ext1, ext2);
}

void ClothCollidableSetBalloon(const Vec3 p2, const Vec3 p1, ClothCollidable* c, float radius, float ext1,
                               float ext2) {
    setSegmentShape(kClothBalloon, p2, p1, c, radius, ext1, ext2);
}

void ClothCollidableSetBox(const Vec3 axis1, ClothCollidable* c, const Vec3 centre, const Vec3 axis3,
                           const Vec3 axis2, float size1, float size2, float size3) {
    c->type = kClothBox;
    copyVec3(c->centre, centre);
    copyVec3(c->axis, axis1);
    // Only the first axis is normalized here. The caller must pass axis2 and axis3 as unit
    // vectors, perpendicular to it and to each other, since the collision test uses their dot
    // products as distances.
    normalVec3(c->axis);
    c->planeD = -dotVec3(c->axis, c->centre);
    c->halfLength = size1 * 0.5f;
    c->radius = size2;
    copyVec3(c->axis2, axis2);
    copyVec3(c->axis3, axis3);
    c->extent3 = size3;
}
