// Splitting lines into words in place, and the text and number helpers beside the tokenizers.
#include "core/tokenize.h"

#include "core/earray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Owns copies of the words and the rest text, because the pointers tokenizeLine gives out lead
// into a buffer that dies when split returns.
struct Split {
    std::vector<std::string> words;
    std::string rest;   // "(null)" when the rest pointer is null
};

// Works on a writable, NUL-terminated copy, since tokenizeLine cuts the words in place. maxWords
// may be at most 16, the number of slots in words.
Split split(std::string text, int maxWords) {
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    char* words[16] = {};
    // Starts at a junk address that is not null, so "(null)" can only come out if tokenizeLine
    // itself stored a null. The address is never meant to be read.
    char* rest = reinterpret_cast<char*>(1);
    int n = tokenizeLine(buf.data(), words, maxWords, &rest);
    Split s;
    for (int i = 0; i < n; ++i) s.words.push_back(words[i]);
    // A null must follow the last word when there is room for one. With n equal to maxWords the
    // slot would lie beyond the limit the tokenizer was given, so it is not looked at.
    if (n < maxWords) {
        EXPECT_EQ(words[n], nullptr) << text;
    }
    s.rest = rest ? rest : "(null)";
    return s;
}

using W = std::vector<std::string>;

TEST(TokenizeLine, SplitsOneLine) {
    struct Case { const char* text; int max; W words; const char* rest; };
    // In the first row the limit of 2 drops "now", yet rest still moves to the next line. In the
    // fifth, \r alone is trimmed like a blank. An unclosed quote gives up the whole line: no
    // words, not even "open", and a null rest. A quote inside a word, as in x"y", is an ordinary
    // character. A newline at the very end leaves a null rest, not an empty one.
    const Case cases[] = {
        {"say \"two words\" now\nnext", 2, {"say", "two words"}, "next"},
        {"say \"two words\" now\nnext", 8, {"say", "two words", "now"}, "next"},
        {"a b c d e", 3, {"a", "b", "c"}, "(null)"},
        {"  a\tb  \r\nline2\r\n", 8, {"a", "b"}, "line2\r\n"},
        {"a b\r", 8, {"a", "b"}, "(null)"},
        {"\nsecond", 8, {}, "second"},
        {"", 8, {}, "(null)"},
        {"\"\" x", 8, {"", "x"}, "(null)"},
        {"open \"quote never closes\nnext", 8, {}, "(null)"},
        {"x\"y\" z", 8, {"x\"y\"", "z"}, "(null)"},
        {"last\n", 8, {"last"}, "(null)"},
    };
    for (const Case& c : cases) {
        Split s = split(c.text, c.max);
        EXPECT_EQ(s.words, c.words) << c.text;
        EXPECT_EQ(s.rest, c.rest) << c.text;
    }
}

TEST(TokenizeLine, NullTextLeavesRestAlone) {
    char* words[2];
    // Never given a value: only its address is compared, to show that a null text leaves the
    // caller's rest pointer as it was.
    char marker;
    char* rest = &marker;
    EXPECT_EQ(tokenizeLine(nullptr, words, 2, &rest), 0);
    EXPECT_EQ(rest, &marker);
}

TEST(TokenizeLineQuoted, RequotesWordsThatNeedIt) {
    char text[] = "-name \"two words\" \"\" plain \"quoted\"";
    char* words[8];
    // The limit comes first here, then the text and the array, unlike tokenizeLine. The text is a
    // local array because the words are cut in place.
    int n = tokenizeLineQuoted(8, text, words);
    ASSERT_EQ(n, 5);
    EXPECT_STREQ(words[0], "-name");
    EXPECT_STREQ(words[1], "\"two words\"");
    EXPECT_STREQ(words[2], "\"\"");
    EXPECT_STREQ(words[3], "plain");
    EXPECT_STREQ(words[4], "quoted");  // nothing in it needs quotes
}

// Runs a strtok-style function over a copy of text until it answers null.
template <class Next>
W collect(const std::string& text, Next next) {
    // The tokenizers write terminators into the text, so each run gets its own buffer. The words
    // are copied into strings before it goes away.
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    W out;
    char* start = buf.data();
    // As with strtok, only the first call passes the text. Later calls pass null, so next has to
    // keep its place in a cursor it captured by reference.
    for (char* t = next(start); t; t = next(nullptr)) {
        out.push_back(t);
        if (out.size() > 20) break;  // a cursor that stops moving
    }
    return out;
}

