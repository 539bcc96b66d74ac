// Typing into a 40-line edit box: the per-key cost of the paragraph-local re-break (a character
// typed in the middle of one paragraph, then the frame's re-break) beside re-breaking every line
// as a width change would, which is what a box without the paragraph switch pays for each key.
#include <benchmark/benchmark.h>

#include <string>

#include "app/window.h"
#include "font/ttfont.h"
#include "ui/uimenu.h"
#include "font/ttglyph.h"
#include "widgets/uiedit.h"

namespace {

TTDrawContext* sans() {
    static TTDrawContext* font = [] {
        // The game view on a reference-sized window: interface units are pixels.
        windowSetForcedSize(1024, 768);
        menuSetGame();
        auto* c = new TTDrawContext;
        TTFontChain* chain = ttFontChainCreate();
        ttFontChainAppend(chain, ttFontLoadCreate("//usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", nullptr));
        ttCacheRegisterChain(ttCacheCreate(), chain);
        c->chain = chain;
        c->pointSize = c->renderSize = 12;
        return c;
    }();
    return font;
}

// Eight paragraphs of five wrapped lines each at 300 pixels.
UIEdit* fortyLineBox() {
    UIEdit* box = uiEditCreateSimple();
    uiEditSetFont(box, sans());
    uiEditSetOuterBox(box, 0, 0, 300, 600);
    std::string text;
    for (int p = 0; p < 8; ++p) {
        for (int w = 0; w < 29; ++w) text += (w % 3 ? "veraviri " : "soro ");
        text += "\n";
    }
    uiEditSetUTF8Text(box, text.c_str());
    uiEditRelayout(box);
    box->flags &= ~kEditChanged;
    return box;
}

void placeCaret(UIEdit* box) {
    box->cursorLine = int(box->lines.size()) / 2;
    box->cursorColumn = int(box->lines[size_t(box->cursorLine)]->text.size()) / 2;
}

// One key a pass, typed and taken back in turn, then the frame's re-break (of every line with all).
void typeKeys(benchmark::State& state, bool all) {
    UIEdit* box = fortyLineBox();
    placeCaret(box);
    bool insert = true;
    for (auto _ : state) {
        if (insert) uiEditInsertChar(box, u'x');
        else uiEditBackspace(box, 1);
        insert = !insert;
        if (all) box->flags |= kEditRebreakAll;
        uiEditRelayout(box);
        box->flags &= ~kEditChanged;
    }
    state.counters["lines"] = double(box->lines.size());
    uiEditDestroy(box);
}

void BM_TypeKeyParagraphRebreak(benchmark::State& state) { typeKeys(state, false); }
BENCHMARK(BM_TypeKeyParagraphRebreak);

void BM_TypeKeyFullRebreak(benchmark::State& state) { typeKeys(state, true); }
BENCHMARK(BM_TypeKeyFullRebreak);

}  // namespace

BENCHMARK_MAIN();
