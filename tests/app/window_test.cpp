// The window procedure: the desktop's events become the window state the input layer, the
// display modes and the frame loop read, and typed keys fill the text buffer.
#include "app/window.h"

#include "appfixture.h"
#include "platform/media/events.h"
#include "platform/media/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using apptest::renderCommands;
using apptest::renderIds;

// Feeds winProcessEvent with hand-made desktop events and lets the tests read the results from
// g_gameWindow, the service doubles and the text buffer.
class WindowProcedure : public apptest::HeadlessGameWindow {
protected:
    // Zeroes the fields a test does not set and stamps the event with the game window's id;
    // without that id the procedure would ignore it as another window's.
    PlatEvent event(PlatEventKind kind) {
        PlatEvent e = {};
        e.kind = kind;
        e.window = platWindowId(g_gameWindow.window);
        return e;
    }
    void size(int width, int height, PlatSizeKind kind) {
        PlatEvent e = event(PlatEventKind::Size);
        e.x = width;
        e.y = height;
        e.sizeKind = kind;
        winProcessEvent(&e);
    }
    void moved(int x, int y) {
        PlatEvent e = event(PlatEventKind::Moved);
        e.x = x;
        e.y = y;
        winProcessEvent(&e);
    }
    // The code names the key and the symbol the character the layout puts on it; the Ctrl case
    // below needs both to differ.
    void key(PlatEventKind kind, int code, int symbol = 0) {
        PlatEvent e = event(kind);
        e.key = code;
        e.symbol = symbol;
        winProcessEvent(&e);
    }
    // The copy has no length check, so the string and its terminator must fit in the event's text
    // field.
    void text(const char* utf8) {
        PlatEvent e = event(PlatEventKind::Text);
        std::strcpy(e.text, utf8);
        winProcessEvent(&e);
    }
    // Copies the records by following inpTextNext until null. Reading does not empty the buffer,
    // so a test may call this repeatedly.
    std::vector<InpTextRecord> records() {
        std::vector<InpTextRecord> out;
        for (const InpTextRecord* r = inpTextBuffer(); r; r = inpTextNext(r))
            out.push_back(*r);
        return out;
    }
};

TEST_F(WindowProcedure, SizesSurviveMinimisingAndZeroSides) {
    // Static because a lambda without captures cannot reach ordinary locals. It is cleared by hand
    // since it outlives a single run of the test.
    static std::vector<std::vector<int>> resizes;
    resizes.clear();
    svcSetUi({.windowsResized = [](int w, int h, int ow, int oh) {
        resizes.push_back({w, h, ow, oh});
    }});
    static int cameraResizes = 0;
    cameraResizes = 0;
    svcSetGraphics({.resized = [] { ++cameraResizes; }});

    size(1000, 700, PlatSizeKind::Restored);
    EXPECT_EQ(g_gameWindow.restoredWidth, 1000);
    // Minimising reports 0 by 0, but the stored size must stay, so windowClientSize still answers
    // 1000 by 700.
    size(0, 0, PlatSizeKind::Minimized);
    EXPECT_TRUE(g_gameWindow.minimized);
    int w = 0, h = 0;
    windowClientSize(&w, &h);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 700);

    // A zero width keeps the stored width and still takes the height.
    size(0, 650, PlatSizeKind::Restored);
    EXPECT_FALSE(g_gameWindow.minimized);
    EXPECT_EQ(g_gameWindow.width, 1000);
    EXPECT_EQ(g_gameWindow.height, 650);
    // Maximising changes the current size but not the restored one, which stays at 1000 by 650.
    size(1280, 960, PlatSizeKind::Maximized);
    EXPECT_TRUE(g_gameWindow.maximized);
    EXPECT_EQ(g_gameWindow.restoredWidth, 1000);
    EXPECT_EQ(g_gameWindow.restoredHeight, 650);

    // Each row is the new width and height, then the old ones. The new values arrive as the event
    // gave them, zeros included, while the old ones are the stored size: after {0, 650} the next
    // row's old size is 1000 by 650.
    const std::vector<std::vector<int>> expected = {
        {1000, 700, 800, 600}, {0, 0, 1000, 700}, {0, 650, 1000, 700}, {1280, 960, 1000, 650}};
    EXPECT_EQ(resizes, expected);
    EXPECT_EQ(cameraResizes, 4);

    // Leaving full screen changes the size without the window taking notice.
    g_gameWindow.resizing = true;
    size(640, 480, PlatSizeKind::Restored);
    g_gameWindow.resizing = false;
    EXPECT_EQ(g_gameWindow.width, 1280);
    EXPECT_EQ(resizes.size(), 4u);
}

