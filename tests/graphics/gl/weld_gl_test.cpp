// Welded models on the driver: boxes of the sample scene drawn one by one and the same boxes
// welded into one model draw the same picture.
#include "renderer/gl/modeldrawfixture.h"

#include "anim/geoloader.h"
#include "graphics/groupweld.h"

#include <gtest/gtest.h>

namespace {

using vtrtest::kGlWindowHeight;
using vtrtest::kGlWindowWidth;

class WeldGl : public modeldrawtest::ModelDrawGl {
protected:
    // The renderer frees the unpacked arrays of the scene's models and of the loose welded one.
    void SetUp() override {
        ModelDrawGl::SetUp();
        saved_ = geoRendererHooks();
        hooks_.freeUnpacked = &modelFreeUnpacked;
        geoSetRendererHooks(&hooks_);
    }
    void TearDown() override {
        geoSetRendererHooks(saved_);
        ModelDrawGl::TearDown();
    }
    const GeoRendererHooks* saved_ = nullptr;
    GeoRendererHooks hooks_{};
    void clearFrame() {
        const PlatGlApi& gl = platGl();
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

struct Place {
    float yaw, x, y, z;
};

// The world placement placeMatrix draws with, as a matrix of axis images and translation.
void worldMat(const Place& p, Mat4 out) {
    const float a = p.yaw * 3.14159265f / 180;
    const float W[3][3] = {{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c][r] = W[r][c];
    out[3][0] = p.x;
    out[3][1] = p.y;
    out[3][2] = p.z;
}

TEST_F(WeldGl, WeldedBoxesDrawLikeTheBoxesApart) {
    VTR_SKIP_WITHOUT_GL();
    Model* ground = loadScene("Veraviri_ground");
    Model* box = loadScene("Veraviri_box");
    ASSERT_TRUE(ground && box);
    const Place places[3] = {{30, -1.8f, 0.75f, 0}, {-20, 1.6f, 0.75f, -1.5f}, {10, 0, 0.75f, 1.5f}};
    draw(ground, 0, 0, 0, 0);
    for (const Place& p : places) draw(box, p.yaw, p.x, p.y, p.z);
    EXPECT_TRUE(vtrtest::matchesGolden("weld_boxes", frame(), kGlWindowWidth, kGlWindowHeight));

    Mat4 mats[3];
    WeldMember members[3];
    for (int i = 0; i < 3; ++i) {
        worldMat(places[i], mats[i]);
        members[i] = {&mats[i], box};
    }
    Model* welded = groupWeldModels(members, 3);
    ASSERT_NE(welded, nullptr);
    EXPECT_EQ(welded->triangleCount, box->triangleCount * 3);
    if (!modelGroupBinds(welded)) geoResolveTexBindsOfModel(welded);
    clearFrame();
    draw(ground, 0, 0, 0, 0);
    draw(welded, 0, 0, 0, 0);
    EXPECT_TRUE(vtrtest::matchesGolden("weld_boxes", frame(), kGlWindowWidth, kGlWindowHeight));
    // The welded model is a loose model of the geometry loader, freed with the others.
    modelFreeVbo(welded->vbo);
    welded->vbo = nullptr;
    modelFreeRenderSetup(welded);
    geoFreeUnused();
    modelFreeUnpacked(box);
}

}  // namespace
