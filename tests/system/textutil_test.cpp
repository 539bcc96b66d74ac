// Text utilities: matching under the path rule, path rewriting, escapes, readable sizes and
// times, edits, base64 and hexadecimal, zipped strings, the insertion sort and bisection.
#include "system/textutil.h"

#include "core/estring.h"
#include "core/stuffbuff.h"
#include "system/timing.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- Matching

TEST(FileDesc, MatchesUnderThePathRule) {
    // A null part means there is nothing to compare, as in the rows that do not match.
    struct Case { const char* filePattern; const char* name; bool match; const char* part; };
    // The path rule ignores case, treats both slashes alike and disregards a leading slash. For
    // "ab*bc" the prefix and suffix need four characters between them, so "abc" fails and "abbc"
    // matches with an empty middle.
    const Case cases[] = {
        {"data/*.txt", "/Data/maps/a.TXT", true, "maps/a"},
        {"data/*.txt", "data\\x.txt", true, "x"},
        {"/data/*", "/data/", true, ""},
        {"*.bin", "a.bin", true, "a"},
        {"exact.txt", "/EXACT.TXT", true, ""},   // no '*': nothing left over from the last match
        {"data/*.txt", "data/a.bmp", false, nullptr},
        {"ab*bc", "abc", false, nullptr},   // prefix and suffix may not overlap
        {"ab*bc", "abbc", true, ""},
        {"exact.txt", "exact.txt2", false, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileSpecMatch(c.filePattern, c.name), c.match) << c.filePattern << " " << c.name;
        // The matched part belongs to the latest match, so it is read before another pattern is
        // tried.
        if (c.match && c.part) {
            EXPECT_STREQ(fileSpecMatchedPart(), c.part) << c.filePattern;
        }
    }
    EXPECT_FALSE(fileSpecMatch(nullptr, "x"));

    // A second '*' is reported once and taken literally as part of the suffix.
    testing::internal::CaptureStdout();
    // The first '*' takes "XY" and the suffix is the literal "b*c". "aXbYc" does not end that way
    // and fails. The exact output checked below also shows that the second call with this pattern
    // adds no warning.
    EXPECT_TRUE(fileSpecMatch("a*b*c", "aXYb*c"));
    EXPECT_FALSE(fileSpecMatch("a*b*c", "aXbYc"));
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Error: filespec \"a*b*c\" contains more than one wildcard\n");

    EXPECT_TRUE(fileSpecEqual("Dir\\File.txt", "dir/file.TXT"));
    EXPECT_FALSE(fileSpecEqual("dir/file.txt", "dir/file.tx"));
    // The second argument may hold a '*', so this is more than a plain comparison of two paths.
    EXPECT_TRUE(fileSpecEqual("dir/file.txt", "dir/*"));
}