TEST_F(WindowProcedure, PositionIsKeptOnlyForAPlainWindow) {
    moved(120, 80);
    EXPECT_EQ(g_gameWindow.x, 120);
    EXPECT_EQ(g_gameWindow.y, 80);
    size(0, 0, PlatSizeKind::Minimized);
    // While minimised, the reported position is dropped and the earlier 120 stays.
    moved(-32000, -32000);
    EXPECT_EQ(g_gameWindow.x, 120);
    size(800, 600, PlatSizeKind::Restored);
    // Coordinates this far out are replaced by 0 even for a restored window, while -4096 below is
    // still accepted as it is.
    moved(-32000, -5000);
    EXPECT_EQ(g_gameWindow.x, 0);
    EXPECT_EQ(g_gameWindow.y, 0);
    moved(-4096, 10);
    EXPECT_EQ(g_gameWindow.x, -4096);
}

TEST_F(WindowProcedure, AltEnterFlipsFullScreenWantedEachTimeItRepeats) {
    key(PlatEventKind::KeyDown, INP_LMENU);
    // Enter goes down three times with no key-up between, as a held key repeats, and each press
    // flips the wish again.
    for (bool expected : {true, false, true}) {
        key(PlatEventKind::KeyDown, INP_RETURN);
        EXPECT_EQ(g_gameWindow.fullScreenWanted, expected);
    }
    text("x");  // what the desktop typed with Alt held is no text
    EXPECT_TRUE(records().empty());
    key(PlatEventKind::KeyUp, INP_LMENU);
    key(PlatEventKind::KeyDown, INP_RETURN);
    EXPECT_TRUE(g_gameWindow.fullScreenWanted);
    // Only the Enter pressed after Alt was released is recorded; the three presses with Alt left
    // nothing in the buffer.
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].type, kInpTextKey);
    EXPECT_EQ(records()[0].code, INP_RETURN);
}

TEST_F(WindowProcedure, GammaWaitsWhileInactiveAndDeactivationRestoresTheDesktopRamp) {
    apptest::installRenderQueue();
    PlatEvent lost = event(PlatEventKind::FocusLost);
    winProcessEvent(&lost);
    EXPECT_TRUE(g_gameWindow.inactive);
    EXPECT_EQ(renderIds(), std::vector<int>{kRenderCmdRestoreGamma});
    // While inactive the value is only stored as pending, so the queue still holds just the
    // restore command.
    winSetGamma(1.5f);
    EXPECT_EQ(renderIds().size(), 1u);
    EXPECT_EQ(g_gameWindow.pendingGamma, 1.5f);

    renderCommands().clear();
    PlatEvent gained = event(PlatEventKind::FocusGained);
    winProcessEvent(&gained);
    EXPECT_FALSE(g_gameWindow.inactive);
    // Regaining focus sends two commands in this order, the second carrying the pending 1.5, and
    // then marks nothing as pending.
    EXPECT_EQ(renderIds(), (std::vector<int>{kRenderCmdForgetGamma, kRenderCmdSetGamma}));
    EXPECT_EQ(renderCommands()[1].value, 1.5f);
    EXPECT_EQ(g_gameWindow.pendingGamma, kGammaNonePending);
    winSetGamma(2.0f);
    EXPECT_EQ(renderCommands().back().value, 2.0f);
}

TEST_F(WindowProcedure, TheCloseButtonAsksTheQuitRequestAndKeepsTheWindow) {
    static int quits = 0, aborts = 0;
    quits = aborts = 0;
    svcSetConnections({.quitRequest = [](bool abort) {
        ++quits;
        // Adds one only when the request asks for an abort, so a count of zero shows the close
        // button passed false.
        aborts += abort;
    }});
    PlatEvent close = event(PlatEventKind::Close);
    winProcessEvent(&close);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(aborts, 0);
    EXPECT_NE(g_gameWindow.window, nullptr);
}

TEST_F(WindowProcedure, OtherWindowsAndTheInputMethodsEventsPassTheWindowBy) {
    PlatEvent other = event(PlatEventKind::Moved);
    // Any id but the game window's will do; the move to 300 must leave x at 0.
    other.window += 100;
    other.x = 300;
    winProcessEvent(&other);
    EXPECT_EQ(g_gameWindow.x, 0);

    // Returning true claims the event, so the procedure must not turn it into a text record.
    svcSetWidgets({.imeEvent = [](const PlatEvent* e) { return e->kind == PlatEventKind::Text; }});
    text("q");
    EXPECT_TRUE(records().empty());
}

