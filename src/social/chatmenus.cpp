// The chat context menus and the link commands.
#include "social/chatmenus.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "protocol/chatclient.h"
#include "social/chatcmds.h"
#include "social/chatinput.h"
#include "social/chatmembers.h"
#include "social/chatmodel.h"
#include "social/chatroute.h"
#include "social/chatsettings.h"
#include "social/chattabopts.h"
#include "social/chattaboptswnd.h"
#include "social/chattypes.h"
#include "social/chatwindow.h"
#include "social/playernotes.h"
#include "ui/uidock.h"
#include "ui/uiwindows.h"
#include "widgets/uicolorpicker.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uitabcontrol.h"

namespace {

// Builds the chat context menus once and runs their rows, turning a click into a console command,
// a line begun in the chat input, a dialog or a change to a tab. A link command parses its text,
// stores the subject in the shared state g and opens a menu at the mouse; the row callbacks then
// read g for their text, visibility and action. Rows for joined channels hold a slot number and
// look the channel up on each call, so channels can come and go without a rebuild. chatMenusBuild
// must run before a menu opens, and the link commands and chatWindowMenuOpen call it themselves.
constexpr int kChannelRows = 15;

// Shared by the callbacks, because the link menus are built once while their subject changes with
// each link. The menu pointers stay null until chatMenusBuild fills them.
struct MenuState {
    bool built = false;
    ContextMenu* player = nullptr;
    ContextMenu* global = nullptr;
    ContextMenu* channel = nullptr;
    ContextMenu* input = nullptr;
    ContextMenu* leave = nullptr;  // the chat window menus' sub-menu of joined channels
    // Written by openAtMouse just before a link menu is shown, and kept after the menu closes
    // until the next link is used.
    std::string subject;
    std::string remembered;  // the joined channel of the global menu, "" none
};
MenuState g;

// The rows keep pointers to these elements, so the array must live as long as the menus and its
// values must not change after the build.
int kSlots[kChannelRows];  // 0..14, the data of the channel rows
// Backs the pointer that withSubject returns, so that pointer is good only until the next row asks
// for its text.
std::string g_text;        // the text a variable row shows

void runLine(const std::string& line) { cmdParseDefault(line.c_str()); }
std::string q(const std::string& text) { return chatQuotedArg(text.c_str()); }
std::string subjectQ() { return q(g.subject); }
// The sign goes inside the quoting, so that sign and handle arrive together: the subject Nova
// becomes the single argument @Nova.
std::string handleQ() { return q("@" + g.subject); }

// Puts text into the chat input with the focus; a foreign part never forms a "$$".
void start(const char* format, const std::string& arg) {
    chatInputFocus(true);
    chatStartTellToName(format, chatConsoleSafeText(arg.c_str()).c_str());
}

// Goes with the rows whose text function gives finished text, a localised string or a channel's
// name. The note and silence rows return message keys and are added without it.
int literal(void*) { return 0; }

// A row whose text is a message key with the subject as its parameter.
const char* withSubject(void* key) {
    g_text = localizedPrintf(static_cast<const char*>(key), g.subject.c_str());
    return g_text.c_str();
}

// The key is stored as the data of withSubject and read whenever the text is needed, so it must
// outlive the menu. The string literals passed by chatMenusBuild do.
void addNamed(ContextMenu* menu, const char* key, CMCodeFn code) {
    contextMenu_addElement(menu, CME_CODE, &contextMenu_alwaysAvailable, nullptr, code, nullptr, &withSubject,
                           const_cast<char*>(key), nullptr, nullptr, &literal, nullptr);
}

// A missing client state counts as not connected.
bool connected() {
    const ChatClientState* s = chatClientState();
    return s && s->connected;
}

// ---- Player-name menu

void tell(void*) { start("/t %s, ", g.subject); }
void tellTeamLeader(void*) { start("/ttl %s, ", g.subject); }
void tellLeagueLeader(void*) { start("/tll %s, ", g.subject); }
// Runs its command at once, unlike the tell rows, which leave an unfinished line in the input for
// the player to complete.
void invite(void*) { runLine("i " + subjectQ()); }
void leagueInvite(void*) { runLine("li " + subjectQ()); }
void getGlobal(void*) { runLine("get_global_name " + subjectQ()); }
void addFriend(void*) { runLine("friend " + subjectQ()); }
void ignore(void*) { runLine("ignore " + subjectQ()); }
void ignoreSpammer(void*) { runLine("ignore_spammer " + subjectQ()); }
void note(void*) { playerNoteOpen(false, g.subject.c_str()); }
// Chosen afresh on each call, so the label follows a note being added or removed. The flag false
// asks for a note on a player name, true for one on a global handle.
const char* noteText(void*) {
    return playerNoteExistsFor(g.subject.c_str(), false) ? "CMEditNoteString" : "CMAddNoteString";
}

// ---- Global-handle menu

void tellGlobal(void*) { start("/t @%s, ", g.subject); }
void inviteGlobal(void*) { runLine("get_local_invite " + subjectQ()); }
void leagueInviteGlobal(void*) { runLine("get_local_league_invite " + subjectQ()); }
void getLocal(void*) { runLine("get_local_name " + subjectQ()); }
void addGlobalFriend(void*) { runLine("gfriend " + subjectQ()); }
void noteGlobal(void*) { playerNoteOpen(true, g.subject.c_str()); }
const char* noteGlobalText(void*) {
    return playerNoteExistsFor(g.subject.c_str(), true) ? "CMEditNoteString" : "CMAddNoteString";
}
void ignoreGlobal(void*) { runLine("ignore " + handleQ()); }
void ignoreSpammerGlobal(void*) { runLine("ignore_spammer  " + handleQ()); }

// Looks the speaker up again on each call. Null when the link named no joined channel, when the
// player has left it since, or when the handle is not among its members.
ChatChannelUser* rememberedMember() {
    ChatChannel* c = chatJoinedChannelFind(g.remembered.c_str());
    return c && !g.remembered.empty() ? chatChannelFindUser(c, g.subject.c_str()) : nullptr;
}
// The operator rows depend on the channel the link came from, not on the subject, which is a
// handle here. With no remembered channel they are hidden.
int operatesRemembered(void*) { return !g.remembered.empty() && chatMayOperate(g.remembered.c_str()) ? CM_AVAILABLE : CM_HIDDEN; }
// Silenced means a listed member without the may-send bit. Someone who is not listed counts as not
// silenced, so the row then offers CMSilence and sends -send.
bool silenced() {
    const ChatChannelUser* m = rememberedMember();
    return m && !(m->mode & kChatModeMaySend);
}
const char* silenceText(void*) { return silenced() ? "CMUnSilence" : "CMSilence"; }
// Channel, handle and mode are quoted one by one and in this order, so a channel name with spaces
// does not shift the others. For Raid Night, Nova and -send the command gets exactly three
// arguments.
void userMode(const char* mode) { runLine("chan_usermode " + q(g.remembered) + " " + subjectQ() + " " + q(mode)); }
// Uses the same test as silenceText, evaluated at the click, so the action reverses the member's
// state at that moment.
void silence(void*) { userMode(silenced() ? "+send" : "-send"); }
// A kick is expressed as taking away the join mode, through the same command as silencing.
void kick(void*) { userMode("-join"); }

// ---- Channel-link menu

void sendMessage(void*) { start("/send \"%s\" ", g.subject); }
void listMembers(void*) { runLine("chan_members " + subjectQ()); }
void channelColour(void*) { chatTabColourOpen(g.subject.c_str()); }
int operatesSubject(void*) { return chatMayOperate(g.subject.c_str()) ? CM_AVAILABLE : CM_HIDDEN; }
// The line ends after the quoted channel name, leaving the player to type the message itself.
void setMotd(void*) { start("/chan_motd \"%s\" ", g.subject); }
void setDescription(void*) { start("/chan_desc \"%s\" ", g.subject); }
void leaveChannel(void*) { runLine("chan_leave " + subjectQ()); }

// ---- Channel menu and chat window menus

struct InputRow {
    const char* key;
    int type;
};
// The rows store pointers into this table, so it needs static storage. Its order is the order in
// the menu.
constexpr InputRow kInputRows[] = {
    {"CMLocal", 10},  {"CMBroadcast", 11}, {"CMTeam", 8},          {"CMLeague", 49},
    {"CMSupergroup", 9}, {"CMRequest", 12}, {"CMFriends", 13},     {"CMAlliance", 30},
    {"CMHelpChannel", 26}, {"CMLookingForGroup", 51}, {"CMActiveTab", 21},
};

const InputRow* rowOf(void* data) { return static_cast<const InputRow*>(data); }
// The types in the table are all different, so at most one of these rows is checked.
int inputRowState(void* data) {
    return chatInputChannelType() == rowOf(data)->type ? CM_AVAILABLE_CHECKED : CM_AVAILABLE;
}
// These channels are told apart by type alone, so the name sent is empty; channelRowRun has to
// send a name as well.
void inputRowRun(void* data) {
    chatSetInputChannelType(rowOf(data)->type);
    chatSendChannel(rowOf(data)->type, "");
}

// Turns a slot number into the channel now at that place. With three joined channels, slots 0 to 2
// give a channel and slots 3 to 14 give null, which hides their rows.
const ChatChannel* joinedAt(void* data) {
    const int i = *static_cast<const int*>(data);
    const std::vector<ChatChannel*>& joined = chatJoinedChannels();
    return i >= 0 && i < int(joined.size()) ? joined[size_t(i)] : nullptr;
}
int channelRowState(void* data) {
    const ChatChannel* c = joinedAt(data);
    if (!connected() || !c) return CM_HIDDEN;
    // The type alone is not enough, since user channels share one input type; the name decides
    // which of them is current.
    const bool current = chatInputChannelType() == kChatUserChannelInput && nocase::equal(chatInputChannelName().c_str(), c->name.c_str());
    return current ? CM_AVAILABLE_CHECKED : CM_AVAILABLE;
}
const char* channelRowText(void* data) {
    const ChatChannel* c = joinedAt(data);
    // The empty text is for a free slot, whose row channelRowState hides anyway.
    return c ? c->name.c_str() : "";
}
void channelRowRun(void* data) {
    const ChatChannel* c = joinedAt(data);
    // The channel may have been left while the menu was open.
    if (!c) return;
    chatSetInputChannelType(kChatUserChannelInput);
    chatSetInputChannelName(c->name.c_str());
    chatSendChannel(kChatUserChannelInput, c->name.c_str());
}
int channelsDivider(void*) { return connected() && !chatJoinedChannels().empty() ? CM_AVAILABLE : CM_HIDDEN; }
int connectedOnly(void*) { return connected() ? CM_AVAILABLE : CM_HIDDEN; }
// Hidden without a connection, greyed when connected but with no room for another channel,
// otherwise available.
int roomForChannel(void*) {
    if (!connected()) return CM_HIDDEN;
    return chatTabOptionsCanAddChannel() ? CM_AVAILABLE : CM_UNAVAILABLE;
}
int anyJoined(void*) {
    if (!connected()) return CM_HIDDEN;
    return chatJoinedChannels().empty() ? CM_UNAVAILABLE : CM_AVAILABLE;
}

// The data is a flag, not an address to follow: non-null asks for a new channel, null for joining
// an existing one. An empty entry does nothing.
void channelDialogOk(void* create) {
    const char* text = dialogGetEntryText();
    if (text && *text) chatChannelJoinChecked(nullptr, text, create ? "create" : "join", nullptr);
}
void queueChannelDialog(bool create) {
    dialogQueue(create ? "CreateChannelDialog" : "JoinChannelDialog", DIALOG_TEXT_ENTRY, 0, 0, "OkString",
                &channelDialogOk, "CancelString", nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0,
                kChatChannelNameMax, create ? reinterpret_cast<void*>(1) : nullptr);
}
void createChannel(void*) { queueChannelDialog(true); }
void joinChannel(void*) { queueChannelDialog(false); }
// The slot is resolved at the click, and an empty one sends no command.
void leaveJoined(void* data) {
    if (const ChatChannel* c = joinedAt(data)) runLine("chan_leave " + q(c->name));
}

ChatWindow* windowOf(void* data) { return static_cast<ChatWindow*>(data); }
// The tab selected in the window's active pane: the top one when selectedPane is 0, else the
// bottom one. The tab rows share this lookup, so they agree on which tab they mean.
ChatFilter* selectedTab(void* data) {
    ChatWindow* w = windowOf(data);
    if (!w) return nullptr;
    return static_cast<ChatFilter*>(uiTabControlGetCurrentData(w->selectedPane ? w->bottom : w->top));
}
// Adding is greyed while the tab options are busy with a tab, as is editing in editTabState.
int addTabState(void*) { return chatAddTabButtonShown() && !chatTabOptionsEditedTab() ? CM_AVAILABLE : CM_UNAVAILABLE; }
void addTab(void* data) {
    if (ChatWindow* w = windowOf(data)) chatAddTabClicked(w);
}
int editTabState(void* data) { return selectedTab(data) && !chatTabOptionsEditedTab() ? CM_AVAILABLE : CM_UNAVAILABLE; }
void editTab(void* data) {
    if (ChatWindow* w = windowOf(data); w && selectedTab(data)) chatOptionsOpenForWindow(w->index);
}
// Blocks just the tab that is under edit, because the tab options still refer to it; other tabs
// can be deleted meanwhile.
int deleteTabState(void* data) {
    ChatFilter* t = selectedTab(data);
    return t && t != chatTabOptionsEditedTab() ? CM_AVAILABLE : CM_UNAVAILABLE;
}
void deleteTab(void* data) {
    ChatFilter* t = selectedTab(data);
    // Repeats the test of deleteTabState, since the row's state was worked out before the click.
    if (!t || t == chatTabOptionsEditedTab()) return;
    chatTabRemove(t, true);
    // Sent after the removal, so the settings no longer contain the tab.
    chatSettingsSendToServer();
}
int clearTabState(void* data) { return selectedTab(data) ? CM_AVAILABLE : CM_UNAVAILABLE; }
void clearTab(void* data) { chatTabClearLines(selectedTab(data)); }

// The title, the eleven input channels, the joined channels and a divider.
void addChannelRows(ContextMenu* menu) {
    contextMenu_addTitle(menu, "CMChatChannel");
    // By reference, because the address of r is stored as row data; the address of a copy would
    // dangle once the loop moved on.
    for (const InputRow& r : kInputRows)
        contextMenu_addCheck(menu, &inputRowState, const_cast<InputRow*>(&r), &inputRowRun, const_cast<InputRow*>(&r),
                             r.key);
    contextMenu_addDividerVisible(menu, &channelsDivider);
    // All the rows are added up front and the state callback hides the unused ones, which is why
    // joining a channel needs no change to the menu.
    for (int i = 0; i < kChannelRows; ++i)
        contextMenu_addElement(menu, CME_CHECK, &channelRowState, &kSlots[i], &channelRowRun, &kSlots[i], &channelRowText,
                               &kSlots[i], nullptr, nullptr, &literal, nullptr);
}

ContextMenu* g_windowMenus[kChatWindowCount] = {};

// g.leave must exist before this runs, because its pointer is copied into the row that opens the
// sub-menu.
ContextMenu* buildWindowMenu() {
    ContextMenu* m = contextMenu_Create(nullptr);
    addChannelRows(m);
    contextMenu_addDivider(m);
    contextMenu_addCode(m, &roomForChannel, nullptr, &createChannel, nullptr, "CMCreateChannel", nullptr);
    contextMenu_addCode(m, &roomForChannel, nullptr, &joinChannel, nullptr, "CMJoinChannel", nullptr);
    contextMenu_addCode(m, &anyJoined, nullptr, nullptr, nullptr, "CMLeaveChannel", g.leave);
    contextMenu_addDividerVisible(m, &connectedOnly);
    dockMenuAddChatEntries(m);  // the friends window's channel tab and the channel search
    contextMenu_addDividerVisible(m, &connectedOnly);
    // This row and the three after it are registered without data; their callbacks treat what they
    // receive as the ChatWindow the menu was opened for.
    contextMenu_addCode(m, &addTabState, nullptr, &addTab, nullptr, "CMAddChatTab", nullptr);
    contextMenu_addCode(m, &editTabState, nullptr, &editTab, nullptr, "CMEditChatTab", nullptr);
    contextMenu_addCode(m, &deleteTabState, nullptr, &deleteTab, nullptr, "CMDeleteChatTab", nullptr);
    contextMenu_addCode(m, &clearTabState, nullptr, &clearTab, nullptr, "CMClearChatTab", nullptr);
    return m;
}

void openAtMouse(ContextMenu* menu, const std::string& subject) {
    // Set before the menu is shown, because the row texts and visibility tests read it.
    g.subject = subject;
    contextMenu_displayAtMouse(menu);  // alignment 2
}

}  // namespace

