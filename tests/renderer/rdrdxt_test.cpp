// Raw texture images to RGBA: DXT blocks against an independent coder, the uncompressed stored
// formats, whole DDS images and damaged ones.
#include "renderer/rdrdxt.h"
#include "renderer/texfile.h"
#include "renderer/texture.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Fills w by h RGBA pixels from a linear congruential generator with a fixed seed, so a failing
// block comes out the same in each run. Bits 16 to 23 are used because the low bits of such a
// generator repeat after very short periods.
std::vector<uint8_t> pattern(int w, int h) {
    std::vector<uint8_t> p(size_t(w * h * 4));
    uint32_t x = 12345;
    for (uint8_t& b : p) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    return p;
}

// The copy comes from malloc and belongs to the returned TexData, so a test ends by handing it to
// texDataFree. The caller's vector stays untouched and can be used for a second image.
TexData owned(const std::vector<uint8_t>& bytes, uint32_t format, int w, int h) {
    TexData d{};
    d.data = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(d.data, bytes.data(), bytes.size());
    d.size = int32_t(bytes.size());
    d.format = format;
    d.width = w;
    d.height = h;
    return d;
}

std::vector<uint8_t> wholeDds(uint32_t fourCC, int w, int h, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b(kDdsPayloadHead, 0);
    std::memcpy(b.data(), "DDS ", 4);
    // Offsets count from behind the four-byte tag: put(12, w) writes bytes 16 to 19. Fields that
    // are not put stay zero.
    auto put = [&](int at, uint32_t v) { std::memcpy(&b[size_t(4 + at)], &v, 4); };
    put(0, 124);
    put(8, uint32_t(h));
    put(12, uint32_t(w));
    put(24, 1);
    put(72, 32);
    put(76, 0x4);
    put(80, fourCC);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(DxtDecode, BlocksMatchAnIndependentCoder) {
    // The 6x10 and 1x1 rows have sides that are no multiple of four. Partial blocks are stored
    // whole, so 6x10 takes 2 by 3 DXT1 blocks, 48 bytes, and the decoder has to drop the pixels
    // outside the image.
    struct Case {
        int squishFlag;
        uint32_t gl, fourCC;
        int w, h;
    } cases[] = {
        {squish::kDxt1, kGlDxt1, 0x31545844, 8, 8}, {squish::kDxt3, kGlDxt3, 0x33545844, 8, 4},
        {squish::kDxt5, kGlDxt5, 0x35545844, 4, 8}, {squish::kDxt1, kGlDxt1, 0x31545844, 6, 10},
        {squish::kDxt5, kGlDxt5, 0x35545844, 1, 1},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> source = pattern(c.w, c.h);
        std::vector<uint8_t> blocks(size_t(squish::GetStorageRequirements(c.w, c.h, c.squishFlag)));
        squish::CompressImage(source.data(), c.w, c.h, blocks.data(), c.squishFlag);
        // DXT loses detail, so the reference is squish's own decoding of the blocks and not the
        // source pattern.
        std::vector<uint8_t> expect(size_t(c.w * c.h * 4));
        squish::DecompressImage(expect.data(), c.w, c.h, blocks.data(), c.squishFlag);

        // The bare blocks carry their size and format in the TexData. The whole DDS is passed as 0
        // by 0, so the size checked below can only come from its header.
        for (bool whole : {false, true}) {
            TexData d = whole ? owned(wholeDds(c.fourCC, c.w, c.h, blocks), kTexFmtDdsWhole, 0, 0)
                              : owned(blocks, c.gl, c.w, c.h);
            ASSERT_TRUE(dxtDecompress(&d)) << c.gl << " " << c.w << "x" << c.h;
            EXPECT_EQ(d.format, kGlRgba);
            EXPECT_EQ(d.width, c.w);
            EXPECT_EQ(d.height, c.h);
            EXPECT_EQ(std::vector<uint8_t>(d.data, d.data + d.size), expect) << c.gl << " " << c.w << "x" << c.h;
            texDataFree(&d);
        }
    }
}

TEST(DxtDecode, StoredFormatsUnpackToRgba) {
    // Packed texels are little-endian: {0x1F, 0xF8} is 0xF81F, red 31, green 0, blue 31, giving FF
    // 00 FF. In 4444, 0xF321 widens each nibble by repeating it, so 3 becomes 0x33. Formats
    // without alpha read as opaque.
    struct Case {
        uint32_t format;
        std::vector<uint8_t> texel;
        uint8_t rgba[4];
    } cases[] = {
        {kTexFmt8888, {0x10, 0x20, 0x30, 0x40}, {0x30, 0x20, 0x10, 0x40}},
        {kTexFmt888, {0x10, 0x20, 0x30}, {0x30, 0x20, 0x10, 0xFF}},
        {kGlRgb, {0x10, 0x20, 0x30}, {0x10, 0x20, 0x30, 0xFF}},
        {kTexFmt565, {0x1F, 0xF8}, {0xFF, 0x00, 0xFF, 0xFF}},
        {kTexFmt1555, {0x00, 0xFC}, {0xFF, 0x00, 0x00, 0xFF}},
        {kTexFmt1555, {0x1F, 0x00}, {0x00, 0x00, 0xFF, 0x00}},
        {kTexFmt4444, {0x21, 0xF3}, {0x33, 0x22, 0x11, 0xFF}},
    };
    for (const Case& c : cases) {
        TexData d = owned(c.texel, c.format, 1, 1);
        ASSERT_TRUE(dxtDecompress(&d)) << c.format;
        EXPECT_EQ(std::vector<uint8_t>(d.data, d.data + 4), std::vector<uint8_t>(c.rgba, c.rgba + 4)) << c.format;
        texDataFree(&d);
    }
}

TEST(DxtDecode, DamagedImagesAreRefusedAndKept) {
    // 32 zero bytes are four DXT1 blocks, enough for 8x8, while 16x16 needs 128. In the "huge" row
    // the block bytes come to 2 to the 39th, which is 0 in 32 bits, so a narrow product would let
    // these 32 bytes pass.
    const std::vector<uint8_t> blocks(8 * 4, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t format;
        int w, h;
    } cases[] = {
        {"short DXT1", blocks, kGlDxt1, 16, 16},
        {"no size", blocks, kGlDxt1, 0, 4},
        {"unknown format", blocks, 0x1234, 4, 4},
        {"short DDS", std::vector<uint8_t>(40, 0), kTexFmtDdsWhole, 0, 0},
        {"no DDS tag", std::vector<uint8_t>(200, 0), kTexFmtDdsWhole, 0, 0},
        {"DDS data short", wholeDds(0x31545844, 64, 64, blocks), kTexFmtDdsWhole, 0, 0},
        {"huge", blocks, kGlDxt1, 1 << 20, 1 << 20},
    };
    for (const Case& c : cases) {
        TexData d = owned(c.bytes, c.format, c.w, c.h);
        // A refusal must leave the buffer and its format as they were, since the caller still owns
        // and frees them.
        const uint8_t* before = d.data;
        EXPECT_FALSE(dxtDecompress(&d)) << c.what;
        EXPECT_EQ(d.data, before) << c.what;
        EXPECT_EQ(d.format, c.format) << c.what;
        texDataFree(&d);
    }
    EXPECT_FALSE(dxtDecompress(nullptr));
}

}  // namespace
