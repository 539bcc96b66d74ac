// Joined frames (one rounded frame split into stacked sections by bars that meet the sides in
// T-pieces) and the L-shaped elbow frame.
#pragma once

#include <cstdint>

struct UIBox;

// Two sections; the content boxes (either may be null) are the sections' insides.
void drawJoinedFrameEx(int px, int radius, float x, float y, float z, float scale, float w, float upperHeight,
                       float lowerHeight, uint32_t borderColour, uint32_t fillColour, UIBox* upperBox,
                       UIBox* lowerBox, int flat);
void drawJoinedFrame(float x, float y, float z, float scale, float w, float upperHeight, float lowerHeight,
                     uint32_t borderColour, UIBox* lowerBox, uint32_t fillColour, UIBox* upperBox);
void drawJoinedFrame3Ex(int px, int radius, float x, float y, float z, float scale, float w, float h1, float h2,
                        float h3, uint32_t borderColour, uint32_t fillColour, int flat);
void drawJoinedFrame3(float x, float y, float z, float scale, float w, float h1, float h2, float h3,
                      uint32_t borderColour, uint32_t fillColour);
// Shapes: 0 bottom and right bars, 1 top and right, 2 left and top, 3 left and bottom.
void drawElbowFrame(uint32_t borderColour, float x, float y, float z, float w, float h, float scale,
                    uint32_t fillColour, int shape);
