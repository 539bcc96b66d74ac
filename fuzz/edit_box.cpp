// Fuzzes edit boxes with operation scripts in every limit mode: inserted and typed text of any
// UTF-8 or UTF-16 units, keys, compositions of any length and their results, limits lowered
// under the text, caret moves and the frame step's re-break. Counters stay exact and no half of
// a pair is ever left alone.
#include "editscript.h"
#include "app/window.h"
#include "font/ttfont.h"
#include "ui/uimenu.h"
#include "fontfuzz.h"
#include "fuzzutil.h"

namespace {

const TTDrawContext* sansFont() {
    static TTDrawContext* font = [] {
        // The game view on a reference-sized window: interface units are pixels.
        windowSetForcedSize(1024, 768);
        menuSetGame();
        return fuzz::fontFromFile("//usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12);
    }();
    return font->chain->fonts.empty() ? nullptr : font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    fuzz::check(editscript::run(sansFont(), data, size));
    return 0;
}
