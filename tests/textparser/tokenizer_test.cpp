// The text tokenizer over strings and over files of a scratch game folder and an archive.
#include "textparser/tokenizer.h"

#include "core/arrayold.h"
#include "core/staticdefine.h"
#include "file/gamefolder.h"
#include "file/memarchive.h"
#include "support/errorcapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The reports of one test; the call-site counts start afresh so that no report is held back.
struct ErrorCapture : vtrtest::ErrorCapture {
    ErrorCapture() { errorResetCallSites(); }
};

// Every token, line breaks as "\\n" when lineAware; the tokenizer is destroyed.
std::vector<std::string> drain(Tokenizer* t, bool lineAware = false) {
    // Each token is copied into a std::string before the next call, so the list does not depend on
    // how long the tokenizer keeps a token's text.
    std::vector<std::string> out;
    while (const char* token = tokenizerGet(t, !lineAware)) {
        // The end-of-line token is told by its address, not by its spelling. It is listed as a
        // backslash and an n, two characters, so it cannot be confused with a token that holds a
        // real line feed.
        out.push_back(token == kTokenizerEndOfLine ? "\\n" : token);
    }
    tokenizerDestroy(t);
    return out;
}

// Reads a whole string with length -1, which takes the text up to its NUL. If no tokenizer comes
// back, the failure is recorded and an empty list returned, so a table-driven test goes on with
// its next case instead of using a null pointer.
std::vector<std::string> tokensOf(const std::string& text, bool lineAware = false) {
    Tokenizer* t = TokenizerCreateString(text.c_str(), -1);
    EXPECT_NE(t, nullptr);
    return t ? drain(t, lineAware) : std::vector<std::string>{};
}

using Tokens = std::vector<std::string>;

