// Secondary views drawing into textures on the driver: a view makes its render target, draws
// into it through the standard view renderer and its texture reads back as drawn; the filter
// callback blurs the target the same way in place and through the temporary textures.
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/groupdraw.h"
#include "graphics/viewport.h"
#include "platform/media/glapi.h"
#include "renderer/rdrtarget.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtfilter.h"
#include "renderthread/rtreflmenu.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rttexture.h"
#include "support/gl/glharness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kSide = 32;

using Pixels = std::vector<uint8_t>;

// The view's own pass (its target made current and cleared to the frame's colour), then red, a
// blue bar and a green square with hard edges.
void drawPattern(Viewport* v) {
    gfxRenderViewport(v);
    auto fill = [](int x, int y, int w, int h, float r, float g, float b) {
        const RtViewportCmd rect{x, y, w, h, 1};
        rdrQueue(RDRCMD_SET_VIEWPORT, &rect, sizeof rect);
        const RtClearColorCmd c{r, g, b};
        rdrQueue(RDRCMD_SET_CLEAR_COLOR, &c, sizeof c);
        rdrQueue4(RDRCMD_CLEAR, uint32_t(kRtClearColor));
    };
    fill(0, 0, kSide, kSide, 1, 0, 0);
    fill(4, 2, 6, 24, 0, 0, 1);
    fill(18, 18, 9, 9, 0, 1, 0);
    const RtViewportCmd whole{0, 0, kSide, kSide, 0};
    rdrQueue(RDRCMD_SET_VIEWPORT, &whole, sizeof whole);
}

class ViewportGl : public vtrtest::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (!window_) return;
        savedState_ = gfx_state;
        savedCull_ = gfxCullValues();
        gfxFrameSteps() = GfxFrameSteps{};
        gfxWorldInstall();
        // The filter command follows the reflection menus' settings.
        RtReflectionMenuVars& menu = rtReflectionMenuVars();
        savedBlur_ = menu.blurFilter;
        savedImplementation_ = menu.blurImplementation;
        menu.blurFilter = &blur_;
        menu.blurImplementation = &implementation_;
        // The "filter" effect is read from the checkout's shaders.
        static const char kData[] = VTR_SOURCE_DIR "/data/";
        rdrQueue(RDRCMD_SET_SHADER_PATH, kData, sizeof kData);
    }
    void TearDown() override {
        if (window_) {
            for (Viewport& v : views_) viewportDeleteRenderTarget(&v);
            rtReflectionMenuVars().blurFilter = savedBlur_;
            rtReflectionMenuVars().blurImplementation = savedImplementation_;
            gfxFrameSteps() = GfxFrameSteps{};
            rdrQueue(RDRCMD_SET_SHADER_PATH, "", 1);
            // A view's draw leaves its own projection in the cull values (the next frame's
            // cascades are split over them) and itself as the frame's current view.
            gfxCullValues() = savedCull_;
            gfx_state = savedState_;
        }
        GlFixture::TearDown();
    }
    GfxState savedState_{};
    GfxCullValues savedCull_{};
    int32_t blur_ = 0, implementation_ = 0;
    int32_t* savedBlur_ = nullptr;
    int32_t* savedImplementation_ = nullptr;

    // A 32 x 32 view with its own target, drawing the pattern.
    void make(Viewport* v, bool secondColor) {
        viewportInitToDefault(v);
        v->name = "veraviri";
        v->kind = kViewportKindPlanarReflection;
        v->width = v->height = kSide;
        v->drawSky = v->drawWorld = v->drawEntities = false;
        v->targetSecondColor = secondColor;
        v->render = &drawPattern;
        ASSERT_TRUE(viewportInitRenderToTexture(v));
    }
    // The view drawn, the window the target again, and its colour texture read back.
    static Pixels drawAndRead(Viewport* v) {
        EXPECT_TRUE(viewportRender(v));
        rdrWindowMakeCurrent();
        Pixels pixels(std::size_t(kSide) * kSide * 4);
        const uint32_t texture = v->target->colorTextures[v->target->currentCopy];
        RtTexReadBackCmd c{texture, nullptr, nullptr, GL_UNSIGNED_BYTE, GL_RGBA, pixels.data()};
        rdrQueue(RDRCMD_TEX_READ_BACK, &c, sizeof c);
        rdrQueueFlush();
        return pixels;
    }
    static const uint8_t* at(const Pixels& p, int x, int y) { return &p[(std::size_t(y) * kSide + std::size_t(x)) * 4]; }
    static bool hasFbo() { return (rdr_caps.rdrCapsFlags & kRdrCapsFbo) != 0; }

    Viewport views_[3] = {};
};

