// The standard button: its twelve images, height capped by the art, widening to the caps,
// results 0-4 (disabled clicks, mouse-look), the label fit; colour brightening and the pulse.
#include "../ui/artfixture.h"

#include "app/mainloop.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "widgets/uistdbutton.h"
#include "world/worldreceive.h"

namespace {

using namespace uitest;

MouseEvent left(int x, int y, int state) { return {x, y, 0, state, 0, 0}; }

// Three pieces in four layers give twelve images, each 16 x 32. The expected numbers follow from
// that: two caps need 32 of width, and a button is at most 32 high.
class StdButtons : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        menu(MENU_GAME);
        stdButtonResetForTests();
        for (const char* piece : {"L", "MID", "R"})
            for (const char* layer : {"highlight", "meat", "shadow", "dropshadow"})
                art(std::string("GenericButton_rest_") + piece + "_" + layer + ".tga", 16, 32);
    }
    void TearDown() override {
        // Results changes this global, which would otherwise carry over into later tests.
        g_canLook = 0;
        ArtFixture::TearDown();
    }
    void mouse(int x, int y, std::vector<MouseEvent> events = {}, bool held = false) {
        mouseSetFrameForTests(events.data(), int(events.size()), x, y);
        mouseSetHeldForTests(kMouseButtonLeft, held);
        // An earlier draw may have captured the mouse, and this flag is global, so each simulated
        // frame starts with it clear.
        uiMouseCaptured = 0;
    }
    // The result points into the list passed in, so callers keep drawn() in a named variable while
    // they use it.
    static const Drawn* layer(const std::vector<Drawn>& list, const char* name) {
        return findDrawn(list, std::string("GenericButton_rest_") + name + ".tga");
    }
};

TEST_F(StdButtons, TwelveImagesHeightCappedByTheArt) {
    mouse(0, 0);
    drawStdButton(200, 100, 10, 100, 40, 0x808080ff, nullptr, 1, 0);
    const auto list = drawn();
    ASSERT_EQ(list.size(), 12u);
    const Drawn* meat = layer(list, "L_meat");
    ASSERT_NE(meat, nullptr);
    EXPECT_FLOAT_EQ(meat->h, 32) << "a 100x40 button with 32-high art is 32 high";
    // The position given is the centre: 200 - 100 / 2 = 150 for the left edge, and 100 - 32 / 2 =
    // 84 for the top.
    EXPECT_FLOAT_EQ(meat->x, 150);
    EXPECT_FLOAT_EQ(meat->y, 84);
    // Each colour channel drops from 0x80 to 0x6c (128 - 20 = 108); the alpha stays.
    EXPECT_EQ(meat->rgba[0], 0x6c6c6cffu) << "the body is darkened by 20";
    EXPECT_EQ(layer(list, "L_dropshadow")->rgba[0], 0x000000ffu);
    const Drawn* mid = layer(list, "MID_meat");
    // The middle fills what the caps leave: it starts at 150 + 16 and is 100 - 2 x 16 wide.
    EXPECT_FLOAT_EQ(mid->x, 166);
    EXPECT_FLOAT_EQ(mid->w, 68);
    EXPECT_FLOAT_EQ(layer(list, "R_meat")->x + 16, 250);
    // Hit-tested 32 high: y 85 is outside the 40-high box the caller asked for.
    mouse(200, 83, {left(200, 83, kMouseClick)});
    // 83 would be inside a box 40 high, which starts at 80, but it is above the drawn top of 84,
    // so the click does not count. At 85 it does.
    EXPECT_EQ(drawStdButton(200, 100, 10, 100, 40, 0x808080ff, nullptr, 1, 0), 0);
    mouse(200, 85, {left(200, 85, kMouseClick)});
    EXPECT_EQ(drawStdButton(200, 100, 10, 100, 40, 0x808080ff, nullptr, 1, 0), 3);
}

