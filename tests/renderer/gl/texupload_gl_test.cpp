// ".texture" files in every stored format, written, read, uploaded through render command 15 on
// the real driver and read back through render command 13.
#include "file/file.h"
#include "platform/media/glapi.h"
#include "renderer/texfile.h"
#include "renderer/texture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rttexture.h"
#include "renderthread/wcw.h"
#include "support/gl/glharness.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "../texkit.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The context on the main thread: levels beyond 0 are asked of GL directly.
class TexUpload : public vtrtest::GlFixture {
protected:
    TexUpload() { threaded_ = false; }
    // The reduction levels are state outside the fixture and one test here raises them, so they go
    // back to zero even when a failed assertion ended that test early.
    void TearDown() override {
        texSetReductionLevels(0, 0);
        vtrtest::GlFixture::TearDown();
    }
    vtrtest::TempDir dir_;
    // Members are initialised in order of declaration and this one needs dir_.path(), so it has to
    // stay below dir_.
    vtrtest::ScopedCwd cwd_{dir_.path()};
};

// RGBA test pictures, one per level: colour ramps with an alpha ramp, different per level.
Bytes picture(int w, int h, int seed) {
    Bytes b(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &b[(size_t(y) * w + x) * 4];
            // The casts wrap instead of clamping: in the red ramp with seed 0, x = 7 gives 259,
            // stored as 3. Neighbouring texels thus differ clearly, and a swapped row, column or
            // channel shows up in the comparison.
            p[0] = uint8_t(x * 37 + seed * 11), p[1] = uint8_t(y * 53 + seed * 7), p[2] = uint8_t((x ^ y) * 29 + seed);
            p[3] = uint8_t(255 - x * 17 - y * 3);
        }
    return b;
}

// One level in a stored format, and what GL should give back for it as RGBA.
struct Encoded {
    Bytes stored, expected;
};

uint8_t five(uint8_t v) { return uint8_t(v >> 3); }
// Repeats the top bits in the freed low ones so that both ends of the range are reached: 31
// becomes 255, 16 becomes 132 and 0 stays 0.
uint8_t widen5(unsigned v) { return uint8_t((v << 3) | (v >> 2)); }

// Builds the stored bytes and the RGBA expected back side by side. What a format loses is taken
// out of the expectation as well, so a test can compare exactly for the uncompressed formats.
Encoded encode(uint32_t format, const Bytes& rgba, int w, int h) {
    Encoded e;
    const size_t n = size_t(w) * h;
    // Low byte first: 0x8000 is stored as 00 80.
    auto put16 = [&](unsigned v) { e.stored.push_back(uint8_t(v)), e.stored.push_back(uint8_t(v >> 8)); };
    // For the DXT formats the condition is false at once and the loop is passed over, because they
    // are compressed from the whole picture further down.
    for (size_t i = 0; i < n && !(format >= kGlDxt1 && format <= kGlDxt5); ++i) {
        const uint8_t r = rgba[4 * i], g = rgba[4 * i + 1], b = rgba[4 * i + 2], a = rgba[4 * i + 3];
        switch (format) {
        case kTexFmt8888:
            // Stored blue first, while the expectation is in RGBA order; the 24-bit case does the
            // same and expects 255 for the alpha it has no room for.
            e.stored.insert(e.stored.end(), {b, g, r, a});
            e.expected.insert(e.expected.end(), {r, g, b, a});
            break;
        case kTexFmt888:
            e.stored.insert(e.stored.end(), {b, g, r});
            e.expected.insert(e.expected.end(), {r, g, b, 255});
            break;
        case kTexFmt1555:
            // Alpha shrinks to the top bit: 128 sets it and is expected as 255, 127 leaves it
            // clear and is expected as 0. With r 255, g 0, b 8 and a 200 the word is 0xFC01.
            put16((a >= 128 ? 0x8000u : 0u) | unsigned(five(r)) << 10 | unsigned(five(g)) << 5 | five(b));
            e.expected.insert(e.expected.end(), {widen5(five(r)), widen5(five(g)), widen5(five(b)), uint8_t(a >= 128 ? 255 : 0)});
            break;
        case kTexFmt565:
            // Green is stored with six bits: 12 goes in as 3, and the expectation below halves
            // that to 1 and widens it to 8.
            put16(unsigned(five(r)) << 11 | unsigned(g >> 2) << 5 | five(b));
            // Sent as 1-5-5-5: green keeps its top five bits.
            e.expected.insert(e.expected.end(), {widen5(five(r)), widen5(unsigned(g >> 2) >> 1), widen5(five(b)), 255});
            break;
        case kTexFmt4444:
            put16(unsigned(a >> 4) << 12 | unsigned(r >> 4) << 8 | unsigned(g >> 4) << 4 | unsigned(b >> 4));
            // Multiplying by 17 copies the four bits into both halves of the byte: 0xA becomes
            // 170, which is 0xAA.
            e.expected.insert(e.expected.end(), {uint8_t((r >> 4) * 17), uint8_t((g >> 4) * 17), uint8_t((b >> 4) * 17),
                                                 uint8_t((a >> 4) * 17)});
            break;
        }
    }
    if (format >= kGlDxt1 && format <= kGlDxt5) {
        const int flags = format == kGlDxt1 ? squish::kDxt1 : format == kGlDxt3 ? squish::kDxt3 : squish::kDxt5;
        // The size counts whole 4x4 blocks, so even a 1x1 level of a chain takes a full block.
        e.stored.resize(size_t(squish::GetStorageRequirements(w, h, flags)));
        squish::CompressImage(rgba.data(), w, h, e.stored.data(), flags);
        e.expected.resize(n * 4);
        // The expectation is the decoded blocks and not the source picture. Compression loss
        // therefore does not count, and the tolerance only has to cover differences between this
        // decoder and the driver's.
        squish::DecompressImage(e.expected.data(), w, h, e.stored.data(), flags);
    }
    return e;
}

