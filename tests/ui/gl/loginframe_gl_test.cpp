// The login frame's sprites drawn on the driver: the interface files them in its sprite list,
// the renderer's flush turns the list into quad batches, and the picture matches its golden.
#include "uigl.h"

#include <fstream>
#include <sstream>

namespace {

using LoginFrame = uigl::GlUi<uitest::UiFixture>;

// The frame of the interface's sprite golden: a grey backdrop, a red square cut by a panel,
// an additive rotated bar, and inside a nested clip a bar with four corner colours and half its
// texture range, beside one the clip drops.
void buildLoginFrame(AtlasTex* square, AtlasTex* bar) {
    menuResetForTests();
    const UIBox panel = {100, 100, 300, 200};
    displaySpriteClipped(square, 0, 0, 1, 10.24f, 7.68f, 0x202020ff);
    clipperPush(&panel);
    displaySpriteClipped(square, 90, 90, 10, 1, 1, 0xff2222ff);
    displaySpriteRotatedAdditive(bar, 200, 150, 12, 3, 3, 0.5f, 0x80ffffff);
    UIBox inner = {350, 250, 100, 100};
    clipperPushRestrict(&inner);
    display_sprite_ex(bar, nullptr, 360, 260, 11, 2, 2, 0xff0000ff, 0x00ff00ff, 0x0000ffff, 0xffffffff, 0, 0.5f,
                      0.5f, 1, 0, 0, clipperGetCurrent(), kPosModeScaled, 0, 0);
    displaySpriteClipped(bar, 460, 260, 11, 1, 1, 0xffffffff);
    clipperPop();
    clipperPop();
}

TEST_F(LoginFrame, TheLoginSpritesDrawTheirGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    uitest::FlatArt square("square", 100, 100), bar("bar", 10, 4);
    // On a 1920 x 1080 window the calls file the interface's sprite golden.
    setWindow(1920, 1080);
    buildLoginFrame(&square.tex, &bar.tex);
    std::ifstream in(std::string(VTR_TEST_DATA_DIR) + "/ui/sprites_login.txt");
    std::stringstream want;
    want << in.rdbuf();
    ASSERT_EQ(uitest::dumpSprites(), want.str());
    spriteListReset();

    // The same frame on the reference-sized window, white art tinted by the sprite colours.
    useWhiteDefault();
    paint(&square.tex, 0xffffffff);
    paint(&bar.tex, 0xffffffff);
    setWindow(uigl::kWidth, uigl::kHeight);
    buildLoginFrame(&square.tex, &bar.tex);
    ASSERT_EQ(spriteListCount(), 4);
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_);
    EXPECT_EQ(spriteListCount(), 0);
    const struct {
        int x, y;
        uint32_t rgb;
    } probes[] = {
        {5, 5, 0x202020},      // backdrop
        {95, 150, 0x202020},   // the red square's part left of the panel is cut
        {150, 150, 0xff2222},  // the red square inside the panel
        {150, 95, 0x202020},   // and above it
        {395, 295, 0x202020},  // the far corner of the panel
    };
    for (const auto& p : probes)
        EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, p.x, p.y), p.rgb)) << p.x << "," << p.y;
    // The corner colours keep their corners: red top left, blue bottom right.
    const uint32_t topLeft = uigl::pixelAt(rgba, 360, 260), bottomRight = uigl::pixelAt(rgba, 379, 267);
    EXPECT_GT(topLeft >> 16, 0xc0u);
    EXPECT_LT(topLeft & 0xff, 0x40u);
    EXPECT_GT(bottomRight & 0xff, 0xc0u);
    EXPECT_LT(bottomRight >> 16, 0x40u);
    EXPECT_TRUE(vtrtest::matchesGolden("ui_login_sprites", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
