// The render tree: adds into the building set, depth keys, flat colour, reflection quads, the
// opaque and alpha sorts, the passes with their clip planes and stencil resets, the graphics-tree
// walk (fade by size, the matrix pool), the light records and the shadow-map caster batch.
#include "treekit.h"

#include "graphics/queuerecorder.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcasters.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtvbo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// One recorded render command. The payload is an owned copy, so a test may still read it after the
// recorder's callback has returned.
struct Cmd {
    int id;
    std::vector<uint8_t> payload;
};

class RenderTreeTest : public treekit::TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        gfxtest::queueRecorderStart();
    }
    void TearDown() override {
        gfxtest::queueRecorderStop();
        rdrSetThreaded(false);
        rdrCreateQueue(4096);
        TreeFixture::TearDown();
    }
    // Hands back what was queued since the last call and empties the recorder. Tests therefore
    // call it once, ignoring the result, just before the step they measure; otherwise commands
    // from building models or from an earlier pass would be counted too.
    std::vector<Cmd> take() {
        std::vector<Cmd> out;
        gfxtest::queueRecorderTake([&](int id, const void* payload, std::size_t size) {
            const auto* p = static_cast<const uint8_t*>(payload);
            out.push_back({id, p ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>{}});
        });
        return out;
    }
    // The ids of what the passes queued, the model-buffer set-up left out.
    std::vector<int> ids(const std::vector<Cmd>& cmds) {
        std::vector<int> out;
        for (const Cmd& c : cmds)
            if (c.id != RDRCMD_CREATE_MODEL_VBO && c.id != RDRCMD_GEN_BUFFER_NAMES) out.push_back(c.id);
        return out;
    }
    RenderTreeLists* built() { return rendertreeBuilding(); }
    // The swap has to come first: the sort works on the drawing set, which before the swap does
    // not yet hold the entries just added.
    void swapAndSort() {
        rendertreeSwapLists();
        sortModels(true, true);
    }
    // Builds a sort entry by hand for a graphics node. Here owner holds the node's address,
    // through which the comparison reaches the node's own owner and boneId; entries made by a
    // model add carry kEntryInstance and an instance index in the same field. The flags stay zero,
    // so the address is not taken for an index.
    SortEntry nodeEntry(GfxNode* n, float depth, uint8_t alpha = 128) {
        SortEntry e{};
        e.owner = reinterpret_cast<uintptr_t>(n);
        e.depth = depth;
        e.alpha = alpha;
        return e;
    }
};

// With no entries each pass still queues its two card-stats marks, and under kSceneStencilShadows
// the opaque and alpha passes set the stencil between them. The comparison is of the whole ordered
// list, so an extra, missing or swapped command fails.
TEST_F(RenderTreeTest, AnEmptyViewQueuesOnlyThePassBoundariesAndTheStencilReset) {
    rdrTreeView().renderState = kSceneStencilShadows;
    take();
    rendertreeDrawView();
    const std::vector<int> want = {RDRCMD_CARD_STATS, RDRCMD_SET_STENCIL, RDRCMD_CARD_STATS,   // opaque
                                   RDRCMD_CARD_STATS, RDRCMD_SET_STENCIL, RDRCMD_CARD_STATS,   // alpha
                                   RDRCMD_CARD_STATS, RDRCMD_CARD_STATS};                      // volumes
    EXPECT_EQ(ids(take()), want);
    EXPECT_EQ(rendertreeDrawing()->opaque.count + rendertreeDrawing()->alpha.count, 0);
}

