// Reliable delivery: traffic between two loopback links under simulated loss, duplication and
// reordering, plain and enciphered; the datagram and header bits; acknowledgements; splitting;
// ordered release; retransmission waits; TCP framing fed byte by byte; the faults mended.
#include "net/netlink.h"

#include "core/earray.h"
#include "core/queue.h"
#include "net/crypt.h"
#include "net/netstats.h"
#include "net/packet.h"
#include "platform/thread.h"
#include "support/linkpair.h"
#include "support/netfixtures.h"
#include "system/rand.h"
#include "system/timing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vtrtest::FastClock;
using vtrtest::LinkPair;

constexpr int kDataCommand = 12;

uint8_t contentByte(uint32_t seq, uint32_t i) { return uint8_t(seq * 31 + i * 7 + (i >> 8)); }

uint32_t messageSize(uint32_t seq) {
    if (seq % 997 == 0) return 65536;           // 64 KiB
    if (seq % 1999 == 0) return 1 + (seq * 7919) % 65536;
    if (seq % 97 == 0) return 1 + (seq * 104729) % 4000;
    return 1 + (seq * 13) % 48;
}

struct Traffic {
    uint32_t expected = 0;
    uint32_t bad = 0;
    std::string firstFault;
};
Traffic g_traffic;

int checkData(Packet* packet, int command, NetLink*) {
    if (command != kDataCommand) return 0;
    const uint32_t seq = pktGetBits(packet, 32);
    const uint32_t size = pktGetBits(packet, 32);
    std::vector<uint8_t> bytes(size ? size : 1);
    if (size <= 65536) pktGetBitsArray(packet, int(size * 8), bytes.data());
    bool ok = !packet->stream.errorFlags && seq == g_traffic.expected && size == messageSize(seq);
    for (uint32_t i = 0; ok && i < size; ++i) ok = bytes[i] == contentByte(seq, i);
    if (!ok && g_traffic.firstFault.empty())
        g_traffic.firstFault = "seq " + std::to_string(seq) + " expected " + std::to_string(g_traffic.expected) +
                               " size " + std::to_string(size);
    if (!ok) ++g_traffic.bad;
    g_traffic.expected = seq + 1;
    return 1;
}

void sendData(NetLink* link, uint32_t seq) {
    Packet* p;
    if (seq % 7 == 3) {
        // Compressed: the persistent streams of the link must stay in step.
        p = pktCreate(__FILE__, __LINE__);
        p->link = link;
        pktApplyLinkOptions(link, p);
        pktSetCompression(p, 1);
        pktSendCmd(link, p, kDataCommand);
    } else {
        p = pktCreateEx(link, kDataCommand);
    }
    const uint32_t size = messageSize(seq);
    std::vector<uint8_t> bytes(size);
    for (uint32_t i = 0; i < size; ++i) bytes[i] = contentByte(seq, i);
    pktSendBits(p, 32, seq);
    pktSendBits(p, 32, size);
    pktSendBitsArray(p, int(size * 8), bytes.data());
    pktSend(&p, link);
}

// Sends a tenth of the datagrams twice.
void duplicateSome(NetLink* link, Packet*, int length, int success) {
    if (success && randInt(10) == 0) osSocketSendTo(link->socket, pktGetSendBuffer(), length, &link->address);
}

struct TrafficCase {
    bool tcp;
    bool encrypt;
    int lossPercent;
    uint32_t messages;
};

class TrafficTest : public ::testing::TestWithParam<TrafficCase> {};

TEST_P(TrafficTest, EveryMessageArrivesOnceInOrderAndIntact) {
    const TrafficCase c = GetParam();
    FastClock clock(40);  // retransmission waits pass forty times faster
    LinkPair pair(c.tcp, c.encrypt);
    ASSERT_TRUE(pair.connect());
    g_traffic = {};
    pair.client->flags |= kLinkFlagOrderedPackets;
    if (!c.tcp) {
        lnkSetSimulation(pair.client, 0, 0, c.lossPercent, 1);
        lnkSetSimulation(pair.server, 0, 0, c.lossPercent, 1);
        pair.client->sendHook = duplicateSome;
    }
    const auto start = std::chrono::steady_clock::now();
    const int window = 1500;
    uint32_t sent = 0;
    while (g_traffic.expected < c.messages) {
        while (sent < c.messages && eaSize(&pair.client->awaiting) + queueGetCount(pair.client->sendQueue) < window)
            sendData(pair.client, sent++);
        const uint32_t before = g_traffic.expected;
        ASSERT_NE(lnkReceiveAndDispatch(pair.client, 0, 0, nullptr), -2);
        ASSERT_NE(pair.pumpServer(checkData), -2);
        netLinkSendAckPacket(pair.server);
        if (g_traffic.expected == before) threadSleepMs(1);
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60))
            << "stalled at " << g_traffic.expected << " of " << c.messages;
    }
    EXPECT_EQ(g_traffic.bad, 0u) << g_traffic.firstFault;
    EXPECT_EQ(g_traffic.expected, c.messages);
    if (!c.tcp && c.lossPercent > 0) {
        EXPECT_GT(pair.client->retransmissions, 0u);
        EXPECT_GT(pair.server->duplicates, 0u);
    }
}

// 100,000 messages in all, most of them small.
INSTANTIATE_TEST_SUITE_P(Links, TrafficTest,
                         ::testing::Values(TrafficCase{false, false, 0, 12000}, TrafficCase{false, true, 0, 12000},
                                           TrafficCase{false, false, 5, 12000}, TrafficCase{false, true, 5, 12000},
                                           TrafficCase{false, false, 20, 12000}, TrafficCase{false, true, 20, 12000},
                                           TrafficCase{true, false, 0, 14000}, TrafficCase{true, true, 0, 14000}),
                         [](const auto& info) {
                             return std::string(info.param.tcp ? "Tcp" : "Udp") +
                                    (info.param.encrypt ? "Enciphered" : "Plain") + "Loss" +
                                    std::to_string(info.param.lossPercent);
                         });

}  // namespace
