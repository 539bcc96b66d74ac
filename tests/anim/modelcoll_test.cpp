// Collision data of models read from our geometry files: triangles and the cell tree, flags from
// textures and tricks, portals, flag changes over ranges, and damaged collision data.
#include "anim/modelcoll.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "anim/geo.h"
#include "anim/trick.h"
#include "core/earray.h"
#include "file/file.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "support/world/geowriter.h"
#include "anim/ctri.h"

namespace {

using vtrtest::GeoFileDesc;
using vtrtest::GeoGridCell;
using vtrtest::GeoModelDesc;

// Textures the fake renderer knows, and the texture tricks the fake trick loader hands over.
int g_stoneTexture, g_slickTexture;
// Tests fill these two lists before they call trickLoad(); the loader below passes the pointers on
// and empties the lists.
std::vector<TrickInfo*> g_nextTricks;
std::vector<TextureTrick*> g_nextTexTricks;

// The lists are emptied once handed over, so a later load cannot add the same records twice. The
// second entry stays null, as these tests only use trickLoad().
const TrickLoader kTrickLoader = {
    [](TrickLists* lists) {
        for (TrickInfo* t : g_nextTricks) eaPush(&lists->tricks, t);
        for (TextureTrick* t : g_nextTexTricks) eaPush(&lists->texTricks, t);
        g_nextTricks.clear();
        g_nextTexTricks.clear();
        return true;
    },
    nullptr,
};

// Surfaces are compared by address only, so the addresses of two plain ints will do. Any other
// texture name gives null, which the tests expect as the surface of unknown textures.
GeoRendererHooks rendererHooks() {
    GeoRendererHooks h{};
    h.surfaceForTexture = [](const char* name) -> const void* {
        if (!std::strcmp(name, "Veraviri_stone")) return &g_stoneTexture;
        if (!std::strcmp(name, "Zefalin_slick")) return &g_slickTexture;
        return nullptr;
    };
    return h;
}
const GeoRendererHooks kRendererHooks = rendererHooks();

// A floor triangle of its own three vertices at x offset i * 20 (normal up).
void addFloorTriangle(GeoModelDesc& m, int i) {
    const float x = float(i) * 20;
    // Taken before the new vertices are added, so it is the index of the first of them: with two
    // triangles present, 18 floats give 6.
    const int base = static_cast<int>(m.verts.size() / 3);
    // With the corners in this order, (b - a) x (c - a) is (0, 100, 0) and so points up; swapping
    // two corners would turn the triangle over.
    m.verts.insert(m.verts.end(), {x, 0, 0, x, 0, 10, x + 10, 0, 0});
    m.tris.insert(m.tris.end(), {base, base + 1, base + 2});
}

// Every triangle in one root cell.
std::vector<uint8_t> flatGrid(int triangles) {
    GeoGridCell root;
    for (int t = 0; t < triangles; ++t) root.tris.push_back(static_cast<uint16_t>(t));
    return vtrtest::geoWriteCellTree({root});
}

// One texture run with texture 0 covers all triangles and one root cell names them all, so a test
// need only change the part it is about.
GeoModelDesc floorModel(const std::string& name, int triangles) {
    GeoModelDesc m;
    m.name = name;
    for (int i = 0; i < triangles; ++i) addFloorTriangle(m, i);
    m.texRuns = {{0, static_cast<uint16_t>(triangles)}};
    m.gridCells = flatGrid(triangles);
    m.grid = {0, 0, 0, 0, 128, 0, 0, 0};
    return m;
}

class ModelCollTest : public ::testing::Test {
protected:
    // The hooks and the loader are installed after the resets, and the working directory is the
    // temporary folder, so files can be opened by their bare names.
    ModelCollTest() : cwd(dir.path()) {
        fileResetForTests();
        errorResetCallSites();
        geoResetForTests();
        trickResetForTests();
        trickSetLoader(&kTrickLoader);
        geoSetRendererHooks(&kRendererHooks);
    }
    // The modules are reset while the loader, the hooks and the temporary folder still exist; the
    // members are destroyed only after this body.
    ~ModelCollTest() override {
        geoResetForTests();
        trickResetForTests();
        trickSetLoader(nullptr);
        geoSetRendererHooks(nullptr);
    }

