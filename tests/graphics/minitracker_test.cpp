// Texture swaps and mini trackers over small invented blocks of houses: hand-made models with
// their texture set-up, swap records on the defs above them, the world's build and the binds the
// walk then hands to the render tree.
#include "anim/model.h"
#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/groupdraw.h"
#include "graphics/minitracker.h"
#include "renderer/modelsetup.h"
#include "renderer/rendertree.h"
#include "renderer/texbind.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderer/texword.h"
#include "textparser/structops.h"
#include "support/errorcapture.h"
#include "support/world/worldkit.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/texswap.h"
#include "world/worldservices.h"
#include "world/tracker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

namespace {

// Each test builds a small world of defs, runs the swap pass over it and looks up the resulting
// records by instance number, so the order is place, finish, root, apply, then find. The fixture
// owns the textures, binds and models, and the defs and swap records point into them. Its addModel
// hook stands at the end of the draw walk and keeps what would have gone to the render tree.
// Numbers are given out depth first from the first root on, and the tests' expected indexes rest
// on that. Two further tests cover text-layout textures and the numbering walk itself.
struct Drawn {
    Model* model;
    int index;
    TexBind** binds;
};
// The list is a function static because the addModel hook is a lambda without captures and can
// reach only static state. It therefore outlives each test, and SetUp has to empty it.
std::vector<Drawn>& drawnList() {
    static std::vector<Drawn> d;
    return d;
}

// A model with given binds, one a texture group.
struct Textured {
    Model model{};
    ModelRender render{};
    // These vectors are the storage that render.binds and render.blends point into, and
    // model.render points at the render beside it. After MiniTrackers::model() has wired them up,
    // the vectors must not grow and the struct must not be copied or moved.
    std::vector<TexBind*> binds;
    std::vector<uint32_t> blends;
};

class MiniTrackers : public ::testing::Test {
protected:
    void SetUp() override {
        // Both globals are saved before anything is touched, because the walk test overwrites the
        // LOD scale, the near plane and the view state; TearDown puts them back.
        savedVars_ = g_gameVars;
        savedState_ = gfx_state;
        groupDrawReset();
        miniTrackerReset();
        gfxMiniTrackerInstall();
        drawnList().clear();
        // Takes the place of the render tree's own add. It copies the three values the tests
        // compare and then clears the shared parameters, so that nothing from one model carries
        // over to the next.
        groupDrawHooks().addModel = [] {
            const RenderTreeAddParams& p = rdrAddParams();
            drawnList().push_back({p.model, p.drawIndex, p.binds});
            rendertreeClearAddParams();
        };
        // The order fixes the indexes used with tex(): 0 is brick, 1 slate, 2 moss and 3 glass.
        for (const char* name : {"veraviri_brick", "veraviri_slate", "veraviri_moss", "veraviri_glass"}) {
            textures_.emplace_back();
            textures_.back().name = name;
        }
    }
    void TearDown() override {
        miniTrackerReset();
        groupDrawReset();
        g_gameVars = savedVars_;
        gfx_state = savedState_;
    }
    BasicTexture* tex(int i) { return &textures_[size_t(i)]; }
    // Layers are filled by position and the loop does not check the length, so the list must fit
    // TexBind's layer array. The blend matters only to tests that compare it with the blend of a
    // model's group.
    TexBind* bind(std::vector<BasicTexture*> layers, uint32_t blend = 0) {
        TexBind& b = binds_.emplace_back();
        b.name = "veraviri_bind";
        b.blend = blend;
        for (size_t i = 0; i < layers.size(); ++i) b.layers[i] = layers[i];
        return &b;
    }
    // Makes one texture group for each bind. The blends are copied out of the binds into an array
    // of their own, so a group's blend can later be compared with that of a bind swapped in for
    // it. The model is marked as loaded, since no geometry file stands behind it.
    Model* model(std::vector<TexBind*> groupBinds) {
        Textured& t = models_.emplace_back();
        t.binds = groupBinds;
        for (TexBind* b : groupBinds) t.blends.push_back(b->blend);
        t.render.binds = t.binds.data();
        t.render.blends = t.blends.data();
        t.render.count = int(t.binds.size());
        t.model.render = &t.render;
        t.model.loadState = kGeoStateLoaded;
        t.model.texCount = t.render.count;
        return &t.model;
    }
    // The distances are far larger than the 50 to 60 units at which the walk test places its
    // houses, so distance does not drop them. A def without a model only groups its children and
    // is never handed to the addModel hook.
    GroupDef* def(const char* name, Model* m = nullptr) {
        GroupDef* d = vtrtest::kitCube(name, 1);
        d->model = m;
        d->visDist = 10000;
        d->lodScale = 1;
        d->lodFar = 5000;
        d->lodFarFade = 1000;
        return d;
    }
    // The pointers are untyped because a plain swap names two BasicTextures and a composite one
    // two whole TexBinds; the flag must agree with what is passed. Each record carries the same
    // two names, so the tests can tell swaps apart only by their pointers.
    static void swap(GroupDef* d, void* from, void* to, bool composite = false) {
        auto* s = static_cast<TexSwap*>(std::calloc(1, sizeof(TexSwap)));
        s->source = strdup("veraviri_from");
        s->dest = strdup("veraviri_to");
        s->composite = composite;
        s->sourceTex = from;
        s->destTex = to;
        eaPush(reinterpret_cast<void***>(&d->texSwaps), s);
    }
    // A house under a block that swaps texture 0 for 1, the world's first root.
    GroupDef* swappedBlock() {
        GroupDef* house = def("Veraviri_house", model({bind({tex(0)})}));
        GroupDef* block = def("Veraviri_block");
        swap(block, tex(0), tex(1));
        // The child is placed before the block is finished and made a root. As the first root the
        // block is instance 0 and the house 1; when a preview numbers the same block from 100, the
        // house is 101.
        vtrtest::kitPlace(block, house, 0, 0, 0);
        vtrtest::kitFinish(block);
        vtrtest::kitRoot(block, 0, 0, 0);
        return block;
    }
    // The instance numbers of the children of a root placed first in the world.
    static int childInstance(int i) { return 1 + i; }

