// Bit streams: exact wire bytes, round trips of random field sequences, read errors, typed
// diagnostics and in-place compression.
#include "net/bitstream.h"

#include "system/error.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A stream over a heap buffer of exactly `capacity` bytes, so that AddressSanitizer sees any
// access past it. With `growable` the buffer doubles through the grow callback.
struct TestStream {
    Bytes buffer;
    BitStream bs{};

    // The stream points into `buffer`, which is why the buffer is declared first and has its full
    // size before the stream is set up. `ownerBlock` leads the grow callback back to this object.
    explicit TestStream(uint32_t capacity = 64, bool byteAligned = false, bool growable = true)
        : buffer(capacity) {
        initBitStream(&bs, buffer.data(), capacity, byteAligned, growable ? grow : nullptr);
        bs.ownerBlock = this;
    }
    // A copy's stream would still point at the first object's bytes and owner, so copying is ruled
    // out.
    TestStream(const TestStream&) = delete;

    // Resizing may move the bytes, so the stream's pointer and capacity must be renewed together.
    // The size goes from n to 2n + 1, for example 4, 9, 19, with the new bytes 0. The models below
    // repeat this formula, so a change here must be made there too.
    static int grow(BitStream* s) {
        auto* self = static_cast<TestStream*>(s->ownerBlock);
        self->buffer.resize(self->buffer.size() * 2 + 1);
        s->data = self->buffer.data();
        s->capacity = uint32_t(self->buffer.size());
        return 1;
    }

    // The bytes that hold written bits.
    Bytes written() const { return Bytes(bs.data, bs.data + (bs.bitLength + 7) / 8); }
};

// A receiver's stream that can grow (decompression rebuilds into it) over a copy of the bytes.
std::unique_ptr<TestStream> receiveGrowable(const BitStream& from) {
    // The object lives on the heap because its address is stored in `ownerBlock` and must not
    // change when the result is returned.
    auto t = std::make_unique<TestStream>((from.bitLength + 7) / 8, from.byteAligned != 0);
    std::memcpy(t->buffer.data(), from.data, t->buffer.size());
    // A new stream holds no bits, so the length is taken over by hand. The switch to read mode
    // then puts the cursor at bit 0.
    t->bs.bitLength = from.bitLength;
    bsChangeMode(&t->bs, kBsModeRead);
    return t;
}

// A receiver's stream over a copy of the written bytes, exactly as long as the data.
struct Received {
    Bytes buffer;
    BitStream bs{};

    // The buffer ends with the last byte that holds data, and there is no grow callback, so a read
    // that strays past the data leaves the allocation.
    explicit Received(const BitStream& from) : buffer((from.bitLength + 7) / 8) {
        initBitStream(&bs, buffer.data(), uint32_t(buffer.size()), from.byteAligned, nullptr);
        // The copy must follow the setup, which clears the first four bytes of the buffer. The
        // test for an empty buffer keeps memcpy from being given a null pointer.
        if (!buffer.empty()) std::memcpy(buffer.data(), from.data, buffer.size());
        bs.bitLength = from.bitLength;
        bsChangeMode(&bs, kBsModeRead);
    }
};

// Fields fill each byte from its lowest bit up: 5 in 3 bits and 31 in 5 bits give 101 below 11111,
// which is 0xFD. `bytes` is compared with the bytes up to the bit length rounded up, so the unused
// high bits of the last byte must be 0.
TEST(BitStreamWrite, ExactBytes) {
    struct Case {
        const char* name;
        bool byteAligned;
        std::function<void(BitStream*)> write;
        Bytes bytes;
        uint32_t bitLength;
    };
    // A packed value is a chain of groups whose width doubles up to 32; a group of all ones means
    // its maximum is added and another group follows. So 20 from width 4 is 15, then 5 in 8 bits.
    // Arrays and aligned strings first skip to a byte boundary: after 1 bit, a 12-bit array starts
    // at bit 8 and ends at bit 20. A typed field puts a 3-bit tag and, for bits, the width in
    // front of the value.
    const Case cases[] = {
        {"3 bits of 5, 5 bits of 31", false, [](BitStream* s) { bsWriteBits(s, 3, 5); bsWriteBits(s, 5, 31); }, {0xFD}, 8},
        {"packed(1) 0", false, [](BitStream* s) { bsWriteBitsPack(s, 1, 0); }, {0x00}, 1},
        {"packed(1) 1: 1, 00", false, [](BitStream* s) { bsWriteBitsPack(s, 1, 1); }, {0x01}, 3},
        {"packed(1) 5: 1, 11, 0001", false, [](BitStream* s) { bsWriteBitsPack(s, 1, 5); }, {0x0F}, 7},
        {"packed(4) 20: 15 in 4, 5 in 8", false, [](BitStream* s) { bsWriteBitsPack(s, 4, 20); }, {0x5F, 0x00}, 12},
        {"packed(8) 255: eight 1s, sixteen 0s", false, [](BitStream* s) { bsWriteBitsPack(s, 8, 255); }, {0xFF, 0x00, 0x00}, 24},
        {"packed(32) -1", false, [](BitStream* s) { bsWriteBitsPack(s, 32, 0xFFFFFFFF); }, {0xFF, 0xFF, 0xFF, 0xFF}, 32},
        {"string at bit 3", false, [](BitStream* s) { bsWriteBits(s, 3, 5); bsWriteStringUnaligned(s, "ab"); }, {0x0D, 0x13, 0x03, 0x00}, 27},
        {"empty aligned string", false, [](BitStream* s) { bsWriteBits(s, 3, 5); bsWriteStringAligned(s, ""); }, {0x05, 0x00}, 16},
        {"arrays back to back", false, [](BitStream* s) { bsWriteBitsArray(s, 3, "\x05"); bsWriteBitsArray(s, 4, "\x0A"); }, {0x05, 0x0A}, 12},
        {"12-bit array after 1 bit", false, [](BitStream* s) { const uint8_t a[] = {0xAB, 0x0D}; bsWriteBits(s, 1, 1); bsWriteBitsArray(s, 12, a); }, {0x01, 0xAB, 0x0D}, 20},
        {"float 1.0", false, [](BitStream* s) { bsWriteF32(s, 1.0f); }, {0x00, 0x00, 0x80, 0x3F}, 32},
        {"typed 3 bits of 5: tag 3, width 3 in 5 bits, value", false, [](BitStream* s) { bsTypedWriteBits(s, 3, 5); }, {0x1B, 0x05}, 11},
        {"aligned: 1-bit field takes a byte", true, [](BitStream* s) { bsWriteBits(s, 1, 3); }, {0x01}, 8},
        {"aligned: packed is 32 bits", true, [](BitStream* s) { bsWriteBitsPack(s, 1, 3); }, {0x03, 0x00, 0x00, 0x00}, 32},
    };
    for (const Case& c : cases) {
        TestStream t(64, c.byteAligned);
        c.write(&t.bs);
        EXPECT_EQ(t.bs.errorFlags, 0) << c.name;
        EXPECT_EQ(t.bs.bitLength, c.bitLength) << c.name;
        EXPECT_EQ(t.written(), c.bytes) << c.name;
    }
}

