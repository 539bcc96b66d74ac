// The player state: the dead timer's switch to the transfer wait, the death window, the
// resurrection and the transfer answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cmdcontrol.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "file/conprint.h"
#include "movement/player.h"
#include "movement/playerstate.h"
#include "net/packet.h"
#include "support/packetcopy.h"

namespace {

// The tests advance time by passing ticks to playerStateUpdate and observe the state getters, the
// printed lines captured in g_lines and the window calls captured in g_windows. Set-up provides a
// player entity because the dead timer switches state only while something is controlled. The
// captures are globals and are cleared before each test.
std::vector<std::string> g_lines;
std::vector<int> g_windows;

class PlayerStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        playerStateResetForTests();
        entResetForTests();
        playerResetForTests();
        g_serverTimeValues = ServerTimeValues{};
        g_lines.clear();
        g_windows.clear();
        conSetLinePrinter([](const char* line) { g_lines.emplace_back(line); });
        PlayerStateHooks hooks;
        // Window and mode are folded into one number, window * 10 + mode, so one comparison checks
        // both and the order of calls.
        hooks.windowSetMode = [](int window, int mode) { g_windows.push_back(window * 10 + mode); };
        // Death is answered from the state alone, so no character has to be set up.
        hooks.controlledDead = [] { return playerStateGet() == kPlayerStateAwaitingGurneyXfer; };
        playerStateSetHooks(hooks);
        playerSetEnt(entCreate());
    }
    void TearDown() override {
        conSetLinePrinter(nullptr);
        playerStateResetForTests();
        playerResetForTests();
        entResetForTests();
    }
};

TEST_F(PlayerStateTest, DeadForMoreThanSeventyFiveTicksAwaitsTheTransfer) {
    // Only the low eight bits of the data are kept, so 0x1ff is stored as 0xff, and it survives
    // the later switch.
    playerStateSet(kPlayerStateDead, 0x1ff);
    EXPECT_EQ(playerStateGetData(), 0xff);
    // The limit is strict: 75 single ticks leave the state alone and the 76th switches it.
    for (int i = 0; i < 75; ++i) playerStateUpdate(1);
    EXPECT_EQ(playerStateGet(), kPlayerStateDead);  // exactly 75 ticks
    playerStateUpdate(1);
    EXPECT_EQ(playerStateGet(), kPlayerStateAwaitingGurneyXfer);
    EXPECT_EQ(playerStateGetData(), 0xff);
    EXPECT_EQ(g_windows, (std::vector<int>{kWindowDeath * 10 + kWindowModeGrowing}));
    ASSERT_FALSE(g_lines.empty());
    EXPECT_NE(g_lines.back().find("Switching from state DEAD to state AWAITING_GURNEY_XFER."), std::string::npos);
    playerStateUpdate(1);
    // The timer is back at 0 once the state has changed, so a later death counts from the start.
    EXPECT_EQ(playerStateDeadTimer(), 0.0f);
}

TEST_F(PlayerStateTest, GurneysOffOpenNoWindowAndResurrectReturnsAtOnce) {
    g_serverTimeValues.disablegurneys = 1;
    playerStateSet(kPlayerStateDead, 0);
    // A single step of 80 passes the limit of 75 as well as many small ones do.
    playerStateUpdate(80);
    EXPECT_EQ(playerStateGet(), kPlayerStateAwaitingGurneyXfer);
    EXPECT_TRUE(g_windows.empty());
    playerStateSet(kPlayerStateResurrect, 0);
    playerStateUpdate(1);
    EXPECT_EQ(playerStateGet(), kPlayerStateSimple);
    // Outside the table: no message.
    const size_t lines = g_lines.size();
    playerStateSet(12, 0);
    EXPECT_EQ(g_lines.size(), lines);
}

TEST_F(PlayerStateTest, WithoutAControlledEntityTheTimerRunsOn) {
    // This undoes the player entity from set-up; the 100 ticks exceed the limit, yet no switch
    // follows.
    playerResetForTests();
    playerStateSet(kPlayerStateDead, 0);
    playerStateUpdate(100);
    EXPECT_EQ(playerStateGet(), kPlayerStateDead);
}

TEST_F(PlayerStateTest, TheTransferAnswerGoesOutOnlyWhileDead) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    playerStateSendAnswer(p, true);
    // Nothing at all is written outside the dead states, not even the command number.
    EXPECT_EQ(p->stream.bitLength, 0u);
    playerStateSet(kPlayerStateAwaitingGurneyXfer, 0);
    playerStateSendAnswer(p, true);
    // The sent bits are read back from a received copy, in the order written: the command, then
    // one bit for the answer.
    Packet* r = vtrtest::receivedCopy(p);
    EXPECT_EQ(pktGetBitsPack(r, 1), uint32_t(kClientInputGurneyXfer));
    EXPECT_EQ(pktGetBits(r, 1), 1u);
    pktFree(p);
    pktFree(r);
}

}  // namespace
