// Ragdoll poses the map server streams for a knocked-out or defeated character: the rotations of
// eleven body bones as 10-bit codes, kept as a short history per bone and interpolated at the
// time the other entities are shown. The client simulates no ragdoll of its own. Main thread.
#pragma once

#include <cstdint>

#include "entity/entlookrecv.h"
#include "system/quat.h"

struct Entity;
struct Packet;
struct SeqInst;

inline constexpr int kRagdollBoneCount = 11;
inline constexpr int kRagdollHistory = 64;
// The component's codes and count (kRagdollCodeBits, kRagdollCountBits) are the entity update's.
inline constexpr int kRagdollMaxCodedBones = (1 << kRagdollCountBits) - 1;
inline constexpr int kRagdollMaxBoneId = 92;

// The driven bones: hips, chest, head, upper and lower arms, upper and lower legs.
inline constexpr int kRagdollBoneIds[kRagdollBoneCount] = {0, 2, 4, 7, 8, 9, 10, 23, 24, 25, 26};

struct Ragdoll {
    Ragdoll* firstChild;
    Ragdoll* nextSibling;
    Ragdoll* parent;
    int32_t boneId;
    uint8_t boneCount;  // on the root: the nodes of the tree
    Quat rotation;      // relative to the parent
    uint8_t historyIndex;
    Quat history[kRagdollHistory];
    uint32_t historyTimes[kRagdollHistory];  // 0: empty
    // On the root: the codes of the last update, sized for the most any update can carry.
    int32_t lastCodes[3 * kRagdollMaxCodedBones];
    int32_t lastCodeCount;
    Entity* owner;  // on the root: the entity whose body it is; freed with it
};

bool ragdollIsBone(int boneId);

// One bone of a skeleton, in skeleton order (a parent before its children; -1 for the root's
// parent), with its current rotation.
struct RagdollSkeletonBone {
    int32_t boneId;
    int32_t parentBoneId;
    Quat rotation;
};

// The tree of the skeleton's ragdoll bones, each under its nearest ragdoll ancestor; null when
// the skeleton has no ragdoll bone.
Ragdoll* ragdollCreate(const RagdollSkeletonBone* bones, int count);
// From the entity's skeleton (its sequencer's), else the standard body; the root
// takes the entity's orientation.
Ragdoll* ragdollCreateForEnt(Entity* e);
void ragdollDestroy(Ragdoll* root);

// Codes in walk order (children before their parent), three per node; answers the count written
// (at most max).
int ragdollPackBoneRotations(const Ragdoll* root, int32_t* codes, int max);
// Reads count codes into the history stamped with time; nodes past the codes keep theirs.
void ragdollUnpackBoneRotations(Ragdoll* root, const int32_t* codes, int count, uint32_t time);
void ragdollInterpolate(Ragdoll* root, uint32_t time);
uint32_t ragdollOldestTime(const Ragdoll* root);
uint32_t ragdollSecondOldestTime(const Ragdoll* root);
// Calls fn for every node in walk order.
void ragdollForEach(Ragdoll* root, void (*fn)(Ragdoll* node, void* context), void* context);

// ---- Posing the skeleton (through the sequencer's bone members of the entity code)

// The hand bones the ragdoll does not drive.
inline constexpr int kRagdollHandBones[] = {13, 14, 15, 16, 17, 18, 21, 22};
inline constexpr int kSkeletonBoneMax = 128;
// The relaxed rotation of a bone the ragdoll does not drive: fingers curled, thumbs folded in;
// identity for every other bone.
void ragdollRelaxedRotation(int boneId, Quat out);
// Non-ragdoll bones relaxed, ragdoll bones from their nodes (the root's offset cleared), and the
// owner's orientation from the root. Nothing with "no_ragdoll".
void ragdollPoseSkeleton(Ragdoll* root, SeqInst* seq);
void ragdollRelaxHands(SeqInst* seq);
// The hand bones from their relaxed rotations towards rest (by bone id) by fraction.
void ragdollBlendHands(SeqInst* seq, const Quat* rest, float fraction);
// The fade back to the animation: each driven bone, and the hands, from the ragdoll's pose
// towards the animated skeleton's by fraction.
void ragdollBlend(Ragdoll* root, SeqInst* seq, float fraction);
// Spherical interpolation the shorter way; nearly equal rotations blend linearly.
void ragdollSlerp(const Quat from, const Quat to, float t, Quat out);

