// Threaded file copy: the worker slots and their rings, the copy of one file under the memory
// budget and the disk-write lock, the pump that delivers results, and the copy rate.
#include "file/threadedfilecopy.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/mempool.h"
#include "core/nocase.h"
#include "file/fileops.h"
#include "platform/event.h"
#include "platform/fileio.h"
#include "platform/fs.h"
#include "system/osutil.h"
#include "system/thread.h"
#include "system/timing.h"

struct TFCRing {
    TFCItem* slots;
    int capacity;
    // The producer alone moves write and the consumer alone read; each publishes its index
    // with release after it is done with the slot, and reads the other's with acquire.
    std::atomic<int> read{0};
    std::atomic<int> write{0};
};

namespace {

constexpr int kRequestsPerChunk = 8;
constexpr const char* kBakRetryExtensions[] = {".exe", ".pdb", ".dll"};

struct WorkerSlot {
    ThreadHandle thread = nullptr;
    TFCRing* requests = nullptr;   // owning thread -> worker
    TFCRing* results = nullptr;    // worker -> owning thread
    Event* wake = nullptr;         // signalled with each request handed to the worker
};

// Owning-thread state: the worker limit, the slots, the overflow ring and the request pool.
int g_workerLimit = 1;
int g_workersStarted = 0;
WorkerSlot g_slots[kTfcMaxWorkers];
TFCRing* g_overflow = nullptr;
MemoryPool* g_requestPool = nullptr;
std::mutex g_poolLock;

// Shared with workers and the hog writer.
std::atomic<uint64_t> g_inFlight{0};
std::mutex g_inFlightLock;
std::recursive_mutex g_diskWriteLock;
std::atomic<uint64_t> g_copiedTotal{0};

// The copy rate's window, on the owning thread (the total above is the only shared part).
std::mutex g_rateLock;
int g_rateTimer = kTimerIdNone;
uint64_t g_rateWindowStart = 0;
int g_lastRate = 0;

void copyCut(char* out, const char* in, size_t size) {
    size_t n = in ? std::strlen(in) : 0;
    if (n >= size) n = size - 1;
    if (n) std::memcpy(out, in, n);
    out[n] = '\0';
}

void waitForMemory(uint64_t bytes) {
    while (!tfcMemoryAdmits(g_inFlight.load(std::memory_order_acquire), bytes)) threadSleepMs(kTfcMemoryWaitMs);
    // Tested outside the lock: copies passing together may carry the count a little beyond
    // the ceiling; the budget is a soft limit.
    tfcAddInFlight(bytes);
}

FileWrapper* openDestination(const char* destination) {
    mkdirtree(destination);
    char disk[kFileDiskPathSize];
    fileDiskPath(destination, disk, sizeof disk);
    fioSetWritable(disk, true, nullptr);
    FileWrapper* out = x_fopen(destination, "wb");
    if (out) return out;
    // A program or library in use cannot be opened for writing on some systems: it is moved
    // aside and the copy made in its place.
    for (const char* ext : kBakRetryExtensions) {
        if (nocase::endsWith(destination, ext)) {
            fileRenameToBak(destination);
            return x_fopen(destination, "wb");
        }
    }
    return nullptr;
}

// The whole buffer in one write under the disk-write lock; false when the write or the close
// failed (a full disk, a quota), which fails the copy.
bool writeDestination(const char* destination, const uint8_t* bytes, size_t size) {
    FileWrapper* out = openDestination(destination);
    if (!out) return false;
    tfcDiskWriteLock();
    bool written = size == 0 || x_fwrite(bytes, 1, size, out) == size;
    tfcDiskWriteUnlock();
    bool closed = x_fclose(out) == 0;
    return written && closed;
}

int32_t finishedFirst(int result) { return result < 0 ? 0 : result; }
int32_t finishedSecond(int result) { return result < 0 ? 1 : result; }

void tfcWorkerThread(void* arg) {
    // The slot's rings and event are set before its thread starts and never change.
    auto* slot = static_cast<const WorkerSlot*>(arg);
    for (;;) {
        TFCItem* item = tfcRingPeek(slot->requests);
        if (!item) {
            // A signal given between the look and the wait is kept for the wait.
            eventWait(slot->wake, kEventWaitForever);
            continue;
        }
        int result = tfcCopyOne(item->request);
        *item = {kTfcItemFinished, item->request, finishedFirst(result), finishedSecond(result)};
        tfcRingPush(slot->results, item);
        // Popped only now, so a request being copied still counts as waiting.
        tfcRingPop(slot->requests, nullptr);
    }
}

void ensureRings(int slot) {
    if (!g_slots[slot].requests) g_slots[slot].requests = tfcRingCreate(kTfcWorkerRingSlots);
    if (!g_slots[slot].results) g_slots[slot].results = tfcRingCreate(kTfcWorkerRingSlots);
}

int slotCount(int slot) {
    return g_slots[slot].requests ? tfcRingCount(g_slots[slot].requests) : 0;
}

// The least-loaded of the first n slots; ties go to the lowest, so slots start in order.
int leastLoaded(int n) {
    int best = 0, bestCount = slotCount(0);
    for (int i = 1; i < n; ++i) {
        int c = slotCount(i);
        if (c < bestCount) {
            best = i;
            bestCount = c;
        }
    }
    return best;
}

int liveSlots() { return std::max(g_workersStarted, 1); }

void startWorker(int slot) {
    ensureRings(slot);
    g_slots[slot].wake = eventCreate();
    g_slots[slot].thread = createThreadNamed(tfcWorkerThread, &g_slots[slot], nullptr, __FILE__, __LINE__);
    g_workersStarted = slot + 1;
}

void handToWorker(int slot, const TFCItem* item) {
    tfcRingPush(g_slots[slot].requests, item);
    if (g_slots[slot].wake) eventSignal(g_slots[slot].wake);
}

void deliver(const TFCItem& item) {
    if (item.kind != kTfcItemFinished || !item.request) return;
    TFCRequest* r = item.request;
    if (r->completion) r->completion(r, item.first == item.second ? 1 : 0, item.second);
    tfcSubInFlight(static_cast<uint64_t>(std::max(r->dataSize, 0)));
    std::free(r->data);
    r->data = nullptr;
    tfcRequestFree(r);
}

}  // namespace

