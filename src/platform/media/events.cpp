// The desktop's events turned into the game's records, with the table from the keyboard's
// physical keys to the game's key codes (the numbering of the classic PC keyboard scan codes,
// extended keys 128 above their base code).
#include "platform/media/events.h"

#include "platform/clock.h"
#include "platform/media/imeclient.h"
#include "platform/media/mediainternal.h"
#include "platform/media/textinput.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

struct KeyRow {
    SDL_Scancode scancode;
    int key;
};

constexpr KeyRow kKeyRows[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_NONUSHASH, 43},
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_F13, 100},
    {SDL_SCANCODE_F14, 101},
    {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_INTERNATIONAL2, 112},  // kana
    {SDL_SCANCODE_INTERNATIONAL1, 115},  // the Brazilian and Japanese extra slash key
    {SDL_SCANCODE_INTERNATIONAL4, 121},  // convert
    {SDL_SCANCODE_INTERNATIONAL5, 123},  // no convert
    {SDL_SCANCODE_INTERNATIONAL3, 125},  // yen
    {SDL_SCANCODE_KP_EQUALS, 141},
    {SDL_SCANCODE_AUDIOPREV, 144},
    {SDL_SCANCODE_AUDIONEXT, 153},
    {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_AUDIOMUTE, 160},
    {SDL_SCANCODE_MUTE, 160},
    {SDL_SCANCODE_CALCULATOR, 161},
    {SDL_SCANCODE_AUDIOPLAY, 162},
    {SDL_SCANCODE_AUDIOSTOP, 164},
    {SDL_SCANCODE_VOLUMEDOWN, 174},
    {SDL_SCANCODE_VOLUMEUP, 176},
    {SDL_SCANCODE_AC_HOME, 178},
    {SDL_SCANCODE_WWW, 178},
    {SDL_SCANCODE_KP_COMMA, 179},
    {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183},
    {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
    {SDL_SCANCODE_POWER, 222},
    {SDL_SCANCODE_SLEEP, 223},
    {SDL_SCANCODE_AC_SEARCH, 229},
    {SDL_SCANCODE_AC_BOOKMARKS, 230},
    {SDL_SCANCODE_AC_REFRESH, 231},
    {SDL_SCANCODE_AC_STOP, 232},
    {SDL_SCANCODE_AC_FORWARD, 233},
    {SDL_SCANCODE_AC_BACK, 234},
    {SDL_SCANCODE_COMPUTER, 235},
    {SDL_SCANCODE_MAIL, 236},
    {SDL_SCANCODE_MEDIASELECT, 237},
};

struct KeyTable {
    unsigned char codes[SDL_NUM_SCANCODES] = {};
    constexpr KeyTable() {
        for (const KeyRow& row : kKeyRows)
            codes[row.scancode] = static_cast<unsigned char>(row.key);
    }
};
constexpr KeyTable kKeyTable;

int keyCode(SDL_Scancode scancode) {
    return (scancode >= 0 && scancode < SDL_NUM_SCANCODES) ? kKeyTable.codes[scancode] : 0;
}

int keySymbol(SDL_Keycode sym) {
    if (sym < 32 || sym > 126) return 0;
    return (sym >= 'A' && sym <= 'Z') ? sym - 'A' + 'a' : int(sym);
}

constexpr int kWindowViewMax = 4096;

std::deque<PlatEvent> g_windowView;
// While our input method client composes, a key and the text it typed wait here until the
// input method says whether it took them (then they are dropped); what follows waits behind.
struct HeldEvent {
    PlatEvent event;
    uint32_t serial;  // the key's question to the input method; 0 for an event that only waits
};
std::deque<HeldEvent> g_held;
uint32_t g_openSerial = 0;  // the key whose typed text may still follow
uint32_t g_answeredSerial = 0;
PlatImeAnswer g_answer = PlatImeAnswer::NotTaken;
std::string g_preedit;
std::deque<PlatKeyEvent> g_keyView;
std::deque<PlatMouseEvent> g_mouseView;
bool g_inputOpen = false;
std::size_t g_keyViewMax = 0;
std::size_t g_mouseViewMax = 0;

// Motion is counted from the last position seen, and from the warp target after a warp: the
// desktop reports the warp itself as motion, which is not the player's.
bool g_havePointer = false;
Uint32 g_pointerWindow = 0;
int g_pointerX = 0, g_pointerY = 0;

