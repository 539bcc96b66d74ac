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

// An application command number; collect answers 0 for any other, which leaves the message
// unhandled.
constexpr int kTestCommand = 10;

struct Received {
    std::vector<std::string> messages;
};
// Handlers receive only packet, command and link, so what they collect goes through this global. A
// test that uses collect has to reset it first, or messages of an earlier test count towards its
// total.
Received g_received;

int collect(Packet* packet, int command, NetLink*) {
    if (command != kTestCommand) return 0;
    g_received.messages.push_back(pktGetString(packet));
    return 1;
}

// Leaves the flush to the caller, so several messages can be queued and pushed out by one
// lnkFlush. pktSend takes the address of the pointer, and the packet is not freed here.
void sendText(NetLink* link, const char* text) {
    Packet* p = pktCreateEx(link, kTestCommand);
    pktSendString(p, text);
    pktSend(&p, link);
}

// Runs both ends on one thread, a round at a time, for at most 2000 rounds with about a
// millisecond of sleep between them. The count is the total in g_received, not the number of
// messages new since the call, and only the server's messages are collected.
bool pumpUntil(LinkPair& pair, size_t count, NetLinkHandler clientHandler = nullptr) {
    for (int i = 0; i < 2000 && g_received.messages.size() < count; ++i) {
        lnkReceiveAndDispatch(pair.client, 0, 0, clientHandler);
        pair.pumpServer(collect);
        if (g_received.messages.size() < count) threadSleepMs(1);
    }
    // More messages than asked for also count as success, so callers compare the contents
    // afterwards.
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
    // Both ends holding the configured version shows that the handshake settled without falling
    // back to a lower one.
    EXPECT_EQ(pair.client->protocolVersion, netGetVersionSetting());
    EXPECT_EQ(pair.server->protocolVersion, netGetVersionSetting());
    // Each direction has its own cipher switch, so all four are checked: a handshake that turned
    // on only one side's sending would leave the other unable to read it.
    EXPECT_EQ(pair.client->encryptOutgoing, c.encrypt ? 1 : 0);
    EXPECT_EQ(pair.client->decryptIncoming, c.encrypt ? 1 : 0);
    EXPECT_EQ(pair.server->encryptOutgoing, c.encrypt ? 1 : 0);
    EXPECT_EQ(pair.server->decryptIncoming, c.encrypt ? 1 : 0);
    if (c.encrypt) {
        // Each side computes this value from its own private half and the other's public half, so
        // equal bytes prove that the key exchange agreed.
        EXPECT_EQ(std::memcmp(pair.client->dhShared, pair.server->dhShared, kCryptDhValueBytes), 0);
    }
    sendText(pair.client, "hello");
    sendText(pair.client, "world");
    lnkFlush(pair.client);
    ASSERT_TRUE(pumpUntil(pair, 2));
    EXPECT_EQ(g_received.messages, (std::vector<std::string>{"hello", "world"}));
    // Nothing pumps the server after this call, so the client link must reach its closed state
    // within the call itself, whether or not the other side answers.
    netSendDisconnect(pair.client, 0.05f);
    EXPECT_EQ(pair.client->type, kNetLinkTypeNone);
    EXPECT_TRUE(pair.client->flags & kLinkFlagDisconnected);
}

INSTANTIATE_TEST_SUITE_P(Links, Handshake,
                         ::testing::Values(HandshakeCase{false, false}, HandshakeCase{false, true},
                                           HandshakeCase{true, false}, HandshakeCase{true, true}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ from each other; the case {true, false} becomes "TcpPlain".
                             return std::string(info.param.tcp ? "Tcp" : "Udp") +
                                    (info.param.encrypt ? "Enciphered" : "Plain");
                         });

// ---- versions and numbering