// Each row gives a text and the full token list expected from it, so a token too many fails as
// surely as one missing. Line breaks are ignored here and act as plain separators.
TEST(Tokenizer, CutsTextIntoTokens) {
    struct Case {
        const char* why;
        const char* text;
        Tokens tokens;
    };
    const Case cases[] = {
        {"separators", "a,b c\td\r\ne", {"a", "b", "c", "d", "e"}},
        {"a word before a quoted string", "word\"two words\"next", {"word", "two words", "next"}},
        {"quote starts after a word, keeping its blanks", "w\"  x \"", {"w", "  x "}},
        {"an empty quoted string", "\"\" x", {"", "x"}},
        {"comment signs inside quotes", "\"a # b // c\" x", {"a # b // c", "x"}},
        {"a comment ends the line", "abc # rest of line\nnext", {"abc", "next"}},
        {"two slashes start a comment", "a // b c\nd", {"a", "d"}},
        {"one slash does not", "a/b /c", {"a/b", "/c"}},
        {"comment signs inside a word", "abc#def x//y", {"abc#def", "x//y"}},
        {"a comment sign last on its line", "a #\nb", {"a", "b"}},
        {"a comment as the last line", "a\n# end", {"a"}},
        {"quoted strings keep escapes literally", "\"a\\nb\"", {"a\\nb"}},
        {"multi-line after a line feed", "<<\nfirst\nsecond>> x", {"first\nsecond", "x"}},
        {"multi-line after CR LF", "<<\r\nfirst>>", {"first"}},
        {"multi-line keeps a second line feed", "<<\n\nx>>", {"\nx"}},
        {"multi-line on one line", "<<a \"b\" c>>", {"a \"b\" c"}},
        {"escaped string", "<&a\\nb\\&\\>c&>d", {"a\nb&>c", "d"}},
        {"a lone less-than sign", "< <a", {"<", "<a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(tokensOf(c.text), c.tokens);
    }
    // An embedded NUL separates.
    std::string nul("a\0b", 3);
    // The length 3 is passed so that the NUL counts as part of the source. The std::string above
    // needs its count for the same reason, since the literal alone would end at "a".
    Tokenizer* t = TokenizerCreateString(nul.data(), 3);
    EXPECT_EQ(drain(t), (Tokens{"a", "b"}));
}

// A run of line feeds and blanks gives one break, and a break with no token after it gives none,
// as the first row shows at its end. Line feeds inside a multi-line string belong to the token and
// are not reported as breaks.
TEST(Tokenizer, LineAwareReadingReportsEachLineBreakOnce) {
    struct Case {
        const char* text;
        Tokens tokens;
    };
    const Case cases[] = {
        {"Key 1\nOther 2\n", {"Key", "1", "\\n", "Other", "2"}},
        {"Key 1   \n\n\n  Other 2", {"Key", "1", "\\n", "Other", "2"}},
        {"a # note\nb", {"a", "\\n", "b"}},
        {"a\"q\"\nb", {"a", "q", "\\n", "b"}},
        {"<<x\ny>> z\nw", {"x\ny", "z", "\\n", "w"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tokensOf(c.text, true), c.tokens);
    }

    Tokenizer* t = TokenizerCreateString("a\nb", -1);
    EXPECT_STREQ(tokenizerGet(t, false), "a");
    // Peeking twice gives the same answer, because a peek consumes nothing.
    EXPECT_EQ(tokenizerPeek(t, false), kTokenizerEndOfLine);
    EXPECT_EQ(tokenizerPeek(t, false), kTokenizerEndOfLine);
    EXPECT_STREQ(tokenizerPeek(t, true), "b");  // ignoring line breaks sees past it
    // The break is still there to be read, although the peek before it looked past it to "b". The
    // line-break flag applies to each call alone.
    EXPECT_EQ(tokenizerGet(t, false), kTokenizerEndOfLine);
    EXPECT_STREQ(tokenizerPeek(t, false), "b");
    EXPECT_STREQ(tokenizerGet(t, false), "b");
    // Null means the end of the source in both modes, and it comes from peek and get alike.
    EXPECT_EQ(tokenizerPeek(t, false), nullptr);
    EXPECT_EQ(tokenizerGet(t, true), nullptr);
    tokenizerDestroy(t);
}

// Takes each text through escape and unescape directly, then through the tokenizer with words on
// both sides, so that the closing sign is shown to end the token where it should.
TEST(Tokenizer, EscapedFormReadsBackUnchanged) {
    const char* texts[] = {"", "plain", "say \"hi\" & <bye>", "back\\slash\\", "two\nlines\r\n", "&>", "<&x&>",
                           "\\n is not a line feed", ">>&&<<"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Room for the worst case: two bytes for each character, two signs of two bytes each, and
        // the NUL. The empty text needs all 5 bytes, for "<&&>" and its NUL.
        std::vector<char> escaped(2 * std::strlen(text) + 5);
        int n = tokenizerEscape(escaped.data(), text);
        EXPECT_EQ(n, int(std::strlen(escaped.data())));
        // The first "&>" found must be the closing one, at n - 2. An "&>" in the text itself has
        // to be written in escaped form, or the token would end early there.
        EXPECT_EQ(std::string(escaped.data()).find("&>"), size_t(n - 2));
        std::vector<char> back(escaped.size());
        EXPECT_EQ(tokenizerUnescape(back.data(), escaped.data()), int(std::strlen(text)));
        EXPECT_STREQ(back.data(), text);
        std::string source = std::string("before ") + escaped.data() + " after";
        EXPECT_EQ(tokensOf(source), (Tokens{"before", text, "after"}));
    }
}

// A define lookup over a map handed in as an untyped context. The pointer returned is into the
// map's own string, so the map must outlive the reading and keep that entry. Null means not found,
// which lets the static list be tried next.
const char* lookupIn(const void* context, const char* name) {
    const auto* defines = static_cast<const std::map<std::string, std::string>*>(context);
    auto it = defines->find(name);
    return it == defines->end() ? nullptr : it->second.c_str();
}

// A static list opens with the row that says integers follow and closes with the end row. Shared
// is also a name in the test's context map, to show which of the two wins.
const StaticDefine kFieldDefines[] = {staticDefineIntRows(), staticDefineInt("flagOne", 1),
                                      staticDefineInt("Shared", 7), staticDefineEnd()};

// Only plain tokens are replaced: the quoted "Ovanu" keeps its text while the bare one becomes 12.
TEST(Tokenizer, PlainTokensNamingADefineGiveItsValue) {
    std::map<std::string, std::string> defines = {{"Shared", "from context"}, {"Ovanu", "12"}};
    Tokenizer* t = TokenizerCreateString("Ovanu \"Ovanu\" flagOne Shared FLAGONE", -1);
    tokenizerSetDefineContext(t, lookupIn, &defines);
    EXPECT_STREQ(tokenizerGet(t, true), "12");
    EXPECT_STREQ(tokenizerGet(t, true), "Ovanu");
    // No list is set yet and the context lacks this name, so the token shows as written. The same
    // token reads as 1 after the list is set, so a peek does not fix its value.
    EXPECT_STREQ(tokenizerPeek(t, true), "flagOne");
    tokenizerSetStaticDefines(t, kFieldDefines);  // the field's list applies from the next peek
    EXPECT_STREQ(tokenizerGet(t, true), "1");
    EXPECT_STREQ(tokenizerGet(t, true), "from context");  // the context comes first
    // FLAGONE finds flagOne, so the static list is searched without regard to case.
    EXPECT_STREQ(tokenizerGet(t, true), "1");
    tokenizerDestroy(t);
}

// A plain token is handed out piece by piece, with each parenthesis a part of its own, while the
// quoted "g(x)" stays whole. Reading parts is line-aware, so the break after h is reported.
TEST(Tokenizer, PartsSplitPlainTokensAtParentheses) {
    Tokenizer* t = TokenizerCreateString("f(a(b)) \"g(x)\" h\nk", -1);
    Tokens parts;
    int n = 0;
    // Nine parts lie before the line break: seven from f(a(b)), then the quoted string and h.
    for (int i = 0; i < 9; ++i) {
        const char* part = tokenizerGetPart(t, &n);
        ASSERT_NE(part, nullptr);
        // A part is a pointer and a length, so its text is built from n characters and not read up
        // to a NUL. For "f(a(b))" the first part has n = 1.
        parts.push_back(part == kTokenizerEndOfLine ? "\\n" : std::string(part, size_t(n)));
    }
    EXPECT_EQ(parts, (Tokens{"f", "(", "a", "(", "b", ")", ")", "g(x)", "h"}));
    const char* part = tokenizerPeekPart(t, &n);
    EXPECT_EQ(part, kTokenizerEndOfLine);
    EXPECT_EQ(tokenizerGetPart(t, &n), kTokenizerEndOfLine);
    part = tokenizerGetPart(t, &n);
    EXPECT_EQ(std::string(part, size_t(n)), "k");
    EXPECT_EQ(tokenizerGetPart(t, &n), nullptr);
    tokenizerDestroy(t);
}

// An open quote loses the rest of its line and reading resumes on the next one, while an open
// multi-line string loses everything to the end of the source. Each gives one report, with the
// line where the string began.
TEST(Tokenizer, LexicalErrorsAreReportedAndReadingGoesOn) {
    struct Case {
        const char* why;
        std::string text;
        Tokens tokens;
        const char* message;
    };
    const Case cases[] = {
        {"a quote without its end", "a \"open\nb c", {"a", "b", "c"}, "no end of string found in , line 1"},
        {"a quote open at the end", "a\n\"open", {"a"}, "no end of string found in , line 2"},
        {"a word ending in an open quote", "a\"", {"a"}, "no end of string found"},
        {"a multi-line string without its end", "x\n<<never\nclosed", {"x"},
         "no end of multi-line string started on , line 2"},
        {"an escaped string without its end", "<&never", {}, "no end of multi-line string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ErrorCapture errors;
        // The flag is global and stays set until cleared, so without this a case could pass on the
        // error of the case before it.
        parserClearErrorFlag();
        EXPECT_EQ(tokensOf(c.text), c.tokens);
        // An assertion that stops the test, because the message below indexes the first report and
        // needs it to exist.
        ASSERT_EQ(errors.count(), 1u);
        EXPECT_TRUE(errors.saw(c.message)) << errors.texts()[0];
        EXPECT_TRUE(parserErrorFlag());
    }
}

TEST(Tokenizer, LocationNamesTheLastConsumedTokensLine) {
    ErrorCapture errors;
    Tokenizer* t = TokenizerCreateString("a\n\nb <<x\ny>>\n  bad\n", -1);
    EXPECT_STREQ(tokenizerGet(t, true), "a");
    EXPECT_STREQ(tokenizerLocation(t), ", line 1");
    // A token peeked on a later line does not move the place: a value missing from the end of
    // a line is reported on that line.
    EXPECT_STREQ(tokenizerPeek(t, false), kTokenizerEndOfLine);
    EXPECT_STREQ(tokenizerPeek(t, true), "b");
    EXPECT_EQ(tokenizerLine(t), 1);
    tokenizerGet(t, true);
    EXPECT_EQ(tokenizerLine(t), 3);
    EXPECT_STREQ(tokenizerGet(t, true), "x\ny");
    EXPECT_STREQ(tokenizerLocation(t), ", line 3");
    parserClearErrorFlag();
    // This call takes the next token itself and names it in its report, together with that token's
    // own line. Nothing is left to read afterwards, as the last peek shows.
    EXPECT_EQ(parserUnrecognizedToken(t), 1);
    EXPECT_TRUE(parserErrorFlag());
    EXPECT_TRUE(errors.saw("Parser: unrecognized token bad in , line 5")) << errors.texts()[0];
    EXPECT_EQ(tokenizerPeek(t, true), nullptr);
    tokenizerDestroy(t);
}

// A null text, an empty text and a length of 0 are each refused with a null result and a report of
// their own, which makes three.
TEST(Tokenizer, EmptyStringsAreRefused) {
    ErrorCapture errors;
    EXPECT_EQ(TokenizerCreateString(nullptr, -1), nullptr);
    EXPECT_EQ(TokenizerCreateString("", -1), nullptr);
    EXPECT_EQ(TokenizerCreateString("abc", 0), nullptr);
    EXPECT_EQ(errors.count(), 3u);
    EXPECT_TRUE(errors.saw("Empty string passed into TokenizerCreateString()"));
    // A length shorter than the text ends the source there.
    EXPECT_EQ(drain(TokenizerCreateString("abc def", 5)), (Tokens{"abc", "d"}));
}

// Text whose token at offset `at` is `token`, with short words before it.
std::string placed(size_t at, const std::string& token, const std::string& after = " tail") {
    // Whole lines of 5 bytes are added first, and blanks then fill the gap up to the exact offset.
    // For at = 11990 the lines stop at 11985 and 5 blanks follow, so the token begins at byte
    // 11990.
    std::string text;
    while (text.size() + 6 < at) text += "word\n";
    // The loop stops short of the offset, so for the offsets used here 2 to 6 blanks remain and
    // the last word never touches the token.
    text.append(at - text.size(), ' ');
    return text + token + after;
}

// Moves each kind of token over a set of start offsets, so that it begins or continues where the
// tokenizer has to fetch more text. A slip there would split the token, lose a piece of it or
// repeat one.
TEST(Tokenizer, TokensAcrossTheRefillLimitsReadWhole) {
    const std::string quoted(11500, 'q');
    const std::string lines = [] {
        std::string s;
        for (int i = 0; i < 900; ++i) s += "line " + std::to_string(i) + "\n";
        return s;
    }();
    std::string escapedSource(2 * lines.size() + 5, '\0');
    // Escaping returns the length written without the NUL, so the resize drops the unused tail of
    // the worst-case buffer.
    escapedSource.resize(size_t(tokenizerEscape(escapedSource.data(), lines.c_str())));
    struct Case {
        const char* why;
        std::string token;
        std::string expected;
    };
    const Case cases[] = {
        {"quoted", "\"" + quoted + "\"", quoted},
        {"multi-line", "<<" + lines + ">>", lines},
        {"escaped", escapedSource, lines},
        {"a plain word longer than the last 302 bytes", std::string(2000, 'p'), std::string(2000, 'p')},
    };
    for (const Case& c : cases) {
        for (size_t at : {size_t(11990), size_t(11999), size_t(12005), size_t(23000), size_t(23690),
                          size_t(23990)}) {
            SCOPED_TRACE(std::string(c.why) + " at " + std::to_string(at));
            // A new capture for each placement, so that the count of 0 below speaks for this
            // offset alone.
            ErrorCapture errors;
            std::string text = placed(at, c.token);
            // The text is held in a local that outlives the tokenizer, as reading goes on through
            // the calls that follow.
            Tokenizer* t = TokenizerCreateString(text.c_str(), -1);
            const char* token = nullptr;
            int words = 0;
            while ((token = tokenizerGet(t, true)) && std::strcmp(token, "word") == 0) ++words;
            ASSERT_NE(token, nullptr);
            EXPECT_EQ(std::string(token), c.expected);
            EXPECT_STREQ(tokenizerGet(t, true), "tail");
            EXPECT_EQ(tokenizerGet(t, true), nullptr);
            EXPECT_EQ(errors.count(), 0u);
            // Shows that no filler word was lost or read twice while refilling. At 11990 there are
            // 11985 / 5 = 2397 words, and (11990 - 2) / 5 also gives 2397.
            EXPECT_EQ(words, int((at - 2) / 5));
            tokenizerDestroy(t);
        }
    }
}

// Text whose single token is longer than the window, of each kind; the line after it.
struct LongToken {
    const char* why;
    std::string text;
    // The long token's text as the tokenizer should return it. For the row with a leading word
    // this leaves out the "w", which comes as a separate token before it.
    std::string expected;
    int lines;  // line feeds inside
};
std::vector<LongToken> longTokens() {
    std::string lines;
    // The lines hold a lone & and a lone >, so the escaped form has signs to escape and the
    // multi-line form shows that a single > does not end it.
    for (int i = 0; lines.size() < 70000; ++i) lines += "line " + std::to_string(i) + " & >\n";
    std::string escaped(2 * lines.size() + 5, '\0');
    escaped.resize(size_t(tokenizerEscape(escaped.data(), lines.c_str())));
    // Counted from the text and not from the loop, because the number of lines follows from the
    // size limit.
    int feeds = int(std::count(lines.begin(), lines.end(), '\n'));
    std::string words;
    while (words.size() < 50000) words += "two words, ";
    return {
        {"plain", std::string(30000, 'z'), std::string(30000, 'z'), 0},
        {"quoted", "\"" + words + "\"", words, 0},
        {"quoted after a word", "w\"" + words + "\"", words, 0},
        {"multi-line", "<<" + lines + ">>", lines, feeds},
        {"escaped", escaped, lines, 0},  // its line feeds are written as \n
    };
}

TEST(Tokenizer, TokensLongerThanTheWindowReadWhole) {
    for (const LongToken& c : longTokens()) {
        SCOPED_TRACE(c.why);
        ErrorCapture errors;
        parserClearErrorFlag();
        // The 23000 blanks put the start of the token far into the text, so it has to be completed
        // from text beyond the part already held.
        std::string text = "a\n" + std::string(23000, ' ') + c.text + "\nb";
        Tokens tokens = tokensOf(text);
        // This row gives "w" before the long string, and dropping it leaves the same three tokens
        // as the other rows.
        if (std::string(c.why) == "quoted after a word") tokens.erase(tokens.begin() + 1);
        ASSERT_EQ(tokens.size(), 3u);
        EXPECT_EQ(tokens[1], c.expected);
        EXPECT_EQ(tokens[2], "b");
        EXPECT_EQ(errors.count(), 0u);
        EXPECT_FALSE(parserErrorFlag());
        // The text is read a second time because draining keeps no line numbers and destroys its
        // tokenizer.
        Tokenizer* t = TokenizerCreateString(text.c_str(), -1);
        int lineOfB = 0;
        while (const char* token = tokenizerGet(t, true))
            lineOfB = std::strcmp(token, "b") == 0 ? tokenizerLine(t) : lineOfB;
        EXPECT_EQ(lineOfB, 3 + c.lines);
        tokenizerDestroy(t);
    }
}

TEST(Tokenizer, TokensBeyondTheLargestWindowAreReported) {
    ErrorCapture errors;
    std::string text = "a " + std::string(size_t(kTokenizerWindowMax) + 10, 'z') + " b";
    Tokens tokens = tokensOf(text);
    // The window's worth of it is dropped; reading goes on after it.
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0], "a");
    // Of the kTokenizerWindowMax + 10 letters, kTokenizerWindowMax - 1 are dropped, and the 11
    // left over come out as an ordinary token.
    EXPECT_EQ(tokens[1], std::string(11, 'z'));
    EXPECT_EQ(tokens[2], "b");
    EXPECT_TRUE(errors.saw("Tokenizer: token too long in"));
}

// If a refill forgot that it was inside a comment, the rest of the c's would come out as a token
// between "a" and "b".
TEST(Tokenizer, ALongCommentLineIsSkippedWhole) {
    std::string text = "a #" + std::string(40000, 'c') + "\nb";
    EXPECT_EQ(tokensOf(text), (Tokens{"a", "b"}));
}

// Tests over real files: put() writes them into the scratch folder, start() follows once they are
// all there, and the paths given to the tokenizer leave out the data/ prefix.
class TokenizerFiles : public vtrtest::GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        // The error flag outlives a test, so it is cleared here for the tests that check it at
        // their end.
        parserClearErrorFlag();
    }
    std::vector<std::string> fileTokens(const char* path, bool lineAware = false) {
        // The false asks for a report when the file is empty; with true an empty file gives null
        // silently.
        Tokenizer* t = tokenizerCreateFile(path, false);
        EXPECT_NE(t, nullptr) << path;
        return t ? drain(t, lineAware) : std::vector<std::string>{};
    }
};