// SDL stamps events with its own millisecond count; the game's clock is another. The offset
// between the two is taken once a pump, from a reading of the game's clock that two equal
// readings of SDL's count enclose, so that the thread being put off between two readings
// cannot skew it. The two counts round at different instants, so the offset is still a
// millisecond off now and then: no event is stamped before the one converted ahead of it (a
// release never comes before its press), nor after the game's clock (an event is never newer
// than the frame that reads it).
uint32_t g_timeOffset = 0;
uint32_t g_lastEventTime = 0;
bool g_anyEventTime = false;

uint32_t measureTimeOffset() {
    constexpr int kAttempts = 4;
    uint32_t offset = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const Uint32 before = SDL_GetTicks();
        const uint32_t game = clockMilliseconds();
        const Uint32 after = SDL_GetTicks();
        offset = game - after;
        if (before == after) break;
    }
    return offset;
}

uint32_t gameTime(Uint32 sdlTime) {
    uint32_t time = sdlTime + g_timeOffset;
    // Compared as differences: the millisecond counts wrap.
    const uint32_t now = clockMilliseconds();
    if (int32_t(time - now) > 0) time = now;
    if (g_anyEventTime && int32_t(time - g_lastEventTime) < 0) time = g_lastEventTime;
    g_lastEventTime = time;
    g_anyEventTime = true;
    return time;
}

// SDL stamps an event when the pump reads it, once a frame: on a slow frame a quick click would
// read as a hold. X gives each button press and release the moment it happened; its message
// comes just ahead of the button event SDL makes of it. X's clock runs apart from ours: the
// smallest gap seen between its stamp and our reading is the best measure of their offset.
uint32_t g_buttonTime = 0;
bool g_haveButtonTime = false;
// The X key message just ahead of SDL's key event: the input method reads X's own key data.
struct XKeyData {
    bool have = false;
    uint32_t keysym = 0, keycode = 0, state = 0;
};
XKeyData g_xKey;
uint32_t g_xOffset = 0;
bool g_haveXOffset = false;

void noteWindowSystemEvent(const SDL_SysWMmsg* msg) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = msg->msg.x11.event;
    // Every message with a stamp measures the offset, so that it is known before a click.
    Time stamp = 0;
    switch (x.type) {
    case KeyPress:
    case KeyRelease: {
        stamp = x.xkey.time;
        XKeyEvent key = x.xkey;
        KeySym sym = 0;
        char typed[8];
        XLookupString(&key, typed, int(sizeof typed), &sym, nullptr);
        g_xKey = {true, uint32_t(sym), key.keycode >= 8 ? key.keycode - 8 : 0, key.state};
        break;
    }
    case ButtonPress:
    case ButtonRelease: stamp = x.xbutton.time; break;
    case MotionNotify: stamp = x.xmotion.time; break;
    case EnterNotify:
    case LeaveNotify: stamp = x.xcrossing.time; break;
    case PropertyNotify: stamp = x.xproperty.time; break;
    default: return;
    }
    const uint32_t offset = clockMilliseconds() - uint32_t(stamp);
    if (!g_haveXOffset || int32_t(offset - g_xOffset) < 0) g_xOffset = offset;
    g_haveXOffset = true;
    // X's buttons 4 to 7 are the wheel's notches, which SDL makes wheel events of.
    if (x.type != ButtonPress && x.type != ButtonRelease) return;
    if (x.xbutton.button >= 4 && x.xbutton.button <= 7) return;
    g_buttonTime = uint32_t(stamp) + g_xOffset;
    g_haveButtonTime = true;
#else
    (void)msg;
#endif
}

// The time of a button event: X's own when it came with one, else SDL's.
uint32_t buttonTime(Uint32 sdlTime) {
    if (!g_haveButtonTime) return gameTime(sdlTime);
    g_haveButtonTime = false;
    return gameTime(g_buttonTime - g_timeOffset);
}

// A device reports only to the window that has the keyboard, as a foreground device does.
bool devicesListen(Uint32 windowId) {
    if (!g_inputOpen) return false;
    SDL_Window* focus = SDL_GetKeyboardFocus();
    return focus && (windowId == 0 || SDL_GetWindowID(focus) == windowId);
}

void toView(const PlatEvent& event) {
    if (g_windowView.size() >= kWindowViewMax) g_windowView.pop_front();
    g_windowView.push_back(event);
}

void hold(const PlatEvent& event, uint32_t serial) {
    if (g_held.size() >= kWindowViewMax) {
        toView(g_held.front().event);
        g_held.pop_front();
    }
    g_held.push_back({event, serial});
}

void pushWindow(const PlatEvent& event) {
    const uint32_t serial = event.kind == PlatEventKind::Text ? g_openSerial : 0;
    if (serial || !g_held.empty()) hold(event, serial);
    else toView(event);
}

