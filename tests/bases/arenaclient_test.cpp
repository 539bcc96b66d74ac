// The client's answers to the arena game commands and its arena client commands, each command
// written as the server writes it and handed to its handler, the windows recorded.
#include "bases/arenaclient.h"

#include <gtest/gtest.h>

#include <string>

#include "arenafixture.h"
#include "file/conprint.h"
#include "system/timing.h"

using namespace arenatest;

namespace {

// Feeds hand-built packets to the arena client's handlers and checks the state, windows, dialogs,
// chat lines and outgoing packets that result. Most tests go through run, which also demands that
// the handler stop exactly at the packet's last bit, so a skipped or extra field fails even when
// the state looks right. Tests that need a short or partly read packet call the handler directly.
// The client's state is global and carries over between calls within a test, so the order of calls
// matters; the base fixture resets it around each test.
class ArenaClient : public ArenaTest {
protected:
    // Runs a handler over the fields; false when it did not read exactly all of them.
    static bool run(void (*handler)(Packet*, int), const Fields& fields) {
        Packet* p = received(fields);
        handler(p, 0);
        // Judged before pktFree, as the packet cannot be read afterwards. The error flags must be
        // clear as well as the position matching.
        const bool whole = bitsRead(p) == p->stream.bitLength && !p->stream.errorFlags;
        pktFree(p);
        return whole;
    }
    // The settings the creation window holds: unlike the server's copy.
    static void windowSettings() {
        // Edits the client's own object in place. Team type, weight class, victory, sides and
        // player limit differ from those of veraviriEvent, so a check can tell whose value won.
        ArenaEvent* edit = arenaEditEvent();
        edit->eventType = kArenaEventFreeform;
        edit->teamType = kArenaTeamTeam;
        edit->weightClass = 5;
        edit->victoryType = kArenaVictoryStock;
        edit->victoryValue = 3;
        edit->numSides = 3;
        edit->maxPlayers = 6;
        edit->noTravel = 1;
        edit->inviteOnly = 1;     // not the window's to set
        edit->useGladiators = 1;  // not the window's to set
    }
};

TEST_F(ArenaClient, AnUnavailableKioskReadsOneBitAndKeepsTheList) {
    ArenaEvent* kept = veraviriEvent();
    eaPush(arenaGetKioskEvents(), kept);
    // The first bit, 0, says the arena is unavailable. The fields after it are bait that must stay
    // unread, which is why this test counts bits itself instead of using run.
    Packet* p = received({bits(1, 0), bits(1, 1), bits(1, 1), pack(1, 99)});
    arenaReceiveKioskList(p, SERVER_ARENA_KIOSK);
    EXPECT_EQ(bitsRead(p), 1u);
    pktFree(p);
    ASSERT_EQ(eaSize(arenaGetKioskEvents()), 1);
    EXPECT_EQ((*arenaGetKioskEvents())[0], kept);
    ASSERT_EQ(chatSeen().size(), 1u);
    // The fixture puts the message type, here 15, in front of the text. The text is the stored
    // message for NoArenaServer.
    EXPECT_EQ(chatSeen()[0], "15 The arena is closed");
    EXPECT_EQ(windowRecord().listRebuilds, 0);
}

TEST_F(ArenaClient, ACommandCutBeforeItsFieldsChangesNothing) {
    ArenaEvent* server = veraviriEvent();
    // Loads a current event first, so that the empty update below has something it could wrongly
    // clear.
    ASSERT_TRUE(run(&arenaReceiveEventForEdit, detailedFields(server)));
    ArenaEventDestroy(server);
    // One packet without any bits serves all three handlers, since none of them can take anything
    // from it.
    Packet* empty = received({});
    arenaReceiveEventUpdate(empty, SERVER_ARENA_EVENTUPDATE);
    EXPECT_TRUE(arenaHasCurrentEvent()) << "no present bit is not an absent event";
    arenaReceiveStartCount(empty, SERVER_ARENA_START_COUNT);
    EXPECT_FALSE(arenaCountdown().running);
    arenaReceiveLeaveChoice(empty, SERVER_ARENA_SCHEDULED_TELEPORT);
    EXPECT_TRUE(dialogsSeen().empty());
    EXPECT_EQ(arenaTeleportOfferId(), 0);
    pktFree(empty);
}

TEST_F(ArenaClient, TheKioskReplacesOrAppendsItsEvents) {
    ArenaEvent* a = veraviriEvent();
    a->eventId = 1;
    ArenaEvent* b = veraviriEvent();
    b->eventId = 2;
    // The second bit chooses between replacing the list (1) and appending to it (0). The third
    // announces an event, and the closing 0 bit ends the list. The three calls therefore leave one
    // event, then two, then one again, each with its own rebuild.
    ASSERT_TRUE(run(&arenaReceiveKioskList,
                    gcw::join({{bits(1, 1), bits(1, 1), bits(1, 1)}, summaryFields(a, false), {bits(1, 0)}})));
    ASSERT_TRUE(run(&arenaReceiveKioskList,
                    gcw::join({{bits(1, 1), bits(1, 0), bits(1, 1)}, summaryFields(b, false), {bits(1, 0)}})));
    ASSERT_EQ(eaSize(arenaGetKioskEvents()), 2);
    EXPECT_EQ((*arenaGetKioskEvents())[1]->eventId, 2);
    ASSERT_TRUE(run(&arenaReceiveKioskList,
                    gcw::join({{bits(1, 1), bits(1, 1), bits(1, 1)}, summaryFields(b, false), {bits(1, 0)}})));
    ASSERT_EQ(eaSize(arenaGetKioskEvents()), 1);
    EXPECT_EQ(windowRecord().listRebuilds, 3);
    ArenaEventDestroy(a);
    ArenaEventDestroy(b);
}

TEST_F(ArenaClient, ACreateWhileNegotiatingSendsTheWindowsSettings) {
    player(900);
    // Must come before the update, because the handler takes these settings from the edit event
    // when it sees the player's own create request.
    windowSettings();
    windowSetMode(kArenaWindowList, kWdwOpen);
    windowSetMode(kArenaWindowOptions, kWdwOpen);
    ArenaEvent* server = veraviriEvent();
    server->lastRequesterId = 900;
    server->lastRequestCommand = kArenaRequestCreate;
    ASSERT_TRUE(run(&arenaReceiveEventUpdate, gcw::join({{bits(1, 1), pack(1, 3), pack(1, 4)}, detailedFields(server)})));

    // A window told to open or close is expected in its transitional mode, growing or shrinking,
    // not yet open or closed.
    EXPECT_EQ(windowGetMode(kArenaWindowCreate), kWdwGrowing);
    EXPECT_EQ(windowGetMode(kArenaWindowList), kWdwShrinking);
    EXPECT_EQ(windowGetMode(kArenaWindowOptions), kWdwShrinking);
    EXPECT_EQ(windowRecord().createRefreshes, 1);
    const ArenaEvent* current = arenaCurrentEvent();
    EXPECT_EQ(current->teamType, kArenaTeamTeam);
    // The window's limit of 6 replaces the server's 4, while the invite flag that windowSettings
    // turned on is not carried over.
    EXPECT_EQ(current->maxPlayers, 6);
    EXPECT_EQ(current->inviteOnly, 0) << "the server's";
    EXPECT_EQ(arenaEditEvent()->eventId, 41) << "the window's copy is the event now";

    // Command 109: the id, then the creator form of the window's copy.
    Packet* out = sent();
    EXPECT_EQ(pktGetBitsPack(out, 1), uint32_t(CLIENTINP_ARENA_CREATOR_UPDATE));
    // Reads the reply back with the client's own reader. Settings such as 5 for the weight class
    // come from the window, the id 41 from the server, and useGladiators is 0 although the
    // window's copy had been set to 1. The final position check shows that nothing follows the
    // form.
    ArenaEvent* form = ArenaEventCreate();
    ArenaEventReceive(out, form);
    EXPECT_EQ(form->eventId, 41);
    EXPECT_EQ(form->teamType, kArenaTeamTeam);
    EXPECT_EQ(form->weightClass, 5);
    EXPECT_EQ(form->victoryType, kArenaVictoryStock);
    EXPECT_EQ(form->numSides, 3);
    EXPECT_EQ(form->maxPlayers, 6);
    EXPECT_EQ(form->noTravel, 1);
    EXPECT_EQ(form->useGladiators, 0);
    EXPECT_EQ(bitsRead(out), out->stream.bitLength);
    ArenaEventDestroy(form);
    pktFree(out);
    ArenaEventDestroy(server);
}

TEST_F(ArenaClient, RequestsByThePlayerMoveTheWindowsByCommandAndPhase) {
    player(900);
    // The same command acts differently by phase: a join moves the windows while negotiating but
    // not in kArenaPhaseRunRound, while an edit moves them in kArenaPhaseRunRound but not in
    // kArenaPhaseScheduled. A drop moves nothing.
    const struct {
        int command, phase, requester;
        int create, list;  // modes after; list starts open
    } cases[] = {
        {kArenaRequestJoin, kArenaPhaseNegotiating, 900, kWdwGrowing, kWdwShrinking},
        {kArenaRequestJoin, kArenaPhaseRunRound, 900, kWdwClosed, kWdwOpen},
        {kArenaRequestEdit, kArenaPhaseRunRound, 900, kWdwGrowing, kWdwShrinking},
        {kArenaRequestEdit, kArenaPhaseScheduled, 900, kWdwClosed, kWdwOpen},
        {kArenaRequestJoin, kArenaPhaseNegotiating, 901, kWdwClosed, kWdwOpen},  // someone else's
        {kArenaRequestDrop, kArenaPhaseNegotiating, 900, kWdwClosed, kWdwOpen},
    };
    for (const auto& c : cases) {
        // Each case starts from the same modes, because an earlier one may have left the windows
        // moving.
        windowSetMode(kArenaWindowCreate, kWdwClosed);
        windowSetMode(kArenaWindowList, kWdwOpen);
        ArenaEvent* server = veraviriEvent();
        server->lastRequesterId = c.requester;
        server->lastRequestCommand = c.command;
        server->phase = c.phase;
        ASSERT_TRUE(run(&arenaReceiveEventUpdate, gcw::join({{bits(1, 1), pack(1, 0), pack(1, 0)}, detailedFields(server)})));
        EXPECT_EQ(windowGetMode(kArenaWindowCreate), c.create) << c.command << " " << c.phase << " " << c.requester;
        EXPECT_EQ(windowGetMode(kArenaWindowList), c.list) << c.command << " " << c.phase << " " << c.requester;
        ArenaEventDestroy(server);
    }
    // The input packet gathers everything sent since SetUp, so one length of 0 covers all the
    // cases above.
    Packet* out = sent();
    EXPECT_EQ(out->stream.bitLength, 0u) << "only a create sends the creator form";
    pktFree(out);

    windowSetMode(kArenaWindowCreate, kWdwOpen);
    // A lone 0 bit says there is no event. Both the current event and the edit event fall back to
    // id 0, and the creation window closes.
    ASSERT_TRUE(run(&arenaReceiveEventUpdate, {bits(1, 0)}));
    EXPECT_EQ(windowGetMode(kArenaWindowCreate), kWdwShrinking);
    EXPECT_EQ(arenaCurrentEvent()->eventId, 0);
    EXPECT_EQ(arenaEditEvent()->eventId, 0);
    EXPECT_FALSE(arenaHasCurrentEvent());
}

TEST_F(ArenaClient, JoinsAndLeavesReachTheChatHistoryEscaped) {
    // The lines come from the fixture's messages with {Name} filled in. Markup characters and the
    // percent sign in a name turn into entities, so "Kuro%dane" becomes "Kuro&#37;dane". An edit
    // is announced as a join, while an empty name or a create gives no line.
    const struct {
        int command;
        const char* name;
        const char* line;  // null: none
    } cases[] = {
        {kArenaRequestJoin, "Tes<b>mavi", "Tes&lt;b&gt;mavi joined the event"},
        {kArenaRequestEdit, "Omuvela", "Omuvela joined the event"},
        {kArenaRequestDrop, "Kuro%dane", "Kuro&#37;dane left the event"},
        {kArenaRequestJoin, "", nullptr},
        {kArenaRequestCreate, "Tesmavi", nullptr},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that the expected size of 1 counts this case's line alone.
        windowRecord().chatLines.clear();
        ArenaEvent* server = veraviriEvent();
        server->lastRequesterId = 5;
        server->lastRequestCommand = c.command;
        arenaCopyText(server->lastRequesterName, kArenaNameSize, c.name);
        ASSERT_TRUE(run(&arenaReceiveEventUpdate, gcw::join({{bits(1, 1), pack(1, 0), pack(1, 0)}, detailedFields(server)})));
        if (c.line) {
            ASSERT_EQ(windowRecord().chatLines.size(), 1u) << c.name;
            EXPECT_EQ(windowRecord().chatLines[0], c.line);
        } else {
            EXPECT_TRUE(windowRecord().chatLines.empty()) << c.command;
        }
        ArenaEventDestroy(server);
    }
}

TEST_F(ArenaClient, ARepeatedTeleportOfferShowsOnce) {
    // The dialogs column is a running total: the second row repeats offer 12 and the total stays
    // at 1. "Go to the arena?" is a stored message, while the other texts are keys absent from the
    // fixture's store and so appear as themselves.
    const struct {
        uint32_t inEvent, offer;
        bool taskForce;
        int dialogs;
        const char* text;
        const char* second;
    } cases[] = {
        {0, 12, false, 1, "Go to the arena?", "DropEventNow"},
        {0, 12, false, 1, nullptr, nullptr},  // the same offer again
        {1, 13, false, 2, "DropAndTeleport", "StayCurrentEvent"},
        {0, 14, true, 3, "TeleportToArenaTaskforce", "DropEventNow"},
    };
    Entity* me = player(900);
    for (const auto& c : cases) {
        // Only a non-null pointer is wanted here, so the entity's own address stands in. It does
        // not point to a TaskForce and must not be read through as one.
        me->taskforce = c.taskForce ? reinterpret_cast<TaskForce*>(me) : nullptr;
        ASSERT_TRUE(run(&arenaReceiveLeaveChoice, {bits(1, c.inEvent), pack(1, c.offer)}));
        ASSERT_EQ(int(dialogsSeen().size()), c.dialogs) << c.offer;
        if (!c.text) continue;
        const DialogSeen& d = dialogsSeen().back();
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.button, "TeleportYes");
        EXPECT_EQ(d.secondButton, c.second);
        EXPECT_EQ(d.kind, kMapDialogYesNo);
    }
    // Cleared before TearDown resets the entities, so that the false pointer does not outlive the
    // loop's purpose.
    me->taskforce = nullptr;
    EXPECT_EQ(arenaTeleportOfferId(), 14);
    // The callback takes no argument, so the id it sends can only come from the offer the client
    // remembers, here 14, the latest.
    dialogsSeen().back().onYes();
    Packet* out = sent();
    EXPECT_EQ(pktGetBitsPack(out, 1), uint32_t(CLIENTINP_ARENA_REQ_TELEPORT));
    EXPECT_EQ(pktGetBitsPack(out, 1), 14u);
    pktFree(out);
}

