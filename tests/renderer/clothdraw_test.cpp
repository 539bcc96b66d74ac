// The cloth draw request through an inline render queue onto a recorded GL table: what the
// payload carries, which debug bits the settings give, and when the debug draw runs instead of
// (or besides) the cloth command.
#include "../renderthread/rtfixture.h"
#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "renderer/clothdraw.h"
#include "renderer/rdrframe.h"
#include "renderer/treewalk.h"
#include "renderthread/rtcloth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 2 x 2 cloth: four particles, one strip; the first particle is pinned.
struct TinyCloth {
    float positions[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {1, -1, 0}};
    float normals[4][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    float particles[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, -1.5f, 0}, {1, -1.5f, 0}};
    float invMass[4] = {0, 1, 1, 1};
    uint16_t indices[4] = {0, 2, 1, 3};
    RtClothStrip strip{0, 4, indices};
    RtClothMesh mesh{};
    int renderData = 0;
    float origin[3] = {10, 0, 0};

    TinyCloth() {
        mesh.stripCount = 1;
        mesh.strips = &strip;
        mesh.vertexCount = 4;
        mesh.positions = &positions[0][0];
        mesh.normals = &normals[0][0];
    }
};
TinyCloth* g_cloth = nullptr;

// What the cloth code tells of the tiny cloth: level 2, the particles are the whole mesh.
bool describeTiny(void* object, RdrClothSource* out) {
    if (object != g_cloth) return false;
    TinyCloth& c = *g_cloth;
    out->grid = {2, 2, 4, &c.positions[0][0], &c.normals[0][0], nullptr, nullptr, nullptr, nullptr, &c.mesh, 2};
    out->particles = &c.particles[0][0];
    out->renderData = &c.renderData;
    for (int k = 0; k < 3; ++k) out->origin[k] = c.origin[k];
    return true;
}

class ClothRequest : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rdrCreateQueue(1024);
        rdrSetThreaded(false);
        rdrViewFacts() = RdrViewFacts{};
        savedVars_ = g_gameVars;
        g_cloth = &cloth_;
        rdrClothServices().source = &describeTiny;
        rtClothHooks().debugView = [](void* object, RtClothDebugView* out) {
            if (object != g_cloth) return false;
            out->invMass = g_cloth->invMass;
            return true;
        };
        rtClothHooks().updateParticles = [](void* data) { ++*static_cast<int*>(data); };
        node_.alpha = 255;
        node_.clothObject = &cloth_;
        rtClothStats() = RtClothStats{};
    }
    void TearDown() override {
        rdrClothServices() = RdrClothServices{};
        rtClothHooks() = RtClothHooks{};
        g_gameVars = savedVars_;
        g_cloth = nullptr;
        RecordingGl::TearDown();
    }

    TinyCloth cloth_;
    GfxNode node_{};
    GameCmdVars savedVars_{};
};

TEST(ClothDebugBits, TheSettingsGiveTheDocumentedBits) {
    struct Case {
        int wireframe, gfxdebug;
        uint32_t bits;
    };
    const uint32_t normal = kRtClothRebuild, spheres = kRtClothDebugSpheres | kRtClothDebugExtraVerts;
    const Case cases[] = {
        {0, 0, 0},
        {1, 0, spheres | normal},
        {2, 0, spheres},
        {3, 0, spheres | normal | kRtClothDebugSecond},
        {0, 0x1, normal | kRtClothDebugSecond},
        {0, 0x2, normal | kRtClothDebugNormals},
        {0, 0x4, normal | kRtClothDebugNormals},
        {0, 0x8, normal},
        {2, 0x1, spheres | kRtClothDebugSecond},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clothDebugBits(c.wireframe, c.gfxdebug), c.bits) << c.wireframe << " / " << c.gfxdebug;
}

