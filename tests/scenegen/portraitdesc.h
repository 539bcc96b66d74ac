// The costumed test figure of the portrait pictures: a five-bone skeleton (HIPS > WAIST > CHEST >
// NECK > HEAD) standing still, rigid box models for the legs, the chest and the head in one
// geometry file of the bone library, two checker textures, the entity type and its sequencer,
// and the body parts the costume's parts name. The generator writes it under
// tests/data/portrait; the portrait tests load it.
#pragma once

#include "anim/animtrack.h"
#include "renderer/modelkit.h"
#include "renderer/texkit.h"
#include "scenedesc.h"
#include "support/world/animwriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace portrait {

inline constexpr const char* kGeoPath = "player_library/veraviri_body.geo";
inline constexpr const char* kSkeletonPath = "player_library/animations/VERAVIRI/SKEL.anim";
inline constexpr const char* kStandPath = "player_library/animations/VERAVIRI/STAND.anim";
inline constexpr const char* kEntType = "Veraviri_Figure";
// The costume's geometry names ("file.geo/model" below the bone library).
inline constexpr const char* kLegsGeometry = "veraviri_body.geo/GEO_Veraviri_Legs";
inline constexpr const char* kChestGeometry = "veraviri_body.geo/GEO_Veraviri_Chest";
inline constexpr const char* kHeadGeometry = "veraviri_body.geo/GEO_Veraviri_Head";
inline constexpr const char* kTextures[2] = {"Veraviri_suit", "Veraviri_skin"};

// Bone ids of the skeleton (the bone table's HIPS .. HEAD).
inline constexpr int kBones[5] = {0, 1, 2, 3, 4};
// Each bone's place below its parent: the head bone stands 4.1 up.
inline constexpr float kBoneRise[5] = {2.2f, 0.35f, 0.5f, 0.8f, 0.25f};

// A box of half sizes (hx, hy, hz) whose centre is cy above its bone, in texture group tex.
inline vtrtest::GeoModelDesc box(const std::string& name, float hx, float hy, float hz, float cy, uint16_t tex) {
    vtrtest::GeoModelDesc m = modelkit::cube(name, 1, tex);
    for (std::size_t v = 0; v < m.verts.size(); v += 3) {
        m.verts[v] *= hx;
        m.verts[v + 1] = m.verts[v + 1] * hy + cy;
        m.verts[v + 2] *= hz;
    }
    m.min = {-hx, cy - hy, -hz};
    m.max = {hx, cy + hy, hz};
    m.radius = std::max(hx, std::max(hy, hz)) * 1.8f;
    return m;
}

inline vtrtest::GeoFileDesc geometry() {
    vtrtest::GeoFileDesc desc;
    desc.texNames = {kTextures[0], kTextures[1]};
    desc.headerName = "veraviri_body";
    // Legs and hips from the floor to the chest; the chest to the neck; the head above its bone.
    desc.models = {box("GEO_Veraviri_Legs", 0.45f, 1.42f, 0.25f, -0.78f, 0),
                   box("GEO_Veraviri_Chest", 0.62f, 0.5f, 0.3f, 0.3f, 0),
                   box("GEO_Veraviri_Head", 0.24f, 0.24f, 0.24f, 0.2f, 1)};
    return desc;
}

// The skeleton: its hierarchy and every bone's rise, one still frame.
inline vtrtest::AnimFileDesc animation(const std::string& name, int frames, bool skeleton) {
    vtrtest::AnimFileDesc desc;
    desc.name = name;
    desc.baseName = "VERAVIRI/SKEL";
    desc.length = float(frames - 1);
    for (int i = 0; i < 5; ++i) {
        vtrtest::AnimTrackDesc t;
        t.boneId = int8_t(kBones[i]);
        t.flags = kAnimRotFull | kAnimPosFull;
        for (int f = 0; f < frames; ++f) {
            t.rotations.push_back({0, 0, 0, 1});
            t.positions.push_back({0, kBoneRise[i], 0});
        }
        desc.tracks.push_back(t);
    }
    if (skeleton) {
        desc.hasHierarchy = true;
        desc.hierarchy.root = 0;
        desc.hierarchy.entries = {{1, -1, kBones[0]}, {2, -1, kBones[1]}, {3, -1, kBones[2]}, {4, -1, kBones[3]},
                                  {-1, -1, kBones[4]}};
    }
    return desc;
}

// A standing sway for the figure in the sample demo: the waist leans from side to side and the
// head turns against it, one swing in eighty frames, its last frame its first.
inline constexpr const char* kSwayPath = "player_library/animations/VERAVIRI/SWAY.anim";
inline constexpr const char* kSwayMove = "Move Sway\nFlags Cycle\nType Veraviri\nAnim veraviri/sway 0 80\nTEnd\nMEnd\n";
inline vtrtest::AnimFileDesc swayAnimation() {
    constexpr int kFrames = 81;
    vtrtest::AnimFileDesc desc = animation("VERAVIRI/SWAY", kFrames, false);
    for (int f = 0; f < kFrames; ++f) {
        const float phase = 2 * 3.14159265f * float(f) / float(kFrames - 1);
        const float lean = 0.14f * std::sin(phase), turn = -0.4f * std::sin(phase);
        desc.tracks[1].rotations[size_t(f)] = {0, 0, std::sin(lean / 2), std::cos(lean / 2)};
        desc.tracks[4].rotations[size_t(f)] = {0, std::sin(turn / 2), 0, std::cos(turn / 2)};
    }
    return desc;
}

inline textest::Bytes suit() {
    const uint8_t a[4] = {40, 70, 160, 255}, b[4] = {60, 100, 200, 255};
    return scene::checkerTexture(std::string("portrait/") + kTextures[0], a, b);
}
inline textest::Bytes skin() {
    const uint8_t a[4] = {225, 180, 140, 255}, b[4] = {205, 160, 120, 255};
    return scene::checkerTexture(std::string("portrait/") + kTextures[1], a, b);
}

// The text files, by path below the game folder.
inline std::vector<std::pair<std::string, std::string>> texts() {
    return {
        {"ent_types/Veraviri_Figure.txt",
         "Type\n\tSequencer veraviri.txt\n\tSequencerType Veraviri\n\tSelection Bones\n\tCapsuleSize 1.5 4.6 1.5\n"
         "\tMinimumAmbient 0.3\nEnd\n"},
        {"sequencers/veraviri.statebits", "StateBit Veraviri\n"},
        {"sequencers/veraviri.txt",
         "Sequencer\nTypeDef Veraviri\nBaseSkeleton veraviri/skel\nTypeDefEnd\n"
         "Move Ready\nFlags Cycle\nType Veraviri\nAnim veraviri/stand 0 0\nTEnd\nMEnd\nSeqEnd\n"},
        {"menu/costume/veraviri.bp",
         "BodyPart\n\tName Pants\n\tBoneCount 1\n\tGeoName HIPS\n\tTexName Pants\n\tBaseName Vrx_Pants\nEnd\n\n"
         "BodyPart\n\tName Chest\n\tBoneCount 1\n\tGeoName CHEST\n\tTexName Chest\n\tBaseName Vrx_Chest\nEnd\n\n"
         "BodyPart\n\tName Head\n\tBoneCount 1\n\tGeoName HEAD\n\tTexName Head\n\tBaseName Vrx_Head\nEnd\n"},
    };
}

}  // namespace portrait
