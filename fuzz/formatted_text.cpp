// Fuzzes breaking text into lines: any UTF-8 (server and player text included) at any widths,
// through the one-go builder and the edit box's incremental breaker, checking that the lines
// stay inside the text, follow one another and that the breaker always ends.

#include <string>

#include "font/ttfont.h"
#include "font/ttformat.h"
#include "font/ttglyph.h"
#include "font/ttutf.h"
#include "fontfuzz.h"
#include "fuzzutil.h"

// Input: widths count (low 2 bits + 1), four 16-bit widths, a scale byte, then the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10 || size > 4096) return 0;
    TTDrawContext* font = fuzz::monoFont();
    if (!font->chain->fonts.size()) return 0;
    const int count = (data[0] & 3) + 1;
    int widths[4];
    for (int i = 0; i < 4; ++i) widths[i] = int(int16_t(data[1 + 2 * i] | data[2 + 2 * i] << 8));
    const float scale = 0.25f + float(data[9]) / 64.0f;
    const std::string text(reinterpret_cast<const char*>(data + 10), size - 10);

    FormattedText* block = formattedTextBuild(nullptr, text.c_str(), font, scale, scale, widths, count, nullptr);
    if (block) {
        const char16_t* next = block->text;
        for (int i = 0; i < block->lineCount; ++i) {
            const FormattedLine* line = block->lines[i];
            if (!line || line->count == 0) continue;
            fuzz::check(line->start == next && line->count > 0);
            next += line->count;
            fuzz::check(next <= block->text + block->length);
        }
        formattedTextDestroy(block);
    }

    std::u16string wide;
    ttUtf8ToUtf16(text.c_str(), -1, &wide);
    TTWrappedText* wrap = ttWrappedTextCreate();
    ttWrappedTextSetFont(wrap, font);
    ttWrappedTextReset(wrap, wide.c_str(), int(wide.size()));
    int lines = 0;
    int first = widths[0];
    for (TTWrapCursor* c; (c = ttWrappedTextNextLine(wrap, first, widths[1], scale));) {
        fuzz::check(c->count >= 0 && c->start >= wide.c_str() && c->start + c->count <= wide.c_str() + wide.size());
        fuzz::check(++lines <= 2 * int(wide.size()) + 2);
        first = widths[1] ? widths[1] : widths[0];
    }
    ttWrappedTextDestroy(wrap);
    return 0;
}
