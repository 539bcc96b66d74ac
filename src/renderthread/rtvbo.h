// A model's vertex-buffer record: the vertices, triangles and texture groups in the layout the
// render thread draws from. The main thread builds it; the render thread creates its buffers
// (render command 45) and frees it (46). In buffer mode the array pointers past positions hold
// byte offsets into the vertex buffer; in memory mode they are addresses in the record's heap
// copy of the vertex block.
#pragma once

#include <cstddef>
#include <cstdint>

struct VboTexGroup {
    uint16_t texIndex;
    uint16_t triCount;
};

// The render thread's shadow-volume data of a model, built at its first shadow cast.
struct StencilShadowData {
    float* weldedPositions;
    float* weldedNormals;
    int32_t* cornerWeld;
    float* faceNormals;
    uint8_t* edgeFlags;
    int32_t weldedCount;
    int32_t triCount;
};

struct VBO {
    uint32_t indexBuffer;
    uint32_t* triIndices;  // memory mode: 3 a triangle; buffer mode null (offset 0)
    uint32_t vertexBuffer;
    float* positions;      // the block's start: memory mode its address, buffer mode null
    float* normals;
    float* texCoords0;
    float* texCoords1;     // a separately scaled copy of texCoords0
    float* texCoords2;
    float* tangents;       // x, y, z and handedness
    float* boneWeights;
    int16_t* boneIds;
    StencilShadowData* stencilShadowData;
    uint32_t flags;        // kVbo* below
    int32_t triCount;
    int32_t vertexCount;
    int32_t vertexBlockSize;
    int32_t texGroupCount;
    VboTexGroup* texGroups;
    uint32_t modelFlags;
};

inline constexpr uint32_t kVboHasTangents = 0x1;
inline constexpr uint32_t kVboHasTexCoords1 = 0x8;

// Render command 45: the record pointer, then the groups, triangles and vertex block.
struct VboCreatePayload {
    VBO* record;
    // VboTexGroup groups[texGroupCount], uint32_t tris[3 * triCount], then the block
};
inline constexpr std::size_t vboPayloadGroupsOffset() {
    return sizeof(VboCreatePayload);
}
inline std::size_t vboPayloadSize(int groups, int tris, int blockSize) {
    return sizeof(VboCreatePayload) + 4u * std::size_t(groups) + 12u * std::size_t(tris) + std::size_t(blockSize);
}

// Render command 44.
struct VboColorPayload {
    uint32_t name;
    int32_t count;
    // count x 4 colour bytes, red first
};

// Memory-statistics tags of the buffers.
inline constexpr const char* kVboModelTag = "OpenGL ModelCache_VBO";
inline constexpr const char* kVboColorTag = "OpenGL RGB_VBO";

// The "VBO" pool under the model-cache lock: the main thread allocates, the render thread frees.
VBO* vboAlloc();
void vboPoolFree(VBO* record);
// Live records (tests).
int vboLiveCount();

// Render-thread handlers of 44 to 47.
void rtCreateVertexColorVboCmd(void* payload);
void rtCreateModelVboCmd(void* payload);
void rtFreeModelVboCmd(void* payload);
void rtUnbindModelBuffersCmd(void* payload);
// The shadow-volume data's release.
void stencilShadowFreeData(StencilShadowData* data);
