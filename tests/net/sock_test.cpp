// Addresses and their texts, this host's address under an injected clock, disconnect errors
// and their log line, and UDP and TCP exchanges over 127.0.0.1 with the links' options.
#include "net/sock.h"

#include "support/child.h"
#include "support/netfixtures.h"

#include "system/timing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vtrtest::bindLoopback;
using vtrtest::waitReadable;

// Copies the octets in the order they are written, so the value holds the address in network byte
// order on any host. On a little-endian machine ip4(1, 2, 3, 4) is 0x04030201 as a number, which
// is why expected addresses are built here and not written as hex.
uint32_t ip4(int a, int b, int c, int d) {
    const uint8_t bytes[4] = {uint8_t(a), uint8_t(b), uint8_t(c), uint8_t(d)};
    uint32_t ip;
    std::memcpy(&ip, bytes, sizeof(ip));
    return ip;
}

// The port field is in network order, so the high byte comes first: bytes 0x1B 0x58 give 27 x 256
// + 88 = 7000.
int portOf(const SocketAddress& a) {
    uint8_t b[2];
    std::memcpy(b, &a.port, sizeof(b));
    return b[0] << 8 | b[1];
}

// The search resumes one character past each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int countOf(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// ---- texts

TEST(SockIpText, FiveCallsReuseTheFirstBuffer) {
    const char* first = ipToString(ip4(1, 2, 3, 4));
    const char* second = ipToString(ip4(10, 0, 0, 2));
    const char* third = ipToString(ip4(10, 0, 0, 3));
    const char* fourth = ipToString(ip4(255, 255, 255, 255));
    // Has to be checked before the fifth call, which writes its own text into the buffer that
    // first points to. The other three pointers are checked after it, to show that their buffers
    // were left alone.
    EXPECT_STREQ(first, "1.2.3.4");
    const char* fifth = ipToString(ip4(192, 168, 0, 5));
    EXPECT_EQ(fifth, first);
    EXPECT_STREQ(first, "192.168.0.5");
    EXPECT_STREQ(second, "10.0.0.2");
    EXPECT_STREQ(third, "10.0.0.3");
    EXPECT_STREQ(fourth, "255.255.255.255");
    EXPECT_STREQ(ipToString(kIpLoopback), "127.0.0.1");
}

TEST(SockIpText, FromStringReadsDottedFormsAndLoopbackNames) {
    struct Case {
        const char* text;
        uint32_t ip;
    };
    const Case cases[] = {
        {"LOCALHOST", kIpLoopback},
        {"localhost", kIpLoopback},
        {"127.0.0.1", kIpLoopback},
        {"10.1.2.3", ip4(10, 1, 2, 3)},
        {"255.255.255.255", 0xFFFFFFFFu},   // the broadcast address, when asked for
        {"0.0.0.0", 0},
        {"127.1", kIpLoopback},
        {"10.1.515", ip4(10, 1, 2, 3)},
        {"0x7f.0.0.01", kIpLoopback},
        {"010.0.0.1", ip4(8, 0, 0, 1)},
        {"3232235521", ip4(192, 168, 0, 1)},
        {"1.2.3.4 and more", ip4(1, 2, 3, 4)},
        // Not addresses: 0, never the all-ones address.
        {"256.1.1.1", 0},
        {"1.2.3.256", 0},
        {"1.2.65536", 0},
        {"4294967296", 0},
        {"1.2.3.4.5", 0},
        {"1.2.3.", 0},
        {"1..2.3", 0},
        {"08.1.1.1", 0},
        {"1.2.3.4x", 0},
        {"9lives.example", 0},   // digit-leading texts are never looked up
    };
    // One capture spans the whole table: a malformed address gives 0 silently, unlike the failed
    // name lookup in the next test, which writes a report.
    testing::internal::CaptureStderr();
    for (const Case& c : cases) EXPECT_EQ(ipFromString(c.text), c.ip) << c.text;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Only the first 99 characters count: the 4 past them is cut off.
    std::string longText = "1.2.3." + std::string(93, '0') + "4";
    // "1.2.3." and 93 zeros make exactly 99 characters, so the 4 is the hundredth. If it were
    // read, the last part would be 4 and not 0.
    EXPECT_EQ(ipFromString(longText.c_str()), ip4(1, 2, 3, 0));
}

TEST(SockIpText, UnresolvableNameGivesZeroAndOneReport) {
    testing::internal::CaptureStderr();
    // The .invalid top-level domain is reserved and never registered, so this lookup fails on any
    // network, with or without a connection.
    EXPECT_EQ(ipFromString("no-such-host.invalid"), 0u);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(err, "ipFromString"), 1) << err;
    EXPECT_EQ(countOf(err, "\n"), 1) << err;
}

