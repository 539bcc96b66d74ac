// Arena records: events with their participants, seats, rankings and histories, the names of
// their enumerations, their pools and life cycle, and the queries the arena windows ask of them
// (weight class, rating category, the listing filter, the "A:" reference and the debug dump).
// Main thread only.
#pragma once

#include <cstdint>

// ---- Enumerations (32-bit signed on every record and form)

enum ArenaEventType : int32_t {
    kArenaEventFreeform = 0,
    kArenaEventStar = 1,
    kArenaEventVillainStar = 2,
    kArenaEventVersusStar = 3,
    kArenaEvent7Star = 4,
    kArenaEvent7VillainStar = 5,
    kArenaEvent7VersusStar = 6,
};
enum ArenaTeamType : int32_t { kArenaTeamSingle = 0, kArenaTeamTeam = 1, kArenaTeamSupergroup = 2 };
inline constexpr int kArenaTeamTypeCount = 3;
inline constexpr int kArenaWeightClassCount = 11;  // 0 any level, 1..10
enum ArenaVictoryType : int32_t {
    kArenaVictoryTimed = 0,
    kArenaVictoryTeamStock = 1,
    kArenaVictoryLastManStanding = 2,
    kArenaVictoryKills = 3,
    kArenaVictoryStock = 4,
};
inline constexpr int kArenaVictoryTypeCount = 5;
enum ArenaTournamentType : int32_t { kArenaTournamentNone = 0, kArenaTournamentSwissDraw = 1 };
enum ArenaEventPhase : int32_t {
    kArenaPhaseScheduled = 0,
    kArenaPhaseNegotiating = 1,
    kArenaPhaseStartRound = 4,
    kArenaPhaseRunRound = 5,
    kArenaPhaseEndRound = 6,
    kArenaPhaseIntermission = 7,
    kArenaPhasePayoutWait = 8,
    kArenaPhasePrizePayout = 9,
    kArenaPhaseEnded = 10,
    kArenaPhaseCancelRefund = 11,
    kArenaPhaseCancelled = 12,
};
inline constexpr int kArenaStatsEventKindCount = 10;  // "Duel" .. "Gladiator"
enum ArenaInspirationSetting : int32_t {
    kArenaInspirationsNone = 0,
    kArenaInspirationsSmall = 1,
    kArenaInspirationsSmallMedium = 2,
    kArenaInspirationsNormal = 3,
    kArenaInspirationsAll = 4,
};
enum ArenaJoinStatus : int32_t {
    kArenaJoinAboveClass = 0,   // open; the viewer is above the event's weight class
    kArenaJoinOpen = 1,         // open; the viewer's class matches, or the event has none
    kArenaJoinInProgress = 2,
    kArenaJoinOver = 3,
    kArenaJoinTakingPart = 4,
    kArenaJoinClosed = 5,       // full, or no longer negotiating
};
enum ArenaRatingCategory : int32_t {
    kArenaRatingDuel = 0,
    kArenaRatingTeamDuel = 1,
    kArenaRatingSupergroupRumble = 2,
    kArenaRatingBattleRoyale = 5,
    kArenaRatingTeamBattleRoyale = 6,
    kArenaRatingStar = 7,
    kArenaRatingGladiatorSingle = 8,
    kArenaRatingGladiatorTeam = 9,
};
inline constexpr int kArenaRatingCount = 10;

// The client commands a last request can name.
inline constexpr int kArenaRequestCreate = 99;
inline constexpr int kArenaRequestJoin = 102;
inline constexpr int kArenaRequestEdit = 103;
inline constexpr int kArenaRequestDrop = 112;

inline constexpr int32_t kArenaMapRandom = 9999;
inline constexpr int kArenaSeatCount = 11;
inline constexpr int kArenaSanctionProblemCount = 5;
inline constexpr int kArenaNameSize = 32;
inline constexpr int kArenaDescriptionSize = 256;
inline constexpr int kArenaMapNameSize = 260;
inline constexpr int kArenaCreatorNameSize = 128;
inline constexpr int kArenaDetailTextSize = 128;
inline constexpr int kArenaEventNameSize = 256;
inline constexpr int kArenaPoolChunk = 100;

