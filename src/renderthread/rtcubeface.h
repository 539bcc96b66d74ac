// Dynamic cube-map faces on the render thread: render commands 67 and 68 around one face's scene
// (which face the target draws, the winding of mirrored views, the face filter and the copies of
// the three-face mode), and render commands 69 and 70, which choose the inverse view matrix the
// programs use for cube-map lookups.
#pragma once

#include "renderthread/rtpbuffer.h"

#include <cstdint>

// The main thread's face record; commands 67 and 68 carry a pointer to it.
struct RtCubeFace {
    uint8_t mirror[2];          // the view is mirrored when they differ
    int32_t sourceRect[2];      // the filter's source width and height
    uint32_t faceTarget;        // GL_TEXTURE_CUBE_MAP_POSITIVE_X .. NEGATIVE_Z
    PBuffer target;             // the face's own render target
    PBuffer* separateTarget;    // used instead of target when set
};

// Settings the face commands read (pointers at the owners' variables; zero until set).
struct RtCubeFaceSettings {
    const int32_t* update3Faces = nullptr;  // "cubemapUpdate3Faces"
    int* filterMode = nullptr;              // the face filter ("Blur Filter (Test)")
};
RtCubeFaceSettings& rtCubeFaceSettings();

void rtCubeFaceStartCmd(void* payload);   // 67
void rtCubeFaceFinishCmd(void* payload);  // 68
void rtCubemapCameraMatrixCmd(void* payload);  // 69
void rtCubemapFixedMatrixCmd(void* payload);   // 70

// The fixed inverse view matrix of the three-face mode (rows), built on first use.
const float* rtCubemapFixedMatrix();
// Whether command 70 has built it (tests).
bool rtCubemapFixedMatrixBuilt();
// What the face commands did (tests): copies to extra faces, filter passes, matrix uploads.
struct RtCubeFaceStats {
    int extraCopies = 0;
    uint32_t lastCopyFace = 0;
    int filterPasses = 0;
    int matrixUploads = 0;
};
RtCubeFaceStats& rtCubeFaceStats();

// A named 3x3 program parameter (rows) set through the state cache.
void rtSetNamedParamRows(const char* name, const float m[9]);
