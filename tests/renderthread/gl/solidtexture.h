// A 1 x 1 RGBA texture of one colour, sampled nearest: the blend-mode draws' inputs.
#pragma once

#include "platform/media/glapi.h"
#include "renderthread/r200reference.h"

#include <cmath>
#include <cstdint>

namespace rttest {

// Binds the new texture on GL's active unit, behind the state cache.
inline GLuint solidTexture(const Rgba& c) {
    const PlatGlApi& gl = platGl();
    GLuint name = 0;
    gl.GenTextures(1, &name);
    gl.BindTexture(GL_TEXTURE_2D, name);
    const uint8_t texel[4] = {uint8_t(std::lround(c[0] * 255)), uint8_t(std::lround(c[1] * 255)),
                              uint8_t(std::lround(c[2] * 255)), uint8_t(std::lround(c[3] * 255))};
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    return name;
}

}  // namespace rttest
