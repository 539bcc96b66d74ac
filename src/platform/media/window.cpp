// Desktop windows over SDL.
#include "platform/media/window.h"

#include "platform/media/mediainternal.h"
#include "platform/media/video.h"

#include <SDL.h>

#include <cstring>

namespace {

// Only the centring value is translated; other coordinates, negative ones included, pass through
// unchanged.
int sdlPosition(int v) {
    return v == kPlatWindowCentred ? int(SDL_WINDOWPOS_CENTERED) : v;
}

}  // namespace

// The caller owns the returned record and gives it back through platWindowDestroy. On failure the
// result is null and the reason is in platVideoError.
PlatWindow* platWindowCreate(const char* title, int x, int y, int width, int height,
                             unsigned flags) {
    MediaVideoLock lock(mediaVideoMutex());
    // SDL would start a video driver of its own choosing, one that shows nothing among them.
    if (!platVideoStarted()) {
        mediaSetErrorText("Cannot create a window: the video system is not started");
        return nullptr;
    }
    Uint32 sdlFlags = 0;
    if (flags & kPlatWindowHidden) sdlFlags |= SDL_WINDOW_HIDDEN;
    if (flags & kPlatWindowResizable) sdlFlags |= SDL_WINDOW_RESIZABLE;
    if (flags & kPlatWindowBorderless) sdlFlags |= SDL_WINDOW_BORDERLESS;
    if (flags & kPlatWindowNoTaskbar) sdlFlags |= SDL_WINDOW_SKIP_TASKBAR;
    bool openGl = (flags & kPlatWindowOpenGl) != 0;
    // SDL reads these attributes while it creates the window, so they must be set before
    // SDL_CreateWindow. They are global to SDL and stay in force for later OpenGL windows too.
    if (openGl) {
        // 8 bits of red, green and blue, no alpha; the driver picks an accelerated visual or not.
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    }
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", sdlPosition(x), sdlPosition(y), width,
                                       height, sdlFlags | (openGl ? SDL_WINDOW_OPENGL : 0));
    if (!sdl && openGl) {
        // A desktop without OpenGL (the headless driver) still gets its window.
        openGl = false;
        // The same request without SDL_WINDOW_OPENGL. It is tried whatever made the first attempt
        // fail, so the error reported below is the one from this second attempt.
        sdl = SDL_CreateWindow(title ? title : "", sdlPosition(x), sdlPosition(y), width, height,
                               sdlFlags);
    }
    if (!sdl) {
        mediaSetError("Cannot create a window");
        return nullptr;
    }
    // The id is stored here so that platWindowId can answer without SDL or the lock. openGl holds
    // what was obtained, not what was asked for: it is false after the fallback.
    return new PlatWindow{sdl, SDL_GetWindowID(sdl), openGl};
}

// Frees both the SDL window and the record, so the pointer is dead afterwards. Null is accepted.
void platWindowDestroy(PlatWindow* window) {
    if (!window) return;
    MediaVideoLock lock(mediaVideoMutex());
    SDL_DestroyWindow(window->sdl);
    delete window;
}

// SDL never gives a window the id 0, so 0 can stand for no window.
uint32_t platWindowId(const PlatWindow* window) {
    return window ? window->id : 0;
}
bool platWindowHasOpenGl(const PlatWindow* window) {
    return window && window->openGl;
}

void platWindowSetTitle(PlatWindow* window, const char* utf8) {
    if (!window) return;
    MediaVideoLock lock(mediaVideoMutex());
    SDL_SetWindowTitle(window->sdl, utf8 ? utf8 : "");
}

// The pixels are bytes in R, G, B, A order with no padding between rows: a 32 by 32 icon is read
// as 32 rows of 128 bytes, 4096 in all.
void platWindowSetIcon(PlatWindow* window, const uint8_t* rgba, int width, int height) {
    if (!window || !rgba || width <= 0 || height <= 0) return;
    MediaVideoLock lock(mediaVideoMutex());
    // This surface only borrows the caller's pixels. SDL makes its own copy for the icon, so the
    // surface can be freed at once and the caller may reuse the buffer after the call.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window->sdl, surface);
    SDL_FreeSurface(surface);
}

