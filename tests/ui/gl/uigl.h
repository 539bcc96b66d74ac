// The interface drawn on the driver: a 1024 x 768 game window (the reference screen, so the
// interface's scale is 1 and its scissors land on the window's own pixels; it also fits the
// virtual screen), flat art of exact sizes with textures of their own, and one frame's sprite
// list flushed through the renderer's 2-D pass and read back.
#pragma once

#include "../artfixture.h"
#include "app/mainloop.h"
#include "file/file.h"
#include "font/ttfont.h"
#include "font/ttsize.h"
#include "platform/media/glapi.h"
#include "renderer/rdrsprite.h"
#include "renderer/texture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtstate.h"
#include "renderthread/wcw.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uifont.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"
#include "support/gl/glharness.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The interface's sprite hand-over, as its install runs it.
void uiInstallSpriteFlush();

namespace uigl {

inline constexpr int kWidth = 1024;
inline constexpr int kHeight = 768;

// The GL harness held by an interface fixture, drawing on the caller's thread.
struct Gl : vtrtest::GlFixture {
    Gl() {
        threaded_ = false;
        windowWidth_ = kWidth;
        windowHeight_ = kHeight;
    }
    void TestBody() override {}
    using GlFixture::readRgba;
    using GlFixture::SetUp;
    using GlFixture::swap;
    using GlFixture::TearDown;
    bool ready() const { return window_ != nullptr; }
};

// A GL texture of 2 x 2 texels, nearest sampled, that an atlas image hands out as its own.
// Its four texels differ, so a mirrored or misplaced texture range shows in the picture.
struct GlArt {
    BasicTexture texture{};
    AtlasTexInternal data{};
    GLuint name = 0;
    // texels: top-left, top-right, bottom-left, bottom-right, 0xRRGGBBAA.
    GlArt(AtlasTex* tex, const uint32_t texels[4]) {
        const PlatGlApi& api = platGl();
        uint8_t bytes[16];
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 4; ++c) bytes[i * 4 + c] = uint8_t(texels[i] >> (24 - 8 * c));
        api.GenTextures(1, &name);
        api.BindTexture(GL_TEXTURE_2D, name);
        api.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        WCW_ResetState();
        texture.id = int32_t(name);
        texture.width = texture.real_width = tex->width;
        texture.height = texture.real_height = tex->height;
        texture.load_state[0] = kTexLoaded;
        data.state = kAtlasOwnTexture;
        data.texture = &texture;
        data.uScale = data.vScale = 1;
        tex->data = &data;
    }
    ~GlArt() {
        if (name) platGl().DeleteTextures(1, &name);
    }
    GlArt(const GlArt&) = delete;
    GlArt& operator=(const GlArt&) = delete;
};

// An off-screen colour target of any size, bound while it lives: pictures of window sizes other
// than the test window's (larger than the virtual screen too) are drawn and read back from it.
struct Offscreen {
    GLuint fbo = 0, colour = 0;
    Offscreen(int width, int height) {
        const PlatGlApi& api = platGl();
        if (!api.GenFramebuffersEXT || !api.GenRenderbuffersEXT) return;
        api.GenFramebuffersEXT(1, &fbo);
        api.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
        api.GenRenderbuffersEXT(1, &colour);
        api.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, colour);
        api.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, width, height);
        api.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, colour);
    }
    ~Offscreen() {
        if (!fbo) return;
        const PlatGlApi& api = platGl();
        api.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        api.DeleteRenderbuffersEXT(1, &colour);
        api.DeleteFramebuffersEXT(1, &fbo);
    }
    bool ready() const {
        return fbo && platGl().CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    }
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;
};

