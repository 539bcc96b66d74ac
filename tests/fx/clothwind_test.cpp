// Cloth wind and body collision through the real loaders: the two files and their caches, the
// fixed wind roles, SameAs and the special flags, the gusts, the wind choice from movement, and
// the body shapes built from a small skeleton.
#include "fx/clothwind.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "anim/gfxtree.h"
#include "anim/seqinst.h"
#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "file/file.h"
#include "file/gamefolder.h"
#include "fx/cloth.h"
#include "support/errorcapture.h"
#include "clothbody.h"
#include "system/rand.h"

namespace {

std::string sample(const char* name) {
    std::ifstream in(std::string(VTR_TEST_DATA_DIR) + "/cloth/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ClothWind : public vtrtest::GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        saved_ = g_gameVars;
        globals_ = clothWindGlobals();
        put("data/cloth/WindInfo.txt", sample("WindInfo.txt"));
        put("data/cloth/ColInfo.txt", sample("ColInfo.txt"));
    }
    void TearDown() override {
        clothInfoFreeAll();
        clothWindGlobals() = globals_;
        g_gameVars = saved_;
        GameFolder::TearDown();
    }
    // Both files read again from their text (the caches removed first unless kept).
    bool load(bool keepCache = false) {
        if (!keepCache) {
            std::filesystem::remove(dir.file("data/bin/clothWindInfo.bin"));
            std::filesystem::remove(dir.file("data/bin/clothColInfo.bin"));
        }
        fileResetForTests();
        fileDataDirInit();
        const bool wind = clothLoadWindInfo();
        const bool col = clothLoadColInfo();
        return wind && col;
    }
    // Every gust blowing along +x with the strength.
    void steadyGusts(float strength) {
        for (ClothGust& g : clothWindGlobals().gusts) {
            g.strength = strength;
            g.dir[0] = strength;
            g.dir[1] = g.dir[2] = 0;
        }
    }
    vtrtest::ErrorCapture errors;
    GameCmdVars saved_{};
    ClothWindGlobals globals_{};
};

void identity(Mat4 m) { identityMat4(m); }

TEST_F(ClothWind, LoadFindsTheFixedRolesAndFinishesTheEntries) {
    ASSERT_TRUE(load());
    EXPECT_EQ(clothWindRole(kWindDefault), clothFindWindInfo("DEFAULT"));
    for (ClothWindRole r : {kWindDefault, kWindFreeze, kWindBackrun, kWindJumpFall, kWindJumpUp, kWindHop})
        EXPECT_NE(clothWindRole(r), nullptr) << r;
    EXPECT_EQ(clothWindRole(kWindFlag), nullptr);
    EXPECT_EQ(clothWindRole(kWindTail), nullptr);
    EXPECT_EQ(clothFindWindInfo(nullptr), nullptr);
    EXPECT_EQ(clothFindWindInfo(""), nullptr);
    EXPECT_EQ(clothFindWindInfo("Veraviri_None"), nullptr);
    // LocalDir is made unit length.
    const ClothWindInfo* d = clothFindWindInfo("DEFAULT");
    EXPECT_FLOAT_EQ(d->localDir[2], -1.f);

    const ClothColLod* male = clothFindColInfoLod("male", 0);
    ASSERT_NE(male, nullptr);
    ASSERT_EQ(eaSize(&male->bones), 5);
    // SameAs takes the shape of CHEST; Dir is Direction; the special flags fold into the type.
    const ClothColBone* same = male->bones[2];
    EXPECT_EQ(same->type, kClothBalloon);
    EXPECT_FLOAT_EQ(same->radius, 0.9f);
    EXPECT_STREQ(same->boneName, "HIPS");
    const ClothColBone* plane = male->bones[3];
    EXPECT_EQ(plane->type, kClothPlane | kClothColSpecialBackwards);
    EXPECT_FLOAT_EQ(plane->direction[2], -1.f);
    const ClothColBone* box = male->bones[4];
    EXPECT_EQ(box->type, kClothBox | kClothColSpecialForwards);
    EXPECT_FLOAT_EQ(box->dirX[0], 1.f);
    // Levels past the last give the last; a type without levels gives none.
    EXPECT_EQ(clothFindColInfoLod("male", 7), clothFindColInfo("male")->lods[1]);
    EXPECT_NE(clothFindColInfo("empty"), nullptr);
    EXPECT_EQ(clothFindColInfoLod("empty", 0), nullptr);
    EXPECT_EQ(clothFindColInfoLod("Veraviri_Body", 0), nullptr);
}

TEST_F(ClothWind, TheCachesGiveTheSameEntries) {
    ASSERT_TRUE(load());
    ASSERT_TRUE(std::filesystem::exists(dir.file("data/bin/clothWindInfo.bin")));
    ASSERT_TRUE(std::filesystem::exists(dir.file("data/bin/clothColInfo.bin")));
    std::filesystem::remove(dir.file("data/cloth/WindInfo.txt"));
    std::filesystem::remove(dir.file("data/cloth/ColInfo.txt"));
    ASSERT_TRUE(load(true));
    ASSERT_NE(clothFindWindInfo("Veraviri_Gale"), nullptr);
    EXPECT_FLOAT_EQ(clothFindWindInfo("Veraviri_Gale")->minWind, 0.9f);
    EXPECT_EQ(clothFindColInfoLod("male", 0)->bones[2]->type, kClothBalloon);
}

// A changed file is read again: the wind names resolve again afterwards, and a new ColInfo
// raises the collision-reload flag to 2 for the next frame's cloth nodes.
TEST_F(ClothWind, ChangedFilesAreReadAgain) {
    ASSERT_TRUE(load());
    ASSERT_NE(clothWindRole(kWindBackrun), nullptr);
    static int resolved = 0;
    resolved = 0;
    clothSetWindReloadHook([] { ++resolved; });
    put("data/cloth/WindInfo.txt", "WindInfo\nName Veraviri_Squall\nWorldFactor 2\nEnd\n");
    put("data/cloth/ColInfo.txt", "ColInfo\nType flag\nLOD\nBone\nType Plane\nEnd\nEnd\nEnd\n");
    // Written within the caches' second: they go, as an older cache would be passed over.
    std::filesystem::remove(dir.file("data/bin/clothWindInfo.bin"));
    std::filesystem::remove(dir.file("data/bin/clothColInfo.bin"));
    fileResetForTests();
    fileDataDirInit();
    clothReloadWindInfo("cloth/WindInfo.txt");
    EXPECT_EQ(resolved, 1);
    ASSERT_NE(clothFindWindInfo("Veraviri_Squall"), nullptr);
    EXPECT_FLOAT_EQ(clothFindWindInfo("Veraviri_Squall")->worldFactor, 2.f);
    EXPECT_EQ(clothFindWindInfo("Veraviri_Gale"), nullptr) << "the old entries went";
    EXPECT_EQ(clothWindRole(kWindBackrun), nullptr);
    clothWindGlobals().collisionReload = 0;
    clothReloadColInfo("cloth/ColInfo.txt");
    EXPECT_EQ(clothWindGlobals().collisionReload, 2);
    EXPECT_EQ(clothFindColInfo("male"), nullptr);
    ASSERT_NE(clothFindColInfoLod("flag", 0), nullptr);
    EXPECT_EQ(resolved, 1) << "only the wind file resolves names again";
    clothSetWindReloadHook(nullptr);
}

TEST_F(ClothWind, MissingFilesAndBadSameAs) {
    std::filesystem::remove(dir.file("data/cloth/WindInfo.txt"));
    std::filesystem::remove(dir.file("data/cloth/ColInfo.txt"));
    load();
    EXPECT_EQ(clothWindRole(kWindDefault), nullptr);
    EXPECT_EQ(clothFindColInfo("male"), nullptr);
    // Without any entry the wind is zeroed and the cloth carried rigidly.
    Cloth* c = ClothCreateWithParticles(0, 2, 2);
    Mat4 m;
    identity(m);
    EXPECT_EQ(clothWindApply(c, nullptr, m, m, nullptr), 1);
    EXPECT_EQ(c->windSpeed, 0.f);
    ClothDestroy(c);

    put("data/cloth/ColInfo.txt",
        "ColInfo\nType male\nLOD\nBone\nBoneName HIPS\nType Sphere\nRadius 2\nEnd\n"
        "Bone\nBoneName CHEST\nSameAs Veraviri_Spine\nType Sphere\nRadius 3\nEnd\nEnd\nEnd\n");
    EXPECT_FALSE(load());
    EXPECT_TRUE(errors.saw("Could not find SameAs Bone 'Veraviri_Spine'"));
    // The bone keeps its own values and the load goes on.
    const ClothColLod* lod = clothFindColInfoLod("male", 0);
    ASSERT_NE(lod, nullptr);
    EXPECT_FLOAT_EQ(lod->bones[1]->radius, 3.f);
}

TEST_F(ClothWind, LongListsAreCutWithAReport) {
    std::string text = "ColInfo\nType male\n";
    for (int l = 0; l < 4; ++l) {
        text += "LOD\n";
        for (int b = 0; b < 14; ++b) text += "Bone\nBoneName HIPS\nType Sphere\nRadius 1\nEnd\n";
        text += "End\n";
    }
    put("data/cloth/ColInfo.txt", text + "End\n");
    load();
    EXPECT_TRUE(errors.saw("only 3 used"));
    EXPECT_TRUE(errors.saw("only 12 used"));
    ClothLodSet* set = ClothLodSetCreate();
    ClothLodSetAddLevel(set, 3, 0);
    ClothAllocParticles(2, 2, set->objects[0]->cloth);
    ClothBodySetup body{};
    const Vec3 one = {1, 1, 1};
    clothNodeSetupCollisions(set, &body, 0, one, "male");
    EXPECT_EQ(set->objects[0]->cloth->collidableCount, kClothColBones);
    ClothLodSetDestroy(set);
}

TEST_F(ClothWind, GlobalGustsStayInTheirBounds) {
    g_gameVars.clothWindMax = 20;
    crtSrand(10);
    for (int f = 0; f < 2000; ++f) {
        clothWindUpdate();
        for (const ClothGust& g : clothWindGlobals().gusts) {
            ASSERT_GE(g.s, -0.5f);
            ASSERT_LE(g.s, 1.5f);
            ASSERT_GE(g.g, -1.f);
            ASSERT_LE(g.g, 1.f);
            ASSERT_GE(g.strength, 0.f);
            ASSERT_LE(g.strength, 1.f);
            ASSERT_NEAR(lengthVec3(g.dir), g.strength, 1e-5f);
        }
    }
    EXPECT_FLOAT_EQ(clothWindGlobals().windSpeed, 1.0f);
    g_gameVars.clothWindMax = 0.5f;
    clothWindUpdate();
    EXPECT_FLOAT_EQ(clothWindGlobals().windSpeed, 0.1f);
    g_gameVars.clothWindMax = 0;
    clothWindGlobals().windSpeed = 0.3f;
    clothWindUpdate();
    EXPECT_FLOAT_EQ(clothWindGlobals().windSpeed, 0.3f);
}

TEST_F(ClothWind, MovementChoosesTheEntry) {
    ASSERT_TRUE(load());
    struct Case {
        const char* name;
        Vec3 wearerDir;
        float wearerSpeed;
        Vec3 rootDir;
        float rootSpeed;
        Vec3 spin;
        const char* entry;
        int result;
    };
    const Case cases[] = {
        {"running backwards", {0, 0, -1}, 10, {0, 0, 0}, 0, {0, 0, 0}, "BACKRUN", 2},
        {"jumping up", {0, 1, 0}, 10, {0, 0, 0}, 0, {0, 0, 0}, "JUMPUP", 0},
        {"falling", {0, -1, 0}, 10, {0, 0, 0}, 0, {0, 0, 0}, "JUMPFALL", 0},
        {"forward and up", {0, 0.6f, 0.8f}, 10, {0, 0, 0}, 0, {0, 0, 0}, "HOP", 3},
        {"running forward", {0, 0, 1}, 10, {0, 0, 0}, 0, {0, 0, 0}, "DEFAULT", 3},
        {"walking backwards slowly", {0, 0, -1}, 5, {0, 0, 0}, 0, {0, 0, 0}, "DEFAULT", 0},
        {"root carried backwards", {0, 0, 0}, 0, {0, 0, -1}, 8, {0, 0, 0}, "BACKRUN", 2},
        {"root carried forwards", {0, 0, 0}, 0, {0, 0, 1}, 8, {0, 0, 0}, "DEFAULT", 3},
        {"spinning", {0, 0, 1}, 10, {0, 0, 0}, 0, {0, 26, 0}, "FREEZE", 1},
        {"spinning backwards", {0, 0, -1}, 10, {0, 0, 0}, 0, {-30, 0, 0}, "FREEZE", 1},
        {"turning at 25", {0, 0, 0}, 0, {0, 0, 0}, 0, {0, 0, 25}, "DEFAULT", 0},
    };
    steadyGusts(0.5f);
    Mat4 m;
    identity(m);
    for (const Case& k : cases) {
        Cloth* c = ClothCreateWithParticles(0, 2, 2);
        ClothWindMotion motion{};
        copyVec3(motion.wearerDir, k.wearerDir);
        motion.wearerSpeed = k.wearerSpeed;
        copyVec3(motion.rootDir, k.rootDir);
        motion.rootSpeed = k.rootSpeed;
        copyVec3(motion.angularVelocity, k.spin);
        EXPECT_EQ(clothWindApply(c, nullptr, m, m, &motion), k.result) << k.name;
        ASSERT_NE(clothWindLastEntry(), nullptr) << k.name;
        EXPECT_STREQ(clothWindLastEntry()->name, k.entry) << k.name;
        if (k.result == 1) {
            EXPECT_EQ(c->windSpeed, 0.f) << k.name;
        }
        ClothDestroy(c);
    }
    // The movement is taken in the wearer's frame: turned half round, forwards is backwards.
    Mat4 turned;
    identity(turned);
    turned[0][0] = turned[2][2] = -1;
    Cloth* c = ClothCreateWithParticles(0, 2, 2);
    ClothWindMotion motion{};
    motion.wearerDir[2] = 1;
    motion.wearerSpeed = 10;
    EXPECT_EQ(clothWindApply(c, nullptr, m, turned, &motion), 2);
    EXPECT_STREQ(clothWindLastEntry()->name, "BACKRUN");

    // With "clothDebug" on, the movement judged is published for the debug display.
    const int published = clothWindDebug().published;
    EXPECT_EQ(clothWindApply(c, nullptr, m, turned, &motion), 2);
    EXPECT_EQ(clothWindDebug().published, published) << "nothing while it is off";
    g_gameVars.clothDebug = 1;
    motion.rootDir[0] = 1;
    motion.rootSpeed = 3;
    EXPECT_EQ(clothWindApply(c, nullptr, m, turned, &motion), 2);
    const ClothWindDebug& d = clothWindDebug();
    EXPECT_EQ(d.published, published + 1);
    EXPECT_FLOAT_EQ(d.wearerLocal[2], -1) << "in the wearer's frame";
    EXPECT_FLOAT_EQ(d.rootLocal[0], 1);
    EXPECT_FLOAT_EQ(d.wearerSpeed, 10);
    EXPECT_FLOAT_EQ(d.rootSpeed, 3);
    ASSERT_NE(d.entry, nullptr);
    EXPECT_STREQ(d.entry->name, "BACKRUN");
    EXPECT_EQ(d.result, 2);
    ClothDestroy(c);
}

TEST_F(ClothWind, TheClothTakesWindRippleAndGravityFromTheEntry) {
    ASSERT_TRUE(load());
    steadyGusts(0.5f);
    Mat4 m;
    identity(m);
    Cloth* c = ClothCreateWithParticles(0, 2, 2);
    // DEFAULT: 1 x (0.5, 0, 0) + 0.5 x (0, 0, -1).
    EXPECT_EQ(clothWindApply(c, nullptr, m, m, nullptr), 0);
    EXPECT_NEAR(c->windDir[0], std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(c->windDir[2], -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(c->windSpeed, std::sqrt(0.5f), 1e-5f);
    EXPECT_FLOAT_EQ(c->windScale, 64.f);
    EXPECT_FLOAT_EQ(c->rippleAmp, 1.0f);  // (0.5 + 0.5 x 1) x 1 x 1
    EXPECT_FLOAT_EQ(c->rippleFreq, 1.5f);
    EXPECT_FLOAT_EQ(c->ripplePeriod, 0.75f);
    EXPECT_FLOAT_EQ(c->gravity, -32.f);

    // An explicit entry: its MinWind raises the gust, and the speed is at most 2.
    const ClothWindInfo* gale = clothFindWindInfo("Veraviri_Gale");
    EXPECT_EQ(clothWindApply(c, gale, m, m, nullptr), 0);
    EXPECT_FLOAT_EQ(c->windSpeed, 1.f);
    EXPECT_FLOAT_EQ(c->rippleAmp, 1.8f);  // (0 + 0.9 x 2) x 1
    steadyGusts(1.5f);
    clothWindApply(c, gale, m, m, nullptr);
    EXPECT_FLOAT_EQ(c->windSpeed, 2.f);
    EXPECT_FLOAT_EQ(c->rippleAmp, 3.f);  // the gust is above MinWind

    // Wind in the movement direction follows the root's movement.
    ClothWindMotion motion{};
    motion.rootDir[1] = 1;
    clothWindApply(c, clothFindWindInfo("Veraviri_Follow"), m, m, &motion);
    EXPECT_FLOAT_EQ(c->windDir[1], 1.f);

    // The console tweaks; the ripple multiplier changes from the next call on.
    g_gameVars.clothWindScale = 5;
    g_gameVars.clothRippleScale = 20;
    g_gameVars.clothRippleRepeat = 10;
    g_gameVars.clothRipplePeriod = 5;
    steadyGusts(0.5f);
    clothWindApply(c, nullptr, m, m, nullptr);
    EXPECT_FLOAT_EQ(c->windScale, 32.f);
    EXPECT_FLOAT_EQ(c->rippleAmp, 1.0f);
    EXPECT_FLOAT_EQ(c->rippleFreq, 1.5f);
    EXPECT_FLOAT_EQ(c->ripplePeriod, 0.5f);
    clothWindApply(c, nullptr, m, m, nullptr);
    EXPECT_FLOAT_EQ(c->rippleAmp, 2.0f);
    ClothDestroy(c);
}

TEST_F(ClothWind, TheGustPickStaysWithinTheFiveGenerators) {
    ASSERT_TRUE(load());
    // Each generator blows with its own strength; every pick must be one of the five, and with
    // the runtime library's 15-bit generator all five come up.
    for (int k = 0; k < kClothGusts; ++k) {
        ClothGust& g = clothWindGlobals().gusts[k];
        g.strength = 1;
        setVec3(g.dir, 0.15f * float(k + 1), 0, 0);
    }
    Mat4 m;
    identity(m);
    const ClothWindInfo* gale = clothFindWindInfo("Veraviri_Gale");
    Cloth* c = ClothCreateWithParticles(0, 2, 2);
    crtSrand(3);
    int seen[kClothGusts] = {};
    for (int i = 0; i < 500; ++i) {
        clothWindApply(c, gale, m, m, nullptr);
        const int k = int(std::lround(c->windSpeed / 0.3f)) - 1;
        ASSERT_GE(k, 0);
        ASSERT_LT(k, kClothGusts);
        ASSERT_NEAR(c->windSpeed, 0.3f * float(k + 1), 1e-4f);
        ++seen[k];
    }
    for (int k = 0; k < kClothGusts; ++k) EXPECT_GT(seen[k], 50) << k;
    ClothDestroy(c);
}

TEST_F(ClothWind, BodyShapesFollowTheBones) {
    ASSERT_TRUE(load());
    ClothLodSet* set = ClothLodSetCreate();
    ClothLodSetAddLevel(set, 3, 0);
    Cloth* c = set->objects[0]->cloth;
    ClothAllocParticles(2, 2, c);
    ClothBodySetup body{};
    const Vec3 scale = {2, 1.5f, 1};
    // An unknown type takes "male".
    clothNodeSetupCollisions(set, &body, 0, scale, "Veraviri_Body");
    ASSERT_EQ(c->collidableCount, 5);
    EXPECT_EQ(c->collidables[3].type, kClothPlane);  // the special bits stay off the collidable
    EXPECT_EQ(c->collidables[4].type, kClothBox);
    EXPECT_FLOAT_EQ(body.meanScale, 1.5f);
    EXPECT_EQ(body.pairs[0][0].bone, 2);
    EXPECT_EQ(body.pairs[0][0].nextBone, 0);
    EXPECT_EQ(body.pairs[0][3].bone, -1);
    EXPECT_EQ(body.pairs[1][0].bone, 0);
    EXPECT_EQ(body.pairs[2][0].bone, -1);

    fxtest::ClothBody b;
    Mat4 wearer;
    identityMat4(wearer);
    setVec3(wearer[3], 0, 1, 0);
    setVec3(c->origin, 0, 10, 0);
    struct Case {
        bool back, forward;
        bool planeOn, boxOn;
    };
    for (const Case k : {Case{false, false, false, false}, Case{true, false, true, false}, Case{false, true, false, true}}) {
        clothNodeUpdateCollisions(1, &body, "male", 0, c, wearer, b.seq.get(), k.back, k.forward);
        clothNodeApplyCollisions(1, c, 0);
        EXPECT_EQ((c->collidables[3].type & kClothDisabled) == 0, k.planeOn);
        EXPECT_EQ((c->collidables[4].type & kClothDisabled) == 0, k.boxOn);
    }
    const ClothBodyShape& balloon = clothBodyShapes()[0][0];
    // CHEST at (0, 15, 0) world, relative to the origin (0, 10, 0); its next bone HIPS at 3.
    EXPECT_FLOAT_EQ(balloon.point1[1], 5.f);
    EXPECT_FLOAT_EQ(balloon.point2[1], 3.f);
    EXPECT_FLOAT_EQ(balloon.radius, 0.9f * 1.5f);
    const ClothBodyShape& sphere = clothBodyShapes()[0][1];
    EXPECT_FLOAT_EQ(sphere.point1[1], 3.2f);
    EXPECT_FLOAT_EQ(sphere.radius, 0.8f * 1.5f);
    EXPECT_FLOAT_EQ(c->collidables[1].radius, 0.8f * 1.5f);
    // No bone name: the wearer's matrix; the plane's normal is Direction scaled by the body.
    const ClothBodyShape& plane = clothBodyShapes()[0][3];
    EXPECT_FLOAT_EQ(plane.point1[2], -0.5f);
    EXPECT_FLOAT_EQ(plane.point2[2], -1.f);
    // Box sizes: twice the radius, then the two extensions, by the mean scale.
    const ClothBodyShape& box = clothBodyShapes()[0][4];
    EXPECT_FLOAT_EQ(box.radius, 1.5f);
    EXPECT_FLOAT_EQ(box.size1, 0.6f);
    EXPECT_FLOAT_EQ(box.size2, 0.45f);

    // Debug bit 0 builds the shapes' meshes for enabled shapes, and frees them again.
    c->flags |= 1;
    clothNodeApplyCollisions(1, c, 0);
    EXPECT_NE(c->collidables[0].debugMesh, nullptr);
    EXPECT_EQ(c->collidables[3].debugMesh, nullptr);  // disabled: the plane needs back
    c->flags &= ~1u;
    clothNodeApplyCollisions(1, c, 0);
    EXPECT_EQ(c->collidables[0].debugMesh, nullptr);

    // Other node types and the debug switch leave the table alone.
    ClothBodyShape before = clothBodyShapes()[0][1];
    setVec3(wearer[3], 50, 50, 50);
    clothNodeUpdateCollisions(4, &body, "male", 0, c, wearer, nullptr, false, false);
    clothWindGlobals().noBodyShapes = 1;
    clothNodeUpdateCollisions(1, &body, "male", 0, c, wearer, nullptr, false, false);
    EXPECT_EQ(std::memcmp(&before, &clothBodyShapes()[0][1], sizeof before), 0);
    ClothLodSetDestroy(set);
}

}  // namespace
