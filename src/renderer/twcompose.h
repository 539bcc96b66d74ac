// Layer compositing: one text-on-texture layout turned into the power-of-two RGBA pixels of its
// texture, in software, layer by layer (the first layer ends on top), with sub-layers, filters
// and five blend modes. Text comes from the font system through hooks it installs.
#pragma once

#include <cstdint>

#include "renderer/twimage.h"

struct BasicTexture;
struct TexWord;
struct TexWordLayer;

// A text style as the compositor asks the font system for it. face null: the default font.
struct TexWordTextStyle {
    const char* face;
    int renderSize;
    bool italic, bold;
    int outline;       // width in canvas pixels, 0 none
    int dropX, dropY;  // drop-shadow offset in canvas pixels, both 0 none
};

// One glyph as an RGBA bitmap (rows width apart) placed at left/top, drawn width x height.
using TexWordGlyphFn = void (*)(void* target, float top, float left, float height, float width, const uint8_t* rgba,
                                int bitmapWidth, int bitmapHeight, const uint32_t colours[4]);

// Installed by the font system; neutral: no face loads, text measures 0 and draws nothing.
struct TexWordFontHooks {
    bool (*loadFace)(const char* face) = nullptr;    // into the font cache, one reference
    void (*releaseFace)(const char* face) = nullptr;  // that reference
    void (*measure)(const TexWordTextStyle& style, const char16_t* text, int length, float* width,
                    float* height) = nullptr;
    // x is the left edge, y the bottom edge; glyphs come through glyph(target, ...).
    void (*draw)(const TexWordTextStyle& style, float x, float y, float xScale, float yScale, const char16_t* text,
                 int length, const uint32_t colours[4], TexWordGlyphFn glyph, void* target) = nullptr;
};
void texWordSetFontHooks(const TexWordFontHooks& hooks);
const TexWordFontHooks& texWordFontHooks();

// The result (pool "TexWordLoadInfo"): canvas-sized pixels and the size before reduction.
struct TexWordLoadInfo {
    uint8_t* pixels;
    int32_t width, height;          // canvas
    int32_t fullWidth, fullHeight;  // layout size before reduction
};
TexWordLoadInfo* twLoadInfoAlloc();
void twLoadInfoFree(TexWordLoadInfo* info);

// Canvas sides larger than the largest texture the card takes are cut to it (4096 before the
// card is known); w x h x 4 therefore always fits.
int twMaxCanvasSide();
void twSetMaxCanvasSideForTests(int side);  // 0: the card's

// Composites and stores a new TexWordLoadInfo in the texture (replacing one not yet sent).
void twDoComposition(TexWord* layout, BasicTexture* texture, bool async);

// The canvas of the composition in progress (tests and the editor read it).
struct TwCanvasInfo {
    int canvasWidth, canvasHeight, layoutWidth, layoutHeight;
    float scaleX, scaleY;
};
TwCanvasInfo twLastCanvas();

// Blends two canvas images into dest (which may be either); per pixel, channels 0..255.
void twBlendPixels(uint8_t* dest, const uint8_t* bottom, const uint8_t* top, int width, int height, int mode,
                   float weight, bool async);

// Loads (before drawing) and releases (after) the fonts of the visible text layers, and releases
// the image references the dependencies took.
void texWordLoadFonts(const TexWord* layout);
void texWordUnloadDeps(TexWord* layout);

// The size text layers are rendered at (font size, or twice the rectangle's height).
int twTextRenderSize(const TexWordLayer* layer, int rectHeight);
