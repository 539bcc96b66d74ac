// The per-pixel material paths of the static-model draw on the driver: a bump-mapped quad (blend
// mode 6) whose normal map tilts each quarter a different way, and a multi-layer quad (mode 8)
// with a masked second material, compared with PNG goldens.
#include "platform/media/glapi.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtmaterial.h"
#include "renderthread/rtmodel.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtshadersets.h"
#include "renderthread/rtvbo.h"
#include "renderthread/wcw.h"
#include "solidtexture.h"
#include "support/gl/glharness.h"
#include "support/gl/renderpaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using vtrtest::kGlWindowHeight;
using vtrtest::kGlWindowWidth;

// A quad facing the eye, one texture group, memory mode.
struct Quad {
    // Counter-clockwise from the bottom left corner; the other vertex arrays follow the same
    // order.
    float positions[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    float normals[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    float texCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    // Each tangent is +x, the way u grows, with 1 as its fourth component. The normal +z crossed
    // with +x gives +y, the way v grows, so the normal map's axes line up with the screen's.
    float tangents[16] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
    uint32_t tris[6] = {0, 1, 2, 0, 2, 3};
    VboTexGroup group{0, 2};
    VBO v{};
    // The VBO points into this object's own arrays, so a copied Quad would still refer to the
    // original's. The object has to stay in place until the draw has run.
    Quad() {
        v.positions = positions;
        v.normals = normals;
        v.texCoords0 = texCoords;
        v.texCoords1 = texCoords;
        v.tangents = tangents;
        v.flags = kVboHasTangents;
        v.triIndices = tris;
        v.texGroups = &group;
        v.texGroupCount = 1;
        v.triCount = 2;
        v.vertexCount = 4;
    }
};

// A 2 x 2 RGBA texture, sampled nearest, bound on GL's active unit behind the state cache.
GLuint texture2x2(const uint8_t texels[16]) {
    const PlatGlApi& gl = platGl();
    GLuint name = 0;
    gl.GenTextures(1, &name);
    gl.BindTexture(GL_TEXTURE_2D, name);
    // GL's default minifying filter needs mipmaps, and with level 0 alone the texture would be
    // incomplete. Nearest sampling also keeps the four quarters hard-edged.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The first two texels are the row at v = 0, the bottom of the quad. A row takes 8 bytes, so
    // GL's default unpack alignment of 4 adds no padding.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    return name;
}

class MaterialsGl : public vtrtest::RenderPathFixture {
protected:
    void SetUp() override {
        RenderPathFixture::SetUp();
        if (!window_) return;
        rtModelSettings() = RtModelSettings{};
        rtModelSettings().bumpmaps = true;
        // Saved because the multi-layer test widens this global mask; TearDown puts it back for
        // the tests that follow.
        savedFeatures_ = rtFeaturesAllowed();
    }
    void TearDown() override {
        if (window_) {
            for (GLuint t : textures_) platGl().DeleteTextures(1, &t);
            rtModelSettings() = RtModelSettings{};
            rtFeaturesAllowed() = savedFeatures_;
        }
        RenderPathFixture::TearDown();
    }
    // Takes charge of a texture name until TearDown deletes it, and hands it back so that a
    // texture can be made and assigned in one expression.
    GLuint keep(GLuint t) {
        textures_.push_back(t);
        return t;
    }

    // The frame: projection, the lighting block with the built-in textures, a light from the
    // upper right in front.
    void begin() {
        const PlatGlApi& gl = platGl();
        // The quad's arrays are in client memory, so the draw must not take the buffer-object
        // route.
        rdr_caps.rdrCapsFlags &= ~kRdrCapsVbo;
        gl.Viewport(0, 0, kGlWindowWidth, kGlWindowHeight);
        gl.ClearColor(0.2f, 0.25f, 0.3f, 0);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        const uint8_t black[16] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
        const uint8_t flat[16] = {128, 128, 255, 255, 128, 128, 255, 255, 128, 128, 255, 255, 128, 128, 255, 255};
        RtLightingBlock block{};
        block.scale = 1;
        block.texWhite = keep(texture2x2(white));
        block.texBlack = keep(texture2x2(black));
        block.texDummyBump = keep(texture2x2(flat));
        // Roughly unit length, with w = 0 for a direction and not a point; +z is towards the eye.
        // The block and GL's own light get the same vector.
        const float dir[4] = {0.4f, 0.5f, 0.77f, 0};
        std::memcpy(block.lightDirectionView, dir, sizeof dir);
        rtSetLightingCmd(&block);
        for (GLenum cap : {GLenum(GL_DEPTH_TEST), GLenum(GL_STENCIL_TEST), GLenum(GL_SCISSOR_TEST),
                           GLenum(GL_CULL_FACE), GLenum(GL_ALPHA_TEST), GLenum(GL_BLEND), GLenum(GL_FOG)})
            gl.Disable(cap);
        WCW_DisableBlend();
        WCW_EnableFog(0);
        // t is half the height of the near plane, so the view is half as high above its centre as
        // it is deep: 1.6 units at a distance of 3.2.
        const float n = 0.5f, f = 50, aspect = float(kGlWindowWidth) / kGlWindowHeight, t = n * 0.5f;
        const float proj[16] = {n / (t * aspect), 0, 0, 0, 0, n / t, 0, 0, 0, 0, -(f + n) / (f - n), -1,
                                0, 0, -2 * f * n / (f - n), 0};
        WCW_LoadProjection(proj);
        WCW_Lightfv(GL_POSITION, dir);
    }

    std::vector<uint8_t> drawQuad(uint32_t blend, const RtTexEntry& entry) {
        // The record is followed by its texture entries in the same buffer, so the size passed
        // here must agree with texEntryCount below. Zero filling gives the fields not set here a
        // known value.
        std::vector<uint8_t> buffer(rtDrawRecordSize(1), 0);
        auto* d = reinterpret_cast<RtDrawRecord*>(buffer.data());
        // Three axes, then the translation. At 3.2 units away the quad's half height of 1 fills 1
        // / 1.6, or 62.5 %, of the window's height and leaves background around it.
        const float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -3.2f};
        std::memcpy(d->matrix, m, sizeof m);
        d->vbo = &quad_.v;
        d->texEntryCount = 1;
        d->group = -1;
        d->blend = blend;
        d->brightness = 1;
        d->flags = 255;
        const float ambient[4] = {0.08f, 0.08f, 0.08f, 1}, diffuse[4] = {0.17f, 0.17f, 0.17f, 1};
        std::memcpy(d->ambient, ambient, sizeof ambient);
        std::memcpy(d->diffuse, diffuse, sizeof diffuse);
        rtDrawEntries(d)[0] = entry;
        // The blend is written to the entry as well as to the record, replacing whatever the
        // caller's entry held, so the two cannot disagree.
        rtDrawEntries(d)[0].blend = blend;
        rdrQueue(RDRCMD_DRAW_MODEL, d, buffer.size());
        // The record refers to quad_ and the checks below need the finished picture, so the queue
        // is emptied before going on.
        rdrQueueFlush();
        EXPECT_EQ(platGl().GetError(), GLenum(GL_NO_ERROR));
        return readRgba(0, 0, kGlWindowWidth, kGlWindowHeight);
    }

    uint32_t savedFeatures_ = 0;
    std::vector<GLuint> textures_;
    Quad quad_;
};

// The brightness of a pixel (sum of r, g, b).
int brightness(const std::vector<uint8_t>& px, int x, int y) {
    // Four bytes a pixel, rows from the bottom up as GL reads them: x = 3, y = 1 is at 4 * (width
    // + 3). The bytes are added as int, so a sum of up to 765 does not wrap.
    const std::size_t at = 4 * (std::size_t(y) * kGlWindowWidth + std::size_t(x));
    return px[at] + px[at + 1] + px[at + 2];
}

TEST_F(MaterialsGl, ABumpMappedQuadIsLitThroughItsNormalMap) {
    VTR_SKIP_WITHOUT_GL();
    if (!vtrtest::selectRenderPath(vtrtest::RenderPath::ArbFp, detected_))
        GTEST_SKIP() << "the driver has no ARB programs";
    begin();
    // Quarters tilted left, right, down, up (bottom row first).
    const uint8_t normals[16] = {40, 128, 200, 255, 216, 128, 200, 255, 128, 40, 200, 255, 128, 216, 200, 255};
    // One colour in all four quarters, so any difference in brightness between them comes from the
    // normal map.
    const uint8_t base[16] = {220, 180, 120, 255, 220, 180, 120, 255, 220, 180, 120, 255, 220, 180, 120, 255};
    RtTexEntry e{};
    e.layers[0] = keep(texture2x2(base));
    e.layers[1] = keep(rttest::solidTexture({0.5f, 0.5f, 0.5f, 1}));
    e.layers[2] = keep(texture2x2(normals));
    e.gloss1 = 1;
    const std::vector<uint8_t> px = drawQuad(blendModeMake(kBlendModeBumpColorBlend, 0), e);
    // Pins the path taken, so that a fallback path is told apart from a wrong picture on this one.
    EXPECT_EQ(rtModelStats().lastPath, kRtPathBump);
    // The light comes from the right and above: the right- and up-facing quarters are brighter.
    const int cx = kGlWindowWidth / 2, cy = kGlWindowHeight / 2, dx = 12, dy = 12;
    // Decoding a channel c as 2c / 255 - 1, the lower quarters have x of -0.69 and 0.69 and z of
    // 0.57. Their dot products with the light are about 0.17 on the left and 0.72 on the right.
    // The upper pair tilts in y instead and gives about 0.10 and 0.79.
    EXPECT_GT(brightness(px, cx + dx, cy - dy), brightness(px, cx - dx, cy - dy));
    EXPECT_GT(brightness(px, cx + dx, cy + dy), brightness(px, cx - dx, cy + dy));
    EXPECT_TRUE(vtrtest::matchesGolden("material_bump_quad", px, kGlWindowWidth, kGlWindowHeight));
    swap();
}

TEST_F(MaterialsGl, AMultiLayerQuadMasksItsSecondMaterial) {
    VTR_SKIP_WITHOUT_GL();
    if (!vtrtest::selectRenderPath(vtrtest::RenderPath::ArbFp, detected_))
        GTEST_SKIP() << "the driver has no ARB programs";
    // The two-material programs are built only where the features allow them.
    rtShaderSetsReset();
    rtFeaturesAllowed() |= kRtFeatureMultitex | kRtFeatureMultitexDual;
    // Setting the shader mode after the reset has the programs built under the widened features.
    // The flush makes sure this has happened before the mask is looked at.
    rdrQueue4(RDRCMD_SET_SHADER_MODE, 0);
    rdrQueueFlush();
    // The bit was set just above, so it can be missing here only if the commands run since then
    // took it away.
    ASSERT_TRUE(rtFeaturesAllowed() & kRtFeatureMultitexDual) << "the programs built";
    begin();
    // Equal colours lie on the diagonals, so a picture mirrored in one direction would not match
    // the golden.
    const uint8_t base[16] = {230, 200, 90, 255, 70, 110, 200, 255, 70, 110, 200, 255, 230, 200, 90, 255};
    // The mask's alpha keeps the first material on the left column, the second on the right.
    const uint8_t mask[16] = {200, 60, 60, 255, 200, 60, 60, 0, 200, 60, 60, 255, 200, 60, 60, 0};
    RtTexEntry e{};
    e.layers[0] = keep(texture2x2(base));
    e.layers[1] = keep(rttest::solidTexture({0.8f, 0.8f, 0.8f, 1}));
    e.layers[4] = keep(texture2x2(mask));
    e.gloss1 = e.gloss2 = 0.5f;
    const std::vector<uint8_t> px = drawQuad(blendModeMake(kBlendModeMultiTexture, 0), e);
    EXPECT_EQ(rtModelStats().lastPath, kRtPathMultiTexture);
    // Ten low bits, one a layer, are expected although the entry names textures only for layers 0,
    // 1 and 4.
    EXPECT_EQ(rtMultiParamsSeen().filledLayers, 0x3ffu);
    EXPECT_TRUE(vtrtest::matchesGolden("material_multi_quad", px, kGlWindowWidth, kGlWindowHeight));
    swap();
}

}  // namespace
