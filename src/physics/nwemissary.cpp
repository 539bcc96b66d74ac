// Emissaries: what the wrapper adds to effect pieces. Pushes and drag collected in a frame and
// applied once a step, impact records from contact starts, slowing by pushing pieces, joints that
// pin a piece to the world and their breaking, the effect force fields, and the grace period of a
// piece born inside an entity's capsule.
#include <cmath>
#include <cstdint>
#include <vector>

#include "physics/nwinternal.h"
#include "system/error.h"
#include "system/rand.h"

namespace {

// Attaches an NwEmissary to a body through its user data and uses it as a mailbox between game
// effects and the engine. Force fields and direct pushes add to the pending vectors, and
// nwUpdateEmissaries, run before each step, turns them into accelerations and empties them. In the
// other direction the contact and joint callbacks write impacts and breaks into the emissary for
// others to read. Bodies without an emissary are passed over, so most entry points begin by
// looking it up.
constexpr float kNormalTolerance = 0.1f;
constexpr float kHardwareGraceFrames = 5;
constexpr float kHardwareImpact = 0.02f;
constexpr float kSwirlAxisCosine = 0.99f;
constexpr float kInReach = 1.01f;

// One draw of the shared generator, -1 .. 1.
float signedDraw() { return float(int32_t(qrandU32())) * (1.0f / 2147483648.0f); }

bool isZero(const Vec3 v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }

// A null result is normal, either for no body or for a body that carries no emissary. The cast
// relies on body user data holding nothing but an NwEmissary.
NwEmissary* emissaryOf(const PxBody* actor) {
    return actor ? static_cast<NwEmissary*>(pxBodyUserData(actor)) : nullptr;
}

void bodyPosition(const PxBody* actor, Vec3 out) {
    PxPose pose;
    pxBodyGetPose(actor, &pose);
    setVec3(out, pose.pos[0], pose.pos[1], pose.pos[2]);
}

void recordImpact(NwEmissary* em, float impact, bool hasPoint, const Vec3 point, const Vec3 normal) {
    if (!em) return;
    // The impact keeps its maximum, while the point, normal and flags always come from the latest
    // contact. After impacts of 9 and then 4, the record reads 9 with the second contact's point.
    if (impact > em->impact) em->impact = impact;
    if (hasPoint) {
        // Exactly one of the two flags is left set, so a reader can tell whether contactPoint was
        // filled by the latest contact.
        em->flags = (em->flags | kNwEmImpactPoint) & ~kNwEmImpactNoPoint;
        copyVec3(em->contactPoint, point);
        copyVec3(em->contactNormal, normal);
    } else {
        em->flags = (em->flags | kNwEmImpactNoPoint) & ~kNwEmImpactPoint;
    }
}

void randomSpin(Vec3 out, float scale) { setVec3(out, signedDraw() * scale, signedDraw() * scale, signedDraw() * scale); }

}  // namespace

NwEmissary* nwEmissaryCreate() {
    NwEmissary* em = new NwEmissary{};
    // Points to itself at first; nwOverlapEmissaries hands out this pointer rather than the
    // emissary it found.
    em->data = em;
    // The birth frame is the start of both grace periods: the ignored partner and the early
    // contacts of a hardware scene.
    em->created = nwFrameCounter();
    return em;
}

void nwEmissaryFree(NwEmissary* em) {
    if (!em) return;
    // A joint description not yet turned into a joint belongs to the emissary. The live joint and
    // the actor do not and are left alone.
    delete em->pendingJoint;
    delete em;
}

void nwEmissaryAddVelocity(NwEmissary* em, const Vec3 v) {
    if (!em) return;
    addVec3(em->pendingVelocity, v, em->pendingVelocity);
    // The flag lets nwUpdateEmissary reach a sleeping body; without it the push would wait until
    // something else woke the piece.
    em->flags |= kNwEmVelocityPending;
}

void nwEmissaryAddAngularVelocity(NwEmissary* em, const Vec3 v) {
    if (!em) return;
    addVec3(em->pendingAngular, v, em->pendingAngular);
    em->flags |= kNwEmVelocityPending;
}

