// Unicode transformation formats: round trips, result codes, cursors, strict and lenient modes.
#include "system/utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using U16 = std::u16string;
using U32 = std::u32string;

// run() fills this aggregate by position, so the field order must match its return statement. To
// is the container of the target form.
template <class To>
struct Run {
    UtfResult result;
    To out;
    size_t consumed;  // source units behind the source cursor
};

// Runs one conversion with a target of room units and reports the code, output and cursor.
template <class To, class From, class Fn>
Run<To> run(Fn fn, const From& in, size_t room) {
    using S = typename From::value_type;
    using T = typename To::value_type;
    // The spare unit keeps the vector non-empty even for a room of 0. The converter is given an
    // end that leaves it out, so room is the true limit.
    std::vector<T> target(room + 1);
    const S* s = in.data();
    T* t = target.data();
    UtfResult r = fn(&s, in.data() + in.size(), &t, target.data() + room);
    // The converter moves s and t through their addresses, so their distance from the start gives
    // the units read and written, after a failure as well as after success.
    return {r, To(target.data(), t), size_t(s - in.data())};
}

// These wrappers bind the mode first and leave the four cursor arguments that run() passes. The
// conversions between UTF-8 and UTF-16 take no mode and go to run() directly.
const auto u32to16 = [](UtfMode m) {
    return [m](const char32_t** s, const char32_t* se, char16_t** t, char16_t* te) {
        return convertUTF32toUTF16(s, se, t, te, m);
    };
};
const auto u16to32 = [](UtfMode m) {
    return [m](const char16_t** s, const char16_t* se, char32_t** t, char32_t* te) {
        return convertUTF16toUTF32(s, se, t, te, m);
    };
};
const auto u32to8 = [](UtfMode m) {
    return [m](const char32_t** s, const char32_t* se, uint8_t** t, uint8_t* te) {
        return convertUTF32toUTF8(s, se, t, te, m);
    };
};
const auto u8to32 = [](UtfMode m) {
    return [m](const uint8_t** s, const uint8_t* se, char32_t** t, char32_t* te) {
        return convertUTF8toUTF32(s, se, t, te, m);
    };
};

TEST(Utf, RoundTripsThroughEveryForm) {
    struct Case { char32_t c; U16 u16; Bytes u8; };
    const Case cases[] = {
        {0x41, u"A", {0x41}},
        {0xE9, u"\u00e9", {0xC3, 0xA9}},
        {0x20AC, u"\u20ac", {0xE2, 0x82, 0xAC}},
        {0xFFFD, u"\ufffd", {0xEF, 0xBF, 0xBD}},
        {0x10000, {char16_t(0xD800), char16_t(0xDC00)}, {0xF0, 0x90, 0x80, 0x80}},
        {0x10FFFF, {char16_t(0xDBFF), char16_t(0xDFFF)}, {0xF4, 0x8F, 0xBF, 0xBF}},
    };
    for (const Case& c : cases) {
        for (UtfMode m : {UtfMode::Strict, UtfMode::Lenient}) {
            U32 one(1, c.c);
            auto a = run<U16>(u32to16(m), one, 8);
            EXPECT_EQ(a.result, UtfResult::Ok);
            EXPECT_EQ(a.out, c.u16);
            auto b = run<U32>(u16to32(m), c.u16, 8);
            EXPECT_EQ(b.out, one);
            auto d = run<Bytes>(u32to8(m), one, 8);
            EXPECT_EQ(d.out, c.u8);
            auto e = run<U32>(u8to32(m), c.u8, 8);
            EXPECT_EQ(e.result, UtfResult::Ok);
            EXPECT_EQ(e.out, one);
        }
        auto f = run<Bytes>(convertUTF16toUTF8, c.u16, 8);
        EXPECT_EQ(f.result, UtfResult::Ok);
        EXPECT_EQ(f.out, c.u8);
        auto g = run<U16>(convertUTF8toUTF16, c.u8, 8);
        EXPECT_EQ(g.result, UtfResult::Ok);
        EXPECT_EQ(g.out, c.u16);
        EXPECT_TRUE(isLegalUTF8Sequence(c.u8.data(), c.u8.data() + c.u8.size()));
    }
}

