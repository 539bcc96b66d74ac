/*
 * Turns characters into cached glyph pictures and places them along a line of text. A look-up
 * finds a glyph by its style key or, on a miss, picks a font, rasterises with FreeType, applies
 * the style effects and usually uploads to the atlas; a use-ordered list then trims the cache to a
 * pixel budget. String drawing settles the raster size, walks the UTF-16 text and hands the placed
 * glyphs to a callback that queues, draws or composites them. Strings looked up whole are kept as
 * runs of glyph pointers, which a generation count makes stale once a glyph is freed. The draw
 * context is altered on the way, and its two sizes are put back at the end.
 */
#include "font/ttglyph.h"

#include "font/ttsize.h"
#include "font/ttutf.h"
#include "graphics/atlas.h"
#include "graphics/macroman.h"
#include "system/strprintf.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "widgets/uiclipper.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// One lock for every manager: the text-on-texture thread rasterises too.
std::recursive_mutex& glyphLock() {
    // Recursive, so a thread that holds it through ttGlyphLock can still make look-ups, which lock
    // it again.
    static std::recursive_mutex lock;
    return lock;
}

// Clamped as an int before narrowing, so a negative or huge size cannot wrap round into the valid
// range.
uint16_t clampPixelSize(int size) { return uint16_t(std::clamp(size, kTTMinPixelSize, kTTMaxPixelSize)); }

TTGlyphKey makeKey(const TTFontChain* chain, const TTDrawContext* c, uint32_t character) {
    TTGlyphKey k;
    // Keys are hashed and compared as raw bytes, so padding has to be zero too: without this, two
    // equal keys could differ.
    std::memset(&k, 0, sizeof k);
    k.chain = chain;
    k.character = character;
    k.renderSize = c->renderSize;
    k.pointSize = c->pointSize;
    k.spare = c->spare;
    k.flags = c->flags;
    k.effects[0] = c->outlineWidth;
    k.effects[1] = c->shadowX;
    k.effects[2] = c->shadowY;
    k.effects[3] = c->shadowBlur;
    k.extra = c->extra;
    return k;
}

// Takes the glyph out of the pixel count and the use list but not out of the glyphs map, whose
// entry the caller must remove. The lock must be held.
void freeGlyph(TTFontManager* m, ttChar* g) {
    ++m->generation;  // glyph runs holding it fall stale
    m->pixels -= int64_t(g->width) * g->height;
    m->lru.erase(g->lru);
    delete g->bitmap;
    delete g;
}

void evictOverBudget(TTFontManager* m) {
    // A budget of 0 or less means no limit. The last glyph left is kept even when it alone is over
    // budget, so the one just added survives. With a budget of 1000, an old glyph of 600 and a new
    // one of 500, the old one goes and 500 remain.
    while (m->pixelBudget > 0 && m->pixels > m->pixelBudget && m->lru.size() > 1) {
        ttChar* old = m->lru.back();
        // The map entry goes first, because the key is read from the glyph that freeGlyph deletes.
        m->glyphs.erase(old->key);
        freeGlyph(m, old);
    }
}

bool hasVariantFile(uint32_t state, const TTFont* v) { return state == kTTVariantLoaded && v && v->face; }

// The face of the asked style and whether it has a file of its own.
TTFont* styleFont(TTFont* font, uint32_t flags, bool* ownBold, bool* ownItalic) {
    const bool bold = flags & kTTBold, italic = flags & kTTItalic;
    *ownBold = *ownItalic = false;
    // Bold italic takes its own file or none: a bold or italic file alone is not used for it, and
    // the caller then makes both effects from the regular face.
    if (bold && italic && hasVariantFile(font->boldItalicState, font->boldItalic)) {
        *ownBold = *ownItalic = true;
        return font->boldItalic;
    }
    if (bold && !italic && hasVariantFile(font->boldState, font->bold)) {
        *ownBold = true;
        return font->bold;
    }
    if (italic && !bold && hasVariantFile(font->italicState, font->italic)) {
        *ownItalic = true;
        return font->italic;
    }
    return font;
}

