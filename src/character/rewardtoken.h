// Reward tokens: named counters with a time stamp that the server grants to a player, a
// character or a supergroup; requires expressions ask for them by name.
#pragma once

#include <cstdint>

struct RewardToken {
    const char* reward;  // the name, from the shared string cache
    int32_t val;
    int32_t timer;  // whole seconds since 2000-01-01 on the server-adjusted clock
};

// Names equal without regard to case.
bool rewardtoken_NameIs(const RewardToken* token, const char* name);
// The lowest index of a token of that name in an EArray of tokens; -1 for none or a missing
// argument.
int rewardtoken_FindIndex(RewardToken* const* list, const char* name);
