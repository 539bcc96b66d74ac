// The socket layer over loopback: error codes, descriptors kept off 0 and closed on exec,
// socket sets and waiting, datagram truncation, broken streams, buffer sizes, host names and
// this host's interface addresses.
#include "platform/netif.h"
#include "platform/socket.h"

#include "support/child.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Drives the socket layer with real sockets on the loopback interface, in one thread, so each send
// or connect has to finish before the matching receive or accept is tried. Most tests build Bound
// endpoints, whose system-chosen ports let runs go on side by side, and send from one to the
// other. A failing call returns -1, false or an invalid handle and leaves its reason in the
// layer's last error, which the checks read before they make another socket call. Child processes
// are used where the test must close descriptor 0.
constexpr uint32_t kLoopback = 0x0100007F;   // 127.0.0.1 in network byte order

SocketAddress loopbackAddress(uint16_t portNetworkOrder) {
    SocketAddress a{};
    a.family = kSocketFamilyIpv4;
    a.port = portNetworkOrder;
    a.address = kLoopback;
    return a;
}

// A socket bound to 127.0.0.1 on a port of the system's choice, with that address.
struct Bound {
    SocketHandle socket = kSocketInvalid;
    SocketAddress address{};
    explicit Bound(bool stream) {
        socket = stream ? osSocketOpenStream() : osSocketOpenDatagram();
        SocketAddress any = loopbackAddress(0);
        // The checks here are EXPECT because the fatal ASSERT macros return from the function with
        // a value, which a constructor does not allow. A failed bind therefore marks the test as
        // failed but lets it run on.
        EXPECT_TRUE(osSocketBind(socket, &any));
        // Port 0 asked the system to choose, so the real port is known only by reading the address
        // back. Peers send to this address.
        EXPECT_TRUE(osSocketLocalAddress(socket, &address));
    }
    ~Bound() { osSocketClose(socket); }
    // The destructor closes the socket, so a copy would close the same descriptor twice, perhaps
    // after its number had been given to another socket.
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;
};

TEST(PlatformSocketErrors, SystemErrorsBecomeTheLayersCodes) {
    struct Case {
        int system;
        int code;
    };
    const Case cases[] = {
        {ECONNRESET, kSocketErrConnReset},   {ECONNABORTED, kSocketErrConnAborted},
        {ENETRESET, kSocketErrNetReset},     {EMSGSIZE, kSocketErrMessageSize},
        {EWOULDBLOCK, kSocketErrWouldBlock}, {EAGAIN, kSocketErrWouldBlock},
        {EINPROGRESS, kSocketErrInProgress}, {ENOBUFS, kSocketErrNoBuffers},
        {ECONNREFUSED, 10061},               {EADDRINUSE, 10048},
        {ENOTCONN, 10057},                   {ETIMEDOUT, 10060},
        {EPIPE, kSocketErrConnReset},        {ENOENT, ENOENT},   // no name of its own: kept
    };
    // Two system errors may share one code: EPIPE and ECONNRESET both become a connection reset,
    // which the broken stream test below relies on.
    for (const Case& c : cases) EXPECT_EQ(osSocketErrorFromSystem(c.system), c.code) << c.system;
}

TEST(PlatformSocketErrors, FailuresSetTheThreadsCodeAndText) {
    SocketHandle s = osSocketOpenDatagram();
    ASSERT_GT(s, 0);
    ASSERT_TRUE(osSocketSetNonBlocking(s, true));
    char byte;
    // Nothing was ever sent to this socket. Without the non-blocking mode set above, the call
    // would wait forever.
    EXPECT_EQ(osSocketReceive(s, &byte, 1), -1);
    EXPECT_EQ(osSocketLastError(), kSocketErrWouldBlock);
    EXPECT_STREQ(osSocketLastErrorText(), strerrordesc_np(EAGAIN));
    osSocketClose(s);
    EXPECT_EQ(osSocketSend(s, &byte, 1), -1);
    EXPECT_EQ(osSocketLastError(), kSocketErrBadHandle);
}

