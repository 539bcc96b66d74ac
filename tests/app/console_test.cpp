// The console: who may open it, the output ring, the input line and its history, paste,
// completion, scrolling and the debug text it draws.
#include "app/console.h"

#include "appfixture.h"
#include "cmdfixture.h"
#include "file/regreader.h"
#include "system/sysinfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using cmdtest::CommandTest;
using cmdtest::rec;

namespace {

// One recorded debugTextAdd call. The two trailing float arguments are dropped, so no test here
// can check them.
struct Drawn {
    std::string text;
    int x, y;
    uint32_t rgba;
};
// These globals sit outside the fixture because the service hooks are captureless lambdas and
// cannot reach a test object. SetUp has to reset them, or one test's draws and flags would leak
// into the next.
std::vector<Drawn> g_drawn;
// One flag stands for the whole focus state. The hooks for taking, releasing and querying focus
// all share it, and it takes the value of the exclusive argument, so a shared focus request would
// succeed and still read as not held.
bool g_focusHeldByConsole;
bool g_refuseFocus;
bool g_demo;
int g_wheelUsed;
const char* g_clipboard;
std::string g_copied;
int g_mouseX, g_mouseY;

class ConsoleTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        g_drawn.clear();
        g_focusHeldByConsole = g_refuseFocus = g_demo = false;
        g_wheelUsed = 0;
        g_clipboard = nullptr;
        g_copied.clear();
        svcSetGraphics({
            .consoleUsedWheel = [] { ++g_wheelUsed; },
            .debugTextAdd = [](const char* text, int x, int y, uint32_t rgba, float, float) {
                g_drawn.push_back({text, x, y, rgba});
            },
            .debugTextWidth = [](const char* text) { return int(std::strlen(text)) * 8; },
        });
        svcSetWidgets({
            .focusHeld = [] { return g_focusHeldByConsole; },
            .focusTakesAllKeys = [] { return g_focusHeldByConsole; },
            .takeFocus = [](const void*, bool exclusive) {
                if (g_refuseFocus) return false;
                g_focusHeldByConsole = exclusive;
                return true;
            },
            .releaseFocus = [](const void*) { g_focusHeldByConsole = false; },
            .holdsFocus = [](const void*) { return g_focusHeldByConsole; },
        });
        // The current shell table is copied and a single hook replaced, so whatever
        // CommandTest::SetUp installed in it stays in force.
        ShellServices shell = svcShell();
        shell.demoPlaying = [] { return g_demo; };
        svcSetShell(shell);
        // Static, because the table's address is handed over and has to stay valid until TearDown
        // passes null. The read hook returns a strdup copy, which is why the third hook gives the
        // buffer to free.
        static const ClipboardHooks clipboard = {
            [](const char* text) {
                g_copied = text;
                return true;
            },
            []() -> char* { return g_clipboard ? strdup(g_clipboard) : nullptr; },
            [](char* text) { free(text); },
        };
        setClipboardHooks(&clipboard);
        static InputDevices devices;
        // Starts from the desktop devices and swaps in a pointer position the test controls. The
        // object is static for the same reason as the clipboard table, and is refilled for each
        // test.
        devices = *inpDesktopDevices();
        devices.cursorPosition = [](int* x, int* y) {
            *x = g_mouseX;
            *y = g_mouseY;
        };
        g_mouseX = g_mouseY = 0;
        inpSetDevices(&devices);
        g_gameWindow.width = 800;
        g_gameWindow.height = 600;
        conInit();
        // With the player present at level 1 the console may open. Tests of refused access lower
        // the level themselves.
        rec().playerExists = true;
        rec().playerLevel = 1;
    }
    void TearDown() override {
        setClipboardHooks(nullptr);
        inpSetDevices(nullptr);
        apptest::resetWindowState();
        CommandTest::TearDown();
    }

    // One frame with these text records (a key record is {kInpTextKey, code, modifiers}).
    static void frame(std::initializer_list<InpTextRecord> records = {}) {
        // Records go in before conProcess reads them, and inpClear then drops them. Without the
        // clear, the next frame would handle the same keys again.
        for (const InpTextRecord& r : records) inpAddText(r.code, r.type, r.modifiers);
        conProcess();
        inpClear();
    }
    // Over as many frames as the text buffer needs.
    static void type(const std::string& text) {
        // Splits the text into pieces one short of the buffer size and runs a frame for each, so
        // long text is not lost to a full input buffer. Empty text runs no frame at all.
        for (size_t at = 0; at < text.size(); at += kInpTextBufferSize - 1) {
            for (char c : text.substr(at, kInpTextBufferSize - 1)) inpAddText(c, kInpTextChar, 0);
            conProcess();
            inpClear();
        }
    }
    static InpTextRecord key(int code, int modifiers = 0) { return {kInpTextKey, code, modifiers}; }
    static void open() {
        // The frame runs while key 41 is still down. The closing inpClear keeps the opening key
        // out of the first frame a test runs itself.
        press(41);
        conProcess();
        release(41);
        inpClear();
    }
    static const ConsoleState& con() { return *conState(); }
};

