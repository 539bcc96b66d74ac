// Drawing one skinned model instance on the render thread (render command 43): the bones blend
// the vertices in the vertex program, or on the processor into scratch arrays drawn like a static
// model; the wireframe overlay and the skinned debug draws.
#pragma once

#include "renderthread/rtmodel.h"

// Blends count vertices of the record by its two bones a vertex (ids are bone slot x 3, as the
// vertex program's rows) into the outputs (3 floats a vertex; tangents only when the record has
// them and tangentsOut is given). An id outside 0..boneCount-1 uses bone 0; no bones leave the
// vertices where they are. Normals are the weighted sum, not renormalised. Returns the count.
int skinVerticesCpu(const float* bones, int boneCount, const VBO* v, int count, float* positionsOut,
                    float* normalsOut, float* tangentsOut);

// True when the draw blends on the processor: no vertex programs, or more bones than the
// program's array holds.
bool rtSkinsOnCpu(int boneCount);

void rtDrawBonedModel(RtBonedDrawRecord* d);
void rtDrawBonedModelCmd(void* payload);

// What the skinned draws did (tests): bone uploads, the path of the last draw, the debug report.
struct RtBonedStats {
    int boneUploads = 0;
    int cpuDraws = 0;
    int gpuDraws = 0;
    int debugReports = 0;
    bool obliqueProjection = false;  // the last draw loaded the oblique projection
};
RtBonedStats& rtBonedStats();
// The process-wide one-time debug message flag and the scratch sizes (tests).
void rtBonedResetForTests();
std::size_t rtBonedScratchVertices();
