// The completion queue: posted completions first and in order, one report per arming of a
// socket, waits that end at their time-out, and posts from other threads waking a waiter.
#include "platform/ioport.h"

#include "platform/socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Checks the completion queue with posts and with real loopback sockets. A completion reaches
// ioPortWait in one of two ways: ioPortPost queues a key, a byte count and a context, or a socket
// reports a key and events after ioPortAssociate and then ioPortArm. Port and Udp release what
// they hold in their destructors; declared after the port, the Udp sockets close before the queue
// goes.
struct Port {
    IoPort* p = ioPortCreate();
    ~Port() { ioPortDestroy(p); }
};

// A datagram socket on 127.0.0.1 and its address.
struct Udp {
    SocketHandle s = osSocketOpenDatagram();
    SocketAddress address{};
    Udp() {
        SocketAddress any{};
        any.family = kSocketFamilyIpv4;
        // Stored low byte first, this is 7F 00 00 01 in memory, the network order of 127.0.0.1.
        // The port number stays 0, so the system picks a free one, and osSocketLocalAddress reads
        // it back for the sender.
        any.address = 0x0100007F;
        // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(osSocketBind(s, &any));
        EXPECT_TRUE(osSocketLocalAddress(s, &address));
        osSocketSetNonBlocking(s, true);
    }
    ~Udp() { osSocketClose(s); }
};

TEST(IoPort, PostedCompletionsComeBackInOrderThenTheWaitTimesOut) {
    Port port;
    ASSERT_NE(port.p, nullptr);
    int context = 0;
    // The largest byte count and a null context are ordinary values and must come back unchanged.
    ASSERT_TRUE(ioPortPost(port.p, 7, 0xFFFFFFFF, nullptr));
    ASSERT_TRUE(ioPortPost(port.p, 8, 12, &context));
    IoCompletion c{};
    ASSERT_TRUE(ioPortWait(port.p, &c, 0));
    EXPECT_EQ(c.key, 7u);
    EXPECT_EQ(c.bytes, 0xFFFFFFFFu);
    EXPECT_EQ(c.context, nullptr);
    ASSERT_TRUE(ioPortWait(port.p, &c, 0));
    EXPECT_EQ(c.key, 8u);
    EXPECT_EQ(c.bytes, 12u);
    EXPECT_EQ(c.context, &context);
    EXPECT_EQ(c.events, 0u);
    EXPECT_FALSE(ioPortWait(port.p, &c, 0));
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ioPortWait(port.p, &c, 30));
    // Asks for a little less than the 30 ms waited, to leave room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
}

TEST(IoPort, ASocketReportsOncePerArming) {
    Port port;
    Udp receiver, sender;
    ASSERT_TRUE(ioPortAssociate(port.p, receiver.s, 42));
    char byte = 'x';
    ASSERT_EQ(osSocketSendTo(sender.s, &byte, 1, &receiver.address), 1);
    IoCompletion c{};
    // Not armed yet: no report although data waits.
    EXPECT_FALSE(ioPortWait(port.p, &c, 20));
    // The datagram came before this arming, so arming must look at the present state and not only
    // at later arrivals.
    ASSERT_TRUE(ioPortArm(port.p, receiver.s, 42));
    ASSERT_TRUE(ioPortWait(port.p, &c, 1000));
    EXPECT_EQ(c.key, 42u);
    EXPECT_TRUE(c.events & kIoPortReadable);
    // The datagram is still there, but the arming is used up.
    EXPECT_FALSE(ioPortWait(port.p, &c, 20));
    ASSERT_TRUE(ioPortArm(port.p, receiver.s, 42));
    EXPECT_TRUE(ioPortWait(port.p, &c, 1000));
    char in = 0;
    EXPECT_EQ(osSocketReceiveFrom(receiver.s, &in, 1, nullptr), 1);
    ASSERT_TRUE(ioPortArm(port.p, receiver.s, 42));
    EXPECT_FALSE(ioPortWait(port.p, &c, 20));
    // The arming just above is still unused, so it is the dissociation that keeps the next
    // datagram from being reported.
    ioPortDissociate(port.p, receiver.s);
    ASSERT_EQ(osSocketSendTo(sender.s, &byte, 1, &receiver.address), 1);
    EXPECT_FALSE(ioPortWait(port.p, &c, 20));
}

TEST(IoPort, APeerClosingAStreamIsReported) {
    Port port;
    SocketHandle listener = osSocketOpenStream();
    SocketAddress any{}, bound{};
    any.family = kSocketFamilyIpv4;
    any.address = 0x0100007F;
    ASSERT_TRUE(osSocketBind(listener, &any));
    ASSERT_TRUE(osSocketListen(listener, 1));
    ASSERT_TRUE(osSocketLocalAddress(listener, &bound));
    SocketHandle client = osSocketOpenStream();
    // One thread can do both ends: the system completes the connection from the listen queue
    // before accept is called.
    ASSERT_TRUE(osSocketConnect(client, &bound));
    SocketHandle server = osSocketAccept(listener, nullptr);
    ASSERT_GT(server, 0);
    ASSERT_TRUE(ioPortAssociate(port.p, server, 5));
    ASSERT_TRUE(ioPortArm(port.p, server, 5));
    osSocketClose(client);
    IoCompletion c{};
    ASSERT_TRUE(ioPortWait(port.p, &c, 1000));
    EXPECT_EQ(c.key, 5u);
    EXPECT_TRUE(c.events & kIoPortHangup);
    // Done while the handle still names this socket; once closed, its number may go to a new one.
    ioPortDissociate(port.p, server);
    osSocketClose(server);
    osSocketClose(listener);
}

TEST(IoPort, APostFromAnotherThreadWakesAWaitWithoutLimit) {
    Port port;
    std::thread poster([&] {
        // Gives the main thread time to be waiting already. If the post came first it would stay
        // queued, and the test would still pass.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ioPortPost(port.p, 3, 1, nullptr);
    });
    IoCompletion c{};
    EXPECT_TRUE(ioPortWait(port.p, &c, kIoPortWaitForever));
    EXPECT_EQ(c.key, 3u);
    // The thread uses port by reference, so it must end before port is destroyed.
    poster.join();
}

}  // namespace
