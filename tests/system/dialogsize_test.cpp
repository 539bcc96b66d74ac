// The text measures that size dialogs: lines, the longest word, and where a text is cut.
#include "system/dialogsize.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogSize, CountsLinesAndTheLongestWord) {
    struct Case {
        const char* text;
        int lines;
        int longest;
    };
    const Case cases[] = {
        {"", 1, 0},
        {nullptr, 1, 0},
        {"one\ntwo\n", 3, 8},          // only a blank separates words
        {"ab abc a", 1, 3},
        {"word", 1, 4},
        {"  lead and trail  ", 1, 5},
        {"tab\tis not a blank", 1, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(countLines(c.text), c.lines) << (c.text ? c.text : "(null)");
        EXPECT_EQ(longestWordLen(c.text), c.longest) << (c.text ? c.text : "(null)");
    }
}

TEST(DialogSize, CutsAtACharacterBoundary) {
    struct Case {
        const char* text;
        int max;
        int kept;
    };
    const Case cases[] = {
        {"abc", 5, 3},
        {"abc", 3, 3},
        {"abcdef", 4, 4},
        {"ab\xC3\xA9", 3, 2},          // the two bytes of one character stay together
        {"ab\xE2\x82\xAC" "c", 4, 2},  // as do three
        {"ab\xE2\x82\xAC" "c", 5, 5},
        {"", 4, 0},
        {nullptr, 4, 0},
        {"abc", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dialogTextFitLength(c.text, c.max), c.kept) << (c.text ? c.text : "(null)") << " " << c.max;
}

}  // namespace

// A long message, as the fatal box for missing character bins shows, is broken at its blanks.
TEST(DialogSize, WrapsLongLinesAtBlanks) {
    struct Case {
        const char* text;
        int columns;
        const char* wrapped;
    } cases[] = {
        {"short", 10, "short"},
        {"one two three four", 9, "one two\nthree\nfour"},
        {"keep\nits own breaks", 40, "keep\nits own breaks"},
        {"a averyveryverylongword b", 6, "a\naveryveryverylongword\nb"},
        {"blanks   between  ", 40, "blanks between"},
        {"", 5, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(dialogWrapLines(c.text, c.columns), c.wrapped) << c.text;
    EXPECT_EQ(dialogWrapLines(nullptr, 5), "");
    std::string message;
    for (int i = 0; i < 12; ++i) message += "The character definitions need their bins in data/bin. ";
    const std::string wrapped = dialogWrapLines(message.c_str(), 80);
    size_t lines = 0;
    for (size_t at = 0, end; at <= wrapped.size(); at = end + 1, ++lines) {
        end = wrapped.find('\n', at);
        if (end == std::string::npos) end = wrapped.size();
        EXPECT_LE(end - at, 80u) << wrapped.substr(at, end - at);
    }
    EXPECT_GT(lines, 8u);
    EXPECT_EQ(wrapped.front(), 'T');
    EXPECT_EQ(wrapped.back(), '.');
}
