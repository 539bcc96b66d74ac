// The sprite layer and the frame's sprite list.
#include "ui/sprite.h"

#include "graphics/atlas.h"
#include "graphics/loadscreen.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "ui/screenscale.h"
#include "widgets/uiclipper.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Links form one chain per bucket. next is an index into links, with -1 at the end, while prev
// holds the sprite index of the link before, or -1 for the first. One link is pushed per filed
// sprite in the same order, so a link's index equals its sprite's index.
struct SpriteLink {
    int prev, next, sprite;
};

// One layer of sprites sharing an exact z. head and tail are link indices, both -1 until the first
// sprite is chained; new sprites go on at the tail, so the chain runs in filing order.
struct SpriteBucket {
    float z;
    int tail, head, count;
};

// Between filings links holds used entries, and buckets stays sorted by z with no two equal. The
// binary search and the walk both rest on this.
struct SpriteList {
    // The frame's records are the first used; the rest are kept for the next frames, so filing
    // one is a store into a kept slot.
    std::vector<SpriteRecord> sprites;
    // Records at this index and beyond are leftovers from earlier frames and must not be read.
    int used = 0;
    std::vector<SpriteLink> links;
    std::vector<SpriteBucket> buckets;  // ascending z, one per distinct z
    // The last few layers filed into: a window's pieces alternate among a handful of z.
    float cacheZ[4] = {0, 0, 0, 0};
    // Positions in buckets, -1 for an empty slot. They go stale as soon as a bucket is inserted or
    // the buckets are cleared.
    int cacheIndex[4] = {-1, -1, -1, -1};
    int cacheOldest = 0;
    bool reserved = false;
    // The walk of spriteListNext.
    int walkBucket = 0;
    int walkNext = -1;
};

constexpr int kBucketReserve = 30;
constexpr int kLinkReserve = 128;
// A layer z of 5000 gives a depth of 5000 * 0.0001 - 98 = -97.5 and a sort value of 50.
constexpr float kDepthScale = 0.0001f;
constexpr float kDepthBase = 98.0f;
constexpr float kSortScale = 0.01f;

SpriteList s_list;
SpriteImmediateFn s_immediate = nullptr;

constexpr int kCacheSlots = 4;

// Clearing the indices is enough: findBucket checks the index before it compares the remembered z.
void invalidateCache() {
    for (int& i : s_list.cacheIndex) i = -1;
}

