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
#include "support/testutil.h"
#include "system/rand.h"
#include "system/timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vtrtest::FastClock;
using vtrtest::LinkPair;

// The two message handlers here, checkData and collectBytes, return 0 for any other command.
constexpr int kDataCommand = 12;

// Sender and receiver both compute the content, so no copy of it has to be kept. Multiplying i by
// 7 repeats every 256 bytes; the i >> 8 term breaks that, so a block shifted by 256 bytes shows.
// For seq 1, byte 0 is 31 and byte 256 is 32.
uint8_t contentByte(uint32_t seq, uint32_t i) { return uint8_t(seq * 31 + i * 7 + (i >> 8)); }

// The receiver recomputes the size from the sequence number, so this must stay a pure function of
// seq. The tests run from rarest to commonest, and the first match wins: seq 0 is a multiple of
// all three divisors and gives 65536. Seq 97 gives 2714, and seq 1 gives 14.
uint32_t messageSize(uint32_t seq) {
    if (seq % 997 == 0) return 65536;           // 64 KiB
    // Covers the range from 1 to 65536 at uneven sizes; seq 1999 gives 35906.
    if (seq % 1999 == 0) return 1 + (seq * 7919) % 65536;
    if (seq % 97 == 0) return 1 + (seq * 104729) % 4000;
    return 1 + (seq * 13) % 48;
}

// The receiver's tally. Only the first fault is described in words, since later ones may just
// follow from it; the rest are counted.
struct Traffic {
    uint32_t expected = 0;
    uint32_t bad = 0;
    std::string firstFault;
};
// A handler receives only the packet, the command and the link, so its tally has to be global. The
// traffic test resets it before sending.
Traffic g_traffic;

// Returns 1 for a data message even when its content is wrong: the fault goes into the tally and
// the run goes on, so the test can report how many there were.
int checkData(Packet* packet, int command, NetLink*) {
    if (command != kDataCommand) return 0;
    const uint32_t seq = pktGetBits(packet, 32);
    const uint32_t size = pktGetBits(packet, 32);
    // At least one element, so that data() is a usable pointer even for a size of 0.
    std::vector<uint8_t> bytes(size ? size : 1);
    // A size above 65536, the largest messageSize gives, is not read at all; the comparison of
    // sizes below then marks the message bad.
    if (size <= 65536) pktGetBitsArray(packet, int(size * 8), bytes.data());
    // The error flag is looked at after all the reads, so it covers the two fields and the content
    // together.
    bool ok = !packet->stream.errorFlags && seq == g_traffic.expected && size == messageSize(seq);
    for (uint32_t i = 0; ok && i < size; ++i) ok = bytes[i] == contentByte(seq, i);
    if (!ok && g_traffic.firstFault.empty())
        g_traffic.firstFault = "seq " + std::to_string(seq) + " expected " + std::to_string(g_traffic.expected) +
                               " size " + std::to_string(size);
    if (!ok) ++g_traffic.bad;
    // Resumes from the number received, so one gap counts as one fault: if 6 comes when 5 is due,
    // bad rises by one and 7 is expected next.
    g_traffic.expected = seq + 1;
    return 1;
}

// Writes the fields in the order checkData reads them: sequence number, size, content. Numbers 3,
// 10, 17 and so on go compressed, which mixes compressed and plain messages on one link.
void sendData(NetLink* link, uint32_t seq) {
    Packet* p;
    if (seq % 7 == 3) {
        // Compressed: the persistent streams of the link must stay in step.
        p = pktCreate(__FILE__, __LINE__);
        // This branch does by hand what the other leaves to pktCreateEx, because compression has
        // to be switched on before the command and the fields are written.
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
    // The copy goes straight to the socket, past the link's own bookkeeping. It is byte for byte
    // the same datagram with the same packet id, so the receiver has to recognise it as a repeat.
    if (success && randInt(10) == 0) osSocketSendTo(link->socket, pktGetSendBuffer(), length, &link->address);
}

// The loss applies in both directions, so acknowledgements get lost as well as data. TCP cases
// ignore it, as no simulation is set up for them.
struct TrafficCase {
    bool tcp;
    bool encrypt;
    int lossPercent;
    uint32_t messages;
};

class TrafficTest : public ::testing::TestWithParam<TrafficCase> {};

// Runs both ends in turn on one thread. A round tops up the client's queue, lets the client send
// and take acknowledgements, lets the server check what came, sends the server's acknowledgements
// and moves the clock. The run ends when the next expected number reaches the message count.
TEST_P(TrafficTest, EveryMessageArrivesOnceInOrderAndIntact) {
    const TrafficCase c = GetParam();
    // Every round of the loop is kRoundMs of the links' time, so retransmission waits, ping
    // times and the age of split messages count rounds, not the machine's speed.
    FastClock clock(FastClock::kStill);
    // At 10 ms a round, the shortest retransmission wait of 250 ms lasts 25 rounds, and the limit
    // of 20000 rounds below is 200 seconds of link time.
    constexpr int kRoundMs = 10;
    LinkPair pair(c.tcp, c.encrypt);
    ASSERT_TRUE(pair.connect());
    g_traffic = {};
    // checkData accepts numbers only in ascending order, while UDP datagrams here are lost,
    // shuffled and repeated. Marking the sending side is enough; the receiver orders by the id
    // that each packet carries.
    pair.client->flags |= kLinkFlagOrderedPackets;
    if (!c.tcp) {
        // Set after connecting, so the handshake itself runs without simulated faults. The last
        // argument turns on reordering, so even the cases with no loss get shuffled and repeated
        // datagrams.
        lnkSetSimulation(pair.client, 0, 0, c.lossPercent, 1);
        lnkSetSimulation(pair.server, 0, 0, c.lossPercent, 1);
        pair.client->sendHook = duplicateSome;
    }
    // Bounds the messages queued or not yet acknowledged, so that the run does not pile up all its
    // messages at the start. Emptied slots of the awaiting array count too until it is compacted.
    const int window = 1500;
    uint32_t sent = 0;
    int rounds = 0;
    while (g_traffic.expected < c.messages) {
        while (sent < c.messages && eaSize(&pair.client->awaiting) + queueGetCount(pair.client->sendQueue) < window)
            sendData(pair.client, sent++);
        // The server sends no messages here, so the client needs no handler. A result of -2 means
        // that the link was dropped.
        ASSERT_NE(lnkReceiveAndDispatch(pair.client, 0, 0, nullptr), -2);
        ASSERT_NE(pair.pumpServer(checkData), -2);
        // With no messages of its own to carry them, the server has to send its acknowledgements
        // by themselves; otherwise the client's window would stay full.
        netLinkSendAckPacket(pair.server);
        FastClock::advanceMilliseconds(kRoundMs);
        // Turns a stall into a failure that names the message it stopped at, instead of a test
        // that never ends.
        ASSERT_LT(++rounds, 20000) << "stalled at " << g_traffic.expected << " of " << c.messages;
    }
    EXPECT_EQ(g_traffic.bad, 0u) << g_traffic.firstFault;
    EXPECT_EQ(g_traffic.expected, c.messages);
    // Shows that the faults really happened; without this, a simulation that did nothing would
    // pass unnoticed.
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
                             // Gives names such as UdpEncipheredLoss5. The message count is not
                             // part of the name, so two cases that differ only in it would clash,
                             // as gtest wants unique names.
                             return std::string(info.param.tcp ? "Tcp" : "Udp") +
                                    (info.param.encrypt ? "Enciphered" : "Plain") + "Loss" +
                                    std::to_string(info.param.lossPercent);
                         });

// ---- the machinery, piece by piece

// Datagrams as they left a link, kept by its send hook.
std::vector<std::vector<uint8_t>> g_captured;
// Copies the bytes at once, since the hook sees the send buffer only for the datagram just sent.
// Failed sends are left out, so the number captured is the number that left.
void capture(NetLink*, Packet*, int length, int success) {
    if (success) g_captured.emplace_back(pktGetSendBuffer(), pktGetSendBuffer() + length);
}

