// Faces invented with fontTools (tests/font/make_test_fonts.py): a face with only a Mac Roman
// character map, and two monospaced faces of known advances, one lacking "Q".
#include "font/fontfixture.h"

#include "core/language/msgformat.h"
#include "ui/sprite.h"
#include "ui/uifont.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include "support/testutil.h"

namespace {

using fonttest::ensureInventedFonts;

class InventedFonts : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        menu(MENU_GAME);
        ensureInventedFonts();
        manager_ = ttCacheCreate();
        ttFontFlushDimensions();
    }
    void TearDown() override {
        ttCacheDestroy(manager_);
        for (TTFontChain* c : chains_) ttFontChainDestroy(c);
        ttFontCacheResetForTests();
        ttFontFlushDimensions();
        UiFixture::TearDown();
    }
    // Unhinted, so advances are the design's scaled exactly.
    TTFont* face(const char* name) {
        TTFont* f = ttFontLoadCached(name, 1, nullptr);
        EXPECT_NE(f, nullptr) << name;
        if (f) f->hinting = 3;
        return f;
    }
    TTDrawContext* contextOver(std::initializer_list<TTFont*> fonts, int size = 20) {
        TTFontChain* chain = ttFontChainCreate();
        for (TTFont* f : fonts) ttFontChainAppend(chain, f);
        ttCacheRegisterChain(manager_, chain);
        chains_.push_back(chain);
        context_ = TTDrawContext{};
        context_.chain = chain;
        context_.pointSize = context_.renderSize = uint16_t(size);
        return &context_;
    }
    int advance(const char* utf8, float scale = 1.0f) {
        int a = 0;
        ttFontGetUTF8StringDimensions(&context_, scale, scale, utf8, nullptr, &a);
        return a;
    }

    TTFontManager* manager_ = nullptr;
    std::vector<TTFontChain*> chains_;
    TTDrawContext context_;
};

TEST_F(InventedFonts, MacRomanOnlyFaceIsReadThroughTheAppleRomanMap) {
    TTFont* roman = face("vtr_macroman.ttf");
    ASSERT_NE(roman, nullptr);
    EXPECT_TRUE(ttFontUsesAppleRoman(roman));
    TTFontChain* chain = contextOver({roman})->chain;
    for (uint32_t c : {0x41u, 0xE9u, 0x2122u}) EXPECT_EQ(ttFontChainFindFont(chain, c), roman) << std::hex << c;
    // Not in Mac Roman at all, and in Mac Roman but not in the face.
    for (uint32_t c : {0x416u, 0xF0u, 0x42u}) EXPECT_EQ(ttFontChainFindFont(chain, c), nullptr) << std::hex << c;
    // 600, 700 and 900 units at 20 px: the glyphs drawn are the face's own.
    struct Case {
        const char* text;
        int advance;
    } cases[] = {{"A", 12}, {"\xc3\xa9", 14}, {"\xe2\x84\xa2", 18}, {"A\xc3\xa9\xe2\x84\xa2", 44}, {"AB", 12}};
    for (const Case& c : cases) EXPECT_EQ(advance(c.text), c.advance) << c.text;
}

