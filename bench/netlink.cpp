// Reliable messages over loopback UDP beside ENet's reliable channel: messages per second,
// wire bytes per message, p99 latency and completion time of a burst, with 0, 5 and 20 % of
// the datagrams lost in both directions.
//
// Our side: a client link connected to a link list, with the link layer's own loss simulation
// on both links. ENet's side: a client and a server host, with an intercept callback on both
// dropping the same share of the datagrams they receive. Both run in this one thread, each
// end serviced in turn without waiting, and both acknowledge what they received every turn.
// Each side keeps its own resend and flush rules; neither may give the other's peer up: ENet's
// peers get time-outs as long as a burst may take, where its defaults would drop a peer whose
// reliable command went unanswered for 5 s (then no later burst could complete). After every
// burst both drain: they are serviced until nothing they sent awaits an acknowledgement, so the
// next burst starts clean. Wire bytes count both directions, the drain included, with 28 bytes
// of IP and UDP header for every datagram.
#include "core/earray.h"
#include "net/netlinklist.h"
#include "net/netlink.h"
#include "net/packet.h"
#include "net/sock.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kMessages = 10000;
constexpr int kPayloadBytes = 64;
constexpr int kCommand = 10;
// The sender hands over this many messages each turn, as a game does each frame, and then
// both ends are serviced once. A burst of all of them at once would only measure how many
// datagrams the receiving socket's buffer holds.
constexpr int kMessagesPerTurn = 64;
constexpr double kGiveUpSeconds = 120.0;
// The drain's limit: resends after a burst need the resend waits of both sides (ENet's double
// each time, ours stay at least 250 ms).
constexpr double kDrainSeconds = 60.0;
constexpr int kUdpIpOverhead = 28;   // counted with every ENet datagram; the links count it themselves

using Clock = std::chrono::steady_clock;

// One burst: when each message was handed over and when it arrived.
struct Burst {
    std::vector<Clock::time_point> sent, arrived;
    int delivered = 0;
    int duplicates = 0;
    void reset() {
        sent.assign(kMessages, {});
        arrived.assign(kMessages, {});
        delivered = duplicates = 0;
    }
    void arrive(uint32_t index) {
        if (index >= uint32_t(kMessages)) return;
        if (arrived[index] != Clock::time_point{}) {
            ++duplicates;
            return;
        }
        arrived[index] = Clock::now();
        ++delivered;
    }
};
Burst g_burst;

void payloadFor(uint32_t index, uint8_t* out) {
    std::memcpy(out, &index, 4);
    for (int i = 4; i < kPayloadBytes; ++i) out[i] = uint8_t(index * 31 + i);
}

struct Figures {
    double seconds, wireBytes;
};

void report(benchmark::State& state, const std::vector<Figures>& runs, int duplicates) {
    double seconds = 0, bytes = 0;
    for (const Figures& f : runs) {
        seconds += f.seconds;
        bytes += f.wireBytes;
    }
    std::vector<double> latencies;
    latencies.reserve(kMessages);
    for (int i = 0; i < kMessages; ++i)
        latencies.push_back(std::chrono::duration<double, std::milli>(g_burst.arrived[i] - g_burst.sent[i]).count());
    std::sort(latencies.begin(), latencies.end());
    const double n = double(runs.size());
    state.counters["msgs_per_s"] = double(kMessages) * n / seconds;
    state.counters["wire_bytes_per_msg"] = bytes / (double(kMessages) * n);
    state.counters["completion_ms"] = seconds * 1000.0 / n;
    state.counters["p99_latency_ms"] = latencies[size_t(double(kMessages) * 0.99)];   // of the last burst
    state.counters["duplicates"] = duplicates;
}

// ---- The links

int onMessage(Packet* packet, int command, NetLink*) {
    if (command != kCommand) return 0;
    uint8_t bytes[kPayloadBytes];
    pktGetBitsArray(packet, kPayloadBytes * 8, bytes);
    uint32_t index;
    std::memcpy(&index, bytes, 4);
    g_burst.arrive(index);
    return 1;
}

struct Links {
    NetLinkList list{};
    NetLink* client = netLinkAlloc();
    NetLink* server = nullptr;
    bool ok = false;
    bool drained = true;   // the last burst left nothing awaiting an acknowledgement

