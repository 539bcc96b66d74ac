// The particle commands: 72 sets the shared particle drawing state up, 73 draws one system's
// quads, 74 restores the state. 73 runs only between 72 and 74.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kRtParticleBlendMask = 0x7;
inline constexpr uint32_t kRtParticleMatrix = 0x8;  // the matrix field is the model-view
inline constexpr uint32_t kRtParticleWhite = 0x10;  // both layers drawn with "white"

// Command 72: the shared texture coordinates (2 floats a vertex, 4 vertices a particle).
struct RtParticlesBeginCmd {
    const float* texCoords;
};

// Command 73: this header, then count x 4 positions (3 floats) and count x 4 RGBA colours.
struct RtParticleSystemCmd {
    float matrix[12];  // 3 x 4, rows of the rotation then the translation
    float fade;        // the caller's; not read here
    int32_t count;
    uint32_t flags;    // blend mode in bits 0-2, kRtParticleMatrix, kRtParticleWhite
    const uint32_t* indices;  // 6 a particle
    uint32_t texture1;
    float offset1[2], scale1[2];
    uint32_t texture2;
    float offset2[2], scale2[2];
};

inline std::size_t rtParticleCmdSize(int count) {
    return sizeof(RtParticleSystemCmd) + std::size_t(count) * 4 * (3 * sizeof(float) + 4);
}

void rtParticlesBegin(void* payload);
void rtDrawParticleSystem(void* payload);
void rtParticlesEnd(void* payload);
