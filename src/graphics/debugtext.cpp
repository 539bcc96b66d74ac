// The frame's debug text and 3-D debug lines.
#include "graphics/debugtext.h"

#include "app/cmdgamevars.h"
#include "app/services.h"
#include "graphics/gfxframe.h"
#include "renderthread/rtqueue.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderthread/rdrcmd.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr int kPrintfAtMax = 200;
constexpr int kXyprintfMax = 1023;
constexpr int kBuiltinFirstCode = 32;
constexpr int kBuiltinGlyphs = 96;

struct DrawState {
    uint8_t rgba[4] = {255, 255, 255, 255};
    float scaleX = 1.0f, scaleY = 1.0f;
    int font = 0;
};

// One lock covers the fonts, the drawing state, the strings and the lines. Strings lie end to end
// in buffer, each with its terminator, and an entry finds its text by offset, so the two arrays
// are filled and emptied together. The Locked helpers expect the caller to hold the lock, which is
// not recursive.
struct TextState {
    std::mutex lock;  // every add and the frame's send: other threads print too
    DebugFont fonts[kDebugFontMax];
    int fontCount = 0;
    bool builtinTried = false;
    DrawState draw;
    DebugTextEntry entries[kDebugTextMaxEntries];
    int entryCount = 0;
    char buffer[kDebugTextBufferSize];
    int bufferUsed = 0;
    DebugLine lines[kDebugLineMax];
    int lineCount = 0;
};

TextState& st() {
    static TextState* state = new TextState;  // lives for the process: threads may print late
    return *state;
}

// The id on the texture is used once its first load state says loaded and the id is not 0;
// otherwise a demand load is asked for and its answer becomes the id. A null texture gives 0.
uint32_t textureIdOf(BasicTexture* texture) {
    if (!texture) return 0;
    if (texture->load_state[0] == kTexLoaded && texture->id) return uint32_t(texture->id);
    return uint32_t(texDemandLoad(texture));
}

BasicTexture* fontTexture(const char* name) {
    BasicTexture* texture = name ? texFind(name) : nullptr;
    if (!texture) texture = texFind("white");
    return texture;
}

// Fills the next free slot and counts it only at the end. Slots never move, so the pointers into
// fonts that text entries hold stay good as more fonts are added.
int registerLocked(TextState& s, const DebugFontDesc* desc) {
    if (!desc || s.fontCount >= kDebugFontMax) return -1;
    DebugFont& font = s.fonts[s.fontCount];
    font = DebugFont{};
    // Bytes of 0xff make each 16-bit index -1, the mark for a character without a glyph.
    std::memset(font.glyphIndex, 0xff, sizeof font.glyphIndex);
    font.texture = fontTexture(desc->textureName);
    if (font.texture && font.texture->load_state[0] != kTexLoaded) texLoad(font.texture, kTexLoadNowFromMain, kTexUseEditor, 0);
    font.textureId = textureIdOf(font.texture);
    if (font.texture) {
        font.width = font.texture->width;
        font.height = font.texture->height;
    }
    // The table ends at a zero code, after 128 glyphs, or at once when the pointer is null. Codes
    // from 128 up are stored but not indexed, so text never reaches them; of two rows with the
    // same code the later wins.
    for (int i = 0; desc->glyphs && i < kDebugFontGlyphMax && desc->glyphs[i].code; ++i) {
        DebugGlyph g = desc->glyphs[i];
        if (!g.width) g.width = int16_t(desc->cellWidth);
        if (!g.height) g.height = int16_t(desc->cellHeight);
        font.glyphs[i] = g;
        if (g.code < 128) font.glyphIndex[g.code] = int16_t(i);
        font.glyphCount = i + 1;
    }
    return s.fontCount++;
}

// The built-in font: codes 32 to 127 in 8 x 8 cells, left to right.
void ensureBuiltinLocked(TextState& s) {
    // Marked as tried before registering, so a failure is not repeated with every string.
    // debugFontRegister comes here first too, which keeps slot 0 for the built-in font.
    if (s.builtinTried) return;
    s.builtinTried = true;
    // The one extra row stays zero and ends the table. 'A', code 65, is row 33 and its cell starts
    // at x = 264. registerLocked copies the rows, so a local array is enough.
    DebugGlyph glyphs[kBuiltinGlyphs + 1] = {};
    for (int i = 0; i < kBuiltinGlyphs; ++i)
        glyphs[i] = DebugGlyph{uint8_t(kBuiltinFirstCode + i), 8, int16_t(i * 8), 0, 8};
    const DebugFontDesc desc{"FONT", 8, 8, glyphs};
    registerLocked(s, &desc);
}

