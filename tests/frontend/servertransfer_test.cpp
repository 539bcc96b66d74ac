// The server transfer: destination lists arrive through the character-server link's dispatcher
// as the program installs it; the free-slot rule, the current server, case twins and full
// servers filtered; the 11-second wait; the server's own error; cancel and confirm, which free
// the list; a second start is a fresh request.
#include "frontend/servertransfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/subsystems.h"
#include "frontend/login.h"
#include "frontend/serverlist.h"
#include "net/packet.h"
#include "protocol/dbclient.h"
#include "widgets/uidialog.h"

// Applied to a single declaration, the linkage specification also makes it extern, so this refers
// to a flag defined elsewhere. SetUp reads it first and stops the test when it is false.
extern "C" const bool vtrSubsystemFrontend;

namespace {

// The counts travel in the order c1 to c4. With two extra character rows the expected free slots
// are min(c4 - c2, 2 + c3 - c1), and a row whose result is zero or below is dropped.
struct Dest {
    const char* name;
    int c1, c2, c3, c4;
};

// The clock and done hooks are lambdas without captures, so their state lives at namespace scope.
// The clock counts in seconds.
int64_t g_now = 0;
int g_done = 0;

// The destination message as the character server writes it, dispatched by the link's reader.
int deliver(const std::vector<Dest>& list, const char* error = "") {
    Packet* p = pktCreate(__FILE__, __LINE__);
    pktSendBitsAuto(p, uint32_t(list.size()));
    for (const Dest& d : list) {
        pktSendString(p, d.name);
        for (int c : {d.c1, d.c2, d.c3, d.c4}) pktSendBitsAuto(p, uint32_t(c));
        pktSendBits(p, 1, 1);
    }
    // The error text follows only a count of zero; after a list with rows the message ends at the
    // last row.
    if (list.empty()) pktSendString(p, error);
    // The same packet is turned round for reading, so the dispatcher meets exactly the bits
    // written above.
    bsChangeMode(&p->stream, kBsModeRead);
    const int r = dbReceiveCommand(p, DBSERVER_TRANSFER_DESTINATIONS);
    pktFree(p);
    return r;
}

class ServerTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vtrSubsystemFrontend);
        appInstallProgram();
        dialogResetForTests();
        serverTransferResetForTests();
        serverTransferSetClock([] { return g_now; });
        serverTransferSetDone([] { ++g_done; });
        g_now = 1000;
        g_done = 0;
        loginSetCurrentServerName("Veraviri");
        // This value enters the free-slot sum, so every expected count in these tests depends on
        // it being 2.
        dbState()->list.fourthValue = 2;  // two extra character rows
    }
    void TearDown() override {
        serverTransferResetForTests();
        serverTransferSetClock(nullptr);
        serverTransferSetDone(nullptr);
        loginSetCurrentServerName("");
        dbState()->list.fourthValue = 0;
        dialogResetForTests();
    }
    // Each row becomes its name and free slots, such as "Oskuna 1", in the list's present order,
    // so one comparison checks filter, arithmetic and order.
    static std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int i = 0; i < serverTransferDestinationCount(); ++i) {
            const DestinationShard* d = serverTransferDestination(i);
            out.push_back(std::string(d->name) + " " + std::to_string(d->freeSlots));
        }
        return out;
    }
};

TEST_F(ServerTransfer, DestinationsAreFilteredAsTheyArrive) {
    serverTransferStart();
    EXPECT_EQ(serverTransferStep(), kTransferWaiting);
    ASSERT_EQ(deliver({
                  {"Oskuna", 10, 4, 9, 12},     // min(12 - 4, 2 + 9 - 10) = 1
                  {"veraviri", 0, 0, 5, 8},     // the current server, any case
                  {"OSKUNA", 0, 0, 5, 8},       // a case twin of a kept row
                  {"Tavenor", 0, 8, 3, 8},      // no free slots
                  {"Marrowick", 0, 1, 5, 20},   // min(19, 7) = 7
                  {"Belquist", 9, 0, 0, 30},    // 2 + 0 - 9 < 0
              }),
              1);
    // Filtering is done before any frame has run, and the rows still stand in arrival order
    // although Marrowick has more free slots.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Oskuna 1", "Marrowick 7"}));
    serverTransferFrame();
    EXPECT_EQ(serverTransferStep(), kTransferPicking);
}

