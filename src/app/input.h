// The input layer: keyboard, mouse and game controller read once a frame into one space of 256
// key codes (mouse buttons, clicks, drags, the wheel and the controller included), the frame's
// mouse events for the widgets, the typed-text buffer that the window procedure fills, and
// every press and release the interface lets through, handed to the key bindings.
#pragma once

#include <cstdint>

struct PlatKeyEvent;
struct PlatMouseEvent;
struct PlatControllerState;

inline constexpr int kInpKeyCodes = 256;
inline constexpr int kInpHoldMax = 127;
inline constexpr int kInpKeyDown = 0x80;  // the value of a press (bit 7 set)
inline constexpr int kInpLastKeyboardCode = 237;

// Keyboard codes: the classic PC scan codes, extended keys 128 above their base.
inline constexpr int INP_ESCAPE = 1;
inline constexpr int INP_BACKSPACE = 14;
inline constexpr int INP_TAB = 15;
inline constexpr int INP_RETURN = 28;
inline constexpr int INP_LCONTROL = 29;
inline constexpr int INP_A = 30;
inline constexpr int INP_LSHIFT = 42;
inline constexpr int INP_X = 45;
inline constexpr int INP_C = 46;
inline constexpr int INP_V = 47;
inline constexpr int INP_RSHIFT = 54;
inline constexpr int INP_LMENU = 56;
inline constexpr int INP_NUMPAD7 = 71, INP_NUMPAD8 = 72, INP_NUMPAD9 = 73;
inline constexpr int INP_NUMPAD4 = 75, INP_NUMPAD6 = 77;
inline constexpr int INP_NUMPAD1 = 79, INP_NUMPAD2 = 80, INP_NUMPAD3 = 81;
inline constexpr int INP_NUMPADENTER = 156;
inline constexpr int INP_RCONTROL = 157;
inline constexpr int INP_RMENU = 184;
inline constexpr int INP_HOME = 199, INP_UP = 200, INP_PRIOR = 201, INP_LEFT = 203, INP_RIGHT = 205;
inline constexpr int INP_END = 207, INP_DOWN = 208, INP_NEXT = 209, INP_INSERT = 210,
                     INP_DELETE = 211;

// Mouse codes.
inline constexpr int INP_LBUTTON = 238, INP_MBUTTON = 239, INP_RBUTTON = 240;
inline constexpr int INP_BUTTON4 = 241, INP_BUTTON5 = 242, INP_BUTTON6 = 243, INP_BUTTON7 = 244,
                     INP_BUTTON8 = 245;
inline constexpr int INP_MOUSEWHEEL = 246;  // its level holds the signed notches of the frame
inline constexpr int INP_MOUSE_CHORD = 247;
inline constexpr int INP_LCLICK = 248, INP_MCLICK = 249, INP_RCLICK = 250;
inline constexpr int INP_LDRAG = 251, INP_MDRAG = 252, INP_RDRAG = 253;
inline constexpr int INP_MOUSEWHEEL_FORWARD = 254, INP_MOUSEWHEEL_BACKWARD = 84;
inline constexpr int INP_LDBLCLICK = 85, INP_MDBLCLICK = 120, INP_RDBLCLICK = 158;

// Controller codes.
inline constexpr int INP_JOY1 = 90;    // buttons 1..10 are 90..99
inline constexpr int INP_JOY11 = 127;  // buttons 11..24 are 127..140
inline constexpr int INP_JOY25 = 89;   // named, never produced
inline constexpr int INP_JOYPAD_UP = 185, INP_JOYPAD_DOWN = 186, INP_JOYPAD_LEFT = 187,
                     INP_JOYPAD_RIGHT = 188;
inline constexpr int INP_POV1_UP = 103, INP_POV1_DOWN = 104, INP_POV1_LEFT = 105,
                     INP_POV1_RIGHT = 113;
inline constexpr int INP_POV2_UP = 114, INP_POV2_DOWN = 116, INP_POV2_LEFT = 117,
                     INP_POV2_RIGHT = 118;
inline constexpr int INP_POV3_UP = 119, INP_POV3_DOWN = 122, INP_POV3_LEFT = 124,
                     INP_POV3_RIGHT = 142;
inline constexpr int INP_JOYSTICK1_UP = 189, INP_JOYSTICK1_DOWN = 190, INP_JOYSTICK1_LEFT = 191,
                     INP_JOYSTICK1_RIGHT = 192;
inline constexpr int INP_JOYSTICK2_UP = 165, INP_JOYSTICK2_DOWN = 166, INP_JOYSTICK2_LEFT = 167,
                     INP_JOYSTICK2_RIGHT = 168;
inline constexpr int INP_JOYSTICK3_UP = 143, INP_JOYSTICK3_DOWN = 152, INP_JOYSTICK3_LEFT = 154,
                     INP_JOYSTICK3_RIGHT = 155;

// Virtual codes: either side of the modifier; they have no state of their own.
inline constexpr int INP_CONTROL = 2049, INP_SHIFT = 2050, INP_ALT = 2051;

