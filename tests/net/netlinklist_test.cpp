// Link lists on 127.0.0.1: TCP and UDP peers accepted through polling and through the master
// list's pass, messages reaching the link of their sender, disconnected links freed once
// released, the link limit, peers outside the private ranges, address keys and the array
// kept dense when links go.
#include "net/netlinklist.h"

#include "core/earray.h"
#include "core/queue.h"
#include "core/stashtable.h"
#include "net/netmasterlist.h"
#include "net/packet.h"
#include "net/sock.h"
#include "platform/thread.h"
#include "support/linkpair.h"
#include "support/netfixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTestCommand = 10;

// What the server side saw.
struct Seen {
    // Messages are filed under the link's address, so a test can tell whether a text reached the
    // right link and not just the list.
    int connects = 0;
    int disconnects = 0;
    std::map<NetLink*, std::vector<std::string>> messages;   // by the link they arrived on
};
// Constructing a Server clears this, so a test's results must be read before it builds another
// one.
Seen g_seen;

void onConnect(NetLink*) { ++g_seen.connects; }
void onDisconnect(NetLink*) { ++g_seen.disconnects; }

int collect(Packet* packet, int command, NetLink* link) {
    if (command != kTestCommand) return 0;
    g_seen.messages[link].push_back(pktGetString(packet));
    return 1;
}

// A free port on this host for the given kind of socket.
int freePort(bool stream) {
    // The port is free only at this moment: it is released again before the caller listens on it,
    // and another process may take it. That is why Server tries several times.
    SocketAddress bound;
    SocketHandle s = vtrtest::bindLoopback(stream, &bound);
    osSocketClose(s);
    return netPortOf(&bound);
}

enum class Service { Poll, MasterList };

// A listening list, serviced by polling or by the master list's pass.
class Server {
public:
    // A kind of socket that is not wanted gets port 0. With the master list the handler is handed
    // over once here, whereas polling passes it in each pump.
    Server(Service service, int maxLinks, bool udp = true, bool tcp = true) : service_(service) {
        packetStartup(0);
        g_seen = {};
        netLinkListInit(&list, maxLinks, 16, onConnect);
        list.disconnectCallback = onDisconnect;
        for (int attempt = 0; attempt < 20; ++attempt) {
            // Each attempt picks new ports, since the previous ones may have been taken between
            // the probe and the listen.
            udpPort = udp ? freePort(false) : 0;
            tcpPort = tcp ? freePort(true) : 0;
            if (linkListListen(&list, udpPort, tcpPort)) break;
        }
        if (service == Service::MasterList) netMasterListAddLinkList(collect, &list);
        // The progress callback carries no context, so the running server is found through this
        // static pointer. Only one Server may exist at a time.
        current() = this;
    }
    ~Server() {
        current() = nullptr;
        // The master list refers to the link list, so it is shut down before the list is
        // destroyed.
        if (service_ == Service::MasterList) netMasterListShutdown();
        linkListDestroy(&list);
    }
    // The static pointer and the master list hold the address of this object or its list, so a
    // copy would not be a working server.
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Acknowledgements go back at once, as an answering application's would.
    void pump() {
        if (service_ == Service::Poll) {
            // Receiving, dispatching and freeing run in this order, so that messages which came in
            // before a disconnect reach the handler while their link still exists.
            linkListPoll(&list);
            linkListProcessLinks(&list, collect);
            linkListFreeDisconnected(&list);
        } else {
            netMasterListProcess(-1);   // polls the completions
        }
        // Runs after the freeing above, so the array holds only links that remain in the list.
        for (int i = 0; i < list.links.count; ++i) netLinkSendAckPacket(static_cast<NetLink*>(list.links.items[i]));
    }
    // Passed to netConnect, which calls it while waiting. Without it the connect would time out,
    // because client and server share one thread.
    static void progress(NetLink*, float) {
        if (current()) current()->pump();
    }

    NetLinkList list{};
    int udpPort = 0;
    int tcpPort = 0;

private:
    static Server*& current() {
        static Server* server = nullptr;
        return server;
    }
    Service service_;
};