    static Links*& current() {
        static Links* links = nullptr;
        return links;
    }
    void serviceServer() {
        linkListPoll(&list);
        linkListProcessLinks(&list, onMessage);
        for (int i = 0; i < list.links.count; ++i) netLinkSendAckPacket(static_cast<NetLink*>(list.links.items[i]));
    }
    static void progress(NetLink*, float) { current()->serviceServer(); }

    Links() {
        packetStartup(0);
        netLinkListInit(&list, 4, 0, nullptr);
        for (int port = 47000; port < 47100 && !ok; ++port) {
            ok = linkListListen(&list, port, 0) == 1;
            if (ok) port_ = port;
        }
        current() = this;
        ok = ok && netConnect(client, "127.0.0.1", port_, kNetLinkTypeUdp, 5.0f, &Links::progress, 0) == 1;
        for (int i = 0; i < 100 && list.links.count == 0; ++i) serviceServer();
        ok = ok && list.links.count == 1;
        if (ok) server = static_cast<NetLink*>(list.links.items[0]);
    }

    Figures burst(int lossPercent) {
        lnkSetSimulation(client, 0, 0, lossPercent, 0);
        lnkSetSimulation(server, 0, 0, lossPercent, 0);
        g_burst.reset();
        const uint64_t bytesBefore = client->bytesSent + server->bytesSent;
        const Clock::time_point start = Clock::now();
        uint8_t payload[kPayloadBytes];
        uint32_t next = 0;
        while (g_burst.delivered < kMessages &&
               std::chrono::duration<double>(Clock::now() - start).count() < kGiveUpSeconds) {
            for (int n = 0; n < kMessagesPerTurn && next < uint32_t(kMessages); ++n, ++next) {
                payloadFor(next, payload);
                Packet* packet = pktCreateEx(client, kCommand);
                pktSendBitsArray(packet, kPayloadBytes * 8, payload);
                g_burst.sent[next] = Clock::now();
                pktSend(&packet, client);
            }
            lnkFlush(client);
            lnkReceiveAndDispatch(client, 0, 0, nullptr);
            serviceServer();
        }
        // The last acknowledgements, so that the next burst starts with nothing awaiting.
        const Clock::time_point drain = Clock::now();
        while (eaSizeAwaiting() > 0 && std::chrono::duration<double>(Clock::now() - drain).count() < kDrainSeconds) {
            lnkFlush(client);
            lnkReceiveAndDispatch(client, 0, 0, nullptr);
            serviceServer();
        }
        drained = eaSizeAwaiting() == 0;
        const double seconds = std::chrono::duration<double>(lastArrival() - start).count();
        lnkSetSimulation(client, 0, 0, 0, 0);
        lnkSetSimulation(server, 0, 0, 0, 0);
        return {seconds, double(client->bytesSent + server->bytesSent - bytesBefore)};
    }

private:
    int port_ = 0;
    int eaSizeAwaiting() {
        int n = 0;
        for (int i = 0; client->awaiting && i < eaSize(&client->awaiting); ++i) n += client->awaiting[i] != nullptr;
        return n;
    }
    static Clock::time_point lastArrival() {
        return *std::max_element(g_burst.arrived.begin(), g_burst.arrived.end());
    }
};

// One benchmark run over either side: a burst per iteration, every message required.
template <class Side>
void measureBursts(benchmark::State& state, Side& side, const char* notConnected) {
    if (!side.ok) {
        state.SkipWithError(notConnected);
        return;
    }
    std::vector<Figures> runs;
    int duplicates = 0;
    for (auto _ : state) {
        Figures f = side.burst(int(state.range(0)));
        if (g_burst.delivered < kMessages) {
            state.SkipWithError("not every message arrived");
            return;
        }
        if (!side.drained) {
            state.SkipWithError("acknowledgements still missing after the drain");
            return;
        }
        duplicates += g_burst.duplicates;
        state.SetIterationTime(f.seconds);
        runs.push_back(f);
    }
    report(state, runs, duplicates);
}

void BM_LinkReliable(benchmark::State& state) {
    static Links links;
    measureBursts(state, links, "the link did not connect");
}

// ---- ENet

std::minstd_rand g_enetDrops(7);
int g_enetLossPercent = 0;

int ENET_CALLBACK dropSome(ENetHost*, ENetEvent*) {
    return g_enetLossPercent > 0 && int(g_enetDrops() % 100) < g_enetLossPercent ? 1 : 0;
}

