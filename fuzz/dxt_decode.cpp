// Fuzzes DXT decoding of odd-sized pictures: blocks of every format at sides that are not
// multiples of four, and whole DDS images whose header and payload disagree.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "renderer/rdrdxt.h"
#include "renderer/texfile.h"
#include "renderer/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1 << 16)) return 0;
    constexpr uint32_t kFormats[] = {kGlDxt1, kGlDxt3, kGlDxt5, kTexFmtDdsWhole};
    const uint32_t format = kFormats[data[0] % 4];
    const int width = 1 + data[1] % 67, height = 1 + data[2] % 67;
    if (format != kTexFmtDdsWhole) {
        // A level of blocks is exactly its size: short input is padded with zeros.
        std::vector<uint8_t> blocks(size_t(texLevelBytes(format, width, height)), 0);
        std::memcpy(blocks.data(), data + 3, std::min(blocks.size(), size - 3));
        std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
        dxtDecodeImage(format, blocks.data(), width, height, out.data());
    }
    TexData d{};
    d.data = static_cast<uint8_t*>(std::malloc(size - 3));
    std::memcpy(d.data, data + 3, size - 3);
    d.size = int32_t(size - 3);
    d.format = format;
    d.width = width;
    d.height = height;
    dxtDecompress(&d);
    std::free(d.data);
    return 0;
}