// Clicks and drags.
inline constexpr int kInpClickMaxMs = 250;     // a release this soon after the press clicks
inline constexpr int kInpClickMaxPixels = 16;  // ... when it moved at most this far on each axis
inline constexpr int kInpDragPixels = 15;      // moving further than this starts a drag
inline constexpr int kInpDragMs = 251;         // ... as does motion this long after the press
inline constexpr int kInpDoubleClickPixels = 16;
inline constexpr int kInpStickThreshold = 500;
inline constexpr int kInpRepressFrames = 120;  // after a debugger stall

// The typed-text buffer: the list ends at the first record of type kInpTextEnd.
inline constexpr int kInpTextBufferSize = 64;
enum InpTextType { kInpTextEnd = 0, kInpTextKey = 1, kInpTextChar = 2, kInpTextWide = 3 };
inline constexpr int kInpModCtrl = 1, kInpModAlt = 2, kInpModShift = 4;
struct InpTextRecord {
    int type;
    int code;  // key: the key code; char: below 128; wide: one UTF-16 unit
    int modifiers;
};

// The frame's mouse events: one column per button.
inline constexpr int kInpMouseEventsMax = 256;
enum InpMouseState {
    kMouseNone = 0,
    kMouseDown = 1,
    kMouseUp = 2,
    kMouseClick = 3,
    kMouseDrag = 4,
    kMouseDoubleClick = 5
};
struct InpMouseEvent {
    int x, y;
    int spare;
    int left, middle, right;
};

// Where the layer reads its devices: the desktop by default; tests put their own in.
struct InputDevices {
    bool (*open)(int keyboardBufferSize, int mouseBufferSize) = nullptr;  // keyboard and mouse
    void (*close)() = nullptr;
    bool (*hasFocus)() = nullptr;  // the game window has the keyboard
    // Up to max buffered events; -1 when the device cannot be read.
    int (*readKeyboard)(PlatKeyEvent* out, int max) = nullptr;
    int (*readMouse)(PlatMouseEvent* out, int max) = nullptr;
    bool (*openController)() = nullptr;
    void (*closeController)() = nullptr;
    bool (*pollController)(PlatControllerState* state) = nullptr;
    void (*cursorPosition)(int* x, int* y) = nullptr;  // client coordinates
    void (*warpCursor)(int x, int y) = nullptr;
    void (*showCursor)(bool shown) = nullptr;
    bool (*shiftHeld)() = nullptr;  // the keyboard right now
    bool (*numLock)() = nullptr;
    int (*doubleClickMs)() = nullptr;
    uint32_t (*nowMs)() = nullptr;
    bool (*debuggerAttached)() = nullptr;
};
void inpSetDevices(const InputDevices* devices);  // null: the desktop
const InputDevices* inpDesktopDevices();

// Opens keyboard, mouse and (with "EnableJoystick") the controller, and lets the error dialogs
// ask for Shift. 0 on success; 1 after "Input system failed to initialize" and the alert
// keyed "GetDirectX".
int inpInit();
void inpShutdown();
void inpJoystickOptionChanged();

// The per-frame read. First in every frame.
void inpUpdate();

// The hold counter (virtual codes: either side's), pressed this frame, any code pressed.
int inpLevel(int code);
bool inpEdge(int code);
bool inpAnyPressed();
bool inpEnterPressed();  // Enter pressed while no interface element has keyboard focus
// Forgets every key, the text buffer and the text modifiers.
void inpClear();
// Forgets the three mouse buttons' states alone.
void inpClearMouseButtons();
// The common press (value not 0) and release (value 0) path.
void inpKeyEvent(int code, int value, uint32_t time, int x, int y);
// Whether a key change reaches the key bindings now.
bool inpKeyRoutingOpen(int code);

// The pointer in client coordinates; true when it lies outside the client area (the forced
// size honoured). Either output may be null.
bool inpMousePos(int* x, int* y);
void inpMousePosOfFrame(int* x, int* y);
// Moves the pointer to client coordinates (the desktop: SDL_WarpMouseInWindow).
void inpWarpCursor(int x, int y);
void inpMouseCapture(bool on);
bool inpMouseCaptured();
void inpMouseLookPos(int* x, int* y);  // the virtual cursor of mouse-look
const InpMouseEvent* inpMouseEvents(int* count);
int inpWheel();  // the wheel accumulator
int inpWheelAtFrameStart();
void inpMouseDelta(int* dx, int* dy);

// Text records, and the window procedure's side of them.
const InpTextRecord* inpTextBuffer();
const InpTextRecord* inpTextNext(const InpTextRecord* record);
// Appends a record; a character below 32 becomes the record of its key. On a full buffer:
// "Text keyboard buffer overflow!" and the record is dropped.
void inpAddText(int code, int type, int modifiers);
// The key code of a control character the keyboard types (0 for others).
int inpCharToKey(int character);
// Keys that reach the text buffer as key records (A, C, V, X only with Ctrl held).
bool inpIsTextKey(int code, int symbol);
void inpSetTextModifier(int modifier, bool on);
int inpTextModifiers();
bool inpNumLock();

// Keeps the desktop's system keys (window switching and the like) away from the desktop while
// the game window has focus, until the client exits.
void inpBlockSystemKeys();
bool inpSystemKeysBlocked();

// The controller's part of a frame, from one polled state.
void inpControllerApply(const PlatControllerState* state, uint32_t time);
