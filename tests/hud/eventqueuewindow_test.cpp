// The queue windows: the dialog's countdown with its one warning and its decline at the end, the
// queue window stepping aside for the dialog, who may queue and the leave confirmation, the
// status line, and a window opened twice within the list spacing.
#include "hud/eventqueuewindow.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "hud/eventqueue.h"
#include "eventqueuefixture.h"
#include "hudpackets.h"
#include "movement/player.h"
#include "protocol/groups.h"
#include "system/timing.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"

namespace {

using hudtest::cmdId;
using hudtest::takeSent;

// The sound hook's lambda captures nothing, so it reaches this log through a function. The static
// outlives each test, which is why SetUp empties it.
std::vector<std::string>& sounds() {
    static std::vector<std::string> s;
    return s;
}
// Holds the argument each dialog callback was given, so a test can check both which action ran and
// how many times.
std::vector<std::string>& actions() {
    static std::vector<std::string> a;
    return a;
}

class EventQueueWindowTest : public hudtest::EventQueueTest {
protected:
    // The base goes first: it resets the queue, installs its handlers and sets the player. The
    // window state and both logs are then cleared, so nothing carries over from an earlier test.
    void SetUp() override {
        EventQueueTest::SetUp();
        eventQueueWindowsResetForTests();
        sounds().clear();
        actions().clear();
        UiSoundHooks h;
        h.playSpatial = [](const char* name, int) { sounds().push_back(name); };
        uiSetSoundHooks(h);
    }
    // The recording hook is taken out before the windows are closed, and the base runs last
    // because it clears the player.
    void TearDown() override {
        uiSetSoundHooks(UiSoundHooks{});
        eventQueueWindowsResetForTests();
        windowSetMode(kWdwEventQueue, kWdwClosed);
        windowSetMode(kWdwEventDialog, kWdwClosed);
        EventQueueTest::TearDown();
    }
};

TEST_F(EventQueueWindowTest, TheCountdownWarnsOnceAtTenSecondsAndDeclinesAtTheEnd) {
    turnstileShowDialog("T", "F", nullptr, 12, "EnterEventStr", "LeaveQueueStr", nullptr, nullptr,
                        [](const char* arg) { actions().push_back(arg); }, "decline", true);
    windowSetMode(kWdwEventQueue, kWdwOpen);
    const uint32_t start = timerSecondsSince2000();
    int warnings = 0;
    // The time is passed in, so the clock need not move. The 13 ticks cover 12 seconds left down
    // to 0, both ends included.
    for (uint32_t t = start; t <= start + 12; ++t) {
        const bool running = turnstileDialogTick(t);
        // The whole log is recounted on each pass, so a repeated warning would show as 2 and fail
        // the check after the loop.
        warnings = int(std::count(sounds().begin(), sounds().end(), "IT_Warning_01"));
        if (t < start + 2) {
            EXPECT_EQ(warnings, 0) << t - start;
        } else if (t == start + 2) {
            EXPECT_EQ(warnings, 1) << "11 left to 10";
        }
        EXPECT_EQ(running, t < start + 12);
    }
    EXPECT_EQ(warnings, 1);
    // Comparing the whole list proves the callback ran exactly once, with the argument given to
    // the dialog.
    EXPECT_EQ(actions(), std::vector<std::string>{"decline"});
    EXPECT_FALSE(eventQueue().dialog.open);
    // Closing the dialog leaves its last countdown text in place.
    EXPECT_NE(eventQueue().dialog.countdownText, "");
}

TEST_F(EventQueueWindowTest, TheQueueWindowStepsAsideForTheDialogAndComesBack) {
    eventQueue().queued = true;
    windowSetMode(kWdwEventQueue, kWdwOpen);
    turnstileShowDialog(nullptr, "LeaveQueueSoloStr", nullptr, 0, "LeaveQueueStr", "CancelLeaveStr", nullptr, nullptr,
                        nullptr, nullptr, false);
    windowSetMode(kWdwEventDialog, kWdwOpen);
    turnstileReadyWindow();
    EXPECT_EQ(turnstileHiddenByDialog(), 2);
    // One call only starts the close, so the mode to expect is shrinking, not closed.
    EXPECT_EQ(windowGetMode(kWdwEventQueue), kWdwShrinking);
    // Not queued any more: the dialog goes.
    eventQueue().queued = false;
    turnstileReadyWindow();
    EXPECT_EQ(windowGetMode(kWdwEventDialog), kWdwShrinking);
}

TEST_F(EventQueueWindowTest, OnlyLeadersQueueAndTheLeaveTextNamesThePlayersPlace) {
    EXPECT_TRUE(turnstileMayQueue());
    EXPECT_STREQ(turnstileLeaveQueueText(), "LeaveQueueSoloStr");
    // The team and the league live on this test's stack. The player's pointers to them must be
    // nulled before it returns, since the player is still set when TearDown runs.
    Teamup team{};
    team.leaderId = 999;
    team.memberCount = 2;
    me->teamup = &team;
    me->teamId = 5;
    EXPECT_FALSE(turnstileMayQueue());
    EXPECT_STREQ(turnstileLeaveQueueText(), "LeaveQueueTeamStr");
    team.leaderId = me->dbId;
    EXPECT_TRUE(turnstileMayQueue());
    EXPECT_STREQ(turnstileLeaveQueueText(), "LeaveQueueTeamLeaderStr");
    League league{};
    league.leaderId = 999;
    me->league = &league;
    me->leagueId = 8;
    // The player still leads the team here, so this shows that the league is what decides once
    // there is one.
    EXPECT_FALSE(turnstileMayQueue()) << "the league's leader decides";
    EXPECT_STREQ(turnstileLeaveQueueText(), "LeaveQueueLeagueStr");
    me->league = nullptr;
    me->leagueId = 0;
    me->teamup = nullptr;
    me->teamId = 0;
}

TEST_F(EventQueueWindowTest, AnEventTheServerForcesIsPickedOnItsOwnTab) {
    EventQueueState& q = eventQueue();
    // Two events share category 3, so the tab alone cannot decide which row is picked; the name
    // must.
    for (const auto& [name, category] : {std::pair{"Arvi", 0}, std::pair{"Brel", 3}, std::pair{"Cuno", 3}}) {
        TurnstileEvent e;
        e.name = name;
        e.category = category;
        e.available = true;
        // Indices count from 1: the size is read before the push, giving 1, 2 and 3.
        e.listIndex = int(q.events.size()) + 1;
        q.events.push_back(e);
    }
    ++q.listSerial;
    q.nextListRequest = timerSecondsSince2000() + 1000;  // no request meanwhile
    // Written in capitals against the event's "Brel": the match ignores case.
    q.forcedEventName = "BREL";
    windowSetMode(kWdwEventQueue, kWdwOpen);
    windowSetMode(kWdwEventDialog, kWdwClosed);
    // Picking takes two passes. This one changes the tab and keeps the name, and the next selects
    // the row and clears it.
    turnstileWindow();
    EXPECT_EQ(q.forcedEventName, "BREL") << "first its tab is chosen";
    EXPECT_FALSE(q.events[1].selected);
    turnstileWindow();
    EXPECT_TRUE(q.forcedEventName.empty());
    EXPECT_TRUE(q.events[1].selected) << "then its row is toggled on";
    EXPECT_FALSE(q.events[2].selected);
    q.forcedEventName = "Nobody";
    turnstileWindow();
    EXPECT_TRUE(q.forcedEventName.empty()) << "an unknown event is forgotten";
}

TEST_F(EventQueueWindowTest, StatusLines) {
    EXPECT_STREQ(turnstileStatusKey(false), "TurnstileNoValidEvents");
    EXPECT_STREQ(turnstileStatusKey(true), "");
    eventQueue().lastEventInstance = 4;
    EXPECT_STREQ(turnstileStatusKey(true), "TurnstileEventInProgress");
    // The last event instance is still 4, so waiting to start takes precedence over an event in
    // progress.
    eventQueue().waitingToStart = true;
    EXPECT_STREQ(turnstileStatusKey(true), "TurnstileWaitingStart");
}

TEST_F(EventQueueWindowTest, OpeningTwiceWithinFiveSecondsSendsOneRequestAndMarksTheListOld) {
    // The window's own state messages ride in the same packet: the request is seen in the state.
    const uint32_t start = timerSecondsSince2000();
    windowSetMode(kWdwEventQueue, kWdwGrowing);
    turnstileWindow();
    EXPECT_EQ(eventQueue().listState, EventListState::Requested);
    EXPECT_EQ(eventQueue().nextListRequest, start + kEventListSpacing);
    windowSetMode(kWdwEventQueue, kWdwClosed);
    turnstileWindow();
    // Two seconds after the first request is inside the spacing, so the second opening leaves the
    // list due and the next request time unchanged.
    advance(2);
    windowSetMode(kWdwEventQueue, kWdwGrowing);
    turnstileWindow();
    EXPECT_EQ(eventQueue().listState, EventListState::Due) << "too soon: kept asking";
    EXPECT_EQ(eventQueue().nextListRequest, start + kEventListSpacing);
    // Now six seconds from the start and past the spacing. The window is not reopened: the pending
    // state alone sends the request, and the next time counts from second 6.
    advance(4);
    turnstileWindow();
    EXPECT_EQ(eventQueue().listState, EventListState::Requested) << "the deferred request goes out";
    EXPECT_EQ(eventQueue().nextListRequest, start + 6 + kEventListSpacing);
}

}  // namespace
