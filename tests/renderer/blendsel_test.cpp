// Blend-word selection of instances and nodes, the node material operations, the screen weight
// of clipped quads and the water-plane candidate.
#include "treekit.h"

#include "anim/seqskel.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrinstall.h"
#include "renderthread/rtblend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Checks how the renderer picks a blend word for an instance or a node, how much screen weight it
// gives a quad, and which box becomes the water plane. The tests put their settings into the
// global rdrTreeView() and, for some, rdrFeaturesEnabled, then build binds, models and nodes
// through the fixture and compare the result with a worked value. Because that state is global, a
// test must set it before it asks for a word. The last part writes quads like those tested here as
// binary seeds, and only when an environment variable names a directory.
constexpr uint32_t kShadow = kBlendFlagShadow, kHq = kBlendFlagHq, kCube = kBlendFlagCube;

class BlendSelectTest : public treekit::TreeFixture {
protected:
    // Sets up the case in which words do get the shadow bit, so a test that expects none has to
    // switch something off. The base SetUp runs first, so these values are the ones that stand.
    void SetUp() override {
        TreeFixture::SetUp();
        RdrTreeView& v = rdrTreeView();
        v.shadowMode = 2;
        v.viewType = kViewMain;
    }
    // Asks for the word of a one-bind model at index 0. The bind array and p live on the stack, so
    // they are valid for this one call. colors may stay null unless addFlags asks for a tint.
    uint32_t forInstance(TexBind* b, uint32_t addFlags, uint32_t flags = 0, const uint8_t* colors = nullptr) {
        TexBind* binds[1] = {b};
        RenderTreeAddParams p{};
        p.binds = binds;
        p.flags = addFlags;
        p.colors = colors;
        return modelBlendModeForInstance(&p, 0, flags, false, nullptr);
    }
};

// Runs 9 modes by 3 shadow flag values by 3 scene states, 81 combinations. Each one also asks
// without the flag and expects the bit, so a selection that never shadows anything fails too.
TEST_F(BlendSelectTest, TheNoShadowFlagsNeverGetTheShadowBit) {
    for (uint32_t mode = 0; mode <= 8; ++mode)
        for (uint32_t shadowFlags : {0u, 1u << 18, 1u << 19})
            for (uint32_t state : {0u, kSceneCubemaps, kSceneHighQuality}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " flags " << shadowFlags << " state " << state);
                rdrTreeView().shadowFlags = shadowFlags;
                rdrTreeView().renderState = state;
                TexBind* b = bind("Veraviri_stone", mode);
                EXPECT_EQ(forInstance(b, kAddNoShadowMap) & kShadow, 0u);
                EXPECT_EQ(forInstance(b, 0, kDrawInfoNoShadow) & kShadow, 0u);
                EXPECT_NE(forInstance(b, 0) & kShadow, 0u);
                const uint32_t blends[1] = {mode};
                TexBind* binds[1] = {b};
                NodeDrawInfo info{blends, binds, 1, kDrawInfoNoShadow};
                // The same pair of checks for nodes, where the draw info's flags carry the
                // request: first with kDrawInfoNoShadow, then with 0.
                GfxNode* n = node(nullptr, 0, 0, -5);
                EXPECT_EQ(modelBlendModeForNode(n, 0, &info, 5, nullptr) & kShadow, 0u);
                info.flags = 0;
                EXPECT_NE(modelBlendModeForNode(n, 0, &info, 5, nullptr) & kShadow, 0u);
            }
}

TEST_F(BlendSelectTest, ShadowMapsApplyOnlyInTheMainViewWithModeTwoAndNoBase) {
    TexBind* b = bind("Veraviri_stone", 1);
    struct Case {
        int shadowMode, viewType;
        bool base, indoors;
        bool instanceShadow, nodeShadow;
    };
    // The first row is the shadowed case, and each later row changes one setting of it: the mode,
    // the view type, a loaded base, an indoor camera. The last is the row where instances and
    // nodes differ.
    const Case cases[] = {
        {2, kViewMain, false, false, true, true}, {1, kViewMain, false, false, false, false},
        {2, 2, false, false, false, false},       {2, kViewMain, true, false, false, false},
        {2, kViewMain, false, true, true, false},  // an interior only keeps nodes unshadowed
    };
    for (const Case& c : cases) {
        RdrTreeView& v = rdrTreeView();
        v.shadowMode = c.shadowMode;
        v.viewType = c.viewType;
        v.baseLoaded = c.base;
        v.cameraIndoors = c.indoors;
        EXPECT_EQ((forInstance(b, 0) & kShadow) != 0, c.instanceShadow);
        GfxNode* n = node(nullptr, 0, 0, -5);
        const uint32_t blends[1] = {1};
        TexBind* binds[1] = {b};
        NodeDrawInfo info{blends, binds, 1, 0};
        EXPECT_EQ((modelBlendModeForNode(n, 0, &info, 5, nullptr) & kShadow) != 0, c.nodeShadow);
    }
}

