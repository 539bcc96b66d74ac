// The font engine's hot paths beside well-known libraries doing the same job: a string size from
// the dimension cache beside a hash map of the same sizes, and a size measured anew (a miss)
// beside HarfBuzz shaping the string over FreeType, the widths checked equal within a pixel a
// glyph; a 4,000-glyph page a frame queued as sprites beside HarfBuzz shaping each line into a
// quad a glyph (and SDL2_ttf rendering the lines' pixels); cold glyphs with outline and shadow
// beside SDL2_ttf's outlined renders.
#include "font/ttfont.h"
#include "font/ttglyph.h"
#include "font/ttsize.h"
#include "app/window.h"
#include "ui/sprite.h"
#include "ui/uimenu.h"

#include <SDL2/SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <harfbuzz/hb-ft.h>
#include <harfbuzz/hb.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kPageGlyphs = 4000;
constexpr int kLineGlyphs = 80;
constexpr int kPoint = 14;

struct Ours {
    TTFontManager* manager;
    TTFontChain* chain;
    TTDrawContext context;
};

Ours& ours() {
    static Ours o = [] {
        // The game view: sizes are cached only outside the screen-scaled front end.
        windowSetForcedSize(1024, 768);
        menuSetGame();
        Ours r{};
        r.manager = ttCacheCreate();
        r.chain = ttFontChainCreate();
        ttFontChainAppend(r.chain, ttFontLoadCreate((std::string("/") + kFace).c_str(), nullptr));
        ttCacheRegisterChain(r.manager, r.chain);
        r.context.chain = r.chain;
        r.context.pointSize = r.context.renderSize = kPoint;
        return r;
    }();
    return o;
}

const std::string kSentence = "Veraviri flew over the harbour at dusk, 42 lanterns below.";

std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::vector<std::u16string> pageLines() {
    std::vector<std::u16string> lines;
    std::string all;
    while (all.size() < size_t(kPageGlyphs)) all += kSentence + " ";
    all.resize(kPageGlyphs);
    for (size_t i = 0; i < all.size(); i += kLineGlyphs) lines.push_back(wide(all.substr(i, kLineGlyphs)));
    return lines;
}

// ---- String sizes

