// The colour picker: typed numbers, the negative bit, the step buttons, drags of the channel, hue
// and pick-area rows (read back only while dragged), the desktop pick, OK and cancel in both
// pickers, the release notice, and the fog and tint colour pairs of the selected defs.
#include "app/cmdgamevars.h"
#include "devtools/editcolour.h"
#include "devtools/tkpanel.h"
#include "system/registry.h"
#include "toolfixture.h"

#include <cstring>

namespace {

using tooltest::script;

// Drives the colour picker one frame at a time against a faked mouse, shift key and screen. Each
// editColorPicker() call is one frame: it reads the fakes from frame(), the click from editState()
// and the caller's colour, and returns 0 while the pick goes on, 1 when it ends with a colour to
// use and -2 when it is abandoned. The first call of a pick takes the starting colour, so tests
// make one idle call before clicking or dragging. The last tests run the same picker through the
// fog and tint pair edits of a selected def.
struct Frame {
    EditColourInput input{0, 0, 1024, 768, false, false};
    int framePixelReads = 0;
    uint8_t framePixel[3] = {0, 0, 0};
    bool shift = false;
    uint8_t desktop[3] = {0, 0, 0};
};
// The callbacks installed in SetUp capture nothing and reach the faked state through this one
// object. SetUp overwrites it, so a held button or mouse position does not pass from one test to
// the next.
Frame& frame() {
    static Frame f;
    return f;
}

class ColourTest : public tooltest::ToolTest {
protected:
    DefTracker* root = nullptr;
    // useNewColorPicker is a global that outlives the test, so its value is kept here and put back
    // in TearDown.
    int savedNewPicker = 0;

    void SetUp() override {
        ToolTest::SetUp();
        editColourResetForTests();
        editorUIResetForTests();
        frame() = Frame{};
        EditColourEnv env;
        env.input = [](EditColourInput* in) { *in = frame().input; };
        env.framePixel = [](int, int, uint8_t rgb[3]) {
            // Counted so that a test can tell in which frames the screen was read. The position is
            // ignored: the same colour comes back wherever the mouse is.
            ++frame().framePixelReads;
            std::memcpy(rgb, frame().framePixel, 3);
            return true;
        };
        env.shiftHeld = [] { return frame().shift; };
        env.desktopPixel = [](uint8_t rgb[3]) {
            std::memcpy(rgb, frame().desktop, 3);
            return true;
        };
        editColourSetEnvForTests(&env);
        savedNewPicker = g_gameVars.useNewColorPicker;
        // Tests start with the on-screen picker; those for the windowed one set this to 1
        // themselves.
        g_gameVars.useNewColorPicker = 0;
        editState().colormemory = 1;
        root = edittest::openRoot("grpVeraviri", 2);
        // A pick with an empty selection is abandoned with -2, so one child is selected for every
        // test.
        editSelectTracker(&root->entries[0], 0, kEditSelAdd, 0);
    }
    void TearDown() override {
        g_gameVars.useNewColorPicker = savedNewPicker;
        editColourResetForTests();
        editorUIResetForTests();
        ToolTest::TearDown();
    }