TEST_F(RenderTreeTest, AddsGoToTheOpaqueOrAlphaListWithTheirDepthKeys) {
    Model* wall = model("Veraviri_wall", {bind("Veraviri_stone", 1)}, 2);
    // The window has two groups: group 0 is alpha-blended, group 1 opaque. One add of it therefore
    // gives one instance but an entry in each list.
    Model* glass = model("Veraviri_window", {bind("Veraviri_glass", 1, true), bind("Veraviri_stone", 1)}, 2);
    add(wall, 0, 0, -10);
    add(glass, 0, 0, -20);
    add(wall, 0, 0, -30, 100);                 // fading: alpha candidate
    add(wall, 0, 0, -40, 100, kAddPlainDepth);  // keeps its plain depth
    RenderTreeLists* b = built();
    ASSERT_EQ(b->instances.count, 4);
    ASSERT_EQ(b->opaque.count, 2);  // the wall, the window's stone group
    ASSERT_EQ(b->alpha.count, 3);   // the glass group, both faded walls
    EXPECT_EQ(b->extraEntries, 1);
    EXPECT_FLOAT_EQ(b->opaque.data[0].depth, -10);
    EXPECT_EQ(b->opaque.data[0].flags, kEntryInstance | kEntryOpaque);
    EXPECT_EQ(b->opaque.data[0].owner, 0u);
    // The window stands at -20 with radius 2, so its key is -20 - 2 x 2 = -24; the faded wall at
    // -30 gets -34 the same way. The wall at -40 keeps -40 because of kAddPlainDepth.
    EXPECT_FLOAT_EQ(b->alpha.data[0].depth, -24);  // pushed back by twice the radius
    EXPECT_EQ(b->alpha.data[0].subObject, 0);
    EXPECT_FLOAT_EQ(b->alpha.data[1].depth, -34);
    EXPECT_FLOAT_EQ(b->alpha.data[2].depth, -40);
    EXPECT_EQ(b->alpha.data[2].owner, 3u);
    EXPECT_FLOAT_EQ(rdrTreeView().lowestPoint, -2);  // the boxes' bottom, for the shadow maps
    EXPECT_EQ(rendertreeStats().alphaAdded, 3);
    EXPECT_EQ(rendertreeStats().opaqueAdded, 2);
    // The sets swap: the instances are the drawing set's.
    rendertreeSwapLists();
    ASSERT_NE(rendertreeInstance(3), nullptr);
    EXPECT_EQ(rendertreeInstance(3)->model, wall);
    EXPECT_EQ(rendertreeInstance(4), nullptr);
    EXPECT_EQ(rendertreeBuilding()->instances.count, 0);
}

TEST_F(RenderTreeTest, FlatColourModeDrawsOneFogColouredEntryWithoutKey) {
    rdrTreeView().fogColor[0] = 0.5f;
    rdrTreeView().fogColor[2] = 1.0f;
    Model* wall = model("Veraviri_wall", {bind("Veraviri_stone", 1), bind("Veraviri_stone", 2)});
    add(wall, 0, 0, -10, 255, kAddFlat);
    RenderTreeLists* b = built();
    // Both groups fold into a single entry: subObject -1 stands for the whole model, and the
    // render key stays 0 since the groups' own blend modes do not count in a flat draw.
    ASSERT_EQ(b->opaque.count, 1);
    const SortEntry& e = b->opaque.data[0];
    EXPECT_EQ(e.renderKey, 0u);
    EXPECT_EQ(e.subObject, -1);
    EXPECT_EQ(e.flags & kEntryFlat, kEntryFlat);
    const ModelInstance& inst = b->instances.data[0];
    EXPECT_EQ(inst.flags & (kInstTint | kInstColorOnly), kInstTint | kInstColorOnly);
    // Fog channels become bytes by scaling with 255 and cutting off the fraction: 0.5 x 255 =
    // 127.5 gives 127, 1.0 gives 255.
    EXPECT_EQ(inst.tint1[0], 127);
    EXPECT_EQ(inst.tint1[2], 255);
    EXPECT_EQ(inst.tint2[3], 255);
    // A faded model is not flat: it stays textured.
    add(wall, 0, 0, -10, 100, kAddFlat);
    EXPECT_EQ(b->instances.data[1].flags & kInstColorOnly, 0u);
}

