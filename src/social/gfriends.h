// Global friends and the global ignore list of the player's chat handle: the two mirrors the chat
// service's friend and ignore messages keep, and the friends window's two tabs that show them
// with their buttons, row menus and the expanded header. The lists change only when the service
// reports a change; the buttons and menus send text commands (every foreign handle or name one
// quoted argument). Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct ContextMenu;
struct UIListView;

inline constexpr int kGlobalFriendTextMax = 127;
inline constexpr int kGlobalStatusTextMax = 999;
inline constexpr int kGlobalEntryFieldMax = 21;  // the add dialogs' text fields
inline constexpr int kFriendsWindowId = 10;

enum GlobalFriendStatus : int { kGlobalOffline = 0, kGlobalOnline = 1, kGlobalPlaying = 2 };

// One global friend, from the pool "GlobalFriend".
struct GlobalFriend {
    std::string name;  // the character's, while playing
    std::string handle;
    std::string shard;
    std::string map;  // a message key or a plain name
    std::string archetype, origin;  // message keys
    int level = 0;
    int teamSize = 0;
    int dbId = 0;
    int sameShard = 0;
    int status = kGlobalOffline;
    int number = 0;  // the service's second "Friend" parameter, kept and unused
};

struct GlobalIgnore {
    std::string handle;
    int flags = 0;
    int id = 0;  // the ignored player's id as the service reported it; 0 none
};

// ---- The lists
int gfriendCount();
GlobalFriend* gfriendAt(int index);  // arrival order; null outside
GlobalFriend* gfriendFindByHandle(const char* handle);  // the last match, no case
GlobalFriend* gfriendFindOnShard(const char* name);     // the first playing here by that name
GlobalFriend* gfriend_Alloc(const char* handle, int number);
void gfriendRemove(GlobalFriend* record);
void gfriendRemoveAll();
// "ReallyRemoveFriend" about the text; yes runs "gunfriend" with it ("@" first for a handle).
void gfriendRemoveConfirm(const char* text, bool isHandle);

int gignoreCount();
const GlobalIgnore* gignoreAt(int index);
int gignoreFind(const char* handle);  // index from the end, no case; -1
int gignoreFindById(int id);          // -1 for ids of 0 and below
void gignoreAdd(const char* handle, int id);
void gignoreRemove(const char* handle);
void gignoreRemoveAll();
void ignoreWindowRefresh();

// ---- The chat service's messages (the chat client's hooks)
// "Friend": the status text empty (offline), "Online", or the seven status words of a player.
void gfriendReceiveStatus(const char* handle, const char* number, const char* status, const char* shard);
bool gfriendReceiveRemove(const char* handle);  // "UnFriend"; false when no such friend
void gfriendReceiveRename(const char* from, const char* to);  // "Name" of another handle
void gfriendReceiveLogin();  // both lists emptied

// ---- The friends window's global tabs
// The global part of the friends window's refresh: the selected handle remembered, the selection
// cleared, the list rebuilt on its next frame.
void gfriendListRefresh();
// The tab draw functions (the friends window gives them the area under its tab list).
void globalFriendsTab(float x, float y, float z, float width, float height, float scale, uint32_t colour);
void globalIgnoreTab(float x, float y, float z, float width, float height, float scale, uint32_t colour);
// While expanded, built and window 10 fully open: its width follows the full header.
void friendWindowFitGlobal();
// Another tab was picked: the compact header and the remembered width come back.
void friendWindowCollapseGlobal();
bool gfriendListExpanded();
void gfriendSetExpanded(bool expanded);
bool gfriendListPendingRebuild();
// The list views go (they are made again when drawn).
void gfriendListsFree();

// What the tabs decide, apart from the drawing.
uint32_t gfriendRowColour(const GlobalFriend* f, bool selected);
// A cell's text: "Handle", "Status", "Shard", "Map", "Level", "Archetype", "Origin", "TeamSize".
std::string gfriendCellText(const GlobalFriend* f, const char* column);
UIListView* gfriendListView();  // the friends window's list the widgets reach
GlobalFriend* gfriendSelected();
const GlobalIgnore* gignoreSelected();
void gfriendSelect(GlobalFriend* f);  // as a click on its row (targets it)
void gignoreSelect(const GlobalIgnore* entry);
// The row menus: 0 for a friend who is offline, 1 for one online or playing elsewhere; the
// ignore row menu.
ContextMenu* gfriendRowMenu(int which);
ContextMenu* gignoreRowMenu();
// The buttons' actions.
void gfriendVisibilityClicked();
void gfriendAddClicked();
void gfriendRemoveClicked();
void gignoreAddClicked();
void gignoreRemoveClicked();

void gfriendsResetForTests();
