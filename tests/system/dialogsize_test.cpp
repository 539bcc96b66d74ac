// The text measures that size dialogs: lines and the longest word.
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

}  // namespace
