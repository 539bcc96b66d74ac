// Sprite batches through an inline render queue onto recorded GL, and the rotated and scaled
// drawing on the processor.
#include "../renderthread/rtfixture.h"
#include "renderer/rdrsprite.h"
#include "renderer/texture.h"
#include "renderthread/rtquads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Checks sprite batching by filling one shared list and reading back the GL calls it produces, and
// checks drawRotoZoom by comparing pixels in memory. The fixture installs a sprite source whose
// callbacks read the list below, so a test fills the list, submits, and turns the recorded calls
// into draws. Those callbacks capture nothing, which is why the list lives at namespace scope and
// is emptied before each fixture test. The RotoZoom tests need no queue or fixture: they build
// small pictures whose bytes encode their own coordinates and inspect the target afterwards.
std::vector<RdrSprite> g_sprites;

// Builds a sprite 10 units square with one colour on its four corners. Value initialisation leaves
// the texture pointer null, the angle zero and the scissor rectangle zero, so a test sets only
// what it varies.
RdrSprite atlasSprite(const void* atlas, uint32_t name, float x, uint32_t flags = 0, float key = 0) {
    RdrSprite s{};
    s.atlas = atlas;
    s.atlasTexture = name;
    s.sortKey = key;
    s.x0 = x;
    s.y0 = 20;
    s.x1 = x + 10;
    s.y1 = 10;
    for (uint32_t& c : s.rgba) c = 0xff8040c0u;
    s.uMax = s.vMax = 1;
    s.flags = flags;
    return s;
}

class Sprites : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rdrCreateQueue(1024);
        // With threading off, the commands run on the calling thread, so the recorder already
        // holds the draws when a submit returns.
        rdrSetThreaded(false);
        g_sprites.clear();
        RdrSpriteSource source;
        // An index inside the list is its own answer and -1 ends the walk, so an empty list ends
        // it at index 0.
        source.next = [](int i) { return i < int(g_sprites.size()) ? i : -1; };
        source.get = [](int index, RdrSprite* out) {
            *out = g_sprites[std::size_t(index)];
            return true;
        };
        source.reset = [] { g_sprites.clear(); };
        rdrSetSpriteSource(source);
        // The depth window and sort order outlive a single test, and TearDown does not restore
        // them. Zeroing them here keeps the tests independent of their order.
        spriteSetDepthWindow(0, 0);
        spriteSetSortDebug(0, 0);
    }
    void TearDown() override {
        // The callbacks are replaced by an empty source before the base class takes the recording
        // down.
        rdrSetSpriteSource(RdrSpriteSource{});
        RecordingGl::TearDown();
    }
    // (first vertex, count) of each draw, and the texture bound before it.
    std::vector<std::vector<double>> draws() const {
        // The last bound name is carried forward, so a draw that reuses the earlier binding still
        // reports its texture. A draw with no bind before it reports 0.
        std::vector<std::vector<double>> out;
        double texture = 0;
        for (const PlatGlCall& c : rec_.calls) {
            if (c.entry == kPlatGl_BindTexture) texture = c.args[1];
            if (c.entry == kPlatGl_DrawArrays) out.push_back({c.args[1], c.args[2], texture});
        }
        return out;
    }
};

// Eight sprites become five draws. Each quad takes four vertices, so the two plain sprites on
// texture 11 fill vertices 0 to 7, the additive one starts at 8, the pair on texture 12 at 12, the
// matching scissored pair at 20 and the last one at 28.
TEST_F(Sprites, NeighboursWithTheSameTextureAndFlagsShareOneRecord) {
    const int a = 0, b = 0;
    g_sprites = {atlasSprite(&a, 11, 0), atlasSprite(&a, 11, 10), atlasSprite(&a, 11, 20, kRdrSpriteAdditive),
                 atlasSprite(&b, 12, 30), atlasSprite(&b, 12, 40)};
    // Scissored neighbours share a record only with the same rectangle.
    RdrSprite s1 = atlasSprite(&b, 12, 50, kRdrSpriteScissor), s2 = s1, s3 = s1;
    // A different position must not split a record, while the changed rectangle in s3 must.
    s2.x0 = 60;
    s3.scissor[0] = 5;
    g_sprites.insert(g_sprites.end(), {s1, s2, s3});
    rdrFlushSprites();
    EXPECT_EQ(draws(), (std::vector<std::vector<double>>{
                           {0, 8, 11}, {8, 4, 11}, {12, 8, 12}, {20, 8, 12}, {28, 4, 12}}));
    EXPECT_TRUE(g_sprites.empty());  // the list is emptied once drawn
    // Without this the first flush's draws would be counted against the empty second one.
    rec_.clear();
    rdrFlushSprites();
    EXPECT_EQ(calls(kPlatGl_DrawArrays), 0u);
}

