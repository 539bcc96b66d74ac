// Posing a skeleton from a ragdoll: the driven bones take their nodes' rotations, the hands a
// relaxed pose, and the body's orientation comes from the root; the fade back to the animation
// blends from that pose to the animated one.
#include <cstring>
#include "core/standin.h"

#include "app/cmdcontrol.h"
#include "entity/bones.h"
#include "entity/entity.h"
#include "entity/entseq.h"
#include "movement/ragdoll.h"

namespace {

// The skeleton's bone frames bend fingers about their z axis and fold thumbs about their x axis.
constexpr float kRad = kPi / 180.0f;
constexpr float kFingerCurl = 90 * kRad;
constexpr float kThumbFold = -90 * kRad;
constexpr float kThumbBase = -140 * kRad;
constexpr float kThumbBaseTurn = 40 * kRad;

struct Relaxed {
    Quat q[kBoneCount];
    Relaxed() {
        for (Quat& r : q) r[0] = r[1] = r[2] = 0, r[3] = 1;
        quatFromAngleZ(q[13], kFingerCurl);  // F1_R
        quatFromAngleZ(q[15], kFingerCurl);  // F2_R
        quatFromAngleZ(q[14], -kFingerCurl);  // F1_L
        quatFromAngleZ(q[16], -kFingerCurl);  // F2_L
        quatFromAngleX(q[17], kThumbFold);  // T1_R
        quatFromAngleX(q[18], kThumbFold);  // T1_L
        Quat base, turn;
        quatFromAngleX(base, kThumbBase);
        quatFromAngleZ(turn, kThumbBaseTurn);
        quatMultiply(turn, base, q[21]);  // T3_R
        quatFromAngleZ(turn, -kThumbBaseTurn);
        quatMultiply(turn, base, q[22]);  // T3_L
    }
};

const Relaxed& relaxed() {
    static const Relaxed r;
    return r;
}

bool canPose() { return VTR_HOOK_INSTALLED(entSvcSeq(), setBoneRotation); }

void setBone(SeqInst* seq, int bone, const Quat q, bool clearOffset) {
    entSvcSeq().setBoneRotation(seq, bone, q, clearOffset);
}

int skeleton(SeqInst* seq, EntSeqBoneRotation* out) {
    return VTR_CALL_HOOK(entSvcSeq(), skeletonBones, seq, out, kSkeletonBoneMax);
}

// The root's rotation relative to its owner: the owner carries the body's orientation.
void rootInOwner(const Ragdoll* root, Quat out) {
    std::memcpy(out, root->rotation, sizeof(Quat));
    if (!root->owner) return;
    Quat owner, inverse;
    mat3ToQuat(root->owner->mat, owner);
    quatConjugate(inverse, owner);
    quatMultiply(inverse, root->rotation, out);
}

}  // namespace

void ragdollRelaxedRotation(int boneId, Quat out) {
    static constexpr Quat kIdentity = {0, 0, 0, 1};
    const float* q = boneId >= 0 && boneId < kBoneCount ? relaxed().q[boneId] : kIdentity;
    std::memcpy(out, q, sizeof(Quat));
}

void ragdollPoseSkeleton(Ragdoll* root, SeqInst* seq) {
    if (!root || !seq || !canPose() || g_controlState.settings.noRagdoll) return;
    EntSeqBoneRotation bones[kSkeletonBoneMax];
    const int count = skeleton(seq, bones);
    for (int i = 0; i < count; ++i) {
        if (ragdollIsBone(bones[i].boneId)) continue;
        Quat q;
        ragdollRelaxedRotation(bones[i].boneId, q);
        setBone(seq, bones[i].boneId, q, false);
    }
    struct Ctx {
        SeqInst* seq;
        const Ragdoll* root;
    } ctx{seq, root};
    ragdollForEach(root, [](Ragdoll* n, void* c) {
        const Ctx& x = *static_cast<Ctx*>(c);
        static constexpr Quat kIdentity = {0, 0, 0, 1};
        // The root's rotation goes to the body; its bone stays on the body's origin.
        if (n == x.root) setBone(x.seq, n->boneId, kIdentity, true);
        else setBone(x.seq, n->boneId, n->rotation, false);
    }, &ctx);
    if (root->owner) {
        Mat3 m;
        quatToMat3(root->rotation, m);
        entSetMat(root->owner, m);
    }
}

void ragdollRelaxHands(SeqInst* seq) {
    if (!seq || !canPose()) return;
    for (int bone : kRagdollHandBones) setBone(seq, bone, relaxed().q[bone], false);
}

void ragdollBlendHands(SeqInst* seq, const Quat* rest, float fraction) {
    if (!seq || !rest || !canPose()) return;
    for (int bone : kRagdollHandBones) {
        Quat q;
        ragdollSlerp(relaxed().q[bone], rest[bone], fraction, q);
        setBone(seq, bone, q, false);
    }
}

void ragdollBlend(Ragdoll* root, SeqInst* seq, float fraction) {
    if (!root || !seq || !canPose()) return;
    EntSeqBoneRotation bones[kSkeletonBoneMax];
    const int count = skeleton(seq, bones);
    Quat animated[kBoneCount];
    bool have[kBoneCount] = {};
    for (int i = 0; i < count; ++i) {
        const int id = bones[i].boneId;
        if (id < 0 || id >= kBoneCount) continue;
        std::memcpy(animated[id], bones[i].rotation, sizeof(Quat));
        have[id] = true;
    }
    for (int bone : kRagdollHandBones)
        if (!have[bone]) ragdollRelaxedRotation(bone, animated[bone]);
    ragdollBlendHands(seq, animated, fraction);
    struct Ctx {
        SeqInst* seq;
        const Ragdoll* root;
        const bool* have;
        const Quat* animated;
        float fraction;
    } ctx{seq, root, have, animated, fraction};
    ragdollForEach(root, [](Ragdoll* n, void* c) {
        const Ctx& x = *static_cast<Ctx*>(c);
        if (n->boneId < 0 || n->boneId >= kBoneCount || !x.have[n->boneId]) return;
        Quat from, q;
        if (n == x.root) rootInOwner(n, from);
        else std::memcpy(from, n->rotation, sizeof(Quat));
        ragdollSlerp(from, x.animated[n->boneId], x.fraction, q);
        setBone(x.seq, n->boneId, q, false);
    }, &ctx);
}