TEST_F(TokenizerFiles, EncodingSignatures) {
    ErrorCapture errors;
    // The UTF-8 signature is skipped before the line is examined, so an include right behind it
    // still counts as standing at the start of its line.
    put("data/utf8.txt", "\xEF\xBB\xBFinclude other.txt\nfirst");
    put("data/other.txt", "included");
    // The length 4 keeps the NUL byte, which a plain literal would lose. Both 16-bit signatures
    // are refused outright, without an attempt to convert the text.
    put("data/le.txt", std::string("\xFF\xFEx\0", 4));
    put("data/be.txt", std::string("\xFE\xFF\0x", 4));
    put("data/empty.txt", "");
    start();
    EXPECT_EQ(fileTokens("utf8.txt"), (Tokens{"included", "first"}));
    EXPECT_EQ(errors.count(), 0u);
    EXPECT_EQ(tokenizerCreateFile("le.txt", false), nullptr);
    // The true silences the report for an empty file but not this one, hence two reports for the
    // two files.
    EXPECT_EQ(tokenizerCreateFile("be.txt", true), nullptr);
    EXPECT_EQ(errors.count(), 2u);
    EXPECT_TRUE(errors.saw("Tokenizer: le.txt is a unicode file and cannot be opened"));
    errors.clear();
    EXPECT_EQ(tokenizerCreateFile("empty.txt", true), nullptr);
    EXPECT_EQ(errors.count(), 0u);
    EXPECT_EQ(tokenizerCreateFile("empty.txt", false), nullptr);
    EXPECT_TRUE(errors.saw("Tokenizer: empty.txt is empty"));
    errors.clear();
    EXPECT_EQ(tokenizerCreateFile("missing.txt", false), nullptr);
    EXPECT_EQ(errors.count(), 0u);  // verbose output only
}

