// The frame's mouse events as the widgets see them, the gates that switch widget input off and
// the hit tests every control makes while it draws (immediate mode: the first control that takes
// the mouse sets uiMouseCaptured and later tests of the frame answer no).
#pragma once

#include "app/input.h"

#include <cstdint>

struct CBox;

inline constexpr int kMouseButtonLeft = 0;
inline constexpr int kMouseButtonRight = 1;

using MouseEvent = InpMouseEvent;

// The frame's mouse-captured flag, cleared by the UI step.
extern int uiMouseCaptured;
// The one-frame mouse block and its copy from the previous frame.
extern int uiMouseBlock;
extern int uiMouseBlockPrev;
// Set by the window pass while a window is moved or resized.
extern int uiWindowMoveOrResize;

// The input layer's events of this frame become the widgets' list (the UI step calls it first).
void mouseTakeFrameEvents();
int mouseEventCount();
const MouseEvent* mouseEvents();
void mouseGetPos(int* x, int* y);

bool mouseInputBlocked();
bool mouseInputSuspended();
bool mouseOutsideCurrentClip(float x, float y);

bool mouseDown(int button);
bool mouseUp(int button);
bool mouseDownAny(int button);
bool mouseUpAny(int button);
bool mouseClick(int button);
bool mouseLeftClick();
bool mouseRightClick();
bool mouseLeftClickPos(int* x, int* y);
bool mouseRightClickPos(int* x, int* y);
bool mouseDownHit(const CBox* box, int button);
bool mouseUpHit(const CBox* box, int button);
bool mouseDragHit(const CBox* box);
bool mouseClickHit(const CBox* box, int button);
// A click (a press) in the box at a point where the window is the top one, not one lying under
// another: the frame's pointer may have left the top window by the frame's end.
bool mouseClickHitOnTop(const CBox* box, int button, int windowId);
bool mouseDownHitOnTop(const CBox* box, int button, int windowId);
bool mouseDoubleClickHit(const CBox* box);
bool mouseCollision(const CBox* box);
bool mouseIsDown(int button);

void mouseClearEvents();
// After a control acted on the frame's input: the events through the first right-button
// release go, or all of them when there is none.
void mouseConsumeEvents();

float mouseScrollAmount();
// The wheel's notches this frame, positive away from the user.
int mouseWheelTurned();
// A running id that never returns 0.
int uiNextId();

void mouseResetForTests();
void uiNextIdSetForTests(uint32_t last);  // the value handed out last
// A frame's events and mouse position as the input layer would leave them.
void mouseSetFrameForTests(const MouseEvent* events, int count, int x, int y);
// Whether the left (or right) button is held this frame.
void mouseSetHeldForTests(int button, bool held);
// The wheel's movement this frame (positive away from the user); 0 reads the input layer again.
void mouseSetWheelForTests(int turned);
