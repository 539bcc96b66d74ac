// The channel members tab and the channel invite rules.
#include "social/chatmembers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "core/stringutil.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "protocol/chatclient.h"
#include "protocol/clientcommreceive.h"
#include "protocol/groups.h"
#include "social/chatcmds.h"
#include "social/chatinput.h"
#include "social/chatmodel.h"
#include "social/chatroute.h"
#include "social/chattypes.h"
#include "social/friendmenu.h"
#include "social/gfriends.h"
#include "social/socialhooks.h"
#include "ui/uibutton.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "widgets/uibox.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uilistview.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "graphics/atlas.h"
#include "ui/sprite.h"
#include "ui/uiart.h"

namespace {

// The tab's state between frames. The list and selected hold borrowed pointers to member records,
// so a record that goes away must first pass through channelMembersForgetUser.
struct MembersTab {
    ChatChannel* shown = nullptr;
    // The channel of the last channelMembersUpdate. A different pointer on the next call is what
    // triggers a rebuild on a tab switch.
    ChatChannel* previous = nullptr;
    std::vector<ChatChannelUser*> list;
    ChatChannelUser* selected = nullptr;
    // The handle to select again after a rebuild. It is kept as text because the record behind the
    // old pointer may be gone by then.
    std::string reselect;
    bool rebuild = true;
    int scroll = 0;
};
MembersTab g_tab;
UIListView* g_view = nullptr;  // created on first draw, kept for the run
// The sink for console lines built here. Leaving goes through chatChannelLeave and an invite by
// database id through shardcommSendWords, so neither passes this pointer directly.
int (*g_run)(const char* line) = &cmdParseDefault;

bool isAdmin(const ChatChannelUser* u) { return u && (u->mode & kChatModeAdmin8); }
bool isOp(const ChatChannelUser* u) { return u && (u->mode & kChatModeOp); }
bool maySend(const ChatChannelUser* u) { return u && (u->mode & kChatModeMaySend); }
bool opOrAdmin(const ChatChannelUser* u) { return isOp(u) || isAdmin(u); }

// A missing client state counts as disconnected.
bool connected() {
    const ChatClientState* s = chatClientState();
    return s && s->connected;
}

void run(const std::string& line) { g_run(line.c_str()); }

// Reads the handle through the selected pointer, so it must run while that record still exists.
// With nothing selected, a handle remembered earlier stays in place until the next rebuild.
void rememberSelection() {
    if (g_tab.selected) g_tab.reselect = g_tab.selected->handle;
    g_tab.rebuild = true;
}

void rebuild(ChatChannel* c) {
    // Copies the pointers, so the sort below leaves the channel's own member order alone. A null
    // channel gives an empty list.
    g_tab.list = c ? c->members : std::vector<ChatChannelUser*>{};
    std::stable_sort(g_tab.list.begin(), g_tab.list.end(), [](const ChatChannelUser* a, const ChatChannelUser* b) {
        return nocase::compare(a->handle.c_str(), b->handle.c_str()) < 0;
    });
    // The selection is found again by handle, without case. If the remembered member has left,
    // nothing is selected, and the handle is cleared so that it cannot select someone in a later
    // rebuild.
    g_tab.selected = nullptr;
    for (ChatChannelUser* u : g_tab.list)
        if (!g_tab.reselect.empty() && nocase::equal(u->handle.c_str(), g_tab.reselect.c_str())) g_tab.selected = u;
    g_tab.reselect.clear();
    g_tab.rebuild = false;
}

const ChatChannelUser* meOf(const ChatChannel* c) { return channelOwnMembership(c); }

void leaveConfirmed(void* data) {
    const auto* name = static_cast<std::string*>(data);
    if (name) chatChannelLeave(name->c_str());
}

// The dialog's release function for the name that channelMembersPress allocates. leaveConfirmed
// only reads that string and must not delete it.
void freeName(void* data) { delete static_cast<std::string*>(data); }

}  // namespace

// ---- Rights

const ChatChannelUser* channelOwnMembership(const ChatChannel* c) {
    // Prefers the entry in the member list over the channel's own record. The rules below
    // recognise the player with "target != me", a pointer comparison, which works for a list
    // selection only if both pointers come from the same list.
    if (!c) return nullptr;
    const ChatClientState* s = chatClientState();
    if (s && !s->handle.empty())
        for (const ChatChannelUser* u : c->members)
            if (nocase::equal(u->handle.c_str(), s->handle.c_str())) return u;
    // Reached while the player's handle is unknown or not in the member list. The result is then
    // null only for a null channel.
    return &c->self;
}

