// The chat input line, its history and sending rules, the input channel and its buttons.
#include "social/chatinput.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "app/input.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "core/stringutil.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "font/smfutil.h"
#include "protocol/chatclient.h"
#include "social/chatmodel.h"
#include "social/chatroute.h"
#include "social/socialhooks.h"
#include "social/chatsettings.h"
#include "social/chattabopts.h"
#include "social/chattypes.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"
#include "widgets/uifocus.h"

namespace {

// The state of the one input line. Text and history are UTF-8, and lengths and positions in them
// are bytes.
struct InputLine {
    bool created = false;
    std::string text;
    // A byte offset. Each change of the text puts it at the end, so there is no editing in the
    // middle.
    int cursor = 0;
    std::vector<std::string> history;  // newest first
    int historyPos = -1;               // -1: none
    // Valid for one call of chatInputKeys, which drops its first key and then clears this.
    bool skipFirstKey = false;
    bool startFrame = false;  // a start command took the focus: its own key is this frame's
    int fontSize = 12;
};
InputLine g_line;

// The focus record names the line by this address.
char g_focusToken;

// Zero or a negative value counts as unset and gives size 12.
int fontSizeOption() {
    const int v = chatOption("DefaultChatFontSize");
    return v > 0 ? v : 12;
}

// An option whose unset value is not 0: without the options table it keeps that default.
int optionOr(const char* name, int fallback) {
    return VTR_HOOK_INSTALLED(windowHooks(), optionGet) ? windowHooks().optionGet(name) : fallback;
}

bool chatServerConnected() {
    const ChatClientState* s = chatClientState();
    return s && s->connected;
}

// The way out for each line this code runs, kept as a pointer so that tests can catch the lines
// instead of running them.
int (*g_runLine)(const char* line) = &cmdParseDefault;

void runLine(const std::string& line) { g_runLine(line.c_str()); }

// The largest prefix of text within room bytes that ends on a whole UTF-8 character.
void appendColourTag(std::string& out, const char* tag, int value) {
    // The value is printed as eight hex digits and the first six are kept, which drops the lowest
    // byte: 0x63e1fcff gives "63e1fc". The unsigned cast and the zero padding keep the length at
    // eight for small and negative values too.
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", uint32_t(value));
    out += tag;
    out.append(hex, 6);
    out += '>';
}

// The text behind the command, escaped and cut on a character so the whole fits the buffer.
std::string appendCut(std::string line, const char* text) {
    // One byte of the buffer is kept for the terminating zero. With a buffer of 100 bytes and a
    // command of 12, the text may take 99 - 12 = 87.
    const size_t room = size_t(kChatSendBufferSize - 1);
    // A command that fills the buffer alone is cut itself and the text is left out; without this
    // test the subtraction below could wrap around.
    if (line.size() >= room) return line.substr(0, chatCutPoint(line, room));
    // Escaping comes before cutting because it adds characters; the other way round the line could
    // outgrow the buffer.
    const std::string safe = chatConsoleSafeText(text);
    line.append(safe, 0, chatCutPoint(safe, room - line.size()));
    return line;
}

// The name is quoted to stay one argument, while the text is simply the rest of the line.
void sendOnChannel(const char* name, const char* text) {
    runLine(appendCut("send " + chatQuotedArg(name) + " ", text));
}

// The OK callback of the dialog shown when there are no tabs. It makes a tab without a name and
// opens the options for it; the text that led here is not sent again.
void createTabForInput(void*) {
    ChatFilter* tab = chatFilterCreate("");
    if (tab) chatTabOptionsOpen(chatWindowByIndex(0), tab);
}

// Sets the type here and passes it on with the channel's name. The name itself is not stored, so a
// caller choosing a user channel must have stored it with chatSetInputChannelName.
void setInputType(int type, const char* name) {
    chatSetInputChannelType(type);
    chatSendChannel(type, name ? name : "");
}

}  // namespace

bool chatPlayerInLevelingPact() {
    const Entity* e = entOwnPlayer();
    return e && e->levelingPactId > 0;
}

// May be called repeatedly; focusing or filling the line calls it as well. The font size is read
// the first time only, so a changed option needs chatFontSizeReread.
void chatInputCreate() {
    if (g_line.created) return;
    g_line.created = true;
    g_line.fontSize = fontSizeOption();
}

bool chatInputCreated() { return g_line.created; }
const std::string& chatInputText() { return g_line.text; }
int chatInputCursor() { return g_line.cursor; }
int chatFontSize() { return g_line.fontSize; }
void chatFontSizeReread() { g_line.fontSize = fontSizeOption(); }
const std::vector<std::string>& chatInputHistory() { return g_line.history; }