// Owns its link and frees it on destruction. The tests keep clients behind unique_ptr so that a
// growing vector moves pointers and never copies a Client, which would free the same link twice.
struct Client {
    NetLink* link = netLinkAlloc();
    ~Client() { netLinkFree(link); }
    bool connect(Server& server, bool tcp, float timeout = 5.0f) {
        return netConnect(link, "127.0.0.1", tcp ? server.tcpPort : server.udpPort,
                          tcp ? kNetLinkTypeTcp : kNetLinkTypeUdp, timeout, &Server::progress, 0) == 1;
    }
    // Flushes after each message, unlike sendNumbered, which queues a whole run first.
    void send(const std::string& text) {
        Packet* p = pktCreateEx(link, kTestCommand);
        pktSendString(p, text.c_str());
        pktSend(&p, link);
        lnkFlush(link);
    }
    // The server side sees this port as the peer's port, which is how a test matches a client with
    // its link in the list.
    int localPort() const {
        SocketAddress local{};
        osSocketLocalAddress(link->socket, &local);
        return netPortOf(&local);
    }
};

// Pumps both sides until done() or two seconds passed.
template <class Done>
bool pumpUntil(Server& server, std::vector<std::unique_ptr<Client>>& clients, Done done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
        // A client that has already disconnected stays in the vector but is skipped, as its link
        // has no type any more.
        for (auto& c : clients)
            if (c->link->type != kNetLinkTypeNone) lnkReceiveAndDispatch(c->link, 0, 0, nullptr);
        server.pump();
        if (!done()) threadSleepMs(1);
    }
    return done();
}

// The port alone identifies a peer here because all clients connect from the same host. Returns
// null when no link has it, which also serves to show that a link is gone.
NetLink* serverLinkOfPort(NetLinkList& list, int port) {
    for (int i = 0; i < list.links.count; ++i) {
        auto* link = static_cast<NetLink*>(list.links.items[i]);
        if (netPortOf(&link->address) == port) return link;
    }
    return nullptr;
}

class ListService : public ::testing::TestWithParam<Service> {};

TEST_P(ListService, AcceptsTcpAndUdpPeersAndRoutesEachMessageToItsLink) {
    Server server(GetParam(), 8);
    std::vector<std::unique_ptr<Client>> clients;
    const bool kinds[] = {true, false, true, false};   // TCP, UDP, TCP, UDP
    for (bool tcp : kinds) {
        clients.push_back(std::make_unique<Client>());
        ASSERT_TRUE(clients.back()->connect(server, tcp)) << (tcp ? "tcp" : "udp");
    }
    // netConnect returns success only after the handshake, so the links are in the list without
    // further pumping.
    EXPECT_EQ(server.list.links.count, 4);
    EXPECT_EQ(g_seen.connects, 4);
    for (size_t i = 0; i < clients.size(); ++i) {
        clients[i]->send("first from " + std::to_string(i));
        clients[i]->send("second from " + std::to_string(i));
    }
    // Adds up the messages over all links, eight for four clients. Whether they went to the right
    // links is checked afterwards.
    auto all = [&] {
        size_t n = 0;
        for (auto& [link, texts] : g_seen.messages) n += texts.size();
        return n == 2 * clients.size();
    };
    ASSERT_TRUE(pumpUntil(server, clients, all));
    for (size_t i = 0; i < clients.size(); ++i) {
        NetLink* link = serverLinkOfPort(server.list, clients[i]->localPort());
        ASSERT_NE(link, nullptr) << i;
        EXPECT_EQ(link->type, kinds[i] ? kNetLinkTypeTcp : kNetLinkTypeUdp);
        // Comparing the whole list of texts shows that the link got its own two messages, in
        // order, and none of the others'.
        EXPECT_EQ(g_seen.messages[link],
                  (std::vector<std::string>{"first from " + std::to_string(i), "second from " + std::to_string(i)}));
        ASSERT_GE(linkListIndexOf(link), 0);
        // The index kept for a link and its place in the array must agree, since the index is what
        // finds it there.
        EXPECT_EQ(server.list.links.items[linkListIndexOf(link)], link);
        EXPECT_NE(linkListUserData(link), nullptr);
        // A TCP link has a socket of its own and is found by it. UDP links share the list's
        // socket, so only the peer's address tells them apart.
        EXPECT_EQ(link->type == kNetLinkTypeTcp ? linkListFindBySocket(&server.list, link->socket)
                                                : linkListFindByAddr(&server.list, &link->address),
                  link);
    }
}

