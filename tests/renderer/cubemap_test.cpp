// The dynamic cube map's face schedules and the reflection's distance fade.
#include "renderer/cubemap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// How many of the six faces are drawn on each of frames 0..N-1.
std::vector<int> drawsPerFrame(const CubeFaceSchedule& s, int frames, int face = -1) {
    std::vector<int> out;
    for (int f = 0; f < frames; ++f) {
        int n = 0;
        for (int i = 0; i < kCubeFaces; ++i)
            if ((face < 0 || face == i) && cubemapFaceDue(s, i, uint32_t(f))) ++n;
        out.push_back(n);
    }
    return out;
}

TEST(CubemapSchedule, TheDefaultDrawsOneFaceAFrameEachEverySixth) {
    const float z[3] = {0, 0, 1};
    const CubeFaceSchedule s = cubemapSchedule(kCubeScheduleDefault, z, false);
    EXPECT_EQ(drawsPerFrame(s, 12), std::vector<int>(12, 1));
    for (int i = 0; i < kCubeFaces; ++i) {
        const std::vector<int> d = drawsPerFrame(s, 12, i);
        for (int f = 0; f < 12; ++f) EXPECT_EQ(d[std::size_t(f)], f % 6 == i) << "face " << i << " frame " << f;
    }
}

TEST(CubemapSchedule, FourFacesRedrawsTheThreeFacingTheCameraEveryFourthFrame) {
    // The camera's third axis leans to +Z, then +X, then -Y: those three are picked in that order.
    const float z[3] = {0.6f, -0.3f, 0.74f};
    const CubeFaceSchedule s = cubemapSchedule(kCubeScheduleFourFaces, z, false);
    const struct {
        int face, period, phase;
    } want[] = {{4, 4, 0}, {0, 4, 1}, {3, 4, 2}, {1, 12, 3}, {2, 12, 7}, {5, 12, 11}};
    for (const auto& w : want) {
        SCOPED_TRACE(w.face);
        EXPECT_EQ(s.period[w.face], w.period);
        EXPECT_EQ(s.phase[w.face], w.phase);
    }
    // Over 12 frames: each facing face three times, each other face once, never two a frame.
    for (int face : {4, 0, 3}) {
        const std::vector<int> d = drawsPerFrame(s, 12, face);
        EXPECT_EQ(std::count(d.begin(), d.end(), 1), 3) << face;
    }
    for (int face : {1, 2, 5}) {
        const std::vector<int> d = drawsPerFrame(s, 12, face);
        EXPECT_EQ(std::count(d.begin(), d.end(), 1), 1) << face;
    }
    for (int n : drawsPerFrame(s, 12)) EXPECT_LE(n, 1);
    // A camera looking exactly along an axis: ties keep the lower face number.
    const float flat[3] = {0, 0, 0};
    const CubeFaceSchedule t = cubemapSchedule(kCubeScheduleFourFaces, flat, false);
    EXPECT_EQ(t.phase[0], 0);
    EXPECT_EQ(t.phase[1], 1);
    EXPECT_EQ(t.phase[2], 2);
    EXPECT_EQ(t.period[3], 12);
}

TEST(CubemapSchedule, ThreeFacesDetachesTwoAndCyclesThree) {
    const float z[3] = {0, 0, 1};
    const CubeFaceSchedule s = cubemapSchedule(kCubeScheduleThreeFaces, z, false);
    EXPECT_TRUE(s.detached[1] && s.detached[5]);
    EXPECT_FALSE(cubemapFaceDue(s, 1, 1));
    EXPECT_EQ(s.period[0], 3);
    EXPECT_EQ(s.phase[4], 1);
    EXPECT_EQ(s.phase[3], 2);
    EXPECT_EQ(s.period[2], 100);
    const CubeFaceSchedule forced = cubemapSchedule(kCubeScheduleThreeFaces, z, true);
    for (int face : {0, 4, 3}) EXPECT_EQ(forced.period[face], 1);
}

TEST(CubemapFade, FadesWithDistanceAndNight) {
    const CubeFadeParams p{2, 6, 0.5f, 0, false};
    const struct {
        float distance, radius, want;
    } cases[] = {{1, 1, 1}, {2, 1, 1}, {4, 1, 0.5f}, {6, 1, 0}, {9, 1, 0}, {8, 2, 0.5f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(cubemapFadeAt(c.distance, c.radius, p), c.want) << c.distance;
    CubeFadeParams night = p;
    night.night = 255;
    EXPECT_FLOAT_EQ(cubemapFadeAt(1, 1, night), 0.5f);
    night.indoors = true;
    EXPECT_FLOAT_EQ(cubemapFadeAt(1, 1, night), 1.0f);
    EXPECT_FLOAT_EQ(cubemapFarFactor(3), 0.12f);
    EXPECT_FLOAT_EQ(cubemapFarFactor(9), 0);
}

}  // namespace