// Event flags.
inline constexpr uint32_t kArenaFlagListedForViewer = 1u << 0;  // set by arenaEventFilter
inline constexpr uint32_t kArenaFlagDetailed = 1u << 1;         // the detailed form was read

// The list modes and team modes of arenaEventFilter.
inline constexpr int kArenaListJoinable = 0;
inline constexpr int kArenaListOwnClass = 1;
inline constexpr int kArenaListInProgress = 2;
inline constexpr int kArenaListOver = 3;
inline constexpr int kArenaListTakingPart = 4;
inline constexpr int kArenaListPlayerMade = 6;
inline constexpr int kArenaTeamModeAny = 0;
inline constexpr int kArenaTeamModeTournaments = 4;

// ---- Records (each from its own pool, zeroed)

struct ArenaParticipant {
    char* name;                  // owned heap copy; null for an open slot
    const char* archetype;       // string cache
    int32_t dbId;                // 0: an open slot
    int32_t level;
    int32_t supergroupId;
    int32_t leader;
    int32_t side;
    int32_t seats[kArenaSeatCount];
    int32_t roundValues[kArenaSeatCount];  // carried, not interpreted
    int32_t slotValue;                     // carried, not interpreted
    int32_t extraFlag;                     // carried, not interpreted
    const char* wantedArchetype;           // string cache; null: any
    int32_t wantedSide;
    int32_t dropped;
};

struct ArenaSeating {
    int32_t seatMap;
    int32_t reserved;
    int32_t round;
    int32_t winning;
};

struct ArenaRef {
    int32_t eventId;
    int32_t uniqueId;
};

struct ArenaRankingTableEntry {
    int32_t rank;
    char* name;  // owned heap copy; null when none was sent
    int32_t dbId;
    int32_t side;
    int32_t played;
    float sePoints;
    float points;
    float oppAvgPoints;
    float oppOppAvgPoints;
    float rating;
    int32_t kills;
    int32_t deathTime;
};

struct ArenaRankingTable {
    ArenaRankingTableEntry** entries;  // EArray, owned
    int32_t teamType;
    int32_t eventType;
    int32_t weightClass;
    int32_t unused;
    int32_t victoryType;
    char eventName[kArenaEventNameSize];
};

struct EventHistoryEntry {
    int* values;  // EArray of plain integers, owned
};

struct EventHistory {
    EventHistoryEntry** entries;  // EArray, owned
};

struct ArenaEvent {
    int32_t eventId;
    int32_t uniqueId;
    int32_t eventType;
    int32_t teamType;
    int32_t weightClass;
    int32_t victoryType;
    int32_t victoryValue;
    int32_t tournamentType;
    int32_t verifySanc;
    int32_t inviteOnly;
    int32_t noObserver;
    int32_t numSides;
    int32_t maxPlayers;
    int32_t tacticalStart;
    int32_t noEnd;
    int32_t noPool;
    int32_t noTravel;
    int32_t noStealth;
    int32_t useGladiators;
    int32_t noTravelSuppression;
    int32_t noDiminishingReturns;
    int32_t noHealDecay;
    int32_t inspirationSetting;
    int32_t enableTempPowers;
    int32_t lastRequesterId;
    int32_t lastRequestCommand;
    char lastRequesterName[kArenaNameSize];
    int32_t phase;
    int32_t joinStatus;
    int32_t round;
    uint32_t startTime;
    uint32_t roundStartTime;
    uint32_t nextRoundTime;
    int32_t sanctionRequested;
    int32_t scheduled;
    int32_t sanctioned;
    int32_t listed;
    int32_t summaryValue;  // carried, not interpreted
    int32_t numPlayers;
    int32_t entryFee;
    int32_t detailFlag;  // carried, not interpreted
    char description[kArenaDescriptionSize];
    int32_t creatorId;
    int32_t creatorValue1, creatorValue2;  // carried, not interpreted
    char mapName[kArenaMapNameSize];
    int32_t mapIndex;
    char creatorName[kArenaCreatorNameSize];
    char detailText[kArenaDetailTextSize];  // carried, not interpreted
    int32_t hasSanctionProblems;
    char sanctionProblems[kArenaSanctionProblemCount][kArenaNameSize];
    int32_t seatValues[kArenaSeatCount];  // carried, not interpreted
    ArenaParticipant** participants;      // EArray, owned
    ArenaSeating** seating;               // EArray, owned
    EventHistory* history;                // owned; never filled by the client
    ArenaRankingTable* rankings;          // owned; never filled by the client
    uint32_t flags;                       // kArenaFlag*
};

