// The whole way in: the account server's login and play grant, the character server's list
// and choice, and the hand-off to the map server over the map-server link.
#include "accountserver.h"
#include "app/cmdgamevars.h"
#include "charserver.h"
#include "mapserver.h"
#include "maplinktest.h"
#include "core/earray.h"
#include "net/sock.h"
#include "protocol/authlogin.h"
#include "protocol/dbclient.h"
#include "support/settingsfolder.h"
#include "system/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The grant's two values differ so that a swap shows: the character server must note account=777
// and cookie=5eed1234.
constexpr uint32_t kGrantCookie = 0x5EED1234;
constexpr uint32_t kGrantAccount = 777;
// Goes from the character server's reply into the client's CLIENT_CONNECT. It differs from the
// grant's cookie, so a client that presented the wrong one would fail the test.
constexpr uint32_t kMapCookie = 0x0000CAFE;

class LoginFlowTest : public maptest::MapLinkTest {
protected:
    void SetUp() override {
        MapLinkTest::SetUp();
        resetLinks();
        (void)vtrtest::kSettingsHomeIsolated;
        regSetAppString("", kAuthServerKeySetting);
    }
    void TearDown() override {
        resetLinks();
        g_gameVars.auth[0] = '\0';
        MapLinkTest::TearDown();
    }
    // The account and character links belong to the process, not the fixture, so they are cleared
    // on both sides of the test, along with the port it pointed at its own account server.
    static void resetLinks() {
        authDisconnect();
        authSetServerPort(0);
        dbResetForTests();
    }
};

TEST_F(LoginFlowTest, LoginCharacterListChoiceAndMapConnect) {
    using namespace authtest;
    // Comes first because the character server's script needs its port. It also installs the wait
    // hook that lets it answer while the client blocks on this same thread.
    maptest::MapServer mapServer;
    const int mapPort = mapServer.port();
    dbtest::CharServer charServer([mapPort](dbtest::Session& s) {
        if (!s.takeConnect()) return;
        s.sendList({dbtest::SlotDesc{.name = "EMPTY", .className = "", .originName = ""},
                    dbtest::SlotDesc{.name = "Roreduzaro"}});
        if (Packet* p = s.expect(DBCLIENT_CHOOSE_PLAYER)) {
            // Read in a statement of its own: as an argument of note() beside pktGetString it
            // could be read after the string, since C++ leaves the order of arguments open.
            const uint32_t index = pktGetBitsPack(p, 1);
            pktGetBitsPack(p, 1);
            s.note("choose %u %s", index, pktGetString(p));
            pktFree(p);
            s.sendMapAddress(0x0100007F, mapPort, kMapCookie);
        }
        s.serve(2000);
        s.note(s.gone() ? "closed" : "open");
    });
    const int charPort = charServer.port();

    AccountServer account;
    account.run([charPort](AccountServer& s) {
        s.protocolVersion(0x13572468, 100903, serverKey(0));
        Bytes req;
        ASSERT_TRUE(s.request(&req));
        s.reply(Writer().u8(AC_LOGIN_OK).u32(1).u32(2).bytes);
        ASSERT_TRUE(s.request(&req));
        Writer w;
        w.u8(AC_SEND_SERVER_LIST).u8(1).u8(3);
        // Server id 3 on loopback at the character server's port; the client finds its way to
        // dbConnect from this entry.
        w.u8(3).u32(0x0100007F).u32(uint32_t(charPort)).u8(0).u8(0).u16(10).u16(0).u8(1).u8(0);
        s.reply(w.bytes);
        ASSERT_TRUE(s.request(&req));
        EXPECT_EQ(int(req[0]), AQ_ABOUT_TO_PLAY);
        // Byte 0 is the command and byte 9 the chosen server's id, the 3 of the entry above.
        EXPECT_EQ(int(req[9]), 3);
        s.reply(Writer().u8(AC_PLAY_OK).u32(kGrantCookie).u32(kGrantAccount).u8(0).bytes);
        Bytes none;
        EXPECT_FALSE(s.request(&none));  // the client closes the account link
    });
    std::snprintf(g_gameVars.auth, sizeof g_gameVars.auth, "%s", "127.0.0.1");
    authSetServerPort(account.port());

    ASSERT_TRUE(authLogin("Veraviri", "Roreduzaro7"));
    const AuthServerEntry* server = authLink()->servers[0];
    ASSERT_TRUE(authSendAboutToPlay(server->id));
    ASSERT_TRUE(authWaitForReply(AC_PLAY_OK));
    const AuthLink* link = authLink();
    // The grant arrives as cookie then account but is passed on as account then cookie. Address
    // and grant are read through authLink(), so this precedes authDisconnect().
    ASSERT_EQ(dbConnect(ipToString(server->address), int(server->port), link->playAccountId, link->playCookie, 0,
                        5.0f, 0),
              kDbConnectList);
    // The account script ends on a request that must fail, so the link is closed before join().
    authDisconnect();
    account.join();
    // The empty slot came first: it is never asked for.
    ASSERT_EQ(eaSize(&dbState()->list.slots), 2);
    ASSERT_TRUE(dbChoosePlayer(1, 0, 0, 5.0));
    ASSERT_TRUE(dbConnectToMapserver());
    EXPECT_TRUE(commIsConnected());
    const std::vector<maptest::Received> hello = mapServer.of(CLIENT_CONNECT);
    ASSERT_EQ(hello.size(), 1u);
    EXPECT_EQ(hello[0].values.at(0), kMapCookie);
    EXPECT_EQ(commMapServerAddress()->port, mapPort);
    // The map server gets the password's digest from the login, long after the account link
    // closed.
    ASSERT_TRUE(commRequestScene(1));
    // The server sends no reply to CLIENT_READY, so the test takes it in by pumping itself.
    mapServer.pump();
    const std::vector<maptest::Received> ready = mapServer.of(CLIENT_READY);
    ASSERT_EQ(ready.size(), 1u);
    const std::string password = "Roreduzaro7";
    // The digest covers the 11 characters alone, without a terminating zero.
    EXPECT_EQ(ready[0].bytes, md5Of(Bytes(password.begin(), password.end())));

    const std::vector<std::string> notes = charServer.finish();
    const std::string connectLine = dbtest::noteStartingWith(notes, "connect ");
    // The space after 777 keeps a longer number such as 7770 from matching.
    EXPECT_NE(connectLine.find("account=777 "), std::string::npos) << connectLine;
    EXPECT_NE(connectLine.find("cookie=5eed1234 "), std::string::npos) << connectLine;
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[1], "choose 1 Roreduzaro");
    EXPECT_EQ(notes[2], "closed");
}

}  // namespace
