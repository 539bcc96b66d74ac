// A recorder behind the render thread's own queue: the queue runs threaded with no render thread,
// so every command stays in the ring as it was queued, and the recorder reads them back in order
// (the id and the payload, padded to the ring's 16-byte slots). Nothing runs on a GL context.
#pragma once

#include "app/renderqueue.h"
#include "renderthread/rtqueue.h"
#include "system/workerthread.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gfxtest {

// The command ring's header slot: id, length in slots (the header included), heap payload.
struct RingHeader {
    int32_t id;
    int32_t length;
    void* heap;
};
static_assert(sizeof(RingHeader) == kWtSlotBytes);

// Enough for every command a test's frames queue: the ring never wraps within a test.
inline constexpr int kRecorderSlots = 1 << 18;

inline int& recorderCursor() {
    static int cursor = 0;
    return cursor;
}

// The swaps a recorder holds never run, so the frames they close are counted done here: a later
// frame in the same process would otherwise wait for them.
inline void queueRecorderSettleFrames() {
    while (renderQueueFramesInFlight() > 0) renderQueueFrameDone();
}

inline void queueRecorderStart() {
    queueRecorderSettleFrames();
    rdrDestroyQueue();
    rdrCreateQueue(kRecorderSlots);
    rdrSetThreaded(true);
    recorderCursor() = 0;
}

inline void queueRecorderStop() {
    queueRecorderSettleFrames();
    rdrDestroyQueue();
    recorderCursor() = 0;
}

// Hands every command published since the last call to take(id, payload, size).
template <typename Take>
void queueRecorderTake(Take take) {
    WorkerThread* queue = rdrQueueWorker();
    if (!queue) return;
    WtRingState ring{};
    wtGetRingState(queue, &ring);
    auto* base = static_cast<const unsigned char*>(ring.base);
    int& at = recorderCursor();
    while (at != ring.write) {
        RingHeader header;
        std::memcpy(&header, base + std::size_t(at) * kWtSlotBytes, sizeof header);
        if (header.length < 1) break;
        if (header.id >= kWtCmdFirstUser) {
            const std::size_t inlineBytes = std::size_t(header.length - 1) * kWtSlotBytes;
            const unsigned char* payload = header.heap ? static_cast<const unsigned char*>(header.heap)
                                                       : base + std::size_t(at + 1) * kWtSlotBytes;
            take(int(header.id), inlineBytes ? payload : nullptr, inlineBytes);
        }
        at = (at + header.length) % ring.slots;
    }
}

}  // namespace gfxtest
