// The position component as the map server writes it, for the tests, the fuzz seeds and the
// benchmark: absolute or relative coordinates, the extras with intermediate points, and the
// orientation codes, as {width, value} fields.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace enttest {

using Bits = std::vector<std::pair<int, uint32_t>>;

struct PointDesc {
    bool hasY = false, hasXZ = false;
    int y = 0, x = 0, z = 0;  // signed magnitudes
};

struct PosDesc {
    int posCode = 0;      // 0 none, 7 absolute, 1..6 relative with shift posCode - 1
    uint32_t v[3] = {};  // 24-bit values, or the 8-bit relative ones
    bool hasExtras = false;
    bool moveInstantly = false;
    // The point header: both, else yOnly; then the points that the reader takes part in.
    bool both = false, yOnly = false;
    PointDesc points[7];
    uint32_t oriMask = 0;
    uint32_t codes[3] = {};
};

// The fields, as the reader of an entity update at interpLevel and interpBits reads them;
// created: the update created the entity, so no extras follow.
Bits posBits(const PosDesc& desc, int interpLevel, int interpBits, bool created = false);
// An absolute position of a coordinate triple, with the orientation of the codes given.
PosDesc absolutePos(float x, float y, float z);
uint32_t posRaw(float coordinate);  // the 24-bit form

}  // namespace enttest