// Returns the bucket holding exactly this z or, when there is none, the place where it must be
// inserted, which may be one past the end. The caller has to tell the two apart.
int findBucket(float z) {
    for (int i = 0; i < kCacheSlots; ++i)
        if (s_list.cacheIndex[i] >= 0 && s_list.cacheZ[i] == z) return s_list.cacheIndex[i];
    // With layers 1, 5 and 9 and z 6, mid 1 holds 5 and moves lo to 2, then mid 2 holds 9 and
    // moves hi to 2, so the answer is 2, between 5 and 9.
    int lo = 0, hi = int(s_list.buckets.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const float mz = s_list.buckets[std::size_t(mid)].z;
        if (mz == z) {
            lo = mid;
            break;
        }
        if (mz < z)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The slots are overwritten in rotation. What is remembered may be an insertion place with no
    // bucket yet, which linkSprites settles by inserting there straight away.
    const int slot = s_list.cacheOldest;
    s_list.cacheZ[slot] = z;
    s_list.cacheIndex[slot] = lo;
    s_list.cacheOldest = (slot + 1) % kCacheSlots;
    return lo;
}

// Files the count sprites last appended to the list at one z, after everything filed there
// before, in their order.
void linkSprites(float z, int first, int count) {
    int b = findBucket(z);
    // Past the end, or a larger z at that place, means the layer does not exist yet.
    if (b == int(s_list.buckets.size()) || s_list.buckets[std::size_t(b)].z > z) {
        s_list.buckets.insert(s_list.buckets.begin() + b, SpriteBucket{z, -1, -1, 0});
        // Insertion moves the buckets from b upward by one, so a remembered index 3 would now name
        // the wrong layer.
        invalidateCache();
    }
    // The reference is taken after the insertion, which may move the whole vector.
    SpriteBucket& bucket = s_list.buckets[std::size_t(b)];
    bucket.count += count;
    for (int k = 0; k < count; ++k) {
        // This holds only if first equals the size of links on entry, so the records of one call
        // must be contiguous and linked before others are added.
        const int linkIndex = first + k;  // one link a sprite, in the same order
        if (bucket.tail >= 0) {
            s_list.links[std::size_t(bucket.tail)].next = linkIndex;
            // The new link is built from the old tail, so tail moves on only afterwards.
            s_list.links.push_back({s_list.links[std::size_t(bucket.tail)].sprite, -1, linkIndex});
            bucket.tail = linkIndex;
        } else {
            s_list.links.push_back({-1, -1, linkIndex});
            bucket.head = bucket.tail = linkIndex;
        }
    }
}

// Runs its body once; spriteListReset leaves reserved set, so the storage carries over between
// frames. The sprites are resized rather than reserved because records are written by index, not
// pushed.
void reserveList() {
    if (s_list.reserved) return;
    s_list.buckets.reserve(kBucketReserve);
    s_list.links.reserve(kLinkReserve);
    s_list.sprites.resize(kLinkReserve);
    s_list.reserved = true;
}

// Room for count more records after the used ones; the first of them (not yet counted).
SpriteRecord* roomFor(int count) {
    reserveList();
    const std::size_t need = std::size_t(s_list.used) + std::size_t(count);
    // Grows to at least double: with 128 slots used and one more needed, 129 exceeds 128 and the
    // size becomes 256. Growing moves the records, so pointers handed out earlier by
    // display_sprite_ex or spriteListGet stop being valid.
    if (need > s_list.sprites.size()) s_list.sprites.resize(std::max(need, 2 * s_list.sprites.size()));
    return &s_list.sprites[std::size_t(s_list.used)];
}

bool finite(float v) { return std::isfinite(v); }

}  // namespace

