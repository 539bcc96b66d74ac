// Arena records: pools, life cycle, queries, the listing filter and the debug dump.
#include "bases/arenastruct.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/earray.h"
#include "core/estring.h"
#include "core/mempool.h"
#include "system/error.h"
#include "system/timing.h"

namespace {

// Supplies the life cycle of the arena records and the questions asked of them. Records come from
// pools made on first use, and a destroy releases what a record owns before giving the record
// back. The filter builds on the weight class and participant lookups to decide, for one viewer,
// whether an event is listed and how it can be joined. The dump recounts the players, then writes
// the event as text through the name tables. The pools and the reference text buffer are shared
// static state without locking.
constexpr int kPoolRegistryMax = 16;
// Holds pointers to the refs, not copies, so a ref passed to arenaPoolTake must outlive the
// program's use of the registry.
ArenaPoolRef* g_pools[kPoolRegistryMax];
int g_poolCount = 0;

// The names double as lookup keys: arenaPoolAllocated compares them exactly. The pool pointer
// stays null until the first take.
ArenaPoolRef g_eventPool{"ArenaEvent", sizeof(ArenaEvent), nullptr};
ArenaPoolRef g_participantPool{"ArenaParticipant", sizeof(ArenaParticipant), nullptr};
ArenaPoolRef g_seatingPool{"ArenaSeating", sizeof(ArenaSeating), nullptr};
ArenaPoolRef g_refPool{"ArenaRef", sizeof(ArenaRef), nullptr};
ArenaPoolRef g_listPool{"ArenaEventList", sizeof(ArenaEventList), nullptr};
ArenaPoolRef g_tablePool{"ArenaRankingTable", sizeof(ArenaRankingTable), nullptr};
ArenaPoolRef g_entryPool{"ArenaRankingTableEntry", sizeof(ArenaRankingTableEntry), nullptr};
ArenaPoolRef g_historyPool{"EventHistory", sizeof(EventHistory), nullptr};
ArenaPoolRef g_historyEntryPool{"EventHistoryEntry", sizeof(EventHistoryEntry), nullptr};

// Null stays null, since strdup must not be given one. The copy is released with free, not through
// a pool.
char* dupText(const char* text) { return text ? strdup(text) : nullptr; }

// Highest zero-based level of weight classes 1..10; the lowest is never tested.
constexpr int kWeightClassTop[] = {4, 10, 12, 20, 25, 30, 36, 39, 45, 49};

// Tables from here on are indexed by the enumeration value, so the order of the names is part of
// their meaning and a new value needs its name at the same index.
constexpr const char* kEventTypeNames[] = {"Freeform", "Star", "VillainStar", "VersusStar",
                                           "7Star", "7VillainStar", "7VersusStar"};
constexpr const char* kTeamTypeNames[] = {"Single", "Team", "Supergroup"};
constexpr const char* kWeightClassNames[] = {"AnyLevel",    "StrawWeight",  "FlyWeight",    "BantamWeight",
                                             "FeatherWeight", "LightWeight", "WelterWeight", "MiddleWeight",
                                             "CruiserWeight", "HeavyWeight", "SuperHeavyWeight"};
constexpr const char* kVictoryTypeNames[] = {"Timed", "TeamStock", "LastManStanding", "Kills", "Stock"};
constexpr const char* kTournamentTypeNames[] = {"None", "SwissDraw"};
// Phases 2 and 3 have no enumerator. Their null entries keep the later names at their own index,
// and the dump prints such a phase as a number.
constexpr const char* kPhaseNames[] = {"Scheduled",   "Negotiating", nullptr,      nullptr,       "StartRound",
                                       "RunRound",    "EndRound",    "Intermission", "PayoutWait", "PrizePayout",
                                       "Ended",       "CancelRefund", "Cancelled"};
constexpr const char* kStatsKindNames[] = {"Duel", "SwissDraw", "FreeForAll", "Star", "VillainStar",
                                           "VersusStar", "7Star", "7VillainStar", "7VersusStar", "Gladiator"};

// N is deduced from the table, so the bound follows its length. The sign is tested before the
// cast, because a negative value would turn into a huge size_t.
template <size_t N>
const char* nameOf(const char* const (&names)[N], int value) {
    return value >= 0 && size_t(value) < N ? names[value] : nullptr;
}

// A name, or the value as a number when it has none.
void appendName(char** estr, const char* name, int value) {
    // The name goes through "%s" so that it is never read as a format itself.
    if (name) estrConcatf(estr, "%s", name);
    else estrConcatf(estr, "%i", value);
}

// The dump's times: a small value is a duration itself, a larger one its distance from now.
void appendTime(char** estr, const char* label, uint32_t value, uint32_t now) {
    constexpr uint32_t kAbsoluteFrom = 700000;
    // With now at 1000000, a value of 1000090 gives 90 seconds and 999940 gives 60: past and
    // future times look alike. A value of 3600 is below the limit and is shown as 3600 seconds.
    // Comparing first keeps the unsigned subtraction from wrapping.
    const uint32_t seconds = value < kAbsoluteFrom ? value : (value > now ? value - now : now - value);
    char text[21];
    // The mask keeps the value within a positive int.
    timeSecondsToDurationString(int(seconds & 0x7fffffffu), text, sizeof text);
    estrConcatf(estr, "%s%s", label, text);
}

}  // namespace

