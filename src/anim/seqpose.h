// Bone posing: the instance's bone nodes sampled from the current move's tracks, eased in from
// the last shown pose when a move starts, reshaped for the body, and the hips and hands kept
// where the animation meant them on a reshaped body.
#pragma once

#include "system/mathutil.h"
#include "system/quat.h"

struct GfxNode;
struct SeqInst;

inline constexpr int kSeqPoseFirstFrame = 1;   // flags: the move's first frame
inline constexpr int kSeqPoseBlended = 2;      // flags: some bone was blended

void seqAnimate(SeqInst* inst);
void seqAnimateBones(SeqInst* inst, GfxNode* first, int frame, float fraction, float blend, int* flags);
void seqAnimateBone(SeqInst* inst, GfxNode* node, int frame, float fraction, float blend, int* flags);
void seqBlendBone(SeqInst* inst, int bone, Quat rot, Vec3 pos, float blend, int* flags);
void seqFixRegistration(SeqInst* inst);
// The blend factor of a move's start: 1 / (interpolate + 1 - time) while time < interpolate.
float seqBlendFactor(int interpolate, float timeInMove);
// The arm registration option ("Arm Fix"), on by default, and the IK debug display.
void seqSetArmFix(bool on);
void seqSetFixRegDebug(bool on);