bool renderGlyph(TTFont* font, TTFont* face, const TTDrawContext* c, uint32_t character, bool slant,
                 TTGlyphBitmap* out) {
    uint32_t code = character;
    // Such a face is indexed by Mac Roman code, not Unicode; a code of 0 counts as no glyph.
    if (ttFontUsesAppleRoman(face)) code = macRomanFromUnicode(character);
    const FT_UInt index = code ? FT_Get_Char_Index(face->face, code) : 0;
    // Index 0 is the font's missing-glyph box; failing here keeps it from being drawn.
    if (!index) return false;
    const uint16_t renderSize = clampPixelSize(c->renderSize);
    if (FT_Set_Pixel_Sizes(face->face, renderSize, renderSize) != 0) consolePrintf("Error setting glyph size\n");
    // The outline is loaded at the render size and scaled to the point size by the matrix. Render
    // size 32 and point size 16 give 0.5, which is 32768 in 16.16 fixed point.
    const double s = double(clampPixelSize(c->pointSize)) / double(renderSize);
    FT_Matrix m;
    m.xx = m.yy = FT_Fixed(s * 65536.0);
    m.yx = 0;
    // Shears x by 0.15 of the height, so at scale 1 a point 20 pixels above the baseline moves 3
    // to the right.
    m.xy = slant ? FT_Fixed(s * 65536.0 * 0.15) : 0;
    FT_Vector delta{0, 0};
    // The transform stays on the face and is applied by FT_Load_Glyph, so it is set before each
    // load, which also clears the slant of an earlier glyph.
    FT_Set_Transform(face->face, &m, &delta);
    if (FT_Load_Glyph(face->face, index, ttFontLoadFlags(font)) != 0) return false;
    FT_GlyphSlot slot = face->face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = slot->bitmap;
    out->width = uint16_t(bm.width);
    out->height = uint16_t(bm.rows);
    out->top = int16_t(slot->bitmap_top);
    out->left = int16_t(slot->bitmap_left);
    // FreeType gives advances in 64ths of a pixel; the fraction is dropped, so 650 becomes 10.
    out->advance = int16_t(slot->advance.x / 64);
    out->pixels.assign(size_t(out->width) * out->height * 2, 0);
    for (unsigned y = 0; y < bm.rows; ++y) {
        // Rows are stepped by pitch, not width, since they may be padded or packed eight pixels to
        // a byte.
        const unsigned char* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
        for (unsigned x = 0; x < bm.width; ++x) {
            // In a one-bit bitmap the high bit is the leftmost pixel: x = 10 tests 0x20 in byte 1.
            // Other pixel modes stay transparent.
            uint8_t a = 0;
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) a = row[x];
            else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) a = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            uint8_t* p = &out->pixels[(size_t(y) * out->width + x) * 2];
            // Luminance is white and the coverage goes into alpha; outline and shadow are told
            // from the letter by their black luminance.
            p[0] = 255;
            p[1] = a;
        }
    }
    return true;
}

// Metrics are copied from like, so a caller corrects just those its effect changes.
TTGlyphBitmap blankImage(int width, int height, const TTGlyphBitmap& like) {
    TTGlyphBitmap b;
    b.width = uint16_t(width);
    b.height = uint16_t(height);
    b.top = like.top;
    b.left = like.left;
    b.advance = like.advance;
    b.pixels.assign(size_t(width) * size_t(height) * 2, 0);
    return b;
}

// Passes alternate between the image and a copy of it; the one written last is the result.
void alternatePasses(TTGlyphBitmap* image, int passes, TTImageOp op) {
    // Starting from a full copy matters: a pass adds to what its target already holds and does not
    // clear it.
    TTGlyphBitmap other = *image;
    TTGlyphBitmap* read = image;
    TTGlyphBitmap* write = &other;
    for (int i = 0; i < passes; ++i) {
        ttImageComposite(*read, write, 0, 0, op);
        std::swap(read, write);
    }
    // After the last swap, read is the image written last. Three passes end in the copy, which is
    // brought back; an even count, or none, ends in the image itself.
    if (read != image) image->pixels = read->pixels;
}

}  // namespace

// Eight bytes a step: every drawn character hashes its glyph key, so a byte-serial hash was the
// largest single cost of drawing text.
std::size_t ttRawHash(const void* key, std::size_t size) {
    // A 20-byte key takes two eight-byte steps and four single ones. Mixing the size into the seed
    // separates inputs that differ just in trailing zero bytes.
    const auto* b = static_cast<const unsigned char*>(key);
    uint64_t h = 1469598103934665603ull ^ (uint64_t(size) * 0x9e3779b97f4a7c15ull);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word = 0;
        // Copied rather than read through a cast pointer, so the key needs no alignment.
        std::memcpy(&word, b + i, 8);
        h = (h ^ word) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 29;
    }
    for (; i < size; ++i) h = (h ^ b[i]) * 1099511628211ull;
    // Folds the high half into the low bits, which a narrower size_t would otherwise lose.
    h ^= h >> 32;
    return std::size_t(h);
}

size_t TTGlyphKeyHash::operator()(const TTGlyphKey& k) const noexcept { return ttRawHash(&k, sizeof k); }

