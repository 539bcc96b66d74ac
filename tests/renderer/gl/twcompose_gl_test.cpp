// The editor's GL preview of compositing on the real driver: the same small layout composited in
// software and with GL agrees within a few levels, and the preview mode's requests are refused
// so that the upload composites with GL and no background composition is ever pending.
#include "anim/trick.h"
#include "core/earray.h"
#include "platform/media/glapi.h"
#include "renderer/rdrtarget.h"
#include "renderer/texfile.h"
#include "renderer/texwords.h"
#include "renderer/twcompose.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rttexture.h"
#include "support/gl/glharness.h"
#include "textparser/structops.h"
#include "../texwordkit.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace twtest;

namespace {

// The canvas is the layout with each side raised to a power of two: 96 to 128 and 40 to 64.
constexpr int kLayoutW = 96, kLayoutH = 40, kCanvasW = 128, kCanvasH = 64;

// Threaded: the main thread reaches GL only through the render queue.
class TwComposeGl : public vtrtest::GlFixture {
protected:
    void SetUp() override {
        vtrtest::GlFixture::SetUp();
        texWordsResetStateForTests();
        // The current font hooks are kept so that TearDown can put them back, which stops the
        // double from reaching later tests.
        saved_ = texWordFontHooks();
        texWordSetFontHooks(fontDouble());
        fontCalls() = FontCalls{};
        texSetReductionLevels(0, 0);
        texture_.name = "veraviri_sign";
        texture_.trick_flags = kTexNoMip;
        texture_.flags = kTexAlpha;
    }
    void TearDown() override {
        twLoadInfoFree(texture_.texWordLoadInfo);
        texture_.texWordLoadInfo = nullptr;
        // Still null when a test was skipped before building its layout.
        if (layout_) {
            // The pictures are members of the fixture, so they are detached before freeLayout
            // walks the layers.
            for (int i = 0; i < eaSize(&layout_->layers); ++i) layout_->layers[i]->loaded.texture = nullptr;
            freeLayout(layout_);
        }
        texWordSetFontHooks(saved_);
        texWordsResetStateForTests();
        vtrtest::GlFixture::TearDown();
    }

    // A sign: a coloured word with a drop shadow over a corner-tinted scaled picture, a turned
    // badge and a tiled background (the first layer listed ends on top).
    void buildLayout() {
        layout_ = newLayout(kLayoutW, kLayoutH);
        TexWordLayer* word = newLayer(kTwLayerText);
        word->text = dup("Veraviri");
        word->font.face = dup("veraviri.ttf");
        word->font.size = 16;
        word->pos[0] = 6, word->pos[1] = 4;
        word->size[0] = 48, word->size[1] = 14;
        word->color = ints({250, 220, 40});
        auto* shadow = static_cast<TexWordFilter*>(std::calloc(1, sizeof(TexWordFilter)));
        // Comes before the assignments below, because initialising the fields afterwards could
        // overwrite them.
        StructInitFields(0, shadow, ParseTexWordFilter);
        shadow->type = kTwFilterDropShadow;
        shadow->magnitude = 2;
        shadow->offset[0] = shadow->offset[1] = 2;
        shadow->color = ints({10, 0, 60, 220});
        shadow->blend = kTwBlendOverlay;
        eaPush(&word->filters, shadow);
        eaPush(&layout_->layers, word);

        TexWordLayer* tinted = newLayer(kTwLayerImage);
        // Covers x 58 to 90 and y 6 to 22; the tests probe just inside two opposite corners, at
        // (59, 7) and (88, 20).
        tinted->pos[0] = 58, tinted->pos[1] = 6;
        tinted->size[0] = 32, tinted->size[1] = 16;
        tinted->color0 = ints({255, 255, 255});
        tinted->color1 = ints({255, 128, 128});
        tinted->color2 = ints({128, 255, 128});
        tinted->color3 = ints({128, 128, 255});
        showPicture(tinted, ramp_);
        eaPush(&layout_->layers, tinted);

        TexWordLayer* badge = newLayer(kTwLayerImage);
        badge->pos[0] = 70, badge->pos[1] = 26;
        badge->size[0] = 12, badge->size[1] = 8;
        // The turn makes this the one layer where the two compositors may pick different texels
        // along an edge.
        badge->rot = 20;
        showPicture(badge, badge_);
        eaPush(&layout_->layers, badge);

        TexWordLayer* tiles = newLayer(kTwLayerImage);
        tiles->stretch = kTwStretchTile;
        // An origin off zero and a tile twice the size of the 4x4 picture make a wrong tile offset
        // or scale visible.
        tiles->pos[0] = 3, tiles->pos[1] = 2;
        tiles->size[0] = 8, tiles->size[1] = 8;
        showPicture(tiles, checker_);
        eaPush(&layout_->layers, tiles);
        // The pictures belong to the test: the compositor's release must not drop them.
        for (int i = 0; i < eaSize(&layout_->layers); ++i) pictures_.push_back(layout_->layers[i]->loaded.texture);
    }
    // Puts the pointers back by index before each composition, so the layers must keep the order
    // they had when pictures_ was filled.
    void reattach() {
        for (int i = 0; i < eaSize(&layout_->layers); ++i) layout_->layers[i]->loaded.texture = pictures_[size_t(i)];
    }
    // Composites the one layout with GL or in software and returns a copy of the pixels, because
    // texture_ has a single load info and two results have to be held side by side. Returns an
    // empty vector when nothing was composited; the checks are EXPECT because an ASSERT cannot be
    // used in a function that returns a value.
    std::vector<uint8_t> compose(bool gl) {
        texWordsSetUseGl(gl);
        reattach();
        twDoComposition(layout_, &texture_, false);
        const TexWordLoadInfo* info = texture_.texWordLoadInfo;
        EXPECT_NE(info, nullptr);
        if (!info) return {};
        EXPECT_EQ(info->width, kCanvasW);
        EXPECT_EQ(info->height, kCanvasH);
        return std::vector<uint8_t>(info->pixels, info->pixels + size_t(info->width) * size_t(info->height) * 4);
    }