void chatInputFocus(bool on) {
    chatInputCreate();
    if (on) {
        // Focus already held is not taken again, and below it is released only when this line
        // holds it, so switching the line off never takes the focus from another widget.
        if (!uiHasFocus(&g_focusToken)) UI_TAKE_FOCUS(&g_focusToken, 0, nullptr);
    } else if (uiHasFocus(&g_focusToken)) {
        uiReleaseFocus();
    }
}

bool chatInputHasFocus() { return uiHasFocus(&g_focusToken); }

void chatInputSetText(const char* text) {
    chatInputCreate();
    std::string t = text ? text : "";
    // The limit is in bytes, and the cut falls on a whole character.
    t.resize(chatCutPoint(t, size_t(kChatInputMaxLength)));
    g_line.text = std::move(t);
    g_line.cursor = int(g_line.text.size());
    // Filling the line always takes the focus too, which the tell and append functions rely on.
    chatInputFocus(true);
}

void chatInputAppend(const char* text) { chatInputSetText((g_line.text + (text ? text : "")).c_str()); }

std::string chatConsoleSafeText(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        // Puts a space between neighbouring dollar signs, so the result never contains two in a
        // row: "$$" becomes "$ $" and "$$$" becomes "$ $ $". A single one is left as it is.
        if (*p == '$' && !out.empty() && out.back() == '$') out += ' ';
        out += *p;
    }
    return out;
}

std::string chatBuildTypedCommand(int type, const char* text) {
    const char* prefix = chatTypeSendPrefix(type);
    // The two types that stand for a tab or a named channel have no command of their own; they and
    // a type without a prefix are sent with "l ".
    if (type == kChatActiveTabChannel || type == kChatUserChannelInput || !prefix) prefix = "l ";
    std::string line = prefix;
    // The text colour is left out when 0, but the background only when -1, since 0 is a valid
    // black there. With the prefix "l ", a text colour of 0x63e1fcff and no background, "hi"
    // becomes "l <color #63e1fc>hi".
    if (const int c1 = chatOption("ChatBubbleColor1")) appendColourTag(line, "<color #", c1);
    if (const int c2 = optionOr("ChatBubbleColor2", -1); c2 != -1) appendColourTag(line, "<bgcolor #", c2);
    return appendCut(std::move(line), text);
}