TEST(SockIpText, IsLocalIpCoversLoopbackAndThePrivateRanges) {
    struct Case {
        uint32_t ip;
        bool local;
    };
    const Case cases[] = {
        {ip4(127, 0, 0, 1), true},       {ip4(127, 0, 0, 2), false},     {ip4(10, 0, 0, 0), true},
        {ip4(10, 255, 255, 255), true},  {ip4(11, 0, 0, 1), false},      {ip4(172, 15, 255, 255), false},
        {ip4(172, 16, 0, 0), true},      {ip4(172, 31, 255, 255), true}, {ip4(172, 32, 0, 1), false},
        {ip4(192, 168, 0, 1), true},     {ip4(192, 169, 0, 1), false},   {ip4(168, 192, 0, 1), false},
        {ip4(192, 0, 2, 1), false},      {0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(isLocalIp(c.ip), c.local) << ipToString(c.ip);
}

TEST(SockAddress, InitLaysOutTheSocketAddressAndPrintsIt) {
    SocketAddress a;
    // Filled with a non-zero pattern first, so that the eight zero bytes at the end of the
    // expected layout can only come from sockAddrInit.
    std::memset(&a, 0xAB, sizeof(a));
    sockAddrInit(&a, ip4(10, 0, 0, 7), 7000);
    // The address family 2 is in host order, low byte first on a little-endian machine, while the
    // port is in network order: 0x1B58 is 7000.
    const uint8_t want[16] = {2, 0, 0x1B, 0x58, 10, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&a, want, sizeof(want)), 0);
    EXPECT_STREQ(sockAddrToString(&a), "10.0.0.7:7000");

    struct Case {
        uint32_t ip;
        int port;
        const char* text;
    };
    // Port 256 is stored as bytes 1 and 0; read in the wrong order it would print as 1.
    const Case cases[] = {{0, 0, "0.0.0.0:0"},
                          {0xFFFFFFFFu, 65535, "255.255.255.255:65535"},
                          {kIpLoopback, 256, "127.0.0.1:256"}};
    for (const Case& c : cases) {
        sockAddrInit(&a, c.ip, c.port);
        EXPECT_STREQ(sockAddrToString(&a), c.text);
    }
}

// ---- this host's address

int64_t g_counter = 0;
int64_t g_utc = 0;
int64_t fakeCounter() { return g_counter; }
uint32_t fakeMillis() { return 0; }
int64_t fakeUtc() { return g_utc; }

// Sets the fake time to a number of seconds after the start of 2000, counted in units of 100 ns,
// ten million to the second. The cast comes before the multiplication because 700000000 x 10000000
// does not fit 32 bits. Time then stands still until the next call.
void useClockAt(uint32_t seconds) {
    g_utc = kFileTime2000 + int64_t(seconds) * 10000000;
    TimerClock clock{&fakeCounter, 1000000000, &fakeMillis, &fakeUtc, &fakeUtc};
    timerSetClock(&clock);
}

// What the fake reader below will find. Tests change it between calls to tell a fresh reading from
// a remembered one; an empty list makes the reader fail.
std::vector<uint32_t> g_hostIps;
int g_reads = 0;
// Counts each call, failed ones included, so g_reads shows when the code under test really asked.
// It returns the number of addresses written, at most max, or -1 with the error set.
int fakeHostAddresses(uint32_t* out, int max, int* error) {
    ++g_reads;
    if (g_hostIps.empty()) {
        *error = kSocketErrNetDown;
        return -1;
    }
    int n = 0;
    for (uint32_t ip : g_hostIps)
        if (n < max) out[n++] = ip;
    return n;
}

// Puts the fake reader in place for each test and takes both the reader and the clock out again
// afterwards, so that later tests see the real interfaces and the real time. The address
// getLocalIp remembers is not reset here, so it carries over from test to test.
class SockHostIp : public ::testing::Test {
protected:
    void SetUp() override {
        g_reads = 0;
        g_hostIps = {ip4(192, 0, 2, 9)};
        sockSetHostAddressReader(&fakeHostAddresses);
    }
    void TearDown() override {
        sockSetHostAddressReader(nullptr);
        timerSetClock(nullptr);
    }
};

TEST_F(SockHostIp, ReadsAgainOnlyAfterSixtySeconds) {
    const uint32_t t = 700000000;
    useClockAt(t);
    EXPECT_EQ(getLocalIp(), ip4(192, 0, 2, 9));
    // The host's address changes now, but the old one must still be returned until the remembered
    // reading is more than sixty seconds old.
    g_hostIps = {ip4(10, 0, 0, 1)};
    useClockAt(t + 30);
    EXPECT_EQ(getLocalIp(), ip4(192, 0, 2, 9));
    // Exactly sixty seconds is still within the limit; the second reading comes at sixty-one.
    useClockAt(t + 60);
    EXPECT_EQ(getLocalIp(), ip4(192, 0, 2, 9));
    EXPECT_EQ(g_reads, 1);
    useClockAt(t + 61);
    EXPECT_EQ(getLocalIp(), ip4(10, 0, 0, 1));
    EXPECT_EQ(g_reads, 2);
    // A clock set back reads again rather than keeping an address from the future.
    useClockAt(t - 1000);
    // Only the count matters here: the list has not changed, so the address could not show whether
    // it was read again.
    getLocalIp();
    EXPECT_EQ(g_reads, 3);
}

TEST_F(SockHostIp, FailedReadGivesZeroAndIsRetriedOnTheNextCall) {
    // More than sixty seconds past the times used in the test before, so an address remembered
    // from there cannot hide the failing read.
    useClockAt(700001000);
    g_hostIps.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(getLocalIp(), 0u);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(err, "setHostIpList"), 1) << err;
    g_hostIps = {ip4(172, 20, 0, 1)};
    // The clock has not moved since the failure, so this passes only if a failed read does not
    // start a new sixty-second wait. The two reads are the failed one and this one.
    EXPECT_EQ(getLocalIp(), ip4(172, 20, 0, 1));
    EXPECT_EQ(g_reads, 2);
}

