// Debug primitives of the developer overlays: filled 2-D rectangles, 2-D and 3-D lines and 3-D
// triangles, each one 56-byte render command (27 to 30). 3-D primitives are held in a batch that
// the frame sends while it draws the main view, so they use that view's matrices; rectangles and
// 2-D lines go out at once.
#pragma once

#include "renderthread/rtframe.h"

#include <cstdint>

using DebugPrimitive = RtDebugPrimitive;

void drawDebugPrimitive(int id, const DebugPrimitive& payload);
// Returns the previous value.
bool debugPrimSetBatching(bool on);
// Queues every batched primitive in the order batched, then empties the batch.
void debugPrimFlush();
void debugPrimDiscard();
int debugPrimBatched();
// The batched primitive at an index (tests read what an overlay drew); false past the end.
bool debugPrimBatchedAt(int index, int* id, DebugPrimitive* out);

void drawFilledBox(float x0, float y0, float x1, float y1, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);
void drawFilledBoxColor(float x0, float y0, float x1, float y1, uint32_t colour);
void drawLine2D(float x0, float y0, float x1, float y1, uint32_t startColour, uint32_t endColour);
void drawLine2DColor(float x0, float y0, float x1, float y1, uint32_t colour);
void drawLine3DWidth(const float start[3], const float end[3], uint32_t startColour, uint32_t endColour, float width);
void drawLine3D(const float start[3], const float end[3], uint32_t startColour, uint32_t endColour);
void drawLine3DColor(const float start[3], const float end[3], uint32_t colour);
void drawLine3DColorWidth(const float start[3], const float end[3], uint32_t colour, float width);
void drawTriangle3D(const float p0[3], const float p1[3], const float p2[3], uint32_t c0, uint32_t c1, uint32_t c2);
void drawTriangle3DColor(const float p0[3], const float p1[3], const float p2[3], uint32_t colour);
// Width 0: two filled triangles (a, b, c) and (c, d, a); else the outline as lines of that width.
void drawQuad3D(const float a[3], const float b[3], const float c[3], const float d[3], uint32_t colour, float width);
// The box's corners through the 4x3 matrix, its six faces as outlines of width 2.
void drawBox3D(const float matrix[12], const float min[3], const float max[3], uint32_t colour);
