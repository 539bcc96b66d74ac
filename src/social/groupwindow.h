// The team window (6) and the league window (115): what each member frame shows, the window's
// size, member selection, the league tabs, and the looking-for-group panel shown while alone
// (status and comment). What they need of the HUD (the target) comes through GroupWindowHooks.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct Entity;
struct UITabControl;

inline constexpr int kWindowTeamId = 6;
inline constexpr int kWindowLeagueId = 115;
inline constexpr int kGroupCommentMax = 128;
inline constexpr float kGroupRowHeight = 24;

struct GroupMemberFrame {
    float x, y, z;
    float width;
    float scale;
    float health, absorb, endurance;  // fractions 0..1
    uint32_t borderColour;
    std::string name;
    bool selected;
    bool activePlayer;
    bool healthUnknown;
    int leaderKind;  // 0 none, 1 team leader, 2 team leader in a league, 3 league leader
    const char* classIcon;
    int memberIndex;
    bool highlighted;
    bool compact;
    int windowId;
    bool oldStyle;
};

struct GroupWindowHooks {
    // The HUD's target: an entity, or a player known by id and name.
    void (*targetEntity)(Entity* e) = nullptr;
    void (*targetById)(const char* name, int dbId) = nullptr;
    int (*targetDbId)() = nullptr;
};
void groupWindowSetHooks(const GroupWindowHooks& hooks);
const GroupWindowHooks& groupWindowHooks();

// value / max, 0 when the maximum is 0 or less, held to 0..1.
float groupFraction(float value, float max);
// Health, absorb and endurance of a member entity on this map (no character: unknown).
void groupMemberFrameFill(const Entity* e, GroupMemberFrame* frame);
// A member on this map with 0 hit points.
bool groupMemberDead(const Entity* e);
// The name as the league window shows it: over 15 characters (12 beside a leader icon) it is
// cut to 14 (11) and ends in "*".
std::string groupLeagueShownName(const char* name, bool leaderIcon);
// The window's width: 165 (team) or 125 (league) a column, 220 in the old style, times scale.
float groupWindowWidth(int window, float scale, int columns, bool oldStyle);
// Members shown: the team's (a team below 2 counts as none), the league's or its tab's.
int groupWindowMemberCount(int window, const Entity* player);

// Targets the member at the 1-based position of the team; false when nothing was selected.
bool teamSelectMember(int position, int team);

// The team window's details flag; a change goes to the map server as "buffs %i".
bool groupDetails();
void groupSetDetails(bool on);
void groupDetailsFromServer(bool on);
// The looking-for-group panel: choosing status row i stores its bits and sends "lfgset %i";
// committing the comment stores it (line breaks become blanks) and sends "comment %s".
void groupLfgChoose(int statusRow);
void groupCommentCommit(const char* text);
// "FindMember": the search window opens in this window's mode.
void groupFindMember(int window);

// The league window's tabs: "AllString", "FocusGroupString" while the focus group is not empty,
// then "1".."6"; the tab selected last stays selected.
UITabControl* groupTabControl();
void groupTabsRebuild();
// The map server's league update and the league's end.
void leagueWindowRefresh();
void leagueWindowFree();
// Back to the login screen: the comment box goes.
void groupEditReset();
void groupWindowReset();

// Draw functions: windows 6 and 115 (the current window says which), 26 and 10.
int groupWindow();
int lfgWindow();
int friendWindow();
// One member frame: its border, health and endurance bars and name.
void groupMemberFrameDraw(const GroupMemberFrame& frame);