TEST(LinkVersion, EachVersionSwitchesItsFlags) {
    struct Case {
        int version;
        bool compression, byteAligned, newNumbering, orderedBits;
    };
    // Going from 3 to 4 brings the new control numbering, and going from 4 to 5 adds the ordered
    // bits. Version 1 is the only known one that keeps the flag in the byteAligned column.
    const Case cases[] = {{0, false, false, false, false}, {1, true, true, false, false},
                          {2, true, false, false, false},  {3, true, false, false, false},
                          {4, true, false, true, false},   {5, true, false, true, true},
                          {6, true, true, true, false}};  // unknown: unchanged, ordering off
    for (const Case& c : cases) {
        NetLink* link = netLinkAlloc();
        // All five flags start out set, so a false in the table proves that the call cleared the
        // flag. A true only shows that the flag is set afterwards, not that the call set it.
        link->flags = kLinkFlagCompressionAllowed | kLinkFlagCompressPackets | kLinkFlagNewControlNumbering |
                      kLinkFlagOrderedBits | kLinkFlagOrderedPackets;
        netLinkSetProtocolVersion(link, c.version);
        EXPECT_EQ(bool(link->flags & kLinkFlagCompressionAllowed), c.compression) << c.version;
        // The byteAligned column stands for kLinkFlagCompressPackets, despite the different name.
        EXPECT_EQ(bool(link->flags & kLinkFlagCompressPackets), c.byteAligned) << c.version;
        EXPECT_EQ(bool(link->flags & kLinkFlagNewControlNumbering), c.newNumbering) << c.version;
        EXPECT_EQ(bool(link->flags & kLinkFlagOrderedBits), c.orderedBits) << c.version;
        EXPECT_FALSE(link->flags & kLinkFlagOrderedPackets);
        // The number is stored as given, even for version 6, which the table treats as unknown.
        EXPECT_EQ(link->protocolVersion, c.version);
        netLinkFree(link);
    }
}

// Reads the packet back as a row of packed values until its end. This fits only packets written
// wholly with one-bit packing; a raw 32-bit word would come out as nonsense. The packet stays in
// read mode and still belongs to the caller.
std::vector<uint32_t> packedValues(Packet* p) {
    bsChangeMode(&p->stream, kBsModeRead);
    std::vector<uint32_t> out;
    while (!pktEnd(p)) out.push_back(pktGetBitsPack(p, 1));
    return out;
}

TEST(LinkCommands, BothNumberingsWriteControlAndApplicationCommands) {
    packetStartup(0);
    struct Case {
        int version;
        bool control;
        int id;
        std::vector<uint32_t> values;
    };
    // In version 5 a control command is a 0 followed by its id, so connected gives {0, 4}; idle is
    // the bare 0 and connect the bare 1. An application command goes out as its own number. In
    // version 3 control ids are written directly, and application commands move up by five to stay
    // clear of them: 10 becomes 15.
    const Case cases[] = {
        {5, true, kLinkCmdIdle, {0}},        {5, true, kLinkCmdConnected, {0, 4}},
        {5, true, kLinkCmdConnect, {1}},     {5, true, kLinkCmdSocketBufferSize, {0, 7}},
        {5, false, 10, {10}},                {3, true, kLinkCmdIdle, {0}},
        {3, true, kLinkCmdConnected, {4}},   {3, true, kLinkCmdConnect, {1}},
        {3, true, kLinkCmdSocketBufferSize, {0}},  // sent as idle, with a warning
        {3, false, 10, {15}},
    };
    for (const Case& c : cases) {
        NetLink* link = netLinkAlloc();
        netLinkSetProtocolVersion(link, c.version);
        Packet* p = c.control ? pktCreateControlCmd(link, c.id) : pktCreateEx(link, c.id);
        EXPECT_EQ(packedValues(p), c.values) << c.version << " " << c.id;
        if (c.control && c.id == kLinkCmdIdle && c.version == 5) {
            // A zero packed from a minimum of one bit takes a single bit, so the idle packet,
            // which holds nothing else, is one bit long.
            EXPECT_EQ(p->stream.bitLength, 1u);
        }
        pktFree(p);
        netLinkFree(link);
    }
}

