// The sprite layer: quads placed in render-target pixels under the screen scale and the sprite
// modes, dropped outside the clip, and filed in z order for the 2-D pass.
#include "uifixture.h"

#include "renderer/texture.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

using uitest::FlatArt;
using uitest::UiFixture;
using uitest::dumpSprites;

// GoogleTest builds a new fixture object for each test. Sprite records keep the address of an
// image's tex, and the base TearDown empties the sprite list before the images are destroyed, so
// no filed record outlives its image.
class Sprites : public UiFixture {
protected:
    FlatArt square_{"square", 100, 100};
    FlatArt bar_{"bar", 10, 4};
};

// Returns the filed record, or null when the sprite was dropped. The clip is the one current at
// the moment of the call, so a test has to push its clip first.
SpriteRecord* draw(AtlasTex* tex, float x, float y, float z, int positionMode = kPosModeScaled) {
    return display_sprite_ex(tex, nullptr, x, y, z, 1, 1, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0, 0, 1, 1,
                             0, 0, clipperGetCurrent(), positionMode, 0, 0);
}

// x serves as a tag for the filing order, since the game view leaves it unscaled. Sorted by z, tag
// 4 comes first (-1), then 2 and 5 (both 2), then 1 and 3 (both 5).
TEST_F(Sprites, EqualZKeepsFilingOrderAndLowerZComesFirst) {
    menu(MENU_GAME);
    draw(&square_.tex, 1, 0, 5);
    draw(&square_.tex, 2, 0, 2);
    draw(&square_.tex, 3, 0, 5);
    draw(&square_.tex, 4, 0, -1);
    draw(&square_.tex, 5, 0, 2);
    std::vector<float> xs;
    for (int i = 0; i < spriteListCount(); ++i) xs.push_back(spriteListGet(spriteListNext(i))->x0);
    EXPECT_EQ(xs, (std::vector<float>{4, 2, 5, 1, 3}));
    EXPECT_EQ(spriteListNext(spriteListCount()), -1) << "past the end";
    spriteListReset();
    EXPECT_EQ(spriteListCount(), 0);
    EXPECT_EQ(spriteListNext(0), -1);
}

// 37 and 23 share no factor, so z runs through 23 different values from -11.5 to 10.5 before
// repeating. With 200 sprites a value comes up eight or nine times, which gives the tie check
// something to compare.
TEST_F(Sprites, ManyZValuesStaySorted) {
    menu(MENU_GAME);
    // Alternating values defeat the two-entry cache and insert buckets in the middle.
    for (int i = 0; i < 200; ++i) draw(&bar_.tex, float(i), 0, float((i * 37) % 23) - 11.5f);
    float last = -1e9f;
    int lastIndex = -1;
    for (int i = 0; i < spriteListCount(); ++i) {
        const int index = spriteListNext(i);
        // Undoes depth = z * 0.0001 - 98. Floats near 98 lie about 0.0000076 apart, so z comes
        // back a few hundredths off, far less than the step of 1 between the values, and equal z
        // values come back identical.
        const float z = (spriteListGet(index)->depth + 98) / 0.0001f;
        ASSERT_GE(z + 1e-3f, last) << i;
        if (std::fabs(z - last) < 1e-3f) {
            EXPECT_GT(index, lastIndex) << "same z keeps filing order";
        }
        last = z;
        lastIndex = index;
    }
}

TEST_F(Sprites, DepthSortKeyAndFlippedY) {
    menu(MENU_GAME);
    setWindow(800, 600);
    SpriteRecord* s = draw(&bar_.tex, 20, 30, 100);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->depth, 100 * 0.0001f - 98);
    EXPECT_FLOAT_EQ(s->sortZ, 1.0f);
    EXPECT_EQ(s->x0, 20);
    EXPECT_EQ(s->x1, 30);
    // y arrives measured down from the top and is stored measured up from the bottom: 600 - 30 =
    // 570, and 600 - 34 = 566 for the lower edge of the 4-pixel bar.
    EXPECT_EQ(s->y0, 570);  // the top edge, measured upward
    EXPECT_EQ(s->y1, 566);
    EXPECT_EQ(s->flags & kSpriteScissor, 0u) << "no clip entry, no scissor";
}

