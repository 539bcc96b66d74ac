// Full-screen work of the render thread: the frame-buffer status check, the blur filters of the
// "filter" effect, the begin/end pair of 2-D drawing (render commands 21 and 22) and bitmap-font
// text lists (render command 25 and the render thread's own text queue).
#pragma once

#include <cstdint>

struct PBuffer;

// Filter modes: the technique of the effect "filter".
enum RtFilterMode : int {
    kRtFilterNone = 0,
    kRtFilterBlurFast2d = 1,
    kRtFilterBlurAlphaFast2d = 2,
    kRtFilterGaussian1d = 3,
    kRtFilterBilateral1d = 4,
    kRtFilterGaussianDepth1d = 5,
    kRtFilterBilateralDepth1d = 6,
    kRtFilterTrilateral1d = 7,
};
inline constexpr int kRtFilterModeCount = 8;

// The status name of a frame-buffer status ("unsupported" ...), null for codes outside the list.
const char* rtFboStatusName(uint32_t status);
// Checks the bound frame buffer; anything but complete is written to the console with the
// caller's line and function. Returns the status.
uint32_t rtCheckFboStatus(int line, const char* function);

struct RtFilterRequest {
    int width, height;
    uint32_t destination, destinationTarget;
    int mode;
    // Where the filtered rectangle sits in the bound frame buffer and in the destination (a view
    // may draw into part of a shared target).
    int x = 0, y = 0;
};
void rtFilterSetup(const RtFilterRequest& request);
// Filters the colour of the bound frame buffer into the destination texture (twice with the 2-D
// kernel, horizontally then vertically for the separable modes).
void drawFilter();
// Filters a frame-buffer target's colour in place through its second colour attachment; the
// target must be current.
void rtFilterInPlace(PBuffer* target, int mode);
// The two temporary textures of the copy in use (tests).
void rtFilterTemporaries(uint32_t* a, uint32_t* b);
void rtFilterReset();

// Render command 54: a view's target and the rectangle of it the view drew, blurred as the
// reflection menus say (the filter mode, 0 off; in place or through the temporary textures).
struct RtFilterTargetCmd {
    PBuffer* target;
    int32_t x, y, width, height;
};
// Blurs the target with the reflection filter; the target is made current first.
void rtFilterTargetCmd(void* payload);
// The "filter" effect was recompiled: the next filter takes the new one.
void rtFilterEffectReloaded();

// Text entries of render command 25: count, the entries, then the zero-terminated strings.
struct RtTextGlyph {
    uint8_t code;
    int16_t width, x, y, height;
};
// The bitmap font the frame's debug text uses (its layout is the graphics frame's font record).
struct RtTextFont {
    void* texture;
    uint32_t textureId;
    RtTextGlyph glyphs[128];
    int glyphCount;
    int16_t glyphIndex[128];  // character code -> glyph, -1 for none
    int width, height;        // the texture's
};
struct RtTextEntry {
    float x, y;  // above 4096: 8192 + an offset into the 640 x 480 area at the right or bottom
    int32_t textOffset;
    uint8_t rgba[4];
    float scaleX, scaleY;
    const RtTextFont* font;
};
inline constexpr int kRtTextQueueEntries = 100;
inline constexpr int kRtTextQueueBytes = 3200;

void rtDrawTextList(int count, const RtTextEntry* entries, const char* strings, int stringBytes);
// The render thread's own text queue: the font its entries use, appending (dropped when full),
// drawing and emptying.
void rtSetTextQueueFont(const RtTextFont* font);
void rtQueueText(const char* text, float x, float y, uint32_t rgba);
int rtTextQueueCount();
void rtDrawTextQueue();

// The start of the next glyph after a UTF-8 lead byte, never past the terminating zero.
const char* rtNextCharacter(const char* s);

void rdrSetup2DRendering();
void rdrFinish2DRendering();

// A column-major orthographic projection; a 2-D pass's projection of 0..width x 0..height with
// identity model-view, pushed (and the state cache told) and popped again.
void rtOrthoMatrix(float left, float right, float bottom, float top, float zNear, float zFar, float out[16]);
void rtPushOrtho(float width, float height, float zNear, float zFar);
void rtPopOrtho();
