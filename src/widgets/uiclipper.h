// The clip stack: rectangles that bracket clipped regions. Every sprite takes the top entry (a
// sprite wholly outside it is dropped, the rest are cut by the scissor), and hit tests refuse
// points outside it. An empty stack clips nothing.
#pragma once

#include "widgets/uibox.h"

struct ClipEntry {
    UIBox box;        // reference units as pushed, normalised
    UIBox pixelBox;   // window pixels, y upward, as the scissor test wants it
    void* scrollData; // the owner's word; scissor entries keep their source file here
    int scrollValue;  // the owner's second word; scissor entries keep their source line
};

inline constexpr float kClipWholeScreen = 10000.0f;

void clipperPush(const UIBox* box);       // null: the whole screen
void clipperPushRestrict(UIBox* box);     // the intersection with the top entry, in whole units
void clipperPushCorners(const CBox* corners);
void clipperPop();
void clipperModifyCurrent(UIBox* box);
ClipEntry* clipperGetCurrent();
int clipperGetCount();
UIBox* clipperPixelBox(ClipEntry* entry);
bool clipperIntersects(UIBox* box);
void clipperSetScrollData(void* data, int value);
// The sprite rectangle (2-D viewport pixels, y upward) overlaps the entry; touching is not
// overlapping. True for a null entry.
bool clipperTestValues(ClipEntry* entry, const float* leftTop, const float* rightBottom);
// The same test with the letterbox offsets already known.
bool clipperOverlapsQuad(const ClipEntry* entry, float left, float top, float right, float bottom, float xoff,
                         float yoff);
// Cuts the quad (left, top, right, bottom; y upward) to the entry's pixel rectangle, moving the
// texture coordinates in proportion; false when it lies wholly outside.
bool clipperClipQuad(ClipEntry* entry, float* left, float* top, float* right, float* bottom, float* uLeft,
                     float* vTop, float* uRight, float* vBottom);

void setScissor(int on, const char* file, int line);
void setScissorBox(int x, int y, int width, int height);
int scissorIsOn();
const UIBox* scissorBox();

// Empties the stack and the scissor state (between test cases).
void clipperResetForTests();