// Sends a's datagrams to a socket nobody reads, keeping them for the test to deliver.
struct Diverted {
    // The real peer address is saved in the initialiser list, before the body overwrites it. The
    // captures are global and are cleared here, so only one diversion should be in use at a time.
    explicit Diverted(NetLink* link) : link_(link), peer_(link->address) {
        sink_ = vtrtest::bindLoopback(false, &sinkAddress_);
        link->address = sinkAddress_;
        link->sendHook = capture;
        g_captured.clear();
    }
    // Puts the link back as it was, so it must run while the link still exists: declare a Diverted
    // after the pair that owns its link.
    ~Diverted() {
        link_->address = peer_;
        link_->sendHook = nullptr;
        osSocketClose(sink_);
    }
    // From the link's own socket to its real peer.
    void deliver(const std::vector<uint8_t>& datagram) const {
        // Sending from the link's own socket matters: the receiver drops datagrams whose source is
        // not its peer's address.
        osSocketSendTo(link_->socket, datagram.data(), int(datagram.size()), &peer_);
    }
    NetLink* link_;
    SocketAddress peer_;
    SocketAddress sinkAddress_{};
    // Stays open so that diverted sends have somewhere to go. The batch test reads it to compare
    // what arrived with what was captured.
    SocketHandle sink_;
};

// Byte i is fill + i, wrapping at 256. The raw writes make the payload exactly bytes * 8 bits,
// which the tests around the split limit rely on. The link may be null, as in the dump test. The
// caller owns the packet until it hands it to pktSend.
Packet* messageOfBytes(NetLink* link, uint32_t bytes, uint8_t fill) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    p->link = link;
    for (uint32_t i = 0; i < bytes; ++i) pktSendBitsRaw(p, 8, uint8_t(fill + i));
    return p;
}

// A message of bytes queued on the link.
void queueBytes(NetLink* link, uint32_t bytes, uint8_t fill) {
    Packet* p = messageOfBytes(link, bytes, fill);
    pktSend(&p, link);
}

// The datagram of p as the link would build it, in buffer.
void writeDatagram(Packet* p, NetLink* link, uint8_t* buffer, BitStream* bs) {
    // The two zero words hold the place of the bit length and the checksum, so the header starts
    // at bit 64. Building a header also takes acknowledgements off the link's pending list, so a
    // call changes the link.
    initBitStream(bs, buffer, kPacketBufferSize, 0, nullptr);
    bsWriteBits(bs, 32, 0);
    bsWriteBits(bs, 32, 0);
    pktWriteHeader(p, link, bs);
}

// Looks without taking: the packets stay in the queue and belong to it, so the pointers are for
// use before the next flush.
std::vector<Packet*> sendQueueContents(NetLink* link) {
    std::vector<Packet*> out;
    QueueIterator it;
    queueGetIterator(&it, link->sendQueue);
    void* value;
    while (queueGetNext(&it, &value)) out.push_back(static_cast<Packet*>(value));
    return out;
}

// Makes one pass over what has already arrived and does not wait, so callers first wait for the
// socket. The packets returned are the caller's to free.
std::vector<Packet*> receiveAll(NetLink* link) {
    // The receive pass is called directly here, so the network time is set by hand first.
    netSetCurrentTime(timerCpuSeconds(), uint32_t(timerCpuTicksScaled64()));
    lnkReceivePackets(link);
    std::vector<Packet*> out;
    Packet* p = nullptr;
    while (lnkReceiveNext(link, &p)) out.push_back(p);
    return out;
}

// Empties the vector as well, so that no freed pointer is left in it when a test uses it again.
void freeAll(std::vector<Packet*>& packets) {
    for (Packet* p : packets) pktFree(p);
    packets.clear();
}

TEST(LinkAcks, IdsAreWrittenAsCountFirstIdAndGaps) {
    uint8_t buffer[64] = {};
    BitStream bs;
    initBitStream(&bs, buffer, sizeof(buffer), 0, nullptr);
    const uint32_t ids[] = {5, 6, 7, 9};
    int last = -1;
    EXPECT_EQ(pktWriteAcks(&bs, ids, 4, &last, 28, 0), 4);
    EXPECT_EQ(last, 3);
    bsChangeMode(&bs, kBsModeRead);
    // The first id is written in full and each later one as its distance from the one before, less
    // one: 6 - 5 - 1 = 0, 7 - 6 - 1 = 0, 9 - 7 - 1 = 1. Runs of neighbouring ids therefore cost
    // little.
    EXPECT_EQ(bsReadBitsPack(&bs, 1), 4u);
    EXPECT_EQ(bsReadBits(&bs, 32), 5u);
    EXPECT_EQ(bsReadBitsPack(&bs, 1), 0u);
    EXPECT_EQ(bsReadBitsPack(&bs, 1), 0u);
    EXPECT_EQ(bsReadBitsPack(&bs, 1), 1u);
    EXPECT_TRUE(bsEnded(&bs));
}

TEST(LinkAcks, HeaderSortsAndDedupesPendingIdsAndKeepsWhatDoesNotFit) {
    vtrtest::ManualUdpPair pair;
    NetLink* a = pair.a;
    // Out of order and with 7 twice: four distinct ids, 5, 6, 7 and 9, should be written, and the
    // repeat must not stay behind as pending.
    const uint32_t pending[] = {9, 5, 7, 6, 7};
    std::memcpy(a->pendingAcks, pending, sizeof(pending));
    a->pendingAckCount = 5;
    Packet* p = messageOfBytes(a, 4, 1);
    uint8_t buffer[kPacketBufferSize];
    BitStream bs;
    writeDatagram(p, a, buffer, &bs);
    EXPECT_EQ(a->pendingAckCount, 0);
    bsChangeMode(&bs, kBsModeRead);
    // Skips the length and checksum (64 bits), the typed bit, the 32-bit id and the sibling count,
    // which takes one bit when it is 0. The acknowledgement list comes next.
    bsSetCursorBitPosition(&bs, 64 + 1 + 32 + 1);
    EXPECT_EQ(bsReadBitsPack(&bs, 1), 4u);
    EXPECT_EQ(bsReadBits(&bs, 32), 5u);

    // Ids far apart take many bits each: the header stops at its budget, the rest wait.
    for (int i = 0; i < kLinkMaxPendingAcks; ++i) a->pendingAcks[i] = uint32_t(1 + i * 100000);
    // The ids are 1, 100001, 200001 and so on, so every gap is 99999 and costs far more than the
    // gaps of 0 or 1 above.
    a->pendingAckCount = kLinkMaxPendingAcks;
    writeDatagram(p, a, buffer, &bs);
    EXPECT_GT(a->pendingAckCount, 0);
    EXPECT_LT(a->pendingAckCount, kLinkMaxPendingAcks);
    bsChangeMode(&bs, kBsModeRead);
    bsSetCursorBitPosition(&bs, 64 + 1 + 32 + 1);
    const uint32_t written = bsReadBitsPack(&bs, 1);
    // None may be lost or written twice, and the rest must move to the front of the array. If 5
    // had been written, the first one left would be 1 + 5 * 100000 = 500001.
    EXPECT_EQ(written + uint32_t(a->pendingAckCount), uint32_t(kLinkMaxPendingAcks));
    EXPECT_EQ(a->pendingAcks[0], 1 + written * 100000);
    pktFree(p);
}

struct SplitCase {
    int delta;            // bytes from the split limit
    int pieces;           // packets queued
    uint32_t siblings;    // their sibling count
};