TEST_F(ArenaClient, TheTimerTextStartsTheCountdownFrom25Seconds) {
    // 25 is the last value that starts the countdown and 26 the first that does not. From an hour
    // up the text gains an hours part: 3700 seconds is 1 hour, 1 minute and 40 seconds, shown as
    // "1:01:40".
    const struct {
        uint32_t left;
        bool starts;
        const char* text;
    } cases[] = {{26, false, "0:26"}, {20, true, "0:20"}, {25, true, "0:25"}, {3700, false, "1:01:40"}};
    for (const auto& c : cases) {
        // A running countdown is not restarted, so without this reset one case would decide the
        // next.
        arenaClientResetForTests();
        ASSERT_TRUE(run(&arenaReceiveEventTimer, {str("ArenaScoreText"), au(c.left), au(0), au(0)}));
        // Must run before the countdown is checked, because asking for the text is what starts it.
        EXPECT_STREQ(arenaTimerText(), c.text) << c.left;
        EXPECT_EQ(arenaCountdown().running, c.starts) << c.left;
        if (c.starts) {
            EXPECT_EQ(arenaCountdown().total, int(c.left));
        }
    }
    arenaClientResetForTests();
    EXPECT_STREQ(arenaTimerText(), "");
    // With no timer set, the text falls back to the victory numbers: the first if it is not 0,
    // otherwise the second. So 0 and 7 show "7", while 4 and 7 show "4".
    ASSERT_TRUE(run(&arenaReceiveVictoryInfo, {pack(1, 0), pack(1, 7), pack(1, 0)}));
    EXPECT_STREQ(arenaTimerText(), "7");
    ASSERT_TRUE(run(&arenaReceiveVictoryInfo, {pack(1, 4), pack(1, 7), pack(1, 0)}));
    EXPECT_STREQ(arenaTimerText(), "4");
}

