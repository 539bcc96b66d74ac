// The printf engine: served directives, limits and results, hand-off to the C library, measuring.
#include "system/strprintf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Pairs the return value with what was left in the buffer, so one table row can check both. The
// text is an owned copy, which lets the rows be built first and compared later, after the buffer
// they came from is gone.
struct Out {
    int result;
    std::string text;  // up to the terminator, or every written byte when there is none
};

// Formats into a 64-byte buffer pre-filled with '#', reading size and count as given. The
// format goes through a parameter so the Windows size prefixes can be exercised.
Out engine(int size, int count, const char* format, ...) {
    // The buffer stays at 64 bytes whatever size the caller names, so a table row must not pass a
    // size above 64.
    char buffer[64];
    // The fill tells written bytes from untouched ones when no terminator is stored, so expected
    // output must not itself contain '#'.
    std::memset(buffer, '#', sizeof(buffer));
    va_list args;
    va_start(args, format);
    int result = bufVPrintf(buffer, size, count, format, args);
    va_end(args);
    // A plain strlen could run off the end here: with count 3 and "abc" the buffer holds "abc"
    // followed by 61 '#', so n is 64 and the text is then cut at the first '#'.
    size_t n = strnlen(buffer, sizeof(buffer));
    std::string text(buffer, n);
    // Without a terminator only the bytes before the first untouched '#' were written.
    if (n == sizeof(buffer)) text = text.substr(0, text.find('#'));
    return {result, text};
}

// Gives the C library's own rendering as the reference for handed-off formats. Output beyond 511
// characters would be cut here and make the comparison misleading.
std::string library(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

TEST(BufPrintf, ServedDirectives) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { Out got; const char* want; };
    // The engine calls run while the table is being built; the loop below only compares stored
    // results.
    const Case cases[] = {
        {engine(64, -1, ""), ""},
        {engine(64, -1, "100%%"), "100%"},
        {engine(64, -1, "%s", static_cast<const char*>(nullptr)), "(null)"},
        {engine(64, -1, "[%s|%s]", "a", ""), "[a|]"},
        {engine(64, -1, "%d %i %d", 0, -42, std::numeric_limits<int>::min()), "0 -42 -2147483648"},
        {engine(64, -1, "%d", std::numeric_limits<int>::max()), "2147483647"},
        {engine(64, -1, "%f", 1.5), "1.500000"},
        {engine(64, -1, "%F", 2.0), "2"},
        {engine(64, -1, "%F", 0.125), "0.125"},
        {engine(64, -1, "%F", 2.5), "2.5"},
        {engine(64, -1, "%F", 100.0), "100"},
        {engine(64, -1, "%F", 0.0), "0"},
        {engine(64, -1, "%F", -1.75), "-1.75"},
        {engine(64, -1, "%F", 0.1), "0.1"},  // narrowed to float, then six decimals
        {engine(64, -1, "%F|%F|%F", inf, nan, 1e39), "0|0|0"},  // 1e39 is infinite as a float
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.text, c.want);
        // With count -1 and enough room, the result is the text length without the terminator.
        EXPECT_EQ(c.got.result, int(std::strlen(c.want))) << c.want;
    }
}

TEST(BufPrintf, HugeFloatIsNotCut) {
    // 1e300 has 301 digits before the point, and "%f" adds a point and six decimals, 308
    // characters in all. The 64-byte buffer keeps 63 and the result reports that cut length.
    Out got = engine(64, -1, "%f", 1e300);  // buffer too small: compare the length only
    EXPECT_EQ(got.result, 63);
    // The largest negative double needs 317 characters: a sign, 309 digits, the point and six
    // decimals. It therefore fits in 400 and can be compared in full.
    char big[400];
    char want[400];
    std::snprintf(want, sizeof(want), "%f", -1.7976931348623157e308);
    EXPECT_EQ(bufPrintf(big, sizeof(big), "%f", -1.7976931348623157e308), int(std::strlen(want)));
    EXPECT_STREQ(big, want);
}

