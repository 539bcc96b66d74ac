// Sequencer instances: an entity's animated body. This holds what the skeleton code reads of
// an instance; the instances' own operations build on it.
#pragma once

#include <cstdint>

#include "anim/bones.h"
#include "system/mathutil.h"

struct EntType;
struct GfxNode;
struct Sequencer;

inline constexpr int kSeqBoneWords = (kBoneCount + 31) / 32;
inline constexpr uint32_t kSeqInstHasAlphaParts = 0x1;   // some part is drawn with alpha

// What the costume gives one bone.
struct SeqBoneLook {
    const char* geoFile;        // the costume's geometry file, or none
    const char* modelName;      // "NONE" (any case): no model
    uint8_t rgb1[4];
    uint8_t rgb2[4];
    const void* customTex1;     // none: the bone has no custom textures
    const void* customTex2;
    uint32_t animData;
};

struct SeqInst {
    uint32_t handle;            // the owner id of its graphics nodes
    const EntType* type;
    const Sequencer* info;
    GfxNode* gfxRoot;           // the skeleton hangs below it
    int lodLevel;               // 0..4
    uint32_t flags;             // kSeqInstHas*
    SeqBoneLook bones[kBoneCount];
    Vec3 basePos[kBoneCount];   // the base skeleton's positions
    uint32_t bonesInSkeleton[kSeqBoneWords];
    uint32_t bonesBuilt[kSeqBoneWords];
};