TEST(LinkSplit, MessagesAroundTheLimitAreQueuedWholeOrInPiecesAndArriveWhole) {
    // One byte under the limit the message stays whole with sibling count 0. Exactly at the limit
    // it is still one packet, but numbered as a group of one. One byte over gives two pieces with
    // a count of 2.
    const SplitCase cases[] = {{-1, 1, 0}, {0, 1, 1}, {1, 2, 2}};
    for (const SplitCase& c : cases) {
        vtrtest::ManualUdpPair pair;
        const uint32_t limit = uint32_t(packetGetMaxSize() - kLinkSplitReserve);
        const uint32_t bytes = uint32_t(int(limit) + c.delta);
        Packet* p = messageOfBytes(pair.a, bytes, uint8_t(c.delta + 7));
        EXPECT_EQ(pktSend(&p, pair.a), 1);
        // Has to be looked at before the flush, which empties the queue.
        const std::vector<Packet*> queued = sendQueueContents(pair.a);
        ASSERT_EQ(int(queued.size()), c.pieces) << c.delta;
        for (size_t i = 0; i < queued.size(); ++i) {
            EXPECT_EQ(queued[i]->siblingCount, c.siblings);
            EXPECT_EQ(queued[i]->siblingIndex, c.siblings ? i : 0u);
        }
        lnkFlush(pair.a);
        ASSERT_TRUE(vtrtest::waitReadable(pair.b->socket));
        std::vector<Packet*> got;
        // A readable socket promises only the first datagram. The second piece may come a moment
        // later, and until then receiveAll returns nothing, so this tries again for up to 100
        // passes.
        for (int i = 0; i < 100 && got.empty(); ++i) {
            got = receiveAll(pair.b);
            if (got.empty()) threadSleepMs(1);
        }
        ASSERT_EQ(got.size(), 1u) << c.delta;
        EXPECT_EQ(got[0]->stream.bitLength, bytes * 8);
        bool same = true;
        // The && stops reading at the first difference. The fill depends on delta, so each case
        // has its own content: it starts at 6, 7 or 8.
        for (uint32_t i = 0; i < bytes; ++i) same = same && pktGetBits(got[0], 8) == uint8_t(c.delta + 7 + i);
        EXPECT_TRUE(same) << c.delta;
        freeAll(got);
    }
}

// Delivers the datagrams in the order 1, 3, 2. The third has to be held until the second is in,
// and then both come out in one pass.
TEST(LinkOrdered, AnOrderedPacketWaitsForTheOneBeforeIt) {
    vtrtest::ManualUdpPair pair;
    pair.a->flags |= kLinkFlagOrderedPackets;
    Diverted diverted(pair.a);
    for (uint32_t i = 1; i <= 3; ++i) {
        Packet* p = pktCreateEx(pair.a, kDataCommand);
        pktSendBits(p, 8, i);
        pktSend(&p, pair.a);
    }
    lnkFlush(pair.a);
    ASSERT_EQ(g_captured.size(), 3u);
    diverted.deliver(g_captured[0]);
    diverted.deliver(g_captured[2]);
    ASSERT_TRUE(vtrtest::waitReadable(pair.b->socket));
    // The wait above returns at the first datagram; this pause lets the other arrive too, so that
    // one pass sees both.
    threadSleepMs(5);
    std::vector<Packet*> got = receiveAll(pair.b);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->orderedId, 1u);
    ASSERT_EQ(eaSize(&pair.b->orderedWaiting), 1);
    EXPECT_EQ(pair.b->orderedWaiting[0]->orderedId, 3u);
    // Holding back packet 3 counts as one stall; packet 1, which was due, counts as none.
    EXPECT_EQ(pair.b->orderedStalls, 1u);
    freeAll(got);
    diverted.deliver(g_captured[1]);
    ASSERT_TRUE(vtrtest::waitReadable(pair.b->socket));
    got = receiveAll(pair.b);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->orderedId, 2u);
    EXPECT_EQ(got[1]->orderedId, 3u);
    freeAll(got);
}

TEST(LinkRetransmit, WaitsStayWithin250And5000Milliseconds) {
    struct Case {
        int ping, count, older, ms;
    };
    // The cases fit this rule: four times the ping, or one and a half times with older set,
    // doubled for each count up to two doublings, then held to the limits. Ping 100 with count 1
    // gives 400 * 2 = 800; ping 200 with older set gives 300; ping 2000 gives 8000, cut to 5000.
    // Zero and negative pings get the minimum.
    const Case cases[] = {{0, 0, 0, 250},    {10, 0, 0, 250},   {100, 0, 0, 400},  {100, 0, 1, 250},
                          {200, 0, 1, 300},  {100, 1, 0, 800},  {100, 2, 0, 1600}, {100, 9, 0, 1600},
                          {2000, 0, 0, 5000}, {2000, 3, 1, 5000}, {-50, 0, 0, 250}};
    for (const Case& c : cases) {
        // Milliseconds to timer ticks, multiplied in 64 bits because the product can outgrow 32
        // bits before the division.
        const uint32_t expected = uint32_t(uint64_t(c.ms) * timerCpuSpeed() / 1000);
        EXPECT_EQ(lnkRetransmitTimeout(c.ping, c.count, c.older), expected) << c.ping << " " << c.count;
    }
}

TEST(LinkRetransmit, AnAcknowledgementWithinAMillisecondCountsAsAOneMillisecondPing) {
    vtrtest::ManualUdpPair pair;
    queueBytes(pair.a, 4, 0);
    lnkFlush(pair.a);
    ASSERT_EQ(eaSize(&pair.a->awaiting), 1);
    Packet* sent = pair.a->awaiting[0];
    // Giving the packet's own send time as the time of arrival makes the round trip zero, which
    // must be recorded as 1.
    EXPECT_EQ(lnkHandleAck(sent->id, pair.a, sent->sendTime), 1);
    EXPECT_EQ(pingHistoryLast(&pair.a->pingHistory), 1);
    // The slot is emptied, not removed, so code that walks the awaiting array has to expect null
    // entries.
    EXPECT_EQ(pair.a->awaiting[0], nullptr);
    EXPECT_EQ(lnkHandleAck(12345, pair.a, 0), 0);  // nothing awaits it
}

TEST(LinkDatagram, ReceivedSizeMayExceedTheBitLengthBytesBySevenNotEight) {
    packetStartup(0);
    struct Case {
        int extra;
        int accepted;
    };
    // 797 bits round up to 100 bytes, so sizes from 100 to 107 pass while 99 and 108 do not. Seven
    // is the most that padding to Blowfish's 8-byte blocks can add.
    const Case cases[] = {{-1, 0}, {0, 1}, {7, 1}, {8, 0}};
    for (const Case& c : cases) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        const uint32_t bitLength = 100 * 8 - 3;  // 100 bytes
        std::memcpy(p->stream.data, &bitLength, 4);
        SocketAddress from{};
        EXPECT_EQ(lnkReceiveUdpAsync(p, 100 + c.extra, &from), c.accepted) << c.extra;
        pktFree(p);
    }
}

// ---- batches on the socket

// A datagram of n bytes that passes the size rule: its bit length gives n bytes.
std::vector<uint8_t> sizedDatagram(int n, uint8_t fill) {
    std::vector<uint8_t> d(size_t(n), fill);
    // n * 8 - 3 bits round up to n bytes: 96 gives 765 bits, which is 96 bytes again. The word
    // overwrites the first four fill bytes.
    const uint32_t bits = uint32_t(n) * 8 - 3;
    if (n >= 4) std::memcpy(d.data(), &bits, 4);
    return d;
}