    // The window position of a row's middle (y down from the top).
    static void rowMiddle(int row, bool alpha, int* x, int* y) {
        const EditColourRow& r = editColourRow(row);
        // A row without a width is as wide as its label at 8 pixels a character; without a label
        // it counts as eight spaces, 64 pixels. The y below starts from the screen's bottom edge,
        // and with alpha only rows 1 to 3 move by the shift.
        const int w = r.width ? r.width : 8 * int(std::strlen(r.label ? r.label : "        "));
        *x = r.x + kEditColourLeft + w / 2;
        *y = frame().input.screenHeight - kEditColourAbove + r.y + r.height / 2 +
             (alpha && row >= 1 && row <= 3 ? kEditColourAlphaShift : 0);
    }
    // A click on a row this frame.
    int clickRow(int row, uint32_t* value, bool alpha = false) {
        rowMiddle(row, alpha, &frame().input.mouseX, &frame().input.mouseY);
        // The click is the sel request alone. leftHeld is not touched, so a click does not begin a
        // drag.
        editState().sel = 1;
        return editColorPicker(value, alpha);
    }
    // The mouse held at a row position x (from the row's left) this frame.
    int dragAt(int row, int dx, uint32_t* value, bool alpha = false) {
        const EditColourRow& r = editColourRow(row);
        frame().input.mouseX = r.x + kEditColourLeft + dx;
        frame().input.mouseY = frame().input.screenHeight - kEditColourAbove + r.y + r.height / 2;
        // The button stays down for later frames until the test clears leftHeld. sel is left to
        // the caller, which sets it for the frame where the drag begins.
        frame().input.leftHeld = true;
        return editColorPicker(value, alpha);
    }
};

// Each number keeps its low 8 bits: 300 - 256 = 44, -1 gives 255 and 256 gives 0. A run of
// separators counts as one, a word that is no number counts as a 0, and anything after the third
// number is ignored.
TEST_F(ColourTest, TypedNumbersAreSplitAtSpacesTabsAndCommasAfterTheLastBackslash) {
    struct Case {
        const char* text;
        int count;
        uint8_t r, g, b;
    } cases[] = {
        {"10, 20 30", 3, 10, 20, 30},   {"1\t2,,3", 3, 1, 2, 3},      {"c:\\x\\4 5 6", 3, 4, 5, 6},
        {"300 -1 256", 3, 44, 255, 0},  {"7", 1, 7, 9, 9},            {"", 0, 9, 9, 9},
        {" , \t", 0, 9, 9, 9},          {"red 2 3 4", 3, 0, 2, 3},    {"1 2 3 4 5", 3, 1, 2, 3},
    };
    for (const Case& c : cases) {
        // Filled with 9 to show which bytes were written: "7" sets red only and leaves the other
        // two.
        uint8_t out[3] = {9, 9, 9};
        EXPECT_EQ(editColourParseNumbers(c.text, out), c.count) << c.text;
        EXPECT_EQ(out[0], c.r) << c.text;
        EXPECT_EQ(out[1], c.g) << c.text;
        EXPECT_EQ(out[2], c.b) << c.text;
    }
}

TEST_F(ColourTest, ColourByNumberEndsThePickAtOnceOrAbandonsItWhenCancelled) {
    editState().colorbynumber = 1;
    script().answers = {"10, 20 30"};
    uint32_t value = 0xFE000000u;
    EXPECT_EQ(editColorPicker(&value, false), 1);
    // 10, 20 and 30 are 0A, 14 and 1E; the top byte is kept.
    EXPECT_EQ(value, 0xFE0A141Eu);
    ASSERT_EQ(script().prompts.size(), 1u);
    EXPECT_EQ(script().prompts[0], kEditColourNumbersPrompt);
    EXPECT_EQ(editColorPicker(&value, false), -2);  // no answer: cancelled
}

// 0xFE on top means not negative and 0xFF negative, so the two differ in the lowest bit of that
// byte. OK hands the bit back together with the colour.
TEST_F(ColourTest, WithoutAlphaTheTopByteCarriesTheNegativeBit) {
    uint32_t value = 0xFE102030u;
    EXPECT_EQ(editColorPicker(&value, false), 0);
    EXPECT_EQ(value, 0xFE102030u);
    EXPECT_STREQ(editColourPicker().negativeText, "Color is NOT Negative");
    EXPECT_EQ(clickRow(3, &value), 0);  // NEGATIVE
    EXPECT_EQ(value, 0xFF102030u);
    // The mouse still rests on NEGATIVE, so the click is taken back before the next frame; that
    // frame only refreshes the text.
    editState().sel = 0;
    EXPECT_EQ(editColorPicker(&value, false), 0);
    EXPECT_STREQ(editColourPicker().negativeText, "Color is Negative");
    EXPECT_EQ(value, 0xFF102030u);
    EXPECT_EQ(clickRow(2, &value), 1);  // OK
    EXPECT_EQ(value, 0xFF102030u);
    // With alpha the top byte is the alpha and nothing is negative.
    value = 0x80102030u;
    EXPECT_EQ(editColorPicker(&value, true), 0);
    EXPECT_STREQ(editColourPicker().negativeText, "Color cannot be negative, you're using alpha.");
}

// The cases build on each other from 0xFE00FF10. A step changes its own byte without a carry:
// green going from 255 to 0 leaves red at FF and the top byte at FE.
TEST_F(ColourTest, StepButtonsWrapTheirByte) {
    uint32_t value = 0xFE00FF10u;
    editColorPicker(&value, false);
    struct Case {
        int row;
        uint32_t expect;
    } cases[] = {
        {14, 0xFEFFFF10u},  // red " - " at 0
        {15, 0xFEFF0010u},  // green " + " at 255
        {18, 0xFEFF000Fu},  // blue " - "
        {13, 0xFE00000Fu},  // red " + " at 255
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clickRow(c.row, &value), 0);
        EXPECT_EQ(value, c.expect) << "row " << c.row;
    }
    // Alpha's steps exist only with alpha.
    value = 0x00000000u;
    // Ends the running pick, so that the next call starts afresh with the new value and with
    // alpha.
    editColourResetForTests();
    EditColourEnv env;
    env.input = [](EditColourInput* in) { *in = frame().input; };
    editColourSetEnvForTests(&env);
    editColorPicker(&value, true);
    // Row 20 lies outside the shifted rows 1 to 3, so its position is the same with and without
    // alpha. Its step down takes alpha from 0 to 255.
    EXPECT_EQ(clickRow(20, &value, true), 0);
    EXPECT_EQ(value >> 24, 0xFFu);
}

