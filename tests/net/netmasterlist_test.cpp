// The master list's pass: a completion for an element removed meanwhile is ignored, the
// drain's time-outs, a pass with nothing registered, watched handles, and links served by
// polling and by their socket's reports.
#include "net/netmasterlist.h"

#include "net/netlinklist.h"
#include "net/packet.h"
#include "net/sock.h"
#include "platform/thread.h"
#include "support/netfixtures.h"
#include "support/packetcopy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kTestCommand = 10;

std::vector<std::string> g_handled;

int collect(Packet* packet, int command, NetLink*) {
    if (command != kTestCommand) return 0;
    g_handled.push_back(pktGetString(packet));
    return 1;
}

struct MasterList {
    MasterList() {
        packetStartup(0);
        g_handled.clear();
    }
    ~MasterList() { netMasterListShutdown(); }
};

// A connected UDP link whose socket nobody sends to.
struct QuietLink {
    NetLink* link = netLinkAlloc();
    QuietLink() {
        SocketAddress bound;
        SocketHandle s = vtrtest::bindLoopback(false, &bound);
        link->type = kNetLinkTypeUdp;
        link->socket = s;
        link->address = bound;
        netLinkInitQueues(link);
        link->flags &= ~kLinkFlagDisconnected;
        link->flags |= kLinkFlagConnected;
    }
    ~QuietLink() {
        netMasterListForgetLink(link);
        netLinkFree(link);
    }
    // A message of the test command as it would have arrived, kept back for processing.
    void holdBack(const char* text) {
        Packet* sent = pktCreateEx(link, kTestCommand);
        pktSendString(sent, text);
        lnkHoldBack(link, vtrtest::receivedCopy(sent));
        pktFree(sent);
    }
};

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

TEST(NetMasterList, APassWithNothingRegisteredSleepsAndReturns) {
    netMasterListShutdown();
    auto start = std::chrono::steady_clock::now();
    netMasterListProcess(30);
    EXPECT_GE(millisecondsSince(start), 25.0);
    EXPECT_EQ(netMasterListCount(), 0);
}

TEST(NetMasterList, AProcessRequestForAnElementRemovedMeanwhileIsIgnored) {
    MasterList master;
    QuietLink quiet;
    NetMasterListElement* first = netMasterListAddLink(quiet.link, collect);
    const uint32_t stale = netMasterListElementHandle(first);
    quiet.holdBack("once");
    lnkPostProcess(quiet.link);
    // The link leaves and comes back under a new element before the request is drained.
    netMasterListForgetLink(quiet.link);
    EXPECT_EQ(netMasterListElementLookup(stale), nullptr);
    NetMasterListElement* second = netMasterListAddLink(quiet.link, collect);
    EXPECT_NE(netMasterListElementHandle(second), stale);
    netMasterListProcessCompletions(kNetMasterListNoWait);
    EXPECT_TRUE(g_handled.empty());
    // A request under the live element is served.
    lnkPostProcess(quiet.link);
    netMasterListProcessCompletions(kNetMasterListNoWait);
    EXPECT_EQ(g_handled, std::vector<std::string>{"once"});
    // Nothing pending: no request is posted, and the drain finds none.
    lnkPostProcess(quiet.link);
    netMasterListProcessCompletions(kNetMasterListNoWait);
    EXPECT_EQ(g_handled.size(), 1u);
}

// Dropped outside any read or processing of the pass, a link without an owner still leaves
// at the next purge: the drop itself tells the master list.
TEST(NetMasterList, ALinkWithoutOwnerFlaggedDisconnectedIsPurged) {
    MasterList master;
    QuietLink kept, dropped;
    netMasterListAddLink(kept.link, collect);
    netMasterListAddLink(dropped.link, collect);
    ASSERT_EQ(netMasterListCount(), 2);
    netMasterListPurge();
    EXPECT_EQ(netMasterListCount(), 2);
    lnkFlagDisconnected(dropped.link);
    netMasterListPurge();
    EXPECT_EQ(netMasterListCount(), 1);
    EXPECT_EQ(netMasterListFindLink(dropped.link), nullptr);
    EXPECT_NE(netMasterListFindLink(kept.link), nullptr);
}

TEST(NetMasterList, ADrainWithoutLimitWaitsForTheFirstCompletionAndPollingDoesNot) {
    MasterList master;
    QuietLink quiet;
    netMasterListAddLink(quiet.link, collect);
    auto start = std::chrono::steady_clock::now();
    netMasterListProcessCompletions(kNetMasterListNoWait);
    EXPECT_LT(millisecondsSince(start), 20.0);
    netMasterListProcessCompletions(20);
    EXPECT_GE(millisecondsSince(start), 15.0);

    quiet.holdBack("late");
    std::thread poster([&] {
        threadSleepMs(40);
        lnkPostProcess(quiet.link);   // other threads may post
    });
    start = std::chrono::steady_clock::now();
    netMasterListProcessCompletions(0);
    EXPECT_GE(millisecondsSince(start), 30.0);
    poster.join();
    EXPECT_EQ(g_handled, std::vector<std::string>{"late"});
}

int g_handleCalls = 0;
void onHandle(NetMasterListHandleRecord* record) {
    ++g_handleCalls;
    char buffer[16];
    while (osSocketReceiveFrom(record->handle, buffer, sizeof buffer, nullptr) > 0) {
    }
}

TEST(NetMasterList, AWatchedHandleCallsBackWhenReadableAndIsClosedOnRemoval) {
    MasterList master;
    g_handleCalls = 0;
    SocketAddress bound;
    SocketHandle watched = vtrtest::bindLoopback(false, &bound);
    sockSetNonBlocking(watched);
    int tag = 0;
    NetMasterListHandleRecord* record = netMasterListAddHandle(watched, onHandle, &tag);
    ASSERT_NE(netMasterListFindHandle(watched), nullptr);
    EXPECT_EQ(netMasterListFindHandleRecord(&tag), netMasterListFindHandle(watched));
    EXPECT_TRUE(netMasterListHasSocket(watched));
    SocketHandle sender = osSocketOpenDatagram();
    for (int round = 1; round <= 2; ++round) {
        ASSERT_EQ(osSocketSendTo(sender, "x", 1, &bound), 1);
        for (int i = 0; i < 200 && g_handleCalls < round; ++i) netMasterListProcessCompletions(5);
        EXPECT_EQ(g_handleCalls, round);
    }
    netMasterListRemoveHandle(record);
    EXPECT_EQ(netMasterListFindHandle(watched), nullptr);
    EXPECT_EQ(netMasterListCount(), 0);
    osSocketClose(sender);
}

TEST(NetMasterList, TypeNames) {
    NetLink link{};
    EXPECT_STREQ(lnkTypeName(nullptr), "NULL");
    EXPECT_STREQ(lnkTypeName(&link), "UNKNOWN");
    link.type = kNetLinkTypeTcp;
    EXPECT_STREQ(lnkTypeName(&link), "TCP");
    link.type = kNetLinkTypeUdp;
    EXPECT_STREQ(lnkTypeName(&link), "UDP");
}

}  // namespace