// The system hands the receiver runs of datagrams joined; the stage gives them out one a call,
// each through the size rule, across calls, and an oversized or undersized one is refused
// alone.
TEST(LinkBatch, JoinedDatagramsAreTakenOneACallEachByTheSizeRule) {
    packetStartup(0);
    SocketAddress senderAddress{}, receiverAddress{};
    const SocketHandle sender = vtrtest::bindLoopback(false, &senderAddress);
    const SocketHandle receiver = vtrtest::bindLoopback(false, &receiverAddress);
    // The first receive below runs on an empty socket and must return 0 instead of waiting.
    sockSetNonBlocking(receiver);
    // Three equal sizes in a row are a run that the system can join. The datagrams of 1500 and 5
    // bytes stand between and after good ones to show that refusing one does not cost its
    // neighbours.
    const std::vector<std::vector<uint8_t>> datagrams = {sizedDatagram(96, 1), sizedDatagram(96, 2),
                                                         sizedDatagram(96, 3), sizedDatagram(1500, 4),
                                                         sizedDatagram(96, 5), sizedDatagram(5, 6)};
    std::vector<const uint8_t*> pointers;
    std::vector<int> lengths;
    for (const auto& d : datagrams) {
        pointers.push_back(d.data());
        lengths.push_back(int(d.size()));
    }
    // Carries datagrams already taken from the socket from one call to the next, so the same
    // pointer goes to every call. It starts null, and freeing it sets it back to null.
    LnkUdpStage* stage = nullptr;
    Packet* packet = nullptr;
    SocketAddress from{};
    EXPECT_EQ(lnkReceiveUdpStaged(&packet, receiver, &from, &stage), 0);   // nothing yet
    ASSERT_EQ(osSocketSendToMany(sender, pointers.data(), lengths.data(), int(lengths.size()), &receiverAddress),
              int(lengths.size()));
    ASSERT_TRUE(vtrtest::waitReadable(receiver));
    // One result for each datagram in the order sent, with -2 for the 1500-byte and the 5-byte
    // ones, then 0 once nothing is left.
    const int expected[] = {96, 96, 96, -2, 96, -2, 0};
    size_t good = 0;
    for (const int want : expected) {
        packet = nullptr;
        from = {};
        const int n = lnkReceiveUdpStaged(&packet, receiver, &from, &stage);
        ASSERT_EQ(n, want);
        if (n <= 0) continue;
        while (good < datagrams.size() && datagrams[good].size() != 96) ++good;
        // The loop above steps good over the refused datagrams: after the first three it goes from
        // index 3, the 1500-byte one, to index 4.
        EXPECT_EQ(std::vector<uint8_t>(packet->stream.data, packet->stream.data + n), datagrams[good]);
        EXPECT_EQ(from.port, senderAddress.port);
        // The cursor stands behind the length and checksum words, ready for the header.
        EXPECT_EQ(packet->stream.cursorByte, 8u);
        ++good;
        pktFree(packet);
    }
    lnkUdpStageFree(&stage);
    EXPECT_EQ(stage, nullptr);
    osSocketClose(sender);
    osSocketClose(receiver);
}

// The datagrams of a batch leave in queue order, one each, and the send hook sees each as it
// went: what the peer's socket receives is what the hook saw.
TEST(LinkBatch, ABatchSendsEveryDatagramAsTheHookSawIt) {
    vtrtest::ManualUdpPair pair;
    Diverted diverted(pair.a);
    // Mixes runs of equal sizes with changes up and down, so a batch cannot treat all its
    // datagrams as one length. The pattern of nine repeats through the 150 messages.
    const uint32_t sizes[] = {4, 4, 4, 30, 4, 700, 700, 2, 4};
    for (int i = 0; i < 150; ++i) queueBytes(pair.a, sizes[i % 9], uint8_t(i));
    lnkFlush(pair.a);
    EXPECT_EQ(queueGetCount(pair.a->sendQueue), 0);
    ASSERT_EQ(g_captured.size(), 150u);
    std::vector<std::vector<uint8_t>> received;
    uint8_t buffer[kPacketBufferSize];
    // The socket gives no sign of an end, so 200 ms without a datagram counts as one.
    while (vtrtest::waitReadable(diverted.sink_, 200)) {
        const int n = osSocketReceiveFrom(diverted.sink_, buffer, kPacketBufferSize, nullptr);
        if (n < 0) break;
        received.emplace_back(buffer, buffer + n);
    }
    // Compares order, boundaries and content at once: a lost, merged or swapped datagram makes the
    // lists differ.
    EXPECT_EQ(received, g_captured);
    for (size_t i = 0; i < received.size(); ++i) {
        // The id follows the typed bit.
        BitStream bs;
        initBitStream(&bs, received[i].data(), uint32_t(received[i].size()), 0, nullptr);
        // The stream did not write these bytes itself, so it has to be told their length before it
        // is switched to reading.
        bs.bitLength = uint32_t(received[i].size()) * 8;
        bsChangeMode(&bs, kBsModeRead);
        bsSetCursorBitPosition(&bs, 64 + 1);
        // A new link numbers its packets from 1, so datagram i of the batch carries id i + 1.
        EXPECT_EQ(bsReadBits(&bs, 32), i + 1);
    }
}

// Acknowledgements written into a datagram that the throttle holds back go with the datagram
// that is sent in its place.
TEST(LinkBatch, ADatagramHeldBackKeepsItsAcknowledgements) {
    vtrtest::ManualUdpPair pair;
    const uint32_t acks[] = {5, 6, 7};
    std::copy(acks, acks + 3, pair.a->pendingAcks);
    pair.a->pendingAckCount = 3;
    queueBytes(pair.a, 4, 0);
    pair.a->flags |= kLinkFlagThrottle;
    // With a ceiling of 10 bytes no datagram can pass: the length, the checksum and the 4 payload
    // bytes alone make 12.
    lnkSetThrottle(pair.a, 10, 0, 10);
    lnkBatchSend(pair.a);
    EXPECT_EQ(queueGetCount(pair.a->sendQueue), 1);
    // Building the datagram takes the acknowledgements off the list, so holding it back has to
    // return all three; otherwise the peer would resend packets that had arrived.
    EXPECT_EQ(pair.a->pendingAckCount, 3);
    EXPECT_EQ(pair.a->packetsSent, 0u);
    lnkSetThrottle(pair.a, 100000, 100000, 100000);
    lnkBatchSend(pair.a);
    EXPECT_EQ(queueGetCount(pair.a->sendQueue), 0);
    EXPECT_EQ(pair.a->pendingAckCount, 0);
    EXPECT_EQ(pair.a->packetsSent, 1u);
}

// A packet acknowledged while it waited to be resent leaves an empty slot; a resend queue of
// nothing but such slots is emptied and the batch ends.
TEST(LinkBatch, AResendQueueOfEmptiedSlotsIsEmptied) {
    vtrtest::ManualUdpPair pair;
    for (int i = 0; i < 3; ++i) queueBytes(pair.a, 4, uint8_t(i));
    lnkFlush(pair.a);
    ASSERT_EQ(eaSize(&pair.a->awaiting), 3);
    // Ten seconds back in timer ticks, beyond the longest retransmission wait of 5 seconds, so all
    // three are overdue.
    for (int i = 0; i < 3; ++i) pair.a->awaiting[i]->sendTime -= 10 * timerCpuSpeed();
    pair.a->highestAckedId = pair.a->lastAssignedId;   // so that not only the first is resent
    ASSERT_EQ(lnkRetransmit(pair.a), 1);
    ASSERT_EQ(queueGetCount(pair.a->resendQueue), 3);
    const uint32_t now = uint32_t(timerCpuTicksScaled64());
    // The packets are now in the resend queue and the awaiting array at once. Acknowledging them
    // here leaves the resend queue with three entries and nothing to send.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lnkHandleAck(pair.a->awaiting[i]->id, pair.a, now), 1);
    const uint64_t sent = pair.a->packetsSent;
    lnkBatchSend(pair.a);
    EXPECT_EQ(queueGetCount(pair.a->resendQueue), 0);
    EXPECT_EQ(pair.a->packetsSent, sent);
}

