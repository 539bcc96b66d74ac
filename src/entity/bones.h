// Bone ids: the 99 named bones shared by animations, skeleton nodes, costumes and effects.
#pragma once

#include "core/staticdefine.h"

inline constexpr int kBoneCount = 99;     // ids 0 to 98
inline constexpr int kBoneInvalid = -1;
inline constexpr int kBoneDefault = 0;

// The names by id, with "COUNT" = 99, "INVALID" = -1 and "DEFAULT" = 0 after them.
const StaticDefine* boneIdDefines();

// The id of the highest-numbered bone whose name begins the given name (no case); -1 for none
// or an empty name.
int boneIdFromName(const char* name);
// The id of exactly that name (no case) through the define list; -1 when absent or for no name.
int boneIdLookup(const char* name);
// The name of a bone id; none above 98; other ids as the define list names them ("INVALID").
const char* boneNameFromId(int id);
