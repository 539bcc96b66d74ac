// Display modes: the 32-bit modes the screen offers (for the options screen and for checking
// the settings), switching between a window and full screen, and the first showing of the
// game window.
#pragma once

#include "platform/media/displaymode.h"

inline constexpr int kDisplayModesMax = 1000;
inline constexpr int kDisplayModeMinWidth = 780;  // narrower modes are not offered
inline constexpr int kDisplayModeMinHeight = 580;
inline constexpr int kDisplayModeBits = 32;
inline constexpr int kRefreshCheckMin = 60;  // an asked refresh below this is not checked
inline constexpr int kFallbackWidth = 800, kFallbackHeight = 600, kFallbackRefresh = 60;

struct DisplayMode {
    int width, height;
    int bitsPerPixel;
    int* refreshRates;  // int EArray; none for the fallback sizes
};

// The desktop's mode (width and height only when it runs at 32 bits a pixel, else zeros) and
// the cached list, enumerated on the first call; with no 32-bit mode the four fallback sizes.
// Answers the count; *modes points into the cache (read-only).
int winEnumDisplayModes(DisplayMode* desktop, const DisplayMode** modes);
// The full-screen size a first start asks for: the given size when a listed mode has it, else
// the desktop's own (a desktop that cannot change its mode, as most Linux desktops, shows the game
// at its size without a complaint about a size the player never chose).
void winDefaultFullScreenSize(int* width, int* height);

// Start-up: the saved size must be listed exactly. On return the size and refresh are the
// ones in use.
void winSetDisplayMode(int* width, int* height, int* refresh, int x, int y, bool fullScreen);
// Run time: full screen takes the nearest listed size.
void winChangeDisplayMode(int* width, int* height, int* refresh, int x, int y, bool fullScreen,
                          bool leavingFullScreen);
// Shows the game window (closing the splash), maximised when windowed and asked, focuses it
// and applies the gamma.
void winShowMainWindow(bool fullScreen, bool maximized);

// The message key that names why a full-screen change failed.
const char* winDisplayChangeFailureKey(PlatModeChange result);

// "norestexfree": keep the textures' GL data over a mode change.
extern int g_noResTexFree;

// The screen the client asks for: the graphics settings' size, refresh and window position,
// and the "fullscreen" and "maximize" settings. Start-up applies it, the frame loop follows
// the console's changes to it, and what the display-mode code falls back to is stored here
// (the stand-in of the graphics settings' store).
struct ScreenRequest {
    int width, height, refresh;
    int x, y;
    int fullScreen;  // "fullscreen"
    int maximized;   // "maximize"
};
inline constexpr ScreenRequest kScreenRequestDefault = {800, 600, 60, 100, 100, 0, 0};
extern ScreenRequest g_screen;

// Where the modes and the mode changes come from: the desktop by default. Setting it (or null,
// the desktop again) forgets the cached list.
struct DisplayDriver {
    bool (*desktopMode)(PlatDisplayMode* mode) = nullptr;
    bool (*currentMode)(PlatDisplayMode* mode) = nullptr;
    bool (*mode)(int index, PlatDisplayMode* mode) = nullptr;  // false past the last
    PlatModeChange (*enterFullScreen)(int width, int height, int refresh) = nullptr;
    void (*leaveFullScreen)() = nullptr;
    bool (*canFullScreen)() = nullptr;  // none: the desktop can
};
void winSetDisplayDriver(const DisplayDriver* driver);
