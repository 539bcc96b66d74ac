// The game window and its window procedure.
#include "app/window.h"

#include "app/cursor.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "app/renderqueue.h"
#include "app/services.h"
#include "app/splash.h"
#include "core/stringutil.h"
#include "net/netlink.h"
#include "platform/media/dialogbox.h"
#include "platform/media/events.h"
#include "platform/media/video.h"
#include "platform/media/window.h"
#include "platform/interrupt.h"
#include "platform/thread.h"
#include "system/osutil.h"
#include "system/utf.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

GameWindowState g_gameWindow = [] {
    GameWindowState s = {};
    std::strcpy(s.title, "Vantara");
    s.pendingGamma = kGammaNonePending;
    return s;
}();

char g_winExitCommand[kWindowExitCommandSize] = "";

namespace {

constexpr const char* kVariantTitles[] = {"Vantara", "Umbrath", "Vantara: Driftfall"};
constexpr int kIconSize = 32;

int g_variant = 0;

// The session asked the program to end; the pump answers it.
std::atomic<bool> g_quitAsked{false};
constexpr int kInterruptWaitMs = 5000;

// On the interrupt thread: the main thread's pump ends the process meanwhile; should it not
// come, the interrupt takes its usual course.
void askQuit() {
    g_quitAsked.store(true);
    for (int waited = 0; waited < kInterruptWaitMs; waited += 10) threadSleepMs(10);
}

// The per-frame size cache.
int g_cachedFrame = -1;
int g_cachedWidth = 0, g_cachedHeight = 0;

// A box of the game's own making with one OK button, or its console line without a desktop.
void errorBox(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    static const PlatBoxButton kOk = {1, "OK", true, true};
    int pressed = 0;
    platDialogBox(g_gameWindow.title, text, PlatBoxIcon::Error, &kOk, 1, &pressed);
}

bool isGameWindow(const PlatEvent* event) {
    return g_gameWindow.window && event->window == platWindowId(g_gameWindow.window);
}

void handleSize(const PlatEvent* e) {
    GameWindowState& w = g_gameWindow;
    if (w.resizing) return;
    svcUi().windowsResized(e->x, e->y, w.width, w.height);
    if (!w.fullScreen) {
        // A zero side (a minimised window) keeps the last known one.
        if (e->x) w.width = e->x;
        if (e->y) w.height = e->y;
    }
    switch (e->sizeKind) {
        case PlatSizeKind::Restored:
            w.maximized = w.minimized = false;
            w.restoredWidth = w.width;
            w.restoredHeight = w.height;
            break;
        case PlatSizeKind::Minimized:
            w.minimized = true;
            w.maximized = false;
            break;
        case PlatSizeKind::Maximized:
            w.maximized = true;
            w.minimized = false;
            break;
    }
    svcGraphics().resized();
}

void handleMoved(const PlatEvent* e) {
    GameWindowState& w = g_gameWindow;
    if (w.fullScreen || w.maximized || w.minimized) return;
    w.x = e->x < kWindowPositionFloor ? 0 : e->x;
    w.y = e->y < kWindowPositionFloor ? 0 : e->y;
}

bool isCtrl(int key) {
    return key == INP_LCONTROL || key == INP_RCONTROL;
}
bool isAlt(int key) {
    return key == INP_LMENU || key == INP_RMENU;
}
bool isShift(int key) {
    return key == INP_LSHIFT || key == INP_RSHIFT;
}

// Alt without Ctrl makes a system key: only Alt itself and Alt+Enter count then.
bool systemKey() {
    int mods = inpTextModifiers();
    return (mods & kInpModAlt) && !(mods & kInpModCtrl);
}

void handleKeyDown(const PlatEvent* e) {
    if (isAlt(e->key)) {
        inpSetTextModifier(kInpModAlt, true);
        return;
    }
    if (systemKey()) {
        if (e->key == INP_RETURN || e->key == INP_NUMPADENTER)
            g_gameWindow.fullScreenWanted = !g_gameWindow.fullScreenWanted;
        return;
    }
    if (isCtrl(e->key)) inpSetTextModifier(kInpModCtrl, true);
    if (isShift(e->key)) inpSetTextModifier(kInpModShift, true);
    int modifiers = inpTextModifiers();
    if (inpIsTextKey(e->key, e->symbol)) inpAddText(e->key, kInpTextKey, modifiers);
    // The control characters the keyboard types (the desktop's text events carry none).
    int character = 0;
    if (e->key == INP_RETURN || e->key == INP_NUMPADENTER)
        character = '\r';
    else if (e->key == INP_TAB)
        character = '\t';
    else if (e->key == INP_ESCAPE)
        character = 27;
    if (character) inpAddText(character, kInpTextChar, modifiers);
}

void handleKeyUp(const PlatEvent* e) {
    if (isCtrl(e->key)) inpSetTextModifier(kInpModCtrl, false);
    if (isAlt(e->key)) inpSetTextModifier(kInpModAlt, false);
    if (isShift(e->key)) inpSetTextModifier(kInpModShift, false);
}

void handleText(const PlatEvent* e) {
    if (systemKey()) return;
    int modifiers = inpTextModifiers();
    // One record a UTF-16 unit, as the desktop of the game's origin typed them.
    char16_t units[kPlatEventTextSize];
    const uint8_t* source = reinterpret_cast<const uint8_t*>(e->text);
    char16_t* target = units;
    convertUTF8toUTF16(&source, source + std::strlen(e->text), &target, units + kPlatEventTextSize);
    for (const char16_t* u = units; u < target; ++u) {
        // Backspace and Ctrl+V come as keys, never as characters.
        if (*u == 8 || *u == 22) continue;
        inpAddText(int(*u), *u < 128 ? kInpTextChar : kInpTextWide, modifiers);
    }
}

}  // namespace