// ---- Rings ----

TFCRing* tfcRingCreate(int capacity) {
    auto* ring = new TFCRing;
    ring->capacity = std::max(capacity, 2);
    ring->slots = static_cast<TFCItem*>(std::calloc(static_cast<size_t>(ring->capacity), sizeof(TFCItem)));
    return ring;
}

void tfcRingDestroy(TFCRing* ring) {
    if (!ring) return;
    std::free(ring->slots);
    delete ring;
}

int tfcRingCount(const TFCRing* ring) {
    int w = ring->write.load(std::memory_order_acquire), r = ring->read.load(std::memory_order_acquire);
    return (w + ring->capacity - r) % ring->capacity;
}

void tfcRingPush(TFCRing* ring, const TFCItem* item) {
    while (tfcRingCount(ring) == ring->capacity - 1) threadSleepMs(1);
    int w = ring->write.load(std::memory_order_relaxed);
    ring->slots[w] = *item;
    ring->write.store((w + 1) % ring->capacity, std::memory_order_release);
}

TFCItem* tfcRingPeek(TFCRing* ring) {
    int r = ring->read.load(std::memory_order_relaxed);
    if (r == ring->write.load(std::memory_order_acquire)) return nullptr;
    return &ring->slots[r];
}

bool tfcRingPop(TFCRing* ring, TFCItem* out) {
    int r = ring->read.load(std::memory_order_relaxed);
    if (r == ring->write.load(std::memory_order_acquire)) return false;
    if (out) *out = ring->slots[r];
    ring->read.store((r + 1) % ring->capacity, std::memory_order_release);
    return true;
}

