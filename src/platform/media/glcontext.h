// OpenGL contexts of a game window, for the thread that draws: made on one thread, it can be
// released there and taken up by another, which then swaps the window's buffers.
#pragma once

struct PlatWindow;
struct PlatGlContext;

// Makes a context for a window made with kPlatWindowOpenGl; it is current on the calling
// thread afterwards. Null (platVideoError says why) without OpenGL.
PlatGlContext* platGlContextCreate(PlatWindow* window);
// The same for a context of at least that version (flags 0, no profile: the driver may give a
// later compatibility context); major 0 asks for a legacy context.
PlatGlContext* platGlContextCreateVersion(PlatWindow* window, int major, int minor);
void platGlContextDestroy(PlatGlContext* context);
// Makes the context current on the calling thread; a null context releases the thread's.
bool platGlMakeCurrent(PlatWindow* window, PlatGlContext* context);
// Presents the back buffer of the window (on the thread whose context is current).
void platGlSwap(PlatWindow* window);
// 0 presents at once, 1 waits for the screen's refresh; false when the driver refused.
bool platGlSetSwapInterval(int interval);
// Fills the whole drawing buffer of the current context with one colour (components 0 to 1).
void platGlClear(float red, float green, float blue);
// An entry point of the driver, for the extension loader; null when unknown.
void* platGlProcAddress(const char* name);
