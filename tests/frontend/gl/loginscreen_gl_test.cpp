// The account screen drawn on the driver: the login screen's frame with flat art of the sizes
// its layout uses, through the renderer's 2-D pass, against a golden picture at the reference
// size; at 1920 x 1080 its sprite list against a golden text (the virtual display is smaller).
#include "frontend/login.h"

#include "app/mainloop.h"
#include "ui/gl/uigl.h"
#include "widgets/uidialog.h"

#include <fstream>
#include <sstream>

namespace {

using LoginScreenGl = uigl::GlUi<uitest::ArtFixture>;

struct Art {
    const char* name;
    int width, height;
    uint32_t rgba;
};
constexpr Art kArt[] = {
    {"VTR_LogInScreen_Background", 1024, 768, 0x121E34FF},
    {"loginscreen_typefield", 342, 30, 0x364254FF},
    {"loginscreen_checkfield.tga", 13, 13, 0x465060FF},
    {"loginscreen_checkfield_selected.tga", 13, 13, 0x78BE5AFF},
};

// The frames of a fresh login screen until the account screen has faded in; the last one's
// sprites stay in the list.
void settle() {
    const float saved = TIMESTEP;
    TIMESTEP = 1;
    dialogResetForTests();
    loginResetForTests();
    for (int i = 0; i < 12; ++i) {
        spriteListReset();
        loginUpdate();
    }
    TIMESTEP = saved;
}

TEST_F(LoginScreenGl, TheAccountScreenDrawsItsGoldenPictures) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    for (const Art& a : kArt) art(a.name, a.width, a.height);

    setWindow(1920, 1080);
    settle();
    const std::string path = std::string(VTR_TEST_DATA_DIR) + "/frontend/login_1920x1080.txt";
    const std::string got = uitest::dumpSprites();
    if (const char* update = std::getenv("VTR_UPDATE_GOLDENS"); update && update[0] == '1') {
        std::ofstream(path) << got;
    } else {
        std::ifstream in(path);
        std::stringstream want;
        want << in.rdbuf();
        EXPECT_EQ(got, want.str());
    }
    spriteListReset();

    useWhiteDefault();
    for (const Art& a : kArt) paint(uiArt(a.name), a.rgba);
    setWindow(uigl::kWidth, uigl::kHeight);
    settle();
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_);
    // The background, the two typing fields and the ticked box of the remembered name.
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 20, 20), 0x121E34));
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 700, 300), 0x364254));
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 700, 415), 0x364254));
    EXPECT_TRUE(vtrtest::matchesGolden("frontend_login_1024x768", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
