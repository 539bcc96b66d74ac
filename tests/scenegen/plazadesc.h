// The plaza of the run folder: a paved square walled round, with a few textured buildings, street
// lamps with omni lights, crates and the sample scene's skinned figure, in the client's own map,
// library and geometry formats, with a short demo whose camera circles the square. What stands
// on the square is solid: a walker stands on the paving and stops at the walls and houses.
#pragma once

#include "scenedesc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace plaza {

inline constexpr const char* kGeoPath = "object_library/veraviri/plaza.geo";
inline constexpr const char* kRootNamesPath = "object_library/veraviri/plaza.rootnames";
inline constexpr const char* kLibraryTextPath = "object_library/veraviri/plaza.txt";
inline constexpr const char* kMapPath = "maps/Veraviri/Plaza/Plaza.txt";
inline constexpr const char* kScenePath = "scenes/veraviri_plaza.txt";
// The scene the client loads whenever no map names one (the login, a reset between maps).
inline constexpr const char* kDefaultScenePath = "scenes/default_scene.txt";
inline constexpr const char* kSkyPath = "scenes/skies/veraviri_plaza_sky.txt";
inline constexpr const char* kShellSkyPath = "scenes/skies/veraviri_shell_sky.txt";
inline constexpr const char* kDemoName = "sample";

// Half the paved square's side, and the wall round it (standing on the paving's edge).
inline constexpr float kHalf = 24;
inline constexpr float kWallHeight = 2.5f, kWallThickness = 0.5f;

// Texture slots of the geometry file, in the order of texNames.
enum Tex : uint16_t { kPaving, kBrick, kPlaster, kRoof, kStone, kCrate, kSkyDay, kSkyNight, kSun, kMoon, kClouds };
inline const char* const kTexNames[] = {"Veraviri_paving", "Veraviri_brick",    "Veraviri_plaster", "Veraviri_roof",
                                        "Veraviri_stone",  "Veraviri_crate",    "Veraviri_skyday",  "Veraviri_skynight",
                                        "Veraviri_sun",    "Veraviri_moon",     "Veraviri_clouds"};
inline constexpr const char* kTrickPath = "tricks/veraviri_plaza.txt";

// A box of the given size standing on y = 0, its texture repeated once every `tile` units.
inline vtrtest::GeoModelDesc box(const std::string& name, float sx, float sy, float sz, uint16_t tex,
                                 float tile = 2) {
    vtrtest::GeoModelDesc m = modelkit::cube(name, 1, tex);
    const float half[3] = {sx / 2, sy / 2, sz / 2};
    for (std::size_t v = 0; v < m.verts.size(); v += 3) {
        const float n[3] = {m.norms[v], m.norms[v + 1], m.norms[v + 2]};
        // The two sizes across the face scale its texture coordinates.
        float across[2];
        int k = 0;
        for (int a = 0; a < 3 && k < 2; ++a)
            if (n[a] == 0) across[k++] = half[a] * 2;
        const std::size_t st = v / 3 * 2;
        m.sts[st] *= across[0] / tile;
        m.sts[st + 1] *= across[1] / tile;
        m.verts[v] *= half[0];
        m.verts[v + 1] = m.verts[v + 1] * half[1] + half[1];
        m.verts[v + 2] *= half[2];
    }
    m.min = {-half[0], 0, -half[2]};
    m.max = {half[0], sy, half[2]};
    m.radius = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    return m;
}

// The model made solid: a collision octree of one cell holding every triangle, over a cube (a
// power of two on a side) round the model's box.
inline vtrtest::GeoModelDesc solid(vtrtest::GeoModelDesc m) {
    vtrtest::GeoGridCell root;
    for (std::size_t t = 0; t < m.tris.size() / 3; ++t) root.tris.push_back(uint16_t(t));
    m.gridCells = vtrtest::geoWriteCellTree({root});
    float extent = 0;
    for (int a = 0; a < 3; ++a) extent = std::fmax(extent, m.max[std::size_t(a)] - m.min[std::size_t(a)] + 2);
    float size = 1;
    while (size < extent) size *= 2;
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    m.grid = {0, bits(m.min[0] - 1), bits(m.min[1] - 1), bits(m.min[2] - 1), bits(size), 0, 0, 0};
    return m;
}