// ---- Requests ----

TFCRequest* tfcRequestAlloc() {
    std::lock_guard<std::mutex> hold(g_poolLock);
    if (!g_requestPool) {
        g_requestPool = createMemoryPool("TFCRequest", __FILE__, __LINE__);
        initMemoryPool(g_requestPool, sizeof(TFCRequest), kRequestsPerChunk);
    }
    return static_cast<TFCRequest*>(mpAlloc(g_requestPool));
}

TFCRequest* tfcRequestCreate(const char* source, const char* destination, uint32_t flags,
                             TFCProgressCallback progress, TFCCompletionCallback completion, void* userData) {
    TFCRequest* r = tfcRequestAlloc();
    copyCut(r->source, source, sizeof r->source);
    copyCut(r->destination, destination, sizeof r->destination);
    r->flags = flags;
    r->progress = progress;
    r->completion = completion;
    r->userData = userData;
    return r;
}

void tfcRequestFree(TFCRequest* request) {
    std::lock_guard<std::mutex> hold(g_poolLock);
    if (!request || !g_requestPool) return;
    mpFree(g_requestPool, request);
}

// ---- Shared services ----

void tfcAddCopiedBytes(uint32_t bytes) { g_copiedTotal.fetch_add(bytes, std::memory_order_relaxed); }

void tfcAddInFlight(uint64_t bytes) {
    std::lock_guard<std::mutex> hold(g_inFlightLock);
    g_inFlight.fetch_add(bytes, std::memory_order_acq_rel);
}

void tfcSubInFlight(uint64_t bytes) {
    std::lock_guard<std::mutex> hold(g_inFlightLock);
    g_inFlight.fetch_sub(bytes, std::memory_order_acq_rel);
}

uint64_t tfcInFlight() { return g_inFlight.load(std::memory_order_acquire); }

bool tfcMemoryAdmits(uint64_t inFlight, uint64_t bytes) {
    if (inFlight <= kTfcInFlightAlwaysAdmit) return true;
    return inFlight <= kTfcInFlightCeiling && inFlight + bytes <= kTfcInFlightCeiling;
}

void tfcDiskWriteLock() { g_diskWriteLock.lock(); }
void tfcDiskWriteUnlock() { g_diskWriteLock.unlock(); }

// ---- Copies ----

int tfcCopyOne(TFCRequest* request) {
    request->data = nullptr;
    char disk[kFileDiskPathSize];
    fileDiskPath(request->source, disk, sizeof disk);
    FsInfo info{};
    // Sizes are signed 32-bit counts: a file of 2 GiB or more is refused.
    if (!fsStat(disk, &info) || info.isDirectory || info.size > uint64_t(INT32_MAX)) return -1;
    int32_t size = static_cast<int32_t>(info.size);
    FileWrapper* in = x_fopen(request->source, "rb");
    if (!in) return -1;

    waitForMemory(static_cast<uint64_t>(size));
    auto* buffer = static_cast<uint8_t*>(std::malloc(size ? static_cast<size_t>(size) : 1));
    bool ok = buffer != nullptr;
    if (ok && request->progress) request->progress(request, 0, size);
    for (int32_t done = 0; ok && done < size;) {
        int32_t piece = std::min<int32_t>(kTfcReadPiece, size - done);
        size_t got = x_fread(buffer + done, 1, static_cast<size_t>(piece), in);
        if (got != static_cast<size_t>(piece)) {
            ok = false;
            break;
        }
        done += piece;
        if (request->progress) request->progress(request, done, size);
        tfcAddCopiedBytes(static_cast<uint32_t>(piece));
    }
    x_fclose(in);
    if (ok && !(request->flags & kTfcReadOnly))
        ok = writeDestination(request->destination, buffer, static_cast<size_t>(size));
    if (!ok) {
        tfcSubInFlight(static_cast<uint64_t>(size));
        std::free(buffer);
        return -1;
    }
    request->data = buffer;
    request->dataSize = size;
    return size;
}

