// The team window (6) and the league window (115): what each member frame shows, the window's
// size, member selection, the league tabs, and the looking-for-group panel shown while alone
// (status and comment). What they need of the HUD (the target, its menus) comes through SocialTargetHooks.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct AtlasTex;
struct ComboBox;
struct Entity;
struct UIEdit;
struct UITabControl;

inline constexpr int kWindowTeamId = 6;
inline constexpr int kWindowLeagueId = 115;
inline constexpr int kGroupCommentMax = 128;
inline constexpr float kGroupRowHeight = 24;
inline constexpr int kDeadCycle = 90;
inline constexpr float kGroupScaleMax = 5;
// The league window's two flags.
inline constexpr int kLeagueSeveralColumns = 1;
inline constexpr int kLeagueCompact = 2;
// What the league window shows: every team, the focus group, or team index 0..5.
inline constexpr int kGroupViewAll = -1;
inline constexpr int kGroupViewFocus = -2;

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

// The member's class icon: "League_icon_v_" and the class name after its first "_" (the whole
// name without one), "_dead" for a dead member; else "League_icon_" with that suffix; a dead
// member without either gets "teamup_skull.tga". Kept per entity id; null without a class.
AtlasTex* groupMemberIcon(const Entity* e, bool dead);
// The border of a member on this map: the health colour, pulsing 990000 / ff0000 over 90 frames
// (offset by the member's index) at 0 hit points.
uint32_t groupMemberBorder(const Entity* e, float health, int index, int frame);
// The frame's health tooltip text (translated): unknown, health and absorb, or health alone;
// the player's own frame adds a line "ThisIsActivePlayer".
std::string groupHealthTip(const GroupMemberFrame& frame);
// The windows' tooltips, one slot each (kept by the tooltip list, freed by groupWindowReset):
// the member frames and their leader icons by frame place, the buttons, the exit and
// "FindMember". Refreshed every frame with a message key, or text shown as written.
inline constexpr int kGroupTipFrame = 0;
inline constexpr int kGroupTipLeader = kGroupTipFrame + 48;
inline constexpr int kGroupTipButton = kGroupTipLeader + 48;
inline constexpr int kGroupTipExit = kGroupTipButton + 9;
inline constexpr int kGroupTipFindMember = kGroupTipExit + 1;
inline constexpr int kGroupTipCount = kGroupTipFindMember + 1;
void groupToolTip(int slot, float x, float y, float width, float height, const char* text, bool verbatim, int window);

// The league window's flags (several columns, compact), columns (1 .. the team count) and what
// it shows.
int groupLeagueFlags();
void groupLeagueToggle(int flag);
int groupLeagueColumns();
void groupLeagueStepColumns(int delta);
int groupLeagueView();
// The team index of column c when the league's teams are spread over n columns (teams in order,
// one column after another).
int groupLeagueColumnOf(int team, int teams, int columns);

// The league window's member drag: started on a member frame, dropped on a team column (team
// index, -1 outside the teams) or on another member (by database id). 0 when none.
int groupDraggedMember();
void groupDragStart(int dbId);
bool groupDragDrop(int team, int otherDbId);
void groupDragCancel();

// The resize handle: a drag of dy pixels from the scale at its start, held to min .. 5.
float groupResizeScale(float startScale, float startHeight, float dy, float minScale);

// The looking-for-group panel's status box (built on first use, showing the stored status) and
// comment box; a status picked in the box goes through groupLfgChoose.
ComboBox* groupStatusCombo();
void groupStatusComboSync();
UIEdit* groupCommentBox();
// The box had the focus and lost it this frame: commit its text.
void groupCommentFocusStep(bool focused);

// A button of the windows' sets: its tooltip, the menu row whose state enables it (null: always),
// what it does (a menu row on the selected member, else a console line), its icon, its caption
// key and the art over its icon (either may be null).
struct GroupButton {
    const char* tip;
    const char* checkRow;
    const char* menuRow;
    const char* line;
    const char* icon;
    const char* caption;
    const char* overlay;
};
enum GroupButtonSet { kGroupTeamButtons, kGroupLeagueTeamButtons, kGroupLeagueButtons, kGroupButtonSets };
inline constexpr int kGroupButtonsPerSet = 3;
const GroupButton* groupButtons(int set);
bool groupButtonEnabled(const GroupButton& button);
void groupButtonPress(const GroupButton& button);
// Which sets the window shows the player: the team window's (team leader of a team of 2 or more),
// the league-team set (a team leader whose team has 2 or more), the league set (league leader).
bool groupShowsButtons(int window, const Entity* player, int set);

// A member frame clicked: the member's entity on this map becomes the target (the player's own
// frame shows "CanSelectSelf"), else the member by name and id. Right-clicked: the same, then
// the target's menu.
bool groupSelectMember(int dbId, const char* name);
void groupMemberMenu(int dbId, const char* name);
// A dragged inspiration or enhancement released over the frame of a member on this map goes to
// that member; true when it was given (the drag ends).
bool groupGiftDrop(int dbId);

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
// One member frame: its border, health and endurance bars, class and leader icons and name.
void groupMemberFrameDraw(const GroupMemberFrame& frame);
