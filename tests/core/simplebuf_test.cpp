// The serialisation buffer: growth, reads and writes at the position, files in and out.
#include "core/simplebuf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>
#include <string>

#include "support/errorcapture.h"
#include "support/testutil.h"

namespace {

TEST(SimpleBuf, ReserveStartsAtOneHundredAndDoubles) {
    // A null path still gives a usable write buffer, so tests that need no file on disk open
    // theirs this way.
    SimpleBuf* b = SimpleBufOpenWrite(nullptr);
    struct Step {
        size_t need, capacity;
    };
    // The steps share one buffer, so their order matters. A need of 0 allocates nothing, 1 brings
    // the first 100 bytes, and 1000 doubles 200 through 400 and 800 to 1600. The last step asks
    // for 10 and still gets 1600: a reserve does not shrink.
    for (Step s : {Step{0, 0}, {1, 100}, {100, 100}, {101, 200}, {1000, 1600}, {10, 1600}}) {
        EXPECT_EQ(SimpleBufReserve(b, s.need), s.capacity) << s.need;
        EXPECT_EQ(b->capacity, s.capacity);
    }
    SimpleBufClose(b);
}

TEST(SimpleBuf, WritesRaiseTheSizeAndReadsStopThere) {
    SimpleBuf* b = SimpleBufOpenWrite(nullptr);
    EXPECT_EQ(SimpleBufWrite(b, 5, "hello"), 5u);
    // Moving the position back makes the next write overwrite. "LL" fills bytes 2 and 3 and leaves
    // the position at 4, so the four bytes after it replace the "o" and run to 4 + 4 = 8, which
    // becomes the new size.
    b->position = 2;
    EXPECT_EQ(SimpleBufWrite(b, 2, "LL"), 2u);
    EXPECT_EQ(b->size, 5u);  // an overwrite inside the data leaves the size
    EXPECT_EQ(SimpleBufWrite(b, 4, "O!!!"), 4u);
    EXPECT_EQ(b->size, 8u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b->data), b->size), "heLLO!!!");

    SimpleBuf* r = SimpleBufSetData(b->data, b->size);
    char out[16] = {};
    EXPECT_EQ(SimpleBufRead(r, 3, out), 3u);
    // Five of the eight bytes are left, so a request for 16 returns 5, and the next request
    // returns 0. The return value is the only sign of a short read. The zeroed array supplies the
    // terminator that the string comparison needs.
    EXPECT_EQ(SimpleBufRead(r, 16, out + 3), 5u);
    EXPECT_EQ(SimpleBufRead(r, 1, out), 0u);
    EXPECT_STREQ(out, "heLLO!!!");
    SimpleBufClose(r);
    SimpleBufClose(b);
}

// Passes the length explicitly, so zero bytes in the data stay in the string instead of ending it.
std::string bytesOf(const SimpleBuf* b) {
    return std::string(reinterpret_cast<char*>(b->data), b->size);
}

TEST(SimpleBuf, FixedWidthValuesAreLittleEndian) {
    SimpleBuf* b = SimpleBufOpenWrite(nullptr);
    SimpleBufWriteU16(b, 0x0102);
    SimpleBufWriteU32(b, 0x03040506);
    SimpleBufWriteU64(b, 0x0708090A0B0C0D0Eull);
    SimpleBufWriteF32(b, 1.0f);
    // The length 18 is 2 + 4 + 8 + 4 and has to be given: 1.0f is 0x3F800000, stored as 00 00 80
    // 3F, and without a length the string would end at the first of those zeros.
    EXPECT_EQ(bytesOf(b), std::string("\x02\x01\x06\x05\x04\x03\x0E\x0D\x0C\x0B\x0A\x09\x08\x07"
                                      "\x00\x00\x80\x3F",
                                      18));
    SimpleBuf* r = SimpleBufSetData(b->data, b->size);
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    float f = 0;
    EXPECT_EQ(SimpleBufReadU16(r, &u16), 2u);
    EXPECT_EQ(SimpleBufReadU32(r, &u32), 4u);
    EXPECT_EQ(SimpleBufReadU64(r, &u64), 8u);
    EXPECT_EQ(SimpleBufReadF32(r, &f), 4u);
    EXPECT_EQ(u16, 0x0102);
    EXPECT_EQ(u32, 0x03040506u);
    EXPECT_EQ(u64, 0x0708090A0B0C0D0Eull);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(SimpleBufReadU32(r, &u32), 0u);  // at the end: short

    // The reader stands at 18, so going back 100 would land before the start; the position stops
    // at 0 instead of wrapping. Four back from the end is then 14, which leaves 4 bytes.
    SimpleBufSeek(r, -100, SEEK_CUR);
    EXPECT_EQ(r->position, 0u);
    SimpleBufSeek(r, -4, SEEK_END);
    EXPECT_EQ(SimpleBufRemaining(r), 4u);
    SimpleBufSeek(b, 20, SEEK_SET);  // past the data: the valid bytes grow, zeroed
    EXPECT_EQ(b->size, 20u);
    EXPECT_EQ(b->data[19], 0);
    SimpleBufClose(r);
    SimpleBufClose(b);
}

