// The main-thread side of the particle commands: the state set-up (72), one system's quads
// (73) and the clean-up (74).
#pragma once

#include <cstdint>

struct BasicTexture;

// One system's draw as the particle code built it.
struct RdrParticleDraw {
    const float* facing;  // 12 floats (3 x 4) or null: the quads are in view space already
    float fade;
    int count;
    int blendMode;        // 0..7
    const uint32_t* indices;  // 6 a particle, shared
    BasicTexture* textures[2];  // null: white
    float offsets[2][2];
    float scales[2][2];
    const float* positions;  // count x 4 x 3
    const uint8_t* colors;   // count x 4 x 4
};

struct RdrParticleStats {
    int systems, particles, commands;
};

// Zeroes the frame's counters and queues 72 with the shared texture coordinates.
void rdrPrepareToRenderParticleSystems(const float* texCoords);
void rdrCleanUpAfterRenderingParticleSystems();
// Between the two: the set-up is in force.
bool rdrParticlesSetUp();
// Queues 73 for the system; answers its particle count.
int modelDrawParticleSys(const RdrParticleDraw& draw);
