// The login frame's sprites drawn on the driver: the interface files them in its sprite list,
// the renderer's flush turns the list into quad batches, and the picture matches its golden.
#include "../uifixture.h"
#include "platform/media/glapi.h"
#include "renderer/rdrsprite.h"
#include "renderer/texture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtstate.h"
#include "renderthread/wcw.h"
#include "support/gl/glharness.h"

#include <fstream>
#include <sstream>

// The interface's sprite hand-over, as its install runs it.
void uiInstallSpriteFlush();

namespace {

// The GL harness held by the interface fixture.
struct Gl : vtrtest::GlFixture {
    Gl() { threaded_ = false; }
    void TestBody() override {}
    using GlFixture::readRgba;
    using GlFixture::SetUp;
    using GlFixture::swap;
    using GlFixture::TearDown;
    bool ready() const { return window_ != nullptr; }
};

// A flat white picture of an exact size that the atlas hands out as a texture of its own.
struct WhiteArt {
    BasicTexture texture{};
    AtlasTexInternal data{};
    uitest::FlatArt art;
    WhiteArt(const char* name, int width, int height, uint32_t glName) : art(name, width, height) {
        texture.id = int32_t(glName);
        texture.width = texture.real_width = width;
        texture.height = texture.real_height = height;
        texture.load_state[0] = kTexLoaded;
        data.state = kAtlasOwnTexture;
        data.texture = &texture;
        data.uScale = data.vScale = 1;
        art.tex.data = &data;
    }
};

class LoginFrame : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        gl_.SetUp();
    }
    void TearDown() override {
        rdrSetSpriteSource(RdrSpriteSource{});
        rtState().defaultTexture = 0;
        rtState().renderWidth = rtState().renderHeight = 0;
        if (white_) platGl().DeleteTextures(1, &white_);
        gl_.TearDown();
        UiFixture::TearDown();
    }
    // The library's white texture, which the 2-D pass binds as the default.
    GLuint whiteTexture() {
        const PlatGlApi& api = platGl();
        const std::vector<uint8_t> pixels(4 * 4 * 4, 255);
        api.GenTextures(1, &white_);
        api.BindTexture(GL_TEXTURE_2D, white_);
        api.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        WCW_ResetState();
        rtState().defaultTexture = white_;
        return white_;
    }
    Gl gl_;
    GLuint white_ = 0;
};

TEST_F(LoginFrame, TheLoginSpritesDrawTheirGoldenPicture) {
    if (!gl_.ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    const GLuint white = whiteTexture();
    WhiteArt square("square", 100, 100, white), bar("bar", 10, 4, white);
    // The frame of the interface's sprite golden.
    setWindow(1920, 1080);
    menu(MENU_LOGIN);
    const UIBox panel = {100, 100, 300, 200};
    displaySpriteClipped(&square.art.tex, 0, 0, 1, 10.24f, 7.68f, 0x202020ff);
    clipperPush(&panel);
    displaySpriteClipped(&square.art.tex, 90, 90, 10, 1, 1, 0xff2222ff);
    displaySpriteRotatedAdditive(&bar.art.tex, 200, 150, 12, 3, 3, 0.5f, 0x80ffffff);
    UIBox inner = {350, 250, 100, 100};
    clipperPushRestrict(&inner);
    display_sprite_ex(&bar.art.tex, nullptr, 360, 260, 11, 2, 2, 0xff0000ff, 0x00ff00ff, 0x0000ffff, 0xffffffff, 0,
                      0.5f, 0.5f, 1, 0, 0, clipperGetCurrent(), kPosModeScaled, 0, 0);
    displaySpriteClipped(&bar.art.tex, 460, 260, 11, 1, 1, 0xffffffff);
    clipperPop();
    clipperPop();
    std::ifstream in(std::string(VTR_TEST_DATA_DIR) + "/ui/sprites_login.txt");
    std::stringstream want;
    want << in.rdbuf();
    ASSERT_EQ(uitest::dumpSprites(), want.str());

    // The 1920 x 1080 render size maps onto the harness window; scissors stay in window pixels,
    // so the scissored sprites are cut to what falls inside the window.
    rdrQueueCmd(RDRCMD_SET_DEFAULT_STATE);
    rtState().renderWidth = 1920;
    rtState().renderHeight = 1080;
    RtViewportCmd viewport{0, 0, vtrtest::kGlWindowWidth, vtrtest::kGlWindowHeight, 0};
    rdrQueue(RDRCMD_SET_VIEWPORT, &viewport, sizeof viewport);
    RtClearColorCmd black{0, 0, 0};
    rdrQueue(RDRCMD_SET_CLEAR_COLOR, &black, sizeof black);
    rdrQueue4(RDRCMD_CLEAR, uint32_t(kRtClearColor | kRtClearDepth));
    uiInstallSpriteFlush();
    rdrQueueCmd(RDRCMD_BEGIN_2D);
    // No shader sets are built here, so the quads draw on the fixed-function path, where the
    // fog the 2-D pass only pushes out of range (the programs ignore it) would still apply.
    platGl().Disable(GL_FOG);
    rdrFlushSprites();
    rdrQueueCmd(RDRCMD_END_2D);
    EXPECT_EQ(spriteListCount(), 0);
    const std::vector<uint8_t> rgba = gl_.readRgba(0, 0, vtrtest::kGlWindowWidth, vtrtest::kGlWindowHeight);
    gl_.swap();
    // The backdrop sprite covers the window in its grey.
    EXPECT_NEAR(rgba[0], 0x20, 2);
    EXPECT_TRUE(vtrtest::matchesGolden("ui_login_sprites", rgba, vtrtest::kGlWindowWidth, vtrtest::kGlWindowHeight));
}

}  // namespace
