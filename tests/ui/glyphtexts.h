// The texts the font layer drew, read back from the frame's sprite list: while a GlyphTexts lives
// the interface's default and body fonts are the invented monospaced face, whose every printable
// character (the space too) is a box of one advance, so each character is one sprite and that
// sprite's glyph names it.
#pragma once

#include "font/fontfixture.h"
#include "font/ttfont.h"
#include "font/ttglyph.h"
#include "font/ttsize.h"
#include "ui/sprite.h"
#include "ui/uifont.h"

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace uitest {

struct DrawnText {
    std::string text;
    float left, right;  // the first glyph's left and the last one's right edge, in pixels
};

class GlyphTexts {
public:
    GlyphTexts() {
        fonttest::ensureInventedFonts();
        manager_ = ttCacheCreate();
        chain_ = ttFontChainCreate();
        if (TTFont* face = ttFontLoadCached("vtr_mono.ttf", 1, nullptr)) {
            face->hinting = 3;
            ttFontChainAppend(chain_, face);
        }
        ttCacheRegisterChain(manager_, chain_);
        TTDrawContext mono{};
        mono.chain = chain_;
        mono.pointSize = mono.renderSize = 20;
        savedDefault_ = defaultFont;
        savedBody_ = bodyFont;
        savedCurrent_ = fontGet();
        defaultFont = bodyFont = mono;
        fontSet(nullptr);
        ttFontFlushDimensions();
        spriteListReset();
    }
    ~GlyphTexts() {
        spriteListReset();
        defaultFont = savedDefault_;
        bodyFont = savedBody_;
        fontSet(savedCurrent_ == &defaultFont ? nullptr : savedCurrent_);
        ttCacheDestroy(manager_);
        ttFontChainDestroy(chain_);
        ttFontCacheResetForTests();
        ttFontFlushDimensions();
    }
    GlyphTexts(const GlyphTexts&) = delete;
    GlyphTexts& operator=(const GlyphTexts&) = delete;

    // The texts drawn since the last call, in filing order (the sprite list is emptied): glyph
    // sprites on one line, each its glyph's advance after the last, are one text.
    std::vector<std::string> take() {
        std::vector<std::string> texts;
        for (DrawnText& t : takePlaced()) texts.push_back(std::move(t.text));
        return texts;
    }
    std::vector<DrawnText> takePlaced() {
        std::map<const AtlasTex*, const ttChar*> glyphs;
        for (const auto& entry : manager_->glyphs)
            if (entry.second && entry.second->texture) glyphs[entry.second->texture] = entry.second;
        std::vector<DrawnText> texts;
        const SpriteRecord* last = nullptr;
        const ttChar* lastGlyph = nullptr;
        for (int i = 0; i < spriteListCount(); ++i) {
            const SpriteRecord* s = spriteListGet(i);
            auto found = s ? glyphs.find(s->atlasTexture) : glyphs.end();
            if (found == glyphs.end()) {
                last = nullptr;
                continue;
            }
            bool follows = false;
            if (last && lastGlyph->width > 0) {
                const float advance = float(lastGlyph->advance) * (last->x1 - last->x0) / float(lastGlyph->width);
                follows = std::fabs(s->y1 - last->y1) < 0.5f &&
                          std::fabs(s->x0 - last->x0 - advance) < 0.1f * advance + 0.5f;
            }
            if (!follows) texts.push_back({"", s->x0, s->x1});
            texts.back().text += char(found->second->key.character);
            texts.back().right = s->x1;
            last = s;
            lastGlyph = found->second;
        }
        spriteListReset();
        return texts;
    }

private:
    TTFontManager* manager_ = nullptr;
    TTFontChain* chain_ = nullptr;
    TTDrawContext savedDefault_{}, savedBody_{};
    TTDrawContext* savedCurrent_ = nullptr;
};

}  // namespace uitest
