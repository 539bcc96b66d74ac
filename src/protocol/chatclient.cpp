// The chat-service client: message table, dispatch, handlers and vocabularies.
#include "protocol/chatclient.h"
#include "core/standin.h"

#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/services.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/stringutil.h"
#include "core/stashtable.h"
#include "core/tokenize.h"
#include "file/conprint.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/gamecmdutil.h"
#include "protocol/mapservices.h"
#include "system/strprintf.h"
#include "system/textutil.h"
#include "system/timing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// State shared by the handlers below. It stays at one address for the whole run, so the pointer
// from chatClientState keeps showing the current values even after a login or a reset.
ChatClientState g_chat{};
ChatClientHooks g_clientHooks{};
// Null until chatClientInit builds it. It maps a message name to its row in kMessages; the rows
// are static, so the table owns nothing that needs freeing.
StashTable g_table = nullptr;

using Args = char**;
using Handler = void (*)(Args);

// One server message: its name, the longest length accepted for each argument, and the function
// that gets the arguments. The handler's a[i] is the word checked against limits[i], so the order
// of limits and the indexes in the handler must change together.
struct MessageRow {
    const char* name;
    // Lengths are in bytes and inclusive: a limit of 21 accepts 21 bytes and refuses 22. Entries
    // left out of an initializer are 0, so {21, 21} means two arguments.
    int limits[7];  // the argument count is the number of limits before the first 0
    Handler handler;
};

// ---- Helpers

std::string cut(const char* text, size_t max) {
    // Null becomes an empty string. The limit counts bytes, not characters.
    std::string s = text ? text : "";
    if (s.size() > max) s.resize(max);
    return s;
}

std::string unescaped(const char* text) {
    // One byte more than the input, for the terminator; this holds any result that is no longer
    // than the escaped text.
    std::vector<char> out(std::strlen(text ? text : "") + 1);
    unescapeString(out.data(), text ? text : "", nullptr);
    return out.data();
}

void show(const char* text, int type) { svcChat().systemMessage(text ? text : "", type); }

std::string dateText(uint32_t seconds) {
    char date[64];
    timeSecondsToDateString(seconds, date, sizeof date);
    return date;
}

// Null, empty or non-numeric text gives 0, which the handlers read as "no" or "off". Digits before
// other text count: "12x" gives 12.
uint32_t number(const char* text) { return uint32_t(std::strtoul(text ? text : "", nullptr, 10)); }

// Compares without regard to case. The stored handle is empty before the first login, so until
// then only an empty or null handle counts as own.
bool isOwn(const char* handle) { return nocase::equal(handle ? handle : "", g_chat.handle.c_str()); }

// A server's value pasted into a console line: nothing in it may end the word or the line, or
// start another command.
std::string commandArg(const char* value) {
    // The four characters are dropped, not escaped: a"b$c becomes abc. Null gives an empty string.
    std::string out;
    for (const char* p = value ? value : ""; *p; ++p)
        if (*p != '"' && *p != '$' && *p != '\n' && *p != '\r') out += *p;
    return out;
}

// Looks a channel up by name without regard to case. A reserved entry is a name without a join
// yet, and is found only with reservedToo. The pointer leads into g_chat.channels, so adding or
// removing a channel can make it invalid.
ChatClientChannel* findChannel(const char* name, bool reservedToo) {
    for (ChatClientChannel& c : g_chat.channels)
        if (nocase::equal(c.name.c_str(), name) && (reservedToo || !c.reserved)) return &c;
    return nullptr;
}

// Adds without looking for an entry of the same name; callers search first. The vector may move
// when it grows, so use the returned pointer and not one found earlier.
ChatClientChannel* addChannel(const char* name, bool reserved) {
    g_chat.channels.push_back(ChatClientChannel{name, reserved, false, 0, {}});
    return &g_chat.channels.back();
}

// Removes each entry with this name, reserved or joined, and does nothing when there is none.
void removeChannel(const char* name) {
    std::erase_if(g_chat.channels, [name](const ChatClientChannel& c) { return nocase::equal(c.name.c_str(), name); });
}

// The channel must not be null. The pointer is good until the channel's member list, or the
// channel list itself, changes.
ChatMember* findMember(ChatClientChannel* channel, const char* handle) {
    for (ChatMember& m : channel->members)
        if (nocase::equal(m.handle.c_str(), handle)) return &m;
    return nullptr;
}

void setIgnore(const char* handle, int value) {
    VTR_CALL_HOOK(g_clientHooks, ignoreSet, handle, value);
}

void channelLine(const char* channel, const char* text) {
    gameCall<&GameCmdServices::chatChannelLine>(channel, text);
}

// ---- Channel invitations: the oldest queued channel answers first.

void inviteYes();
void inviteNo();

// Takes the front entry off the queue and returns it: with A then B queued, the first call gives A
// and the next gives B. An empty string means that nothing was waiting.
std::string takeOldestInvitation() {
    if (g_chat.invitations.empty()) return std::string();
    std::string channel = g_chat.invitations.front();
    g_chat.invitations.erase(g_chat.invitations.begin());
    return channel;
}

void inviteYes() {
    // The entry leaves the queue before the answer is sent, so each queued invitation is answered
    // at most once. With an empty queue nothing is sent.
    const std::string channel = takeOldestInvitation();
    if (!channel.empty()) shardcommSend("join%s", channel.c_str());
}

void inviteNo() {
    const std::string channel = takeOldestInvitation();
    if (!channel.empty()) shardcommSend("leave%s", channel.c_str());
}