TEST_F(ConsoleTest, OnlyStaffOrADemoOpenIt) {
    rec().playerLevel = 0;
    open();
    EXPECT_FALSE(conIsOpen());
    g_demo = true;
    open();
    EXPECT_TRUE(conIsOpen());
    EXPECT_TRUE(g_focusHeldByConsole);
    g_demo = false;
    conProcess();  // the access check closes it and gives the focus back
    EXPECT_FALSE(conIsOpen());
    EXPECT_FALSE(g_focusHeldByConsole);

    rec().playerLevel = 1;
    // The level is high enough this time, so the refused focus alone keeps the console shut.
    g_refuseFocus = true;
    open();
    EXPECT_FALSE(conIsOpen());
}

TEST_F(ConsoleTest, RingKeepsTheNewest399LinesAndPrintfGoesToChatWhileClosed) {
    for (int i = 0; i < 400; ++i) conAddLine(std::to_string(i).c_str());
    // 400 lines went in and the oldest one left is "1", so line "0" was pushed out and 399 remain.
    // Head and tail must still differ, since equal indexes could not be told from an empty ring.
    EXPECT_STREQ(con().lines[con().head], "1");
    EXPECT_NE(con().head, con().tail);
    std::string longLine(300, 'y');
    conAddLine(longLine.c_str());
    // The newest line sits one slot before tail. Adding kConLines before the modulo keeps the
    // index from going negative when tail is 0. The 300 characters are cut to 255.
    EXPECT_EQ(std::strlen(con().lines[(con().tail + kConLines - 1) % kConLines]), 255u);

    // The text is split at line breaks: the empty middle line reaches chat as ".", and the final
    // break adds no fourth message.
    conPrintf("one\n\ntwo\n");
    EXPECT_EQ(rec().chat, (std::vector<std::string>{"16:one", "16:.", "16:two"}));
    open();
    conPrintf("three");
    EXPECT_STREQ(con().lines[(con().tail + kConLines - 1) % kConLines], "three");
}

TEST_F(ConsoleTest, EnteredLinesRunWithoutTheirSlashAndJoinTheHistory) {
    recordCommands();
    open();
    type("/camreset");
    frame({key(INP_RETURN)});
    type("say Veraviri");
    frame({key(INP_NUMPADENTER)});
    frame({key(INP_RETURN)});  // an empty line runs nothing
    EXPECT_EQ(rec().commands, (std::vector<std::string>{"camreset", "say Veraviri"}));
    EXPECT_STREQ(con().lastExecuted, "say Veraviri");

    frame({key(INP_UP)});
    EXPECT_STREQ(con().input, "say Veraviri");
    // The history holds two entries and the first Up already moved to position 1. Three more
    // presses stop at 0 instead of running off the front. This entry kept the slash that the
    // executed command lost.
    frame({key(INP_UP), key(INP_UP), key(INP_UP)});
    EXPECT_EQ(con().historyPosition, 0);
    EXPECT_STREQ(con().input, "/camreset");
    // Down goes from 0 to 1 to 2 and stays there. Position 2 equals the count, one past the newest
    // entry, and stands for an empty input line.
    frame({key(INP_DOWN), key(INP_DOWN), key(INP_DOWN)});
    EXPECT_STREQ(con().input, "");
    EXPECT_EQ(con().historyPosition, conGetHistory()->count);
}

TEST_F(ConsoleTest, EditingKeysMoveAndDelete) {
    open();
    type("alpha beta  gamma");
    // The text is 17 characters long and "gamma" starts at 12, so a Ctrl step from the end lands
    // there. The next frame goes back to 6 and forward to 12, across both spaces.
    frame({key(INP_LEFT, kInpModCtrl)});
    EXPECT_EQ(con().cursor, 12);
    frame({key(INP_LEFT, kInpModCtrl), key(INP_RIGHT, kInpModCtrl)});
    EXPECT_EQ(con().cursor, 12);
    // Key 199 takes the cursor to the start. Delete is sent twice but a single letter is gone, so
    // one of the two presses is expected to change nothing.
    frame({key(199), key(INP_DELETE), key(INP_DELETE, kInpModCtrl)});
    EXPECT_STREQ(con().input, "lpha beta  gamma");
    frame({key(207), key(14), key(INP_ESCAPE)});
    EXPECT_STREQ(con().input, "");
    EXPECT_EQ(con().cursor, 0);
    std::string longText(300, 'q');
    type(longText);
    EXPECT_EQ(std::strlen(con().input), size_t(kConCursorMax));
}

TEST_F(ConsoleTest, PastedLinesRunAtEveryLineBreakAndAtTheEnd) {
    recordCommands();
    open();
    g_clipboard = "camreset\r\ncamturn\nface";
    // The "\r\n" pair counts as one break, since no empty command shows up between the first two.
    // "face" has no break after it and runs because the paste ends.
    frame({key(INP_V, kInpModCtrl)});
    EXPECT_EQ(rec().commands, (std::vector<std::string>{"camreset", "camturn", "face"}));
}