TEST_F(Sprites, NothingDrawnForInvisibleInput) {
    menu(MENU_GAME);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    SpriteRecord r;
    struct {
        const char* what;
        AtlasTex* tex;
        float x, y, z, xs, ys;
    } cases[] = {
        {"no texture", nullptr, 0, 0, 1, 1, 1},   {"zero x scale", &bar_.tex, 0, 0, 1, 0, 1},
        {"zero y scale", &bar_.tex, 0, 0, 1, 1, 0}, {"NaN z", &bar_.tex, 0, 0, nan, 1, 1},
        {"infinite z", &bar_.tex, 0, 0, inf, 1, 1}, {"NaN x", &bar_.tex, nan, 0, 1, 1, 1},
        {"infinite scale", &bar_.tex, 0, 0, 1, inf, 1},
    };
    // Both entry points get the same bad input. The count after the loop checks that a refused
    // sprite leaves no record behind.
    for (const auto& c : cases) {
        EXPECT_EQ(create_sprite_ex(&r, c.tex, nullptr, c.x, c.y, c.z, c.xs, c.ys, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0,
                                   nullptr, kPosModeScaled, 0, 0),
                  0)
            << c.what;
        EXPECT_EQ(display_sprite_ex(c.tex, nullptr, c.x, c.y, c.z, c.xs, c.ys, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, nullptr,
                                    kPosModeScaled, 0, 0),
                  nullptr)
            << c.what;
    }
    EXPECT_EQ(spriteListCount(), 0);
}

TEST_F(Sprites, AtlasTextureWinsOverLibraryTexture) {
    menu(MENU_GAME);
    BasicTexture library{};
    library.width = 64;
    library.height = 64;
    SpriteRecord* s = display_sprite_ex(&bar_.tex, &library, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, nullptr,
                                        kPosModeScaled, 0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->atlasTexture, &bar_.tex);
    EXPECT_EQ(s->texture, nullptr);
    EXPECT_EQ(s->x1, 10) << "the atlas image's size";
    s = display_sprite_ex(nullptr, &library, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, nullptr, kPosModeScaled, 0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->texture, &library);
    EXPECT_EQ(s->x1, 64);
}

TEST_F(Sprites, ClipDropsWhatOnlyTouches) {
    menu(MENU_GAME);
    setWindow(400, 300);
    // The box is x, y, width and height, so it covers 100 to 150 both ways. The bar is 10 by 4: at
    // x 90 it ends at 100 and merely touches, at x 91 it reaches one pixel inside. From y 96 it
    // ends at 100 as well.
    const UIBox clip = {100, 100, 50, 50};
    clipperPush(&clip);
    EXPECT_EQ(draw(&bar_.tex, 90, 120, 1), nullptr) << "right edge on the clip's left edge";
    EXPECT_NE(draw(&bar_.tex, 91, 120, 1), nullptr);
    EXPECT_EQ(draw(&bar_.tex, 150, 120, 1), nullptr) << "left edge on the clip's right edge";
    EXPECT_EQ(draw(&bar_.tex, 120, 96, 1), nullptr) << "bottom edge on the clip's top edge";
    EXPECT_EQ(draw(&bar_.tex, 120, 150, 1), nullptr) << "top edge on the clip's bottom edge";
    SpriteRecord* kept = draw(&bar_.tex, 145, 148, 1);
    ASSERT_NE(kept, nullptr) << "partly inside: kept, the scissor cuts it";
    EXPECT_TRUE(kept->flags & kSpriteScissor);
    EXPECT_EQ(kept->scissor[0], 100);
    EXPECT_EQ(kept->scissor[1], 150);  // 300 - (100 + 50), y upward
    EXPECT_EQ(kept->scissor[2], 50);
    EXPECT_EQ(kept->scissor[3], 50);
    clipperPop();
}

TEST_F(Sprites, ClipTestAddsTheLetterboxOffset) {
    // 1920x1080 login: xoff 240. The clip {0, 0, 100, 100} starts at pixel 240; a sprite in
    // viewport pixels whose right edge plus 240 reaches 240 only touches it.
    setWindow(1920, 1080);
    const UIBox clip = {0, 0, 100, 100};
    clipperPush(&clip);
    SpriteRecord r;
    // The bar's right edge is at -10 + 10 = 0, which the offset moves to 240, exactly where the
    // clip starts. From -9 it reaches 241 and is kept; without the offset that one would be
    // dropped too.
    EXPECT_EQ(create_sprite_ex(&r, &bar_.tex, nullptr, -10, 10, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0,
                               clipperGetCurrent(), kPosModePixels, 0, 0),
              0);
    EXPECT_EQ(create_sprite_ex(&r, &bar_.tex, nullptr, -9, 10, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0,
                               clipperGetCurrent(), kPosModePixels, 0, 0),
              1);
    clipperPop();
}

