/*
 * Measures strings by running the normal drawing loop with a callback that draws nothing and only
 * keeps the largest glyph height. Sizes of complete, uniformly scaled strings go into a table
 * whose keys point into a set of interned texts, so the two are emptied together. A new global
 * scale, or too many entries when the scale is set, empties them. Line heights come from the
 * FreeType faces of a chain and stay in a separate table that this flush leaves alone.
 */
#include "font/ttsize.h"

#include "font/ttutf.h"
#include "system/strprintf.h"
#include "ui/screenscale.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

// Hashed and compared as raw bytes, so it is zeroed before it is filled. The text counts by its
// interned address and the context by its own address; of the context's contents only the bold bit
// takes part.
struct DimKey {
    const char16_t* text;
    const TTDrawContext* context;
    int32_t screenScaled;
    uint32_t xScaleBits;
    int32_t bold;
    int32_t zero;
};
static_assert(sizeof(DimKey) == 32, "dimension keys are compared as raw bytes");

struct Dims {
    int width, height, advance;
};

template <class K>
struct RawHash {
    size_t operator()(const K& k) const noexcept { return ttRawHash(&k, sizeof k); }
};
template <class K>
struct RawEq {
    bool operator()(const K& a, const K& b) const noexcept { return std::memcmp(&a, &b, sizeof a) == 0; }
};

struct HeightKey {
    const TTFontChain* chain;
    int32_t pointSize;
    int32_t zero;
};

// Looked up by view, so that a text already interned costs no allocation.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view s) const noexcept { return std::hash<std::u16string_view>{}(s); }
};

struct SizeCaches {
    // node-based: interned pointers stay put
    std::unordered_set<std::u16string, StringHash, std::equal_to<>> strings;
    std::unordered_map<DimKey, Dims, RawHash<DimKey>, RawEq<DimKey>> dims;
    std::unordered_map<HeightKey, int, RawHash<HeightKey>, RawEq<HeightKey>> heights;
    float globalX = 1.0f, globalY = 1.0f;
};
SizeCaches& caches() {
    static SizeCaches c;
    return c;
}

int keepTallest(TTGlyphDrawRecord* r) {
    const float h = float(r->glyph->height) * r->yScale;
    if (h > r->maxHeight) r->maxHeight = h;
    return 1;
}

void measure(TTDrawContext* c, float xScale, float yScale, const char16_t* text, int length, int screenScale,
             Dims* out) {
    TTGlyphDrawRecord r;
    r.callback = keepTallest;
    ttFontDrawString(c, &r, 0, 0, xScale, yScale, text, length, screenScale);
    float last = r.nextX;
    // Uses the glyph left in the record after the loop. An outlined one widens the string by its
    // first effect byte, or by 3 when that is 0, while the advance stays as it was: nextX 50 with
    // a byte of 2 gives width 52 and advance 50.
    if (r.glyph && (r.glyph->key.flags & kTTOutline)) last += float(r.glyph->key.effects[0] ? r.glyph->key.effects[0] : 3);
    out->width = int(last);
    out->height = int(r.maxHeight);
    out->advance = int(r.nextX);
}

}  // namespace

void ttFontGetStringDimensions(TTDrawContext* c, float xScale, float yScale, const char16_t* text, int length,
                               int* width, int* height, int* advance, int screenScale) {
    if (!width && !height && !advance) return;
    if (length < 1 || !text || !c) {
        if (width) *width = 0;
        if (height) *height = 0;
        if (advance) *advance = 0;
        return;
    }
    SizeCaches& k = caches();
    // A text is cached only when length covers all of it, since the key holds no length. The
    // terminator scan comes last and so runs only for uniform scales with screenScale set; such
    // callers must pass terminated text.
    const bool cached = xScale == yScale && screenScale && !isScreenScaled() && ttUtf16Length(text) <= length;
    DimKey key;
    std::memset(&key, 0, sizeof key);
    Dims d{};
    if (cached) {
        auto it = k.strings.find(std::u16string_view(text));
        const bool fresh = it == k.strings.end();
        if (fresh) it = k.strings.emplace(text).first;
        key.text = it->c_str();
        key.context = c;
        std::memcpy(&key.xScaleBits, &xScale, 4);
        key.bold = int32_t(c->flags & kTTBold);
        // A text interned just now cannot have a size yet, because sizes and texts are flushed
        // together.
        if (!fresh) {
            if (auto hit = k.dims.find(key); hit != k.dims.end()) {
                if (width) *width = hit->second.width;
                if (height) *height = hit->second.height;
                if (advance) *advance = hit->second.advance;
                return;
            }
        }
    }
    measure(c, xScale, yScale, text, length, screenScale, &d);
    if (cached) k.dims[key] = d;
    if (width) *width = d.width;
    if (height) *height = d.height;
    if (advance) *advance = d.advance;
}

