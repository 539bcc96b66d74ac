// The main thread's side of off-screen render targets: creating, entering, leaving, binding and
// deleting them through the render thread, and reading a target's picture back.
#pragma once

#include <cstdint>

struct PBuffer;

// rdr_caps.rdrCapsFlags bits these requests read: frame-buffer objects allowed, and black kept
// opaque in a grabbed picture.
inline constexpr uint32_t kRdrOptionFbo = 1u << 13;
inline constexpr uint32_t kRdrOptionKeepBlack = 1u << 12;

void rdrPbufferMakeCurrent(PBuffer* target);
void rdrWindowMakeCurrent();
// Creates or re-creates the target unless its size, samples, extra buffers, flags and stencil
// presence are unchanged (depth bits, AA level and mip level are not compared); waits.
void pbufferInit(PBuffer* target, int stencilBits, int width, int height, uint32_t flags, int samples, int aaLevel,
                 int depthBits, int extraBuffers, int maxMipLevel);
void pbufferDelete(PBuffer* target);
void pbufferDeleteAll();
void pbufferBindTexture(PBuffer* target);
void pbufferReleaseTexture(PBuffer* target);
void pbufferSetCopyTexture(PBuffer* target, uint32_t texture);
// The target's picture as RGBA, downsampled by its supersample factor into the first
// width x height pixels: the caller's buffer when it holds 4 x width x height bytes, else a new
// one the caller frees with free(). Null when the target has no size.
uint8_t* pbufFrameGrab(PBuffer* target, uint8_t* buffer, int bufferSize);

// While a target is current the render size is the target's.
bool rdrPbufferCurrent();
void rdrPbufferCurrentSize(int* width, int* height);
