// The choice of planar reflections and the mirrored camera.
#include "renderer/reflection.h"

#include <gtest/gtest.h>

namespace {

TEST(ReflectionChoice, ByScoresSettingsAndWaterLevel) {
    const float none = kReflectionNoCandidate;
    const struct {
        const char* what;
        float water, building;
        int level, enable;
        bool separate, simple;
        int debug;
        bool wantBuilding, wantWater, skyOnly;
    } cases[] = {
        {"equal scores: the building", 5, 5, 3, 3, false, false, 0, true, false, false},
        {"water scores higher", 6, 5, 3, 3, false, false, 0, false, true, false},
        {"the building, and the sky in the water", 4, 5, 3, 3, false, true, 0, true, true, true},
        {"two viewports: both", 4, 5, 3, 3, true, false, 0, true, true, false},
        {"both enabled at water level 2: none", 5, 5, 2, 3, false, false, 0, false, false, false},
        {"buildings alone need no water level", 5, 5, 0, 2, false, false, 0, true, false, false},
        {"water only", 5, 5, 3, 1, false, false, 0, false, true, false},
        {"no building candidate", 5, none, 3, 3, false, false, 0, false, true, false},
        {"no candidates", none, none, 3, 3, false, false, 0, false, false, false},
        {"water reflection debug 1 turns them off", 5, 5, 3, 3, false, false, 1, false, false, false},
        {"disabled", 5, 5, 3, 0, false, false, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReflectionInputs in;
        in.waterScore = c.water;
        in.buildingScore = c.building;
        in.waterLevel = c.level;
        in.reflectionEnable = c.enable;
        in.separateViewports = c.separate;
        in.allowSimpleWater = c.simple;
        in.waterReflectionDebug = c.debug;
        const ReflectionChoice r = reflectionChoose(in);
        EXPECT_EQ(r.building, c.wantBuilding);
        EXPECT_EQ(r.water, c.wantWater);
        EXPECT_EQ(r.waterSkyOnly, c.skyOnly);
    }
}

TEST(ReflectionMirror, TheCameraIsMirroredInThePlane) {
    // The water plane y = -1 (0, 1, 0, 1); a camera at (2, 3, 4) pitched down a little.
    const float plane[4] = {0, 1, 0, 1};
    const float rot[9] = {1, 0, 0, 0, 0.8f, -0.6f, 0, 0.6f, 0.8f};
    const float pos[3] = {2, 3, 4};
    float r[9], p[3];
    reflectionMirrorCamera(plane, rot, pos, r, p);
    EXPECT_FLOAT_EQ(p[1], -5);
    EXPECT_FLOAT_EQ(p[0], 2);
    EXPECT_FLOAT_EQ(r[4], -0.8f);
    EXPECT_FLOAT_EQ(r[5], -0.6f);
    // The third row is mirrored too, so the view keeps looking at the mirrored scene: a point
    // the camera sees ahead of it (view z < 0) is ahead of the mirrored camera once mirrored.
    EXPECT_FLOAT_EQ(r[7], -0.6f);
    EXPECT_FLOAT_EQ(r[8], 0.8f);
    const float ahead[3] = {2, 1.2f, 1.6f};  // 3 along the view direction (0, -0.6, -0.8)
    const float mirrored[3] = {2, -3.2f, 1.6f};
    auto viewZ = [](const float* rows, const float* eye, const float* p) {
        return (p[0] - eye[0]) * rows[6] + (p[1] - eye[1]) * rows[7] + (p[2] - eye[2]) * rows[8];
    };
    EXPECT_LT(viewZ(rot, pos, ahead), 0);
    EXPECT_NEAR(viewZ(r, p, mirrored), viewZ(rot, pos, ahead), 1e-5f);
    // A mirror: the determinant is -1.
    const float det = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                      r[2] * (r[3] * r[7] - r[4] * r[6]);
    EXPECT_NEAR(det, -1.0f, 1e-5f);
}

}  // namespace
