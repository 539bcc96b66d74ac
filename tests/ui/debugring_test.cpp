// Debug rings and capsules on the frame's 3-D debug lines: segment counts, points spun by the
// frame counter against hand values, colours and the capsule's line count.
#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
