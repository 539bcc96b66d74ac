// String utilities: UTF conversions and walking, hexadecimal text, name checks, numeric helpers.
#include "core/stringutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/estring.h"
#include "system/error.h"

namespace {

// "aé€" and U+10000: one, two, three and four UTF-8 bytes.
const char kMixed[] = "a\xc3\xa9\xe2\x82\xac\xf0\x90\x80\x80";
// The same four characters in UTF-16 take five units, as U+10000 needs a surrogate pair. In UTF-8
// they take 1 + 2 + 3 + 4 = 10 bytes.
const char16_t kMixedWide[] = u"a\u00e9\u20ac\U00010000";

// Collects the reported errors, so that a test can check both that a failure was reported and that
// a good call stayed silent.
std::vector<std::string> g_errors;
void captureError(const char* text) { g_errors.push_back(text); }

// Routes errors into g_errors during a test and removes the callback afterwards, so that later
// tests do not write into this list.
class StringUtil : public testing::Test {
protected:
    void SetUp() override {
        g_errors.clear();
        errorSetCallback(captureError);
    }
    void TearDown() override { errorSetCallback(nullptr); }
};

TEST_F(StringUtil, ConversionsRoundTripWithSurrogatePairs) {
    char16_t wide[16];
    // The returned length leaves out the terminator.
    EXPECT_EQ(utf8ToWide(16, kMixed, wide), 5);
    EXPECT_EQ(std::u16string(wide), kMixedWide);
    // With a size of zero or a null destination the call only counts, which lets a caller learn
    // the length first.
    EXPECT_EQ(utf8ToWide(0, kMixed, nullptr), 5);
    EXPECT_EQ(utf8ToWide(16, kMixed, nullptr), 5);
    char back[32];
    EXPECT_EQ(wideToUtf8(32, wide, back), 10);
    EXPECT_STREQ(back, kMixed);
    EXPECT_EQ(wideToUtf8(0, wide, nullptr), 10);

    // A non-zero first unit, so that the check below proves the terminator was written for empty
    // input.
    wide[0] = u'x';
    EXPECT_EQ(utf8ToWide(16, "", wide), 0);
    EXPECT_EQ(wide[0], 0);
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(StringUtil, ConversionsReplaceDamagedUnits) {
    // The literals below are split because a hexadecimal escape takes every hexadecimal digit that
    // follows it: without the split, the letter b would become part of the escape.
    char16_t wide[16];
    // A lone continuation byte, an overlong form and a cut sequence at the end.
    EXPECT_EQ(utf8ToWide(16, "a\x80" "b\xc0\x80" "c\xe2\x82", wide), 8);
    // Each damaged byte becomes its own U+FFFD: one for 80, two for C0 80 and two for E2 82. With
    // a, b and c that makes eight units.
    EXPECT_EQ(std::u16string(wide), u"a\ufffdb\ufffd\ufffdc\ufffd\ufffd");
    // A high surrogate without its partner and a low one on its own. Each turns into the three
    // bytes of U+FFFD, so the length is 1 + 3 + 1 + 3 = 8.
    const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00, 0};
    char out[16];
    EXPECT_EQ(wideToUtf8(16, lone, out), 8);
    EXPECT_STREQ(out, "x\xef\xbf\xbdy\xef\xbf\xbd");
}

TEST_F(StringUtil, ConversionThatDoesNotFitIsReported) {
    char16_t wide[5];
    EXPECT_EQ(utf8ToWide(5, kMixed, wide), 0);  // five units and no room for the terminator
    EXPECT_EQ(wide[0], 0);
    // Ten bytes hold the text but not its terminator. As in the wide case, the call returns 0 and
    // leaves an empty string rather than a cut one.
    char narrow[10];
    EXPECT_EQ(wideToUtf8(10, kMixedWide, narrow), 0);
    EXPECT_EQ(narrow[0], 0);
    // Must be an ASSERT, since the next lines index both entries.
    ASSERT_EQ(g_errors.size(), 2u);
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // rest of the message open.
    EXPECT_EQ(g_errors[0].rfind("MultiByteToWideChar, stringutil.cpp, ", 0), 0u) << g_errors[0];
    EXPECT_EQ(g_errors[1].rfind("WideCharToMultiByte, stringutil.cpp, ", 0), 0u) << g_errors[1];
}

TEST_F(StringUtil, TemporaryAndStaticBuffers) {
    EXPECT_EQ(std::u16string(utf8ToWideTemp(kMixed)), kMixedWide);
    EXPECT_EQ(utf8ToWideTemp(nullptr)[0], 0);
    std::string longText;
    for (int i = 0; i < 300; ++i) longText += "\xc3\xa9z";  // 600 units, beyond the first 512
    std::u16string got = utf8ToWideTemp(longText.c_str());
    EXPECT_EQ(got.size(), 600u);
    // The last two units show that the text was converted to its end and not cut at 512.
    EXPECT_EQ(got.substr(598), u"\u00e9z");

    EXPECT_EQ(utf8FirstCharToWide("\xc3\xa9x"), 0x00E9);
    // U+10000 does not fit one unit, so only the high half of its pair, D800, comes back.
    EXPECT_EQ(utf8FirstCharToWide("\xf0\x90\x80\x80"), 0xD800);
    EXPECT_EQ(utf8FirstCharToWide(""), 0);
    EXPECT_EQ(utf8FirstCharToWide(nullptr), 0);

    // Starts at -1 so that the check shows the call has set it.
    int length = -1;
    EXPECT_STREQ(wideToUtf8Static(kMixedWide, &length), kMixed);
    EXPECT_EQ(length, 10);
    EXPECT_STREQ(wideCharToUtf8Static(0x00E9), "\xc3\xa9");
    // Half a surrogate pair has no UTF-8 form, so the replacement character is returned.
    EXPECT_STREQ(wideCharToUtf8Static(0xDC00), "\xef\xbf\xbd");
}

TEST_F(StringUtil, GrowableStringForms) {
    // Longer than the text that replaces it, so the stored length has to shrink as well.
    char* s = estrCloneCString("old text that is longer");
    estrFromWide(&s, kMixedWide);
    EXPECT_EQ(estrLength(&s), 10);
    EXPECT_STREQ(s, kMixed);
    estrToWide(&s, kMixed);
    // estrLength counts bytes here: five units of two bytes each.
    EXPECT_EQ(estrLength(&s), 10);  // five units
    // The compared size includes the terminator, so a full two-byte zero must follow the ten
    // counted bytes.
    EXPECT_EQ(std::memcmp(s, kMixedWide, sizeof(kMixedWide)), 0);
    // A null source leaves the string as it was, so the length is still 10.
    estrFromWide(&s, nullptr);
    EXPECT_EQ(estrLength(&s), 10);

    char* q = estrCloneCString("\"a\" \"b\"");
    // Inner quotes go as well as the outer ones, and the stored length follows the shorter text.
    estrRemoveQuotes(&q);
    EXPECT_STREQ(q, "a b");
    EXPECT_EQ(estrLength(&q), 3);
    estrDestroy(&s);
    estrDestroy(&q);
}

TEST_F(StringUtil, Utf8Walking) {
    struct Length { unsigned char lead; int n; };
    // The lead byte alone decides the length, as only a terminator follows it in the probe text.
    // Bytes that cannot start a sequence, such as 0x80 or 0xFE, count as 1, so a walk over damaged
    // text still moves forward.
    const Length lengths[] = {{0x41, 1}, {0x80, 1}, {0xBF, 1}, {0xC3, 2}, {0xE2, 3}, {0xF0, 4},
                              {0xF8, 5}, {0xFC, 6}, {0xFE, 1}, {0xFF, 1}};
    for (const Length& l : lengths) {
        char text[2] = {char(l.lead), 0};
        EXPECT_EQ(utf8CharLength(text), l.n) << int(l.lead);
    }
    EXPECT_EQ(utf8StrLen(kMixed), 4);
    EXPECT_EQ(utf8StrLen("\x80\x80z"), 3);  // continuation bytes walk one at a time
    EXPECT_EQ(utf8Advance("ab", 2), "ab" + 2);
    const char* two = "\xc3\xa9z";
    // The count is in characters, so two steps cover three bytes and end on the terminator. That
    // is still a valid result, while a third step gives null.
    EXPECT_EQ(utf8Advance(two, 2), two + 3);
    EXPECT_EQ(utf8Advance(two, 3), nullptr);
    // At the terminator the walk stays where it is.
    EXPECT_EQ(utf8Next(two + 3), two + 3);

    // A sequence cut short by the terminator: walking stops on it (an exact heap block, so
    // reading past the end would be caught).
    std::unique_ptr<char[]> cut(new char[3]{'\xe2', '\x82', '\0'});
    EXPECT_EQ(utf8Next(cut.get()), cut.get() + 2);
    EXPECT_EQ(utf8StrLen(cut.get()), 1);

    const char16_t pair[] = u"a\U00010000b";
    // Only the high half of a pair counts two units. Starting on the low half gives 1, so a
    // pointer into the middle of a pair does not skip the b.
    EXPECT_EQ(utf16CharUnits(pair + 1), 2);
    EXPECT_EQ(utf16CharUnits(pair + 2), 1);
    EXPECT_EQ(utf16StrLen(pair), 3);
}

TEST_F(StringUtil, Utf8IsValid) {
    struct Case { const char* text; bool valid; };
    // The rejected texts have a lead byte cut off by the terminator or by a letter, or a
    // continuation byte without a lead.
    const Case cases[] = {
        {"plain", true},       {kMixed, true},        {"\xc3", false},        {"ab\xc3", false},
        {"\x80", false},       {"a\xbf" "b", false},  {"\xe2\x82" "a", false}, {"\xf0\x90\x80", false},
        {"\xc3\xa9\xc3\xa9", true}, {"", true},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8IsValid(c.text), c.valid) << c.text;
    EXPECT_TRUE(utf8IsValid(nullptr));
}

TEST_F(StringUtil, Utf8RemoveChars) {
    struct Case { const char* text; int from, to; const char* want; };
    // The bounds count characters and the end is exclusive: 1 to 3 removes the two-byte é and the
    // b, leaving "ac". An end beyond the text is cut to its length; an empty or reversed range, or
    // a start beyond the end, changes nothing.
    const Case cases[] = {
        {"a\xc3\xa9" "bc", 1, 3, "ac"}, {"abc", 2, 2, "abc"}, {"abc", 2, 1, "abc"},
        {"abc", 1, 99, "a"},            {"abc", 5, 9, "abc"}, {"abc", 0, 1, "bc"},
    };
    for (const Case& c : cases) {
        std::string buffer = c.text;
        utf8RemoveChars(c.from, buffer.data(), c.to);
        // The removal works in place and does not update the size of the std::string, so the text
        // has to be compared up to its terminator.
        EXPECT_STREQ(buffer.c_str(), c.want) << c.text << " " << c.from << ".." << c.to;
    }
}

TEST_F(StringUtil, SmallTextFunctions) {
    const char* text = "abcdef";
    // The c is the third character, so a limit of 3 finds it and a limit of 2 does not. A limit
    // longer than the text stops at the terminator.
    EXPECT_EQ(strnchr(text, 'c', 3), text + 2);
    EXPECT_EQ(strnchr(text, 'c', 2), nullptr);
    EXPECT_EQ(strnchr(text, 'z', 100), nullptr);
    // Only blanks are trimmed, so the tab ends the work and the blank before it stays.
    char padded[] = "name \t  ";
    strTrimTrailingBlanks(padded);
    EXPECT_STREQ(padded, "name \t");

    struct Case {
        int n;
        const char* expected;
    };
    // A negative count copies the whole text, and a count beyond the end copies no more than there
    // is.
    for (Case c : {Case{3, "abc"}, {-1, "abcdef"}, {0, ""}, {40, "abcdef"}}) {
        // The copy belongs to the caller and is released with free, not delete.
        std::unique_ptr<char, decltype(&std::free)> copy(strDupN(c.n, text), &std::free);
        EXPECT_STREQ(copy.get(), c.expected) << c.n;
    }
    EXPECT_EQ(strDupN(2, nullptr), nullptr);
}

// The input is escaped in one pass. The ampersands that the escaping itself writes must not be
// escaped again, while those already in the input must be.
TEST_F(StringUtil, EscapeMarkupLeavesOnlyPlainText) {
    const struct {
        // Held as std::string because the last case has a zero byte inside: three bytes go in and
        // six come out, which a C string could not carry.
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"Veraviri", "Veraviri"},
        {"<b>Vera</b>&", "&lt;b&gt;Vera&lt;/b&gt;&amp;"},
        {"100%", "100&#37;"},
        {"&amp;", "&amp;amp;"},  // an entity already written is text too
        {"&lt;", "&amp;lt;"},
        {"<<>>%%", "&lt;&lt;&gt;&gt;&#37;&#37;"},
        {"a \"b\" 'c' ;", "a \"b\" 'c' ;"},
        {"\xC3\xA9<", "\xC3\xA9&lt;"},  // UTF-8 bytes pass through
        {std::string("a\0<", 3), std::string("a\0&lt;", 6)},
    };
    for (const auto& c : cases) EXPECT_EQ(strEscapeMarkup(std::string_view(c.in)), c.out) << c.in;
    EXPECT_EQ(strEscapeMarkup(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(strEscapeMarkup("<i>"), "&lt;i&gt;") << "the C-string form";
}

TEST_F(StringUtil, Hexadecimal) {
    const unsigned char digest[] = {0x0A, 0xFF, 0x00, 0x00};
    EXPECT_STREQ(bytesToHexStr(4, digest), "0aff0000");  // trailing zero bytes are printed
    const unsigned char zeros[] = {0, 0};
    EXPECT_STREQ(bytesToHexStr(2, zeros), "0000");
    EXPECT_STREQ(bytesToHexStr(0, zeros), "");
    // 300 bytes need 600 digits, to show that long input is printed in full.
    std::vector<unsigned char> many(300, 0xC4);
    EXPECT_EQ(std::string(bytesToHexStr(300, many.data())), [] {
        std::string s;
        for (int i = 0; i < 300; ++i) s += "c4";
        return s;
    }());

    // With an odd number of digits the last one fills the high half of its byte: "abc" gives AB
    // C0. A zero byte follows the data in both forms.
    const unsigned char* odd = hexStrToBytes(3, "abc");
    EXPECT_EQ(odd[0], 0xAB);
    EXPECT_EQ(odd[1], 0xC0);
    EXPECT_EQ(odd[2], 0x00);
    const unsigned char* even = hexStrToBytes(4, "0aFF");
    EXPECT_EQ(even[0], 0x0A);
    EXPECT_EQ(even[1], 0xFF);
    EXPECT_EQ(even[2], 0x00);
    EXPECT_EQ(hexDigitChar(0), '0');
    EXPECT_EQ(hexDigitChar(9), '9');
    EXPECT_EQ(hexDigitChar(10), 'a');
    EXPECT_EQ(hexDigitChar(15), 'f');
}

TEST_F(StringUtil, NameChecks) {
    // Latin letters are outside the Korean alphabet.
    struct Case { const char* text; bool extended, notKorean, badPunct, outer; };
    // The four checks judge independently. The underscore in Jo_e makes it extended but is not bad
    // punctuation. A trailing tab counts both as extended and as outer whitespace, a leading blank
    // only as the latter. Empty text passes all four.
    const Case cases[] = {
        {"Joe", false, true, false, false},
        {"Jo_e", true, true, false, false},
        {"Jos\xc3\xa9", true, true, false, false},
        {"O'Neil", false, true, false, false},
        {"O'Neil-Smith", false, true, true, false},
        {"-", false, false, true, false},
        {"?", false, false, true, false},
        {"12 34", false, false, false, false},
        {"\xea\xb9\x80 12", true, false, false, false},  // Hangul syllable, digits, blank
        {"\xe3\x84\xb1", true, false, false, false},     // compatibility jamo U+3131
        {"\xe4\xb8\x80", true, true, false, false},      // a CJK ideograph is neither
        {" Joe", false, true, false, true},
        {"Joe\t", true, true, false, true},
        {"", false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nameHasExtendedChars(c.text), c.extended) << c.text;
        EXPECT_EQ(strHasInvalidKoreanNameChars(c.text), c.notKorean) << c.text;
        EXPECT_EQ(nameHasBadPunctuation(c.text), c.badPunct) << c.text;
        EXPECT_EQ(strHasOuterWhitespace(c.text), c.outer) << c.text;
    }
    EXPECT_TRUE(isWhitespaceChar('\n'));
    // The vertical tab is not whitespace here, unlike in the standard isspace.
    EXPECT_FALSE(isWhitespaceChar('\v'));
}

TEST_F(StringUtil, StrippingNames) {
    struct Case { bool korean; const char* text; const char* want; };
    // The Korean form drops Latin letters but keeps Hangul, digits and blanks. The other form
    // removes both bytes of an accented letter, and a name made only of invalid characters ends up
    // empty.
    const Case cases[] = {
        {false, "Jo_e!", "Joe"},
        {false, "Zo\xc3\xab" "e", "Zoe"},
        {false, "__a__", "a"},
        {false, "!!!", ""},
        {true, "a\xea\xb9\x80" "b\xec\xb2\xa0 1", "\xea\xb9\x80\xec\xb2\xa0 1"},
        {true, "\xe1\x84\x80" "x", "\xe1\x84\x80"},  // Hangul jamo U+1100 stays
    };
    for (const Case& c : cases) {
        // The strip functions write into the text they are given, so each case works on its own
        // copy.
        std::string buffer = c.text;
        if (c.korean) strStripInvalidKoreanNameChars(buffer.data());
        else strStripInvalidNameChars(buffer.data());
        EXPECT_STREQ(buffer.c_str(), c.want) << c.text;
    }
}

const char* const kBaseWords[] = {"Hall", "fort", nullptr};
// Stands in for the installed lookup: it maps a group name to a list of words ended by null, or
// gives null for an unknown group.
const char* const* wordGroups(const char* name) {
    static const char* const common[] = {"The", nullptr};
    if (std::strcmp(name, "Base") == 0) return kBaseWords;
    if (std::strcmp(name, "Common") == 0) return common;
    return nullptr;
}

TEST_F(StringUtil, BaseWordsComeFromTheInstalledWordGroups) {
    EXPECT_FALSE(strStartsWithBaseWord("Hall of Fame"));  // nothing installed yet
    strSetWordGroupLookup(wordGroups);
    EXPECT_TRUE(strStartsWithBaseWord("hall of Fame"));
    EXPECT_TRUE(strStartsWithBaseWord("FORT Knox"));
    // The base word must be a whole word with more text behind it, so Hallway fails and so does
    // Fort alone. A leading word from the Common group does not help The Hall.
    EXPECT_FALSE(strStartsWithBaseWord("Hallway"));
    EXPECT_FALSE(strStartsWithBaseWord("Fort"));
    EXPECT_FALSE(strStartsWithBaseWord("The Hall"));
    EXPECT_FALSE(strStartsWithBaseWord(nullptr));
    // The lookup is shared state, so it is taken out again for the tests that follow.
    strSetWordGroupLookup(nullptr);
}

TEST_F(StringUtil, NumericHelpers) {
    const float a[3] = {1, 2, 3};
    const float b[3] = {1, 2, 3.0001f};
    const float tiny[3] = {1e-20f, 0, 0};
    const float zero[3] = {0, 0, 0};
    EXPECT_TRUE(vec3NearlyEqual(a, a));
    // The squared distance is 1e-40, below the limit of 1e-32, so the vectors count as equal
    // without being identical.
    EXPECT_TRUE(vec3NearlyEqual(tiny, zero));
    EXPECT_FALSE(vec3NearlyEqual(a, b));  // squared distance 1e-8 is far above 1e-32
    const float one[3] = {1.01f, 0.99f, 1.0f};
    // A single component that is off by 0.05 is enough to fail, while 0.01 in either direction
    // still passes.
    const float off[3] = {1.05f, 1.0f, 1.0f};
    EXPECT_TRUE(vec3NearlyOne(one));
    EXPECT_FALSE(vec3NearlyOne(off));

    EXPECT_EQ(asciiToUpper('a'), 'A');
    EXPECT_EQ(asciiToUpper('z'), 'Z');
    EXPECT_EQ(asciiToUpper('A'), 'A');
    // Only a to z are changed, so a Latin-1 letter such as 0xE9 comes back as it was.
    EXPECT_EQ(asciiToUpper(0xE9), 0xE9);

    struct Trunc { float f; int want; };
    // Truncation goes toward zero, so -1.9 gives -1 and not -2. 16777215 is 2 to the power of 24
    // minus 1 and uses all the significant bits of a float, so a lost bit would show.
    const Trunc truncs[] = {{1.9f, 1},  {-1.9f, -1},           {0.5f, 0},    {-0.0f, 0}, {0.0f, 0},
                            {1.0f, 1},  {16777215.0f, 16777215}, {-123.75f, -123}, {1e-30f, 0}};
    for (const Trunc& t : truncs) EXPECT_EQ(floatTruncToInt(t.f), t.want) << t.f;

    // All twelve values differ, so a skipped or swapped element changes the byte comparison. The
    // destination is the first argument of the copy.
    float src[4][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    float dst[4][3] = {};
    copyMat4(dst, src);
    EXPECT_EQ(std::memcmp(dst, src, sizeof(src)), 0);
}

}  // namespace