    // Takes a plain function pointer, so the lambdas passed in cannot capture anything.
    static void fill(Picture& p, uint32_t (*texel)(int x, int y)) {
        for (int y = 0; y < p.data.height; ++y)
            for (int x = 0; x < p.data.width; ++x) {
                const uint32_t c = texel(x, y);
                std::memcpy(p.at(x, y), &c, 4);
            }
    }

    Picture ramp_{16, 8, 0}, badge_{6, 4, 0}, checker_{4, 4, 0};
    // One entry per layer, the text layer included, so that the indices match those of
    // layout_->layers.
    std::vector<BasicTexture*> pictures_;
    TexWord* layout_ = nullptr;
    BasicTexture texture_{};
    TexWordFontHooks saved_;
};

struct Difference {
    int far = 0;  // pixels with a channel more than 8 levels apart
    double mean = 0;
};
Difference compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Difference d;
    // Two empty results would otherwise count as equal and divide by zero below; the huge count
    // makes the callers' limit fail instead.
    if (a.size() != b.size() || a.empty()) {
        d.far = 1 << 30;
        return d;
    }
    double sum = 0;
    for (size_t p = 0; p < a.size(); p += 4) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) {
            const int v = std::abs(int(a[p + size_t(c)]) - int(b[p + size_t(c)]));
            worst = std::max(worst, v);
            sum += v;
        }
        // A pixel counts once however many channels are off, while the mean is taken over
        // channels: differences of 9, 1, 0 and 2 add one to far and 12 to sum.
        if (worst > 8) ++d.far;
    }
    d.mean = sum / double(a.size());
    return d;
}

// Both vectors must hold the whole canvas, as the index uses its fixed width and is not checked:
// (59, 7) is (7 * 128 + 59) * 4 = 3820.
bool near(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x, int y) {
    const size_t i = (size_t(y) * kCanvasW + size_t(x)) * 4;
    for (size_t c = 0; c < 4; ++c)
        if (std::abs(int(a[i + c]) - int(b[i + c])) > 4) return false;
    return true;
}

