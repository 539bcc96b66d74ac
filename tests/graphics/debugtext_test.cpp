// Debug text, debug lines and the warning log: the frame's limits, the coordinate convention,
// render command 25's payload, the lock every add takes, and the log and its file.
#include "framefixture.h"

#include "renderthread/rdrcmd.h"
#include "support/testutil.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using gfxtest::Frame;
using gfxtest::log;

// Strings and lines collect in lists that the whole frame shares, and a render call turns them
// into queued commands, which log() makes visible.
class DebugText : public Frame {};

TEST_F(DebugText, TheListDropsThe5000thStringAndOneThatWouldFillTheBuffer) {
    // The strings take 2 bytes each, about 10,000 in all, so the entry limit is reached long
    // before the buffer limit.
    for (int i = 0; i < 5000; ++i) debugTextAdd("x", 0, 0);
    EXPECT_EQ(debugTextCount(), kDebugTextMaxEntries);
    debugTextClear();
    // 99,998 bytes fit with their terminators; one more byte does not.
    const std::string big(9998, 'a');  // 9,999 bytes a string
    for (int i = 0; i < 10; ++i) debugTextAdd(big.c_str(), 0, 0);
    EXPECT_EQ(debugTextCount(), 10);  // 99,990 bytes
    debugTextAdd("1234567", 0, 0);     // 8 more: 99,998
    EXPECT_EQ(debugTextCount(), 11);
    debugTextAdd("", 0, 0);            // one byte: would reach 99,999
    EXPECT_EQ(debugTextCount(), 11);
}

TEST_F(DebugText, CellsAndTheAnchoredArea) {
    // Below 8192 a cell is 8 pixels: 3 gives 24. From 8192 on only the part above the anchor is
    // multiplied: 8192 + 38 gives 8192 + 304, so the result still shows that it is anchored.
    struct Case {
        int cell;
        float pixels;
    } cells[] = {{0, 0}, {3, 24}, {4096, 32768}, {8192 + 2, 8192 + 16}, {8192 + 38, 8192 + 304}};
    for (const auto& c : cells) EXPECT_FLOAT_EQ(debugTextCellToPixels(c.cell), c.pixels) << c.cell;
    // Row 8192 + 2 is 16 pixels below the top of the bottom-anchored 640 x 480 area.
    EXPECT_FLOAT_EQ(debugTextScreenY(debugTextCellToPixels(8192 + 2), 1080), 1080 - 480 + 16);
    // Columns are anchored to the right edge in the same way: 1920 - 640 + 8 = 1288.
    EXPECT_FLOAT_EQ(debugTextScreenX(debugTextCellToPixels(8192 + 1), 1920), 1920 - 640 + 8);
    EXPECT_FLOAT_EQ(debugTextScreenX(100, 1920), 100) << "below the limit a coordinate is a pixel";
}

TEST_F(DebugText, TheFrameSendsCountEntriesAndBufferThenEmptiesTheList) {
    // xyprintf takes cells, so (1, 2) arrives as (8, 16) pixels.
    xyprintf(1, 2, "fps %d", 60);
    debugTextSetColor(10, 20, 30, 40);
    debugTextSetScale(2, 3);
    debugTextAdd("second", 5, 6);
    debugTextRender();
    ASSERT_EQ(log().commands.size(), 1u);
    const gfxtest::Command& c = log().commands[0];
    EXPECT_EQ(c.id, RDRCMD_DRAW_TEXT_LIST);
    // sizeof of a literal counts its terminator, which the payload carries too: 7 + 7 = 14 bytes.
    const std::size_t texts = sizeof "fps 60" + sizeof "second";
    // The queue keeps payloads in 16-byte slots: the recorded bytes are the payload, padded.
    const std::size_t bytes = 4 + 2 * sizeof(DebugTextEntry) + texts;
    // Rounds up to a whole slot: 70 bytes would become 80.
    ASSERT_EQ(c.payload.size(), (bytes + 15) / 16 * 16);
    int32_t count;
    std::memcpy(&count, c.payload.data(), 4);
    EXPECT_EQ(count, 2);
    DebugTextEntry e[2];
    // Copied out instead of cast, because the entries start 4 bytes into the payload and may be
    // misaligned. The text follows them, and each textOffset counts from the start of that text.
    std::memcpy(e, c.payload.data() + 4, sizeof e);
    const char* buffer = reinterpret_cast<const char*>(c.payload.data() + 4 + sizeof e);
    EXPECT_STREQ(buffer + e[0].textOffset, "fps 60");
    EXPECT_STREQ(buffer + e[1].textOffset, "second");
    EXPECT_FLOAT_EQ(e[0].x, 8);
    EXPECT_FLOAT_EQ(e[0].y, 16);
    // xyprintf draws white at scale 1 whatever the state; the plain add takes the state.
    EXPECT_EQ(e[0].rgba[0], 255);
    EXPECT_FLOAT_EQ(e[0].scaleX, 1);
    EXPECT_EQ(e[1].rgba[1], 20);
    EXPECT_EQ(e[1].rgba[3], 40);
    EXPECT_FLOAT_EQ(e[1].scaleY, 3);
    EXPECT_EQ(e[0].font, debugFont(0));
    EXPECT_EQ(debugTextCount(), 0);
    debugTextRender();
    EXPECT_EQ(log().commands.size(), 1u) << "an empty list queues nothing";
}