bool channelOperated(const ChatChannel* c) { return opOrAdmin(channelOwnMembership(c)); }

// Operators have rights over everyone but administrators, who answer only to administrators. With
// modes as numbers: 4 over 4 is true, 4 over 8 is false, 8 over 8 is true. A null on either side
// gives false, so callers may pass an empty selection.
bool chatChannelRightsOver(const ChatChannelUser* me, const ChatChannelUser* target) {
    if (!me || !target) return false;
    return isAdmin(target) ? isAdmin(me) : opOrAdmin(me);
}

// Excludes the player and members who are already silent. An operator (7) may silence a member
// with mode 3, but not one with mode 1, who lacks the send bit.
bool chatChannelMaySilence(const ChatChannelUser* me, const ChatChannelUser* target) {
    return chatChannelRightsOver(me, target) && maySend(target) && target != me;
}

// Unlike silencing, this does not exclude the player's own entry, so an operator without the send
// bit may restore it.
bool chatChannelMayUnsilence(const ChatChannelUser* me, const ChatChannelUser* target) {
    return chatChannelRightsOver(me, target) && !maySend(target);
}

// Administrators cannot be kicked under this rule, even by another administrator, although
// chatChannelRightsOver would allow it.
bool chatChannelMayKick(const ChatChannelUser* me, const ChatChannelUser* target) {
    return chatChannelRightsOver(me, target) && target != me && !isAdmin(target);
}

bool chatChannelMayMakeOperator(const ChatChannelUser* me, const ChatChannelUser* target) {
    if (!me || !target || target == me) return false;
    return isAdmin(target) ? isAdmin(me) : opOrAdmin(me);
}

bool chatChannelCanInvite(const ChatChannel* c) {
    // The cap binds operators and administrators too: at 2499 members an invitation is still
    // possible, at 2500 it is refused.
    if (!c || c->members.size() >= size_t(kChatChannelInviteCap)) return false;
    // In an open channel every member may invite; in a private one, only those with the operator
    // or administrator bit.
    return (c->mode & kChatModeMayJoin) || opOrAdmin(meOf(c));
}

// ---- The list

void channelMembersChanged(ChatChannel* channel) {
    // A null channel means the change may concern whichever channel is displayed, so it flags the
    // list as well. Changes to other channels are ignored, since switching to them rebuilds
    // anyway.
    if (!channel || channel == g_tab.shown) rememberSelection();
}

void channelMembersRefresh() { rememberSelection(); }

// Leaves shown and previous alone. Because rebuild is set, the next successful
// channelMembersUpdate fills the list again even if the channel is the same.
void channelMembersReset() {
    g_tab.scroll = 0;
    g_tab.list.clear();
    g_tab.selected = nullptr;
    g_tab.reselect.clear();
    g_tab.rebuild = true;
}

ChatChannel* channelMembersShown() { return g_tab.shown; }
void channelMembersShow(ChatChannel* channel) {
    g_tab.shown = channel;
    // A new channel needs no flag here: channelMembersUpdate compares it with the previous one and
    // rebuilds by itself.
    if (!channel) channelMembersReset();
}

// To be called before the record is freed. It removes the raw pointers from both the selection and
// the list at once, without waiting for the rebuild.
void channelMembersForgetUser(ChatChannelUser* user) {
    if (user && user == g_tab.selected) g_tab.selected = nullptr;
    if (user) g_tab.list.erase(std::remove(g_tab.list.begin(), g_tab.list.end(), user), g_tab.list.end());
}

bool channelMembersUpdate(ChatChannel* channel) {
    g_tab.shown = channel;
    if (channel != g_tab.previous) g_tab.rebuild = true;
    g_tab.previous = channel;
    // A member the server has not confirmed has no rights to show yet.
    if (!channel || channel->reserved || !channel->self.mode || !connected()) {
        // Runs on every call while the tab has nothing to show, so selection and scroll position
        // do not survive a lost connection, and the list is built afresh once it returns.
        channelMembersReset();
        return false;
    }
    if (g_tab.rebuild) rebuild(channel);
    return true;
}