// Reordering shuffles the send queue, so the awaiting array is out of id order; emptied slots
// stay until the array is compacted. Every acknowledgement still finds its packet once.
TEST(LinkAcks, AcknowledgementsFindTheirPacketsInAShuffledArrayWithHoles) {
    vtrtest::ManualUdpPair pair;
    // No lag and no loss, only reordering, so all 40 packets go out in the one flush.
    lnkSetSimulation(pair.a, 0, 0, 0, 1);
    for (int i = 0; i < 40; ++i) queueBytes(pair.a, 4, uint8_t(i));
    lnkFlush(pair.a);
    ASSERT_EQ(eaSize(&pair.a->awaiting), 40);
    std::vector<uint32_t> ids;
    // The ids are read now because the acknowledgements below empty the slots.
    for (int i = 0; i < 40; ++i) ids.push_back(pair.a->awaiting[i]->id);
    // Checks the premise: in a sorted array the test would not exercise the search it is about.
    EXPECT_FALSE(std::is_sorted(ids.begin(), ids.end()));
    std::vector<uint32_t> order = ids;
    std::sort(order.begin(), order.end());
    // Every other id first, ascending as a datagram carries them, then the rest descending.
    std::vector<uint32_t> acks;
    for (size_t i = 0; i < order.size(); i += 2) acks.push_back(order[i]);
    // Takes the indices 39, 37 down to 1. Subtracting 2 from 1 wraps the unsigned index to a huge
    // value, which fails i < order.size() and ends the loop.
    for (size_t i = order.size() - 1; i < order.size(); i -= 2) acks.push_back(order[i]);
    for (const uint32_t id : acks) EXPECT_EQ(lnkHandleAck(id, pair.a, uint32_t(timerCpuTicksScaled64())), 1) << id;
    // The second round must find nothing: a packet can be acknowledged once, and the holes must
    // not match any id.
    for (const uint32_t id : acks) EXPECT_EQ(lnkHandleAck(id, pair.a, uint32_t(timerCpuTicksScaled64())), 0) << id;
    for (int i = 0; i < 40; ++i) EXPECT_EQ(pair.a->awaiting[i], nullptr);
}

TEST(LinkDuplicates, ARepeatedDatagramIsAcknowledgedAgainAndDeliveredOnce) {
    vtrtest::ManualUdpPair pair;
    std::vector<uint8_t> datagram;
    {
        Diverted diverted(pair.a);
        queueBytes(pair.a, 10, 3);
        lnkFlush(pair.a);
        ASSERT_EQ(g_captured.size(), 1u);
        datagram = g_captured[0];
        diverted.deliver(datagram);
        ASSERT_TRUE(vtrtest::waitReadable(pair.b->socket));
        std::vector<Packet*> got = receiveAll(pair.b);
        EXPECT_EQ(got.size(), 1u);
        freeAll(got);
        ASSERT_EQ(pair.b->pendingAckCount, 1);
        netLinkSendAckPacket(pair.b);
        EXPECT_EQ(pair.b->pendingAckCount, 0);
        // The same bytes again, as when an acknowledgement was lost and the sender tried once
        // more. The message must not come out twice, but the id has to be pending again, or the
        // sender would go on resending.
        diverted.deliver(datagram);
        ASSERT_TRUE(vtrtest::waitReadable(pair.b->socket));
        got = receiveAll(pair.b);
        EXPECT_EQ(got.size(), 0u);
        EXPECT_EQ(pair.b->duplicates, 1u);
        EXPECT_EQ(pair.b->pendingAckCount, 1);
    }
}

// Id 0 comes after the 32-bit wrap of the ids. A free slot of the received-id table holds 0
// too, which made a fresh link take it for a duplicate.
TEST(LinkDuplicates, PacketIdZeroIsDelivered) {
    vtrtest::ManualUdpPair pair;
    // The next id is this one plus one, which wraps to 0.
    pair.a->lastAssignedId = 0xFFFFFFFFu;
    queueBytes(pair.a, 4, 9);
    lnkFlush(pair.a);
    ASSERT_TRUE(vtrtest::waitReadable(pair.b->socket));
    std::vector<Packet*> got = receiveAll(pair.b);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->id, 0u);
    EXPECT_EQ(pktGetBits(got[0], 8), 9u);
    EXPECT_EQ(pair.b->duplicates, 0u);
    freeAll(got);
}

TEST(LinkDatagram, AConnectCarriesNoOptionBits) {
    vtrtest::ManualUdpPair pair;
    NetLink* a = pair.a;
    // Without these two flags the header would lack the option bits for any command, and the
    // comparison below would show nothing.
    ASSERT_TRUE(a->flags & kLinkFlagCompressionAllowed);
    ASSERT_TRUE(a->flags & kLinkFlagOrderedBits);
    // Returns the header's size with the length and checksum words included. The two calls differ
    // only in the command, so a difference in size comes from how the header treats it. The
    // ordered id is set by hand, as the packet is never sent.
    auto headerBits = [&](int command) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        pktSendBitsPackRaw(p, 1, uint32_t(command));
        pktSendBitsRaw(p, 32, 0x12345678);
        pktSetOrdered(p, 1);
        p->orderedId = 1;
        uint8_t buffer[kPacketBufferSize];
        BitStream bs;
        writeDatagram(p, a, buffer, &bs);
        const uint32_t bits = bs.bitLength - p->stream.bitLength;
        pktFree(p);
        return bits;
    };
    // Typed bit, id, sibling count and an empty acknowledgement list: 35 bits, aligned to 40;
    // the compressed and ordered bits and the ordered id push the payload to 48.
    EXPECT_EQ(headerBits(kLinkCmdConnect), 64u + 40u);
    // Any header of 41 to 48 bits aligns to 48, so beyond the 35 bits above, the option bits and
    // the ordered id take between 6 and 13.
    EXPECT_EQ(headerBits(2), 64u + 48u);
}

// The routing read of a list leaves the datagram as it came, so the link files it unchanged.
TEST(LinkDatagram, TheFirstHeaderIsReadWithoutChangingTheDatagram) {
    vtrtest::ManualUdpPair pair;
    std::vector<uint8_t> datagram;
    {
        Diverted diverted(pair.a);
        queueBytes(pair.a, 10, 3);
        lnkFlush(pair.a);
        ASSERT_EQ(g_captured.size(), 1u);
        datagram = g_captured[0];
    }
    Packet* packet = pktCreate(__FILE__, __LINE__);
    std::memcpy(packet->stream.data, datagram.data(), datagram.size());
    SocketAddress from = pair.a->address;
    ASSERT_EQ(lnkReceiveUdpAsync(packet, int(datagram.size()), &from), 1);
    ASSERT_EQ(lnkCheckDatagram(packet, pair.b, &from), 1);
    const uint32_t bitLength = packet->stream.bitLength;
    // Copied after the datagram check, so the comparison below covers the header read alone.
    const std::vector<uint8_t> checked(packet->stream.data, packet->stream.data + packet->stream.size);
    EXPECT_EQ(lnkParseFirstHeader(packet, pair.b), 10);
    EXPECT_EQ(pktGetBits(packet, 8), 3u);   // the cursor is on the payload
    EXPECT_EQ(packet->stream.bitLength, bitLength);
    EXPECT_EQ(std::vector<uint8_t>(packet->stream.data, packet->stream.data + checked.size()), checked);

    // The read of 8 payload bits above must not matter: once filed by the link, the message is
    // read again from its first byte.
    ASSERT_EQ(lnkQueueReceived(pair.b, &packet), 1);
    Packet* got = nullptr;
    ASSERT_EQ(lnkReceiveNext(pair.b, &got), 1);
    bool same = true;
    for (uint32_t i = 0; i < 10; ++i) same = same && pktGetBits(got, 8) == 3 + i;
    EXPECT_TRUE(same);
    pktFree(got);
}

TEST(LinkDatagram, ABadChecksumDoesNotEndTheReceivePass) {
    vtrtest::ManualUdpPair pair;
    Diverted diverted(pair.a);
    queueBytes(pair.a, 10, 3);
    lnkFlush(pair.a);
    queueBytes(pair.a, 10, 4);
    lnkFlush(pair.a);
    ASSERT_EQ(g_captured.size(), 2u);
    std::vector<uint8_t> bad = g_captured[0];
    // Byte 10 lies behind the length and checksum words, so the length still holds and it is the
    // checksum that fails.
    bad[10] ^= 0x40;
    diverted.deliver(bad);
    diverted.deliver(g_captured[1]);
    ASSERT_TRUE(vtrtest::waitReadable(pair.b->socket));
    threadSleepMs(5);
    netSetCurrentTime(timerCpuSeconds(), uint32_t(timerCpuTicksScaled64()));
    // A single pass, with the bad datagram first: if the bad one ended it, the good one would
    // still be on the socket and the queue would be empty.
    lnkReceivePackets(pair.b);
    EXPECT_EQ(queueGetCount(pair.b->receiveQueue), 1);
}