void queueInvitation(const char* channel, const char* text) {
    // The button callbacks take no argument, so the channel has to wait in this queue until one of
    // them runs. Each dialog adds exactly one entry, which keeps the number of dialogs and entries
    // equal.
    g_chat.invitations.push_back(channel);
    MapDialog d{kMapDialogTwoButtons, text, "YesString", &inviteYes, kMapDialogFlagKeep};
    d.secondButton = "NoString";
    d.onNo = &inviteNo;
    gcmdQueueDialog(d);
}

// The asking handle stands in double quotes with its "@", so that nothing in it ends the word.
void friendAnswer(const char* verb) {
    // The callbacks carry no handle, so it is read from g_chat.friendRequest, which onFriendReq
    // fills before it queues the dialog.
    cmdParsef("%s \"@%s\"", verb, gcmdQuotedArg(g_chat.friendRequest.c_str()).c_str());
}
void friendYes() { friendAnswer("gfriend"); }
void friendNo() { friendAnswer("gunfriend"); }

// Like retryCreate, reads the name that retryDialog stored, because the word of the server message
// is not passed to the button.
void retryJoin() { shardcommSend("join%s", g_chat.retryChannel.c_str()); }
void retryCreate() { shardcommSend("create%s", g_chat.retryChannel.c_str()); }

// ---- Message handlers

void onName(Args a) {
    const char* from = a[0];
    const char* to = a[1];
    // The player's own rename: the new handle is stored first, because isOwn compares against it
    // from then on, and the permission to rename is used up.
    if (isOwn(from)) {
        g_chat.handle = cut(to, kChatHandleMax);
        g_chat.mayRename = false;
        gameCall<&GameCmdServices::chatHandleChangedDialog>();
        return;
    }
    show(localizedPrintf("UserHandleHasBeenChangeTo", from, to), kChatTypeInfo);
    VTR_CALL_HOOK(g_clientHooks, handleRenamed, from, to);
    // Members are found by handle, so another user's entry must get the new one in each channel;
    // otherwise that user's later Leave would not match it.
    for (ChatClientChannel& c : g_chat.channels)
        if (ChatMember* m = findMember(&c, from)) m->handle = to;
    // replyTarget is stored with its leading "@", so both the comparison and the new value need it
    // too.
    if (nocase::equal(g_chat.replyTarget.c_str(), (std::string("@") + from).c_str())) g_chat.replyTarget = std::string("@") + to;
}

void onLogin(Args a) {
    // Set when the server is about to repeat the existing channel memberships, and cleared by
    // LoginEnd. While it is set, the player's own joins and leaves print no notice.
    g_chat.loginReplay = number(a[0]) != 0;
    g_chat.handle = cut(a[1], kChatHandleMax);
    g_chat.shard = cut(a[2], kChatHandleMax);
    conPrintf("Chatserver login: %s, %s\n", g_chat.handle.c_str(), g_chat.shard.c_str());
    // The lists of the previous login are dropped here, before the Channel, Join and Reserve
    // messages of this one fill them again.
    g_chat.channels.clear();
    gameCall<&GameCmdServices::friendWindowRefresh>();
    VTR_CALL_HOOK(g_clientHooks, globalListsClear);
    // Dialogs and queue must go together: a dialog that outlived its entry would take an
    // invitation that arrived under the new login.
    gameCall<&GameCmdServices::dialogRemoveByButtons>(&inviteYes, &inviteNo);
    g_chat.invitations.clear();
    if (!g_chat.loginReplay) show(localizedPrintf("UsingChatHandleMessage", g_chat.handle.c_str()), kChatTypeInfo);
    g_chat.connected = true;
    g_chat.mayRename = false;
}

void onLoginEnd(Args) { g_chat.loginReplay = false; }
void onRenameable(Args) { g_chat.mayRename = true; }
void onChatServerStatus(Args a) { g_chat.connected = number(a[0]) != 0; }

void onUserMsg(Args a) {
    const char* sender = a[0];
    // During an arena event the message is not shown; the sender gets an automatic tell instead.
    // The sender becomes the reply target in both cases.
    if (gameCall<&GameCmdServices::arenaInEvent>()) {
        cmdParsef("tell @%s, %s", commandArg(sender).c_str(), localizedPrintf("PlayerIsInEvent"));
    } else {
        // Large enough for the limits of the UserMsg row: "@", 21 bytes of handle, ": " and 1000
        // bytes of text make 1024, plus the terminator. Raise it if those limits grow.
        char line[1100];
        bufPrintf(line, sizeof line, "@%s: %s", sender, unescaped(a[1]).c_str());
        show(line, kChatTypePrivate);
    }
    g_chat.replyTarget = std::string("@") + sender;
}

void onStoredMsg(Args a) {
    // The date takes at most 63 bytes, the fixed text 18, the handle 21 and the message 1000,
    // together 1102 plus the terminator.
    char line[1200];
    bufPrintf(line, sizeof line, "%s Message From @%s : %s", dateText(number(a[0])).c_str(), a[1], a[2]);
    show(line, kChatTypePrivate);
    g_chat.replyTarget = std::string("@") + a[1];
}

void onChannel(Args a) {
    ChatClientChannel* c = findChannel(a[0], false);
    if (!c) c = addChannel(a[0], false);
    c->modes = chatParseModes(a[1]);
}

void onChanInfo(Args a) {
    gameCall<&GameCmdServices::channelLineCreate>(a[0], int(number(a[1])), int(number(a[2])), a[3]);
}

