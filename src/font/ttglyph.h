// The glyph cache and string drawing: characters rendered by FreeType at the size they are drawn
// at, given synthetic bold, outline and drop shadow in software, kept as interface textures (or
// RGBA bitmaps for the text-on-texture compositor) and handed to a per-glyph callback.
#pragma once

#include "font/ttfont.h"

#include <cstdint>
#include <cstddef>
#include <deque>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct AtlasTex;
struct AtlasGlyphParams;
struct ClipEntry;
struct SpriteBatch;

// TTDrawContext flags.
inline constexpr uint32_t kTTItalic = 1;
inline constexpr uint32_t kTTBold = 2;
inline constexpr uint32_t kTTOutline = 4;
inline constexpr uint32_t kTTDropShadow = 8;
inline constexpr uint32_t kTTShadowBlur = 16;
inline constexpr uint32_t kTTKeepRgba = 32;

// Sizes glyphs are rasterised at; others are clamped.
inline constexpr int kTTMinPixelSize = 4;
inline constexpr int kTTMaxPixelSize = 256;

struct TTDrawContext {
    uint16_t renderSize = 0;
    uint16_t character = 0;  // the low 16 bits; the glyph key holds the whole code point
    uint16_t pointSize = 0;
    uint16_t spare = 0;
    uint32_t flags = 0;
    uint8_t outlineWidth = 0;
    uint8_t shadowX = 0;
    uint8_t shadowY = 0;
    uint8_t shadowBlur = 0;
    uint32_t extra = 0;
    TTFontChain* lookupChain = nullptr;
    TTFontChain* chain = nullptr;
    int32_t scaledAdvance = 0;
};

// Zero-filled before filling: padding would make equal keys differ.
struct TTGlyphKey {
    const TTFontChain* chain;
    uint32_t character;
    uint16_t renderSize;
    uint16_t pointSize;
    uint16_t spare;
    uint16_t zero;
    uint32_t flags;
    uint8_t effects[4];
    uint32_t extra;
};
static_assert(sizeof(TTGlyphKey) == 32, "glyph keys are compared as raw bytes");

struct TTGlyphBitmap {
    uint16_t width = 0, height = 0;
    int16_t top = 0, left = 0, advance = 0;
    std::vector<uint8_t> pixels;  // luminance, alpha
    std::vector<uint8_t> rgba;
};

struct ttChar {
    TTGlyphKey key;
    uint16_t width, height;
    int16_t top, left, advance;
    TTGlyphBitmap* bitmap;  // RGBA glyphs only
    AtlasTex* texture;      // null for an empty image
    TTFontManager* owner;
    const AtlasGlyphParams* atlasKey;  // outlives the glyph: the atlas keeps the pointer
    std::list<ttChar*>::iterator lru;
};

// FNV-1a over a key's raw bytes (the font caches' keys are zeroed, fixed-length records).
std::size_t ttRawHash(const void* key, std::size_t size);

struct TTGlyphKeyHash {
    std::size_t operator()(const TTGlyphKey& k) const noexcept;
};
struct TTGlyphKeyEq {
    bool operator()(const TTGlyphKey& a, const TTGlyphKey& b) const noexcept;
};

// The glyphs of one string in one style, looked up once: a string drawn again frame after frame
// costs one look-up instead of one a character. A run holds glyph pointers, so it stands only
// while no glyph of its manager has been freed since it was made.
struct TTGlyphRunKey {
    TTGlyphKey style;  // character 0
    std::u16string text;
};
struct TTGlyphRunView {
    const TTGlyphKey* style;
    std::u16string_view text;
};
struct TTGlyphRunHash {
    using is_transparent = void;
    std::size_t operator()(const TTGlyphRunKey& k) const noexcept { return (*this)(TTGlyphRunView{&k.style, k.text}); }
    std::size_t operator()(const TTGlyphRunView& k) const noexcept;
};
struct TTGlyphRunEq {
    using is_transparent = void;
    static bool same(const TTGlyphRunView& a, const TTGlyphRunView& b) noexcept;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const noexcept {
        return same(view(a), view(b));
    }
    static TTGlyphRunView view(const TTGlyphRunKey& k) noexcept { return {&k.style, k.text}; }
    static TTGlyphRunView view(const TTGlyphRunView& k) noexcept { return k; }
};
struct TTGlyphRun {
    uint64_t generation = 0;  // of the manager when made
    std::vector<ttChar*> glyphs;  // one a character, in order
};
inline constexpr std::size_t kTTMaxGlyphRuns = 4096;  // past it the runs are dropped and made again

