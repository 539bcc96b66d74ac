// Bars: the health slider's start, run-down and text, the change animation's phases, the
// resource bars' common maximum, and the progress bar's revealed fill.
#include "artfixture.h"

#include "app/mainloop.h"
#include "ui/uibars.h"

#include <cmath>
#include <limits>

namespace {

using namespace uitest;

// Draws each bar against art of known sizes, then checks the sprites and text it left behind and
// the state struct it updated. The structs belong to the tests and carry the animation from one
// call to the next, so repeated calls on one struct act as successive frames. SetUp holds TIMESTEP
// at 1, which lets the expected steps be worked out by hand. Sprites pile up until
// spriteListReset, so a test that draws again and reads the list has to reset it first.
class Bars : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        menu(MENU_GAME);
        TIMESTEP = 1;
        // The sizes go in after ArtFixture::SetUp, which replaces the whole art book and would
        // drop them.
        art("healthbar_slider_cap.tga", 4, 8);
        art("healthbar_slider.tga", 10, 8);
        art("healthbar_sliderhighlight.tga", 10, 8);
    }
    void TearDown() override {
        // TIMESTEP is a global and one test raises it to 100, so it is put back for whatever runs
        // next.
        TIMESTEP = 1;
        ArtFixture::TearDown();
    }
    // Width of the first slider piece in drawing order, or -1 when none was drawn. The list has a
    // name because findDrawn returns a pointer into it.
    static float sliderLength() {
        const auto list = drawn();
        const Drawn* d = findDrawn(list, "healthbar_slider.tga");
        return d ? d->w : -1;
    }
};

TEST_F(Bars, HealthSliderStartsFullAndRunsDown) {
    // A zeroed state means not yet drawn: the first call shows a full bar although the value is
    // only 50 of 100.
    HealthSliderState st{};
    drawHealthSlider(0, 0, 0, 112, 1, 0xffffffff, 0x000000ff, 0xffffffff, 0xff0000ff, 50, 100, &st);
    EXPECT_FLOAT_EQ(st.displayed, 1);
    EXPECT_FLOAT_EQ(sliderLength(), 100) << "(112 - (4 + 8)) x 1";
    // Ten frames of 0.01 each take the bar from 1 to 0.9, still short of its target of 0.5.
    for (int frame = 1; frame <= 10; ++frame) {
        spriteListReset();
        drawHealthSlider(0, 0, 0, 112, 1, 0xffffffff, 0x000000ff, 0xffffffff, 0xff0000ff, 50, 100, &st);
    }
    EXPECT_NEAR(st.displayed, 0.9f, 1e-5) << "0.01 a frame-time unit";
    // One step is now 100 x 0.01 = 1, more than the 0.4 left to run, so the bar has to stop at
    // 0.5.
    TIMESTEP = 100;
    drawHealthSlider(0, 0, 0, 112, 1, 0xffffffff, 0x000000ff, 0xffffffff, 0xff0000ff, 50, 100, &st);
    EXPECT_FLOAT_EQ(st.displayed, 0.5f) << "never passes the value";

    HealthSliderState now{};
    now.immediate = 1;
    drawHealthSlider(0, 0, 0, 112, 1, 0xffffffff, 0x000000ff, 0xffffffff, 0xff0000ff, 25, 100, &now);
    EXPECT_FLOAT_EQ(now.displayed, 0.25f) << "immediate shows the value at once";
}

TEST_F(Bars, HealthSliderEdges) {
    struct Case {
        const char* what;
        float width, value, maximum;
        int sprites;  // of the slider itself (frame excluded), -1: nothing at all
        float displayed;
    } cases[] = {
        {"two caps wide: nothing", 8, 50, 100, -1, 0},
        {"maximum 0 fills nothing", 112, 50, 0, 0, 0},
    };
    for (const Case& c : cases) {
        spriteListReset();
        HealthSliderState st{};
        // Without this the first draw would show the full bar at 1 instead of the value under
        // test.
        st.immediate = 1;
        drawHealthSlider(0, 0, 0, c.width, 1, 0xffffffff, 0x000000ff, 0xffffffff, 0xff0000ff, c.value, c.maximum, &st);
        if (c.sprites < 0) {
            EXPECT_EQ(spriteListCount(), 0) << c.what;
            EXPECT_EQ(st.flags, 0) << c.what << ": the state is untouched";
            continue;
        }
        // With a maximum of 0, a plain value / maximum would be 50 / 0; the bar has to show 0
        // instead.
        EXPECT_FLOAT_EQ(st.displayed, c.displayed) << c.what;
        EXPECT_TRUE(std::isfinite(st.displayed)) << c.what;
    }
}

TEST_F(Bars, HealthSliderValueTextShowsValueAndMaximum) {
    HealthSliderState st{};
    st.showValue = 1;
    st.showLabel = 1;
    st.label = "Veraviri";
    st.topColour = 0x11111111;
    drawHealthSlider(0, 0, 0, 112, 1, 0xffffffff, 0x000000ff, 0xffffffff, 0xff0000ff, 37.8f, 120, &st);
    ASSERT_EQ(artBook().printed.size(), 2u);
    const PrintedText& value = artBook().printed[0];
    // The fraction is cut off, not rounded: 37.8 reads as 37.
    EXPECT_EQ(value.text, "37/120");
    // Six characters of 6 at scale 0.9 are 32.4 wide, so the text starts at 106 - 32.4 = 73.6.
    EXPECT_FLOAT_EQ(value.x + 6 * 6 * 0.9f, 112 - 6) << "right-aligned 6 before the end";
    EXPECT_EQ(value.top, 0x11111111u);
    EXPECT_EQ(artBook().printed[1].text, "Veraviri");
    EXPECT_FLOAT_EQ(artBook().printed[1].x, 56);
}