// ---- Pools

void* arenaPoolTake(ArenaPoolRef* ref) {
    if (!ref->pool) {
        ref->pool = createMemoryPool(ref->name, __FILE__, __LINE__);
        initMemoryPool(ref->pool, ref->size, kArenaPoolChunk);
        // A pool beyond the registry's 16 places still works, but arenaPoolAllocated cannot find
        // it and answers 0 for its name.
        if (g_poolCount < kPoolRegistryMax) g_pools[g_poolCount++] = ref;
    }
    return mpAlloc(ref->pool);
}

// Only the record itself goes back. Whatever it owns must be released by the caller first, because
// its pointers are lost with it.
void arenaPoolGive(ArenaPoolRef* ref, void* record) {
    if (record && ref->pool) mpFree(ref->pool, record);
}

int arenaPoolAllocated(const char* poolName) {
    // A ref enters the registry only after its pool was made, so the pool pointer needs no test
    // here.
    for (int i = 0; i < g_poolCount; ++i)
        if (std::strcmp(g_pools[i]->name, poolName) == 0) return mpGetAllocatedCount(g_pools[i]->pool);
    return 0;
}

// ---- Create and destroy

ArenaEvent* ArenaEventCreate() {
    auto* e = static_cast<ArenaEvent*>(arenaPoolTake(&g_eventPool));
    // The pool's zeroing would leave map index 0, so the marker for a random map has to be set by
    // hand.
    e->mapIndex = kArenaMapRandom;
    return e;
}

void ArenaEventDestroy(ArenaEvent* event) {
    if (!event) return;
    // Must come before the record is given back, as the owned participants, seats, history and
    // rankings are reachable only through it.
    arenaEventClear(event);
    arenaPoolGive(&g_eventPool, event);
}

ArenaParticipant* ArenaParticipantCreate() { return static_cast<ArenaParticipant*>(arenaPoolTake(&g_participantPool)); }

void ArenaParticipantDestroy(ArenaParticipant* participant) {
    if (!participant) return;
    // Only the name is owned. The two archetype strings belong to the string cache and must not be
    // freed here.
    std::free(participant->name);
    arenaPoolGive(&g_participantPool, participant);
}

ArenaSeating* ArenaSeatingCreate() { return static_cast<ArenaSeating*>(arenaPoolTake(&g_seatingPool)); }
// Seats and refs own nothing, so they go straight back, and arenaPoolGive takes care of null.
void ArenaSeatingDestroy(ArenaSeating* seat) { arenaPoolGive(&g_seatingPool, seat); }
ArenaRef* ArenaRefCreate() { return static_cast<ArenaRef*>(arenaPoolTake(&g_refPool)); }
void ArenaRefDestroy(ArenaRef* ref) { arenaPoolGive(&g_refPool, ref); }

ArenaEventList* ArenaEventListCreate() { return static_cast<ArenaEventList*>(arenaPoolTake(&g_listPool)); }

void ArenaEventListDestroy(ArenaEventList* list) {
    if (!list) return;
    // The elements go first, then the array, then the list: each step still needs the one after it
    // to reach its data. The ranking table and the history are taken down in the same order.
    for (int i = 0; i < eaSize(&list->events); ++i) ArenaEventDestroy(list->events[i]);
    eaDestroy(&list->events);
    arenaPoolGive(&g_listPool, list);
}

ArenaRankingTable* ArenaRankingTableCreate() { return static_cast<ArenaRankingTable*>(arenaPoolTake(&g_tablePool)); }

