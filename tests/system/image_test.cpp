// TGA reading (every image type, run-length packets across rows, the alpha rules, damaged
// files) and TIFF writing, read back with libtiff.
#include "system/image.h"

#include "file/file.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// ---- TGA fixtures

struct Tga {
    // The defaults describe a 1 x 1 uncompressed 24-bit image, so a test sets just the fields it
    // is about.
    int type = 2;
    int width = 1;
    int height = 1;
    int depth = 24;
    int descriptor = 0x20;   // top row first
    std::string id;
    int mapType = 0;
    int mapFirst = 0;
    int mapLength = 0;
    int mapBits = 0;
    Bytes map;
    Bytes pixels;

    // Writes the 18-byte header, then id, palette and pixels. Nothing checks that the fields agree
    // with the data, which lets the tests build damaged files from the same struct.
    std::string bytes() const {
        std::string out;
        auto b = [&](int v) { out.push_back(char(v & 0xFF)); };
        // TGA words are stored low byte first: 640 (0x0280) becomes 0x80, 0x02.
        auto w = [&](int v) { b(v); b(v >> 8); };
        b(int(id.size()));
        b(mapType);
        b(type);
        w(mapFirst);
        w(mapLength);
        b(mapBits);
        // These two zero words are the image's X and Y origin.
        w(0);
        w(0);
        w(width);
        w(height);
        b(depth);
        b(descriptor);
        out += id;
        out.append(map.begin(), map.end());
        out.append(pixels.begin(), pixels.end());
        return out;
    }
};

struct Loaded {
    Bytes pixels;
    // -1 shows that a loader has not written the size.
    int width = -1, height = -1;
    bool ok = false;
};

// Takes over a buffer that a loader answered.
void keep(Loaded& r, unsigned char* p) {
    // A null answer leaves ok false and pixels empty, which is how the tests see a refusal.
    if (!p) return;
    r.ok = true;
    // The loader must have set width and height by now, since they give the buffer's length at
    // four bytes a pixel. The first cast makes the whole product size_t.
    r.pixels.assign(p, p + size_t(r.width) * size_t(r.height) * 4);
    // The loaders hand over ownership of a buffer that is released with free, not delete.
    std::free(p);
}

Loaded loadMemory(const std::string& file) {
    Loaded r;
    // The loader runs before the body of keep, and keep holds r by reference, so it sees the size
    // just written.
    keep(r, tgaLoadFromMemory(int(file.size()), file.data(), &r.width, &r.height));
    return r;
}

// The path is relative, so the image is written to a fresh folder that is made the working
// directory first. cwd is declared after dir and is therefore destroyed before it.
Loaded loadFile(const std::string& file, int flags) {
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    dir.write("image.tga", file);
    Loaded r;
    keep(r, tgaLoadFile("./image.tga", &r.width, &r.height, flags));   // a path of the game folder
    return r;
}

TEST(TgaLoad, GreyRowsBottomFirst) {
    Tga t;
    t.type = 3;
    t.depth = 8;
    t.width = 2;
    t.height = 2;
    t.descriptor = 0;   // the first row in the file is the bottom one
    t.pixels = {1, 2, 3, 4};
    Loaded r = loadFile(t.bytes(), 0);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.width, 2);
    EXPECT_EQ(r.height, 2);
    // The file rows are {1, 2} and {3, 4}; the answer starts with the top row, so 3 and 4 come
    // first. A grey value fills R, G and B, and alpha becomes 255.
    EXPECT_EQ(r.pixels, (Bytes{3, 3, 3, 255, 4, 4, 4, 255, 1, 1, 1, 255, 2, 2, 2, 255}));
}

