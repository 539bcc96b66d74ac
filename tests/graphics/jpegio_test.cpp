// The frame's JPEG files: colour-only decoding, truncated and damaged streams, the tag block's
// place and length, quality within a bound, and writes that fail without ending the program.
#include "graphics/jpegio.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "consolelines.h"
#include "support/testutil.h"

#include <unistd.h>

namespace {

// Red rises across, green down and blue along the diagonal, a smooth picture that JPEG keeps well.
// std::max stops a division by zero when a side is one pixel. The constant alpha has no place in
// the decoded RGB.
std::vector<uint8_t> gradient(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 255 / std::max(1, w - 1));
            p[1] = uint8_t(y * 255 / std::max(1, h - 1));
            p[2] = uint8_t((x + y) * 127 / std::max(1, w + h - 2));
            p[3] = 0x5A;
        }
    return rgba;
}

// A grey JPEG made by libjpeg itself.
std::vector<uint8_t> greyJpeg(int w, int h) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error manager has to be in place before jpeg_create_compress, which already reports its
    // errors through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // A null buffer and a size of 0 make jpeg_mem_dest allocate the memory itself; the caller must
    // free it.
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    // Picks its defaults from in_color_space, so the colour space has to be set before this call.
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(w), 128);
    // libjpeg advances next_scanline with each row written, which ends the loop. The same grey row
    // serves for the whole picture.
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    // Writes out the remaining data and brings mem and size up to date, so the copy into out must
    // come after it.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> out(mem, mem + size);
    // jpeg_destroy_compress does not release the output buffer.
    free(mem);
    return out;
}

TEST(JpegIo, OwnPicturesDecodeWithinTheQualityBound) {
    const int w = 64, h = 48;
    const std::vector<uint8_t> rgba = gradient(w, h);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(jpegEncodeRgba(rgba.data(), w, h, nullptr, 0, &bytes));
    JpegImage image{};
    ASSERT_EQ(jpegDecodeToRgb(bytes.data(), int(bytes.size()), &image), 1);
    EXPECT_EQ(image.format, kJpegFormatRgb8);
    EXPECT_EQ(image.width, w);
    EXPECT_EQ(image.height, h);
    EXPECT_EQ(image.size, w * h * 3);
    double error = 0;
    // The source has four bytes a pixel and the decoded image three, so the two are indexed with
    // different strides.
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 3; ++c) {
            const double d = double(image.pixels[i * 3 + c]) - double(rgba[size_t(i) * 4 + c]);
            error += d * d;
        }
    const double mse = error / (w * h * 3);
    // The bound of 38 allows a mean squared error of about 10.3, or some 3 levels per channel. The
    // floor of 1e-9 avoids dividing by zero when the pictures are equal.
    const double psnr = 10 * std::log10(255.0 * 255.0 / std::max(mse, 1e-9));
    EXPECT_GT(psnr, 38.0);
    jpegImageFree(&image);
}

// Noise compresses badly, so the output outgrows the writer's first block twice over.
TEST(JpegIo, PicturesLargerThanOneOutputBlockAreWhole) {
    const int w = 400, h = 300;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    // A fixed seed gives the same noise on every run. The top byte is used because the low bits of
    // such a generator repeat after short periods.
    uint32_t seed = 12345;
    for (uint8_t& b : rgba) {
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 24);
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(jpegEncodeRgba(rgba.data(), w, h, nullptr, 0, &bytes));
    ASSERT_GT(bytes.size(), size_t(2 * 64 * 1024));
    // FF D9 is the end-of-image marker, so the tail of the stream was written too.
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
    EXPECT_EQ(bytes[bytes.size() - 1], 0xD9);
    JpegImage image{};
    ASSERT_EQ(jpegDecodeToRgb(bytes.data(), int(bytes.size()), &image), 1);
    EXPECT_EQ(image.width, w);
    EXPECT_EQ(image.height, h);
    jpegImageFree(&image);
}

TEST(JpegIo, StreamsThatGiveNoImage) {
    const std::vector<uint8_t> grey = greyJpeg(8, 8);
    std::vector<uint8_t> colour;
    const std::vector<uint8_t> rgba = gradient(32, 32);
    ASSERT_TRUE(jpegEncodeRgba(rgba.data(), 32, 32, nullptr, 0, &colour));
    // Cuts off the end-of-image marker and the last of the picture data, so decoding can fail only
    // after the header has been read.
    std::vector<uint8_t> truncated(colour.begin(), colour.end() - 40);  // the header intact
    // Starts with a proper start-of-image marker, but no other marker follows it.
    const std::vector<uint8_t> garbage = {0xFF, 0xD8, 0x00, 0x11, 0x22};
    const struct {
        const char* what;
        const std::vector<uint8_t>* bytes;
        bool message;
    } cases[] = {{"grey", &grey, false}, {"truncated", &truncated, false}, {"not a header", &garbage, true}};
    for (const auto& c : cases) {
        // The -1 values would be overwritten by a decoder that filled in the record before it
        // failed.
        JpegImage image{nullptr, 0, -1, -1, -1};
        gfxtest::ConsoleLines console;
        EXPECT_EQ(jpegDecodeToRgb(c.bytes->data(), int(c.bytes->size()), &image), 0) << c.what;
        EXPECT_EQ(image.pixels, nullptr) << c.what;
        EXPECT_EQ(image.width, -1) << c.what;  // the record is left alone
        // The error line is expected just for the broken header; the grey and truncated streams
        // return 0 without it.
        EXPECT_EQ(console.text().find("Error: Decoder failed! Error status:") != std::string::npos, c.message) << c.what;
    }
}

