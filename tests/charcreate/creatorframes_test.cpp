// The creator's bars and frames: the knob's drag to the ends and its hold on the mouse, the list
// bar's clamping, the node's loop sound, the rating slider's number, the description frame's
// hover brightening.
#include "creationfixture.h"

#include "ui/sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using creationtest::CreationFixture;

std::vector<std::pair<std::string, int>> g_loops;  // (name or "silence", channel)

class CreatorFrames : public CreationFixture {
protected:
    void SetUp() override {
        CreationFixture::SetUp();
        menu(MENU_ORIGIN);
        g_loops.clear();
        UiSoundHooks sound = uiSoundHooks();
        sound.play = [](const char* name, int channel) { g_loops.emplace_back(name, channel); };
        sound.silence = [](int channel) { g_loops.emplace_back("silence", channel); };
        uiSetSoundHooks(sound);
        art("sliderbar_node_round_0", 20, 20);
        art("sliderbar_node_0", 20, 20);
    }
    // A frame with the left button pressed at (x, y) this frame.
    static void press(int x, int y) {
        widgettest::mouseFrame(x, y, {widgettest::leftEvent(x, y, kMouseDown)}, true);
        g_loops.clear();
    }
    static void hold(int x, int y) {
        widgettest::mouseFrame(x, y, {}, true);
        g_loops.clear();
    }
    static void release(int x, int y) {
        widgettest::mouseFrame(x, y, {}, false);
        g_loops.clear();
    }
    static bool looped(int channel) {
        for (const auto& [name, ch] : g_loops)
            if (name == "N_Slider_loop" && ch == channel) return true;
        return false;
    }
    static bool silenced(int channel) {
        for (const auto& [name, ch] : g_loops)
            if (name == "silence" && ch == channel) return true;
        return false;
    }
};

TEST_F(CreatorFrames, TheKnobDraggedPastAnEndReportsExactlyThatEndAndHoldsTheMouse) {
    // Track of 200 centred on (100, 300): position 0 puts the knob at y 300.
    press(100, 300);
    EXPECT_FLOAT_EQ(drawScrollKnobBar(100, 300, 5, 200, 0), 0.0f);
    EXPECT_TRUE(creatorDrag().knob);
    EXPECT_TRUE(uiMouseBlock) << "other widgets take no input while the knob is dragged";
    hold(400, 50);  // far above the top end, and off the bar sideways
    EXPECT_FLOAT_EQ(drawScrollKnobBar(100, 300, 5, 200, 0), 1.0f);
    EXPECT_TRUE(looped(100001));
    hold(100, 700);
    EXPECT_FLOAT_EQ(drawScrollKnobBar(100, 300, 5, 200, 1), -1.0f);
    release(100, 700);
    EXPECT_FLOAT_EQ(drawScrollKnobBar(100, 300, 5, 200, -1), -1.0f);
    EXPECT_FALSE(creatorDrag().knob);
    EXPECT_FALSE(uiMouseBlock);
}

TEST_F(CreatorFrames, TheListBarClampsItsOffsetAndLeavesAnEmptyRangeAlone) {
    CBox area{0, 0, 400, 400};
    struct Case {
        float offset;
        int wheel;
    };
    for (const Case& c : {Case{0, 3}, Case{50, -3}, Case{20, 3}, Case{20, -3}, Case{45, -3}}) {
        widgettest::mouseFrame(200, 200);
        mouseSetWheelForTests(c.wheel);
        const float want = std::clamp(c.offset + mouseScrollAmount(), 0.0f, 50.0f);
        float offset = c.offset;
        drawSliderBarNodes(&area, 500, 100, 5, 200, 50, &offset);
        EXPECT_NEAR(offset, want, 1e-3) << c.offset << " + " << c.wheel;
    }
    float offset = 7;
    mouseSetWheelForTests(5);
    drawSliderBarNodes(&area, 500, 100, 5, 200, 0, &offset);
    EXPECT_EQ(offset, 7) << "no bar for a range of 0";
    mouseSetWheelForTests(0);
}

