// Shared by the fuzz programs that measure text: a system face at a pixel size in a chain of its
// own with a glyph manager.
#pragma once

#include "font/ttfont.h"
#include "font/ttglyph.h"

namespace fuzz {

// The chain is empty when the file is missing.
inline TTDrawContext* fontFromFile(const char* path, int size) {
    auto* c = new TTDrawContext;
    TTFontChain* chain = ttFontChainCreate();
    ttFontChainAppend(chain, ttFontLoadCreate(path, nullptr));
    ttCacheRegisterChain(ttCacheCreate(), chain);
    c->chain = chain;
    c->pointSize = c->renderSize = uint16_t(size);
    return c;
}

inline TTDrawContext* monoFont() {
    static TTDrawContext* font = fontFromFile("//usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 12);
    return font;
}

}  // namespace fuzz
