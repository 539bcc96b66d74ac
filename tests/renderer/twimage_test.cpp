// Text-on-texture pixel primitives: conversions, blits, tiling, kernels and the three filters.
#include "renderer/texfile.h"
#include "renderer/texwords.h"
#include "renderer/twimage.h"
#include "texwordkit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace twtest;

namespace {

// The module keeps state between calls, such as its count of work done, so it is reset on both
// sides of a test. The blit test below checks that count exactly and needs it to start from zero.
class TwImageTest : public ::testing::Test {
protected:
    void SetUp() override { texWordsResetStateForTests(); }
    void TearDown() override { texWordsResetStateForTests(); }
};

// Copies the bytes into a malloc buffer that the caller releases with texDataFree. The size is the
// number of bytes given and not what format and dimensions call for, so a test can build data that
// is too short.
TexData rawOf(uint32_t format, std::vector<uint8_t> bytes, int w, int h) {
    TexData d{};
    d.data = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(d.data, bytes.data(), bytes.size());
    d.format = format;
    d.width = w;
    d.height = h;
    d.size = int(bytes.size());
    return d;
}

TEST_F(TwImageTest, EveryFormatConvertsToRgbaOnceAndASecondCallChangesNothing) {
    // Each case is two pixels side by side. The two BGR kinds swap red and blue, formats without
    // alpha get 255, and an unknown format passes through as if it were RGBA already.
    struct Case {
        const char* name;
        uint32_t format;
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
    } cases[] = {
        {"BGRA", kTexFmt8888, {1, 2, 3, 4, 5, 6, 7, 8}, {3, 2, 1, 4, 7, 6, 5, 8}},
        {"BGR", kTexFmt888, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 255, 6, 5, 4, 255}},
        {"RGB8", 0x8051, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"RGBA8", 0x8058, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"other", 0x1234, {9, 8, 7, 6, 5, 4, 3, 2}, {9, 8, 7, 6, 5, 4, 3, 2}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TexData d = rawOf(c.format, c.in, 2, 1);
        const uint8_t* px = texWordImageToRGBA(&d);
        ASSERT_NE(px, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(px, px + 8), c.out);
        // The conversion works on the TexData itself and rewrites its format. That is how the
        // second call knows there is nothing left to do; otherwise it would swap red and blue back
        // again.
        EXPECT_EQ(d.format, 0x8058u);
        EXPECT_EQ(texWordImageToRGBA(&d), px);
        EXPECT_EQ(std::vector<uint8_t>(px, px + 8), c.out) << "second call";
        texDataFree(&d);
    }
    // Data shorter than its size claims is refused rather than read past.
    TexData shortData = rawOf(kTexFmt888, {1, 2, 3}, 2, 2);
    // Four pixels of three bytes need 12 bytes and only 3 are there. The data still belongs to the
    // caller after the refusal.
    EXPECT_EQ(texWordImageToRGBA(&shortData), nullptr);
    texDataFree(&shortData);
}

// A 10-wide picture whose column i has red i.
struct Columns {
    std::vector<uint8_t> px;
    TwImage image;
    explicit Columns(int w = 10, int h = 2) : px(size_t(w * h * 4)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[size_t((y * w + x) * 4)];
                // Red tells which source column a drawn pixel came from, and green, from 100 up,
                // which row.
                p[0] = uint8_t(x), p[1] = uint8_t(100 + y), p[2] = 200, p[3] = 255;
            }
        // The image points into px and doesn't own it, so a copy of this struct would go on
        // pointing at the first one's pixels. The row step is in bytes here.
        image = TwImage{px.data(), w, h, w * 4};
    }
};