void onJoin(Args a) {
    const char* channelName = a[0];
    const char* member = a[1];
    // Reserved entries count here, so that joining a reserved channel turns that entry into the
    // joined one and adds no second one.
    ChatClientChannel* c = findChannel(channelName, true);
    if (!c) c = addChannel(channelName, false);
    const int modes = chatParseModes(a[3]);
    ChatMember* m = findMember(c, member);
    if (!m) {
        c->members.push_back(ChatMember{member, 0, 0});
        // Taken after push_back, since the list may have moved while growing.
        m = &c->members.back();
    }
    m->number = int(number(a[2]));
    m->modes = modes;
    // For another user only the member entry and the display change; everything below concerns the
    // player's own membership.
    if (!isOwn(member)) {
        gameCall<&GameCmdServices::chatChannelMemberSet>(channelName, member, m->number, modes);
        return;
    }
    // A Join for a channel the player is already in only updates number and modes, so it prints no
    // notice. ownMember must therefore be tested before it is set below.
    if (!g_chat.loginReplay && !c->ownMember) {
        show(localizedPrintf("JoinedChannelNotification", channelName), kChatTypeInfo);
        gameCall<&GameCmdServices::channelSearchRefresh>();
    }
    c->reserved = false;
    c->ownMember = true;
    c->modes = modes;
    gameCall<&GameCmdServices::chatSettingsResend>();
    // Here 0 means that the channel becomes the default one; any other digit leaves the default as
    // it is.
    if (number(a[4]) == 0) gameCall<&GameCmdServices::chatSetDefaultChannel>(channelName);
}

void onReserve(Args a) {
    // An entry that exists, joined or reserved, stays as it is, so a repeated Reserve cannot undo
    // a join.
    if (!findChannel(a[0], true)) addChannel(a[0], true);
    gameCall<&GameCmdServices::chatTabsUpdate>();
}

void onLeave(Args a) {
    const char* channelName = a[0];
    const char* member = a[1];
    const bool kicked = number(a[2]) != 0;
    ChatClientChannel* c = findChannel(channelName, true);
    // Nothing to remove. A kick is still reported, while an ordinary leave of an unknown channel
    // is ignored.
    if (!c) {
        if (kicked) show(localizedPrintf("ChannelLeaveErr", channelName), kChatTypeSystem);
        return;
    }
    // Another user's departure takes out just that member; the channel itself goes only when the
    // player leaves.
    if (!isOwn(member)) {
        std::erase_if(c->members, [member](const ChatMember& m) { return nocase::equal(m.handle.c_str(), member); });
        gameCall<&GameCmdServices::chatChannelMemberGone>(channelName, member);
        return;
    }
    if (!g_chat.loginReplay) {
        show(localizedPrintf(kicked ? "KickedFromChannelNotification" : "LeftChannelNotification", channelName),
             kChatTypeInfo);
        gameCall<&GameCmdServices::channelSearchRefresh>();
    }
    // Erasing the entry makes c invalid, so it is not used below. channelName is still good,
    // because it points into the message and not into the list.
    removeChannel(channelName);
    gameCall<&GameCmdServices::chatSettingsResend>();
}

void onInvite(Args a) {
    const char* channel = a[0];
    const char* inviter = a[1];
    // Without a player name the dialog is not offered: the player sees a notice, and the server is
    // told at once to drop the invitation and inform the inviter.
    if (!commMapServices().playerName()) {
        show(localizedPrintf("CannotAcceptChatInvite", inviter, channel), kChatTypeInfo);
        shardcommSend("leave%s", channel);
        shardcommSend("denyinvite%s%s", channel, inviter);
        return;
    }
    // Dialog text is read as markup, so names chosen by other users are escaped first. The queue
    // gets the plain name, since that one goes back to the server.
    queueInvitation(channel, localizedPrintf("OfferChannelInvite", strEscapeMarkup(inviter).c_str(),
                                             strEscapeMarkup(channel).c_str()));
}

void onInviteReminder(Args a) {
    queueInvitation(a[0], localizedPrintf("OfferChannelInviteReminder", strEscapeMarkup(a[0]).c_str()));
}

void onChanMsg(Args a) { gameCall<&GameCmdServices::chatChannelMessage>(a[0], a[1], a[2]); }

void onChanMotd(Args a) {
    // Arguments are the time, the channel, the name put before the line and the text. The time is
    // sent as seconds and formatted here.
    const std::string date = dateText(number(a[0]));
    const std::string set = localizedPrintf("MOTDWasSet", date.c_str(), a[3]);
    char line[1400];
    bufPrintf(line, sizeof line, "%s: %s (%s): %s", a[2], set.c_str(), date.c_str(), a[3]);
    channelLine(a[1], line);
}

void onChanDesc(Args a) {
    const std::string set = localizedPrintf("DescriptionWasSet", a[2]);
    char line[600];
    bufPrintf(line, sizeof line, "%s: %s: %s", a[1], set.c_str(), a[2]);
    channelLine(a[0], line);
    gameCall<&GameCmdServices::channelSearchRefresh>();
}

void onChanMember(Args a) {
    // Room for the row's limit: 21 bytes of handle, two brackets and the terminator make 24.
    char line[64];
    bufPrintf(line, sizeof line, "<%s>", a[1]);
    channelLine(a[0], line);
}

void onChanKill(Args a) {
    // The row demands two arguments, but just the channel name is used.
    gameCall<&GameCmdServices::chatChannelSystemLine>(a[0], localizedPrintf("ChannelClosedByAdmin", a[0]),
             kChatTypeAdmin);
}