TEST(LinkCommands, SequenceWordsFollowApplicationCommands) {
    packetStartup(0);
    NetLink* requester = netLinkAlloc();
    netLinkSetProtocolVersion(requester, 5);
    requester->flags |= kLinkFlagSequenceRequester;
    requester->echoValue = 77;
    // The packets are created and freed without being sent, yet the number still goes from 1 to 2:
    // it is taken when a packet is created. The echo value goes along unchanged.
    for (uint32_t expected : {1u, 2u}) {
        Packet* p = pktCreateEx(requester, 10);
        bsChangeMode(&p->stream, kBsModeRead);
        EXPECT_EQ(pktGetBitsPack(p, 1), 10u);
        // The two words are plain 32-bit fields behind the packed command, so they have to be read
        // with pktGetBits and in this order.
        EXPECT_EQ(pktGetBits(p, 32), expected);
        EXPECT_EQ(pktGetBits(p, 32), 77u);
        pktFree(p);
    }
    NetLink* responder = netLinkAlloc();
    netLinkSetProtocolVersion(responder, 5);
    responder->flags |= kLinkFlagSequenceResponder;
    responder->lastReceivedRequest = 5;
    responder->echoValue = 9;
    Packet* p = pktCreateEx(responder, 10);
    // Creating the packet moves the pending request number into it and clears the field. The 5 is
    // therefore found in the packet below and no longer on the link.
    EXPECT_EQ(responder->lastReceivedRequest, 0u);
    bsChangeMode(&p->stream, kBsModeRead);
    EXPECT_EQ(pktGetBitsPack(p, 1), 10u);
    EXPECT_EQ(pktGetBits(p, 32), 5u);
    EXPECT_EQ(pktGetBits(p, 32), 9u);
    pktFree(p);
    netLinkFree(requester);
    netLinkFree(responder);
}

// ---- the handler contract

struct Contract {
    int results[3];            // for commands 10, 11, 12
    std::vector<int> seen;
    std::vector<Packet*> taken;  // kept or taken packets, freed by the test
};
Contract g_contract;

// Records each command and gives back the result planned for it. Commands outside 10 to 12 would
// index past the array, so tests may send only those three. With the results for kept and stop the
// packet passes to the handler's side, so it is noted here for the test to free.
int contractHandler(Packet* packet, int command, NetLink*) {
    g_contract.seen.push_back(command);
    const int r = g_contract.results[command - 10];
    if (r == kLinkHandlerKept || r == kLinkHandlerStop) g_contract.taken.push_back(packet);
    return r;
}

TEST(LinkDispatch, HandlerResultsDecideWhatProcessingReturnsAndWhoOwnsThePacket) {
    struct Case {
        const char* name;
        int waitCommand;
        int results[3];
        int expected;
        std::vector<int> seen;       // in the first pass
        std::vector<int> seenAfter;  // in a following pass that does not wait
    };
    // While command 11 is awaited, 10 and 12 stay queued and come out in the second pass. When
    // nothing is awaited, a result of -5 turns the return value into -1, but 12 is still
    // dispatched. Stop leaves 11 and 12 for later, while kept lets the pass run on to the end.
    const Case cases[] = {
        {"awaited and handled", 11, {1, 1, 1}, 1, {11}, {10, 12}},
        {"awaited, not handled", 11, {1, 0, 1}, -1, {11}, {10, 12}},
        {"failure while not waiting", 0, {1, -5, 1}, -1, {10, 11, 12}, {}},
        {"taken: stop at once", 0, {kLinkHandlerStop, 1, 1}, 0, {10}, {11, 12}},
        {"kept: go on", 0, {kLinkHandlerKept, 1, 1}, 0, {10, 11, 12}, {}},
    };
    for (const Case& c : cases) {
        vtrtest::ManualUdpPair pair;
        for (int command = 10; command <= 12; ++command) {
            Packet* p = pktCreateEx(pair.a, command);
            pktSend(&p, pair.a);
        }
        lnkFlush(pair.a);
        ASSERT_TRUE(vtrtest::waitReadable(pair.b->socket));
        // A readable socket only tells that something has arrived. The short sleep gives the rest
        // time to come in, since the expected lists count on all three commands being there in the
        // first pass.
        threadSleepMs(5);
        g_contract = {};
        std::memcpy(g_contract.results, c.results, sizeof(c.results));
        EXPECT_EQ(lnkReceiveAndDispatch(pair.b, c.waitCommand, 0, contractHandler), c.expected) << c.name;
        EXPECT_EQ(g_contract.seen, c.seen) << c.name;
        g_contract.seen.clear();
        // From here each command is plainly handled, so the second pass shows what the first one
        // left behind and takes no further packets.
        for (int& r : g_contract.results) r = 1;
        lnkProcessPackets(pair.b, 0, 0, contractHandler);
        EXPECT_EQ(g_contract.seen, c.seenAfter) << c.name;
        // Taken packets are freed only now, after both passes, while the pair they came from still
        // exists.
        for (Packet* p : g_contract.taken) pktFree(p);
    }
}

