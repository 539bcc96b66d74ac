// The loading screen keeps the map server's link alive: each draw takes in what the server sent.
#include "../protocol/maplinktest.h"
#include "../protocol/mapserver.h"

#include "app/mainloop.h"
#include "graphics/atlas.h"
#include "graphics/loadscreen.h"
#include "protocol/clientcomm.h"
#include "support/quietinput.h"

#include <gtest/gtest.h>

#include <memory>

using namespace maptest;

namespace {

// A real link to a local MapServer is opened, and its packetsReceived count is compared before and
// after a draw. The draw is the one call between the two readings that can take packets in, so the
// count tells whether it did.
class LoadScreenLink : public MapLinkTest {
protected:
    void SetUp() override {
        MapLinkTest::SetUp();
        server = std::make_unique<MapServer>();
        server->shortcuts = {{1, "neterrorcorrection"}};
        server->types = {{1, "i"}};
        TestClock::stepPerReadingMs(10);
        devices_ = vtrtest::kQuietInputDevices;
        inpSetDevices(&devices_);
        savedState_ = g_frame.gameState;
    }
    void TearDown() override {
        g_frame.gameState = savedState_;
        loadScreenResetForTests();
        atlasResetForTests();
        inpSetDevices(nullptr);
        // The client's side is reset while the server still exists; the server goes next, then the
        // base fixture.
        commResetForTests();
        server.reset();
        MapLinkTest::TearDown();
    }
    TestClock clock;
    std::unique_ptr<MapServer> server;
    InputDevices devices_{};
    int savedState_ = 0;
};

TEST_F(LoadScreenLink, EachDrawTakesInTheServersPackets) {
    ASSERT_TRUE(commConnectMapserver("127.0.0.1", server->port(), 0xC0FFEE));
    ASSERT_TRUE(commIsConnected());
    loadScreenStart(kLoginBackground);
    // This state alone counts as a screen up, so no loading depth has to be added.
    g_frame.gameState = kGameStateDemo;  // loading

    for (int i = 0; i < 3; ++i) {
        server->send(SERVER_MAP_XFER_WAIT, [](Packet* p) { pktSendString(p, "moving"); });
        const uint64_t before = commMapLink()->packetsReceived;
        loadScreenDraw();
        EXPECT_GT(commMapLink()->packetsReceived, before) << "draw " << i;
    }
    // Without a screen up nothing is drawn and nothing read.
    g_frame.gameState = kGameStatePlay;
    // The packet is sent all the same, so an unchanged count means the draw left it unread, not
    // that there was nothing to read.
    server->send(SERVER_MAP_XFER_WAIT, [](Packet* p) { pktSendString(p, "moving"); });
    const uint64_t before = commMapLink()->packetsReceived;
    loadScreenDraw();
    EXPECT_EQ(commMapLink()->packetsReceived, before);
}

}  // namespace