void onCsrSendAll(Args a) { show(a[1], kChatTypeAdmin); }

void onWatching(Args a) {
    // The member list is known only for joined channels. For others, reserved ones included, the
    // console gets the name alone.
    ChatClientChannel* c = findChannel(a[0], false);
    if (!c) {
        conPrintf("%s\n", localizedPrintf("WatchingChannel", a[0]));
        return;
    }
    conPrintf("%s\n", localizedPrintf("WatchingChannelMembers", a[0], int(c->members.size())));
    for (const ChatMember& m : c->members) conPrintf("\t\t--> %s\n", m.handle.c_str());
}

// For messages that need no action. They still need rows, because a name missing from the table
// would be refused as a bad command.
void onNothing(Args) {}
void onFriendHide(Args) { g_chat.friendsHidden = true; }
void onFriendUnHide(Args) { g_chat.friendsHidden = false; }
void onTellHide(Args) { g_chat.tellsHidden = true; }
void onTellUnHide(Args) { g_chat.tellsHidden = false; }

void onFriendReq(Args a) {
    // Kept for friendYes and friendNo, which run later without arguments. The plain handle is
    // stored here; only the dialog text gets the escaped one.
    g_chat.friendRequest = cut(a[0], kChatHandleMax);
    MapDialog d{kMapDialogTwoButtons, localizedPrintf("OfferGlobalFriend", strEscapeMarkup(a[0]).c_str()), "YesString",
                &friendYes, kMapDialogFlagKeep};
    d.secondButton = "NoString";
    d.onNo = &friendNo;
    gcmdQueueDialog(d);
}

void onFriend(Args a) {
    // The hook updates the friend's entry before the window is refreshed, so that the refresh
    // shows the new state.
    VTR_CALL_HOOK(g_clientHooks, friendStatus, a[0], a[1], a[2], a[3]);
    gameCall<&GameCmdServices::friendWindowRefresh>();
}

void onUnFriend(Args a) {
    // The hook answers whether the friend was known. When it is not installed or answers false,
    // the player sees "BadUnfriend" and the window is not refreshed.
    if (!VTR_HOOK_INSTALLED(g_clientHooks, friendRemove) || !g_clientHooks.friendRemove(a[0])) {
        show(localizedPrintf("BadUnfriend", a[0]), kChatTypeSystem);
        return;
    }
    gameCall<&GameCmdServices::friendWindowRefresh>();
}

void onInvalidUser(Args a) {
    show(isOwn(a[0]) ? localizedPrintf("InvalidUserSelf") : localizedPrintf("InvalidUser", a[0]), kChatTypeSystem);
}

void onCsrStatus(Args a) {
    show(localizedPrintf("CsrChatStatusMessage", a[0], a[1], a[2], a[3], a[4], a[5]), kChatTypeInfo);
}

// The first status word is the character name of the handle.
std::string recordName(Args a) {
    // "Anna 12 North" gives "Anna"; a status without a space is taken whole. The pair of handle
    // and name also goes to the private chat log, and that is all onWhoGlobalHidden needs.
    std::string status = a[1];
    const size_t space = status.find(' ');
    std::string name = space == std::string::npos ? status : status.substr(0, space);
    gameCall<&GameCmdServices::privateChatLogWrite>(static_cast<const char*>(a[0]), name.c_str());
    return name;
}

void onWhoGlobal(Args a) {
    const std::string name = recordName(a);
    show(localizedPrintf("GlobalNameIs", name.c_str(), a[0]), kChatTypeInfo);
}

void onWhoGlobalHidden(Args a) { recordName(a); }

void onWhoLocal(Args a) {
    const std::string name = recordName(a);
    show(localizedPrintf("LocalNameIs", a[0], name.c_str()), kChatTypeInfo);
}

// The second half of an invitation by handle: the server's answer supplies the character name,
// which the "i" command takes. The league variant below does the same with "li".
void onWhoLocalInvite(Args a) { cmdParsef("i %s", commandArg(recordName(a).c_str()).c_str()); }
void onWhoLocalLeagueInvite(Args a) { cmdParsef("li %s", commandArg(recordName(a).c_str()).c_str()); }

// Passes the whole argument array on, so the receiver depends on the order and number of the
// limits in the Gmail row.
void onGmail(Args a) { gameCall<&GameCmdServices::gmailAddHeader>(static_cast<const char* const*>(a)); }
void onGmailClaim(Args a) { gameCall<&GameCmdServices::gmailClaim>(int(number(a[0])), static_cast<const char*>(a[1])); }

void onCsrMailTotal(Args a) {
    show(localizedPrintf("CsrMailTotal", a[0], a[1], a[2]), kChatTypeInfo);
    show(localizedPrintf("CsrBounceExplanation"), kChatTypeInfo);
}

void onCsrMailInbox(Args a) {
    show(localizedPrintf("CsrMailInbox", a[0], a[1], a[2], a[3], dateText(number(a[4])).c_str()), kChatTypeInfo);
}

void onCsrMailSent(Args a) {
    show(localizedPrintf("CsrMailSent", a[0], dateText(number(a[1])).c_str(), a[2], a[3], a[4]), kChatTypeInfo);
}

void onCsrBounce(Args a) {
    show(localizedPrintf(number(a[0]) ? "CsrMailBounceSuccess" : "CsrMailBounceFail"), kChatTypeInfo);
}

