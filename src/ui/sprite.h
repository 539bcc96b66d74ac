// The sprite layer: every visible piece of the interface is one textured, coloured quad with a
// layer z, built in render-target pixels (screen scale, alignment, the top clip entry) and filed
// in the frame's list in z order; the 2-D pass walks the list once a frame and empties it.
#pragma once

#include <cstdint>

struct AtlasTex;
struct BasicTexture;
struct ClipEntry;
struct ScreenState;

inline constexpr uint32_t kSpriteAdditive = 1u << 0;
inline constexpr uint32_t kSpriteScissor = 1u << 1;

struct SpriteRecord {
    AtlasTex* atlasTexture;
    BasicTexture* texture;  // at most one of the two is set
    float depth;            // z * 0.0001 - 98
    float sortZ;            // z * 0.01
    float x0, y0;           // left, top (y grows upward: y0 is the larger)
    float x1, y1;           // right, bottom
    uint32_t rgba[4];       // top-left, top-right, bottom-right, bottom-left
    float uMin, vMin, uMax, vMax;
    float angle;            // radians about the centre
    int32_t scissor[4];     // x, y, w, h in window pixels (y upward) when kSpriteScissor
    uint32_t flags;
};

// Fills out; 1 when visible, 0 when nothing is drawn (no texture, a zero or non-finite scale,
// a non-finite position or z, or wholly outside the clip).
int create_sprite_ex(SpriteRecord* out, AtlasTex* atlas, BasicTexture* texture, float x, float y, float z,
                     float xscale, float yscale, uint32_t rgba0, uint32_t rgba1, uint32_t rgba2, uint32_t rgba3,
                     float uMin, float vMin, float uMax, float vMax, float angle, int additive, ClipEntry* clip,
                     int positionMode, int xAlign, int yAlign);
// As create_sprite_ex, filing a visible sprite; the stored record or null.
SpriteRecord* display_sprite_ex(AtlasTex* atlas, BasicTexture* texture, float x, float y, float z, float xscale,
                                float yscale, uint32_t rgba0, uint32_t rgba1, uint32_t rgba2, uint32_t rgba3,
                                float uMin, float vMin, float uMax, float vMax, float angle, int additive,
                                ClipEntry* clip, int positionMode, int xAlign, int yAlign);
// As display_sprite_ex with the full texture, no angle, blend or alignment, built against a
// screen state the caller read once for the sprites of one call (the glyphs of a string).
SpriteRecord* displaySpriteOn(const ScreenState* screen, AtlasTex* atlas, float x, float y, float z, float xscale,
                              float yscale, const uint32_t rgba[4], ClipEntry* clip, int positionMode);
// Drawn at once through the immediate sink instead of queued.
void display_sprite_immediate_ex(AtlasTex* atlas, float x, float y, float z, float xscale, float yscale,
                                 uint32_t rgba0, uint32_t rgba1, uint32_t rgba2, uint32_t rgba3, ClipEntry* clip,
                                 int positionMode);
// The one-call forms: the top clip entry, position mode 1, full texture, no alignment.
SpriteRecord* displaySpriteClipped(AtlasTex* atlas, float x, float y, float z, float xscale, float yscale,
                                   uint32_t rgba);
SpriteRecord* displaySpriteRotatedAdditive(AtlasTex* atlas, float x, float y, float z, float xscale,
                                           float yscale, float angle, uint32_t rgba);
// The "white" texture stretched over the whole target in one colour.
void drawScreenBackdrop(float z, uint32_t rgba);
// The current loading-screen image fitted to 4:3 over a black backdrop.
void drawLoadScreenImage(float z, uint32_t rgba);

SpriteRecord* spriteListAdd(float z);
// The i-th sprite index in drawing order (ascending z, then filing order); i = 0 restarts.
// -1 past the end.
int spriteListNext(int i);
void spriteListReset();
int spriteListCount();
SpriteRecord* spriteListGet(int index);

// Where immediate sprites go: the renderer installs its one-sprite draw.
using SpriteImmediateFn = void (*)(const SpriteRecord* sprite);
void spriteSetImmediateSink(SpriteImmediateFn draw);
