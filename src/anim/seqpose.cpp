// Bone posing, blending, body shape and registration.
#include "anim/seqpose.h"

#include <cmath>
#include <cstring>

#include "anim/animtrack.h"
#include "anim/enttype.h"
#include "anim/gfxtree.h"
#include "anim/seqdebug.h"
#include "anim/seqdef.h"
#include "anim/seqinst.h"

namespace {

// Switches the arm correction in seqFixRegistration; the hips correction there does not depend on
// it.
bool g_armFix = true;
// Besides printing the elbow angles, this makes seqFixRegistration solve the arms even when shape
// or weight would let it skip them.
bool g_fixRegDebug = false;

// Bone 37 is bit 5 of word 1. A bone outside the set reads as false here and is ignored by the two
// setters, so a bad id cannot touch other memory.
bool bitGet(const uint32_t* bits, int b) { return b >= 0 && b < kSeqBoneSetWords * 32 && (bits[b >> 5] >> (b & 31)) & 1; }
void bitSet(uint32_t* bits, int b) {
    if (b >= 0 && b < kSeqBoneSetWords * 32) bits[b >> 5] |= 1u << (b & 31);
}
void bitClear(uint32_t* bits, int b) {
    if (b >= 0 && b < kSeqBoneSetWords * 32) bits[b >> 5] &= ~(1u << (b & 31));
}

// A negative scale is negated for the skinny vector, so -0.5 gives half of it outward or inward as
// its own signs say. The left side mirrors x. The instance must have a type, which both callers
// check first.
void shoulderOffset(const SeqInst* inst, bool left, Vec3 out) {
    const EntType* t = inst->type;
    const float s = inst->shoulderScale;
    if (s <= 0) scaleVec3(t->shoulderScaleSkinny, -s, out);
    else scaleVec3(t->shoulderScaleFat, s, out);
    if (left) out[0] = -out[0];
}

void diag(Mat3 m, float x, float y, float z, bool local) {
    const Vec3 v = {x, y, z};
    if (local) scaleMat3Rows(m, v);   // the node's own frame, and so everything below it
    else scaleMat3Vec3(m, v);         // the parent's frame
}

// Right-handed rotation about a unit axis, as a matrix for row vectors (the quaternion's own
// matrix turns rows the other way, so its angle is negated).
void axisAngleMat(const Vec3 axis, float angle, Mat3 out) {
    const float s = std::sin(-angle / 2);
    Quat q = {axis[0] * s, axis[1] * s, axis[2] * s, std::cos(-angle / 2)};
    quatToMat3(q, out);
}

// Turns a node by a rotation given in chest space, about its own origin.
void turnInChest(GfxNode* node, const Mat3 parentInChest, const Mat3 rot) {
    // Solves new * parent = old * parent * rot for the node's own matrix. Only the 3x3 part is
    // written, so the node keeps its place, and a parent that cannot be inverted leaves the node
    // unchanged.
    Mat3 a, b, inv;
    mulMat3(node->mat, parentInChest, a);   // the node's rotation in chest space
    mulMat3(a, rot, b);
    // Parent rotations may carry scale: the true inverse keeps the turn exact.
    if (!invertMat3(parentInChest, inv)) return;
    mulMat3(b, inv, node->mat);
}

// One arm's nodes from the collar outward, borrowed from the graphics tree. All but wep must be
// set before composeChain is called.
struct ArmChain {
    GfxNode* col;
    GfxNode* uarm;
    GfxNode* larm;
    GfxNode* hand;
    GfxNode* wep;
};

// Chest-space matrices of the chain: collar, upper arm, lower arm, hand, weapon.
void composeChain(const ArmChain& c, Mat4 out[5]) {
    // The collar hangs directly under the chest, so its own matrix is already in chest space. Each
    // further bone is multiplied by the result of the one before.
    copyMat3(out[0], c.col->mat);
    copyVec3(out[0][3], c.col->mat[3]);
    mulMat4(c.uarm->mat, out[0], out[1]);
    mulMat4(c.larm->mat, out[1], out[2]);
    mulMat4(c.hand->mat, out[2], out[3]);
    if (c.wep) mulMat4(c.wep->mat, out[3], out[4]);
    else copyMat3(out[4], out[3]), copyVec3(out[4][3], out[3][3]);
}

// Bends the elbow until the distance from shoulder to end is right, then swings the whole arm onto
// the target. The matrices must already be posed, since the present pose is the starting point.
void fixArm(SeqInst* inst, GfxNode* chest, bool left) {
    const uint32_t o = inst->handle;
    ArmChain c;
    // Each search starts below the bone found before it, so one missing link leaves the rest null
    // and the arm is left alone.
    c.col = gfxTreeFindNodeEx(left ? kBoneColL : kBoneColR, o, chest->child, false);
    c.uarm = c.col ? gfxTreeFindNodeEx(left ? kBoneUArmL : kBoneUArmR, o, c.col->child, false) : nullptr;
    c.larm = c.uarm ? gfxTreeFindNodeEx(left ? kBoneLArmL : kBoneLArmR, o, c.uarm->child, false) : nullptr;
    c.hand = c.larm ? gfxTreeFindNodeEx(left ? kBoneHandL : kBoneHandR, o, c.larm->child, false) : nullptr;
    if (!c.hand) return;
    c.wep = inst->weaponRegistration ? gfxTreeFindNodeEx(left ? kBoneWepL : kBoneWepR, o, c.hand->child, false) : nullptr;
    // With weapon registration on and a weapon bone present, the weapon is brought to the target;
    // otherwise the hand is.
    const int endIndex = c.wep ? 4 : 3;

    Mat4 shaped[5];
    composeChain(c, shaped);
    Vec3 target;
    copyVec3(target, shaped[endIndex][3]);
    if (inst->shoulderScale != 0) {
        Vec3 off, saved;
        shoulderOffset(inst, left, off);
        copyVec3(saved, c.col->mat[3]);
        // The collar is moved only for this one composition, to see where the end would be without
        // the shoulder offset. It must be put back, because the later steps read the same node.
        subVec3(c.col->mat[3], off, c.col->mat[3]);
        Mat4 plain[5];
        composeChain(c, plain);
        copyVec3(c.col->mat[3], saved);
        Vec3 d;
        subVec3(plain[endIndex][3], shaped[endIndex][3], d);
        scaleAddVec3(shaped[endIndex][3], inst->armFixWeight, d, target);
    }
    // The arm scale is taken out of the lengths: the chain is solved as the unscaled arm.
    Vec3 s, e, h, se, eh, st;
    copyVec3(s, shaped[1][3]);
    copyVec3(e, shaped[2][3]);
    copyVec3(h, shaped[endIndex][3]);
    subVec3(e, s, se);
    subVec3(h, e, eh);
    subVec3(target, s, st);
    const float upper = lengthVec3(se), lower = lengthVec3(eh), dist = lengthVec3(st);
    // These lengths are divisors below, and a zero one gives no direction to turn.
    if (upper <= 0 || lower <= 0 || dist <= 0) return;
    // Law of cosines for the angle inside the elbow: lengths 3 and 4 with distance 5 give 0, a
    // right angle. A distance of 8 gives -1.625, which is clamped to -1, the straight arm, since
    // the target is out of reach.
    float cosWant = (upper * upper + lower * lower - dist * dist) / (2 * upper * lower);
    cosWant = cosWant < -1 ? -1 : cosWant > 1 ? 1 : cosWant;
    Vec3 es, normal;
    // Both vectors must start at the elbow for the inside angle, so the upper arm is reversed.
    scaleVec3(se, -1, es);
    float cosHave = dotVec3(es, eh) / (upper * lower);
    cosHave = cosHave < -1 ? -1 : cosHave > 1 ? 1 : cosHave;
    crossVec3(se, eh, normal);
    float nl = lengthVec3(normal);
    // The cross product grows with both lengths, so the limit does too; this tests the sine of the
    // bend, whatever the arm's size.
    if (nl <= 1e-6f * upper * lower) {
        // A straight arm spans no plane: bend it about any axis across it.
        const Vec3 up = {0, 1, 0}, side = {0, 0, 1};
        // The second axis is used when the upper arm is nearly vertical, where a cross product
        // with the first would vanish.
        crossVec3(se, std::fabs(se[1]) < 0.9f * upper ? up : side, normal);
        nl = lengthVec3(normal);
    }
    if (nl > 1e-6f) {
        scaleVec3(normal, 1 / nl, normal);
        // Opening the elbow turns the lower arm about the plane's normal.
        const float turn = std::acos(cosHave) - std::acos(cosWant);
        Mat3 rot;
        axisAngleMat(normal, turn, rot);
        turnInChest(c.larm, shaped[1], rot);
    }
    // Then the whole arm is turned so that it points at the target.
    Mat4 now[5];
    // The bend has moved the end of the arm, so its position is worked out again before aiming.
    composeChain(c, now);
    Vec3 reach, want;
    subVec3(now[endIndex][3], now[1][3], reach);
    copyVec3(want, st);
    const float rl = lengthVec3(reach);
    if (rl <= 1e-6f) return;
    scaleVec3(reach, 1 / rl, reach);
    scaleVec3(want, 1 / dist, want);
    Vec3 axis;
    crossVec3(reach, want, axis);
    const float al = lengthVec3(axis);
    // The arm already lies along the line to the target, and there is no axis to turn about.
    if (al <= 1e-6f) return;
    scaleVec3(axis, 1 / al, axis);
    float cosA = dotVec3(reach, want);
    cosA = cosA < -1 ? -1 : cosA > 1 ? 1 : cosA;
    Mat3 rot;
    axisAngleMat(axis, std::acos(cosA), rot);
    // The collar has not changed since the first composition, so shaped[0] is still the upper
    // arm's parent.
    turnInChest(c.uarm, shaped[0], rot);
    if (g_fixRegDebug)
        seqDebugText(2, left ? 15 : 16, "%s Theta: %.2f  Scale: %.2f", left ? " Left" : "Right", double(std::acos(cosWant)),
                     double(inst->armScale));
}

}  // namespace

