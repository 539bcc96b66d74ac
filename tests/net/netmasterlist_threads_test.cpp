// Process requests posted by other threads while the pass drains: each is served on the
// pass's thread, and a link is processed again after every request that found it idle.
#include "net/netmasterlist.h"

#include "net/packet.h"
#include "net/sock.h"
#include "support/netfixtures.h"
#include "support/packetcopy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kTestCommand = 10;
std::atomic<int> g_handled{0};
std::thread::id g_passThread;
std::atomic<bool> g_wrongThread{false};

int count(Packet*, int command, NetLink*) {
    if (command != kTestCommand) return 0;
    if (std::this_thread::get_id() != g_passThread) g_wrongThread = true;
    ++g_handled;
    return 1;
}

TEST(NetMasterListThreads, RequestsFromOtherThreadsAreServedByThePass) {
    packetStartup(0);
    g_passThread = std::this_thread::get_id();
    NetLink* link = netLinkAlloc();
    SocketAddress bound;
    link->type = kNetLinkTypeUdp;
    link->socket = vtrtest::bindLoopback(false, &bound);
    link->address = bound;
    netLinkInitQueues(link);
    link->flags &= ~kLinkFlagDisconnected;
    link->flags |= kLinkFlagConnected;
    netMasterListAddLink(link, count);

    constexpr int kMessages = 50;
    std::atomic<bool> stop{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t)
        posters.emplace_back([&] {
            while (!stop) lnkPostProcess(link);
        });
    // The pass's thread hands the link a message now and then; the posters get it processed.
    Packet* sent = pktCreateEx(link, kTestCommand);
    for (int i = 0; i < kMessages; ++i) {
        lnkHoldBack(link, vtrtest::receivedCopy(sent));
        for (int spin = 0; spin < 1000 && g_handled < i + 1; ++spin) netMasterListProcessCompletions(2);
    }
    stop = true;
    for (std::thread& t : posters) t.join();
    pktFree(sent);
    EXPECT_EQ(g_handled, kMessages);
    EXPECT_FALSE(g_wrongThread);
    netMasterListShutdown();
    netLinkFree(link);
}

}  // namespace