TEST_F(ServerTransfer, OnlyTheCurrentServerIsNoDestination) {
    serverTransferStart();
    // The list itself is not empty, but its one row is filtered out, and the next frame turns that
    // into an error.
    deliver({{"VERAVIRI", 0, 0, 5, 8}});
    serverTransferFrame();
    EXPECT_EQ(serverTransferStep(), kTransferError);
    EXPECT_STREQ(serverTransferErrorText(), "charTransferNoDestShard");
}

TEST_F(ServerTransfer, ElevenSecondsWithoutAListIsBusyAndTheServersErrorShows) {
    serverTransferStart();
    // At 10 seconds the request still waits; one more second reaches the limit, so 11 itself
    // already counts as too late.
    g_now += 10;
    serverTransferFrame();
    EXPECT_EQ(serverTransferStep(), kTransferWaiting);
    g_now += 1;
    serverTransferFrame();
    EXPECT_EQ(serverTransferStep(), kTransferError);
    EXPECT_STREQ(serverTransferErrorText(), "charTransferPreBusy");
    // A late list changes nothing; the server's own refusal shows while pending.
    deliver({{"Oskuna", 0, 0, 5, 8}});
    EXPECT_EQ(serverTransferDestinationCount(), 0);
    serverTransferStart();
    // An empty list with a text moves to the error step on arrival, without a frame in between.
    EXPECT_EQ(deliver({}, "TransferLockedForVeraviri"), 1);
    EXPECT_EQ(serverTransferStep(), kTransferError);
    EXPECT_STREQ(serverTransferErrorText(), "TransferLockedForVeraviri");
}

TEST_F(ServerTransfer, ACutShortListHandsNothingOn) {
    serverTransferStart();
    Packet* p = pktCreate(__FILE__, __LINE__);
    // The count promises three rows but the data ends after the first name. The reader returns -1,
    // no partial row is kept, and the step stays at waiting.
    pktSendBitsAuto(p, 3);
    pktSendString(p, "Oskuna");
    bsChangeMode(&p->stream, kBsModeRead);
    EXPECT_EQ(dbReceiveCommand(p, DBSERVER_TRANSFER_DESTINATIONS), -1);
    pktFree(p);
    EXPECT_EQ(serverTransferDestinationCount(), 0);
    serverTransferFrame();
    EXPECT_EQ(serverTransferStep(), kTransferWaiting);
}

TEST_F(ServerTransfer, CancelAndConfirmFreeTheListAndConfirmPicksTheSelection) {
    serverTransferStart();
    deliver({{"Oskuna", 0, 0, 1, 8}, {"Marrowick", 0, 0, 5, 8}});
    serverTransferFrame();
    ASSERT_EQ(serverTransferStep(), kTransferPicking);
    serverTransferSetDestination(kTransferIdle);
    EXPECT_EQ(serverTransferStep(), kTransferIdle);
    EXPECT_EQ(serverTransferDestinationCount(), 0);
    // Marrowick has min(8, 2 + 5) = 7 free slots and Oskuna min(8, 2 + 1) = 3, so Marrowick leads.
    // The chosen name stays readable after the list is freed.
    EXPECT_STREQ(serverTransferChosen(), "Marrowick") << "sorted by free slots, first row selected";
    EXPECT_EQ(g_done, 1);

    serverTransferStart();
    EXPECT_EQ(serverTransferDestinationCount(), 0) << "a fresh request";
    deliver({{"Oskuna", 0, 0, 1, 8}, {"Marrowick", 0, 0, 5, 8}});
    serverTransferFrame();
    // Row 1 is Oskuna only because the rows have been sorted; it arrived first.
    serverTransferSelect(1);
    serverTransferSetDestination(kTransferSent);
    EXPECT_EQ(serverTransferStep(), kTransferSent);
    EXPECT_STREQ(serverTransferChosen(), "Oskuna");
    EXPECT_EQ(serverTransferDestinationCount(), 0);
    EXPECT_EQ(g_done, 1) << "the wait dialog's OK ends it";
}

}  // namespace
