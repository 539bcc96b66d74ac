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
    XConnection() : display_(XOpenDisplay(nullptr)) {}
    ~XConnection() {
        if (display_) XCloseDisplay(display_);
    }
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
    if (!XQueryTree(x.get(), root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(x.get(), children[i], &name) && name && title == name &&
            XGetWindowAttributes(x.get(), children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
        if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
}

bool xWindowPixel(unsigned long window, int x, int y, uint8_t rgb[3]) {
    XConnection c;
    if (!c.get()) return false;
    XImage* image = XGetImage(c.get(), window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    unsigned long pixel = XGetPixel(image, 0, 0);
    rgb[0] = uint8_t((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask));
    rgb[1] = uint8_t((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask));
    rgb[2] = uint8_t((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
    XDestroyImage(image);
    return true;
}

bool xSendDeleteWindow(unsigned long window) {
    XConnection c;
    if (!c.get()) return false;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(c.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(c.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    bool sent = XSendEvent(c.get(), window, False, NoEventMask, &event) != 0;
    XSync(c.get(), False);
    return sent;
}

}  // namespace apptest
