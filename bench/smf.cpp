// Formatted text: a 10 KB page with tables parsed and laid out, and the same block shown again
// unchanged (checksum, the mouse and selection walks, then the drawing walk), beside Pango's
// markup parse and layout and a walk that queues a quad for every laid-out glyph, in the same
// monospaced face. Pango has no tables: each cell is a layout of its column's width, as a
// renderer on Pango lays a table out.
#include <benchmark/benchmark.h>

#include <pango/pangoft2.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "font/smf.h"
#include "font/smfselect.h"
#include "font/ttfont.h"
#include "font/ttglyph.h"
#include "graphics/atlas.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "widgets/uimouse.h"
#include "uibench.h"

namespace {

using uibench::flatArt;
using uibench::monoFont;

// The column widths of the tables on Pango's side: the first column is given 30 percent.
constexpr int kColumnWidths[3] = {180, 210, 210};

// About 10 KB: paragraphs with colours and links, and tables of two rows of three columns.
// Pango's side: the paragraph markup between tables, and each table's cells.
struct PangoPage {
    std::vector<std::string> paragraphs;
    std::vector<std::array<std::string, 6>> tables;  // after paragraph i, the cells row by row
};

const std::string& page(PangoPage* pango = nullptr) {
    static std::string smf;
    static PangoPage markup;
    if (smf.empty()) {
        int n = 0;
        std::string paragraph;
        while (smf.size() < 10 * 1024) {
            const std::string k = std::to_string(n++);
            smf += "<color #E0C040>Veraviri " + k + "</color> walks the <b>long road</b> past <a href=x" + k +
                   ">the tower</a> and reads the sign twice before the rain. ";
            paragraph += "<span foreground=\"#E0C040\">Veraviri " + k + "</span> walks the <b>long road</b> past "
                         "<u>the tower</u> and reads the sign twice before the rain. ";
            if (n % 4 == 0) {
                smf += "<table><tr><td width=30>cell " + k + " one</td><td>cell two</td><td>cell three</td></tr>"
                       "<tr><td>more</td><td>text here</td><td>last</td></tr></table>";
                markup.paragraphs.push_back(paragraph);
                paragraph.clear();
                markup.tables.push_back({"cell " + k + " one", "cell two", "cell three", "more", "text here", "last"});
            }
        }
        markup.paragraphs.push_back(paragraph);
    }
    if (pango) *pango = markup;
    return smf;
}

struct Smf {
    SMFBlock* block = smfblock_Create();
    SmfTextDefaults defaults = smfDefaultAttribs;
    Smf() {
        uiArtSetLookup(&flatArt);
        defaults.value[kSmfStackFace] = intptr_t(monoFont());
        defaults.value[kSmfStackOutline] = 0;
        block->formatMode = 2;
        block->text = page();
    }
    ~Smf() { smfblock_Destroy(block); }
};

void BM_SmfParseAndLayout(benchmark::State& state) {
    Smf s;
    for (auto _ : state)
        benchmark::DoNotOptimize(smf_ParseAndFormat(nullptr, s.block, 0, 0, 0, 600, 1000, false, true, true,
                                                    &s.defaults, nullptr));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.block->text.size()));
}
BENCHMARK(BM_SmfParseAndLayout)->Unit(benchmark::kMicrosecond);

void BM_SmfUnchangedFrame(benchmark::State& state) {
    Smf s;
    smf_Display(s.block, 0, 0, 1, 600, 1000, false, false, &s.defaults, nullptr);
    for (auto _ : state) {
        spriteListReset();
        benchmark::DoNotOptimize(smf_Display(s.block, 0, 0, 1, 600, 1000, false, false, &s.defaults, nullptr));
    }
    state.counters["sprites"] = double(spriteListCount());
    spriteListReset();
}
BENCHMARK(BM_SmfUnchangedFrame)->Unit(benchmark::kMicrosecond);

// The same with the whole block selected and the mouse over it: the hover and selection marks
// and the selected pieces drawn.
void BM_SmfUnchangedFrameSelected(benchmark::State& state) {
    Smf s;
    s.block->interactMode = 2;
    smf_Display(s.block, 0, 0, 1, 600, 1000, false, false, &s.defaults, nullptr);
    smf_SelectBlock(s.block);
    mouseSetFrameForTests(nullptr, 0, 300, 200);
    for (auto _ : state) {
        spriteListReset();
        benchmark::DoNotOptimize(smf_Display(s.block, 0, 0, 1, 600, 1000, false, false, &s.defaults, nullptr));
    }
    smf_ClearSelection();
    spriteListReset();
}
BENCHMARK(BM_SmfUnchangedFrameSelected)->Unit(benchmark::kMicrosecond);

