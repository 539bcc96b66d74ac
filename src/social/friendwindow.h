// The friends window (10): its tab list (local friends, the two global tabs while logged in to
// the chat server, the leveling pact while in one, one tab per joined channel), the current tab
// kept by name across rebuilds, and the local friends and leveling-pact lists with their
// selection following the target. The global tabs' contents are the chat server's lists.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Entity;

inline constexpr int kWindowFriendsId = 10;

enum FriendTabKind { kFriendTabLocal, kFriendTabGlobal, kFriendTabIgnore, kFriendTabPact, kFriendTabChannel };

struct FriendTab {
    int kind;
    std::string caption;  // translated; a channel's own name
};

struct FriendRow {
    int dbId;
    std::string name;
    std::string status;  // the map or "FriendOffline"
    bool online;
    uint32_t colour;     // RGBA
};


// Rebuilds the tab list when flagged (keeping the current tab by name); the window's frame step.
void friendWindowUpdateTabs();
const std::vector<FriendTab>& friendWindowTabs();
// The same tabs as a tab control (labels the captions): selecting one through it picks that tab.
struct UITabControl;
UITabControl* friendWindowTabControl();
int friendWindowCurrentTab();
// The player picked tab i.
void friendWindowPickTab(int index);
// Whether only the local friends list is drawn (no chat server, no pact).
bool friendWindowLocalOnly();

void friendWindowShowTab(const char* name);
void friendWindowOpenChannels();
void friendWindowRefresh();
void pactWindowRefresh();
void friendListsFree();
void friendWindowTabsChanged();  // the joined channels changed

// The local friends and the pact members as rows, sorted by name; the selected row is the
// remembered selection.
std::vector<FriendRow> friendLocalRows(const Entity* player);
std::vector<FriendRow> friendPactRows(const Entity* player);
int friendSelectedId();
// A row picked: the entity in the zone becomes the target, else the player by name and id.
void friendSelectRow(const FriendRow& row);
// The target moved: a row of its id is selected, else none.
void friendFollowTarget(const std::vector<FriendRow>& rows);
// "RemoveString": "unfriend" with the selected friend's name; false without a selection.
bool friendRemoveSelected(const Entity* player);
// "LevelingPactLeaveBtn": the leave dialog, only while in a pact.
bool friendPactLeave(const Entity* player);

void friendWindowReset();