TEST_F(TokenizerFiles, IncludeOnlyAtALineStartFollowedByABlank) {
    ErrorCapture errors;
    // The keyword counts in any letter case, but only in the first column and with a space right
    // after it. The line with a tab there and the indented one give plain tokens. Further blanks,
    // a backslash in the path and words after the name are all accepted.
    put("data/defs/main.txt",
        "Start\n"
        "INCLUDE defs/a.txt\n"
        "x include defs/a.txt\n"
        "include\tdefs/a.txt\n"
        "   include defs/a.txt\n"
        "inCLude  \t defs\\a.txt after\n"
        "End");
    put("data/defs/a.txt", "A1 A2");
    start();
    EXPECT_EQ(fileTokens("defs/main.txt"),
              (Tokens{"Start", "A1", "A2", "x", "include", "defs/a.txt", "include", "defs/a.txt", "include",
                      "defs/a.txt", "A1", "A2", "after", "End"}));
    EXPECT_EQ(errors.count(), 0u);
    EXPECT_FALSE(parserErrorFlag());
}

// An included file stands in place of its include line, with one break on either side of its
// tokens. deeper.txt ends in a line feed and inc.txt does not, yet neither gives a doubled or a
// missing break.
TEST_F(TokenizerFiles, IncludedFilesReadInPlaceWithLineBreaks) {
    put("data/main.txt", "Key 1 include x\ninclude inc.txt\nKey 2\ninclude inc.txt");
    put("data/inc.txt", "Inner 5\ninclude deeper.txt\nInner 6");
    put("data/deeper.txt", "Deep\n");
    start();
    EXPECT_EQ(fileTokens("main.txt", true),
              (Tokens{"Key", "1", "include", "x", "\\n", "Inner", "5", "\\n", "Deep", "\\n", "Inner", "6", "\\n",
                      "Key", "2", "\\n", "Inner", "5", "\\n", "Deep", "\\n", "Inner", "6"}));
    Tokenizer* t = tokenizerCreateFile("main.txt", false);
    while (const char* token = tokenizerGet(t, true)) {
        if (std::strcmp(token, "Deep") == 0) {
            EXPECT_STREQ(tokenizerFileName(t), "deeper.txt");
            EXPECT_STREQ(tokenizerLocation(t), "deeper.txt, line 1");
        }
        if (std::strcmp(token, "6") == 0) {
            EXPECT_STREQ(tokenizerLocation(t), "inc.txt, line 3");
        }
        if (std::strcmp(token, "2") == 0) {
            EXPECT_STREQ(tokenizerLocation(t), "main.txt, line 3");
        }
    }
    tokenizerDestroy(t);
}

