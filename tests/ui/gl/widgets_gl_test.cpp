// Frames and buttons drawn on the driver from flat art of exact sizes: the flat frame with
// rounded corners, square frames, the image button, check box and standard button in their
// states, through the sprite list and the renderer's flush.
#include "uigl.h"

#include "app/mainloop.h"

#include <cstring>

namespace {

using namespace uitest;

class Widgets : public uigl::GlUi<ArtFixture> {
protected:
    static Widgets* current;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        current = this;
        useWhiteDefault();
        menu(MENU_GAME);
        char names[10][64];
        for (int mode : {kFrameModeNormal, kFrameModeFlat})
            for (int radius : {0, 10}) {
                frameTextureNames(mode, 3, radius, names);
                const int corner = radius + 6;
                for (int i = 0; i < 8; ++i) art(names[i], corner, corner);
                art(names[8], 3, 16);
                art(names[9], 16, 3);
            }
        art("btn", 32, 16);
        art("Context_checkbox_empty.tga", 20, 20);
        art("Context_checkbox_filled.tga", 20, 20);
        for (const char* name : {"genericbutton_002_end", "genericbutton_002_highlight_end",
                                 "genericbutton_002_shadow_end"})
            art(name, 10, 20);
        for (const char* name : {"genericbutton_002_mid", "genericbutton_002_highlight_mid",
                                 "genericbutton_002_shadow_mid"})
            art(name, 4, 20);
        uiArtSetLookup(&paintedArt);
    }
    void TearDown() override {
        g_canLook = 0;
        current = nullptr;
        GlUi::TearDown();
    }
    // The art book's image, given a texture the first time it is asked for: the image button
    // has four different texels (red, green / blue, yellow) so its orientation shows; the rest
    // is flat, highlights half-transparent white and shadows half-transparent black.
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = fakeArt(name);
        if (!tex || tex->data || !current) return tex;
        const std::string n = name;
        if (n == "btn") {
            const uint32_t quadrants[4] = {0xff0000ff, 0x00ff00ff, 0x0000ffff, 0xffff00ff};
            current->paint(tex, quadrants);
        } else if (n.find("highlight") != std::string::npos) {
            current->paint(tex, 0xffffff80);
        } else if (n.find("shadow") != std::string::npos) {
            current->paint(tex, 0x00000080);
        } else if (n == "Context_checkbox_filled.tga") {
            current->paint(tex, 0x30d040ff);
        } else {
            current->paint(tex, 0xffffffff);
        }
        return tex;
    }
    // The frame's mouse at (x, y), no button held.
    static void mouse(int x, int y) {
        mouseSetFrameForTests(nullptr, 0, x, y);
        mouseSetHeldForTests(kMouseButtonLeft, false);
        uiMouseCaptured = 0;
    }
};
Widgets* Widgets::current = nullptr;

TEST_F(Widgets, FramesAndButtonsDrawTheirGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    mouse(0, 0);
    // Frames: flat with radius 10, then radius 0 normal and flat.
    drawFrame(10, 3, 40, 40, 10, 200, 100, 1, 0xff4040ff, 0x40a040ff, kFrameModeFlat);
    drawFrame(0, 3, 280, 40, 10, 200, 100, 1, 0xffffffff, 0x4040c0ff, kFrameModeNormal);
    drawFrame(0, 3, 520, 40, 10, 200, 100, 1, 0xffd040ff, 0x606060ff, kFrameModeFlat);

    // Image buttons: at rest, under the mouse (grown, hover colour) and disabled.
    AtlasTex* btn = paintedArt("btn");
    EXPECT_EQ(drawSpriteButton(btn, 40, 200, 20, 2, 2, 0xffffffff, 0x808080ff, true), kButtonNothing);
    mouse(170, 215);
    EXPECT_EQ(drawSpriteButton(btn, 140, 200, 20, 2, 2, 0xffffffff, 0x808080ff, true), kButtonHover);
    EXPECT_EQ(drawSpriteButton(btn, 240, 200, 20, 2, 2, 0xffffffff, 0x808080ff, false), kButtonNothing);

    // Check boxes: off, on, on and disabled.
    mouse(0, 0);
    int off = 0, on = 1;
    CheckboxParams box{60, 300, 20, 1, nullptr, &off, nullptr, 1, nullptr, nullptr, 0, 0};
    drawCheckbox(0, &box);
    box.x = 120;
    box.state = &on;
    drawCheckbox(0, &box);
    box.x = 180;
    box.enabled = 0;
    drawCheckbox(0, &box);

    // Standard buttons: rest, hover, disabled, warning under the mouse, always pressed.
    const struct {
        int flags;
        bool over;
    } buttons[] = {{0, false}, {0, true}, {kGenericDisabled, true}, {kGenericWarning, true}, {kGenericPressed, false}};
    float x = 100;
    for (const auto& b : buttons) {
        if (b.over) mouse(int(x), 400);
        else mouse(0, 0);
        drawGenericButton(0, "", nullptr, nullptr, x, 400, 30, 120, 1, b.flags);
        x += 160;
    }
    mouse(0, 0);

    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x182030);
    const struct {
        int x, y;
        uint32_t rgb;
    } probes[] = {
        {45, 205, 0xff0000},   // the image button keeps its texels' places: red top left,
        {100, 228, 0xffff00},  // yellow bottom right
        {140, 201, 0x800000},  // the hovered one grown past its box and in its hover colour
        {245, 205, 0x930f16},  // the disabled one at its art alpha over the backdrop
        {60, 300, 0xffffff},   // an empty check box
        {120, 300, 0x30d040},  // a ticked one
    };
    for (const auto& p : probes)
        EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, p.x, p.y), p.rgb))
            << p.x << "," << p.y << " " << std::hex << uigl::pixelAt(rgba, p.x, p.y);
    EXPECT_TRUE(vtrtest::matchesGolden("ui_frames_buttons", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
