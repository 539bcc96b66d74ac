// Arena records: life cycle and pools, weight classes, rating categories, references, the
// listing filter over a table of events and viewers, and the debug dump's exact text.
#include "bases/arenastruct.h"

#include <gtest/gtest.h>

#include <string>

#include "arenafixture.h"
#include "core/earray.h"
#include "core/estring.h"
#include "core/stringcache.h"

using namespace arenatest;

namespace {

TEST(ArenaRecords, ANewEventHasARandomMapAndClearingTwiceIsHarmless) {
    // The pool counts the records of the whole process, so the test compares with the count at its
    // start rather than with zero.
    const int before = arenaPoolAllocated("ArenaParticipant");
    ArenaEvent* e = ArenaEventCreate();
    EXPECT_EQ(e->mapIndex, kArenaMapRandom);
    EXPECT_EQ(eaSize(&e->participants), 0);
    addParticipant(e, 5, "Tesmavi");
    ArenaSeating* s = ArenaSeatingCreate();
    eaPush(&e->seating, s);
    // History and rankings are filled too, so that the clear below has something to release behind
    // each pointer the event owns.
    e->history = EventHistoryCreate();
    EventHistoryEntry* h = EventHistoryEntryCreate();
    eaiPush(&h->values, 3);
    eaPush(&e->history->entries, h);
    e->rankings = ArenaRankingTableCreate();
    EXPECT_EQ(arenaPoolAllocated("ArenaParticipant"), before + 1);
    arenaEventClear(e);
    // The second clear finds null pointers where the first one released the records. If the first
    // left an old pointer behind, this call would release the same record twice.
    arenaEventClear(e);
    EXPECT_EQ(e->participants, nullptr);
    EXPECT_EQ(e->seating, nullptr);
    EXPECT_EQ(e->history, nullptr);
    EXPECT_EQ(e->rankings, nullptr);
    EXPECT_EQ(e->eventId, 0);
    EXPECT_EQ(arenaPoolAllocated("ArenaParticipant"), before);
    ArenaEventDestroy(e);
    // Null is accepted by both destroy functions, so callers need not test for it.
    ArenaEventDestroy(nullptr);
    ArenaEventListDestroy(nullptr);
}

// Copies an event over one that already has a participant. The old list is replaced, not added to:
// afterwards there is one participant, Tesmavi, and id 9 is no longer found.
TEST(ArenaRecords, ACopyOwnsItsParticipantsAndSeats) {
    ArenaEvent* src = veraviriEvent();
    addParticipant(src, 5, "Tesmavi")->seats[0] = 3;
    ArenaSeating* seat = ArenaSeatingCreate();
    seat->seatMap = 2;
    seat->winning = 1;
    eaPush(&src->seating, seat);
    src->rankings = ArenaRankingTableCreate();
    ArenaEvent* dst = ArenaEventCreate();
    addParticipant(dst, 9, "Omuvela");
    arenaEventCopy(dst, src);
    // The source is destroyed before anything is checked. A copy that only shared its participants
    // or seating would now point at released records.
    ArenaEventDestroy(src);
    ASSERT_EQ(eaSize(&dst->participants), 1);
    EXPECT_STREQ(dst->participants[0]->name, "Tesmavi");
    EXPECT_EQ(dst->participants[0]->seats[0], 3);
    ASSERT_EQ(eaSize(&dst->seating), 1);
    EXPECT_EQ(dst->seating[0]->seatMap, 2);
    // The rankings are the exception: the source has a table, but the copy gets a null pointer, so
    // code that needs the rankings must take them from the source.
    EXPECT_EQ(dst->rankings, nullptr);
    EXPECT_STREQ(dst->description, "Veraviri Cup");
    EXPECT_STREQ(arenaEventParticipantName(dst, 5), "Tesmavi");
    EXPECT_EQ(arenaEventParticipantName(dst, 9), nullptr);
    // A null event is answered with null, like an id that is not found.
    EXPECT_EQ(arenaEventFindParticipant(nullptr, 5), nullptr);
    ArenaEventDestroy(dst);
}

TEST(ArenaRecords, WeightClassOfALevel) {
    const struct {
        // The levels sit on both sides of the class edges: 4 gives class 1 and 5 gives 2, 10 gives
        // 2 and 11 gives 3, 39 gives 8 and 40 gives 9. Levels below 0 count as the lowest class,
        // and 50 lies past the last class and gives -1.
        int level, weight;
    } cases[] = {{-3, 1}, {0, 1}, {4, 1}, {5, 2}, {10, 2}, {11, 3}, {12, 3}, {13, 4}, {39, 8},
                 {40, 9}, {46, 10}, {49, 10}, {50, -1}};
    for (const auto& c : cases) EXPECT_EQ(arenaWeightClassForLevel(c.level), c.weight) << c.level;
}

TEST(ArenaRecords, RatingCategoryOfAnEvent) {
    const struct {
        // The columns are weighed in order. A star event is rated by its type whatever the team;
        // then the gladiator flag decides, even with three sides; only after that do two sides
        // mean a duel and more sides a battle royale. Combinations without a category, such as
        // supergroups with three sides, give 0, so 0 must not be taken as proof of a rated match.
        int eventType, teamType, sides, gladiator, category;
    } cases[] = {
        {kArenaEventStar, kArenaTeamTeam, 2, 0, kArenaRatingStar},
        {kArenaEventVillainStar, kArenaTeamSingle, 2, 0, 0},  // the -1 case
        {kArenaEventFreeform, kArenaTeamSingle, 3, 1, kArenaRatingGladiatorSingle},
        {kArenaEventFreeform, kArenaTeamTeam, 2, 1, kArenaRatingGladiatorTeam},
        {kArenaEventFreeform, kArenaTeamSupergroup, 2, 1, 0},
        {kArenaEventFreeform, kArenaTeamSingle, 2, 0, kArenaRatingDuel},
        {kArenaEventFreeform, kArenaTeamTeam, 2, 0, kArenaRatingTeamDuel},
        {kArenaEventFreeform, kArenaTeamSupergroup, 2, 0, kArenaRatingSupergroupRumble},
        {kArenaEventFreeform, kArenaTeamSingle, 5, 0, kArenaRatingBattleRoyale},
        {kArenaEventFreeform, kArenaTeamTeam, 3, 0, kArenaRatingTeamBattleRoyale},
        {kArenaEventFreeform, kArenaTeamSupergroup, 3, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(arenaRatingCategory(c.eventType, c.teamType, c.sides, c.gladiator), c.category)
            << c.eventType << " " << c.teamType << " " << c.sides << " " << c.gladiator;
}

TEST(ArenaRecords, ReferencesReadBackAndRefuseOtherTexts) {
    // The form is the letter A and two numbers, split by colons; a negative number keeps its sign.
    EXPECT_STREQ(arenaRefToString(41, -7), "A:41:-7");
    int a = 0, b = 0;
    // The reader also takes hexadecimal, so 0x10 comes back as 16. The writer's own output is
    // decimal.
    EXPECT_TRUE(arenaRefFromString("A:41:0x10", &a, &b));
    EXPECT_EQ(a, 41);
    EXPECT_EQ(b, 16);
    // Refused are a reference that lacks its second number, one with another letter in front, and
    // one with nothing between its colons.
    for (const char* bad : {"A:41", "B:1:2", "", "A::3"}) EXPECT_FALSE(arenaRefFromString(bad, &a, &b)) << bad;
    EXPECT_FALSE(arenaRefFromString(nullptr, &a, &b));
}

TEST(ArenaRecords, TheListingFilterShowsAndRatesEachViewer) {
    // Each row gives the event, the viewer and the two list modes, then what must come out.
    // Visibility and join status are separate results: a running event in mode 0 is hidden but
    // still rated as in progress, and mode 2 shows the same event with the same status.
    struct Case {
        const char* what;
        // A weightClass of 0 sets no limit here. Otherwise the viewer's level is turned into a
        // class first: level 7 is class 2 and may join a class 2 event; level 20 is above it,
        // which mode 0 still shows and mode 1 hides; level 3 is class 1, below a class 4 event,
        // and that event is closed and hidden.
        int phase, participants, maxPlayers, weightClass, viewerLevel, listMode, teamMode;
        bool listed, inviteOnly, viewerTakesPart;
        const char* wanted;  // the open slot's archetype, when the event is full but for it
        bool shown;
        int status;
    } cases[] = {
        {"joinable", 1, 1, 4, 0, 20, 0, 0, true, false, false, nullptr, true, kArenaJoinOpen},
        {"running, mode 0", 5, 1, 4, 0, 20, 0, 0, true, false, false, nullptr, false, kArenaJoinInProgress},
        {"running, mode 2", 5, 1, 4, 0, 20, 2, 0, true, false, false, nullptr, true, kArenaJoinInProgress},
        {"full, mode 0", 1, 4, 4, 0, 20, 0, 0, true, false, false, nullptr, false, kArenaJoinClosed},
        {"full but a slot for any", 1, 4, 4, 0, 20, 0, 0, true, false, false, "", true, kArenaJoinOpen},
        {"full but a slot for blasters", 1, 4, 4, 0, 20, 0, 0, true, false, false, "Class_Blaster", true,
         kArenaJoinOpen},
        {"full but a slot for others", 1, 4, 4, 0, 20, 0, 0, true, false, false, "Class_Tanker", false,
         kArenaJoinClosed},
        {"above the class, mode 0", 1, 1, 4, 2, 20, 0, 0, true, false, false, nullptr, true, kArenaJoinAboveClass},
        {"above the class, mode 1", 1, 1, 4, 2, 20, 1, 0, true, false, false, nullptr, false, kArenaJoinAboveClass},
        {"own class, mode 1", 1, 1, 4, 2, 7, 1, 0, true, false, false, nullptr, true, kArenaJoinOpen},
        {"below the class", 1, 1, 4, 4, 3, 0, 0, true, false, false, nullptr, false, kArenaJoinClosed},
        {"not listed", 1, 1, 4, 0, 20, 0, 0, false, false, false, nullptr, false, 0},
        {"invite only, mode 0", 1, 1, 4, 0, 20, 0, 0, true, true, false, nullptr, false, 0},
        {"invite only, mode 4", 1, 1, 4, 0, 20, 4, 0, true, true, true, nullptr, true, kArenaJoinTakingPart},
        {"over, mode 3", 10, 1, 4, 0, 20, 3, 0, true, false, false, nullptr, true, kArenaJoinOver},
        {"negotiating, mode 3", 1, 1, 4, 0, 20, 3, 0, true, false, false, nullptr, false, kArenaJoinOpen},
        {"taking part, mode 4", 5, 1, 4, 0, 20, 4, 0, true, false, true, nullptr, true, kArenaJoinTakingPart},
        {"not taking part, mode 4", 1, 1, 4, 0, 20, 4, 0, true, false, false, nullptr, false, kArenaJoinOpen},
        {"single, team mode 2", 1, 1, 4, 0, 20, 0, 2, true, false, false, nullptr, false, kArenaJoinOpen},
        {"single, team mode 1", 1, 1, 4, 0, 20, 0, 1, true, false, false, nullptr, true, kArenaJoinOpen},
        {"no tournament, mode 4", 1, 1, 4, 0, 20, 0, 4, true, false, false, nullptr, false, kArenaJoinOpen},
        {"player-made, mode 6", 1, 1, 4, 0, 20, 6, 0, true, false, false, nullptr, true, kArenaJoinOpen},
    };
    for (const Case& c : cases) {
        ArenaEvent* e = veraviriEvent();
        e->phase = c.phase;
        e->maxPlayers = c.maxPlayers;
        e->weightClass = c.weightClass;
        e->listed = c.listed;
        e->inviteOnly = c.inviteOnly;
        e->joinStatus = 0;
        // The flag starts out set, so a hidden case proves that the filter takes it away and does
        // not just leave it unset.
        e->flags = kArenaFlagListedForViewer;
        for (int i = 0; i < c.participants; ++i) {
            // 77 is the viewer's id in the filter call below. The others get ids from 100 up, so
            // the viewer takes part only in the rows that say so.
            ArenaParticipant* p = addParticipant(e, c.viewerTakesPart && i == 0 ? 77 : 100 + i, "Kurodane");
            // The last participant becomes the open slot: id 0 marks it as free while it still
            // counts towards maxPlayers. With 4 of 4 places used the event is full, and only this
            // slot can let the viewer in.
            if (c.wanted && i == c.participants - 1) {
                p->dbId = 0;
                // A null archetype leaves the slot open to anyone. A named one goes through the
                // string cache, so the participant does not own the text.
                p->wantedArchetype = c.wanted[0] ? stringCacheAdd(c.wanted) : nullptr;
            }
        }
        // The viewer's archetype is in lower case while the slot asks for Class_Blaster, so the
        // row for blasters also shows that the comparison ignores case.
        arenaEventFilter(e, 77, "class_blaster", c.viewerLevel, c.listMode, c.teamMode);
        EXPECT_EQ((e->flags & kArenaFlagListedForViewer) != 0, c.shown) << c.what;
        EXPECT_EQ(e->joinStatus, c.status) << c.what;
        ArenaEventDestroy(e);
    }
    ArenaEvent* server = veraviriEvent();
    // Creator 0 marks an event that no player made. The same event with its creator left in place
    // is shown in mode 6 by the last row of the table.
    server->creatorId = 0;
    arenaEventFilter(server, 77, "class_blaster", 20, kArenaListPlayerMade, 0);
    EXPECT_FALSE(server->flags & kArenaFlagListedForViewer) << "mode 6 shows only player-made events";
    ArenaEventDestroy(server);
}

// The whole text is compared, with its spaces and line ends, so any change of wording or layout in
// the dump has to be made here too. The time passed as now is 1000000.
TEST(ArenaRecords, TheDumpIsExact) {
    ArenaEvent* e = veraviriEvent();
    e->round = 2;
    e->startTime = 30;              // a duration itself
    e->roundStartTime = 1000090;    // 90 s from now
    // The distance from now is printed without a sign, so a moment 1000 s in the past reads 16:40,
    // just as one in the future would.
    e->nextRoundTime = 999000;      // 1000 s before now
    e->scheduled = 1;
    e->inviteOnly = 1;
    e->noEnd = 1;
    e->noStealth = 1;
    e->noTravelSuppression = 1;
    e->victoryType = 9;  // no name: its number
    // Entries 0 and 2 stay empty and are skipped. The names are printed straight after one
    // another, which gives TooFewNoFee.
    arenaCopyText(e->sanctionProblems[1], kArenaNameSize, "TooFew");
    arenaCopyText(e->sanctionProblems[3], kArenaNameSize, "NoFee");
    ArenaParticipant* p = addParticipant(e, 5, "Tesmavi");
    p->level = 12;
    p->archetype = stringCacheAdd("Class_Blaster");
    p->side = 1;
    p->dropped = 1;
    p->wantedSide = 2;
    p->seats[0] = 4;
    p->seats[1] = 6;
    p->seats[2] = 0;
    p->seats[3] = 9;  // after a 0: not printed
    // The line with the supergroup and leader is printed because this id is set; the open slot
    // below has none and gets no such line.
    p->supergroupId = 31;
    p->leader = 1;
    // An open slot is printed like a participant, with an empty name and id 0. Its first seat is
    // 0, so that is the one seat shown.
    ArenaParticipant* open = addParticipant(e, 0, nullptr);
    open->wantedArchetype = stringCacheAdd("Class_Tanker");
    ArenaSeating* seat = ArenaSeatingCreate();
    seat->round = 1;
    seat->winning = 2;
    seat->seatMap = 3;
    eaPush(&e->seating, seat);

    char* text = nullptr;
    // The text has to be an estring before the dump writes to it, and estrDestroy at the end
    // releases it.
    estrCreate(&text);
    arenaEventDumpText(e, &text, 1000000);
    EXPECT_EQ(std::string(text),
              "Event Veraviri Cup (41/7)\n"
              "  Created by Tesmavi (900)\n"
              "  Map (Random)\n"
              "  Type Freeform/Single, FlyWeight, 9(12)\n"
              "  Round 2, Negotiating, Start time: 0:30, Round start: 1:30, Next Round: 16:40\n"
              "  Numsides 2, Numplayers 1, Maxplayers 4\n"
              "  Entryfee 250\n"
              "  Flags: SCHEDULED INVITE_ONLY\n"
              "  Rules: NO_TRAVEL_SUPPRESSION NO_END NO_STEALTH\n"
              "  Sanction problems:TooFewNoFee\n"
              "  Participants:\n"
              "    Name: Tesmavi (5)\n"
              "      lvl 12, arch Class_Blaster, side 1 Dropped\n"
              "      arch , side 2\n"
              "      seats: 4, 6\n"
              "      sgid: 31, leader: 1\n"
              "    Name:  (0)\n"
              "      lvl 0, arch , side 0 \n"
              "      arch Class_Tanker, side 0\n"
              "      seats: 0\n"
              "  Seating:\n"
              "    Seat 0, round 1, winning 2, map 3\n");
    // The open slot is not a player: two participants, but one counted.
    EXPECT_EQ(e->numPlayers, 1);

    arenaEventClear(e);
    // With a map name set the dump prints the name in place of (Random).
    arenaCopyText(e->mapName, kArenaMapNameSize, "Arena_Veraviri.txt");
    arenaEventDumpText(e, &text, 5);
    EXPECT_NE(std::string(text).find("  Map Arena_Veraviri.txt\n"), std::string::npos);
    EXPECT_NE(std::string(text).find("Start time: 0:30"), std::string::npos) << "whatever now is";
    // An event without participants says (none) under that heading, so the heading is not left
    // bare.
    EXPECT_NE(std::string(text).find("  Participants:\n    (none)\n  Seating:\n"), std::string::npos);
    estrDestroy(&text);
    ArenaEventDestroy(e);
}

// Eight bytes hold seven letters and the terminator, so Veraviri Cup becomes Veravir. A null
// source empties the field: the earlier text must be gone, not left standing.
TEST(ArenaRecords, TextFieldsAreCutAndTerminated) {
    char field[8];
    arenaCopyText(field, sizeof field, "Veraviri Cup");
    EXPECT_STREQ(field, "Veravir");
    arenaCopyText(field, sizeof field, nullptr);
    EXPECT_STREQ(field, "");
}

}  // namespace
