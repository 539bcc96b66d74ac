// Welding: which children merge, the merged model against a reference built by hand, the
// per-traversal budget, and the installs through the geometry loader and the world receiver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "core/earray.h"
#include "graphics/groupweld.h"
#include "renderer/modelsetup.h"
#include "world/group.h"
#include "world/tracker.h"
#include "world/worldreceive.h"

namespace {

// A model of one quad (two triangles) of one texture, the unit square in x/y.
Model* quad(uint16_t tex = 0, int extraTris = 0) {
    // Everything is allocated zeroed, so the code below sets only what differs from zero: z stays
    // 0 in the positions, and the normals need just their z. Each array is a separate allocation
    // because freeModel releases them one by one.
    auto* m = static_cast<Model*>(std::calloc(1, sizeof(Model)));
    m->vertexCount = 4;
    m->triangleCount = 2 + extraTris;
    m->texCount = 1;
    auto* run = static_cast<TexId*>(std::calloc(2, sizeof(TexId)));
    run[0] = TexId{tex, uint16_t(m->triangleCount)};
    m->texIdx = run;
    m->unpack.verts = static_cast<Vec3*>(std::calloc(4, sizeof(Vec3)));
    m->unpack.norms = static_cast<Vec3*>(std::calloc(4, sizeof(Vec3)));
    m->unpack.tris = static_cast<int32_t*>(std::calloc(size_t(m->triangleCount) * 3, sizeof(int32_t)));
    const float xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int v = 0; v < 4; ++v) {
        m->unpack.verts[v][0] = xy[v][0];
        m->unpack.verts[v][1] = xy[v][1];
        m->unpack.norms[v][2] = 1;
    }
    const int32_t t[6] = {0, 1, 2, 0, 2, 3};
    // The six indices repeat, so extra triangles lie on top of the first two and add no vertices.
    // With extraTris at 1, the third triangle is 0, 1, 2 again. This lets a test pass the triangle
    // limit with four vertices.
    for (int i = 0; i < m->triangleCount * 3; ++i) m->unpack.tris[i] = t[i % 6];
    m->loadState = kGeoStateLoaded;
    return m;
}

void freeModel(Model* m) {
    std::free(m->unpack.verts);
    std::free(m->unpack.norms);
    std::free(m->unpack.tris);
    std::free(const_cast<TexId*>(m->texIdx));
    std::free(m);
}

// Mat4 is an array type, so it is wrapped in a struct that make_unique can create and a vector of
// pointers can own.
struct Placement {
    Mat4 m;
};

// Builds a parent def whose entries point at matrices and child defs owned by the fixture. Those
// are held through unique_ptr so that their addresses stay fixed as the vectors grow. Source
// models are freed by hand in TearDown, while the welded ones are left to the geometry loader.
struct WeldFixture : ::testing::Test {
    std::vector<Model*> models;
    std::vector<std::unique_ptr<GroupDef>> defs;
    std::vector<std::unique_ptr<Placement>> mats;
    GroupDef parent{};
    std::vector<GroupEnt> entries;
    const GeoRendererHooks* savedHooks = geoRendererHooks();
    GeoRendererHooks hooks{};
    void SetUp() override {
        groupWeldReset();
        // The renderer frees a loose model's arrays.
        hooks.freeUnpacked = &modelFreeUnpacked;
        geoSetRendererHooks(&hooks);
    }
    void TearDown() override {
        for (void**& l : parent.drawLists) eaDestroy(&l);
        // This has to run before the saved hooks go back, because releasing a loose model's arrays
        // goes through the freeUnpacked hook set in SetUp. The hooks struct is a fixture member,
        // so it must not stay installed after the test.
        geoFreeUnused();  // the welded models are loose models
        for (Model* m : models) freeModel(m);
        geoSetRendererHooks(savedHooks);
        groupWeldReset();
    }
    // Registers a model for release in TearDown and hands it back, so calls can be nested inside
    // child().
    Model* model(Model* m) {
        models.push_back(m);
        return m;
    }
    // A child with a quad model placed x units along.
    void child(float x, Model* m, float lodNear = 0) {
        defs.push_back(std::make_unique<GroupDef>());
        defs.back()->model = m;
        defs.back()->lodNear = lodNear;
        mats.push_back(std::make_unique<Placement>());
        Mat4& mat = mats.back()->m;
        std::memset(mat, 0, sizeof(Mat4));
        for (int i = 0; i < 3; ++i) mat[i][i] = 1;
        mat[3][0] = x;
        entries.push_back(GroupEnt{&mat, defs.back().get(), 0, nullptr});
        // push_back may move the entries, so the parent's pointer and count are refreshed after
        // each child.
        parent.entries = entries.data();
        parent.count = int(entries.size());
    }
};