TEST_F(RenderTreeTest, ReflectionQuadsBeyondFortyGiveNoPlanesAndReportTheMaximum) {
    rdrTreeView().renderState = kScenePlanarReflections;
    Model* tower = model("Veraviri_tower", {bind("Veraviri_stone", 1)});
    // Makes n squares of side 0.5, eight to a row, in the plane z = 0. The corners run
    // counter-clockwise seen from +z, so the normal is (0, 0, 1), which after the move to z = -30
    // points back at the camera at the origin.
    auto quads = [](int n) {
        std::vector<float> q;
        for (int i = 0; i < n; ++i) {
            const float x = float(i % 8) - 4, y = float(i / 8) - 3;
            const float c[4][3] = {{x, y, 0}, {x + 0.5f, y, 0}, {x + 0.5f, y + 0.5f, 0}, {x, y + 0.5f, 0}};
            for (const auto& p : c) q.insert(q.end(), p, p + 3);
        }
        return q;
    };
    // 40 is the last accepted count and 41 the first refused. One quad too many gives no planes at
    // all, not the first 40.
    for (int n : {40, 41}) {
        SCOPED_TRACE(n);
        rendertreeResetBuilding();
        errors_.clear();
        const std::vector<float> q = quads(n);
        float m[12];
        treekit::translation(m, 0, 0, -30);
        RenderTreeAddParams& p = rdrAddParams();
        // The parameter block is shared between adds, so it is cleared before being filled; a
        // field left from an earlier add, such as a flag or a quad pointer, would otherwise apply
        // here too.
        rendertreeClearAddParams();
        p.model = tower;
        p.matrix = m;
        p.position = m + 9;
        p.alpha = 255;
        p.reflectionQuadCount = n;
        p.reflectionQuads = q.data();
        rendertreeAddModel();
        const ModelInstance& inst = built()->instances.data[0];
        if (n == 40) {
            EXPECT_EQ(inst.reflectionPlaneCount, 40);
            EXPECT_EQ(rendertreeReflectionPlanesUsed(), 40);
            EXPECT_FLOAT_EQ(inst.reflectionPlanes[0][2], 1);  // facing the camera
            EXPECT_EQ(errors_.count(), 0u);
        } else {
            EXPECT_EQ(inst.reflectionPlaneCount, 0);
            EXPECT_TRUE(errors_.saw("Too many visible reflection quads in model: Veraviri_tower. Maximum is 40."));
            EXPECT_EQ(built()->opaque.count, 1);  // still drawn
        }
    }
}

TEST_F(RenderTreeTest, OneEntitysPartsSortByBoneRankBeforeDepth) {
    Model* m = model("GEO_part", {bind("Veraviri_glass", 1, true)});
    // Two parts with their bones and depths, and whether part A must sort in front of part B.
    // Depths are negative going away from the camera, so -50 is farther than -1 and would come
    // first if depth alone decided.
    struct Case {
        int boneA, boneB;
        float depthA, depthB;
        bool sameEntity;
        bool aFirst;
    };
    const Case cases[] = {
        {43, 34, -1, -50, true, true},     // HAIR before BELT though nearer
        {43, 34, -50, -1, true, true},
        {34, 43, -50, -1, true, false},
        {37, 12, -1, -50, true, true},     // BOOTL before an unlisted bone
        {12, 13, -1, -50, true, false},    // unlisted bones: depth, back to front
        {25, 26, -1, -50, true, false},    // LLEGR and LLEGL share a rank
        {43, 34, -1, -50, false, false},   // different entities: depth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.boneA << " " << c.boneB << " " << c.depthA << " " << c.depthB);
        GfxNode* a = node(m, 0, 0, 0);
        GfxNode* b = node(m, 0, 0, 0);
        a->owner = 7;
        b->owner = c.sameEntity ? 7 : 8;
        a->boneId = c.boneA;
        b->boneId = c.boneB;
        const SortEntry ea = nodeEntry(a, c.depthA), eb = nodeEntry(b, c.depthB);
        EXPECT_EQ(rendertreeCompareAlpha(&ea, &eb) < 0, c.aFirst);
        EXPECT_EQ(rendertreeCompareAlpha(&eb, &ea) < 0, !c.aFirst);
    }
}

