// A chat bubble drawn on the driver with the box-glyph face: red words on a blue box, and the
// bubble's height for one line.
#include "../../ui/gl/uigl.h"

#include "font/smffixture.h"
#include "social/chatbubble.h"
#include "ui/sprite.h"
#include "ui/uifont.h"

namespace {

class ChatBubbleGl : public uigl::GlUi<smftest::SmfFixture> {
protected:
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        saved_ = defaultFont;
        defaultFont = mono_;
        useWhiteDefault();
    }
    void TearDown() override {
        if (ready()) defaultFont = saved_;
        GlUi::TearDown();
    }
    TTDrawContext saved_{};
};

TEST_F(ChatBubbleGl, ASampleBubbleInItsColours) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    spriteListReset();
    fontSet(&defaultFont);
    const float h = chatBubbleDraw("BubbleLook", 300, 200, 10, 1.5f, 0xFF0000FF, 0x2040FFFF);
    EXPECT_FLOAT_EQ(h, 32 * 1.5f);
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_);
    EXPECT_TRUE(vtrtest::matchesGolden("social_chat_bubble_sample", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