void seqSetArmFix(bool on) { g_armFix = on; }
void seqSetFixRegDebug(bool on) { g_fixRegDebug = on; }

// Gives the share of the remaining gap to close in this step. With interpolate 4, times 1, 2, 3
// and 4 give 1/4, 1/3, 1/2 and 1, which closes a fixed gap in equal parts. With interpolate 0 the
// result is 1 at once.
float seqBlendFactor(int interpolate, float t) {
    return t < float(interpolate) ? 1 / (float(interpolate) + 1 - t) : 1.0f;
}

// Moves the new pose part of the way from the last stored one, writing the result back into rot
// and pos. Each pending bit stays set until its part has nearly arrived; after that the animation
// is used directly.
void seqBlendBone(SeqInst* inst, int b, Quat rot, Vec3 pos, float c, int* flags) {
    if ((!bitGet(inst->animatedNow, b) && !bitGet(inst->animatedPrev, b)) || c >= 1) {
        bitClear(inst->rotBlendPending, b);
        bitClear(inst->posBlendPending, b);
        return;
    }
    LastBoneTransforms* last = inst->lastBones;
    if (!last || b < 0 || b >= kBoneCount) return;
    if (bitGet(inst->rotBlendPending, b)) {
        Quat out;
        quatInterp(c, last->rot[b], rot, out);
        *flags |= kSeqPoseBlended;
        float d = out[0] * rot[0] + out[1] * rot[1] + out[2] * rot[2] + out[3] * rot[3];
        // The absolute value is needed because a quaternion and its negative are the same
        // rotation. At a time step of 1 the blend ends at 0.9997.
        if (std::fabs(d) >= 1 - inst->timeStep * 0.0003f) bitClear(inst->rotBlendPending, b);
        // Comes after the test above, which still needs the unblended rotation.
        std::memcpy(rot, out, sizeof(Quat));
    }
    if (bitGet(inst->posBlendPending, b)) {
        Vec3 step, out;
        subVec3(pos, last->pos[b], step);
        scaleVec3(step, c, step);
        addVec3(last->pos[b], step, out);
        *flags |= kSeqPoseBlended;
        if (lengthVec3(step) <= inst->timeStep * 0.001f) bitClear(inst->posBlendPending, b);
        copyVec3(pos, out);
    }
}

