// The X server's side of the desktop tests (Xlib stays out of the test files: its macros
// collide with the test framework's names).
#include "xclient.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace apptest {

namespace {

// One connection to $DISPLAY for the length of a call.
class XConnection {
public:
    // A null name makes Xlib take the display from the DISPLAY environment variable. A failed open
    // leaves display_ null, so callers test get() before any other Xlib call.
    XConnection() : display_(XOpenDisplay(nullptr)) {}
    ~XConnection() {
        if (display_) XCloseDisplay(display_);
    }
    // Two copies would close the same display twice, so the connection cannot be copied.
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    Display* get() const { return display_; }

private:
    Display* display_;
};

}  // namespace

unsigned long xFindWindow(const std::string& title) {
    XConnection x;
    if (!x.get()) return 0;
    Window root = DefaultRootWindow(x.get()), parent = 0, *children = nullptr;
    unsigned count = 0;
    unsigned long found = 0;
    // Only direct children of the root are listed, so a titled window nested inside another one is
    // not found.
    if (!XQueryTree(x.get(), root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        // Reset for each child, so the XFree below never sees the previous child's name.
        char* name = nullptr;
        XWindowAttributes attributes;
        // The tests run left to right: the title must match exactly before the attributes are
        // fetched, and map_state is read only once that fetch has succeeded.
        if (XFetchName(x.get(), children[i], &name) && name && title == name &&
            XGetWindowAttributes(x.get(), children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
        if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
}

namespace {
// Isolates each channel with its mask and shifts it down by the mask's trailing zeros. With
// red_mask 0xff0000 the shift is 16, so pixel 0x336699 gives red 0x33. The masks must be non-zero,
// as __builtin_ctzl is undefined for 0.
void channels(const XImage* image, unsigned long pixel, uint8_t rgb[3]) {
    rgb[0] = uint8_t((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask));
    rgb[1] = uint8_t((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask));
    rgb[2] = uint8_t((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
}
}  // namespace

bool xWindowPixel(unsigned long window, int x, int y, uint8_t rgb[3]) {
    XConnection c;
    if (!c.get()) return false;
    XImage* image = XGetImage(c.get(), window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    // The image holds one pixel, so it is read at (0, 0) whatever x and y were.
    channels(image, XGetPixel(image, 0, 0), rgb);
    XDestroyImage(image);
    return true;
}

int xWindowBrightPixels(unsigned long window, int x, int y, int width, int height, uint8_t floor) {
    XConnection c;
    if (!c.get()) return -1;
    XWindowAttributes attributes;
    // XGetImage raises an X error for a rectangle outside the window, and Xlib's default handler
    // for that ends the process. Touching the edge is allowed: x 90 with width 10 fits a window
    // 100 wide.
    if (!XGetWindowAttributes(c.get(), window, &attributes) || x < 0 || y < 0 || width <= 0 || height <= 0 ||
        x + width > attributes.width || y + height > attributes.height)
        return -1;
    XImage* image = XGetImage(c.get(), window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return -1;
    int bright = 0;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            uint8_t rgb[3];
            channels(image, XGetPixel(image, column, row), rgb);
            if (rgb[0] >= floor && rgb[1] >= floor && rgb[2] >= floor) ++bright;
        }
    XDestroyImage(image);
    return bright;
}

bool xSendDeleteWindow(unsigned long window) {
    XConnection c;
    if (!c.get()) return false;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(c.get(), "WM_PROTOCOLS", False);
    // Format 32 means the data is passed as longs, hence data.l.
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(c.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. A non-zero
    // result says the event was sent, not that the window has closed.
    bool sent = XSendEvent(c.get(), window, False, NoEventMask, &event) != 0;
    XSync(c.get(), False);
    return sent;
}

}  // namespace apptest