TEST(TgaLoad, EveryTypeAndDepth) {
    struct Case {
        const char* name;
        int type;
        int depth;
        int descriptor;
        Bytes file;       // the pixel bytes of a 2 x 1 image
        Bytes expected;   // R, G, B, A
    };
    // In the 16-bit rows, bytes E0 83 form 0x83E0: green is at its full 31 and widens to 255, and
    // the set top bit does not change alpha. Bytes 10 42 form 0x4210, where each colour is 16 and
    // widens to 132. In the run-length rows, 0x81 repeats one value for two pixels and 0x01
    // announces two separate pixels.
    const Case cases[] = {
        {"grey", 3, 8, 0x20, {10, 20}, {10, 10, 10, 255, 20, 20, 20, 255}},
        {"bgr", 2, 24, 0x20, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 255, 6, 5, 4, 255}},
        {"bgra", 2, 32, 0x20, {1, 2, 3, 9, 4, 5, 6, 0}, {3, 2, 1, 9, 6, 5, 4, 0}},
        // 16 bits, low byte first: 0x7C00 is full red, 0x03E0 full green; 0x001F full blue.
        {"16 bit", 2, 16, 0x20, {0x00, 0x7C, 0xE0, 0x83}, {255, 0, 0, 255, 0, 255, 0, 255}},
        {"15 bit", 2, 15, 0x20, {0x1F, 0x00, 0x10, 0x42}, {0, 0, 255, 255, 132, 132, 132, 255}},
        {"grey rle", 11, 8, 0x20, {0x81, 7}, {7, 7, 7, 255, 7, 7, 7, 255}},
        {"bgr rle", 10, 24, 0x20, {0x01, 1, 2, 3, 4, 5, 6}, {3, 2, 1, 255, 6, 5, 4, 255}},
        {"bgra rle", 10, 32, 0x20, {0x81, 1, 2, 3, 4}, {3, 2, 1, 4, 3, 2, 1, 4}},
        {"16 bit rle", 10, 16, 0x20, {0x81, 0xFF, 0x7F}, {255, 255, 255, 255, 255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        Tga t;
        t.type = c.type;
        t.depth = c.depth;
        t.descriptor = c.descriptor;
        t.width = 2;
        t.pixels = c.file;
        Loaded r = loadFile(t.bytes(), 0);
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.pixels, c.expected) << c.name;
    }
}

TEST(TgaLoad, RunLengthPacketsAndRows) {
    // 3 x 2, top row first: a raw packet of two, then a run of three that ends one pixel into
    // the second row, then a raw packet of two.
    Tga t;
    t.type = 11;
    t.depth = 8;
    t.width = 3;
    t.height = 2;
    // The packets hold seven pixels but the image needs six. The last one gives 60 to the final
    // pixel, and its spare 61 must not make the load fail.
    t.pixels = {0x01, 10, 11, 0x82, 50, 0x01, 60, 61};
    Loaded r = loadFile(t.bytes(), 0);
    ASSERT_TRUE(r.ok);
    Bytes grey;
    // All three colours of a grey pixel are equal, so the first byte of each four is enough to
    // compare.
    for (size_t i = 0; i < r.pixels.size(); i += 4) grey.push_back(r.pixels[i]);
    EXPECT_EQ(grey, (Bytes{10, 11, 50, 50, 50, 60}));
    // Byte 23 is the alpha of the sixth and last pixel: 5 * 4 + 3.
    EXPECT_EQ(r.pixels[23], 255);

    // 0x82 with one value is three equal pixels; 0x02 is followed by three values.
    t.width = 3;
    t.height = 1;
    t.pixels = {0x82, 9};
    r = loadFile(t.bytes(), 0);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.pixels, (Bytes{9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 255}));
    t.pixels = {0x02, 1, 2, 3};
    r = loadFile(t.bytes(), 0);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.pixels, (Bytes{1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255}));
}