// ---- the accepting side's answers

void sendConnectOffer(NetLink* from, int version, bool withVersion) {
    // Writes a connect command by hand: the fixed connect id 4242, then the version if wanted.
    // Without it the packet simply ends after the id, and the version argument is ignored.
    Packet* p = pktCreateControlCmd(from, kLinkCmdConnect);
    pktSendBitsPackRaw(p, 1, 4242);
    if (withVersion) pktSendBitsPackRaw(p, 1, uint32_t(version));
    pktSend(&p, from);
    lnkFlush(from);
}

// With waitForControl set, waitCommand is a control command id instead of an application command.
// The result of waitReadable is not looked at; when nothing arrives, the caller's check of the
// returned value shows it.
int dispatchWhenReadable(NetLink* link, int waitCommand, int waitForControl, NetLinkHandler handler = nullptr) {
    vtrtest::waitReadable(link->socket);
    return lnkReceiveAndDispatch(link, waitCommand, waitForControl, handler);
}

TEST(LinkHandshake, AConnectFromATooNewVersionIsRefused) {
    vtrtest::ManualUdpPair pair(0);
    vtrtest::PacketsLog log(3);
    // The expected log text below contains the number itself: with a version setting of 5, the
    // offer is 6. Raising the setting means changing that text as well.
    sendConnectOffer(pair.a, netGetVersionSetting() + 1, true);
    EXPECT_EQ(dispatchWhenReadable(pair.b, 0, 0), 0);
    bool logged = false;
    for (const std::string& line : log.lines())
        logged = logged || line.find("Attempted connect from too new of a version (6) from 127.0.0.1:") !=
                               std::string::npos;
    EXPECT_TRUE(logged);
    // The refused version must not be taken over by the accepting link, and the refusal must still
    // reach the peer, as a disconnect answer.
    EXPECT_EQ(pair.b->protocolVersion, 0);
    EXPECT_EQ(dispatchWhenReadable(pair.a, kLinkCmdDisconnectAnswer, 1), 1);
}

TEST(LinkHandshake, AConnectWithoutVersionRunsVersionZero) {
    vtrtest::ManualUdpPair pair(0);
    // The link must count as unconnected for the connect command to start a handshake on it.
    pair.b->flags &= ~kLinkFlagConnected;
    sendConnectOffer(pair.a, 0, false);
    EXPECT_EQ(dispatchWhenReadable(pair.b, 0, 0), 0);
    EXPECT_EQ(pair.b->peerConnectId, 4242u);
    EXPECT_EQ(pair.b->protocolVersion, 0);
    EXPECT_FALSE(pair.b->flags & (kLinkFlagCompressionAllowed | kLinkFlagNewControlNumbering));
    // The key offer comes back in the old numbering.
    pair.a->flags &= ~kLinkFlagConnected;
    EXPECT_EQ(dispatchWhenReadable(pair.a, kLinkCmdKeyOffer, 1), 1);
}

// An unknown control command ends only the current pass. The text sent behind it is not delivered
// by the first call but is by the second, so neither the link nor its queue is lost.
TEST(LinkHandshake, AControlIdAboveSevenEndsProcessing) {
    vtrtest::ManualUdpPair pair;
    Packet* bad = pktCreateControlCmd(pair.a, 9);
    pktSend(&bad, pair.a);
    sendText(pair.a, "after");
    lnkFlush(pair.a);
    g_received = {};
    // Both packets should have arrived before the pass; otherwise the check for no messages would
    // hold merely because the text was still on its way.
    threadSleepMs(5);
    EXPECT_EQ(dispatchWhenReadable(pair.b, 0, 0, collect), 0);
    EXPECT_TRUE(g_received.messages.empty());
    EXPECT_EQ(lnkProcessPackets(pair.b, 0, 0, collect), 0);
    EXPECT_EQ(g_received.messages, std::vector<std::string>{"after"});
}

// The fill byte matters only when offerCipher is set, as otherwise no public value is sent.
struct KeyCase {
    const char* name;
    bool offerCipher;
    uint8_t fill;  // the public value's bytes
};