// A sphere of rings x segments quads round the origin, seen from outside or (a sky dome) from
// inside; t runs from 0 at the bottom to 1 at the top, so a gradient texture shades it by height.
inline vtrtest::GeoModelDesc sphere(const std::string& name, float radius, uint16_t tex, bool inside) {
    constexpr int kRings = 8, kSegments = 16;
    constexpr float kPi = 3.14159265f;
    vtrtest::GeoModelDesc m;
    m.name = name;
    for (int r = 0; r <= kRings; ++r)
        for (int g = 0; g <= kSegments; ++g) {
            const float up = -kPi / 2 + kPi * float(r) / kRings, round = 2 * kPi * float(g) / kSegments;
            const float n[3] = {std::cos(up) * std::cos(round), std::sin(up), std::cos(up) * std::sin(round)};
            for (float c : n) m.verts.push_back(c * radius);
            for (float c : n) m.norms.push_back(inside ? -c : c);
            m.sts.push_back(float(g) / kSegments);
            m.sts.push_back(float(r) / kRings);
        }
    for (int r = 0; r < kRings; ++r)
        for (int g = 0; g < kSegments; ++g) {
            const int a = r * (kSegments + 1) + g, b = a + kSegments + 1;
            // Seen from outside: (a, b, a + 1) runs counter-clockwise; a dome turns it round.
            if (inside) m.tris.insert(m.tris.end(), {a, a + 1, b, a + 1, b + 1, b});
            else m.tris.insert(m.tris.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    m.texRuns = {{tex, uint16_t(kRings * kSegments * 2)}};
    m.min = {-radius, -radius, -radius};
    m.max = {radius, radius, radius};
    m.radius = radius;
    return m;
}

inline vtrtest::GeoFileDesc geometry() {
    vtrtest::GeoFileDesc desc;
    desc.texNames.assign(std::begin(kTexNames), std::end(kTexNames));
    // The paving: a grid in the xz plane, facing up (wound as the kit's quads, turned from xy).
    constexpr int kCells = 12;
    vtrtest::GeoModelDesc paving;
    paving.name = "Veraviri_paving";
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) {
            const float u = float(i) / kCells, v = float(j) / kCells;
            paving.verts.insert(paving.verts.end(), {-kHalf + 2 * kHalf * u, 0, kHalf - 2 * kHalf * v});
            paving.norms.insert(paving.norms.end(), {0, 1, 0});
            paving.sts.insert(paving.sts.end(), {u * 12, v * 12});
        }
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            const int a = j * (kCells + 1) + i, b = a + 1, c = a + kCells + 2, d = a + kCells + 1;
            paving.tris.insert(paving.tris.end(), {a, b, c, a, c, d});
        }
    paving.min = {-kHalf, 0, -kHalf};
    paving.max = {kHalf, 0, kHalf};
    paving.radius = kHalf * 1.42f;
    paving.texRuns = {{kPaving, uint16_t(kCells * kCells * 2)}};
    vtrtest::GeoModelDesc figure = modelkit::skinnedStrip("GEO_Veraviri_figure");
    figure.texRuns = {{kCrate, 2}};
    desc.models = {solid(paving),
                   solid(box("Veraviri_house", 6, 5, 6, kBrick)),
                   solid(box("Veraviri_hall", 10, 4, 6, kPlaster)),
                   solid(box("Veraviri_roof", 6.6f, 0.6f, 6.6f, kRoof)),
                   solid(box("Veraviri_hallroof", 10.6f, 0.6f, 6.6f, kRoof)),
                   solid(box("Veraviri_tower", 3, 12, 3, kStone)),
                   solid(box("Veraviri_lamp", 0.2f, 3, 0.2f, kStone, 0.5f)),
                   solid(box("Veraviri_crate", 1, 1, 1, kCrate, 1)),
                   // The square's wall, along one edge of the paving.
                   solid(box("Veraviri_wall", 2 * kHalf + kWallThickness, kWallHeight, kWallThickness, kStone)),
                   figure,
                   // The sky: a dome for the day and one for the night, inside the far plane, and a
                   // sun and a moon on their orbits 8,000 units out (the part of a name after "__"
                   // names its trick). The sky asks for the sun's glow as "Veraviri_sunglow__",
                   // which finds this model by the name before its "__" and leaves it its trick.
                   sphere("Veraviri_skyday", 9000, kSkyDay, true),
                   sphere("Veraviri_skynight", 9000, kSkyNight, true),
                   sphere("Veraviri_sun__VeraviriSun", 300, kSun, false),
                   sphere("Veraviri_moon__VeraviriMoon", 220, kMoon, false),
                   sphere("Veraviri_sunglow__VeraviriSunGlow", 700, kSun, false),
                   // A layer of clouds just inside the domes, its texture clear but for a band of
                   // puffs over the horizon.
                   sphere("Veraviri_clouds", 8500, kClouds, true)};
    return desc;
}

