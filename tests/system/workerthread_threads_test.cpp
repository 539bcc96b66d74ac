// Worker command queues with a worker: the skip at the ring's end, the slot that always stays
// free, commands of half the ring after a wrap, wake-ups at every moment of falling asleep,
// messages back to the producer, stopping, and a long producer-consumer run whose commands must
// all arrive intact and in order.
#include "system/workerthread.h"

#include "platform/threadid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr int kStressCommands = 1000000;   // the thread sanitizer is about twenty times slower
#else
constexpr int kStressCommands = 10000000;
#endif

// What the worker saw; read by the producer after a flush.
struct Seen {
    std::vector<int> ids;
    std::vector<std::string> payloads;
    bool inWorker = true;
};
Seen g_seen;
std::size_t g_payloadBytes = 0;

void recordCommand(void*, int id, void* payload) {
    g_seen.ids.push_back(id);
    g_seen.payloads.emplace_back(static_cast<const char*>(payload ? payload : ""), payload ? g_payloadBytes : 0);
}

// A producer that waits too long for room has found a queue that can never make room.
std::atomic<int> g_waits{0};
void waitGuard() {
    if (g_waits.fetch_add(1) > 5000) {
        std::fputs("the ring never made room\n", stderr);
        std::abort();
    }
}

WorkerThread* startedQueue(int slots, WtDispatchCallback dispatch, WtMessageCallback message = nullptr) {
    WorkerThread* wt = wtCreateSized(dispatch, message, waitGuard, slots);
    wtSetThreaded(wt, true);
    wtStartThread(wt);
    return wt;
}

TEST(WorkerThreadRing, ACommandThatDoesNotFitBeforeTheEndFollowsASkip) {
    g_seen = {};
    WorkerThread* wt = startedQueue(16, recordCommand);
    for (int i = 0; i < 14; ++i) wtQueueCmd(kWtCmdFirstUser, wt, nullptr, 0);
    wtFlush(wt);
    WtRingState s;
    wtGetRingState(wt, &s);
    ASSERT_EQ(s.read, 14);

    // 17 bytes take 3 slots; 2 are left before the end.
    g_payloadBytes = 17;
    void* payload = wtAllocCmd(wt, kWtCmdFirstUser + 1, 17);
    wtGetRingState(wt, &s);
    EXPECT_EQ(payload, static_cast<const unsigned char*>(s.base) + kWtSlotBytes);
    std::memcpy(payload, "seventeen bytes!!", 17);
    wtSendCmd(wt);
    wtFlush(wt);
    wtGetRingState(wt, &s);
    EXPECT_EQ(s.read, 3);
    EXPECT_EQ(s.write, 3);
    ASSERT_EQ(g_seen.ids.size(), 15u);
    EXPECT_EQ(g_seen.ids.back(), kWtCmdFirstUser + 1);
    EXPECT_EQ(g_seen.payloads.back(), "seventeen bytes!!");
    wtDestroy(wt);
}

WorkerThread* g_lateQueue = nullptr;
int g_accepted = 0;
int g_acceptedAtFirstWait = -1;