TEST_F(BlendSelectTest, UpgradeAlwaysPerPixelGivesModesUpToFiveWithoutTintHighQuality) {
    rdrTreeView().shadowFlags = 1u << 19;
    // Two RGB triples. The test passes kAddFirstTint, and with that tint the modes up to 5 must
    // lose the high quality bit again.
    const uint8_t tint[6] = {10, 20, 30, 255, 255, 255};
    for (uint32_t mode = 0; mode <= 8; ++mode) {
        SCOPED_TRACE(mode);
        TexBind* b = bind("Veraviri_stone", mode);
        const bool hq = (forInstance(b, kAddNoShadowMap) & kHq) != 0;  // shadowed or not
        EXPECT_EQ(hq, mode <= 5);
        if (mode <= 5) {
            EXPECT_EQ(forInstance(b, kAddFirstTint, 0, tint) & kHq, 0u);
        }
    }
    // Forcing low quality wins over the upgrade flag, which is still set at this point.
    rdrTreeView().forceLowQuality = true;
    EXPECT_EQ(forInstance(bind("Veraviri_stone", 1), 0) & kHq, 0u);
    // Only shadowed words qualify under "upgrade shadowed".
    rdrTreeView() = RdrTreeView{};
    // The reset has cleared the forced low quality but also what SetUp chose, so the shadow mode
    // is set again. The next check needs a shadowed word to upgrade.
    rdrTreeView().shadowMode = 2;
    rdrTreeView().shadowFlags = 1u << 18;
    EXPECT_NE(forInstance(bind("Veraviri_stone", 1), 0) & kHq, 0u);
    EXPECT_EQ(forInstance(bind("Veraviri_stone", 1), kAddNoShadowMap) & kHq, 0u);
}

TEST_F(BlendSelectTest, TintedBumpColourBlendDropsToColourBlendAndReflectionsAddCubeBits) {
    const uint8_t tint[6] = {10, 20, 30, 40, 50, 60};
    // With shadows off no shadow bit can enter the result, so whole words can be compared instead
    // of single bits.
    rdrTreeView().shadowMode = 0;
    // With both tints mode 6 becomes mode 2, while the bit 0x20 that was already in the bind's
    // word is kept.
    EXPECT_EQ(forInstance(bind("Veraviri_stone", blendModeMake(6, 0x20)), kAddTwoTints, 0, tint),
              blendModeMake(2, 0x20));
    rdrTreeView().renderState = kSceneCubemaps;
    rdrFeaturesEnabled = kGfxFeatureHqBump;
    TexBind* shiny = bind("Veraviri_stone", 6);
    ScrollsScales s{};
    s.multiply1Reflect = 1;
    shiny->scrolls_scales = &s;
    // Mode 6 gains 0x4 from the reflection and 0x1 with the bump feature on. Mode 1 below gets 0x4
    // alone, and mode 0 ends with no bits even though its own word starts with 0x4.
    EXPECT_EQ(forInstance(shiny, 0), blendModeMake(6, 0x5));
    shiny->blend = 1;
    EXPECT_EQ(forInstance(shiny, 0), blendModeMake(1, 0x4));
    shiny->blend = blendModeMake(0, 0x4);
    EXPECT_EQ(forInstance(shiny, 0), blendModeMake(0, 0));
    // s is a local of this test, so the bind must let go of it before the body ends.
    shiny->scrolls_scales = nullptr;
}

