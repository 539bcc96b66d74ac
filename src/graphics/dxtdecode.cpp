// Raw texture images to RGBA on the processor.
#include "graphics/dxtdecode.h"

#include "renderer/texfile.h"
#include "renderer/texture.h"

#include <cstdlib>
#include <cstring>

namespace {

// Bounds the output: 16384 x 16384 texels of 4 bytes are 2^30 bytes, which still fits the 32-bit
// size field.
constexpr int kMaxSide = 1 << 14;

// The high bits are repeated in the low ones so that the full range is reached: red 31 becomes 248
// | 7 = 255 and red 16 becomes 128 | 4 = 132.
void expand565(uint16_t v, uint8_t out[4]) {
    const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    out[0] = uint8_t((r << 3) | (r >> 2));
    out[1] = uint8_t((g << 2) | (g >> 4));
    out[2] = uint8_t((b << 3) | (b >> 2));
    out[3] = 255;
}

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Builds a palette of four RGBA colours from two packed endpoints, then looks up 16 texels. For
// channel values 90 and 30 the two blends are 70 and 50. In DXT1, when the first packed endpoint
// is not greater than the second, they are the average, 60, and transparent black.
void decodeColour(const uint8_t* block, bool dxt1, uint8_t out[64]) {
    uint8_t codes[16];
    const uint16_t a = le16(block), b = le16(block + 2);
    expand565(a, codes);
    expand565(b, codes + 4);
    for (int i = 0; i < 3; ++i) {
        const int c = codes[i], d = codes[4 + i];
        if (dxt1 && a <= b) {
            codes[8 + i] = uint8_t((c + d) / 2);
            codes[12 + i] = 0;
        } else {
            codes[8 + i] = uint8_t((2 * c + d) / 3);
            codes[12 + i] = uint8_t((c + 2 * d) / 3);
        }
    }
    codes[11] = 255;
    codes[15] = (dxt1 && a <= b) ? 0 : 255;
    for (int i = 0; i < 16; ++i) {
        // Each row of four texels has one byte, lowest bits first: texel 6 is in block[5], bits 4
        // and 5.
        const int index = (block[4 + i / 4] >> (2 * (i % 4))) & 3;
        std::memcpy(out + 4 * i, codes + 4 * index, 4);
    }
}

// Writes just the alpha bytes, so it must follow decodeColour, which sets them to 255. A nibble of
// 10 becomes 170.
void decodeAlphaDxt3(const uint8_t* block, uint8_t out[64]) {
    for (int i = 0; i < 16; ++i) {
        const int nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
        out[4 * i + 3] = uint8_t(nibble | (nibble << 4));
    }
}

// The order of the endpoints picks the ramp. With 200 and 100 there are six blends, the first (6 *
// 200 + 100) / 7 = 185; with 100 and 200 there are four, the first 120, plus fixed 0 and 255.
void decodeAlphaDxt5(const uint8_t* block, uint8_t out[64]) {
    const int a0 = block[0], a1 = block[1];
    uint8_t codes[8] = {uint8_t(a0), uint8_t(a1)};
    if (a0 <= a1) {
        for (int i = 1; i < 5; ++i) codes[1 + i] = uint8_t(((5 - i) * a0 + i * a1) / 5);
        codes[6] = 0;
        codes[7] = 255;
    } else {
        for (int i = 1; i < 7; ++i) codes[1 + i] = uint8_t(((7 - i) * a0 + i * a1) / 7);
    }
    // 16 indices of 3 bits in two runs of 24 bits.
    for (int half = 0; half < 2; ++half) {
        // An index can straddle two bytes (the third uses bits 6 to 8), so three bytes are joined
        // before shifting.
        const uint32_t bits = uint32_t(block[2 + 3 * half]) | uint32_t(block[3 + 3 * half]) << 8 |
                              uint32_t(block[4 + 3 * half]) << 16;
        for (int j = 0; j < 8; ++j) out[4 * (8 * half + j) + 3] = codes[(bits >> (3 * j)) & 7];
    }
}

void unpackTexel(uint32_t format, const uint8_t* s, uint8_t* d) {
    switch (format) {
        case kTexFmt8888: d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3]; break;
        case kTexFmt888: d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = 255; break;
        case kGlRgb: d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255; break;
        case kTexFmt565: expand565(le16(s), d); break;
        case kTexFmt1555: {
            const uint16_t v = le16(s);
            const int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
            d[0] = uint8_t((r << 3) | (r >> 2));
            d[1] = uint8_t((g << 3) | (g >> 2));
            d[2] = uint8_t((b << 3) | (b >> 2));
            d[3] = (v & 0x8000) ? 255 : 0;
            break;
        }
        case kTexFmt4444: {
            const uint16_t v = le16(s);
            d[0] = uint8_t(((v >> 8) & 15) * 17);
            d[1] = uint8_t(((v >> 4) & 15) * 17);
            d[2] = uint8_t((v & 15) * 17);
            d[3] = uint8_t(((v >> 12) & 15) * 17);
            break;
        }
        default: std::memset(d, 0, 4);
    }
}

