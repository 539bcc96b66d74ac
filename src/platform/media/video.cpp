// The desktop's video system: SDL's video, events and joystick sides, started with our hints.
#include "platform/media/video.h"

#include "platform/media/imeclient.h"
#include "platform/media/mediainternal.h"
#include "platform/media/textinput.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;

bool g_started = false;
char g_error[512] = "";

}  // namespace

std::recursive_mutex& mediaVideoMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

void mediaPrepareThreads() {
    // The render thread draws while the main thread pumps the events: Xlib must lock its
    // connection, which it does only when told so before its first call.
    static const bool ready = XInitThreads() != 0;
    (void)ready;
}

void mediaSetHints() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The close button asks the game, which decides whether to quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The game refuses the screen saver while its window has focus, and only then.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    platTextInputHints();
}

void mediaSetError(const char* what) {
    std::snprintf(g_error, sizeof g_error, "%s: %s", what, SDL_GetError());
}

void mediaSetErrorText(const char* text) {
    std::snprintf(g_error, sizeof g_error, "%s", text);
}

bool platVideoStart() {
    MediaVideoLock lock(mediaVideoMutex());
    if (g_started) return true;
    mediaPrepareThreads();
    mediaSetHints();
    // With our own input method client connected, the video system's own IBus client must not
    // take the same keys: it reads its address while starting, so it is shown one that leads
    // nowhere. With no input method on the desktop nothing changes.
    const bool ownInputMethod = platImeConnect();
    const char* address = std::getenv("IBUS_ADDRESS");
    const std::string savedAddress = address ? address : "";
    const bool hadAddress = address != nullptr;
    if (ownInputMethod) setenv("IBUS_ADDRESS", "unix:path=/nonexistent/vtrclient-own-input-method", 1);
    const int started = SDL_InitSubSystem(kSubsystems);
    if (ownInputMethod) {
        if (hadAddress) setenv("IBUS_ADDRESS", savedAddress.c_str(), 1);
        else unsetenv("IBUS_ADDRESS");
    }
    if (started != 0) {
        platImeDisconnect();
        mediaSetError("Cannot start the video system");
        return false;
    }
    // The input method composes only for a focused edit box (video starts with it on).
    platTextInputStop();
    // With no desktop to reach the video system falls back to drivers that show nothing; a
    // program whose windows nobody would see must be told so, unless it asked for one of them.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    bool invisible = driver && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
    if (invisible && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        SDL_QuitSubSystem(kSubsystems);
        platImeDisconnect();
        mediaSetErrorText(
            "Cannot start the video system: no desktop to show windows on (DISPLAY and "
            "WAYLAND_DISPLAY name none that can be reached)");
        return false;
    }
    g_started = true;
    g_error[0] = '\0';
    return true;
}

void platVideoStop() {
    MediaVideoLock lock(mediaVideoMutex());
    if (!g_started) return;
    platImeDisconnect();
    SDL_QuitSubSystem(kSubsystems);
    g_started = false;
}

bool platVideoStarted() {
    return g_started;
}

const char* platVideoError() {
    return g_error;
}

const char* platVideoDriverName() {
    MediaVideoLock lock(mediaVideoMutex());
    const char* name = g_started ? SDL_GetCurrentVideoDriver() : nullptr;
    return name ? name : "";
}

void platScreenSaverAllow(bool allow) {
    MediaVideoLock lock(mediaVideoMutex());
    if (!g_started) return;
    if (allow)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}