TEST_F(StdButtons, NarrowButtonWidensToItsCaps) {
    mouse(0, 0);
    drawStdButton(200, 100, 10, 20, 32, 0x808080ff, nullptr, 1, 0);
    const auto list = drawn();
    // The width of 20 grows to the 32 of both caps around the same centre: the left one starts at
    // 200 - 16 and the right one at 200, with no gap.
    EXPECT_FLOAT_EQ(layer(list, "L_meat")->x, 184);
    EXPECT_FLOAT_EQ(layer(list, "R_meat")->x, 200);
}

TEST_F(StdButtons, Results) {
    // The results are 0 for nothing, 1 for hover, 2 for held, 3 for a click and 4 for a click on a
    // disabled button. The pointer is at the button's centre in each case, so only the input state
    // and the flags decide.
    struct Case {
        const char* what;
        std::vector<MouseEvent> events;
        bool held, look;
        int flags;
        int result;
    } cases[] = {
        {"hover", {}, false, false, 0, 1},
        {"held", {}, true, false, 0, 2},
        {"clicked", {left(200, 100, kMouseClick)}, false, false, 0, 3},
        {"disabled hover", {}, true, false, kStdButtonDisabled, 0},
        {"disabled click", {left(200, 100, kMouseClick)}, true, false, kStdButtonDisabled, 4},
        {"mouse-look hover", {}, true, true, 0, 0},
        {"mouse-look click", {left(200, 100, kMouseClick)}, true, true, 0, 3},
        {"dimmed click", {left(200, 100, kMouseClick)}, false, false, kStdButtonDimmed, 3},
    };
    for (const Case& c : cases) {
        // Mouse-look suppresses hover and held, yet a click event still gives 3.
        g_canLook = c.look ? 1 : 0;
        mouse(200, 100, c.events, c.held);
        // Without this, layer() could find a sprite of the previous case.
        spriteListReset();
        EXPECT_EQ(drawStdButton(200, 100, 10, 100, 32, 0x808080ff, "Ok", 1, c.flags), c.result) << c.what;
        const auto list = drawn();
        const uint32_t drop = layer(list, "L_dropshadow")->rgba[0], body = layer(list, "L_meat")->rgba[0];
        if (c.flags & kStdButtonDisabled) {
            EXPECT_EQ(drop, 0x00000088u) << c.what;
            EXPECT_EQ(body & 0xffu, 0x88u) << c.what;
            // The printed labels pile up over the cases, so the last one belongs to this draw.
            EXPECT_EQ(artBook().printed.back().top, 0xffffff44u) << c.what;
        } else if (!c.look) {
            EXPECT_EQ(drop, 0xffffffffu) << c.what;
            // Dimming changes only the look: the body fades to 0x88, but the drop shadow still
            // lights up and the click still returns 3.
            EXPECT_EQ(body & 0xffu, (c.flags & kStdButtonDimmed) ? 0x88u : 223u) << c.what;
        } else {
            EXPECT_EQ(drop, 0x000000ffu) << c.what << ": no hover under mouse-look";
        }
        if (c.result == 2) {
            // 32 x 0.95 = 30.4.
            EXPECT_NEAR(layer(list, "L_meat")->h, 32 * 0.95f, 1e-3) << "held shrinks";
        }
    }
}

TEST_F(StdButtons, LabelShrinksToFit) {
    mouse(0, 0);
    drawStdButton(200, 100, 10, 100, 32, 0x808080ff, "Ok", 1, 0);
    ASSERT_EQ(artBook().printed.size(), 1u);
    // Two characters at 6 each are 12 wide, which fits, so the scale stays 1.
    EXPECT_FLOAT_EQ(artBook().printed[0].xScale, 1);
    EXPECT_EQ(artBook().printed[0].flags, kUiPrintCentre);
    EXPECT_EQ(artBook().printed[0].top, 0xffffffbfu);
    // 20 characters are 120 wide: scaled into 95.
    drawStdButton(200, 100, 10, 100, 32, 0x808080ff, "VeraviriVeraviriVera", 1, 0);
    // The scale is about 0.79, which prints the label 95 wide inside a button of 100. It is entry
    // 1 because the first label is still in the list.
    EXPECT_FLOAT_EQ(artBook().printed[1].xScale, 95.0f / 120.0f);
}

