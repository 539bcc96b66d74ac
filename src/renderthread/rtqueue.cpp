// The render command ring over the system services' worker queue.
#include "renderthread/rtqueue.h"
#include "core/standin.h"

#include "renderthread/rdrcmd.h"
#include "renderthread/rtdispatch.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtnames.h"
#include "system/framesplit.h"
#include "system/workerthread.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

WorkerThread* g_queue = nullptr;
// Kept apart from the queue so that the choice can be made before the queue exists; makeQueue
// applies it on creation.
bool g_threaded = false;

void dispatch(void*, int id, void* payload) {
    rtDispatchCommand(id, payload);
}

// The payload holds the record's address, not the record, as rdrPostMessage packed it.
void message(void*, int type, void* payload) {
    void* record = nullptr;
    if (payload) std::memcpy(&record, payload, sizeof record);
    VTR_CALL_HOOK(rtHooks(), showMessage, type, record);
}

// Only the first call creates anything, so its slot count stands and later calls with another
// count change nothing.
void makeQueue(int slots) {
    if (g_queue) return;
    // No stall hook: "Render queue stalling" would only go to the discarded debug print.
    g_queue = wtCreateSized(&dispatch, &message, nullptr, slots > 0 ? slots : kWtCommandSlots);
    wtSetThreaded(g_queue, g_threaded);
}

void startThread() {
    if (!g_threaded) return;
    wtStartThread(g_queue);
    frameSplitSetRenderThread(wtThreadHandle(g_queue));
}

}  // namespace

void rdrCreateQueue(int slots) {
    makeQueue(slots);
}

void rdrSetThreaded(bool threaded) {
    g_threaded = threaded;
    makeQueue(0);
    // Covers a queue that already existed, which makeQueue leaves untouched.
    wtSetThreaded(g_queue, threaded);
}

// The thread has to be running before the flush, which waits for the queued command to finish.
void rdrStartRenderThread() {
    makeQueue(0);
    startThread();
    rdrQueueCmd(RDRCMD_INIT);
    rdrQueueFlush();
}

void rdrStartWorker() {
    makeQueue(0);
    startThread();
}

bool rdrQueueExists() {
    return g_queue != nullptr;
}

bool rdrIsThreaded() {
    return g_queue && wtIsThreaded(g_queue);
}

// The frame split lets go of the thread handle before the worker that owns it is destroyed. The
// threaded flag is cleared as well, so a queue created later starts inline unless it is set again.
void rdrDestroyQueue() {
    if (!g_queue) return;
    frameSplitSetRenderThread(nullptr);
    wtDestroy(g_queue);
    g_queue = nullptr;
    g_threaded = false;
    rtNamePoolsReset();
}

void rdrQueueCmd(int id) {
    if (g_queue) wtQueueCmd(id, g_queue, nullptr, 0);
}

void rdrQueue(int id, const void* data, std::size_t size) {
    if (g_queue) wtQueueCmd(id, g_queue, data, size);
}

void rdrQueue4(int id, uint32_t word) {
    rdrQueue(id, &word, sizeof word);
}

void* rdrQueueAlloc(int id, std::size_t size) {
    return g_queue ? wtAllocCmd(g_queue, id, size) : nullptr;
}

void rdrQueueSend() {
    if (g_queue) wtSendCmd(g_queue);
}

void rdrQueueFlush() {
    // "Render queue flushed (performance warning)" goes to the no-op debug print.
    if (g_queue) wtFlush(g_queue);
}

void rdrQueueWake() {
    if (g_queue) wtWake(g_queue);
}

void rdrQueueProcessMessages() {
    if (g_queue) wtProcessMessages(g_queue);
}

void rdrQueueFree(void* block) {
    // Without a render thread nothing can still be reading the block.
    if (!g_queue) {
        std::free(block);
        return;
    }
    // Queues the pointer's own bytes, not the block's contents.
    rdrQueue(RDRCMD_FREE_MEMORY, &block, sizeof block);
}

void rdrQueueFreeVbo(void* buffer) {
    // The pointer, then the tag the buffer accounting files the release under.
    static constexpr char kTag[] = "RGB_VBO";
    // Both parts are copied as bytes, terminator included: with 8-byte pointers that is 8 + 8 = 16
    // bytes.
    unsigned char block[sizeof buffer + sizeof kTag];
    std::memcpy(block, &buffer, sizeof buffer);
    std::memcpy(block + sizeof buffer, kTag, sizeof kTag);
    rdrQueue(RDRCMD_FREE_BUFFER, block, sizeof block);
}

bool rdrOnRenderThread() {
    return g_queue && wtIsThreaded(g_queue) && wtInWorkerThread(g_queue);
}

// Only the record's address travels, so the wait at the end is what lets the caller keep the
// record on its stack.
void rdrPostMessage(int type, void* record) {
    if (!rdrOnRenderThread()) {
        VTR_CALL_HOOK(rtHooks(), showMessage, type, record);
        return;
    }
    WtMessage msg{};
    std::memcpy(&msg.words[0], &record, sizeof record);
    wtPostMessage(g_queue, type, &msg);
    wtWaitForMessages(g_queue);
}

// The data is copied into the message, so the caller's copy may go away on return, but anything it
// points to must outlive the call. The function pointer takes the first word; keep the data within
// the remaining words, because the excess is cut off. On other threads fn runs at once on a
// zero-filled copy.
void rdrPostCall(void (*fn)(void* data), const void* data, std::size_t size) {
    if (!rdrOnRenderThread()) {
        unsigned char copy[sizeof(WtMessage)] = {};
        if (data && size) std::memcpy(copy, data, size < sizeof copy ? size : sizeof copy);
        fn(copy);
        return;
    }
    WtMessage msg{};
    std::memcpy(&msg.words[0], &fn, sizeof fn);
    std::size_t room = sizeof(msg) - sizeof(msg.words[0]);
    if (data && size) std::memcpy(&msg.words[1], data, size < room ? size : room);
    wtPostMessage(g_queue, kWtCmdCall, &msg);
}

WorkerThread* rdrQueueWorker() {
    return g_queue;
}