TEST(Wildcard, StarsMatchAnyRun) {
    struct Case { const char* pattern; const char* text; bool match; };
    // For "*ab" against "aab" the star must give up its empty match and take the first 'a', or the
    // 'b' meets the second 'a' and the match is lost. "a*a" needs two characters, as one 'a'
    // cannot serve both ends.
    const Case cases[] = {
        {"*a*b", "xxaYYb", true}, {"a*", "b", false}, {"a*", "a", true}, {"*", "", true},
        {"", "", true}, {"", "x", false}, {"a*b*c", "abc", true}, {"a*b*c", "acb", false},
        {"*.TXT", "dir\\file.txt", true}, {"dir/*", "DIR\\x", true}, {"**x", "abx", true},
        {"a*a", "a", false}, {"*ab", "aab", true},
    };
    for (const Case& c : cases) EXPECT_EQ(wildcardMatch(c.pattern, c.text), c.match) << c.pattern << " " << c.text;

    // Without a star the pattern need only cover the start of the text. With one, "d*s" fails on
    // "dogsx" because the final 'x' is left over.
    EXPECT_TRUE(wildcardMatchPrefix("data/", "DATA/maps/x"));
    EXPECT_FALSE(wildcardMatchPrefix("data/", "dat"));
    EXPECT_TRUE(wildcardMatchPrefix("d*s", "dogs"));
    EXPECT_FALSE(wildcardMatchPrefix("d*s", "dogsx"));

    // Many stars against a near miss must not take exponential time.
    std::string pattern, text(4000, 'a');
    // The pattern is forty times "a*" and then 'b', while the text has no 'b'. A matcher that
    // retried each star against each position of the others would hardly end.
    for (int i = 0; i < 40; ++i) pattern += "a*";
    pattern += "b";
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(wildcardMatch(pattern.c_str(), text.c_str()));
    // The limit is generous, so a slow machine passes while exponential growth does not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(TextChecks, PrefixesClassesAndComparison) {
    // The part searched for comes first and the text second. Case is ignored, and a null on either
    // side gives false.
    EXPECT_TRUE(strStartsWith("ab", "ABC"));
    EXPECT_FALSE(strStartsWith("abcd", "abc"));
    EXPECT_TRUE(strEndsWith(".TXT", "a.txt"));
    EXPECT_FALSE(strEndsWith(nullptr, "a"));
    EXPECT_FALSE(strStartsWith("a", nullptr));
    EXPECT_TRUE(strIsAlpha("abcXYZ"));
    EXPECT_FALSE(strIsAlpha("ab1"));
    // An empty text has no character that could fail the check, so it passes; null does not.
    EXPECT_TRUE(strIsAlpha(""));
    EXPECT_FALSE(strIsAlpha(nullptr));
    EXPECT_TRUE(strIsNumeric("0123"));
    EXPECT_FALSE(strIsNumeric("12a"));
    EXPECT_TRUE(isAlnumAscii('z'));
    EXPECT_FALSE(isAlnumAscii('_'));

    for (const char* text : {"a\tb", "a\nb", "a\rb", "\"", "$", "%", "'", "back\\slash"})
        EXPECT_TRUE(strNeedsEscaping(text)) << text;
    EXPECT_FALSE(strNeedsEscaping("plain text"));
    EXPECT_FALSE(strNeedsEscaping(nullptr));

    // As little-endian words the first four bytes are 0x02000001 and 0x01000002, so a is larger,
    // although its first byte is smaller. With a size of 2 there is no full word, and 1 against 2
    // gives -1.
    const unsigned char a[] = {1, 0, 0, 2, 5, 6};
    const unsigned char b[] = {2, 0, 0, 1, 5, 7};
    EXPECT_EQ(memCompare(6, a, a), 0);
    EXPECT_EQ(memCompare(4, a, b), 1);   // words compare as little-endian numbers
    EXPECT_EQ(memCompare(2, a, b), -1);  // a short tail compares bytewise
}

// ---- Paths

TEST(PathRewrite, AnchorsExtensionsAndSourceFolders) {
    char out[64];
    // Starts at zero and receives the length of the anchor, 4 for "/FX/", which the next calls
    // with the same anchor reuse.
    int cache = 0;
    // The result is upper case with forward slashes and begins just after the anchor. The anchor
    // also matches at the start of a path without its leading slash, and a path without the anchor
    // is kept whole with doubled slashes joined.
    EXPECT_STREQ(stripPathBefore(out, &cache, sizeof out, "c:\\game\\data\\fx\\fire\\a.fx", "/FX/"), "FIRE/A.FX");
    EXPECT_EQ(cache, 4);
    EXPECT_STREQ(stripPathBefore(out, &cache, sizeof out, "fx/x.fx", "/FX/"), "X.FX");
    EXPECT_STREQ(stripPathBefore(out, &cache, sizeof out, "other//x.fx", "/FX/"), "OTHER/X.FX");
    EXPECT_STREQ(stripPathBeforeFx("data/FX//fire/a.fx", out, sizeof out), "FIRE/A.FX");
    EXPECT_STREQ(stripPathBeforeFx("/a.fx", out, sizeof out), "A.FX");
    EXPECT_STREQ(stripPathBeforeSequencers("x/sequencers/player.txt", out, sizeof out), "PLAYER.TXT");
    // A size of 6 leaves five characters and the terminator.
    EXPECT_STREQ(stripPathBeforeFx("data/fx/long_name.fx", out, 6), "LONG_");

    struct ExtCase { const char* path; const char* ext; const char* out; };
    // Only a dot after the last slash of either kind begins an extension, so "a.b/c" has none and
    // gets ".x" appended. With several dots the last one counts.
    const ExtCase exts[] = {
        {"a/b.tga", ".texture", "a/b.texture"},
        {"a.b/c", ".x", "a.b/c.x"},
        {"a.b\\c.d.e", ".f", "a.b\\c.d.f"},
        {"noext", "", "noext"},
    };
    for (const ExtCase& c : exts) EXPECT_STREQ(changeFileExt(c.path, out, c.ext, sizeof out), c.out) << c.path;
    std::strcpy(out, "same/buffer.tga");
    // Source and destination may be the same buffer.
    EXPECT_STREQ(changeFileExt(out, out, ".bin", sizeof out), "same/buffer.bin");

    char* e = nullptr;
    estrCopyCString(&e, "tex/stone.tga");
    // Takes the address of the string because the longer extension may move it. The stored length
    // must follow the text: 4 + 5 + 8 = 17.
    changeFileExtToTexture(&e);
    EXPECT_STREQ(e, "tex/stone.texture");
    EXPECT_EQ(estrLength(&e), 17);
    estrDestroy(&e);

    char path[] = "c:/game/DATA/maps/data/x";
    // Rewrites the array in place, which has room because "src" is shorter than "DATA". The first
    // data folder is replaced in any case of letters, and the later one stays.
    EXPECT_STREQ(dataPathToSrcPath(path, sizeof path), "c:/game/src/maps/data/x");
}