TEST(StrTok, QuotedAndCursorTokenizers) {
    // Shared by all four lambdas below. Each collect run begins with a fresh text, which replaces
    // the position left over from the previous buffer.
    char* cursor = nullptr;
    auto quoted = [&](char* text) { return strTokQuoted(" \t", text, &cursor, " \t"); };
    EXPECT_EQ(collect("  a \"b c\"\td", quoted), (W{"a", "b c", "d"}));
    // An unclosed quote takes the rest of the text as one word here, whereas tokenizeLine answers
    // no words at all.
    EXPECT_EQ(collect("x \"never closed", quoted), (W{"x", "never closed"}));
    EXPECT_EQ(collect("   ", quoted), W{});
    // Separators and terminators differ: a comma only ends a word.
    auto commas = [&](char* text) { return strTokQuoted(" ", text, &cursor, ","); };
    // The blank is in the separators only, so it is skipped ahead of a word but does not end one.
    // "a b" therefore runs on to the comma.
    EXPECT_EQ(collect("a b,c", commas), (W{"a b", "c"}));

    auto plain = [&](char* text) { return strTokWithCursor(text, &cursor, ",;"); };
    // Runs of delimiters count as one and those at either end vanish, so no empty words come out;
    // strSep further down behaves differently.
    EXPECT_EQ(collect(",,a;b,,c,", plain), (W{"a", "b", "c"}));

    // strNextLine takes nothing but the cursor, so the adapter plants the text there on the first
    // call to fit the shape collect expects.
    auto lines = [&](char* text) {
        if (text) cursor = text;
        return strNextLine(&cursor);
    };
    // Leading blanks of a line are dropped, and lines that are empty or all blanks are skipped
    // rather than returned as "".
    EXPECT_EQ(collect("\n  one\n\ntwo words\n  \n", lines), (W{"one", "two words"}));
}

TEST(StrTok, SepKeepsEmptyTokens) {
    struct Case { const char* text; W tokens; std::string ended; };
    // ended gathers one character per token: the delimiter that closed it, or NUL when the text
    // ran out. The NUL is added as a char because a string built from a literal would stop short
    // of it. In "a," the empty piece after the comma is not reported, while the one before the
    // comma in ",a" is.
    const Case cases[] = {
        {",a", {"", "a"}, std::string(",") + '\0'},
        {"a,,b", {"a", "", "b"}, std::string(",,") + '\0'},
        {"a,", {"a"}, ","},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        // The extra 1 copies the terminator too, so the empty text still gives a one-byte buffer
        // for the cursor to stand on.
        std::vector<char> buf(c.text, c.text + std::strlen(c.text) + 1);
        char* cursor = buf.data();
        W tokens;
        std::string ended;
        // Read only inside the loop, after a call that returned a token and reported its
        // delimiter.
        char e;
        while (char* t = strSepWithDelimiter(&cursor, ",", &e)) {
            tokens.push_back(t);
            ended += e;
        }
        EXPECT_EQ(tokens, c.tokens) << c.text;
        EXPECT_EQ(ended, c.ended) << c.text;
        // At the end the cursor rests on the terminator instead of becoming null, so a further
        // call finds an empty text and answers null again.
        EXPECT_EQ(*cursor, '\0') << c.text;
    }
    char text[] = ",a";
    char* cursor = text;
    EXPECT_STREQ(strSep(&cursor, ","), "");
    EXPECT_STREQ(strSep(&cursor, ","), "a");
    EXPECT_EQ(strSep(&cursor, ","), nullptr);
}

TEST(TokenizeNextLine, SplitsTheFirstLineAndContinuesFromTheCursor) {
    char text[] = "one \"two three\" four\r\nnext line";
    // tokenizeNextLine is not told the array's size, so the array must hold the full
    // kTokenizeNextLineMaxWords pointers.
    char* words[kTokenizeNextLineMaxWords];
    char* rest = nullptr;
    ASSERT_EQ(tokenizeNextLine(text, words, &rest, " ", " "), 3);
    EXPECT_STREQ(words[0], "one");
    EXPECT_STREQ(words[1], "two three");
    EXPECT_STREQ(words[2], "four");
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(rest, "next line");
    // rest is both the text to read and the place for the new rest. That works because its old
    // value is passed by copy before the call overwrites it. The last line leaves null.
    EXPECT_EQ(tokenizeNextLine(rest, words, &rest, " ", " "), 2);
    EXPECT_EQ(rest, nullptr);

    // At most kTokenizeNextLineMaxWords words; the rest of the line stays for the static cursor.
    std::string many;
    // Two words more than the limit, so that some of the line is left over after the call.
    for (int i = 0; i < kTokenizeNextLineMaxWords + 2; ++i) many += "w" + std::to_string(i) + " ";
    std::vector<char> buf(many.begin(), many.end());
    buf.push_back('\0');
    EXPECT_EQ(tokenizeNextLine(buf.data(), words, nullptr, " ", " "), kTokenizeNextLineMaxWords);
    // Goes on inside buf through the static cursor, so buf must still be alive. The expected word
    // is tied to the value of kTokenizeNextLineMaxWords and changes with it.
    EXPECT_STREQ(strTokQuotedStatic(" ", nullptr, " "), "w101");
}

