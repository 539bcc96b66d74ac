// Lighting of entities and the world: the light fall-off, the entity light's targets and glide,
// its flash, the ambient maximum, and vertex lighting from a group's light grid.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/cmdgamevars.h"
#include "graphics/gfxframe.h"
#include "graphics/lighting.h"
#include "graphics/sky.h"
#include "world/grid.h"
#include "world/group.h"
#include "world/scene.h"
#include "world/tracker.h"

namespace {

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

LitGroup* g_group = nullptr;

class Lighting : public ::testing::Test {
protected:
    void SetUp() override {
        sceneSetDefaults(sceneSettings());
        savedStep = frameTimeStep;
        frameTimeStep = 1;
        g_group = &lit;
        lightHooks().findGroup = [](const Vec3) { return &g_group->group; };
        savedScale = g_gameVars.scaleEntityAmbient;
    }
    void TearDown() override {
        lightHooks() = LightHooks{};
        frameTimeStep = savedStep;
        g_gameVars.scaleEntityAmbient = savedScale;
    }
    LitGroup lit;
    float savedStep = 0, savedScale = 0;
};

TEST_F(Lighting, LightFallsOffFromAThirdOfItsRadiusToNothingAtIt) {
    struct Case {
        float h, radius, weight;
    } cases[] = {{0, 9, 1}, {2.9f, 9, 1}, {6, 9, 0.25f}, {9, 9, 0}, {12, 9, 0}, {0, 0, 0}, {1, -5, 0}};
    for (const Case& c : cases) EXPECT_NEAR(lightAttenuation(c.h, c.radius), c.weight, 2e-3f) << c.h << " / " << c.radius;
}

TEST_F(Lighting, TheFirstUpdateTakesItsTargetsAndSmallMovesKeepThem) {
    const Vec3 light = {0, 0, 0};
    lit.add(light, 10, 255, 0, 0);
    SeqLight L{};
    const Vec3 p = {1, 0, 0};
    lightEnt(&L, p, 0, 1);
    EXPECT_TRUE(L.flags & kSeqLightInGrid);
    EXPECT_FLOAT_EQ(L.ambient[0], L.tgtAmbient[0]) << "taken at once";
    EXPECT_GT(L.tgtAmbient[0], L.tgtAmbient[1]);
    const Vec3 target = {L.tgtAmbient[0], L.tgtAmbient[1], L.tgtAmbient[2]};
    // A stronger light appears, but the entity has moved less than 2: same targets.
    lit.add(light, 10, 0, 255, 0);
    const Vec3 q = {2.5f, 0, 0};
    lightEnt(&L, q, 0, 1);
    EXPECT_FLOAT_EQ(L.tgtAmbient[1], target[1]);
    // Past 2 it retargets and glides over 7 thirtieths.
    const Vec3 far = {4, 0, 0};
    lightEnt(&L, far, 0, 1);
    EXPECT_GT(L.tgtAmbient[1], target[1]);
    EXPECT_FLOAT_EQ(L.interpRate, kLightGlide - 1);
    EXPECT_LT(L.ambient[1], L.tgtAmbient[1]);
    for (int i = 0; i < 7; ++i) lightEnt(&L, far, 0, 1);
    EXPECT_FLOAT_EQ(L.ambient[1], L.tgtAmbient[1]);
    EXPECT_FLOAT_EQ(L.interpRate, 0);
}

TEST_F(Lighting, AmbientIsClampedOrScaledToTheMaximum) {
    const Vec3 light = {0, 0, 0};
    lit.add(light, 10, 255, 128, 0);
    const Vec3 p = {1, 0, 0};
    SeqLight clamped{};
    g_gameVars.scaleEntityAmbient = 0;
    lightEnt(&clamped, p, 0, 0.2f);
    SeqLight scaled{};
    g_gameVars.scaleEntityAmbient = 1;
    lightEnt(&scaled, p, 0, 0.2f);
    EXPECT_FLOAT_EQ(clamped.tgtAmbient[0], 0.2f);
    EXPECT_FLOAT_EQ(scaled.tgtAmbient[0], 0.2f) << "the brightest channel is brought to the maximum";
    EXPECT_LT(scaled.tgtAmbient[1], clamped.tgtAmbient[1]) << "the others keep their share";
    SeqLight free{};
    lightEnt(&free, p, 0, 10);
    EXPECT_NEAR(scaled.tgtAmbient[1] / scaled.tgtAmbient[0], free.tgtAmbient[1] / free.tgtAmbient[0], 1e-5f);
}

TEST_F(Lighting, AFlashRisesToItsPeakAndEnds) {
    SeqLight L{};
    L.flags = kSeqLightFlash;
    L.flashLength = 10;
    L.flashPeakTime = 4;
    L.flashPeak = 3;
    const Vec3 p = {0, 0, 0};
    lightEnt(&L, p, 0, 1);  // time 1 of 4 to the peak
    EXPECT_FLOAT_EQ(L.flashAmbientScale, 0.25f * 2 + 1);
    for (int i = 0; i < 3; ++i) lightEnt(&L, p, 0, 1);
    EXPECT_FLOAT_EQ(L.flashDiffuseScale, 3);
    for (int i = 0; i < 7; ++i) lightEnt(&L, p, 0, 1);
    EXPECT_EQ(L.flags & kSeqLightFlash, 0);
    EXPECT_FLOAT_EQ(L.flashAmbientScale, 1);
}

TEST_F(Lighting, VertexLightingAddsSubtractsAndNeverGoesBelowZero) {
    const Vec3 add = {0, 0, 0};
    lit.add(add, 10, 63, 63, 63);
    const Vec3 sub = {20, 0, 0};
    lit.add(sub, 10, 255, 255, 255, true);
    const Vec3 positions[3] = {{1, 0, 0}, {19, 0, 0}, {50, 0, 0}};
    const Vec3 normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    uint8_t out[12] = {};
    ASSERT_TRUE(lightGatherOmniArrays(&lit.group, 3, positions, normals, true, false, 1, out));
    // The base is the group's colour 0 (63 / 63 x 0.25); the light adds its own 0.25 in full.
    EXPECT_EQ(out[0], uint8_t(std::trunc(0.5f * 255)));
    EXPECT_EQ(out[4], 0) << "the subtracting light drives it to 0 and no lower";
    EXPECT_EQ(out[8], uint8_t(std::trunc(0.25f * 255)));
    EXPECT_EQ(out[11], 255);
    DefTracker none{};
    EXPECT_FALSE(lightGatherOmniArrays(&none, 3, positions, normals, true, false, 1, out));
}

}  // namespace