// One "Def NAME" per root model, as the library's root-names file lists them.
inline std::string rootNames() {
    std::string text;
    for (const vtrtest::GeoModelDesc& m : geometry().models)
        text += "Def " + m.name + "\n\tObj veraviri/" + m.name + "\nEnd\n\n";
    return text;
}

// An 8 x 32 texture fading from `bottom` (t = 0) to `top` (t = 1), for the sky domes.
inline textest::Bytes gradientTexture(const std::string& name, const uint8_t bottom[3], const uint8_t top[3]) {
    constexpr int kW = 8, kH = 32;
    textest::Bytes pixels;
    for (int y = 0; y < kH; ++y) {
        const float t = float(y) / (kH - 1);
        for (int x = 0; x < kW; ++x) {
            uint8_t c[3];
            for (int k = 0; k < 3; ++k) c[k] = uint8_t(float(bottom[k]) + (float(top[k]) - float(bottom[k])) * t + 0.5f);
            // BGRA in memory for the masks of rgba8888 (red 0xFF0000).
            pixels.insert(pixels.end(), {c[2], c[1], c[0], 255});
        }
    }
    textest::Header header;
    header.width = kW;
    header.height = kH;
    return textest::textureFile(header, name, {}, textest::ddsPayload(textest::rgba8888(), kW, kH, 1, pixels));
}

// The clouds' 128 x 64 texture: white puffs along the rows just above the horizon of the layer,
// clear elsewhere.
inline textest::Bytes cloudTexture(const std::string& name) {
    constexpr int kW = 128, kH = 64;
    constexpr float kPi = 3.14159265f;
    textest::Bytes pixels;
    for (int y = 0; y < kH; ++y) {
        const float v = float(y) / (kH - 1);
        const float band = std::max(0.0f, 1 - std::fabs(v - 0.53f) / 0.05f);
        for (int x = 0; x < kW; ++x) {
            const float u = float(x) / kW;
            const float puff = std::max(0.0f, std::sin(2 * kPi * 16 * u) * std::cos(2 * kPi * 5 * u));
            const uint8_t a = uint8_t(std::clamp(220.0f * band * std::sqrt(puff), 0.0f, 220.0f));
            pixels.insert(pixels.end(), {250, 246, 244, a});
        }
    }
    textest::Header header;
    header.width = kW;
    header.height = kH;
    header.flags = 1;  // the texture has alpha
    header.alpha = 1;
    return textest::textureFile(header, name, {}, textest::ddsPayload(textest::rgba8888(), kW, kH, 1, pixels));
}

inline textest::Bytes texture(Tex which) {
    const std::string name = std::string("veraviri/") + kTexNames[which];
    if (which == kClouds) return cloudTexture(name);
    static const uint8_t gradients[][2][3] = {
        {{205, 220, 238}, {60, 110, 200}},  // day: pale at the horizon, deep blue above
        {{28, 34, 72}, {4, 6, 22}},         // night
    };
    if (which == kSkyDay || which == kSkyNight) {
        const auto& g = gradients[which - kSkyDay];
        return gradientTexture(name, g[0], g[1]);
    }
    static const uint8_t colours[][2][4] = {
        {{150, 145, 135, 255}, {120, 116, 108, 255}},  // paving
        {{160, 70, 50, 255}, {130, 55, 40, 255}},      // brick
        {{220, 205, 170, 255}, {200, 185, 150, 255}},  // plaster
        {{70, 80, 110, 255}, {50, 60, 90, 255}},       // roof
        {{125, 125, 130, 255}, {100, 100, 108, 255}},  // stone
        {{170, 110, 50, 255}, {120, 70, 30, 255}},     // crate
        {{0, 0, 0, 0}, {0, 0, 0, 0}},                  // (sky domes above)
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{255, 240, 190, 255}, {255, 228, 160, 255}},  // sun
        {{225, 228, 240, 255}, {190, 195, 210, 255}},  // moon
    };
    return scene::checkerTexture(name, colours[which][0], colours[which][1]);
}

// The sky's models are lit by nothing and fogged by nothing; the domes write no depth, so the
// sun and moon show through them. The sun's glow adds its light to whatever is behind it.
inline const char* trickText() {
    return "Trick Veraviri_skyday\n\tTrickFlags NoFog NoZWrite\n\tObjFlags FullBright\nEnd\n"
           "Trick Veraviri_skynight\n\tTrickFlags NoFog NoZWrite\n\tObjFlags FullBright\nEnd\n"
           "Trick VeraviriSun\n\tTrickFlags NoFog\n\tObjFlags FullBright\nEnd\n"
           "Trick VeraviriSunGlow\n\tTrickFlags Additive NoFog NoZWrite\n\tObjFlags FullBright\nEnd\n"
           "Trick VeraviriMoon\n\tTrickFlags NoFog\n\tObjFlags FullBright\nEnd\n"
           "Trick Veraviri_clouds\n\tTrickFlags NoFog NoZWrite\n\tObjFlags FullBright\nEnd\n";
}