// Works out where the text goes. The active tab type is replaced by the tab's default, a channel
// or a type; a user channel is sent to by name; what remains is an ordinary type and becomes a
// typed command.
void chatSendInput(const char* text) {
    text = text ? text : "";
    int type = chatInputChannelType();
    if (type == kChatActiveTabChannel) {
        ChatFilter* tab = chatCurrentTab();
        if (!tab) {
            // Tabs exist but none is current: an error line is enough. With no tabs at all a
            // dialog offers to create one.
            if (!chatFilters().empty())
                addSystemChatMsg(localizedPrintf("NoActiveTabError"), kChatError, 0);
            else
                dialogQueue("NoAvailableFilterToSendInput", DIALOG_OK, 0, 0, "OkString", &createTabForInput, nullptr,
                            nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
            return;
        }
        if (tab->defaultKind == kChatDefaultChannel && tab->defaultChannel) {
            if (chatJoinedChannelFind(tab->defaultChannel->name.c_str()))
                sendOnChannel(tab->defaultChannel->name.c_str(), text);
            return;
        }
        if (tab->defaultKind != kChatDefaultType) {
            addSystemChatMsgf(kChatError, "NoDefaultChannelToSendInput", tab->name.c_str());
            return;
        }
        // The tab's own type goes on to the typed command below. Should it be the active tab type
        // again, chatBuildTypedCommand falls back to "l " rather than looping.
        type = tab->defaultType;
    } else if (type == kChatUserChannelInput) {
        const std::string& name = chatInputChannelName();
        if (ChatChannel* c = chatJoinedChannelFind(name.c_str()))
            sendOnChannel(c->name.c_str(), text);
        else
            addSystemChatMsgf(kChatError, "DoNotBelongToChannelError", name.c_str());
        return;
    }
    runLine(chatBuildTypedCommand(type, text));
}

void chatInputEnter() {
    // A copy, because the line run below may write to the input line while its text is still in
    // use.
    const std::string text = g_line.text;
    if (!text.empty()) {
        // Stored exactly as typed, slash included, and before it runs, so a line that fails can
        // still be recalled. Repeats are kept and the oldest lines drop off the end.
        g_line.history.insert(g_line.history.begin(), text);
        if (g_line.history.size() > size_t(kChatInputHistory)) g_line.history.resize(size_t(kChatInputHistory));
        // The next Up starts from the newest line again.
        g_line.historyPos = -1;
        if (text[0] == '/') {
            // The slash is only the mark of a command: "/t Nova, hi" runs "t Nova, hi". The text
            // is not escaped here, unlike chat text.
            runLine(text.substr(1));
        } else if (text[0] == ';') {
            // The emote command; the typed words are chat, not commands.
            runLine("e " + chatConsoleSafeText(text.c_str() + 1));
        } else {
            chatSendInput(text.c_str());
        }
    }
    // An empty line comes straight here, so Enter on it just closes the line.
    g_line.text.clear();
    g_line.cursor = 0;
    chatInputFocus(false);
}

namespace {

void recall(int step) {
    const int n = int(g_line.history.size());
    if (n == 0) return;
    int& pos = g_line.historyPos;
    // With 3 lines, Up from -1 visits 0, 1, 2 and then 0 again, while Down from -1 visits 2, 1, 0
    // and then 2. The recalled line replaces whatever was being written.
    if (step > 0) pos = (pos < 0 || pos + 1 >= n) ? 0 : pos + 1;  // older, wrapping to the newest
    else pos = pos <= 0 ? n - 1 : pos - 1;                         // newer, wrapping to the oldest
    g_line.text = smfEscapeForDisplay(g_line.history[size_t(g_line.historyPos)]);
    g_line.cursor = int(g_line.text.size());
}

}  // namespace

// Handles the keys that are not text and answers whether Enter was among them. Sending is left to
// the caller, and keys after Enter in the same batch are still handled.
bool chatInputKeys(const int* codes, int count) {
    bool enter = false;
    for (int i = 0; i < count; ++i) {
        if (g_line.skipFirstKey) {
            g_line.skipFirstKey = false;
            continue;
        }
        switch (codes[i]) {
            case INP_ESCAPE:
                // Escape empties the line but keeps the focus.
                if (!g_line.text.empty()) {
                    g_line.text.clear();
                    g_line.cursor = 0;
                }
                break;
            case INP_RETURN:
            case INP_NUMPADENTER:
                enter = true;
                break;
            case 41:  // the grave accent: the console's key
                chatInputFocus(false);
                break;
            case INP_UP:
                recall(1);
                break;
            case INP_DOWN:
                recall(-1);
                break;
            default:
                break;
        }
    }
    // Cleared even when no key came, so that a later frame's first key is not lost.
    g_line.skipFirstKey = false;
    return enter;
}

namespace {

// Encodes one UTF-16 unit in one to three bytes: 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC.
// Four bytes are never needed, as the caller drops surrogates.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void eraseLastCharacter(std::string& text) {
    size_t n = text.size();
    while (n > 0 && (static_cast<unsigned char>(text[n - 1]) & 0xC0) == 0x80) --n;  // continuation bytes
    // What is left at the end is the character's first byte, which goes too: from E2 82 AC the
    // loop steps back over two bytes and this removes the third. Empty text stays empty.
    text.resize(n > 0 ? n - 1 : 0);
}

}  // namespace

bool chatInputTypeFrame() {
    if (g_line.startFrame) {
        // The key that started the line (Enter, "/") is not typed into it.
        g_line.startFrame = false;
        g_line.skipFirstKey = false;
        return false;
    }
    // Characters and Backspace change the text at once, in the order typed. The other keys are
    // collected and handled after them, so an Escape also clears characters that came later in the
    // same frame.
    std::vector<int> keys;
    for (const InpTextRecord* r = inpTextBuffer(); r && r->type != kInpTextEnd; r = inpTextNext(r)) {
        if (r->type == kInpTextKey) {
            if (r->code == INP_BACKSPACE) eraseLastCharacter(g_line.text);
            else keys.push_back(r->code);
            continue;
        }
        // Control characters arrive as keys; the wide form carries one UTF-16 unit.
        const uint32_t c = uint32_t(r->code);
        // Surrogate halves are dropped, so characters beyond U+FFFF cannot be typed.
        if (c < 32 || (c >= 0xD800 && c <= 0xDFFF)) continue;
        std::string typed = g_line.text;
        appendUtf8(typed, c);
        // A character that does not fit is refused whole. With one byte left a three-byte
        // character is dropped, but a plain letter still goes in.
        if (typed.size() <= size_t(kChatInputMaxLength)) g_line.text = std::move(typed);
    }
    // Set before the keys run, because recalling a line or emptying it sets the cursor again.
    g_line.cursor = int(g_line.text.size());
    return chatInputKeys(keys.data(), int(keys.size()));
}

