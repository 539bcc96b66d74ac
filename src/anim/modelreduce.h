// Mesh-reduction data of models: the decoding of a model's reduction block into the replay
// record of system/trimesh.h, kept on the model, and the reduced copies made from it, which
// the automatic levels of detail (anim/modellod.h) ask for through their hooks.
//
// The block, once inflated (little-endian):
//   i32 steps
//   per step: i32 triangles left, f32 error, i32 merges, i32 vertex changes
//   merges: {from vertex, to vertex, triangles} a merge, delta-coded integers (3 components)
//   merge triangles: as many as the merges' triangle counts add up to, delta-coded integers
//   changed vertices: as many as the steps' changes add up to, delta-coded integers
//   their new positions (3 components) and first texture coordinates (2), delta-coded floats
// Each delta-coded array follows the previous one's last byte; an empty one takes no bytes.
#pragma once

#include <string>

struct GMeshReductions;
struct Model;
struct PackedBlock;

// Decodes a reduction block for a model of vertexCount vertices and triangleCount triangles.
// Every count and index is checked against the block's bytes and the model's counts: a damaged
// block gives false, *out none and why (may be null) the reason; nothing is read past the block.
// Answers true with *out none for an absent block. Reports nothing (any thread may call it).
bool geoDecompressReductions(const PackedBlock* block, GMeshReductions** out, int vertexCount,
                             int triangleCount, const char* modelName, const char* fileName,
                             std::string* why);

// The model's decoded record, decoded on first need (reading its file's data area when it is
// not there yet); none without reduction data or when the block is damaged (reported once).
const GMeshReductions* modelReductions(Model* model);
// Frees the model's decoded record (a damaged block stays refused).
void modelFreeReductions(Model* model);

// Fills copy (a record copy of source without arrays, owning its texture run) with source
// replayed through its reduction data to the target: kind 1 while the error stays within it,
// kind 0 down to that share of the triangles kept; value moves the vertices in along their
// normals. The copy gets triangles, vertices and the source's vertex arrays, its texture runs
// in the source's order with the triangles left in each, and, when the source has a collision
// grid, a one-cell grid over its triangles. Answers the error and the triangle share reached.
bool modelReduce(Model* source, Model* copy, double target, int kind, double value, double* error,
                 double* triangles);
// The arrays modelReduce gave a copy.
void modelFreeReducedArrays(Model* copy);

// Installs the reduction hooks of the automatic levels of detail.
void modelReduceInstall();
