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
// The sprites of one call at one z (the glyphs of a string), built against one read of the
// screen state and the sprite modes and filed together, in the order added, as that many
// display_sprite_ex calls with the full texture and no angle, blend or alignment would file them.
struct SpriteScale {
    float px, py, sx, sy;  // position and size factors
    float viewHeight, xoff, yoff;
};
inline constexpr int kSpriteBatchSize = 32;  // held before filing
struct SpriteBatch {
    SpriteScale scale;
    float z;
    bool zFinite;
    ClipEntry* clip;
    int count;
    SpriteRecord sprites[kSpriteBatchSize];
};
void spriteBatchBegin(SpriteBatch* batch, const ScreenState* screen, float z, ClipEntry* clip, int positionMode);
void spriteBatchAdd(SpriteBatch* batch, AtlasTex* atlas, float x, float y, float xscale, float yscale,
                    const uint32_t rgba[4]);
// Files the sprites held; the batch may take more after.
void spriteBatchEnd(SpriteBatch* batch);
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

// The i-th sprite index in drawing order (ascending z, then filing order); i = 0 restarts.
// -1 past the end.
int spriteListNext(int i);
void spriteListReset();
int spriteListCount();
SpriteRecord* spriteListGet(int index);

// Where immediate sprites go: the renderer installs its one-sprite draw.
using SpriteImmediateFn = void (*)(const SpriteRecord* sprite);
void spriteSetImmediateSink(SpriteImmediateFn draw);
