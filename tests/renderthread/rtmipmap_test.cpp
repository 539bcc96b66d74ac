// Image scaling and mip levels: the power-of-two rounding, the level chain, the fast paths and
// the general scaler, and the pixel-store states around the uploads.
#include "rtfixture.h"

#include "renderthread/rtmipmap.h"

#include <cstring>
#include <map>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One level as the sink received it. The image is an owned copy, so it can be compared after the
// builder has returned.
struct Level {
    int level, width, height;
    Bytes image;
};

// The component count must match the format given to the builder, because the sink is not told the
// format and sizes its copy from this field.
struct Collect {
    int components;
    std::vector<Level> levels;
};

// Levels are taken as tightly packed: a 2 x 1 level of 4 components is 8 bytes with no row
// padding. The context is the Collect that the RtMipmapSink was built with.
void collect(void* context, int level, int width, int height, const uint8_t* image, bool) {
    auto* c = static_cast<Collect*>(context);
    c->levels.push_back({level, width, height, Bytes(image, image + size_t(width) * height * c->components)});
}

// A tight test image whose bytes differ by column, row and component, so swapped axes or
// components change the result. Values wrap at 256: x = 63, y = 63, component 0 is 504 and is
// stored as 248.
Bytes gradient(int width, int height, int components) {
    Bytes b(size_t(width) * height * components);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c) b[(size_t(y) * width + x) * components + c] = uint8_t(x * 3 + y * 5 + c * 40);
    return b;
}

// The halfway point goes up: 3 lies midway between 2 and 4 and gives 4, and 6 gives 8. Below it
// the side shrinks, as 300 does under 384 and 1500 under 1536.
TEST(Mipmaps, SidesRoundToTheNearerPowerOfTwo) {
    const std::pair<int, int> cases[] = {{300, 256}, {200, 256}, {1, 1}, {3, 4}, {5, 4}, {6, 8}, {7, 8}, {1024, 1024}, {1500, 1024}, {1600, 2048}};
    for (auto [n, p] : cases) EXPECT_EQ(rtNearestPow2(n), p) << n;
}

// A size limit of 0 means no limit, while 64 caps both sides before the chain starts. A side that
// has reached 1 stays there while the other goes on halving, so 1 x 8 takes four levels.
TEST(Mipmaps, LevelsRunDownToOneByOne) {
    struct Case {
        int width, height, maxSize;
        std::vector<std::pair<int, int>> sizes;
    };
    const Case cases[] = {
        {300, 200, 0, {{256, 256}, {128, 128}, {64, 64}, {32, 32}, {16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}}},
        {1, 8, 0, {{1, 8}, {1, 4}, {1, 2}, {1, 1}}},
        {300, 200, 64, {{64, 64}, {32, 32}, {16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}}},
        {1, 1, 0, {{1, 1}}},
    };
    for (const Case& c : cases) {
        Collect got{4, {}};
        const RtMipmapSink sink{c.maxSize, kRtTightStore, &collect, &got};
        const Bytes image = gradient(c.width, c.height, 4);
        ASSERT_EQ(rtBuildMipmapLevels(&sink, c.width, c.height, GL_RGBA, image.data()), 0);
        // A fatal check, because the loop below indexes the collected levels by the expected
        // count.
        ASSERT_EQ(got.levels.size(), c.sizes.size()) << c.width << "x" << c.height;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            EXPECT_EQ(got.levels[i].level, int(i));
            EXPECT_EQ(got.levels[i].width, c.sizes[i].first);
            EXPECT_EQ(got.levels[i].height, c.sizes[i].second);
        }
    }
}

// A bad size answers 100901 and an unsupported format 100900. The size is checked first: height -1
// together with GL_BGRA gives the size error. No level may reach the sink on failure.
TEST(Mipmaps, BadSizesAndFormatsAnswerGluErrors) {
    Collect got{4, {}};
    const RtMipmapSink sink{0, kRtTightStore, &collect, &got};
    const Bytes image(64, 1);
    EXPECT_EQ(rtBuildMipmapLevels(&sink, 0, 4, GL_RGBA, image.data()), 100901);
    EXPECT_EQ(rtBuildMipmapLevels(&sink, 4, -1, GL_BGRA, image.data()), 100901);
    EXPECT_EQ(rtBuildMipmapLevels(&sink, 4, 4, GL_BGRA, image.data()), 100900);
    EXPECT_TRUE(got.levels.empty());
    uint8_t out[4];
    EXPECT_EQ(rtScaleImageStored(GL_BGRA, 2, 2, image.data(), kRtTightStore, 1, 1, out, kRtTightStore), 100900);
    EXPECT_EQ(rtScaleImageFast(2, 1, 0x80E1, 2, image.data(), 1, out), 100900);
    // The component count doubles as the test for a supported format: GL_BGR has no entry and
    // answers 0.
    const std::pair<uint32_t, int> components[] = {{GL_COLOR_INDEX, 1}, {GL_ALPHA, 1}, {GL_LUMINANCE, 1},
                                                   {GL_LUMINANCE_ALPHA, 2}, {GL_RGB, 3}, {GL_RGBA, 4}, {GL_BGR, 0}};
    for (auto [format, n] : components) EXPECT_EQ(rtComponentsForFormat(format), n) << format;
}