TEST(LinkHandshake, APeerCannotTakeTheAcceptingSidesOfferToChooseTheClear) {
    vtrtest::ManualUdpPair pair(0);
    pair.b->flags &= ~kLinkFlagConnected;
    // Marks encryption as required on the accepting side. The rest of the test checks that nothing
    // the peer sends can lower this.
    pair.b->encryptionAgreed = 1;
    sendConnectOffer(pair.a, 0, true);
    EXPECT_EQ(dispatchWhenReadable(pair.b, 0, 0), 0);
    // Instead of answering, the peer offers the clear itself, then answers without a cipher.
    Packet* offer = pktCreateControlCmd(pair.a, kLinkCmdKeyOffer);
    // The first value of a key command tells whether a cipher is offered: 0 means none, and no key
    // follows.
    pktSendBitsPackRaw(offer, 1, 0);
    pktSend(&offer, pair.a);
    Packet* answer = pktCreateControlCmd(pair.a, kLinkCmdKeyAnswer);
    pktSendBitsPackRaw(answer, 1, 0);
    pktSend(&answer, pair.a);
    lnkFlush(pair.a);
    threadSleepMs(5);
    EXPECT_EQ(dispatchWhenReadable(pair.b, 0, 0), 0);
    // The peer's own offer must not have changed the agreement. With it still at 1, the answer
    // without a cipher does not complete the connection.
    EXPECT_EQ(pair.b->encryptionAgreed, 1);
    EXPECT_FALSE(pair.b->flags & kLinkFlagConnected);
}

TEST(LinkHandshake, AnAnswerWithoutCipherOrWithABadKeyIsRefused) {
    // A public value of zero gives a shared value of zero whatever the private half is. One with
    // all bits set is not below any modulus that fits the field. Both have to be turned down
    // before a key is made from them.
    const KeyCase cases[] = {{"clear", false, 0}, {"zero", true, 0x00}, {"too large", true, 0xFF}};
    for (const KeyCase& c : cases) {
        vtrtest::ManualUdpPair pair;
        pair.b->flags &= ~kLinkFlagConnected;
        pair.b->encryptionAgreed = 1;
        // Sending the offer directly leaves b waiting for an answer without going through a
        // connect command first.
        netLinkSendKeyExchange(kLinkCmdKeyOffer, pair.b, 1);  // the accepting side's own key pair
        lnkFlush(pair.b);
        Packet* answer = pktCreateControlCmd(pair.a, kLinkCmdKeyAnswer);
        pktSendBitsPackRaw(answer, 1, c.offerCipher ? 1 : 0);
        if (c.offerCipher) {
            uint8_t value[kCryptDhValueBytes];
            std::memset(value, c.fill, sizeof(value));
            pktSendBitsArrayRaw(answer, kLinkKeyBits, value);
        }
        pktSend(&answer, pair.a);
        lnkFlush(pair.a);
        EXPECT_EQ(dispatchWhenReadable(pair.b, 0, 0), 0) << c.name;
        EXPECT_FALSE(pair.b->flags & kLinkFlagConnected) << c.name;
        // A refused answer must leave both directions in the clear state, not one of them half
        // switched.
        EXPECT_EQ(pair.b->encryptOutgoing, 0) << c.name;
        EXPECT_EQ(pair.b->decryptIncoming, 0) << c.name;
    }
}

// The command and cipher state of every datagram each side sent during a handshake.
struct SentRecord {
    // The enciphered field holds the link's outgoing cipher switch at the moment the hook ran; the
    // bytes of the datagram are not examined.
    bool fromServer;
    int control;  // -1 for an application message
    bool enciphered;
};
std::vector<SentRecord> g_sent;
NetLink* g_serverLink = nullptr;

// Works out the command of a sent packet under the new numbering only: {0, 4} gives 4, a lone 0
// gives idle, 1 gives connect, and a first value of 10 gives -1. Links running an older version
// would be misread here.
void recordSent(NetLink* link, Packet* packet, int, int success) {
    if (!success) return;
    // Reading goes through a copy of the stream, so the read position and mode of the packet being
    // sent stay as they are.
    BitStream copy = packet->stream;
    bsRewind(&copy);
    copy.mode = kBsModeRead;
    const uint32_t value = bsReadBitsPack(&copy, 1);
    int control = -1;
    if (value == 0) control = bsEnded(&copy) ? 0 : int(bsReadBitsPack(&copy, 1));
    else if (value == 1) control = 1;
    g_sent.push_back({link == g_serverLink, control, link->encryptOutgoing != 0});
}