TEST(TgaLoad, ChannelOrderAndTheBlackImageAlpha) {
    Tga t;
    t.width = 2;
    t.pixels = {1, 2, 3, 4, 5, 6};
    // With this flag the colour bytes stay in file order, and the missing alpha is still filled
    // with 255.
    EXPECT_EQ(loadFile(t.bytes(), kTgaKeepBgra).pixels, (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
    EXPECT_EQ(loadFile(t.bytes(), 0).pixels, (Bytes{3, 2, 1, 255, 6, 5, 4, 255}));

    Tga black = t;
    black.pixels = Bytes(6, 0);
    // With the flag, an image whose colour bytes are all zero becomes fully transparent; without
    // it, the same file is opaque black.
    EXPECT_EQ(loadFile(black.bytes(), kTgaBlackImageAlpha).pixels, (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(loadFile(black.bytes(), 0).pixels, (Bytes{0, 0, 0, 255, 0, 0, 0, 255}));
    Tga oneLit = black;
    // Byte 5 is the red of the second pixel. One lit byte anywhere decides for the whole image, so
    // the first pixel, still black, is opaque as well.
    oneLit.pixels[5] = 1;
    EXPECT_EQ(loadFile(oneLit.bytes(), kTgaBlackImageAlpha).pixels, (Bytes{0, 0, 0, 255, 1, 0, 0, 255}));
    // A 32-bit image keeps the alpha of the file.
    Tga withAlpha = black;
    withAlpha.depth = 32;
    withAlpha.pixels = Bytes(8, 0);
    EXPECT_EQ(loadFile(withAlpha.bytes(), kTgaBlackImageAlpha).pixels, Bytes(8, 0));

    // The memory form answers R, G, B, A and applies the black-image rule.
    Loaded m = loadMemory(t.bytes());
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.pixels, (Bytes{3, 2, 1, 255, 6, 5, 4, 255}));
    EXPECT_EQ(loadMemory(black.bytes()).pixels, (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(TgaLoad, SkipsTheIdAndAnUnusedPalette) {
    Tga t;
    t.id = "made by a test";
    t.mapType = 1;
    t.mapLength = 3;
    t.mapBits = 24;
    // Three 24-bit entries take 9 bytes. With the 14-byte id, the reader must pass 23 bytes after
    // the header; stopping too early would show up as 0xEE or text in the pixel.
    t.map = Bytes(9, 0xEE);
    t.pixels = {1, 2, 3};
    Loaded r = loadMemory(t.bytes());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.pixels, (Bytes{3, 2, 1, 255}));
}

TEST(TgaLoad, DamagedFilesAreRefusedWithTheirReason) {
    Tga good;
    good.width = 2;
    good.pixels = {1, 2, 3, 4, 5, 6};
    // Each change works on a copy, so the cases do not affect one another. The parameter is
    // generic because each lambda has its own type.
    auto with = [&](auto change) {
        Tga t = good;
        change(t);
        return t.bytes();
    };
    // These are 24 bytes, 18 of header and 6 of pixels. Cutting at 10 therefore ends inside the
    // header, and cutting a file with a six-byte id at 20 leaves two bytes of that id.
    const std::string goodBytes = good.bytes();
    struct Case {
        const char* name;
        std::string file;
        // The messages expected from one load, in order.
        std::vector<std::string> errors;
    };
    // The texts are compared to the last character, so this one's line feed and capitals matter.
    // Pixel data that ends early gives two messages, one for the row and then one for the image.
    const std::string eofRow = "TGA Image: Unexpected End of File\n";
    const std::string eofImage = "TGA Image: Unexpected end of file.";
    // The palette case starting at 200 with 57 entries reaches 257, one over the limit. In the cut
    // run, 0x01 gives 2 pixels and 0xFF a run of 128, exactly the width of 130, but one of the
    // three colour bytes is there. In the cut raw packet, 0x7F promises 128 pixels and two bytes
    // follow. The missing packet header is a one-pixel packet in a two-pixel image. Four bytes for
    // 16000 x 16000 describe 128 of 256 million pixels.
    const Case cases[] = {
        {"empty", "", {"Unexpected end of file."}},
        {"inside the header", goodBytes.substr(0, 10), {"Unexpected end of file."}},
        {"inside the id", with([](Tga& t) { t.id = "abcdef"; }).substr(0, 20), {"Unexpected EOF."}},
        {"zero width", with([](Tga& t) { t.width = 0; }), {"TGA Image: width or height is 0."}},
        {"zero height", with([](Tga& t) { t.height = 0; }), {"TGA Image: width or height is 0."}},
        {"mono depth", with([](Tga& t) { t.type = 3; t.depth = 16; }), {"TGA Image: Mono image is not 8 bits/pixel."}},
        {"true colour depth", with([](Tga& t) { t.depth = 8; }), {"TGA Image: True color image is not 24/32 bits/pixel."}},
        {"type 4", with([](Tga& t) { t.type = 4; }), {"TGA Image: unsupported format"}},
        {"mapped without palette", with([](Tga& t) { t.type = 1; t.depth = 8; }),
         {"TGA Image: Color-mapped TGA image has no palette"}},
        {"mapped over 256", with([](Tga& t) { t.type = 9; t.depth = 8; t.mapType = 1; t.mapFirst = 200; t.mapLength = 57; t.mapBits = 24; }),
         {"TGA Image: Color-mapped image has > 256 colors"}},
        {"palette entry depth 0", with([](Tga& t) { t.mapType = 1; t.mapLength = 1; t.mapBits = 0; }),
         {"TGA Image: Bad Color Map depth."}},
        {"palette entry depth 40", with([](Tga& t) { t.mapType = 1; t.mapLength = 1; t.mapBits = 40; }),
         {"TGA Image: Bad Color Map depth."}},
        {"unused palette cut short", with([](Tga& t) { t.mapType = 1; t.mapLength = 100; t.mapBits = 24; }),
         {"TGA Image: Unexpected EOF reading Color Map."}},
        // Palette images are refused, not fatal.
        {"colour-mapped", with([](Tga& t) { t.type = 1; t.depth = 8; t.mapType = 1; t.mapLength = 2; t.mapBits = 24; t.map = Bytes(6, 1); }),
         {"TGA Image: Color-mapped images are not supported."}},
        {"colour-mapped from 5", with([](Tga& t) { t.type = 9; t.depth = 8; t.mapType = 1; t.mapFirst = 5; t.mapLength = 2; t.mapBits = 24; }),
         {"TGA Image: Color-mapped images are not supported."}},
        {"colour map cut short", with([](Tga& t) { t.type = 1; t.depth = 8; t.mapType = 1; t.mapLength = 2; t.mapBits = 32; t.pixels = {1, 2}; }),
         {"TGA Image: Unexpected End of File."}},
        {"raw pixels cut short", goodBytes.substr(0, goodBytes.size() - 1), {eofRow, eofImage}},
        {"rle header missing", with([](Tga& t) { t.type = 10; t.pixels = {0x00, 1, 2, 3}; }),
         {"TGA Image: Unexpected End of File.", eofImage}},
        {"rle run value cut", with([](Tga& t) { t.type = 10; t.width = 130; t.pixels = {0x01, 1, 2, 3, 4, 5, 6, 0xFF, 7}; }),
         {eofRow, eofImage}},
        {"rle raw pixel cut", with([](Tga& t) { t.type = 10; t.width = 200; t.pixels = {0x01, 1, 2, 3, 4, 5, 6, 0x7F, 1, 2}; }),
         {eofRow, eofImage}},
        // A few bytes claiming a huge image are refused before any buffer is taken.
        {"too large", with([](Tga& t) { t.width = 65535; t.height = 65535; }), {"TGA Image: 65535 x 65535 pixels is too large."}},
        {"far too few pixels", with([](Tga& t) { t.width = 16000; t.height = 16000; }), {eofRow, eofImage}},
        {"far too few packets", with([](Tga& t) { t.type = 10; t.width = 16000; t.height = 16000; t.pixels = {0xFF, 1, 2, 3}; }),
         {eofRow, eofImage}},
    };
    for (const Case& c : cases) {
        errorResetCallSites();   // each case is a fresh start for the pop-up limit
        // A new capture for each case keeps one case's messages out of the next comparison.
        vtrtest::ErrorCapture errors;
        Loaded r = loadMemory(c.file);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(errors.texts(), c.errors) << c.name;
    }
}

// The image starts after a three-byte prefix, so a loader that went back to the start of the file
// would read "HDR" as its header.
TEST(TgaLoad, ReadsFromTheOpenFilesPosition) {
    Tga t;
    t.type = 3;
    t.depth = 8;
    t.width = 1;
    t.height = 1;
    t.pixels = {9};
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    dir.write("pack.bin", "HDR" + t.bytes());
    FileWrapper* f = x_fopen("./pack.bin", "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(x_fseek(f, 3, SEEK_SET), 0);
    int w = 0, h = 0;
    // The deleter frees the buffer even when an assertion below leaves the test early.
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(tgaLoad(f, &w, &h, 0), &std::free);
    x_fclose(f);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(Bytes(pixels.get(), pixels.get() + 4), (Bytes{9, 9, 9, 255}));
}

TEST(TgaLoad, FileThatCannotBeRead) {
    vtrtest::ErrorCapture errors;
    int w = -1, h = -1;
    EXPECT_EQ(tgaLoadFile("/nonexistent/folder/x.tga", &w, &h, 0), nullptr);
    // The count is read before the two memory calls, so it covers the unreadable file alone.
    EXPECT_EQ(errors.count(), 1u);
    EXPECT_EQ(tgaLoadFromMemory(0, nullptr, &w, &h), nullptr);
    EXPECT_EQ(tgaLoadFromMemory(-5, "x", &w, &h), nullptr);
    // None of the three refused loads may touch the caller's width.
    EXPECT_EQ(w, -1);
}

// ---- TIFF

uint16_t le16(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }
// The low half comes first: bytes 80 02 01 00 give 0x00010280. The upper half is widened before
// the shift, as it would otherwise be shifted as a signed int.
uint32_t le32(const std::string& s, size_t at) { return le16(s, at) | uint32_t(le16(s, at + 2)) << 16; }

// One 12-byte directory entry. The value field holds the data itself when it fits in four bytes,
// and otherwise its offset in the file. A single 16-bit value reads correctly as 32 bits as long
// as the two bytes after it are zero.
struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
};

// Follows the offset at byte 4 to the directory, reads the entry count, then the entries.
// Positions are not checked, so pass a completely written file.
std::vector<Entry> entries(const std::string& file) {
    std::vector<Entry> out;
    uint32_t dir = le32(file, 4);
    uint16_t n = le16(file, dir);
    for (uint16_t i = 0; i < n; ++i) {
        // With the directory at 8, entry 0 is at 10 and entry 1 at 22.
        size_t at = dir + 2 + 12u * i;
        out.push_back({le16(file, at), le16(file, at + 2), le32(file, at + 4), le32(file, at + 8)});
    }
    return out;
}

// The answer points into the list, so it is valid until that list is reassigned or destroyed; a
// missing tag gives null.
const Entry* find(const std::vector<Entry>& list, uint16_t tag) {
    for (const Entry& e : list)
        if (e.tag == tag) return &e;
    return nullptr;
}

// Lets a unique_ptr close the file when an assertion ends the test early.
struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> v(n);
    // i * 7 alone repeats every 256 bytes, and a 640-pixel RGBA row is 2560 bytes, so all rows
    // would be equal. The second term adds 4 per row, which makes swapped or shifted neighbouring
    // rows visible.
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + i / 640);
    return v;
}

TEST(TiffWrite, RgbaImageWithAlpha) {
    vtrtest::TempDir dir;
    const std::string path = dir.file("frame_color.tiff");
    std::vector<uint8_t> pixels = pattern(640 * 480 * 4);
    // The arguments are width, path, pixels, height, samples per pixel, bytes per sample and
    // whether the fourth sample is alpha.
    ASSERT_TRUE(tiffWriteFile(640, path.c_str(), pixels.data(), 480, 4, 1, true));

    const std::string file = vtrtest::readFile(path);
    ASSERT_GE(file.size(), 8u);
    // "II" means little-endian, followed by 42 as a 16-bit number. The length is given because the
    // last byte is a zero that would otherwise end the string.
    EXPECT_EQ(file.substr(0, 4), std::string("II\x2A\0", 4));
    EXPECT_EQ(le32(file, 4), 8u);
    std::vector<Entry> list = entries(file);
    ASSERT_EQ(list.size(), 12u);
    // TIFF wants directory entries in rising tag order; the strict comparison also rules out a tag
    // written twice.
    for (size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1].tag, list[i].tag);
    // Tag 279 is the strip's byte count: 640 * 480 * 4 = 1228800 does not fit 16 bits, so the
    // entry must have type 4, a 32-bit number.
    const Entry* counts = find(list, 279);
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->type, 4);
    EXPECT_EQ(counts->value, 1228800u);
    // Four 16-bit sizes need 8 bytes, too many for the value field, so it holds an offset: 8 for
    // the header, 2 for the count, 12 * 12 for entries and 4 for the next-directory offset make
    // 158. The pixels follow the sizes at 166.
    const Entry* bits = find(list, 258);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->count, 4u);
    EXPECT_EQ(bits->value, 158u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(le16(file, 158 + 2 * i), 8);
    EXPECT_EQ(le32(file, 10 + 12 * 12), 0u);   // no further directory
    EXPECT_EQ(find(list, 273)->type, 3);
    EXPECT_EQ(find(list, 273)->value, 166u);
    EXPECT_EQ(file.size(), 166u + pixels.size());

    // The handler is global to libtiff, so warnings stay off for later tests in this process too.
    TIFFSetWarningHandler(nullptr);
    // The "c" turns off strip chopping. Without it libtiff may present one large uncompressed
    // strip as several, and the strip count below would not be 1.
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpen(path.c_str(), "rc"));
    ASSERT_TRUE(tif);
    uint32_t w = 0, h = 0;
    uint16_t spp = 0, bps = 0, photometric = 0, orientation = 0, extraCount = 0, format = 0;
    // libtiff owns this array: it must not be freed, and is usable while the file is open.
    uint16_t* extra = nullptr;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetField(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    TIFFGetField(tif.get(), TIFFTAG_SAMPLEFORMAT, &format);
    ASSERT_TRUE(TIFFGetField(tif.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extra));
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    EXPECT_EQ(spp, 4);
    EXPECT_EQ(bps, 8);
    EXPECT_EQ(photometric, PHOTOMETRIC_RGB);
    // The first stored row is declared to be the bottom one. As the strip also equals the input,
    // the writer labels the row order and does not turn the rows.
    EXPECT_EQ(orientation, ORIENTATION_BOTLEFT);
    EXPECT_EQ(format, SAMPLEFORMAT_UINT);
    ASSERT_EQ(extraCount, 1);
    EXPECT_EQ(extra[0], EXTRASAMPLE_UNASSALPHA);
    ASSERT_EQ(TIFFNumberOfStrips(tif.get()), 1u);
    std::vector<uint8_t> back(pixels.size());
    EXPECT_EQ(TIFFReadEncodedStrip(tif.get(), 0, back.data(), tmsize_t(back.size())), tmsize_t(back.size()));
    EXPECT_EQ(back, pixels);
}

TEST(TiffWrite, SingleChannelWideSamplesAndNoAlpha) {
    vtrtest::TempDir dir;
    const std::string depthPath = dir.file("depth.tiff");
    // One four-byte sample per pixel gives 40000 bytes, which still fits 16 bits, so the byte
    // count entry below has type 3.
    std::vector<uint8_t> depth = pattern(100 * 100 * 4);
    ASSERT_TRUE(tiffWriteFile(100, depthPath.c_str(), depth.data(), 100, 1, 4, false));
    std::string file = vtrtest::readFile(depthPath);
    std::vector<Entry> list = entries(file);
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(find(list, 279)->type, 3);
    EXPECT_EQ(find(list, 279)->value, 40000u);
    // A single sample size fits in the entry, so this is the number itself and not an offset as in
    // the RGBA file.
    EXPECT_EQ(find(list, 258)->value, 32u);
    EXPECT_EQ(find(list, 262)->value, 1u);
    // Every value is inline: the pixels follow the next-directory offset at once.
    EXPECT_EQ(find(list, 273)->value, 10u + 12 * 10 + 4);

    TIFFSetWarningHandler(nullptr);
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpen(depthPath.c_str(), "rc"));
    ASSERT_TRUE(tif);
    uint16_t spp = 0, bps = 0;
    // The defaulted form answers 1 even if the file has no such tag.
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetField(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
    EXPECT_EQ(spp, 1);
    EXPECT_EQ(bps, 32);
    std::vector<uint8_t> back(depth.size());
    EXPECT_EQ(TIFFReadEncodedStrip(tif.get(), 0, back.data(), tmsize_t(back.size())), tmsize_t(back.size()));
    EXPECT_EQ(back, depth);

    // Four samples without alpha mark the fourth as unspecified.
    const std::string colorPath = dir.file("plain.tiff");
    std::vector<uint8_t> small = pattern(3 * 2 * 4);
    ASSERT_TRUE(tiffWriteFile(3, colorPath.c_str(), small.data(), 2, 4, 1, false));
    list = entries(vtrtest::readFile(colorPath));
    ASSERT_NE(find(list, 338), nullptr);
    EXPECT_EQ(find(list, 338)->value, 0u);
    EXPECT_EQ(find(list, 279)->value, 24u);
}

TEST(TiffWrite, RefusesWhatItCannotWrite) {
    vtrtest::TempDir dir;
    vtrtest::ErrorCapture errors;
    uint8_t pixel[16] = {};
    const std::string path = dir.file("x.tiff");
    // Each of the next four calls has one bad argument: three samples, zero width, null pixels,
    // and eight bytes per sample.
    EXPECT_FALSE(tiffWriteFile(1, path.c_str(), pixel, 1, 3, 1, false));
    EXPECT_FALSE(tiffWriteFile(0, path.c_str(), pixel, 1, 4, 1, false));
    EXPECT_FALSE(tiffWriteFile(1, path.c_str(), nullptr, 1, 4, 1, false));
    EXPECT_FALSE(tiffWriteFile(1, path.c_str(), pixel, 1, 4, 8, false));
    // The strip's byte count would not fit its 32 bits; the pixels are never touched.
    EXPECT_FALSE(tiffWriteFile(40000, path.c_str(), pixel, 40000, 4, 1, false));
    // No refused call may leave data behind at the path.
    EXPECT_TRUE(vtrtest::readFile(path).empty());
    // The arguments are valid here; the missing folder makes the file impossible to create.
    EXPECT_FALSE(tiffWriteFile(1, dir.file("missing/x.tiff").c_str(), pixel, 1, 1, 1, false));
    // Six refusals, one message each.
    EXPECT_EQ(errors.count(), 6u);
}

}  // namespace

namespace {

TEST(ImageFlip, RowsTurnUpsideDownInPlace) {
    // Height 1 has nothing to move, even heights swap all rows in pairs, and height 3 has a middle
    // row that must stay.
    for (int height : {1, 2, 3, 4}) {
        std::vector<unsigned char> pixels;
        for (int r = 0; r < height; ++r)
            for (int b = 0; b < 2 * 3; ++b) pixels.push_back(static_cast<unsigned char>(r * 16 + b));
        // The last argument is the bytes per pixel, so a row is 2 * 3 = 6 bytes. Each byte holds
        // its row in the high four bits and its column in the low four.
        imageFlipRows(pixels.data(), 2, height, 3);
        for (int r = 0; r < height; ++r)
            for (int b = 0; b < 6; ++b) EXPECT_EQ(pixels[size_t(r * 6 + b)], (height - 1 - r) * 16 + b) << height;
    }
    imageFlipRows(nullptr, 2, 2, 4);  // nothing to do
}

}  // namespace