TEST_F(StdButtons, RestBodyAtTopLeft) {
    // Here the position is the top left corner, not the centre. Height 16 halves the art, so each
    // cap is 8 wide and the requested width of 10 grows to 16.
    drawStdButtonRest(0x20406080, 10, 20, 5, 10, 16);
    const auto list = drawn();
    ASSERT_EQ(list.size(), 8u) << "the caps fill the minimum width: no middle";
    const Drawn* l = layer(list, "L_meat");
    EXPECT_FLOAT_EQ(l->x, 10);
    EXPECT_FLOAT_EQ(l->y, 20);
    EXPECT_FLOAT_EQ(l->h, 16);
    EXPECT_EQ(layer(list, "L_dropshadow")->rgba[0], 0x00000080u) << "black with the colour's alpha";
    EXPECT_EQ(layer(list, "L_highlight")->rgba[0], 0xffffff80u);
    // The left edge stays at 10 when the width grows, so the right cap starts at 10 + 8.
    EXPECT_FLOAT_EQ(layer(list, "R_meat")->x, 18) << "the caps at half scale: 16 wide";
}

TEST(StdButtonHelpers, ColorAddAndPulse) {
    // Channels are clamped, not wrapped: 0x10 - 20 gives 0 and 0xf0 + 20 gives 0xff. The alpha
    // comes out as ff whatever it was, even when the amount is 0.
    struct Case {
        uint32_t in;
        int amount;
        uint32_t out;
    } cases[] = {
        {0x10203040, -20, 0x000c1cff},
        {0xf0f0f000, 20, 0xffffffff},
        {0x80808080, 0, 0x808080ff},
    };
    for (const Case& c : cases) {
        uint32_t v = c.in;
        colorAddRGB(&v, c.amount);
        EXPECT_EQ(v, c.out) << std::hex << c.in;
    }
    // Starts outside the pulse's range, so the 0 expected next must have been written by the call.
    float out = -1;
    EXPECT_EQ(pulseTriangle(11, 0, &out), 0);
    EXPECT_FLOAT_EQ(out, 0);
    pulseTriangle(11, 5, &out);
    EXPECT_FLOAT_EQ(out, 1);
    // A period of 11 has 10 ticks: up over the first five, then down. Tick 8 is three past the
    // peak, so 1 - 3 / 5 = 0.4.
    pulseTriangle(11, 8, &out);
    EXPECT_FLOAT_EQ(out, 0.4f);
    // The return value counts whole pulses: 25 / 10 gives 2.
    EXPECT_EQ(pulseTriangle(11, 25, &out), 2);
    EXPECT_EQ(pulseTriangle(1, 3, &out), 0) << "a period of 1 has no ticks";
    // The previous call ended on the peak, so this 0 is written too, not left over.
    EXPECT_FLOAT_EQ(out, 0);
}

TEST(StdButtonHelpers, SkinByMapSettingAndPlayer) {
    // The map state is global; it is put back at the end so that later tests see the setting they
    // expect.
    const int saved = worldMapState().interfaceSkin;
    EntPlayer pl{};
    Entity e{};
    e.pl = &pl;
    // Settings 0 and 5 give skin 0 here even at progress 4, while 1 and 3 give skins 1 and 2 at no
    // progress. With 2 and 4 the player matters: under setting 2, progress 1 with type 0 gives 2,
    // progress 3 with type 1 gives 1, and no entity gives 0.
    struct Case {
        int setting, progress, type;
        bool player;
        int skin;
    } cases[] = {
        {1, 0, 0, true, 1}, {3, 0, 0, true, 2}, {0, 4, 1, true, 0}, {5, 4, 1, true, 0},
        {2, 1, 0, true, 2}, {4, 5, 1, true, 2}, {2, 3, 1, true, 1}, {4, 0, 0, true, 0}, {2, 2, 1, false, 0},
    };
    for (const Case& c : cases) {
        worldMapState().interfaceSkin = c.setting;
        pl.roreduzaroProgress = c.progress;
        pl.playerType = c.type;
        EXPECT_EQ(entGetUISkin(c.player ? &e : nullptr), c.skin) << c.setting << " " << c.progress << " " << c.type;
    }
    worldMapState().interfaceSkin = saved;
}

}  // namespace