// ---- The owning thread ----

void tfcInit(int threads) {
    g_workerLimit = std::clamp(threads, 0, kTfcMaxWorkers);
    tfcRingDestroy(g_overflow);
    g_overflow = tfcRingCreate(kTfcOverflowRingSlots);
}

void tfcQueueCopy(TFCRequest* request) {
    if (!request) return;
    tfcGetCopyRate();
    if (!g_overflow) g_overflow = tfcRingCreate(kTfcOverflowRingSlots);
    if (g_workerLimit == 0) {
        ensureRings(0);
        int result = tfcCopyOne(request);
        TFCItem done{kTfcItemFinished, request, finishedFirst(result), finishedSecond(result)};
        tfcRingPush(g_slots[0].results, &done);
        return;
    }
    int slot = leastLoaded(g_workerLimit);
    if (!g_slots[slot].thread) startWorker(slot);
    TFCItem item{kTfcItemRequest, request, 0, 0};
    if (tfcRingCount(g_slots[slot].requests) < kTfcWorkerHandOut) handToWorker(slot, &item);
    else tfcRingPush(g_overflow, &item);
}

void tfcPump(TFCStatsCallback stats) {
    if (!g_slots[0].requests && !g_slots[0].results) return;
    int live = liveSlots();
    int counts[kTfcMaxWorkers + 1] = {};
    int total = 0, smallest = 0, chosen = 0;
    for (int i = 0; i < live; ++i) {
        TFCItem item;
        if (g_slots[i].results)
            while (tfcRingPop(g_slots[i].results, &item)) deliver(item);
        counts[i] = slotCount(i);
        total += counts[i];
        if (i == 0 || counts[i] < smallest) {
            smallest = counts[i];
            chosen = i;
        }
    }
    if (g_overflow) {
        total += tfcRingCount(g_overflow);
        TFCItem item;
        while (smallest < kTfcWorkerHandOut && g_slots[chosen].requests && tfcRingPop(g_overflow, &item)) {
            handToWorker(chosen, &item);
            ++counts[chosen];
            chosen = leastLoaded(live);
            smallest = counts[chosen];
        }
        counts[live] = tfcRingCount(g_overflow);
    }
    if (stats) stats(total, live + 1, counts);
}

int tfcPendingCount() {
    int pending = 0;
    for (int i = 0; i < liveSlots(); ++i) {
        if (g_slots[i].requests) pending += tfcRingCount(g_slots[i].requests);
        if (g_slots[i].results) pending += tfcRingCount(g_slots[i].results);
    }
    return pending + (g_overflow ? tfcRingCount(g_overflow) : 0);
}

void tfcWaitAll(TFCStatsCallback stats) {
    for (;;) {
        tfcPump(stats);
        if (tfcPendingCount() == 0) return;
        threadSleepMs(1);
    }
}

int tfcWorkerQueueCount(int slot) {
    if (slot < 0 || slot >= kTfcMaxWorkers) return 0;
    return slotCount(slot);
}

int tfcGetCopyRate() {
    std::lock_guard<std::mutex> hold(g_rateLock);
    if (g_rateTimer == kTimerIdNone) g_rateTimer = timerAlloc(__FILE__, __LINE__);
    double elapsed = timerElapsed(g_rateTimer);
    if (elapsed > kTfcRateWindowSeconds) {
        uint64_t total = g_copiedTotal.load(std::memory_order_relaxed);
        g_lastRate = static_cast<int>(static_cast<double>(total - g_rateWindowStart) / elapsed);
        g_rateWindowStart = total;
        timerStart(g_rateTimer);
    }
    return g_lastRate;
}