int maxDifference(const Bytes& a, const Bytes& b) {
    // One more than two bytes can differ by, so a wrong size fails under every tolerance.
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// Reads a written file back as the texture loader does.
TexData readBack(const char* path) {
    BasicTexture t{};
    EXPECT_EQ(texReadHeader(path, &t), 0);
    // Only file_pos and file_bytes are used from the header, so its cached levels are released
    // here; free also accepts null.
    std::free(t.mip_cache);
    FileWrapper* f = fileOpen(path, "rb");
    // The payload is read from the current position, so the seek has to come before the read. The
    // caller owns the result and releases it with texDataFree.
    x_fseek(f, t.file_pos, SEEK_SET);
    TexData data{};
    EXPECT_EQ(texReadDdsPayload(t.file_bytes, f, &data, false, false, path), 1);
    x_fclose(f);
    return data;
}

uint32_t upload(const TexData& data) {
    const uint32_t name = rdrAllocTexName();
    // A file with a single level is written with a mip_count of 0, yet the upload needs at least
    // one level, hence the max.
    const RtTexImageParams p{uint16_t(data.width), uint16_t(data.height), 0, 0,
                             kTexUpChain | kTexUpClampS | kTexUpClampT | texUploadLevelFlags(std::max(data.mip_count, 1)),
                             name, 0, data.format, kGlRgba8};
    EXPECT_TRUE(rdrQueueTexImage(p, data.data, size_t(data.size)));
    return name;
}

Bytes readLevel0(uint32_t name, int w, int h, uint32_t format = GL_RGBA, int components = 4) {
    Bytes out(size_t(w) * h * components);
    RtTexReadBackCmd c{name, nullptr, nullptr, GL_UNSIGNED_BYTE, format, out.data()};
    rdrQueue(RDRCMD_TEX_READ_BACK, &c, sizeof c);
    // The command carries a pointer into out, so the queue has to be drained before out is
    // returned and read.
    rdrQueueFlush();
    return out;
}

TEST_F(TexUpload, WrittenFilesOfEveryFormatReadBackAsTheirSource) {
    VTR_SKIP_WITHOUT_GL();
    struct Case {
        const char* what;
        uint32_t format;
        int width, height, levels, tolerance;
    };
    // Chains run down to 1x1 with each side held at 1: 8x2 goes 8x2, 4x1, 2x1, 1x1, which makes
    // four levels. The 5x3 picture in 888 has rows of 15 bytes, which are not a multiple of four.
    const Case cases[] = {
        {"8888", kTexFmt8888, 8, 4, 1, 0},        {"1555", kTexFmt1555, 4, 4, 1, 0},
        {"4444", kTexFmt4444, 4, 8, 1, 0},        {"888", kTexFmt888, 5, 3, 1, 0},
        {"565", kTexFmt565, 4, 2, 1, 0},          {"1x1", kTexFmt8888, 1, 1, 1, 0},
        {"8888 chain", kTexFmt8888, 8, 2, 4, 0},  {"888 chain", kTexFmt888, 4, 8, 4, 0},
        {"DXT1 chain", kGlDxt1, 16, 16, 5, 2},    {"DXT3", kGlDxt3, 8, 8, 1, 2},
        {"DXT5 chain", kGlDxt5, 8, 4, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes stored;
        std::vector<Bytes> expected;
        for (int level = 0, w = c.width, h = c.height; level < c.levels; ++level, w = std::max(1, w / 2), h = std::max(1, h / 2)) {
            Encoded e = encode(c.format, picture(w, h, level), w, h);
            stored.insert(stored.end(), e.stored.begin(), e.stored.end());
            expected.push_back(e.expected);
        }
        // Only borrows the bytes of stored, which must live until the file is written.
        TexData in{stored.data(), c.levels > 1 ? c.levels : 0, c.format, c.width, c.height, int(stored.size())};
        ASSERT_EQ(texWriteFile(&in, "./fixture.texture"), 1);
        TexData data = readBack("./fixture.texture");
        ASSERT_EQ(data.size, int(stored.size()));
        const uint32_t name = upload(data);
        texDataFree(&data);
        EXPECT_LE(maxDifference(readLevel0(name, c.width, c.height), expected[0]), c.tolerance);
        // The other levels of a chain, asked of GL itself (the context is this thread's).
        for (int level = 1, w = c.width / 2, h = c.height / 2; level < c.levels; ++level, w /= 2, h /= 2) {
            // The shorter side reaches 0 before the chain ends: for 8x2, h is 0 from level 2 on,
            // and the clamp turns that into the 1 GL reports.
            const int lw = std::max(w, 1), lh = std::max(h, 1);
            GLint gotWidth = 0;
            // Nothing is bound here: these queries count on the texture still being bound to
            // GL_TEXTURE_2D after the read back of level 0.
            platGl().GetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &gotWidth);
            EXPECT_EQ(gotWidth, lw) << "level " << level;
            Bytes got(size_t(lw) * lh * 4);
            platGl().GetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
            EXPECT_LE(maxDifference(got, expected[size_t(level)]), c.tolerance) << "level " << level;
        }
        rdrQueue4(RDRCMD_TEX_DELETE, name);
    }
    rdrQueueFlush();
}

TEST_F(TexUpload, AReducedDxtImageUploadsItsKeptLevel) {
    VTR_SKIP_WITHOUT_GL();
    // Has to be set before the file is read back, since the reduction shows in the data the
    // payload read returns.
    texSetReductionLevels(3, 0);
    Bytes stored;
    // 512 down to 1 makes ten levels, the count given to the file below.
    for (int s = 512; s >= 1; s /= 2) {
        Encoded e = encode(kGlDxt1, picture(s, s, s), s, s);
        stored.insert(stored.end(), e.stored.begin(), e.stored.end());
    }
    TexData in{stored.data(), 10, kGlDxt1, 512, 512, int(stored.size())};
    ASSERT_EQ(texWriteFile(&in, "./big.texture"), 1);
    TexData data = readBack("./big.texture");
    // Two halvings, 512 to 256 to 128, drop two of the ten levels and leave eight.
    EXPECT_EQ(data.width, 128);
    EXPECT_EQ(data.mip_count, 8);
    const uint32_t name = upload(data);
    texDataFree(&data);
    int32_t w = 0, h = 0;
    // Asks for the size alone: the pixel pointer is null, and w and h are filled in by the time
    // the flush returns.
    RtTexReadBackCmd size{name, &w, &h, 0, 0, nullptr};
    rdrQueue(RDRCMD_TEX_READ_BACK, &size, sizeof size);
    rdrQueueFlush();
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 128);
}

