// Chat and social at start-up: the model and the word and title lists take their places in the
// shell's chat services, the text links in the chat link commands. (What the characters and the
// costume code ask of chat is wired by the program: program/socialwiring.cpp.)
#include <cstring>
#include <string>

#include "app/services.h"
#include "app/subsystems.h"
#include "core/language/menumessages.h"
#include "core/nocase.h"
#include "entity/entlooksvc.h"
#include "entity/entplayerfull.h"
#include "font/ttformat.h"
#include "protocol/chatclient.h"
#include "protocol/gamecmdservices.h"
#include "protocol/playercmds.h"
#include "entity/entservices.h"
#include "social/titleselect.h"
#include "social/chansearch.h"
#include "social/chatcmds.h"
#include "social/chatinput.h"
#include "social/chatmembers.h"
#include "social/chatmodel.h"
#include "social/chatroute.h"
#include "social/chatsettings.h"
#include "social/chattabopts.h"
#include "social/chattaboptswnd.h"
#include "social/chatmenus.h"
#include "social/chatwindow.h"
#include "social/email.h"
#include "social/emailcompose.h"
#include "social/newfeatures.h"
#include "social/scriptuiflag.h"
#include "social/smfpopup.h"
#include "social/friendwindow.h"
#include "social/gfriends.h"
#include "social/groupwindow.h"
#include "social/league.h"
#include "social/lfg.h"
#include "social/petition.h"
#include "social/playernotes.h"
#include "social/profanity.h"
#include "social/socialinstall.h"
#include "social/textlink.h"
#include "social/titles.h"
#include "entity/entclientsvc.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"
#include "widgets/uiownerhooks.h"

