// A small fake world for the entity collision tests: boxes and tilted planes that a segment or
// a swept sphere hits, installed as the world services the entity code queries.
#pragma once

#include <cstdint>
#include <vector>

#include "entity/entcoll.h"

namespace enttest {

struct FakeBox {
    Vec3 min, max;
    uint32_t surfFlags = 0;
};
// The plane through point with the unit normal, solid below it, within x0 .. x1 and z0 .. z1.
struct FakeSlope {
    Vec3 point, normal;
    float x0, x1, z0, z1;
};

class FakeWorld {
public:
    FakeWorld();
    ~FakeWorld();
    FakeWorld(const FakeWorld&) = delete;
    FakeWorld& operator=(const FakeWorld&) = delete;

    static std::vector<FakeBox>& boxes();
    static std::vector<FakeSlope>& slopes();
    static bool hasCeiling;
    static float ceiling;
    static int queries;
    // The nearest hit of the segment start-end swept by radius.
    static bool collide(const Vec3 start, const Vec3 end, float radius, EntCollHit* hit);
};

}  // namespace enttest