void nwEmissaryAddForce(const Vec3 v, PxBody* actor, bool constant) {
    NwEmissary* em = emissaryOf(actor);
    if (!em) return;
    // A constant acceleration stays and acts on every update without pushScale, while a plain push
    // is scaled and used up by the next update.
    if (constant)
        addVec3(em->constantAcceleration, v, em->constantAcceleration);
    else
        nwEmissaryAddVelocity(em, v);
}

void nwEmissarySetActor(PxBody* actor, NwEmissary* em) {
    if (!em) return;
    em->actor = actor;
    em->pushScale = 0;
    if (!actor) return;
    float lo[3], hi[3];
    pxBodyShapeBounds(actor, lo, hi);
    const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
    const float mass = pxBodyMass(actor);
    // The sum is half the surface of the bounding box, so broad light pieces react more strongly
    // than compact heavy ones. A 2 by 1 by 1 box of mass 2 gives 0.2 * 5 / 2 = 0.5. With no mass
    // the scale stays 0, which nwUpdateEmissary takes as no scaling.
    if (mass > 0) em->pushScale = 0.2f * (dx * dy + dy * dz + dz * dx) / mass;
}

void nwUpdateEmissaries(int slot) {
    PxWorld* scene = nwScene(slot);
    if (!scene) return;
    // Updates change no body list (releases wait in their queue), so indices stay put.
    const int n = pxWorldBodyCount(scene);
    for (int i = 0; i < n; ++i) {
        PxBody* actor = pxWorldBody(scene, i);
        NwEmissary* em = emissaryOf(actor);
        if (!em) continue;
        // An emissary whose actor is not yet linked is linked on its first update, which also
        // computes its push scale.
        if (!em->actor) nwEmissarySetActor(actor, em);
        nwUpdateEmissary(em);
    }
}

void nwUpdateEmissary(NwEmissary* em) {
    PxBody* actor = em->actor;
    if (!actor) return;
    // Ends the collision exemption set by nwUnstickNewActor. The partner is looked up by guid
    // because it may have gone since, and the guid is cleared either way so this runs once. It
    // stands before the sleep test, so a sleeping piece leaves its grace period too.
    if (em->ignorePartner && nwFrameCounter() - em->created > kNwIgnoreFrames) {
        if (PxBody* partner = nwActorGuidFind(em->ignorePartner))
            pxWorldSetPairIgnore(nwScene(0), actor, partner, false);
        em->ignorePartner = 0;
    }
    // A sleeping piece with no push waiting is left alone entirely, constant acceleration and drag
    // included.
    if (pxBodySleeping(actor) && !(em->flags & kNwEmVelocityPending)) return;

    Vec3 change, spin;
    copyVec3(change, em->pendingVelocity);
    copyVec3(spin, em->pendingAngular);
    if ((em->flags & kNwEmVelocityPending) && em->pushScale != 0) {
        scaleVec3(change, em->pushScale, change);
        scaleVec3(spin, em->pushScale, spin);
    }
    Vec3 force;
    // The constant part is added after scaling, so pushScale affects only the collected pushes.
    addVec3(em->constantAcceleration, change, force);
    // Emptied as soon as they are copied, so each push acts in one update only.
    zeroVec3(em->pendingVelocity);
    zeroVec3(em->pendingAngular);

    if (!isZero(force)) {
        Vec3 lin, ang;
        pxBodyGetLinearVelocity(actor, lin);
        pxBodyGetAngularVelocity(actor, ang);
        const float sl = pxBodySleepLinearVelocity(actor), sa = pxBodySleepAngularVelocity(actor);
        // A constant acceleration alone does not keep a resting piece awake.
        const bool resting = lengthVec3Squared(lin) < sl * sl && lengthVec3Squared(ang) < sa * sa;
        // The last argument wakes the body, so the call is skipped when only the constant part is
        // left and both speeds are under the sleep thresholds.
        if (!(isZero(change) && resting)) pxBodyAddForce(actor, force, kPxAcceleration, true);
    }
    if (!isZero(spin)) pxBodyAddTorque(actor, spin, kPxAcceleration, true);

    // Drag removes a fixed share of linear speed per update, whatever the frame time: a drag of
    // 0.1 takes 100 to 90, then 81. While the joint holds, a non-zero jointDrag replaces the
    // ordinary drag instead of adding to it. Spin is not slowed.
    float keep = 1;
    if ((em->flags & kNwEmHasJoint) && em->jointDrag != 0)
        keep = 1 - em->jointDrag;
    else if (em->drag != 0)
        keep = 1 - em->drag;
    if (keep != 1) {
        Vec3 lin;
        pxBodyGetLinearVelocity(actor, lin);
        scaleVec3(lin, keep, lin);
        pxBodySetLinearVelocity(actor, lin);
    }
    em->flags &= ~kNwEmVelocityPending;
}