namespace {

// The channel colour window edits a joined channel's two colours. It holds the channel by its
// name (this one record), not by the channel record, which leaving the channel frees while the
// window may still be open; a channel gone meanwhile shows no colours and takes none.
std::string g_colourChannel;
// Returns a token for the colour window: the address of the one name record, not of the channel. A
// second successful find therefore redirects a token handed out earlier, while a failed find
// leaves the record alone.
void* channelFind(const char* name) {
    const ChatChannel* c = chatJoinedChannelFind(name);
    if (!c) return nullptr;
    g_colourChannel = c->name;
    return &g_colourChannel;
}
// Looks the channel up by name on each use, so a token outlives the channel record. A null token
// and a channel that has been left both give null.
ChatChannel* colourChannel(void* token) {
    return token ? chatJoinedChannelFind(static_cast<const std::string*>(token)->c_str()) : nullptr;
}
// A null token gives an empty string, never null, so the caller can print the result directly.
const char* channelName(void* token) { return token ? static_cast<const std::string*>(token)->c_str() : ""; }
// When the channel is gone, both outputs keep the values the caller put there, so the caller must
// set them beforehand.
void channelColours(void* token, uint32_t* first, uint32_t* second) {
    if (const ChatChannel* c = colourChannel(token)) {
        *first = c->colour;
        *second = c->colour2;
    }
}
// Changes the joined channel's record and nothing else; sending the settings is a separate hook,
// chatSettingsSend.
void channelSetColours(void* token, uint32_t first, uint32_t second) {
    if (ChatChannel* c = colourChannel(token)) {
        c->colour = first;
        c->colour2 = second;
    }
}

// Finds the saved colours of a channel by name, ignoring case, and stops at the first match. When
// none matches, the outputs are left unchanged and false is returned.
bool slotColours(const char* name, uint32_t* colour, uint32_t* colour2) {
    for (const ChatChannelSettings& c : chatSettings().channels) {
        // Unnamed slots are skipped first; otherwise a null or empty name, compared as "", would
        // match an unused slot.
        if (!c.name[0] || !nocase::equal(c.name, name ? name : "")) continue;
        *colour = c.colour;
        *colour2 = c.colour2;
        return true;
    }
    return false;
}

// The chat server named the channel the current tab sends on.
void setDefaultChannel(const char* name) {
    // The change needs a current tab, a joined channel and that channel listed in the tab. If one
    // of them is missing, nothing is changed or sent.
    ChatFilter* tab = chatCurrentTab();
    ChatChannel* c = chatJoinedChannelFind(name);
    if (!tab || !c || !chatFilterHasChannel(tab, c)) return;
    // The kind and the channel pointer belong together: the kind makes the tab send on a channel,
    // and the pointer says which one.
    tab->defaultKind = kChatDefaultChannel;
    tab->defaultChannel = c;
    chatSettingsSendToServer();
}

void removeChannelFromTabs(const char* name) {
    // A joined channel is preferred and a reserved one is tried only when no joined channel has
    // the name, so one call destroys at most one record.
    if (ChatChannel* c = chatJoinedChannelFind(name)) chatChannelDestroy(c);
    else if (ChatChannel* r = chatReservedChannelFind(name)) chatChannelDestroy(r);
    // Sent after the removal so that the server receives the settings without the channel. They
    // also go out when no record was found.
    chatSettingsSendToServer();
}

void installRouting() {
    // The service table is taken as a copy, changed and stored back whole. Starting from the
    // current table keeps the entries other installers have set; starting from an empty one would
    // drop them.
    GameCmdServices game = commGameCmdServices();
    game.chatMessage = [](const char* text, int type, float seconds, int source, const float* pair) {
        addChatMsgEx(text, type, seconds, source, pair);
    };
    // A line without a sender passes null for it. The -1 stands in the place where the system line
    // below hands over its message type.
    game.chatChannelLine = [](const char* channel, const char* text) {
        chatFormatChannelMessage(channel, nullptr, text, -1);
    };
    game.chatChannelSystemLine = [](const char* channel, const char* text, int type) {
        chatFormatChannelMessage(channel, nullptr, text, type);
    };
    game.chatChannelMessage = [](const char* channel, const char* sender, const char* text) {
        chatFormatChannelMessage(channel, sender, text, -1);
    };
    // The channel members tab lists what the chat service reports of each joined channel.
    game.chatChannelMemberSet = [](const char* channel, const char* handle, int number, int modes) {
        // Reports for a channel that is not joined are dropped here, since there is no record to
        // hold the member.
        if (ChatChannel* c = chatJoinedChannelFind(channel)) chatChannelUserSet(c, handle, number, modes);
    };
    game.chatChannelMemberGone = [](const char* channel, const char* handle) {
        if (ChatChannel* c = chatJoinedChannelFind(channel)) chatChannelUserRemove(handle, c);
    };
    // A request to resend the settings and an update of the tabs are answered by the same
    // function, so a change to it affects both services.
    game.chatSettingsResend = &chatChannelsSyncFromServer;
    game.chatSetDefaultChannel = &setDefaultChannel;
    game.chatTabsUpdate = &chatChannelsSyncFromServer;
    game.chatTabsRemoveChannel = &removeChannelFromTabs;
    game.chatHandleChangedDialog = &chatHandleChangedDialog;
    game.chatHandleChangeAgainDialog = &chatHandleChangeAgainDialog;
    commSetGameCmdServices(game);

    // A line from a demo is tied to the entity that spoke it and uses the standard bubble time.
    // The last argument is null because a demo line brings no colour pair.
    DemoServices demo = svcDemo();
    demo.chatEntityMessage = [](const char* text, int type, int entityId) {
        addChatMsgEx(text, type, kChatBubbleSeconds, entityId, nullptr);
    };
    svcSetDemo(demo);
}

// Connects the tab commands, the receipt of saved settings and the chat model's callbacks. Each
// table is read, extended and stored before the next one is taken.
void installSettingsAndCommands() {
    PlayerCmdServices commands = commPlayerCmdServices();
    commands.chatChannelNameRefused = &chatChannelNameRefused;
    commands.chatCopyTab = &chatCopyTabToClipboard;
    commands.chatClear = &chatClearAll;
    commands.chatTabCreate = &chatTabCreate;
    commands.chatTabClose = &chatTabClose;
    commands.chatTabSelect = &chatTabSelect;
    commands.chatTabToggle = &chatTabToggle;
    commands.chatTabStep = &chatTabStep;
    commands.chatLoadSettings = &chatLoadSettings;
    commands.chatSaveSettings = &chatSaveSettings;
    commSetPlayerCmdServices(commands);

    EntPlayerFullServices full = entPlayerFullServices();
    full.chatSettingsReceive = &chatSettingsReceive;
    entPlayerFullSetServices(full);

    EntLookUiServices look = entLookUi();
    // The skin is reduced to a yes or no: kUiSkinHero gives true and every other skin gives false.
    look.chatSelectSideTabs = [](int skin) { chatTabsSwitchSideEvents(skin == kUiSkinHero); };
    entLookSetUi(look);

    // The model's hook table is filled in two places. installInputAndWindows sets the input line
    // and channel member entries, and this function adds the settings and tab entries to what is
    // already there.
    ChatModelHooks model = chatModelHooks();
    model.sendSettings = &chatSettingsSendToServer;
    model.sendSelectedTabs = &chatSendSelectedTabs;
    // slotColours lets the model find a channel's saved colours by name.
    model.settingsSlotColors = &slotColours;
    model.clearWindowTabs = &chatClearWindowTabs;
    model.tabMenuAction = &chatTabMenuRun;
    model.tabOptionsRemoveChannel = &chatTabOptionsForgetChannel;
    model.tabOptionsCancel = [] { chatTabOptionsClose(false); };
    chatSetModelHooks(model);
}

// Connects the input line, the chat windows and the member list. It shares two tables with
// installSettingsAndCommands, so both must keep reading the current table before they store it.
void installInputAndWindows() {
    PlayerCmdServices commands = commPlayerCmdServices();
    // "startchat" and "beginchat" skip the key that ran them; "slashchat" keeps it.
    commands.chatStartInput = [](const char* text) { chatStartInput(text, !(text && std::strcmp(text, "/") == 0)); };
    commands.chatSendInput = &chatSendInput;
    commands.chatStartTellReply = &chatStartTellReply;
    commands.chatCycleChannel = &chatCycleChannel;
    commands.chatSetChannel = &chatSetDefaultChannel;
    commands.chatResizePrimary = &chatHidePrimaryText;
    commands.quickChatBlocked = &chatQuickChatBlocked;
    commSetPlayerCmdServices(commands);

    ChatModelHooks model = chatModelHooks();
    model.createInputLine = &chatInputCreate;
    // The model's reset runs when the client returns to the login screen.
    model.clearInputChannel = [] {
        // Both steps belong to the same reset: the input line forgets its channel name, and the
        // welcome state starts afresh for the next login.
        chatInputClearChannelName();
        chatWelcomeReset();
    };
    model.flagWindowsLayout = &chatFlagWindowsLayout;
    // A channel made or gone: the members tab and the friends window's channel tabs follow.
    model.channelMembersRefresh = [] {
        // This calls the free function, not the hook of the same name being set, so the lambda
        // does not call itself.
        channelMembersRefresh();
        friendWindowTabsChanged();
    };
    model.channelMembersChanged = &channelMembersChanged;
    model.channelMembersShown = &channelMembersShown;
    model.channelMembersShow = &channelMembersShow;
    model.channelMembersForgetUser = &channelMembersForgetUser;
    chatSetModelHooks(model);

    // The settings code reads and writes the hidden primary state through this pair, so the two
    // entries must be set together to stay consistent.
    ChatSettingsHooks settings = chatSettingsHooks();
    settings.hiddenPrimary = &chatHiddenPrimary;
    settings.setHiddenPrimary = &chatSetHiddenPrimary;
    chatSetSettingsHooks(settings);

    WindowHooks windows = windowHooks();
    windows.chatWindowUpdateDims = &chatWindowUpdateDims;
    windows.chatOptionsApply = &chatOptionsCloseClicked;
    windowSetHooks(windows);
    windowSetDrawFunction(kWdwChat, &chatWindow);
    // The loop relies on the ids from kWdwChat1 to kWdwChat4 being consecutive. The extra chat
    // windows share one draw function with the main one.
    for (int id = kWdwChat1; id <= kWdwChat4; ++id) windowSetDrawFunction(id, &chatWindow);
    windowSetDrawFunction(kWdwChatOptions, &chatOptionsWindow);
    // The team and league windows also share a draw function, which must tell them apart by the
    // window being drawn.
    windowSetDrawFunction(kWdwGroup, &groupWindow);
    windowSetDrawFunction(kWdwLeague, &groupWindow);
    windowSetDrawFunction(kWdwSearch, &lfgWindow);
    windowSetDrawFunction(kWindowFriendsId, &friendWindow);
    ttSetFontStyleOverride(&chatApplyFontStyle);

    // A typed invitation is checked by the members tab's rule: room left, and a public channel
    // or the player's operator or administrator rights.
    ChatClientHooks client = chatClientHooks();
    // An unknown name makes the lookup return null, and that null is passed on, so
    // chatChannelCanInvite has to accept it.
    client.mayInvite = [](const char* name) { return chatChannelCanInvite(chatJoinedChannelFind(name)); };
    chatClientSetHooks(client);
}

// Teams, leagues, looking for group and the friends window: the map link's league, search and
// friends updates, the hide and pact commands, the league window's tabs.
void installGroups() {
    GameCmdServices game = commGameCmdServices();
    // League updates and the league's end arrive through these two entries. Both rebuild the team
    // lists, the second one with a null league.
    game.leagueWindowRefresh = &leagueWindowRefresh;
    game.leagueWindowFree = &leagueWindowFree;
    game.lfgClear = &lfgClearResults;
    game.lfgSetTotal = &lfgSetMatchCount;
    // lfgAddResult takes a reference, so a null result must be stopped before it is dereferenced.
    game.lfgAddResult = [](const LfgResult* r) {
        if (r) lfgAddResult(*r);
    };
    game.friendWindowSelectTab = &friendWindowShowTab;
    // One rebuild request covers both the friends list and the pact list, since a single service
    // entry stands for the two windows.
    game.friendListsRebuild = [] {
        friendWindowRefresh();
        pactWindowRefresh();
    };
    game.friendWindowRefresh = &friendWindowRefresh;
    commSetGameCmdServices(game);

    PlayerCmdServices commands = commPlayerCmdServices();
    commands.hideWord = &hideFlags;
    commands.hideWordSet = &hideSetFlags;
    commands.hideOptionsOpen = &hideOptionsOpen;
    commands.levelingPactLeaveConfirm = &levelingPactLeaveConfirm;
    // The service passes a position and expects no answer, so the team argument is filled with 0
    // and the result of the selection is dropped.
    commands.teamSelectMember = [](int position) { teamSelectMember(position, 0); };
    commSetPlayerCmdServices(commands);

    EntScreenServices screens = entSvcScreens();
    screens.friendListsFree = &friendListsFree;
    entSvcSetScreens(screens);

    UiChatHooks ui = uiChatHooks();
    // groupTabControl builds the tabs on the first request, so this hook may be used before a
    // league update has arrived.
    ui.groupTabControl = &groupTabControl;
    ui.friendsTabControl = &friendWindowTabControl;
    ui.friendsOpenChannels = &friendWindowOpenChannels;
    uiSetChatHooks(ui);

    // Keeps the tabs in step with the league lists: groupTabsRebuild rereads the teams and the
    // focus group when the league reports a change.
    leagueSetChangedCallback(&groupTabsRebuild);
}

}  // namespace