TEST_F(ArenaClient, TheCountdownStartsOnceAndOnlyFromTheTimerWhenNoneRuns) {
    ASSERT_TRUE(run(&arenaReceiveEventTimer, {str("ArenaScoreText"), au(20), au(0), au(0)}));
    // Called for its side effect; the text itself is not needed.
    arenaTimerText();
    ASSERT_TRUE(arenaCountdown().running);
    // The server's count replaces the running 20 with 9. The timer text asked for next still has
    // its event timer but must leave the 9 alone.
    ASSERT_TRUE(run(&arenaReceiveStartCount, {pack(1, 9)}));  // the server's own start
    EXPECT_EQ(arenaCountdown().total, 9);
    arenaTimerText();
    EXPECT_EQ(arenaCountdown().total, 9) << "a running countdown is not restarted";
    ASSERT_TRUE(run(&arenaReceiveStartCount, {pack(1, 0)}));
    EXPECT_EQ(arenaCountdown().total, 9) << "0 starts nothing";
}

TEST_F(ArenaClient, VictoryInformationKeepsOnlyTheThirdNegative) {
    // Negative numbers travel as their 32-bit two's complement patterns. The first two come back
    // as 0, and the third keeps its sign as -2.
    ASSERT_TRUE(run(&arenaReceiveVictoryInfo, {pack(1, uint32_t(-3)), pack(1, uint32_t(-1)), pack(1, uint32_t(-2))}));
    EXPECT_EQ(arenaVictoryInfo()[0], 0);
    EXPECT_EQ(arenaVictoryInfo()[1], 0);
    EXPECT_EQ(arenaVictoryInfo()[2], -2);
    EXPECT_TRUE(arenaHasVictoryCounters());
}