TEST_F(TwImageTest, StraightBlitsClipAtTheEdgesAndColouriseBy8Bits) {
    Columns src;
    std::vector<uint8_t> canvas(16 * 4 * 4, 0);
    // A target's last number is its row step in pixels, unlike an image's, which is in bytes.
    TwTarget dst{canvas.data(), 16, 4, 16};
    const TwColors plain{{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, kTwColorNone};
    // Starting at -3 cuts off source columns 0 to 2, so columns 3 to 9 land on 0 to 6 and the rest
    // of the row stays empty.
    twBlit(plain, dst, src.image, -3, 0, 10, 2, 0, kTwColorNone, false, false);
    for (int x = 0; x < 16; ++x) {
        const uint8_t* p = &canvas[size_t(x) * 4];
        if (x <= 6)
            EXPECT_EQ(p[0], x + 3) << x;
        else
            EXPECT_EQ(p[3], 0) << "column " << x << " stays empty";
    }
    // Mode 1 with opaque white darkens every channel, alpha too, by one step.
    std::fill(canvas.begin(), canvas.end(), 0);
    std::vector<uint8_t> white(4 * 2 * 4, 255);
    // The colour is multiplied in and the product shifted down by 8 bits: 255 x 255 / 256 is 254
    // once the fraction is dropped.
    twBlit(plain, dst, TwImage{white.data(), 4, 2, 16}, 0, 0, 4, 2, 0, kTwColorOne, false, false);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(canvas[size_t(c)], 254);
    // Right and bottom edges clip.
    std::fill(canvas.begin(), canvas.end(), 0);
    // From 12, 3 only four columns and one row still fit into the 16 by 4 target, so its last
    // pixel shows source column 3.
    twBlit(plain, dst, src.image, 12, 3, 10, 2, 0, kTwColorNone, false, false);
    EXPECT_EQ(canvas[size_t((3 * 16 + 15) * 4)], 3);
    // The work counter adds up bytes written after clipping: 7 x 2, 4 x 2 and 4 x 1 pixels of four
    // bytes make 56 + 32 + 16 = 104.
    EXPECT_EQ(texWordsGetWorkDone(), uint32_t(4 * 7 * 2 + 4 * 4 * 2 + 4 * 4 * 1));
}

// A colourised blit of mixed bytes (a width no multiple of four, drawn at an offset so that rows
// start anywhere): a byte-exact golden.
TEST_F(TwImageTest, AColourisedBlitOfMixedBytesMatchesItsGolden) {
    constexpr int kW = 37, kH = 9;
    uint32_t seed = 777;
    // The drawn area ends at column 40 and row 11, inside the 41 by 12 canvas, so nothing is
    // clipped. The canvas starts out as 7s, and a stray write into the border therefore changes
    // the hash too.
    std::vector<uint8_t> src(size_t(kW) * kH * 4), canvas(size_t(41) * 12 * 4, 7);
    // A fixed seed and wrapping 32-bit arithmetic give the same bytes on every run; the top byte
    // of each step is used because the low bits of such a generator repeat quickly.
    for (uint8_t& b : src) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    const TwColors tint{{0x80C0FF3Fu, 0, 0, 0}, kTwColorOne};
    twBlit(tint, TwTarget{canvas.data(), 41, 12, 41}, TwImage{src.data(), kW, kH, kW * 4}, 3, 2, kW, kH, 0, kTwColorOne,
           false, false);
    // An FNV-1a hash over the whole canvas. It depends on the order of the bytes as well as on
    // their values, so a shifted row shows up too.
    uint32_t h = 2166136261u;
    for (uint8_t b : canvas) h = (h ^ b) * 16777619u;
    EXPECT_EQ(h, 930105595u);
}

TEST_F(TwImageTest, CornerColoursInterpolateAcrossTheDrawnRectangle) {
    std::vector<uint8_t> white(2 * 2 * 4, 255);
    std::vector<uint8_t> canvas(4 * 2 * 4, 0);
    // The corners go round the rectangle: top left, top right, bottom right, bottom left. White,
    // the fourth, is therefore the colour below red.
    const TwColors corners{{rgba(255, 0, 0, 255), rgba(0, 255, 0, 255), rgba(0, 0, 255, 255), rgba(255, 255, 255, 255)},
                           kTwColorCorners};
    twBlit(corners, TwTarget{canvas.data(), 4, 2, 4}, TwImage{white.data(), 2, 2, 8}, 0, 0, 2, 2, 0, kTwColorCorners,
           false, false);
    // Row 0: left red, right green; column 1 is half way. Row 1 is half way down.
    EXPECT_EQ(pixel(canvas.data(), 4, 0, 0), rgba(254, 0, 0, 254));
    // Column 1 of 2 is halfway from red to green: 127 in each, and the 8-bit multiply makes that
    // 126. The full right-hand colour would only be reached one column further on.
    EXPECT_EQ(pixel(canvas.data(), 4, 1, 0), rgba(126, 126, 0, 254));
    // Halfway down from red to white, green and blue reach 127 and come out as 126, while red
    // stays at full and comes out as 254.
    EXPECT_EQ(pixel(canvas.data(), 4, 0, 1), rgba(254, 126, 126, 254));
}

TEST_F(TwImageTest, ScaledAndRotatedBlitsGoThroughTheRasteriserAndMergeKeepsTheLarger) {
    std::vector<uint8_t> white(2 * 2 * 4, 255);
    std::vector<uint8_t> canvas(8 * 8 * 4, 0);
    const TwColors plain{{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, kTwColorNone};
    // Two by two pixels drawn as four by four can't be copied one to one, so this takes the
    // rasteriser. Exactly 16 pixels must be covered: a row too many or too few at the edges would
    // show in the count.
    twBlit(plain, TwTarget{canvas.data(), 8, 8, 8}, TwImage{white.data(), 2, 2, 8}, 2, 2, 4, 4, 0, kTwColorNone, false,
           false);
    int covered = 0;
    for (int i = 0; i < 64; ++i) covered += canvas[size_t(i) * 4 + 3] == 255;
    EXPECT_EQ(covered, 16);
    EXPECT_EQ(canvas[size_t((2 * 8 + 2) * 4 + 3)], 255);
    // Merge: a glyph over existing pixels keeps, per channel, the larger.
    std::vector<uint8_t> grey(2 * 2 * 4, 100);
    // Drawn at its own size with merging on: the 255 already there beats the glyph's 100.
    twBlit(plain, TwTarget{canvas.data(), 8, 8, 8}, TwImage{grey.data(), 2, 2, 8}, 2, 2, 2, 2, 0, kTwColorNone, true,
           false);
    EXPECT_EQ(canvas[size_t((2 * 8 + 2) * 4)], 255);
    twBlit(plain, TwTarget{canvas.data(), 8, 8, 8}, TwImage{grey.data(), 2, 2, 8}, 0, 0, 2, 2, 0, kTwColorNone, true,
           false);
    EXPECT_EQ(canvas[0], 100) << "over transparent the glyph is written";
    // A quarter turn about the corner moves a wide rectangle upward.
    std::vector<uint8_t> turned(16 * 16 * 4, 0);
    std::vector<uint8_t> wide(4 * 1 * 4, 255);
    // The rectangle lies along row 8, to the right of its corner at 8, 8. After the turn it must
    // reach into the rows above 8, with nothing left beyond column 9.
    twBlit(plain, TwTarget{turned.data(), 16, 16, 16}, TwImage{wide.data(), 4, 1, 16}, 8, 8, 4, 1, 90, kTwColorNone,
           false, false);
    int above = 0, right = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (turned[size_t((y * 16 + x) * 4 + 3)]) {
                above += y < 8;
                right += x > 9;
            }
    EXPECT_GT(above, 0);
    EXPECT_EQ(right, 0);
}

TEST_F(TwImageTest, RotatePointTurnsWithRowsCountedDownward) {
    // Rows count downward, so a quarter turn takes a point 10 to the right to 10 above, which is y
    // = -10.
    struct Case {
        int x, y;
        float degrees;
        int ex, ey;
    } cases[] = {{10, 0, 0, 10, 0}, {10, 0, 90, 0, -10}, {10, 0, 180, -10, 0}, {0, 10, 90, 10, 0}, {3, 4, 360, 3, 4}};
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        twRotatePoint(&x, &y, 0, 0, c.degrees);
        // The points are whole numbers turned in place, so a result may be off by one from
        // rounding.
        EXPECT_NEAR(x, c.ex, 1) << c.degrees;
        EXPECT_NEAR(y, c.ey, 1) << c.degrees;
    }
}

TEST_F(TwImageTest, ConeKernelsAreClampedToRadiusTenAndNormalise) {
    // A weight is radius + 1 minus the distance from the centre, rounded and not below zero. For
    // radius 3 the corner is 4.24 away, more than 4, and gets 0; for radius 1 it is 1.41 away and
    // gets 0.59, rounded to 1. Requests of 40 and -5 are held to 10 and 0.
    struct Case {
        int asked, radius, centre, corner;
    } cases[] = {{0, 0, 1, 1}, {1, 1, 2, 1}, {3, 3, 4, 0}, {40, 10, 11, 0}, {-5, 0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // The return value is the radius really used. The kernel itself is kept inside the module,
        // and the weight queries below read the one made last.
        EXPECT_EQ(twMakeConeKernel(c.asked), c.radius);
        EXPECT_EQ(twKernelWeight(0, 0), c.centre);
        EXPECT_EQ(twKernelWeight(c.radius, c.radius), c.corner);
    }
    // The loop ended on a kernel of radius 0, so the small one has to be made again before it is
    // normalised.
    twMakeConeKernel(1);
    twNormalizeKernel();
    // Weights 2 in the centre, 1 on the edges, 1 on the corners ((2 - 1.41) rounds to 1): 10.
    EXPECT_FLOAT_EQ(twKernelNormalized(0, 0), 0.2f);
    EXPECT_FLOAT_EQ(twKernelNormalized(1, 1), 0.1f);
}

// All other pixels are transparent black, so whatever shows up after a filter comes from the
// single dot. memcpy stores the packed colour without needing an aligned address.
std::vector<uint8_t> dotImage(int w, int h, int x, int y, uint32_t colour) {
    std::vector<uint8_t> img(size_t(w * h * 4), 0);
    std::memcpy(&img[size_t((y * w + x) * 4)], &colour, 4);
    return img;
}

TEST_F(TwImageTest, BlurOfMagnitudeZeroCopiesShiftedRightAndUp) {
    const std::vector<uint8_t> src = dotImage(8, 8, 3, 4, rgba(10, 20, 30, 255));
    // Filled with 7 so that a pixel the filter failed to write would have a non-zero alpha and be
    // counted as lit below.
    std::vector<uint8_t> dst(src.size(), 7);
    TexWordFilter f{};
    f.type = kTwFilterBlur;
    f.magnitude = 0;
    f.offset[0] = 2;
    f.offset[1] = 1;
    twApplyFilter(&f, src.data(), dst.data(), 8, 8, false, 1, 1);
    // A positive vertical offset moves the blur up: the dot goes from 3, 4 to 3 + 2, 4 - 1.
    EXPECT_EQ(pixel(dst.data(), 8, 5, 3), rgba(10, 20, 30, 255));
    int lit = 0;
    for (int i = 0; i < 64; ++i) lit += dst[size_t(i) * 4 + 3] != 0;
    EXPECT_EQ(lit, 1);
    // Pixels whose window lies wholly outside the image are transparent black.
    f.offset[0] = 20;
    twApplyFilter(&f, src.data(), dst.data(), 8, 8, false, 1, 1);
    EXPECT_EQ(pixel(dst.data(), 8, 0, 0), 0u);
}

TEST_F(TwImageTest, DropShadowsMoveDownAndSpreadOneGivesFullAlphaWhereverCovered) {
    const std::vector<uint8_t> src = dotImage(8, 8, 3, 3, rgba(255, 255, 255, 255));
    std::vector<uint8_t> dst(src.size(), 0);
    TexWordFilter f{};
    f.type = kTwFilterDropShadow;
    f.magnitude = 1;
    f.offset[0] = 1;
    f.offset[1] = 1;
    // With radius 1 the dot reaches the nine pixels around 4, 4. At spread 1 even a corner, with a
    // tenth of the weight, gets the shadow colour's whole alpha of 200.
    f.spread = 1;
    f.color = ints({10, 20, 30, 200});
    twApplyFilter(&f, src.data(), dst.data(), 8, 8, false, 1, 1);
    // The offset of 1, 1 takes the dot from 3, 3 to 4, 4, so here a positive vertical offset goes
    // down, the opposite of the blur.
    EXPECT_EQ(pixel(dst.data(), 8, 4, 4), rgba(10, 20, 30, 200)) << "centre, moved down-right";
    EXPECT_EQ(pixel(dst.data(), 8, 5, 5), rgba(10, 20, 30, 200)) << "a corner cell";
    // Just outside the reach of the dot, the shadow colour is still written, with alpha 0.
    EXPECT_EQ(pixel(dst.data(), 8, 2, 2), rgba(10, 20, 30, 0));
    // Spread 0: alpha follows coverage, 255 x 0.2 = 51 at the centre.
    f.spread = 0;
    twApplyFilter(&f, src.data(), dst.data(), 8, 8, false, 1, 1);
    // The product is close to 40, and the cast drops any fraction. The expected value is computed
    // in float as well and not written as 40, so a result slightly below would be cut the same
    // way.
    EXPECT_EQ(dst[size_t((4 * 8 + 4) * 4 + 3)], uint8_t(200.0f / 255.0f * 51.0f));
    // The filter struct sits on the stack, but its colour array is on the heap and has to be
    // released by hand.
    eaiDestroy(&f.color);
}

TEST_F(TwImageTest, DesaturateGreysAtOneAndKeepsColoursAtZero) {
    std::vector<uint8_t> src = {200, 100, 50, 255, 10, 250, 30, 128};
    std::vector<uint8_t> dst(src.size());
    twFilterDesaturate(src.data(), dst.data(), 2, 1, 1, false);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(dst[size_t(p * 4)], dst[size_t(p * 4 + 1)]);
        EXPECT_EQ(dst[size_t(p * 4 + 1)], dst[size_t(p * 4 + 2)]);
        EXPECT_EQ(dst[size_t(p * 4 + 3)], src[size_t(p * 4 + 3)]);
    }
    // The grey is the largest channel and not an average: 200, 100, 50 turns into three times 200.
    EXPECT_NEAR(dst[0], 200, 1) << "the value (largest channel) stays";
    twFilterDesaturate(src.data(), dst.data(), 2, 1, 0, false);
    // Amount 0 may still be off by one, since the colours can lose a little to rounding on the way
    // through the filter.
    for (size_t i = 0; i < src.size(); ++i) EXPECT_NEAR(dst[i], src[i], 1) << i;
}

TEST_F(TwImageTest, TilingCoversTheLayoutAndAnEmptyTileDrawsNothing) {
    Picture tile(2, 2, rgba(9, 9, 9, 255));
    TexWordLayer* layer = newLayer(kTwLayerImage);
    layer->stretch = kTwStretchTile;
    std::vector<uint8_t> canvas(8 * 8 * 4, 0);
    // The target is 6 by 5 inside a buffer 8 pixels wide and 8 rows high, so a tile that ran past
    // the right or bottom edge would show in the spare pixels.
    TwTarget dst{canvas.data(), 6, 5, 8};
    // The tile rectangle starts at 3, 1, yet the pattern must also run left and up from there to
    // cover the corner at 0, 0.
    twDrawImageLayer(layer, dst, &tile.data, 2, 2, TwRect{3, 1, 2, 2}, 6, 5, 0, false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(canvas[size_t((y * 8 + x) * 4 + 3)], (x < 6 && y < 5) ? 255 : 0) << x << "," << y;
    std::fill(canvas.begin(), canvas.end(), 0);
    // A tile without width or height gives the pattern no step to advance by, so such a rectangle
    // has to be turned away before the tiling begins. Negative sizes count as empty too.
    for (TwRect empty : {TwRect{3, 1, 0, 2}, TwRect{3, 1, 2, 0}, TwRect{0, 0, -1, -1}}) {
        twDrawImageLayer(layer, dst, &tile.data, 2, 2, empty, 6, 5, 0, false);
        for (uint8_t b : canvas) ASSERT_EQ(b, 0);
    }
    StructDestroy(ParseTexWordLayer, layer);
}

TEST_F(TwImageTest, ColourModesComeFromTheLayersColourArrays) {
    TexWordLayer* layer = newLayer(kTwLayerImage);
    // White is no colouring at all, since it would change nothing. An array of two numbers is too
    // short for a colour and yields magenta. Four equal corners count as one colour, which wins
    // over the plain colour 1, 2, 3. Three numbers give an opaque colour.
    struct Case {
        const char* name;
        std::vector<std::vector<int>> colors;  // color, then color0..3
        int mode;
        uint32_t first;
    } cases[] = {
        {"none", {}, kTwColorNone, 0xFFFFFFFFu},
        {"white", {{255, 255, 255}}, kTwColorNone, 0xFFFFFFFFu},
        {"red", {{255, 0, 0}}, kTwColorOne, rgba(255, 0, 0, 255)},
        {"two numbers", {{255, 0}}, kTwColorOne, kTexWordMagenta},
        {"corners equal", {{1, 2, 3}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}}, kTwColorOne, rgba(9, 9, 9, 255)},
        {"corners", {{}, {9, 9, 9}, {8, 8, 8}, {9, 9, 9}, {9, 9, 9, 9}}, kTwColorCorners, rgba(9, 9, 9, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the five colour fields in the order of the case lists, so that one loop can fill
        // them by index.
        int** slots[5] = {&layer->color, &layer->color0, &layer->color1, &layer->color2, &layer->color3};
        for (int i = 0; i < 5; ++i) {
            // The same layer serves all cases, so each array is emptied first. Otherwise corners
            // left by one case would decide the mode of the next.
            eaiDestroy(slots[i]);
            if (size_t(i) < c.colors.size())
                for (int v : c.colors[size_t(i)]) eaiPush(slots[i], v);
        }
        const TwColors got = texWordLayerGetColors(layer);
        EXPECT_EQ(got.mode, c.mode);
        EXPECT_EQ(got.rgba[0], c.first);
    }
    StructDestroy(ParseTexWordLayer, layer);
}

}  // namespace