void winSetProductVariant(int variant) {
    g_variant = std::clamp(variant, 0, 2);
}
int winProductVariant() {
    return g_variant;
}
const char* winVariantTitle(int variant) {
    return kVariantTitles[std::clamp(variant, 0, 2)];
}

void winRegisterClass() {
    // A blocking connect keeps the desktop hearing from the window.
    netSetMessagePeekHook(&peekWindowMessage);
    if (!platVideoStart()) {
        std::fprintf(stderr, "%s\n", platVideoError());
        errorBox("Couldn't Register Window Class");
    }
}

void winUnregisterClass() {
    platVideoStop();
}

void winCreate() {
    GameWindowState& w = g_gameWindow;
    std::snprintf(w.title, sizeof w.title, "%s", winVariantTitle(g_variant));
    if (renderQueueExists()) renderQueueSend(kRenderCmdReleaseContext);
    winDestroyWindow();
    w.window = platWindowCreate(w.title, kWindowDefaultX, kWindowDefaultY, kWindowDefaultWidth,
                                kWindowDefaultHeight,
                                kPlatWindowHidden | kPlatWindowResizable | kPlatWindowOpenGl);
    if (!w.window) {
        std::fprintf(stderr, "%s\n", platVideoError());
        errorBox("Couldn't Create Window");
        svcGraphics().saveDefaultSettings();
        winExit(0);
    }
    // The window's first size, as a creation's size message would give it.
    platWindowGetClientSize(w.window, &w.width, &w.height);
    w.restoredWidth = w.width;
    w.restoredHeight = w.height;
    std::vector<uint8_t> icon;
    winMakeLogo(g_variant, kIconSize, kIconSize, icon);
    platWindowSetIcon(w.window, icon.data(), kIconSize, kIconSize);
    if (isNoGuiMode())
        winSetSplashEnabled(false);
    else if (winSplashEnabled())
        winShowSplash();
}

void winDestroyWindow() {
    GameWindowState& w = g_gameWindow;
    if (!w.window) return;
    // Destroying a full-screen window gives the desktop its own mode back.
    platWindowDestroy(w.window);
    w.window = nullptr;
}

