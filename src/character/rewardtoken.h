// Reward slots and reward tokens. A reward slot names one reward item by type and name
// (enhancements and concepts hold them as components, the invention update carries them); a
// reward token is a named counter with a time stamp that the server grants to a player, a
// character or a supergroup, and that requires expressions ask for by name.
#pragma once

#include <cstdint>

struct Entity;
struct Packet;

enum RewardItemType : int {
    kRewardItemType_Power = 0,
    kRewardItemType_Salvage = 1,
    kRewardItemType_Concept = 2,
    kRewardItemType_Proficiency = 3,
    kRewardItemType_DetailRecipe = 4,
    kRewardItemType_Detail = 5,
    kRewardItemType_Token = 6,
    kRewardItemType_RewardTable = 7,
    kRewardItemType_RewardTokenCount = 8,
    kRewardItemType_IncarnatePoints = 9,
    kRewardItemType_Count = 11,
};

inline constexpr int kRewardPoolChunk = 64;
inline constexpr int kRewardSlotPackWidth = 1;

struct RewardSlot {
    int32_t type;
    const char* name;  // owned by the item's definition
};

struct RewardToken {
    const char* reward;  // the name, from the shared string cache
    int32_t val;
    int32_t timer;  // whole seconds since 2000-01-01 on the server-adjusted clock
};

// ---- Reward slots ----

RewardSlot* rewardslot_Create(int type, const char* name);
void rewardslot_Destroy(RewardSlot* slot);
// For a listed type: a new slot, or the given one set; otherwise the slot as it was.
RewardSlot* rewardslot_Init(RewardSlot* slot, int type, const char* name);
bool rewardslot_TypeValid(int type);
bool rewardslot_IsValid(const RewardSlot* slot);
// Valid slots before the first invalid one, at most count.
int rewardslot_CountValid(const RewardSlot* slots, int count);
// Ids of salvage, proficiencies and detail recipes; 0 otherwise or when not found.
int rewardslot_GetItemId(const char* name, int type);
const char* rewardslot_GetItemName(int type, int id);
const char* rewardslot_TypeName(int type);
// Type and item id, each packed with start width 1; 0 and 0 without a slot.
void rewardslot_Send(const RewardSlot* slot, Packet* packet);
// Reads a type and an id. An unlisted type leaves the slot untouched (and returns it); else
// fills the given slot or makes one, with the id's name (none for an unknown id).
RewardSlot* rewardslot_Receive(RewardSlot* slot, Packet* packet);

// ---- Reward tokens ----

RewardToken* rewardtoken_Create();
RewardToken* rewardtoken_Copy(const RewardToken* token);
void rewardtoken_Destroy(RewardToken* token);
// Names equal without regard to case.
bool rewardtoken_NameIs(const RewardToken* token, const char* name);
// The lowest index of a token of that name in an EArray of tokens; -1 for none or a missing
// argument.
int rewardtoken_FindIndex(RewardToken* const* list, const char* name);
// An existing token gets the time now (its value stays); else a new one is appended. Its
// index; -1 for a missing argument.
int rewardtoken_Award(RewardToken*** list, const char* name, int value);
int rewardtoken_AwardTo(int value, const char* name, RewardToken*** list);
// Removes and destroys the token; true when one was there.
bool rewardtoken_Remove(const char* name, RewardToken*** list);
// From the player data's first list, its second list, then the supergroup's.
RewardToken* rewardtoken_Find(const Entity* e, const char* name);