void addLocked(TextState& s, const char* text, float x, float y) {
    ensureBuiltinLocked(s);
    if (!text) return;
    const int length = int(std::strlen(text)) + 1;
    // length counts the terminator. With 99990 bytes used, a string of 8 bytes still fits and one
    // of 9 is dropped whole; nothing is cut short.
    if (s.entryCount >= kDebugTextMaxEntries || s.bufferUsed + length >= kDebugTextBufferSize) return;
    DebugTextEntry& e = s.entries[s.entryCount++];
    e.x = x;
    e.y = y;
    e.textOffset = s.bufferUsed;
    std::memcpy(e.rgba, s.draw.rgba, 4);
    e.scaleX = s.draw.scaleX;
    e.scaleY = s.draw.scaleY;
    // A slot chosen by debugTextSetFont but not registered yet gives the entry a null font.
    e.font = s.draw.font < s.fontCount ? &s.fonts[s.draw.font] : nullptr;
    std::memcpy(s.buffer + s.bufferUsed, text, std::size_t(length));
    s.bufferUsed += length;
}

// One string with its own state, the caller's state kept.
void addWithState(const char* text, float x, float y, const DrawState& state) {
    TextState& s = st();
    std::lock_guard<std::mutex> hold(s.lock);
    // The state is swapped out and back under one hold of the lock, so no other thread's plain add
    // can pick up the borrowed colour or scale.
    const DrawState saved = s.draw;
    s.draw = state;
    addLocked(s, text, x, y);
    s.draw = saved;
}

// Takes the anchor off and places the rest in the area at the far edge. x = 8792 on a screen 1920
// wide gives 1920 - 640 + 600 = 1880; x = 100 stays 100.
float resolve(float v, int size, int area) {
    return v > kDebugTextAnchorLimit ? float(size - area) + (v - kDebugTextAnchor) : v;
}

}  // namespace

int debugFontRegister(const DebugFontDesc* desc) {
    TextState& s = st();
    std::lock_guard<std::mutex> hold(s.lock);
    ensureBuiltinLocked(s);
    return registerLocked(s, desc);
}

const DebugFont* debugFont(int index) {
    TextState& s = st();
    std::lock_guard<std::mutex> hold(s.lock);
    ensureBuiltinLocked(s);
    return index >= 0 && index < s.fontCount ? &s.fonts[index] : nullptr;
}

int debugFontCount() {
    TextState& s = st();
    std::lock_guard<std::mutex> hold(s.lock);
    ensureBuiltinLocked(s);
    return s.fontCount;
}

void debugFontsRefresh() {
    TextState& s = st();
    std::lock_guard<std::mutex> hold(s.lock);
    for (int i = 0; i < s.fontCount; ++i) {
        DebugFont& font = s.fonts[i];
        font.textureId = textureIdOf(font.texture);
        if (font.texture) {
            font.width = font.texture->width;
            font.height = font.texture->height;
        }
    }
}

void debugTextSetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    TextState& s = st();
    std::lock_guard<std::mutex> hold(s.lock);
    s.draw.rgba[0] = r;
    s.draw.rgba[1] = g;
    s.draw.rgba[2] = b;
    s.draw.rgba[3] = a;
}

void debugTextSetScale(float scaleX, float scaleY) {
    TextState& s = st();
    std::lock_guard<std::mutex> hold(s.lock);
    s.draw.scaleX = scaleX;
    s.draw.scaleY = scaleY;
}

void debugTextSetFont(int index) {
    TextState& s = st();
    std::lock_guard<std::mutex> hold(s.lock);
    if (index >= 0 && index < kDebugFontMax) s.draw.font = index;
}

void debugTextAdd(const char* text, float x, float y) {
    TextState& s = st();
    std::lock_guard<std::mutex> hold(s.lock);
    addLocked(s, text, x, y);
}

