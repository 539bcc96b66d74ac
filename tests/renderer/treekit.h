// Hand-made models and bindings for the render-tree tests: n texture groups of one triangle,
// a bounding box and radius, bindings with or without alpha, and a view whose frustum is a
// 90-degree pyramid looking down -z.
#pragma once

#include "texlibfixture.h"

#include "anim/geo.h"
#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "renderer/blendsel.h"
#include "renderer/modelcache.h"
#include "renderer/modelsetup.h"
#include "renderer/rendertree.h"
#include "renderer/rtreeview.h"
#include "renderer/texbind.h"
#include "renderer/treewalk.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace treekit {

// Near at z = -1, far at z = -1000, sides at 45 degrees.
inline void setPyramidFrustum(RdrTreeView& v) {
    // Each plane is a normal and a distance, and a point is inside when normal . point >=
    // distance. At z = -10 the right plane gives -x + 10 >= 0, so x = 5 is inside and x = 11 is
    // outside. The side normals have length sqrt(2), so the value they give is not a true
    // distance.
    const TreePlane planes[6] = {{{0, 0, -1}, 1},  {{0, 0, 1}, -1000}, {{1, 0, -1}, 0},
                                 {{-1, 0, -1}, 0}, {{0, 1, -1}, 0},    {{0, -1, -1}, 0}};
    std::memcpy(v.frustum, planes, sizeof planes);
    v.frustumCount = 6;
}

// Three rows of the identity come first and the position fills elements 9 to 11. add() relies on
// this order when it passes mat + 9 as the position.
inline void translation(float m[12], float x, float y, float z) {
    const float id[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z};
    std::memcpy(m, id, sizeof id);
}

class TreeFixture : public textest::TexLibFixture {
protected:
    // The texture files must exist before texLoadHeaders looks for them, and the assertion stops
    // the test if none was found. The frustum is set after rdrTreeViewReset, which would otherwise
    // undo it.
    void SetUp() override {
        TexLibFixture::SetUp();
        writeTex("kit", "Veraviri_stone", 4, 4);
        writeTex("kit", "Veraviri_glass", 4, 4, 0, 1);
        ASSERT_GT(texLoadHeaders(), 0);
        geoResetForTests();
        rdrTreeViewReset();
        rendertreeFreeAll();
        rendertreeResetPools();
        rendertreeResetBuilding();
        setPyramidFrustum(rdrTreeView());
    }
    // The render tree goes first, while the models it was given still exist. Then each model's
    // parts are released before the model itself, and the base fixture, which was set up first, is
    // torn down last.
    void TearDown() override {
        rendertreeFreeAll();
        rendertreeSetEntityServices(nullptr);
        rdrTreeViewReset();
        for (Model* m : models_) {
            modelFreeVbo(m->vbo);
            m->vbo = nullptr;
            modelFreeRenderSetup(m);
            modelFreeTrickNode(m);
            modelFreeUnpacked(m);
            // Pairs with the calloc in model(). A Model made in another way must not be put into
            // models_.
            free(m);
        }
        models_.clear();
        geoResetForTests();
        TexLibFixture::TearDown();
    }

    // A binding of that blend mode; alpha marks it as needing blending.
    TexBind* bind(const char* name, uint32_t blend, bool alpha = false) {
        TexBind* b = texBindCreate(name, "kit");
        b->blend = blend;
        b->layers[0] = texWhite();
        // calloc-style zeros would collapse the texture coordinates, so the scales of the first
        // two layers are set to 1 in both directions.
        b->scale[0][0] = b->scale[0][1] = b->scale[1][0] = b->scale[1][1] = 1;
        if (alpha) b->state |= kBindNeedsAlpha;
        return b;
    }

