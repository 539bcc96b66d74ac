// Static lighting of entity models from the world's light grids, the relight of an entity that
// stands on a world tracker, and the world's relink after a scene reload.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/seqinst.h"
#include "entity/entity.h"
#include "graphics/camera.h"
#include "graphics/lightentity.h"
#include "graphics/lighting.h"
#include "graphics/sky.h"
#include "litgroup.h"
#include "support/world/worldkit.h"
#include "world/grid.h"
#include "world/group.h"
#include "world/scene.h"
#include "world/tracker.h"

namespace {

TEST(EntityStaticLights, FindLightsAnswersAndColoursByCase) {
    struct Case {
        const char* name;
        std::function<void(LitBody&)> setup;
        bool passVolume;
        int result;
        bool coloured;
    };
    DefTracker noGrid{};
    GroupDef noGridDef{};
    noGrid.def = &noGridDef;
    const Case cases[] = {
        {"the group at its position", [](LitBody&) {}, false, 1, true},
        {"the volume given, none found", [](LitBody&) { g_litFound = nullptr; }, true, 1, true},
        {"no root", [](LitBody& b) { b.seq->gfxRoot = nullptr; }, false, 1, false},
        {"a root without nodes", [](LitBody& b) { b.root.child = nullptr; }, false, 1, false},
        {"no flagged model", [](LitBody& b) { b.model.flags = 0; }, false, 1, false},
        {"another owner's node", [](LitBody& b) { b.body.owner = 5; }, false, 1, false},
        {"a node beyond the bones", [](LitBody& b) { b.body.boneId = kBoneCount; }, false, 1, false},
        {"no group at its position", [](LitBody&) { g_litFound = nullptr; }, false, 0, false},
        {"a group without a light grid", [&](LitBody&) { g_litFound = &noGrid; }, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LitBody b;
        const uint32_t want = b.expected();
        c.setup(b);
        EXPECT_EQ(seqFindLights(b.seq.get(), c.passVolume ? &b.lit.group : nullptr), c.result);
        ASSERT_EQ(b.body.vertexColors != nullptr, c.coloured);
        if (!c.coloured) continue;
        EXPECT_EQ(static_cast<const void*>(b.body.vertexColors), b.seq->boneBuffers[2]) << "node and bone share the slot";
        EXPECT_EQ(b.colour(), want);
        EXPECT_GT(b.body.vertexColors[0], b.body.vertexColors[2]) << "the lamp's colour, not a grey";
    }
    EXPECT_EQ(seqFindLights(nullptr, nullptr), 1);
}

// A second lighting replaces the slot (the first is released); a failed one keeps the colours;
// clearing drops them; the lookup answers 1 lit, 2 no light grid.
TEST(EntityStaticLights, RelightingReplacesAFailureKeepsAndClearingDrops) {
    LitBody b;
    ASSERT_EQ(seqLookupStaticLights(b.seq.get()), 1);
    ASSERT_NE(b.body.vertexColors, nullptr);
    ASSERT_EQ(seqFindLights(b.seq.get(), nullptr), 1);
    const uint8_t* second = b.body.vertexColors;
    EXPECT_EQ(b.colour(), b.expected());

    g_litFound = nullptr;
    EXPECT_EQ(seqLookupStaticLights(b.seq.get()), 2);
    EXPECT_EQ(b.body.vertexColors, second) << "no light grid leaves the colours as they were";

    b.seq->worldLit = 1;
    seqClearNodeLighting(b.seq.get());
    EXPECT_EQ(b.body.vertexColors, nullptr);
    for (void* slot : b.seq->boneBuffers) EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(b.seq->worldLit, 0) << "a reset entity may be lit by the world again";
}

// The world's relight lights an entity standing within 0.1 of the tracker once.
TEST(EntityStaticLights, AWorldTrackerLightsTheEntityStandingOnItOnce) {
    struct Case {
        const char* name;
        float offset;
        bool alreadyLit;
        bool lit;
    };
    const Case cases[] = {
        {"on the spot", 0, false, true},
        {"within 0.1", 0.09f, false, true},
        {"0.2 away", 0.2f, false, false},
        {"lit by the world before", 0, true, false},
    };
    const int savedMax = entitiesMax;
    Entity* savedEnt = entities[1];
    const uint8_t savedUse = entInUse[1];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LitBody b;
        g_litFound = nullptr;  // only the tracker given lights it
        auto e = std::make_unique<Entity>();
        identityMat4(e->mat);
        setVec3(e->mat[3], 4 + c.offset, 0, 0);
        e->seq = b.seq.get();
        b.seq->entity = e.get();
        b.seq->worldLit = c.alreadyLit;
        entities[1] = e.get();
        entInUse[1] = 1;
        entitiesMax = 2;
        setVec3(b.lit.group.mat[3], 4, 0, 0);
        lightWorldEntity(&b.lit.group);
        EXPECT_EQ(b.body.vertexColors != nullptr, c.lit);
        EXPECT_EQ(b.seq->worldLit, c.alreadyLit || c.lit);
        entities[1] = savedEnt;
        entInUse[1] = savedUse;
        entitiesMax = savedMax;
    }
    lightWorldEntity(nullptr);
}

// A relink runs once per request at the end of a frame: the collision cache moves on, the
// top-level trackers are closed and filed again (a dynamic object waits for its own list), the
// light grids the closing dropped come back, the sky's volume override goes and the world's
// change counter and the camera's volume are reset.
TEST(LightRelink, ARequestedRelinkFilesTheWorldAgainOnce) {
    vtrtest::WorldScope world;
    GroupDef* hall = vtrtest::kitCube("grpVeraviriHall", 10);
    GroupDef* lamp = vtrtest::kitCube("grpVeraviriLamp", 0.5f);
    lamp->contentFlags |= kGroupContentOmni;
    lamp->lightRadius = 12;
    lamp->color[0][0] = 200;
    GroupDef* crate = vtrtest::kitCube("grpVeraviriCrate", 1);
    vtrtest::kitPlace(hall, lamp, 0, 4, 0);
    vtrtest::kitFinish(hall);
    vtrtest::kitFinish(crate);
    hall->contentFlags |= kGroupContentAmbient | kGroupContentLightBelow;
    crate->contentFlags |= kGroupContentDynamic;
    DefTracker* hallRoot = vtrtest::kitRoot(hall, 0, 0, 0);
    DefTracker* crateRoot = vtrtest::kitRoot(crate, 30, 0, 0);
    trackerGridAddRef(hallRoot);
    trackerGridAddRef(crateRoot);
    lightBuildWorldGrids(groupInfo());
    ASSERT_NE(hallRoot->lightGrid, nullptr);

    const int version = groupWorldVersion();
    const int generation = worldGrid()->generation;
    lightRelinkWorld();
    EXPECT_EQ(groupWorldVersion(), version) << "nothing without a request";

    DefTracker camVolume{};
    cam_info.volume = &camVolume;
    skySetVolumeFade(1, 2, 0.5f, 1);
    lightRequestRelink();
    EXPECT_TRUE(lightRelinkRequested());
    lightRelinkWorld();
    EXPECT_FALSE(lightRelinkRequested());
    EXPECT_EQ(groupWorldVersion(), version + 1);
    EXPECT_EQ(worldGrid()->generation, generation + 2);
    EXPECT_NE(hallRoot->gridIdx, nullptr) << "filed again";
    EXPECT_EQ(crateRoot->gridIdx, nullptr) << "the dynamic object is not filed by the relink";
    EXPECT_NE(hallRoot->lightGrid, nullptr) << "the grid the closing dropped is built again";
    EXPECT_EQ(skyGlobals().volumeCount, 0);
    EXPECT_EQ(cam_info.volume, nullptr);

    lightRelinkWorld();
    EXPECT_EQ(groupWorldVersion(), version + 1) << "one relink per request";
    lightFreeGrids();
}

}  // namespace