TEST_F(Sprites, PositionModesOnAStretchedScreen) {
    setWindow(1536, 1152);  // 1.5 both ways on a creation page
    menu(MENU_ORIGIN);
    // The rows show what a mode scales by 1.5: kPosModeScaled both position and size,
    // kPosModeSizesFixed the position alone, kPosModePixelPos the size alone, kPosModePixels
    // neither.
    struct {
        int mode;
        float x0, width;
    } cases[] = {{kPosModePixels, 10, 100}, {kPosModeScaled, 15, 150}, {kPosModeSizesFixed, 15, 100},
                 {kPosModePixelPos, 10, 150}};
    for (const auto& c : cases) {
        SpriteRecord* s = draw(&square_.tex, 10, 0, 1, c.mode);
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->x0, c.x0) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(s->x1 - s->x0, c.width) << "mode " << c.mode;
    }
}

TEST_F(Sprites, ScaleModeSmallerScalesSizesOnly) {
    setWindow(1280, 1080);  // xs 1.25, ys 1.40625
    menu(MENU_ORIGIN);
    // Positions keep their own axis's scale, 100 * 1.25 = 125 across and 100 * 1.40625 = 140.625
    // down, while both sizes take the smaller scale, so the square stays square at 125. The base
    // TearDown restores the stretch mode.
    setSpriteScaleMode(kScaleModeSmaller);
    SpriteRecord* s = draw(&square_.tex, 100, 100, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->x0, 125);
    EXPECT_FLOAT_EQ(s->x1 - s->x0, 125);
    EXPECT_FLOAT_EQ(s->y0, 1080 - 140.625f);
    EXPECT_FLOAT_EQ(s->y0 - s->y1, 125);
    setSpriteScaleMode(kScaleModeNone);
    s = draw(&square_.tex, 100, 100, 1);
    EXPECT_FLOAT_EQ(s->x0, 100) << "mode 1: no screen scaling at all";
}

TEST_F(Sprites, GameViewPlacesRawPixelsWhateverTheModes) {
    setWindow(1920, 1080);
    menu(MENU_GAME);
    for (int mode : {kPosModePixels, kPosModeScaled, kPosModeSizesFixed, kPosModePixelPos}) {
        setSpriteScaleMode(kScaleModeYFromX);
        SpriteRecord* s = draw(&square_.tex, 10, 20, 1, mode);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->x0, 10);
        EXPECT_EQ(s->x1, 110);
        EXPECT_EQ(s->y0, 1060);
    }
}

