// Fuzzes the TGA reader with image files as a data folder could hold them: any header, any
// run-length packets, any length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzzutil.h"
#include "system/error.h"
#include "system/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errorSetCallback(fuzz::quiet);
    if (size > (1u << 24)) return 0;
    int width = 0, height = 0;
    unsigned char* pixels = tgaLoadFromMemory(int(size), data, &width, &height);
    if (pixels) {
        if (width <= 0 || height <= 0) __builtin_trap();
        // Every byte of the answer must be ours to read.
        volatile unsigned char sink = pixels[size_t(width) * size_t(height) * 4 - 1];
        (void)sink;
        std::free(pixels);
    }
    return 0;
}
