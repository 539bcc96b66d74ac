// Mesh reductions of models: the block decoded and checked, and the reduced copies that the
// automatic levels of detail make from a loaded model through the installed hooks.
#include "anim/modelreduce.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "anim/geo.h"
#include "anim/model.h"
#include "anim/modelcoll.h"
#include "anim/modellod.h"
#include "file/file.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "support/world/geowriter.h"
#include "system/trimesh.h"

namespace {

using vtrtest::GeoReductionStep;

// The packed size of 0 marks the bytes as stored rather than compressed. The block only points
// into the vector, so the vector has to outlive it.
PackedBlock storedBlock(const std::vector<uint8_t>& bytes) {
    return PackedBlock{0, int32_t(bytes.size()), 0, bytes.data()};
}

// A square of four triangles around a centre vertex 4, two texture runs of two. The first step
// folds the centre into corner 0 (two triangles go flat), the second folds corner 3 into 2 and
// moves corner 0 onto the centre.
//   0 (0,0,0)   1 (10,0,0)   2 (10,0,10)   3 (0,0,10)   4 (5,0,5)
std::vector<GeoReductionStep> fanSteps() {
    GeoReductionStep a;
    a.trianglesLeft = 2;
    a.error = 0.1f;
    // A merge is the vertex that goes, the vertex it joins and how many entries of mergeTris
    // belong to it. All four triangles use vertex 4: with 0 in its place, triangle 0 becomes 0,1,0
    // and triangle 3 becomes 3,0,0, both flat, while 1,2,0 and 2,3,0 remain.
    a.merges = {{4, 0, 4}};
    a.mergeTris = {0, 1, 2, 3};
    GeoReductionStep b;
    b.trianglesLeft = 1;
    b.error = 0.3f;
    // Triangle 2 is 2,3,0 after the first step, so joining 3 to 2 makes it 2,2,0 and leaves just
    // triangle 1. Triangle 3 also used vertex 3 but is already flat, so it is not named again.
    b.merges = {{3, 2, 1}};
    b.mergeTris = {2};
    // One changed vertex takes three floats in positions and two in sts; the three lists have to
    // stay in step.
    b.changes = {0};
    b.positions = {5, 0, 5};
    b.sts = {0.5f, 0.5f};
    return {a, b};
}

vtrtest::GeoModelDesc fanModel(const std::string& name) {
    vtrtest::GeoModelDesc m;
    m.name = name;
    m.verts = {0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10, 5, 0, 5};
    m.norms = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    m.sts = {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.5f};
    m.tris = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
    // Runs are a texture index and a triangle count, taken in triangle order: triangles 0 and 1,
    // then 2 and 3. The first step flattens 0 and 3, one from each run, and the second flattens 2,
    // which empties the second run. The expected run counts of the copies rest on this layout.
    m.texRuns = {{0, 2}, {1, 2}};
    vtrtest::GeoGridCell root;
    root.tris = {0, 1, 2, 3};
    m.gridCells = vtrtest::geoWriteCellTree({root});
    m.grid = {0, 0, 0, 0, 64, 0, 0, 0};
    m.reductions = vtrtest::geoWriteReductions(fanSteps());
    return m;
}

TEST(GeoReductions, DecodesEveryArrayStoredAndPacked) {
    // Indices and coordinates far apart, so that every delta width is used.
    GeoReductionStep a;
    a.trianglesLeft = 40000;
    a.error = 0.015625f;
    // The triangle counts of the merges, 2 and 0, add up to the two entries of mergeTris. The
    // second merge covers a merge that names no triangle.
    a.merges = {{69999, 3, 2}, {12, 65000, 0}};
    a.mergeTris = {49999, 0};
    a.changes = {65000, 7};
    a.positions = {-1200.5f, 0.25f, 3.0f, 80000.125f, -2.0f, 0.0f};
    a.sts = {0.5f, -0.25f, 1.0f, 2.0f};
    GeoReductionStep b;
    b.trianglesLeft = 100;
    b.error = 2.5f;
    b.merges = {{1, 2, 1}};
    b.mergeTris = {300};
    const std::vector<uint8_t> bytes = vtrtest::geoWriteReductions({a, b});
    const std::string packed = vtrtest::geoCompress(std::string(bytes.begin(), bytes.end()));

    // The same bytes go through both paths: a packed size of 0 means they are read as they are,
    // any other size here means they are inflated first. Both must decode to the same record.
    const PackedBlock blocks[] = {
        storedBlock(bytes),
        PackedBlock{int32_t(packed.size()), int32_t(bytes.size()), 0, reinterpret_cast<const uint8_t*>(packed.data())},
    };
    for (const PackedBlock& block : blocks) {
        SCOPED_TRACE(block.packedSize ? "packed" : "stored");
        GMeshReductions* r = nullptr;
        std::string why;
        // The limits of 70000 vertices and 50000 triangles are chosen so that 69999 and 49999, the
        // largest indices used above, are the last valid ones.
        ASSERT_TRUE(geoDecompressReductions(&block, &r, 70000, 50000, "Veraviri", "veraviri.geo", &why)) << why;
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->num_reductions, 2);
        EXPECT_EQ(std::vector<int>(r->num_tris_left, r->num_tris_left + 2), (std::vector<int>{40000, 100}));
        EXPECT_EQ(std::vector<float>(r->error_values, r->error_values + 2), (std::vector<float>{0.015625f, 2.5f}));
        EXPECT_EQ(std::vector<int>(r->remaps_counts, r->remaps_counts + 2), (std::vector<int>{2, 1}));
        EXPECT_EQ(std::vector<int>(r->changes_counts, r->changes_counts + 2), (std::vector<int>{2, 0}));
        ASSERT_EQ(r->total_remaps, 3);
        // The steps share one array, laid end to end at three ints per merge. Step 0 has two
        // merges, so the merge of step 1 starts at index 6; remaps_counts is what tells the steps
        // apart. The triangle list is joined the same way, with step 1's 300 after step 0's two
        // entries.
        EXPECT_EQ(std::vector<int>(r->remaps, r->remaps + 9), (std::vector<int>{69999, 3, 2, 12, 65000, 0, 1, 2, 1}));
        ASSERT_EQ(r->total_remap_tris, 3);
        EXPECT_EQ(std::vector<int>(r->remap_tris, r->remap_tris + 3), (std::vector<int>{49999, 0, 300}));
        ASSERT_EQ(r->total_changes, 2);
        EXPECT_EQ(std::vector<int>(r->changes, r->changes + 2), (std::vector<int>{65000, 7}));
        // Step 1 changes no vertex, so the joined positions and texture coordinates are exactly
        // those of step 0.
        EXPECT_EQ(std::vector<float>(&r->positions[0][0], &r->positions[0][0] + 6), a.positions);
        EXPECT_EQ(std::vector<float>(&r->tex1s[0][0], &r->tex1s[0][0] + 4), a.sts);
        gmeshFreeReductions(r);
    }