void debugTextPrintfAt(float x, float y, const char* format, ...) {
    char text[kPrintfAtMax + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    debugTextAdd(text, x, y);
}

void debugTextAddEx(const char* text, float x, float y, uint8_t r, uint8_t g, uint8_t b) {
    DrawState state;
    state.rgba[0] = r;
    state.rgba[1] = g;
    state.rgba[2] = b;
    addWithState(text, x, y, state);
}

void debugTextAddColored(const char* text, float x, float y, const uint8_t rgba[4], float scaleX, float scaleY) {
    DrawState state;
    std::memcpy(state.rgba, rgba, 4);
    state.scaleX = scaleX;
    state.scaleY = scaleY;
    addWithState(text, x, y, state);
}

// Only the offset is scaled, never the anchor: cell 8192 + 59 becomes 8192 + 472, which
// debugTextScreenY resolves to 8 pixels above the bottom.
float debugTextCellToPixels(int cell) {
    if (cell <= kDebugTextAnchorLimit) return float(cell * kDebugTextCell);
    return float((cell - kDebugTextAnchor) * kDebugTextCell + kDebugTextAnchor);
}

void xyprintf(int column, int row, const char* format, ...) {
    char text[kXyprintfMax + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    debugTextAddEx(text, debugTextCellToPixels(column), debugTextCellToPixels(row), 255, 255, 255);
}

void xyprintfcolor(int column, int row, uint8_t r, uint8_t g, uint8_t b, const char* format, ...) {
    char text[kXyprintfMax + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    debugTextAddEx(text, debugTextCellToPixels(column), debugTextCellToPixels(row), r, g, b);
}

int debugTextWidth(const char* text) {
    TextState& s = st();
    std::lock_guard<std::mutex> hold(s.lock);
    ensureBuiltinLocked(s);
    if (!text || s.draw.font >= s.fontCount) return 0;
    const DebugFont& font = s.fonts[s.draw.font];
    // Bytes from 128 up and characters without a glyph add nothing. The sum stays a float until
    // the end: three 8-pixel glyphs at scale 1.3 give 31, where truncating each one would give 30.
    float width = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const int glyph = *p < 128 ? font.glyphIndex[*p] : -1;
        if (glyph >= 0) width += s.draw.scaleX * float(font.glyphs[glyph].width);
    }
    return int(width);
}

float debugTextScreenX(float x, int screenWidth) {
    return resolve(x, screenWidth, 640);
}

float debugTextScreenY(float y, int screenHeight) {
    return resolve(y, screenHeight, 480);
}

void debugTextRender() {
    // This takes the lock itself, so it must run before the block below takes it.
    debugFontsRefresh();
    const bool suppressed = g_gameVars.disable2D == 1 && gfxTwoDSuppressed();
    TextState& s = st();
    std::vector<unsigned char> payload;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (!suppressed && s.entryCount > 0) {
            const int32_t count = s.entryCount;
            const std::size_t entries = std::size_t(count) * sizeof(DebugTextEntry);
            // The command is one block: the count, the entries, then the text bytes. Offsets count
            // from the start of the text, so they hold in the copy as well.
            payload.resize(sizeof count + entries + std::size_t(s.bufferUsed));
            std::memcpy(payload.data(), &count, sizeof count);
            std::memcpy(payload.data() + sizeof count, s.entries, entries);
            std::memcpy(payload.data() + sizeof count + entries, s.buffer, std::size_t(s.bufferUsed));
        }
        // Emptied even while suppressed, or the strings of hidden frames would pile up and appear
        // together later.
        s.entryCount = 0;
        s.bufferUsed = 0;
    }
    // Queued after the lock is released, so printing threads do not wait on the queue.
    if (!payload.empty()) rdrQueue(RDRCMD_DRAW_TEXT_LIST, payload.data(), payload.size());
}

int debugTextCount() {
    return st().entryCount;
}

const DebugTextEntry* debugTextEntries() {
    return st().entries;
}

const char* debugTextBuffer() {
    return st().buffer;
}

void debugTextClear() {
    TextState& s = st();
    std::lock_guard<std::mutex> hold(s.lock);
    s.entryCount = 0;
    s.bufferUsed = 0;
}

void debugLineAdd(const float start[3], const float end[3], uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4,
                  float width) {
    TextState& s = st();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.lineCount >= kDebugLineMax) return;
    DebugLine& line = s.lines[s.lineCount++];
    std::memcpy(line.start, start, sizeof line.start);
    std::memcpy(line.end, end, sizeof line.end);
    // The middle two bytes change places: 0x40, 0x40, 0xff, 0xff is stored as 0x40, 0xff, 0x40,
    // 0xff.
    line.color[0] = c1;
    line.color[1] = c3;
    line.color[2] = c2;
    line.color[3] = c4;
    line.width = width;
}

int debugLineCount() {
    return st().lineCount;
}

const DebugLine* debugLines() {
    return st().lines;
}

void debugLinesClear() {
    TextState& s = st();
    std::lock_guard<std::mutex> hold(s.lock);
    s.lineCount = 0;
}

void debugTextReset() {
    TextState& s = st();
    std::lock_guard<std::mutex> hold(s.lock);
    // Slots are handed out again from 0, and with builtinTried cleared the next use registers the
    // built-in font first.
    s.fontCount = 0;
    s.builtinTried = false;
    s.draw = DrawState{};
    s.entryCount = 0;
    s.bufferUsed = 0;
    s.lineCount = 0;
}