void ArenaRankingTableDestroy(ArenaRankingTable* table) {
    if (!table) return;
    for (int i = 0; i < eaSize(&table->entries); ++i) ArenaRankingTableEntryDestroy(table->entries[i]);
    eaDestroy(&table->entries);
    arenaPoolGive(&g_tablePool, table);
}

ArenaRankingTableEntry* ArenaRankingTableEntryCreate() {
    return static_cast<ArenaRankingTableEntry*>(arenaPoolTake(&g_entryPool));
}

void ArenaRankingTableEntryDestroy(ArenaRankingTableEntry* entry) {
    if (!entry) return;
    std::free(entry->name);
    arenaPoolGive(&g_entryPool, entry);
}

EventHistory* EventHistoryCreate() { return static_cast<EventHistory*>(arenaPoolTake(&g_historyPool)); }

void EventHistoryDestroy(EventHistory* history) {
    if (!history) return;
    for (int i = 0; i < eaSize(&history->entries); ++i) EventHistoryEntryDestroy(history->entries[i]);
    eaDestroy(&history->entries);
    arenaPoolGive(&g_historyPool, history);
}

EventHistoryEntry* EventHistoryEntryCreate() {
    return static_cast<EventHistoryEntry*>(arenaPoolTake(&g_historyEntryPool));
}

void EventHistoryEntryDestroy(EventHistoryEntry* entry) {
    if (!entry) return;
    // The values are plain integers, so the integer array is released whole, with no elements to
    // destroy.
    eaiDestroy(&entry->values);
    arenaPoolGive(&g_historyEntryPool, entry);
}

// ---- Operations

void arenaEventClear(ArenaEvent* event) {
    if (!event) return;
    for (int i = 0; i < eaSize(&event->participants); ++i) ArenaParticipantDestroy(event->participants[i]);
    eaDestroy(&event->participants);
    for (int i = 0; i < eaSize(&event->seating); ++i) ArenaSeatingDestroy(event->seating[i]);
    eaDestroy(&event->seating);
    EventHistoryDestroy(event->history);
    ArenaRankingTableDestroy(event->rankings);
    // With the pointers nulled, the event can be cleared again, refilled or destroyed without
    // releasing anything twice.
    event->participants = nullptr;
    event->seating = nullptr;
    event->history = nullptr;
    event->rankings = nullptr;
}

void arenaEventCopy(ArenaEvent* dst, const ArenaEvent* src) {
    // Copying an event onto itself has to stop here, since the clear below would destroy the
    // source's own lists.
    if (!dst || !src || dst == src) return;
    // Releases what dst owns before the assignment overwrites the only pointers to it.
    arenaEventClear(dst);
    *dst = *src;
    // The assignment has just made dst share src's lists. Without these resets the pushes below
    // would go into src's arrays, and both events would later destroy the same records.
    dst->participants = nullptr;
    dst->seating = nullptr;
    dst->history = nullptr;
    dst->rankings = nullptr;
    ArenaParticipant* const* from = src->participants;
    for (int i = 0; i < eaSize(&from); ++i) {
        ArenaParticipant* p = ArenaParticipantCreate();
        *p = *from[i];
        // The record copy shares the source's name pointer. Each participant frees its own name,
        // so the copy needs one of its own; the archetype pointers may stay shared, being cached
        // strings.
        p->name = dupText(from[i]->name);
        eaPush(&dst->participants, p);
    }
    ArenaSeating* const* seats = src->seating;
    for (int i = 0; i < eaSize(&seats); ++i) {
        ArenaSeating* s = ArenaSeatingCreate();
        *s = *seats[i];
        // A seat holds only integers, so the plain record copy is complete.
        eaPush(&dst->seating, s);
    }
}

// A linear search that returns the first match. The result still belongs to the event, and a dbId
// of 0 matches the first open slot.
ArenaParticipant* arenaEventFindParticipant(const ArenaEvent* event, int dbId) {
    if (!event) return nullptr;
    ArenaParticipant* const* list = event->participants;
    for (int i = 0; i < eaSize(&list); ++i)
        if (list[i]->dbId == dbId) return list[i];
    return nullptr;
}

// Null means either no such participant or one without a name. The text is the participant's own
// and lasts only as long as that record.
const char* arenaEventParticipantName(const ArenaEvent* event, int dbId) {
    const ArenaParticipant* p = arenaEventFindParticipant(event, dbId);
    return p ? p->name : nullptr;
}