void releaseHeld() {
    while (!g_held.empty()) {
        const HeldEvent& h = g_held.front();
        if (h.serial && h.serial != g_answeredSerial) {
            const PlatImeAnswer a = platImeKeyAnswer(h.serial);
            if (a == PlatImeAnswer::Pending) return;
            g_answeredSerial = h.serial;
            g_answer = a;
        }
        if (!h.serial || g_answer != PlatImeAnswer::Taken) toView(h.event);
        g_held.pop_front();
    }
}

void pushKey(Uint32 windowId, const PlatKeyEvent& event) {
    if (devicesListen(windowId) && g_keyView.size() < g_keyViewMax) g_keyView.push_back(event);
}

void pushMouse(Uint32 windowId, const PlatMouseEvent& event) {
    if (devicesListen(windowId) && g_mouseView.size() < g_mouseViewMax)
        g_mouseView.push_back(event);
}

PlatEvent windowEvent(PlatEventKind kind, Uint32 windowId, Uint32 time) {
    PlatEvent event = {};
    event.kind = kind;
    event.window = windowId;
    event.time = gameTime(time);
    return event;
}

void copyText(char* out, const char* text) {
    size_t n = text ? std::strlen(text) : 0;
    if (n > size_t(kPlatEventTextSize - 1)) {
        n = size_t(kPlatEventTextSize - 1);
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) --n;  // no sequence cut in half
    }
    if (n) std::memcpy(out, text, n);
    out[n] = '\0';
}

void sizeEvent(const SDL_WindowEvent& w, PlatSizeKind kind, bool zero) {
    PlatEvent event = windowEvent(PlatEventKind::Size, w.windowID, w.timestamp);
    event.sizeKind = kind;
    if (!zero) {
        if (SDL_Window* sdl = SDL_GetWindowFromID(w.windowID))
            SDL_GetWindowSize(sdl, &event.x, &event.y);
    }
    pushWindow(event);
}