TEST(BufPrintf, LimitsAndResults) {
    struct Case {
        const char* name;
        Out got;
        int result;
        const char* text;
    };
    // The same overflow has two results. In a size of 4, the served "abcdef" leaves "abc" and
    // returns 3, while the handed-off "%xdef" with 0xabc also leaves "abc" but returns -1.
    const Case cases[] = {
        // count -1: cut at size - 1 and always terminated.
        {"cut", engine(4, -1, "abcdef"), 3, "abc"},
        {"fits exactly", engine(4, -1, "abc"), 3, "abc"},
        {"size 1", engine(1, -1, "abc"), 0, ""},
        {"directive cut", engine(4, -1, "x%sy", "abcdef"), 3, "xab"},
        // A count: terminated only while room remains.
        {"count used up", engine(64, 3, "abc"), -1, "abc"},
        {"count with room", engine(64, 4, "abc"), 3, "abc"},
        {"count zero", engine(64, 0, "abc"), -1, ""},
        {"count cuts", engine(64, 2, "%d", 12345), -1, "12"},
        {"count beyond size", engine(4, 40, "abcdefgh"), -1, "abcd"},
        // Handed off: the Windows counted-formatter results.
        {"handoff cut", engine(4, -1, "%xdef", 0xabc), -1, "abc"},
        {"handoff fits", engine(8, -1, "%x", 0xabc), 3, "abc"},
        {"handoff count used up", engine(64, 3, "%x", 0xabc), -1, "abc"},
        {"handoff count room", engine(64, 4, "%x", 0xabc), 3, "abc"},
        {"handoff count = size", engine(4, 4, "%xdef", 0xabc), -1, "abcd"},
        {"handoff count zero", engine(64, 0, "%x", 1), -1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.result, c.result) << c.name;
        EXPECT_EQ(c.got.text, c.text) << c.name;
    }
    // A size of zero leaves no room even for a terminator, so the single byte must stay untouched.
    char none[1] = {'#'};
    EXPECT_EQ(bufPrintf(none, 0, "abc"), -1);
    EXPECT_EQ(none[0], '#');
}

TEST(BufPrintf, MatchesTheCLibraryWhenAnyDirectiveIsHandedOff) {
    const char* s = "name";
    struct Case { Out got; std::string want; };
    const Case cases[] = {
        {engine(64, -1, "%s=%d (%5.2f) %x", s, 42, 3.14159, 255), library("%s=%d (%5.2f) %x", s, 42, 3.14159, 255)},
        {engine(64, -1, "%5d|%s", 7, s), library("%5d|%s", 7, s)},
        {engine(64, -1, "%02d:%02d %s", 5, 9, s), library("%02d:%02d %s", 5, 9, s)},
        {engine(64, -1, "%d%% %u %c", -3, 4000000000u, 'z'), library("%d%% %u %c", -3, 4000000000u, 'z')},
        // "%F" next to a handed-off directive is the C library's upper-case "%f".
        {engine(64, -1, "%F %x", 2.5, 255), library("%F %x", 2.5, 255)},
        {engine(64, -1, "%-8s|%.3s|", s, "abcdef"), library("%-8s|%.3s|", s, "abcdef")},
        {engine(64, -1, "%d %s %f", 12, s, -0.5), library("%d %s %f", 12, s, -0.5)},
        {engine(64, -1, "%e %g", 12345.678, 0.0001), library("%e %g", 12345.678, 0.0001)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.text, c.want);
        // The buffer is large enough for these rows, so the hand-off must return the full length
        // and not -1.
        EXPECT_EQ(c.got.result, int(c.want.size())) << c.want;
    }
    // A lone '%' at the end goes to the C library too.
    const char* lone = "abc%";
    char ours[16], theirs[16];
    // An incomplete directive has no defined meaning in C, so the expected text is taken from the
    // running library and not written down.
    bufPrintf(ours, sizeof(ours), lone, 0);
    std::snprintf(theirs, sizeof(theirs), lone, 0);
    EXPECT_STREQ(ours, theirs);
}

