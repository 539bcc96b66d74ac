// Fuzzes the clipping of a view-space quad against up to six planes: any corners and planes
// (huge, tiny, non-finite) keep the clipped list within its bound and never give a NaN weight.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "renderer/blendsel.h"
#include "renderer/rtreeview.h"

// Layout: plane count (mod 7), distance-limit switch, 4 corners x 3 floats, then the planes'
// 4 floats each; short input is padded with zeros.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096) return 0;
    const int planeCount = data[0] % 7;
    const bool noLimit = data[1] & 1;
    float values[12 + 24] = {};
    std::memcpy(values, data + 2, std::min(sizeof values, size - 2));
    TreePlane planes[6];
    for (int i = 0; i < 6; ++i) {
        std::memcpy(planes[i].n, values + 12 + 4 * i, 12);
        planes[i].d = values[12 + 4 * i + 3];
    }
    const float w = quadScreenWeightPlanes(values, values + 3, values + 6, values + 9, noLimit, planes, planeCount);
    if (std::isnan(w)) std::abort();
    return 0;
}