void translateWindowEvent(const SDL_WindowEvent& w) {
    switch (w.event) {
        case SDL_WINDOWEVENT_CLOSE:
            pushWindow(windowEvent(PlatEventKind::Close, w.windowID, w.timestamp));
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            pushWindow(windowEvent(PlatEventKind::Exposed, w.windowID, w.timestamp));
            break;
        case SDL_WINDOWEVENT_MOVED: {
            PlatEvent event = windowEvent(PlatEventKind::Moved, w.windowID, w.timestamp);
            event.x = w.data1;
            event.y = w.data2;
            pushWindow(event);
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            SDL_Window* sdl = SDL_GetWindowFromID(w.windowID);
            bool maximized = sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MAXIMIZED);
            sizeEvent(w, maximized ? PlatSizeKind::Maximized : PlatSizeKind::Restored, false);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
            sizeEvent(w, PlatSizeKind::Minimized, true);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            sizeEvent(w, PlatSizeKind::Maximized, false);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            sizeEvent(w, PlatSizeKind::Restored, false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            pushWindow(windowEvent(PlatEventKind::FocusGained, w.windowID, w.timestamp));
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            pushWindow(windowEvent(PlatEventKind::FocusLost, w.windowID, w.timestamp));
            break;
        case SDL_WINDOWEVENT_ENTER:
            pushWindow(windowEvent(PlatEventKind::MouseEnter, w.windowID, w.timestamp));
            break;
        case SDL_WINDOWEVENT_LEAVE:
            pushWindow(windowEvent(PlatEventKind::MouseLeave, w.windowID, w.timestamp));
            break;
        default:
            break;
    }
}

// X's key symbol and modifier bits for a key, when no X message came with it (other desktops):
// printable keys, and the keys an input method pages, picks and edits with.
uint32_t xKeysym(const SDL_Keysym& k) {
    const SDL_Keycode sym = k.sym;
    if (sym >= 'a' && sym <= 'z' && ((k.mod & KMOD_SHIFT) != 0) != ((k.mod & KMOD_CAPS) != 0))
        return uint32_t(sym - 'a' + 'A');
    if (sym >= 32 && sym <= 126) return uint32_t(sym);
    static const std::pair<SDL_Keycode, uint32_t> rows[] = {
        {SDLK_RETURN, 0xff0d},   {SDLK_KP_ENTER, 0xff8d}, {SDLK_BACKSPACE, 0xff08}, {SDLK_TAB, 0xff09},
        {SDLK_ESCAPE, 0xff1b},   {SDLK_DELETE, 0xffff},   {SDLK_HOME, 0xff50},      {SDLK_LEFT, 0xff51},
        {SDLK_UP, 0xff52},       {SDLK_RIGHT, 0xff53},    {SDLK_DOWN, 0xff54},      {SDLK_PAGEUP, 0xff55},
        {SDLK_PAGEDOWN, 0xff56}, {SDLK_END, 0xff57},      {SDLK_LSHIFT, 0xffe1},    {SDLK_RSHIFT, 0xffe2},
        {SDLK_LCTRL, 0xffe3},    {SDLK_RCTRL, 0xffe4},    {SDLK_LALT, 0xffe9},      {SDLK_RALT, 0xffea},
    };
    for (const auto& [from, to] : rows)
        if (from == sym) return to;
    return 0;
}

uint32_t xState(Uint16 mod) {
    uint32_t s = 0;
    if (mod & KMOD_SHIFT) s |= 1u;
    if (mod & KMOD_CAPS) s |= 2u;
    if (mod & KMOD_CTRL) s |= 4u;
    if (mod & KMOD_ALT) s |= 8u;
    if (mod & KMOD_GUI) s |= 0x40u;
    return s;
}

// Our input method client gets the key first while a box composes; 0 when it was not asked.
uint32_t askInputMethod(const SDL_KeyboardEvent& k) {
    const XKeyData x = g_xKey;
    g_xKey = {};
    if (!platImeFocused()) return 0;
    if (x.have && x.keysym) return platImeSendKey(x.keysym, x.keycode, x.state, k.type == SDL_KEYUP);
    return platImeSendKey(xKeysym(k.keysym), 0, xState(k.keysym.mod), k.type == SDL_KEYUP);
}

void translateKey(const SDL_KeyboardEvent& k) {
    bool down = k.type == SDL_KEYDOWN;
    int key = keyCode(k.keysym.scancode);
    PlatEvent event =
        windowEvent(down ? PlatEventKind::KeyDown : PlatEventKind::KeyUp, k.windowID, k.timestamp);
    event.key = key;
    event.symbol = keySymbol(k.keysym.sym);
    event.repeat = k.repeat != 0;
    g_openSerial = askInputMethod(k);
    if (g_openSerial) hold(event, g_openSerial);
    else pushWindow(event);
    if (key && !k.repeat) pushKey(k.windowID, {key, down, event.time});
}

// What the input method sent becomes the events the desktop's own composing would have made.
void inputMethodEvents() {
    std::vector<PlatImeSignal> signals;
    platImePoll(&signals);
    SDL_Window* focus = SDL_GetKeyboardFocus();
    const Uint32 window = focus ? SDL_GetWindowID(focus) : 0;
    for (const PlatImeSignal& s : signals) {
        PlatEvent event = windowEvent(PlatEventKind::TextEditing, window, SDL_GetTicks());
        switch (s.kind) {
            case PlatImeSignalKind::Commit:
                event.kind = PlatEventKind::Text;
                copyText(event.text, s.text.c_str());
                break;
            case PlatImeSignalKind::Preedit:
                g_preedit = s.text;
                copyText(event.text, s.visible ? s.text.c_str() : "");
                break;
            case PlatImeSignalKind::PreeditShown:
                copyText(event.text, g_preedit.c_str());
                break;
            case PlatImeSignalKind::PreeditHidden:
                break;
            case PlatImeSignalKind::Table:
                event.kind = s.visible ? PlatEventKind::CandidatesShown : PlatEventKind::CandidatesClosed;
                break;
            case PlatImeSignalKind::TableShown:
                event.kind = PlatEventKind::CandidatesShown;
                break;
            case PlatImeSignalKind::TableHidden:
                event.kind = PlatEventKind::CandidatesClosed;
                break;
            case PlatImeSignalKind::Nothing:
                continue;
        }
        pushWindow(event);
    }
}

void editingEvent(Uint32 windowId, Uint32 timestamp, const char* text, int start, int length) {
    PlatEvent event = windowEvent(PlatEventKind::TextEditing, windowId, timestamp);
    copyText(event.text, text);
    event.editStart = start;
    event.editLength = length;
    pushWindow(event);
}

// SDL numbers the buttons left, middle, right, side; the game numbers them left, right,
// middle, side.
int gameButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return button - 1;  // X1 is 3, X2 is 4
    }
}

