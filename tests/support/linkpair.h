// Two links of one process on 127.0.0.1: a client link that connects with netConnect and an
// accepting link built the way a link list builds one, pumped from the connect's progress
// callback so that both ends run in the calling thread.
#pragma once

#include "net/netlink.h"
#include "net/netstats.h"
#include "net/packet.h"
#include "net/sock.h"
#include "support/netfixtures.h"
#include "system/timing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace vtrtest {

// A tick clock running `speed` times faster than the real one, so that retransmission waits
// pass quickly; or, at kStill, one that stands until the test moves it, so that the waits a
// test sees come after as many steps of its own, however busy the machine is.
class FastClock {
public:
    static constexpr int64_t kStill = 0;

    explicit FastClock(int64_t speed) {
        speedRef() = speed;
        baseRef() = std::chrono::steady_clock::now();
        manualRef() = 0;
        clock_ = TimerClock{&FastClock::counter, 1000000000, nullptr, nullptr, nullptr};
        timerSetClock(&clock_);
        liveRef() = true;
    }
    ~FastClock() {
        liveRef() = false;
        timerSetClock(nullptr);
    }
    FastClock(const FastClock&) = delete;
    FastClock& operator=(const FastClock&) = delete;
    // Moves the clock on.
    static void advanceSeconds(int64_t seconds) { advanceMilliseconds(seconds * 1000); }
    static void advanceMilliseconds(int64_t ms) { manualRef() += ms * 1000000; }
    // Whether a clock that only moves by hand is in use.
    static bool still() { return liveRef() && speedRef() == kStill; }

private:
    // Atomic: threads of the code under test read the clock while the test moves it.
    static std::atomic<int64_t>& speedRef() {
        static std::atomic<int64_t> speed{1};
        return speed;
    }
    static std::atomic<int64_t>& manualRef() {
        static std::atomic<int64_t> manual{0};
        return manual;
    }
    static std::atomic<bool>& liveRef() {
        static std::atomic<bool> live{false};
        return live;
    }
    static std::chrono::steady_clock::time_point& baseRef() {
        static std::chrono::steady_clock::time_point base;
        return base;
    }
    static int64_t counter() {
        const auto elapsed = std::chrono::steady_clock::now() - baseRef();
        return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() * speedRef() + manualRef() +
               1000000000;
    }
    TimerClock clock_{};
};

class LinkPair {
public:
    LinkPair(bool tcp, bool encrypt) : tcp_(tcp), encrypt_(encrypt) {
        packetStartup(0);
        client = netLinkAlloc();
        server = netLinkAlloc();
        listener_ = bindLoopback(tcp, &serverAddress_);
        if (tcp) osSocketListen(listener_, 4);
    }
    ~LinkPair() {
        netLinkFree(client);
        if (server->type == kNetLinkTypeUdp) server->socket = 0;  // the listener's, closed below
        netLinkFree(server);
        osSocketClose(listener_);
    }
    LinkPair(const LinkPair&) = delete;
    LinkPair& operator=(const LinkPair&) = delete;

    // Runs the handshake; the accepting side answers the connect with its key offer.
    bool connect(float timeoutSeconds = 5.0f) {
        current() = this;
        const int ok = netConnect(client, "127.0.0.1", netPortOf(&serverAddress_),
                                  tcp_ ? kNetLinkTypeTcp : kNetLinkTypeUdp, timeoutSeconds, &LinkPair::progress, 0);
        // The connected command may still be in flight to the accepting side's own bookkeeping.
        for (int i = 0; i < 100 && !(server->flags & kLinkFlagConnected); ++i) pumpServer();
        current() = nullptr;
        return ok == 1 && (server->flags & kLinkFlagConnected);
    }

    int pumpServer(NetLinkHandler handler = nullptr) {
        acceptIfNeeded();
        if (server->type == kNetLinkTypeNone) return 0;
        return lnkReceiveAndDispatch(server, 0, 0, handler);
    }

    int port() const { return netPortOf(&serverAddress_); }

    NetLink* client = nullptr;
    NetLink* server = nullptr;
    // Called on the accepting link once it exists, before its first packet.
    void (*onServerReady)(LinkPair* pair) = nullptr;
    int serverReadyCalls = 0;

private:
    static LinkPair*& current() {
        static LinkPair* pair = nullptr;
        return pair;
    }
    static void progress(NetLink*, float) {
        // A clock that stands still moves a millisecond a round, so that the handshake's
        // resends and time-out come after as many rounds as they would milliseconds.
        if (FastClock::still()) FastClock::advanceMilliseconds(1);
        if (current()) current()->pumpServer();
    }
    void acceptIfNeeded() {
        if (server->type != kNetLinkTypeNone) return;
        if (tcp_) {
            SocketAddress peer{};
            osSocketSetNonBlocking(listener_, true);
            const SocketHandle s = osSocketAccept(listener_, &peer);
            if (s == kSocketInvalid) return;
            sockSetNonBlocking(s);
            sockSetNoDelay(s);
            server->socket = s;
            server->address = peer;
            server->type = kNetLinkTypeTcp;
        } else {
            SocketAddress local{};
            if (client->socket <= 0 || !osSocketLocalAddress(client->socket, &local)) return;
            sockSetNonBlocking(listener_);
            server->socket = listener_;
            sockAddrInit(&server->address, kIpLoopback, netPortOf(&local));
            server->type = kNetLinkTypeUdp;
            server->flags |= kLinkFlagRetransmit;
        }
        server->ioMode = kNetLinkIoSynchronous;
        netLinkInitQueues(server);
        server->flags &= ~kLinkFlagDisconnected;
        server->encryptionAgreed = encrypt_ ? 1 : 0;
        ++serverReadyCalls;
        if (onServerReady) onServerReady(this);
    }

    bool tcp_;
    bool encrypt_;
    SocketHandle listener_;
    SocketAddress serverAddress_{};
};

// Two UDP links on their own loopback sockets, addressed to each other, connected at a
// version without a handshake: for tests of the delivery machinery alone.
class ManualUdpPair {
public:
    explicit ManualUdpPair(int version = kNetNewestVersion) {
        packetStartup(0);
        a = netLinkAlloc();
        b = netLinkAlloc();
        SocketAddress aAddress{}, bAddress{};
        const SocketHandle sa = bindLoopback(false, &aAddress);
        const SocketHandle sb = bindLoopback(false, &bAddress);
        open(a, sa, bAddress, version);
        open(b, sb, aAddress, version);
    }
    ~ManualUdpPair() {
        netLinkFree(a);
        netLinkFree(b);
    }
    ManualUdpPair(const ManualUdpPair&) = delete;
    ManualUdpPair& operator=(const ManualUdpPair&) = delete;

    NetLink* a = nullptr;
    NetLink* b = nullptr;

private:
    static void open(NetLink* link, SocketHandle socket, const SocketAddress& peer, int version) {
        sockSetNonBlocking(socket);
        link->socket = socket;
        link->address = peer;
        link->type = kNetLinkTypeUdp;
        link->ioMode = kNetLinkIoSynchronous;
        netLinkInitQueues(link);
        netLinkSetProtocolVersion(link, version);
        link->flags |= kLinkFlagRetransmit | kLinkFlagConnected;
        link->flags &= ~kLinkFlagDisconnected;
    }
};

}  // namespace vtrtest
