// Small worlds for tests: defs with boxes, placements at offsets, root references, and the
// derived values (bounds, radius, subtree counts) a map load would compute.
#pragma once

#include <string>

#include "system/mathutil.h"

struct DefTracker;
struct GroupDef;
struct GroupEnt;

namespace vtrtest {

// Resets the whole world and every world service table on construction and destruction, so
// each test starts from and leaves an empty world.
class WorldScope {
public:
    WorldScope();
    ~WorldScope();
    WorldScope(const WorldScope&) = delete;
    WorldScope& operator=(const WorldScope&) = delete;
};

// An empty world, with the collision grid's cache made and empty: as a program test's world
// starts.
void kitEmptyWorld();

// A translation matrix.
void kitMat(Mat4 out, float x, float y, float z);
// A named def in the file (the first file when none) with the box min..max (its mid and
// radius follow from it).
GroupDef* kitDef(const std::string& name, const Vec3 min, const Vec3 max, const char* file = nullptr);
// A named def with a cube of half side half around the origin.
GroupDef* kitCube(const std::string& name, float half, const char* file = nullptr);
// A placement of child in parent at an offset.
GroupEnt* kitPlace(GroupDef* parent, GroupDef* child, float x, float y, float z);
// Bounds (the children's boxes under their matrices joined with the def's own), mid, radius and
// subtree counts of def and everything below it, children first.
void kitFinish(GroupDef* def);
// A root reference placing def at an offset.
DefTracker* kitRoot(GroupDef* def, float x, float y, float z);

}  // namespace vtrtest