bool TTGlyphKeyEq::operator()(const TTGlyphKey& a, const TTGlyphKey& b) const noexcept {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Must agree with TTGlyphRunEq: both go by the bytes of the style, not its address, since a
// look-up passes a style on its own stack.
std::size_t TTGlyphRunHash::operator()(const TTGlyphRunView& k) const noexcept {
    const std::size_t style = ttRawHash(k.style, sizeof *k.style);
    const std::size_t text = ttRawHash(k.text.data(), k.text.size() * sizeof(char16_t));
    return style ^ (text + 0x9e3779b97f4a7c15ull + (style << 6) + (style >> 2));
}

bool TTGlyphRunEq::same(const TTGlyphRunView& a, const TTGlyphRunView& b) noexcept {
    return a.text == b.text && std::memcmp(a.style, b.style, sizeof *a.style) == 0;
}

// Lets a caller hold the cache still over several calls, so another thread cannot evict glyphs in
// between. Pair it with ttGlyphUnlock on the same thread.
void ttGlyphLock() { glyphLock().lock(); }
void ttGlyphUnlock() { glyphLock().unlock(); }

TTFontManager* ttCacheCreate() {
    auto* m = new TTFontManager;
    m->glyphs.reserve(128);
    m->pixelBudget = kTTDefaultPixelBudget;
    // A deque, because glyphs and the atlas keep pointers to its elements and growing at the end
    // does not move them. It is allocated apart from the manager so that it can outlive it.
    m->atlasKeys = new std::deque<AtlasGlyphParams>;
    return m;
}

void ttCacheFlush(TTFontManager* m) {
    std::lock_guard<std::recursive_mutex> hold(glyphLock());
    // The map keeps its own copy of the key, so the entries can outlast their glyphs until the
    // clear below.
    for (auto& [key, g] : m->glyphs) freeGlyph(m, g);
    m->glyphs.clear();
    m->runs.clear();
    m->glyphs.reserve(128);
}

void ttCacheDestroy(TTFontManager* m) {
    if (!m) return;
    ttCacheFlush(m);
    // Chains outlive the manager; with a null one, later look-ups and draws through them return at
    // once.
    for (TTFontChain* c : m->chains) c->manager = nullptr;
    // The atlas may still read glyph parameters of textures it holds.
    static auto* retired = new std::vector<std::deque<AtlasGlyphParams>*>;
    // An empty list was never handed to the atlas. One with entries is parked in a vector that is
    // never destroyed.
    if (m->atlasKeys->empty()) delete m->atlasKeys;
    else retired->push_back(m->atlasKeys);
    delete m;
}

void ttCacheSetPixelBudget(TTFontManager* m, int64_t pixels) {
    std::lock_guard<std::recursive_mutex> hold(glyphLock());
    m->pixelBudget = pixels;
    // Applied at once, so a lower budget frees the least recently used glyphs before this returns.
    evictOverBudget(m);
}

void ttCacheRegisterChain(TTFontManager* m, TTFontChain* chain) {
    // A chain belongs to one manager at a time; registering it again does nothing until
    // ttFontRelease has detached it.
    if (!m || !chain || chain->manager) return;
    m->chains.push_back(chain);
    chain->manager = m;
}

void ttFontRelease(TTFontChain* chain) {
    if (!chain || !chain->manager) return;
    std::lock_guard<std::recursive_mutex> hold(glyphLock());
    TTFontManager* m = chain->manager;
    auto it = std::find(m->chains.begin(), m->chains.end(), chain);
    if (it != m->chains.end()) {
        *it = m->chains.back();
        m->chains.pop_back();
    }
    // Keys hold the chain's address. Glyphs left behind could be matched by a new chain allocated
    // at the same address.
    for (auto g = m->glyphs.begin(); g != m->glyphs.end();) {
        if (g->first.chain == chain) {
            freeGlyph(m, g->second);
            g = m->glyphs.erase(g);
        } else {
            ++g;
        }
    }
    m->runs.clear();
    chain->manager = nullptr;
}

// ---- Image operations

void ttImageComposite(const TTGlyphBitmap& src, TTGlyphBitmap* dst, int dx, int dy, TTImageOp op) {
    // Pixels that land outside the target are dropped, so callers make the target big enough
    // beforehand.
    auto inDst = [&](int x, int y) { return x >= 0 && y >= 0 && x < dst->width && y < dst->height; };
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < src.width; ++x) {
            const uint8_t* s = &src.pixels[(size_t(y) * src.width + x) * 2];
            const int tx = x + dx, ty = y + dy;
            if (op == TTImageOp::Spread || op == TTImageOp::Blur) {
                // Spread and Blur add each covered pixel to its 3 by 3 neighbourhood, so one pass
                // reaches one pixel further out.
                if (s[1] == 0) continue;
                for (int oy = -1; oy <= 1; ++oy)
                    for (int ox = -1; ox <= 1; ++ox) {
                        if (!inDst(tx + ox, ty + oy)) continue;
                        uint8_t* d = &dst->pixels[(size_t(ty + oy) * dst->width + size_t(tx + ox)) * 2];
                        d[0] = uint8_t(std::min(255, d[0] + s[0]));
                        if (op == TTImageOp::Spread) {
                            d[1] = uint8_t(std::min(255, d[1] + s[1]));
                        } else {
                            const float w = (ox == 0 && oy == 0) ? 1.0f : 0.5f;
                            // The sum is weighted, dimmed to 0.8 and capped. Alpha 204 over an
                            // empty pixel gives 163 at the centre and 81 beside it; over another
                            // 204 the centre reaches 326 and is held at 255.
                            d[1] = uint8_t(std::min(255, int(w * float(s[1] + d[1]) * 0.8f)));
                        }
                    }
                continue;
            }
            if (!inDst(tx, ty)) continue;
            uint8_t* d = &dst->pixels[(size_t(ty) * dst->width + size_t(tx)) * 2];
            if (op == TTImageOp::Copy) {
                d[0] = s[0];
                d[1] = s[1];
            } else if (s[1] == 255 || d[1] == 0) {
                // An opaque source, or an empty target, means a plain copy. Blending into an empty
                // pixel would mix in its black luminance and grey the letter's soft edges.
                if (s[1] != 0 || d[1] == 0) {
                    d[0] = s[0];
                    d[1] = s[1];
                }
            } else if (s[1] != 0) {
                // A soft edge mixes luminance but keeps the larger alpha, so it cannot thin what
                // lies beneath. White at alpha 51 over black at 204 gives luminance 51 and alpha
                // 204.
                const float a = float(s[1]) / 255.0f;
                d[0] = uint8_t((1.0f - a) * float(d[0]) + a * float(s[0]));
                d[1] = std::max(d[1], s[1]);
            }
        }
    }
}