TEST_F(DebugText, Disable2DDropsTheTextInTheGameViewButNotInACapture) {
    // The text is dropped only with this flag set and the game view active; a running capture
    // overrides both.
    g_gameVars.disable2D = 1;
    log().gameView = true;
    xyprintf(0, 0, "hidden");
    debugTextRender();
    EXPECT_TRUE(log().commands.empty());
    EXPECT_EQ(debugTextCount(), 0) << "emptied all the same";
    g_imageCaptureRunning = true;
    xyprintf(0, 0, "shown");
    debugTextRender();
    EXPECT_EQ(log().commands.size(), 1u);
}

TEST_F(DebugText, WidthsComeFromTheFontsGlyphsAndScale) {
    // Glyphs are 8 wide: 3 * 8 = 24 here, and 4 * 8 * 1.5 = 48 at the wider scale below.
    EXPECT_EQ(debugTextWidth("abc"), 24);
    debugTextSetScale(1.5f, 1);
    EXPECT_EQ(debugTextWidth("abcd"), 48);
    EXPECT_EQ(debugTextWidth("\x01\x7f"), 12) << "a code without a glyph has no width";
    // A registered font's zero widths take the descriptor's cell width.
    const DebugGlyph glyphs[] = {{'X', 0, 0, 0, 0}, {'i', 3, 0, 0, 0}, {0, 0, 0, 0, 0}};
    const DebugFontDesc desc{"colorpicker_edit", 20, 10, glyphs};
    const int font = debugFontRegister(&desc);
    ASSERT_EQ(font, 1);
    debugTextSetFont(font);
    debugTextSetScale(1, 1);
    // X has width 0 and takes the cell's 20, while i keeps its own 3, which makes 23. A height of
    // 0 is filled in the same way.
    EXPECT_EQ(debugTextWidth("Xi"), 23);
    EXPECT_EQ(debugFont(font)->glyphs[0].height, 10);
}

TEST_F(DebugText, TheFontTableHoldsSixteen) {
    const DebugGlyph none[] = {{0, 0, 0, 0, 0}};
    const DebugFontDesc desc{nullptr, 8, 8, none};
    int last = 0;
    // The built-in font holds slot 0, so 15 of these calls succeed and the rest return -1.
    // Registering the same descriptor again takes a new slot each time.
    for (int i = 0; i < 20; ++i) last = debugFontRegister(&desc);
    EXPECT_EQ(last, -1);
    EXPECT_EQ(debugFontCount(), kDebugFontMax);
}

TEST_F(DebugText, LinesStopAtAThousandAndKeepTheirColourOrder) {
    const float a[3] = {0, 0, 0}, b[3] = {1, 2, 3};
    for (int i = 0; i < 1001; ++i) debugLineAdd(a, b, 255, 0, 0, 255, 1);
    EXPECT_EQ(debugLineCount(), kDebugLineMax);
    debugLinesClear();
    debugLineAdd(a, b, 1, 2, 3, 4, 2);
    // The second and third colour arguments change places in the stored line: 1, 2, 3, 4 is kept
    // as 1, 3, 2, 4.
    EXPECT_EQ(debugLines()[0].color[0], 1);
    EXPECT_EQ(debugLines()[0].color[1], 3);
    EXPECT_EQ(debugLines()[0].color[2], 2);
    EXPECT_EQ(debugLines()[0].color[3], 4);
    gfxDrawDebugLines();
    EXPECT_EQ(log().commands.size(), 1u);
    EXPECT_EQ(log().commands[0].id, RDRCMD_DRAW_LINE_3D);
    EXPECT_EQ(debugLineCount(), 0);
}