// Samples the track, adds the body shape's offsets, blends, and only then builds the matrix and
// scales it. A node without a track keeps its matrix.
void seqAnimateBone(SeqInst* inst, GfxNode* node, int frame, float fraction, float blend, int* flags) {
    const BoneAnimTrack* track = node->animTrack;
    if (!track) return;
    const int b = node->boneId;
    const bool interp = !(inst->anim.move && (inst->anim.move->flags & kMoveNoInterp));
    Quat q = {0, 0, 0, 1};
    Vec3 p = {0, 0, 0};
    animGetBoneRotation(frame, fraction, track, q, interp);
    animGetBonePosition(track, frame, fraction, p, interp);
    const EntType* t = inst->type;
    if (t) {
        if (b == kBoneNeck || b == kBoneHead) p[1] -= t->neckScale[1] * inst->skinnyAmount;
        else if (b == kBoneColR || b == kBoneColL) {
            Vec3 off;
            shoulderOffset(inst, b == kBoneColL, off);
            addVec3(p, off, p);
        } else if (b == kBoneULegR || b == kBoneULegL) {
            Vec3 off;
            scaleVec3(t->hipScale, inst->hipScale, off);
            if (b == kBoneULegL) off[0] = -off[0];
            addVec3(p, off, p);
        }
    }
    subVec3(p, node->restOffset, p);
    if (interp) {
        if (blend < 1 && (bitGet(inst->rotBlendPending, b) || bitGet(inst->posBlendPending, b)))
            seqBlendBone(inst, b, q, p, blend, flags);
        if (inst->lastBones && b >= 0 && b < kBoneCount) {
            // Stored before the scaling below, so the next blend starts from a plain rotation and
            // position.
            std::memcpy(inst->lastBones->rot[b], q, sizeof(Quat));
            copyVec3(inst->lastBones->pos[b], p);
        }
        bitSet(inst->animatedNow, b);
    }
    // Overwrites the 3x3 part, so turns and scales from the last frame do not build up, and this
    // frame's must follow it.
    quatToMat3(q, node->mat);
    copyVec3(node->mat[3], p);

    const float g = inst->legScale, a = inst->armScale;
    switch (b) {
        case kBoneHips:
            if (g != 0 && t) diag(node->mat, 1, 1 / (1 + t->legScaleRatio * g), 1, false);
            break;
        case kBoneWaist:
            if (inst->waistPitch != 0) pitchMat3(node->mat, inst->waistPitch);
            if (inst->waistRoll != 0) rollMat3(node->mat, inst->waistRoll);
            break;
        case kBoneChest:
            if (inst->chestYaw != 0) yawMat3(node->mat, inst->chestYaw);
            break;
        case kBoneHead:
            diag(node->mat, 1 + inst->headScale[0], 1 + inst->headScale[1], 1 + inst->headScale[2], true);
            if (inst->headYaw != 0) yawMat3(node->mat, inst->headYaw);
            break;
        case kBoneLArmR:
        case kBoneLArmL:
            // The scale passes down to the hand and weapon. The weapon's case takes it out again:
            // with a at 0.25, 1.25 times 0.8 is 1.
            if (a != 0) diag(node->mat, 1 + a, 1 + a, 1 + a, true);
            break;
        case kBoneULegR:
        case kBoneULegL:
            if (g != 0) diag(node->mat, 1, 1 + g, 1, true);
            break;
        case kBoneLLegR:
        case kBoneLLegL:
            if (g != 0) {
                // First removes the stretch inherited from the upper leg, then stretches along the
                // lower leg's own axis; otherwise a bent knee would skew the shape. With g at 0.2
                // that is 1/1.2, then 1.2. The foot only removes it. The knee's offset is
                // untouched, so the leg still gets longer.
                diag(node->mat, 1, 1 / (1 + g), 1, false);
                diag(node->mat, 1, 1 + g, 1, true);
            }
            break;
        case kBoneFootR:
        case kBoneFootL:
            if (g != 0) diag(node->mat, 1, 1 / (1 + g), 1, false);
            break;
        case kBoneWepL:
        case kBoneWepR:
            if (a != 0) diag(node->mat, 1 / (1 + a), 1 / (1 + a), 1 / (1 + a), false);
            break;
        default: break;
    }
}