const std::vector<ChatChannelUser*>& channelMembersList() { return g_tab.list; }
ChatChannelUser* channelMembersSelected() { return g_tab.selected; }
void channelMembersSelect(ChatChannelUser* user) { g_tab.selected = user; }
bool channelMembersRebuildPending() { return g_tab.rebuild; }

const char* channelMemberIcon(const ChatChannelUser* u) { return u ? chatMemberIcon(u->mode) : nullptr; }

// Selection overrides rank, and the administrator bit is tested before the operator bit, so a
// member with both (mode 12) gets the administrator's colour.
uint32_t channelMemberColour(const ChatChannelUser* u, bool selected) {
    if (selected) return 0xffffffffu;
    if (isAdmin(u)) return 0xff8888ffu;
    if (isOp(u)) return 0x63e1fcffu;
    return 0xffffffffu;
}

// ---- Buttons

std::vector<ChannelMemberButton> channelMembersButtons(const ChatChannel* c) {
    std::vector<ChannelMemberButton> out;
    if (!c) return out;
    const ChatChannelUser* me = meOf(c);
    const ChatChannelUser* t = g_tab.selected;
    if (opOrAdmin(me)) {
        // One slot serves both directions. With no selection it shows SilenceButton, disabled
        // because the rule refuses a null target. A selected member with mode 1 turns it into
        // UnsilenceButton.
        if (!t || maySend(t)) out.push_back({"SilenceButton", chatChannelMaySilence(me, t)});
        else out.push_back({"UnsilenceButton", chatChannelMayUnsilence(me, t)});
        out.push_back({"KickUserButton", chatChannelRightsOver(me, t) && t != me});
        out.push_back({"MakeOperatorButton", chatChannelRightsOver(me, t) && !opOrAdmin(t)});
        // The label names the opposite of the current state: a channel with the join bit offers
        // MakeChannelPrivate. It needs no selected member, hence the fixed true.
        out.push_back({(c->mode & kChatModeMayJoin) ? "MakeChannelPrivate" : "MakeChannelPublic", true});
        // Left out altogether, not greyed, when the channel is full.
        if (chatChannelCanInvite(c)) out.push_back({"ChannelInviteButton", true});
    }
    out.push_back({"LeaveChannelButton", true});
    return out;
}

// Carries out a button by its key. Leaving and the channel mode work without a selected member, so
// they are handled before the test for one. The enabled state is not checked again here; the
// caller does that.
void channelMembersPress(const char* key, const ChatChannel* c) {
    if (!key || !c) return;
    const ChatChannelUser* t = g_tab.selected;
    const std::string k = key;
    if (k == "LeaveChannelButton") {
        // The name is escaped for the dialog's markup, while the callback gets a raw copy. That
        // copy lives on the heap because the answer comes later, when the channel object may no
        // longer exist.
        dialogQueueEx(localizedPrintf("ConfirmLeaveChannelDialog", strEscapeMarkup(c->name).c_str()), DIALOG_YES_NO, 0, 0, "OkString",
                      &leaveConfirmed, "CancelString", nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0,
                      new std::string(c->name), &freeName);
        return;
    }
    if (k == "MakeChannelPrivate" || k == "MakeChannelPublic") {
        channelSetMode(k == "MakeChannelPrivate" ? "-join" : "+join", c->name.c_str());
        return;
    }
    // The invite button opens a menu, which channelMembersTab does itself, so its key does nothing
    // here.
    if (k == "ChannelInviteButton" || !t) return;
    // Kicking has no command of its own: it takes the join right away from the member. An unknown
    // key leaves mode null and sends nothing.
    const char* mode = k == "SilenceButton" ? "-send" : k == "UnsilenceButton" ? "+send"
                     : k == "KickUserButton" ? "-join" : k == "MakeOperatorButton" ? "+operator" : nullptr;
    if (mode) channelSetUserMode(mode, t->handle.c_str());
}

// ---- Requests: every foreign name or handle travels as one quoted argument.

void channelSetUserMode(const char* mode, const char* handle) {
    // Acts on the displayed channel, not on one passed in, so without a displayed channel the
    // request is dropped.
    if (!g_tab.shown || !mode) return;
    run("chan_usermode " + chatQuotedArg(g_tab.shown->name.c_str()) + " " + chatQuotedArg(handle) + " " +
        chatQuotedArg(mode));
}

