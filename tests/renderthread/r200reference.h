// What blend modes 1..4 compute for one fragment, written from the blend formulas themselves: the
// ATI programs' recorded instructions and every fixed program path's pictures are held to it.
#pragma once

#include <algorithm>
#include <array>

namespace rttest {

using Rgba = std::array<float, 4>;

struct R200Inputs {
    Rgba t0, t1, prim, sec, c3, c4;
};

inline Rgba r200Reference(int mode, const R200Inputs& in) {
    auto sat = [](float x) { return std::clamp(x, 0.0f, 1.0f); };
    auto lerp = [](float a, float b, float c) { return a * b + (1 - a) * c; };
    const Rgba &t0 = in.t0, &t1 = in.t1, &p = in.prim, &c3 = in.c3, &c4 = in.c4;
    Rgba o{};
    for (int l = 0; l < 3; ++l) {
        switch (mode) {
        case 1: o[l] = sat(2 * t0[l] * t1[l] * p[l] * 4); break;
        case 2: {  // the detail tints between two constants, blended in by the base's alpha
            const float r2 = p[l] * t0[l] * 4, r3 = p[l] * lerp(t1[l], c3[l], c4[l]) * 4;
            o[l] = sat(lerp(t0[3], r2, r2 * r3));
            break;
        }
        case 3: o[l] = sat(sat(p[l] * lerp(t0[3], t0[l], c3[l]) * 4 + in.sec[l]) + t1[l]); break;
        case 4: o[l] = sat(p[l] * lerp(t0[3], t0[l], t1[l]) * 4); break;
        }
    }
    o[3] = mode == 1 ? c3[3] * t1[3] * t0[3] : mode == 3 ? c3[3] : c3[3] * t1[3];
    return o;
}

}  // namespace rttest