    // Writes the file and loads its header only: collision building reads the data itself.
    GeoLoadData* load(const std::string& name, const GeoFileDesc& desc) {
        dir.write(name, vtrtest::geoWriteFile(desc));
        // The model's data is still on disk after this, so dataBuffer stays null until the
        // collision data is built. Several tests change or remove the file in between.
        return geoLoad(name.c_str(), kGeoLoadHeaderOnly, 0);
    }
    // Gives null both when the file does not load and when it has no such model, so callers check
    // the result first. Tests that load several files in a loop give each its own name.
    Model* loadModel(const GeoFileDesc& desc, const char* model, const std::string& name = "coll.geo") {
        GeoLoadData* gld = load(name, desc);
        return gld ? geoFindModel(gld, model) : nullptr;
    }

    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd;
    vtrtest::ErrorCapture errors;
};

// The order of the textures matters: the first number of a model's texture run is an index into
// this list.
GeoFileDesc fileWith(std::vector<GeoModelDesc> models, std::vector<std::string> textures = {"Veraviri_stone"},
                     int version = 8, bool compress = true) {
    GeoFileDesc desc;
    desc.version = version;
    desc.compress = compress;
    desc.texNames = std::move(textures);
    desc.models = std::move(models);
    return desc;
}

TEST_F(ModelCollTest, TrianglesAndTheCellTreeComeFromTheFilesArrays) {
    GeoModelDesc m;
    m.name = "Ledge";
    m.verts = {0, 0, 0, 0, 0, 10, 10, 0, 0, 10, 0, 10, 0, 5, 0};
    // Two floor triangles, a degenerate one and a wall facing +x.
    m.tris = {0, 1, 2, 2, 1, 3, 0, 0, 1, 0, 4, 1};
    m.texRuns = {{0, 4}};
    // The children are given as indexes into the vector passed to the writer: low is 1 and hangs
    // in slot 0, high is 2 and hangs in slot 7.
    GeoGridCell root, low, high;
    root.tris = {2};
    root.children[0] = 1;
    root.children[7] = 2;
    low.tris = {0, 1};
    high.tris = {3};
    m.gridCells = vtrtest::geoWriteCellTree({root, low, high});
    m.grid = {0, 0, 0, 0, 64, 0, 0, 0};
    // The same model goes through two file versions, each stored and compressed, and has to give
    // the same collision data in all four.
    for (int version : {0, 8}) {
        for (bool compress : {false, true}) {
            SCOPED_TRACE(std::to_string(version) + (compress ? " zlib" : " stored"));
            const std::string file = "ledge" + std::to_string(version) + (compress ? "z" : "s") + ".geo";
            Model* model = loadModel(fileWith({m}, {"Veraviri_stone"}, version, compress), "Ledge", file);
            ASSERT_NE(model, nullptr);
            ASSERT_EQ(model->owner->dataBuffer, nullptr);
            // The byte count covers all models, and those of earlier rounds may still be in it, so
            // only the growth is compared.
            const int64_t gridBytesBefore = modelCollisionGridBytes();
            ASSERT_EQ(modelCreateCtris(model), 1);
            EXPECT_NE(model->owner->dataBuffer, nullptr);
            // The growth is the unpacked size of the grid, whether the file stores it compressed
            // or not.
            EXPECT_EQ(modelCollisionGridBytes() - gridBytesBefore, int64_t(m.gridCells.size()));

            const CTri* ct = model->ctris;
            ASSERT_NE(ct, nullptr);
            // Triangle 2 uses vertex 0 twice and has no area, so it gets no flags at all.
            const uint32_t flags[] = {kCtriNormal, kCtriNormal, 0, kCtriNormal};
            for (int t = 0; t < 4; ++t) EXPECT_EQ(ct[t].flags, flags[t]) << t;
            // The all word keeps only flags that every triangle has, so a single triangle with
            // flags 0 empties it; the any word collects the flags of all of them.
            EXPECT_EQ(model->ctriAllFlags, 0u);   // the degenerate triangle
            EXPECT_EQ(model->ctriAnyFlags, kCtriNormal);
            // Vertex a is the base; the wall's normal faces +x.
            EXPECT_EQ(ct[1].base[0], 10.0f);
            // The wall's corners are (0,0,0), (0,5,0) and (0,0,10); (b - a) x (c - a) is (50, 0,
            // 0), which has the unit length direction (1, 0, 0).
            EXPECT_NEAR(ct[3].norm[0], 1.0f, 1e-6f);
            EXPECT_EQ(ct[0].surface, &g_stoneTexture);
            for (int t = 0; t < 4; ++t) EXPECT_EQ(model->ctriStamps[t], 0u);
            EXPECT_EQ(model->portals, nullptr);

            const ModelCell* cell = model->cellTree;
            ASSERT_NE(cell, nullptr);
            // A cell with children can hold triangles of its own, so a walk through the tree must
            // look at both.
            ASSERT_EQ(cell->triCount, 1);
            EXPECT_EQ(cell->tris[0], 2);
            ASSERT_NE(cell->children, nullptr);
            for (int k = 1; k < 7; ++k) EXPECT_EQ(cell->children[k], nullptr);
            const ModelCell* lowCell = cell->children[0];
            ASSERT_NE(lowCell, nullptr);
            ASSERT_EQ(lowCell->triCount, 2);
            EXPECT_EQ(lowCell->tris[1], 1);
            // A leaf has no child array at all, while a cell with children has one with null in
            // the unused slots; both must be checked before going down.
            EXPECT_EQ(lowCell->children, nullptr);
            ASSERT_NE(cell->children[7], nullptr);
            EXPECT_EQ(cell->children[7]->tris[0], 3);

            // Built once; freed, it comes back the same.
            EXPECT_EQ(modelCreateCtris(model), 0);
            modelFreeCtris(model);
            EXPECT_EQ(model->ctris, nullptr);
            EXPECT_EQ(model->cellTree, nullptr);
            // Freeing leaves the grid words from the file header in place, and the second build
            // works from them.
            EXPECT_EQ(model->grid[kModelGridSizeWord], 64u);
            ASSERT_EQ(modelCreateCtris(model), 1);
            EXPECT_EQ(model->cellTree->children[0]->tris[0], 0);
            EXPECT_TRUE(errors.texts().empty());
        }
    }
}

TEST_F(ModelCollTest, ModelsWithoutTrianglesOrGridHaveNothingToBuild) {
    GeoModelDesc none;
    none.name = "Mote";
    none.verts = {0, 0, 0};
    // This model has a valid grid and no triangles, and the next one has triangles and no grid, so
    // each lacks just one of the two.
    none.gridCells = flatGrid(0);
    GeoModelDesc gridless = floorModel("Gridless", 2);
    gridless.gridCells.clear();
    GeoLoadData* gld = load("none.geo", fileWith({none, gridless}));
    ASSERT_NE(gld, nullptr);
    for (const char* name : {"Mote", "Gridless"}) {
        SCOPED_TRACE(name);
        Model* model = geoFindModel(gld, name);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(modelCreateCtris(model), 0);
        // Setting a flag would normally build the collision data first; with nothing to build, the
        // call must leave the model as it is.
        modelSetCtriFlags(kCtriNoColl, model, 0, 2, 0);
        EXPECT_EQ(model->ctris, nullptr);
    }
    // Without a set mask nothing is built; with one the collision data appears first.
    Model* plain = loadModel(fileWith({floorModel("Slab", 2)}), "Slab", "slab.geo");
    ASSERT_NE(plain, nullptr);
    // The first mask is set and the last one cleared. Clearing alone does not build anything, so
    // the model stays without collision data.
    modelSetCtriFlags(0, plain, 0, 2, kCtriNormal);
    EXPECT_EQ(plain->ctris, nullptr);
    // The two numbers are the first triangle and how many follow, so only triangle 0 gets the
    // flag.
    modelSetCtriFlags(kCtriNoColl, plain, 0, 1, 0);
    ASSERT_NE(plain->ctris, nullptr);
    EXPECT_EQ(plain->ctris[0].flags, kCtriNormal | kCtriNoColl);
    EXPECT_EQ(plain->ctris[1].flags, kCtriNormal);
}

TEST_F(ModelCollTest, TextureRunsGiveSurfacesFlagsAndPortals) {
    TextureTrick* noColl = textureTrickCreate();
    trickSetString(&noColl->name, "Tivoraku_nocoll");
    trickSetString(&noColl->fileName, "tricks/textures.txt");
    noColl->flags = kTexNoColl;
    TextureTrick* slick = textureTrickCreate();
    trickSetString(&slick->name, "Zefalin_slick");
    trickSetString(&slick->fileName, "tricks/textures.txt");
    slick->flags = kTexSurfaceSlick | kTexSurfaceBouncy;
    // The tricks must be loaded before the collision data is built, because the flags of a run
    // come from the trick with its texture's name.
    g_nextTexTricks = {noColl, slick};
    trickLoad();

    GeoModelDesc m = floorModel("Hall", 4);
    // Two upright triangles of a doorway in the plane x = 100.
    const int base = static_cast<int>(m.verts.size() / 3);
    m.verts.insert(m.verts.end(), {100, 0, 0, 100, 4, 0, 100, 0, 2, 100, 4, 2});
    // The offset counts indexes, not triangles: three of them put the doorway right after the
    // first floor triangle. It becomes triangles 1 and 2, and the other floor triangles become 3
    // to 5.
    m.tris.insert(m.tris.begin() + 3, {base, base + 1, base + 2, base + 1, base + 3, base + 2});
    // The five runs cover 1 + 2 + 1 + 1 + 1 = 6 triangles, one run for each texture in order.
    m.texRuns = {{0, 1}, {1, 2}, {2, 1}, {3, 1}, {4, 1}};
    m.gridCells = flatGrid(6);
    // The odd capitals are deliberate test input: "portal" and "entblocker" are found inside a
    // name whatever their case.
    const std::vector<std::string> textures = {"Veraviri_stone", "walls/Oluvemi_PoRtAl", "Tivoraku_nocoll",
                                               "Zefalin_slick", "Qavemor_EntBlocker"};
    Model* model = loadModel(fileWith({m}, textures), "Hall");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(modelCreateCtris(model), 1);

    // "ENTBLOCKER" in any texture marks every triangle and takes the ordinary class away.
    const uint32_t flags[] = {kCtriEntBlocker,
                              kCtriEntBlocker | kCtriVolume,
                              kCtriEntBlocker | kCtriVolume,
                              kCtriEntBlocker | kCtriNoColl,
                              kCtriEntBlocker | kCtriSurfaceSlick | kCtriSurfaceBouncy,
                              kCtriEntBlocker};
    for (int t = 0; t < 6; ++t) EXPECT_EQ(model->ctris[t].flags, flags[t]) << t;
    EXPECT_EQ(model->ctriAllFlags, kCtriEntBlocker);
    // No triangle has kCtriNormal any more, yet the any word still holds it. A flag in that word
    // therefore means that a triangle may have it, not that one does.
    EXPECT_EQ(model->ctriAnyFlags, kCtriNormal | kCtriEntBlocker | kCtriVolume | kCtriNoColl | kCtriSurfaceSlick |
                                       kCtriSurfaceBouncy);
    // Only the stone and the slick texture are known to the fake renderer; the collision flags do
    // not depend on a surface being found.
    const void* surfaces[] = {&g_stoneTexture, nullptr, nullptr, nullptr, &g_slickTexture, nullptr};
    for (int t = 0; t < 6; ++t) EXPECT_EQ(model->ctris[t].surface, surfaces[t]) << t;

    // The portal spans its run's vertices; its normal is (c - b) x (b - a) of the first triangle.
    ASSERT_NE(model->portals, nullptr);
    ASSERT_EQ(model->portals->count, 1);
    const ModelPortal& p = model->portals->portals[0];
    // In order these are the middle, the lowest corner, the highest corner and the normal. With b
    // at (100,4,0) and c at (100,0,2), (0,-4,2) x (0,4,0) is (-8,0,0), which is scaled to
    // (-1,0,0).
    const float want[4][3] = {{100, 2, 1}, {100, 0, 0}, {100, 4, 2}, {-1, 0, 0}};
    const float* got[4] = {p.pos, p.min, p.max, p.normal};
    for (int v = 0; v < 4; ++v) {
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(got[v][i], want[v][i]) << v << " " << i;
    }
    EXPECT_TRUE(errors.texts().empty());
}

TEST_F(ModelCollTest, ANinthPortalRunMakesNoRecord) {
    GeoModelDesc m = floorModel("Gallery", 9);
    // Nine runs of one triangle each, all with the portal texture, ask for one record more than
    // the table holds.
    m.texRuns.assign(9, {0, 1});
    Model* model = loadModel(fileWith({m}, {"Arch_portal"}), "Gallery");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(modelCreateCtris(model), 1);
    EXPECT_EQ(model->portals->count, kModelPortalsMax);
    // The last record is the eighth run, whose triangle starts at x = 7 * 20 = 140; the ninth is
    // left out and replaces nothing.
    EXPECT_FLOAT_EQ(model->portals->portals[7].min[0], 140.0f);
    // The ninth triangle has no portal record but still gets its volume flag like the others.
    for (int t = 0; t < 9; ++t) EXPECT_EQ(model->ctris[t].flags, kCtriVolume) << t;
    EXPECT_TRUE(errors.saw("more than 8 portal textures"));
}

TEST_F(ModelCollTest, ObjectTricksSetClassesOnEveryTriangle) {
    // Each row is one object trick and the flags that every triangle of a model using it must end
    // up with. A region marker adds the volume class only together with kTrickNoColl: Ghost has
    // both, while Marker stays ordinary. A near distance above 0, as in Far, is enough to turn
    // collision off.
    struct Case {
        const char* trick;
        float lodNear;
        uint32_t trickFlags, groupFlags;
        uint32_t want;
    } cases[] = {
        {"Far", 50, 0, 0, kCtriNoColl},
        {"Ghost", 0, kTrickNoColl, kGroupRegionMarker, kCtriNoColl | kCtriVolume},
        {"Trigger", 0, kTrickNoColl, kGroupVolumeTrigger, kCtriNoColl | kCtriVolume},
        {"Marker", 0, 0, kGroupRegionMarker, kCtriNormal},
        {"Pick", 0, kTrickSelectOnly, 0, kCtriNormal | kCtriSelectOnly},
        {"Shy", 0, kTrickNoCameraCollide, 0, kCtriNormal | kCtriNoCameraCollide},
        {"Aloof", 0, kTrickNotSelectable, 0, kCtriNotSelectable},
        {"Wraith", 0, kTrickNotSelectable | kTrickNoColl, 0, kCtriNoColl},
    };
    std::vector<GeoModelDesc> models;
    for (const Case& c : cases) {
        TrickInfo* t = trickInfoCreate();
        trickSetString(&t->name, c.trick);
        trickSetString(&t->fileName, "tricks/objects.txt");
        t->lodNear = c.lodNear;
        t->node.flags1 = c.trickFlags;
        t->groupFlags = c.groupFlags;
        g_nextTricks.push_back(t);
        // The part after "__" names the trick, so "Slab__Far" uses the trick "Far".
        models.push_back(floorModel(std::string("Slab__") + c.trick, 2));
    }
    trickLoad();
    models.push_back(floorModel("Plain", 2));
    GeoLoadData* gld = load("tricked.geo", fileWith(models));
    ASSERT_NE(gld, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trick);
        Model* model = nullptr;
        // All these models share the part before "__", so the loop compares whole names to be sure
        // of the right one.
        for (int i = 0; i < gld->header.modelCount; ++i) {
            if (std::string(gld->header.models[i]->name) == std::string("Slab__") + c.trick) model = gld->header.models[i];
        }
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(modelCreateCtris(model), 1);
        EXPECT_EQ(model->ctris[0].flags, c.want);
        EXPECT_EQ(model->ctris[1].flags, c.want);
        // Both triangles have the same flags, so the all word must equal them.
        EXPECT_EQ(model->ctriAllFlags, c.want);
    }
    // A name without a trick part keeps the ordinary class, even in a file full of models with
    // tricks.
    Model* plain = geoFindModel(gld, "Plain");
    ASSERT_EQ(modelCreateCtris(plain), 1);
    EXPECT_EQ(plain->ctris[0].flags, kCtriNormal);
}

