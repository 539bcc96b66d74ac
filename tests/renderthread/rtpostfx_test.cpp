// The post-processing chain's decisions, tone-map key and depth-of-field table.
#include "renderthread/rtpostfx.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kBloom = 0x2, kDof = 0x200, kDesaturate = 0x1000;

TEST(PostEffects, EachEffectNeedsItsFeatureAndAValueThatDoesSomething) {
    const RtDofValues none{}, far{50, 0, 5, 0, 200, 0.5f};
    struct Case {
        const char* what;
        uint32_t features;
        float bloom, tone;
        const RtDofValues* dof;
        float desaturation;
        RtPostEffects want;
    };
    const Case cases[] = {
        {"bloom feature, zero amounts", kBloom, 0, 0, &none, 0, {false, false, false}},
        {"tone mapping alone", kBloom, 0, 0.5f, &none, 0, {true, false, false}},
        {"bloom amount without the feature", 0, 1, 0, &none, 0, {false, false, false}},
        {"depth of field with a far value", kDof, 0, 0, &far, 0, {false, true, false}},
        {"depth of field, all values zero", kDof, 0, 0, &none, 0, {false, false, false}},
        {"desaturation 0.0005", kDesaturate, 0, 0, &none, 0.0005f, {false, false, false}},
        {"desaturation -0.002", kDesaturate, 0, 0, &none, -0.002f, {false, false, true}},
    };
    for (const Case& c : cases) {
        const RtPostEffects e = rtPostEffects(c.features, c.bloom, c.tone, *c.dof, c.desaturation);
        EXPECT_EQ(e.bloom, c.want.bloom) << c.what;
        EXPECT_EQ(e.dof, c.want.dof) << c.what;
        EXPECT_EQ(e.desaturate, c.want.desaturate) << c.what;
    }
    EXPECT_EQ(rtPostShrinkFactor(2), 2);
    EXPECT_EQ(rtPostShrinkFactor(4), 4);
}

TEST(PostEffects, TheToneMapKeyFollowsTheExposureWithinItsLimits) {
    struct Case {
        float exposure, key;
    };
    for (const Case c : {Case{4, 0.7f}, Case{0, 0.1f}, Case{1, 0.22f}, Case{0.88f, 0.18f}}) {
        float out[4];
        rtToneMapParams(c.exposure, 0.3f, 0.6f, out);
        EXPECT_NEAR(out[0], c.key, 1e-5f) << c.exposure;
        EXPECT_FLOAT_EQ(out[1], 0.3f);
        EXPECT_FLOAT_EQ(out[2], 0.6f);
        EXPECT_FLOAT_EQ(out[3], 1.0f);
    }
}

TEST(DofTable, AMissingFarDistanceIsFourTimesTheFocusAndTheNearEndStaysInFront) {
    RtDofTable t;
    ASSERT_TRUE(rtDofTableUpdate(t, {50, 0, 5, 0.5f, 0, 0.8f}));
    EXPECT_FLOAT_EQ(t.start, 5);
    EXPECT_FLOAT_EQ(t.end, 200);
    EXPECT_FLOAT_EQ(t.range, 195);
    // A near distance beyond the focus starts the table one unit in front of it.
    RtDofTable behind;
    ASSERT_TRUE(rtDofTableUpdate(behind, {50, 0, 60, 0.5f, 0, 0.8f}));
    EXPECT_FLOAT_EQ(behind.start, 49);
}

// Each value is compared with the one of the last build against its own threshold.
TEST(DofTable, OnlyMovesPastAThresholdRebuild) {
    const RtDofValues base{50, 0, 5, 0.5f, 300, 0.8f};
    struct Case {
        const char* what;
        RtDofValues now;
        bool rebuilt;
    };
    const Case cases[] = {
        {"far distance +19", {50, 0, 5, 0.5f, 319, 0.8f}, false},
        {"far distance +21", {50, 0, 5, 0.5f, 321, 0.8f}, true},
        {"focus distance +4", {54, 0, 5, 0.5f, 300, 0.8f}, false},
        {"focus distance +6", {56, 0, 5, 0.5f, 300, 0.8f}, true},
        {"near distance +0.6", {50, 0, 5.6f, 0.5f, 300, 0.8f}, true},
        {"near value +0.02", {50, 0, 5, 0.52f, 300, 0.8f}, true},
        {"far value +0.005", {50, 0, 5, 0.5f, 300, 0.805f}, false},
    };
    for (const Case& c : cases) {
        RtDofTable t;
        rtDofTableUpdate(t, base);
        EXPECT_EQ(rtDofTableUpdate(t, c.now), c.rebuilt) << c.what;
    }
    // Small moves that do not rebuild are not remembered: they add up to one that does.
    RtDofTable t;
    rtDofTableUpdate(t, base);
    EXPECT_FALSE(rtDofTableUpdate(t, {50, 0, 5, 0.5f, 315, 0.8f}));
    EXPECT_TRUE(rtDofTableUpdate(t, {50, 0, 5, 0.5f, 330, 0.8f}));
    EXPECT_FLOAT_EQ(t.last.farDistance, 330);
}

TEST(DofTable, TheTableIsSharpAtTheFocusAndBlurredTowardTheEnds) {
    RtDofTable t;
    rtDofTableUpdate(t, {50, 0, 10, 1, 250, 1});
    EXPECT_EQ(t.texels[0], 255);    // the near distance, full near blur
    EXPECT_EQ(t.texels[255], 255);  // the far distance
    const int focus = int((50 - t.start) / t.range * 255 + 0.5f);
    EXPECT_LE(t.texels[focus], 3);
    // No far blur asked for: everything beyond the focus is sharp.
    RtDofTable noFar;
    rtDofTableUpdate(noFar, {50, 0, 10, 1, 250, 0});
    EXPECT_EQ(noFar.texels[255], 0);
    EXPECT_EQ(noFar.texels[0], 255);
}

// A near distance of 0 put the first texel at depth 0: 1 / z was infinite and the near half of
// the table NaN. The table starts a little in front of the camera instead.
TEST(DofTable, ANearDistanceOfZeroStillGivesAFiniteTable) {
    for (float nearDistance : {0.0f, -3.0f}) {
        RtDofTable t;
        rtDofTableUpdate(t, {50, 0, nearDistance, 1, 250, 1});
        EXPECT_GT(t.start, 0) << nearDistance;
        EXPECT_EQ(t.texels[0], 255) << nearDistance;
        EXPECT_EQ(t.texels[255], 255) << nearDistance;
    }
}

}  // namespace
