// Wind and body collision of cloth: the named wind settings of "cloth/WindInfo.txt", the body
// collision sets of "cloth/ColInfo.txt", the five drifting global gusts, the choice of a wind
// setting from how the wearer moves, and the body shapes rebuilt from the wearer's bones every
// frame. Main thread only.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct Cloth;
struct ClothLodSet;
struct ParseTableRow;
struct SeqInst;

struct ClothWindInfo {
    char* name;
    float worldFactor;
    float localFactor;
    float ripple;
    float gravity;
    float minWind;
    Vec3 localDir;
    uint8_t specialCollision;
    uint8_t windInMovementDirection;
};
struct ClothWindInfoList {
    ClothWindInfo** entries;
};

// Special flags folded into a bone's type after loading.
inline constexpr int kClothColSpecialBackwards = 0x1000;
inline constexpr int kClothColSpecialForwards = 0x2000;

struct ClothColBone {
    char* boneName;
    char* nextBone;
    int32_t type;
    float radius, exten1, exten2;
    Vec3 offset, direction, dirX, dirY;
    char* sameAs;
    uint8_t specialBackwards;
    uint8_t specialForwards;
};
struct ClothColLod {
    ClothColBone** bones;
};
struct ClothColInfo {
    char* type;
    ClothColLod** lods;
};
struct ClothColInfoList {
    ClothColInfo** entries;
};

extern const ParseTableRow ParseClothWindInfoList[];
extern const ParseTableRow ParseClothColInfoList[];

// Only this many levels and bones per level are used; longer lists are cut (and reported).
inline constexpr int kClothColLevels = 3;
inline constexpr int kClothColBones = 12;

// What the node keeps of its wearer for the body shapes (part of the node's state).
struct ClothBonePair {
    int32_t bone, nextBone;
};
struct ClothBodySetup {
    Vec3 scale;
    float meanScale;
    ClothBonePair pairs[kClothColLevels][kClothColBones];
};

struct ClothBodyShape {
    int32_t disabled;
    Vec3 point1;
    Vec3 point2;  // the normal of a plane
    float radius, size1, size2;
    Vec3 axis2, axis3, axis1;
};
// The process-wide table, rewritten for each cloth node just before its substeps.
ClothBodyShape (&clothBodyShapes())[kClothColLevels][kClothColBones];

struct ClothGust {
    float s, g;
    float strength;
    Vec3 dir;
};
inline constexpr int kClothGusts = 5;

struct ClothWindGlobals {
    float windScale = 64.f;
    Vec3 windDir = {0, 0, 1};
    float windSpeed = 0.2f;
    float rippleFreq = 1.5f;
    float ripplePeriod = 0.75f;
    float rippleAmpScale = 1.f;
    ClothGust gusts[kClothGusts] = {};
    int noBodyShapes = 0;  // the debug switch that stops the body-shape update
    // After a ColInfo reload: 2; the first cloth node update of the next frame sets 1 and every
    // node updated in that frame rebuilds its collisions; the frame start lowers 1 to 0.
    int collisionReload = 0;
};
ClothWindGlobals& clothWindGlobals();

// Loads (and reloads) the two files with their caches, and watches them for changes. False when
// the file or a post-load step failed; what was read stays.
bool clothLoadWindInfo();
bool clothLoadColInfo();
void clothLoadInfo();  // both
// The change callbacks' work, for one changed file.
void clothReloadWindInfo(const char* path);
void clothReloadColInfo(const char* path);
void clothInfoFreeAll();
// The sequencer types and cape definitions resolve their wind names again through this.
void clothSetWindReloadHook(void (*hook)());

const ClothWindInfo* clothFindWindInfo(const char* name);
const ClothColInfo* clothFindColInfo(const char* type);
// The level entry: the last one when level >= count - 1; none for a type without levels.
const ClothColLod* clothFindColInfoLod(const char* type, int level);

enum ClothWindRole { kWindDefault, kWindFreeze, kWindBackrun, kWindJumpFall, kWindJumpUp, kWindHop, kWindFlag, kWindTail, kWindRoles };
const ClothWindInfo* clothWindRole(ClothWindRole role);

void clothWindUpdate();
// Movement data of one cloth's wearer; null for none.
struct ClothWindMotion {
    Vec3 rootDir;
    float rootSpeed;
    Vec3 wearerDir;
    float wearerSpeed;
    Vec3 angularVelocity;
};
// 0 normal, 1 rigid (no wind), 2 special collision, 3 moving forward.
int clothWindApply(Cloth* cloth, const ClothWindInfo* explicitEntry, const Mat4 root, const Mat4 wearer,
                   const ClothWindMotion* motion);
// The chosen entry of the last clothWindApply (for tests and the debug display).
const ClothWindInfo* clothWindLastEntry();
// The movement clothWindApply last judged, published while "clothDebug" is on for the debug
// display: the wearer's movement in the wearer's frame and the root's in the root's, their
// speeds, the entry used (null: none) and the result.
struct ClothWindDebug {
    Vec3 wearerLocal, rootLocal;
    float wearerSpeed, rootSpeed;
    const ClothWindInfo* entry;
    int result;
    int published;  // how many calls published
};
const ClothWindDebug& clothWindDebug();

// Rebuilds the collidables of one object (-1: the current one) and the bone pairs.
void clothNodeSetupCollisions(ClothLodSet* set, ClothBodySetup* body, int level, const Vec3 scale,
                              const char* type);
// nodeType 1 cape, 2 flag, 3 tail; the type name is the node's ColInfo type.
// Bone matrices come from the instance's skeleton with their translation made relative to the
// cloth's origin.
void clothNodeUpdateCollisions(int nodeType, const ClothBodySetup* body, const char* type, int level,
                               const Cloth* cloth, const Mat4 wearer, const SeqInst* seq, bool back,
                               bool forward);
void clothNodeApplyCollisions(int nodeType, Cloth* cloth, int level);