// Hue is kept as a byte for the whole circle, so 255 stands for 360 degrees, and the channel and
// hue rows each rewrite the other's value.
TEST_F(ColourTest, DraggingTheHueRowSetsTheColourAndDraggingRedSetsTheHue) {
    uint32_t value = 0xFEFF0000u;  // red: hue 0, saturation and value 255
    editColorPicker(&value, false);
    EXPECT_EQ(editColourPicker().hsv[0], 0);
    EXPECT_EQ(editColourPicker().hsv[1], 255);
    editState().sel = 1;
    dragAt(10, 34, &value);  // a third along: 120 degrees, green
    // 34 x 255 / 102 = 85, and 85 / 255 is the third of the circle where green lies.
    EXPECT_EQ(editColourPicker().hsv[0], 34 * 255 / 102);
    EXPECT_EQ(value & 0xFFFFFFu, 0x00FF00u) << std::hex << value;
    // Let go, then drag red to the far right: yellow, hue 60 degrees.
    frame().input.leftHeld = false;
    // A frame with the button up is needed between two drags; while it is held, the row first
    // taken keeps the mouse.
    editColorPicker(&value, false);
    editState().sel = 1;
    dragAt(6, 102, &value);  // the row's last pixel
    EXPECT_EQ(value & 0xFFFFFFu, 0xFFFF00u) << std::hex << value;
    EXPECT_EQ(editColourPicker().hsv[0], 42);  // 60 x 255 / 360 cut
    // The drag goes on while held, outside the row too, held to its first pixel.
    frame().input.mouseX = 0;
    frame().input.mouseY = 0;
    editColorPicker(&value, false);
    // Red falls to 0 at the first pixel while the green from the hue drag stays at 255.
    EXPECT_EQ(value & 0xFFFFFFu, 0x00FF00u);
}

TEST_F(ColourTest, ThePickAreaReadsTheFrameBufferOnlyWhileDragged) {
    uint32_t value = 0xFE000000u;
    frame().framePixel[0] = 12, frame().framePixel[1] = 34, frame().framePixel[2] = 56;
    // Three idle frames, with the mouse not held, must leave the counter at 0.
    for (int i = 0; i < 3; ++i) editColorPicker(&value, false);
    EXPECT_EQ(frame().framePixelReads, 0);
    editState().sel = 1;
    dragAt(0, 40, &value);
    EXPECT_EQ(frame().framePixelReads, 1);
    // 12, 34 and 56 are 0C, 22 and 38.
    EXPECT_EQ(value, 0xFE0C2238u);
    dragAt(0, 60, &value);
    EXPECT_EQ(frame().framePixelReads, 2);
    frame().input.leftHeld = false;
    // The frame of the release does not read again, so the colour of the last dragged frame
    // stands.
    editColorPicker(&value, false);
    EXPECT_EQ(frame().framePixelReads, 2);
}

TEST_F(ColourTest, ShiftTakesTheDesktopPixelKeepingAlpha) {
    uint32_t value = 0x40000000u;
    frame().shift = true;
    frame().desktop[0] = 200, frame().desktop[1] = 100, frame().desktop[2] = 50;
    // Holding shift is enough: no click and no drag is needed. 200, 100 and 50 are C8, 64 and 32,
    // placed under the alpha 40.
    editColorPicker(&value, true);
    EXPECT_EQ(value, 0x40C86432u);
}

