// Raw texture images to RGBA on the processor; DXT blocks through libsquish.
#include "renderer/rdrdxt.h"

#include "renderer/texfile.h"
#include "renderer/texture.h"

#include <squish.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Keeps the output size within an int32_t: 16384 x 16384 x 4 is 2^30 bytes.
constexpr int kMaxSide = 1 << 14;

// Repeats the top bits in the low ones so that the full range is reached: a 5-bit 31 becomes 248 |
// 7 = 255 and 16 becomes 128 | 4 = 132, where a plain shift would stop at 248.
void expand565(uint16_t v, uint8_t out[4]) {
    const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    out[0] = uint8_t((r << 3) | (r >> 2));
    out[1] = uint8_t((g << 2) | (g >> 4));
    out[2] = uint8_t((b << 3) | (b >> 2));
    out[3] = 255;
}

// Assembled from single bytes, so the source needs no alignment and the host's byte order does not
// matter.
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Converts one stored texel to RGBA. The 8888 and 888 formats are stored blue first and get
// swapped, while kGlRgb is already in order. Formats without alpha become opaque.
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
            // Multiplying by 17 spreads 4 bits over 8: 15 gives 255 and 8 gives 136.
            d[0] = uint8_t(((v >> 8) & 15) * 17);
            d[1] = uint8_t(((v >> 4) & 15) * 17);
            d[2] = uint8_t((v & 15) * 17);
            d[3] = uint8_t(((v >> 12) & 15) * 17);
            break;
        }
        default: std::memset(d, 0, 4);
    }
}

// 0 marks a format that unpackTexel cannot read; dxtDecompress relies on it to refuse the image.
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

// Anything that is not DXT1 or DXT3 is taken as DXT5, so callers check isDxt first.
int squishFlags(uint32_t glFormat) {
    return glFormat == kGlDxt1 ? squish::kDxt1 : glFormat == kGlDxt3 ? squish::kDxt3 : squish::kDxt5;
}

// The decoder is serialised: callers come from the loader, the text-on-texture and the main
// threads, and one lock keeps the library's use single-file whatever its build.
std::mutex& dxtLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

// The block data's length is not known here: the caller must supply a block for every started 4 x
// 4 square, and an output of width x height x 4 bytes.
bool dxtDecodeImage(uint32_t glFormat, const uint8_t* blocks, int width, int height, uint8_t* out) {
    if (!isDxt(glFormat) || !blocks || !out || width <= 0 || height <= 0) return false;
    const int flags = squishFlags(glFormat);
    const int blockBytes = glFormat == kGlDxt1 ? 8 : 16;
    std::lock_guard<std::mutex> hold(dxtLock());
    // Block by block rather than through the library's whole-image call: Debian builds that one
    // with OpenMP, whose worker threads spin for longer than a decode takes on a busy machine.
    // Partial blocks at the right and bottom edges are cut to the picture.
    uint8_t pixels[64];
    const uint8_t* block = blocks;
    // A 6 x 5 picture takes four blocks, at columns 0 and 4 of rows 0 and 4; from the last one
    // only 2 pixels of 1 row are copied. The block pointer advances by whole blocks regardless of
    // the cut.
    for (int by = 0; by < height; by += 4) {
        const int rows = std::min(4, height - by);
        for (int bx = 0; bx < width; bx += 4, block += blockBytes) {
            squish::Decompress(pixels, block, flags);
            const size_t rowBytes = size_t(std::min(4, width - bx)) * 4;
            for (int y = 0; y < rows; ++y)
                std::memcpy(out + (size_t(by + y) * size_t(width) + size_t(bx)) * 4, pixels + y * 16, rowBytes);
        }
    }
    return true;
}

// Works on local copies of the record's fields and writes them back only at the end, so every
// failing exit leaves the record unchanged.
bool dxtDecompress(TexData* data) {
    if (!data || !data->data || data->size < 0) return false;
    const uint8_t* bytes = data->data;
    int64_t size = data->size;
    uint32_t format = data->format;
    int width = data->width, height = data->height;
    // Already RGBA: nothing is converted, and the result only says whether the bytes cover the
    // stated size.
    if (format == kGlRgba) return width > 0 && height > 0 && int64_t(width) * height * 4 <= size;
    if (format == kTexFmtDdsWhole) {
        // The length is checked first, so that the tag and the header are read only when they are
        // fully present.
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
    // Computed in 64 bits and compared with the bytes left after any header, so the decoders below
    // cannot run past the source.
    if ((isDxt(format) ? texLevelBytes(format, width, height) : int64_t(width) * height * texel) > size) return false;

    auto* out = static_cast<uint8_t*>(std::malloc(size_t(width) * size_t(height) * 4));
    if (!out) return false;
    if (isDxt(format)) {
        dxtDecodeImage(format, bytes, width, height, out);
    } else {
        for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
            unpackTexel(format, bytes + i * size_t(texel), out + 4 * i);
    }
    // The old image can go only now, since bytes pointed into it until the decode ended. It must
    // be malloc memory, as its replacement is.
    std::free(data->data);
    data->data = out;
    data->format = kGlRgba;
    // Only the top level was decoded, so the smaller ones no longer exist.
    data->mip_count = 0;
    data->width = width;
    data->height = height;
    data->size = int32_t(int64_t(width) * height * 4);
    return true;
}
