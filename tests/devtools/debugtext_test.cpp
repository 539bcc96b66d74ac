// The caret printer: colours, forced colours, tabs, gauges, rules, small text, measuring, bad
// UTF-8; the debug button and the command runner.
#include "devtools/devfixture.h"

#include <cstring>
#include <vector>

#include "file/conprint.h"
#include "widgets/install.h"

namespace {

using devtest::DevFixture;
using devtest::world;

// Palette entries hold red, green and blue in their low 24 bits. Shifting by 8 makes room for
// alpha in the lowest byte, the layout of a run's rgba.
uint32_t palette(int index, int alpha = 255) { return (kEntDebugPalette[index] << 8) | uint32_t(alpha); }

struct PrintedRun {
    std::string text;
    float x;
    uint32_t rgba;
};
// Copies the recorded runs, text included, so a test can compare them after the recorder has been
// reset.
std::vector<PrintedRun> runs() {
    std::vector<PrintedRun> out;
    for (int i = 0; i < entDebugRunCount(); ++i)
        out.push_back({entDebugRunAt(i)->text, entDebugRunAt(i)->x, entDebugRunAt(i)->rgba});
    return out;
}

// Passing a size array turns the print call into a measurement that draws nothing. The other
// arguments are the position, scale 1, line height 11, no forced colour (-1), starting colour 0
// and alpha 255.
int measureWidth(const char* text) {
    int size[2] = {0, 0};
    entDebugPrintColoredText(text, 0, 0, 1, 11, -1, 0, 255, size);
    return size[0];
}

class DebugText : public DevFixture {};

TEST_F(DebugText, CaretColoursAndTheForcedColour) {
    const struct {
        const char* text;
        // With -1 the caret codes choose the colour. A palette index overrides them, but the codes
        // are still taken out of the text.
        int forced;
        // The expected runs in print order. A direct colour gets the call's alpha in its low byte,
        // so 10,20,30 becomes 0x0a141eff, and ^d goes back to palette colour 0.
        std::vector<std::pair<const char*, uint32_t>> want;
    } cases[] = {
        {"Keep State Is ^2ON", -1, {{"Keep State Is ", palette(0)}, {"ON", palette(2)}}},
        {"Keep State Is ^2ON", 7, {{"Keep State Is ", palette(7)}, {"ON", palette(7)}}},
        {"^#(10,20,30)rgb^dback", -1, {{"rgb", 0x0a141eff}, {"back", palette(0)}}},
        {"^#(10,20)x", -1, {{"#(10,20)x", palette(0)}}},  // only the caret goes
        {"^#(300,0,0)x", -1, {{"#(300,0,0)x", palette(0)}}},
        {"^qletter", -1, {{"qletter", palette(0)}}},
        {"end^", -1, {{"end", palette(0)}}},  // a caret at the very end prints nothing
        {"^9^4four", 3, {{"four", palette(3)}}},
    };
    for (const auto& c : cases) {
        // Runs pile up until they are reset, so each case starts from an empty frame.
        frameReset();
        entDebugPrintColoredText(c.text, 10, 100, 1, 11, c.forced, 0, 255, nullptr);
        const std::vector<PrintedRun> got = runs();
        // Fatal on a mismatch, because the loop below indexes both lists by the same i.
        ASSERT_EQ(got.size(), c.want.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, c.want[i].first) << c.text;
            EXPECT_EQ(got[i].rgba, c.want[i].second) << c.text;
        }
    }
}

TEST_F(DebugText, PulseColourFollowsTheFrameCounter) {
    // The frame number is the only input the pulse needs here, and the fixture serves it from this
    // field.
    world().frame = 3;  // 10 x 3 = 30
    entDebugPrintColoredText("^rpulse", 0, 50, 1, 11, -1, 0, 255, nullptr);
    ASSERT_EQ(entDebugRunCount(), 1);
    // Red falls as green rises: 225, 30, 128 and 255 make 0xE11E80FF.
    EXPECT_EQ(entDebugRunAt(0)->rgba, (uint32_t(255 - 30) << 24) | (30u << 16) | (128u << 8) | 255u);
}

