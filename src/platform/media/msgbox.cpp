// Modal message boxes on the desktop, for alerts shown before (or without) the game window.
#include "platform/media/msgbox.h"

#include <SDL.h>

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

pid_t g_forkingParent = 0;

void noteParent() { g_forkingParent = getpid(); }

void endWithParent() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone before the line above.
    if (getppid() != g_forkingParent) _exit(1);
}

}  // namespace

void platForkedChildrenEndWithParent() {
    static const bool installed = pthread_atfork(noteParent, nullptr, endWithParent) == 0;
    (void)installed;
}

bool platDisplayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool platMessageBox(const char* caption, const char* text) {
    // Without a display SDL would try to reach one anyway and can stall; ask first.
    if (!platDisplayAvailable()) return false;
    platForkedChildrenEndWithParent();
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) == 0;
}
