// Joined and elbow frames drawn on the driver: a two-section frame whose bar divides its fill,
// and an elbow frame's L with the open corner left undrawn.
#include "uigl.h"

#include "ui/uijoinedframe.h"
#include "widgets/uibox.h"

namespace {

using namespace uitest;

class JoinedFramePictures : public uigl::GlUi<ArtFixture> {
protected:
    static JoinedFramePictures* current;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        current = this;
        startScreen(MENU_GAME);
        joinedFrameArt(10, 10);
        for (const char* n : {"UL", "LL", "LR", "UR", "Background_UL", "Background_LL", "Background_LR",
                              "Background_UR"})
            art(std::string("Frame_3px_22r_") + n + ".tga", 22, 22);
        art("Frame_3px_vert.tga", 3, 8);
        art("Frame_3px_horiz.tga", 8, 3);
        uiArtSetLookup(&paintedArt);
    }
    void TearDown() override {
        current = nullptr;
        GlUi::TearDown();
    }
    // Every piece a flat white, tinted by the colour it is drawn with.
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = fakeArt(name);
        if (!tex || tex->data || !current) return tex;
        current->paint(tex, 0xffffffffu);
        return tex;
    }
};
JoinedFramePictures* JoinedFramePictures::current = nullptr;

TEST_F(JoinedFramePictures, AJoinedAndAnElbowFrameDrawTheirGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    spriteListReset();
    UIBox upper, lower;
    drawJoinedFrame(100, 100, 50, 1, 300, 120, 200, 0xe02020ffu, &lower, 0x2060c0ffu, &upper);
    drawElbowFrame(0xe0d020ffu, 500, 100, 50, 300, 300, 1, 0x20a040ffu, 0);
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x101010);
    const struct {
        int x, y;
        uint32_t rgb;
    } probes[] = {
        {250, 160, 0x2060c0},  // the upper section's fill
        {250, 218, 0xe02020},  // the dividing bar (y + h1 - 3 .. y + h1)
        {250, 320, 0x2060c0},  // the lower section's fill
        {101, 200, 0xe02020},  // the left side
        {50, 50, 0x101010},    // outside
        {600, 380, 0x20a040},  // the elbow's bottom bar
        {780, 200, 0x20a040},  // its right bar
        {600, 200, 0x101010},  // the open corner of the L
    };
    for (const auto& p : probes)
        EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, p.x, p.y), p.rgb))
            << p.x << "," << p.y << " " << std::hex << uigl::pixelAt(rgba, p.x, p.y);
    EXPECT_TRUE(vtrtest::matchesGolden("ui_joined_elbow_frames", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
