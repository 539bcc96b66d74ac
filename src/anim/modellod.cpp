// Reduced copies of models, made on request and kept per model.
#include "anim/modellod.h"
#include "core/standin.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/lodtable.h"
#include "anim/model.h"
#include "anim/modelreduce.h"
#include "core/earray.h"
#include "core/mempool.h"

namespace {

// Gives out reduced copies of a model by percentage, making each on request. A lookup measures the
// model's reduction range from its steps, limits the request to that range, then searches the
// model's own list for a copy within one point. On a miss it clones the record without its arrays
// and has the reduce hook fill the clone. The copies belong to the source until modelFreeAllLODs.
// The hooks and the pool are shared by all models, and the hooks must be set before the first
// lookup, because a model without steps is remembered as such.
ModelReductionHooks g_hooks;
MemoryPool* g_pool;

MemoryPool* pool() {
    if (!g_pool) {
        g_pool = createMemoryPool("LodModel", __FILE__, __LINE__);
        initMemoryPool(g_pool, sizeof(LodModel), kLodModelsPerChunk);
    }
    return g_pool;
}

// The error range (x 100) over every step, and the triangle range (x 100 of the model's
// triangles) from the last and the first step; false without reduction data.
bool reductionRange(Model* model) {
    if (model->reductionRangeKnown) return model->reductionRangeKnown > 0;
    // Set before the work, so that each early return below leaves a remembered refusal. Later
    // calls then answer false without asking the hooks, until a refresh sets it back to 0.
    model->reductionRangeKnown = -1;
    const int steps = VTR_HOOK_INSTALLED(g_hooks, stepCount) && VTR_HOOK_INSTALLED(g_hooks, step) ? g_hooks.stepCount(model) : 0;
    if (steps <= 0 || model->triangleCount <= 0) return false;
    float minError = 0, maxError = 0;
    int firstLeft = 0, lastLeft = 0;
    for (int i = 0; i < steps; ++i) {
        int left = 0;
        float error = 0;
        if (!g_hooks.step(model, i, &left, &error)) return false;
        // The first step seeds both bounds. Errors may come in any order, while the triangle range
        // takes the first and last steps as they stand.
        if (i == 0 || error * 100 < minError) minError = error * 100;
        if (i == 0 || error * 100 > maxError) maxError = error * 100;
        if (i == 0) firstLeft = left;
        lastLeft = left;
    }
    model->reductionRange[0] = minError;
    model->reductionRange[1] = maxError;
    // With 200 triangles, a first step leaving 150 and a last leaving 20, the range is 10 to 75.
    model->reductionRange[2] = float(lastLeft) * 100 / float(model->triangleCount);
    model->reductionRange[3] = float(firstLeft) * 100 / float(model->triangleCount);
    model->reductionRangeKnown = 1;
    return true;
}

// A copy of the record without its arrays and blocks, with a texture-index run of its own.
Model* reducedCopy(Model* model) {
    // The shallow copy shares pointers with the source, so each owned one is cleared before the
    // copy is used or freed. The texture runs are duplicated because the reduction rewrites their
    // counts.
    Model* copy = static_cast<Model*>(calloc(1, sizeof(Model)));
    *copy = *model;
    std::memset(&copy->unpack, 0, sizeof copy->unpack);
    modelForEachBlock(copy, [](PackedBlock* b) { *b = PackedBlock{}; });
    copy->trick = nullptr;
    copy->lodInfo = nullptr;
    copy->lods = nullptr;
    copy->reductionRangeKnown = 0;
    copy->reductionData = nullptr;
    copy->reductionsRefused = 0;
    copy->ctris = nullptr;
    copy->ctriBoxOf = nullptr;
    copy->ctriStamps = nullptr;
    copy->portals = nullptr;
    copy->cellTree = nullptr;
    copy->collisionBuffer = nullptr;
    TexId* run = static_cast<TexId*>(calloc(size_t(model->texCount) + 1, sizeof(TexId)));
    if (model->texIdx && model->texCount > 0) std::memcpy(run, model->texIdx, sizeof(TexId) * size_t(model->texCount));
    copy->texIdx = run;
    copy->lodParent = model;
    copy->loadState = 1;
    return copy;
}

}  // namespace

void modelSetReductionHooks(const ModelReductionHooks& hooks) { g_hooks = hooks; }
const ModelReductionHooks& modelReductionHooks() { return g_hooks; }

Model* modelFindLOD(Model* model, float percentage, int kind, float value) {
    if (!model || !reductionRange(model)) return model;
    double error = percentage, triangles = 100.0 - percentage;
    const float* range = model->reductionRange;
    if (kind == kLodByError) {
        // An error below the first step's reach means the full model. One above the range is
        // lowered to its top.
        if (error < range[0]) return model;
        if (range[1] != 0 && error > range[1]) error = range[1];
    } else {
        // With a range of 10 to 75, percentage 95 asks for 5 and gets 10, while percentage 20 asks
        // for 80 and gets the model itself.
        if (triangles < range[2]) triangles = range[2];
        if (triangles > range[3]) return model;
    }
    for (int i = 0; i < eaSize(&model->lods); ++i) {
        const LodModel* lod = model->lods[i];
        const double have = kind == kLodByError ? lod->errorPercent : lod->trianglePercent;
        if (std::fabs(have - (kind == kLodByError ? error : triangles)) <= 1) return lod->model;
    }
    auto* lod = static_cast<LodModel*>(mpAlloc(pool()));
    lod->trianglePercent = float(triangles);
    lod->errorPercent = float(error);
    lod->model = reducedCopy(model);
    // Listed before the reduction, so the model owns the copy even if the hook refuses. The entry
    // then keeps the requested shares, and the same request finds it again.
    eaPush(&model->lods, lod);
    geoLodJobBegin();
    double reachedError = 0, reachedTriangles = 0;
    const double target = kind == kLodByError ? error * 0.01 : triangles * 0.01;
    if (VTR_CALL_HOOK(g_hooks, reduce, model, lod->model, target, kind, value, &reachedError, &reachedTriangles)) {
        lod->errorPercent = float(reachedError * 100);
        lod->trianglePercent = float(reachedTriangles * 100);
    }
    lod->model->loadState = kGeoStateLoaded;
    geoLodJobEnd();
    return lod->model;
}

void modelFreeAllLODs(Model* model, bool refresh) {
    if (!model) return;
    for (int i = 0; i < eaSize(&model->lods); ++i) {
        LodModel* lod = model->lods[i];
        // A copy still being filled must not be freed under its job.
        if (lod->model->loadState != kGeoStateLoaded) geoWaitForLoads();
        modelFreeAllCache(lod->model);
        modelFreeReducedArrays(lod->model);
        free(const_cast<TexId*>(lod->model->texIdx));
        free(lod->model);
        mpFree(pool(), lod);
    }
    eaDestroy(&model->lods);
    if (!refresh) return;
    // A model whose file gives no LOD infos takes its bands from its reduction data again.
    model->reductionRangeKnown = 0;
    if (model->owner && !model->owner->lodInfos && reductionRange(model))
        model->lodInfo = lodinfoGetForModel(model->name, model->fileName, model->radius, model->triangleCount,
                                            model->lodDistances);
}

int modelLodCount(const Model* model) { return model ? eaSize(&model->lods) : 0; }