// Either output may be null when the caller does not need it; a null window gives 0 by 0.
void platWindowGetClientSize(const PlatWindow* window, int* width, int* height) {
    int w = 0, h = 0;
    if (window) {
        MediaVideoLock lock(mediaVideoMutex());
        SDL_GetWindowSize(window->sdl, &w, &h);
    }
    if (width) *width = w;
    if (height) *height = h;
}

void platWindowSetClientSize(PlatWindow* window, int width, int height) {
    if (!window || width <= 0 || height <= 0) return;
    MediaVideoLock lock(mediaVideoMutex());
    SDL_SetWindowSize(window->sdl, width, height);
}

void platWindowGetPosition(const PlatWindow* window, int* x, int* y) {
    int px = 0, py = 0;
    if (window) {
        MediaVideoLock lock(mediaVideoMutex());
        SDL_GetWindowPosition(window->sdl, &px, &py);
    }
    if (x) *x = px;
    if (y) *y = py;
}

void platWindowSetPosition(PlatWindow* window, int x, int y) {
    if (!window) return;
    MediaVideoLock lock(mediaVideoMutex());
    // Goes through sdlPosition as at creation, so kPlatWindowCentred also works for moving an
    // existing window.
    SDL_SetWindowPosition(window->sdl, sdlPosition(x), sdlPosition(y));
}

void platWindowSetBordered(PlatWindow* window, bool bordered) {
    if (!window) return;
    MediaVideoLock lock(mediaVideoMutex());
    SDL_SetWindowBordered(window->sdl, bordered ? SDL_TRUE : SDL_FALSE);
}

// The window is shown first and its state changed afterwards; any value of how other than
// Maximized or Minimized just shows it.
void platWindowShow(PlatWindow* window, PlatShow how) {
    if (!window) return;
    MediaVideoLock lock(mediaVideoMutex());
    SDL_ShowWindow(window->sdl);
    if (how == PlatShow::Maximized)
        SDL_MaximizeWindow(window->sdl);
    else if (how == PlatShow::Minimized)
        SDL_MinimizeWindow(window->sdl);
}

void platWindowFocus(PlatWindow* window) {
    if (!window) return;
    MediaVideoLock lock(mediaVideoMutex());
    SDL_RaiseWindow(window->sdl);
    // Without a window manager nobody hands the keyboard over on a raise: ask for it.
    SDL_SetWindowInputFocus(window->sdl);
}

bool platWindowHasFocus(const PlatWindow* window) {
    if (!window) return false;
    MediaVideoLock lock(mediaVideoMutex());
    return SDL_GetKeyboardFocus() == window->sdl;
}

PlatWindowStatus platWindowStatus(const PlatWindow* window) {
    if (!window) return {};
    MediaVideoLock lock(mediaVideoMutex());
    Uint32 flags = SDL_GetWindowFlags(window->sdl);
    // SDL's desktop fullscreen flag contains the SDL_WINDOW_FULLSCREEN bit, so both kinds of
    // fullscreen are reported here.
    return {(flags & SDL_WINDOW_SHOWN) != 0, (flags & SDL_WINDOW_MINIMIZED) != 0,
            (flags & SDL_WINDOW_MAXIMIZED) != 0, (flags & SDL_WINDOW_FULLSCREEN) != 0};
}

bool platWindowSetOpacity(PlatWindow* window, float opacity) {
    if (!window) return false;
    MediaVideoLock lock(mediaVideoMutex());
    return SDL_SetWindowOpacity(window->sdl, opacity) == 0;
}