TEST(WorkerThreadRing, OneSlotAlwaysStaysFree) {
    g_seen = {};
    g_accepted = 0;
    g_acceptedAtFirstWait = -1;
    // Threaded, but the worker starts only when the producer first has to wait for room.
    g_lateQueue = wtCreateSized(recordCommand, nullptr, [] {
        if (g_acceptedAtFirstWait < 0) {
            g_acceptedAtFirstWait = g_accepted;
            wtStartThread(g_lateQueue);
        }
    }, 16);
    wtSetThreaded(g_lateQueue, true);
    for (int i = 0; i < 16; ++i) {
        wtQueueCmd(kWtCmdFirstUser + i, g_lateQueue, nullptr, 0);
        ++g_accepted;
    }
    EXPECT_EQ(g_acceptedAtFirstWait, 15);
    wtFlush(g_lateQueue);
    ASSERT_EQ(g_seen.ids.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(g_seen.ids[std::size_t(i)], kWtCmdFirstUser + i);
    wtDestroy(g_lateQueue);
}

TEST(WorkerThreadRing, HalfTheRingFitsAfterAWrap) {
    g_seen = {};
    g_waits = 0;
    WorkerThread* wt = startedQueue(16, recordCommand);   // 256 bytes
    for (int i = 0; i < 8; ++i) wtQueueCmd(kWtCmdFirstUser, wt, nullptr, 0);
    wtFlush(wt);
    // 128 bytes stay inline and take 9 of the 16 slots, but only 8 are left before the end:
    // with the skip that would be 17 slots at once.
    std::string half(128, 'h');
    g_payloadBytes = half.size();
    wtQueueCmd(kWtCmdFirstUser + 1, wt, half.data(), half.size());
    wtFlush(wt);
    std::string heap(129, 'p');
    g_payloadBytes = heap.size();
    wtQueueCmd(kWtCmdFirstUser + 2, wt, heap.data(), heap.size());
    wtFlush(wt);
    ASSERT_EQ(g_seen.ids.size(), 10u);
    EXPECT_EQ(g_seen.payloads[8], half);
    EXPECT_EQ(g_seen.payloads[9], heap);
    wtDestroy(wt);
}

std::atomic<int> g_woken{0};

TEST(WorkerThreadRing, ASleepingWorkerWakesForEveryCommand) {
    // No flush and no wake: the command alone must rouse the worker, every time, including
    // the times it arrives just as the worker is going to sleep.
    g_woken = 0;  // the test after this one counts on it too
    WorkerThread* wt = startedQueue(64, [](void*, int, void*) { g_woken.fetch_add(1); });
    for (int i = 1; i <= 2000; ++i) {
        wtQueueCmd(kWtCmdFirstUser, wt, nullptr, 0);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (g_woken.load() < i && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        ASSERT_EQ(g_woken.load(), i) << "the worker slept through command " << i;
        if (i % 100 == 0) threadSleepMs(1);   // now and then a worker that is sound asleep
    }
    wtDestroy(wt);
}

TEST(WorkerThreadRing, ACommandArrivingAsTheWorkerGivesUpLookingWakesIt) {
    // An idle worker looks for commands for a while, then announces its sleep and sleeps: the
    // next command comes after a pause that grows by steps of a microsecond past that moment,
    // so that some arrive while it looks, some while it goes to sleep and some once it sleeps.
    g_woken = 0;
    WorkerThread* wt = startedQueue(64, [](void*, int, void*) { g_woken.fetch_add(1); });
    for (int i = 1; i <= 600; ++i) {
        auto resume = std::chrono::steady_clock::now() + std::chrono::microseconds(i % 60);
        while (std::chrono::steady_clock::now() < resume) {
        }
        wtQueueCmd(kWtCmdFirstUser, wt, nullptr, 0);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (g_woken.load() < i && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        ASSERT_EQ(g_woken.load(), i) << "the worker slept through command " << i;
    }
    wtDestroy(wt);
}

// Messages back: the worker posts more than the return ring holds, then waits until the
// producer has run them all.
constexpr int kMessages = 200;
constexpr int kPostCmd = kWtCmdFirstUser + 7;
struct Returned {
    std::vector<uintptr_t> words;
    std::vector<int> ids;
    int calls = 0;
};
Returned g_returned;
WorkerThread* g_postingQueue = nullptr;
uint32_t g_workerId = 0;

void postFromWorker(void*, int id, void*) {
    if (id != kPostCmd) return;
    g_seen.inWorker = wtInWorkerThread(g_postingQueue) && wtThreadId(g_postingQueue) == threadCurrentId();
    g_workerId = threadCurrentId();
    for (int i = 0; i < kMessages; ++i) {
        WtMessage m{{uintptr_t(i), 0, 0, 0}};
        wtPostMessage(g_postingQueue, kWtCmdFirstUser + i % 3, &m);
    }
    WtMessage call{};
    WtCallFunction fn = [](void* data) { g_returned.calls += int(*static_cast<uintptr_t*>(data)); };
    std::memcpy(&call.words[0], &fn, sizeof(fn));
    call.words[1] = 5;
    wtPostMessage(g_postingQueue, kWtCmdCall, &call);
    wtWaitForMessages(g_postingQueue);
}

void takeMessage(void*, int id, void* payload) {
    g_returned.ids.push_back(id);
    g_returned.words.push_back(static_cast<WtMessage*>(payload)->words[0]);
}

TEST(WorkerThreadMessages, TheWorkerPostsAndWaitsUntilTheProducerRanThem) {
    g_returned = {};
    g_postingQueue = startedQueue(64, postFromWorker, takeMessage);
    EXPECT_FALSE(wtInWorkerThread(g_postingQueue));
    EXPECT_NE(wtThreadHandle(g_postingQueue), nullptr);
    wtQueueCmd(kPostCmd, g_postingQueue, nullptr, 0);
    wtFlush(g_postingQueue);   // runs the messages while it waits
    EXPECT_TRUE(g_seen.inWorker);
    ASSERT_EQ(g_returned.words.size(), std::size_t(kMessages));
    for (int i = 0; i < kMessages; ++i) {
        EXPECT_EQ(g_returned.words[std::size_t(i)], uintptr_t(i));
        EXPECT_EQ(g_returned.ids[std::size_t(i)], kWtCmdFirstUser + i % 3);
    }
    EXPECT_EQ(g_returned.calls, 5);

    // Other threads may post as well; each poster's messages keep their order.
    g_returned = {};
    std::thread other([] {
        for (int i = 0; i < kMessages; ++i) {
            WtMessage m{{uintptr_t(1000 + i), 0, 0, 0}};
            wtPostMessage(g_postingQueue, kWtCmdFirstUser, &m);
        }
    });
    wtQueueCmd(kPostCmd, g_postingQueue, nullptr, 0);
    while (g_returned.words.size() < std::size_t(2 * kMessages)) wtWake(g_postingQueue);
    other.join();
    wtFlush(g_postingQueue);
    uintptr_t nextMine = 0, nextOther = 1000;
    for (uintptr_t w : g_returned.words) {
        if (w >= 1000) EXPECT_EQ(w, nextOther++);
        else EXPECT_EQ(w, nextMine++);
    }
    EXPECT_EQ(nextMine, uintptr_t(kMessages));
    EXPECT_EQ(nextOther, uintptr_t(1000 + kMessages));

    wtDestroy(g_postingQueue);
    for (int i = 0; i < 5000 && threadIdRunning(g_workerId); ++i) threadSleepMs(1);
    EXPECT_FALSE(threadIdRunning(g_workerId));   // stopped and gone
}

// The long run: sizes from 0 to 48 bytes (the id tells the size), every byte derived from the
// command's number, checked by the worker.
struct StressCheck {
    uint64_t next = 0;
    uint64_t bad = 0;
    uint64_t sum = 0;
};
StressCheck g_stress;

std::size_t stressSize(uint64_t n) { return std::size_t((n * 7) % 49); }
unsigned char stressByte(uint64_t n, std::size_t k) { return static_cast<unsigned char>(n * 31 + k * 7 + 1); }

void checkStress(void*, int id, void* payload) {
    uint64_t n = g_stress.next++;
    std::size_t size = std::size_t(id - kWtCmdFirstUser);
    if (size != stressSize(n) || (size != 0) != (payload != nullptr)) {
        ++g_stress.bad;
        return;
    }
    auto* bytes = static_cast<const unsigned char*>(payload);
    for (std::size_t k = 0; k < size; ++k) {
        if (bytes[k] != stressByte(n, k)) ++g_stress.bad;
        g_stress.sum += bytes[k];
    }
}

void runStress(int slots, int commands, std::size_t heapEvery, std::size_t heapSize) {
    g_stress = {};
    WorkerThread* wt = startedQueue(slots, checkStress);
    uint64_t sum = 0;
    std::vector<unsigned char> big(heapSize);
    for (int i = 0; i < commands; ++i) {
        uint64_t n = uint64_t(i);
        std::size_t size = stressSize(n);
        unsigned char* p = static_cast<unsigned char*>(wtAllocCmd(wt, kWtCmdFirstUser + int(size), size));
        for (std::size_t k = 0; k < size; ++k) {
            p[k] = stressByte(n, k);
            sum += p[k];
        }
        wtSendCmd(wt);
        if (heapEvery && i % heapEvery == 0) wtQueueCall(wt, [](void*) {}, big.data(), big.size());
    }
    wtFlush(wt);
    EXPECT_EQ(g_stress.next, uint64_t(commands));
    EXPECT_EQ(g_stress.bad, 0u);
    EXPECT_EQ(g_stress.sum, sum);
    wtDestroy(wt);
}

TEST(WorkerThreadStress, EveryCommandArrivesIntactAndInOrder) {
    runStress(kWtCommandSlots, kStressCommands, 0, 0);
}

TEST(WorkerThreadStress, ASmallRingWrapsFillsAndSpillsToTheHeap) {
    g_waits = 0;
    runStress(1024, 20000, 97, 1024 * kWtSlotBytes / 2 + 1);
}

}  // namespace
