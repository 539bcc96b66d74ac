// The entity's level of detail, its screen extents by method, and the render tree's view of it.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>
#include <memory>

#include "anim/enttype.h"
#include "anim/gfxtree.h"
#include "anim/seqinst.h"
#include "app/cmdgamevars.h"
#include "entity/entity.h"
#include "entity/enttargetsvc.h"
#include "graphics/entgfx.h"
#include "graphics/debugtext.h"
#include "app/window.h"
#include "framefixture.h"
#include "graphics/gfxview.h"
#include "graphics/gfxframe.h"
#include "graphics/viewport.h"
#include "entity/entclientsvc.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "renderer/blendsel.h"
#include "renderer/modelsetup.h"
#include "renderer/treewalk.h"
#include "graphics/lighting.h"

namespace {

struct LodFixture : ::testing::Test {
    EntType type{};
    std::unique_ptr<SeqInst> seq = std::make_unique<SeqInst>();
    float savedBias = g_gameVars.lodbias, savedCam = g_gameVars.camdist;
    int savedForce = g_gameVars.forcelod;
    void SetUp() override {
        type.lodDist[0] = 50;
        type.lodDist[1] = 100;
        type.lodDist[2] = 150;
        seq->type = &type;
        g_gameVars.lodbias = 1;
        g_gameVars.camdist = 10;
        g_gameVars.forcelod = 0;
    }
    void TearDown() override {
        g_gameVars.lodbias = savedBias;
        g_gameVars.camdist = savedCam;
        g_gameVars.forcelod = savedForce;
    }
};

TEST_F(LodFixture, StepsWithNineFeetOfMarginOnlyGoingDown) {
    struct Step {
        float distance;
        int level;
    };
    // 1 beyond stays, 10 beyond steps down, back up only below the band itself.
    const Step walk[] = {{51, 0}, {60, 1}, {50.5f, 1}, {49, 0}, {200, 3}, {149, 2}, {99, 1}, {10, 0}};
    for (const Step& s : walk) EXPECT_EQ(seqChooseLod(seq.get(), s.distance), s.level) << s.distance;
    EXPECT_EQ(seq->lodLevel, 0);
}

TEST_F(LodFixture, ZeroDistancesGoLowestAndNeverComeBack) {
    type.lodDist[0] = type.lodDist[1] = type.lodDist[2] = 0;
    EXPECT_EQ(seqChooseLod(seq.get(), 10), 3);
    EXPECT_EQ(seq->lodChanged, 1);
    seq->lodChanged = 0;
    EXPECT_EQ(seqChooseLod(seq.get(), 0), 3);
    EXPECT_EQ(seq->lodChanged, 0) << "no change, no flag";
}

TEST_F(LodFixture, CameraDistanceMovesEveryBandAndForcedLevelWins) {
    g_gameVars.camdist = 60;  // every threshold 20 feet further out
    EXPECT_EQ(seqChooseLod(seq.get(), 78), 0);
    EXPECT_EQ(seqChooseLod(seq.get(), 80), 1);
    g_gameVars.forcelod = 3;
    EXPECT_EQ(seqChooseLod(seq.get(), 0), 2);
    seq->lodLevel = -1;
    g_gameVars.forcelod = 0;
    EXPECT_EQ(seqChooseLod(seq.get(), 500), -1) << "an unchosen level is left to the overrides";
}

// An entity at a pose: a root and a hips bone placed by hand, the camera at the origin.
struct ExtentsFixture : gfxtest::Frame {
    EntType type{};
    std::unique_ptr<SeqInst> seq = std::make_unique<SeqInst>();
    GfxNode root{}, hips{};
    void SetUp() override {
        gfxtest::Frame::SetUp();
        windowSetForcedSize(800, 600);
        gfxFrameCamera().fov = 60;
        Mat4 camera;
        identityMat4(camera);
        gfxSetViewMat(camera);
        gfxSetupMainView(0, 0, 0);
        gfxSetViewport3D(gfxMainViewport(), -1);
        seq->type = &type;
        seq->handle = 77;
        seq->gfxRoot = &root;
        for (GfxNode* n : {&root, &hips}) {
            for (int i = 0; i < 3; ++i) n->mat[i][i] = 1;
            n->owner = 77;
        }
        root.child = &hips;
        hips.parent = &root;
        hips.boneId = 0;
        type.capsuleSize[0] = 2;
        type.capsuleSize[1] = 6;
        type.capsuleSize[2] = 2;
    }
};

TEST_F(ExtentsFixture, MethodFollowsSelectionAndFallsBackToTheCapsule) {
    struct Case {
        const char* name;
        int selection;
        Vec3 hipsAt;
        int kind;
    };
    const Case cases[] = {
        {"posed skeleton", kSelectBones, {1, 2, -30}, kExtentsBones},
        {"hips exactly at x = 0", kSelectBones, {0, 2, -30}, kExtentsCapsule},
        {"library piece without one", kSelectLibraryPiece, {1, 2, -30}, kExtentsCapsule},
        {"capsule", kSelectCapsule, {1, 2, -30}, kExtentsCapsule},
    };
    for (const Case& c : cases) {
        type.selection = c.selection;
        copyVec3(hips.mat[3], c.hipsAt);
        Vec2 ul, lr;
        Vec3 vul, vlr;
        EXPECT_EQ(entGetScreenExtents(seq.get(), hips.mat[3], ul, lr, vul, vlr), c.kind) << c.name;
        EXPECT_EQ(seq->extentsKind, c.kind) << c.name;
    }
}

TEST_F(ExtentsFixture, NoSequencerOrRootGivesZeroes) {
    Vec2 ul = {5, 5}, lr = {5, 5};
    Vec3 v = {5, 5, 5};
    EXPECT_EQ(entGetScreenExtents(nullptr, v, ul, lr, v, nullptr), 0);
    EXPECT_EQ(ul[0], 0);
    EXPECT_EQ(lr[1], 0);
    EXPECT_EQ(v[2], 0);
    seq->gfxRoot = nullptr;
    Vec2 head;
    EXPECT_FALSE(seqGetHeadScreenPos(seq.get(), head));
}

TEST_F(ExtentsFixture, OverheadPointSitsOnTheCapsuleAndTheReticleBias) {
    type.reticleHeightBias = 1;
    Vec3 out;
    ASSERT_TRUE(seqGetOverheadPos(seq.get(), out));
    Vec3 world = {0, 7, 0}, view;
    mulVecMat4(gfxFrameCamera().viewMatrix, world, view);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(out[k], view[k]) << k;
    EXPECT_FALSE(seqGetOverheadPos(nullptr, out));
    EXPECT_EQ(out[1], 0);
}

// Picking reaches the extents through the entity library's targeting table.
TEST_F(ExtentsFixture, ScreenBoundsThroughTheTargetingTable) {
    entGfxInstall();
    type.selection = kSelectBones;
    Vec3 at = {1, 2, -30};
    copyVec3(hips.mat[3], at);
    auto e = std::make_unique<Entity>();
    e->seq = seq.get();
    float r[4];
    ASSERT_TRUE(entSvcTarget().screenBounds);
    ASSERT_TRUE(entSvcTarget().screenBounds(e.get(), r));
    Vec2 hipsOnScreen;
    Vec3 inView;
    mulVecMat4(gfxFrameCamera().viewMatrix, at, inView);
    gfxWorldToScreen(hipsOnScreen, inView);
    EXPECT_LE(r[0], hipsOnScreen[0]);
    EXPECT_GE(r[2], hipsOnScreen[0]);
    EXPECT_LE(r[1], hipsOnScreen[1]);
    EXPECT_GE(r[3], hipsOnScreen[1]);
    e->seq = nullptr;
    EXPECT_FALSE(entSvcTarget().screenBounds(e.get(), r));
}

}  // namespace