void channelSetMode(const char* mode, const char* channelName) {
    if (!mode) return;
    // The mode goes unquoted because channelMembersPress passes one of two fixed words; the
    // channel name is foreign text and is quoted.
    run("chan_mode " + chatQuotedArg(channelName) + " " + mode);
}

void channelInviteByName(const char* channel, const char* name) {
    if (!name || !*name) return;
    run("chan_invite " + chatQuotedArg(channel) + " " + chatQuotedArg(name));
}

void channelInviteGlobalFriends(const char* channel) { run("chan_invite_gf " + chatQuotedArg(channel)); }
void channelInviteTeam(const char* channel) { run("chan_invite_team " + chatQuotedArg(channel)); }

void channelInviteSupergroup(const char* channel, int lowestRank) {
    // Ranks outside the range are pulled to its ends: 7 is sent as 4 and -1 as 0.
    run("chan_invite_sg " + chatQuotedArg(channel) + " " + std::to_string(std::clamp(lowestRank, 0, 4)));
}

bool channelInviteEntryEnabled(const ChatChannel* c, const ChannelInviteTarget& target) {
    if (!c || !chatChannelCanInvite(c)) return false;
    // Membership is looked up by handle first, then by id. A target known only by name cannot be
    // checked this way and stays enabled. The casts are there because the lookup functions take a
    // non-const channel.
    if (!target.handle.empty()) return !chatChannelFindUser(const_cast<ChatChannel*>(c), target.handle.c_str());
    if (target.dbId > 0) return !chatChannelFindUserById(const_cast<ChatChannel*>(c), target.dbId);
    return true;
}

void channelInviteSubmenuRun(int index, const ChannelInviteTarget& target) {
    const std::vector<ChatChannel*>& joined = chatJoinedChannels();
    // The sub-menu has a fixed number of rows and the joined list can shrink while it is open, so
    // the index is checked again at the click.
    if (index < 0 || index >= int(joined.size())) return;
    const ChatChannel* c = joined[size_t(index)];
    // The name is preferred, then the handle marked with "@", then the database id. This order
    // differs from channelInviteEntryEnabled, which tests the handle first and does not use the
    // name.
    if (!target.name.empty()) {
        channelInviteByName(c->name.c_str(), target.name.c_str());
    } else if (!target.handle.empty()) {
        channelInviteByName(c->name.c_str(), ("@" + target.handle).c_str());
    } else if (target.dbId > 0) {
        char text[128];
        // Channel name, the number 1 and the id travel as a single word: for channel "Raid" and id
        // 42 the text is "Raid 1 42".
        std::snprintf(text, sizeof text, "%s %d %d", c->name.c_str(), 1, target.dbId);
        const char* words[] = {text};
        shardcommSendWords("invite", words, 1);
    } else {
        addSystemChatMsg(localizedPrintf("NoTargetError"), kChatError, 0);
    }
}

// inviteRow returns this number straight to the context menu, so the values must keep matching the
// menu's visibility codes. Without a connection the entries vanish; without the right to invite
// they are greyed. For entry 3, rank 4 gives 3 and rank 3 gives 1.
int channelInviteMenuVisibility(int entry, const ChannelInviteState& state) {
    if (!connected()) return 0;
    const ChatChannel* c = g_tab.shown;
    if (!c || !chatChannelCanInvite(c)) return 1;
    switch (entry) {
        case 0: return 3;
        case 1: return state.haveGlobalFriends ? 3 : 1;
        case 2: return state.inTeam ? 3 : 1;
        case 3: return state.supergroupRank > 3 ? 3 : 1;
        default: return 0;
    }
}

// ---- Menus