// ---- Escapes

std::string unescape(const std::string& text, int* length = nullptr) {
    // An escape pair becomes one character, so the decoded text is no longer than the input; the
    // extra byte is for the terminator.
    std::vector<char> out(text.size() + 1);
    int n = 0;
    unescapeString(out.data(), text.c_str(), &n);
    if (length) *length = n;
    // Built from the reported length and not up to the first zero, so that a decoded "\0" stays in
    // the result.
    return std::string(out.data(), size_t(n));
}

TEST(Escapes, UnescapeDecodesAndWarns) {
    // The letters stand for characters that quoting would trip over: q for a double quote, p for a
    // percent sign, d for a dollar sign and s for an apostrophe.
    EXPECT_EQ(unescape("say \\q100\\p\\q"), "say \"100%\"");
    EXPECT_EQ(unescape("\\d\\n\\r\\s\\t\\\\"), "$\n\r'\t\\");
    EXPECT_EQ(unescape("a\\0b"), std::string("a\0b", 3));
    // A single backslash at the end has nothing to escape and is dropped.
    EXPECT_EQ(unescape("end\\"), "end");
    testing::internal::CaptureStdout();
    // An unknown code is kept with its backslash, so no text is lost, and a warning names it.
    EXPECT_EQ(unescape("x\\yz"), "x\\yz");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning while decoding string 'x\\yz': contains invalid escape code 'y'!\n");

    // Starts at -1 to prove that the null case stores a length of 0.
    int length = -1;
    EXPECT_EQ(unescapeStringTemp(nullptr, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_STREQ(unescapeStringTemp("\\q", &length), "\"");
    EXPECT_EQ(length, 1);
    // This variant turns an empty text into null, and the length pointer may be null too.
    EXPECT_EQ(unescapeStringTempOrNull("", &length), nullptr);
    EXPECT_STREQ(unescapeStringTempOrNull("a\\tb", nullptr), "a\tb");
    std::string longText(3000, 'w');
    EXPECT_EQ(std::string(unescapeStringTemp(longText.c_str(), nullptr)), longText);

    char* into = nullptr;
    // The result and the string's stored length both count the two zero bytes, so the contents are
    // compared with memcmp and not as C strings.
    EXPECT_EQ(unescapeStringInto(&into, "a\\0\\0b"), 4);
    EXPECT_EQ(estrLength(&into), 4);
    EXPECT_EQ(std::memcmp(into, "a\0\0b", 4), 0);
    estrDestroy(&into);
}

TEST(Escapes, EveryByteSurvivesEscapeThenUnescape) {
    std::string all;
    // Byte 0 is included, which is why the length is passed explicitly below and the text is not
    // treated as a C string.
    for (int b = 0; b < 256; ++b) all += char(b);
    all += all;   // every pair of neighbours once more, reversed order of the first
    std::string escaped = escapeStringLen(int(all.size()), all.data());
    // The escaped form holds no character that the line tokenizers split or quote at.
    EXPECT_EQ(escaped.find_first_of(std::string("\"\t\n\r\0", 5)), std::string::npos);
    int length = 0;
    EXPECT_EQ(unescape(escaped, &length), all);
    EXPECT_EQ(length, 512);
    // Texts that need no escaping are exactly those that escaping leaves alone.
    for (int b = 1; b < 256; ++b) {
        // Starts from byte 1, since a zero byte would only make an empty text.
        char text[2] = {char(b), 0};
        // Wrapping the result in std::string makes this compare contents, not pointers.
        EXPECT_EQ(strNeedsEscaping(text), std::string(escapeString(text)) != text) << b;
    }
}

TEST(Escapes, TruncationNeverSplitsAPair) {
    struct Case { const char* text; int maximum; const char* out; };
    // The maximum counts the terminator, so 4 allows three characters. The text ab"cd escapes to
    // ab\qcd; three characters would end in a bare backslash, so the cut moves back to "ab", while
    // 5 has room for the whole pair.
    const Case cases[] = {
        {"abcdef", 4, "abc"},
        {"ab\"cd", 4, "ab"},       // "ab\q": the cut would fall between '\' and 'q'
        {"ab\"cd", 5, "ab\\q"},
        {"a\\\\b", 4, "a\\\\"},    // two escaped backslashes: the cut keeps the whole first pair
        {"abc", 1, ""},
        {"abc", 0, ""},
        {"abc", 10, "abc"},
    };
    for (const Case& c : cases) EXPECT_STREQ(escapeStringTruncated(c.text, c.maximum), c.out) << c.text;
}

// ---- Readable numbers and times

TEST(Readable, BytesAndDurations) {
    EXPECT_STREQ(bytesToString(-1234567), "-1,234,567");
    EXPECT_STREQ(bytesToString(0), "0");
    // The smallest value has no positive counterpart in 64 bits, so simply negating it before
    // printing would overflow.
    EXPECT_STREQ(bytesToString(INT64_MIN), "-9,223,372,036,854,775,808");
    // Ten results stay valid at once.
    const char* first = bytesToString(1000);
    // Nine further calls use up the other buffers. One more would reuse the first and overwrite
    // the text that is checked next.
    for (int i = 0; i < kBytesToStringBuffers - 1; ++i) bytesToString(i);
    EXPECT_STREQ(first, "1,000");

    struct Case { int64_t value; const char* text; };
    // The text is not rounded to the nearest value: 1500 / 1024 is about 1.46 and gives 1.4K,
    // while 200000 / 1024 is about 195.3 and gives 196K. From 102 * 1024 = 104448 the decimal is
    // dropped. Negative values are not scaled, and 1 << 61, which would be 2048P, is printed as a
    // plain number without a unit.
    const Case sizes[] = {
        {1500, "1.4K"}, {200000, "196K"}, {1023, "1023B"}, {1024, "1.0K"}, {-5000, "-5000B"},
        {104447, "102.3K"}, {104448, "102K"}, {int64_t(5) << 20, "5.0M"}, {int64_t(3) << 30, "3.0G"},
        {int64_t(1) << 40, "1.0T"}, {int64_t(7) << 50, "7.0P"}, {int64_t(1) << 61, "2305843009213693952"},
    };
    char out[32];
    for (const Case& c : sizes) EXPECT_STREQ(friendlyBytes(out, sizeof out, c.value), c.text) << c.value;

    // The hours field appears once there is a full hour: 3661 is 3600 + 60 + 1, while 3599 still
    // prints as minutes and seconds.
    EXPECT_STREQ(secondsToString(59, out, sizeof out), "0:59");
    EXPECT_STREQ(secondsToString(3599, out, sizeof out), "59:59");
    EXPECT_STREQ(secondsToString(3661, out, sizeof out), "1:01:01");
}

// The game clock at a chosen moment, in a chosen zone.
class FriendlyTime : public ::testing::Test {
protected:
    // Static because the clock takes plain function pointers, which cannot reach a fixture object.
    static int64_t s_utc;
    static int64_t fakeCounter() { return 0; }
    static uint32_t fakeMillis() { return 0; }
    static int64_t fakeUtc() { return s_utc; }
    void SetUp() override {
        // The value is copied into a string, since the pointer from getenv may no longer hold
        // after setenv. An unset variable is remembered apart from an empty one, so that it can be
        // restored exactly.
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        savedTz_ = tz ? tz : "";
        TimerClock clock{&fakeCounter, 1000000, &fakeMillis, &fakeUtc, &fakeUtc};
        timerSetClock(&clock);
        timerSetDebugOffset(0);
    }
    void TearDown() override {
        // Clock and zone are process-wide, so both are put back for the tests that follow.
        timerSetClock(nullptr);
        if (hadTz_) setenv("TZ", savedTz_.c_str(), 1);
        else unsetenv("TZ");
        // The C library keeps the zone it has already read; tzset makes it read the variable
        // again.
        tzset();
    }
    static void zone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    // Turns Unix seconds into the clock's 100-nanosecond units: the seconds since 2000 times ten
    // million, added to the file time of that same moment.
    static void now(int64_t unixSeconds) { s_utc = (unixSeconds - kUnixSeconds2000) * 10000000 + kFileTime2000; }
    bool hadTz_ = false;
    std::string savedTz_;
};
int64_t FriendlyTime::s_utc = 0;

TEST_F(FriendlyTime, TodayDaysAgoAndDates) {
    zone("UTC");
    const int64_t noon = 1710504000;   // 2024-03-15 12:00:00 UTC
    now(noon);
    struct Case { int64_t time; const char* text; };
    // Noon less 43199 seconds is one second past midnight, still today. Six days back is the last
    // relative form; seven days back, and tomorrow, get a full date.
    const Case cases[] = {
        {noon - 43199, "Today, 00:00:01"},
        {noon - 86400, "1 day ago, 12:00:00"},
        {noon - 6 * 86400 + 5, "6 days ago, 12:00:05"},
        {noon - 7 * 86400, "2024 03/08 12:00:00"},
        {noon + 86400, "2024 03/16 12:00:00"},
        {noon - 80 * 86400, "2023 12/26 12:00:00"},   // fewer days, but another year
    };
    char out[64];
    for (const Case& c : cases) EXPECT_STREQ(timeToFriendlyString(c.time, out, sizeof out), c.text) << c.time;
    now(1704110400);   // 2024-01-01 12:00 UTC: yesterday lies in the year before
    // One day back would otherwise read "1 day ago", so this row shows that a change of year alone
    // forces the full date.
    EXPECT_STREQ(timeToFriendlyString(1704110400 - 86400, out, sizeof out), "2023 12/31 12:00:00");
    // A time that cannot be turned into a calendar date gives a fixed word.
    EXPECT_STREQ(timeToFriendlyString(INT64_MAX, out, sizeof out), "INVALID");
}

TEST_F(FriendlyTime, DaylightSavingShift) {
    // The rule is spelled out in full, with its switches in March and November, so it does not
    // depend on an installed zone database.
    zone("EST5EDT,M3.2.0,M11.1.0");
    const int64_t winter = 1705320000;   // 2024-01-15, standard time
    const int64_t summer = 1721044800;   // 2024-07-15, daylight saving
    // The shift depends on whether the current moment and the given time differ in daylight
    // saving. With the clock in July a January time moves by an hour, and a July time stays as it
    // is.
    now(summer);
    EXPECT_EQ(timeLocalToDstAdjusted(winter), winter - 3600);
    EXPECT_EQ(timeDstAdjustedToLocal(winter), winter + 3600);
    EXPECT_EQ(timeLocalToDstAdjusted(summer), summer);
    now(winter);
    EXPECT_EQ(timeLocalToDstAdjusted(summer), summer + 3600);
    // The two conversions must undo each other for the same current moment.
    EXPECT_EQ(timeDstAdjustedToLocal(timeLocalToDstAdjusted(summer)), summer);
    // A time with no calendar date comes back unchanged, so no hour is added that would overflow.
    EXPECT_EQ(timeLocalToDstAdjusted(INT64_MAX), INT64_MAX);
}

// ---- Edits

TEST(Edits, TrimInsertReplace) {
    // Writable arrays, not literals, since the trimming functions take a text they may edit.
    char a[] = "  two words  ";
    EXPECT_STREQ(strTrimSpaces(a), "two words");
    char blanks[] = "   ";
    // A text of nothing but spaces is left as it is by this variant.
    EXPECT_STREQ(strTrimSpacesIfAny(blanks), "   ");
    char one[] = " x ";
    EXPECT_STREQ(strTrimSpacesIfAny(one), "x");

    const char* text = "abcdef";
    EXPECT_STREQ(strInsertAt(text, text + 2, "XY"), "abXYcdef");
    // Inserting at the terminator appends. One position further lies outside the text and gives
    // null, as does a null position.
    EXPECT_STREQ(strInsertAt(text, text + 6, "!"), "abcdef!");
    EXPECT_EQ(strInsertAt(text, text + 7, "!"), nullptr);
    EXPECT_EQ(strInsertAt(text, nullptr, "!"), nullptr);

    EXPECT_STREQ(strInsertAfterEachChar("a,b,c", " ", ','), "a, b, c");

    // The result is a new string that the caller destroys with estrDestroy.
    char* replaced = strReplaceAllNoCase("One one ONE two", "one", "1");
    EXPECT_STREQ(replaced, "1 1 1 two");
    estrDestroy(&replaced);
    replaced = strReplaceAllNoCase("aaa", "a", "aa");
    // Inserted text is not searched again, otherwise replacing "a" by "aa" would not end.
    EXPECT_STREQ(replaced, "aaaaaa");
    estrDestroy(&replaced);
    // An empty search text would match everywhere, so the input comes back unchanged.
    replaced = strReplaceAllNoCase("keep", "", "x");
    EXPECT_STREQ(replaced, "keep");
    estrDestroy(&replaced);

    EXPECT_STREQ(strReplaceCharTemp("a-b-c", '-', '+'), "a+b+c");
    EXPECT_STREQ(strRemoveCharTemp("a-b-c", '-'), "abc");
    char spaced[] = "a b\tc\r\nd e";
    // Spaces and tabs change, but the line break keeps its two characters.
    EXPECT_STREQ(strSpacesToUnderscores(spaced), "a_b_c\r\nd_e");
    char line[] = "a b\nrest";
    // This variant also ends the text at the first line feed.
    EXPECT_STREQ(strSpacesToUnderscoresFirstLine(line), "a_b");
    EXPECT_EQ(toUpperAscii('q'), 'Q');
    // A byte outside ASCII stays as it is, whatever the locale would make of it.
    EXPECT_EQ(toUpperAscii(0xe9), 0xe9);
}

TEST(Edits, IncrementSuffix) {
    struct Case { const char* text; int maximum; const char* out; };
    // The maximum counts characters without the terminator, and the number takes room from the
    // name: "name9" becomes 10, which needs two places, so the 'e' goes. Leading zeros are not
    // kept. When the number alone does not fit, as 1000 in 3, or is too large to hold, it restarts
    // at 0.
    const Case cases[] = {
        {"name9", 5, "nam10"}, {"name", 10, "name1"}, {"name", 4, "nam1"}, {"a99", 10, "a100"},
        {"x007", 10, "x8"}, {"999", 3, "0"}, {"9", 1, "0"}, {"b99999999999999999999999", 30, "b0"},
        {"n9223372036854775806", 30, "n9223372036854775807"},
    };
    for (const Case& c : cases) {
        char text[64];
        std::strcpy(text, c.text);
        EXPECT_STREQ(strIncrementSuffix(text, c.maximum), c.out) << c.text;
    }
}

TEST(Edits, CopiesAndSwaps) {
    char buf[] = "xxabc";
    // The ranges overlap, which strcpy does not allow. Copying from front to back works because
    // the source lies ahead of the destination.
    EXPECT_STREQ(strCopyForward(buf, buf + 2), "abc");
    char out[4];
    EXPECT_STREQ(strncpyTerminated("abcdef", sizeof out, out), "abc");

    char arena[8];
    char* cursor = arena;
    // The copy takes four bytes with its terminator and moves the cursor past them. The size
    // passed is the room left from the cursor on, so the caller lowers it from 8 to 4.
    char* first = strdupToBuffer(&cursor, 8, "abc");
    EXPECT_STREQ(first, "abc");
    EXPECT_EQ(cursor, arena + 4);
    // "long" needs five bytes and four remain, so nothing is handed out and the cursor stays,
    // which lets the shorter "xyz" still fit exactly.
    EXPECT_EQ(strdupToBuffer(&cursor, 4, "long"), nullptr);
    EXPECT_EQ(cursor, arena + 4);
    EXPECT_STREQ(strdupToBuffer(&cursor, 4, "xyz"), "xyz");

    int x[3] = {1, 2, 3}, y[3] = {4, 5, 6};
    memSwap(x, y, sizeof x);
    EXPECT_EQ(x[0], 4);
    EXPECT_EQ(y[2], 3);
}

// ---- Encodings

std::string encode(const std::string& bytes) {
    char* out = nullptr;
    // The text is copied into a string before the buffer behind it is freed.
    std::string text = base64Encode(bytes.data(), &out, int(bytes.size()));
    std::free(out);
    return text;
}

std::string decode(const char* text) {
    uint8_t* out = nullptr;
    // Starts at -1, so a decoder that left the length unset would make the string constructor
    // throw instead of passing unnoticed.
    int length = -1;
    base64Decode(&out, &length, text);
    std::string bytes(reinterpret_cast<char*>(out), size_t(length));
    std::free(out);
    return bytes;
}

TEST(Base64, KnownVectorsAndRoundTrips) {
    // The test vectors of RFC 4648, section 10, and the ones the client relies on.
    struct Case { const char* bytes; const char* text; };
    const Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"abc", "YWJj"}, {"ab", "YWI="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode(c.bytes), c.text);
        EXPECT_EQ(decode(c.text), c.bytes) << c.text;
    }
    // The 24 bits split into the values 62, 63, 63 and 62, so this covers the last two characters
    // of the alphabet.
    EXPECT_EQ(encode(std::string("\xfb\xff\xfe", 3)), "+//+");
    EXPECT_EQ(decode("+//+"), std::string("\xfb\xff\xfe", 3));
    EXPECT_EQ(decode("Zm9v=Zm9v"), "foo");   // stops at the first '='
    EXPECT_EQ(decode("Zm9v\nZm9v"), "foo");  // and at anything outside the alphabet
    EXPECT_EQ(decode("Zm9"), "fo");          // padding may be left off
    EXPECT_EQ(decode(nullptr), "");

    // A fixed seed gives the same bytes on each run. Lengths 0 to 199 cover the three possible
    // remainders and so each form of padding.
    std::mt19937 rng(7);
    for (int n = 0; n < 200; ++n) {
        std::string bytes(size_t(n), '\0');
        for (char& c : bytes) c = char(rng());
        EXPECT_EQ(decode(encode(bytes).c_str()), bytes) << n;
    }
}

