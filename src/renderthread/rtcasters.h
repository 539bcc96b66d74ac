// The payload of render command 57: the shadow-map caster batch of one cascade. The three counts,
// then the opaque records, the alpha-tested records and the skinned records (each followed by
// its bone matrices), one after another.
#pragma once

#include <cstddef>
#include <cstdint>

struct VBO;

struct RtCasterHeader {
    uint32_t opaqueCount, alphaCount, skinnedCount;
    uint32_t unused;  // keeps the records' pointers aligned
};

struct RtCasterOpaque {
    const VBO* vbo;
    int32_t triCount;
    uint32_t alphaWord;     // 16 zero bits, then the entry's alpha
    float matrix[12];
};

struct RtCasterAlpha {
    const VBO* vbo;
    int32_t texture;        // GL name; 0 skips the record
    uint8_t texcoordSet;    // 1: the second set
    uint8_t alpha;
    uint16_t firstTri;
    int32_t triCount;
    float matrix[12];
};

struct RtCasterSkinned {
    const VBO* vbo;
    int32_t boneCount;      // then boneCount matrices of 12 floats
    uint32_t unused;
};

inline constexpr std::size_t kRtCasterBoneBytes = 12 * sizeof(float);

constexpr std::size_t rtCasterPayloadSize(std::size_t opaque, std::size_t alpha, std::size_t skinned,
                                          std::size_t bones) {
    return sizeof(RtCasterHeader) + opaque * sizeof(RtCasterOpaque) + alpha * sizeof(RtCasterAlpha) +
           skinned * sizeof(RtCasterSkinned) + bones * kRtCasterBoneBytes;
}
