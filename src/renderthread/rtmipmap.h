// Image scaling and mip-level building for plain unsigned-byte uploads, after the GLU 1.3
// operations gluScaleImage and gluBuild2DMipmaps, with two fast paths in front of the general
// scaler. The GL-facing calls run on the render thread only.
#pragma once

#include <cstdint>

// GLU's error codes.
inline constexpr int kGluInvalidEnum = 100900;
inline constexpr int kGluInvalidValue = 100901;
inline constexpr int kGluOutOfMemory = 100902;

// Bytes a pixel of a GL pixel format has (one byte a component); 0 for a format outside the
// table (GL_COLOR_INDEX .. GL_ALPHA and GL_LUMINANCE 1, GL_LUMINANCE_ALPHA 2, GL_RGB 3, GL_RGBA 4).
int rtComponentsForFormat(uint32_t format);

// A pixel-store state (the four GL_UNPACK_ or GL_PACK_ values): row length in pixels (0: the
// image's width), row alignment, rows and pixels skipped.
struct RtPixelStore {
    int rowLength = 0;
    int alignment = 1;
    int skipRows = 0;
    int skipPixels = 0;
};
inline constexpr RtPixelStore kRtTightStore{};
// Bytes from one row of such an image to the next.
int64_t rtStoreRowStride(const RtPixelStore& store, int width, int components);

// The general scaler with the pixel-store states given: bilinear when both sides grow, else
// the mean of the 2 x 2 source neighbourhood of each output pixel; floats truncated to bytes.
int rtScaleImageStored(uint32_t format, int widthIn, int heightIn, const uint8_t* in, const RtPixelStore& unpack,
                       int widthOut, int heightOut, uint8_t* out, const RtPixelStore& pack);
// As above with the current GL_UNPACK_ and GL_PACK_ states.
int rtScaleImage(uint32_t format, int widthIn, int heightIn, const uint8_t* in, int widthOut, int heightOut,
                 uint8_t* out);
// Tightly packed images: a copy for the same size, the truncated 2 x 2 box for an exact half
// (4 components only), else the general scaler.
int rtScaleImageFast(int widthIn, int heightOut, uint32_t format, int heightIn, const uint8_t* in, int widthOut,
                     uint8_t* out);

// The GLU rounding of a side to a power of two: the nearer of the powers around it, a tie
// going up.
int rtNearestPow2(int n);

// Where built levels go. level() receives every level from 0 to 1 x 1; the caller's own image
// (level 0 when no rescale was needed) keeps the caller's unpack state, the builder's images
// are tightly packed.
struct RtMipmapSink {
    int maxTextureSize;  // 0: no limit
    RtPixelStore unpack;  // the caller's image
    void (*level)(void* context, int level, int width, int height, const uint8_t* image, bool callersImage);
    void* context;
};
// Builds every level of the image: 0 or a GLU error code.
int rtBuildMipmapLevels(const RtMipmapSink* sink, int width, int height, uint32_t format, const uint8_t* pixels);

// Uploads every level of the image to the bound texture of target (glTexImage2D, border 0,
// unsigned bytes): 0 or a GLU error code.
int rtBuild2DMipmaps(uint32_t target, int internalFormat, int width, int height, uint32_t format,
                     const uint8_t* pixels);