namespace {

constexpr int kInviteRows = 15;  // one row per joined channel
constexpr int kInviteNameMax = 63;  // a character name or "@" and a handle
// Runs parallel to kSgRankKeys: the same index gives a row's rank and its label, so both must
// change together. The menu keeps pointers to these elements, which is why they have static
// storage.
constexpr int kSgRanks[] = {4, 3, 2, 1, 0};
constexpr const char* kSgRankKeys[] = {"ChanInviteSGLeader", "ChanInviteSGCommander", "ChanInviteSGCaptain",
                                       "ChanInviteSGLieutenant", "ChanInviteSGAllMembers"};

struct Menus {
    ContextMenu* invite = nullptr;
    ContextMenu* ranks = nullptr;
    ContextMenu* member = nullptr;
    ContextMenu* channels = nullptr;  // the channel-invite sub-menu
};
Menus g_menus;
// Filled by buildMenus. The sub-menu's callbacks receive the address of an element and read their
// row number from it, so the array must outlive the menus.
int g_slots[kInviteRows];  // 0..14, the rows' data

int shownOr(bool shown) { return shown ? CM_AVAILABLE : CM_HIDDEN; }

ChannelInviteState inviteState() {
    ChannelInviteState st;
    st.haveGlobalFriends = gfriendCount() > 0;
    if (const Entity* e = entOwnPlayer()) {
        // A task force counts as a team even when the team id is 0.
        st.inTeam = e->teamId != 0 || e->taskforce;
        // The player's rank comes from their own entry in the supergroup's member list. Without a
        // supergroup, or before that entry is present, it stays 0 and the supergroup invite is
        // greyed.
        for (int i = 0; e->supergroupId && i < eaSize(&e->sgMemberList); ++i)
            if (e->sgMemberList[i]->dbId == e->dbId) st.supergroupRank = e->sgMemberList[i]->rank;
    }
    return st;
}

int inviteRow(void* data) { return channelInviteMenuVisibility(*static_cast<int*>(data), inviteState()); }

std::string shownName() { return g_tab.shown ? g_tab.shown->name : std::string(); }

void inviteNamedOk(void*) {
    const char* text = dialogGetEntryText();
    if (text && *text) channelInviteByName(shownName().c_str(), text);
}
void inviteNamed(void*) {
    if (!g_tab.shown) return;
    const std::string shown = strEscapeMarkup(g_tab.shown->name);
    dialogStd(DIALOG_TEXT_ENTRY, 0, 0, localizedPrintf("InviteToChannelDialog", shown.c_str()), "OkString",
              &inviteNamedOk, "CancelString", nullptr, 0, nullptr, nullptr, 0, 0, kInviteNameMax, nullptr);
}
void inviteFriends(void*) { channelInviteGlobalFriends(shownName().c_str()); }
void inviteTeam(void*) { channelInviteTeam(shownName().c_str()); }
void inviteRank(void* data) { channelInviteSupergroup(shownName().c_str(), *static_cast<const int*>(data)); }

// The member menu's rows, on the selected member.
const ChatChannelUser* menuMember() { return g_tab.selected; }
// Shared by the member menu's rows. A rule that fails hides its row instead of greying it, so of
// silence and unsilence at most one is visible.
int memberRule(bool (*rule)(const ChatChannelUser*, const ChatChannelUser*)) {
    return shownOr(connected() && menuMember() && rule(meOf(g_tab.shown), menuMember()));
}
int kickRow(void*) { return memberRule(&chatChannelMayKick); }
int silenceRow(void*) { return memberRule(&chatChannelMaySilence); }
int unsilenceRow(void*) { return memberRule(&chatChannelMayUnsilence); }
int operatorRow(void*) { return memberRule(&chatChannelMayMakeOperator); }
void memberMode(const char* mode) {
    // The selection is read at the click, not when the menu opened, so a member forgotten in
    // between results in no request.
    if (const ChatChannelUser* u = menuMember()) channelSetUserMode(mode, u->handle.c_str());
}
void kickMember(void*) { memberMode("-join"); }
void silenceMember(void*) { memberMode("-send"); }
void unsilenceMember(void*) { memberMode("+send"); }
void promoteMember(void*) { memberMode("+operator"); }
void tellMember(void*) {
    const ChatChannelUser* u = menuMember();
    if (!u) return;
    chatInputFocus(true);
    // The handle is foreign text that ends up in a console line, where "$$" would start a second
    // command, so it is made harmless first. For the handle "Ann" the input line gets "/t @Ann, ".
    chatStartTellToName("/t @%s, ", chatConsoleSafeText(u->handle.c_str()).c_str());
}

// Who the channel-invite sub-menu invites: the current target.
ChannelInviteTarget menuTarget() {
    const SocialTargetView v = socialTargetView();
    ChannelInviteTarget t;
    // The view's strings may be null, and a std::string must not be assigned a null pointer.
    if (v.name) t.name = v.name;
    if (v.handle) t.handle = v.handle;
    t.dbId = v.id;
    return t;
}
// Null for a row beyond the joined channels. channelRow then hides the row and channelRowText
// gives an empty label.
const ChatChannel* joinedAt(int i) {
    const std::vector<ChatChannel*>& joined = chatJoinedChannels();
    return i >= 0 && i < int(joined.size()) ? joined[size_t(i)] : nullptr;
}
int channelRow(void* data) {
    const ChatChannel* c = joinedAt(*static_cast<int*>(data));
    if (!c) return CM_HIDDEN;
    return channelInviteEntryEnabled(c, menuTarget()) ? CM_AVAILABLE : CM_UNAVAILABLE;
}
const char* channelRowText(void* data) {
    const ChatChannel* c = joinedAt(*static_cast<int*>(data));
    return c ? c->name.c_str() : "";
}
void channelRowRun(void* data) { channelInviteSubmenuRun(*static_cast<int*>(data), menuTarget()); }
int literal(void*) { return 0; }
// The parent row is available as soon as one channel can take the target, and greyed when none
// can. It reads g_slots, so it relies on buildMenus having run.
int channelInviteRow(void*) {
    if (!connected()) return CM_HIDDEN;
    for (int i = 0; i < kInviteRows; ++i)
        if (channelRow(&g_slots[i]) == CM_AVAILABLE) return CM_AVAILABLE;
    return CM_UNAVAILABLE;
}

// The row numbers for channelInviteMenuVisibility. They are variables because the menu passes
// callbacks a pointer, not a number.
int g_inviteEntries[] = {0, 1, 2, 3};

void buildMenus() {
    // The member menu is created last, so its presence shows that the others exist too. Sub-menus
    // have to come before the menu that takes them: ranks before invite, channels before member.
    if (g_menus.member) return;
    for (int i = 0; i < kInviteRows; ++i) g_slots[i] = i;
    ContextMenu* ranks = g_menus.ranks = contextMenu_Create(nullptr);
    for (size_t i = 0; i < std::size(kSgRanks); ++i)
        contextMenu_addCode(ranks, nullptr, nullptr, &inviteRank, const_cast<int*>(&kSgRanks[i]), kSgRankKeys[i],
                            nullptr);
    ContextMenu* inv = g_menus.invite = contextMenu_Create(nullptr);
    contextMenu_addCode(inv, &inviteRow, &g_inviteEntries[0], &inviteNamed, nullptr, "CMChanInvite", nullptr);
    contextMenu_addCode(inv, &inviteRow, &g_inviteEntries[1], &inviteFriends, nullptr, "CMChanInviteGlobalFriend",
                        nullptr);
    contextMenu_addCode(inv, &inviteRow, &g_inviteEntries[2], &inviteTeam, nullptr, "CMChanInviteTeam", nullptr);
    contextMenu_addCode(inv, &inviteRow, &g_inviteEntries[3], nullptr, nullptr, "CMChanInviteSupergroup", ranks);

    ContextMenu* ch = g_menus.channels = contextMenu_Create(nullptr);
    // Rows are created once for the maximum number of channels. Their callbacks look up the joined
    // list when asked, so joining or leaving a channel needs no rebuild of the menu.
    for (int i = 0; i < kInviteRows; ++i)
        contextMenu_addElement(ch, CME_CODE, &channelRow, &g_slots[i], &channelRowRun, &g_slots[i], &channelRowText,
                               &g_slots[i], nullptr, nullptr, &literal, nullptr);

    ContextMenu* m = g_menus.member = contextMenu_Create(nullptr);
    contextMenu_addCode(m, &gfriendMenuCanAdd, nullptr, &gfriendMenuAdd, nullptr, "CMAddGlobalFriendString", nullptr);
    contextMenu_addCode(m, &gfriendMenuCanRemove, nullptr, &gfriendMenuRemove, nullptr, "CMRemoveGlobalFriendString",
                        nullptr);
    contextMenu_addCode(m, nullptr, nullptr, &tellMember, nullptr, "CMChatString", nullptr);
    contextMenu_addCode(m, &kickRow, nullptr, &kickMember, nullptr, "CMKickFromChannelString", nullptr);
    contextMenu_addCode(m, &silenceRow, nullptr, &silenceMember, nullptr, "CMSilenceString", nullptr);
    contextMenu_addCode(m, &unsilenceRow, nullptr, &unsilenceMember, nullptr, "CMUnsilenceString", nullptr);
    contextMenu_addCode(m, &operatorRow, nullptr, &promoteMember, nullptr, "CMMakeOperatorString", nullptr);
    contextMenu_addCode(m, &channelInviteRow, nullptr, nullptr, nullptr, "CMChannelInvite", ch);
}

}  // namespace