namespace {

// The screen scale of a sprite's position and size under the screen state and sprite modes.
SpriteScale scaleFor(const ScreenState& screen, int positionMode) {
    const int scaleMode = getSpriteScaleMode();
    // Factors of 1 stand when the interface is not stretched or the scale mode is none; the
    // position mode then changes nothing.
    SpriteScale s{1, 1, 1, 1, screen.viewHeight, screen.xoff, screen.yoff};
    if (screen.scaled && scaleMode != kScaleModeNone) {
        s.px = s.sx = screen.xs;
        s.py = s.sy = screen.ys;
        if (positionMode == kPosModePixels) {
            s.px = s.py = s.sx = s.sy = 1;
        } else if (positionMode == kPosModeSizesFixed) {
            s.sx = s.sy = 1;
        } else if (positionMode == kPosModePixelPos) {
            s.px = s.py = 1;
        }
    }
    // Through scalars: the pair stored one float at a time and read back as one word stalls.
    float sx = s.sx, sy = s.sy;
    // The scale mode adjusts the size factors alone; px and py keep what the position mode left.
    applyScaleMode(&sx, &sy);
    s.sx = sx;
    s.sy = sy;
    return s;
}

// A finite, textured sprite built at the scale into the record slot() gives once it is known to
// be drawn; 0 when it is wholly outside the clip.
template <typename Slot>
inline int buildSprite(const SpriteScale& scale, Slot slot, AtlasTex* atlas, BasicTexture* texture,
                       float imageWidth, float imageHeight, float x, float y, float z, float xscale, float yscale,
                       const uint32_t rgba[4], float uMin, float vMin, float uMax, float vMax, float angle,
                       int additive, ClipEntry* clip, int xAlign, int yAlign) {
    // Every field is stored once, straight into its place: a record built aside and copied would
    // be read back before its stores land.
    const float w = scale.sx * imageWidth * xscale, h = scale.sy * imageHeight * yscale;
    x *= scale.px;
    y *= scale.py;
    // Alignment uses the scaled size after the position is scaled: x 100 with w 40 becomes 80 when
    // centred and 60 when right aligned. Other values keep x as the left edge.
    if (xAlign == 1) x -= w * 0.5f;
    else if (xAlign == 2) x -= w;
    if (yAlign == 1) y -= h * 0.5f;
    else if (yAlign == 2) y -= h;
    // Input y grows downward and the record's grows upward: with a view height of 768, y 10 and h
    // 20 give y0 758 and y1 738.
    const float x0 = x, x1 = x + w, y0 = scale.viewHeight - y, y1 = scale.viewHeight - y - h;
    if (clip) {
        if (!clipperOverlapsQuad(clip, x0, y0, x1, y1, scale.xoff, scale.yoff)) return 0;
    }
    // The slot is asked for only after the clip test, so a sprite outside the clip neither grows
    // the list nor overwrites a record.
    SpriteRecord* out = slot();
    out->atlasTexture = atlas;
    out->texture = texture;
    out->depth = z * kDepthScale - kDepthBase;
    out->sortZ = z * kSortScale;
    out->x0 = x0;
    out->y0 = y0;
    out->x1 = x1;
    out->y1 = y1;
    for (int i = 0; i < 4; ++i) out->rgba[i] = rgba[i];
    out->uMin = uMin;
    out->vMin = vMin;
    out->uMax = uMax;
    out->vMax = vMax;
    out->angle = angle;
    // Only the lowest bit of additive counts, and this assignment must come before the scissor bit
    // is added below.
    out->flags = uint32_t(additive) & kSpriteAdditive;
    if (clip) {
        // The box is copied into the record, so popping the clip entry later does not change a
        // sprite already queued.
        out->scissor[0] = int32_t(clip->pixelBox.x);
        out->scissor[1] = int32_t(clip->pixelBox.y);
        out->scissor[2] = int32_t(clip->pixelBox.width);
        out->scissor[3] = int32_t(clip->pixelBox.height);
        out->flags |= kSpriteScissor;
    } else {
        // List slots are reused from frame to frame, so an old scissor would remain here if not
        // cleared.
        for (int& v : out->scissor) v = 0;
    }
    return 1;
}

// Shared by the single-sprite calls: picks the image size, rejects what cannot be drawn, then
// reads the screen state for this one sprite.
template <typename Slot>
int createSprite(Slot slot, AtlasTex* atlas, BasicTexture* texture, float x, float y, float z, float xscale,
                 float yscale, const uint32_t rgba[4], float uMin, float vMin, float uMax, float vMax, float angle,
                 int additive, ClipEntry* clip, int positionMode, int xAlign, int yAlign) {
    float imageWidth, imageHeight;
    if (atlas) {
        imageWidth = float(atlas->width);
        imageHeight = float(atlas->height);
        // The atlas image wins when both are given, which keeps the record to one texture.
        texture = nullptr;
    } else if (texture) {
        imageWidth = float(texture->width);
        imageHeight = float(texture->height);
    } else {
        return 0;
    }
    if (xscale == 0 || yscale == 0) return 0;
    // A non-finite value would break the bucket search and the clip test.
    if (!finite(x) || !finite(y) || !finite(z) || !finite(xscale) || !finite(yscale)) return 0;
    ScreenState screen;
    screenStateGet(&screen);
    return buildSprite(scaleFor(screen, positionMode), slot, atlas, texture, imageWidth, imageHeight, x, y, z, xscale,
                       yscale, rgba, uMin, vMin, uMax, vMax, angle, additive, clip, xAlign, yAlign);
}

}  // namespace

// Fixes the scale for the sprites that follow, so a change of sprite mode after this has no effect
// on the batch until it is begun again. It also drops sprites held but not yet filed. The clip
// entry is kept by pointer and must outlive the adds.
void spriteBatchBegin(SpriteBatch* batch, const ScreenState* screen, float z, ClipEntry* clip, int positionMode) {
    batch->scale = scaleFor(*screen, positionMode);
    batch->z = z;
    batch->zFinite = finite(z);
    batch->clip = clip;
    batch->count = 0;
}