namespace {

// Which nodes of a tree are sorted as alpha: a model with an alpha texture, unless its trick
// cuts alpha out; a cape's node and everything below it is left alone.
TEST(EntAlphaSort, FlagsFollowTheModelAndTheTrick) {
    Model plain{}, blended{}, cutout{};
    blended.flags = kModelFlagAlpha;
    cutout.flags = kModelFlagAlpha;
    TrickNode cut{};
    cut.flags1 = kTrickAlphaCutout;
    GfxNode a{}, b{}, c{}, cape{}, underCape{};
    a.model = &plain;
    a.flags = kNodeAlpha;  // stale: cleared
    b.model = &blended;
    c.model = &cutout;
    c.trickNode = &cut;
    cape.clothObject = &cape;
    cape.child = &underCape;
    underCape.model = &blended;
    a.next = &b;
    b.next = &c;
    c.next = &cape;
    gfxTreeSetAlphaSortFlags(&a);
    EXPECT_FALSE(a.flags & kNodeAlpha);
    EXPECT_TRUE(b.flags & kNodeAlpha);
    EXPECT_FALSE(c.flags & kNodeAlpha);
    EXPECT_FALSE(underCape.flags & kNodeAlpha);
}


// A trick or geometry reload refreshes the tricks of a tree through the graphics-tree library,
// which reaches the alpha-sort flags through the member the entity graphics install.
TEST(EntAlphaSort, ATrickRefreshReachesTheFlagsThroughTheTreeServices) {
    const GfxTreeServices* saved = gfxTreeServices();
    entGfxInstall();
    Model blended{};
    blended.flags = kModelFlagAlpha;
    GfxNode root{}, child{};
    root.child = &child;
    child.parent = &root;
    child.model = &blended;
    gfxTreeRefreshTricks(&root);
    EXPECT_TRUE(child.flags & kNodeAlpha);
    blended.flags = 0;
    gfxTreeRefreshAlphaSort(&root);
    EXPECT_FALSE(child.flags & kNodeAlpha);
    gfxTreeSetServices(saved);
}

// The entity pass reads the camera's own-entity fade and the view's entity draw distance
// through the entity library's drawing table.
TEST(EntPassSources, FadeOfTheControlledEntityAndTheViewsDrawDistance) {
    entGfxInstall();
    const EntDrawServices& draw = entSvcDraw();
    ASSERT_TRUE(draw.renderPassAlpha && draw.entityDrawDistance);
    SeqInst own{}, other{};
    entGfxSetPassAlpha(&own, 16);
    EXPECT_EQ(draw.renderPassAlpha(&own), 16);
    EXPECT_EQ(draw.renderPassAlpha(&other), 255);
    entGfxSetPassAlpha(&own, 300);
    EXPECT_EQ(draw.renderPassAlpha(&own), 255);
    entGfxSetPassAlpha(nullptr, 255);

    Viewport* saved = gfx_state.current;
    Viewport vp{};
    struct Case {
        float distance, expected;
    };
    for (const Case c : {Case{300, 300}, Case{FLT_MAX, 0}, Case{0, 0}}) {
        vp.drawDistance = c.distance;
        gfx_state.current = &vp;
        EXPECT_EQ(draw.entityDrawDistance(), c.expected) << c.distance;
    }
    gfx_state.current = nullptr;
    EXPECT_EQ(draw.entityDrawDistance(), 0);
    gfx_state.current = saved;
}


// The level-of-detail overlay: the type's block at column 50, then the distance, the level and
// one line per model the entity draws with the total.
TEST(EntDebugOverlay, LodBlockListsTheTypeAndEveryDrawnModel) {
    debugTextReset();
    EntType type{};
    static char typeName[] = "Veraviri_sentinel";
    type.name = typeName;
    type.lodDist[0] = 40;
    SeqInst seq{};
    seq.type = &type;
    seq.handle = 9;
    seq.lodLevel = 2;
    Model head{}, cape{};
    head.name = "Veraviri_headXX";
    head.nameLength = 13;  // names are not terminated where the record ends
    head.triangleCount = 120;
    cape.name = "Veraviri_cape";
    cape.nameLength = 13;
    cape.triangleCount = 30;
    GfxNode root{}, a{}, b{}, foreign{};
    seq.gfxRoot = &root;
    root.child = &a;
    a.owner = b.owner = 9;
    a.model = &head;
    a.child = &b;
    b.model = &cape;
    a.next = &foreign;
    foreign.owner = 10;
    foreign.model = &head;
    seqDebugShowLod(&seq);
    std::vector<std::string> lines;
    for (int i = 0; i < debugTextCount(); ++i) lines.emplace_back(debugTextBuffer() + debugTextEntries()[i].textOffset);
    auto has = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
    EXPECT_TRUE(has(" EntType (ent_types/Veraviri_sentinel.txt) "));
    EXPECT_TRUE(has("LOD1_Dist          40"));
    EXPECT_TRUE(has("Current LOD level:    2"));
    EXPECT_TRUE(has("  Veraviri_head              120 tris"));
    EXPECT_TRUE(has("  Veraviri_cape               30 tris"));
    EXPECT_TRUE(has("  Total                      150 tris"));
    debugTextReset();
}

}  // namespace