void arenaEventCountPlayers(ArenaEvent* event) {
    if (!event) return;
    // Open slots are in the list but not in this count, so numPlayers can be smaller than the size
    // of the participant array.
    int n = 0;
    for (int i = 0; i < eaSize(&event->participants); ++i)
        if (event->participants[i]->dbId) ++n;
    event->numPlayers = n;
}

int arenaWeightClassForLevel(int level) {
    // Takes the first class whose top reaches the level, which relies on the table being in
    // ascending order. Level 4 gives class 1, level 5 gives 2, level 11 gives 3 and level 50 runs
    // off the end to -1. A negative level lands in class 1.
    for (int i = 0; i < int(sizeof kWeightClassTop / sizeof kWeightClassTop[0]); ++i)
        if (kWeightClassTop[i] >= level) return i + 1;
    return -1;
}

// Only freeform events are sorted by team type, gladiators and sides; the star type has a category
// of its own. The gladiator test comes before the number of sides, so a two-sided gladiator event
// is still rated as gladiator.
int arenaRatingCategory(int eventType, int teamType, int numSides, int gladiator) {
    int category = -1;
    if (eventType == kArenaEventStar) category = kArenaRatingStar;
    else if (eventType != kArenaEventFreeform) category = -1;
    else if (gladiator) {
        if (teamType == kArenaTeamSingle) category = kArenaRatingGladiatorSingle;
        else if (teamType == kArenaTeamTeam) category = kArenaRatingGladiatorTeam;
    } else if (numSides == 2) {
        // For two sides the team type values 0 to 2 equal the first three rating categories, so
        // the number is used directly. Changing either enumeration breaks this. A team event with
        // two sides gives 1, with three sides it falls through to 6.
        if (teamType >= kArenaTeamSingle && teamType <= kArenaTeamSupergroup) category = teamType;
    } else if (teamType == kArenaTeamSingle) category = kArenaRatingBattleRoyale;
    else if (teamType == kArenaTeamTeam) category = kArenaRatingTeamBattleRoyale;
    // Combinations without a category, such as a supergroup event with three sides, answer 0,
    // which is the same value as a duel.
    return category >= 0 && category < kArenaRatingCount ? category : 0;
}

const char* arenaRefToString(int first, int second) {
    // Two full-width negative integers need 26 bytes with the terminator, so the text always fits.
    // Two results cannot be used in one expression, as both point to this buffer.
    static char text[32];
    std::snprintf(text, sizeof text, "A:%i:%i", first, second);
    return text;
}

bool arenaRefFromString(const char* text, int* first, int* second) {
    int a = 0, b = 0;
    // Both numbers must be read before anything is stored, so a failed parse leaves the caller's
    // values alone. "A:12:7" gives 12 and 7, and text after the second number is ignored.
    if (!text || std::sscanf(text, "A:%i:%i", &a, &b) != 2) return false;
    if (first) *first = a;
    if (second) *second = b;
    return true;
}

