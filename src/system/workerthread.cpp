// Worker threads and their command queues: a producer builds commands in place in a ring of
// 16-byte slots and a worker thread runs them in order; a small return ring carries messages
// from the worker back to the producer. Without a worker every command runs at once on the
// producer's thread. The render thread is built on it.
//
// One producer moves the command ring's write index and only the worker moves its read index;
// each index is published with a release store after the slots it covers are written (or read),
// and read with an acquire load, so slots themselves need no lock.
//
// Sleeping without losing a wake-up: the worker announces that it is about to sleep (waiting)
// and only then looks at the write index one last time; a producer publishes the write index
// and only then looks at waiting. Both sides use sequentially consistent operations for this,
// so at least one of them sees the other's store: either the worker finds the new command, or
// the producer signals the auto-reset event, which stays signalled until the worker waits.
// (An asymmetric pair, a compiler barrier for the producer and the kernel's process-wide barrier
// before the worker sleeps, was tried: it made every wake-up some microseconds slower.)
#include "system/workerthread.h"

#include "platform/clock.h"
#include "platform/event.h"
#include "platform/threadid.h"
#include "system/cpuinfo.h"
#include "system/error.h"
#include "system/thread.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr uint32_t kFlagThreaded = 1u << 0;
constexpr uint32_t kFlagWaking = 1u << 1;   // a producer is waking the worker
constexpr uint32_t kFlagHold = 1u << 2;     // the worker sleeps unless a producer wakes it
constexpr uint32_t kWaitStepMs = 1;
// How long an idle worker looks for new commands before it sleeps, in clock counter ticks: about
// what falling asleep and being woken take (measured on two processors: a third more commands
// a second than sleeping at once).
constexpr int64_t kSpinBeforeSleep = 20 * kClockCounterFrequency / 1000000;

// The header of every command, one slot. The payload's size is not kept: the dispatch never
// sees it, and "no payload" is told by a one-slot command without a heap block.
struct WorkerThreadCmd {
    int32_t id;
    int32_t length;   // in slots, this header included
    void* heap;       // the payload when it did not fit in the ring
};
static_assert(sizeof(WorkerThreadCmd) == kWtSlotBytes, "a command header fills exactly one slot");

struct alignas(kWtSlotBytes) Slot {
    unsigned char bytes[kWtSlotBytes];
};

struct Ring {
    Slot* slots = nullptr;
    uint32_t size = 0;   // a power of two
    uint32_t mask = 0;
    // Apart from each other, so that the worker's stores and the producer's do not fight over
    // one cache line.
    alignas(64) std::atomic<uint32_t> read{0};
    alignas(64) std::atomic<uint32_t> write{0};
    // The producer's side (for the return ring: the posters', under the post lock).
    alignas(64) uint32_t pendingWrite = 0;
    uint32_t cachedRead = 0;   // a read index seen earlier: never more free room than there is
    uint32_t reservedAt = 0;   // header of the reserved command
    bool reserved = false;

    WorkerThreadCmd* at(uint32_t index) const { return reinterpret_cast<WorkerThreadCmd*>(&slots[index]); }

    bool hasRoom(uint32_t write, uint32_t need) {
        if (((cachedRead - write - 1) & mask) >= need) return true;
        cachedRead = read.load(std::memory_order_acquire);
        return ((cachedRead - write - 1) & mask) >= need;
    }
};

void* payloadOf(WorkerThreadCmd* cmd) {
    if (cmd->heap) return cmd->heap;
    return cmd->length > 1 ? static_cast<void*>(cmd + 1) : nullptr;
}

void runCall(void* payload) {
    if (!payload) return;
    WtCallFunction fn;
    std::memcpy(&fn, payload, sizeof(fn));
    if (fn) fn(static_cast<unsigned char*>(payload) + sizeof(fn));
}

void* allocPayload(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) FatalErrorf("Out of memory for a worker command of %zu bytes", size);
    return p;
}

}  // namespace

