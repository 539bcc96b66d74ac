// The arena's network forms.
#include "bases/arenanet.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/earray.h"
#include "core/stringcache.h"
#include "net/packet.h"
#include "textparser/structnet.h"

namespace {

int32_t getPack(Packet* packet, int width) { return int32_t(pktGetBitsPack(packet, width)); }
int32_t getBits(Packet* packet, int width) { return int32_t(pktGetBits(packet, width)); }
int32_t getAuto(Packet* packet) { return int32_t(pktGetBitsAuto(packet)); }
// Negative values travel as their unsigned bit pattern, and the cast in getPack turns that pattern
// back into the signed value.
void putPack(Packet* packet, int width, int32_t value) { pktSendBitsPack(packet, width, uint32_t(value)); }
void putBits(Packet* packet, int width, int32_t value) { pktSendBits(packet, width, uint32_t(value)); }
// Reduces the value to one bit by truth, not by its lowest bit: a field holding 2 goes out as 1
// and is read back as 1.
void putFlag(Packet* packet, int32_t value) { pktSendBits(packet, 1, value ? 1 : 0); }

void getText(Packet* packet, char* field, int size) { arenaCopyText(field, size, pktGetString(packet)); }
// The strdup copy belongs to the record that receives it and does not depend on the packet's own
// string.
char* getOwnedText(Packet* packet) { return strdup(pktGetString(packet)); }

void receiveDetailedParticipant(Packet* packet, ArenaParticipant* p) {
    // The only caller passes a newly created participant, so no earlier name is overwritten here.
    // When the bit is 0 the name stays as creation left it, and no string follows in the packet.
    if (pktGetBits(packet, 1) == 1) p->name = getOwnedText(packet);
    p->dbId = getPack(packet, 1);
    p->archetype = stringCacheAdd(pktGetString(packet));
    p->level = getPack(packet, 1);
    p->supergroupId = getPack(packet, 1);
    p->leader = getBits(packet, 1);
    p->extraFlag = getBits(packet, 1);
    p->dropped = getBits(packet, 1);
    p->side = getPack(packet, 1);
    // This form gives the wanted side 4 bits (0 to 15), while arenaParticipantReceive reads 10.
    // The two layouts are separate, so a width changed in one does not carry over to the other.
    p->wantedSide = getBits(packet, 4);
    if (pktGetBits(packet, 1) == 1) p->wantedArchetype = stringCacheAdd(pktGetString(packet));
    for (int32_t& seat : p->seats) seat = getPack(packet, 1);
    for (int32_t& value : p->roundValues) value = getPack(packet, 1);
}

// Reads the part that follows the summary when its last bit is 1. It appends to the participant
// and seating lists, so it relies on arenaEventReceiveFull having cleared the event first.
void receiveDetailed(Packet* packet, ArenaEvent* e) {
    e->lastRequesterId = getPack(packet, 1);
    e->lastRequestCommand = getPack(packet, 1);
    getText(packet, e->lastRequesterName, kArenaNameSize);
    e->victoryType = getBits(packet, 4);
    e->victoryValue = getBits(packet, 16);
    e->detailFlag = getBits(packet, 1);
    e->listed = getBits(packet, 1);
    e->roundStartTime = pktGetBitsPack(packet, 1);
    e->nextRoundTime = pktGetBitsPack(packet, 1);
    // The order of these pointers is the order of the bits in the packet. Swapping two of them
    // keeps the length right but silently exchanges two rules.
    for (int32_t* rule : {&e->verifySanc, &e->tacticalStart, &e->noEnd, &e->noPool, &e->noTravel, &e->noStealth,
                          &e->useGladiators, &e->noTravelSuppression, &e->noDiminishingReturns, &e->noHealDecay})
        *rule = getBits(packet, 1);
    e->inspirationSetting = getAuto(packet);
    e->enableTempPowers = getBits(packet, 1);
    e->numSides = getPack(packet, 1);
    getText(packet, e->mapName, kArenaMapNameSize);
    getText(packet, e->detailText, kArenaDetailTextSize);
    e->hasSanctionProblems = getBits(packet, 1);
    // The problem texts are in the packet only when this bit is 1. When they are, the whole array
    // is read, so its size is part of the format.
    if (e->hasSanctionProblems == 1)
        for (auto& problem : e->sanctionProblems) getText(packet, problem, kArenaNameSize);
    // The count is cut before the loop, so a huge value cannot make it create participants that
    // the remaining bits could not describe.
    const uint32_t participants = arenaCappedCount(packet, pktGetBitsPack(packet, 1), kArenaDetailedParticipantMinBits);
    for (uint32_t i = 0; i < participants; ++i) {
        ArenaParticipant* p = ArenaParticipantCreate();
        receiveDetailedParticipant(packet, p);
        eaPush(&e->participants, p);
    }
    const uint32_t seats = arenaCappedCount(packet, pktGetBitsPack(packet, 1), kArenaSeatMinBits);
    for (uint32_t i = 0; i < seats; ++i) {
        ArenaSeating* s = ArenaSeatingCreate();
        s->seatMap = getPack(packet, 1);
        s->round = getPack(packet, 1);
        s->winning = getPack(packet, 1);
        eaPush(&e->seating, s);
    }
    for (int32_t& value : e->seatValues) value = getBits(packet, 2);
}

void clearLastRequest(ArenaEvent* e) {
    e->lastRequesterId = 0;
    e->lastRequestCommand = 0;
    e->lastRequesterName[0] = 0;
}

}  // namespace

