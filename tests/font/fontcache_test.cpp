/*
 * Loads fonts by name through the cache and checks who shares them, how long they live and what a
 * failed load leaves behind; the rest covers variant names, hinting flags, chain lookup and UTF
 * conversion. A cached load with 1 adds a user that an unload takes back, while a load with 0 only
 * looks the font up. Each fixture test starts with veraviri.ttf already loaded once for the
 * fixture's chain, and teardown resets the cache.
 */
#include "font/fontfixture.h"

#include "app/cmdgamevars.h"
#include "font/ttutf.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

namespace {

using fonttest::FontFixture;

TEST_F(FontFixture, OtherCaseNameSharesOneFontWithTwoUsers) {
    TTFont* a = ttFontLoadCached("solomon.ttf", 1, nullptr);
    TTFont* b = ttFontLoadCached("SOLOMON.TTF", 1, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(ttFontCacheRefs("Solomon.ttf", nullptr), 2);
    EXPECT_STREQ(a->name, "fonts/solomon.ttf");
    ttFontUnloadCached("solomon.ttf");
    // This lookup adds no user: the single unload after it is enough to drop the font.
    EXPECT_EQ(ttFontLoadCached("solomon.ttf", 0, nullptr), a) << "one user left keeps it loaded";
    ttFontUnloadCached("solomon.ttf");
    EXPECT_EQ(ttFontLoadCached("solomon.ttf", 0, nullptr), nullptr);
    EXPECT_GT(ttFontFreeTypeBytes(), 0) << "FreeType allocates through our functions";
}

TEST_F(FontFixture, MissingAndBrokenFiles) {
    // Starts as the opposite of the expected answer, so the check fails if the query leaves it
    // untouched.
    bool known = true;
    EXPECT_EQ(ttFontLoadCached("nowhere.ttf", 1, nullptr), nullptr);
    ttFontCacheRefs("nowhere.ttf", &known);
    EXPECT_FALSE(known) << "a missing file makes no entry";

    EXPECT_EQ(ttFontLoadCached("broken.ttf", 1, nullptr), nullptr);
    ttFontCacheRefs("broken.ttf", &known);
    EXPECT_TRUE(known) << "a failed load keeps its entry, without a font";
}

TEST_F(FontFixture, CollectionFaceByFamily) {
    // The serif face is the second in the collection, so falling back to the first face could not
    // pass for a match.
    TTFont* serif = ttFontLoadCached("pair.ttc", 1, "dejavu SERIF");
    ASSERT_NE(serif, nullptr);
    EXPECT_STREQ(serif->face->family_name, "DejaVu Serif");
    TTFont* miss = ttFontLoadCreate("fonts/pair.ttc", "Veraviri Nowhere");
    EXPECT_EQ(miss, nullptr);
    // Without a family the first face is taken. This font is made outside the cache, so it is
    // freed directly and not unloaded by name.
    TTFont* first = ttFontLoadCreate("fonts/pair.ttc", nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->face->family_name, "DejaVu Sans");
    ttFontFree(first);
}

TEST_F(FontFixture, CollectionMissKeepsAnEmptyEntry) {
    EXPECT_EQ(ttFontLoadCached("pair.ttc", 1, "Veraviri Nowhere"), nullptr);
    bool known = false;
    ttFontCacheRefs("pair.ttc", &known);
    EXPECT_TRUE(known);
    // The entry stands for the file, whatever family was asked for: after the miss, a lookup
    // without a family finds no font either.
    EXPECT_EQ(ttFontLoadCached("pair.ttc", 0, nullptr), nullptr);
}

TEST_F(FontFixture, QuickLoadGivesTheFirstFontForEveryName) {
    TTFont* first = ttFontLoadCached("veraviri.ttf", 0, nullptr);
    g_gameVars.quickLoadFonts = 1;
    TTFont* other = ttFontLoadCached("solomon.ttf", 1, nullptr);
    // Restored before the check, because the flag is global and would make later loads return the
    // first font too.
    g_gameVars.quickLoadFonts = 0;
    EXPECT_EQ(other, first);
    // The user is given back under the name of the font that was returned, not the one asked for.
    ttFontUnloadCached("veraviri.ttf");
}

TEST(FontNames, VariantNames) {
    struct Case {
        const char* font;
        const char* suffix;
        const char* want;  // null: no variant name
    } cases[] = {
        {"fonts/veraviri.ttf", "bd", "veraviribd.ttf"},
        {"FONTS/Veraviri.TTF", "bi", "Veraviribi.TTF"},
        {"fonts/a.b.ttf", "i", "a.bi.ttf"},
        {"fonts/noextension", "bd", nullptr},
    };
    for (const Case& c : cases) {
        char out[64];
        // The folder is dropped and the suffix goes before the last dot, so fonts/a.b.ttf with i
        // gives a.bi.ttf. On failure the buffer is not looked at.
        const bool ok = ttFontVariantName(c.font, c.suffix, out, sizeof out);
        EXPECT_EQ(ok, c.want != nullptr) << c.font;
        if (ok && c.want) {
            EXPECT_STREQ(out, c.want) << c.font;
        }
    }
}

TEST(FontNames, HintingModes) {
    // Indexed by hinting mode: 0 and 2 both force the auto-hinter, 3 turns hinting off.
    const int32_t want[] = {FT_LOAD_FORCE_AUTOHINT, FT_LOAD_DEFAULT, FT_LOAD_FORCE_AUTOHINT, FT_LOAD_NO_HINTING};
    for (uint32_t mode = 0; mode < 4; ++mode) {
        TTFont f;
        f.hinting = mode;
        EXPECT_EQ(ttFontLoadFlags(&f), want[mode]) << mode;
    }
}

TEST_F(FontFixture, ChainSkipsExcludedAndMissingCharacters) {
    TTFont* sans = chain->fonts[0];
    TTFont* mono = ttFontLoadCached("solomon.ttf", 1, nullptr);
    TTFontChain* two = ttFontChainCreate();
    ttFontChainAppend(two, sans);
    ttFontChainAppend(two, nullptr);
    ttFontChainAppend(two, mono);
    EXPECT_EQ(two->fonts.size(), 2u) << "a missing font drops out";
    EXPECT_EQ(ttFontChainFindFont(two, 'x'), sans);
    // The list belongs to the font, not to this chain, so it must be emptied again for the
    // fixture's chain.
    sans->excluded.push_back('x');
    EXPECT_EQ(ttFontChainFindFont(two, 'x'), mono);
    sans->excluded.clear();
    EXPECT_EQ(ttFontChainFindFont(two, 0xE123), nullptr) << "a private-use code no face has";
    ttFontChainDestroy(two);
    ttFontUnloadCached("solomon.ttf");
}

TEST(FontUtf, Utf8ToUtf16) {
    struct Case {
        const char* in;
        std::u16string want;
        bool valid;
    } cases[] = {
        {"Veraviri", u"Veraviri", true},
        {"caf\xc3\xa9", u"caf\u00e9", true},
        {"\xe2\x82\xac", u"\u20ac", true},
        {"\xf0\x9f\x98\x80", u"\U0001F600", true},
        {"a\xffz", u"a\uFFFDz", false},
        {"\xc3", u"\uFFFD", false},
        {"\xe2\x82z", u"\uFFFDz", false},
        {"\xc0\xaf", u"\uFFFD\uFFFD", false},
        {"\xed\xa0\x80", u"\uFFFD", false},
    };
    // Bad input still yields output. A sequence cut short or an encoded surrogate becomes one
    // U+FFFD, while the overlong pair C0 AF becomes two; the z after a cut sequence survives.
    for (const Case& c : cases) {
        std::u16string out;
        EXPECT_EQ(ttUtf8ToUtf16(c.in, -1, &out), c.valid) << c.in;
        EXPECT_EQ(out, c.want) << c.in;
    }
    // Four units: the letter, a surrogate pair and a lone high surrogate. The index moves 0, 1, 3,
    // 4, and the last step must not look past the given length for a partner.
    const char16_t pair[] = u"a\U0001F600\xD800";
    int i = 0;
    EXPECT_EQ(ttUtf16Next(pair, 4, &i), uint32_t('a'));
    EXPECT_EQ(ttUtf16Next(pair, 4, &i), 0x1F600u);
    EXPECT_EQ(ttUtf16Next(pair, 4, &i), 0xFFFDu);
    EXPECT_EQ(i, 4);
}

}  // namespace