void nwContactNotify(const PxContactPair& pair, uint32_t events) {
    PxBody* a = pair.bodies[0];
    PxBody* b = pair.bodies[1];
    NwEmissary* ems[2] = {emissaryOf(a), emissaryOf(b)};
    if (events & kPxNotifyStartTouch) {
        // A capsule on either side ends the whole call, so it leaves no impact and its touch event
        // is not handled either.
        if (pxBodyShapeType(a) == kPxShapeCapsule || pxBodyShapeType(b) == kPxShapeCapsule) return;
        // Hardware scenes use no contact forces or points here: each emissary gets at least a
        // fixed small impact without a point. If either piece is younger than the grace period,
        // neither is marked.
        if (nwFlags().hardwareScene) {
            for (NwEmissary* em : ems)
                if (em && nwFrameCounter() - em->created < kHardwareGraceFrames) return;
            for (NwEmissary* em : ems) {
                if (!em) continue;
                if (em->impact < kHardwareImpact) em->impact = kHardwareImpact;
                em->flags = (em->flags | kNwEmImpactNoPoint) & ~kNwEmImpactPoint;
            }
            return;
        }
        const float* nf = pair.normalForce;
        const float* ff = pair.frictionForce;
        // A sum of squares, not a force: a normal force of (3, 0, 4) without friction gives 25.
        // Thresholds compared with impact must be squared as well.
        const float impact = nf[0] * nf[0] + nf[1] * nf[1] + nf[2] * nf[2] + ff[0] * ff[0] + ff[1] * ff[1] + ff[2] * ff[2];
        Vec3 point = {0, 0, 0}, normal = {0, 1, 0};
        if (pair.hasPoint) {
            setVec3(point, pair.point[0], pair.point[1], pair.point[2]);
            setVec3(normal, pair.normal[0], pair.normal[1], pair.normal[2]);
            // A normal whose squared length is off 1 by more than the tolerance is replaced by
            // straight up, since the flip and the offset below need a unit vector.
            if (std::fabs(lengthVec3Squared(normal) - 1) > kNormalTolerance) setVec3(normal, 0, 1, 0);
            const bool dynA = pxBodyKind(a) != kPxBodyStatic, dynB = pxBodyKind(b) != kPxBodyStatic;
            // When just one body is static, the normal is turned to point from the contact towards
            // the other one. Between two moving or two static bodies there is no preferred side,
            // so it stays as reported.
            if (dynA != dynB) {
                Vec3 pos, towards;
                bodyPosition(dynA ? a : b, pos);
                subVec3(pos, point, towards);
                if (dotVec3(towards, normal) < 0) scaleVec3(normal, -1, normal);
            }
            // Lifts the point off the surface along the normal, then scatters it a little so
            // repeated hits do not share one spot.
            scaleAddVec3(point, kNwImpactOffset, normal, point);
            for (float& c : point) c += signedDraw() * kNwImpactJitter;
        }
        for (NwEmissary* em : ems) recordImpact(em, impact, pair.hasPoint, point, normal);
    }
    // Here a flagged piece slows whatever touches it; its own motion is not changed.
    if ((events & kPxNotifyTouch) && !nwFlags().hardwareScene) {
        PxBody* bodies[2] = {a, b};
        for (int i = 0; i < 2; ++i) {
            if (!ems[i] || !(ems[i]->flags & kNwEmSlowsToucher)) continue;
            PxBody* self = bodies[i];
            PxBody* other = bodies[1 - i];
            Vec3 vs, vo, rel, ps, po, dir;
            pxBodyGetLinearVelocity(self, vs);
            pxBodyGetLinearVelocity(other, vo);
            subVec3(vo, vs, rel);
            bodyPosition(self, ps);
            bodyPosition(other, po);
            subVec3(ps, po, dir);
            // Positive means the other body is closing in. With self at rest at x = 10 and the
            // other at x = 0 moving at 5, rel is 5 and dir is 10, so 50 > 0 and it is slowed;
            // moving away at -5 it keeps its speed.
            if (dotVec3(rel, dir) > 0) {
                Vec3 ang;
                scaleVec3(vo, kNwTouchSlowing, vo);
                pxBodySetLinearVelocity(other, vo);
                pxBodyGetAngularVelocity(other, ang);
                scaleVec3(ang, kNwTouchSlowing, ang);
                pxBodySetAngularVelocity(other, ang);
            }
        }
    }
}