// Zero marks a format unpackTexel can't read, and dxtDecompress refuses it.
int texelBytes(uint32_t format) {
    switch (format) {
        case kTexFmt8888: return 4;
        case kTexFmt888:
        case kGlRgb: return 3;
        case kTexFmt565:
        case kTexFmt1555:
        case kTexFmt4444: return 2;
        default: return 0;
    }
}

bool isDxt(uint32_t f) { return f == kGlDxt1 || f == kGlDxt3 || f == kGlDxt5; }

}  // namespace

void dxtDecodeBlock(uint32_t glFormat, const uint8_t* block, uint8_t out[64]) {
    if (glFormat == kGlDxt1) {
        decodeColour(block, true, out);
        return;
    }
    // In the 16-byte formats alpha takes the first 8 bytes and colour the last 8. Colour is
    // decoded first because it overwrites all four channels.
    decodeColour(block + 8, false, out);
    if (glFormat == kGlDxt3) decodeAlphaDxt3(block, out);
    else decodeAlphaDxt5(block, out);
}

// Replaces the image in place and returns true; on failure the record is left as it was. The old
// buffer is released with free, so it must come from malloc. An image already in RGBA is just
// checked for size.
bool dxtDecompress(TexData* data) {
    if (!data || !data->data || data->size < 0) return false;
    const uint8_t* bytes = data->data;
    int64_t size = data->size;
    uint32_t format = data->format;
    int width = data->width, height = data->height;
    if (format == kGlRgba) return width > 0 && height > 0 && int64_t(width) * height * 4 <= size;
    // A whole DDS file carries its own format and size, which replace those of the record.
    if (format == kTexFmtDdsWhole) {
        if (size < kDdsPayloadHead || std::memcmp(bytes, "DDS ", 4) != 0) return false;
        DdsInfo info;
        ddsInfoDecode(bytes + 4, &info);
        format = texDdsFormat(&info);
        width = info.width;
        height = info.height;
        bytes += kDdsPayloadHead;
        size -= kDdsPayloadHead;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    const int texel = texelBytes(format);
    if (!isDxt(format) && !texel) return false;
    // Just the top level has to be present; further bytes, such as smaller levels, are ignored.
    if ((isDxt(format) ? texLevelBytes(format, width, height) : int64_t(width) * height * texel) > size) return false;

    auto* out = static_cast<uint8_t*>(std::malloc(size_t(width) * size_t(height) * 4));
    if (!out) return false;
    if (isDxt(format)) {
        const int blockBytes = format == kGlDxt1 ? 8 : 16;
        const int across = (width + 3) / 4;
        uint8_t pixels[64];
        for (int by = 0; by < (height + 3) / 4; ++by) {
            for (int bx = 0; bx < across; ++bx) {
                dxtDecodeBlock(format, bytes + size_t(by * across + bx) * size_t(blockBytes), pixels);
                // Blocks at the right and bottom edges are clipped: a width of 5 needs two blocks
                // across, and the second supplies one column.
                for (int y = 0; y < 4 && 4 * by + y < height; ++y)
                    for (int x = 0; x < 4 && 4 * bx + x < width; ++x)
                        std::memcpy(out + (size_t(4 * by + y) * size_t(width) + size_t(4 * bx + x)) * 4,
                                    pixels + 4 * (4 * y + x), 4);
            }
        }
    } else {
        for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
            unpackTexel(format, bytes + i * size_t(texel), out + 4 * i);
    }
    // Freed after the last read, since bytes points into this buffer.
    std::free(data->data);
    data->data = out;
    data->format = kGlRgba;
    data->mip_count = 0;
    data->width = width;
    data->height = height;
    data->size = int32_t(int64_t(width) * height * 4);
    return true;
}
