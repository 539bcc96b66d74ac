// The serialisation buffer: growth, reads and writes at the position, files in and out.
#include "core/simplebuf.h"

#include <gtest/gtest.h>

#include <string>

#include "support/errorcapture.h"
#include "support/testutil.h"

namespace {

TEST(SimpleBuf, ReserveStartsAtOneHundredAndDoubles) {
    SimpleBuf* b = SimpleBufOpenWrite(nullptr);
    struct Step {
        size_t need, capacity;
    };
    for (Step s : {Step{0, 0}, {1, 100}, {100, 100}, {101, 200}, {1000, 1600}, {10, 1600}}) {
        EXPECT_EQ(SimpleBufReserve(b, s.need), s.capacity) << s.need;
        EXPECT_EQ(b->capacity, s.capacity);
    }
    SimpleBufClose(b);
}

TEST(SimpleBuf, WritesRaiseTheSizeAndReadsStopThere) {
    SimpleBuf* b = SimpleBufOpenWrite(nullptr);
    EXPECT_EQ(SimpleBufWrite(b, 5, "hello"), 5u);
    b->position = 2;
    EXPECT_EQ(SimpleBufWrite(b, 2, "LL"), 2u);
    EXPECT_EQ(b->size, 5u);  // an overwrite inside the data leaves the size
    EXPECT_EQ(SimpleBufWrite(b, 4, "O!!!"), 4u);
    EXPECT_EQ(b->size, 8u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b->data), b->size), "heLLO!!!");

    SimpleBuf* r = SimpleBufSetData(b->data, b->size);
    char out[16] = {};
    EXPECT_EQ(SimpleBufRead(r, 3, out), 3u);
    EXPECT_EQ(SimpleBufRead(r, 16, out + 3), 5u);
    EXPECT_EQ(SimpleBufRead(r, 1, out), 0u);
    EXPECT_STREQ(out, "heLLO!!!");
    SimpleBufClose(r);
    SimpleBufClose(b);
}

TEST(SimpleBuf, FilesAreReadWholeAndWrittenOnClose) {
    vtrtest::TempDir dir;
    EXPECT_EQ(SimpleBufOpenRead(dir.file("missing.bin").c_str()), nullptr);
    EXPECT_EQ(SimpleBufOpenRead(nullptr), nullptr);

    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    dir.write("in.bin", big);
    SimpleBuf* in = SimpleBufOpenRead(dir.file("in.bin").c_str());
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(in->data), in->size), big);
    EXPECT_EQ(in->position, 0u);
    EXPECT_TRUE(SimpleBufClose(in));  // read buffers write nothing

    SimpleBuf* out = SimpleBufOpenWrite(dir.file("out.bin").c_str());
    SimpleBufWrite(out, 3, "abc");
    EXPECT_TRUE(SimpleBufClose(out));
    EXPECT_EQ(vtrtest::readFile(dir.file("out.bin")), "abc");

    vtrtest::ErrorCapture errors;
    std::string bad = dir.file("no/such/folder/out.bin");
    EXPECT_FALSE(SimpleBufClose(SimpleBufOpenWrite(bad.c_str())));
    EXPECT_TRUE(errors.saw("SimpleBufClose: couldn't write to " + bad));
}

}  // namespace