TEST_P(ListService, ADisconnectedLinkIsFreedOnceReleased) {
    Server server(GetParam(), 8);
    std::vector<std::unique_ptr<Client>> clients;
    for (bool tcp : {true, false}) {
        clients.push_back(std::make_unique<Client>());
        ASSERT_TRUE(clients.back()->connect(server, tcp));
    }
    ASSERT_EQ(server.list.links.count, 2);
    for (auto& c : clients) {
        // Port and address are taken before the disconnect: the client's socket and the server's
        // link are both gone afterwards, so neither may be read then.
        const int port = c->localPort();
        NetLink* link = serverLinkOfPort(server.list, port);
        ASSERT_NE(link, nullptr);
        const bool tcp = link->type == kNetLinkTypeTcp;
        SocketAddress address = link->address;
        const int before = server.list.links.count;
        netSendDisconnect(c->link, 0.05f);
        // Waits on the number of links instead of the link itself, which may be freed during any
        // round.
        ASSERT_TRUE(pumpUntil(server, clients, [&] { return server.list.links.count == before - 1; })) << tcp;
        EXPECT_EQ(serverLinkOfPort(server.list, port), nullptr);
        if (!tcp) {
            // The address entry must go along with the link, or a later datagram from this peer
            // would lead to freed memory.
            EXPECT_EQ(linkListFindByAddr(&server.list, &address), nullptr);
        }
    }
    EXPECT_EQ(g_seen.disconnects, 2);
    EXPECT_EQ(server.list.links.count, 0);
    if (GetParam() == Service::MasterList) {
        EXPECT_EQ(netMasterListCount(), 2);   // the list's own elements
    }
}

TEST_P(ListService, TheLinkLimitRefusesFurtherPeers) {
    // The limit counts both kinds together: one TCP and one UDP peer fill the list.
    Server server(GetParam(), 2);
    std::vector<std::unique_ptr<Client>> clients;
    for (bool tcp : {true, false}) {
        clients.push_back(std::make_unique<Client>());
        ASSERT_TRUE(clients.back()->connect(server, tcp));
    }
    vtrtest::PacketsLog log(3);
    for (bool tcp : {true, false}) {
        // The time-out is short because the connect is expected to fail. The client is destroyed
        // in each round, so its link does not linger.
        Client extra;
        EXPECT_FALSE(extra.connect(server, tcp, 0.3f)) << tcp;
    }
    // Refused peers must neither stay in the list nor reach the connect callback.
    EXPECT_EQ(server.list.links.count, 2);
    EXPECT_EQ(g_seen.connects, 2);
    bool logged = false;
    for (const std::string& line : log.lines()) logged |= line.find("link list full (2 links)") != std::string::npos;
    EXPECT_TRUE(logged);
}

// Messages "0", "1", ... queued on a link at once. They are not ordered packets: those wait
// in the link's ordered store and never fill its receive queue.
void sendNumbered(NetLink* link, int count) {
    // Everything is queued before the single flush, so the receiver faces the messages as one
    // burst.
    for (int i = 0; i < count; ++i) {
        Packet* p = pktCreateEx(link, kTestCommand);
        pktSendString(p, std::to_string(i).c_str());
        pktSend(&p, link);
    }
    lnkFlush(link);
}

std::vector<std::string> numbered(int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) texts.push_back(std::to_string(i));
    return texts;
}

// Retransmission waits pass forty times faster; connects get the longer time-out this needs.
constexpr int kClockSpeed = 40;
// Time-outs are measured on the fast clock: 200 seconds at forty times the speed are five real
// seconds, the same as the ordinary connect time-out.
constexpr float kFastConnectSeconds = 5.0f * kClockSpeed;

