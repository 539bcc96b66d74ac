// Desktop windows: the game window and the splash, their size, place and state, the picture a
// plain window shows, gamma, and the pointer and keyboard as they relate to a window. Sizes
// and positions are those of the client area; all calls take a null window as "none" and do
// nothing (or answer zeros).
#pragma once

#include <cstdint>

struct PlatWindow;

enum PlatWindowFlag : unsigned {
    kPlatWindowHidden = 1u << 0,  // shown later with platWindowShow
    kPlatWindowResizable = 1u << 1,
    kPlatWindowBorderless = 1u << 2,
    kPlatWindowOpenGl = 1u << 3,  // for a GL context (see glcontext.h); a desktop without
                                  // OpenGL (the headless driver) gives a plain window
    kPlatWindowNoTaskbar = 1u << 4,
};

// A position that centres the window on the screen.
inline constexpr int kPlatWindowCentred = -0x7fff0000;

// Null on failure (platVideoError says why). The video system must be started.
PlatWindow* platWindowCreate(const char* title, int x, int y, int width, int height,
                             unsigned flags);
void platWindowDestroy(PlatWindow* window);

// The id its events carry (PlatEvent::window).
uint32_t platWindowId(const PlatWindow* window);
bool platWindowHasOpenGl(const PlatWindow* window);

void platWindowSetTitle(PlatWindow* window, const char* utf8);
// Pixels are RGBA bytes, top row first.
void platWindowSetIcon(PlatWindow* window, const uint8_t* rgba, int width, int height);

void platWindowGetClientSize(const PlatWindow* window, int* width, int* height);
void platWindowSetClientSize(PlatWindow* window, int width, int height);
void platWindowGetPosition(const PlatWindow* window, int* x,
                           int* y);  // client origin on the screen
void platWindowSetPosition(PlatWindow* window, int x, int y);
void platWindowSetBordered(PlatWindow* window, bool bordered);

enum class PlatShow { Normal, Maximized, Minimized };
void platWindowShow(PlatWindow* window, PlatShow how);
// Raises the window and gives it the keyboard.
void platWindowFocus(PlatWindow* window);
bool platWindowHasFocus(const PlatWindow* window);

struct PlatWindowStatus {
    bool shown, minimized, maximized, fullScreen;
};
PlatWindowStatus platWindowStatus(const PlatWindow* window);

// 0 transparent to 1 opaque; false when the desktop cannot fade windows.
bool platWindowSetOpacity(PlatWindow* window, float opacity);
// Shows the RGBA picture (top row first) at the client's top-left corner; for windows that are
// not made for OpenGL. False when the desktop refused.
bool platWindowPaint(PlatWindow* window, const uint8_t* rgba, int width, int height);

// The gamma ramp of the screen the window is on: 256 entries a colour. False when the desktop
// does not let the game change (or read) it.
inline constexpr int kPlatGammaRampSize = 256;
bool platWindowSetGammaRamp(PlatWindow* window, const uint16_t* red, const uint16_t* green,
                            const uint16_t* blue);
bool platWindowGetGammaRamp(PlatWindow* window, uint16_t* red, uint16_t* green, uint16_t* blue);

// While on, keys the desktop would take for itself (window switching, the system keys) come
// to the window instead whenever it has focus.
void platWindowGrabKeyboard(PlatWindow* window, bool on);

// The pointer in the window's client coordinates, wherever it is on the screen (outside the
// client area the values lie outside 0..size-1).
void platMouseGetPosition(const PlatWindow* window, int* x, int* y);
// Moves the pointer to a point of the client area; motion reported later counts from there.
void platMouseWarp(PlatWindow* window, int x, int y);
void platCursorShow(bool shown);
