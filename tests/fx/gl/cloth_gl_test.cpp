// The 9 x 9 test cape at rest, drawn by the real driver through the render thread's cloth command
// with the cloth code's hooks installed: normals and the finer sub-level's extra vertices are
// built on the drawing thread from the queued positions.
#include <gtest/gtest.h>

#include <algorithm>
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
    }
    void TearDown() override {
        if (window_) rtClothHooks() = RtClothHooks{};
        TexEnvGl::TearDown();
    }
};

TEST_F(ClothGl, TheTestCapeAtRestMatchesItsGolden) {
    VTR_SKIP_WITHOUT_GL();
    ClothLodSet* set = vtrtest::settledCape();
    ASSERT_EQ(set->count, 1);
    Cloth* c = set->objects[0]->cloth;
    ASSERT_NE(c->renderMesh, nullptr);
    ClothMesh* mesh = c->renderMesh;

    // The draw command as the graphics node queues it: the grid, the mesh, a copy of the render
    // data and the current positions.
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
    cmd->sides[0].layers[0] = cmd->sides[1].layers[0] = white_;
    cmd->sides[0].layers[1] = cmd->sides[1].layers[1] = white_;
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
    const std::vector<uint8_t> rgba = readRgba(0, 0, kGlWindowWidth, kGlWindowHeight);
    swap();
    EXPECT_EQ(view->vertexCount, 353);
    EXPECT_TRUE(vtrtest::matchesGolden("cloth_cape_rest", rgba, kGlWindowWidth, kGlWindowHeight));
    ClothLodSetDestroy(set);
}

}  // namespace
