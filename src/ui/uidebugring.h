// Debug outlines in the world for the developers' entity overlays: a ring in the placement's
// local x-z plane, spun one degree a frame, and a capsule of two rings, uprights and caps.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

// One 3-D debug line, colours with the alpha in the top byte.
void drawLine3DWidth(const Vec3 a, const Vec3 b, uint32_t colourA, uint32_t colourB, float width);

// The ring's segment count: the radius's integer part kept within 12..100.
int debugRingSegments(float radius);
void drawDebugRing(uint32_t colour, const Mat4 placement, float radius);
void drawDebugCapsule(uint32_t colour, const Mat4 placement, float radius, float height);
