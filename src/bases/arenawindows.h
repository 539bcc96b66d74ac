// What the arena's game side needs of the arena windows (creation, list, result and join
// windows), which live in the other share of the subsystem and are not built yet. Each member
// left null does nothing or answers its neutral value; the window code installs its own members
// (take the table, set, put it back).
#pragma once

struct ArenaRankingTable;

struct ArenaWindowServices {
    // The creation window's controls set from the working event (arenaEditEvent).
    void (*createRefresh)() = nullptr;
    // The list window: rebuild its lists from the kiosk events; its filter value (neutral 1) and
    // the data of its selected tab (neutral 0); select the tab that carries a tab's data; reset
    // the one state value the kiosk's opening resets.
    void (*listRebuild)() = nullptr;
    int (*listFilter)() = nullptr;
    int (*listTabData)() = nullptr;
    void (*listSelectTab)(int tabData) = nullptr;
    void (*listResetState)() = nullptr;
    // The result window copies what it keeps of a received table.
    void (*resultSetTable)(const ArenaRankingTable* table) = nullptr;
    // A line for the arena chat history (markup: texts from outside arrive escaped).
    void (*chatHistoryAdd)(const char* line) = nullptr;
    // The join window's pending flag cleared.
    void (*joinClearPending)() = nullptr;
    // The player menu's arena invitation row for a player (0 hidden, 1 shown inactive, 3 active).
    int (*inviteState)(int dbId) = nullptr;
};
// What a report of a missing member says is lost.
inline const char* standInLost(const ArenaWindowServices*) { return "the arena windows stay as they were"; }

void arenaSetWindowServices(const ArenaWindowServices& table);
const ArenaWindowServices& arenaWindowServices();
void arenaResetWindowServices();

// The calls, each with its neutral answer.
void arenaWindowCreateRefresh();
void arenaWindowListRebuild();
int arenaWindowListFilter();
int arenaWindowListTabData();
void arenaWindowListSelectTab(int tabData);
void arenaWindowListResetState();
void arenaWindowResultSetTable(const ArenaRankingTable* table);
void arenaWindowChatHistoryAdd(const char* line);
void arenaWindowJoinClearPending();
int arenaWindowInviteState(int dbId);