TEST_F(BlendSelectTest, NodeWordsFollowTheFeaturesAndTheDistance) {
    rdrTreeView().shadowMode = 0;
    struct Case {
        uint32_t word, features, state;
        float distance;
        uint32_t want;
    };
    // Rows one and two differ only in distance: at 10 the word has bit 0x1, at 30 it has lost it
    // but keeps mode 6. Without the bump feature, word 5 falls back to mode 2. Word 8 keeps its
    // mode in the three last rows, and leaving out the dual feature adds 0x10, so 0x1 becomes
    // 0x11.
    const Case cases[] = {
        {5, kGfxFeatureBumpmaps | kGfxFeatureHqBump, kSceneHighQuality, 10, blendModeMake(6, 0x1)},
        {5, kGfxFeatureBumpmaps | kGfxFeatureHqBump, kSceneHighQuality, 30, blendModeMake(6, 0)},
        {5, 0, kSceneHighQuality, 10, blendModeMake(2, 0)},
        {1, kGfxFeatureBumpmaps, 0, 10, blendModeMake(2, 0)},
        {8, kGfxFeatureMultitexDual | kGfxFeatureMultitexHqBump, kSceneHighQuality, 10, blendModeMake(8, 0x1)},
        {8, kGfxFeatureMultitexHqBump, kSceneHighQuality, 10, blendModeMake(8, 0x11)},
        {8, kGfxFeatureMultitexDual, kSceneHighQuality, 10, blendModeMake(8, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << " " << c.features << " " << c.distance);
        rdrFeaturesEnabled = c.features;
        rdrTreeView().renderState = c.state;
        const uint32_t blends[1] = {c.word};
        TexBind* binds[1] = {bind("Veraviri_stone", c.word)};
        NodeDrawInfo info{blends, binds, 1, 0};
        TexBind* out = nullptr;
        EXPECT_EQ(modelBlendModeForNode(node(nullptr, 0, 0, 0), -1, &info, c.distance, &out), c.want);
        // The call also hands back the bind it took the word for, here the only one in the list.
        EXPECT_EQ(out, binds[0]);
    }
}

TEST_F(BlendSelectTest, TheSequencerAsksTheInstalledBlendModeAndAlpha) {
    // The install call comes before the services are fetched, and the assert stops the test there
    // rather than calling through a null pointer.
    rendererModelInstall();
    const SeqSkelServices* s = seqSkelServices();
    ASSERT_TRUE(s && s->blendMode && s->needsAlpha);
    Model* opaque = model("GEO_Chest", {bind("Veraviri_stone", 1)});
    Model* glass = model("GEO_Hair", {bind("Veraviri_glass", 1, true)});
    EXPECT_FALSE(s->needsAlpha(opaque));
    EXPECT_TRUE(s->needsAlpha(glass));
    GfxNode* n = node(opaque, 0, 0, 0);
    // A model without a trick must give 0, so the expected value follows whether this model has
    // one.
    EXPECT_EQ(s->blendMode(n, opaque), opaque->trick ? blendModeOf(modelBlendWord(opaque)) : 0u);
}

// ---- Quad weights ----

struct Quad {
    float p[4][3];
};

// Corners run counter-clockwise as seen from the origin looking down -z, which is the facing side.
// Swapping corners 1 and 3 reverses the winding but keeps the same four points.
Quad square(float cx, float cy, float z, float half, bool clockwise = false) {
    Quad q{{{cx - half, cy - half, z}, {cx + half, cy - half, z}, {cx + half, cy + half, z}, {cx - half, cy + half, z}}};
    if (clockwise) std::swap(q.p[1], q.p[3]);
    return q;
}

TEST_F(BlendSelectTest, QuadWeightsOfFacingClockwiseOutsideAndFarQuads) {
    struct Case {
        const char* what;
        Quad quad;
        bool noLimit;
        float want;  // kQuadNotVisible or the weight
    };
    // The expected weight is 4 * area / distance squared. A half size of 1 gives an area of 4, so
    // at distance 10 it is 16 / 100 = 0.16; a half size of 10 at 500 gives 1600 / 250000 = 0.0064.
    // That same far quad counts as not visible once the limit applies.
    const Case cases[] = {
        {"facing, centred", square(0, 0, -10, 1), false, 4 * 4 / 100.0f},
        {"facing, far, no limit", square(0, 0, -500, 10), true, 4 * 400 / 250000.0f},
        {"facing, far, limit", square(0, 0, -500, 10), false, kQuadNotVisible},
        {"clockwise", square(0, 0, -10, 1, true), true, kQuadNotVisible},
        {"clockwise, off centre", square(3, 2, -10, 1, true), true, kQuadNotVisible},
        {"outside", square(100, 0, -10, 1), true, kQuadNotVisible},
        {"behind", square(0, 0, 10, 1), true, kQuadNotVisible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float w = quadScreenWeight(c.quad.p[0], c.quad.p[1], c.quad.p[2], c.quad.p[3], c.noLimit);
        if (c.want == kQuadNotVisible) {
            EXPECT_EQ(w, kQuadNotVisible);
        } else {
            // The tolerance scales with the expected weight, since a fixed one that suits 0.16
            // would be loose for 0.0064.
            EXPECT_NEAR(w, c.want, c.want * 1e-4f);
        }
    }
}

TEST_F(BlendSelectTest, APartlyOutsideQuadCountsOnlyItsVisiblePart) {
    // Straddles the right side plane (x = 10 at z = -10): half of it is inside.
    const Quad whole = square(0, 0, -10, 2);
    // Spans x from 8 to 12, and the plane cuts it at 10. The whole quad has area 16 and weighs 4 *
    // 16 / 100 = 0.64, so this one must land strictly between 0 and that.
    const Quad cut = square(10, 0, -10, 2);
    const float full = quadScreenWeight(whole.p[0], whole.p[1], whole.p[2], whole.p[3], false);
    const float part = quadScreenWeight(cut.p[0], cut.p[1], cut.p[2], cut.p[3], false);
    EXPECT_GT(part, 0);
    EXPECT_LT(part, full);
    // Through the near plane: the part behind the camera is cut away, never NaN.
    const Quad floor{{{-1, -1, 5}, {1, -1, 5}, {1, -1, -20}, {-1, -1, -20}}};
    const float f = quadScreenWeight(floor.p[0], floor.p[1], floor.p[2], floor.p[3], true);
    EXPECT_FALSE(std::isnan(f));
}

TEST_F(BlendSelectTest, AFlatWaterBoxBecomesTheWaterPlaneAndATallOneDoesNot) {
    RdrTreeView& v = rdrTreeView();
    v.renderState = kSceneHighQuality;
    v.waterSetting = 1;
    Model* flat = model("Veraviri_pond", {bind("Veraviri_stone", 7)});
    flat->min[1] = -0.1f;
    flat->max[1] = 0.1f;
    Model* tall = model("Veraviri_tank", {bind("Veraviri_stone", 7)});
    tall->min[1] = -0.5f;
    tall->max[1] = 0.5f;  // height 1 over a width of 2: (1)^2 / 8 > 0.1
    float m[12];
    treekit::translation(m, 0, -3, -10);
    m[0] = -1;  // the frame's view matrix mirrors x
    // The tall box goes first, while the flag is still clear. After the flat one the flag would be
    // set already and the check would say nothing about the tall box.
    waterPlaneCandidate(tall, m);
    EXPECT_EQ(v.renderState & kSceneWaterPlane, 0u);
    // Height 0.2 over the same width gives 0.04 / 8 = 0.005, well under 0.1. At height -3 the box
    // runs from y -3.1 to -2.9, which makes the plane's last term 3.
    waterPlaneCandidate(flat, m);
    EXPECT_NE(v.renderState & kSceneWaterPlane, 0u);
    EXPECT_GT(v.waterScore, 0);
    EXPECT_FLOAT_EQ(v.waterPlane[1], 1);
    EXPECT_FLOAT_EQ(v.waterPlane[3], 3);  // -(l.y + h.y) / 2 at height -3
    // A box outside the view never becomes the plane.
    rdrTreeView() = RdrTreeView{};
    // The reset also empties the frustum, which has to be in place before a box can be judged
    // outside it.
    treekit::setPyramidFrustum(rdrTreeView());
    rdrTreeView().renderState = kSceneHighQuality;
    rdrTreeView().waterSetting = 1;
    treekit::translation(m, 500, -3, -10);
    // translation has just refilled the matrix, so the mirrored x must be put back.
    m[0] = -1;
    waterPlaneCandidate(flat, m);
    EXPECT_EQ(rdrTreeView().renderState & kSceneWaterPlane, 0u);
}

}  // namespace

namespace {

// The seed corpus of fuzz_quad_screen_weight (written with VTR_RDR_SEED_DIR set): the quads of
// the cases above against the pyramid frustum.
void writeQuadSeed(const std::string& name, const Quad& q, int planeCount, bool noLimit) {
    const char* dir = std::getenv("VTR_RDR_SEED_DIR");
    // An ordinary run without the variable leaves no files behind, and the test that calls this
    // still passes.
    if (!dir) return;
    std::vector<uint8_t> bytes = {uint8_t(planeCount), uint8_t(noLimit ? 1 : 0)};
    auto put = [&](float f) {
        uint8_t b[4];
        std::memcpy(b, &f, 4);
        bytes.insert(bytes.end(), b, b + 4);
    };
    for (const auto& p : q.p)
        for (float f : p) put(f);
    RdrTreeView v;
    treekit::setPyramidFrustum(v);
    for (int i = 0; i < planeCount; ++i) {
        for (float f : v.frustum[i].n) put(f);
        put(v.frustum[i].d);
    }
    const std::filesystem::path folder = std::filesystem::path(dir) / "quad_screen_weight";
    std::filesystem::create_directories(folder);
    std::ofstream((folder / name).string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(QuadWeightSeeds, SeedsAreWritten) {
    writeQuadSeed("facing_centred", square(0, 0, -10, 1), 6, false);
    writeQuadSeed("clockwise", square(0, 0, -10, 1, true), 6, true);
    writeQuadSeed("outside", square(100, 0, -10, 1), 6, true);
    writeQuadSeed("straddling_side", square(10, 0, -10, 2), 6, false);
    writeQuadSeed("through_near", Quad{{{-1, -1, 5}, {1, -1, 5}, {1, -1, -20}, {-1, -1, -20}}}, 6, true);
    // With a plane count of 0 no frustum data follows the quad, so only the quad itself and the
    // distance limit are left to decide.
    writeQuadSeed("no_planes_far", square(0, 0, -500, 10), 0, false);
    SUCCEED();
}

}  // namespace