TEST_F(WindowProcedure, TheCursorKnowsWhenThePointerIsOverTheClient) {
    PlatEvent enter = event(PlatEventKind::MouseEnter);
    winProcessEvent(&enter);
    EXPECT_TRUE(g_gameWindow.cursorInClient);
    PlatEvent leave = event(PlatEventKind::MouseLeave);
    winProcessEvent(&leave);
    EXPECT_FALSE(g_gameWindow.cursorInClient);
}

TEST_F(WindowProcedure, TypedKeysAndCharactersFillTheTextBuffer) {
    inpClear();
    key(PlatEventKind::KeyDown, INP_LEFT);
    key(PlatEventKind::KeyDown, INP_BACKSPACE);
    key(PlatEventKind::KeyDown, INP_A, 'a');  // a letter without Ctrl is only its character
    text("a");
    key(PlatEventKind::KeyDown, INP_LCONTROL);
    key(PlatEventKind::KeyDown, 16, 'a');  // Ctrl and the key that carries A in the layout
    key(PlatEventKind::KeyUp, INP_LCONTROL);
    key(PlatEventKind::KeyDown, INP_LSHIFT);
    text("\xC3\xA9\xF0\x9F\x98\x80");  // e acute, then a character beyond 16 bits
    key(PlatEventKind::KeyUp, INP_LSHIFT);
    key(PlatEventKind::KeyDown, INP_ESCAPE);

    struct Expected {
        int type, code, modifiers;
    };
    // The modifier keys themselves leave no record. The single text event under Shift gives three:
    // U+00E9 fits one unit, while U+1F600 is split into the surrogates D83D and DE00, because
    // 0x1F600 - 0x10000 = 0xF600, whose upper ten bits are 0x3D and lower ten 0x200.
    const std::vector<Expected> expected = {
        {kInpTextKey, INP_LEFT, 0},
        {kInpTextKey, INP_BACKSPACE, 0},
        {kInpTextChar, 'a', 0},
        {kInpTextKey, 16, kInpModCtrl},
        {kInpTextWide, 0xE9, kInpModShift},
        {kInpTextWide, 0xD83D, kInpModShift},
        {kInpTextWide, 0xDE00, kInpModShift},
        {kInpTextKey, INP_ESCAPE, 0},
    };
    std::vector<InpTextRecord> got = records();
    // Stops here on a mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].type, expected[i].type) << i;
        EXPECT_EQ(got[i].code, expected[i].code) << i;
        EXPECT_EQ(got[i].modifiers, expected[i].modifiers) << i;
    }
}

TEST_F(WindowProcedure, ClientSizeAnswers) {
    int w = 0, h = 0;
    windowClientSize(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // Scales by the client height over 480: 48 * 600 / 480 = 60. With the forced height of 240
    // below it gives 24.
    EXPECT_EQ(windowScaleFrom480(48), 60);

    // Full screen answers the last known size without asking the desktop.
    platWindowSetClientSize(g_gameWindow.window, 1024, 768);
    g_gameWindow.fullScreen = true;
    windowClientSize(&w, &h);
    EXPECT_EQ(w, 800);
    g_gameWindow.fullScreen = false;

    // A forced size overrides the desktop's answer in the plain and the cached query alike until
    // it is cleared.
    windowSetForcedSize(320, 240);
    windowGetSize(&w, &h);
    EXPECT_EQ(w, 320);
    windowClientSizeCached(&w, &h);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(windowScaleFrom480(48), 24);
    windowClearForcedSize();

    // At most one question a frame.
    static int frame = 7;
    svcSetShell({.frameNumber = [] { return frame; }});
    windowClientSizeCached(&w, &h);
    EXPECT_EQ(w, 1024);
    // The desktop's size changes but the frame number is still 7, so the cached query repeats
    // 1024. Only the step to frame 8 makes it ask again and find 900.
    platWindowSetClientSize(g_gameWindow.window, 900, 700);
    windowClientSizeCached(&w, &h);
    EXPECT_EQ(w, 1024);
    ++frame;
    windowClientSizeCached(&w, &h);
    EXPECT_EQ(w, 900);
}

TEST_F(WindowProcedure, TheWindowIsMadeForTheProductVariant) {
    for (int variant : {1, 2, 0}) {
        winSetProductVariant(variant);
        winCreate();
        ASSERT_NE(g_gameWindow.window, nullptr);
        EXPECT_STREQ(g_gameWindow.title, winVariantTitle(variant));
    }
    // The loop compares titles with winVariantTitle itself, so these literals pin down what that
    // function returns.
    EXPECT_STREQ(winVariantTitle(2), "Vantara: Driftfall");
    EXPECT_STREQ(winVariantTitle(1), "Umbrath");
    EXPECT_FALSE(winSplashShown());
}

}  // namespace