void BM_OurSizeHit(benchmark::State& state) {
    Ours& o = ours();
    const std::u16string text = wide(kSentence);
    int w = 0;
    ttFontGetStringDimensions(&o.context, 1, 1, text.c_str(), int(text.size()), &w, nullptr, nullptr, 1);
    for (auto _ : state) {
        ttFontGetStringDimensions(&o.context, 1, 1, text.c_str(), int(text.size()), &w, nullptr, nullptr, 1);
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_OurSizeHit);

void BM_OurSizeMiss(benchmark::State& state) {
    Ours& o = ours();
    const std::u16string text = wide(kSentence);
    int w = 0;
    for (auto _ : state) {
        ttFontFlushDimensions();
        ttFontGetStringDimensions(&o.context, 1, 1, text.c_str(), int(text.size()), &w, nullptr, nullptr, 1);
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_OurSizeMiss);

// 1,025 distinct strings measured, then the next frame's flush and the same strings again.
void BM_OurSizeCliff(benchmark::State& state) {
    Ours& o = ours();
    std::vector<std::u16string> texts;
    for (int i = 0; i < kTTDimensionCeiling + 1; ++i) texts.push_back(wide("Row " + std::to_string(i)));
    int w = 0;
    for (auto _ : state) {
        for (const std::u16string& t : texts)
            ttFontGetStringDimensions(&o.context, 1, 1, t.c_str(), int(t.size()), &w, nullptr, nullptr, 1);
        ttSetGlobalScale(1, 1);
        benchmark::DoNotOptimize(w);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}
BENCHMARK(BM_OurSizeCliff);

struct Hb {
    FT_Library library;
    FT_Face face;
    hb_font_t* font;
    hb_buffer_t* buffer;
};

Hb& hb() {
    static Hb h = [] {
        Hb r{};
        FT_Init_FreeType(&r.library);
        FT_New_Face(r.library, kFace, 0, &r.face);
        FT_Set_Pixel_Sizes(r.face, kPoint, kPoint);
        r.font = hb_ft_font_create_referenced(r.face);
        r.buffer = hb_buffer_create();
        return r;
    }();
    return h;
}

// Shapes a UTF-8 line into the buffer; its glyph count.
unsigned hbShape(Hb& h, const std::string& text) {
    hb_buffer_clear_contents(h.buffer);
    hb_buffer_add_utf8(h.buffer, text.c_str(), int(text.size()), 0, -1);
    hb_buffer_guess_segment_properties(h.buffer);
    hb_shape(h.font, h.buffer, nullptr, 0);
    return hb_buffer_get_length(h.buffer);
}

// The shaped line's width in 26.6 units.
int64_t hbShapedWidth(Hb& h, const std::string& text, unsigned* glyphs = nullptr) {
    const unsigned count = hbShape(h, text);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(h.buffer, nullptr);
    int64_t width = 0;
    for (unsigned i = 0; i < count; ++i) width += pos[i].x_advance;
    if (glyphs) *glyphs = count;
    return width;
}

// The anchor for a size: shaping the string and summing its advances.
void BM_HarfBuzzShapeWidth(benchmark::State& state) {
    Hb& h = hb();
    for (auto _ : state) benchmark::DoNotOptimize(hbShapedWidth(h, kSentence));
}
BENCHMARK(BM_HarfBuzzShapeWidth);

// The anchor for a cache hit: the same string's size kept in a hash map.
void BM_HashMapSizeHit(benchmark::State& state) {
    Ours& o = ours();
    const std::u16string text = wide(kSentence);
    int w = 0;
    ttFontGetStringDimensions(&o.context, 1, 1, text.c_str(), int(text.size()), &w, nullptr, nullptr, 1);
    std::unordered_map<std::u16string, int> sizes;
    for (int i = 0; i < 512; ++i) sizes[wide("Row " + std::to_string(i))] = i;
    sizes[text] = w;
    for (auto _ : state) {
        auto it = sizes.find(text);
        benchmark::DoNotOptimize(it->second);
    }
}
BENCHMARK(BM_HashMapSizeHit);

// Our measured width beside HarfBuzz's: equal within a pixel a glyph (hinting and rounding).
void BM_SizeWidthsAgree(benchmark::State& state) {
    Ours& o = ours();
    const std::u16string text = wide(kSentence);
    int w = 0;
    ttFontFlushDimensions();
    ttFontGetStringDimensions(&o.context, 1, 1, text.c_str(), int(text.size()), &w, nullptr, nullptr, 1);
    unsigned count = 0;
    const double theirs = double(hbShapedWidth(hb(), kSentence, &count)) / 64.0;
    if (std::abs(double(w) - theirs) > double(count)) state.SkipWithError("the two widths differ");
    for (auto _ : state) benchmark::DoNotOptimize(w);
    state.counters["ours_px"] = w;
    state.counters["harfbuzz_px"] = theirs;
}
BENCHMARK(BM_SizeWidthsAgree)->Iterations(1);

// ---- A page a frame

void BM_OurPageQueued(benchmark::State& state) {
    Ours& o = ours();
    const std::vector<std::u16string> lines = pageLines();
    const uint32_t colours[4] = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};
    for (auto _ : state) {
        float y = 20;
        for (const std::u16string& l : lines) {
            ttFontDrawStringQueued(int(l.size()), colours, &o.context, 10, y, 10, 1, 1, l.c_str());
            y += 16;
        }
        state.counters["quads"] = double(spriteListCount());
        spriteListReset();
    }
    state.SetItemsProcessed(state.iterations() * kPageGlyphs);
}
BENCHMARK(BM_OurPageQueued);

// What a GPU text renderer does for the page: each line shaped, and a quad queued a glyph at its
// pen position.
struct GlyphQuad {
    float x, y;
    unsigned glyph;
};

void BM_HarfBuzzPageQuads(benchmark::State& state) {
    Hb& h = hb();
    std::vector<std::string> lines;
    for (const std::u16string& l : pageLines()) lines.emplace_back(l.begin(), l.end());
    std::vector<GlyphQuad> quads;
    for (auto _ : state) {
        quads.clear();
        float y = 20;
        for (const std::string& l : lines) {
            const unsigned count = hbShape(h, l);
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(h.buffer, nullptr);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(h.buffer, nullptr);
            int64_t x = 10 * 64;
            for (unsigned i = 0; i < count; ++i) {
                quads.push_back({float(x + pos[i].x_offset) / 64.0f, y - float(pos[i].y_offset) / 64.0f, info[i].codepoint});
                x += pos[i].x_advance;
            }
            y += 16;
        }
        benchmark::DoNotOptimize(quads.data());
    }
    state.counters["quads"] = double(quads.size());
    state.SetItemsProcessed(state.iterations() * kPageGlyphs);
}
BENCHMARK(BM_HarfBuzzPageQuads);

TTF_Font* sdlFont(int outline) {
    static bool started = TTF_Init() == 0;
    static TTF_Font* plain = started ? TTF_OpenFont(kFace, kPoint) : nullptr;
    static TTF_Font* outlined = [] {
        TTF_Font* f = TTF_OpenFont(kFace, kPoint);
        if (f) TTF_SetFontOutline(f, 1);
        return f;
    }();
    return outline ? outlined : plain;
}

// SDL2_ttf renders each line into a surface (its glyph cache is warm after the first frame).
void BM_SdlTtfPageBlended(benchmark::State& state) {
    TTF_Font* font = sdlFont(0);
    std::vector<std::string> lines;
    for (const std::u16string& l : pageLines()) lines.emplace_back(l.begin(), l.end());
    const SDL_Color white = {255, 255, 255, 255};
    for (auto _ : state) {
        for (const std::string& l : lines) {
            SDL_Surface* s = TTF_RenderUTF8_Blended(font, l.c_str(), white);
            benchmark::DoNotOptimize(s);
            SDL_FreeSurface(s);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPageGlyphs);
}
BENCHMARK(BM_SdlTtfPageBlended);

// ---- Cold glyphs: rasterised with outline and shadow from an empty cache

const std::u16string kColdSet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

void BM_OurColdGlyphsOutlineShadow(benchmark::State& state) {
    Ours& o = ours();
    TTDrawContext c = o.context;
    c.flags = kTTOutline | kTTDropShadow;
    c.outlineWidth = 1;
    c.shadowX = c.shadowY = 2;
    c.flags |= kTTKeepRgba;  // images only: the atlas is not what is measured
    for (auto _ : state) {
        ttCacheFlush(o.manager);
        for (char16_t ch : kColdSet) benchmark::DoNotOptimize(ttFMGetCachedTexture(o.chain, &c, ch));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kColdSet.size()));
}
BENCHMARK(BM_OurColdGlyphsOutlineShadow);

// SDL2_ttf's outlined glyph renders (its outline stroker; it has no drop shadow); setting the
// size empties its glyph cache.
void BM_SdlTtfColdGlyphsOutline(benchmark::State& state) {
    TTF_Font* font = sdlFont(1);
    const SDL_Color white = {255, 255, 255, 255};
    for (auto _ : state) {
        TTF_SetFontSize(font, kPoint);
        for (char16_t ch : kColdSet) {
            SDL_Surface* s = TTF_RenderGlyph32_Blended(font, ch, white);
            benchmark::DoNotOptimize(s);
            SDL_FreeSurface(s);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kColdSet.size()));
}
BENCHMARK(BM_SdlTtfColdGlyphsOutline);

}  // namespace

BENCHMARK_MAIN();
