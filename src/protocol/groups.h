// The player's team, league and supergroup as the map server sends them: the blocks of the
// player's own entity update that fill them, the chat notices they raise, and the supergroup
// commands around registration, costume, prestige and permissions.
//
// The entity subsystem keeps the records in the player's entity and calls the three readers at
// their places in the update over a PlayerGroups made of them; the game commands read the
// player's groups through a view of the same records (GameCmdServices::playerGroups).
#pragma once

#include <cstdint>

struct Packet;
struct RecipeInvItem;
struct RewardToken;

inline constexpr int kTeamMembersMax = 8;
inline constexpr int kLeagueMembersMax = 48;
inline constexpr int kGroupMemberNameSize = 64;   // 63 characters
inline constexpr int kMemberMapNameSize = 256;
inline constexpr int kSupergroupRanks = 7;
inline constexpr int kSupergroupRanksChecked = 5;  // ranks 5 and above hold every permission
inline constexpr int kSupergroupAllies = 10;
inline constexpr int kSupergroupTextSize = 256;
inline constexpr int kSupergroupDescriptionSize = 512;
inline constexpr int kSupergroupEmblemSize = 128;
inline constexpr int kSupergroupTitleSize = 64;
inline constexpr int kSgStatsNameSize = 32;
inline constexpr int kSgStatsZoneSize = 256;
inline constexpr int kSupergroupTypeVillain = 1;
inline constexpr int kChatTypeTeamNotice = 3;
inline constexpr int kChatTypeSupergroupNotice = 9;
inline constexpr int kMenuGame = 30;

// The supergroup registration state, which the supergroup windows drive.
inline constexpr int kSgRegistrationIdle = 0;
inline constexpr int kSgRegistrationSent = 2;
inline constexpr int kSgRegistrationAccepted = 3;
inline constexpr int kSgRegistrationRefused = 4;

struct Teamup {
    int leaderId;
    int memberCount;
    int teamLevel;      // on the scale of a character's own level
    int teamValueB;     // a member's database id, 0 for none
    int activePlayerId;
    int memberIds[kTeamMembersMax];
    int memberOnMap[kTeamMembersMax];
    char memberNames[kTeamMembersMax][kGroupMemberNameSize];
};

struct League {
    int leaderId;
    int memberCount;
    int memberIds[kLeagueMembersMax];
    int memberOnMap[kLeagueMembersMax];
    char memberNames[kLeagueMembersMax][kGroupMemberNameSize];
    // The database id of the member's team leader (-1 none); one value, one team.
    int memberTeams[kLeagueMembersMax];
    int memberFlagB[kLeagueMembersMax];  // the league window moves no member whose flag is set
};

struct SupergroupRank {
    char title[kSupergroupTitleSize];
    uint32_t permissions;
};

struct SupergroupAlly {
    int id;  // 0: an empty entry
    int noSend;
    int minTalkRank;
    char name[kSupergroupTitleSize];
};

struct SupergroupMemberInfo {
    int dbId;
    int rank;
};

struct Supergroup {
    char name[kSupergroupTextSize];
    char motd[kSupergroupTextSize];
    char motto[kSupergroupTextSize];
    char description[kSupergroupDescriptionSize];
    char emblem[kSupergroupEmblemSize];
    uint32_t colours[2];
    int influence, fieldC, prestige, fieldD, fieldE;
    int rentAmount;      // above 0 while rent is owed
    uint32_t rentDue;    // seconds since 2000
    int type;            // kSupergroupTypeVillain, else a hero group
    int valueH;
    int itemOfPowerMounts;
    uint32_t demoteTimeout;  // seconds
    int allianceMinTalkRank;
    SupergroupRank ranks[kSupergroupRanks];
    SupergroupAlly allies[kSupergroupAllies];
    SupergroupMemberInfo** roster;  // EArray
    int baseEntryPermissions;       // bit 1 coalition, bit 2 the leader's teammates
    // Kept by the entities' supergroup rules and freed through supergroupSetContentsFree.
    RewardToken** tokens;
    void** specialItems;
    int* badges;  // int EArray, by badge index; the top bit: owned
    RecipeInvItem** recipeItems;
    void* taskStatus;
};

struct SupergroupStats {
    char name[kSgStatsNameSize];
    int dbId;
    int rank;
    int level;              // 0-based
    uint32_t lastOnline;    // seconds since 2000
    int online;
    char archetype[kSgStatsNameSize];
    char origin[kSgStatsNameSize];
    uint32_t joined;
    uint32_t prestige;
    int side;               // on the scale of the supergroup type
    char zone[kSgStatsZoneSize];  // members online only
};

// What the player's record holds of the three groups.
struct PlayerGroups {
    int teamId;            // 0: no team
    Teamup* teamup;
    int taskforceMode;
    int lfgStatus;         // looking for group
    int leagueId;          // 0: no league
    League* league;
    int supergroupId;
    int supergroupMode;
    Supergroup* supergroup;
    SupergroupStats** memberStats;  // EArray, for the supergroup window
    SupergroupStats ownStats;       // the player's own entry (its rank)
};

// ---- Readers of the player's entity update

void receiveActivePlayer(Packet* packet, PlayerGroups* groups);
void leagueReceive(Packet* packet, PlayerGroups* groups);
void receiveSupergroup(Packet* packet, PlayerGroups* groups);
// The friends and leveling-pact lists rebuild; the leveling-pact reader of the entity update
// calls it before it creates or frees the pact record.
void pactListsRefresh();

// ---- Records

Teamup* teamupCreate();
void teamupDestroy(Teamup* team);
League* leagueCreate();  // every member's team -1, flag B 0
void leagueDestroy(League* league);
Supergroup* supergroupCreate();
void supergroupDestroy(Supergroup* sg);
// What frees the contents the entities keep in a supergroup, run by supergroupDestroy first.
void supergroupSetContentsFree(void (*freeContents)(Supergroup* sg));
// Zeroed records from the pools "SupergroupStats" and "SupergroupMemberInfo", and their return.
SupergroupStats* sgStatsCreate();
void sgStatsDestroy(SupergroupStats* stats);
SupergroupMemberInfo* sgMemberInfoCreate();
void sgMemberInfoDestroy(SupergroupMemberInfo* member);
void sgStatsListFree(SupergroupStats*** list);
// Frees every record and clears the ids.
void groupsFree(PlayerGroups* groups);

// The map name of a team (or league) member slot, as the member's details last gave it.
const char* teamMemberMapName(int slot);
const char* leagueMemberMapName(int slot);

// ---- Supergroup state

void groupsInstallHandlers();

int sgRegistrationState();
void sgRegistrationSetState(int state);
// -1 unknown (the start), 0 no, 1 yes.
int sgPermissionsFlag();
void sgPermissionsSetGranted();
bool sgPermissionsGranted();
void uiNet_sendRequestSgPermissions();
// Rank r has permission bit b.
bool sgRankHasPermission(const Supergroup* sg, int rank, int bit);
// Set when a block changed the supergroup's prestige; the supergroup windows clear it.
bool sgChanged();
void sgSetChanged(bool changed);
uint32_t sgPrestigeSpent();

void groupsResetForTests();
