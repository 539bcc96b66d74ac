// The primary chat window's input line: its text, focus and history, what Enter does with it,
// the input channel (a chat type, the current tab's default, or a user channel) and the channel
// buttons and label beside it. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kChatInputMaxLength = 255;
inline constexpr int kChatInputHistory = 9;
inline constexpr int kChatSendBufferSize = 287;  // a built chat command holds at most 286 bytes

// The line exists from chat start-up (or first use) for the whole run.
void chatInputCreate();
bool chatInputCreated();
const std::string& chatInputText();
void chatInputSetText(const char* text);  // focus, cursor at the end
void chatInputAppend(const char* text);
void chatInputFocus(bool on);
bool chatInputHasFocus();
int chatInputCursor();
// The option "DefaultChatFontSize" (12 while unset), read at creation and when it changes.
int chatFontSize();
void chatFontSizeReread();

// The history, newest first.
const std::vector<std::string>& chatInputHistory();

// "/" runs the rest as a console line, ";" runs it as the emote command, anything else goes to
// the input channel. The line is emptied and loses the focus in every case.
void chatInputEnter();
// The frame's key presses while the line has the focus (key codes of the input layer). Returns
// whether one of them asked for Enter, which the window carries out after drawing.
bool chatInputKeys(const int* codes, int count);
// The frame's typed text and keys into the focused line (the chat window's draw, while the line
// has the focus): characters are appended, Backspace takes the last one back, the keys go to
// chatInputKeys. Returns whether Enter was asked for.
bool chatInputTypeFrame();

// Text on the input channel.
void chatSendInput(const char* text);
// The server chat command for the text on a chat type: its prefix, the bubble colour tags, the
// text escaped for the console and cut on a character to fit kChatSendBufferSize.
std::string chatBuildTypedCommand(int type, const char* text);
// The typed text made safe to run inside a console line: a "$$" would split it into commands.
std::string chatConsoleSafeText(const char* text);

// "startchat", "beginchat", "slashchat": refused without a player or while another edit box
// holds a locked focus. skipFirstKey drops this frame's first key press.
void chatStartInput(const char* text, bool skipFirstKey);
void chatSetDefaultChannel(const char* text);  // "chat_set"
void chatCycleChannel();                       // "chat_cycle"
void chatStartTellReply();                     // "autoreply"
void chatStartTellToName(const char* format, const char* name);  // "/t %s, " and the like
// A tell to the current target: with global, "/t @%s, " and the target's handle when it has one;
// else "/t %s, " and its name; "NoTargetError" without either.
void chatStartTellToSubject(bool global);

// The channel buttons of the primary window, left to right (leveling pact only while in one).
struct ChatChannelButton {
    int type;
    const char* tooltip;
    const char* smallIcon;
    const char* largeIcon;
};
std::vector<ChatChannelButton> chatChannelButtons(bool inLevelingPact);
bool chatPlayerInLevelingPact();
void chatChannelButtonClick(int type);
// Out of a leveling pact, an input channel of the pact becomes local (and is sent).
void chatInputCheckLevelingPact(bool inLevelingPact);
// The input channel reconciled with the joined channels and the chat server's link, then the
// label's text and colours.
void chatChannelLabelReconcile();
std::string chatChannelLabelText();
void chatChannelLabelColours(uint32_t out[4]);

// Start-up: the model calls these through its hooks.
void chatInputClearChannelName();
void chatInputResetForTests();
// Where the built console lines go (null: the console parser).
void chatInputSetRunnerForTests(int (*run)(const char* line));