struct Pango {
    PangoFontMap* map = pango_ft2_font_map_new();
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* face = pango_font_description_from_string("DejaVu Sans Mono 12px");
    PangoPage page;
    std::vector<PangoLayout*> layouts;  // paragraph, its table's six cells, the next paragraph ...
    std::vector<int> widths;
    Pango() {
        pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(map), 72, 72);
        ::page(&page);
        for (size_t i = 0; i < page.paragraphs.size(); ++i) {
            widths.push_back(600);
            if (i < page.tables.size())
                for (int c = 0; c < 6; ++c) widths.push_back(kColumnWidths[c % 3]);
        }
        for (int w : widths) {
            PangoLayout* layout = pango_layout_new(context);
            pango_layout_set_font_description(layout, face);
            pango_layout_set_width(layout, w * PANGO_SCALE);
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
            layouts.push_back(layout);
        }
    }
    ~Pango() {
        for (PangoLayout* l : layouts) g_object_unref(l);
        pango_font_description_free(face);
        g_object_unref(context);
        g_object_unref(map);
    }
    // Every layout given its text and laid out; the page's height (a table row is as tall as
    // its tallest cell).
    int layOut() {
        size_t at = 0;
        int height = 0;
        for (size_t i = 0; i < page.paragraphs.size(); ++i) {
            pango_layout_set_markup(layouts[at], page.paragraphs[i].c_str(), int(page.paragraphs[i].size()));
            int w = 0, h = 0;
            pango_layout_get_pixel_size(layouts[at++], &w, &h);
            height += h;
            if (i >= page.tables.size()) continue;
            for (int row = 0; row < 2; ++row) {
                int tallest = 0;
                for (int c = 0; c < 3; ++c) {
                    const std::string& cell = page.tables[i][size_t(row * 3 + c)];
                    pango_layout_set_markup(layouts[at], cell.c_str(), int(cell.size()));
                    pango_layout_get_pixel_size(layouts[at++], &w, &h);
                    tallest = std::max(tallest, h);
                }
                height += tallest;
            }
        }
        return height;
    }
    size_t bytes() const {
        size_t n = 0;
        for (const std::string& p : page.paragraphs) n += p.size();
        for (const auto& t : page.tables)
            for (const std::string& c : t) n += c.size();
        return n;
    }
};

void BM_PangoMarkupLayout(benchmark::State& state) {
    Pango p;
    for (auto _ : state) benchmark::DoNotOptimize(p.layOut());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.bytes()));
}
BENCHMARK(BM_PangoMarkupLayout)->Unit(benchmark::kMicrosecond);

// What a renderer queues for a glyph, as our drawing walk queues a sprite.
struct GlyphQuad {
    int x, y;
    unsigned glyph;
};

// The laid-out page walked glyph by glyph, a quad queued for each, as a renderer would each frame.
void BM_PangoUnchangedWalk(benchmark::State& state) {
    Pango p;
    p.layOut();
    std::vector<GlyphQuad> quads;
    for (auto _ : state) {
        quads.clear();
        for (PangoLayout* layout : p.layouts) {
            PangoLayoutIter* it = pango_layout_get_iter(layout);
            do {
                PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
                if (!run) continue;
                PangoRectangle logical;
                pango_layout_iter_get_run_extents(it, nullptr, &logical);
                const int baseline = pango_layout_iter_get_baseline(it);
                int x = logical.x;
                for (int g = 0; g < run->glyphs->num_glyphs; ++g) {
                    const PangoGlyphInfo& info = run->glyphs->glyphs[g];
                    quads.push_back({(x + info.geometry.x_offset) / PANGO_SCALE,
                                     (baseline + info.geometry.y_offset) / PANGO_SCALE, info.glyph});
                    x += info.geometry.width;
                }
            } while (pango_layout_iter_next_run(it));
            pango_layout_iter_free(it);
        }
        benchmark::DoNotOptimize(quads.data());
    }
    state.counters["glyphs"] = double(quads.size());
}
BENCHMARK(BM_PangoUnchangedWalk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