// Call it right after reading the count, since the bits left are measured here. With 640 bits left
// and at least 64 per entry, a count of 1000 becomes 10 and a count of 3 stays 3. A minimum of 0
// is treated as 1 to avoid dividing by zero. The comparison is made in 64 bits, and fit is
// narrowed only when it is below count, so the cast loses nothing.
uint32_t arenaCappedCount(Packet* packet, uint32_t count, uint64_t minBitsEach) {
    if (pktEnd(packet)) return 0;
    const uint64_t fit = pktBitsLeft(packet) / (minBitsEach ? minBitsEach : 1);
    return uint64_t(count) > fit ? uint32_t(fit) : count;
}

// ---- Events

void arenaEventSendSummary(Packet* packet, const ArenaEvent* e) {
    // Order and widths from here to the last bit must match arenaEventReceiveFull. Fields carry no
    // tags, so one changed width shifts everything read after it.
    putPack(packet, 1, e->eventId);
    putPack(packet, 1, e->uniqueId);
    putBits(packet, 4, e->eventType);
    putBits(packet, 2, e->teamType);
    putBits(packet, 4, e->weightClass);
    putPack(packet, 3, e->joinStatus);
    pktSendBitsAuto(packet, uint32_t(e->tournamentType));
    putBits(packet, 4, e->phase);
    putPack(packet, 1, e->round);
    pktSendBitsPack(packet, 1, e->startTime);
    putPack(packet, 1, e->sanctionRequested);
    putFlag(packet, e->scheduled);
    putFlag(packet, e->sanctioned);
    putFlag(packet, e->inviteOnly);
    putFlag(packet, e->noObserver);
    putPack(packet, 1, e->summaryValue);
    putPack(packet, 1, e->maxPlayers);
    putPack(packet, 1, e->numPlayers);
    putPack(packet, 16, e->entryFee);
    pktSendString(packet, e->description);
    putPack(packet, 1, e->creatorId);
    pktSendString(packet, e->creatorName);
    putPack(packet, 1, e->creatorValue1);
    putPack(packet, 1, e->creatorValue2);
    putPack(packet, 8, e->mapIndex);
    pktSendBits(packet, 1, 0);  // the summary never carries the detailed form
}

void arenaEventReceiveFull(Packet* packet, ArenaEvent* e) {
    arenaEventClear(e);
    // The mark is dropped before reading and set only after receiveDetailed has run, so a reused
    // event that once held the detailed form does not keep the mark when a plain summary arrives.
    e->flags &= ~kArenaFlagDetailed;
    e->eventId = getPack(packet, 1);
    e->uniqueId = getPack(packet, 1);
    e->eventType = getBits(packet, 4);
    e->teamType = getBits(packet, 2);
    e->weightClass = getBits(packet, 4);
    e->joinStatus = getPack(packet, 3);
    e->tournamentType = getAuto(packet);
    e->phase = getBits(packet, 4);
    e->round = getPack(packet, 1);
    e->startTime = pktGetBitsPack(packet, 1);
    e->sanctionRequested = getPack(packet, 1);
    e->scheduled = getBits(packet, 1);
    e->sanctioned = getBits(packet, 1);
    e->inviteOnly = getBits(packet, 1);
    e->noObserver = getBits(packet, 1);
    e->summaryValue = getPack(packet, 1);
    e->maxPlayers = getPack(packet, 1);
    e->numPlayers = getPack(packet, 1);
    e->entryFee = getPack(packet, 16);
    getText(packet, e->description, kArenaDescriptionSize);
    e->creatorId = getPack(packet, 1);
    getText(packet, e->creatorName, kArenaCreatorNameSize);
    e->creatorValue1 = getPack(packet, 1);
    e->creatorValue2 = getPack(packet, 1);
    e->mapIndex = getPack(packet, 8);
    // This bit closes the summary. arenaEventSendSummary writes 0, which ends the event here and
    // lets the next one in a list begin at once.
    if (pktGetBits(packet, 1) == 1) {
        receiveDetailed(packet, e);
        e->flags |= kArenaFlagDetailed;
    }
}