struct Enet {
    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    ENetPeer* peer = nullptr;         // the client's peer for the server
    ENetPeer* serverPeer = nullptr;   // the server's peer for the client
    bool ok = false;
    bool drained = true;
    bool lost = false;                // a peer was disconnected

    // ENet's own resend rules, with no peer dropped while a burst may still be running.
    static void keepPeer(ENetPeer* p) {
        const auto ms = enet_uint32(kGiveUpSeconds * 1000.0);
        enet_peer_timeout(p, ENET_PEER_TIMEOUT_LIMIT, ms, ms);
    }

    // Every event of both hosts, waiting up to waitMs for the first of each.
    void serviceAll(enet_uint32 waitMs = 0) {
        ENetEvent event;
        for (int r = enet_host_service(client, &event, waitMs); r > 0; r = enet_host_service(client, &event, 0)) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) lost = true;
        }
        for (int r = enet_host_service(server, &event, waitMs); r > 0; r = enet_host_service(server, &event, 0)) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                serverPeer = event.peer;
                keepPeer(serverPeer);
            }
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) lost = true;
            if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
            uint32_t index;
            if (event.packet->dataLength >= 4) {
                std::memcpy(&index, event.packet->data, 4);
                g_burst.arrive(index);
            }
            enet_packet_destroy(event.packet);
        }
        enet_host_flush(server);
        enet_host_flush(client);
    }

    static bool awaiting(ENetPeer* p) {
        return p && (!enet_list_empty(&p->sentReliableCommands) || !enet_list_empty(&p->outgoingCommands));
    }

    Enet() {
        if (enet_initialize() != 0) return;
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = 0;
        server = enet_host_create(&address, 4, 1, 0, 0);
        client = enet_host_create(nullptr, 1, 1, 0, 0);
        if (!server || !client) return;
        enet_socket_get_address(server->socket, &address);
        enet_address_set_host(&address, "127.0.0.1");
        peer = enet_host_connect(client, &address, 1, 0);
        if (peer) keepPeer(peer);
        const Clock::time_point start = Clock::now();
        while (peer && (peer->state != ENET_PEER_STATE_CONNECTED || !serverPeer) &&
               std::chrono::duration<double>(Clock::now() - start).count() < 5.0)
            serviceAll();
        ok = peer && peer->state == ENET_PEER_STATE_CONNECTED && serverPeer;
        server->intercept = dropSome;
        client->intercept = dropSome;
    }

    Figures burst(int lossPercent) {
        g_enetLossPercent = lossPercent;
        g_burst.reset();
        auto wire = [this] {
            return double(server->totalSentData) + double(client->totalSentData) +
                   double(kUdpIpOverhead) * (double(server->totalSentPackets) + double(client->totalSentPackets));
        };
        const double bytesBefore = wire();
        const Clock::time_point start = Clock::now();
        uint8_t payload[kPayloadBytes];
        uint32_t next = 0;
        while (g_burst.delivered < kMessages && !lost &&
               std::chrono::duration<double>(Clock::now() - start).count() < kGiveUpSeconds) {
            for (int n = 0; n < kMessagesPerTurn && next < uint32_t(kMessages); ++n, ++next) {
                payloadFor(next, payload);
                g_burst.sent[next] = Clock::now();
                enet_peer_send(peer, 0, enet_packet_create(payload, kPayloadBytes, ENET_PACKET_FLAG_RELIABLE));
            }
            serviceAll();
        }
        // Until both ends hold nothing unacknowledged (the server's peer sends reliable pings).
        const Clock::time_point drain = Clock::now();
        while ((awaiting(peer) || awaiting(serverPeer)) && !lost &&
               std::chrono::duration<double>(Clock::now() - drain).count() < kDrainSeconds)
            serviceAll(1);
        drained = !lost && !awaiting(peer) && !awaiting(serverPeer);
        const double seconds =
            std::chrono::duration<double>(*std::max_element(g_burst.arrived.begin(), g_burst.arrived.end()) - start)
                .count();
        g_enetLossPercent = 0;
        return {seconds, wire() - bytesBefore};
    }
};

void BM_EnetReliable(benchmark::State& state) {
    static Enet enet;
    measureBursts(state, enet, "ENet did not connect");
}

}  // namespace

BENCHMARK(BM_LinkReliable)->ArgName("loss")->Arg(0)->Arg(5)->Arg(20)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnetReliable)->ArgName("loss")->Arg(0)->Arg(5)->Arg(20)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
