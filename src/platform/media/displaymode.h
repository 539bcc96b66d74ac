// Display modes of the primary screen, and a window's full-screen mode.
#pragma once

struct PlatWindow;

struct PlatDisplayMode {
    int width, height;
    int bitsPerPixel;  // storage a pixel takes: 32 for 8 bits of each colour and 8 spare
    int refresh;       // hertz, 0 when the desktop does not say
};

// The modes the screen offers, by index from 0; false past the last.
int platDisplayModeCount();
bool platDisplayModeGet(int index, PlatDisplayMode* mode);
// The desktop's own mode (the one it returns to), and the mode shown now.
bool platDisplayDesktopMode(PlatDisplayMode* mode);
bool platDisplayCurrentMode(PlatDisplayMode* mode);

enum class PlatModeChange {
    Done,
    BadMode,  // the screen has no such mode
    Failed,   // the desktop or its driver refused
};
// Covers the screen with the window in the mode of that size (and refresh, when not 0).
PlatModeChange platWindowEnterFullScreen(PlatWindow* window, int width, int height, int refresh);
// Whether the desktop can show the window full screen: SDL asks the window manager for it, and an
// X display without one (a virtual or kiosk display) leaves the window as it was.
bool platWindowCanFullScreen(const PlatWindow* window);
// Back to a desktop window, and the screen to the desktop's mode.
void platWindowLeaveFullScreen(PlatWindow* window);
