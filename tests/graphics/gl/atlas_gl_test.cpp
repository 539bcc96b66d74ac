// Atlas pages on the real driver: small images placed into one page, the page read back through
// render command 13 and compared with its golden picture (cells with their edge pixels
// repeated, the rest of the page zero).
#include "graphics/atlas.h"
#include "platform/media/glapi.h"
#include "renderer/texture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rttexture.h"
#include "support/gl/glharness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class AtlasGl : public vtrtest::GlFixture {
protected:
    void TearDown() override {
        atlasResetForTests();
        vtrtest::GlFixture::TearDown();
    }
};

// A picture of w x h: a colour ramp across, a second down, a solid alpha.
std::vector<uint8_t> ramp(int w, int h, uint8_t blue) {
    std::vector<uint8_t> p(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p[(size_t(y) * w + x) * 4];
            q[0] = uint8_t(40 + x * 200 / w);
            q[1] = uint8_t(40 + y * 200 / h);
            q[2] = blue;
            q[3] = 255;
        }
    return p;
}

TEST_F(AtlasGl, APaddedPageMatchesItsGolden) {
    VTR_SKIP_WITHOUT_GL();
    // 14 x 14 images take 16-pixel cells: a 128 x 128 page of 8 x 8 cells; ten of them fill the
    // first row and start the second.
    std::vector<AtlasTex*> handles;
    for (int i = 0; i < 10; ++i) {
        const std::vector<uint8_t> pixels = ramp(14 - i % 3, 14 - i % 5, uint8_t(i * 25));
        handles.push_back(atlasGenTexture(pixels.data(), 14 - i % 3, 14 - i % 5, kAtlasGenRgba, nullptr, nullptr));
    }
    for (AtlasTex* h : handles) ASSERT_NE(atlasBindTexture(h), 0);
    ASSERT_EQ(atlasPageCount(), 1);
    const TextureAtlas* page = atlasPage(0);
    ASSERT_EQ(page->size, 128);

    std::vector<uint8_t> rgba(size_t(128) * 128 * 4);
    RtTexReadBackCmd read{uint32_t(page->texture->id), nullptr, nullptr, GL_UNSIGNED_BYTE, GL_RGBA, rgba.data()};
    rdrQueue(RDRCMD_TEX_READ_BACK, &read, sizeof read);
    rdrQueueFlush();
    // The page's rows are its own, top cell row first; the golden keeps that order.
    EXPECT_TRUE(vtrtest::matchesGolden("atlas_padded_page", rgba, 128, 128));
}

}  // namespace