void chatStartInput(const char* text, bool skipFirstKey) {
    if (!entOwnPlayer()) return;
    // Another edit box that locked its focus keeps it.
    if (!uiFocusIsFree() && !uiHasFocus(&g_focusToken) && uiFocusFlag() != 0) return;
    chatInputCreate();
    // Enter is bound to "startchat" and also ends the line: pressed in a line being written,
    // it is the line's own key, not the start of another.
    const bool writing = uiHasFocus(&g_focusToken);
    // Must follow the focus test above, which would otherwise find the line already being written
    // every time.
    chatInputFocus(true);
    if (!writing) {
        g_line.skipFirstKey = skipFirstKey;
        g_line.startFrame = true;
    }
    // Null keeps the text that is there; an empty string clears it.
    if (text) chatInputSetText(text);
}

void chatSetDefaultChannel(const char* text) {
    const std::string s = text ? text : "";
    // A single letter picks a chat type and anything longer is a channel's name. An empty text or
    // an unknown letter keeps the current type, which is still passed on again.
    if (s.size() < 2) {
        int type = chatInputChannelType();
        const char letter = s.empty() ? 0 : char(std::tolower(static_cast<unsigned char>(s[0])));
        for (int t = 0; letter && t < kChatTypeCount; ++t)
            if (chatTypeLetter(t) == letter) type = t;
        setInputType(type, "");
        return;
    }
    ChatChannel* c = chatJoinedChannelFind(s.c_str());
    if (!c) {
        addSystemChatMsg(localizedPrintf("ChatChannelError"), kChatError, 0);
        return;
    }
    // The name is stored before the type, since the label and the sending look it up once the type
    // is a user channel.
    chatSetInputChannelName(c->name.c_str());
    setInputType(kChatUserChannelInput, c->name.c_str());
}

// Counts up from the current type; past kChatFriend it jumps to kChatActiveTabChannel, and from
// there or any higher type back to kChatTeam. Only the type kept here changes, without the
// chatSendChannel call that setInputType makes.
void chatCycleChannel() {
    int type = chatInputChannelType() + 1;
    if (type > kChatActiveTabChannel) type = kChatTeam;
    else if (type > kChatFriend) type = kChatActiveTabChannel;
    chatSetInputChannelType(type);
}

// The format must take exactly one string. The result replaces the line, takes the focus and
// leaves the cursor behind it, ready for the message.
void chatStartTellToName(const char* format, const char* name) {
    char line[kChatInputMaxLength + 1];
    std::snprintf(line, sizeof line, format, name ? name : "");
    chatInputSetText(line);
}

void chatStartTellToSubject(bool global) {
    const SocialTargetView t = socialTargetView();
    // The handle is used only when asked for and known, giving "/t @Nova, "; otherwise the name is
    // tried, and the error appears when there is neither.
    if (global && t.handle) return chatStartTellToName("/t @%s, ", chatConsoleSafeText(t.handle).c_str());
    if (t.name) return chatStartTellToName("/t %s, ", chatConsoleSafeText(t.name).c_str());
    addSystemChatMsg(localizedPrintf("NoTargetError"), kChatError, 0);
}

void chatStartTellReply() {
    // The key that asked for the reply must not act on the line as well. The line takes the focus
    // even when there is nobody to answer.
    g_line.skipFirstKey = true;
    chatInputFocus(true);
    const char* sender = chatLastTellSender();
    if (sender && *sender) chatStartTellToName("/t %s, ", sender);
}