void arenaEventListSend(Packet* packet, ArenaEvent*** list) {
    // The count precedes the entries, so the list is walked twice. Both loops must apply the same
    // flag test: with five events of which two are listed, the packet holds 2 and then two
    // summaries, and a differing test would make the reader lose its place.
    int count = 0;
    for (int i = 0; i < eaSize(list); ++i)
        if ((*list)[i]->flags & kArenaFlagListedForViewer) ++count;
    putPack(packet, 1, count);
    for (int i = 0; i < eaSize(list); ++i) {
        ArenaEvent* e = (*list)[i];
        if (!(e->flags & kArenaFlagListedForViewer)) continue;
        // This alters the caller's own event, although the summary sends none of the three fields.
        clearLastRequest(e);
        arenaEventSendSummary(packet, e);
    }
}

void arenaEventListReceive(Packet* packet, ArenaEvent*** list) {
    // With no list the function returns before reading, so the count and the events stay unread in
    // the packet.
    if (!list) return;
    // The events are destroyed before the array is emptied, because setting the size to 0 would
    // otherwise drop the last pointers to them.
    for (int i = 0; i < eaSize(list); ++i) ArenaEventDestroy((*list)[i]);
    eaSetSize(list, 0);
    const uint32_t count = arenaCappedCount(packet, pktGetBitsPack(packet, 1), kArenaSummaryMinBits);
    for (uint32_t i = 0; i < count; ++i) {
        ArenaEvent* e = ArenaEventCreate();
        arenaEventReceiveFull(packet, e);
        eaPush(list, e);
    }
}

// ---- The creator's settings

void ArenaEventSend(Packet* packet, const ArenaEvent* e) {
    // This layout differs from the summary: ids take a fixed 32 bits instead of the packed form,
    // and the victory settings and rules are included. Its counterpart is ArenaEventReceive, which
    // must read the same order and widths.
    putBits(packet, 32, e->eventId);
    putBits(packet, 32, e->uniqueId);
    putBits(packet, 4, e->eventType);
    putBits(packet, 2, e->teamType);
    putBits(packet, 4, e->weightClass);
    putBits(packet, 4, e->victoryType);
    putBits(packet, 16, e->victoryValue);
    pktSendBitsAuto(packet, uint32_t(e->tournamentType));
    putFlag(packet, e->detailFlag);
    putFlag(packet, e->listed);
    putFlag(packet, e->verifySanc);
    putFlag(packet, e->inviteOnly);
    // The values are listed in packet order and must stay in step with the pointer list in
    // ArenaEventReceive. Here verifySanc is sent before inviteOnly, outside this loop, unlike in
    // the detailed form.
    for (int32_t rule : {e->tacticalStart, e->noEnd, e->noPool, e->noTravel, e->noStealth, e->useGladiators,
                         e->noTravelSuppression, e->noDiminishingReturns, e->noHealDecay})
        putFlag(packet, rule);
    pktSendBitsAuto(packet, uint32_t(e->inspirationSetting));
    putFlag(packet, e->enableTempPowers);
    putFlag(packet, e->noObserver);
    putPack(packet, 3, e->numSides);
    putPack(packet, 8, e->maxPlayers);
    putPack(packet, 8, e->numPlayers);
    putPack(packet, 1, e->sanctionRequested);
    putPack(packet, 8, e->mapIndex);
}