// Sets up the 2-D pass as the frame does for a render target of the size, flushes the sprite
// list through the interface's hand-over and reads the target back (bottom row first). A
// letterboxed interface draws into its centred 4:3 viewport, as the frame places it.
inline std::vector<uint8_t> drawFrameSized(Gl& gl, uint32_t clearRgb, int width, int height,
                                           bool letterbox = false) {
    rdrQueueCmd(RDRCMD_SET_DEFAULT_STATE);
    RtViewportCmd whole{0, 0, width, height, 0};
    rdrQueue(RDRCMD_SET_VIEWPORT, &whole, sizeof whole);
    RtClearColorCmd clear{float(clearRgb >> 16 & 0xff) / 255.0f, float(clearRgb >> 8 & 0xff) / 255.0f,
                          float(clearRgb & 0xff) / 255.0f};
    rdrQueue(RDRCMD_SET_CLEAR_COLOR, &clear, sizeof clear);
    rdrQueue4(RDRCMD_CLEAR, uint32_t(kRtClearColor | kRtClearDepth));
    if (letterbox) {
        float xoff = 0, xs = 1, ys = 1, yoff = 0;
        calcScreenScaleOffset(&xoff, &xs, &ys, &yoff);
        RtViewportCmd box{int(xoff), int(yoff), int(kRefScreenWidth * xs), int(kRefScreenHeight * ys), 0};
        rdrQueue(RDRCMD_SET_VIEWPORT, &box, sizeof box);
    }
    uiInstallSpriteFlush();
    rdrQueueCmd(RDRCMD_BEGIN_2D);
    rdrFlushSprites();
    rdrQueueCmd(RDRCMD_END_2D);
    std::vector<uint8_t> rgba = gl.readRgba(0, 0, width, height);
    gl.swap();
    return rgba;
}

// The same for the reference screen, the test window's own size.
inline std::vector<uint8_t> drawFrame(Gl& gl, uint32_t clearRgb = 0) {
    return drawFrameSized(gl, clearRgb, kWidth, kHeight);
}

// A window shown open at a place and scale, in its own (saved) frame and back colours.
inline void openWindowAt(int id, float x, float y, float width, float height, float scale = 1,
                         uint32_t colour = 0x4060a0ffu, uint32_t back = 0x102040ffu) {
    windowSetMode(id, kWdwOpen);
    WindowState* w = windowState(id);
    w->base.scale = scale;
    w->base.colour = colour;
    w->base.backColour = back;
    w->saved = w->ownColour = 1;
    windowSetDims(id, x, y, width, height);
}

// One frame of a window's draw function, the mouse at rest and the time step 1, read back.
inline std::vector<uint8_t> drawWindowFrame(Gl& gl, int id, int (*draw)(), uint32_t clearRgb = 0x182030) {
    mouseSetFrameForTests(nullptr, 0, 0, 0);
    TIMESTEP = 1;
    spriteListReset();
    windowSetCurrent(id);
    draw();
    return drawFrame(gl, clearRgb);
}

// The pixel at (x, y) (top-left origin) of a read-back of the size, 0xRRGGBB.
inline uint32_t pixelAtSized(const std::vector<uint8_t>& rgba, int width, int height, int x, int y) {
    const std::size_t p = (std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x)) * 4;
    return uint32_t(rgba[p]) << 16 | uint32_t(rgba[p + 1]) << 8 | rgba[p + 2];
}
// The same on the reference screen, in reference units.
inline uint32_t pixelAt(const std::vector<uint8_t>& rgba, int x, int y) { return pixelAtSized(rgba, kWidth, kHeight, x, y); }

// Two 0xRRGGBB colours within the goldens' tolerance of 2 a channel.
inline bool nearRgb(uint32_t a, uint32_t b) {
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff)) > 2) return false;
    return true;
}

// Whether some pixel of the box (top-left origin, ends excluded) shows the colour.
inline bool boxShows(const std::vector<uint8_t>& rgba, int x0, int y0, int x1, int y1, uint32_t rgb) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (nearRgb(pixelAt(rgba, x, y), rgb)) return true;
    return false;
}

