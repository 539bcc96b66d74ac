// Call queues: other threads queue function calls to one thread, which runs them in the order
// queued whenever it waits on its queue (the thread's alertable wait).
#pragma once

struct CallQueue;
using QueuedCall = void (*)(void* arg);

inline constexpr int kCallQueueWaitForever = -1;

CallQueue* callQueueCreate();
// Calls still queued are dropped without running.
void callQueueDestroy(CallQueue* queue);
// Any thread: queues call(arg) for the thread that waits on the queue.
void callQueuePost(CallQueue* queue, QueuedCall call, void* arg);
// The queue's own thread: waits until a call is queued or timeoutMs (or kCallQueueWaitForever)
// has passed, then runs every queued call, including those queued while they run. Answers how
// many ran (0 after a timeout).
int callQueueWait(CallQueue* queue, int timeoutMs);