TEST_F(Bars, ChangeAnimationPhases) {
    BarChangeState st{};
    st.displayed = 0.5f;
    barChangeUpdate(&st, 0.5f, 10);
    EXPECT_EQ(st.phase, kBarIdle) << "no change, no animation";

    std::vector<int> phases;
    // The frame == 0 test lets the loop start from the idle phase, and the limit of 40 ends it if
    // the animation never returns to idle.
    for (int frame = 0; frame < 40 && (frame == 0 || st.phase != kBarIdle); ++frame) {
        barChangeUpdate(&st, 0.8f, 10);
        phases.push_back(st.phase);
    }
    EXPECT_EQ(st.phase, kBarIdle);
    EXPECT_FLOAT_EQ(st.displayed, 0.8f) << "ends exactly on the target";
    EXPECT_FLOAT_EQ(st.glow, 0);
    // Start, glow in over 5 units (a sixth clamps), slide 0.3 at 0.1 a unit, glow out.
    const std::vector<int> want = {1, 1, 1, 1, 1, 1, 2, 2, 2, 4, 4, 4, 4, 4, 4, 0};
    EXPECT_EQ(phases, want);

    // Down, and a zero duration jumps.
    BarChangeState down{kBarSliding, 0.8f, 1};
    // A duration of 0 gives no slide speed, so the value lands on its target in one call. The
    // phase before it decides what follows: glow out here, straight to idle for the slide without
    // glow below.
    barChangeUpdate(&down, 0.2f, 0);
    EXPECT_FLOAT_EQ(down.displayed, 0.2f);
    EXPECT_EQ(down.phase, kBarGlowOut);
    BarChangeState plain{kBarSlidingNoGlow, 0.8f, 0};
    barChangeUpdate(&plain, 0.2f, 0);
    EXPECT_FLOAT_EQ(plain.displayed, 0.2f);
    EXPECT_EQ(plain.phase, kBarIdle);
    // Phase 9 is none of the phases used above. The value jumps to 0.3 rather than sliding one
    // step of 0.1 to 0.7.
    BarChangeState odd{9, 0.8f, 0};
    barChangeUpdate(&odd, 0.3f, 10);
    EXPECT_FLOAT_EQ(odd.displayed, 0.3f);
}

TEST_F(Bars, ResourceBarsShareAPowerOfTwoMaximum) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float a, b, m;
    } cases[] = {{0, 0, 125}, {125, 10, 125}, {126, 10, 250}, {10, 900, 1000}, {-5, -5, 125}};
    // The maximum starts at 125 and doubles until it holds the larger value: 900 goes through 250
    // and 500 to 1000. Exactly 125 still fits, and negative values stay at the starting 125.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(baseResourceMaximum(c.a, c.b), c.m) << c.a << "," << c.b;
    EXPECT_TRUE(baseResourceMaximum(inf, 0) > 0) << "an infinite value ends the doubling";

    BaseResourceBarsState st{};
    drawBaseResourceBars(&st, 100, 200, 200, 100, 10, 1, 120, 0xffffffff);
    EXPECT_GT(st.angle, 0) << "the pulse runs while the first value is below the second";
    EXPECT_EQ(st.first.phase, kBarGlowIn);
}

TEST_F(Bars, ProgressFillIsRevealedNotStretched) {
    art("ProgressBar_fill.tga", 400, 10);
    drawProgressBar(512, 100, 0, 1, 0.5f);
    const auto list = drawn();
    const Drawn* fill = findDrawn(list, "ProgressBar_fill.tga");
    ASSERT_NE(fill, nullptr);
    // The bar is 479 wide and centred on 512, so its left edge is at 272.5 and the fill begins at
    // 278.5.
    const float left = 512 - 479 / 2.0f;
    EXPECT_FLOAT_EQ(fill->x, left + 6);
    EXPECT_FLOAT_EQ(fill->w, 400) << "its own size";
    // Cut at half the bar by the clip's scissor.
    const SpriteRecord* last = nullptr;
    // The raw records are searched because Drawn does not carry the flags or the scissor.
    for (int i = 0; i < spriteListCount(); ++i) {
        const SpriteRecord* r = spriteListGet(i);
        if (r->atlasTexture && std::string(r->atlasTexture->name) == "ProgressBar_fill.tga") last = r;
    }
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(last->flags & kSpriteScissor);
    EXPECT_NEAR(last->scissor[0], left, 1);
    EXPECT_NEAR(last->scissor[2], 479 / 2.0f, 1);
    // A clip left on the stack would go on cutting whatever is drawn next.
    EXPECT_EQ(clipperGetCurrent(), nullptr) << "the clip is popped";
}

}  // namespace