TEST(BufPrintf, WindowsSizePrefixesReadTheRightWidths) {
    // Both values need more than 32 bits. Read as 32 bits, big would print as -5 and size as 0, so
    // a wrong width shows at once.
    const int64_t big = -(int64_t(1) << 40) - 5;
    const size_t size = size_t(1) << 36;
    struct Case { Out got; const char* want; };
    const Case cases[] = {
        {engine(64, -1, "%I64d|%d|%s", big, 7, "x"), "-1099511627781|7|x"},
        {engine(64, -1, "%I64u %08I64x", uint64_t(1) << 63, uint64_t(0xabc)), "9223372036854775808 00000abc"},
        {engine(64, -1, "%Iu %Ix %Id", size, size, ptrdiff_t(-2)), "68719476736 1000000000 -2"},
        {engine(64, -1, "%I32d %s", -9, "y"), "-9 y"},
        {engine(64, -1, "%%I64d %d", 5), "%I64d 5"},  // an escaped '%' is left alone
    };
    for (const Case& c : cases) EXPECT_EQ(c.got.text, c.want);
}

TEST(BufPrintf, StrcatPrintfAppendsWithinTheBuffer) {
    // Four of the ten bytes are taken and one is needed for the terminator, which leaves room for
    // "12345". The result counts the appended characters, not the whole string.
    char buffer[10] = "abcd";
    EXPECT_EQ(strcatPrintf(buffer, sizeof(buffer), "%s", "123456789"), 5);
    EXPECT_STREQ(buffer, "abcd12345");
    // Unlike the append above, this writes from the start of the buffer. A count of 3 just holds
    // "xy" and its terminator.
    EXPECT_EQ(bufnPrintf(buffer, sizeof(buffer), 3, "%s", "xy"), 2);
    EXPECT_STREQ(buffer, "xy");
}

// Passes its arguments on as a va_list, since the measuring function has no variadic form in these
// tests.
int measure(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = bufVPrintfLength(format, args);
    va_end(args);
    return n;
}

TEST(BufPrintf, LengthIsNeverShortOfTheOutput) {
    char buffer[128];
    // Measuring takes "%F" at its untrimmed length: "2.000000|abc" is 12 characters, although the
    // engine serves 2.0 as "2". A buffer sized from this can be too long but not too short.
    EXPECT_EQ(measure("%F|%s", 2.0, "abc"), int(std::strlen("2.000000|abc")));
    EXPECT_GE(measure("%F", 2.0), bufPrintf(buffer, sizeof(buffer), "%F", 2.0));
    EXPECT_EQ(measure("%%F"), 2);
    const char* wide = "%I64d%d";
    EXPECT_EQ(measure(wide, int64_t(1) << 40, 7), 14);  // "10995116277767"
    EXPECT_EQ(measure(""), 0);
}

TEST(ConsolePrinters, ReachTheirStreams) {
    testing::internal::CaptureStdout();
    int n = consolePrintf("%s %d %F\n", "console", 5, 1.5);
    // The second line is over 3000 characters and contains "%x", so it checks that long,
    // handed-off output arrives whole and after the first line.
    std::string big(3000, 'x');
    consolePrintf("%s|%x\n", big.c_str(), 255);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(n, 14);
    EXPECT_EQ(out, "console 5 1.5\n" + big + "|ff\n");

    testing::internal::CaptureStderr();
    printfStderr("err %s\n", "text");
    // Called while stderr is still being captured, so anything it printed there would break the
    // exact comparison below.
    debugPrintfNop("Bad render pass index: %d.\n", 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "err text\n");
}

}  // namespace
