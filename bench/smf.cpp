// Formatted text: a 10 KB page with tables parsed and laid out, and the same block shown again
// unchanged (checksum, the mouse and selection walks, then the drawing walk), beside Pango's markup parse and layout and its
// walk over the laid-out runs, in the same monospaced face.
#include <benchmark/benchmark.h>

#include <pango/pangoft2.h>

#include <string>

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

// About 10 KB: paragraphs with colours and links, and tables of three columns.
const std::string& page(bool pango) {
    static std::string smf, markup;
    if (smf.empty()) {
        int n = 0;
        while (smf.size() < 10 * 1024) {
            const std::string k = std::to_string(n++);
            smf += "<color #E0C040>Veraviri " + k + "</color> walks the <b>long road</b> past <a href=x" + k +
                   ">the tower</a> and reads the sign twice before the rain. ";
            markup += "<span foreground=\"#E0C040\">Veraviri " + k + "</span> walks the <b>long road</b> past "
                      "<u>the tower</u> and reads the sign twice before the rain. ";
            if (n % 4 == 0) {
                smf += "<table><tr><td width=30>cell " + k + " one</td><td>cell two</td><td>cell three</td></tr>"
                       "<tr><td>more</td><td>text here</td><td>last</td></tr></table>";
                markup += "\ncell " + k + " one\tcell two\tcell three\nmore\ttext here\tlast\n";
            }
        }
    }
    return pango ? markup : smf;
}

struct Smf {
    SMFBlock* block = smfblock_Create();
    SmfTextDefaults defaults = smfDefaultAttribs;
    Smf() {
        uiArtSetLookup(&flatArt);
        defaults.value[kSmfStackFace] = intptr_t(monoFont());
        defaults.value[kSmfStackOutline] = 0;
        block->formatMode = 2;
        block->text = page(false);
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
    PangoLayout* layout = pango_layout_new(context);
    Pango() {
        pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(map), 72, 72);
        PangoFontDescription* d = pango_font_description_from_string("DejaVu Sans Mono 12px");
        pango_layout_set_font_description(layout, d);
        pango_font_description_free(d);
        pango_layout_set_width(layout, 600 * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    }
    ~Pango() {
        g_object_unref(layout);
        g_object_unref(context);
        g_object_unref(map);
    }
};

void BM_PangoMarkupLayout(benchmark::State& state) {
    Pango p;
    const std::string& markup = page(true);
    for (auto _ : state) {
        pango_layout_set_markup(p.layout, markup.c_str(), int(markup.size()));
        int w = 0, h = 0;
        pango_layout_get_pixel_size(p.layout, &w, &h);
        benchmark::DoNotOptimize(h);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(markup.size()));
}
BENCHMARK(BM_PangoMarkupLayout)->Unit(benchmark::kMicrosecond);

// The laid-out page walked run by run, as a renderer would each frame.
void BM_PangoUnchangedWalk(benchmark::State& state) {
    Pango p;
    const std::string& markup = page(true);
    pango_layout_set_markup(p.layout, markup.c_str(), int(markup.size()));
    for (auto _ : state) {
        PangoLayoutIter* it = pango_layout_get_iter(p.layout);
        int runs = 0;
        do {
            PangoRectangle ink, logical;
            pango_layout_iter_get_run_extents(it, &ink, &logical);
            benchmark::DoNotOptimize(logical.x);
            ++runs;
        } while (pango_layout_iter_next_run(it));
        pango_layout_iter_free(it);
        benchmark::DoNotOptimize(runs);
    }
}
BENCHMARK(BM_PangoUnchangedWalk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
