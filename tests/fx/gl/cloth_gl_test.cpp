// The 9 x 9 test cape at rest, drawn by the real driver through the render thread's cloth command
// with the cloth code's hooks installed: normals and the finer sub-level's extra vertices are
// built on the drawing thread from the queued positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "../clothcape.h"
#include "fx/cloth.h"
#include "platform/media/glapi.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcloth.h"
#include "renderthread/rtdispatch.h"
#include "renderthread/wcw.h"
#include "support/gl/glharness.h"
#include "texenvgl.h"

namespace {

using vtrtest::kGlWindowHeight;
using vtrtest::kGlWindowWidth;

class ClothGl : public vtrtest::TexEnvGl {
protected:
    void SetUp() override {
        TexEnvGl::SetUp();
        if (!window_) return;
        platGl().Enable(GL_DEPTH_TEST);
        platGl().Enable(GL_CULL_FACE);
        clothInstall();
        set_ = vtrtest::settledCape();
    }
    void TearDown() override {
        if (window_) {
            if (set_) ClothLodSetDestroy(set_);
            if (checker_) platGl().DeleteTextures(1, &checker_);
            rtClothHooks() = RtClothHooks{};
        }
        TexEnvGl::TearDown();
    }

    // A 2 x 2 checker, white where s and t are on the same side of 0.5, black elsewhere.
    GLuint checker() {
        if (checker_) return checker_;
        const uint8_t texels[16] = {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255};
        const PlatGlApi& gl = platGl();
        gl.GenTextures(1, &checker_);
        WCW_BindTexture(0, checker_, GL_TEXTURE_2D);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        return checker_;
    }

    // The settled cape drawn through the cloth command as the graphics node queues it (the grid,
    // the mesh, a copy of the render data and the current positions), with texture on both layers
    // of both sides; the frame read back.
    std::vector<uint8_t> drawCape(GLuint texture) {
        Cloth* c = set_->objects[0]->cloth;
        ClothMesh* mesh = c->renderMesh;
        ClothRenderData queued = c->render;
        std::vector<unsigned char> payload(rtClothCmdSize(c->count, false), 0);
        auto* cmd = reinterpret_cast<RtClothCmd*>(payload.data());
        cmd->alpha = 1;
        cmd->view[0] = cmd->view[4] = cmd->view[8] = 1;
        cmd->view[9] = -0.5f;
        cmd->view[10] = 4;
        cmd->view[11] = -10;
        cmd->blend = blendModeMake(kBlendModeColorBlendDual, 0);
        for (int i = 0; i < 3; ++i) {
            cmd->ambient[i] = 0.2f;
            cmd->diffuse[i] = 0.6f;
        }
        cmd->lightDir[0] = 0.3f;
        cmd->lightDir[1] = 0.5f;
        cmd->lightDir[2] = 0.81f;
        cmd->sides[0].layers[0] = cmd->sides[1].layers[0] = texture;
        cmd->sides[0].layers[1] = cmd->sides[1].layers[1] = texture;
        cmd->grid = {c->width, c->height, c->count, c->render.positions[0], c->render.normals[0],
                     c->render.texCoords[0], c->render.tangents[0], c->render.binormals[0], nullptr,
                     clothMeshDrawView(mesh), c->renderSubLod};
        cmd->cloth = &queued;
        RtClothMesh* view = clothMeshDrawView(mesh);
        const uint8_t front[3] = {200, 60, 40}, back[3] = {40, 60, 200};
        for (int k = 0; k < 2; ++k) {
            std::copy(front, front + 3, view->colors[0][k]);
            std::copy(back, back + 3, view->colors[1][k]);
        }
        std::copy(&c->current[0][0], &c->current[0][0] + 3 * c->count, rtClothPositions(cmd));

        const PlatGlApi& gl = platGl();
        gl.ClearColor(0.05f, 0.05f, 0.1f, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // As the draw types leave them: units 0 and 1 on 2-D textures.
        WCW_EnableTexTarget(0, GL_TEXTURE_2D);
        WCW_EnableTexTarget(1, GL_TEXTURE_2D);
        rtDispatchCommand(RDRCMD_DRAW_CLOTH, cmd);
        EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
        std::vector<uint8_t> rgba = readRgba(0, 0, kGlWindowWidth, kGlWindowHeight);
        swap();
        EXPECT_EQ(view->vertexCount, 353);
        return rgba;
    }

    ClothLodSet* set_ = nullptr;
    GLuint checker_ = 0;
};

TEST_F(ClothGl, TheTestCapeAtRestMatchesItsGolden) {
    VTR_SKIP_WITHOUT_GL();
    ASSERT_EQ(set_->count, 1);
    ASSERT_NE(set_->objects[0]->cloth->renderMesh, nullptr);
    const std::vector<uint8_t> rgba = drawCape(checker());
    EXPECT_TRUE(vtrtest::matchesGolden("cloth_cape_rest", rgba, kGlWindowWidth, kGlWindowHeight));
}

// On the texture-environment path the texture coordinates are only recorded until the draw
// applies them: without that every vertex samples one texel and the checker is one flat colour.
TEST_F(ClothGl, ACheckerTextureShowsBothOfItsColoursOnTheCape) {
    VTR_SKIP_WITHOUT_GL();
    ASSERT_EQ(set_->count, 1);
    ASSERT_NE(set_->objects[0]->cloth->renderMesh, nullptr);
    const std::vector<uint8_t> plain = drawCape(white_);
    const std::vector<uint8_t> checked = drawCape(checker());
    // Against the white-textured cape, a pixel of the checker's white squares is unchanged and
    // one of its black squares is much darker.
    int cape = 0, same = 0, darker = 0;
    for (std::size_t i = 0; i < plain.size(); i += 4) {
        const int lit = plain[i] + plain[i + 1] + plain[i + 2];
        if (lit < 120) continue;  // the background
        ++cape;
        const int now = checked[i] + checked[i + 1] + checked[i + 2];
        if (std::abs(now - lit) <= 6) ++same;
        else if (now < lit / 2) ++darker;
    }
    ASSERT_GT(cape, 500);
    EXPECT_GT(same, cape / 5) << "cape pixels " << cape;
    EXPECT_GT(darker, cape / 5) << "cape pixels " << cape;
    EXPECT_GT(same + darker, cape * 9 / 10) << "cape pixels " << cape;
}

}  // namespace