TEST_F(ClothRequest, ThePayloadCarriesTheNodeTheViewAndTheParticles) {
    node_.alpha = 51;
    // A view turned a quarter about y and moved back: the origin turns, the translation stays.
    float* v = rdrViewFacts().viewMatrix;
    const float view[12] = {0, 0, -1, 0, 1, 0, 1, 0, 0, 0, 0, -5};
    std::copy(view, view + 12, v);
    clothDrawRequest(&node_, 0x10002);
    const RtClothCmd* cmd = clothLastRequest();
    ASSERT_NE(cmd, nullptr);
    EXPECT_NEAR(cmd->alpha, 0.2f, 1e-6f);
    EXPECT_EQ(cmd->blend, 0x10002u);
    EXPECT_EQ(cmd->flags, 0u);
    EXPECT_FLOAT_EQ(cmd->origin[0], 0);
    EXPECT_FLOAT_EQ(cmd->origin[2], -10);
    EXPECT_FLOAT_EQ(cmd->view[11], -5);
    EXPECT_EQ(cmd->drawFlags & kRtClothHasTrick, 0u);
    EXPECT_EQ(cmd->gloss, nullptr);
    EXPECT_EQ(cmd->grid.mesh, &cloth_.mesh);
    // Command 85 ran: the positions reached the cloth's array and its mesh was rebuilt.
    EXPECT_EQ(rtClothStats().rebuilds, 1);
    EXPECT_EQ(rtClothStats().passes, 2);
    EXPECT_EQ(cloth_.renderData, 1);
    EXPECT_FLOAT_EQ(cloth_.positions[3][1], -1.5f);
}

// The render tree's draw of a cloth node is the cloth draw request with the entry's blend word.
TEST_F(ClothRequest, TheRenderTreeDrawsAClothNodeThroughTheRequest) {
    Model model{};
    node_.model = &model;
    rendertreeDrawNodeModel(&node_, 0x10008, -1);
    ASSERT_NE(clothLastRequest(), nullptr);
    EXPECT_EQ(clothLastRequest()->blend, 0x10008u);
    EXPECT_EQ(rtClothStats().passes, 2);
}

TEST_F(ClothRequest, NothingIsQueuedWithoutADrawableCloth) {
    rdrClothServices().source = [](void*, RdrClothSource*) { return false; };
    clothDrawRequest(&node_, 2);
    GfxNode plain{};
    clothDrawRequest(&plain, 2);
    EXPECT_EQ(rtClothStats().passes, 0);
    EXPECT_EQ(rtClothStats().rebuilds, 0);
}

TEST_F(ClothRequest, FullBrightAndShowAlphaChangeTheLightAndColours) {
    TrickInfo info{};
    info.objFlags = kObjFullBright;
    TrickNode trick{};
    trick.info = &info;
    node_.trickNode = &trick;
    node_.alpha = 200;
    g_gameVars.showalpha = 1;
    clothDrawRequest(&node_, 2);
    const RtClothCmd* cmd = clothLastRequest();
    EXPECT_NE(cmd->drawFlags & kRtClothHasTrick, 0u);
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(cmd->ambient[c], 0.25f);
        EXPECT_FLOAT_EQ(cmd->diffuse[c], 0);
    }
    EXPECT_EQ(cloth_.mesh.colors[1][1][0], 255);
    EXPECT_EQ(cloth_.mesh.colors[1][1][1], 20);
    node_.alpha = 255;
    node_.trickNode = nullptr;
    clothDrawRequest(&node_, 2);
    EXPECT_EQ(cloth_.mesh.colors[0][0][0], 50);
    EXPECT_EQ(cloth_.mesh.colors[0][0][1], 255);
}