// The interface's free stand-in faces (scripts/install-fonts.sh) in a data folder of the test's
// own, loaded; remove() unloads them, empties the font caches and deletes the folder.
struct StandInFaces {
    std::string root;
    bool installed = false;
    void install() {
        char templ[] = "/tmp/vtrfacesXXXXXX";
        root = mkdtemp(templ);
        const std::string cmd =
            std::string(VTR_SOURCE_DIR) + "/scripts/install-fonts.sh " + root + "/fonts 2>" + root + "/install.log";
        installed = std::system(cmd.c_str()) == 0;
        fileAddDataDir(root.c_str());
        testing::internal::CaptureStdout();
        fontsLoad();
        testing::internal::GetCapturedStdout();
    }
    void remove() {
        fontsUnloadForTests();
        ttFontCacheResetForTests();
        ttFontFlushDimensions();
        if (!root.empty()) std::filesystem::remove_all(root);
        root.clear();
    }
};

// The drawing modules' text measured and printed in the default face, as the interface's
// install has it (tests put their own face there).
inline UiTextSeam defaultFaceTextSeam() {
    UiTextSeam seam;
    seam.width = [](int, float scale, const char* text) {
        return float(textWidthNoTranslate(text, &defaultFont, scale, scale));
    };
    seam.height = [](int, float scale) { return textHeight(&defaultFont, scale, scale, "%s", "Ag"); };
    seam.print = [](int, float x, float y, float z, float xs, float ys, int flags, uint32_t top, uint32_t bottom,
                    const char* text) {
        fontSet(&defaultFont);
        fontColor(top, bottom);
        printTextRaw(x, y, z, xs, ys, flags, text);
    };
    return seam;
}

// An interface fixture with the GL window; the base is UiFixture or ArtFixture.
template <class Base>
class GlUi : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        gl_.SetUp();
        // Each test has a context of its own: the state cache forgets the last one's.
        if (gl_.ready()) WCW_ReadState();
    }
    void TearDown() override {
        rdrSetSpriteSource(RdrSpriteSource{});
        spriteSetImmediateSink(nullptr);
        rtState().defaultTexture = 0;
        rtState().renderWidth = rtState().renderHeight = 0;
        arts_.clear();
        if (painter().fixture == this) painter() = Painter{};
        if (white_) platGl().DeleteTextures(1, &white_);
        gl_.TearDown();
        Base::TearDown();
    }
    bool ready() const { return gl_.ready(); }
    // The library's white texture, which the 2-D pass binds as the default.
    void useWhiteDefault() {
        const PlatGlApi& api = platGl();
        const std::vector<uint8_t> pixels(4 * 4 * 4, 255);
        api.GenTextures(1, &white_);
        api.BindTexture(GL_TEXTURE_2D, white_);
        api.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        WCW_ResetState();
        rtState().defaultTexture = white_;
    }
    // The white default, the reference-sized window and the menu a picture is drawn in.
    void startScreen(int menuId) {
        useWhiteDefault();
        Base::setWindow(kWidth, kHeight);
        Base::menu(menuId);
    }
    // Gives an atlas image a texture of its own with the four texels given.
    void paint(AtlasTex* tex, const uint32_t texels[4]) { arts_.push_back(std::make_unique<GlArt>(tex, texels)); }
    void paint(AtlasTex* tex, uint32_t rgba) {
        const uint32_t flat[4] = {rgba, rgba, rgba, rgba};
        paint(tex, flat);
    }
    // Every art asked for from here on (the art fixture's sizes) gets a flat texture of the
    // colour the function gives its name; the lookup lasts until the fixture's end.
    using ArtColour = uint32_t (*)(const std::string& name);
    void paintArtWith(ArtColour colour) {
        painter() = {this, colour};
        uiArtSetLookup([](const char* name) -> AtlasTex* {
            AtlasTex* tex = uitest::fakeArt(name);
            const Painter& p = painter();
            if (tex && !tex->data && p.fixture) p.fixture->paint(tex, p.colour(name ? name : ""));
            return tex;
        });
    }

    struct Painter {
        GlUi* fixture = nullptr;
        ArtColour colour = nullptr;
    };
    static Painter& painter() {
        static Painter p;
        return p;
    }

    Gl gl_;
    GLuint white_ = 0;
    std::vector<std::unique_ptr<GlArt>> arts_;
};

}  // namespace uigl