TEST_F(Sprites, TheDepthWindowKeepsOneSideOfItsLimit) {
    const int a = 0;
    struct Case {
        int mode;
        std::vector<double> counts;
    };
    // Counts are in vertices, four to a sprite. Mode 0 keeps the three keys 1, 5 and 9; modes 1
    // and 2 keep two and one of them. Together they make up the whole 12, so the key equal to the
    // limit belongs to just one side.
    const Case cases[] = {{0, {12}}, {1, {8}}, {2, {4}}};
    for (const Case& c : cases) {
        g_sprites = {atlasSprite(&a, 1, 0, 0, 1.0f), atlasSprite(&a, 1, 0, 0, 5.0f), atlasSprite(&a, 1, 0, 0, 9.0f)};
        spriteSetDepthWindow(c.mode, 5.0f);
        rec_.clear();
        spriteSubmitAll();
        std::vector<double> counts;
        for (const auto& d : draws()) counts.push_back(d[1]);
        EXPECT_EQ(counts, c.counts) << c.mode;
    }
}

TEST_F(Sprites, SortingAlternatesEqualKeysByFrame) {
    const int a = 0, b = 0;
    // The compiler decides which of the two objects has the lower address, so the expectation is
    // worked out at run time. std::less gives a total order even for pointers to unrelated
    // objects, which the built-in operator does not promise.
    const bool aFirst = std::less<const void*>{}(&a, &b);
    for (uint32_t frame : {2u, 3u}) {
        g_sprites = {atlasSprite(&a, 1, 0, 0, 2.0f), atlasSprite(&b, 2, 0, 0, 2.0f), atlasSprite(&a, 1, 0, 0, 1.0f)};
        spriteSetSortDebug(1, frame);
        wcwResetAll();
        rec_.clear();
        spriteSubmitAll();
        // Key 1 first, then the equal keys in address order, or reversed on odd frames.
        std::vector<double> textures;
        // A draw may cover several quads, so its texture is repeated once per four vertices. The
        // comparison then tests order alone, however the neighbours were batched.
        for (const auto& d : draws())
            for (int q = 0; q < int(d[1]) / 4; ++q) textures.push_back(d[2]);
        const bool flip = (frame & 1u) != 0;
        // The a sprite with key 1 leads either way. If a has the lower address, frame 2 gives 1,
        // 1, 2 and frame 3 swaps the equal pair to give 1, 2, 1.
        const std::vector<double> expected = (aFirst != flip) ? std::vector<double>{1, 1, 2} : std::vector<double>{1, 2, 1};
        EXPECT_EQ(textures, expected) << frame;
    }
}

