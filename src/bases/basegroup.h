// A base as world groups: "grpbase_%d" holding one "grproom_%d_%d" per room (32 piece groups,
// then lights, then items), the plot's ground mounts and an ambient sound sphere, with one
// top-level tracker; rooms whose ModTime did not change keep their groups.
#pragma once

#include "system/mathutil.h"

struct Base;
struct BaseRoom;
struct GroupDef;

inline constexpr int kBaseSubBlock = 16;        // rooms are built at this grain
inline constexpr int kBasePieceSlots = 32;      // 16 kinds, then their "_editoronly" halves
inline constexpr char kBaseDefaultStyle[] = "tech01";
inline constexpr float kBaseLightHeights[3] = {12, 22, 30};
inline constexpr float kBaseLightRadius = 35;

// One entry of a piece list: the piece's group and its placement relative to the room.
struct BasePieceEntry {
    GroupDef* def;
    Mat4 mat;
};

// Builds or refreshes the groups and the tracker of one base (baseIndex 0 for the map's own,
// n - 1 for the n-th extra base).
void baseBuildWorldGroups(Base* base, int baseIndex);
// The offset added to the tracker's position by the builds until it is set again (null: none).
void baseSetBuildOffset(const float* offset);
// The library group of a piece, trying its five candidates; none (kind -1) when the name has no
// piece kind, none with the kind when no candidate exists (reported).
GroupDef* baseFindPieceDef(const BaseRoom* room, const char* name, const char* variant, int height, int* kind);
// The placement of a piece on sub-block (x, z) at height y, turned by angle degrees about the
// vertical, moved e and f sub-blocks along its own X and Z.
void basePlacePiece(Mat4 out, int x, float y, int z, float angle, float e, float f);

// Run-time words of a block while building.
inline constexpr int kBlockFloorReplaced = 1;
inline constexpr int kBlockCeilingReplaced = 2;

// Every entity's cached lighting is made stale (its light position far off), so it is lit again,
// and the effects on its sequencer drop theirs.
inline constexpr float kBaseLightStale = 8e10f;
void baseEntsResetLighting();

// The tracker and groups of bases the world freed at a reset are forgotten.
void baseForgetWorldGroups(Base* base);
