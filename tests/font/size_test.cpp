/*
 * Checks string measuring and its cache: which calls store an entry, which are measured without
 * storing, and what empties the cache. Entries are counted with ttFontDimensionCount after each
 * step, so the order of the calls matters. The rest covers widths with outlines, line heights, and
 * clearing the cache through the service table.
 */
#include "font/fontfixture.h"

#include "app/services.h"
#include "font/install.h"

#include <string>

namespace {

using fonttest::FontFixture;

TEST_F(FontFixture, DimensionCacheKeysAndCeiling) {
    int w = 0, h = 0, a = 0;
    ttFontGetStringDimensions(&context, 1, 1, u"Veraviri", 8, &w, &h, &a, 1);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_EQ(ttFontDimensionCount(), 1);
    ttFontGetStringDimensions(&context, 1, 1, u"Veraviri", 8, &w, nullptr, nullptr, 1);
    EXPECT_EQ(ttFontDimensionCount(), 1) << "a hit adds nothing";

    // Each row differs from the cached call above in one respect. It must still be measured, but
    // the count stays at 1.
    struct Uncached {
        const char* why;
        float xs, ys;
        int length;
        int screenScale;
    } uncached[] = {{"unequal scales", 1, 2, 8, 1}, {"a prefix", 1, 1, 4, 1}, {"no screen flag", 1, 1, 8, 0}};
    for (const Uncached& u : uncached) {
        int pw = 0;
        ttFontGetStringDimensions(&context, u.xs, u.ys, u"Veraviri", u.length, &pw, nullptr, nullptr, u.screenScale);
        EXPECT_GT(pw, 0) << u.why;
        EXPECT_EQ(ttFontDimensionCount(), 1) << u.why;
    }
    int prefix = 0;
    // A prefix shares its start with the cached text, so it must not be answered with the whole
    // string's width.
    ttFontGetStringDimensions(&context, 1, 1, u"Veraviri", 4, &prefix, nullptr, nullptr, 1);
    EXPECT_LT(prefix, w);

    ttSetGlobalScale(1, 1);
    EXPECT_EQ(ttFontDimensionCount(), 1);
    ttSetGlobalScale(1.5f, 1.5f);
    EXPECT_EQ(ttFontDimensionCount(), 0) << "a new global scale flushes";

    // Makes a different text for each i: 7 * 26 = 182 combinations of length and capital, then the
    // last letter moves on. For i = 200 that is five "i", "C" and "b".
    for (int i = 0; i < kTTDimensionCeiling + 1; ++i) {
        const std::u16string text = u"n" + std::u16string(size_t(i % 7 + 1), u'i') + char16_t(u'A' + i / 7 % 26) +
                                    char16_t(u'a' + i / 182);
        ttFontGetStringDimensions(&context, 1, 1, text.c_str(), int(text.size()), &w, nullptr, nullptr, 1);
    }
    EXPECT_EQ(ttFontDimensionCount(), kTTDimensionCeiling + 1) << "kept until the next frame";
    // Setting an unchanged scale kept the single entry earlier; with the cache over its ceiling
    // the same call empties it.
    ttSetGlobalScale(1.5f, 1.5f);
    EXPECT_EQ(ttFontDimensionCount(), 0);
    ttSetGlobalScale(1, 1);
}

TEST_F(FontFixture, WidthCountsTheLastOutline) {
    int plainW = 0, plainA = 0, w = 0, a = 0;
    ttFontGetStringDimensions(&context, 1, 1, u"ab", 2, &plainW, nullptr, &plainA, 0);
    context.flags = kTTOutline;
    context.outlineWidth = 2;
    ttFontGetStringDimensions(&context, 1, 1, u"ab", 2, &w, nullptr, &a, 0);
    EXPECT_EQ(a, plainA + 4) << "each outlined glyph advances 2 more";
    // The advance takes in one outline width per glyph, but the last glyph's far edge reaches 2
    // pixels beyond it.
    EXPECT_EQ(w, a + 2);
    // Starts at 7 to show that an empty string writes 0 rather than leaving the output alone.
    int none = 7;
    ttFontGetStringDimensions(&context, 1, 1, u"ab", 0, &none, nullptr, nullptr, 0);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(ttFontGetStringBox(0, u"ab", &context, 1, 1), 0.0f);
}

TEST_F(FontFixture, HeightIsTheChainsLargestLineHeight) {
    const float h16 = ttFontGetHeight(&context, 1, 1);
    EXPECT_GT(h16, 16.0f);
    EXPECT_LT(h16, 24.0f);
    // The factor is 1.8 and not 2 to leave room for rounding in the two heights.
    EXPECT_GT(ttFontGetHeight(&context, 2, 2), h16 * 1.8f);
    EXPECT_EQ(context.pointSize, 16);
    int w = 0, a = 0;
    ttFontGetUTF8StringDimensions(&context, 1, 1, "caf\xc3\xa9", &w, &a);
    EXPECT_EQ(a, advanceOf(u"caf\u00e9"));
}

}  // namespace


namespace {

using fonttest::FontFixture;

TEST_F(FontFixture, ShellClearsTheSizeCacheThroughItsTable) {
    // fontInstall replaces the shared table, so the old one is copied first and put back at the
    // end.
    const FontServices saved = svcFonts();
    fontInstall();
    int w = 0;
    ttFontGetStringDimensions(&context, 1, 1, u"Veraviri", 8, &w, nullptr, nullptr, 1);
    ASSERT_EQ(ttFontDimensionCount(), 1);
    svcFonts().clearSizeCache();
    EXPECT_EQ(ttFontDimensionCount(), 0);
    svcSetFonts(saved);
}

}  // namespace
