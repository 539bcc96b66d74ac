// Textured, vertex-coloured quads drawn straight from a client-side vertex array (render
// commands 23 and 24), and GL object creation that reports a refusal instead of raising it.
#pragma once

#include <cstdint>

struct QuadVertex {
    float position[3];
    uint8_t rgba[4];
    float uv[2];
};
static_assert(sizeof(QuadVertex) == 24, "a quad vertex is 24 bytes");

inline constexpr int32_t kQuadAdditive = 0x1;
inline constexpr int32_t kQuadScissor = 0x2;

struct QuadRecord {
    int32_t texture;
    int32_t target;  // GL_TEXTURE_2D or one face of a cube map
    int32_t scissor[4];
    int32_t flags;
    int32_t quadCount;
};
static_assert(sizeof(QuadRecord) == 32, "a quad record is 32 bytes");

// Render command 24's head; the records and then all their vertices follow.
inline constexpr int32_t kQuadListDepthWrites = 0x1;
inline constexpr int32_t kQuadListDepthTest = 0x2;
struct QuadListHead {
    int32_t flags;
    int32_t vertexCount;  // not read
    int32_t recordCount;
};

// One record from its first vertex; the vertices drawn.
int rtDrawQuadRecordBody(const QuadRecord& record, int firstVertex);
// The 2-D texture cube-map faces are copied into (0 until first needed).
uint32_t rtQuadScratchTexture();
void rtQuadsReset();

// 0 when GL refuses the storage (nothing is left behind).
uint32_t glTryCreateRenderbuffer(uint32_t internalFormat, int width, int height);
uint32_t glTryCreateTexture(uint32_t target, int internalFormat, int width, int height, uint32_t format, uint32_t type,
                            const void* data);
void glSetTextureSampling(uint32_t target, uint32_t texture, int minFilter, int magFilter, int wrapS, int wrapT);
