// A skinned strip drawn by render command 43 on the driver: bent by two bones in the vertex
// program and on the processor, the two pictures agree within 2 a channel and match the golden.
#include "platform/media/glapi.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtbonedmodel.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtvbo.h"
#include "renderthread/wcw.h"
#include "solidtexture.h"
#include "support/gl/glharness.h"
#include "support/gl/renderpaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using vtrtest::kGlWindowHeight;
using vtrtest::kGlWindowWidth;

// Draws the same two-bone strip twice into the window, once with vertex programs allowed and once
// without, and compares the pixels. drawStrip does the whole picture: it sets the capability
// flags, GL state and projection, fills one boned-model record, queues it and reads the window
// back. Strip owns the geometry that the record points to, so it lives in the fixture for both
// draws. The counters of the boned-model code prove that each draw took the path it was meant to
// take.
constexpr int kSegments = 8;
constexpr int kVertices = 2 * (kSegments + 1);

// A strip along x from -1.6 to 1.6, two vertices a column; the left half follows bone 0, the
// right half bone 1, the middle columns both by weight. Memory mode, three texture groups.
struct Strip {
    std::vector<float> positions, normals, texCoords, weights;
    std::vector<int16_t> ids;
    std::vector<uint32_t> tris;
    VboTexGroup groups[3];
    VBO v{};
    Strip() {
        for (int c = 0; c <= kSegments; ++c) {
            const float x = -1.6f + 3.2f * float(c) / kSegments;
            // Columns 0 to 3 give 0, column 4 gives (4 - 3) / 2 = 0.5, and columns 5 to 8 give 1,
            // so the bend is shared at x = 0.
            const float w1 = std::clamp((float(c) - 3) / 2, 0.0f, 1.0f);
            for (int row = 0; row < 2; ++row) {
                positions.insert(positions.end(), {x, row ? 0.5f : -0.5f, 0});
                normals.insert(normals.end(), {0, 0, 1});
                texCoords.insert(texCoords.end(), {float(c) / 2, float(row)});
                weights.insert(weights.end(), {1 - w1, w1});
                // The draw carries two bones, so the 3 names bone 1: ids step by three a bone.
                ids.insert(ids.end(), {0, 3});
            }
        }
        for (int c = 0; c < kSegments; ++c) {
            const uint32_t a = uint32_t(2 * c);
            // Even numbers are the lower row and odd the upper. Column 0 gives 0, 2, 3 and 0, 3,
            // 1, counter-clockwise seen from +Z.
            tris.insert(tris.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
        }
        // The second numbers are triangle counts: 6 + 6 + 4 = 16, which must equal triCount.
        groups[0] = {0, 6};
        groups[1] = {1, 6};
        groups[2] = {2, 4};
        // The pointers are taken after the vectors have stopped growing, since an insert could
        // move their storage. A copied Strip would still point into the one it was copied from.
        v.positions = positions.data();
        v.normals = normals.data();
        v.texCoords0 = texCoords.data();
        v.texCoords1 = texCoords.data();
        v.boneWeights = weights.data();
        v.boneIds = ids.data();
        v.triIndices = tris.data();
        v.texGroups = groups;
        v.texGroupCount = 3;
        v.triCount = 2 * kSegments;
        v.vertexCount = kVertices;
    }
};

// A 2 x 2 checker, sampled nearest, bound on GL's active unit behind the state cache.
GLuint checkerTexture() {
    const PlatGlApi& gl = platGl();
    GLuint name = 0;
    gl.GenTextures(1, &name);
    gl.BindTexture(GL_TEXTURE_2D, name);
    const uint8_t texels[16] = {230, 200, 90, 255, 70, 110, 200, 255, 70, 110, 200, 255, 230, 200, 90, 255};
    // The texture has one level. GL's default minifying filter wants mipmaps, and without this the
    // texture would be incomplete.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    return name;
}

class SkinnedGl : public vtrtest::RenderPathFixture {
protected:
    void TearDown() override {
        if (window_) {
            for (GLuint t : textures_) platGl().DeleteTextures(1, &t);
        }
        RenderPathFixture::TearDown();
    }

