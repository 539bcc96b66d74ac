// Skeleton attachment: an instance's bone nodes built from its type's base skeleton and bound
// to the tracks of the current move's animation; the usage flags that decide what is posed;
// and the FX use counts that effects keep on bone nodes.
#pragma once

#include "system/mathutil.h"

struct GfxNode;
struct SeqInst;
struct SkeletonAnimTrack;

inline constexpr int kGfxFxUseSaturated = 200;

void seqAttachAnimations(SeqInst* inst, bool keepTime);
void seqAttachBoneTracks(const SkeletonAnimTrack* anim, const SkeletonAnimTrack* baseSkeleton, GfxNode* first,
                         Vec3* basePositions, const char* baseName);
bool gfxTreeModelsLoading(const GfxNode* first, uint32_t owner);
void gfxNodeAddFxUse(GfxNode* node);
void gfxNodeRemoveFxUse(GfxNode* node);
// Raised when a use count was found inconsistent.
bool gfxFxErrorRaised();
void gfxFxErrorClear();