void ttImageDarken(TTGlyphBitmap* image) {
    for (size_t i = 0; i + 1 < image->pixels.size(); i += 2) {
        image->pixels[i] = 0;
        // Dividing first loses the remainder: 255 becomes 204, and alpha below 5 becomes 0.
        image->pixels[i + 1] = uint8_t((image->pixels[i + 1] / 5) * 4);
    }
}

void ttGlyphSyntheticBold(TTGlyphBitmap* glyph, int pointSize) {
    // A fifth of the point size, at most 2 pixels: size 4 gives 0 and no change, 9 gives 1, 12
    // gives 2.
    const int n = int(std::min(0.2f * float(pointSize), 2.0f));
    if (n <= 0) return;
    TTGlyphBitmap out = blankImage(glyph->width + n, glyph->height, *glyph);
    // Stamps n + 1 copies, each a pixel further right. The image and the advance grow by n, so the
    // last copy fits and the next letter keeps its distance.
    for (int i = 0; i <= n; ++i) ttImageComposite(*glyph, &out, i, 0, TTImageOp::Over);
    out.advance = int16_t(glyph->advance + n);
    *glyph = std::move(out);
}

void ttGlyphOutline(TTGlyphBitmap* glyph, int width) {
    // A width of 0 stands for 3. The margin of n on each side is what n Spread passes can fill: at
    // width 2, a 10 by 12 glyph becomes 14 by 16.
    const int n = width ? width : 3;
    TTGlyphBitmap out = blankImage(glyph->width + 2 * n, glyph->height + 2 * n, *glyph);
    TTGlyphBitmap dark = *glyph;
    ttImageDarken(&dark);
    ttImageComposite(dark, &out, n, n, TTImageOp::Copy);
    alternatePasses(&out, n, TTImageOp::Spread);
    // Drawn after the spreading, so the letter stays sharp on top of its dark border.
    ttImageComposite(*glyph, &out, n, n, TTImageOp::Over);
    out.top = int16_t(glyph->top + 2 * n);
    out.advance = int16_t(glyph->advance + n);
    *glyph = std::move(out);
}

void ttGlyphDropShadow(TTGlyphBitmap* glyph, int dx, int dy, int blur) {
    // Leaves room for the offset and for blur on both sides: a 10 by 12 glyph with offset 2, 2 and
    // blur 1 becomes 14 by 16. The advance is unchanged, so a shadow takes no space in the line.
    TTGlyphBitmap out = blankImage(glyph->width + dx + 2 * blur, glyph->height + dy + 2 * blur, *glyph);
    TTGlyphBitmap dark = *glyph;
    ttImageDarken(&dark);
    ttImageComposite(dark, &out, blur + dx, blur + dy, TTImageOp::Copy);
    alternatePasses(&out, blur, TTImageOp::Blur);
    ttImageComposite(*glyph, &out, blur, blur, TTImageOp::Over);
    *glyph = std::move(out);
}