struct WorkerThread {
    // Read by the worker for every command; written seldom.
    std::atomic<uint32_t> flags{0};
    std::atomic<int> state{kWtStateNotStarted};
    std::atomic<uint32_t> threadId{0};
    std::atomic<bool> waiting{false};   // set while the worker sleeps on its event
    bool manyProcessors = false;         // the process may run on more than one processor
    void* userData = nullptr;
    WtDispatchCallback dispatch = nullptr;
    WtMessageCallback message = nullptr;
    WtWaitHook waitHook = nullptr;
    // Made with the queue rather than by the worker, so that a producer never signals an event
    // that does not exist yet.
    Event* wake = nullptr;
    std::atomic<ThreadHandle> thread{nullptr};   // set by the producer, read by the worker too

    Ring commands;
    Ring returns;

    // Written by the producer for every command: a cache line of its own, away from what the
    // worker reads.
    alignas(64) std::atomic<int> currentCmd{0};   // for crash reports: the command being written
    bool inProcessMessages = false;   // a message callback may flush
    std::mutex postLock;              // the return ring's posters
};

namespace {

bool makeRing(Ring* ring, uint32_t slots) {
    ring->slots = static_cast<Slot*>(std::calloc(slots, sizeof(Slot)));
    ring->size = slots;
    ring->mask = slots - 1;
    return ring->slots != nullptr;
}

void runCommand(WorkerThread* wt, WorkerThreadCmd* cmd) {
    void* payload = payloadOf(cmd);
    if (cmd->id == kWtCmdCall) runCall(payload);
    else if (cmd->id >= kWtCmdFirstUser && wt->dispatch) wt->dispatch(wt->userData, cmd->id, payload);
    if (cmd->heap) std::free(cmd->heap);
}

void publish(WorkerThread* wt, uint32_t write) {
    wt->commands.write.store(write, std::memory_order_seq_cst);
    // One signal for each sleep: the exchange lets only the first command after the worker's
    // announcement pay for the event.
    if (wt->waiting.load(std::memory_order_seq_cst) && wt->waiting.exchange(false, std::memory_order_seq_cst))
        eventSignal(wt->wake);
}

// One pass of a producer that waits for the worker.
void wakeAndPause(WorkerThread* wt) {
    wt->flags.fetch_or(kFlagWaking, std::memory_order_seq_cst);
    eventSignal(wt->wake);
    threadSleepMs(kWaitStepMs);
    wt->flags.fetch_and(~kFlagWaking, std::memory_order_seq_cst);
}

void writeSkip(Ring& ring, uint32_t at, uint32_t length) {
    WorkerThreadCmd* skip = ring.at(at);
    skip->id = kWtCmdSkip;
    skip->length = int32_t(length);
    skip->heap = nullptr;
}

// Runs the command at read and answers the next read index.
uint32_t runAt(WorkerThread* wt, uint32_t read) {
    Ring& ring = wt->commands;
    WorkerThreadCmd* cmd = ring.at(read);
    if (cmd->id == kWtCmdSkip) return 0;
    uint32_t length = uint32_t(cmd->length);
    runCommand(wt, cmd);
    return (read + length) & ring.mask;
}

bool mustSleep(const WorkerThread* wt, uint32_t read, uint32_t write) {
    if (read == write) return true;
    uint32_t flags = wt->flags.load(std::memory_order_acquire);
    return (flags & kFlagHold) && (flags & kFlagThreaded) && !(flags & kFlagWaking);
}

// Looks for a new command for a while before the worker sleeps: a sleep and the wake-up after
// it cost both sides some microseconds and the producer a system call, more than a producer
// that streams commands takes between two of them. Only where the producer can run meanwhile:
// on a lone processor the look would just keep it from running.
uint32_t awaitWrite(const Ring& ring, uint32_t read, int64_t spinTicks) {
    uint32_t write = ring.write.load(std::memory_order_acquire);
    if (write != read || spinTicks <= 0) return write;
    int64_t until = clockCounter() + spinTicks;
    do {
        __builtin_ia32_pause();
        write = ring.write.load(std::memory_order_acquire);
    } while (write == read && clockCounter() < until);
    return write;
}

void workerLoop(void* arg) {
    auto* wt = static_cast<WorkerThread*>(arg);
    Ring& ring = wt->commands;
    wt->threadId.store(threadCurrentId(), std::memory_order_release);
    wt->state.store(kWtStateRunning, std::memory_order_release);
    const int64_t spinTicks = wt->manyProcessors ? kSpinBeforeSleep : 0;
    uint32_t read = ring.read.load(std::memory_order_relaxed);
    uint32_t write = ring.write.load(std::memory_order_acquire);
    while (wt->state.load(std::memory_order_acquire) != kWtStateStopRequested) {
        if (read == write) write = awaitWrite(ring, read, spinTicks);
        if (mustSleep(wt, read, write)) {
            eventReset(wt->wake);
            wt->waiting.store(true, std::memory_order_seq_cst);
            write = ring.write.load(std::memory_order_seq_cst);
            if (mustSleep(wt, read, write) && wt->state.load(std::memory_order_seq_cst) != kWtStateStopRequested)
                eventWait(wt->wake, kEventWaitForever);
            wt->waiting.store(false, std::memory_order_relaxed);
            continue;
        }
        read = runAt(wt, read);
        ring.read.store(read, std::memory_order_release);
    }
    wt->state.store(kWtStateEnded, std::memory_order_release);
}

// Runs (or only frees, when run is false), on the caller's thread, whatever was published for
// a worker that never came.
void drainPublished(WorkerThread* wt, bool run) {
    Ring& ring = wt->commands;
    uint32_t read = ring.read.load(std::memory_order_relaxed);
    while (read != ring.write.load(std::memory_order_relaxed)) {
        WorkerThreadCmd* cmd = ring.at(read);
        if (run) {
            read = runAt(wt, read);
        } else {
            std::free(cmd->heap);
            read = cmd->id == kWtCmdSkip ? 0 : (read + uint32_t(cmd->length)) & ring.mask;
        }
        ring.read.store(read, std::memory_order_relaxed);
    }
}

}  // namespace

