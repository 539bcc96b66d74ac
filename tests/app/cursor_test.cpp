// Cursor images composited from textures of the test's own: the exact copy, blending, cutting,
// bilinear scaling, bad pictures and the two-colour planes.
#include "app/cursor.h"
#include "app/cmdgamevars.h"

#include "app/services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A texture as the loader would deliver it: eight bytes of width and height, then four bytes a
// pixel. The file size is kept apart from the header size so that a test can make the two
// disagree.
struct Texture {
    int width, height;
    std::vector<uint8_t> raw;  // header and RGBA pixels
    int bitsPerPixel = 32;
    int fileWidth, fileHeight;
};
// Pointers to the values are handed out as texture handles. A std::map keeps its nodes in place,
// so adding another texture leaves earlier handles valid.
std::map<std::string, Texture> g_textures;
int g_released = 0;

// Calls colour once for each channel, 0 to 3 for red, green, blue and alpha. In a texture 4 wide,
// pixel (1, 2) starts at byte 8 + (2 * 4 + 1) * 4 = 44.
Texture makeTexture(int width, int height, uint8_t (*colour)(int x, int y, int channel)) {
    Texture t{width, height, {}, 32, width, height};
    t.raw.resize(8 + std::size_t(width) * std::size_t(height) * 4);
    uint32_t w = uint32_t(width), h = uint32_t(height);
    std::memcpy(t.raw.data(), &w, 4);  // little-endian host
    std::memcpy(t.raw.data() + 4, &h, 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                t.raw[8 + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 +
                      std::size_t(c)] = colour(x, y, c);
    return t;
}

class Cursor : public ::testing::Test {
protected:
    void SetUp() override {
        g_textures.clear();
        g_released = 0;
        svcSetTextures({
            .find = [](const char* name) -> void* {
                auto it = g_textures.find(name);
                // An unknown name yields the "white" entry. If no test added one, operator[]
                // creates it with empty data, and loadRaw then reports failure.
                return it == g_textures.end() ? &g_textures["white"] : &it->second;
            },
            .loadRaw =
                [](void* texture, TextureRawPixels* out) {
                    // The pixels are lent, not copied: the pointer leads into the map's own
                    // vector, which must not be resized while the cursor code reads it.
                    Texture* t = static_cast<Texture*>(texture);
                    *out = {t->raw.data(), int(t->raw.size()), t->bitsPerPixel, t->fileWidth,
                            t->fileHeight};
                    return !t->raw.empty();
                },
            .release = [](void*) { ++g_released; },
        });
        // The setting comes before cursorChooseSize, which reads it, and the clear comes last so
        // that it empties an image of the chosen size.
        g_gameVars.compatibleCursors = 0;
        cursorChooseSize();
        cursorClear();
    }
    void TearDown() override {
        svcResetAll();
        g_gameVars.compatibleCursors = 0;
    }
    // The image pixel at column x, row y from the top, as B, G, R, A.
    const uint8_t* at(int x, int y) {
        int size = cursorSize();
        // Rows are stored bottom up, so y is flipped. In an image 32 wide, pixel (3, 5) lies in
        // stored row 26, at byte (26 * 32 + 3) * 4 = 3340.
        return cursorImage() + (std::size_t(size - 1 - y) * std::size_t(size) + std::size_t(x)) * 4;
    }
    AtlasPicture picture(const char* name) {
        // The texture must be added before this call. A missing name would be created on the spot
        // and give a picture of 0 by 0. The result keeps the caller's name pointer, so pass a
        // literal.
        const Texture& t = g_textures[name];
        return {name, t.width, t.height};
    }
};

TEST_F(Cursor, ThisSystemTakesLargeCursorsUnlessMonochrome) {
    EXPECT_EQ(cursorSize(), kCursorSizeLarge);
    g_gameVars.compatibleCursors = 1;
    // The changed setting has no effect on the size until this call.
    cursorChooseSize();
    EXPECT_EQ(cursorSize(), kCursorSizeSmall);
}

TEST_F(Cursor, AFreshImageGetsAnExactCopyAndASecondDrawBlendsOverIt) {
    g_textures["arrow"] = makeTexture(4, 4, [](int x, int y, int c) -> uint8_t {
        return c == 3 ? 128 : uint8_t(10 * x + 50 * y + 60 * c);
    });
    AtlasPicture arrow = picture("arrow");
    // Drawn at (2, 3), so texel (1, 2) lands on image pixel (3, 5). Pixel (1, 3), just left of the
    // picture, has to stay empty.
    cursorFromTexture(&arrow, 4, 4, 2, 3, 1.0f);
    const uint8_t* p = at(3, 5);      // texel (1, 2)
    EXPECT_EQ(p[0], 10 + 100 + 120);  // blue from the texture's third channel
    EXPECT_EQ(p[1], 10 + 100 + 60);
    EXPECT_EQ(p[2], 10 + 100);
    EXPECT_EQ(p[3], 128);
    EXPECT_EQ(at(1, 3)[3], 0);
    EXPECT_EQ(g_released, 1);

    cursorFromTexture(&arrow, 4, 4, 2, 3, 1.0f);
    p = at(3, 5);
    // Alpha adds up as a + b - a * b, which gives 0.752 here, and 0.752 * 255 is about 191.7,
    // rounded to 192.
    EXPECT_EQ(p[3], 192);  // 0.502 + 0.502 - 0.252, of 255
    EXPECT_EQ(p[2], 110);  // the same colour over itself stays
}

TEST_F(Cursor, APictureLargerThanTheImageIsCutNotScaled) {
    g_gameVars.compatibleCursors = 1;
    cursorChooseSize();
    cursorClear();
    g_textures["big"] = makeTexture(64, 64, [](int x, int y, int c) -> uint8_t {
        // The colour encodes the texel position, at most 63 * 4 = 252, which still fits a byte.
        // Column 31 must read 124; a picture shrunk to half would show about 248 there.
        return c == 3 ? 255 : uint8_t(c == 0 ? x * 4 : y * 4);
    });
    AtlasPicture big = picture("big");
    cursorFromTexture(&big, 64, 64, 0, 0, 1.0f);
    for (int y : {0, 17, 31})
        for (int x : {0, 9, 31}) {
            EXPECT_EQ(at(x, y)[2], x * 4) << x << "," << y;
            EXPECT_EQ(at(x, y)[1], y * 4) << x << "," << y;
        }
}

TEST_F(Cursor, ScalingSamplesBilinearly) {
    // Black to white across two texels, drawn four wide.
    g_textures["ramp"] = makeTexture(
        2, 1, [](int x, int, int c) -> uint8_t { return c == 3 ? 255 : uint8_t(x * 255); });
    AtlasPicture ramp = picture("ramp");
    cursorFromTexture(&ramp, 2, 1, 5, 0, 2.0f);
    // The first and last drawn pixels fall on the two texels and those between are spaced evenly,
    // so the steps are thirds: 255 / 3 = 85.
    const int expected[4] = {0, 85, 170, 255};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(at(5 + i, 0)[0], expected[i]) << i;
    EXPECT_EQ(at(5, 1)[3], 255);  // two rows of the one texel row
    EXPECT_EQ(at(5, 2)[3], 0);
}

TEST_F(Cursor, ABadPictureIsReportedAndShownAsAnOpaqueBlock) {
    struct Case {
        const char* name;
        const char* message;
        void (*spoil)(Texture& t);
    };
    // Each case spoils one property of a 2x2 texture that is otherwise correct at 8 + 2 * 2 * 4 =
    // 24 bytes, so each message can be traced to one check.
    const std::vector<Case> cases = {
        {"short", "Bad rawInfo size of 20 bytes for cursor texture or icon 'short' of 2x2 size",
         [](Texture& t) { t.raw.resize(20); }},
        {"huge",
         "Bad rawInfo size of 24 bytes for cursor texture or icon 'huge' of 2147483647x2147483647 "
         "size",
         [](Texture& t) {
             // The vector keeps its 24 bytes while the header claims sides of 2147483647. The
             // pixel size is then just under 2^64, beyond 32-bit and signed 64-bit arithmetic, so
             // a check in a narrow type could wrap and accept it.
             uint32_t side = 0x7fffffff;
             std::memcpy(t.raw.data(), &side, 4);
             std::memcpy(t.raw.data() + 4, &side, 4);
         }},
        {"deep", "Cursor texture or icon 'deep' was 24 bpp instead of 32 bpp",
         [](Texture& t) { t.bitsPerPixel = 24; }},
        {"odd",
         "Inconsistency between dds header width/height of 4x2 and rawInfo width/height of 2x2 for "
         "cursor texture or icon 'odd'",
         [](Texture& t) { t.fileWidth = 4; }},
    };
    for (const Case& c : cases) {
        cursorClear();
        Texture t = makeTexture(2, 2, [](int, int, int) -> uint8_t { return 200; });
        c.spoil(t);
        g_textures[c.name] = t;
        AtlasPicture bad = {c.name, 2, 2};
        testing::internal::CaptureStderr();
        // The 2x2 block drawn at (1, 1) covers pixels 1 and 2 both ways, so (3, 3) must stay
        // empty. Its colours remain the zeros left by cursorClear; just the alpha is raised.
        cursorFromTexture(&bad, 2, 2, 1, 1, 1.0f);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(at(1, 1)[3], 255) << c.name;
        EXPECT_EQ(at(2, 2)[3], 255) << c.name;
        EXPECT_EQ(at(2, 2)[0], 0) << c.name;  // colours kept
        EXPECT_EQ(at(3, 3)[3], 0) << c.name;
    }
}

TEST_F(Cursor, TwoColourPlanesByAlphaAndBrightness) {
    g_gameVars.compatibleCursors = 1;
    cursorChooseSize();
    cursorClear();
    // Row 0: alpha 9, alpha 10 black, white, mid grey.
    g_textures["mono"] = makeTexture(4, 1, [](int x, int, int c) -> uint8_t {
        // Alpha 9 and 10 sit on either side of the cut-off. The first pixel is white underneath,
        // so its transparent bit comes from alpha and not from brightness.
        const uint8_t alpha[4] = {9, 10, 255, 255};
        const uint8_t grey[4] = {255, 0, 255, 128};
        return c == 3 ? alpha[x] : grey[x];
    });
    AtlasPicture mono = picture("mono");
    cursorFromTexture(&mono, 4, 1, 0, 0, 1.0f);
    uint8_t transparent[kCursorSizeSmall * kCursorSizeSmall / 8],
        white[kCursorSizeSmall * kCursorSizeSmall / 8];
    cursorTwoColourPlanes(transparent, white);
    auto bit = [](const uint8_t* plane, int x, int y) {
        // One bit a pixel, with the leftmost in the highest bit of its byte. Rows here run from
        // the top, unlike the stored image that at() has to flip.
        return (plane[(y * kCursorSizeSmall + x) / 8] >> (7 - x % 8)) & 1;
    };
    EXPECT_EQ(bit(transparent, 0, 0), 1);
    EXPECT_EQ(bit(transparent, 1, 0), 0);
    EXPECT_EQ(bit(white, 1, 0), 0);  // black
    EXPECT_EQ(bit(white, 2, 0), 1);  // white
    // Grey 128: level 2, pattern 0x55, white where (x + y) is even.
    EXPECT_EQ(bit(white, 3, 0), 0);
    EXPECT_EQ(bit(transparent, 5, 5), 1);  // never drawn
}

TEST_F(Cursor, TheMonochromeSwitchForcesARebuild) {
    AtlasPicture a = {"a", 1, 1}, b = {"b", 1, 1};
    EXPECT_TRUE(cursorIsChanged(&a, nullptr));
    EXPECT_FALSE(cursorIsChanged(&a, nullptr));
    EXPECT_TRUE(cursorIsChanged(&a, &b));
    // The pictures stay the same, so the changed setting alone must cause the next true. That call
    // also remembers the new setting, which is why the one after it returns false.
    g_gameVars.compatibleCursors = 1;
    EXPECT_TRUE(cursorIsChanged(&a, &b));
    EXPECT_FALSE(cursorIsChanged(&a, &b));
}

}  // namespace
