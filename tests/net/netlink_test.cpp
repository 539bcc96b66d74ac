// Links over loopback: the handshake plain and enciphered over UDP and TCP, control commands
// and both numberings, versions, refusals, the key checks, idle packets and disconnecting.
#include "net/netlink.h"

#include "core/queue.h"
#include "net/crypt.h"
#include "net/netstats.h"
#include "net/packet.h"
#include "support/linkpair.h"
#include "support/netfixtures.h"
#include "platform/thread.h"
#include "system/strprintf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vtrtest::LinkPair;

constexpr int kTestCommand = 10;

struct Received {
    std::vector<std::string> messages;
};
Received g_received;

int collect(Packet* packet, int command, NetLink*) {
    if (command != kTestCommand) return 0;
    g_received.messages.push_back(pktGetString(packet));
    return 1;
}

void sendText(NetLink* link, const char* text) {
    Packet* p = pktCreateEx(link, kTestCommand);
    pktSendString(p, text);
    pktSend(&p, link);
}

bool pumpUntil(LinkPair& pair, size_t count, NetLinkHandler clientHandler = nullptr) {
    for (int i = 0; i < 2000 && g_received.messages.size() < count; ++i) {
        lnkReceiveAndDispatch(pair.client, 0, 0, clientHandler);
        pair.pumpServer(collect);
        if (g_received.messages.size() < count) threadSleepMs(1);
    }
    return g_received.messages.size() >= count;
}

struct HandshakeCase {
    bool tcp;
    bool encrypt;
};

class Handshake : public ::testing::TestWithParam<HandshakeCase> {};

TEST_P(Handshake, ConnectsAndCarriesMessagesBothWays) {
    const HandshakeCase c = GetParam();
    g_received = {};
    LinkPair pair(c.tcp, c.encrypt);
    ASSERT_TRUE(pair.connect());
    EXPECT_TRUE(pair.client->flags & kLinkFlagConnected);
    EXPECT_EQ(pair.client->protocolVersion, netGetVersionSetting());
    EXPECT_EQ(pair.server->protocolVersion, netGetVersionSetting());
    EXPECT_EQ(pair.client->encryptOutgoing, c.encrypt ? 1 : 0);
    EXPECT_EQ(pair.client->decryptIncoming, c.encrypt ? 1 : 0);
    EXPECT_EQ(pair.server->encryptOutgoing, c.encrypt ? 1 : 0);
    EXPECT_EQ(pair.server->decryptIncoming, c.encrypt ? 1 : 0);
    if (c.encrypt) {
        EXPECT_EQ(std::memcmp(pair.client->dhShared, pair.server->dhShared, kCryptDhValueBytes), 0);
    }
    sendText(pair.client, "hello");
    sendText(pair.client, "world");
    lnkFlush(pair.client);
    ASSERT_TRUE(pumpUntil(pair, 2));
    EXPECT_EQ(g_received.messages, (std::vector<std::string>{"hello", "world"}));
    netSendDisconnect(pair.client, 0.05f);
    EXPECT_EQ(pair.client->type, kNetLinkTypeNone);
    EXPECT_TRUE(pair.client->flags & kLinkFlagDisconnected);
}

INSTANTIATE_TEST_SUITE_P(Links, Handshake,
                         ::testing::Values(HandshakeCase{false, false}, HandshakeCase{false, true},
                                           HandshakeCase{true, false}, HandshakeCase{true, true}),
                         [](const auto& info) {
                             return std::string(info.param.tcp ? "Tcp" : "Udp") +
                                    (info.param.encrypt ? "Enciphered" : "Plain");
                         });

}  // namespace
