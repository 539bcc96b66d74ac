// What the arena windows keep, through the map server's game commands as the program installs
// their handlers: the result window's copy of a ranking table, the list window's filter and
// tab data in the kiosk request of its opening, the events it lists, the join and leave lines
// and the 1,000-line bound of the arena chat history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../bases/arenafixture.h"
#include "bases/arenawindowstate.h"
#include "program.h"
#include "social/chatroute.h"

namespace {

using namespace arenatest;

class ArenaWindows : public clienttest::Program {
protected:
    void SetUp() override {
        Program::SetUp();
        saved_ = arenaWindowState();
        arenaWindowState() = ArenaWindowState{};
        commNewInputPacket();
    }
    void TearDown() override {
        arenaWindowState() = saved_;
        arenaClientResetForTests();
        commFreeInputPacket();
        Program::TearDown();
    }
    // The commands through the game-command loop, as a map server's update carries them.
    static void loop(const std::vector<gcw::Command>& commands) {
        Packet* w = pktCreate(__FILE__, __LINE__);
        gcw::write(w, commands);
        Packet* r = vtrtest::receivedCopy(w);
        EXPECT_TRUE(commReceiveCommands(r, -1));
        pktFree(r);
        pktFree(w);
    }
    ArenaWindowState saved_;
};

TEST_F(ArenaWindows, TheResultWindowKeepsItsCopyOfTheTable) {
    // One entry: rank 1, "Tesmavi", database id 900, side 1, 12.5 points; then the event.
    const gcw::Fields entry = {gcw::f32(0), gcw::f32(0), pack(1, 3), gcw::f32(12.5f), gcw::f32(0), pack(1, 4),
                               pack(1, 1), pack(1, 1), pack(1, 1), str("Tesmavi"), gcw::f32(0), pack(1, 900),
                               pack(1, 0)};
    loop({{SERVER_ARENA_REQRESULTS,
           gcw::join({{pack(1, 1)}, entry, {pack(4, 2), pack(2, 1), pack(4, 3), pack(4, 1), str("Veraviri Cup")}})}});
    const ArenaWindowState& s = arenaWindowState();
    ASSERT_EQ(s.results.size(), 1u);
    EXPECT_EQ(s.results[0].name, "Tesmavi");
    EXPECT_EQ(s.results[0].rank, 1);
    EXPECT_EQ(s.results[0].dbId, 900);
    EXPECT_FLOAT_EQ(s.results[0].points, 12.5f);
    EXPECT_EQ(s.resultEventType, 2);
    EXPECT_EQ(s.resultTeamType, 1);
    EXPECT_EQ(s.resultWeightClass, 3);
    EXPECT_EQ(s.resultEventName, "Veraviri Cup");
}

// The kiosk's opening asks for the list with the window's filter (1 at first) and tab data,
// and the list shows the events the answer brings.
TEST_F(ArenaWindows, TheKioskListAsksWithTheWindowsFilterAndListsTheEvents) {
    arenaWindowState().listState = 4;
    arenaWindowState().listTabData = 3;
    loop({{SERVER_ARENAKIOSK_SETOPEN, {bits(1, 1), bits(2, 0)}}});
    Packet* out = vtrtest::receivedCopy(commInputPacket());
    EXPECT_EQ(pktGetBitsPack(out, 1), uint32_t(CLIENTINP_ARENA_REQKIOSK));
    EXPECT_EQ(pktGetBitsPack(out, 1), 1u) << "the filter";
    EXPECT_EQ(pktGetBitsPack(out, 1), 3u) << "the selected tab's data";
    pktFree(out);
    EXPECT_EQ(arenaWindowState().listState, 0);
    EXPECT_TRUE(arenaWindowState().listedEventIds.empty());

    ArenaEvent* cup = veraviriEvent();
    loop({{SERVER_ARENA_KIOSK, gcw::join({{bits(1, 1), bits(1, 1), bits(1, 1)}, summaryFields(cup, false), {bits(1, 0)}})}});
    EXPECT_EQ(arenaWindowState().listedEventIds, std::vector<int>{41});
    ArenaEventDestroy(cup);
}

// A member joining or leaving is a line of the history; the history keeps the last 1,000.
TEST_F(ArenaWindows, TheChatHistoryTakesJoinsAndKeepsTheLastThousandLines) {
    ArenaEvent* cup = veraviriEvent();
    cup->lastRequestCommand = 102;
    arenaCopyText(cup->lastRequesterName, kArenaNameSize, "Tesmavi");
    loop({{SERVER_ARENA_EVENTUPDATE, gcw::join({{bits(1, 1), pack(1, 0), pack(1, 0)}, detailedFields(cup)})}});
    ArenaEventDestroy(cup);
    ArenaWindowState& s = arenaWindowState();
    ASSERT_EQ(s.chatHistory.size(), 1u) << "the join's line";

    for (int i = 1; i <= 1000; ++i) chatRouteHooks().arenaChatAdd(("line " + std::to_string(i)).c_str());
    ASSERT_EQ(s.chatHistory.size(), 1000u);
    EXPECT_EQ(s.chatHistory.front(), "line 1") << "the join line was the oldest";
    EXPECT_EQ(s.chatHistory.back(), "line 1000");
}

}  // namespace