void winProcessEvent(const PlatEvent* e) {
    if (svcWidgets().imeEvent(e)) return;
    if (e->kind == PlatEventKind::Quit) winExit(0);
    if (!isGameWindow(e)) return;
    GameWindowState& w = g_gameWindow;
    switch (e->kind) {
        case PlatEventKind::Close:
            // The window stays: the quit request decides (without a map link it ends the loop).
            mainQuitRequest(false);
            break;
        case PlatEventKind::Size:
            handleSize(e);
            break;
        case PlatEventKind::Moved:
            handleMoved(e);
            break;
        case PlatEventKind::FocusGained:
            w.inactive = false;
            // The screen saver and the monitor's power-off wait while the game has focus.
            platScreenSaverAllow(false);
            winReapplyGamma();
            break;
        case PlatEventKind::FocusLost:
            w.inactive = true;
            platScreenSaverAllow(true);
            renderQueueSend(kRenderCmdRestoreGamma);
            break;
        case PlatEventKind::MouseEnter:
            w.cursorInClient = true;
            cursorReapply();
            break;
        case PlatEventKind::MouseLeave:
            w.cursorInClient = false;
            break;
        case PlatEventKind::KeyDown:
            handleKeyDown(e);
            break;
        case PlatEventKind::KeyUp:
            handleKeyUp(e);
            break;
        case PlatEventKind::Text:
            handleText(e);
            break;
        case PlatEventKind::Quit:
        case PlatEventKind::TextEditing:
        case PlatEventKind::CandidatesShown:
        case PlatEventKind::CandidatesClosed:
        case PlatEventKind::Exposed:
            break;
    }
}

void winPumpMessages() {
    if (g_quitAsked.load()) winExit(0);
    platEventsPump();
    PlatEvent event;
    while (platWindowEventNext(&event))
        winProcessEvent(&event);
}

void winQuitOnInterrupt() {
    static const bool added = interruptAddHandler(&askQuit);
    (void)added;
}

bool peekWindowMessage() {
    return platWindowEventPeek();
}

void windowClientSize(int* width, int* height) {
    GameWindowState& w = g_gameWindow;
    if (!w.fullScreen && !w.minimized) {
        int cw = 0, ch = 0;
        platWindowGetClientSize(w.window, &cw, &ch);
        if (cw && ch) {
            w.width = cw;
            w.height = ch;
            if (!w.maximized) {
                w.restoredWidth = cw;
                w.restoredHeight = ch;
            }
        }
    }
    if (width) *width = w.width;
    if (height) *height = w.height;
}

void windowGetSize(int* width, int* height) {
    if (g_gameWindow.forcedSize) {
        if (width) *width = g_gameWindow.forcedWidth;
        if (height) *height = g_gameWindow.forcedHeight;
        return;
    }
    windowClientSize(width, height);
}

void windowClientSizeCached(int* width, int* height) {
    if (g_gameWindow.forcedSize) {
        windowGetSize(width, height);
        return;
    }
    int frame = svcShell().frameNumber();
    if (frame < 0 || frame != g_cachedFrame) {
        windowClientSize(&g_cachedWidth, &g_cachedHeight);
        g_cachedFrame = frame;
    }
    if (width) *width = g_cachedWidth;
    if (height) *height = g_cachedHeight;
}

int windowScaleFrom480(int value) {
    int height = 0;
    windowGetSize(nullptr, &height);
    return value * height / 480;
}

void windowSetForcedSize(int width, int height) {
    g_gameWindow.forcedSize = true;
    g_gameWindow.forcedWidth = width;
    g_gameWindow.forcedHeight = height;
}

void windowClearForcedSize() {
    g_gameWindow.forcedSize = false;
}

void winGetPosition(int* x, int* y) {
    platWindowGetPosition(g_gameWindow.window, x, y);
}

void winSetClientSize(int width, int height) {
    // The desktop keeps the top-left corner and puts its frame around the client area.
    platWindowSetClientSize(g_gameWindow.window, width, height);
}

void winSetTitle(const char* utf8) {
    if (!utf8 || !*utf8) return;
    // At most 1,024 characters, cut at a character's boundary.
    const char* cut = utf8Advance(utf8, kWindowTitleSize);
    std::string text(utf8, cut ? std::size_t(cut - utf8) : std::strlen(utf8));
    platWindowSetTitle(g_gameWindow.window, text.c_str());
}

void winSetGamma(float gamma) {
    if (g_gameWindow.inactive) {
        g_gameWindow.pendingGamma = gamma;
        return;
    }
    renderQueueSendFloat(kRenderCmdSetGamma, gamma);
}

void winReapplyGamma() {
    renderQueueSend(kRenderCmdForgetGamma);
    float pending = g_gameWindow.pendingGamma;
    if (pending != kGammaNonePending) {
        // Cleared first: a call while still inactive keeps it pending.
        g_gameWindow.pendingGamma = kGammaNonePending;
        winSetGamma(pending);
    }
}