class WarningLog : public Frame {
protected:
    void SetUp() override {
        Frame::SetUp();
        // Each test writes its log into a temporary folder of its own.
        gfxWarningSetFolder(dir_.path().c_str());
    }
    // A file that does not exist reads as an empty string.
    std::string file() const {
        std::ifstream in(dir_.path() + "/client_warnings.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    vtrtest::TempDir dir_;
};

TEST_F(WarningLog, LevelsAndTheEffectDebugBits) {
    // Level 1 is logged under bit 0 or bit 2, level 0 only under bit 2, and bit 1 alone logs
    // nothing.
    struct Case {
        int fxdebug, level;
        bool logged;
    } cases[] = {{0, 1, false}, {1, 1, true}, {4, 1, true}, {1, 0, false}, {4, 0, true}, {2, 1, false}};
    for (const Case& c : cases) {
        gfxWarningsClear();
        g_gameVars.fxdebug = c.fxdebug;
        gfxWarningf(c.level, "effect %d", 7);
        EXPECT_EQ(gfxWarningLineCount(), c.logged ? 1 : 0) << c.fxdebug << " " << c.level;
    }
}

TEST_F(WarningLog, The31stLineClearsTheLogFirst) {
    g_gameVars.fxdebug = 4;
    for (int i = 0; i < 30; ++i) gfxWarningf(1, "line %d", i);
    EXPECT_EQ(gfxWarningLineCount(), 30);
    gfxWarningf(1, "line 30");
    // The notice counts as a line, so the cleared log holds two.
    EXPECT_EQ(gfxWarningLineCount(), 2);
    EXPECT_STREQ(gfxWarningText(), "Log Overflow, Cleared Log\nline 30\n");
    // Under bit 0 alone the notice is not shown.
    gfxWarningReset();
    gfxWarningSetFolder(dir_.path().c_str());
    g_gameVars.fxdebug = 1;
    for (int i = 0; i < 31; ++i) gfxWarningf(1, "line %d", i);
    EXPECT_STREQ(gfxWarningText(), "line 30\n");
}

TEST_F(WarningLog, LongLinesAreCutAndTheLogKeepsUnderFiveThousandCharacters) {
    g_gameVars.fxdebug = 1;
    const std::string wide(400, 'w');
    gfxWarningf(1, "%s", wide.c_str());
    EXPECT_EQ(std::strlen(gfxWarningText()), std::size_t(kWarnLineMax));
    // Together 21 lines, below the limit of 30, so only the character limit can hold the text down
    // here.
    for (int i = 0; i < 20; ++i) gfxWarningf(1, "%s", wide.c_str());
    EXPECT_LT(std::strlen(gfxWarningText()), std::size_t(kWarnLogMaxChars));
}

TEST_F(WarningLog, TheFileGetsEveryLineAndALinkIsNotFollowed) {
    g_gameVars.fxdebug = 1;
    // A link planted where the log goes: the log replaces the link and never writes its target.
    const std::string target = dir_.path() + "/precious.txt";
    { std::ofstream(target) << "keep me"; }
    // The link has to be in place before the first warning, since that is the write that replaces
    // it; the second warning must then append to the new file.
    std::filesystem::create_symlink(target, dir_.path() + "/client_warnings.txt");
    gfxWarningf(1, "first");
    gfxWarningf(1, "second");
    EXPECT_EQ(file(), "first\nsecond\n");
    std::ifstream in(target);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(dir_.path() + "/client_warnings.txt"));
}

TEST_F(WarningLog, AFolderThatCannotTakeTheFileOnlyLosesTheFile) {
    g_gameVars.fxdebug = 1;
    // The parent folder does not exist, so the file cannot be created there; the line must still
    // reach the log in memory.
    gfxWarningSetFolder((dir_.path() + "/missing/deeper").c_str());
    gfxWarningf(1, "still shown");
    EXPECT_EQ(gfxWarningLineCount(), 1);
}

TEST_F(WarningLog, TheScreenShowsTheLastTwentyLinesUnderTheHint) {
    g_gameVars.fxdebug = 1;
    for (int i = 0; i < 25; ++i) gfxWarningf(1, "w%d", i);
    debugTextClear();
    gfxWarningsDraw();
    // Drawing trims the log itself: of w0 to w24 the first five go, which leaves w5 at the top.
    // With the hint that makes 21 entries.
    EXPECT_EQ(gfxWarningLineCount(), kWarnLogShownLines);
    ASSERT_EQ(debugTextCount(), 21);
    EXPECT_STREQ(debugTextBuffer() + debugTextEntries()[0].textOffset, "'.' to clear, '/' to disable");
    EXPECT_STREQ(debugTextBuffer() + debugTextEntries()[1].textOffset, "w5");
    EXPECT_FLOAT_EQ(debugTextEntries()[1].y, debugTextCellToPixels(kDebugTextAnchor + 25));
}

}  // namespace