WorkerThread* wtCreate(WtDispatchCallback dispatch, WtMessageCallback message, WtWaitHook waitHook) {
    return wtCreateSized(dispatch, message, waitHook, kWtCommandSlots);
}

WorkerThread* wtCreateSized(WtDispatchCallback dispatch, WtMessageCallback message, WtWaitHook waitHook,
                            int commandSlots) {
    if (commandSlots < kWtMinSlots || (commandSlots & (commandSlots - 1)) != 0) return nullptr;
    auto* wt = new WorkerThread;
    if (!makeRing(&wt->commands, uint32_t(commandSlots)) || !makeRing(&wt->returns, kWtReturnSlots)) {
        std::free(wt->commands.slots);
        std::free(wt->returns.slots);
        delete wt;
        return nullptr;
    }
    wt->dispatch = dispatch;
    wt->message = message;
    wt->waitHook = waitHook;
    wt->manyProcessors = getNumUsableProcessors() > 1;
    wt->wake = eventCreate();
    return wt;
}

void wtSetThreaded(WorkerThread* wt, bool threaded) {
    if (threaded) wt->flags.fetch_or(kFlagThreaded, std::memory_order_seq_cst);
    else wt->flags.fetch_and(~kFlagThreaded, std::memory_order_seq_cst);
}

void wtStartThread(WorkerThread* wt) {
    if (!wtIsThreaded(wt) || wt->thread.load(std::memory_order_relaxed)) return;
    ThreadHandle thread = createThreadNamed(workerLoop, wt, nullptr, __FILE__, __LINE__);
    if (!thread) {
        Errorf("The worker thread could not be started; its commands run on the calling thread");
        wtSetThreaded(wt, false);
        drainPublished(wt, true);
        return;
    }
    wt->thread.store(thread, std::memory_order_release);
    while (wt->state.load(std::memory_order_acquire) == kWtStateNotStarted) threadSleepMs(kWaitStepMs);
}