bool nwJointBreakNotify(float impulse, PxJoint* joint) {
    (void)impulse;
    NwEmissary* em = emissaryOf(pxJointBody(joint));
    if (em) {
        // The anchor is read during the callback, while the joint can still be asked, and kept
        // because the pointer is dropped right after.
        float anchor[3];
        pxJointGlobalAnchor(joint, anchor);
        setVec3(em->brokenJointPoint, anchor[0], anchor[1], anchor[2]);
        // Clearing the joint flag also returns the piece to its ordinary drag at the next update.
        em->flags = (em->flags & ~kNwEmHasJoint) | kNwEmJointBroke;
        em->joint = nullptr;
    }
    return true;
}

// Only prepares the description and leaves it on the emissary as pendingJoint; no joint is made
// here. Axes missing from dofs are locked, and axes present are free with a limit of 0 and limited
// otherwise.
void nwCreateD6JointDesc(const Mat4 pose, NwEmissary* em, int dofs, const Vec3 anchor, float linearLimit,
                         float angularLimitDegrees, float breakForce, float breakTorque, float linearSpring,
                         float linearDamping, float angularSpring, float angularDamping) {
    if (!em) return;
    PxD6Desc* d = new PxD6Desc;
    // The engine side takes radians: a limit of 90 degrees becomes about 1.571.
    const float angular = angularLimitDegrees * (kPi / 180);
    const int rotations[3] = {kPhysJointRotateX, kPhysJointRotateY, kPhysJointRotateZ};
    for (int i = 0; i < 3; ++i) {
        if (!(dofs & rotations[i]))
            d->angularMotion[i] = kPxMotionLocked;
        else
            d->angularMotion[i] = angularLimitDegrees == 0 ? kPxMotionFree : kPxMotionLimited;
    }
    d->twistLimit = d->swingLimit = angular;
    // Without an angular spring no rotation is driven, and angularDamping is then not passed on
    // either.
    if (angularSpring != 0) {
        d->twistDrive = dofs & kPhysJointRotateX;
        d->swingDrive = dofs & (kPhysJointRotateY | kPhysJointRotateZ);
        d->angularSpring = angularSpring;
        d->angularDamping = angularDamping;
    }
    const int translations[3] = {kPhysJointTranslateX, kPhysJointTranslateY, kPhysJointTranslateZ};
    for (int i = 0; i < 3; ++i) {
        const bool set = dofs & translations[i];
        d->linearMotion[i] = !set ? kPxMotionLocked : linearLimit == 0 ? kPxMotionFree : kPxMotionLimited;
        d->linearDrive[i] = set && linearSpring != 0;
    }
    d->linearLimit = linearLimit;
    d->linearSpring = linearSpring;
    d->linearDamping = linearDamping;
    // The local normal and axis are the piece's Y and X, so their world partners must be rows 1
    // and 0 of the pose. Both frames then coincide when the joint is made and it starts without
    // strain.
    setVec3(d->localNormal, 0, 1, 0);
    setVec3(d->localAxis, 1, 0, 0);
    copyVec3(d->localAnchor, anchor);
    copyVec3(d->worldNormal, pose[1]);
    copyVec3(d->worldAxis, pose[0]);
    Vec3 world;
    mulVecMat4(pose, anchor, world);
    copyVec3(d->worldAnchor, world);
    d->maxForce = breakForce;
    d->maxTorque = breakTorque;
    // At most one description waits at a time; a newer one replaces and frees the older.
    delete em->pendingJoint;
    em->pendingJoint = d;
}