TEST_F(Sprites, AQuadTakesCornerColoursTextureScaleAndRotation) {
    // The picture fills only part of its allocated width but the whole height, so u must shrink
    // while v stays at 1.
    BasicTexture t{};
    t.width = 48;
    t.real_width = 64;
    t.height = 32;
    t.real_height = 32;
    RdrSprite s = atlasSprite(nullptr, 0, 0);
    s.texture = &t;
    s.x0 = 0, s.x1 = 10, s.y0 = 0, s.y1 = 20;
    // The highest byte of the packed colour comes out first, as red, whatever the byte order of
    // the machine.
    s.rgba[0] = 0x11223344u;
    s.depth = -97.5f;
    QuadVertex q[4];
    spriteQuad(s, q);
    EXPECT_EQ((std::vector<uint8_t>(q[0].rgba, q[0].rgba + 4)), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
    EXPECT_FLOAT_EQ(q[1].uv[0], 0.75f);  // 48 of 64 columns hold the picture
    EXPECT_FLOAT_EQ(q[2].uv[1], 1.0f);
    EXPECT_FLOAT_EQ(q[3].position[2], -97.5f);
    EXPECT_EQ(q[1].position[0], 10);
    // Angles are in radians. An offset (dx, dy) from the centre turns into (-dy, dx), so (-5, -10)
    // becomes (10, -5); the float value of pi/2 is inexact, hence the tolerance.
    s.angle = float(M_PI / 2);
    spriteQuad(s, q);
    // A quarter turn about the centre (5, 10): corner (0, 0) goes to (15, 5).
    EXPECT_NEAR(q[0].position[0], 15, 1e-4);
    EXPECT_NEAR(q[0].position[1], 5, 1e-4);
    // The record names a single face of a cube map, the first one, in place of the cube map target
    // itself.
    t.target = GL_TEXTURE_CUBE_MAP;
    QuadRecord r;
    spriteRecord(s, &r);
    EXPECT_EQ(r.target, int32_t(GL_TEXTURE_CUBE_MAP_POSITIVE_X));
}

TEST_F(Sprites, OneSpriteGoesAsItsOwnCommand) {
    const int a = 0;
    // The sprite is passed directly, so the shared list stays empty and the source callbacks
    // supply nothing here.
    spriteSubmitOne(atlasSprite(&a, 33, 0, kRdrSpriteAdditive));
    EXPECT_EQ(draws(), (std::vector<std::vector<double>>{{0, 4, 33}}));
    EXPECT_EQ(calls(kPlatGl_DepthMask), 2u);  // off for the quad, on again
}

// ---- Rotated and scaled drawing ----

struct Picture {
    // The buffer must be declared before the image: members are initialised in declaration order,
    // and the image takes the buffer's address.
    std::vector<uint8_t> bytes;
    RdrImage image;
    Picture(int w, int h, uint8_t fill = 0) : bytes(std::size_t(w) * std::size_t(h) * 4, fill), image{bytes.data(), w, h} {}
    // Rows are tightly packed at four bytes a pixel. Coordinates are not checked, so callers stay
    // inside the picture.
    uint8_t* at(int x, int y) { return bytes.data() + (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4; }
};

// Red holds the column and green the row, so a drawn pixel tells which texel it came from; (3, 2)
// holds 3, 2, 23, 255. This is unambiguous up to 256 pixels a side. Alpha 255 marks a pixel as
// drawn on a zeroed target. Returning by value keeps the vector's buffer, so the image pointer
// stays valid.
Picture numbered(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = p.at(x, y);
            px[0] = uint8_t(x);
            px[1] = uint8_t(y);
            px[2] = uint8_t(x * 7 + y);
            px[3] = 255;
        }
    return p;
}

// Plain copies scaled up and down, turned, and cut by the clip: byte-exact goldens.
TEST(RotoZoom, ScaledAndTurnedCopiesMatchTheirGoldens) {
    struct Case {
        float angle, scaleX, scaleY;
        RdrRect clip;
        uint32_t golden;
    };
    const Case cases[] = {
        {0, 1.5f, 1.5f, {0, 0, 96, 96}, 4248342289u},
        {0, 0.6f, 2.25f, {5, 3, 90, 70}, 1419390509u},
        {0.7f, 1.3f, 0.8f, {0, 0, 96, 96}, 3659205518u},
        {-2.5f, 2.0f, 2.0f, {10, 10, 60, 80}, 2449979634u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " scale " << c.scaleX << " x " << c.scaleY);
        // The target starts at 9, so pixels left alone and pixels written as zero hash
        // differently.
        Picture src = numbered(37, 29), dst(96, 96, 9);
        ASSERT_TRUE(drawRotoZoom(c.clip, &dst.image, src.image, RdrRect{1, 2, 36, 28}, 48, 45, c.angle, c.scaleX,
                                 c.scaleY, kRotoCopy, nullptr, false));
        // A 32-bit FNV-1a hash over the whole target, including what lies outside the clip, so a
        // stray write there changes the result too.
        uint32_t h = 2166136261u;
        for (uint8_t b : dst.bytes) h = (h ^ b) * 16777619u;
        EXPECT_EQ(h, c.golden);
    }
}

TEST(RotoZoom, AtAngleZeroAndScaleOneTheSourceIsCopiedExactly) {
    struct Case {
        int w, h, cx, cy;
    };
    const Case cases[] = {{8, 8, 20, 20}, {7, 5, 20, 20}, {1, 1, 3, 3}, {13, 2, 30, 10}};
    for (const Case& c : cases) {
        // The source rectangle has a two-pixel border of other numbered texels, so a sample that
        // slips over its edge shows up as a mismatch.
        Picture src = numbered(c.w + 4, c.h + 4), dst(64, 64);
        const RdrRect source{2, 2, 2 + c.w, 2 + c.h};
        ASSERT_TRUE(drawRotoZoom(RdrRect{0, 0, 64, 64}, &dst.image, src.image, source, c.cx, c.cy, 0, 1, 1, kRotoCopy,
                                 nullptr, false));
        // Halves round down, which matters for odd sizes: 7 x 5 at (20, 20) covers columns 17 to
        // 23 and rows 18 to 22.
        const int left = c.cx - c.w / 2, top = c.cy - c.h / 2;
        int drawn = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inside = x >= left && x < left + c.w && y >= top && y < top + c.h;
                if (!inside) {
                    EXPECT_EQ(dst.at(x, y)[3], 0) << c.w << "x" << c.h << " at " << x << "," << y;
                    continue;
                }
                ++drawn;
                ASSERT_EQ(std::memcmp(dst.at(x, y), src.at(2 + x - left, 2 + y - top), 4), 0)
                    << c.w << "x" << c.h << " at " << x << "," << y;
            }
        // Confirms that the expected rectangle lay wholly inside the target, so no part of it went
        // unchecked.
        EXPECT_EQ(drawn, c.w * c.h);
    }
}

