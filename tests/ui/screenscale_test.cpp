// The reference screen: when the interface is stretched, the scale and letterbox offsets,
// conversions both ways, the point tests and the colour blend.
#include "uifixture.h"

#include "widgets/uibox.h"

namespace {

using uitest::UiFixture;
using uitest::flags;

// Adds nothing to the base fixture and serves to group the tests. The expected numbers rest on a
// reference screen of 1024 x 768 units: a stretched screen takes each axis's own ratio, while a
// uniform one takes the smaller ratio for both axes and centres what is left over.
class ScreenScale : public UiFixture {};

// One row of the table: the window, menu and loading state that go in, then the scale, offsets and
// scaled flag that must come out.
struct ScaleCase {
    const char* what;
    int width, height;
    int menu;
    int loginState;
    int loadingDepth;
    float xs, ys, xoff, yoff;
    bool scaled;
};

TEST_F(ScreenScale, ScaleAndOffsetsByWindowMenuAndLoading) {
    // In the first row the ratios are 1280 / 1024 = 1.25 and 1024 / 768 = 1.333. The smaller one
    // makes the picture 768 x 1.25 = 960 high, so (1024 - 960) / 2 = 32 pixels stay free above and
    // below.
    const ScaleCase cases[] = {
        {"login 1280x1024 letterboxed top and bottom", 1280, 1024, MENU_LOGIN, 0, 0, 1.25f, 1.25f, 0, 32, true},
        {"login 1920x1080 letterboxed left and right", 1920, 1080, MENU_LOGIN, 0, 0, 1.40625f, 1.40625f, 240, 0, true},
        {"login queue stretches", 1280, 1024, MENU_LOGIN, 5, 0, 1.25f, 1024.0f / 768, 0, 0, true},
        {"character select stretches", 1920, 1080, MENU_LOGIN, 6, 0, 1.875f, 1.40625f, 0, 0, true},
        {"a creation page stretches", 1280, 1024, MENU_ORIGIN, 0, 0, 1.25f, 1024.0f / 768, 0, 0, true},
        {"game view draws in pixels", 1920, 1080, MENU_GAME, 0, 0, 1, 1, 0, 0, false},
        {"game view while loading is uniform", 1920, 1080, MENU_GAME, 0, 2, 1.40625f, 1.40625f, 240, 0, true},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        setWindow(c.width, c.height);
        menu(c.menu);
        flags().loginState = c.loginState;
        loading(c.loadingDepth);
        // The offsets start at -1 and the scales at 0, values no row expects, so an output that is
        // not written fails. Mind the argument order: the horizontal offset comes first and the
        // vertical one last, with the scales between them.
        float xoff = -1, xs = 0, ys = 0, yoff = -1;
        calcScreenScaleOffset(&xoff, &xs, &ys, &yoff);
        EXPECT_FLOAT_EQ(xs, c.xs);
        EXPECT_FLOAT_EQ(ys, c.ys);
        EXPECT_FLOAT_EQ(xoff, c.xoff);
        EXPECT_FLOAT_EQ(yoff, c.yoff);
        EXPECT_EQ(isScreenScaled(), c.scaled);
    }
}

TEST_F(ScreenScale, ScaleModeNoneForcesOneButKeepsConversions) {
    setWindow(1920, 1080);
    for (int m : {MENU_LOGIN, MENU_ORIGIN, MENU_GAME}) {
        menu(m);
        setSpriteScaleMode(kScaleModeNone);
        float xs = 0, ys = 0;
        calcScreenScale(&xs, &ys);
        EXPECT_EQ(xs, 1.0f) << menuGetName(m);
        EXPECT_EQ(ys, 1.0f) << menuGetName(m);
        // The mode is shared state, so each pass puts stretch back before the next menu is chosen.
        setSpriteScaleMode(kScaleModeStretch);
    }
}

TEST_F(ScreenScale, OffscreenCaptureKeepsTheRealRatioWithConversionsOff) {
    setWindow(1920, 1080);
    menu(MENU_GAME);
    flags().offscreen = true;
    float xs = 0, ys = 0;
    calcScreenScale(&xs, &ys);
    EXPECT_FLOAT_EQ(xs, 1.875f);
    EXPECT_FLOAT_EQ(ys, 1.40625f);
    EXPECT_FALSE(isScreenScaled());
    // Even with letterboxing asked for, the point must come back unchanged although the scale
    // above is not 1.
    float x = 100, y = 100;
    scaleToScreen(&x, &y, true);
    EXPECT_EQ(x, 100);
    // Offscreen is switched off first so that the cut-scene flag is tested alone.
    flags().offscreen = false;
    flags().cutscene = true;
    menu(MENU_ORIGIN);
    calcScreenScale(&xs, &ys);
    EXPECT_EQ(xs, 1.0f) << "a cut-scene draws in pixels in every menu";
}

TEST_F(ScreenScale, IntConversionsTruncateEachStep) {
    // 1536x1152 on a creation page stretches by 1.5 both ways, without offsets; the uniform
    // login form of the same window letterboxes nothing either, so offsets come from 1920x1080.
    setWindow(1536, 1152);
    menu(MENU_ORIGIN);
    int x = 101, y = 0;
    scaleToScreenInt(&x, &y, false);
    EXPECT_EQ(x, 151);  // trunc(151.5)
    EXPECT_EQ(y, 0);

    setWindow(1920, 1080);
    menu(MENU_LOGIN);
    int px = 380, py = 281;
    unscaleFromScreenInt(&px, &py, true);
    EXPECT_EQ(px, 99);   // trunc(trunc(380 - 240) / 1.40625) = trunc(99.56)
    EXPECT_EQ(py, 199);  // trunc(281 / 1.40625) = trunc(199.8)
    // The float versions do not truncate, so the round trip returns to 99 and 199 within rounding:
    // 99 x 1.40625 + 240 = 379.21875, and back again.
    float fx = 99, fy = 199;
    scaleToScreen(&fx, &fy, true);
    EXPECT_FLOAT_EQ(fx, 99 * 1.40625f + 240);
    unscaleFromScreen(&fx, &fy, true);
    EXPECT_NEAR(fx, 99, 1e-4);
    EXPECT_NEAR(fy, 199, 1e-4);
    scaleToScreen(nullptr, &fy, false);  // either pointer may be null
}

TEST_F(ScreenScale, PointTestsIncludeEdgesButNeverRowOrColumnZero) {
    // The box starts at 0, yet a point at x 0 or y 0 counts as outside. The far edge at 10 is
    // still inside and 11 is not.
    const CBox box = {0, 0, 10, 10};
    struct {
        int x, y;
        bool inside;
    } points[] = {{5, 5, true}, {10, 10, true}, {0, 5, false}, {5, 0, false}, {11, 5, false}, {1, 1, true}};
    menu(MENU_GAME);
    for (const auto& p : points) EXPECT_EQ(pointInCornerBox(&box, p.x, p.y), p.inside) << p.x << "," << p.y;

    // On the 1920x1080 login screen the reference box {0, 0, 100.7, 100} covers pixels
    // 240 .. 380.625 across (the width truncated to 100 units first).
    setWindow(1920, 1080);
    menu(MENU_LOGIN);
    const CBox ref = {0, 0, 100.7f, 100};
    // The width of 100.7 is cut to 100 before scaling, so the right edge is 100 x 1.40625 + 240 =
    // 380.625. Without the cut it would be about 381.6, and the next point, 381, would wrongly be
    // inside.
    EXPECT_TRUE(mouseInScaledBox(&ref, 380, 100));
    EXPECT_FALSE(mouseInScaledBox(&ref, 381, 100));
    EXPECT_FALSE(mouseInScaledBox(&ref, 239, 100));
}

TEST_F(ScreenScale, ScaleModesAndCallerScales) {
    struct {
        int mode;
        float x, y;
    } cases[] = {{0, 1.25f, 1.5f}, {1, 1, 1}, {2, 1.25f, 1}, {3, 1, 1.5f}, {4, 1.25f, 1.25f}, {5, 1.5f, 1.5f}, {6, 1.25f, 1.25f}};
    for (const auto& c : cases) {
        setSpriteScaleMode(c.mode);
        float x = 1.25f, y = 1.5f;
        applyScaleMode(&x, &y);
        EXPECT_EQ(x, c.x) << "mode " << c.mode;
        EXPECT_EQ(y, c.y) << "mode " << c.mode;
    }
    // In the table x is the smaller value, so taking x and taking the smaller one give the same
    // 1.25. The swapped input tells them apart.
    setSpriteScaleMode(kScaleModeSmaller);
    float x = 1.5f, y = 1.25f;
    applyScaleMode(&x, &y);
    EXPECT_EQ(x, 1.25f);

    setWindow(1536, 1152);
    menu(MENU_ORIGIN);
    setSpriteScaleModes(kScaleModeStretch, kPosModeScaled);
    float xs, ys;
    callerPositionScale(&xs, &ys);
    EXPECT_EQ(xs, 1.0f) << "the sprite layer scales positions itself";
    setSpritePositionMode(kPosModePixelPos);
    callerPositionScale(&xs, &ys);
    // In this mode the caller has to scale positions itself, by 1536 / 1024 = 1.5, while sizes
    // stay at 1 for it.
    EXPECT_FLOAT_EQ(xs, 1.5f);
    callerSizeScale(&xs, &ys);
    EXPECT_EQ(xs, 1.0f);
    EXPECT_FALSE(callerScalesPositions());
    setSpriteScaleNone(true);
    EXPECT_TRUE(spriteScaleIsNone());
    EXPECT_TRUE(callerScalesPositions());
}

TEST_F(ScreenScale, PixelsToReferenceAndCornerBoxes) {
    setWindow(2048, 1536);
    menu(MENU_ORIGIN);
    float x = 200, y = 300;
    pixelsToReference(&x, &y);
    EXPECT_FLOAT_EQ(x, 100);
    EXPECT_FLOAT_EQ(y, 150);
    setSpritePositionMode(kPosModePixels);
    CBox box;
    // The position and size are in pixels here and the window is twice the reference, so the far
    // corner is (200 + 40) / 2 = 120 by (100 + 20) / 2 = 60. With scaled positions, below, the
    // numbers are kept as given.
    cornerBoxFromScreen(&box, 200, 100, 40, 20);
    EXPECT_FLOAT_EQ(box.lx, 100);
    EXPECT_FLOAT_EQ(box.hx, 120);
    EXPECT_FLOAT_EQ(box.hy, 60);
    setSpritePositionMode(kPosModeScaled);
    cornerBoxFromScreen(&box, 200, 100, 40, 20);
    EXPECT_FLOAT_EQ(box.lx, 200);
}

TEST_F(ScreenScale, ZeroSizedWindowDividesByOne) {
    setWindow(0, 0);
    windowClearForcedSize();
    int w = 0, h = 0;
    screenTargetSize(&w, &h);
    // A target of at least one pixel each way keeps ratios taken from it away from a division by
    // zero.
    EXPECT_GE(w, 1);
    EXPECT_GE(h, 1);
}

TEST(InterpColor, BlendsEachChannelTruncating) {
    // Halfway from 00 to ff gives 7f, but from ff to 00 it gives 80. This fits a signed step cut
    // towards zero and then added: 255 - 127 = 128. At 0 and 1 the end colours come out exactly.
    struct {
        uint32_t from, to;
        float t;
        uint32_t out;
    } cases[] = {
        {0x00000000, 0xffffffff, 0.5f, 0x7f7f7f7f},
        {0xff0000ff, 0x00ff0000, 0.5f, 0x807f0080},
        {0x10203040, 0x10203040, 0.7f, 0x10203040},
        {0x00000000, 0xff00ff00, 1.0f, 0xff00ff00},
        {0xff2222ff, 0x000000ff, 0.0f, 0xff2222ff},
    };
    for (const auto& c : cases) {
        uint32_t out = 0;
        interpColor(c.from, c.to, c.t, &out);
        EXPECT_EQ(out, c.out) << std::hex << c.from << " -> " << c.to;
    }
}

}  // namespace