struct TTFontManager {
    std::vector<TTFontChain*> chains;
    std::unordered_map<TTGlyphKey, ttChar*, TTGlyphKeyHash, TTGlyphKeyEq> glyphs;
    std::list<ttChar*> lru;      // most recent first
    int64_t pixels = 0;          // image pixels held
    int64_t pixelBudget = 0;     // least recently used glyphs go past it
    std::deque<AtlasGlyphParams>* atlasKeys = nullptr;
    uint64_t generation = 0;     // counts glyphs freed
    std::unordered_map<TTGlyphRunKey, TTGlyphRun, TTGlyphRunHash, TTGlyphRunEq> runs;
};

inline constexpr int64_t kTTDefaultPixelBudget = 8 * 1024 * 1024;

struct TTGlyphDrawRecord;
using TTGlyphCallback = int (*)(TTGlyphDrawRecord* record);

struct TTGlyphDrawRecord {
    TTGlyphCallback callback = nullptr;
    ttChar* glyph = nullptr;
    uint32_t character = 0;
    int index = 0;  // of the character's first UTF-16 unit in the text
    float y = 0, x = 0;
    float xScale = 0, yScale = 0;
    float nextX = 0;
    // Caller fields.
    float z = 0;
    uint32_t rgba[4] = {};
    ClipEntry* clip = nullptr;
    SpriteBatch* batch = nullptr;  // the string's queued sprites
    float maxHeight = 0;
    void* user = nullptr;
};

TTFontManager* ttCacheCreate();
void ttCacheDestroy(TTFontManager* manager);
void ttCacheSetPixelBudget(TTFontManager* manager, int64_t pixels);
void ttCacheRegisterChain(TTFontManager* manager, TTFontChain* chain);
void ttCacheFlush(TTFontManager* manager);  // every glyph freed
// Removes the chain from its manager and frees its glyphs.
void ttFontRelease(TTFontChain* chain);
// The glyph lock shared by every manager and the text-on-texture thread.
void ttGlyphLock();
void ttGlyphUnlock();

ttChar* ttFMGetCachedTexture(TTFontChain* chain, TTDrawContext* context, uint32_t character);

// Glyph image operations on luminance/alpha images.
enum class TTImageOp { Copy, Over, Spread, Blur };
void ttImageComposite(const TTGlyphBitmap& source, TTGlyphBitmap* dest, int dx, int dy, TTImageOp op);
void ttImageDarken(TTGlyphBitmap* image);
void ttGlyphSyntheticBold(TTGlyphBitmap* glyph, int pointSize);
void ttGlyphOutline(TTGlyphBitmap* glyph, int width);
void ttGlyphDropShadow(TTGlyphBitmap* glyph, int dx, int dy, int blur);

// Normalises the context's sizes against the scales (the caller restores them).
void ttNormaliseSize(TTDrawContext* context, float* xScale, float* yScale);

void ttFontDrawString(TTDrawContext* context, TTGlyphDrawRecord* record, float x, float y, float xScale,
                      float yScale, const char16_t* text, int length, int screenScale);
void ttFontDrawStringQueued(int length, const uint32_t rgba[4], TTDrawContext* context, float x, float y, float z,
                            float xScale, float yScale, const char16_t* text);
void ttFontDrawStringImmediate(const uint32_t rgba[4], TTDrawContext* context, float x, float y, float z,
                               float xScale, float yScale, const char16_t* text, int length);
void ttFontDrawStringAligned(int flags, TTDrawContext* context, float x, float y, float z, float xScale,
                             float yScale, const char16_t* text, int length, const uint32_t rgba[4]);
void ttFontDrawStringScaled(TTDrawContext* context, float x, float y, float z, float xScale, float yScale,
                            int flags, const char16_t* text, int length, const uint32_t rgba[4]);
// The text-on-texture compositor's glyph function: (target, glyph top y, left x, height, width,
// the glyph's RGBA bitmap, the colours).
using TTCompositeGlyphFn = void (*)(void* target, float top, float left, float height, float width,
                                    const TTGlyphBitmap* rgba, const uint32_t colours[4]);
void ttFontSetCompositor(TTCompositeGlyphFn glyph);
// Hands every glyph with an RGBA bitmap (contexts with kTTKeepRgba) to the compositor.
void ttFontDrawStringComposite(const uint32_t rgba[4], TTDrawContext* context, float x, float y, float xScale,
                               float yScale, const char16_t* text, int length, void* target);
// The font test screen's scale override: the drawing scales become factor x the normalised ones
// (0: off).
void ttSetScaleOverride(float factor);
void ttFontDrawUTF8String(const char* text, TTDrawContext* context, float x, float y, float z, float xScale,
                          float yScale, int flags, int length, const uint32_t rgba[4]);
