// Splitting lines into words in place.
#include "core/tokenize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Split {
    std::vector<std::string> words;
    std::string rest;   // "(null)" when the rest pointer is null
};

Split split(std::string text, int maxWords) {
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    char* words[16] = {};
    char* rest = reinterpret_cast<char*>(1);
    int n = tokenizeLine(buf.data(), words, maxWords, &rest);
    Split s;
    for (int i = 0; i < n; ++i) s.words.push_back(words[i]);
    if (n < maxWords) {
        EXPECT_EQ(words[n], nullptr) << text;
    }
    s.rest = rest ? rest : "(null)";
    return s;
}

using W = std::vector<std::string>;

TEST(TokenizeLine, SplitsOneLine) {
    struct Case { const char* text; int max; W words; const char* rest; };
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
    char marker;
    char* rest = &marker;
    EXPECT_EQ(tokenizeLine(nullptr, words, 2, &rest), 0);
    EXPECT_EQ(rest, &marker);
}

TEST(TokenizeLineQuoted, RequotesWordsThatNeedIt) {
    char text[] = "-name \"two words\" \"\" plain \"quoted\"";
    char* words[8];
    int n = tokenizeLineQuoted(8, text, words);
    ASSERT_EQ(n, 5);
    EXPECT_STREQ(words[0], "-name");
    EXPECT_STREQ(words[1], "\"two words\"");
    EXPECT_STREQ(words[2], "\"\"");
    EXPECT_STREQ(words[3], "plain");
    EXPECT_STREQ(words[4], "quoted");  // nothing in it needs quotes
}

}  // namespace
