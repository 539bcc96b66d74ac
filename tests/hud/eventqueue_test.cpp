// The event queue: list requests and their spacing, the queue command from the console text,
// the blocks after a request, answers to ready offers, the list and queue status, the dialog
// the offer and the accept status show, row selection, wait texts and the vote-kick line.
#include "hud/eventqueue.h"

#include <cstdio>
#include <string>
#include <vector>

#include "eventqueuefixture.h"
#include "hud/cmdline.h"
#include "hud/targeting.h"
#include "hudfixture.h"
#include "hudpackets.h"
#include "movement/player.h"
#include "system/timing.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"

namespace {

using hudtest::autoBits;
using hudtest::cmdId;
using hudtest::field;
using hudtest::HudTest;
using hudtest::runCommands;
using hudtest::takeSent;
using namespace gcw;

// One event of a list packet. Availability defaults to true so that most cases need only a name
// and a category.
struct Listed {
    const char* name;
    uint32_t category;
    bool available = true;
};
// Writes the fields in the order the receiver reads them. Nothing in the packet labels them, so a
// change to the receiver's order has to be made here as well.
Command eventList(std::initializer_list<Listed> events) {
    Fields f = {gcw::f32(120), au(uint32_t(events.size()))};
    for (const Listed& e : events) {
        f.push_back(bits(1, 1));
        f.push_back(str(e.name));
        f.push_back(au(e.category));
        f.push_back(gcw::f32(30));
        f.push_back(bits(1, e.available));
        f.push_back(bits(1, 0));
    }
    return {SERVER_EVENT_LIST, f};
}

// The expected bits of a queue request: the command, two single-bit options, the number of
// positions and then the positions, in the order given.
std::string queueBits(bool sub, bool own, std::initializer_list<uint32_t> positions) {
    std::string s = cmdId(187) + field(sub, 1) + field(own, 1) + autoBits(uint32_t(positions.size()));
    for (uint32_t p : positions) s += autoBits(p);
    return s;
}

using hudtest::EventQueueTest;

TEST_F(EventQueueTest, ListRequestsAreSpacedFiveSeconds) {
    turnstileRequestEventList();
    EXPECT_EQ(takeSent(), cmdId(186));
    EXPECT_EQ(eventQueue().listState, EventListState::Requested);
    // The second request comes 3 seconds after the first and is held back, but leaves the state at
    // Due. The third comes 6 seconds after the one sent and 3 after the one refused, so a refusal
    // doesn't start the wait again.
    advance(3);
    turnstileRequestEventList();
    EXPECT_EQ(takeSent(), "");
    EXPECT_EQ(eventQueue().listState, EventListState::Due) << "the window keeps asking";
    advance(3);
    turnstileRequestEventList();
    EXPECT_EQ(takeSent(), cmdId(186));
}

// Numbers in the text count from 1 and positions from 0, so "3 0 5" sends 2 and 4, and the zero is
// skipped. In "2 -1" the negative number replaces the 2 with all three events, 2, 1 and 0. A word
// that isn't a number counts as zero, and a text that leaves no position sends nothing. The 5
// passes with three events listed, so positions aren't held to the list.
TEST_F(EventQueueTest, TheConsoleTextQueuesPositionsAndANegativeNumberEveryEventLastFirst) {
    ASSERT_TRUE(runCommands({eventList({{"Arvi", 0}, {"Brel", 0}, {"Cuno", 1}})}));
    struct Case {
        const char* text;
        std::string bits;
    } cases[] = {
        {"3 0 5", queueBits(false, false, {2, 4})},
        {"2 -1", queueBits(false, false, {2, 1, 0})},
        {"0 0", ""},
        {"99999999999 x1", queueBits(false, false, {2147483646u})},  // past the int range: its end
        {"", ""},
    };
    for (const Case& c : cases) {
        // Each request that goes out starts a block, so it is lifted by hand to let the next text
        // be judged on its own.
        eventQueue().actionBlockedUntil = 0;
        turnstileQueueForEvents(c.text);
        EXPECT_EQ(takeSent(), c.bits) << c.text;
    }
    // The options ride along; every one of 1,024 words is kept.
    eventQueue().actionBlockedUntil = 0;
    // The value 2 turns on the second option bit alone, hence the "01" after the command.
    eventQueue().queueOptions = 2;
    std::string many;
    // More words than are kept: of the 1,100 the packet must announce 1,024.
    for (int i = 0; i < 1100; ++i) many += "7 ";
    turnstileQueueForEvents(many.c_str());
    const std::string sent = takeSent();
    EXPECT_EQ(sent.substr(0, cmdId(187).size() + 2), cmdId(187) + "01");
    EXPECT_EQ(sent.substr(cmdId(187).size() + 2, autoBits(1024).size()), autoBits(1024));
}

TEST_F(EventQueueTest, RequestsAreBlockedFifteenSecondsAndStatusLiftsTheBlock) {
    const int positions[] = {0};
    turnstileSendQueue(positions, 1);
    EXPECT_EQ(takeSent(), queueBits(false, false, {0}));
    turnstileLeaveQueue();
    EXPECT_EQ(takeSent(), cmdId(188)) << "leaving is always sent";
    advance(10);
    turnstileSendQueue(positions, 1);
    turnstileRequestRejoin(true);
    EXPECT_EQ(takeSent(), "") << "10 s after leaving";
    // A status with the single bit 0 says the player isn't queued. It lifts the block at once, as
    // no time passes between the refused rejoin and the one sent.
    ASSERT_TRUE(runCommands({{SERVER_QUEUE_STATUS, {bits(1, 0)}}}));
    turnstileRequestRejoin(true);
    EXPECT_EQ(takeSent(), cmdId(191) + "1");
}

TEST_F(EventQueueTest, AReadyOfferIsAcknowledgedAnsweredOnceAndBlocksAMinute) {
    EXPECT_FALSE(turnstileSendAccept("yes"));
    EXPECT_EQ(takeSent(), "") << "no offer pending";
    // The 32-bit number identifies the offer. It has to come back unchanged in both the
    // acknowledgement and the answer.
    ASSERT_TRUE(runCommands({{SERVER_EVENT_READY, {str("Arvi"), bits(1, 0), au(4), bits(32, 0xdeadbeef)}}}));
    const std::string ack = cmdId(189) + field(0xdeadbeef, 32);
    EXPECT_EQ(takeSent().substr(0, ack.size()), ack) << "then the dialog window's state";
    EXPECT_TRUE(eventQueue().awaitingAnswer);
    EXPECT_TRUE(eventQueue().dialog.open);
    EXPECT_NE(eventQueue().dialog.deadline, 0u);

    // The accept status while the answer is awaited leaves the offer and its buttons.
    ASSERT_TRUE(runCommands({{SERVER_EVENT_READY_ACCEPT, {au(1), au(0), au(4)}}}));
    EXPECT_FALSE(eventQueue().dialog.acceptLabel.empty());

    turnstileAnswerReady("Accept");
    EXPECT_EQ(takeSent(), cmdId(190) + "1" + field(0xdeadbeef, 32));
    EXPECT_TRUE(eventQueue().waitingToStart);
    EXPECT_TRUE(uiHudHooks().eventQueueWaiting());
    // The first answer used up the offer, so this one meets none pending: nothing is sent and the
    // queued flag goes off.
    turnstileAnswerReady("accept");
    EXPECT_EQ(takeSent(), "") << "answered once";
    EXPECT_FALSE(eventQueue().queued) << "a second answer reads as no offer";

    // A start that goes ahead with the flag kept leaves the player waiting; one that fails not.
    eventQueue().waitingToStart = true;
    ASSERT_TRUE(runCommands({{SERVER_EVENT_START_STATUS, {bits(1, 1), bits(1, 1)}}}));
    EXPECT_TRUE(eventQueue().waitingToStart);
    // The first bit says whether the start went ahead. When it is 0 the wait ends and the dialog
    // closes, even with the second bit still 1.
    ASSERT_TRUE(runCommands({{SERVER_EVENT_START_STATUS, {bits(1, 0), bits(1, 1)}}}));
    EXPECT_FALSE(eventQueue().waitingToStart);
    EXPECT_FALSE(eventQueue().dialog.open);
}

TEST_F(EventQueueTest, ListsKeepSelectionsByPositionAndQueueStatusSelectsRows) {
    ASSERT_TRUE(runCommands({eventList({{"Arvi", 0}, {"Brel", 0}, {"Cuno", 1, false}})}));
    // The selection lives only on this side and isn't in the packet, so the next list has to carry
    // it over from the old entry at the same position.
    eventQueue().events[1].selected = 1;
    ASSERT_TRUE(runCommands({eventList({{"Arvi", 0}, {"Brel", 0}, {"Cuno", 1, false}})}));
    EXPECT_EQ(eventQueue().events[1].selected, 1);
    // Cuno is the only event of category 1 and isn't available, which closes that category's row.
    // One closed event is also enough to close the row for any event.
    EXPECT_FALSE(eventQueue().categoryRows[1].available);
    EXPECT_FALSE(eventQueue().anyRow.available);

    // After the count of 2 come positions 0 and 1, Arvi and Brel. They are all of category 0, so
    // its row is selected too; Cuno is left out, so the row for any event is not.
    ASSERT_TRUE(runCommands({{SERVER_QUEUE_STATUS, {bits(1, 1), gcw::f32(5), au(2), au(0), au(1)}}}));
    EXPECT_TRUE(eventQueue().queued);
    EXPECT_TRUE(eventQueue().categoryRows[0].selected) << "every event of the category";
    EXPECT_FALSE(eventQueue().anyRow.selected);

    // A list cut short keeps the old list.
    Packet* sent = pktCreate(__FILE__, __LINE__);
    gcw::write(sent, {eventList({{"Dara", 2}})}, false);
    // Three bits are cut from the end, so the last event can't be read in full. The three old
    // events must survive, which means the new list may replace them only after it has been read
    // to its end.
    sent->stream.bitLength -= 3;
    Packet* p = vtrtest::receivedCopy(sent);
    pktFree(sent);
    // The handler is called directly here, so the command number in front of the fields has to be
    // read off first.
    pktGetBitsPack(p, 1);
    turnstileReceiveEventList(p, SERVER_EVENT_LIST);
    pktFree(p);
    EXPECT_EQ(eventQueue().events.size(), 3u);
}

TEST_F(EventQueueTest, RowsAndThreeLevelsOfSelection) {
    ASSERT_TRUE(runCommands({eventList({{"A0", 0}, {"B0", 0}, {"A1", 1}, {"A2", 2}, {"B2", 2}, {"A3", 3}})}));
    EXPECT_EQ(turnstileRowsFor(1).size(), 1u) << "a single event: no first-available rows";
    // Category 0 gives the row for any event, the category's own row and its two events, four in
    // all.
    const std::vector<TurnstileEvent*> rows = turnstileRowsFor(0);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], &eventQueue().anyRow);

    for (TurnstileEvent& e : eventQueue().events) {
        turnstileToggleRow(&e);
    }
    EXPECT_TRUE(eventQueue().anyRow.selected) << "every event one by one";
    // Taking one event out clears both levels above it.
    turnstileToggleRow(&eventQueue().events[0]);
    EXPECT_FALSE(eventQueue().anyRow.selected);
    EXPECT_FALSE(eventQueue().categoryRows[0].selected);
    // This selects A0 again and so completes all six events. The row for any event therefore
    // counts as selected once more, and toggling it next clears everything.
    turnstileToggleRow(&eventQueue().categoryRows[0]);
    EXPECT_TRUE(eventQueue().events[0].selected);
    turnstileToggleRow(&eventQueue().anyRow);
    for (const TurnstileEvent& e : eventQueue().events) EXPECT_FALSE(e.selected) << e.name;
}