// Every message with a fixed number of arguments. The array size is kChatMessageRows: more rows
// than that do not compile, and fewer leave rows with a null name that chatClientInit would still
// try to add. The limits also bound the handlers' line buffers, so check those before raising one.
constexpr MessageRow kMessages[kChatMessageRows] = {
    {"Name", {21, 21}, &onName},
    {"Login", {32, 21, 21}, &onLogin},
    {"LoginEnd", {}, &onLoginEnd},
    {"Renameable", {}, &onRenameable},
    {"ChatServerStatus", {100}, &onChatServerStatus},
    {"UserMsg", {21, 1000}, &onUserMsg},
    {"StoredMsg", {64, 21, 1000}, &onStoredMsg},
    {"Channel", {21, 64}, &onChannel},
    {"ChanInfo", {21, 64, 64, 127}, &onChanInfo},
    {"Join", {21, 21, 64, 64, 1}, &onJoin},
    {"Reserve", {21}, &onReserve},
    {"Leave", {21, 21, 10}, &onLeave},
    {"Invite", {21, 21}, &onInvite},
    {"InviteReminder", {21}, &onInviteReminder},
    {"ChanMsg", {21, 21, 1000}, &onChanMsg},
    {"ChanMotd", {100, 21, 21, 1000}, &onChanMotd},
    {"ChanDesc", {21, 21, 127}, &onChanDesc},
    {"chanmember", {21, 21}, &onChanMember},
    {"ChanKill", {21, 21}, &onChanKill},
    {"CsrSendAll", {1000, 1000}, &onCsrSendAll},
    {"Watching", {21}, &onWatching},
    {"Invisible", {}, &onNothing},
    {"Visible", {}, &onNothing},
    {"FriendHide", {}, &onFriendHide},
    {"FriendUnHide", {}, &onFriendUnHide},
    {"TellHide", {}, &onTellHide},
    {"TellUnHide", {}, &onTellUnHide},
    {"FriendReq", {21}, &onFriendReq},
    {"Friend", {21, 64, 200, 200}, &onFriend},
    {"UnFriend", {21}, &onUnFriend},
    {"InvalidUser", {21}, &onInvalidUser},
    {"AccessLevel", {64}, &onNothing},
    {"CsrStatus", {21, 64, 200, 64, 64, 64}, &onCsrStatus},
    {"WhoGlobal", {21, 200}, &onWhoGlobal},
    {"WhoGlobalHidden", {21, 200}, &onWhoGlobalHidden},
    {"WhoLocal", {21, 200}, &onWhoLocal},
    {"WhoLocalInvite", {21, 200}, &onWhoLocalInvite},
    {"WhoLocalLeagueInvite", {21, 200}, &onWhoLocalLeagueInvite},
    {"Gmail", {21, 64, 80, 1000, 260, 64, 12}, &onGmail},
    {"GmailClaim", {12, 260}, &onGmailClaim},
    {"CsrMailTotal", {21, 12, 12}, &onCsrMailTotal},
    {"CsrMailInbox", {12, 80, 260, 21, 12}, &onCsrMailInbox},
    {"CsrMailSent", {12, 12, 260, 21, 1000}, &onCsrMailSent},
    {"CsrBounceMailResult", {12}, &onCsrBounce},
};

int argumentCount(const MessageRow& row) {
    // The index is tested first, so a row with all seven limits in use, such as Gmail, ends at 7
    // without reading past the array.
    int n = 0;
    while (n < 7 && row.limits[n]) ++n;
    return n;
}

// ---- The status vocabulary ("SysMsg")

void removeFromTabs(const char* channel) {
    // Drops the channel from the client's own list and then from the chat tabs, so that neither
    // keeps a channel the server refused.
    removeChannel(channel);
    gameCall<&GameCmdServices::chatTabsRemoveChannel>(channel);
}

void retryDialog(const char* key, const char* channel, void (*yes)()) {
    // Stored before the dialog is queued, since retryJoin and retryCreate read the name from here
    // when the player presses yes.
    g_chat.retryChannel = cut(channel, kChatChannelRetryMax);
    MapDialog d{kMapDialogYesNo, localizedPrintf(key, strEscapeMarkup(channel).c_str()), nullptr, yes, 0};
    // Declining needs no action, as the channel leaves the tabs below whatever the answer is.
    d.onNo = [] {};
    gcmdQueueDialog(d);
    removeFromTabs(channel);
}

// A status that needs nothing but one line of text. args says how many of the words after the key
// go into the text, and group says how many words the message must have before the row applies.
struct PlainStatus {
    const char* key;
    const char* shown;  // null: the key itself
    int args;           // 0 none, 1 (a), 2 (a, b)
    int type;
    int group;
};

