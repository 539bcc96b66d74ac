// The league's derived lists (teams with their members, the focus group), the league window's
// member moves and swaps, and the leveling pact's leave dialog. The availability values are the
// context menus' (0 hidden, 1 disabled, 3 available). Main thread only.
#pragma once

#include <vector>

struct Entity;
struct League;

inline constexpr int kLeagueTeamsMax = 6;
inline constexpr int kLeagueTeamFull = 8;
inline constexpr int kPactLeaveNameChecks = 5;

// Rebuilt from the league record: member indices per team, in the order of each team's first
// member, each list led by its team leader.
void leagueBuildTeamLists(const League* league);
// Drops focus ids no longer in the player's league and lists the member indices of the rest.
void leagueBuildFocusList(const Entity* player);
const std::vector<std::vector<int>>& leagueTeamLists();
const std::vector<int>& leagueFocusIndices();
const std::vector<int>& leagueFocusIds();

bool leagueFocusHas(int dbId);
void leagueFocusSet(int dbId, bool add);

// Swapping selected with firstSide, and moving selected to team index t (t == team count: a
// new team), as the player may.
int leagueSwapRule(const Entity* player, int firstSide, int selected);
int leagueMoveRule(const Entity* player, int selected, int t);
// A dragged member dropped on team t (-1: inside the window outside the teams) or on another
// member; true when a line was sent.
bool leagueDropOnTeam(int dragged, int t);
bool leagueDropOnMember(int dragged, int other);

// The leave dialog: the player types their name; only an exact match leaves.
void levelingPactLeaveConfirm();

// Called when the team lists or the focus group change (the league window's tabs).
void leagueSetChangedCallback(void (*changed)());
void leagueReset();