// The map's scene file: its sky and a grey ambient light for the characters. The light follows
// the sky at once: a demo sets its hour after the map (and its sky) loaded.
inline const char* sceneText() {
    return "Sky veraviri_plaza_sky.txt\n"
           "SkyFadeRate 1\n"
           "AmbientColor 140 140 150\n";
}

// The scene of no map (the login, the creation screens, the moments between maps): a sky of its
// own that draws nothing, so that the front end's screens show what they draw themselves over
// the shell's dark blue, and the last map's sky goes with the map.
inline const char* defaultSceneText() {
    return "Sky veraviri_shell_sky.txt\n"
           "SkyFadeRate 1\n"
           "ToneMapWeight 0.4\n";
}

// That sky: no dome, sun or moon, the shell's plain background colour and the renderer's own
// starting light (ambient 0.15, diffuse 0.19, luminance 1, tone mapping 0.4, no depth of field:
// its blur would reach the screens' own art), fog far beyond anything the front end shows.
inline const char* shellSkyText() {
    return "suntime\n"
           "\tTime 12\n"
           "\tBackGroundColor 12.8 15.36 25.6\n"
           "\tAmbient 155.4 155.4 155.4\n"
           "\tDiffuse 196.9 196.9 196.9\n"
           "\tLuminance 255\n"
           "\tDOFNearValue 0\n"
           "\tDOFFarValue 0\n"
           "\tFogColor 12.8 15.36 25.6\n"
           "\tFogDist 20000 40000\n"
           "End\n";
}

// The plaza's day: a bright noon under a pale blue haze, a dark blue night, each with its own
// dome and fog far out over the square, a morning mist that hides the far side of it and a warm
// dusk at half past seven. The sun's orbit sets it low over the wall the camera faces at dusk,
// the moon's stands low over it at midnight; clouds drift over the horizon from five to nine.
inline const char* skyText() {
    return "sun\n"
           "\tMoonName Veraviri_sun__VeraviriSun 1 0 180 200\n"
           "\tMoonName Veraviri_moon__VeraviriMoon 1 85 0 0\n"
           "\tCloudFadeTime 5 21\n"
           "End\n"
           "cloud\n"
           "\tName Veraviri_clouds\n"
           "End\n"
           "suntime\n"
           "\tTime 12\n"
           "\tAmbient 260 260 270\n"
           "\tDiffuse 420 400 360\n"
           "\tBackGroundColor 150 175 210\n"
           "\tFogColor 190 205 228\n"
           "\tFogDist 80 400\n"
           "\tSkyName Veraviri_skyday\n"
           "\tSunScale 1\n"
           "\tSunAlpha 255\n"
           "\tMoonAlpha 0\n"
           "End\n"
           "suntime\n"
           "\tTime 0\n"
           "\tAmbient 90 100 170\n"
           "\tDiffuse 70 90 170\n"
           "\tBackGroundColor 12 16 40\n"
           "\tFogColor 20 26 50\n"
           "\tFogDist 40 260\n"
           "\tSkyName Veraviri_skynight\n"
           "\tSunAlpha 0\n"
           "\tMoonAlpha 255\n"
           "End\n"
           "suntime\n"
           "\tTime 6\n"
           "\tAmbient 200 190 190\n"
           "\tDiffuse 260 220 200\n"
           "\tBackGroundColor 200 196 200\n"
           "\tFogColor 214 210 214\n"
           "\tFogDist 8 60\n"
           "\tSkyName Veraviri_skyday\n"
           "\tSunAlpha 160\n"
           "\tMoonAlpha 0\n"
           "End\n"
           "suntime\n"
           "\tTime 19.5\n"
           "\tAmbient 210 170 150\n"
           "\tDiffuse 330 230 170\n"
           "\tBackGroundColor 220 160 120\n"
           "\tFogColor 200 160 140\n"
           "\tFogDist 80 400\n"
           "\tSkyName Veraviri_skyday\n"
           "\tSunScale 1.4\n"
           "\tSunAlpha 255\n"
           "\tMoonAlpha 0\n"
           "End\n";
}

// A placement in the map: a def or model name, a position and a turn about y in degrees.
struct Place {
    std::string name;
    float x, y, z;
    float yaw = 0;
};

