// Small models written by the geometry writer and loaded by the real loader: a quad, a cube, a
// mesh of two texture groups sharing an edge, and a skinned strip.
#pragma once

#include "anim/geo.h"
#include "anim/model.h"
#include "support/world/geowriter.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace modelkit {

// A unit quad in the xy plane facing +z, s along x and t along y.
inline vtrtest::GeoModelDesc quad(const std::string& name, float half = 1) {
    vtrtest::GeoModelDesc m;
    m.name = name;
    m.verts = {-half, -half, 0, half, -half, 0, half, half, 0, -half, half, 0};
    m.norms = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    m.sts = {0, 0, 1, 0, 1, 1, 0, 1};
    m.tris = {0, 1, 2, 0, 2, 3};
    m.texRuns = {{0, 2}};
    m.radius = half * 1.5f;
    m.min = {-half, -half, 0};
    m.max = {half, half, 0};
    return m;
}

// A cube of half side half around the origin: four vertices a face, faces wound outwards.
inline vtrtest::GeoModelDesc cube(const std::string& name, float half = 1, uint16_t texture = 0) {
    vtrtest::GeoModelDesc m;
    m.name = name;
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        // Two axes spanning the face, chosen so that u x v = n.
        float u[3] = {n[f][1], n[f][2], n[f][0]};
        float v[3] = {n[f][1] * u[2] - n[f][2] * u[1], n[f][2] * u[0] - n[f][0] * u[2], n[f][0] * u[1] - n[f][1] * u[0]};
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        const int base = int(m.verts.size() / 3);
        for (const auto& c : corners) {
            for (int k = 0; k < 3; ++k) m.verts.push_back(half * (n[f][k] + c[0] * u[k] + c[1] * v[k]));
            for (int k = 0; k < 3; ++k) m.norms.push_back(n[f][k]);
            m.sts.push_back((c[0] + 1) / 2);
            m.sts.push_back((c[1] + 1) / 2);
        }
        for (int i : {0, 1, 2, 0, 2, 3}) m.tris.push_back(base + i);
    }
    m.texRuns = {{texture, 12}};
    m.radius = half * 1.8f;
    m.min = {-half, -half, -half};
    m.max = {half, half, half};
    return m;
}

// Two triangles of one quad in two texture groups; vertices 0 and 2 are shared.
inline vtrtest::GeoModelDesc twoGroups(const std::string& name) {
    vtrtest::GeoModelDesc m = quad(name);
    m.texRuns = {{0, 1}, {1, 1}};
    return m;
}

// A strip of four vertices on two bones: bytes of bone ids (slot x 3) and first weights.
inline vtrtest::GeoModelDesc skinnedStrip(const std::string& name) {
    vtrtest::GeoModelDesc m = quad(name);
    m.matidxs = {0, 3, 0, 3, 3, 0, 3, 0};
    m.weights = {255, 128, 0, 64};
    m.boneInfo.assign(72, 0);
    return m;
}

// Writes the models into <folder>/object_library/<file>.geo and loads it; the models by name.
struct Loaded {
    GeoLoadData* gld = nullptr;
    Model* find(const char* name) const {
        for (int i = 0; gld && i < gld->header.modelCount; ++i)
            if (std::strcmp(gld->header.models[i]->name, name) == 0) return gld->header.models[i];
        return nullptr;
    }
};

inline Loaded load(const std::string& file, const std::vector<vtrtest::GeoModelDesc>& models,
                   const std::vector<std::string>& textures = {"white"}) {
    vtrtest::GeoFileDesc desc;
    desc.texNames = textures;
    desc.models = models;
    const std::string path = "object_library/" + file + ".geo";
    std::filesystem::create_directories("object_library");
    std::ofstream(path, std::ios::binary) << vtrtest::geoWriteFile(desc);
    Loaded out;
    out.gld = geoLoad(path.c_str(), kGeoLoadNow, 0);
    return out;
}

}  // namespace modelkit
