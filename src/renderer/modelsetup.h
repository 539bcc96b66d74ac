// Model preparation: texture names resolved into bindings, and from them and the model's trick
// the model's flags, per-group blend words and overall blend word; the model's packed arrays
// decoded on first need.
#pragma once

#include <cstdint>

struct Model;
struct TexBind;

// Model flags this code sets or reads.
inline constexpr uint32_t kModelFlagAlpha = 0x1;
inline constexpr uint32_t kModelFlagFancyWater = 0x2;
inline constexpr uint32_t kModelFlagFullBright = 0x4;
inline constexpr uint32_t kModelNoLightAngleFlag = 0x10;
inline constexpr uint32_t kModelFlagTreeDraw = 0x100;
inline constexpr uint32_t kModelFlag200 = 0x200;
inline constexpr uint32_t kModelFlagForceOpaque = 0x400;
inline constexpr uint32_t kModelFlagTangents = 0x800;
inline constexpr uint32_t kModelFlagWorldFx = 0x1000;
inline constexpr uint32_t kModelFlagBoned = 0x4000;
inline constexpr uint32_t kModelFlagStaticFx = 0x8000;
inline constexpr uint32_t kModelFlagAllInvisible = 0x10000;
inline constexpr uint32_t kModelFlagTrickBlends = 0x40000;

// The renderer's set-up of a model (Model::render).
struct ModelRender {
    TexBind** binds;   // one a texture group
    uint32_t* blends;  // one a texture group
    int count;
    uint32_t blend;    // the groups' common blend word, 0 when they differ
};

// One binding a name (at least one entry); malloc'd, the caller frees it.
TexBind** modelResolveTexBinds(const char* const* names, int count, uint32_t use);
uint32_t modelSetTexBinds(Model* model, TexBind* const* binds, int count);
uint32_t modelSetupFromTexBinds(Model* model);
// The file's names resolved and set on each of its models.
void geoResolveTexBindsOfModel(Model* model);
void modelFreeRenderSetup(Model* model);

TexBind* const* modelGroupBinds(const Model* model);
uint32_t modelGroupBlend(const Model* model, int group);
uint32_t modelBlendWord(const Model* model);

// Decoding under the model-data lock.
void modelUnpackAll(Model* model);
void modelUnpackVerts(Model* model);
// Frees the plain arrays. A reduced copy's arrays are its reduction's and are left alone.
void modelFreeUnpacked(Model* model);
