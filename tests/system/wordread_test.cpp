// Whitespace tests, trimming, the word reader and byte widening.
#include "system/wordread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> readAll(std::string& buffer) {
    // The reader keeps its position between calls and wordReaderNext() takes no argument, so one
    // text can be read at a time and a new init replaces the last.
    wordReaderInit(buffer.data());
    std::vector<std::string> words;
    while (char* w = wordReaderNext()) words.push_back(w);
    return words;
}

TEST(WordRead, BlankTests) {
    struct Case { const char* text; bool blank, alnum; };
    // The empty text passes both tests, as no character in it speaks against either.
    const Case cases[] = {
        {"", true, true}, {" \t\r\n\v\f", true, false}, {"a", false, true},
        {"  x ", false, false}, {"abc123", false, true}, {"ab_c", false, false}, {"\xe9", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strIsBlank(c.text), c.blank) << c.text;
        EXPECT_EQ(strIsAlnum(c.text), c.alnum) << c.text;
    }
    EXPECT_TRUE(strIsBlank(nullptr));
    // 0x120 is cut to 0x20, the space.
    EXPECT_TRUE(isSpaceChar(0x100 + ' '));  // only the low 8 bits count
    EXPECT_FALSE(isSpaceChar(0xA0));
    EXPECT_STREQ(strSkipSpaces(" \t word "), "word ");
}

TEST(WordRead, TrimTrailingSpacesStopsAtTheStart) {
    char buffer[] = "x   \t";
    char* text = buffer + 1;  // a text of spaces only, behind a byte that must survive
    EXPECT_EQ(strTrimTrailingSpaces(&text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(buffer[0], 'x');
    char word[] = "word \n";
    char* w = word;
    strTrimTrailingSpaces(&w);
    EXPECT_STREQ(word, "word");
}

TEST(WordRead, ReaderSplitsAtBlanksAndQuotes) {
    struct Case { const char* text; std::vector<std::string> words; };
    // The second blank in "one  two" ends an empty word at once, while the blanks behind a closing
    // quote are skipped together. A tab does not separate, and a trailing blank adds no empty
    // word.
    const Case cases[] = {
        {"a \"b c\" d", {"a", "b c", "d"}},
        {"one  two", {"one", "", "two"}},  // only one blank separates
        {"\"quoted\"   next", {"quoted", "next"}},
        {"tail \"no close", {"tail", "no close"}},  // the unclosed word comes once
        {"a\tb", {"a\tb"}},
        {"", {}},
        {"end ", {"end"}},
    };
    for (const Case& c : cases) {
        std::string buffer = c.text;
        EXPECT_EQ(readAll(buffer), c.words) << c.text;
    }
    // The buffers died with the loop body, so the reader must drop its pointer before it is asked
    // again.
    wordReaderClear();
    EXPECT_EQ(wordReaderNext(), nullptr);
}

TEST(WordRead, TypedReads) {
    std::string buffer = "12 -3.5 \"   \" \"  line text  \"";
    wordReaderInit(buffer.data());
    int i = 0;
    float f = 0;
    char* line = nullptr;
    EXPECT_EQ(wordReaderGetInt(&i), 1);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(wordReaderGetFloat(&f), 1);
    EXPECT_FLOAT_EQ(f, -3.5f);
    // Quotes keep inner blanks in a word, but this read also trims both ends.
    EXPECT_EQ(wordReaderGetLine(&line), 1);  // the blank word is skipped
    EXPECT_STREQ(line, "line text");
    EXPECT_EQ(wordReaderGetLine(&line), 0);
    EXPECT_EQ(wordReaderGetInt(&i), 0);
    EXPECT_EQ(wordReaderGetFloat(&f), 0);
    wordReaderClear();
}

TEST(WordRead, Widening) {
    char16_t out[8];
    // Each byte keeps its value: 0xE9 becomes U+00E9, where sign extension would give 0xFFE9. The
    // count leaves out the terminator.
    EXPECT_EQ(strToWide(out, "a\xe9z"), 3);
    EXPECT_EQ(std::u16string(out), u"a\u00e9z");
    EXPECT_EQ(strToWideN(out, "abcdef", 3), 3);
    EXPECT_EQ(std::u16string(out), u"abc");
    // The limit of 5 does not read past the end of "ab". out[2] still held 'c', so the comparison
    // below also proves that a terminator is written.
    EXPECT_EQ(strToWideN(out, "ab", 5), 2);
    EXPECT_EQ(std::u16string(out), u"ab");
}

}  // namespace