// The statuses that only show a message.
constexpr PlainStatus kPlain[] = {
    {"CannotInviteAlreadyMember", nullptr, 2, kChatTypeSystem, 1},
    {"CannotInviteAlreadyInvited", nullptr, 2, kChatTypeSystem, 1},
    {"CannotInviteMaxInvites", nullptr, 2, kChatTypeSystem, 1},
    {"CannotAcceptChatInviteFromYou", nullptr, 2, kChatTypeSystem, 1},
    {"FriendReq", "SentGlobalFriendReqest", 1, kChatTypeInfo, 2},
    {"Unfriend", "NotifyGlobalFriendDecline", 1, kChatTypeInfo, 2},
    {"AlreadyFriendsWith", "YouAreAlreadyFriendsWith", 1, kChatTypeSystem, 2},
    {"NotFriendsWith", "YouAreNotFriendsWith", 1, kChatTypeSystem, 2},
    {"ChannelDoesNotExist", nullptr, 1, kChatTypeSystem, 2},
    {"PlayerNotOnlineMessageQueued", nullptr, 1, kChatTypeInfo, 2},
    {"PlayerNotOnlineMailboxFull", nullptr, 1, kChatTypeSystem, 2},
    {"NotInChannel", nullptr, 1, kChatTypeSystem, 2},
    {"InvalidMode", nullptr, 1, kChatTypeSystem, 2},
    {"CsrHandleAlreadyInUse", nullptr, 1, kChatTypeSystem, 2},
    {"IgnoreListFullListeningTo", nullptr, 1, kChatTypeSystem, 2},
    {"CannotInviteMaxChannels", nullptr, 1, kChatTypeSystem, 2},
    {"CannotInviteUser", nullptr, 1, kChatTypeSystem, 2},
    {"CannotInviteMaxMembers", nullptr, 1, kChatTypeSystem, 2},
    {"UnignoredBy", nullptr, 1, kChatTypeInfo, 2},
    {"IgnoredBy", nullptr, 1, kChatTypeInfo, 2},
    {"NotIgnore", "NotIgnoring", 0, kChatTypeInfo, 2},
    {"InvalidCommand", "BadCommand", 1, kChatTypeSystem, 2},
    {"WrongNumberOfParams", "WrongParams", 1, kChatTypeSystem, 2},
    {"ParameterTooLong", "ParamTooLong", 1, kChatTypeSystem, 2},
    {"AlreadyRenamed", "ChatHandleAlreadyRenamed", 0, kChatTypeSystem, 3},
    {"NotAllowed", "ChatActionNotAllowed", 0, kChatTypeSystem, 3},
    {"UnableToJoinHidden", nullptr, 0, kChatTypeSystem, 3},
    {"DecliningAll", nullptr, 0, kChatTypeSystem, 3},
    {"AdminSilenceAll", nullptr, 0, kChatTypeAdmin, 3},
    {"AdminUnsilenceAll", nullptr, 0, kChatTypeAdmin, 3},
    {"YouMayRenameYourChatHandle", nullptr, 0, kChatTypeAdmin, 3},
    {"AttachmentAlreadyClaimed", nullptr, 0, kChatTypeSystem, 3},
    {"CannotDeleteEmailWithAttachment", nullptr, 0, kChatTypeSystem, 3},
};

// The groups' word counts, with the message name and the key: the first needs 4 words, the
// second 3, the third none beyond the key.
bool inGroup(int group, int count) { return count >= 5 - group; }

// Handles the statuses that change state or choose between texts, and returns false for a key it
// does not know. A key with too few words for its group is not matched there: "UserMsgSent" needs
// four words, and with three it falls through to false. Words that are absent arrive as empty
// strings.
bool handleSpecialStatus(const char* key, const char* a, const char* b, int count) {
    auto is = [key](const char* k) { return nocase::equal(key, k); };
    if (inGroup(1, count)) {
        if (is("UserMsgSent")) {
            char line[1100];
            bufPrintf(line, sizeof line, "-->@%s: %s", a, unescaped(b).c_str());
            show(line, kChatTypePrivate);
            return true;
        }
        if (is("FriendsListFull")) {
            show(localizedPrintf(isOwn(a) ? "MyGlobalFriendsListFull" : "TargetGlobalFriendsListFull", b), kChatTypeSystem);
            return true;
        }
        // The server names the two words in the opposite order to the text, so b comes first.
        if (is("YouInvited")) return show(localizedPrintf("YouInvited", b, a), kChatTypeInfo), true;
        if (is("YouInvitedGroup")) return show(localizedPrintf("YouInvitedGroup", int(number(b))), kChatTypeInfo), true;
        if (is("ChannelNameNotAllowed") || is("UserNameNotAllowed")) {
            // For both keys b holds the reason: "Length" and "MultipleSymbols" have texts of their
            // own, and any other reason gives the general text with the refused name.
            const bool channel = is("ChannelNameNotAllowed");
            if (nocase::equal(b, "Length"))
                show(localizedPrintf(channel ? "InvalidChannelLength" : "InvalidHandleLength", 21), kChatTypeSystem);
            else if (nocase::equal(b, "MultipleSymbols"))
                show(localizedPrintf(channel ? "InvalidChannelMultipleSymbols" : "InvalidHandleMultipleSymbols"),
                     kChatTypeSystem);
            else
                show(localizedPrintf(channel ? "ChannelNameNotAllowed" : "UserNameNotAllowed", a), kChatTypeSystem);
            // Only a refused channel can have a tab; a refused handle has nothing to take back.
            if (channel) removeFromTabs(a);
            return true;
        }
        if (is("Ignoring")) {
            show(localizedPrintf("Ignoring", a), kChatTypeInfo);
            setIgnore(a, int(number(b)));
            return true;
        }
        // The same change as "Ignoring" but without a line in the chat.
        if (is("IgnoringUpdate")) return setIgnore(a, int(number(b))), true;
    }
    if (inGroup(2, count)) {
        if (is("JoinChannelDoesNotExist")) return retryDialog("JoinChannelAgainDialog", a, &retryJoin), true;
        if (is("CreateChannelAlreadyExists")) return retryDialog("CreateChannelAgainDialog", a, &retryCreate), true;
        static const struct {
            const char* key;
            const char* shown;
        } kUnjoinable[] = {{"NotJoinableChannel", "UnableToJoinPrivateChannel"},
                           {"ChannelFull", "UnableToJoinChannelFull"},
                           {"WatchingTooManyChannels", "WatchingTooManyChannels"}};
        // Three refusals with one outcome: a line with the channel's name, then its removal from
        // list and tabs.
        for (const auto& u : kUnjoinable)
            if (is(u.key)) {
                show(localizedPrintf(u.shown, a), kChatTypeSystem);
                removeFromTabs(a);
                return true;
            }
        // Accepted without any effect, so that it is not reported as unhandled.
        if (is("ChannelModeChange")) return true;
        if (is("Silenced")) {
            const int minutes = int(number(b));
            // There are 1440 minutes in a day, and the remainder is dropped: 1500 minutes read as
            // 1 day. Below 1440 the result is 0, which selects the text in minutes.
            const int days = minutes / 1440;
            if (isOwn(a))
                show(days ? localizedPrintf("YouHaveBeenSilencedDays", days)
                          : localizedPrintf("YouHaveBeenSilencedMinutes", minutes),
                     kChatTypeAdmin);
            else
                show(days ? localizedPrintf("YouHaveSilencedUserDays", a, days)
                          : localizedPrintf("YouHaveSilencedUserMinutes", a, minutes),
                     kChatTypeInfo);
            return true;
        }
        if (is("HandleAlreadyInUse")) return gameCall<&GameCmdServices::chatHandleChangeAgainDialog>(a), true;
        if (is("Unignore")) {
            show(localizedPrintf("StoppedIgnoring", a), kChatTypeInfo);
            VTR_CALL_HOOK(g_clientHooks, ignoreRemove, a);
            return true;
        }
        if (is("chantimoutset")) {
            // Zero means that the timeout is switched off, which has its own text.
            const int t = int(number(a));
            show(t ? localizedPrintf("ChanTimeoutSet", t) : localizedPrintf("ChanTimeoutSetOff"), kChatTypeInfo);
            return true;
        }
    }
    if (is("NotifySilenced")) {
        // This status has no word count of its own; a missing time reads as 0. 125 seconds are
        // shown as 2 minutes and 5 seconds.
        const int seconds = int(number(a));
        show(localizedPrintf("NofityGlobalChatSilenced", g_chat.handle.c_str(), seconds / 60, seconds % 60),
             kChatTypeAdmin);
        return true;
    }
    // These texts are shown as they stand and not looked up as message keys.
    static const struct {
        const char* key;
        const char* text;
    } kSpam[] = {{"SpamThresholdSet", "Spam Threshold Set"},
                 {"SpamMultiplierSet", "Spam Multiplier Set"},
                 {"SpamDurationSet", "Spam Duration Set"}};
    for (const auto& s : kSpam)
        if (is(s.key)) return show(s.text, kChatTypeConsole), true;
    return false;
}