// Installs global friends, ignores, notes, petitions and text links. It lies outside the unnamed
// namespace, so other files can call it as well as socialInstall; calling it again stores the same
// entries.
void socialInstallFriendsAndNotes() {
    ChatClientHooks client = chatClientHooks();
    client.globalListsClear = &gfriendReceiveLogin;
    client.friendStatus = &gfriendReceiveStatus;
    client.friendRemove = &gfriendReceiveRemove;
    client.handleRenamed = &gfriendReceiveRename;
    client.ignoreSet = [](const char* handle, int id) { gignoreAdd(handle, id); };
    client.ignoreRemove = &gignoreRemove;
    // Gives one friend by position. A position without a friend, or a null output, returns false
    // and writes nothing.
    client.friendAt = [](int i, ChatFriendInfo* out) {
        const GlobalFriend* f = gfriendAt(i);
        if (!f || !out) return false;
        *out = ChatFriendInfo{f->handle.c_str(), f->name.c_str(), f->map.c_str(), f->status};
        return true;
    };
    chatClientSetHooks(client);

    GameCmdServices game = commGameCmdServices();
    game.channelLineCreate = [](const char* name, int members, int online, const char* description) {
        // The arguments change order here: the service gives the counts before the description,
        // while channelLineCreate takes the description before the counts.
        channelLineCreate(name, description, members, online);
    };
    game.channelSearchRefresh = &channelSearchRefresh;
    game.titleSelectOpen = &titleSelectOpen;
    // The service gives handle then name, and the note function takes name then handle. Both are
    // strings, so the compiler would not notice a wrong order.
    game.privateChatLogWrite = [](const char* handle, const char* name) { playerNoteLearnGlobalName(name, handle); };
    commSetGameCmdServices(game);

    PlayerCmdServices commands = commPlayerCmdServices();
    commands.petitionOpen = &petitionOpen;
    // The order is turned round here too: playerNoteOpen takes the global flag first.
    commands.playerNoteOpen = [](const char* name, bool global) { playerNoteOpen(global, name); };
    commands.textLinkInteract = &textLinkInteract;
    commands.textLinkInteractGlobal = &textLinkInteractGlobal;
    commands.textLinkChannel = &textLinkChannel;
    commands.chatOptionsOpen = &chatWindowMenuOpen;
    commSetPlayerCmdServices(commands);

    EntChatServices entities = entSvcChat();
    // This service already uses the order name then handle, so the function is set directly,
    // without the swap made for privateChatLogWrite.
    entities.playerNoteHandle = &playerNoteLearnGlobalName;
    entSvcSetChat(entities);

    ChatRouteHooks route = chatRouteHooks();
    // The router hands over the text after the sender's colon, blank included.
    route.privateLogWrite = [](const char* sender, const char* message, bool global, bool outgoing) {
        // Removes a single leading blank: " hi" is logged as "hi", while two blanks leave one. The
        // null test comes first, so a null message is passed on without being read.
        privateChatLogWrite(sender, message && *message == ' ' ? message + 1 : message, false, global, outgoing);
    };
    chatSetRouteHooks(route);

    // This table is also extended by installGroups and socialInstallMailAndPopups, so the tab
    // hooks set before must survive this step.
    UiChatHooks ui = uiChatHooks();
    ui.playerNotesLoad = &playerNotesLoad;
    ui.chatHandleChange = &chatHandleChangeDialog;
    uiSetChatHooks(ui);

    windowSetDrawFunction(kChannelSearchWindow, &channelSearchWindow);
    windowSetDrawFunction(kPlayerNoteWindow, &playerNoteWindow);
    windowSetDrawFunction(kPetitionWindow, &petitionWindow);
}

