// What the mip-level GL test and benchmark share: the smooth test picture and the read-back of
// every level of the bound texture.
#pragma once

#include "platform/media/glapi.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace miptest {

using Bytes = std::vector<uint8_t>;

// Smooth ramps in RGBA: two builders' filters then differ only in their rounding.
inline Bytes ramps(int w, int h) {
    Bytes b(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &b[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 255 / (w - 1)), p[1] = uint8_t(y * 255 / (h - 1));
            p[2] = uint8_t((x + y) * 127 / (w + h)), p[3] = 255;
        }
    return b;
}

struct Levels {
    std::vector<std::pair<int, int>> sizes;
    std::vector<Bytes> pixels;
};

// Every level of the texture, level 0 first (on the thread whose context is current).
inline Levels levelsOf(GLuint name) {
    const PlatGlApi& gl = platGl();
    gl.BindTexture(GL_TEXTURE_2D, name);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    Levels out;
    for (int level = 0; level < 16; ++level) {
        GLint w = 0, h = 0;
        gl.GetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        gl.GetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        if (w == 0) break;
        Bytes p(size_t(w) * h * 4);
        gl.GetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        out.sizes.push_back({w, h});
        out.pixels.push_back(p);
    }
    return out;
}

// The largest channel difference between two level lists of the same sizes (256 otherwise).
inline int largestDifference(const Levels& a, const Levels& b) {
    if (a.sizes != b.sizes) return 256;
    int worst = 0;
    for (size_t l = 0; l < a.pixels.size(); ++l)
        for (size_t i = 0; i < a.pixels[l].size(); ++i) {
            const int d = int(a.pixels[l][i]) - int(b.pixels[l][i]);
            worst = d > worst ? d : -d > worst ? -d : worst;
        }
    return worst;
}

}  // namespace miptest
