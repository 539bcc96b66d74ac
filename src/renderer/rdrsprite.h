// Sprites to quad batches (render commands 23 and 24), rotated and scaled image drawing on the
// processor, and DXT decoding under one lock.
#pragma once

#include <cstdint>

struct BasicTexture;
struct QuadRecord;
struct QuadVertex;

inline constexpr uint32_t kRdrSpriteAdditive = 1u << 0;
inline constexpr uint32_t kRdrSpriteScissor = 1u << 1;

// A sprite as the renderer draws it. The interface fills it from its own record: either an atlas
// page (its GL name and identity, coordinates already inside the page) or a texture of the
// library (coordinates as fractions of the picture).
struct RdrSprite {
    const void* atlas;     // the atlas entry, for ordering; null for a library texture
    uint32_t atlasTexture; // the atlas page's GL name
    BasicTexture* texture;
    float depth, sortKey;
    float x0, y0, x1, y1;
    uint32_t rgba[4];  // 0xRRGGBBAA, corners top-left, top-right, bottom-right, bottom-left
    float uMin, vMin, uMax, vMax;
    float angle;       // radians about the centre
    int32_t scissor[4];
    uint32_t flags;
};

// Where the frame's sprites come from: the i-th index in drawing order (i = 0 restarts; -1 past
// the end) and the sprite of an index. Installed by the interface.
struct RdrSpriteSource {
    int (*next)(int i) = nullptr;
    bool (*get)(int index, RdrSprite* out) = nullptr;
    void (*reset)() = nullptr;  // the list is emptied once drawn
    // The character-creation screens show their 3-D figure behind the interface.
    bool (*figureBehind)() = nullptr;
};
void rdrSetSpriteSource(const RdrSpriteSource& source);
const RdrSpriteSource& rdrSpriteSource();

// The four vertices of a sprite and its record (quad count 1).
void spriteQuad(const RdrSprite& sprite, QuadVertex out[4]);
void spriteRecord(const RdrSprite& sprite, QuadRecord* out);

// Every visible sprite of the frame as render command 24.
void spriteSubmitAll();
void spriteSubmitOne(const RdrSprite& sprite);
// Submits the frame's sprites and empties the list.
void rdrFlushSprites();
// 0 none, 1 keep sort keys at least the limit, 2 keep those below it.
void spriteSetDepthWindow(int mode, float limit);
// The "spriteSortDebug" console variable and the frame number its alternation follows.
void spriteSetSortDebug(int on, uint32_t frame);

// An RGBA image of 4-byte pixels, rows top first.
struct RdrImage {
    uint8_t* pixels;
    int width, height;
};
struct RdrRect {
    int x0, y0, x1, y1;  // x1, y1 exclusive
};
enum RdrRotoMode : int { kRotoCopy = 0, kRotoTint = 1, kRotoCorners = 4 };
// Draws the source rectangle of src scaled, then rotated about (cx, cy) into dst, nearest
// sampling, clipped to clip and to dst. colours: one RGBA (tint) or four (corners). Merge keeps,
// per channel, the larger of destination and source, skips fully transparent results and writes
// over a transparent destination. False when nothing can be drawn.
bool drawRotoZoom(const RdrRect& clip, RdrImage* dst, const RdrImage& src, const RdrRect& source, int cx, int cy,
                  float angle, float scaleX, float scaleY, int mode, const uint8_t (*colors)[4], bool merge);