// Installs plaques, local and global mail, the new features notice and their windows. Like the
// friends installer it can be called from other files.
void socialInstallMailAndPopups() {
    GameCmdServices game = commGameCmdServices();
    game.plaquePopup = [](const char* text) { smfPopupQueue(text); };
    game.emailListChanged = [] { emailListChanged(); };
    // The map server's header: the field after the unused bit is the sender id, the last one
    // the date.
    game.emailAddHeader = [](uint32_t id, uint32_t senderId, const char* sender, const char* subject, uint32_t date,
                             int) { emailAddLocalHeader(id, int32_t(senderId), sender, subject, date); };
    game.emailSetMessage = &emailSetMessage;
    // The service carries no details, so the call passes true and a null text.
    game.emailSendResult = [] { emailSendResult(true, nullptr); };
    // The fields come as one array of strings and are handed on in the same order. The caller must
    // supply at least seven entries, as a[0] to a[6] are read unchecked.
    game.gmailAddHeader = [](const char* const* a) { emailAddHeader(a[0], a[1], a[2], a[3], a[4], a[5], a[6]); };
    // The chat link reads the number as 32 bits; kept zero-extended like every mail id.
    game.gmailClaim = [](int id, const char*) { emailClaimDone(uint64_t(uint32_t(id))); };
    commSetGameCmdServices(game);

    PlayerCmdServices commands = commPlayerCmdServices();
    commands.mailboxFull = &emailInboxFull;
    commands.emailView = &emailView;
    commands.newFeaturesWebResetDataReceived = &newFeaturesReceived;
    commSetPlayerCmdServices(commands);

    UiChatHooks ui = uiChatHooks();
    // The request starts the exchange, the tick advances it, and the answer comes back through
    // newFeaturesWebResetDataReceived, set above in another table.
    ui.newFeaturesStart = &newFeaturesRequest;
    ui.newFeaturesAdvance = &newFeaturesTick;
    uiSetChatHooks(ui);

    scriptUiFlagInstall();
    windowSetDrawFunction(kTitleSelectWindow, &titleSelectWindow);
    windowSetDrawFunction(kEmailWindow, &emailWindow);
    windowSetDrawFunction(kEmailComposeWindow, &emailComposeWindow);
    windowSetDrawFunction(kSmfPopupWindow, &smfPopupWindow);
    windowSetDrawFunction(kNewFeaturesWindow, &newFeaturesWindow);
}