ContextMenu* channelMemberMenu() {
    buildMenus();
    return g_menus.member;
}

ContextMenu* channelInviteMenu() {
    buildMenus();
    return g_menus.invite;
}

ContextMenu* channelInviteSubmenu() {
    buildMenus();
    return g_menus.channels;
}

void channelInviteMenuOpen(float x, float y) { contextMenu_open(channelInviteMenu(), x, y, 0, 0); }

// ---- Drawing

namespace {

// The same caseless order as in rebuild, so sorting by the column agrees with the tab's own list.
int byHandle(const void* a, const void* b) {
    return nocase::compare(static_cast<const ChatChannelUser*>(a)->handle.c_str(),
                           static_cast<const ChatChannelUser*>(b)->handle.c_str());
}

UIBox drawMemberRow(UIBox, UIListView* list, float x, float y, float z, uint32_t, void* item, int) {
    const auto* u = static_cast<const ChatChannelUser*>(item);
    const float s = list->scale;
    const UIBox row{x, y, float(list->header->width), 22 * s};
    ListViewHeaderIter it{};
    listViewHeaderIterBegin(list->header.get(), &it);
    while (listViewHeaderIterNext(&it, s)) {
        // The icon and the handle share one column; others are skipped.
        if (it.column->name != kListHandleColumn) continue;
        const float colX = x + it.x * s;
        // A member who may send has no icon (the atlas would hand out its stand-in for none).
        const char* iconName = channelMemberIcon(u);
        if (AtlasTex* icon = iconName ? uiArt(iconName) : nullptr; icon && icon->width > 0) {
            // Scales the icon to 24 units wide whatever its size: at scale 1, a 32-pixel icon gets
            // the factor 0.75. Height uses the same factor, which keeps the proportions.
            const float fit = 24 * s / float(icon->width);
            display_sprite_ex(icon, nullptr, colX, y, z + 1, fit, fit, 0xffffffffu, 0xffffffffu, 0xffffffffu,
                              0xffffffffu, 0, 0, 1, 1, 0, 0, nullptr, 1, 0, 0);
        }
        const uint32_t colour = channelMemberColour(u, item == list->selected);
        fontSet(&defaultFont);
        fontColor(colour, colour);
        // The text starts 23 units in even without an icon, so handles line up.
        printTextRaw(colX + 23 * s, y + 17 * s, z + 1, s, s, 0, u->handle.c_str());
    }
    return row;
}

UIListView* memberView() {
    if (g_view) return g_view;
    g_view = listViewCreate();
    listViewAddColumn(g_view->header.get(), kListHandleColumn, "ChannelUserListViewCaption", 50, 10000, 0);
    listViewSetColumnSort(kListHandleColumn, g_view, &byHandle);
    g_view->rowCallback = &drawMemberRow;
    listViewSetSelectable(g_view, 1);
    listViewSetHoverable(g_view, 1);
    listViewSetMouse(g_view, 1);  // rows take clicks
    return g_view;
}

// The list view shows the tab's members in their order, the selection shared both ways.
void syncView(UIListView* v, const ChatChannel* c) {
    // Compares the view's items with the list by pointer and refills the view when they differ.
    // The size test must come first, because std::equal reads as many items from the view as the
    // list holds.
    if (v->items.size() != g_tab.list.size() ||
        !std::equal(g_tab.list.begin(), g_tab.list.end(), v->items.begin(), [](ChatChannelUser* u, void* item) {
            return static_cast<void*>(u) == item;
        })) {
        listViewClear(v);
        for (ChatChannelUser* u : g_tab.list) listViewAddItem(v, u);
        if (v->sortDescending) listViewResort(v);
    }
    // Set after the refill, so the tab's selection holds whatever listViewClear does to the view's
    // own.
    v->selected = g_tab.selected;
    char caption[256];
    // The translated text goes in as an argument, not as the format, so a percent sign in it is
    // harmless. A longer caption is cut to 255 bytes.
    std::snprintf(caption, sizeof caption, "%s",
                  localizedPrintf((c->mode & kChatModeMayJoin) ? "ChannelUserListViewCaption"
                                                               : "PrivateChannelUserListViewCaption",
                                  int(c->members.size())));
    listViewSetHandleColumnCaption(v->header.get(), caption);
}

}  // namespace

