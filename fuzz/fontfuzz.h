// Shared by the fuzz programs that measure text: a monospaced system face at a pixel size.
#pragma once

#include "font/ttfont.h"
#include "font/ttglyph.h"

namespace fuzz {

inline TTDrawContext* monoFont() {
    static TTDrawContext* font = [] {
        auto* c = new TTDrawContext;
        TTFont* face = ttFontLoadCreate("//usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", nullptr);
        TTFontChain* chain = ttFontChainCreate();
        ttFontChainAppend(chain, face);
        ttCacheRegisterChain(ttCacheCreate(), chain);
        c->chain = chain;
        c->pointSize = c->renderSize = 12;
        return c;
    }();
    return font;
}

}  // namespace fuzz
