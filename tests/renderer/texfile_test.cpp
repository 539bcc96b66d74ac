// The ".texture" format: header, name block and small image, reduction, DDS and JPEG payloads,
// the writer, and files that change under a running client.
#include "app/cmdgamevars.h"
#include "renderer/texfile.h"

#include "core/stringcache.h"
#include "file/file.h"
#include "renderer/texture.h"
#include "support/errorcapture.h"
#include "system/mathutil.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "texkit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>


using namespace textest;

namespace {

// Every test writes small ".texture" files into its own temporary folder, reads them through the
// real file layer and checks both the result and the captured errors. The name table, the
// reduction levels and the minimum size are process-wide, so SetUp brings them to known values.
class TexFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name table holds the addresses of the records that were read, and in these tests the
        // records are locals. Starting empty keeps a name from an earlier test from leading to a
        // record that is gone.
        texNameTableResetForTests();
        texSetReductionLevels(0, 0);
        // The minimum size decides how many levels a reduction may skip, so the expected counts
        // hold only for the default. The old value goes back in TearDown.
        savedReduceMin_ = g_gameVars.reduceMin;
        g_gameVars.reduceMin = kTexReduceMinDefault;
    }
    void TearDown() override {
        texSetReductionLevels(0, 0);
        g_gameVars.reduceMin = savedReduceMin_;
    }
    int32_t savedReduceMin_ = 0;

    // Returns the path with "./" in front, which is the form the expected error messages quote.
    // Folders in the name are created first.
    std::string write(const std::string& name, const Bytes& bytes) {
        const std::string path = "./" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writeFile(path, bytes);
        return path;
    }

    // Reads the payload of a written file, as the loader does after the header.
    int readPayload(const std::string& path, TexData* out, bool keepWhole = false, bool character = false) {
        // Returns -1 when the header is refused and otherwise the payload reader's own 1 or 0, so
        // a test that expects 0 cannot pass on a bad header by mistake.
        BasicTexture t{};
        if (texReadHeader(path.c_str(), &t) != 0) return -1;
        FileWrapper* f = fileOpen(path.c_str(), "rb");
        // file_pos lies behind the header, the name and any small image; the payload reader starts
        // wherever the file stands, so this seek has to come first.
        x_fseek(f, t.file_pos, SEEK_SET);
        int ok = texReadDdsPayload(t.file_bytes, f, out, keepWhole, character, path.c_str());
        x_fclose(f);
        // The header read may have allocated the small image, and the record is dropped here, so
        // this is the last place to free it.
        std::free(t.mip_cache);
        return ok;
    }

    vtrtest::TempDir dir_;
    // Declared after dir_ because members are destroyed in reverse: the working directory is put
    // back first, and only then is the folder removed.
    vtrtest::ScopedCwd cwd_{dir_.path()};
    vtrtest::ErrorCapture errors_;
};

// Exactly the bytes of the given number of levels, filled with a running pattern so that a read
// from the wrong offset shows. For example, 8 x 8 with two levels is 4 blocks and then 1 block of
// 8 bytes, 40 bytes in all.
Bytes dxt1Levels(int width, int height, int levels) {
    return counting(size_t(texChainBytes(kGlDxt1, width, height, levels)));
}