TEST(LinkHandshake, TheCipherStartsWithTheConnectedCommand) {
    g_sent.clear();
    g_received = {};
    LinkPair pair(false, true);
    // Has to be set before the handshake, because recordSent tells the two sides apart by
    // comparing against it.
    g_serverLink = pair.server;
    // The hooks must be in place before the key offer leaves, or sawOffer stays false and the test
    // fails.
    pair.onServerReady = [](LinkPair* p) {
        p->server->sendHook = recordSent;
        p->client->sendHook = recordSent;
    };
    ASSERT_TRUE(pair.connect());
    sendText(pair.client, "secret");
    lnkFlush(pair.client);
    ASSERT_TRUE(pumpUntil(pair, 1));
    // These flags keep the loop from passing for lack of records: each kind of packet must have
    // been seen at least once.
    bool sawOffer = false, sawAnswer = false, sawConnected = false, sawMessage = false;
    for (const SentRecord& r : g_sent) {
        if (r.fromServer && r.control == kLinkCmdKeyOffer) {
            sawOffer = true;
            EXPECT_FALSE(r.enciphered);
        }
        if (!r.fromServer && r.control == kLinkCmdKeyAnswer) {
            sawAnswer = true;
            EXPECT_FALSE(r.enciphered);
        }
        if (r.fromServer && r.control == kLinkCmdConnected) {
            sawConnected = true;
            // The connected command is itself the first to go out enciphered, so the server has to
            // switch after accepting the answer and before sending this.
            EXPECT_TRUE(r.enciphered);
        }
        if (!r.fromServer && r.control == -1) {
            sawMessage = true;
            EXPECT_TRUE(r.enciphered);
        }
    }
    EXPECT_TRUE(sawOffer && sawAnswer && sawConnected && sawMessage);
    // The pair goes away at the end of the test, so the pointer to its server link must not stay
    // behind.
    g_serverLink = nullptr;
}

// A listener that drops the first five connections: the sixth attempt offers one version less.
struct Flaky {
    SocketHandle listener = kSocketInvalid;
    int dropped = 0;
    NetLink* server = nullptr;
};
Flaky g_flaky;

// netConnect calls this while it waits, which lets one thread play both ends. A call accepts at
// most one connection: the first ones are counted and closed, the next becomes the server link,
// and later calls only service that link.
void flakyProgress(NetLink*, float) {
    if (g_flaky.server->type == kNetLinkTypeNone) {
        const SocketHandle s = osSocketAccept(g_flaky.listener, nullptr);
        // The listener does not block, so an invalid handle just means that nobody is waiting in
        // this round.
        if (s == kSocketInvalid) return;
        if (g_flaky.dropped < kLinkConnectAttemptsBeforeDowngrade) {
            ++g_flaky.dropped;
            osSocketClose(s);
            return;
        }
        sockSetNonBlocking(s);
        g_flaky.server->socket = s;
        g_flaky.server->type = kNetLinkTypeTcp;
        // The queues must exist before the dispatch below, which runs in the same call that
        // accepted the connection.
        netLinkInitQueues(g_flaky.server);
        g_flaky.server->flags &= ~kLinkFlagDisconnected;
    }
    lnkReceiveAndDispatch(g_flaky.server, 0, 0, nullptr);
}

TEST(LinkHandshake, FiveLostAttemptsLowerTheOfferedVersion) {
    packetStartup(0);
    SocketAddress address{};
    g_flaky = {};
    g_flaky.listener = vtrtest::bindLoopback(true, &address);
    ASSERT_TRUE(osSocketListen(g_flaky.listener, 8));
    osSocketSetNonBlocking(g_flaky.listener, true);
    g_flaky.server = netLinkAlloc();
    NetLink* client = netLinkAlloc();
    // The ten seconds have to cover all the dropped attempts as well as the one that succeeds.
    EXPECT_EQ(netConnect(client, "127.0.0.1", netPortOf(&address), kNetLinkTypeTcp, 10.0f, flakyProgress, 0), 1);
    EXPECT_EQ(g_flaky.dropped, kLinkConnectAttemptsBeforeDowngrade);
    // Both ends must settle on the lowered offer, for example 4 with a setting of 5.
    EXPECT_EQ(client->protocolVersion, netGetVersionSetting() - 1);
    EXPECT_EQ(g_flaky.server->protocolVersion, netGetVersionSetting() - 1);
    netLinkFree(client);
    netLinkFree(g_flaky.server);
    osSocketClose(g_flaky.listener);
}

