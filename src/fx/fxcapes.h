// Capes and flags worn through effects: the ".cape" definitions (cached in "capes.bin"), their
// models and harnesses, and the instances that put a cloth node on an effect's geometry node.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct ClothWindInfo;
struct FxParams;
struct GfxNode;
struct Model;
struct ParseTableRow;
struct SeqInst;

struct Cape {
    char* name;
    int32_t timestamp;
    char* geoName;
    char* geoFile;
    char* harnessName;
    char* harnessFile;
    char* trick;
    uint8_t colors[4][3];
    char* textures[4];
    float stiffness;
    float drag;
    float scale;
    Vec2 scaleXY;
    float lodBias;  // stored only
    float pointYScale;
    float colRad;
    int32_t isFlag;
    char* wind;
    char* collision;
    const ClothWindInfo* windInfo;  // resolved from "Wind", not read from the file
};
struct CapeList {
    Cape** capes;
};
extern const ParseTableRow ParseCapeList[];

enum CapeKind { kCapeKindCape = 1, kCapeKindFlag = 2 };

inline constexpr int kCapeHarnessBones = 16;  // the skinned draw's bone slots

struct FxCapeInst {
    const Cape* info;
    const char* file;     // the cape file it was made from (interned), for rebuilding
    uint32_t generation;  // fxCapeGeneration() when it was made
    int32_t infoTimestamp;
    GfxNode* node;
    uint32_t nodeId;
    Model* capeModel;
    Model* harnessModel;
    uint8_t colors[4][4];
    int32_t kind;
    int32_t createdFrame;
    const char* textures[4];
    // The harness's bone slots as skeleton bone ids (-1: none), found on the first update.
    int32_t harnessBones[kCapeHarnessBones];
    int32_t harnessBoneCount;  // -1 until found
};

bool fxLoadCapes();
// Raised whenever cape data is loaded again: capes made before are rebuilt from their files.
uint32_t fxCapeGeneration();
void fxCapesReloaded();
void fxCapesFreeAll();
int fxCapeCount();
// Resolves the "Wind" names of every loaded cape; false (with a report) when one is not found.
bool capeResolveWind();
const Cape* capeGetInfo(const char* name);
Model* capeFindModel(const char* modelName, const char* file);
bool capeHarnessExists(const char* capeName, const char* harnessName);

FxCapeInst* capeInstCreate();
// The cape of the named file on the instance: models, textures, colours, and its cloth node.
// origin: the sequencer the effect started from, or none.
void capeInit(const char* capeFile, FxCapeInst* inst, const SeqInst* origin, const FxParams* params);
void capeUpdateParams(FxCapeInst* inst, const FxParams* params);
// The cape made again from its file (its cloth node freed first), for the origin and parameters.
void capeRebuild(FxCapeInst* inst, const SeqInst* origin, const FxParams* params);
bool capeNodeValid(const FxCapeInst* inst);
// The harness's vertices and normals skinned on the processor by the owner's skeleton, posed at
// the origin (its root's position taken off). The count written, 0 without a harness whose
// vertices are in memory.
int capeSkinHarness(FxCapeInst* inst, const SeqInst* owner, Vec3* positions, Vec3* normals, int room);
// The harness's vertices as the model holds them; 0 without them.
int capeHarnessVertices(const FxCapeInst* inst, Vec3* positions, int room);
void capeInstFree(FxCapeInst* inst);
int capeInstCount();
// The scale capeInit gives the cloth for an origin's body scale.
void capeScale(const Cape* cape, const Vec3 body, Vec3 out);

// Frees a node's own data and, when it still carries the id, unlinks and frees it with its
// children.
void fxGfxNodeFree(GfxNode* node, uint32_t id);