namespace {

// Runs the installers one after another. Each reads the tables its predecessors stored and adds
// its own entries, so the tables fill up step by step. If two stages set the same entry, the later
// one would win, which makes the order matter as soon as entries overlap.
void socialInstall() {
    installInputAndWindows();
    installGroups();
    socialInstallFriendsAndNotes();
    socialInstallMailAndPopups();
    socialInstallSupergroups();
    installRouting();
    installSettingsAndCommands();
    ChatServices chat = svcChat();
    // Adapts the two-argument service to addSystemChatMsg, with 0 as the third argument.
    chat.systemMessage = [](const char* text, int type) { addSystemChatMsg(text, type, 0); };
    chat.initWindows = &chatInit;
    chat.profanityLoad = &profanityLoad;
    chat.titlesLoad = &titlesLoad;
    svcSetChat(chat);

    // Fetched again after the stages above have stored their changes. A copy taken at the start of
    // the function and stored here would wipe out their commands.
    PlayerCmdServices commands = commPlayerCmdServices();
    commands.textLinkOpenInfo = &textLinkOpenInfo;
    commSetPlayerCmdServices(commands);

    WidgetOwnerHooks owners = widgetOwnerHooks();
    // These four entries work as a set: chatTabFind returns the token, and the other three accept
    // that token and no other pointer, because they read it as a std::string.
    owners.chatTabFind = &channelFind;
    owners.chatTabName = &channelName;
    owners.chatTabColours = &channelColours;
    owners.chatTabSetColours = &channelSetColours;
    // Completes a colour change: chatTabSetColours alters the channel's record, and this entry
    // sends the settings to the server.
    owners.chatSettingsSend = &chatSettingsSendToServer;
    owners.friendsList = &gfriendListView;
    widgetSetOwnerHooks(owners);
}

}  // namespace

// Registers the installer during static initialisation; socialInstall itself runs when the
// registry calls it. The comma expression discards the registration's result and yields true. The
// linkage specification gives the constant external linkage and a plain name, so other code can
// refer to it; a const at namespace scope would otherwise be local to this file.
extern "C" const bool vtrSubsystemSocial = (appRegisterSubsystem("social", 24, &socialInstall), true);