TEST(JpegIo, TheTagBlockFollowsTheJfifHeaderBeforeTheTables) {
    const std::vector<uint8_t> rgba = gradient(16, 16);
    // At 1000 the length field holds 1002, or 03 EA, so both of its bytes are tested.
    for (int n : {1, 20, 1000}) {
        std::vector<uint8_t> tag(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i) tag[size_t(i)] = uint8_t(i * 7);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(jpegEncodeRgba(rgba.data(), 16, 16, tag.data(), n, &bytes));
        ASSERT_GT(bytes.size(), 30u);
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xD8);
        EXPECT_EQ(bytes[3], 0xE0);  // JFIF APP0
        // A segment's length counts its own two bytes but not the marker. The APP0 length sits at
        // byte 4, so adding it to 4 gives the next marker: a length of 16 gives 20.
        const size_t app13 = 4 + ((size_t(bytes[4]) << 8) | bytes[5]);
        ASSERT_EQ(bytes[app13], 0xFF);
        ASSERT_EQ(bytes[app13 + 1], 0xED);
        EXPECT_EQ(((bytes[app13 + 2] << 8) | bytes[app13 + 3]), n + 2);
        EXPECT_EQ(std::memcmp(&bytes[app13 + 4], tag.data(), size_t(n)), 0);
        // Skips the marker, the two length bytes and the n bytes of the tag.
        const size_t next = app13 + 2 + size_t(n) + 2;
        EXPECT_EQ(bytes[next], 0xFF);
        EXPECT_EQ(bytes[next + 1], 0xDB) << "the first quantisation table follows";
    }
    std::vector<uint8_t> bytes;
    // One byte over the limit must be refused before anything reaches the output vector.
    std::vector<uint8_t> big(size_t(kJpegTagMax) + 1);
    EXPECT_FALSE(jpegEncodeRgba(rgba.data(), 16, 16, big.data(), int(big.size()), &bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(JpegIo, OnePixelKeepsItsFirstThreeBytes) {
    const uint8_t pixel[4] = {200, 40, 90, 7};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(jpegEncodeRgba(pixel, 1, 1, nullptr, 0, &bytes));
    JpegImage image{};
    ASSERT_EQ(jpegDecodeToRgb(bytes.data(), int(bytes.size()), &image), 1);
    // The tolerance of 4 leaves room for rounding in the colour conversion and quantisation. The
    // fourth byte, 7, is not compared, as the decoded pixel has three.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(image.pixels[c], pixel[c], 4) << c;
    jpegImageFree(&image);
}

TEST(JpegIo, AWriteThatFailsIsReportedAndKeepsTheOldFile) {
    vtrtest::TempDir dir;
    const std::vector<uint8_t> rgba = gradient(8, 8);
    const std::string path = dir.file("out/pic.jpg");
    ASSERT_TRUE(jpegWriteRgba(path.c_str(), rgba.data(), 8, 8, nullptr, 0));
    const auto size = std::filesystem::file_size(path);
    // Without write permission on the directory no entry can be created, renamed or removed in it.
    // Overwriting pic.jpg in place would still be allowed, so the failure expected below depends
    // on the writer needing a new entry there.
    std::filesystem::permissions(dir.file("out"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    gfxtest::ConsoleLines console;
    // A 4 x 4 picture instead of 8 x 8, so that a replaced file would be likely to show in its
    // size.
    const bool wrote = jpegWriteRgba(path.c_str(), rgba.data(), 4, 4, nullptr, 0);
    // Restored before the checks, so that the directory can be cleaned up whatever they find.
    std::filesystem::permissions(dir.file("out"), std::filesystem::perms::owner_all);
    // Root is not held back by the permission bits, so the write may succeed and the checks are
    // skipped.
    if (geteuid() != 0) {
        EXPECT_FALSE(wrote);
        EXPECT_NE(console.text().find("Could not write the JPEG file"), std::string::npos);
        EXPECT_EQ(std::filesystem::file_size(path), size);
    }
    // The directory is writable again here, so it is the width of 0 that makes this write fail.
    EXPECT_FALSE(jpegWriteRgba(path.c_str(), rgba.data(), 0, 8, nullptr, 0));
}

}  // namespace