int64_t fixedCounter() { return 0; }
// File times count units of 100 ns, so a second is 10,000,000 of them and this is 900,000,000
// seconds after kFileTime2000. The cast makes the product 64-bit; it would not fit in 32.
int64_t fixedUtc() { return kFileTime2000 + int64_t(900000000) * 10000000; }

TEST_F(ArenaClient, TheEventTimerSetsTheStatusPeriodAndScoreButton) {
    // The clock stands still, so the end time can be compared exactly with arenaServerNow() + 600
    // however long the test takes.
    TimerClock clock{&fixedCounter, 1000, nullptr, &fixedUtc, &fixedUtc};
    timerSetClock(&clock);
    ASSERT_TRUE(run(&arenaReceiveEventTimer, {str("ArenaCaptureText"), au(600), au(10), au(30)}));
    EXPECT_TRUE(arenaIsInEvent());
    EXPECT_TRUE(arenaShowScoreButton());
    EXPECT_STREQ(arenaCompassGetText(), "ArenaCaptureText");
    EXPECT_EQ(arenaEndTime(), arenaServerNow() + 600);
    // 30 - ((10 + now - end) mod 30), the difference wrapping in 32 bits: (2^32 - 590) mod 30 = 26.
    EXPECT_STREQ(arenaPeriodText(), "0:04");
    // Starts as true, and the other two as 0, so that the values checked below prove the call
    // wrote all three.
    bool rule = true;
    int period = 0;
    uint32_t start = 0;
    EXPECT_TRUE(arenaDeathWindowEvent(&rule, &period, &start));
    EXPECT_FALSE(rule);
    EXPECT_EQ(period, 30);
    EXPECT_EQ(start, arenaEndTime() - 10);

    // Zeroed here so that the count of 1 below belongs to arenaClearState alone.
    windowRecord().joinClears = 0;
    arenaClearState();
    EXPECT_FALSE(arenaIsInEvent());
    EXPECT_FALSE(arenaShowScoreButton());
    EXPECT_EQ(arenaCompassGetText(), nullptr);
    EXPECT_EQ(arenaEndTime(), 0u);
    EXPECT_STREQ(arenaPeriodText(), "");
    EXPECT_EQ(windowRecord().joinClears, 1);
    EXPECT_EQ(arenaCompassCountdown(), nullptr);
    timerSetClock(nullptr);
}