void spriteBatchAdd(SpriteBatch* batch, AtlasTex* atlas, float x, float y, float xscale, float yscale,
                    const uint32_t rgba[4]) {
    // The same rejections as createSprite, except that z was tested once at the start.
    if (!atlas || xscale == 0 || yscale == 0) return;
    if (!batch->zFinite || !finite(x) || !finite(y) || !finite(xscale) || !finite(yscale)) return;
    // A full batch files itself and carries on: 40 visible glyphs go in as 32 and then 8, and the
    // last 8 need the caller's spriteBatchEnd.
    if (batch->count == kSpriteBatchSize) spriteBatchEnd(batch);
    // count advances only if the sprite is built, so a clipped one leaves its place to the next.
    SpriteRecord* const next = &batch->sprites[batch->count];
    if (buildSprite(batch->scale, [next] { return next; }, atlas, nullptr, float(atlas->width),
                    float(atlas->height), x, y, batch->z, xscale, yscale, rgba, 0, 0, 1, 1, 0, 0, batch->clip, 0, 0))
        ++batch->count;
}

void spriteBatchEnd(SpriteBatch* batch) {
    if (batch->count > 0) {
        reserveList();
        // first must be read before used grows, since it is both where roomFor puts the copies and
        // the index of their first link.
        const int first = s_list.used;
        std::copy(batch->sprites, batch->sprites + batch->count, roomFor(batch->count));
        s_list.used += batch->count;
        linkSprites(batch->z, first, batch->count);
    }
    batch->count = 0;
}

// Builds into the caller's record without touching the list; when it returns 0 the record is left
// unwritten.
int create_sprite_ex(SpriteRecord* out, AtlasTex* atlas, BasicTexture* texture, float x, float y, float z,
                     float xscale, float yscale, uint32_t rgba0, uint32_t rgba1, uint32_t rgba2, uint32_t rgba3,
                     float uMin, float vMin, float uMax, float vMax, float angle, int additive, ClipEntry* clip,
                     int positionMode, int xAlign, int yAlign) {
    const uint32_t rgba[4] = {rgba0, rgba1, rgba2, rgba3};
    return createSprite([out] { return out; }, atlas, texture, x, y, z, xscale, yscale, rgba, uMin, vMin, uMax, vMax,
                        angle, additive, clip, positionMode, xAlign, yAlign);
}

SpriteRecord* display_sprite_ex(AtlasTex* atlas, BasicTexture* texture, float x, float y, float z, float xscale,
                                float yscale, uint32_t rgba0, uint32_t rgba1, uint32_t rgba2, uint32_t rgba3,
                                float uMin, float vMin, float uMax, float vMax, float angle, int additive,
                                ClipEntry* clip, int positionMode, int xAlign, int yAlign) {
    // Built in its place in the list once it is known to be drawn.
    const uint32_t rgba[4] = {rgba0, rgba1, rgba2, rgba3};
    // An index is kept instead of a pointer because roomFor may move the list while the sprite is
    // built.
    const int index = s_list.used;
    if (!createSprite([] { return roomFor(1); }, atlas, texture, x, y, z, xscale, yscale, rgba, uMin, vMin, uMax, vMax,
                      angle, additive, clip, positionMode, xAlign, yAlign))
        return nullptr;
    // Counted only once built, so a rejected sprite leaves no gap between records and links.
    ++s_list.used;
    linkSprites(z, index, 1);
    return &s_list.sprites[std::size_t(index)];
}

void display_sprite_immediate_ex(AtlasTex* atlas, float x, float y, float z, float xscale, float yscale,
                                 uint32_t rgba0, uint32_t rgba1, uint32_t rgba2, uint32_t rgba3, ClipEntry* clip,
                                 int positionMode) {
    // The record lives on the stack for this call, so a sink must copy whatever it wants to keep.
    SpriteRecord built;
    if (!create_sprite_ex(&built, atlas, nullptr, x, y, z, xscale, yscale, rgba0, rgba1, rgba2, rgba3, 0, 0, 1, 1, 0,
                          0, clip, positionMode, 0, 0))
        return;
    if (s_immediate) s_immediate(&built);
}

SpriteRecord* displaySpriteClipped(AtlasTex* atlas, float x, float y, float z, float xscale, float yscale,
                                   uint32_t rgba) {
    return display_sprite_ex(atlas, nullptr, x, y, z, xscale, yscale, rgba, rgba, rgba, rgba, 0, 0, 1, 1, 0, 0,
                             clipperGetCurrent(), kPosModeScaled, 0, 0);
}

