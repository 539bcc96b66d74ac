// The desktop pointer and pixel over Xlib: a connection of our own (the video system's may belong
// to another thread), XQueryPointer on the root for the pointer and modifiers, XGetImage of one
// root pixel, which holds what the windows above it show.
#include "platform/media/desktoppixel.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <mutex>

namespace {

std::mutex g_mutex;
Display* g_display = nullptr;
bool g_tried = false;

Display* display() {
    if (g_display || g_tried) return g_display;
    g_tried = true;
    if (!std::getenv("DISPLAY")) return nullptr;
    XInitThreads();
    g_display = XOpenDisplay(nullptr);
    return g_display;
}

// A channel of a pixel value by its visual's mask, scaled to a byte.
uint8_t channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    const unsigned long v = (pixel >> shift) & mask;
    return uint8_t(v * 255 / mask);
}

}  // namespace

bool platDesktopPointer(int* x, int* y, bool* shiftHeld) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Display* d = display();
    if (!d) return false;
    Window root = DefaultRootWindow(d), rootOut = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(d, root, &rootOut, &child, &rx, &ry, &wx, &wy, &mask)) return false;
    if (x) *x = rx;
    if (y) *y = ry;
    if (shiftHeld) *shiftHeld = (mask & ShiftMask) != 0;
    return true;
}

bool platDesktopPixel(int x, int y, uint8_t rgb[3]) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Display* d = display();
    if (!d) return false;
    const int screen = DefaultScreen(d);
    if (x < 0 || y < 0 || x >= DisplayWidth(d, screen) || y >= DisplayHeight(d, screen)) return false;
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    rgb[0] = channel(pixel, image->red_mask);
    rgb[1] = channel(pixel, image->green_mask);
    rgb[2] = channel(pixel, image->blue_mask);
    XDestroyImage(image);
    return true;
}
