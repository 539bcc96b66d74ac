// Debug rings and capsules on the frame's 3-D debug lines: segment counts, points spun by the
// frame counter against hand values, colours and the capsule's line count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/mainloop.h"
#include "graphics/debugtext.h"
#include "ui/uidebugring.h"

namespace {

class DebugRings : public ::testing::Test {
protected:
    void SetUp() override {
        debugLinesClear();
        saved_ = g_frame.frameCount;
    }
    void TearDown() override {
        debugLinesClear();
        g_frame.frameCount = saved_;
    }
    // Identity rotation, moved to (1, 2, 3).
    Mat4 placement_ = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}};
    int saved_ = 0;
};

uint32_t argbOf(const DebugLine& l) {
    return uint32_t(l.color[3]) << 24 | uint32_t(l.color[0]) << 16 | uint32_t(l.color[1]) << 8 | l.color[2];
}

TEST_F(DebugRings, SegmentsFollowTheRadiusWithin12To100) {
    const std::pair<float, int> cases[] = {{5, 12}, {0, 12}, {-3, 12}, {NAN, 12}, {12.9f, 12},
                                           {40.5f, 40}, {100, 100}, {1e9f, 100}};
    for (const auto& [r, n] : cases) EXPECT_EQ(debugRingSegments(r), n) << r;
    drawDebugRing(0x00FF0000, placement_, 5);
    EXPECT_EQ(debugLineCount(), 12);
}

TEST_F(DebugRings, RingPointsAtCounter90) {
    g_frame.frameCount = 90;
    drawDebugRing(0x00FF0000, placement_, 20);
    ASSERT_EQ(debugLineCount(), 20);
    const DebugLine& first = debugLines()[0];
    // Line 0 joins point 1 to point 0; at 90 degrees point 0 lies on local +x.
    EXPECT_NEAR(first.end[0], 21, 1e-4);
    EXPECT_NEAR(first.end[1], 2, 1e-5);
    EXPECT_NEAR(first.end[2], 3, 1e-4);
    EXPECT_NEAR(first.start[0], 1 + 19.021130f, 1e-3);   // 20 cos 18 degrees
    EXPECT_NEAR(first.start[2], 3 - 6.180340f, 1e-3);    // 20 sin 18 degrees
    // The last line closes the ring back to point 0's neighbour.
    const DebugLine& last = debugLines()[19];
    EXPECT_NEAR(last.start[0], first.end[0], 1e-4);
    EXPECT_EQ(argbOf(first), 0x60FF0000u);
    EXPECT_EQ(first.width, 1);
    // One frame later the ring has turned by one degree.
    debugLinesClear();
    g_frame.frameCount = 91;
    drawDebugRing(0x00FF0000, placement_, 20);
    EXPECT_NEAR(debugLines()[0].end[0], 1 + 20 * std::cos(1 * 3.14159265f / 180), 1e-3);
    // A million turns later (over a year of frames) the points are those of counter 90.
    debugLinesClear();
    g_frame.frameCount = 360 * 1000000 + 90;
    drawDebugRing(0x00FF0000, placement_, 20);
    EXPECT_NEAR(debugLines()[0].end[0], 21, 1e-4);
    EXPECT_NEAR(debugLines()[0].end[2], 3, 1e-4);
}

TEST_F(DebugRings, CapsuleHasRingsUprightsAndCaps) {
    g_frame.frameCount = 0;
    drawDebugCapsule(0x000000FF, placement_, 3, 10);
    // Per segment: two ring lines, one upright and two caps of nine lines.
    ASSERT_EQ(debugLineCount(), 12 * 2 + 12 * (1 + 18));
    const DebugLine& upright = debugLines()[24];
    EXPECT_EQ(argbOf(upright), 0xFF0000FFu);
    EXPECT_NEAR(upright.end[1] - upright.start[1], 10, 1e-4);
    // The lower cap's last line ends at the pole below the base.
    const DebugLine& lowEnd = debugLines()[24 + 1 + 16];
    EXPECT_NEAR(lowEnd.end[0], 1, 1e-4);
    EXPECT_NEAR(lowEnd.end[1], 2 - 3, 1e-4);
    const DebugLine& highEnd = debugLines()[24 + 1 + 17];
    EXPECT_NEAR(highEnd.end[1], 2 + 10 + 3, 1e-4);
    EXPECT_EQ(argbOf(debugLines()[0]), 0x600000FFu);
}

// The frame's list holds 1000 lines and a capsule of 100 segments needs 2100: both rings stay
// whole and the uprights that fit are spread around the whole circle, not a wedge of it.
TEST_F(DebugRings, ACapsuleTheLineListCannotHoldKeepsItsWholeOutline) {
    g_frame.frameCount = 0;
    Mat4 origin = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    drawDebugCapsule(0x00FFFFFF, origin, 150, 40);
    ASSERT_EQ(debugLineCount(), kDebugLineMax);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(argbOf(debugLines()[i]), 0x60FFFFFFu) << i;
    // Uprights are the lines 40 high; their base angle tells the segment (3.6 degrees each).
    std::vector<int> segments;
    for (int i = 200; i < kDebugLineMax; ++i) {
        const DebugLine& l = debugLines()[i];
        if (std::fabs(l.end[1] - l.start[1] - 40) > 1e-3f) continue;
        const double a = std::atan2(double(l.start[0]), double(l.start[2])) * 180 / 3.14159265358979;
        segments.push_back(int(std::lround((a < 0 ? a + 360 : a) / 3.6)) % 100);
    }
    ASSERT_EQ(segments.size(), size_t((kDebugLineMax - 200 + 18) / 19)) << "19 lines a segment";
    std::sort(segments.begin(), segments.end());
    int widest = 100 - segments.back() + segments.front();
    for (size_t i = 1; i < segments.size(); ++i) widest = std::max(widest, segments[i] - segments[i - 1]);
    EXPECT_LE(widest, 4) << "the largest gap between drawn uprights, in segments";
}

}  // namespace
