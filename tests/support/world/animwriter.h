// Writes animation files (".anim") with every key encoding, for tests and fuzz seeds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vtrtest {

struct AnimTrackDesc {
    int8_t boneId = 0;
    uint8_t flags = 0;   // one rotation and at most one position encoding
    std::vector<std::array<float, 4>> rotations;   // x, y, z, w
    std::vector<std::array<float, 3>> positions;
};

struct AnimHierarchyDesc {
    int32_t root = 0;
    std::vector<std::array<int32_t, 3>> entries;   // first child, next sibling, bone id
};

struct AnimFileDesc {
    std::string name = "Veraviri";
    std::string baseName;
    float length = 0;
    std::vector<AnimTrackDesc> tracks;
    bool hasHierarchy = false;
    AnimHierarchyDesc hierarchy;
};

// Where the track table and key runs lie, for tests that damage them.
struct AnimFileLayout {
    size_t tableOffset = 0;
    std::vector<size_t> rotOffsets, posOffsets;
};

std::string animWriteFile(const AnimFileDesc& desc, AnimFileLayout* layout = nullptr);
// A 5-byte key: the largest component left out, the quaternion negated when it is negative.
std::array<uint8_t, 5> animEncodeQuat5(const std::array<float, 4>& q, bool sineTable);

}  // namespace vtrtest