// A def of the map: its model (or none) and its children.
struct Def {
    std::string name;
    std::string obj;  // "veraviri/<model>" or empty
    std::vector<Place> children;
    bool light = false;  // a warm omni light at the def's origin
};

inline std::vector<Def> defs() {
    std::vector<Def> d;
    d.push_back({"grpVeraviriHouse", "", {{"grpVeraviriHouseBody", 0, 0, 0}, {"grpVeraviriHouseRoof", 0, 5, 0}}});
    d.push_back({"grpVeraviriHouseBody", "veraviri/Veraviri_house", {}});
    d.push_back({"grpVeraviriHouseRoof", "veraviri/Veraviri_roof", {}});
    d.push_back({"grpVeraviriHall", "", {{"grpVeraviriHallBody", 0, 0, 0}, {"grpVeraviriHallRoof", 0, 4, 0}}});
    d.push_back({"grpVeraviriHallBody", "veraviri/Veraviri_hall", {}});
    d.push_back({"grpVeraviriHallRoof", "veraviri/Veraviri_hallroof", {}});
    d.push_back({"grpVeraviriTower", "veraviri/Veraviri_tower", {}});
    // The light is a child of its own: a def that holds a light is an editor object, which the
    // walk never draws, with all below it.
    d.push_back({"grpVeraviriLamp", "", {{"grpVeraviriLampPost", 0, 0, 0}, {"grpVeraviriLampLight", 0, 3, 0}}});
    d.push_back({"grpVeraviriLampPost", "veraviri/Veraviri_lamp", {}});
    d.push_back({"grpVeraviriLampLight", "", {}, true});
    d.push_back({"grpVeraviriCrate", "veraviri/Veraviri_crate", {}});
    d.push_back({"grpVeraviriFigure", "veraviri/GEO_Veraviri_figure", {}});
    d.push_back({"grpVeraviriPaving", "veraviri/Veraviri_paving", {}});
    d.push_back({"grpVeraviriWall", "veraviri/Veraviri_wall", {}});
    return d;
}

// The root references of the map: the paving and its walls, buildings round the square, lamps at
// its corners.
inline std::vector<Place> refs() {
    return {
        {"grpVeraviriPaving", 0, 0, 0},
        {"grpVeraviriWall", 0, 0, kHalf},
        {"grpVeraviriWall", 0, 0, -kHalf},
        {"grpVeraviriWall", kHalf, 0, 0, 90},
        {"grpVeraviriWall", -kHalf, 0, 0, 90},
        {"grpVeraviriHouse", -12, 0, -12},
        {"grpVeraviriHouse", 12, 0, -13, 90},
        {"grpVeraviriHall", 0, 0, -16},
        {"grpVeraviriHouse", -14, 0, 6, 90},
        {"grpVeraviriTower", 13, 0, 8},
        {"grpVeraviriLamp", -6, 0, -6},
        {"grpVeraviriLamp", 6, 0, -6},
        {"grpVeraviriLamp", -6, 0, 6},
        {"grpVeraviriLamp", 6, 0, 6},
        {"grpVeraviriCrate", 3, 0, -3},
        {"grpVeraviriCrate", 3.6f, 0, -1.8f, 30},
        {"grpVeraviriCrate", 3.3f, 1, -2.5f, 15},
        {"grpVeraviriFigure", 0, 1, 0},
    };
}

// The figure of the demo, standing near the middle of the square facing the camera's path: the
// sample folder's costumed figure (its three parts) as the demo's player, swaying.
inline constexpr int kFigureId = 1;
inline constexpr const char* kFigureName = "Oravenna Quell";
inline constexpr float kFigurePos[3] = {2.5f, 0, 4.5f};
inline constexpr float kFigurePyr[3] = {0, 0.6f, 0};

// The demo's camera: a slow half circle round the square at eye height, looking at its middle.
// Times in milliseconds; pyr in radians.
struct CameraKey {
    int ms;
    float pos[3];
    float pyr[3];
};

inline std::vector<CameraKey> cameraPath() {
    std::vector<CameraKey> keys;
    constexpr int kKeys = 25;
    constexpr float kPi = 3.14159265f;
    for (int i = 0; i < kKeys; ++i) {
        const float a = kPi * 0.25f + kPi * 0.5f * float(i) / float(kKeys - 1);
        const float radius = 20, height = 6;
        const float x = radius * std::cos(a), z = radius * std::sin(a);
        // The camera looks down its -z: the yaw that points it at the middle.
        const float yaw = std::atan2(x, z);
        const float pitch = std::atan2(height - 1, radius);
        keys.push_back({i * 125, {x, height, z}, {pitch, yaw, 0}});
    }
    return keys;
}

}  // namespace plaza