TEST(LinkHandshake, AnAsynchronousConnectCompletesWhilePolled) {
    LinkPair pair(true, true);
    // Only TCP can be connected asynchronously; a request for UDP returns 0 and leaves the link
    // free for the next call.
    EXPECT_EQ(netConnectAsync(pair.client, "127.0.0.1", pair.port(), kNetLinkTypeUdp, 5.0f), 0);
    ASSERT_EQ(netConnectAsync(pair.client, "127.0.0.1", pair.port(), kNetLinkTypeTcp, 5.0f), 1);
    EXPECT_EQ(netConnectAsync(pair.client, "127.0.0.1", pair.port(), kNetLinkTypeTcp, 5.0f), 0);  // already
    // The poll returns 0 while the connect is under way, 1 once it is done and -1 if it failed.
    // The server is pumped in the same loop, as nothing else would answer the client.
    int r = 0;
    for (int i = 0; i < 2000 && r == 0; ++i) {
        r = netConnectAsyncPoll(pair.client);
        pair.pumpServer();
        if (r == 0) threadSleepMs(1);
    }
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(pair.client->flags & kLinkFlagConnected);
    EXPECT_FALSE(pair.client->flags & (kLinkFlagConnecting | kLinkFlagConnectSent));
    EXPECT_EQ(pair.client->encryptOutgoing, 1);
}

TEST(LinkHandshake, AnAsynchronousConnectToNobodyFails) {
    packetStartup(0);
    SocketAddress address{};
    // Binding and closing again yields a port number that was free a moment ago, so the connect
    // should find no listener.
    const SocketHandle closed = vtrtest::bindLoopback(true, &address);
    osSocketClose(closed);  // nothing listens there now
    NetLink* client = netLinkAlloc();
    int r = 0;
    if (netConnectAsync(client, "127.0.0.1", netPortOf(&address), kNetLinkTypeTcp, 2.0f)) {
        for (int i = 0; i < 2000 && r == 0; ++i) {
            r = netConnectAsyncPoll(client);
            if (r == 0) threadSleepMs(1);
        }
    } else {
        // A connect to a closed port may fail at the start or only during a later poll; both count
        // as the same result.
        r = -1;
    }
    EXPECT_EQ(r, -1);
    netLinkFree(client);
}

TEST(LinkHandshake, AConnectThatTimesOutFails) {
    packetStartup(0);
    SocketAddress address{};
    // This socket is bound but never read. Datagrams to it vanish without an error coming back, so
    // only the time-out can end the connect.
    const SocketHandle silent = vtrtest::bindLoopback(false, &address);
    NetLink* client = netLinkAlloc();
    // A static variable can be used by the lambda without capturing it. It is set to 0 separately
    // because its initialiser runs once per process, while the test may be repeated.
    static int peeks = 0;
    peeks = 0;
    netSetMessagePeekHook([] {
        ++peeks;
        return false;
    });
    EXPECT_EQ(netConnectSimple(client, "127.0.0.1", netPortOf(&address), kNetLinkTypeUdp, 0.2f), 0);
    EXPECT_EQ(client->type, kNetLinkTypeNone);
    // The simple connect must not touch the window's messages at all.
    EXPECT_EQ(peeks, 0);
    // Asked to pump, the wait looks at the window's messages round by round.
    EXPECT_EQ(netConnect(client, "127.0.0.1", netPortOf(&address), kNetLinkTypeUdp, 0.2f, nullptr, 1), 0);
    EXPECT_GT(peeks, 0);
    // The hook is global, so it is removed before other tests connect.
    netSetMessagePeekHook(nullptr);
    netLinkFree(client);
    osSocketClose(silent);
}

}  // namespace
