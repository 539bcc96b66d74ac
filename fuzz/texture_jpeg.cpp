// Fuzzes JPEG texture payloads: the decoder, the power-of-two padding and the GL_RGB upload of
// the padded image.
#include "file/file.h"
#include "renderer/texfile.h"

#include <cstdio>
#include <vector>

#include "fuzzutil.h"
#include "texglfuzz.h"

// Each input is one whole JPEG payload, read through an in-memory stream; a decoded image is
// checked, queued for upload and freed, while a refused one just ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 20)) return 0;
    fuzz::setUpTextureFuzz();
    // fmemopen takes a non-const buffer, and this copy must outlive the stream.
    std::vector<uint8_t> bytes(data, data + size);
    FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!stream) return 0;
    TexData out{};
    if (texReadJpegPayload(int(size), fileWrapStream(stream), &out)) {
        fuzz::check(out.format == kGlRgb && out.size == out.width * out.height * 3);
        // A power of two shares no bits with its predecessor: 64 & 63 is 0, but 48 & 47 is 32.
        fuzz::check((out.width & (out.width - 1)) == 0 && (out.height & (out.height - 1)) == 0);
        const RtTexImageParams p{uint16_t(out.width), uint16_t(out.height), 0, 0, 0, 7, 0, kGlRgb, 0x8051};
        // The parameters hold 16-bit sides, so 65536 would wrap to 0; larger images skip the
        // upload.
        if (out.width <= 0xFFFF && out.height <= 0xFFFF) rdrQueueTexImage(p, out.data, size_t(out.size));
        texDataFree(&out);
    }
    std::fclose(stream);
    return 0;
}