TEST_F(ArenaClient, TheKioskOpensOnItsTabAndAsksTheServer) {
    windowRecord().filter = 3;
    windowRecord().tabData = 2;
    // An event from an earlier visit; opening the kiosk must empty the list and rebuild it before
    // the server's answer arrives.
    eaPush(arenaGetKioskEvents(), veraviriEvent());
    ASSERT_TRUE(run(&arenaReceiveKioskSetOpen, {bits(1, 1), bits(2, 3)}));
    EXPECT_EQ(windowGetMode(kArenaWindowList), kWdwGrowing);
    ASSERT_EQ(windowRecord().tabsSelected.size(), 1u);
    EXPECT_EQ(windowRecord().tabsSelected[0], 2);
    EXPECT_EQ(windowRecord().listResets, 1);
    EXPECT_EQ(eaSize(arenaGetKioskEvents()), 0);
    EXPECT_EQ(windowRecord().listRebuilds, 1);
    Packet* out = sent();
    EXPECT_EQ(pktGetBitsPack(out, 1), uint32_t(CLIENTINP_ARENA_REQKIOSK));
    // The request carries 3 and then 2, matching the filter and tab data set in the window double
    // above.
    EXPECT_EQ(pktGetBitsPack(out, 1), 3u);
    EXPECT_EQ(pktGetBitsPack(out, 1), 2u);
    EXPECT_EQ(bitsRead(out), out->stream.bitLength);
    pktFree(out);
    windowSetMode(kArenaWindowList, kWdwOpen);
    ASSERT_TRUE(run(&arenaReceiveKioskSetOpen, {bits(1, 0)}));
    EXPECT_EQ(windowGetMode(kArenaWindowList), kWdwShrinking);
}

