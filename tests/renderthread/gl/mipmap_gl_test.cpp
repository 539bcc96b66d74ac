// Mip levels built by render command 15 on the real driver, level by level beside the GLU
// library's gluBuild2DMipmaps of the same image.
#include "../mipfixture.h"
#include "platform/media/glapi.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtmipmap.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rttexture.h"
#include "support/gl/glharness.h"

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <vector>

namespace {

using miptest::Bytes;
using miptest::Levels;

class Mipmap : public vtrtest::GlFixture {
protected:
    Mipmap() { threaded_ = false; }  // GLU runs on this thread's context
};

TEST_F(Mipmap, ThreeHundredByTwoHundredBuildsNineLevelsAsGluDoes) {
    VTR_SKIP_WITHOUT_GL();
    const Bytes image = miptest::ramps(300, 200);
    const uint32_t ours = rdrAllocTexName();
    const RtTexImageParams p{300, 200, 0, 0, kTexUpMipmap, ours, 0, GL_RGBA, GL_RGBA8};
    ASSERT_TRUE(rdrQueueTexImage(p, image.data(), image.size()));
    rdrQueueFlush();
    const Levels built = miptest::levelsOf(ours);

    GLuint reference = 0;
    platGl().GenTextures(1, &reference);
    platGl().BindTexture(GL_TEXTURE_2D, reference);
    platGl().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, 300, 200, GL_RGBA, GL_UNSIGNED_BYTE, image.data()), 0);
    const Levels glu = miptest::levelsOf(reference);

    ASSERT_EQ(built.sizes.size(), 9u);
    EXPECT_EQ(built.sizes.front(), std::make_pair(256, 256));
    EXPECT_EQ(built.sizes.back(), std::make_pair(1, 1));
    ASSERT_EQ(built.sizes, glu.sizes);
    // The GLU library here filters by area with rounding, the builder by the 2 x 2 neighbourhood
    // with truncation: on smooth ramps the levels agree within a few steps a channel.
    EXPECT_LE(miptest::largestDifference(built, glu), 3);
    platGl().DeleteTextures(1, &reference);
}

TEST_F(Mipmap, ThinImagesAndBadFormats) {
    VTR_SKIP_WITHOUT_GL();
    const Bytes column = miptest::ramps(2, 8);
    const uint32_t name = rdrAllocTexName();
    platGl().BindTexture(GL_TEXTURE_2D, name);
    EXPECT_EQ(rtBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, 1, 8, GL_RGBA, column.data()), 0);
    const Levels l = miptest::levelsOf(name);
    EXPECT_EQ(l.sizes, (std::vector<std::pair<int, int>>{{1, 8}, {1, 4}, {1, 2}, {1, 1}}));
    EXPECT_EQ(rtBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, 0, 8, GL_RGBA, column.data()), 100901);
    EXPECT_EQ(rtBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, 2, 8, GL_BGRA, column.data()), 100900);
}

}  // namespace