TEST_F(ModelCollTest, FlagChangesOverRangesKeepTheAllAndAnyWords) {
    GeoModelDesc m = floorModel("Steps", 3);
    GeoModelDesc broken = floorModel("Broken", 3);
    // Triangle 1 was made of vertices 3, 4 and 5 and now names 3, 3 and 5.
    broken.tris[4] = broken.tris[3];   // triangle 1 loses its area
    GeoLoadData* gld = load("steps.geo", fileWith({m, broken}));
    ASSERT_NE(gld, nullptr);
    Model* model = geoFindModel(gld, "Steps");
    ASSERT_EQ(modelCreateCtris(model), 1);
    EXPECT_EQ(model->ctriAllFlags, kCtriNormal);

    // Changes triangle 1 only: it gains kCtriNoColl and loses kCtriNormal.
    modelSetCtriFlags(kCtriNoColl, model, 1, 1, kCtriNormal);
    EXPECT_EQ(model->ctris[0].flags, kCtriNormal);
    EXPECT_EQ(model->ctris[1].flags, kCtriNoColl);
    // Triangles 0 and 2 have only kCtriNormal and triangle 1 only kCtriNoColl, so no flag is
    // common to all three.
    EXPECT_EQ(model->ctriAllFlags, 0u);
    EXPECT_EQ(model->ctriAnyFlags, kCtriNormal | kCtriNoColl);
    // Over the whole model the set flags join the all word.
    modelSetCtriFlags(kCtriSelectOnly, model, 0, 3, 0);
    EXPECT_EQ(model->ctriAllFlags, kCtriSelectOnly);
    EXPECT_EQ(model->ctris[1].flags, kCtriNoColl | kCtriSelectOnly);
    // A flag no triangle has is never cleared; a range past the end stops at the last triangle.
    modelSetCtriFlags(kCtriSurfaceIcy, model, 2, 100, kCtriEntBlocker);
    EXPECT_EQ(model->ctris[1].flags, kCtriNoColl | kCtriSelectOnly);
    // The range starts at 2 and asks for 100 triangles, but only triangle 2 is left to change.
    EXPECT_EQ(model->ctris[2].flags, kCtriNormal | kCtriSelectOnly | kCtriSurfaceIcy);

    // A triangle that cannot collide keeps flags 0 through every change.
    Model* b = geoFindModel(gld, "Broken");
    ASSERT_EQ(modelCreateCtris(b), 1);
    // The triangle without area has flags 0, so the all word is empty from the start.
    EXPECT_EQ(b->ctriAllFlags, 0u);
    modelSetCtriFlags(kCtriNoColl, b, 0, 3, kCtriNormal);
    EXPECT_EQ(b->ctris[0].flags, kCtriNoColl);
    // Flags 0 is what marks a triangle as unable to collide, so a change over the whole model must
    // not put even kCtriNoColl on it.
    EXPECT_EQ(b->ctris[1].flags, 0u);
}

