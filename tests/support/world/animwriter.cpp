// Animation file writer for tests and fuzz seeds.
#include "support/world/animwriter.h"

#include <algorithm>
#include <cmath>

#include "support/world/geowriter.h"

namespace vtrtest {

namespace {

constexpr float kPi = 3.14159265f;

// Packs one component into 12 bits. Once the largest component of a unit quaternion is left out,
// the others lie within about ±0.7071, and both scales spread that range over 0 to 4095. Zero
// gives 2048 on either, but 0.5 gives 3496 on the linear scale and 3413 on the arcsine one.
unsigned quantize(float x, bool sineTable) {
    // The clamp to ±1 comes before asin, which gives NaN for input even slightly outside that
    // range.
    double v = sineTable ? (std::asin(std::clamp(x, -1.0f, 1.0f)) + kPi / 4) * 4096.0 / (kPi / 2)
                         : (x + std::sqrt(2.0) / 2) / std::sqrt(2.0) * 4096.0;
    return static_cast<unsigned>(std::clamp(std::lround(v), 0L, 4095L));
}

int16_t toShort(float x, float scale) {
    // Values past the 16-bit range saturate instead of wrapping: at a scale of 1/32000, anything
    // above about 1.024 is stored as 32767.
    return static_cast<int16_t>(std::clamp(std::lround(x / scale), -32768L, 32767L));
}

void putName(std::string& out, const std::string& name) {
    // Cutting at 255 characters leaves at least one zero byte in the 256-byte field, so a long
    // name still ends in a terminator.
    std::string n = name.substr(0, 255);
    n.resize(256, '\0');
    out += n;
}

}  // namespace

std::array<uint8_t, 5> animEncodeQuat5(const std::array<float, 4>& in, bool sineTable) {
    std::array<float, 4> q = in;
    int k = 0;
    for (int i = 1; i < 4; ++i) {
        if (std::fabs(q[i]) > std::fabs(q[k])) k = i;
    }
    // A quaternion and its negation are the same rotation, so making the omitted component
    // positive lets it be rebuilt as a positive square root without storing a sign.
    if (q[k] < 0) {
        for (float& c : q) c = -c;
    }
    unsigned v[3];
    for (int i = 0, j = 0; i < 4; ++i) {
        if (i != k) v[j++] = quantize(q[i], sineTable);
    }
    // The first value is split: its top 4 bits share a byte with the index k, and its low 8 bits
    // head this word. The identity (0, 0, 0, 1) has k = 3 and three values of 0x800, giving the
    // bytes 38 00 08 80 00.
    uint32_t w = ((v[0] & 0xFFu) << 24) | (v[1] << 12) | v[2];
    return {static_cast<uint8_t>((k << 4) | (v[0] >> 8)), static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
            static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 24)};
}

std::string animWriteFile(const AnimFileDesc& desc, AnimFileLayout* layout) {
    // These sizes must match the bytes put below, because the key offsets are computed from them
    // before the header and track table are written. With two tracks the keys start at 548 + 40 =
    // 588.
    constexpr size_t kHeader = 548, kTrack = 20;
    std::string keys;
    std::vector<size_t> rotAt, posAt;
    const size_t keysStart = kHeader + kTrack * desc.tracks.size();
    for (const AnimTrackDesc& t : desc.tracks) {
        rotAt.push_back(keysStart + keys.size());
        for (const auto& q : t.rotations) {
            if (t.flags & 0x1) {
                for (float c : q) putF32(keys, c);
            } else if (t.flags & (0x2 | 0x80)) {
                // Flag 0x2 picks the linear scale and wins when 0x80 is set too.
                auto k = animEncodeQuat5(q, !(t.flags & 0x2));
                keys.append(reinterpret_cast<const char*>(k.data()), k.size());
            } else if (t.flags & 0x4) {
                for (float c : q) putU16(keys, static_cast<uint16_t>(toShort(c, 0.0001f)));
            }
        }
        posAt.push_back(keysStart + keys.size());
        for (const auto& p : t.positions) {
            if (t.flags & 0x8) {
                for (float c : p) putF32(keys, c);
            } else if (t.flags & 0x10) {
                for (float c : p) putU16(keys, static_cast<uint16_t>(toShort(c, 1.0f / 32000.0f)));
            }
        }
    }
    std::string out;
    putName(out, desc.name);
    putU32(out, 0);
    putName(out, desc.baseName);
    putF32(out, 0);
    putF32(out, desc.length);
    putU32(out, static_cast<uint32_t>(kHeader));
    putU32(out, static_cast<uint32_t>(desc.tracks.size()));
    out.append(8, '\0');
    const size_t hierarchyAt = keysStart + keys.size();
    putU32(out, desc.hasHierarchy ? static_cast<uint32_t>(hierarchyAt) : 0);
    putU32(out, 0);
    for (size_t i = 0; i < desc.tracks.size(); ++i) {
        const AnimTrackDesc& t = desc.tracks[i];
        putU32(out, static_cast<uint32_t>(rotAt[i]));
        putU32(out, static_cast<uint32_t>(posAt[i]));
        putU32(out, 0);
        putU16(out, static_cast<uint16_t>(t.rotations.size()));
        putU16(out, static_cast<uint16_t>(t.positions.size()));
        out.push_back(static_cast<char>(t.boneId));
        out.push_back(static_cast<char>(t.flags));
        out.append(2, '\0');
    }
    out += keys;
    if (desc.hasHierarchy) {
        putU32(out, static_cast<uint32_t>(desc.hierarchy.root));
        for (const auto& e : desc.hierarchy.entries) {
            for (int32_t v : e) putU32(out, static_cast<uint32_t>(v));
        }
    }
    if (layout) {
        layout->tableOffset = kHeader;
        layout->rotOffsets = rotAt;
        layout->posOffsets = posAt;
    }
    return out;
}

}  // namespace vtrtest