TEST_F(TokenizerFiles, AMissingIncludeIsReportedOnceAndTheRestIsRead) {
    ErrorCapture errors;
    put("data/main.txt", "a\nb\ninclude nowhere.txt\nc d\n");
    start();
    EXPECT_EQ(fileTokens("main.txt"), (Tokens{"a", "b", "c", "d"}));
    ASSERT_EQ(errors.count(), 1u);
    EXPECT_TRUE(errors.saw("Tokenizer: error opening include file nowhere.txt referenced in main.txt, line 3"))
        << errors.texts()[0];
    EXPECT_TRUE(parserErrorFlag());
}

TEST_F(TokenizerFiles, TokensLongerThanTheWindowReadWholeFromFiles) {
    std::string text = "a\n";
    std::vector<std::string> expected = {"a"};
    for (const LongToken& c : longTokens()) {
        // This kind gives two tokens, which would break the rule of one expected entry for each
        // text.
        if (std::string(c.why) == "quoted after a word") continue;
        text += c.text + "\n";
        expected.push_back(c.expected);
    }
    put("data/long.txt", text + "b");
    start();
    expected.push_back("b");
    ErrorCapture errors;
    EXPECT_EQ(fileTokens("long.txt"), expected);
    EXPECT_EQ(errors.count(), 0u);
}

