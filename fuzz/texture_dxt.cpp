// Fuzzes DXT uploads of odd sizes: whole images, chains and sub-image rectangles whose sides are
// not multiples of four, through the checked senders and the render thread's upload.

#include <vector>

#include "fuzzutil.h"
#include "texglfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6 || size > (1 << 18)) return 0;
    fuzz::setUpTextureFuzz();
    constexpr uint32_t kFormats[] = {0x83F1, 0x83F2, 0x83F3, 3, 4, 5, 7, 8};
    const int width = 1 + data[0] % 67, height = 1 + data[1] % 67;
    const uint32_t format = kFormats[data[2] % 8];
    const uint32_t flags = uint32_t(data[3] & 0x3F) | (uint32_t(data[4] & 0xF) << 8) | (data[3] & 0x80 ? kTexUpChain : 0);
    std::vector<uint8_t> pixels(data + 5, data + size);
    const RtTexImageParams p{uint16_t(width), uint16_t(height), 0, 0, flags, 7, data[4] & 0x10 ? 0x8513u : 0u, format,
                             0x8058};
    rdrQueueTexImage(p, pixels.data(), pixels.size());
    const RtTexSubImageParams sub{uint16_t(data[1] % 5), uint16_t(data[0] % 5), uint16_t(width), uint16_t(height),
                                  uint32_t(data[4] >> 7), 7, 0, format < 0x1000 ? 0x80E1u : format};
    rdrQueueTexSubImage(sub, pixels.data(), pixels.size());
    return 0;
}
