// Texture commands of the render thread: read-back (13), delete (14), upload with parameters
// (15), sub-image update (16), anisotropy (88, 89), and the rotating screen grabs (92, 106);
// with the payload records their senders fill.
#pragma once

#include <cstddef>
#include <cstdint>

// Upload flags (render command 15).
inline constexpr uint32_t kTexUpClampS = 0x1;
inline constexpr uint32_t kTexUpClampT = 0x2;
inline constexpr uint32_t kTexUpMirrorS = 0x4;
inline constexpr uint32_t kTexUpMirrorT = 0x8;
inline constexpr uint32_t kTexUpMipmap = 0x10;
inline constexpr uint32_t kTexUpPointSample = 0x20;
inline constexpr uint32_t kTexUpChain = 0x40;
inline constexpr uint32_t kTexUpHighestLevelMask = 0xF00;
inline constexpr int kTexUpHighestLevelShift = 8;
inline constexpr uint32_t kTexUpCopyFrameBuffer = 0x1000;
inline constexpr uint32_t kTexUpKeepParams = 0x2000;
inline constexpr uint32_t kTexUpFloat = 0x4000;
inline constexpr uint32_t kTexUpBorder = 0x8000;

// The highest-level bits for a chain of mipCount levels (the last level's index, at most 15).
inline constexpr uint32_t texUploadLevelFlags(int mipCount) {
    const int highest = mipCount < 1 ? 0 : (mipCount > 16 ? 15 : mipCount - 1);
    return uint32_t(highest) << kTexUpHighestLevelShift;
}

// Render command 15: this block, then the pixel bytes (levels back to back for chains).
struct RtTexImageParams {
    uint16_t width, height;
    uint16_t x, y;  // frame-buffer rectangle of copy uploads
    uint32_t flags;
    uint32_t texture;
    uint32_t target;  // 0 (2-D), GL_TEXTURE_CUBE_MAP (face +X) or a face
    uint32_t format;  // a stored format of the texture file, a DXT format, or a GL pixel format
    uint32_t internalFormat;
};
static_assert(sizeof(RtTexImageParams) == 28, "the upload block is 28 bytes");

// Render command 16: this block, then the pixel bytes.
struct RtTexSubImageParams {
    uint16_t x, y, width, height;
    uint32_t flags;  // bit 0: DXT data, or BGRA bytes sent as RGBA
    uint32_t texture;
    uint32_t target;
    uint32_t format;
};
static_assert(sizeof(RtTexSubImageParams) == 24, "the sub-image block is 24 bytes");

// Render command 13. The outputs stay the main thread's until it has flushed.
struct RtTexReadBackCmd {
    uint32_t texture;
    int32_t* width;
    int32_t* height;
    uint32_t type;
    uint32_t format;
    void* pixels;  // null: only the size of level 0
};

// Render commands 92 and 106.
inline constexpr uint32_t kGrabNoBlend = 0x1;
inline constexpr uint32_t kGrabAllocated = 0x2;
inline constexpr uint32_t kGrabFloat = 0x4;
inline constexpr uint32_t kGrabDrawDepth = 0x8;
inline constexpr int kGrabTextures = 4;
struct RtScreenGrab {
    int32_t colorCount;
    uint32_t color[kGrabTextures];
    int32_t depthCount;
    uint32_t depth[kGrabTextures];
    int32_t textureWidth, textureHeight, copyWidth, copyHeight;
    float alpha;
    uint32_t flags;
};
static_assert(sizeof(RtScreenGrab) == 64, "the screen-grab record is 16 words");

// Bytes one level of an upload format takes: DXT blocks, 2 bytes a texel for the 16-bit
// stored formats, 3 and 4 for the 24- and 32-bit ones; 0 for a format outside the table.
std::size_t rtTexLevelBytes(uint32_t format, int width, int height);
// The levels a chain upload of the block sends (level 0 up to the highest, halving).
int rtTexChainLevels(const RtTexImageParams& params);
// The bytes of pixels the block asks for: the whole chain, a DXT or plain image; 0 for copy
// uploads and for a plain format outside the GL formats of one byte a component.
std::size_t rtTexImageBytes(const RtTexImageParams& params);

// Main thread: queues render command 15 for pixels of the given size. A chain whose bytes end
// before its highest level is sent with the levels it holds; a plain image shorter than its
// size, or of a format whose size is unknown, is refused (false), as is a block without a
// texture.
bool rdrQueueTexImage(const RtTexImageParams& params, const void* pixels, std::size_t bytes);

// The bytes render command 16 reads: DXT blocks or BGRA texels (flag bit 0), else the
// rectangle in its GL format; 0 for a format whose size is unknown.
std::size_t rtTexSubImageBytes(const RtTexSubImageParams& params);
// Main thread: queues render command 16; false, with nothing queued, when the bytes are fewer
// than the rectangle needs or its format's size is unknown.
bool rdrQueueTexSubImage(const RtTexSubImageParams& params, const void* pixels, std::size_t bytes);

// Which pixel formats the driver takes directly (GL 1.2, EXT_packed_pixels, EXT_bgra); tests
// force the software conversions.
void rtTexSetForcedNoBgraForTest(bool forced);
