// Off-screen render targets. The main thread owns each record (zeroed by its owner); only the
// render thread fills it. A target is a frame-buffer object (one copy per GPU, optional
// multisampling with a resolve blit, cube faces, mipmaps, extra colour attachments) or, where
// none can be made, back-buffer copy mode: drawn into the window's back buffer and copied into
// textures when it is left.
#pragma once

#include <cstdint>

struct WcwFog;

// Creation flags (record and request).
inline constexpr uint32_t kPbRenderTexture = 0x1;
inline constexpr uint32_t kPbFloat = 0x2;
inline constexpr uint32_t kPbNoShare = 0x4;
inline constexpr uint32_t kPbFbo = 0x8;
inline constexpr uint32_t kPbColorTexture = 0x10;
inline constexpr uint32_t kPbDepthTexture = 0x20;
inline constexpr uint32_t kPbAlpha = 0x40;
inline constexpr uint32_t kPbPreferBackBuffer = 0x80;
inline constexpr uint32_t kPbCubeMap = 0x100;
inline constexpr uint32_t kPbMipmap = 0x200;
inline constexpr uint32_t kPbCopyPending = 0x400;
inline constexpr uint32_t kPbSecondColor = 0x800;

// State bits.
inline constexpr uint32_t kPbStateBound = 0x1;
inline constexpr uint32_t kPbStateBoundAsTexture = 0x2;
inline constexpr uint32_t kPbStateNoContext = 0x4;
inline constexpr uint32_t kPbStateCopy = 0x8;
inline constexpr uint32_t kPbStateFloat = 0x10;
inline constexpr uint32_t kPbStateStencil = 0x20;

inline constexpr int kPbMaxCopies = 4;
inline constexpr int kPbMaxExtra = 4;

struct PBuffer {
    uint32_t flags;
    int32_t width, height;                // what callers draw and copies cover
    int32_t textureWidth, textureHeight;  // allocated
    int32_t depthBits;
    uint32_t colorInternalFormat, colorFormat, colorType;
    uint32_t depthInternalFormat, depthFormat, depthType;
    int32_t samples;
    int32_t supersample;
    int32_t requestedSamples;
    int32_t requestedAaLevel;
    int32_t copyCount;
    uint32_t colorTextures[kPbMaxCopies];
    uint32_t colorRenderbuffers[kPbMaxCopies];
    uint32_t depthTextures[kPbMaxCopies];
    uint32_t depthRenderbuffers[kPbMaxCopies];
    uint32_t extraColorTextures[kPbMaxExtra];
    uint32_t frameBuffers[kPbMaxCopies];
    uint32_t resolveFrameBuffers[kPbMaxCopies];
    uint32_t blitMask;
    int32_t extraCount;
    uint32_t cubeFace;
    int32_t lastBoundFrame;
    uint8_t currentCopy;
    uint32_t state;
    WcwFog* fog;
    int64_t pendingCopyTexture;  // -1 when none
    uint32_t secondColorTextures[kPbMaxCopies];
};

// Render command 33.
struct PBufferRequest {
    PBuffer* target;
    int32_t width, height;
    uint32_t flags;
    int32_t samples;
    int32_t aaLevel;
    int32_t stencilBits;
    int32_t depthBits;
    int32_t extraCount;
    int32_t maxMipLevel;
    int32_t reserved;
};

// Render command 38.
struct PBufferCopyTextureCmd {
    PBuffer* target;
    uint32_t texture;
};

void rtPbufferInit(const PBufferRequest* request);
bool rtPbufferCreate(const PBufferRequest* request);
void pbufferMakeCurrent(PBuffer* target);
void rtWindowMakeCurrent();
void rtPbufferFinish();
void rtPbufferDelete(PBuffer* target);
void rtPbufferDeleteAll();
void rtPbufferBindTexture(PBuffer* target, int unit);
void rtPbufferReleaseTexture(PBuffer* target, int unit);
void rtPbufferBindDepthTexture(PBuffer* target);
void rtBindWhiteTextureUnit3();
void rtPbufferSetCopyTexture(PBuffer* target, uint32_t texture);
// Copies a rectangle of the current destination into a colour and/or depth texture (0 = not
// wanted); mirror flips it horizontally on the blit path.
void rtCopyToTexture(uint32_t textureTarget, uint32_t colorTexture, uint32_t depthTexture, int x, int y, int width,
                     int height, bool mirror);
// The current target, null while the window is.
PBuffer* rtCurrentPbuffer();
// Frame-buffer objects made and failed attempts since the last reset (tests).
int rtPbufferCreations();
// The "pbuftest" console variable (thrash targets: never reuse one); null: off.
void rtPbufferSetThrash(const int32_t* variable);
// Forgets the current target and the shared copy frame buffer (tests).
void rtPbufferReset();
