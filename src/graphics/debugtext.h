// The frame's debug text and 3-D debug lines, drawn without the interface toolkit: positioned
// strings in small bitmap fonts, sent to the render thread once a frame (render command 25).
#pragma once

#include <cstddef>
#include <cstdint>

struct BasicTexture;

inline constexpr int kDebugTextMaxEntries = 4999;
inline constexpr int kDebugTextBufferSize = 99999;  // a string that would fill it is dropped
inline constexpr int kDebugLineMax = 1000;
inline constexpr int kDebugFontMax = 16;
inline constexpr int kDebugFontGlyphMax = 128;
// Coordinates above this are 8192 plus an offset into the 640 x 480 area anchored at the right
// (x) or bottom (y) edge of the screen.
inline constexpr int kDebugTextAnchorLimit = 4096;
inline constexpr int kDebugTextAnchor = 8192;
inline constexpr int kDebugTextCell = 8;  // xyprintf's character cell, in pixels

// One row of a font's glyph table: where the glyph lies in the font's texture.
struct DebugGlyph {
    uint8_t code;  // 0 ends the table
    int16_t width, x, y, height;
};

struct DebugFontDesc {
    const char* textureName;
    int32_t cellWidth, cellHeight;  // stand in for a glyph's zero width or height
    const DebugGlyph* glyphs;
};

struct DebugFont {
    BasicTexture* texture;
    uint32_t textureId;  // the render thread's name for the texture; 0 without one
    DebugGlyph glyphs[kDebugFontGlyphMax];
    int glyphCount;
    int16_t glyphIndex[128];  // character code -> glyph, -1 for none
    int width, height;        // the texture's
};

// One string of the frame's list, as render command 25 carries it.
struct DebugTextEntry {
    float x, y;
    int32_t textOffset;  // into the text buffer that follows the entries
    uint8_t rgba[4];
    float scaleX, scaleY;
    const DebugFont* font;
};

struct DebugLine {
    float start[3], end[3];
    uint8_t color[4];
    float width;
};

// Fonts: the built-in 8 x 8 font "FONT" is registered on first use and is the default.
int debugFontRegister(const DebugFontDesc* desc);  // the font's slot, -1 when the table is full
const DebugFont* debugFont(int index);
int debugFontCount();
void debugFontsRefresh();

// The drawing state the plain add uses: colour, scale and font.
void debugTextSetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void debugTextSetScale(float scaleX, float scaleY);
void debugTextSetFont(int index);

// Appends a string with the drawing state at pixel (x, y) of the coordinate convention above;
// dropped when the list or the buffer is full. Every add takes the debug-text lock, so other
// threads may print too.
void debugTextAdd(const char* text, float x, float y);
void debugTextPrintfAt(float x, float y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The defaults with this colour (alpha 255) and the first font, for this one string.
void debugTextAddEx(const char* text, float x, float y, uint8_t r, uint8_t g, uint8_t b);
// The same with a full colour and scale (the shell's and the tweak menu's text).
void debugTextAddColored(const char* text, float x, float y, const uint8_t rgba[4], float scaleX, float scaleY);
// At a character cell (8 pixels; a cell above 4096 counts from the anchored area), white.
void xyprintf(int column, int row, const char* format, ...) __attribute__((format(printf, 3, 4)));
void xyprintfcolor(int column, int row, uint8_t r, uint8_t g, uint8_t b, const char* format, ...)
    __attribute__((format(printf, 6, 7)));
// The pixel coordinate of a cell.
float debugTextCellToPixels(int cell);
// Width in pixels in the current font and scale.
int debugTextWidth(const char* text);
// The screen position of a coordinate, for the given screen size.
float debugTextScreenX(float x, int screenWidth);
float debugTextScreenY(float y, int screenHeight);

// Sends the frame's strings (unless the 2-D layer is suppressed) and empties the list.
void debugTextRender();
// The frame's strings, for the loading screen, which draws and empties them itself.
int debugTextCount();
const DebugTextEntry* debugTextEntries();
const char* debugTextBuffer();
void debugTextClear();

// 3-D lines of the frame; the colour bytes are kept in the order c1, c3, c2, c4.
void debugLineAdd(const float start[3], const float end[3], uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4,
                  float width);
int debugLineCount();
const DebugLine* debugLines();
void debugLinesClear();

// Everything back to the start of the process (tests).
void debugTextReset();
