// Growing text buffers, plain growable arrays and the escapes of data-file text.
#include "core/stuffbuff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Uses the stored length and not the terminator, so zeros inside the text are compared too.
std::string contents(const StuffBuff& b) { return std::string(b.text, size_t(b.length)); }

TEST(StuffBuff, AppendsGrowAndStayTerminated) {
    StuffBuff b;
    growBufInit(0, &b);
    EXPECT_EQ(b.text, nullptr);
    EXPECT_EQ(growBufPrintf(&b, "%d-%s", 42, "x"), 4);
    EXPECT_EQ(contents(b), "42-x");
    EXPECT_EQ(b.capacity, 8);   // 2, doubled until the text and terminator fit

    growBufAppend("abc", &b);
    growBufAppendInt(&b, -7);
    EXPECT_EQ(contents(b), "42-xabc-7");
    EXPECT_EQ(b.text[b.length], '\0');

    const char bytes[] = {'z', '\0', 'y'};
    addBinaryDataToStuffBuff(3, &b, bytes);
    EXPECT_EQ(contents(b), std::string("42-xabc-7z\0y", 12));
    // The zero byte becomes a backslash and the digit 0, so three bytes add four characters: 12 +
    // 4 = 16.
    growBufAppendEscaped(3, &b, bytes);
    EXPECT_EQ(contents(b), std::string("42-xabc-7z\0yz\\0y", 16));

    // One large append: doubling would not be enough, so it takes what it needs plus one.
    std::string big(1000, 'q');
    int before = b.length;
    growBufAppend(big.c_str(), &b);
    // 16 + 1000 characters and the terminator need 1017 bytes, and one more makes 1018.
    // growBufPrintf above doubled repeatedly instead.
    EXPECT_EQ(b.capacity, before + 1000 + 2);

    growBufClear(&b);
    EXPECT_EQ(b.length, 0);
    // Clearing keeps the memory and leaves an empty text; only growBufFree sets the pointer back
    // to null.
    EXPECT_STREQ(b.text, "");
    growBufFree(&b);
    EXPECT_EQ(b.text, nullptr);
}

TEST(StuffBuff, ReserveNeverCutsTheText) {
    StuffBuff b;
    growBufInit(4, &b);
    growBufAppend("hello world", &b);
    int capacity = b.capacity;
    growBufReserve(&b, b.length);   // would lose the terminator: refused
    EXPECT_EQ(b.capacity, capacity);
    growBufReserve(&b, b.length + 1);   // shrinks to exactly the text
    EXPECT_EQ(b.capacity, b.length + 1);
    EXPECT_STREQ(b.text, "hello world");
    growBufReserve(&b, 64);
    EXPECT_EQ(b.capacity, 64);
    // Growing fills the new bytes with zeros, from the old terminator up to the last byte of the
    // capacity.
    for (int i = b.length; i < 64; ++i) ASSERT_EQ(b.text[i], '\0') << i;
    growBufAppend("!", &b);
    EXPECT_STREQ(b.text, "hello world!");
    growBufFree(&b);
}

TEST(DynArray, GrowthAndZeroFill) {
    struct Rec { int a, b; };
    void* data = nullptr;
    int count = 0, capacity = 0;
    auto* first = static_cast<Rec*>(dynArrayAddStructs(&capacity, &data, sizeof(Rec), &count, 1));
    EXPECT_EQ(capacity, 2);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(first->a, 0);
    first->a = 5;
    // count + n reaching the capacity grows it: 2 x 2, plus n for n > 1.
    auto* more = static_cast<Rec*>(dynArrayAddStructs(&capacity, &data, sizeof(Rec), &count, 3));
    EXPECT_EQ(capacity, 7);
    EXPECT_EQ(count, 4);
    // The result points at the first of the new elements. Growing may move the array, so the
    // pointer from the earlier call is no longer used and element 0 is reached through data.
    EXPECT_EQ(more, static_cast<Rec*>(data) + 1);
    EXPECT_EQ(static_cast<Rec*>(data)[0].a, 5);
    // Runs to the capacity and not the count, so the three spare slots must be zero as well.
    for (int i = 1; i < capacity; ++i) EXPECT_EQ(static_cast<Rec*>(data)[i].b, 0);
    // A batch larger than twice the capacity still fits.
    dynArrayAddStructs(&capacity, &data, sizeof(Rec), &count, 40);
    EXPECT_GE(capacity, count);
    EXPECT_EQ(count, 44);
    // The struct holds copies of the three locals. dynArrayClear resets only the struct's members,
    // so data, count and capacity keep stale values afterwards.
    DynArray whole{count, capacity, data};
    dynArrayClear(&whole);
    EXPECT_EQ(whole.data, nullptr);
    EXPECT_EQ(whole.count + whole.capacity, 0);

    int* ints = nullptr;
    int intCount = 0, intCapacity = 0;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(*dynArrayAddInt(&intCapacity, &ints, &intCount, i * i), i * i);
    EXPECT_EQ(ints[9], 81);
    std::free(ints);

    void* fit = nullptr;
    int fitCapacity = 0;
    auto* slot = static_cast<int*>(dynArrayFit(&fit, sizeof(int), &fitCapacity, 0));
    EXPECT_EQ(fitCapacity, 1);
    *slot = 3;
    // Index 5 gives a capacity of 10, twice the index. The array may move, so slot is taken anew.
    slot = static_cast<int*>(dynArrayFit(&fit, sizeof(int), &fitCapacity, 5));
    EXPECT_EQ(fitCapacity, 10);
    EXPECT_EQ(static_cast<int*>(fit)[0], 3);
    EXPECT_EQ(*slot, 0);
    EXPECT_EQ(dynArrayFit(&fit, sizeof(int), &fitCapacity, -1), nullptr);
    std::free(fit);
}

TEST(Escapes, TableAndBuffers) {
    EXPECT_STREQ(escapeString("say \"100%\""), "say \\q100\\p\\q");
    EXPECT_STREQ(escapeString("a\tb\nc\rd$e'f\\g"), "a\\tb\\nc\\rd\\de\\sf\\\\g");
    const char withZero[] = {'x', '\0', 'y'};
    EXPECT_STREQ(escapeStringLen(3, withZero), "x\\0y");
    EXPECT_STREQ(escapeString(nullptr), "");
    // Only carriage return and newline are replaced here; the tab, quote and percent sign pass
    // through, unlike with escapeString.
    EXPECT_STREQ(escapeNewlines("a\r\nb\t\"%"), "a\\r\\nb\t\"%");

    // The buffer grows with the text: every byte an escape doubles.
    std::string quotes(5000, '"');
    EXPECT_EQ(std::strlen(escapeString(quotes.c_str())), 10000u);

    for (int b = 0; b < 256; ++b) {
        char code = escapeCodeFor(static_cast<unsigned char>(b));
        // A code of 0 means the byte has no escape. The zero byte is not mixed up with that, since
        // its code is the character '0'.
        if (code) {
            EXPECT_EQ(escapeByteFor(code), b);
        }
    }
    EXPECT_EQ(escapeByteFor('y'), -1);
}

}  // namespace