SpriteRecord* displaySpriteRotatedAdditive(AtlasTex* atlas, float x, float y, float z, float xscale,
                                           float yscale, float angle, uint32_t rgba) {
    return display_sprite_ex(atlas, nullptr, x, y, z, xscale, yscale, rgba, rgba, rgba, rgba, 0, 0, 1, 1, angle, 1,
                             clipperGetCurrent(), kPosModeScaled, 0, 0);
}

void drawScreenBackdrop(float z, uint32_t rgba) {
    int width = 0, height = 0;
    screenTargetSize(&width, &height);
    BasicTexture* whiteLib = texFind("white");
    AtlasTex* white = atlasLoadTexture("white");
    // Without the atlas image there is nothing to draw, and a zero texture side would divide by
    // zero below.
    if (!white || !whiteLib || whiteLib->width <= 0 || whiteLib->height <= 0) return;
    display_sprite_ex(white, nullptr, 0, 0, z, float(width) / float(whiteLib->width),
                      float(height) / float(whiteLib->height), rgba, rgba, rgba, rgba, 0, 0, 1, 1, 0, 0,
                      clipperGetCurrent(), kPosModePixels, 0, 0);
}

void drawLoadScreenImage(float z, uint32_t rgba) {
    int width = 0, height = 0;
    screenTargetSize(&width, &height);
    const float W = float(width), H = float(height);
    // One layer lower, so it draws before the picture. The mask keeps only the alpha: 0xffffff80
    // becomes 0x00000080, and the black fades together with the picture. It is drawn even when no
    // picture is found.
    drawScreenBackdrop(z - 1, rgba & 0xffu);
    AtlasTex* image = loadScreenPicture();
    if (!image || image->width <= 0 || image->height <= 0) return;
    const float iw = float(image->width), ih = float(image->height);
    float x = 0, y = 0, xscale, yscale;
    // On a target wider than 4:3 the height decides: 1920 x 1080 gives a picture 1440 wide with
    // 240 left at each side. Otherwise the width decides: 1280 x 1024 gives a height of 960 with
    // 32 above and below.
    if (W / H > 4.0f / 3.0f) {
        yscale = H / ih;
        xscale = (4.0f / 3.0f) * H / iw;
        x = (W - 4.0f * H / 3.0f) * 0.5f;
    } else {
        xscale = W / iw;
        yscale = 0.75f * W / ih;
        y = (H - 0.75f * W) * 0.5f;
    }
    display_sprite_ex(image, nullptr, x, y, z, xscale, yscale, rgba, rgba, rgba, rgba, 0, 0, 1, 1, 0, 0,
                      clipperGetCurrent(), kPosModePixels, 0, 0);
}

// Only i = 0 has a meaning of its own; other values continue from the stored position whatever
// they are. The position is shared, so two walks cannot be interleaved, and filing a new layer
// during a walk would shift the buckets it counts through.
int spriteListNext(int i) {
    int link;
    if (i == 0) {
        s_list.walkBucket = 0;
        link = s_list.buckets.empty() ? -1 : s_list.buckets[0].head;
    } else {
        link = s_list.walkNext;
        // Moves on to the next layer once the current chain has ended; past the last layer link
        // stays -1, on repeated calls too.
        while (link < 0 && s_list.walkBucket + 1 < int(s_list.buckets.size()))
            link = s_list.buckets[std::size_t(++s_list.walkBucket)].head;
    }
    s_list.walkNext = link >= 0 ? s_list.links[std::size_t(link)].next : -1;
    return link;
}

// Empties the frame but keeps the record storage. Records obtained earlier are overwritten as new
// sprites are filed, so no pointer should be held across this call.
void spriteListReset() {
    s_list.used = 0;
    s_list.links.clear();
    s_list.buckets.clear();
    invalidateCache();
    s_list.walkBucket = 0;
    s_list.walkNext = -1;
}

int spriteListCount() { return s_list.used; }

SpriteRecord* spriteListGet(int index) {
    // Bounded by the used count, not the vector's size, which also covers leftover slots.
    if (index < 0 || index >= spriteListCount()) return nullptr;
    return &s_list.sprites[std::size_t(index)];
}

void spriteSetImmediateSink(SpriteImmediateFn draw) { s_immediate = draw; }