TEST(LinkDatagram, DatagramsFromAnotherAddressAreDropped) {
    vtrtest::ManualUdpPair pair;
    Diverted diverted(pair.a);
    queueBytes(pair.a, 10, 3);
    lnkFlush(pair.a);
    ASSERT_EQ(g_captured.size(), 1u);
    SocketAddress strangerAddress{};
    const SocketHandle stranger = vtrtest::bindLoopback(false, &strangerAddress);
    // The same valid bytes to the same receiver, but from another port, so the source address is
    // the one thing wrong with them.
    osSocketSendTo(stranger, g_captured[0].data(), int(g_captured[0].size()), &diverted.peer_);
    ASSERT_TRUE(vtrtest::waitReadable(pair.b->socket));
    std::vector<Packet*> got = receiveAll(pair.b);
    EXPECT_EQ(got.size(), 0u);
    // From the right address the same datagram is accepted. This also shows that the dropped copy
    // did not leave its id behind as already received.
    diverted.deliver(g_captured[0]);
    ASSERT_TRUE(vtrtest::waitReadable(pair.b->socket));
    got = receiveAll(pair.b);
    EXPECT_EQ(got.size(), 1u);
    freeAll(got);
    osSocketClose(stranger);
}

// An unordered message missing a piece is given up after a minute; an ordered one is kept until
// its piece comes, however late, since every later ordered message waits for it.
TEST(LinkSplit, AnIncompleteGroupExpiresUnlessItIsOrdered) {
    for (const bool ordered : {false, true}) {
        SCOPED_TRACE(ordered ? "ordered" : "unordered");
        FastClock clock(FastClock::kStill);
        vtrtest::ManualUdpPair pair;
        Diverted diverted(pair.a);
        const uint32_t limit = uint32_t(packetGetMaxSize() - kLinkSplitReserve);
        // One byte over the limit makes two pieces, of which only the first is delivered for now.
        Packet* p = messageOfBytes(pair.a, limit + 1, 0);
        if (ordered) pktSetOrdered(p, 1);
        else p->flags &= ~kPacketFlagReliable;
        pktSend(&p, pair.a);
        lnkFlush(pair.a);
        ASSERT_EQ(g_captured.size(), 2u);
        diverted.deliver(g_captured[0]);
        ASSERT_TRUE(vtrtest::waitReadable(pair.b->socket));
        std::vector<Packet*> got = receiveAll(pair.b);
        EXPECT_TRUE(got.empty());
        ASSERT_EQ(eaSize(&pair.b->siblingGroups), 1);
        EXPECT_EQ(eaSize(&pair.b->siblingGroups[0]), 1);
        // Two steps around the minute: at 30 seconds the piece must still be there, and at 61 the
        // unordered group must be gone.
        FastClock::advanceSeconds(30);
        EXPECT_EQ(lnkReceiveAndDispatch(pair.b, 0, 0, nullptr), 0);
        EXPECT_EQ(eaSize(&pair.b->siblingGroups[0]), 1);
        FastClock::advanceSeconds(31);
        EXPECT_EQ(lnkReceiveAndDispatch(pair.b, 0, 0, nullptr), 0);
        // Giving up empties the group but keeps its place in siblingGroups, so the index 0 stays
        // valid.
        EXPECT_EQ(eaSize(&pair.b->siblingGroups[0]), ordered ? 1 : 0);
        if (!ordered) continue;
        diverted.deliver(g_captured[1]);
        ASSERT_TRUE(vtrtest::waitReadable(pair.b->socket));
        got = receiveAll(pair.b);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]->orderedId, 1u);
        EXPECT_EQ(got[0]->stream.bitLength, (limit + 1) * 8);
        freeAll(got);
    }
}

TEST(LinkThrottle, ABudgetAboveTheMaximumIsHeldAtTheMaximum) {
    FastClock clock(FastClock::kStill);
    vtrtest::ManualUdpPair pair;
    NetLink* a = pair.a;
    a->flags |= kLinkFlagThrottle;
    lnkSetThrottle(a, 2560, 655360, 10000);
    // Starts the interval at a known moment, so exactly ten seconds count. At 655360 bytes a
    // second that would add over six million, far above the ceiling of 10000.
    a->lastSendTicks = uint32_t(timerCpuTicksScaled64());
    FastClock::advanceSeconds(10);
    lnkBatchSend(a);
    EXPECT_EQ(a->throttleBudget, 10000);
    // A budget below zero with no time passed since the last send: one pass must still bring it up
    // to at least 2560, so that a link cannot stay blocked.
    a->throttleBudget = -5;
    a->lastSendTicks = uint32_t(timerCpuTicksScaled64());
    lnkBatchSend(a);
    EXPECT_GE(a->throttleBudget, 2560);
    EXPECT_LT(a->throttleBudget, 10000);
    // A datagram beyond the budget waits.
    a->throttleBudget = 20;
    Packet* p = messageOfBytes(a, 100, 0);
    // A refused pktSendRaw leaves the packet with the caller, which is why the same one can be
    // tried again and has to be freed at the end.
    EXPECT_EQ(pktSendRaw(p, a), 0);
    a->throttleBudget = 1000;
    EXPECT_EQ(pktSendRaw(p, a), 1);
    // The whole datagram is charged, header included, so the cost is more than the 100 payload
    // bytes.
    EXPECT_LT(a->throttleBudget, 1000 - 100);
    pktFree(p);
}

TEST(LinkUnresponsive, AUdpLinkSilentWithAnOldUnansweredPacketIsDropped) {
    struct Case {
        int seconds;
        bool exempt;
        bool dropped;
    };
    // The limit lies somewhere between 200 and 300 seconds, and the exemption must hold beyond it.
    const Case cases[] = {{200, false, false}, {300, false, true}, {300, true, false}};
    for (const Case& c : cases) {
        FastClock clock(FastClock::kStill);
        vtrtest::ManualUdpPair pair;
        // The link must first have received something: its silence is measured from that moment,
        // and lastReceiveSeconds is 0 before it.
        queueBytes(pair.b, 4, 0);
        lnkFlush(pair.b);
        ASSERT_TRUE(vtrtest::waitReadable(pair.a->socket));
        ASSERT_EQ(lnkReceiveAndDispatch(pair.a, 0, 0, nullptr), 0);
        ASSERT_NE(pair.a->lastReceiveSeconds, 0u);
        pair.a->exemptFromUnresponsive = c.exempt ? 1 : 0;
        Diverted diverted(pair.a);  // nothing the link sends is answered
        queueBytes(pair.a, 4, 0);
        lnkFlush(pair.a);
        // Silence alone is not the condition under test; there must also be a packet that went
        // unanswered for as long.
        ASSERT_EQ(eaSize(&pair.a->awaiting), 1);
        FastClock::advanceSeconds(c.seconds);
        const int r = lnkReceiveAndDispatch(pair.a, 0, 0, nullptr);
        EXPECT_EQ(r == -2, c.dropped) << c.seconds << " " << c.exempt;
        EXPECT_EQ(pair.a->type == kNetLinkTypeNone, c.dropped);
    }
}

struct TcpCase {
    bool encipher;
};

class TcpStream : public ::testing::TestWithParam<TcpCase> {};

