// The road into the game through the program's installs, with typing and clicks (the script is
// in loginroad.h; the GL test draws the same road).
#include "loginroad.h"

#include <algorithm>

#include "app/launcher.h"
#include "app/services.h"
#include "core/language/msgformat.h"
#include "entity/entity.h"
#include "entity/initclient.h"
#include "movement/player.h"

namespace {

using LoginRoad = roadtest::LoginRoadScript;

TEST_F(LoginRoad, LoginAgreementServersQueueListPlayAndTheMapServer) {
    road([](const char*) {});
}

int liveEntities() {
    int n = 0;
    for (int slot = 1; slot < entitiesMax; ++slot) n += entSlotInUse(slot);
    return n;
}

// Back from the server list to the account screen: the entities of the last visit go, the
// player's with them (the character select keeps it only on the way to creation).
TEST_F(LoginRoad, BackFromTheServerListFreesTheEntitiesOfTheLastVisit) {
    initPlayerEntity();  // as the character select makes it
    ASSERT_NE(entPlayerPtr(), nullptr);
    ASSERT_NE(makePlayerEntity(), nullptr);
    ASSERT_EQ(liveEntities(), 2);
    loginSetState(kLoginServerList);
    frames(11);
    frame(824, 728);
    ASSERT_EQ(loginState(), kLoginAccount) << "the Back tab";
    EXPECT_EQ(liveEntities(), 0);
    EXPECT_EQ(entPlayerPtr(), nullptr);
    EXPECT_EQ(playerPtr(), nullptr) << "the player slot is cleared";
}

}  // namespace

// A client the launcher started with the first part of its data: the select says so once, and
// Play on a character whose map needs a later part shows the wait box and asks the character
// server for nothing.
TEST_F(LoginRoad, TheLaunchersStagedDataIsToldOnceAndHoldsAMapItLacks) {
    dbtest::CharServer server([](dbtest::Session& s) {
        if (!s.takeConnect()) return;
        s.sendList({dbtest::SlotDesc{.name = "Ilsa Morrow", .mapName = "maps/City_Zones/City_01_01/City_01_01.txt"}});
        int command = -1;
        while (Packet* p = s.next(&command, 3000)) {
            s.note("command %d", command);
            if (command == DBCLIENT_REQ_SLOT_COSTUME) s.sendCostume(int(pktGetBitsPack(p, 1)), 1);
            else if (command == DBCLIENT_REQ_SLOT_DETAILS) s.sendDetails(int(pktGetBitsPack(p, 1)), "a", "b");
            pktFree(p);
        }
    },
        120000);
    testing::internal::CaptureStdout();
    svcShell().startLauncherPipe();  // as "-lwc" starts it: the first stage
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(lwcState()->stage, 1);
    ASSERT_EQ(dbConnect("127.0.0.1", server.port(), 4242, 0x5EED, 0, 5.0f, 0), kDbConnectList);
    loginSetState(kLoginCharacterSelect);
    loginSetCharSelectMode(1);
    const auto texts = [] {
        std::vector<std::string> out;
        for (const Dialog* d : dialogQueueList()) out.push_back(d->text ? d->text : "");
        return out;
    };
    for (int i = 0; i < 5; ++i) frame();
    ASSERT_TRUE(charSelectInitialised());
    EXPECT_EQ(texts(), (std::vector<std::string>{"LWCStartupMsgStage2"})) << "the box's message";
    EXPECT_EQ(std::string(localizedPrintf("LWCStartupMsgStage2")).find("LWC"), std::string::npos)
        << "the box reads a sentence, not its key";
    dialogResetForTests();
    frames(3);
    EXPECT_TRUE(texts().empty()) << "told once";
    frame(970, 741);
    EXPECT_EQ(texts(), (std::vector<std::string>{localizedPrintf("LWCDataNotReadyMap", 3)}));
    EXPECT_EQ(loginState(), kLoginCharacterSelect) << "the game is not entered";
    EXPECT_FALSE(charSelectLaunched());
    dbDisconnect();
    const std::vector<std::string> notes = server.finish();
    EXPECT_EQ(std::find(notes.begin(), notes.end(), "command " + std::to_string(DBCLIENT_CHOOSE_PLAYER)), notes.end());
    lwcResetForTests();
}