TEST(Mipmaps, TheBoxPathTruncatesAndTheGeneralScalerTakesTheRest) {
    const Bytes quad = {1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6, 4, 5, 6, 7};
    uint8_t out[4];
    // The arguments run source width, target width, format, source height, source, target height,
    // target. The first component averages (1 + 2 + 3 + 4) / 4 = 2.5, which truncates to 2.
    ASSERT_EQ(rtScaleImageFast(2, 1, GL_RGBA, 2, quad.data(), 1, out), 0);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{2, 3, 4, 5}));

    // A 64 x 64 RGBA level halves by the box, an RGB one through the general scaler, whose
    // neighbourhoods drift from the exact halves.
    const Bytes rgba = gradient(64, 64, 4), rgb = gradient(64, 64, 3);
    Bytes fast(32 * 32 * 4), general(32 * 32 * 4), rgbFast(32 * 32 * 3), rgbGeneral(32 * 32 * 3);
    rtScaleImageFast(64, 32, GL_RGBA, 64, rgba.data(), 32, fast.data());
    rtScaleImageStored(GL_RGBA, 64, 64, rgba.data(), kRtTightStore, 32, 32, general.data(), kRtTightStore);
    rtScaleImageFast(64, 32, GL_RGB, 64, rgb.data(), 32, rgbFast.data());
    rtScaleImageStored(GL_RGB, 64, 64, rgb.data(), kRtTightStore, 32, 32, rgbGeneral.data(), kRtTightStore);
    EXPECT_NE(fast, general);
    // Equality here shows that the fast entry hands a three-component image to the general scaler;
    // the inequality above shows that it does not do so for RGBA.
    EXPECT_EQ(rgbFast, rgbGeneral);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const size_t o = (size_t(y) * 32 + x) * 4, i = (size_t(2 * y) * 64 + 2 * x) * 4;
            // The four source pixels are the one at i, its right neighbour 4 bytes on, and the
            // same pair one row down, where a row is 64 x 4 = 256 bytes. Integer division gives
            // the truncation the box path must match.
            ASSERT_EQ(fast[o], (rgba[i] + rgba[i + 4] + rgba[i + 256] + rgba[i + 260]) / 4);
        }
}

TEST(Mipmaps, TheGeneralScalerMagnifiesBilinearlyAndShrinksByItsNeighbourhood) {
    const Bytes grey = {0, 100, 200, 44};
    Bytes big(9);
    ASSERT_EQ(rtScaleImageStored(GL_LUMINANCE, 2, 2, grey.data(), kRtTightStore, 3, 3, big.data(), kRtTightStore), 0);
    // The corners keep their source values, the edge midpoints are means of two, such as (100 +
    // 44) / 2 = 72, and the centre is the mean of all four, 344 / 4 = 86.
    EXPECT_EQ(big, (Bytes{0, 50, 100, 100, 86, 72, 200, 122, 44}));
    const Bytes row = {10, 20, 30, 40};
    Bytes half(2);
    rtScaleImageStored(GL_LUMINANCE, 4, 1, row.data(), kRtTightStore, 2, 1, half.data(), kRtTightStore);
    // A plain two-pixel mean would give 15 and 35. The second value is 40 because the general
    // scaler picks its own neighbourhood, so replacing it by a box would change images.
    EXPECT_EQ(half, (Bytes{15, 40}));
}

TEST(Mipmaps, PixelStoresShapeTheRowsReadAndWritten) {
    // 3 x 2 RGB with rows padded to 4 bytes, one row and one pixel skipped.
    const RtPixelStore padded{0, 4, 1, 1};
    // Three pixels are 9 bytes, padded to 12, and one skipped row makes three rows. The pixels
    // start at byte 12 + 3 = 15 and end exactly at 36. The 0xEE filler would show in the scaled
    // result if a skipped or padding byte were read.
    Bytes in(12 * 3, 0xEE);
    const Bytes tight = gradient(3, 2, 3);
    for (int y = 0; y < 2; ++y) std::memcpy(&in[size_t(y + 1) * 12 + 3], &tight[size_t(y) * 9], 9);
    Bytes a(5 * 4 * 3), b(5 * 4 * 3);
    rtScaleImageStored(GL_RGB, 3, 2, in.data(), padded, 5, 4, a.data(), kRtTightStore);
    rtScaleImageStored(GL_RGB, 3, 2, tight.data(), kRtTightStore, 5, 4, b.data(), kRtTightStore);
    EXPECT_EQ(a, b);
    // A row length overrides the width: 7 pixels x 3 bytes = 21, rounded up to the alignment of 8,
    // is 24. With row length 0 the width counts, and alignment 1 adds no padding.
    EXPECT_EQ(rtStoreRowStride(RtPixelStore{7, 8, 0, 0}, 2, 3), 24);
    EXPECT_EQ(rtStoreRowStride(RtPixelStore{0, 1, 0, 0}, 5, 3), 15);

    // The same layout now goes through the level builder. The store describes the caller's image
    // only, so each level must equal the one built from the tight copy.
    Collect got{3, {}};
    const RtMipmapSink sink{0, padded, &collect, &got};
    ASSERT_EQ(rtBuildMipmapLevels(&sink, 3, 2, GL_RGB, in.data()), 0);
    Collect want{3, {}};
    const RtMipmapSink tightSink{0, kRtTightStore, &collect, &want};
    ASSERT_EQ(rtBuildMipmapLevels(&tightSink, 3, 2, GL_RGB, tight.data()), 0);
    ASSERT_EQ(got.levels.size(), want.levels.size());
    for (size_t i = 0; i < got.levels.size(); ++i) EXPECT_EQ(got.levels[i].image, want.levels[i].image) << i;
}