// The steps run in order and later ones override the join status set by earlier ones. Hiding does
// not end the function, so a hidden event that passes the first test still gets its status.
// Nothing sets the listed flag again after a hide, so one failed condition is enough.
void arenaEventFilter(ArenaEvent* event, int viewerDbId, const char* viewerArchetype, int viewerLevel, int listMode,
                      int teamMode) {
    if (!event) return;
    const auto hide = [event] { event->flags &= ~kArenaFlagListedForViewer; };
    // Invite-only events are kept out of the joinable and own-class lists only. This exit leaves
    // joinStatus as it was.
    if (!event->listed || (event->inviteOnly && listMode < kArenaListInProgress)) {
        hide();
        return;
    }
    event->flags |= kArenaFlagListedForViewer;
    // Closed is the starting answer, and stays when no later step finds something better.
    event->joinStatus = kArenaJoinClosed;
    if (listMode == kArenaListPlayerMade && event->creatorId == 0) hide();
    // Phases 8 and up count as over, 4 to 7 as in progress. The else branches hide events that do
    // not belong in the list being shown.
    if (event->phase > kArenaPhaseIntermission) event->joinStatus = kArenaJoinOver;
    else if (listMode == kArenaListOver) hide();
    if (event->phase >= kArenaPhaseStartRound && event->phase <= kArenaPhaseIntermission)
        event->joinStatus = kArenaJoinInProgress;
    else if (listMode == kArenaListInProgress) hide();

    // There is room when the list is shorter than maxPlayers. A full list can still have room
    // through an open slot that wants any archetype or the viewer's own, compared without regard
    // to case. A viewer without an archetype fits only the slots that want any.
    bool open = eaSize(&event->participants) < event->maxPlayers;
    for (int i = 0; !open && i < eaSize(&event->participants); ++i) {
        const ArenaParticipant* p = event->participants[i];
        open = p->dbId == 0 && (!p->wantedArchetype ||
                                (viewerArchetype && strcasecmp(p->wantedArchetype, viewerArchetype) == 0));
    }
    const bool negotiating = event->phase == kArenaPhaseScheduled || event->phase == kArenaPhaseNegotiating;
    if (negotiating && open) {
        // For an event of class 3, a viewer at level 11 is class 3 and gets Open. Level 19 is
        // class 4 and gets AboveClass, which the own-class list hides. Level 4 is class 1, stays
        // Closed and is hidden from both lists.
        const int viewerClass = arenaWeightClassForLevel(viewerLevel);
        if (!event->weightClass || viewerClass >= event->weightClass) event->joinStatus = kArenaJoinAboveClass;
        else if (listMode == kArenaListJoinable) hide();
        // Has to follow the test above: an equal class passes both, and this one raises AboveClass
        // to Open. Weight class 0 also passes both, so such events end up Open for any level.
        if (!event->weightClass || viewerClass == event->weightClass) event->joinStatus = kArenaJoinOpen;
        else if (listMode == kArenaListOwnClass) hide();
    } else if (listMode == kArenaListJoinable || listMode == kArenaListOwnClass) {
        hide();
    }

    // Runs last of the status steps, so taking part wins over closed, open or in progress. A
    // dropped participant counts as absent, and once the event is past intermission the status
    // stays Over and the taking-part list hides it.
    const ArenaParticipant* self = arenaEventFindParticipant(event, viewerDbId);
    if (self && !self->dropped && event->phase <= kArenaPhaseIntermission) event->joinStatus = kArenaJoinTakingPart;
    else if (listMode == kArenaListTakingPart) hide();

    // Team modes 1 to 3 stand for team types 0 to 2, hence the shift by one. Mode 0 and values
    // outside the known ones filter nothing here.
    if (teamMode >= 1 && teamMode <= 3 && event->teamType != teamMode - 1) hide();
    if (teamMode == kArenaTeamModeTournaments && event->tournamentType == kArenaTournamentNone) hide();
}

