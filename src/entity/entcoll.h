// Collision capsules: an entity's capsule from its type, its world matrix, entity-against-
// entity pushes and responses, the world collision of one movement step (walls, floor,
// ceiling), and the reach tests built on them. Main thread only.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct Entity;
struct EntityCapsule;
struct SeqInst;

// CollisionType of an entity type.
enum EntCollisionType : int {
    kCollCapsule,
    kCollRepulsion,
    kCollBounceUp,
    kCollBounceFacing,
    kCollSteadyUp,
    kCollSteadyFacing,
    kCollLaunchUp,
    kCollLaunchFacing,
    kCollDoor,
    kCollLibraryPiece,
    kCollNone,
    kCollBoneCapsules,
};

inline constexpr float kEntCollRound = 1024.0f;
inline constexpr float kEntCollCoincident = 0.1f;
inline constexpr float kEntCollMinPenetration = 0.01f;
inline constexpr float kEntLaunchGravity = 0.06f;
inline constexpr int kEntLaunchUpSteps = 30;
inline constexpr int kEntLaunchFacingSteps = 3;
inline constexpr float kEntImpulseMaxSq = 1e10f;
inline constexpr float kEntFloorLowest = -2000.0f;
inline constexpr float kEntInteractReach = 15.0f;
inline constexpr int kSeqStateBouncing = 18;
inline constexpr int kEntKindNoCollide6 = 6;
inline constexpr int kEntKindNoCollide8 = 8;
inline constexpr uint32_t kEntCollSlopeRetry = 0x10000;  // query flag: the steep-floor re-probe
inline constexpr int kEntSelectionCapsule = 2;

// A hit of a world collision query.
struct EntCollHit {
    Vec3 pos;
    Vec3 normal;
    uint32_t surfFlags;
};

// Fills the capsule from the sequencer's entity type; answers has_offset.
int entCapsuleInit(SeqInst* seq, EntityCapsule* cap);
// The capsule's world matrix (y along the long axis, at the lower end of the straight part);
// answers dir.
int entCapsuleGetMat(Mat4 out, const Mat4 entMat, const EntityCapsule* cap);
// The entity's capsule, initialised from its type on first use; null without a motion state.
EntityCapsule* entCapsule(Entity* e);
// Pushes the entity out of other entities' capsules; 1 when it touched one.
int checkEntColl(Entity* e, bool apply);
// The impulse of touching other along the push direction n, into e's motion state.
void entCollisionResponse(Vec3 impulse, Entity* e, Entity* other, const Vec3 n);
// Keeps one movement step of scale s (with the step's gravity) out of walls, floors and
// ceilings; answers whether it landed.
bool entWorldCollide(Entity* e, float s, float gravity);
float entHeightAboveFloor(const Vec3 pos);
bool entInInteractRange(Entity* e, Entity* target);
// The closest points of the segments a0-a1 and b0-b1; answers their squared distance.
float entSegmentClosest(const Vec3 a0, const Vec3 a1, const Vec3 b0, const Vec3 b1, Vec3 onA, Vec3 onB);
