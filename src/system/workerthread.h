// Worker threads and their command queues: a producer builds commands in place in a ring of
// 16-byte slots and a worker thread runs them in order; a small return ring carries messages
// from the worker back to the producer. Without a worker every command runs at once on the
// producer's thread. The render thread is built on it.
#pragma once

#include "platform/thread.h"

#include <cstddef>
#include <cstdint>

inline constexpr int kWtSlotBytes = 16;
inline constexpr int kWtCommandSlots = 1 << 20;   // 16 MB of commands
inline constexpr int kWtReturnSlots = 64;
inline constexpr int kWtMinSlots = 4;
inline constexpr int kWtMessageWords = 4;

// Command and message ids below kWtCmdFirstUser belong to the queue itself.
inline constexpr int kWtCmdNone = 0;
inline constexpr int kWtCmdSkip = 1;        // the ring's remaining slots up to its end are empty
inline constexpr int kWtCmdCall = 2;        // the payload begins with a WtCallFunction
inline constexpr int kWtCmdFirstUser = 3;   // handed to the dispatch (or message) callback

// States of the worker.
inline constexpr int kWtStateNotStarted = 0;
inline constexpr int kWtStateRunning = 1;
inline constexpr int kWtStateStopRequested = 2;
inline constexpr int kWtStateEnded = 3;

struct WorkerThread;

// payload: the command's bytes (inline in the ring or on the heap), null for an empty one.
using WtDispatchCallback = void (*)(void* userData, int cmdId, void* payload);
using WtMessageCallback = void (*)(void* userData, int msgId, void* payload);
// Called each time a producer has to wait for room in the ring.
using WtWaitHook = void (*)();
// Commands and messages of id kWtCmdCall: called with the bytes behind the function pointer.
using WtCallFunction = void (*)(void* data);

// A message back to the producer: four words (a message of id kWtCmdCall keeps its function in
// word 0 and is called with the address of word 1).
struct WtMessage {
    uintptr_t words[kWtMessageWords];
};

// A queue with a command ring of kWtCommandSlots slots and a return ring of kWtReturnSlots;
// not threaded until wtSetThreaded. Any callback may be null.
WorkerThread* wtCreate(WtDispatchCallback dispatch, WtMessageCallback message, WtWaitHook waitHook);
// The same with a command ring of commandSlots slots: a power of two, at least kWtMinSlots
// (null otherwise). For queues that carry little, and for tests.
WorkerThread* wtCreateSized(WtDispatchCallback dispatch, WtMessageCallback message, WtWaitHook waitHook,
                            int commandSlots);
// Frees everything once the worker has run every command and stopped.
void wtDestroy(WorkerThread* wt);

void wtSetThreaded(WorkerThread* wt, bool threaded);
// When threaded: starts the worker and returns once it runs.
void wtStartThread(WorkerThread* wt);

// Producer. Reserves a command with room for size payload bytes and answers where to write
// them; waits while the ring has no room. A payload larger than half the ring goes on the heap.
void* wtAllocCmd(WorkerThread* wt, int cmdId, std::size_t size);
// Publishes the reserved command to the worker, or runs it before returning when not threaded.
void wtSendCmd(WorkerThread* wt);
// Drops the reserved command.
void wtCancelCmd(WorkerThread* wt);
// wtAllocCmd, a copy of the data, wtSendCmd.
void wtQueueCmd(int cmdId, WorkerThread* wt, const void* data, std::size_t size);
// Queues a call of fn on the worker with a copy of the data.
void wtQueueCall(WorkerThread* wt, WtCallFunction fn, const void* data, std::size_t size);
// Waits until the worker has run every published command; at once without a worker.
void wtFlush(WorkerThread* wt);
// Wakes the worker, then runs the returned messages.
void wtWake(WorkerThread* wt);
// Runs every message in the return ring through the message callback, on the caller's thread.
void wtProcessMessages(WorkerThread* wt);

// Worker (or any other thread). Appends a message for the producer; waits while the return
// ring is full.
void wtPostMessage(WorkerThread* wt, int msgId, const WtMessage* message);
// Waits until the producer has run every returned message (at once without a worker).
void wtWaitForMessages(WorkerThread* wt);

bool wtIsThreaded(const WorkerThread* wt);
// The worker's handle and id while threaded, else null and 0.
ThreadHandle wtThreadHandle(const WorkerThread* wt);
uint32_t wtThreadId(const WorkerThread* wt);
bool wtInWorkerThread(const WorkerThread* wt);

// Where the command ring stands, for tests and diagnostics.
struct WtRingState {
    int slots;
    int read;
    int write;          // published
    int pendingWrite;   // behind the reserved command
    const void* base;   // slot 0
};
void wtGetRingState(const WorkerThread* wt, WtRingState* out);