TEST_F(RenderTreeTest, AlphaSortsBackToFrontThenByAlphaThenByTheOpaqueOrder) {
    Model* m = model("Veraviri_pane", {bind("Veraviri_glass", 1, true)});
    add(m, 0, 0, -10, 200);
    add(m, 0, 0, -30, 200);
    add(m, 0, 0, -20, 50);
    add(m, 0, 0, -20, 250);
    swapAndSort();
    RenderTreeLists* d = rendertreeDrawing();
    ASSERT_EQ(d->alpha.count, 4);
    std::vector<std::pair<float, int>> order;
    // The stored depth was pushed back by 2, twice the model's radius of 1; adding 2 restores the
    // depth given to the add.
    for (int i = 0; i < 4; ++i) order.push_back({d->alpha.data[i].depth + 2, d->alpha.data[i].alpha});
    const std::vector<std::pair<float, int>> want = {{-30, 200}, {-20, 250}, {-20, 50}, {-10, 200}};
    EXPECT_EQ(order, want);
    // Equal depth and alpha: the bindings' addresses decide.
    SortEntry x{}, y{};
    x.texBind = reinterpret_cast<TexBind*>(uintptr_t(0x1000));
    y.texBind = reinterpret_cast<TexBind*>(uintptr_t(0x2000));
    x.flags = y.flags = kEntryInstance;
    EXPECT_LT(rendertreeCompareAlpha(&x, &y), 0);
    EXPECT_GT(rendertreeCompareAlpha(&y, &x), 0);
}

TEST_F(RenderTreeTest, OpaqueEntriesGroupByStateFlatOnesLastBeforeLayerAlpha) {
    auto entry = [](uint8_t flags, uint32_t key, uintptr_t bind, uintptr_t model) {
        SortEntry e{};
        e.flags = flags;
        e.renderKey = key;
        e.texBind = reinterpret_cast<TexBind*>(bind);
        e.model = reinterpret_cast<Model*>(model);
        return e;
    };
    // Keys, bindings and models are chosen so that the flags have to win: layer and flat have key
    // 0, lower than the others, and still sort last.
    const SortEntry layer = entry(kEntryLayerAlpha, 0, 1, 1);
    const SortEntry flat = entry(kEntryFlat | kEntryInstance, 0, 0, 9);
    const SortEntry m8 = entry(kEntryInstance, 8, 1, 1);
    // m1hq has a lower binding than m1a and m1b yet follows them, so the key is compared before
    // the binding. m1a and m1b share key and binding, which leaves the model to decide.
    const SortEntry m1hq = entry(kEntryInstance, blendModeMake(1, 1), 1, 1);
    const SortEntry m1a = entry(kEntryInstance, 1, 5, 2);
    const SortEntry m1b = entry(kEntryInstance, 1, 5, 3);
    const SortEntry* want[] = {&m1a, &m1b, &m1hq, &m8, &flat, &layer};
    // Compares all 15 pairs, not just neighbours: a comparison that is right for adjacent entries
    // can still contradict itself across a longer distance, and a sort would then give an
    // arbitrary order.
    for (std::size_t i = 0; i + 1 < std::size(want); ++i)
        for (std::size_t j = i + 1; j < std::size(want); ++j) {
            EXPECT_LT(rendertreeCompareOpaque(want[i], want[j]), 0) << i << " " << j;
            EXPECT_GT(rendertreeCompareOpaque(want[j], want[i]), 0) << i << " " << j;
        }
    // Views 2 to 5 order by model alone.
    EXPECT_LT(rendertreeCompareOpaqueByModel(&m8, &flat), 0);
    EXPECT_EQ(rendertreeCompareOpaqueByModel(&m1hq, &layer), 0);
}

