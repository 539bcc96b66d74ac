// Fuzzes the UTF-8 decoders (strict and lenient) with arbitrary bytes and small targets.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzzutil.h"
#include "system/utf.h"

namespace {

// Decodes the whole input into targets of room units, resuming after each full target, and
// returns the code points with the final code.
UtfResult decode32(const uint8_t* data, size_t size, UtfMode mode, size_t room, std::vector<char32_t>* out) {
    const uint8_t* s = data;
    const uint8_t* end = data + size;
    std::vector<char32_t> target(room);
    for (;;) {
        char32_t* t = target.data();
        const uint8_t* before = s;
        UtfResult r = convertUTF8toUTF32(&s, end, &t, target.data() + room, mode);
        fuzz::check(s >= before && s <= end && t >= target.data() && t <= target.data() + room);
        out->insert(out->end(), target.data(), t);
        if (r != UtfResult::TargetExhausted) return r;
        fuzz::check(t > target.data());  // a full target always made progress
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char32_t> strict, lenient, small;
    UtfResult rs = decode32(data, size, UtfMode::Strict, 64, &strict);
    UtfResult rl = decode32(data, size, UtfMode::Lenient, 64, &lenient);
    UtfResult rsmall = decode32(data, size, UtfMode::Strict, 1, &small);
    fuzz::check(rs == rsmall && strict == small);  // converting in pieces changes nothing

    // Lenient decoding only differs on surrogates, which it turns into U+FFFD.
    for (char32_t c : lenient) fuzz::check(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF));
    if (rs == UtfResult::Ok) {
        fuzz::check(rl == UtfResult::Ok && lenient == strict);
        // Well-formed input re-encodes to the same bytes, through UTF-16 as well.
        std::vector<uint8_t> again(size + 1);
        const char32_t* s = strict.data();
        uint8_t* t = again.data();
        fuzz::check(convertUTF32toUTF8(&s, strict.data() + strict.size(), &t, again.data() + again.size(),
                                 UtfMode::Strict) == UtfResult::Ok);
        fuzz::check(size_t(t - again.data()) == size && std::equal(again.data(), t, data));

        std::vector<char16_t> wide(size * 2 + 1);
        const uint8_t* in = data;
        char16_t* w = wide.data();
        fuzz::check(convertUTF8toUTF16(&in, data + size, &w, wide.data() + wide.size()) == UtfResult::Ok);
        const char16_t* ws = wide.data();
        uint8_t* back = again.data();
        fuzz::check(convertUTF16toUTF8(&ws, w, &back, again.data() + again.size()) == UtfResult::Ok);
        fuzz::check(size_t(back - again.data()) == size && std::equal(again.data(), back, data));
    }

    // The sequence test agrees with the decoder on the first character.
    if (size > 0) {
        const uint8_t* s = data;
        char32_t c;
        char32_t* t = &c;
        convertUTF8toUTF32(&s, data + size, &t, &c + 1, UtfMode::Lenient);
        fuzz::check(isLegalUTF8Sequence(data, data + size) == (s > data));
    }
    return 0;
}