// ---- Lookup

namespace {
// Writes the limit of 4 into the context itself, before a key is made from it. Offsets of 5 and 4
// thus share one cached glyph, and takeRun builds the same key that keepRun stored.
void clampShadow(TTDrawContext* c) {
    if (c->flags & kTTDropShadow) {
        c->shadowX = std::min<uint8_t>(c->shadowX, 4);
        c->shadowY = std::min<uint8_t>(c->shadowY, 4);
    }
}
}  // namespace

// Returns null when the chain has no manager, no font has the character or rasterising fails; a
// failure is not cached, so the next call tries again. The manager owns the glyph, which may be
// evicted by a later look-up.
ttChar* ttFMGetCachedTexture(TTFontChain* chain, TTDrawContext* c, uint32_t character) {
    if (!chain || !chain->manager) return nullptr;
    std::lock_guard<std::recursive_mutex> hold(glyphLock());
    TTFontManager* m = chain->manager;
    c->lookupChain = chain;
    // The context keeps 16 bits, while the key below takes the whole character, so characters
    // above 0xFFFF stay distinct.
    c->character = uint16_t(character);
    clampShadow(c);
    const TTGlyphKey key = makeKey(chain, c, character);
    if (auto hit = m->glyphs.find(key); hit != m->glyphs.end()) {
        ttChar* g = hit->second;
        // Splicing moves the node without invalidating the iterator stored in the glyph.
        m->lru.splice(m->lru.begin(), m->lru, g->lru);
        c->lookupChain = nullptr;
        return g;
    }
    TTFont* font = ttFontChainFindFont(chain, character);
    if (!font) {
        c->lookupChain = nullptr;
        return nullptr;
    }
    const bool bold = c->flags & kTTBold, italic = c->flags & kTTItalic;
    // Variant files are loaded when a style is first needed, before styleFont checks for them.
    if (bold && italic) ttFontLoadVariant(font, "bi", &font->boldItalicState, &font->boldItalic);
    else if (bold) ttFontLoadVariant(font, "bd", &font->boldState, &font->bold);
    else if (italic) ttFontLoadVariant(font, "i", &font->italicState, &font->italic);
    bool ownBold = false, ownItalic = false;
    TTFont* face = styleFont(font, c->flags, &ownBold, &ownItalic);
    TTGlyphBitmap bm;
    if (!renderGlyph(font, face, c, character, italic && !ownItalic, &bm)) {
        c->lookupChain = nullptr;
        return nullptr;
    }
    // The order counts: the outline surrounds the thickened letter, and the shadow is cast by
    // letter and outline together.
    if (bold && !ownBold) ttGlyphSyntheticBold(&bm, c->pointSize);
    if (c->flags & kTTOutline) ttGlyphOutline(&bm, c->outlineWidth);
    if (c->flags & kTTDropShadow) {
        ttGlyphDropShadow(&bm, c->shadowX, c->shadowY, (c->flags & kTTShadowBlur) ? c->shadowBlur : 0);
    }
    auto* g = new ttChar{};
    g->key = key;
    g->width = bm.width;
    g->height = bm.height;
    g->top = bm.top;
    g->left = bm.left;
    g->advance = bm.advance;
    g->owner = m;
    if (c->flags & kTTKeepRgba) {
        // Two bytes a pixel become four, luminance repeated in red, green and blue. Such a glyph
        // has a bitmap for compositing and no texture, so the sprite callbacks skip it.
        bm.rgba.resize(bm.pixels.size() * 2);
        for (size_t i = 0; i * 2 < bm.pixels.size(); ++i) {
            bm.rgba[i * 4 + 0] = bm.rgba[i * 4 + 1] = bm.rgba[i * 4 + 2] = bm.pixels[i * 2];
            bm.rgba[i * 4 + 3] = bm.pixels[i * 2 + 1];
        }
        bm.pixels.clear();
        bm.pixels.shrink_to_fit();
        g->bitmap = new TTGlyphBitmap(std::move(bm));
    } else if (bm.width && bm.height) {
        // Skipped for a glyph without pixels, which still enters the cache with its advance and no
        // texture.
        AtlasGlyphParams& p = m->atlasKeys->emplace_back();
        p.renderSize = c->renderSize;
        p.styleFlags = c->flags;
        std::memcpy(p.styleBytes, key.effects, 4);
        p.param1 = c->extra;
        p.param2 = uint32_t(reinterpret_cast<uintptr_t>(chain)) | 1u;
        g->atlasKey = &p;
        g->texture = atlasGenTexture(bm.pixels.data(), bm.width, bm.height, kAtlasGenLumAlpha, "ttChar", &p);
    }
    // Put at the front before the budget check, which evicts from the back and so spares the glyph
    // about to be returned.
    m->lru.push_front(g);
    g->lru = m->lru.begin();
    m->pixels += int64_t(g->width) * g->height;
    m->glyphs.emplace(g->key, g);
    evictOverBudget(m);
    c->lookupChain = nullptr;
    return g;
}