// Overwrites only the fields that ArenaEventSend writes. The event is not cleared first, so its
// participants, seating, names and description keep what they held.
void ArenaEventReceive(Packet* packet, ArenaEvent* e) {
    e->eventId = getBits(packet, 32);
    e->uniqueId = getBits(packet, 32);
    e->eventType = getBits(packet, 4);
    e->teamType = getBits(packet, 2);
    e->weightClass = getBits(packet, 4);
    e->victoryType = getBits(packet, 4);
    e->victoryValue = getBits(packet, 16);
    e->tournamentType = getAuto(packet);
    e->detailFlag = getBits(packet, 1);
    e->listed = getBits(packet, 1);
    e->verifySanc = getBits(packet, 1);
    e->inviteOnly = getBits(packet, 1);
    for (int32_t* rule : {&e->tacticalStart, &e->noEnd, &e->noPool, &e->noTravel, &e->noStealth, &e->useGladiators,
                          &e->noTravelSuppression, &e->noDiminishingReturns, &e->noHealDecay})
        *rule = getBits(packet, 1);
    e->inspirationSetting = getAuto(packet);
    e->enableTempPowers = getBits(packet, 1);
    e->noObserver = getBits(packet, 1);
    e->numSides = getPack(packet, 3);
    e->maxPlayers = getPack(packet, 8);
    e->numPlayers = getPack(packet, 8);
    e->sanctionRequested = getPack(packet, 1);
    e->mapIndex = getPack(packet, 8);
}

void arenaEventSendBody(Packet* packet, const void* event) { ArenaEventSend(packet, static_cast<const ArenaEvent*>(event)); }

// ---- Participants

void arenaParticipantSend(Packet* packet, const ArenaParticipant* p, const ArenaEvent* e) {
    // The shortest update is one with a nonzero dbId: three ids of 32 bits and a side of 10 make
    // 106, the value of kArenaParticipantUpdateMinBits. A zero dbId takes at least 96 + 6 + 10 + 1
    // = 113. Shortening either branch below 106 means lowering that constant, or full lists would
    // be cut.
    putBits(packet, 32, e->eventId);
    putBits(packet, 32, e->uniqueId);
    putBits(packet, 32, p->dbId);
    if (p->dbId) {
        putBits(packet, 10, p->side);
        return;
    }
    putBits(packet, 6, p->slotValue);
    putBits(packet, 10, p->wantedSide);
    putFlag(packet, p->wantedArchetype != nullptr);
    if (p->wantedArchetype) pktSendString(packet, p->wantedArchetype);
}

void arenaParticipantReceive(ArenaEvent* e, ArenaParticipant* p, Packet* packet) {
    // Each entry repeats the event's ids and they are stored each time, so after a list the last
    // entry's ids stand. An empty list leaves the event's ids alone.
    e->eventId = getBits(packet, 32);
    e->uniqueId = getBits(packet, 32);
    p->dbId = getBits(packet, 32);
    // A nonzero dbId brings only the side, so the slot value and the wishes keep their earlier
    // contents. A zero dbId brings those and leaves the side as it was.
    if (p->dbId) {
        p->side = getBits(packet, 10);
        return;
    }
    p->slotValue = getBits(packet, 6);
    p->wantedSide = getBits(packet, 10);
    // Null is assigned explicitly because the participant may be a reused one that still holds an
    // earlier archetype.
    p->wantedArchetype = pktGetBits(packet, 1) == 1 ? stringCacheAdd(pktGetString(packet)) : nullptr;
}

void ArenaEventSendParticipants(Packet* packet, const ArenaEvent* e) {
    // eaSize takes the address of the array pointer, so the list is first put in a local with
    // const added at both pointer levels.
    ArenaParticipant* const* list = e->participants;
    putPack(packet, 3, eaSize(&list));
    for (int i = 0; i < eaSize(&list); ++i) arenaParticipantSend(packet, list[i], e);
}

void arenaParticipantListReceive(ArenaEvent* e, Packet* packet) {
    const uint32_t count = arenaCappedCount(packet, pktGetBitsPack(packet, 3), kArenaParticipantUpdateMinBits);
    // Makes the array exist even when the packet names no participants.
    if (!e->participants) eaCreateWithCapacity(&e->participants, 1);
    for (uint32_t i = 0; i < count; ++i) {
        ArenaParticipant* p;
        // With three participants held and five in the packet, the first three are overwritten in
        // place and two are appended. With one in the packet, the first is overwritten and the
        // loop at the end destroys the other two. Pointers to reused participants therefore stay
        // valid.
        if (int(i) < eaSize(&e->participants)) {
            p = e->participants[i];
        } else {
            p = ArenaParticipantCreate();
            eaPush(&e->participants, p);
        }
        arenaParticipantReceive(e, p, packet);
    }
    // The list is the whole list: participants it no longer names would show as stale entries.
    while (eaSize(&e->participants) > int(count)) ArenaParticipantDestroy(eaPop(&e->participants));
}

