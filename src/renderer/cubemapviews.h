// The dynamic cube map around the player: six face views (one render target shared by all),
// their schedule, where each face looks from, the choice between the static and the dynamic
// texture for a draw, and the distance fade of the reflection.
#pragma once

#include "renderer/cubemap.h"
#include "renderer/rdrview.h"

#include <cstdint>

// The graphics settings the cube map follows ("Dynamic Mode" and "Dynamic texture size" of the
// cube-map menu edit the same values).
struct CubemapSettings {
    int32_t mode = 0;    // 0 off, 1..5 quality
    int32_t size = 256;
    // The cube-map flags word of the developers' commands ("useCubemap", "cubemaps",
    // "democonfig"); only those commands read it back.
    int32_t flags = 0;
    // The "Static Generation Options" toggles of the cube-map menu; while bit 0 ("Generate Static
    // Now") is set the faces draw the world's full materials, as in mode 5.
    int32_t staticGenFlags = 0;
};
CubemapSettings& cubemapSettings();

void cubemapUpdate();
bool cubemapInit(int size, float farFactor, bool drawCharacters);
void cubemapFree();
// The GL name of the cube map a draw binds: world geometry (world) or a character; wantDynamic
// asks for the dynamic one whatever the static switches say.
uint32_t cubemapTexture(bool world, bool wantDynamic);
float cubemapFade(bool world, const float position[3], float radius, bool force);
const char* cubemapStaticName();

// State (tests and the frame's drawing): the face views, whether made, the published centre.
struct CubemapState {
    bool initialised = false;
    int size = 0;
    int lastForce = 0;
    bool detached = false;
    bool viewBased = false;
    bool menuSent = false;
    // A draw asked for the dynamic map (raised while drawing), taken over by the next step.
    bool wantedThisFrame = false, wanted = false;
    float centre[3] = {};
    float capturedPitch = 0, capturedYaw = 0;
    int lastMatrixCommand = 0;   // 69 or 70 this frame, 0 none
    uint32_t matrixFrame = ~0u;  // the frame lastMatrixCommand belongs to
    RdrView faces[kCubeFaces] = {};
};
CubemapState& cubemapState();
void cubemapReset();  // tests
// The face's camera rotation (rows) as its before-draw callback builds it.
void cubemapFaceMatrix(int face, float out[9]);
