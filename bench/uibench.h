// What the interface benchmarks share: a monospaced face from the system's fonts as a drawing
// context, and flat art of one size for every image name.
#pragma once

#include "font/ttfont.h"
#include "font/ttglyph.h"
#include "graphics/atlas.h"

#include <string>

namespace uibench {

inline TTDrawContext* monoFont() {
    static TTDrawContext* font = [] {
        auto* c = new TTDrawContext;
        const char* face = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
        TTFont* loaded = ttFontLoadCreate((std::string("/") + face).c_str(), nullptr);
        TTFontChain* chain = ttFontChainCreate();
        ttFontChainAppend(chain, loaded);
        ttCacheRegisterChain(ttCacheCreate(), chain);
        c->chain = chain;
        c->pointSize = c->renderSize = 12;
        return c;
    }();
    return font;
}

inline AtlasTex* flatArt(const char*) {
    static AtlasTex art = [] {
        AtlasTex t{};
        t.width = t.height = 8;
        t.name = "white";
        return t;
    }();
    return &art;
}

}  // namespace uibench
