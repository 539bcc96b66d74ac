// The options page's sample bubble drawn on the driver with the box-glyph face: the world's chat
// bubble (its rounded frame, wrapped text) in the chosen colours, red words on an opaque blue
// bubble with its top where the page puts it.
#include "../../ui/gl/uigl.h"

#include "font/smffixture.h"
#include "hud/plates.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"

namespace {

class ChatBubbleGl : public uigl::GlUi<smftest::SmfFixture> {
protected:
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        saved_ = defaultFont;
        savedSeam_ = uiTextSeam();
        defaultFont = mono_;
        useWhiteDefault();
        char frames[10][64];
        frameTextureNames(kFrameModeNormal, 1, 8, frames);  // the bubble's rounded frame
        for (int i = 0; i < 8; ++i) art(frames[i], 8, 8);
        art(frames[8], 1, 8);
        art(frames[9], 8, 1);
        // The drawing modules' text goes to the default face, as the interface's install has it.
        uiTextSetSeam(uigl::defaultFaceTextSeam());
    }
    void TearDown() override {
        if (ready()) {
            uiTextSetSeam(savedSeam_);
            defaultFont = saved_;
        }
        GlUi::TearDown();
    }
    TTDrawContext saved_{};
    UiTextSeam savedSeam_{};
};

TEST_F(ChatBubbleGl, TheOptionsSampleIsTheWorldsBubbleInItsColours) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    spriteListReset();
    const float h = drawChatBubbleSample("BubbleLook", 300, 200, 10, 1.5f, 0xFF000000u, 0x2040FF00u);
    EXPECT_GT(h, 12 * 1.5f);
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_);
    bool blue = false, red = false, aboveTop = false;
    for (int y = 150; y < 300; ++y)
        for (int x = 150; x < 450; ++x) {
            const uint32_t p = uigl::pixelAt(rgba, x, y);
            blue |= uigl::nearRgb(p, 0x2040FF);
            red |= uigl::nearRgb(p, 0xFF0000);
            aboveTop |= (p & 0xFFFFFF) != 0 && y < 199;
        }
    EXPECT_TRUE(blue) << "the bubble's fill, opaque";
    EXPECT_TRUE(red) << "the text";
    EXPECT_FALSE(aboveTop) << "the top is where the page asked";
    EXPECT_TRUE(vtrtest::matchesGolden("social_chat_bubble_sample", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
