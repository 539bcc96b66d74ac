// Fuzzes the delta decoder of geometry arrays (the coded bytes come from geometry files) against
// a plain value-by-value decoder: the same values bit for bit, the same bytes consumed, and
// nothing read past the coded bytes.
//
// Input: byte 0 picks the kind (bits 0-1, 3 read as 0) and the components (bits 2-3, 1 to 3),
// bytes 1-2 the element count; the rest are the coded bytes.
#include "anim/model.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzzutil.h"

namespace {

// The decoding as the format states it, one value at a time.
int reference(uint8_t* out, int count, const uint8_t* coded, size_t size, int components, GeoUnpackKind kind) {
    if (count <= 0) return 0;
    const size_t values = size_t(count) * components;
    const size_t codeBytes = (2 * values + 7) / 8;
    const size_t width = kind == kGeoUnpackInt16 ? 2 : 4;
    if (size < codeBytes + 1) return -1;
    const float scale = 1.0f / float(1u << (coded[codeBytes] & 31));
    size_t at = codeBytes + 1;
    float f[3] = {0, 0, 0};
    int32_t n[3] = {0, 0, 0};
    for (size_t j = 0; j < values; ++j) {
        const unsigned code = (coded[j / 4] >> (2 * (j % 4))) & 3;
        const size_t need = code == 3 ? 4 : code;
        if (size - at < need) return -1;
        uint32_t word = 0;
        for (size_t b = 0; b < need; ++b) word |= uint32_t(coded[at + b]) << (8 * b);
        at += need;
        const int c = int(j % size_t(components));
        int32_t delta = code == 0 ? 0 : code == 1 ? int32_t(word) - 127 : code == 2 ? int32_t(word) - 32767
                                                                                     : int32_t(word);
        if (kind == kGeoUnpackFloat) {
            if (code == 3) {
                float raw;
                std::memcpy(&raw, &word, 4);
                f[c] += raw;
            } else {
                f[c] += float(delta) * scale;
            }
            std::memcpy(out + j * width, &f[c], 4);
        } else {
            n[c] = int32_t(uint32_t(n[c]) + uint32_t(delta) + 1u);
            if (kind == kGeoUnpackInt32) {
                std::memcpy(out + j * width, &n[c], 4);
            } else {
                const uint16_t v = uint16_t(n[c]);
                std::memcpy(out + j * width, &v, 2);
            }
        }
    }
    return int(at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const GeoUnpackKind kind = static_cast<GeoUnpackKind>((data[0] & 3) == 3 ? 0 : data[0] & 3);
    const int components = 1 + ((data[0] >> 2) & 3) % 3;
    const int count = data[1] | (data[2] << 8);
    // The coded bytes in a buffer of their own size, so that any read past them is caught.
    std::vector<uint8_t> coded(data + 3, data + size);
    const size_t width = kind == kGeoUnpackInt16 ? 2 : 4;
    const size_t bytes = size_t(count) * components * width;
    std::vector<uint8_t> got(bytes + 1), want(bytes + 1);
    const int used = geoUnpackDeltas(got.data(), count, coded.data(), coded.size(), components, kind);
    const int expected = reference(want.data(), count, coded.data(), coded.size(), components, kind);
    fuzz::check(used == expected);
    if (used >= 0) {
        fuzz::check(size_t(used) <= coded.size());
        fuzz::check(std::memcmp(got.data(), want.data(), bytes) == 0);
    }
    return 0;
}
