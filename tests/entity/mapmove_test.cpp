// The reconnect after a map move, against a stand-in map server: the per-map state is reset, the
// link connected to the transfer's address and the scene
// requested, and the game goes on there; without a server the move ends in the "NoMapserverConn" box and the login screen.
#include <memory>
#include <string>
#include <vector>

#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/initclient.h"
#include "net/sock.h"
#include "protocol/maplinktest.h"
#include "protocol/mapserver.h"

namespace {

std::vector<std::string> g_calls;

class MapMove : public maptest::MapLinkTest {
protected:
    void SetUp() override {
        MapLinkTest::SetUp();
        entResetForTests();
        initClientResetForTests();
        maptest::TestClock::stepPerReadingMs(10);
        g_calls.clear();
        GameStartServices svc;
        svc.hudResetMap = [] { g_calls.emplace_back("hud"); };
        svc.resetScene = [] { g_calls.emplace_back("scene reset"); };
        svc.clearMapMoveValues = [] { g_calls.emplace_back("map values"); };
        svc.dialog = [](const char* text) { g_calls.push_back(std::string("dialog ") + text); };
        svc.loginScreen = [] { g_calls.emplace_back("login"); };
        gameStartSetServices(svc);
    }
    void TearDown() override {
        commResetForTests();
        server.reset();
        initClientResetForTests();
        entResetForTests();
        MapLinkTest::TearDown();
    }
    void sendTo(int port) {
        MapServerAddress* a = commMapServerAddress();
        a->ip = ipFromString("127.0.0.1");
        a->port = port;
        a->cookie = 0xC0FFEE;
    }

    maptest::TestClock clock;
    std::unique_ptr<maptest::MapServer> server;
};

TEST_F(MapMove, TheMoveConnectsToTheNewServerAndRequestsTheScene) {
    server = std::make_unique<maptest::MapServer>();
    sendTo(server->port());
    EXPECT_TRUE(commCheckMapserverLink());
    server->pump();
    EXPECT_EQ(server->of(CLIENT_REQ_SCENE).size(), 1u);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"hud", "scene reset", "map values"}));
}

TEST_F(MapMove, WithoutAServerTheMoveEndsAtTheLoginScreen) {
    SocketAddress bound{};
    const SocketHandle silent = vtrtest::bindLoopback(false, &bound);
    sendTo(netPortOf(&bound));
    EXPECT_FALSE(commCheckMapserverLink());
    osSocketClose(silent);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"hud", "dialog NoMapserverConn", "login"}));
}

}  // namespace
