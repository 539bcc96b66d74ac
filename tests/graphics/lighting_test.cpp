// Lighting of entities and the world: the light fall-off, the entity light's targets and glide,
// its flash, the ambient maximum, and vertex lighting from a group's light grid.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/cmdgamevars.h"
#include "graphics/gfxframe.h"
#include "graphics/lighting.h"
#include "litgroup.h"
#include "graphics/sky.h"
#include "world/grid.h"
#include "world/group.h"
#include "world/scene.h"
#include "world/tracker.h"
#include "renderer/modelkit.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "support/world/worldkit.h"

namespace {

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

// A model's own vertices lit where its matrix puts them: the stored arrays and the packed ones
// of a loaded geometry file light alike, and both as the arrays moved into the world by hand.
TEST_F(Lighting, AModelIsLitWhereItsMatrixPutsItFromStoredOrPackedArrays) {
    const Vec3 lamp = {10, 0, 0};
    lit.add(lamp, 6, 63, 63, 63);
    // The kit's quad: four corners at z = 0 facing +z; turned to face +x and moved beside the lamp.
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    const modelkit::Loaded loaded = modelkit::load("veraviri_wall", {modelkit::quad("Veraviri_wall", 1)});
    Model* packed = loaded.find("Veraviri_wall");
    ASSERT_NE(packed, nullptr);
    ASSERT_EQ(packed->unpack.verts, nullptr) << "only the packed arrays";
    Mat4 mat;
    identityMat4(mat);
    // z goes to x (the face turns towards the lamp), x goes to -z.
    setVec3(mat[0], 0, 0, -1);
    setVec3(mat[2], 1, 0, 0);
    setVec3(mat[3], 7, 0, 0);
    uint8_t fromPacked[16] = {};
    ASSERT_TRUE(lightGatherOmni(&lit.group, packed, mat, fromPacked, 1));

    const modelkit::Loaded again = modelkit::load("veraviri_wall2", {modelkit::quad("Veraviri_wall2", 1)});
    Model stored = *again.find("Veraviri_wall2");
    const vtrtest::GeoModelDesc desc = modelkit::quad("Veraviri_wall2", 1);
    Vec3 verts[4], norms[4], world[4], worldNorms[4];
    for (int v = 0; v < 4; ++v) {
        for (int k = 0; k < 3; ++k) verts[v][k] = desc.verts[size_t(v * 3 + k)], norms[v][k] = desc.norms[size_t(v * 3 + k)];
        mulVecMat4(mat, verts[v], world[v]);
        mulVecMat3(mat, norms[v], worldNorms[v]);
    }
    stored.unpack.verts = verts;
    stored.unpack.norms = norms;
    stored.verts = stored.norms = PackedBlock{};
    uint8_t fromStored[16] = {}, byHand[16] = {};
    ASSERT_TRUE(lightGatherOmni(&lit.group, &stored, mat, fromStored, 1));
    ASSERT_TRUE(lightGatherOmniArrays(&lit.group, 4, world, worldNorms, false, false, 1, byHand));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(fromPacked[i], byHand[i]) << "byte " << i;
        EXPECT_EQ(fromStored[i], byHand[i]) << "byte " << i;
    }
    EXPECT_GT(byHand[0], uint8_t(0.25f * 255)) << "the lamp adds to the group's base colour";

    // Without normals, or without a light grid, nothing is lit.
    stored.unpack.norms = nullptr;
    EXPECT_FALSE(lightGatherOmni(&lit.group, &stored, mat, fromStored, 1));
    DefTracker none{};
    EXPECT_FALSE(lightGatherOmni(&none, packed, mat, fromPacked, 1));
    geoResetForTests();
}

// At world load every ambient group gets a grid of the lights below it, a group nested inside
// another gets its own (and its lights stay out of the outer one), and a subtree without an
// ambient group is left closed.
TEST(LightGrids, EveryAmbientGroupOfTheWorldGetsItsGridAtLoad) {
    vtrtest::WorldScope world;
    auto light = [](const std::string& name, float radius) {
        GroupDef* d = vtrtest::kitCube(name, 0.5f);
        d->contentFlags |= kGroupContentOmni;
        d->lightRadius = radius;
        d->color[0][0] = d->color[0][1] = d->color[0][2] = 200;
        return d;
    };
    GroupDef* hall = vtrtest::kitCube("grpVeraviriHall", 10);
    GroupDef* room = vtrtest::kitCube("grpVeraviriRoom", 3);
    GroupDef* street = vtrtest::kitCube("grpVeraviriStreet", 10);
    GroupDef* lamp = light("grpVeraviriLamp", 12);
    GroupDef* candle = light("grpVeraviriCandle", 2);
    vtrtest::kitPlace(hall, lamp, 0, 4, 0);
    vtrtest::kitPlace(hall, room, 5, 0, 0);
    vtrtest::kitPlace(room, candle, 0, 1, 0);
    vtrtest::kitPlace(street, light("grpVeraviriStreetLamp", 12), 0, 3, 0);
    for (GroupDef* d : {hall, street}) vtrtest::kitFinish(d);
    // The content bits a map load derives from the children.
    hall->contentFlags |= kGroupContentAmbient | kGroupContentAmbientBelow | kGroupContentLightBelow;
    room->contentFlags |= kGroupContentAmbient | kGroupContentLightBelow;
    street->contentFlags |= kGroupContentLightBelow;
    DefTracker* hallRoot = vtrtest::kitRoot(hall, 0, 0, 0);
    DefTracker* streetRoot = vtrtest::kitRoot(street, 40, 0, 0);

    lightBuildWorldGrids(groupInfo());
    ASSERT_NE(hallRoot->lightGrid, nullptr);
    ASSERT_EQ(hallRoot->count, 2);
    DefTracker* roomTracker = &hallRoot->entries[1];
    ASSERT_NE(roomTracker->lightGrid, nullptr) << "the nested ambient group has its own grid";
    EXPECT_EQ(streetRoot->lightGrid, nullptr) << "no ambient group: no grid";
    EXPECT_EQ(streetRoot->entries, nullptr) << "and the subtree stays closed";
    EXPECT_GT(lightTrackerBrightness(hallRoot), 0.0f);

    // The hall's lamp lights a point beside it; the room's candle is only in the room's grid.
    const Vec3 nearLamp = {0, 2, 0}, atCandle = {5, 1.5f, 0};
    const Vec3 normals[1] = {{0, 1, 0}};
    uint8_t lit[4] = {}, unlit[4] = {};
    ASSERT_TRUE(lightGatherOmniArrays(hallRoot, 1, &nearLamp, normals, true, false, 1, lit));
    DefTracker none{};
    none.def = hall;
    none.lightGrid = gridCreate(64);
    ASSERT_TRUE(lightGatherOmniArrays(&none, 1, &nearLamp, normals, true, false, 1, unlit));
    EXPECT_GT(lit[0], unlit[0]) << "the lamp is in the hall's grid";
    uint8_t inRoom[4] = {}, roomBase[4] = {};
    ASSERT_TRUE(lightGatherOmniArrays(roomTracker, 1, &atCandle, normals, true, false, 1, inRoom));
    none.def = room;
    ASSERT_TRUE(lightGatherOmniArrays(&none, 1, &atCandle, normals, true, false, 1, roomBase));
    EXPECT_GT(inRoom[0], roomBase[0]) << "the candle is in the room's grid";
    gridFree(none.lightGrid);
}

}  // namespace
