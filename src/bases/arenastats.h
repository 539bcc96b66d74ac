// A player's arena statistics: the record of SERVER_ARENA_UPDATE_PLAYER, its network form, and
// the tables built from it in the SMF tag language for a dialog or the info window's statistics
// page.
#pragma once

#include <cstdint>
#include <string>

#include "bases/arenastruct.h"

struct Packet;

inline constexpr int kArenaPlayerNameSize = 128;

struct ArenaPlayer {
    int32_t playerKey;
    int32_t playerKey2;
    int32_t wins, draws, losses;
    int32_t kindWins[kArenaStatsEventKindCount], kindDraws[kArenaStatsEventKindCount],
        kindLosses[kArenaStatsEventKindCount];
    int32_t teamWins[kArenaTeamTypeCount], teamDraws[kArenaTeamTypeCount], teamLosses[kArenaTeamTypeCount];
    int32_t victoryWins[kArenaVictoryTypeCount], victoryDraws[kArenaVictoryTypeCount],
        victoryLosses[kArenaVictoryTypeCount];
    int32_t weightWins[kArenaWeightClassCount], weightDraws[kArenaWeightClassCount],
        weightLosses[kArenaWeightClassCount];
    int32_t ratedWins[kArenaRatingCount], ratedDraws[kArenaRatingCount], ratedLosses[kArenaRatingCount];
    float rating[kArenaRatingCount];
    int32_t provisional[kArenaRatingCount];
    char name[kArenaPlayerNameSize];
};

// The display modes of command 135.
inline constexpr int kArenaStatsRatedDialog = 0;
inline constexpr int kArenaStatsRatedInfo = 1;
inline constexpr int kArenaStatsFullDialog = 2;

ArenaPlayer* ArenaPlayerCreate();
void ArenaPlayerDestroy(ArenaPlayer* player);

void arenaPlayerSend(Packet* packet, const ArenaPlayer* player);
void arenaPlayerReceive(Packet* packet, ArenaPlayer* player);

// The rated table (modes 0 and 1) and the full table (mode 2), exact SMF.
std::string arenaPlayerRatedTable(const ArenaPlayer* player);
std::string arenaPlayerFullTable(const ArenaPlayer* player);

// Handler of command 135: mode, record, then the table shown by mode (any other mode shows
// nothing; the record is read whole either way).
void arenaReceivePlayerStats(Packet* packet, int id);
