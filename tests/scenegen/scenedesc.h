// The sample scene: a ground plane, textured boxes and a skinned figure in one geometry file,
// two ".texture" files and a trick. The generator writes it; tests draw it.
#pragma once

#include "renderer/modelkit.h"
#include "renderer/texkit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace scene {

inline constexpr const char* kGeoPath = "object_library/scene/veraviri_scene.geo";
inline constexpr const char* kTrickPath = "tricks/veraviri_scene.txt";
inline constexpr const char* kTextures[2] = {"Veraviri_grass", "Veraviri_crate"};

inline vtrtest::GeoFileDesc geometry() {
    vtrtest::GeoFileDesc desc;
    desc.texNames = {"Veraviri_grass", "Veraviri_crate"};
    // The ground: a quad turned into the xz plane, facing up.
    vtrtest::GeoModelDesc ground = modelkit::quad("Veraviri_ground", 6);
    for (std::size_t v = 0; v < ground.verts.size(); v += 3) {
        const float y = ground.verts[v + 1];
        ground.verts[v + 1] = 0;
        ground.verts[v + 2] = -y;
    }
    for (std::size_t v = 0; v < ground.norms.size(); v += 3) {
        ground.norms[v + 1] = 1;
        ground.norms[v + 2] = 0;
    }
    for (float& st : ground.sts) st *= 4;
    ground.min = {-6, 0, -6};
    ground.max = {6, 0, 6};
    vtrtest::GeoModelDesc box = modelkit::cube("Veraviri_box", 0.75f, 1);
    vtrtest::GeoModelDesc figure = modelkit::skinnedStrip("GEO_Veraviri_figure");
    figure.texRuns = {{1, 2}};
    desc.models = {ground, box, figure};
    return desc;
}

// An 8 x 8 two-colour checker (RGBA bytes), as a ".texture" file holding a plain DDS image; the
// name is the one the file records (its folder below "texture_library", then its name).
inline textest::Bytes checkerTexture(const std::string& name, const uint8_t a[4], const uint8_t b[4]) {
    textest::Bytes pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint8_t* c = ((x / 2 + y / 2) % 2) ? a : b;
            // BGRA in memory for the masks of rgba8888 (red 0xFF0000).
            pixels.insert(pixels.end(), {c[2], c[1], c[0], c[3]});
        }
    textest::Header header;
    header.width = 8;
    header.height = 8;
    return textest::textureFile(header, name, {}, textest::ddsPayload(textest::rgba8888(), 8, 8, 1, pixels));
}

inline textest::Bytes grass() {
    const uint8_t a[4] = {60, 150, 50, 255}, b[4] = {90, 180, 70, 255};
    return checkerTexture(std::string("scene/") + kTextures[0], a, b);
}
inline textest::Bytes crate() {
    const uint8_t a[4] = {170, 110, 50, 255}, b[4] = {120, 70, 30, 255};
    return checkerTexture(std::string("scene/") + kTextures[1], a, b);
}

inline const char* trickText() {
    return "Trick Veraviri_box\n"
           "\tTintColor0 255 230 200\n"
           "End\n";
}

}  // namespace scene