// The clip bounds what is drawn, not what is read: a picture larger than the clip, scaled down
// into it, keeps all its columns.
TEST(RotoZoom, ASourceLargerThanTheClipIsReadWhole) {
    Picture src = numbered(16, 16), dst(4, 4);
    ASSERT_TRUE(drawRotoZoom(RdrRect{0, 0, 4, 4}, &dst.image, src.image, RdrRect{0, 0, 16, 16}, 2, 2, 0, 0.25f, 0.25f,
                             kRotoCopy, nullptr, false));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(dst.at(x, y)[3], 255) << x << "," << y;
            // Red is the source column, and one target column spans four of them. Column 3 must
            // read at least 9, which a source cut to the clip's four columns could not supply.
            EXPECT_NEAR(dst.at(x, y)[0], x * 4, 3) << "column " << x << " samples the whole width";
        }
}

TEST(RotoZoom, NothingIsDrawnForASourceOutsideTheClip) {
    Picture src = numbered(8, 8), dst(16, 16);
    // The source rectangle starts beyond the 8 x 8 picture, leaving nothing to read.
    EXPECT_FALSE(drawRotoZoom(RdrRect{0, 0, 16, 16}, &dst.image, src.image, RdrRect{20, 20, 28, 28}, 8, 8, 0, 1, 1,
                              kRotoCopy, nullptr, false));
    // A scale that is not a number is refused as well, and the target keeps its zeros.
    EXPECT_FALSE(drawRotoZoom(RdrRect{0, 0, 16, 16}, &dst.image, src.image, RdrRect{0, 0, 8, 8}, 8, 8, 0, NAN, 1,
                              kRotoCopy, nullptr, false));
    for (uint8_t b : dst.bytes) ASSERT_EQ(b, 0);
}

