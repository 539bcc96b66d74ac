// The seed corpora of the texture fuzz programs, made with the same builders the texture tests
// use: every sound seed loads, every damaged one is refused with a report. With
// VTR_TEX_SEED_DIR set the seeds are also written to its "texture_file", "texture_jpeg",
// "texture_dxt" and "sysspecs_strings" folders.
#include "file/file.h"
#include "renderer/texfile.h"
#include "support/errorcapture.h"
#include "texkit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace textest;

namespace {

// Builds sample inputs in memory, runs the file and JPEG ones through the real payload readers and
// compares each result with the expected one. writeSeed is the shared way out: without the
// environment variable it returns at once, so the checks run the same with or without a seed
// folder. File seeds are described in a table, decoded by loads and saved with their control byte
// in front; the upload and string seeds are only written, not decoded.
void writeSeed(const char* target, const std::string& name, const Bytes& bytes) {
    const char* dir = std::getenv("VTR_TEX_SEED_DIR");
    if (!dir) return;
    const std::filesystem::path folder = std::filesystem::path(dir) / target;
    std::filesystem::create_directories(folder);
    writeFile((folder / name).string(), bytes);
}

struct FileSeed {
    std::string name;
    uint8_t control;  // reduction levels and how the payload is kept (the fuzz program's first byte)
    Bytes file;
    bool loads;
};

std::vector<FileSeed> fileSeeds() {
    // Seven levels are the full chain of a 64 x 64 picture: 64, 32, 16, 8, 4, 2, 1.
    const Bytes dxtChain = counting(size_t(texChainBytes(kGlDxt1, 64, 64, 7)));
    const Bytes small = smallImage(2, 2, kTexFmt888, counting(15));
    Header alpha;
    alpha.alpha = 1;
    Header old;
    old.tx2 = false;
    Header lying;
    lying.fileSize = 1 << 28;
    // Most payload sizes are exact: 5 x 3 in DXT5 is two blocks of 16 bytes, 32 in all. The
    // refused level chain is short on purpose: four levels of 8 x 8 DXT1 need 32 + 8 + 8 + 8 = 56
    // bytes, and its 40 end after the second.
    return {
        {"dxt1_chain_reduced", 0x03, textureFile({}, "texture_library/w/a.dds", small, ddsPayload(dxt(kFourDxt1), 64, 64, 7, dxtChain)), true},
        {"dxt5_odd", 0x00, textureFile({}, "w/b.dds", {}, ddsPayload(dxt(kFourDxt5), 5, 3, 1, counting(32))), true},
        {"rgba8888_whole", 0x40, textureFile(alpha, "w/c.dds", {}, ddsPayload(rgba8888(), 4, 2, 0, counting(32))), true},
        {"argb1555_character", 0x98, textureFile({}, "w/d.dds", {}, ddsPayload(argb1555(), 2, 2, 2, counting(10))), true},
        {"argb4444", 0x00, textureFile(old, "w/e.dds", small, ddsPayload(argb4444(), 2, 1, 1, counting(4))), true},
        {"rgb888_odd", 0x04, textureFile({}, "w/f.dds", {}, ddsPayload(rgb888(), 5, 3, 1, counting(45))), true},
        {"rgb565", 0x00, textureFile({}, "w/g.dds", {}, ddsPayload(rgb565(), 4, 4, 1, counting(32))), true},
        {"levels_past_payload", 0x00, textureFile({}, "w/h.dds", {}, ddsPayload(dxt(kFourDxt1), 8, 8, 4, counting(40))), false},
        {"payload_size_lies", 0x00, textureFile(lying, "w/i.dds", {}, ddsPayload(rgb888(), 2, 2, 1, counting(12))), false},
        {"no_dds_tag", 0x00, textureFile({}, "w/j.dds", {}, counting(200)), false},
        {"bad_small_image", 0x00, textureFile({}, "w/k.dds", smallImage(64, 64, kTexFmt8888, counting(8)), ddsPayload(rgb888(), 1, 1, 1, counting(3))), false},
    };
}

// Takes the control byte apart: bits 0-2 and 3-5 are the two reduction levels, 0x40 and 0x80 the
// two payload switches. 0x98 gives levels 0 and 3 with only the 0x80 switch set.
bool loads(const FileSeed& s) {
    texSetReductionLevels(s.control & 7, (s.control >> 3) & 7);
    const std::vector<uint8_t> file = s.file;
    TexFileHeader header{};
    texHeaderDecode(file.data(), &header);
    TexNameBlock names;
    if (!texNameBlockParse(&header, file.data() + kTexHeaderBytes, header.header_size - kTexHeaderBytes, &names)) return false;
    FILE* stream = fmemopen(const_cast<uint8_t*>(file.data()), file.size(), "rb");
    FileWrapper* f = fileWrapStream(stream);
    // The payload starts after the header and the name block, and header_size covers both.
    x_fseek(f, header.header_size, SEEK_SET);
    TexData out{};
    const int ok = texReadDdsPayload(header.file_size, f, &out, s.control & 0x40, s.control & 0x80);
    std::fclose(stream);
    texDataFree(&out);
    texSetReductionLevels(0, 0);
    return ok == 1;
}

// Each channel byte comes from its position and wraps at 256, so the picture is the same on every
// run: x 2, y 1, channel 1 gives 7 * 13 + 7 = 98.
Bytes jpeg(int width, int height, int quality) {
    return jpegStream(width, height, quality, [](int x, int y, uint8_t* p) {
        for (int c = 0; c < 3; ++c) p[c] = uint8_t((x * 3 + c) * 13 + y * 7);
    });
}

TEST(TexSeeds, FileSeedsLoadOrAreRefused) {
    vtrtest::ErrorCapture errors;
    for (const FileSeed& s : fileSeeds()) {
        errors.clear();
        EXPECT_EQ(loads(s), s.loads) << s.name;
        Bytes seed = {s.control};
        seed.insert(seed.end(), s.file.begin(), s.file.end());
        writeSeed("texture_file", s.name, seed);
    }
}

TEST(TexSeeds, JpegSeedsDecodeOrAreRefused) {
    const Bytes sound = jpeg(5, 3, 90), square = jpeg(16, 16, 50), wide = jpeg(33, 1, 75);
    // The first half of a sound stream: it begins properly and then stops.
    const Bytes cut(sound.begin(), sound.begin() + long(sound.size() / 2));
    const std::pair<const char*, Bytes> seeds[] = {{"odd_5x3", sound}, {"square_16", square}, {"wide_33x1", wide}, {"cut", cut}};
    vtrtest::ErrorCapture errors;
    for (const auto& [name, bytes] : seeds) {
        // fmemopen wants a writable buffer, while the seed itself is const and still has to be
        // written out below.
        Bytes copy = bytes;
        FILE* stream = fmemopen(copy.data(), copy.size(), "rb");
        TexData out{};
        const int ok = texReadJpegPayload(int(copy.size()), fileWrapStream(stream), &out);
        std::fclose(stream);
        EXPECT_EQ(ok, std::string(name) != "cut") << name;
        texDataFree(&out);
        writeSeed("texture_jpeg", name, bytes);
    }
}

TEST(TexSeeds, UploadAndStringSeedsAreWritten) {
    // Width, height, format selector, flags, level bits, then the pixel bytes.
    const std::pair<const char*, Bytes> dxt[] = {
        {"dxt1_5x3", {4, 2, 0, 0x00, 0x00}}, {"dxt5_chain_7x7", {6, 6, 2, 0x80, 0x03}},
        {"dxt3_cube_face", {3, 3, 1, 0x10, 0x10}}, {"bgra_sub_rect", {2, 1, 6, 0x83, 0x81}},
        {"rgb565_chain", {8, 1, 4, 0x80, 0x04}},
    };
    for (const auto& [name, head] : dxt) {
        Bytes seed = head;
        // Each upload seed is its 5 head bytes and 512 pixel bytes, 517 in all, whatever size the
        // head gives.
        const Bytes pixels = counting(512);
        seed.insert(seed.end(), pixels.begin(), pixels.end());
        writeSeed("texture_dxt", name, seed);
    }
    // Texts with their NUL separators (the literal's own terminator left out).
    auto texts = [](const auto& literal) { return std::string(literal, sizeof literal - 1); };
    const std::pair<const char*, std::string> strings[] = {
        {"plain", texts("Veraviri Radiant 9\0PCI\\VEN_1002&DEV_9A4F\0Veraviri Octa")},
        {"quotes_and_commas", texts("card \"x\", y\0PCI\\VEN_10DE&DEV_ZZ\0cpu,\\\"\n")},
        {"short_identifier", texts("a\0PCI\\VEN\0")},
    };
    for (const auto& [name, text] : strings) writeSeed("sysspecs_strings", name, Bytes(text.begin(), text.end()));
    SUCCEED();
}

}  // namespace