TEST(SimpleBuf, PascalStringsTakeWholeWords) {
    SimpleBuf* b = SimpleBufOpenWrite(nullptr);
    struct Case {
        const char* text;
        size_t bytes;
    };
    // Each string is a two-byte length and its characters without a terminator, padded to a
    // multiple of four. "ab" takes 2 + 2 = 4, "abc" takes 5 and is padded to 8, "abcdefg" takes 9
    // and is padded to 12. Null is written as an empty string.
    for (Case c :
         {Case{"", 4}, {nullptr, 4}, {"ab", 4}, {"abc", 8}, {"abcdef", 8}, {"abcdefg", 12}})
        EXPECT_EQ(WritePascalString(b, c.text), c.bytes) << (c.text ? c.text : "null");
    EXPECT_EQ(b->size, 40u);
    // Offset 8 follows the two empty strings of 4 bytes each. The literal is split because "a" and
    // "b" are hex digits and would otherwise be read as part of the \x00 escape.
    EXPECT_EQ(bytesOf(b).substr(8, 4), std::string("\x02\x00"
                                                   "ab",
                                                   4));

    SimpleBuf* r = SimpleBufSetData(b->data, b->size);
    char text[8];
    bool complete = false;
    // Reads five of the six strings; the sixth stays unread for the case of a destination that is
    // too small.
    for (const char* expected : {"", "", "ab", "abc", "abcdef"}) {
        ReadPascalString(r, text, sizeof text, &complete);
        EXPECT_TRUE(complete);
        EXPECT_STREQ(text, expected);
    }
    // Seven characters do not fit a destination of seven bytes: skipped, left empty.
    vtrtest::ErrorCapture errors;
    // The whole record of 12 bytes, padding included, is consumed even though the text is refused,
    // so a caller can go on with whatever follows it.
    EXPECT_EQ(ReadPascalString(r, text, 7, &complete), 12u);
    EXPECT_FALSE(complete);
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(errors.saw("ReadPascalString: string read too long for size"));
    EXPECT_EQ(SimpleBufRemaining(r), 0u);
    EXPECT_EQ(ReadPascalString(r, text, sizeof text, &complete), 0u);
    EXPECT_TRUE(errors.saw("ReadPascalString: couldn't read len"));
    SimpleBufClose(r);

    const char cut[] =
        "\x05\x00"
        "abc";
    // The length says 5 but only 3 characters follow. The size 5 covers the two length bytes and
    // "abc", leaving out the literal's own terminator.
    r = SimpleBufSetData(cut, 5);
    EXPECT_EQ(ReadPascalString(r, text, sizeof text, &complete), 5u);
    EXPECT_FALSE(complete);
    EXPECT_TRUE(errors.saw("ReadPascalString: couldn't read entire string"));
    SimpleBufClose(r);
    SimpleBufClose(b);
}

// Disk paths as the file layer writes them: "//tmp/x" is /tmp/x.
std::string diskPath(const vtrtest::TempDir& dir, const std::string& name) {
    return "/" + dir.file(name);
}

TEST(SimpleBuf, FilesAreReadWholeAndWrittenOnClose) {
    vtrtest::TempDir dir;
    EXPECT_EQ(SimpleBufOpenRead(diskPath(dir, "missing.bin").c_str()), nullptr);
    EXPECT_EQ(SimpleBufOpenRead(nullptr), nullptr);

    // Multiplying by 7 runs through all 256 byte values, zero included, so a transfer that stopped
    // at a zero or altered some bytes would show.
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    dir.write("in.bin", big);
    SimpleBuf* in = SimpleBufOpenRead(diskPath(dir, "in.bin").c_str());
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(in->data), in->size), big);
    EXPECT_EQ(in->position, 0u);
    EXPECT_TRUE(SimpleBufClose(in));  // read buffers write nothing

    // More than one write piece, replacing a file that was there.
    dir.write("out.bin", "old");
    SimpleBuf* out = SimpleBufOpenWrite(diskPath(dir, "out.bin").c_str());
    SimpleBufWrite(out, big.size(), big.data());
    EXPECT_TRUE(SimpleBufClose(out));
    EXPECT_EQ(vtrtest::readFile(dir.file("out.bin")), big);

    vtrtest::ErrorCapture errors;
    std::string bad = diskPath(dir, "no/such/folder/out.bin");
    // Opening for writing does not report the missing folder. The failure comes from the close, so
    // its result has to be checked to know whether the data reached the disk.
    EXPECT_FALSE(SimpleBufClose(SimpleBufOpenWrite(bad.c_str())));
    EXPECT_TRUE(errors.saw("SimpleBufClose: couldn't write to " + bad));
}

TEST(SimpleBuf, AFailedReplaceKeepsWhatWasThereAndLeavesNoTemporaryFile) {
    vtrtest::TempDir dir;
    // A folder where the file should go: the temporary file is written but cannot replace it.
    dir.write("out.bin/inside", "kept");
    vtrtest::ErrorCapture errors;
    SimpleBuf* out = SimpleBufOpenWrite(diskPath(dir, "out.bin").c_str());
    SimpleBufWrite(out, 3, "new");
    EXPECT_FALSE(SimpleBufClose(out));
    EXPECT_TRUE(errors.saw("SimpleBufClose: couldn't write to "));
    EXPECT_EQ(vtrtest::readFile(dir.file("out.bin/inside")), "kept");
    // The listing covers the top level of the folder, where a leftover temporary file beside
    // out.bin would appear as a second name.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"out.bin"});
}

}  // namespace
