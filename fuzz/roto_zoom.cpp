// Fuzzes the rotated and scaled drawing: random clip and source rectangles, centres, angles,
// scales, colour modes and merging over small pictures.

#include <cmath>
#include <cstring>
#include <vector>

#include "renderer/rdrsprite.h"

namespace {

// Reads a byte as signed, so 0xF0 gives -16 and rectangles and centres can lie outside the
// pictures.
int8_t at(const uint8_t* data, size_t size, size_t i) {
    return i < size ? int8_t(data[i]) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 20) return 0;
    // The added 1 keeps each side at least one pixel long.
    const int sw = 1 + data[0] % 24, sh = 1 + data[1] % 24, dw = 1 + data[2] % 48, dh = 1 + data[3] % 48;
    std::vector<uint8_t> src(size_t(sw) * size_t(sh) * 4), dst(size_t(dw) * size_t(dh) * 4);
    // Bytes from 20 on repeat to fill the source; with exactly 20 there are none, the remainder
    // would divide by zero, and the picture stays zeroed.
    if (size > 20)
        for (size_t i = 0; i < src.size(); ++i) src[i] = data[20 + i % (size - 20)];
    RdrImage s{src.data(), sw, sh}, d{dst.data(), dw, dh};
    const RdrRect clip{at(data, size, 4), at(data, size, 5), at(data, size, 6), at(data, size, 7)};
    const RdrRect source{at(data, size, 8), at(data, size, 9), at(data, size, 10), at(data, size, 11)};
    float angle, sx, sy;
    // The raw bits become the angle, so NaN and infinity can occur too.
    std::memcpy(&angle, data + 12, 4);
    // Scales are in sixteenths: byte 0xF8 is -8 and gives -0.5.
    sx = float(at(data, size, 16)) / 16.0f;
    sy = float(at(data, size, 17)) / 16.0f;
    const int modes[] = {kRotoCopy, kRotoTint, kRotoCorners};
    const uint8_t colors[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {9, 9, 9, 9}};
    drawRotoZoom(clip, &d, s, source, at(data, size, 18), at(data, size, 19), angle, sx, sy, modes[data[0] % 3], colors,
                 (data[1] & 0x80) != 0);
    return 0;
}