TEST_F(TwComposeGl, TheGlPreviewCompositesWhatTheSoftwareCompositorDoes) {
    VTR_SKIP_WITHOUT_GL();
    if (!(rdr_caps.rdrCapsFlags & kRdrOptionFbo)) GTEST_SKIP() << "no frame-buffer objects on this driver";
    // The factors keep the ramp within a byte: x reaches 15 * 16 = 240 and y reaches 64 + 7 * 24 =
    // 232, so it has no wrap that would look like an edge.
    fill(ramp_, [](int x, int y) { return rgba(uint8_t(x * 16), uint8_t(64 + y * 24), 200, 255); });
    fill(badge_, [](int x, int) { return x < 3 ? rgba(224, 192, 32, 255) : rgba(192, 32, 32, 255); });
    fill(checker_, [](int x, int y) { return (x / 2 + y / 2) % 2 ? rgba(40, 60, 120, 255) : rgba(70, 90, 160, 255); });
    buildLayout();

    const std::vector<uint8_t> software = compose(false);
    const std::vector<uint8_t> drawn = compose(true);
    ASSERT_EQ(drawn.size(), software.size());
    const Difference d = compare(software, drawn);
    // Nearest sampling of the turned picture may fall on the other side of its edge; everything
    // else, the gradient and the shadow included, is within a few levels.
    EXPECT_LT(d.far, kLayoutW * kLayoutH / 100) << "pixels far apart";
    // The pixel limit above is 96 * 40 / 100 = 38, which tolerates stray edge pixels; the mean
    // catches a slight shift of the whole picture that would leave no single pixel far apart.
    EXPECT_LT(d.mean, 0.5);
    // The word is on top in its colour, the picture's tint is there, and nothing outside the
    // layout's part of the canvas is drawn.
    EXPECT_EQ(pixel(drawn.data(), kCanvasW, 10, 10), pixel(software.data(), kCanvasW, 10, 10));
    // Pins the colour itself, as two compositors that are wrong in the same way would still agree
    // with each other.
    EXPECT_EQ(pixel(drawn.data(), kCanvasW, 10, 10), rgba(250, 220, 40, 255));
    EXPECT_TRUE(near(drawn, software, 59, 7)) << "the tinted corner";
    EXPECT_TRUE(near(drawn, software, 88, 20)) << "the opposite corner";
    // The word's box ends at y 18, so this point can only be darkened by the shadow, which is
    // moved down by 2 and spread.
    EXPECT_TRUE(near(drawn, software, 30, 21)) << "the shadow under the word";
    // x 100 and y 44 lie beyond the 96x40 layout but inside the canvas, where even alpha must stay
    // 0.
    EXPECT_EQ(pixel(drawn.data(), kCanvasW, kLayoutW + 4, 10), 0u);
    EXPECT_EQ(pixel(drawn.data(), kCanvasW, 10, kLayoutH + 4), 0u);
}

TEST_F(TwComposeGl, ThePreviewModeRefusesRequestsAndTheUploadCompositesWithGl) {
    VTR_SKIP_WITHOUT_GL();
    if (!(rdr_caps.rdrCapsFlags & kRdrOptionFbo)) GTEST_SKIP() << "no frame-buffer objects on this driver";
    fill(ramp_, [](int x, int) { return rgba(uint8_t(x * 16), 128, 64, 255); });
    fill(badge_, [](int, int) { return rgba(20, 200, 20, 255); });
    fill(checker_, [](int x, int) { return x % 2 ? rgba(0, 0, 0, 255) : rgba(255, 255, 255, 255); });
    buildLayout();
    const std::vector<uint8_t> software = compose(false);
    // The software result is already copied. Clearing the load info lets the null check after the
    // requests prove that neither of them composited anything.
    twLoadInfoFree(texture_.texWordLoadInfo);
    texture_.texWordLoadInfo = nullptr;

    ASSERT_TRUE(texWordsInit());
    // compose(false) left the GL mode off, so it is turned on again before the requests are made.
    texWordsSetUseGl(true);
    texture_.texWord = layout_;
    // The software composition has been through the layers already, so they need their pictures
    // again for the GL one.
    reattach();
    EXPECT_EQ(texWordsRequestComposition(&texture_, &texture_, true, nullptr), 0) << "refused in the background";
    EXPECT_EQ(texWordsRequestComposition(&texture_, &texture_, false, nullptr), 0) << "and at once";
    EXPECT_EQ(texWordsPendingCount(), 0);
    EXPECT_EQ(texture_.texWordLoadInfo, nullptr) << "nothing composited yet";

    // The library's take-over composites with GL now and sends the result.
    twDoFinalComposition(layout_, &texture_);
    EXPECT_EQ(texWordsPendingCount(), 0);
    EXPECT_EQ(texture_.texWordLoadInfo, nullptr) << "sent and freed";
    ASSERT_GT(texture_.id, 0);
    // The visible width stays that of the layout, while real_width is the padded canvas; the read
    // back buffer below has to be sized for the canvas.
    EXPECT_EQ(texture_.width, kLayoutW);
    EXPECT_EQ(texture_.real_width, kCanvasW);
    std::vector<uint8_t> uploaded(size_t(kCanvasW) * kCanvasH * 4);
    RtTexReadBackCmd c{uint32_t(texture_.id), nullptr, nullptr, GL_UNSIGNED_BYTE, GL_RGBA, uploaded.data()};
    rdrQueue(RDRCMD_TEX_READ_BACK, &c, sizeof c);
    // The render thread writes into uploaded through the pointer in the command, so the comparison
    // must wait for the flush.
    rdrQueueFlush();
    const Difference d = compare(software, uploaded);
    EXPECT_LT(d.far, kLayoutW * kLayoutH / 100);
    EXPECT_LT(d.mean, 0.5);
    // Drops the second pointer to the layout, which TearDown frees through layout_.
    texture_.texWord = nullptr;
    rdrQueue4(RDRCMD_TEX_DELETE, uint32_t(texture_.id));
    // The delete has to be carried out while the render queue and its context still exist, before
    // the fixture is taken down.
    rdrQueueFlush();
    texWordsStopForTests();
}

}  // namespace
