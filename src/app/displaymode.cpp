// Display modes and full-screen switching.
#include "app/displaymode.h"

#include "app/renderqueue.h"
#include "app/services.h"
#include "app/splash.h"
#include "app/window.h"
#include "app/winmsg.h"
#include "core/earray.h"
#include "core/language/menumessages.h"
#include "core/language/msgformat.h"
#include "platform/media/window.h"

#include <climits>
#include <cstdlib>

// Keeps a list of the usable display modes and moves the game window between full screen and
// windowed. Calls that query or change the mode go through a replaceable table of functions, and
// the list is filled from it on first use. Both functions that set a mode take the wanted size and
// refresh rate through pointers and write back what was really used, falling back to the desktop's
// size or to a window. They place the window last, once it is known whether full screen succeeded.
int g_noResTexFree = 0;
ScreenRequest g_screen = kScreenRequestDefault;

namespace {

// Offered when the driver lists no usable mode. These entries have no refresh rates, which turns
// the check of the rate off.
constexpr int kFallbackSizes[][2] = {{800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};

// False past the last index, which ends the loop in fillCache.
bool deskMode(int index, PlatDisplayMode* mode) {
    return index < platDisplayModeCount() && platDisplayModeGet(index, mode);
}
PlatModeChange deskEnter(int width, int height, int refresh) {
    return platWindowEnterFullScreen(g_gameWindow.window, width, height, refresh);
}
void deskLeave() {
    platWindowLeaveFullScreen(g_gameWindow.window);
}

bool deskCanFullScreen() {
    return platWindowCanFullScreen(g_gameWindow.window);
}

const DisplayDriver kDesktop = {&platDisplayDesktopMode, &platDisplayCurrentMode, &deskMode,
                                &deskEnter, &deskLeave, &deskCanFullScreen};
const DisplayDriver* g_driver = &kDesktop;

// The modes that passed the filter, one entry for each size, with its refresh rates in an array
// that the cache owns. A desktop size of 0 means it is unknown or has another colour depth.
struct ModeCache {
    bool filled = false;
    DisplayMode desktop = {};
    DisplayMode modes[kDisplayModesMax] = {};
    int count = 0;
};
ModeCache g_cache;

bool g_changing = false;  // a display change is in progress (nested calls skip the last pump)

// The rate arrays have to be destroyed before the count is reset, as the count is what tells which
// entries hold one.
void clearCache() {
    for (int i = 0; i < g_cache.count; ++i)
        eaiDestroy(&g_cache.modes[i].refreshRates);
    g_cache.count = 0;
    g_cache.desktop = {};
    g_cache.filled = false;
}

void fillCache() {
    clearCache();
    PlatDisplayMode m;
    // With another depth the desktop stays all zero, which winDefaultFullScreenSize takes as no
    // answer.
    if (g_driver->desktopMode(&m) && m.bitsPerPixel == kDisplayModeBits) {
        g_cache.desktop.width = m.width;
        g_cache.desktop.height = m.height;
        g_cache.desktop.bitsPerPixel = m.bitsPerPixel;
    }
    // The index runs over the driver's modes and the count over distinct sizes, so the two drift
    // apart as modes are skipped or merged. A full cache ends the loop.
    for (int i = 0; g_cache.count < kDisplayModesMax && g_driver->mode(i, &m); ++i) {
        if (m.bitsPerPixel != kDisplayModeBits || m.width < kDisplayModeMinWidth ||
            m.height < kDisplayModeMinHeight)
            continue;
        DisplayMode* found = nullptr;
        for (int j = 0; j < g_cache.count && !found; ++j) {
            DisplayMode& e = g_cache.modes[j];
            if (e.width == m.width && e.height == m.height && e.bitsPerPixel == m.bitsPerPixel)
                found = &e;
        }
        if (found) {
            // The same size at 60 and at 144 becomes one entry with two rates.
            eaiPushUnique(&found->refreshRates, m.refresh);
        } else {
            DisplayMode& e = g_cache.modes[g_cache.count++];
            // The array pointer starts at null, because an entry used before may still hold the
            // pointer of an array already destroyed.
            e = {m.width, m.height, m.bitsPerPixel, nullptr};
            eaiPush(&e.refreshRates, m.refresh);
        }
    }
    if (g_cache.count == 0) {
        for (const auto& size : kFallbackSizes)
            g_cache.modes[g_cache.count++] = {size[0], size[1], kDisplayModeBits, nullptr};
    }
    g_cache.filled = true;
}

// A listed rate of 0 can stand for any rate: with only 0 listed, a request for 75 succeeds if
// orZero is set and fails otherwise.
bool hasRate(const DisplayMode& mode, int refresh, bool orZero) {
    for (int i = 0; i < eaSize(&mode.refreshRates); ++i) {
        int rate = mode.refreshRates[i];
        if (rate == refresh || (orZero && rate == 0)) return true;
    }
    return false;
}

void alertKey(const char* text) {
    winMsgAlert(text);
}

// The size is not offered: the desktop's size instead, stored into the graphics settings.
void fallBackToDesktop(int* width, int* height, int* refresh, bool* checkRefresh,
                       const DisplayMode& desktop) {
    // Comes before the assignments, since the message names both the size asked for and the
    // desktop's.
    alertKey(
        localizedPrintf("ResolutionNotSupported", *width, *height, desktop.width, desktop.height));
    *width = desktop.width;
    *height = desktop.height;
    *refresh = 0;
    *checkRefresh = false;
    ScreenSettings settings = {*width, *height, 0, true, kScreenKeepX};
    svcGraphics().storeScreenSettings(&settings);
}

// A desktop that cannot show full screen keeps the window where it is, at its size: the settings
// in force say so (and so does what the client reports of its screen). Nothing the player chose
// failed, so nothing is shown.
bool stayWindowed(int* width, int* height, int* refresh, int* x, int* y) {
    // A driver without this function counts as able to show full screen.
    if (!g_driver->canFullScreen || g_driver->canFullScreen()) return false;
    // The size and position asked for are replaced by those the window has now.
    platWindowGetClientSize(g_gameWindow.window, width, height);
    platWindowGetPosition(g_gameWindow.window, x, y);
    *refresh = 0;
    ScreenSettings settings = {*width, *height, 0, false, *x, *y};
    svcGraphics().storeScreenSettings(&settings);
    return true;
}

// Applies the result of a change to the window: the border in both cases, the size and position
// only when windowed.
void placeWindow(bool fullScreen, int x, int y, int width, int height) {
    PlatWindow* window = g_gameWindow.window;
    platWindowSetBordered(window, !fullScreen);
    if (fullScreen) {
        // The full-screen mode places the window itself; its client area is the mode's size.
        g_gameWindow.width = width;
        g_gameWindow.height = height;
        return;
    }
    platWindowSetClientSize(window, width, height);
    platWindowSetPosition(window, x, y);
}

// Changes the mode; on failure the client goes on windowed at 800 x 600 at 0, 0.
bool enterFullScreen(int width, int height, int* refresh, bool checkRefresh, int* x, int* y,
                     int* outWidth, int* outHeight) {
    // A particular rate is requested only if it was checked and is not 0; otherwise the driver
    // gets 0.
    PlatModeChange result =
        g_driver->enterFullScreen(width, height, checkRefresh && *refresh ? *refresh : 0);
    if (result == PlatModeChange::Done) {
        // Textures are released after a successful change unless g_noResTexFree is set.
        if (!g_noResTexFree) svcTextures().freeAll();
        *x = *y = 0;
        return true;
    }
    alertKey(
        localizedPrintf("FullscreenFailure", localizedPrintf(winDisplayChangeFailureKey(result))));
    ScreenSettings settings = {kFallbackWidth, kFallbackHeight, kFallbackRefresh, false, 0};
    svcGraphics().storeScreenSettings(&settings);
    *refresh = 0;
    *x = *y = 0;
    *outWidth = kFallbackWidth;
    *outHeight = kFallbackHeight;
    // The callers take this result as their new full-screen state, so they go on with the windowed
    // steps and the size written above.
    return false;
}

// Only shows a message and changes nothing. It stays silent while the message bins are being
// created.
void checkDesktopDepth() {
    PlatDisplayMode current;
    if (g_driver->currentMode(&current) && current.bitsPerPixel < kDisplayModeBits &&
        !menuMessagesGetCreateBins())
        alertKey(localizedPrintf("RunIn32BitorDie"));
}

// Returns whether a change was already in progress, which the caller hands to endChange. The flag
// is set before the pump, so a change started by a message handled there counts as nested.
bool beginChange() {
    bool nested = g_changing;
    g_changing = true;
    winPumpMessages();
    return nested;
}

void endChange(bool nested) {
    if (nested) return;
    // The flag is still set during this pump, for the same reason; only the outermost change
    // clears it.
    winPumpMessages();
    g_changing = false;
}

}  // namespace

// Returns a message key, not a text to show. Done is no failure and ends up with the unknown one,
// as does a value outside the list.
const char* winDisplayChangeFailureKey(PlatModeChange result) {
    switch (result) {
        case PlatModeChange::BadMode:
            return "UnsupportedGraphics";
        case PlatModeChange::Failed:
            return "DriverFailed";
        case PlatModeChange::Done:
            break;
    }
    return "UnknownFailure";
}

// The cached modes belong to the old driver, so they go first and the next query fills the list
// again. Null brings the desktop driver back. The table is not copied and must outlive its use.
void winSetDisplayDriver(const DisplayDriver* driver) {
    clearCache();
    g_driver = driver ? driver : &kDesktop;
}

// The modes returned point into the cache and change when winSetDisplayDriver clears it. Once
// filled, the list is not read again until then.
int winEnumDisplayModes(DisplayMode* desktop, const DisplayMode** modes) {
    if (!g_cache.filled) fillCache();
    if (desktop) *desktop = g_cache.desktop;
    if (modes) *modes = g_cache.modes;
    return g_cache.count;
}

void winDefaultFullScreenSize(int* width, int* height) {
    DisplayMode desktop;
    const DisplayMode* modes = nullptr;
    const int count = winEnumDisplayModes(&desktop, &modes);
    // A size in the list is kept. If 1366 x 768 is not listed and the desktop is 1920 x 1080, the
    // desktop's size is returned.
    for (int i = 0; i < count; ++i)
        if (modes[i].width == *width && modes[i].height == *height) return;
    // Without a known desktop size the caller's values stay as they were.
    if (desktop.width <= 0 || desktop.height <= 0) return;
    *width = desktop.width;
    *height = desktop.height;
}

// Accepts only a listed mode of exactly the size asked for; winChangeDisplayMode looks for the
// nearest one instead.
void winSetDisplayMode(int* width, int* height, int* refresh, int x, int y, bool fullScreen) {
    bool nested = beginChange();
    // Rates below the minimum are not compared with the list, and the driver is then asked for
    // rate 0.
    bool checkRefresh = *refresh >= kRefreshCheckMin;
    if (fullScreen && stayWindowed(width, height, refresh, &x, &y)) fullScreen = false;
    if (fullScreen) {
        DisplayMode desktop;
        const DisplayMode* modes = nullptr;
        int count = winEnumDisplayModes(&desktop, &modes);
        bool accepted = false;
        for (int i = 0; i < count && !accepted; ++i) {
            const DisplayMode& m = modes[i];
            if (m.width != *width || m.height != *height) continue;
            // With no rates listed there is nothing to compare, so the size alone decides.
            if (eaSize(&m.refreshRates) == 0) {
                checkRefresh = false;
                accepted = true;
            } else {
                accepted = !checkRefresh || hasRate(m, *refresh, true);
            }
        }
        if (!accepted) fallBackToDesktop(width, height, refresh, &checkRefresh, desktop);
        fullScreen = enterFullScreen(*width, *height, refresh, checkRefresh, &x, &y, width, height);
    }
    // Set from the result, not from the request, as full screen may have been refused or have
    // failed.
    g_gameWindow.fullScreen = fullScreen;
    if (!fullScreen) checkDesktopDepth();
    placeWindow(fullScreen, x, y, *width, *height);
    endChange(nested);
}

void winChangeDisplayMode(int* width, int* height, int* refresh, int x, int y, bool fullScreen,
                          bool leavingFullScreen) {
    bool nested = beginChange();
    g_gameWindow.fullScreen = fullScreen;
    windowClearForcedSize();
    // The queue gets the mode change and is flushed before the driver touches the window, with the
    // textures released in between.
    renderQueueSend(kRenderCmdModeChange);
    if (!g_noResTexFree) svcTextures().freeAll();
    renderQueueFlush();
    if (leavingFullScreen) {
        // Raised just around the call, so that code running during it can see that the size change
        // comes from here.
        g_gameWindow.resizing = true;
        g_driver->leaveFullScreen();
        g_gameWindow.resizing = false;
    }
    bool checkRefresh = *refresh >= kRefreshCheckMin;
    if (fullScreen && stayWindowed(width, height, refresh, &x, &y)) {
        fullScreen = false;
        // Takes back the flag set at the top, as the window stays windowed.
        g_gameWindow.fullScreen = false;
    }
    if (fullScreen) {
        DisplayMode desktop;
        const DisplayMode* modes = nullptr;
        int count = winEnumDisplayModes(&desktop, &modes);
        const DisplayMode* best = nullptr;
        // Larger than any real distance, so the first mode that passes is taken.
        int bestDistance = INT_MAX;
        for (int i = 0; i < count; ++i) {
            const DisplayMode& m = modes[i];
            // Once an entry without rates is met, the check stays off for the entries after it and
            // for the mode change itself.
            if (eaSize(&m.refreshRates) == 0)
                checkRefresh = false;
            else if (checkRefresh && !hasRate(m, *refresh, false))
                continue;
            // The differences in width and height are added. For 1300 x 800, the mode 1280 x 1024
            // scores 20 + 224 = 244 and 1024 x 768 scores 276 + 32 = 308, so the first wins.
            int distance = std::abs(m.width - *width) + std::abs(m.height - *height);
            if (distance <= bestDistance) {  // a later entry wins a tie
                bestDistance = distance;
                best = &m;
            }
        }
        if (best) {
            *width = best->width;
            *height = best->height;
        } else {
            // Reached when every listed size was skipped for lacking the rate.
            fallBackToDesktop(width, height, refresh, &checkRefresh, desktop);
        }
        fullScreen = enterFullScreen(*width, *height, refresh, checkRefresh, &x, &y, width, height);
        g_gameWindow.fullScreen = fullScreen;
    }
    if (!fullScreen) checkDesktopDepth();
    placeWindow(fullScreen, x, y, *width, *height);
    winShowMainWindow(fullScreen, g_gameWindow.maximized);
    endChange(nested);
}

// The splash goes before the window is shown and focused, and the gamma is applied again at the
// end. A maximized state counts only when windowed.
void winShowMainWindow(bool fullScreen, bool maximized) {
    if (winSplashEnabled()) winHideSplash();
    platWindowShow(g_gameWindow.window,
                   !fullScreen && maximized ? PlatShow::Maximized : PlatShow::Normal);
    platWindowFocus(g_gameWindow.window);
    winReapplyGamma();
}