TEST_F(CreatorFrames, ANodeHeldStillPlaysNoLoopAndAMovedOnePlaysUntilReleased) {
    // Track 120 wide from x 100: the node (20 wide) spans 110..210, value 0 at 160.
    float value = 0;
    press(160, 400);
    EXPECT_FLOAT_EQ(drawSliderNode(100, 400, 5, 1, 120, &value, 3), 160.0f);
    EXPECT_EQ(creatorDrag().node, 3);
    hold(160, 400);
    drawSliderNode(100, 400, 5, 1, 120, &value, 3);
    EXPECT_FALSE(looped(100071));
    hold(185, 400);
    drawSliderNode(100, 400, 5, 1, 120, &value, 3);
    EXPECT_TRUE(looped(100071));
    EXPECT_FLOAT_EQ(value, 0.5f);
    hold(185, 400);
    drawSliderNode(100, 400, 5, 1, 120, &value, 3);
    EXPECT_TRUE(silenced(100071)) << "stopped moving";
    hold(900, 400);
    drawSliderNode(100, 400, 5, 1, 120, &value, 3);
    EXPECT_FLOAT_EQ(value, 1.0f);
    release(900, 400);
    drawSliderNode(100, 400, 5, 1, 120, &value, 3);
    EXPECT_EQ(creatorDrag().node, -1);
    EXPECT_TRUE(silenced(100071));
    // Node -1 never takes the mouse.
    float fixed = -0.5f;
    press(135, 400);
    drawSliderNode(100, 400, 5, 1, 120, &fixed, -1);
    EXPECT_EQ(creatorDrag().node, -1);
    EXPECT_FLOAT_EQ(fixed, -0.5f);
}

TEST_F(CreatorFrames, TheRatingSliderShowsAQuestionMarkFor63AndNothingForMinusOne) {
    auto shown = [](int number) {
        widgettest::mouseFrame(0, 0);
        uitest::artBook().printed.clear();
        drawRatingSlider(100, 300, 5, 1, 400, 250, 0.2f, "ArchetypeSupportString", -1, number);
        std::vector<std::string> texts;
        for (const auto& p : uitest::artBook().printed)
            if (p.text != "ArchetypeSupportString") texts.push_back(p.text);
        return texts;
    };
    EXPECT_EQ(shown(63), std::vector<std::string>{"?"});
    EXPECT_EQ(shown(-1), std::vector<std::string>{});
    EXPECT_EQ(shown(7), std::vector<std::string>{"7"});
}

TEST_F(CreatorFrames, OnlyAHoverFlaggedDescriptionFrameBrightensItsBase) {
    art("desbase_horizontal_0", 8, 8);
    auto baseAlpha = [](int flags, int mx) {
        widgettest::mouseFrame(mx, 150);
        drawDescriptionFrame(100, 100, 5, 300, 200, flags, 0, 1, 0.5f, 0);
        const auto list = uitest::drawn();
        const uitest::Drawn* d = uitest::findDrawn(list, "desbase_horizontal_0");
        return d ? int(d->rgba[0] & 0xFF) : -1;
    };
    EXPECT_EQ(baseAlpha(9, 200), 204);
    EXPECT_EQ(baseAlpha(9, 900), 127);
    EXPECT_EQ(baseAlpha(1, 200), 127);
}

TEST_F(CreatorFrames, AFrameWithoutLeftCornersFadesItsEdgesInFromTheLeft) {
    for (const char* name : {"desframe_corner1_horizontal_0", "desframe_corner4_horizontal_0"}) art(name, 8, 8);
    spriteListReset();
    widgettest::mouseFrame(900, 700);
    drawDescriptionFrame(100, 100, 5, 400, 200, kDescNoLeftCorners, 0.25f, 1, 0.5f, 0);
    const auto list = uitest::drawn();
    for (const char* name : {"desframe_corner1_horizontal_0", "desframe_corner4_horizontal_0"}) {
        SCOPED_TRACE(name);
        const uitest::Drawn* ramp = uitest::findDrawn(list, name, 0);
        const uitest::Drawn* solid = uitest::findDrawn(list, name, 1);
        ASSERT_NE(ramp, nullptr);
        ASSERT_NE(solid, nullptr);
        EXPECT_NEAR(ramp->x, 100, 0.5f) << "the edge starts at the frame's left";
        EXPECT_NEAR(ramp->w, 100, 0.5f) << "a quarter of the width";
        EXPECT_EQ(ramp->rgba[0] & 0xFF, 0u) << "clear at the left end";
        EXPECT_NEAR(solid->x, 200, 0.5f);
    }
    // A closed frame draws each edge in one piece.
    spriteListReset();
    drawDescriptionFrame(100, 100, 5, 400, 200, kDescClosed, 0.25f, 1, 0.5f, 0);
    EXPECT_EQ(uitest::findDrawn(uitest::drawn(), "desframe_corner1_horizontal_0", 1), nullptr);
}

}  // namespace