void nwApplyForceField(const Vec3 centre, PxBody* actor, float radius, float power, float jitter, float centripetal,
                       int type, const Mat4* pose) {
    NwEmissary* em = emissaryOf(actor);
    if (!em || type == kPhysForceNone || type == kPhysForceDrag) return;
    // One draw per call, shared by push and spin: power 100 with jitter 20 gives a strength from
    // 80 to 120.
    const float strength = power + jitter * signedDraw();
    float lo[3], hi[3];
    pxBodyShapeBounds(actor, lo, hi);
    const bool inside = centre[0] >= lo[0] && centre[0] <= hi[0] && centre[1] >= lo[1] && centre[1] <= hi[1] &&
                        centre[2] >= lo[2] && centre[2] <= hi[2];
    Vec3 nearest, toNearest;
    // Clamping the centre to the bounds gives the closest point of the box, so a large piece is
    // hit by its near side even if its middle is out of range. With the centre inside, the
    // difference is zero, which is why those cases take their direction from the body position
    // instead.
    for (int k = 0; k < 3; ++k) nearest[k] = std::fmin(std::fmax(centre[k], lo[k]), hi[k]);
    subVec3(nearest, centre, toNearest);
    const float d = lengthVec3(toNearest);
    // Distance as a share of the radius: 25 of 100 gives 0.25. A radius of 0 gives 0, which means
    // no weakening with distance for the types using 1 - reach.
    const float reach = radius != 0 ? d / radius : 0;
    Vec3 pos;
    bodyPosition(actor, pos);
    auto fromCentre = [&](Vec3 out) {
        subVec3(pos, centre, out);
        if (isZero(out))
            setVec3(out, 0, 1, 0);
        else
            normalVec3(out);
    };
    Vec3 change, spin;
    switch (type) {
    case kPhysForceOut:
    case kPhysForceIn: {
        Vec3 dir;
        float falloff;
        if (inside) {
            subVec3(pos, centre, dir);
            // A piece exactly at the centre has no direction to normalise, so it goes straight up.
            if (isZero(dir)) {
                setVec3(dir, 0, 1, 0);
            } else {
                normalVec3(dir);
                // Tilts the push upwards without normalising again: a level (1, 0, 0) becomes (1,
                // 1, 0), about 1.41 times as strong.
                dir[1] += 1;
            }
            falloff = 1;
        } else {
            copyVec3(dir, toNearest);
            normalVec3(dir);
            if (type == kPhysForceOut) {
                // The outward push fades to nothing at the radius: a distance of 25 in 100 leaves
                // 0.75.
                falloff = 1 - reach;
                if (falloff <= 0) return;
            } else {
                if (reach > kInReach) return;
                // The negative sign turns the direction back to the centre, and the pull grows
                // with distance: 25 in 100 gives -0.25, 100 gives -1.
                falloff = -reach;
                if (falloff == 0) return;
            }
        }
        scaleVec3(dir, falloff * strength, change);
        randomSpin(spin, falloff * strength);
        break;
    }
    case kPhysForceUp:
    case kPhysForceForward:
    case kPhysForceSide: {
        if (!pose) {
            Errorf("Failed to pass a mat3 xform pointer!\n");
            return;
        }
        // Picks the row of the field's pose to push along: 1 for up, 2 for forward, 0 for side.
        // The direction is the same wherever the piece is.
        const int row = type == kPhysForceUp ? 1 : type == kPhysForceForward ? 2 : 0;
        const float falloff = inside ? 1 : 1 - reach;
        // Written as a negation so that a falloff that is not a number is refused too.
        if (!(falloff > 0)) return;
        scaleVec3((*pose)[row], falloff * strength, change);
        randomSpin(spin, falloff * strength);
        break;
    }
    case kPhysForceCWSwirl:
    case kPhysForceCCWSwirl: {
        if (!pose) {
            Errorf("Failed to pass a mat3 xform pointer!\n");
            return;
        }
        Vec3 axis, dir;
        copyVec3(axis, (*pose)[1]);
        if (type == kPhysForceCWSwirl) scaleVec3(axis, -1, axis);
        float falloff;
        if (inside) {
            fromCentre(dir);
            scaleVec3(axis, -1, axis);
            falloff = 1;
        } else {
            copyVec3(dir, toNearest);
            normalVec3(dir);
            falloff = 1 - reach;
            if (falloff <= 0) return;
        }
        zeroVec3(change);
        // Nearly along the axis the cross product is close to zero and gives no useful direction,
        // so the piece gets spin alone.
        if (dotVec3(dir, axis) < kSwirlAxisCosine) {
            Vec3 tangent;
            // At right angles to both the outward direction and the axis: (1, 0, 0) with axis (0,
            // 1, 0) gives (0, 0, 1).
            crossVec3(dir, axis, tangent);
            scaleVec3(tangent, falloff * strength, change);
            if (centripetal != 0) {
                Vec3 radial;
                // Takes the part along the axis out of the direction, so the centripetal pull
                // draws the piece towards the axis, not towards the centre point. This pull uses
                // the full strength without falloff.
                scaleAddVec3(dir, -dotVec3(dir, axis), axis, radial);
                scaleAddVec3(change, -centripetal * strength, radial, change);
            }
        }
        scaleVec3(axis, falloff * strength, spin);
        break;
    }
    default: return;
    }
    // Goes through the collecting functions, so several fields in one frame add up and the flag is
    // set that lets them act on a sleeping piece.
    if (!isZero(change)) nwEmissaryAddVelocity(em, change);
    if (!isZero(spin)) nwEmissaryAddAngularVelocity(em, spin);
}