TEST_F(TexUpload, AMipmappedChainShortOfOneTexelStillSamples) {
    VTR_SKIP_WITHOUT_GL();
    // A file may hold fewer levels than its size allows; under mipmap filtering GL would take
    // such a texture as incomplete and sample nothing (the draw keeps the primary colour).
    struct Case {
        int levels;
    };
    // A full chain for 8x8 has four levels (8, 4, 2, 1), so the first two cases are short and the
    // last is the complete one to compare with.
    for (const Case c : {Case{1}, Case{2}, Case{4}}) {
        SCOPED_TRACE(c.levels);
        Bytes stored;
        for (int level = 0, s = 8; level < c.levels; ++level, s /= 2)
            for (int i = 0; i < s * s; ++i) stored.insert(stored.end(), {40, 200, 90, 255});  // BGRA
        // The state cache outlives the context of an earlier test, and this draw binds behind it.
        WCW_ReadState();
        const uint32_t name = rdrAllocTexName();
        // Unlike upload(), this asks for mipmap filtering, without which a missing level would not
        // matter.
        const RtTexImageParams p{8, 8, 0, 0, kTexUpChain | kTexUpMipmap | texUploadLevelFlags(c.levels), name, 0,
                                 kTexFmt8888, kGlRgba8};
        ASSERT_TRUE(rdrQueueTexImage(p, stored.data(), stored.size()));
        // The texture must exist before the direct GL calls below bind it.
        rdrQueueFlush();
        const PlatGlApi& gl = platGl();
        gl.ActiveTextureARB(GL_TEXTURE0_ARB);
        gl.BindTexture(GL_TEXTURE_2D, name);
        gl.Enable(GL_TEXTURE_2D);
        gl.TexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLfloat(GL_REPLACE));
        // With both matrices at identity, the quad from -1 to 1 covers the whole window, the
        // centre pixel included.
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.Disable(GL_DEPTH_TEST);
        // Black is what the pixel would show if the texture were not sampled; GL_REPLACE keeps
        // this colour out of the result otherwise.
        gl.Color4ub(0, 0, 0, 255);
        gl.Begin(GL_QUADS);
        gl.TexCoord2f(0, 0), gl.Vertex2f(-1, -1);
        gl.TexCoord2f(1, 0), gl.Vertex2f(1, -1);
        gl.TexCoord2f(1, 1), gl.Vertex2f(1, 1);
        gl.TexCoord2f(0, 1), gl.Vertex2f(-1, 1);
        gl.End();
        gl.Disable(GL_TEXTURE_2D);
        const Bytes pixel = readRgba(vtrtest::kGlWindowWidth / 2, vtrtest::kGlWindowHeight / 2, 1, 1);
        // The stored BGRA texel 40, 200, 90 seen as RGBA.
        EXPECT_EQ(pixel, (Bytes{90, 200, 40, 255}));
        rdrQueue4(RDRCMD_TEX_DELETE, name);
    }
    rdrQueueFlush();
}

TEST_F(TexUpload, AJpegTextureUploadsPadded) {
    VTR_SKIP_WITHOUT_GL();
    const textest::Bytes jpeg = textest::flatJpeg(5, 3, 30, 140, 220);
    const std::string path = dir_.file("j.bin");
    textest::writeFile(path, jpeg);
    FileWrapper* f = fileOpen(("//" + path).c_str(), "rb");
    TexData data{};
    ASSERT_EQ(texReadJpegPayload(int(jpeg.size()), f, &data, path.c_str()), 1);
    x_fclose(f);
    const uint32_t name = rdrAllocTexName();
    const RtTexImageParams p{uint16_t(data.width), uint16_t(data.height), 0, 0, 0, name, 0, kGlRgb, GL_RGB8};
    ASSERT_TRUE(rdrQueueTexImage(p, data.data, size_t(data.size)));
    // The 5x3 picture is expected as 8x4 with three bytes a texel, 96 bytes in all. The whole
    // buffer is compared, padding included, so data is freed only afterwards.
    EXPECT_EQ(readLevel0(name, 8, 4, GL_RGB, 3), Bytes(data.data, data.data + data.size));
    texDataFree(&data);
}

}  // namespace
