// The clipped-sprite helpers: every creation and economy widget draws through these.
#include "charcreate/spritehelpers.h"

#include <algorithm>
#include <cmath>

#include "graphics/atlas.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "widgets/uiclipper.h"

namespace {

// Fills in the arguments of display_sprite_ex so that a caller names only what differs. Each
// drawing helper passes its colours, texture range, anchors and position mode to put, which adds
// the top entry of the clip stack, or null when the stack is empty, and returns the sprite layer's
// record. The stack is read at the moment of the call, so a clipper must be pushed before drawing.
SpriteRecord* put(AtlasTex* tex, float x, float y, float z, float xs, float ys, uint32_t ul, uint32_t ur,
                  uint32_t lr, uint32_t ll, float u0, float v0, float u1, float v1, float angle, int positionMode,
                  int hAnchor, int vAnchor) {
    return display_sprite_ex(tex, nullptr, x, y, z, xs, ys, ul, ur, lr, ll, u0, v0, u1, v1, angle, 0,
                             clipperGetCount() ? clipperGetCurrent() : nullptr, positionMode, hAnchor, vAnchor);
}

}  // namespace

SpriteRecord* displaySpriteClippedColour(uint32_t c, AtlasTex* tex, float x, float y, float z, float xs, float ys) {
    return put(tex, x, y, z, xs, ys, c, c, c, c, 0, 0, 1, 1, 0, kPosModeScaled, 0, 0);
}

SpriteRecord* displaySpriteClippedUnscaled(uint32_t c, AtlasTex* tex, float x, float y, float z, float xs,
                                           float ys) {
    return put(tex, x, y, z, xs, ys, c, c, c, c, 0, 0, 1, 1, 0, kPosModePixels, 0, 0);
}

SpriteRecord* displaySpriteClippedMirrored(uint32_t c, AtlasTex* tex, float x, float y, float z, float xs,
                                           float ys) {
    return put(tex, x, y, z, xs, ys, c, c, c, c, 1, 0, 0, 1, 0, kPosModeScaled, 0, 0);
}

SpriteRecord* displaySpriteAnchored(uint32_t c, AtlasTex* tex, float x, float y, float z, float xs, float ys,
                                    int hAnchor, int vAnchor) {
    // The mode is read at each call, so the same arguments can land elsewhere once the mode has
    // changed.
    return put(tex, x, y, z, xs, ys, c, c, c, c, 0, 0, 1, 1, 0, getSpritePositionMode(), hAnchor, vAnchor);
}

SpriteRecord* displaySpriteCorners(AtlasTex* tex, float x, float y, float z, float xs, float ys, uint32_t ul,
                                   uint32_t ur, uint32_t lr, uint32_t ll, int hAnchor, int vAnchor) {
    return put(tex, x, y, z, xs, ys, ul, ur, lr, ll, 0, 0, 1, 1, 0, getSpritePositionMode(), hAnchor, vAnchor);
}

SpriteRecord* displaySpriteCornersTopRight(uint32_t ur, AtlasTex* tex, float x, float y, float z, float xs, float ys,
                                           uint32_t ul, uint32_t lr, uint32_t ll) {
    return put(tex, x, y, z, xs, ys, ul, ur, lr, ll, 0, 0, 1, 1, 0, kPosModeScaled, 0, 0);
}

SpriteRecord* displaySpriteRotated(uint32_t c, AtlasTex* tex, float x, float y, float z, float xs, float ys,
                                   float angle) {
    // The size is read from the texture below, so null has to end here; the other helpers pass tex
    // on unread.
    if (!tex) return nullptr;
    // The sprite layer turns about the centre: move the centre to where turning about the
    // top-left point puts it.
    const float hw = tex->width * xs / 2, hh = tex->height * ys / 2;
    // A 40 by 20 sprite at scale 1 has hw 20 and hh 10. At angle 0 the centre is (x + 20, y + 10);
    // at a quarter turn it is (x - 10, y + 20).
    const float cx = x + hw * std::cos(angle) - hh * std::sin(angle);
    const float cy = y + hw * std::sin(angle) + hh * std::cos(angle);
    return put(tex, cx, cy, z, xs, ys, c, c, c, c, 0, 0, 1, 1, angle, kPosModeScaled, kAnchorCentre,
               kAnchorCentre);
}

SpriteRecord* displaySpriteRotatedCentred(uint32_t c, AtlasTex* tex, float x, float y, float z, float xs,
                                          float ys, float angle) {
    return put(tex, x, y, z, xs, ys, c, c, c, c, 0, 0, 1, 1, angle, getSpritePositionMode(), kAnchorCentre,
               kAnchorCentre);
}

// Takes vAnchor before hAnchor, the reverse of displaySpriteAnchored; both are ints, so a swap
// compiles unnoticed.
SpriteRecord* displaySpriteMirrorFlags(int mirror, uint32_t c, int vAnchor, int hAnchor, AtlasTex* tex, float x,
                                       float y, float z, float xs, float ys) {
    const bool mx = mirror & kMirrorX, my = mirror & kMirrorY;
    return put(tex, x, y, z, xs, ys, c, c, c, c, mx ? 1 : 0, my ? 1 : 0, mx ? 0 : 1, my ? 0 : 1, 0,
               getSpritePositionMode(), hAnchor, vAnchor);
}

uint32_t colourWithAlpha(uint32_t rgba, int alpha) {
    // The clamp keeps alpha out of the colour bytes: 300 becomes 255, -5 becomes 0. The AND can
    // only clear bits, it does not multiply: 0x80 with 0x0F gives 0.
    return rgba & (0xFFFFFF00u | uint32_t(std::clamp(alpha, 0, 255)));
}
