// Automatically reduced levels of detail of a model: the cache of reduced copies (LodModel, pool
// "LodModel") and their lookup by triangle or error share. The mesh reduction itself comes
// through hooks (installed by anim/modelreduce.h): a model's reduction steps and the reduction
// of a copy.
#pragma once

#include <cstdint>

struct Model;

struct LodModel {
    float trianglePercent;  // the share of the source's triangles the copy keeps, x 100
    float errorPercent;     // the reduction's error, x 100
    Model* model;           // the reduced copy (owned)
};

inline constexpr int kLodByTriangles = 0;
inline constexpr int kLodByError = 1;
inline constexpr int kLodModelsPerChunk = 1024;

// The mesh reduction. Unset members: no model has reduction steps, none is reduced.
struct ModelReductionHooks {
    // The number of reduction steps of a model's mesh-reduction data (0: none), and one step's
    // remaining triangles and error.
    int (*stepCount)(Model* model) = nullptr;
    bool (*step)(Model* model, int index, int* trianglesLeft, float* error) = nullptr;
    // Fills copy with source reduced to the target (a share: the error for kind 1, the kept
    // triangles for kind 0) and answers the error and the triangle share it reached (0..1).
    bool (*reduce)(Model* source, Model* copy, double target, int kind, double value, double* error,
                   double* triangles) = nullptr;
};
void modelSetReductionHooks(const ModelReductionHooks& hooks);
const ModelReductionHooks& modelReductionHooks();

// The model reduced to a percentage: kind 1 by error, kind 0 by triangles (100 - percentage
// kept). The model itself outside its reduction range, or without reduction data.
Model* modelFindLOD(Model* model, float percentage, int kind, float value);
// Frees the model's reduced copies; with refresh a model whose file has no LOD-info block and
// that has reduction data derives its LOD info again.
void modelFreeAllLODs(Model* model, bool refresh);
int modelLodCount(const Model* model);
