// The enhancement management screen through the program's installs: "manage" switches to its
// menu, whose handler is the screen, and the map server's combine, booster and catalyst answers
// reach the combine panel through the game-command table, and only while it waits.
#include <gtest/gtest.h>

#include "app/cmdparse.h"
#include "character/boost.h"
#include "character/powerdefs.h"
#include "economy/enhcombine.h"
#include "economy/enhmanage.h"
#include "program.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "ui/uimenu.h"

namespace {

using namespace clienttest;

class ManageWiring : public Program {
protected:
    BasePower def{};
    void SetUp() override {
        Program::SetUp();
        manageResetForTests();
    }
    void TearDown() override {
        manageResetForTests();
        Program::TearDown();
    }
    // A panel waiting for the answer to a combine of two inventory-free copies.
    void waiting() {
        CombineState& g = combineState();
        g.mode = 1;
        g.state = kCombineWaiting;
        g.first = boost_Create(&def, 0, nullptr, 10, 0, nullptr, 0, nullptr, 0);
        g.second = boost_Create(&def, 4, nullptr, 12, 0, nullptr, 0, nullptr, 0);
    }
    static bool answer(int id, int success, int which) {
        return receive([=](Packet* p) {
            pktSendBitsPack(p, 1, uint32_t(id));
            pktSendBitsPack(p, 1, uint32_t(success));
            pktSendBitsPack(p, 1, uint32_t(which));
        });
    }
};

TEST_F(ManageWiring, ManageOpensTheScreenItsMenuDraws) {
    EXPECT_EQ(menuHandler(MENU_COMBINE_SPEC), &combineSpecMenu);
    cmdParse("manage", 0, 0);
    EXPECT_EQ(menuRequested(), MENU_COMBINE_SPEC);
}

TEST_F(ManageWiring, TheServersAnswersReachTheWaitingPanelOnly) {
    ASSERT_NE(commGameCmdServices().combineResult, nullptr);
    for (int id : {SERVER_COMBINE_RESPONSE, SERVER_BOOSTER_RESPONSE, SERVER_CATALYST_RESPONSE}) {
        manageResetForTests();
        waiting();
        ASSERT_TRUE(answer(id, 0, 1)) << id;
        EXPECT_EQ(combineState().state, kCombineFailure) << id;
        EXPECT_TRUE(combineState().moves[kRingFirst].returning) << id << ": the first, which the server named, falls";
        EXPECT_FALSE(combineState().moves[kRingSecond].returning) << id;
        // A second answer finds the panel no longer waiting.
        ASSERT_TRUE(answer(id, 1, 1)) << id;
        EXPECT_EQ(combineState().state, kCombineFailure) << id;
    }
    manageResetForTests();
    waiting();
    ASSERT_TRUE(answer(SERVER_COMBINE_RESPONSE, 1, 0));
    EXPECT_EQ(combineState().state, kCombineSuccess);
}

}  // namespace