TEST(Utf, IllFormedUtf8IsRefused) {
    // The payload bits decide the overlong and range rows: 0xC0 0x80 carries only zeros, which one
    // byte can hold, and 0xF4 0x90 0x80 0x80 adds up to 0x100000 + 0x10000 = 0x110000.
    const Bytes bad[] = {
        {0xC0, 0x80},              // overlong zero
        {0xE0, 0x80, 0x80},        // overlong three-byte
        {0xF0, 0x80, 0x80, 0x80},  // overlong four-byte
        {0xF4, 0x90, 0x80, 0x80},  // beyond U+10FFFF
        {0xF4, 0x41, 0x80, 0x80},  // an ASCII byte in continuation place
        {0x80},                    // a lone continuation byte
        {0xC3, 0x41},
        {0xF8, 0x88, 0x80, 0x80, 0x80},  // the old five-byte form
    };
    for (const Bytes& b : bad) {
        auto r = run<U16>(convertUTF8toUTF16, b, 8);
        EXPECT_EQ(r.result, UtfResult::SourceIllegal) << int(b[0]);
        // The cursor stays on the lead byte even where a later byte is at fault, as in 0xC3 0x41,
        // so a caller can find where the bad character starts.
        EXPECT_EQ(r.consumed, 0u);
        EXPECT_FALSE(isLegalUTF8Sequence(b.data(), b.data() + b.size()));
        // Lenient mode forgives none of these rows; it differs from strict for the encoded
        // surrogate in the next test.
        for (UtfMode m : {UtfMode::Strict, UtfMode::Lenient})
            EXPECT_EQ(run<U32>(u8to32(m), b, 8).result, UtfResult::SourceIllegal);
    }
    struct Legal { int length; Bytes bytes; bool legal; };
    // The length comes from the caller and must agree with the lead byte: 0x41 with length 2 fails
    // although the byte alone is fine. 0xE0 0xA0 0x80 is U+0800, the smallest value that three
    // bytes may carry.
    const Legal legal[] = {
        {1, {0x41}, true},  {2, {0xC3, 0xA9}, true}, {2, {0xC0, 0x80}, false},
        {3, {0xE0, 0xA0, 0x80}, true}, {1, {0xC3}, false},  // the lead announces two bytes
        {2, {0x41, 0x80}, false}, {5, {0xF8, 0x88, 0x80, 0x80, 0x80}, false},
    };
    for (const Legal& l : legal) EXPECT_EQ(isLegalUTF8(l.length, l.bytes.data()), l.legal) << int(l.bytes[0]);
}

TEST(Utf, SurrogatesInUtf8) {
    // 0xED 0xA0 0x80 has the bits 1101 100000 000000, which is 0xD800. The 'a' in front shows that
    // good text before the fault is still delivered.
    const Bytes surrogate = {'a', 0xED, 0xA0, 0x80};
    auto strict16 = run<U16>(convertUTF8toUTF16, surrogate, 8);
    EXPECT_EQ(strict16.result, UtfResult::SourceIllegal);
    EXPECT_EQ(strict16.consumed, 1u);  // resting on the bad character
    EXPECT_EQ(strict16.out, u"a");
    auto strict32 = run<U32>(u8to32(UtfMode::Strict), surrogate, 8);
    EXPECT_EQ(strict32.result, UtfResult::SourceIllegal);
    EXPECT_EQ(strict32.consumed, 1u);
    auto lenient32 = run<U32>(u8to32(UtfMode::Lenient), surrogate, 8);
    EXPECT_EQ(lenient32.result, UtfResult::Ok);
    // The three bytes become a single U+FFFD, not one for each byte.
    EXPECT_EQ(lenient32.out, U"a\ufffd");
}