// Below an hour the text is whole minutes, rounded down but at least 1: 3599 seconds give 59 and
// 30 give 1. From 3600 on it is hours with one decimal, so 5400 gives 1.5.
TEST_F(EventQueueTest, WaitTexts) {
    struct Case {
        int seconds;
        const char* text;
    } cases[] = {{30, "1"}, {60, "1"}, {3420, "57"}, {3599, "59"}, {3600, "1.0"}, {5400, "1.5"}};
    for (const Case& c : cases) EXPECT_EQ(turnstileWaitText(c.seconds), c.text) << c.seconds;
}

// Static storage lets the runner add lines without a capture. It also outlives the test, so every
// use clears it first.
std::vector<std::string>& ranLines() {
    static std::vector<std::string> lines;
    return lines;
}

TEST_F(EventQueueTest, VoteKickNamesAreQuotedAndUnsafeNamesRefused) {
    cmdLineSetRunnerForTests([](const char* line) { ranLines().emplace_back(line); });
    ranLines().clear();
    Entity* other = place(5, 0, 5, 2, kEntKindPlayer);
    struct Case {
        const char* name;
        const char* line;  // null: refused, nothing runs
    } cases[] = {
        {"Roreduzaro Vex", "tut_votekick \"Roreduzaro Vex\""},
        {"x\" ; quit", nullptr},
        {"x$$quit", nullptr},
        {"x\nquit", nullptr},
    };
    for (const Case& c : cases) {
        std::snprintf(other->name, sizeof other->name, "%s", c.name);
        targetSetEntity(other);
        // Cleared after the target is set and before the kick, so only the kick's own line is
        // compared.
        ranLines().clear();
        turnstileVoteKickTarget();
        if (c.line) EXPECT_EQ(ranLines(), std::vector<std::string>{c.line}) << c.name;
        else EXPECT_TRUE(ranLines().empty()) << c.name;
    }
    // Without a target nothing is sent.
    targetClear();
    ranLines().clear();
    turnstileVoteKickTarget();
    EXPECT_TRUE(ranLines().empty());
    // The runner is shared by the whole program, so it is taken out before another test can run a
    // line into this list.
    cmdLineSetRunnerForTests(nullptr);
}