// ---- Drawing

void ttNormaliseSize(TTDrawContext* c, float* xScale, float* yScale) {
    // The size really wanted, taken before the context changes. The caller has to save and restore
    // pointSize and renderSize.
    const float X = float(c->pointSize) * *xScale, Y = float(c->pointSize) * *yScale;
    // renderSize 0 would divide the transform: the point size is the render size then.
    if (c->renderSize == 0) c->renderSize = c->pointSize;
    if (!c->scaledAdvance) {
        // The scale goes into the raster size: size 12 at scales 2 and 1.5 uses the smaller, gives
        // 18, and the glyphs are then drawn at scale 1.
        const int n = clampPixelSize(int(std::ceil(float(c->pointSize) * std::min(*xScale, *yScale))));
        c->renderSize = c->pointSize = uint16_t(n);
        *xScale = *yScale = 1.0f;
    } else {
        // Rounds up to a whole size and leaves the rest in the scales: size 12 at 1.3 wants 15.6,
        // so it rasterises at 16 and draws at 0.975.
        const int n = clampPixelSize(int(std::ceil(float(c->pointSize) * *yScale)));
        c->pointSize = uint16_t(n);
        c->renderSize = clampPixelSize(c->renderSize);
        *xScale = X / float(n);
        *yScale = Y / float(n);
    }
}

namespace {
float s_scaleOverride = 0;
TTCompositeGlyphFn s_compositor = nullptr;

constexpr int kRunOnStack = 64;

// The glyphs a run made before holds for this string, copied out (the run may be dropped by
// another draw once the lock is let go), each marked used as a look-up would; false when there
// is no run or it is stale.
bool takeRun(TTDrawContext* c, const char16_t* text, int n, ttChar** out, std::vector<ttChar*>* spill,
             ttChar*** glyphs, uint64_t* generation) {
    std::lock_guard<std::recursive_mutex> hold(glyphLock());
    TTFontManager* m = c->chain->manager;
    *generation = m->generation;
    // The generation is handed out even when there is no run: keepRun compares it to learn whether
    // a glyph was freed during the look-ups.
    if (m->runs.empty()) return false;
    clampShadow(c);
    // Character 0 makes this a key for the style alone, shared by the whole string.
    const TTGlyphKey style = makeKey(c->chain, c, 0);
    const auto it = m->runs.find(TTGlyphRunView{&style, std::u16string_view(text, size_t(n))});
    if (it == m->runs.end() || it->second.generation != m->generation) return false;
    const std::vector<ttChar*>& run = it->second.glyphs;
    if (int(run.size()) > kRunOnStack) {
        spill->assign(run.begin(), run.end());
        *glyphs = spill->data();
    } else {
        std::copy(run.begin(), run.end(), out);
        *glyphs = out;
    }
    for (ttChar* g : run) m->lru.splice(m->lru.begin(), m->lru, g->lru);
    c->lookupChain = nullptr;
    // Leaves the context as the last look-up would have. A kept run is never empty, since runs
    // need n above 0 and a glyph for each character.
    c->character = uint16_t(run.back()->key.character);
    return true;
}

void keepRun(TTDrawContext* c, const char16_t* text, int n, std::vector<ttChar*>&& glyphs, uint64_t generation) {
    std::lock_guard<std::recursive_mutex> hold(glyphLock());
    TTFontManager* m = c->chain->manager;
    // A glyph freed while the string was looked up may be one of these.
    if (m->generation != generation) return;
    // A full table is emptied whole; runs are cheap to rebuild because their glyphs stay cached.
    if (m->runs.size() >= kTTMaxGlyphRuns) m->runs.clear();
    TTGlyphRunKey key{makeKey(c->chain, c, 0), std::u16string(text, size_t(n))};
    // Also finds a stale run of the same string, which is then overwritten.
    TTGlyphRun& run = m->runs[std::move(key)];
    run.generation = generation;
    run.glyphs = std::move(glyphs);
}

}  // namespace

// Zero, a negative factor or NaN switches the override off.
void ttSetScaleOverride(float factor) { s_scaleOverride = factor > 0.0f ? factor : 0.0f; }