TEST_P(ListService, ABurstBeyondALinksReceiveQueueArrivesOnceAndInOrder) {
    // Declared before the server, so the clock runs fast for the server's whole life and is put
    // back only after it is gone.
    vtrtest::FastClock clock(kClockSpeed);
    Server server(GetParam(), 4, true, false);
    std::vector<std::unique_ptr<Client>> clients;
    clients.push_back(std::make_unique<Client>());
    ASSERT_TRUE(clients.back()->connect(server, false, kFastConnectSeconds));
    // More than the receive queue holds, sent before the server reads any of them: what does
    // not fit is dropped and comes again.
    constexpr int kBurst = 2 * kLinkQueueFirstSlots + 20;
    // The server is not pumped between sending and the wait below, so the burst meets a queue that
    // nobody is emptying.
    sendNumbered(clients.back()->link, kBurst);
    NetLink* link = serverLinkOfPort(server.list, clients.back()->localPort());
    ASSERT_NE(link, nullptr);
    // Waiting for at least the full number lets a message that arrived twice end the loop too; the
    // comparison below then catches it.
    ASSERT_TRUE(pumpUntil(server, clients, [&] { return g_seen.messages[link].size() >= size_t(kBurst); }))
        << g_seen.messages[link].size() << " of " << kBurst;
    EXPECT_EQ(g_seen.messages[link], numbered(kBurst));
    // Without this the test would also pass if the burst had fitted into the queue and nothing had
    // been dropped.
    EXPECT_GT(clients.back()->link->retransmissions, 0u);   // some were dropped and came again
}

INSTANTIATE_TEST_SUITE_P(LinkLists, ListService, ::testing::Values(Service::Poll, Service::MasterList),
                         [](const auto& info) { return info.param == Service::Poll ? "Poll" : "MasterList"; });

TEST(LinkList, ALinkWithAFullReceiveQueueDoesNotHoldUpTheOthers) {
    vtrtest::FastClock clock(kClockSpeed);
    Server server(Service::Poll, 4, true, false);
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 2; ++i) {
        clients.push_back(std::make_unique<Client>());
        ASSERT_TRUE(clients.back()->connect(server, false, kFastConnectSeconds));
    }
    NetLink* slow = serverLinkOfPort(server.list, clients[0]->localPort());
    NetLink* other = serverLinkOfPort(server.list, clients[1]->localPort());
    ASSERT_NE(slow, nullptr);
    ASSERT_NE(other, nullptr);
    // Clears out what the handshakes left, so the queues filled next hold the test's own messages.
    server.pump();   // the handshakes' last packets

    // The slow link's receive queue fills and nobody processes it.
    constexpr int kBurst = kLinkQueueFirstSlots + 40;
    sendNumbered(clients[0]->link, kBurst);
    // Only linkListPoll is called here, never server.pump, which would process the links and empty
    // the queue that is meant to fill. The sending client is serviced as well, so that it can send
    // again what was dropped.
    for (int i = 0; i < 2000 && !queueIsFull(slow->receiveQueue); ++i) {
        lnkReceiveAndDispatch(clients[0]->link, 0, 0, nullptr);
        linkListPoll(&server.list);
        threadSleepMs(1);
    }
    ASSERT_TRUE(queueIsFull(slow->receiveQueue));

    // The other link's message still gets through the list's socket.
    clients[1]->send("not held up");
    // The message may land in the receive queue or wait in the ordered store, so either one counts
    // as arrived.
    for (int i = 0; i < 2000 && queueIsEmpty(other->receiveQueue) && eaSize(&other->orderedWaiting) == 0; ++i) {
        linkListPoll(&server.list);
        threadSleepMs(1);
    }
    // Processes this link alone; the slow one must still be full afterwards, which the check below
    // confirms.
    lnkProcessPackets(other, -1, 0, collect);
    EXPECT_EQ(g_seen.messages[other], std::vector<std::string>{"not held up"});
    EXPECT_TRUE(queueIsFull(slow->receiveQueue));

    // Once processed, the slow link gets the rest from the sender's retransmissions.
    ASSERT_TRUE(pumpUntil(server, clients, [&] { return g_seen.messages[slow].size() >= size_t(kBurst); }))
        << g_seen.messages[slow].size() << " of " << kBurst;
    // Although part of the burst was dropped while the queue was full, each message must arrive
    // exactly once and in its place.
    EXPECT_EQ(g_seen.messages[slow], numbered(kBurst));
    EXPECT_GT(clients[0]->link->retransmissions, 0u);
}

