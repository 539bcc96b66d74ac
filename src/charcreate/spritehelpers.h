// The clipped-sprite helpers of the creation and economy screens: one-line forwards to the sprite
// layer with the clip stack's top entry, full texture coordinates and no additive blending.
#pragma once

#include <cstdint>

struct AtlasTex;
struct SpriteRecord;

// Anchors: 0 the point is the left (top) edge, 1 the centre, 2 the right (bottom) edge.
inline constexpr int kAnchorStart = 0, kAnchorCentre = 1, kAnchorEnd = 2;
// Mirror flags of displaySpriteMirrorFlags.
inline constexpr int kMirrorX = 1, kMirrorY = 2;

// Top-left anchored, position and size screen-scaled, one colour.
SpriteRecord* displaySpriteClippedColour(uint32_t rgba, AtlasTex* tex, float x, float y, float z, float xs, float ys);
// The same in screen pixels: the sprite layer applies no screen scale.
SpriteRecord* displaySpriteClippedUnscaled(uint32_t rgba, AtlasTex* tex, float x, float y, float z, float xs,
                                           float ys);
// Mirrored left-right (u from 1 to 0).
SpriteRecord* displaySpriteClippedMirrored(uint32_t rgba, AtlasTex* tex, float x, float y, float z, float xs,
                                           float ys);
// Scaling by the sprite position mode in force, anchored.
SpriteRecord* displaySpriteAnchored(uint32_t rgba, AtlasTex* tex, float x, float y, float z, float xs, float ys,
                                    int hAnchor, int vAnchor);
// Four corner colours: upper-left, upper-right, lower-right, lower-left.
SpriteRecord* displaySpriteCorners(AtlasTex* tex, float x, float y, float z, float xs, float ys, uint32_t ul,
                                   uint32_t ur, uint32_t lr, uint32_t ll, int hAnchor, int vAnchor);
SpriteRecord* displaySpriteCornersTopRight(uint32_t ur, AtlasTex* tex, float x, float y, float z, float xs, float ys,
                                           uint32_t ul, uint32_t lr, uint32_t ll);
// Rotated by angle radians about its top-left point, or with both anchors at the centre.
SpriteRecord* displaySpriteRotated(uint32_t rgba, AtlasTex* tex, float x, float y, float z, float xs, float ys,
                                   float angle);
SpriteRecord* displaySpriteRotatedCentred(uint32_t rgba, AtlasTex* tex, float x, float y, float z, float xs,
                                          float ys, float angle);
SpriteRecord* displaySpriteMirrorFlags(int mirror, uint32_t rgba, int vAnchor, int hAnchor, AtlasTex* tex, float x,
                                       float y, float z, float xs, float ys);

// The colour with its alpha byte ANDed with alpha (0..255).
uint32_t colourWithAlpha(uint32_t rgba, int alpha);
