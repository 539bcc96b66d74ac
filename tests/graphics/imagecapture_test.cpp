/*
 * Runs the image capture functions on small RGBA buffers built in memory and compares the results
 * with exact byte values and box edges. The scans, the luminance alpha, the alpha blend, the edge
 * fade and the copy are first tested alone. The framing tests at the end then run
 * imageCaptureFrame on a capture and its copy, and read back the chosen box and the trimmed one.
 * Each test builds its own images, so no state passes between tests and their order does not
 * matter.
 */
#include "graphics/imagecapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// Tightly packed RGBA, four bytes a pixel, with rows w * 4 bytes apart and no padding. The
// functions under test get px.data() with the sizes, so px must keep w * h * 4 bytes.
struct Image {
    int w, h;
    std::vector<uint8_t> px;
    // The width is widened to size_t first, so the whole product is computed in that type. Colours
    // start at 0 and the loop, starting at byte 3, sets just the alpha bytes.
    Image(int width, int height, uint8_t alpha = 0) : w(width), h(height), px(size_t(width) * height * 4, 0) {
        for (size_t i = 3; i < px.size(); i += 4) px[i] = alpha;
    }
    // Does no range check: x must be below w and y below h. The pointer is good until px is
    // resized or replaced.
    uint8_t* at(int x, int y) { return &px[(size_t(y) * w + x) * 4]; }
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = at(x, y);
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
    // x1 and y1 are exclusive: fill(20, 80, 180, 120, ...) ends at column 179 and row 119.
    void fill(int x0, int y0, int x1, int y1, uint8_t v, uint8_t a) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) set(x, y, v, v, v, a);
    }
};

struct Extents {
    int firstCol, lastCol, firstRow, lastRow;
};
// The braces fill Extents by position, so the four calls must stay in the order of its fields.
Extents extents(const Image& i) {
    return {imageAlphaFirstColumn(i.px.data(), i.w, i.h), imageAlphaLastColumn(i.px.data(), i.w, i.h),
            imageAlphaFirstRow(i.px.data(), i.w, i.h), imageAlphaLastRow(i.px.data(), i.w, i.h)};
}

}  // namespace

TEST(ImageCapture, AlphaExtentScans) {
    struct Case {
        const char* what;
        std::vector<std::array<int, 3>> pixels;  // x, y, alpha
        Extents want;
    };
    // An alpha of 76 counts as solid and 75 does not. An image with nothing solid gives columns 0
    // and -1 but rows 0 and 0, the same rows as one with solid pixels in row 0, so the columns
    // tell the two apart.
    const Case cases[] = {
        {"empty", {}, {0, -1, 0, 0}},
        {"75 is not solid", {{3, 5, 75}}, {0, -1, 0, 0}},
        {"one pixel", {{3, 5, 76}}, {3, 3, 5, 5}},
        {"a box", {{2, 1, 200}, {6, 7, 255}}, {2, 6, 1, 7}},
        {"row 0 only: the last-row scan never tests it", {{4, 0, 255}}, {4, 4, 0, 0}},
    };
    for (const Case& c : cases) {
        Image img(8, 9);
        for (auto [x, y, a] : c.pixels) img.set(x, y, 0, 0, 0, uint8_t(a));
        const Extents e = extents(img);
        EXPECT_EQ(e.firstCol, c.want.firstCol) << c.what;
        EXPECT_EQ(e.lastCol, c.want.lastCol) << c.what;
        EXPECT_EQ(e.firstRow, c.want.firstRow) << c.what;
        EXPECT_EQ(e.lastRow, c.want.lastRow) << c.what;
    }
}

TEST(ImageCapture, AlphaFromLuminanceIsByteExact) {
    struct Case {
        std::vector<uint8_t> grey;  // or (10, 200, 30) for 0
        int offset, top, threshold;
        std::vector<uint8_t> want;
    };
    const Case cases[] = {
        // Small box: the brightest gets 255; black is clear.
        {{0, 100, 200, 255}, 32, 255, 1, {0, 131, 231, 255}},
        // Large box: below the threshold clear, the brightest 130.
        {{0, 5, 7, 100, 200, 255}, 32, 130, 8, {0, 0, 0, 63, 114, 130}},
    };
    for (const Case& c : cases) {
        Image img(int(c.grey.size()), 1);
        // Every pixel starts opaque, so a 0 in the result must have been written by the call.
        for (size_t i = 0; i < c.grey.size(); ++i) img.set(int(i), 0, c.grey[i], c.grey[i], c.grey[i], 255);
        imageAlphaFromLuminance(img.px.data(), img.w, 1, c.offset, c.top, c.threshold);
        for (size_t i = 0; i < c.grey.size(); ++i) EXPECT_EQ(img.at(int(i), 0)[3], c.want[i]) << "pixel " << i;
    }
    Image coloured(1, 1);
    coloured.set(0, 0, 10, 200, 30, 0);
    imageAlphaFromLuminance(coloured.px.data(), 1, 1, 32, 255, 1);
    EXPECT_EQ(coloured.at(0, 0)[3], 255) << "luminance 124 is the only and so the brightest";
    // The brightest luminance is 0 here, yet the pixels become clear instead of getting the top
    // value. The starting alpha of 99 shows that the 0 was written.
    Image black(2, 2, 99);
    imageAlphaFromLuminance(black.px.data(), 2, 2, 32, 255, 1);
    EXPECT_EQ(black.at(1, 1)[3], 0);
}

