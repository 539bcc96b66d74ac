// Movement keys: the hold times a step grows, the scale a hold gives, and the input velocity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cmdcontrol.h"
#include "file/conprint.h"
#include "entity/motion.h"
#include "movement/control.h"
#include "movement/moveinput.h"

namespace {

// The fixture plays the part of the step loop. Key changes go in through change() with a time in
// milliseconds, and step() then turns the collected holds into a velocity. Keys, holds and held
// bits live in global state, while motion, block and atStart belong to the test.
class MoveInput : public ::testing::Test {
protected:
    MotionState motion{};
    ServerMoveBlock block{};
    uint8_t atStart = 0;  // the keys of this step when it began, as the step loop keeps them
    void SetUp() override {
        cmdControlResetForTests();
        moveKeysReset();
        // Unit speeds make the velocity equal to the key scale, and the two halves make backward
        // movement and jumping easy to recognise in the results.
        block.speed[0] = block.speed[1] = block.speed[2] = 1;
        block.back = 0.5f;
        block.jumpHeight = 0.5f;
    }
    void TearDown() override {
        cmdControlResetForTests();
        moveKeysReset();
    }
    void change(int key, bool down, int time) {
        ControlStateChange c{};
        c.kind = key;
        c.value = down;
        c.time = time;
        moveKeyApply(&c, atStart, &motion);
    }
    // One step at that time: holds grow, then the step ends.
    void step(int time, Vec3 out, float* factor) {
        moveKeyHoldTimes(time, false, &motion);
        moveInputVelocity(block, 1.0f, false, &motion, out, factor);
        moveKeyEndStep(time);
        atStart = moveKeys().keysThisStep;
    }
};

TEST_F(MoveInput, HoldScalesFollowTheirCurve) {
    // A key still held gives nothing up to 50 ms, but the same 30 ms gives 0.2 once released. From
    // 75 to 100 ms the numbers fit a square curve: 80 is a fifth of the way, so 0.2 + 0.4 x 0.2 x
    // 0.2. From 100 to 1000 ms they rise evenly, with 0.8 at 550, halfway.
    const struct {
        int hold;
        bool held;
        float scale;
    } cases[] = {{0, true, 0},     {30, true, 0},   {50, true, 0},      {30, false, 0.2f}, {74, true, 0.2f},
                 {80, true, 0.2f + 0.4f * 0.04f}, {100, true, 0.6f}, {550, true, 0.8f}, {1000, true, 1}};
    for (const auto& c : cases) {
        moveKeys().holds[kControlKeyForward] = c.hold;
        moveKeys().keysThisStep = 1;
        g_controlState.heldKeys = c.held ? 1 : 0;
        EXPECT_FLOAT_EQ(moveKeyScale(kControlKeyForward, false), c.scale) << c.hold;
    }
    // Up and down on the ground: any hold is a full press.
    moveKeys().holds[kControlKeyUp] = 5;
    moveKeys().keysThisStep = 1u << kControlKeyUp;
    EXPECT_FLOAT_EQ(moveKeyScale(kControlKeyUp, false), 1.0f);
}

TEST_F(MoveInput, ATapUnderFiftyMsMovesNothingAndAReleasedTapCreeps) {
    Vec3 v;
    float f = 0;
    change(kControlKeyForward, true, 1000);
    step(1033, v, &f);
    EXPECT_EQ(v[2], 0.0f);  // 33 ms and still held
    change(kControlKeyForward, false, 1040);
    step(1066, v, &f);
    EXPECT_EQ(v[2], 0.0f);  // released: its hold goes with it

    // Unlike forward, which was already down when its last step began, this key goes down and up
    // inside one step. It still counts for that step, at the 0.2 of a short released hold; left is
    // -x.
    change(kControlKeyLeft, true, 1070);
    change(kControlKeyLeft, false, 1080);  // pressed and released within one step
    step(1100, v, &f);
    EXPECT_FLOAT_EQ(v[0], -0.2f);
    EXPECT_EQ(moveKeys().holds[kControlKeyLeft], 0);  // gone at the step's end
}

TEST_F(MoveInput, PressingWhileMovingStartsAt250AndOpposedKeysGrowNeither) {
    Vec3 v;
    float f = 0;
    change(kControlKeyForward, true, 0);
    for (int t = 33; t <= 330; t += 33) step(t, v, &f);
    EXPECT_GE(moveKeys().holds[kControlKeyForward], 250);
    change(kControlKeyRight, true, 340);
    step(363, v, &f);
    // Only 23 ms have passed since the press, yet the hold reads 250, so a second direction does
    // not have to build up from nothing.
    EXPECT_EQ(moveKeys().holds[kControlKeyRight], 250);

    moveKeysReset();
    // moveKeysReset does not reach the fixture's copy of the keys or the held bits, so both are
    // cleared by hand before the second half.
    atStart = 0;
    g_controlState.heldKeys = 0;
    change(kControlKeyForward, true, 0);
    change(kControlKeyBackward, true, 0);
    for (int t = 33; t <= 200; t += 33) step(t, v, &f);
    EXPECT_EQ(moveKeys().holds[kControlKeyForward], 0);
    EXPECT_EQ(moveKeys().holds[kControlKeyBackward], 0);
    EXPECT_EQ(v[2], 0.0f);
}

TEST_F(MoveInput, TheVelocityIsNormalisedScaledAndJumps) {
    Vec3 v;
    float f = 0;
    change(kControlKeyForward, true, 0);
    change(kControlKeyRight, true, 0);
    // Both holds pass 1000 ms, so each key has full scale. The direction (1, 0, 1) is then
    // shortened to length 1, or 0.7071 on each axis.
    for (int t = 100; t <= 1100; t += 100) step(t, v, &f);
    EXPECT_NEAR(v[0], 0.70710677f, 1e-5f);
    EXPECT_NEAR(v[2], 0.70710677f, 1e-5f);
    EXPECT_FLOAT_EQ(f, 1.0f);

    block.flags = kBlockSlowed;
    change(kControlKeyForward, false, 1150);
    change(kControlKeyRight, false, 1150);
    change(kControlKeyBackward, true, 1150);
    // Backward is held for 1150 ms and reaches full scale. The slowing goes into the factor and
    // not into the velocity, which stays at -1.
    for (int t = 1200; t <= 2300; t += 100) step(t, v, &f);
    EXPECT_FLOAT_EQ(v[2], -1.0f);
    EXPECT_FLOAT_EQ(f, 0.05f);  // back 0.5 x slowed 0.1

    block.flags = 0;
    change(kControlKeyUp, true, 2310);
    // Backward is still held, but the jump height comes out as exactly 0.5, so it is not shortened
    // along with the horizontal direction. A hold of 23 ms is enough, since up needs no build-up.
    step(2333, v, &f);
    EXPECT_FLOAT_EQ(v[1], 0.5f);  // the jump height
    EXPECT_TRUE(motion.fly_flags & kMotionJumpRequest);
}

std::vector<std::string> g_lines;

TEST_F(MoveInput, TheControlDebugLogNamesEachKeyChangeAndHoldGrowth) {
    g_lines.clear();
    conSetLinePrinter([](const char* line) {
        // Empty lines are skipped so that the list holds only lines with text.
        if (*line) g_lines.push_back(line);
    });
    g_controlState.settings.controldebug = 1;
    Vec3 v;
    float f = 0;
    // Down at 100 and a step at 133 add 33 ms. The release at 150 adds the 17 ms since that step,
    // 50 in total, so time between steps is counted too.
    change(kControlKeyLeft, true, 100);
    step(133, v, &f);
    change(kControlKeyLeft, false, 150);
    // The printer is removed before the checks so that nothing printed later ends up in the list.
    conSetLinePrinter(nullptr);
    const std::vector<std::string> expected = {
        "KeyDown: LEFT @ 100ms",
        "Adding: LEFT += \t33ms (33ms total)",
        "KeyUp: LEFT @ 150ms, 17ms added, 50ms total",
    };
    EXPECT_EQ(g_lines, expected);
    EXPECT_STREQ(moveKeyName(kControlKeyDown), "DOWN");
    // Numbers outside the named keys, on either side, give a fixed text.
    EXPECT_STREQ(moveKeyName(6), "UNKNOWN");
    EXPECT_STREQ(moveKeyName(-1), "UNKNOWN");
}

}  // namespace