bool chatMayOperate(const char* channel) {
    return channel && *channel && channelOperated(chatJoinedChannelFind(channel));
}

void chatMenusBuild() {
    // The flag is never cleared, so repeated calls, one per link click, cost a single test and do
    // not replace menus in use.
    if (g.built) return;
    g.built = true;
    for (int i = 0; i < kChannelRows; ++i) kSlots[i] = i;

    ContextMenu* p = g.player = contextMenu_Create(nullptr);
    addNamed(p, "CMchatlinkSendTell", &tell);
    addNamed(p, "CMchatlinkSendTellToTeamLeader", &tellTeamLeader);
    contextMenu_addCode(p, nullptr, nullptr, &invite, nullptr, "CMInviteTeamString", nullptr);
    contextMenu_addCode(p, nullptr, nullptr, &leagueInvite, nullptr, "CMInviteLeagueString", nullptr);
    addNamed(p, "CMchatlinkSendTellToLeagueLeader", &tellLeagueLeader);
    contextMenu_addCode(p, nullptr, nullptr, &getGlobal, nullptr, "CMGetGlobal", nullptr);
    contextMenu_addCode(p, nullptr, nullptr, &addFriend, nullptr, "CMAddFriendString", nullptr);
    contextMenu_addCodeVariableText(p, nullptr, nullptr, &note, nullptr, &noteText, nullptr, nullptr);
    contextMenu_addDivider(p);
    addNamed(p, "CMchatlinkIgnore", &ignore);
    addNamed(p, "CMchatlinkIgnoreSpammer", &ignoreSpammer);

    ContextMenu* h = g.global = contextMenu_Create(nullptr);
    addNamed(h, "CMchatlinkSendTell", &tellGlobal);
    contextMenu_addCode(h, nullptr, nullptr, &inviteGlobal, nullptr, "CMInviteTeamString", nullptr);
    contextMenu_addCode(h, nullptr, nullptr, &leagueInviteGlobal, nullptr, "CMInviteLeagueString", nullptr);
    contextMenu_addCode(h, nullptr, nullptr, &getLocal, nullptr, "CMGetLocal", nullptr);
    contextMenu_addCode(h, nullptr, nullptr, &addGlobalFriend, nullptr, "CMAddFriendString", nullptr);
    contextMenu_addCodeVariableText(h, nullptr, nullptr, &noteGlobal, nullptr, &noteGlobalText, nullptr, nullptr);
    // The divider uses the same test as the two rows below it, so the whole operator section
    // appears or disappears together.
    contextMenu_addDividerVisible(h, &operatesRemembered);
    contextMenu_addCodeVariableText(h, &operatesRemembered, nullptr, &silence, nullptr, &silenceText, nullptr, nullptr);
    contextMenu_addCode(h, &operatesRemembered, nullptr, &kick, nullptr, "CMKick", nullptr);
    contextMenu_addDivider(h);
    addNamed(h, "CMchatlinkIgnore", &ignoreGlobal);
    addNamed(h, "CMchatlinkIgnoreSpammer", &ignoreSpammerGlobal);

    ContextMenu* c = g.channel = contextMenu_Create(nullptr);
    contextMenu_addCode(c, nullptr, nullptr, &sendMessage, nullptr, "CMSendMessage", nullptr);
    contextMenu_addCode(c, nullptr, nullptr, &listMembers, nullptr, "CMListMembers", nullptr);
    contextMenu_addCode(c, nullptr, nullptr, &channelColour, nullptr, "CMSetChannelColor", nullptr);
    contextMenu_addDividerVisible(c, &operatesSubject);
    contextMenu_addCode(c, &operatesSubject, nullptr, &setMotd, nullptr, "CMSetMotd", nullptr);
    contextMenu_addCode(c, &operatesSubject, nullptr, &setDescription, nullptr, "CMSetDescription", nullptr);
    contextMenu_addDivider(c);
    contextMenu_addCode(c, nullptr, nullptr, &leaveChannel, nullptr, "CMLeaveChannel", nullptr);

    g.input = contextMenu_Create(nullptr);
    addChannelRows(g.input);

    // Has to come before the loop over the windows, whose menus take this pointer as their
    // sub-menu.
    g.leave = contextMenu_Create(nullptr);
    for (int i = 0; i < kChannelRows; ++i)
        contextMenu_addElement(g.leave, CME_CODE, &channelRowState, &kSlots[i], &leaveJoined, &kSlots[i],
                               &channelRowText, &kSlots[i], nullptr, nullptr, &literal, nullptr);
    for (int i = 0; i < kChatWindowCount; ++i) {
        g_windowMenus[i] = buildWindowMenu();
        if (ChatWindow* w = chatWindowByIndex(i)) w->channelMenu = g_windowMenus[i];
    }
}

