// What the arena windows keep between the server's commands, whatever draws them: the arena
// chat history (the last 1,000 lines), the list window's filter, tab data, state value and the
// events it lists, the join window's pending flag and the result window's copy of a ranking
// table. Installed as the arena window services at start-up.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct ArenaRankingTable;

inline constexpr int kArenaChatHistoryMax = 1000;

struct ArenaResultRow {
    int32_t rank;
    std::string name;
    int32_t dbId;
    int32_t side;
    float points;
};
struct ArenaWindowState {
    std::deque<std::string> chatHistory;  // oldest first
    int listFilter = 1;
    int listTabData = 0;
    int listState = 0;
    std::vector<int> listedEventIds;      // the kiosk's events as the list last showed them
    bool joinPending = false;
    // The result window's copy of the table.
    std::vector<ArenaResultRow> results;
    int32_t resultTeamType = 0, resultEventType = 0, resultWeightClass = 0, resultVictoryType = 0;
    std::string resultEventName;
};
ArenaWindowState& arenaWindowState();

void arenaChatHistoryAdd(const char* line);
void arenaListRebuild();
void arenaResultWindowSetTable(const ArenaRankingTable* table);

// Fills the members of the arena window services this state answers.
void arenaWindowStateInstall();