TEST_F(EventQueueTest, TurnstileStatusNeedsThePlayerAndForcingOpensTheWindow) {
    // The first value says whether the player is queued and the second is the event instance kept
    // for later.
    ASSERT_TRUE(runCommands({{SERVER_UPDATE_TURNSTILE_STATUS, {au(1), au(55), au(9)}}}));
    EXPECT_TRUE(eventQueue().queued);
    EXPECT_EQ(eventQueue().lastEventInstance, 55);
    playerSetEnt(nullptr);
    entSetOwnPlayer(nullptr);
    // Without a player the packet must still be read to its end, so that whatever follows in the
    // stream stays aligned. The old instance, 55, stays as it was.
    ASSERT_TRUE(runCommands({{SERVER_UPDATE_TURNSTILE_STATUS, {au(0), au(0), au(0)}}}));
    EXPECT_EQ(eventQueue().lastEventInstance, 55) << "read and dropped";
    entSetOwnPlayer(me);
    ASSERT_TRUE(runCommands({{SERVER_FORCE_QUEUE_FOR_EVENT, {str("Arvi")}}}));
    EXPECT_EQ(eventQueue().forcedEventName, "Arvi");
    EXPECT_EQ(windowGetMode(kWdwEventQueue), kWdwGrowing);
}

}  // namespace

namespace {

TEST_F(EventQueueTest, TheServersEventNameEntersTheDialogAsText) {
    // The message has one variable, Event, which receives the server's name as a string. The texts
    // hold only as long as this object lives.
    hudtest::ScopedMessages messages("\"LFGEventReady\", \"{Event} is ready\"\r\n", "\"LFGEventReady\" {Event, %s}\n");
    ASSERT_TRUE(runCommands({{SERVER_EVENT_READY, {str("<b>&"), bits(1, 0), au(1), bits(32, 5)}}}));
    // The name's markup characters come out as entities, so the dialog shows them as they were
    // typed and doesn't read <b> as a tag. The words of the message itself are left alone.
    EXPECT_EQ(eventQueue().dialog.title, "LFG_Mission_&lt;b&gt;&amp; is ready");
}

}  // namespace
