// Cursor images from texture pixels of any shape: the raw header may lie about the size, the
// file header may disagree, and the picture may be drawn anywhere at any size.
#include "app/cursor.h"
#include "app/cmdgamevars.h"
#include "app/services.h"
#include "fuzzutil.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Input {
    std::vector<uint8_t> raw;
    int bitsPerPixel, fileWidth, fileHeight;
};
Input g_input;

const TextureServices kTextures = {
    .find = [](const char*) -> void* { return &g_input; },
    .loadRaw =
        [](void* texture, TextureRawPixels* out) {
            auto* in = static_cast<Input*>(texture);
            *out = {in->raw.data(), int(in->raw.size()), in->bitsPerPixel, in->fileWidth,
                    in->fileHeight};
            return true;
        },
};

}  // namespace

// Bytes: bits-per-pixel choice, file width, file height, picture width, picture height, x, y
// (signed), scale in sixteenths, then the raw data (its own 8-byte header first).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    static const bool installed = [] {
        svcSetTextures(kTextures);
        return true;
    }();
    (void)installed;
    g_input.bitsPerPixel = (data[0] & 1) ? 32 : 24;
    g_input.fileWidth = data[1];
    g_input.fileHeight = data[2];
    AtlasPicture picture = {"fuzz", data[3], data[4]};
    int x = int8_t(data[5]), y = int8_t(data[6]);
    float scale = float(data[7]) / 16.0f;
    g_input.raw.assign(data + 8, data + size);
    g_gameVars.compatibleCursors = (data[0] & 2) != 0;
    cursorChooseSize();
    if (data[0] & 4) cursorClear();
    cursorFromTexture(&picture, picture.width, picture.height, x, y, scale);
    uint8_t transparent[kCursorSizeLarge * kCursorSizeLarge / 8],
        white[kCursorSizeLarge * kCursorSizeLarge / 8];
    cursorTwoColourPlanes(transparent, white);
    return 0;
}
