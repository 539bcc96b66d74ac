// The desktop's events in the game's own small records. One pump reads them and files each
// into the views that want it: the window's view (what a window procedure handles: size,
// place, focus, close, keys as typed, text), and the device views of the keyboard and the
// mouse (physical key changes, buttons, motion and wheel, buffered like an input device and
// only while one of the game's windows has the keyboard). Main thread only (the thread that
// started the video system).
#pragma once

#include <cstdint>

enum class PlatEventKind {
    Close,        // the window's close button
    Quit,         // the desktop session asks the program to end
    Size,         // width, height and sizeKind (a minimised window reports 0 x 0)
    Moved,        // x, y: the client origin on the screen
    FocusGained,  // the window got the keyboard (the program is active)
    FocusLost,
    MouseEnter,  // the pointer came over the client area
    MouseLeave,
    KeyDown,      // key, symbol, repeat
    KeyUp,        // key, symbol
    Text,         // text: what the keys typed, UTF-8
    TextEditing,  // text: an input method's unfinished composition, UTF-8
    CandidatesShown,   // our input method client's candidate table (platImeCandidates) is shown
    CandidatesClosed,  // and hidden
    Exposed,      // the window must be drawn again
};

enum class PlatSizeKind { Restored, Minimized, Maximized };

// Holds a long composition whole (the desktop sends ones past 32 bytes in one event).
inline constexpr int kPlatEventTextSize = 256;

struct PlatEvent {
    PlatEventKind kind;
    uint32_t window;  // platWindowId of the window it concerns (0: none)
    uint32_t time;    // milliseconds of clockMilliseconds
    int x, y;         // Moved: position; Size: width, height
    PlatSizeKind sizeKind;
    int key;      // the key's code in the game's key space (1..237, 0 unknown)
    int symbol;   // the printable ASCII character the key carries in the current
                  // layout, lower case; 0 for other keys
    bool repeat;  // KeyDown repeated by holding the key
    char text[kPlatEventTextSize];  // cut at a whole UTF-8 sequence
    int editStart;                  // TextEditing: the composition's cursor and selected length,
    int editLength;                 // in characters
};

// Reads everything the desktop has queued into the views.
void platEventsPump();
// Pumps, then tells whether the window view holds an event, without taking it.
bool platWindowEventPeek();
// Takes the window view's oldest event; false when it is empty (it does not pump).
bool platWindowEventNext(PlatEvent* event);

// The device views. Key changes never repeat; a key of the game's key space that the
// desktop does not name is dropped.
struct PlatKeyEvent {
    int key;
    bool down;
    uint32_t time;
};

enum class PlatMouseEventKind { Motion, Button, Wheel };

struct PlatMouseEvent {
    PlatMouseEventKind kind;
    int dx, dy;  // Motion: pixels
    int button;  // Button: 0 left, 1 right, 2 middle, 3.. the side buttons
    bool down;
    int wheel;  // Wheel: 120 a notch, positive away from the user
    uint32_t time;
};

// Starts buffering the devices, each view holding at most its size (later events are lost
// while it is full, as a device's buffer loses them).
void platInputOpen(int keyboardBufferSize, int mouseBufferSize);
void platInputClose();
// Pump, then take up to max events of the view; the count taken (0 when closed).
int platKeyboardRead(PlatKeyEvent* out, int max);
int platMouseRead(PlatMouseEvent* out, int max);

// The keyboard now, as the desktop knows it.
bool platShiftHeld();
bool platNumLockOn();
// The desktop's double-click time in milliseconds.
int platDoubleClickMs();
