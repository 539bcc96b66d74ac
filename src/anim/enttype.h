// Entity types: what kind of body an entity has (sequencer, geometry, size, fading, shadow,
// collision, FX, health looks, body-shape ranges), loaded from "ent_types/*.txt" (cache
// "ent_types.bin") with their defaults and found by name.
#pragma once

#include <cstdint>

#include "anim/seqstate.h"

struct ParseTableRow;
typedef struct StashTableImp* StashTable;

inline constexpr int kEntTypeNameSize = 128;
inline constexpr int kEntTypeTableSize = 1024;
inline constexpr float kEntTypeFarLod = 100000.0f;

// Flags.
inline constexpr int kEntTypeNoShallowSplash = 0x1;
inline constexpr int kEntTypeNoDeepSplash = 0x3;   // suppresses shallow splashes too
inline constexpr int kEntTypeUseNormalTargeting = 0x4;
// kEntTypeUseDynamicLibraryPiece (0x8) is the entity code's, through seqstate.h.
inline constexpr int kEntTypeUseCapsuleForRangeFinding = 0x10;

enum EntShadowType : int { kShadowNone = 0, kShadowSplat = 1 };
enum EntShadowQuality : int { kShadowLow = 1, kShadowMedium = 2, kShadowHigh = 3 };
enum EntRejectContinuingFx : int { kRejectFxNone = 0, kRejectFxAll = 1, kRejectFxExternal = 2 };
enum EntCollisionType : int {
    kCollCapsule = 0, kCollRepulsion, kCollBounceUp, kCollBounceFacing, kCollSteadyUp,
    kCollSteadyFacing, kCollLaunchUp, kCollLaunchFacing, kCollDoor, kCollLibraryPiece, kCollNone,
    kCollBoneCapsules,
};
enum EntPlacement : int { kPlacementSetBack = 0, kPlacementDeadOn = 1 };
enum EntSelection : int {
    kSelectBones = 1, kSelectCapsule = 2, kSelectLibraryPiece = 3, kSelectDoor = 4, kSelectBoneCapsules = 5,
};
inline constexpr int kHealthFxNoCollision = 1;

struct EntTypeVar {
    char* name;
    char* value;
};

struct BoneCapsule {
    int bone;
    float radius;
};

struct HealthFx {
    float range[2];          // percent in the file, fractions after processing
    char** libraryPieces;
    char** oneShotFx;
    char** continuingFx;
    int flags;
};

struct EntType {
    char* name;              // the file's name without folders and extension, after processing
    char* fileName;
    int fileAge;
    char* sequencer;
    char* sequencerType;
    EntTypeVar** vars;
    float animScale;
    char* graphics;
    float lodDist[3];
    float visSphereRadius;
    uint8_t maxAlpha;
    float reverseFadeOutDist;
    float fadeOutStart;
    float fadeOutFinish;
    int ticksToLingerAfterDeath;
    int ticksToFadeAwayAfterDeath;
    int shadowType;
    char* shadowTexture;
    int shadowQuality;
    float shadowSize[3];
    float shadowOffset[3];
    int flags;
    int lightAsDoorOutside;
    int rejectContinuingFx;
    float geomScale[3];
    float geomScaleMax[3];
    float capsuleSize[3];
    float capsuleOffset[3];
    BoneCapsule** boneCapsules;
    int hasRandomName;
    char* randomNameFile;
    int bigMonster;
    char** fx;
    char* onClickFx;
    HealthFx** healthFx;
    float minimumAmbient;
    char* boneScaleFat;
    char* boneScaleSkinny;
    int randomBoneScale;
    int notSelectable;
    int collisionType;
    float bounciness;
    int placement;
    int selection;
    char** constantStates;
    float reticleHeightBias;
    float reticleWidthBias;
    float reticleBaseBias;
    float shoulderScaleSkinny[3];
    float shoulderScaleFat[3];
    float hipScale[3];
    float neckScale[3];
    float legScaleVec[3];
    float headScaleRange;
    float shoulderScaleRange;
    float chestScaleRange;
    float waistScaleRange;
    float hipScaleRange;
    float legScaleMin;
    float legScaleMax;
    float headScaleMin[3];
    float headScaleMax[3];
    float legScaleRatio;
    float spawnOffsetY;
    int noStrafe;
    float turnSpeed;
    float cameraHeight;
    int pushable;
    int fullBodyPortrait;
    int staticLighting;

    // Derived at load, not in the files.
    uint32_t constantState[kSeqStateWords];
    StashTable varTable;     // name -> value
};

struct EntTypeList {
    EntType** types;
};
extern const ParseTableRow ParseEntType[];
extern const ParseTableRow ParseEntTypeList[];

// The defaults and corrections that every loaded type goes through.
void entTypeProcess(EntType* type);
// Start-up: loads every type from "ent_types.bin" and enters it into the table by name.
void entTypeLoadAll();
// A table hit, or else "ent_types/" + name + ".txt" loaded on its own (not entered, so loaded
// again next time). Names come from the server: only bare names (no folder, no "..") are
// looked up in files.
EntType* entTypeFind(const char* name);
// Whether the table holds a type of that name; never reads a file.
bool entTypeIsLoaded(const char* name);
// Loads the one type of a file; none (reported against the file) for any other count.
EntType* entTypeLoadFile(const char* fileName);
const char* entTypeGetVar(const EntType* type, const char* name);
// Frees a type with its derived table.
void entTypeDestroy(EntType* type);

// Frees every type and the table. For tests.
void entTypeResetForTests();
