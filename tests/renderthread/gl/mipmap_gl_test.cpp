// Mip levels built by render command 15 on the real driver, level by level beside the GLU
// library's gluBuild2DMipmaps of the same image.
#include "platform/media/glapi.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtmipmap.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rttexture.h"
#include "support/gl/glharness.h"

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

class Mipmap : public vtrtest::GlFixture {
protected:
    Mipmap() { threaded_ = false; }  // GLU runs on this thread's context
};

// Smooth ramps: the two builders' filters then differ only in their rounding.
Bytes ramps(int w, int h) {
    Bytes b(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &b[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 255 / (w - 1)), p[1] = uint8_t(y * 255 / (h - 1)), p[2] = uint8_t((x + y) * 127 / (w + h)), p[3] = 255;
        }
    return b;
}

struct Levels {
    std::vector<std::pair<int, int>> sizes;
    std::vector<Bytes> pixels;
};

Levels levelsOf(GLuint name) {
    const PlatGlApi& gl = platGl();
    gl.BindTexture(GL_TEXTURE_2D, name);
    Levels out;
    for (int level = 0; level < 16; ++level) {
        GLint w = 0, h = 0;
        gl.GetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        gl.GetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        if (w == 0) break;
        Bytes p(size_t(w) * h * 4);
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.GetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        out.sizes.push_back({w, h});
        out.pixels.push_back(p);
    }
    return out;
}

TEST_F(Mipmap, ThreeHundredByTwoHundredBuildsNineLevelsAsGluDoes) {
    VTR_SKIP_WITHOUT_GL();
    const Bytes image = ramps(300, 200);
    const uint32_t ours = rdrAllocTexName();
    const RtTexImageParams p{300, 200, 0, 0, kTexUpMipmap, ours, 0, GL_RGBA, GL_RGBA8};
    ASSERT_TRUE(rdrQueueTexImage(p, image.data(), image.size()));
    rdrQueueFlush();
    const Levels built = levelsOf(ours);

    GLuint reference = 0;
    platGl().GenTextures(1, &reference);
    platGl().BindTexture(GL_TEXTURE_2D, reference);
    platGl().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, 300, 200, GL_RGBA, GL_UNSIGNED_BYTE, image.data()), 0);
    const Levels glu = levelsOf(reference);

    ASSERT_EQ(built.sizes.size(), 9u);
    EXPECT_EQ(built.sizes.front(), std::make_pair(256, 256));
    EXPECT_EQ(built.sizes.back(), std::make_pair(1, 1));
    ASSERT_EQ(built.sizes, glu.sizes);
    // The GLU library here filters by area with rounding, the builder by the 2 x 2 neighbourhood
    // with truncation: on smooth ramps the levels agree within a few steps a channel.
    for (size_t level = 0; level < built.pixels.size(); ++level) {
        int worst = 0;
        for (size_t i = 0; i < built.pixels[level].size(); ++i)
            worst = std::max(worst, std::abs(int(built.pixels[level][i]) - int(glu.pixels[level][i])));
        EXPECT_LE(worst, 3) << "level " << level;
    }
    platGl().DeleteTextures(1, &reference);
}

TEST_F(Mipmap, ThinImagesAndBadFormats) {
    VTR_SKIP_WITHOUT_GL();
    const Bytes column = ramps(2, 8);
    const uint32_t name = rdrAllocTexName();
    platGl().BindTexture(GL_TEXTURE_2D, name);
    EXPECT_EQ(rtBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, 1, 8, GL_RGBA, column.data()), 0);
    const Levels l = levelsOf(name);
    EXPECT_EQ(l.sizes, (std::vector<std::pair<int, int>>{{1, 8}, {1, 4}, {1, 2}, {1, 1}}));
    EXPECT_EQ(rtBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, 0, 8, GL_RGBA, column.data()), 100901);
    EXPECT_EQ(rtBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, 2, 8, GL_BGRA, column.data()), 100900);
}

}  // namespace
