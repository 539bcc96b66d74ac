// Reward-token look-ups.
#include "character/rewardtoken.h"

#include "core/earray.h"
#include "core/nocase.h"

bool rewardtoken_NameIs(const RewardToken* token, const char* name) {
    return token && token->reward && name && nocase::equal(token->reward, name);
}

int rewardtoken_FindIndex(RewardToken* const* list, const char* name) {
    if (!list || !name) return -1;
    for (int i = 0; i < eaSize(&list); ++i) {
        if (rewardtoken_NameIs(list[i], name)) return i;
    }
    return -1;
}