TEST(Hex, WordsAndText) {
    const uint32_t words[] = {0xDEADBEEF, 0x1, 0x00ABCDEF};
    char* text = hexStringFromWords(words, 3);
    // Each word gives eight digits with its leading zeros, so the words can be split again without
    // separators.
    EXPECT_STREQ(text, "DEADBEEF0000000100ABCDEF");
    uint32_t* back = hexWordsFromString(text, 3);
    EXPECT_EQ(std::vector<uint32_t>(back, back + 3), std::vector<uint32_t>(words, words + 3));
    std::free(back);
    std::free(text);
    back = hexWordsFromString("deadbeef12zz5678ab", 4);
    // The text is read in groups of eight. "12zz5678" stops at the first 'z' and gives 0x12, the
    // short last group "ab" gives 0xAB, and the fourth word has no text and is 0.
    EXPECT_EQ(std::vector<uint32_t>(back, back + 4), (std::vector<uint32_t>{0xDEADBEEF, 0x12, 0xAB, 0}));
    std::free(back);
}

TEST(Zip, DataAndEscapedStrings) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " with \"quotes\" and 100%\n";
    int packedLength = 0;
    void* packed = zipData(int(text.size()), text.data(), &packedLength);
    ASSERT_NE(packed, nullptr);
    std::vector<char> back(text.size());
    // Holds the capacity on the way in and the number of bytes produced on the way out.
    uLongf backLength = uLongf(back.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &backLength, static_cast<Bytef*>(packed),
                         uLong(packedLength)),
              Z_OK);
    EXPECT_EQ(std::string(back.data(), backLength), text);
    std::free(packed);
    packed = zipData(0, nullptr, &packedLength);
    // Even an empty input gives a stream, since zlib writes a header and a checksum.
    EXPECT_GT(packedLength, 0);
    std::free(packed);

    std::string zipped = zipStringEscaped(text.c_str());
    // The source has quotes and line feeds and the packed bytes may hold anything, so this shows
    // that the result fits into one quoted field.
    EXPECT_EQ(zipped.find_first_of(std::string("\"\t\n\r\0", 5)), std::string::npos);
    EXPECT_EQ(unzipEscapedString(zipped.c_str()), text);
    EXPECT_STREQ(unzipEscapedString(zipStringEscaped("")), "");
    EXPECT_STREQ(unzipEscapedString(nullptr), "");
    EXPECT_STREQ(unzipEscapedString(""), "");

    // Damage: a cut stream, a stored length the stream does not fill, a huge stored length.
    EXPECT_STREQ(unzipEscapedString(zipped.substr(0, zipped.size() / 2).c_str()), "");
    std::string wrongLength = zipped;
    // The stored length comes first, so changing the first byte makes it disagree with what the
    // stream unpacks to. The result must be empty, not partial text.
    wrongLength[0] = char(wrongLength[0] + 1);
    EXPECT_STREQ(unzipEscapedString(wrongLength.c_str()), "");
    EXPECT_STREQ(unzipEscapedString("\xff\xff\xff\x7fxyz"), "");
    EXPECT_STREQ(unzipEscapedString("ab"), "");
}

