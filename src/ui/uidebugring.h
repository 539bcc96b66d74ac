// Debug outlines in the world for the developers' entity overlays: a ring in the placement's
// local x-z plane, spun one degree a frame, and a capsule of two rings, uprights and caps.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

// The ring's segment count: the radius's integer part kept within 12..100.
int debugRingSegments(float radius);
// Colours with the alpha in the top byte (0xAARRGGBB).
void drawDebugRing(uint32_t colour, const Mat4 placement, float radius);
void drawDebugCapsule(uint32_t colour, const Mat4 placement, float radius, float height);
