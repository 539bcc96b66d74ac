// Fuzzes the frame's JPEG decoder: any bytes give an image of three bytes a pixel within the
// side limits, or none with the record untouched; a decoded image encodes again.
#include "graphics/jpegio.h"
#include "renderer/texjpeg.h"

#include <vector>

#include "fuzzutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 20)) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    JpegImage image{nullptr, 0, -7, -7, -7};
    if (!jpegDecodeToRgb(bytes.data(), int(bytes.size()), &image)) {
        fuzz::check(image.pixels == nullptr && image.width == -7);
        return 0;
    }
    fuzz::check(image.format == kJpegFormatRgb8 && image.width > 0 && image.height > 0);
    fuzz::check(image.width <= kJpegMaxSide && image.height <= kJpegMaxSide);
    fuzz::check(image.size == image.width * image.height * 3);
    if (int64_t(image.width) * image.height <= 256 * 256) {
        std::vector<uint8_t> again;
        fuzz::check(jpegEncodeRgb(image.pixels, image.width, image.height, data, int(size < 64 ? size : 64), &again));
        JpegImage back{};
        fuzz::check(jpegDecodeToRgb(again.data(), int(again.size()), &back) == 1);
        fuzz::check(back.width == image.width && back.height == image.height);
        jpegImageFree(&back);
    }
    jpegImageFree(&image);
    return 0;
}