// A grid block whose unpacked bytes are given as words.
std::vector<uint8_t> words(std::initializer_list<uint32_t> w) {
    // Collects the words as bytes and hands them over as the grid block, so a test can write
    // offsets that the cell tree writer would not produce.
    std::string out;
    for (uint32_t v : w) vtrtest::putU32(out, v);
    return std::vector<uint8_t>(out.begin(), out.end());
}

TEST_F(ModelCollTest, DamagedCollisionDataIsRefusedOnce) {
    // In the rows built from words, a cell is three words: the byte offset of its eight children,
    // the byte offset of its triangle indexes and their count. For the cell that is its own child,
    // the root's children start at byte 12 and the first of them is the cell at byte 24; that
    // cell's child array also starts at byte 24, and its first entry is 24 again. Following it
    // without a check would never end.
    struct Case {
        const char* what;
        std::vector<uint8_t> grid;
    } cases[] = {
        {"a cell names a triangle beyond the count", [] {
             // The model has two triangles, so index 0 is valid and 5 is not; one bad index is
             // enough to refuse the whole grid.
             GeoGridCell root;
             root.tris = {0, 5};
             return vtrtest::geoWriteCellTree({root});
         }()},
        {"the child array lies outside the block", words({1000, 0, 0})},
        {"a child lies outside the block", words({12, 0, 0, 4000, 0, 0, 0, 0, 0, 0, 0})},
        {"a cell is its own child", words({12, 0, 0, 24, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0})},
        {"the index array runs past the block", words({0, 8, 1000})},
        {"a negative index count", words({0, 8, 0xFFFFFFFFu})},
        {"shorter than a cell", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GeoModelDesc m = floorModel("Rubble", 2);
        m.gridCells = c.grid;
        // The row's position in the array makes the file name unique, so no row gets the file of
        // an earlier one.
        const std::string file = "damaged" + std::to_string(&c - cases) + ".geo";
        Model* model = loadModel(fileWith({m}), "Rubble", file);
        ASSERT_NE(model, nullptr);
        // Clears the reports of loading, so that the count at the end covers only the attempts to
        // build.
        errors.clear();
        EXPECT_EQ(modelCreateCtris(model), 0);
        EXPECT_EQ(model->ctris, nullptr);
        EXPECT_TRUE(errors.saw("collision grid is damaged"));
        // Setting a flag tries to build the data too. Neither this nor the next attempt may report
        // again, so one damaged model gives one error however often it is asked.
        modelSetCtriFlags(kCtriNoColl, model, 0, 2, 0);
        EXPECT_EQ(modelCreateCtris(model), 0);
        EXPECT_EQ(errors.count(), 1u);
    }
}

TEST_F(ModelCollTest, AGridThatDoesNotInflateRefusesTheModel) {
    GeoModelDesc m = floorModel("Rubble", 2);
    dir.write("bent.geo", vtrtest::geoWriteFile(fileWith({m})));
    GeoLoadData* gld = geoLoad("bent.geo", kGeoLoadHeaderOnly, 0);
    ASSERT_NE(gld, nullptr);
    // Damage the deflate data of the grid block inside the file.
    const Model* model = geoFindModel(gld, "Rubble");
    std::string bytes = vtrtest::readFile(dir.file("bent.geo"));
    // The extra 2 steps over the two-byte zlib header, so the header stays valid and the failure
    // comes from the packed data itself.
    const size_t at = size_t(gld->dataOffset) + size_t(model->gridBlock.offset) + 2;
    // XOR with a value other than zero changes every one of the four bytes, whatever they were.
    for (size_t i = at; i < at + 4; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0xA5);
    // The header was read before this, and the build reads the data from disk only now, so it
    // meets the changed bytes.
    dir.write("bent.geo", bytes);
    Model* m2 = geoFindModel(gld, "Rubble");
    EXPECT_EQ(modelCreateCtris(m2), 0);
    EXPECT_TRUE(errors.saw("the collision grid does not inflate"));
}

TEST_F(ModelCollTest, TrianglesNamingMissingVerticesNeverCollide) {
    GeoModelDesc m = floorModel("Shard", 2);
    // This is the last corner of triangle 1; valid vertex numbers run from 0 to 5.
    m.tris[5] = 40;   // only six vertices exist
    Model* model = loadModel(fileWith({m}), "Shard");
    ASSERT_NE(model, nullptr);
    // Unlike a damaged grid, a bad vertex number does not refuse the model: that triangle gets
    // flags 0 and the rest is built as usual.
    ASSERT_EQ(modelCreateCtris(model), 1);
    EXPECT_EQ(model->ctris[0].flags, kCtriNormal);
    EXPECT_EQ(model->ctris[1].flags, 0u);
    EXPECT_EQ(model->ctriAllFlags, 0u);
    EXPECT_TRUE(errors.saw("triangle 1 names a vertex beyond its 6"));
}

TEST_F(ModelCollTest, TextureRunsLongerThanTheModelStopAtItsEnd) {
    GeoModelDesc m = floorModel("Stub", 2);
    // The first run takes triangle 0. The second claims 500 but only triangle 1 is left, and the
    // third starts at the end and covers nothing.
    m.texRuns = {{0, 1}, {1, 500}, {1, 70}};
    Model* model = loadModel(fileWith({m}, {"Veraviri_stone", "Door_portal"}), "Stub");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(modelCreateCtris(model), 1);
    EXPECT_EQ(model->ctris[0].flags, kCtriNormal);
    EXPECT_EQ(model->ctris[1].flags, kCtriVolume);
    // The empty third run also has the portal texture but makes no record, so there is one portal
    // and not two.
    EXPECT_EQ(model->portals->count, 1);
}

TEST_F(ModelCollTest, AFileGoneBeforeItsDataIsReadIsReportedNotFatal) {
    Model* model = loadModel(fileWith({floorModel("Ghostly", 2)}), "Ghostly", "gone.geo");
    ASSERT_NE(model, nullptr);
    // The header is already in memory, so the model can still be found; only the later read of its
    // data needs the file.
    ASSERT_EQ(std::remove(dir.file("gone.geo").c_str()), 0);
    EXPECT_EQ(modelCreateCtris(model), 0);
    EXPECT_TRUE(errors.saw("Could not open GeoLoadData file gone.geo"));
    // After the failed read the buffer is still null, so the file does not look as if its data had
    // been loaded.
    EXPECT_EQ(model->owner->dataBuffer, nullptr);
}

}  // namespace