struct ArenaEventList {
    ArenaEvent** events;  // EArray, owned
    int32_t value;
};

// ---- Create and destroy (every destroy accepts null)

ArenaEvent* ArenaEventCreate();  // mapIndex 9999
void ArenaEventDestroy(ArenaEvent* event);
ArenaParticipant* ArenaParticipantCreate();
void ArenaParticipantDestroy(ArenaParticipant* participant);
ArenaSeating* ArenaSeatingCreate();
void ArenaSeatingDestroy(ArenaSeating* seat);
ArenaRef* ArenaRefCreate();
void ArenaRefDestroy(ArenaRef* ref);
ArenaEventList* ArenaEventListCreate();
void ArenaEventListDestroy(ArenaEventList* list);
ArenaRankingTable* ArenaRankingTableCreate();
void ArenaRankingTableDestroy(ArenaRankingTable* table);
ArenaRankingTableEntry* ArenaRankingTableEntryCreate();
void ArenaRankingTableEntryDestroy(ArenaRankingTableEntry* entry);
EventHistory* EventHistoryCreate();
void EventHistoryDestroy(EventHistory* history);
EventHistoryEntry* EventHistoryEntryCreate();
void EventHistoryEntryDestroy(EventHistoryEntry* entry);

// One record pool of the arena, made on first use (100 zeroed records a chunk, named as the
// record); the arena modules keep one each.
struct MemoryPool;
struct ArenaPoolRef {
    const char* name;
    unsigned long size;
    MemoryPool* pool;
};
void* arenaPoolTake(ArenaPoolRef* ref);
void arenaPoolGive(ArenaPoolRef* ref, void* record);  // null: nothing
// Records still allocated in an arena pool, by the pool's name (the record's); 0 for a pool not
// made yet. ArenaPlayer's pool is arenastats.h's.
int arenaPoolAllocated(const char* poolName);

// ---- Operations

// The participants, seats, history and ranking table go; the other fields stay.
void arenaEventClear(ArenaEvent* event);
// dst becomes a copy of src with its own participants (names duplicated) and seats; no history
// or rankings.
void arenaEventCopy(ArenaEvent* dst, const ArenaEvent* src);
ArenaParticipant* arenaEventFindParticipant(const ArenaEvent* event, int dbId);
const char* arenaEventParticipantName(const ArenaEvent* event, int dbId);
// numPlayers = the participants that are players (dbId not 0).
void arenaEventCountPlayers(ArenaEvent* event);
// 1..10 for a zero-based level, -1 above 49.
int arenaWeightClassForLevel(int level);
int arenaRatingCategory(int eventType, int teamType, int numSides, int gladiator);
// "A:%i:%i" (event id first) in one buffer the next call overwrites.
const char* arenaRefToString(int first, int second);
bool arenaRefFromString(const char* text, int* first, int* second);
// Sets or clears kArenaFlagListedForViewer and sets joinStatus for one viewer.
void arenaEventFilter(ArenaEvent* event, int viewerDbId, const char* viewerArchetype, int viewerLevel, int listMode,
                      int teamMode);
// The debug text of the event into the EString (emptied first); also counts the players.
void arenaEventDumpText(ArenaEvent* event, char** estr, uint32_t now);
// A non-fatal report through the error handler; always 0.
int arenaError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The names the system shows and parses; null outside the enumeration.
const char* arenaEventTypeName(int value);
const char* arenaTeamTypeName(int value);
const char* arenaWeightClassName(int value);
const char* arenaVictoryTypeName(int value);
const char* arenaTournamentTypeName(int value);
const char* arenaEventPhaseName(int value);
const char* arenaStatsEventKindName(int value);

// A fixed text field filled from text: at most size - 1 characters, always terminated.
void arenaCopyText(char* field, int size, const char* text);
