// What the GL information file lists of the display: the GLX frame-buffer configurations of the
// current context's display, the GLX extension string, the GLU strings and the video displays.
#pragma once

#include <cstddef>

enum PlatDrawableBits : unsigned { kPlatDrawWindow = 1, kPlatDrawPixmap = 2, kPlatDrawPbuffer = 4 };
enum PlatPixelType : int { kPlatPixelRgba = 0, kPlatPixelFloat = 1, kPlatPixelIndex = 2, kPlatPixelOther = 3 };
enum PlatAcceleration : int { kPlatAccelFull = 0, kPlatAccelGeneric = 1, kPlatAccelNone = 2, kPlatAccelOther = 3 };

struct PlatPixelFormat {
    int id;
    unsigned drawable;  // PlatDrawableBits
    int acceleration;   // PlatAcceleration
    bool doubleBuffer, stereo;
    int pixelType;      // PlatPixelType
    int samples;
    int colorBits, red, green, blue, alpha;
    int aux, depth, stencil;
    int accumRed, accumGreen, accumBlue, accumAlpha;
    int level;          // above 0 an overlay, below 0 an underlay
};

// The configurations of the display the calling thread's context is on; at most max are
// written, the number that exist is answered (0 without a GLX context).
int platGlPixelFormats(PlatPixelFormat* out, int max);
// The GLX extension string of that display ("" without one).
const char* platGlxExtensions();
const char* platGluVersion();
const char* platGluExtensions();

enum PlatDisplayFlags : unsigned { kPlatDisplayActive = 0x1, kPlatDisplayPrimary = 0x4 };
struct PlatDisplayDevice {
    char name[64];
    char description[128];
    char id[64];
    char key[128];
    unsigned flags;
};
// The video displays as the window system reports them; answers how many were written.
int platDisplayDevices(PlatDisplayDevice* out, int max);
