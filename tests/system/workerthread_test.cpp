// Worker command queues without a worker: how many slots a command takes, inline and heap
// payloads, commands run at once when not threaded, cancelling.
#include "system/workerthread.h"

#include "support/child.h"
#include "system/error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kSmallRing = 64;   // 1,024 bytes: payloads up to 512 bytes stay inline

struct Ran {
    int id;
    bool hadPayload;
    std::string bytes;   // the first bytes of the payload
};
std::vector<Ran> g_ran;
std::size_t g_expectBytes = 0;

void record(void*, int id, void* payload) {
    std::size_t n = payload ? g_expectBytes : 0;
    g_ran.push_back({id, payload != nullptr, std::string(static_cast<const char*>(payload ? payload : ""), n)});
}

bool insideRing(const WtRingState& s, const void* p) {
    auto* base = static_cast<const unsigned char*>(s.base);
    auto* q = static_cast<const unsigned char*>(p);
    return q >= base && q < base + std::size_t(s.slots) * kWtSlotBytes;
}

TEST(WorkerThread, SlotsTakenByPayloadSize) {
    struct Case {
        std::size_t size;
        int slots;
        bool inline_;
    };
    const Case cases[] = {
        {0, 1, true},
        {16, 2, true},
        {17, 3, true},
        {kSmallRing * kWtSlotBytes / 2, kSmallRing / 2 + 1, true},   // exactly half the ring
        {kSmallRing * kWtSlotBytes / 2 + 1, 1, false},               // one byte more: on the heap
    };
    for (const Case& c : cases) {
        // Threaded but without a worker: published commands stay where they are.
        WorkerThread* wt = wtCreateSized(record, nullptr, nullptr, kSmallRing);
        ASSERT_NE(wt, nullptr);
        wtSetThreaded(wt, true);
        void* payload = wtAllocCmd(wt, kWtCmdFirstUser, c.size);
        std::memset(payload, 0xAB, c.size);
        WtRingState s;
        wtGetRingState(wt, &s);
        EXPECT_EQ(s.pendingWrite, c.slots) << c.size;
        EXPECT_EQ(s.write, 0) << c.size;
        EXPECT_EQ(insideRing(s, payload), c.inline_) << c.size;
        if (c.inline_) {
            EXPECT_EQ(payload, static_cast<const unsigned char*>(s.base) + kWtSlotBytes);
        }
        wtSendCmd(wt);
        wtGetRingState(wt, &s);
        EXPECT_EQ(s.write, c.slots) << c.size;
        wtFlush(wt);   // no worker: returns at once
        wtDestroy(wt);   // drops the command, heap payload included
    }
    EXPECT_TRUE(g_ran.empty());
    EXPECT_EQ(wtCreateSized(record, nullptr, nullptr, 48), nullptr);   // not a power of two
    EXPECT_EQ(wtCreateSized(record, nullptr, nullptr, 2), nullptr);
}

// A payload the heap cannot hold ends the program with a message instead of a null write. In a
// process of its own, where the allocator answers null instead of stopping the program itself.
TEST(WorkerThread, AHeapPayloadThatCannotBeAllocatedIsAFatalError) {
    vtrtest::ProcessResult r = vtrtest::runTestInFreshProcess(
        "WorkerThreadFresh.AHeapPayloadThatCannotBeAllocatedIsAFatalError",
        {"ASAN_OPTIONS=abort_on_error=1:allocator_may_return_null=1"});
    EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
    EXPECT_NE(r.out.find("Out of memory for a worker command of 4611686018427387904 bytes"), std::string::npos) << r.out;
}

TEST(WorkerThreadFresh, AHeapPayloadThatCannotBeAllocatedIsAFatalError) {
    if (!vtrtest::inFreshProcess()) GTEST_SKIP() << "run by the test above in a process of its own";
    fatalErrorSetCallback([](const char* text) {
        std::printf("%s\n", text);
        std::fflush(stdout);
        _exit(3);
    });
    WorkerThread* wt = wtCreateSized(record, nullptr, nullptr, kSmallRing);
    wtSetThreaded(wt, true);
    wtAllocCmd(wt, kWtCmdFirstUser, std::size_t(1) << 62);
    ADD_FAILURE() << "the allocation returned";
}

std::vector<std::string> g_calls;

TEST(WorkerThread, NotThreadedEveryCommandRunsBeforeSendReturns) {
    g_ran.clear();
    g_calls.clear();
    WorkerThread* wt = wtCreateSized(record, nullptr, nullptr, kSmallRing);
    EXPECT_FALSE(wtIsThreaded(wt));
    wtStartThread(wt);   // not threaded: no worker
    EXPECT_EQ(wtThreadHandle(wt), nullptr);
    EXPECT_EQ(wtThreadId(wt), 0u);
    EXPECT_FALSE(wtInWorkerThread(wt));

    const std::size_t sizes[] = {0, 5, 16, 17, kSmallRing * kWtSlotBytes / 2, kSmallRing * kWtSlotBytes / 2 + 1};
    int id = kWtCmdFirstUser;
    for (std::size_t size : sizes) {
        std::string data(size, char('a' + id % 26));
        g_expectBytes = size;
        wtQueueCmd(id, wt, data.data(), size);
        ASSERT_EQ(g_ran.size(), std::size_t(id - kWtCmdFirstUser + 1)) << size;
        EXPECT_EQ(g_ran.back().id, id);
        EXPECT_EQ(g_ran.back().hadPayload, size != 0);
        EXPECT_EQ(g_ran.back().bytes, data);
        WtRingState s;
        wtGetRingState(wt, &s);
        EXPECT_EQ(s.read, 0);
        EXPECT_EQ(s.write, 0);
        ++id;
    }

    wtQueueCall(wt, [](void* data) { g_calls.emplace_back(static_cast<const char*>(data)); }, "hello", 6);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0], "hello");

    // Ids below the first user id are the queue's own: never handed to the dispatch.
    std::size_t before = g_ran.size();
    wtQueueCmd(kWtCmdNone, wt, nullptr, 0);
    EXPECT_EQ(g_ran.size(), before);

    wtFlush(wt);
    wtDestroy(wt);
}

TEST(WorkerThread, CancelDropsTheReservedCommand) {
    g_ran.clear();
    WorkerThread* wt = wtCreateSized(record, nullptr, nullptr, kSmallRing);
    wtSetThreaded(wt, true);
    wtAllocCmd(wt, 5, kSmallRing * kWtSlotBytes);   // on the heap: freed by the cancel
    wtCancelCmd(wt);
    wtSendCmd(wt);   // nothing reserved: nothing published
    WtRingState s;
    wtGetRingState(wt, &s);
    EXPECT_EQ(s.write, 0);
    wtAllocCmd(wt, 6, 16);
    wtAllocCmd(wt, 7, kSmallRing * kWtSlotBytes);   // a second reservation replaces the first
    wtSendCmd(wt);
    wtGetRingState(wt, &s);
    EXPECT_EQ(s.write, 1);
    wtDestroy(wt);
    EXPECT_TRUE(g_ran.empty());
}

}  // namespace