TEST_F(TokenizerFiles, SelfIncludesStopAtTheDepthLimit) {
    ErrorCapture errors;
    put("data/loop.txt", "x\ninclude loop.txt\ny");
    start();
    Tokens tokens = fileTokens("loop.txt");
    // The outer file and kTokenizerIncludeDepthMax nested readings give an x and a y each. The y's
    // show that every level is resumed after the refused include.
    EXPECT_EQ(tokens.size(), size_t(2 * (kTokenizerIncludeDepthMax + 1)));
    EXPECT_EQ(errors.count(), 1u) << errors.texts()[0];
    EXPECT_TRUE(errors.saw("nested too deeply"));
}

// Two includes in each file double the readings at each level, so the depth limit alone would let
// them grow as a power of two. A separate limit on the total number ends that.
TEST_F(TokenizerFiles, IncludesThatMultiplyStopAtTheCountLimit) {
    ErrorCapture errors;
    put("data/twice.txt", "x\ninclude twice.txt\ninclude twice.txt\n");
    start();
    Tokens tokens = fileTokens("twice.txt");
    EXPECT_EQ(tokens.size(), size_t(kTokenizerIncludeCountMax + 1));  // each file read gives an x
    EXPECT_TRUE(errors.saw("Tokenizer: too many include files, twice.txt not read in twice.txt"));
}

