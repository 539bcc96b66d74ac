// The main thread's side of the render thread's command queue: the commands the shell queues,
// and the end of a frame, which keeps the main thread at most "maxrtframes" frames ahead.
#pragma once

#include <cstdint>

// Do nothing while no render queue exists.
void renderQueueSend(int command);
void renderQueueSendInt(int command, int value);
void renderQueueSendFloat(int command, float value);
// A command with a payload of size bytes, copied.
void renderQueueSendData(int command, const void* payload, int size);
void renderQueueFlush();
bool renderQueueExists();

// Ends a frame's rendering: while more frames are in flight than g_maxRtFrames it wakes the
// render thread, runs its messages and waits for a frame to be done (at most 10 ms at a time);
// then counts the new frame and queues the buffer swap.
void renderQueueWait();
// The render thread, after swapping: one frame fewer in flight.
void renderQueueFrameDone();
int renderQueueFramesInFlight();

// "maxrtframes" (default 0).
extern int g_maxRtFrames;

// The renderer-state word: bit 0 once the renderer's start has finished (the render thread
// ignores a reload of every shader until then).
inline constexpr uint32_t kRendererStateInitialised = 0x1;
extern uint32_t g_rendererState;

// What the render thread posts back to the main thread instead of opening a box itself: an
// error report or an alert, as one malloc'd record whose texts are malloc'd copies (or null).
inline constexpr int kRenderMsgError = 3;
inline constexpr int kRenderMsgAlert = 4;
struct RenderMessage {
    char* owner;
    char* text;
    char* title;
    char* source;
};
// Shows a message the render thread posted, on the main thread (winMsgShowPosted), then frees
// the record and its texts.
void renderQueueHandleMessage(int type, void* record);
