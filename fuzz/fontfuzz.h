// A font chain of one system face for the fuzz programs that measure text.
#pragma once

#include "font/ttfont.h"
#include "font/ttglyph.h"

namespace fuzz {

// The face at size pixels in a chain of its own with a glyph manager; the chain is empty when
// the file is missing.
inline TTDrawContext* fontFromFile(const char* path, int size) {
    auto* c = new TTDrawContext;
    TTFontChain* chain = ttFontChainCreate();
    ttFontChainAppend(chain, ttFontLoadCreate(path, nullptr));
    ttCacheRegisterChain(ttCacheCreate(), chain);
    c->chain = chain;
    c->pointSize = c->renderSize = uint16_t(size);
    return c;
}

}  // namespace fuzz
