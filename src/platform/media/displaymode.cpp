// Display modes over SDL (display 0 is the primary screen).
#include "platform/media/displaymode.h"

#include "platform/media/mediainternal.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Answers queries about the primary screen's modes and moves a window in and out of full screen
// through SDL. Each public function holds the media video mutex while it calls SDL. The queries
// also need the video subsystem up and otherwise report no modes or false, while the window
// functions turn away a null window first.
constexpr int kDisplay = 0;

void fromSdl(const SDL_DisplayMode& in, PlatDisplayMode* out) {
    out->width = in.w;
    out->height = in.h;
    // Counts storage rather than colour depth: a 24-bit colour format kept in 4 bytes gives 32,
    // and a 15-bit one in 2 bytes gives 16.
    out->bitsPerPixel = int(SDL_BYTESPERPIXEL(in.format)) * 8;
    out->refresh = in.refresh_rate;
}

// Whether a window manager runs on the window's X display (it names itself on the root window).
bool x11HasWindowManager(Display* display) {
    // True means look up only: None comes back when no client has ever made the atom, so no window
    // manager has announced itself.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property still returns Success, so the item count decides.
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       count > 0;
    if (data) XFree(data);
    return found;
}

}  // namespace

int platDisplayModeCount() {
    MediaVideoLock lock(mediaVideoMutex());
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    int n = SDL_GetNumDisplayModes(kDisplay);
    // SDL reports failure as a negative count, which becomes 0 here.
    return n > 0 ? n : 0;
}

bool platDisplayModeGet(int index, PlatDisplayMode* mode) {
    MediaVideoLock lock(mediaVideoMutex());
    SDL_DisplayMode m;
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDisplayMode(kDisplay, index, &m) != 0) return false;
    fromSdl(m, mode);
    return true;
}

bool platDisplayDesktopMode(PlatDisplayMode* mode) {
    MediaVideoLock lock(mediaVideoMutex());
    SDL_DisplayMode m;
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(kDisplay, &m) != 0) return false;
    fromSdl(m, mode);
    return true;
}

bool platDisplayCurrentMode(PlatDisplayMode* mode) {
    MediaVideoLock lock(mediaVideoMutex());
    SDL_DisplayMode m;
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetCurrentDisplayMode(kDisplay, &m) != 0) return false;
    fromSdl(m, mode);
    return true;
}

PlatModeChange platWindowEnterFullScreen(PlatWindow* window, int width, int height, int refresh) {
    if (!window) return PlatModeChange::Failed;
    MediaVideoLock lock(mediaVideoMutex());
    SDL_DisplayMode wanted = {};
    wanted.w = width;
    wanted.h = height;
    wanted.refresh_rate = refresh;
    SDL_DisplayMode found;
    // SDL may settle for a larger mode, such as 1024x768 for 800x600, so the size must match
    // exactly. The refresh rate may differ.
    if (!SDL_GetClosestDisplayMode(kDisplay, &wanted, &found) || found.w != width ||
        found.h != height) {
        SDL_SetError("No display mode of %dx%d", width, height);
        mediaSetError("Cannot change the display mode");
        return PlatModeChange::BadMode;
    }
    // The mode is set first because SDL_WINDOW_FULLSCREEN switches the screen to the window's
    // stored mode.
    if (SDL_SetWindowDisplayMode(window->sdl, &found) != 0 ||
        SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN) != 0) {
        mediaSetError("Cannot change the display mode");
        return PlatModeChange::Failed;
    }
    return PlatModeChange::Done;
}

bool platWindowCanFullScreen(const PlatWindow* window) {
    if (!window) return false;
    MediaVideoLock lock(mediaVideoMutex());
    SDL_SysWMinfo info;
    // SDL reads this version before filling the struct, so it must be set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window->sdl, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    return info.info.x11.display && x11HasWindowManager(info.info.x11.display);
}

void platWindowLeaveFullScreen(PlatWindow* window) {
    if (!window) return;
    MediaVideoLock lock(mediaVideoMutex());
    SDL_SetWindowFullscreen(window->sdl, 0);
}
