// The chat window's input line in the running client: Enter (bound to "startchat") opens it,
// what the keyboard types goes into it and not to the key bindings, Backspace takes a character
// back, and the next Enter sends the line to the map server and closes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "app/input.h"
#include "program.h"
#include "social/chatinput.h"
#include "widgets/uicontextmenu.h"
#include "hud/statuswindow.h"
#include "widgets/uitooltip.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"

namespace {

using namespace clienttest;

constexpr int kKeyReturn = 28;

class ChatLine : public Program {
protected:
    maptest::MapServer server;

    void TearDown() override {
        chatInputFocus(false);
        statusWindowResetForTests();  // the windows' tips
        toolTipsResetForTests();
        cmdParseDefault("unbind enter");
        cmdParseDefault("unbind t");
        leave();
        Program::TearDown();
    }
    // One frame as the main loop runs it: the input step (the bindings fire), the window's
    // messages (the typed text), the interface (the chat window draws its line).
    void frame(const std::vector<InpTextRecord>& typed = {}) {
        Program::frame(server);
        for (const InpTextRecord& r : typed) inpAddText(r.code, r.type, 0);
        serve_menus();
    }
    void press(int key, const std::vector<InpTextRecord>& typed) {
        Keyboard::get().press(key, cmdControlClockMs());
        frame(typed);
        Keyboard::get().release(key, cmdControlClockMs());
        frame();
    }
    std::vector<std::string> sentLines() {
        std::vector<std::string> out;
        for (const maptest::InputMessage& m : server.inputs)
            for (const maptest::ClientCommand& c : m.commands)
                if (c.id == CLIENTINP_SVRCMD) out.push_back(c.text);
        return out;
    }
};

TEST_F(ChatLine, EnterOpensTheLineTypedKeysWriteItAndEnterSendsIt) {
    ASSERT_NE(enterGame(server), nullptr);
    cmdParseDefault("bind enter startchat");
    cmdParseDefault("bind t target");
    frame();  // the window pass lays the windows out
    const int targetMode = windowState(kWdwTarget)->base.mode;

    press(kKeyReturn, {{kInpTextKey, kKeyReturn, 0}});
    ASSERT_TRUE(chatInputHasFocus()) << "Enter opened the line";
    EXPECT_EQ(chatInputText(), "") << "the Enter that opened it types nothing";

    // "hi tx", Backspace: the letters write the line, and T is not the window key meanwhile.
    for (const char c : std::string("hi tx")) {
        const int key = c == ' ' ? 57 : c == 'h' ? 35 : c == 'i' ? 23 : c == 't' ? 20 : 45;
        press(key, {{kInpTextChar, c, 0}});
    }
    press(14, {{kInpTextKey, 14, 0}});
    EXPECT_EQ(chatInputText(), "hi t");
    EXPECT_EQ(windowState(kWdwTarget)->base.mode, targetMode) << "typing T toggled no window";

    press(kKeyReturn, {{kInpTextKey, kKeyReturn, 0}});
    EXPECT_FALSE(chatInputHasFocus()) << "Enter sent the line and closed it";
    EXPECT_EQ(chatInputText(), "");
    for (int i = 0; i < 8; ++i) frame();
    const std::vector<std::string> lines = sentLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "l hi t"), lines.end()) << "the local channel's line";
}

// Escape as the sample folder binds it: the extra windows close and the menu opens, and stays
// open over the next frames.
TEST_F(ChatLine, EscapeClosesTheExtraWindowsAndOpensTheMenu) {
    ASSERT_NE(enterGame(server), nullptr);
    cmdParseDefault("bind esc \"windowcloseextra$$menu\"");
    frame();
    windowSetMode(kWdwPowerList, kWdwOpen);
    press(1, {{kInpTextKey, 1, 0}});
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_TRUE(contextMenu_isOpen());
    EXPECT_EQ(windowState(kWdwPowerList)->base.mode, kWdwClosed);
    contextMenuResetForTests();
    cmdParseDefault("unbind esc");
}

}  // namespace