    // Returns the window's RGBA pixels, four bytes each. The two calls must differ in nothing but
    // the vertex-program flag, so everything else that shapes the picture is set again here.
    std::vector<uint8_t> drawStrip(bool vertexPrograms) {
        const PlatGlApi& gl = platGl();
        if (!vertexPrograms) rdr_caps.rdrCapsFlags &= ~kRdrCapsVertexPrograms;
        // The strip's arrays are in main memory, not in buffer objects.
        rdr_caps.rdrCapsFlags &= ~kRdrCapsVbo;
        gl.Viewport(0, 0, kGlWindowWidth, kGlWindowHeight);
        gl.ClearColor(0.2f, 0.25f, 0.3f, 0);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (GLenum cap : {GLenum(GL_DEPTH_TEST), GLenum(GL_STENCIL_TEST), GLenum(GL_SCISSOR_TEST),
                           GLenum(GL_CULL_FACE), GLenum(GL_ALPHA_TEST), GLenum(GL_BLEND), GLenum(GL_FOG)})
            gl.Disable(cap);
        WCW_DisableBlend();
        WCW_EnableFog(0);
        // t is half the height of the near plane, so the view reaches 0.5 up and down per unit of
        // depth. At depth 4 that is 2, room for a strip 1 high and 3.2 long.
        const float n = 0.5f, f = 50, aspect = float(kGlWindowWidth) / kGlWindowHeight, t = n * 0.5f;
        // Column by column, as GL takes it: the -1 at index 11 makes w the distance in front of
        // the eye.
        const float proj[16] = {n / (t * aspect), 0, 0, 0, 0, n / t, 0, 0, 0, 0, -(f + n) / (f - n), -1,
                                0, 0, -2 * f * n / (f - n), 0};
        WCW_LoadProjection(proj);
        RtLightingBlock block{};
        block.scale = 1;
        rtSetLightingCmd(&block);
        const GLuint base = checkerTexture();
        const GLuint detail = rttest::solidTexture({0.5f, 0.5f, 0.5f, 1});
        // Each call makes two new textures, and TearDown deletes them.
        textures_.push_back(base);
        textures_.push_back(detail);

        // One block holds the record, its 2 bones and its 3 texture entries, reached through
        // rtBonedBones and rtBonedEntries. The zero fill covers the fields not set below.
        std::vector<uint8_t> buffer(rtBonedRecordSize(2, 3, false), 0);
        auto* d = reinterpret_cast<RtBonedDrawRecord*>(buffer.data());
        d->vbo = &strip_.v;
        d->boneCount = 2;
        d->group = -1;
        d->alpha = 255;
        // The two colours the ColorBlendDual programs blend by the detail texture.
        const uint8_t tint1[3] = {255, 230, 204}, tint2[3] = {153, 204, 255};
        std::memcpy(d->tint1, tint1, 3);
        std::memcpy(d->tint2, tint2, 3);
        const float ambient[4] = {0.06f, 0.06f, 0.06f, 1}, diffuse[4] = {0.18f, 0.17f, 0.16f, 1};
        std::memcpy(d->ambient, ambient, sizeof ambient);
        std::memcpy(d->diffuse, diffuse, sizeof diffuse);
        const float dir[4] = {0.3f, 0.4f, 0.866f, 0};
        std::memcpy(d->lightDir, dir, sizeof dir);
        // Bone 0 places the strip 4 in front of the eye; bone 1 turns the right half 50 degrees
        // about y around x = 0.2 and lifts it.
        float* bones = rtBonedBones(d);
        // Nine floats of rotation, axis by axis, then the translation.
        const float b0[kRtBoneFloats] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -0.1f, -4};
        const float a = 50 * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
        const float pivot = 0.2f;
        // The translation keeps the pivot in place: x = 0.2 turns to 0.2c, and adding 0.2 - 0.2c
        // brings it back to 0.2. In z, -0.2s and +0.2s cancel and leave -4.
        const float b1[kRtBoneFloats] = {c, 0, -s, 0, 1, 0, s, 0, c, pivot - c * pivot, 0.25f, -4 + s * pivot};
        std::memcpy(bones, b0, sizeof b0);
        std::memcpy(bones + kRtBoneFloats, b1, sizeof b1);
        // The three groups get the same textures and blend mode, so the borders between them
        // should not show in the picture.
        for (int g = 0; g < 3; ++g) {
            RtTexEntry& e = rtBonedEntries(d)[g];
            e.layers[0] = base;
            e.layers[1] = detail;
            e.blend = blendModeMake(kBlendModeColorBlendDual, 0);
        }
        rdrQueue(RDRCMD_DRAW_BONED_MODEL, d, buffer.size());
        rdrQueueFlush();
        EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
        std::vector<uint8_t> px = readRgba(0, 0, kGlWindowWidth, kGlWindowHeight);
        // Puts the flag back for whatever draws next.
        rdr_caps.rdrCapsFlags |= kRdrCapsVertexPrograms;
        return px;
    }

    std::vector<GLuint> textures_;
    Strip strip_;
};

TEST_F(SkinnedGl, TheVertexProgramAndTheProcessorBendTheStripAlike) {
    VTR_SKIP_WITHOUT_GL();
    if (!vtrtest::selectRenderPath(vtrtest::RenderPath::ArbFp, detected_))
        GTEST_SKIP() << "the driver has no ARB programs";
    // The counts below are exact, so they have to start from zero.
    rtBonedResetForTests();
    const std::vector<uint8_t> gpu = drawStrip(true);
    EXPECT_EQ(rtBonedStats().gpuDraws, 1);
    EXPECT_EQ(rtBonedStats().boneUploads, 3);
    const std::vector<uint8_t> cpu = drawStrip(false);
    EXPECT_EQ(rtBonedStats().cpuDraws, 1);
    int off = 0;
    for (std::size_t k = 0; k < gpu.size(); ++k) {
        // Alpha is left out of the comparison.
        if (k % 4 == 3) continue;
        off += std::abs(int(gpu[k]) - int(cpu[k])) > 2;
    }
    // off counts colour channels, so one pixel can add up to 3, while the limit is a thousandth of
    // the pixel count: 307 for a 640 x 480 window.
    EXPECT_LE(off, int(gpu.size() / 4 / 1000)) << "pixels where the two paths differ by more than 2";
    EXPECT_TRUE(vtrtest::matchesGolden("skinned_strip", gpu, kGlWindowWidth, kGlWindowHeight));
    swap();
}

}  // namespace