void arenaEventDumpText(ArenaEvent* event, char** estr, uint32_t now) {
    if (!event || !estr) return;
    estrClear(estr);
    // Writes numPlayers, which is why the event is not const, and must run before the player line
    // below is printed.
    arenaEventCountPlayers(event);
    estrConcatf(estr, "Event %s (%i/%i)\n", event->description, event->eventId, event->uniqueId);
    estrConcatf(estr, "  Created by %s (%i)\n", event->creatorName, event->creatorId);
    estrConcatf(estr, "  Map %s\n", event->mapName[0] ? event->mapName : "(Random)");
    estrConcatf(estr, "  Type ");
    appendName(estr, arenaEventTypeName(event->eventType), event->eventType);
    estrConcatf(estr, "/");
    appendName(estr, arenaTeamTypeName(event->teamType), event->teamType);
    estrConcatf(estr, ", ");
    appendName(estr, arenaWeightClassName(event->weightClass), event->weightClass);
    estrConcatf(estr, ", ");
    appendName(estr, arenaVictoryTypeName(event->victoryType), event->victoryType);
    estrConcatf(estr, "(%i)\n", event->victoryValue);
    estrConcatf(estr, "  Round %i, ", event->round);
    appendName(estr, arenaEventPhaseName(event->phase), event->phase);
    appendTime(estr, ", Start time: ", event->startTime, now);
    appendTime(estr, ", Round start: ", event->roundStartTime, now);
    appendTime(estr, ", Next Round: ", event->nextRoundTime, now);
    estrConcatf(estr, "\n");
    estrConcatf(estr, "  Numsides %i, Numplayers %i, Maxplayers %i\n", event->numSides, event->numPlayers,
                event->maxPlayers);
    if (event->entryFee) estrConcatf(estr, "  Entryfee %i\n", event->entryFee);

    estrConcatf(estr, "  Flags:");
    // Pairs a setting with its text, so a new one needs just a row. The texts bring their own
    // leading space, and a label with nothing set simply stands alone.
    const struct {
        int32_t set;
        const char* text;
    } flags[] = {{event->scheduled, " SCHEDULED"},
                 {event->sanctioned, " SANCTIONED"},
                 {event->verifySanc, " VERIFY_SANC"},
                 {event->inviteOnly, " INVITE_ONLY"}},
      rules[] = {{event->noTravelSuppression, " NO_TRAVEL_SUPPRESSION"},
                 {event->tacticalStart, " TACTICAL_START"},
                 {event->noEnd, " NO_END"},
                 {event->noDiminishingReturns, " NO_DIMINISHING_RETURNS"},
                 {event->noHealDecay, " NO_HEAL_DECAY"},
                 {event->noPool, " NO_POOL"},
                 {event->noTravel, " NO_TRAVEL"},
                 {event->enableTempPowers, " ENABLE_TEMP_POWERS"},
                 {event->noStealth, " NO_STEALTH"}};
    for (const auto& f : flags)
        if (f.set) estrConcatf(estr, "%s", f.text);
    estrConcatf(estr, "\n  Rules:");
    for (const auto& r : rules)
        if (r.set) estrConcatf(estr, "%s", r.text);
    estrConcatf(estr, "\n  Sanction problems:");
    // The precision stops at 31 characters, so a problem text that fills its field without a
    // terminator does not run on into the next one.
    for (const auto& problem : event->sanctionProblems)
        if (problem[0]) estrConcatf(estr, "%.*s", kArenaNameSize - 1, problem);
    estrConcatf(estr, "\n  Participants:\n");

    if (!eaSize(&event->participants)) estrConcatf(estr, "    (none)\n");
    for (int i = 0; i < eaSize(&event->participants); ++i) {
        const ArenaParticipant* p = event->participants[i];
        estrConcatf(estr, "    Name: %s (%i)\n", p->name ? p->name : "", p->dbId);
        estrConcatf(estr, "      lvl %i, arch %s, side %i %s\n", p->level, p->archetype ? p->archetype : "", p->side,
                    p->dropped ? "Dropped" : "");
        // The second pair shows what the slot asks for, while the line above shows what the
        // participant has.
        estrConcatf(estr, "      arch %s, side %i\n", p->wantedArchetype ? p->wantedArchetype : "", p->wantedSide);
        estrConcatf(estr, "      seats: %i", p->seats[0]);
        // The first seat is always printed, the rest up to the first 0: seats 3, 5, 0, 7 come out
        // as "3, 5".
        for (int s = 1; s < kArenaSeatCount && p->seats[s]; ++s) estrConcatf(estr, ", %i", p->seats[s]);
        estrConcatf(estr, "\n");
        if (p->supergroupId) estrConcatf(estr, "      sgid: %i, leader: %i\n", p->supergroupId, p->leader);
    }
    estrConcatf(estr, "  Seating:\n");
    for (int i = 0; i < eaSize(&event->seating); ++i) {
        const ArenaSeating* s = event->seating[i];
        estrConcatf(estr, "    Seat %i, round %i, winning %i, map %i\n", i, s->round, s->winning, s->seatMap);
    }
}

int arenaError(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text is passed as an argument, so a percent sign in it is not read as a format
    // again. Messages over 1023 characters are cut by the buffer.
    Errorf("%s", text);
    return 0;
}

// These lookups return static text that the caller must not free, and null for a gap in the table
// as well as for a value out of range.
const char* arenaEventTypeName(int value) { return nameOf(kEventTypeNames, value); }
const char* arenaTeamTypeName(int value) { return nameOf(kTeamTypeNames, value); }
const char* arenaWeightClassName(int value) { return nameOf(kWeightClassNames, value); }
const char* arenaVictoryTypeName(int value) { return nameOf(kVictoryTypeNames, value); }
const char* arenaTournamentTypeName(int value) { return nameOf(kTournamentTypeNames, value); }
const char* arenaEventPhaseName(int value) { return nameOf(kPhaseNames, value); }
const char* arenaStatsEventKindName(int value) { return nameOf(kStatsKindNames, value); }

void arenaCopyText(char* field, int size, const char* text) {
    // A negative size would become a huge size_t below, so the field is left untouched instead.
    // Null text still empties the field.
    if (size <= 0) return;
    std::snprintf(field, size_t(size), "%s", text ? text : "");
}