TEST_F(ConsoleTest, TabCompletesTheCurrentWordAndCyclesWithShiftBack) {
    open();
    type("bind F1 camr");
    EXPECT_STREQ(con().suggestion, "camreset");
    frame({key(INP_TAB)});
    EXPECT_STREQ(con().input, "bind F1 camreset ");
    EXPECT_EQ(con().suggestion[0], '\0');

    frame({key(INP_ESCAPE)});
    // The first Tab accepts the shown suggestion. The second starts cycling through the matches
    // for "camd", whose first entry is the same word, so the text looks unchanged. The third moves
    // on, and Shift steps back.
    type("camd");
    frame({key(INP_TAB)});  // takes the suggestion
    EXPECT_STREQ(con().input, "camdist ");
    frame({key(INP_TAB)});  // the first match of what was typed
    EXPECT_STREQ(con().input, "camdist ");
    frame({key(INP_TAB)});
    EXPECT_STREQ(con().input, "camdistadjust ");
    frame({key(INP_TAB, kInpModShift)});
    EXPECT_STREQ(con().input, "camdist ");

    // The result is the index where the last word begins. A plus, a dollar sign or a double dash
    // ends a word, but a single dash belongs to it, so "x-y" starts at 0.
    EXPECT_EQ(conWordStart("a+b"), 2);
    EXPECT_EQ(conWordStart("x$$y"), 3);
    EXPECT_EQ(conWordStart("x--y"), 3);
    EXPECT_EQ(conWordStart("x-y"), 0);
}

TEST_F(ConsoleTest, KeysBoundToLettersDoNotFireWhileItIsOpen) {
    recordCommands();
    keybind_bindf("Q", "camreset", false);
    // Fires the binding once while the console is closed, proving it works. The unchanged count
    // later then really means the open console held it back.
    press(16);
    release(16);
    ASSERT_EQ(rec().commands.size(), 1u);
    open();
    press(16);
    release(16);
    EXPECT_EQ(rec().commands.size(), 1u);
}

TEST_F(ConsoleTest, DrawingPutsTheLinesTheInputAndTheSuggestionOnTheDebugText) {
    open();
    for (int i = 0; i < 50; ++i) conAddLine(("line " + std::to_string(i)).c_str());
    g_drawn.clear();
    type("camr");
    ASSERT_FALSE(g_drawn.empty());
    EXPECT_EQ(g_drawn[0].text, "\x01");
    EXPECT_EQ(g_drawn[0].rgba, 0x3F3F3F64u);
    EXPECT_EQ(con().rows, 40);
    // 33 lines fit under the header rows, the newest last.
    int output = 0;
    std::string last;
    for (const Drawn& d : g_drawn)
        if (d.rgba == 0xFFFF80FFu) ++output, last = d.text;
    EXPECT_EQ(output, 33);
    EXPECT_EQ(last, "line 49");
    bool input = false, suggestion = false;
    for (const Drawn& d : g_drawn) {
        input = input || (d.text == ">camr" && d.y == 380);
        suggestion = suggestion || (d.text == "camreset" && d.x == 16 && d.rgba == 0xFFFFFFFFu);
    }
    EXPECT_TRUE(input);
    EXPECT_TRUE(suggestion);
    // Once the server is known to have this command, the suggestion for the "camr" still in the
    // input line changes colour. The list is cleared first so that the earlier white draw cannot
    // count.
    cmdServerNamesAdd("camreset");
    g_drawn.clear();
    frame();
    bool known = false;
    for (const Drawn& d : g_drawn) known = known || (d.text == "camreset" && d.rgba == 0xFFFF00FFu);
    EXPECT_TRUE(known);
}

TEST_F(ConsoleTest, WheelScrollsOnlyOverTheConsole) {
    open();
    for (int i = 0; i < 100; ++i) conAddLine("x");
    inpKeyEvent(INP_MOUSEWHEEL, 1, 0, 0, 0);
    conProcess();
    inpClear();
    // The pointer above the bottom edge: three lines up.
    EXPECT_EQ(con().scrollBack, 3);
    EXPECT_EQ(g_wheelUsed, 1);
    g_mouseY = 500;  // over the game view below it
    inpKeyEvent(INP_MOUSEWHEEL, 1, 0, 0, 0);
    conProcess();
    inpClear();
    EXPECT_EQ(con().scrollBack, 3);
    EXPECT_EQ(g_wheelUsed, 1);
    // Key 207 jumps back to the newest output, whatever the scroll position was.
    press(207);
    conProcess();
    inpClear();
    EXPECT_EQ(con().scrollBack, 0);
}

TEST_F(ConsoleTest, CtrlCCopiesTheWholeRing) {
    open();
    conAddLine("first");
    conAddLine("second");
    // Both keys go through press rather than as text records, and stay down while the frame runs.
    // The exact comparison also shows that opening the console adds no line of its own.
    press(INP_LCONTROL);
    press(INP_C);
    conProcess();
    inpClear();
    EXPECT_EQ(g_copied, "first\r\nsecond\r\n");
}

}  // namespace