TEST_F(ViewportGl, AViewDrawsIntoItsOwnTextureAndReadsBackAsDrawn) {
    VTR_SKIP_WITHOUT_GL();
    if (!hasFbo()) GTEST_SKIP() << "no frame-buffer objects";
    Viewport& v = views_[0];
    make(&v, false);
    ASSERT_EQ(v.target, &v.ownTarget);
    EXPECT_EQ(v.ownTarget.width, kSide);
    EXPECT_NE(v.ownTarget.colorTextures[0], 0u);
    EXPECT_NE(v.ownTarget.flags & kPbColorTexture, 0u);

    const Pixels p = drawAndRead(&v);
    struct Probe {
        int x, y;
        uint8_t r, g, b;
    };
    for (const Probe& c : {Probe{0, 0, 255, 0, 0}, Probe{31, 31, 255, 0, 0}, Probe{6, 10, 0, 0, 255},
                           Probe{20, 20, 0, 255, 0}, Probe{12, 20, 255, 0, 0}}) {
        const uint8_t* px = at(p, c.x, c.y);
        EXPECT_EQ(px[0], c.r) << c.x << "," << c.y;
        EXPECT_EQ(px[1], c.g) << c.x << "," << c.y;
        EXPECT_EQ(px[2], c.b) << c.x << "," << c.y;
    }

    // Asked again with the same size and options, the target is kept; deleted, it is gone.
    const uint32_t texture = v.ownTarget.colorTextures[0];
    viewportInitRenderToTexture(&v);
    EXPECT_EQ(v.ownTarget.colorTextures[0], texture);
    viewportDeleteRenderTarget(&v);
    EXPECT_EQ(v.ownTarget.colorTextures[0], 0u);
}

TEST_F(ViewportGl, TheFilterCallbackBlursInPlaceAsThroughTemporaries) {
    VTR_SKIP_WITHOUT_GL();
    if (!hasFbo()) GTEST_SKIP() << "no frame-buffer objects";
    Viewport &plain = views_[0], &inPlace = views_[1], &copied = views_[2];
    make(&plain, false);
    make(&inPlace, true);
    make(&copied, false);
    inPlace.postRender = copied.postRender = plain.postRender = &viewportFilterTargetCallback;

    // Filter off: the callback leaves the picture alone.
    const Pixels sharp = drawAndRead(&plain);
    EXPECT_EQ(at(sharp, 10, 10)[2], 0);
    EXPECT_EQ(at(sharp, 9, 10)[2], 255);

    blur_ = kRtFilterBlurFast2d;
    const Pixels a = drawAndRead(&inPlace);
    implementation_ = 1;
    const Pixels b = drawAndRead(&copied);

    int differing = 0, blurredEdge = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differing += std::abs(int(a[i]) - int(b[i])) > 2 ? 1 : 0;
    EXPECT_EQ(differing, 0);
    // Blue bleeds out of the bar's right edge; far inside the red it stays red.
    for (const Pixels* p : {&a, &b}) {
        blurredEdge += at(*p, 10, 10)[2] > 20 ? 1 : 0;
        EXPECT_GT(at(*p, 10, 10)[2], 20);
        EXPECT_LT(at(*p, 9, 10)[2], 250);
        EXPECT_EQ(at(*p, 14, 8)[0], 255);
        EXPECT_EQ(at(*p, 14, 8)[2], 0);
    }
    EXPECT_EQ(blurredEdge, 2);
}

}  // namespace
