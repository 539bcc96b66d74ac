// The position component's writer.
#include "support/entity/poskit.h"

#include <cmath>
#include <cstdlib>

namespace enttest {

namespace {

// Flattens a PosDesc into an ordered list of {width, value} fields: coordinates, then extras with
// their intermediate points, then orientation codes. posBits decides which fields exist and
// sendSigned adds the signed ones, while absolutePos and posRaw prepare a descriptor in the 24-bit
// form. No state is kept between calls.
constexpr int kLevels[7] = {1, 2, 2, 3, 3, 3, 3};
// The points form a binary tree in array order: 0 is the root, 1 and 2 its children, 3 to 6
// theirs. Parents precede children, so one forward pass suffices.
constexpr int kParents[7] = {-1, 0, 0, 1, 1, 2, 2};

// Sign first, then magnitude: -5 in 7 bits gives {1, 1}, {7, 5}. The magnitude is not masked to
// its width.
void sendSigned(Bits& out, int value, int bits) {
    out.push_back({1, value < 0 ? 1u : 0u});
    out.push_back({bits, uint32_t(std::abs(value))});
}

}  // namespace

// 1.0 gives 0x800040 and -1.0 gives 0x7fffc0; the mask wraps coordinates from 131072 up.
uint32_t posRaw(float c) { return uint32_t(int32_t(std::lround(c * 64.0f)) + 0x800000) & 0xffffff; }

PosDesc absolutePos(float x, float y, float z) {
    PosDesc s;
    s.posCode = 7;
    s.v[0] = posRaw(x);
    s.v[1] = posRaw(y);
    s.v[2] = posRaw(z);
    return s;
}

Bits posBits(const PosDesc& s, int level, int interpBits, bool created) {
    Bits out;
    out.push_back({1, s.posCode != 0});
    if (s.posCode) {
        out.push_back({3, uint32_t(s.posCode)});
        for (uint32_t v : s.v) out.push_back({s.posCode == 7 ? 24 : 8, v});
        if (!created) {
            out.push_back({1, s.hasExtras});
            if (s.hasExtras) {
                out.push_back({1, s.moveInstantly});
                if (!s.moveInstantly && level > 0) {
                    out.push_back({1, s.both});
                    if (!s.both) out.push_back({1, s.yOnly});
                    const bool carries[2] = {s.both || s.yOnly, s.both || !s.yOnly};
                    bool has[2][7] = {};
                    for (int axis = 0; axis < 2; ++axis) {
                        for (int i = 0; i < 7; ++i) {
                            if (kLevels[i] > level) continue;
                            // A point whose parent was not sent on this axis gets no presence bit,
                            // whatever its descriptor says.
                            if (i == 0 ? !carries[axis] : !has[axis][kParents[i]]) continue;
                            const PointDesc& p = s.points[i];
                            // Point 0 carries what the header says, without a presence bit.
                            const bool present = i == 0 || (axis == 0 ? p.hasY : p.hasXZ);
                            if (i != 0) out.push_back({1, present});
                            if (!present) continue;
                            // Deeper points are narrower: with interpBits 3, level 1 takes 7 bits
                            // and level 3 takes 5.
                            const int bits = interpBits + 5 - kLevels[i];
                            if (axis == 0) {
                                sendSigned(out, p.y, bits);
                            } else {
                                sendSigned(out, p.x, bits);
                                sendSigned(out, p.z, bits);
                            }
                            has[axis][i] = true;
                        }
                    }
                }
            }
        }
    }
    out.push_back({1, s.oriMask != 0});
    if (s.oriMask) {
        out.push_back({3, s.oriMask});
        for (int i = 0; i < 3; ++i)
            if (s.oriMask & (1u << i)) out.push_back({9, s.codes[i]});
    }
    return out;
}

}  // namespace enttest