TEST(ImageCapture, BlendAlphaTouchesOnlyTranslucentPixelsWithCopyAlpha) {
    Image capture(3, 1), copy(3, 1);
    capture.set(0, 0, 200, 0, 0, 100);
    copy.set(0, 0, 200, 0, 0, 50);
    capture.set(1, 0, 10, 20, 30, 250);  // solid enough: kept
    copy.set(1, 0, 0, 0, 0, 5);
    capture.set(2, 0, 10, 20, 30, 40);  // the copy is clear: kept
    copy.set(2, 0, 0, 0, 0, 0);
    imageBlendAlpha(capture.px.data(), copy.px.data(), 3, 1);
    // The expected 69 agrees with 50 + (100 - 50) x 100 / 255 = 69.6, cut to a whole number. The
    // extra parentheses round the vector keep the macro from splitting its braces at the commas.
    EXPECT_EQ(std::vector<uint8_t>(capture.px.begin(), capture.px.begin() + 4), (std::vector<uint8_t>{200, 0, 0, 69}));
    EXPECT_EQ(capture.at(1, 0)[3], 250);
    EXPECT_EQ(capture.at(2, 0)[3], 40);
}

TEST(ImageCapture, FadeEdgesBands) {
    Image img(40, 40, 255);
    imageFadeEdges(img.px.data(), 40, 40, 0, 40, 0, 40);
    // Past the first entry this is 255 - 17k less one, until the last, which is 0: k = 1 gives 237
    // and k = 14 gives 16. The rising side is exactly 17k.
    const int falling[16] = {255, 237, 220, 203, 186, 169, 152, 135, 118, 101, 84, 67, 50, 33, 16, 0};
    for (int k = 0; k < 15; ++k) {
        // Samples are taken along row 20 and column 20, which lie clear of the other bands, so
        // each value comes from one band alone.
        EXPECT_EQ(img.at(20, k)[3], 17 * k) << "top row " << k;
        EXPECT_EQ(img.at(k, 20)[3], 17 * k) << "left column " << k;
        EXPECT_EQ(img.at(25 + k, 20)[3], falling[k]) << "right column " << 25 + k;
    }
    for (int k = 0; k < 16; ++k) EXPECT_EQ(img.at(20, 24 + k)[3], falling[k]) << "bottom row " << 24 + k;
    EXPECT_EQ(img.at(20, 39)[3], 0) << "the box's last row is clear";
    EXPECT_EQ(img.at(39, 20)[3], 16) << "its last column keeps 16";
    EXPECT_EQ(img.at(20, 20)[3], 255);

    // An inverted box does nothing; a right edge beyond the width is clamped.
    Image untouched(20, 20, 255);
    imageFadeEdges(untouched.px.data(), 20, 20, 10, 5, 0, 20);
    imageFadeEdges(untouched.px.data(), 20, 20, 0, 20, 12, 3);
    EXPECT_EQ(untouched.px, Image(20, 20, 255).px);
    Image wide(20, 20, 255);
    imageFadeEdges(wide.px.data(), 20, 20, 0, 500, 0, 20);
    // Row 10 of 20 also lies in the top and bottom bands, yet the result is the right band's own
    // 16: overlapping bands are not multiplied together.
    EXPECT_EQ(wide.at(18, 10)[3], 16) << "right 500 became 19";
}

