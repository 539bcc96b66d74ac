// Creating a character against a stand-in character server: the start choice (command 23), the
// choose with the new name, an "InvalidName" answer shown as the duplicate-name box with the
// entry back to "EMPTY"; and a choose that succeeds hands its address to the map link.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/startup.h"
#include "entfixture.h"
#include "entity/entplayer.h"
#include "entity/initclient.h"
#include "protocol/authlogin.h"
#include "protocol/clientcomm.h"
#include "protocol/charserver.h"

using namespace enttest;
using dbtest::CharServer;
using dbtest::Session;
using dbtest::SlotDesc;

namespace {

constexpr uint32_t kAccountId = 4242;
constexpr uint32_t kCookie = 0xC00C1E;

std::vector<std::string> g_dialogs;

class InitClientNet : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        dbResetForTests();
        commResetForTests();
        initClientResetForTests();
        g_dialogs.clear();
        GameStartServices svc;
        svc.dialog = [](const char* text) { g_dialogs.push_back(text); };
        gameStartSetServices(svc);
        std::snprintf(g_gameVars.db, sizeof g_gameVars.db, "%s", "127.0.0.1");
        ASSERT_TRUE(authLogin("Veraviri", "Roreduzaro7"));
        g_gameVars.db[0] = '\0';
        g_localMapServer = 0;
    }
    void TearDown() override {
        dbResetForTests();
        initClientResetForTests();
        EntTest::TearDown();
    }
};

TEST_F(InitClientNet, AnInvalidNameShowsTheDuplicateNameBox) {
    CharServer server([](Session& s) {
        if (!s.takeConnect()) return;
        s.sendList({SlotDesc{}, SlotDesc{.name = "EMPTY", .className = "", .originName = ""}});
        s.answerFirstSlot();
        s.answerStartChoice(1);
        for (uint32_t cookie : {0u, 0xFEEDu})
            if (!s.answerChoose(7200, cookie)) return;
        s.serveUntilLogout();
    });
    ASSERT_EQ(dbConnect("127.0.0.1", server.port(), kAccountId, kCookie, 0, 5.0f, 0), kDbConnectList);
    initPlayerEntity();
    Entity* e = entPlayerPtr();
    ASSERT_NE(e, nullptr);
    entCopyField(e->name, kEntNameSize, "Zorvaku");
    initClientSetCreationType(3);
    dbState()->list.selectedSlot = 1;
    g_frame.gameState = kGameStatePlay;
    EXPECT_FALSE(initClientConnectMap());
    EXPECT_EQ(g_dialogs, std::vector<std::string>{"DuplicateName"});
    EXPECT_EQ(g_frame.gameState, kGameStateCreator);
    EXPECT_STREQ(dbState()->list.slots[1]->name, "EMPTY");
    EXPECT_TRUE(gameStartState()->newCharacterPending);  // still in the creator

    // An existing character: its map server becomes the map link's.
    dbState()->list.selectedSlot = 0;
    EXPECT_TRUE(initClientChoosePlayer(0));
    EXPECT_EQ(commMapServerAddress()->port, 7200);
    EXPECT_EQ(commMapServerAddress()->cookie, 0xFEEDu);
    dbLogout();
    const std::vector<std::string> notes = server.finish();
    EXPECT_NE(std::find(notes.begin(), notes.end(), "start choice 3"), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), "choose 1 Zorvaku 3"), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), "choose 0 Veraviri 0"), notes.end());
}

}  // namespace
