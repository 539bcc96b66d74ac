// Fuzzes the decoding of a texture's raw image (whole DDS images and bare blocks of every read
// format) and the padded page copy made from what decodes.

#include <cstdlib>
#include <cstring>

#include "fuzzutil.h"
#include "graphics/atlas.h"
#include "renderer/rdrdxt.h"
#include "renderer/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5 || size > (1 << 18)) return 0;
    constexpr uint32_t kFormats[] = {10, 0x83F1, 0x83F2, 0x83F3, 3, 4, 5, 7, 8, 0x1907, 0x1908, 0};
    TexData image{};
    image.format = kFormats[data[0] % 12];
    image.width = int(data[1]) - 8;
    image.height = int(data[2]) - 8;
    image.size = int32_t(size - 3);
    image.data = static_cast<uint8_t*>(std::malloc(size - 3));
    std::memcpy(image.data, data + 3, size - 3);
    if (dxtDecompress(&image)) {
        fuzz::check(image.format == 0x1908 && image.width > 0 && image.height > 0);
        fuzz::check(int64_t(image.size) >= int64_t(image.width) * image.height * 4);
        const int w = image.width < 30 ? image.width : 30, h = image.height < 30 ? image.height : 30;
        uint8_t* padded = atlasPadImage(image.width, w, 4, image.data, h);
        fuzz::check(padded != nullptr);
        std::free(padded);
    }
    texDataFree(&image);
    return 0;
}
