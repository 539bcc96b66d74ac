// Small worlds of hand-made triangles for the splat and camera tests: each mesh becomes a def
// placed at the origin and entered in the collision grid, and the character tree is fresh.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "../world/kitmesh.h"
#include "anim/gfxtree.h"
#include "support/world/worldkit.h"
#include "world/gridcache.h"
#include "world/tracker.h"

namespace gfxtest {

using Tri = std::array<Vec3, 3>;

class MeshWorld {
public:
    MeshWorld() {
        gridCacheInit();
        gridCacheClear();
        gfxTreeInitCharacterAndFxTree();
    }
    ~MeshWorld() { gridCacheClear(); }
    MeshWorld(const MeshWorld&) = delete;
    MeshWorld& operator=(const MeshWorld&) = delete;

    void add(const std::vector<Tri>& tris, uint32_t flags = kCtriNormal) {
        meshes_.push_back(std::make_unique<worldtest::KitMesh>(tris, flags));
        const std::string name = "Veraviri_mesh" + std::to_string(meshes_.size());
        DefTracker* t = vtrtest::kitRoot(worldtest::meshDef(name.c_str(), meshes_.back().get()), 0, 0, 0);
        trackerGridAddRef(t);
        gridCacheClear();
    }
    // A level square at height y.
    void floor(float y, float half = 10) {
        add({{{{-half, y, -half}, {-half, y, half}, {half, y, half}}},
             {{{-half, y, -half}, {half, y, half}, {half, y, -half}}}});
    }

private:
    vtrtest::WorldScope scope_;
    std::vector<std::unique_ptr<worldtest::KitMesh>> meshes_;
};

}  // namespace gfxtest