TEST(RotoZoom, AHalfTurnMirrorsBothWaysAndDoublingDoublesTheArea) {
    Picture src = numbered(6, 4);
    Picture turned(32, 32);
    ASSERT_TRUE(drawRotoZoom(RdrRect{0, 0, 32, 32}, &turned.image, src.image, RdrRect{0, 0, 6, 4}, 16, 16, float(M_PI),
                             1, 1, kRotoCopy, nullptr, false));
    int drawn = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (turned.at(x, y)[3]) ++drawn;
    // Pi as a float is slightly off, so edge pixels may fall either way; the area is only near 6 x
    // 4.
    EXPECT_NEAR(drawn, 24, 8);
    // The top-left texel lands at the bottom right of what was drawn.
    int maxX = 0, maxY = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (turned.at(x, y)[3]) maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    EXPECT_EQ(turned.at(maxX, maxY)[0], 0);
    EXPECT_EQ(turned.at(maxX, maxY)[1], 0);

    Picture doubled(32, 32);
    ASSERT_TRUE(drawRotoZoom(RdrRect{0, 0, 32, 32}, &doubled.image, src.image, RdrRect{0, 0, 6, 4}, 16, 16, 0, 2, 2,
                             kRotoCopy, nullptr, false));
    drawn = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (doubled.at(x, y)[3]) ++drawn;
    // Doubled to 12 x 8 about (16, 16), the picture covers columns 10 to 21 and rows 12 to 19,
    // which gives the corner pixels checked next.
    EXPECT_EQ(drawn, 12 * 8);
    EXPECT_EQ(doubled.at(10, 12)[0], 0);  // each texel covers two pixels a side
    EXPECT_EQ(doubled.at(11, 13)[0], 0);
    EXPECT_EQ(doubled.at(12, 12)[0], 1);
    EXPECT_EQ(doubled.at(21, 19)[0], 5);
    EXPECT_EQ(doubled.at(21, 19)[1], 3);
}

TEST(RotoZoom, ColourModesAndMergeCombineAsTheTextLayersNeed) {
    Picture src(2, 1);
    src.at(0, 0)[0] = 200, src.at(0, 0)[3] = 255;  // opaque red
    src.at(1, 0)[3] = 0;                           // transparent
    // The colour is passed in the copy cases too, where the expected 200 shows that it has no
    // effect. Tinting scales by 128 / 255: 200 becomes 100 and alpha 255 becomes 128.
    const uint8_t half[1][4] = {{128, 128, 128, 128}};
    struct Case {
        const char* what;
        int mode;
        bool merge;
        uint8_t before[4];
        uint8_t left[4], right[4];
    };
    // A plain copy writes even the transparent texel over the target. Merging keeps the larger
    // value of each channel, so 50, 60, 70, 80 under the red texel gives 200, 60, 70, 255. Where
    // the target's alpha is 0 its leftover colour is dropped and the texel replaces it, but a
    // transparent texel leaves the target as it was.
    const Case cases[] = {
        {"copy", kRotoCopy, false, {9, 9, 9, 9}, {200, 0, 0, 255}, {0, 0, 0, 0}},
        {"tint", kRotoTint, false, {9, 9, 9, 9}, {100, 0, 0, 128}, {0, 0, 0, 0}},
        {"merge over colour", kRotoCopy, true, {50, 60, 70, 80}, {200, 60, 70, 255}, {50, 60, 70, 80}},
        {"merge over nothing", kRotoCopy, true, {50, 60, 70, 0}, {200, 0, 0, 255}, {50, 60, 70, 0}},
    };
    for (const Case& c : cases) {
        Picture dst(4, 4);
        for (int i = 0; i < 16; ++i) std::memcpy(dst.bytes.data() + 4 * i, c.before, 4);
        ASSERT_TRUE(drawRotoZoom(RdrRect{0, 0, 4, 4}, &dst.image, src.image, RdrRect{0, 0, 2, 1}, 1, 1, 0, 1, 1, c.mode,
                                 half, c.merge));
        // A 2 x 1 picture centred on (1, 1) starts at column 0 and row 1, so its texels land on
        // (0, 1) and (1, 1).
        EXPECT_EQ((std::vector<uint8_t>(dst.at(0, 1), dst.at(0, 1) + 4)), (std::vector<uint8_t>(c.left, c.left + 4))) << c.what;
        EXPECT_EQ((std::vector<uint8_t>(dst.at(1, 1), dst.at(1, 1) + 4)), (std::vector<uint8_t>(c.right, c.right + 4))) << c.what;
    }
}

}  // namespace