void ttFontDrawString(TTDrawContext* c, TTGlyphDrawRecord* r, float x, float y, float xScale, float yScale,
                      const char16_t* text, int length, int screenScale) {
    if (!c || !c->chain || !c->chain->manager || !text) return;
    const float callerX = xScale;
    // A negative or NaN scale becomes 0 here and then draws nothing.
    xScale = std::max(0.0f, xScale);
    yScale = std::max(0.0f, yScale);
    if (!(xScale > 0.0f) || !(yScale > 0.0f)) return;
    float sx = 1.0f, sy = 1.0f;
    if (screenScale && isScreenScaled()) {
        calcScreenScale(&sx, &sy);
        if (sx > 0.0f) xScale *= sx;
        if (sy > 0.0f) yScale *= sy;
    }
    const uint16_t entryPoint = c->pointSize, entryRender = c->renderSize;
    ttNormaliseSize(c, &xScale, &yScale);
    // Relative to the caller's point size, unlike xScale, which by now refers to the normalised
    // one.
    const float advanceScale = (screenScale && isScreenScaled() && sx > 0.0f) ? callerX * sx : callerX;
    // Resizes the pictures. The pen step follows it just for unscaled advances, as advanceScale is
    // already fixed.
    if (s_scaleOverride > 0.0f) {
        xScale *= s_scaleOverride;
        yScale *= s_scaleOverride;
    }
    int n = 0;
    while (n < length && text[n]) ++n;
    // Scaled advances look up a second, nominal glyph a character: those strings take no runs.
    const bool runs = !c->scaledAdvance && n > 0;
    ttChar* onStack[kRunOnStack];
    std::vector<ttChar*> spill;
    ttChar** fromRun = nullptr;
    uint64_t generation = 0;
    if (runs) takeRun(c, text, n, onStack, &spill, &fromRun, &generation);
    std::vector<ttChar*> made;
    bool whole = runs && !fromRun;  // every glyph found, so the run can be kept
    int k = 0;
    for (int i = 0; i < n;) {
        const int at = i;
        const uint32_t ch = ttUtf16Next(text, n, &i);
        // A kept run holds one glyph per character with no gaps, so k stays in step with the
        // decoding, surrogate pairs included.
        ttChar* g = fromRun ? fromRun[k++] : ttFMGetCachedTexture(c->chain, c, ch);
        if (whole) {
            if (g) made.push_back(g);
            else whole = false;
        }
        // A character without a glyph takes no width and is not reported to the callback.
        if (!g) continue;
        r->glyph = g;
        r->character = ch;
        r->index = at;
        // Here y grows downwards from the top and marks the baseline: y 100, top 12 and scale 1
        // put the picture's upper edge at 87.
        r->y = y - float(g->top) * yScale - 1.0f;
        r->x = x + float(g->left) * xScale;
        r->xScale = xScale;
        r->yScale = yScale;
        if (!c->scaledAdvance) {
            x += xScale * float(g->advance);
        } else {
            // The step comes from the glyph at the caller's own size, so spacing follows the scale
            // smoothly while raster sizes jump. Size 12 at 1.3 with a nominal advance of 7 moves
            // 9.1.
            const uint16_t norm = c->pointSize;
            c->pointSize = entryPoint;
            ttChar* nominal = ttFMGetCachedTexture(c->chain, c, ch);
            c->pointSize = norm;
            x += advanceScale * float(nominal ? nominal->advance : g->advance);
        }
        // Only the reported position is rounded; x keeps its fraction, so rounding does not add up
        // along the line.
        r->nextX = std::ceil(x);
        // A callback that returns 0 ends the string, and the unfinished run is not kept.
        if (r->callback && !r->callback(r)) {
            whole = false;
            break;
        }
    }
    // Has to come before the sizes are restored, as the run's key is made from the normalised ones
    // that takeRun searches with.
    if (whole) keepRun(c, text, n, std::move(made), generation);
    c->pointSize = entryPoint;
    c->renderSize = entryRender;
}

namespace {

int queueGlyph(TTGlyphDrawRecord* r) {
    if (!r->glyph->texture) return 1;
    spriteBatchAdd(r->batch, r->glyph->texture, r->x, r->y, r->xScale, r->yScale, r->rgba);
    return 1;
}

int immediateGlyph(TTGlyphDrawRecord* r) {
    if (!r->glyph->texture) return 1;
    display_sprite_immediate_ex(r->glyph->texture, r->x, r->y, r->z, r->xScale, r->yScale, r->rgba[0], r->rgba[1],
                                r->rgba[2], r->rgba[3], r->clip, 0);
    return 1;
}

// Null colours mean opaque white.
void fillColours(TTGlyphDrawRecord* r, const uint32_t rgba[4]) {
    for (int i = 0; i < 4; ++i) r->rgba[i] = rgba ? rgba[i] : 0xffffffffu;
}

}  // namespace