namespace {

// The first number is the chat type a click selects. chatChannelLabelText switches on the same
// numbers, so a button added here needs its label there.
const ChatChannelButton kButtons[] = {
    {10, "LocalFilter", "chat_channel_sm_local.tga", "chat_channel_lg_local.tga"},
    {11, "BroadcastFilter", "chat_channel_sm_broad.tga", "chat_channel_lg_broad.tga"},
    {8, "TeamFilter", "chat_channel_sm_team.tga", "chat_channel_lg_team.tga"},
    {46, "LevelingPactFilter", "chat_channel_sm_pactlevel.tga", "chat_channel_lg_pactlevel.tga"},
    {49, "LeagueFilter", "chat_channel_sm_league.tga", "chat_channel_lg_league.tga"},
    {9, "SupergroupFilter", "chat_channel_sm_super.tga", "chat_channel_lg_super.tga"},
    {12, "RequestFilter", "chat_channel_sm_request.tga", "chat_channel_lg_request.tga"},
    {13, "FriendFilter", "chat_channel_sm_friend.tga", "chat_channel_lg_friend.tga"},
    {30, "AllianceFilter", "chat_channel_sm_alliance.tga", "chat_channel_lg_alliance.tga"},
    {26, "HelpFilter", "chat_channel_sm_help.tga", "chat_channel_lg_help.tga"},
    {51, "LFGFilter", "chat_channel_sm_lfg.tga", "chat_channel_lg_lfg.tga"},
    {21, "ActiveTabFilter", "chat_channel_sm_activetab.tga", "chat_channel_lg_activetab.tga"},
};

}  // namespace

// Keeps the table's order; only the leveling pact's button depends on the argument.
std::vector<ChatChannelButton> chatChannelButtons(bool pact) {
    std::vector<ChatChannelButton> out;
    for (const ChatChannelButton& b : kButtons)
        if (b.type != kChatLevelingPact || pact) out.push_back(b);
    return out;
}

void chatChannelButtonClick(int type) { setInputType(type, ""); }

// Outside a pact its type cannot stay selected, so the input goes back to local chat.
void chatInputCheckLevelingPact(bool pact) {
    if (!pact && chatInputChannelType() == kChatLevelingPact) setInputType(kChatLocal, "");
}

// Brings the type in line with the stored channel name, the joined channels and the connection.
void chatChannelLabelReconcile() {
    const int type = chatInputChannelType();
    const std::string& name = chatInputChannelName();
    ChatChannel* c = name.empty() ? nullptr : chatJoinedChannelFind(name.c_str());
    const bool linked = chatServerConnected();
    if (type == kChatUserChannelInput && (!c || !linked)) {
        // Only the type is changed and the stored name stays. When the connection and the channel
        // are back, the branch below selects that channel again.
        chatSetInputChannelType(kChatLocal);
    } else if (c && linked && type != kChatUserChannelInput) {
        setInputType(kChatUserChannelInput, c->name.c_str());
    }
}

std::string chatChannelLabelText() {
    if (!entOwnPlayer()) return localizedPrintf("UNKNOWN");
    const int type = chatInputChannelType();
    const char* key = nullptr;
    switch (type) {
        case 8: key = "TeamColon"; break;
        case 9: key = "SupergroupColon"; break;
        case 10: key = "LocalColon"; break;
        case 11: key = "BroadcastColon"; break;
        case 12: key = "RequestColon"; break;
        case 13: key = "FriendsColon"; break;
        case 26: key = "HelpColon"; break;
        case 30: case 31: key = "AllianceSend"; break;
        case 46: key = "LevelingpactColon"; break;
        case 49: key = "LeagueColon"; break;
        case 51: key = "LookingForGroupColon"; break;
        // The tab's and the channel's own names are shown as they are, with a colon; the other
        // types go through a message key.
        case kChatActiveTabChannel: {
            const ChatFilter* tab = chatCurrentTab();
            return tab ? tab->name + ":" : std::string(localizedPrintf("NoTab"));
        }
        case kChatUserChannelInput: return chatInputChannelName() + ":";
        default: key = "UNKNOWN"; break;
    }
    return localizedPrintf(key);
}

void chatChannelLabelColours(uint32_t out[4]) {
    const int type = chatInputChannelType();
    if (type == kChatUserChannelInput) {
        // A channel that is no longer joined has no colours to give, so the type's own are used
        // below.
        if (const ChatChannel* c = chatJoinedChannelFind(chatInputChannelName().c_str())) {
            out[0] = c->colour2;
            out[1] = c->colour;
            out[2] = c->colour;
            out[3] = c->colour2;
            return;
        }
    }
    chatChannelColorForType(out, type);
}

// Without a stored name chatChannelLabelReconcile finds no channel and leaves an ordinary type
// selected.
void chatInputClearChannelName() { chatSetInputChannelName(""); }

void chatInputSetRunnerForTests(int (*run)(const char* line)) { g_runLine = run ? run : &cmdParseDefault; }

void chatInputResetForTests() {
    // The focus is released before the state is replaced. A runner set for tests stays in place.
    chatInputFocus(false);
    g_line = InputLine{};
}
