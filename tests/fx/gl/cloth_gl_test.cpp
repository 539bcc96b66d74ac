// The 9 x 9 test cape at rest, drawn by the real driver through the render thread's cloth command
// with the cloth code's hooks installed: normals and the finer sub-level's extra vertices are
// built on the drawing thread from the queued positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../chartree.h"
#include "../clothbody.h"
#include "../clothcape.h"
#include "file/file.h"
#include "fx/cloth.h"
#include "fx/clothnode.h"
#include "fx/clothwind.h"
#include "platform/media/glapi.h"
#include "renderer/clothdraw.h"
#include "renderer/rdrframe.h"
#include "renderer/texbind.h"
#include "renderer/texture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcloth.h"
#include "renderthread/rtdispatch.h"
#include "renderthread/rtqueue.h"
#include "renderthread/wcw.h"
#include "support/gl/glharness.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "system/rand.h"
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
        const Vec3 standard = {-0.5f, 4, -10};
        for (int i = 0; i < 3; ++i) cmd->view[9 + i] = standard[i];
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

    // The node's cloth as the render tree draws it: through the cloth draw request, with the
    // frame's view and the player light, both sides bound to the texture.
    std::vector<uint8_t> drawNode(GfxNode* node, GLuint texture, const Vec3 viewAt) {
        auto* set = static_cast<ClothLodSet*>(node->clothObject);
        Cloth* c = ClothLodSetCurrent(set);
        BasicTexture image{};
        image.id = int32_t(texture);
        image.load_state[0] = kTexLoaded;
        TexBind bind{};
        bind.layers[0] = bind.layers[1] = &image;
        c->renderMesh->textures[0] = c->renderMesh->textures[2] = &bind;
        RtClothMesh* view = clothMeshDrawView(c->renderMesh);
        const uint8_t front[3] = {200, 60, 40}, back[3] = {40, 60, 200};
        for (int k = 0; k < 2; ++k) {
            std::copy(front, front + 3, view->colors[0][k]);
            std::copy(back, back + 3, view->colors[1][k]);
        }
        const RdrViewFacts savedFacts = rdrViewFacts();
        const RdrSceneLight savedLight = rdrSceneLight();
        float* m = rdrViewFacts().viewMatrix;
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::copy(identity, identity + 9, m);
        // The cloth's particles are relative to its origin: the view puts the origin at viewAt.
        for (int i = 0; i < 3; ++i) m[9 + i] = viewAt[i] - c->origin[i];
        RdrSceneLight& light = rdrSceneLight();
        for (int i = 0; i < 3; ++i) {
            light.playerAmbient[i] = 0.2f;
            light.playerDiffuse[i] = 0.6f;
        }
        const float sun[3] = {0.3f, 0.5f, 0.81f};
        std::copy(sun, sun + 3, light.directionView);
        node->alpha = 255;

        const PlatGlApi& gl = platGl();
        gl.ClearColor(0.05f, 0.05f, 0.1f, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        WCW_EnableTexTarget(0, GL_TEXTURE_2D);
        WCW_EnableTexTarget(1, GL_TEXTURE_2D);
        const int passes = rtClothStats().passes;
        clothDrawRequest(node, blendModeMake(kBlendModeColorBlendDual, 0));
        rdrQueueFlush();
        EXPECT_EQ(rtClothStats().passes, passes + 2);
        EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
        std::vector<uint8_t> rgba = readRgba(0, 0, kGlWindowWidth, kGlWindowHeight);
        swap();
        c->renderMesh->textures[0] = c->renderMesh->textures[2] = nullptr;
        rdrViewFacts() = savedFacts;
        rdrSceneLight() = savedLight;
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

// The three-level test cape on a "male" test body, hung from its chest and blown by the sample
// winds for four seconds of own-cloth frames: the body's collision shapes hold it off the back.
// The node is drawn through the cloth draw request, as the render tree draws it.
TEST_F(ClothGl, TheTestCapeOnAMaleBodyInWindMatchesItsGolden) {
    VTR_SKIP_WITHOUT_GL();
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    for (const char* name : {"WindInfo.txt", "ColInfo.txt"}) {
        std::ifstream in(std::string(VTR_TEST_DATA_DIR) + "/cloth/" + name, std::ios::binary);
        dir.write(std::string("data/cloth/") + name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    fileResetForTests();
    fileDataDirInit();
    clothLoadInfo();
    const ClothNodeEnv savedEnv = clothNodeEnv();
    static int frame = 0;
    frame = 100;
    ClothNodeEnv& env = clothNodeEnv();
    env.isOwn = [](const SeqInst*) { return true; };
    env.playerSeq = [] { return static_cast<SeqInst*>(nullptr); };
    env.seqWind = [](const SeqInst*) { return static_cast<const ClothWindInfo*>(nullptr); };
    env.frameNumber = [] { return frame; };
    env.frameStep = [] { return 1.f; };
    env.frameStepUnscaled = [] { return 1.f; };
    gfxTreeInitCharacterAndFxTree();
    clothNodeInstall();
    crtSrand(10);
    fxtest::ClothBody body(0);
    uint32_t id = 0;
    GfxNode* node = clothNodeCreateTest(&id, kClothNodeCape);
    ASSERT_NE(node, nullptr);
    Mat4 fallback;
    identityMat4(fallback);
    for (int f = 0; f < 120; ++f, ++frame) {
        clothWindUpdate();
        clothNodeUpdateLegacy(body.seq.get(), node, fallback, 0);
    }
    auto* set = static_cast<ClothLodSet*>(node->clothObject);
    ASSERT_EQ(set->current, 0);
    Cloth* c = set->objects[0]->cloth;
    for (int i = 0; i < c->count; ++i)
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(std::isfinite(c->current[i][k]));
    ClothCopyToRender(c, nullptr, 1);
    ClothLodSetSetSubLod(0, set);
    ClothLodSetPrepareRender(set);
    const Vec3 viewAt = {0, -4.6f, -0.8f};
    const std::vector<uint8_t> rgba = drawNode(node, checker(), viewAt);
    EXPECT_EQ(clothMeshDrawView(c->renderMesh)->vertexCount, ClothRenderVertexCount(9, 9, 0));
    EXPECT_TRUE(vtrtest::matchesGolden("cloth_cape_male_wind", rgba, kGlWindowWidth, kGlWindowHeight));
    fxtest::dropCharacterTree();
    clothInfoFreeAll();
    clothNodeEnv() = savedEnv;
    fileResetForTests();
}

}  // namespace