const UIListView* channelMembersView() { return g_view; }

void channelMembersTab(float x, float y, float z, float width, float height, float scale, uint32_t colour,
                       ChatChannel* channel) {
    // Must come first: it refreshes the list and selection that the drawing below uses, and it
    // draws nothing if the tab has nothing to show.
    if (!channelMembersUpdate(channel)) return;
    const ChatChannelUser* me = meOf(channel);
    // Height kept free for the buttons, larger for operators, who have more of them. At scale 1
    // and height 300 an operator's list is 300 - 6 - 83 = 211 high.
    const float buttons = (opOrAdmin(me) ? 83 : 24) * scale;
    const float lx = x + 3 * scale, ly = y + 3 * scale, lw = width - 6 * scale, lh = height - 6 * scale - buttons;
    if (chatJoinedChannels().empty()) {
        printTextEx(lx, ly + 20 * scale, z, scale, scale, 0, "DoNotBelongToAnyChannels");
        return;
    }
    drawFramePlain(0, colour, 1, 6, lx, ly, z, lw, lh, scale);

    UIListView* v = memberView();
    syncView(v, channel);
    listViewSetScale(v, scale);
    listViewSetColour(v, colour);
    const float barRoom = 16 * scale;
    // Room for the scroll bar is kept even when no bar is needed. The lower bound of 0 matters
    // because converting a negative float to an unsigned integer is undefined.
    listViewSetWidth(uint32_t(std::max(0.0f, lw - barRoom)), v->header.get());
    // The column width is given in unscaled units, unlike the header's: with lw 194 and scale 2
    // the header gets 162 and the column 162 / 2 - 20 = 61.
    listViewSetHandleColumnWidth(v->header.get(), std::max(0.0f, lw - barRoom) / scale - 20);
    listViewSetHeight(v, uint32_t(std::max(0.0f, lh)));
    // A list taller than its area gets a scroll bar beside it.
    listViewDisplayScrolled(v, &g_tab.scroll, lx, ly, z, lw, lh, scale);
    // Takes the click over from the view into the tab. Without this, syncView would overwrite the
    // new selection on the next frame. Clearing the flag makes one click set the target once.
    if (v->flags & kListRowClicked) {
        v->flags &= ~kListRowClicked;
        g_tab.selected = static_cast<ChatChannelUser*>(v->selected);
        // The picked member becomes the target by handle and id.
        if (g_tab.selected && VTR_HOOK_INSTALLED(socialTargetHooks(), setByHandle))
            socialTargetHooks().setByHandle(g_tab.selected->handle.c_str(), g_tab.selected->dbId);
    }
    // Comes after the click is taken over, because the menu's rows work on the tab's selection,
    // not on the view's.
    if (g_tab.selected && listViewRightClickedSelected(v)) contextMenu_displayAtMouse(channelMemberMenu());

    float bx = lx;
    const float by = y + height - buttons + 3 * scale;
    // The buttons are computed after the click handling, so they already match a member picked in
    // this frame.
    for (const ChannelMemberButton& b : channelMembersButtons(channel)) {
        // A button is placed by its centre: 88 units wide around bx + 45 in a slot of 92. A
        // disabled one is drawn grey, and the extra test of enabled keeps a click on it from doing
        // anything.
        if (drawGenericButton(0, b.key, nullptr, nullptr, bx + 45 * scale, by + 12 * scale, z + 1, 88 * scale, scale,
                              b.enabled ? 0 : kGenericGrey) &&
            b.enabled) {
            if (std::strcmp(b.key, "ChannelInviteButton") == 0) channelInviteMenuOpen(bx, by + 24 * scale);
            else channelMembersPress(b.key, channel);
        }
        bx += 92 * scale;
        if (bx + 92 * scale > x + width) {
            bx = lx;
        }
    }
}

// The menus stay built, since they hold addresses of static data and no member or channel
// pointers.
void channelMembersResetForTests() {
    g_tab = MembersTab{};
    listViewDestroy(g_view);
    g_view = nullptr;
    g_run = &cmdParseDefault;
}

// Null restores the console parser, so g_run can be called without a check.
void channelMembersSetRunnerForTests(int (*run)(const char* line)) { g_run = run ? run : &cmdParseDefault; }