void chatHandleStatus(char** words, int count) {
    // words[0] is "SysMsg" itself, so a status needs at least two words.
    if (count < 2) {
        if (g_gameVars.chatdebug) conPrintf("DID NOT HANDLE: SysMsg (No paramters)\n");
        return;
    }
    const char* key = words[1];
    // Missing words become empty strings, so the code below can pass them on without testing for
    // null.
    const char* a = count > 2 ? words[2] : "";
    const char* b = count > 3 ? words[3] : "";
    // Key and word count must both fit. "SysMsg FriendReq Anna" has three words, enough for group
    // 2, and shows "SentGlobalFriendReqest" with Anna. Extra words are ignored, and a key with too
    // few words goes on to handleSpecialStatus.
    for (const PlainStatus& s : kPlain) {
        if (!nocase::equal(key, s.key) || !inGroup(s.group, count)) continue;
        const char* shown = s.shown ? s.shown : s.key;
        show(s.args == 2 ? localizedPrintf(shown, a, b) : s.args == 1 ? localizedPrintf(shown, a) : localizedPrintf(shown),
             s.type);
        return;
    }
    if (handleSpecialStatus(key, a, b, count)) return;
    if (g_gameVars.chatdebug) conPrintf("DID NOT HANDLE: SysMsg %s (%d total params)\n", key, count);
}

// ---- The channel status vocabulary ("ChanSysMsg")

void chatHandleUserMode(char** words, int count) {
    if (count < 3) return;
    const char* channel = words[1];
    const char* key = words[2];
    // A mode change needs six words: the message name, channel, key, changer, member and the
    // changes.
    if (count > 5 && nocase::equal(key, "UserModeChange")) {
        const char* changer = words[3];
        const char* member = words[4];
        const char* changes = words[5];
        static const struct {
            const char* change;
            const char* self;
            const char* other;
        } kChanges[] = {{"-join", "YouWereKickedFromChannel", "UserKickedFromChannel"},
                        {"-send", "YouWereSilencedInChannel", "UserSilencedInChannel"},
                        {"+send", "YouWereUnilencedInChannel", "UserUnsilencedInChannel"},
                        {"-operator", "YouUnmadeChannelOperator", "UserUnmadeChannelOperator"},
                        {"+operator", "YouBecameChannelOperator", "UserBecameChannelOperator"}};
        // No break after a match: changes may hold several entries, and each one found gives its
        // own line. The sign is part of the search text, which keeps "+send" apart from "-send".
        for (const auto& c : kChanges) {
            if (!strstri(changes, c.change)) continue;
            channelLine(channel, isOwn(member) ? localizedPrintf(c.self, channel, changer)
                                               : localizedPrintf(c.other, member, channel, changer));
        }
        return;
    }
    if (count <= 5 && nocase::equal(key, "NoPermissionToSendInChannel"))
        channelLine(channel, localizedPrintf("NoPermissionToSendInChannel", channel));
}

