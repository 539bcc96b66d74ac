// A hand-made model for physics tests: a square floor of two triangles at y = 0 whose collision
// triangles carry chosen class flags, its arrays already decoded (no file behind it).
#pragma once

#include <cstdint>

#include "anim/model.h"
#include "anim/ctri.h"

namespace vtrtest {

struct KitFloor {
    Model model{};
    CTri ctris[2]{};
    Vec3 verts[4];
    int32_t tris[6] = {0, 1, 2, 0, 2, 3};

    KitFloor(float half, uint32_t flags0, uint32_t flags1) {
        const float corners[4][3] = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k) verts[i][k] = corners[i][k];
        ctris[0].flags = flags0;
        ctris[1].flags = flags1;
        model.name = "kitfloor";
        model.vertexCount = 4;
        model.triangleCount = 2;
        model.ctris = ctris;   // built already: nothing is read from a file
        model.ctriAnyFlags = flags0 | flags1;
        model.ctriAllFlags = flags0 & flags1;
        model.unpack.verts = verts;
        model.unpack.tris = tris;
    }
    KitFloor(const KitFloor&) = delete;
    KitFloor& operator=(const KitFloor&) = delete;
};

}  // namespace vtrtest