// Filled by collectBytes, which has no other way to hand over results; the test clears it before
// feeding the stream.
std::vector<std::string> g_tcpMessages;
int collectBytes(Packet* packet, int command, NetLink*) {
    if (command != kDataCommand) return 0;
    const uint32_t size = pktGetBits(packet, 32);
    std::string bytes(size, '\0');
    pktGetBitsArray(packet, int(size * 8), bytes.data());
    g_tcpMessages.push_back(bytes);
    return 1;
}

// The stream a sending link writes is read from its peer socket and handed to the receiving
// link one byte per receive pass.
TEST_P(TcpStream, AStreamFedOneByteAtATimeYieldsEveryMessage) {
    packetStartup(0);
    SocketAddress listenAddress{};
    const SocketHandle listener = vtrtest::bindLoopback(true, &listenAddress);
    ASSERT_TRUE(osSocketListen(listener, 4));
    // One thread can do both ends because a listening socket completes connections before they are
    // accepted. The sockets become non-blocking afterwards, so the connect itself is finished when
    // it returns.
    auto connectPair = [&](SocketHandle* near, SocketHandle* far) {
        *near = osSocketOpenStream();
        ASSERT_TRUE(osSocketConnect(*near, &listenAddress));
        *far = osSocketAccept(listener, nullptr);
        ASSERT_NE(*far, kSocketInvalid);
        sockSetNonBlocking(*near);
        sockSetNonBlocking(*far);
    };
    // Two connections with the test in between: what the sender writes is read at tap, and what is
    // written to feeder reaches the receiver.
    SocketHandle senderSocket, tap, feeder, receiverSocket;
    connectPair(&senderSocket, &tap);
    connectPair(&feeder, &receiverSocket);
    // Builds a link that counts as connected without a handshake, so the version and flags that a
    // connect would settle are set by hand and must match on both ends.
    auto makeLink = [](SocketHandle socket) {
        NetLink* link = netLinkAlloc();
        link->socket = socket;
        link->type = kNetLinkTypeTcp;
        link->ioMode = kNetLinkIoSynchronous;
        netLinkInitQueues(link);
        netLinkSetProtocolVersion(link, kNetNewestVersion);
        link->flags = (link->flags | kLinkFlagConnected | kLinkFlagOrderedPackets) & ~kLinkFlagDisconnected;
        return link;
    };
    NetLink* sender = makeLink(senderSocket);
    NetLink* receiver = makeLink(receiverSocket);
    if (GetParam().encipher) {
        const uint32_t words[4] = {0x01234567, 0x89ABCDEF, 0x0F1E2D3C, 0x4B5A6978};
        // Both ends get the same key, but each turns on one direction only, since data flows from
        // sender to receiver alone. This must be done before the first message is queued.
        blowfishInitKey16(&sender->blowfish, words);
        blowfishInitKey16(&receiver->blowfish, words);
        sender->encryptOutgoing = 1;
        receiver->decryptIncoming = 1;
    }
    const uint32_t limit = uint32_t(packetGetMaxSize() - kLinkSplitReserve);
    // Covers one byte, both sides of the split limit, and messages of several pieces up to 64 KiB.
    const uint32_t sizes[] = {1, 100, limit - 1, limit, limit + 1, 5000, 65536};
    std::vector<std::string> sent;
    for (uint32_t size : sizes) {
        std::string bytes(size, '\0');
        for (uint32_t i = 0; i < size; ++i) bytes[i] = char(contentByte(size, i));
        Packet* p = pktCreateEx(sender, kDataCommand);
        pktSendBits(p, 32, size);
        pktSendBitsArray(p, int(size * 8), bytes.data());
        pktSend(&p, sender);
        sent.push_back(bytes);
    }
    std::string stream;
    // The stream has no end mark, so it counts as complete after 20 reads in a row that bring
    // nothing; any data starts the count again.
    for (int idle = 0; idle < 20;) {
        lnkFlush(sender);
        char buffer[4096];
        const int n = osSocketReceive(tap, buffer, sizeof(buffer));
        if (n > 0) {
            stream.append(buffer, size_t(n));
            idle = 0;
        } else {
            ++idle;
            threadSleepMs(1);
        }
    }
    ASSERT_FALSE(lnkHasQueuedPackets(sender));
    g_tcpMessages.clear();
    netSetCurrentTime(timerCpuSeconds(), uint32_t(timerCpuTicksScaled64()));
    bool sawPartialBody = false;
    for (char c : stream) {
        ASSERT_EQ(osSocketSend(feeder, &c, 1), 1);
        ASSERT_TRUE(vtrtest::waitReadable(receiverSocket));
        lnkReceivePackets(receiver);
        ASSERT_FALSE(receiver->flags & kLinkFlagDisconnected);
        // More than 8 bytes held means that the length and checksum are in and the body has begun,
        // so a frame was really kept across passes.
        if (receiver->tcpBytesRead > 8) sawPartialBody = true;
        lnkProcessPackets(receiver, 0, 0, collectBytes);
    }
    EXPECT_TRUE(sawPartialBody);
    EXPECT_EQ(g_tcpMessages, sent);
    // Nothing left over: the stream ended exactly on a frame boundary.
    EXPECT_EQ(receiver->tcpBytesRead, 0u);
    netLinkFree(sender);
    netLinkFree(receiver);
    // Only the sockets that no link holds are closed by hand.
    osSocketClose(tap);
    osSocketClose(feeder);
    osSocketClose(listener);
}

INSTANTIATE_TEST_SUITE_P(Links, TcpStream, ::testing::Values(TcpCase{false}, TcpCase{true}),
                         [](const auto& info) { return std::string(info.param.encipher ? "Enciphered" : "Plain"); });

// A socket that takes a frame only in part: its rest leaves before any later frame, and the
// stream still reads as whole frames.
TEST(LinkTcp, TheRestOfAFrameTakenInPartLeavesFirst) {
    packetStartup(0);
    SocketAddress listenAddress{};
    const SocketHandle listener = vtrtest::bindLoopback(true, &listenAddress);
    osSocketSetBufferSize(listener, SocketBuffer::Receive, 4096);  // the accepted end's window
    ASSERT_TRUE(osSocketListen(listener, 4));
    const SocketHandle senderSocket = osSocketOpenStream();
    // The small buffers on both ends are set before the connection is made, so that 200 messages
    // of 1000 bytes overfill them.
    osSocketSetBufferSize(senderSocket, SocketBuffer::Send, 4096);
    ASSERT_TRUE(osSocketConnect(senderSocket, &listenAddress));
    const SocketHandle tap = osSocketAccept(listener, nullptr);
    sockSetNonBlocking(senderSocket);
    sockSetNoDelay(senderSocket);
    sockSetNonBlocking(tap);
    NetLink* sender = netLinkAlloc();
    sender->socket = senderSocket;
    sender->type = kNetLinkTypeTcp;
    netLinkInitQueues(sender);
    sender->flags &= ~kLinkFlagDisconnected;
    for (int i = 0; i < 200; ++i) {
        Packet* p = messageOfBytes(sender, 1000, uint8_t(i));
        pktSend(&p, sender);
    }
    // Nobody reads yet: the socket fills, and a frame is cut somewhere.
    bool sawRest = false;
    for (int i = 0; i < 10 && !sawRest; ++i) {
        lnkFlush(sender);
        // The unsent tail of a frame that the socket took in part.
        sawRest = sender->tcpSendRestLength > 0;
    }
    EXPECT_TRUE(sawRest);
    std::string stream;
    // Reads and flushes in turn until the queue is empty, then works out the stream's length.
    // bytesSent includes a fixed overhead for each packet that never appears in the stream, so it
    // is taken off.
    const uint64_t expected = [&] {
        for (int i = 0; i < 5000 && lnkHasQueuedPackets(sender); ++i) {
            char buffer[65536];
            const int n = osSocketReceive(tap, buffer, sizeof(buffer));
            if (n > 0) stream.append(buffer, size_t(n));
            else vtrtest::waitReadable(tap);
            lnkFlush(sender);
        }
        return sender->bytesSent - uint64_t(kLinkSentOverheadBytes) * sender->packetsSent;
    }();
    EXPECT_FALSE(lnkHasQueuedPackets(sender));
    // The sender is done, but bytes may still be on their way, so reading goes on until the
    // expected total is there.
    while (stream.size() < expected && vtrtest::waitReadable(tap)) {
        char buffer[65536];
        const int n = osSocketReceive(tap, buffer, sizeof(buffer));
        if (n <= 0) break;
        stream.append(buffer, size_t(n));
    }
    ASSERT_EQ(stream.size(), expected);
    // Frame by frame: each length word, each checksum, each message in order.
    size_t at = 0;
    int frames = 0;
    while (at + 8 <= stream.size()) {
        uint32_t bits, sum;
        std::memcpy(&bits, stream.data() + at, 4);
        std::memcpy(&sum, stream.data() + at + 4, 4);
        const uint32_t length = lnkDatagramLength(bits);
        // Checked before the body is touched: a wrong length word would otherwise make the
        // checksum read past the end of the stream.
        ASSERT_LE(at + length, stream.size());
        // The sum covers everything after the first 8 bytes. A frame begun before the tail of the
        // last one had left would shift the stream, and the lengths and sums would no longer fit.
        EXPECT_EQ(sum, cryptAdler32(stream.data() + at + 8, length - 8)) << frames;
        at += length;
        ++frames;
    }
    EXPECT_EQ(at, stream.size());
    EXPECT_EQ(frames, 200);
    netLinkFree(sender);
    osSocketClose(tap);
    osSocketClose(listener);
}

