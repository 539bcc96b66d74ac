// The main thread's side of the render command ring: one queue per process over the worker
// queue of the system services, threaded (a render thread runs the commands) or inline (each
// command runs before its queueing function returns). Only the main thread queues.
#pragma once

#include <cstddef>
#include <cstdint>

struct WorkerThread;

inline constexpr int kRdrNamePoolSize = 1024;

// Creates the queue when there is none (with slots slots; 0 for the full 1,048,576) and sets
// whether it runs threaded; the flag is kept for rdrStartRenderThread.
void rdrSetThreaded(bool threaded);
void rdrCreateQueue(int slots);
// Creates the queue if needed, starts the render thread when threaded, queues render command 3
// and flushes: the context exists and the capabilities are known when it returns.
void rdrStartRenderThread();
// Only the render thread, without render command 3 (tests and benchmarks that need no context).
void rdrStartWorker();
bool rdrQueueExists();
bool rdrIsThreaded();
// Stops the render thread after everything queued and frees the queue (tests; the program's
// queue lives until the process ends).
void rdrDestroyQueue();

// Queueing. Every function does nothing while there is no queue.
void rdrQueueCmd(int id);
void rdrQueue(int id, const void* data, std::size_t size);
void rdrQueue4(int id, uint32_t word);
// Reserves a command and answers its payload for the caller to fill; rdrQueueSend commits it.
// Nothing else may be queued in between. Null without a queue.
void* rdrQueueAlloc(int id, std::size_t size);
void rdrQueueSend();
// Waits until the render thread has run every committed command, showing what it posts back
// meanwhile; at once inline.
void rdrQueueFlush();
// Wakes a sleeping render thread, then shows what it posted back.
void rdrQueueWake();
void rdrQueueProcessMessages();
// Frees a main-thread block once the render thread has passed every earlier command.
void rdrQueueFree(void* block);
// Deletes a GL buffer object (the pointer names it) once the render thread has passed every
// earlier command.
void rdrQueueFreeVbo(void* buffer);

// GL names handed out from pools of 1024 refilled through the ring; never fails.
uint32_t rdrAllocTexName();
uint32_t rdrAllocBufferName();

// True on the render thread of a threaded queue.
bool rdrOnRenderThread();
// Render thread: hands a record (type 3 error, 4 alert) to the main thread and waits until the
// main thread has shown it. Inline it is shown at once.
void rdrPostMessage(int type, void* record);
// Render thread: runs fn(data) on the main thread during its next wait and returns without
// waiting.
void rdrPostCall(void (*fn)(void* data), const void* data, std::size_t size);

// The worker queue beneath (tests and diagnostics), null without a queue.
WorkerThread* rdrQueueWorker();

// The command being dispatched and its payload, for crash reports.
int rdrRunningCommand();
const void* rdrRunningPayload();
