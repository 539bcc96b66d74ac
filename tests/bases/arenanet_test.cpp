// The arena's network forms against the server's field-by-field writers: golden bits of every
// form the client writes, every form the client reads, the cuts of long texts, and the counts
// a short packet cannot hold.
#include "bases/arenanet.h"

#include <gtest/gtest.h>

#include <string>

#include "arenafixture.h"
#include "core/stringcache.h"

using namespace arenatest;
using vtrtest::bitString;

namespace {

class ArenaForms : public ArenaTest {};

// The bits a writer puts down, as '0'/'1' text.
template <class Write>
std::string written(Write write) {
    // The text is built from the packet's full bit length before the packet is freed, so the
    // result does not depend on the packet.
    Packet* p = pktCreate(__FILE__, __LINE__);
    write(p);
    std::string out = bitString(p, p->stream.bitLength);
    pktFree(p);
    return out;
}

// Builds the expected bits from a hand-made field list through the test's own writer. The client's
// writers are compared with this, so a mistake made alike in the client's writer and reader cannot
// cancel itself out.
std::string fieldsBits(const Fields& f) {
    return written([&](Packet* p) { gcw::put(p, f); });
}

// Checks the summary in both directions: the client's writer against the expected bits, then the
// client's reader on a packet made from the field list.
TEST_F(ArenaForms, TheSummaryIsGoldenAndAlwaysEndsWithoutTheDetailedForm) {
    ArenaEvent* e = veraviriEvent();
    e->joinStatus = kArenaJoinAboveClass;
    e->startTime = 123456;
    e->summaryValue = 3;
    e->numPlayers = 2;
    e->creatorValue1 = 8;
    e->mapIndex = 2;
    e->lastRequesterId = 5;  // not in the summary
    addParticipant(e, 5, "Tesmavi");
    const std::string bits = written([&](Packet* p) { arenaEventSendSummary(p, e); });
    EXPECT_EQ(bits, fieldsBits(summaryFields(e, false)));
    // The last bit says whether the detailed part follows, and it must be zero even though the
    // event has a participant.
    EXPECT_EQ(bits.back(), '0');

    Packet* r = received(summaryFields(e, false));
    ArenaEvent* got = ArenaEventCreate();
    // The target starts with a participant and the detailed flag set. A summary must clear both,
    // otherwise an event that was once read in detail would keep showing old participants.
    addParticipant(got, 9, "stale");
    got->flags = kArenaFlagDetailed;
    arenaEventReceiveFull(r, got);
    // An equal count shows that the reader stops exactly at the end of the form. In a larger
    // packet, a difference would shift everything read after it.
    EXPECT_EQ(bitsRead(r), bits.size());
    EXPECT_EQ(got->eventId, 41);
    EXPECT_EQ(got->startTime, 123456u);
    EXPECT_STREQ(got->description, "Veraviri Cup");
    EXPECT_STREQ(got->creatorName, "Tesmavi");
    EXPECT_EQ(got->entryFee, 250);
    EXPECT_EQ(got->mapIndex, 2);
    EXPECT_EQ(got->creatorValue1, 8);
    EXPECT_EQ(got->participants, nullptr);
    EXPECT_EQ(got->seating, nullptr);
    EXPECT_FALSE(got->flags & kArenaFlagDetailed);
    pktFree(r);
    ArenaEventDestroy(got);
    ArenaEventDestroy(e);
}

// Sets a distinct value in many of the detailed fields, so that two fields swapped in the reader
// would give a wrong number and not pass unnoticed.
TEST_F(ArenaForms, TheDetailedFormFillsParticipantsSeatsAndProblems) {
    ArenaEvent* e = veraviriEvent();
    e->lastRequesterId = 5;
    e->lastRequestCommand = kArenaRequestJoin;
    arenaCopyText(e->lastRequesterName, kArenaNameSize, "Tesmavi");
    e->roundStartTime = 77;
    e->noPool = 1;
    e->noHealDecay = 1;
    e->inspirationSetting = kArenaInspirationsAll;
    arenaCopyText(e->mapName, kArenaMapNameSize, "Arena_Veraviri.txt");
    e->hasSanctionProblems = 1;
    arenaCopyText(e->sanctionProblems[4], kArenaNameSize, "NoFee");
    ArenaParticipant* p = addParticipant(e, 5, "Tesmavi");
    p->archetype = "Class_Blaster";
    p->level = 30;
    p->dropped = 1;
    p->side = 2;
    p->wantedSide = 3;
    // Round slot 10 is used here and in the event's seat values below, so a reader that handled
    // only the first few slots would fail.
    p->seats[10] = 6;
    p->roundValues[0] = 4;
    // An open slot has a zero id and no name, only the archetype it asks for. It must come back
    // with a null name.
    ArenaParticipant* open = addParticipant(e, 0, nullptr);
    open->wantedArchetype = "Class_Tanker";
    ArenaSeating* s = ArenaSeatingCreate();
    s->seatMap = 1;
    s->round = 2;
    s->winning = 3;
    eaPush(&e->seating, s);
    e->seatValues[10] = 3;

    Packet* r = received(detailedFields(e));
    ArenaEvent* got = ArenaEventCreate();
    arenaEventReceiveFull(r, got);
    // The whole packet must be consumed, with nothing left over after the seats.
    EXPECT_EQ(uint64_t(bitsRead(r)), uint64_t(r->stream.bitLength));
    EXPECT_TRUE(got->flags & kArenaFlagDetailed);
    EXPECT_EQ(got->lastRequestCommand, kArenaRequestJoin);
    EXPECT_STREQ(got->lastRequesterName, "Tesmavi");
    EXPECT_EQ(got->victoryValue, 12);
    EXPECT_EQ(got->roundStartTime, 77u);
    EXPECT_TRUE(got->noPool && got->noHealDecay && !got->noEnd);
    EXPECT_EQ(got->inspirationSetting, kArenaInspirationsAll);
    EXPECT_STREQ(got->mapName, "Arena_Veraviri.txt");
    EXPECT_STREQ(got->sanctionProblems[4], "NoFee");
    EXPECT_STREQ(got->sanctionProblems[0], "");
    ASSERT_EQ(eaSize(&got->participants), 2);
    const ArenaParticipant* g = got->participants[0];
    EXPECT_STREQ(g->name, "Tesmavi");
    // The reader has to make its own copy of the name, because the two events are destroyed
    // separately.
    EXPECT_NE(g->name, p->name);
    // Archetypes are compared by address: the reader must store the string cache's shared pointer,
    // so equal names are the same pointer.
    EXPECT_EQ(g->archetype, stringCacheAdd("Class_Blaster"));
    EXPECT_EQ(g->level, 30);
    EXPECT_EQ(g->dropped, 1);
    EXPECT_EQ(g->wantedSide, 3);
    EXPECT_EQ(g->seats[10], 6);
    EXPECT_EQ(g->roundValues[0], 4);
    EXPECT_EQ(got->participants[1]->name, nullptr);
    EXPECT_EQ(got->participants[1]->wantedArchetype, stringCacheAdd("Class_Tanker"));
    ASSERT_EQ(eaSize(&got->seating), 1);
    EXPECT_EQ(got->seating[0]->winning, 3);
    EXPECT_EQ(got->seatValues[10], 3);
    pktFree(r);
    ArenaEventDestroy(got);
    // Both archetype pointers were set to string literals above, so they are cleared before the
    // event that holds them is destroyed.
    open->wantedArchetype = nullptr;
    p->archetype = nullptr;
    ArenaEventDestroy(e);
}

// Each text is replaced by 300 characters, more than either checked field can hold. The
// description keeps the first 255 and the creator's name the first 127, and the rest is dropped
// without an error.
TEST_F(ArenaForms, LongTextsAreCutToTheirFields) {
    ArenaEvent* e = veraviriEvent();
    Fields f = summaryFields(e, false);
    const std::string longText(300, 'v');
    for (gcw::Field& field : f)
        if (field.kind == gcw::Field::kStr) field.text = longText;
    Packet* r = received(f);
    ArenaEvent* got = ArenaEventCreate();
    arenaEventReceiveFull(r, got);
    EXPECT_EQ(std::string(got->description), longText.substr(0, 255));
    EXPECT_EQ(std::string(got->creatorName), longText.substr(0, 127));
    pktFree(r);
    ArenaEventDestroy(got);
    ArenaEventDestroy(e);
}

// Only the middle one of events 50, 51 and 52 is marked for the viewer, so the packet must hold a
// count of 1 and that event's summary.
TEST_F(ArenaForms, AListSendsOnlyTheViewersEventsWithoutTheirLastRequest) {
    ArenaEvent** list = nullptr;
    for (int i = 0; i < 3; ++i) {
        ArenaEvent* e = veraviriEvent();
        e->eventId = 50 + i;
        e->lastRequesterId = 5;
        e->lastRequestCommand = kArenaRequestDrop;
        arenaCopyText(e->lastRequesterName, kArenaNameSize, "Tesmavi");
        eaPush(&list, e);
    }
    list[1]->flags |= kArenaFlagListedForViewer;
    Packet* w = pktCreate(__FILE__, __LINE__);
    arenaEventListSend(w, &list);
    // Sending changes the events it sends: the last request is wiped in the sender's own list, not
    // just left out of the packet. Code that still needs those fields has to read them before the
    // send.
    EXPECT_EQ(list[1]->lastRequesterId, 0);
    EXPECT_EQ(list[1]->lastRequestCommand, 0);
    EXPECT_STREQ(list[1]->lastRequesterName, "");
    EXPECT_EQ(list[0]->lastRequesterId, 5) << "events not sent keep theirs";
    EXPECT_EQ(bitString(w, w->stream.bitLength), fieldsBits(gcw::join({{pack(1, 1)}, summaryFields(list[1], false)})));

    Packet* r = vtrtest::receivedCopy(w);
    ArenaEvent** got = nullptr;
    // The list is not empty before the read, so a count of 1 afterwards shows that the received
    // events replace the old ones and are not added to them.
    eaPush(&got, veraviriEvent());  // destroyed by the read
    arenaEventListReceive(r, &got);
    ASSERT_EQ(eaSize(&got), 1);
    EXPECT_EQ(got[0]->eventId, 51);
    // The loop works on copies of the two list pointers, so list and got themselves are stale once
    // it ends. The events are destroyed before the array that holds their pointers.
    for (ArenaEvent** l : {list, got}) {
        for (int i = 0; i < eaSize(&l); ++i) ArenaEventDestroy(l[i]);
        eaDestroy(&l);
    }
    pktFree(r);
    pktFree(w);
}

// The field list is written out by hand here, in wire order, because the creator's settings use a
// form different from the summary. The same list then serves as input for the reader.
TEST_F(ArenaForms, TheCreatorsSettingsAreGoldenAndReadBack) {
    ArenaEvent* e = veraviriEvent();
    // As 32 unsigned bits -2 is 0xFFFFFFFE, so a writer that used a shorter field would lose the
    // high bits, and the reader must turn the value back into a negative number.
    e->eventId = -2;  // all 32 bits
    e->tacticalStart = 1;
    e->useGladiators = 1;
    e->noObserver = 1;
    e->inspirationSetting = kArenaInspirationsSmall;
    e->sanctionRequested = 1;
    e->mapIndex = kArenaMapRandom;
    Fields f = {bits(32, uint32_t(-2)), bits(32, 7), bits(4, 0), bits(2, 0), bits(4, 2), bits(4, 3), bits(16, 12),
                au(0), bits(1, 0), bits(1, 1), bits(1, 0), bits(1, 0)};
    for (int rule : {1, 0, 0, 0, 0, 1, 0, 0, 0}) f.push_back(bits(1, uint32_t(rule)));
    for (const gcw::Field& x : {au(1), bits(1, 0), bits(1, 1), pack(3, 2), pack(8, 4), pack(8, 0), pack(1, 1),
                                pack(8, kArenaMapRandom)})
        f.push_back(x);
    const std::string bits = written([&](Packet* p) { ArenaEventSend(p, e); });
    EXPECT_EQ(bits, fieldsBits(f));
    Packet* r = received(f);
    ArenaEvent* got = ArenaEventCreate();
    ArenaEventReceive(r, got);
    EXPECT_EQ(bitsRead(r), bits.size());
    EXPECT_EQ(got->eventId, -2);
    EXPECT_EQ(got->useGladiators, 1);
    EXPECT_EQ(got->noObserver, 1);
    EXPECT_EQ(got->maxPlayers, 4);
    EXPECT_EQ(got->mapIndex, kArenaMapRandom);
    pktFree(r);
    ArenaEventDestroy(got);
    ArenaEventDestroy(e);
}

// The id decides the form. A participant with an id sends its side, while one with id 0 sends a
// slot number, a wanted side, and one bit that says whether an archetype name follows.
TEST_F(ArenaForms, AParticipantUpdateCarriesASideOrAnOpenSlot) {
    ArenaEvent* e = veraviriEvent();
    ArenaParticipant player{};
    player.dbId = 5;
    // 513 is 512 + 1, so it uses both the highest and the lowest of the side's ten bits.
    player.side = 513;
    const std::string playerBits = written([&](Packet* p) { arenaParticipantSend(p, &player, e); });
    // Three ids of 32 bits and a side of 10 bits make 96 + 10 = 106.
    EXPECT_EQ(playerBits.size(), 106u);
    EXPECT_EQ(playerBits, fieldsBits({bits(32, 41), bits(32, 7), bits(32, 5), bits(10, 513)}));

    ArenaParticipant slot{};
    // 33 is 32 + 1 and so reaches both ends of the slot's six bits.
    slot.slotValue = 33;
    slot.wantedSide = 2;
    slot.wantedArchetype = "Class_Tanker";
    const Fields slotFields = {bits(32, 41), bits(32, 7), bits(32, 0), bits(6, 33), bits(10, 2), bits(1, 1),
                               str("Class_Tanker")};
    EXPECT_EQ(written([&](Packet* p) { arenaParticipantSend(p, &slot, e); }), fieldsBits(slotFields));

    // Turns the slot packet into one without an archetype. Field 0 is the event id, changed from
    // 41 to 60, and field 5 is the archetype bit. Once that bit is zero, the string has to go too,
    // because the reader will not look for one.
    Fields other = slotFields;
    other[0] = bits(32, 60);
    other[5] = bits(1, 0);
    other.pop_back();
    Packet* r = received(other);
    ArenaParticipant* got = ArenaParticipantCreate();
    // The old value shows that a zero archetype bit actively resets the pointer to null and does
    // not just skip it.
    got->wantedArchetype = "stale";
    arenaParticipantReceive(e, got, r);
    EXPECT_EQ(e->eventId, 60) << "every participant received overwrites the event's ids";
    EXPECT_EQ(got->slotValue, 33);
    EXPECT_EQ(got->wantedArchetype, nullptr);
    pktFree(r);
    ArenaParticipantDestroy(got);
    ArenaEventDestroy(e);
}

// Participants are matched by position, not by id. The first entry keeps its object and its name
// while its id changes from 5 to 8, and the third is dropped because the packet names only two.
// After such an update a name may therefore belong to an earlier id until a form that carries
// names arrives.
TEST_F(ArenaForms, AFullListReusesParticipantsAndDropsThoseItNoLongerNames) {
    ArenaEvent* e = veraviriEvent();
    ArenaParticipant* first = addParticipant(e, 5, "Tesmavi");
    addParticipant(e, 6, "Omuvela");
    addParticipant(e, 7, "Kurodane");
    // The count comes first, and then each participant repeats the event's two ids before its own
    // id and side.
    const Fields two = {pack(3, 2), bits(32, 41), bits(32, 7), bits(32, 8), bits(10, 1),
                        bits(32, 41), bits(32, 7), bits(32, 9), bits(10, 2)};
    Packet* r = received(two);
    arenaParticipantListReceive(e, r);
    ASSERT_EQ(eaSize(&e->participants), 2);
    EXPECT_EQ(e->participants[0], first) << "reused";
    EXPECT_EQ(e->participants[0]->dbId, 8);
    EXPECT_STREQ(e->participants[0]->name, "Tesmavi") << "the update carries no name";
    EXPECT_EQ(e->participants[1]->dbId, 9);
    pktFree(r);

    // The same packet read into an event without participants must create them.
    ArenaEvent* empty = ArenaEventCreate();
    Packet* grow = received(two);
    arenaParticipantListReceive(empty, grow);
    EXPECT_EQ(eaSize(&empty->participants), 2);
    pktFree(grow);

    Packet* w = pktCreate(__FILE__, __LINE__);
    ArenaEventSendParticipants(w, empty);
    // The event was created without these ids and took 41 and 7 from the packet, which is why
    // sending it again gives exactly the same bits.
    EXPECT_EQ(bitString(w, w->stream.bitLength), fieldsBits(two));
    pktFree(w);
    ArenaEventDestroy(empty);
    ArenaEventDestroy(e);
}

// A count read from a packet cannot be used as it stands, because it could ask for billions of
// entries. Each case claims far more than its packet holds, or stops right after its counts, and
// the reader must end with a short list and not allocate for the claim.
TEST_F(ArenaForms, CountsAreCutToWhatTheBitsLeftCouldHold) {
    ArenaEvent* summary = veraviriEvent();
    // The fields are built while the event still exists, so it can be destroyed before the cases
    // run.
    const Fields detailedStart = summaryFields(summary, true);
    ArenaEventDestroy(summary);
    struct Case {
        // The readers are lambdas without captures, which is what lets them be stored as plain
        // function pointers. Each one creates and destroys its own target.
        const char* what;
        Fields fields;
        void (*read)(Packet*);
    } cases[] = {
        {"participant list", {pack(3, 4000000000u), bits(32, 1)},
         [](Packet* p) {
             ArenaEvent* e = ArenaEventCreate();
             arenaParticipantListReceive(e, p);
             EXPECT_EQ(eaSize(&e->participants), 0);
             ArenaEventDestroy(e);
         }},
        {"event list", {pack(1, 0xFFFFFFFFu), pack(1, 1)},
         [](Packet* p) {
             ArenaEvent** list = nullptr;
             arenaEventListReceive(p, &list);
             EXPECT_EQ(eaSize(&list), 0);
             eaDestroy(&list);
         }},
        {"ranking table", {pack(1, 100000), gcw::f32(1.0f)},
         [](Packet* p) {
             ArenaRankingTable* t = ArenaRankingTableCreate();
             arenaRankingTableReceive(p, t);
             EXPECT_EQ(eaSize(&t->entries), 0);
             ArenaRankingTableDestroy(t);
         }},
        {"detailed participants", gcw::join({detailedStart, {pack(1, 1), pack(1, 1)}}),
         [](Packet* p) {
             ArenaEvent* e = ArenaEventCreate();
             arenaEventReceiveFull(p, e);
             EXPECT_LE(eaSize(&e->participants), 1);
             EXPECT_LE(eaSize(&e->seating), 20);
             ArenaEventDestroy(e);
         }},
    };
    for (const Case& c : cases) {
        // The checks run inside the lambdas, where the case is not known, so the trace adds its
        // name to any failure.
        SCOPED_TRACE(c.what);
        Packet* r = received(c.fields);
        c.read(r);
        pktFree(r);
    }
}

// The first entry has values and the second is left as created, so the table covers both forms of
// an entry: with a name, and with a zero bit where the name would be.
TEST_F(ArenaForms, RankingsRoundTripAndANamelessEntryHasNoName) {
    ArenaRankingTable* t = ArenaRankingTableCreate();
    t->eventType = kArenaEventStar;
    t->teamType = kArenaTeamTeam;
    t->weightClass = 3;
    t->victoryType = kArenaVictoryStock;
    arenaCopyText(t->eventName, kArenaEventNameSize, "Veraviri Cup");
    ArenaRankingTableEntry* a = ArenaRankingTableEntryCreate();
    a->rank = 1;
    a->name = strdup("Tesmavi");
    a->rating = 1612.5f;
    a->sePoints = 2.5f;
    a->kills = 4;
    a->deathTime = 30;
    eaPush(&t->entries, a);
    eaPush(&t->entries, ArenaRankingTableEntryCreate());
    Packet* w = pktCreate(__FILE__, __LINE__);
    arenaRankingTableSend(w, t);
    // Lists an entry's fields in wire order. The name also marks the filled entry: only with a
    // name is the fifth field 2.5, the SE points. The flag after the rank is 1 only when a string
    // follows, and the rating comes after that string.
    const auto entry = [](float rating, uint32_t rank, uint32_t kills, uint32_t death, const char* name) {
        Fields f = {gcw::f32(0), gcw::f32(0), pack(1, 0), gcw::f32(0), gcw::f32(name ? 2.5f : 0), pack(1, kills),
                    pack(1, 0), pack(1, rank), pack(1, name ? 1 : 0)};
        if (name) f.push_back(str(name));
        for (const gcw::Field& x : {gcw::f32(rating), pack(1, 0), pack(1, death)}) f.push_back(x);
        return f;
    };
    // The table's own settings come after the entries, not before them, so a reader that loses its
    // place in an entry also gets the event types and name wrong.
    EXPECT_EQ(bitString(w, w->stream.bitLength),
              fieldsBits(gcw::join({{pack(1, 2)}, entry(1612.5f, 1, 4, 30, "Tesmavi"), entry(0, 0, 0, 0, nullptr),
                                    {pack(4, 1), pack(2, 1), pack(4, 3), pack(4, 4), str("Veraviri Cup")}})));
    Packet* r = vtrtest::receivedCopy(w);
    ArenaRankingTable* got = ArenaRankingTableCreate();
    arenaRankingTableReceive(r, got);
    EXPECT_EQ(bitsRead(r), w->stream.bitLength);
    ASSERT_EQ(eaSize(&got->entries), 2);
    EXPECT_STREQ(got->entries[0]->name, "Tesmavi");
    // 1612.5 and 2.5 have exact binary forms, so no rounding enters the comparison.
    EXPECT_FLOAT_EQ(got->entries[0]->rating, 1612.5f);
    EXPECT_FLOAT_EQ(got->entries[0]->sePoints, 2.5f);
    EXPECT_EQ(got->entries[0]->deathTime, 30);
    EXPECT_EQ(got->entries[1]->name, nullptr);
    EXPECT_EQ(got->victoryType, kArenaVictoryStock);
    EXPECT_STREQ(got->eventName, "Veraviri Cup");
    pktFree(r);
    pktFree(w);
    ArenaRankingTableDestroy(got);
    ArenaRankingTableDestroy(t);
}

// The board has a fixed shape and carries no counts: each rating sends the same number of places,
// and places without an entry go out as zeros. Sender and receiver must therefore agree on both
// sizes.
TEST_F(ArenaForms, TheLeaderboardIsTenByTen) {
    // The other ratings stay null, which the sender has to treat as empty lists.
    ArenaRankingTableEntry** sent[kArenaRatingCount] = {};
    ArenaRankingTableEntry* top = ArenaRankingTableEntryCreate();
    // 0x3FFFFF is the largest number that fits in 22 bits, the width given to the packed id, so it
    // tests the edge of that encoding.
    top->dbId = 0x3FFFFF;
    top->rating = 1800.0f;
    eaPush(&sent[kArenaRatingStar], top);
    Packet* w = pktCreate(__FILE__, __LINE__);
    arenaLeaderboardSend(w, sent);
    Fields board;
    for (int c = 0; c < kArenaRatingCount; ++c)
        for (int i = 0; i < kArenaLeaderboardSize; ++i) {
            // This flag hides the entry pointer of the same name inside the loop. It is true for
            // one place only, the first of the star rating.
            const bool top = c == kArenaRatingStar && i == 0;
            board.push_back(pack(22, top ? 0x3FFFFF : 0));
            board.push_back(gcw::f32(top ? 1800.0f : 0.0f));
        }
    EXPECT_EQ(bitString(w, w->stream.bitLength), fieldsBits(board));
    Packet* r = vtrtest::receivedCopy(w);
    ArenaRankingTableEntry** got[kArenaRatingCount] = {};
    arenaLeaderboardReceive(r, got);
    EXPECT_EQ(bitsRead(r), w->stream.bitLength);
    // One entry was sent, but the reader creates an entry for every place, so empty places must be
    // recognised by their zero id and not by the list's length.
    ASSERT_EQ(eaSize(&got[kArenaRatingStar]), kArenaLeaderboardSize);
    EXPECT_EQ(got[kArenaRatingStar][0]->dbId, 0x3FFFFF);
    EXPECT_FLOAT_EQ(got[kArenaRatingStar][0]->rating, 1800.0f);
    EXPECT_EQ(got[kArenaRatingStar][1]->dbId, 0);
    for (int c = 0; c < kArenaRatingCount; ++c) {
        EXPECT_EQ(eaSize(&got[c]), kArenaLeaderboardSize);
        // The reader's entries belong to the caller, who has to destroy each one before freeing
        // the array that holds the pointers.
        for (int i = 0; i < eaSize(&got[c]); ++i) ArenaRankingTableEntryDestroy(got[c][i]);
        eaDestroy(&got[c]);
    }
    ArenaRankingTableEntryDestroy(top);
    eaDestroy(&sent[kArenaRatingStar]);
    pktFree(r);
    pktFree(w);
}

}  // namespace