TEST_F(DebugText, TabStopsAtTheScaledWidthAndTheTabCode) {
    const struct {
        const char* text;
        float scale;
        // The default stop is 350 and ^t30t sets it to 30, both times the scale: 30 x 2 = 60. In
        // the first row b starts at 350 exactly, so the tab moves to the stop and does not add 350
        // to the width of "a".
        float wantX;  // of the last run, from x = 0
    } cases[] = {
        {"a\tb", 1, 350},
        {"\tb", 2, 700},
        {"^t30t\t^0b", 1, 30},
        {"^t30t\t^0b", 2, 60},
        {"^t0t\tb", 1, 1},  // never narrower than a pixel
    };
    for (const auto& c : cases) {
        frameReset();
        entDebugPrintColoredText(c.text, 0, 100, c.scale, 11, -1, 0, 255, nullptr);
        ASSERT_GT(entDebugRunCount(), 0) << c.text;
        EXPECT_FLOAT_EQ(entDebugRunAt(entDebugRunCount() - 1)->x, c.wantX) << c.text;
    }
}

TEST_F(DebugText, GaugesFillToTheirValueAndRulesAdvanceThePen) {
    struct Case {
        int value;
        int filledWidth;
    };
    // A value inside the range, one above the maximum that must be capped at 25, and zero.
    for (const Case c : {Case{10, 10}, Case{30, 25}, Case{0, 0}}) {
        frameReset();
        char text[32];
        std::snprintf(text, sizeof text, "^b%d/25bX", c.value);
        entDebugPrintColoredText(text, 100, 200, 1, 11, -1, 2, 255, nullptr);
        // Frame, inner area, then the filled part in the current colour and the rest.
        int b[4];
        uint32_t rgba[4];
        ASSERT_TRUE(frameBoxAt(0, b, rgba));
        EXPECT_EQ(b[2] - b[0], 25 + 4) << "the frame spans the gauge and 4 pixels";
        // Stays 0 when no box has the current colour, which is what the zero case expects.
        int filled = 0;
        for (int i = 0; i < frameBoxCount(); ++i) {
            frameBoxAt(i, b, rgba);
            // The filled part is recognised by the starting colour 2 given to the call, so the
            // test does not depend on the order of the inner boxes.
            if (rgba[0] == palette(2)) filled = b[2] - b[0];
        }
        EXPECT_EQ(filled, c.filledWidth) << c.value;
        ASSERT_EQ(entDebugRunCount(), 1);
        EXPECT_FLOAT_EQ(entDebugRunAt(0)->x, 100 + 25 + 4) << "the pen passes the gauge";
    }
    frameReset();
    entDebugPrintColoredText("^l40lY", 0, 200, 1.5f, 11, -1, 0, 255, nullptr);
    ASSERT_EQ(entDebugRunCount(), 1);
    // The rule's length is scaled but the 2 pixels after it are not: 60 + 2 = 62.
    EXPECT_FLOAT_EQ(entDebugRunAt(0)->x, 40 * 1.5f + 2);
    EXPECT_EQ(frameBoxCount(), 2) << "rule and shadow";
}

TEST_F(DebugText, MeasuringAddsLineHeightsAndKeepsTheWidestLine) {
    // Starts from values no measurement can give, to show that both entries are overwritten.
    int size[2] = {-5, -5};
    entDebugPrintColoredText("short\nmuch longer line", 0, 0, 1.5f, 11, -1, 0, 255, size);
    // The height is cut to a whole number after each line. Cutting once at the end would give 33.
    EXPECT_EQ(size[1], 32) << "int(0 + 16.5) = 16, int(16 + 16.5) = 32";
    int shortSize[2], longSize[2];
    entDebugPrintColoredText("short", 0, 0, 1.5f, 11, -1, 0, 255, shortSize);
    entDebugPrintColoredText("much longer line", 0, 0, 1.5f, 11, -1, 0, 255, longSize);
    EXPECT_EQ(size[0], std::max(shortSize[0], longSize[0]));
    EXPECT_GT(longSize[0], shortSize[0]) << "the stand-in face measures real widths";
    EXPECT_EQ(entDebugRunCount(), 0) << "measuring draws nothing";
    EXPECT_EQ(frameBoxCount(), 0);
}