TEST_F(TexFileTest, NameBlocksAndSmallImagesAreCheckedBeforeUse) {
    // 2 x 2 then 1 x 1 of format 8: 12 + 3 bytes of pixels.
    const Bytes small = smallImage(2, 2, kTexFmt888, counting(15));
    const Bytes payload = ddsPayload(rgb888(), 4, 4, 1, counting(48));
    // terminated says whether the name gets its zero byte in the file. smallSize is the expected
    // mip_cache_size, which stays 0 whenever no small image is taken over.
    struct Case {
        const char* what;
        Header header;
        Bytes smallBlock;
        bool terminated;
        bool ok;
        int smallSize;
    };
    Header plain;
    Header old = plain;
    // The small image exists only in the newer version. In an older file the same bytes are
    // skipped, so the read succeeds with no cached image.
    old.tx2 = false;
    Header cut = plain;
    cut.headerSize = 32 + 4;  // "rock" with no room for its terminator
    Header tooShort = plain;
    // The fixed header takes 32 bytes and the name follows it, so 31 cannot even cover the header,
    // while the 32 of the next case covers it but leaves no room for a name.
    tooShort.headerSize = 31;
    Header nameless = plain;
    nameless.headerSize = 32;
    // A small image has a 16-byte head before its pixels, so one RGBA texel makes 20 bytes. The
    // offset 8 points inside that head and 64 past the block; 9 bytes do not hold the head at all.
    // With 12 bytes of pixels the 2 x 2 level fits and the 3 bytes of the 1 x 1 level are missing.
    const Case cases[] = {
        {"TX2 with a small image", plain, small, true, true, int(small.size())},
        {"older version, the same room", old, small, true, true, 0},
        {"exactly the name", plain, {}, true, true, 0},
        {"a small image in GL_RGBA", plain, smallImage(1, 1, kGlRgba, counting(4)), true, true, 20},
        {"header size below the header", tooShort, {}, true, false, 0},
        {"no name byte at all", nameless, {}, true, false, 0},
        {"name without a terminator", cut, {}, false, false, 0},
        {"small image offset inside its own fields", plain, smallImage(2, 2, kTexFmt888, counting(15), 8), true, false, 0},
        {"small image offset past the block", plain, smallImage(1, 1, kTexFmt888, {}, 64), true, false, 0},
        {"small image without width", plain, smallImage(0, 2, kTexFmt888, counting(15)), true, false, 0},
        {"small image of an unknown format", plain, smallImage(1, 1, 99, counting(8)), true, false, 0},
        {"small image missing its last level", plain, smallImage(2, 2, kTexFmt888, counting(12)), true, false, 0},
        {"a short small-image head", plain, counting(9), true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture collects over all cases, so without this a message from an earlier case
        // would satisfy a later one.
        errors_.clear();
        const std::string path = write("lib/rock.texture", textureFile(c.header, "rock", c.smallBlock, payload, c.terminated));
        BasicTexture t{};
        EXPECT_EQ(texReadHeader(path.c_str(), &t), c.ok ? 0 : 1);
        // Checked for refused files too: a header that fails must not leave a size behind.
        EXPECT_EQ(t.mip_cache_size, c.smallSize);
        if (c.smallSize) {
            EXPECT_EQ(0, std::memcmp(t.mip_cache, c.smallBlock.data(), size_t(c.smallSize)));
        }
        if (!c.ok) {
            EXPECT_TRUE(errors_.saw("Error loading texture file './lib/rock.texture'!"));
        }
        // The record owns the cached image and is discarded after each case.
        std::free(t.mip_cache);
    }
}

TEST_F(TexFileTest, AnOversizedNameBlockNamesTheLimit) {
    Header h;
    // One byte above the 1024 that may follow the fixed header: a name of 1024 characters and its
    // terminator. The limit gets a message of its own, different from that of a damaged file.
    h.headerSize = 32 + 1025;
    const std::string path = write("big.texture", textureFile(h, std::string(1024, 'a'), {}, {}));
    BasicTexture t{};
    EXPECT_EQ(texReadHeader(path.c_str(), &t), 1);
    EXPECT_TRUE(errors_.saw("Too large of cached mipmap data, need to bump MAX_HEADER_SIZE."));
    EXPECT_EQ(texReadHeader("./missing.texture", &t), 1);
    EXPECT_TRUE(errors_.saw("Error opening texture file './missing.texture'!"));
}

TEST_F(TexFileTest, TheHeaderFillsTheTexture) {
    struct Case {
        const char* name;
        int width, height;
        uint32_t fileFlags;
        uint8_t alpha;
        const char* dirname;
        const char* texName;
        uint32_t flags;
    };
    // The folder is what stands between "texture_library/", found in any case, and the last "/".
    // The extension gives the type flag. kTexFileNoAlpha wins over an alpha byte of 1, and the
    // file's cubemap flag takes effect for "sky_cubemap0" but not for "plain0".
    const Case cases[] = {
        {"texture_library/World/Rocks/slate.dds", 300, 200, 0, 1, "World/Rocks", "slate", kTexDds | kTexAlpha},
        {"C:/src/TEXTURE_LIBRARY/Chars/face.tga", 64, 64, kTexFileNoAlpha, 1, "Chars", "face", kTexTga},
        {"Chars/Capes/cape_bump.jpg", 16, 32, kTexFileBumpMap, 0, "Chars/Capes", "cape_bump", kTexJpegFlag | kTexBumpmapFlag},
        {"sky/sky_cubemap0.dds", 128, 128, kTexFileCubemap, 0, "sky", "sky_cubemap0", kTexDds | kTexCubemapFlag},
        {"sky/plain0.dds", 128, 128, kTexFileCubemap, 0, "sky", "plain0", kTexDds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Header h;
        h.width = c.width;
        h.height = c.height;
        h.flags = c.fileFlags;
        h.alpha = c.alpha;
        const Bytes payload = counting(77);
        const Bytes file = textureFile(h, c.name, {}, payload);
        const std::string path = write("t.texture", file);
        BasicTexture t{};
        // A second read into the same record must clear the flags that come from the header and
        // keep the rest. The replaceable flag therefore has to survive, and only that one.
        t.flags = kTexHeaderFlags | kTexReplaceableFlag;  // left from an earlier read
        ASSERT_EQ(texReadHeader(path.c_str(), &t), 0);
        // The folder is the string cache's shared copy: its case is that of the first text
        // any earlier reader added.
        EXPECT_STRCASEEQ(t.dirname, c.dirname);
        // Compares pointers, not text: the record shares the cache's copy, so nobody may free or
        // change dirname through the record.
        EXPECT_EQ(t.dirname, stringCacheAdd(c.dirname));
        EXPECT_STREQ(t.name, c.texName);
        EXPECT_EQ(t.flags, c.flags | kTexReplaceableFlag);
        // The payload is the end of the file, so its position is the file's size less the 77
        // payload bytes.
        EXPECT_EQ(t.file_pos, int(file.size() - payload.size()));
        EXPECT_EQ(t.file_bytes, 77);
        EXPECT_EQ(t.width, c.width);
        // The real sizes are rounded up to powers of two while width and height stay as written:
        // 300 x 200 becomes 512 x 256.
        EXPECT_EQ(t.real_width, int(pow2Ceil(c.width)));
        EXPECT_EQ(t.real_height, int(pow2Ceil(c.height)));
        // The record's name is the table's own key, found without regard to case.
        EXPECT_EQ(texNameTableFind(c.texName), &t);
        std::string upper = c.texName;
        for (char& ch : upper) ch = char(std::toupper(ch));
        EXPECT_EQ(texNameTableFind(upper.c_str()), &t);
        // Has to happen while t still exists; the next round declares a new record and must not
        // find this one in the table.
        texNameTableResetForTests();
    }
}

TEST_F(TexFileTest, AnOversizedTextureIsReportedAndKept) {
    Header h;
    // One side above 1024 is enough. The error is only a report: the read returns 0 and the record
    // keeps the size from the file.
    h.width = 2048;
    h.height = 512;
    const std::string path = write("huge.texture", textureFile(h, "w/huge.dds", {}, {}));
    BasicTexture t{};
    EXPECT_EQ(texReadHeader(path.c_str(), &t), 0);
    EXPECT_TRUE(errors_.saw("Texture Too big - Max tex size is (1024X1024) this one is (2048X512)"));
    EXPECT_EQ(t.width, 2048);
}

TEST_F(TexFileTest, ABadSizeOrAlphaByteEndsTheProgram) {
    Header zero;
    zero.width = 0;
    Header alpha;
    alpha.alpha = 2;
    // Each header has a single wrong value, so a failure points to the width of 0 or to the alpha
    // byte of 2.
    for (const Header& h : {zero, alpha}) {
        const std::string path = write("bad.texture", textureFile(h, "w/bad.dds", {}, {}));
        // The statement runs in a child process, so the exit does not end the test run. The file
        // is written before it by the parent, and the record has to be declared inside.
        EXPECT_EXIT(
            {
                BasicTexture t{};
                texReadHeader(path.c_str(), &t);
            },
            testing::ExitedWithCode(255), "");
    }
}

TEST_F(TexFileTest, ReductionSkipsLevelsByTheTables) {
    struct Case {
        int world, character;
        bool characterTexture;
        int width, height, skipped;
    };
    // The short side holds the reduction back: at level 4 a 64 x 64 texture loses two levels and
    // 32 x 32 one, but 16 x 256 none. Level 9 acts like 4. The last two rows show that each kind
    // of texture listens to its own level only: a character texture ignores world level 4.
    const Case cases[] = {
        {0, 0, false, 2048, 2048, 0}, {1, 0, false, 1024, 1024, 1}, {1, 0, false, 512, 64, 0},
        {2, 0, false, 1024, 512, 2},  {3, 0, false, 512, 512, 2},   {3, 0, false, 128, 128, 1},
        {4, 0, false, 64, 64, 2},     {4, 0, false, 32, 32, 1},     {4, 0, false, 16, 256, 0},
        {9, 0, false, 64, 64, 2},     {0, 4, true, 64, 64, 2},      {4, 0, true, 64, 64, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.world << "/" << c.character << " " << c.width << "x" << c.height);
        texSetReductionLevels(c.world, c.character);
        EXPECT_EQ(texReductionLevels(c.width, c.height, c.characterTexture), c.skipped);
    }
    texSetReductionLevels(4, 0);
    // The same texture lost two levels under the default minimum; with the minimum at its own size
    // nothing may be skipped.
    g_gameVars.reduceMin = 64;
    EXPECT_EQ(texReductionLevels(64, 64, false), 0);
    // The step is added to both levels and the result is kept between 0 and 3. World 4 plus 2 ends
    // at 3 and character 0 plus 2 at 2; the step of -3 then brings both to 0, although the
    // character level would go to -1.
    texReduceMip(2);
    EXPECT_EQ(texWorldReductionLevel(), 3);
    EXPECT_EQ(texCharacterReductionLevel(), 2);
    texReduceMip(-3);
    EXPECT_EQ(texWorldReductionLevel(), 0);
    EXPECT_EQ(texCharacterReductionLevel(), 0);
}

TEST_F(TexFileTest, DdsPixelFormatsMapToTheirCodes) {
    // Both altered formats still have 16 bits a texel, so only the masks can tell them apart from
    // 565 and 1555. A reader that went by the bit count alone would accept them.
    PixelFormat badGreen = rgb565();
    badGreen.green = 0x7C0;
    PixelFormat badAlpha = argb1555();
    badAlpha.alpha = 0x1;
    struct Case {
        const char* what;
        PixelFormat pf;
        uint32_t format;
        int texel;  // bytes a texel, 0 for blocks
    };
    const Case cases[] = {
        {"DXT1", dxt(kFourDxt1), kGlDxt1, 0}, {"DXT3", dxt(kFourDxt3), kGlDxt3, 0},
        {"DXT5", dxt(kFourDxt5), kGlDxt5, 0}, {"8888", rgba8888(), kTexFmt8888, 4},
        {"1555", argb1555(), kTexFmt1555, 2}, {"4444", argb4444(), kTexFmt4444, 2},
        {"888", rgb888(), kTexFmt888, 3},     {"565", rgb565(), kTexFmt565, 2},
        {"565 with another green mask", badGreen, 0, 2}, {"16 bits with another alpha mask", badAlpha, 0, 2},
        {"DXT2", dxt(0x32545844), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors_.clear();
        // A 4 x 4 image is a single block, 8 bytes for DXT1 and 16 for the other block formats;
        // uncompressed it is 16 texels, for example 48 bytes for 888.
        const int bytes = c.texel ? 4 * 4 * c.texel : (c.pf.fourCC == kFourDxt1 ? 8 : 16);
        const Bytes data = counting(size_t(bytes));
        const std::string path = write("f.texture", textureFile({}, "w/f.dds", {}, ddsPayload(c.pf, 4, 4, 1, data)));
        TexData out{};
        EXPECT_EQ(readPayload(path, &out), c.format ? 1 : 0);
        // A refused format must also leave the format at 0, which is what the table holds for
        // those rows.
        EXPECT_EQ(out.format, c.format);
        if (c.format) {
            EXPECT_EQ(out.size, bytes);
            EXPECT_EQ(0, std::memcmp(out.data, data.data(), data.size()));
        } else {
            EXPECT_TRUE(errors_.saw("cant decode compressed texture"));
        }
        texDataFree(&out);
    }
}

TEST_F(TexFileTest, ReductionSeeksPastTheSkippedLevels) {
    struct Case {
        const char* what;
        int world;
        int width, mips;
        int keptWidth, keptMips;
    };
    // At level 3 a 512 x 512 texture skips two levels, so ten become eight. Level 4 would take two
    // from a 64 x 64 texture as well, but with a chain of two only one can go, since one level
    // always has to remain. A mip count of 0 means a single image and stays 0.
    const Case cases[] = {
        {"512 DXT1 at level 3 keeps 128", 3, 512, 10, 128, 8},
        {"no mip levels: never reduced", 4, 64, 0, 64, 0},
        {"the last level stays", 3, 512, 1, 512, 1},
        {"a two-level chain keeps its last", 4, 64, 2, 32, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        texSetReductionLevels(c.world, 0);
        // A mip count of 0 still comes with the pixels of one level.
        const Bytes data = dxt1Levels(c.width, c.width, c.mips ? c.mips : 1);
        const std::string path = write("r.texture", textureFile({}, "w/r.dds", {}, ddsPayload(dxt(kFourDxt1), c.width, c.width, c.mips, data)));
        TexData out{};
        ASSERT_EQ(readPayload(path, &out), 1);
        EXPECT_EQ(out.width, c.keptWidth);
        EXPECT_EQ(out.height, c.keptWidth);
        EXPECT_EQ(out.mip_count, c.keptMips);
        // The largest level is stored first, so what is skipped is the start of the data. In the
        // first row that is 131072 bytes for 512 x 512 and 32768 for 256 x 256.
        const size_t skipped = data.size() - size_t(out.size);
        EXPECT_EQ(int64_t(skipped), texChainBytes(kGlDxt1, c.width, c.width, c.mips - c.keptMips));
        EXPECT_EQ(0, std::memcmp(out.data, data.data() + skipped, size_t(out.size)));
        texDataFree(&out);
    }
}

TEST_F(TexFileTest, AWholeCopyCarriesTheUpdatedHeader) {
    // The level is set for character textures only, so the read below must pass character as true
    // or nothing would be skipped.
    texSetReductionLevels(0, 3);
    const Bytes data = dxt1Levels(512, 256, 3);
    const std::string path = write("w.texture", textureFile({}, "w/w.dds", {}, ddsPayload(dxt(kFourDxt1), 512, 256, 3, data)));
    TexData out{};
    // keepWhole asks for the DDS file itself instead of bare pixels, as one block with tag and
    // header in front.
    ASSERT_EQ(readPayload(path, &out, true, true), 1);
    EXPECT_EQ(out.format, kTexFmtDdsWhole);
    EXPECT_EQ(out.width, 128);
    EXPECT_EQ(out.height, 64);
    EXPECT_EQ(out.mip_count, 1);
    // 4 bytes of tag and 124 of header, then one DXT1 level of 128 x 64: 32 x 16 blocks of 8
    // bytes, 4096. The total is 4224.
    ASSERT_EQ(out.size, 128 + int(texLevelBytes(kGlDxt1, 128, 64)));
    EXPECT_EQ(0, std::memcmp(out.data, "DDS ", 4));
    DdsInfo info;
    // The copied header has to describe what was kept, not what the file held. With the old 512 x
    // 256 and three levels in it, anything that decodes the copy would read past its end.
    ddsInfoDecode(out.data + 4, &info);
    EXPECT_EQ(info.width, 128);
    EXPECT_EQ(info.height, 64);
    EXPECT_EQ(info.mipCount, 1);
    // The only level left is the smallest, so it must equal the last 4096 bytes of the source
    // chain.
    EXPECT_EQ(0, std::memcmp(out.data + 128, data.data() + data.size() - size_t(out.size - 128), size_t(out.size - 128)));
    texDataFree(&out);
}

TEST_F(TexFileTest, PayloadsThatDoNotHoldTheirLevelsAreRefused) {
    // 40 bytes, 32 for 8 x 8 and 8 for 4 x 4. The first case claims a third level, which needs
    // another block and so 48 bytes.
    const Bytes twoLevels = dxt1Levels(8, 8, 2);
    Bytes noTag = ddsPayload(dxt(kFourDxt1), 8, 8, 1, twoLevels);
    noTag[0] = 'X';
    Bytes shortHead = ddsPayload(dxt(kFourDxt1), 8, 8, 1, {});
    // Tag and header take 128 bytes, so the cut at 100 falls inside the header.
    shortHead.resize(100);
    struct Case {
        const char* what;
        Bytes payload;
        int fileSize;  // -1: the payload's own
        const char* message;
    };
    // Two groups by message: payloads whose bytes do not match their claims count as damaged
    // files, while impossible sides and mip counts are refused as formats that cannot be decoded.
    // These values must be caught before any size is computed from them, as a side of 0x7fffffff
    // would overflow an int.
    const Case cases[] = {
        {"more levels than bytes", ddsPayload(dxt(kFourDxt1), 8, 8, 3, twoLevels), -1, "Error loading texture file"},
        {"a payload shorter than its header", shortHead, -1, "Error loading texture file"},
        {"no DDS tag", noTag, -1, "without DDS tag"},
        {"a size the file does not hold", ddsPayload(dxt(kFourDxt1), 8, 8, 2, twoLevels), 1 << 30,
         "Error loading texture file"},
        {"a side past any texture", ddsPayload(dxt(kFourDxt1), 0x7fffffff, 8, 1, twoLevels), -1,
         "cant decode compressed texture"},
        {"a negative mip count", ddsPayload(dxt(kFourDxt1), 8, 8, int(0x80000000u), twoLevels), -1,
         "cant decode compressed texture"},
        {"a zero height", ddsPayload(rgb888(), 8, 0, 1, twoLevels), -1, "cant decode compressed texture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors_.clear();
        Header h;
        h.fileSize = c.fileSize;
        const std::string path = write("p.texture", textureFile(h, "w/p.dds", {}, c.payload));
        TexData out{};
        EXPECT_EQ(readPayload(path, &out), 0);
        EXPECT_EQ(out.data, nullptr);
        // Exactly one message a file: the reader has to stop at the first problem instead of
        // reporting it again on the way out.
        EXPECT_EQ(errors_.count(), 1u);
        EXPECT_TRUE(errors_.saw(c.message));
    }
}

TEST_F(TexFileTest, JpegPayloadsArePaddedToPowersOfTwo) {
    // Neither side is a power of two, so both directions need padding: 5 x 3 goes into 8 x 4, at 3
    // bytes a texel 96 bytes.
    const Bytes jpeg = flatJpeg(5, 3, 200, 100, 40);
    const std::string path = write("j.texture", textureFile({}, "w/j.jpg", {}, jpeg));
    BasicTexture t{};
    ASSERT_EQ(texReadHeader(path.c_str(), &t), 0);
    FileWrapper* f = fileOpen(path.c_str(), "rb");
    x_fseek(f, t.file_pos, SEEK_SET);
    TexData out{};
    ASSERT_EQ(texReadJpegPayload(t.file_bytes, f, &out, path.c_str()), 1);
    x_fclose(f);
    EXPECT_EQ(out.format, kGlRgb);
    EXPECT_EQ(out.width, 8);
    EXPECT_EQ(out.height, 4);
    EXPECT_EQ(out.size, 8 * 4 * 3);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint8_t* p = out.data + (y * 8 + x) * 3;
            // The picture sits at the start of the rows and the padding follows to the right and
            // below. Rows are 8 texels apart, not 5.
            if (x < 5 && y < 3) {
                // JPEG does not keep exact values, hence the tolerance; the padding is written by
                // the reader and must be exactly zero.
                EXPECT_NEAR(p[0], 200, 3);
                EXPECT_NEAR(p[1], 100, 3);
                EXPECT_NEAR(p[2], 40, 3);
            } else {
                EXPECT_EQ(p[0] | p[1] | p[2], 0) << x << "," << y;
            }
        }
    }
    // Freed before out is used again below, where the failing read has to leave data null.
    texDataFree(&out);

    // A stream cut short is a damaged file, not a grey image.
    const Bytes cut(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2));
    const std::string cutPath = write("jc.texture", textureFile({}, "w/jc.jpg", {}, cut));
    f = fileOpen(cutPath.c_str(), "rb");
    // The 32-byte header and then "w/jc.jpg" with its terminator, 9 bytes. The header is not read
    // for this file, so the position is worked out by hand and has to follow the name if that
    // changes.
    x_fseek(f, 32 + 9, SEEK_SET);
    EXPECT_EQ(texReadJpegPayload(int(cut.size()), f, &out, cutPath.c_str()), 0);
    x_fclose(f);
    EXPECT_EQ(out.data, nullptr);
}

TEST_F(TexFileTest, ImageSizesByGlFormat) {
    struct Case {
        uint32_t format;
        int width, height, levels, single, chain;
    };
    // levels counts the levels below the first: 4 x 2 in GL_RGB with 2 is 24 + 6 + 3. Block
    // formats round each side up to 4, so DXT5 at 5 x 3 is two blocks of 16 bytes, and the 4 x 4,
    // 2 x 2 and 1 x 1 levels of DXT3 take 16 bytes each. A format the functions do not know gives
    // 0.
    const Case cases[] = {
        {kGlRgb, 4, 2, 2, 24, 24 + 6 + 3}, {kGlLuminanceLegacy, 1, 1, 0, 3, 3},   {kGlRgba, 2, 2, 1, 16, 20},
        {kGlRgba8, 3, 1, 0, 12, 12},       {kGlLuminanceAlpha, 2, 2, 1, 8, 10}, {kGlDxt1, 2, 2, 0, 8, 8},
        {kGlDxt5, 5, 3, 0, 32, 32},        {kGlDxt3, 8, 8, 3, 64, 64 + 16 + 16 + 16}, {0x80E1, 4, 4, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.format);
        EXPECT_EQ(texBytesForFormat(c.width, c.height, c.format), c.single);
        EXPECT_EQ(texBytesForMips(c.width, c.height, c.format, c.levels), c.chain);
    }
}

TEST_F(TexFileTest, WrittenFilesReadBackAsTheyWereWritten) {
    struct Case {
        const char* what;
        uint32_t format;
        int width, height, mips;
    };
    const Case cases[] = {
        {"8888", kTexFmt8888, 8, 4, 0},  {"1555", kTexFmt1555, 4, 4, 0},     {"4444", kTexFmt4444, 2, 8, 0},
        {"888", kTexFmt888, 5, 3, 0},    {"565", kTexFmt565, 4, 2, 0},       {"DXT1 chain", kGlDxt1, 16, 8, 5},
        {"DXT3", kGlDxt3, 8, 8, 0},      {"DXT5 5x3", kGlDxt5, 5, 3, 0},      {"8888 chain", kTexFmt8888, 4, 1, 3},
        {"1x1", kTexFmt8888, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // mips 0 stands for one image without a chain, so the pixels are those of one level while
        // the count is written, and must read back, as 0.
        const Bytes pixels = counting(size_t(texChainBytes(c.format, c.width, c.height, c.mips ? c.mips : 1)), 3);
        TexData in{const_cast<uint8_t*>(pixels.data()), c.mips, c.format, c.width, c.height, int(pixels.size())};
        // The dot in the folder is there on purpose: a search for the extension over the whole
        // path would cut the name at "out".
        std::filesystem::create_directories("./out.v2");
        ASSERT_EQ(texWriteFile(&in, "./out.v2/tex.texture"), 1);
        BasicTexture t{};
        ASSERT_EQ(texReadHeader("./out.v2/tex.texture", &t), 0);
        EXPECT_STREQ(t.name, "tex");  // a dotted folder leaves the name alone
        EXPECT_EQ(t.width, c.width);
        EXPECT_EQ(t.height, c.height);
        // Holds for every format in the table, also for 888 and 565, which store no alpha: the
        // writer marks each file this way.
        EXPECT_EQ(t.flags & kTexAlpha, kTexAlpha);
        TexData out{};
        ASSERT_EQ(readPayload("./out.v2/tex.texture", &out), 1);
        EXPECT_EQ(out.format, c.format);
        EXPECT_EQ(out.width, c.width);
        EXPECT_EQ(out.mip_count, c.mips);
        ASSERT_EQ(out.size, int(pixels.size()));
        EXPECT_EQ(0, std::memcmp(out.data, pixels.data(), pixels.size()));
        texDataFree(&out);
        // All cases use the same name, so the table must forget this record before the next one is
        // read.
        texNameTableResetForTests();
    }
}

TEST_F(TexFileTest, AFailedWriteKeepsTheOldFile) {
    const Bytes pixels = counting(64);
    TexData good{const_cast<uint8_t*>(pixels.data()), 0, kTexFmt8888, 4, 4, 64};
    ASSERT_EQ(texWriteFile(&good, "./keep.texture"), 1);
    const auto before = std::filesystem::file_size("./keep.texture");
    // Shares the pixels and sizes of the good image, so the format is the only possible reason for
    // the refusal.
    TexData unsupported = good;
    unsupported.format = kGlRgba;
    EXPECT_EQ(texWriteFile(&unsupported, "./keep.texture"), 0);
    EXPECT_TRUE(errors_.saw("cant decode compressed texture"));
    // The size alone would not show a file rewritten at equal length, so the old contents are also
    // read back below.
    EXPECT_EQ(std::filesystem::file_size("./keep.texture"), before);
    TexData out{};
    EXPECT_EQ(readPayload("./keep.texture", &out), 1);
    EXPECT_EQ(out.format, kTexFmt8888);
    texDataFree(&out);
}

// The stored name is the path with everything from its last component's first "." made ".dds";
// a path without one is stored unchanged, and reads back without the DDS flag or ".dds" in its folder.
TEST_F(TexFileTest, TheStoredNameTakesDdsOnlyInPlaceOfAnExtension) {
    struct Case {
        const char* path;
        const char* stored;
        const char* name;
        const char* folder;
        bool dds;
    };
    // Only dots in the last component count, so "out.v2" does not lend "plain" an extension. In
    // "tex.v2.texture" the cut is at the first dot, and ".v2" goes as well.
    const Case cases[] = {
        {"noext", "noext", "noext", "noext", false},  // no "/": the folder is the whole text
        {"sub/noext", "sub/noext", "noext", "sub", false},
        {"./out.v2/plain", "./out.v2/plain", "plain", "./out.v2", false},
        {"sub/tex.texture", "sub/tex.dds", "tex", "sub", true},
        {"sub/tex.v2.texture", "sub/tex.dds", "tex", "sub", true},
    };
    const Bytes pixels = counting(64);
    TexData in{const_cast<uint8_t*>(pixels.data()), 0, kTexFmt8888, 4, 4, 64};
    std::filesystem::create_directories("sub");
    std::filesystem::create_directories("out.v2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(texWriteFile(&in, c.path), 1);
        std::ifstream file(c.path, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(file)), {});
        // Has to stop the test here, because the checks below index the header and the name
        // directly.
        ASSERT_GT(bytes.size(), 32u);
        // The first four bytes are the header size, lowest byte first: 32 fixed bytes, the name
        // and its terminator. For "sub/tex.dds" that is 33 + 11 = 44.
        EXPECT_EQ(uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24), uint32_t(33 + std::strlen(c.stored)));
        EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 32), c.stored);
        BasicTexture t{};
        ASSERT_EQ(texReadHeader(c.path, &t), 0);
        EXPECT_STREQ(t.name, c.name);
        EXPECT_STREQ(t.dirname, c.folder);
        EXPECT_EQ((t.flags & kTexDds) != 0, c.dds);
        TexData out{};
        ASSERT_EQ(readPayload(c.path, &out), 1);
        EXPECT_EQ(out.size, 64);
        texDataFree(&out);
        texNameTableResetForTests();
    }
}

