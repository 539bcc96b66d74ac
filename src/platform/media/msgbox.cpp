// Modal message boxes on the desktop, for alerts shown before (or without) the game window.
#include "platform/media/msgbox.h"

#include <SDL.h>

#include <cstdlib>

bool platDisplayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool platMessageBox(const char* caption, const char* text) {
    // Without a display SDL would try to reach one anyway and can stall; ask first.
    if (!platDisplayAvailable()) return false;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) == 0;
}