TEST_F(SockHostIp, PrivateSecondAddressComesFirst) {
    struct Case {
        std::vector<uint32_t> found;
        uint32_t first, second;
    };
    const uint32_t pub1 = ip4(192, 0, 2, 1), pub2 = ip4(198, 51, 100, 2);
    const uint32_t priv1 = ip4(10, 0, 0, 1), priv2 = ip4(192, 168, 1, 2);
    // The two addresses trade places only when the second one is private, even if the first is
    // private as well. A third address has no say: {priv1, pub1, priv2} keeps its order. A single
    // address fills both places.
    const Case cases[] = {
        {{pub1, priv1}, priv1, pub1},  {{priv1, pub1}, priv1, pub1}, {{pub1, pub2}, pub1, pub2},
        {{priv1, priv2}, priv2, priv1}, {{pub1}, pub1, pub1},         {{priv1, pub1, priv2}, priv1, pub1},
    };
    for (const Case& c : cases) {
        g_hostIps = c.found;
        // A fresh zeroed list for each case, so no place can still hold an address from the case
        // before.
        HostIpList list{};
        ASSERT_EQ(setHostIpList(&list), 1);
        EXPECT_EQ(list.ips[0], c.first) << ipToString(c.found[0]);
        EXPECT_EQ(list.ips[1], c.second) << ipToString(c.found[0]);
    }
}

TEST(SockHostIpSystem, ReadsThisHostsInterfaces) {
    HostIpList list{};
    ASSERT_EQ(setHostIpList(&list), 1);
    EXPECT_NE(list.ips[0], 0u);
    EXPECT_NE(getLocalIp(), 0u);
}

// ---- reverse lookups

// Every reading of this counter is seven seconds after the one before.
int64_t slowCounter() { return g_counter += 7000000000LL; }

TEST(SockHostName, FastFirstLookupKeepsLookupsOnSlowOneTurnsThemOff) {
    char expected[256];
    // Asks the system directly, past the switch that ipToHostName keeps. On a host with no name
    // for the loopback address, the dotted text is what both children expect.
    bool named = osSocketHostNameOfIpv4(kIpLoopback, expected, sizeof(expected));
    // The switch lasts for the run, so each case gets a process of its own.
    vtrtest::ProcessResult fast = vtrtest::runChild([&] {
        std::string a = ipToHostName(kIpLoopback), b = ipToHostName(kIpLoopback);
        std::string want = named ? expected : "127.0.0.1";
        return a == want && b == want ? 0 : 1;
    });
    EXPECT_EQ(fast.exitCode, 0);

    // The clock is replaced inside the child only. The first lookup seems to take seven seconds or
    // more, yet its answer is still returned; the second call must give the dotted text even where
    // a name exists.
    vtrtest::ProcessResult slow = vtrtest::runChild([&] {
        TimerClock clock{&slowCounter, 1000000000, &fakeMillis, &fakeUtc, &fakeUtc};
        timerSetClock(&clock);
        std::string a = ipToHostName(kIpLoopback), b = ipToHostName(kIpLoopback);
        std::string want = named ? expected : "127.0.0.1";
        return a == want && b == "127.0.0.1" ? 0 : 1;
    });
    EXPECT_EQ(slow.exitCode, 0);
}

