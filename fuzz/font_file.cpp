// Fuzzes font files read through FreeType from the game file layer: the face (or a collection
// face by family), its character maps, and glyphs rendered with every effect into RGBA images;
// then string measuring over what loaded.

#include <cstdio>
#include <string>

#include "font/ttfont.h"
#include "font/ttglyph.h"
#include "font/ttsize.h"
#include "fuzzutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1 << 20)) return 0;
    static const std::string path = "/" + fuzz::tempPath("font_file.ttf").string();  // "//": a disk path
    const uint8_t mode = data[0];
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    TTFont* font = ttFontLoadCreate(path.c_str(), (mode & 1) ? "DejaVu Serif" : nullptr);
    if (!font) return 0;
    static TTFontManager* manager = ttCacheCreate();
    TTFontChain* chain = ttFontChainCreate();
    ttFontChainAppend(chain, font);
    ttCacheRegisterChain(manager, chain);
    font->hinting = (mode >> 1) & 3;
    TTDrawContext c;
    c.chain = chain;
    c.pointSize = uint16_t(4 + (mode >> 3) * 3);
    c.renderSize = c.pointSize;
    c.flags = kTTKeepRgba | ((mode >> 3) & 0x1F);
    c.outlineWidth = mode & 3;
    c.shadowX = c.shadowY = c.shadowBlur = 2;
    const char16_t text[] = u"Av \u00e9\u20ac\u3042\U0001F600";
    int w = 0, h = 0, a = 0;
    ttFontGetStringDimensions(&c, 1, 1, text, int(sizeof text / 2 - 1), &w, &h, &a, 0);
    fuzz::check(w >= 0 && h >= 0 && a >= 0);
    ttFontGetHeight(&c, 1, 1);
    ttFontRelease(chain);
    ttFontChainDestroy(chain);
    ttFontFree(font);
    return 0;
}