TEST_F(InventedFonts, LackingGlyphComesFromTheNextFaceAndWidthsAreExact) {
    TTFont* gap = face("vtr_gap.ttf");
    TTFont* fill = face("vtr_fill.ttf");
    ASSERT_TRUE(gap && fill);
    TTFontChain* chain = contextOver({gap, fill})->chain;
    EXPECT_EQ(ttFontChainFindFont(chain, 'A'), gap);
    EXPECT_EQ(ttFontChainFindFont(chain, 'Q'), fill);
    EXPECT_EQ(ttFontChainFindFont(chain, 'a'), nullptr) << "neither face has it";
    // 500 units are 10 px and 800 are 16 at 20 px; scales multiply the advances.
    struct Case {
        const char* text;
        float scale;
        int advance;
    } cases[] = {
        {"AAAA", 1, 40}, {"Q", 1, 16}, {"AQA", 1, 36}, {"QQQ", 1, 48}, {"AQA", 2, 72}, {"aAa", 1, 10}, {"", 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(advance(c.text, c.scale), c.advance) << c.text << " x" << c.scale;
    // Excluding a character from the first face sends it to the next.
    gap->excluded.push_back('A');
    ttFontFlushDimensions();
    ttCacheFlush(manager_);
    EXPECT_EQ(advance("AQA"), 48);
}

// A scaled screen changes neither fit: textScaleToFit answers in reference units, and
// printTextFit shrinks by the same factor, its glyphs placed alike from the mapped start.
TEST_F(InventedFonts, FitsAreTheSameUnderAScaledScreen) {
    MessageStore* store = msCreate(false);
    localizedSetMainStore(store);  // the texts are no keys: shown as themselves
    TTDrawContext* ctx = contextOver({face("vtr_gap.ttf"), face("vtr_fill.ttf")});
    fontSet(ctx);
    // At scale 1, "AAAA" is 40 reference units wide and "AQA" 36.
    struct Case {
        const char* text;
        float width;
        float scale;  // textScaleToFit
    } cases[] = {{"AAAA", 80, 2.0f}, {"AAAA", 40, 1.0f}, {"AAAA", 30, 0.75f}, {"AAAA", 20, 0.5f},
                 {"AQA", 18, 0.5f},  {"AQA", 72, 2.0f},  {"AQA", 0, 0.0f}};
    // A fractional scale measures at a fractional pixel size, which glyphs are rasterised at the
    // next whole size of: the fitted scale comes out a little smaller there, never larger.
    struct Window {
        int width, height;
        float xs;
        bool exact;
    } windows[] = {{1024, 768, 1, true}, {2048, 1536, 2, true}, {1600, 1200, 1.5625f, false}};
    // Each glyph's left and right edge from the drawn start in reference units, per case, at the
    // reference size.
    std::vector<std::vector<float>> reference;
    for (const Window& w : windows) {
        setWindow(w.width, w.height);
        menu(MENU_LOGIN);
        ASSERT_TRUE(isScreenScaled());
        float xs = 0, ys = 0;
        calcScreenScale(&xs, &ys);
        ASSERT_FLOAT_EQ(xs, w.xs) << w.width;
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            ttFontFlushDimensions();
            const float fit = textScaleToFit(ctx, c.width, c.text);
            if (w.exact) {
                EXPECT_FLOAT_EQ(fit, c.scale) << w.width << " " << c.text << " " << c.width;
            } else {
                EXPECT_LE(fit, c.scale) << w.width << " " << c.text << " " << c.width;
                EXPECT_GE(fit, c.scale * 0.95f) << w.width << " " << c.text << " " << c.width;
            }
            spriteListReset();
            printTextFit(100, 300, 1, 1, 1, c.width, kPrintRaw, "%s", c.text);
            const float start = std::ceil(100 * xs);
            // In reference units: the glyphs grow with the screen, as their layout does.
            std::vector<float> edges;
            for (int s = 0; s < spriteListCount(); ++s) {
                const SpriteRecord* r = spriteListGet(spriteListNext(s));
                edges.push_back((r->x0 - start) / xs);
                edges.push_back((r->x1 - start) / xs);
            }
            if (reference.size() <= i) {
                reference.push_back(edges);
                continue;
            }
            ASSERT_EQ(edges.size(), reference[i].size()) << w.width << " " << c.text << " " << c.width;
            // The reference size rounds half-pixel advances to whole pixels, and an inexact fit
            // comes out slightly smaller.
            const float slack = 1.0f + 0.05f * c.width;
            for (size_t e = 0; e < edges.size(); ++e)
                EXPECT_NEAR(edges[e], reference[i][e], slack) << w.width << " " << c.text << " " << c.width;
        }
    }
    // The shrunk texts are narrower than the widths they were fitted to.
    EXPECT_EQ(reference[3].back(), 20.0f);
    EXPECT_EQ(reference[2].back(), 28.0f);
    EXPECT_EQ(reference[0].back(), 39.0f) << "narrower than the width: drawn at the scale given";
    EXPECT_TRUE(reference[6].empty()) << "no width draws nothing";
    localizedSetMainStore(nullptr);
    destroyMessageStore(store);
}

}  // namespace
