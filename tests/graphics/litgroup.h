// A group with a light grid and its lights placed by hand, and a sequencer lit from it, for the
// lighting tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/seqinst.h"
#include "graphics/lightentity.h"
#include "graphics/lighting.h"
#include "world/grid.h"
#include "world/group.h"
#include "world/scene.h"
#include "world/tracker.h"

// A group with a light grid and its lights, placed by hand.
struct LitGroup {
    GroupDef groupDef{};
    DefTracker group{};
    std::vector<GroupDef> lightDefs;
    std::vector<DefTracker> lights;

    LitGroup() {
        lightDefs.reserve(8);
        lights.reserve(8);
        groupDef.contentFlags = kGroupContentAmbient;
        groupDef.color[0][0] = groupDef.color[0][1] = groupDef.color[0][2] = 63;
        group.def = &groupDef;
        group.lightGrid = gridCreate(64);
    }
    ~LitGroup() {
        gridClear(group.lightGrid);
        gridFree(group.lightGrid);
    }
    void add(const Vec3 pos, float radius, uint8_t r, uint8_t g, uint8_t b, bool subtract = false) {
        GroupDef& d = lightDefs.emplace_back();
        d = GroupDef{};
        d.contentFlags = kGroupContentOmni;
        d.lightRadius = radius;
        d.color[0][0] = r, d.color[0][1] = g, d.color[0][2] = b;
        if (subtract) d.color[0][3] |= 1;
        DefTracker& t = lights.emplace_back();
        t = DefTracker{};
        t.def = &d;
        identityMat4(t.mat);
        copyVec3(t.mat[3], pos);
        Vec3 lo, hi;
        for (int i = 0; i < 3; ++i) lo[i] = pos[i] - radius, hi[i] = pos[i] + radius;
        gridAdd(hi, lo, group.lightGrid, &t, kGridTypeObject, nullptr);
    }
};

// The group the lighting finds at any position while a LitBody lives.
inline DefTracker* g_litFound = nullptr;

// A sequencer with one body node (bone 2) one unit along x, its model a single vertex facing
// up, flagged for static lighting; a lamp two units above the vertex in a lit group.
struct LitBody {
    LitGroup lit;
    std::unique_ptr<SeqInst> seq = std::make_unique<SeqInst>();
    GfxNode root{}, body{};
    Model model{};
    Vec3 pos[1] = {{0, 0, 0}};
    Vec3 norm[1] = {{0, 1, 0}};

    LitBody() {
        sceneSetDefaults(sceneSettings());
        const Vec3 lamp = {1, 2, 0};
        lit.add(lamp, 10, 200, 150, 100);
        model.name = "Veraviri_badge";
        model.vertexCount = 1;
        model.flags = kModelStaticLighting;
        model.unpack.verts = pos;
        model.unpack.norms = norm;
        seq->handle = 77;
        seq->gfxRoot = &root;
        identityMat4(root.mat);
        identityMat4(body.mat);
        setVec3(body.mat[3], 1, 0, 0);
        root.child = &body;
        body.parent = &root;
        body.owner = seq->handle;
        body.boneId = 2;
        body.model = &model;
        g_litFound = &lit.group;
        lightHooks().findGroup = [](const Vec3) { return g_litFound; };
    }
    ~LitBody() {
        seqClearNodeLighting(seq.get());
        lightHooks().findGroup = nullptr;
        g_litFound = nullptr;
    }
    // The colour the vertex gets where the node puts it.
    uint32_t expected() {
        const Vec3 world[1] = {{1, 0, 0}};
        uint8_t out[4] = {};
        EXPECT_TRUE(lightGatherOmniArrays(&lit.group, 1, world, norm, false, false, 1, out));
        return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
    }
    uint32_t colour() const {
        const uint8_t* c = body.vertexColors;
        return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
    }
};