// A write is not limited to its own bits: it zeroes what follows in the same aligned 32-bit word.
// Code that goes back to patch a field must therefore expect to lose later fields in that word,
// while the words beyond keep their content, apart from the one byte checked below.
TEST(BitStreamWrite, FieldsClearTheRestOfTheirWordAndNothingBeyond) {
    TestStream t(16);
    bsWriteBits(&t.bs, 32, 0xFFFFFFFF);
    bsWriteBits(&t.bs, 32, 0xFFFFFFFF);
    bsWriteBits(&t.bs, 32, 0xFFFFFFFF);
    // Rewriting 4 bits at bit 4 keeps the bits below and clears the rest of the first word.
    bsSetCursorBitPosition(&t.bs, 4);
    bsWriteBits(&t.bs, 4, 0);
    EXPECT_EQ(t.written(), (Bytes{0x0F, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // A field that ends on a word boundary clears the first byte of the next word as well.
    bsSetCursorBitPosition(&t.bs, 24);
    // Bits 24 to 31 end the first word, so the cursor lands on byte 4. That byte is cleared and
    // byte 5 is left alone.
    bsWriteBits(&t.bs, 8, 0xAA);
    EXPECT_EQ(t.buffer[3], 0xAA);
    EXPECT_EQ(t.buffer[4], 0x00);
    EXPECT_EQ(t.buffer[5], 0xFF);
    // Going back and rewriting does not shorten the stream.
    EXPECT_EQ(t.bs.bitLength, 96u);
}

// The number of fields that fit is the capacity in bits divided by the width, rounded down: 5
// bytes take three fields of 13 bits, and the fourth would end at bit 52 of 40. The refused field
// must leave the bit length where it was.
TEST(BitStreamWrite, FillsAFixedBufferToTheLastBitAndNoFurther) {
    for (uint32_t capacity = 1; capacity <= 9; capacity++) {
        for (int width : {1, 3, 8, 13, 32}) {
            TestStream t(capacity, false, false);
            uint32_t fields = 0;
            while (t.bs.errorFlags == 0) {
                bsWriteBits(&t.bs, width, 0x5A5A5A5A + fields);
                if (t.bs.errorFlags == 0) fields++;
            }
            EXPECT_EQ(t.bs.errorFlags, kBsErrorWriteOverflow);
            EXPECT_EQ(fields, capacity * 8 / uint32_t(width)) << capacity << " bytes, width " << width;
            EXPECT_EQ(t.bs.bitLength, fields * uint32_t(width));
            // The switch to read mode must also drop the overflow error and return the cursor to
            // 0, as the reads that follow would otherwise answer 0xFFFFFFFF.
            bsChangeMode(&t.bs, kBsModeRead);
            for (uint32_t i = 0; i < fields; i++)
                ASSERT_EQ(bsReadBits(&t.bs, width), (0x5A5A5A5A + i) & (width == 32 ? ~0u : (1u << width) - 1));
        }
    }
}

// Starting from 4 bytes, the string, the array and the packed values need the callback many times
// over. The 5 bits in front put the string off a byte boundary, while the array aligns itself.
TEST(BitStreamWrite, GrowsThroughTheCallbackOrStopsWithError1) {
    TestStream t(4);
    const std::string text(300, 'x');
    const Bytes array(500, 0x77);
    bsWriteBits(&t.bs, 5, 17);
    bsWriteStringUnaligned(&t.bs, text.c_str());
    bsWriteBitsArray(&t.bs, 4000, array.data());
    // The values run up to 487523. From width 3 the first three groups add up to 7 + 63 + 4095 =
    // 4165, so the sequence covers values of one to four groups.
    for (uint32_t i = 0; i < 500; i++) bsWriteBitsPack(&t.bs, 3, i * 977);
    ASSERT_EQ(t.bs.errorFlags, 0);
    bsChangeMode(&t.bs, kBsModeRead);
    EXPECT_EQ(bsReadBits(&t.bs, 5), 17u);
    EXPECT_EQ(bsReadStringNoLen(&t.bs), text);
    Bytes back(500);
    EXPECT_EQ(bsReadBitsArray(&t.bs, 4000, back.data()), 1);
    EXPECT_EQ(back, array);
    for (uint32_t i = 0; i < 500; i++) ASSERT_EQ(bsReadBitsPack(&t.bs, 3), i * 977);

    // A callback that does not make room is the same as none: nothing is written past the end.
    TestStream stuck(4, false, false);
    // The callback reports success without enlarging anything, so the stream must look at its
    // capacity again after the call and not rely on the returned 1.
    stuck.bs.growCallback = [](BitStream*) { return 1; };
    bsWriteBits(&stuck.bs, 32, 1);
    bsWriteBits(&stuck.bs, 1, 1);
    EXPECT_EQ(stuck.bs.errorFlags, kBsErrorWriteOverflow);
    EXPECT_EQ(stuck.bs.bitLength, 32u);
    // Strings and arrays obey the same refusal as plain fields and leave the length at 32 bits.
    bsWriteStringAligned(&stuck.bs, "");
    EXPECT_EQ(bsWriteBitsArray(&stuck.bs, 8, "a"), 0);
    EXPECT_EQ(stuck.bs.bitLength, 32u);
}

TEST(BitStreamWrite, NothingIsWrittenInReadModeOrAfterAnError) {
    TestStream t(2, false, false);
    bsWriteBits(&t.bs, 8, 0xEF);
    bsWriteBits(&t.bs, 16, 1);  // does not fit: error 1
    bsWriteBits(&t.bs, 8, 0xBE);  // would fit, but the error is sticky
    bsWriteStringUnaligned(&t.bs, "");
    EXPECT_EQ(t.bs.bitLength, 8u);
    // The rewind clears the error as well as the cursor, which is what lets the same two bytes be
    // written again.
    bsRewind(&t.bs);
    bsWriteBits(&t.bs, 8, 0xEF);
    bsWriteBits(&t.bs, 8, 0xBE);
    bsChangeMode(&t.bs, kBsModeRead);
    bsWriteBits(&t.bs, 8, 0);
    bsWriteStringUnaligned(&t.bs, "");
    // The first byte written is the low one, so 0xEF and 0xBE read back as 0xBEEF. Had the write
    // of 0 in read mode got through, the low byte would be 0.
    EXPECT_EQ(bsReadBits(&t.bs, 16), 0xBEEFu);
    // In read mode the predicted length is 0, matching a write that does nothing.
    EXPECT_EQ(bsGetLengthWriteBits(&t.bs, 5), 0);
}

// ---- round trips of random field sequences

enum class Kind { Bits, Pack, Array, String, StringAligned, F32 };

// Which members count depends on the kind: `value` for Bits and Pack, `text` for both strings,
// `bytes` for Array and `f` for F32. The others keep their zero or empty state.
struct Field {
    Kind kind;
    int width;  // bits, start width, or array bits
    uint32_t value;
    std::string text;
    Bytes bytes;
    float f;
};

// Builds a field that its reader must give back unchanged, so values are cut to what the wire can
// carry before they are written.
Field randomField(std::mt19937& rng) {
    Field f{};
    f.kind = Kind(rng() % 6);
    // Values of every magnitude, so that packed values use one group or many.
    const uint32_t magnitude = rng() % 33;
    // The mask can't be built for a magnitude of 32, since shifting a 32-bit value by 32 is
    // undefined; that case takes the number whole.
    uint32_t v = magnitude == 32 ? uint32_t(rng()) : uint32_t(rng()) & ((1u << magnitude) - 1);
    switch (f.kind) {
        case Kind::Bits:
            f.width = 1 + int(rng() % 32);
            f.value = f.width == 32 ? v : v & ((1u << f.width) - 1);
            break;
        case Kind::Pack: f.width = 1 + int(rng() % 32); f.value = v; break;
        case Kind::Array:
            f.width = int(rng() % 80);
            f.bytes.resize((size_t(f.width) + 7) / 8);
            for (auto& b : f.bytes) b = uint8_t(rng());
            // The reader leaves unused bits of the last byte at 0, so they are cleared here to
            // allow a byte comparison: 13 bits take 2 bytes and the second keeps 5 bits. A width
            // of 0 skips this line, as the vector has no last byte then.
            if (f.width % 8) f.bytes.back() &= uint8_t((1u << (f.width % 8)) - 1);
            break;
        case Kind::String:
        case Kind::StringAligned:
            f.text.resize(rng() % 20);
            // Characters run from 1 to 255, because a 0 would end the string early.
            for (auto& ch : f.text) ch = char(1 + rng() % 255);
            break;
        // The results are finite numbers, so comparing with == is exact; a NaN would not even
        // equal itself.
        case Kind::F32: f.f = float(int(rng() % 20001) - 10000) / 7.0f; break;
    }
    return f;
}

// Besides writing, this holds the length functions to their word. A prediction is asked for before
// the write, and the cursor must then move by exactly that many bits.
void writeField(BitStream* s, const Field& f, bool typed) {
    const uint32_t before = bsGetCursorBitPosition(s);
    // -1 stands for a kind or mode without a prediction. The typed length function takes no start
    // width, so it is compared only for width 1.
    int predicted = -1;
    switch (f.kind) {
        case Kind::Bits:
            if (!typed) predicted = bsGetLengthWriteBits(s, f.width);
            typed ? bsTypedWriteBits(s, f.width, f.value) : bsWriteBits(s, f.width, f.value);
            break;
        case Kind::Pack:
            if (!typed) predicted = bsGetLengthWriteBitsPack(s, f.width, f.value);
            else if (f.width == 1) predicted = bsTypedGetLengthWriteBitsPack(s, f.value);
            typed ? bsTypedWriteBitsPack(s, f.width, f.value) : bsWriteBitsPack(s, f.width, f.value);
            break;
        case Kind::Array:
            typed ? bsTypedWriteBitsArray(s, f.width, f.bytes.data()) : bsWriteBitsArray(s, f.width, f.bytes.data());
            break;
        case Kind::String:
            typed ? bsTypedWriteString(s, f.text.c_str()) : bsWriteStringUnaligned(s, f.text.c_str());
            break;
        case Kind::StringAligned:
            typed ? bsTypedWriteStringAligned(s, f.text.c_str()) : bsWriteStringAligned(s, f.text.c_str());
            break;
        case Kind::F32: typed ? bsTypedWriteF32(s, f.f) : bsWriteF32(s, f.f); break;
    }
    if (predicted >= 0) {
        EXPECT_EQ(bsGetCursorBitPosition(s) - before, uint32_t(predicted));
    }
}

void readAndCheck(BitStream* s, const Field& f, bool typed) {
    switch (f.kind) {
        case Kind::Bits:
            EXPECT_EQ(typed ? bsTypedReadBits(s, f.width) : bsReadBits(s, f.width), f.value);
            break;
        case Kind::Pack:
            EXPECT_EQ(typed ? bsTypedReadBitsPack(s, f.width) : bsReadBitsPack(s, f.width), f.value);
            break;
        case Kind::Array: {
            // One extra byte with a known pattern lies behind the array. It must survive, which
            // shows that the read stops at the array's last byte even when the width is 0.
            Bytes back(f.bytes.size() + 1, 0xEE);
            EXPECT_EQ(typed ? bsTypedReadBitArray(s, f.width, back.data()) : bsReadBitsArray(s, f.width, back.data()), 1);
            EXPECT_EQ(Bytes(back.begin(), back.end() - 1), f.bytes);
            EXPECT_EQ(back.back(), 0xEE);
            break;
        }
        case Kind::String: {
            // Starting at -1 shows that the reader really stores a length, also for the empty
            // string.
            int length = -1;
            EXPECT_EQ(typed ? bsTypedReadString(s, &length) : bsReadString(s, &length), f.text);
            EXPECT_EQ(length, int(f.text.size()));
            break;
        }
        case Kind::StringAligned:
            EXPECT_EQ(typed ? bsTypedReadStringAligned(s) : bsReadStringAligned(s), f.text);
            break;
        case Kind::F32: EXPECT_EQ(typed ? bsTypedReadF32(s) : bsReadF32(s), f.f); break;
    }
}

// Each combination of typed and byte-aligned sends random fields through a writer that grows from
// 8 bytes and a reader with no spare byte. The reader must consume exactly what was written: its
// cursor ends where the writer's did, and one more bit is already an error.
TEST(BitStreamRoundTrip, RandomFieldSequencesReadBackEqual) {
    std::mt19937 rng(20240611);
    for (bool typed : {false, true}) {
        for (bool aligned : {false, true}) {
            for (int round = 0; round < 150; round++) {
                std::vector<Field> fields(1 + rng() % 40);
                for (auto& f : fields) f = randomField(rng);
                TestStream t(8, aligned);
                for (const auto& f : fields) writeField(&t.bs, f, typed);
                ASSERT_EQ(t.bs.errorFlags, 0);
                const uint32_t writerEnd = bsGetCursorBitPosition(&t.bs);

                Received r(t.bs);
                for (const auto& f : fields) readAndCheck(&r.bs, f, typed);
                SCOPED_TRACE(testing::Message() << "typed " << typed << " aligned " << aligned << " round " << round);
                ASSERT_EQ(r.bs.errorFlags, 0);
                EXPECT_EQ(bsGetCursorBitPosition(&r.bs), writerEnd);
                EXPECT_EQ(bsEnded(&r.bs), 1);
                EXPECT_EQ(bsReadBits(&r.bs, 1), 0xFFFFFFFFu);
                EXPECT_EQ(r.bs.errorFlags, kBsErrorReadOverflow);
            }
        }
    }
}

TEST(BitStreamRoundTrip, PackedExtremes) {
    // The list has values on both sides of group ends. For start width 1, 65809 is 1 + 3 + 15 +
    // 255 + 65535, so it fills five groups and is the first value to need a sixth, of 32 bits.
    const uint32_t values[] = {0, 1, 2, 14, 15, 16, 254, 255, 256, 65535, 65809, 65810, 0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF};
    for (int w = 1; w <= 32; w++) {
        TestStream t(8);
        for (uint32_t v : values) bsWriteBitsPack(&t.bs, w, v);
        Received r(t.bs);
        for (uint32_t v : values) ASSERT_EQ(bsReadBitsPack(&r.bs, w), v) << "start width " << w;
        EXPECT_EQ(bsGetCursorBitPosition(&r.bs), t.bs.bitLength);
    }
}

// The packed writer groups a value in as few fields as it can; the bits must be those of the
// plain rule, one field per group, at any starting bit.
TEST(BitStreamRoundTrip, PackedBitsEqualOneFieldPerGroup) {
    for (int w = 1; w <= 32; w++) {
        // Both sides of every group boundary of this start width and of every power of two.
        std::vector<uint32_t> values = {0, 1000, 0x00FFFFFF, 0xFFFFFFFF};
        // `boundary` adds up the maxima of the groups so far, and that sum is the first value to
        // need one more group. For width 4 it takes the values 15, 270 and 65805, and the loop
        // keeps a neighbour on both sides.
        uint64_t boundary = 0;
        for (uint32_t width = uint32_t(w); width < 32; width = std::min<uint32_t>(width * 2, 32)) {
            boundary += (1ull << width) - 1;
            if (boundary > 0xFFFFFFFFull) break;
            for (uint64_t v : {boundary - 1, boundary, boundary + 1})
                if (v <= 0xFFFFFFFFull) values.push_back(uint32_t(v));
        }
        for (int b = 1; b < 32; b++) values.insert(values.end(), {(1u << b) - 1, 1u << b});
        // The leads 0, 7, 14, 21 and 28 shift where the groups cross word ends. A lead of 0 is a
        // write of zero bits, which changes nothing.
        for (int lead = 0; lead < 32; lead += 7) {
            TestStream fast(8), plain(8);
            bsWriteBits(&fast.bs, lead, 0);
            bsWriteBits(&plain.bs, lead, 0);
            for (uint32_t v : values) {
                const uint32_t before = fast.bs.bitLength;
                const int predicted = bsGetLengthWriteBitsPack(&fast.bs, w, v);
                bsWriteBitsPack(&fast.bs, w, v);
                EXPECT_EQ(fast.bs.bitLength - before, uint32_t(predicted)) << w << " " << v;
                // This is the rule written out. For 20 from width 4, 20 is at least 15, so 15 goes
                // into 4 bits and 5 is left; 5 is below 255, so the loop stops and 5 goes into 8
                // bits. A group of 32 bits can't be continued, hence the second condition.
                uint32_t width = uint32_t(w), rest = v;
                for (uint64_t m = (1ull << width) - 1; rest >= m && width < 32; m = (1ull << width) - 1) {
                    bsWriteBits(&plain.bs, int(width), uint32_t(m));
                    rest -= uint32_t(m);
                    width = std::min<uint32_t>(width * 2, 32);
                }
                bsWriteBits(&plain.bs, int(width), rest);
            }
            ASSERT_EQ(fast.written(), plain.written()) << "start width " << w << ", lead " << lead;
        }
    }
}

// ---- a bit-by-bit model of raw and packed fields

// The three tables of packed-value counters.
struct PackedCounts {
    // The index is the number of significant bits of the value. A value counts as first fit or as
    // overflow, depending on whether its first group held it, and in `pack1` as well when the
    // start width is 1.
    uint32_t firstFit[kBsStatsPackedSize] = {}, overflow[kBsStatsPackedSize] = {}, pack1[kBsStatsPackedSize] = {};

    // The counters are shared by the whole program and keep what earlier tests added. A test
    // therefore takes a snapshot first and compares later totals with that snapshot plus what it
    // expects.
    static PackedCounts now() {
        PackedCounts c;
        for (int b = 0; b < kBsStatsPackedSize; b++) {
            c.firstFit[b] = bsStatsPackedFirstFit[b].load();
            c.overflow[b] = bsStatsPackedOverflow[b].load();
            c.pack1[b] = bsStatsPackedPack1[b].load();
        }
        return c;
    }
    void add(const PackedCounts& more) {
        for (int b = 0; b < kBsStatsPackedSize; b++) {
            firstFit[b] += more.firstFit[b];
            overflow[b] += more.overflow[b];
            pack1[b] += more.pack1[b];
        }
    }
};

// The stream as the wire rules state it, one bit at a time: fields go into aligned 32-bit words
// whose bits after the field become 0, the byte at a byte-aligned cursor is cleared, reads fail
// past the bit length or the buffer, and a packed read stops at the first group that fails.
struct BitModel {
    Bytes bytes;
    // `byte` and `bit` are the cursor, with `bit` below 8. `size` is the furthest byte the cursor
    // reached through a write, and `bitLength` the furthest bit; neither shrinks when earlier bits
    // are rewritten.
    uint32_t byte = 0, bit = 0, size = 0, bitLength = 0;
    int error = 0;
    bool aligned = false, writing = true;
    PackedCounts counts;

    uint64_t pos() const { return uint64_t(byte) * 8 + bit; }
    uint64_t bits() const { return uint64_t(bytes.size()) * 8; }
    void setBit(uint64_t k, bool on) { bytes[k / 8] = uint8_t((bytes[k / 8] & ~(1u << (k % 8))) | (uint32_t(on) << (k % 8))); }
    void moveTo(uint64_t k) {
        byte = uint32_t(k / 8);
        bit = uint32_t(k % 8);
    }

    // Whether a write of n bits at the cursor fits; a full stream fails with error 1.
    bool room(uint32_t n) {
        // Counts the bytes touched from the cursor's byte on. With the cursor at byte 3, bit 6, a
        // write of 3 bits touches (6 + 3 + 7) / 8 = 2 bytes and needs a buffer of 5. On failure
        // nothing but the error changes.
        if (uint64_t(byte) + (bit + n + 7) / 8 <= bytes.size()) return true;
        error = kBsErrorWriteOverflow;
        return false;
    }
    // Needs n of at least 1. The order matters: the value goes in, the rest of its word is
    // cleared, the cursor moves, and then the byte under a cursor at bit 0 is cleared if the
    // buffer has one.
    void put(uint32_t n, uint64_t value) {
        const uint64_t from = pos(), end = from + n;
        for (uint32_t i = 0; i < n; i++) setBit(from + i, i < 64 && (value >> i) & 1);
        // Taking end - 1 keeps a field that ends exactly on a word boundary from clearing the next
        // word. A field ending at bit 8 clears 8 to 31, one ending at bit 32 clears nothing here.
        // The loop also stops at the buffer's end, which may fall inside a word.
        for (uint64_t k = end; k < std::min(((end - 1) / 32 + 1) * 32, bits()); k++) setBit(k, false);
        moveTo(end);
        if (bit == 0 && byte < bytes.size()) bytes[byte] = 0;
        size = std::max(size, byte);
        bitLength = std::max<uint32_t>(bitLength, uint32_t(end));
    }
    void writeBits(int n, uint32_t value) {
        if (!writing || error || n <= 0) return;
        // Widths above 32 are treated as 32, while 0 and negative ones have already returned
        // without an error.
        uint32_t w = std::min(n, 32);
        if (aligned) {
            // In a byte-aligned stream the value is cut to the asked width before the field is
            // widened to whole bytes. So 3 written in 1 bit becomes a byte holding 1, not 3.
            if (w < 32) value &= (1u << w) - 1;
            w = (w + 7) & ~7u;
        }
        if (room(w)) put(w, w < 32 ? value & ((1u << w) - 1) : value);
    }
    // The groups of a packed value as one bit string (the writer sends them together when they
    // all fit, which is all this model is asked to write).
    std::pair<uint32_t, uint64_t> packedBits(uint32_t w, uint32_t value) {
        // Returns the total width and the bits, with the first group lowest. For 20 from width 4
        // that is 12 bits: 15, plus 5 shifted up by 4, makes 0x5F. A total above 64 bits gets 0 as
        // its bits, so such a value must not be passed on to put.
        uint32_t n = 0;
        uint64_t out = 0;
        for (uint64_t m = (1ull << w) - 1; value >= m && w < 32; m = (1ull << w) - 1) {
            out |= m << n;
            n += w;
            value -= uint32_t(m);
            w = std::min<uint32_t>(w * 2, 32);
        }
        return {n + w, n + w <= 64 ? out | uint64_t(value) << n : 0};
    }
    void count(uint32_t value, bool over, bool one) {
        const int b = bsBitsNeeded(value);
        (over ? counts.overflow : counts.firstFit)[b]++;
        if (one) counts.pack1[b]++;
    }
    void writePacked(int start, uint32_t value) {
        if (!writing || error) return;
        // A byte-aligned stream sends packed values as plain 32 bits, without groups and without
        // touching the counters.
        if (aligned) return writeBits(32, value);
        const uint32_t w = uint32_t(std::clamp(start, 1, 32));
        const auto [n, groups] = packedBits(w, value);
        // Counted as written, whether or not it fits.
        count(value, value >= (1ull << w) - 1 && w < 32, w == 1);
        // Room is judged for all groups together, so a packed value goes in whole or not at all.
        if (room(n)) put(n, groups);
    }
    uint32_t readBits(int n) {
        if (error) return 0xFFFFFFFF;
        // Reading zero bits answers 0 and is no error, even at the end of the data; after an error
        // it answers 0xFFFFFFFF like other reads.
        if (n <= 0) return 0;
        uint32_t w = std::min(n, 32);
        if (aligned) w = (w + 7) & ~7u;
        // Both limits are needed, as the tests set the bit length on their own and the buffer may
        // end before or after it. A refused read leaves the cursor where it was.
        if (pos() + w > bitLength || pos() + w > bits()) {
            error = kBsErrorReadOverflow;
            return 0xFFFFFFFF;
        }
        uint32_t v = 0;
        for (uint32_t i = 0; i < w; i++) v |= uint32_t(bytes[(pos() + i) / 8] >> ((pos() + i) % 8) & 1) << i;
        moveTo(pos() + w);
        return v;
    }
    uint32_t readPacked(int start) {
        if (error) return 0xFFFFFFFF;
        if (aligned) return readBits(32);
        const uint32_t first = uint32_t(std::clamp(start, 1, 32));
        uint32_t w = first, sum = 0, group;
        // For 20 from width 4 the first group is 15, all ones, so 15 is added and 8 bits are read
        // next; they hold 5, and the sum is 20. A 32-bit group ends the value even when it is all
        // ones.
        for (;;) {
            group = readBits(int(w));
            if (error) return 0xFFFFFFFF;
            if (w == 32 || group != uint32_t((1ull << w) - 1)) break;
            sum += group;
            w = std::min<uint32_t>(w * 2, 32);
        }
        // A value is counted once its last group has been read, so one that is cut off leaves the
        // counters alone. The cursor stays behind the groups that did arrive.
        count(group + sum, w != first, first == 1);
        return group + sum;
    }
};

// Random runs of raw and packed fields over exact buffers of every small size, in both modes:
// every value read, every byte of the buffer and every field of the stream must be the model's
// after each step, at every bit position, at the end of the data and at the end of the buffer.
TEST(BitStreamModel, FieldsAtEveryPositionAgreeWithABitByBitModel) {
    std::mt19937 rng(7411);
    // The expectation starts from the current counters, and the model's counts are added after
    // each round, because the model is replaced for the next one.
    PackedCounts expected = PackedCounts::now();
    BitModel model;
    const auto value = [&] {
        const uint32_t magnitude = rng() % 33;
        return magnitude == 32 ? uint32_t(rng()) : uint32_t(rng()) & ((1u << magnitude) - 1);
    };
    for (uint32_t capacity : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 11u, 15u, 16u, 17u, 24u, 33u}) {
        for (bool aligned : {false, true}) {
            for (int round = 0; round < 12; round++) {
                // Leftovers of an earlier message: a write may change only the words it touches.
                Bytes buffer(capacity);
                for (auto& b : buffer) b = uint8_t(rng());
                BitStream bs;
                initBitStream(&bs, buffer.data(), capacity, aligned, nullptr);
                model = BitModel{};
                model.bytes = buffer;
                model.aligned = aligned;
                // Setting up a stream clears the first word of its buffer, or all of a shorter
                // buffer. The model has to start from the same bytes, while the random leftovers
                // behind them stay.
                std::fill(model.bytes.begin(), model.bytes.begin() + std::min(capacity, 4u), 0);
                // An ASSERT inside a lambda leaves just the lambda, so the callers wrap it in
                // ASSERT_NO_FATAL_FAILURE to stop the test at the first difference. Writes have no
                // value to compare and pass 0 twice.
                const auto check = [&](const char* step, uint32_t got, uint32_t expected) {
                    SCOPED_TRACE(testing::Message() << step << ", capacity " << capacity << ", aligned " << aligned
                                                    << ", round " << round);
                    ASSERT_EQ(got, expected);
                    ASSERT_EQ(buffer, model.bytes);
                    ASSERT_EQ(bs.cursorByte, model.byte);
                    ASSERT_EQ(bs.cursorBit, model.bit);
                    ASSERT_EQ(bs.size, model.size);
                    ASSERT_EQ(bs.bitLength, model.bitLength);
                    ASSERT_EQ(bs.errorFlags, model.error);
                };
                // Writes, with rewrites inside what is written now and then.
                for (int step = 0; step < 40 && !model.error; step++) {
                    if (rng() % 8 == 0) {
                        // The cursor may land on the end of the data too, from where writing
                        // simply goes on.
                        const uint32_t at = uint32_t(rng() % (model.bitLength + 1));
                        bsSetCursorBitPosition(&bs, at);
                        model.moveTo(at);
                    } else if (rng() % 3 == 0) {
                        // 0 and 33 lie outside the valid start widths and must be treated as 1 and
                        // 32.
                        const int start = int(rng() % 34);
                        const uint32_t v = value();
                        // Only values whose groups fit: the model does not split a packed value.
                        const uint32_t w = uint32_t(std::clamp(start, 1, 32));
                        // The limit is 32 bits in total. Value 300 from width 1 takes 1 + 2 + 4 +
                        // 8 + 16 = 31 bits and is used; 65809 takes 63 and is passed over.
                        if (!aligned && model.packedBits(w, v).first > 32) continue;
                        bsWriteBitsPack(&bs, start, v);
                        model.writePacked(start, v);
                        ASSERT_NO_FATAL_FAILURE(check("packed write", 0, 0));
                    } else {
                        const int n = int(rng() % 35);  // includes 0 and widths above 32
                        const uint32_t v = uint32_t(rng());
                        bsWriteBits(&bs, n, v);
                        model.writeBits(n, v);
                        ASSERT_NO_FATAL_FAILURE(check("write", 0, 0));
                    }
                }
                // Reads from anywhere, against a data end anywhere in the buffer.
                bs.bitLength = model.bitLength = uint32_t(rng() % (capacity * 8 + 1));
                // The bit length has just been set without regard to what was written, so
                // leftovers may now count as data. The mode switch resets cursor and error in the
                // stream, and the three lines below do the same for the model.
                bsChangeMode(&bs, kBsModeRead);
                model.writing = false;
                model.error = 0;
                model.moveTo(0);
                for (int step = 0; step < 60; step++) {
                    if (rng() % 6 == 0 || model.error) {
                        // Often just before the data end, where fields start to pass it.
                        const uint32_t near = model.bitLength - std::min(model.bitLength, uint32_t(rng() % 40));
                        const uint32_t at = rng() % 2 ? near : uint32_t(rng() % (capacity * 8 + 1));
                        // The rewind has to come before the new position, since it clears the
                        // error but also moves the cursor to 0. The position may lie beyond the
                        // data, where a read must fail.
                        bsRewind(&bs);
                        bsSetCursorBitPosition(&bs, at);
                        model.error = 0;
                        model.moveTo(at);
                    } else if (rng() % 2) {
                        // Small start widths often, so that values of many groups come up.
                        const int start = int(rng() % 2 ? 1 + rng() % 4 : rng() % 34);
                        // The two reads are arguments of one call and may run in either order.
                        // That does no harm, as the stream and the model share no state.
                        ASSERT_NO_FATAL_FAILURE(check("packed read", bsReadBitsPack(&bs, start), model.readPacked(start)));
                    } else {
                        const int n = int(rng() % 35);
                        ASSERT_NO_FATAL_FAILURE(check("read", bsReadBits(&bs, n), model.readBits(n)));
                    }
                }
                expected.add(model.counts);
            }
        }
    }
    // Packed values cut by one bit or whole, of every group count and start width, behind every
    // lead, in a buffer with room to spare and in one that ends with the value.
    for (int start = 1; start <= 32; start++) {
        // From 0 in a single group to values of up to six groups, so that a cut falls behind a
        // different number of complete groups.
        for (uint32_t v : {0u, 1000u, 0x12345u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            for (uint32_t lead = 0; lead < 8; lead++) {
                TestStream t(32, false, false);
                bsWriteBits(&t.bs, int(lead), 0);
                bsWriteBitsPack(&t.bs, start, v);
                model = BitModel{};
                // The write above was counted by the library, so the model counts it here by hand.
                // The read is counted separately, through the model that reads it.
                model.count(v, v >= (1ull << start) - 1 && start < 32, start == 1);
                expected.add(model.counts);
                const uint32_t end = t.bs.bitLength;
                for (uint32_t capacity : {32u, (end + 7) / 8})
                    for (uint32_t cut : {0u, 1u}) {
                        Bytes buffer(capacity);
                        BitStream bs;
                        initBitStream(&bs, buffer.data(), capacity, 0, nullptr);  // clears 4 bytes
                        // The copy must come after the setup, or the first four bytes of the value
                        // would be lost.
                        std::memcpy(buffer.data(), t.buffer.data(), capacity);
                        bs.bitLength = end - cut;
                        bsChangeMode(&bs, kBsModeRead);
                        model = BitModel{};
                        model.bytes = buffer;
                        model.bitLength = end - cut;
                        bsSetCursorBitPosition(&bs, lead);
                        model.moveTo(lead);
                        SCOPED_TRACE(testing::Message() << "start " << start << ", value " << v << ", lead " << lead
                                                        << ", capacity " << capacity << ", cut " << cut);
                        ASSERT_EQ(bsReadBitsPack(&bs, start), model.readPacked(start));
                        ASSERT_EQ(bsGetCursorBitPosition(&bs), uint32_t(model.pos()));
                        // Losing one bit always breaks the last group, so the cut value must fail.
                        // The cursor check above requires that earlier groups stay consumed all
                        // the same.
                        ASSERT_EQ(bs.errorFlags, cut ? kBsErrorReadOverflow : 0);
                        expected.add(model.counts);
                    }
            }
        }
    }
    // Every packed value is counted once, by its significant bits, whichever path read it.
    const PackedCounts counted = PackedCounts::now();
    for (int b = 0; b < kBsStatsPackedSize; b++) {
        EXPECT_EQ(counted.firstFit[b], expected.firstFit[b]) << b;
        EXPECT_EQ(counted.overflow[b], expected.overflow[b]) << b;
        EXPECT_EQ(counted.pack1[b], expected.pack1[b]) << b;
    }
}

// Every width at every bit of a word, over leftovers: a lead field puts the cursor at bit
// `lead` (0..31) of a word, then fields of one width follow until they cross at least two words.
// The buffer either grows from one word through its callback or is exactly as long as the data,
// so that the last fields take the paths of the buffer's end. The bytes must be the model's and
// read back as written.
TEST(BitStreamModel, EveryWidthAtEveryBitOfAWord) {
    uint32_t seed = 1;
    // A small generator that is part of the test: the seed runs on through all the combinations,
    // so each one meets different leftovers and values.
    const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (bool growable : {true, false}) {
        for (uint32_t lead = 0; lead < 32; lead++) {
            for (uint32_t width = 1; width <= 32; width++) {
                SCOPED_TRACE(testing::Message() << "growable " << growable << ", lead " << lead << ", width " << width);
                // The fields cover more than 64 bits at any width: 4 fields of 32 bits make 128,
                // and 23 fields of 3 bits make 69.
                const uint32_t count = 64 / width + 2;
                const uint32_t totalBits = lead + count * width;
                TestStream t(growable ? 4 : (totalBits + 7) / 8, false, growable);
                for (auto& b : t.buffer) b = uint8_t(next());
                BitModel model;
                model.bytes = t.buffer;
                // The loop above also filled the first word of the real buffer, while the model
                // has it cleared. They still agree after the first write, because that one starts
                // at bit 0 and clears what it does not fill in its word.
                std::fill(model.bytes.begin(), model.bytes.begin() + std::min<size_t>(t.buffer.size(), 4), 0);
                std::vector<uint32_t> values;
                const auto write = [&](uint32_t n, uint32_t v) {
                    if (n < 32) v &= (1u << n) - 1;
                    // The model must grow by the callback's formula before it writes. The buffers
                    // are compared whole, so a different size would count as a difference.
                    while (uint64_t(model.byte) + (model.bit + n + 7) / 8 > model.bytes.size())
                        model.bytes.resize(model.bytes.size() * 2 + 1);
                    bsWriteBits(&t.bs, int(n), v);
                    model.writeBits(int(n), v);
                    values.push_back(v);
                };
                // A lead of 0 is left out altogether, since it would add an entry to `values` that
                // the reading part does not expect.
                if (lead) write(lead, next());
                // Every third field is all ones, which shows up at once if bits spill into a
                // neighbour that should hold something else.
                for (uint32_t i = 0; i < count; i++) write(width, i % 3 == 0 ? ~0u : next());
                ASSERT_EQ(t.bs.errorFlags, kBsErrorNone);
                ASSERT_EQ(t.bs.bitLength, totalBits);
                ASSERT_EQ(t.buffer, model.bytes);

                Received r(t.bs);
                size_t i = 0;
                if (lead) {
                    EXPECT_EQ(bsReadBits(&r.bs, int(lead)), values[0]);
                    i = 1;
                }
                for (; i < values.size(); i++) ASSERT_EQ(bsReadBits(&r.bs, int(width)), values[i]) << "field " << i;
                EXPECT_EQ(bsReadBits(&r.bs, 1), 0xFFFFFFFFu);  // past the end
                EXPECT_EQ(bsGetErrorFlags(&r.bs), kBsErrorReadOverflow);
            }
        }
    }
}

// Long runs of fields, mostly on the word-wide paths, over a buffer that grows through its
// callback: every value, every byte of the buffer (grown or not), every field of the stream and
// every counter must stay the model's, and reads past the data must fail the same way. Packed
// values of many groups are modelled one group at a time, which writes the same bits.
TEST(BitStreamModel, LongGrowingRunsAgreeWithTheModel) {
    std::mt19937 rng(90210);
    PackedCounts expected = PackedCounts::now();
    for (bool aligned : {false, true}) {
        for (int round = 0; round < 24; round++) {
            const uint32_t capacity = 16 + rng() % 48;
            TestStream t(capacity, aligned, true);
            // Starts at byte 4 because the setup cleared the first word, and the model copies the
            // buffer as it is now.
            for (size_t i = 4; i < t.buffer.size(); i++) t.buffer[i] = uint8_t(rng());  // leftovers
            BitModel model;
            model.bytes = t.buffer;
            model.aligned = aligned;
            // The callback's growth, once per field that does not fit.
            const auto growFor = [&](uint32_t n) {
                // One growth is enough: a field of at most 32 bits touches at most 5 bytes, and a
                // buffer of 16 or more gains at least 17.
                if (uint64_t(model.byte) + (model.bit + n + 7) / 8 > model.bytes.size())
                    model.bytes.resize(model.bytes.size() * 2 + 1);
            };
            const auto check = [&](const char* step, size_t i) {
                SCOPED_TRACE(testing::Message() << step << " " << i << ", aligned " << aligned << ", round " << round);
                ASSERT_EQ(t.buffer, model.bytes);
                ASSERT_EQ(t.bs.cursorByte, model.byte);
                ASSERT_EQ(t.bs.cursorBit, model.bit);
                ASSERT_EQ(t.bs.size, model.size);
                ASSERT_EQ(t.bs.bitLength, model.bitLength);
                ASSERT_EQ(t.bs.errorFlags, model.error);
            };
            struct Written {
                bool packed;
                int width;
                uint32_t value;
            };
            std::vector<Written> fields(200 + rng() % 1800);
            for (size_t i = 0; i < fields.size(); i++) {
                Written& f = fields[i];
                f.packed = rng() % 3 == 0;
                // Small values mostly, as the game sends; now and then any 32 bits.
                const uint32_t magnitude = rng() % 4 == 0 ? rng() % 33 : rng() % 9;
                f.value = magnitude == 32 ? uint32_t(rng()) : uint32_t(rng()) & ((1u << magnitude) - 1);
                if (f.packed) {
                    f.width = int(1 + (rng() % 2 ? rng() % 8 : rng() % 32));
                    bsWriteBitsPack(&t.bs, f.width, f.value);
                    if (aligned) {
                        growFor(32);
                        model.writeBits(32, f.value);
                    } else {
                        uint32_t w = uint32_t(f.width), rest = f.value;
                        // The value is counted once here, as a whole, because the groups below are
                        // modelled as plain fields and plain fields are not counted.
                        model.count(f.value, rest >= (1ull << w) - 1 && w < 32, w == 1);
                        for (uint64_t m = (1ull << w) - 1; rest >= m && w < 32; m = (1ull << w) - 1) {
                            growFor(w);
                            model.writeBits(int(w), uint32_t(m));
                            rest -= uint32_t(m);
                            w = std::min<uint32_t>(w * 2, 32);
                        }
                        growFor(w);
                        model.writeBits(int(w), rest);
                    }
                } else {
                    // The width is drawn without regard to the value, so the value may be too wide
                    // for it. The field then keeps the low bits, which is why the reading part
                    // compares with a masked value.
                    f.width = int(1 + rng() % 32);
                    bsWriteBits(&t.bs, f.width, f.value);
                    growFor(aligned ? (uint32_t(f.width) + 7) & ~7u : uint32_t(f.width));
                    model.writeBits(f.width, f.value);
                }
                ASSERT_NO_FATAL_FAILURE(check("write", i));
            }
            // Guards the purpose of the test: without growth, the run would not cover the change
            // of buffers in the middle of a stream.
            ASSERT_GT(t.buffer.size(), capacity) << "the run should have grown the buffer";

            // Read back in order, against the model and the values written.
            bsChangeMode(&t.bs, kBsModeRead);
            model.writing = false;
            model.moveTo(0);
            for (size_t i = 0; i < fields.size(); i++) {
                const Written& f = fields[i];
                const uint32_t got = f.packed ? bsReadBitsPack(&t.bs, f.width) : bsReadBits(&t.bs, f.width);
                const uint32_t want = f.packed ? model.readPacked(f.width) : model.readBits(f.width);
                ASSERT_EQ(got, want) << i;
                // Comparing with the written value as well catches a mistake shared by the stream
                // and the model, which the line above would let pass.
                ASSERT_EQ(got, f.packed || f.width == 32 ? f.value : f.value & ((1u << f.width) - 1)) << i;
                ASSERT_NO_FATAL_FAILURE(check("read", i));
            }
            // Off the field boundaries from anywhere, often running past the data end.
            for (int step = 0; step < 400; step++) {
                // A new position is chosen every 50 steps and after a failure; in between, reads
                // follow on from one another and drift across the original field boundaries.
                if (step % 50 == 0 || model.error) {
                    const uint32_t near = model.bitLength - std::min(model.bitLength, uint32_t(rng() % 80));
                    const uint32_t at = rng() % 2 ? near : uint32_t(rng() % (model.bitLength + 1));
                    bsRewind(&t.bs);
                    bsSetCursorBitPosition(&t.bs, at);
                    model.error = 0;
                    model.moveTo(at);
                }
                const bool packed = rng() % 2;
                // Half of the widths come from 0 to 34, which brings in zero-bit reads and widths
                // that must be cut to 32.
                const int width = int(rng() % 2 ? 1 + rng() % 32 : rng() % 35);
                const uint32_t got = packed ? bsReadBitsPack(&t.bs, width) : bsReadBits(&t.bs, width);
                ASSERT_EQ(got, packed ? model.readPacked(width) : model.readBits(width)) << step;
                ASSERT_NO_FATAL_FAILURE(check(packed ? "packed read" : "read", size_t(step)));
            }
            expected.add(model.counts);
        }
    }
    const PackedCounts counted = PackedCounts::now();
    for (int b = 0; b < kBsStatsPackedSize; b++) {
        EXPECT_EQ(counted.firstFit[b], expected.firstFit[b]) << b;
        EXPECT_EQ(counted.overflow[b], expected.overflow[b]) << b;
        EXPECT_EQ(counted.pack1[b], expected.pack1[b]) << b;
    }
}

// ---- reads that fail

TEST(BitStreamRead, FailuresSetStickyErrors) {
    // Each case writes some data, makes one read that must fail, and names the error. `read`
    // judges the answer itself, because the functions signal failure differently: 0xFFFFFFFF, 0, a
    // null pointer or the text "(null)".
    struct Case {
        const char* name;
        std::function<void(BitStream*)> write;
        std::function<bool(BitStream*)> read;  // true when the failed read answered as it must
        int error;
    };
    const auto bits = [](BitStream* s) { bsWriteBits(s, 8, 0xA5); };
    // Some failures need a second look. Packed(4) holding 15 is all ones and calls for a second
    // group that isn't there. A string whose announced length is wrong is still returned, with the
    // error set beside it. After 7 of 8 bits the 3-bit tag no longer fits, and that read error
    // must not be replaced by a type mismatch.
    const Case cases[] = {
        {"bit past the end", bits, [](BitStream* s) { bsReadBits(s, 8); return bsReadBits(s, 1) == 0xFFFFFFFF; }, kBsErrorReadOverflow},
        {"packed past the end", [](BitStream* s) { bsWriteBits(s, 4, 15); }, [](BitStream* s) { return bsReadBitsPack(s, 4) == 0xFFFFFFFF; }, kBsErrorReadOverflow},
        {"array past the end", bits, [](BitStream* s) { uint8_t out[2]; return bsReadBitsArray(s, 9, out) == 0; }, kBsErrorReadOverflow},
        {"string without its zero", bits, [](BitStream* s) { return std::string(bsReadStringNoLen(s)) == "(null)"; }, kBsErrorReadOverflow},
        {"aligned string without its zero", bits, [](BitStream* s) { return std::string(bsReadStringAligned(s)) == "(null)"; }, kBsErrorReadOverflow},
        {"string with the cursor past the end", bits, [](BitStream* s) { bsSetCursorBitPosition(s, 9); return std::string(bsReadStringNoLen(s)) == "(null)"; }, kBsErrorReadOverflow},
        {"typed: packed expected, bits found", [](BitStream* s) { bsTypedWriteBits(s, 3, 5); }, [](BitStream* s) { return bsTypedReadBitsPack(s, 3) == 0; }, kBsErrorTypeMismatch},
        {"typed: wrong width", [](BitStream* s) { bsTypedWriteBits(s, 3, 5); }, [](BitStream* s) { return bsTypedReadBits(s, 4) == 0xFFFFFFFF; }, kBsErrorTypeMismatch},
        {"typed: float expected, string found", [](BitStream* s) { bsTypedWriteString(s, "hi"); }, [](BitStream* s) { return bsTypedReadF32(s) == 0.0f; }, kBsErrorTypeMismatch},
        {"typed: string expected, bits found", [](BitStream* s) { bsTypedWriteBits(s, 8, 1); },
         [](BitStream* s) { int length = -1; return bsTypedReadString(s, &length) == nullptr && length == 0; }, kBsErrorTypeMismatch},
        {"typed: aligned string expected, float found", [](BitStream* s) { bsTypedWriteF32(s, 1.0f); }, [](BitStream* s) { return bsTypedReadStringAligned(s) == nullptr; }, kBsErrorTypeMismatch},
        {"typed: string length differs", [](BitStream* s) { bsWriteBits(s, 3, kBsTypeString); bsWriteBitsPack(s, 5, 5); bsWriteStringUnaligned(s, "abc"); },
         [](BitStream* s) { return std::string(bsTypedReadString(s, nullptr)) == "abc"; }, kBsErrorTypeMismatch},
        {"typed: tag read past the end keeps error 2", bits, [](BitStream* s) { bsReadBits(s, 7); return bsTypedReadBits(s, 1) == 0; }, kBsErrorReadOverflow},
    };
    for (const Case& c : cases) {
        TestStream t(16);
        c.write(&t.bs);
        Received r(t.bs);
        EXPECT_TRUE(c.read(&r.bs)) << c.name;
        EXPECT_EQ(r.bs.errorFlags, c.error) << c.name;
        // A failed stream reports that it has ended even when unread bits remain, so a loop that
        // runs until the end stops on errors too.
        EXPECT_EQ(bsEnded(&r.bs), 1) << c.name;
        // Sticky: every later read fails too, until a rewind.
        EXPECT_EQ(bsReadBits(&r.bs, 1), 0xFFFFFFFFu) << c.name;
        EXPECT_EQ(std::string(bsReadStringNoLen(&r.bs)), "(null)") << c.name;
        // Later failures must not replace the first error, which tells what went wrong.
        EXPECT_EQ(r.bs.errorFlags, c.error) << c.name;
        bsRewind(&r.bs);
        EXPECT_EQ(r.bs.errorFlags, 0) << c.name;
        // After the rewind a one-bit read can answer just 0 or 1, so anything but 0xFFFFFFFF means
        // that reading works again.
        EXPECT_NE(bsReadBits(&r.bs, 1), 0xFFFFFFFFu) << c.name;
    }
}

// A string ends at its zero byte, and a read may find that byte slightly past the bit length. The
// cases separate what the bit length allows from what the buffer allows.
TEST(BitStreamRead, StringBounds) {
    // The empty string is its zero byte alone.
    TestStream t(8);
    bsWriteStringUnaligned(&t.bs, "");
    EXPECT_EQ(t.bs.bitLength, 8u);
    Received r(t.bs);
    int length = -1;
    EXPECT_STREQ(bsReadString(&r.bs, &length), "");
    EXPECT_EQ(length, 0);

    // A zero byte may start at the bit length, in the clean byte after the data.
    TestStream end(8);
    bsWriteBits(&end.bs, 3, 5);
    bsChangeMode(&end.bs, kBsModeRead);
    // The string starts at bit 3, exactly the bit length, and its zero byte would take bits 3 to
    // 10. The write of 3 bits cleared the rest of the word, so zeros are found there and the empty
    // string is accepted.
    bsSetCursorBitPosition(&end.bs, 3);
    EXPECT_STREQ(bsReadStringNoLen(&end.bs), "");
    EXPECT_EQ(end.bs.errorFlags, 0);

    // ...but never in a byte past the buffer: a 1-byte buffer holding 3 bits has no room for it.
    Received tight(end.bs);
    // The same position now fails, because bits 3 to 10 need a second byte and this buffer has
    // one.
    bsSetCursorBitPosition(&tight.bs, 3);
    EXPECT_STREQ(bsReadStringNoLen(&tight.bs), "(null)");
    bsRewind(&tight.bs);
    // With the bit length at 8 and the cursor at 8, the zero byte would be the whole second byte.
    // The aligned reader must refuse that as well.
    tight.bs.bitLength = 8;
    bsSetCursorBitPosition(&tight.bs, 8);
    EXPECT_STREQ(bsReadStringAligned(&tight.bs), "(null)");

    // Long strings grow the reader's buffer past its first 2,000 bytes.
    const std::string text(5000, 'q');
    TestStream big(8);
    bsWriteBits(&big.bs, 1, 1);
    bsWriteStringUnaligned(&big.bs, text.c_str());
    Received rb(big.bs);
    // Taking the single bit first leaves the long string off a byte boundary, so its characters
    // have to be put together from two bytes.
    bsReadBits(&rb.bs, 1);
    EXPECT_EQ(bsReadString(&rb.bs, &length), text);
    EXPECT_EQ(length, 5000);
}

// ---- cursor and setup

TEST(BitStreamCursor, AlignEndAndModes) {
    // Moves one stream through writing, cutting and reading, so each step depends on the cursor
    // left by the one before. Aligning after 3 bits and writing 16 more makes 24 bits, which are
    // then cut to 12.
    TestStream t(16);
    bsWriteBits(&t.bs, 3, 7);
    bsAlignByte(&t.bs);  // write mode at the end: the skipped bits count
    EXPECT_EQ(t.bs.bitLength, 8u);
    EXPECT_EQ(t.bs.size, 1u);
    bsWriteBits(&t.bs, 16, 0xFFFF);
    bsSetEndOfStreamPosition(&t.bs, 12);
    EXPECT_EQ(t.bs.bitLength, 12u);
    // `size` counts whole bytes, so 12 bits give 12 / 8 = 1.
    EXPECT_EQ(t.bs.size, 1u);
    EXPECT_EQ(t.buffer[1], 0x0F);  // the bits at and above the end are cleared
    // The cut also moves the cursor, which stood at bit 24, back to the new end.
    EXPECT_EQ(bsGetCursorByte(&t.bs), 1u);

    bsChangeMode(&t.bs, kBsModeWrite);  // same mode: the cursor stays
    EXPECT_EQ(bsGetCursorBitPosition(&t.bs), 12u);
    bsChangeMode(&t.bs, kBsModeRead);
    EXPECT_EQ(bsGetCursorBitPosition(&t.bs), 0u);
    EXPECT_EQ(bsEnded(&t.bs), 0);
    bsReadBits(&t.bs, 1);
    bsAlignByte(&t.bs);  // read mode: only the cursor moves
    EXPECT_EQ(t.bs.bitLength, 12u);
    // The alignment skipped from bit 1 to bit 8, so these 4 bits are the low half of the second
    // byte and the last of the 12.
    EXPECT_EQ(bsReadBits(&t.bs, 4), 0xFu);
    EXPECT_EQ(bsEnded(&t.bs), 1);

    BitStream copy;
    bsCopyState(&t.bs, &copy);
    // The copy shares the bytes with the first stream and has a cursor of its own, so it must not
    // be used after the buffer has moved or gone.
    EXPECT_EQ(copy.data, t.bs.data);
    EXPECT_EQ(bsGetCursorBitPosition(&copy), 12u);

    // 0 needs one bit, like 1, and the count rises at each power of two: 255 takes 8 bits, 256
    // takes 9. The results run from 1 to 32.
    const std::pair<uint32_t, int> needed[] = {{0, 1}, {1, 1}, {2, 2}, {255, 8}, {256, 9}, {0xFFFFFFFF, 32}};
    for (auto [v, n] : needed) EXPECT_EQ(bsBitsNeeded(v), n) << v;
}

TEST(BitStreamStats, PackedValuesAreCountedBySignificantBits) {
    // The counters hold what earlier tests added, so the checks are made against the values found
    // here.
    const uint32_t firstFit1 = bsStatsPackedFirstFit[1].load(), pack1 = bsStatsPackedPack1[1].load();
    const uint32_t overflow5 = bsStatsPackedOverflow[5].load();
    TestStream t(8);
    bsWriteBitsPack(&t.bs, 1, 0);   // fits the first group
    bsWriteBitsPack(&t.bs, 4, 20);  // 20 has 5 significant bits and needs a second group
    EXPECT_EQ(bsStatsPackedFirstFit[1].load(), firstFit1 + 1);
    EXPECT_EQ(bsStatsPackedPack1[1].load(), pack1 + 1);
    EXPECT_EQ(bsStatsPackedOverflow[5].load(), overflow5 + 1);
    Received r(t.bs);
    // Reading counts as well as writing, so a value that is written and read adds two.
    bsReadBitsPack(&r.bs, 1);
    bsReadBitsPack(&r.bs, 4);
    EXPECT_EQ(bsStatsPackedFirstFit[1].load(), firstFit1 + 2);
    EXPECT_EQ(bsStatsPackedOverflow[5].load(), overflow5 + 2);
}

// ---- typed diagnostics

std::vector<std::string> g_reports;
// The callback is a plain function pointer and can't carry state, so the reports go to a global
// list. The text is copied into a string and doesn't depend on the stream afterwards.
void collectReport(const char* text) { g_reports.emplace_back(text); }

// Turns on strict errors and collects the reports. Both settings are global, so they have to be
// put back for the tests that follow; googletest runs TearDown even when a fatal check ended the
// test.
struct StrictReports : testing::Test {
    BitStreamErrorCallback previous = nullptr;
    void SetUp() override {
        g_reports.clear();
        bsSetStrictErrors(1);
        previous = bsSetErrorCallback(collectReport);
    }
    void TearDown() override {
        bsSetStrictErrors(0);
        bsSetErrorCallback(previous);
    }
};

TEST_F(StrictReports, MismatchesDescribeWhatWasFound) {
    struct Case {
        std::function<void(BitStream*)> write;
        std::function<void(BitStream*)> read;
        const char* report;
    };
    // To describe a mismatch, the report reads on through the field that was found, which is how
    // it can quote the string "hi". A tag that matches no type, such as 1, is shown with its
    // number. Wrong widths and lengths have messages of their own.
    const Case cases[] = {
        {[](BitStream* s) { bsTypedWriteBits(s, 3, 5); }, [](BitStream* s) { bsTypedReadBitsPack(s, 3); },
         "Bitstream Error:\n  Found type: BS_BITS\n  Expected type: BS_PACKEDBITS\nExpected bits: 3\n"},
        {[](BitStream* s) { bsTypedWriteString(s, "hi"); }, [](BitStream* s) { bsTypedReadF32(s); },
         "Bitstream Error:\n  Found type: BS_STRING\n  Expected type: BS_F32\nString: \"hi\"\n  Length: 2\n  Expected Length: 2\n"},
        {[](BitStream* s) { bsWriteBits(s, 3, 1); }, [](BitStream* s) { bsTypedReadBits(s, 1); },
         "Bitstream Error:\n  Found type: UNKNOWN (1)\n  Expected type: BS_BITS\n"},
        {[](BitStream* s) { bsTypedWriteBitsPack(s, 8, 1); }, [](BitStream* s) { bsTypedReadBitsPack(s, 4); },
         "Wrong minbits.  Right: 4.  Wrong: 8\n"},
        {[](BitStream* s) { bsTypedWriteBits(s, 7, 1); }, [](BitStream* s) { bsTypedReadBits(s, 6); },
         "Wrong numbits.  Right: 6.  Wrong: 7\n"},
        {[](BitStream* s) { bsWriteBits(s, 3, kBsTypeString); bsWriteBitsPack(s, 5, 4); bsWriteStringUnaligned(s, "abc"); },
         [](BitStream* s) { bsTypedReadString(s, nullptr); }, "Wrong stringlength.  Right: 4.  Wrong: 3\n"},
    };
    for (const Case& c : cases) {
        g_reports.clear();
        TestStream t(32);
        c.write(&t.bs);
        Received r(t.bs);
        c.read(&r.bs);
        EXPECT_EQ(r.bs.errorFlags, kBsErrorTypeMismatch);
        // One mismatch must give exactly one report. This is an ASSERT because the next line reads
        // the first entry.
        ASSERT_EQ(g_reports.size(), 1u) << c.report;
        EXPECT_EQ(g_reports[0], c.report);
    }
    // Without the strict switch the error is set, but nothing is reported.
    bsSetStrictErrors(0);
    g_reports.clear();
    TestStream t(8);
    bsTypedWriteBits(&t.bs, 3, 5);
    Received r(t.bs);
    EXPECT_EQ(bsTypedReadF32(&r.bs), 0.0f);
    EXPECT_EQ(r.bs.errorFlags, kBsErrorTypeMismatch);
    EXPECT_TRUE(g_reports.empty());
}

TEST(BitStreamTyped, NamesAndWalk) {
    const std::pair<int, const char*> names[] = {{3, "BS_BITS"}, {4, "BS_PACKEDBITS"}, {5, "BS_BITARRAY"},
                                                 {6, "BS_STRING"}, {7, "BS_F32"}, {0, "UNKNOWN (0)"}, {9, "UNKNOWN (9)"}};
    for (auto [tag, name] : names) EXPECT_STREQ(bsTypeName(tag), name);

    TestStream t(64);
    bsTypedWriteBits(&t.bs, 1, 1);
    bsTypedWriteBits(&t.bs, 4, 9);
    bsTypedWriteBitsPack(&t.bs, 3, 7);
    bsTypedWriteF32(&t.bs, 1.5f);
    bsTypedWriteString(&t.bs, "x");
    Received r(t.bs);
    // The walk starts in the middle of a typed field: the tag and the width must already have been
    // read and are handed over. The width is itself a packed value of start width 5.
    int tag = int(bsReadBits(&r.bs, 3));
    int width = int(bsReadBitsPack(&r.bs, 5));
    testing::internal::CaptureStdout();
    checkDataTypeError(&r.bs, tag, width);
    // The first line of output belongs to the field whose header was read above; the remaining
    // ones are found through their own tags until the data ends.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "1 bit = 1\n4 bits = 9\n3 packedBits = 7\nF32 = 1.500000\nString = x\ndone.\n");

    TestStream a(64);
    bsTypedWriteBits(&a.bs, 2, 3);
    bsTypedWriteBitsArray(&a.bs, 8, "z");
    Received ra(a.bs);
    tag = int(bsReadBits(&ra.bs, 3));
    width = int(bsReadBitsPack(&ra.bs, 5));
    testing::internal::CaptureStdout();
    checkDataTypeError(&ra.bs, tag, width);
    // The walk can't step over a bit array, so it stops there and the closing "done." is absent.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "2 bits = 3\nBitArrayNotHandled\n");

    // The header of a bit array read on its own, then the bytes as they lie.
    Received rh(a.bs);
    EXPECT_EQ(bsTypedReadBits(&rh.bs, 2), 3u);
    // Consumes the array's header and moves to the byte boundary, after which the content can be
    // read with plain calls.
    bsTypedAlignBitsArray(&rh.bs);
    EXPECT_EQ(rh.bs.errorFlags, 0);
    EXPECT_EQ(bsReadBits(&rh.bs, 8), uint32_t('z'));
}

// ---- compression

// A byte-aligned stream holding a first value and a body.
void fillMessage(BitStream* s, bool typed, uint32_t command, const Bytes& body) {
    // Only the first value takes the typed form; the body is raw bytes. The callers use
    // byte-aligned streams, so each 8-bit field fills a whole byte and the body can be compressed
    // as it lies.
    typed ? bsTypedWriteBitsPack(s, 1, command) : bsWriteBitsPack(s, 1, command);
    for (uint8_t b : body) bsWriteBits(s, 8, b);
}

// Repeats a text of 14 characters and shifts about one byte in 16 by 0 to 2. The result compresses
// well without being a plain repetition.
Bytes sampleBody(size_t n, uint32_t seed) {
    Bytes body(n);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < n; i++) body[i] = uint8_t("entity update "[i % 14] + (rng() % 16 == 0 ? rng() % 3 : 0));
    return body;
}

// 11 bytes are below the size from which a body is compressed; the next test shows that 12 are
// enough. The receiver has no grow callback, so decompression has to recognise such a message and
// leave it alone.
TEST(BitStreamCompress, ShortBodiesPassThroughUnchanged) {
    for (bool typed : {false, true}) {
        TestStream t(64, true);
        fillMessage(&t.bs, typed, 9, sampleBody(11, 1));
        const Bytes before = t.written();
        const uint32_t bits = t.bs.bitLength;
        bsCompress(&t.bs, typed, nullptr);
        EXPECT_EQ(t.written(), before);
        EXPECT_EQ(t.bs.bitLength, bits);
        Received r(t.bs);
        bsDecompress(&r.bs, typed, nullptr);
        EXPECT_EQ(r.bs.errorFlags, 0);
        EXPECT_EQ(bsGetCursorBitPosition(&r.bs), 0u);
        EXPECT_EQ(r.buffer, before);
    }
}

TEST(BitStreamCompress, RoundTripRestoresTheStreamExactly) {
    for (bool typed : {false, true}) {
        for (size_t n : {12u, 2000u, 150000u}) {  // the largest takes the heap buffer
            SCOPED_TRACE(testing::Message() << "typed " << typed << ", " << n << " bytes");
            TestStream t(64, true);
            const Bytes body = sampleBody(n, uint32_t(n));
            fillMessage(&t.bs, typed, 77, body);
            const Bytes before = t.written();
            const uint32_t bits = t.bs.bitLength;
            bsCompress(&t.bs, typed, nullptr);
            ASSERT_EQ(t.bs.errorFlags, 0);

            // On the wire: first value, packed(8) body length, [typed: compressed size], zlib bytes.
            Received wire(t.bs);
            EXPECT_EQ(typed ? bsTypedReadBitsPack(&wire.bs, 1) : bsReadBitsPack(&wire.bs, 1), 77u);
            EXPECT_EQ(typed ? bsTypedReadBitsPack(&wire.bs, 8) : bsReadBitsPack(&wire.bs, 8), n);
            const uint32_t typedSize = typed ? bsTypedReadBitsPack(&wire.bs, 8) : 0;
            // The fields are whole bytes, so the cursor stands on a byte boundary and the rest of
            // the stream is the zlib data.
            const uint32_t packed = wire.bs.bitLength / 8 - wire.bs.cursorByte;
            if (typed) {
                EXPECT_EQ(typedSize, packed);
            }
            Bytes unpacked(n);
            uLongf unpackedSize = uLongf(n);
            // Unpacking with zlib itself, into a buffer of exactly n bytes, checks the wire form
            // without relying on bsDecompress.
            ASSERT_EQ(uncompress(unpacked.data(), &unpackedSize, wire.bs.data + wire.bs.cursorByte, packed), Z_OK);
            EXPECT_EQ(unpacked, body);
            // The smallest body is left out, as zlib's own header and checksum can outweigh what
            // 12 bytes save.
            if (n > 100) {
                EXPECT_LT(t.bs.bitLength, bits / 2);
            }

            // The rebuilt message is larger than the one received, so this receiver needs a buffer
            // that can grow.
            auto back = receiveGrowable(t.bs);
            bsDecompress(&back->bs, typed, nullptr);
            ASSERT_EQ(back->bs.errorFlags, 0);
            EXPECT_EQ(back->bs.mode, kBsModeRead);
            // After decompression the stream must look as if it had never been compressed: read
            // mode, cursor at 0, and the sender's bit length and bytes.
            EXPECT_EQ(bsGetCursorBitPosition(&back->bs), 0u);
            EXPECT_EQ(back->bs.bitLength, bits);
            EXPECT_EQ(back->written(), before);
        }
    }
}

// Both ends keep their zlib state from packet to packet, so a packet may refer back to the content
// of earlier ones. The packets must therefore be decompressed in the order they were compressed,
// each exactly once.
TEST(BitStreamCompress, PersistentStreamsCarryALinksSequence) {
    z_stream deflater{}, inflater{};
    ASSERT_EQ(deflateInit2(&deflater, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    ASSERT_EQ(inflateInit2(&inflater, 15), Z_OK);
    for (uint32_t i = 0; i < 5; i++) {
        TestStream t(64, true);
        const Bytes body = sampleBody(300 + i * 50, i);
        fillMessage(&t.bs, false, i, body);
        const Bytes before = t.written();
        bsCompress(&t.bs, 0, &deflater);
        ASSERT_EQ(t.bs.errorFlags, 0);
        auto back = receiveGrowable(t.bs);
        bsDecompress(&back->bs, 0, &inflater);
        ASSERT_EQ(back->bs.errorFlags, 0) << "packet " << i;
        EXPECT_EQ(back->written(), before);
    }
    deflateEnd(&deflater);
    inflateEnd(&inflater);
}

// A compressed message as a peer might send it, with the fields chosen by the test.
Bytes craftCompressed(bool typed, uint32_t announced, const Bytes& zbytes, int packedOverride = -1) {
    // Writes the fields that normally come from bsCompress, so that the announced sizes can
    // disagree with the data. A packedOverride of -1 means the true size; the untyped form has no
    // such field and ignores it.
    TestStream t(64, true);
    if (typed) {
        bsTypedWriteBitsPack(&t.bs, 1, 3);
        bsTypedWriteBitsPack(&t.bs, 8, announced);
        bsTypedWriteBitsPack(&t.bs, 8, packedOverride >= 0 ? uint32_t(packedOverride) : uint32_t(zbytes.size()));
    } else {
        bsWriteBitsPack(&t.bs, 1, 3);
        bsWriteBitsPack(&t.bs, 8, announced);
    }
    bsWriteBitsArray(&t.bs, int(zbytes.size() * 8), zbytes.data());
    return t.written();
}

Bytes zlibOf(const Bytes& body) {
    // compressBound gives an upper limit for the output. compress2 then puts the real size into
    // the same variable, and the vector is cut to it.
    uLongf size = compressBound(uLong(body.size()));
    Bytes out(size);
    compress2(out.data(), &size, body.data(), uLong(body.size()), Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
}

TEST(BitStreamCompress, BadCompressedStreamsFailCleanly) {
    const Bytes body = sampleBody(500, 5);
    const Bytes good = zlibOf(body);
    Bytes garbage(40, 0x5C);
    struct Case {
        const char* name;
        bool typed;
        Bytes wire;
        uint32_t bitLength;  // 0: the whole wire
        bool growable;
        int error;
    };
    // The body has 500 bytes, so announcing 501 or 499 is wrong by one in either direction. The
    // two limits concern the announced size: one is absolute, the other depends on the number of
    // compressed bytes, here 40. The last case is well formed but has no room, so its error is the
    // write overflow.
    const Case cases[] = {
        {"well formed", false, craftCompressed(false, 500, good), 0, true, 0},
        {"not a zlib stream", false, craftCompressed(false, 500, garbage), 0, true, kBsErrorCompression},
        {"announces more than the data holds", false, craftCompressed(false, 501, good), 0, true, kBsErrorCompression},
        {"announces less than the data holds", false, craftCompressed(false, 499, good), 0, true, kBsErrorCompression},
        {"announces more than the limit", false, craftCompressed(false, kBsMaxDecompressedBytes + 1, good), 0, true, kBsErrorCompression},
        {"announces more than its bytes can hold", false, craftCompressed(false, 40 * kBsMaxInflateRatio + 1, garbage), 0, true, kBsErrorCompression},
        {"bit length not whole bytes", false, craftCompressed(false, 500, good), uint32_t(craftCompressed(false, 500, good).size() * 8 - 3), true, kBsErrorCompression},
        {"truncated zlib stream", false, craftCompressed(false, 500, Bytes(good.begin(), good.end() - 6)), 0, true, kBsErrorCompression},
        {"typed: compressed size differs", true, craftCompressed(true, 500, good, int(good.size()) + 1), 0, true, kBsErrorTypeMismatch},
        {"no room to rebuild", false, craftCompressed(false, 500, good), 0, false, kBsErrorWriteOverflow},
    };
    for (const Case& c : cases) {
        // The copy after this line must stay in that order, since setting up the stream clears the
        // first word.
        TestStream t(uint32_t(c.wire.size()), true, c.growable);
        std::memcpy(t.buffer.data(), c.wire.data(), c.wire.size());
        t.bs.bitLength = c.bitLength ? c.bitLength : uint32_t(c.wire.size() * 8);
        bsChangeMode(&t.bs, kBsModeRead);
        bsDecompress(&t.bs, c.typed, nullptr);
        EXPECT_EQ(t.bs.errorFlags, c.error) << c.name;
        if (c.error == 0) {
            EXPECT_EQ(bsReadBitsPack(&t.bs, 1), 3u);
            Bytes back(500);
            // The first value has just been read, so the cursor is at the body, whose 500 bytes
            // are 4000 bits.
            EXPECT_EQ(bsReadBitsArray(&t.bs, 4000, back.data()), 1);
            EXPECT_EQ(back, body);
        } else if (c.error == kBsErrorWriteOverflow) {
            // The message must still be as it was received, which means that the room has to be
            // secured before the first byte is replaced.
            EXPECT_EQ(Bytes(t.buffer.begin(), t.buffer.end()), c.wire) << "a failed rebuild keeps the data";
        }
    }
}

TEST(BitStreamCompress, FailuresAreReportedOrFatalWhenStrict) {
    TestStream t(64, true);
    fillMessage(&t.bs, false, 1, sampleBody(100, 2));
    const Bytes before = t.written();
    z_stream ended{};
    ASSERT_EQ(deflateInit(&ended, Z_DEFAULT_COMPRESSION), Z_OK);
    // Ending the stream releases its state, and zlib's deflate answers a stream without state with
    // an error. That gives a failure on the sender's side without damaging the message.
    deflateEnd(&ended);  // deflate now refuses the stream
    bsCompress(&t.bs, 0, &ended);
    EXPECT_EQ(t.bs.errorFlags, kBsErrorCompression);
    EXPECT_EQ(t.written(), before);

    // Our own data failing to compress is a bug: fatal while strict.
    bsSetStrictErrors(1);
    // googletest runs the statement in a child process, so the exit and whatever the call changed
    // do not reach this test.
    EXPECT_EXIT(bsCompress(&t.bs, 0, &ended), testing::ExitedWithCode(255),
                "Error compressing BitStream data : Unknown error");

    // A peer's bad data is only reported, even while strict.
    static std::string reported;
    // The callback is a plain function pointer, so the lambda can't capture; it reaches `reported`
    // because that is static.
    errorSetCallback([](const char* text) { reported = text; });
    const Bytes wire = craftCompressed(false, 100, Bytes(20, 0x33));
    TestStream bad(uint32_t(wire.size()), true);
    std::memcpy(bad.buffer.data(), wire.data(), wire.size());
    bad.bs.bitLength = uint32_t(wire.size() * 8);
    bsDecompress(&bad.bs, 0, nullptr);
    // Both global settings are put back before the results are checked, so that they do not carry
    // over into other tests.
    bsSetStrictErrors(0);
    errorSetCallback(nullptr);
    EXPECT_EQ(bad.bs.errorFlags, kBsErrorCompression);
    EXPECT_EQ(reported, "Error uncompressing BitStream data : Bad input data");
}

}  // namespace

// ---- runs: the same fields through a run and one by one leave the same bytes and state

namespace {

struct RunOp {
    bool packed;
    int n;  // width, or start width of a packed value
    uint32_t value;
    bool rebracket;  // end the run and begin it again before this field
};

// The widths go beyond the valid range on both sides, because runs must treat -1, 0 and 33 or more
// just as the single calls do.
std::vector<RunOp> randomRunOps(uint32_t seed, int count) {
    std::mt19937 rng(seed);
    std::vector<RunOp> ops;
    for (int i = 0; i < count; i++) {
        RunOp op{};
        op.packed = rng() % 3 == 0;
        op.n = op.packed ? int(rng() % 35) - 1 : int(rng() % 36) - 1;  // -1..33 and -1..34
        const uint32_t bits = rng() % 33;
        // Keeps the top `bits` bits of the number. Zero is handled apart, since a shift by 32 is
        // undefined.
        op.value = bits == 0 ? 0 : uint32_t(rng()) >> (32 - bits);
        op.rebracket = rng() % 16 == 0;
        ops.push_back(op);
    }
    return ops;
}

// A snapshot of the three counter tables in one list. The tests here compare two ways of doing the
// same work, so they need just the increase over each part, which `since` gives.
struct RunPackedCounts {
    std::vector<uint32_t> v;
    static RunPackedCounts now() {
        RunPackedCounts c;
        for (int i = 0; i < kBsStatsPackedSize; i++) {
            c.v.push_back(bsStatsPackedFirstFit[i].load());
            c.v.push_back(bsStatsPackedOverflow[i].load());
            c.v.push_back(bsStatsPackedPack1[i].load());
        }
        return c;
    }
    std::vector<uint32_t> since(const RunPackedCounts& before) const {
        std::vector<uint32_t> d(v.size());
        for (size_t i = 0; i < v.size(); i++) d[i] = v[i] - before.v[i];
        return d;
    }
};

// Counts the calls and then grows as usual. The counter is static because the callback gets
// nothing but the stream; it must be reset before each part that is measured.
struct GrowCount {
    static inline int calls = 0;
    static int grow(BitStream* s) {
        calls++;
        return TestStream::grow(s);
    }
};

// Compares the whole buffer, including the bytes behind the data, so stray or missing clearing is
// noticed. The data pointers are left out, as the two streams own different buffers.
void expectSameState(const TestStream& one, const TestStream& run, const std::string& what) {
    EXPECT_EQ(run.buffer, one.buffer) << what;
    EXPECT_EQ(run.bs.cursorByte, one.bs.cursorByte) << what;
    EXPECT_EQ(run.bs.cursorBit, one.bs.cursorBit) << what;
    EXPECT_EQ(run.bs.size, one.bs.size) << what;
    EXPECT_EQ(run.bs.bitLength, one.bs.bitLength) << what;
    EXPECT_EQ(run.bs.capacity, one.bs.capacity) << what;
    EXPECT_EQ(run.bs.errorFlags, one.bs.errorFlags) << what;
}

}  // namespace

// The same list of fields is written into two equally prepared streams, once by single calls and
// once through a run. While a run is open its stream may lag behind, so the states are compared
// after the end.
TEST(BitStreamRun, WritesLeaveTheBytesAndStateOfFieldByFieldWrites) {
    struct Case {
        const char* name;
        uint32_t capacity;
        bool byteAligned, growable;
        uint32_t startBit;     // cursor of the run's first field, inside earlier data
        uint32_t earlierBits;  // bits of random data written before
        int mode, error;
    };
    const Case cases[] = {
        {"empty stream", 64, false, true, 0, 0, kBsModeWrite, 0},
        {"three bytes that grow", 3, false, true, 0, 0, kBsModeWrite, 0},
        {"fixed buffer that overflows", 41, false, false, 0, 0, kBsModeWrite, 0},
        {"rewrite inside the data at bit 37", 512, false, false, 37, 3000, kBsModeWrite, 0},
        {"rewrite at a word's start", 512, false, false, 64, 3000, kBsModeWrite, 0},
        {"byte-aligned", 16, true, true, 0, 0, kBsModeWrite, 0},
        {"read mode", 64, false, true, 0, 0, kBsModeRead, 0},
        {"failed stream", 64, false, true, 0, 0, kBsModeWrite, kBsErrorWriteOverflow},
    };
    for (uint32_t seed = 1; seed <= 6; seed++) {
        const auto ops = randomRunOps(seed, 400);
        for (const Case& c : cases) {
            const std::string what = std::string(c.name) + ", seed " + std::to_string(seed);
            TestStream one(c.capacity, c.byteAligned, c.growable), run(c.capacity, c.byteAligned, c.growable);
            // Both streams get the same earlier data, because the generator starts from the same
            // seed for each of them.
            for (TestStream* t : {&one, &run}) {
                std::mt19937 rng(seed);
                for (uint32_t b = 0; b + 8 <= c.earlierBits; b += 8) bsWriteBits(&t->bs, 8, rng());
                if (c.earlierBits) bsSetCursorBitPosition(&t->bs, c.startBit);
                // Mode and error are set directly, after the cursor: bsChangeMode would move the
                // cursor and clear the error, and the case would no longer be the one described.
                t->bs.mode = c.mode;
                t->bs.errorFlags = c.error;
                if (c.growable) t->bs.growCallback = GrowCount::grow;
            }
            GrowCount::calls = 0;
            RunPackedCounts before = RunPackedCounts::now();
            for (const RunOp& op : ops)
                op.packed ? bsWriteBitsPack(&one.bs, op.n, op.value) : bsWriteBits(&one.bs, op.n, op.value);
            const auto countsOne = RunPackedCounts::now().since(before);
            const int growsOne = GrowCount::calls;

            GrowCount::calls = 0;
            before = RunPackedCounts::now();
            BitWriteRun r;
            bsWriteRunBegin(&r, &run.bs);
            for (const RunOp& op : ops) {
                // Ending a run hands its state back to the stream, and beginning again picks it up
                // there. Where the brackets fall must not show in the result.
                if (op.rebracket) {
                    bsWriteRunEnd(&r);
                    bsWriteRunBegin(&r, &run.bs);
                }
                op.packed ? bsWriteRunBitsPack(&r, op.n, op.value) : bsWriteRunBits(&r, op.n, op.value);
            }
            bsWriteRunEnd(&r);
            bsWriteRunEnd(&r);  // a second end changes nothing
            EXPECT_EQ(RunPackedCounts::now().since(before), countsOne) << what;
            // A run must ask for room as often as single writes do; growing earlier or more often
            // would leave a different buffer size.
            EXPECT_EQ(GrowCount::calls, growsOne) << what;
            expectSameState(one, run, what);
        }
    }
}

TEST(BitStreamRun, AFewFieldsGiveTheirExactBytes) {
    TestStream t(64);
    BitWriteRun r;
    bsWriteRunBegin(&r, &t.bs);
    bsWriteRunBits(&r, 3, 5);
    bsWriteRunBits(&r, 5, 31);
    bsWriteRunBitsPack(&r, 4, 20);   // 15 in 4 bits, then 5 in 8
    bsWriteRunBits(&r, 32, 0xA1B2C3D4);
    bsWriteRunBitsPack(&r, 1, 0);
    bsWriteRunEnd(&r);
    // The widths add up to 3 + 5 + 12 + 32 + 1 = 53. The 32-bit value starts at bit 20, so its
    // lowest digit, 4, shares the third byte with the upper half of the packed group and gives
    // 0x40.
    EXPECT_EQ(t.bs.bitLength, 53u);
    EXPECT_EQ(t.written(), (Bytes{0xFD, 0x5F, 0x40, 0x3D, 0x2C, 0x1B, 0x0A}));

    // Rewrites inside the data: a run that ends inside a word clears the rest of that word and
    // nothing beyond; one that ends a word clears the next byte as well.
    TestStream full(16);
    for (int i = 0; i < 3; i++) bsWriteBits(&full.bs, 32, 0xFFFFFFFF);
    // The two fields cover bits 4 to 8. Bits 0 to 3 stay, and the rest of the first word becomes
    // 0.
    bsSetCursorBitPosition(&full.bs, 4);
    bsWriteRunBegin(&r, &full.bs);
    bsWriteRunBits(&r, 2, 0);
    bsWriteRunBits(&r, 3, 0);
    bsWriteRunEnd(&r);
    EXPECT_EQ(full.written(), (Bytes{0x0F, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // 20 + 4 bits from bit 40 end exactly at bit 64. The second word is full, so byte 8 is cleared
    // and byte 9 stays. The bytes come from 1 above 0xABCDE, lowest first: DE, BC, 1A.
    bsSetCursorBitPosition(&full.bs, 40);
    bsWriteRunBegin(&r, &full.bs);
    bsWriteRunBits(&r, 20, 0xABCDE);
    bsWriteRunBits(&r, 4, 0x1);
    bsWriteRunEnd(&r);
    EXPECT_EQ(full.written(), (Bytes{0x0F, 0, 0, 0, 0xFF, 0xDE, 0xBC, 0x1A, 0x00, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(full.bs.bitLength, 96u);
}

// Packed values of start width 1 (row numbers, magnitudes of differences) take short forms in
// runs up to 18 and up to 273: every value across those ends, at every bit alignment, and long
// runs of short ones, write and read as one by one does, with the same counts.
TEST(BitStreamRun, SmallPackedValuesOfStartWidthOneMatchFieldByField) {
    // The buffers are large enough for the whole sequence, so growth plays no part here. The two
    // limits are group ends: 18 = 1 + 3 + 15 - 1 is the last value of three groups, 7 bits, and
    // 273 = 18 + 255 the last of four, 15 bits.
    TestStream one(8192, false, false), run(8192, false, false);
    constexpr uint32_t kValues = 1400;
    auto spacer = [](uint32_t i) { return int(i % 8); };  // 0..7 bits before each value
    // 0..300 twice, then 700 values of 0..18 alone.
    auto valueOf = [](uint32_t i) { return i < 602 ? i % 301 : i % 19; };
    RunPackedCounts before = RunPackedCounts::now();
    for (uint32_t i = 0; i < kValues; i++) {
        bsWriteBits(&one.bs, spacer(i), i);
        bsWriteBitsPack(&one.bs, 1, valueOf(i));
    }
    const auto writtenOne = RunPackedCounts::now().since(before);
    before = RunPackedCounts::now();
    BitWriteRun w;
    bsWriteRunBegin(&w, &run.bs);
    for (uint32_t i = 0; i < kValues; i++) {
        bsWriteRunBits(&w, spacer(i), i);
        bsWriteRunBitsPack(&w, 1, valueOf(i));
    }
    bsWriteRunEnd(&w);
    EXPECT_EQ(RunPackedCounts::now().since(before), writtenOne);
    expectSameState(one, run, "written");

    for (TestStream* t : {&one, &run}) bsChangeMode(&t->bs, kBsModeRead);
    std::vector<uint32_t> valuesOne, valuesRun;
    before = RunPackedCounts::now();
    for (uint32_t i = 0; i < kValues; i++) {
        // The spacer must be read with the width it was written with, or all the values behind it
        // would be out of step.
        bsReadBits(&one.bs, spacer(i));
        valuesOne.push_back(bsReadBitsPack(&one.bs, 1));
    }
    const auto readOne = RunPackedCounts::now().since(before);
    before = RunPackedCounts::now();
    BitReadRun r;
    bsReadRunBegin(&r, &run.bs);
    for (uint32_t i = 0; i < kValues; i++) {
        bsReadRunBits(&r, spacer(i));
        valuesRun.push_back(bsReadRunBitsPack(&r, 1));
    }
    bsReadRunEnd(&r);
    EXPECT_EQ(RunPackedCounts::now().since(before), readOne);
    EXPECT_EQ(valuesRun, valuesOne);
    // Equality between the two ways of reading would also hold if both were wrong, so the values
    // are compared with the formula too.
    for (uint32_t i = 0; i < kValues; i++) ASSERT_EQ(valuesRun[i], valueOf(i));
    expectSameState(one, run, "read");
}

// Packed values that end in their second group are read by runs without the group search: the
// values on both sides of each group's end, for every start width, at every bit alignment.
TEST(BitStreamRun, PackedValuesAroundTheirGroupEndsReadAsFieldByField) {
    std::vector<std::pair<int, uint32_t>> fields;  // start width, value
    for (int start = 1; start <= 32; start++) {
        // `first` and `second` are the maxima of the first two groups. For start width 4 they are
        // 15 and 255: 14 fits one group, 15 to 269 take two, and 270 needs a third. From start
        // width 16 on, the second group has 32 bits, or there is none; 16 itself doubles to the
        // same 32 bits.
        const uint64_t first = (1ull << start) - 1;
        const uint64_t second = start <= 16 ? (1ull << (2 * start)) - 1 : 0xFFFFFFFFull;
        // The sums are 64-bit and may pass 32 bits for large start widths; such values are dropped
        // below.
        for (uint64_t v : {first - 1, first, first + 1, first + 5, first + second / 2, first + second - 1,
                           first + second, first + second + 1})
            if (v <= 0xFFFFFFFFull) fields.push_back({start, uint32_t(v)});
    }
    TestStream one(16384, false, false), run(16384, false, false);
    for (TestStream* t : {&one, &run}) {
        for (size_t i = 0; i < fields.size(); i++) {
            // The index also serves as spacer, so the packed values start at changing bit
            // positions.
            bsWriteBits(&t->bs, int(i % 8), uint32_t(i));
            bsWriteBitsPack(&t->bs, fields[i].first, fields[i].second);
        }
    }
    for (TestStream* t : {&one, &run}) bsChangeMode(&t->bs, kBsModeRead);
    std::vector<uint32_t> valuesOne, valuesRun;
    RunPackedCounts before = RunPackedCounts::now();
    for (size_t i = 0; i < fields.size(); i++) {
        bsReadBits(&one.bs, int(i % 8));
        valuesOne.push_back(bsReadBitsPack(&one.bs, fields[i].first));
    }
    const auto countsOne = RunPackedCounts::now().since(before);
    before = RunPackedCounts::now();
    BitReadRun r;
    bsReadRunBegin(&r, &run.bs);
    for (size_t i = 0; i < fields.size(); i++) {
        bsReadRunBits(&r, int(i % 8));
        valuesRun.push_back(bsReadRunBitsPack(&r, fields[i].first));
    }
    bsReadRunEnd(&r);
    EXPECT_EQ(RunPackedCounts::now().since(before), countsOne);
    EXPECT_EQ(valuesRun, valuesOne);
    for (size_t i = 0; i < fields.size(); i++) EXPECT_EQ(valuesRun[i], fields[i].second) << i;
    EXPECT_EQ(run.bs.cursorByte, one.bs.cursorByte);
    EXPECT_EQ(run.bs.cursorBit, one.bs.cursorBit);
}

TEST(BitStreamRun, ReadsAnswerWhatFieldByFieldReadsAnswer) {
    // The data: random fields, then the reading cases cut or move it.
    TestStream source(16);
    const auto ops = randomRunOps(99, 600);
    for (const RunOp& op : ops) op.packed ? bsWriteBitsPack(&source.bs, op.n, op.value) : bsWriteBits(&source.bs, op.n, op.value);
    ASSERT_EQ(source.bs.errorFlags, 0);
    const uint32_t bits = source.bs.bitLength;
    // A case changes how the same bytes are presented: how large the buffer is, where the data
    // ends, where reading starts. The values need not be the ones written, for example in the
    // byte-aligned case; what counts is that both ways of reading agree.
    struct Case {
        const char* name;
        uint32_t capacity;   // 0: exactly the data's bytes
        uint32_t bitLength;  // of the data read
        uint32_t startBit;
        bool byteAligned;
        int error;
    };
    const Case cases[] = {
        {"exact buffer", 0, bits, 0, false, 0},
        {"larger buffer", (bits + 7) / 8 + 100, bits, 0, false, 0},
        {"data cut short", 0, bits / 3 + 5, 0, false, 0},
        {"data cut short in a larger buffer", (bits + 7) / 8 + 100, bits / 2 + 3, 0, false, 0},
        {"buffer shorter than a word", 5, 37, 0, false, 0},
        {"from an odd bit", 0, bits, 13, false, 0},
        {"cursor past the data", 0, 40, 41, false, 0},
        {"byte-aligned", 0, bits, 0, true, 0},
        {"failed stream", 0, bits, 0, false, kBsErrorReadOverflow},
    };
    for (const Case& c : cases) {
        const uint32_t capacity = c.capacity ? c.capacity : (c.bitLength + 7) / 8;
        TestStream one(capacity, c.byteAligned, false), run(capacity, c.byteAligned, false);
        for (TestStream* t : {&one, &run}) {
            // The larger buffers may exceed the source and the shorter ones hold just part of it,
            // so the copy takes the smaller size.
            std::memcpy(t->buffer.data(), source.buffer.data(), std::min<size_t>(capacity, source.buffer.size()));
            // The switch comes first because it resets the cursor and the error, which the lines
            // below then set for the case.
            bsChangeMode(&t->bs, kBsModeRead);
            t->bs.bitLength = c.bitLength;
            bsSetCursorBitPosition(&t->bs, c.startBit);
            t->bs.errorFlags = c.error;
        }
        std::vector<uint32_t> valuesOne, valuesRun;
        RunPackedCounts before = RunPackedCounts::now();
        for (const RunOp& op : ops)
            valuesOne.push_back(op.packed ? bsReadBitsPack(&one.bs, op.n) : bsReadBits(&one.bs, op.n));
        const auto countsOne = RunPackedCounts::now().since(before);
        before = RunPackedCounts::now();
        BitReadRun r;
        bsReadRunBegin(&r, &run.bs);
        bool sawFailure = false;
        for (const RunOp& op : ops) {
            if (op.rebracket) {
                bsReadRunEnd(&r);
                bsReadRunBegin(&r, &run.bs);
            }
            valuesRun.push_back(op.packed ? bsReadRunBitsPack(&r, op.n) : bsReadRunBits(&r, op.n));
            // The run is asked after each field, while it is still open, so a failure must be
            // visible before the end hands it to the stream.
            sawFailure = sawFailure || bsReadRunFailed(&r);
        }
        bsReadRunEnd(&r);
        EXPECT_EQ(RunPackedCounts::now().since(before), countsOne) << c.name;
        EXPECT_EQ(valuesRun, valuesOne) << c.name;
        // Errors stay set, so the single-call stream still shows at the end whether a read failed
        // on the way. The run must have reported a failure in exactly those cases.
        EXPECT_EQ(sawFailure, one.bs.errorFlags != 0) << c.name;
        expectSameState(one, run, c.name);
    }
}