TEST_F(DebugText, SmallTextLastsAcrossLinesUntilNormal) {
    // The codes and the line breaks split the text into the four runs a, b, c and d.
    entDebugPrintColoredText("a^sb\nc\n^nd", 0, 100, 1, 11, -1, 0, 255, nullptr);
    const float scales[] = {1, 0.7f, 0.7f, 1};
    ASSERT_EQ(entDebugRunCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(entDebugRunAt(i)->scale, scales[i]) << i;
    // Coordinates grow upwards, so the next line is at 89. Run c is small, yet the step remains
    // the full 11 and not 0.7 of it.
    EXPECT_FLOAT_EQ(entDebugRunAt(2)->y, 100 - 11) << "line 1 lies a line height below";
}

TEST_F(DebugText, HighlightBoxesLieBehindRunsInHalfAlpha) {
    entDebugPrintColoredText("^2^hlit", 0, 100, 1, 11, -1, 0, 200, nullptr);
    ASSERT_GE(frameBoxCount(), 1);
    int b[4];
    uint32_t rgba[4];
    frameBoxAt(0, b, rgba);
    // Half of the call's alpha of 200, in the colour that ^2 had set before the highlight began.
    EXPECT_EQ(rgba[0], palette(2, 100));
}

TEST_F(DebugText, InvalidUtf8IsAnEmptyRunAndTheRestPrints) {
    const char16_t none[4] = {};
    char16_t out[8];
    // 0xC3 announces a second byte, but 0x28 is not a continuation byte.
    EXPECT_EQ(entDebugUtf8ToUtf16("\xc3\x28", 2, out, 8), -1);
    EXPECT_EQ(entDebugUtf8ToUtf16("\xe0\x80\xaf", 3, out, 8), -1) << "overlong";
    EXPECT_EQ(entDebugUtf8ToUtf16("\xed\xa0\x80", 3, out, 8), -1) << "a surrogate";
    EXPECT_EQ(entDebugUtf8ToUtf16("\xf0\x9f\x98", 3, out, 8), -1) << "cut short";
    EXPECT_EQ(entDebugUtf8ToUtf16("\xc2\xbb", 2, out, 8), 1);
    EXPECT_EQ(out[0], u'\u00bb');
    // Characters above U+FFFF become a surrogate pair, so four bytes give two units.
    EXPECT_EQ(entDebugUtf8ToUtf16("\xf0\x9f\x98\x80", 4, out, 8), 2);
    (void)none;
    // The bad byte discards the whole run, the readable "bad" included. The colour code starts a
    // new run, which prints normally.
    entDebugPrintColoredText("bad\xff^2good", 0, 100, 1, 11, -1, 0, 255, nullptr);
    ASSERT_EQ(entDebugRunCount(), 1);
    EXPECT_STREQ(entDebugRunAt(0)->text, "good");
    EXPECT_EQ(measureWidth("bad\xff"), 0);
}

TEST_F(DebugText, TheCallersTextIsUnchangedAndLongTextsAreCut) {
    std::string text(30000, 'x');
    // A line break near the start survives the cut, so the height below must be two lines of 10.
    text[5] = '\n';
    const std::string before = text;
    int size[2];
    entDebugPrintColoredText(text.c_str(), 0, 0, 1, 10, -1, 0, 255, size);
    EXPECT_EQ(text, before);
    EXPECT_EQ(size[1], 20);
    // A null text must be accepted and do nothing harmful.
    entDebugPrintColoredText(nullptr, 0, 0, 1, 10, -1, 0, 255, nullptr);
}

TEST_F(DebugText, AlignedPrintMovesTheBlockInsideTheBox) {
    // The word is measured first, so the expected positions hold for whichever face is loaded.
    int size[2];
    entDebugPrintColoredText("word", 0, 0, 1, 11, -1, 0, 255, size);
    const struct {
        int flags;
        // The box is 200 x 100 at (10, 20) with y upwards. Halves are whole numbers: (100 - 11) /
        // 2 is 44, so the centred text lies at 64, and the top one at 20 + 100 - 11 = 109.
        float x, y;
    } cases[] = {
        {0, 10, 20},
        {kEntDebugAlignCenterX, 10 + float((200 - size[0]) / 2), 20},
        {kEntDebugAlignRight, 10 + float(200 - size[0]), 20},
        {kEntDebugAlignCenterY, 10, 20 + float((100 - 11) / 2)},
        {kEntDebugAlignTop, 10, 20 + 100 - 11},
    };
    for (const auto& c : cases) {
        frameReset();
        entDebugPrintAligned("word", 10, 20, 200, 100, 1, 11, 0, c.flags);
        ASSERT_EQ(entDebugRunCount(), 1);
        EXPECT_FLOAT_EQ(entDebugRunAt(0)->x, c.x) << c.flags;
        EXPECT_FLOAT_EQ(entDebugRunAt(0)->y, c.y) << c.flags;
    }
}

TEST_F(DebugText, ButtonsHoverClickOnceAndStayQuietOffScreen) {
    const WidgetServices saved = svcWidgets();
    widgetsInstall();  // the frame's click and capture come from the widgets
    // The pointer over a button at (100, 100)-(230, 125), window 768 high: client y 768 - 110.
    world().mouseX = 150;
    world().mouseY = 768 - 110;
    MouseEvent click{150, 768 - 110, 0, kMouseClick, 0, 0};
    // Puts one click into the frame at the pointer's place. Hovering is read from the pointer and
    // clicking from this event, so the two must agree.
    mouseSetFrameForTests(&click, 1, 150, 768 - 110);
    int clicked = 0;
    EXPECT_TRUE(entDebugButton(130, 25, 100, 100, true, "Veraviri", 1, nullptr, &clicked));
    EXPECT_EQ(clicked, 1);
    EXPECT_TRUE(entDebugMouseOverControl);
    EXPECT_TRUE(entDebugLastButtonHovered());
    ASSERT_GT(entDebugRunCount(), 0);
    EXPECT_EQ(entDebugRunAt(0)->rgba, palette(7)) << "a hovered label is yellow";
    EXPECT_FALSE(entDebugButton(130, 25, 100, 100, true, "Veraviri", 1, nullptr, nullptr)) << "the click was consumed";

    // The first button used up the click, so the off-screen part needs a fresh one to show that it
    // is left alone.
    mouseSetFrameForTests(&click, 1, 150, 768 - 110);
    frameReset();
    EXPECT_FALSE(entDebugButton(130, 25, 100, 2000, true, "Away", 1, nullptr, nullptr));
    EXPECT_FALSE(entDebugButton(130, 25, -500, 100, true, "Below", 1, nullptr, nullptr));
    EXPECT_EQ(frameBoxCount(), 0) << "nothing drawn outside the window";
    EXPECT_TRUE(mouseLeftClick()) << "and the click is still there for others";
    svcSetWidgets(saved);
}

std::vector<std::string>& printed() {
    static std::vector<std::string> lines;
    return lines;
}

TEST_F(DebugText, CommandTextsRunLineByLineAndAreShownFirst) {
    // The list is static and may hold lines of an earlier run.
    printed().clear();
    conSetLinePrinter([](const char* line) { printed().push_back(line); });
    entDebugRunCommands("nosuchcommand_a\n\nnosuchcommand_b");
    entDebugRunCommands("");
    // The printer is removed before the checks, so later console output is not added to the list.
    conSetLinePrinter(nullptr);
    std::vector<std::string> shown;
    // Other console lines may come between the echoes, so only those that begin with "> " are
    // compared.
    for (const std::string& line : printed())
        if (line.rfind("> ", 0) == 0) shown.push_back(line);
    // Both order and number count: the blank line and the empty text must not produce an echo.
    EXPECT_EQ(shown, (std::vector<std::string>{"> nosuchcommand_a", "> nosuchcommand_b"}));
}

}  // namespace
