// A hand-made collision mesh for the world's query tests: given triangles with their collision
// data built by hand (one octree cell holding every triangle over the model's box), and the
// level floor and the wall most tests stand in.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "anim/ctri.h"
#include "anim/model.h"
#include "anim/modelcoll.h"
#include "support/world/worldkit.h"
#include "world/group.h"

namespace worldtest {

// A model of given triangles with its collision data built by hand: one octree cell holding
// every triangle over the model's box.
struct KitMesh {
    Model model{};
    std::vector<CTri> ctris;
    std::vector<uint32_t> stamps;
    std::vector<uint16_t> indexes;
    ModelCell cell{};

    explicit KitMesh(const std::vector<std::array<Vec3, 3>>& tris, uint32_t flags = kCtriNormal) {
        Vec3 lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
        for (const auto& t : tris) {
            CTri ct{};
            EXPECT_EQ(ctriCreate(t[2], &ct, t[0], t[1]), 1);
            ct.flags = flags;
            ctris.push_back(ct);
            for (const auto& v : t)
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], v[a]);
                    hi[a] = std::max(hi[a], v[a]);
                }
        }
        for (size_t i = 0; i < tris.size(); ++i) indexes.push_back(uint16_t(i));
        stamps.assign(tris.size(), 0);
        cell.tris = indexes.data();
        cell.triCount = int(indexes.size());
        model.name = "kitmesh";
        model.triangleCount = int(tris.size());
        model.gridBlock.unpackedSize = 64;
        model.ctris = ctris.data();
        model.ctriStamps = stamps.data();
        model.ctriAnyFlags = flags;
        model.cellTree = &cell;
        float size = 1;
        for (int a = 0; a < 3; ++a) size = std::max(size, hi[a] - lo[a] + 2);
        for (int a = 0; a < 3; ++a) setWord(1 + a, lo[a] - 1);
        setWord(kModelGridSizeWord, size);
        copyVec3(model.min, lo);
        copyVec3(model.max, hi);
        Vec3 d;
        subVec3(hi, lo, d);
        model.radius = lengthVec3(d) * 0.5f;
    }
    void setWord(int w, float f) { std::memcpy(&model.grid[w], &f, sizeof f); }
};

// A level square floor at y = 0 (normal up) and a wall at x = 0 facing +x.
inline std::unique_ptr<KitMesh> floorMesh(float half = 10) {
    return std::make_unique<KitMesh>(std::vector<std::array<Vec3, 3>>{
        {{{-half, 0, -half}, {-half, 0, half}, {half, 0, half}}},
        {{{-half, 0, -half}, {half, 0, half}, {half, 0, -half}}}});
}
inline std::unique_ptr<KitMesh> wallMesh(float half = 10) {
    return std::make_unique<KitMesh>(std::vector<std::array<Vec3, 3>>{
        {{{0, -half, -half}, {0, half, half}, {0, -half, half}}},
        {{{0, -half, -half}, {0, half, -half}, {0, half, half}}}});
}

inline GroupDef* meshDef(const char* name, KitMesh* mesh) {
    GroupDef* def = vtrtest::kitDef(name, mesh->model.min, mesh->model.max);
    def->model = &mesh->model;
    return def;
}

}  // namespace worldtest