// ---- Sorting and searching

struct Item {
    int key;
    int order;
};

// The array holds pointers, so the comparison receives pointers to those pointers and goes through
// both. The context counts the calls, which shows that it is handed through.
int byKey(const void* a, const void* b, void* context) {
    ++*static_cast<int*>(context);
    return (*static_cast<Item* const*>(a))->key - (*static_cast<Item* const*>(b))->key;
}

TEST(SortSearch, StableInsertionSortAndBisection) {
    Item items[] = {{3, 0}, {1, 1}, {3, 2}, {2, 3}, {1, 4}};
    void* array[5];
    for (int i = 0; i < 5; ++i) array[i] = &items[i];
    int calls = 0;
    isortContext(array, 5, &calls, byKey);
    EXPECT_GT(calls, 0);
    std::vector<int> orders;
    for (void* p : array) orders.push_back(static_cast<Item*>(p)->order);
    // Keys 1 and 3 each occur twice. Their original positions stay in order, 1 before 4 and 0
    // before 2, which only a stable sort guarantees.
    EXPECT_EQ(orders, (std::vector<int>{1, 4, 3, 0, 2}));

    // The two sides differ in kind: the first is the plain int searched for, the second points to
    // an array slot. Swapping them would read the key as a pointer.
    auto compare = [](const void* key, const void* element) {
        return *static_cast<const int*>(key) - (*static_cast<Item* const*>(element))->key;
    };
    struct Case { int key; std::vector<int> indexes; };
    // The sorted keys are 1, 1, 2, 3, 3. For a repeated key either index is accepted; a missing
    // key gives the place where it would go, 0 for key 0 and 5, the end, for key 4.
    const Case cases[] = {{0, {0}}, {1, {0, 1}}, {2, {2}}, {3, {3, 4}}, {4, {5}}};
    for (const Case& c : cases) {
        int index = bsearchIndex(&c.key, array, 5, compare);
        EXPECT_NE(std::find(c.indexes.begin(), c.indexes.end(), index), c.indexes.end()) << c.key;
    }
    int key = 9;
    // In an empty array the place to insert is 0.
    EXPECT_EQ(bsearchIndex(&key, array, 0, compare), 0);
}

}  // namespace
