// Cloth on graphics-tree nodes: cape, flag and tail nodes that carry a ClothLodSet, their level
// of detail, the per-frame update with its warm-up passes and substeps, their textures, and their
// release through the render queue (render command 86, behind the node's last draw).
#pragma once

#include <cstdint>

#include "fx/clothwind.h"
#include "system/mathutil.h"

struct ClothLodSet;
struct GfxNode;
struct Model;
struct SeqInst;

enum ClothNodeType { kClothNodeCape = 1, kClothNodeFlag = 2, kClothNodeTail = 3 };

// The node's state, owned by its ClothLodSet (the render thread frees it with the set).
struct ClothNodeState {
    int32_t warmup;  // -1 steady; 0..2 warm-up passes after a reset
    int32_t type;    // ClothNodeType
    int32_t lastFrame;
    float avgFrameTime;
    int32_t samples;  // up to 30
    const char* colType;  // interned
    void* particles;      // a particle system the effect code attached, checked by its id
    uint32_t particlesId;
    ClothBodySetup body;
    GfxNode* node;  // the node that carries the set, valid while it has nodeId
    uint32_t nodeId;
};
ClothNodeState* clothNodeState(const ClothLodSet* set);

inline constexpr int kClothNodeResetFrames = 60;
inline constexpr int kClothWarmupPasses = 3;

// The cape model's data the builder needs: triangles, positions, texture coordinates and masses.
struct ClothCapeShape {
    int triCount;
    int vertexCount;
    const int* tris;
    const Vec3* positions;
    const Vec2* texCoords;
    const float* masses;
};
struct ClothNodeParams {
    const char* textures[4];
    int textureOptions;
    Vec3 scale;
    float stiffness, drag, bottomXScale, colRadFactor;
    int type;
    const char* colType;
    const char* trickName;
};

// Builds the set of a cape node from the two models' data (defaults: stiffness 0.9, drag 0.1,
// bottom x scale 0.8, collision factor 0.2). Null when the cloth cannot be built.
ClothLodSet* clothNodeBuildSet(const ClothCapeShape& cape, int harnessCount, const Vec3* harness,
                               const ClothNodeParams& params);
// A node for the set in the character-and-effect tree (its id through outId); the cape model is
// what it draws. Capes, and flags while a controlled entity exists, set their collisions up.
GfxNode* clothNodeAttach(ClothLodSet* set, uint32_t* outId, Model* capeModel, const ClothNodeParams& params);
// Both, from the models themselves (their vertex weights give the masses).
GfxNode* clothNodeCreateCape(uint32_t* outId, Model* capeModel, Model* harnessModel, const ClothNodeParams& params);
// A node from a built-in definition (type 1 cape, 2 flag, 3 tail).
GfxNode* clothNodeCreateTest(uint32_t* outId, int type);
// The built-in definition text of a test type, or null.
const char* clothNodeTestDefinition(int type);

// Level of detail: 0 within 20 units, else 1 + (levels - 1) x (distance - 20) / 150; others'
// cloths one level further; "clothLOD" overrides.
int clothNodeLodLevel(const ClothLodSet* set, float distance, bool own);
// Selects that level in the set; answers the object index used this frame.
int clothNodeSelectLod(ClothLodSet* set, float distance, bool own);

// The per-frame update. hooks: the simulation hook positions; normals: the hook normals for
// drawing, or null. Answers the render copy's result (0).
int clothNodeUpdate(SeqInst* wearer, GfxNode* node, const Mat4 fallback, float cameraDistance, const Vec3* hooks,
                    const Vec3* normals, const Vec3 origin, const ClothWindInfo* explicitWind);
// Fixed hook points in the root's frame for nodes without a harness.
int clothNodeUpdateLegacy(SeqInst* wearer, GfxNode* node, const Mat4 fallback, float cameraDistance);
void clothNodeReset(GfxNode* node);
// The graphics tree's free of a node's set: its particle system killed, then command 86 queued.
void clothNodeFree(ClothLodSet* set);
void clothNodeLoadTextures(const char* const names[4], GfxNode* node, int textureOptions);
// The two colours of each side (outer, inner) on every mesh of the node's cloth.
void clothNodeSetColors(GfxNode* node, const uint8_t sides[2][2][3]);
void clothNodeRefreshTextures(GfxNode* node);
// The frame start: the per-frame counter, the gusts, and the collision-reload flag from 1 to 0.
void clothFrameStart();
void clothFrameFlagReset();
// What the last clothNodeUpdate did: its passes, each pass's time step and substeps.
struct ClothNodeUpdateStats {
    int passes;
    float dt[4];
    int substeps[4];
    int teleported[4];
};
const ClothNodeUpdateStats& clothNodeLastUpdate();

// What the node update reads of the world around it (tests may replace them).
struct ClothNodeEnv {
    bool (*isOwn)(const SeqInst* wearer);        // the controlled or detached-camera entity's
    SeqInst* (*playerSeq)();                     // the controlled entity's instance, or none
    const ClothWindInfo* (*seqWind)(const SeqInst* wearer);  // the wind of its current move
    int (*frameNumber)();
    float (*frameStep)();          // thirtieths of a second
    float (*frameStepUnscaled)();
};
ClothNodeEnv& clothNodeEnv();

// Installs the graphics tree's cloth services and the render thread's draw-block hook.
void clothNodeInstall();
