// Body parts: the slots of every costume, each bound to one or two skeleton bones and to the
// geometry and texture name stems of that slot (".bp" files under "Defs\UI").
#pragma once

#include <cstdint>

#include "file/parsetable.h"

inline constexpr int kBodyPartMax = 29;  // 30 or more stop the program

struct BodyPart {
    const char* name;
    int32_t boneNum[2];  // computed; -1 when none
    int32_t num;         // computed position in the list
    int32_t boneCount;   // 1 or 2
    int32_t influenceCost;
    const char* geoName;
    const char* texName;
    const char* baseName;
    int32_t dontClear;
    const char* sourceFile;
};

struct BodyPartList {
    BodyPart** bodyParts;
};

extern const ParseTableRow ParseBodyPart[];
extern const ParseTableRow ParseBodyPartList[];
extern BodyPartList g_BodyPartList;

// Loads "BodyParts.bin" (shared as "SM_BodyParts.bin") and fixes the list up.
void load_BodyParts();
// Indices and bone ids of a loaded list; fatal for 30 or more parts or a bone count other than
// 1 or 2.
void bodyParts_FixUp(BodyPartList* list);
// Frees the loaded list (tests and reloads).
void bodyParts_Clear();

const BodyPart* bodyPartFromName(const char* name);
int bodyPartIndexFromName(const char* name);
int bodyPartCount();
const BodyPart* bodyPartAt(int index);