    // groups one-triangle texture groups, the box [-half, half]^3 and radius half.
    Model* model(const char* name, std::vector<TexBind*> binds, float half = 1, uint32_t flags = 0) {
        // The number of binds decides everything else: 3 binds give 3 triangles, 3 texture runs
        // and 9 indices, all drawn from the same 3 vertices.
        auto* m = static_cast<Model*>(calloc(1, sizeof(Model)));
        const int groups = int(binds.size());
        m->name = name;
        m->fileName = "object_library/veraviri.geo";
        m->vertexCount = 3;
        m->triangleCount = groups;
        m->texCount = groups;
        m->radius = half;
        // There is no geometry file behind the model, so it is marked as loaded by hand.
        m->loadState = kGeoStateLoaded;
        for (int k = 0; k < 3; ++k) {
            m->min[k] = -half;
            m->max[k] = half;
        }
        // Each run starts as {0, 1}, one triangle long, and the next line gives it its own bind
        // index. The model keeps a pointer into this vector, so it must not be resized afterwards.
        runs_.emplace_back(std::size_t(groups), TexId{0, 1});
        for (int g = 0; g < groups; ++g) runs_.back()[std::size_t(g)].id = uint16_t(g);
        m->texIdx = runs_.back().data();
        m->unpack.tris = static_cast<int32_t*>(calloc(std::size_t(3 * groups), 4));
        for (int t = 0; t < groups; ++t)
            for (int k = 0; k < 3; ++k) m->unpack.tris[3 * t + k] = k;
        // The vertices stay at zero, so the triangles have no extent. Only the box and the radius
        // give the model a size.
        m->unpack.verts = static_cast<Vec3*>(calloc(3, sizeof(Vec3)));
        m->unpack.norms = static_cast<Vec3*>(calloc(3, sizeof(Vec3)));
        m->unpack.sts = static_cast<Vec2*>(calloc(3, sizeof(Vec2)));
        modelSetTexBinds(m, binds.data(), groups);
        // Added with |= after modelSetTexBinds so that flags already on the model are kept.
        m->flags |= flags;
        models_.push_back(m);
        return m;
    }

    // The node is zeroed, then given the few values that differ from zero. The identity has to be
    // written before the position, because it fills the whole matrix, row 3 included. The fixture
    // owns the node, so callers must not delete it.
    GfxNode* node(Model* m, float x, float y, float z, uint8_t alpha = 255) {
        nodes_.emplace_back(std::make_unique<GfxNode>());
        GfxNode* n = nodes_.back().get();
        std::memset(static_cast<void*>(n), 0, sizeof *n);
        n->model = m;
        n->alpha = alpha;
        n->boneId = -1;
        identityMat4(n->mat);
        n->mat[3][0] = x;
        n->mat[3][1] = y;
        n->mat[3][2] = z;
        return n;
    }

    // Adds a rigid model at view-space (x, y, z).
    void add(Model* m, float x, float y, float z, uint8_t alpha = 255, uint32_t flags = 0) {
        // The parameters hold pointers to the matrix, not a copy, so each call stores a new one
        // that lives as long as the fixture.
        matrices_.emplace_back();
        float* mat = matrices_.back().data();
        translation(mat, x, y, z);
        RenderTreeAddParams& p = rdrAddParams();
        // The parameter block is shared between calls. Clearing it first keeps values of the
        // previous model from leaking into this one.
        rendertreeClearAddParams();
        p.model = m;
        p.matrix = mat;
        p.position = mat + 9;
        p.alpha = alpha;
        p.brightness = 1;
        p.flags = flags;
        rendertreeAddModel();
    }

    // Raw pointers from model(), freed in TearDown.
    std::vector<Model*> models_;
    // A deque, because adding at its end never moves the elements already there. In a vector,
    // growth would move the matrices in matrices_ and leave earlier pointers to them dangling.
    std::deque<std::vector<TexId>> runs_;
    std::deque<std::unique_ptr<GfxNode>> nodes_;
    std::deque<std::array<float, 12>> matrices_;
};

}  // namespace treekit
