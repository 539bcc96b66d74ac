// Bilinear sampling of one cloth grid at the particles of another, shared by the state copy of a
// level switch and the resampling of reduced levels; and the settings they both carry over.
#pragma once

#include "fx/cloth.h"

struct ClothSample {
    int index[4];     // source particles (row 0 col 0, row 0 col 1, row 1 col 0, row 1 col 1)
    float weight[4];
};

void clothSampleAt(int row, int col, int dstW, int dstH, int srcW, int srcH, ClothSample* out);
void clothSampleVec3(const ClothSample& s, const Vec3* src, Vec3 out);
// Root, gravity, drag, wind, ripple and time, and the collision radius.
void clothCopySettings(Cloth* dst, const Cloth* src);
// Frees a set without counting it down (the render side counts its frees itself).
void clothLodSetFree(ClothLodSet* set);