TEST_F(ArenaClient, ResultsOpenTheirWindowAndReachIt) {
    ASSERT_TRUE(run(&arenaOpenRankings, {}));
    EXPECT_TRUE(arenaResultsPending());
    EXPECT_EQ(windowGetMode(kArenaWindowResult), kWdwGrowing);
    ArenaRankingTable* t = ArenaRankingTableCreate();
    ArenaRankingTableEntry* r = ArenaRankingTableEntryCreate();
    r->name = strdup("Tesmavi");
    eaPush(&t->entries, r);
    // An entry without a name checks that null survives the trip through the packet; the double
    // records it as "(none)".
    eaPush(&t->entries, ArenaRankingTableEntryCreate());
    Packet* w = pktCreate(__FILE__, __LINE__);
    arenaRankingTableSend(w, t);
    Packet* p = vtrtest::receivedCopy(w);
    // Counted after the test's own table exists, so an equal count afterwards means the handler
    // released the one it built.
    const int tables = arenaPoolAllocated("ArenaRankingTable");
    arenaReceiveRankings(p, SERVER_ARENA_REQRESULTS);
    EXPECT_EQ(arenaPoolAllocated("ArenaRankingTable"), tables) << "the handler's table is gone";
    EXPECT_EQ(windowRecord().resultNames, (std::vector<std::string>{"Tesmavi", "(none)"}));
    pktFree(p);
    pktFree(w);
    ArenaRankingTableDestroy(t);
}