float ttFontGetStringBox(int length, const char16_t* text, TTDrawContext* c, float xScale, float yScale) {
    if (!text || length == 0) return 0.0f;
    int w = 0;
    ttFontGetStringDimensions(c, xScale, yScale, text, length, &w, nullptr, nullptr, 1);
    float sx = 1, sy = 1;
    if (isScreenScaled()) {
        calcScreenScale(&sx, &sy);
        if (sx != 0.0f) return float(w) / sx;
    }
    return float(w);
}

void ttFontGetUTF8StringDimensions(TTDrawContext* c, float xScale, float yScale, const char* text, int* width,
                                   int* advance) {
    std::u16string wide;
    ttUtf8ToUtf16(text, -1, &wide);
    ttFontGetStringDimensions(c, xScale, yScale, wide.c_str(), int(wide.size()), width, nullptr, advance, 1);
}

void ttFontFlushDimensions() {
    // Both must go: a size kept after its text was freed could match another string later interned
    // at the same address.
    caches().dims.clear();
    caches().strings.clear();
}

int ttFontDimensionCount() { return int(caches().dims.size()); }

void ttSetGlobalScale(float x, float y) {
    SizeCaches& k = caches();
    // Measuring itself never evicts, so the cache is trimmed here even when the scale is
    // unchanged: 1025 entries trigger a flush, 1024 do not.
    if (x != k.globalX || y != k.globalY) {
        k.globalX = x;
        k.globalY = y;
        ttFontFlushDimensions();
    } else if (int(k.dims.size()) > kTTDimensionCeiling) {
        ttFontFlushDimensions();
    }
}

float ttFontGetHeight(TTDrawContext* c, float xScale, float yScale) {
    if (!c || !c->chain) return 0.0f;
    // Normalising writes to the caller's context, so both sizes are saved here and put back before
    // returning.
    const uint16_t point = c->pointSize, render = c->renderSize;
    ttNormaliseSize(c, &xScale, &yScale);
    HeightKey key;
    std::memset(&key, 0, sizeof key);
    key.chain = c->chain;
    key.pointSize = c->pointSize;
    SizeCaches& k = caches();
    int height = 0;
    if (auto hit = k.heights.find(key); hit != k.heights.end()) {
        height = hit->second;
    } else {
        // Sizing a face races the text-on-texture thread's rendering: under the glyph lock.
        ttGlyphLock();
        float best = 0;
        for (TTFont* font : c->chain->fonts) {
            if (!font->face) continue;
            if (FT_Set_Pixel_Sizes(font->face, c->pointSize, c->pointSize) != 0)
                consolePrintf("Error setting glyph size\n");
            // FreeType gives this metric in 1/64 pixel: 1216 means 19. The tallest face of the
            // chain decides, and a fraction is dropped afterwards.
            best = std::max(best, float(font->face->size->metrics.height) / 64.0f);
        }
        ttGlyphUnlock();
        height = int(best);
        k.heights[key] = height;
    }
    c->pointSize = point;
    c->renderSize = render;
    float h = float(height);
    if (isScreenScaled()) {
        float sx = 1, sy = 1;
        calcScreenScale(&sx, &sy);
        if (sy != 0.0f) h *= sy;
    }
    return h;
}
