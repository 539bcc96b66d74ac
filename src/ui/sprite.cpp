// The sprite layer and the frame's sprite list.
#include "ui/sprite.h"

#include "graphics/atlas.h"
#include "graphics/loadscreen.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "ui/screenscale.h"
#include "widgets/uiclipper.h"

#include <cmath>
#include <vector>

namespace {

struct SpriteLink {
    int prev, next, sprite;
};

struct SpriteBucket {
    float z;
    int tail, head, count;
};

struct SpriteList {
    std::vector<SpriteRecord> sprites;
    std::vector<SpriteLink> links;
    std::vector<SpriteBucket> buckets;  // ascending z, one per distinct z
    float cacheZ[2] = {0, 0};
    int cacheIndex[2] = {-1, -1};
    int cacheOldest = 0;
    bool reserved = false;
    // The walk of spriteListNext.
    int walkBucket = 0;
    int walkNext = -1;
};

constexpr int kBucketReserve = 30;
constexpr int kLinkReserve = 128;
constexpr float kDepthScale = 0.0001f;
constexpr float kDepthBase = 98.0f;
constexpr float kSortScale = 0.01f;

SpriteList s_list;
SpriteImmediateFn s_immediate = nullptr;

void invalidateCache() { s_list.cacheIndex[0] = s_list.cacheIndex[1] = -1; }

int findBucket(float z) {
    for (int i = 0; i < 2; ++i)
        if (s_list.cacheIndex[i] >= 0 && s_list.cacheZ[i] == z) return s_list.cacheIndex[i];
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
    const int slot = s_list.cacheOldest;
    s_list.cacheZ[slot] = z;
    s_list.cacheIndex[slot] = lo;
    s_list.cacheOldest = 1 - slot;
    return lo;
}

bool finite(float v) { return std::isfinite(v); }

}  // namespace