// ---- disconnect errors

TEST(SockDisconnect, ClassifiesCodesAndLogsTheDisconnectsAtLevelThree) {
    struct Case {
        int code;
        bool disconnect;
        bool logged;
    };
    // A message that is too long counts as a disconnect but is the one such code that is not
    // logged. Would-block and in-progress are the normal answers of a non-blocking socket and must
    // not end a link.
    const Case cases[] = {
        {kSocketErrNetReset, true, true},     {kSocketErrConnAborted, true, true},
        {kSocketErrConnReset, true, true},    {kSocketErrMessageSize, true, false},
        {kSocketErrWouldBlock, false, false}, {kSocketErrInProgress, false, false},
        {kSocketErrNoBuffers, false, false},  {kSocketErrConnRefused, false, false},
        {0, false, false},
    };
    // Not installed: nothing is written anywhere.
    sockSetLogHooks(nullptr);
    EXPECT_TRUE(sockIsDisconnectError(kSocketErrConnReset));

    // A real failure, so that the thread's last error has a system text.
    SocketHandle s = osSocketOpenDatagram();
    char byte;
    ASSERT_TRUE(sockSetNonBlocking(s));
    // Nothing was sent to this socket, so a non-blocking receive is sure to fail at once.
    ASSERT_EQ(osSocketReceive(s, &byte, 1), -1);
    osSocketClose(s);
    const std::string reason = osSocketLastErrorText();

    vtrtest::PacketsLog log(0);
    for (int level : {2, 3}) {
        log.setLevel(level);
        for (const Case& c : cases) {
            log.clear();
            EXPECT_EQ(sockIsDisconnectError(c.code), c.disconnect) << c.code;
            // The text after the colon comes from the thread's last error and not from the code
            // passed in, so each logged case ends with the same reason.
            if (c.logged && level >= 3) {
                ASSERT_EQ(log.lines().size(), 1u) << c.code;
                EXPECT_EQ(log.lines()[0], "6 3 disconnect error " + std::to_string(c.code) + ":" + reason);
            } else {
                EXPECT_TRUE(log.lines().empty()) << c.code << " at level " << level;
            }
        }
    }
}

// ---- exchanges over 127.0.0.1

TEST(SockLoopback, UdpExchangeWithoutBlocking) {
    SocketAddress aAddress, bAddress;
    SocketHandle a = bindLoopback(false, &aAddress);
    SocketHandle b = bindLoopback(false, &bAddress);
    ASSERT_TRUE(sockSetNonBlocking(a));
    ASSERT_TRUE(sockSetNonBlocking(b));
    char buffer[64];
    EXPECT_EQ(osSocketReceiveFrom(b, buffer, sizeof(buffer), nullptr), -1);
    EXPECT_EQ(osSocketLastError(), kSocketErrWouldBlock);
    EXPECT_FALSE(sockIsDisconnectError(osSocketLastError()));

    SocketAddress to;
    sockAddrInit(&to, ipFromString("127.0.0.1"), portOf(bAddress));
    // The comparison covers the whole structure, so the address built from text must match the
    // system's own byte for byte, trailing zeros included.
    EXPECT_EQ(std::memcmp(&to, &bAddress, sizeof(to)), 0);
    ASSERT_EQ(osSocketSendTo(a, "hello", 5, &to), 5);
    ASSERT_TRUE(waitReadable(b));
    SocketAddress from;
    ASSERT_EQ(osSocketReceiveFrom(b, buffer, sizeof(buffer), &from), 5);
    EXPECT_EQ(std::memcmp(buffer, "hello", 5), 0);
    EXPECT_EQ(std::memcmp(&from, &aAddress, sizeof(from)), 0);
    EXPECT_STREQ(sockAddrToString(&from), sockAddrToString(&aAddress));

    // A reply too long for the reader's buffer is the "datagram too long" error.
    ASSERT_EQ(osSocketSendTo(b, "a longer reply", 14, &from), 14);
    ASSERT_TRUE(waitReadable(a));
    // Fourteen bytes do not fit into four. A plain receive on a POSIX system would cut the
    // datagram short without an error, whereas here the call must fail, with a code that counts as
    // a disconnect.
    EXPECT_EQ(osSocketReceiveFrom(a, buffer, 4, nullptr), -1);
    EXPECT_TRUE(sockIsDisconnectError(osSocketLastError()));
    osSocketClose(a);
    osSocketClose(b);
}

