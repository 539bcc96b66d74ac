// Capes and other cloth on the render thread (render commands 85 and 86): the particle positions
// arrive with the command, the cloth's own mesh code turns them into the render mesh, and both
// sides are drawn with the cloth's material path. Also the settings of the water path
// (rtDrawWater, the model draw's path for water surfaces).
#pragma once

#include "renderthread/rtblend.h"
#include "renderthread/rtmodel.h"

#include <cstddef>
#include <cstdint>

// The cloth's render mesh (the cloth code owns it).
struct RtClothStrip {
    int32_t kind;  // 0 strip, 1 fan, else triangles
    int32_t indexCount;
    const uint16_t* indices;
};
struct RtClothMesh {
    int32_t stripCount;
    const RtClothStrip* strips;
    int32_t vertexCount;
    float* positions;
    float* normals;
    float* tangents;
    float* binormals;
    float* texCoords;
    uint8_t colors[2][2][3];  // per side: texture-environment constant colours 0 and 1
};

// The cloth's grid description as the payload carries it.
struct RtClothGrid {
    int32_t width, height, particleCount;
    float* positions;
    float* normals;
    float* texCoords;
    float* tangents;
    float* binormals;
    float* extraVectors;
    RtClothMesh* mesh;
    int32_t lod;
};

inline constexpr uint32_t kRtClothRebuild = 0x10;
inline constexpr uint32_t kRtClothHasTrick = 0x1;

// The cloth debug bits of the flag word (bit 4 is kRtClothRebuild: draw the cloth normally too).
inline constexpr uint32_t kRtClothDebugShapes = 0x1;      // collision shapes
inline constexpr uint32_t kRtClothDebugSpheres = 0x2;     // particles as spheres
inline constexpr uint32_t kRtClothDebugExtraVerts = 0x4;  // ... and the vertices beyond them
inline constexpr uint32_t kRtClothDebugNormals = 0x8;     // the two direction vectors
inline constexpr uint32_t kRtClothDebugSecond = 0x20;     // each particle's second vector
inline constexpr uint32_t kRtClothDebugHarness = 0x40;    // the harness points

// Render command 85: the record, then particleCount positions (3 floats each), then the extra
// vectors (3 floats each) when the record says it has them.
struct RtClothCmd {
    float origin[3];   // view space, added to the matrix translation
    uint32_t flags;    // 0 or kRtClothRebuild rebuild the mesh; the cloth debug bits
    float alpha;
    float view[12];    // 3x3 rotation then translation
    RtTrick trick;     // valid with kRtClothHasTrick in drawFlags
    float ambient[3];
    float diffuse[3];
    float lightDir[3];
    uint32_t blend;
    uint32_t drawFlags;
    RtClothGrid grid;
    RtTexEntry sides[2];
    const float* gloss;
    void* renderData;  // the node's cloth object, read by the debug draw's hooks
    void* cloth;       // the render data the mesh is rebuilt from
    int32_t hasExtraVectors;
};
inline float* rtClothPositions(RtClothCmd* c) {
    return reinterpret_cast<float*>(c + 1);
}
inline std::size_t rtClothCmdSize(int particles, bool extra) {
    return sizeof(RtClothCmd) + sizeof(float) * 3 * std::size_t(particles > 0 ? particles : 0) * (extra ? 2 : 1);
}

// What the cloth code does for the draw (installed by it; unset members do nothing).
struct RtClothHooks {
    void (*updateAttachments)(void* cloth) = nullptr;
    void (*updateParticles)(void* cloth) = nullptr;
    void (*freeObject)(void* clothObject) = nullptr;  // every level, then the object
    // The heap block an object holds for drawing (null when none); freed before the object.
    void* (*drawBlock)(void* clothObject) = nullptr;
    int* liveObjects = nullptr;  // the cloth code's live-object count
    // The debug draw's view of a cloth object's current cloth (false: nothing to show).
    bool (*debugView)(void* clothObject, struct RtClothDebugView* out) = nullptr;
};

// What the debug draw shows beside the payload's positions and vectors.
inline constexpr int kRtClothHarnessPoints = 7;
inline constexpr int kRtClothDebugShapesMax = 16;
struct RtClothDebugShape {
    const RtClothMesh* mesh;
    float matrix[12];  // 3x3 rotation then position, in the cloth's frame
};
struct RtClothDebugView {
    const float* invMass;      // per particle; a particle with mass carries weight
    const float* directions[2];  // per particle: the two direction vectors (3 floats each), or null
    int shapeCount;
    RtClothDebugShape shapes[kRtClothDebugShapesMax];
    int harnessCount;          // up to kRtClothHarnessPoints
    float harness[kRtClothHarnessPoints][3];
    float harnessDirections[kRtClothHarnessPoints][3];
};

// The cloth debug draw (render command 2 with a copy of the cloth payload): rebuilds the mesh
// from the positions, then draws what the debug bits ask.
void clothDebugDraw(void* payload);
// What the last debug draw drew (tests).
struct RtClothDebugStats {
    int spheres = 0, redSpheres = 0, yellowSpheres = 0;
    int lines = 0, shapes = 0, meshPasses = 0;
};
RtClothDebugStats& rtClothDebugStats();
RtClothHooks& rtClothHooks();

// The render mesh's vertex count for a grid: the particles, the border ring below level 1, the
// quad centres up to level 1.
int rtClothVertexCount(int width, int height, int particles, int lod);

void rtDrawClothCmd(void* payload);  // 85
void rtFreeClothCmd(void* payload);  // 86

// What the cloth draws did (tests).
struct RtClothStats {
    int rebuilds = 0;
    int passes = 0;
    int stripsDrawn = 0;
    int lastDrawType = 0;
};
RtClothStats& rtClothStats();

// Water parameter values of the last water draw (tests).
struct RtWaterSeen {
    float fresnel[4] = {};
    float reflection[4] = {};
    float reflectionTransform[4] = {};
    float refractionTransform[4] = {};
    bool refractionTransformSet = false;
    float light[4] = {};
    float ambient[4] = {}, diffuse[4] = {};
    uint32_t unit3 = 0, unit5 = 0, unit6 = 0;
};
const RtWaterSeen& rtWaterSeen();
// Per-model water settings the water path reads (from the model's water info; null: none).
struct RtWaterInfo {
    float reflectionSkewScale, reflectionStrength;  // percent
    float fresnelBias, fresnelScale, fresnelPower;  // -1 unset
};
using RtWaterInfoFn = const RtWaterInfo* (*)(const void* model);
// A water model's flags: whether it refracts (samples the screen grab through the refraction
// transform) and whether its reflection strength is used at all.
inline constexpr uint32_t kRtWaterRefraction = 0x1;
inline constexpr uint32_t kRtWaterReflectionStrength = 0x2;
using RtWaterFlagsFn = uint32_t (*)(const void* model);
// Settings of the water path: "useWater" and "reflectivityOverride" (zero until pointed). Without
// a flags reader every water model refracts and uses its reflection strength.
struct RtWaterSettings {
    const int32_t* useWater = nullptr;
    const int32_t* reflectivityOverride = nullptr;
    RtWaterInfoFn waterInfo = nullptr;
    RtWaterFlagsFn waterFlags = nullptr;
};
RtWaterSettings& rtWaterSettings();