namespace {

// The screen state is read here unless the caller read it once for several sprites.
int createSprite(const ScreenState* screenIn, SpriteRecord* out, AtlasTex* atlas, BasicTexture* texture, float x,
                 float y, float z, float xscale, float yscale, uint32_t rgba0, uint32_t rgba1, uint32_t rgba2,
                 uint32_t rgba3, float uMin, float vMin, float uMax, float vMax, float angle, int additive,
                 ClipEntry* clip, int positionMode, int xAlign, int yAlign) {
    ScreenState screenRead;
    float imageWidth, imageHeight;
    if (atlas) {
        imageWidth = float(atlas->width);
        imageHeight = float(atlas->height);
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
    if (!screenIn) {
        screenStateGet(&screenRead);
        screenIn = &screenRead;
    }
    const ScreenState& screen = *screenIn;
    const int scaleMode = getSpriteScaleMode();
    float px = 1, py = 1, sx = 1, sy = 1;
    if (screen.scaled && scaleMode != kScaleModeNone) {
        px = sx = screen.xs;
        py = sy = screen.ys;
        if (positionMode == kPosModePixels) {
            px = py = sx = sy = 1;
        } else if (positionMode == kPosModeSizesFixed) {
            sx = sy = 1;
        } else if (positionMode == kPosModePixelPos) {
            px = py = 1;
        }
    }
    applyScaleMode(&sx, &sy);
    const float viewHeight = screen.viewHeight;

    SpriteRecord r{};
    r.depth = z * kDepthScale - kDepthBase;
    r.sortZ = z * kSortScale;
    const float w = sx * imageWidth * xscale, h = sy * imageHeight * yscale;
    x *= px;
    y *= py;
    if (xAlign == 1) x -= w * 0.5f;
    else if (xAlign == 2) x -= w;
    if (yAlign == 1) y -= h * 0.5f;
    else if (yAlign == 2) y -= h;
    r.x0 = x;
    r.x1 = x + w;
    r.y0 = viewHeight - y;
    r.y1 = viewHeight - y - h;
    r.uMin = uMin;
    r.vMin = vMin;
    r.uMax = uMax;
    r.vMax = vMax;
    if (clip) {
        if (!clipperOverlapsQuad(clip, r.x0, r.y0, r.x1, r.y1, screen.xoff, screen.yoff)) return 0;
    }
    r.atlasTexture = atlas;
    r.texture = texture;
    r.angle = angle;
    r.rgba[0] = rgba0;
    r.rgba[1] = rgba1;
    r.rgba[2] = rgba2;
    r.rgba[3] = rgba3;
    r.flags = uint32_t(additive) & kSpriteAdditive;
    if (clip) {
        r.scissor[0] = int32_t(clip->pixelBox.x);
        r.scissor[1] = int32_t(clip->pixelBox.y);
        r.scissor[2] = int32_t(clip->pixelBox.width);
        r.scissor[3] = int32_t(clip->pixelBox.height);
        r.flags |= kSpriteScissor;
    }
    *out = r;
    return 1;
}

}  // namespace

int create_sprite_ex(SpriteRecord* out, AtlasTex* atlas, BasicTexture* texture, float x, float y, float z,
                     float xscale, float yscale, uint32_t rgba0, uint32_t rgba1, uint32_t rgba2, uint32_t rgba3,
                     float uMin, float vMin, float uMax, float vMax, float angle, int additive, ClipEntry* clip,
                     int positionMode, int xAlign, int yAlign) {
    return createSprite(nullptr, out, atlas, texture, x, y, z, xscale, yscale, rgba0, rgba1, rgba2, rgba3, uMin, vMin,
                        uMax, vMax, angle, additive, clip, positionMode, xAlign, yAlign);
}

SpriteRecord* displaySpriteOn(const ScreenState* screen, AtlasTex* atlas, float x, float y, float z, float xscale,
                              float yscale, const uint32_t rgba[4], ClipEntry* clip, int positionMode) {
    SpriteRecord built;
    if (!createSprite(screen, &built, atlas, nullptr, x, y, z, xscale, yscale, rgba[0], rgba[1], rgba[2], rgba[3], 0,
                      0, 1, 1, 0, 0, clip, positionMode, 0, 0))
        return nullptr;
    SpriteRecord* stored = spriteListAdd(z);
    *stored = built;
    return stored;
}

SpriteRecord* display_sprite_ex(AtlasTex* atlas, BasicTexture* texture, float x, float y, float z, float xscale,
                                float yscale, uint32_t rgba0, uint32_t rgba1, uint32_t rgba2, uint32_t rgba3,
                                float uMin, float vMin, float uMax, float vMax, float angle, int additive,
                                ClipEntry* clip, int positionMode, int xAlign, int yAlign) {
    SpriteRecord built;
    if (!create_sprite_ex(&built, atlas, texture, x, y, z, xscale, yscale, rgba0, rgba1, rgba2, rgba3, uMin, vMin,
                          uMax, vMax, angle, additive, clip, positionMode, xAlign, yAlign))
        return nullptr;
    SpriteRecord* stored = spriteListAdd(z);
    *stored = built;
    return stored;
}

void display_sprite_immediate_ex(AtlasTex* atlas, float x, float y, float z, float xscale, float yscale,
                                 uint32_t rgba0, uint32_t rgba1, uint32_t rgba2, uint32_t rgba3, ClipEntry* clip,
                                 int positionMode) {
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
    if (!white || !whiteLib || whiteLib->width <= 0 || whiteLib->height <= 0) return;
    display_sprite_ex(white, nullptr, 0, 0, z, float(width) / float(whiteLib->width),
                      float(height) / float(whiteLib->height), rgba, rgba, rgba, rgba, 0, 0, 1, 1, 0, 0,
                      clipperGetCurrent(), kPosModePixels, 0, 0);
}

void drawLoadScreenImage(float z, uint32_t rgba) {
    int width = 0, height = 0;
    screenTargetSize(&width, &height);
    const float W = float(width), H = float(height);
    drawScreenBackdrop(z - 1, rgba & 0xffu);
    AtlasTex* image = loadScreenPicture();
    if (!image || image->width <= 0 || image->height <= 0) return;
    const float iw = float(image->width), ih = float(image->height);
    float x = 0, y = 0, xscale, yscale;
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

SpriteRecord* spriteListAdd(float z) {
    if (!s_list.reserved) {
        s_list.buckets.reserve(kBucketReserve);
        s_list.links.reserve(kLinkReserve);
        s_list.sprites.reserve(kLinkReserve);
        s_list.reserved = true;
    }
    const int linkIndex = int(s_list.links.size());
    s_list.links.push_back({-1, -1, int(s_list.sprites.size())});
    int b = findBucket(z);
    if (b == int(s_list.buckets.size()) || s_list.buckets[std::size_t(b)].z > z) {
        s_list.buckets.insert(s_list.buckets.begin() + b, SpriteBucket{z, -1, -1, 0});
        invalidateCache();
    }
    SpriteBucket& bucket = s_list.buckets[std::size_t(b)];
    ++bucket.count;
    if (bucket.tail >= 0) {
        s_list.links[std::size_t(bucket.tail)].next = linkIndex;
        s_list.links[std::size_t(linkIndex)].prev = s_list.links[std::size_t(bucket.tail)].sprite;
        bucket.tail = linkIndex;
    } else {
        bucket.head = bucket.tail = linkIndex;
    }
    s_list.sprites.push_back(SpriteRecord{});
    return &s_list.sprites.back();
}

int spriteListNext(int i) {
    int link;
    if (i == 0) {
        s_list.walkBucket = 0;
        link = s_list.buckets.empty() ? -1 : s_list.buckets[0].head;
    } else {
        link = s_list.walkNext;
        while (link < 0 && s_list.walkBucket + 1 < int(s_list.buckets.size()))
            link = s_list.buckets[std::size_t(++s_list.walkBucket)].head;
    }
    s_list.walkNext = link >= 0 ? s_list.links[std::size_t(link)].next : -1;
    return link;
}

void spriteListReset() {
    s_list.sprites.clear();
    s_list.links.clear();
    s_list.buckets.clear();
    invalidateCache();
    s_list.walkBucket = 0;
    s_list.walkNext = -1;
}

int spriteListCount() { return int(s_list.sprites.size()); }

SpriteRecord* spriteListGet(int index) {
    if (index < 0 || index >= spriteListCount()) return nullptr;
    return &s_list.sprites[std::size_t(index)];
}

void spriteSetImmediateSink(SpriteImmediateFn draw) { s_immediate = draw; }
