// The base editor's surroundings for tests and benchmarks: the mouse is a straight-down ray at
// world (x, z) = (mouse x, mouse y), the player stands at the origin, the clock is held at 100 s
// and every item is visible; the world cast is the caller's.
#pragma once

#include "bases/baseedit.h"

namespace basekit {

// The floor met at a height under the ray's start.
inline void floorHit(const Vec3 start, float height, BaseWorldHit* hit) {
    *hit = BaseWorldHit{};
    hit->pos[0] = start[0];
    hit->pos[1] = height;
    hit->pos[2] = start[2];
    identityMat4(hit->groupMat);
}

inline void straightDownMouse(bool (*castRay)(const Vec3 start, const Vec3 end, int kind, BaseWorldHit* hit)) {
    BaseEditEnv& env = baseEditEnv();
    env.mouseRay = [](int x, int y, Vec3 start, Vec3 end) {
        start[0] = end[0] = float(x);
        start[2] = end[2] = float(y);
        start[1] = 1000;
        end[1] = -1000;
    };
    env.castRay = castRay;
    env.playerPos = [](Vec3 out) {
        out[0] = out[1] = out[2] = 0;
        return true;
    };
    env.seconds = [] { return 100.0; };
    env.itemVisible = [](const RoomDetail*, const BaseRoom*) { return true; };
}

}  // namespace basekit
