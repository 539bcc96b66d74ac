// Machine facts: the GLX renderer query, uname and /proc/cpuinfo.
#include "platform/media/sysfacts.h"

#include <X11/Xlib.h>
#include <GL/glx.h>
#include <GL/glxext.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Null text becomes "", longer text is cut to size - 1 characters plus the terminator, and a size
// of 0 leaves the buffer untouched.
void copyText(char* out, std::size_t size, const char* text) {
    if (!size) return;
    std::snprintf(out, size, "%s", text ? text : "");
}

// Finds a whole name in a space-separated list; a null list gives false. A bare strstr would also
// accept the start of a longer name: looking for "GLX_EXT_swap_control" in
// "GLX_EXT_swap_control_tear" stops at '_' where a space or the end is required, so the search
// moves on past that hit.
bool hasExtension(const char* list, const char* name) {
    const std::size_t n = std::strlen(name);
    for (const char* p = list; p && (p = std::strstr(p, name)); p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

}  // namespace

bool platGpuQuery(PlatGpuInfo* out) {
    *out = PlatGpuInfo{};
    if (!std::getenv("DISPLAY")) return false;
    // Must come before XOpenDisplay: this query may make the first Xlib call of the process, ahead
    // of the video start.
    XInitThreads();
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const int screen = DefaultScreen(display);
    bool ok = false;
    // The extension list decides, because glXGetProcAddressARB may return a non-null pointer even
    // for a function the driver does not support.
    if (hasExtension(glXQueryExtensionsString(display, screen), "GLX_MESA_query_renderer")) {
        auto integer = reinterpret_cast<PFNGLXQUERYRENDERERINTEGERMESAPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryRendererIntegerMESA")));
        auto text = reinterpret_cast<PFNGLXQUERYRENDERERSTRINGMESAPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryRendererStringMESA")));
        if (integer && text) {
            auto ask = [&](int attribute) {
                unsigned int value[3] = {0, 0, 0};
                // A refused query reads as 0, the same as a value the driver does not know.
                return integer(display, screen, 0, attribute, value) ? value[0] : 0u;
            };
            // Software renderers answer ~0 for ids they do not have.
            auto id = [](unsigned int v) { return v == 0xFFFFFFFFu ? 0u : v; };
            out->vendorId = id(ask(GLX_RENDERER_VENDOR_ID_MESA));
            out->deviceId = id(ask(GLX_RENDERER_DEVICE_ID_MESA));
            out->videoMemoryMB = ask(GLX_RENDERER_VIDEO_MEMORY_MESA);
            out->accelerated = ask(GLX_RENDERER_ACCELERATED_MESA) != 0;
            copyText(out->vendor, sizeof out->vendor, text(display, screen, 0, GLX_RENDERER_VENDOR_ID_MESA));
            copyText(out->device, sizeof out->device, text(display, screen, 0, GLX_RENDERER_DEVICE_ID_MESA));
            ok = true;
        }
    }
    XCloseDisplay(display);
    return ok;
}

void platOsVersion(int* major, int* minor, int* build) {
    *major = *minor = *build = 0;
    utsname name{};
    if (uname(&name) != 0) return;
    int parts[3] = {0, 0, 0};
    const char* p = name.release;
    // Stops at the first part that does not begin with a digit, leaving the rest 0: "5.15-rc1"
    // gives 5, 15, 0, because the '-' after 15 ends the loop.
    for (int i = 0; i < 3 && *p >= '0' && *p <= '9'; ++i) {
        parts[i] = int(std::strtol(p, const_cast<char**>(&p), 10));
        if (*p != '.') break;
        ++p;
    }
    *major = parts[0];
    *minor = parts[1];
    *build = parts[2];
}

void platCpuModelName(char* out, std::size_t size, const char* cpuinfoPath) {
    // Set first, so that a file that cannot be opened or has no such line leaves "".
    copyText(out, size, "");
    FILE* file = std::fopen(cpuinfoPath ? cpuinfoPath : "/proc/cpuinfo", "r");
    if (!file) return;
    char line[1024];
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, "model name", 10) != 0) continue;
        const char* colon = std::strchr(line, ':');
        if (!colon) continue;
        const char* value = colon + 1;
        while (*value == ' ' || *value == '\t') ++value;
        copyText(out, size, value);
        // fgets keeps the line's newline, which must not end up in the name.
        out[std::strcspn(out, "\r\n")] = '\0';
        break;
    }
    std::fclose(file);
}