TEST(PlatformSocket, DescriptorsAreClosedOnExecAndNeverZero) {
    SocketHandle s = osSocketOpenStream();
    ASSERT_GT(s, 0);
    EXPECT_TRUE(fcntl(s, F_GETFD) & FD_CLOEXEC);
    osSocketClose(s);

    // With standard input closed, descriptor 0 is free; the layer must not hand it out.
    vtrtest::ProcessResult r = vtrtest::runChild([] {
        close(0);
        SocketHandle a = osSocketOpenDatagram();
        // The last condition checks that descriptor 0 is still free, so the layer did not get past
        // it by leaving a placeholder open there.
        bool ok = a > 0 && (fcntl(a, F_GETFD) & FD_CLOEXEC) && fcntl(0, F_GETFD) == -1;
        return ok ? 0 : 1;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(PlatformSocket, AcceptedSocketsAreClosedOnExec) {
    Bound listener(true);
    ASSERT_TRUE(osSocketListen(listener.socket, 4));
    SocketHandle client = osSocketOpenStream();
    // The system completes the handshake for a listening socket by itself, so this blocking
    // connect returns before accept is called and one thread can play both sides.
    ASSERT_TRUE(osSocketConnect(client, &listener.address));
    SocketAddress peer{};
    SocketHandle accepted = osSocketAccept(listener.socket, &peer);
    ASSERT_GT(accepted, 0);
    EXPECT_TRUE(fcntl(accepted, F_GETFD) & FD_CLOEXEC);
    EXPECT_EQ(peer.address, kLoopback);
    SocketAddress clientAddress{};
    // The client was never bound, so its port was picked during connect. It must be the one that
    // accept reported as the peer's.
    ASSERT_TRUE(osSocketLocalAddress(client, &clientAddress));
    EXPECT_EQ(peer.port, clientAddress.port);

    // Nothing more pending on a non-blocking listener: refused at once.
    ASSERT_TRUE(osSocketSetNonBlocking(listener.socket, true));
    EXPECT_EQ(osSocketAccept(listener.socket, nullptr), kSocketInvalid);
    EXPECT_EQ(osSocketLastError(), kSocketErrWouldBlock);
    osSocketClose(accepted);
    osSocketClose(client);
}

TEST(PlatformSocketSet, HoldsAtMost64SocketsWithoutDuplicates) {
    SocketSet set;
    osSocketSetClear(&set);
    // The numbers 101 and up are not open sockets. Adding only records the handle, and nothing is
    // checked until a select.
    for (int i = 1; i <= kSocketSetMax; ++i) ASSERT_TRUE(osSocketSetAdd(&set, 100 + i));
    EXPECT_FALSE(osSocketSetAdd(&set, 5000));
    EXPECT_EQ(set.count, kSocketSetMax);
    EXPECT_FALSE(osSocketSetHas(&set, 5000));

    osSocketSetClear(&set);
    EXPECT_TRUE(osSocketSetAdd(&set, 7));
    EXPECT_FALSE(osSocketSetAdd(&set, 7));
    EXPECT_EQ(set.count, 1);
    EXPECT_TRUE(osSocketSetHas(&set, 7));
}

TEST(PlatformSocketSet, SelectCutsSetsDownToReadySockets) {
    Bound a(false), b(false);
    SocketSet read, write;
    osSocketSetClear(&read);
    osSocketSetAdd(&read, a.socket);
    osSocketSetAdd(&read, b.socket);
    // With a timeout of 0 this only polls. The call rewrites the sets it is given, so after it
    // read is empty and must be filled again before the next wait.
    EXPECT_EQ(osSocketSelect(&read, nullptr, nullptr, 0), 0);
    EXPECT_EQ(read.count, 0);

    const char text[] = "ping";
    ASSERT_EQ(osSocketSendTo(a.socket, text, 4, &b.address), 4);
    osSocketSetClear(&read);
    osSocketSetAdd(&read, a.socket);
    osSocketSetAdd(&read, b.socket);
    osSocketSetClear(&write);
    osSocketSetAdd(&write, a.socket);
    // Each set keeps only what is ready for its own kind of wait.
    EXPECT_EQ(osSocketSelect(&read, &write, nullptr, 1000000), 2);
    ASSERT_EQ(read.count, 1);
    EXPECT_EQ(read.sockets[0], b.socket);
    ASSERT_EQ(write.count, 1);
    EXPECT_EQ(write.sockets[0], a.socket);

    // Something that is no open socket fails the wait instead of looking idle.
    SocketHandle closed = osSocketOpenDatagram();
    osSocketClose(closed);
    osSocketSetClear(&read);
    osSocketSetAdd(&read, closed);
    EXPECT_EQ(osSocketSelect(&read, nullptr, nullptr, 0), -1);
    EXPECT_EQ(osSocketLastError(), kSocketErrNotSocket);
}

TEST(PlatformSocket, DatagramTooLongForTheBufferFails) {
    Bound a(false), b(false);
    const char text[] = "0123456789";
    ASSERT_EQ(osSocketSendTo(a.socket, text, 10, &b.address), 10);
    ASSERT_EQ(osSocketSendTo(a.socket, text, 3, &b.address), 3);
    char buffer[8] = {};
    SocketAddress from{};
    // The datagram has 10 bytes and the buffer takes 4. The call reports failure, yet the first 4
    // bytes and the sender's address are still filled in. The other 6 bytes are dropped, not left
    // for the next receive.
    EXPECT_EQ(osSocketReceiveFrom(b.socket, buffer, 4, &from), -1);
    EXPECT_EQ(osSocketLastError(), kSocketErrMessageSize);
    EXPECT_EQ(std::memcmp(buffer, "0123", 4), 0);
    EXPECT_EQ(from.port, a.address.port);
    // The next datagram is whole.
    EXPECT_EQ(osSocketReceiveFrom(b.socket, buffer, 8, nullptr), 3);
}

// Datagrams of the lengths given, each filled with its own bytes.
std::vector<std::vector<uint8_t>> datagramsOf(const std::vector<int>& lengths) {
    std::vector<std::vector<uint8_t>> out;
    for (size_t d = 0; d < lengths.size(); ++d) {
        std::vector<uint8_t> bytes(size_t(lengths[d]));
        // Byte i of datagram d is d * 37 + i, cut to 8 bits: datagram 2 starts at 74, and its byte
        // 200 is 274 - 256 = 18. Neighbours of equal length thus differ, and a swap or a wrong
        // split shows up in the comparison.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(d * 37 + i);
        out.push_back(bytes);
    }
    return out;
}

// Runs of equal lengths, a shorter last one, single odd lengths and more than one run's worth:
// the receiver sees the very datagrams, in order, whether it takes them one by one or joined.
TEST(PlatformSocket, ManyDatagramsInOneCallArriveAsTheSameDatagrams) {
    std::vector<int> lengths = {100, 100, 100, 60, 100, 100, 1472, 1472, 8, 1, 300};
    for (int i = 0; i < 70; ++i) lengths.push_back(88);   // longer than one run
    lengths.push_back(40);
    const auto datagrams = datagramsOf(lengths);
    std::vector<const uint8_t*> pointers;
    for (const auto& d : datagrams) pointers.push_back(d.data());
    for (const bool joined : {false, true}) {
        Bound a(false), b(false);
        // All 82 datagrams, 10013 bytes of payload, are queued before the first receive. UDP drops
        // what does not fit, so the buffer is made large beforehand.
        osSocketSetBufferSize(b.socket, SocketBuffer::Receive, 1 << 20);
        if (joined) {
            ASSERT_TRUE(osSocketCoalesceReceived(b.socket));
        }
        ASSERT_EQ(osSocketSendToMany(a.socket, pointers.data(), lengths.data(), int(lengths.size()), &b.address),
                  int(lengths.size()));
        // The receive loop ends when a call fails. Non-blocking mode turns an empty queue into
        // that failure, and the check after the loop makes sure it was this and no other error.
        ASSERT_TRUE(osSocketSetNonBlocking(b.socket, true));
        std::vector<std::vector<uint8_t>> got;
        std::vector<uint8_t> buffer(kSocketCoalescedMax);
        SocketAddress from{};
        for (;;) {
            int segment = 0;
            const int n = joined ? osSocketReceiveCoalesced(b.socket, buffer.data(), &segment, &from)
                                 : osSocketReceiveFrom(b.socket, buffer.data(), 2000, &from);
            if (n < 0) break;
            // A plain receive returns one datagram, so the splitting loop below runs once for it.
            if (!joined) segment = n;
            EXPECT_EQ(from.port, a.address.port);
            // A joined receive gives n bytes made of pieces of segment bytes, of which the last
            // may be shorter. If 100, 100, 100 and 60 arrive joined, n is 360 and segment 100: the
            // pieces start at 0, 100, 200 and 300, and the last is min(100, 60) = 60 long. The
            // segment must be positive, as it is the loop's step.
            for (int at = 0; at < n; at += segment)
                got.emplace_back(buffer.begin() + at, buffer.begin() + at + std::min(segment, n - at));
        }
        EXPECT_EQ(osSocketLastError(), kSocketErrWouldBlock);
        EXPECT_EQ(got, datagrams) << (joined ? "joined" : "one by one");
    }
    Bound a(false);
    // Sending no datagrams is a success with a count of 0, not an error.
    EXPECT_EQ(osSocketSendToMany(a.socket, pointers.data(), lengths.data(), 0, &a.address), 0);
    SocketHandle closed = osSocketOpenDatagram();
    osSocketClose(closed);
    EXPECT_EQ(osSocketSendToMany(closed, pointers.data(), lengths.data(), 2, &a.address), -1);
    EXPECT_EQ(osSocketLastError(), kSocketErrBadHandle);
}

TEST(PlatformSocket, SendOnABrokenStreamFailsAsAResetWithoutASignal) {
    Bound listener(true);
    ASSERT_TRUE(osSocketListen(listener.socket, 4));
    SocketHandle client = osSocketOpenStream();
    ASSERT_TRUE(osSocketConnect(client, &listener.address));
    SocketHandle accepted = osSocketAccept(listener.socket, nullptr);
    ASSERT_GT(accepted, 0);
    osSocketClose(accepted);
    // The first send draws a reset from the closed peer; a later one meets the broken pipe,
    // which would kill the process with SIGPIPE if it were raised.
    char bytes[256] = {};
    int last = 0;
    // Which send fails first depends on when the reset arrives, so up to 50 are tried and the loop
    // stops at the first failure.
    for (int i = 0; i < 50 && last >= 0; ++i) {
        last = osSocketSend(client, bytes, sizeof(bytes));
        if (last >= 0) {
            SocketSet read;
            osSocketSetClear(&read);
            osSocketSetAdd(&read, client);
            // This gives the reset time to arrive. The peer's close also makes the stream
            // readable, so the wait may end at once.
            osSocketSelect(&read, nullptr, nullptr, 20000);
        }
    }
    EXPECT_EQ(last, -1);
    EXPECT_EQ(osSocketLastError(), kSocketErrConnReset);
    osSocketClose(client);
}

TEST(PlatformSocket, BufferSizesReadBackTheSystemsFigure) {
    SocketHandle s = osSocketOpenDatagram();
    for (SocketBuffer which : {SocketBuffer::Send, SocketBuffer::Receive}) {
        ASSERT_TRUE(osSocketSetBufferSize(s, which, 65536));
        int bytes = 0;
        ASSERT_TRUE(osSocketBufferSize(s, which, &bytes));
        // Linux keeps double what it was told; other systems keep the figure itself.
        EXPECT_TRUE(bytes == 65536 || bytes == 2 * 65536) << bytes;
    }
    osSocketClose(s);
    int bytes = 0;
    EXPECT_FALSE(osSocketBufferSize(s, SocketBuffer::Send, &bytes));
}

TEST(PlatformSocketNames, ResolvesAndReversesTheLoopbackName) {
    uint32_t ip = 0;
    int error = 0;
    EXPECT_TRUE(osSocketResolveIpv4("localhost", &ip, &error));
    EXPECT_EQ(ip, kLoopback);

    char name[256];
    EXPECT_TRUE(osSocketHostNameOfIpv4(kLoopback, name, sizeof(name)));
    EXPECT_STRNE(name, "");
    // The answer must be a real name. The address written out as text does not count as one.
    EXPECT_STRNE(name, "127.0.0.1");
}

TEST(PlatformSocketNames, UnknownNamesFailWithHostNotFound) {
    // The top-level domain .invalid is reserved and never resolves. Both error codes are accepted
    // below because a machine without a reachable name server cannot tell that the name does not
    // exist.
    for (const char* name : {"no-such-host.invalid", ""}) {
        // It starts at 1 so that the check for 0 proves the failing call cleared it.
        uint32_t ip = 1;
        int error = 0;
        EXPECT_FALSE(osSocketResolveIpv4(name, &ip, &error)) << name;
        EXPECT_EQ(ip, 0u);
        EXPECT_TRUE(error == kSocketErrHostNotFound || error == kSocketErrTryAgain) << error;
        EXPECT_EQ(osSocketLastError(), error);
        EXPECT_STRNE(osSocketLastErrorText(), "");
    }
}

TEST(PlatformHostAddresses, InterfacesWithoutLoopbackUnlessItIsTheOnlyOne) {
    uint32_t ips[8] = {};
    int error = 0;
    int count = osHostIpv4Addresses(ips, 8, &error);
    ASSERT_GE(count, 1);
    for (int i = 0; i < count; ++i) {
        EXPECT_NE(ips[i], 0u);
        // Addresses are in network byte order, so on a little-endian machine the lowest byte is
        // the first part: 0x0100007F & 0xFF is 0x7F, or 127. Loopback may appear only when it is
        // the sole entry.
        if (count > 1) {
            EXPECT_NE(ips[i] & 0xFF, 127u) << i;
        }
    }
    if ((ips[0] & 0xFF) == 127) {
        EXPECT_EQ(count, 1);
        EXPECT_EQ(ips[0], kLoopback);
    }
    // With room for no addresses the count is 0, even though the host has at least one.
    EXPECT_EQ(osHostIpv4Addresses(ips, 0, &error), 0);
}

}  // namespace