// ---- Rankings

void arenaRankingTableSend(Packet* packet, const ArenaRankingTable* t) {
    ArenaRankingTableEntry* const* entries = t->entries;
    putPack(packet, 1, eaSize(&entries));
    for (int i = 0; i < eaSize(&entries); ++i) {
        const ArenaRankingTableEntry* r = entries[i];
        pktSendF32(packet, r->oppOppAvgPoints);
        pktSendF32(packet, r->oppAvgPoints);
        putPack(packet, 1, r->played);
        pktSendF32(packet, r->points);
        pktSendF32(packet, r->sePoints);
        putPack(packet, 1, r->kills);
        putPack(packet, 1, r->side);
        putPack(packet, 1, r->rank);
        // The presence mark is a packed value here, not a single bit as in the event forms, and
        // the reader must use the packed call too.
        putPack(packet, 1, r->name ? 1 : 0);
        if (r->name) pktSendString(packet, r->name);
        pktSendF32(packet, r->rating);
        putPack(packet, 1, r->dbId);
        putPack(packet, 1, r->deathTime);
    }
    putPack(packet, 4, t->eventType);
    putPack(packet, 2, t->teamType);
    putPack(packet, 4, t->weightClass);
    putPack(packet, 4, t->victoryType);
    pktSendString(packet, t->eventName);
}

void arenaRankingTableReceive(Packet* packet, ArenaRankingTable* t) {
    // Entries are appended to what the table already holds, so a caller that wants only the new
    // ranking passes an empty table. The minimum size given here must not exceed the shortest real
    // entry, or valid counts would be cut.
    const uint32_t count = arenaCappedCount(packet, pktGetBitsPack(packet, 1), kArenaRankingEntryMinBits);
    for (uint32_t i = 0; i < count; ++i) {
        ArenaRankingTableEntry* r = ArenaRankingTableEntryCreate();
        r->oppOppAvgPoints = pktGetF32(packet);
        r->oppAvgPoints = pktGetF32(packet);
        r->played = getPack(packet, 1);
        r->points = pktGetF32(packet);
        r->sePoints = pktGetF32(packet);
        r->kills = getPack(packet, 1);
        r->side = getPack(packet, 1);
        r->rank = getPack(packet, 1);
        if (pktGetBitsPack(packet, 1) == 1) r->name = getOwnedText(packet);
        r->rating = pktGetF32(packet);
        r->dbId = getPack(packet, 1);
        r->deathTime = getPack(packet, 1);
        eaPush(&t->entries, r);
    }
    t->eventType = getPack(packet, 4);
    t->teamType = getPack(packet, 2);
    t->weightClass = getPack(packet, 4);
    t->victoryType = getPack(packet, 4);
    getText(packet, t->eventName, kArenaEventNameSize);
}

void arenaLeaderboardSend(Packet* packet, ArenaRankingTableEntry** const lists[kArenaRatingCount]) {
    for (int c = 0; c < kArenaRatingCount; ++c) {
        ArenaRankingTableEntry* const* list = lists[c];
        for (int i = 0; i < kArenaLeaderboardSize; ++i) {
            // No count is sent, so short lists are padded: a category with 4 entries sends those
            // and then 6 pairs of zero id and zero rating. Entries past the tenth are left out.
            const ArenaRankingTableEntry* r = i < eaSize(&list) ? list[i] : nullptr;
            putPack(packet, 22, r ? r->dbId : 0);
            pktSendF32(packet, r ? r->rating : 0.0f);
        }
    }
}

void arenaLeaderboardReceive(Packet* packet, ArenaRankingTableEntry** lists[kArenaRatingCount]) {
    for (int c = 0; c < kArenaRatingCount; ++c) {
        while (eaSize(&lists[c]) < kArenaLeaderboardSize) eaPush(&lists[c], ArenaRankingTableEntryCreate());
        // The list has at least ten entries by now, so the indexing stays in range. Existing
        // entries are overwritten in place, only dbId and rating change, and entries beyond the
        // tenth are untouched. Padding from the sender arrives as entries with dbId 0.
        for (int i = 0; i < kArenaLeaderboardSize; ++i) {
            lists[c][i]->dbId = getPack(packet, 22);
            lists[c][i]->rating = pktGetF32(packet);
        }
    }
}