TEST(LinkTcp, AFrameLongerThanABufferDropsTheLink) {
    packetStartup(0);
    SocketAddress listenAddress{};
    const SocketHandle listener = vtrtest::bindLoopback(true, &listenAddress);
    ASSERT_TRUE(osSocketListen(listener, 4));
    const SocketHandle feeder = osSocketOpenStream();
    ASSERT_TRUE(osSocketConnect(feeder, &listenAddress));
    const SocketHandle s = osSocketAccept(listener, nullptr);
    sockSetNonBlocking(s);
    NetLink* link = netLinkAlloc();
    link->socket = s;
    link->type = kNetLinkTypeTcp;
    netLinkInitQueues(link);
    link->flags &= ~kLinkFlagDisconnected;
    // The length word is in bits and announces one byte more than a buffer holds. No body follows,
    // so the link has to act on the header alone.
    const uint32_t header[2] = {uint32_t(kPacketBufferSize + 1) * 8, 0};
    ASSERT_EQ(osSocketSend(feeder, header, sizeof(header)), int(sizeof(header)));
    ASSERT_TRUE(vtrtest::waitReadable(s));
    lnkReceivePackets(link);
    EXPECT_TRUE(link->flags & kLinkFlagDisconnected);
    netLinkFree(link);
    osSocketClose(feeder);
    osSocketClose(listener);
}

TEST(LinkQueue, AFullSendQueueRefusesNewMessagesButNotLaterPieces) {
    vtrtest::ManualUdpPair pair;
    NetLink* a = pair.a;
    EXPECT_EQ(a->sendQueueLimit, kLinkSendQueueLimit);
    a->sendQueueLimit = 3;
    for (int i = 0; i < 2; ++i) {
        Packet* p = messageOfBytes(a, 4, 0);
        EXPECT_EQ(pktSend(&p, a), 1);
        EXPECT_EQ(p, nullptr);
    }
    // A split message takes one place, whatever its pieces.
    const uint32_t limit = uint32_t(packetGetMaxSize() - kLinkSplitReserve);
    Packet* big = messageOfBytes(a, limit * 2 + 1, 0);
    EXPECT_EQ(pktSend(&big, a), 1);
    EXPECT_EQ(a->sendQueueCount, 3);
    // Two small messages and the three pieces of the big one make five packets, yet sendQueueCount
    // says 3. The limit is on messages, so a split message is not cut off halfway.
    EXPECT_EQ(queueGetCount(a->sendQueue), 5);
    Packet* refused = messageOfBytes(a, 4, 0);
    EXPECT_EQ(pktSend(&refused, a), 0);
    // pktSend takes the packet even when it refuses it, so the caller must neither use nor free it
    // afterwards.
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(a->sendQueueOverflowed, 1);
    lnkFlush(a);
    // Sending gives the places back, and the next message is accepted again.
    EXPECT_EQ(a->sendQueueCount, 0);
    Packet* again = messageOfBytes(a, 4, 0);
    EXPECT_EQ(pktSend(&again, a), 1);
}

TEST(LinkSocketBuffers, GrowByDoublingUpToTheMaximumAtMostSixteenTimesASecond) {
    FastClock clock(FastClock::kStill);
    vtrtest::ManualUdpPair pair;
    NetLink* a = pair.a;
    EXPECT_EQ(a->socketSendSize, kLinkSocketBufferStart);
    std::vector<int> sizes;
    for (int i = 0; i < 8; ++i) {
        lnkGrowSocketBuffers(a);
        lnkGrowSocketBuffers(a);  // too soon: no change
        sizes.push_back(a->socketSendSize);
        FastClock::advanceSeconds(1);
    }
    // The first growth gives 16384 and four doublings reach 262144, where it stays. The second
    // call in each round comes with no time passed and changes nothing; the one-second step is
    // well over the sixteenth of a second required.
    EXPECT_EQ(sizes, (std::vector<int>{16384, 32768, 65536, 131072, 262144, 262144, 262144, 262144}));
    EXPECT_EQ(a->socketReceiveSize, kLinkSocketBufferMax);
    int bytes = 0;
    ASSERT_TRUE(osSocketBufferSize(a->socket, SocketBuffer::Send, &bytes));
    // At least, not exactly: a system may report more than was asked for, as Linux does by
    // doubling the value.
    EXPECT_GE(bytes, kLinkSocketBufferMax);
}

TEST(LinkSimulation, LaggedPacketsWaitUntilDue) {
    FastClock clock(FastClock::kStill);
    vtrtest::ManualUdpPair pair;
    lnkSetSimulation(pair.a, 2000, 0, 0, 0);
    EXPECT_TRUE(pair.a->flags & kLinkFlagSimulate);
    queueBytes(pair.a, 4, 0);
    lnkFlush(pair.a);
    EXPECT_EQ(queueGetCount(pair.a->sendQueue), 1);
    // Exactly the 2000 ms of lag, so a packet is due at the end of its wait and not a moment
    // later.
    FastClock::advanceSeconds(2);
    lnkFlush(pair.a);
    EXPECT_EQ(queueGetCount(pair.a->sendQueue), 0);
    // Setting everything to zero switches the simulation off, flag included.
    lnkSetSimulation(pair.a, 0, 0, 0, 0);
    EXPECT_FALSE(pair.a->flags & kLinkFlagSimulate);
}

TEST(LinkDumps, DumpsGoToTheLogFolderUnderPlainNames) {
    vtrtest::TempDir dir;
    vtrtest::PacketsLog log(0, dir.path() + "/");
    Packet* p = messageOfBytes(nullptr, 5, 'a');
    EXPECT_EQ(pktDumpOne(p, "one.bin"), 1);
    EXPECT_EQ(vtrtest::readFile(dir.file("one.bin")), "abcde");
    // A name with a slash, a colon or two dots, or no name at all, is refused, so a dump cannot
    // land outside the log folder.
    for (const char* name : {"../escape.bin", "sub/x.bin", "c:x", "..", ""}) EXPECT_EQ(pktDumpOne(p, name), 0) << name;
    const uint8_t bytes[] = {1, 2, 3};
    pktDumpSent(bytes, 3);
    pktDumpReceived(bytes, 2);
    // Both dumps go to the same file one after the other: three bytes sent, then the first two
    // again as received.
    EXPECT_EQ(vtrtest::readFile(dir.file(kPktDumpFileName)), std::string("\1\2\3\1\2"));
    pktFree(p);
}

}  // namespace