// "wireframe" 2 draws the particles as spheres and not the cloth; 1 draws both.
TEST_F(ClothRequest, TheDebugDrawRunsOnItsOwnOrBesideTheCloth) {
    struct Case {
        int wireframe;
        int passes;
    };
    for (const Case c : {Case{2, 0}, Case{1, 2}}) {
        rtClothStats() = RtClothStats{};
        g_gameVars.wireframe = c.wireframe;
        clothDrawRequest(&node_, 2);
        const RtClothDebugStats& d = rtClothDebugStats();
        EXPECT_EQ(d.spheres, 4) << c.wireframe;
        EXPECT_EQ(d.redSpheres, 3) << c.wireframe;  // the pinned particle is green
        EXPECT_EQ(d.meshPasses, 0) << c.wireframe;
        EXPECT_EQ(rtClothStats().passes, c.passes) << c.wireframe;
    }
}

// Without the sphere bits the debug draw shows the mesh itself, both sides.
TEST_F(ClothRequest, TheNormalsDebugDrawsTheMeshAndTwoLinesAParticle) {
    rtClothHooks().debugView = [](void* object, RtClothDebugView* out) {
        if (object != g_cloth) return false;
        out->directions[0] = &g_cloth->normals[0][0];
        out->directions[1] = &g_cloth->normals[0][0];
        return true;
    };
    g_gameVars.gfxdebug = 0x2;
    clothDrawRequest(&node_, 2);
    const RtClothDebugStats& d = rtClothDebugStats();
    EXPECT_EQ(d.meshPasses, 2);
    EXPECT_EQ(d.lines, 8);
    EXPECT_EQ(d.spheres, 0);
    EXPECT_EQ(rtClothStats().passes, 2);
}

// The cloth's own debug bits ("clothDebug", bit 0 its collision shapes) join the flag word: the
// debug draw shows the shapes (the one the view gives here) instead of the plain cloth.
TEST_F(ClothRequest, TheClothsOwnDebugBitsShowItsShapes) {
    static RtClothMesh shapeMesh{};
    rdrClothServices().source = [](void* object, RdrClothSource* out) {
        if (!describeTiny(object, out)) return false;
        out->debugBits = kRtClothDebugShapes;
        return true;
    };
    rtClothHooks().debugView = [](void* object, RtClothDebugView* out) {
        if (object != g_cloth) return false;
        out->shapeCount = 1;
        shapeMesh = g_cloth->mesh;  // any mesh stands for the shape's
        out->shapes[0].mesh = &shapeMesh;
        return true;
    };
    clothDrawRequest(&node_, 2);
    EXPECT_EQ(clothLastRequest()->flags, kRtClothDebugShapes);
    EXPECT_EQ(rtClothDebugStats().shapes, 1);
    EXPECT_EQ(rtClothStats().passes, 0) << "without the rebuild bit only the debug draw runs";
}

// A node without an owner is lit by the lighting record it carries (a cape takes its wearer's).
TEST_F(ClothRequest, ANodeWithoutAnOwnerIsLitByItsRecord) {
    static NodeLight block{};
    block = NodeLight{};
    block.flags = kNodeLightOwn;
    block.ambient[0] = 0.7f;
    block.diffuse[1] = 0.4f;
    block.direction[2] = 1;
    static int asked = 0;
    asked = 0;
    static const RenderTreeEntityServices services{nullptr, nullptr, nullptr, [](const SeqLight*) {
                                                       ++asked;
                                                       return static_cast<const NodeLight*>(&block);
                                                   }};
    const RenderTreeEntityServices* saved = rendertreeEntityServices();
    rendertreeSetEntityServices(&services);
    rdrViewFacts().lightingMode = 1;
    const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::copy(identity, identity + 12, rdrViewFacts().viewMatrix);
    int token = 0;
    node_.light = reinterpret_cast<SeqLight*>(&token);
    clothDrawRequest(&node_, 2);
    EXPECT_EQ(asked, 1);
    EXPECT_FLOAT_EQ(clothLastRequest()->ambient[0], 0.7f);
    EXPECT_FLOAT_EQ(clothLastRequest()->diffuse[1], 0.4f);
    node_.light = nullptr;
    clothDrawRequest(&node_, 2);
    EXPECT_EQ(asked, 1) << "no record, nothing asked";
    rendertreeSetEntityServices(saved);
}

}  // namespace
