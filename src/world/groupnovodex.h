// The static world as the client physics scene sees it: a cooked triangle-mesh shape for every
// def whose model has collision triangles, actor spores (where placed instances of such defs
// stand) filed in a grid of their own, and the spores within reach of the controlled entity
// grown into static actors each step and released again when it moves away. Main thread only.
// The physics wrapper installs the cooking, actor and entity members of the world's physics
// service table; without them no shape is made and nothing grows.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct GridIdxList;
struct GroupDef;

inline constexpr float kSporeReach = 75;
inline constexpr int kSporeQueryMax = 8192;
inline constexpr int kSporeGridChunk = 1024;
inline constexpr int kSporePoolChunk = 3000;
inline constexpr int kGrownSporePoolChunk = 1000;
inline constexpr int kSporeGrowSlots = 2;
inline constexpr uint32_t kCtriPhysicsFlag = 0x800;   // an ordinary collision triangle
inline constexpr int kPhysicsBytesPerTriangle = 50;    // loading-progress weight

struct NxActorSpore {
    GridIdxList* entries;
    Vec3 position;
    float rotation[3];   // x, y, z of a unit quaternion whose w is kept non-negative
    GroupDef* def;
    uint8_t expanded;
};

struct NxGrownSpore {
    NxGrownSpore* next;
    NxActorSpore* spore;
    void* actor;
};

int groupLoadPhysicsShapes();
void groupFreePhysicsShapes();
void initActorSporeGrid();
void deinitActorSporeGrid();
void groupUpdateActorSpores(int slot);
void groupReleaseGrownSpores(int slot);

// Spores whose def has a shape (the status banner's count).
int groupActorSporeCount();
// Every spore that exists, and the grown spores of a slot (for the tests and the banner).
int groupActorSporeTotal();
int groupGrownSporeCount(int slot);
// The spore's pose: its position and the rotation rebuilt from x, y, z.
void groupSporeMat(const NxActorSpore* spore, Mat4 out);
