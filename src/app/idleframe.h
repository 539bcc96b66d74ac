// What a frame draws and how it is paced while the graphics frame does not exist: the stand-ins
// of its drawing step (the game window cleared through a GL context of the main thread, so
// that a player sees a window rather than whatever the screen held) and of its frame limiter.
#pragma once

// The colour the game window is cleared to.
inline constexpr float kIdleFrameRed = 0.05f, kIdleFrameGreen = 0.06f, kIdleFrameBlue = 0.10f;

// Render commands of the frame's clear: the clear colour, then the colour and depth buffers.
inline constexpr int kRenderCmdClear = 4;
inline constexpr int kRenderCmdSetClearColor = 10;
inline constexpr int kRenderClearDepthAndColor = 0x2 | 0x8;

// One frame's picture. With a render queue the render thread clears the window and swaps
// (renderQueueWait ends the frame); otherwise the game window is cleared and swapped here, its context
// made on the first call. A window without OpenGL (the headless driver) draws nothing.
void idleFrameDraw();
// Frees the context (before the window goes, or when another window takes its place).
void idleFrameRelease();

// Sleeps out what remains of 1/limit seconds since its previous return (a limit of 0 or less
// only yields the processor), then sets TIMESTEP to the time between its last two returns, in
// thirtieths of a second.
void idleFrameWaitFps(int limit);
// Forgets the previous return: the next frame is timed from its own end (tests, new loops).
void idleFrameResetTiming();