void refusal(const char* key, const char* a, int b = -1, int c = -1) {
    // Players without an access level are told nothing about a message that was refused.
    if (accessLevel() <= 0) return;
    // A negative b selects the text with one value. "WrongParamsLong" passes the number of
    // arguments received and then the number expected.
    show(b < 0 ? localizedPrintf(key, a) : localizedPrintf(key, a, b, c), kChatTypeSystem);
}

bool connected() { return g_chat.connected; }

}  // namespace

void chatClientInit() {
    // The table is built once, while the services below are registered on each call.
    if (!g_table) {
        g_table = stashTableCreateWithStringKeys(kChatTableSlots, 0, __FILE__, __LINE__);
        for (const MessageRow& row : kMessages)
            stashAddPointer(g_table, row.name, const_cast<MessageRow*>(&row), false);
    }
    MapLinkServices m;
    m.chatReceive = &chatReceiveMessage;
    m.chatConnected = &connected;
    commSetMapServices(m);
}

// Entry point for a message already split into words, with the name in words[0]. True means that
// the name was recognized and the words reached a handler; it does not mean that the handler could
// act on them. An unknown status under "SysMsg" also returns true.
bool chatReceiveMessage(char** words, int count) {
    if (count < 1 || !words[0]) return false;
    const char* name = words[0];
    // The three names tested here carry a varying number of words, so they are taken before the
    // table, whose rows demand an exact count.
    if (nocase::equal(name, "SysMsg")) {
        chatHandleStatus(words, count);
        return true;
    }
    if (nocase::equal(name, "ChanSysMsg")) {
        chatHandleUserMode(words, count);
        return true;
    }
    if (nocase::equal(name, "SMFMsg")) {
        if (count > 1) gameCall<&GameCmdServices::plaquePopup>(unescaped(words[1]).c_str());
        return true;
    }
    // Covers a message that arrives before chatClientInit was called.
    if (!g_table) chatClientInit();
    const MessageRow* row = static_cast<const MessageRow*>(stashFindPointerReturn(g_table, name));
    if (!row) {
        refusal("BadCommand", name);
        return false;
    }
    const int expected = argumentCount(*row);
    // count includes the name: Join has five limits, so exactly six words are accepted.
    if (count != expected + 1) {
        refusal("WrongParamsLong", name, count - 1, expected);
        return false;
    }
    // Handlers index their arguments without tests of their own and size some buffers by these
    // limits, so every word is checked before the call.
    for (int i = 0; i < expected; ++i) {
        if (std::strlen(words[i + 1]) > size_t(row->limits[i])) {
            refusal("ParamTooLong", words[i + 1]);
            return false;
        }
    }
    row->handler(words + 1);
    return true;
}

bool chatChannelCheckInvite(const char* channel) {
    if (!g_chat.connected) {
        show(localizedPrintf("NotConnectedToChatServer"), kChatTypeSystem);
        return false;
    }
    // A reserved channel does not count as joined, so it gives "NotInChannel".
    const ChatClientChannel* c = findChannel(channel, false);
    if (!c) {
        show(localizedPrintf("NotInChannel", channel), kChatTypeSystem);
        return false;
    }
    // An installed hook decides alone; the mode bits count only without one. The hook gets the
    // name as stored, which may differ in case from the one asked for.
    const bool may = VTR_HOOK_INSTALLED(g_clientHooks, mayInvite) ? g_clientHooks.mayInvite(c->name.c_str())
                                             : (c->modes & (kChatModeOperator | kChatModeAdmin)) != 0;
    if (!may) {
        show(localizedPrintf("NoChannelInvitePermission", channel), kChatTypeSystem);
        return false;
    }
    return true;
}

void chatUseCharacterNameAsHandle() {
    const char* name = commMapServices().playerName();
    // Without a player name no command is issued.
    if (name) cmdParsef("change_handle %s", commandArg(name).c_str());
}

int chatParseModes(const char* letters) {
    const char* l = letters ? letters : "";
    // Letters are tested one by one, in lower case and in any order. Null counts as no letters.
    int modes = 0;
    if (std::strchr(l, 'j')) modes |= kChatModeJoin;
    // The one inverted letter: 's' grants sending, so its absence sets the flag. "js" gives Join
    // alone, "o" gives Operator and Silenced, and an empty string gives Silenced.
    if (!std::strchr(l, 's')) modes |= kChatModeSilenced;
    if (std::strchr(l, 'o')) modes |= kChatModeOperator;
    if (std::strchr(l, 'a')) modes |= kChatModeAdmin;
    return modes;
}

const char* chatMemberIcon(int modes) {
    // The order of the tests is the ranking: a silenced operator still gets the operator's star,
    // and only a silenced member without rank has no icon, shown by null.
    if (modes & kChatModeAdmin) return "Temporary_HolyShotgunShells.tga";
    if (modes & kChatModeOperator) return "MissionPicker_icon_star.tga";
    if (modes & kChatModeSilenced) return nullptr;
    return "Temporary_GimpStick.tga";
}

const ChatClientState* chatClientState() { return &g_chat; }

void chatClientSetHooks(const ChatClientHooks& hooks) { g_clientHooks = hooks; }
const ChatClientHooks& chatClientHooks() { return g_clientHooks; }

// Clears the state only: the hooks and the message table stay as they were.
void chatClientResetForTests() { g_chat = ChatClientState{}; }