void ttFontDrawStringQueued(int length, const uint32_t rgba[4], TTDrawContext* c, float x, float y, float z,
                            float xScale, float yScale, const char16_t* text) {
    if (!text) return;
    // Cut to the real length, so the text must end in a zero even when length is given.
    length = std::min(length, ttUtf16Length(text));
    TTGlyphDrawRecord r;
    r.callback = queueGlyph;
    r.z = z;
    r.clip = clipperGetCurrent();
    ScreenState screen;
    screenStateGet(&screen);
    SpriteBatch batch;
    spriteBatchBegin(&batch, &screen, z, r.clip, kPosModePixels);
    r.batch = &batch;
    fillColours(&r, rgba);
    // Unscaled glyphs are rasterised at their final size, so starting on a whole pixel keeps them
    // sharp.
    if (c && !c->scaledAdvance) {
        x = std::ceil(x);
        y = std::ceil(y);
    }
    // The layout measured these glyphs at the screen scale: drawn at any other size, the words
    // of a shrunk front-end screen run into each other.
    ttFontDrawString(c, &r, x, y, xScale, yScale, text, length, 1);
    spriteBatchEnd(&batch);
}

void ttFontDrawStringImmediate(const uint32_t rgba[4], TTDrawContext* c, float x, float y, float z, float xScale,
                               float yScale, const char16_t* text, int length) {
    int w = 0, h = 0;
    screenTargetSize(&w, &h);
    TTGlyphDrawRecord r;
    r.callback = immediateGlyph;
    r.z = z;
    r.clip = clipperGetCurrent();
    fillColours(&r, rgba);
    // The caller's y counts up from the bottom edge: 40 on a target 600 high becomes 560. Unlike
    // the queued path, no screen scale is applied.
    float top = float(h) - y;
    if (c && !c->scaledAdvance) {
        x = std::ceil(x);
        top = std::ceil(top);
    }
    ttFontDrawString(c, &r, x, top, xScale, yScale, text, length, 0);
}

void ttFontSetCompositor(TTCompositeGlyphFn glyph) { s_compositor = glyph; }

namespace {
int compositeGlyph(TTGlyphDrawRecord* r) {
    // Bitmaps exist just for glyphs looked up with kTTKeepRgba; others are passed over, as is
    // everything while no compositor is set. It takes y before x and height before width.
    if (r->glyph->bitmap && s_compositor)
        s_compositor(r->user, r->y, r->x, float(r->glyph->height) * r->yScale, float(r->glyph->width) * r->xScale,
                     r->glyph->bitmap, r->rgba);
    return 1;
}
}  // namespace

void ttFontDrawStringComposite(const uint32_t rgba[4], TTDrawContext* c, float x, float y, float xScale,
                               float yScale, const char16_t* text, int length, void* target) {
    TTGlyphDrawRecord r;
    r.callback = compositeGlyph;
    r.user = target;
    fillColours(&r, rgba);
    ttFontDrawString(c, &r, x, y, xScale, yScale, text, length, 0);
}

void ttFontDrawStringAligned(int flags, TTDrawContext* c, float x, float y, float z, float xScale, float yScale,
                             const char16_t* text, int length, const uint32_t rgba[4]) {
    if ((flags & 3) && length > 0) {
        int w = 0, h = 0;
        // Bit 0 centres across and bit 1 down; a size not asked for stays 0 and moves nothing. A
        // width of 80 takes x from 100 to 60, and a height of 20 takes y from 50 to 60.
        ttFontGetStringDimensions(c, xScale, yScale, text, length, (flags & 1) ? &w : nullptr,
                                  (flags & 2) ? &h : nullptr, nullptr, 1);
        x -= 0.5f * float(w);
        y += 0.5f * float(h);
    }
    ttFontDrawStringQueued(length, rgba, c, x, y, z, xScale, yScale, text);
}

void ttFontDrawStringScaled(TTDrawContext* c, float x, float y, float z, float xScale, float yScale, int flags,
                            const char16_t* text, int length, const uint32_t rgba[4]) {
    // Converts the position alone; the scales go on unchanged, because ttFontDrawString applies
    // the screen scale to them itself.
    scaleToScreen(&x, &y, false);
    ttFontDrawStringAligned(flags, c, x, y, z, xScale, yScale, text, length, rgba);
}

void ttFontDrawUTF8String(const char* text, TTDrawContext* c, float x, float y, float z, float xScale,
                          float yScale, int flags, int length, const uint32_t rgba[4]) {
    // Reused from call to call to save allocations, with one buffer per thread so that threads do
    // not overwrite each other's text.
    thread_local std::u16string wide;
    ttUtf8ToUtf16(text, length, &wide);
    ttFontDrawStringScaled(c, x, y, z, xScale, yScale, flags, wide.c_str(), int(wide.size()), rgba);
}
