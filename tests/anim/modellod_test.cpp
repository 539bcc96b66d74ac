// Reduced levels of detail: the reduction range from the model's steps, the clamps at both ends
// of it, one copy per share (within 1), the copy's own record and texture run, and freeing.
#include "anim/modellod.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/geo.h"
#include "anim/model.h"
#include "file/file.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "support/world/geowriter.h"

namespace {

int g_reductions;
double g_lastTarget;

// Three steps of a 100-triangle model: 80 left at error 0.01, 50 at 0.05, 20 at 0.2.
ModelReductionHooks reductionDouble() {
    ModelReductionHooks hooks;
    hooks.stepCount = [](Model*) { return 3; };
    hooks.step = [](Model*, int i, int* left, float* error) {
        static const int kLeft[] = {80, 50, 20};
        static const float kError[] = {0.01f, 0.05f, 0.2f};
        *left = kLeft[i];
        *error = kError[i];
        return true;
    };
    hooks.reduce = [](Model*, Model* copy, double target, int, double, double* error, double* triangles) {
        ++g_reductions;
        g_lastTarget = target;
        copy->triangleCount = int(target * 100);
        *error = 0.06;
        *triangles = target - 0.01;
        return true;
    };
    return hooks;
}

class ModelLod : public ::testing::Test {
protected:
    ModelLod() : cwd(dir.path()) {
        fileResetForTests();
        geoResetForTests();
        g_reductions = 0;
        vtrtest::GeoFileDesc desc;
        desc.texNames = {"white"};
        vtrtest::GeoModelDesc m;
        m.name = "Veraviri";
        for (int t = 0; t < 100; ++t) {
            const float x = float(t);
            m.verts.insert(m.verts.end(), {x, 0, 0, x + 1, 0, 0, x, 1, 0});
            m.tris.insert(m.tris.end(), {3 * t, 3 * t + 1, 3 * t + 2});
        }
        m.texRuns = {{0, 100}};
        desc.models = {m};
        dir.write("object_library/rock.geo", vtrtest::geoWriteFile(desc));
        model = modelFind("object_library/rock.geo", "Veraviri", kGeoLoadNow, 0);
    }
    ~ModelLod() override {
        if (model) modelFreeAllLODs(model, false);
        modelSetReductionHooks(ModelReductionHooks{});
        geoResetForTests();
    }
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd;
    vtrtest::ErrorCapture errors;
    Model* model = nullptr;
};

TEST_F(ModelLod, WithoutReductionDataTheModelItselfServes) {
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(modelFindLOD(model, 50, kLodByTriangles, 0), model);
    EXPECT_EQ(modelLodCount(model), 0);
}

TEST_F(ModelLod, SharesAreClampedToTheRangeAndCopiesReused) {
    ASSERT_NE(model, nullptr);
    modelSetReductionHooks(reductionDouble());
    const struct {
        float percentage;
        int kind;
        bool itself;
        double target;  // what the reduction is asked for
    } cases[] = {
        {10, kLodByTriangles, true, 0},      // 90 % kept: above the first step's 80
        {50, kLodByTriangles, false, 0.5},   // a copy at half the triangles
        {95, kLodByTriangles, false, 0.2},   // 5 % kept: clamped to the last step's 20
        {0.5f, kLodByError, true, 0},        // below the smallest error
        {30, kLodByError, false, 0.2},       // above the largest: clamped to 20
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.percentage) + " " + std::to_string(c.kind));
        const int before = g_reductions;
        Model* found = modelFindLOD(model, c.percentage, c.kind, 0);
        if (c.itself) {
            EXPECT_EQ(found, model);
            EXPECT_EQ(g_reductions, before);
            continue;
        }
        ASSERT_NE(found, model);
        EXPECT_EQ(g_reductions, before + 1);
        EXPECT_DOUBLE_EQ(g_lastTarget, c.target);
        EXPECT_EQ(found->lodParent, model);
        EXPECT_EQ(found->loadState, kGeoStateLoaded);
        EXPECT_NE(found->texIdx, model->texIdx);
        EXPECT_EQ(found->texIdx[0].count, model->texIdx[0].count);
    }
    EXPECT_EQ(modelLodCount(model), 3);
    // The half copy reached 49 % kept: requests that keep 48 to 50 % are within 1 of it.
    Model* half = modelFindLOD(model, 50, kLodByTriangles, 0);
    EXPECT_EQ(modelFindLOD(model, 51, kLodByTriangles, 0), half);
    EXPECT_EQ(modelFindLOD(model, 52, kLodByTriangles, 0), half);
    EXPECT_EQ(g_reductions, 3);
    EXPECT_NE(modelFindLOD(model, 49, kLodByTriangles, 0), half);  // 51 % kept
    EXPECT_EQ(modelLodCount(model), 4);
    model->lodInfo = nullptr;
    modelFreeAllLODs(model, true);
    EXPECT_EQ(modelLodCount(model), 0);
    EXPECT_NE(model->lodInfo, nullptr);  // derived again: the file has no LOD-info block
}

}  // namespace