TEST(Utf, LoneSurrogatesAndOutOfRangeValues) {
    const U16 loneHigh = {u'a', char16_t(0xD800), u'b'};
    const U16 loneLow = {char16_t(0xDC00)};
    EXPECT_EQ(run<U32>(u16to32(UtfMode::Strict), loneHigh, 8).result, UtfResult::SourceIllegal);
    EXPECT_EQ(run<U32>(u16to32(UtfMode::Strict), loneHigh, 8).consumed, 1u);
    // Going from UTF-16 to UTF-32, lenient mode passes a lone surrogate through unchanged; the
    // opposite direction below replaces it with U+FFFD.
    EXPECT_EQ(run<U32>(u16to32(UtfMode::Lenient), loneHigh, 8).out, (U32{U'a', 0xD800, U'b'}));
    EXPECT_EQ(run<U32>(u16to32(UtfMode::Strict), loneLow, 8).result, UtfResult::SourceIllegal);
    EXPECT_EQ(run<U32>(u16to32(UtfMode::Lenient), loneLow, 8).out, U32(1, 0xDC00));
    EXPECT_EQ(run<Bytes>(convertUTF16toUTF8, loneHigh, 8).result, UtfResult::SourceIllegal);
    EXPECT_EQ(run<Bytes>(convertUTF16toUTF8, loneLow, 8).result, UtfResult::SourceIllegal);

    const U32 surrogate = {U'a', 0xDC00};
    EXPECT_EQ(run<U16>(u32to16(UtfMode::Strict), surrogate, 8).result, UtfResult::SourceIllegal);
    EXPECT_EQ(run<U16>(u32to16(UtfMode::Strict), surrogate, 8).consumed, 1u);
    EXPECT_EQ(run<U16>(u32to16(UtfMode::Lenient), surrogate, 8).out, u"a\ufffd");
    EXPECT_EQ(run<Bytes>(u32to8(UtfMode::Strict), surrogate, 8).result, UtfResult::SourceIllegal);
    // Lenient UTF-8 output encodes the surrogate like an ordinary three-byte value: 0xDC00 splits
    // into 1101 110000 000000, giving 0xED 0xB0 0x80.
    EXPECT_EQ(run<Bytes>(u32to8(UtfMode::Lenient), surrogate, 8).out, (Bytes{'a', 0xED, 0xB0, 0x80}));

    // Beyond U+10FFFF: strict UTF-16 output skips the value and goes on, strict UTF-8 output
    // stops on it; lenient output writes U+FFFD.
    const U32 huge = {U'a', 0x110000, U'b'};
    // SourceIllegal does not mean here that the conversion stopped: the 'b' behind the bad value
    // is still written. A surrogate in the same direction does stop it, with the cursor resting on
    // the surrogate.
    auto skip = run<U16>(u32to16(UtfMode::Strict), huge, 8);
    EXPECT_EQ(skip.result, UtfResult::SourceIllegal);
    EXPECT_EQ(skip.out, u"ab");
    EXPECT_EQ(run<U16>(u32to16(UtfMode::Lenient), huge, 8).out, u"a\ufffdb");
    auto stop = run<Bytes>(u32to8(UtfMode::Strict), huge, 8);
    EXPECT_EQ(stop.result, UtfResult::SourceIllegal);
    EXPECT_EQ(stop.consumed, 1u);
    EXPECT_EQ(run<Bytes>(u32to8(UtfMode::Lenient), huge, 8).out, (Bytes{'a', 0xEF, 0xBF, 0xBD, 'b'}));
}

