// Health-state children of breakable objects (ranges, fades and their reversal), the state byte
// of objects the server sent nothing for, and the sway wave.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/earray.h"
#include "graphics/gfxframe.h"
#include "graphics/groupdraw.h"
#include "graphics/groupextras.h"
#include "world/group.h"
#include "world/groupdyn.h"
#include "world/groupprops.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace {

// File scope lets the captureless lambdas installed in SetUp read both values; a test moves time
// or switches fades by assigning them between calls.
uint32_t g_clock = 0;
bool g_fades = false;

struct HealthFixture : ::testing::Test {
    GroupDef def{};
    DefTracker tracker{};
    void SetUp() override {
        groupExtrasReset();
        groupHealthSetClock([] { return g_clock; });
        groupHealthSetFadesOn([] { return g_fades; });
        g_fades = false;
        g_clock = 0;
        groupDefSetProperty(&def, "MinHealth", "0");
        groupDefSetProperty(&def, "MaxHealth", "50");
        groupDefSetProperty(&def, "Repairing", "0");
        tracker.def = &def;
    }
    void TearDown() override {
        for (int i = 0; i < eaSize(&tracker.renderData); ++i) std::free(tracker.renderData[i]);
        eaDestroy(&tracker.renderData);
        groupDefFreeProperties(&def);
        groupExtrasReset();
    }
    // Puts a state in force and asks once: 1 is shown, 0 is hidden. The tracker keeps its health
    // word between calls, so successive calls act as successive frames of one object. Health and
    // the repairing bit share the one byte.
    int test(int state, GroupDrawCtx* ctx = nullptr) {
        groupHealthInForce().state = uint8_t(state);
        groupHealthInForce().on = true;
        return groupHealthStateTest(&tracker, &def, ctx);
    }
};

TEST_F(HealthFixture, RangeAndRepairingChooseTheChildAtOnceWithoutFades) {
    struct Case {
        int state;
        int shown;
    };
    // Each case flips the answer of the one before it on the same tracker, so leftover state would
    // show. The fourth has the first one's health and differs only in the repairing bit.
    const Case cases[] = {{50, 1}, {51, 0}, {0, 1}, {50 | kHealthRepairing, 0}, {25, 1}, {100, 0}};
    for (const Case& c : cases) EXPECT_EQ(test(c.state), c.shown) << c.state;
    GroupDef plain{};
    DefTracker other{};
    other.def = &plain;
    EXPECT_EQ(groupHealthStateTest(&other, &plain, nullptr), 1) << "no properties: health is ignored";
}

TEST_F(HealthFixture, LeavingMidFadeInReversesAtTheSameAlphaAcrossAClockWrap) {
    g_fades = true;
    GroupDrawCtx ctx{};
    g_clock = 0xFFFFF000u;  // the 32-bit clock wraps during the fade
    ASSERT_EQ(test(50, &ctx), 1);
    EXPECT_TRUE(tracker.healthWord & kHealthFadingIn);
    // A third of the alpha after 3000 ms fits a linear fade of about 9000 ms. The clock started
    // 4096 short of the wrap, so it has not wrapped yet; the later step of 3001 carries it through
    // zero to 1905.
    g_clock += 3000;
    ctx = GroupDrawCtx{};
    ASSERT_EQ(test(50, &ctx), 1);
    const float in = ctx.alpha;
    EXPECT_NEAR(in, 1.0f / 3, 1e-4);
    ctx = GroupDrawCtx{};
    ASSERT_EQ(test(51, &ctx), 1);
    EXPECT_TRUE(tracker.healthWord & kHealthFadingOut);
    EXPECT_NEAR(ctx.alpha, in, 1e-4) << "the fade-out starts where the fade-in was";
    ASSERT_NE(ctx.renderData, nullptr);
    EXPECT_TRUE(ctx.renderData->fading);
    // Reversed at a third, the fade-out has 3000 ms left to run, so 3001 lands just past its end.
    g_clock += 3001;
    ctx = GroupDrawCtx{};
    EXPECT_EQ(test(51, &ctx), 0) << "the fade-out ends hidden";
    EXPECT_EQ(tracker.healthWord & (kHealthShown | kHealthFadingIn | kHealthFadingOut), 0);
}