ContextMenu* chatPlayerMenu() { return g.player; }
ContextMenu* chatGlobalMenu() { return g.global; }
ContextMenu* chatChannelLinkMenu() { return g.channel; }
ContextMenu* chatInputChannelMenu() { return g.input; }
// Null for an index out of range, and for every index before the build.
ContextMenu* chatWindowMenu(int index) { return index >= 0 && index < kChatWindowCount ? g_windowMenus[index] : nullptr; }
const std::string& chatMenuSubject() { return g.subject; }

// Null text gives an empty subject. g.remembered is left as it was, since the player menu does not
// read it.
void textLinkInteract(const char* text) {
    chatMenusBuild();
    openAtMouse(g.player, text ? text : "");
}

// Given "Nova Star" Raid Night, with the quotes, the handle becomes Nova Star and the remembered
// channel Raid Night, if joined. Without the quotes the handle would end at the first space.
void textLinkInteractGlobal(const char* text) {
    chatMenusBuild();
    // The handle is the first word (the link quotes it); the rest of the line names the channel.
    const std::string line = text ? text : "";
    size_t at = line.find_first_not_of(' ');
    std::string handle, channel;
    if (at != std::string::npos && line[at] == '"') {
        // With no closing quote the whole rest of the line is the handle and no channel is left.
        const size_t close = line.find('"', at + 1);
        handle = line.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
        at = close == std::string::npos ? line.size() : close + 1;
    } else if (at != std::string::npos) {
        const size_t end = line.find(' ', at);
        handle = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? line.size() : end;
    }
    if (at != std::string::npos && at < line.size()) channel = line.substr(at);
    const size_t first = channel.find_first_not_of(' ');
    channel = first == std::string::npos ? "" : channel.substr(first);
    // The length test keeps a lone quote from counting as both ends, which would make the size
    // minus 2 wrap around.
    if (channel.size() >= 2 && channel.front() == '"' && channel.back() == '"') channel = channel.substr(1, channel.size() - 2);
    // A 0, an empty rest or a channel the player has not joined all end up as the empty string,
    // which hides the operator rows.
    g.remembered = channel != "0" && chatJoinedChannelFind(channel.c_str()) ? channel : "";
    openAtMouse(g.global, handle);
}

// Puts a name back together with one space: My and Channel give My Channel, and a null or empty
// second part adds nothing.
void textLinkChannel(const char* first, const char* rest) {
    chatMenusBuild();
    std::string name = first ? first : "";
    if (rest && *rest) name += std::string(" ") + rest;
    openAtMouse(g.channel, name);
}

void chatWindowMenuOpen(int index) {
    chatMenusBuild();
    ChatWindow* w = chatWindowByIndex(index);
    ContextMenu* menu = chatWindowMenu(index);
    if (!w || !menu) return;
    float x = 0, y = 0;
    // The first window uses a different attach point from the others.
    windowChildAttachPoint(windowState(chatWindowIdFromIndex(index)), index == 0 ? 4 : 0, &x, &y);
    contextMenu_setAlign(w, menu, x, y, 0, 0);
}

// Clears just the texts. The menus and the built flag stay, so a later chatMenusBuild still
// returns at once.
void chatMenusResetForTests() {
    g.subject.clear();
    g.remembered.clear();
}
