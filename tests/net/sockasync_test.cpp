// Socket operations of polled links over 127.0.0.1: sends from the datagram buffer, receives
// that complete, would block or find the peer gone, buffer sizes, socket sets and TCP states.
#include "net/sockasync.h"

#include "net/netlink.h"
#include "net/packet.h"
#include "net/sock.h"
#include "support/netfixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using vtrtest::bindLoopback;
using vtrtest::waitReadable;

// Drives polled socket operations over real loopback sockets and checks the return value together
// with the fields left in the operation context. Outgoing bytes are first copied into the shared
// packet send buffer, and the send call then takes its length from the test. Receives are tried on
// an empty non-blocking socket, then again after waitReadable, so the results do not hang on
// delivery timing. Contexts and stream pairs are released by their destructors, while datagram
// sockets are closed by hand. Failures are checked through captured stdout and stderr.
struct Context {
    AsyncOpContext* c = createAsyncOpContext();
    ~Context() { asyncOpContextFree(c); }
};

// A connected pair of non-blocking stream sockets.
struct TcpPair {
    SocketHandle listener, client, server;
    // The listener's backlog lets the client connect before accept is called, so one thread can
    // build both ends. The ends turn non-blocking after that, since a non-blocking connect may
    // return before the connection stands. ASSERT macros cannot be used in a constructor, so a
    // failed step is reported and construction goes on.
    TcpPair() {
        SocketAddress address;
        listener = bindLoopback(true, &address);
        EXPECT_TRUE(osSocketListen(listener, 1));
        client = osSocketOpenStream();
        EXPECT_TRUE(osSocketConnect(client, &address));
        server = osSocketAccept(listener, nullptr);
        EXPECT_GT(server, 0);
        sockSetNonBlocking(client);
        sockSetNonBlocking(server);
    }
    // A test may close the server end itself and set server to 0. The check keeps that handle from
    // being closed twice, which could hit a descriptor that has since reused the number.
    ~TcpPair() {
        osSocketClose(client);
        if (server > 0) osSocketClose(server);
        osSocketClose(listener);
    }
};

// No process has this many open files: every call on it fails as a bad handle.
constexpr SocketHandle kNoSuchSocket = 1000000;

// Copies the text without its terminator, so the length given to the send has to match it: 8 for
// "datagram", 12 for "stream bytes".
void fillSendBuffer(const char* text) { std::memcpy(pktGetSendBuffer(), text, std::strlen(text)); }

TEST(SockAsync, ContextsComeFreshFromTheirPool) {
    Context a, b;
    EXPECT_NE(a.c, b.c);
    EXPECT_EQ(a.c->busy, 0);
    EXPECT_EQ(a.c->type, 0);
    EXPECT_EQ(a.c->bytesTransferred, 0u);
}

TEST(SockAsync, DatagramsGoFromTheSendBufferAndArriveWithTheirSender) {
    SocketAddress aAddress, bAddress;
    SocketHandle a = bindLoopback(false, &aAddress);
    SocketHandle b = bindLoopback(false, &bAddress);
    ASSERT_TRUE(sockSetNonBlocking(b));
    Context ctx;
    char buffer[64];
    SocketAddress from;
    int fromLength = 0;
    // Nothing waiting gives 0 and leaves busy clear, though the operation's type is already
    // recorded: no receive stays outstanding in the buffer.
    EXPECT_EQ(sockAsyncRecvFrom(sizeof(buffer), buffer, ctx.c, b, &from, &fromLength), 0) << "nothing waiting";
    EXPECT_EQ(ctx.c->busy, 0);
    EXPECT_EQ(ctx.c->type, kAsyncOpReceive);

    fillSendBuffer("datagram");
    ASSERT_EQ(sockSendTo(a, 8, &bAddress), 8);
    ASSERT_TRUE(waitReadable(b));
    EXPECT_EQ(sockAsyncRecvFrom(sizeof(buffer), buffer, ctx.c, b, &from, &fromLength), 8);
    EXPECT_EQ(std::memcmp(buffer, "datagram", 8), 0);
    // Compares the whole structure, so any padding has to match as well as address and port.
    EXPECT_EQ(std::memcmp(&from, &aAddress, sizeof(from)), 0);
    EXPECT_EQ(fromLength, 16);
    EXPECT_EQ(ctx.c->bytesTransferred, 8u);
    EXPECT_EQ(ctx.c->busy, 0);

    // A datagram longer than the buffer is the disconnect-class "too long" error.
    ASSERT_EQ(sockSendTo(a, 8, &bAddress), 8);
    ASSERT_TRUE(waitReadable(b));
    // Eight bytes meet room for four. The result is -1, not 4, so a cut datagram cannot pass for a
    // short one.
    EXPECT_EQ(sockAsyncRecvFrom(4, buffer, ctx.c, b, &from, &fromLength), -1);
    EXPECT_EQ(ctx.c->busy, 0);
    osSocketClose(a);
    osSocketClose(b);
}