void* wtAllocCmd(WorkerThread* wt, int cmdId, std::size_t size) {
    if (wt->commands.reserved) wtCancelCmd(wt);
    Ring& ring = wt->commands;
    bool onHeap = size > std::size_t(ring.size) * kWtSlotBytes / 2;
    uint32_t need = onHeap ? 1 : uint32_t((size + kWtSlotBytes - 1) / kWtSlotBytes) + 1;
    uint32_t write = ring.write.load(std::memory_order_relaxed);
    uint32_t skip = ring.size - write < need ? ring.size - write : 0;
    while (!ring.hasRoom(write, need + skip)) {
        // A command of about half the ring can never fit together with the skip in front of
        // it (one slot always stays free): the skip goes out on its own first.
        if (skip && need + skip > ring.size - 1 && ring.hasRoom(write, skip)) {
            writeSkip(ring, write, skip);
            publish(wt, 0);
            write = 0;
            skip = 0;
            continue;
        }
        wakeAndPause(wt);
        wtProcessMessages(wt);
        if (wt->waitHook) wt->waitHook();
    }
    ring.pendingWrite = (write + skip + need) & ring.mask;
    if (skip) {
        writeSkip(ring, write, skip);
        write = 0;
    }
    WorkerThreadCmd* cmd = ring.at(write);
    cmd->id = cmdId;
    cmd->length = int32_t(need);
    cmd->heap = onHeap ? allocPayload(size) : nullptr;
    ring.reservedAt = write;
    ring.reserved = true;
    wt->currentCmd.store(cmdId, std::memory_order_relaxed);
    return onHeap ? cmd->heap : static_cast<void*>(cmd + 1);
}

void wtSendCmd(WorkerThread* wt) {
    Ring& ring = wt->commands;
    if (!ring.reserved) return;
    ring.reserved = false;
    wt->currentCmd.store(0, std::memory_order_relaxed);
    if (wtIsThreaded(wt)) {
        publish(wt, ring.pendingWrite);
    } else {
        // The write index stays: the next command reuses the same slots.
        runCommand(wt, ring.at(ring.reservedAt));
    }
}

void wtCancelCmd(WorkerThread* wt) {
    Ring& ring = wt->commands;
    if (ring.reserved) {
        WorkerThreadCmd* cmd = ring.at(ring.reservedAt);
        std::free(cmd->heap);
        cmd->heap = nullptr;
        ring.reserved = false;
    }
    wt->currentCmd.store(0, std::memory_order_relaxed);
}

void wtQueueCmd(int cmdId, WorkerThread* wt, const void* data, std::size_t size) {
    void* payload = wtAllocCmd(wt, cmdId, size);
    if (size) std::memcpy(payload, data, size);
    wtSendCmd(wt);
}

void wtQueueCall(WorkerThread* wt, WtCallFunction fn, const void* data, std::size_t size) {
    auto* payload = static_cast<unsigned char*>(wtAllocCmd(wt, kWtCmdCall, sizeof(fn) + size));
    std::memcpy(payload, &fn, sizeof(fn));
    if (size) std::memcpy(payload + sizeof(fn), data, size);
    wtSendCmd(wt);
}

void wtFlush(WorkerThread* wt) {
    while (wtIsThreaded(wt) && wt->thread.load(std::memory_order_relaxed)) {
        // Acquire: what the worker did for the commands is visible once it has passed them.
        if (wt->commands.read.load(std::memory_order_acquire) == wt->commands.write.load(std::memory_order_relaxed))
            return;
        wakeAndPause(wt);
        wtProcessMessages(wt);
    }
}

void wtWake(WorkerThread* wt) {
    wt->flags.fetch_or(kFlagWaking, std::memory_order_seq_cst);
    eventSignal(wt->wake);
    wt->flags.fetch_and(~kFlagWaking, std::memory_order_seq_cst);
    wtProcessMessages(wt);
}

