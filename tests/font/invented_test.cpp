// Faces invented with fontTools (tests/font/make_test_fonts.py): a face with only a Mac Roman
// character map, and two monospaced faces of known advances, one lacking "Q".
#include "font/fontfixture.h"

#include <cstdlib>
#include <string>

namespace {

// Generated once per program into a data folder of its own.
void ensureInventedFonts() {
    static bool done = false;
    if (done) return;
    done = true;
    char templ[] = "/tmp/vtrinventedXXXXXX";
    const std::string root = mkdtemp(templ);
    const std::string cmd =
        "/usr/bin/python3 " + std::string(VTR_SOURCE_DIR) + "/tests/font/make_test_fonts.py " + root + "/fonts";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd << " (needs python3-fonttools)";
    fileAddDataDir(root.c_str());
}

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

}  // namespace