TEST(SockAsync, StreamSendsAndReceivesCompleteAtOnceOrReportThePeerGone) {
    TcpPair pair;
    Context send, receive;
    char buffer[64];
    EXPECT_EQ(sockAsyncRecv(receive.c, pair.server, buffer, sizeof(buffer)), 0) << "would block: pending";
    EXPECT_EQ(receive.c->busy, 0);

    fillSendBuffer("stream bytes");
    EXPECT_EQ(sockAsyncSend(12, send.c, pair.client), 12);
    EXPECT_EQ(send.c->type, kAsyncOpSend);
    EXPECT_EQ(send.c->bytesTransferred, 12u);
    EXPECT_EQ(send.c->busy, 0);
    ASSERT_TRUE(waitReadable(pair.server));
    EXPECT_EQ(sockAsyncRecv(receive.c, pair.server, buffer, sizeof(buffer)), 12);
    EXPECT_EQ(std::memcmp(buffer, "stream bytes", 12), 0);
    EXPECT_EQ(receive.c->bytesTransferred, 12u);

    osSocketClose(pair.server);
    pair.server = 0;
    ASSERT_TRUE(waitReadable(pair.client));
    // The peer's orderly close makes the client readable with no bytes to read. That has to come
    // back as -1, because 0 already means that nothing is waiting yet.
    EXPECT_EQ(sockAsyncRecv(receive.c, pair.client, buffer, sizeof(buffer)), -1);
    EXPECT_EQ(receive.c->busy, 0);
    // Writing into the closed connection soon fails as a disconnect, silently.
    testing::internal::CaptureStdout();
    int result = 0;
    // The first send after the close can still succeed, as the system just queues the bytes; a
    // later one fails once the reset has arrived. Ten tries bound the wait.
    for (int i = 0; i < 10 && result >= 0; ++i) {
        result = sockAsyncSend(12, send.c, pair.client);
        if (result >= 0) waitReadable(pair.client);  // the peer's reset arrives as readability
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(send.c->busy, 0);
}

TEST(SockAsync, FailuresClearBusyAndAreReported) {
    const SocketHandle closed = kNoSuchSocket;
    Context ctx;
    char buffer[8];
    testing::internal::CaptureStderr();
    // A bad handle gives 0, the same value as a receive that would block, so the error shows in
    // the stderr text and not in the result.
    EXPECT_EQ(sockAsyncRecv(ctx.c, closed, buffer, sizeof(buffer)), 0);
    EXPECT_EQ(sockAsyncRecvFrom(sizeof(buffer), buffer, ctx.c, closed, nullptr, nullptr), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("WSARecv,"), std::string::npos) << err;
    EXPECT_NE(err.find("WSARecvFrom,"), std::string::npos) << err;
    EXPECT_EQ(ctx.c->busy, 0);

    testing::internal::CaptureStdout();
    // An unexpected send error prints a line and returns 0, whereas a lost connection returns -1
    // and prints nothing.
    EXPECT_EQ(sockAsyncSend(4, ctx.c, closed), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unexpected send error " + std::to_string(kSocketErrBadHandle) + "\n");
    EXPECT_EQ(ctx.c->busy, 0);
    EXPECT_FALSE(sockAsyncSendBuffersExhausted());
}

TEST(SockAsync, BufferSizesAllowTheDoubledReadBackAndReportEachMismatch) {
    SocketAddress address;
    SocketHandle s = bindLoopback(false, &address);
    const std::string mismatch = "Error calling setsockopt, ending socket buffer size is not what we told it!";
    testing::internal::CaptureStdout();
    // Linux reads back twice the size that was set, 131072 for 65536, and this must not count as a
    // mismatch.
    socketSetBufferSize(s, kSocketBufferSendBit | kSocketBufferReceiveBit, 65536);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // The system raises a tiny size to its minimum: both buffers mismatch, one line each.
    testing::internal::CaptureStdout();
    socketSetBufferSize(s, kSocketBufferSendBit | kSocketBufferReceiveBit, 1);
    std::string out = testing::internal::GetCapturedStdout();
    size_t first = out.find(mismatch);
    ASSERT_NE(first, std::string::npos) << out;
    // Searching from one past the first hit proves a second message, one for the send buffer and
    // one for the receive buffer.
    EXPECT_NE(out.find(mismatch, first + 1), std::string::npos) << out;
    EXPECT_NE(out.find("!=1)\n"), std::string::npos) << out;

    testing::internal::CaptureStdout();
    socketSetBufferSize(s, kSocketBufferReceiveBit, 1);
    out = testing::internal::GetCapturedStdout();
    first = out.find(mismatch);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(out.find(mismatch, first + 1), std::string::npos);
    osSocketClose(s);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    socketSetBufferSize(kNoSuchSocket, kSocketBufferSendBit | kSocketBufferReceiveBit, 8192);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Socket error: ");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("socketSetBufferSize"), std::string::npos);
}

TEST(SockAsync, LinksJoinTheirSocketSetsOnce) {
    SocketSet read, write, error;
    osSocketSetClear(&read);
    osSocketSetClear(&write);
    osSocketSetClear(&error);
    NetLink link{};
    // The sets just record handle numbers, so 5 need not be an open socket.
    link.socket = 5;
    lnkAddToFdSets(&read, &write, &error, &link);
    EXPECT_EQ(read.count, 1);
    EXPECT_EQ(write.count, 0) << "only links waiting to write join the write set";
    EXPECT_EQ(error.count, 1);
    link.writeReadyCallback = [](NetLink*) {};
    lnkAddToFdSets(&read, &write, nullptr, &link);
    EXPECT_EQ(read.count, 1) << "no duplicates";
    EXPECT_EQ(write.count, 1);

    // Fills the read set up to its limit with numbers from 100 on, which cannot collide with 5 or
    // 7. The next link then finds no room and has to be left out without disturbing the count.
    for (int s = 100; read.count < kSocketSetMax; ++s) osSocketSetAdd(&read, s);
    link.socket = 7;
    lnkAddToFdSets(&read, nullptr, nullptr, &link);
    EXPECT_EQ(read.count, kSocketSetMax);
    EXPECT_FALSE(osSocketSetHas(&read, 7));

    // A zeroed link has socket 0, which stands for no socket and joins no set.
    NetLink closed{};
    lnkAddToFdSets(&read, &write, &error, &closed);
    EXPECT_EQ(error.count, 1);
}

TEST(SockAsync, TcpStatesHaveNames) {
    const char* names[] = {"none", "waiting", "extract header", "complete extract header", "extract body",
                           "complete extract body", "bad string", "bad string"};
    // States 6 and -1 lie just outside the named range, one on each side, and both get the
    // fallback text instead of an index outside the names.
    const int states[] = {0, 1, 2, 3, 4, 5, 6, -1};
    NetLink link{};
    for (int i = 0; i < 8; ++i) {
        link.tcpReadState = states[i];
        EXPECT_STREQ(lnkTcpStateName(&link), names[i]) << states[i];
    }
    link.tcpReadState = kLinkTcpStateExtractBody;
    testing::internal::CaptureStdout();
    lnkPrintTcpState(&link);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "In extract body state\n");
}

}  // namespace