void wtProcessMessages(WorkerThread* wt) {
    if (wt->inProcessMessages) return;
    wt->inProcessMessages = true;
    Ring& ring = wt->returns;
    uint32_t read = ring.read.load(std::memory_order_relaxed);
    while (read != ring.write.load(std::memory_order_acquire)) {
        WorkerThreadCmd* msg = ring.at(read);
        void* payload = payloadOf(msg);
        if (msg->id == kWtCmdCall) runCall(payload);
        else if (msg->id >= kWtCmdFirstUser && wt->message) wt->message(wt->userData, msg->id, payload);
        std::free(msg->heap);
        // Only now: a poster waiting for the producer to have run its message sees it done.
        read = (read + uint32_t(msg->length)) & ring.mask;
        ring.read.store(read, std::memory_order_release);
    }
    wt->inProcessMessages = false;
}

void wtPostMessage(WorkerThread* wt, int msgId, const WtMessage* message) {
    std::lock_guard<std::mutex> guard(wt->postLock);
    Ring& ring = wt->returns;
    uint32_t write = ring.write.load(std::memory_order_relaxed);
    while (!ring.hasRoom(write, 1)) threadSleepMs(kWaitStepMs);
    WorkerThreadCmd* msg = ring.at(write);
    msg->id = msgId;
    msg->length = 1;
    msg->heap = allocPayload(sizeof(WtMessage));
    if (message) std::memcpy(msg->heap, message, sizeof(WtMessage));
    else std::memset(msg->heap, 0, sizeof(WtMessage));
    ring.write.store((write + 1) & ring.mask, std::memory_order_release);
}

void wtWaitForMessages(WorkerThread* wt) {
    Ring& ring = wt->returns;
    while (wtIsThreaded(wt) && wt->state.load(std::memory_order_acquire) == kWtStateRunning &&
           ring.read.load(std::memory_order_acquire) != ring.write.load(std::memory_order_acquire))
        threadSleepMs(kWaitStepMs);
}

bool wtIsThreaded(const WorkerThread* wt) {
    return (wt->flags.load(std::memory_order_relaxed) & kFlagThreaded) != 0;
}

ThreadHandle wtThreadHandle(const WorkerThread* wt) {
    return wtIsThreaded(wt) ? wt->thread.load(std::memory_order_acquire) : nullptr;
}

uint32_t wtThreadId(const WorkerThread* wt) {
    return wtIsThreaded(wt) ? wt->threadId.load(std::memory_order_acquire) : 0;
}

bool wtInWorkerThread(const WorkerThread* wt) {
    uint32_t id = wt->threadId.load(std::memory_order_acquire);
    return id != 0 && id == threadCurrentId();
}

void wtDestroy(WorkerThread* wt) {
    if (!wt) return;
    wtCancelCmd(wt);
    wtFlush(wt);
    if (ThreadHandle thread = wt->thread.load(std::memory_order_relaxed)) {
        if (wt->state.load(std::memory_order_acquire) != kWtStateEnded) {
            wt->state.store(kWtStateStopRequested, std::memory_order_seq_cst);
            while (wt->state.load(std::memory_order_acquire) != kWtStateEnded) wakeAndPause(wt);
        }
        threadJoin(thread);
        threadClose(thread);
    } else {
        drainPublished(wt, false);   // threaded, but the worker never started
    }
    // Messages nobody ran are dropped with their payloads.
    Ring& returns = wt->returns;
    for (uint32_t r = returns.read.load(std::memory_order_relaxed); r != returns.write.load(std::memory_order_relaxed);
         r = (r + 1) & returns.mask)
        std::free(returns.at(r)->heap);
    eventDestroy(wt->wake);
    std::free(wt->commands.slots);
    std::free(wt->returns.slots);
    delete wt;
}

void wtGetRingState(const WorkerThread* wt, WtRingState* out) {
    const Ring& ring = wt->commands;
    out->slots = int(ring.size);
    out->read = int(ring.read.load(std::memory_order_acquire));
    out->write = int(ring.write.load(std::memory_order_acquire));
    out->pendingWrite = int(ring.pendingWrite);
    out->base = ring.slots;
}