TEST(Utf, ExhaustionLeavesBothCursorsBeforeTheCharacter) {
    // Room for one UTF-16 unit: a supplementary character does not fit.
    const Bytes supplementary = {0xF0, 0x90, 0x80, 0x80};
    // The character needs two units, and not even its high half may be written, so a caller can
    // retry from the same cursor with more room.
    auto a = run<U16>(convertUTF8toUTF16, supplementary, 1);
    EXPECT_EQ(a.result, UtfResult::TargetExhausted);
    EXPECT_EQ(a.consumed, 0u);
    EXPECT_TRUE(a.out.empty());
    auto b = run<U16>(u32to16(UtfMode::Strict), U32(1, 0x10000), 1);
    EXPECT_EQ(b.result, UtfResult::TargetExhausted);
    EXPECT_EQ(b.consumed, 0u);
    // The 'a' takes one byte and leaves two, but U+20AC needs three, so it is held back whole.
    auto c = run<Bytes>(convertUTF16toUTF8, U16(u"a\u20ac"), 3);
    EXPECT_EQ(c.result, UtfResult::TargetExhausted);
    EXPECT_EQ(c.consumed, 1u);
    EXPECT_EQ(c.out, Bytes{'a'});

    // A source that ends inside a character.
    auto d = run<U16>(convertUTF8toUTF16, Bytes{'a', 0xE2, 0x82}, 8);
    // 0xE2 announces three bytes and two are there. SourceExhausted, unlike SourceIllegal, says
    // that more input could still complete the character.
    EXPECT_EQ(d.result, UtfResult::SourceExhausted);
    EXPECT_EQ(d.consumed, 1u);
    // Even lenient mode holds back a high surrogate at the very end, since its low half may follow
    // in the next piece. With 'b' behind it, as in loneHigh, it is passed through.
    auto e = run<U32>(u16to32(UtfMode::Lenient), U16{u'a', char16_t(0xD800)}, 8);
    EXPECT_EQ(e.result, UtfResult::SourceExhausted);
    EXPECT_EQ(e.consumed, 1u);
}

TEST(Utf, ConvertsInPieces) {
    const Bytes text = {'h', 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, 'x', 0xE2, 0x82, 0xAC};
    U16 whole = run<U16>(convertUTF8toUTF16, text, 64).out;
    U16 pieces;
    const uint8_t* s = text.data();
    for (;;) {
        char16_t chunk[2];
        char16_t* t = chunk;
        UtfResult r = convertUTF8toUTF16(&s, text.data() + text.size(), &t, chunk + 2);
        // Appending comes before the test of r, because an exhausted target still holds finished
        // characters.
        pieces.append(chunk, t);
        if (r == UtfResult::Ok) break;
        ASSERT_EQ(r, UtfResult::TargetExhausted);
    }
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(whole, u"h\u00e9\U0001F600x\u20ac");
}

TEST(Utf, Utf16ToUtf8InPlace) {
    char16_t text[8] = {0x00E9, 0};
    EXPECT_EQ(utf16ToUtf8InPlace(text, 8), 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    EXPECT_EQ(bytes[0], 0xC3);
    EXPECT_EQ(bytes[1], 0xA9);
    EXPECT_EQ(bytes[2], 0);

    char16_t cut[8] = {u'a', u'b', u'c', u'd', 0};
    // The size counts bytes and includes the terminator, so 3 leaves room for "ab" and a zero.
    utf16ToUtf8InPlace(cut, 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(cut), "ab");

    char16_t bad[4] = {u'a', char16_t(0xDC00), 0};
    // One lone surrogate empties the whole result; the valid 'a' before it is not kept.
    utf16ToUtf8InPlace(bad, 8);
    EXPECT_STREQ(reinterpret_cast<const char*>(bad), "");

    // Beyond the stack work area.
    std::u16string big(6000, u'\u00e9');
    std::vector<char16_t> buffer(big.begin(), big.end());
    buffer.push_back(0);
    // 6001 units make 12002 bytes. Each U+00E9 takes two bytes in either form, so the 12000 bytes
    // of text and their zero fit.
    int size = int(buffer.size() * 2);
    utf16ToUtf8InPlace(buffer.data(), size);
    std::string out(reinterpret_cast<const char*>(buffer.data()));
    EXPECT_EQ(out.size(), 12000u);
    EXPECT_EQ(utf16ToUtf8InPlace(nullptr, 8), 1);
}

}  // namespace
