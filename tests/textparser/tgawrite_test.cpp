// The TGA writer: the bytes of the header, pixels, extension area and footer, read back by our
// reader and by a standard one, and the targets it cannot write.
#include "textparser/tgawrite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/testutil.h"
#include "support/xdisplay.h"
#include "system/image.h"

namespace {

unsigned u16(const std::string& f, size_t at) {
    return unsigned(uint8_t(f[at])) | unsigned(uint8_t(f[at + 1])) << 8;
}
uint32_t u32(const std::string& f, size_t at) { return u16(f, at) | uint32_t(u16(f, at + 2)) << 16; }

// Checks the parts a reader of the format finds from the end of the file.
void expectExtensionAndFooter(const std::string& f) {
    ASSERT_GE(f.size(), size_t(kTgaHeaderSize + kTgaExtensionSize + kTgaFooterSize));
    EXPECT_EQ(f.substr(f.size() - 18), std::string("TRUEVISION-XFILE.\0", 18));
    EXPECT_EQ(u32(f, f.size() - 22), 0u);  // no developer directory
    size_t ext = u32(f, f.size() - 26);
    ASSERT_EQ(ext + kTgaExtensionSize + kTgaFooterSize, f.size());
    std::string area = f.substr(ext, kTgaExtensionSize);
    EXPECT_EQ(u16(area, 0), 495u);
    EXPECT_EQ(area.substr(2, 41), std::string("Quillan") + std::string(34, '\0'));
    EXPECT_EQ(area.substr(426, 41), std::string("Quillan") + std::string(34, '\0'));
    // Comments, stamps, job, version, key colour, aspect ratio 0 / 0, gamma, offsets, attributes.
    EXPECT_EQ(area.substr(43, 383), std::string(383, '\0'));
    EXPECT_EQ(area.substr(467), std::string(28, '\0'));
}

TEST(TgaWrite, TwentyFourBitFileLayout) {
    vtrtest::TempDir dir;
    const unsigned char pixels[] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::string path = dir.file("shot.tga");
    ASSERT_EQ(tgaWrite(3, 2, pixels, path.c_str(), 1), TGA_WRITE_OK);
    std::string f = vtrtest::readFile(path);
    ASSERT_EQ(f.size(), size_t(18 + 3 + 3 * 2 * 1 + 495 + 26));
    const unsigned char header[] = {3, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0x20};
    EXPECT_EQ(f.substr(0, 18), std::string(reinterpret_cast<const char*>(header), 18));
    EXPECT_EQ(f.substr(18, 3), "TGA");
    EXPECT_EQ(f.substr(21, 6), std::string("\3\2\1\7\6\5", 6));
    expectExtensionAndFooter(f);

    int w = 0, h = 0;
    unsigned char* back = tgaLoadFromMemory(int(f.size()), f.data(), &w, &h);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(std::memcmp(back, "\1\2\3", 3), 0);
    EXPECT_EQ(std::memcmp(back + 4, "\5\6\7", 3), 0);
    std::free(back);
}

// A 3 x 2 image with every pixel different, alpha included; the top row first.
std::vector<unsigned char> sample() {
    std::vector<unsigned char> px;
    for (int i = 0; i < 6; ++i)
        px.insert(px.end(), {uint8_t(10 * i), uint8_t(10 * i + 1), uint8_t(10 * i + 2),
                             uint8_t(255 - i)});
    return px;
}

TEST(TgaWrite, ThirtyTwoBitImagesInMemoryAndOnDisk) {
    vtrtest::TempDir dir;
    std::vector<unsigned char> px = sample();
    std::string path = dir.file("head.tga");
    tgaSave(4, 3, px.data(), path.c_str(), 2);
    std::string f = vtrtest::readFile(path);
    ASSERT_EQ(f.size(), size_t(18 + 3 + 4 * 6 + 495 + 26));
    EXPECT_EQ(uint8_t(f[16]), 32);
    EXPECT_EQ(uint8_t(f[17]), 0x20);
    EXPECT_EQ(f.substr(21, 4), std::string("\2\1\0\377", 4));
    expectExtensionAndFooter(f);

    // The memory target holds the same bytes, and is emptied for each image.
    const unsigned char tiny[] = {9, 9, 9, 9};
    ASSERT_EQ(tgaWrite(3, 1, tiny, "MEMORY", 1), TGA_WRITE_OK);
    ASSERT_EQ(tgaWrite(4, 3, px.data(), "memory", 2), TGA_WRITE_OK);
    size_t size = 0;
    const unsigned char* image = tgaMemoryImage(&size);
    ASSERT_EQ(size, f.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image), size), f);

    int w = 0, h = 0;
    unsigned char* back = tgaLoadFromMemory(int(size), image, &w, &h);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(w * h, 6);
    EXPECT_EQ(std::memcmp(back, px.data(), px.size()), 0);
    std::free(back);
    EXPECT_FALSE(std::filesystem::exists("memory"));
    EXPECT_FALSE(std::filesystem::exists("MEMORY"));
}

TEST(TgaWrite, AStandardReaderSeesTheSameImage) {
    std::string identify = vtrtest::findProgram("identify");
    if (identify.empty()) GTEST_SKIP() << "ImageMagick's identify is not installed";
    vtrtest::TempDir dir;
    std::vector<unsigned char> px = sample();
    for (int bytes : {3, 4}) {
        SCOPED_TRACE(bytes);
        std::string path = dir.file("frame" + std::to_string(bytes) + ".tga");
        ASSERT_EQ(tgaWrite(bytes, 3, px.data(), path.c_str(), 2), TGA_WRITE_OK);
        vtrtest::ProcessResult r = vtrtest::runProcess(
            {identify, "-format", "%m %w %h %[pixel:p{0,0}] %[pixel:p{2,1}]", path});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Top left is the first pixel given, bottom right the last.
        EXPECT_EQ(r.out.substr(0, 8), "TGA 3 2 ");
        EXPECT_NE(r.out.find("(0,1,2"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("(50,51,52"), std::string::npos) << r.out;
    }
}

TEST(TgaWrite, TargetsAndSizesItCannotWrite) {
    vtrtest::TempDir dir;
    const unsigned char px[4] = {};
    std::string missing = dir.file("no/such/folder/x.tga");
    EXPECT_EQ(tgaWrite(3, 1, px, missing.c_str(), 1), TGA_WRITE_CANNOT_OPEN);
    std::string refused = dir.file("refused.tga");
    EXPECT_EQ(tgaWrite(3, 65536, px, refused.c_str(), 1), TGA_WRITE_CANNOT_OPEN);
    EXPECT_EQ(tgaWrite(3, -1, px, refused.c_str(), 1), TGA_WRITE_CANNOT_OPEN);
    EXPECT_EQ(tgaWrite(3, 1, nullptr, refused.c_str(), 1), TGA_WRITE_CANNOT_OPEN);
    EXPECT_EQ(tgaWrite(3, 1, px, nullptr, 1), TGA_WRITE_CANNOT_OPEN);
    EXPECT_FALSE(std::filesystem::exists(refused));
    // A device that takes no bytes: opened, and the first write fails.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(tgaWrite(3, 1, px, "//dev/full", 1), TGA_WRITE_FAILED);
    }
    // An empty image is a valid one: header, extension area and footer.
    std::string empty = dir.file("empty.tga");
    ASSERT_EQ(tgaWrite(4, 0, nullptr, empty.c_str(), 0), TGA_WRITE_OK);
    std::string f = vtrtest::readFile(empty);
    EXPECT_EQ(f.size(), size_t(18 + 3 + 495 + 26));
    expectExtensionAndFooter(f);
}

}  // namespace