    // An absent block is no record and no error; a record of no steps is an empty record.
    GMeshReductions* none = nullptr;
    const PackedBlock absent{};
    // The reason pointer may be null, on success at least, when the caller does not want the text.
    EXPECT_TRUE(geoDecompressReductions(&absent, &none, 5, 4, "Veraviri", "veraviri.geo", nullptr));
    EXPECT_EQ(none, nullptr);
    const std::vector<uint8_t> empty = vtrtest::geoWriteReductions({});
    const PackedBlock emptyBlock = storedBlock(empty);
    ASSERT_TRUE(geoDecompressReductions(&emptyBlock, &none, 5, 4, "Veraviri", "veraviri.geo", nullptr));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->num_reductions, 0);
    gmeshFreeReductions(none);
}

TEST(GeoReductions, DamagedBlocksAreRefusedWithTheReason) {
    // Overwrites four bytes in little-endian order. The vector is taken by value, so the good
    // block stays intact for the next case; 0xFFFFFFFF written this way reads back as -1.
    auto poke = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
        return b;
    };
    // Changes step 0 before encoding, for faults in the arrays behind the step records, where a
    // byte offset would be hard to name.
    auto withStep = [](const std::function<void(GeoReductionStep&)>& change) {
        std::vector<GeoReductionStep> steps = fanSteps();
        change(steps[0]);
        return vtrtest::geoWriteReductions(steps);
    };
    // The step count takes the first four bytes and a step record takes 16, so step 1 begins at 20
    // and its error lies at 24, the offset used for the infinite error.
    const std::vector<uint8_t> good = vtrtest::geoWriteReductions(fanSteps());
    const std::vector<uint8_t> garbage(40, 0x5A);
    // Step 0's record: triangles left at 4, error at 8, merges at 12, changes at 16.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        // Part of the expected message; the check looks for it anywhere in the text, so the
        // wording around it may change.
        std::string reason;
    } cases[] = {
        {"two bytes", {2, 0}, "ends before its step count"},
        {"negative step count", poke(good, 0, 0xFFFFFFFFu), "step count -1 is negative"},
        {"steps past the end", poke(good, 0, 1000), "1000 steps run past"},
        {"more triangles left than the model has", poke(good, 4, 5), "step 0 leaves 5 triangles of 4"},
        {"NaN error", poke(good, 8, 0x7FC00000u), "step 0 has no finite error"},
        {"infinite error", poke(good, 24, 0x7F800000u), "step 1 has no finite error"},
        {"negative merge count", poke(good, 12, 0xFFFFFFFFu), "step 0 has a negative count"},
        {"merge from a missing vertex", withStep([](GeoReductionStep& s) { s.merges[0][0] = 5; }),
         "merge 0 joins vertices 5 and 0 of 5"},
        {"merge onto a negative vertex", withStep([](GeoReductionStep& s) { s.merges[0][1] = -1; }),
         "merge 0 joins vertices 4 and -1"},
        {"merge of negative triangles", withStep([](GeoReductionStep& s) { s.merges[0][2] = -3; }),
         "merge 0 has -3 triangles"},
        {"merge of a missing triangle", withStep([](GeoReductionStep& s) { s.mergeTris[3] = 4; }),
         "names triangle 4 of 4"},
        {"change of a missing vertex", withStep([](GeoReductionStep& s) {
             // Positions and texture coordinates are filled in for one vertex, so that the index 7
             // is the one thing wrong with the step.
             s.changes = {7};
             s.positions = {1, 2, 3};
             s.sts = {0, 0};
         }),
         "names vertex 7 of 5"},
        {"merges claimed beyond the arrays", poke(good, 12, 400), "merges run past"},
        {"changes cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), "vertex changes run past"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        static GMeshReductions stale;
        // Starting from a non-null pointer shows that a refusal really sets it to null; starting
        // from null would pass even if the decoder never touched it.
        GMeshReductions* r = &stale;   // must be cleared
        std::string why;
        // A buffer of the block's own size, so that a read past it is caught.
        const PackedBlock block = storedBlock(c.bytes);
        EXPECT_FALSE(geoDecompressReductions(&block, &r, 5, 4, "Veraviri", "veraviri.geo", &why));
        EXPECT_EQ(r, nullptr);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }

    // These blocks fail on their sizes, their pointer or their compression, before there are any
    // steps to check. Deflate can expand data by roughly 1000 to 1, so 40 packed bytes can give
    // some 41000 bytes at the very most, far from 100000000.
    const struct {
        const char* what;
        PackedBlock block;
        std::string reason;
    } blocks[] = {
        {"packed bytes that do not inflate", PackedBlock{40, int32_t(good.size()), 0, garbage.data()}, "does not inflate"},
        {"more bytes claimed than zlib can give", PackedBlock{40, 100000000, 0, garbage.data()}, "claims 100000000 bytes"},
        {"negative size", PackedBlock{-1, 40, 0, garbage.data()}, "sizes are negative"},
        {"bytes not read", PackedBlock{0, 40, 0, nullptr}, "not loaded"},
    };
    for (const auto& c : blocks) {
        SCOPED_TRACE(c.what);
        GMeshReductions* r = nullptr;
        std::string why;
        EXPECT_FALSE(geoDecompressReductions(&c.block, &r, 5, 4, "Veraviri", "veraviri.geo", &why));
        EXPECT_EQ(r, nullptr);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

// Runs each test in its own directory with the real reduction hooks installed, in place of the
// doubles that other tests may set.
class ModelReduce : public ::testing::Test {
protected:
    ModelReduce() : cwd(dir.path()) {
        fileResetForTests();
        geoResetForTests();
        modelReduceInstall();
    }
    ~ModelReduce() override {
        geoResetForTests();   // frees the copies and the decoded records with their models
        // The hooks are global, so they are emptied for whatever test runs next in this process.
        modelSetReductionHooks(ModelReductionHooks{});
    }
    // Writes the given models to one fixed path and loads the one called name. A second call in a
    // test overwrites the file, so the models loaded before have to be reset first. Two texture
    // names are needed because the runs of fanModel use indices 0 and 1.
    Model* load(const std::vector<vtrtest::GeoModelDesc>& models, const char* name, bool compress = true) {
        vtrtest::GeoFileDesc desc;
        desc.compress = compress;
        desc.texNames = {"Veraviri_stone", "Zefalin_moss"};
        desc.models = models;
        dir.write("object_library/fan.geo", vtrtest::geoWriteFile(desc));
        return modelFind("object_library/fan.geo", name, kGeoLoadNow, 0);
    }
    // Must be declared before cwd, which is constructed from its path. Members are destroyed in
    // reverse, so cwd also goes before the directory does.
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd;
    vtrtest::ErrorCapture errors;
};

// The copy's triangles as sets of corner positions, and the triangles of each texture run.
std::vector<std::set<std::vector<float>>> cornerSets(const Model* m) {
    // Sets ignore the order of the corners, so winding is not compared, but the order of the
    // triangles is. A triangle with two corners in one place would show up as a set of fewer than
    // three.
    std::vector<std::set<std::vector<float>>> out;
    for (int t = 0; t < m->triangleCount; ++t) {
        std::set<std::vector<float>> corners;
        for (int k = 0; k < 3; ++k) {
            const int v = m->unpack.tris[3 * t + k];
            EXPECT_TRUE(v >= 0 && v < m->vertexCount);
            // EXPECT_TRUE records a bad index but does not stop the test, so the range is tested
            // again before the vertex is read.
            if (v >= 0 && v < m->vertexCount) corners.insert({m->unpack.verts[v][0], m->unpack.verts[v][1], m->unpack.verts[v][2]});
        }
        out.push_back(corners);
    }
    return out;
}

std::vector<int> runCounts(const Model* m) {
    std::vector<int> out;
    // Empty runs are listed as 0 rather than skipped, so the result has one entry per run of the
    // model.
    for (int r = 0; r < m->texCount; ++r) out.push_back(m->texIdx[r].count);
    return out;
}

TEST_F(ModelReduce, StepsComeFromTheModelsBlock) {
    for (bool compress : {true, false}) {
        SCOPED_TRACE(compress ? "packed" : "stored");
        // Both passes use the same path and model name, so what the first pass loaded is dropped
        // before the file is written again.
        geoResetForTests();
        Model* model = load({fanModel("Veraviri")}, "Veraviri", compress);
        ASSERT_NE(model, nullptr);
        const ModelReductionHooks& hooks = modelReductionHooks();
        ASSERT_EQ(hooks.stepCount(model), 2);
        int left = -1;
        float error = -1;
        ASSERT_TRUE(hooks.step(model, 1, &left, &error));
        EXPECT_EQ(left, 1);
        EXPECT_FLOAT_EQ(error, 0.3f);
        // Steps count from 0, so with two steps the index 2 is already past the end; it and -1
        // must return false.
        EXPECT_FALSE(hooks.step(model, 2, &left, &error));
        EXPECT_FALSE(hooks.step(model, -1, &left, &error));
    }
    EXPECT_EQ(errors.count(), 0u);
}

TEST_F(ModelReduce, ReducedCopiesDrawAndCollideWithWhatIsLeft) {
    Model* model = load({fanModel("Veraviri")}, "Veraviri");
    ASSERT_NE(model, nullptr);
    const std::vector<float> corner1{10, 0, 0}, corner2{10, 0, 10}, corner3{0, 0, 10}, centre{5, 0, 5}, corner0{0, 0, 0};

    // Half the triangles: the first step only; one triangle is left in each run.
    Model* half = modelFindLOD(model, 50, kLodByTriangles, 0);
    ASSERT_NE(half, model);
    EXPECT_EQ(half->triangleCount, 2);
    EXPECT_EQ(runCounts(half), (std::vector<int>{1, 1}));
    EXPECT_EQ(half->texIdx[1].id, 1);
    // Triangles 1 and 2 survive in their original order, with corner 0 standing where the centre
    // was.
    EXPECT_EQ(cornerSets(half), (std::vector<std::set<std::vector<float>>>{{corner1, corner2, corner0},
                                                                          {corner2, corner3, corner0}}));
    ASSERT_NE(half->unpack.norms, nullptr);
    ASSERT_NE(half->unpack.sts, nullptr);
    // Two of four triangles is 50 percent, and the first step's error of 0.1 is kept as 10
    // percent.
    EXPECT_EQ(model->lods[0]->trianglePercent, 50);
    EXPECT_FLOAT_EQ(model->lods[0]->errorPercent, 10);

    // Error 0.3: both steps, the second moving corner 0 onto the centre.
    Model* coarse = modelFindLOD(model, 30, kLodByError, 0);
    ASSERT_NE(coarse, model);
    ASSERT_NE(coarse, half);
    EXPECT_EQ(coarse->triangleCount, 1);
    // The second run has lost both its triangles but stays in the list with a count of 0, so run
    // indices still match those of the source.
    EXPECT_EQ(runCounts(coarse), (std::vector<int>{1, 0}));
    EXPECT_EQ(cornerSets(coarse), (std::vector<std::set<std::vector<float>>>{{corner1, corner2, centre}}));
    // One of four triangles is left.
    EXPECT_EQ(model->lods[1]->trianglePercent, 25);

    // Below the first step's error the model draws itself.
    EXPECT_EQ(modelFindLOD(model, 5, kLodByError, 0), model);

    // Each copy collides with its own triangles; the source keeps its own.
    EXPECT_EQ(modelCreateCtris(coarse), 1);
    EXPECT_TRUE(modelHasCollisionData(coarse));
    EXPECT_EQ(modelCreateCtris(half), 1);
    EXPECT_EQ(modelCreateCtris(model), 1);
    EXPECT_EQ(model->triangleCount, 4);
    EXPECT_EQ(errors.count(), 0u);

    // Refreshing frees the copies and their arrays (the leak check sees the rest).
    modelFreeAllLODs(model, true);
    EXPECT_EQ(modelLodCount(model), 0);
    EXPECT_EQ(modelReductionHooks().stepCount(model), 2);
}

TEST_F(ModelReduce, ADamagedBlockIsReportedOnceAndTheModelDrawsItself) {
    vtrtest::GeoModelDesc damaged = fanModel("Veraviri");
    // The count of 2 survives in the first four bytes, but two records need 4 + 2 * 16 = 36 bytes
    // and only 10 are left.
    damaged.reductions.resize(10);   // steps cut off
    vtrtest::GeoModelDesc plain = fanModel("Zefalin");
    plain.reductions.clear();
    Model* model = load({damaged, plain}, "Veraviri");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(modelFindLOD(model, 50, kLodByTriangles, 0), model);
    EXPECT_EQ(modelLodCount(model), 0);
    ASSERT_EQ(errors.count(), 1u);
    EXPECT_TRUE(errors.saw("Model Veraviri: its mesh-reduction data is damaged (its 2 steps run past its 10 bytes)"));
    // Refreshing and asking again must not repeat the report; the error count below stays at 1.
    modelFreeAllLODs(model, true);
    EXPECT_EQ(modelFindLOD(model, 30, kLodByError, 0), model);
    EXPECT_EQ(errors.count(), 1u);

    Model* none = modelFind("object_library/fan.geo", "Zefalin", kGeoLoadNow, 0);
    ASSERT_NE(none, nullptr);
    // A model with no reduction block has 0 steps, which is not an error, even beside a damaged
    // model in the same file.
    EXPECT_EQ(modelReductionHooks().stepCount(none), 0);
    EXPECT_EQ(modelFindLOD(none, 50, kLodByTriangles, 0), none);
    EXPECT_EQ(errors.count(), 1u);
}

TEST_F(ModelReduce, ACopyOfAModelWhoseVerticesDoNotDecodeIsEmpty) {
    Model* model = load({fanModel("Veraviri")}, "Veraviri");
    ASSERT_NE(model, nullptr);
    // Asking for the count first gets the steps decoded from good data, so the damage below
    // reaches the vertices alone.
    ASSERT_EQ(modelReductionHooks().stepCount(model), 2);
    const std::vector<uint8_t> garbage(64, 0x5A);
    // The garbage is a local vector, so the model's own pointer has to be put back before the test
    // ends and the fixture frees the model.
    const uint8_t* kept = model->verts.data;
    model->verts.data = garbage.data();   // its packed vertices damaged after the steps were read
    Model* copy = modelFindLOD(model, 50, kLodByTriangles, 0);
    // The failure does not fall back to the model: a separate copy is returned with no vertices or
    // triangles, its two runs kept at 0, and building collision for it gives 0.
    ASSERT_NE(copy, model);
    EXPECT_EQ(copy->triangleCount, 0);
    EXPECT_EQ(copy->vertexCount, 0);
    EXPECT_EQ(runCounts(copy), (std::vector<int>{0, 0}));
    EXPECT_EQ(modelCreateCtris(copy), 0);
    EXPECT_TRUE(errors.saw("Model Veraviri: its triangles or vertices do not decode"));
    modelFreeAllLODs(model, false);
    model->verts.data = kept;
}

}  // namespace