TEST(LinkList, DatagramsThatAreNoConnectRequestCreateNoLink) {
    Server server(Service::Poll, 4, true, false);
    SocketAddress to;
    sockAddrInit(&to, kIpLoopback, server.udpPort);
    SocketHandle stranger = osSocketOpenDatagram();
    // Garbage, and a datagram too short for its header.
    const uint8_t garbage[16] = {0x40, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Sent through a bare socket so that no link code shapes the bytes. The second datagram
    // repeats only the first five of them.
    ASSERT_EQ(osSocketSendTo(stranger, garbage, sizeof garbage, &to), int(sizeof garbage));
    ASSERT_EQ(osSocketSendTo(stranger, garbage, 5, &to), 5);
    // That something does not happen can only be checked for a limited time: twenty pumps, a
    // millisecond apart, give both datagrams ample chance to be read.
    for (int i = 0; i < 20; ++i) {
        server.pump();
        threadSleepMs(1);
    }
    EXPECT_EQ(server.list.links.count, 0);
    EXPECT_EQ(g_seen.connects, 0);
    osSocketClose(stranger);
}

// A bare UDP link on a socket of its own, sending connect requests to the list by hand.
struct RawPeer {
    // Goes around netConnect so that the test chooses the connect id itself and can repeat or
    // change it on the same socket. Replies from the server are never read.
    NetLink* link = netLinkAlloc();
    explicit RawPeer(int serverPort) {
        SocketAddress bound;
        link->socket = vtrtest::bindLoopback(false, &bound);
        sockSetNonBlocking(link->socket);
        link->type = kNetLinkTypeUdp;
        sockAddrInit(&link->address, kIpLoopback, serverPort);
        netLinkInitQueues(link);
        // The queues and the address are in place before the link stops counting as disconnected.
        link->flags &= ~kLinkFlagDisconnected;
    }
    ~RawPeer() { netLinkFree(link); }
    // Writes the id and then the version, both as packed values. Sending the same id again looks
    // to the server like a repeated request, another id like a peer that started over.
    void connectRequest(uint32_t connectId) {
        Packet* packet = pktCreateControlCmd(link, kLinkCmdConnect);
        pktSendBitsPackRaw(packet, 1, connectId);
        pktSendBitsPackRaw(packet, 1, 0);   // version 0
        pktSend(&packet, link);
        lnkFlush(link);
    }
};

TEST(LinkList, ARepeatedConnectKeepsTheLinkAndANewConnectIdReplacesIt) {
    Server server(Service::Poll, 4, true, false);
    RawPeer peer(server.udpPort);
    // The raw peer has no connect result to wait for, so the server is pumped for a fixed number
    // of rounds.
    auto pumpFor = [&](int turns) {
        for (int i = 0; i < turns; ++i) {
            server.pump();
            threadSleepMs(1);
        }
    };
    peer.connectRequest(111);
    pumpFor(20);
    ASSERT_EQ(server.list.links.count, 1);
    NetLink* first = static_cast<NetLink*>(server.list.links.items[0]);
    EXPECT_EQ(first->peerConnectId, 111u);
    peer.connectRequest(111);
    pumpFor(20);
    ASSERT_EQ(server.list.links.count, 1);
    // The repeat must lead to the very same link, with no further callback; a second link for it
    // would lose the state of the first.
    EXPECT_EQ(server.list.links.items[0], first);
    EXPECT_EQ(g_seen.connects, 1);
    EXPECT_EQ(g_seen.disconnects, 0);

    peer.connectRequest(222);
    pumpFor(20);
    ASSERT_EQ(server.list.links.count, 1);
    // Compares the connect id and not the pointer, as the new link may be placed at the address of
    // the freed one. Both callbacks must have run: the old link is reported as disconnected, the
    // new one as connected.
    EXPECT_EQ(static_cast<NetLink*>(server.list.links.items[0])->peerConnectId, 222u);
    EXPECT_EQ(g_seen.connects, 2);
    EXPECT_EQ(g_seen.disconnects, 1);
}

TEST(LinkList, PeersOutsideThePrivateRangesAreRefusedUnlessTheListIsPublic) {
    packetStartup(0);
    struct Case {
        const char* ip;
        bool isPublicList;
        bool accepted;
    };
    // The 172 rows lie on either side of a private block's upper edge: 31 in the second place is
    // still inside, 32 is not. The two loopback rows show that only the usual local address is let
    // in, not its whole range. The last row repeats a refused address on a public list.
    const Case cases[] = {
        {"8.8.8.8", false, false},   {"172.32.0.1", false, false}, {"127.0.0.2", false, false},
        {"10.1.2.3", false, true},   {"172.31.255.255", false, true}, {"192.168.4.5", false, true},
        {"127.0.0.1", false, true},  {"8.8.8.8", true, true},
    };
    for (const Case& c : cases) {
        NetLinkList list{};
        netLinkListInit(&list, 4, 0, nullptr);
        if (c.isPublicList) list.flags |= kLinkListFlagPublic;
        vtrtest::PacketsLog log(3);
        SocketAddress peer;
        sockAddrInit(&peer, ipFromString(c.ip), 4000);
        // The link is created directly from a made-up peer address, so no socket or traffic is
        // needed to try addresses this host could never receive from.
        NetLink* link = linkListCreateLink(&list, &peer, 0, kNetLinkTypeUdp);
        EXPECT_EQ(link != nullptr, c.accepted) << c.ip;
        EXPECT_EQ(list.links.count, c.accepted ? 1 : 0) << c.ip;
        if (!c.accepted) {
            // Checked first, because taking the last line of an empty log is undefined.
            ASSERT_FALSE(log.lines().empty());
            EXPECT_NE(log.lines().back().find(std::string("public connection attempt on private link from ") + c.ip),
                      std::string::npos);
        }
        linkListDestroy(&list);
    }
}

TEST(LinkList, KeysAndTheDenseArrayWhenALinkIsFreed) {
    packetStartup(0);
    NetLinkList list{};
    netLinkListInit(&list, 4, 0, nullptr);
    // The caller supplies the buffer for the key; it is used again for the second address, so the
    // first result does not outlast that call.
    char key[kLinkListKeySize];
    SocketAddress zero{};
    EXPECT_STREQ(linkListKeyForAddress(key, &zero), "U:aa");
    SocketAddress peer;
    sockAddrInit(&peer, 0x0100007F, 0x1234);   // port 0x3412 as stored
    EXPECT_STREQ(linkListKeyForAddress(key, &peer), "U:phaaaabcbed");

    NetLink* links[3];
    for (int i = 0; i < 3; ++i) {
        sockAddrInit(&peer, kIpLoopback, 5000 + i);
        links[i] = linkListCreateLink(&list, &peer, 0, kNetLinkTypeUdp);
        ASSERT_NE(links[i], nullptr);
        // Links are appended, so the index equals the order of creation until one is freed.
        EXPECT_EQ(linkListIndexOf(links[i]), i);
    }
    // The last link moves into the gap: from 0, 1, 2 the array becomes 2, 1. Neither the order nor
    // an index read earlier may be relied on after a link is freed, and a loop that frees while it
    // counts upwards has to look at the same place again.
    linkListFreeLink(links[0]);
    ASSERT_EQ(list.links.count, 2);
    EXPECT_EQ(list.links.items[0], links[2]);
    // The moved link's own index must follow it; the old value 2 would now lie past the end of the
    // array.
    EXPECT_EQ(linkListIndexOf(links[2]), 0);
    EXPECT_EQ(list.links.items[1], links[1]);
    sockAddrInit(&peer, kIpLoopback, 5000);
    EXPECT_EQ(linkListFindByAddr(&list, &peer), nullptr);
    sockAddrInit(&peer, kIpLoopback, 5002);
    // Moving within the array must not disturb the lookup by address, which still has to lead to
    // the moved link.
    EXPECT_EQ(linkListFindByAddr(&list, &peer), links[2]);
    linkListDestroy(&list);
}

}  // namespace