TEST_F(HealthFixture, FullFadeInEndsOpaque) {
    g_fades = true;
    GroupDrawCtx ctx{};
    ASSERT_EQ(test(10, &ctx), 1);
    EXPECT_FLOAT_EQ(ctx.alpha, 0.0001f) << "the first frame of a fade is not zero";
    g_clock = kHealthFadeMs + 1;
    ctx = GroupDrawCtx{};
    ASSERT_EQ(test(10, &ctx), 1);
    EXPECT_FLOAT_EQ(ctx.alpha, 1.0f);
    EXPECT_EQ(tracker.healthWord & kHealthFadingIn, 0);
}

TEST(GroupHealth, ObjectsBeyondTheServersArrayAreWhole) {
    EXPECT_EQ(groupHealthStateOf(0), kHealthFull);
    EXPECT_EQ(groupHealthStateOf(groupDynStateCount() + 1), kHealthFull);
    EXPECT_EQ(groupHealthStateOf(-5), kHealthFull);
}

// The world's volume queries ask through their table whether a child of a breakable object is
// hidden by its state.
TEST_F(HealthFixture, HiddenDynamicThroughTheWorldTable) {
    groupExtrasInstall();
    GroupDef breakable{};
    breakable.contentFlags = kGroupContentDynamic;
    DefTracker parent{};
    parent.def = &breakable;
    tracker.parent = &parent;
    ASSERT_TRUE(worldSvcGraphics().hiddenDynamic);
    groupHealthInForce().state = 80;
    EXPECT_TRUE(worldSvcGraphics().hiddenDynamic(&tracker)) << "parent has no dynamic index: full health, out of range";
    bool isBreakable = false;
    // The parent itself is not hidden, yet it must still report being breakable, which comes from
    // the dynamic content flag on its def.
    EXPECT_EQ(groupTrackerHiddenByHealth(&parent, &isBreakable), 0);
    EXPECT_TRUE(isBreakable);
    // Without its properties the same child under the same parent has no range to fall outside of,
    // so it is no longer hidden.
    groupDefFreeProperties(&def);
    EXPECT_FALSE(worldSvcGraphics().hiddenDynamic(&tracker));
    // The parent is a local of this test while the tracker belongs to the fixture and lives on
    // into TearDown, so the link must not outlast it.
    tracker.parent = nullptr;
}

TEST(GroupSway, WaveRunsFromOneThroughMinusOneAndChannelsStayInRange) {
    groupExtrasReset();
    swayUpdate(1.0f);
    const SwayState& s = swayState();
    // The first quarter falls from its peak; the rest mirror it.
    EXPECT_GT(s.wave[0], 1.0f);
    EXPECT_LT(s.wave[0], 1.04f);
    EXPECT_LT(s.wave[63], 0.04f);
    for (int i = 1; i < 64; ++i) EXPECT_LE(s.wave[i], s.wave[i - 1]) << i;
    // A quarter is 64 of the 256 entries. The second quarter is the first one negated and run
    // backwards, so entry 64 is minus entry 63, and the last entry comes back to the first.
    EXPECT_FLOAT_EQ(s.wave[128], -s.wave[0]);
    EXPECT_FLOAT_EQ(s.wave[255], s.wave[0]);
    EXPECT_NEAR(swayWave(64.0f), -s.wave[63], 1e-6);
    // 266.5 wraps to 10.5, halfway between entries 10 and 11, hence their plain average.
    EXPECT_NEAR(swayWave(256.0f + 10.5f), (s.wave[10] + s.wave[11]) / 2, 1e-6) << "wraps and interpolates";
    for (int frame = 0; frame < 2000; ++frame) swayUpdate(30.0f);
    for (const SwayChannel& c : s.channels) {
        EXPECT_GE(c.speed, 0.0f);
        EXPECT_LE(c.speed, 0.005f);
        EXPECT_GE(c.value, 0.0f);
        EXPECT_LE(c.value, 1.0f);
    }
}

TEST(GroupPulse, BrightnessRisesToOnePointEightAndBack) {
    float peak = 0, low = 10;
    for (int f = 1; f <= 40; ++f) {
        const float b = groupPulseBrightness(1000 + f, 1.0f);
        peak = std::max(peak, b);
        low = std::min(low, b);
        EXPECT_EQ(groupPulseBrightness(1000 + f, 1.0f), b) << "cached for the frame";
    }
    EXPECT_NEAR(peak, 1.8f, 1e-5);
    // The looser bound allows for the sampled frames not landing exactly on 1.0, whereas one of
    // the forty must hit the peak.
    EXPECT_NEAR(low, 1.0f, 0.09f);
}

}  // namespace