TEST(ImageCapture, CopyRectTakesTheCentredOverlap) {
    Image src(4, 4);
    // Red holds the column and green the row, so a copied pixel tells where it came from.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.set(x, y, uint8_t(x), uint8_t(y), 0, 255);
    Image small(2, 2);
    // With a target smaller than the source, the offset is applied to the source: target (0, 0)
    // takes source (1, 1).
    imageCopyRect(2, 4, src.px.data(), 4, small.px.data(), 2, 1, 1);
    EXPECT_EQ(small.at(0, 0)[0], 1);
    EXPECT_EQ(small.at(0, 0)[1], 1);
    EXPECT_EQ(small.at(1, 1)[0], 2);
    EXPECT_EQ(small.at(1, 1)[1], 2);

    Image big(6, 6);
    // With a larger target the offset moves the destination instead: source (0, 0) lands on (1, 2)
    // and source (3, 3) on (4, 5). Pixels round the copy keep their alpha of 0.
    imageCopyRect(6, 4, src.px.data(), 4, big.px.data(), 6, 1, 2);
    EXPECT_EQ(big.at(0, 0)[3], 0);
    EXPECT_EQ(big.at(1, 2)[3], 255);
    EXPECT_EQ(big.at(4, 5)[0], 3);
    EXPECT_EQ(big.at(4, 5)[1], 3);
    // An offset past the image copies nothing and writes nowhere else.
    Image none(2, 2);
    imageCopyRect(2, 4, src.px.data(), 4, none.px.data(), 2, 9, 9);
    EXPECT_EQ(none.px, Image(2, 2).px);
}

TEST(ImageCapture, CaptureSizeDoublesWhenTheScreenHoldsIt) {
    struct Case {
        int screenW, screenH, want;
    };
    // Both sides of the screen must hold the doubled 512: 511 x 900 fails on the width, 900 x 300
    // on the height, and either one keeps both sides at 256.
    for (const Case c : {Case{512, 512, 512}, Case{1024, 768, 512}, Case{511, 900, 256}, Case{900, 300, 256}}) {
        int w = 0, h = 0;
        imageCaptureSize(256, 256, c.screenW, c.screenH, &w, &h);
        EXPECT_EQ(w, c.want) << c.screenW << " x " << c.screenH;
        EXPECT_EQ(h, c.want);
    }
}

TEST(ImageCapture, FramingTrimsWideBoxesAndReturnsThePreTrimBox) {
    Image cap(200, 200), copy(200, 200);
    cap.fill(20, 80, 180, 120, 255, 255);
    copy.px = cap.px;
    ImageCaptureBox chosen{}, trimmed{};
    // With true the box is found from the pixels. The solid area spans columns 20 to 179 and rows
    // 80 to 119, and a margin of 15 on each side gives 5 to 194 and 65 to 134.
    imageCaptureFrame(cap.px.data(), copy.px.data(), 200, 200, 100, 100, true, {}, &chosen, &trimmed);
    EXPECT_EQ(chosen.left, 5);
    EXPECT_EQ(chosen.right, 194);
    EXPECT_EQ(chosen.top, 65);
    EXPECT_EQ(chosen.bottom, 134);
    // 189 wide, 69 high: 1.5 x 69 = 103.5, so 42 comes off each side.
    EXPECT_EQ(trimmed.left, 47);
    EXPECT_EQ(trimmed.right, 152);
    EXPECT_EQ(trimmed.top, 65);
    EXPECT_EQ(trimmed.bottom, 134);
}

TEST(ImageCapture, FramingWithoutSubjectOrWithAGivenBox) {
    // Nothing solid, or a subject of a few pixels (area below 30 even after the blend): a
    // centred box of the requested size plus the margins, not a crop to the spot.
    for (const bool spot : {false, true}) {
        Image cap(100, 100), copy(100, 100);
        if (spot) cap.fill(70, 70, 73, 73, 255, 255);
        copy.px = cap.px;
        ImageCaptureBox chosen{}, trimmed{};
        imageCaptureFrame(cap.px.data(), copy.px.data(), 100, 100, 50, 50, true, {}, &chosen, &trimmed);
        // The 50 x 50 box centred in 100 x 100 runs from 25 to 75, and the margin of 15 makes it
        // 10 to 90.
        EXPECT_EQ(chosen.left, 10) << spot;
        EXPECT_EQ(chosen.right, 90) << spot;
        EXPECT_EQ(chosen.top, 10) << spot;
        EXPECT_EQ(chosen.bottom, 90) << spot;
    }
    {
        // A given box is shrunk by the margin, grown back and clamped to the capture.
        Image cap(100, 100, 255), copy(100, 100, 255);
        ImageCaptureBox chosen{}, trimmed{};
        // With false the box passed in is used. Its edge of 100 comes back as 99, the last valid
        // index, and the trim leaves this square box alone.
        imageCaptureFrame(cap.px.data(), copy.px.data(), 100, 100, 50, 50, false, {0, 100, 0, 100}, &chosen, &trimmed);
        EXPECT_EQ(chosen.left, 0);
        EXPECT_EQ(chosen.right, 99);
        EXPECT_EQ(chosen.top, 0);
        EXPECT_EQ(chosen.bottom, 99);
        EXPECT_EQ(trimmed.left, 0);
        EXPECT_EQ(trimmed.right, 99);
    }
}