TEST(SockLoopback, TcpConnectGoesFromPendingToConnected) {
    SocketAddress listenAddress;
    SocketHandle listener = bindLoopback(true, &listenAddress);
    ASSERT_TRUE(osSocketListen(listener, 0));

    // With a backlog of 0 the queue takes one connection; the system then drops the next
    // connection's first handshake packet, so that connection stays pending until the queue
    // has room and the packet is sent again (about a second later).
    SocketHandle first = osSocketOpenStream();
    // This socket still blocks, so the call returns with the connection made, and it takes the
    // only place in the queue before the second socket tries.
    ASSERT_TRUE(osSocketConnect(first, &listenAddress));
    SocketHandle second = osSocketOpenStream();
    ASSERT_TRUE(sockSetNonBlocking(second));
    ASSERT_TRUE(sockSetNoDelay(second));
    EXPECT_FALSE(osSocketConnect(second, &listenAddress));
    EXPECT_EQ(osSocketLastError(), kSocketErrInProgress);
    // 0 means still pending, as opposed to 1 for connected and -1 for failed.
    EXPECT_EQ(sockConnectStatus(second), 0);

    // Accepting the first connection frees the place that the second one is waiting for.
    SocketHandle firstPeer = osSocketAccept(listener, nullptr);
    ASSERT_GT(firstPeer, 0);
    SocketSet write;
    osSocketSetClear(&write);
    osSocketSetAdd(&write, second);
    // Becoming writable tells that the attempt has ended, not how, so the status is asked for
    // afterwards. The timeout has to outlast the resend described above.
    ASSERT_EQ(osSocketSelect(nullptr, &write, nullptr, 5000000), 1);
    EXPECT_EQ(sockConnectStatus(second), 1);

    SocketHandle peer = osSocketAccept(listener, nullptr);
    ASSERT_GT(peer, 0);
    ASSERT_TRUE(sockSetNonBlocking(peer));
    char buffer[64];
    EXPECT_EQ(osSocketReceive(peer, buffer, sizeof(buffer)), -1);
    EXPECT_EQ(osSocketLastError(), kSocketErrWouldBlock);
    ASSERT_EQ(osSocketSend(second, "ping", 4), 4);
    ASSERT_TRUE(waitReadable(peer));
    ASSERT_EQ(osSocketReceive(peer, buffer, sizeof(buffer)), 4);
    EXPECT_EQ(std::memcmp(buffer, "ping", 4), 0);
    ASSERT_EQ(osSocketSend(peer, "pong", 4), 4);
    ASSERT_TRUE(waitReadable(second));
    ASSERT_EQ(osSocketReceive(second, buffer, sizeof(buffer)), 4);
    EXPECT_EQ(std::memcmp(buffer, "pong", 4), 0);

    // The peer going away reads as the end of the stream.
    osSocketClose(peer);
    ASSERT_TRUE(waitReadable(second));
    // 0 is the end of the stream, distinct from the -1 with would-block that an open but silent
    // peer gives.
    EXPECT_EQ(osSocketReceive(second, buffer, sizeof(buffer)), 0);
    osSocketClose(second);
    osSocketClose(firstPeer);
    osSocketClose(first);
    osSocketClose(listener);
}

TEST(SockLoopback, RefusedOrClosedSocketsReportAFailedConnect) {
    // A port that was just given up has no listener: the connection is refused.
    SocketAddress address;
    SocketHandle gone = bindLoopback(true, &address);
    osSocketClose(gone);
    SocketHandle s = osSocketOpenStream();
    ASSERT_TRUE(sockSetNonBlocking(s));
    // Over loopback the refusal may arrive during the call or just after it, so both error codes
    // are accepted.
    if (!osSocketConnect(s, &address)) {
        EXPECT_TRUE(osSocketLastError() == kSocketErrInProgress || osSocketLastError() == kSocketErrConnRefused);
    }
    SocketSet error;
    osSocketSetClear(&error);
    osSocketSetAdd(&error, s);
    // Waits until the refusal has arrived; asked for earlier, the status could still be pending.
    ASSERT_EQ(osSocketSelect(nullptr, nullptr, &error, 2000000), 1);
    EXPECT_EQ(sockConnectStatus(s), -1);
    osSocketClose(s);
    // A handle that is already closed must read as failed and not as pending, or a caller polling
    // it would wait forever.
    EXPECT_EQ(sockConnectStatus(s), -1);
}

}  // namespace
