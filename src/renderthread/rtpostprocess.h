// The post-processing chain on the render thread: render command 98 shrinks the scene target,
// measures and adapts its luminance, blurs a bloom image and composes bloom, tone mapping, depth
// of field and desaturation into the window; 101 only draws the scene scaled into the window;
// 99 shows the chain's intermediate images as thumbnails; 102 and 103 compose two textures onto
// the screen, added or multiplied.
#pragma once

#include <cstdint>

struct PBuffer;

// One textured rectangle of render commands 102 and 103.
struct RtCompositeBlock {
    uint32_t texture;
    int32_t x, y, width, height;
    int32_t textureWidth, textureHeight;
};
struct RtCompositeCmd {
    RtCompositeBlock a, b;
    uint32_t reserved[3];
};
static_assert(sizeof(RtCompositeCmd) == 68, "the composite record is 68 bytes");

// The chain's render targets, in the order the passes first use them.
enum RtPostTarget : int {
    kRtPostGlowA,
    kRtPostGlowB,
    kRtPostBlurred,
    kRtPostLuminance64,
    kRtPostLuminance16,
    kRtPostLuminance4,
    kRtPostLuminance2,
    kRtPostAdaptedA,
    kRtPostAdaptedB,
    kRtPostTargetCount,
};

inline constexpr int kRtMaxThumbnails = 16;
inline constexpr int kRtThumbnailSize = 128;

// Render commands 98 and 101: the payload is the scene target's address.
void rtPostprocessCmd(void* payload);
void rtRenderScaledDirectCmd(void* payload);
// Render command 99.
void rtHdrThumbnailsCmd(void* payload);
// Render commands 102 and 103.
void rtCompositeAddCmd(void* payload);
void rtCompositeMultiplyCmd(void* payload);

void rtPostprocess(PBuffer* scene);
void rdrRenderScaledDirect(PBuffer* scene);

// What tests read of the chain: its targets, the adapted image the next frame starts from, the
// depth-of-field table's texture and the thumbnails waiting for command 99.
const PBuffer& rtPostTarget(int which);
int rtPostPreviousAdapted();
uint32_t rtPostDofTexture();
int rtThumbnailCount();
const char* rtThumbnailName(int index);
uint32_t rtThumbnailTexture(int index);
// Deletes the chain's targets, table and thumbnails (before the context goes; tests).
void rtPostprocessReset();