TEST_F(RenderTreeTest, TheUnderwaterPassDrawsOnlyEntityAndClothEntries) {
    Model* m = model("Veraviri_pane", {bind("Veraviri_glass", 1, true)});
    add(m, 0, 0, -10, 200);
    add(m, 0, 0, -12, 200, kAddEntity);
    swapAndSort();
    take();
    // Pass 1 is the underwater one: of the two entries it takes the one added with kAddEntity.
    // Pass 2 goes over the same drawing set again, with no new swap or sort, and draws both.
    rendertreeDrawPass(1, false, false);
    std::vector<int> draws;
    for (int id : ids(take()))
        if (id == RDRCMD_DRAW_MODEL || id == RDRCMD_DRAW_MODEL_ALPHA) draws.push_back(id);
    EXPECT_EQ(draws.size(), 1u);
    rendertreeDrawPass(2, false, false);
    draws.clear();
    for (int id : ids(take()))
        if (id == RDRCMD_DRAW_MODEL || id == RDRCMD_DRAW_MODEL_ALPHA) draws.push_back(id);
    EXPECT_EQ(draws.size(), 2u);
    // "waterDebug" 4 runs only the alpha pass.
    rdrTreeOptions().waterDebug = 4;
    rendertreeDrawPass(0, false, false);
    rendertreeDrawPass(1, false, false);
    EXPECT_TRUE(take().empty());
}

TEST_F(RenderTreeTest, ClipPlanesDropWhollyBehindModelsAndSwitchClippingForCrossingOnes) {
    // The model's bounds reach 1 unit around its position: at y = 0.5 it spans -0.5 to 1.5 and
    // crosses the plane, at 10 and -10 it lies wholly on one side.
    Model* m = model("Veraviri_crate", {bind("Veraviri_stone", 1)});
    RdrTreeView& v = rdrTreeView();
    v.clipCount = 1;
    v.clip[0] = {{0, 1, 0, 0}, false};  // keeps y >= 0
    add(m, 0, 10, -10);   // above: no plane crossed
    add(m, 0, -10, -12);  // wholly below: dropped
    add(m, 0, 0.5f, -14); // crosses
    add(m, 0, 10, -16);   // above again: clipping off
    // The lists are swapped but not sorted, so the pass meets the entries in the order of the
    // adds, on which the expected sequence rests.
    rendertreeSwapLists();
    take();
    rendertreeDrawPass(0, false, false);
    // The pass as a sequence of codes: 1 is a draw, 2 clip planes switched on, 3 switched off.
    std::vector<int> seq;
    int clipsOn = 0, clipsOff = 0;
    for (const Cmd& c : take()) {
        if (c.id == RDRCMD_DRAW_MODEL) seq.push_back(1);
        if (c.id == RDRCMD_SET_CLIP_PLANES) {
            RtClipPlanesCmd cmd;
            std::memcpy(&cmd, c.payload.data(), sizeof cmd);
            seq.push_back(cmd.count ? 2 : 3);
            (cmd.count ? clipsOn : clipsOff)++;
        }
    }
    // Draw the first; planes on, draw the crossing one; planes off, draw the last. The dropped
    // model costs neither a draw nor a clip command.
    const std::vector<int> want = {1, 2, 1, 3, 1};
    EXPECT_EQ(seq, want);
    EXPECT_FALSE(rendertreeClipping());
    // An entity-only plane leaves world models alone.
    v.clip[0].entityOnly = true;
    rendertreeDrawPass(0, false, false);
    int draws = 0;
    for (const Cmd& c : take()) draws += c.id == RDRCMD_DRAW_MODEL;
    EXPECT_EQ(draws, 4);
}

// ---- The graphics-tree walk ----