TEST(TokenizeQuotedToList, QuotesHoldBlanks) {
    // keep decides whether the quote characters stay in the words. The words are copied out of the
    // list, and a null text has to read as size 0.
    auto words = [](const char* text, bool keep) {
        char** list = tokenizeQuotedToList(text, keep);
        W out;
        for (int i = 0; i < eaSize(&list); ++i) out.push_back(list[i]);
        return out;
    };
    EXPECT_EQ(words("a \"b c\"  d", false), (W{"a", "b c", "d"}));
    EXPECT_EQ(words("a \"b c\"  d", true), (W{"a", "\"b c\"", "d"}));
    // Quotes in mid-word do not split it: x, the quoted "y z" and w join into one word, and the
    // blank survives.
    EXPECT_EQ(words("x\"y z\"w", false), (W{"xy zw"}));
    // With the quotes kept, an unclosed one gets its closing quote supplied.
    EXPECT_EQ(words("\"open", true), (W{"\"open\""}));
    EXPECT_EQ(words("   ", true), W{});
    EXPECT_EQ(words(nullptr, true), W{});
}

TEST(Strstri, FindsWithoutCase) {
    const char* text = "xxabcxx";
    EXPECT_EQ(strstri(text, "ABC"), text + 2);
    EXPECT_EQ(strstri(text, ""), text);
    EXPECT_EQ(strstri(text, "abd"), nullptr);
    // The first seven characters match and the needle then runs one past the text, so the search
    // has to stop at the terminator.
    EXPECT_EQ(strstri(text, "xxabcxxx"), nullptr);
    EXPECT_EQ(strstri(static_cast<const char*>(nullptr), "a"), nullptr);
    // Held in a variable because the result is compared by address, and two separate "" literals
    // need not share one.
    const char* empty = "";
    EXPECT_EQ(strstri(empty, ""), empty);
}