TEST_F(TexFileTest, AFileChangedUnderTheClientFailsItsLoadOnce) {
    const Bytes data = dxt1Levels(64, 64, 4);
    const std::string path = write("lib/w/gone.texture", textureFile({}, "texture_library/w/gone.dds", {}, ddsPayload(dxt(kFourDxt1), 64, 64, 4, data)));
    BasicTexture t{};
    ASSERT_EQ(texReadHeader(path.c_str(), &t), 0);
    // Taken before the file changes, to show later that a failed payload read did not alter the
    // record.
    const BasicTexture before = t;

    // Truncated after the header was read: the payload read fails once, the record is kept.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 100);
    errors_.clear();
    FileWrapper* f = fileOpen(path.c_str(), "rb");
    x_fseek(f, t.file_pos, SEEK_SET);
    TexData out{};
    EXPECT_EQ(texReadDdsPayload(t.file_bytes, f, &out, false, false, path.c_str()), 0);
    x_fclose(f);
    EXPECT_EQ(errors_.count(), 1u);
    EXPECT_EQ(out.data, nullptr);
    EXPECT_EQ(0, std::memcmp(&before, &t, sizeof t));

    // Deleted: nothing to read, one line.
    std::filesystem::remove(path);
    testing::internal::CaptureStdout();
    // The function builds the path itself from the library folder, the given folder and the name,
    // and adds ".texture". The null folder leaves nothing between the two slashes in the line
    // below. A missing file is only a printed warning here.
    EXPECT_EQ(texReadHeaderOnly(path.c_str(), nullptr, &out), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Warning: Error loading texture_library//" + path + ".texture\n");
    EXPECT_EQ(out.data, nullptr);
}

TEST_F(TexFileTest, TheHeaderOnlyReadUsesTheLibraryFolder) {
    // World level 1 takes one level from 1024 x 1024, and the file has two, so a reduction is
    // possible.
    texSetReductionLevels(1, 0);
    const Bytes data = dxt1Levels(1024, 1024, 2);
    // The path is relative to the temporary working directory, which is where the library folder
    // is looked for in this test.
    write("texture_library/World/slab.texture", textureFile({}, "texture_library/World/slab.dds", {},
                                                             ddsPayload(dxt(kFourDxt1), 1024, 1024, 2, data)));
    TexData out{};
    ASSERT_EQ(texReadHeaderOnly("slab", "World", &out), 1);
    // Half the stored width: the reduction applies on this route too, and the texture counts as a
    // world texture.
    EXPECT_EQ(out.width, 512);
    EXPECT_EQ(out.format, kGlDxt1);
    texDataFree(&out);
}

}  // namespace