// On screen a cancel returns 1 like OK, so the caller goes on and stores the restored colour; in
// the window it returns -2, and the caller's value is put back as well.
TEST_F(ColourTest, CancelGivesTheStartingColourOnScreenWithOneAndInTheWindowWithMinusTwo) {
    uint32_t value = 0xFE112233u;
    editColorPicker(&value, false);
    clickRow(13, &value);
    EXPECT_EQ(value, 0xFE122233u);
    EXPECT_EQ(clickRow(1, &value), 1);  // CANCEL
    EXPECT_EQ(value, 0xFE112233u);
    // The next pick takes a new starting colour; unselecting cancels too.
    value = 0xFE445566u;
    editColorPicker(&value, false);
    clickRow(13, &value);
    // The second way to cancel, through the unselect request instead of a row.
    editState().unsel = 1;
    EXPECT_EQ(editColorPicker(&value, false), 1);
    EXPECT_EQ(value, 0xFE445566u);
    // Left set, it would also cancel the windowed pick that follows.
    editState().unsel = 0;

    g_gameVars.useNewColorPicker = 1;
    value = 0xFE112233u;
    EXPECT_EQ(editColorPicker(&value, false), 0);
    EditColourPicker& p = editColourPicker();
    ASSERT_GT(p.window, 0);
    p.rgbaF[0] = 200;  // the "Red:" slider moved
    // 34 and 51 are the 22 and 33 of the starting colour, so only red differs.
    p.rgbaF[1] = 34, p.rgbaF[2] = 51;
    ASSERT_NE(editorUIElementFromId(1), nullptr);
    // Lets a frame run with the changed slider, so that the cancel has something to undo.
    editColorPicker(&value, false);
    p.windowState = 2;  // "Cancel"
    EXPECT_EQ(editColorPicker(&value, false), -2);
    EXPECT_EQ(value, 0xFE112233u);
}

TEST_F(ColourTest, TheWindowedPickerConfirmsTheColourItsSlidersSet) {
    g_gameVars.useNewColorPicker = 1;
    uint32_t value = 0xFE000000u;
    EXPECT_EQ(editColorPicker(&value, false), 0);
    EditColourPicker& p = editColourPicker();
    ASSERT_GT(p.window, 0);
    // Hue 120, saturation 100, value 50: a dark green, rounded to the nearest byte.
    p.hsvF[0] = 120, p.hsvF[1] = 100, p.hsvF[2] = 50;
    EditorUIElement* hue = nullptr;
    // The bar is looked up by its kind, so the test does not depend on the order in which the
    // window creates its elements.
    for (int id = 1; id < 40 && !hue; ++id)
        if (EditorUIElement* e = editorUIElementFromId(id); e && e->kind == kUiHueBar) hue = e;
    ASSERT_NE(hue, nullptr);
    ASSERT_NE(hue->changeCb, nullptr);
    // Writing hsvF does not by itself reach the colour bytes; the element's callback converts them
    // into cur, and the next picker frame hands cur to the caller.
    hue->changeCb(0);
    EXPECT_EQ(p.cur[0], 0);
    // 50 percent of 255 is 127.5, rounded to 128.
    EXPECT_EQ(p.cur[1], 128);
    EXPECT_EQ(p.cur[2], 0);
    editColorPicker(&value, false);
    EXPECT_EQ(value, 0xFE008000u);
    // "Red:" typed 99.6: rounded into the byte, the hue and percentages follow.
    EditorUIElement* red = nullptr;
    // Takes the first slider of this kind, which has to be the red one for the numbers below to
    // hold.
    for (int id = 1; id < 40 && !red; ++id)
        if (EditorUIElement* e = editorUIElementFromId(id); e && e->kind == kUiIntSliderEntry) red = e;
    ASSERT_NE(red, nullptr);
    p.rgbaF[0] = 99.6f;
    red->changeCb(0);
    EXPECT_EQ(p.cur[0], 100);
    EXPECT_NEAR(p.hsvF[0], 73.1f, 0.1f);  // 120 - 60 x 100 / 128: from green toward yellow
    // The largest byte is green's 128, and 128 / 255 = 50.2 percent.
    EXPECT_NEAR(p.hsvF[2], 50.2f, 0.1f);
    editColorPicker(&value, false);
    EXPECT_EQ(value, 0xFE648000u);
    // OK: the window's place is kept for the next opening.
    editorUIWindowSetPos(p.window, 123, 45);
    colorPickerWindowClose();
    // 3 is OK here, as 2 was cancel in the test before; the next call acts on it.
    p.windowState = 3;
    EXPECT_EQ(editColorPicker(&value, false), 1);
    EXPECT_EQ(value, 0xFE648000u);
    EXPECT_EQ(regGetAppInt("ColorPickerX"), 123);
    EXPECT_EQ(regGetAppInt("ColorPickerY"), 45);
}

TEST_F(ColourTest, NothingSelectedAbandonsThePickWithoutDrawing) {
    // Used for its side effect of emptying the selection, which the next line confirms.
    editWaitForServer(1);
    ASSERT_EQ(editSel().count, 0);
    uint32_t value = 0xFE010203u;
    EXPECT_EQ(editColorPicker(&value, false), -2);
    EXPECT_EQ(value, 0xFE010203u);
    g_gameVars.useNewColorPicker = 1;
    EXPECT_EQ(editColorPicker(&value, false), -2);
    // -1 means that no window was opened for the abandoned pick.
    EXPECT_EQ(editColourPicker().window, -1);
}