TEST(FindKeywordValue, ReadsTheFirstMatchingLine) {
    struct Case { const char* text; const char* keyword; const char* value; };
    // The keyword must be a whole word at the start of a line, blanks aside: "titles" is passed
    // over, and so is the title in "other title x". One blank after the keyword is dropped, so the
    // second of two stays in the value. An unclosed quote ends with the line. A missing keyword
    // gives "", not null.
    const Case cases[] = {
        {"name x\n  Title \"Big Day\"\nmore", "title", "Big Day"},
        {"titles long\ntitle short\n", "title", "short"},
        {"\ttitle  two blanks", "title", " two blanks"},
        {"title \"\"", "title", ""},
        {"title \"unclosed\nnext", "title", "unclosed"},
        {"title\nother title x", "title", ""},
        {"nothing here", "title", ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(findKeywordValue(c.text, c.keyword), c.value) << c.text;
    // Values far beyond the string's starting capacity come back whole.
    std::string longValue(3 * kKeywordValueCapacity, 'v');
    std::string text = "key " + longValue + "\n";
    // Compares the characters, not the addresses, because the right-hand side is a std::string.
    EXPECT_EQ(findKeywordValue(text.c_str(), "key"), longValue);
}

TEST(Numbers, ParseAndFormat) {
    struct ParseCase { const char* text; int value; };
    // Digits are gathered across other characters: "abc-12x4" skips abc, takes the minus, then 12
    // and 4, giving -124. A minus after the first digit is ignored, so "12-3" is 123. Values
    // outside the range of int stop at its limits. The lowest int is spelled as a subtraction
    // because 2147483648 does not fit in an int.
    const ParseCase parses[] = {
        {"abc-12x4", -124}, {"12-3", 123}, {"-", 0}, {"none", 0}, {"", 0},
        {"a1b2c3", 123}, {"99999999999999", 2147483647}, {"-99999999999999", -2147483647 - 1},
    };
    for (const ParseCase& c : parses) EXPECT_EQ(strParseFirstInt(c.text), c.value) << c.text;

    struct CommaCase { int value; const char* text; };
    const CommaCase commas[] = {
        {-1234567, "-1,234,567"}, {999, "999"}, {1000, "1,000"}, {0, "0"},
        {-2147483647 - 1, "-2,147,483,648"}, {2147483647, "2,147,483,647"},
    };
    // The longest result, "-2,147,483,648", has 14 characters and needs 15 bytes with its
    // terminator.
    char out[16];
    for (const CommaCase& c : commas) {
        EXPECT_STREQ(intToStrWithCommas(c.value, out), c.text);
        EXPECT_STREQ(intToStrWithCommasStatic(c.value), c.text);
    }

    char text[] = "abcdef";
    // Only the first four characters turn round: abcd becomes dcba and ef stays.
    strReverseN(text, 4);
    EXPECT_STREQ(text, "dcbaef");

    // Zero has no set bit yet gives 0, the same answer as for bit 0, so a caller who cares must
    // check for zero first.
    EXPECT_EQ(lowestSetBitIndex(0), 0);
    EXPECT_EQ(lowestSetBitIndex(1), 0);
    // 0x50 has bits 4 and 6 set, and the lower one counts.
    EXPECT_EQ(lowestSetBitIndex(0x50), 4);
    EXPECT_EQ(lowestSetBitIndex(0x80000000u), 31);
}

TEST(Simpleatof, PlainDecimalsAndFallbacks) {
    struct Case { const char* text; double value; };
    // A number may be followed by # or / and a note. Exponents work, and an empty text is 0. "12x"
    // still yields 12 but also prints a message, which is checked below.
    const Case cases[] = {
        {"12.5", 12.5}, {"-3", -3}, {"12#note", 12}, {"12/x", 12}, {"1.5e0", 1.5},
        {"1.5e3", 1500}, {"12x", 12}, {"", 0}, {"0.25", 0.25}, {"-0.5/c", -0.5}, {"3e2", 300},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(simpleatof(c.text), c.value) << c.text;
    // Capturing starts after the loop, since the "12x" row there prints the same message and would
    // double the expected text.
    testing::internal::CaptureStdout();
    simpleatof("12x");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bad string passed to simpleatof(): 12x\n");
}

TEST(PrintfIf, PrintsOnlyWhenAsked) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(printfIf(0, "no %d", 1), 0);
    // The result is the number of characters printed, as with printf: "yes 2" has 5. The call that
    // prints nothing answers 0.
    EXPECT_EQ(printfIf(1, "yes %d", 2), 5);
    // The text has no newline and may still sit in stdio's buffer, so it is pushed out before the
    // capture is read.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "yes 2");
}

// The scanners against the plain walk over the set they replaced, on random texts over a small
// alphabet (quotes, blanks, bytes above 127 in texts and sets, empty sets): the same words, in
// place, and the same cursor after each.
namespace reference {
// NUL belongs to no set, which lets the loops that look for a set member stop at the end of the
// text. A null set counts as empty.
bool isIn(char c, const char* set) {
    if (!c || !set) return false;
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}
// A null text means going on from the cursor. When only separators are left, the cursor is parked
// on the terminator, so every later call answers null too.
char* tokenStart(char* text, char** cursor, const char* separators) {
    char* p = text ? text : *cursor;
    if (!p) return nullptr;
    while (isIn(*p, separators)) ++p;
    if (!*p) {
        *cursor = p;
        return nullptr;
    }
    return p;
}
// A token that opens with a quote starts behind it and ends at the next quote, whatever the
// terminators are. Any other token ends at the first terminator. The ending character becomes NUL
// and the cursor goes one past it: in "b c",d the token is b c and the cursor stands on the comma.
char* strTokQuoted(const char* separators, char* text, char** cursor, const char* terminators) {
    char* p = tokenStart(text, cursor, separators);
    if (!p) return nullptr;
    char* token = p;
    char* end;
    if (*p == '"') {
        token = p + 1;
        // Null for an unclosed quote, which sends it down the same branch as a word that reaches
        // the end of the text.
        end = std::strchr(token, '"');
    } else {
        end = p;
        while (*end && !isIn(*end, terminators)) ++end;
        // Running into the terminator is not a found end: stepping one past it would put the
        // cursor outside the text.
        if (!*end) end = nullptr;
    }
    if (end) {
        *end = '\0';
        *cursor = end + 1;
    } else {
        *cursor = token + std::strlen(token);
    }
    return token;
}
// One set serves for skipping and for ending, so neighbouring delimiters never produce an empty
// token.
char* strTokWithCursor(char* text, char** cursor, const char* delimiters) {
    char* p = tokenStart(text, cursor, delimiters);
    if (!p) return nullptr;
    char* token = p;
    while (*p && !isIn(*p, delimiters)) ++p;
    // Steps over the delimiter only if there was one, so the cursor never passes the terminator.
    if (*p) *p++ = '\0';
    *cursor = p;
    return token;
}
// Nothing is skipped up front, so a delimiter at the cursor yields an empty token. The empty
// remainder after a final delimiter answers null instead.
char* strSep(char** cursor, const char* delimiters) {
    if (!cursor || !*cursor || !**cursor) return nullptr;
    char* token = *cursor;
    char* p = token;
    while (*p && !isIn(*p, delimiters)) ++p;
    if (*p) *p++ = '\0';
    *cursor = p;
    return token;
}
}  // namespace reference

TEST(TokenizerSets, ScannersMatchThePlainWalk) {
    // A plain array without a terminator, so sizeof gives exactly the number of characters to draw
    // from. The casts are needed because the values above 127 do not fit a signed char.
    const char alphabet[] = {'a', 'b', ' ', ',', '\t', '\n', '"', '=', char(0xC3), char(0xA9), char(0x80), char(0xFF), 'Z'};
    // The draws below use % 8, which must match the number of sets here.
    const char* const sets[] = {"", " ", " \n,\t", ",=", "\xC3\xFF", "a\x80Z", "\"", " \xA9"};
    // A fixed seed gives the same texts on every run, so the n in a failure message can be
    // reproduced.
    unsigned seed = 1;
    // Steps the seed, then returns 15 of its upper bits, 0 to 32767. Unsigned overflow wraps by
    // definition, so the sequence does not depend on the platform.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int n = 0; n < 3000; n++) {
        std::string text;
        for (int k = int(next() % 24); k > 0; k--) text += alphabet[next() % sizeof alphabet];
        const char* seps = sets[next() % 8];
        // About half the rounds end words with the very set that separates them, the rest with an
        // independent draw.
        const char* ends = next() % 2 ? seps : sets[next() % 8];
        // Round-robin over the scanners: 0 and 3 are the quoted one, given its sets as strings or
        // as TokenSet objects, 1 is the cursor one and 2 is strSep.
        const int which = n % 4;
        // Each side needs its own copy, because both write terminators into the text.
        std::string fastText = text, slowText = text;
        char *fastCursor = nullptr, *slowCursor = nullptr;
        // A text has at most 23 characters and each token uses up at least one, so null arrives
        // well before 30. The limit only matters for a cursor that stops moving.
        for (int word = 0; word < 30; word++) {
            char *fast, *slow;
            char* fastStart = word == 0 ? fastText.data() : nullptr;
            char* slowStart = word == 0 ? slowText.data() : nullptr;
            if (which == 0 || which == 3) {
                fast = which == 0 ? strTokQuoted(seps, fastStart, &fastCursor, ends)
                                  : strTokQuotedIn(TokenSet(seps), fastStart, &fastCursor, TokenSet(ends));
                slow = reference::strTokQuoted(seps, slowStart, &slowCursor, ends);
            } else if (which == 1) {
                fast = strTokWithCursor(fastStart, &fastCursor, seps);
                slow = reference::strTokWithCursor(slowStart, &slowCursor, seps);
            } else {
                // strSep has no text parameter, so its cursors are set by hand before the first
                // word.
                if (word == 0) fastCursor = fastText.data(), slowCursor = slowText.data();
                fast = strSep(&fastCursor, seps);
                slow = reference::strSep(&slowCursor, seps);
            }
            // Must stop the test on a difference, since the offsets below would otherwise be
            // computed from a null pointer.
            ASSERT_EQ(fast == nullptr, slow == nullptr) << n << " word " << word;
            if (!slow) break;
            // The two sides live in different buffers, so offsets are compared instead of
            // addresses.
            ASSERT_EQ(fast - fastText.data(), slow - slowText.data()) << n;
            ASSERT_EQ(fastCursor - fastText.data(), slowCursor - slowText.data()) << n;
        }
        // std::string compares its full length, embedded NULs included, so a terminator written in
        // the wrong place shows up here.
        ASSERT_EQ(fastText, slowText) << n;
    }
}

}  // namespace
