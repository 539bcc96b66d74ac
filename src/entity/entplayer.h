// Player data and entity strings: the records an entity carries by kind (player data for
// players, a character for players, critters and kind 3, power information for all), the
// friend list, and the two texts a player writes about the character.
#pragma once

#include <cstdint>

#include "entity/entref.h"
#include "protocol/socialcmds.h"

struct Costume;
struct DoorAnimState;
struct Entity;
struct KeyBindStore;
struct Packet;
struct PowerCustList;
struct Tray;

inline constexpr int kEntCostumeSlots = 10;
inline constexpr int kEntPowerCustSlots = 10;
inline constexpr int kEntDescriptionSize = 1024;
inline constexpr int kEntBattleCrySize = 128;
inline constexpr int kEntPopHelpWords = 128;
inline constexpr int kEntPopHelpExtraWords = 5;
inline constexpr int kEntAccountDataBytes = 128;  // the 1,024-bit block of the full update

struct EntPlayer {
    int32_t playerType;     // 0 or 1
    int32_t playerSubtype;  // 2 bits
    int32_t roreduzaroProgress;  // 3 bits
    Tray* tray;
    int32_t titleFlag;
    int32_t titleFlag2;
    int32_t fullUpdateValue;
    int32_t tenBitValues[2];
    char comment[128];
    int32_t sgMode, sgBit2;
    int32_t titleValue1;
    int32_t curCostume;
    int32_t curPowerCust;
    int32_t slotCount;
    int32_t numCostumes;
    int32_t curCostumeShown;       // the slot shown: a copy of curCostume
    int32_t costumeChangeBlocked;  // non-zero while slot changes are not allowed
    uint32_t lastCostumeChange;    // process-clock seconds of the last slot change; 0: none yet
    Costume* costumes[kEntCostumeSlots];
    PowerCustList* powerCustLists[kEntPowerCustSlots];
    Costume* sgCostume;
    uint32_t sgColorMasks[6];  // the supergroup colour codes in use
    int32_t hideEmblem;
    int32_t costumeChangeTarget;
    Costume* pendingCostume;
    uint32_t costumeChangeStart, costumeChangeEnd;
    int32_t titleNumber;
    char titlePrefix[10];
    char commonTitle[32];
    char originTitle[32];
    char specialTitle[128];
    uint32_t badgeTitle;
    int32_t titleColor1, titleColor2;
    char costumeFx[128];
    // Stored as it arrives; never logged or written to a demo.
    uint8_t accountData[kEntAccountDataBytes];
    char afkMessage[48];
    uint32_t popHelpState[kEntPopHelpWords];
    uint32_t popHelpExtra[kEntPopHelpExtraWords];
    int32_t pvpSwitch, pvpBit2;
    int32_t fullUpdateFlag;
    char workshop[32];
    char chatHandle[32];
    // The top and bottom chat masks of a layout older than the chat settings record; 0 when the
    // character never had one. The chat defaults make their first two tabs from them.
    uint32_t chatLegacyMasks[2];
    char primarySetName[128];
    char secondarySetName[128];
    void** rewardList1;  // EArrays of reward entries
    void** rewardList2;
    int32_t titleValue2, titleValue3, titleValue4;
    // The player's stored key bindings and profile name, as the server keeps them (the full
    // update fills it); allocated when first needed.
    KeyBindStore* keyBinds;
    uint8_t altLists;
    int32_t afk;  // bit 0: away
    // The server's entity list of the controlled player and its third reference.
    EntityRef* targetList;
    int32_t targetCount, targetMax;
    EntityRef thirdRef;
    DoorAnimState* doorAnim;  // the walk-in of a door in use; owned
    int32_t taskforceMode;  // from the team block
    int32_t lfgStatus;      // looking for group; from the team block
    int32_t logoutMode;     // where a logout ends: 0 the desktop, 1 the login screen, 2 the characters
    int32_t launcherStage;  // the launcher's data stage last reported (3 bits)
    int32_t newFeatureVersion;  // the newest new-features version shown to the player
};

// The friend list of a player entity (a record of the "Friend" pool); the friends handler of
// the map link fills it.
struct Friend {
    FriendList list;
};

struct EntStrings {
    char description[kEntDescriptionSize];
    char battleCry[kEntBattleCrySize];
};

void entInitPlayerVars(int kind, Entity* e);
void entFreePlayerVars(Entity* e);
// Whether the entity holds per-kind records from entInitPlayerVars.
bool entHasPlayerVars(const Entity* e);
// Whether the player holds the reward token of that name (its two lists, then its supergroup's).
bool entHoldsRewardToken(const Entity* e, const char* name);
// The player data's stored key bindings, made (empty) when missing; null without player data.
KeyBindStore* entPlayerKeyBinds(EntPlayer* pl);

EntStrings* entStrings_Alloc();
void entStrings_Clear(EntStrings* strings);
void entStrings_Free(EntStrings* strings);
void entStrings_Send(Packet* packet, const EntStrings* strings);
void entStrings_Receive(EntStrings* strings, Packet* packet);

// Copies text into a fixed field of size bytes, cut to size - 1 and terminated.
void entCopyField(char* field, int size, const char* text);