// The GL side: the states it reads, the images it uploads and the unpack state it leaves.
std::map<GLenum, GLint>& glState() {
    static std::map<GLenum, GLint> state;
    return state;
}
std::vector<std::pair<int, Bytes>>& uploaded() {
    static std::vector<std::pair<int, Bytes>> list;
    return list;
}

class MipmapsOnGl : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        glState() = {{GL_MAX_TEXTURE_SIZE, 2048}, {GL_UNPACK_ALIGNMENT, 4}, {GL_PACK_ALIGNMENT, 4}};
        uploaded().clear();
        // A state that was never set answers 0, so row length and skips start at 0 without being
        // listed above.
        rec_.backing.GetIntegerv = [](GLenum name, GLint* out) { *out = glState().count(name) ? glState()[name] : 0; };
        rec_.backing.PixelStorei = [](GLenum name, GLint value) { glState()[name] = value; };
        rec_.backing.TexImage2D = [](GLenum, GLint level, GLint, GLsizei w, GLsizei h, GLint, GLenum, GLenum,
                                     const void* data) {
            // Read as GL would with the unpack state in force.
            const RtPixelStore s{glState()[GL_UNPACK_ROW_LENGTH], glState()[GL_UNPACK_ALIGNMENT],
                                 glState()[GL_UNPACK_SKIP_ROWS], glState()[GL_UNPACK_SKIP_PIXELS]};
            // Three bytes a pixel are assumed, so tests that reach an upload must use GL_RGB. The
            // state is read at the moment of the call, which catches a builder that sets its
            // unpack state too late or restores it too early.
            const int64_t stride = rtStoreRowStride(s, w, 3);
            Bytes image;
            for (int y = 0; y < h; ++y) {
                const auto* row = static_cast<const uint8_t*>(data) + (y + s.skipRows) * stride + s.skipPixels * 3;
                image.insert(image.end(), row, row + w * 3);
            }
            uploaded().push_back({level, image});
        };
    }
};

TEST_F(MipmapsOnGl, OwnLevelsAreTightWhateverThePackStateSays) {
    // A pack state that, followed, would write far past each level's buffer.
    glState()[GL_PACK_ROW_LENGTH] = 4096;
    glState()[GL_PACK_SKIP_ROWS] = 64;
    // Rows of 5 RGB pixels are 15 bytes and the image is tight, so the alignment must be 1; with
    // 4, each row would be taken as 16 bytes long.
    glState()[GL_UNPACK_ALIGNMENT] = 1;
    const Bytes image = gradient(5, 3, 3);
    ASSERT_EQ(rtBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, 5, 3, GL_RGB, image.data()), 0);
    Collect want{3, {}};
    const RtMipmapSink sink{0, kRtTightStore, &collect, &want};
    rtBuildMipmapLevels(&sink, 5, 3, GL_RGB, image.data());
    ASSERT_EQ(uploaded().size(), want.levels.size());
    for (size_t i = 0; i < want.levels.size(); ++i) EXPECT_EQ(uploaded()[i].second, want.levels[i].image) << i;
    // The caller's unpack state is back.
    EXPECT_EQ(glState()[GL_UNPACK_ALIGNMENT], 1);
    EXPECT_EQ(glState()[GL_UNPACK_ROW_LENGTH], 0);
    EXPECT_EQ(rtBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, 0, 3, GL_RGB, image.data()), 100901);
    EXPECT_EQ(rtBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, 4, 4, GL_BGRA, image.data()), 100900);
}

TEST_F(MipmapsOnGl, ThePowerOfTwoImageGoesUpAsTheCallerGaveIt) {
    glState()[GL_UNPACK_ALIGNMENT] = 4;
    // 2 x 2 RGB rows padded to 8 bytes for the caller's alignment of 4.
    const Bytes padded = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    ASSERT_EQ(rtBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, 2, 2, GL_RGB, padded.data()), 0);
    ASSERT_EQ(uploaded().size(), 2u);
    // Level 0 needs the caller's alignment still in force. Read as tight, the second row would
    // start at byte 6, in the padding, and begin 0, 0, 7 instead of 7, 8, 9.
    EXPECT_EQ(uploaded()[0].second, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(glState()[GL_UNPACK_ALIGNMENT], 4);
}

}  // namespace
