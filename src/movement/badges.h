// Badges: the definition sets with their lookups, the player's status word per badge and the
// texts that go with it, the server's badge updates, the recent list and the monitor list the
// player watches. Main thread only.
#pragma once

#include <cstdint>

struct Entity;
struct Packet;
typedef struct StashTableImp* StashTable;
struct ParseTableRow;

inline constexpr int kBadgeMax = 4096;
inline constexpr int kSgBadgeMax = 1050;
inline constexpr int kSgBadgeWords = 2000;
inline constexpr int kBadgeMonitorMax = 10;
inline constexpr int kBadgeRecentMax = 50;
inline constexpr int kBadgeMonitorCommand = 177;

inline constexpr uint32_t kBadgeWordOwned = 0xe00fffffu;
inline constexpr uint32_t kBadgeOwned = 1u << 31;
inline constexpr uint32_t kBadgeVisible = 1u << 30;
inline constexpr uint32_t kBadgeHinted = 1u << 29;
inline constexpr uint32_t kBadgeDefined = 1u << 28;
inline constexpr uint32_t kBadgeCleared = 1u << 27;
inline constexpr uint32_t kBadgeProgress = 0xfffffu;
inline constexpr int32_t kBadgeMonitorSupergroup = 1 << 16;

enum BadgeCollection : int { kBadge, kMarket, kSuperPack, kIncarnate, kSupergroup };

struct BadgeDef {
    int32_t index;
    const char* name;
    int32_t collection;
    int32_t category;
    const char* displayText;
    const char* displayTextVillain;
    const char* displayHint;
    const char* displayHintVillain;
    const char* displayButton;
    const char* steamExport;
    // The rest of the file record; this client keeps them for the badge window.
    const char* fileName;
    const char* displayTitle;
    const char* displayTitleVillain;
    const char* icon;
    const char* villainIcon;
    const char* reward;
    const char* hinted;
    const char* visible;
    const char* requirement;
    const char* meter;
    const char* revoke;
    const char* buttonReward;
    int32_t doNotCount;
    const char* displayPopup;
    const char* awardText;
    int32_t awardTextColor[4];
    const char* contacts;
    int32_t badgeValues;
};

// A definition file's records.
struct BadgeDefList {
    BadgeDef** defs;
};
extern const ParseTableRow ParseBadgeDef[];
extern const ParseTableRow ParseBadgeDefList[];

struct BadgeDefSet {
    const BadgeDef* const* defs;  // EArray, owned by the loader
    StashTable byName;
    StashTable byIndex;
    int32_t maxIndex;
    int32_t limit;
    bool loadedCleanly;
};

// The two sets: the player's badges and the supergroup's.
BadgeDefSet& badgeDefs();
BadgeDefSet& badgeSgDefs();
// Builds a set's lookups over defs (numbers at or above the limit are reported once and mark
// the set as not loaded cleanly), then rebuilds the player's words.
void badgeDefSetBuild(BadgeDefSet* set, const BadgeDef* const* defs, int limit);
void badgeDefSetClear(BadgeDefSet* set);

struct BadgeMonitorEntry {
    int32_t id;  // bit 16: a supergroup badge; 0: empty
    int32_t order;
};
struct BadgeRecent {
    uint16_t id;
    uint32_t time;
};

struct BadgeState {
    uint32_t words[kBadgeMax];
    uint32_t sgWords[kSgBadgeWords];
    char* displayText[kBadgeMax];  // EStrings
    char* buttonText[kBadgeMax];
    char* awardText[kBadgeMax];
    char* sgDisplayText[kSgBadgeMax];
    char* sgAwardText[kSgBadgeMax];
    int32_t windowValue;
    BadgeRecent recent[kBadgeRecentMax];
    BadgeMonitorEntry monitor[kBadgeMonitorMax];
};
BadgeState& badgeState();

// The side the player is on, from the subsystems above. Null: heroes.
struct BadgeHooks {
    bool (*isVillain)(const Entity* e) = nullptr;
};
void badgeSetHooks(const BadgeHooks& hooks);
const BadgeHooks& badgeHooks();

void badgeReceiveUpdate(Packet* packet, Entity* e);
void badgeReceiveMonitorUpdate(Packet* packet, Entity* e);
void badgeMonitorSend(Packet* packet);
bool badgeMonitorAdd(int id, bool supergroup);
bool badgeMonitorContains(int id, bool supergroup);
bool badgeIsMonitorable(int id, bool supergroup);
void badgeMonitorTidy();
// All words cleared, then the defined bit for every definition.
void badgeRebuildWords();

const BadgeDef* badgeFromName(const BadgeDefSet* set, const char* name);
const BadgeDef* badgeFromIndex(const BadgeDefSet* set, int index);
int badgeGetIdxFromName(const char* name);  // -1 for none
bool badgeExists(const char* name);
bool badgeOwnedByName(const char* name);
const char* badgeGetCategoryText(int collection, int category, bool villain);
const char* badgeGetCollectionText(int collection);

// Folder tried for an attribute file that the game data lacks (a developer's local copy), e.g.
// "c:/vtr_data/attributes". Null (the default): none.
void badgeSetAttributeFallbackFolder(const char* folder);
// Loads one set from its bin (binName; null: the text file defFile) through the shared block
// "DEFS_<binName>", numbers it from attributeFile ("number name" per line, as the other attribute files; a definition the file
// lacks gets the next number after the largest read; "ERROR: Can't open %s\n" when neither the
// file nor its fallback opens) and builds the set's lookups. True when the file loaded and every
// number fits.
bool badgeLoadDefSet(BadgeDefSet* set, BadgeDefList* list, const char* defFile, const char* binName,
                     const char* attributeFile, int limit);
// One set from a definition file (its cache named after it) into the player's or the
// supergroup's set, which keeps the records; the definition load calls it for each.
bool badgeLoadDefFile(bool supergroup, const char* defFile, const char* attributeFile, int limit);
// Both sets: "defs/badges.def" and "defs/supergroup_badges.def".
bool badgeLoadDefs();

// Frees the texts and clears the state and the sets (tests, map changes).
void badgeResetForTests();