// Draws without OpenGL, through the window's own surface. The picture is not scaled: it lands at
// the top left corner and is clipped to the window, so 100 by 50 pixels in a 200 by 200 window
// leave the rest of the surface as it was.
bool platWindowPaint(PlatWindow* window, const uint8_t* rgba, int width, int height) {
    if (!window || !rgba || width <= 0 || height <= 0) return false;
    MediaVideoLock lock(mediaVideoMutex());
    // Fetched again on each call, because resizing the window makes an earlier surface invalid. It
    // belongs to the window and must not be freed here.
    SDL_Surface* target = SDL_GetWindowSurface(window->sdl);
    if (!target) {
        mediaSetError("Cannot draw into the window");
        return false;
    }
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!picture) {
        mediaSetError("Cannot draw into the window");
        return false;
    }
    // A surface with an alpha channel blends by default; this copies the pixels as they are,
    // whatever their alpha.
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    // The window is updated only after the copy succeeded.
    bool ok = SDL_BlitSurface(picture, nullptr, target, nullptr) == 0 &&
              SDL_UpdateWindowSurface(window->sdl) == 0;
    SDL_FreeSurface(picture);
    if (!ok) mediaSetError("Cannot draw into the window");
    return ok;
}

// Each table has 256 entries, and a null one leaves that channel as it is. SDL applies the ramp to
// the whole display the window is on, not just to the window.
bool platWindowSetGammaRamp(PlatWindow* window, const uint16_t* red, const uint16_t* green,
                            const uint16_t* blue) {
    if (!window) return false;
    MediaVideoLock lock(mediaVideoMutex());
    if (SDL_SetWindowGammaRamp(window->sdl, red, green, blue) == 0) return true;
    mediaSetError("Cannot set the gamma ramp");
    return false;
}

// Each non-null array must have room for 256 entries.
bool platWindowGetGammaRamp(PlatWindow* window, uint16_t* red, uint16_t* green, uint16_t* blue) {
    if (!window) return false;
    MediaVideoLock lock(mediaVideoMutex());
    if (SDL_GetWindowGammaRamp(window->sdl, red, green, blue) == 0) return true;
    mediaSetError("Cannot read the gamma ramp");
    return false;
}

// While the grab is on and the window has focus, desktop shortcuts such as Alt+Tab go to the
// window where the system allows it.
void platWindowGrabKeyboard(PlatWindow* window, bool on) {
    if (!window) return;
    MediaVideoLock lock(mediaVideoMutex());
    SDL_SetWindowKeyboardGrab(window->sdl, on ? SDL_TRUE : SDL_FALSE);
}

// The position is relative to the window's client area in both branches; a null window gives 0, 0.
void platMouseGetPosition(const PlatWindow* window, int* x, int* y) {
    int px = 0, py = 0;
    if (window) {
        MediaVideoLock lock(mediaVideoMutex());
        if (SDL_GetMouseFocus() == window->sdl) {
            // Over the window the desktop's motion keeps the position current.
            SDL_GetMouseState(&px, &py);
        } else {
            int wx = 0, wy = 0;
            // Elsewhere the desktop position is taken and the window's origin subtracted: a
            // pointer at 500, 300 with the window at 400, 250 gives 100, 50. Left of or above the
            // window the result is negative.
            SDL_GetGlobalMouseState(&px, &py);
            SDL_GetWindowPosition(window->sdl, &wx, &wy);
            px -= wx;
            py -= wy;
        }
    }
    if (x) *x = px;
    if (y) *y = py;
}

void platMouseWarp(PlatWindow* window, int x, int y) {
    if (!window) return;
    MediaVideoLock lock(mediaVideoMutex());
    SDL_WarpMouseInWindow(window->sdl, x, y);
    // Reported under the same lock as the warp, so no other holder of the lock can come between
    // the two.
    mediaMouseWarped(x, y);
}

void platCursorShow(bool shown) {
    MediaVideoLock lock(mediaVideoMutex());
    // Without SDL's video side the request is dropped, not kept for a later start.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}
