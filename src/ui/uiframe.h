// Rounded frames assembled from interface art: cached texture sets per style, the standard
// frame, the nine-piece frame with per-cell colours and gradients, the fixed-style special
// frames, plain rectangles and box borders, and the clipped-sprite calls all of them use.
#pragma once

#include <cstdint>

struct AtlasTex;
struct CBox;
struct SpriteRecord;

inline constexpr int kFrameModeNormal = 0;
inline constexpr int kFrameModeFlat = 1;        // only exactly 1 selects the flat art
inline constexpr int kFrameGradientX = 2;       // drawFrameEx: left-to-right gradients
inline constexpr int kFrameGradientY = 4;       // drawFrameEx: top-to-bottom gradients

// Piece mask of drawFrameEx.
inline constexpr int kFramePieceUL = 0x001, kFramePieceTop = 0x002, kFramePieceUR = 0x004;
inline constexpr int kFramePieceLeft = 0x008, kFramePieceCentre = 0x010, kFramePieceRight = 0x020;
inline constexpr int kFramePieceLL = 0x040, kFramePieceBottom = 0x080, kFramePieceLR = 0x100;
inline constexpr int kFramePiecesAll = 511;
inline constexpr int kFramePiecesOpenTop = 504;

struct FrameTextureSet {
    int mode, px, radius;
    AtlasTex* ul;
    AtlasTex* ll;
    AtlasTex* lr;
    AtlasTex* ur;
    AtlasTex* vert;
    AtlasTex* horiz;
    AtlasTex* bgUL;
    AtlasTex* bgLL;
    AtlasTex* bgLR;
    AtlasTex* bgUR;
};

// The set's ten texture names in lookup order (corners UL, LL, LR, UR; backgrounds; vertical,
// horizontal edge), each below 64 characters.
void frameTextureNames(int mode, int px, int radius, char names[10][64]);
FrameTextureSet* frameTextureSetGet(int mode, int px, int radius);
// Forgets the cache (its records are freed); for tests that change the art.
void frameTextureCacheResetForTests();

void drawFrame(int radius, int px, float x, float y, float z, float w, float h, float cornerScale,
               uint32_t borderColour, uint32_t fillColour, int mode);
void drawFramePlain(uint32_t fillColour, uint32_t borderColour, int px, int radius, float x, float y, float z,
                    float w, float h, float cornerScale);
void drawFlatFrame(uint32_t fillColour, uint32_t borderColour, int px, int radius, float x, float y, float z,
                   float w, float h, float cornerScale);
void drawFrameBox(const CBox* box, uint32_t fillColour, int px, int radius, float z, uint32_t borderColour);
void drawFrameBoxStd(const CBox* box, uint32_t fillColour, int px, float z, uint32_t borderColour);
// The content box (may be null) is the frame's inside, 3 in from every side.
struct UIBox;
void drawFrameWithContentBox(uint32_t fillColour, uint32_t borderColour, UIBox* out, float x, float y, float z,
                             float w, float h);
void drawFrameEx(int radius, int px, float x, float y, float z, float w, float h, float cornerScale, int mode,
                 int mask, const uint32_t cells[9], uint32_t borderColour);
void drawFlatFrameColumns(int radius, float x, float y, float z, float w, float h, float cornerScale,
                          uint32_t left, uint32_t middle, uint32_t right);
void drawOpenTopFrameFaint(float x, float y, float z, float w, float h, float cornerScale);
void drawOpenTopFrame(uint32_t colour, float x, float y, float z, float w, float h, float cornerScale,
                      uint32_t borderColour);
// An L-shaped line with one rounded corner; the corner's drawn height.
float drawFrameConnector(int radius, int px, float x1, float y1, float x2, float y2, float z, bool horizontalFirst,
                         float cornerScale, uint32_t colour);
void drawFrameTitleGap(float x, float y, float z, float w, float h, float gapStart, float gapEnd);
// The top and sides of a tab in the style-2 pieces, open at the bottom (10 high).
void drawTabTop(float x, float y, float z, float w);
void drawFrameBracket(float x, float y, float z, float w);

// Two frames pinched together at y: the upper one at least 2C + 7 tall above it, the lower one
// below, joined by a 14-pixel waist whose sides step outward.
void drawPinchedFrame(float x, float y, float z, float w, float upperHeight, float lowerHeight);

void drawFilledRect(uint32_t colour, float x, float y, float w, int z, float h);
void drawFilledRectHW(uint32_t colour, float x, float y, float h, int z, float w);
void drawBoxBorder(const CBox* box, uint32_t colour, int z, uint32_t innerColour, float thickness);
void drawBoxSides(const CBox* box, uint32_t colour, int z, bool top, bool right, bool bottom, bool left);

// Clipped sprites at the top clip entry: scaled (position mode 1) and in pixels (mode 0).
SpriteRecord* displaySpriteUnscaledClipped(AtlasTex* tex, float x, float y, float z, float xs, float ys,
                                           uint32_t rgba);
SpriteRecord* displaySpriteRotatedClipped(AtlasTex* tex, float x, float y, float z, float xs, float ys,
                                          uint32_t rgba, float angle);
// Colours upper-left, upper-right, lower-right, lower-left.
SpriteRecord* displaySpriteGradientClipped(AtlasTex* tex, float x, float y, float z, float xs, float ys,
                                           uint32_t ul, uint32_t ur, uint32_t lr, uint32_t ll);
SpriteRecord* displaySpriteUVClipped(AtlasTex* tex, float x, float y, float z, float xs, float ys, uint32_t rgba,
                                     float u0, float v0, float u1, float v1);
inline constexpr int kFlipX = 1, kFlipY = 2;
SpriteRecord* displaySpriteFlippedClipped(AtlasTex* tex, float x, float y, float z, float xs, float ys,
                                          uint32_t rgba, int flip);
// "white" stretched over w x h (position mode 1, or pixels when unscaled).
void drawWhiteRect(float x, float y, float z, float w, float h, uint32_t rgba, bool unscaled);
