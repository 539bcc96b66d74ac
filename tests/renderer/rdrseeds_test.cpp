// The seed corpora of the rotated-drawing and DXT-decoding fuzz programs. With VTR_RDR_SEED_DIR
// set they are written to its "roto_zoom" and "dxt_decode" folders.
#include "renderer/rdrdxt.h"
#include "renderer/rdrsprite.h"
#include "renderer/texfile.h"
#include "renderer/texture.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Without the environment variable this returns at once, so an ordinary test run leaves the disk
// untouched.
void writeSeed(const char* target, const std::string& name, const Bytes& bytes) {
    const char* dir = std::getenv("VTR_RDR_SEED_DIR");
    if (!dir) return;
    const std::filesystem::path folder = std::filesystem::path(dir) / target;
    // Creates missing parents too and accepts a folder that exists, so it can run for each seed.
    std::filesystem::create_directories(folder);
    std::ofstream((folder / name).string(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The fuzz program's layout: picture sizes, clip, source, angle, scales and centre, then pixels.
Bytes rotoSeed(uint8_t sw, uint8_t sh, uint8_t dw, uint8_t dh, const int8_t clip[4], const int8_t source[4], float angle,
               int8_t scale16, int8_t cx, int8_t cy) {
    // Sizes are stored less one, so a byte covers 1 to 256 and can't express an empty picture; 12
    // is stored as 11.
    Bytes b = {uint8_t(sw - 1), uint8_t(sh - 1), uint8_t(dw - 1), uint8_t(dh - 1)};
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(clip[i]));
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(source[i]));
    uint8_t a[4];
    // The float's bytes go in as they lie in memory, so the seed has the byte order of the machine
    // that wrote it.
    std::memcpy(a, &angle, 4);
    b.insert(b.end(), a, a + 4);
    // Scales are in sixteenths: 16 is full size, 32 double, 8 half and -24 is -1.5. Both axes get
    // the same one.
    b.insert(b.end(), {uint8_t(scale16), uint8_t(scale16), uint8_t(cx), uint8_t(cy)});
    // A repeating pattern whose bytes wrap at 256; entry 7 is 259 and is stored as 3.
    for (int i = 0; i < 64; ++i) b.push_back(uint8_t(i * 37));
    return b;
}

TEST(RdrSeeds, RotatedDrawingSeedsAreWritten) {
    // The outside rectangle starts at 100, well past the 8 by 8 picture it is used with.
    const int8_t full[4] = {0, 0, 40, 40}, inner[4] = {2, 2, 10, 9}, outside[4] = {100, 100, 120, 120};
    const std::pair<const char*, Bytes> seeds[] = {
        {"angle0_copy", rotoSeed(12, 12, 40, 40, full, inner, 0.0f, 16, 20, 20)},
        {"quarter_turn_double", rotoSeed(12, 12, 40, 40, full, inner, 1.5707964f, 32, 20, 20)},
        {"clipped_tilt_half", rotoSeed(20, 9, 16, 16, inner, full, 0.4f, 8, 3, 3)},
        {"source_outside", rotoSeed(8, 8, 8, 8, full, outside, 0.0f, 16, 4, 4)},
        {"negative_scale", rotoSeed(8, 8, 24, 24, full, full, 2.5f, -24, 12, 12)},
    };
    for (const auto& [name, bytes] : seeds) writeSeed("roto_zoom", name, bytes);
    // Nothing is compared here; the test exists to write the files.
    SUCCEED();
}

TEST(RdrSeeds, OddSizedDxtSeedsDecodeLikeTheReferenceCoder) {
    struct Seed {
        const char* name;
        uint8_t format;  // the fuzz program's index: DXT1, DXT3, DXT5
        int w, h;
    };
    // The sizes are not multiples of 4, so the edge blocks are only partly used: 5 by 3 takes two
    // blocks, 7 by 9 takes 2 * 3 = 6, and 66 by 2 takes 17.
    const Seed seeds[] = {{"dxt1_5x3", 0, 5, 3}, {"dxt3_1x1", 1, 1, 1}, {"dxt5_7x9", 2, 7, 9}, {"dxt1_66x2", 0, 66, 2}};
    const uint32_t formats[] = {kGlDxt1, kGlDxt3, kGlDxt5};
    const int flags[] = {squish::kDxt1, squish::kDxt3, squish::kDxt5};
    for (const Seed& s : seeds) {
        Bytes pixels(std::size_t(s.w * s.h * 4));
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 13 + 7);
        Bytes blocks(std::size_t(squish::GetStorageRequirements(s.w, s.h, flags[s.format])));
        squish::CompressImage(pixels.data(), s.w, s.h, blocks.data(), flags[s.format]);
        // Both sides must agree on the block size before decoding, since the decoder is given no
        // length for its input.
        ASSERT_EQ(int64_t(blocks.size()), texLevelBytes(formats[s.format], s.w, s.h)) << s.name;
        Bytes ours(pixels.size()), theirs(pixels.size());
        ASSERT_TRUE(dxtDecodeImage(formats[s.format], blocks.data(), s.w, s.h, ours.data()));
        squish::DecompressImage(theirs.data(), s.w, s.h, blocks.data(), flags[s.format]);
        // The match is exact to the byte, with no tolerance for rounding in the interpolated
        // colours.
        EXPECT_EQ(ours, theirs) << s.name;
        // Three header bytes come before the blocks: format index, then width and height less one,
        // so 66 by 2 is stored as 65 and 1.
        Bytes seed = {s.format, uint8_t(s.w - 1), uint8_t(s.h - 1)};
        seed.insert(seed.end(), blocks.begin(), blocks.end());
        writeSeed("dxt_decode", s.name, seed);
    }
    // An uncompressed format is refused with false, even with no buffers given.
    EXPECT_FALSE(dxtDecodeImage(kGlRgba, nullptr, 4, 4, nullptr));
}

}  // namespace
