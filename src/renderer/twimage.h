// Pixel primitives of text-on-texture compositing: raw texture pixels to RGBA, straight,
// colourised, rotated and scaled blits into the canvas, tiling, cone kernels and the three layer
// filters. Images are 4 bytes a pixel (red, green, blue, alpha), row 0 on top. Every loop
// accounts its work through the texture-words throttle once a row.
#pragma once

#include <cstdint>

struct TexData;
struct TexWordFilter;
struct TexWordLayer;

// Colour modes: 0 unchanged, 1 one colour, 4 the four corners interpolated.
inline constexpr int kTwColorNone = 0;
inline constexpr int kTwColorOne = 1;
inline constexpr int kTwColorCorners = 4;

struct TwColors {
    uint32_t rgba[4];  // top-left, top-right, bottom-right, bottom-left; red in the lowest byte
    int mode;
};

// A source image: rows pitch bytes apart.
struct TwImage {
    const uint8_t* pixels;
    int width, height, pitch;
};

// The destination is always a canvas image: rows stride pixels apart; width and height clip.
struct TwTarget {
    uint8_t* pixels;
    int width, height;
    int stride;
};

// Pixel coordinates and sizes from a layout's floats: truncated toward zero, at most 2^20 either
// way (past any canvas), and 0 for a value that is not a number.
inline constexpr double kTwCoordinateLimit = 1 << 20;
int twToInt(double value);

inline constexpr int kTwKernelMaxRadius = 10;
inline constexpr int kTwKernelMaxSide = 2 * kTwKernelMaxRadius + 1;

// Converts the raw image in place (format codes 10, 7, 8, GL_RGB8, GL_RGBA8) and answers its
// RGBA pixels; afterwards the format is GL_RGBA8, so a second call changes nothing. Null when
// the data cannot be decoded.
uint8_t* texWordImageToRGBA(TexData* raw);

// The layer's corner colours and mode (opaque white and mode 0 without colours).
TwColors texWordLayerGetColors(const TexWordLayer* layer);

void twRotatePoint(int* x, int* y, int cx, int cy, float degrees);

// Draws src at (x, y) sized width x height, rotated by degrees about (x, y). Straight when the
// size is the source's, there is no rotation and no merge; otherwise nearest-sampled by the
// scanline rasteriser, with merge keeping the larger channel (glyphs).
void twBlit(const TwColors& colors, TwTarget dst, const TwImage& src, int x, int y, int width, int height,
            float degrees, int mode, bool merge, bool async);

// Image layers: one copy, or tiles covering the layout. The rectangle is in canvas pixels.
struct TwRect {
    int x, y, width, height;
};
void twDrawImageLayer(const TexWordLayer* layer, TwTarget dst, TexData* image, int textureWidth, int textureHeight,
                      TwRect rect, int layoutWidth, int layoutHeight, float degrees, bool async);
void twDrawImageOnce(const TexWordLayer* layer, TwTarget dst, TexData* image, int textureWidth, int textureHeight,
                     TwRect rect, int layoutWidth, int layoutHeight, float degrees, bool async);

// The static kernel: weights (r + 1) - distance, rounded, at least 0. Answers the clamped radius.
int twMakeConeKernel(int radius);
int twKernelWeight(int dx, int dy);  // offsets from the centre
// Weights divided by their sum; zero cells flagged.
void twNormalizeKernel();
float twKernelNormalized(int dx, int dy);

// Filters from src into dst, both width x height canvas images.
// gl: the editor's GL preview, which builds a drop shadow's coverage with the render thread.
void twApplyFilter(const TexWordFilter* filter, const uint8_t* src, uint8_t* dst, int width, int height, bool async,
                   float scaleX, float scaleY, bool gl = false);
void twCopyImage(const uint8_t* src, uint8_t* dst, int width, int height, bool async);
void twConvolve(const uint8_t* src, uint8_t* dst, int width, int height, int offsetX, int offsetY, bool async);
void twDropShadow(const uint8_t* src, uint8_t* dst, int width, int height, int offsetX, int offsetY, uint32_t color,
                  uint8_t spread, bool async, bool gl = false);
void twFilterDesaturate(const uint8_t* src, uint8_t* dst, int width, int height, float percent, bool async);
