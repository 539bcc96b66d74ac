/*
 * Answers questions about the graphics system by copying what GLX, GLU and SDL report into plain
 * records and strings. The GLX queries find their display through the context current on the
 * calling thread, so without one they give zero formats or an empty string. The display list
 * instead depends on SDL's video system being started. Both list functions fill an array owned by
 * the caller up to its size, but they count differently: the formats return the number that exist,
 * the displays the number written.
 */
#include "platform/media/glinfo.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <SDL.h>

#include <cstdio>
#include <vector>

namespace {

// A failed query reads as 0, which callers cannot tell from an attribute that really is 0.
int attrib(Display* display, GLXFBConfig config, int which) {
    int value = 0;
    if (glXGetFBConfigAttrib(display, config, which, &value) != Success) return 0;
    return value;
}

// Turns a null answer into an empty string so that callers can use the result without a check. The
// text stays the library's and must not be freed.
const char* text(const GLubyte* s) {
    return s ? reinterpret_cast<const char*>(s) : "";
}

}  // namespace

// Returns how many formats exist, even when that is more than max. With 300 formats and max 64,
// entries 0 to 63 are filled and 300 is returned, so a caller must limit its own loop to the
// smaller number. A max of 0 just asks for the count.
int platGlPixelFormats(PlatPixelFormat* out, int max) {
    Display* display = glXGetCurrentDisplay();
    if (!display) return 0;
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(display, DefaultScreen(display), &count);
    if (!configs) return 0;
    for (int i = 0; i < count && i < max; ++i) {
        GLXFBConfig c = configs[i];
        PlatPixelFormat& f = out[i];
        // Clears the caller's old contents first, because the drawable bits below are added with
        // |= and would otherwise mix with stale ones.
        f = PlatPixelFormat{};
        f.id = attrib(display, c, GLX_FBCONFIG_ID);
        // The bits are independent: one configuration may serve windows, pixmaps and pbuffers at
        // once.
        const int drawable = attrib(display, c, GLX_DRAWABLE_TYPE);
        if (drawable & GLX_WINDOW_BIT) f.drawable |= kPlatDrawWindow;
        if (drawable & GLX_PIXMAP_BIT) f.drawable |= kPlatDrawPixmap;
        if (drawable & GLX_PBUFFER_BIT) f.drawable |= kPlatDrawPbuffer;
        switch (attrib(display, c, GLX_CONFIG_CAVEAT)) {
            case GLX_NONE: f.acceleration = kPlatAccelFull; break;
            case GLX_SLOW_CONFIG: f.acceleration = kPlatAccelGeneric; break;
            // Takes non-conformant configurations, and also a failed query, whose 0 matches
            // neither case above.
            default: f.acceleration = kPlatAccelOther; break;
        }
        f.doubleBuffer = attrib(display, c, GLX_DOUBLEBUFFER) != 0;
        f.stereo = attrib(display, c, GLX_STEREO) != 0;
        const int render = attrib(display, c, GLX_RENDER_TYPE);
        // The render type is a bit mask but only one pixel type is stored, so the order decides:
        // float wins over RGBA, and RGBA over colour index.
        if (render & GLX_RGBA_FLOAT_BIT_ARB) {
            f.pixelType = kPlatPixelFloat;
        } else if (render & GLX_RGBA_BIT) {
            f.pixelType = kPlatPixelRgba;
        } else if (render & GLX_COLOR_INDEX_BIT) {
            f.pixelType = kPlatPixelIndex;
        } else {
            f.pixelType = kPlatPixelOther;
        }
        f.samples = attrib(display, c, GLX_SAMPLES);
        // For an RGBA format GLX counts alpha in this size, so 8 bits in each of four channels
        // gives 32, not 24.
        f.colorBits = attrib(display, c, GLX_BUFFER_SIZE);
        f.red = attrib(display, c, GLX_RED_SIZE);
        f.green = attrib(display, c, GLX_GREEN_SIZE);
        f.blue = attrib(display, c, GLX_BLUE_SIZE);
        f.alpha = attrib(display, c, GLX_ALPHA_SIZE);
        f.aux = attrib(display, c, GLX_AUX_BUFFERS);
        f.depth = attrib(display, c, GLX_DEPTH_SIZE);
        f.stencil = attrib(display, c, GLX_STENCIL_SIZE);
        f.accumRed = attrib(display, c, GLX_ACCUM_RED_SIZE);
        f.accumGreen = attrib(display, c, GLX_ACCUM_GREEN_SIZE);
        f.accumBlue = attrib(display, c, GLX_ACCUM_BLUE_SIZE);
        f.accumAlpha = attrib(display, c, GLX_ACCUM_ALPHA_SIZE);
        // 0 is the main buffer; positive levels are overlays and negative ones underlays.
        f.level = attrib(display, c, GLX_LEVEL);
    }
    // The array from glXGetFBConfigs belongs to the caller and is released with XFree, after the
    // last configuration has been read.
    XFree(configs);
    return count;
}

// Describes the default screen of the current context's display. The string belongs to GLX and
// must not be freed.
const char* platGlxExtensions() {
    Display* display = glXGetCurrentDisplay();
    if (!display) return "";
    const char* s = glXQueryExtensionsString(display, DefaultScreen(display));
    return s ? s : "";
}

// Asks the GLU library about itself, so it does not go through the GLX display as the queries
// above do.
const char* platGluVersion() {
    return text(gluGetString(GLU_VERSION));
}

const char* platGluExtensions() {
    return text(gluGetString(GLU_EXTENSIONS));
}

// Fills one record per display in SDL's order and returns the number written, never more than a
// non-negative max.
int platDisplayDevices(PlatDisplayDevice* out, int max) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    const int count = SDL_GetNumVideoDisplays();
    int written = 0;
    // If SDL reports an error as a negative count, the loop does not run and the result is 0.
    for (int i = 0; i < count && written < max; ++i) {
        PlatDisplayDevice& d = out[written++];
        d = PlatDisplayDevice{};
        // SDL may return null here, which must not reach the "%s" below.
        const char* name = SDL_GetDisplayName(i);
        std::snprintf(d.name, sizeof d.name, "%s", name ? name : "");
        // This is the name of SDL's video driver, such as "x11", so every display gets the same
        // description.
        std::snprintf(d.description, sizeof d.description, "%s", SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "");
        // The id is the display's index as text, so it identifies a display only as long as SDL's
        // order stays the same.
        std::snprintf(d.id, sizeof d.id, "%d", i);
        SDL_Rect bounds{};
        // The key is size and desktop position: a 1920x1080 display to the right of another that
        // wide gives "1920x1080+1920+0". A negative position keeps its sign after the plus, as in
        // "+-1280". If the bounds cannot be read, the key stays as the reset above left it.
        if (SDL_GetDisplayBounds(i, &bounds) == 0)
            std::snprintf(d.key, sizeof d.key, "%dx%d+%d+%d", bounds.w, bounds.h, bounds.x, bounds.y);
        // SDL's first display is the primary one; every display it lists is in use.
        d.flags = kPlatDisplayActive | (i == 0 ? kPlatDisplayPrimary : 0u);
    }
    return written;
}