void nwUnstickNewActor(PxBody* actor, int slot) {
    PxWorld* scene = nwScene(slot);
    if (!scene || !actor || nwFlags().hardwareScene) return;
    float lo[3], hi[3];
    pxBodyShapeBounds(actor, lo, hi);
    PxBody* found = nullptr;
    // Looks only in the entity group and takes a single hit, ignoring the new body itself.
    if (pxWorldOverlapBox(scene, lo, hi, 1u << kNwShapeGroupEntity, &found, 1) < 1 || found == actor) return;
    pxWorldSetPairIgnore(scene, found, actor, true);
    NwEmissary* mine = emissaryOf(actor);
    // Remembering the guid is what lets nwUpdateEmissary switch the collision back on after the
    // grace frames; it needs an emissary on both sides.
    if (emissaryOf(found) && mine) mine->ignorePartner = emissaryOf(found)->actorGuid;
}

int nwOverlapEmissaries(const Vec3 centre, float radius, NwEmissary** out, int room, int slot) {
    PxWorld* scene = nwScene(slot);
    if (!scene || room <= 0) return 0;
    std::vector<PxBody*> found(static_cast<size_t>(room));
    // The room limits bodies, not emissaries. Bodies without one are skipped, so the result can be
    // smaller than room, and out never receives more than room entries.
    const int n = pxWorldOverlapSphere(scene, centre, radius, found.data(), room);
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (NwEmissary* em = emissaryOf(found[i])) out[count++] = static_cast<NwEmissary*>(em->data);
    return count;
}