void seqAnimateBones(SeqInst* inst, GfxNode* first, int frame, float fraction, float blend, int* flags) {
    for (GfxNode* n = first; n; n = n->next) {
        // Skipping a node here, or for lack of usage flags, skips everything below it too. A node
        // marked kGfxNodeNoPose is only left unposed itself, and its children are still visited.
        if (n->owner != inst->handle) continue;
        if (!n->usageFlags) {
            seqDebugRejectedNodes(n, inst);
            continue;
        }
        if (!(n->flags & kGfxNodeNoPose)) seqAnimateBone(inst, n, frame, fraction, blend, flags);
        seqDebugAnimatedBone(n, inst);
        seqAnimateBones(inst, n->child, frame, fraction, blend, flags);
    }
}

// Uses the frame and timeStep left by the move selection, so that must run first.
void seqAnimate(SeqInst* inst) {
    if (!inst || !inst->gfxRoot) return;
    int flags = 0;
    const float step = inst->timeStep;
    // Tested before the step is added, as the time is no longer 0 afterwards.
    if (inst->timeInMove == 0) flags |= kSeqPoseFirstFrame;
    inst->timeInMove += step;
    const SeqMove* m = inst->anim.move;
    const bool fix = m && (m->flags & (kMoveFixArmReg | kMoveFixWeaponReg));
    // Fades the correction in and out instead of switching it: at a step of 0.25 it takes four
    // steps from 0 to 1.
    inst->armFixWeight += fix ? step : -step;
    inst->armFixWeight = inst->armFixWeight < 0 ? 0 : inst->armFixWeight > 1 ? 1 : inst->armFixWeight;
    inst->weaponRegistration = m && (m->flags & kMoveFixWeaponReg);
    // Frame 12.75 is sampled as frame 12 with a fraction of 0.75.
    const int whole = int(inst->anim.frame);
    const float fraction = inst->anim.frame - float(whole);
    const float blend = seqBlendFactor(m ? m->interpolate : 0, inst->timeInMove);
    seqAnimateBones(inst, inst->gfxRoot->child, whole, fraction, blend, &flags);
}

// Runs after seqAnimate, because it corrects the matrices built there and a new pose would
// overwrite its work.
void seqFixRegistration(SeqInst* inst) {
    if (!inst || !inst->gfxRoot) return;
    const SeqMove* m = inst->anim.move;
    if (inst->gfxRoot->child && inst->geomScale[1] != 1 && inst->geomScale[1] != 0 && m && (m->flags & kMoveFixHipsReg)) {
        // Cancels the height scale in the hips' position: a scale of 1.25 multiplies all three
        // coordinates by 0.8. The test above keeps 0 from being a divisor.
        if (GfxNode* hips = seqFindBoneNode(inst, kBoneHips, false)) scaleVec3(hips->mat[3], 1 / inst->geomScale[1], hips->mat[3]);
    }
    if (!g_armFix || !inst->type) return;
    // Skips the solving when the shoulders and arms are practically unshaped or the correction has
    // faded out.
    if (!g_fixRegDebug && ((std::fabs(inst->shoulderScale) <= 0.01f && inst->armScale == 0) || inst->armFixWeight <= 0.001f)) return;
    GfxNode* chest = seqFindBoneNode(inst, kBoneChest, false);
    if (!chest) return;
    fixArm(inst, chest, true);
    fixArm(inst, chest, false);
}
