// The reader of "client.chksum": its lines, the digest's byte order and every refusal.
#include "app/verifylist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Passes the length along with the pointer, so text holding a zero byte reaches chksumParse whole.
// The error pointer may be left null when a test needs only the result.
ChksumRead parse(const std::string& text, ChksumList* list, std::string* error = nullptr) {
    return chksumParse(text.data(), text.size(), list, error);
}

// Besides the two entries, the text mixes what the reader must tolerate: keywords in either case,
// CRLF and plain line ends, blank lines, lines of unknown kinds, a quoted path with a space and a
// last line without a newline.
TEST(ChksumParse, ReadsEntriesWithTheirSizesAndDigests) {
    ChksumList list;
    std::string error;
    // MD5("abc") is 900150983cd24fb0d6963f7d28e17f72: each word holds four bytes, lowest first.
    ASSERT_EQ(parse("Version 4\r\n"
                    "Build vtr-1.2\r\n"
                    "File piggs\\bin.pigg\r\n"
                    "Time 12345 whatever\r\n"
                    "Full 3 98500190 b04fd23c 7d3f96d6 727FE128\r\n"
                    "\r\n"
                    "  \t\n"
                    "Comment lines of other kinds are skipped\n"
                    "file \"with blank.txt\"\n"
                    "FULL 0 d98c1dd4 04b2008f 980980e9 7e42f8ec",
                    &list, &error),
              ChksumRead::Ok)
        << error;
    EXPECT_EQ(list.version, 4);
    EXPECT_EQ(list.build, "vtr-1.2");
    ASSERT_EQ(list.entries.size(), 2u);
    // The list writes a backslash; the stored path has a forward slash.
    EXPECT_EQ(list.entries[0].path, "piggs/bin.pigg");
    EXPECT_EQ(list.entries[0].size, 3);
    const uint8_t abc[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                             0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    EXPECT_EQ(0, std::memcmp(list.entries[0].digest, abc, 16));
    EXPECT_EQ(list.entries[1].path, "with blank.txt");
    EXPECT_EQ(list.entries[1].size, 0);
    // The first word, d98c1dd4, gives its lowest byte d4 to digest[0], and the last word,
    // 7e42f8ec, gives its highest byte 7e to digest[15].
    EXPECT_EQ(list.entries[1].digest[0], 0xd4);
    EXPECT_EQ(list.entries[1].digest[15], 0x7e);
}

// A wrong version outranks other mistakes: the first case also has too many words after "Full",
// yet it is reported as BadVersion. A list with no version, or with none after the keyword, counts
// as version 0.
TEST(ChksumParse, VersionsOtherThanFourAreRefusedWithTheVersionFound) {
    struct Case { const char* text; const char* error; };
    const Case cases[] = {
        {"Version 3\nFile a\nFull 1 2 3 4 5 6 7\n", "Failed to parse checksum file: got version 3, expected version 4"},
        {"File a\nFull 1 0 0 0 0\n", "Failed to parse checksum file: got version 0, expected version 4"},
        {"", "Failed to parse checksum file: got version 0, expected version 4"},
        {"Version\n", "Failed to parse checksum file: got version 0, expected version 4"},
        {"Version 5\n", "Failed to parse checksum file: got version 5, expected version 4"},
    };
    for (const Case& c : cases) {
        ChksumList list;
        std::string error;
        EXPECT_EQ(parse(c.text, &list, &error), ChksumRead::BadVersion) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(ChksumParse, MalformedListsAreRefusedWithTheLine) {
    // Completes a "Full 1" line: the leading space parts it from the size and the newline ends it.
    const char* digest = " 0 0 0 0\n";
    struct Case { std::string text; const char* error; };
    // An error text here may be just a part of the message, since the loop searches for it. The
    // zero-byte case gives its length explicitly, because a string built from a plain literal
    // would stop at that byte.
    const Case cases[] = {
        {"Version 4\nFull 1" + std::string(digest), "line 2: \"Full\" before any \"File\""},
        {"Version 4\nFile a\nFull 1 0 0 0 0 0\n", "line 3: \"Full\" needs a size and four hexadecimal digest words"},
        {"Version 4\nFile a\nFull 1 0 0 0\n", "line 3: \"Full\" needs"},
        {"Version 4\nFile a\nFull -1 0 0 0 0\n", "line 3: \"Full\" needs"},
        {"Version 4\nFile a\nFull 1x 0 0 0 0\n", "line 3: \"Full\" needs"},
        {"Version 4\nFile a\nFull 99999999999999999999 0 0 0 0\n", "line 3: \"Full\" needs"},
        {"Version 4\nFile a\nFull 1 0 0 0 123456789\n", "line 3: \"Full\" needs"},
        {"Version 4\nFile a\nFull 1 0 0 0 0x12\n", "line 3: \"Full\" needs"},
        {"Version 4\nFile a\nFull 1" + std::string(digest) + "Full 1" + digest, "line 4: a second \"Full\" for one file"},
        {"Version 4\nFile a\nFile b\nFull 1" + std::string(digest), "no \"Full\" line for \"a\""},
        {"Version 4\nFile\n", "line 2: a file path must be one path inside the client's folder"},
        {"Version 4\nFile a b\n", "line 2: a file path"},
        {"Version 4\nFile ../outside.txt\n", "line 2: a file path"},
        {"Version 4\nFile piggs\\..\\..\\outside\n", "line 2: a file path"},
        {"Version 4\nFile /etc/hostname\n", "line 2: a file path"},
        {"Version 4\nFile \\\\server\\share\n", "line 2: a file path"},
        {"Version 4\nFile C:\\Windows\\win.ini\n", "line 2: a file path"},
        {"Version 4\nFile " + std::string(300, 'a') + "\n", "line 2: a file path"},
        {"Version 4\nFile \"unclosed\n", "line 2: unclosed quote"},
        {std::string("Version 4\nFile a\0b\n", 20), "it holds a zero byte"},
    };
    for (const Case& c : cases) {
        ChksumList list;
        std::string error;
        EXPECT_EQ(parse(c.text, &list, &error), ChksumRead::Malformed) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
        // Searching backwards from position 0 can match only at the start, so the prefix must open
        // the message.
        EXPECT_EQ(error.rfind("Failed to parse checksum file: ", 0), 0u) << error;
    }
}

TEST(ChksumParse, HoldsAtMost256Files) {
    std::string text = "Version 4\n";
    // Adds two lines for each file, which the line number expected below depends on.
    for (int i = 0; i < kChksumMaxEntries; ++i) text += "File f" + std::to_string(i) + "\nFull 0 0 0 0 0\n";
    ChksumList list;
    EXPECT_EQ(parse(text, &list), ChksumRead::Ok);
    EXPECT_EQ(list.entries.size(), 256u);
    text += "File one-too-many\nFull 0 0 0 0 0\n";
    std::string error;
    EXPECT_EQ(parse(text, &list, &error), ChksumRead::Malformed);
    EXPECT_NE(error.find("line 514: more than 256 files"), std::string::npos) << error;
}

}  // namespace