TEST_F(TokenizerFiles, ExcludedIncludesAreListedButNotRead) {
    put("data/main.txt", "a\ninclude d_dev/x.txt\ninclude inc.txt\nb");
    put("data/d_dev/x.txt", "never");
    put("data/inc.txt", "i");
    start();
    FileList list = nullptr;
    fileListCreate(&list);
    // The tokenizer is given the address of a local variable, so it is reset to null below before
    // the list is destroyed.
    tokenizerSetFileList(&list);
    // The file under d_dev gives no tokens and no error, but its path still appears in the list.
    EXPECT_EQ(fileTokens("main.txt"), (Tokens{"a", "i", "b"}));
    tokenizerSetFileList(nullptr);
    std::vector<std::string> paths;
    for (int i = 0; i < fileListSize(&list); ++i) paths.push_back(list[i]->path);
    EXPECT_EQ(paths, (std::vector<std::string>{"d_dev/x.txt", "inc.txt", "main.txt"}));
    fileListDestroy(&list);
}

TEST_F(TokenizerFiles, FilesAreReadThroughTheWindowAndFromArchives) {
    vtrtest::MemArchives archives;
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "Name" + std::to_string(i) + " \"quoted " + std::to_string(i) + "\"\n";
    // The chain goes from a disk file to one in an archive and back to a disk file, so both kinds
    // of source are suspended and resumed.
    archives.add("./piggs/defs.pigg", {{"defs/packed.txt", "include defs/big.txt\nLast", 100}});
    put("data/defs/big.txt", big);
    put("data/top.txt", "include defs/packed.txt\nEnd");
    put("piggs/keep.txt", "k");
    start();
    Tokens tokens = fileTokens("top.txt");
    // Two tokens for each of the 20000 lines, then Last and End. Line i gives its name at 2 * i
    // and its quoted text at 2 * i + 1, so the last quoted text is at 39999.
    ASSERT_EQ(tokens.size(), 40002u);
    EXPECT_EQ(tokens[0], "Name0");
    EXPECT_EQ(tokens[39999], "quoted 19999");
    EXPECT_EQ(tokens[40000], "Last");
    EXPECT_EQ(tokens[40001], "End");
    // Steps of 997 lines sample the whole file, so a token lost or doubled at a refill would shift
    // the later samples and show.
    for (int i = 0; i < 20000; i += 997) EXPECT_EQ(tokens[size_t(2 * i + 1)], "quoted " + std::to_string(i));
}

}  // namespace