TEST_F(ArenaClient, AnEditRequestOpensTheCreationWindow) {
    windowSetMode(kArenaWindowList, kWdwOpen);
    ArenaEvent* server = veraviriEvent();
    // No player entity is set here: unlike an event update, this command opens the window without
    // comparing a requester.
    ASSERT_TRUE(run(&arenaReceiveEventForEdit, detailedFields(server)));
    EXPECT_EQ(windowGetMode(kArenaWindowCreate), kWdwGrowing);
    EXPECT_EQ(windowGetMode(kArenaWindowList), kWdwShrinking);
    EXPECT_TRUE(arenaHasCurrentEvent());
    ArenaEventDestroy(server);
}

TEST_F(ArenaClient, TheRuleFollowsTheCurrentEventsGladiatorsWhileInIt) {
    EXPECT_FALSE(arenaEventRuleActive());
    ArenaEvent* server = veraviriEvent();
    server->useGladiators = 1;
    ASSERT_TRUE(run(&arenaReceiveEventForEdit, detailedFields(server)));
    EXPECT_FALSE(arenaEventRuleActive()) << "not in the event yet";
    // The timer command is what puts the client in an event. The rule needs both that and the
    // gladiator flag, so the flag alone gave false above.
    ASSERT_TRUE(run(&arenaReceiveEventTimer, {str("x"), au(60), au(0), au(0)}));
    EXPECT_TRUE(arenaEventRuleActive());
    ArenaEventDestroy(server);
}

TEST_F(ArenaClient, TheEventListIsPrintedAndFreed) {
    std::vector<std::string> lines;
    // The printer lambda captures nothing, so it reaches the local vector through a static
    // pointer, which is set anew on each run.
    static std::vector<std::string>* sink = nullptr;
    sink = &lines;
    conSetLinePrinter([](const char* line) { sink->push_back(line); });
    ArenaEvent* e = veraviriEvent();
    // Taken after the test's own event was made, so the received event must have been freed for
    // the count to match.
    const int events = arenaPoolAllocated("ArenaEvent");
    ASSERT_TRUE(run(&arenaReceiveEventList, gcw::join({{pack(1, 1)}, summaryFields(e, false)})));
    EXPECT_EQ(arenaPoolAllocated("ArenaEvent"), events);
    eaPush(arenaGetKioskEvents(), e);
    arenaPrintKioskEvents();
    // Uninstalled before lines goes out of scope, since the lambda writes to it.
    conSetLinePrinter(nullptr);
    // Joined into one string so that the searches do not depend on how the output was split
    // between printer calls.
    std::string all;
    for (const std::string& l : lines) all += l;
    EXPECT_NE(all.find("You belong to 1 events"), std::string::npos);
    EXPECT_NE(all.find("Event Veraviri Cup (41/7)"), std::string::npos);
    EXPECT_NE(all.find("events:"), std::string::npos);
    EXPECT_NE(all.find("\t41 Veraviri Cup"), std::string::npos);
    EXPECT_NE(all.find("--end--"), std::string::npos);
}

TEST_F(ArenaClient, TheResultSoundPlaysOnlyWhileResultsWait) {
    // Static because the lambda below captures nothing; plays is set back to 0 in case the test is
    // repeated.
    static int plays = 0;
    static std::string name;
    plays = 0;
    GameCmdServices game{};
    game.playSpatial = [](const char* n, int owner, const int parameters[5]) {
        ++plays;
        name = n;
        EXPECT_EQ(owner, 100000);
        EXPECT_EQ(parameters[1], 100000);
        EXPECT_EQ(parameters[4], 5);
    };
    commSetGameCmdServices(game);
    arenaPlayResultSound();
    EXPECT_EQ(plays, 0);
    // Opening the rankings marks results as pending, which lets the sound play. arenaClearState
    // ends that, so the last call leaves plays at 1.
    ASSERT_TRUE(run(&arenaOpenRankings, {}));
    arenaPlayResultSound();
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(name, "stats_loop");
    arenaClearState();
    arenaPlayResultSound();
    EXPECT_EQ(plays, 1);
}

}  // namespace
