// The game window: its state, the window procedure that turns the desktop's events into that
// state (read by the input layer, the display modes and the frame loop), the message pump,
// the client-size answers, gamma, and the one exit routine of the client.
#pragma once

#include <cstdint>

struct PlatEvent;
struct PlatWindow;

inline constexpr int kWindowTitleSize = 1024;
inline constexpr int kWindowExitCommandSize = 1024;  // "exitlaunch": at most 1,023 characters
inline constexpr int kWindowDefaultX = 100, kWindowDefaultY = 100;
inline constexpr int kWindowDefaultWidth = 800, kWindowDefaultHeight = 600;
inline constexpr int kWindowPositionFloor = -4096;  // a stored coordinate below becomes 0
inline constexpr float kGammaNonePending = -1.0f;

// Render commands the window queues.
inline constexpr int kRenderCmdSwapBuffers = 7;
inline constexpr int kRenderCmdModeChange = 32;
inline constexpr int kRenderCmdSetGamma = 115;
inline constexpr int kRenderCmdForgetGamma = 116;
inline constexpr int kRenderCmdRestoreGamma = 117;
inline constexpr int kRenderCmdReleaseContext = 118;

// Process-wide, main thread only.
struct GameWindowState {
    PlatWindow* window;
    char title[kWindowTitleSize];
    bool fullScreen;  // covers the screen in a changed display mode (display modes set it)
    bool maximized, minimized;
    bool inactive;                      // the program does not have the keyboard
    bool fullScreenWanted;              // flipped by Alt+Enter; the frame loop applies it
    bool cursorInClient;                // the pointer is over the client area
    int width, height;                  // last known client size (kept while minimised)
    int restoredWidth, restoredHeight;  // the client size while neither maximised nor full screen
    int x, y;                           // window position (saved with the graphics settings)
    bool resizing;                      // size events are ignored while leaving full screen
    bool forcedSize;                    // an off-screen image is rendered at this size
    int forcedWidth, forcedHeight;
    float pendingGamma;  // kGammaNonePending when none
};
extern GameWindowState g_gameWindow;

// Product variants: 0 the base game, 1 the sister game, 2 the expansion. The process entry sets
// it; it names the window and picks its icon and splash picture.
void winSetProductVariant(int variant);
int winProductVariant();
const char* winVariantTitle(int variant);

// Brings up the desktop's video system, the way a window class is registered before any
// window: on failure a message box "Couldn't Register Window Class" and start-up goes on (the
// window then cannot be made).
void winRegisterClass();
// Gives the video system back (after winDestroyWindow).
void winUnregisterClass();

// Creates (or creates again) the game window, hidden, 800 x 600 at 100, 100; releases the GL
// context first when a render queue exists, and shows the splash unless it is disabled (no
// GUI). On failure: "Couldn't Create Window", the default graphics settings are saved and the
// client exits with 0.
void winCreate();
// Destroys the game window; the desktop gets its display mode back when it was full screen.
void winDestroyWindow();

// The window procedure: the desktop's event for any of the game's windows.
void winProcessEvent(const PlatEvent* event);
// Handles every event the desktop has queued. Once a frame, and during mode changes.
void winPumpMessages();
// The Linux desktop session, a terminal's Ctrl-C or a closed terminal ask a program to end
// with a signal: from the call on, the next pump answers it as the session's request to quit
// (winExit with 0). A client that does not pump within a few seconds (a long load, a blocking
// wait) ends the way the signal ends any program.
void winQuitOnInterrupt();
// Whether an event waits for the window, without taking it.
bool peekWindowMessage();

// Client size: full screen gives the last known size; a minimised window gives the last
// non-zero size.
void windowClientSize(int* width, int* height);
// The forced size when one is set, else windowClientSize.
void windowGetSize(int* width, int* height);
// As windowGetSize, asking the desktop at most once a frame.
void windowClientSizeCached(int* width, int* height);
// value x height / 480 (integer), the height from the forced or the client size.
int windowScaleFrom480(int value);
void windowSetForcedSize(int width, int height);
void windowClearForcedSize();

void winGetPosition(int* x, int* y);
// Sizes the client area, keeping the window's top-left corner.
void winSetClientSize(int width, int height);
// At most 1,024 characters; an empty or absent text is ignored.
void winSetTitle(const char* utf8);

// While the program is inactive the value waits and is applied on activation.
void winSetGamma(float gamma);
void winReapplyGamma();

// The client's orderly exit, in its fixed order; a negative code ends the process at once.
[[noreturn]] void winExit(int code);

// The "exitlaunch" setting: a command line started when the client exits (escapes decoded
// first); empty by default.
extern char g_winExitCommand[kWindowExitCommandSize];