    vtrtest::WorldScope scope_;
    // Deques, because adding at the end leaves earlier elements where they are: defs, binds and
    // swap records hold plain pointers to them, which a growing vector would leave dangling.
    std::deque<BasicTexture> textures_;
    std::deque<TexBind> binds_;
    std::deque<Textured> models_;

private:
    GameCmdVars savedVars_{};
    GfxState savedState_{};
};

TEST_F(MiniTrackers, ThousandLikePlacementsShareOneRecord) {
    Model* house = model({bind({tex(0), tex(1)}), bind({tex(3)})});
    GroupDef* houseDef = def("Veraviri_house", house);
    GroupDef* block = def("Veraviri_block");
    swap(block, tex(0), tex(2));
    // Lays the houses out in 40 columns and 25 rows, 4 units apart; the integer division gives the
    // row, so house 41 stands at x 4, z 4. The lone house at x 500 is well beyond the last column
    // at 156.
    for (int i = 0; i < 1000; ++i) vtrtest::kitPlace(block, houseDef, float(i % 40) * 4, 0, float(i / 40) * 4);
    vtrtest::kitFinish(block);
    vtrtest::kitRoot(block, 0, 0, 0);
    // The same house outside the block: no swap in force.
    GroupDef* lone = def("Veraviri_lone_house", house);
    vtrtest::kitFinish(lone);
    vtrtest::kitRoot(lone, 500, 0, 0);

    groupDrawApplyTexSwaps();
    MiniTrackerStats s = miniTrackerStats();
    // The block has no model and so counts as neither different nor same, yet it is walked: 1
    // block, 1000 houses and the lone house make 1002. One bind copy is enough because only the
    // first of the two groups holds tex(0).
    EXPECT_EQ(s.different, 1000);
    EXPECT_EQ(s.same, 1);
    EXPECT_EQ(s.trackers, 1);
    EXPECT_EQ(s.copies, 1);
    EXPECT_EQ(s.instancesWalked, 1002);
    MiniTracker* first = miniTrackerFind(childInstance(0), false);
    ASSERT_NE(first, nullptr);
    for (int i = 1; i < 1000; ++i) ASSERT_EQ(miniTrackerFind(childInstance(i), false), first) << i;
    EXPECT_EQ(miniTrackerFind(1001, false), nullptr);   // the lone house draws with its own binds
    EXPECT_EQ(miniTrackerFind(childInstance(0), true), nullptr);   // welded numbers are their own table
    ASSERT_NE(first->binds[0], nullptr);
    // The first index is the piece, as passed to miniTrackerPieceBinds, and the second the texture
    // group. Only layer 0 matched the swap; layer 1 is carried over from the model's bind.
    const TexBind* swapped = first->binds[0][0];
    EXPECT_STREQ(swapped->name, "<MiniTrackerSwapped>");
    EXPECT_EQ(swapped->layers[0], tex(2));
    EXPECT_EQ(swapped->layers[1], tex(1));
    EXPECT_EQ(first->binds[0][1], house->render->binds[1]);   // unchanged group: the model's own
    EXPECT_EQ(miniTrackerPieceBinds(childInstance(0), 0, house), first->binds[0]);
    // A stale number that now names a model of more groups gets none rather than a short array.
    Model* bigger = model({bind({tex(0)}), bind({tex(1)}), bind({tex(2)})});
    // The record holds binds for two groups, while this model has three, so handing the array out
    // would let a reader run past its end.
    EXPECT_EQ(miniTrackerPieceBinds(childInstance(0), 0, bigger), nullptr);

    // Applying again gives the same counts.
    groupDrawApplyTexSwaps();
    s = miniTrackerStats();
    // Had the counts been added up over both passes, this would be 2000.
    EXPECT_EQ(s.different, 1000);
    EXPECT_EQ(s.same, 1);
    EXPECT_EQ(s.trackers, 1);
}

TEST_F(MiniTrackers, ScopesInnermostFirstAndCompositeSwaps) {
    TexBind* plain = bind({tex(0), tex(1)});
    // The blend of 2 differs from the 0 of the model's group, so the check below can tell which of
    // the two the record took.
    TexBind* other = bind({tex(3), tex(3)}, 2);
    Model* m = model({plain});
    GroupDef* house = def("Veraviri_house", m);
    GroupDef* inner = def("Veraviri_inner");
    GroupDef* outer = def("Veraviri_outer");
    GroupDef* elsewhere = def("Veraviri_elsewhere");
    // Swaps are matched against the model's own textures, with the inner scope asked first. Layer
    // 0 is tex(0) and becomes tex(2) here, so the outer swap to tex(3) never applies; layer 1 has
    // no inner match and takes the outer swap from tex(1) to tex(2).
    swap(inner, tex(0), tex(2));
    swap(outer, tex(0), tex(3));   // hidden by the inner swap for layer 0
    swap(outer, tex(1), tex(2));
    swap(elsewhere, plain, other, true);
    vtrtest::kitPlace(inner, house, 0, 0, 0);
    vtrtest::kitPlace(outer, inner, 0, 0, 0);
    vtrtest::kitPlace(elsewhere, house, 0, 0, 0);
    vtrtest::kitFinish(outer);
    vtrtest::kitFinish(elsewhere);
    vtrtest::kitRoot(outer, 0, 0, 0);       // instances 0 outer, 1 inner, 2 house
    vtrtest::kitRoot(elsewhere, 0, 0, 0);   // 3 elsewhere, 4 house
    groupDrawApplyTexSwaps();
    const MiniTracker* a = miniTrackerFind(2, false);
    const MiniTracker* b = miniTrackerFind(4, false);
    ASSERT_TRUE(a && b && a->binds[0] && b->binds[0]);
    EXPECT_EQ(a->binds[0][0]->layers[0], tex(2));
    EXPECT_EQ(a->binds[0][0]->layers[1], tex(2));
    EXPECT_EQ(b->binds[0][0]->layers[0], tex(3));
    EXPECT_EQ(b->binds[0][0]->blend, 0u);   // the group's blend of the model stays
    // Both houses use one def and one model, but they stand under different swaps, so they cannot
    // share a record.
    EXPECT_EQ(miniTrackerStats().trackers, 2);
}

TEST_F(MiniTrackers, SwapsOfUnusedTexturesChangeNothing) {
    Model* m = model({bind({tex(0)})});
    GroupDef* house = def("Veraviri_house", m);
    GroupDef* block = def("Veraviri_block");
    swap(block, tex(3), tex(2));
    vtrtest::kitPlace(block, house, 0, 0, 0);
    vtrtest::kitFinish(block);
    vtrtest::kitRoot(block, 0, 0, 0);
    groupDrawApplyTexSwaps();
    // The house has a swap in force, but no layer of its model uses tex(3). It is counted as same
    // and gets no record, and a null lookup means that it draws with the model's own binds.
    EXPECT_EQ(miniTrackerStats().same, 1);
    EXPECT_EQ(miniTrackerStats().trackers, 0);
    EXPECT_EQ(miniTrackerFind(1, false), nullptr);
}

TEST_F(MiniTrackers, DuplicateInstanceKeepsTheFirstRecord) {
    vtrtest::ErrorCapture errors;
    // No swap pass runs in this test, so the set is initialised by hand before records are created
    // in it directly.
    miniTrackerSetInit();
    MiniTracker* first = createMiniTracker(nullptr, 7, false);
    MiniTracker* again = createMiniTracker(nullptr, 7, false);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(errors.saw("UIDs gone bad!"));
    EXPECT_EQ(miniTrackerFind(7, false), first);
    EXPECT_NE(createMiniTracker(nullptr, 7, true), first);   // the welded table is apart
}

TEST_F(MiniTrackers, WalkDrawsInstancesWithTheirSwappedBinds) {
    rdrSetPerspective(90.0f, 90.0f, 1.0f, 100000.0f, false);
    g_gameVars.lodScale = 1.0f;
    g_gameVars.nearz = 1.0f;
    Mat4 camera, view;
    // The identity camera stands at the origin and sees the roots at z -50 and -60, so it looks
    // down the negative z axis.
    identityMat4(camera);
    gfxCameraToViewMat(view, camera, nullptr);
    gfx_state.viewKind = kViewportKindMain;
    gfx_state.flags = kGfxMainView;
    // With occlusion off, the lone house cannot be dropped for standing behind the block.
    gfx_state.viewZocclusion = false;
    Model* m = model({bind({tex(0)})});
    GroupDef* house = def("Veraviri_house", m);
    GroupDef* block = def("Veraviri_block");
    swap(block, tex(0), tex(1));
    vtrtest::kitPlace(block, house, -2, 0, 0);
    vtrtest::kitPlace(block, house, 2, 0, 0);
    vtrtest::kitFinish(block);
    vtrtest::kitRoot(block, 0, 0, -50);
    GroupDef* lone = def("Veraviri_lone_house", m);
    vtrtest::kitFinish(lone);
    vtrtest::kitRoot(lone, 0, 0, -60);
    // The records must exist before the walk, which looks each instance up as it draws.
    groupDrawApplyTexSwaps();
    groupDrawWorld(camera, view);
    // The block, instance 0, has no model, so only houses 1 and 2 and the lone house 3 arrive. The
    // null binds of number 3 mean that the model's own are used.
    ASSERT_EQ(drawnList().size(), 3u);
    for (const Drawn& d : drawnList()) {
        if (d.index == 3) {
            EXPECT_EQ(d.binds, nullptr);
        } else {
            ASSERT_NE(d.binds, nullptr) << d.index;
            EXPECT_EQ(d.binds[0]->layers[0], tex(1));
        }
    }
}

TEST_F(MiniTrackers, PreviewSetsStandApartFromTheWorld) {
    GroupDef* block = swappedBlock();
    groupDrawApplyTexSwaps();
    MiniTracker* world = miniTrackerFind(1, false);
    ASSERT_NE(world, nullptr);
    // The push makes an empty set current, which hides the world's records without destroying
    // them. Clearing then empties only the preview, and the world's record is found again at its
    // old address.
    miniTrackerSetPush();
    EXPECT_EQ(miniTrackerFind(1, false), nullptr);
    groupMiniTrackersUpdate(block, 100);
    EXPECT_EQ(miniTrackerStats().different, 1);
    MiniTracker* preview = miniTrackerFind(101, false);
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(preview, world);
    miniTrackerSetClear();
    EXPECT_EQ(miniTrackerFind(101, false), nullptr);
    miniTrackerSetWorld();
    EXPECT_EQ(miniTrackerFind(1, false), world);
}

TEST_F(MiniTrackers, TheFramesEndMakesTheWorldSetCurrentAgain) {
    GroupDef* block = swappedBlock();
    groupDrawApplyTexSwaps();
    MiniTracker* world = miniTrackerFind(1, false);
    ASSERT_NE(world, nullptr);
    // A preview left current by its caller.
    miniTrackerSetPush();
    groupMiniTrackersUpdate(block, 100);
    ASSERT_NE(miniTrackerFind(101, false), nullptr);
    gfxDrawFinishFrame(false, 1);
    EXPECT_EQ(miniTrackerFind(1, false), world);
    EXPECT_EQ(miniTrackerFind(101, false), nullptr);
    // The second call finds the world set already current and must not throw it away as if it were
    // a leftover preview.
    gfxDrawFinishFrame(false, 1);
    EXPECT_EQ(miniTrackerFind(1, false), world) << "the world set itself stays";
}

// Pops go back down the pushes; a popped preview's records stay readable (what was drawn with
// them is still to be rendered) until the frame's end.
TEST_F(MiniTrackers, APoppedPreviewLastsUntilTheFramesEnd) {
    GroupDef* block = swappedBlock();
    groupDrawApplyTexSwaps();
    MiniTracker* world = miniTrackerFind(1, false);
    ASSERT_NE(world, nullptr);
    miniTrackerSetPush();
    // The return value is the next free number: the block takes 100, its house 101, and 102 is
    // left for whatever follows.
    EXPECT_EQ(groupMiniTrackersUpdate(block, 100), 102) << "past the block and its house";
    MiniTracker* outer = miniTrackerFind(101, false);
    ASSERT_NE(outer, nullptr);
    miniTrackerSetPush();
    EXPECT_EQ(groupMiniTrackersUpdate(block, 200), 202);
    miniTrackerSetPop();
    EXPECT_EQ(miniTrackerFind(101, false), outer);
    EXPECT_EQ(miniTrackerFind(201, false), nullptr);
    miniTrackerSetPop();
    EXPECT_EQ(miniTrackerFind(1, false), world);
    miniTrackerSetPop();   // the world's set stays
    EXPECT_EQ(miniTrackerFind(1, false), world);
    // Both previews have been popped by now, yet the record must still be readable through the
    // pointer kept from before.
    EXPECT_EQ(outer->binds[0][0]->layers[0], tex(1));
    gfxDrawFinishFrame(false, 1);
    EXPECT_EQ(miniTrackerFind(1, false), world);
    miniTrackerSetPush();
    EXPECT_EQ(miniTrackerFind(101, false), nullptr) << "a new preview starts empty";
    miniTrackerSetPop();
}

// The world asks for a def's text-on-texture binding through its texture services; the texture
// keeps a copy of the def's parameters and goes, with its binding, when the def lets it go.
TEST_F(MiniTrackers, ADefsTextLayoutGetsATextureOfItsOwnThatGoesWithTheDef) {
    auto* layout = static_cast<TexWord*>(std::calloc(1, sizeof(TexWord)));
    StructInitFields(0, layout, ParseTexWord);
    layout->name = strdup("texts/English/Veraviri_sign.texword");
    layout->size[0] = layout->size[1] = 4;
    texWordAddLayout(layout);
    // Counted after the layout is added, so the one extra texture expected below can only be the
    // sign's.
    const int textures = texCount();

    GroupDef* sign = def("Veraviri_sign_board");
    groupDefSetProperty(sign, "TexWordLayout", "Veraviri_sign");
    // Parameter 2 is left out on purpose. The highest number given sets the length of the list,
    // here 3, and the gap is filled with an empty string so that the third keeps its place.
    groupDefSetProperty(sign, "TexWordParam1", "Open");
    groupDefSetProperty(sign, "TexWordParam3", "Late");
    groupDefSetTexWords(sign);
    ASSERT_NE(sign->compositeTex, nullptr);
    ASSERT_NE(sign->compositeTex, texWhiteBind());
    BasicTexture* t = sign->compositeTex->layers[0];
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(texCount(), textures + 1);
    ASSERT_NE(t->texWordParams, nullptr);
    EXPECT_STREQ(t->texWordParams->layoutName, "Veraviri_sign");
    ASSERT_EQ(eaSize(&t->texWordParams->parameters), 3);
    EXPECT_STREQ(t->texWordParams->parameters[0], "Open");
    EXPECT_STREQ(t->texWordParams->parameters[1], "");
    EXPECT_STREQ(t->texWordParams->parameters[2], "Late");
    // Pending loads are finished before the texture is released, so that none is still under way
    // for it.
    texFlushBackgroundLoads();
    texProcessFinishedLoads();
    groupDefReleaseComposite(sign);
    EXPECT_EQ(sign->compositeTex, nullptr);
    EXPECT_EQ(texCount(), textures) << "the layout's texture left the library";

    // A layout nobody has: the white binding, which is never freed.
    groupDefSetProperty(sign, "TexWordLayout", "Veraviri_unknown");
    groupDefSetTexWords(sign);
    EXPECT_EQ(sign->compositeTex, texWhiteBind());
    EXPECT_FALSE(worldSvcTextures().wordsFreeTexture(texWhiteBind()));
    groupDefReleaseComposite(sign);
    EXPECT_EQ(texCount(), textures);

    // The layout is taken out of the registry before it is destroyed; the other way round the
    // registry would hold a pointer to freed memory.
    texWordRemoveLayout(layout);
    StructDestroy(ParseTexWord, layout);
}

TEST_F(MiniTrackers, TreeWalkNumbersInstancesAndComposesMatrices) {
    GroupDef* leaf = def("Veraviri_leaf");
    GroupDef* branch = def("Veraviri_branch");
    vtrtest::kitPlace(branch, leaf, 1, 0, 0);
    vtrtest::kitPlace(branch, leaf, 2, 0, 0);
    GroupDef* trunk = def("Veraviri_trunk");
    vtrtest::kitPlace(trunk, branch, 0, 10, 0);
    vtrtest::kitPlace(trunk, leaf, 0, 20, 0);
    vtrtest::kitFinish(trunk);
    vtrtest::kitRoot(trunk, 100, 0, 0);
    vtrtest::kitRoot(leaf, 0, 0, 7);
    // Static because the callback has no captures, and cleared because it would keep its entries
    // if the test ran again in the same process.
    static std::map<int, std::array<float, 3>> seen;
    seen.clear();
    groupTreeWalkAll([](GroupDef*, DefTracker*, const Mat4 world, GroupTreeWalker* r) {
        seen[r->instance] = {world[3][0], world[3][1], world[3][2]};
        return 1;
    });
    // Depth first, trunk is 0, branch 1, its leaves 2 and 3, the trunk's own leaf 4 and the second
    // root 5. Offsets add up on the way down: instance 3 is 100 + 0 + 2 in x and 10 in y.
    const std::map<int, std::array<float, 3>> expected = {
        {0, {100, 0, 0}}, {1, {100, 10, 0}}, {2, {101, 10, 0}}, {3, {102, 10, 0}}, {4, {100, 20, 0}}, {5, {0, 0, 7}}};
    EXPECT_EQ(seen, expected);
    GroupTreeWalker record{};
    record.instance = 10;
    groupTreeWalkDef(&record, trunk);
    // The trunk and what lies below it make five instances, so a walk starting at 10 ends at 15.
    EXPECT_EQ(record.instance, 15);
}

}  // namespace