void translate(const SDL_Event& e) {
    if (e.type != SDL_TEXTINPUT && e.type != SDL_SYSWMEVENT) g_openSerial = 0;
    switch (e.type) {
        case SDL_QUIT:
            pushWindow(windowEvent(PlatEventKind::Quit, 0, e.quit.timestamp));
            break;
        case SDL_WINDOWEVENT:
            translateWindowEvent(e.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            translateKey(e.key);
            break;
        case SDL_TEXTINPUT: {
            PlatEvent event = windowEvent(PlatEventKind::Text, e.text.windowID, e.text.timestamp);
            copyText(event.text, e.text.text);
            pushWindow(event);
            break;
        }
        case SDL_TEXTEDITING:
            editingEvent(e.edit.windowID, e.edit.timestamp, e.edit.text, e.edit.start, e.edit.length);
            break;
        case SDL_TEXTEDITING_EXT:
            // A composition too long for the short event; its text is ours to free.
            editingEvent(e.editExt.windowID, e.editExt.timestamp, e.editExt.text, e.editExt.start, e.editExt.length);
            SDL_free(e.editExt.text);
            break;
        case SDL_KEYMAPCHANGED:
            platTextInputNoteKeymapChange();
            break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            bool same = g_havePointer && g_pointerWindow == e.motion.windowID;
            int dx = same ? e.motion.x - g_pointerX : 0;
            int dy = same ? e.motion.y - g_pointerY : 0;
            g_havePointer = true;
            g_pointerWindow = e.motion.windowID;
            g_pointerX = e.motion.x;
            g_pointerY = e.motion.y;
            if (dx || dy)
                pushMouse(e.motion.windowID, {PlatMouseEventKind::Motion, dx, dy, 0, false, 0,
                                              gameTime(e.motion.timestamp)});
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            pushMouse(e.button.windowID,
                      {PlatMouseEventKind::Button, 0, 0, gameButton(e.button.button),
                       e.type == SDL_MOUSEBUTTONDOWN, 0, buttonTime(e.button.timestamp)});
            break;
        case SDL_SYSWMEVENT:
            noteWindowSystemEvent(e.syswm.msg);
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            float notches = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            int amount = int(notches * 120.0f + (notches < 0 ? -0.5f : 0.5f));
            if (amount)
                pushMouse(e.wheel.windowID, {PlatMouseEventKind::Wheel, 0, 0, 0, false, amount,
                                             gameTime(e.wheel.timestamp)});
            break;
        }
        case SDL_JOYDEVICEREMOVED:
            mediaControllerDeviceRemoved(e.jdevice.which);
            break;
        default:
            break;
    }
}

template <class T>
int takeFrom(std::deque<T>& view, T* out, int max) {
    int n = 0;
    while (n < max && !view.empty()) {
        out[n++] = view.front();
        view.pop_front();
    }
    return n;
}

}  // namespace

void mediaMouseWarped(int x, int y) {
    SDL_Window* focus = SDL_GetMouseFocus();
    g_havePointer = focus != nullptr;
    g_pointerWindow = focus ? SDL_GetWindowID(focus) : 0;
    g_pointerX = x;
    g_pointerY = y;
}

void platEventsPump() {
    MediaVideoLock lock(mediaVideoMutex());
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    g_timeOffset = measureTimeOffset();
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_Event e;
    while (SDL_PollEvent(&e))
        translate(e);
    g_openSerial = 0;
    inputMethodEvents();
    releaseHeld();
}

bool platWindowEventPeek() {
    platEventsPump();
    return !g_windowView.empty();
}

bool platWindowEventNext(PlatEvent* event) {
    if (g_windowView.empty()) return false;
    *event = g_windowView.front();
    g_windowView.pop_front();
    return true;
}

void platInputOpen(int keyboardBufferSize, int mouseBufferSize) {
    g_keyView.clear();
    g_mouseView.clear();
    g_keyViewMax = std::size_t(std::max(keyboardBufferSize, 0));
    g_mouseViewMax = std::size_t(std::max(mouseBufferSize, 0));
    g_inputOpen = true;
}

void platInputClose() {
    g_inputOpen = false;
    g_keyView.clear();
    g_mouseView.clear();
}

int platKeyboardRead(PlatKeyEvent* out, int max) {
    platEventsPump();
    return takeFrom(g_keyView, out, max);
}

int platMouseRead(PlatMouseEvent* out, int max) {
    platEventsPump();
    return takeFrom(g_mouseView, out, max);
}

bool platShiftHeld() {
    MediaVideoLock lock(mediaVideoMutex());
    return SDL_WasInit(SDL_INIT_VIDEO) && (SDL_GetModState() & KMOD_SHIFT) != 0;
}

bool platNumLockOn() {
    MediaVideoLock lock(mediaVideoMutex());
    return SDL_WasInit(SDL_INIT_VIDEO) && (SDL_GetModState() & KMOD_NUM) != 0;
}

int platDoubleClickMs() {
    const char* hint = SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME);
    int ms = hint ? std::atoi(hint) : 0;
    return ms > 0 ? ms : 500;
}
