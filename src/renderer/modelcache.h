// The main thread's side of a model's vertex-buffer record: built on the model's first draw and
// rebuilt when a draw needs arrays the record lacks; its vertex block handed to the render thread
// (render command 45), or kept in main memory; colour buffers of pre-lit world geometry.
#pragma once

#include <cstdint>

struct Model;
struct VBO;

// Memory requests of modelCacheSetupVbo.
inline constexpr int kVboAllowBuffers = 1;
inline constexpr int kVboNeedMemory = 2;  // the caller reads the vertices on the CPU

// Makes sure the model's record suits a draw with the blend word.
void modelCacheSetupVbo(Model* model, int memoryRequest, uint32_t blend);
// Queues the record's release on the render thread (render command 46); null is ignored. The
// caller clears the model's field.
void modelFreeVbo(VBO* record);
// Fills the record's tangents from its positions, first coordinates, normals and triangles.
void bumpInitObj(VBO* record, const char* modelName);

// A colour array as the draws take it: a buffer name while buffer objects are on (the colours
// copied, render command 44), else the array itself.
uintptr_t vboCreateColorBuffer(const uint8_t* colors, int count);
void vboFreeColorBuffer(uintptr_t handle);

// Whether vertex-buffer objects are in use.
bool rdrVbosInUse();
