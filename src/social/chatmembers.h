// The channel members tab: a joined channel's members with their rights, the operators' buttons
// (silence, kick, promote, open or close the channel, invite) and leaving; and the invite and
// member menus' rules and requests. Every request is a console line for the chat server; the
// list changes only when the server reports it. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ChatChannel;
struct ChatChannelUser;

inline constexpr int kChatChannelInviteCap = 2500;  // invitations stop at this many members
inline constexpr int kChatModeMayJoin = 1, kChatModeMaySend = 2, kChatModeOp = 4, kChatModeAdmin8 = 8;

// ---- Rights (me: the player's own membership; target: the selected member)
// The player's own membership: the member of the player's handle, else the channel's own record.
const ChatChannelUser* channelOwnMembership(const ChatChannel* channel);
// The player operates the channel: their membership has the operator or administrator bit.
bool channelOperated(const ChatChannel* channel);
bool chatChannelRightsOver(const ChatChannelUser* me, const ChatChannelUser* target);
bool chatChannelMaySilence(const ChatChannelUser* me, const ChatChannelUser* target);
bool chatChannelMayUnsilence(const ChatChannelUser* me, const ChatChannelUser* target);
bool chatChannelMayKick(const ChatChannelUser* me, const ChatChannelUser* target);
bool chatChannelMayMakeOperator(const ChatChannelUser* me, const ChatChannelUser* target);
bool chatChannelCanInvite(const ChatChannel* channel);

// ---- The tab's list
void channelMembersChanged(ChatChannel* channel);
void channelMembersRefresh();
void channelMembersReset();
ChatChannel* channelMembersShown();
void channelMembersShow(ChatChannel* channel);
void channelMembersForgetUser(ChatChannelUser* user);
// The displayed channel for this frame: rebuilds the list when it changed or was flagged, the
// remembered member selected again. False when the tab shows nothing (no channel, no own
// membership yet, or no chat server).
bool channelMembersUpdate(ChatChannel* channel);
const std::vector<ChatChannelUser*>& channelMembersList();  // by handle without case
ChatChannelUser* channelMembersSelected();
void channelMembersSelect(ChatChannelUser* user);
bool channelMembersRebuildPending();

// A member row's icon (null for none) and text colour.
const char* channelMemberIcon(const ChatChannelUser* user);
uint32_t channelMemberColour(const ChatChannelUser* user, bool selected);

// The button row, in order. mode is what the button sends ("-send", "-join", ...).
struct ChannelMemberButton {
    const char* key;
    bool enabled;
};
std::vector<ChannelMemberButton> channelMembersButtons(const ChatChannel* channel);
void channelMembersPress(const char* key, const ChatChannel* channel);

// ---- Requests
void channelSetUserMode(const char* mode, const char* handle);  // on the displayed channel
void channelSetMode(const char* mode, const char* channelName);
void channelInviteByName(const char* channel, const char* name);
void channelInviteGlobalFriends(const char* channel);
void channelInviteTeam(const char* channel);
void channelInviteSupergroup(const char* channel, int lowestRank);

// Who a menu invites: a character or player name, a global handle, a database id.
struct ChannelInviteTarget {
    std::string name;
    std::string handle;
    int dbId = 0;
};
// Whether the target may be invited into the channel (room, rights, not yet a member).
bool channelInviteEntryEnabled(const ChatChannel* channel, const ChannelInviteTarget& target);
// Entry n of the channel-invite sub-menu (the n-th joined channel).
void channelInviteSubmenuRun(int index, const ChannelInviteTarget& target);
// The invite menu's entries: 0 hidden, 1 disabled, 3 enabled.
struct ChannelInviteState {
    bool haveGlobalFriends = false;
    bool inTeam = false;
    int supergroupRank = 0;
};
int channelInviteMenuVisibility(int entry, const ChannelInviteState& state);  // 0..3: the table's rows

// The menus, built on first use: the member menu (on the selected member), the invite menu
// (on the displayed channel) and the channel-invite sub-menu (one row per joined channel, on
// the current target) that other player menus reuse.
struct ContextMenu;
ContextMenu* channelMemberMenu();
ContextMenu* channelInviteMenu();
ContextMenu* channelInviteSubmenu();
void channelInviteMenuOpen(float x, float y);

// The tab's draw function (the friends window calls it for each joined channel's tab).
void channelMembersTab(float x, float y, float z, float width, float height, float scale, uint32_t colour,
                       ChatChannel* channel);

// The tab's list view (one column, "UserHandleColumn"), null before the tab was first drawn.
struct UIListView;
const UIListView* channelMembersView();

void channelMembersResetForTests();
void channelMembersSetRunnerForTests(int (*run)(const char* line));