// The game view takes window pixels while nothing loads, captured or not and in a cut-scene or
// not; a load letterboxes it as the front end.
TEST_F(Sprites, GameViewIsScaledOnlyWhileLoading) {
    setWindow(1920, 1080);  // letterboxed: 1.40625 both ways
    menu(MENU_GAME);
    struct Case {
        const char* name;
        int loading;
        bool offscreen, cutscene;
        float x0, y0, width;
    } cases[] = {
        {"nothing loading", 0, false, false, 10, 1060, 100},
        {"a capture", 0, true, false, 10, 1060, 100},
        {"a cut-scene", 0, false, true, 10, 1060, 100},
        {"loading", 1, false, false, 14.0625f, 1080 - 20 * 1.40625f, 140.625f},
        {"loading under a capture", 1, true, false, 10, 1060, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // loading sets the depth rather than adding to it, so a row does not inherit the one
        // before. The two flags take effect through the hooks installed in SetUp, which read them
        // when called.
        loading(c.loading);
        uitest::flags().offscreen = c.offscreen;
        uitest::flags().cutscene = c.cutscene;
        SpriteRecord* s = draw(&square_.tex, 10, 20, 1);
        ASSERT_NE(s, nullptr);
        // While loading, x 10 becomes 10 * 1.40625 = 14.0625; the 240-pixel letterbox offset is
        // not part of the record. An active capture overrules the loading depth and gives raw
        // pixels again.
        EXPECT_FLOAT_EQ(s->x0, c.x0);
        EXPECT_FLOAT_EQ(s->y0, c.y0);
        EXPECT_FLOAT_EQ(s->x1 - s->x0, c.width);
    }
    loading(0);
}

TEST_F(Sprites, AlignmentAfterScaling) {
    setWindow(2048, 1536);  // 2 both ways
    menu(MENU_ORIGIN);
    SpriteRecord r;
    ASSERT_EQ(create_sprite_ex(&r, &bar_.tex, nullptr, 50, 50, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, nullptr,
                               kPosModeScaled, 1, 2),
              1);
    // Alignment uses the scaled size: x 50 becomes 100, and half of the doubled width, 10, is
    // taken off. Half the unscaled width would give 95.
    EXPECT_FLOAT_EQ(r.x0, 100 - 10);  // centred: 20 pixels wide
    EXPECT_FLOAT_EQ(r.y1, 1536 - 100);  // bottom-aligned: the bottom edge at y 100
}

void recordImmediate(const SpriteRecord* s);
// The sink is a bare function that carries no state, so the records go to a function-level static.
// It outlives a test, hence the clear before use.
std::vector<SpriteRecord>& immediates() {
    static std::vector<SpriteRecord> list;
    return list;
}
void recordImmediate(const SpriteRecord* s) { immediates().push_back(*s); }

TEST_F(Sprites, ImmediateSpritesSkipTheList) {
    menu(MENU_GAME);
    immediates().clear();
    display_sprite_immediate_ex(&bar_.tex, 0, 0, 1, 1, 1, 1, 1, 1, 1, nullptr, kPosModeScaled);  // no sink: dropped
    spriteSetImmediateSink(&recordImmediate);
    display_sprite_immediate_ex(&bar_.tex, 5, 0, 1, 2, 1, 1, 2, 3, 4, nullptr, kPosModeScaled);
    // Removed before the ASSERT, which returns from the test on failure and would leave the sink
    // installed for later tests.
    spriteSetImmediateSink(nullptr);
    ASSERT_EQ(immediates().size(), 1u);
    EXPECT_EQ(immediates()[0].x1, 25);
    EXPECT_EQ(immediates()[0].rgba[3], 4u);
    EXPECT_EQ(spriteListCount(), 0);
}

// A login frame as the 2-D pass would receive it, against the golden text (regenerated only
// with VTR_UPDATE_GOLDENS=1, then looked at).
TEST_F(Sprites, LoginFrameMatchesGolden) {
    setWindow(1920, 1080);
    menu(MENU_LOGIN);
    const UIBox panel = {100, 100, 300, 200};
    // 10.24 by 7.68 times the 100-pixel square is 1024 by 768, the full base screen.
    displaySpriteClipped(&square_.tex, 0, 0, 1, 10.24f, 7.68f, 0x202020ff);
    clipperPush(&panel);
    displaySpriteClipped(&square_.tex, 90, 90, 10, 1, 1, 0xff2222ff);
    displaySpriteRotatedAdditive(&bar_.tex, 200, 150, 12, 3, 3, 0.5f, 0x80ffffff);
    // The restricting push keeps the overlap with the panel, which ends at 400 and 300: x 350 to
    // 400 and y 250 to 300. The bar at 360 lies inside it, the one at 460 does not.
    UIBox inner = {350, 250, 100, 100};
    clipperPushRestrict(&inner);
    display_sprite_ex(&bar_.tex, nullptr, 360, 260, 11, 2, 2, 0xff0000ff, 0x00ff00ff, 0x0000ffff, 0xffffffff, 0,
                      0.5f, 0.5f, 1, 0, 0, clipperGetCurrent(), kPosModeScaled, 0, 0);
    displaySpriteClipped(&bar_.tex, 460, 260, 11, 1, 1, 0xffffffff);  // outside the restricted clip
    clipperPop();
    clipperPop();
    // matchGolden is true only when it has rewritten the file; a mismatch fails inside it. The
    // skip keeps a regenerating run from counting as a pass.
    if (uitest::matchGolden(dumpSprites(), "ui/sprites_login.txt")) GTEST_SKIP() << "golden written";
}

}  // namespace