// The notice comes only when the button goes up on a colour not yet reported, and it lasts for a
// single frame. During the drag it stays false although the colour has already changed.
TEST_F(ColourTest, LettingGoOnANewColourGivesOneReleaseNotice) {
    uint32_t value = 0xFE000000u;
    editColorPicker(&value, false);
    editState().sel = 1;
    dragAt(6, 50, &value);
    EXPECT_FALSE(editColorPickerReleased());
    frame().input.leftHeld = false;
    editColorPicker(&value, false);
    EXPECT_TRUE(editColorPickerReleased());
    editColorPicker(&value, false);
    EXPECT_FALSE(editColorPickerReleased());
    // Held and let go again on the same colour: no new notice.
    dragAt(6, 50, &value);
    frame().input.leftHeld = false;
    editColorPicker(&value, false);
    EXPECT_FALSE(editColorPickerReleased());
}

TEST_F(ColourTest, WithFogColourOneActiveColourTwoFollowsAndTheFinishSendsAndWaits) {
    GroupDef* def = root->entries[0].def;
    std::memset(def->color, 0, sizeof def->color);
    def->color[0][0] = 10;
    // Byte 3 is the top byte of the picker's value; 0xFE marks the colour as not negative.
    def->color[0][3] = 0xFE;
    EditState& s = editState();
    s.fogcolor1 = 1;
    editColourPairsStep();
    ASSERT_EQ(names().size(), 1u);  // the first call sends the item as it is
    EXPECT_EQ(names()[0], "updatetracker");
    EXPECT_EQ(s.fogcolor1, 1);
    // Stands in for the server's answer to the first send, so that the wait seen at the end can
    // only come from the finish.
    s.waitingForServer = false;
    rowMiddle(15, false, &frame().input.mouseX, &frame().input.mouseY);
    s.sel = 1;
    editColourPairsStep();  // green " + "
    EXPECT_EQ(def->color[0][0], 10);
    EXPECT_EQ(def->color[0][1], 1);
    // All four bytes are compared, so the top byte has to follow too.
    EXPECT_EQ(0, std::memcmp(def->color[0], def->color[1], 4)) << "colour 2 follows colour 1";
    EXPECT_TRUE(def->contentFlags & kGroupContentFog);
    rowMiddle(2, false, &frame().input.mouseX, &frame().input.mouseY);
    s.sel = 1;
    editColourPairsStep();  // OK
    EXPECT_EQ(s.fogcolor1, 0);
    // One send at the start and one at the finish: the step in between changed only the def in
    // memory.
    ASSERT_EQ(names().size(), 2u);
    EXPECT_EQ(names()[1], "updatetracker");
    EXPECT_TRUE(s.waitingForServer);
    EXPECT_EQ(editSel().count, 0);
}

TEST_F(ColourTest, TintColourTwoSetsTheTintFlagAndLeavesColourOne) {
    GroupDef* def = root->entries[0].def;
    std::memset(def->color, 0, sizeof def->color);
    // Cleared first, so that the flag found below must have been set by the edit.
    def->stateFlags &= ~kGroupStateTint;
    EditState& s = editState();
    s.tintcolor2 = 1;
    s.editorig = 1;  // nothing sent at the start
    editColourPairsStep();
    EXPECT_TRUE(names().empty());
    rowMiddle(17, false, &frame().input.mouseX, &frame().input.mouseY);  // blue " + "
    s.sel = 1;
    editColourPairsStep();
    EXPECT_EQ(def->color[1][2], 1);
    // Colour 1 stays as it was: an edit of colour 2 is not passed on to it.
    EXPECT_EQ(def->color[0][2], 0);
    EXPECT_TRUE(def->stateFlags & kGroupStateTint);
    // No OK was clicked, so the request stays set and the pick goes on.
    EXPECT_EQ(s.tintcolor2, 1);
}

TEST_F(ColourTest, TwoGroupsSelectedRefuseThePairEdit) {
    editSelectTracker(&root->entries[1], 0, kEditSelAdd, 0);
    ASSERT_EQ(editSel().count, 2);
    EditState& s = editState();
    s.fogcolor2 = 1;
    EXPECT_EQ(editColorPairEdit(1, 0, &s.fogcolor2), 1);
    // The request is cleared through the pointer on refusal, so the alert does not return every
    // frame.
    EXPECT_EQ(s.fogcolor2, 0);
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(names().empty());
}

}  // namespace