// The light the render tree reads of an entity: its own only where a light grid lit it (with a
// flash's scales), otherwise none, so the scene's light falls on it. And the view pass walks the
// characters' tree into the render tree.
TEST(EntStoredLight, OwnLightOnlyInsideALightGrid) {
    entGfxInstall();
    const RenderTreeEntityServices* tree = rendertreeEntityServices();
    ASSERT_TRUE(tree && tree->storedLight);
    SeqInst seq{};
    const uint32_t handle = seqHandleAssign(&seq);
    SeqLight* light = lightOfSeq(handle);
    const SeqLight saved = *light;
    struct Case {
        uint8_t flags;
        uint8_t stored;
    };
    for (const Case c : {Case{0, 0}, Case{kSeqLightInGrid, kNodeLightOwn}, Case{kSeqLightFlash, kSeqLightFlash},
                         Case{kSeqLightInGrid | kSeqLightFlash, kNodeLightOwn | kSeqLightFlash}}) {
        *light = SeqLight{};
        light->initialized = 1;
        light->flags = c.flags;
        const NodeLight* stored = tree->storedLight(handle);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->flags, c.stored) << int(c.flags);
    }
    *light = saved;
    seqHandleInvalidate(handle);
    EXPECT_NE(gfxFrameSteps().gfxTreeTraverse, nullptr);
}