TEST_F(WeldFixture, MergedModelEqualsAReferenceBuiltByHand) {
    // Two quads side by side share an edge: 8 vertices become 6, 4 triangles stay 4.
    child(0, model(quad()));
    child(1, model(quad()));
    WeldMember members[2] = {{entries[0].mat, entries[0].def->model}, {entries[1].mat, entries[1].def->model}};
    Model* w = groupWeldModels(members, 2);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->vertexCount, 6);
    EXPECT_EQ(w->triangleCount, 4);
    ASSERT_EQ(w->texCount, 1);
    EXPECT_EQ(w->texIdx[0].count, 4);
    const float lo[3] = {0, 0, 0}, hi[3] = {2, 1, 0};
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(w->min[k], lo[k]);
        EXPECT_FLOAT_EQ(w->max[k], hi[k]);
    }
    // The box measures 2 by 1 by 0, so half its diagonal is sqrt(4 + 1) / 2, about 1.118.
    EXPECT_FLOAT_EQ(w->radius, std::sqrt(5.0f) / 2);
    // Every triangle of the reference is in the welded model, in order.
    const float ref[4][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}, {{1, 0}, {2, 0}, {2, 1}}, {{1, 0}, {2, 1}, {1, 1}}};
    for (int t = 0; t < 4; ++t)
        for (int c = 0; c < 3; ++c) {
            // Positions are looked up through the indices, so the test fixes the order of
            // triangles and corners but not where a shared vertex is stored.
            const float* p = w->unpack.verts[w->unpack.tris[t * 3 + c]];
            EXPECT_FLOAT_EQ(p[0], ref[t][c][0]) << t << c;
            EXPECT_FLOAT_EQ(p[1], ref[t][c][1]) << t << c;
        }
    EXPECT_EQ(w->loadState, kGeoStateLoaded);
}

TEST_F(WeldFixture, TexturesGroupInOrderOfFirstUse) {
    child(0, model(quad(7)));
    child(5, model(quad(3)));
    child(9, model(quad(7)));
    WeldMember members[3];
    for (int i = 0; i < 3; ++i) members[i] = {entries[size_t(i)].mat, entries[size_t(i)].def->model};
    Model* w = groupWeldModels(members, 3);
    ASSERT_EQ(w->texCount, 2);
    EXPECT_EQ(w->texIdx[0].id, 7);
    // The first and third members both use texture 7 and give two triangles each. They end up in
    // one run of 4 although texture 3 came between them.
    EXPECT_EQ(w->texIdx[0].count, 4);
    EXPECT_EQ(w->texIdx[1].id, 3);
    EXPECT_EQ(w->texIdx[1].count, 2);
}

TEST_F(WeldFixture, WhatNeverWeldsLosesTheFlag) {
    struct Case {
        const char* name;
        void (*build)(WeldFixture&);
        // Builders are captureless lambdas, so the fixture is passed in. A cleared flag means the
        // def is given up for good; a kept one means welding may be tried again later.
        bool flagKept;
    };
    const Case cases[] = {
        {"one child", [](WeldFixture& f) { f.child(0, f.model(quad())); }, false},
        {"a model of its own",
         [](WeldFixture& f) {
             f.child(0, f.model(quad()));
             f.child(1, f.model(quad()));
             f.parent.model = f.models[0];
         },
         false},
        {"different near distances",
         [](WeldFixture& f) {
             f.child(0, f.model(quad()));
             f.child(1, f.model(quad()), 20);
         },
         false},
        {"too many triangles",
         [](WeldFixture& f) {
             // Each model has two triangles more than the limit, so it is too big even before
             // being paired.
             f.child(0, f.model(quad(0, kWeldMaxTriangles)));
             f.child(1, f.model(quad(0, kWeldMaxTriangles)));
         },
         false},
        {"a child still loading",
         [](WeldFixture& f) {
             f.child(0, f.model(quad()));
             f.child(1, f.model(quad()));
             f.models.back()->loadState = 1;
         },
         true},
    };
    for (const Case& c : cases) {
        // The parent and its entries start afresh for each case, while models, defs and matrices
        // pile up until the fixture ends. That is why models[0] above is a valid model from an
        // earlier case.
        parent = GroupDef{};
        entries.clear();
        entries.reserve(8);
        c.build(*this);
        EXPECT_EQ(groupWeldChildren(&parent, 0, 1), 0) << c.name;
        EXPECT_EQ(groupWeldedCount(&parent), 0) << c.name;
        EXPECT_EQ(groupWeldFlagged(&parent), c.flagKept) << c.name;
        parent.model = nullptr;
    }
}