TEST_F(RenderTreeTest, TheWalkDropsAlphaFourDrawsFiveAndFadesBySize) {
    Model* m = model("Veraviri_lamp", {bind("Veraviri_stone", 1)}, 1);
    RdrTreeView& v = rdrTreeView();
    v.width = 100;
    v.height = 50;
    // size = radius / depth x 100: at depth 10 it is 10.
    struct Case {
        uint8_t alpha;
        float fadeOut, full;
        bool added;
        int alphaAdded;  // the alpha of the entry, when added
    };
    // The fade is applied first and the result tested against the limit of 5. With F 5 and N 15 at
    // size 10 the factor is (10 - 5) / (15 - 5) = 0.5: alpha 255 gives 127, 10 gives 5 and stays,
    // 9 gives 4 and goes.
    const Case cases[] = {
        {4, 0, 5, false, 0},
        {5, 0, 5, true, 5},
        {255, 0, 10, true, 255},  // exactly N: faded by (N - F) / (N - F), drawn
        {255, 10, 10, false, 0},  // exactly N with N = F: not above N, no fade range
        {255, 5, 15, true, 127},  // half way: half the alpha
        {9, 5, 15, false, 0},     // half of 9 is 4: dropped
        {10, 5, 15, true, 5},
        {255, 10, 20, false, 0},  // at the fade-out size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.alpha) << " F " << c.fadeOut << " N " << c.full);
        rendertreeResetBuilding();
        v.fadeOutSize = c.fadeOut;
        v.fullSize = c.full;
        GfxNode* n = node(m, 0, 0, -10, c.alpha);
        const float id[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        gfxTreeAddVisibleNodes(n, id);
        RenderTreeLists* b = built();
        const int entries = b->opaque.count + b->alpha.count;
        EXPECT_EQ(entries, c.added ? 1 : 0);
        if (c.added && entries) {
            const SortEntry& e = b->alpha.count ? b->alpha.data[0] : b->opaque.data[0];
            EXPECT_EQ(e.alpha, c.alphaAdded);
        }
        EXPECT_EQ(n->alpha, c.alpha);  // the fade holds only for the add
    }
}

TEST_F(RenderTreeTest, TheWalkSkipsHiddenNodesTestsVisibilityAndWalksChildren) {
    Model* m = model("Veraviri_lamp", {bind("Veraviri_stone", 1)}, 1);
    rdrTreeView().current = false;
    GfxNode* hidden = node(m, 0, 0, -10);
    hidden->flags = kGfxNodeHidden;
    GfxNode* outside = node(m, 500, 0, -10);
    outside->flags = kNodeVisTest;
    GfxNode* child = node(m, -500, 0, 0);  // brought back into view by its parent
    outside->child = child;
    GfxNode* noDraw = node(m, 0, 0, -10);
    noDraw->flags = kNodeNoDraw;
    // The siblings are hidden, outside and noDraw; child hangs below outside. Being hidden or out
    // of view stops neither the walk along next nor, for outside, the walk down to its child, so
    // one entry results.
    hidden->next = outside;
    outside->next = noDraw;
    const float id[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    gfxTreeAddVisibleNodes(hidden, id);
    ASSERT_EQ(built()->opaque.count, 1);
    EXPECT_FLOAT_EQ(built()->opaque.data[0].matrix[9], 0);  // the child, at 500 - 500
    EXPECT_EQ(rendertreeStats().nodesConsidered, 2);
}

TEST_F(RenderTreeTest, AFullMatrixPoolDropsFurtherClothNodesOfTheViewAndCountsThem) {
    Model* m = model("Veraviri_cape", {bind("Veraviri_stone", 1)}, 1);
    rdrTreeView().current = false;
    static int cloth;  // a cloth record the walk only tests for presence
    std::vector<GfxNode*> chain;
    // Each cloth node takes a matrix from the pool, so three nodes more than the pool holds must
    // leave exactly three undrawn.
    for (int i = 0; i < kTreeMatrixPool + 3; ++i) {
        GfxNode* n = node(m, 0, 0, -10);
        n->clothObject = &cloth;
        if (!chain.empty()) chain.back()->next = n;
        chain.push_back(n);
    }
    const float id[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    gfxTreeAddVisibleNodes(chain[0], id);
    EXPECT_EQ(built()->opaque.count + built()->alpha.count, kTreeMatrixPool);
    EXPECT_EQ(rendertreeStats().matrixPoolDropped, 3);
    EXPECT_EQ(rendertreeMatrixPoolUsed(), kTreeMatrixPool);
    for (GfxNode* n : chain) n->clothObject = nullptr;
    rendertreeResetPools();
    EXPECT_EQ(rendertreeMatrixPoolUsed(), 0);
}

// Kept at namespace scope because the lookup below is a lambda turned into a plain function
// pointer, which cannot capture.
const NodeLight* g_light = nullptr;

TEST_F(RenderTreeTest, EntityPartsChooseTheirLightFromTheStoredLightFlags) {
    static const RenderTreeEntityServices services{nullptr, nullptr, [](uint32_t) { return g_light; }, nullptr};
    rendertreeSetEntityServices(&services);
    Model* plain = model("GEO_Veraviri_badge", {bind("Veraviri_stone", 1)});
    Model* lit = model("GEO_Veraviri_glow", {bind("Veraviri_stone", 1)}, 1, kModelLit);
    struct Case {
        Model* model;
        bool hasStored;
        uint8_t storedFlags;
        bool record;
        uint8_t flags;
    };
    // Read as a precedence: stored bit 0x1 wins, even together with 0x4, and gives
    // kEntLightOwnDirection alone; otherwise 0x4 copies the stored flags and adds kEntLightCopied;
    // 0x2 by itself gives no record. With nothing stored, a kModelLit model still gets a copied
    // light.
    const Case cases[] = {
        {plain, false, 0, false, 0},
        {lit, false, 0, true, kEntLightCopied},
        {plain, true, 0x4, true, 0x4 | kEntLightCopied},
        {plain, true, 0xc, true, 0xc | kEntLightCopied},
        {plain, true, 0x1, true, kEntLightOwnDirection},
        {plain, true, 0x5, true, kEntLightOwnDirection},
        {plain, true, 0x2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model->name << " " << int(c.storedFlags));
        rendertreeResetBuilding();
        rendertreeResetPools();
        NodeLight stored;
        stored.flags = c.storedFlags;
        g_light = c.hasStored ? &stored : nullptr;
        GfxNode* n = node(c.model, 0, 0, -10);
        n->owner = 3;
        float world[12];
        treekit::translation(world, 0, 0, -10);
        rendertreeAddEntityModel(n, world);
        ASSERT_EQ(built()->instances.count, 1);
        const EntLight* light = built()->instances.data[0].light;
        EXPECT_EQ(light != nullptr, c.record);
        if (light) {
            EXPECT_EQ(light->flags, c.flags);
        }
        EXPECT_NE(built()->instances.data[0].flags & kInstStaticReflection, 0u);  // part of an entity
        EXPECT_NE(built()->instances.data[0].flags & kInstNoShadowMap, 0u);       // no shadow maps on
    }
    // It pointed at a local of the loop body, which is gone by now.
    g_light = nullptr;
}

TEST_F(RenderTreeTest, TheSkyTreeDrawsAtOncePerSubObjectAndSetAlphaCoversSubtrees) {
    Model* dome = model("Veraviri_dome", {bind("Veraviri_stone", 1), bind("Veraviri_stone", 3)});
    GfxNode* faint = node(dome, 0, 0, 0, 4);
    GfxNode* sky = node(dome, 0, 10, 0);
    GfxNode* moon = node(dome, 0, 5, 0);
    faint->next = sky;
    sky->child = moon;
    moon->flags = kNodeNoDraw;
    take();
    const float view[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -50};
    gfxTreeDrawNodeSky(faint, view);
    int draws = 0;
    for (const Cmd& c : take()) draws += c.id == RDRCMD_DRAW_MODEL;
    EXPECT_EQ(draws, 2);  // the bright node's two groups; the faint and hidden ones not
    EXPECT_EQ(built()->opaque.count + built()->alpha.count, 0);  // nothing sorted
    // Alpha over a subtree: only that node's tree, or every following sibling's too.
    gfxTreeSetAlpha(faint, 90, true);
    EXPECT_EQ(faint->alpha, 90);
    EXPECT_EQ(sky->alpha, 255);
    gfxTreeSetAlphaAll(faint, 70);
    EXPECT_EQ(sky->alpha, 70);
    EXPECT_EQ(moon->alpha, 70);
}

// ---- Shadow-map casters ----

TEST_F(RenderTreeTest, CasterListsPackIntoOneCommandOfCountsRecordsAndBones) {
    TexBind* cut = bind("Veraviri_glass", 0, true);
    cut->layers[0] = texFind("Veraviri_glass");
    ASSERT_NE(cut->layers[0], nullptr);
    Model* fence = model("Veraviri_fence", {bind("Veraviri_stone", 1), bind("Veraviri_stone", 1), cut});
    if (!fence->trick) fence->trick = static_cast<TrickNode*>(calloc(1, sizeof(TrickNode)));
    fence->trick->flags1 |= kTrickAlphaCutout;
    Model* rock = model("Veraviri_rock", {cut});  // first group alpha-tested, no cutout: no shadow
    // Without its trick node the rock cannot have the cutout flag, so its alpha-tested first group
    // leaves it out of both lists.
    modelFreeTrickNode(rock);
    float m[12];
    treekit::translation(m, 1, 2, 3);
    for (Model* model : {fence, rock}) {
        RenderTreeAddParams& p = rdrAddParams();
        rendertreeClearAddParams();
        p.model = model;
        p.matrix = m;
        p.alpha = 255;
        rendertreeAddShadowGeometry();
    }
    RenderTreeLists* b = built();
    // The fence has one triangle per group. Its two stone groups merge into one opaque run of 2
    // triangles, and the cutout group follows as an alpha run starting at triangle 2.
    ASSERT_EQ(b->opaque.count, 1);
    EXPECT_EQ(b->opaque.data[0].triCount, 2);
    ASSERT_EQ(b->alpha.count, 1);
    EXPECT_EQ(b->alpha.data[0].firstTri, 2);
    EXPECT_EQ(b->alpha.data[0].triCount, 1);
    rendertreeSwapLists();
    take();
    float shadowView[12];
    treekit::translation(shadowView, 0, 0, -100);
    ASSERT_TRUE(drawSortedModels_shadowmap_new(shadowView));
    const std::vector<Cmd> cmds = take();
    auto it = std::find_if(cmds.begin(), cmds.end(), [](const Cmd& c) { return c.id == RDRCMD_SHADOW_DRAW_CASTERS; });
    ASSERT_NE(it, cmds.end());
    // Checked before the copies below, which would otherwise read past the end of a short payload.
    // The sizes stand for one opaque, one alpha and no skinned record or bones.
    ASSERT_GE(it->payload.size(), rtCasterPayloadSize(1, 1, 0, 0));
    RtCasterHeader h;
    std::memcpy(&h, it->payload.data(), sizeof h);
    EXPECT_EQ(h.opaqueCount, 1u);
    EXPECT_EQ(h.alphaCount, 1u);
    EXPECT_EQ(h.skinnedCount, 0u);
    RtCasterOpaque o;
    // The records lie back to back: header, opaque records, alpha records. With one opaque record
    // the alpha one starts at sizeof h + sizeof o.
    std::memcpy(&o, it->payload.data() + sizeof h, sizeof o);
    EXPECT_EQ(o.vbo, fence->vbo);
    EXPECT_EQ(o.triCount, 2);
    EXPECT_EQ(o.alphaWord, 255u);
    EXPECT_FLOAT_EQ(o.matrix[11], 3 - 100);  // model, then camera (identity), then the shadow view
    RtCasterAlpha a;
    std::memcpy(&a, it->payload.data() + sizeof h + sizeof o, sizeof a);
    EXPECT_EQ(a.firstTri, 2);
    EXPECT_EQ(a.triCount, 1);
}

}  // namespace