TEST_F(WeldFixture, WeldsTwoDefsATraversalAndKeepsTheRestDrawn) {
    entries.reserve(8);
    child(0, model(quad()));
    child(1, model(quad(0, kWeldMaxTriangles)));  // too big: stays a child of its own
    child(2, model(quad()));
    EXPECT_EQ(groupWeldChildren(&parent, 10, 1), 1);
    ASSERT_EQ(groupWeldedCount(&parent), 1);
    // The def was given instance 10. A result of 3 for child 2 fits children numbered from one
    // after their parent: 13 less 10.
    EXPECT_EQ(groupWeldedInstance(&parent, 0), 3) << "the second member's instance less the def's";
    EXPECT_TRUE(groupWeldChildUnwelded(&parent, 1));
    EXPECT_FALSE(groupWeldChildUnwelded(&parent, 0));
    EXPECT_FALSE(groupWeldChildUnwelded(&parent, 2));
    // The budget: two defs a traversal.
    GroupDef others[3]{};
    for (GroupDef& d : others) {
        // All three share the fixture's entries, so no child may be added from here on: a
        // reallocation would leave these pointers dangling.
        d.entries = entries.data();
        d.count = 3;
    }
    // The last argument identifies the traversal. The parent was welded in traversal 1, so
    // traversal 2 starts with its full budget of two.
    EXPECT_EQ(groupWeldChildren(&others[0], 0, 2), 1);
    EXPECT_EQ(groupWeldChildren(&others[1], 0, 2), 1);
    EXPECT_EQ(groupWeldChildren(&others[2], 0, 2), 0) << "over budget";
    EXPECT_TRUE(groupWeldFlagged(&others[2])) << "postponed, not given up";
    EXPECT_EQ(groupWeldChildren(&others[2], 0, 3), 1) << "the next traversal";
    // TearDown destroys only the fixture parent's draw lists, so those of these local defs are
    // released here.
    for (GroupDef& d : others)
        for (void**& l : d.drawLists) eaDestroy(&l);
}

// Models of two files' worth of the same trick weld: the trick records are compared by what
// they say, not by where they are.
TEST_F(WeldFixture, TricksThatSayTheSameWeld) {
    TrickInfo* sway = trickInfoCreate();
    TrickInfo* sameSway = trickInfoCreate();
    TrickInfo* otherSway = trickInfoCreate();
    // Equal values in separate allocations: comparing pointers would refuse the first pair, while
    // comparing contents accepts it and still rejects the 3.
    sway->sway[0] = sameSway->sway[0] = 2;
    otherSway->sway[0] = 3;
    TrickNode nodes[3]{};
    nodes[0].info = sway;
    nodes[1].info = sameSway;
    nodes[2].info = otherSway;
    Model* a = model(quad());
    Model* b = model(quad());
    Model* c = model(quad());
    a->trick = &nodes[0];
    b->trick = &nodes[1];
    c->trick = &nodes[2];
    EXPECT_TRUE(groupModelsWeldable(a, b));
    EXPECT_FALSE(groupModelsWeldable(a, c));
    entries.reserve(4);
    child(0, a);
    child(1, b);
    child(2, c);
    EXPECT_EQ(groupWeldChildren(&parent, 10, 1), 1);
    EXPECT_FALSE(groupWeldChildUnwelded(&parent, 0));
    EXPECT_FALSE(groupWeldChildUnwelded(&parent, 1));
    // The nodes are locals and the infos are destroyed next, but the models live until TearDown,
    // so they are detached first.
    for (Model* m : {a, b, c}) m->trick = nullptr;
    for (TrickInfo* t : {sway, sameSway, otherSway}) trickInfoDestroy(t);
}

// The geometry loader's release of its loose models resets welding through its frame hooks.
TEST_F(WeldFixture, InstallsReachTheLoaderAndTheReceiver) {
    groupWeldInstall();
    ASSERT_TRUE(geoFrameHooks()->resetWeldedModels);
    ASSERT_TRUE(worldReceiveServices().weld);
    // Calling through the table shows that the installed function copes with there being no world
    // loaded.
    EXPECT_EQ(worldReceiveServices().weld(), 0) << "no world, nothing welded";
}

}  // namespace
